#pragma once
// A folder that exists for the life of one test and is removed with everything in it afterwards.
// QTemporaryDir stays in TempFolder.cpp: this header is included widely and keeps to QString.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <string>

class QTemporaryDir;

class CTempFolder
{
    public:
        CTempFolder();
        ~CTempFolder();
        CTempFolder(const CTempFolder&) = delete;
        CTempFolder& operator=(const CTempFolder&) = delete;

        bool IsValid() const;
        QString Path() const;
        // Absolute path of a file inside the folder (not created).
        QString FilePath(const QString& strName) const;
        std::string FilePathUtf8(const QString& strName) const { return FilePath(strName).toStdString(); }

        // Writes bytes to a file inside the folder (its sub-folders made as needed) and answers its path.
        QString WriteFile(const QString& strName, const QByteArray& aBytes) const;
        static QByteArray ReadFile(const QString& strPath);
        // Every file below a folder, relative to it, sorted.
        static QStringList FilesBelow(const QString& strFolder);

    private:
        std::unique_ptr<QTemporaryDir> m_pDir;
};

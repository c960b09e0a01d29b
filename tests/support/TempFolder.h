#pragma once
// A folder that exists for the life of one test and is removed with everything in it afterwards.
#include <QString>
#include <QTemporaryDir>
#include <string>

class CTempFolder
{
  public:
    CTempFolder();

    bool IsValid() const { return m_dir.isValid(); }
    QString Path() const { return m_dir.path(); }
    // Absolute path of a file inside the folder (not created).
    QString FilePath(const QString& strName) const { return m_dir.filePath(strName); }
    std::string FilePathUtf8(const QString& strName) const { return FilePath(strName).toStdString(); }

    // Writes bytes to a file inside the folder and answers its path.
    QString WriteFile(const QString& strName, const QByteArray& aBytes) const;
    static QByteArray ReadFile(const QString& strPath);

  private:
    QTemporaryDir m_dir;
};

#include "TempFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

CTempFolder::CTempFolder() : m_pDir(std::make_unique<QTemporaryDir>(QDir::tempPath() + "/grovanith-test-XXXXXX")) {}

CTempFolder::~CTempFolder() = default;

bool CTempFolder::IsValid() const
{
    return m_pDir->isValid();
}

QString CTempFolder::Path() const
{
    return m_pDir->path();
}

QString CTempFolder::FilePath(const QString& strName) const
{
    return m_pDir->filePath(strName);
}

QString CTempFolder::WriteFile(const QString& strName, const QByteArray& aBytes) const
{
    QString strPath = FilePath(strName);
    QFileInfo(strPath).dir().mkpath(".");
    QFile file(strPath);
    if (file.open(QIODevice::WriteOnly))
        file.write(aBytes);
    return strPath;
}

QByteArray CTempFolder::ReadFile(const QString& strPath)
{
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QStringList CTempFolder::FilesBelow(const QString& strFolder)
{
    QStringList aFiles;
    QDirIterator it(strFolder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        aFiles << QDir(strFolder).relativeFilePath(it.next());
    aFiles.sort();
    return aFiles;
}

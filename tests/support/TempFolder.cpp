#include "TempFolder.h"

#include <QFile>

CTempFolder::CTempFolder() : m_dir(QDir::tempPath() + "/grovanith-test-XXXXXX") {}

QString CTempFolder::WriteFile(const QString& strName, const QByteArray& aBytes) const
{
    QString strPath = FilePath(strName);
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

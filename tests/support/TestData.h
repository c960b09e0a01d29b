#pragma once
// Files kept with the tests (tests/data), read in place.
#include <QByteArray>
#include <QFile>
#include <string>

inline std::string TestDataPath(const std::string& strName)
{
    return std::string(GROVANITH_TEST_DATA_DIR) + "/" + strName;
}

inline QByteArray ReadTestData(const std::string& strName)
{
    QFile file(QString::fromStdString(TestDataPath(strName)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

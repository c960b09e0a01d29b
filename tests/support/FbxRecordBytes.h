#pragma once
// Binary FBX bytes built by hand for the tests of damaged files: the header, records and array properties of the
// 7.4 layout (32-bit offsets), and a file of deeply nested records.
#include <QByteArray>
#include <cstdint>

// The magic and the version.
QByteArray FbxBinaryHeader(uint32_t uiVersion = 7400);
// A record at uiStart: end offset, property count, property list length, name, then the given bytes.
QByteArray FbxRecordBytes(const QByteArray& aName, uint32_t uiCount, const QByteArray& aProperties,
                          const QByteArray& aNested, uint32_t uiStart);
// An array property: type, count, encoding, stored size, data.
QByteArray FbxArrayProperty(char cType, uint32_t uiCount, uint32_t uiEncoding, const QByteArray& aData);
// A whole file of records nested nLevels deep, each holding only the next one and its null record.
QByteArray FbxDeepNesting(int nLevels);

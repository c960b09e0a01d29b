#include "FbxRecordBytes.h"

QByteArray FbxBinaryHeader(uint32_t uiVersion)
{
    QByteArray a("Kaydara FBX Binary  \0\x1a\0", 23);
    return a + QByteArray(reinterpret_cast<const char*>(&uiVersion), 4);
}

QByteArray FbxRecordBytes(const QByteArray& aName, uint32_t uiCount, const QByteArray& aProperties,
                          const QByteArray& aNested, uint32_t uiStart)
{
    QByteArray a;
    const uint32_t uiEnd = uiStart + 13 + uint32_t(aName.size() + aProperties.size() + aNested.size());
    a.append(reinterpret_cast<const char*>(&uiEnd), 4);
    a.append(reinterpret_cast<const char*>(&uiCount), 4);
    const uint32_t uiLength = uint32_t(aProperties.size());
    a.append(reinterpret_cast<const char*>(&uiLength), 4);
    a.append(char(aName.size()));
    return a + aName + aProperties + aNested;
}

QByteArray FbxArrayProperty(char cType, uint32_t uiCount, uint32_t uiEncoding, const QByteArray& aData)
{
    QByteArray a(1, cType);
    const uint32_t aHead[3] = {uiCount, uiEncoding, uint32_t(aData.size())};
    a.append(reinterpret_cast<const char*>(aHead), 12);
    return a + aData;
}

QByteArray FbxDeepNesting(int nLevels)
{
    // Records of 14 bytes start one after the other; each ends where its parent's null record starts.
    QByteArray aBody;
    const uint32_t uiInnerEnd = 27 + uint32_t(nLevels) * 14;
    for (int n = 0; n < nLevels; ++n)
    {
        const uint32_t aFields[3] = {uiInnerEnd + uint32_t(nLevels - n) * 13, 0, 0};
        aBody.append(reinterpret_cast<const char*>(aFields), 12);
        aBody.append(char(1));
        aBody.append('N');
    }
    return FbxBinaryHeader() + aBody + QByteArray(13 * (nLevels + 1), '\0');
}

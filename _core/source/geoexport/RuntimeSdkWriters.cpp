/*
 * Writes the tables of a runtime tree, with CTreeWriter as the root that nests the others. Fields
 * are told apart by the order of the Add calls, so a call that is moved, added or removed shifts
 * what follows it. Array counts are derived from byte sizes, so a buffer should hold whole
 * elements.
 */
#include "geoexport/RuntimeSdkWriters.h"

namespace GrovanithDataBuffer::GrovanithSDK
{
void CVertexStreamInfoWriter::WriteTable()
{
    AddString(m_strName);
    AddValue(m_uiStride);
    AddValue(m_uiVertexCount);
}

void CVertexStreamDataWriter::WriteTable()
{
    AddString(m_strName);
    // A stride of 0 cannot be loaded (the packer refuses such a stream); the count is 0 then, not a division by 0.
    const uint32_t uiBytes = uint32_t(m_vecVertexData.size());
    const uint32_t uiCount = m_uiStride != 0 ? uiBytes / m_uiStride : 0;
    AddArray(m_vecVertexData.data(), uiCount, m_uiStride);
}

void CLodInfoWriter::WriteTable()
{
    AddTableArray(m_vecStreamInfos);
    AddVector(m_vecDrawRecords);
}

void CLodDataWriter::WriteTable()
{
    AddTableArray(m_vecStreamData);
    const uint32_t uiBytes = uint32_t(m_vecIndexData.size());
    // With index size 0 the division is skipped and the byte count stands in. 300 bytes at size 2
    // give 150 indices.
    AddArray(m_vecIndexData.data(), m_uiIndexSize != 0 ? uiBytes / m_uiIndexSize : uiBytes, m_uiIndexSize);
}

void CVertexAttributeWriter::WriteTable()
{
    AddValue(m_eType);
    AddValue(m_nCount);
    AddValue(m_bNormalize);
    AddValue(m_nStream);
    AddString(m_strStreamName);
    AddString(m_strDescription);
}

void CTreeWriter::WriteTable()
{
    AddValue(m_nVersionMajor);
    AddValue(m_nVersionMinor);
    AddString(m_strUserData);
    AddValue(m_boxBounds);
    AddTable(m_cTreeInfo);
    AddValue(m_nLightmapResolution);
    AddTableArray(m_vecMaterials);
    // Entries count from 1: seven precede this loop, so the empty ones are 8 to 10 and the wind
    // table is 11.
    for (int nEntry = 8; nEntry <= 10; ++nEntry)
        AddEmptyEntry();
    AddTable(m_cWindConfig);
    for (int nEntry = 12; nEntry <= 15; ++nEntry)
        AddEmptyEntry();
    AddTableArray(m_vecCollisionObjects);
    AddVector(m_vecBones);
    for (int nEntry = 18; nEntry <= 20; ++nEntry)
        AddEmptyEntry();
    AddString(m_strVertexPackerName);
    AddString(m_strVertexPackerDescriptor);
    AddTableArray(m_vecVertexAttributes);
    AddString(m_strBillboardPackerName);
    AddString(m_strBillboardPackerDescriptor);
    AddTableArray(m_vecBillboardAttributes);
    AddString(m_strTexturePacking);
    AddString(m_strTexturePackingDescriptor);
    // Entries 29 and 30, which keep the billboard table at 31.
    AddEmptyEntry();
    AddEmptyEntry();
    AddTable(m_cBillboardInfo);
    AddTableArray(m_vecLodInfos);
    for (int nEntry = 33; nEntry <= 40; ++nEntry)
        AddEmptyEntry();
    // Entry 41.
    AddTableArray(m_vecLodData);
}
} // namespace GrovanithDataBuffer::GrovanithSDK

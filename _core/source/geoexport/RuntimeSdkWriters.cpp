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
} // namespace GrovanithDataBuffer::GrovanithSDK

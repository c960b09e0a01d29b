#include "Link.h"

#include "Generator.h"

SGuid CLink::GetClassGuid() const
{
    // The identifier's sixteen bytes as two little-endian 64-bit words, low word first, as model files
    // carry it: the low word holds the three numbers, the high word the eight bytes.
    constexpr uint64_t uiLow = 0x4C57015491F591DEull;
    constexpr uint64_t uiHigh = 0x4F90199159C83887ull;
    SGuid guid;
    guid.m_uiData1 = static_cast<uint32_t>(uiLow);
    guid.m_uiData2 = static_cast<uint16_t>(uiLow >> 32);
    guid.m_uiData3 = static_cast<uint16_t>(uiLow >> 48);
    for (int i = 0; i < 8; ++i)
        guid.m_aucData4[i] = static_cast<uint8_t>(uiHigh >> (8 * i));
    return guid;
}

void CLink::SetSource(CGenerator* pSource)
{
    m_pSource = pSource;
    RebuildName();
}

void CLink::SetTarget(CGenerator* pTarget)
{
    m_pTarget = pTarget;
    RebuildName();
}

void CLink::RebuildName()
{
    std::string strName;
    if (m_pSource != nullptr)
        strName = m_pSource->GetName() + "->";
    if (m_pTarget != nullptr)
        strName += m_pTarget->GetName();
    SetName(strName);
}

#include "TemplateRecordTable.h"

#include "nodes/core/PropertyRecord.h"
#include "oxacommon/OxaProperty.h"

#include <gtest/gtest.h>

void ExpectTemplateRecord(const SPropertyRecord& sRecord, const STemplateRecordRow& sRow)
{
    EXPECT_EQ(sRecord.m_eType, sRow.eType);
    if (sRow.eType == OxaProperty::eTypeReal)
        EXPECT_EQ(sRecord.GetDefaultFloat(), sRow.fDefault);
    else
        EXPECT_EQ(sRecord.GetDefaultInt(), static_cast<int32_t>(sRow.fDefault));
    EXPECT_EQ(sRecord.m_fDefaultVariance, sRow.fVariance);
    EXPECT_EQ(sRecord.m_fMin, sRow.fMin);
    EXPECT_EQ(sRecord.m_fMax, sRow.fMax);
    EXPECT_EQ(sRecord.m_nSeedIndex, sRow.nSeed);
    EXPECT_EQ(sRecord.m_eParentCurvePreset, sRow.nParentPreset);
    EXPECT_EQ(sRecord.m_eProfileCurvePreset, sRow.nProfilePreset);
    EXPECT_EQ(sRecord.m_sFlags.GetFirstWord(), sRow.uiFlags);
}

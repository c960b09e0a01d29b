#include "Generator.h"
#include "RecordingSysApp.h"
#include "SplineProperty.h"

#include <gtest/gtest.h>

using GeneratorTest = CRecordingSysAppTest;

TEST_F(GeneratorTest, AddSplinePropertyInsertsACurvePropertyWithTheCurveDefaults)
{
    CGenerator generator;
    CSplineProperty* pProperty = generator.AddSplineProperty("Spine:Length");
    ASSERT_NE(pProperty, nullptr);
    EXPECT_EQ(generator.FindProperty("Spine:Length"), pProperty);
    EXPECT_EQ(pProperty->GetOwner(), &generator);
    EXPECT_FLOAT_EQ(pProperty->m_fValue, 1.0f);
    EXPECT_FLOAT_EQ(pProperty->m_fVariance, 0.0f);
}

// Values kept within their properties' ranges: the helpers every reader uses, and the report that names each
// property once per file.
#include "oxacommon/ValueRangeReport.h"
#include "RecordingSysApp.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>

namespace
{
using ValueRangeReportTest = CRecordingSysAppTest;

TEST_F(ValueRangeReportTest, NumbersTakeTheNearerEndNaNTheDefaultAndTheDefaultItselfStays)
{
    const float fNaN = std::nanf("");
    const struct
    {
            float fRead, fMinimum, fMaximum, fDefault, fKept;
            bool bNoted;
    } aCases[] = {
        {20.0f, 1.0f, 15.0f, 4.0f, 15.0f, true},
        {-3.0f, 1.0f, 15.0f, 4.0f, 1.0f, true},
        {1.0f, 1.0f, 15.0f, 4.0f, 1.0f, false}, // the ends belong to the range
        {15.0f, 1.0f, 15.0f, 4.0f, 15.0f, false},
        {fNaN, 1.0f, 15.0f, 4.0f, 4.0f, true},
        {fNaN, 1.0f, 15.0f, 40.0f, 15.0f, true}, // a default outside the range is held within it
        {0.0f, 1.0f, 15.0f, 0.0f, 0.0f, false},  // the property's own default stays where it is
        {9.0f, 5.0f, 2.0f, 5.0f, 5.0f, true},    // crossed limits: the lower one wins
        {-FLT_MAX, -FLT_MAX, FLT_MAX, 0.0f, -FLT_MAX, false},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.fRead);
        m_sysApp.Clear();
        EXPECT_EQ(KeepFloatInRange("P", nullptr, c.fRead, c.fMinimum, c.fMaximum, c.fDefault), c.fKept);
        EXPECT_EQ(!m_sysApp.GetPrintedText().empty(), c.bNoted) << m_sysApp.GetPrintedText();
    }

    const struct
    {
            int64_t nRead;
            int nMinimum, nMaximum, nKept;
    } aIntegers[] = {{INT64_MAX, 0, 100000, 100000}, {-5, 0, 100000, 0}, {7, 0, 100000, 7}, {9, 5, 2, 5}};
    for (const auto& c : aIntegers)
        EXPECT_EQ(KeepIntInRange("P", c.nRead, c.nMinimum, c.nMaximum), c.nKept) << c.nRead;

    EXPECT_EQ(KeepFloatFinite("P", nullptr, 1e30f, 2.0f), 1e30f);
    EXPECT_EQ(KeepFloatFinite("P", nullptr, -INFINITY, 2.0f), 2.0f);
    EXPECT_EQ(KeepFloatFinite("P", nullptr, fNaN, fNaN), 0.0f);
}

TEST_F(ValueRangeReportTest, WithoutAReportEachValueWarnsAtOnceAndAnInnerReportSpeaksForItself)
{
    KeepIntInRange("Count", 50, 0, 10);
    EXPECT_EQ(m_sysApp.GetPrintedText(), "<warning>A value read: \"Count\" 50 is outside its range; 10 is used.\n");

    m_sysApp.Clear();
    {
        const CValueRangeReport file("File [a.gvm]");
        KeepIntInRange("Count", -1, 0, 10);
        {
            const CValueRangeReport script("Rule script");
            KeepFloatFinite("Scale", "curve point", INFINITY, 0.0f);
        }
        EXPECT_EQ(m_sysApp.GetPrintedText(),
                  "<warning>Rule script: \"Scale (curve point)\" inf is no finite number; 0 is used.\n");
        KeepIntInRange("Count", 99, 0, 10);
    }
    EXPECT_EQ(m_sysApp.GetPrintedText(),
              "<warning>Rule script: \"Scale (curve point)\" inf is no finite number; 0 is used.\n"
              "<warning>File [a.gvm]: \"Count\" -1 is outside its range; 0 is used (2 values of it were kept within "
              "the range).\n");
}
} // namespace

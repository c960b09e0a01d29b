#include "oxacommon/CurveXml.h"
#include "RecordingSysApp.h"
#include "SharedHelpers.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/OxaNumberText.h"
#include "oxacommon/OxaXMLInterface.h"
#include "oxacommon/SplineProperty.h"
#include "oxacommon/ValueRangeReport.h"

#include <cmath>
#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace
{
// Points as (x, y, tangent x, tangent y, length) for comparisons.
std::vector<std::vector<float>> Points(const OxaBezierSpline& curve)
{
    std::vector<std::vector<float>> vecPoints;
    for (const OxaBezierControlPoint& s : curve.GetControlPoints())
        vecPoints.push_back({s.position.x, s.position.y, s.tangent.x, s.tangent.y, s.length});
    return vecPoints;
}

const std::vector<std::vector<float>> c_vecFlat = {{0, 1, 1, 0, 0}, {1, 1, 1, 0, 0}};

class CurveXmlTest : public CRecordingSysAppTest
{
    protected:
        // A document whose root holds the given XML text.
        void Parse(const std::string& strInner)
        {
            m_cXml.NewDocument("SplineProperty", "");
            ASSERT_TRUE(m_cXml.GetCurrentElement().append_buffer(strInner.data(), strInner.size()));
        }
        // Writes the property, sends the document through its serialised form and reads it into another.
        void RoundTrip(const CSplineProperty& cSource, CSplineProperty& cTarget)
        {
            m_cXml.NewDocument("SplineProperty", "");
            cSource.SaveXml(m_cXml);
            EXPECT_EQ(m_cXml.GetElementName(), "SplineProperty");
            const std::vector<unsigned char> vecBuffer = m_cXml.SaveToCompressedBuffer();
            OxaMasterXMLInterface cRead;
            ASSERT_TRUE(cRead.LoadFromCompressedBuffer(vecBuffer.data(), vecBuffer.size()));
            cTarget.LoadXml(cRead);
            EXPECT_EQ(cRead.GetElementName(), "SplineProperty");
        }
        std::string Saved(const CSplineProperty& cProperty)
        {
            m_cXml.NewDocument("SplineProperty", "");
            cProperty.SaveXml(m_cXml);
            return m_cXml.SaveToString();
        }

        OxaMasterXMLInterface m_cXml;
};
} // namespace

TEST_F(CurveXmlTest, CurvePropertyRoundTripsEveryValueSwitchAndCurve)
{
    const uint32_t uiOptions = CSplineProperty::DefaultOptions | CSplineProperty::eOptionHasVariance |
                               CSplineProperty::eOptionHasEnableToggle | CSplineProperty::eOptionEnabled |
                               CSplineProperty::eOptionHasEnableChoice | CSplineProperty::eOptionHasParentCurves |
                               CSplineProperty::eOptionHasProfile;
    CSplineProperty cSource("Length:Scale");
    cSource.m_uiOptions = uiOptions;
    cSource.m_fValue = 2.7182817f;
    cSource.m_fVariance = 0.1f;
    cSource.m_fCohesion = 0.25f;
    cSource.m_fOutliers = 0.3f;
    cSource.m_fCohesionScale = 2.5f;
    cSource.m_fCohesionOffset = -0.75f;
    cSource.m_eDistribution = 1;
    cSource.m_nForceBehaviorID = 3;
    cSource.m_nEnabledCombo = 2;
    cSource.SetOption(CSplineProperty::eOptionRelative, false);
    cSource.m_vecParentSplines.resize(3);
    cSource.m_vecParentSplines[0].SetPreset(6);  // Exp growth: unit tangents with odd lengths
    cSource.m_vecParentSplines[1].SetPreset(10); // Round
    cSource.m_vecParentSplines[2].SetPreset(1);
    cSource.GetProfileSpline()->SetPreset(11);

    CSplineProperty cTarget("Length:Scale");
    cTarget.m_uiOptions = uiOptions & ~CSplineProperty::eOptionEnabled;
    RoundTrip(cSource, cTarget);
    EXPECT_EQ(cTarget.m_fValue, cSource.m_fValue);
    EXPECT_EQ(cTarget.m_fVariance, cSource.m_fVariance);
    EXPECT_EQ(cTarget.m_fCohesion, 0.25f);
    EXPECT_EQ(cTarget.m_fOutliers, 0.3f);
    EXPECT_EQ(cTarget.m_fCohesionScale, 2.5f);
    EXPECT_EQ(cTarget.m_fCohesionOffset, -0.75f);
    EXPECT_EQ(cTarget.m_eDistribution, 1);
    EXPECT_EQ(cTarget.m_nForceBehaviorID, 3);
    EXPECT_EQ(cTarget.m_nEnabledCombo, 2);
    EXPECT_EQ(cTarget.m_uiOptions, cSource.m_uiOptions);
    ASSERT_EQ(cTarget.m_vecParentSplines.size(), 3u);
    for (size_t k = 0; k < 3; ++k)
        EXPECT_EQ(Points(cTarget.m_vecParentSplines[k]), Points(cSource.m_vecParentSplines[k])) << k;
    ASSERT_NE(cTarget.FindProfileSpline(), nullptr);
    EXPECT_EQ(Points(*cTarget.FindProfileSpline()), Points(*cSource.FindProfileSpline()));
    EXPECT_TRUE(cTarget.IsChanged());
}

TEST_F(CurveXmlTest, ElementsFollowTheirSwitches)
{
    CSplineProperty cProperty("Radius");
    cProperty.m_vecParentSplines.push_back(Line(1.0f, 1.0f));
    for (float fCohesion : {0.0f, -0.5f})
    {
        cProperty.m_fCohesion = fCohesion;
        const std::string strText = Saved(cProperty);
        EXPECT_EQ(strText.find("<Cohesion>"), std::string::npos) << fCohesion;
        EXPECT_EQ(strText.find("<Outliers>"), std::string::npos);
        EXPECT_EQ(strText.find("<Variance>"), std::string::npos);
        EXPECT_EQ(strText.find("<Enabled>"), std::string::npos);
        EXPECT_EQ(strText.find("<ProfileSpline>"), std::string::npos);
        EXPECT_NE(strText.find("<CohesionScale>1</CohesionScale>"), std::string::npos);
        EXPECT_NE(strText.find("<Relative>true</Relative>"), std::string::npos);
        EXPECT_NE(strText.find("<CompoundParentSpline Count=\"1\">"), std::string::npos);
        EXPECT_NE(strText.find("<Spline DrawMode=\"false\">"), std::string::npos);
        CSplineProperty cRead("Radius");
        cRead.m_fCohesion = 0.7f;
        RoundTrip(cProperty, cRead);
        EXPECT_EQ(cRead.m_fCohesion, 0.0f) << fCohesion;
    }
}

TEST_F(CurveXmlTest, MissingElementsTakeTheirDefaults)
{
    Parse("<Value>3</Value>");
    CSplineProperty cProperty("Radius");
    cProperty.m_fCohesionScale = 4.0f;
    cProperty.m_fOutliers = 0.5f;
    cProperty.m_nForceBehaviorID = 5;
    cProperty.SetOption(CSplineProperty::eOptionRelative, false);
    cProperty.m_vecParentSplines.push_back(Line(0.0f, 1.0f));
    cProperty.LoadXml(m_cXml);
    EXPECT_EQ(cProperty.m_fValue, 3.0f);
    EXPECT_EQ(cProperty.m_fCohesionScale, 1.0f);
    EXPECT_EQ(cProperty.m_fOutliers, 0.0f);
    EXPECT_EQ(cProperty.m_nForceBehaviorID, -1);
    EXPECT_TRUE(cProperty.HasOption(CSplineProperty::eOptionRelative));
    // Without the has-parent-curves switch the curves are not touched.
    ASSERT_EQ(cProperty.m_vecParentSplines.size(), 1u);
    EXPECT_EQ(Points(cProperty.m_vecParentSplines[0]), Points(Line(0.0f, 1.0f)));
}

TEST_F(CurveXmlTest, ParentCurvesOfTheCurrentAndOlderForms)
{
    const std::string strRising = "<ControlPoint><X>0</X><Y>0</Y><TangentX>1</TangentX><TangentY>0</TangentY>"
                                  "<Length>0</Length></ControlPoint><ControlPoint><X>1</X><Y>1</Y></ControlPoint>";
    const std::vector<std::vector<float>> vecRising = {{0, 0, 1, 0, 0}, {1, 1, 1, 0, 0.001f}};
    const struct
    {
            const char* szName;
            std::string strInner;
            std::vector<std::vector<std::vector<float>>> vecExpected; // the curves after reading
            bool bCascade;
    } aCases[] = {
        {"Count 3, two curves",
         "<CompoundParentSpline Count=\"3\"><Spline>" + strRising + "</Spline><Other/><sPlInE>" + strRising +
             "</sPlInE></CompoundParentSpline>",
         {vecRising, vecRising, c_vecFlat},
         false},
        {"Count 0",
         "<CompoundParentSpline Count=\"0\"><Spline>" + strRising + "</Spline></CompoundParentSpline>",
         {{{0, 0.5f, 1, 0, 0}, {1, 0.5f, 1, 0, 0}}},
         false},
        {"Count 1 of two",
         "<CompoundParentSpline Count=\"1\"><Spline>" + strRising + "</Spline><Spline/></CompoundParentSpline>",
         {vecRising},
         false},
        {"ParentSpline at level 2",
         "<ParentLevel>2</ParentLevel><ParentSpline>" + strRising + "</ParentSpline>",
         {{{0, 0.5f, 1, 0, 0}, {1, 0.5f, 1, 0, 0}}, c_vecFlat, vecRising},
         false},
        {"ParentSpline wins",
         "<ParentSpline>" + strRising + "</ParentSpline><CompoundParentSpline Count=\"3\"/>",
         {vecRising},
         false},
        {"Cascade 0.5 over a flat last curve",
         "<ParentCascade>0.5</ParentCascade><CompoundParentSpline Count=\"3\"/>",
         {c_vecFlat, c_vecFlat, c_vecFlat},
         true},
    };
    for (const auto& c : aCases)
    {
        Parse(c.strInner);
        CSplineProperty cProperty("Length");
        cProperty.SetOption(CSplineProperty::eOptionHasParentCurves, true);
        cProperty.m_vecParentSplines.push_back(Line(0.5f, 0.5f));
        cProperty.LoadXml(m_cXml);
        std::vector<std::vector<std::vector<float>>> vecCurves;
        for (const OxaBezierSpline& curve : cProperty.m_vecParentSplines)
            vecCurves.push_back(Points(curve));
        EXPECT_EQ(vecCurves, c.vecExpected) << c.szName;
        EXPECT_EQ(cProperty.HasOption(CSplineProperty::eOptionCascadeApplied), c.bCascade) << c.szName;
        EXPECT_EQ(m_cXml.GetElementName(), "SplineProperty") << c.szName;
    }
    EXPECT_EQ(m_sysApp.GetPrintedText(), "");
}

TEST_F(CurveXmlTest, CascadeDerivesTheLowerLevelsFromTheLastCurve)
{
    const struct
    {
            const char* szName;
            float fCascade;
            std::vector<std::vector<float>> vecLower;
    } aCases[] = {
        {"Length", 0.5f, {{0, 0.5f, 1, 0, 0}, {1, 1, 1, 0, 0}}},
        {"Length", -0.5f, {{0, 1, 1, 0, 0}, {1, 0.5f, 1, 0, 0}}},           // mirrored in x
        {"Generation:Count", -0.5f, {{0, 1.5f, 1, 0, 0}, {1, 1, 1, 0, 0}}}, // never mirrored
        {"Length", 3.0f, {{0, 0, 1, 0, 0}, {1, 1, 1, 0, 0}}},               // clipped at 0
    };
    for (const auto& c : aCases)
    {
        Parse("<ParentCascade>" + FormatRealC(c.fCascade, 9) + "</ParentCascade>");
        CSplineProperty cProperty(c.szName);
        cProperty.SetOption(CSplineProperty::eOptionHasParentCurves, true);
        cProperty.m_vecParentSplines = {Line(0.2f, 0.3f), Line(0.4f, 0.9f), Line(0.0f, 1.0f)};
        cProperty.LoadXml(m_cXml);
        ASSERT_EQ(cProperty.m_vecParentSplines.size(), 3u);
        EXPECT_EQ(Points(cProperty.m_vecParentSplines[0]), c.vecLower) << c.szName << " " << c.fCascade;
        EXPECT_EQ(Points(cProperty.m_vecParentSplines[1]), c.vecLower) << c.szName << " " << c.fCascade;
        EXPECT_EQ(Points(cProperty.m_vecParentSplines[2]), Points(Line(0.0f, 1.0f)));
        EXPECT_TRUE(cProperty.HasOption(CSplineProperty::eOptionCascadeApplied));
    }

    // A sloped tangent has its y scaled by the cascade and is normalised again: (0.6, 0.8) with 0.5 gives
    // (0.6, 0.4) / 0.7211; mirrored, the point comes last and its slope turns down.
    OxaBezierSpline cSloped;
    cSloped.AddControlPoint(OxaVec2(0.0f, 0.0f), OxaVec2(0.6f, 0.8f), 0.3f);
    cSloped.AddControlPoint(OxaVec2(1.0f, 1.0f), OxaVec2(1.0f, 0.0f), 0.2f);
    const struct
    {
            float fCascade;
            std::vector<std::vector<float>> vecLower;
    } aSloped[] = {{0.5f, {{0, 0.5f, 0.83205f, 0.5547f, 0.3f}, {1, 1, 1, 0, 0.2f}}},
                   {-0.5f, {{0, 1, 1, 0, 0.2f}, {1, 0.5f, 0.83205f, -0.5547f, 0.3f}}}};
    for (const auto& c : aSloped)
    {
        Parse("<ParentCascade>" + FormatRealC(c.fCascade, 9) + "</ParentCascade>");
        CSplineProperty cProperty("Length");
        cProperty.SetOption(CSplineProperty::eOptionHasParentCurves, true);
        cProperty.m_vecParentSplines = {Line(0.2f, 0.3f), cSloped};
        cProperty.LoadXml(m_cXml);
        const std::vector<std::vector<float>> vecLower = Points(cProperty.m_vecParentSplines[0]);
        ASSERT_EQ(vecLower.size(), 2u) << c.fCascade;
        for (size_t i = 0; i < 2; ++i)
            for (size_t j = 0; j < 5; ++j)
                EXPECT_NEAR(vecLower[i][j], c.vecLower[i][j], 1e-5f) << c.fCascade << " " << i << " " << j;
    }
}

TEST_F(CurveXmlTest, CurveValuesAreWrittenWithSeventeenDigitsAndScalarsWithNine)
{
    // 0.45f and 0.1f are not what they look like: the digits written show which path wrote them.
    CSplineProperty cProperty("Radius");
    OxaBezierSpline cCurve;
    cCurve.AddControlPoint(OxaVec2(0.0f, 1.0f), OxaVec2(1.0f, 0.0f), 0.45f);
    cCurve.AddControlPoint(OxaVec2(1.0f, 1.0f), OxaVec2(1.0f, 0.0f), 0.0f);
    cProperty.m_vecParentSplines.push_back(cCurve);
    cProperty.m_fCohesion = 0.1f;
    const std::string strText = Saved(cProperty);
    EXPECT_NE(strText.find("<Length>0.44999998807907104</Length>"), std::string::npos) << strText;
    EXPECT_NE(strText.find("<Cohesion>0.100000001</Cohesion>"), std::string::npos) << strText;
}

TEST_F(CurveXmlTest, CountsFromTheFileAreBounded)
{
    const struct
    {
            std::string strInner;
            size_t nCurves;
            const char* szPrinted;
    } aCases[] = {
        {"<ParentLevel>-3</ParentLevel><ParentSpline/>", 0,
         "<warning>(no container).Length: parent level -3 is out of range; its parent curve was not read.\n"},
        {"<ParentLevel>2000000000</ParentLevel><ParentSpline/>", 0,
         "<warning>(no container).Length: parent level 2000000000 is out of range; its parent curve was not read.\n"},
        {"<CompoundParentSpline Count=\"100000000\"/>", 64,
         "<warning>(no container).Length: 100000000 parent curves are out of range; 64 are used.\n"},
        {"<CompoundParentSpline Count=\"-5\"/>", 1,
         "<warning>(no container).Length: -5 parent curves are out of range; 0 are used.\n"},
    };
    for (const auto& c : aCases)
    {
        m_sysApp.Clear();
        Parse(c.strInner);
        CSplineProperty cProperty("Length");
        cProperty.SetOption(CSplineProperty::eOptionHasParentCurves, true);
        cProperty.LoadXml(m_cXml);
        EXPECT_EQ(cProperty.m_vecParentSplines.size(), c.nCurves) << c.strInner;
        EXPECT_EQ(m_sysApp.GetPrintedText(), c.szPrinted) << c.strInner;
    }
}

TEST_F(CurveXmlTest, ControlPointsTakeDefaultsAndAnyLetterCase)
{
    Parse("<controlpoint/><Noise/><CONTROLPOINT><X>1</X><Y>2</Y><TangentY>1</TangentY><Length>0.5</Length>"
          "</CONTROLPOINT>");
    OxaBezierSpline cCurve = Line(0.3f, 0.3f);
    LoadBezierSplineXml(m_cXml, cCurve);
    EXPECT_EQ(Points(cCurve),
              (std::vector<std::vector<float>>{{0, 0, 1, 0, 0.001f}, {1, 2, std::sqrt(0.5f), std::sqrt(0.5f), 0.5f}}));
    EXPECT_FALSE(cCurve.IsDrawnMode());
    EXPECT_EQ(m_cXml.GetElementName(), "SplineProperty");
}

TEST_F(CurveXmlTest, DrawnCurveRoundTripsItsThousandValues)
{
    OxaBezierSpline cDrawn;
    cDrawn.SetPreset(12);
    cDrawn.SetDrawMode(true);
    std::vector<OxaVec2>& vecTable = cDrawn.GetTable();
    ASSERT_EQ(vecTable.size(), 1000u);
    for (size_t i = 0; i < vecTable.size(); ++i)
        vecTable[i].y = std::sin(static_cast<float>(i) * 0.01f) * 1.2345678f + (i == 7 ? 1e-6f : 0.0f);

    m_cXml.NewDocument("Curve", "");
    SaveBezierSplineXml(m_cXml, cDrawn);
    const std::string strText = m_cXml.SaveToString();
    EXPECT_NE(strText.find("<Curve DrawMode=\"true\">"), std::string::npos);
    OxaBezierSpline cRead;
    LoadBezierSplineXml(m_cXml, cRead);
    EXPECT_TRUE(cRead.IsDrawnMode());
    EXPECT_EQ(Points(cRead), Points(cDrawn));
    ASSERT_EQ(cRead.GetTable().size(), 1000u);
    for (size_t i = 0; i < 1000; ++i)
    {
        EXPECT_EQ(cRead.GetTable()[i].x, static_cast<float>(i) / 1000.0f) << i;
        EXPECT_EQ(cRead.GetTable()[i].y, static_cast<float>(ParseRealC(FormatRealC(vecTable[i].y, 7).c_str()))) << i;
    }
    EXPECT_EQ(cRead.Evaluate(nullptr, 0.5f), cDrawn.Evaluate(nullptr, 0.5f));
}

TEST_F(CurveXmlTest, DrawnTableNeedsExactlyAThousandNumbers)
{
    std::string strThousand;
    for (int i = 0; i < 1000; ++i)
        strThousand += (i % 2 == 0 ? "0.5\n" : "\t.25e0 ");
    const std::string strPoints = "<ControlPoint><Y>1</Y></ControlPoint><ControlPoint><X>1</X><Y>1</Y></ControlPoint>";
    const struct
    {
            const char* szName;
            std::string strInner;
            const char* szDrawMode;
            bool bDrawn;
    } aCases[] = {
        {"TRUE accepted", strPoints + "<DrawnCurve>" + strThousand + "</DrawnCurve>", "TRUE", true},
        {"one too few", strPoints + "<DrawnCurve>" + strThousand.substr(4) + "</DrawnCurve>", "true", false},
        {"one too many", strPoints + "<DrawnCurve>" + strThousand + " 1</DrawnCurve>", "true", false},
        {"foreign character", strPoints + "<DrawnCurve>x" + strThousand + "</DrawnCurve>", "true", false},
        {"missing", strPoints, "true", false},
        {"not drawn", strPoints + "<DrawnCurve>" + strThousand + "</DrawnCurve>", "false", false},
    };
    for (const auto& c : aCases)
    {
        m_sysApp.Clear();
        Parse(c.strInner);
        m_cXml.GetCurrentElement().append_attribute("DrawMode").set_value(c.szDrawMode);
        OxaBezierSpline cCurve;
        LoadBezierSplineXml(m_cXml, cCurve);
        EXPECT_EQ(cCurve.IsDrawnMode(), c.bDrawn) << c.szName;
        EXPECT_EQ(Points(cCurve).size(), 2u) << c.szName;
        const bool bComplained = std::string(c.szDrawMode) == "true";
        EXPECT_EQ(m_sysApp.GetPrintedText(), bComplained ? "doh!\n" : "") << c.szName;
        if (c.bDrawn)
        {
            EXPECT_EQ(cCurve.GetTable()[0].y, 0.5f);
            EXPECT_EQ(cCurve.GetTable()[999].y, 0.25f);
        }
        else
            EXPECT_EQ(cCurve.Evaluate(nullptr, 0.3f), 1.0f) << c.szName;
    }
}

TEST_F(CurveXmlTest, ValuesOutsideTheDeclaredRangeAreKeptWithinItAndNamedOncePerFile)
{
    // A count of range 1..15 with default 4 and variance 1; one report stands for one file.
    const struct
    {
            const char* szInner;
            float fValue, fVariance;
            const char* szPrinted; // "" when nothing is kept within the range
    } aCases[] = {
        {"<Value>1e9</Value><Variance>0</Variance>", 15.0f, 0.0f,
         "<warning>File [t.gvm]: \"Segments\" 1e+09 is outside its range; 15 is used.\n"},
        {"<Value>-5</Value><Variance>0</Variance>", 1.0f, 0.0f,
         "<warning>File [t.gvm]: \"Segments\" -5 is outside its range; 1 is used.\n"},
        {"<Value>NaN</Value><Variance>0</Variance>", 4.0f, 0.0f,
         "<warning>File [t.gvm]: \"Segments\" NaN is no number; 4 is used.\n"},
        {"<Value>3e39</Value><Variance>0</Variance>", 15.0f, 0.0f,
         "<warning>File [t.gvm]: \"Segments\" inf is no finite number; 15 is used.\n"},
        // The random term is at most the range's width; a NaN keeps the default term.
        {"<Value>7</Value><Variance>1e30</Variance>", 7.0f, 14.0f,
         "<warning>File [t.gvm]: \"Segments (variance)\" 1.00000002e+30 is outside its range; 14 is used.\n"},
        {"<Value>7</Value><Variance>nan</Variance>", 7.0f, 1.0f,
         "<warning>File [t.gvm]: \"Segments (variance)\" NaN is no number; 1 is used.\n"},
        {"<Value>15</Value><Variance>2</Variance>", 15.0f, 2.0f, ""},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.szInner);
        m_sysApp.Clear();
        Parse(c.szInner);
        CSplineProperty cProperty("Segments");
        cProperty.SetOption(CSplineProperty::eOptionHasVariance, true);
        cProperty.SetOption(CSplineProperty::eOptionWholeNumber, true);
        cProperty.m_fValueMin = 1.0f;
        cProperty.m_fValueMax = 15.0f;
        cProperty.m_fValue = 4.0f;
        cProperty.m_fVariance = 1.0f;
        {
            const CValueRangeReport report("File [t.gvm]");
            cProperty.LoadXml(m_cXml);
            EXPECT_EQ(m_sysApp.GetPrintedText(), "") << "printed before the file was done";
        }
        EXPECT_EQ(cProperty.m_fValue, c.fValue);
        EXPECT_EQ(cProperty.m_fVariance, c.fVariance);
        EXPECT_EQ(m_sysApp.GetPrintedText(), c.szPrinted);
    }

    // The same slip in a thousand generators of one file is one line; another property is another line.
    m_sysApp.Clear();
    {
        const CValueRangeReport report("File [many.gvt]");
        for (int i = 0; i < 1000; ++i)
        {
            Parse(i == 0 ? "<Value>-1</Value>" : "<Value>1e9</Value>");
            CSplineProperty cProperty("Segments");
            cProperty.m_fValueMin = 1.0f;
            cProperty.m_fValueMax = 15.0f;
            cProperty.LoadXml(m_cXml);
        }
        Parse("<Value>2</Value>");
        CSplineProperty cScale("Scale");
        cScale.m_fValueMin = 0.0f;
        cScale.m_fValueMax = 1.0f;
        cScale.LoadXml(m_cXml);
        EXPECT_EQ(cScale.m_fValue, 1.0f);
    }
    EXPECT_EQ(m_sysApp.GetPrintedText(),
              "<warning>File [many.gvt]: \"Scale\" 2 is outside its range; 1 is used.\n"
              "<warning>File [many.gvt]: \"Segments\" -1 is outside its range; 1 is used (1000 values of it were "
              "kept within the range).\n");
}

TEST_F(CurveXmlTest, CurvePointsThatAreNoFiniteNumbersTakeTheirDefaults)
{
    // "Y" 1e39 reads as an infinity; "X" NaN; the drawn table's 1e39 likewise.
    Parse("<ProfileSpline DrawMode=\"false\"><ControlPoint><X>nan</X><Y>1e39</Y><TangentX>1</TangentX>"
          "<TangentY>-inf</TangentY><Length>0.5</Length></ControlPoint><ControlPoint><X>1</X><Y>0.5</Y>"
          "</ControlPoint></ProfileSpline>");
    CSplineProperty cProperty("Displacement:Flares:Noise scale");
    cProperty.SetOption(CSplineProperty::eOptionHasProfile, true);
    {
        const CValueRangeReport report("File [t.gvm]");
        cProperty.LoadXml(m_cXml);
    }
    ASSERT_NE(cProperty.FindProfileSpline(), nullptr);
    for (const OxaBezierControlPoint& s : cProperty.FindProfileSpline()->GetControlPoints())
        for (float f : {s.position.x, s.position.y, s.tangent.x, s.tangent.y, s.length})
            EXPECT_TRUE(std::isfinite(f));
    EXPECT_EQ(Points(*cProperty.FindProfileSpline())[0][0], 0.0f);
    EXPECT_EQ(Points(*cProperty.FindProfileSpline())[0][1], 0.0f);
    EXPECT_EQ(m_sysApp.GetPrintedText(), "<warning>File [t.gvm]: \"Displacement:Flares:Noise scale (curve point)\" "
                                         "NaN is no number; 0 is used (3 values of it were kept within the range).\n");
}

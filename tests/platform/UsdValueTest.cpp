// The USD layer's values: every value type the exporters write reads back bit for bit through the tests' own reader
// (floats at their edges, doubles, halves), the half conversion and the quaternion of a rotation matrix, and texts
// from model files that must stay inside their literals.
#include "usd/GfHalf.h"
#include "usd/GfMatrix.h"
#include "usd/TfDiagnostics.h"
#include "usd/UsdGeom.h"
#include "usd/UsdShade.h"
#include "usd/UsdStage.h"

#include "UsdTestKit.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <variant>

namespace
{
uint32_t FloatBits(float f)
{
    uint32_t ui = 0;
    std::memcpy(&ui, &f, sizeof(ui));
    return ui;
}

uint64_t DoubleBits(double d)
{
    uint64_t ui = 0;
    std::memcpy(&ui, &d, sizeof(ui));
    return ui;
}

// The same numbers bit for bit (any NaN matches any NaN).
template <class T>
void ExpectSameNumbers(const std::vector<T>& vecRead, const std::vector<T>& vecWritten, const std::string& strWhat)
{
    ASSERT_EQ(vecRead.size(), vecWritten.size()) << strWhat;
    for (size_t i = 0; i < vecRead.size(); ++i)
    {
        if (std::isnan(vecWritten[i]))
            EXPECT_TRUE(std::isnan(vecRead[i])) << strWhat << " [" << i << "]";
        else if constexpr (sizeof(T) == 4)
            EXPECT_EQ(FloatBits(vecRead[i]), FloatBits(vecWritten[i])) << strWhat << " [" << i << "] " << vecRead[i];
        else
            EXPECT_EQ(DoubleBits(vecRead[i]), DoubleBits(vecWritten[i])) << strWhat << " [" << i << "] " << vecRead[i];
    }
}

template <class V> std::vector<float> Components(const VtArray<V>& array)
{
    std::vector<float> vec;
    for (const V& v : array)
        for (size_t i = 0; i < V::dimension; ++i)
            vec.push_back(float(v[i]));
    return vec;
}

// One attribute of the value table: its name, type and value, the numbers (read as floats) or texts it must read
// back as, and the value's exact text where the form matters.
struct SValueCase
{
        const char* szName;
        SdfValueTypeName type;
        UsdValue value;
        std::vector<float> vecFloats;
        std::vector<std::string> vecTexts;
        const char* szDefaultText;
};

SValueCase Case(const char* szName, const SdfValueTypeName& type, UsdValue value, std::vector<float> vecFloats = {},
                std::vector<std::string> vecTexts = {}, const char* szDefaultText = nullptr)
{
    return SValueCase{szName, type, std::move(value), std::move(vecFloats), std::move(vecTexts), szDefaultText};
}

class UsdValueTest : public CUsdLayerTest
{
};

TEST_F(UsdValueTest, EveryValueTypeReadsBackBitForBit)
{
    const float fMax = std::numeric_limits<float>::max();
    const float fDenormMin = std::numeric_limits<float>::denorm_min();
    const float fSubnormal = 3.0e-39f;
    const std::vector<float> vecEdges{0.1f, fMax, -0.0f, fDenormMin, fSubnormal, 1.0f / 3.0f, -1e-7f, 16777217.0f};
    const float fNan = std::numeric_limits<float>::quiet_NaN();
    const float fInf = std::numeric_limits<float>::infinity();
    const VtVec3fArray vec3{{0.1f, -0.0f, fMax}, {fDenormMin, fSubnormal, -2.5f}};
    const VtVec2fArray vec2{{0.1f, 1.0f / 3.0f}, {-0.0f, fSubnormal}};
    const VtVec4fArray vec4{{0.1f, 0.2f, 0.3f, -0.0f}};
    GfMatrix4d matrix(1.0);
    matrix[0][1] = 0.1;
    matrix[1][2] = -0.0;
    matrix[2][0] = std::numeric_limits<double>::denorm_min();
    matrix[3][0] = std::numeric_limits<double>::max();
    matrix[3][1] = 1.0 / 3.0;
    const VtQuathArray quats{GfQuath(0.70710678f, 65504.0f, -0.0f, 5.9604645e-8f), GfQuath(1.0f, 0.0f, 0.0f, 0.0f)};

    // One attribute per type name: its name, type and value, and the numbers or texts it must read back as.
    const SdfValueTypeNamesType& t = *SdfValueTypeNames;
    const std::vector<SValueCase> vecCases = {
        Case("yes", t.Bool, true, {1}, {}, "1"),
        Case("no", t.Bool, false, {0}, {}, "0"),
        Case("count", t.Int, std::numeric_limits<int>::min(), {}, {}, "-2147483648"),
        Case("tenth", t.Float, 0.1f, {0.1f}, {}, "0.1"),
        Case("largest", t.Float, fMax, {fMax}, {}, "3.4028235e+38"),
        Case("pair", t.Float2, vec2[1], Components(VtVec2fArray{vec2[1]})),
        Case("triple", t.Float3, vec3[1], Components(VtVec3fArray{vec3[1]})),
        Case("quad", t.Float4, vec4[0], Components(vec4)),
        Case("tint", t.Color3f, vec3[0], Components(VtVec3fArray{vec3[0]})),
        Case("tintAlpha", t.Color4f, vec4[0], Components(vec4)),
        Case("up", t.Normal3f, GfVec3f(0, 0, -1), {0, 0, -1}),
        Case("interp", t.Token, TfToken("faceVarying"), {}, {"faceVarying"}),
        Case("label", t.String, std::string("Oak ä"), {}, {"Oak ä"}),
        Case("map", t.Asset, SdfAssetPath("textures/bark.png"), {}, {}, "@textures/bark.png@"),
        Case("points", t.Point3fArray, vec3, Components(vec3)),
        Case("normals", t.Normal3fArray, vec3, Components(vec3)),
        Case("velocities", t.Vector3fArray, vec3, Components(vec3)),
        Case("st", t.TexCoord2fArray, vec2, Components(vec2)),
        Case("colors", t.Color3fArray, vec3, Components(vec3)),
        Case("colorsAlpha", t.Color4fArray, vec4, Components(vec4)),
        Case("edges", t.FloatArray, VtFloatArray(vecEdges.begin(), vecEdges.end()), vecEdges),
        Case("scales", t.Float3Array, vec3, Components(vec3)),
        Case("indices", t.IntArray, VtIntArray{0, -1, 2147483647}, {}, {}, "[0, -1, 2147483647]"),
        Case("names", t.StringArray, VtStringArray{"a", "", "b c"}, {}, {"a", "", "b c"}),
        Case("order", t.TokenArray, VtTokenArray{TfToken("x"), TfToken("y")}, {}, {"x", "y"}),
        Case("anchors", t.Matrix4dArray, VtMatrix4dArray{matrix}),
        Case("orientations", t.QuathArray, quats,
             {float(GfHalf(0.70710678f)), 65504.0f, -0.0f, 5.9604645e-8f, 1, 0, 0, 0}),
    };

    const std::string strPath = m_folder.FilePathUtf8("values.usda");
    const UsdStageRefPtr pStage = UsdStage::CreateNew(strPath);
    ASSERT_TRUE(pStage);
    const UsdPrim prim = pStage->DefinePrim(SdfPath("/Values"));
    for (const SValueCase& sCase : vecCases)
    {
        const UsdAttribute attribute = prim.CreateAttribute(TfToken(sCase.szName), sCase.type);
        EXPECT_TRUE(std::visit([&](const auto& value) { return attribute.Set(value); }, sCase.value)) << sCase.szName;
    }
    // An empty array at a time sample beside a non-empty default, and samples at times that are no whole numbers.
    const UsdAttribute widths = prim.CreateAttribute(TfToken("widths"), t.FloatArray);
    widths.Set(VtFloatArray{1.5f, 2.5f});
    widths.Set(VtFloatArray{}, 1.0);
    widths.Set(VtFloatArray{0.1f}, -0.5);
    widths.Set(VtFloatArray{0.2f}, 1.0 / 3.0);
    // Layer metadata doubles.
    UsdGeomSetStageMetersPerUnit(pStage, 0.3048);
    pStage->SetTimeCodesPerSecond(29.97);
    pStage->SetStartTimeCode(-1.5);
    pStage->SetEndTimeCode(1e10);
    ASSERT_TRUE(pStage->Save());
    EXPECT_EQ(Diagnostics(), 0u) << DiagnosticsText();

    // Non-finite floats in a file of their own: tinyusdz reads no "nan" or "inf" (USD's text takes both), so this
    // file is left out of its check.
    const std::string strNonFinitePath = m_folder.FilePathUtf8("nonfinite.usda");
    const UsdStageRefPtr pNonFinite = UsdStage::CreateNew(strNonFinitePath);
    ASSERT_TRUE(pNonFinite);
    const VtFloatArray vecNonFinite{fNan, fInf, -fInf, -fNan};
    pNonFinite->DefinePrim(SdfPath("/Values")).CreateAttribute(TfToken("specials"), t.FloatArray).Set(vecNonFinite);
    ASSERT_TRUE(pNonFinite->Save());

    CUsdaFileView view;
    ASSERT_TRUE(ReadBack(view, strPath));
    const SUsdaPrim* pValues = view.FindPrim("/Values");
    ASSERT_TRUE(pValues);
    for (const SValueCase& sCase : vecCases)
    {
        const SUsdaAttribute* pAttribute = pValues->Attribute(sCase.szName);
        ASSERT_TRUE(pAttribute) << sCase.szName;
        EXPECT_EQ(pAttribute->strTypeName, sCase.type.GetAsToken().GetString()) << sCase.szName;
        ASSERT_TRUE(pAttribute->bHasDefault) << sCase.szName;
        if (!sCase.vecFloats.empty())
        {
            ExpectSameNumbers(pAttribute->defaultValue.Floats(), sCase.vecFloats, sCase.szName);
        }
        if (!sCase.vecTexts.empty())
        {
            EXPECT_EQ(pAttribute->defaultValue.Strings(), sCase.vecTexts) << sCase.szName;
        }
    }
    // The exact texts, where the form matters: integers, the shortest float text, asset delimiters.
    for (const SValueCase& sCase : vecCases)
        if (sCase.szDefaultText != nullptr)
        {
            const std::string strLine = " " + std::string(sCase.szName) + " = " + sCase.szDefaultText + "\n";
            EXPECT_NE(CTempFolder::ReadFile(QString::fromStdString(strPath)).toStdString().find(strLine),
                      std::string::npos)
                << strLine;
        }
    const std::vector<double> vecMatrix = pValues->Attribute("anchors")->defaultValue.Doubles();
    std::vector<double> vecWrittenMatrix;
    for (size_t i = 0; i < 4; ++i)
        for (size_t j = 0; j < 4; ++j)
            vecWrittenMatrix.push_back(matrix[i][j]);
    ExpectSameNumbers(vecMatrix, vecWrittenMatrix, "anchors");

    const SUsdaAttribute* pWidths = pValues->Attribute("widths");
    ExpectSameNumbers(pWidths->defaultValue.Floats(), std::vector<float>{1.5f, 2.5f}, "widths default");
    ASSERT_EQ(pWidths->vecSamples.size(), 3u);
    EXPECT_EQ(pWidths->vecSamples[0].first, -0.5) << "samples in time order";
    EXPECT_EQ(pWidths->vecSamples[1].first, 1.0 / 3.0);
    ASSERT_TRUE(pWidths->Sample(1.0));
    EXPECT_EQ(pWidths->Sample(1.0)->eKind, SUsdaValue::eList);
    EXPECT_EQ(pWidths->Sample(1.0)->vecItems.size(), 0u);

    ExpectSameNumbers(view.LayerMetadatum("metersPerUnit")->Doubles(), std::vector<double>{0.3048}, "metersPerUnit");
    ExpectSameNumbers(view.LayerMetadatum("timeCodesPerSecond")->Doubles(), std::vector<double>{29.97},
                      "timeCodesPerSecond");
    ExpectSameNumbers(view.LayerMetadatum("startTimeCode")->Doubles(), std::vector<double>{-1.5}, "startTimeCode");
    ExpectSameNumbers(view.LayerMetadatum("endTimeCode")->Doubles(), std::vector<double>{1e10}, "endTimeCode");

    CUsdaFileView nonFinite;
    ASSERT_TRUE(ReadBack(nonFinite, strNonFinitePath));
    ExpectSameNumbers(nonFinite.FindPrim("/Values")->Attribute("specials")->defaultValue.Floats(),
                      std::vector<float>(vecNonFinite.begin(), vecNonFinite.end()), "specials");
    EXPECT_NE(CTempFolder::ReadFile(QString::fromStdString(strNonFinitePath)).indexOf("[nan, inf, -inf, nan]"), -1);

    ExpectReadByTinyusdz({strPath});
}

TEST_F(UsdValueTest, HalfsRoundToNearestWithTiesToEven)
{
    struct SHalfCase
    {
            float fIn;
            float fOut;
    };
    const float fInf = std::numeric_limits<float>::infinity();
    const SHalfCase aCases[] = {
        {0.70710678f, 0.70703125f}, // cos 45 degrees
        {65504.0f, 65504.0f},       // the largest half
        {65519.99f, 65504.0f},      // below halfway to the next step: still the largest
        {65520.0f, fInf},           // halfway: the tie goes to the even (infinite) side
        {-1e6f, -fInf},
        {1.0f + 0.00048828125f, 1.0f},             // 1 + 2^-11, halfway between 1 and 1 + 2^-10: even 1
        {1.0f + 3 * 0.00048828125f, 1.001953125f}, // 1 + 3 * 2^-11: the even neighbour 1 + 2^-9
        {1.0f + 1.1f * 0.00048828125f, 1.0009765625f},
        {6.1035156e-05f, 6.1035156e-05f}, // 2^-14, the smallest normal
        {5.9604645e-08f, 5.9604645e-08f}, // 2^-24, the smallest subnormal
        {2.9802322e-08f, 0.0f},           // 2^-25, halfway to zero: even zero
        {8.940697e-08f, 1.1920929e-07f},  // 3 * 2^-25, halfway between 2^-24 and 2^-23: the even 2^-23
        {3.0e-08f, 5.9604645e-08f},       // just above 2^-25
        {-0.0f, -0.0f},
        {1e-9f, 0.0f},
    };
    for (const SHalfCase& sCase : aCases)
    {
        const float fHalf = GfHalf(sCase.fIn);
        EXPECT_EQ(FloatBits(fHalf), FloatBits(sCase.fOut)) << sCase.fIn << " gave " << fHalf;
    }
    EXPECT_TRUE(std::isnan(float(GfHalf(std::numeric_limits<float>::quiet_NaN()))));
    EXPECT_TRUE(std::isnan(float(GfHalf(-std::numeric_limits<float>::signaling_NaN()))));
    // Every half that is a number survives the way to float and back.
    for (uint32_t ui = 0; ui <= 0xffff; ++ui)
    {
        GfHalf half;
        half.setBits(uint16_t(ui));
        if (!std::isnan(float(half)))
        {
            ASSERT_EQ(GfHalf(float(half)).bits(), ui) << std::hex << ui;
        }
    }
}

// p turned by the unit quaternion q (real part w, imaginary part v): p + 2w (v x p) + 2 v x (v x p).
GfVec3d TurnByQuaternion(const GfQuaternion& q, const GfVec3d& p)
{
    const GfVec3d& v = q.GetImaginary();
    const auto Cross = [](const GfVec3d& a, const GfVec3d& b) {
        return GfVec3d(a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]);
    };
    const GfVec3d c = Cross(v, p);
    const GfVec3d d = Cross(v, c);
    const double w = q.GetReal();
    return GfVec3d(p[0] + 2 * (w * c[0] + d[0]), p[1] + 2 * (w * c[1] + d[1]), p[2] + 2 * (w * c[2] + d[2]));
}

// The row-vector matrix of a turn by dAngle about the unit axis: p x M turns p.
GfMatrix3d RowRotation(const GfVec3d& axis, double dAngle, double dScale = 1.0)
{
    const double c = std::cos(dAngle), s = std::sin(dAngle), t = 1 - c;
    const double x = axis[0], y = axis[1], z = axis[2];
    return GfMatrix3d(dScale * (t * x * x + c), dScale * (t * x * y + s * z), dScale * (t * x * z - s * y),
                      dScale * (t * x * y - s * z), dScale * (t * y * y + c), dScale * (t * y * z + s * x),
                      dScale * (t * x * z + s * y), dScale * (t * y * z - s * x), dScale * (t * z * z + c));
}

void ExpectTurnsAsTheMatrix(const GfMatrix3d& m, double dScale, const std::string& strWhat)
{
    const GfQuaternion q = m.ExtractRotationQuaternion();
    const GfVec3d& v = q.GetImaginary();
    EXPECT_NEAR(q.GetReal() * q.GetReal() + v[0] * v[0] + v[1] * v[1] + v[2] * v[2], 1.0, 1e-12) << strWhat;
    EXPECT_GE(q.GetReal(), 0.0) << strWhat;
    for (const GfVec3d& p : {GfVec3d(1, 0, 0), GfVec3d(0, 1, 0), GfVec3d(0.3, -0.7, 2.0)})
    {
        const GfVec3d turned = TurnByQuaternion(q, p);
        for (size_t j = 0; j < 3; ++j)
        {
            const double dExpected = (p[0] * m[0][j] + p[1] * m[1][j] + p[2] * m[2][j]) / dScale;
            EXPECT_NEAR(turned[j], dExpected, 1e-6) << strWhat << " component " << j;
        }
    }
}

TEST_F(UsdValueTest, ExtractRotationQuaternionTurnsRowVectorsAsTheMatrix)
{
    const double dHalfPi = std::acos(0.0);
    const GfQuaternion quarter = RowRotation(GfVec3d(0, 0, 1), dHalfPi).ExtractRotationQuaternion();
    EXPECT_NEAR(quarter.GetReal(), 0.70710678, 1e-8);
    EXPECT_NEAR(quarter.GetImaginary()[0], 0.0, 1e-12);
    EXPECT_NEAR(quarter.GetImaginary()[1], 0.0, 1e-12);
    EXPECT_NEAR(quarter.GetImaginary()[2], 0.70710678, 1e-8);
    const GfQuaternion identity = GfMatrix3d(1.0).ExtractRotationQuaternion();
    EXPECT_EQ(identity.GetReal(), 1.0);
    EXPECT_EQ(identity.GetImaginary()[0], 0.0);
    EXPECT_EQ(identity.GetImaginary()[1], 0.0);
    EXPECT_EQ(identity.GetImaginary()[2], 0.0);

    // Half turns (each diagonal branch), a uniformly scaled turn (the export scale inside the axis matrix) and ten
    // random turns.
    ExpectTurnsAsTheMatrix(RowRotation(GfVec3d(1, 0, 0), 2 * dHalfPi), 1.0, "half turn about x");
    ExpectTurnsAsTheMatrix(RowRotation(GfVec3d(0, 1, 0), 2 * dHalfPi), 1.0, "half turn about y");
    ExpectTurnsAsTheMatrix(RowRotation(GfVec3d(0, 0, 1), 2 * dHalfPi), 1.0, "half turn about z");
    ExpectTurnsAsTheMatrix(RowRotation(GfVec3d(0.6, 0, 0.8), 1.0, 2.5), 2.5, "scaled turn");
    std::mt19937 random(178);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (int i = 0; i < 10; ++i)
    {
        GfVec3d axis(unit(random), unit(random), unit(random));
        const double dLength = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
        axis = GfVec3d(axis[0] / dLength, axis[1] / dLength, axis[2] / dLength);
        ExpectTurnsAsTheMatrix(RowRotation(axis, 3.14159 * (unit(random) + 1.0)), 1.0,
                               "random turn " + std::to_string(i));
    }
}

TEST_F(UsdValueTest, TextsFromModelFilesStayInsideTheirLiterals)
{
    // A quote, a backslash, a line break and "@", as a tree description, a generator name or a texture path may hold.
    const std::string strText = "say \"hi\" \\ then\nmeet @ noon";
    const std::string strAsset = "C:\\tex\\\"bark\" 1.png"; // a quote and backslashes: the plain "@" form
    const std::string strPath = m_folder.FilePathUtf8("escaping.usda");
    const UsdStageRefPtr pStage = UsdStage::CreateNew(strPath);
    ASSERT_TRUE(pStage);
    VtDictionary data;
    data["Description"] = strText;
    pStage->GetRootLayer()->SetCustomLayerData(data);
    const UsdShadeShader shader = UsdShadeShader::Define(pStage, SdfPath("/Looks/Texture"));
    shader.CreateInput(TfToken("note"), SdfValueTypeNames->String).Set(strText);
    shader.CreateInput(TfToken("file"), SdfValueTypeNames->Asset).Set(SdfAssetPath(strAsset));
    ASSERT_TRUE(pStage->Save());

    // Asset paths that need the "@@@" form, control characters, a key that is no identifier. tinyusdz cuts an
    // "@@@" asset path at its first "@", refuses a backslash inside one and reads "\x" escapes wrongly, so this
    // file is checked by the tests' reader alone.
    const std::string strDelimited = "at @ C:\\home";
    const std::string strTripleAt = "a@@@b@";
    const std::string strControls = std::string("tab\tbell\a del\x7f nul-free \x01 ä") + "\r\n";
    const std::string strOtherPath = m_folder.FilePathUtf8("escaping_at.usda");
    const UsdStageRefPtr pOther = UsdStage::CreateNew(strOtherPath);
    ASSERT_TRUE(pOther);
    VtDictionary otherData;
    otherData["a \"key\""] = strControls;
    pOther->GetRootLayer()->SetCustomLayerData(otherData);
    const UsdShadeShader other = UsdShadeShader::Define(pOther, SdfPath("/Looks/Texture"));
    other.CreateInput(TfToken("text"), SdfValueTypeNames->Asset).Set(SdfAssetPath(strText));
    other.CreateInput(TfToken("delimited"), SdfValueTypeNames->Asset).Set(SdfAssetPath(strDelimited));
    other.CreateInput(TfToken("triple"), SdfValueTypeNames->Asset).Set(SdfAssetPath(strTripleAt));
    other.CreateInput(TfToken("controls"), SdfValueTypeNames->String).Set(strControls);
    ASSERT_TRUE(pOther->Save());
    EXPECT_EQ(Diagnostics(), 0u) << DiagnosticsText();

    const auto ExpectValues = [&](const CUsdaFileView& view, const std::string& strReader) {
        const SUsdaValue* pData = view.LayerMetadatum("customLayerData");
        ASSERT_TRUE(pData && pData->Find("Description")) << strReader;
        EXPECT_EQ(pData->Find("Description")->strText, strText) << strReader;
        const SUsdaPrim* pShader = view.FindPrim("/Looks/Texture");
        ASSERT_TRUE(pShader) << strReader;
        EXPECT_EQ(pShader->Attribute("inputs:note")->defaultValue.strText, strText) << strReader;
        EXPECT_EQ(pShader->Attribute("inputs:file")->defaultValue.eKind, SUsdaValue::eAsset) << strReader;
        EXPECT_EQ(pShader->Attribute("inputs:file")->defaultValue.strText, strAsset) << strReader;
    };
    CUsdaFileView view;
    ASSERT_TRUE(ReadBack(view, strPath));
    ExpectValues(view, "UsdaFileView");
    CUsdaFileView otherView;
    ASSERT_TRUE(ReadBack(otherView, strOtherPath));
    EXPECT_EQ(otherView.LayerMetadatum("customLayerData")->Find("a \"key\"")->strText, strControls);
    const SUsdaPrim* pOtherShader = otherView.FindPrim("/Looks/Texture");
    ASSERT_TRUE(pOtherShader);
    EXPECT_EQ(pOtherShader->Attribute("inputs:text")->defaultValue.strText, strText);
    EXPECT_EQ(pOtherShader->Attribute("inputs:delimited")->defaultValue.strText, strDelimited);
    EXPECT_EQ(pOtherShader->Attribute("inputs:triple")->defaultValue.strText, strTripleAt);
    EXPECT_EQ(pOtherShader->Attribute("inputs:controls")->defaultValue.strText, strControls);
    EXPECT_EQ(pOtherShader->vecPropertyOrder.size(), 4u) << "no text broke out into a property of its own";

    // tinyusdz reads the first file, and the layer it writes back holds the same texts.
    std::string strSkip;
    const std::vector<SNodeUsdReport> vecReports = ReadWithNodeOracles({strPath}, strSkip);
    if (vecReports.empty())
        GTEST_SKIP() << strSkip;
    ASSERT_TRUE(vecReports.front().bTinyusdzRead) << vecReports.front().strTinyusdzError;
    CUsdaFileView tinyusdzView;
    ASSERT_TRUE(tinyusdzView.Parse(vecReports.front().strTinyusdzLayer)) << tinyusdzView.GetError() << "\n"
                                                                         << vecReports.front().strTinyusdzLayer;
    ExpectValues(tinyusdzView, "tinyusdz");
}
} // namespace

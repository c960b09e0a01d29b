// Settings a model file can hold that no geometry is made of (no number, infinity, 1e30) on the node types that
// cast rays, read noise or build caps: the tree computes without an abort or a sanitizer report, every skin the
// export takes is finite, a node that cannot make finite geometry leaves its level empty with its warning, and the
// OBJ export writes only numbers.
#include "BranchMeshTube.h"
#include "CappedTrunk.h"
#include "DecalTrunk.h"
#include "FinnedTrunk.h"
#include "GeneratorGroupSysApp.h"
#include "MeshDetailTrunk.h"
#include "MeshOnMeshTree.h"
#include "RayTracingSysApp.h"
#include "SampleTreeKit.h"
#include "TempFolder.h"
#include "nodes/CapNode/CapNode.h"
#include "nodes/core/Skin.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/SplineProperty.h"

#include <QFile>
#include <QRegularExpression>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

namespace
{
// Casts rays, makes the material lists' rows and finds the built-in decal grid.
class CNonFiniteSysApp : public CRayTracingSysApp
{
    public:
        OxaProperty* CreateProperty(int nType, OxaPropertyContainer* pOwner, const std::string& strName,
                                    bool bSaved) override
        {
            return m_rows.CreateProperty(nType, pOwner, strName, bSaved);
        }
        std::string GetApplicationDir() override { return std::string(GROVANITH_TEST_DATA_DIR) + "/.."; }
        CGeneratorGroupSysApp m_rows;
};

bool IsFiniteVertex(const SSkinVertex& v)
{
    const float af[] = {v.in_vPosition.x, v.in_vPosition.y, v.in_vPosition.z,  v.in_vNormal.x,
                        v.in_vNormal.y,   v.in_vNormal.z,   v.in_vTexCoords.x, v.in_vTexCoords.y};
    for (float f : af)
        if (!std::isfinite(f))
            return false;
    return true;
}

// The OBJ file's first number that is not one ("inf", "nan" in any case); empty when there is none.
std::string FirstNonNumber(const std::string& strPath)
{
    QFile file(QString::fromStdString(strPath));
    if (!file.open(QIODevice::ReadOnly))
        return "(no file)";
    const QString strText = QString::fromUtf8(file.readAll());
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^(v|vn|vt) .*\\b(inf|nan)\\b.*$"),
                           QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption)
            .match(strText);
    return match.hasMatch() ? match.captured(0).toStdString() : std::string();
}

struct SCase
{
        const char* szName;
        SSampleTreeRecipe sRecipe;
        // Adds the node type's generator to the kit and sets the value; false when a name was missing.
        std::function<bool(CSampleTreeKit&)> fnShape;
        // A warning each node prints once when the value leaves it without finite geometry; empty for none.
        const char* szWarning;
        size_t nNodes = 1; // the nodes that print it
};

const float c_fNaN = std::numeric_limits<float>::quiet_NaN();
const float c_fInf = std::numeric_limits<float>::infinity();

bool ShapeCap(CSampleTreeKit& kit, const char* szName, float fValue)
{
    kit.SpreadForViewing();
    CGenerator* pCaps = AddTrunkCap(kit);
    return pCaps != nullptr && kit.Set(pCaps, szName, fValue);
}

// A curve of value 1 whose parent curve rises from 1 to fEnd along the parent, as a model file can hold it
// (the value is held to its range, a curve point is not).
bool ShapeCapCurveEnd(CSampleTreeKit& kit, const char* szName, float fEnd)
{
    kit.SpreadForViewing();
    CGenerator* pCaps = AddTrunkCap(kit);
    auto* pCurve = pCaps != nullptr ? dynamic_cast<CSplineProperty*>(pCaps->FindProperty(szName)) : nullptr;
    if (pCurve == nullptr)
        return false;
    pCurve->m_fVariance = 0.0f;
    pCurve->m_fValue = 1.0f;
    pCurve->EnsureParentSpline();
    OxaBezierSpline& sCurve = pCurve->m_vecParentSplines[0];
    sCurve.Reset();
    sCurve.AddControlPoint(OxaVec2(0.0f, 1.0f), OxaVec2(1.0f, 0.0f), 0.0f);
    sCurve.AddControlPoint(OxaVec2(1.0f, fEnd), OxaVec2(1.0f, 0.0f), 0.0f);
    pCurve->NotifyValuesChanged();
    return true;
}

bool ShapeDecals(CSampleTreeKit& kit, float fScale)
{
    kit.SpreadForViewing();
    CGenerator* pDecals = AddTrunkDecals(kit, 2, 0.3f);
    return pDecals != nullptr && kit.Set(pDecals, "Mesh:Scale:Absolute", fScale);
}

bool ShapeMeshDetails(CSampleTreeKit& kit, float fScale)
{
    kit.SpreadForViewing();
    CGenerator* pDetails = AddTrunkMeshDetails(kit, 2, 0.3f);
    return pDetails != nullptr && kit.Set(pDetails, "Mesh:Scale:Absolute", fScale);
}

bool ShapeWeld(CSampleTreeKit& kit, float fSpread)
{
    CGenerator* pChildren = ShapeMeshOnMesh(kit, 2);
    const int32_t nTube = AddTubeMesh(kit.Model());
    UseTubeMaterial(kit, kit.Trunk(), nTube);
    UseTubeMaterial(kit, pChildren, nTube);
    return kit.Set(pChildren, "Orientation:Rotate:X", 0.25f) && kit.Set(pChildren, "Weld:Enabled", 1.0f) &&
           kit.Set(pChildren, "Weld:Geometry:Spread", fSpread);
}

bool ShapeFins(CSampleTreeKit& kit, float fNoise)
{
    kit.SpreadForViewing();
    CGenerator* pFins = AddTrunkFins(kit, 3, c_fFileFinSize, c_fFileFinStartAngle);
    return pFins != nullptr && kit.Set(pFins, "Deformation:Vertex:Noise", fNoise);
}

bool ShapeFlares(CSampleTreeKit& kit, float fScale)
{
    kit.SpreadForViewing();
    return kit.SetTrunk("Displacement:Flares:Noise scale", fScale);
}

const char* const c_szCapWarning = "the cap's numbers give no finite geometry; the level is left empty.";
} // namespace

TEST(NonFiniteSettingsModel, TreesComputeAndExportOnlyNumbers)
{
    const SSampleTreeRecipe sTrunk = SSampleTreeRecipe::Trunk();
    const SSampleTreeRecipe sMeshes = MeshOnMeshRecipe();
    const std::vector<SCase> vecCases = {
        {"cap slope NaN", sTrunk, [](CSampleTreeKit& k) { return ShapeCap(k, "Cap:Slope", c_fNaN); }, c_szCapWarning},
        {"cap lip height inf", sTrunk, [](CSampleTreeKit& k) { return ShapeCapCurveEnd(k, "Cap:Lip:Height", c_fInf); },
         c_szCapWarning},
        {"cap offset 1e30", sTrunk, [](CSampleTreeKit& k) { return ShapeCap(k, "Cap:Offset", 1e30f); }, c_szCapWarning},
        {"decal scale 1e30", sTrunk, [](CSampleTreeKit& k) { return ShapeDecals(k, 1e30f); }, ""},
        {"decal scale NaN", sTrunk, [](CSampleTreeKit& k) { return ShapeDecals(k, c_fNaN); },
         "the decal's size is not a finite number; it is left out.", 2},
        {"mesh detail scale 1e30", sTrunk, [](CSampleTreeKit& k) { return ShapeMeshDetails(k, 1e30f); }, ""},
        {"mesh detail scale NaN", sTrunk, [](CSampleTreeKit& k) { return ShapeMeshDetails(k, c_fNaN); }, ""},
        {"weld spread 1e30", sMeshes, [](CSampleTreeKit& k) { return ShapeWeld(k, 1e30f); }, ""},
        {"fin vertex noise 1e30", sTrunk, [](CSampleTreeKit& k) { return ShapeFins(k, 1e30f); }, ""},
        {"flare noise scale inf", sTrunk, [](CSampleTreeKit& k) { return ShapeFlares(k, c_fInf); }, ""},
        {"flare noise scale 1e30", sTrunk, [](CSampleTreeKit& k) { return ShapeFlares(k, 1e30f); }, ""},
    };
    CTempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    for (const SCase& sCase : vecCases)
    {
        SCOPED_TRACE(sCase.szName);
        CNonFiniteSysApp sysApp;
        CSysAppScope scope(sysApp);
        CSampleTreeKit kit(sCase.sRecipe);
        ASSERT_TRUE(sCase.fnShape(kit));
        ASSERT_TRUE(kit.GetErrors().empty()) << kit.GetErrors().front();
        kit.ComputeSynchronously();

        EXPECT_GT(kit.GetOutputVertexCount(), 0u) << "the trunk itself is still made";
        size_t nNonFinite = 0;
        for (const CSkin* pSkin : kit.GetOutputSkins())
            for (uint32_t i = 0; i < pSkin->m_uiNumVertices; ++i)
                nNonFinite += IsFiniteVertex(pSkin->m_pVertices[i]) ? 0 : 1;
        EXPECT_EQ(nNonFinite, 0u) << "vertices that are not finite";

        const std::string strPrinted = sysApp.GetPrintedText();
        size_t nWarnings = 0;
        for (size_t n = strPrinted.find(sCase.szWarning); *sCase.szWarning != '\0' && n != std::string::npos;
             n = strPrinted.find(sCase.szWarning, n + 1))
            ++nWarnings;
        EXPECT_EQ(nWarnings, *sCase.szWarning != '\0' ? sCase.nNodes : 0u) << strPrinted;

        const std::string strObj =
            folder.FilePathUtf8(QString::fromLatin1(sCase.szName).replace(QLatin1Char(' '), QLatin1Char('-')) + ".obj");
        EXPECT_TRUE(kit.Export(strObj)) << sysApp.GetPrintedText();
        EXPECT_EQ(FirstNonNumber(strObj), "");
    }
}

// A cap whose numbers are not finite on one computation and finite on the next is built again: the empty
// level is not kept, and the warning comes once per computation.
TEST(NonFiniteSettingsModel, ACapBuildsAgainOnceItsNumbersAreFinite)
{
    CNonFiniteSysApp sysApp;
    CSysAppScope scope(sysApp);
    CSampleTreeKit kit(SSampleTreeRecipe::Trunk());
    kit.SpreadForViewing();
    CGenerator* pCaps = AddTrunkCap(kit);
    ASSERT_NE(pCaps, nullptr);
    ASSERT_TRUE(kit.Set(pCaps, "Cap:Slope", c_fNaN));
    kit.ComputeSynchronously();
    auto* pCap = CSampleTreeKit::OnlyNode<CCapNode>(pCaps);
    ASSERT_NE(pCap, nullptr);
    EXPECT_TRUE(pCap->IsLodEmpty(0));
    EXPECT_EQ(pCap->GetLodRecord(0)->m_cCap.m_uiNumVertices, 0u);
    EXPECT_EQ(pCap->GetLodRecord(0)->m_cLip.m_uiNumVertices, 0u);
    for (int nLod = 1; nLod <= pCap->GetLodRecordCount(); ++nLod)
        EXPECT_TRUE(pCap->IsLodEmpty(nLod)) << nLod;

    ASSERT_TRUE(kit.Set(pCaps, "Cap:Slope", 0.5f));
    sysApp.Clear();
    kit.ComputeSynchronously();
    pCap = CSampleTreeKit::OnlyNode<CCapNode>(pCaps);
    ASSERT_NE(pCap, nullptr);
    EXPECT_FALSE(pCap->IsLodEmpty(0));
    EXPECT_GT(pCap->GetLodRecord(0)->m_cCap.m_uiNumVertices, 0u);
    EXPECT_EQ(sysApp.GetPrintedText().find("no finite geometry"), std::string::npos) << sysApp.GetPrintedText();
}

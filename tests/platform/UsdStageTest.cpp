// The USD layer's stage: a small stage built through the calls the exporters make saves to exactly the committed
// golden text; how prims are defined and redefined; which path texts are valid; and the failures (missing folders,
// failed writes, calls on objects made at invalid paths). The files are read back with the tests' own reader and, when
// node is installed, with tinyusdz and three.
#include "usd/UsdStage.h"
#include "usd/PlugRegistry.h"
#include "usd/TfDiagnostics.h"
#include "usd/UsdGeomPrimvar.h"
#include "usd/UsdShade.h"

#include "oxacommon/OxaAtomicFile.h"

#include "TestData.h"
#include "UsdTestKit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <cmath>

namespace
{
const double c_dMetersPerUnit = 0.01;
const GfVec3f c_trunkTranslate(0.0f, 2.0f, 0.0f);

// The golden stage: what the regular exporter makes of a trunk with one material, two leaf prototypes, a spine and
// two leaf references, in a growth of three frames.
void BuildGoldenStage(const UsdStageRefPtr& pStage)
{
    VtDictionary data = pStage->GetRootLayer()->GetCustomLayerData();
    data["Names"] = "Oak";
    data["Description"] = "A young oak";
    pStage->GetRootLayer()->SetCustomLayerData(data);
    UsdGeomSetStageUpAxis(pStage, UsdGeomTokens->y);
    UsdGeomSetStageMetersPerUnit(pStage, c_dMetersPerUnit);
    pStage->SetTimeCodesPerSecond(24.0);
    pStage->SetStartTimeCode(0.0);
    pStage->SetEndTimeCode(2.0);

    UsdGeomScope::Define(pStage, SdfPath("/Tree"));
    UsdGeomScope::Define(pStage, SdfPath("/Tree/Materials"));
    const UsdShadeMaterial material = UsdShadeMaterial::Define(pStage, SdfPath("/Tree/Materials/Bark"));
    const UsdShadeShader reader = UsdShadeShader::Define(pStage, SdfPath("/Tree/Materials/Bark/stReader"));
    reader.CreateIdAttr(TfToken("UsdPrimvarReader_float2"));
    const UsdShadeShader surface = UsdShadeShader::Define(pStage, SdfPath("/Tree/Materials/Bark/BarkShader"));
    surface.CreateIdAttr(TfToken("UsdPreviewSurface"));
    surface.CreateInput(TfToken("useSpecularWorkflow"), SdfValueTypeNames->Int).Set(0);
    const UsdShadeShader texture = UsdShadeShader::Define(pStage, SdfPath("/Tree/Materials/Bark/diffuseColorTexture"));
    texture.CreateIdAttr(TfToken("UsdUVTexture"));
    texture.CreateInput(TfToken("file"), SdfValueTypeNames->Asset).Set(SdfAssetPath("textures/bark.png"));
    texture.CreateInput(TfToken("st"), SdfValueTypeNames->Float2)
        .ConnectToSource(reader.ConnectableAPI(), TfToken("result"));
    const UsdShadeOutput rgb = texture.CreateOutput(TfToken("rgb"), SdfValueTypeNames->Float3);
    surface.CreateInput(TfToken("diffuseColor"), SdfValueTypeNames->Color3f).ConnectToSource(rgb);
    surface.CreateInput(TfToken("roughness"), SdfValueTypeNames->Float).Set(0.75f);
    material.CreateSurfaceOutput().ConnectToSource(surface.ConnectableAPI(), TfToken("surface"));

    pStage->DefinePrim(SdfPath("/Tree/LeafMeshes"));
    for (const char* szLeaf : {"/Tree/LeafMeshes/LeafA", "/Tree/LeafMeshes/LeafB"})
    {
        const UsdGeomMesh leaf = UsdGeomMesh::Define(pStage, SdfPath(szLeaf));
        leaf.GetPrim().SetInstanceable(true);
        leaf.GetPrim().SetHidden(true);
        leaf.GetPointsAttr().Set(VtVec3fArray{{0, 0, 0}, {0.5f, 0, 0}, {0, 0.5f, 0}});
        leaf.GetFaceVertexIndicesAttr().Set(VtIntArray{0, 1, 2});
        leaf.GetFaceVertexCountsAttr().Set(VtIntArray{3});
    }

    const UsdGeomMesh trunk = UsdGeomMesh::Define(pStage, SdfPath("/Tree/Trunk"));
    trunk.CreateDoubleSidedAttr().Set(false);
    trunk.SetNormalsInterpolation(UsdGeomTokens->vertex);
    const UsdGeomPrimvar st = UsdGeomPrimvarsAPI(trunk).CreatePrimvar(TfToken("st"), SdfValueTypeNames->TexCoord2fArray,
                                                                      UsdGeomTokens->faceVarying);
    const UsdGeomXformOp translate = trunk.AddTranslateOp(UsdGeomXformOp::PrecisionFloat);
    translate.Set(c_trunkTranslate);
    const VtVec3fArray points{{-1, 0, 0}, {1, 0, 0}, {1, 4, 0}, {-1, 4, 0}};
    trunk.GetPointsAttr().Set(points);
    for (int nFrame = 0; nFrame < 3; ++nFrame)
    {
        VtVec3fArray bent = points;
        bent[2][0] += 0.5f * float(nFrame);
        bent[3][0] += 0.5f * float(nFrame);
        trunk.GetPointsAttr().Set(bent, nFrame);
    }
    trunk.GetFaceVertexIndicesAttr().Set(VtIntArray{0, 1, 2, 3});
    trunk.GetFaceVertexCountsAttr().Set(VtIntArray{4});
    trunk.GetNormalsAttr().Set(VtVec3fArray(4, GfVec3f(0, 0, 1)));
    st.Set(VtVec2fArray{{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    st.SetIndices(VtIntArray{0, 1, 2, 2});
    const UsdGeomSubset subset = UsdGeomSubset::Define(pStage, SdfPath("/Tree/Trunk/BarkSG"));
    subset.CreateFamilyNameAttr().Set(UsdGeomTokens->materialBind);
    subset.GetIndicesAttr().Set(VtIntArray{0});
    UsdShadeMaterialBindingAPI(subset.GetPrim()).Bind(material);
    UsdShadeMaterialBindingAPI(trunk.GetPrim()).Bind(material);

    const UsdGeomBasisCurves spine = UsdGeomBasisCurves::Define(pStage, SdfPath("/Tree/Trunk/Spine"));
    spine.CreateTypeAttr().Set(UsdGeomTokens->linear);
    spine.CreateBasisAttr().Set(UsdGeomTokens->bspline);
    spine.CreateWidthsAttr().Set(VtFloatArray{0.5f, 0.25f});
    spine.CreateCurveVertexCountsAttr().Set(VtIntArray{2});
    spine.GetPointsAttr().Set(VtVec3fArray{{0, 0, 0}, {0, 4, 0}});

    const UsdGeomPointInstancer leaves = UsdGeomPointInstancer::Define(pStage, SdfPath("/Tree/Trunk/LeafReferences"));
    leaves.CreatePrototypesRel().AddTarget(SdfPath("/Tree/LeafMeshes/LeafA"));
    leaves.CreatePrototypesRel().AddTarget(SdfPath("/Tree/LeafMeshes/LeafB"));
    leaves.CreatePositionsAttr().Set(VtVec3fArray{{0, 4, 0}, {1, 2, 0}});
    leaves.CreateScalesAttr().Set(VtVec3fArray{{1, 1, 1}, {2, 2, 2}});
    const GfHalf c45(0.70710678f);
    leaves.CreateOrientationsAttr().Set(VtQuathArray{GfQuath(1.0f, 0.0f, 0.0f, 0.0f), GfQuath(c45, 0.0f, 0.0f, c45)});
    leaves.CreateProtoIndicesAttr().Set(VtIntArray{0, 1});

    pStage->SetDefaultPrim(pStage->GetPrimAtPath(SdfPath("/Tree")));
}

// Saves a stage built by fnBuild into the folder and answers the file's path.
template <class F> std::string SaveStage(const CTempFolder& folder, const QString& strName, F fnBuild)
{
    const std::string strPath = folder.FilePathUtf8(strName);
    const UsdStageRefPtr pStage = UsdStage::CreateNew(strPath);
    EXPECT_TRUE(pStage) << strPath;
    if (!pStage)
        return strPath;
    fnBuild(pStage);
    EXPECT_TRUE(pStage->Save());
    return strPath;
}

// The bytes of a file, or of a test data file.
std::string FileText(const std::string& strPath)
{
    return CTempFolder::ReadFile(QString::fromStdString(strPath)).toStdString();
}

// The files in a folder, for "nothing else was left there".
QStringList FolderEntries(const QString& strFolder)
{
    return QDir(strFolder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

class UsdStageTest : public CUsdLayerTest
{
};

TEST_F(UsdStageTest, GoldenStageSavesToTheCommittedText)
{
    const std::string strPath = m_folder.FilePathUtf8("tree.usd");
    const UsdStageRefPtr pStage = UsdStage::CreateNew(strPath);
    ASSERT_TRUE(pStage);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(strPath))) << "nothing is written before Save";
    BuildGoldenStage(pStage);
    ASSERT_TRUE(pStage->Save());
    EXPECT_EQ(Diagnostics(), 0u) << DiagnosticsText();

    const std::string strGolden = ReadTestData("usd/golden_stage.usda").toStdString();
    const std::string strSaved = FileText(strPath);
    EXPECT_EQ(strSaved, strGolden) << "the saved text differs from tests/data/usd/golden_stage.usda";
    std::string strExported;
    ASSERT_TRUE(pStage->ExportToString(&strExported));
    EXPECT_EQ(strExported, strSaved);
    // The same stage gives the same bytes, and a second Save replaces the file with them.
    const std::string strAgain = SaveStage(m_folder, "again.usd", BuildGoldenStage);
    EXPECT_EQ(FileText(strAgain), strSaved);
    ASSERT_TRUE(pStage->Save());
    EXPECT_EQ(FileText(strPath), strSaved);
    EXPECT_EQ(FolderEntries(m_folder.Path()), QStringList({"again.usd", "tree.usd"}));

    // What the text means, as an independent reader of the grammar sees it.
    CUsdaFileView view;
    ASSERT_TRUE(ReadBack(view, strPath));
    EXPECT_EQ(view.LayerMetadatum("defaultPrim")->strText, "Tree");
    EXPECT_EQ(view.LayerMetadatum("upAxis")->strText, "Y");
    EXPECT_EQ(view.LayerMetadatum("metersPerUnit")->Doubles(), std::vector<double>{0.01});
    EXPECT_EQ(view.LayerMetadatum("timeCodesPerSecond")->Doubles(), std::vector<double>{24});
    EXPECT_EQ(view.LayerMetadatum("customLayerData")->Find("Names")->strText, "Oak");
    const SUsdaPrim* pTree = view.FindPrim("/Tree");
    ASSERT_TRUE(pTree);
    EXPECT_EQ(pTree->strTypeName, "Scope");
    EXPECT_EQ(pTree->ChildNames(), (std::vector<std::string>{"Materials", "LeafMeshes", "Trunk"}));
    const SUsdaPrim* pLeaf = view.FindPrim("/Tree/LeafMeshes/LeafB");
    ASSERT_TRUE(pLeaf);
    EXPECT_EQ(pLeaf->mapMetadata.at("hidden").strText, "true");
    EXPECT_EQ(pLeaf->mapMetadata.at("instanceable").strText, "true");
    EXPECT_EQ(view.FindPrim("/Tree/LeafMeshes")->strTypeName, "");

    const SUsdaPrim* pTrunk = view.FindPrim("/Tree/Trunk");
    ASSERT_TRUE(pTrunk);
    EXPECT_EQ(pTrunk->vecPropertyOrder,
              (std::vector<std::string>{"doubleSided", "normals", "primvars:st", "xformOp:translate", "xformOpOrder",
                                        "points", "faceVertexIndices", "faceVertexCounts", "primvars:st:indices",
                                        "material:binding"}));
    EXPECT_EQ(pTrunk->Attribute("doubleSided")->strVariability, "uniform");
    EXPECT_EQ(pTrunk->Attribute("normals")->mapMetadata.at("interpolation").strText, "vertex");
    EXPECT_EQ(pTrunk->Attribute("xformOpOrder")->defaultValue.Strings(), std::vector<std::string>{"xformOp:translate"});
    const SUsdaAttribute* pPoints = pTrunk->Attribute("points");
    EXPECT_EQ(pPoints->strTypeName, "point3f[]");
    EXPECT_EQ(pPoints->defaultValue.Floats(), (std::vector<float>{-1, 0, 0, 1, 0, 0, 1, 4, 0, -1, 4, 0}));
    ASSERT_EQ(pPoints->vecSamples.size(), 3u);
    EXPECT_EQ(pPoints->Sample(2)->Floats(), (std::vector<float>{-1, 0, 0, 1, 0, 0, 2, 4, 0, 0, 4, 0}));
    const SUsdaAttribute* pSt = pTrunk->Attribute("primvars:st");
    EXPECT_EQ(pSt->strTypeName, "texCoord2f[]");
    EXPECT_EQ(pSt->mapMetadata.at("interpolation").strText, "faceVarying");
    EXPECT_EQ(pTrunk->Attribute("primvars:st:indices")->defaultValue.Ints(), (std::vector<int>{0, 1, 2, 2}));
    EXPECT_EQ(pTrunk->Relationship("material:binding")->vecTargets, std::vector<std::string>{"/Tree/Materials/Bark"});
    EXPECT_EQ(view.FindPrim("/Tree/Trunk/BarkSG")->Relationship("material:binding")->vecTargets,
              std::vector<std::string>{"/Tree/Materials/Bark"});
    EXPECT_EQ(view.FindPrim("/Tree/Trunk/BarkSG")->Attribute("familyName")->defaultValue.strText, "materialBind");
    const SUsdaPrim* pShader = view.FindPrim("/Tree/Materials/Bark/BarkShader");
    EXPECT_EQ(pShader->Attribute("inputs:diffuseColor")->vecConnections,
              std::vector<std::string>{"/Tree/Materials/Bark/diffuseColorTexture.outputs:rgb"});
    EXPECT_FALSE(pShader->Attribute("inputs:diffuseColor")->bHasDefault);
    EXPECT_EQ(view.FindPrim("/Tree/Materials/Bark/stReader")->Attribute("outputs:result")->strTypeName, "float2");
    EXPECT_EQ(view.FindPrim("/Tree/Materials/Bark")->Attribute("outputs:surface")->vecConnections,
              std::vector<std::string>{"/Tree/Materials/Bark/BarkShader.outputs:surface"});
    const SUsdaPrim* pLeaves = view.FindPrim("/Tree/Trunk/LeafReferences");
    EXPECT_EQ(pLeaves->Relationship("prototypes")->vecTargets,
              (std::vector<std::string>{"/Tree/LeafMeshes/LeafA", "/Tree/LeafMeshes/LeafB"}));
    EXPECT_EQ(pLeaves->Attribute("orientations")->defaultValue.Floats(),
              (std::vector<float>{1, 0, 0, 0, 0.70703125f, 0, 0, 0.70703125f}));
    EXPECT_EQ(view.FindPrim("/Tree/Trunk/Spine")->Attribute("basis")->defaultValue.strText, "bspline");

    // The strict parser reads it. three builds the trunk's quad (two triangles) and the two prototypes where they
    // stand (the hidden metadatum is no visibility); it reads no point instancers, so the instances add nothing.
    std::string strSkip;
    const std::vector<SNodeUsdReport> vecReports = ReadWithNodeOracles({strPath}, strSkip);
    if (vecReports.empty())
        GTEST_SKIP() << strSkip;
    const SNodeUsdReport& sReport = vecReports.front();
    EXPECT_TRUE(sReport.bTinyusdzRead) << sReport.strTinyusdzError;
    ASSERT_TRUE(sReport.bThreeRead) << sReport.strThreeError;
    EXPECT_EQ(sReport.dThreeTriangles, 2 + 1 + 1);
    ASSERT_TRUE(sReport.bThreeHasBox);
    // The trunk spans x -1..1 and, moved up by its translate of 2, y 2..6; the prototypes stand at the origin (y
    // from 0, x up to 0.5). All in centimetres: times 0.01.
    const double s = c_dMetersPerUnit;
    const std::array<double, 6> adExpected{-1 * s, 0 * s, 0, 1 * s, (4 + c_trunkTranslate[1]) * s, 0};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_NEAR(sReport.adThreeBox[i], adExpected[i], 1e-6) << "box component " << i;
}

TEST_F(UsdStageTest, PrimsKeepTheOrderOfTheirFirstDefinitionAndRedefinitionKeepsProperties)
{
    const std::string strPath = SaveStage(m_folder, "structure.usd", [](const UsdStageRefPtr& pStage) {
        // Ancestors are defined without a type; children keep the order of their first definition.
        pStage->DefinePrim(SdfPath("/Root/C/Deep"), TfToken("Xform"));
        pStage->DefinePrim(SdfPath("/Root/B"));
        pStage->DefinePrim(SdfPath("/Root/C"));
        // A scope that becomes a mesh keeps what it had and takes the new type; an empty type changes nothing.
        const UsdGeomScope scope = UsdGeomScope::Define(pStage, SdfPath("/Root/B"));
        scope.GetPrim().CreateAttribute(TfToken("note"), SdfValueTypeNames->String).Set(std::string("kept"));
        const UsdGeomMesh mesh = UsdGeomMesh::Define(pStage, SdfPath("/Root/B"));
        EXPECT_TRUE(mesh);
        EXPECT_FALSE(UsdGeomScope::Get(pStage, SdfPath("/Root/B"))) << "a mesh is no scope";
        EXPECT_TRUE(UsdGeomXformable(mesh.GetPrim())) << "a mesh is an xformable";
        pStage->DefinePrim(SdfPath("/Root/B"));
        mesh.GetPointsAttr().Set(VtVec3fArray{{1, 2, 3}});
        EXPECT_FALSE(UsdGeomSubset::Get(pStage, SdfPath("/Root/Missing")));
        EXPECT_TRUE(pStage->GetPrimAtPath(SdfPath("/Root/C/Deep")));
        EXPECT_FALSE(pStage->GetPrimAtPath(SdfPath("/Root/D")));
        pStage->SetDefaultPrim(pStage->GetPrimAtPath(SdfPath("/Root")));
        // The plug-in registry answers nothing and records nothing.
        EXPECT_TRUE(PlugRegistry::GetInstance().RegisterPlugins("missing/usd/plugInfo.json").empty());
    });
    EXPECT_EQ(Diagnostics(), 0u) << DiagnosticsText();
    CUsdaFileView view;
    ASSERT_TRUE(ReadBack(view, strPath));
    const SUsdaPrim* pRoot = view.FindPrim("/Root");
    ASSERT_TRUE(pRoot);
    EXPECT_EQ(pRoot->strTypeName, "");
    EXPECT_EQ(pRoot->ChildNames(), (std::vector<std::string>{"C", "B"}));
    EXPECT_EQ(view.FindPrim("/Root/C")->strTypeName, "");
    EXPECT_EQ(view.FindPrim("/Root/C/Deep")->strTypeName, "Xform");
    const SUsdaPrim* pB = view.FindPrim("/Root/B");
    EXPECT_EQ(pB->strTypeName, "Mesh");
    EXPECT_EQ(pB->vecPropertyOrder, (std::vector<std::string>{"note", "points"}));
    EXPECT_EQ(pB->Attribute("note")->defaultValue.strText, "kept");
    EXPECT_EQ(view.RootPrims().size(), 1u);

    ExpectReadByTinyusdz({strPath});
}

TEST_F(UsdStageTest, PathTextsFollowTheIdentifierRule)
{
    struct SPathCase
    {
            const char* szText;
            bool bValid;
    };
    const SPathCase aCases[] = {{"/A/B_1", true}, {"/", true},       {"/_leaf/x9", true}, {"/Bäume/Ast_ä", true},
                                {"/A.b", false},  {"/A/b c", false}, {"/A/1b", false},    {"", false},
                                {"A/B", false},   {"/A/", false},    {"/A//B", false},    {"/A[0]", false},
                                {"/A:b", false},  {"/A-b", false},   {"/ä\xff", false},   {"/A/B.points", false}};
    for (const SPathCase& sCase : aCases)
    {
        TfDiagnosticMgr::GetInstance().ClearRecordedDiagnostics();
        EXPECT_EQ(SdfPath::IsValidPathString(sCase.szText), sCase.bValid) << sCase.szText;
        const SdfPath path(sCase.szText);
        EXPECT_EQ(path.IsEmpty(), !sCase.bValid) << sCase.szText;
        EXPECT_EQ(path.GetString(), sCase.bValid ? sCase.szText : "") << sCase.szText;
        EXPECT_EQ(Diagnostics(), sCase.bValid ? 0u : 1u) << sCase.szText;
    }
    EXPECT_EQ(SdfPath("/A/B").GetName(), "B");
    EXPECT_EQ(SdfPath("/A/B").GetParentPath(), SdfPath("/A"));
    EXPECT_EQ(SdfPath("/A").GetParentPath(), SdfPath::AbsoluteRootPath());
    EXPECT_EQ(SdfPath("/A").AppendProperty(TfToken("primvars:st")).GetString(), "/A.primvars:st");
    EXPECT_TRUE(SdfPath::AbsoluteRootPath().AppendProperty(TfToken("x")).IsEmpty());

    // A generator named with "ä" keeps its prims. tinyusdz refuses any name beyond ASCII ("Prim name contains
    // invalid character"), so this file is left out of its check; the rule follows USD, which takes UTF-8 names.
    TfDiagnosticMgr::GetInstance().ClearRecordedDiagnostics();
    const std::string strPath = SaveStage(m_folder, "names.usd", [](const UsdStageRefPtr& pStage) {
        UsdGeomMesh::Define(pStage, SdfPath("/Bäume/Ast_ä")).GetPointsAttr().Set(VtVec3fArray{{0, 0, 0}});
    });
    EXPECT_EQ(Diagnostics(), 0u) << DiagnosticsText();
    CUsdaFileView view;
    ASSERT_TRUE(ReadBack(view, strPath));
    ASSERT_TRUE(view.FindPrim("/Bäume/Ast_ä"));
    EXPECT_EQ(view.FindPrim("/Bäume/Ast_ä")->strTypeName, "Mesh");
}

TEST_F(UsdStageTest, CreateNewAndSaveFailWithoutLosingTheOlderFile)
{
    // A folder that does not exist, or a name that is a folder: no stage, one warning, nothing made.
    for (const QString& strPath : {m_folder.FilePath("missing/tree.usd"), m_folder.Path()})
    {
        TfDiagnosticMgr::GetInstance().ClearRecordedDiagnostics();
        EXPECT_FALSE(UsdStage::CreateNew(strPath.toStdString())) << strPath.toStdString();
        EXPECT_EQ(Diagnostics(), 1u);
    }
    EXPECT_FALSE(QFileInfo::exists(m_folder.FilePath("missing")));

    // A write that fails (a full disk, through the write seam shared by the atomic writers): false, the older file
    // keeps its bytes, no temporary file is left.
    const QString strTarget = m_folder.WriteFile("tree.usd", "older file");
    const UsdStageRefPtr pStage = UsdStage::CreateNew(strTarget.toStdString());
    ASSERT_TRUE(pStage);
    BuildGoldenStage(pStage);
    TfDiagnosticMgr::GetInstance().ClearRecordedDiagnostics();
    const OxaWriteBlockHook pfnPrevious = OxaSetWriteBlockHook([](size_t) { return false; });
    EXPECT_FALSE(pStage->Save());
    OxaSetWriteBlockHook(pfnPrevious);
    EXPECT_EQ(Diagnostics(), 1u);
    EXPECT_EQ(CTempFolder::ReadFile(strTarget), QByteArray("older file"));
    EXPECT_EQ(FolderEntries(m_folder.Path()), QStringList{"tree.usd"});
    EXPECT_TRUE(pStage->Save()) << "the stage is still whole";
    EXPECT_EQ(FileText(strTarget.toStdString()), ReadTestData("usd/golden_stage.usda").toStdString());

    // A folder that became read-only after CreateNew, where the permissions hold (root ignores them; the seam above
    // covers that case).
    const QString strLocked = m_folder.FilePath("locked");
    ASSERT_TRUE(QDir().mkpath(strLocked));
    const QString strLockedTarget = m_folder.WriteFile("locked/tree.usd", "older file");
    const UsdStageRefPtr pLocked = UsdStage::CreateNew(strLockedTarget.toStdString());
    ASSERT_TRUE(pLocked);
    QFile::setPermissions(strLocked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    if (!QFileInfo(strLocked).isWritable())
    {
        EXPECT_FALSE(pLocked->Save());
        EXPECT_EQ(CTempFolder::ReadFile(strLockedTarget), QByteArray("older file"));
        EXPECT_EQ(FolderEntries(strLocked), QStringList{"tree.usd"});
        EXPECT_FALSE(UsdStage::CreateNew((strLocked + "/other.usd").toStdString()));
    }
    QFile::setPermissions(strLocked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(UsdStageTest, ObjectsAtInvalidPathsDoNothing)
{
    const std::string strPath = m_folder.FilePathUtf8("invalid.usd");
    const UsdStageRefPtr pStage = UsdStage::CreateNew(strPath);
    ASSERT_TRUE(pStage);
    const UsdShadeMaterial validMaterial = UsdShadeMaterial::Define(pStage, SdfPath("/M"));
    TfDiagnosticMgr::GetInstance().ClearRecordedDiagnostics();

    // Each definition at the empty path (what an invalid path text gives) or at the root: an invalid object and
    // one warning; every call on it afterwards does nothing, answers false or an invalid object, and warns no more.
    const SdfPath empty;
    const UsdGeomMesh mesh = UsdGeomMesh::Define(pStage, empty);
    const UsdGeomScope scope = UsdGeomScope::Define(pStage, SdfPath::AbsoluteRootPath());
    const UsdGeomSubset subset = UsdGeomSubset::Define(pStage, empty);
    const UsdGeomBasisCurves curves = UsdGeomBasisCurves::Define(pStage, empty);
    const UsdGeomPointInstancer instancer = UsdGeomPointInstancer::Define(pStage, empty);
    const UsdShadeMaterial material = UsdShadeMaterial::Define(pStage, empty);
    const UsdShadeShader shader = UsdShadeShader::Define(pStage, empty);
    const UsdPrim prim = pStage->DefinePrim(empty);
    EXPECT_EQ(Diagnostics(), 8u) << DiagnosticsText();
    EXPECT_FALSE(mesh || scope || subset || curves || instancer || material || shader || prim.IsValid());
    TfDiagnosticMgr::GetInstance().ClearRecordedDiagnostics();

    EXPECT_FALSE(mesh.GetPointsAttr().Set(VtVec3fArray{{1, 2, 3}}, 1.0));
    EXPECT_FALSE(mesh.CreateDoubleSidedAttr().Set(true));
    EXPECT_FALSE(mesh.SetNormalsInterpolation(UsdGeomTokens->vertex));
    EXPECT_FALSE(mesh.AddTranslateOp(UsdGeomXformOp::PrecisionFloat).Set(GfVec3f(1, 2, 3)));
    const UsdGeomPrimvar primvar =
        UsdGeomPrimvarsAPI(mesh).CreatePrimvar(TfToken("st"), SdfValueTypeNames->TexCoord2fArray);
    EXPECT_FALSE(primvar);
    EXPECT_FALSE(primvar.Set(VtVec2fArray{{0, 0}}));
    EXPECT_FALSE(primvar.SetIndices(VtIntArray{0}));
    EXPECT_FALSE(mesh.GetPrim().SetInstanceable(true));
    EXPECT_FALSE(mesh.GetPrim().SetHidden(true));
    EXPECT_FALSE(subset.CreateFamilyNameAttr().Set(UsdGeomTokens->materialBind));
    EXPECT_FALSE(UsdShadeMaterialBindingAPI(subset.GetPrim()).Bind(validMaterial));
    EXPECT_FALSE(curves.CreateWidthsAttr().Set(VtFloatArray{1}));
    EXPECT_FALSE(instancer.CreatePrototypesRel().AddTarget(SdfPath("/M")));
    EXPECT_FALSE(instancer.CreateOrientationsAttr().Set(VtQuathArray(1)));
    EXPECT_FALSE(material.CreateSurfaceOutput().ConnectToSource(shader.ConnectableAPI(), TfToken("surface")));
    EXPECT_FALSE(shader.CreateIdAttr(TfToken("UsdPreviewSurface")));
    EXPECT_FALSE(shader.CreateInput(TfToken("file"), SdfValueTypeNames->Asset).Set(SdfAssetPath("a.png")));
    EXPECT_FALSE(prim.CreateRelationship(TfToken("r")).SetTargets({SdfPath("/M")}));
    EXPECT_TRUE(mesh.GetPath().IsEmpty());
    EXPECT_FALSE(pStage->SetDefaultPrim(prim));
    EXPECT_EQ(Diagnostics(), 1u) << "only the default prim warns: " << DiagnosticsText();

    // Calls that valid objects cannot honour: a warning each, nothing authored.
    TfDiagnosticMgr::GetInstance().ClearRecordedDiagnostics();
    const UsdGeomMesh valid = UsdGeomMesh::Define(pStage, SdfPath("/M/Mesh"));
    EXPECT_FALSE(valid.GetPointsAttr().Set(VtIntArray{1})) << "a value of another type";
    EXPECT_FALSE(valid.GetPointsAttr().Set(VtVec3fArray{}, std::nan(""))) << "a time code that is no number";
    EXPECT_FALSE(UsdGeomPrimvarsAPI(valid).CreatePrimvar(TfToken("st:indices"), SdfValueTypeNames->IntArray));
    EXPECT_FALSE(UsdGeomPrimvarsAPI(valid).CreatePrimvar(TfToken("a b"), SdfValueTypeNames->IntArray));
    EXPECT_TRUE(valid.AddTranslateOp(UsdGeomXformOp::PrecisionFloat));
    EXPECT_FALSE(valid.AddTranslateOp(UsdGeomXformOp::PrecisionFloat)) << "a second translate of the same name";
    EXPECT_FALSE(valid.SetNormalsInterpolation(TfToken("sideways")));
    EXPECT_FALSE(UsdShadeMaterialBindingAPI(valid.GetPrim()).Bind(material)) << "an invalid material";
    EXPECT_FALSE(UsdShadeMaterialBindingAPI(valid.GetPrim()).Bind(validMaterial, TfToken("firmly")));
    EXPECT_FALSE(valid.GetPrim().CreateAttribute(TfToken("xformOpOrder"), SdfValueTypeNames->Int));
    EXPECT_FALSE(UsdGeomSetStageUpAxis(pStage, TfToken("X")));
    EXPECT_FALSE(UsdGeomSetStageMetersPerUnit(pStage, 0.0));
    EXPECT_FALSE(pStage->SetDefaultPrim(valid.GetPrim())) << "not directly under the root";
    EXPECT_FALSE(pStage->DefinePrim(SdfPath("/M/Mesh").AppendProperty(TfToken("points"))));
    EXPECT_FALSE(pStage->DefinePrim(SdfPath("/P"), TfToken("No Type")));
    EXPECT_EQ(Diagnostics(), 14u) << DiagnosticsText();
    TfDiagnosticMgr::GetInstance().ClearRecordedDiagnostics();

    // Handles that outlive their stage do nothing either.
    ASSERT_TRUE(pStage->Save());
    const std::string strText = FileText(strPath);
    UsdStageRefPtr pReleased = UsdStage::CreateNew(m_folder.FilePathUtf8("released.usd"));
    const UsdGeomMesh orphan = UsdGeomMesh::Define(pReleased, SdfPath("/Orphan"));
    const UsdAttribute points = orphan.GetPointsAttr();
    pReleased.reset();
    EXPECT_FALSE(orphan);
    EXPECT_FALSE(points.Set(VtVec3fArray{{1, 2, 3}}));
    EXPECT_FALSE(orphan.AddTranslateOp(UsdGeomXformOp::PrecisionFloat));
    EXPECT_EQ(Diagnostics(), 0u) << DiagnosticsText();

    CUsdaFileView view;
    ASSERT_TRUE(ReadBack(view, strPath));
    EXPECT_EQ(view.AllPrims().size(), 2u) << strText;
    const SUsdaPrim* pMesh = view.FindPrim("/M/Mesh");
    ASSERT_TRUE(pMesh);
    EXPECT_EQ(pMesh->vecPropertyOrder, (std::vector<std::string>{"xformOp:translate", "xformOpOrder"})) << strText;
    EXPECT_EQ(view.LayerMetadata().size(), 0u) << strText;

    ExpectReadByTinyusdz({strPath});
}

TEST_F(UsdStageTest, TinyusdzRejectsAFileWithOneBracketRemoved)
{
    // The strict check itself works: the golden text without the closing bracket of one array is refused.
    std::string strText = ReadTestData("usd/golden_stage.usda").toStdString();
    const size_t nBracket = strText.find("0, 1, 2, 2]");
    ASSERT_NE(nBracket, std::string::npos);
    strText.erase(nBracket + 10, 1);
    const QString strBroken = m_folder.WriteFile("broken.usd", QByteArray::fromStdString(strText));
    CUsdaFileView view;
    EXPECT_FALSE(view.ReadFile(strBroken.toStdString()));
    std::string strSkip;
    const std::vector<SNodeUsdReport> vecReports = ReadWithNodeOracles({strBroken.toStdString()}, strSkip);
    if (vecReports.empty())
        GTEST_SKIP() << strSkip;
    EXPECT_FALSE(vecReports.front().bTinyusdzRead);
    EXPECT_NE(vecReports.front().strTinyusdzError.find("Failed to parse"), std::string::npos)
        << vecReports.front().strTinyusdzError;
}
} // namespace

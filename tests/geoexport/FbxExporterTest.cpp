// The FBX exporter's scene: time mode, unit and document information, phong materials with textures, batch meshes
// with their layers, the bone skeleton with skin weights, leaf-reference instances and spine curves, read back
// with the layer's record reader.
#include "FbxExportFixture.h"
#include "SampleTreeKit.h"
#include "model/TreeModel.h"
#include "nodes/StartNode/SdkUserData.h"
#include "nodes/StartNode/StartNode.h"
#include "generators/Generator.h"
#include "oxacommon/OxaProperty.h"

#include <QFileInfo>
#include <cmath>
#include <limits>

namespace
{
using Vec3 = CFbxFileView::Vec3;

void ExpectNearVec(const Vec3& a, const Vec3& b, double dTolerance, const std::string& strWhat)
{
    for (size_t k = 0; k < 3; ++k)
        EXPECT_NEAR(a[k], b[k], dTolerance) << strWhat << " component " << k;
}

class FbxExporterSceneTest : public CFbxExportTest
{
};

TEST_F(FbxExporterSceneTest, TimeModeAndUnitFollowTheRateAndTheSizeIndicator)
{
    struct SCase
    {
        float fFps;
        int32_t nConvertUnit;
        float fSizeIndicator;
        int nTimeMode;
        double dUnitScale;
    };
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    const SCase aCases[] = {
        {30.0005f, 0, 6.0f, 6, 30.48},    // within 0.001 of 30: the 30 fps mode; six-foot figure 6 high: Foot
        {29.99f, 0, 1.8288f, 14, 100.0},  // a custom rate; the figure in metres
        {30.0f, 0, 4.0f, 6, 91.44},       // midway between Yard (2) and Foot (6): the lower row, Yard
        {30.0f, 0, fNaN, 6, 30.48},       // no number: Foot
        {30.0f, 3, 1.8288f, 6, 1.0},      // converted to the third unit: cm, whatever the indicator
    };
    int n = 0;
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(n);
        SExportSettings sSettings = Settings();
        sSettings.AnimationFPS = c.fFps;
        sSettings.TransformConvertUnit = c.nConvertUnit;
        CTreeGeometryKit kit(sSettings);
        kit.AddBatch("Branches");
        kit.Finish();
        m_sysApp.m_fSizeIndicator = c.fSizeIndicator;
        const std::string strName = "scene" + std::to_string(n++) + ".fbx";
        ASSERT_TRUE(Export(kit.Geometry(), strName));
        ASSERT_TRUE(Read(strName));
        const auto mapSettings = CFbxRecordReader::Properties70(*m_view.Reader().Find("GlobalSettings"));
        EXPECT_EQ(mapSettings.at("TimeMode").aValues[0].nInt, c.nTimeMode);
        if (c.nTimeMode == 14)
        {
            EXPECT_EQ(mapSettings.at("CustomFrameRate").aValues[0].dValue, double(c.fFps));
        }
        EXPECT_DOUBLE_EQ(mapSettings.at("UnitScaleFactor").aValues[0].dValue, c.dUnitScale);
        // Written in the 3ds Max axes (Z up) when no conversion is asked for.
        EXPECT_EQ(mapSettings.at("UpAxis").aValues[0].nInt, 2);
    }
}

// Each axis choice of the export names its system in the file's global settings: up, front and coordinate axis
// with their signs (left-handed systems turn the coordinate axis).
TEST_F(FbxExporterSceneTest, AxisChoicesWriteTheirSystems)
{
    struct SCase
    {
        int32_t nChoice;
        int anAxes[6]; // UpAxis, UpAxisSign, FrontAxis, FrontAxisSign, CoordAxis, CoordAxisSign
    };
    const SCase aCases[] = {
        {0, {1, 1, 2, 1, 0, 1}},  {1, {2, 1, 1, -1, 0, 1}}, {2, {2, 1, 1, -1, 0, 1}}, {3, {1, 1, 2, 1, 0, -1}},
        {4, {1, 1, 2, 1, 0, 1}},  {5, {1, 1, 2, 1, 0, 1}},  {6, {1, 1, 2, 1, 0, -1}},
    };
    const char* const aszKeys[] = {"UpAxis", "UpAxisSign", "FrontAxis", "FrontAxisSign", "CoordAxis", "CoordAxisSign"};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.nChoice);
        SExportSettings sSettings = Settings();
        sSettings.FBXAxis = c.nChoice;
        CTreeGeometryKit kit(sSettings);
        kit.AddBatch("Branches");
        kit.Finish();
        const std::string strName = "axes" + std::to_string(c.nChoice) + ".fbx";
        ASSERT_TRUE(Export(kit.Geometry(), strName));
        ASSERT_TRUE(Read(strName));
        const auto mapSettings = CFbxRecordReader::Properties70(*m_view.Reader().Find("GlobalSettings"));
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(mapSettings.at(aszKeys[k]).aValues[0].nInt, c.anAxes[k]) << aszKeys[k];
    }
}

TEST_F(FbxExporterSceneTest, SceneInfoNamesTheApplicationTheTreeAndItsFile)
{
    CSampleTreeKit sample;
    sample.ComputeTrunk();
    CStartNode* pRoot = dynamic_cast<CStartNode*>(sample.Model().FindRootNode());
    ASSERT_NE(pRoot, nullptr);
    pRoot->m_mapTreeInfo = {{"Tags", "a"}, {"Names", "Oak"}, {"Height", "3"}};

    for (bool bKnownFile : {false, true})
    {
        SCOPED_TRACE(bKnownFile);
        SExportSettings sSettings = Settings();
        sSettings.FBXCacheCompatible = bKnownFile; // the older file version too
        CTreeGeometryKit kit(sSettings);
        kit.AddBatch("Branches");
        kit.Finish();
        kit.Geometry().Model = &sample.Model();
        m_sysApp.m_strModelPath = bKnownFile ? "/trees/oak.gvm" : "";
        const std::string strName = bKnownFile ? "known.fbx" : "unknown.fbx";
        ASSERT_TRUE(Export(kit.Geometry(), strName));
        ASSERT_TRUE(Read(strName));
        EXPECT_EQ(m_view.Reader().GetVersion(), bKnownFile ? 7300u : 7400u);
        const SFbxRecord* pSceneInfo = m_view.Reader().Find("FBXHeaderExtension")->Find("SceneInfo");
        ASSERT_NE(pSceneInfo, nullptr);
        const SFbxRecord* pMeta = pSceneInfo->Find("MetaData");
        EXPECT_EQ(pMeta->Find("Keywords")->aProperties[0].strBytes, "grovanith");
        // Only the listed keys, in the listed order.
        EXPECT_EQ(pMeta->Find("Comment")->aProperties[0].strBytes, "Names: Oak\nTags: a\n");
        const auto mapInfo = CFbxRecordReader::Properties70(*pSceneInfo);
        EXPECT_EQ(mapInfo.at("Original|ApplicationName").aValues[0].strBytes, "Grovanith Modeler");
        EXPECT_EQ(mapInfo.at("Original|ApplicationVersion").aValues[0].strBytes, "10.1.0 ");
        if (bKnownFile)
        {
            EXPECT_EQ(mapInfo.at("Original|FileName").aValues[0].strBytes, "/trees/oak.gvm");
        }
        else
        {
            EXPECT_EQ(mapInfo.count("Original|FileName"), 0u);
        }
    }

    // Without a model there is no tree information: an empty comment.
    CTreeGeometryKit bare(Settings());
    bare.AddBatch("Branches");
    bare.Finish();
    ASSERT_TRUE(Export(bare.Geometry(), "bare.fbx"));
    ASSERT_TRUE(Read("bare.fbx"));
    EXPECT_EQ(m_view.Reader().Find("FBXHeaderExtension")->Find("SceneInfo")->Find("MetaData")->Find("Comment")->aProperties[0].strBytes,
              "");
}

TEST_F(FbxExporterSceneTest, SdkUserDataIsTheRootNodesTextOnly)
{
    CSampleTreeKit sample;
    sample.ComputeTrunk();
    CNode* pRoot = sample.Model().FindRootNode();
    ASSERT_NE(pRoot, nullptr);
    EXPECT_EQ(GetSdkUserData(pRoot), "");
    OxaProperty* pProperty = pRoot->GetGenerator()->FindProperty("Grovanith SDK:User data");
    ASSERT_NE(pProperty, nullptr);
    pProperty->SetString("lod=2; <tag>");
    EXPECT_EQ(GetSdkUserData(pRoot), "lod=2; <tag>");
    ASSERT_FALSE(sample.Trunk()->m_vecNodes.empty());
    EXPECT_EQ(GetSdkUserData(sample.Trunk()->m_vecNodes.front()), "");
    EXPECT_EQ(GetSdkUserData(nullptr), "");
}

TEST_F(FbxExporterSceneTest, OnePhongPerMaterialWithItsTexturesAndDefaultLast)
{
    CTreeGeometryKit kit(Settings());
    kit.AddMaterial(2, "Moss").Maps[eChannelColor].ColorX = 0.25f;
    kit.Geometry().Materials[2].Maps[eChannelColor].ColorY = 0.5f;
    kit.Geometry().Materials[2].Maps[eChannelColor].ColorZ = 0.75f;
    kit.Geometry().Materials[2].Maps[eChannelColor].TexEnabled = false;
    kit.AddMaterial(1, "Bark");
    kit.SetMapImage(1, eChannelColor, "textures/bark.png");
    kit.SetMapImage(1, eChannelOpacity, "textures/bark_a.png");
    kit.SetMapImage(1, eChannelNormal, "textures/bark_n.png");
    for (int nChannel = 0; nChannel < 12; ++nChannel)
        if (nChannel > eChannelNormal)
            kit.Geometry().Materials[1].Maps[nChannel].TexEnabled = false;
    STreeGeometryBatch& batch = kit.AddBatch("Branches");
    for (int i = 0; i < 9; ++i)
        kit.AddVertex(batch, {float(i), 0, float(i % 2)});
    kit.AddFace(batch, -1, {0, 1, 2});
    kit.AddFace(batch, 1, {3, 4, 5});
    kit.AddFace(batch, 2, {6, 7, 8});
    kit.Finish();

    // A file name without '.': the side file is the whole name + ".gvmat".
    ASSERT_TRUE(Export(kit.Geometry(), "tree"));
    EXPECT_TRUE(QFileInfo::exists(m_folder.FilePath("tree.gvmat")));
    ASSERT_TRUE(Read("tree"));

    const SFbxRecord* pBark = m_view.Object("Bark", "Material");
    const SFbxRecord* pMoss = m_view.Object("Moss", "Material");
    const SFbxRecord* pDefault = m_view.Object("Default", "Material");
    ASSERT_TRUE(pBark && pMoss && pDefault);
    EXPECT_EQ(pBark->Find("ShadingModel")->aProperties[0].strBytes, "phong");
    // Made in ascending material ID, "Default" after them all.
    EXPECT_LT(CFbxFileView::Id(pBark), CFbxFileView::Id(pMoss));
    EXPECT_LT(CFbxFileView::Id(pMoss), CFbxFileView::Id(pDefault));
    ExpectNearVec(CFbxFileView::Vector(pBark, "DiffuseColor"), {1, 1, 1}, 0.0, "textured diffuse");
    ExpectNearVec(CFbxFileView::Vector(pMoss, "DiffuseColor"), {0.25, 0.5, 0.75}, 0.0, "colour diffuse");
    EXPECT_EQ(m_view.Objects("Material").size(), 3u);

    struct SChannel
    {
        const char* szTexture;
        const char* szProperty;
        const char* szFile;
    };
    for (const SChannel& c : {SChannel{"Bark_Color", "DiffuseColor", "bark.png"},
                              SChannel{"Bark_Opacity", "TransparentColor", "bark_a.png"},
                              SChannel{"Bark_Normal", "NormalMap", "bark_n.png"}})
    {
        SCOPED_TRACE(c.szTexture);
        const SFbxRecord* pTexture = m_view.Object(c.szTexture, "Texture");
        ASSERT_NE(pTexture, nullptr);
        EXPECT_EQ(pTexture->Find("FileName")->aProperties[0].strBytes, c.szFile);
        EXPECT_EQ(pTexture->Find("RelativeFilename")->aProperties[0].strBytes, c.szFile);
        const auto mapP = CFbxRecordReader::Properties70(*pTexture);
        EXPECT_EQ(mapP.at("UVSet").aValues[0].strBytes, "uv0");
        EXPECT_EQ(mapP.at("CurrentTextureBlendMode").aValues[0].nInt, 4);
        EXPECT_EQ(mapP.at("PremultiplyAlpha").aValues[0].nInt, 0);
        bool bConnected = false;
        for (const SFbxConnection& conn : m_view.Reader().Connections())
            bConnected |= conn.strType == "OP" && conn.nSource == CFbxFileView::Id(pTexture) &&
                          conn.nDestination == CFbxFileView::Id(pBark) && conn.strProperty == c.szProperty;
        EXPECT_TRUE(bConnected);
    }
    EXPECT_EQ(m_view.Objects("Texture").size(), 3u);
}

// Two batches below a level: "Branches" with shared points (a quad and a triangle on the quad's edge) and a quad
// whose second and third corners share a point; "Twig" under it with one triangle. Positions, normals, colours,
// blends and occlusion differ per vertex so that a mixed-up index shows.
void BuildMeshKit(CTreeGeometryKit& kit, bool bTwoBones)
{
    kit.AddMaterial(1, "Bark");
    kit.AddMaterial(2, "Leaf");
    STreeGeometryBatch& lod = kit.AddBatch("LOD0");
    STreeGeometryBatch& branches = kit.AddBatch("Branches", &lod);
    const float afOrigin[3] = {1.0f, 2.0f, 0.5f};
    std::copy(afOrigin, afOrigin + 3, branches.AbsPosition);
    std::copy(afOrigin, afOrigin + 3, branches.RelPosition);
    const OxaVec3 aQuad[4] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
    for (int i = 0; i < 4; ++i)
        kit.AddVertex(branches, aQuad[i], {0, -1, 0}, {float(i) * 0.25f, 0.5f});
    // The triangle's first two corners are new vertices on the quad's points 1 and 2.
    kit.AddVertex(branches, {1, 0, 0}, {1, 0, 0}, {0.9f, 0.1f}, 1);
    kit.AddVertex(branches, {1, 0, 1}, {1, 0, 0}, {0.9f, 0.9f}, 2);
    kit.AddVertex(branches, {1.5f, 0.5f, 0.5f}, {1, 0, 0}, {1, 0.5f});
    kit.AddFace(branches, 1, {0, 1, 2, 3});
    kit.AddFace(branches, 2, {4, 5, 6});
    // The degenerate quad: corners 1 and 2 on one point.
    const int v7 = kit.AddVertex(branches, {0, 1, 0});
    const int v8 = kit.AddVertex(branches, {1, 1, 0});
    const int v9 = kit.AddVertex(branches, {1, 1, 0}, {0, 0, 1}, {0, 0}, int32_t(branches.PointIndices.size()) - 1);
    const int v10 = kit.AddVertex(branches, {0, 1, 1});
    kit.AddFace(branches, -1, {v7, v8, v9, v10});
    for (int v = 0; v < int(branches.Vertices.size()); ++v)
        kit.SetVertexExtras(branches, v, {0.1f * float(v), 0.5f, 1.0f - 0.05f * float(v), 0.3f}, 0.01f * float(v),
                            1.0f - 0.02f * float(v), bTwoBones && v >= 7 ? 2 : 1);
    STreeGeometryBatch& twig = kit.AddBatch("Twig", &branches);
    const float afTwig[3] = {0.0f, 0.0f, 3.0f};
    for (int k = 0; k < 3; ++k)
    {
        twig.AbsPosition[k] = afOrigin[k] + afTwig[k];
        twig.RelPosition[k] = afTwig[k];
    }
    kit.AddVertex(twig, {1, 2, 3.5f});
    kit.AddVertex(twig, {2, 2, 3.5f});
    kit.AddVertex(twig, {1, 3, 4.5f});
    kit.AddFace(twig, 2, {0, 1, 2});
    for (int v = 0; v < 3; ++v)
        kit.SetVertexExtras(twig, v, {1, 1, 1, 1}, 0, 1, 1);
    kit.AddBone(1, 0, {0, 0, 0}, {0, 0, 4});
    if (bTwoBones)
        kit.AddBone(2, 1, {0, 0, 4}, {0, 0, 8}, 2);
    kit.Finish();
}

// Swap Y and Z, scale 2: what the export transform does to a Y-up tree written at twice its size.
const float c_afSwapScale[3][3] = {{2, 0, 0}, {0, 0, 2}, {0, 2, 0}};

Vec3 ExportSpace(const OxaVec3& p)
{
    return {2.0 * p.x, 2.0 * p.z, 2.0 * p.y};
}

TEST_F(FbxExporterSceneTest, BatchMeshesCarryPointsPolygonsAndFiveLayerElements)
{
    CTreeGeometryKit kit(Settings());
    BuildMeshKit(kit, false);
    kit.SetAxisMatrix(c_afSwapScale);
    ASSERT_TRUE(Export(kit.Geometry(), "mesh.fbx"));
    ASSERT_TRUE(Read("mesh.fbx"));

    // The node tree follows the batch tree; each node carries its position relative to its parent's.
    EXPECT_EQ(m_view.ParentName("tree"), ""); // the root batch
    EXPECT_EQ(m_view.ParentName("LOD0"), "tree");
    EXPECT_EQ(m_view.ParentName("Branches"), "LOD0");
    EXPECT_EQ(m_view.ParentName("Twig"), "Branches");
    // The root and level batches hold no vertices: plain nodes without a mesh, which readers would make into
    // empty mesh objects.
    for (const char* szEmpty : {"tree", "LOD0"})
    {
        EXPECT_EQ(CFbxFileView::Class(m_view.Object(szEmpty, "Model")), "Null") << szEmpty;
        EXPECT_EQ(m_view.Object(szEmpty, "Geometry"), nullptr) << szEmpty;
    }
    EXPECT_EQ(CFbxFileView::Class(m_view.Object("Branches", "Model")), "Mesh");
    ExpectNearVec(CFbxFileView::Vector(m_view.Object("Branches", "Model"), "Lcl Translation"), ExportSpace({1, 2, 0.5f}),
                  1e-6, "Branches translation");
    ExpectNearVec(CFbxFileView::Vector(m_view.Object("Twig", "Model"), "Lcl Translation"), ExportSpace({0, 0, 3}), 1e-6,
                  "Twig translation");

    const STreeGeometryBatch& branches = *kit.Geometry().RootBatch.Children[0]->Children[0];
    const std::vector<Vec3> vecPoints = m_view.ControlPoints("Branches");
    ASSERT_EQ(vecPoints.size(), branches.PointIndices.size());
    for (size_t i = 0; i < vecPoints.size(); ++i)
    {
        const float* pAnchor = branches.Vertices[branches.PointIndices[i]].Anchor;
        const OxaVec3 relative(pAnchor[0] - 1.0f, pAnchor[1] - 2.0f, pAnchor[2] - 0.5f);
        ExpectNearVec(vecPoints[i], ExportSpace(relative), 1e-6, "control point " + std::to_string(i));
    }
    // Ascending material ID: the collapsed quad on -1 first (three corners), then the quad, then the triangle.
    const std::vector<std::vector<int>> vecPolygons = m_view.Polygons("Branches");
    ASSERT_EQ(vecPolygons.size(), 3u);
    EXPECT_EQ(vecPolygons[0], (std::vector<int>{5, 6, 7}));
    EXPECT_EQ(vecPolygons[1], (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(vecPolygons[2], (std::vector<int>{1, 2, 4}));

    const SFbxRecord* pGeometry = m_view.Object("Branches", "Geometry");
    const SFbxRecord* pMaterials = m_view.LayerElement("Branches", "LayerElementMaterial", "material");
    ASSERT_NE(pMaterials, nullptr);
    EXPECT_EQ(pMaterials->Find("MappingInformationType")->aProperties[0].strBytes, "ByPolygon");
    // Slots in order of first use: Default 0, Bark 1, Leaf 2.
    EXPECT_EQ(CFbxFileView::Ints(pMaterials, "Materials"), (std::vector<int64_t>{0, 1, 2}));

    // Corners refer to the vertices: the collapsed quad keeps vertices 7, 8 and 10.
    const std::vector<int64_t> vecCornerVertices = {7, 8, 10, 0, 1, 2, 3, 4, 5, 6};
    const SFbxRecord* pNormals = m_view.LayerElement("Branches", "LayerElementNormal", "normal");
    const SFbxRecord* pUVs = m_view.LayerElement("Branches", "LayerElementUV", "uv0");
    const SFbxRecord* pColors = m_view.LayerElement("Branches", "LayerElementColor", "color");
    const SFbxRecord* pBlendAO = m_view.LayerElement("Branches", "LayerElementUV", "blend_ao");
    ASSERT_TRUE(pNormals && pUVs && pColors && pBlendAO);
    EXPECT_EQ(CFbxFileView::Ints(pNormals, "NormalsIndex"), vecCornerVertices);
    EXPECT_EQ(CFbxFileView::Ints(pUVs, "UVIndex"), vecCornerVertices);
    EXPECT_EQ(CFbxFileView::Ints(pColors, "ColorIndex"), vecCornerVertices);
    EXPECT_EQ(CFbxFileView::Ints(pBlendAO, "UVIndex"), vecCornerVertices);

    const std::vector<double> adNormals = CFbxFileView::Doubles(pNormals, "Normals");
    const std::vector<double> adUVs = CFbxFileView::Doubles(pUVs, "UV");
    const std::vector<double> adColors = CFbxFileView::Doubles(pColors, "Colors");
    const std::vector<double> adBlendAO = CFbxFileView::Doubles(pBlendAO, "UV");
    const size_t nVertices = branches.Vertices.size();
    ASSERT_EQ(adNormals.size(), nVertices * 3);
    ASSERT_EQ(adUVs.size(), nVertices * 2);
    ASSERT_EQ(adColors.size(), nVertices * 4);
    ASSERT_EQ(adBlendAO.size(), nVertices * 2);
    for (size_t v = 0; v < nVertices; ++v)
    {
        SCOPED_TRACE(v);
        const STreeGeometryVertex& sVertex = branches.Vertices[v];
        // Normals in export axes, made unit again after the scale.
        const Vec3 vecNormal = ExportSpace({sVertex.Normal[0], sVertex.Normal[1], sVertex.Normal[2]});
        for (size_t k = 0; k < 3; ++k)
            EXPECT_NEAR(adNormals[v * 3 + k], vecNormal[k] / 2.0, 1e-6);
        EXPECT_EQ(adUVs[v * 2], double(sVertex.Texcoord[0]));
        EXPECT_EQ(adUVs[v * 2 + 1], double(sVertex.Texcoord[1]));
        EXPECT_EQ(adColors[v * 4], double(sVertex.VertexColor[0]));
        EXPECT_EQ(adColors[v * 4 + 2], double(sVertex.VertexColor[2]));
        EXPECT_EQ(adColors[v * 4 + 3], 1.0); // the vertex alpha (0.3) never reaches the file
        EXPECT_EQ(adBlendAO[v * 2], double(sVertex.Blend));
        EXPECT_EQ(adBlendAO[v * 2 + 1], double(sVertex.AO));
    }
    // Layer 0 holds the normal, uv0, colour and material elements, layer 1 the blend and occlusion.
    const std::vector<const SFbxRecord*> vecLayers = pGeometry->FindAll("Layer");
    ASSERT_EQ(vecLayers.size(), 2u);
    EXPECT_EQ(vecLayers[0]->FindAll("LayerElement").size(), 4u);
    ASSERT_EQ(vecLayers[1]->FindAll("LayerElement").size(), 1u);
    EXPECT_EQ(vecLayers[1]->Find("LayerElement")->Find("Type")->aProperties[0].strBytes, "LayerElementUV");
}

TEST_F(FbxExporterSceneTest, BonesOnOrOffPutEveryPointAtTheSamePlace)
{
    std::vector<Vec3> avecWorld[2][2];
    for (int nBones = 0; nBones < 2; ++nBones)
    {
        SExportSettings sSettings = Settings();
        sSettings.IncludeBones = nBones == 1;
        CTreeGeometryKit kit(sSettings);
        BuildMeshKit(kit, false);
        kit.SetAxisMatrix(c_afSwapScale);
        const std::string strName = "bones" + std::to_string(nBones) + ".fbx";
        ASSERT_TRUE(Export(kit.Geometry(), strName));
        ASSERT_TRUE(Read(strName));
        avecWorld[nBones][0] = m_view.WorldPoints("Branches");
        avecWorld[nBones][1] = m_view.WorldPoints("Twig");
        if (nBones == 1)
        {
            // With bones the batch nodes stay at the origin and the points are whole export positions.
            ExpectNearVec(CFbxFileView::Vector(m_view.Object("Branches", "Model"), "Lcl Translation"), {0, 0, 0}, 0.0,
                          "batch node");
            ExpectNearVec(m_view.ControlPoints("Twig")[0], ExportSpace({1, 2, 3.5f}), 1e-6, "twig point");
        }
    }
    for (int b = 0; b < 2; ++b)
    {
        ASSERT_EQ(avecWorld[0][b].size(), avecWorld[1][b].size());
        ASSERT_FALSE(avecWorld[0][b].empty());
        for (size_t i = 0; i < avecWorld[0][b].size(); ++i)
            ExpectNearVec(avecWorld[0][b][i], avecWorld[1][b][i], 1e-5, "world point " + std::to_string(i));
    }
}

// Bones in export space along Z: 1 (owner 1) from 0 to 2; 2 (owner 1) continues it from 2 to 4; 3 (owner 2)
// branches off bone 1 at 1; with bFourth, a second top-level bone 4 beside them.
// The chain moved by the shift: every bone's translation is relative to its parent's, so only the roots move.
void AddBoneChain(CTreeGeometryKit& kit, bool bFourth, OxaVec3 vecShift = OxaVec3(0.0f, 0.0f, 0.0f))
{
    const auto At = [&vecShift](float x, float y, float z) { return OxaVec3(x, y, z) + vecShift; };
    kit.AddBone(1, 0, At(0, 0, 0), At(0, 0, 2), 1, 0.2f);
    kit.AddBone(2, 1, At(0, 0, 2), At(0, 0, 4), 1, 0.1f);
    kit.AddBone(3, 1, At(0, 0, 1), At(1, 0, 1), 2, 0.05f);
    if (bFourth)
        kit.AddBone(4, 0, At(3, 0, 0), At(3, 0, 1), 3);
}

std::string NodeAttributeClass(const CFbxFileView& view, const std::string& strModel)
{
    const std::vector<const SFbxRecord*> vecAttributes = view.Sources(view.Object(strModel, "Model"), "NodeAttribute");
    return vecAttributes.empty() ? std::string() : CFbxFileView::Class(vecAttributes.front());
}

TEST_F(FbxExporterSceneTest, BonesBecomeChainsOfStartAndEndNodes)
{
    // The third run moves the whole chain off the origin, where a parent's start adds to nothing.
    for (const auto& [bTwoTopLevel, vecShift] : {std::pair{false, OxaVec3(0.0f, 0.0f, 0.0f)},
                                                 std::pair{true, OxaVec3(0.0f, 0.0f, 0.0f)},
                                                 std::pair{true, OxaVec3(1.0f, 2.0f, 3.0f)}})
    {
        SCOPED_TRACE(bTwoTopLevel);
        SCOPED_TRACE(vecShift.x);
        SExportSettings sSettings = Settings();
        sSettings.IncludeBones = true;
        CTreeGeometryKit kit(sSettings);
        kit.AddBatch("Branches");
        AddBoneChain(kit, bTwoTopLevel, vecShift);
        kit.Finish();
        const std::string strName = std::string(bTwoTopLevel ? "two" : "one") + (vecShift.x != 0.0f ? "_moved" : "") + ".fbx";
        ASSERT_TRUE(Export(kit.Geometry(), strName));
        ASSERT_TRUE(Read(strName));
        // Bone 1's start: the scene's lone root skeleton "Root", or a limb under the common "Root".
        const std::string strBone1 = bTwoTopLevel ? "Bone_1_Start" : "Root";
        EXPECT_EQ(m_view.ChildNames("Root").size(), 2u);
        EXPECT_EQ(m_view.ParentName("Root"), "");
        EXPECT_EQ(NodeAttributeClass(m_view, "Root"), "Root");
        EXPECT_EQ(m_view.ParentName(strBone1), bTwoTopLevel ? "Root" : "");
        EXPECT_EQ(NodeAttributeClass(m_view, strBone1), bTwoTopLevel ? "LimbNode" : "Root");
        EXPECT_EQ(m_view.Object("Bone_1_Start", "Model") != nullptr, bTwoTopLevel);
        EXPECT_EQ(m_view.ParentName("Bone_1_End"), strBone1);
        ExpectNearVec(CFbxFileView::Vector(m_view.Object("Bone_1_End", "Model"), "Lcl Translation"), {0, 0, 2}, 0.0,
                      "bone 1 end");
        // Bone 2 begins exactly at bone 1's end and has its owner: no start node, its end under bone 1's end.
        EXPECT_EQ(m_view.Object("Bone_2_Start", "Model"), nullptr);
        EXPECT_EQ(m_view.ParentName("Bone_2_End"), "Bone_1_End");
        // Bone 3 has another owner: a start node of its own under bone 1's start, at its offset from there.
        EXPECT_EQ(m_view.ParentName("Bone_3_Start"), strBone1);
        EXPECT_EQ(NodeAttributeClass(m_view, "Bone_3_Start"), "LimbNode");
        ExpectNearVec(CFbxFileView::Vector(m_view.Object("Bone_3_Start", "Model"), "Lcl Translation"), {0, 0, 1}, 0.0,
                      "bone 3 start");
        ExpectNearVec(CFbxFileView::Vector(m_view.Object("Bone_3_End", "Model"), "Lcl Translation"), {1, 0, 0}, 0.0,
                      "bone 3 end");
        const auto mapSkeleton =
            CFbxRecordReader::Properties70(*m_view.Sources(m_view.Object("Bone_3_End", "Model"), "NodeAttribute").front());
        EXPECT_NEAR(mapSkeleton.at("Size").aValues[0].dValue, 5.0, 1e-5);
        if (bTwoTopLevel)
        {
            EXPECT_EQ(m_view.ParentName("Bone_4_Start"), "Root");
        }
    }
}

TEST_F(FbxExporterSceneTest, SkinWeightsFollowTheBoneAndItsParent)
{
    for (bool bSmooth : {true, false})
    {
        SCOPED_TRACE(bSmooth);
        SExportSettings sSettings = Settings();
        sSettings.IncludeBones = true;
        sSettings.FBXBonesSmooth = bSmooth;
        CTreeGeometryKit kit(sSettings);
        STreeGeometryBatch& batch = kit.AddBatch("Branches");
        AddBoneChain(kit, true);
        // Points: at bone 2's start, at its end, past its end, a quarter along bone 3, and one without a bone.
        const OxaVec3 aPoints[5] = {{0, 0, 2}, {0, 0, 4}, {0, 0, 6}, {0.25f, 0, 1}, {5, 0, 0}};
        const int32_t anBones[5] = {2, 2, 2, 3, 0};
        for (int i = 0; i < 5; ++i)
        {
            kit.AddVertex(batch, aPoints[i]);
            kit.SetVertexExtras(batch, i, {1, 1, 1, 1}, 0, 1, anBones[i]);
        }
        kit.AddFace(batch, -1, {0, 1, 3});
        kit.AddFace(batch, -1, {1, 2, 4});
        kit.Finish();
        const std::string strName = bSmooth ? "smooth.fbx" : "hard.fbx";
        ASSERT_TRUE(Export(kit.Geometry(), strName));
        ASSERT_TRUE(Read(strName));

        // Bone 2's start node is bone 1's end node.
        const std::map<int, double> mapBone2 = m_view.ClusterWeights("Branches", "Bone_1_End");
        const std::map<int, double> mapBone1 = m_view.ClusterWeights("Branches", "Bone_1_Start");
        const std::map<int, double> mapBone3 = m_view.ClusterWeights("Branches", "Bone_3_Start");
        const std::map<int, double> mapRoot = m_view.ClusterWeights("Branches", "Root");
        if (bSmooth)
        {
            EXPECT_EQ(mapBone2.at(0), 0.00001);
            EXPECT_DOUBLE_EQ(mapBone1.at(0), 0.99999);
            EXPECT_EQ(mapBone2.at(1), 1.0);
            EXPECT_EQ(mapBone2.at(2), 1.0);
            EXPECT_EQ(mapBone1.at(1), 0.0);
            EXPECT_NEAR(mapBone3.at(3), 0.5, 1e-6); // the square root of a quarter
            EXPECT_NEAR(mapBone1.at(3), 0.5, 1e-6);
        }
        else
        {
            EXPECT_EQ(mapBone2, (std::map<int, double>{{0, 1.0}, {1, 1.0}, {2, 1.0}}));
            EXPECT_EQ(mapBone3, (std::map<int, double>{{3, 1.0}}));
            EXPECT_TRUE(mapBone1.empty());
        }
        // A point without a bone goes wholly to the common root.
        EXPECT_EQ(mapRoot, (std::map<int, double>{{4, 1.0}}));
        // Every cluster carries its link's global matrix at binding, and a bind pose follows.
        const SFbxRecord* pCluster = nullptr;
        for (const SFbxRecord* p : m_view.Objects("Deformer", "Cluster"))
            if (!m_view.Sources(p, "Model").empty() && CFbxFileView::Name(m_view.Sources(p, "Model").front()) == "Bone_3_Start")
                pCluster = p;
        ASSERT_NE(pCluster, nullptr);
        const std::vector<double> adLink = CFbxFileView::Doubles(pCluster, "TransformLink");
        ASSERT_EQ(adLink.size(), 16u);
        EXPECT_NEAR(adLink[12], 0.0, 1e-9);
        EXPECT_NEAR(adLink[14], 1.0, 1e-9);
        EXPECT_FALSE(m_view.Objects("Pose").empty());
    }
}

TEST_F(FbxExporterSceneTest, LeafReferencesShareOneTriangleAndPlaceEachInstance)
{
    SExportSettings sSettings = Settings();
    sSettings.IncludeLeafReferences = true;
    sSettings.Include3dGeometry = false; // the groups are written without a mesh as well
    CTreeGeometryKit kit(sSettings);
    kit.AddMaterial(3, "Leaf");
    STreeGeometryBatch& batch = kit.AddBatch("Leaves");
    batch.AbsPosition[2] = 1.0f;
    batch.RelPosition[2] = 1.0f;
    kit.AddLeafReference(batch, 3, {1, 2, 4}, {0, 0, 1}, 90.0f, 2.5f);
    kit.AddLeafReference(batch, 3, {0, 0, 1}, {1, 0, 0}, 30.0f, 1.0f);
    kit.Finish();
    ASSERT_TRUE(Export(kit.Geometry(), "leaves.fbx"));
    ASSERT_TRUE(Read("leaves.fbx"));

    EXPECT_EQ(m_view.Sources(m_view.Object("Leaves", "Model"), "Geometry").size(), 0u);
    EXPECT_EQ(m_view.ParentName("Leaf"), "Leaves");
    EXPECT_EQ(m_view.ChildNames("Leaf"), (std::vector<std::string>{"Leaf Instance", "Leaf Instance"}));
    const std::vector<Vec3> vecTriangle = m_view.ControlPoints("Leaf");
    EXPECT_EQ(vecTriangle, (std::vector<Vec3>{{0, 0, 0}, {0.5, 1, 0}, {-0.5, 1, 0}}));
    EXPECT_EQ(m_view.Polygons("Leaf"), (std::vector<std::vector<int>>{{0, 1, 2}}));
    EXPECT_NE(m_view.LayerElement("Leaf", "LayerElementMaterial", "MaterialLayer"), nullptr);
    // One shared geometry for both instances.
    EXPECT_EQ(m_view.Objects("Geometry", "Mesh").size(), 1u);

    std::vector<const SFbxRecord*> vecInstances;
    for (const SFbxRecord* p : m_view.Objects("Model"))
        if (CFbxFileView::Name(p) == "Leaf Instance")
            vecInstances.push_back(p);
    ASSERT_EQ(vecInstances.size(), 2u);
    ExpectNearVec(CFbxFileView::Vector(vecInstances[0], "Lcl Translation"), {1, 2, 3}, 1e-6, "translation");
    ExpectNearVec(CFbxFileView::Vector(vecInstances[0], "Lcl Rotation"), {0, 0, 90}, 1e-4, "rotation about Z");
    ExpectNearVec(CFbxFileView::Vector(vecInstances[0], "Lcl Scaling"), {2.5, 2.5, 2.5}, 0.0, "scaling");
    ExpectNearVec(CFbxFileView::Vector(vecInstances[1], "Lcl Rotation"), {30, 0, 0}, 1e-4, "rotation about X");
    EXPECT_EQ(m_view.Destinations(vecInstances[0], "Material").size() +
                  m_view.Sources(vecInstances[0], "Material").size(),
              1u);
}

TEST_F(FbxExporterSceneTest, SpineCurvesAreClampedCubicsBesideTheirBatch)
{
    struct SCase
    {
        int n;
        std::vector<double> adKnots;
    };
    for (const SCase& c : {SCase{1, {0, 0, 0, 0, 1}}, SCase{2, {0, 0, 0, 0, 1, 1, 1, 1}},
                           SCase{3, {0, 0, 0, 0, 1, 2, 3, 4, 4, 4, 4}}})
    {
        SCOPED_TRACE(c.n);
        SExportSettings sSettings = Settings();
        sSettings.IncludeBranchSpines = true;
        CTreeGeometryKit kit(sSettings);
        STreeGeometryBatch& lod = kit.AddBatch("LOD0");
        STreeGeometryBatch& batch = kit.AddBatch("Branches", &lod);
        batch.AbsPosition[0] = batch.RelPosition[0] = 1.0f;
        // Off the batch's place, so that the inner points' weights show.
        for (int i = 0; i < c.n; ++i)
            kit.AddSpinePoint(batch, {1.0f + float(i), 2.0f, 1.0f + 4.0f * float(i)});
        kit.SetAxisMatrix(c_afSwapScale);
        kit.Finish();
        const std::string strName = "spine" + std::to_string(c.n) + ".fbx";
        ASSERT_TRUE(Export(kit.Geometry(), strName));
        ASSERT_TRUE(Read(strName));
        const SFbxRecord* pCurve = m_view.Object("Branches_Spine", "Geometry");
        ASSERT_NE(pCurve, nullptr);
        EXPECT_EQ(CFbxFileView::Class(pCurve), "NurbsCurve");
        EXPECT_EQ(CFbxFileView::Ints(pCurve, "Order"), (std::vector<int64_t>{4}));
        EXPECT_EQ(CFbxFileView::Doubles(pCurve, "KnotVector"), c.adKnots);
        const std::vector<Vec3> vecPoints = m_view.ControlPoints("Branches_Spine");
        ASSERT_EQ(vecPoints.size(), size_t(3 * c.n - 2));
        for (int i = 0; i < c.n; ++i)
            ExpectNearVec(vecPoints[size_t(3 * i)], ExportSpace({float(i), 2.0f, 1.0f + 4.0f * float(i)}), 1e-6,
                          "spine point");
        if (c.n >= 2)
        {
            const Vec3& a = vecPoints[0];
            const Vec3& b = vecPoints[3];
            ExpectNearVec(vecPoints[1], {(3 * a[0] + b[0]) / 4, (3 * a[1] + b[1]) / 4, (3 * a[2] + b[2]) / 4}, 1e-9, "inner 1");
            ExpectNearVec(vecPoints[2], {(a[0] + 3 * b[0]) / 4, (a[1] + 3 * b[1]) / 4, (a[2] + 3 * b[2]) / 4}, 1e-9, "inner 2");
        }
        // A sibling of the batch's node, at the batch's place.
        EXPECT_EQ(m_view.ParentName("Branches_Spine"), "LOD0");
        ExpectNearVec(CFbxFileView::Vector(m_view.Object("Branches_Spine", "Model"), "Lcl Translation"),
                      ExportSpace({1, 0, 0}), 1e-6, "curve node");
    }
}
} // namespace

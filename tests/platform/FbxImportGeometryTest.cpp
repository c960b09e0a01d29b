// The FBX reader on the writer's files: meshes with their layer elements and skins read back value for value,
// polygons as stored, and the triangulation of convex and concave polygons with their corners' values.
#include "fbx/FbxDeformer.h"
#include "fbx/FbxExporter.h"
#include "fbx/FbxGeometry.h"
#include "fbx/FbxGeometryConverter.h"
#include "fbx/FbxMaterial.h"
#include "fbx/FbxScene.h"

#include "FbxImportKit.h"
#include "FbxSceneKit.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
class FbxImportGeometryTest : public ::testing::Test
{
    protected:
        void SetUp() override
        {
            m_pManager = FbxManager::Create();
            m_pScene = FbxScene::Create(m_pManager, "");
        }
        void TearDown() override { m_pManager->Destroy(); }

        // Writes the scene and reads the file back.
        std::unique_ptr<SFbxImport> RoundTrip(const char* szName)
        {
            const std::string strPath = m_Folder.FilePathUtf8(szName);
            FbxExporter* pExporter = FbxExporter::Create(m_pManager, "");
            EXPECT_TRUE(pExporter->Initialize(strPath.c_str()) && pExporter->Export(m_pScene))
                << pExporter->GetStatus().GetErrorString();
            std::unique_ptr<SFbxImport> pImport = ImportFbx(strPath);
            EXPECT_TRUE(pImport->bImported) << pImport->strError;
            EXPECT_TRUE(pImport->aWarnings.empty()) << pImport->WarningsText();
            return pImport;
        }

        CTempFolder m_Folder;
        FbxManager* m_pManager = nullptr;
        FbxScene* m_pScene = nullptr;
};

template <class TElement> void ExpectSameElement(const TElement* pWritten, const TElement* pRead, const char* szWhat)
{
    ASSERT_NE(pRead, nullptr) << szWhat;
    EXPECT_STREQ(pRead->GetName(), pWritten->GetName()) << szWhat;
    EXPECT_EQ(pRead->GetMappingMode(), pWritten->GetMappingMode()) << szWhat;
    EXPECT_EQ(pRead->GetReferenceMode(), pWritten->GetReferenceMode()) << szWhat;
    EXPECT_EQ(pRead->GetIndexArray().Values(), pWritten->GetIndexArray().Values()) << szWhat;
}

bool SameVector(const FbxVector4& a, const FbxVector4& b)
{
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

TEST_F(FbxImportGeometryTest, TheWritersTexturedCubeKeepsEveryElementValueForValue)
{
    FbxNode* pCube = BuildFbxTexturedCube(m_pManager, m_pScene);
    const FbxMesh* pWritten = pCube->GetMesh();
    const std::unique_ptr<SFbxImport> pImport = RoundTrip("cube.fbx");
    const FbxNode* pNode = pImport->Node("Cube");
    ASSERT_NE(pNode, nullptr);
    const FbxMesh* pMesh = pNode->GetMesh();
    ASSERT_NE(pMesh, nullptr);
    EXPECT_EQ(pMesh->ControlPoints().size(), pWritten->ControlPoints().size());
    for (size_t n = 0; n < pMesh->ControlPoints().size(); ++n)
        EXPECT_TRUE(SameVector(pMesh->ControlPoints()[n], pWritten->ControlPoints()[n])) << n;
    EXPECT_EQ(pMesh->PolygonVertices(), pWritten->PolygonVertices());
    EXPECT_EQ(pMesh->PolygonStarts(), pWritten->PolygonStarts());
    ASSERT_EQ(pMesh->GetLayerCount(), 2);
    const FbxLayer* pLayer0 = pWritten->GetLayer(0);
    ExpectSameElement(pLayer0->GetNormals(), pMesh->GetLayer(0)->GetNormals(), "normals");
    ExpectSameElement(pLayer0->GetUVs(), pMesh->GetLayer(0)->GetUVs(), "uv0");
    ExpectSameElement(pLayer0->GetVertexColors(), pMesh->GetLayer(0)->GetVertexColors(), "color");
    ExpectSameElement(pLayer0->GetMaterials(), pMesh->GetLayer(0)->GetMaterials(), "materials");
    ExpectSameElement(pWritten->GetLayer(1)->GetUVs(), pMesh->GetLayer(1)->GetUVs(), "blend_ao");
    EXPECT_EQ(pMesh->GetElementVertexColor(0), pMesh->GetLayer(0)->GetVertexColors());
    FbxStringList aUVSets;
    pMesh->GetUVSetNames(aUVSets);
    ASSERT_EQ(aUVSets.GetCount(), 2);
    EXPECT_STREQ(aUVSets.GetStringAt(0), "uv0");
    EXPECT_STREQ(aUVSets.GetStringAt(1), "blend_ao");
    // Every corner's values, as the per-corner queries find them.
    for (int p = 0; p < pMesh->GetPolygonCount(); ++p)
        for (int c = 0; c < pMesh->GetPolygonSize(p); ++c)
        {
            const int nCorner = pMesh->GetPolygonVertexIndex(p) + c;
            FbxVector4 normal;
            ASSERT_TRUE(pMesh->GetPolygonVertexNormal(p, c, normal));
            EXPECT_TRUE(SameVector(normal, pLayer0->GetNormals()->GetDirectArray().GetAt(nCorner))) << p << " " << c;
            for (int nSet = 0; nSet < 2; ++nSet)
            {
                FbxVector2 uv;
                bool bUnmapped = true;
                ASSERT_TRUE(pMesh->GetPolygonVertexUV(p, c, aUVSets.GetStringAt(nSet), uv, bUnmapped));
                EXPECT_FALSE(bUnmapped);
                const FbxVector2 written = pWritten->GetLayer(nSet)->GetUVs()->GetDirectArray().GetAt(nCorner);
                EXPECT_EQ(uv[0], written[0]);
                EXPECT_EQ(uv[1], written[1]);
            }
            FbxColor color;
            ASSERT_TRUE(
                pMesh->GetElementVertexColor(0)->GetCornerValue(p, nCorner, pMesh->GetPolygonVertex(p, c), color));
            const FbxColor written = pLayer0->GetVertexColors()->GetDirectArray().GetAt(nCorner);
            EXPECT_EQ(color.mRed, written.mRed);
            EXPECT_EQ(color.mGreen, written.mGreen);
            EXPECT_EQ(color.mAlpha, written.mAlpha);
        }
    ASSERT_EQ(pNode->GetMaterialCount(), 1);
    EXPECT_STREQ(pNode->GetMaterial(0)->GetName(), "Bark");
    EXPECT_STREQ(pNode->GetMaterial(0)->GetShadingModelName(), "phong");
    EXPECT_EQ(pNode->GetMaterial(0)->FindProperty("DiffuseColor").GetDouble3(), FbxDouble3(1.0, 1.0, 1.0));
}

TEST_F(FbxImportGeometryTest, TheWritersSkinnedKitKeepsClustersLinksWeightsAndMatrices)
{
    BuildFbxSkinnedStrip(m_pManager, m_pScene);
    const FbxSkin* pWrittenSkin =
        static_cast<const FbxSkin*>(m_pScene->GetRootNode()->GetChild(1)->GetMesh()->GetDeformer(0));
    const std::unique_ptr<SFbxImport> pImport = RoundTrip("skinned.fbx");
    EXPECT_EQ(pImport->Tree(),
              (std::vector<std::string>{"/Root", "Root/Bone_1_Start", "Bone_1_Start/Bone_2_Start", "/Strip"}));
    const FbxMesh* pMesh = pImport->Node("Strip")->GetMesh();
    ASSERT_NE(pMesh, nullptr);
    ASSERT_EQ(pMesh->GetDeformerCount(FbxDeformer::eSkin), 1);
    const auto* pSkin = static_cast<const FbxSkin*>(pMesh->GetDeformer(0, FbxDeformer::eSkin));
    EXPECT_EQ(pSkin->GetSkinningType(), FbxSkin::eLinear);
    ASSERT_EQ(pSkin->GetClusterCount(), 2);
    for (int c = 0; c < 2; ++c)
    {
        const FbxCluster* pRead = pSkin->GetCluster(c);
        const FbxCluster* pWritten = pWrittenSkin->GetCluster(c);
        ASSERT_NE(pRead->GetLink(), nullptr);
        EXPECT_STREQ(pRead->GetLink()->GetName(), pWritten->GetLink()->GetName());
        EXPECT_EQ(pRead->GetLink()->GetNodeAttribute()->GetAttributeType(), FbxNodeAttribute::eSkeleton);
        EXPECT_EQ(pRead->Indices(), pWritten->Indices());
        EXPECT_EQ(pRead->Weights(), pWritten->Weights());
        EXPECT_EQ(pRead->GetLinkMode(), FbxCluster::eNormalize);
        FbxAMatrix a, b;
        for (const bool bLink : {true, false})
        {
            if (bLink)
            {
                pRead->GetTransformLinkMatrix(a);
                pWritten->GetTransformLinkMatrix(b);
            }
            else
            {
                pRead->GetTransformMatrix(a);
                pWritten->GetTransformMatrix(b);
            }
            for (int r = 0; r < 4; ++r)
                for (int k = 0; k < 4; ++k)
                    EXPECT_NEAR(a.Get(r, k), b.Get(r, k), 1e-12) << (bLink ? "link " : "mesh ") << c;
        }
        // The link's bind matrix is its global matrix as read.
        const FbxAMatrix global = pRead->GetLink()->EvaluateGlobalTransform();
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(a.Get(r, k), r == k ? 1.0 : 0.0, 1e-12);
        pRead->GetTransformLinkMatrix(a);
        EXPECT_NEAR(a.Get(3, 2), global.Get(3, 2), 1e-12);
    }
}

TEST(FbxImportElementTest, ElementsOfEveryMappingAnswerEachCornerAndFollowTheTriangulation)
{
    // A quad and a triangle (7 corners): normals by control point, UVs by corner through an index array, colours
    // by polygon, one material for all; a UV set by edge and colours of the wrong count are left out.
    const std::string strObjects =
        "\tModel: 1, \"Model::Mapped\", \"Mesh\" {\n\t}\n\tGeometry: 2, \"Geometry::Mapped\", \"Mesh\" {\n"
        "\t\tVertices: *15 {\n\t\t\ta: 0,0,0,1,0,0,1,1,0,0,1,0,2,0.5,0\n\t\t}\n"
        "\t\tPolygonVertexIndex: *7 {\n\t\t\ta: 0,1,2,-4,1,4,-3\n\t\t}\n"
        "\t\tLayerElementNormal: 0 {\n\t\t\tMappingInformationType: \"ByVertice\"\n\t\t\tReferenceInformationType: "
        "\"Direct\"\n"
        "\t\t\tNormals: *15 {\n\t\t\t\ta: 0,0,1,0,0.1,1,0,0.2,1,0,0.3,1,0,0.4,1\n\t\t\t}\n\t\t}\n"
        "\t\tLayerElementUV: 0 {\n\t\t\tName: \"map\"\n\t\t\tMappingInformationType: \"ByPolygonVertex\"\n"
        "\t\t\tReferenceInformationType: \"IndexToDirect\"\n\t\t\tUV: *6 {\n\t\t\t\ta: 0,0,1,0,0.5,1\n\t\t\t}\n"
        "\t\t\tUVIndex: *7 {\n\t\t\t\ta: 0,1,2,0,1,0,2\n\t\t\t}\n\t\t}\n"
        "\t\tLayerElementUV: 1 {\n\t\t\tName: \"edges\"\n\t\t\tMappingInformationType: \"ByEdge\"\n"
        "\t\t\tReferenceInformationType: \"Direct\"\n\t\t\tUV: *2 {\n\t\t\t\ta: 0,0\n\t\t\t}\n\t\t}\n"
        "\t\tLayerElementColor: 0 {\n\t\t\tMappingInformationType: \"ByPolygon\"\n\t\t\tReferenceInformationType: "
        "\"Direct\"\n"
        "\t\t\tColors: *8 {\n\t\t\t\ta: 1,0,0,1,0,1,0,0.5\n\t\t\t}\n\t\t}\n"
        "\t\tLayerElementColor: 1 {\n\t\t\tMappingInformationType: "
        "\"ByPolygonVertex\"\n\t\t\tReferenceInformationType: \"Direct\"\n"
        "\t\t\tColors: *24 {\n\t\t\t\ta: 0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\n\t\t\t}\n\t\t}\n"
        "\t\tLayerElementMaterial: 0 {\n\t\t\tMappingInformationType: \"AllSame\"\n\t\t\tReferenceInformationType: "
        "\"IndexToDirect\"\n"
        "\t\t\tMaterials: *1 {\n\t\t\t\ta: 1\n\t\t\t}\n\t\t}\n"
        "\t\tLayer: 0 {\n\t\t\tLayerElement:  {\n\t\t\t\tType: \"LayerElementNormal\"\n\t\t\t\tTypedIndex: 0\n\t\t\t}\n"
        "\t\t\tLayerElement:  {\n\t\t\t\tType: \"LayerElementMaterial\"\n\t\t\t\tTypedIndex: 0\n\t\t\t}\n\t\t}\n\t}\n";
    CTempFolder folder;
    const std::unique_ptr<SFbxImport> pImport = ImportFbx(
        folder.WriteFile("mapped.fbx", FbxAsciiScene(strObjects, "\tC: \"OO\",1,0\n\tC: \"OO\",2,1\n")).toStdString());
    ASSERT_TRUE(pImport->bImported) << pImport->strError;
    EXPECT_TRUE(pImport->Warned("\"edges\" has the mapping \"ByEdge\"")) << pImport->WarningsText();
    EXPECT_TRUE(pImport->Warned("LayerElementColor 1 has 6 values where its mapping needs 7"))
        << pImport->WarningsText();
    FbxMesh* pMesh = pImport->Node("Mapped")->GetMesh();
    EXPECT_EQ(pMesh->GetElementUVCount(), 1);
    EXPECT_EQ(pMesh->GetElementVertexColorCount(), 1);
    // Layer 0 as listed, the elements no layer lists on the first with room.
    EXPECT_EQ(pMesh->GetLayer(0)->GetNormals(), pMesh->GetElementNormal(0));
    EXPECT_EQ(pMesh->GetLayer(0)->GetUVs(), pMesh->GetElementUV("map"));
    const auto check = [&](const char* szWhen, const std::vector<FbxVector4>& aColors) {
        SCOPED_TRACE(szWhen);
        const FbxLayerElementVertexColor* pColors = pMesh->GetElementVertexColor(0);
        for (int p = 0; p < pMesh->GetPolygonCount(); ++p)
        {
            EXPECT_EQ(pMesh->GetElementMaterial(0)->GetValueIndex(p, 0, 0), 1);
            for (int c = 0; c < pMesh->GetPolygonSize(p); ++c)
            {
                const int nVertex = pMesh->GetPolygonVertex(p, c);
                FbxVector4 normal;
                ASSERT_TRUE(pMesh->GetPolygonVertexNormal(p, c, normal));
                EXPECT_NEAR(normal[1], 0.1 * nVertex, 1e-12) << p << " " << c;
                FbxVector2 uv;
                bool bUnmapped = true;
                ASSERT_TRUE(pMesh->GetPolygonVertexUV(p, c, "map", uv, bUnmapped));
                const double aU[] = {0, 1, 0.5, 0, 0}; // the U given to each point's corners
                EXPECT_EQ(uv[0], aU[nVertex]) << p << " " << c;
                FbxColor color;
                ASSERT_TRUE(pColors->GetCornerValue(p, pMesh->GetPolygonVertexIndex(p) + c, nVertex, color));
                EXPECT_EQ(color.mRed, aColors[size_t(p)][0]);
                EXPECT_EQ(color.mAlpha, aColors[size_t(p)][3]);
            }
        }
    };
    const FbxVector4 red(1, 0, 0, 1), green(0, 1, 0, 0.5);
    check("as read", {red, green});
    FbxGeometryConverter(pImport->pManager).Triangulate(pImport->pScene, true);
    ASSERT_EQ(pMesh->GetPolygonCount(), 3);
    check("triangulated", {red, red, green});
}

// One polygon with its own normal and UV at each corner.
FbxMesh* PolygonMesh(FbxManager* pManager, const std::vector<FbxVector4>& aPoints)
{
    FbxMesh* pMesh = FbxMesh::Create(pManager, "Polygon");
    pMesh->CreateLayer();
    auto* pNormals = FbxLayerElementNormal::Create(pMesh, "normal");
    auto* pUVs = FbxLayerElementUV::Create(pMesh, "uv0");
    auto* pMaterials = FbxLayerElementMaterial::Create(pMesh, "material");
    pNormals->SetMappingMode(FbxLayerElement::eByPolygonVertex);
    pUVs->SetMappingMode(FbxLayerElement::eByPolygonVertex);
    pUVs->SetReferenceMode(FbxLayerElement::eIndexToDirect);
    pMaterials->SetMappingMode(FbxLayerElement::eByPolygon);
    pMaterials->SetReferenceMode(FbxLayerElement::eIndexToDirect);
    pMesh->GetLayer(0)->SetNormals(pNormals);
    pMesh->GetLayer(0)->SetUVs(pUVs);
    pMesh->GetLayer(0)->SetMaterials(pMaterials);
    pMesh->InitControlPoints(int(aPoints.size()));
    pMesh->BeginPolygon(0);
    for (size_t n = 0; n < aPoints.size(); ++n)
    {
        pMesh->SetControlPointAt(aPoints[n], int(n));
        pUVs->GetDirectArray().Add(FbxVector2(0.1 * double(n), 1.0 - 0.1 * double(n)));
        pNormals->GetDirectArray().Add(FbxVector4(0.0, 0.01 * double(n), 1.0));
        pMesh->AddPolygon(int(n), int(n));
    }
    pMesh->EndPolygon();
    return pMesh;
}

TEST_F(FbxImportGeometryTest, AQuadKeepsItsFourCornersAndSplitsIntoTwoTrianglesWithTheirValues)
{
    FbxNode* pNode = FbxNode::Create(m_pManager, "Quad");
    m_pScene->GetRootNode()->AddChild(pNode);
    pNode->SetNodeAttribute(
        PolygonMesh(m_pManager, {FbxVector4(0, 0, 0), FbxVector4(1, 0, 0), FbxVector4(1, 1, 0), FbxVector4(0, 1, 0)}));
    const std::unique_ptr<SFbxImport> pImport = RoundTrip("quad.fbx");
    FbxMesh* pMesh = pImport->Node("Quad")->GetMesh();
    ASSERT_EQ(pMesh->GetPolygonCount(), 1);
    EXPECT_EQ(pMesh->PolygonVertices(), (std::vector<int>{0, 1, 2, 3})); // stored 0, 1, 2, -4
    std::vector<std::pair<FbxVector2, FbxVector4>> aBefore;
    for (int c = 0; c < 4; ++c)
    {
        FbxVector2 uv;
        FbxVector4 normal;
        bool bUnmapped = true;
        ASSERT_TRUE(pMesh->GetPolygonVertexUV(0, c, "uv0", uv, bUnmapped) &&
                    pMesh->GetPolygonVertexNormal(0, c, normal));
        aBefore.emplace_back(uv, normal);
    }
    FbxGeometryConverter converter(pImport->pManager);
    EXPECT_FALSE(converter.Triangulate(pImport->pScene, false)); // only in place
    ASSERT_TRUE(converter.Triangulate(pImport->pScene, true, false));
    ASSERT_EQ(pMesh->GetPolygonCount(), 2);
    EXPECT_EQ(pMesh->PolygonVertices(), (std::vector<int>{0, 1, 2, 0, 2, 3}));
    for (int p = 0; p < 2; ++p)
    {
        EXPECT_EQ(pMesh->GetPolygonSize(p), 3);
        EXPECT_EQ(pMesh->GetElementMaterial(0)->GetValueIndex(p, 0, 0), 0);
        for (int c = 0; c < 3; ++c)
        {
            const int nVertex = pMesh->GetPolygonVertex(p, c);
            FbxVector2 uv;
            FbxVector4 normal;
            bool bUnmapped = true;
            ASSERT_TRUE(pMesh->GetPolygonVertexUV(p, c, "uv0", uv, bUnmapped) &&
                        pMesh->GetPolygonVertexNormal(p, c, normal));
            EXPECT_EQ(uv[0], aBefore[size_t(nVertex)].first[0]) << p << " " << c;
            EXPECT_EQ(uv[1], aBefore[size_t(nVertex)].first[1]) << p << " " << c;
            EXPECT_TRUE(SameVector(normal, aBefore[size_t(nVertex)].second)) << p << " " << c;
        }
    }
}

double Area(const FbxVector4& a, const FbxVector4& b, const FbxVector4& c)
{
    return 0.5 * ((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]));
}

bool InsidePolygon(const std::vector<FbxVector4>& aPolygon, double x, double y)
{
    bool bInside = false;
    for (size_t i = 0, j = aPolygon.size() - 1; i < aPolygon.size(); j = i++)
        if ((aPolygon[i][1] > y) != (aPolygon[j][1] > y) &&
            x < (aPolygon[j][0] - aPolygon[i][0]) * (y - aPolygon[i][1]) / (aPolygon[j][1] - aPolygon[i][1]) +
                    aPolygon[i][0])
            bInside = !bInside;
    return bInside;
}

TEST_F(FbxImportGeometryTest, ConcavePolygonsAreCutIntoTrianglesInsideThem)
{
    struct SCase
    {
            const char* szName;
            std::vector<FbxVector4> aPoints;
    };
    // The L-shaped hexagon, starting at its reflex corner (a fan from there would leave the outline), the same
    // clockwise, an arrow, and the L with a corner on an edge (the L in a tilted plane follows).
    const std::vector<SCase> aCases = {
        {"L",
         {FbxVector4(1, 1, 0), FbxVector4(1, 2, 0), FbxVector4(0, 2, 0), FbxVector4(0, 0, 0), FbxVector4(2, 0, 0),
          FbxVector4(2, 1, 0)}},
        {"L clockwise",
         {FbxVector4(2, 1, 0), FbxVector4(2, 0, 0), FbxVector4(0, 0, 0), FbxVector4(0, 2, 0), FbxVector4(1, 2, 0),
          FbxVector4(1, 1, 0)}},
        {"arrow", {FbxVector4(0, 0, 0), FbxVector4(2, 1, 0), FbxVector4(0, 2, 0), FbxVector4(0.5, 1, 0)}},
        // A corner on a straight edge is no ear: a triangle there would have no area.
        {"L with a point on an edge",
         {FbxVector4(1, 1, 0), FbxVector4(1, 2, 0), FbxVector4(0, 2, 0), FbxVector4(0, 1, 0), FbxVector4(0, 0, 0),
          FbxVector4(2, 0, 0), FbxVector4(2, 1, 0)}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szName);
        const std::vector<int> aTriangles = FbxGeometryConverter::TriangulatePolygon(c.aPoints);
        ASSERT_EQ(aTriangles.size(), 3 * (c.aPoints.size() - 2));
        double dPolygonArea = 0.0;
        for (size_t n = 0; n < c.aPoints.size(); ++n)
            dPolygonArea += Area(FbxVector4(0, 0, 0), c.aPoints[n], c.aPoints[(n + 1) % c.aPoints.size()]);
        double dSum = 0.0;
        for (size_t t = 0; t < aTriangles.size(); t += 3)
        {
            const FbxVector4& a = c.aPoints[size_t(aTriangles[t])];
            const FbxVector4& b = c.aPoints[size_t(aTriangles[t + 1])];
            const FbxVector4& d = c.aPoints[size_t(aTriangles[t + 2])];
            const double dArea = Area(a, b, d);
            EXPECT_GT(dArea * dPolygonArea, 0.0) << "triangle " << t / 3 << " turns against the polygon";
            EXPECT_TRUE(InsidePolygon(c.aPoints, (a[0] + b[0] + d[0]) / 3, (a[1] + b[1] + d[1]) / 3))
                << "triangle " << t / 3;
            dSum += dArea;
        }
        EXPECT_NEAR(dSum, dPolygonArea, 1e-12);
    }
    // The same L in a tilted plane: the triangles still cover it exactly.
    std::vector<FbxVector4> aTilted;
    const FbxMatrix tilt(FbxVector4(0, 0, 0), FbxVector4(40, -25, 10), FbxVector4(1, 1, 1));
    for (const FbxVector4& p : aCases[0].aPoints)
        aTilted.push_back(tilt.MultNormalize(p));
    EXPECT_EQ(FbxGeometryConverter::TriangulatePolygon(aTilted),
              FbxGeometryConverter::TriangulatePolygon(aCases[0].aPoints));

    // Through a written file: four triangles; a polygon under three corners is dropped, with its material entry.
    FbxNode* pNode = FbxNode::Create(m_pManager, "L");
    m_pScene->GetRootNode()->AddChild(pNode);
    FbxMesh* pWritten = PolygonMesh(m_pManager, aCases[0].aPoints);
    pWritten->BeginPolygon(0);
    pWritten->AddPolygon(0, 0);
    pWritten->AddPolygon(1, 1);
    pWritten->EndPolygon();
    pNode->SetNodeAttribute(pWritten);
    auto* pUVs = pWritten->GetLayer(0)->GetUVs();
    pUVs->GetIndexArray().Clear();
    for (int n = 0; n < 8; ++n)
        pUVs->GetIndexArray().Add(n % 6);
    for (int n = 6; n < 8; ++n)
        pWritten->GetLayer(0)->GetNormals()->GetDirectArray().Add(FbxVector4(0, 0, 1));
    const std::unique_ptr<SFbxImport> pImport = RoundTrip("l.fbx");
    FbxMesh* pMesh = pImport->Node("L")->GetMesh();
    ASSERT_EQ(pMesh->GetPolygonCount(), 2);
    FbxGeometryConverter(pImport->pManager).Triangulate(pImport->pScene, true);
    EXPECT_EQ(pMesh->GetPolygonCount(), 4);
    EXPECT_EQ(pMesh->GetPolygonVertexCount(), 12);
    EXPECT_EQ(pMesh->GetElementMaterial(0)->GetIndexArray().GetCount(), 4);
    EXPECT_EQ(pMesh->GetElementUV()->GetIndexArray().GetCount(), 12);
}
} // namespace

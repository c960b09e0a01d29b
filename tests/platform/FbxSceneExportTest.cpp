// The FBX scene layer: scenes built with the calls the exporters make, written by the encoder and read back with
// the record reader (and by assimp when it is installed).
#include "fbx/FbxBinaryWriter.h"
#include "fbx/FbxDeformer.h"
#include "fbx/FbxExporter.h"
#include "fbx/FbxGeometry.h"
#include "fbx/FbxMaterial.h"
#include "fbx/FbxRecordReader.h"
#include "fbx/FbxScene.h"

#include "AssimpRunner.h"
#include "BlenderRunner.h"
#include "FbxSceneKit.h"
#include "ScopedThreadCount.h"
#include "TempFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace
{
// Builds small scenes in memory, exports them to a temporary folder and compares what comes back
// with what went in. A test fills m_pScene, Export writes it, Read parses the file into m_Reader,
// and Object, Connected and IdOf query the parsed records, so records are looked up after the Read
// they belong to. SetUp and TearDown also set state shared by the whole process: the pinned file
// identity and the global time mode. Several tests call TearDown and SetUp themselves to get an
// empty scene half-way. Some go on to an external program, assimp or Blender, and skip that part
// when it is not installed.
class FbxSceneExportTest : public ::testing::Test
{
    protected:
        void SetUp() override
        {
            // Pins what would otherwise differ from export to export, the time stamp and the file
            // id. Without it the tests that compare two files byte for byte could not hold. Only
            // the year is set; the remaining date fields give the "2020-01-01 00:00:00:000" that
            // the first test expects.
            FbxExporter::SFileIdentity identity;
            identity.nYear = 2020;
            identity.aFileId = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};
            FbxExporter::SetFixedIdentityForTests(&identity);
            // The time mode is static, not part of the scene, so a test that ran before could have
            // left another one behind.
            FbxTime::SetGlobalTimeMode(FbxTime::eFrames30);
            m_pManager = FbxManager::Create();
            m_pScene = FbxScene::Create(m_pManager, "");
            // The expected points in DeepConvertSceneMovesPointsNodesAndNormalsIntoTheTargetAxes
            // are worked out from these source axes; another system here would invalidate its
            // table.
            m_pScene->GetGlobalSettings().SetAxisSystem(FbxAxisSystem(FbxAxisSystem::eMax));
        }
        void TearDown() override
        {
            // The nodes, meshes and materials a test creates are never destroyed one by one; the
            // manager is the one thing released here. m_pManager and m_pScene keep their old
            // values afterwards, so a test that calls TearDown itself must call SetUp before it
            // touches either. The framework runs TearDown once more at the end and needs a live
            // manager then.
            m_pManager->Destroy();
            FbxExporter::SetFixedIdentityForTests(nullptr);
            FbxTime::SetGlobalTimeMode(FbxTime::eFrames30);
        }

        // Writes m_pScene under strName in the temporary folder. A null szVersion leaves the
        // exporter's default, which the first test finds to be 7400. Failure is returned rather
        // than asserted, so the caller decides what it means and can print m_strStatus.
        bool Export(const QString& strName, const char* szVersion = nullptr)
        {
            FbxExporter* pExporter = FbxExporter::Create(m_pManager, "");
            if (szVersion)
            {
                // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not
                // compile in a function that returns bool. Read has the same limit.
                EXPECT_TRUE(pExporter->SetFileExportVersion(szVersion, 0));
            }
            // A failed Initialize cuts the expression short, so the status read next is the one
            // Initialize left and not one from a needless Export.
            bool bOk = pExporter->Initialize(m_Folder.FilePathUtf8(strName).c_str(), -1, nullptr) && pExporter->Export(m_pScene, false);
            // Taken into a std::string before Destroy, because the status belongs to the exporter.
            m_strStatus = pExporter->GetStatus().GetErrorString();
            pExporter->Destroy();
            return bOk;
        }
        // Parses a file of the temporary folder into the one shared reader. The first test reads
        // two files in a row and compares the exact list of sections, so records of an earlier
        // file must not remain in the reader.
        bool Read(const QString& strName)
        {
            const bool bOk = m_Reader.ReadFile(m_Folder.FilePathUtf8(strName));
            EXPECT_TRUE(bOk) << m_Reader.GetError();
            return bOk;
        }
        // The type is needed beside the name because objects share names: a cube's node and mesh
        // are both "Cube", and "Branch_Spine" is a model, a geometry, a deformer and a cache in
        // one scene. The answer is null when nothing matches, so tests assert on it before use.
        const SFbxRecord* Object(const std::string& strName, const std::string& strType = "") const
        {
            return m_Reader.FindObject(strName, strType);
        }
        // Looks for a connection from pSource, whose id is its first property, to the object with
        // the id nDestination; 0 stands for the scene's root. Naming a property asks for an "OP"
        // connection to that property, leaving it out for a plain "OO" one. A null source gives
        // false, so a missing record shows as a failed expectation and not as a crash.
        bool Connected(const SFbxRecord* pSource, int64_t nDestination, const std::string& strProperty = "") const
        {
            if (!pSource)
                return false;
            // One source may have several connections, such as Bone_1_Start to its parent and to
            // its cluster, so the scan runs on past entries that match only in part.
            for (const SFbxConnection& c : m_Reader.Connections())
                if (c.nSource == pSource->aProperties[0].nInt && c.nDestination == nDestination && c.strProperty == strProperty &&
                    c.strType == (strProperty.empty() ? "OO" : "OP"))
                    return true;
            return false;
        }
        // A missing record gives -1 and not 0, since 0 is the root and would let a connection to
        // the root pass for one to the missing object.
        static int64_t IdOf(const SFbxRecord* pRecord) { return pRecord ? pRecord->aProperties[0].nInt : -1; }

        // A grid of n x n quads named szName, with normals by polygon vertex; point (x, y) at
        // (0.01 x, 0.01 y, 0.001 ((7 x + 13 y) % 17)).
        void BuildGrid(const char* szName, int n)
        {
            // For n = 120 this makes 121 x 121 = 14641 points and 14400 quads with 57600 corners.
            // Node and mesh get the same name, so they are told apart by record type.
            FbxNode* pNode = FbxNode::Create(m_pManager, szName);
            m_pScene->GetRootNode()->AddChild(pNode);
            FbxMesh* pMesh = FbxMesh::Create(m_pManager, szName);
            auto* pNormals = FbxLayerElementNormal::Create(pMesh, "normal");
            pNormals->SetMappingMode(FbxLayerElement::eByPolygonVertex);
            pNormals->SetReferenceMode(FbxLayerElement::eDirect);
            // Layer 0 has to exist before GetLayer(0) is used in the next step to attach the
            // normals.
            if (pMesh->GetLayerCount() < 1)
                pMesh->CreateLayer();
            pMesh->GetLayer(0)->SetNormals(pNormals);
            pNode->SetNodeAttribute(pMesh);
            pMesh->InitControlPoints((n + 1) * (n + 1));
            // Points are numbered row by row, y * (n + 1) + x: with n = 120, the point x = 2, y =
            // 1 has index 123. The large array test repeats the coordinate expressions and
            // compares with exact equality, so a change here, even in the order of the factors,
            // has to be made there too.
            for (int y = 0; y <= n; ++y)
                for (int x = 0; x <= n; ++x)
                    pMesh->SetControlPointAt(FbxVector4(0.01 * x, 0.01 * y, 0.001 * ((x * 7 + y * 13) % 17)),
                                             y * (n + 1) + x);
            for (int y = 0; y < n; ++y)
                for (int x = 0; x < n; ++x)
                {
                    // The first argument is the polygon's material index; the grid has no material
                    // element, so it passes -1.
                    pMesh->BeginPolygon(-1, -1, -1, false);
                    // The corners go round the quad and not row by row: with n = 120 the first
                    // quad is 0, 1, 122, 121.
                    for (const int nCorner :
                         {y * (n + 1) + x, y * (n + 1) + x + 1, (y + 1) * (n + 1) + x + 1, (y + 1) * (n + 1) + x})
                    {
                        pMesh->AddPolygon(nCorner);
                        // Normals are mapped by polygon vertex with direct reference, so exactly
                        // one must be added for each corner, in the order of the corners. The
                        // value depends only on the point: point 122 gets y = 0.001 * (122 % 29) =
                        // 0.006 in every quad that uses it. The vectors are not of unit length, as
                        // only their bytes matter here.
                        pNormals->GetDirectArray().Add(FbxVector4(0.0, 0.001 * (nCorner % 29), 1.0, 0.0));
                    }
                    pMesh->EndPolygon();
                }
        }
        // dHalf is the largest coordinate of the cube, so the default cube is 2 units wide.
        // ManyMeshesEncodeTheSameOnAnyThreadCountAndReadBack tells its cubes apart by this value.
        FbxNode* BuildCube(const char* szName = "Cube", double dHalf = 1.0) { return BuildFbxTexturedCube(m_pManager, m_pScene, szName, dHalf); }
        // The names the tests look up, Strip, Root, Bone_1_Start and Bone_2_Start, come from this
        // shared builder.
        void BuildSkinnedMesh() { BuildFbxSkinnedStrip(m_pManager, m_pScene); }

        // Belongs to the fixture object and not to SetUp, so files exported before a TearDown and
        // SetUp in the middle of a test are still there for a later Blender run.
        CTempFolder m_Folder;
        FbxManager* m_pManager = nullptr;
        FbxScene* m_pScene = nullptr;
        CFbxRecordReader m_Reader;
        // Status text of the last Export, kept because the exporter itself is gone by the time a
        // test prints it.
        std::string m_strStatus;
};

TEST_F(FbxSceneExportTest, AnEmptyNodeSceneHasEverySectionAndTheVersion)
{
    // A node without an attribute is the smallest object to write; its Model record gets the type
    // "Null".
    FbxNode* pNode = FbxNode::Create(m_pScene, "Empty");
    m_pScene->GetRootNode()->AddChild(pNode);
    // The null version text takes the exporter's default, 7400; the other case asks for 7300 by
    // its text. Both go through the same checks, with the number also naming the file.
    for (const auto& [szVersion, uiVersion] : {std::pair<const char*, uint32_t>{nullptr, 7400u}, {"FBX201300", 7300u}})
    {
        const QString strName = QString("empty%1.fbx").arg(uiVersion);
        ASSERT_TRUE(Export(strName, szVersion)) << m_strStatus;
        const QByteArray a = CTempFolder::ReadFile(m_Folder.FilePath(strName));
        // The length is given because the signature holds zero bytes: 20 characters of text, then
        // three bytes. Built from the literal alone, the array would end at the first zero.
        EXPECT_EQ(a.left(23), QByteArray("Kaydara FBX Binary  \0\x1a\0", 23));
        // The footer: padding up to a multiple of 16, four zero bytes, the version, 120 zero bytes, 16 fixed bytes.
        ASSERT_GT(a.size(), 144);
        // 144 is the fixed part after the padding: 4 zero bytes + 4 of version + 120 zero bytes +
        // 16 fixed bytes. What stands before it must therefore end on a multiple of 16.
        EXPECT_EQ((a.size() - 144) % 16, 0);
        uint32_t uiFooterVersion = 0;
        // The version starts 4 bytes into those 144, hence at size - 140. It is copied out because
        // that position need not be aligned for a 32-bit read. The number in the file is
        // little-endian, so the comparison expects a host of the same order.
        std::memcpy(&uiFooterVersion, a.constData() + a.size() - 140, 4);
        EXPECT_EQ(uiFooterVersion, uiVersion);
        ASSERT_TRUE(Read(strName));
        EXPECT_EQ(m_Reader.GetVersion(), uiVersion);
        std::vector<std::string> aSections;
        for (const SFbxRecord& record : m_Reader.GetRecords())
            aSections.push_back(record.strName);
        // Compares the order as well as the names, so a section that is missing, doubled or moved
        // fails alike.
        EXPECT_EQ(aSections, (std::vector<std::string>{"FBXHeaderExtension", "FileId", "CreationTime", "Creator", "GlobalSettings",
                                                       "Documents", "References", "Definitions", "Objects", "Connections", "Takes"}));
        // The version is stored in three places, the file's head, this record and the footer; all
        // three have to agree.
        EXPECT_EQ(m_Reader.Find("FBXHeaderExtension")->Find("FBXVersion")->aProperties[0].nInt, int64_t(uiVersion));
        EXPECT_EQ(m_Reader.Find("CreationTime")->aProperties[0].strBytes, "2020-01-01 00:00:00:000");
        const SFbxRecord* pModel = Object("Empty", "Model");
        ASSERT_NE(pModel, nullptr);
        EXPECT_EQ(pModel->aProperties[1].ObjectClass(), "Model");
        EXPECT_EQ(pModel->aProperties[2].strBytes, "Null");
        EXPECT_TRUE(Connected(pModel, 0));
        // Definitions count the global settings and the model.
        const SFbxRecord* pDefinitions = m_Reader.Find("Definitions");
        EXPECT_EQ(pDefinitions->Find("Count")->aProperties[0].nInt, 2);
        // The size is asserted because the next lines index entry 1. The order matters as well:
        // the global settings come first, the model second.
        ASSERT_EQ(pDefinitions->FindAll("ObjectType").size(), 2u);
        EXPECT_EQ(pDefinitions->FindAll("ObjectType")[1]->aProperties[0].strBytes, "Model");
        EXPECT_EQ(pDefinitions->FindAll("ObjectType")[1]->Find("Count")->aProperties[0].nInt, 1);
    }
    // The same scene gives the same bytes.
    ASSERT_TRUE(Export("again.fbx"));
    // Compared with the 7400 file because this export takes the default version too. The 7300
    // export made in between must have left nothing behind in the scene that changes the bytes.
    EXPECT_EQ(CTempFolder::ReadFile(m_Folder.FilePath("again.fbx")), CTempFolder::ReadFile(m_Folder.FilePath("empty7400.fbx")));

    // Without a pinned identity the stamp is the time of the export (UTC) and the file id is not empty.
    FbxExporter::SetFixedIdentityForTests(nullptr);
    // The export is bracketed by two clock readings, as its exact moment is unknown. Both ends
    // count as inside, since a fast export can fall into the same millisecond as either reading.
    const QDateTime timeBefore = QDateTime::currentDateTimeUtc();
    ASSERT_TRUE(Export("stamped.fbx"));
    const QDateTime timeAfter = QDateTime::currentDateTimeUtc();
    ASSERT_TRUE(Read("stamped.fbx"));
    const SFbxRecord* pStamp = m_Reader.Find("FBXHeaderExtension")->Find("CreationTimeStamp");
    ASSERT_NE(pStamp, nullptr);
    const auto field = [&](const char* szName) { return int(pStamp->Find(szName)->aProperties[0].nInt); };
    // The fields are put together as UTC to match the two readings; taken as local time, the stamp
    // would be off by the machine's offset and fall outside the bracket.
    const QDateTime timeStamp(QDate(field("Year"), field("Month"), field("Day")),
                              QTime(field("Hour"), field("Minute"), field("Second"), field("Millisecond")), Qt::UTC);
    EXPECT_TRUE(timeBefore <= timeStamp && timeStamp <= timeAfter)
        << timeStamp.toString(Qt::ISODateWithMs).toStdString() << " not within "
        << timeBefore.toString(Qt::ISODateWithMs).toStdString() << " to " << timeAfter.toString(Qt::ISODateWithMs).toStdString();
    const std::string& strFileId = m_Reader.Find("FileId")->aProperties[0].strBytes;
    ASSERT_EQ(strFileId.size(), 16u);
    EXPECT_NE(strFileId, std::string(16, '\0'));
    // A version text other than the two known ones is refused.
    FbxExporter* pExporter = FbxExporter::Create(m_pManager, "");
    EXPECT_FALSE(pExporter->SetFileExportVersion("FBX209900", 0));
    // A refused version text leaves the earlier choice in place, here the default.
    EXPECT_EQ(pExporter->GetFileVersion(), 7400u);
}

TEST_F(FbxSceneExportTest, ATexturedCubeReadsBackWithEveryPropertyNameAndConnection)
{
    BuildCube();
    ASSERT_TRUE(Export("cube.fbx")) << m_strStatus;
    ASSERT_TRUE(Read("cube.fbx"));

    const SFbxRecord* pModel = Object("Cube", "Model");
    const SFbxRecord* pGeometry = Object("Cube", "Geometry");
    const SFbxRecord* pMaterial = Object("Bark", "Material");
    const SFbxRecord* pTexture = Object("Bark_Color", "Texture");
    // Asserted together before any of them is dereferenced below.
    ASSERT_TRUE(pModel && pGeometry && pMaterial && pTexture);
    EXPECT_EQ(pModel->aProperties[2].strBytes, "Mesh");
    EXPECT_TRUE(Connected(pModel, 0));
    EXPECT_TRUE(Connected(pGeometry, IdOf(pModel)));
    EXPECT_TRUE(Connected(pMaterial, IdOf(pModel)));
    // The texture is connected to one property of the material and not to the material as a whole,
    // so the property name has to match too.
    EXPECT_TRUE(Connected(pTexture, IdOf(pMaterial), "DiffuseColor"));

    // Control points and polygons: the first quad (0, 1, 3, 2) ends in -(2 + 1).
    EXPECT_EQ(pGeometry->Find("Vertices")->aProperties[0].aDoubles.size(), 24u);
    const std::vector<int64_t>& aCorners = pGeometry->Find("PolygonVertexIndex")->aProperties[0].aInts;
    ASSERT_EQ(aCorners.size(), 24u);
    EXPECT_EQ(std::vector<int64_t>(aCorners.begin(), aCorners.begin() + 4), (std::vector<int64_t>{0, 1, 3, -3}));
    // Only the closing corner of a polygon is negative. With quads these are the positions 3, 7,
    // 11, 15, 19 and 23, which shows six polygons of four corners.
    for (size_t n = 0; n < aCorners.size(); ++n)
        EXPECT_EQ(aCorners[n] < 0, n % 4 == 3) << n;

    // Layer elements with their names, modes, values and index arrays.
    struct SElement
    {
        const char* szRecord;
        // Tells apart elements that share a record name: both UV sets are LayerElementUV, with the
        // typed indices 0 and 1.
        int nTypedIndex;
        const char* szName;
        const char* szValues;
        // Count of single numbers, not of vectors: 24 corners times 3 for a normal is 72, times 2
        // for a UV 48, times 4 for a colour 96.
        size_t nValues;
        const char* szIndices;
    };
    for (const SElement& e : {SElement{"LayerElementNormal", 0, "normal", "Normals", 72, "NormalsIndex"},
                              SElement{"LayerElementUV", 0, "uv0", "UV", 48, "UVIndex"},
                              SElement{"LayerElementColor", 0, "color", "Colors", 96, "ColorIndex"},
                              SElement{"LayerElementUV", 1, "blend_ao", "UV", 48, "UVIndex"}})
    {
        // Find would give just one LayerElementUV, so all records of the name are searched for the
        // one with the wanted typed index.
        const SFbxRecord* pElement = nullptr;
        for (const SFbxRecord* p : pGeometry->FindAll(e.szRecord))
            if (p->aProperties[0].nInt == e.nTypedIndex)
                pElement = p;
        ASSERT_NE(pElement, nullptr) << e.szName;
        EXPECT_EQ(pElement->Find("Name")->aProperties[0].strBytes, e.szName);
        EXPECT_EQ(pElement->Find("MappingInformationType")->aProperties[0].strBytes, "ByPolygonVertex");
        EXPECT_EQ(pElement->Find("ReferenceInformationType")->aProperties[0].strBytes, "IndexToDirect");
        EXPECT_EQ(pElement->Find(e.szValues)->aProperties[0].aDoubles.size(), e.nValues) << e.szName;
        const std::vector<int64_t>& aIndices = pElement->Find(e.szIndices)->aProperties[0].aInts;
        // The indices run 0 to 23: each corner has a value of its own in the direct array and none
        // is shared, even where two corners are equal.
        ASSERT_EQ(aIndices.size(), 24u) << e.szName;
        for (size_t n = 0; n < aIndices.size(); ++n)
            EXPECT_EQ(aIndices[n], int64_t(n)) << e.szName;
    }
    const SFbxRecord* pNormals = pGeometry->Find("LayerElementNormal");
    // The third number is z of the first corner's normal: the first face looks down in the Z-up
    // axes of SetUp. The axis conversion test builds on the same normal.
    EXPECT_EQ(pNormals->Find("Normals")->aProperties[0].aDoubles[2], -1.0);
    const SFbxRecord* pColors = pGeometry->Find("LayerElementColor");
    EXPECT_DOUBLE_EQ(pColors->Find("Colors")->aProperties[0].aDoubles[4 * 23], 0.5); // red of the sixth face
    const SFbxRecord* pMaterials = pGeometry->Find("LayerElementMaterial");
    ASSERT_NE(pMaterials, nullptr);
    EXPECT_EQ(pMaterials->Find("Name")->aProperties[0].strBytes, "material");
    EXPECT_EQ(pMaterials->Find("MappingInformationType")->aProperties[0].strBytes, "ByPolygon");
    // One entry for each of the six polygons, all 0: the index counts the materials connected to
    // the node, and Bark is the only one.
    EXPECT_EQ(pMaterials->Find("Materials")->aProperties[0].aInts, std::vector<int64_t>(6, 0));
    // Layer 0 lists normal, UV 0, colour and material; layer 1 the UV set 1.
    const std::vector<const SFbxRecord*> aLayers = pGeometry->FindAll("Layer");
    ASSERT_EQ(aLayers.size(), 2u);
    EXPECT_EQ(aLayers[0]->FindAll("LayerElement").size(), 4u);
    ASSERT_EQ(aLayers[1]->FindAll("LayerElement").size(), 1u);
    EXPECT_EQ(aLayers[1]->Find("LayerElement")->Find("Type")->aProperties[0].strBytes, "LayerElementUV");
    // The typed index leads from the layer to its element, here to the LayerElementUV named
    // blend_ao.
    EXPECT_EQ(aLayers[1]->Find("LayerElement")->Find("TypedIndex")->aProperties[0].nInt, 1);

    // Material and texture properties as set.
    const auto mapMaterial = CFbxRecordReader::Properties70(*pMaterial);
    // Asserted first because at() throws on a missing key, which would end the test with a less
    // telling message.
    ASSERT_TRUE(mapMaterial.count("DiffuseColor"));
    EXPECT_EQ(mapMaterial.at("DiffuseColor").aValues.size(), 3u);
    EXPECT_EQ(mapMaterial.at("DiffuseColor").aValues[0].dValue, 1.0);
    EXPECT_EQ(pMaterial->Find("ShadingModel")->aProperties[0].strBytes, "phong");
    const auto mapTexture = CFbxRecordReader::Properties70(*pTexture);
    ASSERT_TRUE(mapTexture.count("UVSet"));
    EXPECT_EQ(mapTexture.at("UVSet").aValues[0].strBytes, "uv0");
    EXPECT_EQ(mapTexture.at("CurrentTextureBlendMode").aValues[0].nInt, 4);
    EXPECT_EQ(mapTexture.at("SwapUV").aValues[0].nInt, 0);
    const auto mapModel = CFbxRecordReader::Properties70(*pModel);
    ASSERT_TRUE(mapModel.count("DefaultAttributeIndex"));
    EXPECT_EQ(mapModel.at("DefaultAttributeIndex").aValues[0].nInt, 0);
    EXPECT_EQ(pTexture->Find("FileName")->aProperties[0].strBytes, "bark.png");
    EXPECT_EQ(pTexture->Find("RelativeFilename")->aProperties[0].strBytes, "bark.png");

    // The external check stands last on purpose: a skip returns from the test at once, and by now
    // every check of the project's own reader has run. A failure recorded before the skip still
    // fails the test.
    const QString strAssimp = FindAssimp();
    if (strAssimp.isEmpty())
        GTEST_SKIP() << "assimp (package assimp-utils) is not installed: the external check is skipped";
    const SAssimpReport report = ReadWithAssimp(strAssimp, m_Folder.FilePath("cube.fbx"));
    ASSERT_TRUE(report.bRan) << report.strText;
    EXPECT_EQ(report.nMeshes, 1) << report.strText;
    // One vertex for each of the 6 * 4 corners, not one for each of the 8 control points.
    EXPECT_EQ(report.nVertices, 24);
    EXPECT_EQ(report.nFaces, 6);
    EXPECT_EQ(report.nMaterials, 1);
    EXPECT_NE(report.strText.find("'bark.png'"), std::string::npos) << report.strText;
}

TEST_F(FbxSceneExportTest, LargeArraysCompressTheSameOnAnyThreadCountAndReadBack)
{
    // A grid of n x n quads with normals by polygon vertex: its arrays span several compression blocks (the
    // normals 1.4 MB, the points 350 kB, the polygon vertex indices 230 kB in one).
    constexpr int n = 120;
    BuildGrid("Grid", n);

    {
        // The count holds for this block only; the object ends with it, so the next export runs
        // under its own count.
        CScopedThreadCount threads(1);
        ASSERT_TRUE(Export("one.fbx")) << m_strStatus;
    }
    {
        CScopedThreadCount threads(4);
        ASSERT_TRUE(Export("four.fbx")) << m_strStatus;
    }
    const QByteArray aOne = CTempFolder::ReadFile(m_Folder.FilePath("one.fbx"));
    // Without this, two files that could not be read would both come back empty and compare as
    // equal.
    ASSERT_FALSE(aOne.isEmpty());
    // A plain comparison inside EXPECT_TRUE keeps the message short; EXPECT_EQ would print the
    // contents of both large files on a mismatch.
    EXPECT_TRUE(aOne == CTempFolder::ReadFile(m_Folder.FilePath("four.fbx")));

    // Every value inflates back as written (the reader checks the whole stream, its checksum included).
    ASSERT_TRUE(Read("four.fbx"));
    const SFbxRecord* pGeometry = Object("Grid", "Geometry");
    ASSERT_NE(pGeometry, nullptr);
    const SFbxRecord* pVertices = pGeometry->Find("Vertices");
    ASSERT_NE(pVertices, nullptr);
    const std::vector<double>& aPoints = pVertices->aProperties[0].aDoubles;
    // 3 * 121 * 121 = 43923 numbers.
    ASSERT_EQ(aPoints.size(), size_t(3 * (n + 1) * (n + 1)));
    for (int y = 0; y <= n; ++y)
        for (int x = 0; x <= n; ++x)
        {
            const size_t i = size_t(3 * (y * (n + 1) + x));
            // Exact equality is right here: the expression is the one BuildGrid used, and doubles
            // must pass through compression unchanged. ASSERT stops at the first difference
            // instead of reporting thousands.
            ASSERT_EQ(aPoints[i], 0.01 * x);
            ASSERT_EQ(aPoints[i + 1], 0.01 * y);
            ASSERT_EQ(aPoints[i + 2], 0.001 * ((x * 7 + y * 13) % 17));
        }
    const SFbxRecord* pIndex = pGeometry->Find("PolygonVertexIndex");
    ASSERT_NE(pIndex, nullptr);
    // 4 * 120 * 120 = 57600 corners. The last quad has x = y = 119, and its fourth corner is point
    // 120 * 121 + 119 = 14639, stored as -14640.
    ASSERT_EQ(pIndex->aProperties[0].aInts.size(), size_t(4 * n * n));
    // The last corner of the last quad, negated and less one, closes it.
    EXPECT_EQ(pIndex->aProperties[0].aInts.back(), -(n * (n + 1) + n - 1) - 1);
    const SFbxRecord* pNormalLayer = pGeometry->Find("LayerElementNormal");
    ASSERT_NE(pNormalLayer, nullptr);
    ASSERT_NE(pNormalLayer->Find("Normals"), nullptr);
    EXPECT_EQ(pNormalLayer->Find("Normals")->aProperties[0].aDoubles.size(), size_t(3 * 4 * n * n));

    const QString strAssimp = FindAssimp();
    if (strAssimp.isEmpty())
        GTEST_SKIP() << "assimp (package assimp-utils) is not installed: the external check is skipped";
    const SAssimpReport report = ReadWithAssimp(strAssimp, m_Folder.FilePath("four.fbx"));
    ASSERT_TRUE(report.bRan) << report.strText;
    EXPECT_EQ(report.nMeshes, 1) << report.strText;
    EXPECT_EQ(report.nVertices, 4 * n * n);
    EXPECT_EQ(report.nFaces, n * n);
}

// Small meshes are encoded side by side, each into a piece of its own, and a mesh large enough to compress in
// blocks side by side alone, all in scene order: the same bytes on one and four threads, and every record reads
// back where its offsets say.
TEST_F(FbxSceneExportTest, ManyMeshesEncodeTheSameOnAnyThreadCountAndReadBack)
{
    constexpr int c_nCubes = 40;
    for (int i = 0; i < c_nCubes; ++i)
    {
        // Each cube gets its own name and size, Cube8 for instance 1.0 + 0.125 * 8 = 2.0, so a
        // piece written under another mesh's record is noticed when the points are read back.
        BuildCube(("Cube" + std::to_string(i)).c_str(), 1.0 + 0.125 * i);
        // The grid goes in after Cube20, so the large mesh has small ones both before and after it
        // in the scene's order.
        if (i == c_nCubes / 2)
            BuildGrid("Grid", 120);
    }
    {
        CScopedThreadCount threads(1);
        ASSERT_TRUE(Export("one.fbx")) << m_strStatus;
    }
    {
        CScopedThreadCount threads(4);
        ASSERT_TRUE(Export("four.fbx")) << m_strStatus;
    }
    const QByteArray aOne = CTempFolder::ReadFile(m_Folder.FilePath("one.fbx"));
    ASSERT_FALSE(aOne.isEmpty());
    EXPECT_TRUE(aOne == CTempFolder::ReadFile(m_Folder.FilePath("four.fbx")));

    ASSERT_TRUE(Read("four.fbx"));
    std::vector<std::string> vecGeometries;
    // The name property holds the object's name, a zero byte and then its class; cutting at the
    // zero byte leaves the name. The count must be 41, the 40 cubes and the grid, which rules out
    // lost as well as doubled geometries.
    for (const auto& [nId, pRecord] : m_Reader.Objects())
        if (pRecord->strName == "Geometry")
            vecGeometries.push_back(
                pRecord->aProperties[1].strBytes.substr(0, pRecord->aProperties[1].strBytes.find('\0')));
    EXPECT_EQ(vecGeometries.size(), size_t(c_nCubes + 1));
    for (int i = 0; i < c_nCubes; ++i)
    {
        // Adds the cube's number to any failure below, since the assertions themselves do not name
        // the mesh.
        SCOPED_TRACE(i);
        const SFbxRecord* pGeometry = Object("Cube" + std::to_string(i), "Geometry");
        ASSERT_NE(pGeometry, nullptr);
        ASSERT_NE(pGeometry->Find("Vertices"), nullptr);
        const std::vector<double>& aPoints = pGeometry->Find("Vertices")->aProperties[0].aDoubles;
        ASSERT_FALSE(aPoints.empty());
        // The largest coordinate equals the half width given to BuildCube. Multiples of 0.125 are
        // exact in binary, so no tolerance is needed: the last cube has 1.0 + 0.125 * 39 = 5.875.
        EXPECT_EQ(*std::max_element(aPoints.begin(), aPoints.end()), 1.0 + 0.125 * i);
        EXPECT_NE(pGeometry->Find("LayerElementNormal"), nullptr);
        EXPECT_NE(pGeometry->Find("Layer"), nullptr);
    }
    const SFbxRecord* pGrid = Object("Grid", "Geometry");
    ASSERT_NE(pGrid, nullptr);
    ASSERT_NE(pGrid->Find("Vertices"), nullptr);
    EXPECT_EQ(pGrid->Find("Vertices")->aProperties[0].aDoubles.size(), size_t(3 * 121 * 121));
}

TEST_F(FbxSceneExportTest, PolygonsFillTheLayerZeroMaterialAndUvIndexArraysOnly)
{
    // The first half checks the mesh in memory; it joins the scene only later, for the export.
    FbxMesh* pMesh = FbxMesh::Create(m_pManager, "m");
    auto* pMaterials = FbxLayerElementMaterial::Create(pMesh, "material");
    auto* pUVs = FbxLayerElementUV::Create(pMesh, "uv0");
    auto* pOther = FbxLayerElementUV::Create(pMesh, "blend_ao");
    // Called twice, as the elements below go to layers 0 and 1 and each layer must exist before
    // GetLayer hands it out.
    pMesh->CreateLayer();
    pMesh->CreateLayer();
    pMesh->GetLayer(0)->SetMaterials(pMaterials);
    pMesh->GetLayer(0)->SetUVs(pUVs);
    pMesh->GetLayer(1)->SetUVs(pOther);
    // Material 3 for the whole polygon; the second argument of AddPolygon below is the corner's UV
    // index.
    pMesh->BeginPolygon(3);
    pMesh->AddPolygon(0, 5);
    // A UV index of -1 adds no entry, while the corner itself still counts: the polygon has three
    // corners, but only 5 and 7 reach the UV array.
    pMesh->AddPolygon(1, -1);
    pMesh->AddPolygon(2, 7);
    pMesh->EndPolygon();
    pMesh->BeginPolygon(1);
    pMesh->AddPolygon(2, 0);
    pMesh->EndPolygon();
    // One entry for each polygon, 3 and then 1, although the element's mapping mode has not been
    // set yet.
    EXPECT_EQ(pMaterials->GetIndexArray().Values(), (std::vector<int>{3, 1}));
    EXPECT_EQ(pUVs->GetIndexArray().Values(), (std::vector<int>{5, 7, 0}));
    // The UV set on layer 1 gets nothing from AddPolygon; whoever uses further sets has to fill
    // their index arrays directly.
    EXPECT_EQ(pOther->GetIndexArray().GetCount(), 0);
    EXPECT_EQ(pMesh->GetPolygonCount(), 2);
    EXPECT_EQ(pMesh->GetPolygonSize(0), 3);
    EXPECT_EQ(pMesh->GetPolygonVertex(1, 0), 2);
    // Polygon 1 has a single corner, so corner 1 is out of range and answers -1 instead of
    // failing.
    EXPECT_EQ(pMesh->GetPolygonVertex(1, 1), -1);

    // A polygon without corners reaches no file, nor does its entry of a material per polygon.
    pMaterials->SetMappingMode(FbxLayerElement::eByPolygon);
    // The empty polygon carries material 4, a value used nowhere else, so it would be seen in the
    // exported list if it got through.
    pMesh->BeginPolygon(4);
    pMesh->EndPolygon();
    // The points come after the polygons here; the corners read back from the file below show that
    // this call leaves the polygons alone.
    pMesh->InitControlPoints(3);
    for (int i = 0; i < 3; ++i)
        pMesh->SetControlPointAt(FbxVector4(double(i), double(i % 2), 0.0), i);
    FbxNode* pNode = FbxNode::Create(m_pManager, "m");
    m_pScene->GetRootNode()->AddChild(pNode);
    pNode->SetNodeAttribute(pMesh);
    ASSERT_TRUE(Export("polygons.fbx")) << m_strStatus;
    ASSERT_TRUE(Read("polygons.fbx"));
    const SFbxRecord* pGeometry = Object("m", "Geometry");
    ASSERT_NE(pGeometry, nullptr);
    // The triangle 0, 1, 2 becomes 0, 1, -3. The polygon of one corner is its own closing corner,
    // so point 2 appears as -3 alone.
    EXPECT_EQ(pGeometry->Find("PolygonVertexIndex")->aProperties[0].aInts, (std::vector<int64_t>{0, 1, -3, -3}));
    EXPECT_EQ(pGeometry->Find("LayerElementMaterial")->Find("Materials")->aProperties[0].aInts,
              (std::vector<int64_t>{3, 1}));
}

TEST_F(FbxSceneExportTest, SkinnedMeshWritesClustersLinksAndABindPose)
{
    BuildSkinnedMesh();
    ASSERT_TRUE(Export("skinned.fbx")) << m_strStatus;
    ASSERT_TRUE(Read("skinned.fbx"));
    const SFbxRecord* pBone1 = Object("Bone_1_Start", "Model");
    const SFbxRecord* pBone2 = Object("Bone_2_Start", "Model");
    const SFbxRecord* pRoot = Object("Root", "Model");
    ASSERT_TRUE(pBone1 && pBone2 && pRoot);
    // The root of the skeleton has a type of its own in the file, while the bones below it are
    // "LimbNode".
    EXPECT_EQ(pRoot->aProperties[2].strBytes, "Root");
    EXPECT_EQ(pBone1->aProperties[2].strBytes, "LimbNode");
    EXPECT_EQ(pBone2->aProperties[2].strBytes, "LimbNode");
    EXPECT_TRUE(Connected(pRoot, 0));
    EXPECT_TRUE(Connected(pBone1, IdOf(pRoot)));
    EXPECT_TRUE(Connected(pBone2, IdOf(pBone1)));
    int nClusters = 0;
    const SFbxRecord* pSkin = nullptr;
    // The skin is found in a pass of its own, because the clusters are checked against its id and
    // may come before it in the list.
    for (const auto& [nId, pObject] : m_Reader.Objects())
        if (pObject->strName == "Deformer" && pObject->aProperties[2].strBytes == "Skin")
            pSkin = pObject;
    ASSERT_NE(pSkin, nullptr);
    EXPECT_TRUE(Connected(pSkin, IdOf(Object("Strip", "Geometry"))));
    for (const auto& [nId, pObject] : m_Reader.Objects())
    {
        if (pObject->strName != "Deformer" || pObject->aProperties[2].strBytes != "Cluster")
            continue;
        ++nClusters;
        EXPECT_TRUE(Connected(pObject, IdOf(pSkin)));
        // Clusters are recognised by the bone connected to them and not by name. The next line
        // makes sure that a cluster without the first bone has the second one, and is not left
        // without any.
        const bool bFirst = Connected(pBone1, nId);
        EXPECT_TRUE(bFirst || Connected(pBone2, nId));
        // The points are split between the bones with no overlap: 0 and 1 follow the first, 2 to 5
        // the second.
        EXPECT_EQ(pObject->Find("Indexes")->aProperties[0].aInts,
                  bFirst ? (std::vector<int64_t>{0, 1}) : (std::vector<int64_t>{2, 3, 4, 5}));
        const std::vector<double>& aLink = pObject->Find("TransformLink")->aProperties[0].aDoubles;
        ASSERT_EQ(aLink.size(), 16u);
        EXPECT_EQ(aLink[14], bFirst ? 0.0 : 2.0); // the link's global translation, in elements 12 to 14
    }
    // Also guards the loop above, which would pass without checking anything if the file had no
    // cluster.
    EXPECT_EQ(nClusters, 2);
    // One bind pose with both links and the mesh node.
    int nPoses = 0;
    for (const auto& [nId, pObject] : m_Reader.Objects())
        if (pObject->strName == "Pose")
        {
            ++nPoses;
            // Three entries: the mesh node, Bone_1_Start and Bone_2_Start. Root has no cluster and
            // so is not part of the pose.
            EXPECT_EQ(pObject->Find("NbPoseNodes")->aProperties[0].nInt, 3);
            EXPECT_EQ(pObject->FindAll("PoseNode").size(), 3u);
        }
    EXPECT_EQ(nPoses, 1);
    // Starts at 0, so a definitions section that does not list Pose at all fails the comparison
    // below.
    int64_t nPoseDefinitions = 0;
    for (const SFbxRecord* pType : m_Reader.Find("Definitions")->FindAll("ObjectType"))
        if (pType->aProperties[0].strBytes == "Pose")
            nPoseDefinitions = pType->Find("Count")->aProperties[0].nInt;
    EXPECT_EQ(nPoseDefinitions, 1);
    m_pManager->CreateMissingBindPoses(m_pScene); // a second call finds the mesh posed
    EXPECT_EQ(m_pScene->BindPoses().size(), 1u);

    const QString strAssimp = FindAssimp();
    if (strAssimp.isEmpty())
        GTEST_SKIP() << "assimp (package assimp-utils) is not installed: the external check is skipped";
    const SAssimpReport report = ReadWithAssimp(strAssimp, m_Folder.FilePath("skinned.fbx"));
    ASSERT_TRUE(report.bRan) << report.strText;
    EXPECT_EQ(report.nBones, 2) << report.strText;
}

TEST_F(FbxSceneExportTest, UnitsAndTimeModeReachTheGlobalSettings)
{
    struct SCase
    {
        FbxSystemUnit unit;
        // Centimetres in one unit, the number expected as UnitScaleFactor: a foot is 30.48, a
        // metre 100.
        double dFactor;
        FbxTime::EMode eMode;
        // Passed along with every mode, but looked up in the file only for eCustom, which has no
        // rate of its own.
        double dRate;
    };
    int n = 0;
    for (const SCase& c : {SCase{FbxSystemUnit::Foot, 30.48, FbxTime::eFrames30, 30.0}, SCase{FbxSystemUnit::m, 100.0, FbxTime::eCustom, 29.97},
                           SCase{FbxSystemUnit::km, 100000.0, FbxTime::eFrames30, 30.0}, SCase{FbxSystemUnit::Inch, 2.54, FbxTime::eFrames30, 30.0},
                           SCase{FbxSystemUnit::Mile, 160934.4, FbxTime::eFrames30, 30.0}, SCase{FbxSystemUnit::Yard, 91.44, FbxTime::eFrames30, 30.0}})
    {
        // One scene serves all cases; each export must show the unit set last, with nothing left
        // of the one before.
        m_pScene->GetGlobalSettings().SetSystemUnit(c.unit);
        // Has to happen before Export, which takes the mode from this static setting.
        FbxTime::SetGlobalTimeMode(c.eMode, c.dRate);
        const QString strName = QString("unit%1.fbx").arg(n++);
        ASSERT_TRUE(Export(strName));
        ASSERT_TRUE(Read(strName));
        const auto mapSettings = CFbxRecordReader::Properties70(*m_Reader.Find("GlobalSettings"));
        EXPECT_EQ(mapSettings.at("UnitScaleFactor").aValues[0].dValue, c.dFactor);
        EXPECT_EQ(mapSettings.at("TimeMode").aValues[0].nInt, int(c.eMode));
        EXPECT_EQ(mapSettings.at("CurrentTimeMarker").aValues[0].nInt, -1);
        // The time span is one second from 0, in the format's ticks.
        EXPECT_EQ(mapSettings.at("TimeSpanStart").aValues[0].nInt, 0);
        // One second is 46186158000 ticks whatever the time mode, so the custom rate case expects
        // the same number.
        EXPECT_EQ(mapSettings.at("TimeSpanStop").aValues[0].nInt, 46186158000ll);
        if (c.eMode == FbxTime::eCustom)
        {
            EXPECT_EQ(mapSettings.at("CustomFrameRate").aValues[0].dValue, 29.97);
        }
    }
    // One frame of the global mode, in the format's ticks.
    FbxTime::SetGlobalTimeMode(FbxTime::eFrames30);
    FbxTime step;
    // eDefaultMode stands for the current global mode. One frame at 30 frames a second is
    // 46186158000 / 30 = 1539538600 ticks, without a remainder.
    step.SetTime(0, 0, 0, 1, 0, FbxTime::eDefaultMode);
    EXPECT_EQ(step.Get(), 46186158000ll / 30);
    FbxTime::SetGlobalTimeMode(FbxTime::eCustom, 29.97);
    step.SetTime(0, 0, 0, 1, 0);
    // At 29.97 frames a second a frame is not a whole number of ticks, so the result is compared
    // with a tolerance. A tick is about 2e-11 s, well inside 1e-9.
    EXPECT_NEAR(step.GetSecondDouble(), 1.0 / 29.97, 1e-9);
    step.SetTime(0, 1, 2, 0, 0);
    // 1 minute and 2 seconds are 62 seconds. No frames are involved, so the custom rate still set
    // here must not change the result.
    EXPECT_EQ(step.Get(), 62 * 46186158000ll);
}

TEST_F(FbxSceneExportTest, DeepConvertSceneMovesPointsNodesAndNormalsIntoTheTargetAxes)
{
    struct SCase
    {
        // The system to convert to; the source is the one SetUp gives the scene.
        const FbxAxisSystem* pTarget;
        FbxDouble3 expectedPoint; // of the point (1, 2, 3) of the 3ds Max system
        // Axis numbers and signs expected in the global settings, with 0, 1 and 2 for x, y and z.
        // MayaYUp has up 1 and sign 1, so +y is up.
        int nUp, nUpSign, nFront, nFrontSign, nCoord, nCoordSign;
    };
    int n = 0;
    // For MayaYUp the point (1, 2, 3) becomes (1, 3, -2): x stays, the old z becomes y and the old
    // y becomes -z. DirectX and Lightwave also negate x, which is a mirror and not a turn, and
    // shows in the coord sign -1. Max is the case where nothing may change.
    for (const SCase& c : {SCase{&FbxAxisSystem::MayaYUp, {1, 3, -2}, 1, 1, 2, 1, 0, 1},
                           SCase{&FbxAxisSystem::Max, {1, 2, 3}, 2, 1, 1, -1, 0, 1},
                           SCase{&FbxAxisSystem::DirectX, {-1, 3, -2}, 1, 1, 2, 1, 0, -1},
                           SCase{&FbxAxisSystem::Lightwave, {-1, 3, -2}, 1, 1, 2, 1, 0, -1}})
    {
        // The conversion changes the scene in place, its axis setting included, so each case needs
        // a new scene that starts from the source axes.
        TearDown();
        SetUp();
        FbxNode* pNode = BuildCube("Box");
        // Same numbers as the control point set below, so expectedPoint serves for both the node's
        // position and the mesh's point.
        pNode->LclTranslation.Set(FbxDouble3(1.0, 2.0, 3.0));
        FbxNode* pChild = FbxNode::Create(m_pScene, "Child");
        pChild->LclTranslation.Set(FbxDouble3(1.0, 2.0, 3.0));
        // The turn gives the child axes that differ from its parent's, so converting positions
        // alone would not be enough to pass.
        pChild->LclRotation.Set(FbxDouble3(0.0, 0.0, 90.0));
        pNode->AddChild(pChild);
        // Has to be taken before the conversion, which rewrites the child's transform.
        const FbxMatrix childBefore = pChild->EvaluateGlobalTransform();
        pNode->GetMesh()->SetControlPointAt(FbxVector4(1.0, 2.0, 3.0), 0);
        c.pTarget->DeepConvertScene(m_pScene);
        const FbxVector4 p = pNode->GetMesh()->GetControlPoints()[0];
        const FbxDouble3 t = pNode->LclTranslation.Get();
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_NEAR(p[k], c.expectedPoint[k], 1e-12) << n;
            EXPECT_NEAR(t[k], c.expectedPoint[k], 1e-9) << n;
        }
        // The first normal (0, 0, -1) of the 3ds Max system points down in every target.
        const FbxVector4 normal = pNode->GetMesh()->GetLayer(0)->GetNormals()->GetDirectArray().GetAt(0);
        // Only the component along the target's up axis is checked: -1 in y for the Y-up systems,
        // -1 in z for Max.
        EXPECT_NEAR(normal[c.nUp], -c.nUpSign, 1e-12) << n;
        // A point of the child lands where the conversion takes its old world position.
        const FbxMatrix conversion = FbxAxisSystem::Max.GetConversionTo(*c.pTarget);
        // An arbitrary point in the child's own space. The conversion applies to that space too,
        // so the new transform is fed the converted point: converting and then moving must give
        // the same place as moving and then converting.
        const FbxVector4 local(0.5, 0.25, -1.0);
        const FbxVector4 before = conversion.MultNormalize(childBefore.MultNormalize(local));
        const FbxVector4 after = pChild->EvaluateGlobalTransform().MultNormalize(conversion.MultNormalize(local));
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(after[k], before[k], 1e-9) << n;

        const QString strName = QString("axes%1.fbx").arg(n++);
        ASSERT_TRUE(Export(strName));
        ASSERT_TRUE(Read(strName));
        const auto mapSettings = CFbxRecordReader::Properties70(*m_Reader.Find("GlobalSettings"));
        EXPECT_EQ(mapSettings.at("UpAxis").aValues[0].nInt, c.nUp);
        EXPECT_EQ(mapSettings.at("UpAxisSign").aValues[0].nInt, c.nUpSign);
        EXPECT_EQ(mapSettings.at("FrontAxis").aValues[0].nInt, c.nFront);
        EXPECT_EQ(mapSettings.at("FrontAxisSign").aValues[0].nInt, c.nFrontSign);
        EXPECT_EQ(mapSettings.at("CoordAxis").aValues[0].nInt, c.nCoord);
        EXPECT_EQ(mapSettings.at("CoordAxisSign").aValues[0].nInt, c.nCoordSign);
        // The first three numbers are control point 0, the one set to (1, 2, 3), so the file is
        // checked as well as the scene in memory.
        const std::vector<double>& aPoints = Object("Box", "Geometry")->Find("Vertices")->aProperties[0].aDoubles;
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(aPoints[size_t(k)], c.expectedPoint[k], 1e-12) << n;
    }
}

TEST_F(FbxSceneExportTest, MatricesSplitIntoTheirElementsAndChainUpTheParents)
{
    // Four sets have the Y angle at 90 or -90 degrees, where turns about X and Z act on the same
    // axis and cannot be told apart. The others are ordinary angles, one of them, -170, close to
    // the end of its range.
    const double aAngles[][3] = {{0, 0, 0}, {30, 0, 0}, {0, 45, 0}, {0, 0, -60}, {10, 20, 30}, {-170, 80, 5}, {0, 90, 0}, {25, 90, -40}, {0, -90, 0}, {60, -90, 15}};
    for (const auto& angles : aAngles)
    {
        const FbxMatrix m(FbxVector4(1, -2, 3), FbxVector4(angles[0], angles[1], angles[2]), FbxVector4(2, 0.5, 3));
        FbxVector4 t, r, shearing, s;
        double dSign = 0.0;
        m.GetElements(t, r, shearing, s, dSign);
        EXPECT_EQ(dSign, 1.0);
        // The rebuilt matrix is the real test, as it must match for every set of angles, whatever
        // split was chosen.
        const FbxMatrix back(t, r, s);
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 4; ++col)
                EXPECT_NEAR(back.Get(row, col), m.Get(row, col), 1e-5) << angles[0] << " " << angles[1] << " " << angles[2];
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(shearing[k], 0.0, 1e-9);
        // Near 90 degrees about Y many pairs of X and Z angles give the same matrix, so the angles
        // themselves are compared only away from there.
        if (std::fabs(angles[1]) < 89.0)
        {
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(r[k], angles[k], 1e-6);
        }
    }
    // A rotation about Z by 90 degrees takes x to y (row vectors: p x M).
    const FbxMatrix z90(FbxVector4(0, 0, 0), FbxVector4(0, 0, 90), FbxVector4(1, 1, 1));
    const FbxVector4 y = z90.MultNormalize(FbxVector4(1, 0, 0));
    EXPECT_NEAR(y[1], 1.0, 1e-12);
    // A mirror comes back as negative scaling with the sign -1.
    FbxMatrix mirror;
    // Negating one diagonal element of the identity turns it into a mirror along x.
    mirror.Set(0, 0, -1.0);
    FbxVector4 t, r, shearing, s;
    double dSign = 0.0;
    mirror.GetElements(t, r, shearing, s, dSign);
    // The sign tells that the matrix mirrors. Which axis got the negative scaling is not checked;
    // the rebuilt matrix below covers any choice.
    EXPECT_EQ(dSign, -1.0);
    const FbxMatrix mirrorBack(t, r, s);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            EXPECT_NEAR(mirrorBack.Get(row, col), mirror.Get(row, col), 1e-9);

    FbxNode* pParent = FbxNode::Create(m_pScene, "Parent");
    FbxNode* pChild = FbxNode::Create(m_pScene, "Child");
    m_pScene->GetRootNode()->AddChild(pParent);
    pParent->AddChild(pChild);
    pParent->LclTranslation.Set(FbxDouble3(5, 0, 0));
    pParent->LclRotation.Set(FbxDouble3(0, 0, 90));
    pParent->LclScaling.Set(FbxDouble3(2, 2, 2));
    pChild->LclTranslation.Set(FbxDouble3(1, 0, 0));
    pChild->LclRotation.Set(FbxDouble3(10, 20, 30));
    // With row vectors the matrix on the left acts first, so the child's transform stands before
    // its parent's.
    const FbxMatrix expected = pChild->EvaluateLocalTransform() * pParent->EvaluateLocalTransform();
    const FbxMatrix global = pChild->EvaluateGlobalTransform();
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            EXPECT_NEAR(global.Get(row, col), expected.Get(row, col), 1e-12);
    // The child's origin: (1, 0, 0) scaled by 2, turned to (0, 2, 0), moved by 5 along x.
    EXPECT_NEAR(global.Get(3, 0), 5.0, 1e-12);
    EXPECT_NEAR(global.Get(3, 1), 2.0, 1e-12);
    const FbxMatrix inverse = global.Inverse() * global;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            EXPECT_NEAR(inverse.Get(row, col), row == col ? 1.0 : 0.0, 1e-12);
    // A node cannot become a child of its own descendant.
    EXPECT_FALSE(pChild->AddChild(pParent));
}

TEST_F(FbxSceneExportTest, NamesAndOtherAttributesAreWrittenSafely)
{
    // The literal is in two parts because B is a hexadecimal digit and would otherwise become part
    // of the escape. The byte 1 takes part in the mark between an object's name and its class in
    // the file, so it may not appear inside a name; it is written as an underscore and read back
    // as "A_B".
    FbxNode* pNode = FbxNode::Create(m_pScene, "A\x01" "B");
    m_pScene->GetRootNode()->AddChild(pNode);
    pNode->SetNodeAttribute(FbxLODGroup::Create(m_pScene, "Lod"));
    FbxNode* pCurveNode = FbxNode::Create(m_pScene, "Branch_Spine");
    m_pScene->GetRootNode()->AddChild(pCurveNode);
    FbxNurbsCurve* pCurve = FbxNurbsCurve::Create(m_pScene, "Branch_Spine");
    pCurve->SetOrder(4);
    pCurve->SetDimension(FbxNurbsCurve::e3D);
    pCurve->InitControlPoints(4, FbxNurbsCurve::eOpen);
    for (int n = 0; n < 4; ++n)
        pCurve->SetControlPointAt(FbxVector4(0, 0, n), n);
    // Order 4 with 4 control points needs 4 + 4 = 8 knots. Four zeros and four ones make the curve
    // start at its first point and end at its last.
    for (int n = 0; n < pCurve->GetKnotCount(); ++n)
        pCurve->GetKnotVector()[n] = n < 4 ? 0.0 : 1.0;
    pCurveNode->SetNodeAttribute(pCurve);
    FbxCache* pCache = FbxCache::Create(m_pScene, "Branch_Spine");
    // First the path relative to the scene file, then the absolute one; they are read back as
    // CacheFile and CacheFileAbsolutePath.
    pCache->SetCacheFileName("tree_fpc/Branch/Branch_Spine.xml", "/data/tree_fpc/Branch/Branch_Spine.xml");
    pCache->SetCacheFileFormat(FbxCache::eMayaCache);
    FbxVertexCacheDeformer* pDeformer = FbxVertexCacheDeformer::Create(m_pScene, "Branch_Spine");
    pDeformer->SetCache(pCache);
    pDeformer->Channel.Set(FbxString("Branch_Spine"));
    pDeformer->Type.Set(FbxVertexCacheDeformer::ePositions);
    pDeformer->Active.Set(true);
    // Completes the chain checked below: the cache hangs on the deformer and the deformer on the
    // curve.
    pCurve->AddDeformer(pDeformer);
    FbxDocumentInfo* pInfo = FbxDocumentInfo::Create(m_pManager, "SceneInfo");
    pInfo->Original_ApplicationName.Set(FbxString("Grovanith Modeler"));
    pInfo->SetKeywords("grovanith");
    pInfo->SetComment("Names: Oak\n");
    m_pScene->SetDocumentInfo(pInfo);

    ASSERT_TRUE(Export("misc.fbx"));
    ASSERT_TRUE(Read("misc.fbx"));
    const SFbxRecord* pModel = Object("A_B", "Model");
    ASSERT_NE(pModel, nullptr);
    EXPECT_EQ(pModel->aProperties[1].ObjectClass(), "Model");
    EXPECT_EQ(pModel->aProperties[2].strBytes, "LodGroup");
    const SFbxRecord* pGeometry = Object("Branch_Spine", "Geometry");
    ASSERT_NE(pGeometry, nullptr);
    EXPECT_EQ(pGeometry->Find("Order")->aProperties[0].nInt, 4);
    // Four numbers for each of the 4 points: the weight is written along with x, y and z.
    EXPECT_EQ(pGeometry->Find("Points")->aProperties[0].aDoubles.size(), 16u);
    EXPECT_EQ(pGeometry->Find("KnotVector")->aProperties[0].aDoubles, (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}));
    // Cache -> deformer -> geometry, with the deformer's properties and the cache's file names and format.
    const SFbxRecord* pDeformerRecord = Object("Branch_Spine", "Deformer");
    const SFbxRecord* pCacheRecord = Object("Branch_Spine", "Cache");
    ASSERT_TRUE(pDeformerRecord && pCacheRecord);
    EXPECT_TRUE(Connected(pDeformerRecord, IdOf(pGeometry)));
    EXPECT_TRUE(Connected(pCacheRecord, IdOf(pDeformerRecord)));
    const auto mapDeformer = CFbxRecordReader::Properties70(*pDeformerRecord);
    EXPECT_EQ(mapDeformer.at("Channel").aValues[0].strBytes, "Branch_Spine");
    EXPECT_EQ(mapDeformer.at("Type").aValues[0].nInt, 0);
    EXPECT_EQ(mapDeformer.at("Active").aValues[0].nInt, 1);
    const auto mapCache = CFbxRecordReader::Properties70(*pCacheRecord);
    EXPECT_EQ(mapCache.at("CacheFile").aValues[0].strBytes, "tree_fpc/Branch/Branch_Spine.xml");
    EXPECT_EQ(mapCache.at("CacheFileAbsolutePath").aValues[0].strBytes, "/data/tree_fpc/Branch/Branch_Spine.xml");
    EXPECT_EQ(mapCache.at("CacheFileType").aValues[0].nInt, 2);
    // Document information in the header extension.
    const SFbxRecord* pSceneInfo = m_Reader.Find("FBXHeaderExtension")->Find("SceneInfo");
    ASSERT_NE(pSceneInfo, nullptr);
    EXPECT_EQ(pSceneInfo->Find("MetaData")->Find("Keywords")->aProperties[0].strBytes, "grovanith");
    // The line break has to survive: unlike object names, this text is stored as it is.
    EXPECT_EQ(pSceneInfo->Find("MetaData")->Find("Comment")->aProperties[0].strBytes, "Names: Oak\n");
    EXPECT_EQ(CFbxRecordReader::Properties70(*pSceneInfo).at("Original|ApplicationName").aValues[0].strBytes, "Grovanith Modeler");
}

TEST_F(FbxSceneExportTest, FailedExportsAnswerFalseAndLeaveNoPartialFile)
{
    BuildCube();
    FbxExporter* pExporter = FbxExporter::Create(m_pManager, "");
    // The folder "missing" does not exist, and that is already reported by Initialize, before any
    // scene is encoded.
    EXPECT_FALSE(pExporter->Initialize(m_Folder.FilePathUtf8("missing/cube.fbx").c_str()));
    EXPECT_FALSE(pExporter->Initialize(""));
    // After a failed Initialize the exporter has no file to write to, so Export must refuse as
    // well.
    EXPECT_FALSE(pExporter->Export(m_pScene));

    // A disk with just the room for the file takes it; one with less is full (the write seam: CI runs as root, so
    // a read-only folder would not stop it).
    ASSERT_TRUE(pExporter->Initialize(m_Folder.FilePathUtf8("fits.fbx").c_str()));
    ASSERT_TRUE(pExporter->Export(m_pScene));
    EXPECT_FALSE(pExporter->Export(nullptr)); // a file name but no scene
    const uint64_t uiSize = uint64_t(QFileInfo(m_Folder.FilePath("fits.fbx")).size());
    // Exactly the size of the finished file, the edge case: a limit reached but not passed must
    // not count as a full disk.
    CFbxBinaryWriter::SetWriteLimitForTests(uiSize);
    EXPECT_TRUE(pExporter->Export(m_pScene)) << pExporter->GetStatus().GetErrorString();
    // Removed so that the folder listing below can expect cube.fbx alone.
    QFile::remove(m_Folder.FilePath("fits.fbx"));
    // An export that fails has to leave a file of the same name as it was, so one with known
    // content is put there first.
    m_Folder.WriteFile("cube.fbx", "older file");
    // Far less than the scene needs, so the write breaks off after it has begun.
    CFbxBinaryWriter::SetWriteLimitForTests(200);
    ASSERT_TRUE(pExporter->Initialize(m_Folder.FilePathUtf8("cube.fbx").c_str()));
    EXPECT_FALSE(pExporter->Export(m_pScene));
    // The limit is static and would also hit the exports of later tests, so it is lifted before
    // the results are looked at.
    CFbxBinaryWriter::SetWriteLimitForTests(~uint64_t(0));
    EXPECT_TRUE(pExporter->GetStatus().Error());
    EXPECT_NE(std::string(pExporter->GetStatus().GetErrorString()).find("No space"), std::string::npos);
    EXPECT_EQ(CTempFolder::ReadFile(m_Folder.FilePath("cube.fbx")), QByteArray("older file"));
    // Besides the old file nothing may remain, neither a partial file nor a temporary one under
    // another name.
    EXPECT_EQ(QDir(m_Folder.Path()).entryList(QDir::Files), QStringList{"cube.fbx"});

    // A read-only folder, where the permissions hold (not for root).
    const QString strLocked = m_Folder.FilePath("locked");
    ASSERT_TRUE(QDir().mkpath(strLocked));
    QFile::setPermissions(strLocked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    if (!QFileInfo(strLocked).isWritable()) // root ignores the permissions; the write seam above covers it there
    {
        ASSERT_TRUE(pExporter->Initialize((strLocked + "/cube.fbx").toStdString().c_str()));
        EXPECT_FALSE(pExporter->Export(m_pScene));
        EXPECT_FALSE(QFile::exists(strLocked + "/cube.fbx"));
    }
    // Gives the write permission back, without which nothing inside the folder could be created or
    // removed.
    QFile::setPermissions(strLocked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Blender as an independent reader. One Blender run (it starts slowly) imports each file into an empty scene and
// prints one JSON line of what it made; a file named "export:<path>" instead has Blender write its own default cube
// there as binary FBX.
const char* const c_szBlenderReport = R"(import bpy, sys, json
from mathutils import Vector
for arg in sys.argv[sys.argv.index("--") + 1:]:
    bpy.ops.wm.read_factory_settings(use_empty=True)
    if arg.startswith("export:"):
        bpy.ops.mesh.primitive_cube_add()
        status = ",".join(bpy.ops.export_scene.fbx(filepath=arg[7:]))
        print("GV_JSON " + json.dumps({"file": arg, "status": status}))
        continue
    try:
        status = ",".join(bpy.ops.import_scene.fbx(filepath=arg))
    except Exception as error:
        status = "EXCEPTION " + str(error)
    objects = {}
    for ob in bpy.data.objects:
        o = {"type": ob.type, "parent": ob.parent.name if ob.parent else ""}
        if ob.type == 'MESH':
            me = ob.data
            world = [ob.matrix_world @ v.co for v in me.vertices]
            o.update(verts=len(me.vertices), polys=len(me.polygons), uv=[l.name for l in me.uv_layers],
                     colors=[a.name for a in getattr(me, "color_attributes", [])],
                     materials=[m.name for m in me.materials if m], custom_normals=bool(me.has_custom_normals),
                     groups=[g.name for g in ob.vertex_groups],
                     min=[min(p[k] for p in world) for k in range(3)] if world else [],
                     max=[max(p[k] for p in world) for k in range(3)] if world else [])
        if ob.type == 'ARMATURE':
            o["bones"] = [b.name for b in ob.data.bones]
        objects[ob.name] = o
    print("GV_JSON " + json.dumps({"file": arg, "status": status, "objects": objects,
                                   "images": [i.filepath for i in bpy.data.images]}))
)";

// What Blender made of each file, by the file's argument.
std::map<QString, QJsonObject> ImportWithBlender(const QString& strBlender, const CTempFolder& folder, const QStringList& aFiles,
                                                 std::string* pOutput)
{
    // Keyed by the argument as it was passed, the "export:" prefix included. The map stays empty
    // when Blender did not run, and the output is handed over in either case so that the caller
    // can print it.
    std::map<QString, QJsonObject> mapReports;
    const SBlenderRun run = RunBlender(strBlender, folder.FilePath("report.py"), c_szBlenderReport, aFiles);
    *pOutput = run.strOutput;
    if (!run.bRan)
        return mapReports;
    // Blender and its importer print lines of their own; only those with the script's marker are
    // reports.
    for (const QString& strLine : QString::fromStdString(run.strOutput).split('\n'))
        if (strLine.startsWith("GV_JSON "))
        {
            // The marker with its space is 8 characters long; the rest of the line is the JSON
            // text.
            const QJsonObject report = QJsonDocument::fromJson(strLine.mid(8).toUtf8()).object();
            mapReports[report["file"].toString()] = report;
        }
    return mapReports;
}

// Turns a JSON array of strings into a list. A missing value or one that is not an array gives an
// empty list, so a comparison fails instead of the test crashing.
QStringList Strings(const QJsonValue& value)
{
    QStringList aStrings;
    for (const QJsonValue& v : value.toArray())
        aStrings << v.toString();
    return aStrings;
}

// A macro and not a function, because GTEST_SKIP returns from the function it stands in, which
// must be the test itself. It also declares the variable in the test's scope, so it can be used
// once in a scope and not as the single statement after an if.
#define SKIP_WITHOUT_BLENDER(strBlender)                                                                                  \
    const QString strBlender = FindBlender();                                                                            \
    if (strBlender.isEmpty())                                                                                            \
    GTEST_SKIP() << "blender is not installed: the Blender import check is skipped"

TEST_F(FbxSceneExportTest, BlenderImportsTheCubeTheSkinnedMeshAndTheEmpties)
{
    SKIP_WITHOUT_BLENDER(strBlender);
    BuildCube();
    ASSERT_TRUE(Export("cube.fbx"));
    // Drops the cube so that the next file holds the strip alone. The temporary folder is not
    // touched, so cube.fbx is still there for the Blender run at the end.
    TearDown();
    SetUp();
    BuildSkinnedMesh();
    ASSERT_TRUE(Export("skinned.fbx"));
    TearDown();
    SetUp();
    FbxNode* pLodNode = FbxNode::Create(m_pScene, "Lod");
    m_pScene->GetRootNode()->AddChild(pLodNode);
    pLodNode->SetNodeAttribute(FbxLODGroup::Create(m_pScene, "Lod"));
    FbxNode* pCurveNode = FbxNode::Create(m_pScene, "Branch_Spine");
    // The curve hangs below the LOD node, not the root, so that the imported parent can be checked
    // as well.
    pLodNode->AddChild(pCurveNode);
    FbxNurbsCurve* pCurve = FbxNurbsCurve::Create(m_pScene, "Branch_Spine");
    pCurve->SetOrder(4);
    pCurve->SetDimension(FbxNurbsCurve::e3D);
    pCurve->InitControlPoints(4, FbxNurbsCurve::eOpen);
    for (int n = 0; n < 4; ++n)
        pCurve->SetControlPointAt(FbxVector4(0, 0, n), n);
    for (int n = 0; n < pCurve->GetKnotCount(); ++n)
        pCurve->GetKnotVector()[n] = n < 4 ? 0.0 : 1.0;
    pCurveNode->SetNodeAttribute(pCurve);
    ASSERT_TRUE(Export("empties.fbx"));

    std::string strOutput;
    const QStringList aFiles{m_Folder.FilePath("cube.fbx"), m_Folder.FilePath("skinned.fbx"), m_Folder.FilePath("empties.fbx")};
    auto mapReports = ImportWithBlender(strBlender, m_Folder, aFiles, &strOutput);
    // Asserted before the reports are used, as operator[] on the map would quietly add an empty
    // report for a missing file.
    ASSERT_EQ(mapReports.size(), 3u) << strOutput;
    for (const QString& strFile : aFiles)
        EXPECT_EQ(mapReports[strFile]["status"].toString(), "FINISHED") << strFile.toStdString() << "\n" << strOutput;

    // The cube: its corners shared, both UV sets, the colour set, the normals, the material and the texture's file.
    const QJsonObject cube = mapReports[aFiles[0]]["objects"].toObject()["Cube"].toObject();
    ASSERT_EQ(cube["type"].toString(), "MESH") << strOutput;
    EXPECT_EQ(cube["verts"].toInt(), 8);
    EXPECT_EQ(cube["polys"].toInt(), 6);
    EXPECT_EQ(Strings(cube["uv"]), (QStringList{"uv0", "blend_ao"}));
    EXPECT_TRUE(Strings(cube["colors"]).contains("color")) << Strings(cube["colors"]).join(",").toStdString();
    EXPECT_TRUE(cube["custom_normals"].toBool());
    EXPECT_EQ(Strings(cube["materials"]), QStringList{"Bark"});
    const QStringList aImages = Strings(mapReports[aFiles[0]]["images"]);
    ASSERT_EQ(aImages.size(), 1) << aImages.join(",").toStdString();
    // Only the end is compared, as the path Blender keeps may have a folder in front.
    EXPECT_TRUE(aImages[0].endsWith("bark.png")) << aImages[0].toStdString();

    // The skinned strip: an armature holding both limb bones, and one vertex group per bone on the mesh.
    const QJsonObject skinned = mapReports[aFiles[1]]["objects"].toObject();
    // Bones are gathered from every armature found, so the check does not depend on the name
    // Blender gives the armature object; sorting makes it independent of their order too.
    QStringList aBones;
    for (const QJsonValue& object : skinned)
        if (object.toObject()["type"].toString() == "ARMATURE")
            aBones += Strings(object.toObject()["bones"]);
    aBones.sort();
    EXPECT_EQ(aBones, (QStringList{"Bone_1_Start", "Bone_2_Start"})) << strOutput;
    const QJsonObject strip = skinned["Strip"].toObject();
    ASSERT_EQ(strip["type"].toString(), "MESH") << strOutput;
    QStringList aGroups = Strings(strip["groups"]);
    aGroups.sort();
    EXPECT_EQ(aGroups, (QStringList{"Bone_1_Start", "Bone_2_Start"}));

    // The LOD group and the curve, which Blender does not import as such, come in as empties.
    const QJsonObject empties = mapReports[aFiles[2]]["objects"].toObject();
    EXPECT_EQ(empties["Lod"].toObject()["type"].toString(), "EMPTY") << strOutput;
    EXPECT_EQ(empties["Branch_Spine"].toObject()["type"].toString(), "EMPTY") << strOutput;
    EXPECT_EQ(empties["Branch_Spine"].toObject()["parent"].toString(), "Lod");
}

TEST_F(FbxSceneExportTest, BlenderHonoursUnitsAndAxesAndWritesFilesTheReaderReads)
{
    SKIP_WITHOUT_BLENDER(strBlender);
    // A cube 2 units wide in feet: 0.6096 m.
    m_pScene->GetGlobalSettings().SetSystemUnit(FbxSystemUnit::Foot);
    BuildCube();
    ASSERT_TRUE(Export("foot.fbx"));
    // An asymmetric box, moved and turned, as written and converted to the Maya Y-up axes: one world box (in
    // metres: a unit is a centimetre here).
    const auto fnBox = [this](const char* szName, const FbxAxisSystem* pTarget) {
        TearDown();
        SetUp();
        FbxNode* pNode = BuildCube("Box");
        pNode->LclTranslation.Set(FbxDouble3(1.0, 2.0, 3.0));
        pNode->LclRotation.Set(FbxDouble3(0.0, 0.0, 30.0));
        FbxMesh* pMesh = pNode->GetMesh();
        for (int n = 0; n < 8; ++n)
        {
            const FbxVector4 p = pMesh->GetControlPoints()[n];
            // Corners at -1 and 1 move to -0.25 and 0.75 in x, -2.5 and 0.5 in y, -1 and 5 in z.
            // The box is then 1 by 3 by 6 and off-centre, so swapped or mirrored axes change its
            // world box.
            pMesh->SetControlPointAt(FbxVector4(p[0] * 0.5 + 0.25, p[1] * 1.5 - 1.0, p[2] * 3.0 + 2.0), n);
        }
        if (pTarget)
            pTarget->DeepConvertScene(m_pScene);
        return Export(szName);
    };
    ASSERT_TRUE(fnBox("max.fbx", nullptr));
    ASSERT_TRUE(fnBox("mayayup.fbx", &FbxAxisSystem::MayaYUp));

    std::string strOutput;
    const QString strBlenderCube = m_Folder.FilePath("blender.fbx");
    // The order matters, as the reports are picked by position below. The last argument asks
    // Blender to write a file, not to import one.
    const QStringList aFiles{m_Folder.FilePath("foot.fbx"), m_Folder.FilePath("max.fbx"), m_Folder.FilePath("mayayup.fbx"),
                             "export:" + strBlenderCube};
    auto mapReports = ImportWithBlender(strBlender, m_Folder, aFiles, &strOutput);
    ASSERT_EQ(mapReports.size(), 4u) << strOutput;
    for (const QString& strFile : aFiles)
        EXPECT_EQ(mapReports[strFile]["status"].toString(), "FINISHED") << strFile.toStdString() << "\n" << strOutput;

    const QJsonObject foot = mapReports[aFiles[0]]["objects"].toObject()["Cube"].toObject();
    // The script gives an empty list for a mesh without points, and a missing object gives one
    // too, so the size is checked before the elements are used.
    ASSERT_EQ(foot["min"].toArray().size(), 3) << strOutput;
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(foot["max"].toArray()[k].toDouble() - foot["min"].toArray()[k].toDouble(), 0.6096, 1e-5) << k;

    const QJsonObject max = mapReports[aFiles[1]]["objects"].toObject()["Box"].toObject();
    const QJsonObject mayaYUp = mapReports[aFiles[2]]["objects"].toObject()["Box"].toObject();
    ASSERT_EQ(max["min"].toArray().size(), 3) << strOutput;
    ASSERT_EQ(mayaYUp["min"].toArray().size(), 3) << strOutput;
    // The two files hold different coordinates and different axis settings; Blender has to bring
    // both to the same world box.
    for (const char* szEnd : {"min", "max"})
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(mayaYUp[szEnd].toArray()[k].toDouble(), max[szEnd].toArray()[k].toDouble(), 1e-6) << szEnd << " " << k;
    // The box is not a cube: a lost axis change would show in the extents.
    EXPECT_GT(max["max"].toArray()[2].toDouble() - max["min"].toArray()[2].toDouble(), 1.5 * (max["max"].toArray()[0].toDouble() - max["min"].toArray()[0].toDouble()));

    // Blender's own binary cube through the record reader.
    const QByteArray aHead = CTempFolder::ReadFile(strBlenderCube).left(23);
    EXPECT_EQ(aHead, QByteArray("Kaydara FBX Binary  \0\x1a\0", 23));
    // A file that the project's own writer did not make, so an error shared by writer and reader
    // cannot hide here.
    ASSERT_TRUE(m_Reader.ReadFile(strBlenderCube.toStdString())) << m_Reader.GetError();
    const SFbxRecord* pGeometry = nullptr;
    // Picked by kind and not by name, since the names are Blender's choice. The number of
    // properties is checked before the third is read, because this record comes from another
    // writer.
    for (const auto& [nId, pObject] : m_Reader.Objects())
        if (pObject->strName == "Geometry" && pObject->aProperties.size() > 2 && pObject->aProperties[2].strBytes == "Mesh")
            pGeometry = pObject;
    ASSERT_NE(pGeometry, nullptr);
    ASSERT_NE(pGeometry->Find("Vertices"), nullptr);
    EXPECT_EQ(pGeometry->Find("Vertices")->aProperties[0].aDoubles.size(), 8u * 3u);
    const std::vector<int64_t>& aCorners = pGeometry->Find("PolygonVertexIndex")->aProperties[0].aInts;
    // Each polygon ends in one negative index, so counting them counts the faces: six for a cube.
    EXPECT_EQ(std::count_if(aCorners.begin(), aCorners.end(), [](int64_t n) { return n < 0; }), 6);
}
} // namespace

// The FBX exporter's files read by outside programs: assimp (skipped when it is missing) and Blender (skipped with a
// message when it is not installed), compared with what the layer's record reader finds in the same files.
#include "AssimpRunner.h"
#include "BlenderRunner.h"
#include "FbxExportFixture.h"
#include "SampleTreeKit.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <cstring>
#include <set>

namespace
{
// What the record reader counts of the meshes in a file: (mesh, material) pairs with polygons, corners and
// polygons; and per mesh its control points, polygons and material names.
struct SFbxMeshCounts
{
        int nMeshMaterialPairs = 0;
        int nCorners = 0;
        int nPolygons = 0;
        struct SMesh
        {
                int nPoints = 0;
                int nPolygons = 0;
        };
        std::map<std::string, SMesh> mapMeshes; // by name; names of one batch kind repeat across levels
        // Per mesh with polygons: name, control points and the polygons whose corners are distinct points (the
        // others, which the geometry may hold where a branch tapers to a point, are dropped by Blender's import).
        std::multiset<std::pair<std::string, std::pair<int, int>>> setMeshes;
        std::set<std::string> setMaterials;
        std::set<std::string> setImages;
};

SFbxMeshCounts CountFbxMeshes(const CFbxFileView& view)
{
    SFbxMeshCounts counts;
    for (const SFbxRecord* pGeometry : view.Objects("Geometry", "Mesh"))
    {
        const std::string strName = CFbxFileView::Name(pGeometry);
        const std::vector<int64_t> anCorners = CFbxFileView::Ints(pGeometry, "PolygonVertexIndex");
        int nPolygons = 0;
        int nDistinct = 0;
        std::set<int64_t> setCorners;
        for (int64_t n : anCorners)
        {
            const bool bLast = n < 0;
            const size_t nBefore = setCorners.size();
            setCorners.insert(bLast ? -n - 1 : n);
            if (setCorners.size() == nBefore)
                setCorners.insert(-1); // a repeated corner marks the polygon
            if (bLast)
            {
                ++nPolygons;
                nDistinct += setCorners.count(-1) == 0;
                setCorners.clear();
            }
        }
        if (nPolygons == 0)
            continue;
        std::set<int64_t> setSlots;
        for (const SFbxRecord* pElement : pGeometry->FindAll("LayerElementMaterial"))
            for (int64_t n : CFbxFileView::Ints(pElement, "Materials"))
                setSlots.insert(n);
        counts.nMeshMaterialPairs += int(setSlots.size());
        counts.nCorners += int(anCorners.size());
        counts.nPolygons += nPolygons;
        const int nPoints = int(CFbxFileView::Doubles(pGeometry, "Vertices").size() / 3);
        counts.setMeshes.insert({strName, {nPoints, nDistinct}});
    }
    for (const SFbxRecord* pMaterial : view.Objects("Material"))
        counts.setMaterials.insert(CFbxFileView::Name(pMaterial));
    for (const SFbxRecord* pTexture : view.Objects("Texture"))
        counts.setImages.insert(pTexture->Find("FileName")->aProperties[0].strBytes);
    return counts;
}

// A textured tree in two batches ("Branches": a ring of quads on "Bark" with an image; "Twig": triangles on
// "Leaf"), with vertex colours, blends and occlusion, and bones: 1 from the base up, 2 continuing it, 3 of
// another owner off bone 1. With bOneMaterial every face is on "Bark" and there is no twig.
void BuildReaderKit(CTreeGeometryKit& kit, bool bOneMaterial)
{
    kit.AddMaterial(1, "Bark");
    kit.SetMapImage(1, eChannelColor, "textures/bark.png");
    kit.AddMaterial(2, "Leaf");
    STreeGeometryBatch& lod = kit.AddBatch("LOD0");
    STreeGeometryBatch& branches = kit.AddBatch("Branches", &lod);
    branches.AbsPosition[0] = branches.RelPosition[0] = 0.5f;
    const int nSides = 6;
    const int nRings = 5;
    for (int nRing = 0; nRing < nRings; ++nRing)
        for (int nSide = 0; nSide < nSides; ++nSide)
        {
            const float fAngle = 6.2831853f * float(nSide) / float(nSides);
            const int v = kit.AddVertex(branches, {0.3f * std::cos(fAngle), 0.3f * std::sin(fAngle), float(nRing)},
                                        {std::cos(fAngle), std::sin(fAngle), 0}, {float(nSide) / nSides, float(nRing)});
            kit.SetVertexExtras(branches, v, {0.2f, 0.4f, 0.6f, 1.0f}, 0.5f, 0.75f,
                                nRing < 2 ? 1 : (nSide < 3 ? 2 : 3));
        }
    for (int nRing = 0; nRing + 1 < nRings; ++nRing)
        for (int nSide = 0; nSide < nSides; ++nSide)
        {
            const int a = nRing * nSides + nSide;
            const int b = nRing * nSides + (nSide + 1) % nSides;
            kit.AddFace(branches, 1, {a, b, b + nSides, a + nSides});
        }
    if (!bOneMaterial)
    {
        STreeGeometryBatch& twig = kit.AddBatch("Twig", &branches);
        twig.AbsPosition[0] = 0.5f;
        twig.AbsPosition[2] = twig.RelPosition[2] = 2.0f;
        for (int i = 0; i < 4; ++i)
        {
            kit.AddVertex(twig, {0.5f + float(i % 2), 0.2f * float(i), 2.0f + float(i / 2)});
            kit.SetVertexExtras(twig, i, {1, 1, 1, 1}, 0, 1, 3);
        }
        kit.AddFace(twig, 2, {0, 1, 2});
        kit.AddFace(twig, 2, {1, 3, 2});
    }
    kit.AddBone(1, 0, {0, 0, 0}, {0, 0, 2}, 1);
    kit.AddBone(2, 1, {0, 0, 2}, {0, 0, 4}, 1);
    kit.AddBone(3, 1, {0, 0, 1}, {1, 0, 3}, 2);
    kit.Finish();
}

class FbxExporterReadersTest : public CFbxExportTest
{
};

TEST_F(FbxExporterReadersTest, AssimpReadsTheSampleTreeAndTheBones)
{
    const QString strAssimp = FindAssimp();
    if (strAssimp.isEmpty())
        GTEST_SKIP() << "assimp (package assimp-utils) is not installed: the external check is skipped";

    CSampleTreeKit sample(SSampleTreeRecipe::Small());
    ASSERT_TRUE(sample.GetErrors().empty()) << sample.GetErrors().front();
    sample.ComputeSynchronously();
    ASSERT_TRUE(sample.Export(Path("tree.fbx")));
    ASSERT_TRUE(Read("tree.fbx"));
    const SFbxMeshCounts counts = CountFbxMeshes(m_view);
    ASSERT_GT(counts.nPolygons, 0);
    SAssimpReport sReport = ReadWithAssimp(strAssimp, m_folder.FilePath("tree.fbx"));
    ASSERT_TRUE(sReport.bRan) << sReport.strText;
    EXPECT_EQ(sReport.nMeshes, counts.nMeshMaterialPairs) << sReport.strText;
    EXPECT_EQ(sReport.nVertices, counts.nCorners);
    EXPECT_EQ(sReport.nFaces, counts.nPolygons);

    SExportSettings sSettings = Settings();
    sSettings.IncludeBones = true;
    CTreeGeometryKit kit(sSettings);
    BuildReaderKit(kit, true);
    ASSERT_TRUE(Export(kit.Geometry(), "bones.fbx"));
    ASSERT_TRUE(Read("bones.fbx"));
    const size_t nClusters = m_view.Objects("Deformer", "Cluster").size();
    ASSERT_GE(nClusters, 3u);
    sReport = ReadWithAssimp(strAssimp, m_folder.FilePath("bones.fbx"));
    ASSERT_TRUE(sReport.bRan) << sReport.strText;
    EXPECT_EQ(sReport.nMeshes, 1) << sReport.strText;
    EXPECT_EQ(sReport.nBones, int(nClusters)) << sReport.strText;
}

// Imports each file into an empty scene and prints one JSON line of what it made. An argument
// "cache|<fbx>|<object>|<pc2>|<frame>" instead imports the file, puts a Mesh Cache modifier (PC2, start frame 0) on
// the object and reports the evaluated local vertex positions at that frame.
const char* const c_szFbxExporterBlenderScript = R"(import bpy, sys, json
for arg in sys.argv[sys.argv.index("--") + 1:]:
    bpy.ops.wm.read_factory_settings(use_empty=True)
    parts = arg.split("|")
    path = parts[1] if parts[0] == "cache" else arg
    try:
        status = ",".join(bpy.ops.import_scene.fbx(filepath=path))
    except Exception as error:
        status = "EXCEPTION " + str(error)
    if parts[0] == "cache":
        ob = bpy.data.objects[parts[2]]
        mod = ob.modifiers.new("cache", 'MESH_CACHE')
        mod.cache_format = 'PC2'
        mod.filepath = parts[3]
        mod.frame_start = 0
        bpy.context.scene.frame_set(int(parts[4]))
        ev = ob.evaluated_get(bpy.context.evaluated_depsgraph_get())
        print("GV_JSON " + json.dumps({"file": arg, "status": status, "points": [list(v.co) for v in ev.data.vertices]}))
        continue
    objects = {}
    for ob in bpy.data.objects:
        o = {"type": ob.type, "parent": ob.parent.name if ob.parent else ""}
        if ob.type == 'MESH':
            me = ob.data
            world = [ob.matrix_world @ v.co for v in me.vertices]
            o.update(verts=len(me.vertices), polys=len(me.polygons), uv=[l.name for l in me.uv_layers],
                     colors=[a.name for a in getattr(me, "color_attributes", [])],
                     materials=[m.name for m in me.materials if m], groups=[g.name for g in ob.vertex_groups],
                     min=[min(p[k] for p in world) for k in range(3)] if world else [],
                     max=[max(p[k] for p in world) for k in range(3)] if world else [])
        if ob.type == 'ARMATURE':
            o["bones"] = [b.name for b in ob.data.bones]
        objects[ob.name] = o
    print("GV_JSON " + json.dumps({"file": arg, "status": status, "objects": objects,
                                   "images": [i.filepath for i in bpy.data.images]}))
)";

QStringList JsonStrings(const QJsonValue& value)
{
    QStringList aStrings;
    for (const QJsonValue& v : value.toArray())
        aStrings << v.toString();
    aStrings.sort();
    return aStrings;
}

// Blender numbers repeated object names "Name.001": the batch name without that suffix.
std::string BaseObjectName(const QString& strName)
{
    QString strBase = strName;
    strBase.remove(QRegularExpression("\\.[0-9]{3}$"));
    return strBase.toStdString();
}

// The PC2 frame as the test reads it: x, y, z per point.
std::vector<float> ReadPc2Frame(const QString& strPath, int nFrame)
{
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray a = file.readAll();
    int32_t nPoints = 0;
    if (a.size() < 32)
        return {};
    std::memcpy(&nPoints, a.constData() + 16, 4);
    const qsizetype nStart = 32 + qsizetype(nFrame) * nPoints * 12;
    if (nPoints <= 0 || a.size() < nStart + nPoints * 12)
        return {};
    std::vector<float> af(size_t(nPoints) * 3);
    std::memcpy(af.data(), a.constData() + nStart, af.size() * 4);
    return af;
}

class CMovingFrames : public CTreeGeometryFrameSource
{
    public:
        bool HasFrame(int32_t nFrame) override { return nFrame < 10; }
        void FillPositions(int32_t nFrame, int32_t, const STreeGeometryBatch&, std::vector<OxaVec3>& vecPositions) override
        {
            for (size_t i = 0; i < vecPositions.size(); ++i)
                vecPositions[i] = OxaVec3(vecPositions[i].x + 0.05f * float(nFrame), vecPositions[i].y,
                                          vecPositions[i].z * (1.0f + 0.1f * float(nFrame)));
        }
};

TEST_F(FbxExporterReadersTest, BlenderImportsMeshesBonesAxesAndCaches)
{
    const QString strBlender = FindBlender();
    if (strBlender.isEmpty())
        GTEST_SKIP() << "blender is not installed: the Blender import check is skipped";

    // The kit in four variants: bones off and on, scene converted to Y up or kept Z up.
    struct SVariant
    {
        const char* szFile;
        bool bBones;
        int32_t nAxis;
    };
    const SVariant aVariants[] = {{"kit.fbx", false, 2}, {"kit_yup.fbx", false, 0}, {"kit_bones.fbx", true, 2},
                                  {"kit_bones_yup.fbx", true, 0}};
    for (const SVariant& v : aVariants)
    {
        SExportSettings sSettings = Settings();
        sSettings.IncludeBones = v.bBones;
        sSettings.FBXAxis = v.nAxis;
        CTreeGeometryKit kit(sSettings);
        BuildReaderKit(kit, false);
        ASSERT_TRUE(Export(kit.Geometry(), v.szFile));
    }
    CSampleTreeKit sample(SSampleTreeRecipe::Small());
    sample.ComputeSynchronously();
    ASSERT_TRUE(sample.Export(Path("sample.fbx")));
    // Wind frames in a PC2 cache.
    SExportSettings sWind = Settings();
    sWind.AnimationWind = true;
    sWind.FBXCacheFormat = 2;
    CTreeGeometryKit windKit(sWind);
    BuildReaderKit(windKit, true);
    CMovingFrames frames;
    windKit.Geometry().SetFrameSource(&frames);
    ASSERT_TRUE(Export(windKit.Geometry(), "wind.fbx"));
    const QString strPc2 = m_folder.FilePath("wind_fpc/Branches/Branches.pc2");

    QStringList aFiles;
    for (const SVariant& v : aVariants)
        aFiles << m_folder.FilePath(v.szFile);
    aFiles << m_folder.FilePath("sample.fbx");
    const QString strCacheArg = "cache|" + m_folder.FilePath("wind.fbx") + "|Branches|" + strPc2 + "|7";
    aFiles << strCacheArg;

    const SBlenderRun run = RunBlender(strBlender, m_folder.FilePath("report.py"), c_szFbxExporterBlenderScript, aFiles);
    ASSERT_TRUE(run.bRan) << run.strOutput;
    std::map<QString, QJsonObject> mapReports;
    for (const QString& strLine : QString::fromStdString(run.strOutput).split('\n'))
        if (strLine.startsWith("GV_JSON "))
        {
            const QJsonObject report = QJsonDocument::fromJson(strLine.mid(8).toUtf8()).object();
            mapReports[report["file"].toString()] = report;
        }
    ASSERT_EQ(mapReports.size(), size_t(aFiles.size())) << run.strOutput;
    for (const QString& strFile : aFiles)
        EXPECT_EQ(mapReports[strFile]["status"].toString(), "FINISHED") << strFile.toStdString() << "\n" << run.strOutput;

    // Meshes, layers, colours, materials and images as the record reader finds them, for the kit and the tree.
    for (const QString& strFile : {m_folder.FilePath("kit.fbx"), m_folder.FilePath("kit_bones.fbx"), m_folder.FilePath("sample.fbx")})
    {
        SCOPED_TRACE(strFile.toStdString());
        ASSERT_TRUE(m_view.Read(strFile.toStdString()));
        const SFbxMeshCounts counts = CountFbxMeshes(m_view);
        const QJsonObject objects = mapReports[strFile]["objects"].toObject();
        std::multiset<std::pair<std::string, std::pair<int, int>>> setBlender;
        std::set<std::string> setMaterials;
        for (auto it = objects.begin(); it != objects.end(); ++it)
        {
            const QJsonObject o = it.value().toObject();
            if (o["type"].toString() != "MESH" || o["polys"].toInt() == 0)
                continue;
            setBlender.insert({BaseObjectName(it.key()), {o["verts"].toInt(), o["polys"].toInt()}});
            EXPECT_EQ(JsonStrings(o["uv"]), (QStringList{"blend_ao", "uv0"})) << it.key().toStdString();
            EXPECT_TRUE(JsonStrings(o["colors"]).contains("color")) << it.key().toStdString();
            for (const QString& strMaterial : JsonStrings(o["materials"]))
                setMaterials.insert(BaseObjectName(strMaterial));
        }
        EXPECT_EQ(setBlender, counts.setMeshes) << run.strOutput;
        for (const std::string& strMaterial : setMaterials)
            EXPECT_EQ(counts.setMaterials.count(strMaterial), 1u) << strMaterial;
        std::set<std::string> setImages;
        for (const QString& strImage : JsonStrings(mapReports[strFile]["images"]))
            setImages.insert(strImage.section('/', -1).toStdString());
        std::set<std::string> setExpected;
        for (const std::string& strImage : counts.setImages)
            setExpected.insert(QString::fromStdString(strImage).section('/', -1).toStdString());
        EXPECT_EQ(setImages, setExpected);
    }
    EXPECT_TRUE(mapReports[m_folder.FilePath("kit.fbx")]["objects"].toObject().contains("Twig"));

    // The armature holds the limb nodes as bones; the mesh has a vertex group per bone it is weighted to. The
    // lone top-level bone's start node is the root skeleton "Root": the armature object, not a bone, with no group.
    ASSERT_TRUE(m_view.Read(Path("kit_bones.fbx")));
    QStringList aLimbs;
    for (const SFbxRecord* pAttribute : m_view.Objects("NodeAttribute", "LimbNode"))
        for (const SFbxRecord* pModel : m_view.Destinations(pAttribute, "Model"))
            aLimbs << QString::fromStdString(CFbxFileView::Name(pModel));
    aLimbs.sort();
    QStringList aWeighted;
    for (const std::string& strLink : m_view.ClusterLinks("Branches"))
        if (strLink != "Root")
            aWeighted << QString::fromStdString(strLink);
    aWeighted.sort();
    aWeighted.removeDuplicates();
    const QJsonObject bones = mapReports[m_folder.FilePath("kit_bones.fbx")]["objects"].toObject();
    ASSERT_EQ(bones["Root"].toObject()["type"].toString(), "ARMATURE") << run.strOutput;
    EXPECT_EQ(JsonStrings(bones["Root"].toObject()["bones"]), aLimbs);
    EXPECT_EQ(JsonStrings(bones["Branches"].toObject()["groups"]), aWeighted);
    EXPECT_FALSE(aWeighted.isEmpty());

    // One world box whatever the axes the file is written in, with or without bones.
    const QJsonObject reference = mapReports[aFiles[0]]["objects"].toObject()["Branches"].toObject();
    for (int n = 1; n < 4; ++n)
    {
        SCOPED_TRACE(aVariants[n].szFile);
        const QJsonObject branches = mapReports[aFiles[n]]["objects"].toObject()["Branches"].toObject();
        for (const char* szCorner : {"min", "max"})
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(branches[szCorner].toArray()[k].toDouble(), reference[szCorner].toArray()[k].toDouble(), 1e-5)
                    << szCorner << " " << k;
    }

    // The Mesh Cache modifier replays frame 7 of the PC2 file on the imported mesh.
    const std::vector<float> afFrame = ReadPc2Frame(strPc2, 7);
    const QJsonArray points = mapReports[strCacheArg]["points"].toArray();
    ASSERT_EQ(size_t(points.size()) * 3, afFrame.size()) << run.strOutput;
    ASSERT_FALSE(afFrame.empty());
    for (qsizetype i = 0; i < points.size(); ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(points[i].toArray()[k].toDouble(), afFrame[size_t(i) * 3 + size_t(k)], 1e-5) << i << " " << k;
}
} // namespace

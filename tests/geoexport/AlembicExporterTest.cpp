// The Alembic exporter read back with the layer's reader: the archive and its side file, the batch transforms and
// meshes with their parameters and face sets, the leaf meshes and leaf groups, the spines, animation frames with
// their placeholders, and what a cancel, a failed write or a second thread count leaves.
#include "RecordingSysApp.h"
#include "SampleTreeKit.h"
#include "ScopedThreadCount.h"
#include "TempFolder.h"
#include "TreeGeometryKit.h"
#include "alembic/AlembicReader.h"
#include "assets/MeshRecords.h"
#include "geoexport/TreeGeometryExportAlembic.h"
#include "geometry/UnwrapEntry.h"
#include "geometry/UnwrapPlacement.h"
#include "model/TreeModel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

namespace AlembicExporterTestKit
{
// Picks the exporter by the name's extension. The cast to a reference throws std::bad_cast if
// another kind of exporter answers for ".abc". Tests call this afresh for Export and again for
// IsIdle, so both calls must reach the same exporter object.
CTreeGeometryAlembicExporter& Exporter()
{
    return dynamic_cast<CTreeGeometryAlembicExporter&>(*CTreeGeometryExporter::FindExporter("tree.abc"));
}

bool Exists(const std::string& strPath)
{
    return QFileInfo::exists(QString::fromStdString(strPath));
}

// The property of an object; a failure and an empty property when either is missing.
const SAlembicProperty& Prop(const CAlembicReader& reader, const std::string& strObject, const std::string& strPath)
{
    // Static, because the function returns a reference that must outlive the call. The check below
    // is an EXPECT and not an ASSERT, since a fatal assertion can only stand in a function that
    // returns void.
    static const SAlembicProperty s_missing;
    const SAlembicObject* pObject = reader.FindObject(strObject);
    const SAlembicProperty* p = pObject != nullptr ? pObject->Property(strPath) : nullptr;
    EXPECT_NE(p, nullptr) << strObject << " " << strPath;
    return p != nullptr ? *p : s_missing;
}

// Gives the names in the order the reader stores them, and the tests compare that order too. A
// missing object gives an empty list without a failure of its own; the caller's comparison with
// the expected names then fails.
std::vector<std::string> ChildNames(const CAlembicReader& reader, const std::string& strObject)
{
    std::vector<std::string> vecNames;
    if (const SAlembicObject* pObject = reader.FindObject(strObject))
        for (const SAlembicObject& child : pObject->aChildren)
            vecNames.push_back(child.strName);
    return vecNames;
}

// Frames decided by the test: HasFrame runs a step of the test's own before each frame, and every position is
// raised by the frame number (z) so that the frames differ.
class CScriptedFrames : public CTreeGeometryFrameSource
{
    public:
        // The step is optional: an empty std::function would throw when called, so HasFrame tests
        // it first.
        CScriptedFrames(int32_t nFrames, std::function<void(int32_t)> fnBeforeFrame = nullptr)
            : m_nFrames(nFrames), m_fnBeforeFrame(std::move(fnBeforeFrame))
        {
        }
        // The step runs before the answer is returned, so what it adds to the tree is there when
        // that frame is exported. It does not run for the first number past the end: with 6
        // frames, HasFrame(6) only returns false.
        bool HasFrame(int32_t nFrame) override
        {
            if (nFrame < m_nFrames && m_fnBeforeFrame)
                m_fnBeforeFrame(nFrame);
            return nFrame < m_nFrames;
        }
        // Adds to the positions already in the vector and does not set them, so frame 0 stays as
        // it was. A point at z = 0 has z = 59 on frame 59, which lets a test tell from one number
        // which frame a sample holds.
        void FillPositions(int32_t nFrame, int32_t, const STreeGeometryBatch&, std::vector<OxaVec3>& vecPositions) override
        {
            for (OxaVec3& p : vecPositions)
                p.z += float(nFrame);
        }

    private:
        int32_t m_nFrames;
        std::function<void(int32_t)> m_fnBeforeFrame;
};

class AlembicExporterTest : public ::testing::Test
{
    protected:
        std::string Path(const char* szName) const { return m_folder.FilePathUtf8(szName); }
        // A failed export returns false without recording a failure, so callers wrap the call in
        // ASSERT_TRUE; a failed read is reported here with the reader's error. Prop and FindObject
        // results point into m_reader, which each call reads anew, so look them up again after
        // every export.
        bool ExportAndRead(CTreeGeometryKit& kit, const char* szName)
        {
            if (!Exporter().Export(&kit.Geometry(), Path(szName)))
                return false;
            const bool bRead = m_reader.ReadFile(Path(szName));
            EXPECT_TRUE(bRead) << m_reader.GetError();
            EXPECT_TRUE(Exporter().IsIdle());
            return bRead;
        }
        // A root "Tree" with one level of one triangle on material 0 "Bark".
        static void FillTree(CTreeGeometryKit& kit)
        {
            // The root's name is the first part of the object paths the tests look up, such as
            // "/Tree/LOD0/LOD0_Shape". The level made here is the root's child 0, which several
            // tests fetch to add to it.
            kit.FillTiny();
            kit.Geometry().RootBatch.Name = "Tree";
        }

        CTempFolder m_folder;
        CRecordingSysApp m_sysApp;
        // Declared after m_sysApp because it is built from it. Members are destroyed in reverse
        // order, so the scope ends while the object it refers to still exists.
        CSysAppScope m_sysAppScope{m_sysApp};
        CAlembicReader m_reader;
};

// A mesh asset of the model with one triangle per level.
void AddTriangleMesh(CTreeModel& model, int nId, std::string strName)
{
    // FindMesh gives a pointer to const, hence the cast to fill the new mesh in place. The ASSERT
    // below leaves this helper only, not the test that called it.
    CAssets& assets = model.GetAssets();
    assets.AddMesh(strName, nId);
    CAssets::SMesh* pMesh = const_cast<CAssets::SMesh*>(assets.FindMesh(nId));
    ASSERT_NE(pMesh, nullptr);
    pMesh->Embedded = true;
    // Fills the detail levels the mesh already has and adds none. The leaf test needs levels 0 and
    // 1. The indices 0, 1, 2 are what it later expects back with reversed winding.
    for (SMeshLod& lod : pMesh->Lods)
    {
        lod.Vertices.resize(3);
        lod.Vertices[1].Position = {1, 0, 0};
        lod.Vertices[2].Position = {0, 1, 0};
        lod.Indices = {0, 1, 2};
    }
}
} // namespace AlembicExporterTestKit

using namespace AlembicExporterTestKit;

TEST_F(AlembicExporterTest, ArchiveSideFileSamplingAndRefusals)
{
    // The folder has to exist before the export: the end of this test shows that a missing one is
    // refused and not created.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Path("dir"))));
    {
        CTreeGeometryKit kit;
        FillTree(kit);
        ASSERT_TRUE(ExportAndRead(kit, "dir/tree.abc"));
        EXPECT_TRUE(Exists(Path("dir/tree.gvmat")));
        EXPECT_EQ(ChildNames(m_reader, "/"), std::vector<std::string>{"Tree"});
        EXPECT_EQ(ChildNames(m_reader, "/Tree/LOD0"), std::vector<std::string>{"LOD0_Shape"});
        // Alembic archives have a default time sampling at index 0, so the exporter's own, one
        // cycle of 1/30 s, is at index 1. The points must refer to 1 even in this export without
        // animation.
        ASSERT_EQ(m_reader.GetTimeSamplings().size(), 2u);
        EXPECT_DOUBLE_EQ(m_reader.GetTimeSamplings()[1].dTimePerCycle, 1.0 / 30.0);
        EXPECT_EQ(Prop(m_reader, "/Tree/LOD0/LOD0_Shape", ".geom/P").uiTimeSampling, 1u);
        // Without extra attributes the mesh has no per-face tables.
        EXPECT_EQ(m_reader.FindObject("/Tree/LOD0/LOD0_Shape")->Property(".geom/.arbGeomParams/geom_type"), nullptr);
    }
    {
        CTreeGeometryKit kit;
        FillTree(kit);
        // A path without an extension still gives a side file: ".gvmat" is appended when there is
        // no extension to replace.
        ASSERT_TRUE(Exporter().Export(&kit.Geometry(), Path("tree")));
        EXPECT_TRUE(Exists(Path("tree.gvmat")));
    }
    // A frame rate of 0 or not a number with wind: a warning and nothing written; without animation 0 is harmless.
    for (const float fRate : {0.0f, std::numeric_limits<float>::quiet_NaN()})
    {
        // Both rates are needed: NaN compares false with every number, so a test such as "rate <=
        // 0" would catch 0 but not NaN.
        SExportSettings sSettings = CTreeGeometryKit::MakeSettings();
        sSettings.AnimationWind = true;
        sSettings.AnimationFPS = fRate;
        CTreeGeometryKit kit(sSettings);
        FillTree(kit);
        // Drops the text printed so far, so that the warning from the first rate cannot satisfy
        // the check for the second.
        m_sysApp.Clear();
        EXPECT_FALSE(Exporter().Export(&kit.Geometry(), Path("rate.abc")));
        EXPECT_NE(m_sysApp.GetPrintedText().find("<warning>"), std::string::npos);
        EXPECT_FALSE(Exists(Path("rate.abc")));
        EXPECT_FALSE(Exists(Path("rate.gvmat")));
        EXPECT_TRUE(Exporter().IsIdle());
    }
    {
        SExportSettings sSettings = CTreeGeometryKit::MakeSettings();
        sSettings.AnimationFPS = 0.0f;
        CTreeGeometryKit kit(sSettings);
        FillTree(kit);
        EXPECT_TRUE(Exporter().Export(&kit.Geometry(), Path("still.abc")));
    }
    // A folder that does not exist.
    CTreeGeometryKit kit;
    FillTree(kit);
    EXPECT_FALSE(Exporter().Export(&kit.Geometry(), Path("missing/tree.abc")));
    EXPECT_FALSE(Exists(Path("missing/tree.abc")));
    EXPECT_TRUE(Exporter().IsIdle());
}

TEST_F(AlembicExporterTest, MeshCornersParametersAndFaceSets)
{
    CSampleTreeKit sample(SSampleTreeRecipe::Trunk());
    for (const bool bColors : {false, true})
    {
        SCOPED_TRACE(bColors);
        // The color flag belongs to the model and not to the export settings, so the sample is
        // changed and attached again to a new kit on each pass.
        sample.Model().m_bComputeVertexColors = bColors;
        CTreeGeometryKit kit;
        kit.AttachModel(&sample.Model());
        const float afScale2[3][3] = {{2, 0, 0}, {0, 2, 0}, {0, 0, 2}};
        kit.SetAxisMatrix(afScale2);
        kit.AddMaterial(2, "Mat2");
        kit.AddMaterial(5, "Mat5");
        kit.Geometry().RootBatch.Name = "Tree";
        STreeGeometryBatch& level = kit.AddBatch("LOD0");
        // The two positions have separate uses: the absolute one is subtracted from the vertices,
        // the relative one becomes the batch's transform. Both are 1 in x here, and vertex 0 also
        // lies at x = 1, so it ends at the local origin.
        level.AbsPosition[0] = 1.0f;
        level.RelPosition[0] = 1.0f;
        // The normals have length 3, so an exporter that only copied them would fail the unit
        // check. The last one is zero to cover the case where there is no length to divide by.
        for (int i = 0; i < 7; ++i)
            kit.AddVertex(level, {1.0f + float(i), float(i % 2), 0.0f}, i == 6 ? OxaVec3(0, 0, 0) : OxaVec3(0, 0, 3),
                          {0.1f * float(i), 0.0f});
        kit.SetVertexExtras(level, 1, {0.2f, 0.4f, 0.6f, 1.0f}, 0.5f, 0.25f, 0);
        // A quad, a triangle, and a quad that loses its fourth corner below. That edit goes
        // through back(), so it must directly follow the third AddFace.
        kit.AddFace(level, 5, {0, 1, 2, 3});
        kit.AddFace(level, 5, {4, 5, 6});
        kit.AddFace(level, 5, {0, 2, 4, 6});
        // A fourth point but no fourth vertex: a triangle.
        level.FacesByMaterial[5].back().Vertices[3] = -1;
        kit.Finish();
        ASSERT_TRUE(ExportAndRead(kit, "mesh.abc"));

        const std::string strMesh = "/Tree/LOD0/LOD0_Shape";
        // The counts add up to 10, the length of both index lists below.
        EXPECT_EQ(Prop(m_reader, strMesh, ".geom/.faceCounts").Integers(0), (std::vector<int64_t>{4, 3, 3}));
        // Each face is written with its corners in reverse order: 0, 1, 2, 3 becomes 3, 2, 1, 0.
        // The shortened quad 0, 2, 4 becomes 4, 2, 0, and its old corner 6 must not appear.
        EXPECT_EQ(Prop(m_reader, strMesh, ".geom/.faceIndices").Integers(0),
                  (std::vector<int64_t>{3, 2, 1, 0, 6, 5, 4, 4, 2, 0}));
        // The texture coordinates are stored per vertex, so their indices must be reversed exactly
        // as the face indices are. Otherwise the corners would pick up each other's coordinates.
        EXPECT_EQ(Prop(m_reader, strMesh, ".geom/uv/.indices").Integers(0),
                  (std::vector<int64_t>{3, 2, 1, 0, 6, 5, 4, 4, 2, 0}));
        // Points relative to the batch origin, through the export axes (scale 2).
        const std::vector<double> vecPoints = Prop(m_reader, strMesh, ".geom/P").Numbers(0);
        ASSERT_EQ(vecPoints.size(), 21u);
        // Vertex 1 is at (2, 1, 0); less the origin (1, 0, 0) it is (1, 1, 0), and the axis scale
        // of 2 makes it (2, 2, 0).
        EXPECT_EQ(std::vector<double>(vecPoints.begin() + 3, vecPoints.begin() + 6), (std::vector<double>{2, 2, 0}));
        // The offset passes through the same axes as the points: a relative x of 1 becomes 2. If
        // only one of the two were scaled, the batch would be misplaced against its parent.
        EXPECT_EQ(Prop(m_reader, "/Tree/LOD0", ".xform/.vals").Numbers(0), (std::vector<double>{2, 0, 0}));
        // Normals unit after the scale; a zero normal stays zero.
        const std::vector<double> vecNormals = Prop(m_reader, strMesh, ".geom/N/.vals").Numbers(0);
        ASSERT_EQ(vecNormals.size(), 21u);
        EXPECT_EQ(std::vector<double>(vecNormals.begin(), vecNormals.begin() + 3), (std::vector<double>{0, 0, 1}));
        EXPECT_EQ(std::vector<double>(vecNormals.end() - 3, vecNormals.end()), (std::vector<double>{0, 0, 0}));
        const std::vector<double> vecBlendAo = Prop(m_reader, strMesh, ".geom/.arbGeomParams/blend_ao/.vals").Numbers(0);
        ASSERT_EQ(vecBlendAo.size(), 21u);
        EXPECT_EQ(std::vector<double>(vecBlendAo.begin() + 3, vecBlendAo.begin() + 6),
                  (std::vector<double>{0.5, 0.25, 0}));
        // Looked up directly and not through Prop, because on the pass without colors the property
        // must be absent, and Prop would report that as a failure.
        const SAlembicObject* pMesh = m_reader.FindObject(strMesh);
        ASSERT_NE(pMesh, nullptr);
        EXPECT_EQ(pMesh->Property(".geom/.arbGeomParams/color") != nullptr, bColors);
        if (bColors)
        {
            // Colors are stored as three numbers per vertex, so index 4 is the green of vertex 1,
            // set to 0.4 above. The tolerance is there because 0.4 has no exact float value.
            EXPECT_NEAR(Prop(m_reader, strMesh, ".geom/.arbGeomParams/color/.vals").Numbers(0).at(4), 0.4, 1e-6);
        }

        // One face set per material: material 2 has none of the batch's faces.
        EXPECT_EQ(ChildNames(m_reader, strMesh), (std::vector<std::string>{"Mat2SG", "Mat5SG"}));
        // A material without faces still gets its face set, with an empty list. The entries in
        // these lists are face numbers within the mesh: 0, 1, 2 are the three faces of material 5.
        EXPECT_TRUE(Prop(m_reader, strMesh + "/Mat2SG", ".faceset/.faces").Integers(0).empty());
        EXPECT_EQ(Prop(m_reader, strMesh + "/Mat5SG", ".faceset/.faces").Integers(0), (std::vector<int64_t>{0, 1, 2}));
        EXPECT_EQ(Prop(m_reader, strMesh + "/Mat5SG", ".material.assign").Strings(0),
                  std::vector<std::string>{"/Materials/Mat5"});
    }
}

TEST_F(AlembicExporterTest, FramesPlaceholdersAndTransforms)
{
    // Wind for 2 s at 30 fps, scripted: frame 0 full, frames 1 to 59 positions and velocities only.
    {
        SExportSettings sSettings = CTreeGeometryKit::MakeSettings();
        sSettings.AnimationWind = true;
        sSettings.CacheVelocities = true;
        CTreeGeometryKit kit(sSettings);
        FillTree(kit);
        kit.Geometry().FrameCount = 60;
        CScriptedFrames frames(60);
        // The source is passed by address, so it must stay alive until the export has returned.
        kit.Geometry().SetFrameSource(&frames);
        ASSERT_TRUE(ExportAndRead(kit, "wind.abc"));
        const std::string strMesh = "/Tree/LOD0/LOD0_Shape";
        const SAlembicProperty& points = Prop(m_reader, strMesh, ".geom/P");
        EXPECT_EQ(points.uiNumSamples, 60u);
        // Index 2 is the z of the first point: 0 at rest, plus 59 from the script on the last
        // frame.
        EXPECT_EQ(points.Numbers(59)[2], 59.0);
        EXPECT_EQ(Prop(m_reader, strMesh, ".geom/.velocities").uiNumSamples, 60u);
        // The faces do not change under wind, so the indices, the blend values and the face sets
        // are stored once, while the positions and velocities have 60 samples.
        EXPECT_TRUE(Prop(m_reader, strMesh, ".geom/.faceIndices").IsConstant());
        EXPECT_EQ(Prop(m_reader, strMesh, ".geom/.arbGeomParams/blend_ao/.vals").uiNumSamples, 1u);
        EXPECT_EQ(Prop(m_reader, strMesh + "/BarkSG", ".faceset/.faces").uiNumSamples, 1u);
        // Every transform is sampled once per frame.
        EXPECT_EQ(Prop(m_reader, "/Tree/LOD0", ".xform/.vals").uiNumSamples, 60u);
    }
    // Growth: batches appear on frames 1, 3 and 5; no translation samples, identity placeholders before an object's
    // first frame (F - 1 of them), every frame full, velocities the growth velocity times the rate.
    SExportSettings sSettings = CTreeGeometryKit::MakeSettings();
    sSettings.AnimationGrowth = true;
    sSettings.CacheVelocities = true;
    sSettings.IncludeBranchSpines = true;
    CTreeGeometryKit kit(sSettings);
    FillTree(kit);
    STreeGeometryBatch& level = *kit.Geometry().RootBatch.Children.at(0);
    // Given per frame, while the archive stores it per second: 0.5 at 30 frames per second is read
    // back as 15 at the end of this test.
    level.Vertices[0].GrowthVelocity[2] = 0.5f;
    // Adds a child batch under the level while the export is running. The level is held through a
    // pointer in its parent's list, so the captured reference stays valid as its own children grow
    // in number.
    const auto addBatch = [&kit, &level](const char* szName) {
        STreeGeometryBatch& batch = kit.AddBatch(szName, &level);
        kit.AddVertex(batch, {0, 0, 1});
        kit.AddVertex(batch, {1, 0, 1});
        kit.AddVertex(batch, {0, 1, 1});
        kit.AddFace(batch, 0, {0, 1, 2});
        for (int i = 0; i < 5; ++i)
            kit.AddSpinePoint(batch, {0, 0, float(i)}, 0.5f);
    };
    // Six frames, 0 to 5. This part sets no FrameCount of its own as the wind part does; the
    // script stops the export by returning false for frame 6.
    CScriptedFrames frames(6, [&](int32_t nFrame) {
        if (nFrame == 1)
            addBatch("First");
        else if (nFrame == 3)
            addBatch("Third");
        else if (nFrame == 5)
            addBatch("Fifth");
    });
    kit.Geometry().SetFrameSource(&frames);
    ASSERT_TRUE(ExportAndRead(kit, "growth.abc"));
    EXPECT_EQ(ChildNames(m_reader, "/Tree/LOD0"), (std::vector<std::string>{"LOD0_Shape", "First", "Third", "Fifth"}));
    EXPECT_EQ(Prop(m_reader, "/Tree/LOD0", ".xform").aChildren.size(), 0u); // present from frame 0: no sample
    // The second number is the first frame less one. "Third" has 2 placeholders and the frames 3,
    // 4 and 5; "Fifth" has 4 and the frame 5; "First" has none and the frames 1 to 5. So all three
    // meshes have 5 samples, whereas the level, there from frame 0, has 6.
    for (const auto& [szName, nPlaceholders] : {std::pair{"First", 0}, {"Third", 2}, {"Fifth", 4}})
    {
        SCOPED_TRACE(szName);
        const std::string strBatch = std::string("/Tree/LOD0/") + szName;
        const SAlembicProperty* pVals = m_reader.FindObject(strBatch)->Property(".xform/.vals");
        // A batch without placeholders gets no translation property at all, so the absence is what
        // is checked. For the others the samples are the placeholders alone: the real frames add
        // none, because their points already hold absolute positions.
        if (nPlaceholders == 0)
            EXPECT_EQ(pVals, nullptr);
        else
        {
            ASSERT_NE(pVals, nullptr);
            EXPECT_EQ(pVals->uiNumSamples, uint32_t(nPlaceholders));
            EXPECT_EQ(pVals->Numbers(0), (std::vector<double>{0, 0, 0}));
        }
        const std::string strMesh = strBatch + "/" + szName + "_Shape";
        const SAlembicProperty& points = Prop(m_reader, strMesh, ".geom/P");
        // F - 1 placeholders, then frames F to 5.
        ASSERT_EQ(points.uiNumSamples, 5u);
        if (nPlaceholders > 0)
        {
            // A mesh placeholder is one triangle with all three corners at the origin: 9 zeros,
            // one face of 3 corners, and that face in the material's set. The mesh is well formed
            // but has no area, so nothing shows before the batch appears.
            EXPECT_EQ(points.Numbers(0), (std::vector<double>(9, 0.0)));
            EXPECT_EQ(Prop(m_reader, strMesh + "/BarkSG", ".faceset/.faces").Integers(0), std::vector<int64_t>{0});
            EXPECT_EQ(Prop(m_reader, strMesh, ".geom/.faceCounts").Integers(0), std::vector<int64_t>{3});
        }
        // The sample after the placeholders is the batch's first real frame. Its z is the 1 given
        // to the vertices, whichever frame that is. The script's raise plays no part with growth:
        // for "Third" it would have given 4.
        EXPECT_EQ(points.Numbers(uint32_t(nPlaceholders))[2], 1.0) << "absolute positions with growth";
        const SAlembicProperty& spine = Prop(m_reader, strBatch + "/" + szName + "_Spine", ".geom/P");
        EXPECT_EQ(spine.uiNumSamples, points.uiNumSamples);
        if (nPlaceholders > 0)
        {
            // The spine's placeholder differs from the mesh's: one curve with no points, and not a
            // shape collapsed to the origin.
            EXPECT_EQ(Prop(m_reader, strBatch + "/" + szName + "_Spine", ".geom/nVertices").Integers(0),
                      std::vector<int64_t>{0});
        }
    }
    const SAlembicProperty& velocities = Prop(m_reader, "/Tree/LOD0/LOD0_Shape", ".geom/.velocities");
    EXPECT_EQ(velocities.Numbers(0)[2], 0.5 * 30.0);
    // With growth the faces may change from frame to frame, so the indices are sampled on all 6
    // frames, unlike in the wind export above.
    EXPECT_EQ(Prop(m_reader, "/Tree/LOD0/LOD0_Shape", ".geom/.faceIndices").uiNumSamples, 6u);
}

TEST_F(AlembicExporterTest, RepeatedBatchNamesKeepTheirOwnObjects)
{
    SExportSettings sSettings = CTreeGeometryKit::MakeSettings();
    sSettings.AnimationWind = true;
    CTreeGeometryKit kit(sSettings);
    kit.AddMaterial(0, "Bark");
    kit.Geometry().RootBatch.Name = "Tree";
    for (const char* szLevel : {"LOD0", "LOD1"})
    {
        STreeGeometryBatch& level = kit.AddBatch(szLevel);
        for (int nCopy = 0; nCopy < 2; ++nCopy)
        {
            STreeGeometryBatch& batch = kit.AddBatch("Branches", &level);
            // Gives each of the four batches its own y: 1 and 2 under LOD0, 10 and 20 under LOD1.
            // Samples that went to the wrong object of the same name would show at once. The
            // character at index 3 is the level's digit.
            batch.RelPosition[1] = float(nCopy + 1) * (szLevel[3] == '0' ? 1.0f : 10.0f);
            kit.AddVertex(batch, {0, 0, 0});
            kit.AddVertex(batch, {1, 0, 0});
            kit.AddVertex(batch, {0, 1, 0});
            kit.AddFace(batch, 0, {0, 1, 2});
        }
    }
    kit.Finish();
    kit.Geometry().FrameCount = 3;
    CScriptedFrames frames(3);
    kit.Geometry().SetFrameSource(&frames);
    ASSERT_TRUE(ExportAndRead(kit, "names.abc"));
    // The second batch of a name gets the suffix "_2". Names need to be unique only under one
    // parent, so LOD1 starts again with plain "Branches".
    EXPECT_EQ(ChildNames(m_reader, "/Tree/LOD0"), (std::vector<std::string>{"Branches", "Branches_2"}));
    for (const auto& [szBatch, dY] : {std::pair{"/Tree/LOD0/Branches", 1.0}, {"/Tree/LOD0/Branches_2", 2.0},
                                      {"/Tree/LOD1/Branches", 10.0}, {"/Tree/LOD1/Branches_2", 20.0}})
    {
        SCOPED_TRACE(szBatch);
        const SAlembicProperty& vals = Prop(m_reader, szBatch, ".xform/.vals");
        EXPECT_EQ(vals.uiNumSamples, 3u);
        // Reads the last frame and not the first: the batches must find their own objects again on
        // later frames, when those objects already exist.
        EXPECT_EQ(vals.Numbers(2), (std::vector<double>{0, dY, 0}));
    }
}

TEST_F(AlembicExporterTest, LeafMeshesAndLeafGroups)
{
    CSampleTreeKit sample(SSampleTreeRecipe::Trunk());
    // The two blanks in a row test the name clean-up: they become a single underscore in
    // "Leaf_Fern_frond_lod0".
    AddTriangleMesh(sample.Model(), 7, "Fern  frond");
    AddTriangleMesh(sample.Model(), 3, "Moss");
    // The modes differ in how a material's leaves are written. With 1 they are the points of one
    // object, with matrices and mesh names as attributes; with 0 each leaf is a transform object
    // of its own. The leaf meshes are the same in both.
    for (const int nMode : {1, 0})
    {
        SCOPED_TRACE(nMode);
        SExportSettings sSettings = CTreeGeometryKit::MakeSettings();
        sSettings.IncludeLeafReferences = true;
        sSettings.CacheAlembicLeafRefs = nMode;
        // Acts together with the axis scale below. Leaf matrices get both factors, 2 x 2 = 4, but
        // leaf places only the axis scale of 2.
        sSettings.TransformScale = 2.0f;
        CTreeGeometryKit kit(sSettings);
        FillTree(kit);
        kit.AttachModel(&sample.Model());
        const float afScale2[3][3] = {{2, 0, 0}, {0, 2, 0}, {0, 0, 2}};
        kit.SetAxisMatrix(afScale2);
        kit.AddMaterial(3, "Leaf");
        kit.AddMaterial(7, "Petal");
        STreeGeometryBatch& branch = kit.AddBatch("Branch_1", kit.Geometry().RootBatch.Children.at(0).get());
        branch.AbsPosition[2] = 1.0f;
        // Material 7 uses mesh 3 and material 3 uses mesh 7, so code that mixed up the two ids
        // would give wrong names. This leaf is also added first, which separates the order of
        // adding from the order of the materials.
        kit.AddLeafReference(branch, 7, {0, 0, 1}).MeshID = 3;
        kit.AddLeafReference(branch, 3, {0, 0, 1}, {0, 0, 1}, 90.0f).MeshID = 7;
        kit.AddLeafReference(branch, 3, {1, 0, 1}).MeshID = 7;
        STreeGeometryItem& sThird = kit.AddLeafReference(branch, 3, {0, 2, 1});
        sThird.MeshID = 7;
        sThird.MeshLOD = 1;
        kit.AddLeafReference(branch, 3, {0, 0, 0}).MeshID = 0; // no mesh: no leaf mesh, still a leaf reference
        kit.Finish();
        ASSERT_TRUE(ExportAndRead(kit, "leaves.abc"));

        // Leaf meshes written as first met, numbered in key order; the blanks collapsed, the winding reversed, a
        // face set per material.
        EXPECT_EQ(ChildNames(m_reader, "/LeafMeshes"),
                  (std::vector<std::string>{"Petal_Moss_lod0", "Leaf_Fern_frond_lod0", "Leaf_Fern_frond_lod1"}));
        const std::string strFern = "/LeafMeshes/Leaf_Fern_frond_lod0";
        // The first corner stays in place here, whereas batch faces are written from the last
        // corner back. Both reverse the winding: 0, 2, 1 and 2, 1, 0 are the same cycle.
        EXPECT_EQ(Prop(m_reader, strFern, ".geom/.faceIndices").Integers(0), (std::vector<int64_t>{0, 2, 1}));
        // A leaf mesh gets a set for each material of the kit, including "Bark", which no leaf
        // uses.
        EXPECT_EQ(ChildNames(m_reader, strFern), (std::vector<std::string>{"BarkSG", "LeafSG", "PetalSG"}));
        EXPECT_EQ(Prop(m_reader, strFern + "/LeafSG", ".faceset/.faces").Integers(0), std::vector<int64_t>{0});
        EXPECT_EQ(Prop(m_reader, strFern + "/LeafSG", ".material.assign").Strings(0),
                  std::vector<std::string>{"/Materials/Leaf"});

        const std::string strBranch = "/Tree/LOD0/Branch_1";
        if (nMode == 1)
        {
            EXPECT_EQ(ChildNames(m_reader, strBranch),
                      (std::vector<std::string>{"Branch_1_Leaf_Group", "Branch_1_Petal_Group"}));
            const std::string strGroup = strBranch + "/Branch_1_Leaf_Group";
            // Ids count from 0 within each group. The leaf without a mesh keeps its place as the
            // fourth point, and the Petal group starts again at 0.
            EXPECT_EQ(Prop(m_reader, strGroup, ".geom/.pointIds").Integers(0), (std::vector<int64_t>{0, 1, 2, 3}));
            EXPECT_EQ(Prop(m_reader, strBranch + "/Branch_1_Petal_Group", ".geom/.pointIds").Integers(0),
                      std::vector<int64_t>{0});
            // Places relative to the batch origin in export axes; L = Q x A x (scale x export scale) = 4 Q.
            const std::vector<double> vecPlaces = Prop(m_reader, strGroup, ".geom/P").Numbers(0);
            ASSERT_EQ(vecPlaces.size(), 12u);
            // The batch origin is at z = 1, so the first leaf, at (0, 0, 1), lands on 0. The
            // second, at (1, 0, 1), is (1, 0, 0) from the origin and becomes (2, 0, 0) through the
            // axes.
            EXPECT_EQ(std::vector<double>(vecPlaces.begin(), vecPlaces.begin() + 6), (std::vector<double>{0, 0, 0, 2, 0, 0}));
            const std::vector<double> vecMatrices = Prop(m_reader, strGroup, ".geom/.arbGeomParams/transform").Numbers(0);
            ASSERT_EQ(vecMatrices.size(), 36u);
            // A quarter turn about z times 4, with the image of each axis in a row: x goes to (0,
            // 4, 0) and y to (-4, 0, 0). It is compared with a tolerance because the cosine of 90
            // degrees does not come out as exactly 0 in floating point.
            const double adQuarter[9] = {0, 4, 0, -4, 0, 0, 0, 0, 4};
            for (int i = 0; i < 9; ++i)
                EXPECT_NEAR(vecMatrices[size_t(i)], adQuarter[i], 1e-5) << i;
            EXPECT_EQ(std::vector<double>(vecMatrices.begin() + 9, vecMatrices.begin() + 18),
                      (std::vector<double>{4, 0, 0, 0, 4, 0, 0, 0, 4}));
            const SAlembicProperty& mesh = Prop(m_reader, strGroup, ".geom/.arbGeomParams/mesh");
            // Each leaf holds an index into the table of names below. The third leaf asks for
            // detail level 1 and so has entry 1. The table lists every leaf mesh, even the Petal
            // one that this group does not use.
            EXPECT_EQ(mesh.Child(".indices")->Integers(0), (std::vector<int64_t>{0, 0, 1, 0}));
            EXPECT_EQ(mesh.Child(".vals")->Strings(0),
                      (std::vector<std::string>{"Leaf_Fern_frond_lod0", "Leaf_Fern_frond_lod1", "Petal_Moss_lod0"}));
        }
        else
        {
            const std::string strGroup = strBranch + "/Branch_1_Leaf_Group";
            EXPECT_EQ(ChildNames(m_reader, strGroup),
                      (std::vector<std::string>{"Branch_1_Leaf_Instance_0", "Branch_1_Leaf_Instance_1",
                                                "Branch_1_Leaf_Instance_2", "Branch_1_Leaf_Instance_3"}));
            const std::vector<double> vecMatrix =
                Prop(m_reader, strGroup + "/Branch_1_Leaf_Instance_2", ".xform/.vals").Numbers(0);
            // A 4 x 4 matrix with the translation in its last row. The third leaf is at (0, 2, 1),
            // which is (0, 2, 0) from the batch origin and 4 in y after the axis scale. The
            // diagonal has the full factor of 4.
            EXPECT_EQ(vecMatrix, (std::vector<double>{4, 0, 0, 0, 0, 4, 0, 0, 0, 0, 4, 0, 0, 4, 0, 1}));
        }
    }
}

TEST_F(AlembicExporterTest, SpineCurves)
{
    SExportSettings sSettings = CTreeGeometryKit::MakeSettings();
    sSettings.IncludeBranchSpines = true;
    sSettings.TransformScale = 2.0f;
    CTreeGeometryKit kit(sSettings);
    FillTree(kit);
    STreeGeometryBatch& level = *kit.Geometry().RootBatch.Children.at(0);
    for (int i = 0; i < 5; ++i)
        kit.AddSpinePoint(level, {0, 0, float(i)}, i == 4 ? 0.5f : 0.25f);
    ASSERT_TRUE(ExportAndRead(kit, "spine.abc"));
    const std::string strSpine = "/Tree/LOD0/LOD0_Spine";
    EXPECT_EQ(ChildNames(m_reader, "/Tree/LOD0"), (std::vector<std::string>{"LOD0_Shape", "LOD0_Spine"}));
    // Five points go in and six come out, because the last is written twice; the widths below
    // repeat their last value in the same way. The points are not doubled although TransformScale
    // is 2.
    EXPECT_EQ(Prop(m_reader, strSpine, ".geom/P").Numbers(0),
              (std::vector<double>{0, 0, 0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0, 4, 0, 0, 4}));
    EXPECT_EQ(Prop(m_reader, strSpine, ".geom/nVertices").Integers(0), std::vector<int64_t>{5});
    // The values given with the points come out doubled: 0.25 as 0.5, and the last, 0.5, as 1.
    EXPECT_EQ(Prop(m_reader, strSpine, ".geom/width").Numbers(0), (std::vector<double>{0.5, 0.5, 0.5, 0.5, 1, 1}));
    EXPECT_EQ(Prop(m_reader, strSpine, ".geom/curveBasisAndType").Integers(0), (std::vector<int64_t>{1, 0, 1, 1}));
}

TEST_F(AlembicExporterTest, CancelWriteFailureAndThreadsOnAComputedTree)
{
    // Cancelled or failing midway: false, no archive and no side file, an older archive keeps its bytes.
    struct SCase
    {
            const char* szWhat;
            int nCancelPoll;      // 0: never
            uint64_t uiWriteLimit;
    };
    // The value ~0ull is the largest the type can hold and stands for no limit. Each case uses one
    // way to fail and leaves the other switched off, so a failure can be traced to its cause.
    for (const SCase& sCase : {SCase{"cancel before frame 0", 1, ~0ull}, SCase{"cancel on frame 2", 6, ~0ull},
                               SCase{"disk full", 0, 64}})
    {
        SCOPED_TRACE(sCase.szWhat);
        const QString strOld = QString::fromStdString(Path("old.abc"));
        QFile::remove(strOld);
        {
            // The older file is written afresh for each case. The inner scope closes it, and so
            // flushes it, before the export starts on the same path.
            QFile file(strOld);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("older");
        }
        SExportSettings sSettings = CTreeGeometryKit::MakeSettings();
        sSettings.AnimationWind = true;
        CTreeGeometryKit kit(sSettings);
        FillTree(kit);
        kit.Geometry().FrameCount = 5;
        CScriptedFrames frames(5);
        kit.Geometry().SetFrameSource(&frames);
        m_sysApp.CancelExportFromPoll(sCase.nCancelPoll);
        // The limit is set through a free function and reaches beyond this exporter, so it is
        // lifted right after the export; otherwise later exports would fail too. The check between
        // is an EXPECT, so a wrong result cannot skip the resets.
        Alembic::AbcCoreOgawa::SetWriteLimitForTests(sCase.uiWriteLimit);
        EXPECT_FALSE(Exporter().Export(&kit.Geometry(), Path("old.abc")));
        Alembic::AbcCoreOgawa::SetWriteLimitForTests(~0ull);
        m_sysApp.CancelExportFromPoll(0);
        // The target had content before the export, so this holds only if a failed export never
        // touches the existing file.
        EXPECT_EQ(CTempFolder::ReadFile(strOld), QByteArray("older"));
        EXPECT_FALSE(Exists(Path("old.gvmat")));
        EXPECT_TRUE(Exporter().IsIdle());
    }

    // A computed tree with leaf references, extra attributes and scripted wind frames: the same bytes on one
    // thread and on four, every face's hierarchy entry inside its table.
    CSampleTreeKit sample(SSampleTreeRecipe::Twigs());
    sample.ComputeSynchronously();
    SExportSettings sSettings = CTreeGeometryKit::MakeSettings();
    sSettings.IncludeLeafReferences = true;
    sSettings.IncludeBranchSpines = true;
    sSettings.CacheExtraAttributes = true;
    // The thread count applies for the length of this call. The export is checked with EXPECT
    // because the lambda returns a value; the caller stops on empty bytes instead.
    const auto exportOnce = [&](const char* szName, int nThreads) {
        CScopedThreadCount threads(nThreads);
        EXPECT_TRUE(sample.Export(Path(szName), sSettings)) << m_sysApp.GetPrintedText();
        return CTempFolder::ReadFile(QString::fromStdString(Path(szName)));
    };
    // The root batch is named after the file: the same name in two folders.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Path("one"))) && QDir().mkpath(QString::fromStdString(Path("four"))));
    const QByteArray aOne = exportOnce("one/tree.abc", 1);
    // Without this check two exports that both left no bytes would compare as equal below.
    ASSERT_FALSE(aOne.isEmpty());
    EXPECT_EQ(exportOnce("four/tree.abc", 4), aOne);
    ASSERT_TRUE(m_reader.ReadFile(Path("one/tree.abc"))) << m_reader.GetError();
    size_t nMeshes = 0;
    // A std::function and not a plain lambda, because it has to call itself for the children; it
    // captures itself by reference.
    std::function<void(const SAlembicObject&)> visit = [&](const SAlembicObject& object) {
        if (const SAlembicProperty* pHierarchy = object.Property(".geom/.arbGeomParams/hierarchy"))
        {
            ++nMeshes;
            const size_t nRows = pHierarchy->Child(".vals")->Strings(0).size();
            // The cast to unsigned makes a negative index a huge number, so one comparison catches
            // both ends of the range.
            for (const int64_t n : pHierarchy->Child(".indices")->Integers(0))
                EXPECT_LT(uint64_t(n), nRows) << object.strFullName;
            for (const int64_t n : object.Property(".geom/.arbGeomParams/hierarchy_level")->Integers(0))
                EXPECT_NE(n, 65535) << object.strFullName;
        }
        for (const SAlembicObject& child : object.aChildren)
            visit(child);
    };
    visit(m_reader.GetTop());
    // Guards the walk itself: in an archive without hierarchy tables the loops above would check
    // nothing and still pass.
    EXPECT_GE(nMeshes, 2u) << "the trunk and its branches";
}

TEST_F(AlembicExporterTest, LeafMeshCoordinatesFollowTheirAtlasPlacement)
{
    CSampleTreeKit sample(SSampleTreeRecipe::Trunk());
    AddTriangleMesh(sample.Model(), 7, "Fern");
    for (const bool bUnwrap : {false, true})
    {
        SCOPED_TRACE(bUnwrap);
        SExportSettings sSettings = CTreeGeometryKit::MakeSettings();
        sSettings.IncludeLeafReferences = true;
        sSettings.TextureUnwrapUVs = bUnwrap;
        CTreeGeometryKit kit(sSettings);
        FillTree(kit);
        kit.AttachModel(&sample.Model());
        kit.AddMaterial(3, "Leaf");
        STreeGeometryItem& sLeaf = kit.AddLeafReference(*kit.Geometry().RootBatch.Children.at(0), 3, {0, 0, 0});
        sLeaf.MeshID = 7;
        // UDIM tile 1012: the unit square moved by (1, 1); the leaf's offset applies before the placement.
        SUnwrapPlacement sPlacement;
        sPlacement.Max[0] = sPlacement.Max[1] = 1.0f;
        // UDIM tiles count from 1001, with 1 per step in u and 10 per step in v: 1012 - 1001 = 11
        // is one step in each.
        sPlacement.Tile = 1012;
        sLeaf.UvOffset[0] = 0.25f;
        SUnwrapItemEntry sEntry;
        // The placement is found by a key made from the leaf, so the key is taken only after the
        // mesh and the offset are set.
        kit.Geometry().GetUnwrapEntry(sEntry, sLeaf, false, false, 0);
        // Entered on both passes, so that TextureUnwrapUVs alone decides whether the placement is
        // used.
        kit.Geometry().UnwrapPlacements[sEntry.Key] = sPlacement;
        ASSERT_TRUE(ExportAndRead(kit, "placed.abc"));
        const std::vector<double> vecUvs = Prop(m_reader, "/LeafMeshes/Leaf_Fern_lod0", ".geom/uv").Numbers(0);
        ASSERT_EQ(vecUvs.size(), 6u);
        // With unwrapping, u is 0 + 0.25 from the leaf's offset + 1 from the tile, and v is 0 + 1.
        // Without it the mesh keeps its own coordinates and even the leaf's offset is left out.
        // All these values are exact in floating point, so no tolerance is needed.
        EXPECT_EQ(vecUvs[0], bUnwrap ? 1.25 : 0.0);
        EXPECT_EQ(vecUvs[1], bUnwrap ? 1.0 : 0.0);
    }
}

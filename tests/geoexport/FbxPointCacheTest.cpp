// The FBX exporter's point caches with scripted frames: PC2 files and Maya caches beside the file, their names and
// headers, the frames in export space, cancelling, unsafe batch names, bad frame rates and thread counts.
#include "FbxExportFixture.h"
#include "MayaCacheReader.h"
#include "SampleTreeKit.h"
#include "geoexport/ExportSpace.h"
#include "model/TreeModel.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <cstring>
#include <limits>
#include <omp.h>
#include <set>

namespace
{
// Frame k moves every point of mode m (1 mesh, 2 spine) by a step of its own.
OxaVec3 ScriptedPosition(int32_t nFrame, int32_t nMode, size_t i, const OxaVec3& vecRest)
{
    // Each term gives away a different mistake: a wrong frame shows in x and z, a swapped point in
    // the small y step, mesh data in the spine's file in the 0.5 of y. Frame 2, mode 2, point 3 at
    // rest (1, 0, 1) goes to (1.02, 0.503, 1.2). Frame 0 of mode 1 still differs from the rest
    // pose by the index step.
    return OxaVec3(vecRest.x + 0.01f * float(nFrame), vecRest.y + 0.001f * float(i) + 0.5f * float(nMode - 1),
                   vecRest.z + 0.1f * float(nFrame));
}

// Plays the wind with positions a test can compute itself. It has frames 0 to m_nFrames - 1, and
// the first HasFrame that answers false ends the export, even where the settings ask for more
// frames.
class CScriptedFrames : public CTreeGeometryFrameSource
{
    public:
        explicit CScriptedFrames(int32_t nFrames) : m_nFrames(nFrames) {}
        bool HasFrame(int32_t nFrame) override { return nFrame < m_nFrames; }
        // The vector arrives holding the batch's rest positions in model space and is overwritten
        // in place, its size kept. Each call starts from the rest pose again, so frames do not
        // build on one another.
        void FillPositions(int32_t nFrame, int32_t nMode, const STreeGeometryBatch&, std::vector<OxaVec3>& vecPositions) override
        {
            for (size_t i = 0; i < vecPositions.size(); ++i)
                vecPositions[i] = ScriptedPosition(nFrame, nMode, i, vecPositions[i]);
        }

    private:
        int32_t m_nFrames;
};

// Swap Y and Z, scale 2.
const float c_afCacheAxes[3][3] = {{2, 0, 0}, {0, 0, 2}, {0, 2, 0}};
// All three values are exact in binary, so subtracting them adds no error of its own. They differ
// from each other, so mixed-up axes show.
const float c_afCacheOrigin[3] = {0.5f, 0.0f, 0.25f};

// Export position of a model-space point of a batch at c_afCacheOrigin, bones off.
OxaVec3 CacheExportSpace(const OxaVec3& p)
{
    // The origin comes off before the axes are swapped and scaled; the other order would subtract
    // it along the wrong axes. The model point (1.5, 0, 1) becomes (1, 0, 0.75) and then (2, 1.5,
    // 0).
    const float x = p.x - c_afCacheOrigin[0], y = p.y - c_afCacheOrigin[1], z = p.z - c_afCacheOrigin[2];
    // c_afCacheAxes written out by hand, so the two must change together. The matrix is symmetric,
    // so reading it by rows or by columns gives the same result.
    return OxaVec3(2 * x, 2 * z, 2 * y);
}

// nFormat 0 gives Maya's mcx files, 1 mcc and 2 PC2. The rate and length ask for 300 frames; tests
// that want fewer shorten the frame source, FrameCount or the length.
SExportSettings WindSettings(int32_t nFormat)
{
    SExportSettings sSettings = CFbxExportTest::Settings();
    sSettings.AnimationWind = true;
    sSettings.AnimationFPS = 30.0f;
    sSettings.AnimationLength = 10.0f;
    sSettings.FBXCacheFormat = nFormat;
    sSettings.IncludeBranchSpines = true;
    return sSettings;
}

// A batch under the root with a grid of points (nSide x nSide) in quads, and a spine of nSpine points.
STreeGeometryBatch& AddCacheBatch(CTreeGeometryKit& kit, const std::string& strName, int nSide, int nSpine)
{
    // The reference returned belongs to the kit's geometry and is valid only while the kit lives.
    // Tests keep it to look up rest points after Finish.
    STreeGeometryBatch& batch = kit.AddBatch(strName);
    // Both positions are the same because the batch hangs directly under the root.
    std::copy(c_afCacheOrigin, c_afCacheOrigin + 3, batch.AbsPosition);
    std::copy(c_afCacheOrigin, c_afCacheOrigin + 3, batch.RelPosition);
    for (int j = 0; j < nSide; ++j)
        for (int i = 0; i < nSide; ++i)
            kit.AddVertex(batch, {float(i), 0.5f * float(j), float(i + j) * 0.25f});
    // Written as j + 1 < nSide so that a side of 0 or 1 gives no faces. A side of 3 gives 4 quads
    // over 9 points.
    for (int j = 0; j + 1 < nSide; ++j)
        for (int i = 0; i + 1 < nSide; ++i)
        {
            // Points run row by row, so the neighbour in the next row is nSide further on. With
            // nSide 3 and i = j = 1 the corners are 4, 5, 8, 7, in order around the quad.
            const int a = j * nSide + i;
            kit.AddFace(batch, -1, {a, a + 1, a + 1 + nSide, a + nSide});
        }
    // Three points lie at (1, 0, 0), (1.5, 0, 1) and (2, 0, 2). The tests repeat this formula for
    // their expected spine positions, so a change here must be made there too.
    for (int i = 0; i < nSpine; ++i)
        kit.AddSpinePoint(batch, {1.0f + 0.5f * float(i), 0.0f, float(i)});
    return batch;
}

// Model-space rest position of point i, found through PointIndices because the cache stores
// points, which are numbered apart from the batch's vertices.
OxaVec3 RestPoint(const STreeGeometryBatch& batch, size_t i)
{
    const float* p = batch.Vertices[batch.PointIndices[i]].Anchor;
    return OxaVec3(p[0], p[1], p[2]);
}

// A PC2 file taken apart: a 32-byte header, then the positions. The start and rate begin at -1, so
// a file that was not read cannot pass for one with the expected 0 and 1.
struct SPc2File
{
        bool bRead = false;
        char acSignature[12] = {};
        int32_t nVersion = 0, nPoints = 0, nSamples = 0;
        float fStart = -1, fRate = -1;
        std::vector<float> afData;
        // Counts frames from the data itself and not from nSamples, so tests can hold the header
        // against what was really written. A frame cut short is dropped by the division, and a
        // file with no points has no frames. For 9 points, 8100 floats are 300 frames.
        size_t Frames() const { return nPoints > 0 ? afData.size() / (3 * size_t(nPoints)) : 0; }
        // Frames follow one another, each with all its points: frame 1, point 2 of 9 starts at
        // float (9 + 2) * 3 = 33. There is no range check, so nFrame must be below Frames() and i
        // below nPoints.
        OxaVec3 At(size_t nFrame, size_t i) const
        {
            const float* p = &afData[(nFrame * size_t(nPoints) + i) * 3];
            return OxaVec3(p[0], p[1], p[2]);
        }
};

// A file that is missing or shorter than its header comes back with bRead false and no data. The
// numbers are copied in the machine's own byte order.
SPc2File ReadPc2(const QString& strPath)
{
    SPc2File pc2;
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly))
        return pc2;
    const QByteArray a = file.readAll();
    if (a.size() < 32)
        return pc2;
    std::memcpy(pc2.acSignature, a.constData(), 12);
    std::memcpy(&pc2.nVersion, a.constData() + 12, 4);
    std::memcpy(&pc2.nPoints, a.constData() + 16, 4);
    std::memcpy(&pc2.fStart, a.constData() + 20, 4);
    std::memcpy(&pc2.fRate, a.constData() + 24, 4);
    std::memcpy(&pc2.nSamples, a.constData() + 28, 4);
    // The size check above keeps this subtraction from going negative. Bytes at the end that do
    // not fill a float are left out.
    pc2.afData.resize(size_t(a.size() - 32) / 4);
    std::memcpy(pc2.afData.data(), a.constData() + 32, pc2.afData.size() * 4);
    pc2.bRead = true;
    return pc2;
}

// The tolerance is absolute. At frame 299 the exported coordinates reach about 61, where
// neighbouring floats are 4e-6 apart, so it allows little more than two rounding steps there.
void ExpectNearPoint(const OxaVec3& a, const OxaVec3& b, const std::string& strWhat)
{
    EXPECT_NEAR(a.x, b.x, 1e-5) << strWhat;
    EXPECT_NEAR(a.y, b.y, 1e-5) << strWhat;
    EXPECT_NEAR(a.z, b.z, 1e-5) << strWhat;
}

// Returns text in every case, so a failed comparison says whether the cache object or only its
// property was absent. Numbers come back in decimal: an integer 1 as "1".
std::string CacheProperty(const CFbxFileView& view, const std::string& strCache, const char* szName)
{
    const SFbxRecord* pCache = view.Object(strCache, "Cache");
    if (!pCache)
        return "<no cache>";
    const auto mapP = CFbxRecordReader::Properties70(*pCache);
    const auto it = mapP.find(szName);
    return it == mapP.end() ? "<unset>" : (it->second.aValues[0].cType == 'S' ? it->second.aValues[0].strBytes
                                                                             : std::to_string(it->second.aValues[0].nInt));
}

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class FbxPointCacheTest : public CFbxExportTest
{
};

TEST_F(FbxPointCacheTest, Pc2FilesHoldEveryScriptedFrameInExportSpace)
{
    CTreeGeometryKit kit(WindSettings(2));
    const STreeGeometryBatch& batch = AddCacheBatch(kit, "Branches", 3, 3);
    kit.SetAxisMatrix(c_afCacheAxes);
    kit.Finish();
    kit.Geometry().FrameCount = 300;
    // The geometry is handed a pointer to this object, so it must outlive every Export of the kit,
    // the second one below included.
    CScriptedFrames frames(300);
    kit.Geometry().SetFrameSource(&frames);
    ASSERT_TRUE(Export(kit.Geometry(), "oak.fbx"));

    const SPc2File mesh = ReadPc2(m_folder.FilePath("oak_fpc/Branches/Branches.pc2"));
    const SPc2File spine = ReadPc2(m_folder.FilePath("oak_fpc/Branches/Branches_Spine.pc2"));
    ASSERT_TRUE(mesh.bRead && spine.bRead);
    for (const SPc2File* p : {&mesh, &spine})
    {
        // All 12 bytes are compared, the closing zero included, which a string comparison would
        // stop short of.
        EXPECT_EQ(std::memcmp(p->acSignature, "POINTCACHE2\0", 12), 0);
        EXPECT_EQ(p->nVersion, 1);
        EXPECT_EQ(p->fStart, 0.0f);
        EXPECT_EQ(p->fRate, 1.0f);
        EXPECT_EQ(p->nSamples, 300); // 30 fps x 10 s
        EXPECT_EQ(p->Frames(), 300u);
    }
    EXPECT_EQ(mesh.nPoints, 9);
    EXPECT_EQ(spine.nPoints, 7); // 3n - 2
    // The first and last frames catch an offset at either end of the file, frame 1 a wrong stride
    // between frames.
    for (size_t nFrame : {size_t(0), size_t(1), size_t(299)})
    {
        for (size_t i = 0; i < 9; ++i)
            ExpectNearPoint(mesh.At(nFrame, i), CacheExportSpace(ScriptedPosition(int32_t(nFrame), 1, i, RestPoint(batch, i))),
                            "mesh frame " + std::to_string(nFrame) + " point " + std::to_string(i));
        for (size_t i = 0; i < 3; ++i)
        {
            const OxaVec3 rest(1.0f + 0.5f * float(i), 0.0f, float(i));
            // The spine's own points are every third entry, 0, 3 and 6; the entries between them
            // are Bezier handles.
            ExpectNearPoint(spine.At(nFrame, 3 * i), CacheExportSpace(ScriptedPosition(int32_t(nFrame), 2, i, rest)),
                            "spine frame " + std::to_string(nFrame) + " point " + std::to_string(i));
        }
        // Entries 4 and 5 are the handles between the last two spine points, a quarter and three
        // quarters of the way along. In frame 0 those points have x = 2 and x = 3, so the handles
        // have 2.25 and 2.75.
        const OxaVec3 a = spine.At(nFrame, 3), b = spine.At(nFrame, 6);
        ExpectNearPoint(spine.At(nFrame, 4), OxaVec3((3 * a.x + b.x) / 4, (3 * a.y + b.y) / 4, (3 * a.z + b.z) / 4), "inner");
        ExpectNearPoint(spine.At(nFrame, 5), OxaVec3((a.x + 3 * b.x) / 4, (a.y + 3 * b.y) / 4, (a.z + 3 * b.z) / 4), "inner");
    }

    // The scene names the files relative to itself and beside it, as PC2; the deformers sit on the mesh and curve.
    ASSERT_TRUE(Read("oak.fbx"));
    EXPECT_EQ(CacheProperty(m_view, "Branches", "CacheFile"), "oak_fpc/Branches/Branches.pc2");
    EXPECT_EQ(CacheProperty(m_view, "Branches_Spine", "CacheFile"), "oak_fpc/Branches/Branches_Spine.pc2");
    EXPECT_EQ(CacheProperty(m_view, "Branches", "CacheFileAbsolutePath"), Path("oak_fpc/Branches/Branches.pc2"));
    // Type 1 stands for PC2; the Maya caches further down carry type 2.
    EXPECT_EQ(CacheProperty(m_view, "Branches", "CacheFileType"), "1");
    EXPECT_EQ(CacheProperty(m_view, "Branches_Spine", "CacheFileType"), "1");
    const std::vector<const SFbxRecord*> vecMeshDeformers = m_view.Sources(m_view.Object("Branches", "Geometry"), "Deformer");
    ASSERT_EQ(vecMeshDeformers.size(), 1u);
    EXPECT_EQ(CFbxFileView::Class(vecMeshDeformers[0]), "VertexCacheDeformer");
    const auto mapDeformer = CFbxRecordReader::Properties70(*vecMeshDeformers[0]);
    // The channel is the batch's name, the same name a Maya cache's own description gives its
    // channel.
    EXPECT_EQ(mapDeformer.at("Channel").aValues[0].strBytes, "Branches");
    EXPECT_EQ(m_view.Sources(m_view.Object("Branches_Spine", "Geometry"), "Deformer").size(), 1u);
    // Frames report progress as animation, never beyond the whole.
    int nAnimation = 0;
    for (const auto& [strText, fFraction] : m_sysApp.GetExportProgress())
    {
        // Adds 1 for each matching entry, as the comparison turns into 0 or 1. Other stages report
        // progress too and must not be counted.
        nAnimation += strText == "Exporting animation";
        EXPECT_LE(fFraction, 1.0f);
    }
    EXPECT_EQ(nAnimation, 300);

    // One file per frame is a Maya cache choice: the PC2 files come out the same.
    const QByteArray aMesh = CTempFolder::ReadFile(m_folder.FilePath("oak_fpc/Branches/Branches.pc2"));
    const QByteArray aSpine = CTempFolder::ReadFile(m_folder.FilePath("oak_fpc/Branches/Branches_Spine.pc2"));
    // Same kit, frames and file name as before, so the second export writes over the first and
    // only this setting differs.
    kit.Geometry().ExportSettings.FBXCacheFilePerFrame = true;
    ASSERT_TRUE(Export(kit.Geometry(), "oak.fbx"));
    EXPECT_EQ(CTempFolder::ReadFile(m_folder.FilePath("oak_fpc/Branches/Branches.pc2")), aMesh);
    EXPECT_EQ(CTempFolder::ReadFile(m_folder.FilePath("oak_fpc/Branches/Branches_Spine.pc2")), aSpine);
    // The full listing also shows that no file per frame was added beside the two.
    EXPECT_EQ(CTempFolder::FilesBelow(m_folder.FilePath("oak_fpc")),
              (QStringList{"Branches/Branches.pc2", "Branches/Branches_Spine.pc2"}));
}

TEST_F(FbxPointCacheTest, WithoutAFrameSourceEveryFrameIsTheRestPose)
{
    CTreeGeometryKit kit(WindSettings(2));
    const STreeGeometryBatch& batch = AddCacheBatch(kit, "Branches", 2, 0);
    kit.SetAxisMatrix(c_afCacheAxes);
    kit.Finish();
    // With no frame source, this count decides how many frames are written; the settings alone
    // would ask for 300.
    kit.Geometry().FrameCount = 3;
    ASSERT_TRUE(Export(kit.Geometry(), "rest.fbx"));
    const SPc2File pc2 = ReadPc2(m_folder.FilePath("rest_fpc/Branches/Branches.pc2"));
    ASSERT_EQ(pc2.Frames(), 3u);
    EXPECT_EQ(pc2.nSamples, 3); // the header's 300 rewritten to the frames there are
    for (size_t k = 0; k < 3; ++k)
        for (size_t i = 0; i < 4; ++i)
            ExpectNearPoint(pc2.At(k, i), CacheExportSpace(RestPoint(batch, i)), "rest frame");
    // Nothing animated: no frames at all.
    kit.Geometry().ExportSettings.AnimationWind = false;
    // Has to run again after the setting changed. BuildGeometry then tells whether there is a
    // frame to build, and here the very first call says no.
    kit.Geometry().PrepareWindAnimation();
    EXPECT_FALSE(kit.Geometry().BuildGeometry());
}

// A cache is applied to its mesh as it is: frame 0 of the rest pose lies on the mesh's control points in the
// file, whichever axis system the scene is converted to, with bones (world positions) or without.
TEST_F(FbxPointCacheTest, RestFramesLieOnTheMeshInEveryAxisSystem)
{
    // Fourteen exports, each with a file name of its own such as "axes3b.fbx", so none can read
    // the cache of another.
    for (const int32_t nAxis : {0, 1, 2, 3, 4, 5, 6})
        for (const bool bBones : {false, true})
        {
            SCOPED_TRACE(std::to_string(nAxis) + (bBones ? " bones" : ""));
            SExportSettings sSettings = WindSettings(2);
            sSettings.FBXAxis = nAxis;
            sSettings.IncludeBones = bBones;
            CTreeGeometryKit kit(sSettings);
            AddCacheBatch(kit, "Branches", 3, 0);
            kit.SetAxisMatrix(c_afCacheAxes);
            kit.Finish();
            // One frame and no frame source: the only sample is the rest pose.
            kit.Geometry().FrameCount = 1;
            const std::string strName = "axes" + std::to_string(nAxis) + (bBones ? "b" : "") + ".fbx";
            ASSERT_TRUE(Export(kit.Geometry(), strName));
            // Cuts off the four characters of ".fbx", so "axes3b.fbx" leads to
            // "axes3b_fpc/Branches/Branches.pc2".
            const SPc2File pc2 = ReadPc2(QString::fromStdString(Path(strName.substr(0, strName.size() - 4) +
                                                                     "_fpc/Branches/Branches.pc2")));
            ASSERT_EQ(pc2.Frames(), 1u);
            ASSERT_TRUE(Read(strName));
            const std::vector<CFbxFileView::Vec3> vecPoints = m_view.ControlPoints("Branches");
            // Must stop the test on a mismatch, since the loop below uses the mesh's count to
            // index the cache.
            ASSERT_EQ(vecPoints.size(), size_t(pc2.nPoints));
            // The cache is held against the control points read back from the scene, not against
            // CacheExportSpace. So the test needs no knowledge of the seven axis systems: mesh and
            // cache only have to agree.
            for (size_t i = 0; i < vecPoints.size(); ++i)
                ExpectNearPoint(pc2.At(0, i), OxaVec3(float(vecPoints[i][0]), float(vecPoints[i][1]), float(vecPoints[i][2])),
                                "point " + std::to_string(i));
        }
}

TEST_F(FbxPointCacheTest, MayaCachesReadBackFrameByFrame)
{
    // Format and file-per-frame setting of one export, with the format and type its XML
    // description must then name.
    struct SCase
    {
        int32_t nFormat;
        bool bPerFrame;
        const char* szFormat;
        const char* szType;
    };
    // Numbers the cases and their folders, maya0 to maya3, so no case finds files of the one
    // before. The trace uses n before the folder name counts it up.
    int n = 0;
    for (const SCase& c : {SCase{0, false, "mcx", "OneFile"}, SCase{1, false, "mcc", "OneFile"},
                           SCase{0, true, "mcx", "OneFilePerFrame"}, SCase{1, true, "mcc", "OneFilePerFrame"}})
    {
        SCOPED_TRACE(n);
        SExportSettings sSettings = WindSettings(c.nFormat);
        sSettings.FBXCacheFilePerFrame = c.bPerFrame;
        CTreeGeometryKit kit(sSettings);
        // Four mesh points make 12 floats a frame. The two spine points become 3 * 2 - 2 = 4 curve
        // entries, again 12 floats.
        const STreeGeometryBatch& batch = AddCacheBatch(kit, "Branches", 2, 2);
        kit.SetAxisMatrix(c_afCacheAxes);
        kit.Finish();
        CScriptedFrames frames(4);
        kit.Geometry().SetFrameSource(&frames);
        const std::string strName = "maya" + std::to_string(n++) + "/oak.fbx";
        // Export does not create the scene's own folder and fails when it is missing, so it is
        // made first.
        QDir().mkpath(QFileInfo(m_folder.FilePath(QString::fromStdString(strName))).path());
        ASSERT_TRUE(Export(kit.Geometry(), strName));
        const std::string strFolder = Path(strName.substr(0, strName.find('/')) + "/oak_fpc/Branches/");

        // The XML file is the way in: it describes the cache, and the reader finds the samples
        // from there.
        const SMayaCache mesh = ReadMayaCache(strFolder + "Branches.xml");
        ASSERT_EQ(mesh.strError, "");
        EXPECT_EQ(mesh.strFormat, c.szFormat);
        EXPECT_EQ(mesh.strType, c.szType);
        EXPECT_EQ(mesh.strChannel, "Branches");
        ASSERT_EQ(mesh.aSamples.size(), 4u);
        for (size_t k = 0; k < 4; ++k)
        {
            // Stops the test before the pointers below could run past a sample that is too short.
            ASSERT_EQ(mesh.aSamples[k].aPoints.size(), 12u);
            for (size_t i = 0; i < 4; ++i)
            {
                const float* p = &mesh.aSamples[k].aPoints[i * 3];
                ExpectNearPoint(OxaVec3(p[0], p[1], p[2]),
                                CacheExportSpace(ScriptedPosition(int32_t(k), 1, i, RestPoint(batch, i))), "mesh sample");
            }
        }
        // Frames one global frame apart (6000 ticks a second in the cache, 30 fps).
        EXPECT_EQ(mesh.aSamples[1].nTime - mesh.aSamples[0].nTime, 200);
        const SMayaCache spine = ReadMayaCache(strFolder + "Branches_Spine.xml");
        ASSERT_EQ(spine.strError, "");
        ASSERT_EQ(spine.aSamples.size(), 4u);
        EXPECT_EQ(spine.aSamples[3].aPoints.size(), 12u); // four entries for two points
        // Entry 3 starts at float 9 and is the second spine point, since handles fill entries 1
        // and 2. In frame 3 it stands at (1.53, 0.501, 1.3) in model space and (2.06, 2.1, 1.002)
        // in the file.
        const float* pLast = &spine.aSamples[3].aPoints[9];
        ExpectNearPoint(OxaVec3(pLast[0], pLast[1], pLast[2]), CacheExportSpace(ScriptedPosition(3, 2, 1, OxaVec3(1.5f, 0, 1))),
                        "spine sample");
        ASSERT_TRUE(m_view.Read(Path(strName)));
        // The scene refers to the XML description, not to the mcx or mcc files with the data.
        EXPECT_EQ(CacheProperty(m_view, "Branches", "CacheFile"), "oak_fpc/Branches/Branches.xml");
        EXPECT_EQ(CacheProperty(m_view, "Branches", "CacheFileType"), "2");
    }
}

TEST_F(FbxPointCacheTest, ASpineWithoutVerticesKeepsItsMayaNamesAndWritesNoSamples)
{
    CTreeGeometryKit kit(WindSettings(2));
    // A side of 0 leaves the batch without points or faces, but with a spine of two points.
    AddCacheBatch(kit, "Bare", 0, 2);
    kit.Finish();
    CScriptedFrames frames(5);
    kit.Geometry().SetFrameSource(&frames);
    ASSERT_TRUE(Export(kit.Geometry(), "oak.fbx"));
    ASSERT_TRUE(Read("oak.fbx"));
    // PC2 is what the settings ask for, yet this cache is named as a Maya one: an XML file, and
    // type 2 below.
    EXPECT_EQ(CacheProperty(m_view, "Bare_Spine", "CacheFile"), "oak_fpc/Bare/Bare_Spine.xml");
    EXPECT_EQ(CacheProperty(m_view, "Bare_Spine", "CacheFileType"), "2");
    EXPECT_EQ(m_view.Object("Bare", "Cache"), nullptr);
    // The scene names a cache file here although none is written, so a reader of the scene cannot
    // take the name as proof of a file.
    EXPECT_EQ(CTempFolder::FilesBelow(m_folder.FilePath("oak_fpc")), QStringList());
}

TEST_F(FbxPointCacheTest, ACancelInTheMiddleLeavesNoSceneAndNoCachesAFinishedExportHoldsThemAll)
{
    // Frame 5 of 10 cancels the export: every poll from the next on says so.
    struct SCancellingFrames : CScriptedFrames
    {
            // Ten frames, so the source still has some left when the cancel comes, and an early
            // end cannot be put down to running out.
            SCancellingFrames(CRecordingSysApp& sysApp, int32_t nCancelAt) : CScriptedFrames(10), m_sysApp(sysApp), m_nCancelAt(nCancelAt) {}
            bool HasFrame(int32_t nFrame) override
            {
                // The cancel is set off from inside the export, when it asks for this frame, so it
                // lands after some frames have been handled and not before the first.
                if (nFrame == m_nCancelAt)
                    m_sysApp.CancelExportFromPoll(1);
                // Still answers true for the frame that cancels; the export has to notice the
                // cancel by polling, not by a missing frame.
                return CScriptedFrames::HasFrame(nFrame);
            }
            CRecordingSysApp& m_sysApp;
            int32_t m_nCancelAt;
    };
    struct SCase
    {
            const char* szName;
            int32_t nFormat;
            bool bFilePerFrame;
            QStringList listCaches; // of a finished export, below "<stem>_fpc"
    };
    QStringList listPerFrame;
    // Two batches, ten frames and two curves or meshes each make 40 names such as
    // "Leaves/Leaves_SpineFrame3.mc". The four XML descriptions added below bring the list to 44.
    for (const char* szBatch : {"Leaves", "Twigs"})
        for (int f = 0; f < 10; ++f)
            for (const char* szSuffix : {"", "_Spine"})
                listPerFrame << QString("%1/%1%2Frame%3.mc").arg(szBatch, szSuffix).arg(f);
    for (const char* szBatch : {"Leaves", "Twigs"})
        for (const char* szSuffix : {"", "_Spine"})
            listPerFrame << QString("%1/%1%2.xml").arg(szBatch, szSuffix);
    listPerFrame.sort();
    const SCase aCases[] = {
        {"pc2", 2, false, {"Leaves/Leaves.pc2", "Leaves/Leaves_Spine.pc2", "Twigs/Twigs.pc2", "Twigs/Twigs_Spine.pc2"}},
        {"mcx", 0, false,
         {"Leaves/Leaves.mcx", "Leaves/Leaves.xml", "Leaves/Leaves_Spine.mcx", "Leaves/Leaves_Spine.xml",
          "Twigs/Twigs.mcx", "Twigs/Twigs.xml", "Twigs/Twigs_Spine.mcx", "Twigs/Twigs_Spine.xml"}},
        {"mc", 1, true, listPerFrame},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szName);
        const QString strFolder = m_folder.FilePath(c.szName);
        ASSERT_TRUE(QDir().mkpath(strFolder));
        SExportSettings sSettings = WindSettings(c.nFormat);
        // A third of a second at 30 frames per second is 10 frames, in step with FrameCount and
        // the frame sources below.
        sSettings.AnimationLength = 10.0f / 30.0f;
        sSettings.FBXCacheFilePerFrame = c.bFilePerFrame;
        // Every export of a case gets a fresh kit, so nothing a cancelled run left in the geometry
        // can reach the next one. The frame source is set by the caller, as it differs from run to
        // run.
        const auto makeKit = [&] {
            auto pKit = std::make_unique<CTreeGeometryKit>(sSettings);
            AddCacheBatch(*pKit, "Leaves", 2, 2);
            AddCacheBatch(*pKit, "Twigs", 3, 2);
            pKit->Finish();
            pKit->Geometry().FrameCount = 10;
            return pKit;
        };
        const std::string strFile = std::string(c.szName) + "/oak.fbx";

        // Cancelled with nothing there before: neither the scene, its side file, its caches nor a staged folder.
        {
            const auto pKit = makeKit();
            SCancellingFrames frames(m_sysApp, 5);
            pKit->Geometry().SetFrameSource(&frames);
            EXPECT_FALSE(Export(pKit->Geometry(), strFile));
            // Takes the cancel back. Without this the finished export that follows would be
            // cancelled as well.
            m_sysApp.CancelExportFromPoll(0);
            // Lists folders and hidden entries too, so an empty or hidden folder left behind also
            // fails the test; a listing of files alone would miss it.
            EXPECT_EQ(QDir(strFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        }
        // Finished: the scene and every cache file of every frame.
        {
            const auto pKit = makeKit();
            CScriptedFrames frames(10);
            pKit->Geometry().SetFrameSource(&frames);
            ASSERT_TRUE(Export(pKit->Geometry(), strFile));
            QStringList listAll{"oak.fbx", "oak.gvmat"};
            for (const QString& strCache : c.listCaches)
                listAll << "oak_fpc/" + strCache;
            // The lists are compared in order, and the scene's files and the caches were put
            // together unsorted.
            listAll.sort();
            EXPECT_EQ(CTempFolder::FilesBelow(strFolder), listAll);
            for (const QString& strCache : c.listCaches)
            {
                // Only PC2 files have their frames counted here; for the Maya cases the file list
                // above is the check.
                const size_t nFrames = c.nFormat == 2 ? ReadPc2(strFolder + "/oak_fpc/" + strCache).Frames() : 10u;
                EXPECT_EQ(nFrames, 10u) << strCache.toStdString();
            }
        }
        // Cancelled over that export: the older scene and its caches stay as they were.
        {
            // Contents in the order of listBefore, so the index of a name is the index of its
            // bytes.
            std::vector<QByteArray> vecBefore;
            const QStringList listBefore = CTempFolder::FilesBelow(strFolder);
            for (const QString& strName : listBefore)
                vecBefore.push_back(CTempFolder::ReadFile(strFolder + "/" + strName));
            const auto pKit = makeKit();
            SCancellingFrames frames(m_sysApp, 5);
            pKit->Geometry().SetFrameSource(&frames);
            EXPECT_FALSE(Export(pKit->Geometry(), strFile));
            m_sysApp.CancelExportFromPoll(0);
            // Stops the test if a file has gone or come, because the loop below reads by the old
            // names.
            ASSERT_EQ(CTempFolder::FilesBelow(strFolder), listBefore);
            for (int i = 0; i < listBefore.size(); ++i)
                EXPECT_EQ(CTempFolder::ReadFile(strFolder + "/" + listBefore[i]), vecBefore[size_t(i)])
                    << listBefore[i].toStdString();
            // Looks at the top level once more for a leftover folder, hidden or empty, next to the
            // three entries of the finished export.
            EXPECT_EQ(QDir(strFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                      (QStringList{"oak.fbx", "oak.gvmat", "oak_fpc"}));
        }
    }
}

TEST_F(FbxPointCacheTest, FaultsEndCleanly)
{
    // A frame source that ends early: the header again counts what is there.
    {
        CTreeGeometryKit kit(WindSettings(2));
        AddCacheBatch(kit, "Branches", 2, 0);
        kit.Finish();
        // Seven frames where the settings ask for 300.
        CScriptedFrames frames(7);
        kit.Geometry().SetFrameSource(&frames);
        ASSERT_TRUE(Export(kit.Geometry(), "short.fbx"));
        const SPc2File pc2 = ReadPc2(m_folder.FilePath("short_fpc/Branches/Branches.pc2"));
        EXPECT_EQ(pc2.nSamples, 7);
        EXPECT_EQ(pc2.Frames(), 7u);
    }
    // Batch names that would climb out of the cache folder or name others: cleaned per path component, the
    // object names kept.
    {
        QDir().mkpath(m_folder.FilePath("safe"));
        CTreeGeometryKit kit(WindSettings(2));
        // A slash, backslash, colon or control character each becomes one underscore, and the name
        // ".." as a whole becomes "_". So "../up" turns into ".._up", which is an ordinary folder
        // name and no step upwards.
        for (const char* szName : {"../up", "a/b", "..", "c:d\x01", "x\\y"})
            AddCacheBatch(kit, szName, 2, 2);
        kit.Finish();
        CScriptedFrames frames(2);
        kit.Geometry().SetFrameSource(&frames);
        ASSERT_TRUE(Export(kit.Geometry(), "safe/oak.fbx"));
        // The suffix is added to the cleaned name, which is why the spine of "_" is "__Spine.pc2"
        // and that of "c_d_" is "c_d__Spine.pc2".
        EXPECT_EQ(CTempFolder::FilesBelow(m_folder.FilePath("safe")),
                  (QStringList{"oak.fbx", "oak.gvmat", "oak_fpc/.._up/.._up.pc2", "oak_fpc/.._up/.._up_Spine.pc2",
                               "oak_fpc/_/_.pc2", "oak_fpc/_/__Spine.pc2", "oak_fpc/a_b/a_b.pc2",
                               "oak_fpc/a_b/a_b_Spine.pc2", "oak_fpc/c_d_/c_d_.pc2", "oak_fpc/c_d_/c_d__Spine.pc2",
                               "oak_fpc/x_y/x_y.pc2", "oak_fpc/x_y/x_y_Spine.pc2"}));
        ASSERT_TRUE(m_view.Read(Path("safe/oak.fbx")));
        // The object is still found under "a/b", while the path it holds uses the cleaned name.
        EXPECT_EQ(CacheProperty(m_view, "a/b", "CacheFile"), "oak_fpc/a_b/a_b.pc2");
        EXPECT_EQ(CacheProperty(m_view, "a/b", "CacheFileAbsolutePath"), Path("safe/oak_fpc/a_b/a_b.pc2"));
        EXPECT_NE(m_view.Object("../up", "Model"), nullptr);
    }
    // A frame rate that is no positive number: refused with a warning before anything is written when wind is
    // animated; without wind the scene is written at 30 frames per second.
    for (float fRate : {0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN()})
    {
        SCOPED_TRACE(fRate);
        // Drops the text of the round before, so the warning found below belongs to this rate.
        m_sysApp.Clear();
        QDir().mkpath(m_folder.FilePath("rate"));
        SExportSettings sSettings = WindSettings(2);
        // NaN is in the list because every ordered comparison with it is false: a test for fRate
        // <= 0 alone would let it through.
        sSettings.AnimationFPS = fRate;
        CTreeGeometryKit kit(sSettings);
        AddCacheBatch(kit, "Branches", 2, 2);
        kit.Finish();
        EXPECT_FALSE(Export(kit.Geometry(), "rate/oak.fbx"));
        EXPECT_NE(m_sysApp.GetPrintedText().find("<warning>"), std::string::npos);
        EXPECT_EQ(CTempFolder::FilesBelow(m_folder.FilePath("rate")), QStringList());

        // The same kit is exported again, which also shows that the refusal left its geometry
        // usable.
        kit.Geometry().ExportSettings.AnimationWind = false;
        ASSERT_TRUE(Export(kit.Geometry(), "rate/still.fbx"));
        ASSERT_TRUE(Read("rate/still.fbx"));
        const auto mapSettings = CFbxRecordReader::Properties70(*m_view.Reader().Find("GlobalSettings"));
        // In FBX files, time mode 6 means 30 frames per second.
        EXPECT_EQ(mapSettings.at("TimeMode").aValues[0].nInt, 6);
        EXPECT_EQ(CTempFolder::FilesBelow(m_folder.FilePath("rate")), (QStringList{"still.fbx", "still.gvmat"}));
        // The next rate expects an empty folder after its refusal, so the still scene of this
        // round has to go.
        QDir(m_folder.FilePath("rate")).removeRecursively();
    }
    // A folder that does not exist: false, nothing written.
    {
        CTreeGeometryKit kit(WindSettings(2));
        AddCacheBatch(kit, "Branches", 2, 2);
        kit.Finish();
        // Export makes the cache folders below the scene but not the folder the scene itself goes
        // into.
        EXPECT_FALSE(Export(kit.Geometry(), "missing/oak.fbx"));
        EXPECT_FALSE(QFileInfo::exists(m_folder.FilePath("missing")));
    }
}

TEST_F(FbxPointCacheTest, OneAndEightThreadsWriteTheSameBytes)
{
    // First index the run, with one thread or eight; second the file: scene, mesh cache, spine
    // cache.
    QByteArray aaBytes[2][3];
    // The OpenMP thread count outlives this test, so it is kept here and set back after the runs.
    const int nPrevious = omp_get_max_threads();
    for (int t = 0; t < 2; ++t)
    {
        omp_set_num_threads(t == 0 ? 1 : 8);
        CTreeGeometryKit kit(WindSettings(2));
        // 1600 mesh points and 3 * 60 - 2 = 178 curve entries a frame, far more than in the tests
        // above, to give several threads work to share.
        AddCacheBatch(kit, "Branches", 40, 60);
        kit.SetAxisMatrix(c_afCacheAxes);
        kit.Finish();
        CScriptedFrames frames(6);
        kit.Geometry().SetFrameSource(&frames);
        const QString strFolder = "threads"; // the same folder: the scene names its caches' absolute paths
        QDir().mkpath(m_folder.FilePath(strFolder));
        ASSERT_TRUE(Export(kit.Geometry(), (strFolder + "/oak.fbx").toStdString()));
        // Read into memory at once, because the second run writes over the same files.
        aaBytes[t][0] = CTempFolder::ReadFile(m_folder.FilePath(strFolder + "/oak.fbx"));
        aaBytes[t][1] = CTempFolder::ReadFile(m_folder.FilePath(strFolder + "/oak_fpc/Branches/Branches.pc2"));
        aaBytes[t][2] = CTempFolder::ReadFile(m_folder.FilePath(strFolder + "/oak_fpc/Branches/Branches_Spine.pc2"));
    }
    omp_set_num_threads(nPrevious);
    for (int f = 0; f < 3; ++f)
    {
        // More than a bare PC2 header. Without this, two files that are both empty or missing
        // would count as equal.
        EXPECT_GT(aaBytes[0][f].size(), 32);
        // Compared as a plain truth value, so a failure names the file and does not print more
        // than a hundred thousand bytes.
        EXPECT_TRUE(aaBytes[0][f] == aaBytes[1][f]) << "file " << f;
    }
}

// The PC2 bytes of frames of model-space points in export space (bones on: the axis matrix alone), as a spine
// curve's cache with bSpine (two Bezier handles between neighbours).
QByteArray ExpectedPc2(const float (&afAxes)[3][3], const std::vector<std::vector<OxaVec3>>& vecFrames, bool bSpine)
{
    // The first frame sets the point count for the whole file; every frame must have as many.
    const size_t nRaw = vecFrames.empty() ? 0 : vecFrames[0].size();
    // Without the check for zero, 3 * 0 - 2 would wrap around to a huge unsigned number. Three
    // points give 7 entries, a single point gives 1.
    const size_t nPoints = bSpine && nRaw > 0 ? 3 * nRaw - 2 : nRaw;
    QByteArray a(32, '\0');
    // Copies the 11 characters only; the twelfth byte stays zero from the fill above and ends the
    // signature.
    std::memcpy(a.data(), "POINTCACHE2", 11);
    const int32_t anHeader[2] = {1, int32_t(nPoints)};
    const float afTimes[2] = {0.0f, 1.0f};
    const int32_t nSamples = int32_t(vecFrames.size());
    std::memcpy(a.data() + 12, anHeader, 8);
    std::memcpy(a.data() + 20, afTimes, 8);
    std::memcpy(a.data() + 28, &nSamples, 4);
    for (const std::vector<OxaVec3>& vecFrame : vecFrames)
    {
        std::vector<OxaVec3> vecOut(nPoints);
        for (size_t i = 0; i < nRaw; ++i)
        {
            float afOut[3];
            // Takes the vector as three floats in a row starting at x. The append below also
            // relies on that layout, with no padding.
            TransformExportPoint(afAxes, &vecFrame[i].x, afOut);
            vecOut[bSpine ? 3 * i : i] = OxaVec3(afOut[0], afOut[1], afOut[2]);
        }
        // Runs after all points are transformed, as it reads the next point at 3 * k + 3. The
        // result is compared byte for byte, so even regrouping this arithmetic could change a last
        // bit and fail the test.
        for (size_t k = 0; bSpine && k + 1 < nRaw; ++k)
        {
            const OxaVec3 p = vecOut[3 * k], q = vecOut[3 * k + 3];
            vecOut[3 * k + 1] = OxaVec3((3 * p.x + q.x) / 4, (3 * p.y + q.y) / 4, (3 * p.z + q.z) / 4);
            vecOut[3 * k + 2] = OxaVec3((p.x + 3 * q.x) / 4, (p.y + 3 * q.y) / 4, (p.z + 3 * q.z) / 4);
        }
        a.append(reinterpret_cast<const char*>(vecOut.data()), qsizetype(vecOut.size() * sizeof(OxaVec3)));
    }
    return a;
}

// A computed tree in the wind, its caches written as PC2 files: every batch's files hold, frame after frame, what
// the export animation gives that batch in that frame, on one thread and on four. The wind's frames are computed
// a run at a time beside the sequence; the trunk is large enough for its runs to go to all threads.
TEST_F(FbxPointCacheTest, ATreesWindCachesHoldTheAnimationFrameByFrameOnAnyThreadCount)
{
    CSampleTreeKit tree(SSampleTreeRecipe{"windy", 4, 0, 4});
    for (CGenerator* pGenerator : {tree.Trunk(), tree.Branches()})
        tree.Set(pGenerator, "Wind:VFX:Apply", 1.0f);
    tree.SetTrunk("Segments:Length:Absolute", 30.0f);
    tree.SetTrunk("Segments:Radial:Absolute", 12.0f);
    tree.ShapeAsTree();
    tree.ComputeSynchronously();
    // The first error is read only when the assertion fails, and then the list has at least one.
    ASSERT_TRUE(tree.GetErrors().empty()) << tree.GetErrors().front();
    SExportSettings sSettings = WindSettings(2);
    sSettings.AnimationLength = 9.0f; // 270 frames: more than one run of frames
    sSettings.AnimationWindStrengthFrom = 1;
    sSettings.AnimationWindStrength = 0.8f;
    sSettings.IncludeBones = true;
    sSettings.FBXAxis = 2; // the scene's own axes: no conversion of the caches
    // Builds a new geometry from the one computed tree, with the steps in the order they depend
    // on. It is called once for the expected values and once per thread count, so each run starts
    // its wind at the first frame.
    const auto build = [&]() {
        auto pGeometry = std::make_unique<CTreeGeometry>(&tree.Model(), sSettings);
        tree.Model().BuildGeometry(*pGeometry);
        pGeometry->BuildMaterialTable();
        pGeometry->BuildBatches();
        pGeometry->PreProcessBatchGeometryRecursive(pGeometry->RootBatch, OxaVec3(0.0f, 0.0f, 0.0f), 0.0f);
        pGeometry->CountBatches();
        return pGeometry;
    };

    // What the animation gives, frame by frame, each batch with points: its mesh's and its spine's files.
    const auto pExpected = build();
    // Points into the batches of pExpected, which therefore has to live until the comparisons are
    // set up.
    std::vector<const STreeGeometryBatch*> vecBatches;
    ForEachTreeGeometryBatch(pExpected->RootBatch, [&](const STreeGeometryBatch& batch) {
        if (!batch.PointIndices.empty())
            vecBatches.push_back(&batch);
    });
    // Indexed by batch, then frame, then point.
    std::vector<std::vector<std::vector<OxaVec3>>> vecMeshFrames(vecBatches.size()), vecSpineFrames(vecBatches.size());
    pExpected->PrepareWindAnimation();
    // Each successful call moves the geometry on to the next frame; the loop ends when none is
    // left, after 270 rounds here. Every batch must be read before the next call.
    while (pExpected->BuildGeometry())
        for (size_t b = 0; b < vecBatches.size(); ++b)
        {
            int nUnused = -1;
            const float afParams[12] = {};
            // An empty frame is appended first and then filled in place through back().
            vecMeshFrames[b].emplace_back();
            pExpected->ComputeAnimation(1, *vecBatches[b], &nUnused, afParams, vecMeshFrames[b].back());
            vecSpineFrames[b].emplace_back();
            pExpected->ComputeAnimation(2, *vecBatches[b], &nUnused, afParams, vecSpineFrames[b].back());
        }
    // Holds whole file contents. A multiset keeps count where two batches have identical bytes; a
    // plain set would hide a missing twin.
    std::multiset<QByteArray> setExpected;
    size_t nLargest = 0;
    // A name taken is counted up from 2, each namesake taking the first free count.
    std::set<QString> setStems, setExpectedFiles;
    for (size_t b = 0; b < vecBatches.size(); ++b)
    {
        const QString strBase = QString::fromStdString(vecBatches[b]->Name);
        QString strStem = strBase;
        // With "Branch" and "Branch_2" taken, another "Branch" becomes "Branch_3", while another
        // "Branch_2" becomes "Branch_2_2". The outcome depends on the order of the batches, so
        // they are walked as they were collected.
        for (int n = 2; setStems.count(strStem) != 0; ++n)
            strStem = strBase + "_" + QString::number(n);
        setStems.insert(strStem);
        setExpectedFiles.insert(strStem + "/" + strStem + ".pc2");
        if (!vecBatches[b]->Spine.empty())
            setExpectedFiles.insert(strStem + "/" + strStem + "_Spine.pc2");
    }
    // The trunk and its four branches share a name, and a branch batch's own name "Branch_2" comes twice.
    EXPECT_EQ(setStems, (std::set<QString>{"Branch", "Branch_2", "Branch_2_2", "Branch_3", "Branch_4"}));
    for (size_t b = 0; b < vecBatches.size(); ++b)
    {
        setExpected.insert(ExpectedPc2(pExpected->AxisMatrix, vecMeshFrames[b], false));
        if (!vecBatches[b]->Spine.empty())
            setExpected.insert(ExpectedPc2(pExpected->AxisMatrix, vecSpineFrames[b], true));
        nLargest = std::max(nLargest, vecBatches[b]->PointIndices.size());
    }
    ASSERT_EQ(vecMeshFrames[0].size(), 270u);
    // Makes sure the largest batch has enough work to be spread over the threads; with a smaller
    // trunk the run on four would prove little. The cast keeps the product from overflowing on the
    // way.
    EXPECT_GT(int64_t(nLargest) * 270, CTreeGeometry::c_nWindFramesParallelWork);
    EXPECT_NE(setExpected.size(), 0u);

    const int nPrevious = omp_get_max_threads();
    for (const int nThreads : {1, 4})
    {
        omp_set_num_threads(nThreads);
        // Each count has its own folder, which is fine here as only the caches are compared and
        // they hold no paths.
        const QString strFolder = QString("wind%1").arg(nThreads);
        QDir().mkpath(m_folder.FilePath(strFolder));
        const auto pGeometry = build();
        ASSERT_TRUE(Export(*pGeometry, (strFolder + "/tree.fbx").toStdString()));
        std::multiset<QByteArray> setWritten;
        std::set<QString> setFiles;
        const QDir folder(m_folder.FilePath(strFolder + "/tree_fpc"));
        // The iterator gives files in no fixed order, which is why names and contents are gathered
        // in sets.
        QDirIterator it(folder.path(), {"*.pc2"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
        {
            const QString strPath = it.next();
            setWritten.insert(CTempFolder::ReadFile(strPath));
            // Relative to the cache folder, to match the "stem/stem.pc2" form of the expected
            // names.
            setFiles.insert(folder.relativeFilePath(strPath));
        }
        EXPECT_TRUE(setFiles == setExpectedFiles) << nThreads << " threads: " << setFiles.size() << " cache files, "
                                                  << setExpectedFiles.size() << " expected";
        // Contents are compared apart from the names, so the test does not depend on which
        // namesake got which number.
        EXPECT_TRUE(setWritten == setExpected) << nThreads << " threads: " << setWritten.size() << " files, "
                                               << setExpected.size() << " expected";
    }
    omp_set_num_threads(nPrevious);
}
} // namespace

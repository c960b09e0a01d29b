// The scene context's import and animation choice: the status steps, the Z-up turn without unit change, the
// triangulation, the lists it fills, the span of a take or of the timeline widened by vertex caches (the
// fixtures' PC2 and Maya caches, and caches whose files are damaged or missing), and cameras that evaluate the
// same whatever meshes and caches share their file.
#include "fbx/FbxDeformer.h"
#include "fbx/FbxGeometry.h"
#include "fbx/FbxNode.h"
#include "fbx/FbxScene.h"
#include "fbx/FbxSceneContext.h"

#include "FbxImportKit.h"
#include "TempFolder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace
{
// Expected spans are written as whole ticks derived from this, so the tests can compare times
// exactly instead of with a tolerance. Fractions such as 34 * SPAN_SECOND / 30 multiply first,
// because dividing first could drop a remainder.
constexpr int64_t SPAN_SECOND = FbxTime::TICKS_PER_SECOND;

// Runs the load without checking its outcome, so it also serves for files that fail to import;
// callers look at the status themselves. With bStack false the start and stop times are still 0 on
// return, which lets a test look at the cache span before a stack is made current.
std::unique_ptr<FbxSceneContext> LoadForSpan(const std::string& strPath, bool bStack = false)
{
    std::unique_ptr<FbxSceneContext> pContext = FbxSceneContext::Create(strPath);
    pContext->LoadFile();
    if (bStack)
        pContext->SetCurrentAnimStack();
    return pContext;
}

// The closing brace follows strEntries directly, so each entry has to bring its own tabs and end
// with a newline.
std::string SpanGlobalSettings(const std::string& strEntries)
{
    return "GlobalSettings:  {\n\tVersion: 1000\n\tProperties70:  {\n" + strEntries + "\t}\n}\n";
}

// Y up, 2.54 centimetres per unit: a camera "Outer" with a child camera "Inner" at (0, 1, 0) under it, a camera
// "Second" after them, and a quad.
std::string YUpScene()
{
    // The axis numbers count X, Y, Z from 0: up is 1 (Y), front is 2 (Z) and the remaining axis is
    // 0 (X), all with positive signs.
    const std::string strSettings = SpanGlobalSettings(
        "\t\tP: \"UpAxis\", \"int\", \"Integer\", \"\",1\n\t\tP: \"UpAxisSign\", \"int\", \"Integer\", \"\",1\n"
        "\t\tP: \"FrontAxis\", \"int\", \"Integer\", \"\",2\n\t\tP: \"FrontAxisSign\", \"int\", \"Integer\", \"\",1\n"
        "\t\tP: \"CoordAxis\", \"int\", \"Integer\", \"\",0\n\t\tP: \"CoordAxisSign\", \"int\", \"Integer\", \"\",1\n"
        "\t\tP: \"UnitScaleFactor\", \"double\", \"Number\", \"\",2.54\n");
    std::string strObjects;
    // Each camera node n gets the attribute id n + 10, so 1, 2, 3 pair with 11, 12, 13, and the
    // connections below rely on that. Only id 2 is given a translation; the other two stay at the
    // origin.
    for (const auto& [nId, szName] : {std::pair{1, "Outer"}, std::pair{2, "Inner"}, std::pair{3, "Second"}})
        strObjects += "\tNodeAttribute: " + std::to_string(nId + 10) + ", \"NodeAttribute::" + szName +
                      "\", \"Camera\" {\n\t\tTypeFlags: \"Camera\"\n\t}\n\tModel: " + std::to_string(nId) +
                      ", \"Model::" + szName + "\", \"Camera\" {\n\t\tProperties70:  {\n" +
                      (nId == 2 ? "\t\t\tP: \"Lcl Translation\", \"Lcl Translation\", \"\", \"A\",0,1,0\n" : "") +
                      "\t\t}\n\t}\n";
    // A negative index closes a polygon and stores the bitwise complement of the last vertex: -4
    // stands for 3, so this is the single quad 0, 1, 2, 3.
    strObjects += "\tModel: 4, \"Model::Quad\", \"Mesh\" {\n\t}\n\tGeometry: 5, \"Geometry::Quad\", \"Mesh\" {\n"
                  "\t\tVertices: *12 {\n\t\t\ta: 0,0,0,1,0,0,1,1,0,0,1,0\n\t\t}\n"
                  "\t\tPolygonVertexIndex: *4 {\n\t\t\ta: 0,1,2,-4\n\t\t}\n\t}\n";
    // Each pair is child, then parent, and 0 is the scene root. Camera 2 hangs under 1 while 3
    // sits at the root, so the expected camera order can tell a depth-first walk from one that
    // goes level by level.
    const std::string strConnections = "\tC: \"OO\",1,0\n\tC: \"OO\",2,1\n\tC: \"OO\",3,0\n\tC: \"OO\",11,1\n"
                                       "\tC: \"OO\",12,2\n\tC: \"OO\",13,3\n\tC: \"OO\",4,0\n\tC: \"OO\",5,4\n";
    return FbxAsciiScene(strObjects, strConnections, strSettings).toStdString();
}
} // namespace

TEST(FbxSceneLoadTest, LoadingStepsTheStatusOnceTurnsToZUpTriangulatesAndListsCamerasAndStacks)
{
    CTempFolder folder;
    const std::string strScene = folder.WriteFile("yup.fbx", QByteArray::fromStdString(YUpScene())).toStdString();
    QByteArray aCut = QByteArray::fromStdString(YUpScene());
    // Half of the text leaves sections unclosed, which gives a file that exists and opens but
    // cannot be imported.
    aCut.truncate(aCut.size() / 2);
    const std::string strCut = folder.WriteFile("cut.fbx", aCut).toStdString();
    // Each file is paired with the status expected after LoadFile: 2 for the whole scene, 0 for
    // the cut one.
    for (const auto& [strPath, nStatus] : {std::pair{strScene, 2}, std::pair{strCut, 0}})
    {
        SCOPED_TRACE(strPath);
        std::unique_ptr<FbxSceneContext> pContext = FbxSceneContext::Create(strPath);
        // This holds for the cut file too: creating the context does not yet notice the damage,
        // only LoadFile does.
        ASSERT_EQ(pContext->GetStatus(), FbxSceneContext::STATUS_IMPORTER_READY);
        EXPECT_TRUE(pContext->HasImporter());
        pContext->LoadFile();
        EXPECT_EQ(pContext->GetStatus(), nStatus);
        // The importer is gone after a failed load as well as after a successful one.
        EXPECT_FALSE(pContext->HasImporter());
        // Comparing two booleans checks both directions: no text after success, and some text
        // after failure.
        EXPECT_EQ(pContext->GetStatusText().empty(), nStatus == 2) << pContext->GetStatusText();
        // Kept so that a repeated load which appended to the list again would show, as 3 cameras
        // would become 6.
        const size_t nCameras = pContext->GetCameraNodes().size();
        pContext->LoadFile(); // a second call changes nothing
        EXPECT_EQ(pContext->GetStatus(), nStatus);
        EXPECT_EQ(pContext->GetCameraNodes().size(), nCameras);
    }

    const std::unique_ptr<FbxSceneContext> pContext = LoadForSpan(strScene);
    std::vector<std::string> aCameras;
    for (const FbxNode* pNode : pContext->GetCameraNodes())
        aCameras.emplace_back(pNode->GetName());
    EXPECT_EQ(aCameras, (std::vector<std::string>{"Outer", "Inner", "Second"}));
    const FbxVector4 inner = pContext->GetScene()->FindNodeByName("Inner")->EvaluateGlobalTransform().GetT();
    // Turning Y up into Z up maps (x, y, z) to (x, -z, y), so Inner's (0, 1, 0) becomes (0, 0, 1).
    // The length stays 1; had the load also converted units to centimetres, it would be 2.54. The
    // small tolerance only absorbs rounding in the rotation.
    EXPECT_LT(Distance(inner, FbxVector4(0.0, 0.0, 1.0)), 1e-12);
    EXPECT_EQ(pContext->GetScene()->GetGlobalSettings().GetSystemUnit().GetScaleFactor(), 2.54);
    const FbxMesh* pQuad = pContext->GetScene()->FindNodeByName("Quad")->GetMesh();
    // A polygon of n corners gives n - 2 triangles, so the quad must give two. The assertion stops
    // the test before the sizes of polygons that do not exist are asked for.
    ASSERT_EQ(pQuad->GetPolygonCount(), 2);
    EXPECT_EQ(pQuad->GetPolygonSize(0), 3);
    EXPECT_EQ(pQuad->GetPolygonSize(1), 3);

    EXPECT_EQ(LoadForSpan(FbxFixture("animation.fbx"))->GetAnimStackNames(), (std::vector<FbxString>{"Walk", "Idle"}));
}

TEST(FbxSceneLoadTest, TheStackSpanComesFromItsTakeOrTheTimelineWidenedByTheVertexCaches)
{
    // Without stacks (or without an import) nothing changes.
    for (const std::string& strPath : {FbxFixture("mesh_parts.fbx"), FbxFixture("missing.fbx")})
    {
        const std::unique_ptr<FbxSceneContext> pContext = LoadForSpan(strPath);
        // The status is remembered rather than spelled out because the two files end their load
        // differently; what matters is that making a stack current leaves it alone.
        const int nStatus = pContext->GetStatus();
        pContext->SetCurrentAnimStack();
        EXPECT_EQ(pContext->GetStatus(), nStatus) << strPath;
        EXPECT_EQ(pContext->GetStartTime().Get(), 0);
        EXPECT_EQ(pContext->GetStopTime().Get(), 0);
        EXPECT_EQ(pContext->GetCurrentTime().Get(), 0);
        EXPECT_EQ(pContext->GetAnimLayer(), nullptr);
    }

    // A take gives its span; a stack without one the timeline's default span.
    const std::unique_ptr<FbxSceneContext> pTake = LoadForSpan(FbxFixture("animation.fbx"), true);
    EXPECT_EQ(pTake->GetStartTime().Get(), 0);
    EXPECT_EQ(pTake->GetStopTime().Get(), SPAN_SECOND);
    EXPECT_NE(pTake->GetAnimLayer(), nullptr);
    CTempFolder folder;
    // A stack with a layer but no take, and a timeline of 0.5 to 3 s. The start is not zero, so a
    // span left at its defaults cannot pass, and the current time can be seen to move to the
    // start.
    const std::string strTimeline = folder.WriteFile(
        "timeline.fbx",
        FbxAsciiScene("\tAnimationStack: 1, \"AnimStack::Only\", \"\" {\n\t}\n"
                      "\tAnimationLayer: 2, \"AnimLayer::Base\", \"\" {\n\t}\n",
                      "\tC: \"OO\",2,1\n",
                      SpanGlobalSettings("\t\tP: \"TimeSpanStart\", \"KTime\", \"Time\", \"\"," + std::to_string(SPAN_SECOND / 2) +
                                     "\n\t\tP: \"TimeSpanStop\", \"KTime\", \"Time\", \"\"," +
                                     std::to_string(3 * SPAN_SECOND) + "\n")))
                                         .toStdString();
    const std::unique_ptr<FbxSceneContext> pTimeline = LoadForSpan(strTimeline, true);
    EXPECT_EQ(pTimeline->GetStartTime().Get(), SPAN_SECOND / 2);
    EXPECT_EQ(pTimeline->GetStopTime().Get(), 3 * SPAN_SECOND);
    EXPECT_EQ(pTimeline->GetCurrentTime().Get(), SPAN_SECOND / 2);
    EXPECT_EQ(pTimeline->GetStatus(), FbxSceneContext::STATUS_IMPORTED);

    // The take "Sway" spans 0 .. 1 s; the Maya cache starts at -0.2 s, the PC2 cache stops at frame 34 of 30 per
    // second. The current time is the widened start.
    const std::unique_ptr<FbxSceneContext> pPast = LoadForSpan(FbxFixture("cache_past_take.fbx"));
    // The cache span reaches past the take at both ends: -0.2 s lies before 0, and 34 / 30 = 1.133
    // s lies after 1 s. The widened span below therefore takes both its ends from the caches.
    EXPECT_EQ(pPast->GetCacheStartTime().Get(), -SPAN_SECOND / 5);
    EXPECT_EQ(pPast->GetCacheStopTime().Get(), 34 * SPAN_SECOND / 30);
    EXPECT_EQ(pPast->GetStopTime().Get(), 0); // nothing before a stack is made current
    pPast->SetCurrentAnimStack();
    EXPECT_EQ(pPast->GetStartTime().Get(), -SPAN_SECOND / 5);
    EXPECT_EQ(pPast->GetStopTime().Get(), 34 * SPAN_SECOND / 30);
    EXPECT_EQ(pPast->GetCurrentTime().Get(), -SPAN_SECOND / 5);
    EXPECT_EQ(pPast->GetStatus(), FbxSceneContext::STATUS_IMPORTED);
    for (int n = 0; n < pPast->GetScene()->GetSrcObjectCount<FbxVertexCacheDeformer>(); ++n)
        EXPECT_TRUE(pPast->GetScene()->GetSrcObject<FbxVertexCacheDeformer>(n)->Active.Get()) << n;
}

TEST(FbxSceneLoadTest, CachesThatCannotBeOpenedOrCountMoreThanTheirFilesAreSwitchedOff)
{
    // "Counted" promises a million samples in a file of one, "Outside" gives its channel a range outside its
    // cache's, "Missing" has no file: each is switched off and widens nothing. "Kept" (frames 0 .. 9) stays on.
    // Without its own cache folder a scene's relative names are not found either.
    CTempFolder folder;
    // Only the scene file is copied, so the cache files its relative names refer to are not beside
    // the copy.
    const QString strMoved = folder.FilePath("cache_impossible.fbx");
    ASSERT_TRUE(QFile::copy(QString::fromStdString(FbxFixture("cache_impossible.fbx")), strMoved));
    for (const std::string& strPath : {FbxFixture("cache_impossible.fbx"), strMoved.toStdString()})
    {
        SCOPED_TRACE(strPath);
        const std::unique_ptr<FbxSceneContext> pContext = LoadForSpan(strPath, true);
        // Unusable caches do not fail the import; they only lose their Active flag.
        ASSERT_EQ(pContext->GetStatus(), FbxSceneContext::STATUS_IMPORTED) << pContext->GetStatusText();
        // True for the scene in its own fixture folder. For the copy it is false, and then even
        // "Kept" is expected to be off.
        const bool bBeside = strPath == FbxFixture("cache_impossible.fbx");
        for (const char* szName : {"Counted", "Outside", "Missing", "Kept"})
        {
            const FbxMesh* pMesh = pContext->GetScene()->FindNodeByName(szName)->GetMesh();
            // The downcast relies on having asked for the vertex cache type. A null result stays
            // null through the cast, so the check that follows still catches a missing deformer.
            const auto* pDeformer =
                static_cast<const FbxVertexCacheDeformer*>(pMesh->GetDeformer(0, FbxDeformer::eVertexCache));
            ASSERT_NE(pDeformer, nullptr) << szName;
            EXPECT_EQ(pDeformer->Active.Get(), bBeside && std::string(szName) == "Kept") << szName;
        }
        // "Kept" ends at 9 / 30 = 0.3 s, inside the span of 0 to 1 s, so the result is the same
        // with and without it.
        EXPECT_EQ(pContext->GetStartTime().Get(), 0);
        EXPECT_EQ(pContext->GetStopTime().Get(), SPAN_SECOND);
        // With no usable cache the range is inverted, its start at plus infinity and its stop at
        // minus infinity. Taking the minimum of the starts and the maximum of the stops with such
        // a range leaves the other span unchanged.
        EXPECT_EQ(pContext->GetCacheStartTime().Get(), bBeside ? 0 : FbxTime::INFINITE_TICKS);
        EXPECT_EQ(pContext->GetCacheStopTime().Get(), bBeside ? 9 * SPAN_SECOND / 30 : -FbxTime::INFINITE_TICKS);
    }
}

TEST(FbxSceneLoadTest, CamerasEvaluateTheSameWithMeshesAndCachesInTheirFile)
{
    // The animated camera fixture with the PC2-cached triangle and a skinned strip of the mesh fixtures added.
    QFile original(QString::fromStdString(FbxFixture("camera_animated.fbx")));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    QByteArray aText = original.readAll();
    // A mesh node, its triangle (-3 closes it with vertex 2), a cache deformer and the cache
    // record. The ids must not occur in the fixture the text is inserted into.
    const QByteArray aObjects =
        "\tModel: 9000001, \"Model::Cached\", \"Mesh\" {\n\t}\n\tGeometry: 9000002, \"Geometry::Cached\", \"Mesh\" {\n"
        "\t\tVertices: *9 {\n\t\t\ta: 0,0,0,1,0,0,0,1,0\n\t\t}\n\t\tPolygonVertexIndex: *3 {\n\t\t\ta: 0,1,-3\n\t\t}\n\t}\n"
        "\tDeformer: 9000003, \"Deformer::Cached\", \"VertexCacheDeformer\" {\n\t\tProperties70:  {\n"
        "\t\t\tP: \"Channel\", \"KString\", \"\", \"\", \"Wobble\"\n\t\t\tP: \"Active\", \"bool\", \"\", \"\",1\n\t\t}\n\t}\n"
        "\tCache: 9000004, \"Cache::Cached\", \"\" {\n\t\tProperties70:  {\n"
        "\t\t\tP: \"CacheFile\", \"KString\", \"XRefUrl\", \"\", \"cache_past_take_early.pc2\"\n"
        "\t\t\tP: \"CacheFileType\", \"enum\", \"\", \"\",1\n\t\t}\n\t}\n";
    // The chain runs from the root down: node, geometry, deformer, cache.
    const QByteArray aConnections = "\tC: \"OO\",9000001,0\n\tC: \"OO\",9000002,9000001\n"
                                    "\tC: \"OO\",9000003,9000002\n\tC: \"OO\",9000004,9000003\n";
    const int nObjects = aText.indexOf("Objects: {\n");
    // indexOf gives -1 when the text is not found, which would make the insert position below
    // meaningless.
    ASSERT_GE(nObjects, 0);
    // sizeof counts the terminating null, so one is taken off: the 11 characters of the section's
    // opening line are skipped and the new objects start on the line after it.
    aText.insert(nObjects + int(sizeof("Objects: {\n")) - 1, aObjects);
    // Searched only after the first insertion, since that can shift where this section begins.
    const int nConnections = aText.indexOf("Connections: {\n");
    ASSERT_GE(nConnections, 0);
    aText.insert(nConnections + int(sizeof("Connections: {\n")) - 1, aConnections);
    CTempFolder folder;
    // The cache record names its file without a folder, so the file has to lie beside mixed.fbx
    // before the scene is loaded.
    ASSERT_TRUE(QFile::copy(QString::fromStdString(FbxFixture("cache_past_take_early.pc2")),
                            folder.FilePath("cache_past_take_early.pc2")));
    const std::string strMixed = folder.WriteFile("mixed.fbx", aText).toStdString();

    const std::unique_ptr<FbxSceneContext> pPlain = LoadForSpan(FbxFixture("camera_animated.fbx"), true);
    const std::unique_ptr<FbxSceneContext> pMixed = LoadForSpan(strMixed, true);
    ASSERT_EQ(pMixed->GetStatus(), FbxSceneContext::STATUS_IMPORTED) << pMixed->GetStatusText();
    ASSERT_NE(pMixed->GetScene()->FindNodeByName("Cached"), nullptr);
    // A cache that was switched off would leave the inverted infinite range, which fails this
    // comparison. Without it the test could pass with a cache that never took part.
    EXPECT_LT(pMixed->GetCacheStartTime().Get(), pMixed->GetCacheStopTime().Get()); // the cache was read
    // Calling front() on an empty list is undefined, so the test stops here if the fixture has no
    // camera.
    ASSERT_FALSE(pPlain->GetCameraNodes().empty());
    const std::string strCamera = pPlain->GetCameraNodes().front()->GetName();
    // Frames and times come from the plain scene alone, because the cache may widen the span of
    // the mixed one. The last frame is included.
    for (int64_t nFrame = pPlain->TimeToFrame(pPlain->GetStartTime()); nFrame <= pPlain->TimeToFrame(pPlain->GetStopTime()); ++nFrame)
    {
        SFbxCameraEvaluation aResults[2];
        for (int k = 0; k < 2; ++k)
        {
            FbxSceneContext& context = k == 0 ? *pPlain : *pMixed;
            context.SetCurrentTime(pPlain->FrameToTime(nFrame));
            // The camera is picked by name in both scenes, and time and camera are set before
            // evaluating, so the added objects are the only difference left between the two
            // results.
            context.GetScene()->GetGlobalSettings().SetDefaultCamera(strCamera.c_str());
            ASSERT_TRUE(context.EvaluateCamera(aResults[k], 1.0f));
        }
        for (int n = 0; n < 16; ++n)
        {
            // Compared without a tolerance on purpose: both scenes should run the same arithmetic
            // on the same camera data, so even a difference in the last bit means the added
            // objects had an influence.
            EXPECT_EQ(aResults[0].m_sMatrices.m_adModelView[n], aResults[1].m_sMatrices.m_adModelView[n]) << nFrame;
            EXPECT_EQ(aResults[0].m_sMatrices.m_adProjection[n], aResults[1].m_sMatrices.m_adProjection[n]) << nFrame;
        }
        EXPECT_EQ(aResults[0].m_fFieldOfView, aResults[1].m_fFieldOfView);
    }
}

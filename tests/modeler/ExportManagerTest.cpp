// The export driver's write step: the root batch named after the file, the batch preparation with the
// ambient occlusion of the scene light, bones and collision objects in export space, the frame count, and
// the hand-over to the exporter of the file's extension.
#include "export_dialog/CombinedMaterialMerge.h"
#include "export_dialog/ExportManager.h"
#include "ModelFileText.h"
#include "RecordingExporter.h"
#include "RecordingSysApp.h"
#include "SampleTreeKit.h"
#include "TempFolder.h"
#include "TestSkin.h"
#include "generators/Generator.h"
#include "geoexport/TreeGeometryExporter.h"
#include "geometry/TreeGeometry.h"
#include "model/TreeModel.h"
#include "nodes/core/Node.h"
#include "oxacommon/OxaProperty.h"
#include "render/Light.h"
#include "scripts/RuleScript.h"
#include "tool_dialogs/ProgressDialogs.h"
#include "tree_window/TreeWindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <array>
#include <cfloat>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <stdexcept>

namespace
{
// A host whose active tree model, document, batch mode and state flag the test chooses; the export services
// forward to the test's export manager as the main window's do.
class CActiveTreeSysApp : public CRecordingSysApp
{
    public:
        CTreeModel* GetActiveTreeModel(bool) override { return m_pActiveModel; }
        CTreeDocument* GetActiveTreeDocument() override { return m_pDocument; }
        bool IsBatchMode() override { return m_bBatch; }
        bool IsStateFlagSet() override { return m_bStateFlag; }
        // Null without a manager. ExportManagerTest leaves m_pManager unset and reads the geometry
        // from its manager directly; ExportDriverTest connects the two, so that an exporter can
        // ask the host for the geometry being exported.
        CTreeGeometry* GetExportGeometry() override
        {
            return m_pManager != nullptr ? m_pManager->GetGeometry() : nullptr;
        }
        bool CheckExportCancel() override { return m_pManager != nullptr && m_pManager->CheckCancel(); }
        CTreeModel* m_pActiveModel = nullptr;
        CTreeDocument* m_pDocument = nullptr;
        // Not owned. Whoever sets it must clear it before the manager is destroyed.
        CExportManager* m_pManager = nullptr;
        bool m_bBatch = false;
        bool m_bStateFlag = false;
};

// Drives SetCurrentExport and RunExport directly, without the progress window, messages and
// clean-up that belong to Export. The geometry therefore stays with the manager after the run and
// can be examined.
class ExportManagerTest : public ::testing::Test
{
    protected:
        // Runs the write step on a new geometry of the model with the settings and answers the geometry.
        CTreeGeometry& Run(const SExportSettings& sSettings, const std::string& strFile, bool bExpected = false)
        {
            // The manager takes the new geometry over from the unique_ptr. A reference answered by
            // an earlier Run should not be used after this call.
            m_manager.SetCurrentExport(&m_model, std::make_unique<CTreeGeometry>(&m_model, sSettings),
                                       QString::fromStdString(strFile));
            EXPECT_EQ(m_manager.RunExport(), bExpected);
            return *m_manager.GetGeometry();
        }

        // A file whose extension no exporter takes: the steps before the hand-over run, nothing is written.
        std::string UnexportedFile() const { return m_folder.FilePathUtf8("tree.none"); }

        CActiveTreeSysApp m_sysApp;
        // Declared after the host it refers to and ahead of the model and manager. Members are
        // built in this order and destroyed in reverse, so the scope is in place for the whole
        // life of both.
        CSysAppScope m_sysAppScope{m_sysApp};
        CTreeModel m_model;
        CExportManager m_manager;
        CTempFolder m_folder;
};

// The name loses its folders, with either kind of separator, and its last extension, and its
// spaces become underscores. "a b.c.obj" thus gives "a_b.c": the inner dot stays.
TEST_F(ExportManagerTest, RootBatchIsNamedAfterTheFile)
{
    // A Windows path is one file name here: run inside the temporary folder so it lands there.
    const QString strPrevious = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(m_folder.Path()));
    const std::pair<std::string, std::string> aCases[] = {{"C:\\out dir\\my tree.obj", "my_tree"},
                                                          {m_folder.FilePathUtf8("a b.c.obj"), "a_b.c"},
                                                          {m_folder.FilePathUtf8("plain"), "plain"}};
    for (const auto& [strFile, strName] : aCases)
    {
        SCOPED_TRACE(strFile);
        // The two ".obj" files are really written and must succeed. "plain" has no extension, so
        // its run fails, yet the root batch has its name by then because naming comes before the
        // search for an exporter.
        CTreeGeometry& geometry = Run(SExportSettings(), strFile, strFile.find(".obj") != std::string::npos);
        EXPECT_EQ(geometry.RootBatch.Name, strName);
    }
    // The current folder belongs to the whole process, so it is put back for later tests and
    // before the temporary folder goes away.
    QDir::setCurrent(strPrevious);
    EXPECT_NE(m_sysApp.GetPrintedText().find("<error>No exporter found for file [" + m_folder.FilePathUtf8("plain")),
              std::string::npos);
}

TEST_F(ExportManagerTest, AmbientOcclusionParametersComeFromTheSceneLight)
{
    OxaLight& light = *m_model.m_pLight;
    light.GetLightProperty(OxaLight::eAoBrightness)->SetAsFloat(0.2);
    light.GetLightProperty(OxaLight::eAoContrast)->SetAsFloat(0.25);
    light.GetLightProperty(OxaLight::eAoMin)->SetAsFloat(0.1);
    light.GetLightProperty(OxaLight::eAoMax)->SetAsFloat(0.9);
    light.GetLightProperty(OxaLight::eAoGroundValue)->SetAsFloat(0.5);
    light.GetLightProperty(OxaLight::eAoGroundDistance)->SetAsFloat(0.3);
    light.GetLightProperty(OxaLight::eAoGroundBlur)->SetAsFloat(0.1);

    // The ground is the exported tree's, whatever tree is active.
    m_model.SetBoundingBox(OxaBox(OxaVec3(0, 0, -1), OxaVec3(1, 1, 10)));
    CTreeModel active;
    // Bounds that differ from the exported tree's at both ends. Taking the active tree by mistake
    // would give a ground of -7 and a factor of 15 instead of -1 and 5.
    active.SetBoundingBox(OxaBox(OxaVec3(0, 0, -7), OxaVec3(1, 1, 30)));
    m_sysApp.m_pActiveModel = &active;
    // The last three values describe the ground: the lowest z of the box, then distance minus
    // blur, then twice the blur, the latter two scaled by half the box's top z. With a top of 10
    // the factor is 5, so both come to 0.2 * 5 = 1.
    const float afExpected[8] = {0.2f, 2.0f, 0.1f, 0.9f, 0.5f, -1.0f, (0.3f - 0.1f) * 5.0f, 2.0f * 0.1f * 5.0f};
    CTreeGeometry& geometry = Run(SExportSettings(), UnexportedFile());
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(geometry.AOParams[i], afExpected[i]) << i;

    // A negative contrast is used as it is; a tree without bounds has an empty ground box.
    light.GetLightProperty(OxaLight::eAoContrast)->SetAsFloat(-0.5);
    // A default box is inside out: its minimum is FLT_MAX and its maximum -FLT_MAX. The ground
    // height is then FLT_MAX, and the scaled blur a huge negative number that is still finite.
    m_model.SetBoundingBox(OxaBox());
    CTreeGeometry& second = Run(SExportSettings(), UnexportedFile());
    // One plus the contrast: 1 - 0.5 = 0.5.
    EXPECT_FLOAT_EQ(second.AOParams[1], 0.5f);
    EXPECT_EQ(second.AOParams[5], FLT_MAX);
    EXPECT_FLOAT_EQ(second.AOParams[7], 2.0f * 0.1f * (-FLT_MAX / 2.0f));

    // Nothing to export: no batch preparation, the parameters stay the identity.
    SExportSettings sNothing;
    sNothing.Include3dGeometry = false;
    CTreeGeometry& third = Run(sNothing, UnexportedFile());
    // A contrast of 1 here, although the light still holds -0.5, shows that the light was not read
    // for this geometry.
    EXPECT_EQ(third.AOParams[1], 1.0f);
    EXPECT_EQ(third.BatchCount, 0);
}

// Checks that positions and radii are converted and that the children lists are derived from the
// parent IDs during the write step; the test itself fills in parents only.
TEST_F(ExportManagerTest, BonesAndCollisionObjectsMoveIntoExportSpace)
{
    SExportSettings sSettings;
    // Scale and swap are combined so that a missing step shows. (1, 2, 3) becomes (1, 3, 2) by the
    // swap and (2, 6, 4) by the scale; a radius is scaled only, 0.5 to 1.
    sSettings.TransformScale = 2.0f;
    sSettings.TransformSwapYZ = true;
    auto pGeometry = std::make_unique<CTreeGeometry>(&m_model, sSettings);
    // Adds a bone under its ID. All start at the same point, and the end is set in z only, so that
    // after the swap it has to turn up in y: (0, 0, 1) becomes (0, 2, 0).
    auto addBone = [&](int32_t nId, int32_t nParent) {
        STreeGeometrySpine& sSpine = pGeometry->Spines[nId];
        sSpine.ID = nId;
        sSpine.ParentID = nParent;
        sSpine.Start[0] = 1, sSpine.Start[1] = 2, sSpine.Start[2] = 3;
        sSpine.End[2] = 1;
        sSpine.Radius = 0.5f;
    };
    addBone(1, 0);
    // Bone 3 is added before bone 2, so that the children order {2, 3} expected below cannot come
    // from the order of insertion if the container keeps one.
    addBone(3, 1);
    addBone(2, 1);
    addBone(5, 9); // its parent is not exported
    addBone(6, 3);
    STreeGeometryCollision sCollision;
    sCollision.Pos1[0] = 1, sCollision.Pos1[1] = 2, sCollision.Pos1[2] = 3;
    sCollision.Radius = 0.25f;
    pGeometry->CollisionObjects.push_back(sCollision);
    m_manager.SetCurrentExport(&m_model, std::move(pGeometry), QString::fromStdString(UnexportedFile()));
    // The result is left unchecked: no exporter takes the file, but the conversion has happened by
    // then.
    m_manager.RunExport();

    const CTreeGeometry& geometry = *m_manager.GetGeometry();
    const STreeGeometrySpine& sFirst = geometry.Spines.at(1);
    EXPECT_EQ(std::vector<float>(sFirst.Start, sFirst.Start + 3), (std::vector<float>{2, 6, 4}));
    EXPECT_EQ(std::vector<float>(sFirst.End, sFirst.End + 3), (std::vector<float>{0, 2, 0}));
    EXPECT_EQ(sFirst.Radius, 1.0f);
    EXPECT_EQ(sFirst.Children, (std::vector<int32_t>{2, 3})); // by bone ID
    EXPECT_EQ(geometry.Spines.at(3).Children, (std::vector<int32_t>{6}));
    // The link to the unknown bone 9 is replaced by 0, the value bone 1 uses for having no parent.
    // Bone 6 keeps its parent, because bone 3 is among the exported ones.
    EXPECT_EQ(geometry.Spines.at(5).ParentID, 0);
    EXPECT_EQ(geometry.Spines.at(6).ParentID, 3);
    EXPECT_EQ(std::vector<float>(geometry.CollisionObjects[0].Pos1, geometry.CollisionObjects[0].Pos1 + 3),
              (std::vector<float>{2, 6, 4}));
    EXPECT_EQ(geometry.CollisionObjects[0].Radius, 0.5f);
}

TEST_F(ExportManagerTest, FrameCountFollowsTheAnimationChoice)
{
    // The growth case takes its count from this end frame, not from rate and length.
    m_model.m_sTimelineData.m_uiEndFrame = 120;
    struct SCase
    {
            bool bGrowth;
            bool bWind;
            float fFps;
            float fLength;
            int32_t nFrames;
    };
    // Wind multiplies rate by length and cuts the fraction off: 24 * 2.5 = 60, and 30 * 0.999 =
    // 29.97 gives 29. The last row would be 150 by that rule but is 120 because growth decides.
    // Without animation there is one frame.
    const SCase aCases[] = {{false, false, 30, 5, 1},
                            {false, true, 24, 2.5f, 60},
                            {false, true, 30, 0.999f, 29}, // truncated
                            {true, true, 30, 5, 120}};     // growth goes first
    for (const SCase& c : aCases)
    {
        SExportSettings sSettings;
        sSettings.AnimationGrowth = c.bGrowth;
        sSettings.AnimationWind = c.bWind;
        sSettings.AnimationFPS = c.fFps;
        sSettings.AnimationLength = c.fLength;
        EXPECT_EQ(Run(sSettings, UnexportedFile()).FrameCount, c.nFrames) << c.fFps << " x " << c.fLength;
    }
}

TEST_F(ExportManagerTest, WritesTheFileThroughTheExporterOfItsExtension)
{
    // A unit square of two triangles sharing the edge from vertex 0 to vertex 2: four vertices and
    // six indices.
    CTestSkin skin({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 1, 2, 0, 2, 3});
    auto pGeometry = std::make_unique<CTreeGeometry>(&m_model, SExportSettings());
    STreeGeometryItem sItem;
    sItem.Skin = skin.Get();
    sItem.Kind = eTreeGeometryLeaves;
    pGeometry->AddSkinItem(sItem);
    // Comes after the item is added, so that the table is built with that item present. No
    // material is chosen for the item, and the file below names "Default" for it.
    pGeometry->BuildMaterialTable();
    // The capital extension must still find the OBJ exporter. The space matters as well: the batch
    // name replaces it, while the material library named in the file keeps it.
    const std::string strFile = m_folder.FilePathUtf8("my tree.OBJ");
    m_manager.SetCurrentExport(&m_model, std::move(pGeometry), QString::fromStdString(strFile));
    ASSERT_TRUE(m_manager.RunExport()) << m_sysApp.GetPrintedText();

    const CTreeGeometry& geometry = *m_manager.GetGeometry();
    EXPECT_EQ(geometry.RootBatch.Name, "my_tree");
    EXPECT_EQ(geometry.BatchCount, 3); // root, "LOD0", "Leaves", numbered by the preparation
    const std::string strText = CTempFolder::ReadFile(QString::fromStdString(strFile)).toStdString();
    EXPECT_NE(strText.find("mtllib my tree.mtl\n"), std::string::npos) << strText;
    // OBJ counts from 1, so the corners 0, 1, 2 and 0, 2, 3 appear as 1, 2, 3 and 1, 3, 4. Each
    // corner uses the same index for position, texture coordinate and normal.
    EXPECT_NE(strText.find("g LeavesSG\nusemtl Default\ns 1\n\nf 1/1/1 2/2/2 3/3/3 \nf 1/1/1 3/3/3 4/4/4 \n"),
              std::string::npos)
        << strText;
    EXPECT_TRUE(QFile::exists(m_folder.FilePath("my tree.gvmat")));
}

// A manager that counts the lightmap packing and atlas unwrapping it asks for.
class CFollowedExportManager : public CExportManager
{
    public:
        std::vector<int> m_vecPackedResolutions;
        int m_nUnwraps = 0;
        std::vector<size_t> m_vecUnwrapOthers; // the other geometries each unwrap laid out with its own
        std::vector<std::string> m_vecUnwrapFiles;

    protected:
        // Notes the resolution before the base class runs. The parameter is a reference the base
        // call could change, so the record holds what was asked for.
        void PackLightmap(CTreeGeometry& geometry, int& nResolution) override
        {
            m_vecPackedResolutions.push_back(nResolution);
            CExportManager::PackLightmap(geometry, nResolution);
        }
        // The call is recorded first and then passed on, so an unwrap that fails is counted as
        // well and the real result still reaches the export.
        bool UnwrapGeometry(CTreeGeometry& geometry, const std::string& strFilename,
                            const std::vector<CTreeGeometry*>& vecOthers,
                            const std::map<std::string, SAtlasAdjustment>& mapAdjustments) override
        {
            ++m_nUnwraps;
            m_vecUnwrapOthers.push_back(vecOthers.size());
            m_vecUnwrapFiles.push_back(strFilename);
            return CExportManager::UnwrapGeometry(geometry, strFilename, vecOthers, mapAdjustments);
        }
};

// Goes through the public Export and so covers what surrounds the write step: lightmap, unwrap,
// messages, progress and clean-up.
class ExportDriverTest : public ::testing::Test
{
    protected:
        ExportDriverTest() { m_sysApp.m_pManager = &m_manager; }
        // The body of a destructor runs before the members are destroyed, so the host forgets the
        // manager while it still exists. The manager, declared later, is destroyed ahead of the
        // host.
        ~ExportDriverTest() override { m_sysApp.m_pManager = nullptr; }

        // Exports the model; answers what reached standard error.
        std::string ExportCapturingErrors(const SExportSettings& sSettings, const QString& strFile, bool& bResult)
        {
            ::testing::internal::CaptureStderr();
            // The capture is ended by the next line on every normal return, so tests can call this
            // repeatedly. The empty last argument means that no atlas adjustments are passed.
            bResult = m_manager.Export(m_pExported, sSettings, strFile, {});
            return ::testing::internal::GetCapturedStderr();
        }
        // Sets the choice on the root node. The assertions leave this helper but not the test that
        // called it, which would go on with the old choice and the failure recorded.
        void SetLightmapChoice(int nChoice)
        {
            CNode* pRoot = m_model.FindRootNode();
            ASSERT_NE(pRoot, nullptr);
            // The generator's pending values reach the node first, so that the node's own value stays.
            ASSERT_NE(pRoot->GetGenerator(), nullptr);
            pRoot->GetGenerator()->FindProperty("Lightmap:Target resolution")->PrepareForRead();
            const auto it = pRoot->GetPropertyIndexMap().find("Lightmap:Target resolution");
            ASSERT_NE(it, pRoot->GetPropertyIndexMap().end());
            pRoot->SetPropertyInt(it->second, nChoice);
        }

        CActiveTreeSysApp m_sysApp;
        CSysAppScope m_sysAppScope{m_sysApp};
        CTreeModel m_model;
        CFollowedExportManager m_manager;
        CTempFolder m_folder;
        // The model ExportCapturingErrors exports. A test whose target needs the document's model
        // points it there instead.
        CTreeModel* m_pExported = &m_model;
};

TEST_F(ExportDriverTest, LightmapAndUnwrapFollowTheSettings)
{
    m_sysApp.m_bBatch = true;
    // Both recorders take the same extension and differ in the games flag. GameExport in the
    // settings decides which of them runs, so each case reads its result from the matching one.
    CRecordingExporter games(true, "xyz");
    CRecordingExporter vfx(false, "xyz");
    struct SCase
    {
            const char* m_szCase;
            bool m_bGames;
            int m_nChoice;
            int32_t m_nGroupingLod;
            int32_t m_nAtlasInclude;
            bool m_bUnwrapUVs;
            int32_t m_nResolution; // what the exporter sees
            size_t m_nPacks;
            int m_nUnwraps;
    };
    // A choice n from the list gives 16 * 2^n: 16 for 0, 128 for 3, 512 for 5; one beyond the list
    // gives 128. Games exports unwrap unless the atlas is excluded, whatever the unwrap flag says;
    // VFX exports have no lightmap and unwrap when the flag asks for it. Billboards alone skip
    // both steps.
    const SCase aCases[] = {
        {"choice 3", true, 3, 1, 1, false, 128, 1, 1},
        {"choice 5", true, 5, 1, 1, false, 512, 1, 1},
        {"choice 0", true, 0, 1, 1, false, 16, 1, 1},
        {"choice 9 is out of the list", true, 9, 1, 1, false, 128, 1, 1},
        {"billboard only", true, 5, 3, 1, false, 16, 0, 0},
        {"no atlas", true, 5, 1, 0, true, 512, 1, 0},
        {"VFX without unwrap", false, 5, 1, 1, false, 0, 0, 0},
        {"VFX with unwrap", false, 5, 1, 1, true, 0, 0, 1},
        {"VFX billboard only", false, 5, 3, 1, true, 0, 0, 0},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szCase);
        SetLightmapChoice(c.m_nChoice);
        // The manager is shared by the cases and its records add up, so they start from nothing
        // each time.
        m_manager.m_vecPackedResolutions.clear();
        m_manager.m_nUnwraps = 0;
        SExportSettings sSettings;
        sSettings.GameExport = c.m_bGames;
        sSettings.GroupingLod = c.m_nGroupingLod;
        sSettings.AtlasInclude = c.m_nAtlasInclude;
        sSettings.TextureUnwrapUVs = c.m_bUnwrapUVs;
        bool bResult = false;
        EXPECT_EQ(ExportCapturingErrors(sSettings, m_folder.FilePath("tree.xyz"), bResult), "");
        EXPECT_TRUE(bResult);
        const CRecordingExporter& used = c.m_bGames ? games : vfx;
        EXPECT_EQ(used.m_nLightmapResolution, c.m_nResolution);
        EXPECT_EQ(m_manager.m_vecPackedResolutions.size(), c.m_nPacks);
        // front() on an empty vector would be undefined, so the value is compared only when one
        // packing is expected.
        if (c.m_nPacks == 1)
        {
            EXPECT_EQ(m_manager.m_vecPackedResolutions.front(), c.m_nResolution);
        }
        EXPECT_EQ(m_manager.m_nUnwraps, c.m_nUnwraps);
    }
    // Without lightmap UVs nothing is packed.
    m_manager.m_vecPackedResolutions.clear();
    SExportSettings sNoLightmap;
    sNoLightmap.GameExport = true;
    // The resolution then becomes 0, unlike the 16 of a billboard export, although the root node
    // still holds choice 5 from the last case.
    sNoLightmap.IncludeLightmapUVs = false;
    EXPECT_TRUE(m_manager.Export(&m_model, sNoLightmap, m_folder.FilePath("tree.xyz"), {}));
    EXPECT_TRUE(m_manager.m_vecPackedResolutions.empty());
    EXPECT_EQ(games.m_nLightmapResolution, 0);
}

TEST_F(ExportDriverTest, FrameCountOfWindAnimationIsNeverNegativeNorPastWhatACacheCounts)
{
    m_sysApp.m_bBatch = true;
    CRecordingExporter exporter(false, "xyz");
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    // At five seconds, 30 gives 150 frames; a negative rate and NaN give 0. 1e-30 gives a product
    // far below one and so 0 frames with a message. 1e9 asks for 5e9 frames, beyond a 32-bit
    // count, and is refused. A null text leaves the printed output unchecked.
    const struct
    {
            float fFps;
            int32_t nFrames; // -1: refused before the exporter runs
            const char* szPrinted;
    } aCases[] = {
        {30.0f, 150, nullptr},
        {-30.0f, 0, nullptr},
        {fNaN, 0, nullptr},
        {1e-30f, 0, "a frame rate of 1e-30 for 5 s gives no frames; the point caches hold no samples."},
        {1e9f, -1, "the animation asks for more than 2147483647 frames, more than a point cache can count; nothing "
                   "was written."},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.fFps);
        // Otherwise a message printed for an earlier rate could satisfy the search below.
        m_sysApp.Clear();
        // Stays -1 if the exporter is never called, which is how the refused case is recognised.
        exporter.m_nFrameCount = -1;
        SExportSettings sSettings;
        sSettings.AnimationWind = true;
        sSettings.AnimationFPS = c.fFps;
        sSettings.AnimationLength = 5.0f;
        EXPECT_EQ(m_manager.Export(&m_model, sSettings, m_folder.FilePath("tree.xyz"), {}), c.nFrames >= 0);
        EXPECT_EQ(exporter.m_nFrameCount, c.nFrames);
        if (c.szPrinted != nullptr)
        {
            EXPECT_NE(m_sysApp.GetPrintedText().find(c.szPrinted), std::string::npos) << m_sysApp.GetPrintedText();
        }
    }
}

TEST_F(ExportDriverTest, FailuresAreReportedWhereTheUserSeesThem)
{
    CRecordingExporter exporter(false, "xyz");
    exporter.m_bResult = false;
    const QString strFile = QStringLiteral("Tree Model.xyz");
    // Starts as true, so that the first failure has to be written by the export itself.
    bool bResult = true;

    m_sysApp.m_bBatch = true;
    EXPECT_EQ(ExportCapturingErrors(SExportSettings(), strFile, bResult),
              "<grovanith error> Something went wrong when exporting 'Tree Model.xyz'\n");
    EXPECT_FALSE(bResult);
    EXPECT_EQ(exporter.m_strFile, "Tree Model.xyz");
    // The flag changes the form of the prefix on standard error, while the sentence after it stays
    // the same.
    m_sysApp.m_bStateFlag = true;
    EXPECT_EQ(ExportCapturingErrors(SExportSettings(), strFile, bResult),
              "[Grovanith Error]: Something went wrong when exporting 'Tree Model.xyz'\n");
    EXPECT_FALSE(bResult);
    m_sysApp.m_bStateFlag = false;
    // A "." in a folder name leaves the file without an extension any exporter takes.
    ASSERT_TRUE(QDir(m_folder.Path()).mkpath("out.d"));
    // The last dot of the path lies in the folder name. A plain search for it would take "d/tree"
    // for the extension.
    const QString strNoExtension = m_folder.FilePath("out.d/tree");
    EXPECT_EQ(ExportCapturingErrors(SExportSettings(), strNoExtension, bResult),
              "<grovanith error> Something went wrong when exporting '" + strNoExtension.toStdString() + "'\n");
    EXPECT_FALSE(bResult);
    // The batch failures so far, three in all, went to standard error and must not have opened a
    // box.
    EXPECT_TRUE(m_sysApp.GetMessageBoxes().empty());

    // Interactively the error box tells it; a cancelled export tells nothing; Done ends every export.
    m_sysApp.m_bBatch = false;
    EXPECT_FALSE(m_manager.Export(&m_model, SExportSettings(), strFile, {}));
    ASSERT_EQ(m_sysApp.GetMessageBoxes().size(), 1u);
    EXPECT_EQ(m_sysApp.GetMessageBoxes()[0].m_strKind, "error");
    EXPECT_EQ(m_sysApp.GetMessageBoxes()[0].m_strText, "Something went wrong when exporting\n\nTree Model.xyz");
    EXPECT_EQ(m_sysApp.GetMessageBoxes()[0].m_nButtons, 1);
    // A failed export has to clean up like a successful one: no geometry, no progress window and
    // no changed cursor may remain.
    EXPECT_EQ(m_manager.GetGeometry(), nullptr);
    EXPECT_EQ(m_manager.GetProgressDialog(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    bool bShownDuring = false;
    // Runs inside the exporter's call, the moment at which progress window, cursor and geometry
    // must exist. It then cancels, so the exporter's failure has to be taken as the user's wish
    // and not as an error.
    exporter.m_pfnDuring = [this, &bShownDuring] {
        bShownDuring = m_manager.IsProgressShown() && QApplication::overrideCursor() != nullptr &&
                       m_manager.GetGeometry() != nullptr;
        m_manager.GetProgressDialog()->Cancel();
    };
    // Forgets the error box of the previous export, so that the check for no boxes concerns the
    // cancelled one.
    m_sysApp.Clear();
    EXPECT_FALSE(m_manager.Export(&m_model, SExportSettings(), strFile, {}));
    EXPECT_TRUE(bShownDuring);
    EXPECT_TRUE(m_sysApp.GetMessageBoxes().empty());
    // A cancel pressed while the exporter succeeds changes nothing.
    exporter.m_bResult = true;
    // The hook is still set and cancels again; since the exporter now reports success, the export
    // counts as done.
    EXPECT_TRUE(m_manager.Export(&m_model, SExportSettings(), strFile, {}));
    EXPECT_EQ(m_manager.GetProgressDialog(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(m_manager.GetModel(), &m_model); // the last one exported
}

TEST_F(ExportDriverTest, BatchExportShowsNothingAndProcessesNoEvents)
{
    m_sysApp.m_bBatch = true;
    CRecordingExporter exporter(false, "xyz");
    bool bQuiet = false;
    // Reports progress from within the exporter, as a long export would. bQuiet starts as false,
    // so the test also fails if this hook never runs.
    exporter.m_pfnDuring = [this, &bQuiet] {
        m_manager.ReportProgress("Exporting geometry", 0.5f);
        bQuiet = !m_manager.CheckCancel() && m_manager.GetProgressDialog() == nullptr &&
                 QApplication::overrideCursor() == nullptr && !m_manager.IsProgressShown();
    };
    SExportSettings sSettings;
    // Asks for the summary on purpose: a batch run has nobody to close it and must leave it out.
    sSettings.ShowSummary = true;
    sSettings.AnimationGrowth = true;
    // Any frame other than 0 would do; it makes the return to the first frame visible.
    m_model.m_sTimelineData.m_uiCurrentFrame = 7;
    EXPECT_TRUE(m_manager.Export(&m_model, sSettings, m_folder.FilePath("tree.xyz"), {}));
    EXPECT_TRUE(bQuiet);
    for (QWidget* pWidget : QApplication::topLevelWidgets())
        EXPECT_FALSE(pWidget->isVisible()) << pWidget->objectName().toStdString();
    // Done puts a growth animation's timeline back to its first frame.
    EXPECT_EQ(m_model.m_sTimelineData.m_uiCurrentFrame, 0u);
}

// The engine layer's expected text for the model "Tree Model" with the given rule lines.
std::string ExpectedEngineStub(const std::string& strRules)
{
    // The text is compared as a whole, so each tab and blank line counts. Apart from the rules it
    // is fixed: it reflects the model's and settings' values that the test leaves alone. The
    // payload ends in lower-case ".gve" whatever case the target was given in.
    return "#usda 1.0\n(\n\tdefaultPrim = \"root\"\n\tstartTimeCode = 0\n\tendTimeCode = 200\n)\n\n"
           "def \"root\"()\n{\n\tdef Xform \"Tree Model\"\n\t(\n\t\tGrovanithParameters =\n\t\t{\n"
           "\t\t\tint StartFrame = 0\n\t\t\tint EndFrame = 200\n\t\t\t\n\t\t\tint Seed = 0\n"
           "\t\t\tbool TransformSwapYZ = true\n\t\t\tbool TransformFlipX = true\n\t\t\t\n"
           "\t\t\t# Options: DRAFT, LOW, MEDIUM, HIGH, AS_SAVED, COUNT\n"
           "\t\t\tstring MeshResolution = \"HIGH\"\n\t\t\t\n"
           "\t\t\t# GroupType options: GENERATOR, GEOMETRY_TYPE, HIERARCHY, MATERIAL, WIND_TYPE\n"
           "\t\t\tstring GroupType = \"MATERIAL\"\n\t\t\t\n"
           "\t\t\t# GroupByHierarchyLevel allowed values: 0-16 (inclusive) [used only when "
           "GroupType==\"MATERIAL\"]\n"
           "\t\t\tint GroupingHierarchyLevel = 2\n\t\t\t\n"
           "\t\t\tVec3f AnimationWindDirection = (1,0,0)\n\t\t\tfloat AnimationWindStrength = 0.5\n\t\t\t\n"
           "\t\t\tdictionary GrovanithRules =\n\t\t\t{\n" +
           strRules + "\t\t\t}\n\t\t}\n\t\t\n\t\tpayload = @./Tree Model.gve@\n\t\t\n\t)\n\t{\n\t}\n}\n";
}

TEST_F(ExportDriverTest, EngineTargetWritesMaterialsModelAndUsdLayer)
{
    m_sysApp.m_bBatch = true;
    CTreeWindow window;
    // No such file has to exist. The path is there to show that writing the engine model does not
    // make the document adopt the exported file's name.
    window.SetFilePath("/models/tree.gvm");
    m_sysApp.m_pDocument = &window;
    CRuleScript& rules = window.GetModel().m_cRuleScript;
    rules.AddProperty("Lush", OxaProperty::eTypeBoolean, false)->SetInt(1);
    OxaProperty* pCount = rules.AddProperty("Count", OxaProperty::eTypeInteger, false);
    // The clamp is set ahead of the value, so 42 is limited to 10, which is what the layer must
    // say.
    pCount->SetClamp(0.0f, 10.0f);
    pCount->SetInt(42);
    rules.AddProperty("Bend", OxaProperty::eTypeReal, false)->SetAsFloat(0.25);
    // The colour rule has no line in the expected layer: this type is skipped, while the empty
    // file name below is written as an empty string.
    rules.AddProperty("Tint", OxaProperty::eTypeColor, false);
    // Holds the three characters that need escaping within a quoted string: the quote, the
    // backslash and the line break.
    rules.AddProperty("Note", OxaProperty::eTypeString, false)->SetString("say \"hi\"\\\nbye");
    rules.AddProperty("Empty", OxaProperty::eTypeFilename, false);

    SExportSettings sSettings;
    sSettings.TextureSaveFormat = "TGA";
    const QString strTarget = m_folder.FilePath("Tree Model.GVE");
    bool bResult = false;
    // The engine target saves the host's document, so the model exported here is that document's
    // own.
    m_pExported = &window.GetModel();
    EXPECT_EQ(ExportCapturingErrors(sSettings, strTarget, bResult), "");
    EXPECT_TRUE(bResult) << m_sysApp.GetPrintedText();
    EXPECT_TRUE(QFile::exists(m_folder.FilePath("Tree Model.gvmat")));
    // The target was named ".GVE" and the file written is ".gve". The check relies on a file
    // system that tells the two apart.
    EXPECT_FALSE(QFile::exists(strTarget));
    const std::string strStub = CTempFolder::ReadFile(m_folder.FilePath("Tree Model.usda")).toStdString();
    EXPECT_EQ(strStub, ExpectedEngineStub("\t\t\t\tbool Lush = true\n\t\t\t\tint Count = 10\n"
                                          "\t\t\t\tfloat Bend = 0.25\n"
                                          "\t\t\t\tstring Note = \"say \\\"hi\\\"\\\\\\nbye\"\n"
                                          "\t\t\t\tstring Empty = \"\"\n"));
    // The engine model names the export's texture format and opens again; the document keeps its own file.
    const std::string strModel = ReadModelFileText(m_folder.FilePathUtf8("Tree Model.gve"));
    EXPECT_NE(strModel.find("<TextureSaveFormat>TGA</TextureSaveFormat>"), std::string::npos);
    EXPECT_EQ(window.GetFilePath(), "/models/tree.gvm");
    CTreeWindow reopened;
    // Reading the file into a second window shows that it is a complete model; the number of
    // generators is compared with the source.
    EXPECT_TRUE(reopened.OpenModelFile(m_folder.FilePathUtf8("Tree Model.gve"), false));
    EXPECT_EQ(reopened.GetModel().m_vecGenerators.size(), window.GetModel().m_vecGenerators.size());

    // A model file that cannot be written fails the export, and so does a missing document.
    ASSERT_TRUE(QDir(m_folder.Path()).mkpath("Blocked.gve"));
    EXPECT_EQ(ExportCapturingErrors(sSettings, m_folder.FilePath("Blocked.gve"), bResult),
              "<grovanith error> Something went wrong when exporting '" + m_folder.FilePathUtf8("Blocked.gve") + "'\n");
    EXPECT_FALSE(bResult);
    // Cleared for the missing-document case, and needed in any case before the local window is
    // destroyed.
    m_sysApp.m_pDocument = nullptr;
    EXPECT_EQ(ExportCapturingErrors(sSettings, m_folder.FilePath("Alone.gve"), bResult),
              "<grovanith error> Something went wrong when exporting '" + m_folder.FilePathUtf8("Alone.gve") + "'\n");
    EXPECT_FALSE(bResult);
    // The materials are written before the document is needed, so they remain after this failure,
    // while the layer, a later step, is absent.
    EXPECT_TRUE(QFile::exists(m_folder.FilePath("Alone.gvmat")));
    EXPECT_FALSE(QFile::exists(m_folder.FilePath("Alone.usda")));
}
} // namespace

// ---- Exporting all open trees together

TEST(CombinedMaterialMergeTest, UniqueNamesCountTheLastWordOn)
{
    // Builds a material table with IDs from 1 in the order of the names. The other material fields
    // stay at their defaults, since the cases differ by name alone.
    const auto merged = [](std::initializer_list<const char*> aNames) {
        std::map<int, CAssets::SMaterial> mapMerged;
        int nId = 1;
        for (const char* szName : aNames)
            mapMerged[nId++].Name = szName;
        return mapMerged;
    };
    // A free name stays as it is, and "bark" does not occupy "Bark". Otherwise a last word that is
    // a whole number is counted on, and any other name gets " 2" and is counted from there:
    // "Atlas" tries "Atlas 2", also taken, then "Atlas 3". "2x" is no number. 2147483647 still
    // counts on, to 2147483648, but that larger number is treated as plain text and gets " 2".
    const struct
    {
            const char* m_szName;
            std::map<int, CAssets::SMaterial> m_mapMerged;
            const char* m_szExpected;
    } aCases[] = {
        {"Atlas", merged({"Atlas", "Atlas 2"}), "Atlas 3"},
        {"Tree -1", merged({"Tree -1"}), "Tree 0"},
        {"Tree 2x", merged({"Tree 2x"}), "Tree 2x 2"},
        {"Bark", merged({"Leaf", "bark"}), "Bark"},
        {"Bark 2147483647", merged({"Bark 2147483647"}), "Bark 2147483648"},
        {"Bark 2147483648", merged({"Bark 2147483648"}), "Bark 2147483648 2"},
        {"", merged({""}), " 2"},
    };
    for (const auto& c : aCases)
    {
        std::string strName = c.m_szName;
        // Changes the string in place, hence the copy of the case's name made above.
        MakeUniqueName(strName, c.m_mapMerged);
        EXPECT_EQ(strName, c.m_szExpected) << c.m_szName;
    }
}

// Trees of the "Bark" trunk computed for a combined export; each tree's library keeps its own "Bark".
class CombinedExportTest : public ExportDriverTest
{
    protected:
        // The answered reference survives later calls: the vector holds pointers, so its growth
        // moves those and not the kits.
        CSampleTreeKit& AddTree()
        {
            m_vecKits.push_back(std::make_unique<CSampleTreeKit>(SSampleTreeRecipe::BarkTrunk()));
            CSampleTreeKit& kit = *m_vecKits.back();
            kit.ComputeSynchronously();
            // The trunk's export items name material 0: Bark takes that ID, so that the trunk exports with it.
            Bark(kit).ID = 0;
            // The ID was changed by hand, behind the back of the lookup by ID. The maps are
            // rebuilt so that material 0 can be found.
            kit.Model().GetAssets().RebuildIdMaps();
            return kit;
        }
        // Finds the material by its name, since its ID differs before and after AddTree changes
        // it. The reference points into the tree's own library, so a change through it affects
        // that tree alone.
        static CAssets::SMaterial& Bark(CSampleTreeKit& kit)
        {
            std::vector<SAssetEntry> vecNames;
            kit.Model().GetAssets().GetMaterialNames(vecNames);
            for (const SAssetEntry& sEntry : vecNames)
                if (sEntry.Name == "Bark")
                    return *kit.Model().GetAssets().FindMaterial(sEntry.ID);
            throw std::runtime_error("no Bark material");
        }
        // Answers the trees in the order they were added. The combined export pairs them with the
        // file names by position, so both lists must have the same order.
        std::vector<CTreeModel*> Trees() const
        {
            std::vector<CTreeModel*> vecTrees;
            for (const auto& pKit : m_vecKits)
                vecTrees.push_back(&pKit->Model());
            return vecTrees;
        }
        std::string ReadExport(const QString& strName) const
        {
            return CTempFolder::ReadFile(m_folder.FilePath(strName)).toStdString();
        }
        std::vector<std::unique_ptr<CSampleTreeKit>> m_vecKits;
};

TEST_F(CombinedExportTest, EveryTreeIsWrittenWithTheMergedMaterials)
{
    m_sysApp.m_bBatch = true;
    AddTree();
    AddTree();
    // The third tree's "Bark" draws two-sided: another material of the same name.
    Bark(AddTree()).TwoSided = true;
    const std::vector<QString> vecNames{"t", "t_2", "t_3"};

    for (const int32_t nAtlasInclude : {1, 0})
    {
        SCOPED_TRACE(nAtlasInclude);
        m_manager.m_vecUnwrapOthers.clear();
        SExportSettings sSettings;
        sSettings.AtlasInclude = nAtlasInclude;
        EXPECT_TRUE(m_manager.ExportCombined(Trees(), vecNames, sSettings, m_folder.Path(), ".obj", "Atlas", {}))
            << m_sysApp.GetPrintedText();
        // One atlas for all three trees, unless the atlas is left out; the materials merge either way.
        EXPECT_EQ(m_manager.m_vecUnwrapOthers, (nAtlasInclude != 0 ? std::vector<size_t>{3} : std::vector<size_t>{}));
        EXPECT_NE(ReadExport("t.obj").find("usemtl Bark\n"), std::string::npos);
        EXPECT_NE(ReadExport("t_2.obj").find("usemtl Bark\n"), std::string::npos);
        EXPECT_NE(ReadExport("t_3.obj").find("usemtl Bark 2\n"), std::string::npos) << ReadExport("t_3.obj");
        // The line break in the search text matters, since "usemtl Bark" alone would also be found
        // in "usemtl Bark 2".
        EXPECT_EQ(ReadExport("t_3.obj").find("usemtl Bark\n"), std::string::npos);
        EXPECT_EQ(m_manager.GetGeometry(), nullptr);
    }
    // The trees keep their own libraries.
    EXPECT_EQ(Bark(*m_vecKits[2]).Name, "Bark");
}

TEST_F(CombinedExportTest, AFailedTreeDoesNotStopTheOthers)
{
    m_sysApp.m_bBatch = true;
    AddTree();
    AddTree();
    CRecordingExporter failing(false, "xyz");
    failing.m_bResult = false;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(m_manager.ExportCombined(Trees(), {"a", "b"}, SExportSettings(), m_folder.Path(), ".xyz", "Atlas", {}));
    const std::string strErrors = ::testing::internal::GetCapturedStderr();
    // Two calls show that the second tree was tried after the first had failed. The recorder keeps
    // the last file, which is therefore b.xyz, and the overall answer is still false.
    EXPECT_EQ(failing.m_nCalls, 2);
    EXPECT_EQ(failing.m_strFile, m_folder.FilePathUtf8("b.xyz"));
    EXPECT_NE(strErrors.find("exporting '" + m_folder.FilePathUtf8("a.xyz") + "'"), std::string::npos) << strErrors;

    // A folder that cannot take the files: nothing is computed or written.
    failing.m_nCalls = 0;
    // The count was reset just above, so 0 means that the exporter was not reached for either
    // tree.
    EXPECT_FALSE(m_manager.ExportCombined(Trees(), {"a", "b"}, SExportSettings(), m_folder.FilePath("missing"),
                                          ".xyz", "Atlas", {}));
    EXPECT_EQ(failing.m_nCalls, 0);
}

TEST_F(CombinedExportTest, VariationsAndMeshShapesMerge)
{
    CSampleTreeKit& first = AddTree();
    CSampleTreeKit& second = AddTree();
    CAssets::SMaterial& bark = Bark(first);
    // Gives the first tree's Bark variations and three colour values, one for each variation, so
    // it can be seen which value ends up where.
    bark.VariationAmount = 0.5f;
    bark.R1 = 0.1f, bark.G2 = 0.2f, bark.B3 = 0.3f;
    // Mesh shapes by their texture coordinates: within 1e-5 of each other they are one atlas entry.
    const auto addMesh = [](CSampleTreeKit& kit, float fMaxU) {
        CAssets& assets = kit.Model().GetAssets();
        std::string strName = "Mesh";
        const int nIndex = assets.AddMesh(strName, -1);
        CAssets::SMesh& sMesh = assets.m_asMeshes[static_cast<size_t>(nIndex)];
        sMesh.Lods[0].Vertices.resize(2);
        sMesh.Lods[0].Vertices[1].TexCoord = OxaVec2(fMaxU, 1.0f);
        assets.RebuildIdMaps();
        return sMesh.ID;
    };
    const int32_t nFirstMesh = addMesh(first, 1.0f);
    // 5e-6 away from the first tree's mesh and so within the tolerance; the 0.5 of the next mesh
    // is far outside it.
    const int32_t nSameShape = addMesh(second, 1.0f + 5e-6f);
    const int32_t nOtherShape = addMesh(second, 0.5f);
    CTestSkin skin({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {0, 1, 2});

    for (const bool bVariations : {true, false})
    {
        SCOPED_TRACE(bVariations);
        // The merge works on plain pointers, so this vector keeps the geometries alive. They are
        // built anew in each pass because the merge rewrites the material IDs of their items.
        std::vector<std::unique_ptr<CTreeGeometry>> vecOwned;
        std::vector<CTreeGeometry*> vecGeometries;
        for (CTreeModel* pTree : Trees())
        {
            vecOwned.push_back(std::make_unique<CTreeGeometry>(pTree, SExportSettings()));
            pTree->BuildGeometry(*vecOwned.back());
            vecGeometries.push_back(vecOwned.back().get());
        }
        ASSERT_FALSE(vecOwned[0]->Items.empty());
        ASSERT_FALSE(vecOwned[1]->Items.empty());
        vecOwned[0]->Items[0]->MeshID = nFirstMesh;
        vecOwned[1]->Items[0]->MeshID = nSameShape;
        STreeGeometryItem sMeshItem;
        sMeshItem.Skin = skin.Get();
        sMeshItem.MeshID = nOtherShape;
        // Uses the material of the tree's first item, so that the extra item brings a new mesh
        // shape but no further material.
        sMeshItem.MaterialID = vecOwned[1]->Items[0]->MaterialID;
        vecOwned[1]->AddSkinItem(sMeshItem);
        const STreeGeometryItem& sOther = *vecOwned[1]->Items.back();

        const std::map<int, CAssets::SMaterial> mapMerged = MergeTreeMaterials(vecGeometries, bVariations);
        std::vector<int> vecIds;
        for (const auto& [nId, sMaterial] : mapMerged)
            vecIds.push_back(nId);
        // The first tree's Bark varies, the second's does not: two materials, the first with three variations.
        if (bVariations)
        {
            // Variation n of material 1 gets the ID 1000 * n + 1 and a name ending in _v with n +
            // 1. Material 2 has no variations and gets no such IDs.
            EXPECT_EQ(vecIds, (std::vector<int>{1, 2, 1001, 2001, 3001}));
            EXPECT_EQ(mapMerged.at(1001).Name, "Bark_v2");
            EXPECT_EQ(mapMerged.at(3001).Name, "Bark_v4");
            EXPECT_EQ(mapMerged.at(1001).R1, 0.1f);
            // Each variation keeps one of the three colours and has -1 for the others; the base
            // material, now split up, has -1 as well.
            EXPECT_EQ(mapMerged.at(1001).G2, -1.0f);
            EXPECT_EQ(mapMerged.at(2001).G2, 0.2f);
            EXPECT_EQ(mapMerged.at(3001).B3, 0.3f);
            EXPECT_EQ(mapMerged.at(3001).R1, -1.0f);
            EXPECT_EQ(mapMerged.at(1).R1, -1.0f);
        }
        else
        {
            EXPECT_EQ(vecIds, (std::vector<int>{1, 2}));
            // Without the split the material keeps its colour values itself and no extra IDs
            // appear.
            EXPECT_EQ(mapMerged.at(1).R1, 0.1f);
        }
        EXPECT_EQ(mapMerged.at(2).Name, "Bark 2");
        EXPECT_EQ(vecOwned[0]->Items[0]->MaterialID, 1);
        EXPECT_EQ(vecOwned[1]->Items[0]->MaterialID, 2);
        EXPECT_EQ(vecOwned[1]->Materials.count(2), 1u);
        // Both trees' meshes of one shape share their atlas entry and keep their own mesh IDs.
        EXPECT_EQ(vecOwned[0]->Items[0]->AtlasMeshID, vecOwned[1]->Items[0]->AtlasMeshID);
        // Above 0 shows that an entry was really assigned; two untouched fields would be equal as
        // well.
        EXPECT_GT(vecOwned[0]->Items[0]->AtlasMeshID, 0);
        EXPECT_NE(sOther.AtlasMeshID, vecOwned[0]->Items[0]->AtlasMeshID);
        EXPECT_EQ(vecOwned[1]->Items[0]->MeshID, nSameShape);
    }
}

TEST_F(CombinedExportTest, TheAtlasNameIsOneFileNameInTheOutputFolder)
{
    m_sysApp.m_bBatch = true;
    AddTree();
    AddTree();
    SExportSettings sSettings;
    sSettings.AtlasInclude = 2;
    // Separators, a drive colon and control characters would put the images outside the folder or nowhere.
    const std::pair<std::string, std::string> aCases[] = {{"../x", ".._x"},    {"a:b", "a_b"}, {"..", "_"},
                                                          {".", "_"},          {"", "Atlas"},  {"a\\b\tc", "a_b_c"},
                                                          {"Leaves", "Leaves"}};
    for (const auto& [strName, strFile] : aCases)
    {
        SCOPED_TRACE(strName);
        m_manager.m_vecUnwrapFiles.clear();
        EXPECT_TRUE(m_manager.ExportCombined(Trees(), {"t", "t_2"}, sSettings, m_folder.Path(), ".obj", strName, {}));
        EXPECT_EQ(m_manager.m_vecUnwrapFiles,
                  std::vector<std::string>{m_folder.FilePathUtf8(QString::fromStdString(strFile) + ".tga")});
    }
    // No subfolder may have appeared, whichever name was asked for.
    EXPECT_EQ(QDir(m_folder.Path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
}

TEST_F(CombinedExportTest, EveryTreeStandsOnTheGroundOfItsOwnBox)
{
    m_sysApp.m_bBatch = true;
    const float afHeights[2] = {10.0f, 4.0f};
    for (size_t i = 0; i < 2; ++i)
    {
        OxaLight& light = *AddTree().Model().m_pLight;
        light.GetLightProperty(OxaLight::eAoGroundDistance)->SetAsFloat(0.3);
        light.GetLightProperty(OxaLight::eAoGroundBlur)->SetAsFloat(0.1);
    }
    // The boxes differ in bottom and top, so a ground taken from the other tree would show in each
    // of the three values.
    m_vecKits[0]->Model().SetBoundingBox(OxaBox(OxaVec3(0, 0, -1), OxaVec3(1, 1, afHeights[0])));
    m_vecKits[1]->Model().SetBoundingBox(OxaBox(OxaVec3(0, 0, 2), OxaVec3(1, 1, afHeights[1])));
    // The active tree is neither: its box must reach no file.
    CTreeModel active;
    active.SetBoundingBox(OxaBox(OxaVec3(0, 0, -50), OxaVec3(1, 1, 100)));
    m_sysApp.m_pActiveModel = &active;
    CRecordingExporter exporter(false, "xyz");
    std::vector<std::array<float, 3>> vecGrounds;
    bool bQuiet = true;
    // Looks up the geometry through the host, as an exporter can, while its tree is being written.
    // The assertion leaves this hook only; the size check after the export catches a missing
    // entry.
    exporter.m_pfnDuring = [&] {
        const CTreeGeometry* pGeometry = m_sysApp.GetExportGeometry();
        ASSERT_NE(pGeometry, nullptr);
        vecGrounds.push_back({pGeometry->AOParams[5], pGeometry->AOParams[6], pGeometry->AOParams[7]});
        bQuiet = bQuiet && m_manager.GetProgressDialog() == nullptr && QApplication::overrideCursor() == nullptr;
    };
    EXPECT_TRUE(m_manager.ExportCombined(Trees(), {"a", "b"}, SExportSettings(), m_folder.Path(), ".xyz", "Atlas", {}));
    ASSERT_EQ(vecGrounds.size(), 2u);
    const float afMinima[2] = {-1.0f, 2.0f};
    for (size_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(vecGrounds[i][0], afMinima[i]);
        // Half the box's top z is the factor: 5 for the first tree and 2 for the second, which
        // makes 0.2 * 5 = 1 and 0.2 * 2 = 0.4.
        EXPECT_FLOAT_EQ(vecGrounds[i][1], (0.3f - 0.1f) * afHeights[i] / 2.0f);
        EXPECT_FLOAT_EQ(vecGrounds[i][2], 2.0f * 0.1f * afHeights[i] / 2.0f);
    }
    // A batch run shows nothing, changes no cursor and leaves no geometry behind.
    EXPECT_TRUE(bQuiet);
    for (QWidget* pWidget : QApplication::topLevelWidgets())
        EXPECT_FALSE(pWidget->isVisible()) << pWidget->objectName().toStdString();
    EXPECT_EQ(m_sysApp.GetExportGeometry(), nullptr);
    EXPECT_EQ(m_manager.GetProgressDialog(), nullptr);
}

TEST_F(CombinedExportTest, EveryTreeGetsItsLightmapUnlessOnlyBillboardsGo)
{
    m_sysApp.m_bBatch = true;
    AddTree();
    AddTree();
    CRecordingExporter exporter(true, "xyz");
    std::vector<int32_t> vecResolutions;
    // Reads the resolution while the exporter runs, because the geometry is gone once the export
    // has returned.
    exporter.m_pfnDuring = [&] { vecResolutions.push_back(m_sysApp.GetExportGeometry()->LightmapResolution); };
    SExportSettings sSettings;
    sSettings.GameExport = true;
    sSettings.IncludeLightmapUVs = true;
    // Leaves the atlas out, so the packing is tested without an unwrap before it.
    sSettings.AtlasInclude = 0;
    EXPECT_TRUE(m_manager.ExportCombined(Trees(), {"a", "b"}, sSettings, m_folder.Path(), ".xyz", "Atlas", {}));
    EXPECT_EQ(m_manager.m_vecPackedResolutions.size(), 2u);
    ASSERT_EQ(vecResolutions.size(), 2u);
    EXPECT_EQ(vecResolutions[0], vecResolutions[1]);

    // A billboard holds no lightmapped geometry: 16, nothing packed.
    m_manager.m_vecPackedResolutions.clear();
    vecResolutions.clear();
    sSettings.GroupingLod = 3;
    EXPECT_TRUE(m_manager.ExportCombined(Trees(), {"a", "b"}, sSettings, m_folder.Path(), ".xyz", "Atlas", {}));
    EXPECT_TRUE(m_manager.m_vecPackedResolutions.empty());
    EXPECT_EQ(vecResolutions, (std::vector<int32_t>{16, 16}));
}

// Batch mode stays off here, so the export must show its window and cursor for each tree and take
// both away at the end.
TEST_F(CombinedExportTest, AWindowedExportShowsItsProgressAndClosesIt)
{
    AddTree();
    AddTree();
    CRecordingExporter exporter(false, "xyz");
    // Starts as true and can only fall, so one call without a window is enough to fail. The check
    // for two exporter calls shows that the hook was really reached.
    bool bShownDuring = true;
    exporter.m_pfnDuring = [&] {
        bShownDuring = bShownDuring && m_manager.IsProgressShown() && QApplication::overrideCursor() != nullptr;
    };
    // A growth export leaves every tree's timeline at its start again.
    for (CTreeModel* pTree : Trees())
        pTree->m_sTimelineData.m_uiCurrentFrame = 7;
    SExportSettings sSettings;
    sSettings.AnimationGrowth = true;
    // The views may have been redrawn before, so the count is compared with its value just ahead
    // of the export.
    const int nRedrawsBefore = m_sysApp.GetRedrawAllCount();
    EXPECT_TRUE(m_manager.ExportCombined(Trees(), {"a", "b"}, sSettings, m_folder.Path(), ".xyz", "Atlas", {}));
    for (CTreeModel* pTree : Trees())
        EXPECT_EQ(pTree->m_sTimelineData.m_uiCurrentFrame, 0u);
    EXPECT_EQ(exporter.m_nCalls, 2);
    EXPECT_TRUE(bShownDuring);
    // Afterwards the window is gone, the cursor is back and the views draw the trees as they are again.
    EXPECT_EQ(m_manager.GetProgressDialog(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_GT(m_sysApp.GetRedrawAllCount(), nRedrawsBefore);
    EXPECT_EQ(m_sysApp.GetExportGeometry(), nullptr);
}

// The steps around a node-texture bake that the user sees only indirectly: the wait cursor (shown in the window,
// never in batch mode, always taken back), the active view's context made current only for a bake into a given
// path, the views redrawn once it is done, the list form's entries reset to the whole image in full, and the
// library IDs that name no material left alone. The unwrap and render are the manager's overridable steps, so no
// OpenGL context is needed.
#include "RecordingSysApp.h"
#include "TexturedSquareNode.h"
#include "assets/Assets.h"
#include "export_dialog/ExportManager.h"
#include "generators/Generator.h"
#include "geometry/TreeGeometry.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaDisplaySystem.h"
#include "widgets/MessageBoxFlags.h"

#include <QApplication>
#include <QCursor>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
class CBakeStepSysApp : public CRecordingSysApp
{
    public:
        std::string GetSaveFileName(const std::string&, const std::string&, const std::string&) override
        {
            return m_strAnswer;
        }
        bool IsBatchMode() override { return m_bBatch; }
        std::string m_strAnswer = "/tmp/out/steps.png";
        bool m_bBatch = false;
};

class CBakeStepView : public OxaDisplaySystem
{
    public:
        SGuid GetClassGuid() const override { return SGuid(); }
        std::string GetClassName() const override { return "Bake step view"; }
};

// What the window looked like while the unwrap or render ran.
struct SBakeMoment
{
        int m_nCalls = 0;
        bool m_bWaitCursor = false;
        bool m_bAnyCursor = false;
        int m_nContextCalls = 0; // the view's context made current before this step
        std::map<SUnwrapKey, SUnwrapEntry> m_mapEntries;
};

class CBakeStepManager : public CExportManager
{
    public:
        std::map<int32_t, int32_t> m_mapResolutions;
        SBakeMoment m_moment;
        CBakeStepSysApp* m_pSysApp = nullptr;
        bool m_bAnswer = true;

    protected:
        bool UnwrapNodeTextures(CTreeGeometry& geometry, const std::string&, int) override { return Step(geometry); }
        bool RenderNodeListTextures(CTreeGeometry& geometry, const std::string&) override { return Step(geometry); }

    private:
        bool Step(CTreeGeometry& geometry)
        {
            ++m_moment.m_nCalls;
            const QCursor* pCursor = QApplication::overrideCursor();
            m_moment.m_bAnyCursor = pCursor != nullptr;
            m_moment.m_bWaitCursor = pCursor != nullptr && pCursor->shape() == Qt::WaitCursor;
            m_moment.m_nContextCalls = m_pSysApp->CountServiceCalls("MakeViewContextCurrent");
            m_moment.m_mapEntries = geometry.UnwrapEntries;
            geometry.MaterialResolutions = m_mapResolutions;
            return m_bAnswer;
        }
};

class NodeTextureBakeStepsTest : public ::testing::Test
{
    protected:
        NodeTextureBakeStepsTest()
        {
            std::string strName = "bark";
            const int nIndex = m_model.GetAssets().AddMaterial(strName, -1);
            m_nMaterial = m_model.GetAssets().m_asMaterials[size_t(nIndex)].ID;
            m_model.GetAssets().RebuildIdMaps();
            m_pNode = std::make_unique<CTexturedSquareNode>(m_model.FindRootNode()->GetGenerator(), m_nMaterial);
            m_manager.m_pSysApp = &m_sysApp;
        }
        ~NodeTextureBakeStepsTest() override { m_sysApp.SetActiveDisplaySystem(nullptr); }
        CAssets::SMaterial& Material() { return *m_model.GetAssets().FindMaterial(m_nMaterial); }

        CBakeStepSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CTreeModel m_model;
        int m_nMaterial = 0;
        std::unique_ptr<CTexturedSquareNode> m_pNode;
        CBakeStepManager m_manager;
        CBakeStepView m_view;
};
} // namespace

// The three forms, in the window and in batch mode, with and without an active view: the wait cursor only in the
// window and gone afterwards, the view's context only for the given path with a view, one redraw of all views.
TEST_F(NodeTextureBakeStepsTest, CursorViewContextAndRedrawFollowTheForm)
{
    enum EForm
    {
        eAsk,
        eList,
        eGiven
    };
    const struct
    {
            EForm eForm;
            bool bBatch;
            bool bView;
            int nContextCalls;
    } asCases[] = {
        {eAsk, false, true, 0},    {eList, false, true, 0}, {eGiven, false, true, 1},
        {eGiven, false, false, 0}, {eAsk, true, false, 0},  {eGiven, true, true, 1},
    };
    ASSERT_EQ(QApplication::overrideCursor(), nullptr);
    for (const auto& sCase : asCases)
    {
        SCOPED_TRACE(testing::Message() << "form " << sCase.eForm << " batch " << sCase.bBatch << " view "
                                        << sCase.bView);
        m_sysApp.Clear();
        m_sysApp.m_bBatch = sCase.bBatch;
        m_sysApp.SetActiveDisplaySystem(sCase.bView ? &m_view : nullptr);
        m_manager.m_moment = SBakeMoment();
        std::string strResult;
        if (sCase.eForm == eAsk)
            strResult = m_manager.SaveNodeTextures(m_pNode.get(), 64.0f, 64.0f);
        else if (sCase.eForm == eList)
            strResult = m_manager.SaveNodeListTextures({m_pNode.get()}, 64.0f, 64.0f);
        else
            strResult = m_manager.SaveNodeTexturesAs(m_pNode.get(), "/tmp/out/given.png", 64.0f, 64.0f);
        EXPECT_FALSE(strResult.empty());
        EXPECT_EQ(m_manager.m_moment.m_nCalls, 1);
        EXPECT_EQ(m_manager.m_moment.m_bWaitCursor, !sCase.bBatch);
        EXPECT_EQ(m_manager.m_moment.m_bAnyCursor, !sCase.bBatch);
        EXPECT_EQ(m_manager.m_moment.m_nContextCalls, sCase.nContextCalls);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(m_sysApp.GetRedrawAllCount(), 1);
    }
}

// A list bake starts its entries afresh and makes each one the whole image: unit box and size, at the origin,
// unturned, not full height even for a full-height material, in no tile.
TEST_F(NodeTextureBakeStepsTest, ListEntriesCoverTheWholeImageInEveryField)
{
    Material().FullHeight = true;
    ASSERT_FALSE(m_manager.SaveNodeListTextures({m_pNode.get()}, 64.0f, 64.0f).empty());
    ASSERT_EQ(m_manager.m_moment.m_mapEntries.size(), 2u);
    for (const auto& [key, entry] : m_manager.m_moment.m_mapEntries)
    {
        for (int k = 0; k < 2; ++k)
        {
            EXPECT_EQ(entry.Position[k], 0.0f) << k;
            EXPECT_EQ(entry.Size[k], 1.0f) << k;
            EXPECT_EQ(entry.BoxMin[k], 0.0f) << k;
            EXPECT_EQ(entry.BoxMax[k], 1.0f) << k;
        }
        EXPECT_EQ(entry.BaseRotation, 0.0f);
        EXPECT_FALSE(entry.FullHeight);
        EXPECT_EQ(entry.Tile, 0);
        EXPECT_EQ(entry.Items.size(), 1u);
    }
}

// The unwrap may report IDs of no material: 0, negative ones and unknown ones change nothing in the library, a
// material that holds ID 0 included.
TEST_F(NodeTextureBakeStepsTest, OnlyPositiveLibraryIdsTakeTheChosenResolution)
{
    std::string strName = "zero";
    const int nZero = m_model.GetAssets().AddMaterial(strName, -1);
    m_model.GetAssets().m_asMaterials[size_t(nZero)].ID = 0;
    m_model.GetAssets().RebuildIdMaps();
    CAssets::SMaterial* pZero = m_model.GetAssets().FindMaterial(0);
    ASSERT_NE(pZero, nullptr);
    pZero->Resolution = 7;
    pZero->Maps[0].TextureDirty = false;
    Material().Resolution = 0;
    m_manager.m_mapResolutions = {{-3, 2}, {0, 3}, {m_nMaterial, 4}};
    ASSERT_FALSE(m_manager.SaveNodeTextures(m_pNode.get(), 64.0f, 64.0f).empty());
    pZero = m_model.GetAssets().FindMaterial(0);
    ASSERT_NE(pZero, nullptr);
    EXPECT_EQ(pZero->Resolution, 7);
    EXPECT_FALSE(pZero->Maps[0].TextureDirty);
    EXPECT_EQ(Material().Resolution, 4);
}

// A failed bake is told in a box with its one OK button as the default in the window, on the console alone in
// batch mode.
TEST_F(NodeTextureBakeStepsTest, AFailedBakeIsToldWithOkOrOnTheConsoleAlone)
{
    m_manager.m_bAnswer = false;
    for (const bool bBatch : {false, true})
    {
        SCOPED_TRACE(bBatch ? "batch" : "window");
        m_sysApp.Clear();
        m_sysApp.m_bBatch = bBatch;
        EXPECT_EQ(m_manager.SaveNodeTexturesAs(m_pNode.get(), "/tmp/out/failed.png", 64.0f, 64.0f), "");
        EXPECT_NE(m_sysApp.GetPrintedText().find("<error>The node textures could not be rendered into "
                                                 "[/tmp/out/failed.png]."),
                  std::string::npos)
            << m_sysApp.GetPrintedText();
        const auto vecBoxes = m_sysApp.GetMessageBoxes();
        ASSERT_EQ(vecBoxes.size(), bBatch ? 0u : 1u);
        if (!bBatch)
        {
            EXPECT_EQ(vecBoxes[0].m_nButtons, MessageBoxFlags::c_nOk);
            EXPECT_EQ(vecBoxes[0].m_nDefault, MessageBoxFlags::c_nOk);
        }
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

// The real unwrap and render need the view's OpenGL context: without one current nothing is written, and the bake
// says so instead of answering a file that holds no textures.
TEST(NodeTextureBakeWithoutContextTest, NothingIsWrittenAndNoFileAnswered)
{
    CBakeStepSysApp sysApp;
    CSysAppScope scope(sysApp);
    sysApp.m_bBatch = true;
    CTreeModel model;
    std::string strName = "bark";
    const int nIndex = model.GetAssets().AddMaterial(strName, -1);
    const int nMaterial = model.GetAssets().m_asMaterials[size_t(nIndex)].ID;
    model.GetAssets().RebuildIdMaps();
    CTexturedSquareNode node(model.FindRootNode()->GetGenerator(), nMaterial);
    CExportManager manager;
    const std::string strFolder = testing::TempDir() + "node_texture_bake_without_context";
    EXPECT_EQ(manager.SaveNodeTexturesAs(&node, strFolder + "/given.png", 64.0f, 64.0f), "");
    sysApp.m_strAnswer = strFolder + "/list.png";
    EXPECT_EQ(manager.SaveNodeListTextures({&node}, 64.0f, 64.0f), "");
    EXPECT_NE(sysApp.GetPrintedText().find("could not be rendered into [" + strFolder + "/list.png]"),
              std::string::npos)
        << sysApp.GetPrintedText();
}

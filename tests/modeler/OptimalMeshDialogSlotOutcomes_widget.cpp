// What the cut-out editor's slots leave behind: every tool button sets its tool, drops the selection and marks the
// colour overlay changed only for the two painting tools; a section fill stops at the colour image's cells; each
// level's Save and Load buttons reach their own level; other cut-out meshes are shown only while the band is the
// whole texture, unbent.
#include "OptimalMeshDialogHost.h"
#include "assets/Assets.h"
#include "mesh_tools/OptimalMeshDialog.h"
#include "mesh_tools/OpenGLPreview.h"
#include "mesh_tools/OptimalMeshWidget.h"
#include "model/TreeModel.h"
#include "property_pane/Sliders.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace
{
class OptimalMeshDialogSlotOutcomes : public COptimalMeshDialogTest
{
    protected:
        void SetUp() override
        {
            ASSERT_NO_FATAL_FAILURE(COptimalMeshDialogTest::SetUp());
            m_dialog.SetMesh(&m_model.GetAssets(), m_pMesh);
        }
        SCutoutEditorState& State() { return m_dialog.m_pwPreview->m_sState; }

        COptimalMeshDialog m_dialog{nullptr};
};

// Once the next pop-up menu is up, triggers its entry with the text (or closes it without one).
void SlotOutcomesChooseInMenu(const QString& strEntry)
{
    QTimer::singleShot(0, [strEntry] {
        EXPECT_TRUE(QTest::qWaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }, 10000));
        auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (pMenu == nullptr)
            return;
        for (QAction* pAction : pMenu->actions())
            if (pAction->text() == strEntry)
            {
                pMenu->setActiveAction(pAction);
                QTest::keyClick(pMenu, Qt::Key_Return);
                return;
            }
        ADD_FAILURE() << "no menu entry " << strEntry.toStdString();
        pMenu->close();
    });
}
} // namespace

TEST_F(OptimalMeshDialogSlotOutcomes, ToolButtonsSetTheirToolDropTheSelectionAndMarkColoursOnlyForPainting)
{
    struct SCase
    {
            QAbstractButton* m_pButton;
            int m_nMode;
            bool m_bColorChanged;
    };
    const SCase aCases[] = {{m_dialog.m_pStraighten, 0, false},   {m_dialog.m_pSelectMove, 1, false},
                            {m_dialog.m_pAddPoints, 2, false},    {m_dialog.m_pRemovePoints, 3, false},
                            {m_dialog.m_pAddMask, 4, false},      {m_dialog.m_pAddAnchors, 6, false},
                            {m_dialog.m_pRemoveAnchors, 7, false}, {m_dialog.m_pPaint, 8, true},
                            {m_dialog.m_pLayer, 9, true}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_nMode);
        State().m_bColorChanged = false;
        State().m_bDragging = true;
        State().m_bDragAnchor = true;
        State().m_nActivePoint = 2;
        State().m_nActiveAnchor = 1;
        // The section tool asks for its section first.
        if (c.m_pButton == m_dialog.m_pLayer)
            SlotOutcomesChooseInMenu("Section 1");
        c.m_pButton->click();
        EXPECT_EQ(State().m_eMode, c.m_nMode);
        EXPECT_EQ(State().m_bColorChanged, c.m_bColorChanged);
        EXPECT_FALSE(State().m_bDragging);
        EXPECT_FALSE(State().m_bDragAnchor);
        EXPECT_EQ(State().m_nActivePoint, -1);
        EXPECT_EQ(State().m_nActiveAnchor, -1);
        for (const SCase& other : aCases)
            EXPECT_EQ(other.m_pButton->isChecked(), other.m_pButton == c.m_pButton) << other.m_nMode;
    }
}

TEST_F(OptimalMeshDialogSlotOutcomes, SectionFillsStopAtTheColourImagesCells)
{
    State().m_vecColors.assign(4, 0xffffffffu);
    // A section longer than the colour image keeps its entries past the image's cells.
    State().m_vecLayers = {std::vector<uint8_t>(6, 7)};
    SlotOutcomesChooseInMenu("Section 1");
    m_dialog.m_pLayer->click();
    ASSERT_EQ(State().m_eMode, 9);
    ASSERT_EQ(State().m_nLayer, 0);
    SlotOutcomesChooseInMenu("Fill");
    m_dialog.m_pResetColor->click();
    EXPECT_EQ(State().m_vecLayers[0], (std::vector<uint8_t>{255, 255, 255, 255, 7, 7}));
    SlotOutcomesChooseInMenu("Clear");
    m_dialog.m_pResetColor->click();
    EXPECT_EQ(State().m_vecLayers[0], (std::vector<uint8_t>{0, 0, 0, 0, 7, 7}));
}

TEST_F(OptimalMeshDialogSlotOutcomes, EachLevelsSaveAndLoadButtonsReachTheirOwnLevel)
{
    struct SCase
    {
            QToolButton* m_pSave;
            QToolButton* m_pLoad;
            size_t m_nLevel;
            int m_nTessellation;
    };
    const SCase aCases[] = {{m_dialog.m_pSaveHigh, m_dialog.m_pLoadHigh, 0, 1000},
                            {m_dialog.m_pSaveMed, m_dialog.m_pLoadMed, 1, 2500},
                            {m_dialog.m_pSaveLow, m_dialog.m_pLoadLow, 2, 5000}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_nLevel);
        const size_t nSavesBefore = m_sysApp.GetUndoSteps().size();
        m_dialog.m_pTessellation->setValue(c.m_nTessellation);
        c.m_pSave->click();
        EXPECT_EQ(m_sysApp.GetUndoSteps().size(), nSavesBefore + 1);
        EXPECT_FALSE(m_pMesh->Lods[c.m_nLevel].Vertices.empty());
        EXPECT_FLOAT_EQ(m_pMesh->Lods[c.m_nLevel].Tessellation, float(c.m_nTessellation) * 0.0001f);
        // Each level's preview shows its own level of the record.
        EXPECT_EQ(m_dialog.m_pwMeshPreviewHigh->m_nLod, 0);
        EXPECT_EQ(m_dialog.m_pwMeshPreviewMed->m_nLod, 1);
        EXPECT_EQ(m_dialog.m_pwMeshPreviewLow->m_nLod, 2);
        EXPECT_EQ(m_dialog.m_pwMeshPreviewLow->m_pData, m_pMesh);
    }
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_nLevel);
        m_dialog.m_pTessellation->setValue(0);
        c.m_pLoad->click();
        // Read back truncated, as the slider has always read it: within one step of the saved value.
        EXPECT_NEAR(m_dialog.m_pTessellation->value(), c.m_nTessellation, 1);
        EXPECT_EQ(State().m_nLod, int(c.m_nLevel));
    }
}

TEST_F(OptimalMeshDialogSlotOutcomes, OtherMeshesShowOnlyWhileTheBandIsTheWholeTexture)
{
    m_dialog.m_pShowAllMeshes->setEnabled(true);
    m_dialog.m_pShowAllMeshes->setChecked(true);
    struct SCase
    {
            const char* m_szWhat;
            OxaVec3 m_vFirst; // the start of the band's minus side
            OxaVec3 m_vLast;  // the end of its plus side
            bool m_bNeutral;
    };
    const SCase aCases[] = {{"whole texture", {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f}, true},
                            {"narrower band", {0.2f, 0.0f, 0.0f}, {0.8f, 1.0f, 0.0f}, false},
                            {"start moved across", {0.01f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f}, false},
                            {"start moved up", {0.0f, 0.01f, 0.0f}, {1.0f, 1.0f, 0.0f}, false},
                            {"start lifted", {0.0f, 0.0f, 0.01f}, {1.0f, 1.0f, 0.0f}, false},
                            {"end moved across", {0.0f, 0.0f, 0.0f}, {0.99f, 1.0f, 0.0f}, false},
                            {"end moved down", {0.0f, 0.0f, 0.0f}, {1.0f, 0.99f, 0.0f}, false},
                            {"end lifted", {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.01f}, false}};
    for (const SCase& c : aCases)
    {
        State().m_vecStraightenMinus = {c.m_vFirst, OxaVec3(0.0f, 1.0f, 0.0f)};
        State().m_vecStraightenPlus = {OxaVec3(1.0f, 0.0f, 0.0f), c.m_vLast};
        m_dialog.SetViewContent(nullptr, true, true, false, nullptr);
        EXPECT_EQ(State().m_nOtherMeshesExceptId, c.m_bNeutral ? m_pMesh->ID : -1) << c.m_szWhat;
    }
    // Before the view has sampled its band there is nothing to bend.
    State().m_vecStraightenMinus.clear();
    m_dialog.SetViewContent(nullptr, true, true, false, nullptr);
    EXPECT_EQ(State().m_nOtherMeshesExceptId, m_pMesh->ID);
    // Unchecked, none are shown.
    m_dialog.m_pShowAllMeshes->setChecked(false);
    m_dialog.SetViewContent(nullptr, true, true, false, nullptr);
    EXPECT_EQ(State().m_nOtherMeshesExceptId, -1);
}

TEST_F(OptimalMeshDialogSlotOutcomes, LevelsTheRecordLacksReadEmpty)
{
    // A record read with only its High level: the other two labels count nothing.
    m_pMesh->Lods[0].Vertices.resize(5);
    m_pMesh->Lods[0].Indices.assign(6, 0);
    m_pMesh->Lods.resize(1);
    m_dialog.UpdatePreviews();
    EXPECT_EQ(m_dialog.m_pLabelHigh->text(), "V:5  F:2");
    EXPECT_EQ(m_dialog.m_pLabelMed->text(), "V:0  F:0");
    EXPECT_EQ(m_dialog.m_pLabelLow->text(), "V:0  F:0");
}

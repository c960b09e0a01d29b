// The freehand pane over a real main window and tree window: the messages that block a page and the pages that
// work without a node, the Bend, Hand Draw, Click Place and Trim pages' actions, the three paint panes' brush
// settings, Clear and Fill, and that changing one page's settings leaves a node's vertex-edit record alone.
#include "MainWindowTestKit.h"
#include "nodes/core/Node.h"
#include "nodes/core/NodeEditData.h"
#include "nodes/core/NodeManipulator.h"
#include "nodes/core/Skin.h"
#include "nodes/core/VertexEditor.h"
#include "oxacommon/OxaProperty.h"
#include "property_pane/FreehandPaintWidget.h"
#include "property_pane/FreehandPaneRules.h"
#include "property_pane/FreehandWidget.h"
#include "property_pane/PropertyBar.h"
#include "property_pane/Sliders.h"
#include "widgets/ColorButton.h"
#include "widgets/DoubleSpinBox.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>

#include <utility>
#include <vector>

namespace
{
class FreehandPaneTest : public MainWindowShellTest
{
    protected:
        // A main window with a tree of a trunk and leaves, computed; the pane, the manipulator and the trunk node.
        bool OpenTree()
        {
            Build();
            m_pTree = Open(SaveModel("freehand.gvm", "Trunk", true));
            if (m_pTree == nullptr)
                return false;
            m_pModel = &m_pTree->GetModel();
            m_pManipulator = &m_pTree->m_DisplaySystem.m_nodeManipulator;
            m_pPane = m_pMain->GetPropertyBar()->m_pFreehandPane;
            CGenerator* pTrunk = nullptr;
            CGenerator* pLeaves = nullptr;
            for (CGenerator* pGenerator : m_pModel->m_vecGenerators)
            {
                if (pGenerator->GetName() == "Trunk")
                    pTrunk = pGenerator;
                if (pGenerator->GetName() == "Leaves")
                    pLeaves = pGenerator;
            }
            if (pTrunk == nullptr || pLeaves == nullptr)
                return false;
            if (!QTest::qWaitFor([&] { return !pTrunk->m_vecNodes.empty() && !pLeaves->m_vecNodes.empty(); }, 30000))
                return false;
            m_pTrunk = pTrunk->m_vecNodes.front();
            m_pLeaf = pLeaves->m_vecNodes.front();
            return m_pTrunk != nullptr && m_pLeaf != nullptr;
        }
        void TearDown() override
        {
            CNodeManipulator::s_bBendGizmo = false;
            MainWindowShellTest::TearDown();
        }
        // Presses a mode button of the pane as the user does.
        void Mode(QToolButton* pButton) { pButton->click(); }

        CTreeWindow* m_pTree = nullptr;
        CTreeModel* m_pModel = nullptr;
        CNodeManipulator* m_pManipulator = nullptr;
        CFreehandWidget* m_pPane = nullptr;
        CNode* m_pTrunk = nullptr;
        CNode* m_pLeaf = nullptr;
};
} // namespace

TEST_F(FreehandPaneTest, MessagesBlockThePageAndSomePagesWorkWithoutANode)
{
    ASSERT_TRUE(OpenTree());
    struct SCase
    {
            const char* szName;
            QToolButton* pButton;
            bool bGrowth;
            CNode* pNode;
            bool bVertexColors;
            QString strMessage;
    };
    const SCase aCases[] = {
        {"growth, no node", m_pPane->m_pBend, true, nullptr, true, "Please select a node"},
        {"growth, node", m_pPane->m_pBend, true, m_pTrunk, true, "Disable growth to use freehand editing"},
        {"no node", m_pPane->m_pPaintDisplacement, false, nullptr, true, "Please select a node"},
        {"colours not computed", m_pPane->m_pPaintVertexColors, false, m_pTrunk, false,
         "Enable vertex colors on the 'Tree' generator"},
        {"colours computed", m_pPane->m_pPaintVertexColors, false, m_pTrunk, true, ""},
        {"leaf vertex edit", m_pPane->m_pVertexEdit, false, m_pLeaf, true,
         "Vertex editing is not available for the selected node"},
        {"leaf bend", m_pPane->m_pBend, false, m_pLeaf, true, "The selected node cannot be bent with this tool"},
        {"trunk bend", m_pPane->m_pBend, false, m_pTrunk, true, ""},
        {"hand draw without node", m_pPane->m_pHandDraw, false, nullptr, true, ""},
        {"click place without node", m_pPane->m_pClickPlacement, false, nullptr, true, ""},
        {"trim without node", m_pPane->m_pTrimMode, false, nullptr, true, ""},
    };
    for (const SCase& c : aCases)
    {
        m_pModel->m_sTimelineData.m_bGrowth = c.bGrowth;
        m_pModel->m_pEditNode = c.pNode;
        m_pModel->m_bComputeVertexColors = c.bVertexColors;
        // A bend size the page shows only when it is refreshed.
        m_pPane->m_pwBendBrushSize->setValue(0);
        m_pManipulator->m_fRangeWidth = 0.5f;
        Mode(c.pButton);
        EXPECT_EQ(m_pPane->m_pwModeMessage->text(), c.strMessage) << c.szName;
        EXPECT_EQ(m_pPane->m_pwModeMessage->isVisibleTo(m_pPane), !c.strMessage.isEmpty()) << c.szName;
        EXPECT_EQ(m_pPane->m_pStack->isEnabled(), c.strMessage.isEmpty()) << c.szName;
        if (c.pButton == m_pPane->m_pBend && c.pNode == m_pTrunk)
        {
            EXPECT_EQ(m_pPane->m_pwBendBrushSize->value(), c.bGrowth ? 0 : 500) << c.szName << ": page refreshed";
        }
    }
    m_pModel->m_sTimelineData.m_bGrowth = false;

    // Without a node: Hand Draw's buttons are all off, Click Place's list is empty, Trim shows the settings.
    m_pModel->m_pEditNode = nullptr;
    Mode(m_pPane->m_pHandDraw);
    for (QPushButton* pButton :
         {m_pPane->m_pwConvertButton, m_pPane->m_pwConvertGeneratorButton, m_pPane->m_pwMoreControlPoints,
          m_pPane->m_pwFewerControlPoints, m_pPane->m_pwRedistributeControlPoints})
        EXPECT_FALSE(pButton->isEnabled()) << pButton->text().toStdString();
    Mode(m_pPane->m_pClickPlacement);
    EXPECT_EQ(m_pPane->m_pwClickList->count(), 0);
    m_pManipulator->m_nTrimMinLevel = 2;
    m_pManipulator->m_nTrimMaxLevel = 7;
    m_pManipulator->m_eTrimKind = 3;
    Mode(m_pPane->m_pTrimMode);
    EXPECT_EQ(m_pPane->m_pwTrimMinLevel->value(), 2);
    EXPECT_EQ(m_pPane->m_pwTrimMaxLevel->value(), 7);
    EXPECT_TRUE(m_pPane->m_pwTrimPrune->isChecked());
    EXPECT_FALSE(m_pPane->m_pwTrimUntrimSelected->isEnabled());
    EXPECT_FALSE(m_pPane->m_pwTrimUntrimSelectedDescendants->isEnabled());
    EXPECT_EQ(m_pManipulator->m_eFreehandTool, CNodeManipulator::c_nTrimTool);
}

TEST_F(FreehandPaneTest, BendCursorGizmoAndHandDrawnConversion)
{
    ASSERT_TRUE(OpenTree());
    m_pModel->m_pEditNode = m_pTrunk;
    m_pTrunk->EnsureEditData();
    m_pTrunk->m_pEditData->m_vecBends.resize(2);
    m_pTrunk->m_pEditData->m_nCurrentBendIndex = 0;
    Mode(m_pPane->m_pBend);
    m_pPane->m_pwBendIndexLeft->click();
    EXPECT_EQ(m_pTrunk->GetBendIndex(), 0) << "undo at the start stays at 0";
    m_pPane->m_pwBendIndexRight->click();
    EXPECT_EQ(m_pTrunk->GetBendIndex(), 1);
    m_pPane->m_pwBendIndexRight->click();
    m_pPane->m_pwBendIndexRight->click();
    EXPECT_EQ(m_pTrunk->GetBendIndex(), 2) << "redo at the end stays at the count";
    EXPECT_EQ(m_pTrunk->GetBendCount(), 2) << "the cursor moves, the list stays";

    m_pPane->m_pwBendGizmo->click();
    EXPECT_TRUE(CNodeManipulator::s_bBendGizmo);
    m_pPane->m_pwBendBrushSize->setValue(999);
    EXPECT_EQ(m_pManipulator->m_fRangeWidth, 1.0f);

    m_pManipulator->m_bRefreshHandles = false;
    m_pPane->m_pwBendClear->click();
    EXPECT_EQ(m_pTrunk->GetBendCount(), 0);
    EXPECT_TRUE(m_pManipulator->m_bRefreshHandles) << "the view's bend handles are rebuilt";

    // "Convert to hand drawn" is on for the generated trunk; the conversion makes it hand drawn with its undo
    // step, and "More" then grows the curve-fit scalar by half of its effective value.
    Mode(m_pPane->m_pHandDraw);
    ASSERT_TRUE(m_pPane->m_pwConvertButton->isEnabled());
    EXPECT_FALSE(m_pPane->m_pwMoreControlPoints->isEnabled());
    m_pPane->m_pwConvertButton->click();
    EXPECT_NE(m_pTrunk->m_pHandDrawn, nullptr);
    OxaProperty* pScalar = m_pTrunk->FindProperty("Hand Drawn:Resample:Curve fit scalar");
    ASSERT_NE(pScalar, nullptr);
    const double dEffective = m_pTrunk->GetResampleCurveFitScalar();
    const double dValue = pScalar->GetFloat();
    Mode(m_pPane->m_pHandDraw);
    ASSERT_TRUE(m_pPane->m_pwMoreControlPoints->isEnabled());
    m_pPane->m_pwMoreControlPoints->click();
    EXPECT_NEAR(pScalar->GetFloat(), 1.5 * dEffective - (dEffective - dValue), 1e-5);
}

TEST_F(FreehandPaneTest, ClickRowsRemoveAndChangeId)
{
    ASSERT_TRUE(OpenTree());
    m_pModel->m_pEditNode = m_pTrunk;
    m_pTrunk->EnsureEditData();
    SClickPlacement sA, sB, sC;
    sA.m_nGroup = 1;
    sA.m_fStart = 0.25f;
    sA.m_fAngle = 0.5f;
    sB.m_nGroup = 2;
    sB.m_bOnSurface = true;
    sB.m_nFirstIndex = 42;
    sC.m_nGroup = 3;
    sC.m_fStart = 0.75f;
    m_pTrunk->m_pEditData->m_vecClicks = {sA, sB, sC};
    Mode(m_pPane->m_pClickPlacement);
    ASSERT_EQ(m_pPane->m_pwClickList->count(), 3);
    EXPECT_EQ(m_pPane->m_pwClickList->item(0)->text(), "ID: 1\t(p: 0.25, r: 0.50)");
    EXPECT_EQ(m_pPane->m_pwClickList->item(1)->text(), "ID: 2\t(tri: 42)");
    EXPECT_FALSE(m_pPane->m_pwRemoveClick->isEnabled());

    m_pPane->m_pwClickList->item(0)->setSelected(true);
    m_pPane->m_pwClickList->item(2)->setSelected(true);
    EXPECT_TRUE(m_pPane->m_pwRemoveClick->isEnabled());
    m_pPane->ApplyClickId(7);
    EXPECT_EQ(m_pTrunk->m_pEditData->m_vecClicks[0].m_nGroup, 7);
    EXPECT_EQ(m_pTrunk->m_pEditData->m_vecClicks[1].m_nGroup, 2);
    EXPECT_EQ(m_pTrunk->m_pEditData->m_vecClicks[2].m_nGroup, 7);

    m_pPane->m_pwClickList->item(0)->setSelected(true);
    m_pPane->m_pwClickList->item(2)->setSelected(true);
    m_pPane->m_pwRemoveClick->click();
    ASSERT_EQ(m_pTrunk->m_pEditData->m_vecClicks.size(), 1u);
    EXPECT_EQ(m_pTrunk->m_pEditData->m_vecClicks[0].m_nFirstIndex, 42);
    EXPECT_EQ(m_pPane->m_pwClickList->count(), 1);

    // Removing only the second row keeps the first.
    m_pTrunk->m_pEditData->m_vecClicks = {sA, sB};
    m_pPane->FillClickList();
    m_pPane->m_pwClickList->item(1)->setSelected(true);
    m_pPane->m_pwRemoveClick->click();
    ASSERT_EQ(m_pTrunk->m_pEditData->m_vecClicks.size(), 1u);
    EXPECT_EQ(m_pTrunk->m_pEditData->m_vecClicks[0].m_nGroup, 1);

    m_pPane->m_pwNextClickID->setCurrentIndex(4);
    EXPECT_EQ(m_pManipulator->m_nNextClickGroup, 4);
    m_pPane->m_pwClearClicks->click();
    EXPECT_TRUE(m_pTrunk->m_pEditData->m_vecClicks.empty());
}

TEST_F(FreehandPaneTest, TrimLevelsAndOtherPagesLeaveTheVertexEditRecordAlone)
{
    ASSERT_TRUE(OpenTree());
    m_pModel->m_pEditNode = m_pTrunk;
    m_pTrunk->EnsureEditData();
    m_pManipulator->m_nVertexEditSkin = 0;
    m_pManipulator->m_nVertexEditLod = 0;

    // No record yet: the bend and trim pages create none.
    ASSERT_EQ(m_pTrunk->GetVertexEditor(0, 0, false), nullptr);
    Mode(m_pPane->m_pBend);
    m_pPane->m_pwBendBrushCurvature->setValue(300);
    Mode(m_pPane->m_pTrimMode);
    m_pPane->m_pwTrimMinLevel->setValue(1);
    EXPECT_EQ(m_pTrunk->GetVertexEditor(0, 0, false), nullptr);

    // A record with its defaults keeps them through the other pages' changes.
    CVertexEditor* pEditor = m_pTrunk->GetVertexEditor(0, 0, true);
    ASSERT_NE(pEditor, nullptr);
    pEditor->m_bEdited = false;
    Mode(m_pPane->m_pBend);
    m_pPane->m_pwBendBrushSize->setValue(100);
    Mode(m_pPane->m_pTrimMode);
    m_pPane->m_pwTrimMaxLevel->setValue(4);
    EXPECT_EQ(pEditor->m_fFalloffDistance, 1.0f);
    EXPECT_EQ(pEditor->m_eFalloff, VERTEX_FALLOFF_LINEAR);
    EXPECT_FALSE(pEditor->m_bEdited);

    // A minimum above the maximum raises the maximum.
    m_pPane->m_pwTrimMinLevel->setValue(6);
    EXPECT_EQ(m_pPane->m_pwTrimMaxLevel->value(), 6);
    EXPECT_EQ(m_pManipulator->m_nTrimMinLevel, 6);
    EXPECT_EQ(m_pManipulator->m_nTrimMaxLevel, 6);
    m_pPane->m_pwTrimStop->click();
    EXPECT_EQ(m_pManipulator->m_eTrimKind, 1);

    // On the Vertex Edit page the record's values show and the page writes them.
    Mode(m_pPane->m_pVertexEdit);
    EXPECT_DOUBLE_EQ(m_pPane->m_pwVertexFalloffDistance->value(), 1.0);
    EXPECT_EQ(m_pPane->m_pwVertexFalloffCurve->currentIndex(), VERTEX_FALLOFF_LINEAR);
    m_pPane->m_pwVertexFalloffDistance->setValue(2.5);
    EXPECT_EQ(pEditor->m_fFalloffDistance, 2.5f);
}

TEST_F(FreehandPaneTest, PaintPanesBrushSettingsClearAndFill)
{
    ASSERT_TRUE(OpenTree());
    CFreehandPaintWidget* apPanes[3] = {m_pPane->m_pPaintWidget, m_pPane->m_pPaintWidget_2, m_pPane->m_pPaintWidget_3};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(apPanes[i]->m_ePaintTarget, i);
    EXPECT_TRUE(apPanes[2]->m_pwSetColor->isVisibleTo(apPanes[2]));
    EXPECT_FALSE(apPanes[2]->m_pwSetValue->isVisibleTo(apPanes[2]));
    EXPECT_FALSE(apPanes[0]->m_pwSetColor->isVisibleTo(apPanes[0]));
    EXPECT_TRUE(apPanes[0]->m_pwSetValue->isVisibleTo(apPanes[0]));

    // A new window: the colours pane paints, the other two adjust; a size of 0.275 shows as 27.
    CNode* pNode = m_pTrunk;
    m_pModel->m_pEditNode = pNode;
    m_pModel->m_bComputeVertexColors = true;
    Mode(m_pPane->m_pPaintDisplacement);
    ASSERT_TRUE(m_pPane->m_pStack->isEnabled());
    EXPECT_TRUE(apPanes[0]->m_pwPlusMinusCheck->isChecked());
    EXPECT_TRUE(apPanes[1]->m_pwPlusMinusCheck->isChecked());
    EXPECT_TRUE(apPanes[2]->m_pwSetCheck->isChecked());
    EXPECT_EQ(apPanes[0]->m_pwBrushSize->value(), 27);

    apPanes[0]->m_pwBrushStrength->setValue(99);
    apPanes[0]->m_pwBrushSize->setValue(99);
    apPanes[0]->m_pwBrushFalloff->setValue(99);
    EXPECT_EQ(m_pManipulator->m_fBrushStrength, 1.0f);
    EXPECT_EQ(m_pManipulator->m_fBrushSize, 1.0f);
    EXPECT_EQ(m_pManipulator->m_fBrushFalloff, 1.0f);
    apPanes[0]->m_pwSetValue->setValue(0.5);
    EXPECT_EQ(m_pManipulator->m_fPaintSetValue, 0.5f);
    EXPECT_EQ(m_pManipulator->m_aePaintOperation[0], 2);
    EXPECT_EQ(m_pManipulator->m_aePaintOperation[1], 0);
    EXPECT_TRUE(apPanes[0]->m_pwSetCheck->isChecked());
    Mode(m_pPane->m_pPaintVertexColors);
    ASSERT_TRUE(m_pPane->m_pStack->isEnabled()) << m_pPane->m_pwModeMessage->text().toStdString();
    apPanes[2]->m_pwG->click();
    EXPECT_EQ(m_pManipulator->m_nPaintChannels, 5);

    // Clear on a node without a record changes nothing; Fill makes it.
    pNode->DeleteEditData();
    apPanes[2]->m_pwClear->click();
    EXPECT_EQ(pNode->m_pEditData, nullptr);
    for (QCheckBox* pBox : {apPanes[2]->m_pwR, apPanes[2]->m_pwG, apPanes[2]->m_pwB})
        pBox->setChecked(false);
    const QColor fill(51, 102, 153);
    apPanes[2]->m_pwFillColor->SetColor(fill);
    apPanes[2]->m_pwFill->click();
    ASSERT_NE(pNode->m_pEditData, nullptr);
    const SPaintBuffer* pMaps = pNode->m_pEditData->m_aPaintMaps;
    const std::pair<int, float> aFilled[] = {{SNodeEditData::ePaintRedPaint, static_cast<float>(fill.redF())},
                                             {SNodeEditData::ePaintGreenPaint, static_cast<float>(fill.greenF())},
                                             {SNodeEditData::ePaintBluePaint, static_cast<float>(fill.blueF())},
                                             {SNodeEditData::ePaintWeight, 1.0f}};
    for (const auto& filled : aFilled)
    {
        const SPaintBuffer& sMap = pMaps[filled.first];
        ASSERT_EQ(sMap.m_vecData.size(), 1024u * 1024u) << filled.first;
        EXPECT_EQ(sMap.m_vecData.front(), filled.second) << filled.first;
        EXPECT_EQ(sMap.m_vecData.back(), filled.second) << filled.first;
    }
    EXPECT_TRUE(pMaps[SNodeEditData::ePaintRed].m_vecData.empty());
    EXPECT_TRUE(pMaps[SNodeEditData::ePaintDisplacement].m_vecData.empty());

    // Clear of the colours releases all seven colour layers.
    apPanes[2]->m_pwClear->click();
    for (int nLayer = SNodeEditData::ePaintRed; nLayer <= SNodeEditData::ePaintWeight; ++nLayer)
        EXPECT_TRUE(pMaps[nLayer].m_vecData.empty()) << nLayer;
}

TEST_F(FreehandPaneTest, VertexSelectionPickPromptsAndHelp)
{
    ASSERT_TRUE(OpenTree());
    // Without a node under edit the vertex actions change nothing.
    m_pModel->m_pEditNode = nullptr;
    m_pPane->VertexSelectAll();
    m_pPane->VertexTransferRigging();
    m_pPane->VertexMakeStationary();
    m_pPane->VertexPickSpine();
    EXPECT_EQ(m_pManipulator->m_ePickMode, 0);
    // Nor do the node actions of the other pages.
    m_pPane->RedistributeControlPoints();
    m_pPane->MoreControlPoints();
    m_pPane->ConvertToHandDrawn();
    m_pPane->ConvertGeneratorToHandDrawn();
    m_pPane->RemoveClick();
    m_pPane->UntrimSelected();
    m_pPane->UntrimSelectedDescendants();
    m_pPane->BendIndexLeft();
    m_pPane->m_pPaintWidget->FillButton();
    m_pPane->m_pPaintWidget_3->ClearButton();

    m_pModel->m_pEditNode = m_pTrunk;
    m_pTrunk->EnsureEditData();
    Mode(m_pPane->m_pVertexEdit);
    CVertexEditor* pEditor = m_pTrunk->GetVertexEditor(0, 0, false);
    ASSERT_NE(pEditor, nullptr) << "the page makes the record it shows";
    ASSERT_FALSE(pEditor->m_vecStates.empty());
    EXPECT_TRUE(m_pPane->m_pwVertexSelectAll->isEnabled());
    EXPECT_FALSE(m_pPane->m_pwVertexPickSpine->isEnabled()) << "nothing selected yet";
    EXPECT_TRUE(m_pPane->m_pwVertexSelectedGroup->isHidden());

    // One selected vertex is a selection.
    pEditor->m_vecStates.front().bSelected = true;
    pEditor->UpdateInfoText();
    m_pPane->UpdateGUI();
    EXPECT_TRUE(m_pPane->m_pwVertexPickSpine->isEnabled());

    m_pPane->m_pwVertexSelectAll->click();
    EXPECT_EQ(pEditor->m_nSelectedCount, static_cast<int>(pEditor->m_vecStates.size()));
    // The property pane refreshes the freehand pane after the action (in freehand edit mode).
    m_pPane->UpdateGUI();
    ASSERT_TRUE(m_pPane->m_pwVertexPickSpine->isEnabled());

    // "Pick..." and "Select verts" start picking with the manipulator as the target and its prompt.
    m_pPane->m_pwVertexPickSpine->click();
    EXPECT_EQ(m_pManipulator->m_ePickMode, 1);
    EXPECT_EQ(m_pTree->m_DisplaySystem.m_pPlacingObject, m_pManipulator);
    EXPECT_EQ(m_pTree->m_DisplaySystem.m_nPlacingMode, 1);
    EXPECT_EQ(m_pManipulator->GetPickPrompt(1), "Pick a branch node to assign wind values");
    m_pPane->m_pwVertexSelectForSpine->click();
    EXPECT_EQ(m_pManipulator->m_ePickMode, 2);
    EXPECT_EQ(m_pManipulator->GetPickPrompt(1), "Pick a branch node to reveal associated vertices");

    // "Clear edits on selection" is one undo step.
    m_pPane->m_pwVertexRemoveEdits->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_pMain->actionUndo->text().contains("Clear selected"); }, 5000))
        << m_pMain->actionUndo->text().toStdString();
    EXPECT_EQ(pEditor->m_nSelectedCount, static_cast<int>(pEditor->m_vecStates.size()));

    // "Make stationary" marks the selection; "Clear" empties it.
    m_pPane->m_pwVertexMakeStationary->click();
    ASSERT_EQ(pEditor->m_vecRigRecords.size(), pEditor->m_vecStates.size());
    EXPECT_EQ(pEditor->m_vecRigRecords.front().fAction, 1.0f);
    m_pPane->m_pwVertexClearSelection->click();
    EXPECT_EQ(pEditor->m_nSelectedCount, 0);

    m_pPane->m_pHelp->click();
    ASSERT_FALSE(m_listUrls.isEmpty());
    EXPECT_TRUE(m_listUrls.back().toString().endsWith("freehand.html")) << m_listUrls.back().toString().toStdString();
}

// "Update lower LODs" on a tree with three levels of detail: the rigging of the level being edited reaches every
// other level, the levels above it included. (Levels of other vertex counts, which take the records through the
// source mesh, are tested on the transfer itself.)
TEST_F(FreehandPaneTest, UpdateLowerLodsCarriesTheRiggingToEveryOtherLevel)
{
    ASSERT_TRUE(OpenTree());
    CGenerator* pRoot = m_pModel->FindRootGenerator();
    ASSERT_NE(pRoot, nullptr);
    pRoot->FindProperty("Dynamic LOD:Enabled")->SetClampedInt(1);
    pRoot->FindProperty("Dynamic LOD:Number")->SetClampedInt(3);
    pRoot->RunChangePass();
    m_pModel->UpdateLodSettings();
    ASSERT_EQ(m_pModel->m_nLodCount, 3);
    // Every branch is kept at every level (the tree has but its trunk), so each level has geometry to rig.
    OxaBezierSpline& curve = m_pModel->m_sLodSettings.m_cBranchCurve;
    curve.Reset();
    curve.AddControlPoint(OxaVec2(0.0f, 1.0f), OxaVec2(1.0f, 0.0f), 0.0f);
    curve.AddControlPoint(OxaVec2(1.0f, 1.0f), OxaVec2(1.0f, 0.0f), 0.0f);
    m_pModel->m_pEditNode = m_pTrunk;
    m_pTrunk->EnsureEditData();
    Mode(m_pPane->m_pVertexEdit);

    // Every vertex of the level being edited gets the action the slot sets; each other level then holds it on
    // each of its own vertices.
    const auto RigEveryLevelFrom = [&](int nSource, QPushButton* pAction, float fAction) {
        m_pManipulator->m_nVertexEditLod = nSource;
        m_pPane->UpdateGUI();
        m_pPane->m_pwVertexSelectAll->click();
        m_pPane->UpdateGUI();
        ASSERT_TRUE(pAction->isEnabled());
        pAction->click();
        m_pPane->m_pwVertexTransferRigging->click();
        for (int l = 0; l < 3; ++l)
        {
            const CSkin* pGeometry = m_pTrunk->GetLodGeometry(0, l);
            CVertexEditor* pEditor = m_pTrunk->GetVertexEditor(0, l, false);
            ASSERT_NE(pGeometry, nullptr) << "level " << l;
            ASSERT_NE(pEditor, nullptr) << "level " << l;
            ASSERT_EQ(pEditor->m_vecRigRecords.size(), pGeometry->m_uiNumVertices) << "level " << l;
            ASSERT_GT(pGeometry->m_uiNumVertices, 0u) << "level " << l;
            for (const SVertexRigRecord& record : pEditor->m_vecRigRecords)
                ASSERT_EQ(record.fAction, fAction) << "level " << l << " from level " << nSource;
        }
    };
    RigEveryLevelFrom(0, m_pPane->m_pwVertexMakeStationary, 1.0f);
    RigEveryLevelFrom(1, m_pPane->m_pwVertexForgetSpine, 0.0f);
    RigEveryLevelFrom(2, m_pPane->m_pwVertexMakeStationary, 1.0f);
}

// At the width the program gives the properties dock on a first start, every text of the Vertex Edit page is
// shown whole: no button, label or list is narrower than its text needs, nor cut off by the dock's edge; and on
// no page of the pane does a control lie over another one.
TEST_F(FreehandPaneTest, TheVertexEditPageFitsItsTextsInTheDefaultDockWidth)
{
    ASSERT_TRUE(OpenTree());
    m_pModel->m_pEditNode = m_pTrunk;
    m_pTrunk->EnsureEditData();
    // The pane shows in the dock in freehand mode, which the tree window's ribbon button starts.
    m_pTree->m_pFreehandButton->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_pPane->isVisible(); }, 5000));
    Mode(m_pPane->m_pVertexEdit);
    QWidget* pPage = m_pPane->m_pStack->currentWidget();
    ASSERT_EQ(pPage->objectName(), "VertexEdit");
    QWidget* pDock = m_pMain->GetPropertyBar();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pPage->isVisible(); }, 5000));
    EXPECT_LT(pDock->width(), m_pMain->width() / 3) << "the dock at its first-start width";

    // The shown controls of a page that carry a text or a value.
    const auto ShownControls = [](QWidget* pShown) {
        std::vector<QWidget*> vecControls;
        for (QWidget* pControl : pShown->findChildren<QWidget*>())
            if (pControl->isVisible() &&
                (qobject_cast<QAbstractButton*>(pControl) || qobject_cast<QLabel*>(pControl) ||
                 qobject_cast<QComboBox*>(pControl) || qobject_cast<QAbstractSpinBox*>(pControl) ||
                 qobject_cast<QAbstractSlider*>(pControl)))
                vecControls.push_back(pControl);
        return vecControls;
    };
    const auto Name = [](const QWidget* pControl) {
        return (pControl->objectName() + " " + pControl->property("text").toString()).toStdString();
    };
    const auto ExpectNoOverlap = [&](QWidget* pShown) {
        const std::vector<QWidget*> vecControls = ShownControls(pShown);
        for (size_t i = 0; i < vecControls.size(); ++i)
            for (size_t j = 0; j < i; ++j)
                EXPECT_FALSE(
                    QRect(vecControls[i]->mapTo(pShown, QPoint(0, 0)), vecControls[i]->size())
                        .intersects(QRect(vecControls[j]->mapTo(pShown, QPoint(0, 0)), vecControls[j]->size())))
                    << pShown->objectName().toStdString() << ": " << Name(vecControls[i]) << " over "
                    << Name(vecControls[j]);
        return vecControls.size();
    };

    const std::vector<QWidget*> vecControls = ShownControls(pPage);
    EXPECT_GT(vecControls.size(), 10u) << "the page's controls were looked at";
    for (QWidget* pControl : vecControls)
    {
        // A push button's text needs its own width and the style's margins and frame (the style's wider
        // least width of a button is no part of the text); every other control its size hint.
        int nNeeded = pControl->sizeHint().width();
        if (auto* pButton = qobject_cast<QPushButton*>(pControl))
            nNeeded = pButton->fontMetrics().horizontalAdvance(pButton->text()) +
                      2 * pButton->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, pButton) +
                      2 * pButton->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, pButton);
        if (qobject_cast<QAbstractSlider*>(pControl) == nullptr)
        {
            EXPECT_GE(pControl->width(), nNeeded) << Name(pControl);
        }
        EXPECT_EQ(pControl->visibleRegion().boundingRect().width(), pControl->width()) << Name(pControl);
    }
    for (int i = 0; i < m_pPane->m_pStack->count(); ++i)
    {
        QWidget* pShown = m_pPane->m_pStack->widget(i);
        m_pPane->m_pStack->setCurrentIndex(i);
        ASSERT_TRUE(QTest::qWaitFor([&] { return pShown->isVisible(); }, 5000)) << i;
        EXPECT_GT(ExpectNoOverlap(pShown), 0u) << pShown->objectName().toStdString();
    }
}

// The mesh helper's pair of dots: the spine points it sends, its buttons (with the end dot handing them to the
// start dot), its picks, and the spine generator it makes on a computed trunk from the internal spine template.
#include "ModelFolderSysApp.h"
#include "SampleTreeKit.h"
#include "ScriptedNode.h"
#include "TempFolder.h"
#include "document/TreeDocument.h"
#include "forces/GeoCapture.h"
#include "generators/Generator.h"
#include "model/SceneFactories.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchNode.h"
#include "nodes/BranchNode/BranchNodeTemplate.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaXMLInterface.h"
#include "oxacommon/SplineProperty.h"

#include <QFile>
#include <pugixml.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The active tree window as the capture meets it: it records the picks asked of it and answers its pop-up menus
// with a scripted entry.
class CPickDocument : public CTreeDocument
{
    public:
        void RequestPick(CGrovanithBaseObject* pRequester, int nMode) override { m_vecPicks.emplace_back(pRequester, nMode); }
        int ChooseFromPopupMenu(const std::vector<std::string>& vecEntries) override
        {
            m_vecMenus.push_back(vecEntries);
            return m_nChoice;
        }
        std::vector<std::pair<CGrovanithBaseObject*, int>> m_vecPicks;
        std::vector<std::vector<std::string>> m_vecMenus;
        int m_nChoice = -1;
};

class CCaptureHost : public CModelFolderSysApp
{
    public:
        CTreeDocument* GetActiveTreeDocument() override { return m_pDocument.get(); }
        OxaDisplaySystem* GetActiveDisplaySystem() override { return m_pDocument.get(); }
        CTreeModel* GetActiveTreeModel(bool) override { return m_pDocument ? &m_pDocument->GetModel() : nullptr; }
        std::string GetApplicationDir() override { return m_strApplicationDir; }
        bool IsShiftDown() override { return m_bShift; }
        std::unique_ptr<CPickDocument> m_pDocument;
        std::string m_strApplicationDir = std::string(GROVANITH_TEST_DATA_DIR) + "/..";
        bool m_bShift = false;
};

class GeoCaptureTest : public ::testing::Test
{
    protected:
        GeoCaptureTest()
        {
            m_host.m_pDocument = std::make_unique<CPickDocument>();
            m_pStart = CreateGeoCapture(&Model());
            m_pEnd = CreateGeoCapture(&Model());
            m_pEnd->m_eType = 1;
            m_pStart->m_pBuddy = m_pEnd;
            m_pEnd->m_pBuddy = m_pStart;
            m_pStart->m_guidBuddyID = m_pEnd->m_guidID;
            m_pEnd->m_guidBuddyID = m_pStart->m_guidID;
            m_pStart->SetTranslation(OxaVec3(0.0f, 0.0f, 1.0f));
            m_pEnd->SetTranslation(OxaVec3(0.0f, 0.0f, 3.0f));
            m_pStart->SetSelected(false);
            m_pEnd->SetSelected(false);
        }
        ~GeoCaptureTest() override { m_host.m_pDocument.reset(); }
        CTreeModel& Model() { return m_host.m_pDocument->GetModel(); }
        CPickDocument& Document() { return *m_host.m_pDocument; }
        static void Press(CGeoCapture* pCapture, const char* szButton)
        {
            pCapture->OnPropertyAction(pCapture->FindProperty(szButton));
        }

        CCaptureHost m_host;
        CSysAppScope m_scope{m_host};
        CGeoCapture* m_pStart = nullptr; // the model's
        CGeoCapture* m_pEnd = nullptr;
};

void ExpectNear(const OxaVec3& a, const OxaVec3& b, float fTolerance, const std::string& strWhat)
{
    EXPECT_NEAR(a.x, b.x, fTolerance) << strWhat;
    EXPECT_NEAR(a.y, b.y, fTolerance) << strWhat;
    EXPECT_NEAR(a.z, b.z, fTolerance) << strWhat;
}
} // namespace

TEST_F(GeoCaptureTest, PropertiesXmlAndPrompts)
{
    // The transform rows come first, then the four buttons, which are actions like the reset buttons.
    std::vector<std::string> vecNames;
    for (int i = 0; i < m_pStart->GetPropertyCount(); ++i)
        vecNames.push_back(m_pStart->GetProperty(i)->GetName());
    const std::vector<std::string> vecExpected = {
        "Transform:Translation:X", "Transform:Translation:Y", "Transform:Translation:Z",
        "Transform:Translation:Reset translation", "Transform:Rotation:Axis X", "Transform:Rotation:Axis Y",
        "Transform:Rotation:Axis Z", "Transform:Rotation:Angle", "Transform:Rotation:Reset rotation",
        "Spine Actions:Set point sequence...", "Spine Actions:Clear point sequence", "Spine Actions:Send spine...",
        "Actions:Select buddy"};
    EXPECT_EQ(vecNames, vecExpected);
    for (const char* szAction : {"Spine Actions:Send spine...", "Actions:Select buddy",
                                 "Transform:Rotation:Reset rotation"})
        EXPECT_TRUE(m_pStart->IsActionProperty(m_pStart->FindProperty(szAction))) << szAction;
    EXPECT_FALSE(m_pStart->IsActionProperty(m_pStart->FindProperty("Transform:Translation:X")));
    EXPECT_FALSE(m_pStart->IsModelObject());
    EXPECT_EQ(m_pStart->GetPickPrompt(1), "Please pick the parent node");
    EXPECT_EQ(m_pStart->GetPickPrompt(2), "Please pick a sequence from start ('S') to end ('E')");
    EXPECT_EQ(m_pStart->GetPickPrompt(0), "");

    // The model file's extras, in their order, the sequence on the start dot only.
    m_pStart->ResetSequence();
    for (CGeoCapture* pCapture : {m_pStart, m_pEnd})
    {
        OxaMasterXMLInterface xml;
        xml.NewDocument("Extra", std::string());
        pCapture->SaveXml(xml);
        std::vector<std::string> vecElements;
        for (const pugi::xml_node& child : xml.GetCurrentElement().children())
            vecElements.emplace_back(child.name());
        std::vector<std::string> vecOrder = {"m_eType", "m_guidID", "m_guidBuddyID", "m_fSuggestedRadius"};
        if (pCapture == m_pStart)
            vecOrder.insert(vecOrder.end(), {"NumSequencePoints", "SequencePoints"});
        EXPECT_EQ(vecElements, vecOrder);
    }
}

TEST_F(GeoCaptureTest, SpinePointsFromTheDotsAndTheSequence)
{
    // Never set: the two dot positions.
    std::vector<OxaVec3> vecPoints = m_pStart->GetSpinePoints();
    ASSERT_EQ(vecPoints.size(), 2u);
    EXPECT_EQ(vecPoints[0], OxaVec3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(vecPoints[1], OxaVec3(0.0f, 0.0f, 3.0f));
    // Set to the two dots and not extended: 20 points on the line between them.
    m_pStart->ResetSequence();
    vecPoints = m_pStart->GetSpinePoints();
    ASSERT_EQ(vecPoints.size(), 20u);
    for (const OxaVec3& p : vecPoints)
    {
        EXPECT_EQ(p.x, 0.0f);
        EXPECT_EQ(p.y, 0.0f);
        EXPECT_TRUE(p.z >= 1.0f - 1e-5f && p.z <= 3.0f + 1e-5f);
    }
    // One point picked between them (a node without a surface takes the hit point): 30 points from end to end.
    CScriptedNode node("picked");
    m_pStart->OnPointPicked(OxaVec3(1.0f, 0.0f, 2.0f), &node);
    ASSERT_EQ(m_pStart->m_vecSequence.size(), 3u);
    EXPECT_EQ(m_pStart->m_vecSequence[1], OxaVec3(1.0f, 0.0f, 2.0f));
    EXPECT_EQ(m_pStart->m_vecSequence[2], OxaVec3(0.0f, 0.0f, 3.0f));
    ASSERT_FALSE(m_host.GetUndoSteps().empty());
    EXPECT_EQ(m_host.GetUndoSteps().back().m_strDescription, "Point in sequence");
    vecPoints = m_pStart->GetSpinePoints();
    ASSERT_EQ(vecPoints.size(), 30u);
    ExpectNear(vecPoints.front(), OxaVec3(0.0f, 0.0f, 1.0f), 1e-5f, "first");
    ExpectNear(vecPoints.back(), OxaVec3(0.0f, 0.0f, 3.0f), 1e-5f, "last");
    // No node: nothing.
    m_pStart->OnPointPicked(OxaVec3(5.0f, 5.0f, 5.0f), nullptr);
    EXPECT_EQ(m_pStart->m_vecSequence.size(), 3u);
}

TEST_F(GeoCaptureTest, ButtonsWorkOnTheStartDot)
{
    // "Set point sequence..." on the end dot: the start dot's sequence is reset and the start dot asks for points.
    Press(m_pEnd, "Spine Actions:Set point sequence...");
    ASSERT_EQ(Document().m_vecPicks.size(), 1u);
    EXPECT_EQ(Document().m_vecPicks[0], std::make_pair(static_cast<CGrovanithBaseObject*>(m_pStart), 2));
    EXPECT_EQ(m_pStart->m_vecSequence.size(), 2u);
    EXPECT_TRUE(m_pEnd->IsSelected());
    // "Send spine..." asks for the parent node.
    Press(m_pStart, "Spine Actions:Send spine...");
    ASSERT_EQ(Document().m_vecPicks.size(), 2u);
    EXPECT_EQ(Document().m_vecPicks[1], std::make_pair(static_cast<CGrovanithBaseObject*>(m_pStart), 1));
    // While the start dot is selected the end dot only selects itself.
    m_pStart->SetSelected(true);
    m_pEnd->SetSelected(false);
    Press(m_pEnd, "Spine Actions:Send spine...");
    EXPECT_EQ(Document().m_vecPicks.size(), 2u);
    EXPECT_TRUE(m_pEnd->IsSelected());

    // Moving the end dot while the start dot is selected leaves the sequence to the start dot; otherwise the
    // sequence's last point follows.
    m_pEnd->SetTranslation(OxaVec3(0.0f, 0.0f, 4.0f));
    EXPECT_EQ(m_pStart->m_vecSequence.back(), OxaVec3(0.0f, 0.0f, 3.0f));
    m_pStart->SetSelected(false);
    m_pEnd->SetTranslation(OxaVec3(0.0f, 0.0f, 5.0f));
    EXPECT_EQ(m_pStart->m_vecSequence.back(), OxaVec3(0.0f, 0.0f, 5.0f));
    m_pStart->SetTranslation(OxaVec3(0.0f, 1.0f, 1.0f));
    EXPECT_EQ(m_pStart->m_vecSequence.front(), OxaVec3(0.0f, 1.0f, 1.0f));
    // "Clear point sequence" on the end dot resets the start dot's.
    m_pStart->m_vecSequence.insert(m_pStart->m_vecSequence.begin() + 1, OxaVec3(2.0f, 2.0f, 2.0f));
    Press(m_pEnd, "Spine Actions:Clear point sequence");
    EXPECT_EQ(m_pStart->m_vecSequence.size(), 2u);

    // "Select buddy": the buddy alone, or both with Shift held.
    m_pStart->SetSelected(true);
    m_pEnd->SetSelected(false);
    Press(m_pStart, "Actions:Select buddy");
    EXPECT_TRUE(m_pEnd->IsSelected());
    EXPECT_FALSE(m_pStart->IsSelected());
    m_host.m_bShift = true;
    Press(m_pEnd, "Actions:Select buddy");
    EXPECT_TRUE(m_pEnd->IsSelected());
    EXPECT_TRUE(m_pStart->IsSelected());
    EXPECT_TRUE(m_host.GetPrintedText().empty()) << m_host.GetPrintedText();
}

TEST_F(GeoCaptureTest, ADotWithoutItsBuddy)
{
    m_pEnd->m_pBuddy = nullptr;
    m_pStart->m_pBuddy = nullptr;
    for (const char* szButton : {"Spine Actions:Set point sequence...", "Actions:Select buddy"})
    {
        m_host.Clear();
        Press(m_pStart, szButton);
        EXPECT_EQ(m_host.GetPrintedText(), "<error>INTERNAL: Top dot association not found.\n") << szButton;
    }
    EXPECT_TRUE(m_pStart->m_vecSequence.empty());
    EXPECT_TRUE(Document().m_vecPicks.empty());
    m_host.Clear();
    CScriptedNode node("parent");
    m_pStart->OnNodePicked(&node);
    EXPECT_EQ(m_host.GetPrintedText(), "<error>INTERNAL: Top dot association not found.\n");
    // A node delivered to an end dot.
    m_pEnd->m_pBuddy = m_pStart;
    m_pStart->m_pBuddy = m_pEnd;
    m_host.Clear();
    m_pEnd->OnNodePicked(&node);
    EXPECT_EQ(m_host.GetPrintedText(), "<error>INTERNAL: Node delivered to invalid object.\n");
}

TEST_F(GeoCaptureTest, SendsASpineGeneratorOntoATrunk)
{
    CSampleTreeKit tree(SSampleTreeRecipe::Trunk(), Model());
    ASSERT_TRUE(tree.GetErrors().empty());
    tree.ComputeSynchronously();
    CBranchNode* pTrunk = CSampleTreeKit::OnlyNode<CBranchNode>(tree.Trunk());
    ASSERT_NE(pTrunk, nullptr);
    std::vector<OxaVec3> vecTrunk;
    pTrunk->GetSpinePoints(vecTrunk);
    ASSERT_GE(vecTrunk.size(), 2u);
    // A spine from beside the trunk, a third up, out sideways.
    const OxaVec3 vecFrom = vecTrunk.front() + (vecTrunk.back() - vecTrunk.front()) * (1.0f / 3.0f);
    m_pStart->SetTranslation(vecFrom);
    m_pEnd->SetTranslation(vecFrom + OxaVec3(4.0f, 0.0f, 2.0f));
    const std::time_t tBefore = std::time(nullptr);
    m_pStart->OnNodePicked(pTrunk);
    CGenerator* pSpine = Model().m_vecGenerators.back();
    ASSERT_EQ(pSpine->GetName(), "Spine");
    EXPECT_EQ(pSpine->GetLevel(), tree.Trunk()->GetLevel() + 1);
    EXPECT_TRUE(pSpine->m_bHandDrawn);
    std::vector<CGenerator*> vecChildren;
    Model().GetChildGenerators(tree.Trunk(), vecChildren);
    EXPECT_NE(std::find(vecChildren.begin(), vecChildren.end(), pSpine), vecChildren.end());
    // The radius: 3 % of the first-to-last distance while nothing suggested one.
    const float fDistance = OxaVec3(4.0f, 0.0f, 2.0f).Length();
    EXPECT_NEAR(static_cast<CSplineProperty*>(pSpine->FindProperty("Skin:Radius:Absolute"))->m_fValue,
                0.03f * fDistance, 1e-5f);
    ASSERT_EQ(pSpine->m_vecNodes.size(), 1u);
    CNode* pNode = pSpine->m_vecNodes[0];
    EXPECT_EQ(pNode->GetParentNode(), pTrunk);
    EXPECT_NEAR(pNode->GetAbsoluteStartPercent(), 1.0f / 3.0f, 0.02f);
    // The seed comes from the clock's entry of the shared table.
    EXPECT_GT(pNode->m_uiSeed, 0u);
    EXPECT_LE(pNode->m_uiSeed, 2147483648u);
    (void)tBefore;

    // Computed, the hand-drawn spine runs from the first sent point to the last.
    tree.ComputeSynchronously();
    std::vector<OxaVec3> vecDrawn;
    pNode->GetSpinePoints(vecDrawn);
    ASSERT_GE(vecDrawn.size(), 2u);
    ExpectNear(vecDrawn.front(), vecFrom, 1e-3f, "spine start");
    ExpectNear(vecDrawn.back(), vecFrom + OxaVec3(4.0f, 0.0f, 2.0f), 1e-3f, "spine end");

    // Picking the trunk again offers the hand-drawn spine generator and a new one.
    m_pStart->m_fSuggestedRadius = 0.25f;
    pSpine->SetHidden(true);
    Document().m_nChoice = 2;
    const size_t nGenerators = Model().m_vecGenerators.size();
    m_pStart->OnNodePicked(pTrunk);
    ASSERT_EQ(Document().m_vecMenus.size(), 1u);
    EXPECT_EQ(Document().m_vecMenus[0], (std::vector<std::string>{"Spine (hidden)", "", "New generator"}));
    ASSERT_EQ(Model().m_vecGenerators.size(), nGenerators + 1);
    CGenerator* pSecond = Model().m_vecGenerators.back();
    EXPECT_EQ(pSecond->GetName(), "Spine 2");
    EXPECT_FLOAT_EQ(static_cast<CSplineProperty*>(pSecond->FindProperty("Skin:Radius:Absolute"))->m_fValue, 0.25f);
    // Choosing a candidate adds a node to it; closing the menu does nothing.
    Document().m_nChoice = 0;
    m_pStart->OnNodePicked(pTrunk);
    EXPECT_EQ(Model().m_vecGenerators.size(), nGenerators + 1);
    EXPECT_EQ(pSpine->m_vecNodes.size(), 2u);
    Document().m_nChoice = -1;
    m_pStart->OnNodePicked(pTrunk);
    EXPECT_EQ(Model().m_vecGenerators.size(), nGenerators + 1);
    EXPECT_EQ(pSpine->m_vecNodes.size(), 2u);
}

TEST_F(GeoCaptureTest, TemplatesThatCannotMakeTheSpine)
{
    CScriptedNode node("parent");
    CGenerator* pParent = CreateGenerator(&Model(), Model().GetNodeTemplate("Branch"));
    node.SetGenerator(pParent);
    const std::vector<OxaVec3> vecPoints = {OxaVec3(0.0f, 0.0f, 0.0f), OxaVec3(0.0f, 0.0f, 1.0f)};
    CTempFolder folder;
    m_host.m_strApplicationDir = folder.FilePathUtf8("bin");
    folder.WriteFile("bin/.keep", QByteArray());
    const size_t nBefore = Model().m_vecGenerators.size();
    EXPECT_EQ(m_pStart->CreateSpineGenerator(&node, vecPoints), nullptr);
    EXPECT_NE(m_host.GetPrintedText().find("<error>INTERNAL: Could not create spine generator.\n"), std::string::npos)
        << m_host.GetPrintedText();
    // A template of two generators is no spine template.
    QFile source(QString::fromStdString(std::string(GROVANITH_TEST_DATA_DIR) + "/../../internal_templates/convert_in_place.gvt"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    folder.WriteFile("internal_templates/spine.gvt", source.readAll());
    m_host.Clear();
    EXPECT_EQ(m_pStart->CreateSpineGenerator(&node, vecPoints), nullptr);
    EXPECT_EQ(m_host.GetPrintedText(), "<error>INTERNAL: Invalid spine template.\n");
    // Fewer than two points make nothing.
    m_host.Clear();
    EXPECT_EQ(m_pStart->CreateSpineGenerator(&node, {OxaVec3()}), nullptr);
    EXPECT_TRUE(m_host.GetPrintedText().empty());
    (void)nBefore;
}

TEST_F(GeoCaptureTest, DraggedOntoATrunkTheDotSnapsToItsSpine)
{
    CSampleTreeKit tree(SSampleTreeRecipe::Trunk(), Model());
    ASSERT_TRUE(tree.GetErrors().empty());
    tree.ComputeSynchronously();
    CBranchNode* pTrunk = CSampleTreeKit::OnlyNode<CBranchNode>(tree.Trunk());
    ASSERT_NE(pTrunk, nullptr);
    std::vector<OxaVec3> vecTrunk;
    pTrunk->GetSpinePoints(vecTrunk);
    ASSERT_GE(vecTrunk.size(), 2u);
    // Dragged to a point beside the trunk half way up: the dot goes onto the spine there, with a suggested
    // radius of 0.6 times the trunk's radius at that place.
    const OxaVec3 vecMiddle = vecTrunk.front() + (vecTrunk.back() - vecTrunk.front()) * 0.5f;
    const OxaVec3 vecBeside = vecMiddle + OxaVec3(0.3f * pTrunk->GetBranchRadius(0.5f), 0.0f, 0.0f);
    m_pStart->Drag(vecBeside, OxaVec3(0, 1, 0), false, pTrunk, vecBeside - OxaVec3(0, 10, 0),
                   vecBeside + OxaVec3(0, 10, 0));
    const OxaVec3 vecAt = m_pStart->GetTranslation();
    float fNearest = FLT_MAX;
    for (size_t i = 1; i < vecTrunk.size(); ++i)
    {
        const OxaVec3 a = vecTrunk[i - 1];
        const OxaVec3 d = vecTrunk[i] - a;
        const float t = std::clamp(Dot(vecAt - a, d) / std::max(Dot(d, d), 1e-12f), 0.0f, 1.0f);
        fNearest = std::min(fNearest, (vecAt - (a + d * t)).Length());
    }
    EXPECT_LT(fNearest, 1e-3f) << "the dot is off the trunk's spine";
    EXPECT_NEAR(vecAt.z, vecMiddle.z, 0.05f * (vecTrunk.back() - vecTrunk.front()).Length());
    EXPECT_GT(m_pStart->m_fSuggestedRadius, 0.0f);
    EXPECT_LE(m_pStart->m_fSuggestedRadius, 0.6f * pTrunk->GetBranchRadius(0.0f) + 1e-4f);

    // A target that is no node leaves the dot where it is.
    m_pStart->Drag(vecBeside + OxaVec3(5, 0, 0), OxaVec3(0, 1, 0), false, m_pEnd, OxaVec3(), OxaVec3());
    EXPECT_EQ(m_pStart->GetTranslation(), vecAt);
}

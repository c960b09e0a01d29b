// The tree model's editing commands: clearing node edits, new random seeds, the hand-drawn flags of generators,
// the hover object of hand drawing, control points, scene scaling, collision object names and click-adding.
#include "RayTracingSysApp.h"
#include "ScriptedNode.h"
#include "TestDisplaySystem.h"
#include "forces/CollisionObject.h"
#include "forces/ControlPoint.h"
#include "forces/ForceObject.h"
#include "forces/GeoCapture.h"
#include "forces/Projector.h"
#include "forces/RayCast.h"
#include "forces/SceneCamera.h"
#include "generators/Generator.h"
#include "generators/Link.h"
#include "model/SceneFactories.h"
#include "model/TreeModel.h"
#include "nodes/StartNode/StartNode.h"
#include "nodes/core/HandDrawnData.h"
#include "oxacommon/OxaProperty.h"
#include "wind/Fan.h"

#include <algorithm>
#include <cmath>

namespace
{
// A node that can be a freehand target, keeps the name it is given and records its click placement.
class CEditableNode : public CScriptedNode
{
    public:
        using CScriptedNode::CScriptedNode;
        bool IsFreehandTarget() const override { return true; }
        bool SetName(const std::string& strName) override
        {
            m_strGivenName = strName;
            return true;
        }
        void OnPlacedByClick(const OxaVec3& vecPoint, const OxaVec3& vecNormal, CNode* pParent) override
        {
            m_vecPlacedPoint = vecPoint;
            m_vecPlacedNormal = vecNormal;
            m_pPlacedParent = pParent;
            ++m_nPlacements;
        }
        void BuildControlPoints() override { ++m_nControlPointBuilds; }

        std::string m_strGivenName;
        OxaVec3 m_vecPlacedPoint;
        OxaVec3 m_vecPlacedNormal;
        CNode* m_pPlacedParent = nullptr;
        int m_nPlacements = 0;
        int m_nControlPointBuilds = 0;
};

// The root generator with A (level 1, three nodes on the root node) and B (level 2, two nodes on a0) below it.
class TreeModelEditCommandsTest : public ::testing::Test
{
    protected:
        TreeModelEditCommandsTest()
        {
            CScriptedNode::ResetTemplate();
            m_pA = CreateGenerator(&m_model, &m_template);
            m_pA->SetLevel(1);
            m_pB = CreateGenerator(&m_model, &m_template);
            m_pB->SetLevel(2);
            LinkGenerators(&m_model, m_pRoot, m_pA);
            LinkGenerators(&m_model, m_pA, m_pB);
            for (int i = 0; i < 3; ++i)
                m_apA[i] = AddInstance(m_pA, m_model.m_pRootNode);
            for (int i = 0; i < 2; ++i)
                m_apB[i] = AddInstance(m_pB, m_apA[0]);
        }
        ~TreeModelEditCommandsTest() override { CScriptedNode::ResetTemplate(); }

        CEditableNode* AddInstance(CGenerator* pGenerator, OxaDisplayObject* pParent)
        {
            auto* pNode = new CEditableNode();
            pParent->AddChild(pNode);
            pNode->SetGenerator(pGenerator);
            pGenerator->AddNode(pNode);
            return pNode;
        }
        static void GiveEdit(CNode& node)
        {
            node.m_aEdits.emplace_back();
            node.m_aEdits.back().fOffset = 0.5f;
            node.m_anEditIndex[CNode::ePlacementEditX] = static_cast<int16_t>(node.m_aEdits.size() - 1);
        }
        std::vector<const OxaSandboxIcon*> UndoObjects(const char* szText) const
        {
            std::vector<const OxaSandboxIcon*> vecObjects;
            for (const CRecordingSysApp::SUndoStep& sStep : m_sysApp.GetUndoSteps())
                if (sStep.m_strDescription == szText)
                    vecObjects.push_back(sStep.m_pObject);
            return vecObjects;
        }

        CRayTracingSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CScriptedNode m_template{"template"};
        CTreeModel m_model;
        CGenerator* m_pRoot = m_model.m_vecGenerators.front();
        CGenerator* m_pA = nullptr;
        CGenerator* m_pB = nullptr;
        CEditableNode* m_apA[3] = {};
        CEditableNode* m_apB[2] = {};
};
} // namespace

TEST_F(TreeModelEditCommandsTest, ClearingNodeEditsOfTheSelectedGenerators)
{
    // Nothing selected: no node changes, the model still rebuilds and redraws.
    GiveEdit(*m_apA[0]);
    m_sysApp.Clear();
    m_model.ClearNodeEdits();
    EXPECT_FALSE(m_apA[0]->m_aEdits.empty());
    EXPECT_TRUE(m_model.m_bResetBuffers && m_model.m_bBuffersDirty && m_model.m_bRecomputePending);
    EXPECT_EQ(m_sysApp.GetRedrawAllCount(), 1);
    EXPECT_TRUE(m_sysApp.GetUndoSteps().empty());

    // The edited and the drawn node get a step; a deleted node none, but it is cleared as well.
    m_apA[1]->SetHandDrawn(true, OxaVec3(0.0f, 0.0f, 0.0f), OxaMatrix3(), 1.0f);
    GiveEdit(*m_apA[2]);
    m_apA[2]->SetState(CNode::c_uiStateDeleted, true);
    GiveEdit(*m_apB[0]);
    m_pA->SetSelected(true);
    m_sysApp.Clear();
    m_model.ClearNodeEdits();
    EXPECT_EQ(m_sysApp.GetConfirmRequests(), std::vector<int>({2})) << "the deleted node and B are not counted";
    EXPECT_EQ(UndoObjects("clear node edits"), std::vector<const OxaSandboxIcon*>({m_apA[0], m_apA[1]}));
    for (CNode* pNode : m_apA)
    {
        EXPECT_TRUE(pNode->m_aEdits.empty());
        EXPECT_EQ(pNode->m_pHandDrawn, nullptr);
    }
    EXPECT_FALSE(m_apB[0]->m_aEdits.empty());
}

TEST_F(TreeModelEditCommandsTest, TheRootGeneratorsNodeGetsItsStepButKeepsItsEdits)
{
    GiveEdit(*m_model.m_pRootNode);
    m_pRoot->SetSelected(true);
    m_model.ClearNodeEdits();
    EXPECT_EQ(UndoObjects("clear node edits"), std::vector<const OxaSandboxIcon*>({m_model.m_pRootNode}));
    EXPECT_FALSE(m_model.m_pRootNode->m_aEdits.empty());
}

TEST_F(TreeModelEditCommandsTest, DecliningTheLossChangesNothingAndWithoutTheWarningNoOneIsAsked)
{
    GiveEdit(*m_apA[0]);
    GiveEdit(*m_apB[1]);
    m_pA->SetSelected(true);
    const int nSeed = m_pA->FindProperty("Random Seeds:Generation")->GetInt();
    m_model.SetEditNode(m_apA[2]);

    m_sysApp.ScriptConfirmAnswers({false, false});
    m_sysApp.Clear();
    m_model.ClearNodeEdits();
    EXPECT_FALSE(m_apA[0]->m_aEdits.empty());
    EXPECT_EQ(m_sysApp.GetRedrawAllCount(), 0);
    m_model.RandomizeGenerators(true);
    // Randomizing counts the edits below the generators too, and ended node editing before it asked.
    EXPECT_EQ(m_sysApp.GetConfirmRequests(), std::vector<int>({1, 2}));
    EXPECT_EQ(m_model.m_pEditNode, nullptr);
    EXPECT_EQ(m_sysApp.CountServiceCalls("MarkActiveTreeWindow"), 1);
    EXPECT_EQ(m_pA->FindProperty("Random Seeds:Generation")->GetInt(), nSeed);
    EXPECT_TRUE(m_sysApp.GetUndoSteps().empty());
    EXPECT_EQ(m_sysApp.GetRedrawAllCount(), 1) << "only the end of node editing";

    // The preference off: nobody is asked and both run.
    m_sysApp.SetWarnAboutNodeEditLosses(false);
    m_sysApp.Clear();
    m_model.ClearNodeEdits();
    EXPECT_TRUE(m_apA[0]->m_aEdits.empty());
    std::srand(5);
    m_model.RandomizeGenerators(true);
    EXPECT_TRUE(m_sysApp.GetConfirmRequests().empty());
    EXPECT_NE(m_pA->FindProperty("Random Seeds:Generation")->GetInt(), nSeed);
    // The steps are recorded before the new seeds regenerate the nodes (which takes the old ones away).
    const std::vector<const OxaSandboxIcon*> vecRandomized = UndoObjects("randomize");
    EXPECT_EQ(vecRandomized, std::vector<const OxaSandboxIcon*>({m_pA, m_apA[0], m_apA[1], m_apA[2]}));
    EXPECT_TRUE(m_model.m_bResetBuffers && m_model.m_bBuffersDirty && m_model.m_bRecomputePending);

    // All generators when not only the selected ones.
    m_sysApp.Clear();
    m_model.RandomizeGenerators(false);
    const std::vector<const OxaSandboxIcon*> vecAll = UndoObjects("randomize");
    for (const CGenerator* pGenerator : {m_pRoot, m_pA, m_pB})
        EXPECT_EQ(std::count(vecAll.begin(), vecAll.end(), pGenerator), 1);
}

TEST_F(TreeModelEditCommandsTest, HandDrawnTargetsAreOnlyOnePerSetOfSiblings)
{
    CGenerator* pSibling = CreateGenerator(&m_model, &m_template);
    LinkGenerators(&m_model, m_pRoot, pSibling);
    for (CGenerator* pGenerator : {m_pA, pSibling})
    {
        pGenerator->m_bHandDrawn = true;
        pGenerator->SetSelected(true);
    }
    m_model.ToggleHandDrawnTarget();
    EXPECT_FALSE(m_pA->m_bHandDrawnTarget);
    EXPECT_TRUE(pSibling->m_bHandDrawnTarget) << "the later one in list order ends as target";
    EXPECT_EQ(m_sysApp.CountServiceCalls("InvalidateGeneration(0,0)"), 1);
    // A target toggles off; a generator that is not hand drawn is left alone.
    m_pA->SetSelected(false);
    m_pB->SetSelected(true);
    m_model.ToggleHandDrawnTarget();
    EXPECT_FALSE(pSibling->m_bHandDrawnTarget);
    EXPECT_FALSE(m_pA->m_bHandDrawnTarget);
    EXPECT_FALSE(m_pB->m_bHandDrawnTarget);

    m_pA->m_bHandDrawnTarget = true;
    m_model.MakeHandDrawnTarget(pSibling);
    EXPECT_TRUE(pSibling->m_bHandDrawnTarget);
    EXPECT_FALSE(m_pA->m_bHandDrawnTarget);
    m_model.MakeHandDrawnTarget(m_pB);
    EXPECT_FALSE(m_pB->m_bHandDrawnTarget) << "not hand drawn";
    EXPECT_EQ(m_sysApp.CountServiceCalls("InvalidateGeneration(0,0)"), 4);
    // Below two parents there is no one set of siblings: nothing else is cleared.
    m_pB->m_bHandDrawn = true;
    auto* pSecondLink = new CLink();
    pSecondLink->SetSource(pSibling);
    pSecondLink->SetTarget(m_pB);
    m_model.m_vecLinks.push_back(pSecondLink);
    CGenerator* pOtherChild = CreateGenerator(&m_model, &m_template);
    LinkGenerators(&m_model, m_pA, pOtherChild);
    pOtherChild->m_bHandDrawnTarget = true;
    m_model.MakeHandDrawnTarget(m_pB);
    EXPECT_TRUE(m_pB->m_bHandDrawnTarget);
    EXPECT_TRUE(pOtherChild->m_bHandDrawnTarget);
    // With one parent the other children of that parent lose theirs.
    std::erase(m_model.m_vecLinks, pSecondLink);
    pSecondLink->Release();
    delete pSecondLink;
    m_pB->m_bHandDrawnTarget = false;
    m_model.MakeHandDrawnTarget(m_pB);
    EXPECT_TRUE(m_pB->m_bHandDrawnTarget);
    EXPECT_FALSE(pOtherChild->m_bHandDrawnTarget);

    // Sources flip for the selected generators of the range only.
    m_pA->SetSelected(false);
    const bool bSiblingSource = pSibling->m_bHandDrawnSource;
    const bool bASource = m_pA->m_bHandDrawnSource;
    m_model.ToggleHandDrawnSource(m_model.m_vecGenerators.cbegin(), m_model.m_vecGenerators.cend());
    EXPECT_EQ(pSibling->m_bHandDrawnSource, !bSiblingSource);
    EXPECT_EQ(m_pA->m_bHandDrawnSource, bASource);
}

TEST_F(TreeModelEditCommandsTest, TheHandDrawingHoverObject)
{
    // Outside hand drawing anything can be hovered; the same object twice refreshes once.
    m_model.m_bHoverBuffersDirty = false;
    m_model.SetHandDrawnHoverObject(m_pA);
    EXPECT_EQ(m_model.m_pHoverObject, m_pA);
    EXPECT_TRUE(m_model.m_bHoverBuffersDirty);
    m_model.m_bHoverBuffersDirty = false;
    m_model.SetHandDrawnHoverObject(m_pA);
    EXPECT_FALSE(m_model.m_bHoverBuffersDirty);

    CTestDisplaySystem view;
    view.m_bHandDrawing = true;
    m_sysApp.SetActiveDisplaySystem(&view);
    m_pA->m_bHandDrawnSource = false;
    m_model.SetHandDrawnHoverObject(m_apA[0]);
    EXPECT_EQ(m_model.m_pHoverObject, nullptr) << "a node of a generator that is no source";
    EXPECT_TRUE(m_model.m_bHoverBuffersDirty);
    m_model.m_bHoverBuffersDirty = false;
    m_model.SetHandDrawnHoverObject(m_pB);
    EXPECT_EQ(m_model.m_pHoverObject, nullptr) << "no node at all";
    EXPECT_FALSE(m_model.m_bHoverBuffersDirty) << "nothing was hovered before";

    // A drawn node of a source shows its control points.
    m_apB[0]->SetHandDrawn(true, OxaVec3(0.0f, 0.0f, 0.0f), OxaMatrix3(), 1.0f);
    m_model.SetHandDrawnHoverObject(m_apB[0]);
    EXPECT_EQ(m_model.m_pHoverObject, m_apB[0]);
    EXPECT_TRUE(m_model.m_bHoverBuffersDirty);
    EXPECT_EQ(m_apB[0]->m_nControlPointBuilds, 1);
    m_sysApp.SetActiveDisplaySystem(nullptr);
}

TEST_F(TreeModelEditCommandsTest, ControlPointsAndTheirPendingInserts)
{
    CControlPoint point;
    m_model.AddControlPoint(&point);
    EXPECT_TRUE(m_model.m_vecControlPoints.empty()) << "batch work has no view to show it";
    EXPECT_FALSE(point.m_bRegistered);

    CTestDisplaySystem view;
    m_sysApp.SetActiveDisplaySystem(&view);
    m_model.AddControlPoint(&point);
    EXPECT_EQ(m_model.m_vecControlPoints, std::vector<CControlPoint*>({&point}));
    EXPECT_TRUE(point.m_bRegistered);
    EXPECT_EQ(view.m_vecAdded, std::vector<OxaDisplayObject*>({&point}));
    m_model.m_vecControlPoints.clear();
    m_sysApp.SetActiveDisplaySystem(nullptr);

    m_model.RequestControlPointInsert(m_apA[0], 4);
    m_model.RequestControlPointInsert(m_apA[1], 2);
    m_model.RequestControlPointInsert(m_apA[0], 7);
    EXPECT_EQ(m_model.m_mapControlPointInserts.size(), 2u);
    EXPECT_EQ(m_model.m_mapControlPointInserts[m_apA[0]], 7);
    EXPECT_EQ(m_model.m_mapControlPointInserts[m_apA[1]], 2);
}

TEST_F(TreeModelEditCommandsTest, ScalingTheSceneKeepsProjectorsCamerasAndCapturesAsTheyAre)
{
    CForceObject* pFirst = CreateForceObject(&m_model, CForceObject::eForceDirection);
    CForceObject* pSecond = CreateForceObject(&m_model, CForceObject::eForceDirection);
    CCollisionObject* pSphere = CreateCollisionObject(&m_model);
    pSphere->SetTranslation(OxaVec3(1.0f, 2.0f, 3.0f));
    CProjector* pProjector = CreateProjector(&m_model, 0);
    pProjector->SetTranslation(OxaVec3(1.0f, 0.0f, 0.0f));
    CreateSceneCamera(&m_model);
    CreateGeoCapture(&m_model);
    GiveEdit(*m_apA[0]);
    m_sysApp.Clear();
    m_model.ScaleScene("Arbitrary scene scale", 2.0f);
    const std::vector<const OxaSandboxIcon*> vecExpected = {
        m_model.m_pRootNode, m_pRoot, m_model.m_pFan, m_apA[0], pFirst, pSecond, pSphere};
    EXPECT_EQ(UndoObjects("Arbitrary scene scale"), vecExpected);
    EXPECT_EQ(m_sysApp.GetUndoSteps().size(), vecExpected.size());
    EXPECT_FLOAT_EQ(m_apA[0]->m_aEdits[0].fOffset, 1.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(pSphere->FindProperty("Collision object:Radius")->GetFloat()), 10.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(pSphere->FindProperty("Collision object:Height")->GetFloat()), 20.0f);
    EXPECT_FLOAT_EQ(pSphere->GetTranslation().z, 6.0f);
    EXPECT_FLOAT_EQ(pProjector->GetTranslation().x, 1.0f);
    EXPECT_TRUE(m_model.m_bFullRecompute);

    CStartNode* pRoot = m_model.m_pRootNode;
    m_model.m_pRootNode = nullptr;
    m_sysApp.Clear();
    m_model.ScaleScene("Scene unit conversion", 2.0f);
    EXPECT_TRUE(m_sysApp.GetUndoSteps().empty());
    EXPECT_FLOAT_EQ(static_cast<float>(pSphere->FindProperty("Collision object:Radius")->GetFloat()), 10.0f);
    m_model.m_pRootNode = pRoot;
}

TEST_F(TreeModelEditCommandsTest, CollisionObjectNamesTakeTheFirstFreeNumber)
{
    EXPECT_EQ(m_model.MakeUniqueCollisionObjectName("Sphere"), "Sphere 1");
    for (const char* szName : {"Sphere 1", "Sphere 3", "sphere 2", "Capsule 1"})
        CreateCollisionObject(&m_model)->SetName(szName);
    EXPECT_EQ(m_model.MakeUniqueCollisionObjectName("Sphere"), "Sphere 2");
    EXPECT_EQ(m_model.MakeUniqueCollisionObjectName("Capsule"), "Capsule 2");
    m_model.m_vecCollisionObjects.back()->SetName("sphere 1");
    EXPECT_EQ(m_model.MakeUniqueCollisionObjectName("Capsule"), "Capsule 1") << "names compare exactly";
}

TEST_F(TreeModelEditCommandsTest, AttachingAClickedNode)
{
    // The parent's surface: one large triangle in the plane z = 0.
    CSkin surface;
    surface.SetVertexCount(3);
    surface.SetTriangleIndexCount(3);
    const OxaVec3 avecCorners[3] = {OxaVec3(-10.0f, -10.0f, 0.0f), OxaVec3(10.0f, -10.0f, 0.0f),
                                    OxaVec3(0.0f, 10.0f, 0.0f)};
    for (uint32_t i = 0; i < 3; ++i)
    {
        surface.m_pVertices[i].in_vPosition = OxaVec4(avecCorners[i].x, avecCorners[i].y, avecCorners[i].z, 1.0f);
        surface.m_pIndices[i] = i;
    }
    CEditableNode* pParent = m_apA[1];
    pParent->m_fnLodGeometry = [&surface](CScriptedNode&, int, int) { return &surface; };
    pParent->m_fnLength = [](const CScriptedNode&) { return 10.0f; };
    pParent->m_fnEffectiveSizeScalar = [](const CScriptedNode&) { return 2.5f; };

    // A hit: the negated unit normal of the surface, as an independent cast of the same ray sees it.
    auto* pNode = new CEditableNode();
    pNode->SetGenerator(m_pB);
    const OxaVec3 vecPoint(1.0f, 1.0f, 0.0f);
    const OxaVec3 vecDirection(0.0f, 0.0f, -3.0f);
    OxaVec3 vecNormal;
    AttachNodeAtPoint(pNode, pParent, 77, vecPoint, vecDirection, vecNormal, 0.25f, 0.75f);
    CRayCast caster;
    caster.Start(&surface, 1);
    ASSERT_TRUE(caster.IsReady());
    SRayCastHit sHit;
    SSkinVertex sVertex;
    ASSERT_TRUE(caster.CastRay(vecPoint - vecDirection * 0.1f, vecDirection, sHit, sVertex, nullptr));
    const OxaVec3 vecExpected = sHit.m_vecNormal * (-1.0f / sHit.m_vecNormal.Length());
    EXPECT_NEAR(vecNormal.x, vecExpected.x, 1e-6f);
    EXPECT_NEAR(vecNormal.y, vecExpected.y, 1e-6f);
    EXPECT_NEAR(vecNormal.z, vecExpected.z, 1e-6f);
    EXPECT_NEAR(vecNormal.Length(), 1.0f, 1e-6f);
    EXPECT_FALSE(pParent->m_cRayCast.IsStarted()) << "the parent's caster ends again";

    EXPECT_EQ(pNode->m_strGivenName, m_pB->GetName() + ".2");
    EXPECT_EQ(pNode->GetParentNode(), pParent);
    EXPECT_EQ(m_pB->m_vecNodes.back(), pNode);
    EXPECT_EQ(pNode->m_uiSeedId, 77u);
    EXPECT_EQ(pNode->m_fInheritedSizeScalar, 2.5f);
    EXPECT_EQ(pNode->m_fAbsoluteStartPercent, 0.25f);
    EXPECT_EQ(pNode->m_fRelativeStartPercent, 0.25f);
    EXPECT_EQ(pNode->m_fRelativeStartPercentForParentCurve, 0.25f);
    EXPECT_EQ(pNode->m_fAngleStartPercent, 0.75f);
    EXPECT_EQ(pNode->m_nPlacements, 1);
    EXPECT_EQ(pNode->m_pPlacedParent, pParent);
    EXPECT_EQ(pNode->m_vecPlacedNormal.z, vecNormal.z);

    // A miss (along the surface): the direction as it came, unnormalised. The first node of an empty
    // generator is named ".0".
    CGenerator* pEmpty = CreateGenerator(&m_model, &m_template);
    auto* pMissed = new CEditableNode();
    pMissed->SetGenerator(pEmpty);
    const OxaVec3 vecAlong(4.0f, 0.0f, 0.0f);
    AttachNodeAtPoint(pMissed, pParent, 1, OxaVec3(0.0f, 0.0f, 5.0f), vecAlong, vecNormal, 0.0f, 0.0f);
    EXPECT_EQ(vecNormal.x, 4.0f);
    EXPECT_EQ(vecNormal.y, 0.0f);
    EXPECT_EQ(vecNormal.z, 0.0f);
    EXPECT_EQ(pMissed->m_strGivenName, pEmpty->GetName() + ".0");
    EXPECT_EQ(pMissed->m_vecPlacedNormal.x, 4.0f);
    pParent->m_fnLodGeometry = nullptr;
}

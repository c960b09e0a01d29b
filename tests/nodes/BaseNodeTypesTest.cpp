// The base, reference and blank node types: their templates, placement and property visibility.
#include "NodeTreeFixture.h"
#include "SharedHelpers.h"
#include "nodes/BaseNode.h"
#include "nodes/BaseRefNode.h"
#include "nodes/BlankNode.h"
#include "nodes/core/FrameRotation.h"
#include "nodes/core/NodeEdit.h"

namespace
{
OxaVec3 BaseTestAxis(const OxaMatrix3& mat, int nAxis)
{
    OxaVec3 vecUnit;
    (nAxis == 0 ? vecUnit.x : nAxis == 1 ? vecUnit.y : vecUnit.z) = 1.0f;
    return TransformByMatrix3x3(vecUnit, mat);
}

float BaseTestDeterminant(const OxaMatrix3& mat)
{
    return Dot(BaseTestAxis(mat, 0), Cross(BaseTestAxis(mat, 1), BaseTestAxis(mat, 2)));
}

// A root whose frame is the identity at (1, 2, 3), and nodes of the three types below it.
class BaseNodeTypes : public NodeTreeTest
{
    protected:
        BaseNodeTypes()
        {
            m_pGenerator = AddChildGenerator("Bases").m_pGenerator;
            InitMessageCollector(&m_pGenerator->m_sMessageCollector);
            m_pRoot->m_fnLength = [](const CScriptedNode&) { return 10.0f; };
            m_pRoot->m_fnEvaluateFrame = [](CScriptedNode&, int, float, float, OxaVec3& vecPos, OxaMatrix3& matFrame) {
                vecPos = OxaVec3(1.0f, 2.0f, 3.0f);
                matFrame = OxaMatrix3();
                return true;
            };
        }

        template <class T> T* Adopt()
        {
            auto* pNode = new T;
            pNode->SetGenerator(m_pGenerator);
            pNode->BuildPropertyTemplate();
            const std::vector<SPropertyRecord>& vecRecords = pNode->GetPropertyRecords();
            for (size_t i = 0; i < vecRecords.size(); ++i)
                pNode->m_pPropertyValues[i].uiValue = vecRecords[i].m_uDefault;
            m_pGenerator->AddNode(pNode);
            m_pRoot->AddChild(pNode);
            return pNode;
        }

        // A projector hit with normal (1, 0, 0) and tangent (0, 1, 0) as entry 0 of the generator's list.
        SBaseReference& SetHit(CBaseNode& node, bool bOwnOrientation = false)
        {
            SBaseReference sHit;
            sHit.m_vecPoint = OxaVec3(4.0f, 5.0f, 6.0f);
            sHit.m_vecNormal = OxaVec3(1.0f, 0.0f, 0.0f);
            sHit.m_vecTangent = OxaVec3(0.0f, 1.0f, 0.0f);
            sHit.m_vecBinormal = OxaVec3(0.0f, 0.0f, -1.0f);
            sHit.m_ucValid = 1;
            sHit.m_ucHasOwnOrientation = bOwnOrientation ? 1 : 0;
            m_pGenerator->m_vecBaseReferences = {sHit};
            node.m_nPlacementListIndex = 0;
            return m_pGenerator->m_vecBaseReferences[0];
        }

        static void SetEdit(CNode& node, int nRecord, int32_t nOffset)
        {
            SNodeEdit sEdit;
            sEdit.nOffset = nOffset;
            node.m_pPropertyValues[nRecord].nEditIndex = static_cast<int16_t>(node.m_aEdits.size());
            node.m_aEdits.push_back(sEdit);
        }

        CGenerator* m_pGenerator = nullptr;
};
} // namespace

TEST_F(BaseNodeTypes, BaseTypeDeclaresItsIdentityAndFiveChoiceRecords)
{
    CBaseNode* pNode = Adopt<CBaseNode>();
    EXPECT_EQ(pNode->GetClassGuid(), SGuid::FromWords(0x4A6C6436C55699DDull, 0xEAE01C7CD3D0D5B9ull));
    EXPECT_EQ(pNode->GetTypeGuid(), SGuid::FromWords(0x423CC1675FE5B000ull, 0xB875376610E066B9ull));
    EXPECT_EQ(pNode->GetClassName(), "Base");
    EXPECT_FLOAT_EQ(pNode->GetTypeColor().x, 165.0f / 255.0f);
    EXPECT_TRUE(pNode->IsBaseType());
    EXPECT_EQ(pNode->GetSeedNames(), (std::vector<std::string>{"Random Seeds:Base"}));
    const std::vector<SPropertyRecord>& vecRecords = pNode->GetPropertyRecords();
    ASSERT_EQ(vecRecords.size(), 5u);
    const std::pair<const char*, int32_t> aExpected[] = {{"Orientation:Point:Axis", 1},
                                                         {"Orientation:Point:Towards", 0},
                                                         {"Orientation:Align:Axis", 2},
                                                         {"Orientation:Align:With", 1},
                                                         {"Orientation:References", 0}};
    for (size_t i = 0; i < vecRecords.size(); ++i)
    {
        EXPECT_EQ(vecRecords[i].m_strName, aExpected[i].first);
        EXPECT_EQ(vecRecords[i].m_eType, 3) << i;
        EXPECT_EQ(vecRecords[i].GetDefaultInt(), aExpected[i].second) << i;
        EXPECT_EQ(vecRecords[i].m_sFlags.GetFirstWord(), 0x010180F0u) << i;
    }
    EXPECT_EQ(vecRecords[1].m_vecOptionTexts.size(), 13u);
    EXPECT_EQ(vecRecords[4].m_vecOptionTexts, (std::vector<std::string>{"Keep orientation", "Use Point/Align"}));
    EXPECT_EQ(pNode->GetPropertyOrder(), (std::vector<int>{4, 0, 1, 2, 3}));
}

TEST_F(BaseNodeTypes, BaseFramePointsAndAlignsOnTheHit)
{
    CBaseNode* pNode = Adopt<CBaseNode>();
    SetHit(*pNode);
    pNode->ComputePlacement();
    EXPECT_TRUE(pNode->TestState(CNode::c_uiStateValidPosition));
    ExpectNear(pNode->m_vecPos, OxaVec3(4.0f, 5.0f, 6.0f));
    // Y turns onto the normal, then Z twists towards the tangent.
    ExpectNear(BaseTestAxis(pNode->m_matFrame, 1), OxaVec3(1.0f, 0.0f, 0.0f), "Y");
    ExpectNear(BaseTestAxis(pNode->m_matFrame, 2), OxaVec3(0.0f, 1.0f, 0.0f), "Z");
    ExpectNear(BaseTestAxis(pNode->m_matAttachFrame, 2), OxaVec3(0.0f, 1.0f, 0.0f), "start frame");
    // Without a hit node the node refers to itself.
    EXPECT_EQ(pNode->GetReferencedNode(), pNode);

    // The hit's own orientation stands while "Keep orientation" is chosen; an edit storing 2 picks the
    // point and align choices again.
    SetHit(*pNode, true);
    pNode->ComputePlacement();
    ExpectNear(BaseTestAxis(pNode->m_matFrame, 1), OxaVec3(0.0f, 1.0f, 0.0f), "kept Y");
    SetEdit(*pNode, CBaseNode::eRecordReferences, 2);
    pNode->ComputePlacement();
    ExpectNear(BaseTestAxis(pNode->m_matFrame, 1), OxaVec3(1.0f, 0.0f, 0.0f), "chosen Y");
}

TEST_F(BaseNodeTypes, BaseFrameWithoutTurnsAndOutOfRangeChoices)
{
    CBaseNode* pNode = Adopt<CBaseNode>();
    SetHit(*pNode);
    // "Z" towards "World Z" and "X" with "World X": nothing turns.
    pNode->m_pPropertyValues[CBaseNode::eRecordPointAxis].nValue = 2;
    pNode->m_pPropertyValues[CBaseNode::eRecordPointTowards].nValue = 8;
    pNode->m_pPropertyValues[CBaseNode::eRecordAlignAxis].nValue = 0;
    pNode->m_pPropertyValues[CBaseNode::eRecordAlignWith].nValue = 6;
    pNode->ComputePlacement();
    EXPECT_NEAR(BaseTestAxis(pNode->m_matFrame, 0).x, 1.0f, 1e-6f);
    EXPECT_NEAR(BaseTestAxis(pNode->m_matFrame, 2).z, 1.0f, 1e-6f);

    // The defaults pushed out of range by edits select Z and "World Z": again no turn.
    CBaseNode* pEdited = Adopt<CBaseNode>();
    SetHit(*pEdited);
    for (int nRecord = 0; nRecord < 4; ++nRecord)
        SetEdit(*pEdited, nRecord, 40);
    pEdited->ComputePlacement();
    ExpectNear(BaseTestAxis(pEdited->m_matFrame, 1), OxaVec3(0.0f, 1.0f, 0.0f), "Y stays");
    ExpectNear(BaseTestAxis(pEdited->m_matFrame, 2), OxaVec3(0.0f, 0.0f, 1.0f), "Z stays");
}

TEST_F(BaseNodeTypes, BaseFrameTurnsHalfWayRoundWithoutMirroring)
{
    CBaseNode* pNode = Adopt<CBaseNode>();
    SetHit(*pNode).m_vecNormal = OxaVec3(0.0f, -1.0f, 0.0f);
    pNode->m_pPropertyValues[CBaseNode::eRecordAlignWith].nValue = 8; // Z with "World Z"
    pNode->ComputePlacement();
    ExpectNear(BaseTestAxis(pNode->m_matFrame, 1), OxaVec3(0.0f, -1.0f, 0.0f), "Y opposite");
    EXPECT_NEAR(BaseTestDeterminant(pNode->m_matFrame), 1.0f, 1e-5f);
}

TEST_F(BaseNodeTypes, BaseWithoutAValidHitKeepsItsPlacementAndRefersToItself)
{
    CScriptedNode hitNode("hit");
    CBaseNode* pNode = Adopt<CBaseNode>();
    SBaseReference& sHit = SetHit(*pNode);
    sHit.m_pHitNode = &hitNode;
    pNode->ComputePlacement();
    EXPECT_EQ(pNode->GetReferencedNode(), &hitNode);

    m_pGenerator->m_vecBaseReferences[0].m_ucValid = 0;
    pNode->ComputePlacement();
    EXPECT_FALSE(pNode->TestState(CNode::c_uiStateValidPosition));
    EXPECT_EQ(pNode->GetReferencedNode(), pNode);
    EXPECT_EQ(pNode->GetLength(), 0.0f);
    OxaVec3 vecPos;
    OxaMatrix3 matFrame, matStart;
    float fDistance = 0.0f, fRadius = 0.0f;
    EXPECT_FALSE(
        pNode->EvaluateFrame(0, vecPos, matFrame, matStart, fDistance, 0.0f, 0.0f, fRadius, nullptr, 0, nullptr, 0));
}

// The hit node belongs to another generator: when the hit list is emptied (a reference generator regenerated)
// and that node is deleted before this base is placed again, the base must answer as one without a reference
// instead of asking the deleted node (the sanitizer build reports any such read).
TEST_F(BaseNodeTypes, BaseForgetsAHitNodeItsGeneratorNoLongerLists)
{
    for (const bool bRebuilt : {false, true})
    {
        SCOPED_TRACE(bRebuilt ? "list rebuilt with another hit" : "list emptied");
        auto pHitNode = std::make_unique<CScriptedNode>("hit");
        pHitNode->m_fnLength = [](const CScriptedNode&) { return 4.0f; };
        CBaseNode* pNode = Adopt<CBaseNode>();
        SetHit(*pNode).m_pHitNode = pHitNode.get();
        const SBaseReference sPlaced = m_pGenerator->m_vecBaseReferences[0];
        pNode->ComputePlacement();
        ASSERT_EQ(pNode->GetReferencedNode(), pHitNode.get());
        ASSERT_EQ(pNode->GetLength(), 4.0f);

        CScriptedNode otherHit("other");
        m_pGenerator->m_vecBaseReferences.clear();
        if (bRebuilt)
        {
            SBaseReference sOther = sPlaced;
            sOther.m_pHitNode = &otherHit;
            m_pGenerator->m_vecBaseReferences = {sOther};
        }
        pHitNode.reset();
        EXPECT_EQ(pNode->GetReferencedNode(), pNode);
        EXPECT_EQ(pNode->GetSurfaceNode(), pNode);
        EXPECT_EQ(pNode->GetReferenceTarget(), pNode);
        EXPECT_EQ(pNode->GetAttachmentOwner(), nullptr);
        EXPECT_EQ(pNode->GetLength(), 0.0f);
    }
}

TEST_F(BaseNodeTypes, ReferenceNodesReportGrowthOncePerComputationAndArePlaced)
{
    CBaseRefNode* pNode = Adopt<CBaseRefNode>();
    EXPECT_EQ(pNode->GetClassName(), "BaseRef");
    EXPECT_EQ(pNode->GetDisplayName(), "Reference");
    EXPECT_FLOAT_EQ(pNode->GetTypeColor().z, 200.0f / 255.0f);
    ASSERT_EQ(pNode->GetPropertyRecords().size(), 1u);
    EXPECT_EQ(pNode->GetPropertyRecords()[0].m_strName, "Settings:Base filter");
    EXPECT_EQ(pNode->GetPropertyRecords()[0].m_eType, 6);

    pNode->ComputePlacement();
    MergeMessages(&m_pGenerator->m_sMessageCollector);
    EXPECT_TRUE(m_pGenerator->m_sMessageCollector.m_vecMergedMessages.empty());

    m_model.m_sTimelineData.m_bGrowth = true;
    pNode->ComputePlacement();
    EXPECT_TRUE(pNode->TestState(CNode::c_uiStateValidPosition));
    ExpectNear(pNode->m_vecPos, OxaVec3(1.0f, 2.0f, 3.0f));
    size_t nReports = 0;
    for (const auto& vecList : m_pGenerator->m_sMessageCollector.m_vecThreadReports)
        nReports += vecList.size();
    EXPECT_EQ(nReports, 1u);
    MergeMessages(&m_pGenerator->m_sMessageCollector);
    ASSERT_EQ(m_pGenerator->m_sMessageCollector.m_vecMergedMessages.size(), 1u);
    EXPECT_EQ(m_pGenerator->m_sMessageCollector.m_vecMergedMessages[0].m_nId, 111);
}

TEST_F(BaseNodeTypes, BlankNodesArePlacedButOfferNoFrame)
{
    CBlankNode* pNode = Adopt<CBlankNode>();
    pNode->ComputePlacement();
    ExpectNear(pNode->m_vecPos, OxaVec3(1.0f, 2.0f, 3.0f));
    EXPECT_FALSE(pNode->TestState(CNode::c_uiStateValidPosition));
}

TEST_F(BaseNodeTypes, ForceRowsAreHiddenByType)
{
    CBlankNode* pBlank = Adopt<CBlankNode>();
    CBaseRefNode* pReference = Adopt<CBaseRefNode>();
    CBaseNode* pBase = Adopt<CBaseNode>();
    OxaProperty forces(OxaProperty::eTypeReal);
    forces.SetName("Forces:Gravity");
    OxaProperty children(OxaProperty::eTypeInteger);
    children.SetName("Common:Number of children");
    EXPECT_FALSE(pBlank->IsPropertyVisible(&forces));
    EXPECT_TRUE(pReference->IsPropertyVisible(&forces));
    for (CNode* pNode : std::initializer_list<CNode*>{pBlank, pReference, pBase})
    {
        EXPECT_FALSE(static_cast<CGrovanithBaseObject*>(pNode)->IsPropertyVisible(&children)) << pNode->GetClassName();
        EXPECT_FALSE(pNode->IsGeneratorPropertyVisible(&forces, {}, false, false)) << pNode->GetClassName();
    }
}

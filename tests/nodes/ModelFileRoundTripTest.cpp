// A computed tree through its model file: node edits, a hand-drawn spine and a free-hand record saved, opened
// into a fresh document and computed again give the same nodes and the same vertices; the nodes read survive
// the first computation; files that regroup children or hold the root node alone compute the same tree.
#include "GeneratorGroupSysApp.h"
#include "MeshChecker.h"
#include "ModelFileText.h"
#include "SampleTreeKit.h"
#include "TempFolder.h"
#include "document/TreeDocument.h"
#include "forces/ForceObject.h"
#include "generators/Generator.h"
#include "model/SceneFactories.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchNode.h"
#include "nodes/StartNode/StartNode.h"
#include "nodes/core/HandDrawnData.h"
#include "nodes/core/NodeEdit.h"
#include "nodes/core/NodeEditData.h"
#include "nodes/core/NodePropertyValue.h"
#include "nodes/core/PropertyRecord.h"
#include "nodes/core/VertexEditor.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaXMLInterface.h"
#include "oxacommon/SplineProperty.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <pugixml.hpp>
#include <set>
#include <sstream>

namespace
{

class CRoundTripSysApp : public CGeneratorGroupSysApp
{
    public:
        CTreeDocument* GetActiveTreeDocument() override { return m_pDocument.get(); }
        OxaDisplaySystem* GetActiveDisplaySystem() override { return m_pDocument.get(); }
        std::unique_ptr<CTreeDocument> m_pDocument;
};

std::string RoundTripFileBytes(const std::string& strPath)
{
    std::ifstream file(strPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Where two texts first differ, with what follows there in each, for a failure message.
std::string FirstDifference(const std::string& strA, const std::string& strB)
{
    const size_t n = static_cast<size_t>(
        std::mismatch(strA.begin(), strA.begin() + std::min(strA.size(), strB.size()), strB.begin()).first -
        strA.begin());
    const size_t nNode = strA.rfind("<Name>", n);
    return "at " + std::to_string(n) + " (" + (nNode != std::string::npos ? strA.substr(nNode, 60) : "") + "): [" +
           strA.substr(n, 120) + "] vs [" + strB.substr(n, 120) + "]";
}

// The nodes below and including the root, depth first in list order.
std::vector<CNode*> TreeNodes(CNode& root)
{
    std::vector<CNode*> vecNodes;
    std::vector<CNode*> vecStack{&root};
    while (!vecStack.empty())
    {
        CNode* pNode = vecStack.back();
        vecStack.pop_back();
        vecNodes.push_back(pNode);
        for (size_t i = pNode->GetChildObjectCount(); i-- > 0;)
            if (CNode* pChild = pNode->GetChildNode(i))
                vecStack.push_back(pChild);
    }
    return vecNodes;
}

// What a computed tree shows: per node in tree order its generator and the positions of its level-0 skin.
struct STreeShot
{
        std::vector<std::string> m_vecGenerators;
        std::vector<std::vector<OxaVec3>> m_vecPositions;
        std::map<std::string, size_t> m_mapCounts;
        // Per node, its per-node value words (computed from its generator, its place and its seed number).
        std::vector<std::vector<uint32_t>> m_vecValues;
};

STreeShot ShootTree(CTreeModel& model)
{
    STreeShot sShot;
    for (CNode* pNode : TreeNodes(*model.m_pRootNode))
    {
        const std::string strGenerator = pNode->GetGenerator() != nullptr ? pNode->GetGenerator()->GetName() : "";
        sShot.m_vecGenerators.push_back(strGenerator);
        ++sShot.m_mapCounts[strGenerator];
        // A node without a skin, or hidden, may keep the arrays of an earlier one: they show nothing.
        auto* pBranch = dynamic_cast<CBranchNode*>(pNode);
        // Drawn spines are not built by the branch type yet: only their records are compared.
        const bool bSkin = pBranch != nullptr && pNode->TestState(CNode::c_uiStateHasSkin) && !pNode->IsHidden() &&
                           pNode->m_pHandDrawn == nullptr;
        sShot.m_vecPositions.push_back(bSkin ? CMeshChecker(pBranch->m_sSkin.m_cSkin).GetPositions()
                                             : std::vector<OxaVec3>());
        std::vector<uint32_t> vecValues;
        if (pNode->m_pPropertyValues != nullptr && !pNode->IsHidden())
            for (size_t i = 0; i < pNode->GetPropertyRecords().size(); ++i)
                vecValues.push_back(pNode->m_pPropertyValues[i].uiValue);
        sShot.m_vecValues.push_back(std::move(vecValues));
    }
    return sShot;
}

void ExpectSameTree(const STreeShot& sExpected, const STreeShot& sActual)
{
    EXPECT_EQ(sActual.m_mapCounts, sExpected.m_mapCounts);
    ASSERT_EQ(sActual.m_vecGenerators, sExpected.m_vecGenerators);
    for (size_t n = 0; n < sExpected.m_vecValues.size(); ++n)
        EXPECT_EQ(sActual.m_vecValues[n], sExpected.m_vecValues[n])
            << "values of node " << n << " of " << sExpected.m_vecGenerators[n];
    size_t nVertices = 0;
    for (size_t n = 0; n < sExpected.m_vecPositions.size(); ++n)
    {
        const std::vector<OxaVec3>& vecExpected = sExpected.m_vecPositions[n];
        const std::vector<OxaVec3>& vecActual = sActual.m_vecPositions[n];
        ASSERT_EQ(vecActual.size(), vecExpected.size()) << "node " << n << " of " << sExpected.m_vecGenerators[n];
        for (size_t v = 0; v < vecExpected.size(); ++v)
            ASSERT_LE((vecActual[v] - vecExpected[v]).Length(), 1e-5f) << "node " << n << ", vertex " << v;
        nVertices += vecExpected.size();
    }
    EXPECT_GT(nVertices, 0u);
}

OxaBezierSpline* RisingProfile()
{
    auto* pProfile = new OxaBezierSpline();
    pProfile->AddControlPoint({0, 0}, {1, 0.5f}, 0.3f);
    pProfile->AddControlPoint({1, 1}, {1, 0}, 0.2f);
    return pProfile;
}

CNode* NodeByGuid(CTreeModel& model, const SGuid& guid)
{
    for (CNode* pNode : TreeNodes(*model.m_pRootNode))
        if (pNode->GetGuid() == guid)
            return pNode;
    return nullptr;
}

// The sample tree of four branches of three twigs each on a trunk, two branches of a generator of its own beside
// them, and a force.
class ModelFileRoundTrip : public ::testing::Test
{
    protected:
        void SetUp() override
        {
            NewDocument();
            CTreeModel& model = Model();
            // The kit pins the generators' clocks while the test runs.
            m_pKit = std::make_unique<CSampleTreeKit>(SSampleTreeRecipe::Twigs(), model);
            ASSERT_EQ(m_pKit->GetErrors(), std::vector<std::string>());
            m_pTrunk = m_pKit->Trunk();
            m_pTrunk->SetName("Trunk");
            m_pBranches = m_pKit->Branches();
            m_pBranches->SetName("Branches");
            // A seed other than the one a new generator takes: reading it must not count as a change that
            // regenerates the branches read.
            m_pBranches->FindProperty("Random Seeds:Generation")->SetInt(1234);
            m_pTwigs = m_pKit->Twigs();
            m_pTwigs->SetName("Twigs");
            // The hand-drawn generator (drawn later in the test) and the force.
            m_pDrawn = CreateGenerator(&model, model.GetNodeTemplate("Branch"));
            m_pDrawn->SetName("Drawn");
            m_pDrawn->SetLevel(2);
            LinkGenerators(&model, m_pTrunk, m_pDrawn);
            m_pDrawn->FindProperty("Generation:Mode")->SetInt(0);  // Classic
            m_pDrawn->FindProperty("Generation:Style")->SetInt(0); // Absolute
            ASSERT_TRUE(m_pKit->Set(m_pDrawn, "Generation:Frequency", 2.0f));
            CreateForceObject(&model, 0);
        }
        void TearDown() override
        {
            m_sysApp.m_pDocument.reset();
            m_pKit.reset();
        }

        void NewDocument()
        {
            m_sysApp.m_pDocument.reset();
            m_sysApp.m_pDocument = std::make_unique<CTreeDocument>();
        }
        CTreeModel& Model() { return m_sysApp.m_pDocument->GetModel(); }
        CTreeDocument& Document() { return *m_sysApp.m_pDocument; }
        void Compute() { Model().ComputeSynchronously(1); }
        std::string PathOf(const char* szName) const { return m_folder.FilePathUtf8(szName); }
        // The saved file with a change, written back as a plain file.
        std::string Rewrite(const std::string& strFrom, const char* szTo, const std::function<void(pugi::xml_node)>& fn)
        {
            pugi::xml_document document;
            EXPECT_TRUE(document.load_string(ReadModelFileText(strFrom).c_str()));
            fn(document.document_element());
            const std::string strPath = PathOf(szTo);
            EXPECT_TRUE(document.save_file(strPath.c_str()));
            return strPath;
        }
        // Opens the file into a fresh document and computes it; every node read must still be there after.
        STreeShot OpenAndCompute(const std::string& strPath)
        {
            NewDocument();
            EXPECT_TRUE(Document().OpenModelFile(strPath, false));
            const std::vector<CNode*> vecRead = TreeNodes(*Model().m_pRootNode);
            Compute();
            const std::vector<CNode*> vecComputed = TreeNodes(*Model().m_pRootNode);
            EXPECT_EQ(std::set<CNode*>(vecComputed.begin(), vecComputed.end()),
                      std::set<CNode*>(vecRead.begin(), vecRead.end()));
            return ShootTree(Model());
        }

        CRoundTripSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        std::unique_ptr<CSampleTreeKit> m_pKit;
        CTempFolder m_folder;
        CGenerator* m_pTrunk = nullptr;
        CGenerator* m_pBranches = nullptr;
        CGenerator* m_pTwigs = nullptr;
        CGenerator* m_pDrawn = nullptr;
};

} // namespace

TEST_F(ModelFileRoundTrip, EditsSpinesAndFreeHandRecordsComeBackWithTheSameVertices)
{
    Compute();
    ASSERT_EQ(m_pBranches->m_vecNodes.size(), 4u);
    ASSERT_EQ(m_pDrawn->m_vecNodes.size(), 2u);
    ASSERT_GE(m_pTwigs->m_vecNodes.size(), 4u);

    // A branch with three edits: a position offset, a value with a profile, a force forced off.
    CNode* pEdited = m_pBranches->m_vecNodes[1];
    ASSERT_EQ(pEdited->m_aForces.size(), 1u);
    const int nRadius = pEdited->GetPropertyIndexMap().at("Skin:Radius:Absolute");
    SNodeEdit position, radius, force;
    position.fOffset = 0.1f;
    radius.fOffset = 0.05f;
    radius.pProfile = RisingProfile();
    force.fOffset = 0.5f;
    force.nOverride = 2;
    pEdited->m_aEdits = {position, radius, force};
    pEdited->m_anEditIndex[CNode::ePlacementEditPosition] = 0;
    pEdited->m_pPropertyValues[nRadius].nEditIndex = 1;
    pEdited->m_aForces[0].nEditIndex = 2;
    pEdited->InvalidateGeometry();

    // The generator of two branches turns hand drawn (it keeps its nodes), and its first branch gets a spine.
    m_pDrawn->m_bHandDrawn = true;
    // Its other branch gets one too: the nodes of a hand-drawn generator come from drawing, and only a drawn
    // record keeps a node's place on its parent in the file.
    CNode* pDrawn = m_pDrawn->m_vecNodes[0];
    pDrawn->CreateHandDrawnFromStroke(MakeStraightStroke(OxaVec3(0, 0, 6), OxaVec3(3, 1, 4), 12), 1.0f);
    ASSERT_NE(pDrawn->m_pHandDrawn, nullptr);
    pDrawn->InvalidateGeometry();
    m_pDrawn->m_vecNodes[1]->CreateHandDrawnFromStroke(MakeStraightStroke(OxaVec3(0, 0, 9), OxaVec3(-2, 0, 3), 8),
                                                       1.0f);
    m_pDrawn->m_vecNodes[1]->InvalidateGeometry();

    // A free-hand record: displacement painted, trimmed at a distance, then one vertex moved by hand.
    CNode* pFreeHand = m_pTwigs->m_vecNodes[0];
    pFreeHand->CreateEditData();
    FillPaintLayer(pFreeHand->m_pEditData->m_aPaintMaps[SNodeEditData::ePaintDisplacement], 0.2f);
    pFreeHand->m_pEditData->m_aPaintMaps[SNodeEditData::ePaintDisplacement].m_bWasClear = false;
    pFreeHand->m_pEditData->nTrimStyle = 0;
    pFreeHand->m_pEditData->m_fDistanceAlongSampledSpine = 0.6f * pFreeHand->GetSpineLength();
    pFreeHand->InvalidateGeometry();
    Compute();
    // The editor of the trimmed skin, as the vertex tools leave it after a move of vertex 3.
    const size_t nSkinVertices = dynamic_cast<CBranchNode&>(*pFreeHand).m_sSkin.m_cSkin.m_uiNumVertices;
    ASSERT_GT(nSkinVertices, 3u);
    auto& vecTable = pFreeHand->m_pEditData->m_vecVertexEditors;
    vecTable.resize(1);
    vecTable[0].resize(1);
    vecTable[0][0] = std::make_unique<CVertexEditor>(0, 0);
    CVertexEditor* pEditor = vecTable[0][0].get();
    pEditor->m_vecMoves.assign(nSkinVertices, OxaVec3());
    pEditor->m_vecMoves[3] = OxaVec3(0.0f, 0.0f, 0.25f);
    pEditor->m_vecRotations.assign(nSkinVertices, OxaMatrix3());
    pEditor->m_vecStates.assign(nSkinVertices, SVertexState());
    pEditor->m_vecRigRecords.assign(nSkinVertices, SVertexRigRecord());
    pEditor->m_bEdited = true;
    const OxaVec3 vecUnmoved = CMeshChecker(dynamic_cast<CBranchNode&>(*pFreeHand).m_sSkin.m_cSkin).GetPositions()[3];
    pFreeHand->InvalidateGeometry();
    Compute();
    // The move shows in the skin.
    EXPECT_GT(
        (CMeshChecker(dynamic_cast<CBranchNode&>(*pFreeHand).m_sSkin.m_cSkin).GetPositions()[3] - vecUnmoved).Length(),
        0.2f);
    const STreeShot sBefore = ShootTree(Model());
    const SGuid guidEdited = pEdited->GetGuid(), guidDrawn = pDrawn->GetGuid(), guidFreeHand = pFreeHand->GetGuid();
    const std::vector<OxaVec3> vecStroke = pDrawn->m_pHandDrawn->HandDrawnPoints;
    ASSERT_NE(pFreeHand->m_pEditData->m_vecVertexEditors.size(), 0u);
    const size_t nEditorVertices = pEditor->m_vecMoves.size();

    const std::string strPath = PathOf("tree.gvm");
    ASSERT_TRUE(Document().SaveModelFile(strPath));

    const STreeShot sAfter = OpenAndCompute(strPath);
    ExpectSameTree(sBefore, sAfter);
    // The force comes back as it was saved, not as a fresh pick of the user's.
    ASSERT_EQ(Model().m_vecForces.size(), 1u);
    EXPECT_FALSE(Model().m_vecForces.front()->IsSelected());
    CNode* pReadEdited = NodeByGuid(Model(), guidEdited);
    ASSERT_NE(pReadEdited, nullptr);
    ASSERT_EQ(pReadEdited->m_aEdits.size(), 3u);
    EXPECT_EQ(pReadEdited->m_aEdits[0].fOffset, 0.1f);
    EXPECT_EQ(pReadEdited->m_anEditIndex[CNode::ePlacementEditPosition], 0);
    EXPECT_EQ(pReadEdited->m_pPropertyValues[nRadius].nEditIndex, 1);
    ASSERT_NE(pReadEdited->m_aEdits[1].pProfile, nullptr);
    EXPECT_EQ(pReadEdited->m_aEdits[1].pProfile->GetControlPoints().size(), 2u);
    ASSERT_EQ(pReadEdited->m_aForces.size(), 1u);
    EXPECT_EQ(pReadEdited->m_aForces[0].nEditIndex, 2);
    EXPECT_EQ(pReadEdited->m_aEdits[2].nOverride, 2);
    CNode* pReadDrawn = NodeByGuid(Model(), guidDrawn);
    ASSERT_NE(pReadDrawn, nullptr);
    ASSERT_NE(pReadDrawn->m_pHandDrawn, nullptr);
    EXPECT_EQ(pReadDrawn->m_pHandDrawn->HandDrawnPoints, vecStroke);
    CNode* pReadFreeHand = NodeByGuid(Model(), guidFreeHand);
    ASSERT_NE(pReadFreeHand, nullptr);
    ASSERT_NE(pReadFreeHand->m_pEditData, nullptr);
    EXPECT_EQ(pReadFreeHand->m_pEditData->nTrimStyle, 0);
    CVertexEditor* pReadEditor = pReadFreeHand->GetVertexEditor(0, 0, false);
    ASSERT_NE(pReadEditor, nullptr);
    ASSERT_EQ(pReadEditor->m_vecMoves.size(), nEditorVertices);
    EXPECT_EQ(pReadEditor->m_vecMoves[3], OxaVec3(0.0f, 0.0f, 0.25f));

    // Saved again, the opened and computed model writes the same file: its text and its compressed bytes.
    const std::string strAgain = PathOf("tree-again.gvm");
    ASSERT_TRUE(Document().SaveModelFile(strAgain));
    const std::string strText = ReadModelFileText(strPath), strTextAgain = ReadModelFileText(strAgain);
    ASSERT_FALSE(strText.empty());
    EXPECT_TRUE(strTextAgain == strText) << FirstDifference(strText, strTextAgain);
    if (strTextAgain == strText)
    {
        EXPECT_TRUE(RoundTripFileBytes(strAgain) == RoundTripFileBytes(strPath));
    }

    // The trunk's children of its two generators, interleaved in the file, are read grouped again.
    const std::string strInterleaved = Rewrite(strPath, "interleaved.xml", [](pugi::xml_node root) {
        pugi::xml_node nodes = root.child("Nodes");
        std::vector<pugi::xml_node> vecBranches, vecDrawn;
        const std::string strTrunk = nodes.first_child().next_sibling().child("GUID").text().get();
        std::string strFirstGenerator;
        for (pugi::xml_node node : nodes.children("Node"))
            if (strTrunk == node.child("ParentGUID").text().get())
            {
                const std::string strGenerator = node.child("GeneratorGUID").text().get();
                if (strFirstGenerator.empty())
                    strFirstGenerator = strGenerator;
                (strGenerator == strFirstGenerator ? vecBranches : vecDrawn).push_back(node);
            }
        ASSERT_EQ(vecBranches.size(), 4u);
        ASSERT_EQ(vecDrawn.size(), 2u);
        nodes.insert_move_after(vecDrawn[0], vecBranches[0]);
        nodes.insert_move_after(vecDrawn[1], vecBranches[2]);
    });
    ExpectSameTree(sBefore, OpenAndCompute(strInterleaved));
}

TEST_F(ModelFileRoundTrip, AFileOfTheRootNodeAloneComputesTheSameTree)
{
    Compute();
    const STreeShot sGenerated = ShootTree(Model());
    const std::string strPath = PathOf("plain.gvm");
    ASSERT_TRUE(Document().SaveModelFile(strPath));
    const std::string strRootOnly = Rewrite(strPath, "root-only.xml", [](pugi::xml_node root) {
        pugi::xml_node nodes = root.child("Nodes");
        while (nodes.first_child().next_sibling())
            nodes.remove_child(nodes.first_child().next_sibling());
    });
    NewDocument();
    ASSERT_TRUE(Document().OpenModelFile(strRootOnly, false));
    EXPECT_EQ(TreeNodes(*Model().m_pRootNode).size(), 1u);
    Compute();
    ExpectSameTree(sGenerated, ShootTree(Model()));
    // The full file computes the same tree as well, keeping the nodes it read.
    ExpectSameTree(sGenerated, OpenAndCompute(strPath));
}

// What a computed SubDiv node hands on: its two skins to the generator's vertex buffers (kinds 3 and 5, keys 64
// and 65) and to the export (kinds 1 and 2) with bone IDs by spine parameter, the occlusion pass's skins, the
// wind record at a spine parameter, and its part of the model file.
#include "SampleTreeKit.h"
#include "WindTypeSysApp.h"
#include "XmlText.h"
#include "document/TreeDocument.h"
#include "generators/Generator.h"
#include "geometry/TreeGeometry.h"
#include "model/TreeModel.h"
#include "nodes/StartNode/StartNode.h"
#include "nodes/core/NodeType.h"
#include "nodes/SubDivNode/SubDivNode.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaXMLInterface.h"
#include "oxacommon/SplineProperty.h"
#include "oxacommon/OxaBezierSpline.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A host whose document answers the two saving queries as the test sets them.
class CSubDivFileHost : public CWindTypeSysApp
{
    public:
        bool IsWritingUndoSnapshot() override { return m_bUndoSnapshot; }
        bool IsDocumentWriteFlagSet() override { return m_bCopying; }
        bool m_bUndoSnapshot = false;
        bool m_bCopying = false;
};

// A Cage generator with one SubDiv trunk of length 10 and, on it, one SubDiv child at 0.9 of its length.
struct SSubDivOutputTree
{
        explicit SSubDivOutputTree(CTreeModel* pModel = nullptr)
            : m_pKit(pModel != nullptr ? std::make_unique<CSampleTreeKit>(SSampleTreeRecipe{"subdiv", 0, 0, 0}, *pModel)
                                       : std::make_unique<CSampleTreeKit>(SSampleTreeRecipe{"subdiv", 0, 0, 0}))
        {
            m_sysApp.m_nWindType = 7;
            CTreeModel& model = m_pKit->Model();
            m_pCages = m_pKit->AddChildGenerator("Cage", model.m_pRootNode->GetGenerator(), 1, 0);
            m_pNodes = m_pKit->AddChildGenerator("SubDiv", m_pCages, 2, 1);
            EXPECT_TRUE(m_pKit->Set(m_pNodes, "Spine:Length", 10.0f));
            EXPECT_TRUE(m_pKit->Set(m_pNodes, "Spine:Perturbance:Enabled", 0.0f));
            // A constant radius: the template's profile closes the tip ring, which the cage refuses to refine.
            for (CGenerator* pGenerator : {m_pNodes})
            {
                auto* pRadius = static_cast<CSplineProperty*>(
                    pGenerator->GetDerivedProperties()[static_cast<size_t>(eSubDivRecordBranchAbsoluteRadius)]);
                pRadius->AllocateProfileSpline();
                pRadius->GetProfileSpline()->SetPreset(1);
            }
            EXPECT_TRUE(m_pKit->Set(m_pNodes, "Physics:Bones", 3.0f));
            m_pChildren = m_pKit->AddChildGenerator("SubDiv", m_pNodes, 3, 1);
            EXPECT_TRUE(m_pKit->Set(m_pChildren, "Generation:First", 0.9f));
            EXPECT_TRUE(m_pKit->Set(m_pChildren, "Generation:Last", 0.9f));
            EXPECT_TRUE(m_pKit->Set(m_pChildren, "Physics:Bones", 0.0f));
            EXPECT_TRUE(m_pKit->GetErrors().empty());
        }
        CTreeModel& Model() { return m_pKit->Model(); }
        CSubDivNode* Node() const { return CSampleTreeKit::OnlyNode<CSubDivNode>(m_pNodes); }
        CSubDivNode* Child() const { return CSampleTreeKit::OnlyNode<CSubDivNode>(m_pChildren); }
        // Computes with the bones built, as an export does.
        CSubDivNode& Computed()
        {
            Model().Compute();
            Model().BuildBoneHierarchy();
            EXPECT_NE(Node(), nullptr);
            return *Node();
        }
        std::vector<STreeGeometryItem> Export(CNode& node, std::map<int32_t, STreeGeometrySpine>* pSpines = nullptr)
        {
            CTreeGeometry geometry(&Model(), SExportSettings());
            node.AddToGeometry(&geometry);
            std::vector<STreeGeometryItem> vecItems;
            for (const auto& pItem : geometry.Items)
                vecItems.push_back(*pItem);
            if (pSpines != nullptr)
                *pSpines = geometry.Spines;
            return vecItems;
        }

        CSubDivFileHost m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        std::unique_ptr<CSampleTreeKit> m_pKit;
        CGenerator* m_pCages = nullptr;
        CGenerator* m_pNodes = nullptr;
        CGenerator* m_pChildren = nullptr;
};

const CGenerator::SVertexBufferEntry* FindBuffer(const CGenerator& generator, int32_t nKind, uint32_t uiMaterial)
{
    if (generator.m_vecVertexBuffers.empty())
        return nullptr;
    for (const CGenerator::VertexBufferSlot& slot : generator.m_vecVertexBuffers[0])
        if (const auto it = slot.find(CGenerator::SVertexBufferKey{nKind, uiMaterial}); it != slot.end())
            return &it->second;
    return nullptr;
}
} // namespace

TEST(SubDivOutput, BuffersAndExportTakeTheBranchAndCapSkinsUnderTheirKinds)
{
    SSubDivOutputTree tree;
    CSubDivNode& node = tree.Computed();
    ASSERT_GT(node.m_skinBranch.m_uiNumIndices, 0u);
    ASSERT_GT(node.m_skinCap.m_uiNumIndices, 0u);
    node.m_nBranchMaterial = 4;
    node.m_nCapMaterial = 5;
    node.SetState(CNode::c_uiStateInVertexBuffer, false);
    tree.m_pNodes->DeleteVertexBuffers();
    tree.Model().CreateVertexBuffers(0, false);
    const CGenerator::SVertexBufferEntry* pBranch = FindBuffer(*tree.m_pNodes, 3, 4);
    const CGenerator::SVertexBufferEntry* pCap = FindBuffer(*tree.m_pNodes, 5, 5);
    ASSERT_NE(pBranch, nullptr);
    ASSERT_NE(pCap, nullptr);
    EXPECT_EQ(pBranch->m_nTag, 64);
    EXPECT_EQ(pCap->m_nTag, 65);
    EXPECT_EQ(node.m_skinBranch.m_pVertexBuffer, pBranch->m_pBuffer);
    EXPECT_TRUE(node.TestState(CNode::c_uiStateInVertexBuffer));
    EXPECT_EQ(node.m_skinCap.m_cBounds.m_vecMin, node.GetBoundingBox().m_vecMin);
    EXPECT_EQ(node.m_skinBranch.m_cBounds.m_vecMax, node.GetBoundingBox().m_vecMax);

    // The export: kind 1 with the frames, kind 2, one spine per bone.
    std::map<int32_t, STreeGeometrySpine> mapSpines;
    node.m_pPropertyValues[eSubDivRecordLightmapWeight].fValue = 0.35f;
    const std::vector<STreeGeometryItem> vecItems = tree.Export(node, &mapSpines);
    ASSERT_EQ(vecItems.size(), 2u);
    for (const STreeGeometryItem& sItem : vecItems)
    {
        EXPECT_FLOAT_EQ(sItem.LightmapWeight, 0.35f);
        EXPECT_EQ(sItem.LightmapWeightSlot, &node.m_pPropertyValues[eSubDivRecordLightmapWeight]);
    }
    EXPECT_EQ(vecItems[0].Kind, 1);
    EXPECT_EQ(vecItems[0].Skin, &node.m_skinBranch);
    EXPECT_EQ(vecItems[0].MaterialID, 4);
    EXPECT_EQ(vecItems[0].SpinePoints, &node.m_vecFrames);
    EXPECT_EQ(vecItems[1].Kind, 2);
    EXPECT_EQ(vecItems[1].Skin, &node.m_skinCap);
    EXPECT_EQ(vecItems[1].MaterialID, 5);
    ASSERT_EQ(node.m_vecBones.size(), 3u);
    for (const SBone& sBone : node.m_vecBones)
        EXPECT_EQ(mapSpines.count(sBone.m_nID), 1u) << sBone.m_nID;

    // A node hidden with its generator leaves the buffers and the export alone.
    tree.m_pNodes->SetHidden(true);
    EXPECT_TRUE(tree.Export(node).empty());
}

TEST(SubDivOutput, BoneIdsFollowTheSpineParameterOfEachVertex)
{
    SSubDivOutputTree tree;
    CSubDivNode& node = tree.Computed();
    CSubDivNode* pChild = tree.Child();
    ASSERT_NE(pChild, nullptr);
    ASSERT_GE(node.m_skinBranch.m_uiNumVertices, 4u);

    // A child without bones of its own takes the bone its parent has where it grows: 7 on every vertex.
    node.m_vecBones.assign(1, SBone());
    node.m_vecBones[0].m_nID = 7;
    ASSERT_TRUE(pChild->m_vecBones.empty());
    ASSERT_GT(pChild->m_skinBranch.m_uiNumVertices, 0u);
    pChild->StampBoneIds();
    for (CSkin* pSkin : {&pChild->m_skinBranch, &pChild->m_skinCap})
        for (uint32_t i = 0; i < pSkin->m_uiNumVertices; ++i)
            ASSERT_EQ(pSkin->m_pVertexData[i].nBoneId, 7) << i;

    // Bones from 0, 0.2 and 0.5: a vertex at 0.49 the second, at 0.5 the third, at 0 the parent's; caps the last.
    node.m_vecBones.assign(3, SBone());
    const float afStarts[3] = {0.0f, 0.2f, 0.5f};
    for (int i = 0; i < 3; ++i)
    {
        node.m_vecBones[static_cast<size_t>(i)].m_nID = 21 + i;
        node.m_vecBones[static_cast<size_t>(i)].m_fStartParameter = afStarts[i];
    }
    const int32_t nParentBone = node.CNode::GetBoneAt(0, 0.0f, 0.0f);
    const std::pair<float, int32_t> aCases[] = {{0.49f, 22}, {0.5f, 23}, {0.0f, nParentBone}, {0.2f, 22}, {1.0f, 23}};
    for (size_t i = 0; i < std::size(aCases); ++i)
        node.m_skinBranch.m_pVertexData[i].afNodeValues1[0] = aCases[i].first;
    node.StampBoneIds();
    for (size_t i = 0; i < std::size(aCases); ++i)
        EXPECT_EQ(node.m_skinBranch.m_pVertexData[i].nBoneId, aCases[i].second) << aCases[i].first;
    for (uint32_t i = 0; i < node.m_skinCap.m_uiNumVertices; ++i)
        ASSERT_EQ(node.m_skinCap.m_pVertexData[i].nBoneId, 23) << i;

    // A skin without indices is not exported, but its vertices still get their IDs.
    node.m_skinCap.SetTriangleIndexCount(0);
    node.m_skinCap.SetQuadIndexCount(0);
    for (uint32_t i = 0; i < node.m_skinCap.m_uiNumVertices; ++i)
        node.m_skinCap.m_pVertexData[i].nBoneId = 0;
    const std::vector<STreeGeometryItem> vecItems = tree.Export(node);
    ASSERT_EQ(vecItems.size(), 1u);
    EXPECT_EQ(vecItems[0].Kind, 1);
    ASSERT_GT(node.m_skinCap.m_uiNumVertices, 0u);
    EXPECT_EQ(node.m_skinCap.m_pVertexData[0].nBoneId, 23);
}

TEST(SubDivOutput, OcclusionSkinsMaterialsAndBounds)
{
    SSubDivOutputTree tree;
    CSubDivNode& node = tree.Computed();
    std::vector<CSkin*> vecSkins;
    node.CollectVertexBufferSkins(0, vecSkins, false);
    EXPECT_EQ(vecSkins, (std::vector<CSkin*>{&node.m_skinBranch, &node.m_skinCap}));
    // With the cages drawn the occlusion pass sees no SubDiv surface.
    tree.Model().m_uiDrawFlags |= 0x100000u;
    vecSkins.clear();
    node.CollectVertexBufferSkins(0, vecSkins, true);
    EXPECT_TRUE(vecSkins.empty());

    int nArea = 3;
    EXPECT_EQ(node.GetMaterialForProperty(66, nArea), 0);
    EXPECT_EQ(nArea, -10);

    OxaBox box;
    node.AccumulateBounds(box);
    for (uint32_t i = 0; i < node.m_skinCap.m_uiNumVertices; i += 7)
    {
        const OxaVec4& P = node.m_skinCap.m_pVertices[i].in_vPosition;
        EXPECT_TRUE(P.x >= box.m_vecMin.x && P.y >= box.m_vecMin.y && P.z >= box.m_vecMin.z &&
                    P.x <= box.m_vecMax.x && P.y <= box.m_vecMax.y && P.z <= box.m_vecMax.z)
            << i;
    }
}

TEST(SubDivOutput, WindDataAlongTheFrames)
{
    SSubDivOutputTree tree;
    CSubDivNode& node = tree.Computed();
    node.m_nWindLevel = 3;
    node.m_vecFrames.assign(2, SFrameVertex());
    node.m_vecFrames[1].m_fT = 1.0f;
    for (int i = 0; i < 12; ++i)
    {
        node.m_vecFrames[0].m_aWindData[i] = 0.0f;
        node.m_vecFrames[1].m_aWindData[i] = static_cast<float>(i + 1);
    }
    node.m_vecFrames[0].m_aWindData[0] = 12000.25f;
    node.m_vecFrames[1].m_aWindData[0] = 14000.75f;
    float afWind[12] = {};
    int nLevel = -1;

    // The legacy types: float 0 interpolated as whole thousandths with the lower fraction, float 1 linearly.
    tree.Model().m_sWindConfig.Type = 0;
    node.GetWindData(afWind, 0, 0, nLevel, false, 0.5f);
    EXPECT_FLOAT_EQ(afWind[0], 13000.25f);
    EXPECT_FLOAT_EQ(afWind[1], 1.0f);
    EXPECT_EQ(nLevel, 3);

    // The per-vertex types past the last frame take the last frame's record.
    tree.Model().m_sWindConfig.Type = 6;
    node.GetWindData(afWind, 0, 0, nLevel, false, 1.5f);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(afWind[i], node.m_vecFrames[1].m_aWindData[i]) << i;

    // Without frames the legacy types zero the first four floats.
    node.m_vecFrames.clear();
    tree.Model().m_sWindConfig.Type = 0;
    std::fill(std::begin(afWind), std::end(afWind), 9.0f);
    node.GetWindData(afWind, 0, 0, nLevel, false, 0.5f);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(afWind[i], 0.0f) << i;

    // The trunk level adds its start to the wind centre.
    node.m_nWindLevel = 1;
    node.SetState(CNode::c_uiStateValidPosition, true);
    node.m_fLength = 12.5f;
    OxaVec3 vecSum;
    int nTrunks = 0;
    float afScales[4] = {};
    float fLeaf = 0.0f;
    node.CollectWindExtents(vecSum, nTrunks, afScales, fLeaf);
    EXPECT_EQ(nTrunks, 1);
    EXPECT_EQ(afScales[0], 12.5f);
}

TEST(SubDivFile, TheOcclusionElementIsWrittenOnlyForShownEmbeddedNodes)
{
    SSubDivOutputTree tree;
    CSubDivNode& node = tree.Computed();
    node.m_pPropertyValues[eSubDivRecordAmbientOcclusionMin].fValue = 0.2f;
    node.m_pPropertyValues[eSubDivRecordAmbientOcclusionMax].fValue = 0.7f;
    const auto save = [&node]() {
        auto pXml = std::make_unique<OxaMasterXMLInterface>();
        pXml->NewDocument("Node", "");
        node.SaveXml(*pXml);
        return pXml;
    };
    {
        std::unique_ptr<OxaMasterXMLInterface> pXml = save();
        const pugi::xml_node ao = pXml->GetCurrentElement().child("AmbientOcclusion");
        ASSERT_TRUE(ao);
        const char* aszNames[] = {"Offset", "Contrast", "Min", "Max"};
        pugi::xml_node child = ao.first_child();
        for (const char* szName : aszNames)
        {
            ASSERT_TRUE(child);
            EXPECT_STREQ(child.name(), szName);
            child = child.next_sibling();
        }
        EXPECT_FLOAT_EQ(ao.child("Offset").text().as_float(), 0.3f);
        EXPECT_FLOAT_EQ(ao.child("Contrast").text().as_float(), 1.0f);
        EXPECT_FLOAT_EQ(ao.child("Min").text().as_float(), 0.2f);
        EXPECT_FLOAT_EQ(ao.child("Max").text().as_float(), 0.7f);
        // The cursor is back on the node's element.
        EXPECT_EQ(pXml->GetElementName(), "Node");
    }
    // Hidden, an undo snapshot, a copy, or a root that does not embed geometry: the node's state only.
    const auto expectNone = [&](const char* szWhy) {
        std::unique_ptr<OxaMasterXMLInterface> pXml = save();
        EXPECT_FALSE(pXml->GetCurrentElement().child("AmbientOcclusion")) << szWhy;
        EXPECT_TRUE(pXml->GetCurrentElement().first_child()) << szWhy;
    };
    node.SetHidden(true);
    expectNone("hidden");
    node.SetHidden(false);
    tree.m_sysApp.m_bUndoSnapshot = true;
    expectNone("undo snapshot");
    tree.m_sysApp.m_bUndoSnapshot = false;
    tree.m_sysApp.m_bCopying = true;
    expectNone("copy");
    tree.m_sysApp.m_bCopying = false;
    CStartNode* pRoot = tree.Model().m_pRootNode;
    pRoot->m_pPropertyValues[CStartNode::eRecordFileEmbedGeometry].nValue = 0;
    expectNone("no embedded geometry");
}

TEST(SubDivFile, OnlyLevelZeroSkinsOfTheOlderLayoutAreRead)
{
    SSubDivOutputTree tree;
    CSubDivNode& node = tree.Computed();
    // Stored occlusion of 3, 5 and 7 vertices: level 0 without "Level" first, then level 1 and a level-0 entry
    // whose first child is not "Part" (though it holds a skin). Each later entry read in error would leave its own
    // count behind.
    const auto skin = [](const char* szName, int nCount) {
        return "<" + std::string(szName) + "><m_uiNumVertices>" + std::to_string(nCount) +
               "</m_uiNumVertices><CompressedAO>" + std::string(((nCount + 2) / 3) * 4, 'A') + "</CompressedAO></" +
               szName + ">";
    };
    const std::string strXml = "<Node><LODs>"
                               "<LOD><Part>" + skin("BranchSkin", 3) + skin("CapSkin", 3) + "</Part></LOD>"
                               "<LOD Level=\"1\"><Part>" + skin("BranchSkin", 7) + skin("CapSkin", 7) + "</Part></LOD>"
                               "<LOD Level=\"0\"><Other>" + skin("BranchSkin", 5) + "</Other>"
                               "<Part>" + skin("BranchSkin", 5) + "</Part></LOD>"
                               "<NotALod/>"
                               "</LODs><AmbientOcclusion><Offset>9</Offset></AmbientOcclusion></Node>";
    std::unique_ptr<OxaMasterXMLInterface> pXml = ParseXmlText(strXml);
    node.m_uiState &= ~(CNode::c_uiStatePlacementDirty | CNode::c_uiStateGeometryDirty);
    node.LoadXml(*pXml);
    EXPECT_EQ(node.m_skinBranch.m_vecStoredAmbientOcclusion.size(), 3u);
    EXPECT_EQ(node.m_skinCap.m_vecStoredAmbientOcclusion.size(), 3u);
    // Recomputed at the next compute; the occlusion values stay the node's properties.
    EXPECT_TRUE(node.TestState(CNode::c_uiStatePlacementDirty));
    EXPECT_FLOAT_EQ(GetNodeEffectiveFloat(node, eSubDivRecordAmbientOcclusionOffset), 0.3f);
    EXPECT_EQ(pXml->GetElementName(), "Node");

    // A malformed "LODs" (no levels, text only) is skipped.
    std::unique_ptr<OxaMasterXMLInterface> pBad = ParseXmlText("<Node><LODs>text<LOD Level=\"x\"/></LODs></Node>");
    node.LoadXml(*pBad);
    EXPECT_EQ(pBad->GetElementName(), "Node");
}

TEST(SubDivFile, ASavedAndReopenedModelComputesTheSameSkins)
{
    const std::string strPath =
        (QDir::tempPath() + "/subdiv-file-" + QString::number(QCoreApplication::applicationPid()) + ".gvm")
            .toStdString();
    std::vector<float> avecPositions[2];
    // The documents outlive the trees' hosts: this one answers for them.
    CSubDivFileHost host;
    CSysAppScope scope(host);
    {
        CTreeDocument document;
        SSubDivOutputTree tree(&document.GetModel());
        CSubDivNode& node = tree.Computed();
        for (uint32_t i = 0; i < node.m_skinBranch.m_uiNumVertices; ++i)
            for (int k = 0; k < 3; ++k)
                avecPositions[0].push_back(k == 0 ? node.m_skinBranch.m_pVertices[i].in_vPosition.x : k == 1 ? node.m_skinBranch.m_pVertices[i].in_vPosition.y : node.m_skinBranch.m_pVertices[i].in_vPosition.z);
        ASSERT_TRUE(document.SaveModelFile(strPath));
    }
    {
        host.m_nWindType = 7;
        CTreeDocument document;
        ASSERT_TRUE(document.OpenModelFile(strPath, false));
        document.GetModel().Compute();
        CSubDivNode* pNode = nullptr;
        for (CGenerator* pGenerator : document.GetModel().m_vecGenerators)
            for (CNode* pCandidate : pGenerator->m_vecNodes)
                if (auto* pSubDiv = dynamic_cast<CSubDivNode*>(pCandidate); pSubDiv != nullptr && pNode == nullptr)
                    pNode = pSubDiv;
        ASSERT_NE(pNode, nullptr);
        for (uint32_t i = 0; i < pNode->m_skinBranch.m_uiNumVertices; ++i)
            for (int k = 0; k < 3; ++k)
                avecPositions[1].push_back(k == 0 ? pNode->m_skinBranch.m_pVertices[i].in_vPosition.x : k == 1 ? pNode->m_skinBranch.m_pVertices[i].in_vPosition.y : pNode->m_skinBranch.m_pVertices[i].in_vPosition.z);
    }
    QFile::remove(QString::fromStdString(strPath));
    ASSERT_FALSE(avecPositions[0].empty());
    EXPECT_EQ(avecPositions[0], avecPositions[1]);
}

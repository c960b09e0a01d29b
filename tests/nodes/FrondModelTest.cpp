// Fronds on a computed trunk: one frond per trunk, its sections from the trunk's rings, the same sections on one
// and four threads and on a second compute.
#include "AssimpRunner.h"
#include "LeafMeshRig.h"
#include "MeshChecker.h"
#include "SampleTreeKit.h"
#include "TempFolder.h"
#include "geoexport/TreeGeometryExporter.h"
#include "geometry/TreeGeometry.h"
#include "model/Bone.h"
#include "nodes/BranchNode/BranchNode.h"
#include "nodes/FrondNode/FrondNode.h"
#include "oxacommon/MessageCollector.h"
#include "oxacommon/OxaMultiProperty.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <cstring>
#include <set>

namespace
{
// The sections of the kit's frond, as bytes, after a compute; empty when there is not exactly one frond.
struct SFrondTree
{
        SFrondTree()
        {
            m_pFronds = m_kit.AddChildGenerator("Frond", m_kit.Trunk(), 2, 1);
            // One "None" row in the material list: a blade frond.
            auto* pList = static_cast<OxaMultiProperty*>(m_pFronds->GetDerivedProperties()[eFrondRecordMaterialFrond]);
            if (pList->GetEntryCount() == 0)
                pList->AppendEntry();
            m_kit.Set(m_pFronds, "Segments:Accuracy", 5.0f);
        }
        CFrondNode* Frond() const
        {
            return CSampleTreeKit::OnlyNode<CFrondNode>(m_pFronds);
        }
        // The level-0 front skin's vertices and indices, as bytes.
        std::vector<float> SkinValues() const
        {
            std::vector<float> vecValues;
            if (CFrondNode* pFrond = Frond())
            {
                const CSkin& skin = pFrond->m_sLod0.m_cFront;
                const float* pVertices = reinterpret_cast<const float*>(skin.m_pVertices);
                vecValues.assign(pVertices, pVertices + skin.m_uiNumVertices * (sizeof(SSkinVertex) / 4));
                for (uint32_t i = 0; i < skin.m_uiNumIndices; ++i)
                    vecValues.push_back(static_cast<float>(skin.m_pIndices[i]));
            }
            return vecValues;
        }
        std::vector<float> SectionValues() const
        {
            std::vector<float> vecValues;
            if (CFrondNode* pFrond = Frond())
                for (const SFrondSection& s : pFrond->m_vecSections)
                    for (const std::vector<SFrameVertex>* pRib : {&s.m_vecLeftRib, &s.m_vecRightRib})
                        for (const SFrameVertex& p : *pRib)
                            for (const OxaVec3& v : {p.m_vecAxisA, p.m_vecAxisB, p.m_vecAxisC, p.m_vecPosition})
                                vecValues.insert(vecValues.end(), {v.x, v.y, v.z});
            return vecValues;
        }

        CSampleTreeKit m_kit;
        CGenerator* m_pFronds = nullptr;
};

bool SameBits(const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}
} // namespace

TEST(FrondModel, OneFrondAlongTheTrunksRings)
{
    CLeafMeshSysApp sysApp;
    CSysAppScope scope{sysApp};
    SFrondTree tree;
    ASSERT_NE(tree.m_kit.ComputeTrunk(), nullptr);
    CFrondNode* pFrond = tree.Frond();
    ASSERT_NE(pFrond, nullptr) << "one frond per trunk";
    ASSERT_EQ(pFrond->m_vecSections.size(), 7u) << "boundaries 0..1 on a trunk of seven rings";
    for (const SFrondSection& s : pFrond->m_vecSections)
        for (const std::vector<SFrameVertex>* pRib : {&s.m_vecLeftRib, &s.m_vecRightRib})
        {
            ASSERT_EQ(pRib->size(), 5u);
            for (const SFrameVertex& p : *pRib)
            {
                const OxaVec3 a = p.m_vecAxisA, b = p.m_vecAxisB, c = p.m_vecAxisC;
                for (float f : {a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z, p.m_vecPosition.x, p.m_vecPosition.y,
                                p.m_vecPosition.z})
                    ASSERT_TRUE(std::isfinite(f));
                EXPECT_NEAR(a.Length(), 1.0f, 1e-4f);
                EXPECT_NEAR(b.Length(), 1.0f, 1e-4f);
                EXPECT_NEAR(c.Length(), 1.0f, 1e-4f);
                EXPECT_NEAR(Dot(a, b), 0.0f, 1e-4f);
                EXPECT_NEAR(Dot(a, c), 0.0f, 1e-4f);
                EXPECT_NEAR(Dot(b, c), 0.0f, 1e-4f);
            }
        }
    EXPECT_GT(pFrond->m_fMaxWidth, 0.0f);
}

TEST(FrondModel, SameSectionsOnOneAndFourThreadsAndOnASecondCompute)
{
    CLeafMeshSysApp sysApp;
    CSysAppScope scope{sysApp};
    const int nPrevious = omp_get_max_threads();
    std::vector<std::vector<float>> vecRuns;
    for (const int nThreads : {1, 4})
    {
        omp_set_num_threads(nThreads);
        SFrondTree tree;
        tree.m_kit.ComputeTrunk();
        vecRuns.push_back(tree.SectionValues());
        tree.Frond()->InvalidateGeometry();
        tree.m_kit.ComputeTrunk();
        vecRuns.push_back(tree.SectionValues());
    }
    omp_set_num_threads(nPrevious);
    ASSERT_FALSE(vecRuns[0].empty());
    for (size_t i = 1; i < vecRuns.size(); ++i)
        EXPECT_TRUE(SameBits(vecRuns[i], vecRuns[0])) << "run " << i;
}

TEST(FrondModel, BladeSkinOnTheTrunk)
{
    CLeafMeshSysApp sysApp;
    CSysAppScope scope{sysApp};
    for (const bool bTwoSided : {false, true})
    {
        SFrondTree tree;
        tree.m_kit.Set(tree.m_pFronds, "Segments:Width:Absolute", 3.0f);
        tree.m_kit.Set(tree.m_pFronds, "Segments:Width: + Relative", 0.0f);
        tree.m_kit.Set(tree.m_pFronds, "Material:Two sided", bTwoSided ? 1.0f : 0.0f);
        ASSERT_NE(tree.m_kit.ComputeTrunk(), nullptr);
        CFrondNode* pFrond = tree.Frond();
        ASSERT_NE(pFrond, nullptr);
        const uint32_t S = static_cast<uint32_t>(pFrond->m_vecSections.size());
        ASSERT_EQ(S, 7u);
        const uint32_t N = 4, nSides = bTwoSided ? 2 : 1;
        const CSkin& skin = pFrond->m_sLod0.m_cFront;
        ASSERT_EQ(skin.m_uiNumVertices, N * S * nSides);
        ASSERT_EQ(skin.m_uiNumIndices, 6 * (S - 1) * (N - 1) * nSides);
        CMeshChecker checker(skin);
        EXPECT_TRUE(checker.IndicesInRange());
        EXPECT_TRUE(checker.AllFinite());
        EXPECT_TRUE(checker.NormalsUnit());
        EXPECT_TRUE(checker.WindingConsistent());
        EXPECT_TRUE(checker.TexCoordsWithin(OxaVec2(0.0f, 0.0f), OxaVec2(1.0f, 1.0f)));
        OxaBox box = pFrond->GetBoundingBox();
        EXPECT_TRUE(checker.InsideBox(box));
        EXPECT_TRUE(pFrond->TestState(CNode::c_uiStateHasSkin));
    }
}

TEST(FrondModel, SameSkinOnOneAndFourThreadsAndOnASecondCompute)
{
    CLeafMeshSysApp sysApp;
    CSysAppScope scope{sysApp};
    const int nPrevious = omp_get_max_threads();
    std::vector<std::vector<float>> vecRuns;
    for (const int nThreads : {1, 4})
    {
        omp_set_num_threads(nThreads);
        SFrondTree tree;
        tree.m_kit.Set(tree.m_pFronds, "Segments:Width:Absolute", 3.0f);
        tree.m_kit.ComputeTrunk();
        vecRuns.push_back(tree.SkinValues());
        tree.Frond()->InvalidateGeometry();
        tree.m_kit.ComputeTrunk();
        vecRuns.push_back(tree.SkinValues());
    }
    omp_set_num_threads(nPrevious);
    ASSERT_FALSE(vecRuns[0].empty());
    for (size_t i = 1; i < vecRuns.size(); ++i)
        EXPECT_TRUE(SameBits(vecRuns[i], vecRuns[0])) << "run " << i;
}

TEST(FrondModel, ExportItemsCarryTheTrunksBones)
{
    CLeafMeshSysApp sysApp;
    CSysAppScope scope{sysApp};
    SFrondTree tree;
    tree.m_kit.Set(tree.m_pFronds, "Segments:Width:Absolute", 3.0f);
    tree.m_kit.Set(tree.m_pFronds, "Segments:Width: + Relative", 0.0f);
    CBranchNode* pTrunk = tree.m_kit.ComputeTrunk();
    ASSERT_NE(pTrunk, nullptr);
    CFrondNode* pFrond = tree.Frond();
    ASSERT_NE(pFrond, nullptr);
    ASSERT_EQ(pFrond->GetParentNode(), pTrunk);
    std::set<int32_t> setBones;
    for (const SBone& sBone : pTrunk->m_sSkin.m_vecBones)
        setBones.insert(sBone.m_nID);
    ASSERT_FALSE(setBones.empty());

    CTreeGeometry geometry(&tree.m_kit.Model(), SExportSettings());
    tree.m_kit.Model().BuildGeometry(geometry);
    std::vector<const STreeGeometryItem*> vecFronds;
    for (const auto& pItem : geometry.Items)
        if (pItem->Kind == eTreeGeometryFronds)
            vecFronds.push_back(pItem.get());
    ASSERT_EQ(vecFronds.size(), 1u) << "one item for the one side";
    EXPECT_EQ(vecFronds[0]->Owner, pFrond);
    EXPECT_EQ(vecFronds[0]->Skin, &pFrond->m_sLod0.m_cFront);
    const CSkin& skin = pFrond->m_sLod0.m_cFront;
    for (uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
        ASSERT_EQ(setBones.count(skin.m_pVertexData[i].nBoneId), 1u) << i;

    // The OBJ of the tree, read back by an external reader: the trunk's triangles and the blade's.
    const QString strAssimp = FindAssimp();
    if (strAssimp.isEmpty())
        GTEST_SKIP() << "assimp (package assimp-utils) is not installed: the external check is skipped";
    int nTriangles = 0;
    for (const auto& pItem : geometry.Items)
        if (pItem->Skin != nullptr)
            nTriangles += static_cast<int>(
                CountExportedTriangles(*pItem->Skin, uint32_t(std::max(pItem->IndexStart, 0)),
                                       pItem->IndexEnd < 0 ? pItem->Skin->m_uiNumIndices : uint32_t(pItem->IndexEnd)));
    EXPECT_EQ(skin.m_uiNumIndices / 3, 2u * 6u * 3u) << "S = 7 sections, N = 4 across";
    geometry.BuildMaterialTable();
    geometry.BuildBatches();
    CTempFolder folder;
    CTreeGeometryExporter* pExporter = CTreeGeometryExporter::FindExporter("tree.obj");
    ASSERT_NE(pExporter, nullptr);
    ASSERT_TRUE(pExporter->Export(&geometry, folder.FilePathUtf8("tree.obj")));
    const SAssimpReport sReport = ReadWithAssimp(strAssimp, folder.FilePath("tree.obj"));
    ASSERT_TRUE(sReport.bRan) << sReport.strText;
    EXPECT_EQ(sReport.nFaces, nTriangles) << sReport.strText;
    EXPECT_EQ(sReport.nVertices, 3 * nTriangles) << sReport.strText;
}

TEST(FrondModel, ExportSameOnOneAndFourThreads)
{
    // Four branches on the trunk, a blade frond on each: the fronds' export items (with the bone IDs they take
    // from their branch), the prepared batches and the written OBJ, compared bit for bit.
    CLeafMeshSysApp sysApp;
    CSysAppScope scope{sysApp};
    const int nPrevious = omp_get_max_threads();
    struct SRun
    {
            std::vector<float> vecItems;
            std::vector<int32_t> vecBones;
            uint64_t uiDigest = 0;
            uint64_t uiFile = 0;
            size_t nItems = 0;
    };
    std::vector<SRun> vecRuns;
    for (const int nThreads : {1, 4})
    {
        SCOPED_TRACE(nThreads);
        omp_set_num_threads(nThreads);
        CSampleTreeKit kit(SSampleTreeRecipe{"fronds", 4, 0, 0}); // pins the clock
        CGenerator* pFronds = kit.AddChildGenerator("Frond", kit.Branches(), 3, 1);
        ASSERT_NE(pFronds, nullptr);
        auto* pList = static_cast<OxaMultiProperty*>(pFronds->GetDerivedProperties()[eFrondRecordMaterialFrond]);
        if (pList->GetEntryCount() == 0)
            pList->AppendEntry();
        kit.Set(pFronds, "Segments:Accuracy", 5.0f);
        kit.Set(pFronds, "Segments:Width:Absolute", 1.0f);
        ASSERT_TRUE(kit.GetErrors().empty()) << kit.GetErrors().front();
        kit.ComputeSynchronously();
        ASSERT_EQ(pFronds->m_vecNodes.size(), 4u);

        SRun sRun;
        CTreeGeometry geometry(&kit.Model(), SExportSettings());
        kit.Model().BuildGeometry(geometry);
        size_t nFrondItems = 0;
        for (const auto& pItem : geometry.Items)
        {
            if (pItem->Kind != eTreeGeometryFronds || pItem->Skin == nullptr)
                continue;
            ++nFrondItems;
            const CSkin& skin = *pItem->Skin;
            ASSERT_GT(skin.m_uiNumIndices, 0u);
            for (const float f : {float(pItem->GroupIndex), float(pItem->MaterialID), float(pItem->MeshID),
                                  pItem->LightmapWeight, float(pItem->IndexStart), float(pItem->IndexEnd)})
                sRun.vecItems.push_back(f);
            const float* pVertices = reinterpret_cast<const float*>(skin.m_pVertices);
            sRun.vecItems.insert(sRun.vecItems.end(), pVertices,
                                 pVertices + skin.m_uiNumVertices * (sizeof(SSkinVertex) / 4));
            for (uint32_t i = 0; i < skin.m_uiNumIndices; ++i)
                sRun.vecItems.push_back(static_cast<float>(skin.m_pIndices[i]));
            for (uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
                sRun.vecBones.push_back(skin.m_pVertexData[i].nBoneId);
        }
        size_t nWithSkin = 0;
        for (CNode* pNode : pFronds->m_vecNodes)
            nWithSkin += pNode->TestState(CNode::c_uiStateHasSkin) ? 1u : 0u;
        EXPECT_EQ(nFrondItems, nWithSkin) << "one item per one-sided frond with a blade";
        EXPECT_GE(nFrondItems, 2u);
        sRun.nItems = nFrondItems;

        CTempFolder folder;
        const std::string strPath = folder.FilePathUtf8("fronds.obj");
        ASSERT_TRUE(kit.Export(strPath, &sRun.uiDigest));
        sRun.uiFile = HashFileBytes(strPath);
        vecRuns.push_back(std::move(sRun));
    }
    omp_set_num_threads(nPrevious);
    ASSERT_EQ(vecRuns.size(), 2u);
    ASSERT_FALSE(vecRuns[0].vecItems.empty());
    EXPECT_TRUE(SameBits(vecRuns[1].vecItems, vecRuns[0].vecItems));
    EXPECT_EQ(vecRuns[1].vecBones, vecRuns[0].vecBones);
    // Each exported frond takes bones of its own branch.
    EXPECT_GE(std::set<int32_t>(vecRuns[0].vecBones.begin(), vecRuns[0].vecBones.end()).size(), vecRuns[0].nItems);
    EXPECT_EQ(vecRuns[1].uiDigest, vecRuns[0].uiDigest);
    EXPECT_EQ(vecRuns[1].uiFile, vecRuns[0].uiFile);
    EXPECT_NE(vecRuns[0].uiFile, 0u);
}

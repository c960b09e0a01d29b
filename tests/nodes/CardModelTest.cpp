// Cards on the branches of a whole sample tree computed headless, end to end: each card a copy of its
// material's cut-out grid (or of the built-in card without one), sound skins, the same cards on one and four
// threads, one export item per card, and the OBJ file read back by an external reader.
#include "AssimpRunner.h"
#include "CardRig.h"
#include "LeafMeshRig.h"
#include "MeshChecker.h"
#include "SampleTreeKit.h"
#include "TempFolder.h"
#include "geometry/ExportSettings.h"
#include "geometry/TreeGeometry.h"
#include "nodes/CardNode/CardNode.h"
#include "nodes/core/Skin.h"

#include <gtest/gtest.h>

#include <omp.h>
#include <vector>

namespace
{
// The card sample tree with one material: a cut-out grid of nColumns quads in one row, or no cut-out mesh at all
// (nColumns 0: the built-in card).
struct SCardTree
{
        explicit SCardTree(int nColumns) : m_kit(SSampleTreeRecipe::Cards())
        {
            int32_t nMesh = -1;
            if (nColumns > 0)
            {
                std::string strName = "card grid";
                CAssets& assets = m_kit.Model().GetAssets();
                auto& sMesh = assets.m_asMeshes[static_cast<size_t>(assets.AddMesh(strName, -1))];
                sMesh.Lods.assign(1, SMeshLod());
                FillLeafMeshGridLevel(sMesh.Lods[0], nColumns);
                nMesh = sMesh.ID;
            }
            m_kit.UseLeafMaterial(m_kit.Leaves(), "card material", nMesh);
            m_kit.ComputeSynchronously();
        }

        std::vector<CCardNode*> Cards() const
        {
            std::vector<CCardNode*> vecCards;
            for (CNode* pNode : m_kit.Leaves()->m_vecNodes)
                if (auto* pCard = dynamic_cast<CCardNode*>(pNode))
                    vecCards.push_back(pCard);
            return vecCards;
        }

        // Pivots, frames and skins of every card, byte for byte.
        std::vector<uint8_t> Snapshot() const
        {
            std::vector<uint8_t> vecBytes;
            const auto append = [&vecBytes](const void* p, size_t n) {
                const auto* pBytes = static_cast<const uint8_t*>(p);
                vecBytes.insert(vecBytes.end(), pBytes, pBytes + n);
            };
            for (const CCardNode* pCard : Cards())
            {
                append(&pCard->m_vecPivot, sizeof(pCard->m_vecPivot));
                append(pCard->m_matCardFrame.m, sizeof(pCard->m_matCardFrame.m));
                const CSkin& skin = pCard->m_sLod0.m_cFront;
                append(skin.m_pVertices, skin.m_uiNumVertices * sizeof(SSkinVertex));
                append(skin.m_pIndices, skin.m_uiNumIndices * sizeof(uint32_t));
            }
            return vecBytes;
        }

        CSampleTreeKit m_kit;
};

class CardModel : public ::testing::Test
{
    protected:
        // A headless run, as the batch export: cards without a buffer copy export.
        CardModel() { m_sysApp.m_bStateFlag = true; }

        CCardSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
};
} // namespace

TEST_F(CardModel, EveryCardCopiesItsMaterialsCutoutGridOrTheBuiltInCard)
{
    struct SCase
    {
            int nColumns;
            uint32_t uiVertices, uiIndices;
            int32_t nMeshIdOfBuiltIn; // the mesh id the card keeps without a cut-out mesh
    };
    for (const SCase& c : {SCase{3, 8, 18, 0}, SCase{5, 12, 30, 0}, SCase{0, 4, 6, CCardNode::c_nMeshBuiltInCard}})
    {
        SCOPED_TRACE(c.nColumns);
        SCardTree tree(c.nColumns);
        ASSERT_TRUE(tree.m_kit.GetErrors().empty()) << tree.m_kit.GetErrors().front();
        // Every branch that carries cards carries its 20 (placement may leave a branch without any).
        const std::vector<CNode*>& vecBranches = tree.m_kit.Branches()->m_vecNodes;
        ASSERT_EQ(vecBranches.size(), 3u);
        size_t nCarrying = 0;
        for (CNode* pBranch : vecBranches)
        {
            size_t nCards = 0;
            for (CCardNode* pCard : tree.Cards())
                nCards += pCard->GetParentNode() == pBranch ? 1 : 0;
            if (nCards > 0)
            {
                EXPECT_EQ(nCards, 20u);
                ++nCarrying;
            }
        }
        const std::vector<CCardNode*> vecCards = tree.Cards();
        EXPECT_GE(nCarrying, 2u);
        ASSERT_EQ(vecCards.size(), 20 * nCarrying);
        for (CCardNode* pCard : vecCards)
        {
            if (c.nColumns == 0)
            {
                EXPECT_EQ(pCard->m_nMeshId, c.nMeshIdOfBuiltIn);
            }
            const CSkin& skin = pCard->m_sLod0.m_cFront;
            ASSERT_EQ(skin.m_uiNumVertices, c.uiVertices);
            ASSERT_EQ(skin.m_uiNumIndices, c.uiIndices);
            const CMeshChecker checker(skin);
            EXPECT_TRUE(checker.IndicesInRange());
            EXPECT_TRUE(checker.AllFinite());
            EXPECT_TRUE(checker.NormalsUnit());
            EXPECT_TRUE(checker.WindingConsistent());
            EXPECT_TRUE(checker.TexCoordsWithin(OxaVec2(0.0f, 0.0f), OxaVec2(1.0f, 1.0f)));
        }
    }
}

TEST_F(CardModel, SameCardsOnOneAndFourThreads)
{
    const int nPrevious = omp_get_max_threads();
    std::vector<std::vector<uint8_t>> vecRuns;
    for (const int nThreads : {1, 4})
    {
        omp_set_num_threads(nThreads);
        vecRuns.push_back(SCardTree(3).Snapshot());
    }
    omp_set_num_threads(nPrevious);
    ASSERT_FALSE(vecRuns[0].empty());
    EXPECT_TRUE(vecRuns[1] == vecRuns[0]) << "one against four threads";
}

TEST_F(CardModel, OneExportItemPerCardAndTheObjFileHoldsTheirFaces)
{
    const int nColumns = 3;
    SCardTree tree(nColumns);
    const std::vector<CCardNode*> vecCards = tree.Cards();
    ASSERT_FALSE(vecCards.empty());

    CTreeGeometry geometry(&tree.m_kit.Model(), SExportSettings());
    tree.m_kit.Model().BuildGeometry(geometry);
    size_t nCardItems = 0;
    size_t nOtherFaces = 0; // what the branches add to the file
    for (const auto& pItem : geometry.Items)
    {
        if (pItem->Kind == 5)
        {
            ++nCardItems;
            EXPECT_NE(dynamic_cast<CCardNode*>(pItem->Owner), nullptr);
            EXPECT_EQ(pItem->GetIndexCount(), 6 * nColumns);
        }
        else if (pItem->Lod == 0 && pItem->Skin != nullptr)
            nOtherFaces += CountExportedTriangles(*pItem->Skin, uint32_t(std::max(pItem->IndexStart, 0)),
                                                  pItem->IndexEnd < 0 ? pItem->Skin->m_uiNumIndices
                                                                      : uint32_t(pItem->IndexEnd));
    }
    EXPECT_EQ(nCardItems, vecCards.size());

    const QString strAssimp = FindAssimp();
    if (strAssimp.isEmpty())
        GTEST_SKIP() << "assimp (package assimp-utils) is not installed: the external check is skipped";
    CTempFolder folder;
    ASSERT_TRUE(tree.m_kit.Export(folder.FilePathUtf8("tree.obj")));
    const SAssimpReport sReport = ReadWithAssimp(strAssimp, folder.FilePath("tree.obj"));
    ASSERT_TRUE(sReport.bRan) << sReport.strText;
    EXPECT_EQ(size_t(sReport.nFaces), nOtherFaces + vecCards.size() * 2 * nColumns) << sReport.strText;
}

#pragma once
// A standing trunk carrying one stitch of the given style on its axis three quarters up, with a branch hanging
// on the stitch, computed by the tree model with its clock pinned.
#include "SampleTreeKit.h"
#include "StitchedTrunk.h"
#include "generators/Generator.h"
#include "nodes/BranchNode/BranchNode.h"
#include "nodes/StitchNode/StitchNode.h"
#include "oxacommon/MessageCollector.h"

#include <vector>

struct SStyledStitchTree
{
        SStyledStitchTree(int nStyle, float fSeal) : m_kit(SSampleTreeRecipe::Trunk())
        {
            const SStitchedTrunk sTrunk = AddTrunkStitch(m_kit, nStyle, fSeal);
            m_pStitches = sTrunk.m_pStitches;
            m_pChildren = sTrunk.m_pChildren;
            m_kit.ComputeSynchronously();
        }

        CBranchNode* Trunk() const
        {
            return CSampleTreeKit::OnlyNode<CBranchNode>(m_kit.Trunk());
        }
        CStitchNode* Stitch() const
        {
            return CSampleTreeKit::OnlyNode<CStitchNode>(m_pStitches);
        }
        CBranchNode* Child() const
        {
            return CSampleTreeKit::OnlyNode<CBranchNode>(m_pChildren);
        }
        std::vector<int32_t> Messages() const
        {
            MergeMessages(&m_pStitches->m_sMessageCollector);
            std::vector<int32_t> vecIds;
            for (const auto& sMessage : m_pStitches->m_sMessageCollector.m_vecMergedMessages)
                vecIds.push_back(sMessage.m_nId);
            return vecIds;
        }

        CSampleTreeKit m_kit;
        CGenerator* m_pStitches = nullptr;
        CGenerator* m_pChildren = nullptr;
};


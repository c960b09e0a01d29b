#pragma once
// SBranchTiling: the texture tiling of a branch mapped as 0-1 patches: per level of detail the skin of each
// spine segment, the material and UV area of each patch, and the materials the artist dropped onto single
// segments (saved with the model). Owned by the branch node; the skin builder fills the patch lists and owns
// the segment skins of its entries.
#include <cstddef>
#include <cstdint>
#include <vector>

class CNode;
class CSkin;

// One texture patch: a material and a UV area of it (-10: none).
struct SBranchPatch
{
        int32_t m_nMaterialId = 0;
        float m_fWeight = 1.0f;
        int32_t m_nUvArea = -10;
};

// The owner's own patch under a piece split from a skin laid over the owner's (a blend piece, a cap's lip):
// for a branch the patch of the piece's tile key, for any other owner its segment material with no UV area.
SBranchPatch GetOwnerSegmentPatch(CNode* pOwner, const CSkin& piece);

struct SBranchTiling
{
        SBranchTiling() = default;
        SBranchTiling(const SBranchTiling&) = delete;
        SBranchTiling& operator=(const SBranchTiling&) = delete;
        // Frees the segment skins of every level.
        ~SBranchTiling();
        // One entry per level of detail; the dropped levels' segment skins are freed.
        void ResizeLevels(size_t nCount);

        // One level of detail: the skin of each spine segment (its tile pair m_nTileU, m_nTileV is its key),
        // the segment skins of the blend skin and their patches.
        struct SLevel
        {
                std::vector<CSkin*> m_vecSkins;
                std::vector<CSkin*> m_vecBlendSkins;
                std::vector<SBranchPatch> m_vecBlendPatches;
        };

        std::vector<SLevel> m_vecLevels;
        bool m_bPerSegment = true; // tiles per segment; clear: a drop is for the whole branch
        SBranchPatch m_sChosen;    // the single material of one tiling style
        bool m_bChosen = false;
        int32_t m_nFirstKey = 0; // the key range of the segment skins
        int32_t m_nLastKey = 0;
        std::vector<SBranchPatch> m_vecPatches; // the patch of each segment skin, in list order
        std::vector<float> m_vecAspects;
        int32_t m_nReplayCursor = 0;
        std::vector<SBranchPatch> m_vecDrops;  // in the order they were made
        std::vector<int32_t> m_vecDropIndices; // the segment of each drop
        int32_t m_nPickedSegment = -1;         // -1 none
        int32_t m_nPendingUvArea = -10;        // -10 none
        float m_fUToVRatio = 1.0f;             // the patch scale
        int32_t m_nRandomCursor = 0;
        std::vector<SBranchPatch> m_vecFirstTiles;
        std::vector<SBranchPatch> m_vecTiles;
        float m_fTileWeightSum = 0.0f;
        float m_fFirstTileWeightSum = 0.0f;
        float m_fChosenAspect = 1.0f;
        bool m_bAnchoredAtTip = false;
};

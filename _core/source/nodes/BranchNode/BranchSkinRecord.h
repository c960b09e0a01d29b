#pragma once
// SBranchSkinRecord: what a branch keeps for one level of detail: the rings its skin is built around, the
// skin and the blend skin built on them, and the lists that children, bones and exporters read afterwards.
// The node holds the record of level 0 and owns an array of the dynamic levels. A computation refills a
// record in place: emptying keeps the storage of its lists and skins.
#include "model/Bone.h"
#include "nodes/core/FrameVertex.h"
#include "nodes/core/Skin.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

struct SBranchSkinRecord
{
        // Bits of m_uFlags.
        static constexpr uint8_t c_uFlagNoSkin = 1u << 0;       // readers skip the record
        static constexpr uint8_t c_uFlagReserved = 1u << 1;     // cleared when the record is made
        static constexpr uint8_t c_uFlagMeshFeatures = 1u << 2; // the skin carries mesh features
        static constexpr uint8_t c_uFlagBlendSkin = 1u << 3;    // the blend skin is drawn with the parent

        std::vector<SFrameVertex> m_vecRings; // from the base to the tip
        float m_fLength = 0.0f;               // arc length of the ring chain (or the trim distance)
        CSkin m_cSkin;                        // the branch mesh
        std::vector<SBone> m_vecBones;        // filled by the bone pass
        CSkin m_cSkin2;                       // the blend skin into the parent
        std::unique_ptr<std::array<std::vector<SFrameVertex>, 2>> m_pSplitRings; // the two sides of a split
        std::unique_ptr<std::vector<SFrameVertex>> m_pRootSpine;                 // copy made by the ring builder
        uint8_t m_uFlags = 0;
        uint32_t m_uiRingVertexCount = 0; // vertices of the rings before feature vertices replaced them
        // Feature records of the skin: one marker each from its base to its tip.
        struct SFeature
        {
                OxaVec3 m_vecBase;
                OxaVec3 m_vecTip;
                float m_fRadius = 0.0f;
        };
        std::vector<SFeature> m_vecFeatures;

        // Empties the ring list and both skins without releasing their storage; the flags stay.
        void Empty();
};

// Sets the vertex, triangle index and quad index counts and the four buffer range counters of the skin to
// 0; the storage stays allocated for the next build.
void EmptySkinInPlace(CSkin& skin);

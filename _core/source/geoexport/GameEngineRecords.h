/*
 * Holds plain records that the tree writers put into their tables in one piece: vertices, draw
 * records and bones as arrays, the wind block as a single value. Both generations share the bone,
 * while each namespace has its own vertex and draw record under the same names, so the namespace
 * decides which layout a file gets. Members are four-byte numbers, or bytes in groups that fill a
 * multiple of four, which keeps the compiler from adding padding. ListGameBones fills the bones
 * and FillLegacyWind the wind block; moving a field changes the file for its readers.
 */
#pragma once

// The fixed-size records of the engine formats gv (generation 8) and gv9 (generation 9): vertices, draw
// records, bones and the generation-8 legacy wind block. They are written as their raw bytes, so every field
// sits at the offset the files fix and no byte is left to padding: the static_asserts below pin both.

#include <cstddef>
#include <cstdint>

namespace GrovanithDataBuffer
{
namespace SharedRecords
{
// One bone, in ascending bone ID; points and radius already in export space.
struct SBone
{
        // IDs start at 1, which leaves 0 free to stand for the root in the parent field.
        uint32_t m_uiId = 0;       // from 1
        uint32_t m_uiParentId = 0; // 0: the bone hangs from the root
        float m_vecStart[3] = {};
        float m_vecEnd[3] = {};
        float m_fRadius = 0.0f;
};
// Nine four-byte values: two IDs, two points of three floats and the radius, 4 * (2 + 6 + 1) = 36.
static_assert(sizeof(SBone) == 36 && offsetof(SBone, m_uiParentId) == 4 && offsetof(SBone, m_vecStart) == 8 &&
                  offsetof(SBone, m_vecEnd) == 20 && offsetof(SBone, m_fRadius) == 32,
              "a bone record is 36 bytes");
} // namespace SharedRecords

namespace GameEngine9
{
using SharedRecords::SBone;

// 34 floats, a flag with its three zero bytes and a bone ID: 136 + 4 + 4 = 144. Ambient occlusion
// and alpha come before the wind values here and after them in generation 8, so the two vertex
// types cannot be copied onto each other as bytes.
struct SVertex
{
        float m_vecAnchor[3] = {};
        float m_vecOffset[3] = {};
        float m_vecLodOffset[3] = {};
        float m_vecNormal[3] = {};
        float m_vecTangent[3] = {};
        float m_vecBinormal[3] = {};
        float m_vecTexcoord[2] = {};
        float m_vecLightmapTexcoord[2] = {};
        float m_vecColor[3] = {};
        float m_fAmbientOcclusion = 0.0f;
        float m_fAlpha = 0.0f;
        float m_fWindBranch1Position = 0.0f;  // grid index / 256
        float m_fWindBranch1Direction = 0.0f; // packed direction
        float m_fWindBranch1Weight = 0.0f;
        // The second branch repeats the three values of the first in the same order, twelve bytes
        // later: 108 becomes 120.
        float m_fWindBranch2Position = 0.0f;
        float m_fWindBranch2Direction = 0.0f;
        float m_fWindBranch2Weight = 0.0f;
        float m_fWindRipple = 0.0f;
        // A byte rather than a bool, because the language leaves the size of a bool to the
        // compiler.
        uint8_t m_bFacingLeaf = 0;
        // Named zeros for offsets 137 to 139, so that the bone ID starts at 140. As compiler
        // padding these bytes would have no defined value, and whatever they held would end up in
        // the file.
        uint8_t m_aZero[3] = {};
        uint32_t m_uiBoneId = 0;
};
static_assert(sizeof(SVertex) == 144, "a generation-9 vertex is 144 bytes");
// The total alone misses a swap of equal-sized fields: with m_vecOffset and m_vecLodOffset
// exchanged the size is still 144, but the offsets 12 and 24 no longer match.
static_assert(offsetof(SVertex, m_vecOffset) == 12 && offsetof(SVertex, m_vecLodOffset) == 24 &&
                  offsetof(SVertex, m_vecNormal) == 36 && offsetof(SVertex, m_vecTangent) == 48 &&
                  offsetof(SVertex, m_vecBinormal) == 60 && offsetof(SVertex, m_vecTexcoord) == 72 &&
                  offsetof(SVertex, m_vecLightmapTexcoord) == 80 && offsetof(SVertex, m_vecColor) == 88 &&
                  offsetof(SVertex, m_fAmbientOcclusion) == 100 && offsetof(SVertex, m_fAlpha) == 104 &&
                  offsetof(SVertex, m_fWindBranch1Position) == 108 && offsetof(SVertex, m_fWindBranch2Position) == 120 &&
                  offsetof(SVertex, m_fWindRipple) == 132 && offsetof(SVertex, m_bFacingLeaf) == 136 &&
                  offsetof(SVertex, m_uiBoneId) == 140,
              "generation-9 vertex offsets");

// Also 16 bytes in generation 8, but bytes 4 to 7 differ: a flag and three zeros here, a signed
// type code there. The size cannot tell the two apart.
struct SDrawRecord
{
        uint32_t m_uiMaterialIndex = 0;
        uint8_t m_bFacingLeaves = 0; // any vertex of the batch is a camera-facing leaf
        uint8_t m_aZero[3] = {};
        uint32_t m_uiFirstIndex = 0;
        uint32_t m_uiIndexCount = 0;
};
static_assert(sizeof(SDrawRecord) == 16 && offsetof(SDrawRecord, m_bFacingLeaves) == 4 &&
                  offsetof(SDrawRecord, m_uiFirstIndex) == 8 && offsetof(SDrawRecord, m_uiIndexCount) == 12,
              "a draw record is 16 bytes");
} // namespace GameEngine9

namespace GameEngine8
{
using SharedRecords::SBone;

// The first 100 bytes, anchor to colour, match the generation-9 vertex; from there on the fields
// differ in order and meaning.
struct SVertex
{
        float m_vecAnchor[3] = {};
        float m_vecOffset[3] = {};
        float m_vecLodOffset[3] = {};
        float m_vecNormal[3] = {};
        float m_vecTangent[3] = {};
        float m_vecBinormal[3] = {};
        float m_vecTexcoord[2] = {};
        float m_vecLightmapTexcoord[2] = {};
        float m_vecColor[3] = {};
        float m_fWindBranchX = 0.0f; // the branch value, a multiple of 0.001
        float m_fWindBranchY = 0.0f; // the packed branch direction
        float m_fWindNonBranchX = 0.0f;
        float m_fWindNonBranchY = 0.0f;
        float m_fWindNonBranchZ = 0.0f;
        // Holds offsets 120 to 123. Without it ambient occlusion, alpha, the bone ID and the leaf
        // flag would all move four bytes towards the front.
        uint32_t m_uiZero = 0;
        float m_fAmbientOcclusion = 0.0f;
        float m_fAlpha = 0.0f;
        uint32_t m_uiBoneId = 0;
        uint8_t m_bWindLeaf2 = 0;
        // Takes the record from 137 to 140 bytes, a multiple of four, so vertices follow each
        // other in an array without a gap.
        uint8_t m_aZero[3] = {};
};
static_assert(sizeof(SVertex) == 140, "a generation-8 vertex is 140 bytes");
static_assert(offsetof(SVertex, m_vecColor) == 88 && offsetof(SVertex, m_fWindBranchX) == 100 &&
                  offsetof(SVertex, m_fWindBranchY) == 104 && offsetof(SVertex, m_fWindNonBranchX) == 108 &&
                  offsetof(SVertex, m_fWindNonBranchZ) == 116 && offsetof(SVertex, m_uiZero) == 120 &&
                  offsetof(SVertex, m_fAmbientOcclusion) == 124 && offsetof(SVertex, m_fAlpha) == 128 &&
                  offsetof(SVertex, m_uiBoneId) == 132 && offsetof(SVertex, m_bWindLeaf2) == 136,
              "generation-8 vertex offsets");

struct SDrawRecord
{
        uint32_t m_uiMaterialIndex = 0;
        int32_t m_nGeometryType = 0; // the batch's type code
        uint32_t m_uiFirstIndex = 0;
        uint32_t m_uiIndexCount = 0;
};
static_assert(sizeof(SDrawRecord) == 16 && offsetof(SDrawRecord, m_nGeometryType) == 4 &&
                  offsetof(SDrawRecord, m_uiFirstIndex) == 8 && offsetof(SDrawRecord, m_uiIndexCount) == 12,
              "a draw record is 16 bytes");

// The legacy wind settings in the file's own order (which is not the model's: the anchor values follow the
// response times). Curves hold 10 samples.
struct SLegacyWindBranch
{
        float m_afDistance[10] = {};
        float m_afDirectionAdherence[10] = {};
        float m_afWhip[10] = {};
        float m_fTurbulence = 0.0f;
        float m_fTwitch = 0.0f;
        float m_fTwitchFreqScale = 0.0f;
};
// Three curves of ten floats and three single values: 120 + 12 = 132.
static_assert(sizeof(SLegacyWindBranch) == 132, "a legacy branch level is 132 bytes");

struct SLegacyWindLeaf
{
        float m_afRippleDistance[10] = {};
        float m_afTumbleFlip[10] = {};
        float m_afTumbleTwist[10] = {};
        float m_afTumbleDirectionAdherence[10] = {};
        float m_afTwitchThrow[10] = {};
        float m_fTwitchSharpness = 0.0f;
        float m_fLeewardScalar = 0.0f;
};
// Five curves of ten floats and two single values: 200 + 8 = 208.
static_assert(sizeof(SLegacyWindLeaf) == 208, "a legacy leaf group is 208 bytes");

struct SLegacyWind
{
        // Static, so it takes no room in the record. As 28 is a multiple of four, the flags end
        // the block at 1280 + 28 = 1308 with no padding behind them.
        static constexpr int c_nFlagCount = 28;

        uint32_t m_uiPreset = 0; // 0 none, 1 fastest, 2 fast, 3 better, 4 best, 5 palm
        float m_fStrengthResponse = 0.0f;
        float m_fDirectionResponse = 0.0f;
        float m_fAnchorOffset = 0.0f;
        float m_fAnchorDistanceScale = 0.0f;
        float m_fGustFrequency = 0.0f;
        float m_fGustStrengthMin = 0.0f;
        float m_fGustStrengthMax = 0.0f;
        float m_fGustDurationMin = 0.0f;
        float m_fGustDurationMax = 0.0f;
        float m_fGustRiseScalar = 0.0f;
        float m_fGustFallScalar = 0.0f;
        // Row r starts at 48 + 40 * r, so the ripple of leaf group 2, row 6, is at 288.
        // FillLegacyWind lists its sources in this row order.
        float m_aafOscillation[10][10] = {}; // global, branch 1, 2, leaf 1 ripple/tumble/twitch, leaf 2 ..., frond
        float m_fGlobalHeight = 0.0f;
        float m_fGlobalHeightExponent = 0.0f;
        float m_afGlobalDistance[10] = {};
        float m_afGlobalDirectionAdherence[10] = {};
        // Two levels of 132 bytes cover 536 to 799 and put the frond-style anchor at 800.
        SLegacyWindBranch m_asBranches[2];
        float m_vecFrondStyleBranchAnchor[3] = {};
        float m_fMaxBranchLength = 0.0f;
        // Two groups of 208 bytes cover 816 to 1231.
        SLegacyWindLeaf m_asLeaves[2];
        float m_afFrondRippleDistance[10] = {};
        float m_fFrondRippleTile = 0.0f;
        float m_fFrondRippleLightingScalar = 0.0f;
        uint8_t m_abFlags[c_nFlagCount] = {};
};
static_assert(sizeof(SLegacyWind) == 1308, "the legacy wind block is 1308 bytes");
static_assert(offsetof(SLegacyWind, m_fAnchorOffset) == 12 && offsetof(SLegacyWind, m_fGustFrequency) == 20 &&
                  offsetof(SLegacyWind, m_fGustFallScalar) == 44 && offsetof(SLegacyWind, m_aafOscillation) == 48 &&
                  offsetof(SLegacyWind, m_fGlobalHeight) == 448 && offsetof(SLegacyWind, m_afGlobalDistance) == 456 &&
                  offsetof(SLegacyWind, m_afGlobalDirectionAdherence) == 496 &&
                  offsetof(SLegacyWind, m_asBranches) == 536 && offsetof(SLegacyWind, m_vecFrondStyleBranchAnchor) == 800 &&
                  offsetof(SLegacyWind, m_fMaxBranchLength) == 812 && offsetof(SLegacyWind, m_asLeaves) == 816 &&
                  offsetof(SLegacyWind, m_afFrondRippleDistance) == 1232 &&
                  offsetof(SLegacyWind, m_fFrondRippleTile) == 1272 && offsetof(SLegacyWind, m_abFlags) == 1280,
              "legacy wind block offsets");
} // namespace GameEngine8
} // namespace GrovanithDataBuffer

#pragma once
// SChildPlacement: where one child node of one parent node goes, as a generation mode or the generator
// computed it. The node core turns each record into a child node (created or reused) of the parent.
// Records live in a ChildPlacementQueue for the duration of one CNode::CreateChildren call.
#include <boost/container/deque.hpp>
#include <cstdint>

class CGenerator;
class CNode;

struct SChildPlacement
{
        // Bits of m_ucFlags.
        static constexpr uint8_t c_ucCulled = 0x01;             // no live node: the child is culled by generation
        static constexpr uint8_t c_ucEndPlacement = 0x02;       // extend-parent child at the parent's end; competes
                                                                // with others of its group key
        // The season's marks of a batched leaf: it has fallen; the season removed it (it is also culled).
        static constexpr uint8_t c_ucDropped = 0x04;
        static constexpr uint8_t c_ucSeasonCulled = 0x08;
        static constexpr uint8_t c_ucParentGeneration = 0x10;   // the child takes its parent's position and frame
        static constexpr uint8_t c_ucExplicitAnchor = 0x20;     // anchor triangle and barycentric pair are valid
        static constexpr uint8_t c_ucSiblingExtensions = 0x40;  // the extension end received several children
        static constexpr uint8_t c_ucPlacementListIndex = 0x80; // m_nPlacementListIndex is valid

        float m_fPosition = 0.0f;      // along the parent, 0 at its start, 1 at its end (absolute start)
        float m_fRangePosition = 0.0f; // within the generator's first-to-last range (relative start)
        float m_fAngle = 0.0f;         // around the parent, in turns
        float m_fSizeScalar = 1.0f;
        CGenerator* m_pGenerator = nullptr; // the generator whose node type the child gets
        float m_fSink = 0.0f;
        int32_t m_nKind = 2;                // 2 ordinary, -1 fixed single placement, -5 bottom extend-parent placement
        int16_t m_nGroup = 0;               // group key (extension slot): end placements that share it compete
        float m_fPriority = 0.5f;           // of two competing end placements the higher priority lives
        int32_t m_nIndex = 0;               // the record's index among those one GenerateNodeInstances call produced
        uint32_t m_uiChildSeed = 0;         // seed base of the child's own children
        int32_t m_nAnchorIndex = -1;        // anchor choice handed to the parent's frame evaluation; -1 none
        int32_t m_nExplicitAnchorIndex = 0; // with c_ucExplicitAnchor: first index-list position of the
                                            // parent triangle the child sits on
        float m_fBarycentric1 = 0.0f;       // with c_ucExplicitAnchor: weight of the triangle's second corner
        float m_fBarycentric2 = 0.0f;       // with c_ucExplicitAnchor: weight of the triangle's third corner
        int32_t m_nPlacementListIndex = -1; // with c_ucPlacementListIndex: entry of the generator's stored
                                            // placements the child is placed from
        // Written by the batched leaves, which keep their placements instead of nodes: the parent instance the
        // leaf sits on, its season phase (0 to 1), its leaf kind (-1 none) and its parent's lineage number.
        CNode* m_pParentNode = nullptr;
        float m_fSeasonPhase = 0.0f;
        int32_t m_nLeafKind = -1;
        uint32_t m_uiLineage = 0;
        int8_t m_nFacingSide = 2; // 0 keep, 1 turn, other values: turn when facing away
        uint8_t m_ucFlags = 0;

        bool HasFlag(uint8_t ucFlag) const { return (m_ucFlags & ucFlag) != 0; }
};

// The child placements of one parent node, one queue per link below the parent's generator.
using ChildPlacementQueue = boost::container::deque<SChildPlacement>;

#pragma once
// The end cap of a spine node's branch: a dome of rings closing the branch skin's last ring towards the
// spine's end point, with a slant, a displacement map, a radial texture mapping, an optional bend with a blend
// ring, and optional quads. The spine node keeps one cap record per level of detail and rebuilds it with every
// geometry computation; the record keeps its allocations between builds.
#include "nodes/core/Skin.h"
#include "oxacommon/OxaMatrix.h"
#include "oxacommon/OxaVector.h"

#include <cstdint>
#include <vector>

class CNode;
class CTreeModel;
struct SFrameVertex;

// One ring of the cap: its vertices in the cap skin and their data records, and the displacement samples of
// one build.
struct SCapRing
{
        std::vector<SSkinVertex*> m_vecVertices;
        std::vector<SSkinVertexData*> m_vecData;
        std::vector<float> m_vecSamples;
};

struct SSpineCap
{
        CNode* m_pNode = nullptr;               // the spine node: its values and edits are read
        const SFrameVertex* m_pEnd = nullptr;   // the spine's end point and the branch skin's last ring
        float m_fVLength = 1.0f;
        float m_fVScale = 1.0f;
        bool m_bVRelative = false;
        float m_fAngle = 0.0f;                  // radians: turn of the texture mapping and of the slant
        float m_fUvScale = 1.0f;
        int32_t m_nAmountProperty = -1;         // the node's curve property of the displacement amount
        // The texture-space transform of the displacement lookup: row i is m[4i] to m[4i + 3].
        OxaMatrix4 m_matDisplacement;
        float m_fAngleUsed = 0.0f;
        OxaVec3 m_vecReference;                 // reference direction of the cap frames
        int32_t m_nRings = 0;                   // the tip counts as the last ring
        float m_fBend = 0.0f;                   // pull of every ring towards the tip; not 0 adds the blend ring
        float m_fOffset = 0.0f;                 // push of the whole cap along the spine
        float m_fSlope = 0.0f;
        float m_fVScale2 = 1.0f;
        float m_fAmountScale = 1.0f;
        // What the spine node records beside the builder's inputs: the border (not 0: the branch keeps its
        // spare ring as the cap ring, and the builder bends towards it), the cap scale, the node's scale, its
        // total length, the length of the last spine segment and the strip style code.
        float m_fBorder = 0.0f;
        float m_fScale = 1.0f;
        float m_fNodeScale = 1.0f;
        float m_fTotalLength = 0.0f;
        float m_fLastSegmentLength = 0.0f;
        int32_t m_nStyle = 0;
        CSkin m_cSkin;
        std::vector<SCapRing> m_vecRings;
};

// Builds the cap over the branch skin's last ring (the ring the end point names) and moves that ring, and with
// a bend the ring after it, to meet the cap. nSource and nMaterial choose the displacement map as the tree
// model samples it; fFactor scales the displacement while the model's displacement scaling is on. Fewer than
// two rings empty the cap, and so does a last ring that does not lie inside the branch skin.
void BuildStripMesh(SSpineCap& sCap, CSkin& branch, const CTreeModel& model, int nSource, int nMaterial,
                    float fFactor);
// The normal, binormal and tangent of every cap vertex, from its neighbours across and around the rings.
void ComputeCapNormals(SSpineCap& sCap);
// The displacement lookup at (x, y) reads the map at k R(angle) (x, y) + (tu, tv) + (0.5, 0.5).
void SetCapDisplacementTransform(SSpineCap& sCap, float fU, float fV, float fTile, float fAngle);

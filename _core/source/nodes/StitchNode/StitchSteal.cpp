// The two steals of the parent's triangles: the Bake style's steal to the blend region and the band
// builders' steal of the region around the stitch axis.
#include "nodes/StitchNode/StitchSteal.h"

#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/StitchNode/StitchClip.h"
#include "nodes/StitchNode/StitchNode.h"
#include "nodes/StitchNode/StitchPropertyIndex.h"
#include "nodes/StitchNode/StitchWeld.h"
#include "nodes/core/VertexEditor.h"
#include "wind/WindConfig.h"

#include <omp.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace
{
constexpr int32_t c_nStealMessageNotStitchable = 79;
constexpr int32_t c_nStealMessageEditsLost = 104;
// No copied vertex ever gets this number in practice, so it can mark "not copied yet" where 0
// could not: 0 is the number of the first stolen vertex.
constexpr uint32_t c_uiStealUnmapped = 0xFFFFFFFFu;
constexpr size_t c_nStealReservedIndices = 1000;
constexpr float c_fStealSpacingFloor = 0.00001f;
constexpr float c_fStealUvToleranceUnit = 0.000001f;

enum EStealClass : uint8_t
{
    eStealLeave = 0,
    eStealRemove = 1,
    eStealTake = 2,
};

// The parent's skin is edited in place and its caster may be started here: only one stitch may run at a time.
void AssertSerialSteal(const CStitchNode& node)
{
    // The check passes outside any parallel region, or inside one when the generator has set
    // m_bSerial. With NDEBUG defined it compiles away, so callers must keep the rule themselves.
    assert(!omp_in_parallel() || (node.m_pGenerator != nullptr && node.m_pGenerator->m_bSerial));
    (void)node;
}

float StealPlaneValue(const OxaVec4& vecPlane, const OxaVec3& p)
{
    return vecPlane.x * p.x + vecPlane.y * p.y + vecPlane.z * p.z + vecPlane.w;
}

// The distance of p from the axis through vecCentre along the plane's normal (taken as unit length), p's
// signed value for the plane being h.
float StealRadialDistance(const OxaVec4& vecPlane, const OxaVec3& p, float h, const OxaVec3& vecCentre)
{
    // Subtracting the normal times h drops p onto the plane, so only the sideways distance
    // remains. With normal (0,0,1), w = -2 and centre (0,0,2), the point (3,4,7) has h = 5, lands
    // on (3,4,2) and gives 5. The centre must lie on the plane, or its own offset along the normal
    // is added to the result.
    return (p - OxaVec3(vecPlane.x, vecPlane.y, vecPlane.z) * h - vecCentre).Length();
}

// Whether the triangle at pTriangle names vertices of the skin and has not been collapsed by an earlier step.
bool IsStealableTriangle(const uint32_t* pTriangle, uint32_t uiVertices)
{
    // Three zeros are the mark that the steals write over a triangle they remove. Skipping it here
    // keeps a later steal from taking the same triangle again as a degenerate one.
    if (pTriangle[0] == 0 && pTriangle[1] == 0 && pTriangle[2] == 0)
        return false;
    return pTriangle[0] < uiVertices && pTriangle[1] < uiVertices && pTriangle[2] < uiVertices;
}

// The stolen triangles of one steal: each parent vertex copied once, numbered by first appearance.
class CStolenPatch
{
    public:
        // The reserve only saves early regrowth; a patch may hold more indices than this. The
        // patch keeps a reference, so the parent skin must outlive it.
        explicit CStolenPatch(CSkin& parent) : m_parent(parent) { m_vecIndices.reserve(c_nStealReservedIndices); }

        // Takes the triangle at the parent's index position k into the patch and collapses it in the parent.
        void Take(uint32_t k)
        {
            // The map is made at the first triangle taken, so a steal that takes nothing allocates
            // no entry per parent vertex. It is indexed without a check: callers pass only
            // triangles that IsStealableTriangle has accepted.
            if (m_vecMap.empty())
                m_vecMap.assign(m_parent.m_uiNumVertices, c_uiStealUnmapped);
            for (uint32_t c = 0; c < 3; ++c)
            {
                // The parent's index is read before the slot is zeroed below. Taking (5,9,7) and
                // then (9,7,12) gives the stolen indices 0,1,2 and 1,2,3 with the sources
                // 5,9,7,12, so the shared edge stays shared in the patch.
                const uint32_t uiParent = m_parent.m_pIndices[k + c];
                uint32_t& uiStolen = m_vecMap[uiParent];
                if (uiStolen == c_uiStealUnmapped)
                {
                    uiStolen = static_cast<uint32_t>(m_vecSources.size());
                    m_vecSources.push_back(uiParent);
                }
                m_vecIndices.push_back(uiStolen);
                m_parent.m_pIndices[k + c] = 0;
            }
        }

        // The copies of the stolen vertices, weight and position w 1.
        std::vector<SSkinVertex> CopyVertices() const
        {
            std::vector<SSkinVertex> vecVertices;
            // A quarter more than the copies is reserved, 500 for 400 sources, because the callers
            // go on to clip this vector and may see it grow.
            vecVertices.reserve(m_vecSources.size() + m_vecSources.size() / 4);
            for (uint32_t uiParent : m_vecSources)
            {
                // Take changes the parent's indices but not its vertices, so the copies can be
                // made after the whole selection is done.
                SSkinVertex v = m_parent.m_pVertices[uiParent];
                v.in_vLodData.w = 1.0f;
                v.in_vPosition.w = 1.0f;
                vecVertices.push_back(v);
            }
            return vecVertices;
        }

        // These number the vertices in the order CopyVertices returns them, not the parent's
        // vertices. The steals clip or move the vector directly, which is why it is public.
        std::vector<uint32_t> m_vecIndices;

    private:
        CSkin& m_parent;
        std::vector<uint32_t> m_vecMap; // parent vertex -> stolen vertex
        std::vector<uint32_t> m_vecSources;
};

// The positions of the listed vertices of the skin.
void CollectCutPositions(const CSkin& skin, const std::vector<uint32_t>& vecCut, std::vector<OxaVec3>& vecPoints)
{
    // The list must number the vertices of this very skin, since there is no range check. Former
    // contents of vecPoints are replaced, and an empty list leaves it empty.
    vecPoints.resize(vecCut.size());
    for (size_t i = 0; i < vecCut.size(); ++i)
        vecPoints[i] = skin.m_pVertices[vecCut[i]].in_vPosition.GetXYZ();
}

// What the Bake steal measures the parent's triangles against.
struct SBlendStealShape
{
        // Borrowed from the node: the rings must stay unchanged while the parallel classification
        // reads them.
        const std::vector<SRegionSpinePoint>* m_pRings = nullptr;
        OxaVec4 m_vecPlane;           // the clip plane
        OxaVec3 m_vecCentre;          // the axis end on it
        float m_fClearance = 0.0f;    // W: the rings' widening
        float m_fRadius = 0.0f;       // S: the allowed radius on the plane
        // The growth is relative to the radius: the limit at height h is S + h * S * V. With S =
        // 12 and V = 0.5 it is 24 at h = 2, and 6 at h = -1, so the allowed region narrows below
        // the plane.
        float m_fSpread = 0.0f;       // V: its growth per unit of height
};

// What the Bake steal does with one triangle. Called for every parent triangle from the parallel loop:
// nothing here allocates or writes.
EStealClass ClassifyBlendTriangle(const SBlendStealShape& sShape, const SSkinVertex* pVertices,
                                  const uint32_t* pTriangle)
{
    OxaVec3 av[3];
    for (int k = 0; k < 3; ++k)
    {
        av[k] = pVertices[pTriangle[k]].in_vPosition.GetXYZ();
        // One corner inside the rings is enough, on whichever side of the clip plane it lies. The
        // triangle is then taken whole, and the clip in StealToBlend cuts it at the plane.
        if (IsPointInRegionSpine(av[k], *sShape.m_pRings, sShape.m_fClearance))
            return eStealTake;
    }
    int nAbove = 0;
    bool bWithin = true;
    for (const OxaVec3& v : av)
    {
        // A corner exactly on the plane has h = 0 and does not count as above it.
        const float h = StealPlaneValue(sShape.m_vecPlane, v);
        nAbove += h > 0.0f ? 1 : 0;
        const float d = StealRadialDistance(sShape.m_vecPlane, v, h, sShape.m_vecCentre);
        bWithin = bWithin && d < sShape.m_fRadius + h * sShape.m_fRadius * sShape.m_fSpread;
    }
    // Outside the rings, a triangle is touched only if it reaches above the plane and all three
    // corners keep within the widening radius. One corner beyond it leaves the whole triangle with
    // the parent.
    if (nAbove == 0 || !bWithin)
        return eStealLeave;
    // Wholly above the plane nothing would survive the clip, so the triangle is just removed. One
    // that crosses the plane is taken, because its lower part still belongs to the stitch.
    return nAbove == 3 ? eStealRemove : eStealTake;
}
} // namespace

// Both failures mark the stitch invalid and return null, but only a neighbour that cannot be
// stitched is reported to the user. Callers just return on null.
CSkin* FindStitchSkin(CStitchNode& node, CNode& neighbour, int nLod, bool bBackup)
{
    if (!neighbour.CanBeStitched())
    {
        node.SetStitchValid(false);
        node.ReportStitchMessage(c_nStealMessageNotStitchable);
        return nullptr;
    }
    CSkin* pBackup = nullptr;
    CSkin* pSkin = nullptr;
    neighbour.GetStitchSkins(nLod, pBackup, pSkin);
    // Both skins must exist, even though only the one chosen by bBackup is returned.
    if (pBackup == nullptr || pSkin == nullptr)
    {
        node.SetStitchValid(false);
        return nullptr;
    }
    return bBackup ? pBackup : pSkin;
}

int StealWindType(const CStitchNode& node)
{
    const CTreeModel* pModel = node.m_pGenerator != nullptr ? node.m_pGenerator->GetTreeModel() : nullptr;
    return pModel != nullptr ? pModel->m_sWindConfig.Type : eWindTypeNone;
}

void ClipStolenTriangles(const OxaVec4& vecPlane, std::vector<SSkinVertex>& vecVertices,
                         std::vector<uint32_t>& vecIndices, int nWindType, bool bDropPositive, bool bMark,
                         std::vector<OxaVec3>* pCutPoints, std::vector<uint32_t>* pCutIndices)
{
    // The count is fixed before the first cut, so triangles appended during the loop are not
    // clipped a second time. Deleted ones are removed only after the loop: compacting earlier
    // would shift the positions 3 * i still to be visited.
    const size_t nTriangles = vecIndices.size() / 3;
    for (size_t i = 0; i < nTriangles; ++i)
        ClipTriangleByPlane(vecPlane, vecVertices, vecIndices, 3 * i, 3 * i + 1, 3 * i + 2, nWindType, bDropPositive,
                            bMark, pCutPoints, pCutIndices);
    RemoveDeletedIndices(vecIndices);
}

void ApplyStitchVertexEdits(CStitchNode& node, CSkin& skin, int nGroup, int nLod)
{
    CVertexEditor* pEditor = node.GetVertexEditor(nGroup, nLod, true);
    if (pEditor == nullptr)
        return;
    // An editor made a moment ago, or one that was never edited, loses nothing when it starts over.
    const bool bHadEdits = pEditor->m_bEdited;
    // The edited flag is read before this call because Update may reset the editor. The message
    // appears only when Update returns true and there were edits to lose.
    if (pEditor->Update(&node, &skin, nGroup, nLod) && bHadEdits)
        node.ReportStitchMessage(c_nStealMessageEditsLost);
    pEditor->ApplyMoveEdits();
    pEditor->ApplyRotationEdits();
}

// Call this once the skin has its final vertices, as the hand edits are applied to them. The UV
// area that the parent reports is dropped; only the material id is kept.
void FinishStolenSkin(CStitchNode& node, CNode& parentMesh, CSkin& skin, int nLod)
{
    int nUvArea = -10;
    node.m_nStolenMaterialId = parentMesh.GetMaterialForProperty(parentMesh.GetSegmentPropertyIndex(), nUvArea);
    ApplyStitchVertexEdits(node, skin, 0, nLod);
}

void ComputeStealWeldTolerances(const CStitchNode& node, const std::vector<SSkinVertex>& vecVertices,
                                 float& fPositionTolerance, float& fUvTolerance)
{
    using namespace StitchProperty;
    // Half the smallest spacing at scale 1: vertices no closer than 0.04 give a tolerance of 0.02,
    // which keeps separate neighbours apart. A scale above 2 takes the tolerance past that
    // spacing.
    fPositionTolerance = FindSmallestVertexDistance(vecVertices, c_fStealSpacingFloor) * 0.5f *
                         node.GetFloat(eWeldScalePosition);
    fUvTolerance = node.GetFloat(eWeldScaleUv) * c_fStealUvToleranceUnit;
}

// Tells whether the skin has been rebuilt since the steal: every recorded place must still hold
// three zeros. A single nonzero corner, or a record beyond the end of the indices, means that the
// records no longer describe this skin. An empty list gives false.
bool IsStitchTakenBack(const CSkin& skin, const std::vector<SStitchTakenTriangle>& vecTaken)
{
    for (const SStitchTakenTriangle& sTaken : vecTaken)
    {
        if (sTaken.m_uiPosition + 2 >= skin.m_uiNumIndices)
            return true;
        const uint32_t* p = skin.m_pIndices + sTaken.m_uiPosition;
        if (p[0] != 0 || p[1] != 0 || p[2] != 0)
            return true;
    }
    return false;
}

void PutBackTakenTriangles(CSkin& skin, const std::vector<SStitchTakenTriangle>& vecTaken)
{
    // The sum is widened to 64 bits so that a large position cannot wrap round and pass the test.
    // Records that do not fit are skipped.
    for (const SStitchTakenTriangle& sTaken : vecTaken)
        if (static_cast<uint64_t>(sTaken.m_uiPosition) + 3 <= skin.m_uiNumIndices)
            std::copy(sTaken.m_auiCorners, sTaken.m_auiCorners + 3, skin.m_pIndices + sTaken.m_uiPosition);
}

// All or nothing: on a rebuilt skin the old corners would overwrite new triangles, so nothing is
// written. The list is emptied in both cases, so that each record is used at most once.
void GiveBackTakenTriangles(CSkin& skin, std::vector<SStitchTakenTriangle>& vecTaken)
{
    if (!IsStitchTakenBack(skin, vecTaken))
        PutBackTakenTriangles(skin, vecTaken);
    vecTaken.clear();
}

// Measures against two planes: height and distance from the axis refer to the blend plane, while
// the clip plane only decides whether a removed triangle is kept in the patch. The parent is
// edited in place, pTaken is appended to and not cleared, and the result counts kept and dropped
// triangles alike.
int SelectAxisPatch(CStitchNode& node, CSkin& parent, std::vector<SSkinVertex>& vecVertices,
                    std::vector<uint32_t>& vecIndices, std::vector<SStitchTakenTriangle>* pTaken)
{
    using namespace StitchProperty;
    const float S = node.GetFloat(eClearance) * node.m_fMaxRadius;
    const float V = node.GetFloat(eClearanceSpread) / 10.0f;
    CStolenPatch patch(parent);
    int nRemoved = 0;
    // Rounds down to whole triangles: 10 indices give an end of 9, so a trailing partial triangle
    // is never read.
    const uint32_t uiEnd = parent.m_uiNumIndices / 3 * 3;
    for (uint32_t k = 0; k < uiEnd; k += 3)
    {
        const uint32_t* pTriangle = parent.m_pIndices + k;
        if (!IsStealableTriangle(pTriangle, parent.m_uiNumVertices))
            continue;
        float ag[3];
        float ad[3];
        int nAbove = 0;
        int nAboveClip = 0;
        for (int c = 0; c < 3; ++c)
        {
            const OxaVec3 v = parent.m_pVertices[pTriangle[c]].in_vPosition.GetXYZ();
            ag[c] = StealPlaneValue(node.m_planeBlend, v);
            ad[c] = StealRadialDistance(node.m_planeBlend, v, ag[c], node.m_vAxisStart);
            nAbove += ag[c] > 0.0f ? 1 : 0;
            nAboveClip += StealPlaneValue(node.m_planeClip, v) > 0.0f ? 1 : 0;
        }
        // Triangles entirely on or below the blend plane stay with the parent.
        if (nAbove == 0)
            continue;
        bool bInCylinder = true;
        bool bInFlare = true;
        for (int c = 0; c < 3; ++c)
        {
            // Two tests, each of which all three corners must pass. With S = 3 and V = 0.4, a
            // corner 5 above the plane may be 3 from the axis for the cylinder, but anything under
            // 3 + 5 * 3 * 0.4 = 9 for the flare.
            bInCylinder = bInCylinder && ad[c] <= S;
            bInFlare = bInFlare && ad[c] < S + ag[c] * S * V;
        }
        if (!bInCylinder && !bInFlare)
            continue;
        // pTriangle points into the live indices, so the corners must be recorded before either
        // branch below zeroes them.
        if (pTaken != nullptr)
            pTaken->push_back({k, {pTriangle[0], pTriangle[1], pTriangle[2]}});
        // Only triangles in the cylinder that are not wholly above the clip plane go into the
        // patch. Those in the flare alone, or entirely beyond the clip plane, vanish from the
        // parent without a copy.
        if (bInCylinder && nAboveClip < 3)
            patch.Take(k);
        else
            parent.m_pIndices[k] = parent.m_pIndices[k + 1] = parent.m_pIndices[k + 2] = 0;
        ++nRemoved;
    }
    vecVertices = patch.CopyVertices();
    vecIndices = std::move(patch.m_vecIndices);
    return nRemoved;
}

// Works in two passes: a parallel one that only classifies, then a serial one that collapses and
// copies. The copies are clipped at the clip plane, stored in the record's stolen skin and
// hand-edited, and the cut points are read back last.
void StealToBlend(CStitchNode& node, SStitchLodGeometry& sRecord, int nLod, CNode& parentMesh)
{
    using namespace StitchProperty;
    AssertSerialSteal(node);
    if (!node.m_bStitchValid)
        return;
    CSkin* pSkin = FindStitchSkin(node, parentMesh, nLod, false);
    if (pSkin == nullptr)
        return;
    // Without rings there is no blend region to test against, so the stitch is invalid rather than
    // stolen by radius alone.
    if (node.m_vecSpineRings.empty())
    {
        node.SetStitchValid(false);
        return;
    }
    CSkin& parent = *pSkin;
    // A placement again on a parent skin that was not built afresh first gets back what the last level-0 steal
    // collapsed in it: the steal then sees the whole surface once.
    if (nLod == 0)
        GiveBackTakenTriangles(parent, node.m_vecBakeTaken);
    SBlendStealShape sShape;
    sShape.m_pRings = &node.m_vecSpineRings;
    sShape.m_vecPlane = node.m_planeClip;
    sShape.m_vecCentre = node.m_vAxisEnd;
    // The same property serves twice: as the widening handed to the ring test, and as the factor
    // on the largest radius in the line below.
    sShape.m_fClearance = node.GetFloat(eClearance);
    sShape.m_fRadius = sShape.m_fClearance * node.m_fMaxRadius;
    sShape.m_fSpread = node.GetFloat(eClearanceSpread) / 10.0f;

    // The classification reads the parent and writes one flag per triangle.
    const auto nTriangles = static_cast<int64_t>(parent.m_uiNumIndices / 3);
    // Starting at "leave" covers the triangles the loop skips as collapsed or out of range. Each
    // thread writes bytes of its own, which a packed std::vector<bool> would not allow.
    std::vector<uint8_t> vecClass(static_cast<size_t>(nTriangles), eStealLeave);
    const SSkinVertex* pVertices = parent.m_pVertices;
    const uint32_t* pIndices = parent.m_pIndices;
    const uint32_t uiVertices = parent.m_uiNumVertices;
    uint8_t* pClass = vecClass.data();
#pragma omp parallel for schedule(static) if (!omp_in_parallel())
    for (int64_t t = 0; t < nTriangles; ++t)
    {
        const uint32_t* pTriangle = pIndices + 3 * t;
        if (IsStealableTriangle(pTriangle, uiVertices))
            pClass[t] = ClassifyBlendTriangle(sShape, pVertices, pTriangle);
    }

    // This pass is serial because vertices are numbered by first appearance and the parent's
    // indices change. Going in triangle order gives the same patch for any number of threads.
    CStolenPatch patch(parent);
    for (int64_t t = 0; t < nTriangles; ++t)
    {
        const auto k = static_cast<uint32_t>(3 * t);
        const uint8_t ucClass = vecClass[static_cast<size_t>(t)];
        // Recorded before the collapse, while the corners are still in place, and at level 0 only,
        // the level whose triangles are given back on the next placement.
        if (nLod == 0 && (ucClass == eStealRemove || ucClass == eStealTake))
            node.m_vecBakeTaken.push_back({k, {parent.m_pIndices[k], parent.m_pIndices[k + 1], parent.m_pIndices[k + 2]}});
        if (ucClass == eStealRemove)
            parent.m_pIndices[k] = parent.m_pIndices[k + 1] = parent.m_pIndices[k + 2] = 0;
        else if (ucClass == eStealTake)
            patch.Take(k);
    }

    std::vector<SSkinVertex> vecVertices = patch.CopyVertices();
    std::vector<uint32_t>& vecIndices = patch.m_vecIndices;
    std::vector<uint32_t> vecCut;
    sRecord.m_vecChildCutPoints.clear();
    ClipStolenTriangles(node.m_planeClip, vecVertices, vecIndices, StealWindType(node), true, true,
                        &sRecord.m_vecChildCutPoints, &vecCut);
    // Without sorting, only runs of equal neighbours shrink, 4,4,7 to 4,7, and the order in which
    // the cut was found is kept.
    vecCut.erase(std::unique(vecCut.begin(), vecCut.end()), vecCut.end());

    // Sized after the clip so that vertices added by it also get an entry; each carries its
    // texture coordinates along in vecAux0.
    std::vector<SSkinVertexData> vecExtras(vecVertices.size());
    for (size_t i = 0; i < vecVertices.size(); ++i)
        vecExtras[i].vecAux0 = OxaVec2(vecVertices[i].in_vTexCoords.x, vecVertices[i].in_vTexCoords.y);
    SetGeometryVertices(sRecord.m_skinStolen, vecVertices, vecIndices, &vecExtras);
    FinishStolenSkin(node, parentMesh, sRecord.m_skinStolen, nLod);
    // Where the hand edits left the cut vertices, so that the loop detection finds them in the skin.
    CollectCutPositions(sRecord.m_skinStolen, vecCut, sRecord.m_vecChildCutPoints);
}

void CStitchNode::StealBandRegion(SStitchLodGeometry& sRecord, CNode& parentMesh, int nLod)
{
    using namespace StitchProperty;
    AssertSerialSteal(*this);
    if (!m_bStitchValid)
        return;
    CSkin* pSkin = FindStitchSkin(*this, parentMesh, nLod, false);
    if (pSkin == nullptr)
        return;
    if (GetFloat(eBlendHeight) * m_fMaxRadius < 0.0f)
    {
        SetStitchValid(false);
        return;
    }
    std::vector<SSkinVertex> vecVertices;
    std::vector<uint32_t> vecIndices;
    // The records are added to those already in m_vecBandParentTaken; GiveBackBandTriangles is
    // what returns and empties them.
    const int nRemoved =
        SelectAxisPatch(*this, *pSkin, vecVertices, vecIndices, nLod == 0 ? &m_vecBandParentTaken : nullptr);
    // The region is stored here uncut, before the clips and welds below change both vectors.
    SetGeometryVertices(m_skinParentRegion, vecVertices, vecIndices, nullptr);

    const bool bBand = m_eStyle == eStyleBand;
    const int nWindType = StealWindType(*this);
    std::vector<uint32_t> vecCut;
    sRecord.m_vecParentCutPoints.clear();
    // Only the Band style collects the cut along the blend plane; other styles pass no lists, and
    // their cut points were cleared above.
    ClipStolenTriangles(m_planeBlend, vecVertices, vecIndices, nWindType, bBand, true,
                        bBand ? &sRecord.m_vecParentCutPoints : nullptr, bBand ? &vecCut : nullptr);
    float fPositionTolerance = 0.0f;
    float fUvTolerance = 0.0f;
    ComputeStealWeldTolerances(*this, vecVertices, fPositionTolerance, fUvTolerance);
    // vecCut goes through both welds because its entries are used at the end as vertex numbers of
    // the finished skin. The tolerances come from the first cut and are reused after the second.
    WeldSkinVertices(vecVertices, vecIndices, &vecCut, fPositionTolerance, fUvTolerance);
    ClipStolenTriangles(m_planeClip, vecVertices, vecIndices, nWindType, true, false, nullptr, nullptr);
    WeldSkinVertices(vecVertices, vecIndices, &vecCut, fPositionTolerance, fUvTolerance);
    SetGeometryVertices(sRecord.m_skinStolen, vecVertices, vecIndices, nullptr);

    // The argument is the number of triangles taken or collapsed in the parent, not a level of
    // detail.
    parentMesh.SetMeshLod(nRemoved);
    FinishStolenSkin(*this, parentMesh, sRecord.m_skinStolen, nLod);
    CollectCutPositions(sRecord.m_skinStolen, vecCut, sRecord.m_vecParentCutPoints);
}

// Asks the neighbours directly instead of through FindStitchSkin, which would invalidate the
// stitch when one is unsuitable. The child may be null. Level 0 is queried because the steals here
// record only that level.
void CStitchNode::GiveBackBandTriangles(CNode& parentMesh, CNode* pChild)
{
    for (auto [pNeighbour, pTaken] : {std::pair{&parentMesh, &m_vecBandParentTaken}, {pChild, &m_vecBandChildTaken}})
    {
        CSkin* pBackup = nullptr;
        CSkin* pSkin = nullptr;
        if (pNeighbour != nullptr && pNeighbour->CanBeStitched())
            pNeighbour->GetStitchSkins(0, pBackup, pSkin);
        // With no skin to return them to, the records are dropped, so they cannot be applied later
        // to a different neighbour.
        if (pSkin != nullptr)
            GiveBackTakenTriangles(*pSkin, *pTaken);
        else
            pTaken->clear();
    }
}

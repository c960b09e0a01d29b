// The knot's ring families of one level of detail: the shape parameters and the noise of a computation, the
// outer rings (the bulge out of the parent's surface with its lip), the inner rings (the funnel down into the
// knot), the core rings (the disc that closes it), and the grid-to-skin step all three share.
#include "nodes/KnotNode/KnotNode.h"

#include "assets/Assets.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchNode.h"
#include "nodes/BranchNode/BranchTiling.h"
#include "nodes/core/MeshBudget.h"
#include "nodes/core/NodeEdit.h"
#include "nodes/core/SeasonMaterialLookup.h"
#include "nodes/core/VertexEditor.h"
#include "oxacommon/CheckedConversion.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/RandomTable.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace
{
// Turns the node's property values into the three textured skins of one level of detail.
// BuildShape and BuildNoise prepare the inputs; each family builder then computes a grid of
// pattern points, puts them on the parent's skin with PlaceOnParentSkin, lifts them and hands the
// grid to GridToSkin, before hand edits and the split by parent areas. The outer builder must run
// first, because it writes the U range, U span and core centre that are passed on. Neighbouring
// families meet because they use matching formulas at their shared edge. A failure empties all
// three skins of the level.
constexpr float c_fKnotPi = std::numbers::pi_v<float>;
constexpr float c_fKnotTwoPi = 2.0f * std::numbers::pi_v<float>;
constexpr float c_fKnotDegToRad = c_fKnotPi / 180.0f;
constexpr int c_nKnotStyleMatchTrunk = 0;
constexpr int c_nKnotStyleRing = 1;

OxaVec3 KnotPosition(const SSkinVertex& v)
{
    return v.in_vPosition.GetXYZ();
}

void SetKnotPosition(SSkinVertex& v, const OxaVec3& p)
{
    // The fourth component is carried over, so moving a vertex does not disturb what is stored
    // there.
    v.in_vPosition = OxaVec4(p.x, p.y, p.z, v.in_vPosition.w);
}

bool IsKnotFinite(const OxaVec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The parent's texture-U period, from the U of the first and last vertex of the parent ring a hit lies on.
float KnotUPeriod(const SSkinVertexData& sData)
{
    const float fPeriod = sData.vecAux1.y - sData.vecAux1.x;
    // Zero stands for no usable period, and the callers then skip unwrapping. The sign is kept, so
    // a parent whose U falls around the ring gives a negative period.
    return std::isfinite(fPeriod) ? fPeriod : 0.0f;
}

// Normalized, or zero for a zero vector.
OxaVec3 KnotUnit(const OxaVec3& v)
{
    const float fLength = v.Length();
    // The comparison is also false for a NaN length, so a NaN vector becomes zero as well instead
    // of spreading into the frames.
    return fLength > 0.0f ? v * (1.0f / fLength) : OxaVec3(0.0f, 0.0f, 0.0f);
}

void SetKnotFrame(SSkinVertex& v, const OxaVec3& n, const OxaVec3& b, const OxaVec3& t)
{
    // The fourth components of normal and binormal are kept. BuildOuterRings stores the parent
    // branch's scalar in the binormal's, and it must survive the new frame.
    v.in_vNormal = OxaVec4(n.x, n.y, n.z, v.in_vNormal.w);
    v.in_vBinormal = OxaVec4(b.x, b.y, b.z, v.in_vBinormal.w);
    v.in_vTangent = t;
}

// Whether a noise coordinate stays where the noise's lattice arithmetic is defined (its cells are whole numbers).
bool IsKnotNoiseCoordinate(const SKnotNoise& sNoise, float x)
{
    // The test is on the scaled coordinate. At the frequency 1.4 that BuildNoise sets, coordinates
    // up to about 714 million pass, and the product still fits a 32-bit cell number.
    return std::isfinite(x) && std::fabs(x * sNoise.m_sNoise.m_fFrequency) < 1.0e9f;
}

// The noise at a point, or NaN where a coordinate (from a scale a file can hold) leaves the lattice.
float KnotNoise2(const SKnotNoise& sNoise, float x, float y)
{
    // The NaN is meant to travel. NaN times 0 is still NaN, so even a zero amount or weight does
    // not hide it, and the builders' finite checks on u, w and the position then abandon the
    // level.
    if (!IsKnotNoiseCoordinate(sNoise, x) || !IsKnotNoiseCoordinate(sNoise, y))
        return std::numeric_limits<float>::quiet_NaN();
    return EvaluateNoise(sNoise.m_sNoise, x, y);
}

float KnotNoise3(const SKnotNoise& sNoise, const OxaVec3& p)
{
    if (!IsKnotNoiseCoordinate(sNoise, p.x) || !IsKnotNoiseCoordinate(sNoise, p.y) ||
        !IsKnotNoiseCoordinate(sNoise, p.z))
        return std::numeric_limits<float>::quiet_NaN();
    return EvaluateNoise(sNoise.m_sNoise, p.x, p.y, p.z);
}

// Bilinear map of every (u, v) of the skin into the UV area's corners (1 at (0, 0), 2 at (1, 0), 3 at (1, 1),
// 4 at (0, 1)) when the area names one of the material's areas.
void MapKnotSkinIntoArea(CTreeModel* pModel, CSkin& skin, int32_t nMaterial, int32_t nUvArea)
{
    if (nUvArea == -10 || nUvArea < 0 || pModel == nullptr)
        return;
    std::vector<SUVArea> vecAreas;
    pModel->GetAssets().GetUVAreas(nMaterial, vecAreas);
    // An index past the material's list leaves the texture coordinates unchanged, which can happen
    // when a stored choice outlives the area it named.
    if (static_cast<size_t>(nUvArea) >= vecAreas.size())
        return;
    const SUVArea& s = vecAreas[static_cast<size_t>(nUvArea)];
    CSkin::MapTexCoordsIntoQuad(skin, OxaVec2(s.Corner0X, s.Corner0Y), OxaVec2(s.Corner1X, s.Corner1Y),
                                OxaVec2(s.Corner2X, s.Corner2Y), OxaVec2(s.Corner3X, s.Corner3Y));
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Shape, noise and the shared steps.

void CKnotNode::BuildShape(SKnotShape& s) const
{
    s = SKnotShape();
    const CNode* pParent = GetParentNode();
    // Without a growth record the scale is 1. A fresh record holds 0, so the knot has no size
    // until a growth pass sets the scale.
    const float gs = m_pGrowth != nullptr ? m_pGrowth->m_fScale : 1.0f;
    const float pr = m_fAttachRadius;
    const float fParentLength = pParent != nullptr ? pParent->GetLength() : 0.0f;
    const float fSize = GetEffectiveFloat(eKnotRecordOuterSize);
    const float fOffset = GetEffectiveFloat(eKnotRecordOuterOffset);
    const float fInnerSize = GetEffectiveFloat(eKnotRecordInnerSizePercent);
    const float fCoreSize = GetEffectiveFloat(eKnotRecordCoreSizePercent);
    const float fCoreOffset = GetEffectiveFloat(eKnotRecordCoreOffset);

    s.m_fParentRadius = pr;
    // The radius is a fraction of a turn around the parent, not a length; further down it is
    // multiplied by the parent radius and two pi where a length is needed. A size of 0.4 gives 0.1
    // of a turn at full growth.
    s.m_fRadius = fSize * 0.25f * gs;
    const float R = s.m_fRadius;
    // The floor of one percent of the parent radius keeps a zero or negative offset from putting
    // the rings level with or below the parent's surface. With a parent radius of 2 and offset 0
    // the result is 0.02 at full growth.
    s.m_fOuterOffset = std::max(fOffset * R * pr, 0.01f * pr) * gs;
    s.m_fOuterScale = GetEffectiveFloat(eKnotRecordOuterScale);
    s.m_fLip = GetEffectiveFloat(eKnotRecordOuterLip) * pr * 0.025f;
    // The record counts in half turns: 0.5 becomes 90 degrees.
    s.m_fRotation = GetEffectiveFloat(eKnotRecordOuterRotation) * 180.0f;
    s.m_fOuterShapeAmount = GetEffectiveFloat(eKnotRecordOuterNoiseShapeAmount);
    s.m_fOuterShapeScale = GetEffectiveFloat(eKnotRecordOuterNoiseShapeScale);
    s.m_fOuterOffsetAmount = GetEffectiveFloat(eKnotRecordOuterNoiseOffsetAmount);
    s.m_fOuterOffsetScale = GetEffectiveFloat(eKnotRecordOuterNoiseOffsetScale);
    s.m_fInnerRadius = fInnerSize * R;
    // The clamp keeps the funnel from growing wider than the opening and from mirroring, because
    // this value multiplies the w coordinate in the builders.
    s.m_fInnerScale = std::clamp(GetEffectiveFloat(eKnotRecordInnerScale), 0.0f, 1.0f);
    s.m_fInnerShapeAmount = GetEffectiveFloat(eKnotRecordInnerNoiseShapeAmount);
    s.m_fInnerShapeScale = GetEffectiveFloat(eKnotRecordInnerNoiseShapeScale);
    s.m_fOverlap = GetEffectiveFloat(eKnotRecordInnerOverlap);
    s.m_fCoreSize = fCoreSize;
    s.m_fCoreRadius = fInnerSize * R * fCoreSize;
    // The core offset is measured from the outer offset, with the same floor. With R 0.1, parent
    // radius 1 and outer offset 1, a core value of -0.5 gives 0.05, while -2 would give -0.1 and
    // is raised to 0.01.
    s.m_fCoreOffset = std::max(R * fCoreOffset * pr + fOffset * R * pr, 0.01f * pr) * gs;
    s.m_fCoreShapeAmount = GetEffectiveFloat(eKnotRecordCoreNoiseShapeAmount);
    s.m_fCoreShapeScale = GetEffectiveFloat(eKnotRecordCoreNoiseShapeScale);
    s.m_fCoreOffsetAmount = GetEffectiveFloat(eKnotRecordCoreNoiseOffsetAmount);
    s.m_fCoreOffsetScale = GetEffectiveFloat(eKnotRecordCoreNoiseOffsetScale);
    const float fAcross = (s.m_fInnerRadius - s.m_fCoreRadius) * pr * c_fKnotTwoPi * gs;
    const float fDown = s.m_fOuterOffset - s.m_fCoreOffset;
    // The straight length of the funnel wall, from its width across the parent and its height
    // difference. It scales the curvature below, so a bend keeps its proportion when the knot is
    // resized.
    s.m_fSlant = std::sqrt(fAcross * fAcross + fDown * fDown);
    s.m_fCurvature = GetEffectiveFloat(eKnotRecordInnerCurvature) * s.m_fSlant;
    // Converts the pattern's u into a fraction of the parent's length, so that u and w cover
    // comparable distances on the surface. With parent radius 0.5 and length 10 it is about 0.37.
    // A parent without length gives 0 instead of a division by zero.
    s.m_fLengthFactor = fParentLength > 0.0f ? pr * c_fKnotTwoPi * 1.18f / fParentLength * gs : 0.0f;
    // Hand edits are added to the generated placement and do not replace it, so a regenerated knot
    // keeps its relative shift.
    s.m_fAlong = m_fAbsoluteStartPercent + GetPlacementOffset(ePlacementEditPosition);
    s.m_fAround = m_fAngleStartPercent + GetPlacementOffset(ePlacementEditRotation);
}

void CKnotNode::BuildNoise(SKnotNoise& sNoise) const
{
    // Starting from a fresh state means nothing from an earlier computation leaks in: the same
    // seed gives the same noise.
    sNoise = SKnotNoise();
    FastNoiseLite& n = sNoise.m_sNoise;
    const int nSeed = GetNodeEffectiveInt(*this, eKnotRecordOuterNoiseSeed);
    n.m_nSeed = nSeed;
    n.m_fFrequency = 1.4f;
    n.m_eNoiseType = NOISE_VALUE_CUBIC;
    n.m_eRotationType3D = 0;
    n.m_eTransformType3D = NOISE_TRANSFORM_NONE;
    n.m_eFractalType = FRACTAL_NONE;
    n.m_nOctaves = 3;
    n.m_fLacunarity = 2.0f;
    n.m_fGain = 0.5f;
    n.m_fWeightedStrength = 0.0f;
    n.m_fPingPongStrength = 2.0f;
    // This must match the octaves and gain above: three octaves at gain 0.5 sum to 1 + 0.5 + 0.25
    // = 1.75. The fields are written directly, so nothing recomputes it when those two are
    // changed.
    n.m_fFractalBounding = 1.0f / 1.75f;
    n.m_eCellularDistanceFunction = CELLULAR_DISTANCE_EUCLIDEAN_SQ;
    n.m_eCellularReturnType = CELLULAR_RETURN_DISTANCE;
    n.m_fCellularJitterModifier = 1.0f;
    n.m_eDomainWarpType = 0;
    n.m_fDomainWarpAmp = 1.0f;
    // The offsets A and B, in stream order from the seed's start.
    unsigned uiCursor = RandomTableStart(static_cast<unsigned>(nSeed));
    float af[6];
    // The draws advance one cursor, so their order is part of the result. Drawing B before A, or
    // adding a draw in between, would change the shape of knots with an existing seed.
    for (float& f : af)
        f = 200.0f * RandomTableDraw(uiCursor) - 100.0f;
    sNoise.m_vecOffsetA = OxaVec3(af[0], af[1], af[2]);
    sNoise.m_vecOffsetB = OxaVec3(af[3], af[4], af[5]);
}

// The model's resolution is the x at which the resolution curve is read, and the LOD fraction is
// the x for the slice curve. Both factors scale the slice record plus one.
int CKnotNode::SliceCount(float fLodFraction) const
{
    CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    const float fResolution = ProfileValue(eKnotRecordSegmentsResolution, pModel != nullptr ? pModel->m_fResolution : 0.0f);
    // Worked out in double, so adding 1 to the largest integer cannot overflow. A record of 15
    // with curve values 1 and 0.5 gives 16 * 0.5 = 8 slices.
    const double d = (static_cast<double>(GetNodeEffectiveInt(*this, eKnotRecordSegmentsSlices)) + 1.0) *
                     static_cast<double>(fResolution) *
                     static_cast<double>(ProfileValue(eKnotRecordDynamicLODSliceSegments, fLodFraction));
    if (d > static_cast<double>(c_nMaxSlices) && !m_bBudgetWarned && g_pSysApp != nullptr)
    {
        // The flag is shared with RingCount and FitsBudget, so one oversized knot prints one
        // warning and not one from each check. It is set through a cast because counting is
        // otherwise a const query.
        const_cast<CKnotNode*>(this)->m_bBudgetWarned = true;
        g_pSysApp->Print("<warning>%s: the knot asks for %.0f slices; it is held to %d.\n", GetName().c_str(), d,
                         c_nMaxSlices);
    }
    // The last slice lies on the first, so four slices make three distinct corners, the fewest
    // that enclose an area. The minimum also keeps the divisor nSlices - 1 in the builders above
    // zero.
    return std::max(4, CheckedFloatToInt(std::trunc(d), 0, c_nMaxSlices));
}

int CKnotNode::RingCount(int nRingsRecord, float fLodFraction) const
{
    CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    const float fResolution = ProfileValue(eKnotRecordSegmentsResolution, pModel != nullptr ? pModel->m_fResolution : 0.0f);
    const double d = (static_cast<double>(GetNodeEffectiveInt(*this, nRingsRecord)) + 1.0) *
                     static_cast<double>(fResolution) *
                     static_cast<double>(ProfileValue(eKnotRecordDynamicLODRingSegments, fLodFraction));
    if (d > static_cast<double>(c_nMaxRings) && !m_bBudgetWarned && g_pSysApp != nullptr)
    {
        const_cast<CKnotNode*>(this)->m_bBudgetWarned = true;
        g_pSysApp->Print("<warning>%s: the knot asks for %.0f rings; it is held to %d.\n", GetName().c_str(), d,
                         c_nMaxRings);
    }
    // Two rings are the fewest that form a strip of triangles, and they keep the divisor nRings -
    // 1 in the builders from being zero.
    return std::max(2, CheckedFloatToInt(std::trunc(d), 0, c_nMaxRings));
}

bool CKnotNode::FitsBudget(int nRings, int nSlices)
{
    // Multiplied in 64 bits so that the comparison sees the true product, whatever counts are
    // passed in.
    const int64_t nVertices = static_cast<int64_t>(nRings) * static_cast<int64_t>(nSlices);
    if (nVertices <= c_nMaxNodeMeshVertices)
        return true;
    if (!m_bBudgetWarned && g_pSysApp != nullptr)
        g_pSysApp->Print("<warning>%s: the knot would need %lld vertices, more than %lld; it is left out.\n",
                         GetName().c_str(), static_cast<long long>(nVertices),
                         static_cast<long long>(c_nMaxNodeMeshVertices));
    // Set even when there was no application object to print to, which silences the count warnings
    // as well.
    m_bBudgetWarned = true;
    return false;
}

bool CKnotNode::HasUsableParent() const
{
    CNode* pParent = GetParentNode();
    // The length test matters because position along the parent is a fraction of its length; at
    // zero length the pattern would have no extent in that direction.
    return pParent != nullptr && pParent->GetSurfaceNode() != nullptr && pParent->GetLength() > 0.0f;
}

bool CKnotNode::PlaceOnParentSkin(const SKnotShape& sShape, float w, float u, float fLodFraction, bool bHinted,
                                  SSkinVertex& sVertex, SSkinVertexData& sData, OxaVec3& vecOutward)
{
    CNode* pParent = GetParentNode();
    if (pParent == nullptr)
        return false;
    const float a = sShape.m_fRotation * c_fKnotDegToRad;
    const float ca = std::cos(a), sa = std::sin(a);
    // The pattern point is rotated first, then u is scaled by the length factor, and the knot's
    // own position is added last. At 90 degrees, w = 0.1 and u = 0 leave the angle unchanged and
    // add 0.1 times the length factor to the position along.
    const float fAngle = ca * w - sa * u + sShape.m_fAround;
    const float fAlong = (sa * w + ca * u) * sShape.m_fLengthFactor + sShape.m_fAlong;
    OxaVec3 Q;
    OxaMatrix3 F;
    OxaMatrix3 matAttach;
    float fDistance = 0.0f;
    float fRadius = 0.0f;
    if (!std::isfinite(fAngle) || !std::isfinite(fAlong) ||
        !pParent->EvaluateFrame(-1, Q, F, matAttach, fDistance, fAlong, fAngle, fRadius, nullptr, m_uiSeedId,
                                m_pGenerator, 0))
        return false;
    const OxaVec3 vecAxis = F.GetColumn(1);
    if (!IsKnotFinite(Q) || !IsKnotFinite(vecAxis))
        return false;
    // The query leaves the fourth binormal component and the LOD position as they are.
    const float fB4 = sVertex.in_vBinormal.w;
    const OxaVec4 vecLod = sVertex.in_vLodData;
    // The ray starts five parent radii outside and is shot back along the frame's axis, so it
    // meets the outside of the skin first, even where the real skin bulges beyond the ideal
    // radius.
    const OxaVec3 vecOrigin = Q + vecAxis * (5.0f * sShape.m_fParentRadius);
    // Hinted calls pass the surface hint kept in the node and a distance of 1.5 parent radii; the
    // others pass no hint and -1. The inner and core builders use the hint, the outer ring loop
    // does not.
    if (!pParent->RayCastAttach(vecOrigin, -vecAxis, sVertex, sData, m_uiSeedId, bHinted ? &m_nSurfaceHint : nullptr,
                                fLodFraction, bHinted ? 1.5f * sShape.m_fParentRadius : -1.0f))
        return false;
    sVertex.in_vBinormal.w = fB4;
    sVertex.in_vLodData = vecLod;
    // Callers lift along the evaluated frame's axis and not along the hit normal, so facets of the
    // parent's mesh do not make neighbouring vertices diverge.
    vecOutward = vecAxis;
    return IsKnotFinite(KnotPosition(sVertex));
}

void CKnotNode::AbandonLevel(SKnotLod& sLod)
{
    // Families of this level that were already built are emptied too, so a knot is never left
    // with, for example, an outer bulge and no funnel.
    SetState(c_uiStateValidPosition, false);
    sLod.Empty();
}

void CKnotNode::AbandonNonFinite(SKnotLod& sLod)
{
    if (!m_bNoiseWarned && g_pSysApp != nullptr)
        g_pSysApp->Print("<warning>%s: the knot's noise or its parent's frames are not finite; it is left out.\n",
                         GetName().c_str());
    // The flag only limits the message; the level is abandoned on every call.
    m_bNoiseWarned = true;
    AbandonLevel(sLod);
}

void CKnotNode::FailBuild(SKnotLod& sLod, float fAlong, bool bByPosition)
{
    // The level is abandoned before the message is chosen, so the state is right even when there
    // is no generator to report to.
    AbandonLevel(sLod);
    int32_t nMessage = c_nMessageParentDeformed;
    // A knot at 0.9 along the parent reports too high, one at 0.1 too low. From 0.25 to 0.75 the
    // ends of the parent are an unlikely cause, so the deformed-parent message stays, as it does
    // for a failed centre ray.
    if (bByPosition && fAlong > 0.75f)
        nMessage = c_nMessageTooHigh;
    else if (bByPosition && fAlong < 0.25f)
        nMessage = c_nMessageTooLow;
    if (m_pGenerator != nullptr)
        ReportMessage(&m_pGenerator->m_sMessageCollector, nMessage, static_cast<CGrovanithBaseObject*>(this));
}

void CKnotNode::ClearSplitFamily(SKnotLod& sLod, int nFamily)
{
    // Pieces take precedence over the single skin, so ones left from an earlier build would hide
    // the new geometry. The list object stays allocated and only its contents go.
    if (SKnotSkinList* pList = sLod.SplitFamily(nFamily))
        pList->Clear();
    if (nFamily == 0 && sLod.m_pSplitOuterMaterials != nullptr)
        sLod.m_pSplitOuterMaterials->clear();
}

void CKnotNode::StampGrowthAnchor(SSkinVertexData& sData) const
{
    // Outside the growth pass the three values stay as the ray cast left them.
    if ((m_uiKnotFlags & 1u) == 0 || m_pGrowth == nullptr)
        return;
    // Floats 9 to 11 of the record.
    sData.afNodeValues0[0] = m_pGrowth->m_vecAnchor.x;
    sData.afNodeValues0[1] = m_pGrowth->m_vecAnchor.y;
    sData.afNodeValues0[2] = m_pGrowth->m_vecAnchor.z;
}

// Runs after GridToSkin has filled the skin and before the split, so that the pieces are cut from
// the edited geometry.
void CKnotNode::ApplyVertexEdits(CSkin& skin, int nFamily, int nLevel)
{
    // Null means there are no hand edits for this family at this level, the usual case, and the
    // skin stays as generated.
    CVertexEditor* pExisting = GetVertexEditor(nFamily, nLevel, false);
    if (pExisting == nullptr)
        return;
    // Only an editor that held edits before this build can have lost them.
    if (pExisting->Update(this, &skin, nFamily, nLevel) && m_pGenerator != nullptr)
        ReportMessage(&m_pGenerator->m_sMessageCollector, c_nMessageVertexEditsLost,
                      static_cast<CGrovanithBaseObject*>(this));
    // The editor is brought in line with the rebuilt skin by Update above before its edits are
    // applied to that skin.
    pExisting->ApplyMoveEdits();
    pExisting->ApplyRotationEdits();
}

void CKnotNode::MapIntoUvArea(CSkin& skin, int32_t nMaterial, int32_t nUvArea) const
{
    MapKnotSkinIntoArea(m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr, skin, nMaterial, nUvArea);
}

void CKnotNode::SplitByParentAreas(SKnotLod& sLod, int nFamily, int32_t nMaterial, int32_t nUvArea)
{
    CNode* pParent = GetParentNode();
    CSkin* pSkin = sLod.Family(nFamily);
    const auto* pBranch = dynamic_cast<const CBranchNode*>(pParent);
    if (pSkin == nullptr)
        return;
    // A parent that is not a branch, a null parent, and a branch without patch data all take this
    // path, because the cast yields null for the first two.
    if (pBranch == nullptr || !pBranch->HasUvPatchRecord())
    {
        // Without a split the whole skin maps into the family's area (the outer family keeps the parent's).
        if (nFamily != 0)
            MapIntoUvArea(*pSkin, nMaterial, nUvArea);
        return;
    }
    std::unique_ptr<SKnotSkinList>& pList =
        nFamily == 0 ? sLod.m_pSplitOuter : nFamily == 1 ? sLod.m_pSplitInner : sLod.m_pSplitCore;
    if (pList == nullptr)
        pList = std::make_unique<SKnotSkinList>();
    // The previous pieces are deleted before the new ones are appended, otherwise rebuilding a
    // level would draw both sets.
    pList->Clear();
    // The full skin is passed as the source and remains in the level; GetGeometrySize still
    // measures it after a split.
    CSkin::SplitTriangles(*pSkin, GetModelWindType(), pList->m_vecSkins);
    if (nFamily == 0)
    {
        if (sLod.m_pSplitOuterMaterials == nullptr)
            sLod.m_pSplitOuterMaterials = std::make_unique<std::vector<SKnotPieceMaterial>>();
        // Emptied together with the pieces: entry k describes piece k, so both lists must be
        // filled in the same loop and order.
        sLod.m_pSplitOuterMaterials->clear();
    }
    for (CSkin* pPiece : pList->m_vecSkins)
    {
        if (nFamily == 0)
        {
            // An outer piece continues the parent's bark, so material and area come from the patch
            // under that piece. The inner and core pieces use their family's own material and area
            // throughout.
            const SBranchPatch sPatch = GetOwnerSegmentPatch(pParent, *pPiece);
            sLod.m_pSplitOuterMaterials->push_back({sPatch.m_nMaterialId, sPatch.m_nUvArea});
            MapIntoUvArea(*pPiece, sPatch.m_nMaterialId, sPatch.m_nUvArea);
        }
        else
            MapIntoUvArea(*pPiece, nMaterial, nUvArea);
    }
}

int32_t CKnotNode::ReadSeasonMaterial(int nRecord, int nSlot)
{
    int32_t nMaterial = 0, nSecond = 0;
    // The slot numbers the first entry of an auxiliary pair, so slot 0 passes entry 1 and slot 2
    // passes entry 3. The first entry of the pair is read separately in BeginRingFamily.
    GetSeasonMaterialForNode(m_pPropertyValues[nRecord], this, nRecord, m_aEdits, &m_anAux[nSlot + 1], nMaterial,
                             nSecond, true, nullptr);
    // A negative result, meaning no material, becomes 0, so later lookups get a valid number.
    return std::max(nMaterial, 0);
}

// ---------------------------------------------------------------------------------------------------------------
// Grid to skin.

void CKnotNode::GridToSkin(CSkin& skin, std::vector<SKnotRingRow>& vecGrid, uint32_t uiFlags, const float afURange[2])
{
    const int n = static_cast<int>(vecGrid.size());
    const int m = n > 0 ? static_cast<int>(vecGrid.front().m_vecVertices.size()) : 0;
    // Emptied before the early return, so an empty grid leaves an empty skin and not the geometry
    // of the previous build.
    SKnotLod::EmptySkin(skin);
    if (n == 0 || m == 0)
        return;
    const auto P = [&](int i, int j) { return KnotPosition(vecGrid[static_cast<size_t>(i)].m_vecVertices[static_cast<size_t>(j)]); };

    // 1. Frames. A kept first ring has the parent's frames as the hits interpolated them across a triangle: they
    // are made unit again.
    std::vector<bool> vecDegenerate(static_cast<size_t>(n), false);
    // Keeping the parent's normals on this ring lets the knot's base shade continuously into the
    // parent's surface.
    if ((uiFlags & c_uiKeepFirstRing) != 0)
        for (SSkinVertex& v : vecGrid.front().m_vecVertices)
            SetKnotFrame(v, KnotUnit(v.in_vNormal.GetXYZ()), KnotUnit(v.in_vBinormal.GetXYZ()), KnotUnit(v.in_vTangent));
    for (int i = (uiFlags & c_uiKeepFirstRing) != 0 ? 1 : 0; i < n; ++i)
    {
        std::vector<SSkinVertex>& vecRing = vecGrid[static_cast<size_t>(i)].m_vecVertices;
        for (int j = 0; j < m; ++j)
        {
            // Differences between both neighbours, one-sided at the ends because the index is
            // clamped. With five slices, vertex 0 uses P1 - P0 and vertex 4 uses P4 - P3; the seam
            // step averages the two.
            const OxaVec3 vecAlong = P(i, std::min(j + 1, m - 1)) - P(i, std::max(j - 1, 0));
            const OxaVec3 vecAcross = P(std::min(i + 1, n - 1), j) - P(std::max(i - 1, 0), j);
            // One coincident neighbour pair marks the whole ring. The negated comparison also
            // catches NaN lengths, and the rest of the ring is then skipped because step 3
            // overwrites its frames.
            if (!(vecAlong.Length() > 0.0f) || !(vecAcross.Length() > 0.0f))
                vecDegenerate[static_cast<size_t>(i)] = true;
            if (vecDegenerate[static_cast<size_t>(i)])
                continue;
            SSkinVertex& v = vecRing[static_cast<size_t>(j)];
            const OxaVec3 a = KnotUnit(vecAlong), c = KnotUnit(vecAcross);
            const OxaVec3 N = KnotUnit(Cross(a, c));
            // With grid tangents the binormal runs around the ring and the tangent across the
            // rings, matching texture coordinates that are laid out on the grid itself.
            if ((uiFlags & c_uiGridTangents) != 0)
                SetKnotFrame(v, N, a, c);
            else
            {
                // Here the texture still follows the parent, so the parent's binormal is kept as
                // far as possible: the two cross products leave its part perpendicular to the new
                // normal and a tangent at right angles to both.
                const OxaVec3 T = KnotUnit(Cross(v.in_vBinormal.GetXYZ(), N));
                SetKnotFrame(v, N, KnotUnit(Cross(N, T)), T);
            }
        }
        // The seam: the first and last vertex share their averaged frame.
        if (!vecDegenerate[static_cast<size_t>(i)] && m > 1)
        {
            SSkinVertex& f = vecRing.front();
            SSkinVertex& l = vecRing.back();
            const OxaVec3 N = KnotUnit(f.in_vNormal.GetXYZ() + l.in_vNormal.GetXYZ());
            const OxaVec3 B = KnotUnit(f.in_vBinormal.GetXYZ() + l.in_vBinormal.GetXYZ());
            const OxaVec3 T = KnotUnit(f.in_vTangent + l.in_vTangent);
            // First and last vertex sit at the same place but are separate because their texture
            // coordinates may differ. Without a common frame a lighting crease would show along
            // the seam.
            SetKnotFrame(f, N, B, T);
            SetKnotFrame(l, N, B, T);
        }
    }

    // 2. U into the range of ring 0.
    if ((uiFlags & c_uiWrapU) != 0)
    {
        const float fPeriod = KnotUPeriod(vecGrid.front().m_vecData.front());
        if (fPeriod != 0.0f)
            for (SKnotRingRow& sRow : vecGrid)
                for (SSkinVertex& v : sRow.m_vecVertices)
                {
                    // A hit beyond the parent's texture seam is off by one period. With period 1
                    // and the range 0.95 to 1.08, a hit at 0.05 becomes 1.05, so the triangles do
                    // not stretch back across the whole texture.
                    if (v.in_vTexCoords.x < afURange[0])
                        v.in_vTexCoords.x += fPeriod;
                    else if (v.in_vTexCoords.x > afURange[1])
                        v.in_vTexCoords.x -= fPeriod;
                }
    }

    // 3. The pole and the degenerate rings take the averaged frames of the ring before.
    const auto takeAverage = [&](int i) {
        // A ring collapsed to a point has no direction of its own. The average over the ring
        // before gives all its vertices one frame, so the tip shades evenly.
        OxaVec3 N(0.0f, 0.0f, 0.0f), B(0.0f, 0.0f, 0.0f), T(0.0f, 0.0f, 0.0f);
        for (const SSkinVertex& v : vecGrid[static_cast<size_t>(i - 1)].m_vecVertices)
        {
            N = N + v.in_vNormal.GetXYZ();
            B = B + v.in_vBinormal.GetXYZ();
            T = T + v.in_vTangent;
        }
        N = KnotUnit(N), B = KnotUnit(B), T = KnotUnit(T);
        for (SSkinVertex& v : vecGrid[static_cast<size_t>(i)].m_vecVertices)
            SetKnotFrame(v, N, B, T);
    };
    // Going upward matters: when two neighbouring rings are degenerate, the second copies the
    // frames the first has just received. Ring 0 has no ring before it, so the loop starts at 1.
    for (int i = 1; i < n; ++i)
        if (vecDegenerate[static_cast<size_t>(i)] || ((uiFlags & c_uiPoleAtEnd) != 0 && i == n - 1))
            takeAverage(i);

    // 4. The skin, ring by ring.
    skin.SetVertexCount(static_cast<uint32_t>(n * m));
    uint32_t q = 0;
    for (const SKnotRingRow& sRow : vecGrid)
        for (int j = 0; j < m; ++j, ++q)
        {
            // Vertices go in ring after ring, so vertex j of ring i lands at i * m + j. The index
            // code below relies on exactly this layout.
            skin.m_pVertices[q] = sRow.m_vecVertices[static_cast<size_t>(j)];
            skin.m_pVertices[q].in_vLodData.w = 1.0f;
            skin.m_pVertexData[q] = sRow.m_vecData[static_cast<size_t>(j)];
        }
    skin.m_uiNumVertices = static_cast<uint32_t>(n * m);

    // 5. Triangles, 6. quads.
    const uint32_t uiCells = static_cast<uint32_t>((n - 1) * (m - 1));
    // A grid of n rings by m slices has (n - 1) * (m - 1) cells, each with six triangle indices
    // and, when quads are wanted, four quad indices.
    skin.SetTriangleIndexCount(uiCells * 6);
    CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    const bool bQuads = pModel != nullptr && pModel->m_bQuadBranches;
    if (bQuads)
        skin.SetQuadIndexCount(uiCells * 4);
    else
        skin.ReleaseQuadIndices();
    uint32_t uiTri = 0, uiQuad = 0;
    for (int i = 0; i + 1 < n; ++i)
        for (int j = 0; j + 1 < m; ++j)
        {
            const uint32_t c = static_cast<uint32_t>(i * m + j), d = static_cast<uint32_t>((i + 1) * m + j);
            // With m = 4, the first cell has c = 0 and d = 4 and gives the triangles (4, 0, 5) and
            // (1, 5, 0). Both share the diagonal 0 to 5 and wind the same way; reordering one of
            // them would turn its face around.
            const uint32_t t[6] = {d, c, d + 1, c + 1, d + 1, c};
            std::copy(std::begin(t), std::end(t), skin.m_pIndices + uiTri);
            uiTri += 6;
            if (bQuads)
            {
                // The quad for the same cell is (5, 4, 0, 1), wound in the same direction as the
                // triangles.
                const uint32_t r[4] = {d + 1, d, c, c + 1};
                std::copy(std::begin(r), std::end(r), skin.m_pQuadIndices + uiQuad);
                uiQuad += 4;
            }
        }
    // The counts are written last from what was really stored, after EmptySkin had set them to
    // zero.
    skin.m_uiNumIndices = uiTri;
    skin.m_uiNumQuadIndices = uiQuad;
}

// ---------------------------------------------------------------------------------------------------------------
// Outer rings.

void CKnotNode::BuildOuterRings(const SKnotShape& sShape, SKnotLod& sLod, int nLevel, float afURange[2],
                                OxaVec3& vecCoreCentre, float fLodFraction, float& fUSpan, const SKnotNoise& sNoise)
{
    // 1.
    ClearSplitFamily(sLod, 0);
    m_nOuterMaterialId = 0;
    // Outputs are defined before the first exit, so a caller that goes on after a failure passes
    // zeros and not leftovers to the next builder.
    afURange[0] = afURange[1] = 0.0f;
    fUSpan = 0.0f;
    if (!HasUsableParent())
    {
        AbandonLevel(sLod);
        return;
    }
    CNode* pParent = GetParentNode();

    // 2. The parent's material and binormal scalar.
    int nUvArea = -10;
    // The outer rings have no material of their own; they take the one of the parent's segments,
    // so that the bulge looks like part of the bark.
    m_nOuterMaterialId = pParent->GetMaterialForProperty(pParent->GetSegmentPropertyIndex(), nUvArea);
    const auto* pBranch = dynamic_cast<const CBranchNode*>(pParent);
    // Stored in the binormal's fourth component of the outer vertices. A parent that is not a
    // branch has no such scalar, and 0 is used.
    const float b4 = pBranch != nullptr ? pBranch->GetBaseVertexScalar() : 0.0f;
    const float pr = sShape.m_fParentRadius;
    const float g = SKnotNoise::c_fGain;

    // 4. The centre ray from outside along the node frame's second axis.
    const OxaVec3 vecAxis = m_matFrame.GetColumn(1);
    SSkinVertex sCentre;
    SSkinVertexData sCentreData;
    // This one ray finds the real surface point under the knot before the grid is built. If it
    // misses, the ring rays have no usable centre to work around.
    if (!IsKnotFinite(vecAxis) ||
        !pParent->RayCastAttach(m_vecPos + vecAxis * (5.0f * pr), -vecAxis, sCentre, sCentreData, m_uiSeedId,
                                &m_nSurfaceHint, fLodFraction, 1.5f * pr) ||
        !IsKnotFinite(KnotPosition(sCentre)))
    {
        // Centre and length still get defined values on failure, because GetLength and
        // GetKnotCentre can be asked for them afterwards.
        m_vecCentre = m_vecPos;
        m_fKnotLength = 0.0f;
        FailBuild(sLod, sShape.m_fAlong, false);
        return;
    }
    const OxaVec3 C = KnotPosition(sCentre);
    const OxaVec3 vecOutward = vecAxis;
    // This is the point the funnel bends toward in BuildInnerRings. The knot centre below uses the
    // larger of the two offsets and so lies no lower than either the core or the outer offset.
    vecCoreCentre = C + vecOutward * sShape.m_fCoreOffset;
    m_vecCentre = C + vecOutward * std::max(sShape.m_fCoreOffset, sShape.m_fOuterOffset);

    // 5. Counts.
    const int nSlices = SliceCount(fLodFraction);
    const int nRings = RingCount(eKnotRecordSegmentsRingsOuter, fLodFraction);
    // One ring more than counted is checked, because the lip can append another ring after the
    // loop. At the limits that is 257 * 1024 = 263168 vertices.
    if (!FitsBudget(nRings + 1, nSlices))
    {
        AbandonLevel(sLod);
        return;
    }
    m_vecOuterGrid.assign(static_cast<size_t>(nRings), SKnotRingRow());
    for (SKnotRingRow& sRow : m_vecOuterGrid)
    {
        sRow.m_vecVertices.assign(static_cast<size_t>(nSlices), SSkinVertex());
        sRow.m_vecData.assign(static_cast<size_t>(nSlices), SSkinVertexData());
    }

    // 6. The ring loop in the parent's parameters.
    std::vector<SSkinVertex> vecPreLip(static_cast<size_t>(nSlices));
    const float R = sShape.m_fRadius;
    for (int r = 0; r < nRings; ++r)
    {
        // v runs from 0 at the base on the parent to 1 at the rim. RingCount returns at least 2,
        // so the division is defined.
        const float v = static_cast<float>(r) / static_cast<float>(nRings - 1);
        const float fOffsetProfile = ProfileValue(eKnotRecordOuterOffset, v);
        const float fLipProfile = ProfileValue(eKnotRecordOuterLip, v);
        SKnotRingRow& sRow = m_vecOuterGrid[static_cast<size_t>(r)];
        for (int j = 0; j < nSlices; ++j)
        {
            // Dividing by nSlices - 1 makes the last slice repeat the first after a full turn:
            // five slices lie at 0, 90, 180, 270 and 360 degrees.
            const float fAngle = static_cast<float>(j) / static_cast<float>(nSlices - 1) * c_fKnotTwoPi;
            const float s = std::sin(fAngle), c = std::cos(fAngle);
            // The noise is sampled on a circle, so its value returns to the start after a full
            // turn and the outline closes without a jump.
            const float n1 = KnotNoise2(sNoise, c * sShape.m_fInnerShapeScale + sNoise.m_vecOffsetA.x,
                                    s * sShape.m_fInnerShapeScale + sNoise.m_vecOffsetA.y);
            const float n2 = KnotNoise2(sNoise, c * sShape.m_fOuterShapeScale, s * sShape.m_fOuterShapeScale);
            // The radius blends from the outer to the inner radius: without noise, 0.1 and 0.04
            // give 0.07 halfway. The inner shape noise is weighted by v, so it is absent at the
            // base and complete at the rim, where the funnel starts with the same noise.
            const float rho = (1.0f + sShape.m_fInnerShapeAmount * g * n1 * v) *
                              (R + (sShape.m_fInnerRadius - R) * v) * (1.0f + sShape.m_fOuterShapeAmount * g * n2);
            // At v = 1 the factors of u and w are (1 - outer scale) / 2 + 1 and inner scale times
            // outer scale, the ones BuildInnerRings uses at its first ring. With outer scale 0.6
            // the u factor is 1.2. Changing them here alone would open a gap between rim and
            // funnel.
            const float u = ((1.0f - sShape.m_fOuterScale) * v / 2.0f + 1.0f) * rho * s;
            const float w = ((sShape.m_fInnerScale - 1.0f) * v + 1.0f) * rho * c * sShape.m_fOuterScale;
            // Tested before the parent is asked, so that bad noise is reported as such and not as
            // a deformed parent.
            if (!std::isfinite(u) || !std::isfinite(w))
            {
                AbandonNonFinite(sLod);
                return;
            }
            SSkinVertex& sVertex = sRow.m_vecVertices[static_cast<size_t>(j)];
            SSkinVertexData& sData = sRow.m_vecData[static_cast<size_t>(j)];
            // Written before the placement, which puts this component back after the ray cast has
            // filled the vertex.
            sVertex.in_vBinormal.w = b4;
            OxaVec3 vecOut;
            if (!PlaceOnParentSkin(sShape, w, u, fLodFraction, false, sVertex, sData, vecOut))
            {
                FailBuild(sLod, sShape.m_fAlong, true);
                return;
            }
            // Offset out of the surface.
            OxaVec3 p = KnotPosition(sVertex);
            const float n3 = g * KnotNoise3(sNoise, p * sShape.m_fOuterOffsetScale) + 0.6f;
            const float h = fOffsetProfile * sShape.m_fOuterOffset;
            // The noise is weighted by v, so the base ring follows the offset profile alone and
            // the roughness grows toward the rim. The noise is read at the surface point before
            // lifting, as the inner rings do it, so both agree at the rim.
            p = p + vecOut * (h * (1.0f + sShape.m_fOuterOffsetAmount * v * n3));
            SetKnotPosition(sVertex, p);
            if (r == nRings - 1)
                vecPreLip[static_cast<size_t>(j)] = sVertex;
            // The lip turns the rim out of the knot.
            const OxaVec3 d = KnotUnit(KnotUnit(p - C) + vecOut);
            // The direction is halfway between away from the centre and out of the surface, so the
            // lip flares instead of just rising. The lip profile sets how much the rings before
            // the rim take part.
            p = p + d * (sShape.m_fLip * fLipProfile);
            SetKnotPosition(sVertex, p);
            if (!IsKnotFinite(p))
            {
                AbandonNonFinite(sLod);
                return;
            }
            StampGrowthAnchor(sData);
            if (r == 0 && j == 0)
                m_fKnotLength = 1.25f * (m_vecCentre - p).Length();
        }
    }

    // 8. The extra ring back at the pre-lip rim, its texture moved toward the centre's.
    const bool bExtraRing = sShape.m_fLip > 0.0f && sShape.m_fInnerRadius > 0.0f;
    if (bExtraRing)
    {
        // Copied from the lipped rim, so vertex data and texture coordinates start from there and
        // just position and U, V are changed. Without a lip this ring would repeat the last one.
        SKnotRingRow sExtra = m_vecOuterGrid.back();
        const SKnotRingRow& sFirst = m_vecOuterGrid.front();
        const OxaVec4 vecCentreUv = sCentre.in_vTexCoords;
        for (int j = 0; j < nSlices; ++j)
        {
            SSkinVertex& e = sExtra.m_vecVertices[static_cast<size_t>(j)];
            const OxaVec3 vecLipped = KnotPosition(e);
            const OxaVec3 vecRim = KnotPosition(vecPreLip[static_cast<size_t>(j)]);
            SetKnotPosition(e, vecRim);
            const float fBase = (KnotPosition(sFirst.m_vecVertices[static_cast<size_t>(j)]) - C).Length();
            // A base vertex on the centre has no distance to relate the lip to; its texture
            // coordinates then stay as copied.
            if (fBase > 0.0f)
            {
                // The texture moves by the same share as the geometry: a lip of 0.1 on a base
                // distance of 1 gives f = 0.1, a tenth of the way toward the centre's coordinates.
                const float f = (vecLipped - vecRim).Length() / fBase;
                e.in_vTexCoords.x += f * (vecCentreUv.x - e.in_vTexCoords.x);
                e.in_vTexCoords.y += f * (vecCentreUv.y - e.in_vTexCoords.y);
            }
        }
        // Appending may move the grid's storage, so references into it, such as sFirst, are not
        // used past this line; ring 0 is fetched again below.
        m_vecOuterGrid.push_back(std::move(sExtra));
    }

    // 9. The U range of ring 0, unwrapped across the parent's seam.
    std::vector<SSkinVertex>& vecRing0 = m_vecOuterGrid.front().m_vecVertices;
    const float fPeriod = KnotUPeriod(m_vecOuterGrid.front().m_vecData.front());
    // Each vertex is compared with its already corrected neighbour, so the order matters. With
    // period 1, the values 0.95, 0.02, 0.08 become 0.95, 1.02, 1.08. Half a period is the limit,
    // as a larger step is taken for a crossing of the seam.
    for (size_t j = 1; j < vecRing0.size() && fPeriod != 0.0f; ++j)
    {
        float& fU = vecRing0[j].in_vTexCoords.x;
        const float fPrevious = vecRing0[j - 1].in_vTexCoords.x;
        if (fU - fPrevious > 0.5f * std::fabs(fPeriod))
            fU -= std::fabs(fPeriod);
        else if (fPrevious - fU > 0.5f * std::fabs(fPeriod))
            fU += std::fabs(fPeriod);
    }
    afURange[0] = afURange[1] = vecRing0.front().in_vTexCoords.x;
    for (const SSkinVertex& v : vecRing0)
    {
        afURange[0] = std::min(afURange[0], v.in_vTexCoords.x);
        afURange[1] = std::max(afURange[1], v.in_vTexCoords.x);
    }
    // For the example above the range is 0.95 to 1.08 and the span 0.13. Without the unwrapping
    // the span would come out as 0.93, and the funnel's texture would repeat far too often.
    fUSpan = afURange[1] - afURange[0];

    // 10. - 12.
    GridToSkin(sLod.m_cOuter, m_vecOuterGrid, c_uiKeepFirstRing | c_uiWrapU | (bExtraRing ? c_uiPoleAtEnd : 0u),
               afURange);
    // Hand edits change the skin but not the kept grid, so GetOuterGrid still returns the
    // generated rings.
    ApplyVertexEdits(sLod.m_cOuter, 0, nLevel);
    SplitByParentAreas(sLod, 0, m_nOuterMaterialId, nUvArea);
}

// ---------------------------------------------------------------------------------------------------------------
// Inner rings.

bool CKnotNode::BeginRingFamily(SKnotLod& sLod, int nFamily, int nMaterialRecord, int nSlot, int nRingsRecord,
                                float fLodFraction, int32_t& nMaterialId, int32_t& nUvArea,
                                std::vector<SKnotRingRow>& vecGrid, int& nRings, int& nSlices)
{
    // The old pieces go first, so that an early exit below does not leave them on a level that was
    // abandoned.
    ClearSplitFamily(sLod, nFamily);
    nMaterialId = 0;
    nUvArea = -10;
    if (!HasUsableParent())
    {
        AbandonLevel(sLod);
        return false;
    }
    nMaterialId = ReadSeasonMaterial(nMaterialRecord, nSlot);
    // The first entry of the slot's pair is the UV area. It is stored in the caller's member,
    // because the split step needs it after the grid is done.
    nUvArea = GetAuxPrimary(nSlot);
    nSlices = SliceCount(fLodFraction);
    nRings = RingCount(nRingsRecord, fLodFraction);
    if (!FitsBudget(nRings, nSlices))
    {
        AbandonLevel(sLod);
        return false;
    }
    // Assigning fresh rows discards the last build completely; PlaceOnParentSkin preserves some
    // vertex fields, which therefore start from their defaults.
    vecGrid.assign(static_cast<size_t>(nRings), SKnotRingRow());
    for (SKnotRingRow& sRow : vecGrid)
    {
        sRow.m_vecVertices.assign(static_cast<size_t>(nSlices), SSkinVertex());
        sRow.m_vecData.assign(static_cast<size_t>(nSlices), SSkinVertexData());
    }
    return true;
}

// Shares its first ring with the outer rim and its last with the core's first ring, so a change to
// radius, scale or offset formulas here has to be made in the neighbouring builder too.
void CKnotNode::BuildInnerRings(const SKnotShape& sShape, SKnotLod& sLod, int nLevel, const float afURange[2],
                                const OxaVec3& vecCoreCentre, float fLodFraction, float fOuterUSpan,
                                const SKnotNoise& sNoise)
{
    int nRings = 0;
    int nSlices = 0;
    if (!BeginRingFamily(sLod, 1, eKnotRecordMaterialInner, c_nInnerMaterialSlot, eKnotRecordSegmentsRingsInner,
                         fLodFraction, m_nInnerMaterialId, m_nInnerUvArea, m_vecInnerGrid, nRings, nSlices))
        return;
    const float pr = sShape.m_fParentRadius;
    const float g = SKnotNoise::c_fGain;
    const int nStyle = GetNodeEffectiveOption(*this, eKnotRecordInnerUVStyle);
    const float fUvScale = GetEffectiveFloat(eKnotRecordInnerUVScale);
    const float fUOffset = GetEffectiveFloat(eKnotRecordInnerUVUOffset);
    const float fVOffset = GetEffectiveFloat(eKnotRecordInnerUVVOffset);

    // 1. The ring-style factor.
    float q = 1.0f;
    if (nStyle == c_nKnotStyleRing)
    {
        const float L = sShape.m_fCurvature * 0.5f + sShape.m_fSlant;
        const float K = (sShape.m_fInnerRadius + sShape.m_fCoreRadius) * 0.5f * pr * c_fKnotTwoPi * c_fKnotTwoPi;
        CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
        float fAspect = pModel != nullptr ? pModel->GetAssets().GetMaterialAspectRatio(m_nInnerMaterialId, -10) : 1.0f;
        // A missing or unusable aspect ratio falls back to 1, so the division below cannot produce
        // an infinite or negative factor.
        if (!(fAspect > 0.0f) || !std::isfinite(fAspect))
            fAspect = 1.0f;
        // A funnel with no wall length or no girth would make the ratio zero or undefined, so the
        // aspect ratio alone is used then.
        q = L > 0.0f && K > 0.0f ? L / K / fAspect : fAspect;
    }
    // 2. Repeats around the funnel.
    const int I = std::max(1, CheckedFloatToInt(std::trunc(static_cast<double>(fOuterUSpan) * fUvScale + 0.5), 0,
                                                c_nMaxSlices));

    // 3. The ring loop.
    const float z1 = ProfileValue(eKnotRecordOuterOffset, 1.0f) * sShape.m_fOuterOffset;
    for (int r = 0; r < nRings; ++r)
    {
        const float v = static_cast<float>(r) / static_cast<float>(nRings - 1);
        SKnotRingRow& sRow = m_vecInnerGrid[static_cast<size_t>(r)];
        for (int j = 0; j < nSlices; ++j)
        {
            const float f = static_cast<float>(j) / static_cast<float>(nSlices - 1);
            const float b = f * c_fKnotTwoPi;
            const float s = std::sin(b), c = std::cos(b);
            const float n1 = g *
                             KnotNoise2(sNoise, c * sShape.m_fInnerShapeScale + sNoise.m_vecOffsetA.x,
                                    s * sShape.m_fInnerShapeScale + sNoise.m_vecOffsetA.y) *
                             sShape.m_fInnerShapeAmount;
            const float n2 = g *
                             KnotNoise2(sNoise, c * sShape.m_fCoreShapeScale + sNoise.m_vecOffsetB.x,
                                    s * sShape.m_fCoreShapeScale + sNoise.m_vecOffsetB.y) *
                             sShape.m_fCoreShapeAmount;
            const float n3 = g * KnotNoise2(sNoise, c * sShape.m_fOuterShapeScale, s * sShape.m_fOuterShapeScale) *
                             sShape.m_fOuterShapeAmount;
            // The inner shape noise fades into the core shape noise along v. At v = 1 the product
            // is (1 + n3) * (1 + n2) * core radius, the radius with which BuildCoreRings starts.
            const float rho = (1.0f + n3) * (1.0f + n1 + (n2 - n1) * v) *
                              (sShape.m_fInnerRadius + (sShape.m_fCoreRadius - sShape.m_fInnerRadius) * v);
            const float w = rho * c * sShape.m_fOuterScale * sShape.m_fInnerScale;
            // The first factor grows from 1 at the rim to (1 - inner scale) / 2 + 1 at the core,
            // partly making up in u for the narrowing in w. The core rings use the end value
            // unchanged.
            const float u = ((1.0f - sShape.m_fInnerScale) * v / 2.0f + 1.0f) *
                            ((1.0f - sShape.m_fOuterScale) * 0.5f + 1.0f) * rho * s;
            if (!std::isfinite(u) || !std::isfinite(w))
            {
                AbandonNonFinite(sLod);
                return;
            }
            SSkinVertex& sVertex = sRow.m_vecVertices[static_cast<size_t>(j)];
            SSkinVertexData& sData = sRow.m_vecData[static_cast<size_t>(j)];
            OxaVec3 vecOut;
            if (!PlaceOnParentSkin(sShape, w, u, fLodFraction, true, sVertex, sData, vecOut))
            {
                FailBuild(sLod, sShape.m_fAlong, true);
                return;
            }
            OxaVec3 p = KnotPosition(sVertex);
            // The height goes in a straight line from the rim's lifted height to the core offset:
            // from 0.2 to 0.1 it is 0.15 halfway. The curved shape is added later by the bend.
            const float fHeight = z1 + (sShape.m_fCoreOffset - z1) * v;
            // Two offset noises are blended, the outer one with weight 1 - v and the core one with
            // weight v, so each end carries just the noise of the family it touches.
            const float fNoise =
                1.0f + (g * KnotNoise3(sNoise, p * sShape.m_fOuterOffsetScale) + 0.6f) * sShape.m_fOuterOffsetAmount * (1.0f - v) +
                (g * KnotNoise3(sNoise, p * sShape.m_fCoreOffsetScale + sNoise.m_vecOffsetB) + 0.6f) *
                    sShape.m_fCoreOffsetAmount * v;
            p = p + vecOut * (fHeight * fNoise);
            if (!IsKnotFinite(p))
            {
                AbandonNonFinite(sLod);
                return;
            }
            SetKnotPosition(sVertex, p);
            if (nStyle == c_nKnotStyleRing)
            {
                sVertex.in_vTexCoords.x = q * v * static_cast<float>(I);
                sVertex.in_vTexCoords.y = f * static_cast<float>(I);
            }
            else
            {
                sVertex.in_vTexCoords.x *= static_cast<float>(I);
                sVertex.in_vTexCoords.y *= static_cast<float>(I);
            }
            // Added after the scaling, so an offset shifts the texture by the same amount whatever
            // the repeat count. The core rings do it the other way round.
            sVertex.in_vTexCoords.x += fUOffset;
            sVertex.in_vTexCoords.y += fVOffset;
            StampGrowthAnchor(sData);
        }
    }

    // 4. The bend toward the core centre, ring by ring from the rim (ring r reads ring r + 1 unbent).
    if (sShape.m_fCurvature > 0.0f && nRings > 2)
        for (int r = 1; r <= nRings - 2; ++r)
        {
            const float t = static_cast<float>(r) / static_cast<float>(nRings - 1);
            const float sq = std::sqrt(t);
            // The sine is 0 at both ends and 1 halfway, so the bend fades out toward the rim and
            // the core. The loop also leaves out the first and last ring, which must stay where
            // the neighbouring families meet them.
            const float fBulge = std::sin(t * c_fKnotPi);
            std::vector<SSkinVertex>& vecRing = m_vecInnerGrid[static_cast<size_t>(r)].m_vecVertices;
            const std::vector<SSkinVertex>& vecNext = m_vecInnerGrid[static_cast<size_t>(r + 1)].m_vecVertices;
            for (int j = 0; j + 1 < nSlices; ++j)
            {
                const OxaVec3 P = KnotPosition(vecRing[static_cast<size_t>(j)]);
                // The local normal comes from the next slice and the next ring, both still unbent
                // because slices and rings are visited in rising order. Reversing either loop
                // would feed bent points back into the direction.
                const OxaVec3 N = KnotUnit(Cross(KnotUnit(KnotPosition(vecRing[static_cast<size_t>(j + 1)]) - P),
                                             KnotUnit(KnotPosition(vecNext[static_cast<size_t>(j)]) - P)));
                const OxaVec3 D = KnotUnit(vecCoreCentre - P);
                // The overlap turns the push from the surface normal toward the core centre, more
                // so deeper in the funnel. With overlap 1 at t = 0.25 the direction is half of
                // each before it is normalized.
                const OxaVec3 E = KnotUnit(N + (D - N) * (sShape.m_fOverlap * sq));
                SetKnotPosition(vecRing[static_cast<size_t>(j)], P + E * (fBulge * sShape.m_fCurvature));
            }
            // The slice loop stops before the last vertex, which has no next one. Copying the
            // first keeps the ring closed.
            SetKnotPosition(vecRing.back(), KnotPosition(vecRing.front()));
        }

    // 5. - 7.
    GridToSkin(sLod.m_cInner, m_vecInnerGrid, nStyle == c_nKnotStyleRing ? c_uiGridTangents : 0u, afURange);
    ApplyVertexEdits(sLod.m_cInner, 1, nLevel);
    SplitByParentAreas(sLod, 1, m_nInnerMaterialId, m_nInnerUvArea);
}

// ---------------------------------------------------------------------------------------------------------------
// Core rings.

void CKnotNode::BuildCoreRings(const SKnotShape& sShape, SKnotLod& sLod, int nLevel, const float afURange[2],
                               float fLodFraction, const SKnotNoise& sNoise)
{
    int nRings = 0;
    int nSlices = 0;
    if (!BeginRingFamily(sLod, 2, eKnotRecordMaterialCore, c_nCoreMaterialSlot, eKnotRecordSegmentsRingsCore,
                         fLodFraction, m_nCoreMaterialId, m_nCoreUvArea, m_vecCoreGrid, nRings, nSlices))
        return;
    const float g = SKnotNoise::c_fGain;
    const int nStyle = GetNodeEffectiveOption(*this, eKnotRecordCoreUVStyle);
    float fUvScale = GetEffectiveFloat(eKnotRecordCoreUVScale);
    // The cap keeps the disc inside the unit square: at scale 1 its edge runs from 0 to 1, and a
    // larger scale would run past the texture's border.
    if (nStyle == c_nKnotStyleRing)
        fUvScale = std::min(fUvScale, 1.0f);
    const float fUOffset = GetEffectiveFloat(eKnotRecordCoreUVUOffset);
    const float fVOffset = GetEffectiveFloat(eKnotRecordCoreUVVOffset);

    for (int r = 0; r < nRings; ++r)
    {
        const float v = static_cast<float>(r) / static_cast<float>(nRings - 1);
        SKnotRingRow& sRow = m_vecCoreGrid[static_cast<size_t>(r)];
        for (int j = 0; j < nSlices; ++j)
        {
            const float b = static_cast<float>(j) / static_cast<float>(nSlices - 1) * c_fKnotTwoPi;
            const float s = std::sin(b), c = std::cos(b);
            const float n1 = g *
                             KnotNoise2(sNoise, c * sShape.m_fCoreShapeScale + sNoise.m_vecOffsetB.x,
                                    s * sShape.m_fCoreShapeScale + sNoise.m_vecOffsetB.y) *
                             sShape.m_fCoreShapeAmount;
            const float n3 = g * KnotNoise2(sNoise, c * sShape.m_fOuterShapeScale, s * sShape.m_fOuterShapeScale) *
                             sShape.m_fOuterShapeAmount;
            // The radius shrinks by 1 - v, so the last ring has radius 0 and its vertices share
            // one pattern point. The shape noise fades in the same way, which smooths the outline
            // toward the middle.
            const float rho = (1.0f + n3) * (1.0f + n1 * (1.0f - v)) * sShape.m_fCoreRadius * (1.0f - v);
            const float w = rho * c * sShape.m_fOuterScale * sShape.m_fInnerScale;
            // Both factors are constants here, the values the inner rings reach at their last
            // ring, so the disc's edge keeps the outline of the funnel's end.
            const float u = ((1.0f - sShape.m_fInnerScale) * 0.5f + 1.0f) *
                            ((1.0f - sShape.m_fOuterScale) * 0.5f + 1.0f) * rho * s;
            if (!std::isfinite(u) || !std::isfinite(w))
            {
                AbandonNonFinite(sLod);
                return;
            }
            SSkinVertex& sVertex = sRow.m_vecVertices[static_cast<size_t>(j)];
            SSkinVertexData& sData = sRow.m_vecData[static_cast<size_t>(j)];
            OxaVec3 vecOut;
            if (!PlaceOnParentSkin(sShape, w, u, fLodFraction, true, sVertex, sData, vecOut))
            {
                FailBuild(sLod, sShape.m_fAlong, true);
                return;
            }
            OxaVec3 p = KnotPosition(sVertex);
            // The base height is the core offset on all rings, so the disc follows the parent's
            // curve. The noise is not weighted by v, and at the first ring it equals what the
            // inner rings end with.
            p = p + vecOut * (sShape.m_fCoreOffset *
                              (1.0f + (g * KnotNoise3(sNoise, p * sShape.m_fCoreOffsetScale + sNoise.m_vecOffsetB) + 0.6f) *
                                          sShape.m_fCoreOffsetAmount));
            if (!IsKnotFinite(p))
            {
                AbandonNonFinite(sLod);
                return;
            }
            SetKnotPosition(sVertex, p);
            if (nStyle == c_nKnotStyleRing)
            {
                // A disc centred on (0.5, 0.5).
                sVertex.in_vTexCoords.x = (c * (1.0f - v) * fUvScale + 1.0f) * 0.5f;
                // With scale 1 the first ring at angle 0 maps to (1, 0.5) and the last ring to
                // (0.5, 0.5). The U and V offsets are not used in this style.
                sVertex.in_vTexCoords.y = (s * (1.0f - v) * fUvScale + 1.0f) * 0.5f;
            }
            else
            {
                // The offset is added before scaling, so its effect grows with the scale: an
                // offset of 0.1 at scale 2 shifts the texture by 0.2.
                sVertex.in_vTexCoords.x = (sVertex.in_vTexCoords.x + fUOffset) * fUvScale;
                sVertex.in_vTexCoords.y = (sVertex.in_vTexCoords.y + fVOffset) * fUvScale;
            }
            StampGrowthAnchor(sData);
        }
    }
    // The last ring is a single point without directions of its own, so the pole flag gives it the
    // averaged frame of the ring before.
    GridToSkin(sLod.m_cCore, m_vecCoreGrid, c_uiPoleAtEnd, afURange);
    ApplyVertexEdits(sLod.m_cCore, 2, nLevel);
    SplitByParentAreas(sLod, 2, m_nCoreMaterialId, m_nCoreUvArea);
}

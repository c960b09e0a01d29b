// The bark relief of a branch skin: every ring vertex moves away from (or toward) its ring centre, and
// optionally along the spine, by procedural noise or a displacement map shaped by curves, a fine noise layer
// and the node's painted grid. Rings are displaced in parallel; a subdivision skin keeps its positions and
// collects the radial changes as offsets of its attachment.
#include "nodes/BranchNode/BranchNode.h"

#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchDisplacement.h"
#include "nodes/BranchNode/BranchGrowth.h"
#include "nodes/BranchNode/BranchPropertyIndex.h"
#include "nodes/BranchNode/BranchSkinRecord.h"
#include "nodes/BranchNode/BranchSkinSettings.h"
#include "nodes/BranchNode/BranchTiling.h"
#include "nodes/BranchNode/BranchVertexData.h"
#include "nodes/BranchNode/SubDAttachment.h"
#include "nodes/BranchNode/WeldRing.h"
#include "nodes/core/NodeEditData.h"
#include "oxacommon/ParallelLoop.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <omp.h>

namespace
{
constexpr float c_fDisplacementTwoPi = 6.2831855f;

// The noise value mapped into [0, 1] for a sharpness curve, and the curve's answer back around 0.
float DisplacementShapedNoise(const CBranchNode& node, int nSharpness, const SCohesionNoise& sNoise, float x, float y,
                              float z)
{
    const float n = EvaluateNoise(sNoise.m_sNoise, x, y, z);
    // Noise of -0.81 to 0.81 maps onto 0 to 1 and back. Noise 0 is looked up at 0.5, and a curve
    // answer of 0.5 means no relief; an answer of 1 gives 0.81. Noise outside the range isn't
    // clamped here.
    return node.EvaluatePropertyCurve(nSharpness, (n * sNoise.m_fOutputScale + 0.81f) / 1.62f) * 1.62f - 0.81f;
}

// The painted grid: columns over u, rows over t. A grid read from a model file counts only when it holds
// every one of its values; any other is no painting.
const SPaintBuffer* DisplacementPaintGrid(const SNodeEditData* pEditData)
{
    if (pEditData == nullptr)
        return nullptr;
    const SPaintBuffer& sGrid = pEditData->m_aPaintMaps[SNodeEditData::ePaintDisplacement];
    // The signs are tested before the casts, as a negative size would turn into a huge unsigned
    // one. The product is formed in size_t so that large dimensions don't overflow an int.
    if (sGrid.m_nWidth <= 0 || sGrid.m_nHeight <= 0 ||
        sGrid.m_vecData.size() != static_cast<size_t>(sGrid.m_nWidth) * static_cast<size_t>(sGrid.m_nHeight))
        return nullptr;
    return &sGrid;
}

float DisplacementPaintValue(const SPaintBuffer& sGrid, float fColumn, float fRow)
{
    const int nColumn = std::clamp(static_cast<int>(static_cast<float>(sGrid.m_nWidth) * fColumn), 0, sGrid.m_nWidth - 1);
    const int nRow = std::clamp(static_cast<int>(fRow * static_cast<float>(sGrid.m_nHeight)), 0, sGrid.m_nHeight - 1);
    return sGrid.m_vecData[static_cast<size_t>(nRow) * static_cast<size_t>(sGrid.m_nWidth) + static_cast<size_t>(nColumn)];
}
} // namespace

SDisplacementNoise::SDisplacementNoise()
{
    // Both noises are set up alike, so what separates radial from lengthwise relief is their
    // amounts and not their patterns.
    for (SCohesionNoise* pNoise : {&m_sNoiseA, &m_sNoiseB})
    {
        pNoise->m_sNoise = CreateReliefNoise(1337);
        pNoise->m_fOutputScale = 1.4f;
    }
}

// Works out a relative radial change R and a lengthwise shift L, adds fine noise and paint, and
// moves the vertex relative to its ring centre. DisplaceRings calls this from several threads, so
// writes to anything beyond the vertex itself need protection.
void CBranchNode::DisplaceVertex(SSkinVertex& sVertex, const SDisplacementSettings& sSettings,
                                 const SDisplacementNoise& sNoise, const SRingSample& sSample, const SPaintBuffer* pPaint,
                                 const std::vector<SFrameVertex>* pParentRings, const CSkin* pParentSkin,
                                 bool bExtension, int32_t nVertex)
{
    using namespace BranchProperty;
    const float t = sSample.m_fT;
    const bool bGrowing = (m_uBranchFlags & c_uBranchRadiusLock) != 0;
    const float g = m_pGrowth != nullptr ? m_pGrowth->m_fGrownFraction : 1.0f;
    // DisplaceRings evaluates the curves once for a ring and passes them in; without them they are
    // evaluated here, with the same result.
    const float a = sSettings.m_fAmount * (sSample.m_bRingCurves ? sSample.m_afRingCurves[0]
                                                                 : EvaluatePropertyCurve(eDisplacementAmount, t));
    float fCos;
    float fSin;
    if (sSample.m_pCosSin != nullptr)
    {
        fCos = sSample.m_pCosSin[2 * sSample.m_nColumn];
        fSin = sSample.m_pCosSin[2 * sSample.m_nColumn + 1];
    }
    else
    {
        const float theta = c_fDisplacementTwoPi * sSample.m_fU;
        fCos = std::cos(theta);
        fSin = std::sin(theta);
    }

    float r = 0.0f;
    float l = 0.0f;
    float la = 0.0f;
    if (sSettings.m_nSource == -2)
    {
        // The noise is sampled on a cylinder: the angle gives x and y, the position along the
        // spine gives q. Since u 0 and u 1 are the same point on the circle, the relief has no
        // seam.
        float q = sSettings.m_fUScale * sSettings.m_fVScale * t * sSettings.m_fLengthToRadius;
        // Slides the pattern while the branch grows: at a grown fraction of 0.25 the shift is 0.75
        // of the scaled length, and it reaches 0 when growth is complete.
        if (bGrowing && m_pGrowth != nullptr && sSettings.m_bAnimate)
            q += sSettings.m_fLengthToRadius * (1.0f - g) * sSettings.m_fVScale;
        const float x = fCos * sSettings.m_fUScale;
        const float y = fSin * sSettings.m_fUScale;
        if (a != 0.0f)
            r = DisplacementShapedNoise(*this, eDisplacementSharpness, sNoise.m_sNoiseA, x, y, q);
        if (sSettings.m_fLengthAmount != 0.0f)
        {
            l = DisplacementShapedNoise(*this, eDisplacementSharpness, sNoise.m_sNoiseB, x, y, q);
            la = sSettings.m_fLengthAmount * (sSample.m_bRingCurves ? sSample.m_afRingCurves[1]
                                                                    : EvaluatePropertyCurve(eDisplacementLengthAmount, t));
        }
    }
    else
    {
        const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
        const auto sample = [&](float u, float v) {
            // Without a model the sample is 0.5, the map's neutral middle, from which 0.5 is
            // subtracted below.
            return pModel != nullptr ? pModel->SampleRoughness(sSettings.m_nSource, m_nMaterialId, u, v) : 0.5f;
        };
        if (sSettings.m_nMapping == 0)
        {
            // Patch UVs are mapped into their areas later: the ring builder displaces those vertices then.
            if (m_pTiling != nullptr)
            {
#pragma omp atomic
                // Atomic, because vertices of several rings may raise the flag at the same time.
                m_uBranchFlags |= c_uBranchUvDisplacementPending;
                return;
            }
            r = EvaluatePropertyCurve(eDisplacementSharpness,
                                      sample(sVertex.in_vTexCoords.x, sVertex.in_vTexCoords.y)) -
                0.5f;
        }
        else
            r = sample(sSample.m_fU * sSettings.m_fUScale, t * sSettings.m_fVScale) - 0.5f;
    }

    // R is a fraction of the distance to the centre: a map sample of 0.8 with amount 0.2 gives
    // 0.06, so the vertex moves out by 6 percent.
    float R = a * r;
    // Fine noise applies whether the relief comes from noise or from a map. Its own scale and
    // offset take it to another part of the same noise field.
    if (sSettings.m_fFineAmount != 0.0f)
    {
        const float fScale = sSettings.m_fFineScale;
        R += DisplacementShapedNoise(*this, eDisplacementFineSharpness, sNoise.m_sNoiseA,
                                     fCos * fScale + sSettings.m_afNoiseOffset[0],
                                     fSin * fScale + sSettings.m_afNoiseOffset[1], fScale * t * sSettings.m_fLengthToRadius) *
             sSettings.m_fFineAmount *
             (sSample.m_bRingCurves ? sSample.m_afRingCurves[2] : EvaluatePropertyCurve(eDisplacementFineAmount, t));
    }
    float L = l * la;
    // Fades the relief in above a weld: with four transition rings, ring 1 keeps a quarter and
    // ring 4 all of it, so the skin leaves the weld without a step.
    if (sSample.m_bRamp)
    {
        R *= sSample.m_fRamp;
        L *= sSample.m_fRamp;
    }

    float F = 1.0f + R;
    if (pPaint != nullptr)
    {
        // While growing, the paint row is shifted by what has yet to grow: t 0.1 at a fraction of
        // 0.25 reads the grid at 0.85. Rows beyond 1 lie outside the painting and add nothing.
        const float w = t + (bGrowing ? 1.0f - g : 0.0f);
        if (w >= 0.0f && w <= 1.0f)
            F += DisplacementPaintValue(*pPaint, sSample.m_fU, w);
    }
    // The ring's weight scales relief and paint together: a factor of 1.16 at weight 0.5 becomes
    // 1.08. The ramp above acts before the paint is added, so paint isn't faded at a weld.
    F = 1.0f + (F - 1.0f) * sSample.m_fWeight;
    const OxaVec3 vecPosition = sVertex.in_vPosition.GetXYZ();
    const OxaVec3 d = vecPosition - sSample.m_vecCentre;
    const float fDistance = d.Length();
    float D = fDistance * F;
    L *= F;

    // An extension starts exactly on its parent's end ring and reaches its own relief over three radii.
    if (bExtension && pParentRings != nullptr && !pParentRings->empty() && pParentSkin != nullptr &&
        sSettings.m_fExtent > 0.0f && pParentSkin->m_uiNumVertices > 0)
    {
        const SFrameVertex& sEnd = pParentRings->back();
        // Picks the vertex of the parent's end ring nearest to the same u: with nine vertices, u
        // 0.75 gives vertex 6.
        const int32_t k =
            sEnd.m_nFirstVertex + static_cast<int32_t>(static_cast<float>(sEnd.m_nVertexCount - 1) * sSample.m_fU + 0.5f);
        if (sEnd.m_nFirstVertex >= 0 && k >= 0 && static_cast<uint32_t>(k) < pParentSkin->m_uiNumVertices)
        {
            const OxaVec3 vecToParent = pParentSkin->m_pVertices[k].in_vPosition.GetXYZ() - sEnd.m_vecPosition;
            const float rp = vecToParent.Length();
            const float lp = std::fabs(Dot(vecToParent, sEnd.m_vecAxisC.Normalized()));
            const float x = std::min(1.0f, sSample.m_fDistance / sSettings.m_fExtent);
            // An S-shaped blend from the parent's radius to the branch's own: about 0.0025 at the
            // start, 0.5 halfway and 0.9975 at the full extent. The change is gentle at both ends,
            // which avoids a crease.
            const float s = 1.0f / (1.0f + std::exp(-(12.0f * x - 6.0f)));
            D = rp + (D - rp) * s;
            L = lp + (L - lp) * s;
        }
    }

    // A vertex lying on the centre has no direction, so the zero vector is kept instead of
    // dividing by zero.
    const OxaVec3 vecRadial = fDistance != 0.0f ? d / fDistance : d;
    if (UsesSubDAttachment())
    {
        // A cage offset is stored by vertex number, so without a number there is nowhere to put
        // it.
        if (nVertex < 0)
            return;
        // Covers the radial change alone; the lengthwise shift L isn't part of a cage's offset.
        const OxaVec3 vecChange = sSample.m_vecCentre + vecRadial * D - vecPosition;
#pragma omp critical(BranchDisplacementOffsets)
        {
            std::vector<OxaVec3>& vecOffsets = m_pSubDAttachment->m_vecDisplacementOffsets;
            // Offsets are added to what is already there, so the list has to be sized and cleared
            // before a new run.
            if (static_cast<size_t>(nVertex) < vecOffsets.size())
                vecOffsets[static_cast<size_t>(nVertex)] += vecChange;
        }
        return;
    }
    sVertex.in_vPosition.SetXYZ(sSample.m_vecCentre + vecRadial * D + sSample.m_vecForward * L);
}

// Displaces the skin ring by ring, then finishes each ring with its seam twin, detail-level
// position, wind data and U range. Those last steps run even when no relief applies, so callers
// can rely on them.
void CBranchNode::DisplaceRings(SBranchSkinRecord& sRecord, const SDisplacementSettings& sSettings,
                                const SDisplacementNoise& sNoise, const std::vector<SFrameVertex>* pParentRings,
                                const CSkin* pParentSkin, bool bExtension)
{
    const std::vector<SFrameVertex>& vecRings = sRecord.m_vecRings;
    CSkin& skin = sRecord.m_cSkin;
    if (skin.m_pVertices == nullptr)
        return;
    const SPaintBuffer* pPaint = DisplacementPaintGrid(m_pEditData);
    const bool bWeld = (m_uBranchFlags & c_uBranchWeldRing) != 0 && m_pWeldRing != nullptr;
    const int32_t Q = bWeld ? m_pWeldRing->m_nTransitionRings : 0;
    const bool bFeatures = (sRecord.m_uFlags & SBranchSkinRecord::c_uFlagMeshFeatures) != 0;
    // An extension is excepted, since even without relief of its own it has to blend from its
    // parent's end ring.
    const bool bNoRelief = !bExtension && sSettings.m_fAmount == 0.0f && sSettings.m_fLengthAmount == 0.0f &&
                           sSettings.m_fFineAmount == 0.0f && pPaint == nullptr;
    const bool bSubD = UsesSubDAttachment();
    SubDAttachment* pAttachment = bSubD ? m_pSubDAttachment : nullptr;
    const auto nRings = static_cast<int>(vecRings.size());
    // Curves build their sample tables on first use: do that here, not in the threads.
    for (const int nCurve : {BranchProperty::eDisplacementAmount, BranchProperty::eDisplacementLengthAmount,
                             BranchProperty::eDisplacementFineAmount, BranchProperty::eDisplacementSharpness,
                             BranchProperty::eDisplacementFineSharpness})
        EvaluatePropertyCurve(nCurve, 0.0f);

    // Inside a parallel pass over the nodes the rings stay on this thread, without a region of their own: one
    // that runs on one thread still costs a team and a wake-up.
    ForEachIndex(nRings, omp_in_parallel() ? std::numeric_limits<int64_t>::max() : 0, [&](int64_t nRing) {
        const int i = static_cast<int>(nRing);
        // The angles of a ring's vertices, kept while the rings have the same count.
        thread_local std::vector<float> vecCosSin;
        // The table outlives the call and is reused for other nodes on the same thread. That works
        // because it depends on the vertex count alone; -1 forces the first fill.
        thread_local int32_t nCosSinCount = -1;
        const SFrameVertex& sRing = vecRings[i];
        const int32_t n = sRing.m_nVertexCount;
        const int32_t f = sRing.m_nFirstVertex;
        // The sum is taken in 64 bits so that a bad ring can't wrap round and pass the test.
        if (n <= 0 || f < 0 || static_cast<uint64_t>(f) + static_cast<uint64_t>(n) > skin.m_uiNumVertices)
            return;
        SRingSample sSample;
        sSample.m_vecCentre = sRing.m_vecPosition;
        sSample.m_fT = sRing.m_fT;
        sSample.m_fDistance = sRing.m_fDistance;
        sSample.m_fWeight = sRing.m_fDisplacementWeight;
        sSample.m_bRamp = bWeld && Q > 0 && i <= Q;
        sSample.m_fRamp = Q > 0 ? static_cast<float>(i) / static_cast<float>(Q) : 1.0f;
        sSample.m_vecForward = sRing.m_vecAxisC;
        // The ring's last vertex is the twin of its first and takes the first's position below: its own relief
        // would be thrown away. A cage keeps an offset per vertex, the twin's too.
        const int32_t nDisplaced = n > 1 && !bSubD ? n - 1 : n;
        // Ring 0 of a weld stays where the weld put it. Skins with mesh features and those without
        // any relief skip the loop as well.
        if (!bFeatures && !bNoRelief && !(bWeld && i == 0))
        {
            using namespace BranchProperty;
            sSample.m_bRingCurves = true;
            sSample.m_afRingCurves[0] = EvaluatePropertyCurve(eDisplacementAmount, sSample.m_fT);
            sSample.m_afRingCurves[1] = EvaluatePropertyCurve(eDisplacementLengthAmount, sSample.m_fT);
            sSample.m_afRingCurves[2] = EvaluatePropertyCurve(eDisplacementFineAmount, sSample.m_fT);
            if (nCosSinCount != n)
            {
                vecCosSin.resize(2 * static_cast<size_t>(n));
                for (int32_t j = 0; j < n; ++j)
                {
                    // Dividing by n - 1 puts the last vertex at u 1: five vertices get 0, 0.25,
                    // 0.5, 0.75 and 1. A lone vertex gets 0.
                    const float fU = n > 1 ? static_cast<float>(j) / static_cast<float>(n - 1) : 0.0f;
                    const float theta = c_fDisplacementTwoPi * fU;
                    vecCosSin[2 * static_cast<size_t>(j)] = std::cos(theta);
                    vecCosSin[2 * static_cast<size_t>(j) + 1] = std::sin(theta);
                }
                nCosSinCount = n;
            }
            sSample.m_pCosSin = vecCosSin.data();
            for (int32_t j = 0; j < nDisplaced; ++j)
            {
                sSample.m_fU = n > 1 ? static_cast<float>(j) / static_cast<float>(n - 1) : 0.0f;
                sSample.m_nColumn = j;
                DisplaceVertex(skin.m_pVertices[f + j], sSettings, sNoise, sSample, pPaint, pParentRings, pParentSkin,
                               bExtension, f + j);
            }
        }
        // Closes the seam by giving both ends the same position and V. U is left alone, because
        // the two ends carry opposite edges of the texture.
        if (n > 1)
        {
            SSkinVertex& sTwin = skin.m_pVertices[f + n - 1];
            const SSkinVertex& sFirst = skin.m_pVertices[f];
            sTwin.in_vPosition.SetXYZ(sFirst.in_vPosition.GetXYZ());
            sTwin.in_vTexCoords.y = sFirst.in_vTexCoords.y;
        }
        const float fFirstU = skin.m_pVertices[f].in_vTexCoords.x;
        const float fLastU = skin.m_pVertices[f + n - 1].in_vTexCoords.x;
        for (int32_t j = 0; j < n; ++j)
        {
            SSkinVertex& sVertex = skin.m_pVertices[f + j];
            // Must follow displacement and the twin's update, so the detail-level position starts
            // out equal to the final one.
            sVertex.in_vLodData.SetXYZ(sVertex.in_vPosition.GetXYZ());
            sVertex.SetWindData(sRing.m_aWindData);
            SetBranchVertexURange(skin.m_pVertexData[f + j], fFirstU, fLastU);
        }
        // Done for ring 0 alone, so a single thread touches the list. The twin isn't counted,
        // hence n - 1, and the smaller of the two sizes keeps the fill inside the list.
        if (i == 0 && pAttachment != nullptr && !pAttachment->m_vecBoundary.empty())
        {
            std::vector<float>& vecPointV = pAttachment->m_vecPointV;
            vecPointV.resize(pAttachment->m_vecBoundary.size());
            std::fill(vecPointV.begin(), vecPointV.begin() + std::min(vecPointV.size(), static_cast<size_t>(n - 1)), 0.0f);
        }
    });
}

// The counterpart for vertices DisplaceVertex left out because their texture coordinates had yet
// to be mapped into an area. It knows no ring position, so the amount curve is read at its end and
// the paint at column 0.
void CBranchNode::DisplaceVertexForUvArea(SSkinVertex& sVertex, const SSkinVertexData& sData,
                                          const SDisplacementSettings& sSettings, int32_t nMaterialId)
{
    using namespace BranchProperty;
    const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    const float s = pModel != nullptr ? pModel->SampleRoughness(sSettings.m_nSource, nMaterialId, sVertex.in_vTexCoords.x,
                                                               sVertex.in_vTexCoords.y)
                                      : 0.5f;
    float F = 1.0f + EvaluatePropertyCurve(eDisplacementAmount, 1.0f) * sSettings.m_fAmount *
                         (EvaluatePropertyCurve(eDisplacementSharpness, s) - 0.5f);
    if (const SPaintBuffer* pPaint = DisplacementPaintGrid(m_pEditData))
    {
        const bool bGrowing = (m_uBranchFlags & c_uBranchRadiusLock) != 0;
        const float g = m_pGrowth != nullptr ? m_pGrowth->m_fGrownFraction : 1.0f;
        // While growing, the row is 2 - g, which is above 1 until the branch is fully grown: at
        // 0.6 it is 1.4 and the paint is skipped, at 1 the last row applies.
        const float w = bGrowing ? 2.0f - g : 1.0f;
        if (w >= 0.0f && w <= 1.0f)
            F += DisplacementPaintValue(*pPaint, 0.0f, w);
    }
    if (UsesSubDAttachment())
    {
        // The offsets of a cage are shared with the ring pass; this pass adds nothing to them.
#pragma omp critical(BranchDisplacementOffsets)
        {
        }
        return;
    }
    // Scales the distance from the vertex's stored centre, so F 1 leaves the position unchanged
    // and F 1.1 moves it 10 percent outward.
    const OxaVec3 vecCentre = GetBranchVertexCentre(sData);
    sVertex.in_vPosition.SetXYZ(vecCentre + (sVertex.in_vPosition.GetXYZ() - vecCentre) * F);
}

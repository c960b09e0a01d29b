// The SubDiv node's control polygons: the junction that joins its first ring to the rim of the parent's hole (with
// the crotch smoothed and U running along the rim), the ring polygons between consecutive rings (U running on
// across the seam), the end cap (SubDivEndCap.cpp), and the registration with the cage above.
#include "nodes/SubDivNode/SubDivNode.h"

#include "nodes/CageNode/CageNode.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int c_nSubDivJunctionSmoothingPasses = 10;
constexpr float c_fSubDivEvenRimTolerance = 1e-5f;

// The corner's values taken from a cage vertex: position, displacement, relax weight and base texture.
void CopyCageVertex(SCageCorner& sCorner, const SSubDivCageVertex& sVertex)
{
    sCorner.m_vecPosition = sVertex.m_vecPosition;
    sCorner.m_vecDisplacement = sVertex.m_vecDisplacement;
    sCorner.m_fRelaxWeight = sVertex.m_fRelaxWeight;
    sCorner.m_fU = sVertex.m_fBaseU;
    sCorner.m_fV = sVertex.m_fBaseV;
}

void SetWind(SCageCorner& sCorner, float a, float b, float t)
{
    sCorner.m_afWindWeights[0] = a;
    sCorner.m_afWindWeights[1] = b;
    sCorner.m_fSpineParameter = t;
}
} // namespace

void CSubDivNode::BuildCagePolygons()
{
    m_vecCagePolygons.clear();
    m_vecCageFaces.clear();
    m_nTipPolygon = -1;
    auto* pCage = dynamic_cast<CCageNode*>(FindSubDCage());
    const size_t F = m_vecFrames.size();
    if (pCage == nullptr || F < 2)
        return;
    const int S = m_vecFrames.front().m_nVertexCount;
    if (S < 1 || m_vecCageVertices.size() != static_cast<size_t>(S) * F || m_vecSeamVertices.size() != F)
        return;
    // The rim joins the first ring vertex for vertex: it takes part only when it has the ring's size and the
    // attachment held.
    const size_t n = !m_bAttachFailed && m_vecAttachmentRing.size() == static_cast<size_t>(S) &&
                             m_vecAttachmentOffsets.size() == m_vecAttachmentRing.size()
                         ? m_vecAttachmentRing.size()
                         : 0;
    const size_t nS = static_cast<size_t>(S);
    m_vecCagePolygons.resize((F - 1) * nS + n);
    m_vecCageFaces.resize(m_vecCagePolygons.size());

    // Wind weights per frame: packed per vertex below wind type 6.
    const bool bPacked = GetModelWindType() <= 5;
    std::vector<float> vecA(F);
    std::vector<float> vecB(F);
    for (size_t f = 0; f < F; ++f)
    {
        const float* W = m_vecFrames[f].m_aWindData;
        vecA[f] = bPacked ? std::trunc(W[0]) / 1000.0f : W[0];
        vecB[f] = bPacked ? std::trunc(W[2]) / 1000.0f : W[2];
    }

    // Ring polygons, pair by pair; the closing one of each pair takes the seam's U on the ring's first vertex.
    for (size_t f = 0; f + 1 < F; ++f)
    {
        if (f + 2 == F)
            m_nTipPolygon = static_cast<int32_t>(n + f * nS);
        const size_t A0 = f * nS;
        const size_t A1 = (f + 1) * nS;
        for (size_t s = 0; s < nS; ++s)
        {
            const size_t s1 = s + 1 == nS ? 0 : s + 1;
            const size_t p = n + f * nS + s;
            const size_t anCorner[4] = {A1 + s1, A1 + s, A0 + s, A0 + s1};
            SCagePolygon& sPolygon = m_vecCagePolygons[p];
            SSubDivCageFace& sFace = m_vecCageFaces[p];
            sPolygon.m_pNode = this;
            sPolygon.m_nGroup = 0;
            sPolygon.m_bFree = 1;
            sPolygon.m_bAttachable = 1;
            for (int k = 0; k < 4; ++k)
            {
                sFace.m_anCorners[k] = static_cast<int32_t>(anCorner[k]);
                CopyCageVertex(sPolygon.m_aCorners[k], m_vecCageVertices[anCorner[k]]);
            }
            SetWind(sPolygon.m_aCorners[0], vecA[f + 1], vecB[f + 1], m_vecFrames[f + 1].m_fT);
            SetWind(sPolygon.m_aCorners[1], vecA[f + 1], vecB[f + 1], m_vecFrames[f + 1].m_fT);
            SetWind(sPolygon.m_aCorners[2], vecA[f], vecB[f], m_vecFrames[f].m_fT);
            SetWind(sPolygon.m_aCorners[3], vecA[f], vecB[f], m_vecFrames[f].m_fT);
            if (s + 1 == nS)
            {
                sPolygon.m_aCorners[0].m_fU = m_vecSeamVertices[f + 1].m_fBaseU;
                sPolygon.m_aCorners[3].m_fU = m_vecSeamVertices[f].m_fBaseU;
            }
        }
    }

    if (n > 0)
    {
        // The rim's arc lengths, then its vertices after the rings.
        std::vector<float> vecArc(n, 0.0f);
        for (size_t k = 1; k < n; ++k)
            vecArc[k] = vecArc[k - 1] +
                        (m_vecAttachmentRing[k].m_vecPosition - m_vecAttachmentRing[k - 1].m_vecPosition).Length();
        const float fPerimeter =
            vecArc[n - 1] + (m_vecAttachmentRing[0].m_vecPosition - m_vecAttachmentRing[n - 1].m_vecPosition).Length();
        const size_t B = m_vecCageVertices.size();
        m_vecCageVertices.insert(m_vecCageVertices.end(), m_vecAttachmentRing.begin(), m_vecAttachmentRing.end());

        for (size_t k = 0; k < n; ++k)
        {
            const size_t k1 = k + 1 == n ? 0 : k + 1;
            SSubDivCageFace& sFace = m_vecCageFaces[k];
            sFace = SSubDivCageFace();
            sFace.m_anCorners[0] = static_cast<int32_t>(k1);
            sFace.m_anCorners[1] = static_cast<int32_t>(k);
            sFace.m_anCorners[2] = static_cast<int32_t>(B + k);
            sFace.m_anCorners[3] = static_cast<int32_t>(B + k1);
            const SCagePolygon& sRing = m_vecCagePolygons[n + k];
            SCagePolygon& sPolygon = m_vecCagePolygons[k];
            sPolygon.m_pNode = this;
            sPolygon.m_nGroup = 0;
            sPolygon.m_bFree = 1;
            sPolygon.m_bAttachable = 0;
            for (int c = 0; c < 2; ++c)
            {
                const SCageCorner& sFrom = sRing.m_aCorners[3 - c];
                SCageCorner& sTo = sPolygon.m_aCorners[c];
                sTo.m_vecPosition = sFrom.m_vecPosition;
                sTo.m_vecDisplacement = sFrom.m_vecDisplacement;
                sTo.m_fRelaxWeight = sFrom.m_fRelaxWeight;
                sTo.m_fU = sFrom.m_fU;
                sTo.m_fV = sFrom.m_fV;
                SetWind(sTo, vecA[0], vecB[0], 0.0f);
            }
            for (int c = 2; c < 4; ++c)
            {
                const size_t r = c == 2 ? k : k1;
                const SCageCorner& sBeside = sPolygon.m_aCorners[3 - c];
                SCageCorner& sTo = sPolygon.m_aCorners[c];
                sTo.m_vecPosition = m_vecAttachmentRing[r].m_vecPosition;
                sTo.m_vecDisplacement = m_vecAttachmentOffsets[r];
                sTo.m_fRelaxWeight = sBeside.m_fRelaxWeight;
                sTo.m_fU = sBeside.m_fU;
                sTo.m_fV = m_fAttachmentBaseV;
            }
        }

        // The crotch: the midpoints between the rim and the first ring, smoothed where they stray from their
        // mean distance to the centroid, pull the first ring's corners and blend their V towards the rim's.
        if (n < m_vecCagePolygons.size())
        {
            std::vector<OxaVec3> vecMid(n);
            OxaVec3 vecCentroid;
            for (size_t k = 0; k < n; ++k)
            {
                vecMid[k] = (m_vecAttachmentRing[k].m_vecPosition + m_vecCageVertices[k].m_vecPosition) * 0.5f;
                vecCentroid += vecMid[k];
            }
            vecCentroid = vecCentroid / static_cast<float>(n);
            std::vector<float> vecDistance(n);
            for (size_t k = 0; k < n; ++k)
                vecDistance[k] = (vecCentroid - vecMid[k]).Length();
            const auto [itMin, itMax] = std::minmax_element(vecDistance.begin(), vecDistance.end());
            const float fMin = *itMin;
            const float fMax = *itMax;
            // Distances equal up to the rounding of their computation count as equal: an even rim is left as
            // it is.
            if (fMax - fMin > c_fSubDivEvenRimTolerance * fMax)
            {
                const float a = (fMin + fMax) * 0.5f;
                std::vector<float> vecWeight(n);
                for (size_t k = 0; k < n; ++k)
                    vecWeight[k] = std::fabs(vecDistance[k] - a) / a;
                std::vector<OxaVec3> vecNext(n);
                for (int nPass = 0; nPass < c_nSubDivJunctionSmoothingPasses; ++nPass)
                {
                    for (size_t k = 0; k < n; ++k)
                    {
                        const OxaVec3& vecPrev = vecMid[k == 0 ? n - 1 : k - 1];
                        const OxaVec3& vecFollow = vecMid[k + 1 == n ? 0 : k + 1];
                        vecNext[k] = vecMid[k] + ((vecPrev + vecFollow) * 0.5f - vecMid[k]) * vecWeight[k];
                    }
                    vecMid.swap(vecNext);
                }
                auto Pull = [&](SCageCorner& sCorner, size_t r) {
                    const OxaVec3& vecRim = m_vecAttachmentRing[r].m_vecPosition;
                    const float fRim = (vecRim - vecMid[r]).Length();
                    const float fInner = (sCorner.m_vecPosition - vecMid[r]).Length();
                    const float fShare = fRim + fInner > 0.0f ? fRim / (fInner + fRim) : 1.0f;
                    sCorner.m_vecSmoothOffset += vecMid[r] - sCorner.m_vecPosition;
                    sCorner.m_fV = m_fAttachmentBaseV + (sCorner.m_fV - m_fAttachmentBaseV) * fShare;
                };
                for (size_t k = 0; k < n; ++k)
                {
                    const size_t k1 = k + 1 == n ? 0 : k + 1;
                    Pull(m_vecCagePolygons[k].m_aCorners[1], k);
                    Pull(m_vecCagePolygons[k].m_aCorners[0], k1);
                    Pull(m_vecCagePolygons[n + k].m_aCorners[2], k);
                    Pull(m_vecCagePolygons[n + k].m_aCorners[3], k1);
                }
            }
        }

        // U along the rim by arc length, from the first ring vertex's U to the seam's.
        const float U0 = m_vecCagePolygons[0].m_aCorners[2].m_fU;
        const float U1 = m_vecCagePolygons[n + n - 1].m_aCorners[3].m_fU;
        for (size_t k = 1; k < n; ++k)
        {
            const float U = fPerimeter > 0.0f ? U0 + (U1 - U0) * vecArc[k] / fPerimeter : U0;
            m_vecCagePolygons[k].m_aCorners[2].m_fU = U;
            m_vecCagePolygons[k - 1].m_aCorners[3].m_fU = U;
        }
        m_vecCagePolygons[n - 1].m_aCorners[3].m_fU = U1;
    }

    BuildEndCap();

    if (!m_vecCagePolygons.empty() && !m_bAttachFailed)
        pCage->AppendContributingNode(this);
}

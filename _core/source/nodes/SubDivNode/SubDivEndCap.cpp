// The SubDiv node's end cap, appended after the ring polygons: the tip ring pushed out by the cap's displacement
// map and slope, a lip of one or three bands turning the tube inward (branch skin), then rows of quads closing the
// end at an apex (cap skin). The tip polygons are copied before anything is appended: the list grows here.
#include "nodes/SubDivNode/SubDivNode.h"

#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/core/NodeEdit.h"
#include "oxacommon/OxaMathConstants.h"

#include <algorithm>
#include <cmath>

namespace
{
// The rows of the cap proper run to this many, as "Segments:Cap rings" does.
constexpr int64_t c_nSubDivMaxCapRings = 100000;
constexpr float c_fSubDivDegrees = 0.017453292f;

// (x, y) turned by fDegrees about the origin.
OxaVec2 Turn(float x, float y, float fDegrees)
{
    if (fDegrees == 0.0f)
        return {x, y};
    // Positive angles turn from x towards y: (1, 0) by 90 becomes (0, 1).
    const float a = fDegrees * c_fSubDivDegrees;
    const float c = std::cos(a);
    const float s = std::sin(a);
    return {x * c - y * s, x * s + y * c};
}

// One point of the lip's grid. The distance is the length walked from the tip ring through the
// rows and drives V on the lip; the angle places the point on the cap's texture disc.
struct SLipVertex
{
        OxaVec3 m_vecPosition;
        float m_fDistance = 0.0f;
        float m_fAngle = 0.0f;
};
} // namespace

// Moves the tip ring in place, then builds lip and cap in a separate list that is appended once at
// the end. It needs at least two frames and a complete tip ring in the polygon list, otherwise the
// cage stays as it is.
void CSubDivNode::BuildEndCap()
{
    const size_t F = m_vecFrames.size();
    if (F < 2 || m_nTipPolygon < 0)
        return;
    const SFrameVertex& L = m_vecFrames[F - 1];
    const SFrameVertex& P = m_vecFrames[F - 2];
    const float r = L.m_fRadius;
    const int S = L.m_nVertexCount;
    const auto nTip = static_cast<size_t>(m_nTipPolygon);
    if (S < 1 || nTip + static_cast<size_t>(S) > m_vecCagePolygons.size())
        return;
    const size_t nS = static_cast<size_t>(S);
    // The index counts on S vertices in every ring: with 5 frames and 8 vertices the tip ring
    // starts at 32.
    const size_t nTipRing = static_cast<size_t>(F - 1) * nS;

    // 1-2: the tip's direction and V rate, the lip.
    const OxaVec3 d = L.m_vecPosition - P.m_vecPosition;
    const float fTipLength = d.Length();
    const OxaVec3 dir = fTipLength > 0.0f ? d / fTipLength : d;
    // The V rate of the last segment, used to carry the texture on past the tip: V from 1.5 to 2.0
    // over a length of 0.25 gives 2. A last segment of zero length leaves dir at zero and uses 1.
    const float q = fTipLength > 0.0f ? (L.m_fV - P.m_fV) / fTipLength : 1.0f;
    const float cb = std::clamp(GetNodeEffectiveFloat(*this, eSubDivRecordCapBorder), 0.0f, 1.0f);
    const float fLip = GetNodeEffectiveFloat(*this, eSubDivRecordCapLip) * r * cb;
    // A lip needs three bands, up, across and back down, because rows 1 and 2 are raised. Without
    // one, or with a border of 0, a single band is enough.
    const int R = fLip != 0.0f ? 3 : 1;
    const float h = GetNodeEffectiveFloat(*this, eSubDivRecordCapLipSharpness);
    const float o = GetNodeEffectiveFloat(*this, eSubDivRecordCapOffset);

    // 3: the tip ring displaced along the tip.
    const float fCoverage = std::clamp(GetNodeEffectiveFloat(*this, eSubDivRecordTextureCoordinatesCapCoverage), 0.0f, 1.0f);
    const float fMapTile = GetNodeEffectiveFloat(*this, eSubDivRecordDisplacementCapUVTile);
    const float fMapUOffset = GetNodeEffectiveFloat(*this, eSubDivRecordDisplacementCapUOffset);
    const float fMapVOffset = GetNodeEffectiveFloat(*this, eSubDivRecordDisplacementCapVOffset);
    const float fMapAngle = GetNodeEffectiveFloat(*this, eSubDivRecordDisplacementCapAngle) * 360.0f;
    const float fCapAngle = GetNodeEffectiveFloat(*this, eSubDivRecordCapAngle) * 360.0f;
    const float fSlope = GetNodeEffectiveFloat(*this, eSubDivRecordCapSlope);
    const float fAmount =
        GetNodeEffectiveFloat(*this, eSubDivRecordDisplacementCapAmount) * ProfileValue(eSubDivRecordDisplacementCapAmount, 0.0f);
    const SNodePropertyValue& sSourceSlot = m_pPropertyValues[eSubDivRecordDisplacementCapSource];
    const SNodeEdit* pSourceEdit = FindNodeEdit(m_aEdits, sSourceSlot.nEditIndex);
    // An edit whose offset is not -1 replaces the stored map source.
    const int nSource = pSourceEdit != nullptr && pSourceEdit->nOffset != -1 ? pSourceEdit->nOffset : sSourceSlot.nValue;
    const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    auto Displace = [&](SCageCorner& sCorner, float fTheta) {
        // The ring is laid as a circle on the map, shifted and only then turned, so the angle
        // swings the offsets round the map's origin too.
        const OxaVec2 vecMap = Turn(std::cos(fTheta) * fCoverage * fMapTile + fMapUOffset,
                                    std::sin(fTheta) * fCoverage * fMapTile + fMapVOffset, fMapAngle);
        // Without a model the sample is 0.5, which cancels the map's part below and leaves only
        // the slope.
        const float m = pModel != nullptr ? pModel->SampleRoughness(nSource, m_nCapMaterial, vecMap.x, vecMap.y) : 0.5f;
        const float c = fCapAngle == 0.0f ? std::cos(fTheta) : std::cos(fTheta - fCapAngle * c_fSubDivDegrees);
        // The weight runs from 1 on the side the cap angle points to down to 0 opposite. With
        // slope 0.5 and radius 2 the tip rises by 1.0 there, 0.5 a quarter turn away and 0 on the
        // far side.
        const float w = (1.0f + c) * 0.5f;
        const float fDelta = (m - 0.5f) * fAmount * r + w * fSlope * r;
        sCorner.m_vecPosition += dir * fDelta;
        // V follows the shift at the tip's rate, so the texture keeps its scale: 0.1 at rate 2
        // adds 0.2.
        sCorner.m_fV += fDelta * q;
    };
    for (size_t k = 0; k < nS; ++k)
    {
        SCagePolygon& sTip = m_vecCagePolygons[nTip + k];
        // Corner 1 lies at the segment's start and corner 0 at its end. Neighbouring quads thus
        // use the same angle for their shared point and move it alike.
        Displace(sTip.m_aCorners[1], c_fTwoPi * static_cast<float>(k) / static_cast<float>(S));
        Displace(sTip.m_aCorners[0], c_fTwoPi * static_cast<float>(k + 1) / static_cast<float>(S));
        // The cage vertex must follow its moved corner, or the vertex list and the polygons would
        // disagree about the tip.
        SSubDivCageVertex& sVertex = m_vecCageVertices[nTipRing + k];
        sVertex.m_vecPosition = sTip.m_aCorners[1].m_vecPosition;
        sVertex.m_fBaseU = sTip.m_aCorners[1].m_fU;
        sVertex.m_fBaseV = sTip.m_aCorners[1].m_fV;
    }
    // Copies: the polygon list grows below.
    std::vector<SCageCorner> vecTip0(nS);
    std::vector<SCageCorner> vecTip1(nS);
    OxaVec3 C;
    for (size_t k = 0; k < nS; ++k)
    {
        vecTip0[k] = m_vecCagePolygons[nTip + k].m_aCorners[0];
        vecTip1[k] = m_vecCagePolygons[nTip + k].m_aCorners[1];
        // Taking corner 0 only counts each ring point once. The displacement is included, so the
        // centre fits the displaced ring.
        C += vecTip0[k].m_vecPosition + vecTip0[k].m_vecDisplacement;
    }
    C = C / static_cast<float>(S);
    m_vecCapCentre = C;

    // 5: the lip rows; row 0 is the displaced tip ring.
    std::vector<std::vector<SLipVertex>> vecRows(static_cast<size_t>(R) + 1, std::vector<SLipVertex>(nS + 1));
    for (int j = 0; j <= R; ++j)
    {
        float f = static_cast<float>(j) / static_cast<float>(R);
        // Sharpness moves the raised rows towards the ends and steepens the lip's walls: with 0.5
        // the four rows lie at 0, 0.167, 0.833 and 1. A negative lip keeps even thirds.
        if (fLip > 0.0f && j == 1)
            f = f * (1.0f - h);
        else if (fLip > 0.0f && j == 2)
            f = f + (1.0f - f) * h;
        std::vector<SLipVertex>& vecRow = vecRows[static_cast<size_t>(j)];
        for (size_t k = 0; k < nS; ++k)
        {
            const OxaVec3 A = vecTip1[k].m_vecPosition;
            // Rows close in on the centre by the border's share and shift along the tip by the cap
            // offset: with a border of 0.25 the last row lies a quarter of the way in.
            OxaVec3 vecPosition = A + (C - A) * (cb * f) + dir * (f * r * o);
            // With a single band row 1 comes through here too, but the lip is then 0 and nothing
            // moves.
            if (j == 1 || j == 2)
                vecPosition += dir * fLip;
            vecRow[k].m_vecPosition = vecPosition;
            vecRow[k].m_fAngle = c_fTwoPi * static_cast<float>(k) / static_cast<float>(S);
            vecRow[k].m_fDistance =
                j == 0 ? 0.0f
                       : vecRows[static_cast<size_t>(j) - 1][k].m_fDistance +
                             (vecPosition - vecRows[static_cast<size_t>(j) - 1][k].m_vecPosition).Length();
        }
        // The extra column repeats vertex 0 with a full-turn angle, so the quads below can use k +
        // 1 without wrapping round.
        vecRow[nS] = vecRow[0];
        vecRow[nS].m_fAngle = c_fTwoPi;
    }

    const float fRelax = GetNodeEffectiveFloat(*this, eSubDivRecordBranchIntersectionRelaxScale) * r *
                         ProfileValue(eSubDivRecordBranchIntersectionRelaxScale, 1.0f);
    auto NewPolygon = [&](int nGroup) {
        SCagePolygon sPolygon;
        sPolygon.m_pNode = this;
        sPolygon.m_nGroup = nGroup;
        sPolygon.m_bFree = 1;
        sPolygon.m_bAttachable = 0;
        return sPolygon;
    };
    // The corner's wind weights, spine parameter and relax weight.
    auto Finish = [&](SCageCorner& sCorner, const SCageCorner& sTipCorner) {
        sCorner.m_afWindWeights[0] = sTipCorner.m_afWindWeights[0];
        sCorner.m_afWindWeights[1] = sTipCorner.m_afWindWeights[1];
        sCorner.m_fSpineParameter = 1.0f;
        sCorner.m_fRelaxWeight = fRelax;
    };

    // 6: the lip bands (branch skin).
    std::vector<SCagePolygon> vecAppended;
    for (int j = 0; j < R; ++j)
        for (size_t k = 0; k < nS; ++k)
        {
            SCagePolygon sPolygon = NewPolygon(0);
            // The corners run as in the tip quads: 0 and 3 at the segment's end, 1 and 2 at its
            // start. That is why they inherit from the tip's corner 0 and corner 1 respectively.
            const SLipVertex* apVertex[4] = {&vecRows[static_cast<size_t>(j) + 1][k + 1],
                                             &vecRows[static_cast<size_t>(j) + 1][k], &vecRows[static_cast<size_t>(j)][k],
                                             &vecRows[static_cast<size_t>(j)][k + 1]};
            for (int c = 0; c < 4; ++c)
            {
                const SCageCorner& sTipCorner = c == 0 || c == 3 ? vecTip0[k] : vecTip1[k];
                SCageCorner& sCorner = sPolygon.m_aCorners[c];
                sCorner.m_vecPosition = apVertex[c]->m_vecPosition;
                sCorner.m_vecDisplacement = sTipCorner.m_vecDisplacement;
                sCorner.m_fU = sTipCorner.m_fU;
                // U stays that of the tip corner and V goes on by the distance walked: 0.3 at rate
                // 2 adds 0.6.
                sCorner.m_fV = sTipCorner.m_fV + apVertex[c]->m_fDistance * q;
                Finish(sCorner, sTipCorner);
            }
            vecAppended.push_back(sPolygon);
        }

    // 7: the cap rows (cap skin) from the lip's outer row towards the apex.
    const int64_t N = std::clamp<int64_t>(IntWithEdit(eSubDivRecordSegmentsCapRings), 1, c_nSubDivMaxCapRings);
    // The apex gets the same push along the tip as the last lip row, where f is 1.
    const OxaVec3 Q = C + dir * (r * o);
    const float fTexAngle = GetNodeEffectiveFloat(*this, eSubDivRecordTextureCoordinatesCapAngle) * 360.0f;
    const std::vector<SLipVertex>& vecOuter = vecRows[static_cast<size_t>(R)];
    // Maps onto a disc around (0.5, 0.5), with g running from 1 at the outer row to 0 at the apex.
    // Coverage 0.8 at angle 0 gives U = 0.9 on the rim and 0.7 at g = 0.5.
    auto CapTexture = [&](SCageCorner& sCorner, float fAngle, float g) {
        const OxaVec2 T = Turn(std::cos(fAngle), std::sin(fAngle), fTexAngle);
        sCorner.m_fU = (T.x * fCoverage * g + 1.0f) * 0.5f;
        sCorner.m_fV = (T.y * fCoverage * g + 1.0f) * 0.5f;
    };
    // A point of the cap at fraction f from the outer row towards the apex, above outer vertex k.
    auto CapCorner = [&](SCageCorner& sCorner, size_t k, float f) {
        // Vertex k is also the end of segment k - 1, so k may run up to nS, where vecTip1 has no
        // entry.
        const SCageCorner& sTipCorner = k == 0 ? vecTip1[0] : vecTip0[k - 1];
        const OxaVec3& vecOuterPoint = vecOuter[k].m_vecPosition;
        sCorner.m_vecPosition = vecOuterPoint + (Q - vecOuterPoint) * f;
        // The displacement fades towards the apex, where all segments have to meet in one point.
        sCorner.m_vecDisplacement = sTipCorner.m_vecDisplacement * (1.0f - f);
        CapTexture(sCorner, vecOuter[k].m_fAngle, 1.0f - f);
        Finish(sCorner, sTipCorner);
    };
    // Builds one row fewer than N, leaving the innermost to the apex: N = 4 gives rows from 0 to
    // 0.75, N = 1 gives none.
    for (int64_t i = 0; i + 2 <= N; ++i)
    {
        const float f0 = static_cast<float>(i) / static_cast<float>(N);
        const float f1 = static_cast<float>(i + 1) / static_cast<float>(N);
        for (size_t k = 0; k < nS; ++k)
        {
            SCagePolygon sPolygon = NewPolygon(1);
            CapCorner(sPolygon.m_aCorners[0], k + 1, f1);
            CapCorner(sPolygon.m_aCorners[1], k, f1);
            CapCorner(sPolygon.m_aCorners[2], k, f0);
            CapCorner(sPolygon.m_aCorners[3], k + 1, f0);
            vecAppended.push_back(sPolygon);
        }
    }

    // 8: the apex row, one quad over each pair of segments; an odd count closes its last segment with a
    // three-corner face, since a disc bounded by an odd number of edges cannot be closed by quads alone.
    if (S != 1)
    {
        const float fInner = static_cast<float>(N - 1) / static_cast<float>(N);
        SCageCorner sApex;
        sApex.m_vecPosition = Q;
        sApex.m_fU = sApex.m_fV = 0.5f;
        Finish(sApex, vecTip1[0]);
        // Six segments give three quads; five give two quads and, at k = 4, a face with three
        // corners whose corner 3 is not set.
        for (size_t k = 0; k < nS; k += 2)
        {
            SCagePolygon sPolygon = NewPolygon(1);
            if (k + 1 < nS)
            {
                CapCorner(sPolygon.m_aCorners[0], k + 2, fInner);
                CapCorner(sPolygon.m_aCorners[2], k, fInner);
                CapCorner(sPolygon.m_aCorners[3], k + 1, fInner);
            }
            else
            {
                CapCorner(sPolygon.m_aCorners[0], k + 1, fInner);
                CapCorner(sPolygon.m_aCorners[2], k, fInner);
                sPolygon.m_nCornerCount = 3;
            }
            sPolygon.m_aCorners[1] = sApex;
            vecAppended.push_back(sPolygon);
        }
    }

    m_vecCagePolygons.insert(m_vecCagePolygons.end(), vecAppended.begin(), vecAppended.end());
    // The face list is kept as long as the polygon list, so both can be reached by the same index.
    m_vecCageFaces.resize(m_vecCagePolygons.size());
}

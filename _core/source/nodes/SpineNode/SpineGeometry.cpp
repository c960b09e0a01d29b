// The spine node's geometry phase: from the points its placement left it builds the full-detail geometry in its
// one level-of-detail record, rebuilt in place: sample points, rings, the weld, texture mapping, caps, normals
// and indices, the blend of a bifurcated spine into its two forks, the fronds, occlusion defaults, the sink
// offset and the bounds. Runs on the generator's node loop workers: it writes only this node's records, skins
// and box, and prints through the host, which serialises the console.
#include "nodes/SpineNode/SpineNode.h"

#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/SpineNode/SpineNodeTemplate.h"
#include "nodes/core/HandDrawnData.h"
#include "nodes/core/NodeEdit.h"
#include "oxacommon/CheckedConversion.h"
#include "oxacommon/OxaMathConstants.h"
#include "oxacommon/OxaSysApp.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace
{
// The ring of a point in the skin, or null when it does not lie inside the skin.
SSkinVertex* GeometryRing(CSkin* pSkin, const SFrameVertex& sPoint, int& n)
{
    // The count is handed out before the checks, so after a null return it may be any number, even
    // negative; the pointer has to be tested first.
    n = sPoint.m_nVertexCount;
    // The sum is taken in 64 bits because a first vertex and a count near the int limit would wrap
    // and pass the test.
    if (pSkin == nullptr || sPoint.m_nFirstVertex < 0 || n <= 0 ||
        static_cast<int64_t>(sPoint.m_nFirstVertex) + n > static_cast<int64_t>(pSkin->m_uiNumVertices))
        return nullptr;
    return pSkin->m_pVertices + sPoint.m_nFirstVertex;
}

// The ring of the numbered point of a part, with its vertex count in n. A missing part, point or
// skin gives null, so callers can ask for a fork that was not built. The pointer looks into the
// skin's own vertex array and owns nothing.
SSkinVertex* PartRing(SSpinePart* pPart, size_t nPoint, int& n)
{
    n = 0;
    if (pPart == nullptr || nPoint >= pPart->m_vecPoints.size())
        return nullptr;
    return GeometryRing(pPart->m_pBranchSkin.get(), pPart->m_vecPoints[nPoint], n);
}

// The vector at unit length. A zero or non-finite one comes back unchanged: two opposite normals
// add up to zero, and dividing by that length would write NaN into the vertex.
OxaVec3 SpineUnitOrSame(const OxaVec3& v)
{
    const float fLength = v.Length();
    return fLength > 0.0f && std::isfinite(fLength) ? v * (1.0f / fLength) : v;
}

struct SVertexFrame
{
        OxaVec3 vecNormal;
        OxaVec3 vecBinormal;
        OxaVec3 vecTangent;
};

// The shared frame of two vertices that are to shade as one. The sums are normalised, so halving
// them is not needed. The three axes are averaged separately and need not stay exactly
// perpendicular.
SVertexFrame AverageFrame(const SSkinVertex& a, const SSkinVertex& b)
{
    return {SpineUnitOrSame(a.in_vNormal.GetXYZ() + b.in_vNormal.GetXYZ()),
            SpineUnitOrSame(a.in_vBinormal.GetXYZ() + b.in_vBinormal.GetXYZ()),
            SpineUnitOrSame(a.in_vTangent + b.in_vTangent)};
}

void SetFrame(SSkinVertex& sVertex, const SVertexFrame& sFrame)
{
    sVertex.in_vNormal.SetXYZ(sFrame.vecNormal);
    sVertex.in_vBinormal.SetXYZ(sFrame.vecBinormal);
    sVertex.in_vTangent = sFrame.vecTangent;
}

// Every vertex of a skin moved by the offset, level-of-detail positions with it.
void MoveSkin(CSkin* pSkin, const OxaVec3& vecOffset)
{
    if (pSkin == nullptr)
        return;
    for (uint32_t i = 0; i < pSkin->m_uiNumVertices; ++i)
    {
        SSkinVertex& sVertex = pSkin->m_pVertices[i];
        sVertex.in_vPosition.SetXYZ(sVertex.in_vPosition.GetXYZ() + vecOffset);
        sVertex.in_vLodData.SetXYZ(sVertex.in_vLodData.GetXYZ() + vecOffset);
    }
}

// The main part's last ring pulled towards the rings on either side of the fork, strongest at the sides and
// where the forks open widely.
void BlendForkJunction(CSpineNode& node, SSpineLod& sLod)
{
    SSpinePart* pMain = sLod.m_apParts[0].get();
    // The blend needs the ring before the last as well, so a main part of one point is left alone.
    if (pMain == nullptr || pMain->m_vecPoints.size() < 2)
        return;
    int n = 0;
    SSkinVertex* pLast = PartRing(pMain, pMain->m_vecPoints.size() - 1, n);
    int nBefore = 0;
    const SSkinVertex* pBefore = PartRing(pMain, pMain->m_vecPoints.size() - 2, nBefore);
    if (pLast == nullptr || pBefore == nullptr || n <= 2)
        return;
    const float fSpread = GetNodeEffectiveFloat(node, eSpineRecordBifurcationWebSpread);
    const float c = node.m_afForkCosines[0];
    // Vertices 0 and n - 1 are the two ends of the ring and n / 2 is the corner opposite; all
    // three stay put. With n = 9, vertices 1 to 3 blend with part 2 and 5 to 7 with part 1, the
    // same halves CompleteBifurcation joins to those forks.
    for (int j = 1; j <= n - 2; ++j)
    {
        if (j == n / 2)
            continue;
        int nFork = 0;
        const SSkinVertex* pFork = PartRing(sLod.m_apParts[j < n / 2 ? 2 : 1].get(), 1, nFork);
        if (pFork == nullptr || j >= nFork || j >= nBefore)
            continue;
        // The target is halfway between the ring before the junction and the fork's second ring.
        // The fork's first ring is not used: it gets its junction positions from this one later.
        const OxaVec3 vecTarget = (pBefore[j].in_vPosition.GetXYZ() + pFork[j].in_vPosition.GetXYZ()) * 0.5f;
        // The sine is 0 at the corners and 1 midway between them: for n = 9 it is about 0.71 at j
        // = 1 and 1 at j = 2. With a cosine of 0.5 and a spread of 1, vertex 2 moves half the way
        // to its target; with a cosine of 1 nothing moves.
        const float w = (1.0f - c) *
                        std::fabs(std::sin(2.0f * c_fPi * static_cast<float>(j) / static_cast<float>(n - 1))) * fSpread;
        const OxaVec3 vecPosition = pLast[j].in_vPosition.GetXYZ();
        const OxaVec3 vecMoved = vecPosition + (vecTarget - vecPosition) * w;
        if (std::isfinite(vecMoved.x) && std::isfinite(vecMoved.y) && std::isfinite(vecMoved.z))
            pLast[j].in_vPosition.SetXYZ(vecMoved);
    }
}

// The crotch line: through the midpoint of the two forks' second rings' nearest approach to the fork axis,
// as wide as the main part's last ring.
void SetCrotchLine(SSpineLod& sLod)
{
    const OxaVec3 D = sLod.m_vecForkAxis;
    const OxaVec3 P = sLod.m_vecForkCenter;
    const float fDD = Dot(D, D);
    int nMain = 0;
    SSpinePart* pMain = sLod.m_apParts[0].get();
    const SSkinVertex* pLast = pMain != nullptr && !pMain->m_vecPoints.empty()
                                   ? PartRing(pMain, pMain->m_vecPoints.size() - 1, nMain)
                                   : nullptr;
    // Written as a negation so that a NaN axis is refused too; fDD is a divisor below.
    if (!(fDD > 0.0f) || pLast == nullptr)
        return;
    OxaVec3 avecChosen[2];
    for (int k = 1; k <= 2; ++k)
    {
        int n = 0;
        const SSkinVertex* pRing = PartRing(sLod.m_apParts[k].get(), 1, n);
        if (pRing == nullptr)
            return;
        // A negative best distance means no vertex has been looked at yet, so the first one is
        // taken whatever its distance.
        float fBest = -1.0f;
        for (int j = 0; j < n; ++j)
        {
            const OxaVec3 v = pRing[j].in_vPosition.GetXYZ();
            // Dividing by fDD lets the axis have any length. With P at the origin, D = (0, 0, 2)
            // and v = (3, 0, 4), the projection is D * 8 / 4 = (0, 0, 4) and the distance 3. The
            // point kept is the one on the axis, not the vertex.
            const OxaVec3 vecProjection = P + D * (Dot(v - P, D) / fDD);
            const float fDistance = (v - vecProjection).Length();
            if (fBest < 0.0f || fDistance < fBest)
            {
                fBest = fDistance;
                avecChosen[k - 1] = vecProjection;
            }
        }
    }
    const OxaVec3 M = (avecChosen[0] + avecChosen[1]) * 0.5f;
    // H is the full chord from the ring's first vertex to the one opposite, laid off to both sides
    // of M. PlaceWebVertex projects onto the line without stopping at its ends, so there the
    // position and direction count, not the length.
    const OxaVec3 H = pLast[nMain / 2].in_vPosition.GetXYZ() - pLast[0].in_vPosition.GetXYZ();
    sLod.m_vecCrotchA = M - H;
    sLod.m_vecCrotchB = M + H;
}

// One fork's web vertex on the path between the main ring's two corner vertices, pulled towards the crotch
// line; its texture coordinates follow the move along the ring after it.
void PlaceWebVertex(SSkinVertex& sVertex, const SSkinVertex& sSecond, const OxaVec3& vecFrom, const OxaVec3& vecTo,
                    float u, float fThickness, float fPull, const SSpineLod& sLod)
{
    // A logistic curve over u from 0 to 1: about 0.0025 at 0, 0.5 at the middle and 0.9975 at 1.
    // It crowds the vertices near the two corners.
    const float l = 1.0f / (1.0f + std::exp(-(12.0f * u - 6.0f)));
    // The thickness mixes the curve with even spacing: 1 gives the pure sigmoid, 0 gives s = u.
    // For u = 0.25 the sigmoid is about 0.047, and a thickness of 0.5 gives about 0.149.
    const float s = l + (1.0f - fThickness) * (u - l);
    OxaVec3 Q = vecFrom + (vecTo - vecFrom) * s;
    const OxaVec3 vecLine = sLod.m_vecCrotchB - sLod.m_vecCrotchA;
    const float fLine = Dot(vecLine, vecLine);
    // A crotch line of no length has no direction to project on; the vertex then stays on the
    // straight path between the corners.
    if (fLine > 0.0f)
    {
        const OxaVec3 vecProjection = sLod.m_vecCrotchA + vecLine * (Dot(Q - sLod.m_vecCrotchA, vecLine) / fLine);
        Q = Q + (vecProjection - Q) * fPull;
    }
    const OxaVec3 vecSecond = sSecond.in_vPosition.GetXYZ();
    // Measured before the position is overwritten, since the texture step below needs the old
    // distance. It is also a divisor, so a vertex lying on its neighbour in the second ring keeps
    // both its position and its texture coordinates.
    const float fBefore = (sVertex.in_vPosition.GetXYZ() - vecSecond).Length();
    if (!(fBefore > 0.0f) || !std::isfinite(Q.x) || !std::isfinite(Q.y) || !std::isfinite(Q.z))
        return;
    // The ratio of new to old distance stretches the texture with the surface. If the distance
    // grows from 2 to 3, d is 1.5, and a coordinate of 0.8 beside 1.0 in the second ring becomes
    // 0.7.
    const float d = (Q - vecSecond).Length() / fBefore;
    sVertex.in_vPosition.SetXYZ(Q);
    sVertex.in_vTexCoords.x = sSecond.in_vTexCoords.x + d * (sVertex.in_vTexCoords.x - sSecond.in_vTexCoords.x);
    sVertex.in_vTexCoords.y = sSecond.in_vTexCoords.y + d * (sVertex.in_vTexCoords.y - sSecond.in_vTexCoords.y);
}

// The web: the forks' first rings between the main ring's two corners follow a sigmoid path across the crotch.
void ShapeForkWeb(CSpineNode& node, SSpineLod& sLod)
{
    SSpinePart* pMain = sLod.m_apParts[0].get();
    int nMain = 0;
    const SSkinVertex* pLast = pMain != nullptr && !pMain->m_vecPoints.empty()
                                   ? PartRing(pMain, pMain->m_vecPoints.size() - 1, nMain)
                                   : nullptr;
    if (pLast == nullptr)
        return;
    const float fThickness = GetNodeEffectiveFloat(node, eSpineRecordBifurcationWebThickness);
    const float fAngle = GetNodeEffectiveFloat(node, eSpineRecordBifurcationWebAngle);
    for (int k = 1; k <= 2; ++k)
    {
        int n = 0;
        int nSecond = 0;
        SSkinVertex* pFirst = PartRing(sLod.m_apParts[k].get(), 0, n);
        const SSkinVertex* pSecond = PartRing(sLod.m_apParts[k].get(), 1, nSecond);
        // Both fork rings must match vertex for vertex, and n / 2 must lie inside the main ring
        // because its vertex is read as the second corner.
        if (pFirst == nullptr || pSecond == nullptr || nSecond != n || n / 2 >= nMain)
            continue;
        const OxaVec3 A = pLast[0].in_vPosition.GetXYZ();
        const OxaVec3 B = pLast[n / 2].in_vPosition.GetXYZ();
        const int h = n / 2;
        // Part 1 runs from A to B over vertices 1 to h - 1, part 2 from B back to A over h + 1 to
        // n - 2. With n = 9, vertex 1 of part 1 has u = 0.25 and its partner, vertex 7 of part 2,
        // has u = 0.75 from the other end. The path is symmetric, so both land on the same spot.
        if (k == 1)
        {
            if (n <= 3)
                continue;
            const int m = std::max(2, h);
            // S is the largest sine the ring's vertices actually reach, so the strongest pull
            // equals the web angle at any vertex count. With n = 7 the two inner sines are both
            // 0.87; divided by S they give the full pull.
            float S = 0.0f;
            for (int i = 1; i < m; ++i)
                S = std::max(S, std::sin(static_cast<float>(i) * c_fPi / static_cast<float>(h)));
            for (int i = 1; i < m; ++i)
            {
                const float u = static_cast<float>(i) / static_cast<float>(h);
                const float fPull = S > 0.0f ? std::sin(u * c_fPi) / S * fAngle : 0.0f;
                PlaceWebVertex(pFirst[i], pSecond[i], A, B, u, fThickness, fPull, sLod);
            }
        }
        else
        {
            // Without a vertex strictly between the corner and the ring's end there is nothing to
            // shape.
            if (!(h + 1 < n - 1))
                continue;
            const float fSpan = static_cast<float>(n - h - 1);
            float S = 0.0f;
            for (int i = 1; i <= n - h - 2; ++i)
                S = std::max(S, std::sin(static_cast<float>(i) / fSpan * c_fPi));
            for (int i = 1; i <= n - h - 2; ++i)
            {
                const float u = static_cast<float>(i) / fSpan;
                const float fPull = S > 0.0f ? std::sin(u * c_fPi) / S * fAngle : 0.0f;
                PlaceWebVertex(pFirst[h + i], pSecond[h + i], B, A, u, fThickness, fPull, sLod);
            }
        }
    }
}

} // namespace

// Closes the seams where the main part's last ring meets the forks' first rings. Each fork takes
// half of its first ring from the main ring, the remaining halves are joined to each other, and
// vertices that now coincide share one frame. It averages existing normals and copies finished
// texture coordinates, so it has to run after the surface mapping, ShapeForkWeb and
// ComputeBranchNormals.
void CSpineNode::CompleteBifurcation()
{
    if (m_vecLods.empty())
        return;
    SSpineLod& sLod = m_vecLods.front();
    const CSpineNode& node = *this;
    SSpinePart* pMain = sLod.m_apParts[0].get();
    int n = 0;
    SSkinVertex* pM =
        pMain != nullptr && !pMain->m_vecPoints.empty() ? PartRing(pMain, pMain->m_vecPoints.size() - 1, n) : nullptr;
    int nLeft = 0;
    int nRight = 0;
    SSkinVertex* pL = PartRing(sLod.m_apParts[1].get(), 0, nLeft);
    SSkinVertex* pR = PartRing(sLod.m_apParts[2].get(), 0, nRight);
    if (pM == nullptr || pL == nullptr || pR == nullptr)
        return;
    // The rings are joined index by index, so differing counts leave the three parts unjoined,
    // with a warning.
    if (n != nLeft || n != nRight)
    {
        if (g_pSysApp != nullptr)
            g_pSysApp->Print("<warning> node '%s' failed to complete bifurcation due to mismatched segment counts.\n",
                             node.GetName().c_str());
        return;
    }
    // The vertex opposite the ring's ends exists only for an odd vertex count, that is an even
    // number of segments. With n = 9, h is 4 and the halves are 0 to 4 and 4 to 8; with n = 8 they
    // would be unequal.
    if (n % 2 == 0)
    {
        if (g_pSysApp != nullptr)
            g_pSysApp->Print("<warning> node '%s' failed to complete bifurcation due to an odd segment count at the "
                             "bifurcation spot.\n",
                             node.GetName().c_str());
        return;
    }
    const int h = n / 2;
    // The main ring decides position and texture, while the frame is averaged and written to both
    // sides. The level-of-detail position follows, or the fork would still carry the unjoined
    // place there.
    const auto copyFromMain = [&](SSkinVertex* pFork, int j) {
        SSkinVertex& sFork = pFork[j];
        SSkinVertex& sMain = pM[j];
        sFork.in_vPosition.SetXYZ(sMain.in_vPosition.GetXYZ());
        sFork.in_vTexCoords.x = sMain.in_vTexCoords.x;
        sFork.in_vTexCoords.y = sMain.in_vTexCoords.y;
        const SVertexFrame sFrame = AverageFrame(sFork, sMain);
        SetFrame(sFork, sFrame);
        SetFrame(sMain, sFrame);
        sFork.in_vLodData.SetXYZ(sFork.in_vPosition.GetXYZ());
    };
    // The step j == n stands for vertex 0, so with n = 9 the left fork takes 4 to 8 and then 0.
    // The right fork takes 8 and then 0 to 4.
    for (int j = h; j <= n; ++j)
        copyFromMain(pL, j == n ? 0 : j);
    copyFromMain(pR, n - 1);
    for (int j = 0; j <= h; ++j)
        copyFromMain(pR, j);
    // The free halves run in opposite directions, so vertex i on the left meets n - 1 - i on the
    // right. Both go to their midpoint, which closes any gap left by ShapeForkWeb.
    for (int i = 1; i < std::max(2, h); ++i)
    {
        SSkinVertex& sLeft = pL[i];
        SSkinVertex& sRight = pR[n - 1 - i];
        const OxaVec3 vecMid = (sLeft.in_vPosition.GetXYZ() + sRight.in_vPosition.GetXYZ()) * 0.5f;
        const SVertexFrame sFrame = AverageFrame(sLeft, sRight);
        for (SSkinVertex* pVertex : {&sLeft, &sRight})
        {
            pVertex->in_vPosition.SetXYZ(vecMid);
            pVertex->in_vLodData.SetXYZ(vecMid);
            SetFrame(*pVertex, sFrame);
        }
    }
    // Three rings meet at the corners, and the pairwise averaging above leaves a different frame
    // on each. One frame for the ends and one for the middle make the shading continuous there.
    const SVertexFrame sCorner = AverageFrame(pM[0], pL[0]);
    const SVertexFrame sMiddle = AverageFrame(pM[h], pL[h]);
    for (SSkinVertex* pRing : {pM, pL, pR})
    {
        SetFrame(pRing[0], sCorner);
        SetFrame(pRing[n - 1], sCorner);
        SetFrame(pRing[h], sMiddle);
    }
}

// The steps depend on their order: rings before the fork blend and the weld, mapping before the
// web that stretches its texture coordinates, normals after the web has moved vertices, and the
// joining of the forks after the normals. The sink comes last, so that skins and box move
// together.
void CSpineNode::ComputeGeometry()
{
    // 1. The phase starts without geometry; no spine or an excluded node leaves everything as it was.
    SetState(c_uiStateHasSkin, false);
    m_bNonFiniteWarned = false;
    m_bFrondLimitWarned = false;
    if (m_avecSpinePoints[0].empty() || TestState(c_uiStateCulledByGeneration))
        return;
    const bool bForked = (m_uiSpineFlags & c_uSpineBifurcated) != 0;

    // 2. Materials: an edit of -1 inherits, 0 asks the parent.
    CNode* pParent = GetParentNode();
    // With a value of 7, an edit of 0 keeps 7, an edit of 3 gives 3, and an edit of -1 gives 0 and
    // so the parent's material. Without a parent the 0 stays.
    const auto chooseMaterial = [&](int nRecord) {
        const SNodeEdit* pEdit = FindNodeEdit(m_aEdits, m_pPropertyValues[nRecord].nEditIndex);
        int nId = m_pPropertyValues[nRecord].nValue;
        if (pEdit != nullptr && pEdit->nOffset != 0)
            nId = pEdit->nOffset == -1 ? 0 : pEdit->nOffset;
        if (nId == 0 && pParent != nullptr)
        {
            int nUvArea = -10;
            nId = pParent->GetMaterialForProperty(nRecord, nUvArea);
        }
        return nId;
    };
    m_nBranchMaterial = chooseMaterial(eSpineRecordMaterialsBranch);
    m_nCapMaterial = chooseMaterial(eSpineRecordMaterialsCap);
    m_nFrondMaterial = chooseMaterial(eSpineRecordMaterialsFrond);

    // 3. The one record, rebuilt in place; a list of another size, or a fork part missing, starts afresh.
    if (m_vecLods.size() != 1 || (bForked && !m_vecLods.front().m_apParts[1]))
    {
        ClearBranchGeometry();
        ClearFrondGeometry();
        m_vecLods.clear();
        m_vecLods.resize(1);
    }
    SSpineLod& sLod = m_vecLods.front();
    if (!sLod.m_apParts[0])
        sLod.m_apParts[0] = std::make_unique<SSpinePart>();
    // Parts 1 and 2 exist exactly when the spine is forked. The loops up to nParts dereference
    // them without a test.
    for (int k = 1; k <= 2; ++k)
        if (!bForked)
            sLod.m_apParts[k].reset();
        else if (!sLod.m_apParts[k])
            sLod.m_apParts[k] = std::make_unique<SSpinePart>();
    const int nParts = bForked ? 3 : 1;

    // 4. and 5. Sample points, lengths and the weld length.
    ComputeWeldLength();
    SampleSpinePoints(sLod);
    // The map holds plain pointers, so clearing it alone would leak the skins.
    for (auto& [nKey, pSkin] : sLod.m_mapExtraSkins)
        delete pSkin;
    sLod.m_mapExtraSkins.clear();
    m_fGeometryLength = sLod.m_apParts[0]->m_fLength;
    // The longer fork counts: a main part of 10 with forks of 4 and 6 gives 16.
    if (bForked)
        m_fGeometryLength += std::max(sLod.m_apParts[1]->m_fLength, sLod.m_apParts[2]->m_fLength);
    ComputeWeldLength();

    // 6. Size figures.
    float L = m_fGeometryLength;
    // A generated spine is measured anew and shortened by its first break: 20 broken at 0.25
    // counts as 5. A drawn one keeps its sampled length. This changes only the size figures, not
    // m_fGeometryLength.
    if (m_pHandDrawn == nullptr)
    {
        L = ComputeSpineLength();
        if (m_aBreaks[0].m_bBroken)
            L *= m_aBreaks[0].m_fSpot;
    }
    const float r = GetNodeEffectiveFloat(*this, eSpineRecordBranchRadius);
    // A figure without the factor pi: a radius of 2 and a length of 10 give 40.
    m_fBranchVolume = r * r * L;
    m_fFrondArea = L * GetNodeEffectiveFloat(*this, eSpineRecordFrondShapeWidth) * 0.25f;

    // 7. Geometry types.
    const bool bBranch = GetNodeEffectiveBool(*this, eSpineRecordGeometryTypesBranch);
    const bool bFrond = GetNodeEffectiveBool(*this, eSpineRecordGeometryTypesFrond);
    if (!bBranch)
        ClearBranchGeometry();
    if (!bFrond)
        ClearFrondGeometry();
    // The record is reused, so flags left by the previous computation would otherwise suppress
    // geometry this time.
    sLod.m_uiGeometryFlags &= ~(c_uGeometryNoBranch | c_uGeometryNoFronds);

    // 8. Frond count: a whole number with the edit's integer, both from files.
    const SNodeEdit* pCountEdit = FindNodeEdit(m_aEdits, m_pPropertyValues[eSpineRecordFrondCount].nEditIndex);
    // Added as doubles, because two large integers could overflow. A value of 3, an edit of 1 and
    // a profile of 0.5 give 2 fronds.
    const double dFronds = (static_cast<double>(m_pPropertyValues[eSpineRecordFrondCount].nValue) +
                            static_cast<double>(pCountEdit != nullptr ? pCountEdit->nOffset : 0)) *
                           EvaluateSpineProfile(eSpineRecordLevelOfDetailFrondCount, 0.0f);
    const int32_t nFronds = CheckedFloatToInt(dFronds, 1, INT_MAX, 1);
    for (int k = 0; k < nParts; ++k)
        sLod.m_apParts[k]->m_nFrondCount = nFronds;

    const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    // A working copy that grows with the skins and is written back at the very end, after the
    // sink.
    OxaBox box = GetBoundingBox();
    if (!bBranch || (sLod.m_uiGeometryFlags & c_uGeometryNoBranch) != 0)
    {
        // 9. No branch: no branch skin, no cap.
        for (int k = 0; k < nParts; ++k)
        {
            sLod.m_apParts[k]->m_pBranchSkin.reset();
            sLod.m_apParts[k]->m_pCap.reset();
        }
    }
    else
    {
        // All parts get their rings first, since the blend moves the main part's last ring by
        // reading the forks' second rings.
        for (int k = 0; k < nParts; ++k)
            BuildBranchRings(k);
        if (bForked)
        {
            BlendForkJunction(*this, sLod);
            SetCrotchLine(sLod);
        }
        if ((m_uiSpineFlags & c_uSpineWelded) != 0)
            WeldToParent();
        ReduceSpinePoints(sLod.m_apParts);
        // The measured roll is in place: the next computation need not measure it again.
        if (m_pHandDrawn != nullptr)
            m_pHandDrawn->m_bMeasureRoll = false;
        for (int k = 0; k < nParts; ++k)
            MapBranchSurface(k);
        if (bForked)
            ShapeForkWeb(*this, sLod);
        for (int k = 0; k < nParts; ++k)
            BuildBranchCap(k);
        const bool bQuads = pModel != nullptr && pModel->m_bQuadBranches;
        for (int k = 0; k < nParts; ++k)
        {
            ComputeBranchNormals(k);
            BuildBranchTriangles(k);
            if (CSkin* pSkin = sLod.m_apParts[k]->m_pBranchSkin.get())
            {
                // The skin may carry quads from an earlier computation, so they are released when
                // the model does not want them.
                if (bQuads)
                    BuildBranchQuads(k);
                else
                    pSkin->ReleaseQuadIndices();
            }
        }

        // 14. Cap skins.
        box = GetBoundingBox();
        for (int k = 0; k < nParts; ++k)
        {
            SSpinePart& sPart = *sLod.m_apParts[k];
            if (!sPart.m_pCap || !sPart.m_pBranchSkin || pModel == nullptr)
                continue;
            BuildStripMesh(*sPart.m_pCap, *sPart.m_pBranchSkin, *pModel,
                           GetDisplacementSource(eSpineRecordDisplacementCapSource), m_nCapMaterial, 1.0f);
            CSkin& cap = sPart.m_pCap->m_cSkin;
            cap.ExpandBounds(box);
            cap.m_vecAnchor = m_vecPos;
            cap.m_uiFlags &= static_cast<uint8_t>(~SKIN_FLAG_RELATIVE_TO_ANCHOR);
        }

        // 15. and 16.
        if (bForked)
            CompleteBifurcation();
        if (m_fStartRadius != 0.0f)
            SetState(c_uiStateHasSkin, true);
    }

    // 17. Fronds.
    for (int k = 0; k < nParts; ++k)
    {
        SSpinePart& sPart = *sLod.m_apParts[k];
        if (!bFrond || (sLod.m_uiGeometryFlags & c_uGeometryNoFronds) != 0)
        {
            sPart.m_pFrondSkin.reset();
            sPart.m_pFrondMeshSkin.reset();
            continue;
        }
        // BuildFrond takes only the part number; the part's count is put in the member beforehand.
        m_nCurrentFrondCount = sPart.m_nFrondCount;
        BuildFrond(k);
        if (CSkin* pFrond = sPart.m_pFrondSkin.get())
        {
            if (GetNodeEffectiveBool(*this, eSpineRecordGeometryTypesLeafStyleFronds))
                MoveSkin(pFrond, -pFrond->m_vecAnchor);
            pFrond->TakeStoredAmbientOcclusion();
        }
        if (CSkin* pMesh = sPart.m_pFrondMeshSkin.get())
            pMesh->TakeStoredAmbientOcclusion();
    }
    // The frond builder grew the node's box by its strips and meshes.
    box.ExpandToInclude(GetBoundingBox());

    // 18. and 19. Level-of-detail positions of the caps and the rings they close; occlusion defaults.
    for (int k = 0; k < nParts; ++k)
    {
        SSpinePart& sPart = *sLod.m_apParts[k];
        CSkin* pSkin = sPart.m_pBranchSkin.get();
        if (sPart.m_pCap)
        {
            CSkin& cap = sPart.m_pCap->m_cSkin;
            for (uint32_t i = 0; i < cap.m_uiNumVertices; ++i)
                cap.m_pVertices[i].in_vLodData.SetXYZ(cap.m_pVertices[i].in_vPosition.GetXYZ());
            const SFrameVertex* pEnd = sPart.m_pCap->m_pEnd;
            // From the capped ring to the end of the skin, the level-of-detail position becomes
            // the vertex's own position, as on the cap, so the two stay together.
            if (pSkin != nullptr && pEnd != nullptr && pEnd->m_nFirstVertex >= 0)
                for (uint32_t i = static_cast<uint32_t>(pEnd->m_nFirstVertex); i < pSkin->m_uiNumVertices; ++i)
                    pSkin->m_pVertices[i].in_vLodData.SetXYZ(pSkin->m_pVertices[i].in_vPosition.GetXYZ());
        }
        if (pSkin != nullptr)
        {
            pSkin->TakeStoredAmbientOcclusion();
            pSkin->ExpandBounds(box);
        }
    }

    // 20. The sink: everything moves back along the main spine's growth direction at its second point.
    const std::vector<SFrameVertex>& vecMain = sLod.m_apParts[0]->m_vecPoints;
    // The direction is read from the second point, so a spine of one point is not sunk.
    if (vecMain.size() > 1)
    {
        const OxaVec3 O = vecMain[1].m_vecAxisC * GetScaledSink();
        // One non-finite component would spoil every vertex of the node, so such an offset is
        // dropped like a zero one.
        if (O != OxaVec3(0.0f, 0.0f, 0.0f) && std::isfinite(O.x) && std::isfinite(O.y) && std::isfinite(O.z))
        {
            for (int k = 0; k < nParts; ++k)
            {
                SSpinePart& sPart = *sLod.m_apParts[k];
                MoveSkin(sPart.m_pBranchSkin.get(), -O);
                MoveSkin(sPart.m_pCap ? &sPart.m_pCap->m_cSkin : nullptr, -O);
                MoveSkin(sPart.m_pFrondSkin.get(), -O);
                MoveSkin(sPart.m_pFrondMeshSkin.get(), -O);
            }
            // An empty box has no corners to move; shifting it would only disturb its marker
            // values.
            if (box.IsValid())
            {
                box.m_vecMin -= O;
                box.m_vecMax -= O;
            }
        }
    }

    // 21.
    SetBoundingBox(box);
}

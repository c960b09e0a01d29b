// Welding a branch mesh into its parent: the triangles of the mesh's base near the parent are taken out, the ones
// between the two weld rings become a band, cut by both ring planes and the segment planes between them, and
// each band vertex below the first ring is pulled onto the parent's surface by a ray cast along the mesh axis.
#include "nodes/BranchMeshNode/BranchMeshNode.h"

#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/StitchNode/StitchClip.h"
#include "nodes/core/NodeEdit.h"
#include "nodes/core/RecordCurves.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
// The centre of the points' box; fallback when they make no box (no point, or values that are not numbers).
OxaVec3 WeldSectionCentre(const std::vector<OxaVec3>& vecPoints, const OxaVec3& vecFallback)
{
    // The middle of the box, unlike an average, does not shift when many cut points crowd one side
    // or repeat: points at x = 0, 0, 0 and 4 give x = 2.
    OxaBox box;
    for (const OxaVec3& p : vecPoints)
        box.ExpandToInclude(p);
    const OxaVec3& a = box.m_vecMin;
    const OxaVec3& b = box.m_vecMax;
    // Written as a negated <= so that a comparison with a value that is not a number also ends in
    // the fallback.
    if (vecPoints.empty() || !(a.x <= b.x && a.y <= b.y && a.z <= b.z))
        return vecFallback;
    return (a + b) * 0.5f;
}

// Cuts every triangle of the list by the plane, then drops the deleted entries; the positions of the vertices made
// on the cut go to pCutPoints.
void CutWeldBand(const OxaVec4& vecPlane, std::vector<SSkinVertex>& vecVertices, std::vector<uint32_t>& vecIndices,
                 int nWindType, bool bDropPositive, std::vector<OxaVec3>* pCutPoints)
{
    std::vector<uint32_t> vecCut;
    // The count is taken before the first cut, so triangles that clipping adds to the list are not
    // cut again by the same plane.
    const size_t nCount = vecIndices.size() / 3;
    for (size_t t = 0; t < nCount; ++t)
        ClipTriangleByPlane(vecPlane, vecVertices, vecIndices, 3 * t, 3 * t + 1, 3 * t + 2, nWindType, bDropPositive,
                            false, nullptr, pCutPoints != nullptr ? &vecCut : nullptr);
    if (pCutPoints != nullptr)
        for (uint32_t i : vecCut)
            if (i < vecVertices.size())
                pCutPoints->push_back(vecVertices[i].in_vPosition.GetXYZ());
    RemoveDeletedIndices(vecIndices);
}
} // namespace

// Works in place on the record. The mesh skin and its extra records must already be filled,
// because the spine points are read from afNodeValues2. Triangles leave the mesh skin first, then
// copies of them are cut and projected, and the weld skin is written only once every vertex that
// needs the parent's surface has found it.
void CBranchMeshNode::WeldToParent(SMeshNodeRecord& sRecord)
{
    CSkin& skin = sRecord.m_acSkins[SMeshNodeRecord::c_nMeshSkin];
    CSkin& band = sRecord.m_acSkins[SMeshNodeRecord::c_nWeldSkin];
    const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    const int nWindType = pModel != nullptr ? pModel->m_sWindConfig.Type : 9;
    // 1.
    m_uiMeshFlags |= c_uiFlagWeldRan;
    const float L = m_fMeshScale;
    const float S = EffectiveFloat(eBranchMeshRecordWeldStart);
    const float D = EffectiveFloat(eBranchMeshRecordWeldDistance);
    const float C = EffectiveFloat(eBranchMeshRecordWeldClearance);
    const float G = EffectiveFloat(eBranchMeshRecordWeldGeometrySpread);
    // 2. Rings; the ring normal points to the base (a zero axis stays zero).
    const OxaVec3 Y = m_matMeshFrame.GetColumn(1);
    const OxaVec3 v = Y * -1.0f;
    const float fAxisLength = v.Length();
    // With a zero axis n stays zero, so every depth below is 0, no triangle counts as below the
    // first ring, and the weld ends in the failure for an empty band.
    const OxaVec3 n = fAxisLength != 0.0f ? v * (1.0f / fAxisLength) : v;
    const OxaVec3 vecUp = n * -1.0f;
    // Start and distance count in tenths of the mesh scale: S = 2 and L = 5 put the first ring one
    // axis length from the node position.
    const OxaVec3 R1 = m_vecPos + Y * (S * L * 0.1f);
    OxaVec3 R2 = R1 - Y * (D * L * 0.1f);
    const OxaVec3 R3 = R1 + (m_vecPos - R1) * 0.9f;
    // The second ring stops at nine tenths of the way from the first ring to the node position.
    // With a unit axis, L = 1, S = 2 and D = 3, R1 lies at 0.2 and R2 would lie at -0.1; the
    // distance 0.3 exceeds 0.18, so R2 becomes 0.02.
    if ((R1 - R2).Length() > (R1 - R3).Length())
        R2 = R3;
    const float d1 = Dot(vecUp, R1);
    const float d2 = Dot(vecUp, R2);
    m_avecWeldPlanes[0] = OxaVec4(n.x, n.y, n.z, d1);
    m_avecWeldPlanes[1] = OxaVec4(n.x, n.y, n.z, d2);
    m_avecRingCentres[0] = R1;
    m_avecRingCentres[1] = R2;
    m_fRingRadius = L * C;
    // Signed distance from a ring plane: 0 on the ring, positive towards the base, negative
    // towards the rest of the mesh.
    const auto depth = [&n](const OxaVec3& p, float d) { return Dot(n, p) + d; };

    // 3. The clearance is compared as a squared distance with L x C itself.
    const float fClearance = L * C;
    // Maps a mesh vertex to its place in the band, -1 while it has none, so triangles that share a
    // corner still share it in the band.
    std::vector<int64_t> vecBandIndex(skin.m_uiNumVertices, -1);
    std::vector<uint32_t> vecSources;
    std::vector<uint32_t> vecIndices;
    int32_t nRemoved = 0;
    for (uint64_t t = 0; t + 2 < skin.m_uiNumIndices; t += 3)
    {
        uint32_t* pCorners = &skin.m_pIndices[t];
        if (pCorners[0] >= skin.m_uiNumVertices || pCorners[1] >= skin.m_uiNumVertices ||
            pCorners[2] >= skin.m_uiNumVertices)
            continue;
        // One corner below the first ring is enough to take a triangle, but all three must lie
        // within the clearance, measured from R1 inside the ring plane.
        bool bBelow1 = false, bAllBelow2 = true, bNear = true;
        for (int c = 0; c < 3; ++c)
        {
            const OxaVec3 p = skin.m_pVertices[pCorners[c]].in_vPosition.GetXYZ();
            const float e = depth(p, d1);
            bBelow1 = bBelow1 || e > 0.0f;
            bAllBelow2 = bAllBelow2 && depth(p, d2) > 0.0f;
            const OxaVec3 q = p - n * e - R1;
            bNear = bNear && Dot(q, q) <= fClearance;
        }
        if (!bBelow1 || !bNear)
            continue;
        ++nRemoved;
        // A triangle wholly below the second ring goes without replacement; one that reaches above
        // it is copied to the band, to be trimmed there.
        if (!bAllBelow2)
            for (int c = 0; c < 3; ++c)
            {
                int64_t& nIndex = vecBandIndex[pCorners[c]];
                if (nIndex < 0)
                {
                    nIndex = static_cast<int64_t>(vecSources.size());
                    vecSources.push_back(pCorners[c]);
                }
                vecIndices.push_back(static_cast<uint32_t>(nIndex));
            }
        // The corners are cleared only after the copy above has read them. The triangle collapses
        // to a point, and the index count and the places of the other triangles stay as they were.
        pCorners[0] = pCorners[1] = pCorners[2] = 0;
    }
    m_nRemovedTriangles = nRemoved;

    // 4.
    std::vector<SSkinVertex> vecVertices;
    vecVertices.reserve(vecSources.size());
    for (uint32_t uiSource : vecSources)
    {
        SSkinVertex sVertex = skin.m_pVertices[uiSource];
        sVertex.in_vPosition.w = 1.0f;
        sVertex.in_vLodData.w = 1.0f;
        const SSkinVertexData& d = skin.m_pVertexData[uiSource];
        const OxaVec3 a = m_pBranchNode != nullptr ? OxaVec3(d.afNodeValues2[0], d.afNodeValues2[1], d.afNodeValues2[2])
                                                   : OxaVec3(0.0f, 0.0f, 0.0f);
        // The anchor carries the spine point through the cuts, since the clipper is handed only
        // vertices and no extra records; the last loop moves it back to the extra record.
        sVertex.in_vAnchor = OxaVec4(a.x, a.y, a.z, sVertex.in_vAnchor.w);
        vecVertices.push_back(sVertex);
    }

    // 5.
    std::vector<OxaVec3> vecCut1, vecCut2;
    // This cut keeps both sides: the triangles crossing the first ring have left the mesh, so
    // their upper parts must stay in the band. The next cut drops the side towards the base.
    CutWeldBand(m_avecWeldPlanes[0], vecVertices, vecIndices, nWindType, false, &vecCut1);
    CutWeldBand(m_avecWeldPlanes[1], vecVertices, vecIndices, nWindType, true, &vecCut2);
    const int nSegments = EffectiveInt(eBranchMeshRecordWeldGeometrySegments);
    if (nSegments > 1)
    {
        std::vector<float> vecShares;
        const SNodeEdit* pEdit =
            FindNodeEdit(m_aEdits, m_pPropertyValues[eBranchMeshRecordWeldGeometrySegments].nEditIndex);
        DistributeRecordCurve(FindRecordProfile(m_pGenerator, eBranchMeshRecordWeldGeometrySegments), pEdit,
                              static_cast<unsigned>(nSegments), vecShares);
        for (size_t i = 1; i < static_cast<size_t>(nSegments) && i < vecShares.size(); ++i)
        {
            // A share of 1 lies on the first ring and 0 on the second, so 0.25 cuts three quarters
            // of the way down. Four segments need three such planes, hence the loop from 1.
            const OxaVec3 X = R1 + (R2 - R1) * (1.0f - vecShares[i]);
            CutWeldBand(OxaVec4(n.x, n.y, n.z, -Dot(n, X)), vecVertices, vecIndices, nWindType, false, nullptr);
        }
    }
    RemoveDeletedIndices(vecIndices);

    // 6. A section without cut points is centred on its ring.
    const OxaVec3 c1 = WeldSectionCentre(vecCut1, R1);
    const OxaVec3 c2 = WeldSectionCentre(vecCut2, R2);
    m_avecSectionCentres[0] = c1;
    m_avecSectionCentres[1] = c2;
    const OxaVec3 A = c2 - c1;
    const float fAxis2 = Dot(A, A);

    // 7. The caster of the parent's surface, started once (the start serialises itself) and only read here.
    CNode* pParent = GetParentNode();
    CNode* pSurface = pParent != nullptr ? pParent->GetSurfaceNode() : nullptr;
    if (pSurface != nullptr)
        pSurface->StartRayCast();
    // Without a ready caster every attempt below counts as a miss, so the first band vertex below
    // the first ring fails the weld.
    const bool bCasts = pSurface != nullptr && pSurface->m_cRayCast.IsReady();

    // 8.
    std::vector<float> vecWeights(vecVertices.size(), S * 0.1f);
    const float h = (R1 - R2).Length();
    bool bMissed = false;
    if (h > 0.0f && !vecVertices.empty())
        for (size_t j = 0; j < vecVertices.size() && !bMissed; ++j)
        {
            SSkinVertex& sVertex = vecVertices[j];
            sVertex.in_vLodData.w = 1.0f;
            OxaVec3 p = sVertex.in_vPosition.GetXYZ();
            const float e = depth(p, d1);
            // Vertices on or above the first ring keep their place, so the band still meets the
            // mesh that was left standing.
            if (e <= 0.0f)
                continue;
            const float I = std::clamp(e / h, 0.0f, 1.0f);
            OxaVec3 Q = c1;
            if (fAxis2 != 0.0f)
            {
                const float t = Dot(p - c1, A) / fAxis2;
                // Q is the point nearest to p on the segment between the section centres, held to
                // its ends.
                Q = t > 0.0f && t < 1.0f ? c1 + A * t : (t >= 1.0f ? c2 : c1);
            }
            const float u = std::clamp(1.0f - I, 0.0f, 1.0f);
            bool bHit = false;
            for (int l = 0; l < 10 && !bHit; ++l)
            {
                // The widest start is tried first and the first hit wins. With G = 0.5 the factor
                // falls from 1.5 through 1.33 at l = 3 to 1 at l = 9.
                const float f = (static_cast<float>(l) / -9.0f + 1.0f) * G + 1.0f;
                // The vertex's offset from the axis is carried up to the first section, so the ray
                // starts there and runs towards the base.
                const OxaVec3 o = c1 + (p - Q) * f;
                SRayCastHit sHit;
                SSkinVertex sHitVertex;
                if (bCasts && pSurface->m_cRayCast.CastRay(o, v, sHit, sHitVertex, nullptr))
                {
                    const float b = RecordCurveAt(eBranchMeshRecordWeldGeometrySpread, u, 1.0f);
                    // The curve value blends from the cut position at 0 to the hit point at 1; the
                    // normal follows with the same share.
                    p = p + (sHit.m_vecPoint - p) * b;
                    const OxaVec3 m = sVertex.in_vNormal.GetXYZ();
                    const OxaVec3 m2 = m + (sHit.m_vecNormal - m) * b;
                    sVertex.in_vPosition = OxaVec4(p.x, p.y, p.z, 1.0f);
                    sVertex.in_vNormal = OxaVec4(m2.x, m2.y, m2.z, sVertex.in_vNormal.w);
                    bHit = true;
                }
                else
                {
                    // Each missed ray is stored as two points, start and start plus direction, so
                    // the list must be read in pairs.
                    m_vecRays.push_back(o);
                    m_vecRays.push_back(o + v);
                }
            }
            bMissed = !bHit;
            vecWeights[j] = I * S * 0.1f;
        }

    // 9.
    const bool bKeep = EffectiveBool(eBranchMeshRecordWeldKeep);
    // Both ways out leave before the weld skin is filled. Without the keep option the node also
    // loses its valid position, and every skin of the record is emptied by its counts alone.
    const auto fail = [&](int32_t nKept, int32_t nRemovedMessage) {
        m_uiMeshFlags |= c_uiFlagWeldFailed;
        if (bKeep)
        {
            ReportNodeMessage(nKept);
            return;
        }
        ReportNodeMessage(nRemovedMessage);
        SetState(c_uiStateValidPosition, false);
        for (CSkin& s : sRecord.m_acSkins)
        {
            s.m_uiNumVertices = 0;
            s.m_uiNumIndices = 0;
            s.m_uiNumQuadIndices = 0;
        }
    };
    if (vecVertices.empty() || vecIndices.empty())
        return fail(c_nMessageWeldKeptRings, c_nMessageWeldRemovedRings);
    if (bMissed)
        return fail(c_nMessageWeldKeptDiscs, c_nMessageWeldRemovedDiscs);
    std::vector<SSkinVertexData> vecExtras(vecVertices.size());
    for (size_t j = 0; j < vecVertices.size(); ++j)
        vecExtras[j].afNodeValues1[0] = vecWeights[j];
    SetGeometryVertices(band, vecVertices, vecIndices, &vecExtras);
    for (uint32_t j = 0; j < band.m_uiNumVertices; ++j)
    {
        SSkinVertex& sVertex = band.m_pVertices[j];
        SSkinVertexData& d = band.m_pVertexData[j];
        d.afNodeValues2[0] = sVertex.in_vAnchor.x;
        d.afNodeValues2[1] = sVertex.in_vAnchor.y;
        d.afNodeValues2[2] = sVertex.in_vAnchor.z;
        if (m_pBranchNode != nullptr)
            sVertex.in_vAnchor = OxaVec4(m_vecPos.x, m_vecPos.y, m_vecPos.z, sVertex.in_vAnchor.w);
    }
    band.m_uiFlags |= SKIN_FLAG_KEEP_VERTEX_ANCHORS;
}

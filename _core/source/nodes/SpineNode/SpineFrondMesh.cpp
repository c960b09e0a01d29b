// A mesh asset bent onto a spine node's frond strip: each vertex of the chosen level of detail lands on the
// strip's guide surface at the fraction of the frond's length its height gives and at the fraction of the
// cross-section's arc length its width gives, lifted off the surface by its depth, with its frame carried into
// the surface's (or the spine's) frame. The mesh skin then replaces the strip.
#include "nodes/SpineNode/SpineNode.h"

#include "assets/Assets.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/SpineNode/SpineFrondGuides.h"
#include "nodes/SpineNode/SpineNodeTemplate.h"
#include "nodes/core/SkinInterpolation.h"
#include "oxacommon/CheckedConversion.h"
#include "oxacommon/OxaMathConstants.h"
#include "oxacommon/OxaSysApp.h"
#include "wind/WindConfig.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// A fraction of a box's extent along one axis: 0.5 for a box without extent there (a flat mesh or no valid
// box), clamped to [0, 1].
float MeshFraction(float fValue, float fMin, float fExtent)
{
    const float f = (fValue - fMin) / fExtent;
    if (fExtent == 0.0f || !std::isfinite(f))
        return 0.5f;
    return std::clamp(f, 0.0f, 1.0f);
}

// The mesh's local frame at one vertex: X and Y the directions of the mesh's own x and y on the frond, Z out of
// the surface.
struct SMeshFrame
{
        OxaVec3 X;
        OxaVec3 Y;
        OxaVec3 Z;
};

// The "Spine" frame. The rule: the previous point's frame (rows a, b, c) is turned toward the next point's
// frame by w times the angle of the rotation between them, about that rotation's axis (no turn below 0.1
// degree), then rolled about the along direction by the "Frond:Roll" curve at fy times the roll (in the sense
// the strip rolls, negated on a node whose orientation is flipped). The strip lays its cross-section a quarter
// turn further on, along b, and lifts along -a; so mesh x = -b (across the section toward its first guide, as in
// the "Frond" frame), mesh y = c (toward the frond's end) and mesh z = -a (out of the surface).
SMeshFrame SpineMeshFrame(const SFrameVertex& sPrev, const SFrameVertex& sNext, float w, float fRollDegrees,
                          const OxaVec3& vecAlong)
{
    OxaVec3 a = sPrev.m_vecAxisA;
    OxaVec3 b = sPrev.m_vecAxisB;
    OxaVec3 c = sPrev.m_vecAxisC;
    // For the rotation R taking the previous rows onto the next: sum of prev x next = 2 sin(angle) axis, sum of
    // prev . next = 1 + 2 cos(angle).
    const OxaVec3 s = Cross(a, sNext.m_vecAxisA) + Cross(b, sNext.m_vecAxisB) + Cross(c, sNext.m_vecAxisC);
    const float fCos = (Dot(a, sNext.m_vecAxisA) + Dot(b, sNext.m_vecAxisB) + Dot(c, sNext.m_vecAxisC) - 1.0f) * 0.5f;
    const float fSin = s.Length() * 0.5f;
    const float fTurn = std::atan2(fSin, fCos) * c_fRadToDeg * w;
    if (fSin > 0.0f && std::isfinite(fTurn) && fTurn >= 0.1f)
    {
        const OxaVec3 k = s * (1.0f / s.Length());
        a = FrondTurn(a, k, fTurn);
        b = FrondTurn(b, k, fTurn);
        c = FrondTurn(c, k, fTurn);
    }
    const OxaVec3 k = vecAlong.Length() > 0.0f ? vecAlong.Normalized() : c;
    if (fRollDegrees != 0.0f)
    {
        a = FrondTurn(a, k, fRollDegrees);
        b = FrondTurn(b, k, fRollDegrees);
        c = FrondTurn(c, k, fRollDegrees);
    }
    return {-b, c, -a};
}

bool HasFrondGuides(const SFrameVertex& sPoint)
{
    return sPoint.m_anNodeWords[0] >= 0 && sPoint.m_anNodeWords[1] > 0;
}
} // namespace

bool CSpineNode::MapFrondMesh(int k)
{
    SSpineLod& sLod = m_vecLods.front();
    SSpinePart& sPart = *sLod.m_apParts[k];
    const std::vector<SFrameVertex>& vecPoints = sPart.m_vecPoints;
    const CSkin& strip = *sPart.m_pFrondSkin;
    const int nFirst = sPart.m_nFrondFirst;
    const int nLast = sPart.m_nFrondLast;

    // 1. The mesh; none, or one the library does not hold, leaves the strip.
    CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    const int32_t nMeshId = ResolveFrondMeshId();
    const SMeshInfo* pInfo = nMeshId != 0 && pModel != nullptr ? pModel->GetAssets().GetMeshInfo(nMeshId) : nullptr;
    if (pInfo == nullptr || pInfo->Lods.size() < SMeshInfo::c_nLodCount)
    {
        sPart.m_pFrondMeshSkin.reset();
        sPart.m_pfMeshVertexParams.clear();
        return true;
    }
    m_nFrondMeshInUse = nMeshId;

    // 2. The level of detail.
    const float v = 1.0f - EvaluateSpineProfile(eSpineRecordLevelOfDetailFrondMeshIndex, 0.0f) *
                               GetNodeEffectiveFloat(*this, eSpineRecordLevelOfDetailFrondMeshIndex);
    int nLevel = CheckedFloatToInt(static_cast<double>(v) * 2.0 + 0.5, 0, 2, 0);
    if (nLevel == 2 && pInfo->Lods[2].Vertices.empty())
        nLevel = 1;
    if (nLevel == 1 && pInfo->Lods[1].Vertices.empty())
        nLevel = 0;

    // 3. The running arc length over every cross-section, indexed like the strip's vertices.
    std::vector<float> vecArcs(strip.m_uiNumVertices, 0.0f);
    std::vector<float> vecTotals(vecPoints.size(), 0.0f);
    for (size_t p = 0; p < vecPoints.size(); ++p)
    {
        const SFrameVertex& sPoint = vecPoints[p];
        const int64_t nStart = sPoint.m_anNodeWords[0];
        const int n = sPoint.m_anNodeWords[1];
        if (!HasFrondGuides(sPoint) || nStart + n > static_cast<int64_t>(strip.m_uiNumVertices))
            continue;
        for (int j = 1; j < n; ++j)
            vecArcs[static_cast<size_t>(nStart + j)] =
                vecArcs[static_cast<size_t>(nStart + j - 1)] + (strip.m_pVertices[nStart + j].in_vPosition.GetXYZ() -
                                                                strip.m_pVertices[nStart + j - 1].in_vPosition.GetXYZ())
                                                                   .Length();
        vecTotals[p] = n >= 2 ? vecArcs[static_cast<size_t>(nStart + n - 1)] : 0.0f;
    }

    // 4. The mesh skin.
    const bool bLeafStyle = GetNodeEffectiveBool(*this, eSpineRecordGeometryTypesLeafStyleFronds);
    if (!sPart.m_pFrondMeshSkin)
        sPart.m_pFrondMeshSkin = std::make_unique<CSkin>();
    CSkin& mesh = *sPart.m_pFrondMeshSkin;
    mesh.m_vecAnchor = m_vecPos;
    if (bLeafStyle)
        mesh.m_uiFlags |= SKIN_FLAG_RELATIVE_TO_ANCHOR;
    else
        mesh.m_uiFlags &= static_cast<uint8_t>(~SKIN_FLAG_RELATIVE_TO_ANCHOR);

    // 5. A level beyond the last shows no frond.
    if (v > 1.0f)
    {
        sPart.m_pFrondSkin.reset();
        mesh.SetVertexCount(0);
        mesh.m_uiNumIndices = 0;
        mesh.m_uiNumQuadIndices = 0;
        return true;
    }

    // 6. The level's vertices, faces and settings.
    const SMeshLod& L = pInfo->Lods[static_cast<size_t>(nLevel)];
    const auto uiVertices = static_cast<uint32_t>(L.Vertices.size());
    mesh.SetVertexCount(uiVertices);
    sPart.m_pfMeshVertexParams.assign(uiVertices, 0.0f);
    const bool bEven = m_uiSeedId % 2 == 0;
    const int nFlip = GetNodeEffectiveOption(*this, eSpineRecordFrondFlip);
    const bool bMeshFlip = (nFlip == 2 || nFlip == 3) && bEven;
    // Faces naming a vertex the level does not have are left out.
    const auto inRange = [uiVertices](int32_t i) { return i >= 0 && static_cast<uint32_t>(i) < uiVertices; };
    mesh.SetTriangleIndexCount(static_cast<uint32_t>(L.Indices.size() / 3 * 3));
    uint32_t uiIndices = 0;
    for (size_t i = 0; i + 2 < L.Indices.size(); i += 3)
    {
        const int32_t* t = L.Indices.data() + i;
        if (!inRange(t[0]) || !inRange(t[1]) || !inRange(t[2]))
            continue;
        uint32_t* pOut = mesh.m_pIndices + uiIndices;
        pOut[0] = static_cast<uint32_t>(t[0]);
        pOut[1] = static_cast<uint32_t>(bMeshFlip ? t[2] : t[1]);
        pOut[2] = static_cast<uint32_t>(bMeshFlip ? t[1] : t[2]);
        uiIndices += 3;
    }
    mesh.m_uiNumIndices = uiIndices;
    if (pModel != nullptr && pModel->m_bQuadBranches)
    {
        mesh.SetQuadIndexCount(static_cast<uint32_t>(L.QuadIndices.size() / 4 * 4));
        uint32_t uiQuads = 0;
        for (size_t i = 0; i + 3 < L.QuadIndices.size(); i += 4)
        {
            const int32_t* q = L.QuadIndices.data() + i;
            if (!inRange(q[0]) || !inRange(q[1]) || !inRange(q[2]) || !inRange(q[3]))
                continue;
            uint32_t* pOut = mesh.m_pQuadIndices + uiQuads;
            pOut[0] = static_cast<uint32_t>(q[0]);
            pOut[1] = static_cast<uint32_t>(bMeshFlip ? q[3] : q[1]);
            pOut[2] = static_cast<uint32_t>(q[2]);
            pOut[3] = static_cast<uint32_t>(bMeshFlip ? q[1] : q[3]);
            uiQuads += 4;
        }
        mesh.m_uiNumQuadIndices = uiQuads;
    }
    else
        mesh.ReleaseQuadIndices();

    const float fBias = GetNodeEffectiveFloat(*this, eSpineRecordFrondMeshNormalBias);
    const bool bSpineFrame = GetNodeEffectiveInt(*this, eSpineRecordFrondMeshOffsetDirection) != 0;
    const float fZScale = GetNodeEffectiveFloat(*this, eSpineRecordFrondMeshZScale);
    const bool bInvert = GetNodeEffectiveBool(*this, eSpineRecordFrondNormalsInvert);
    const bool bLock = GetNodeEffectiveBool(*this, eSpineRecordFrondShapeLockAspectRatio);
    float fRoll = GetNodeEffectiveFloat(*this, eSpineRecordFrondRoll) * -180.0f;
    if ((m_uiSpineFlags & c_uSpineFlipped) != 0)
        fRoll = -fRoll;
    const float fRipple = GetNodeEffectiveFloat(*this, eSpineRecordWindFrondsRippleScale);
    const float fWeight = GetNodeEffectiveFloat(*this, eSpineRecordWindWeight);
    const float fFirstLength = vecPoints[static_cast<size_t>(nFirst)].m_fDistance;
    const float fLength = vecPoints[static_cast<size_t>(nLast)].m_fDistance - fFirstLength;
    const float fHeight = L.Extents.IsValid() ? L.Extents.m_vecMax.y - L.Extents.m_vecMin.y : 0.0f;
    const float fInverseHeight = fHeight != 0.0f && std::isfinite(1.0f / fHeight) ? 1.0f / fHeight : 1.0f;
    const bool bVertexBox = L.OrigExtents.IsValid();
    float fMinX = bVertexBox ? L.OrigExtents.m_vecMin.x : 0.0f;
    float fExtentX = bVertexBox ? L.OrigExtents.m_vecMax.x - fMinX : 0.0f;
    const float fMinY = bVertexBox ? L.OrigExtents.m_vecMin.y : 0.0f;
    const float fExtentY = bVertexBox ? L.OrigExtents.m_vecMax.y - fMinY : 0.0f;
    if (GetNodeEffectiveInt(*this, eSpineRecordFrondMapping) == 0)
    {
        const float m = std::max(std::fabs(fMinX), bVertexBox ? L.OrigExtents.m_vecMax.x : 0.0f);
        fMinX = -m;
        fExtentX = 2.0f * m;
    }
    const int nWindType = pModel != nullptr ? pModel->m_sWindConfig.Type : eWindTypeNone;
    const bool bPlainWind = nWindType == eWindTypeGames || nWindType == eWindTypeVfx;
    const bool bLodFromSpine = (m_uiSpineFlags & c_uSpineLodFromSpine) != 0;
    const float fPackedRipple = EncodePackedDirection(m_matFrame.GetColumn(0) * pInfo->RippleDirX +
                                                      m_matFrame.GetColumn(1) * pInfo->RippleDirY +
                                                      m_matFrame.GetColumn(2) * pInfo->RippleDirZ);
    const float fScale = GetEffectiveSizeScalar();
    const SSkinVertex sBlank;
    const SSkinVertexData sBlankData;

    // 7. Every vertex onto the strip.
    bool bFailed = false;
    for (uint32_t j = 0; j < uiVertices && !bFailed; ++j)
    {
        const SMeshVertex& sSource = L.Vertices[j];
        const float z = sSource.Position.z;
        const OxaVec3 q = sSource.Position * L.OrigScale;
        const float fy = MeshFraction(q.y, fMinY, fExtentY);
        float fx = MeshFraction(q.x, fMinX, fExtentX);
        if (!bMeshFlip)
            fx = 1.0f - fx;

        // The points before and after the vertex's height on the frond.
        const float fTarget = fy * fLength;
        int nNext = -1;
        for (int p = nFirst; p <= nLast; ++p)
        {
            const SFrameVertex& sPoint = vecPoints[static_cast<size_t>(p)];
            if ((sPoint.m_uFlags & 1u) != 0)
            {
                bFailed = true;
                break;
            }
            if (sPoint.m_fDistance - fFirstLength >= fTarget)
            {
                nNext = p;
                break;
            }
        }
        if (bFailed)
            break;
        if (nNext < 0)
            nNext = nLast;
        int nPrev = nNext - 1;
        if (nNext == nFirst)
        {
            nNext = nLast;
            nPrev = nFirst;
        }
        const float fSpan =
            vecPoints[static_cast<size_t>(nNext)].m_fDistance - vecPoints[static_cast<size_t>(nPrev)].m_fDistance;
        float w =
            fSpan != 0.0f ? (fTarget + fFirstLength - vecPoints[static_cast<size_t>(nPrev)].m_fDistance) / fSpan : 1.0f;
        if (!(w >= 0.0f))
        {
            bFailed = true;
            break;
        }
        if (!HasFrondGuides(vecPoints[static_cast<size_t>(nPrev)]))
        {
            nPrev = nNext;
            w = 0.0f;
        }
        const SFrameVertex& sNext = vecPoints[static_cast<size_t>(nNext)];
        const SFrameVertex& sPrev = vecPoints[static_cast<size_t>(nPrev)];
        SFrondGuideSample G1;
        SFrondGuideSample G0;
        if (!HasFrondGuides(sNext) ||
            !InterpolateGuideVertex(strip, sNext, fx, vecTotals[static_cast<size_t>(nNext)],
                                    vecArcs.data() + sNext.m_anNodeWords[0], nWindType, bLeafStyle, G1) ||
            !InterpolateGuideVertex(strip, sPrev, fx, vecTotals[static_cast<size_t>(nPrev)],
                                    vecArcs.data() + sPrev.m_anNodeWords[0], nWindType, bLeafStyle, G0))
        {
            bFailed = true;
            break;
        }
        const OxaVec3 vecAlong = G1.m_vecPosition - G0.m_vecPosition;
        const OxaVec3 vecAcross = G1.m_vecSegment;

        // The surface point.
        SSkinVertex& sVertex = mesh.m_pVertices[j];
        SSkinVertexData& sData = mesh.m_pVertexData[j];
        sVertex = sBlank;
        sData = sBlankData;
        OxaVec3 vecPosition = Lerp(G0.m_vecPosition, G1.m_vecPosition, w);
        const OxaVec3 vecNormal = Lerp(G0.m_vecNormal, G1.m_vecNormal, w).Normalized();
        const OxaVec3 vecBinormal = Lerp(G0.m_vecBinormal, G1.m_vecBinormal, w).Normalized();
        const OxaVec3 vecTangent = Lerp(G0.m_vecTangent, G1.m_vecTangent, w).Normalized();
        float afWind[12];
        InterpolateVertexWindData(G0.m_afWind, G1.m_afWind, nWindType, w, afWind);
        sVertex.SetWindData(afWind);
        sPart.m_pfMeshVertexParams[j] = Lerp(sPrev.m_fT, sNext.m_fT, w);
        const OxaVec3 vecSpine = Lerp(sPrev.m_vecPosition, sNext.m_vecPosition, w);
        sData.afNodeValues0[0] = vecSpine.x;
        sData.afNodeValues0[1] = vecSpine.y;
        sData.afNodeValues0[2] = vecSpine.z;
        sData.nBoneId = G0.m_nBoneId;
        sData.vecAux1 = sSource.SecondTexCoord;
        sVertex.in_vTexCoords.x = sSource.TexCoord.x;
        sVertex.in_vTexCoords.y = sSource.TexCoord.y;

        // Wind extras.
        if (bPlainWind)
        {
            sVertex.in_vTexCoords.z = EncodePackedDirection(vecAlong.Normalized());
            sVertex.in_vTexCoords.w = sVertex.in_vAnchor.w = std::fabs(sSource.Position.x);
        }
        else if (bLeafStyle)
        {
            const float fDistance = j < L.VertexDistances.size() ? L.VertexDistances[j] : 0.0f;
            sVertex.in_vTexCoords.z =
                std::clamp(EvaluateSpineProfile(eSpineRecordWindWeight, fDistance) * fWeight, -10.0f, 10.0f);
            sVertex.in_vTexCoords.w = G0.m_afExtras[1];
            sVertex.in_vAnchor.w = LerpPackedDirections(G0.m_afExtras[2], G1.m_afExtras[2], w);
        }
        else
        {
            sVertex.in_vTexCoords.z = pInfo->RippleDirectionIsNormal
                                          ? LerpPackedDirections(G0.m_afExtras[0], G1.m_afExtras[0], w)
                                          : fPackedRipple;
            const float t = Lerp(G0.m_afExtras[2], G1.m_afExtras[2], w);
            sVertex.in_vAnchor.w = t;
            sVertex.in_vTexCoords.w =
                EvaluateSpineProfile(eSpineRecordWindFrondsRippleScale, t) * std::fabs(fx - 0.5f) * 2.0f * fRipple;
        }

        // The local frame: the guide surface's, the sense of the strip's own normals before they were bent.
        OxaVec3 N = Cross(vecAlong, vecAcross).Normalized();
        if (N == OxaVec3(0.0f, 0.0f, 0.0f))
            N = vecNormal;
        SMeshFrame sFrame;
        if (bSpineFrame)
            sFrame = SpineMeshFrame(sPrev, sNext, w, EvaluateSpineProfile(eSpineRecordFrondRoll, fy) * fRoll, vecAlong);
        else
        {
            // Mesh x runs toward the section's first guide (fx falls as x grows), y toward the frond's end.
            const OxaVec3 X = vecAcross.Normalized();
            sFrame = {-X, -Cross(N, X), N};
        }

        // The lift off the surface by the mesh's depth.
        const float fDepthCurve = EvaluateSpineProfile(eSpineRecordFrondMeshZScale, fy);
        float fLift =
            bLock ? z * fLength * fInverseHeight * fZScale * fDepthCurve : 2.0f * z * fZScale * fScale * fDepthCurve;
        if (!std::isfinite(fLift))
        {
            WarnNonFiniteGeometry();
            fLift = 0.0f;
        }
        vecPosition += sFrame.Z * fLift;
        if (bLeafStyle && vecPosition == mesh.m_vecAnchor)
            vecPosition.z += fLength * 0.0000001f;
        OxaVec3 vecLod = bLodFromSpine ? vecSpine : vecPosition;
        // Leaf-style meshes are anchored: their positions are kept relative to the node's origin.
        if (bLeafStyle)
        {
            vecPosition -= m_vecPos;
            vecLod -= m_vecPos;
        }
        sVertex.in_vPosition.SetXYZ(vecPosition);
        sVertex.in_vLodData = OxaVec4(vecLod, 1.0f);

        // The mesh's own frame carried onto the surface, blended with the guide surface's by the bias.
        const float fMirror = bMeshFlip ? -1.0f : 1.0f;
        const auto carry = [&sFrame, fMirror](const OxaVec3& m) {
            return sFrame.X * (m.x * fMirror) + sFrame.Y * m.y + sFrame.Z * m.z;
        };
        sVertex.in_vNormal.SetXYZ(Lerp(bInvert ? -vecNormal : vecNormal, carry(sSource.Normal), fBias).Normalized());
        sVertex.in_vBinormal.SetXYZ(Lerp(vecBinormal, carry(sSource.Binormal), fBias).Normalized());
        sVertex.in_vTangent = Lerp(vecTangent, carry(sSource.Tangent), fBias).Normalized();
    }

    // 8. The mesh replaces the strip, or a vertex that found no place removes the node's fronds.
    if (bFailed)
    {
        if (g_pSysApp != nullptr)
            g_pSysApp->Print("<warning> Failed to map mesh to frond for node '%s'.\n", GetName().c_str());
        ClearFrondGeometry();
        return false;
    }
    CSkin& stripSkin = *sPart.m_pFrondSkin;
    stripSkin.SetVertexCount(0);
    stripSkin.m_uiNumIndices = 0;
    stripSkin.m_uiNumQuadIndices = 0;
    OxaBox box = GetBoundingBox();
    mesh.ExpandBounds(box);
    SetBoundingBox(box);
    return true;
}

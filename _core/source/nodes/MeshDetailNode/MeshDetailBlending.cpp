// How a mesh detail meets its parent's surface: the open edges of its mesh, the depth that sinks them under the
// surface, the blending of each vertex toward the surface (normals, blend weight, flattening, the parent's colour
// and wind at the touching point, a small lift), the interior strips of the second skin, and the wrapping of the
// mesh around the parent instead.
#include "nodes/MeshDetailNode/MeshDetailNode.h"

#include "assets/MeshRecords.h"
#include "model/TreeModel.h"
#include "nodes/core/MeshBudget.h"
#include "nodes/core/SkinInterpolation.h"
#include "oxacommon/OxaSysApp.h"
#include "wind/WindConfig.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>

namespace
{
constexpr float c_fMeshDetailTwoPi = 6.2831855f;
constexpr float c_fMeshDetailDegreesToRadians = 0.017453292f;

OxaVec3 UnitOrZero(const OxaVec3& v)
{
    const float f = v.Length();
    return f > 0.0f ? v / f : OxaVec3(0.0f, 0.0f, 0.0f);
}

OxaVec3 BlendNormal(const OxaVec3& n, const OxaVec3& vecTarget, float f)
{
    return UnitOrZero(n + (vecTarget - n) * f);
}

// v turned by the angle (radians) about the unit axis.
OxaVec3 TurnAbout(const OxaVec3& v, const OxaVec3& vecAxis, float fAngle)
{
    const float c = std::cos(fAngle);
    const float s = std::sin(fAngle);
    return v * c + Cross(vecAxis, v) * s + vecAxis * (Dot(vecAxis, v) * (1.0f - c));
}

// One ray at the parent's surface; the hit point is vecOrigin + vecDirection * t.
struct SSurfaceHit
{
        float t = 0.0f;
        OxaVec3 vecNormal;
        uint32_t uiTriangle = 0;
        float fU = 0.0f;
        float fV = 0.0f;
};
} // namespace

void CMeshDetailNode::WarnVertexBudget(int64_t nVertices)
{
    if (m_bBudgetWarned || g_pSysApp == nullptr)
        return;
    m_bBudgetWarned = true;
    g_pSysApp->Print("<warning>%s: the mesh detail's mesh has %lld vertices, more than %lld; it is left out.\n",
                     GetName().c_str(), static_cast<long long>(nVertices),
                     static_cast<long long>(c_nMaxNodeMeshVertices));
}

std::vector<uint32_t> CMeshDetailNode::FindEdgeVertices(const SMeshLod& sLevel, int nSource)
{
    std::vector<uint32_t> vecEdges;
    const size_t nVertices = sLevel.Vertices.size();
    if (nSource != 0)
    {
        for (size_t i = 0; i < nVertices; ++i)
        {
            const OxaVec3& c = sLevel.Vertices[i].VertexColor;
            const float fChannel = nSource == 1 ? c.x : (nSource == 2 ? c.y : c.z);
            if (fChannel >= 0.5f)
                vecEdges.push_back(static_cast<uint32_t>(i));
        }
        return vecEdges;
    }
    // An edge that only one triangle has is open.
    std::map<std::pair<uint32_t, uint32_t>, int64_t> mapEdges;
    const auto count = [&mapEdges](int32_t a, int32_t b) {
        const uint32_t ua = static_cast<uint32_t>(a);
        const uint32_t ub = static_cast<uint32_t>(b);
        ++mapEdges[{std::min(ua, ub), std::max(ua, ub)}];
    };
    const std::vector<int32_t>& I = sLevel.Indices;
    for (size_t t = 0; t + 2 < I.size(); t += 3)
    {
        count(I[t], I[t + 1]);
        count(I[t], I[t + 2]);
        count(I[t + 1], I[t + 2]);
    }
    std::set<uint32_t> setVertices;
    for (const auto& [edge, n] : mapEdges)
        if (n == 1)
        {
            setVertices.insert(edge.first);
            setVertices.insert(edge.second);
        }
    for (uint32_t i : setVertices)
        if (i < nVertices)
            vecEdges.push_back(i);
    return vecEdges;
}

void CMeshDetailNode::SinkAndBlend(CSkin& skin, const SMeshLod& sLevel, float s)
{
    const OxaVec3 Y = UnitOrZero(m_matFrame.GetColumn(1));
    const OxaVec3 D = -Y;
    const bool bAxis = Y.Length() > 0.0f;
    const auto cast = [&](const OxaVec3& vecOrigin, const OxaVec3& vecDirection, SSurfaceHit& sHit) {
        return bAxis && CastAtParentSurface(vecOrigin, vecDirection, sHit.t, sHit.vecNormal, sHit.uiTriangle, sHit.fU,
                                            sHit.fV);
    };

    // The depth that hides every edge vertex under the surface.
    const bool bDiscard = EffectiveOption(eMeshDetailRecordPlacementAttachStyle) == eAttachSinkDiscard;
    float fDepth = 0.0f;
    for (uint32_t i : FindEdgeVertices(sLevel, EffectiveOption(eMeshDetailRecordPlacementAttachEdgesSource)))
    {
        const OxaVec3 p = skin.m_pVertices[i].in_vPosition.GetXYZ();
        SSurfaceHit sDown, sUp;
        if (!cast(p, D, sDown))
        {
            if (bDiscard)
            {
                SetState(c_uiStateValidPosition, false);
                return;
            }
            continue;
        }
        if (cast(p, Y, sUp))
            continue; // already under the surface
        fDepth = std::max(fDepth, sDown.t);
    }
    if (skin.m_uiNumVertices == 0)
        return;

    // Blending. The sink vector T = k D; a depth equal to the offset sinks nothing and looks for no targets.
    const float k = fDepth - EffectiveFloat(eMeshDetailRecordPlacementAttachOffset) * s;
    const OxaVec3 T = D * k;
    const OxaVec3 vecSink = UnitOrZero(T);
    const bool bTargets = vecSink.Length() > 0.0f;
    const float L = EffectiveFloat(eMeshDetailRecordBlendVertexOffset) * s * 0.1f;
    const float N = EffectiveFloat(eMeshDetailRecordBlendNormals) * s;
    const bool bVertexStyle = EffectiveOption(eMeshDetailRecordBlendVertexStyle) != eBlendNone;
    const float V = bVertexStyle ? EffectiveFloat(eMeshDetailRecordBlendVertexDistance) * s : 0.0f;
    const float F = EffectiveFloat(eMeshDetailRecordBlendFlatten);
    CNode* pParent = GetParentNode();
    CNode* pSurface = pParent != nullptr ? pParent->GetSurfaceNode() : nullptr;
    const CSkin* pSurfaceSkin = pSurface != nullptr ? pSurface->GetLodGeometry(0, 0) : nullptr;
    const CTreeModel* pModel = GetSurfaceTreeModel();
    const int nWindType = pModel != nullptr ? pModel->m_sWindConfig.Type : 9;

    for (uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
    {
        SSkinVertex& sVertex = skin.m_pVertices[i];
        SSkinVertexData& sData = skin.m_pVertexData[i];
        // 1.
        OxaVec3 n = sVertex.in_vNormal.GetXYZ();
        float* pSaved = SavedNormal(sData);
        pSaved[0] = n.x;
        pSaved[1] = n.y;
        pSaved[2] = n.z;
        TargetFlag(sData) = 0.0f;
        DistanceRatio(sData) = 0.0f;
        // 2.
        OxaVec3 p = sVertex.in_vPosition.GetXYZ() + T;
        float fWeight = 1.0f;
        // 3.
        bool bTarget = false;
        OxaVec3 P, Ng;
        float a = 0.0f;
        float b = 0.0f;
        SSurfaceHit sA, sB;
        if (bTargets && cast(p, vecSink, sA))
        {
            bTarget = true;
            if (cast(p, -vecSink, sB))
            {
                P = p - vecSink * sB.t;
                Ng = UnitOrZero(sB.vecNormal);
                a = 1.0f;
                b = 1.0f;
            }
            else
            {
                P = p + vecSink * sA.t;
                Ng = UnitOrZero(sA.vecNormal);
                TargetFlag(sData) = 1.0f;
                const float d = (P - p).Length();
                a = N > 0.0f ? 1.0f - std::clamp(d / N, 0.0f, 1.0f) : 0.0f;
                if (V > 0.0f)
                {
                    DistanceRatio(sData) = d / V;
                    b = 1.0f - std::clamp(d / V, 0.0f, 1.0f);
                }
            }
        }
        // 4.
        if (N > 0.0f)
            n = bTarget ? BlendNormal(n, Ng, ProfileValue(eMeshDetailRecordBlendNormals, a)) : UnitOrZero(n);
        // 5.
        if (V > 0.0f)
        {
            fWeight = ProfileValue(eMeshDetailRecordBlendVertexDistance, b);
            m_nMainWeightMarker = 1;
        }
        // 6.
        if (F > 0.0f && bTarget)
        {
            p = p + (P - p) * F;
            n = BlendNormal(n, Ng, ProfileValue(eMeshDetailRecordBlendNormals, F));
        }
        // 7. The parent's colour and wind where ray A met it.
        if (bTarget && pSurfaceSkin != nullptr && static_cast<uint64_t>(sA.uiTriangle) + 2 < pSurfaceSkin->m_uiNumIndices)
        {
            const uint32_t* pIndex = pSurfaceSkin->m_pIndices + sA.uiTriangle;
            if (pIndex[0] < pSurfaceSkin->m_uiNumVertices && pIndex[1] < pSurfaceSkin->m_uiNumVertices &&
                pIndex[2] < pSurfaceSkin->m_uiNumVertices)
            {
                const SSkinVertex* apCorner[3] = {&pSurfaceSkin->m_pVertices[pIndex[0]],
                                                  &pSurfaceSkin->m_pVertices[pIndex[1]],
                                                  &pSurfaceSkin->m_pVertices[pIndex[2]]};
                const float w[3] = {1.0f - sA.fU - sA.fV, sA.fU, sA.fV};
                float afWind[12];
                InterpolateVertexWindDataBarycentric(*apCorner[0], *apCorner[1], *apCorner[2],
                                                     OxaVec3(w[0], w[1], w[2]), nWindType, afWind);
                sVertex.SetWindData(afWind);
                uint32_t uiColor = 0;
                for (int nByte = 0; nByte < 4; ++nByte)
                {
                    float fSum = 0.0f;
                    for (int c = 0; c < 3; ++c)
                        fSum += w[c] * static_cast<float>((apCorner[c]->in_vColor >> (8 * nByte)) & 0xFFu);
                    const int nValue = std::clamp(static_cast<int>(255.0f * (fSum / 255.0f) + 0.5f), 0, 255);
                    uiColor |= static_cast<uint32_t>(nValue) << (8 * nByte);
                }
                sVertex.in_vColor = uiColor;
            }
        }
        // 8.
        p = p + Y * L;
        sVertex.in_vPosition = OxaVec4(p.x, p.y, p.z, sVertex.in_vPosition.w);
        sVertex.in_vNormal = OxaVec4(n.x, n.y, n.z, sVertex.in_vNormal.w);
        sVertex.in_vLodData.w = fWeight;
        sData.vecSavedPosition = p;
    }
}

void CMeshDetailNode::BuildInteriorStrips(const CSkin& main, CSkin& second, float s)
{
    // 1, 2.
    std::map<uint32_t, uint32_t> mapNew;
    std::vector<uint32_t> vecOld;
    std::vector<uint32_t> vecIndices;
    for (uint32_t t = 0; t + 2 < main.m_uiNumIndices; t += 3)
    {
        const uint32_t* pCorner = main.m_pIndices + t;
        if (pCorner[0] >= main.m_uiNumVertices || pCorner[1] >= main.m_uiNumVertices ||
            pCorner[2] >= main.m_uiNumVertices)
            continue;
        bool bAllOff = true;
        bool bAllFar = true;
        for (int c = 0; c < 3; ++c)
        {
            SSkinVertexData& sData = main.m_pVertexData[pCorner[c]];
            bAllOff = bAllOff && TargetFlag(sData) < 0.5f;
            bAllFar = bAllFar && DistanceRatio(sData) > 1.0f;
        }
        if (bAllOff || bAllFar)
            continue;
        for (int c = 0; c < 3; ++c)
        {
            const auto [it, bNew] = mapNew.emplace(pCorner[c], static_cast<uint32_t>(vecOld.size()));
            if (bNew)
                vecOld.push_back(pCorner[c]);
            vecIndices.push_back(it->second);
        }
    }
    // 3, 4.
    const float fShift = EffectiveFloat(eMeshDetailRecordBlendVertexStripShift) * s * 0.1f;
    second.SetVertexCount(static_cast<uint32_t>(vecOld.size()));
    second.SetTriangleIndexCount(static_cast<uint32_t>(vecIndices.size()));
    second.ReleaseQuadIndices();
    for (size_t i = 0; i < vecOld.size(); ++i)
    {
        SSkinVertex v = main.m_pVertices[vecOld[i]];
        SSkinVertexData sData = main.m_pVertexData[vecOld[i]];
        const OxaVec3 p = v.in_vPosition.GetXYZ() + UnitOrZero(v.in_vPosition.GetXYZ() - m_vecPos) * fShift;
        v.in_vPosition = OxaVec4(p.x, p.y, p.z, 1.0f);
        v.in_vLodData.w = 1.0f;
        sData.vecSavedPosition = p;
        second.m_pVertices[i] = v;
        second.m_pVertexData[i] = sData;
    }
    std::copy(vecIndices.begin(), vecIndices.end(), second.m_pIndices);
}

void CMeshDetailNode::WrapAroundParent(CSkin& skin, const SMeshLod& sLevel, float s)
{
    m_nMainWeightMarker = 0;
    const OxaVec3 Ps = m_vecPos;
    const OxaVec3 Pa = m_vecPlacementPoint;
    const OxaVec3 X = m_matPlacementFrame.GetColumn(0);
    const OxaVec3 Y = m_matPlacementFrame.GetColumn(1);
    const OxaVec3 Z = m_matPlacementFrame.GetColumn(2);
    const OxaVec3 U = Z.Length() > 0.0f ? Z.Normalized() : Z;
    const float r = (Ps - Pa).Length();
    // Without a surface under the attachment point there is no radius to wrap on: the node is dropped.
    if (r == 0.0f)
        SetState(c_uiStateValidPosition, false);
    const float C = c_fMeshDetailTwoPi * r;
    const OxaVec3 Rn = r > 0.0f ? (Pa - Ps) / r : OxaVec3(0.0f, 0.0f, 0.0f);
    const float fOffset = EffectiveFloat(eMeshDetailRecordPlacementAttachOffset);
    for (uint32_t i = 0; i < skin.m_uiNumVertices && TestState(c_uiStateValidPosition); ++i)
    {
        SSkinVertex& sVertex = skin.m_pVertices[i];
        const OxaVec3 p = sVertex.in_vPosition.GetXYZ();
        // 1 - 3.
        const float h = Dot(U, p - Ps);
        const OxaVec3 q = p - U * h;
        const OxaVec3 vecLine = Ps - Pa;
        const OxaVec3 vecNearest = Pa + vecLine * (Dot(q - Pa, vecLine) / (r * r));
        const OxaVec3 w = q - vecNearest;
        float fDegrees = w.Length() / C * 360.0f;
        if (Dot(UnitOrZero(Cross(w, Rn)), U) < 0.0f)
            fDegrees = -fDegrees;
        // 4, 5.
        const float fTheta = fDegrees * c_fMeshDetailDegreesToRadians;
        const OxaVec3 Yt = Y * std::cos(fTheta) - X * std::sin(fTheta);
        const OxaVec3 vecDown = -UnitOrZero(Yt);
        const OxaVec3 vecOrigin = Pa + Yt * (2.0f * r) + U * h;
        float t = 0.0f;
        OxaVec3 vecNormal;
        uint32_t uiTriangle = 0;
        float fU = 0.0f, fV = 0.0f;
        if (vecDown.Length() == 0.0f || !CastAtParentSurface(vecOrigin, vecDown, t, vecNormal, uiTriangle, fU, fV))
        {
            SetState(c_uiStateValidPosition, false);
            break;
        }
        // 6. The normal, binormal and tangent turn about U, the axis the positions were bent about, by the same
        // angle. Turned about the model's fixed Z instead they would stand off the wrapped surface wherever the
        // placement frame's Z is not the model's Z, which is the case on every leaning parent.
        const float y = i < sLevel.Vertices.size() ? sLevel.Vertices[i].Position.y : 0.0f;
        const OxaVec3 P = vecOrigin + vecDown * t;
        const OxaVec3 vecPos = P + Yt * ((y + fOffset) * s);
        sVertex.in_vPosition = OxaVec4(vecPos.x, vecPos.y, vecPos.z, sVertex.in_vPosition.w);
        if (fTheta != 0.0f)
        {
            const OxaVec3 n = TurnAbout(sVertex.in_vNormal.GetXYZ(), U, fTheta);
            const OxaVec3 b = TurnAbout(sVertex.in_vBinormal.GetXYZ(), U, fTheta);
            sVertex.in_vNormal = OxaVec4(n.x, n.y, n.z, sVertex.in_vNormal.w);
            sVertex.in_vBinormal = OxaVec4(b.x, b.y, b.z, sVertex.in_vBinormal.w);
            sVertex.in_vTangent = TurnAbout(sVertex.in_vTangent, U, fTheta);
        }
        skin.m_pVertexData[i].vecSavedPosition = vecPos;
    }
    if (!TestState(c_uiStateValidPosition) || skin.m_uiNumVertices == 0)
        EmptySkin(skin);
}

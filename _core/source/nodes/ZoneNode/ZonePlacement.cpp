// The zone's placement phase: where the zone is and what shape it has. It stands on its parent, its centre is
// pushed out along its up axis by the distance band, its frame is turned by the alignment, hang and three
// rotations, its radius and area are sized; then it copies its mesh asset's chosen level into its skin and builds
// the weighted triangle table its children anchor on, or, without meshes, builds its two disc skins.
#include "nodes/ZoneNode/ZoneNode.h"

#include "assets/Assets.h"
#include "forces/ForceObject.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/core/FrameRotation.h"
#include "nodes/core/MeshLevelCopy.h"
#include "nodes/core/RingSkins.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/SplineProperty.h"
#include "wind/WindConfig.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
constexpr float c_fZoneTurn = 6.2831855f;
constexpr float c_fZoneSmallestTurn = 0.001f;
constexpr float c_fZoneAttachmentShare = 0.85f;
constexpr int c_nZoneRingSegments = 10;
const OxaVec3 c_vecZoneUp(0.0f, 0.0f, 1.0f);

CTreeModel* ZoneTreeModel(const CNode& node)
{
    return node.m_pGenerator != nullptr ? node.m_pGenerator->GetTreeModel() : nullptr;
}

// The profile of a curve record at t: the node edit's own curve (over the generator's) when it has one, else the
// generator's profile curve (made on first use).
float ZoneProfileAt(const CNode& node, int nRecord, float t)
{
    OxaProperty* pProperty =
        node.m_pGenerator != nullptr ? node.m_pGenerator->GetPropertyByIndex(static_cast<uint32_t>(nRecord)) : nullptr;
    if (pProperty == nullptr || !pProperty->IsSplineProperty())
        return 1.0f;
    auto* pCurve = static_cast<CSplineProperty*>(pProperty);
    pCurve->AllocateProfileSpline();
    const SNodeEdit* pEdit = FindNodeEdit(node.m_aEdits, node.m_pPropertyValues[nRecord].nEditIndex);
    if (pEdit != nullptr && pEdit->pProfile != nullptr)
        return pEdit->pProfile->Evaluate(pCurve->FindProfileSpline(), std::clamp(t, 0.0f, 1.0f));
    return pCurve->EvaluateProfile(std::clamp(t, 0.0f, 1.0f));
}

float ZoneEditOffset(const CNode& node, int nRecord)
{
    const SNodeEdit* pEdit = FindNodeEdit(node.m_aEdits, node.m_pPropertyValues[nRecord].nEditIndex);
    return pEdit != nullptr ? pEdit->fOffset : 0.0f;
}

} // namespace

bool CZoneNode::ComputePlacement()
{
    SetState(c_uiStateValidPosition | c_uiStateHasSkin, false);
    if (!PlaceOnParent(nullptr))
    {
        m_vecLodSkins.clear();
        StoreBounds();
        return false;
    }

    if (GetNodeEffectiveBool(*this, eRecordPlaceAtOrigin))
    {
        // At the position edits, level and unturned; the radius still follows "Placement:Radius".
        m_vecCenter = OxaVec3(GetPlacementOffset(ePlacementEditX), GetPlacementOffset(ePlacementEditY),
                              GetPlacementOffset(ePlacementEditZ));
        m_matFrame = OxaMatrix3();
        ComputeRadius();
    }
    else
    {
        PlaceCentreAndFrame();
        ComputeRadius();
        m_vecCenter = m_vecCenter - m_matFrame.GetColumn(2) * GetScaledSink();
    }

    m_vecTriangles.clear();
    m_mapMaskCache.clear();
    if (GetNodeEffectiveBool(*this, eRecordMeshesEnable))
    {
        m_nZoneFlags |= c_uiZoneHasMeshSkins;
        if (BuildMeshSkin())
            BuildTriangleTable();
        else
        {
            m_vecLodSkins.clear();
            m_vecLodSkins.resize(1);
        }
    }
    else
    {
        m_vecLodSkins.clear();
        m_vecLodSkins.resize(1);
        m_nZoneFlags &= static_cast<uint8_t>(~c_uiZoneHasMeshSkins);
        BuildDiscSkins();
    }
    StoreBounds();
    return true;
}

void CZoneNode::ComputeGeometry()
{
    SetState(c_uiStateHasSkin, HasMeshSkins() && GetNodeEffectiveBool(*this, eRecordIncludeInModel));
}

void CZoneNode::PlaceCentreAndFrame()
{
    RotateFrameAboutOwnAxis(OxaVec3::AxisX, GetNodeEffectiveFloat(*this, eRecordAngle) * 180.0f, m_matFrame);

    // The distance band at the zone's place on its parent.
    const float t = m_fEffectiveStartPercent;
    float fMax = m_pPropertyValues[eRecordMaxDistance].fValue * ZoneProfileAt(*this, eRecordMaxDistance, t) +
                 ZoneEditOffset(*this, eRecordMaxDistance);
    const float fMin = GetNodeEffectiveFloat(*this, eRecordMinDistance) * ZoneProfileAt(*this, eRecordMinDistance, t);
    fMax = std::max(fMax, fMin);
    const float f =
        std::pow(GetNodeEffectiveFloat(*this, eRecordDistance), GetNodeEffectiveFloat(*this, eRecordExponent));
    float fDistance = ((fMax - fMin) * f + fMin) * GetEffectiveSizeScalar();
    if (m_fAttachRadius >= 0.0f)
        fDistance += m_fAttachRadius / c_fZoneAttachmentShare;
    m_fDistance = fDistance;
    m_vecCenter = m_vecPos + m_matFrame.GetColumn(2) * fDistance;

    // Alignment: the second axis turns about the up axis towards world up as seen in the zone's plane.
    const float fAlignment = GetNodeEffectiveFloat(*this, eRecordAlignment);
    const OxaVec3 vecUp = m_matFrame.GetColumn(2);
    const OxaVec3 vecPlaneUp = Cross(Cross(vecUp, c_vecZoneUp), vecUp).Normalized();
    if (AngleBetweenDegrees(m_matFrame.GetColumn(1), c_vecZoneUp) > c_fZoneSmallestTurn && fAlignment != 0.0f)
    {
        const float fTurn = fAlignment * AngleBetweenDegrees(m_matFrame.GetColumn(1), vecPlaneUp);
        OxaMatrix3 matPlus = m_matFrame;
        OxaMatrix3 matMinus = m_matFrame;
        RotateFrameAboutOwnAxis(OxaVec3::AxisZ, fTurn, matPlus);
        RotateFrameAboutOwnAxis(OxaVec3::AxisZ, -fTurn, matMinus);
        const bool bMinus =
            AngleBetweenDegrees(matMinus.GetColumn(1), vecPlaneUp) < AngleBetweenDegrees(matPlus.GetColumn(1), vecPlaneUp);
        m_matFrame = bMinus ? matMinus : matPlus;
    }

    // Hang: the up axis tilts back towards world up by that share of its tilt.
    const float fHang = GetNodeEffectiveFloat(*this, eRecordHang);
    const OxaVec3 w = m_matFrame.GetColumn(2);
    const float fTilt = AngleBetweenDegrees(w, c_vecZoneUp);
    if (fHang != 0.0f && fTilt > c_fZoneSmallestTurn)
    {
        OxaVec3 vecAxis = OxaVec3(w.y, -w.x, 0.0f).Normalized();
        // Upside down the axis is any horizontal one: the frame stays a rotation.
        if (vecAxis.Length() == 0.0f)
            vecAxis = PerpendicularAxis(w);
        m_matFrame = MultiplyMatrix3x3(AxisRotation(vecAxis, fHang * fTilt), m_matFrame);
    }

    RotateFrameAboutOwnAxis(OxaVec3::AxisX, GetNodeEffectiveFloat(*this, eRecordOutRotation) * 180.0f, m_matFrame);
    RotateFrameAboutOwnAxis(OxaVec3::AxisZ, GetNodeEffectiveFloat(*this, eRecordUpRotation) * 180.0f, m_matFrame);
    RotateFrameAboutOwnAxis(OxaVec3::AxisY, GetNodeEffectiveFloat(*this, eRecordRightRotation) * 180.0f, m_matFrame);
}

void CZoneNode::ComputeRadius()
{
    const float r = std::max(0.0001f, GetNodeEffectiveFloat(*this, eRecordRadius));
    m_fArea = r * r * c_fZoneTurn * GetEffectiveSizeScalar();
    m_fRadius = r * GetEffectiveSizeScalar();
}

bool CZoneNode::BuildMeshSkin()
{
    m_vecLodSkins.resize(1);
    CTreeModel* pModel = ZoneTreeModel(*this);
    const int nMeshId = GetMeshIndex();
    const SMeshInfo* pInfo = pModel != nullptr ? pModel->GetAssets().GetMeshInfo(nMeshId) : nullptr;
    if (pInfo == nullptr || pInfo->Lods.empty())
        return false;
    const CAssets::SMesh* pMesh = pModel->GetAssets().FindMesh(nMeshId);
    const bool bCollection = pMesh != nullptr && pMesh->Collection;
    m_nZoneFlags = static_cast<uint8_t>(bCollection ? m_nZoneFlags | c_uiZoneCollection
                                                    : m_nZoneFlags & ~c_uiZoneCollection);

    float afWind[12];
    int nLevels = 0;
    GetWindData(afWind, m_nAnchorIndex, static_cast<int>(m_uiSeedId), nLevels, false, 0.0f);
    const bool bApplyWind = GetNodeEffectiveBool(*this, eRecordApplyWind);
    const bool bQuads = bApplyWind ? pModel->m_bQuadBranches : pModel->m_bQuadLeaves;

    // The level: a "Meshes:Level of detail" of 1 the most detailed, 0.5 the middle, 0 the least; an empty level
    // falls back to a finer one.
    const float v = ZoneProfileAt(*this, eRecordLevelOfDetail, 0.0f);
    const int n = static_cast<int>((1.0f - v) * 2.0f + 0.5f);
    const int nLodCount = static_cast<int>(pInfo->Lods.size());
    const auto hasVertices = [&](int nLod) { return nLod < nLodCount && !pInfo->Lods[nLod].Vertices.empty(); };
    int nLod = n < 1 ? 0 : std::min(n, 2);
    if (!hasVertices(nLod))
        nLod = n >= 2 && hasVertices(1) ? 1 : 0;
    CSkin& skin = m_vecLodSkins[0];
    if (1.0f - v > 1.0f || nLod >= nLodCount)
    {
        skin.SetVertexCount(0);
        skin.SetTriangleIndexCount(0);
        skin.ReleaseQuadIndices();
        return true;
    }
    const SMeshLod& sLevel = pInfo->Lods[static_cast<size_t>(nLod)];

    const float fSize = GetNodeEffectiveBool(*this, eRecordUseActualSize) ? sLevel.OrigScale
                                                                          : GetNodeEffectiveFloat(*this, eRecordMeshSize);
    const float k = fSize * GetEffectiveSizeScalar();
    const uint32_t uiVertices = static_cast<uint32_t>(sLevel.Vertices.size());
    skin.SetVertexCount(uiVertices);
    CopyMeshLevelIndices(sLevel, skin);
    if (bQuads)
        CopyMeshLevelQuads(sLevel, skin);
    else
        skin.ReleaseQuadIndices();

    const OxaVec3 r0 = m_matFrame.GetColumn(0);
    const OxaVec3 r1 = m_matFrame.GetColumn(1);
    const OxaVec3 r2 = m_matFrame.GetColumn(2);
    const auto toZone = [&](const OxaVec3& p) { return r0 * p.x + r1 * p.y + r2 * p.z; };
    const int32_t nBoneId = pModel->m_sWindConfig.Type == eWindTypeLumberyard ? -65536 : -1;
    m_fMinHeight = FLT_MAX;
    m_fMaxHeight = -FLT_MAX;
    for (uint32_t i = 0; i < uiVertices; ++i)
    {
        const SMeshVertex& sMeshVertex = sLevel.Vertices[i];
        SSkinVertex& sVertex = skin.m_pVertices[i];
        SSkinVertexData& sData = skin.m_pVertexData[i];
        OxaVec3 vecPos;
        float h = 0.0f;
        if (bCollection)
        {
            vecPos = sMeshVertex.Position * sLevel.OrigScale;
            h = vecPos.z;
            sVertex.in_vNormal = OxaVec4(sMeshVertex.Normal, 0.0f);
            sVertex.in_vBinormal = OxaVec4(sMeshVertex.Binormal, 0.0f);
            sVertex.in_vTangent = sMeshVertex.Tangent;
        }
        else
        {
            const OxaVec3 q = sMeshVertex.Position * k;
            h = q.z;
            vecPos = toZone(q) + (bApplyWind ? m_vecCenter : OxaVec3());
            sVertex.in_vNormal = OxaVec4(toZone(sMeshVertex.Normal), 0.0f);
            sVertex.in_vBinormal = OxaVec4(toZone(sMeshVertex.Binormal), 0.0f);
            sVertex.in_vTangent = toZone(sMeshVertex.Tangent);
        }
        sVertex.in_vPosition = OxaVec4(vecPos, 1.0f);
        sVertex.in_vTexCoords = OxaVec4(sMeshVertex.TexCoord.x, sMeshVertex.TexCoord.y, 0.0f, 0.0f);
        sVertex.in_vLodData = OxaVec4(vecPos, 1.0f);
        sVertex.SetWindData(afWind);
        sVertex.in_vColor = 0xFF000000u;
        sData.vecAux1 = sMeshVertex.SecondTexCoord;
        sData.nBoneId = nBoneId;
        m_fMinHeight = std::min(m_fMinHeight, h);
        m_fMaxHeight = std::max(m_fMaxHeight, h);
    }
    skin.TakeStoredAmbientOcclusion();

    // Positions are relative to the centre, except for a collection (used as it is) and a mesh that follows the
    // wind (already in model space).
    skin.m_vecAnchor = bCollection || bApplyWind ? OxaVec3() : m_vecCenter;
    if (bApplyWind && !bCollection)
        skin.m_uiFlags &= static_cast<uint8_t>(~SKIN_FLAG_RELATIVE_TO_ANCHOR);
    else
        skin.m_uiFlags |= SKIN_FLAG_RELATIVE_TO_ANCHOR;

    m_vecPlaneNormal = Cross(r0, r1).Normalized();
    m_fPlaneOffset = -Dot(m_vecPlaneNormal, m_vecCenter);
    return true;
}

void CZoneNode::BuildTriangleTable()
{
    const CSkin& skin = m_vecLodSkins[0];
    if (skin.m_uiNumIndices < 3)
        return;
    const OxaVec3 vecOffset = (skin.m_uiFlags & SKIN_FLAG_RELATIVE_TO_ANCHOR) != 0 ? skin.m_vecAnchor : OxaVec3();
    const auto corner = [&](uint32_t i) { return skin.m_pVertices[skin.m_pIndices[i]].in_vPosition.GetXYZ() + vecOffset; };
    const uint32_t uiTriangles = skin.m_uiNumIndices / 3;
    m_vecTriangles.resize(uiTriangles);
    m_fArea = 0.0f;
    bool bForceApplies = false;
    float fLargestArea = 0.0f;
    for (uint32_t k = 0; k < uiTriangles; ++k)
    {
        const OxaVec3 p0 = corner(3 * k);
        const OxaVec3 p1 = corner(3 * k + 1);
        const OxaVec3 p2 = corner(3 * k + 2);
        const OxaVec3 vecCentroid = (p0 + p1 + p2) * 0.3333f;
        const OxaVec3 vecCross = Cross(p1 - p0, p2 - p0);
        const OxaVec3 vecNormal = vecCross.Normalized();
        OxaVec3 vecForce;
        for (const SNodeForce& sEntry : m_aForces)
        {
            if (sEntry.pForce == nullptr || sEntry.pForce->GetKind() == CForceObject::eForceKnockout ||
                !IsForceAllowedOnNode(sEntry, *this))
                continue;
            bForceApplies = true;
            if (sEntry.pForce->GetKind() == CForceObject::eForceGeometry)
                continue;
            OxaVec3 vecOut;
            EvaluateForces(sEntry.pForce, false, 2, vecCentroid, m_matFrame, vecCentroid,
                           EvaluateNodeCurveValue(sEntry, *this, 1.0f, -1.0f), m_matFrame, vecCentroid, vecCentroid,
                           vecOut, 0);
            vecForce += vecOut;
        }
        SZoneTriangle& sTriangle = m_vecTriangles[k];
        sTriangle.m_uiFirstIndex = 3 * k;
        sTriangle.m_fWeight = bForceApplies ? Dot(vecForce.Normalized(), vecNormal) : 0.0f;
        sTriangle.m_fArea = vecCross.Length() * 0.5f;
        m_fArea += sTriangle.m_fArea;
        fLargestArea = std::max(fLargestArea, sTriangle.m_fArea);
    }
    if (GetNodeEffectiveBool(*this, eRecordAreaInfluence) && fLargestArea != 0.0f)
        for (SZoneTriangle& sTriangle : m_vecTriangles)
            sTriangle.m_fWeight += sTriangle.m_fArea / fLargestArea;
    // Equal weights keep their table order, so a placement never depends on the sort's choices.
    std::stable_sort(m_vecTriangles.begin(), m_vecTriangles.end(),
                     [](const SZoneTriangle& a, const SZoneTriangle& b) { return a.m_fWeight > b.m_fWeight; });
    if (bForceApplies && m_vecTriangles.size() >= 2)
    {
        const float fKeep = std::clamp(1.0f - GetNodeEffectiveFloat(*this, eRecordInfluenceOfForces), 0.0f, 1.0f);
        const size_t nKeep =
            std::max<size_t>(1, static_cast<size_t>(static_cast<float>(m_vecTriangles.size() - 1) * fKeep));
        m_vecTriangles.resize(nKeep);
    }
}

void CZoneNode::BuildDiscSkins()
{
    const int32_t nBoneId =
        ZoneTreeModel(*this) != nullptr && ZoneTreeModel(*this)->m_sWindConfig.Type == eWindTypeLumberyard ? -65536
                                                                                                           : -1;
    const OxaVec3 r0 = m_matFrame.GetColumn(0);
    const OxaVec3 r1 = m_matFrame.GetColumn(1);
    const auto ringPoint = [&](uint32_t k) {
        const float fAngle = static_cast<float>(k) / static_cast<float>(c_nZoneRingSegments) * c_fZoneTurn;
        return m_vecCenter + r0 * (std::cos(fAngle) * m_fRadius) + r1 * (std::sin(fAngle) * m_fRadius);
    };
    const float afNoWind[12] = {};
    const auto fillVertex = [&](SSkinVertex& sVertex, const OxaVec3& vecPos) {
        sVertex = SSkinVertex();
        sVertex.in_vPosition = OxaVec4(vecPos, 1.0f);
        sVertex.in_vTexCoords = OxaVec4(0.0f, 0.0f, 0.0f, 0.0f);
        sVertex.in_vLodData = OxaVec4(0.0f, 0.0f, 0.0f, 1.0f);
        sVertex.SetWindData(afNoWind);
    };
    BuildRingSkins(m_sOutlineSkin, m_sDiscSkin, c_nZoneRingSegments + 1, ringPoint, m_vecCenter, fillVertex);
    for (CSkin* pSkin : {&m_sOutlineSkin, &m_sDiscSkin})
        for (uint32_t i = 0; i < pSkin->m_uiNumVertices; ++i)
            pSkin->m_pVertexData[i].nBoneId = nBoneId;
}

void CZoneNode::StoreBounds()
{
    OxaBox box;
    if (TestState(c_uiStateValidPosition))
    {
        if (HasMeshSkins())
        {
            if (!m_vecLodSkins.empty())
                m_vecLodSkins[0].ExpandBounds(box);
        }
        else
        {
            const OxaVec3 vecRadius(m_fRadius, m_fRadius, m_fRadius);
            box = OxaBox(m_vecCenter - vecRadius, m_vecCenter + vecRadius);
        }
    }
    SetBoundingBox(box);
}

// The mesh detail's geometry: its size, the choice between the mesh, the substitute cube and nothing, and the
// builder that copies one level of the mesh onto the node (scaled, turned by the oriented frame, with the parent's
// colour and wind), lets it meet the parent's surface as the attach style says and applies the artist's vertex
// edits; and its levels of detail, each collapsing onto the node when the view leaves it.
#include "nodes/MeshDetailNode/MeshDetailNode.h"

#include "assets/MeshRecords.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/core/MeshBudget.h"
#include "nodes/core/MeshLevelCopy.h"
#include "nodes/core/MissingMeshCube.h"
#include "wind/WindConfig.h"

#include <algorithm>
#include <cmath>

namespace
{
uint32_t PackMeshDetailColor(const OxaVec3& c)
{
    const auto channel = [](float v) { return static_cast<uint32_t>(static_cast<int>(255.0f * v + 0.5f)) & 0xFFu; };
    return channel(c.x) | (channel(c.y) << 8) | (channel(c.z) << 16) | (255u << 24);
}

OxaVec3 ClampedColor(const OxaVec3& c)
{
    return OxaVec3(std::clamp(c.x, 0.0f, 1.0f), std::clamp(c.y, 0.0f, 1.0f), std::clamp(c.z, 0.0f, 1.0f));
}
} // namespace

float CMeshDetailNode::ComputeNodeSize() const
{
    CNode* pParent = GetParentNode();
    float fBase = 0.0f;
    if (pParent != nullptr)
    {
        const CNode* pReferenced = pParent->GetReferencedNode();
        const bool bBranch = pParent->IsBranchType() || (pReferenced != nullptr && pReferenced->IsBranchType());
        fBase = bBranch ? m_fAttachRadius : pParent->GetLength();
    }
    return EffectiveFloat(eMeshDetailRecordMeshScalePlusPercentOfParent) * fBase +
           EffectiveFloat(eMeshDetailRecordMeshScaleAbsolute) * GetEffectiveSizeScalar();
}

void CMeshDetailNode::ComputeGeometry()
{
    // 1.
    SetState(c_uiStateHasSkin, false);
    FreeLodRecords();
    // 2.
    if (!TestState(c_uiStateValidPosition))
        return;
    // 3.
    m_fSize = ComputeNodeSize();
    SSurfaceGrowthState* pState = GetGrowth();
    if (pState != nullptr && !IsGrowthRebuild())
        pState->m_fSize = m_fSize;
    CSkin& main = MainSkin();
    // A material without a mesh shows the stand-in cube but leaves the growth state's mark as it was, as the decal
    // does: the cube marks a missing asset, not a detail that grows.
    bool bMeshMissing = false;
    if (m_nMaterialId == 0 || (m_nMaterialId != -9 && (m_nMeshId == 0 || m_nMeshId == -1)))
    {
        // 4, 5. No material shows the cube silently; a material without a mesh says so.
        bMeshMissing = m_nMaterialId != 0;
        if (bMeshMissing)
            ReportNodeMessage(c_nMessageNoMesh);
        OxaBox box;
        BuildMissingMeshCube(main, m_vecPos, m_matFrame, box, m_fSize);
        EmptySkin(SecondSkin());
        SetBoundingBox(box);
        m_sLod0.m_nMeshLevel = -1;
    }
    else if (m_nMaterialId == -9)
    {
        // 6.
        SetState(c_uiStateValidPosition, false);
        EmptySkin(main);
        EmptySkin(SecondSkin());
        ReportNodeMessage(c_nMessageNoSeasonMaterial);
        m_sLod0.m_bEmpty = true;
        return;
    }
    else
    {
        // 7. The builder marks the level empty when it wants no level.
        m_sLod0.m_bEmpty = false;
        BuildMeshDetailGeometry(m_sLod0, 0, 0.0f);
        if (m_sLod0.m_bEmpty)
            return;
    }
    // 8.
    SetState(c_uiStateHasSkin, true);
    m_sLod0.m_bEmpty = false;
    if (pState != nullptr && !bMeshMissing)
        pState->m_uiValid = IsDisplayable(false) ? 1 : 0;
}

void CMeshDetailNode::BuildMeshDetailGeometry(SSurfaceMeshLod& sRecord, int nLevel, float x)
{
    CSkin& skin = sRecord.m_acSkins[0];
    CSkin& second = sRecord.m_acSkins[1];
    // 1.
    SetBoundingBox(OxaBox());
    const SMeshInfo* pMesh = FindNodeMesh();
    if (pMesh == nullptr)
    {
        EmptySkin(skin);
        EmptySkin(second);
        return;
    }
    CTreeModel* pModel = GetSurfaceTreeModel();

    // 2. No level wanted, or one the mesh does not have: nothing to build.
    const int k = ChooseMeshLevel(pMesh, ProfileValue(eMeshDetailRecordDynamicLODMeshIndex, x));
    sRecord.m_nMeshLevel = k;
    if (k < 0 || static_cast<size_t>(k) >= pMesh->Lods.size())
    {
        EmptySkin(skin);
        EmptySkin(second);
        sRecord.m_bEmpty = true;
        return;
    }
    const SMeshLod& sLevel = pMesh->Lods[static_cast<size_t>(k)];
    if (static_cast<int64_t>(sLevel.Vertices.size()) > c_nMaxNodeMeshVertices)
    {
        WarnVertexBudget(static_cast<int64_t>(sLevel.Vertices.size()));
        EmptySkin(skin);
        EmptySkin(second);
        sRecord.m_bEmpty = true;
        return;
    }

    // 3.
    const uint32_t uiCount = static_cast<uint32_t>(sLevel.Vertices.size());
    skin.SetVertexCount(uiCount);
    skin.SetTriangleIndexCount(static_cast<uint32_t>(sLevel.Indices.size()));
    CopyMeshLevelIndices(sLevel, skin);
    if (pModel != nullptr && pModel->m_bQuadLeaves)
    {
        skin.SetQuadIndexCount(static_cast<uint32_t>(sLevel.QuadIndices.size()));
        CopyMeshLevelQuads(sLevel, skin);
    }
    else
        skin.ReleaseQuadIndices();

    // 4. The size member keeps the scale of the last level built.
    float s = pMesh->CollisionScale * ComputeNodeSize();
    m_fSize = s;
    // 5.
    OxaVec3 A = m_vecPos;
    SSurfaceGrowthState* pState = GetGrowth();
    if (pState != nullptr && IsGrowthRebuild())
    {
        A = pState->m_vecGrownPosition;
        s *= ProfileValue(eMeshDetailRecordGrowthTransitionsSize, pState->m_fGrowthFraction);
    }
    const OxaVec3 R0 = m_matFrame.GetColumn(0);
    const OxaVec3 R1 = m_matFrame.GetColumn(1);
    const OxaVec3 R2 = m_matFrame.GetColumn(2);
    // 6.
    const int nStyle = EffectiveOption(eMeshDetailRecordPlacementAttachStyle);
    const OxaVec3 O = nStyle == eAttachNone ? R1 * (EffectiveFloat(eMeshDetailRecordPlacementAttachOffset) * s)
                                            : OxaVec3(0.0f, 0.0f, 0.0f);

    // 7, 8. One colour and one set of wind data from the parent for every vertex.
    CNode* pParent = GetParentNode();
    const bool bEndPlacement = TestState(c_uiStateEndPlacement);
    const float fAlong = std::clamp(GetClampedStartPercent(), 0.0f, 1.0f);
    uint32_t uiColor = 0xFFFFFFFFu;
    const bool bComputeColors = pModel != nullptr && pModel->m_bComputeVertexColors;
    if (pParent != nullptr && bComputeColors)
        uiColor = PackMeshDetailColor(pParent->GetVertexColorAtAnchor(m_nAnchorIndex, bEndPlacement, m_vecPos, fAlong));
    else if (pParent != nullptr && pModel != nullptr && pModel->m_sWindConfig.Type == 8)
        uiColor = PackMeshDetailColor(
            ClampedColor(pParent->GetVertexColorAtAnchor(m_nAnchorIndex, bEndPlacement, m_vecPos, fAlong)));
    float afWind[12] = {};
    int nWindLevels = 0;
    if (pParent != nullptr)
        pParent->GetWindData(afWind, m_nAnchorIndex, static_cast<int>(m_uiSeedId), nWindLevels, bEndPlacement, fAlong);

    // 9.
    OxaBox box;
    const auto turn = [&](const OxaVec3& d) { return R0 * d.x + R1 * d.y + R2 * d.z; };
    for (uint32_t i = 0; i < uiCount; ++i)
    {
        const SMeshVertex& m = sLevel.Vertices[i];
        SSkinVertex& v = skin.m_pVertices[i];
        const OxaVec3 vecPos = A + turn(m.Position * s) + O;
        const OxaVec3 n = turn(m.Normal);
        const OxaVec3 b = turn(m.Binormal);
        v.in_vPosition = OxaVec4(vecPos.x, vecPos.y, vecPos.z, 1.0f);
        v.in_vNormal = OxaVec4(n.x, n.y, n.z, 0.0f);
        v.in_vBinormal = OxaVec4(b.x, b.y, b.z, 0.0f);
        v.in_vTangent = turn(m.Tangent);
        v.in_vTexCoords = OxaVec4(m.TexCoord.x, m.TexCoord.y, 0.0f, 0.0f);
        v.in_vLodData = OxaVec4(vecPos.x, vecPos.y, vecPos.z, 1.0f); // w: the blend weight
        v.SetWindData(afWind);
        v.in_vAnchor = OxaVec4(A.x, A.y, A.z, 0.0f);
        v.in_vPickIndex = 0;
        v.in_vColor = uiColor;
        SSkinVertexData& sData = skin.m_pVertexData[i];
        sData = SSkinVertexData();
        sData.vecAux0 = m.TexCoord;
        sData.vecAmbientOcclusion = OxaVec4(0.0f, 0.0f, 0.0f, 1.0f);
        sData.vecAux1 = m.SecondTexCoord;
        sData.afNodeValues1[0] = 1.0f;
        sData.vecSavedPosition = vecPos;
        sData.afNodeValues2[0] = A.x;
        sData.afNodeValues2[1] = A.y;
        sData.afNodeValues2[2] = A.z;
        box.ExpandToInclude(vecPos);
    }

    // 10.
    bool bStrips = false;
    if (nStyle == eAttachSinkDiscard || nStyle == eAttachSinkKeep)
    {
        SinkAndBlend(skin, sLevel, s);
        const float V = EffectiveFloat(eMeshDetailRecordBlendVertexDistance);
        if (V > 0.0f && EffectiveOption(eMeshDetailRecordBlendVertexStyle) == eBlendInteriorStrips)
        {
            BuildInteriorStrips(skin, second, s);
            bStrips = true;
        }
    }
    else if (nStyle == eAttachWrap)
        WrapAroundParent(skin, sLevel, s);
    if (!bStrips)
        EmptySkin(second);
    // The blending and wrapping moved vertices: the bounds follow them.
    if (nStyle != eAttachNone)
    {
        box = OxaBox();
        for (uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
            box.ExpandToInclude(skin.m_pVertices[i].in_vPosition.GetXYZ());
    }
    // 11.
    SetBoundingBox(box);

    // 12. The artist's vertex edits.
    if (skin.m_uiNumVertices > 0)
        ApplyVertexEdits(skin, nLevel);
}

void CMeshDetailNode::ComputeLodGeometry(int nLevel, bool bRemoved, float fLodPosition, float /*fStartScale*/,
                                         float /*fEndScale*/, const SVisibilityInfo& /*sInfo*/, bool /*bFlag*/)
{
    SSurfaceMeshLod* pRecord = GetLodRecord(nLevel);
    if (pRecord == nullptr)
        return;
    // 1, 2.
    if (IsMainSkinCollapsed())
    {
        pRecord->m_bEmpty = true;
        return;
    }
    // 3.
    if (nLevel > 0)
    {
        pRecord->m_bEmpty = false;
        BuildMeshDetailGeometry(*pRecord, nLevel, fLodPosition);
        if (pRecord->m_bEmpty)
            return;
    }
    // 4.
    const CNode* pParent = GetParentNode();
    const bool bParentEmpty = pParent != nullptr && pParent->IsLodEmpty(nLevel);
    if (bRemoved || bParentEmpty)
    {
        pRecord->m_bEmpty = true;
        if (nLevel == 1 && !m_sLod0.m_bEmpty)
        {
            const OxaVec3 p = bParentEmpty ? m_vecPlacementPoint : m_vecPos;
            for (CSkin& s : m_sLod0.m_acSkins)
                for (uint32_t i = 0; i < s.m_uiNumVertices; ++i)
                    s.m_pVertices[i].in_vLodData = OxaVec4(p.x, p.y, p.z, s.m_pVertices[i].in_vLodData.w);
        }
        return;
    }
    // 5.
    pRecord->m_bEmpty = false;
    for (CSkin& s : pRecord->m_acSkins)
        for (uint32_t i = 0; i < s.m_uiNumVertices; ++i)
        {
            const OxaVec4& q = s.m_pVertices[i].in_vPosition;
            s.m_pVertices[i].in_vLodData = OxaVec4(q.x, q.y, q.z, s.m_pVertices[i].in_vLodData.w);
        }
}

// The decal's geometry: its size, the choice between the mesh, the substitute cube and nothing, the mesh level
// for a level of detail, and the builder that lays the level onto the parent: every vertex cast along the
// placement frame's Y axis onto the parent's surface, lifted off it and displaced by the material's height map,
// with "Keep" or "Discard" for the vertices whose rays fail, then the artist's vertex edits.
#include "nodes/DecalNode/DecalNode.h"

#include "assets/Assets.h"
#include "assets/MeshRecords.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/DecalNode/DecalGrid.h"
#include "nodes/core/MeshLevelCopy.h"
#include "nodes/core/MissingMeshCube.h"
#include "nodes/core/RecordCurves.h"
#include "nodes/core/SkinInterpolation.h"
#include "oxacommon/MessageCollector.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/OxaSysApp.h"
#include "wind/WindConfig.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
uint32_t PackDecalColor(const OxaVec3& c)
{
    const auto channel = [](float v) {
        return static_cast<uint32_t>(std::lround(255.0f * std::clamp(v, 0.0f, 1.0f)));
    };
    return channel(c.x) | (channel(c.y) << 8) | (channel(c.z) << 16) | (255u << 24);
}

// The fraction in [0, 1) of a texture coordinate.
float DecalWrap(float u)
{
    const float f = u - std::floor(u);
    return f < 1.0f ? f : 0.0f;
}
} // namespace

const SMeshInfo* CDecalNode::GetDecalMesh() const
{
    const SMeshInfo* pMesh = FindNodeMesh();
    return pMesh != nullptr ? pMesh : GetDecalGridMesh();
}

void CDecalNode::MarkLevelEmpty(int nLevel)
{
    if (SSurfaceMeshLod* pRecord = GetLodRecord(nLevel))
        pRecord->m_bEmpty = true;
}

void CDecalNode::RebuildGrownGeometry()
{
    ComputeGeometry();
}

void CDecalNode::ComputeGeometry()
{
    // 1.
    SetState(c_uiStateHasSkin, false);
    FreeLodRecords();
    if (!TestState(c_uiStateValidPosition))
        return;
    // 2.
    CNode* pParent = GetParentNode();
    float P = 0.0f;
    if (pParent != nullptr)
    {
        const CNode* pReferenced = pParent->GetReferencedNode();
        const bool bBranch = pParent->IsBranchType() || (pReferenced != nullptr && pReferenced->IsBranchType());
        P = bBranch ? std::max(m_fAttachRadius, 0.0f) : pParent->GetLength();
    }
    m_fSize = EffectiveFloat(eDecalRecordMeshScalePlusPercentOfParent) * P +
              EffectiveFloat(eDecalRecordMeshScaleAbsolute) * GetEffectiveSizeScalar();
    m_fUnscaledSize = m_fSize;
    SSurfaceGrowthState* pState = GetGrowth();
    if (pState != nullptr && !IsGrowthRebuild())
        pState->m_fSize = m_fSize;

    // A size that is no finite number (a scale from a file) makes no vertex a number: the rays from them miss
    // and each would keep its unprojected position. The decal is left out, said once per computation.
    CSkin& skin = MainSkin();
    if (!std::isfinite(m_fSize))
    {
        if (g_pSysApp != nullptr)
            g_pSysApp->Print("<warning>%s: the decal's size is not a finite number; it is left out.\n",
                             GetName().c_str());
        SetState(c_uiStateValidPosition, false);
        EmptySkin(skin);
        m_sLod0.m_bEmpty = true;
        return;
    }

    // 3.
    const EMeshGeometryChoice eChoice = ChooseMeshGeometry(m_nMaterialId, m_nMeshId);
    if (eChoice == EMeshGeometryChoice::eCube || eChoice == EMeshGeometryChoice::eCubeForMissingMesh)
    {
        if (eChoice == EMeshGeometryChoice::eCubeForMissingMesh)
            ReportNodeMessage(c_nMessageNoMesh);
        OxaBox box;
        BuildMissingMeshCube(skin, m_vecPos, m_matPlacementFrame, box, m_fSize);
        SetBoundingBox(box);
        m_sLod0.m_nMeshLevel = -1;
        m_sLod0.m_bEmpty = false;
        if (m_nMaterialId != 0)
        {
            SetState(c_uiStateHasSkin, true);
            m_sLod0.m_bEmpty = false;
            return;
        }
    }
    else if (eChoice == EMeshGeometryChoice::eNothing)
    {
        SetState(c_uiStateValidPosition, false);
        EmptySkin(skin);
        ReportNodeMessage(c_nMessageNoSeasonMaterial);
        m_sLod0.m_bEmpty = true;
        return;
    }
    else
    {
        // The builder marks the level empty when it wants no level.
        m_sLod0.m_bEmpty = false;
        BuildDecalSkin(m_sLod0, 0, 0.0f);
    }
    // 4.
    SetState(c_uiStateHasSkin, true);
    if (pState != nullptr)
        pState->m_uiValid = IsDisplayable(false) ? 1 : 0;
}

float CDecalNode::SampleHeight(float u, float v) const
{
    CTreeModel* pModel = GetSurfaceTreeModel();
    const CAssets::SMaterial* pMaterial = pModel != nullptr ? pModel->GetAssets().FindMaterial(m_nMaterialId) : nullptr;
    if (pMaterial == nullptr)
        return 0.5f;
    const CAssets::SRoughness& sMap = pMaterial->HeightDisplacement;
    const float* pTexels = sMap.ImageData.Get();
    const int w = sMap.ImageWidth;
    const int h = sMap.ImageHeight;
    if (pTexels == nullptr || w <= 0 || h <= 0)
        return 0.5f;
    const float X = DecalWrap(u) * static_cast<float>(w);
    const float Y = DecalWrap(v) * static_cast<float>(h);
    // A fraction that rounds up to 1 would reach one texel past the row: held to the last texel.
    const int i0 = std::min(static_cast<int>(X), w - 1);
    const int r0 = std::min(static_cast<int>(Y), h - 1);
    const int i1 = i0 + 1 < w ? i0 + 1 : 0;
    const int r1 = r0 + 1 < h ? r0 + 1 : 0;
    const float fx = X - static_cast<float>(i0);
    const float fy = Y - static_cast<float>(r0);
    const auto texel = [&](int i, int r) { return pTexels[static_cast<size_t>(r) * static_cast<size_t>(w) + static_cast<size_t>(i)]; };
    const float a = texel(i0, r0) + (texel(i1, r0) - texel(i0, r0)) * fx;
    const float b = texel(i0, r1) + (texel(i1, r1) - texel(i0, r1)) * fx;
    return a + (b - a) * fy;
}

void CDecalNode::BuildDecalSkin(SSurfaceMeshLod& sRecord, int nLodIndex, float x)
{
    CSkin& skin = sRecord.m_acSkins[0];
    // 1.
    SetBoundingBox(OxaBox());
    const SMeshInfo* pAsset = FindNodeMesh();
    const SMeshInfo* pMesh = pAsset != nullptr ? pAsset : GetDecalGridMesh();
    if (pMesh == nullptr)
        return;
    CTreeModel* pModel = GetSurfaceTreeModel();
    const int nWindType = pModel != nullptr ? pModel->m_sWindConfig.Type : 9;

    // 2. No level wanted, or one the mesh does not have: nothing to build.
    const int k = ChooseMeshLevel(pAsset, ProfileValue(eDecalRecordDynamicLODMeshIndex, x));
    sRecord.m_nMeshLevel = k;
    if (k < 0 || static_cast<size_t>(k) >= pMesh->Lods.size())
    {
        EmptySkin(skin);
        sRecord.m_bEmpty = true;
        return;
    }
    const SMeshLod& sLevel = pMesh->Lods[static_cast<size_t>(k)];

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

    // 4.
    float s = pMesh->Scale * m_fUnscaledSize;
    if (nLodIndex == 0)
        m_fSize = s;
    OxaVec3 A = m_vecPos;
    const OxaVec3 R0 = m_matFrame.GetColumn(0);
    const OxaVec3 R1 = m_matFrame.GetColumn(1);
    const OxaVec3 R2 = m_matFrame.GetColumn(2);
    SSurfaceGrowthState* pState = GetGrowth();
    const bool bGrowing = pState != nullptr && IsGrowthRebuild();
    if (bGrowing)
    {
        s *= ProfileValue(eDecalRecordGrowthTransitionsSize, pState->m_fGrowthFraction);
        A = pState->m_vecGrownPosition;
    }

    // 5, 6.
    CNode* pParent = GetParentNode();
    CNode* pSurface = pParent != nullptr ? pParent->GetSurfaceNode() : nullptr;
    const bool bEndPlacement = TestState(c_uiStateEndPlacement);
    const float fAlong = GetClampedStartPercent();
    float afWind[12] = {};
    int nWindLevels = 0;
    if (pSurface != nullptr)
        pSurface->GetWindData(afWind, m_nAnchorIndex, static_cast<int>(m_uiSeedId), nWindLevels, bEndPlacement, fAlong);
    const bool bComputeColors = pModel != nullptr && pModel->m_bComputeVertexColors;
    const bool bColorPerVertex = !bComputeColors && nWindType == 8 && pParent != nullptr;
    uint32_t uiColor = 0xFFFFFFFFu;
    if (bComputeColors && pParent != nullptr)
        uiColor = PackDecalColor(pParent->GetVertexColorAtAnchor(m_nAnchorIndex, bEndPlacement, A, fAlong));

    // 7.
    OxaBox box;
    for (uint32_t i = 0; i < uiCount; ++i)
    {
        const SMeshVertex& m = sLevel.Vertices[i];
        SSkinVertex& v = skin.m_pVertices[i];
        const OxaVec3 p = m.Position * s;
        const OxaVec3 vecPos = A + R0 * p.x + R1 * p.y + R2 * p.z;
        const auto turn = [&](const OxaVec3& d) { return R0 * d.x + R1 * d.y + R2 * d.z; };
        const OxaVec3 n = turn(m.Normal);
        const OxaVec3 b = turn(m.Binormal);
        v.in_vPosition = OxaVec4(vecPos.x, vecPos.y, vecPos.z, 1.0f);
        v.in_vNormal = OxaVec4(n.x, n.y, n.z, 0.0f);
        v.in_vBinormal = OxaVec4(b.x, b.y, b.z, 0.0f);
        v.in_vTangent = turn(m.Tangent);
        v.in_vTexCoords = OxaVec4(m.TexCoord.x, m.TexCoord.y, 0.0f, 0.0f);
        v.in_vLodData = OxaVec4(vecPos.x, vecPos.y, vecPos.z, 1.0f);
        v.SetWindData(afWind);
        v.in_vAnchor = OxaVec4(A.x, A.y, A.z, 0.0f);
        v.in_vPickIndex = 0;
        v.in_vColor = bColorPerVertex ? PackDecalColor(pParent->GetVertexColorAtAnchor(m_nAnchorIndex, bEndPlacement,
                                                                                          vecPos, fAlong))
                                      : uiColor;
        SSkinVertexData& sData = skin.m_pVertexData[i];
        sData = SSkinVertexData();
        sData.vecAmbientOcclusion = OxaVec4(0.0f, 0.0f, 0.0f, 1.0f);
        sData.vecAux1 = m.TexCoord;
        sData.vecSavedPosition = vecPos;
        box.ExpandToInclude(vecPos);
    }

    // 8. Rays run from above each vertex down the placement frame's Y axis into the parent.
    const OxaVec3 K = -TransformByMatrix3x3(OxaVec3(0.0f, 1.0f, 0.0f), m_matPlacementFrame).Normalized();
    const float fLift = EffectiveFloat(eDecalRecordDecalOffset) * s * 0.1f;
    const float fAmount = EffectiveFloat(eDecalRecordDecalHeightAmount) * s;
    const float fZero = EffectiveFloat(eDecalRecordDecalHeightZero);
    const float fLimit = EffectiveFloat(eDecalRecordDecalFailuresStretchLimit);
    const bool bDiscard = EffectiveOption(eDecalRecordDecalFailures) != 0;
    const CSkin* pSurfaceSkin = pSurface != nullptr ? pSurface->GetLodGeometry(0, 0) : nullptr;
    const float g = bGrowing ? pState->m_fHeightTransition : 1.0f;

    // 9.
    bool bFailed = false;
    float fLongest = 0.0f;
    float fShortest = FLT_MAX;
    for (uint32_t i = 0; i < uiCount; ++i)
    {
        SSkinVertex& sVertex = skin.m_pVertices[i];
        const OxaVec3 v = sVertex.in_vPosition.GetXYZ();
        const OxaVec3 vecOrigin = v - K * s;
        float t = 0.0f;
        OxaVec3 n;
        uint32_t uiFirst = 0;
        float fU = 0.0f, fW = 0.0f;
        if (K.Length() == 0.0f || !CastAtParentSurface(vecOrigin, K, t, n, uiFirst, fU, fW))
        {
            bFailed = true;
            continue;
        }
        if (pSurfaceSkin != nullptr && static_cast<uint64_t>(uiFirst) + 2 < pSurfaceSkin->m_uiNumIndices)
        {
            const uint32_t* pIndex = pSurfaceSkin->m_pIndices + uiFirst;
            if (pIndex[0] < pSurfaceSkin->m_uiNumVertices && pIndex[1] < pSurfaceSkin->m_uiNumVertices &&
                pIndex[2] < pSurfaceSkin->m_uiNumVertices)
            {
                float afHitWind[12];
                InterpolateVertexWindDataBarycentric(
                    pSurfaceSkin->m_pVertices[pIndex[0]], pSurfaceSkin->m_pVertices[pIndex[1]],
                    pSurfaceSkin->m_pVertices[pIndex[2]], OxaVec3(1.0f - fU - fW, fU, fW), nWindType, afHitWind);
                sVertex.SetWindData(afHitWind);
            }
        }
        // A hit from inside the parent (the normal along the ray) fails the decal under "Discard".
        if (bDiscard && Dot(n, K) > 0.0f)
            bFailed = true;
        const OxaVec3 H = vecOrigin + K * t;
        OxaVec3 vecPos = H - K * fLift;
        const float fLength = n.Length();
        if (fLength > 0.0f)
            n = n / fLength;
        if (fAmount > 0.0f)
        {
            const float h = SampleHeight(sVertex.in_vTexCoords.x, sVertex.in_vTexCoords.y);
            vecPos = vecPos - K * (g * (h - fZero) * fAmount);
        }
        sVertex.in_vPosition = OxaVec4(vecPos.x, vecPos.y, vecPos.z, 1.0f);
        sVertex.in_vNormal = OxaVec4(n.x, n.y, n.z, 0.0f);
        skin.m_pVertexData[i].vecSavedPosition = vecPos;
        const float r = (v - H).Length();
        fLongest = std::max(fLongest, r);
        fShortest = std::min(fShortest, r);
    }

    // 10.
    const bool bStretched = uiCount > 0 && fLongest - fShortest > fLimit * s;
    if (bDiscard && (bFailed || bStretched))
    {
        SetState(c_uiStateValidPosition, false);
        EmptySkin(skin);
        return;
    }
    // 11.
    SetBoundingBox(box);

    // 12. The artist's vertex edits.
    ApplyVertexEdits(skin, nLodIndex);
}

void CDecalNode::ComputeLodGeometry(int nLevel, bool bRemoved, float fLodPosition, float /*fStartScale*/,
                                    float /*fEndScale*/, const SVisibilityInfo& /*sInfo*/, bool /*bFlag*/)
{
    CSkin& main = MainSkin();
    SSurfaceMeshLod* pRecord = GetLodRecord(nLevel);
    if (pRecord == nullptr)
        return;
    // 1, 2.
    if (IsMainSkinCollapsed())
    {
        pRecord->m_bEmpty = true;
        return;
    }
    if (nLevel > 0)
    {
        pRecord->m_bEmpty = false;
        BuildDecalSkin(*pRecord, nLevel, fLodPosition);
        if (pRecord->m_bEmpty)
            return;
    }
    // 3.
    CSkin& skin = pRecord->m_acSkins[0];
    const CNode* pParent = GetParentNode();
    const bool bParentEmpty = pParent != nullptr && pParent->IsLodEmpty(nLevel);
    if (bRemoved || bParentEmpty)
    {
        pRecord->m_bEmpty = true;
        if (nLevel == 1 && !m_sLod0.m_bEmpty)
        {
            const OxaVec3 p = bParentEmpty ? m_vecPlacementPoint : m_vecPos;
            for (uint32_t i = 0; i < main.m_uiNumVertices; ++i)
                main.m_pVertices[i].in_vLodData = OxaVec4(p.x, p.y, p.z, main.m_pVertices[i].in_vLodData.w);
        }
        return;
    }
    // 4.
    pRecord->m_bEmpty = false;
    for (uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
    {
        const OxaVec4& q = skin.m_pVertices[i].in_vPosition;
        skin.m_pVertices[i].in_vLodData = OxaVec4(q.x, q.y, q.z, skin.m_pVertices[i].in_vLodData.w);
    }
}

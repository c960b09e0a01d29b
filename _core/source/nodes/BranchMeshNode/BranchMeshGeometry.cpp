// The branch mesh node's geometry pass: the material and mesh chosen for the node, its mesh scale, the box that
// stands in for a missing mesh, and the triangle table its children are drawn onto by area.
#include "nodes/BranchMeshNode/BranchMeshNode.h"
#include "nodes/BranchMeshNode/BranchMeshVertexRecords.h"

#include "generators/Generator.h"
#include "model/Bone.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchNode.h"
#include "nodes/core/MeshSelector.h"
#include "nodes/core/MissingMeshCube.h"
#include "oxacommon/RandomTable.h"
#include "nodes/core/SeasonMaterialLookup.h"
#include "assets/MeshRecords.h"
#include "nodes/core/MeshBudget.h"
#include "nodes/core/MeshLevelCopy.h"
#include "nodes/core/NodeEdit.h"
#include "nodes/core/NodeEditData.h"
#include "nodes/core/RecordCurves.h"
#include "nodes/core/SkinInterpolation.h"
#include "nodes/core/VertexEditor.h"
#include "oxacommon/OxaSysApp.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
void EmptyBranchMeshSkin(CSkin& skin)
{
    skin.m_uiNumVertices = 0;
    skin.m_uiNumIndices = 0;
    skin.m_uiNumQuadIndices = 0;
}

// A mesh level's box that holds points: not the empty box in any component, minimum not above maximum.
bool IsUsableMeshBox(const OxaBox& box)
{
    const OxaVec3& a = box.m_vecMin;
    const OxaVec3& b = box.m_vecMax;
    if (a.x == FLT_MAX || a.y == FLT_MAX || a.z == FLT_MAX || b.x == -FLT_MAX || b.y == -FLT_MAX || b.z == -FLT_MAX)
        return false;
    return a.x <= b.x && a.y <= b.y && a.z <= b.z;
}

uint32_t PackMeshColorByte(float x)
{
    return static_cast<uint32_t>(static_cast<int>(x * 255.0f + 0.5f)) & 0xFFu;
}
} // namespace

float CBranchMeshNode::RecordCurveAt(int nRecord, float x, float fMissing) const
{
    const SNodeEdit* pEdit = FindNodeEdit(m_aEdits, m_pPropertyValues[nRecord].nEditIndex);
    return EvaluateRecordCurve(FindRecordProfile(m_pGenerator, nRecord), pEdit, x, fMissing);
}

float CBranchMeshNode::ComputeGroupFactor() const
{
    CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    const CAssets::SMaterial* pMaterial = pModel != nullptr ? pModel->GetAssets().FindMaterial(m_nMaterialId) : nullptr;
    if (pMaterial == nullptr)
        return 1.0f;
    CAssets& assets = pModel->GetAssets();
    const auto firstBox = [&assets](int32_t nMesh) -> const OxaBox* {
        const SMeshInfo* pMesh = assets.GetMeshInfo(nMesh);
        return pMesh != nullptr && !pMesh->Lods.empty() ? &pMesh->Lods[0].OrigExtents : nullptr;
    };
    float fTallest = -FLT_MAX;
    std::vector<int32_t> vecGroup = pMaterial->SupplementalCutoutMeshIDs;
    vecGroup.push_back(pMaterial->CutoutMeshID);
    for (int32_t nMesh : vecGroup)
        if (const OxaBox* pBox = firstBox(nMesh); pBox != nullptr && IsUsableMeshBox(*pBox))
            fTallest = std::max(fTallest, pBox->m_vecMax.y);
    const OxaBox* pChosen = firstBox(m_nMeshId);
    if (!(fTallest > 0.0f) || pChosen == nullptr)
        return 1.0f;
    const float fRatio = std::clamp(pChosen->m_vecMax.y / fTallest, 0.0f, 1.0f);
    return RecordCurveAt(eBranchMeshRecordMeshGroupSizeScale, fRatio, 1.0f);
}

void CBranchMeshNode::ComputeGeometry()
{
    // 1.
    EmptyBranchMeshSkin(m_cCopySkin);
    EmptyBranchMeshSkin(m_cQuadSkin);
    SetState(c_uiStateHasSkin, false);
    m_nRemovedTriangles = 0;
    m_uiMeshFlags &= static_cast<uint8_t>(~(c_uiFlagAnchors | c_uiFlagWeldRan));
    FreeLodRecords();
    if (!TestState(c_uiStateValidPosition))
        return;
    // 2.
    GetSeasonMaterialForNode(m_pPropertyValues[eBranchMeshRecordMeshMaterial], this, eBranchMeshRecordMeshMaterial,
                             m_aEdits, &m_anAux[c_nMaterialSlot + 1], m_nMaterialId, m_nMeshId, false, nullptr);
    int32_t nRenderMesh = 0;
    GetSeasonMaterialForNode(m_pPropertyValues[eBranchMeshRecordMeshRenderMaterial], this,
                             eBranchMeshRecordMeshRenderMaterial, m_aEdits, nullptr, m_nRenderMaterialId, nRenderMesh,
                             true, nullptr);
    // 3. The variation the node's place in the tree and its placement seed pick.
    CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    const CAssets::SMaterial* pMaterial = pModel != nullptr ? pModel->GetAssets().FindMaterial(m_nMaterialId) : nullptr;
    if (pMaterial != nullptr)
    {
        const uint32_t u = NodeLineageId(this) + m_uiSeed;
        const uint32_t g = static_cast<uint32_t>(static_cast<int>(RandomTable[u % (RandomTableSize - 1) + 1] * 1000.0f));
        m_nMeshId = ResolveMeshSelector(m_nMeshId, *pMaterial, g);
    }
    // 4, 5.
    m_fGroupFactor = 1.0f;
    if (EffectiveBool(eBranchMeshRecordMeshAdjustSizeForGroup))
        m_fGroupFactor = ComputeGroupFactor();
    // 6.
    const CNode* pParent = GetParentNode();
    const float fParentLength = pParent != nullptr ? pParent->GetLength() : 0.0f;
    m_fMeshScale = (fParentLength * EffectiveFloat(eBranchMeshRecordMeshPlusPercentOfParent) +
                    EffectiveFloat(eBranchMeshRecordMeshScale) * GetEffectiveSizeScalar()) *
                   m_fGroupFactor;
    // 7.
    CSkin& skin = m_sLod0.m_acSkins[SMeshNodeRecord::c_nMeshSkin];
    switch (ChooseMeshGeometry(m_nMaterialId, m_nMeshId))
    {
        case EMeshGeometryChoice::eCubeForMissingMesh:
            ReportNodeMessage(c_nMessageNoMesh);
            [[fallthrough]];
        case EMeshGeometryChoice::eCube:
        {
            OxaBox box;
            BuildMissingMeshCube(skin, m_vecPos, m_matMeshFrame, box, m_fMeshScale);
            SetBoundingBox(box);
            m_cCopySkin = skin;
            BuildTriangleWeights();
            SetState(c_uiStateHasSkin, true);
            m_sLod0.m_bEmpty = false;
            return;
        }
        case EMeshGeometryChoice::eNothing:
            for (CSkin& s : m_sLod0.m_acSkins)
                EmptyBranchMeshSkin(s);
            m_vecRays.clear();
            m_sLod0.m_bEmpty = true;
            SetState(c_uiStateValidPosition, false);
            ReportNodeMessage(c_nMessageNoSeasonMaterial);
            return;
        case EMeshGeometryChoice::eMesh:
            break;
    }
    // 8.
    if (m_pBranchNode != nullptr)
        DeformAlongBranch(m_sLod0, 0, 0.0f);
    else
        PlaceMeshRigid(m_sLod0, 0, 0.0f);
    BuildTriangleWeights();
    SetState(c_uiStateHasSkin, true);
    m_sLod0.m_bEmpty = false;
    // 9.
    BuildQuadSkin();
    // 10.
    if (pModel != nullptr && pModel->m_bComputeVertexColors)
        skin.BuildFacePlanes();
    // 11.
    if (EffectiveBool(eBranchMeshRecordWeldEnabled))
        WeldToParent(m_sLod0);
}

void CBranchMeshNode::BuildQuadSkin()
{
    CSkin& quad = m_cQuadSkin;
    quad.SetVertexCount(4);
    quad.SetTriangleIndexCount(6);
    quad.ReleaseQuadIndices();
    const OxaVec2 aUv[4] = {OxaVec2(1.0f, 1.0f), OxaVec2(0.0f, 1.0f), OxaVec2(0.0f, 0.0f), OxaVec2(1.0f, 0.0f)};
    const float afZero[12] = {};
    for (uint32_t i = 0; i < 4; ++i)
    {
        SSkinVertex& v = quad.m_pVertices[i];
        v.in_vPosition = OxaVec4(0.0f, 0.0f, 0.0f, 1.0f);
        v.in_vNormal = OxaVec4(0.0f, 0.0f, 1.0f, 0.0f);
        v.in_vBinormal = OxaVec4(0.0f, 1.0f, 0.0f, 1.0f);
        v.in_vTangent = OxaVec3(1.0f, 0.0f, 0.0f);
        v.in_vLodData = OxaVec4(0.0f, 0.0f, 0.0f, 1.0f);
        v.SetWindData(afZero);
        v.in_vAnchor = OxaVec4(0.0f, 0.0f, 0.0f, 1.0f); // w: the third wind-extra value
        v.in_vTexCoords = OxaVec4(aUv[i].x, aUv[i].y, 0.0f, 0.0f);
        v.in_vPickIndex = 0xFFFFFFFFu;
        v.in_vColor = 0xFFFFFFFFu;
        quad.m_pVertexData[i] = SSkinVertexData();
        quad.m_pVertexData[i].vecAux0 = aUv[i];
    }
    const uint32_t auiIndices[6] = {0, 1, 2, 0, 2, 3};
    std::copy(auiIndices, auiIndices + 6, quad.m_pIndices);
}

void CBranchMeshNode::EmptyMeshRecord(SMeshNodeRecord& sRecord)
{
    for (CSkin& s : sRecord.m_acSkins)
        EmptyBranchMeshSkin(s);
    m_vecRays.clear();
}

CBranchMeshNode::SMeshColorSetup CBranchMeshNode::PrepareMeshColors(bool bMeshContribution) const
{
    SMeshColorSetup sSetup;
    const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    CNode* pParent = GetParentNode();
    const float fAlong = std::clamp(GetClampedStartPercent(), 0.0f, 1.0f);
    const bool bEnd = TestState(c_uiStateEndPlacement);
    sSetup.m_bCompute = pModel != nullptr && pModel->m_bComputeVertexColors;
    if (sSetup.m_bCompute)
    {
        constexpr int c_anValues[3] = {eBranchMeshRecordVertexColorRedValue, eBranchMeshRecordVertexColorGreenValue,
                                       eBranchMeshRecordVertexColorBlueValue};
        constexpr int c_anStyles[3] = {eBranchMeshRecordVertexColorRedStyle, eBranchMeshRecordVertexColorGreenStyle,
                                       eBranchMeshRecordVertexColorBlueStyle};
        bool abOffset[3] = {};
        for (int c = 0; c < 3; ++c)
        {
            sSetup.m_afValue[c] = EffectiveFloat(c_anValues[c]);
            abOffset[c] = GetNodeEffectiveOption(*this, c_anStyles[c]) == 1;
        }
        if ((abOffset[0] || abOffset[1] || abOffset[2]) && pParent != nullptr)
        {
            const OxaVec3 c = pParent->GetVertexColorAtAnchor(m_nAnchorIndex, bEnd, m_vecPos, fAlong);
            sSetup.m_vecBase = OxaVec3(abOffset[0] ? c.x : 0.0f, abOffset[1] ? c.y : 0.0f, abOffset[2] ? c.z : 0.0f);
        }
        sSetup.m_bPaint = bMeshContribution;
        if (bMeshContribution)
        {
            sSetup.m_fContribution = EffectiveFloat(eBranchMeshRecordVertexColorMeshAssetContribution);
            sSetup.m_bAdd = GetNodeEffectiveOption(*this, eBranchMeshRecordVertexColorMeshAssetStyle) == 1;
        }
    }
    else if (pModel != nullptr && pModel->m_sWindConfig.Type == 8)
    {
        sSetup.m_bWindColors = true;
        if (pParent != nullptr)
        {
            const OxaVec3 c = pParent->GetVertexColorAtAnchor(m_nAnchorIndex, bEnd, m_vecPos, fAlong);
            sSetup.m_uiParentColor = PackMeshColorByte(std::clamp(c.x, 0.0f, 1.0f)) |
                                     (PackMeshColorByte(std::clamp(c.y, 0.0f, 1.0f)) << 8) |
                                     (PackMeshColorByte(std::clamp(c.z, 0.0f, 1.0f)) << 16) | (255u << 24);
        }
    }
    return sSetup;
}

uint32_t CBranchMeshNode::MeshVertexColor(const SMeshColorSetup& sSetup, float t, const OxaVec3& vecMeshColor,
                                          const OxaVec2& vecUv, const uint32_t* pSampleColor) const
{
    if (sSetup.m_bCompute)
    {
        constexpr int c_anValues[3] = {eBranchMeshRecordVertexColorRedValue, eBranchMeshRecordVertexColorGreenValue,
                                       eBranchMeshRecordVertexColorBlueValue};
        const float afMesh[3] = {vecMeshColor.x, vecMeshColor.y, vecMeshColor.z};
        const float afBase[3] = {sSetup.m_vecBase.x, sSetup.m_vecBase.y, sSetup.m_vecBase.z};
        float afColor[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        const float f = sSetup.m_fContribution > 0.0f
                            ? RecordCurveAt(eBranchMeshRecordVertexColorMeshAssetContribution, t, 1.0f) *
                                  sSetup.m_fContribution
                            : 0.0f;
        for (int c = 0; c < 3; ++c)
        {
            float x = std::clamp(RecordCurveAt(c_anValues[c], t, 1.0f) * sSetup.m_afValue[c] + afBase[c], 0.0f, 1.0f);
            if (sSetup.m_fContribution > 0.0f)
                x = std::clamp(sSetup.m_bAdd ? x + f * afMesh[c] : x + f * (afMesh[c] - x), 0.0f, 1.0f);
            afColor[c] = x;
        }
        if (sSetup.m_bPaint && m_pEditData != nullptr)
            ApplyVertexPaint(*m_pEditData, afColor, vecUv.x, vecUv.y);
        return PackMeshColorByte(afColor[0]) | (PackMeshColorByte(afColor[1]) << 8) |
               (PackMeshColorByte(afColor[2]) << 16) | (PackMeshColorByte(afColor[3]) << 24);
    }
    if (sSetup.m_bWindColors)
    {
        if (pSampleColor == nullptr)
            return sSetup.m_uiParentColor;
        // Spine colours are bytes already: clamped to 0..1 they keep their value.
        return (*pSampleColor & 0x00FFFFFFu) | (255u << 24);
    }
    return 0xFFFFFFFFu;
}

void CBranchMeshNode::ApplyMeshVertexEdits(CSkin& skin, int k)
{
    // Only an editor that held edits before this build can have lost them.
    CVertexEditor* pExisting = GetVertexEditor(0, k, false);
    CVertexEditor* pEditor = pExisting != nullptr ? pExisting : GetVertexEditor(0, k, true);
    if (pEditor == nullptr || skin.m_uiNumVertices == 0)
        return;
    if (pEditor->Update(this, &skin, 0, k) && pExisting != nullptr)
        ReportNodeMessage(c_nMessageVertexEditsLost);
    pEditor->ApplyMoveEdits();
    pEditor->ApplyRotationEdits();
}

void CBranchMeshNode::PlaceMeshRigid(SMeshNodeRecord& sRecord, int k, float fLodValue)
{
    CSkin& skin = sRecord.m_acSkins[SMeshNodeRecord::c_nMeshSkin];
    // 1.
    OxaBox box;
    m_nRemovedTriangles = 0;
    CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    const SMeshInfo* pMesh = pModel != nullptr ? pModel->GetAssets().GetMeshInfo(m_nMeshId) : nullptr;
    // 2. No level to use is a missing mesh.
    const int nLevel = pMesh != nullptr ? ChooseMeshLod(pMesh, MeshIndexAt(fLodValue)) : c_nNoMeshLod;
    if (nLevel < 0 || static_cast<size_t>(nLevel) >= pMesh->Lods.size() ||
        static_cast<int64_t>(pMesh->Lods[static_cast<size_t>(nLevel)].Vertices.size()) > c_nMaxNodeMeshVertices)
    {
        SetBoundingBox(box);
        EmptyMeshRecord(sRecord);
        return;
    }
    const SMeshLod& sLevel = pMesh->Lods[static_cast<size_t>(nLevel)];
    if (!sLevel.LeafReferences.empty())
        m_uiMeshFlags |= c_uiFlagAnchors;
    // 3.
    const uint32_t uiCount = SizeBranchMeshSkin(skin, sLevel, pModel->m_bQuadLeaves);
    // 4.
    const CNode* pParent = GetParentNode();
    const float fParentLength = pParent != nullptr ? pParent->GetLength() : 0.0f;
    const float A = EffectiveBool(eBranchMeshRecordMeshUseActualSize) ? sLevel.OrigScale : 1.0f;
    const float L = (fParentLength * EffectiveFloat(eBranchMeshRecordMeshPlusPercentOfParent) +
                     EffectiveFloat(eBranchMeshRecordMeshScale) * GetEffectiveSizeScalar() * A) *
                    m_fGroupFactor;
    m_fMeshScale = L;
    // 5.
    const SMeshColorSetup sColors = PrepareMeshColors(true);
    const SPaintBuffer* pDisplacement =
        m_pEditData != nullptr ? &m_pEditData->m_aPaintMaps[SNodeEditData::ePaintDisplacement] : nullptr;
    if (pDisplacement != nullptr &&
        (pDisplacement->m_nWidth <= 0 || pDisplacement->m_nHeight <= 0 ||
         pDisplacement->m_vecData.size() <
             static_cast<size_t>(pDisplacement->m_nWidth) * static_cast<size_t>(pDisplacement->m_nHeight)))
        pDisplacement = nullptr;
    float afWind[12];
    GetDefaultWindDataForType(g_pSysApp != nullptr ? g_pSysApp->GetActiveWindType() : 9, afWind);
    const OxaVec3 X = m_matMeshFrame.GetColumn(0);
    const OxaVec3 Y = m_matMeshFrame.GetColumn(1);
    const OxaVec3 Z = m_matMeshFrame.GetColumn(2);
    const auto map = [&](const OxaVec3& v) { return X * v.x + Y * v.y + Z * v.z; };
    // 6.
    m_fLargestRadius = 0.0f;
    for (uint32_t i = 0; i < uiCount; ++i)
    {
        const SMeshVertex& m = sLevel.Vertices[i];
        SSkinVertex& v = skin.m_pVertices[i];
        const OxaVec3 q = m.Position * L;
        if (i == 0)
        {
            m_afHeightRange[0] = FLT_MAX;
            m_afHeightRange[1] = -FLT_MAX;
        }
        m_afHeightRange[0] = std::min(m_afHeightRange[0], q.z);
        m_afHeightRange[1] = std::max(m_afHeightRange[1], q.z);
        OxaVec3 P = m_vecPos + map(q);
        v.in_vLodData = OxaVec4(P.x, P.y, P.z, 1.0f);
        if (P.Length() < 0.001f * L)
            P.z += 0.001f * L;
        const OxaVec3 n = map(m.Normal);
        const OxaVec3 b = map(m.Binormal);
        if (pDisplacement != nullptr)
        {
            const int W = pDisplacement->m_nWidth, H = pDisplacement->m_nHeight;
            const auto cell = [](float f, int nSize) {
                if (!std::isfinite(f))
                    return 0;
                const float x = static_cast<float>(nSize) * f;
                const int c = x >= static_cast<float>(nSize) ? nSize - 1 : static_cast<int>(x);
                return std::clamp(c, 0, nSize - 1);
            };
            const int c = cell(m.TexCoord.x, W), r = cell(m.TexCoord.y, H);
            P += n * (pDisplacement->m_vecData[static_cast<size_t>(c) + static_cast<size_t>(W) * static_cast<size_t>(r)] *
                      L * 0.1f);
        }
        v.in_vPosition = OxaVec4(P.x, P.y, P.z, 1.0f);
        v.in_vNormal = OxaVec4(n.x, n.y, n.z, 0.0f);
        v.in_vBinormal = OxaVec4(b.x, b.y, b.z, 0.0f);
        v.in_vTangent = map(m.Tangent);
        v.in_vTexCoords = OxaVec4(m.TexCoord.x, m.TexCoord.y, 0.0f, 0.0f);
        v.SetWindData(afWind);
        v.in_vAnchor = OxaVec4(m_vecPos.x, m_vecPos.y, m_vecPos.z, 0.0f);
        FillBranchMeshExtra(skin.m_pVertexData[i], m, this, 1.0f, P, m_vecPos, true);
        const float t = i < sLevel.VertexDistances.size() ? sLevel.VertexDistances[i] : 0.0f;
        v.in_vColor = MeshVertexColor(sColors, t, m.VertexColor, m.TexCoord, nullptr);
        box.ExpandToInclude(P);
        m_fLargestRadius = std::max(m_fLargestRadius, (P - m_vecPos).Length());
    }
    // 7.
    SetBoundingBox(box);
    ApplyMeshVertexEdits(skin, k);
    // 8.
    m_cCopySkin = skin;
}

void CBranchMeshNode::BuildTriangleWeights()
{
    const CSkin& skin = m_cCopySkin;
    // 1.
    if (skin.m_uiNumIndices < 3)
    {
        m_vecTriangles.clear();
        m_fTotalArea = 0.0f;
        return;
    }
    // 2.
    const OxaVec3 n = Cross(m_matMeshFrame.GetColumn(0), m_matMeshFrame.GetColumn(1));
    m_vecBaseNormal = n.Length() != 0.0f ? n.Normalized() : n;
    m_fBaseDistance = -Dot(m_vecBaseNormal, m_vecPos);
    // 3.
    const uint32_t uiCount = skin.m_uiNumIndices / 3;
    m_vecTriangles.assign(uiCount, STriangleWeight());
    m_fTotalArea = 0.0f;
    float fLargest = 0.0f;
    for (uint32_t j = 0; j < uiCount; ++j)
    {
        STriangleWeight& s = m_vecTriangles[j];
        s.m_nFirstIndex = static_cast<int32_t>(3 * j);
        const uint32_t a = skin.m_pIndices[3 * j], b = skin.m_pIndices[3 * j + 1], c = skin.m_pIndices[3 * j + 2];
        if (a >= skin.m_uiNumVertices || b >= skin.m_uiNumVertices || c >= skin.m_uiNumVertices)
            continue;
        const OxaVec3 v0 = skin.m_pVertices[a].in_vPosition.GetXYZ();
        const OxaVec3 v1 = skin.m_pVertices[b].in_vPosition.GetXYZ();
        const OxaVec3 v2 = skin.m_pVertices[c].in_vPosition.GetXYZ();
        s.m_fArea = 0.5f * Cross(v0 - v1, v2 - v1).Length();
        m_fTotalArea += s.m_fArea;
        fLargest = std::max(fLargest, s.m_fArea);
    }
    // 4.
    for (STriangleWeight& s : m_vecTriangles)
        s.m_fWeight = fLargest != 0.0f ? ((s.m_fArea / fLargest) - 1.0f) + 1.0f : 0.0f;
    // 5. Stable, so that equal weights keep their order on every run.
    std::stable_sort(m_vecTriangles.begin(), m_vecTriangles.end(),
                     [](const STriangleWeight& a, const STriangleWeight& b) { return a.m_fWeight > b.m_fWeight; });
}

bool CBranchMeshNode::IsLodEmpty(int nLod) const
{
    const SMeshNodeRecord* pRecord = const_cast<CBranchMeshNode*>(this)->GetLodRecord(nLod);
    return pRecord == nullptr || pRecord->m_bEmpty;
}

void CBranchMeshNode::ComputeLodGeometry(int nLevel, bool bRemoved, float fLodPosition, float /*fStartScale*/,
                                         float /*fEndScale*/, const SVisibilityInfo& /*sInfo*/, bool /*bFlag*/)
{
    SMeshNodeRecord* pRecord = GetLodRecord(nLevel);
    if (pRecord == nullptr)
        return;
    // 1.
    const int nType = GetGeometryType();
    CSkin& main = m_sLod0.m_acSkins[SMeshNodeRecord::c_nMeshSkin];
    // 2.
    if (main.m_uiNumVertices == 0)
    {
        pRecord->m_bEmpty = true;
        return;
    }
    // 3.
    const OxaVec3 vecFirstNormal = main.m_pVertices[0].in_vNormal.GetXYZ();
    const bool bUsable = vecFirstNormal.x != 0.0f || vecFirstNormal.y != 0.0f || vecFirstNormal.z != 0.0f;
    if (nLevel >= 1)
    {
        if (!bUsable)
        {
            pRecord->m_bEmpty = true;
            return;
        }
        if (m_pBranchNode != nullptr)
        {
            DeformAlongBranch(*pRecord, nLevel, fLodPosition);
            if (EffectiveBool(eBranchMeshRecordWeldEnabled))
                WeldToParent(*pRecord);
        }
        else
            PlaceMeshRigid(*pRecord, nLevel, fLodPosition);
        ComputeWindFromSpines(nLevel);
        // 4.
        if (bRemoved)
        {
            pRecord->m_bEmpty = true;
            if (nLevel == 1 && !m_sLod0.m_bEmpty)
            {
                for (uint32_t i = 0; i < main.m_uiNumVertices; ++i)
                {
                    const SSkinVertexData& d = main.m_pVertexData[i];
                    const OxaVec3 p = nType == 2 ? m_vecPos
                                                 : OxaVec3(d.afNodeValues2[0], d.afNodeValues2[1], d.afNodeValues2[2]);
                    main.m_pVertices[i].in_vLodData = OxaVec4(p.x, p.y, p.z, main.m_pVertices[i].in_vLodData.w);
                }
                if (m_pBranchNode != nullptr && nType == 0)
                {
                    CSkin& band = m_sLod0.m_acSkins[SMeshNodeRecord::c_nWeldSkin];
                    for (uint32_t i = 0; i < band.m_uiNumVertices; ++i)
                    {
                        const SSkinVertexData& d = band.m_pVertexData[i];
                        band.m_pVertices[i].in_vLodData =
                            OxaVec4(d.afNodeValues2[0], d.afNodeValues2[1], d.afNodeValues2[2],
                                    band.m_pVertices[i].in_vLodData.w);
                    }
                }
            }
            return;
        }
    }
    // 5.
    else if (!bUsable || bRemoved)
    {
        pRecord->m_bEmpty = true;
        return;
    }
    // 6.
    pRecord->m_bEmpty = false;
    for (int nSkin : {SMeshNodeRecord::c_nMeshSkin, SMeshNodeRecord::c_nWeldSkin})
    {
        CSkin& s = pRecord->m_acSkins[nSkin];
        for (uint32_t i = 0; i < s.m_uiNumVertices; ++i)
        {
            const OxaVec4& p = s.m_pVertices[i].in_vPosition;
            s.m_pVertices[i].in_vLodData = OxaVec4(p.x, p.y, p.z, s.m_pVertices[i].in_vLodData.w);
        }
    }
}

void CBranchMeshNode::BuildBones(SBone* pParentBone, bool bFlag, float fValue)
{
    if (m_pGenerator != nullptr && m_pGenerator->m_bDisabled)
        return;
    ComputeWindFromSpines(0);
    auto* pBranch = dynamic_cast<CBranchNode*>(m_pBranchNode);
    const size_t nChildren = GetChildObjectCount();
    for (size_t i = 0; i < nChildren; ++i)
    {
        CNode* pChild = GetChildNode(i);
        if (pChild == nullptr)
            continue;
        SBone* pBone = pParentBone;
        if (pBranch != nullptr && !pBranch->GetSkinRecord().m_vecBones.empty())
        {
            // The last ring record that starts at or before the child; the caller's before the first.
            std::vector<SBone>& vecRings = pBranch->GetSkinRecord().m_vecBones;
            const float c = pChild->IsStitchType() ? 1.0f : pChild->m_fAbsoluteStartPercent;
            for (SBone& sRing : vecRings)
            {
                if (sRing.m_fStartParameter > c)
                    break;
                pBone = &sRing;
            }
        }
        pChild->BuildBones(pBone, bFlag, fValue);
    }
}

// The branch mesh node's geometry pass: the material and mesh chosen for the node, its mesh scale, the box that
// stands in for a missing mesh, and the triangle table its children are drawn onto by area.
#include "nodes/BranchMeshNode/BranchMeshNode.h"

#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/core/MeshSelector.h"
#include "nodes/core/MissingMeshCube.h"
#include "oxacommon/RandomTable.h"
#include "nodes/core/SeasonMaterialLookup.h"

#include <algorithm>

namespace
{
void EmptyBranchMeshSkin(CSkin& skin)
{
    skin.m_uiNumVertices = 0;
    skin.m_uiNumIndices = 0;
    skin.m_uiNumQuadIndices = 0;
}
} // namespace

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
    // 4.
    m_fGroupFactor = 1.0f;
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
            // The mapping of the mesh itself (rigid or along the branch) builds into the main record.
            break;
    }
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

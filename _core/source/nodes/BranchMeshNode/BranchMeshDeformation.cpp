// A branch mesh bent along the branch found through its parent chain: each vertex's y picks a sample of the
// branch's spine (straight on before the base and along the last segment, interpolated between the others), its
// x and z become offsets in the sample's frame; wind, colour and weight come from the sample.
#include "nodes/BranchMeshNode/BranchMeshNode.h"
#include "nodes/BranchMeshNode/BranchMeshVertexRecords.h"

#include "assets/MeshRecords.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchNode.h"
#include "nodes/core/FrameVertex.h"
#include "nodes/core/MeshBudget.h"
#include "nodes/core/MeshLevelCopy.h"
#include "nodes/core/SkinInterpolation.h"
#include "oxacommon/OxaSysApp.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
// cos (90 degrees) in single precision.
constexpr float c_fSpineQuarterCosine = -4.371139e-8f;

// One point of the spine where a mesh vertex lands.
struct SMeshSpineSample
{
        OxaVec3 m_vecPosition;
        OxaMatrix3 m_matFrame; // the mesh frame X', Y', Z' of the sample
        float m_afWind[12] = {};
        uint32_t m_uiColor = 0xFFFFFFFFu;
        float m_fWeight = 0.0f; // the normalised position along the branch
};

OxaVec3 MeshSpineUnitOrZero(const OxaVec3& v)
{
    const float f = v.Length();
    return f != 0.0f ? v * (1.0f / f) : v;
}

float MeshSpineColorChannel(uint32_t uiColor, int c)
{
    return static_cast<float>((uiColor >> (8 * c)) & 0xFFu) / 255.0f;
}

uint32_t MeshSpineLerpColor(uint32_t a, uint32_t b, float f)
{
    uint32_t uiColor = 0;
    for (int c = 0; c < 4; ++c)
    {
        const float x = MeshSpineColorChannel(a, c) + (MeshSpineColorChannel(b, c) - MeshSpineColorChannel(a, c)) * f;
        uiColor |= (static_cast<uint32_t>(static_cast<int>(std::clamp(x, 0.0f, 1.0f) * 255.0f + 0.5f)) & 0xFFu)
                   << (8 * c);
    }
    return uiColor;
}

// The spine point p extended by d along its mesh frame's Y'.
SMeshSpineSample MeshSpineSampleAtPoint(const SFrameVertex& p, float d, float fWeight)
{
    SMeshSpineSample s;
    s.m_matFrame = CBranchMeshNode::SpineMeshFrame(p.m_vecAxisA, p.m_vecAxisB, p.m_vecAxisC);
    s.m_vecPosition = p.m_vecPosition + s.m_matFrame.GetColumn(1) * d;
    std::copy(p.m_aWindData, p.m_aWindData + 12, s.m_afWind);
    s.m_uiColor = p.m_uColor;
    s.m_fWeight = fWeight;
    return s;
}

SMeshSpineSample MeshSpineSample(const std::vector<SFrameVertex>& vecSpine, float s, int nWindType)
{
    const size_t M = vecSpine.size();
    if (s < 0.0f)
        return MeshSpineSampleAtPoint(vecSpine[0], s, 0.0f);
    size_t j = 1;
    while (j < M && !(s < vecSpine[j].m_fDistance))
        ++j;
    if (j + 2 <= M)
    {
        // Between points j - 1 and j, never on the last segment.
        const SFrameVertex& a = vecSpine[j - 1];
        const SFrameVertex& b = vecSpine[j];
        const float fDen = b.m_fDistance - a.m_fDistance;
        const float f = fDen != 0.0f ? (s - a.m_fDistance) / fDen : 0.0f;
        const OxaVec3 A = MeshSpineUnitOrZero(a.m_vecAxisA + (b.m_vecAxisA - a.m_vecAxisA) * f);
        OxaVec3 B = a.m_vecAxisB + (b.m_vecAxisB - a.m_vecAxisB) * f;
        B = MeshSpineUnitOrZero(B - A * Dot(B, A));
        OxaVec3 C = a.m_vecAxisC + (b.m_vecAxisC - a.m_vecAxisC) * f;
        C = MeshSpineUnitOrZero(C - A * Dot(C, A) - B * Dot(C, B));
        SMeshSpineSample sSample;
        sSample.m_vecPosition = a.m_vecPosition + (b.m_vecPosition - a.m_vecPosition) * f;
        sSample.m_matFrame = CBranchMeshNode::SpineMeshFrame(A, B, C);
        InterpolateVertexWindData(a.m_aWindData, b.m_aWindData, nWindType, f, sSample.m_afWind);
        sSample.m_uiColor = MeshSpineLerpColor(a.m_uColor, b.m_uColor, f);
        sSample.m_fWeight = std::clamp(a.m_fT + (b.m_fT - a.m_fT) * f, 0.0f, 1.0f);
        return sSample;
    }
    // On the last segment (from point M - 2) or past the end (from the last point), straight on.
    const size_t k = M < 2 ? 0 : (j < M ? M - 2 : M - 1);
    return MeshSpineSampleAtPoint(vecSpine[k], s - vecSpine[k].m_fDistance, 1.0f);
}
} // namespace

OxaMatrix3 CBranchMeshNode::SpineMeshFrame(const OxaVec3& A, const OxaVec3& B, const OxaVec3& C)
{
    return OxaMatrix3::FromColumns(A, C + B * c_fSpineQuarterCosine, C * c_fSpineQuarterCosine - B);
}

void CBranchMeshNode::DeformAlongBranch(SMeshNodeRecord& sRecord, int k, float fLodValue)
{
    CSkin& skin = sRecord.m_acSkins[SMeshNodeRecord::c_nMeshSkin];
    const auto fail = [&]() {
        // 13.
        EmptyMeshRecord(sRecord);
    };
    // 1.
    OxaBox box;
    SetBoundingBox(box);
    CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    const SMeshInfo* pMesh = pModel != nullptr ? pModel->GetAssets().GetMeshInfo(m_nMeshId) : nullptr;
    const auto* pBranch = dynamic_cast<const CBranchNode*>(m_pBranchNode);
    if (pMesh == nullptr || pBranch == nullptr)
        return fail();
    // 2.
    skin.m_uiFlags |= SKIN_FLAG_KEEP_VERTEX_ANCHORS;
    m_nRemovedTriangles = 0;
    const int nLevel = ChooseMeshLod(pMesh, MeshIndexAt(fLodValue));
    if (nLevel < 0 || static_cast<size_t>(nLevel) >= pMesh->Lods.size() ||
        static_cast<int64_t>(pMesh->Lods[static_cast<size_t>(nLevel)].Vertices.size()) > c_nMaxNodeMeshVertices)
        return fail();
    const SMeshLod& sLevel = pMesh->Lods[static_cast<size_t>(nLevel)];
    if (!sLevel.LeafReferences.empty())
        m_uiMeshFlags |= c_uiFlagAnchors;
    // 3.
    const float E = sLevel.Extents.m_vecMax.y - sLevel.Extents.m_vecMin.y;
    if (!(E > 0.0f) || pBranch->m_vecSpine.empty())
        return fail();
    const std::vector<SFrameVertex>& vecSpine = pBranch->m_vecSpine;
    // 4.
    m_matMeshFrame = SpineMeshFrame(vecSpine[0].m_vecAxisA, vecSpine[0].m_vecAxisB, vecSpine[0].m_vecAxisC);
    m_matFrame = m_matMeshFrame;
    // 5.
    const uint32_t uiCount = SizeBranchMeshSkin(skin, sLevel, pModel->m_bQuadLeaves);
    // 6.
    const CNode* pParent = GetParentNode();
    const float fParentLength = pParent != nullptr ? pParent->GetLength() : 0.0f;
    float L = fParentLength * m_fGroupFactor;
    if (!EffectiveBool(eBranchMeshRecordDeformationLockToParent))
    {
        const float A = EffectiveBool(eBranchMeshRecordMeshUseActualSize) ? sLevel.OrigScale : 1.0f;
        L = (fParentLength * EffectiveFloat(eBranchMeshRecordMeshPlusPercentOfParent) +
             EffectiveFloat(eBranchMeshRecordMeshScale) * GetEffectiveSizeScalar() * A) *
            m_fGroupFactor;
    }
    m_fMeshScale = L;
    // 7.
    const float S = pBranch->GetLength() * EffectiveFloat(eBranchMeshRecordDeformationStartPlusPercentOfParent) +
                    EffectiveFloat(eBranchMeshRecordDeformationStartAbsolute);
    m_fDeformationStart = S;
    const float rs = EffectiveFloat(eBranchMeshRecordDeformationRadialScale);
    // 8.
    const SMeshColorSetup sColors = PrepareMeshColors(false);
    const int nWindType = g_pSysApp != nullptr ? g_pSysApp->GetActiveWindType() : 9;
    // 9.
    m_fLargestRadius = 0.0f;
    for (uint32_t i = 0; i < uiCount; ++i)
    {
        const SMeshVertex& m = sLevel.Vertices[i];
        SSkinVertex& v = skin.m_pVertices[i];
        const OxaVec3& p = m.Position;
        // 9.1, 9.2.
        const float s = (p.y / E) * L + S;
        const SMeshSpineSample sSample = MeshSpineSample(vecSpine, s, nWindType);
        const OxaVec3 X = sSample.m_matFrame.GetColumn(0);
        const OxaVec3 Y = sSample.m_matFrame.GetColumn(1);
        const OxaVec3 Z = sSample.m_matFrame.GetColumn(2);
        const auto map = [&](const OxaVec3& d) { return X * d.x + Y * d.y + Z * d.z; };
        if (i == 0)
        {
            m_afHeightRange[0] = FLT_MAX;
            m_afHeightRange[1] = -FLT_MAX;
        }
        m_afHeightRange[0] = std::min(m_afHeightRange[0], p.z * L);
        m_afHeightRange[1] = std::max(m_afHeightRange[1], p.z * L);
        // 9.3.
        OxaVec3 P = sSample.m_vecPosition + X * (p.x * L * rs) + Z * (p.z * L * rs);
        v.in_vLodData = OxaVec4(P.x, P.y, P.z, 1.0f);
        if (P.Length() < 0.001f * L)
            P.z += 0.001f * L;
        // 9.4.
        const OxaVec3 n = map(m.Normal);
        const OxaVec3 b = map(m.Binormal);
        v.in_vPosition = OxaVec4(P.x, P.y, P.z, 1.0f);
        v.in_vNormal = OxaVec4(n.x, n.y, n.z, 0.0f);
        v.in_vBinormal = OxaVec4(b.x, b.y, b.z, 0.0f);
        v.in_vTangent = map(m.Tangent);
        // 9.5.
        v.in_vTexCoords = OxaVec4(m.TexCoord.x, m.TexCoord.y, 0.0f, 0.0f);
        v.SetWindData(sSample.m_afWind);
        // 9.6.
        FillBranchMeshExtra(skin.m_pVertexData[i], m, this, sSample.m_fWeight, P, sSample.m_vecPosition, false);
        // 9.7.
        v.in_vAnchor = OxaVec4(m_vecPos.x, m_vecPos.y, m_vecPos.z, 0.0f);
        // 10.
        v.in_vColor =
            MeshVertexColor(sColors, std::clamp(p.y, 0.0f, 1.0f), m.VertexColor, m.TexCoord, &sSample.m_uiColor);
        // 9.8.
        box.ExpandToInclude(P);
        m_fLargestRadius = std::max(m_fLargestRadius, (P - m_vecPos).Length());
    }
    // 11.
    SetBoundingBox(box);
    ApplyMeshVertexEdits(skin, k);
    // 12.
    m_cCopySkin = skin;
}

// The first compute phase of the older leaf: the placement on the parent (turned by the angle, then welded onto
// the parent's surface or floated out along the leaf's own out axis), the node's bounds, the generator's
// generation weight, the level-of-detail basis of a generator and the drop test of one leaf.
#include "nodes/LeafNode/LeafNode.h"

#include "assets/Assets.h"
#include "assets/MeshRecords.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/WeldRing.h"
#include "nodes/core/LodBasis.h"
#include "nodes/core/NodeEdit.h"
#include "nodes/core/NodeTypeStatics.h"
#include "nodes/core/Skin.h"
#include "oxacommon/MessageCollector.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/SplineProperty.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
OxaVec3 LeafNormalizedOrZero(const OxaVec3& vec)
{
    const float fLength = vec.Length();
    return fLength > 0.0f ? vec / fLength : OxaVec3(0.0f, 0.0f, 0.0f);
}

// Gram-Schmidt on three rows in order; a row of length 0 becomes zero.
void LeafOrthonormalizeRows(OxaVec3 (&aRows)[3])
{
    aRows[0] = LeafNormalizedOrZero(aRows[0]);
    aRows[1] = LeafNormalizedOrZero(aRows[1] - aRows[0] * Dot(aRows[1], aRows[0]));
    aRows[2] = LeafNormalizedOrZero(aRows[2] - aRows[0] * Dot(aRows[2], aRows[0]) - aRows[1] * Dot(aRows[2], aRows[1]));
}

void SetLeafFrameRow(OxaMatrix3& mat, int nRow, const OxaVec3& vec)
{
    mat.m[3 * nRow] = vec.x;
    mat.m[3 * nRow + 1] = vec.y;
    mat.m[3 * nRow + 2] = vec.z;
}

bool IsUsableLeafBox(const OxaBox& box)
{
    const float* afMin = &box.m_vecMin.x;
    const float* afMax = &box.m_vecMax.x;
    for (int i = 0; i < 3; ++i)
        if (afMin[i] == FLT_MAX || afMin[i] == -FLT_MAX || afMax[i] == FLT_MAX || afMax[i] == -FLT_MAX ||
            afMin[i] > afMax[i])
            return false;
    return true;
}

float LeafEditOffset(const CNode& node, int nRecord)
{
    const SNodeEdit* pEdit = FindNodeEdit(node.m_aEdits, node.m_pPropertyValues[nRecord].nEditIndex);
    return pEdit != nullptr ? pEdit->fOffset : 0.0f;
}
} // namespace

bool CLeafNode::ComputePlacement()
{
    // 1. The type is deprecated: every placement says so.
    if (m_pGenerator != nullptr)
        ReportMessage(&m_pGenerator->m_sMessageCollector, c_nMessageDeprecated,
                      static_cast<CGrovanithBaseObject*>(this));
    // 2. and 3.
    SetState(c_uiStateValidPosition | c_uiStateHasSkin, false);
    if (GetEffectiveBool(eLeafRecordPlacementWeld))
    {
        m_uiLeafFlags |= c_uiLeafAttached;
        if (m_pWeldPoint == nullptr)
            m_pWeldPoint = new SWeldPoint();
    }
    else
        m_uiLeafFlags &= static_cast<uint8_t>(~c_uiLeafAttached);

    // 4.
    if (!PlaceOnParent(m_pWeldPoint))
    {
        DeleteLodSkins();
        UpdateBounds();
        return false;
    }

    // 5. A half turn per unit about the frame's first axis.
    const float a = GetEffectiveFloat(eLeafRecordPlacementAngle) * 180.0f * 0.017453292f;
    const OxaVec3 F1 = m_matFrame.GetColumn(1);
    const OxaVec3 F2 = m_matFrame.GetColumn(2);
    SetLeafFrameRow(m_matFrame, 1, F1 * std::cos(a) + F2 * std::sin(a));
    SetLeafFrameRow(m_matFrame, 2, F1 * -std::sin(a) + F2 * std::cos(a));

    const float fSink = GetScaledSink();
    // 6. Onto the parent's surface.
    CNode* pParent = GetParentNode();
    if ((m_uiLeafFlags & c_uiLeafAttached) != 0 && pParent != nullptr)
    {
        const float s = GetEffectiveFloat(eLeafRecordLeavesSize);
        const OxaVec3 vecOrigin = m_vecPos + m_matFrame.GetColumn(2) * s;
        const OxaVec3 vecDirection = LeafNormalizedOrZero(m_vecPos - vecOrigin);
        SSkinVertex sVertex;
        SSkinVertexData sData;
        if (pParent->RayCastAttach(vecOrigin, vecDirection, sVertex, sData, m_uiSeedId, nullptr, 0.0f, -1.0f))
        {
            m_vecPosition = sVertex.in_vPosition.GetXYZ();
            const float A = GetEffectiveFloat(eLeafRecordPlacementSurfaceAdhesion);
            if (A != 0.0f)
            {
                OxaVec3 aSurface[3] = {sVertex.in_vTangent, sVertex.in_vBinormal.GetXYZ(), sVertex.in_vNormal.GetXYZ()};
                LeafOrthonormalizeRows(aSurface);
                OxaVec3 aRows[3] = {m_matFrame.GetColumn(0), m_matFrame.GetColumn(1), m_matFrame.GetColumn(2)};
                if (A == 1.0f)
                    std::copy(std::begin(aSurface), std::end(aSurface), aRows);
                else
                {
                    for (int i = 0; i < 3; ++i)
                        aRows[i] = aRows[i] + (aSurface[i] - aRows[i]) * A;
                    LeafOrthonormalizeRows(aRows);
                }
                for (int i = 0; i < 3; ++i)
                    SetLeafFrameRow(m_matFrame, i, aRows[i]);
            }
            m_vecPosition = m_vecPosition - m_matFrame.GetColumn(2) * fSink;
            m_vecOriginalPosition = m_vecPosition;
            m_vecCollisionOffset = OxaVec3(0.0f, 0.0f, 0.0f);
            m_uiLeafFlags |= c_uiLeafAttached;
            UpdateBounds();
            return true;
        }
    }

    // 7. Floating out along the out axis.
    m_uiLeafFlags &= static_cast<uint8_t>(~c_uiLeafAttached);
    m_vecGlobalUp = m_matFrame.GetColumn(2);
    const float t = m_fAbsoluteStartPercent;
    const float c15 = RecordCurveValue(eLeafRecordPlacementMaxDistance, t);
    const float fMaxD = m_pPropertyValues[eLeafRecordPlacementMaxDistance].fValue * c15 +
                        LeafEditOffset(*this, eLeafRecordPlacementMaxDistance);
    const float c16 = RecordCurveValue(eLeafRecordPlacementMinDistance, t);
    const float fMinD = (m_pPropertyValues[eLeafRecordPlacementMinDistance].fValue +
                         LeafEditOffset(*this, eLeafRecordPlacementMinDistance)) *
                        c16;
    const float fHi = std::max(fMinD, fMaxD);
    const float e = GetEffectiveFloat(eLeafRecordPlacementExponent);
    const float u = std::max(0.0f, GetEffectiveFloat(eLeafRecordPlacementDistance));
    float d = fMinD + (fHi - fMinD) * std::pow(u, e);
    d *= GetEffectiveSizeScalar();
    if (m_fAttachRadius >= 0.0f)
        d += m_fAttachRadius / 0.85f;
    m_vecPosition = m_vecPos + m_matFrame.GetColumn(2) * d;
    m_vecPosition = m_vecPosition - m_matFrame.GetColumn(2) * fSink;
    m_vecOriginalPosition = m_vecPosition;
    // A collision offset read from a file is applied once.
    m_vecPosition = m_vecPosition + m_vecCollisionOffset;
    m_vecCollisionOffset = OxaVec3(0.0f, 0.0f, 0.0f);
    UpdateBounds();
    return true;
}

void CLeafNode::UpdateBounds()
{
    const int32_t g = GetEffectiveGeometry();
    float h = 0.0f;
    if (g == c_nGeometryCard)
        h = 0.5f * std::sqrt(m_fWidth * m_fWidth + m_fHeight * m_fHeight);
    else if (CTreeModel* pModel = GetLeafTreeModel())
    {
        const SMeshInfo* pMesh =
            g == c_nGeometryBuiltIn ? &pModel->m_aSimpleLeafMeshes[0] : pModel->GetAssets().GetMeshInfo(g);
        if (pMesh != nullptr && !pMesh->Lods.empty())
        {
            const SMeshLod& sLevel = pMesh->Lods[0];
            if (IsUsableLeafBox(sLevel.Extents) && !sLevel.Vertices.empty())
                h = std::max(m_fWidth, m_fHeight) *
                    std::max(sLevel.Extents.m_vecMin.Length(), sLevel.Extents.m_vecMax.Length());
        }
    }
    const OxaVec3 vecHalf(h, h, h);
    // An unchanged box keeps the stored radius: the display object compares before it stores.
    SetBoundingBox(OxaBox(m_vecPosition - vecHalf, m_vecPosition + vecHalf));
}

float CLeafNode::GetGenerationWeight(const std::vector<OxaProperty*>& vecProperties) const
{
    const auto plainValue = [&vecProperties](int nRecord) {
        const OxaProperty* pProperty =
            static_cast<size_t>(nRecord) < vecProperties.size() ? vecProperties[static_cast<size_t>(nRecord)] : nullptr;
        return pProperty != nullptr && pProperty->IsSplineProperty()
                   ? static_cast<const CSplineProperty*>(pProperty)->m_fValue
                   : 0.0f;
    };
    const float fMax = plainValue(eLeafRecordPlacementMaxDistance);
    const float fMin = plainValue(eLeafRecordPlacementMinDistance);
    return 1.0f + std::fabs(std::max(fMax, fMin) - fMin);
}

void CLeafNode::BuildLodBasis(CGenerator* pGenerator, const std::vector<CSplineProperty*>& vecCurves)
{
    if (pGenerator == nullptr)
        return;
    CSplineProperty* pSize = nullptr;
    for (CSplineProperty* pCurve : vecCurves)
        if (pCurve != nullptr && pCurve->GetName() == "Leaves:Size")
            pSize = pCurve;
    if (pSize == nullptr)
        return;
    pSize->EnsureParentSpline();
    const SLodBounds sBounds = ComputeLodBounds(*pSize);
    const SLodBasis* pOld = FindLodBasis(pGenerator);
    SLodBasis sBasis = pOld != nullptr ? *pOld : SLodBasis();
    sBasis.m_fLeafMaxSize = sBounds.m_fUpper;
    sBasis.m_fLeafMinSize = sBounds.m_fLower;
    StoreLodBasis(pGenerator, sBasis);
}

const SLodBasis* CLeafNode::GetLodBasis(CGenerator* pGenerator) const
{
    const SLodBasis* pBasis = FindLodBasis(pGenerator);
    if (pBasis == nullptr)
        g_pSysApp->Print("<error>[INTERNAL ERROR - %s]Failed to find LOD basis data for generator '%s'.\n",
                         GetName().c_str(), pGenerator != nullptr ? pGenerator->GetName().c_str() : "");
    return pBasis;
}

bool CLeafNode::IsDroppedFromLod() const
{
    // 1. Rank: 1 for the smallest leaf, 0 for the largest.
    float r = 1.0f;
    if (const SLodBasis* pBasis = GetLodBasis(m_pGenerator);
        pBasis != nullptr && pBasis->m_fLeafMaxSize != pBasis->m_fLeafMinSize)
        r = 1.0f - (GetEffectiveFloat(eLeafRecordLeavesSize) - pBasis->m_fLeafMinSize) /
                       (pBasis->m_fLeafMaxSize - pBasis->m_fLeafMinSize);
    // 2. A node edit "True" of the keep override keeps the leaf.
    const SNodeEdit* pKeep = FindNodeEdit(m_aEdits, m_pPropertyValues[eLeafRecordLodKeepOverride].nEditIndex);
    if (pKeep != nullptr && pKeep->nOffset == 1)
        return false;
    // 3. and 4.
    const float p = GetEffectiveFloat(eLeafRecordLodPositionInfluence);
    const float z = GetEffectiveFloat(eLeafRecordLodSizeInfluence);
    const float f = GetEffectiveFloat(eLeafRecordLodFuzziness);
    float x = (1.0f - p) + (r - (1.0f - p)) * z + f;
    x = x - std::trunc(x);
    if (x < 0.0f)
        x += 1.0f;
    x = std::clamp(x, 0.0f, 1.0f);
    // 5. and 6.
    const float c = std::clamp(RecordCurveValue(eLeafRecordLodKeep, x), 0.0f, 1.0f);
    const float c0 = std::clamp(RecordCurveValue(eLeafRecordLodKeep, 0.0f), 0.0f, 1.0f);
    const float k = GetEffectiveFloat(eLeafRecordLodKeep);
    return std::max(0.0f, 1.0f - ((1.0f - k) * c0 + k)) > c;
}

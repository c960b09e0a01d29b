// The geometry phase of the leaf-mesh node: which material and mesh the leaf uses, whether the season keeps
// it, how big it is, where it lies (on its parent, welded to the parent's surface or fallen to the ground),
// its frame and colour, whether geometry forces kill it, and finally its skin.
#include "nodes/LeafMeshNode/LeafMeshNode.h"

#include "assets/Assets.h"
#include "assets/MeshRecords.h"
#include "forces/ForceObject.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/core/MeshSelector.h"
#include "nodes/core/SeasonMaterialLookup.h"
#include "oxacommon/RandomTable.h"
#include "wind/WindConfig.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
constexpr int32_t c_nLeafGeometryNoMaterial = -9;
constexpr int32_t c_nLeafGeometryCard = -3;
// The auxiliary pair of "Leaves:Type": the material the generator assigns, then the node's alternative choice.
constexpr int c_nLeafMeshGeometryMaterialSlot = 0;

// The geometry forces acting on a node: active entries of kind Geometry.
std::vector<CForceObject*> LeafGeometryForces(const CNode& node)
{
    std::vector<CForceObject*> vecForces;
    for (const SNodeForce& sEntry : node.m_aForces)
        if (IsForceActiveOnNode(sEntry, node) && sEntry.pForce->GetKind() == CForceObject::eForceGeometry)
            vecForces.push_back(sEntry.pForce);
    return vecForces;
}
} // namespace

int32_t CLeafMeshNode::ChooseCutoutMesh(const std::vector<int32_t>* pSupplemental, int32_t nPrimary, int32_t nSelector,
                                        uint32_t u)
{
    int32_t nMesh = nSelector;
    if (pSupplemental != nullptr)
    {
        const uint32_t n = static_cast<uint32_t>(pSupplemental->size());
        if (nSelector == -8 && n > 0)
            nMesh = (*pSupplemental)[u % n];
        else if (nSelector == -9)
            nMesh = nPrimary;
        else if (nSelector == -10)
        {
            const uint32_t k = u % (n + 1);
            nMesh = k == 0 ? nPrimary : (*pSupplemental)[k - 1];
        }
    }
    return nMesh < 1 ? c_nLeafGeometryCard : nMesh;
}

void CLeafMeshNode::RemoveLeaf()
{
    SetState(c_uiStateValidPosition, false);
    EmptyLeafSkins();
}

void CLeafMeshNode::EmptyLeafSkins()
{
    for (CSkin* pSkin : {&m_sLod0.m_cFront, &m_sLod0.m_cBack})
    {
        pSkin->m_uiNumVertices = 0;
        pSkin->m_uiNumIndices = 0;
        pSkin->m_uiNumQuadIndices = 0;
    }
    m_sLod0.m_uiBuilt = 0;
    m_sLod0.m_nMeshLevel = 0;
}

bool CLeafMeshNode::LandFallenLeaf(const std::vector<CForceObject*>& vecGeometryForces)
{
    const OxaVec3 p = m_vecPos;
    const uint32_t L = NodeLineageId(this);

    // The fall direction: down, blown by season winds and spread about.
    OxaVec3 D(0.0f, 0.0f, -1.0f);
    for (const SNodeForce& sEntry : m_aForces)
    {
        if (!IsForceActiveOnNode(sEntry, *this) || sEntry.pForce->GetKind() != CForceObject::eForceSeasonWind)
            continue;
        const float w = EvaluateNodeCurveValue(sEntry, *this, 1.0f, -1.0f);
        OxaVec3 vecOut(0.0f, 0.0f, 0.0f);
        EvaluateForces(sEntry.pForce, false, 1, p, OxaMatrix3(), p, w, m_matLeafFrame, vecOut,
                       OxaVec3(0.0f, 0.0f, -1.0f), vecOut, 0);
        D += vecOut;
    }
    const uint32_t Q = (L * 44u) % (RandomTableSize - 1);
    const float fRadius = GetEffectiveFloat(eRecordFallenSpread) * RandomTable[Q >= RandomTableSize - 2 ? 0 : Q + 2];
    const float fPhi = (2.0f * RandomTable[Q + 1] - 1.0f) * std::numbers::pi_v<float>;
    D.x += fRadius * std::cos(fPhi);
    D.y += fRadius * std::sin(fPhi);
    D.Normalize();

    // The ground: the nearest geometry force under the leaf, or else the plane z = 0.
    if (!vecGeometryForces.empty())
    {
        bool bHit = false;
        float fNearest = 0.0f;
        OxaVec3 vecPoint;
        for (CForceObject* pForce : vecGeometryForces)
        {
            OxaVec3 vecHit, vecNormal;
            float fDistance = 0.0f;
            if (pForce->CastRay(m_vecCentre, D, vecHit, vecNormal, fDistance) && (!bHit || fDistance < fNearest))
            {
                bHit = true;
                fNearest = fDistance;
                vecPoint = vecHit;
                m_vecGroundNormal = vecNormal;
            }
        }
        if (!bHit)
            return false;
        // The force's normal carries its scale: the slope test compares a cosine.
        if (m_vecGroundNormal.Length() > 0.0f)
            m_vecGroundNormal.Normalize();
        m_vecCentre = vecPoint;
        return !(GetEffectiveFloat(eRecordFallenSlopeLimit) > Dot(m_vecGroundNormal, OxaVec3(0.0f, 0.0f, 1.0f)));
    }
    if (D.z > -0.5f || p.z < 0.0f)
        return false;
    m_vecCentre = p + D * (-p.z / D.z);
    return true;
}

bool CLeafMeshNode::WeldToParentSurface()
{
    CNode* pParent = GetParentNode();
    CNode* pTarget = pParent != nullptr ? pParent->GetSurfaceNode() : nullptr;
    if (pTarget == nullptr)
        return false;
    SSkinVertex sHit;
    OxaMatrix3 matHit;
    if (!pTarget->RayCastSurfacePoint(m_vecCentre, m_matLeafFrame.GetColumn(1).Normalized(), sHit, matHit))
        return false;
    m_vecCentre = sHit.in_vPosition.GetXYZ();
    m_vecColor = OxaVec3(static_cast<float>(sHit.in_vColor & 0xFFu), static_cast<float>((sHit.in_vColor >> 8) & 0xFFu),
                         static_cast<float>((sHit.in_vColor >> 16) & 0xFFu)) /
                 255.0f;
    return true;
}

bool CLeafMeshNode::IsKilledByTouch(const std::vector<CForceObject*>& vecForces) const
{
    const OxaVec3 vecDown = -m_matLeafFrame.GetColumn(1);
    return std::any_of(vecForces.begin(), vecForces.end(), [&](const CForceObject* pForce) {
        return pForce->QueryMeshDistance(m_vecCentre, vecDown, false, nullptr, 0.1f * m_fSize, 0.0f);
    });
}

bool CLeafMeshNode::IsKilledByQuickTest(const std::vector<CForceObject*>& vecForces) const
{
    const OxaVec3 vecY = m_matLeafFrame.GetColumn(1);
    const OxaVec3 q = m_vecCentre + vecY * m_fSize;
    const float T = m_fSize * 1.01f * GetEffectiveFloat(eRecordGeometryTolerance);
    for (const CForceObject* pForce : vecForces)
    {
        OxaVec3 vecHit;
        if (pForce->QueryMeshDistance(q, -vecY, true, &vecHit, m_fSize, 0.0f) && (vecHit - m_vecCentre).Length() > T)
            return true;
    }
    return false;
}

bool CLeafMeshNode::IsKilledByAccurateTest(const std::vector<CForceObject*>& vecForces) const
{
    const CSkin& skin = m_sLod0.m_cFront;
    const float T = m_fSize * 1.01f * GetEffectiveFloat(eRecordGeometryTolerance);
    const auto hits = [&](const OxaVec3& vecFrom, const OxaVec3& vecTo) {
        const OxaVec3 vecEdge = vecTo - vecFrom;
        const float fLength = vecEdge.Length();
        for (const CForceObject* pForce : vecForces)
        {
            OxaVec3 vecHit;
            if (pForce->QueryMeshDistance(vecFrom, vecEdge.Normalized(), true, &vecHit, fLength, 0.0f) &&
                (vecHit - m_vecCentre).Length() > T)
                return true;
        }
        return false;
    };
    for (uint32_t t = 0; t + 2 < skin.m_uiNumIndices; t += 3)
    {
        const uint32_t i0 = skin.m_pIndices[t], i1 = skin.m_pIndices[t + 1], i2 = skin.m_pIndices[t + 2];
        if (i0 >= skin.m_uiNumVertices || i1 >= skin.m_uiNumVertices || i2 >= skin.m_uiNumVertices)
            continue;
        const OxaVec3 a = skin.m_pVertices[i0].in_vPosition.GetXYZ();
        const OxaVec3 b = skin.m_pVertices[i1].in_vPosition.GetXYZ();
        const OxaVec3 c = skin.m_pVertices[i2].in_vPosition.GetXYZ();
        if (hits(b, a) || hits(c, a) || hits(c, b))
            return true;
    }
    return false;
}

void CLeafMeshNode::ComputeGeometry()
{
    // 1. The collision pass knocks the leaf out again when it must.
    m_uiLeafFlags &= static_cast<uint8_t>(~c_uiLeafWindingFixed);
    SetState(c_uiStateHasSkin | c_uiStateCollided, false);
    CTreeModel* pModel = GetLeafTreeModel();

    // 2. Material.
    int32_t nMaterial = 0;
    int32_t nSelector = 0;
    // The node's own alternative choice (the second integer of the "Leaves:Type" pair, saved as "AltOffset")
    // overrides the drawn mesh selector.
    GetSeasonMaterialForNode(m_pPropertyValues[eRecordLeavesType], this, eRecordLeavesType, m_aEdits,
                             &m_anAux[c_nLeafMeshGeometryMaterialSlot + 1], nMaterial, nSelector, false, nullptr);
    m_nMaterialId = nMaterial;
    if (m_nMaterialId == c_nLeafGeometryNoMaterial)
        RemoveLeaf();

    // 3. Mesh.
    const uint32_t L = NodeLineageId(this);
    const uint32_t uiDraw = (L + static_cast<uint32_t>(m_nPlacementGroup)) % (RandomTableSize - 1) + 1;
    const uint32_t u = static_cast<uint32_t>(static_cast<int>(RandomTable[uiDraw] * 1000.0f));
    const CAssets::SMaterial* pMaterial = pModel != nullptr ? pModel->GetAssets().FindMaterial(m_nMaterialId) : nullptr;
    m_nMeshId = ChooseCutoutMesh(pMaterial != nullptr ? &pMaterial->SupplementalCutoutMeshIDs : nullptr,
                                 pMaterial != nullptr ? pMaterial->CutoutMeshID : -1, nSelector, u);
    // A cut-out not yet saved (or undone back to empty) keeps the card, so the leaf never vanishes meanwhile.
    if (pModel != nullptr && IsEmbeddedWithoutGeometry(pModel->GetAssets(), m_nMeshId))
        m_nMeshId = c_nLeafGeometryCard;

    // 4. Season.
    bool bFallen = false;
    bool bGone = false;
    m_fSeasonTime = ComputeSeason(bFallen, bGone);
    m_uiLeafFlags = static_cast<uint8_t>(bFallen ? m_uiLeafFlags | c_uiLeafFallen : m_uiLeafFlags & ~c_uiLeafFallen);
    if (bGone)
        RemoveLeaf();
    m_vecColor = OxaVec3(0.0f, 0.0f, 0.0f);

    // 5.
    bool bKeepComputedFlagClear = false;
    CNode* pParent = GetParentNode();
    if (TestState(c_uiStateValidPosition) && pParent == nullptr)
        RemoveLeaf();
    if (TestState(c_uiStateValidPosition))
    {
        // 6. Position and size.
        const OxaVec3 p = m_vecPos;
        m_vecCentre = p;
        float fSize = GetEffectiveFloat(eRecordLeavesSize) * GetEffectiveSizeScalar();
        if (const OxaBezierSpline* pIncrease = GetRecordProfile(eRecordResolutionSizeIncrease))
            fSize *= 1.0f + pIncrease->Evaluate(nullptr,
                                                std::clamp(pModel != nullptr ? pModel->m_fResolution : 0.0f, 0.0f, 1.0f));
        fSize += GetEffectiveFloat(eRecordLeavesPercentOfParent) * pParent->GetLength();
        fSize += GetEffectiveFloat(eRecordSeasonSize) * RecordCurveValue(eRecordSeasonSize, m_fSeasonTime);
        m_fSize = std::max(fSize, 0.0f);

        // 7. Mirroring.
        const SNodeEdit* pFlipEdit = FindNodeEdit(m_aEdits, m_pPropertyValues[eRecordLeavesFlip].nEditIndex);
        const int32_t nFlipOverride = pFlipEdit != nullptr ? pFlipEdit->nOffset : 0;
        const bool bMirror =
            nFlipOverride == 1 ||
            (nFlipOverride != 2 && m_pPropertyValues[eRecordLeavesFlip].nValue != 0 &&
             RandomTable[(m_uiSeedId * 11u) % (RandomTableSize - 1) + 1] < 0.5f);
        m_uiLeafFlags = static_cast<uint8_t>(bMirror ? m_uiLeafFlags | c_uiLeafMirrored
                                                     : m_uiLeafFlags & ~c_uiLeafMirrored);

        // 8. and 9. The ground a fallen leaf lies on.
        m_vecGroundNormal = OxaVec3(0.0f, 0.0f, 1.0f);
        const std::vector<CForceObject*> vecGeometryForces = LeafGeometryForces(*this);
        bool bRemoved = (m_uiLeafFlags & c_uiLeafFallen) != 0 && !LandFallenLeaf(vecGeometryForces);

        // 10.
        BuildLeafFrame();

        // 11. Weld.
        bool bWelded = false;
        if ((m_uiLeafFlags & c_uiLeafWelded) != 0 && (m_uiLeafFlags & c_uiLeafFallen) == 0 &&
            !TestState(c_uiStateEndPlacement))
        {
            bWelded = WeldToParentSurface();
            if (!bWelded)
            {
                m_uiLeafFlags &= static_cast<uint8_t>(~c_uiLeafWelded);
                if (!GetEffectiveBool(eRecordKeepFailedWelds))
                    bRemoved = true;
            }
        }

        // 12. and 13. Geometry forces touching the leaf.
        const int nKillAction = GetEffectiveInt(eRecordGeometryKillAction);
        if (!bRemoved && !m_aForces.empty())
            bRemoved = IsKilledByTouch(vecGeometryForces) || (nKillAction == 1 && IsKilledByQuickTest(vecGeometryForces));

        // 14. Colour.
        if ((!bWelded && pModel != nullptr && pModel->m_bComputeVertexColors) ||
            (pModel != nullptr && pModel->m_sWindConfig.Type == 8))
            m_vecColor = pParent->GetVertexColorAtAnchor(m_nAnchorIndex, TestState(c_uiStateEndPlacement), p,
                                                         m_fAbsoluteStartPercent +
                                                             GetPlacementOffset(ePlacementEditPosition));

        // 15. Offset.
        const OxaMatrix3& F = m_matLeafFrame;
        m_vecCentre -= F.GetColumn(1) * GetScaledSink();

        // 16. The snapshot the growth animation poses from. The relative frame R satisfies F = P R (columns are
        // axes), so that R replays the leaf's own turns on a moved placement frame.
        if (m_pGrowth != nullptr)
        {
            OxaMatrix3 matPlacementInverse = m_matFrame;
            matPlacementInverse.Invert();
            OxaMatrix3 matFinalInverse = F;
            matFinalInverse.Invert();
            m_pGrowth->matFinalFrame = F;
            m_pGrowth->matPlacementFrame = m_matFrame;
            m_pGrowth->matRelativeFrame = MultiplyMatrix3x3(matPlacementInverse, F);
            m_pGrowth->fFullSize = m_fSize;
            const OxaVec3 vecWeld = m_vecCentre - p;
            m_pGrowth->fWeldDistance = vecWeld.Length();
            m_pGrowth->vecWeldDirection =
                m_pGrowth->fWeldDistance != 0.0f ? vecWeld / m_pGrowth->fWeldDistance : vecWeld;
            m_pGrowth->matFinalFrameInverse = matFinalInverse;
        }

        // 17.
        m_matBaseFrame = F;

        // 18. and 19. The skin, and the accurate kill over its triangles.
        if (bRemoved)
            RemoveLeaf();
        else
        {
            m_sLod0.m_uiBuilt = 0;
            BuildLeafSkin(m_nMeshId, m_sLod0, m_matLeafFrame, m_vecGroundNormal, OxaVec3(0.0f, 0.0f, 0.0f), 0.0f,
                          m_fSeasonTime);
            const bool bAccurateKill =
                nKillAction == 2 && !vecGeometryForces.empty() && IsKilledByAccurateTest(vecGeometryForces);
            UpdateLeafBounds();
            if (bAccurateKill)
            {
                RemoveLeaf();
                bKeepComputedFlagClear = true;
            }
        }
    }

    // 20.
    SetState(c_uiStateHasSkin, !bKeepComputedFlagClear);
    if (m_pGrowth != nullptr)
        m_pGrowth->bShown = IsDisplayable(false) ? 1 : 0;
}

// The points the older leaf's lighting and orientation turn away from: a point on the parent's curve, or a
// point a share of the leaf's path distance back down its hierarchy.
#include "nodes/LeafNode/LeafNode.h"

#include "generators/Generator.h"

#include <algorithm>

bool CLeafNode::FindGlobalLightingAnchor(OxaVec3& vecPoint) const
{
    if (GetEffectiveOption(eLeafRecordLightingGlobalStyle) == 1)
    {
        vecPoint = FindHierarchyAnchor(GetEffectiveFloat(eLeafRecordLightingGlobalAnchor));
        return true;
    }
    // The parent's curve at the reference fraction; a leaf without a node parent evaluates itself.
    CNode* pParent = GetParentNode();
    CNode* pSource = pParent != nullptr ? pParent : const_cast<CLeafNode*>(this);
    OxaMatrix3 matFrame;
    OxaMatrix3 matAttach;
    float fDistance = 0.0f;
    float fRadius = 0.0f;
    const float t = std::clamp(GetEffectiveFloat(eLeafRecordLightingGlobalReference), 0.0f, 1.0f);
    if (pSource->EvaluateFrame(-1, vecPoint, matFrame, matAttach, fDistance, t, 0.0f, fRadius, nullptr, m_uiSeedId,
                               m_pGenerator, 0))
        return true;
    vecPoint = OxaVec3(0.0f, 0.0f, 0.0f);
    return false;
}

OxaVec3 CLeafNode::FindHierarchyAnchor(float a) const
{
    const OxaVec3 vecOrigin(0.0f, 0.0f, 0.0f);
    const float D = m_fDistanceFromParentBase;
    CNode* pAncestor = GetParentNode();
    if (D <= 0.0f || pAncestor == nullptr)
        return vecOrigin;
    const float fTarget = D * (1.0f - std::clamp(a, 0.01f, 0.99f));
    OxaVec3 vecResult = vecOrigin;
    for (; pAncestor != nullptr; pAncestor = pAncestor->GetParentNode())
    {
        if (pAncestor->m_pGenerator == nullptr || !pAncestor->m_pGenerator->IsRootGenerator())
            vecResult = pAncestor->m_vecPos;
        const float d = pAncestor->m_fDistanceFromParentBase;
        const float L = pAncestor->GetLength();
        if (fTarget > d && L > 0.0f)
        {
            OxaVec3 vecPoint;
            OxaMatrix3 matFrame;
            OxaMatrix3 matAttach;
            float fDistance = 0.0f;
            float fRadius = 0.0f;
            if (pAncestor->EvaluateFrame(-1, vecPoint, matFrame, matAttach, fDistance, (fTarget - d) / L, 0.0f, fRadius,
                                         nullptr, m_uiSeedId, m_pGenerator, 0))
                return vecPoint;
        }
    }
    return vecResult;
}

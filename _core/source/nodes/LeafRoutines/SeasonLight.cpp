#include "nodes/LeafRoutines/SeasonLight.h"

#include "forces/ForceObject.h"
#include "generators/Generator.h"
#include "nodes/core/Node.h"

#include <algorithm>

namespace
{
// The point the season light direction starts from: on the ancestor half the generator's level up the chain,
// at the node's anchor; the origin for a node at its parent's base or when the ancestor offers no frame.
OxaVec3 SeasonLightReference(const CNode& node, float fPositionOnParent)
{
    OxaVec3 vecReference(0.0f, 0.0f, 0.0f);
    if (node.m_fDistanceFromParentBase == 0.0f)
        return vecReference;
    const CNode* pNode = &node;
    float u = fPositionOnParent;
    const int k = node.m_pGenerator != nullptr ? node.m_pGenerator->GetLevel() : 0;
    for (int nStep = 0; k > 1 && nStep < k / 2; ++nStep)
    {
        CNode* pUp = pNode->GetParentNode();
        if (pUp == nullptr)
            break;
        u = pNode->m_fAbsoluteStartPercent;
        pNode = pUp;
    }
    OxaVec3 vecPoint;
    OxaMatrix3 matFrame, matAttach;
    float fDistance = 0.0f, fWeight = 0.0f;
    if (pNode->GetLength() > 0.0f &&
        const_cast<CNode*>(pNode)->EvaluateFrame(node.m_nAnchorIndex, vecPoint, matFrame, matAttach, fDistance,
                                                 std::clamp(u, 0.0f, 1.0f), 0.0f, fWeight, nullptr, node.m_uiSeedId,
                                                 nullptr, 0))
        vecReference = vecPoint;
    return vecReference;
}
} // namespace

namespace
{
// The largest term over the node's enabled "Season light" forces, D coming from fnDirection (asked once, for
// the first such force).
template <class TDirection> float SeasonLightShift(const CNode& node, TDirection fnDirection)
{
    float L = 0.0f;
    bool bHaveReference = false;
    OxaVec3 r(0.0f, 0.0f, 0.0f);
    for (const SNodeForce& sEntry : node.m_aForces)
    {
        CForceObject* pForce = sEntry.pForce;
        if (pForce == nullptr || !pForce->IsEnabled() || pForce->GetKind() != CForceObject::eForceSeasonLight)
            continue;
        if (!bHaveReference)
        {
            bHaveReference = true;
            r = fnDirection();
        }
        OxaVec3 F;
        EvaluateForces(pForce, false, 1, node.m_vecPos, node.m_matFrame, node.m_vecPos, sEntry.fStrength,
                       node.m_matFrame, node.m_vecPos, node.m_vecPos, F, 0);
        const float fMagnitude = F.Length();
        if (fMagnitude > 0.0f)
            L = std::max(L, fMagnitude * (Dot(F / fMagnitude, r) + 1.0f) * 0.5f);
    }
    return L;
}
} // namespace

float GetSeasonLightShift(const CNode& node, float fPositionOnParent)
{
    return SeasonLightShift(node, [&] {
        return (node.m_vecPos - SeasonLightReference(node, fPositionOnParent)).Normalized();
    });
}

float GetSeasonLightShiftAlong(const CNode& node, const OxaVec3& vecDirection)
{
    return SeasonLightShift(node, [&] { return vecDirection; });
}

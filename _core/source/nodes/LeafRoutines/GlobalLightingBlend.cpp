// The shared blend of the "Global" lighting style.
#include "nodes/LeafRoutines/GlobalLightingBlend.h"

#include "model/TreeModel.h"
#include "nodes/LeafRoutines/LeafFrame.h"
#include "nodes/core/Node.h"
#include "nodes/core/Skin.h"

#include <algorithm>
#include <cmath>

namespace
{
// The anchors of the puffs at growing scales: Small (local), Medium (intermediate), Large (deep), Huge (origin).
constexpr int c_anGlobalAnchorStyles[4] = {3, 2, 1, 5};
} // namespace

CGlobalLightingBlend::CGlobalLightingBlend(const SGlobalLighting& sGlobal, const SGlobalLightingAdjustments& sAdjust)
{
    m_fTiny = std::clamp(sGlobal.m_afPuffs[0] + sAdjust.fTiny, 0.0f, 1.0f);
    for (int i = 0; i < 4; ++i)
        m_afAnchors[i] = std::clamp(sGlobal.m_afPuffs[i + 1] + sAdjust.afAnchors[i], 0.0f, 1.0f);
    m_fProjectors = std::clamp(sGlobal.m_fProjectors + sAdjust.fProjectors, 0.0f, 1.0f);
    m_fUp = std::clamp(sGlobal.m_fWorldUp + sAdjust.fWorldUp, -1.0f, 1.0f);
    for (int i = 0; i < 3; ++i)
        m_afAnchorShifts[i] = sGlobal.m_afAnchorShifts[i];

    const float fTotal = sGlobal.m_fBaseWeight + m_fTiny + m_afAnchors[0] + m_afAnchors[1] + m_afAnchors[2] +
                         m_afAnchors[3] + m_fProjectors + std::fabs(m_fUp);
    if (fTotal == 0.0f)
        return;
    const float fLargest = std::max({m_fTiny, m_afAnchors[0], m_afAnchors[1], m_afAnchors[2], m_afAnchors[3],
                                     m_fProjectors, std::fabs(m_fUp)});
    m_fOwn = (1.0f - fLargest) / fTotal;
    m_fTiny /= fTotal;
    for (float& fWeight : m_afAnchors)
        fWeight /= fTotal;
    m_fProjectors /= fTotal;
    m_fUp /= fTotal;
}

void CGlobalLightingBlend::Prepare(CNode& node, const CSkin& skin, uint32_t uiCount)
{
    Prepare(node, false, skin, 0, uiCount);
}

void CGlobalLightingBlend::Prepare(CNode& node, bool bFromSelf, const CSkin& skin, uint32_t uiFirst, uint32_t uiCount)
{
    m_vecCentre = OxaVec3(0.0f, 0.0f, 0.0f);
    if (m_fTiny > 0.0f)
    {
        OxaBox box;
        for (uint32_t i = uiFirst; i < uiFirst + uiCount; ++i)
            box.ExpandToInclude(skin.m_pVertices[i].in_vPosition.GetXYZ());
        if (box.IsValid())
            m_vecCentre = (box.m_vecMin + box.m_vecMax) * 0.5f;
    }
    for (int i = 0; i < 4; ++i)
    {
        const float fShift = i < 3 ? m_afAnchorShifts[i] : 0.0f;
        m_abAnchorFound[i] = node.FindParentAnchorPoint(c_anGlobalAnchorStyles[i], m_avecAnchors[i], true, bFromSelf,
                                                        fShift, 1.0f);
    }
}

OxaVec3 CGlobalLightingBlend::Target(const OxaVec3& p, const OxaVec3& n, const CTreeModel& model) const
{
    OxaVec3 m = n * m_fOwn;
    if (m_fTiny > 0.0f)
        m += (p == m_vecCentre ? n : (p - m_vecCentre).Normalized()) * m_fTiny;
    // An anchor that was not found adds nothing, though its weight still counted in the sum.
    for (int i = 0; i < 4; ++i)
        if (m_abAnchorFound[i])
            m += (p - m_avecAnchors[i]).Normalized() * m_afAnchors[i];
    OxaVec3 vecClosest;
    if (m_fProjectors > 0.0f && model.FindClosestGeometryForcePoint(p, vecClosest))
        m += (vecClosest - p).Normalized() * m_fProjectors;
    if (m_fUp != 0.0f)
        m += OxaVec3(0.0f, 0.0f, m_fUp);
    return m;
}

void ApplyGlobalLightingBlend(const CGlobalLightingBlend& blend, const CTreeModel& model, CSkin& skin, uint32_t uiFirst,
                              uint32_t uiCount)
{
    for (uint32_t uiVertex = uiFirst; uiVertex < uiFirst + uiCount; ++uiVertex)
    {
        SSkinVertex& sVertex = skin.m_pVertices[uiVertex];
        const OxaVec3 n = sVertex.in_vNormal.GetXYZ();
        OxaVec3 m = blend.Target(sVertex.in_vPosition.GetXYZ(), n, model);
        // Directions that cancel out leave the normal as it was rather than without a direction.
        if (m.Length() == 0.0f)
            continue;
        m.Normalize();

        const float fAngle = AngleBetweenDegrees(n, m);
        if (fAngle > 0.001f)
        {
            // A reversed pair turns about an axis across the normal, never through a mirror.
            const OxaVec3 vecAxis = LeafTurnAxis(n, m);
            sVertex.in_vBinormal.SetXYZ(TurnLeafVector(sVertex.in_vBinormal.GetXYZ(), vecAxis, fAngle));
            sVertex.in_vTangent = TurnLeafVector(sVertex.in_vTangent, vecAxis, fAngle);
        }
        sVertex.in_vNormal.SetXYZ(m);
    }
}

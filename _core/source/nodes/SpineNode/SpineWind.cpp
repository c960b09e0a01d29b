// The wind data of a spine node's sample points: the parent's wind data where the node sits, and when the
// node starts a wind level of its own, its weight, direction and phase in that level's slots. Wind types 0 to
// 5 keep two levels, 6 and 7 four; other types keep the neutral data the sampling wrote.
#include "nodes/SpineNode/SpineNode.h"

#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/SpineNode/SpineNodeTemplate.h"
#include "nodes/core/SkinInterpolation.h"
#include "oxacommon/OxaMathConstants.h"
#include "oxacommon/OxaSysApp.h"
#include "wind/WindConfig.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int c_nWindFloats = 12;
constexpr float c_fPackedUp = 50.5099f; // the packed (0, 0, 1)

template <typename F> void ForEachPoint(SSpineLod& sLod, F&& fn)
{
    for (std::unique_ptr<SSpinePart>& pPart : sLod.m_apParts)
        if (pPart)
            for (SFrameVertex& sPoint : pPart->m_vecPoints)
                fn(*pPart, sPoint);
}

float Finite(float f)
{
    return std::isfinite(f) ? f : 0.0f;
}
} // namespace

void CSpineNode::ComputeSpineWindData(SSpineLod& sLod)
{
    const bool bFirstRecord = m_vecLods.empty() || &sLod == &m_vecLods.front();
    const CTreeModel* pModel = m_pGenerator ? m_pGenerator->GetTreeModel() : nullptr;
    const int nType = pModel ? pModel->m_sWindConfig.Type : eWindTypeNone;
    if (nType < 0 || nType > 7)
        return;

    // The parent's wind data where the node sits, and its level.
    float afParent[c_nWindFloats];
    GetDefaultWindData(afParent);
    int nLevel = 0;
    if (const CNode* pParent = GetParentNode())
        pParent->GetWindData(afParent, m_nAnchorIndex, static_cast<int>(m_uiSeedId), nLevel,
                             TestState(c_uiStateEndPlacement), GetClampedStartPercent());
    if (bFirstRecord)
        m_nWindLevel = nLevel;
    const bool bApply = GetNodeEffectiveBool(*this, eSpineRecordWindApply);
    const float fWeight = GetNodeEffectiveFloat(*this, eSpineRecordWindWeight);
    const float fRotation = GetNodeEffectiveFloat(*this, eSpineRecordWindRotation);
    const auto copyParent = [&](SSpinePart&, SFrameVertex& sPoint) {
        std::copy(afParent, afParent + c_nWindFloats, sPoint.m_aWindData);
    };
    SSpinePart* pMain = sLod.m_apParts[0].get();

    if (nType <= 5)
    {
        if (!bApply || nLevel >= 2 || GetNodeEffectiveBool(*this, eSpineRecordGeometryTypesLeafStyleFronds))
        {
            ForEachPoint(sLod, copyParent);
            return;
        }
        if (bFirstRecord)
        {
            m_nWindLevel = nLevel + 1;
            // The direction: the points' first frame rows turned about z by the rotation, summed.
            const float fAngle = fRotation * 2.0f * c_fPi;
            const float c = std::cos(fAngle);
            const float s = std::sin(fAngle);
            OxaVec3 vecSum(0.0f, 0.0f, 0.0f);
            if (pMain)
                for (const SFrameVertex& sPoint : pMain->m_vecPoints)
                {
                    const OxaVec3& x = sPoint.m_vecAxisA;
                    vecSum += OxaVec3(c * x.x - s * x.y, s * x.x + c * x.y, x.z);
                }
            const float fPacked = Finite(EncodePackedDirection(vecSum.Normalized()));
            if (nLevel == 0)
            {
                m_afWindValues[0] = fWeight;
                m_afWindValues[1] = fPacked;
                m_afWindValues[2] = 0.0f;
                m_afWindValues[3] = 0.0f;
            }
            else
            {
                m_afWindValues[0] = afParent[0];
                m_afWindValues[1] = afParent[1];
                m_afWindValues[2] = fWeight;
                m_afWindValues[3] = fPacked;
            }
        }
        // The weight in thousandths in the integer part, the rotation phase in the fraction.
        const float fPhase = std::fabs(fRotation) - std::floor(std::fabs(fRotation));
        const int nSlot = m_nWindLevel == 1 ? 0 : (m_nWindLevel == 2 ? 2 : -1);
        ForEachPoint(sLod, [&](SSpinePart&, SFrameVertex& sPoint) {
            std::fill(sPoint.m_aWindData, sPoint.m_aWindData + c_nWindFloats, 0.0f);
            std::copy(m_afWindValues, m_afWindValues + 4, sPoint.m_aWindData);
            if (nSlot < 0)
                return;
            const float w = std::max(0.0f, EvaluateSpineProfile(eSpineRecordWindWeight, sPoint.m_fT));
            const double dThousandths = static_cast<double>(w) * sPoint.m_aWindData[nSlot] * 1000.0;
            sPoint.m_aWindData[nSlot] =
                static_cast<float>(std::isfinite(dThousandths) ? std::trunc(std::clamp(dThousandths, -1e9, 1e9)) : 0.0) +
                Finite(fPhase);
        });
        return;
    }

    // Types 6 and 7: four levels.
    if (!bApply || nLevel >= 4)
    {
        ForEachPoint(sLod, copyParent);
        return;
    }
    const int nOwn = bFirstRecord ? nLevel + 1 : m_nWindLevel;
    if (bFirstRecord)
        m_nWindLevel = nOwn;
    if (nOwn >= 1 && nOwn <= 4)
    {
        // The phase from the node's origin.
        const OxaVec3& o = m_vecPos;
        const float fPi2 = 2.0f * c_fPi;
        const float a = std::atan2(o.y, o.x);
        const float e = std::atan2(o.z, std::sqrt(o.x * o.x + o.y * o.y));
        const float fa = std::max(0.01f, (a + c_fPi) / fPi2);
        const float fe = std::max(0.01f, (e + c_fPi) / fPi2);
        const float A = fa > 0.99f ? 99.0f : fa * 100.0f;
        const float E = fe > 0.99f ? 0.01f : fe / 100.0f;
        const float fPhase = E + std::floor(A) / 100.0f + std::floor(10.0f * o.Length());
        afParent[3 * (nOwn - 1)] = Finite(fPhase);
    }
    float D = c_fPackedUp;
    if (!(!bFirstRecord && (m_nWindLevel == 0 || m_nWindLevel > 4)) && pMain && !pMain->m_vecPoints.empty())
        D = Finite(EncodePackedDirection(
            (pMain->m_vecPoints.back().m_vecPosition - pMain->m_vecPoints.front().m_vecPosition).Normalized()));

    // The lengths of the parent, grandparent and great-grandparent.
    float afAncestor[3] = {};
    bool abAncestor[3] = {};
    const CNode* pAncestor = GetParentNode();
    for (int n = 0; n < 3 && pAncestor; ++n, pAncestor = pAncestor->GetParentNode())
    {
        afAncestor[n] = pAncestor->GetLength();
        abAncestor[n] = true;
    }
    const float fOwn = GetLength();
    const float k = TestState(c_uiStateEndPlacement) ? 0.5f : 0.25f;
    // own / L × r, nothing for a missing ancestor or a zero length.
    const auto extension = [&](int nAncestors, float r) {
        float fSum = 0.0f;
        for (int n = 0; n < nAncestors; ++n)
        {
            if (!abAncestor[n])
                return 1.0f;
            fSum += afAncestor[n];
        }
        const float f = fSum != 0.0f ? 1.0f + fOwn / fSum * r : 1.0f;
        return std::isfinite(f) ? f : 1.0f;
    };
    ForEachPoint(sLod, [&](SSpinePart& sPart, SFrameVertex& sPoint) {
        float* W = sPoint.m_aWindData;
        std::copy(afParent, afParent + c_nWindFloats, W);
        const float r = sPoint.m_fT * k;
        const float s =
            Finite(fWeight * EvaluateSpineProfile(eSpineRecordWindWeight, sPoint.m_fT) * 0.5f * sPart.m_fLength);
        switch (nOwn)
        {
            case 1:
                W[1] = D;
                W[2] = s;
                break;
            case 2:
                W[2] *= extension(1, r);
                W[4] = D;
                W[5] = s;
                break;
            case 3:
                W[2] *= extension(2, r);
                W[5] *= extension(1, r);
                W[7] = D;
                W[8] = s;
                break;
            case 4:
                W[2] *= extension(3, r);
                W[5] *= extension(2, r);
                W[8] *= extension(1, r);
                W[10] = D;
                W[11] = s;
                break;
            default:
                break;
        }
    });
}

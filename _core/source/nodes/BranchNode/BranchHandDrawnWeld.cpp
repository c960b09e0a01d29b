// The weld ring of a hand-drawn branch. The drawn spine already exists when it runs: on a branch-mesh target
// the ring is the mesh weld around the hit of a centre ray down the first spine frame, on a branch target it
// lies around the point where the spine leaves the parent's skin, and the skin starts at the first spine point
// beyond the weld's reach. A failed weld leaves the branch with its spine, unwelded.
#include "nodes/BranchNode/BranchNode.h"

#include "nodes/BranchNode/BranchNodeTemplate.h"
#include "nodes/BranchNode/HandDrawnWork.h"
#include "nodes/BranchNode/SpineFrame.h"
#include "nodes/BranchNode/WeldRing.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float c_fHandWeldPi = 3.14159265358979f;
constexpr float c_fHandWeldCircumference = 1.18f; // the circumference at a weld, in turns of 2 pi r_p
constexpr int32_t c_nHandWeldMessageTooLow = 28;
constexpr int32_t c_nHandWeldMessageTooHigh = 29;
constexpr int32_t c_nHandWeldMessageDeformed = 30;
constexpr int32_t c_nHandWeldMessageMesh = 34;

OxaVec3 HandWeldPosition(const SSkinVertex& sVertex)
{
    return OxaVec3(sVertex.in_vPosition.x, sVertex.in_vPosition.y, sVertex.in_vPosition.z);
}

void EmptyHandWeldRings(SWeldRing& sWeld)
{
    sWeld.m_vecRingA.clear();
    sWeld.m_vecRingAExtras.clear();
    sWeld.m_vecRingB.clear();
    sWeld.m_vecRingC.clear();
}
} // namespace

void CBranchNode::ComputeHandDrawnWeldRing()
{
    CNode* pParent = GetParentNode();
    CNode* pTarget = pParent != nullptr ? pParent->GetSurfaceNode() : nullptr;
    if (pTarget == nullptr || m_fAttachRadius == 0.0f || IsExtension() || pTarget->IsRootType() ||
        m_vecSpine.size() < 2 || m_pHandDrawnWork == nullptr)
    {
        // No weld: the record stays as it was, the skin starts at the first spine point.
        m_uBranchFlags &= static_cast<uint16_t>(~c_uBranchWeldRing);
        if (m_pHandDrawnWork != nullptr)
            m_pHandDrawnWork->m_nWeldStartIndex = 0;
        return;
    }
    if (pTarget->IsBranchMeshType())
        ComputeHandDrawnMeshWeld(*pTarget);
    else
        ComputeHandDrawnBranchWeld(*pTarget);
}

void CBranchNode::ComputeHandDrawnMeshWeld(CNode& target)
{
    if (m_pWeldRing == nullptr)
        m_pWeldRing = new SWeldRing();
    SWeldRing& sWeld = *m_pWeldRing;
    const float r = m_fStartRadius;
    sWeld.m_bFlarePinchOne = 10.0f * r > 0.0f;
    sWeld.m_bBlendReady = false;
    const float a = std::clamp(ComputeStartAngle(), 0.0f, 180.0f);
    const float x = std::fabs(a - 90.0f) / 90.0f;
    sWeld.m_fAngleFactor = x * x;
    sWeld.m_bBlendReady = true;

    OxaMatrix3 matStart = SpinePointFrame(m_vecSpine.front());
    const OxaVec3 vecT = matStart.GetColumn(2);
    const OxaVec3 vecOrigin = m_vecPos + vecT * (50.0f * r);
    const OxaVec3 vecDirection = vecT * -1.0f;
    SSkinVertex sCentre;
    SSkinVertexData sCentreData;
    if (!(r > 0.0f) || !target.RayCastAttach(vecOrigin, vecDirection, sCentre, sCentreData, m_uiSeedId, nullptr, 0.0f,
                                             1.5f * 10.0f * r))
    {
        // The start stays where the drawing put it.
        sWeld.m_vecFailedRayOrigin = vecOrigin;
        sWeld.m_vecFailedRayDirection = vecDirection;
        EmptyHandWeldRings(sWeld);
        ReportBranchMessage(c_nHandWeldMessageMesh);
        ApplyWeldFailure(false);
        return;
    }
    const float d = std::max(2.0f * GetEffectiveFloat(eBranchRecordSkinWeldingOffset), 0.0001f) * r;
    sWeld.m_vecCentre = HandWeldPosition(sCentre);
    sWeld.m_vecUnweldedStart = m_vecPos;
    m_vecPos = sWeld.m_vecCentre + vecT * d;

    const float s = GetEffectiveFloat(eBranchRecordSkinWeldingSpreadAmount);
    const float afRadius[3] = {std::min(10.0f * r, (1.0f + s) * r), std::min(10.0f * r, (1.0f + s / 2.0f) * r),
                               std::min(10.0f * r, (1.0f + s / 10.0f) * r)};
    if (!PlaceMeshWeldRings(target, sWeld, matStart, r, afRadius, d))
        ApplyWeldFailure(false);
}

void CBranchNode::ComputeHandDrawnBranchWeld(CNode& target)
{
    if (m_pWeldRing == nullptr)
        m_pWeldRing = new SWeldRing();
    SWeldRing& sWeld = *m_pWeldRing;
    SHandDrawnWork& sWork = *m_pHandDrawnWork;
    sWeld.m_vecCentre = OxaVec3(0.0f, 0.0f, 0.0f);
    sWeld.m_vecUnweldedStart = m_vecPos;
    sWeld.m_bBlendReady = false;
    sWeld.m_bFlarePinchOne = m_fAttachRadius > 0.0f;
    sWork.m_nWeldStartIndex = 0;

    const float t0 = GetClampedStartPercent();
    auto fnFail = [&]() {
        EmptyHandWeldRings(sWeld);
        sWork.m_nWeldStartIndex = 0;
        ReportBranchMessage(t0 > 0.9f ? c_nHandWeldMessageTooHigh
                                      : (t0 < 0.1f ? c_nHandWeldMessageTooLow : c_nHandWeldMessageDeformed));
        ApplyWeldFailure(false);
    };

    // The centre: where the first segment that reaches the parent's skin from inside leaves it.
    const size_t n = m_vecSpine.size();
    size_t nHitSegment = n;
    for (size_t v = 0; v + 1 < n && nHitSegment == n; ++v)
    {
        const OxaVec3 p = m_vecSpine[v].m_vecPosition;
        const OxaVec3 vecSegment = m_vecSpine[v + 1].m_vecPosition - p;
        const float fLength = vecSegment.Length();
        if (!(fLength > 0.0f))
            continue;
        SSkinVertex sHit;
        OxaMatrix3 matHit;
        if (target.RayCastSurfacePoint(p, vecSegment * (1.0f / fLength), sHit, matHit) &&
            (HandWeldPosition(sHit) - p).Length() <= fLength)
        {
            sWeld.m_vecCentre = HandWeldPosition(sHit);
            nHitSegment = v;
        }
    }
    if (nHitSegment == n)
    {
        fnFail();
        return;
    }
    const OxaVec3 C = sWeld.m_vecCentre;

    // The skin starts at the first spine point beyond the weld's reach.
    const float r = ComputeStartRadius();
    const float fReach = r * std::max(GetEffectiveFloat(eBranchRecordSkinWeldingOffset), 0.0001f) * 2.0f;
    size_t nStart = nHitSegment + 1;
    while (nStart < n && (m_vecSpine[nStart].m_vecPosition - C).Length() < fReach)
        ++nStart;
    if (nStart >= n)
    {
        fnFail();
        return;
    }

    OxaVec3 vecParentPos;
    OxaMatrix3 matParent;
    OxaMatrix3 matAttach;
    float fDistance = 0.0f;
    float fParentRadius = 0.0f;
    if (!target.EvaluateFrame(-1, vecParentPos, matParent, matAttach, fDistance, t0, GetAngleWithEdit(), fParentRadius,
                              nullptr, 0, nullptr, 0))
    {
        fnFail();
        return;
    }
    OxaVec3 vecParentAxis = matParent.GetColumn(2);
    if (vecParentAxis.Length() > 0.0f)
        vecParentAxis.Normalize();
    sWeld.m_fAngleFactor = 1.0f;
    const float fRing = std::min(m_fAttachRadius / c_fHandWeldCircumference, m_fStartRadius);
    const float s = GetEffectiveFloat(eBranchRecordSkinWeldingSpreadAmount);
    const float fSpreadLimit = (s + 1.0f) * m_fStartRadius;
    const float fUpperScale = GetEffectiveFloat(eBranchRecordSkinWeldingSpreadUpperScale);
    const float fLowerScale = GetEffectiveFloat(eBranchRecordSkinWeldingSpreadLowerScale);
    const float phi0 = GetEffectiveFloat(eBranchRecordSkinRoll) * c_fHandWeldPi;

    const int nCount = SizeWeldRings(sWeld, false);
    const OxaMatrix3 matFirst = SpinePointFrame(m_vecSpine.front());
    const OxaVec3 vecA = matFirst.GetColumn(0);
    const OxaVec3 vecB = matFirst.GetColumn(1);
    // Each vertex is cast from outside the parent toward its axis, so ring A carries the parent's texture
    // data (its extras) as the procedural weld's does.
    const float fOutside = 2.0f * m_fAttachRadius + fSpreadLimit;
    for (int nRing = 0; nRing < 3; ++nRing)
    {
        std::vector<SSkinVertex>& vecRing =
            nRing == 0 ? sWeld.m_vecRingA : (nRing == 1 ? sWeld.m_vecRingB : sWeld.m_vecRingC);
        for (int j = 0; j < nCount; ++j)
        {
            const float fAngle =
                2.0f * c_fHandWeldPi * static_cast<float>(j) / static_cast<float>(std::max(nCount - 1, 1)) + phi0;
            const OxaVec3 vecDirection = vecA * std::cos(fAngle) + vecB * std::sin(fAngle);
            float R = fRing;
            if (nRing == 0)
            {
                // Along the parent the ring reaches further, by the squared share of the parent's axis.
                const float c = std::clamp(Dot(vecDirection, vecParentAxis), -1.0f, 1.0f);
                R = std::min(fRing * (1.0f + s + c * c * (c >= 0.0f ? fUpperScale : fLowerScale)), fSpreadLimit);
            }
            const OxaVec3 P = C + vecDirection * R;
            const OxaVec3 vecFoot = vecParentPos + vecParentAxis * Dot(P - vecParentPos, vecParentAxis);
            OxaVec3 vecOut = P - vecFoot;
            SSkinVertex& sVertex = vecRing[static_cast<size_t>(j)];
            SSkinVertexData sData;
            bool bHit = vecOut.Length() > 0.0f;
            if (bHit)
            {
                vecOut.Normalize();
                const OxaVec3 vecOrigin = P + vecOut * fOutside;
                bHit = target.RayCastAttach(vecOrigin, vecOut * -1.0f, sVertex, sData, m_uiSeedId, nullptr, 0.0f,
                                            2.0f * fOutside);
                if (!bHit)
                {
                    sWeld.m_vecFailedRayOrigin = vecOrigin;
                    sWeld.m_vecFailedRayDirection = vecOut * -1.0f;
                }
            }
            if (!bHit)
            {
                fnFail();
                return;
            }
            if (nRing == 0)
                sWeld.m_vecRingAExtras[static_cast<size_t>(j)] = sData;
        }
    }
    sWork.m_nWeldStartIndex = static_cast<int32_t>(nStart);
    UnwrapWeldRingTexCoords(sWeld);
    sWeld.m_bBlendReady = true;
}

// The branch's side of the freehand bend tool: the spine points the tool's gizmo sits on, the spine parameter
// under the mouse ray, the bends and twists a drag adds to the node's freehand record, and the drawing of the
// bent range along the spine.
#include "nodes/BranchNode/BranchNode.h"
#include <GL/glew.h>

#include "nodes/BranchNode/BranchPropertyIndex.h"
#include "nodes/core/FrameRotation.h"
#include "nodes/core/NodeEditData.h"
#include "oxacommon/OxaSysApp.h"

#include <algorithm>
#include <cmath>

namespace
{
// floor(x (n - 1) + 0.5): the spine point a fraction falls on (not clamped).
int SpineIndexAtFraction(float x, size_t n)
{
    if (n == 0 || !std::isfinite(x))
        return 0;
    return static_cast<int>(std::floor(x * static_cast<float>(n - 1) + 0.5f));
}

// The closest points of segment A-B (parameter s in [0, 1]) and the infinite line through P with direction d
// (parameter t); answers the squared distance between them.
float SegmentLineDistance2(const OxaVec3& A, const OxaVec3& B, const OxaVec3& P, const OxaVec3& d, float& s)
{
    const OxaVec3 u = B - A;
    const OxaVec3 w = A - P;
    const float a = Dot(u, u);
    const float b = Dot(u, d);
    const float c = Dot(d, d);
    const float e = Dot(u, w);
    const float f = Dot(d, w);
    const float fDenominator = a * c - b * b;
    if (a <= 0.0f)
        s = 0.0f;
    else if (fDenominator > 1e-12f * a * c)
        s = std::clamp((b * f - c * e) / fDenominator, 0.0f, 1.0f);
    else
        s = 0.0f; // parallel: any point of the segment is as near
    const OxaVec3 Q = A + u * s;
    const float t = c > 0.0f ? Dot(Q - P, d) / c : 0.0f;
    const OxaVec3 R = P + d * t;
    return Dot(Q - R, Q - R);
}
} // namespace

std::vector<float> CBranchNode::ComputeSpineRangeSizes(size_t n, float a, float b, float c, float d, float e,
                                                       int& nFirst)
{
    std::vector<float> vecSizes;
    nFirst = 0;
    if (n == 0)
        return vecSizes;
    const int g = SpineIndexAtFraction(a, n);
    const int h = SpineIndexAtFraction(b, n);
    nFirst = g;
    if (h < g)
        return vecSizes;
    if (h == g)
    {
        vecSizes.push_back(e);
        return vecSizes;
    }
    for (int k = 0; k <= h - g; ++k)
    {
        const float fRatio = static_cast<float>(k) / static_cast<float>(h - g);
        vecSizes.push_back(std::pow(fRatio, c * 10.0f) * (e - d) + d);
    }
    return vecSizes;
}

bool CBranchNode::CanBend() const
{
    return SupportsBending();
}

bool CBranchNode::SupportsBending() const
{
    return HasEditableGeometry();
}

bool CBranchNode::GetBendSpinePoint(float fPosition, float fOffset, OxaVec3& vecPoint) const
{
    return GetSpinePointAtFraction(fPosition, static_cast<int>(fOffset), vecPoint);
}

bool CBranchNode::GetSpinePointAtFraction(float x, int k, OxaVec3& vecPoint) const
{
    const std::vector<SFrameVertex>& vecSpine = m_sSkin.m_vecRings;
    const size_t n = vecSpine.size();
    if (n == 0)
        return false;
    const float fIndex = std::isfinite(x) ? std::trunc(x * static_cast<float>(n - 1) + 0.5f) : 0.0f;
    const float fClamped = std::clamp(fIndex + static_cast<float>(k), 0.0f, static_cast<float>(n - 1));
    vecPoint = vecSpine[static_cast<size_t>(fClamped)].m_vecPosition;
    return true;
}

float CBranchNode::GetBendParameterNearRay(const OxaVec3& vecOrigin, const OxaVec3& vecDirection) const
{
    return FindSpineParameterNearLine(vecOrigin, vecOrigin + vecDirection);
}

float CBranchNode::FindSpineParameterNearLine(const OxaVec3& A, const OxaVec3& B) const
{
    const size_t nPoints = m_vecSpine.size();
    if (nPoints < 2)
        return 0.0f;
    const OxaVec3 d = B - A;
    const size_t nSegments = nPoints - 1;
    bool bFound = false;
    size_t nBest = 0;
    float fBest = 0.0f;
    float fBestS = 0.0f;
    for (size_t i = 0; i < nSegments; ++i)
    {
        float s = 0.0f;
        const float fDistance =
            SegmentLineDistance2(m_vecSpine[i].m_vecPosition, m_vecSpine[i + 1].m_vecPosition, A, d, s);
        if (!std::isfinite(fDistance))
            continue;
        if (!bFound || fDistance < fBest)
        {
            bFound = true;
            fBest = fDistance;
            nBest = i;
            fBestS = s;
        }
    }
    if (!bFound)
        return 0.0f;
    if (nBest + 1 == nSegments)
        return 1.0f;
    const OxaVec3 PC = m_vecSpine[nBest].m_vecPosition;
    const float fLength = (m_vecSpine[nBest + 1].m_vecPosition - PC).Length();
    if (!(fLength > 0.0f))
        return 0.0f;
    // |Q - P_C| / |P_C+1 - P_C| is the closest point's parameter along the segment.
    return (static_cast<float>(nBest) + fBestS) / static_cast<float>(nSegments);
}

void CBranchNode::ApplyBend(const OxaVec3& vecTarget, const OxaVec3& vecPlanePoint, bool bFirstStep, bool bStretch,
                            float fRangeStart, float fRangeEnd, float fCurvature)
{
    AddBendAtFraction(fRangeStart, fRangeEnd, fCurvature, bStretch, vecTarget, vecPlanePoint, bFirstStep);
}

void CBranchNode::ApplyTwist(bool bFirstStep, float fRangeStart, float fRangeEnd, float fAmount, float fCurvature)
{
    AddBendEntry(fRangeStart, fRangeEnd, fCurvature, fAmount, bFirstStep);
}

void CBranchNode::StartBendStep()
{
    if (g_pSysApp != nullptr)
        g_pSysApp->SaveUndoState(this, "Bend", false);
    if (m_pEditData == nullptr)
        m_pEditData = new SNodeEditData;
    SNodeEditData& sData = *m_pEditData;
    // Bends kept for redo give way to the new one.
    const size_t nKeep = static_cast<size_t>(std::max(sData.m_nCurrentBendIndex, 0));
    if (sData.m_vecBends.size() > nKeep)
        sData.m_vecBends.resize(nKeep);
}

void CBranchNode::AddBendAtFraction(float fPivot, float fGrab, float fCurvature, bool bShift, const OxaVec3& vecP,
                                    const OxaVec3& vecQ, bool bNewDrag)
{
    SNodeEditData* pData = m_pEditData;
    const bool bReuse = !bNewDrag && pData != nullptr && !pData->m_vecBends.empty() && [&]() {
        const SFreehandBend& sLast = pData->m_vecBends.back();
        return !sLast.m_bTwist && sLast.m_fPivot == fPivot && sLast.m_fGrab == fGrab &&
               sLast.m_fCurvature == fCurvature && sLast.m_bShift == bShift && sLast.m_vecBendPos == vecP &&
               sLast.m_vecStartPos == m_vecPos &&
               pData->m_nCurrentBendIndex == static_cast<int32_t>(pData->m_vecBends.size());
    }();
    if (!bReuse)
    {
        StartBendStep();
        pData = m_pEditData;
        const size_t n = m_vecSpine.size();
        const int i = SpineIndexAtFraction(fPivot, n);
        if (n < 2 || i < 0 || static_cast<size_t>(i) + 1 >= n)
            return;
        SFreehandBend sBend;
        sBend.m_fPivot = fPivot;
        sBend.m_fGrab = fGrab;
        sBend.m_fCurvature = fCurvature;
        sBend.m_bShift = bShift;
        // The node's frame with its third axis along the pivot's segment: the grab offset is kept in it, so
        // that a bend replays the same way when an earlier edit turns the spine.
        OxaMatrix3 matPivot = m_matFrame;
        OxaVec3 vecSegment =
            m_vecSpine[static_cast<size_t>(i) + 1].m_vecPosition - m_vecSpine[static_cast<size_t>(i)].m_vecPosition;
        if (vecSegment.Length() > 0.0f)
            RotateFrameTowards(matPivot.GetColumn(2), vecSegment.Normalized(), matPivot);
        sBend.m_matPivotWhenApplied = matPivot;
        sBend.m_matPivotInverseWhenApplied = matPivot;
        sBend.m_matPivotInverseWhenApplied.Invert();
        sBend.m_vecPivotPosWhenApplied = m_vecSpine[static_cast<size_t>(i)].m_vecPosition;
        sBend.m_vecBendPos = vecP;
        sBend.m_vecStartPos = m_vecPos;
        pData->m_vecBends.push_back(sBend);
    }
    pData->m_nCurrentBendIndex = static_cast<int32_t>(pData->m_vecBends.size());
    pData->m_vecBends.back().m_vecGrabAtBend = vecQ;
    InvalidateGeometry();
}

void CBranchNode::AddBendEntry(float fPivot, float fGrab, float fCurvature, float fTwist, bool bNewDrag)
{
    SNodeEditData* pData = m_pEditData;
    // Later steps of one drag change the twist of the entry the drag made.
    const bool bReuse = !bNewDrag && pData != nullptr && !pData->m_vecBends.empty() &&
                        pData->m_vecBends.back().m_bTwist && pData->m_vecBends.back().m_fPivot == fPivot &&
                        pData->m_vecBends.back().m_fGrab == fGrab &&
                        pData->m_vecBends.back().m_fCurvature == fCurvature &&
                        pData->m_nCurrentBendIndex == static_cast<int32_t>(pData->m_vecBends.size());
    if (!bReuse)
    {
        StartBendStep();
        pData = m_pEditData;
        const size_t n = m_vecSpine.size();
        const int i = SpineIndexAtFraction(fPivot, n);
        if (n < 2 || i < 0 || static_cast<size_t>(i) + 1 >= n)
            return;
        SFreehandBend sBend;
        sBend.m_fPivot = fPivot;
        sBend.m_fGrab = fGrab;
        sBend.m_fCurvature = fCurvature;
        sBend.m_bTwist = true;
        pData->m_vecBends.push_back(sBend);
    }
    pData->m_nCurrentBendIndex = static_cast<int32_t>(pData->m_vecBends.size());
    pData->m_vecBends.back().m_fTwist = fTwist;
    InvalidateGeometry();
}

void CBranchNode::DrawBendRange(bool bCurrent, float fStart, float fEnd, float fCurvature, int nWidth, int nSegments)
{
    DrawSpineRange(fStart, fEnd, fCurvature, static_cast<float>(nWidth), static_cast<float>(nSegments), bCurrent);
}

void CBranchNode::DrawSpineRange(float a, float b, float c, float d, float e, bool bLine) const
{
    const size_t n = m_vecSpine.size();
    int g = 0;
    const std::vector<float> vecSizes = ComputeSpineRangeSizes(n, a, b, c, d, e, g);
    if (vecSizes.empty())
        return;
    const auto point = [&](size_t k) {
        const OxaVec3& p = m_vecSpine[std::min(static_cast<size_t>(g) + k, n - 1)].m_vecPosition;
        glVertex3f(p.x, p.y, p.z);
    };
    if (bLine)
    {
        glBegin(GL_LINE_STRIP);
        for (size_t k = 0; k < vecSizes.size(); ++k)
            point(k);
        glEnd();
    }
    for (size_t k = 0; k < vecSizes.size(); ++k)
    {
        glPointSize(std::max(vecSizes[k], 1.0f));
        glBegin(GL_POINTS);
        point(k);
        glEnd();
    }
}

void CBranchNode::GetBendRangePoints(float fStart, float fEnd, std::vector<OxaVec3>& vecPoints) const
{
    CollectSpineSegments(vecPoints, fStart, fEnd);
}

void CBranchNode::CollectSpineSegments(std::vector<OxaVec3>& vecPoints, float a, float b) const
{
    const size_t n = m_vecSpine.size();
    if (n < 2)
        return;
    const int nLast = static_cast<int>(n - 1);
    const int nFrom = std::max(SpineIndexAtFraction(a, n), 0);
    const int nTo = SpineIndexAtFraction(b, n);
    for (int i = nFrom; i < nTo && i < nLast; ++i)
    {
        vecPoints.push_back(m_vecSpine[static_cast<size_t>(i)].m_vecPosition);
        vecPoints.push_back(m_vecSpine[static_cast<size_t>(i) + 1].m_vecPosition);
    }
}

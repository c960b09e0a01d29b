// A hand-drawn SubDiv node: its working record, and the raw spine laid along the drawn control points. The drawn
// shape is carried onto the node's placement, sampled as a chain of whole cubic segments, resampled evenly and then
// walked point by point with the relative turns of the drawn frames, so that forces and perturbance still act.
#include "nodes/SubDivNode/SubDivNode.h"

#include "forces/ControlPoint.h"
#include "nodes/SubDivNode/SubDivFrameTurns.h"
#include "nodes/core/HandDrawnData.h"
#include "nodes/core/NodeEdit.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/RandomTable.h"
#include "oxacommon/StrokeConversion.h"

#include <algorithm>
#include <cmath>

SSubDivHandDrawn::~SSubDivHandDrawn()
{
    for (CControlPoint* pPoint : m_vecControlPoints)
        delete pPoint;
}

namespace
{
// A frame as three rows, and its product with another: row i of W x F is the sum over m of W[i][m] row m of F.
struct SSubDivDrawnRows
{
        OxaVec3 r[3];
};

SSubDivDrawnRows SubDivDrawnRowsOf(const OxaMatrix3& matFrame)
{
    return {{SubDivFrame::Row(matFrame, 0), SubDivFrame::Row(matFrame, 1), SubDivFrame::Row(matFrame, 2)}};
}

OxaMatrix3 SubDivDrawnMatrixOf(const SSubDivDrawnRows& sRows)
{
    return OxaMatrix3::FromColumns(sRows.r[0], sRows.r[1], sRows.r[2]);
}

float SubDivDrawnComponent(const OxaVec3& v, int m)
{
    return m == 0 ? v.x : m == 1 ? v.y : v.z;
}

SSubDivDrawnRows SubDivDrawnProduct(const SSubDivDrawnRows& W, const SSubDivDrawnRows& F)
{
    SSubDivDrawnRows sOut;
    for (int i = 0; i < 3; ++i)
    {
        // Row i of W holds W[i][0..2] as its x, y, z.
        sOut.r[i] = OxaVec3(0.0f, 0.0f, 0.0f);
        for (int m = 0; m < 3; ++m)
            sOut.r[i] += F.r[m] * SubDivDrawnComponent(W.r[i], m);
    }
    return sOut;
}

// The inverse of a frame of orthonormal rows: its transpose, as rows.
SSubDivDrawnRows SubDivDrawnTranspose(const SSubDivDrawnRows& F)
{
    SSubDivDrawnRows sOut;
    for (int i = 0; i < 3; ++i)
        sOut.r[i] = OxaVec3(SubDivDrawnComponent(F.r[0], i), SubDivDrawnComponent(F.r[1], i),
                            SubDivDrawnComponent(F.r[2], i));
    return sOut;
}

void SubDivDrawnOrthonormalize(SSubDivDrawnRows& F)
{
    OrthonormalizeAxes(F.r[0], F.r[1], F.r[2]);
}

// The angle in degrees between two unit vectors (180 when opposite).
float SubDivDrawnAngle(const OxaVec3& a, const OxaVec3& b)
{
    const float fCos = Dot(a, b);
    if (fCos >= 1.0f)
        return 0.0f;
    return fCos <= -1.0f ? 180.0f : std::acos(fCos) * SubDivFrame::c_fDegreesPerRadian;
}
} // namespace

void CSubDivNode::ComputeHandDrawnSpine()
{
    if (m_pHandDrawn == nullptr)
        return;
    SHandDrawnData& sRecord = *m_pHandDrawn;
    const std::vector<OxaVec3>& vecDrawn = sRecord.TransformedControlPoints;
    if (vecDrawn.size() < 2)
        return;
    if (m_pSubDivHandDrawn == nullptr)
        m_pSubDivHandDrawn = new SSubDivHandDrawn();
    SSubDivHandDrawn& sWork = *m_pSubDivHandDrawn;

    // Set-up: the placement tilted by the start angle, the drawing scale, the drawn points in world space.
    const float fStartAngle =
        std::clamp(180.0f * GetNodeEffectiveFloat(*this, eSubDivRecordSpineStartAngle), 0.0f, 180.0f);
    sWork.m_matPlacement = m_matFrame;
    SubDivFrame::TiltFrame(sWork.m_matPlacement, fStartAngle);
    const float fDrawingScale = sRecord.m_fStartSizeScalar != 0.0f ? sRecord.m_fStartSizeScalar : 1.0f;
    const float fScale = GetEffectiveSizeScalar() / fDrawingScale;
    const bool bOffsets = sRecord.ControlPointOffsets.size() == vecDrawn.size();
    const SSubDivDrawnRows sPlacement = SubDivDrawnRowsOf(sWork.m_matPlacement);
    sWork.m_vecWorldPoints.resize(vecDrawn.size());
    for (size_t i = 0; i < vecDrawn.size(); ++i)
    {
        const OxaVec3 p = bOffsets ? vecDrawn[i] + sRecord.ControlPointOffsets[i] : vecDrawn[i];
        sWork.m_vecWorldPoints[i] =
            m_vecPos + (sPlacement.r[0] * p.x + sPlacement.r[1] * p.y + sPlacement.r[2] * p.z) * fScale;
    }

    // The samples along the whole cubic segments (points past the last whole segment are not read), then evenly
    // respaced by arc length. The count comes from stored values: it is capped.
    const int64_t nWanted = IntWithEdit(eSubDivRecordSegmentsAccuracy);
    if (nWanted > c_nMaxRawSpinePoints)
        g_pSysApp->Print("<warning>%s: \"Segments:Accuracy\" %lld is more than %d; %d points are used.\n",
                         GetName().c_str(), static_cast<long long>(nWanted), c_nMaxRawSpinePoints,
                         c_nMaxRawSpinePoints);
    const int64_t nSamples = std::clamp<int64_t>(nWanted, 0, c_nMaxRawSpinePoints);
    // One sample has no parameter to spread over: it counts as none.
    std::vector<OxaVec3> vecSamples(nSamples >= 2 ? static_cast<size_t>(nSamples) : 0);
    if (!vecSamples.empty())
        EvaluateControlPointChain(sWork.m_vecWorldPoints, vecSamples);
    m_fLength = ResamplePolyline(vecSamples, sWork.m_vecSamples, -1);
    const size_t N = sWork.m_vecSamples.size();
    m_fRadius = ComputeRadius();
    if (N < 2)
    {
        m_fLength = 0.0f;
        m_vecRawSpine.clear();
        sRecord.bSpineBuilt = 1;
        return;
    }
    const std::vector<OxaVec3>& S = sWork.m_vecSamples;

    // The frames of the drawn spine, each from the one before: the side row kept from flipping where the bend
    // changes side. Then the relative turns from each to the next.
    std::vector<SSubDivDrawnRows> T(N);
    SSubDivDrawnRows F = SubDivDrawnRowsOf(OxaMatrix3());
    for (size_t k = 0; k + 1 < N; ++k)
    {
        const OxaVec3 d = (S[k + 1] - S[k]).Normalized();
        const OxaVec3 c = F.r[2];
        SSubDivDrawnRows Tk = F;
        if (d.Length() > 0.0f && c.Length() > 0.0f && SubDivDrawnAngle(c.Normalized(), d) >= 0.001f)
        {
            Tk.r[2] = d;
            Tk.r[1] = Cross(d, c).Normalized();
            Tk.r[0] = Cross(Tk.r[1], d).Normalized();
            if (k >= 1 && SubDivDrawnAngle(Tk.r[0], T[k - 1].r[0].Normalized()) > 90.0f)
            {
                Tk.r[0] = -Tk.r[0];
                Tk.r[1] = -Tk.r[1];
            }
        }
        T[k] = Tk;
        F = Tk;
    }
    T[N - 1] = T[N - 2];
    sWork.m_matStartFrame = SubDivDrawnMatrixOf(T[0]);
    const SSubDivDrawnRows sIdentity = SubDivDrawnRowsOf(OxaMatrix3());
    std::vector<SSubDivDrawnRows> W(N, sIdentity);
    for (size_t k = 1; k + 1 < N; ++k)
    {
        W[k] = SubDivDrawnProduct(T[k], SubDivDrawnTranspose(T[k - 1]));
        SubDivDrawnOrthonormalize(W[k]);
    }

    // Perturbance: on this path the jink chance is the frequency itself, and there is no jink spacing.
    uint32_t uiStreamA = 0;
    uint32_t uiStreamB = 0;
    GetStreamStarts(IntWithEdit(eSubDivRecordSpinePerturbanceSeed), uiStreamA, uiStreamB);
    float fJinkChance = 0.0f;
    float fJinkAngle = 0.0f;
    float fDisturbanceAngle = 0.0f;
    if (GetNodeEffectiveBool(*this, eSubDivRecordSpinePerturbanceEnabled))
    {
        fJinkChance = GetNodeEffectiveFloat(*this, eSubDivRecordSpinePerturbanceJinkFrequency);
        fJinkAngle = 90.0f * GetNodeEffectiveFloat(*this, eSubDivRecordSpinePerturbanceJinkAmount);
        fDisturbanceAngle = 45.0f * GetNodeEffectiveFloat(*this, eSubDivRecordSpinePerturbanceDisturbance);
    }
    m_fJinkChance = fJinkChance;
    const float fRoll = GetNodeEffectiveFloat(*this, eSubDivRecordSpineRoll);
    const float fRollStart = ProfileValue(eSubDivRecordSpineRoll, 0.0f);

    // The walk.
    m_vecRawSpine.resize(N);
    OxaVec3 P = m_vecPos;
    OxaMatrix3 matF = sWork.m_matStartFrame;
    const OxaVec3 X = SubDivFrame::Row(matF, 2);
    const OxaVec3 Q = SubDivFrame::Row(m_matFrame, 2);
    const bool bForces = !m_aForces.empty();
    for (size_t k = 0; k < N; ++k)
    {
        const float t = static_cast<float>(k) / static_cast<float>(N - 1);
        SFrameVertex& sPoint = m_vecRawSpine[k];
        sPoint.m_vecPosition = P;
        float j = 0.0f;
        const float r = RandomTableDraw(uiStreamA);
        if (r < ProfileValue(eSubDivRecordSpinePerturbanceJinkFrequency, t) * fJinkChance)
            j = ProfileValue(eSubDivRecordSpinePerturbanceJinkAmount, t) * fJinkAngle;
        if (bForces)
        {
            OxaVec3 v = SubDivFrame::Row(matF, 2) + SumSpineForces(sWork.m_matStartFrame, P, t, matF, X, Q);
            v.Normalize();
            SubDivFrame::TurnFrameTowards(matF, v);
        }
        SetSpinePointFrame(sPoint, matF);

        const float e = ProfileValue(eSubDivRecordSpinePerturbanceDisturbance, t);
        const float b1 = RandomTableDraw(uiStreamB);
        const float a1 = RandomTableDraw(uiStreamA);
        const float fTheta1 = (2.0f * a1 - 1.0f) * j + (2.0f * b1 - 1.0f) * fDisturbanceAngle * e;
        if (fTheta1 != 0.0f)
            SubDivFrame::TurnRows(matF, 0, 2, -fTheta1);
        const float b2 = RandomTableDraw(uiStreamB);
        const float a2 = RandomTableDraw(uiStreamA);
        const float fTheta2 = (2.0f * a2 - 1.0f) * j + e * (2.0f * b2 - 1.0f) * fDisturbanceAngle;
        if (fTheta2 != 0.0f)
            SubDivFrame::TurnRows(matF, 1, 2, fTheta2);

        // The frame follows the drawn bend, then steps as far as the drawn samples are apart.
        matF = SubDivDrawnMatrixOf(SubDivDrawnProduct(W[k], SubDivDrawnRowsOf(matF)));
        const float fStep = k + 1 < N ? (S[k + 1] - S[k]).Length() : 0.0f;
        P = P + SubDivFrame::Row(matF, 2) * fStep;
    }
    m_auiStreamCursors[0] = uiStreamA;
    m_auiStreamCursors[1] = uiStreamB;

    // The frames rebuilt along the walked points, each from the side row of the one before, then rolled.
    for (size_t k = 0; k + 1 < N; ++k)
    {
        SFrameVertex& sPoint = m_vecRawSpine[k];
        if (k == 0)
        {
            sPoint.m_vecAxisA = sPoint.m_vecAxisA.Normalized();
            sPoint.m_vecAxisB = sPoint.m_vecAxisB.Normalized();
            sPoint.m_vecAxisC = sPoint.m_vecAxisC.Normalized();
        }
        else
        {
            sPoint.m_vecAxisC = (m_vecRawSpine[k + 1].m_vecPosition - sPoint.m_vecPosition).Normalized();
            sPoint.m_vecAxisB = Cross(sPoint.m_vecAxisC, m_vecRawSpine[k - 1].m_vecAxisA).Normalized();
            sPoint.m_vecAxisA = Cross(sPoint.m_vecAxisB, sPoint.m_vecAxisC).Normalized();
        }
        if (fRoll != 0.0f)
        {
            OxaMatrix3 matRolled = SpinePointFrame(sPoint);
            SubDivFrame::RollFrame(matRolled, 180.0f * fRoll *
                                                  (ProfileValue(eSubDivRecordSpineRoll,
                                                                static_cast<float>(k) / static_cast<float>(N - 1)) -
                                                   fRollStart));
            SetSpinePointFrame(sPoint, matRolled);
        }
    }
    const SFrameVertex& sBeforeLast = m_vecRawSpine[N - 2];
    m_vecRawSpine[N - 1].m_vecAxisA = sBeforeLast.m_vecAxisA;
    m_vecRawSpine[N - 1].m_vecAxisB = sBeforeLast.m_vecAxisB;
    m_vecRawSpine[N - 1].m_vecAxisC = sBeforeLast.m_vecAxisC;

    if (!sWork.m_vecControlPoints.empty() || IsSelected())
        BuildControlPoints();
    sRecord.bSpineBuilt = 1;
}

// The hand-drawn spine of a branch: the drawn control points carried into the scene, sampled as a chain of
// cubic Bezier segments, resampled evenly, framed, and grown along the drawn turns under the forces and the
// collision tests of procedural growth.
#include "nodes/BranchNode/BranchNode.h"

#include "forces/ForceObject.h"
#include "forces/ObstructionContext.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchGrowth.h"
#include "nodes/BranchNode/BranchPropertyIndex.h"
#include "nodes/BranchNode/GrowthCollision.h"
#include "nodes/BranchNode/HandDrawnWork.h"
#include "nodes/BranchNode/ObstructionSceneOwner.h"
#include "nodes/BranchNode/SpineFrame.h"
#include "nodes/BranchNode/SubDAttachment.h"
#include "nodes/core/HandDrawnData.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/StrokeConversion.h"

#include <algorithm>
#include <cmath>

namespace
{
// Beyond this many samples a drawn curve is sampled no finer: the sample count comes from stored values.
constexpr int c_nHandDrawnMaxSamples = 1000000;

bool IsFiniteVector(const OxaVec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Turns the frame so its third axis lands on the direction, about their common normal; nothing at fMinDegrees
// or less, a half turn (about the first axis) for opposite directions.
void TurnHandDrawnFrame(OxaMatrix3& matFrame, const OxaVec3& vecDirection, float fMinDegrees)
{
    // Equal directions and zero lengths leave the frame alone. The negated length test also stops
    // a NaN length, which a plain "less or equal" test would let through.
    const OxaVec3 vecAxisC = matFrame.GetColumn(2);
    const float fLengths = vecAxisC.Length() * vecDirection.Length();
    if (!(fLengths > 0.0f))
        return;
    const float fCos = Dot(vecAxisC, vecDirection) / fLengths;
    if (fCos >= 1.0f)
        return;
    // Opposite directions have a zero cross product and so no common normal, which is why the
    // frame's own first axis serves. Handling both ends here also keeps rounding such as 1.0000001
    // away from acos.
    if (fCos <= -1.0f)
    {
        RotateFrameAboutAxis(matFrame, matFrame.GetColumn(0).Normalized(), 180.0f);
        return;
    }
    const float fDegrees = std::acos(fCos) * 57.29577951308232f;
    OxaVec3 vecAxis = Cross(vecAxisC, vecDirection);
    if (fDegrees <= fMinDegrees || !(vecAxis.Length() > 0.0f))
        return;
    RotateFrameAboutAxis(matFrame, vecAxis.Normalized(), fDegrees);
}

// The frame turned half a turn about its own third axis: its first two axes reversed.
void HalfTurnHandDrawnFrame(OxaMatrix3& matFrame)
{
    // The first six entries are the first two axes, three values each. Reversing both rather than
    // one keeps the handedness of the frame.
    for (int k = 0; k < 6; ++k)
        matFrame.m[k] = -matFrame.m[k];
}

// The columns made orthonormal in order (a column of zero length becomes zero).
void OrthonormalizeHandDrawnTurn(OxaMatrix3& matTurn)
{
    OxaVec3 a = matTurn.GetColumn(0);
    OxaVec3 b = matTurn.GetColumn(1);
    OxaVec3 c = matTurn.GetColumn(2);
    OrthonormalizeAxes(a, b, c);
    const OxaVec3 av[3] = {a, b, c};
    for (int k = 0; k < 3; ++k)
    {
        matTurn.m[3 * k] = av[k].x;
        matTurn.m[3 * k + 1] = av[k].y;
        matTurn.m[3 * k + 2] = av[k].z;
    }
}
} // namespace

// Builds one frame per sample, and the turns that lead from frame to frame. With four samples,
// frames 0 to 2 come from the segments and frame 3 repeats frame 2; turn 1 leads from frame 0 to 1
// and turn 2 from frame 1 to 2. Turns 0 and 3 keep the default matrix. Fewer than two samples give
// default frames and turns only.
void BuildHandDrawnFrames(const std::vector<OxaVec3>& vecSamples, const OxaMatrix3& matScene,
                          const std::vector<float>& vecTwist, std::vector<OxaMatrix3>& vecFrames,
                          std::vector<OxaMatrix3>& vecTurns)
{
    const size_t m = vecSamples.size();
    vecFrames.assign(m, OxaMatrix3());
    vecTurns.assign(m, OxaMatrix3());
    if (m < 2)
        return;
    // The running frame follows the curve untwisted; each stored frame may take a half turn to stay on the
    // side of the one before, then its twist.
    OxaMatrix3 F = matScene;
    // The side test below needs an earlier frame, so the first stored frame keeps this half turn.
    HalfTurnHandDrawnFrame(F);
    for (size_t k = 0; k + 1 < m; ++k)
    {
        // Coincident samples give a zero direction, which TurnHandDrawnFrame ignores, so the
        // running frame carries over.
        OxaVec3 d = vecSamples[k + 1] - vecSamples[k];
        if (d.Length() > 0.0f)
            d.Normalize();
        TurnHandDrawnFrame(F, d, 0.001f);
        // Half turn and twist go onto a copy. On F itself the twist of one sample would add to
        // that of the next, while the twist values are totals from the start of the curve.
        OxaMatrix3 matK = F;
        if (k >= 1 && Dot(matK.GetColumn(0), vecFrames[k - 1].GetColumn(0)) < 0.0f)
            HalfTurnHandDrawnFrame(matK);
        const float fTwist = k < vecTwist.size() ? vecTwist[k] : 0.0f;
        if (fTwist != 0.0f)
            RotateFrameAboutAxis(matK, matK.GetColumn(2).Normalized(), fTwist);
        vecFrames[k] = matK;
    }
    vecFrames[m - 1] = vecFrames[m - 2];
    for (size_t k = 0; k + 2 < m; ++k)
    {
        OxaMatrix3 matInverse = vecFrames[k];
        matInverse.Invert();
        // The turn is expressed in the axes of frame k: frame k multiplied by it gives frame k +
        // 1. GrowHandDrawnSpine can therefore apply it to a frame that forces have already bent.
        OxaMatrix3 matTurn = MultiplyMatrix3x3(matInverse, vecFrames[k + 1]);
        OrthonormalizeHandDrawnTurn(matTurn);
        vecTurns[k + 1] = matTurn;
    }
}

void CBranchNode::GetSpinePoints(std::vector<OxaVec3>& vecPoints) const
{
    vecPoints.clear();
    vecPoints.reserve(m_vecSpine.size());
    for (const SFrameVertex& sPoint : m_vecSpine)
        vecPoints.push_back(sPoint.m_vecPosition);
}

void CBranchNode::GetSpinePointsWithParameters(std::vector<OxaVec3>& vecPoints, std::vector<float>& vecParameters) const
{
    vecPoints.clear();
    vecParameters.clear();
    vecPoints.reserve(m_vecSpine.size());
    vecParameters.reserve(m_vecSpine.size());
    // The distance along the chain, which a trim at a distance cuts at.
    for (const SFrameVertex& sPoint : m_vecSpine)
    {
        vecPoints.push_back(sPoint.m_vecPosition);
        vecParameters.push_back(sPoint.m_fDistance);
    }
}

OxaMatrix3 CBranchNode::GetRollMatrix() const
{
    OxaMatrix3 matRoll;
    // The property counts in half turns: 0.5 gives 90 degrees about the Y axis.
    const float fRoll = GetEffectiveFloat(BranchProperty::eSpineRoll) * 180.0f;
    if (fRoll != 0.0f)
        matRoll.RotateY(fRoll);
    return matRoll;
}

// Prepares everything the growth needs, then calls GrowHandDrawnSpine. The scene matrix, origin,
// samples and first frame pass through m_pHandDrawnWork; only the turns are handed over as an
// argument. With fewer than two control points it returns before changing anything, so an earlier
// spine stays.
void CBranchNode::ComputeHandDrawnSpine(bool /*bParentIsMesh*/)
{
    using namespace BranchProperty;
    if (m_pHandDrawn == nullptr || m_pHandDrawn->TransformedControlPoints.size() < 2)
        return;
    const SHandDrawnData& sRecord = *m_pHandDrawn;
    // A curve that cannot give a spine leaves the node without one, never with NaN frames or positions.
    auto fnNoSpine = [this]() {
        ResetGeometry();
        EmptySkinRecords();
        m_fReportedLength = 0.0f;
    };

    const OxaMatrix3 M = MultiplyMatrix3x3(m_matFrame, GetRollMatrix());
    const OxaVec3 o = m_vecPos + TransformByMatrix3x3(sRecord.m_vecOffset, M);
    if (m_pHandDrawnWork == nullptr)
        m_pHandDrawnWork = new SHandDrawnWork();
    SHandDrawnWork& sWork = *m_pHandDrawnWork;
    sWork.m_matScene = M;
    sWork.m_vecSceneOrigin = o;
    sWork.m_nWeldStartIndex = 0;

    const CNode* pParent = GetParentNode();
    const float fSize = pParent != nullptr ? pParent->GetEffectiveSizeScalar() : 1.0f;
    // The drawing follows the parent's size relative to the stored start size: a parent at 3 with
    // a stored 2 scales the curve by 1.5. A stored zero counts as 1 to avoid the division.
    const float s = fSize / (sRecord.m_fStartSizeScalar != 0.0f ? sRecord.m_fStartSizeScalar : 1.0f);
    const size_t n = sRecord.TransformedControlPoints.size();
    // Offsets apply only when there is exactly one for each control point; otherwise the whole
    // list is ignored.
    const bool bOffsets = sRecord.ControlPointOffsets.size() == n;
    sWork.m_vecSceneControlPoints.resize(n);
    bool bFinite = std::isfinite(s) && IsFiniteVector(o);
    for (const float f : M.m)
        bFinite = bFinite && std::isfinite(f);
    for (size_t i = 0; i < n; ++i)
    {
        OxaVec3 c = sRecord.TransformedControlPoints[i];
        if (bOffsets)
            c += sRecord.ControlPointOffsets[i];
        // Scaled before the origin is added, so a change of size stretches the curve about its
        // start and does not move the start.
        sWork.m_vecSceneControlPoints[i] = TransformByMatrix3x3(c, M) * s + o;
        bFinite = bFinite && IsFiniteVector(sWork.m_vecSceneControlPoints[i]);
    }
    // Coincident control points draw no curve; evaluated, they would leave a length of rounding noise.
    bool bSpread = false;
    // Only the control points the curve can use are compared; a different one beyond that count
    // would not give the curve any length.
    for (size_t i = 1; i < UsableControlPointCount(n) && !bSpread; ++i)
        bSpread = sWork.m_vecSceneControlPoints[i] != sWork.m_vecSceneControlPoints[0];
    if (!bFinite || !bSpread)
    {
        fnNoSpine();
        return;
    }

    if (m_pGrowth != nullptr)
    {
        // m_matGrown becomes the turn that carries the node's third axis onto the rolled one.
        // Parallel or opposite axes give no axis to turn about and leave it at the default.
        m_pGrowth->m_matStart = M;
        m_pGrowth->m_matAxis = m_matFrame;
        m_pGrowth->m_matGrown = OxaMatrix3();
        const OxaVec3 a = m_matFrame.GetColumn(2);
        const OxaVec3 b = M.GetColumn(2);
        const float fLengths = a.Length() * b.Length();
        const float fCos = fLengths > 0.0f ? Dot(a, b) / fLengths : 1.0f;
        const OxaVec3 vecAxis = Cross(a, b);
        if (fCos < 1.0f && vecAxis.Length() > 0.0f)
        {
            const float fDegrees = std::acos(std::max(fCos, -1.0f)) * 57.29577951308232f;
            if (fDegrees > 0.001f)
                m_pGrowth->m_matGrown.RotateAboutAxis(vecAxis.Normalized(), fDegrees);
        }
    }

    // Summed in 64 bits so that large stored values cannot overflow before the clamp. An accuracy
    // of 20 with 100 drawn points asks for 320 samples. The lower limit of 2 keeps the division by
    // m - 1 below valid.
    const int64_t nWanted = static_cast<int64_t>(GetEffectiveInt(eSegmentsAccuracy)) +
                            3 * static_cast<int64_t>(sRecord.HandDrawnPoints.size());
    int m = static_cast<int>(std::clamp<int64_t>(nWanted, 2, c_nHandDrawnMaxSamples));
    if (nWanted > c_nHandDrawnMaxSamples && g_pSysApp != nullptr)
        g_pSysApp->Print("<warning>Hand-drawn branch '%s' asks for %lld spine samples; %d are used.\n",
                         GetName().c_str(), static_cast<long long>(nWanted), c_nHandDrawnMaxSamples);
    std::vector<OxaVec3> vecSamples(static_cast<size_t>(m));
    EvaluateControlPointChain(sWork.m_vecSceneControlPoints, vecSamples);
    const float fLength = ResamplePolyline(vecSamples, sWork.m_vecSamples, -1);
    // Written as a negated comparison so that a NaN length is refused too. The sample count must
    // equal m, because the twists are laid out for m samples.
    if (!(fLength > 0.0f) || !std::isfinite(fLength) || sWork.m_vecSamples.size() != static_cast<size_t>(m))
    {
        fnNoSpine();
        return;
    }
    m_fSpineLength = m_fReportedLength = fLength;

    std::vector<float> vecTwist(static_cast<size_t>(m), 0.0f);
    // Only the change since the start of the curve becomes twist, at 5 degrees per unit: a value 3
    // above the start gives 15 degrees, and the first sample gets none. The roll at the start is
    // already in the scene matrix.
    const float r0 = EvaluatePropertyCurve(eSpineRoll, 0.0f);
    for (int k = 0; k < m; ++k)
    {
        vecTwist[static_cast<size_t>(k)] =
            (EvaluatePropertyCurve(eSpineRoll, static_cast<float>(k) / static_cast<float>(m - 1)) - r0) * 5.0f;
        if (!std::isfinite(vecTwist[static_cast<size_t>(k)]))
        {
            fnNoSpine();
            return;
        }
    }
    std::vector<OxaMatrix3> vecFrames;
    std::vector<OxaMatrix3> vecTurns;
    BuildHandDrawnFrames(sWork.m_vecSamples, M, vecTwist, vecFrames, vecTurns);
    // The turns are relative, so the growth also needs this frame to start from.
    sWork.m_matFirstFrame = vecFrames[0];

    GrowHandDrawnSpine(vecTurns);
    // Control points are rebuilt after the growth, and only if they already exist or the node is
    // selected.
    if (!sWork.m_vecControlPoints.empty() || IsSelected())
        BuildControlPoints();
    m_pHandDrawn->bSpineBuilt = 1;
}

// Walks the samples, placing a point, bending the frame by the forces, applying the drawn turn and
// stepping on by the sample distance. Because it replays turns and lengths rather than sample
// positions, a bend at one point swings the rest of the curve with it; without forces the walk
// follows the drawn shape.
void CBranchNode::GrowHandDrawnSpine(const std::vector<OxaMatrix3>& vecTurns)
{
    using namespace BranchProperty;
    m_vecSpine.clear();
    m_fStopFraction = -1.0f;
    if (m_pHandDrawnWork == nullptr || m_pHandDrawn == nullptr)
        return;
    SHandDrawnWork& sWork = *m_pHandDrawnWork;
    const std::vector<OxaVec3>& vecSamples = sWork.m_vecSamples;
    const int n = static_cast<int>(vecSamples.size());
    // The loop reads one turn for each sample, and t divides by n - 1.
    if (n < 2 || vecTurns.size() != vecSamples.size())
        return;
    ComputeStartRadius();

    OxaVec3 p = UsesSubDAttachment() ? m_pSubDAttachment->m_vecStart : sWork.m_vecSceneOrigin;
    OxaMatrix3 F = sWork.m_matFirstFrame;

    SGrowthCollisionState sCollision;
    sCollision.m_nKeepAction = GetEffectiveChoice(eObstructionKeepAction);
    SObstructionContext sObstruction;
    // Declared before the setup, so the early returns below also release the scene.
    SObstructionSceneOwner sceneOwner(sObstruction);
    bool bNotReady = false;
    CForceObject* pFirstObstruction = SetupObstructionScene(sObstruction, false, bNotReady);
    if (bNotReady)
    {
        ResetGeometry();
        return;
    }
    // Noted now because the question is asked again after the scene has been released.
    const bool bObstructionScene = sObstruction.m_pSuperscene != nullptr;

    SHandDrawnData& sRecord = *m_pHandDrawn;
    if (sRecord.m_bMeasureRoll)
    {
        // Measures the signed angle from the frame's first axis to the reference. With the first
        // axis along X, the third along Z and the reference along -Y, the normal points along -Z,
        // against the third axis, so 90 degrees becomes -90.
        const OxaVec3 a = F.GetColumn(0);
        const OxaVec3 b = sRecord.m_vecRollReference;
        const float fLengths = a.Length() * b.Length();
        float fAngle = 0.0f;
        if (fLengths > 0.0f)
        {
            const float fCos = Dot(a, b) / fLengths;
            fAngle = fCos >= 1.0f ? 0.0f : (fCos <= -1.0f ? 180.0f : std::acos(fCos) * 57.29577951308232f);
            const OxaVec3 vecNormal = Cross(a, b);
            if (vecNormal.Length() > 0.0f && Dot(F.GetColumn(2), vecNormal) < 0.0f)
                fAngle = -fAngle;
        }
        // The level-0 skin clears the flag once it is built on the measured roll.
        sRecord.m_fRollAngle = fAngle;
    }
    const float fRollAngle = std::isfinite(sRecord.m_fRollAngle) ? sRecord.m_fRollAngle : 0.0f;

    const size_t nForces = m_aForces.size();
    m_vecSpine.resize(static_cast<size_t>(n));
    // Kept outside the loop: the last point has no next sample and reuses the step before it.
    float fStep = 0.0f;
    for (int d = 0; d < n; ++d)
    {
        const float t = static_cast<float>(d) / static_cast<float>(n - 1);
        SFrameVertex& sPoint = m_vecSpine[static_cast<size_t>(d)];
        sPoint.m_vecPosition = p;
        // Without forces neither bending nor collision tests run. Once the branch is pruned both
        // stop, and the remaining points follow the drawn turns alone.
        const bool bTests = nForces > 0 && !sCollision.m_bPruned;
        if (bTests)
        {
            const OxaVec3 vecDirection = F.GetColumn(2);
            // The pull starts as the current direction, so forces bend the growth rather than
            // replace it.
            OxaVec3 vecPull = vecDirection;
            for (size_t j = 0; j < nForces; ++j)
            {
                const SNodeForce& sEntry = m_aForces[j];
                // Skipped entries still count in j, which must stay the force's own index for the
                // behavior lookup.
                if (sEntry.pForce == nullptr || !IsForceActiveOnNode(sEntry, *this))
                    continue;
                const float fStrength = EvaluateNodeCurveValue(sEntry, *this, t, -1.0f);
                OxaVec3 vecForce(0.0f, 0.0f, 0.0f);
                EvaluateForces(sEntry.pForce, false, 2, m_vecPos, F, p, fStrength, F, vecDirection, vecDirection,
                               vecForce, FindForceBehavior(m_pGenerator, j, sEntry.pForce));
                vecPull += vecForce;
            }
            // Forces that exactly cancel the direction leave a zero pull, which cannot be
            // normalized; the frame then stays.
            if (vecPull.Length() > 0.0f)
            {
                TurnFrameToward(F, vecPull.Normalized());
                // F is carried through the whole walk, so it is made orthonormal again after a
                // turn before rounding can build up.
                OxaVec3 a = F.GetColumn(0);
                OxaVec3 b = F.GetColumn(1);
                OxaVec3 c = F.GetColumn(2);
                OrthonormalizeAxes(a, b, c);
                F = OxaMatrix3();
                for (int k = 0; k < 3; ++k)
                {
                    const OxaVec3& v = k == 0 ? a : (k == 1 ? b : c);
                    F.m[3 * k] = v.x;
                    F.m[3 * k + 1] = v.y;
                    F.m[3 * k + 2] = v.z;
                }
            }
        }
        // The roll goes onto a copy. Left in F it would add up from point to point: 10 degrees
        // over 50 points would become 500.
        OxaMatrix3 matPoint = F;
        if (fRollAngle != 0.0f)
            RotateFrameAboutAxis(matPoint, matPoint.GetColumn(2).Normalized(), fRollAngle);
        SetSpinePointFrame(sPoint, matPoint);

        // Applied after the point's frame is stored. Turn d brings F to drawn frame d, so the step
        // leaves along drawn segment d; at d = 0 the turn is the default matrix and F is still the
        // first frame.
        F = MultiplyMatrix3x3(F, vecTurns[static_cast<size_t>(d)]);
        if (d + 1 < n)
            fStep = (vecSamples[static_cast<size_t>(d + 1)] - vecSamples[static_cast<size_t>(d)]).Length();
        const OxaVec3 vecCurrent = F.GetColumn(2);
        // The collision stage shares the outcome handling of procedural growth; code 4 removes the branch
        // and ends the growth here (the scene owner releases the obstruction scene).
        if (bTests && !RunGrowthCollisionStage(sCollision, sObstruction, pFirstObstruction, d, n, t, fStep, p,
                                               vecCurrent, F))
            return;
        // Reads the axis from F again instead of using vecCurrent, so a change the collision stage
        // makes to F takes effect in this step.
        p = p + F.GetColumn(2) * fStep;
    }
    sceneOwner.Release();
    // A branch that is not kept ends here, before the final frames and the late noise.
    if (bObstructionScene && !KeepGrownBranch(sCollision, false))
        return;

    // Frames transported along the final point-to-point directions; the last repeats the one before it.
    OxaMatrix3 matTransport = SpinePointFrame(m_vecSpine[0]);
    for (int d = 0; d + 1 < n; ++d)
    {
        OxaVec3 vecDirection =
            m_vecSpine[static_cast<size_t>(d + 1)].m_vecPosition - m_vecSpine[static_cast<size_t>(d)].m_vecPosition;
        // Two points in the same place give no direction, so the frame is passed on unturned.
        if (vecDirection.Length() > 0.0f)
            TurnFrameToward(matTransport, vecDirection.Normalized());
        SetSpinePointFrame(m_vecSpine[static_cast<size_t>(d)], matTransport);
    }
    SetSpinePointFrame(m_vecSpine[static_cast<size_t>(n - 1)], SpinePointFrame(m_vecSpine[static_cast<size_t>(n - 2)]));

    // The noise size follows the spine length: a length of 200 with an amount of 0.5 gives 10. A
    // zero or negative result skips the noise.
    const float fLate = m_fSpineLength * 0.1f * GetEffectiveFloat(eSpineLateAmount);
    if (fLate > 0.0f)
        ApplyLateNoise(fLate);
}

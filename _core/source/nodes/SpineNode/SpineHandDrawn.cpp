// The spine node's hand-drawn spine: its start rotation, switching between generated and drawn, the control
// points the view shows and the artist drags, and the drawn curve turned into the main path, which the
// generated path's stepping then walks so that disturbance, forces and collisions still act on it.
//
// A frame's three axes are called X, Y and Z (Z along the spine), as in SpinePath.cpp.
#include "nodes/SpineNode/SpineNode.h"

#include "forces/ControlPoint.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/HandDrawnWork.h"
#include "nodes/BranchNode/SpineFrame.h"
#include "nodes/ControlPointChain.h"
#include "nodes/SpineNode/SpineNodeTemplate.h"
#include "nodes/core/HandDrawnData.h"
#include "nodes/core/NodeEditPropertySet.h"
#include "oxacommon/OxaFormat.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/StrokeConversion.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float c_fDrawnRadiansPerDegree = 0.017453292f;
constexpr float c_fDrawnDegreesPerRadian = 57.295776f;
const OxaVec3 c_vecDrawnWorldUp(0.0f, 0.0f, 1.0f);

// The angle in degrees, 0 to 180, without a sign. A zero vector gives 0, and the cosine is clamped
// because rounding can push it just past 1, where acos returns NaN.
float DrawnAngleBetween(const OxaVec3& a, const OxaVec3& b)
{
    const float fLengths = a.Length() * b.Length();
    if (!(fLengths > 0.0f))
        return 0.0f;
    return std::acos(std::clamp(Dot(a, b) / fLengths, -1.0f, 1.0f)) * c_fDrawnDegreesPerRadian;
}

// Turns the frame about its own Z axis: X' = cos a X + sin a Y, Y' = -sin a X + cos a Y.
void DrawnTurnAboutZ(OxaMatrix3& matFrame, float fDegrees)
{
    // At 90 degrees the new X is the old Y and the new Y is the old X reversed; Z is untouched.
    const float c = std::cos(fDegrees * c_fDrawnRadiansPerDegree);
    const float s = std::sin(fDegrees * c_fDrawnRadiansPerDegree);
    const OxaVec3 x = matFrame.GetColumn(0);
    const OxaVec3 y = matFrame.GetColumn(1);
    matFrame = OxaMatrix3::FromColumns(x * c + y * s, x * -s + y * c, matFrame.GetColumn(2));
}

// The two-candidate turn of the start frame: about Z by plus or minus fFactor times the angle between X and
// the reference's direction in the plane across Z, keeping the candidate whose X lies nearer the reference.
void DrawnAlignAboutZ(OxaMatrix3& matFrame, const OxaVec3& vecReference, float fFactor)
{
    const OxaVec3 z = matFrame.GetColumn(2);
    const OxaVec3 vecAcross = Cross(z, vecReference);
    // A reference along Z has no direction in the plane across it, so the frame is left as it is.
    if (!(vecAcross.Length() > 0.0f))
        return;
    const OxaVec3 vecInPlane = Cross(vecAcross.Normalized(), z).Normalized();
    // The angle has no sign, so both turns are tried. With X 30 degrees off and a factor of 1, one
    // candidate lands on the in-plane direction and the other ends 60 degrees away; a factor of
    // 0.5 leaves 15 or 45.
    const float fTheta = DrawnAngleBetween(matFrame.GetColumn(0), vecInPlane);
    OxaMatrix3 matFirst = matFrame;
    OxaMatrix3 matSecond = matFrame;
    DrawnTurnAboutZ(matFirst, fFactor * fTheta);
    DrawnTurnAboutZ(matSecond, -fFactor * fTheta);
    matFrame = DrawnAngleBetween(matSecond.GetColumn(0), vecReference) <
                       DrawnAngleBetween(matFirst.GetColumn(0), vecReference)
                   ? matSecond
                   : matFirst;
}

// The axes made orthonormal in the order X, Y, Z.
OxaMatrix3 DrawnOrthonormalized(const OxaMatrix3& mat)
{
    OxaVec3 a = mat.GetColumn(0);
    OxaVec3 b = mat.GetColumn(1);
    OxaVec3 c = mat.GetColumn(2);
    OrthonormalizeAxes(a, b, c);
    return OxaMatrix3::FromColumns(a, b, c);
}

bool IsDrawnPointFinite(const OxaVec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
} // namespace

// The rotation from the drawing's axes to the node's: the start angle about X, then the roll about
// Y. BuildControlPoints and ComputeHandDrawnSpine both multiply it onto m_matFrame, which keeps
// the shown points on the curve.
OxaMatrix3 CSpineNode::GetHandDrawnProfile()
{
    // The properties count in half turns: a value of 0.5 is 90 degrees.
    const float p = GetNodeEffectiveFloat(*this, eSpineRecordSpineStartAngle) * 180.0f * c_fDrawnRadiansPerDegree;
    const float q = GetNodeEffectiveFloat(*this, eSpineRecordSpineRoll) * 180.0f * c_fDrawnRadiansPerDegree;
    const float cp = std::cos(p);
    const float sp = std::sin(p);
    const float cq = std::cos(q);
    const float sq = std::sin(q);
    // Rows of Ma and Mr; the answer is Mr x Ma, stored axis by axis.
    const float a[3][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, cp, -sp}, {0.0f, sp, cp}};
    const float r[3][3] = {{cq, 0.0f, sq}, {0.0f, 1.0f, 0.0f}, {-sq, 0.0f, cq}};
    OxaMatrix3 mat;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            mat.m[3 * i + j] = r[i][0] * a[0][j] + r[i][1] * a[1][j] + r[i][2] * a[2][j];
    return mat;
}

// Switches the perturbance off in the given property list. A list too short to hold it, or with a
// null entry there, is left alone.
void CSpineNode::PrepareHandDrawnGenerator(const std::vector<OxaProperty*>& vecProperties)
{
    OxaProperty* pPerturbance = static_cast<size_t>(eSpineRecordSpinePerturbance) < vecProperties.size()
                                    ? vecProperties[eSpineRecordSpinePerturbance]
                                    : nullptr;
    if (pPerturbance != nullptr && pPerturbance->GetClampedBool())
        pPerturbance->SetClampedInt(0);
}

// The spine's own part runs before the base class switches: turning on adjusts the spine
// properties, turning off frees the work cache and its control points.
float CSpineNode::SetHandDrawn(bool bOn, const OxaVec3& vecStart, const OxaMatrix3& matFrame, float fSize)
{
    if (bOn)
        KeepDrawnSpineShape(*this, eSpineRecordSpinePerturbance, eSpineRecordSpineRoll);
    else
        FreeHandDrawnWork();
    return CNode::SetHandDrawn(bOn, vecStart, matFrame, fSize);
}

int CSpineNode::ClearHandDrawn()
{
    CNode::ClearHandDrawn();
    FreeHandDrawnWork();
    m_uiSpineFlags &= static_cast<uint8_t>(~c_uSpineGenerated);
    // While a document loads or a snapshot is restored, the property values come from there and
    // must not be overwritten.
    if (!g_pSysApp->IsLoadingDocument() && !g_pSysApp->IsRestoringSnapshot())
    {
        // Without edit properties there is nothing to reset, and a perturbance already at 0 is not
        // written again.
        if (OxaProperty* pPerturbance =
                m_pNodeEditProperties != nullptr ? GetRecordEditProperty(eSpineRecordSpinePerturbance) : nullptr)
            if (pPerturbance->GetInt() != 0)
                pPerturbance->SetInt(0);
        SyncForcePropertyFlags();
    }
    return 1;
}

void CSpineNode::FreeHandDrawnWork()
{
    if (m_pHandDrawnWork == nullptr)
        return;
    // The model lists the control points: they leave it before the cache frees them.
    if (!m_pHandDrawnWork->m_vecControlPoints.empty())
        if (CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr)
            pModel->RemoveControlPoints(this, true);
    delete m_pHandDrawnWork;
    m_pHandDrawnWork = nullptr;
    // Cleared last, because taking the points out can raise this flag, and no cache is left to
    // rebuild for.
    m_bRebuildControlPoints = false;
}

void CSpineNode::UpdateHandDrawnStartFrame()
{
    CNode::UpdateHandDrawnStartFrame();
    if (m_pHandDrawnWork == nullptr)
        return;
    SHandDrawnWork& sWork = *m_pHandDrawnWork;
    // All of this was worked out from the old start frame. With the scene points empty,
    // BuildControlPoints uses the node's present transform instead of the stored m_matScene.
    sWork.m_vecSceneControlPoints.clear();
    sWork.m_vecSamples.clear();
    // The objects stay with the model, which frees them.
    sWork.m_vecControlPoints.clear();
    sWork.m_matFirstFrame = OxaMatrix3();
    sWork.m_matScene = OxaMatrix3();
    m_bRebuildControlPoints = false;
    m_anEditIndex[ePlacementEditPosition] = -1;
    m_anEditIndex[ePlacementEditRotation] = -1;
}

// The path thinned out: a point is kept when it lies more than 0.1 from the last one kept. Points
// at 0, 0.06, 0.12, 0.18 and 0.25 on a line give 0, 0.12 and 0.25. The first is always kept; the
// last may be dropped.
void CSpineNode::GetAttachedHandDrawnPoints(std::vector<OxaVec3>& vecPoints) const
{
    vecPoints.clear();
    const std::vector<SFrameVertex>& vecPath = m_avecSpinePoints[0];
    for (const SFrameVertex& sPoint : vecPath)
        if (vecPoints.empty() || (sPoint.m_vecPosition - vecPoints.back()).Length() > 0.1f)
            vecPoints.push_back(sPoint.m_vecPosition);
}

// The main path without the thinning of GetAttachedHandDrawnPoints.
void CSpineNode::GetSpinePoints(std::vector<OxaVec3>& vecPoints) const
{
    vecPoints.clear();
    for (const SFrameVertex& sPoint : m_avecSpinePoints[0])
        vecPoints.push_back(sPoint.m_vecPosition);
}

// Brings the control point objects in line with the record: one for each transformed control
// point, placed by the same transform and scale ComputeHandDrawnSpine uses. A node that is not
// drawn, or is deleted, gets none.
void CSpineNode::BuildControlPoints()
{
    if (m_pHandDrawn == nullptr || TestState(c_uiStateDeleted))
        return;
    if (m_pHandDrawnWork == nullptr)
        m_pHandDrawnWork = new SHandDrawnWork();
    SHandDrawnData& sRecord = *m_pHandDrawn;
    SHandDrawnWork& sWork = *m_pHandDrawnWork;
    m_bRebuildControlPoints = false;
    const size_t n = sRecord.TransformedControlPoints.size();
    // The offsets are dropped only when neither the objects nor the offsets match the number of
    // points. If the offsets alone do not match, the points are shown at rest, see bOffsets.
    if (sWork.m_vecControlPoints.size() != n && sRecord.ControlPointOffsets.size() != n)
        sRecord.ControlPointOffsets.assign(n, OxaVec3(0.0f, 0.0f, 0.0f));
    // The callback below indexes the styles by point, so the list must have n entries; new ones
    // start at 0.
    sRecord.ControlPointStyles.resize(n, 0);

    const OxaMatrix3 R = MultiplyMatrix3x3(m_matFrame, GetHandDrawnProfile());
    // A stored size of 0 counts as 1, as it is a divisor. A curve drawn at size 2 on a node now at
    // size 3 is shown 1.5 times as large.
    const float fDrawingScale = sRecord.m_fStartSizeScalar != 0.0f ? sRecord.m_fStartSizeScalar : 1.0f;
    const float s = GetEffectiveSizeScalar() / fDrawingScale;
    const OxaVec3 vecOrigin = m_vecPos;
    OxaVec3 vecStartOffset(0.0f, 0.0f, 0.0f);
    const SSpinePart* pMain = !m_vecLods.empty() ? m_vecLods.front().m_apParts[0].get() : nullptr;
    // ComputeGeometry moves the mesh back by the sink along the second point's Z axis; the same
    // offset lets the points follow it.
    if (pMain != nullptr && pMain->m_vecPoints.size() >= 2)
        vecStartOffset = SpinePointFrame(pMain->m_vecPoints[1]).GetColumn(2) * -GetScaledSink();
    // Drags are expressed in the curve transform of the last path, as the points were placed.
    const OxaMatrix3 matCurve = sWork.m_vecSceneControlPoints.empty() ? R : sWork.m_matScene;
    OxaMatrix3 matCurveInverse = matCurve;
    matCurveInverse.Invert();
    // The lower limit of 0 keeps the bounds in order, as std::clamp requires.
    const int nStyleMax = std::max(0, static_cast<int>(CControlPoint::eStyleSmooth));
    const bool bOffsets = sRecord.ControlPointOffsets.size() == n;

    CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    MakeControlPointObjects(*this, pModel, sWork.m_vecControlPoints, n, [&](size_t i, CControlPoint& point) {
        const OxaVec3 c = sRecord.TransformedControlPoints[i];
        // The rest position leaves out the artist's drag. The drag is added in the drawing's own
        // axes, before rotation and scale, so it turns and grows with the node: an offset of 1 at
        // a scale of 1.5 moves the point 1.5 in the scene.
        const OxaVec3 vecRest = vecOrigin + TransformByMatrix3x3(c, R) * s;
        const OxaVec3 vecDrawn =
            bOffsets ? vecOrigin + TransformByMatrix3x3(c + sRecord.ControlPointOffsets[i], R) * s : vecRest;
        point.SetOwner(0, this);
        point.SetIndex(static_cast<int>(i));
        point.SetName(FormatString("cp.%d", static_cast<int>(i)));
        point.SetPosition(vecDrawn, vecDrawn, vecRest);
        // The limited style is written back to the record, so an out-of-range value does not
        // survive.
        sRecord.ControlPointStyles[i] = std::clamp(sRecord.ControlPointStyles[i], 0, nStyleMax);
        point.SetStyle(sRecord.ControlPointStyles[i]);
        point.SetStartFrames(sRecord.m_matStart, matCurve, matCurveInverse);
        point.SetOffset(vecStartOffset);
        point.SetActive(true);
    });
    LinkControlPointChain(sWork.m_vecControlPoints);
    // Taking the old points out of the model asked for this rebuild.
    m_bRebuildControlPoints = false;
}

// Deletes the objects, unlike UpdateHandDrawnStartFrame, which only forgets them. The flag makes
// the next ComputeHandDrawnSpine create them again; with no points to remove it stays as it was.
void CSpineNode::RemoveControlPoints()
{
    if (m_pHandDrawnWork == nullptr || m_pHandDrawnWork->m_vecControlPoints.empty())
        return;
    for (CControlPoint* pPoint : m_pHandDrawnWork->m_vecControlPoints)
        delete pPoint;
    m_pHandDrawnWork->m_vecControlPoints.clear();
    m_bRebuildControlPoints = true;
}

float CSpineNode::GetNewCurveFit() const
{
    return GetNodeEffectiveFloat(*this, eSpineRecordHandDrawnNewCurveFit);
}

int CSpineNode::GetNewControlPointStyle() const
{
    return GetNodeEffectiveOption(*this, eSpineRecordHandDrawnNewControlPointStyle);
}

float CSpineNode::GetResampleCurveFitScalar() const
{
    // A negative scalar counts as 0; GetNewCurveFit passes its value on unlimited.
    return std::max(0.0f, GetNodeEffectiveFloat(*this, eSpineRecordHandDrawnResampleCurveFitScalar));
}

int CSpineNode::GetResampleControlPointStyle() const
{
    return GetNodeEffectiveOption(*this, eSpineRecordHandDrawnResampleControlPointStyle);
}

// Reads the first vertex of the main skin with its pick index, and the X axis of the first sample
// point. Without a branch skin the arguments keep what the caller put in them, so they need values
// beforehand.
void CSpineNode::GetSpineEnd(OxaVec3& vecEnd, float& fU, OxaVec3& vecDirection) const
{
    const SSpinePart* pMain = !m_vecLods.empty() ? m_vecLods.front().m_apParts[0].get() : nullptr;
    const CSkin* pSkin = pMain != nullptr ? pMain->m_pBranchSkin.get() : nullptr;
    if (pSkin == nullptr || pSkin->m_uiNumVertices == 0)
        return;
    const OxaVec4& P = pSkin->m_pVertices[0].in_vPosition;
    vecEnd = OxaVec3(P.x, P.y, P.z);
    fU = static_cast<float>(pSkin->m_pVertices[0].in_vPickIndex);
    if (!pMain->m_vecPoints.empty())
        vecDirection = SpinePointFrame(pMain->m_vecPoints.front()).GetColumn(0);
}

void CSpineNode::GetSpineCurveData(int nPart, std::vector<OxaVec3>& vecControl, std::vector<OxaVec3>& vecPositions,
                                   std::vector<float>& vecRadii, std::vector<OxaMatrix3>& vecFrames) const
{
    vecControl.clear();
    vecPositions.clear();
    vecRadii.clear();
    vecFrames.clear();
    // Parts 1 and 2 are the forks and are answered only for a bifurcated spine; otherwise all four
    // lists stay empty.
    if (nPart < 0 || nPart > 2 || (nPart > 0 && (m_uiSpineFlags & c_uSpineBifurcated) == 0))
        return;
    const SSpinePart* pPart = !m_vecLods.empty() ? m_vecLods.front().m_apParts[nPart].get() : nullptr;
    if (pPart != nullptr)
        for (const SFrameVertex& sPoint : pPart->m_vecPoints)
        {
            vecPositions.push_back(sPoint.m_vecPosition);
            vecRadii.push_back(sPoint.m_fRadius);
            vecFrames.push_back(SpinePointFrame(sPoint));
        }
    const std::vector<SFrameVertex>& vecPath = m_avecSpinePoints[nPart];
    if (vecPath.empty())
        return;
    std::vector<OxaVec3> vecStroke;
    vecStroke.reserve(vecPath.size());
    for (const SFrameVertex& sPoint : vecPath)
        vecStroke.push_back(sPoint.m_vecPosition);
    std::vector<int> vecIndices;
    // Reduces the path to control points; vecIndices tells which path point each belongs to.
    ConvertStrokeToControlPoints(vecIndices, vecControl, vecStroke, 0, false, 1.0f);
    for (const int nIndex : vecIndices)
        if (nIndex >= 0 && static_cast<size_t>(nIndex) < vecPath.size())
        {
            // The control points' radii and frames follow those of the samples in the same lists.
            // With 10 samples and 4 indices there are 10 positions but 14 radii and 14 frames, the
            // last 4 with the fixed radius of 5.
            vecRadii.push_back(5.0f);
            vecFrames.push_back(SpinePointFrame(vecPath[static_cast<size_t>(nIndex)]));
        }
}

// Carries the start frame along the points, turning it at each segment just enough to follow, then
// aligning and twisting it. vecFrames[k] belongs to the segment from k to k + 1, and vecTurns[k]
// leads from frame k - 1 to frame k. Twists are in degrees and add up, because the same frame is
// carried on.
void CSpineNode::TransportHandDrawnFrames(const std::vector<OxaVec3>& vecPoints, const OxaMatrix3& matStart,
                                          float fAlignment, const std::vector<float>& vecTwist,
                                          std::vector<OxaMatrix3>& vecFrames, std::vector<OxaMatrix3>& vecTurns)
{
    const size_t n = vecPoints.size();
    vecFrames.assign(n, matStart);
    vecTurns.assign(n, OxaMatrix3());
    // A single point has no segment: its frame is the start frame and its turn stays at the
    // default.
    if (n < 2)
        return;
    OxaMatrix3 F = matStart;
    bool bAligned = false;
    for (size_t k = 0; k + 1 < n; ++k)
    {
        const OxaVec3 vecStep = vecPoints[k + 1] - vecPoints[k];
        // Coincident points give no direction, and below a thousandth of a degree the axis to turn
        // about is mostly rounding noise; the frame is then carried on unchanged.
        if (vecStep.Length() > 0.0f && DrawnAngleBetween(F.GetColumn(2), vecStep) >= 0.001f)
            TurnFrameToward(F, vecStep.Normalized());
        // An X more than 90 degrees from the previous one means the frame has flipped; half a turn
        // about Z brings it back, or the surface would twist between two rings.
        if (k > 0 && DrawnAngleBetween(F.GetColumn(0), vecFrames[k - 1].GetColumn(0)) > 90.0f)
            DrawnTurnAboutZ(F, 180.0f);
        // An X already on world +Z needs no aligning. Once bAligned is set, k is at least 1, so
        // the frame before exists.
        if (fAlignment != 0.0f && DrawnAngleBetween(F.GetColumn(0), c_vecDrawnWorldUp) > 0.001f)
        {
            // The first aligning segment turns towards world +Z; the later ones keep to the one before.
            if (!bAligned)
                DrawnAlignAboutZ(F, c_vecDrawnWorldUp, fAlignment);
            else
                DrawnAlignAboutZ(F, vecFrames[k - 1].GetColumn(0), 1.0f);
            bAligned = true;
        }
        const float fTwist = k < vecTwist.size() ? vecTwist[k] : 0.0f;
        if (fTwist != 0.0f)
            DrawnTurnAboutZ(F, fTwist);
        vecFrames[k] = F;
    }
    // The last point starts no segment and repeats the frame before it, so the last turn is no
    // rotation.
    vecFrames[n - 1] = vecFrames[n - 2];
    for (size_t k = 0; k + 1 < n; ++k)
    {
        // The turn T with F(k) T = F(k + 1): it acts in the frame's own axes, as the stepping applies it.
        OxaMatrix3 matInverse = DrawnOrthonormalized(vecFrames[k]);
        matInverse.Invert();
        // Made orthonormal again because the stepping multiplies these turns one after another,
        // and small errors would grow along the spine.
        vecTurns[k + 1] = DrawnOrthonormalized(MultiplyMatrix3x3(matInverse, DrawnOrthonormalized(vecFrames[k + 1])));
    }
}

// Turns the drawn control points into the main path: scene positions, samples, frames and turns,
// which WalkGeneratedSpine then steps through. Without a record or with too few points the old
// path stays; a curve that is not finite, has no length or gets no samples removes the spine.
void CSpineNode::ComputeHandDrawnSpine()
{
    if (m_pHandDrawn == nullptr)
        return;
    const SHandDrawnData& sRecord = *m_pHandDrawn;
    const size_t nControl = sRecord.TransformedControlPoints.size();
    // Only whole cubic segments are read: fewer than one leaves the node's previous path.
    const size_t nUsable = UsableControlPointCount(nControl);
    if (nControl < 2 || nUsable < 4)
        return;
    if (m_pHandDrawnWork == nullptr)
        m_pHandDrawnWork = new SHandDrawnWork();
    SHandDrawnWork& sWork = *m_pHandDrawnWork;

    // The curve transform and the scale at which the curve is shown.
    const OxaMatrix3 M = MultiplyMatrix3x3(m_matFrame, GetHandDrawnProfile());
    // Kept for BuildControlPoints, which has to express drags in the transform the points were
    // placed with.
    sWork.m_matScene = M;
    const float fDrawingScale = sRecord.m_fStartSizeScalar != 0.0f ? sRecord.m_fStartSizeScalar : 1.0f;
    const float k = GetEffectiveSizeScalar() / fDrawingScale;

    // The transport starts from the parent's frame at the attachment.
    OxaMatrix3 matParent;
    // Without a parent, or when the parent cannot evaluate the place, the transport starts from
    // the default matrix.
    if (CNode* pParent = GetParentNode())
    {
        OxaVec3 vecAttach;
        OxaMatrix3 matAttach;
        float fDistance = 0.0f;
        float fRadius = 0.0f;
        OxaMatrix3 matFrame;
        if (pParent->EvaluateFrame(m_nAnchorIndex, vecAttach, matFrame, matAttach, fDistance,
                                   GetClampedStartPercent(), GetAngleWithEdit(), fRadius, nullptr, m_uiSeedId,
                                   m_pGenerator, 1))
            matParent = matFrame;
    }

    const bool bOffsets = sRecord.ControlPointOffsets.size() == nControl;
    sWork.m_vecSceneControlPoints.resize(nControl);
    // The scale and every scene point must be finite; a single bad one would spread through the
    // whole resampled curve.
    bool bFinite = std::isfinite(k);
    for (size_t i = 0; i < nControl; ++i)
    {
        OxaVec3 c = sRecord.TransformedControlPoints[i];
        if (bOffsets)
            c += sRecord.ControlPointOffsets[i];
        sWork.m_vecSceneControlPoints[i] = m_vecPos + TransformByMatrix3x3(c, M) * k;
        bFinite = bFinite && IsDrawnPointFinite(sWork.m_vecSceneControlPoints[i]);
    }
    // Coincident control points draw no curve; evaluated, they would leave a length of rounding noise.
    bool bSpread = false;
    // Stops at the first point that differs from the start; only the points the curve uses are
    // compared.
    for (size_t i = 1; i < nUsable && !bSpread; ++i)
        bSpread = sWork.m_vecSceneControlPoints[i] != sWork.m_vecSceneControlPoints[0];
    if (!bFinite || !bSpread)
    {
        RemoveSpine();
        return;
    }

    // The sample count: "Segments:Accuracy" with no lower bound; 0 or less gives no path.
    const int64_t nAccuracy = GetNodeEffectiveInt(*this, eSpineRecordSegmentsAccuracy);
    if (nAccuracy <= 0)
    {
        RemoveSpine();
        return;
    }
    // Limited while still 64 bits wide, so the conversion to int cannot overflow.
    const int nPoints = static_cast<int>(std::min<int64_t>(nAccuracy, c_nMaxSpinePoints));
    if (nAccuracy > c_nMaxSpinePoints)
        g_pSysApp->Print("<warning>%s: \"Segments:Accuracy\" %lld is more than %d; %d points are used.\n",
                         GetName().c_str(), static_cast<long long>(nAccuracy), c_nMaxSpinePoints, c_nMaxSpinePoints);
    std::vector<OxaVec3>& vecResampled = sWork.m_vecSamples;
    float fLength = 0.0f;
    // One sample is just the start point, with length 0; the step length below is then 0 too.
    if (nPoints == 1)
        vecResampled.assign(1, sWork.m_vecSceneControlPoints.front());
    else
    {
        // The samples are first taken along the curve, then ResamplePolyline lays nPoints points
        // on their polyline and returns its length.
        std::vector<OxaVec3> vecSamples(static_cast<size_t>(nPoints));
        EvaluateControlPointChain(sWork.m_vecSceneControlPoints, vecSamples);
        fLength = ResamplePolyline(vecSamples, vecResampled, nPoints);
        // A curve of no length grows nothing, as a spine of length 0 does.
        if (!(fLength > 0.0f) || !std::isfinite(fLength) || vecResampled.size() != static_cast<size_t>(nPoints))
        {
            vecResampled.clear();
            RemoveSpine();
            return;
        }
    }
    m_fTotalLength = m_fLength = fLength;

    // The frames along the drawn curve and the turns between them.
    std::vector<float> vecTwist(static_cast<size_t>(nPoints), 0.0f);
    const float fRollStart = EvaluateSpineProfile(eSpineRecordSpineRoll, 0.0f);
    // The twist is the roll profile's change since the start, times 5, in degrees per segment: a
    // profile of 0.2 at the start and 0.5 here gives 1.5. A constant roll gives none. The test for
    // more than one point also guards the division.
    for (int j = 0; j < nPoints && nPoints > 1; ++j)
        vecTwist[static_cast<size_t>(j)] =
            (EvaluateSpineProfile(eSpineRecordSpineRoll, static_cast<float>(j) / static_cast<float>(nPoints - 1)) -
             fRollStart) *
            5.0f;
    std::vector<OxaMatrix3> vecFrames;
    std::vector<OxaMatrix3> vecTurns;
    TransportHandDrawnFrames(vecResampled, matParent, GetNodeEffectiveFloat(*this, eSpineRecordSpineAlignment),
                             vecTwist, vecFrames, vecTurns);
    sWork.m_matFirstFrame = vecFrames.front();

    // A drawn spine never forks.
    m_nBifurcationIndex = -1;
    m_uiSpineFlags &= static_cast<uint8_t>(~(c_uSpineBifurcated | c_uSpineBifurcationDrawn));
    // The fork paths go too, or those of an earlier generated spine would remain beside the drawn
    // one.
    for (std::vector<SFrameVertex>& vecPoints : m_avecSpinePoints)
        vecPoints.clear();
    std::fill(std::begin(m_afCutParam), std::end(m_afCutParam), -1.0f);
    std::fill(std::begin(m_anStopIndex), std::end(m_anStopIndex), -1);

    const float fRadius = ComputeStartRadius();
    m_fStartRadius = fRadius;
    // A negative value at the profile's end would give a negative radius, so the tip stops at 0.
    m_fTipRadius = std::max(fRadius * EvaluateSpineProfile(eSpineRecordBranchRadius, 1.0f), 0.0f);
    PrepareSpineSteps();
    ComputeWeldLength();
    m_fRoll = GetNodeEffectiveFloat(*this, eSpineRecordSpineRoll);
    m_fRollStart = fRollStart;

    // The roll the drawing asked to measure: the start frame's X against the reference, signed about Z.
    if (m_pHandDrawn->m_bMeasureRoll)
    {
        // Only the angle is measured here. The request stays set until ComputeGeometry has built
        // the rings and clears it.
        const OxaVec3 x = sWork.m_matFirstFrame.GetColumn(0).Normalized();
        const OxaVec3& r = m_pHandDrawn->m_vecRollReference;
        const float fLengths = x.Length() * r.Length();
        float fAngle = 0.0f;
        if (fLengths > 0.0f)
        {
            const float fCos = Dot(x, r) / fLengths;
            // Rounding can take the cosine past 1 or -1, where acos gives NaN; those cases are
            // answered directly.
            fAngle = fCos >= 1.0f ? 0.0f : (fCos <= -1.0f ? 180.0f : std::acos(fCos) * c_fDrawnDegreesPerRadian);
        }
        const OxaVec3 vecNormal = Cross(x, r);
        const OxaVec3 z = sWork.m_matFirstFrame.GetColumn(2);
        // With X along (1, 0, 0) and Z up, a reference of (0, 1, 0) gives 90 and (0, -1, 0) gives
        // -90. Parallel vectors have no cross product and keep 0 or 180.
        if (vecNormal.Length() > 0.0f && z.Length() > 0.0f && Dot(vecNormal, z) < 0.0f)
            fAngle = -fAngle;
        m_pHandDrawn->m_fRollAngle = fAngle;
    }

    // The stepping of the generated path, the drawn turns and step lengths in place of the uniform step.
    std::vector<float> vecSteps(static_cast<size_t>(nPoints), 0.0f);
    // Entry i is the distance from point i to the next; the last stays 0 because nothing follows
    // it.
    for (int i = 0; i + 1 < nPoints; ++i)
        vecSteps[static_cast<size_t>(i)] =
            (vecResampled[static_cast<size_t>(i + 1)] - vecResampled[static_cast<size_t>(i)]).Length();
    m_nPointCount = nPoints;
    m_fStepLength = nPoints > 1 ? fLength / static_cast<float>(nPoints - 1) : 0.0f;
    m_matStartFrame = sWork.m_matFirstFrame;
    // When the walk fails, the spine is not marked as built and the control points are not
    // refreshed.
    if (!WalkGeneratedSpine(&vecTurns, &vecSteps))
        return;
    ResolveBreaksAndForks();
    // Shown points follow the new path; a selected node gets its points.
    if (!sWork.m_vecControlPoints.empty() || m_bRebuildControlPoints || IsSelected())
        BuildControlPoints();
    m_pHandDrawn->bSpineBuilt = 1;
}

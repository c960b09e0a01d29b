// The branch's side of hand drawing: switching a node to and from a drawn spine, the control-point objects the
// view shows and the artist drags, the settings the drawing tool reads, the spine as a sketch, the generator's
// length taken from a node, and "Fit to mesh", which centres the drawn control points inside the parent's mesh.
#include "nodes/BranchNode/BranchNode.h"

#include "forces/ControlPoint.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchNodeTemplate.h"
#include "nodes/BranchNode/BranchPropertyIndex.h"
#include "nodes/BranchNode/HandDrawnWork.h"
#include "nodes/BranchNode/SpineFrame.h"
#include "nodes/ControlPointChain.h"
#include "nodes/MeshCentring.h"
#include "nodes/core/HandDrawnData.h"
#include "nodes/core/NodeEditPropertySet.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/OxaFormat.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/SplineProperty.h"

#include <algorithm>
#include <cmath>

namespace
{
// Without an application object this answers false, so code that runs outside the application
// counts as not suspended.
bool IsSuspended()
{
    return g_pSysApp != nullptr && (g_pSysApp->IsLoadingDocument() || g_pSysApp->IsRestoringSnapshot());
}

// The two points sit at x 0 and x 1 with height 1 and a level direction, so the curve leaves the
// value it shapes unscaled over its whole length. Reset comes first because AddControlPoint adds
// to what is there.
void SetFlatCurve(OxaBezierSpline& curve)
{
    curve.Reset();
    curve.AddControlPoint(OxaVec2(0.0f, 1.0f), OxaVec2(1.0f, 0.0f), 0.0f);
    curve.AddControlPoint(OxaVec2(1.0f, 1.0f), OxaVec2(1.0f, 0.0f), 0.0f);
}
} // namespace

// Both directions finish in CNode::SetHandDrawn. Switching on first takes away what would move the
// drawn shape; switching off first frees the working data, control points included.
float CBranchNode::SetHandDrawn(bool bOn, const OxaVec3& vecStart, const OxaMatrix3& matFrame, float fSize)
{
    if (bOn)
    {
        // A drawn spine keeps the shape it was drawn with: forces, the roll and the placement edits would move it.
        if (m_pNodeEditProperties != nullptr && m_pNodeEditProperties->m_pAllowForces != nullptr &&
            m_pNodeEditProperties->m_pAllowForces->GetClampedBool())
            m_pNodeEditProperties->m_pAllowForces->SetClampedInt(0);
        // Zero is clamped into the property's own range, so a roll limited to 10 to 90 ends at 10,
        // not 0. A roll that is already 0 isn't written again.
        if (m_pNodeEditProperties != nullptr)
            if (OxaProperty* pRoll = GetRecordEditProperty(eBranchRecordSpineOrientationRoll))
                if (pRoll->GetFloat() != 0.0)
                    pRoll->SetAsFloat(std::clamp(0.0f, pRoll->GetMinimum(), pRoll->GetMaximum()));
        // An index of -1 means the node has no such edit. The entry stays in m_aEdits with a zero
        // offset, so indices held for other edits remain valid.
        for (const EPlacementEdit eEdit : {ePlacementEditRotation, ePlacementEditPosition})
        {
            const int16_t nEdit = m_anEditIndex[eEdit];
            if (nEdit >= 0 && static_cast<size_t>(nEdit) < m_aEdits.size())
                m_aEdits[static_cast<size_t>(nEdit)].fOffset = 0.0f;
        }
    }
    else
        FreeHandDrawnWork();
    return CNode::SetHandDrawn(bOn, vecStart, matFrame, fSize);
}

// The model is told to drop this node's points while the work record still exists. The pointer is
// then nulled, which makes a second call return at once and makes BuildControlPoints do nothing.
void CBranchNode::FreeHandDrawnWork()
{
    if (m_pHandDrawnWork == nullptr)
        return;
    if (!m_pHandDrawnWork->m_vecControlPoints.empty())
        if (CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr)
            pModel->RemoveControlPoints(this, true);
    delete m_pHandDrawnWork;
    m_pHandDrawnWork = nullptr;
}

// Empties the working data but keeps the object, unlike FreeHandDrawnWork, so a node that is being
// redrawn starts again without samples, points or old frames.
void CBranchNode::UpdateHandDrawnStartFrame()
{
    CNode::UpdateHandDrawnStartFrame();
    if (m_pHandDrawnWork != nullptr)
    {
        SHandDrawnWork& sWork = *m_pHandDrawnWork;
        sWork.m_vecSceneControlPoints.clear();
        sWork.m_vecSamples.clear();
        if (!sWork.m_vecControlPoints.empty())
            if (CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr)
                pModel->RemoveControlPoints(this, true);
        for (CControlPoint* pPoint : sWork.m_vecControlPoints)
            delete pPoint;
        sWork.m_vecControlPoints.clear();
        sWork.m_matFirstFrame = OxaMatrix3();
        sWork.m_matScene = OxaMatrix3();
        // DeleteControlPoints raises this flag when it deletes points. It ends false here, because
        // points of the discarded drawing must not count as having been shown.
        sWork.m_bHadControlPoints = false;
    }
    // With -1 in both places, the index test in SetHandDrawn skips these edits from now on.
    m_anEditIndex[ePlacementEditPosition] = -1;
    m_anEditIndex[ePlacementEditRotation] = -1;
}

// Returns 0 when c_uBranchSpineStarted is set and 1 otherwise. The force flags aren't synchronised
// while a document loads or a snapshot is restored.
int CBranchNode::ClearHandDrawn()
{
    CNode::ClearHandDrawn();
    FreeHandDrawnWork();
    if (!IsSuspended())
        SyncForcePropertyFlags();
    return (m_uBranchFlags & c_uBranchSpineStarted) != 0 ? 0 : 1;
}

// Brings the control-point objects in line with the stored chain. It needs both the drawn record
// and the working data, and does nothing for a deleted node. It can run repeatedly: objects are
// made when needed and their frames, positions and styles are set again.
void CBranchNode::BuildControlPoints()
{
    if (m_pHandDrawnWork == nullptr || m_pHandDrawn == nullptr || TestState(c_uiStateDeleted))
        return;
    SHandDrawnWork& sWork = *m_pHandDrawnWork;
    SHandDrawnData& sRecord = *m_pHandDrawn;
    sWork.m_bHadControlPoints = false;
    // A stored chain that is not 3k + 1 long shows the points the spine is drawn from, never more.
    const size_t nScene = std::min(sWork.m_vecSceneControlPoints.size(), sRecord.TransformedControlPoints.size());
    const size_t n = UsableControlPointCount(nScene);
    // A changed count refits the record's side lists. Offsets only grow, so an artist's offsets
    // aren't cut off, while styles follow the full stored chain and new entries get style 0.
    if (sWork.m_vecControlPoints.size() != n)
    {
        if (sRecord.ControlPointOffsets.size() < nScene)
            sRecord.ControlPointOffsets.resize(nScene);
        sRecord.ControlPointStyles.resize(sRecord.TransformedControlPoints.size(), 0);
    }
    // Guards the style lookup in the callback below when the point count is unchanged but the
    // stored style list is too short.
    if (sRecord.ControlPointStyles.size() < n)
        sRecord.ControlPointStyles.resize(n, 0);

    // M takes a stored point from the drawing's space into the scene's orientation. Its inverse is
    // handed to the points along with it, so the two must come from the same frame and roll.
    const OxaMatrix3 M = MultiplyMatrix3x3(m_matFrame, GetRollMatrix());
    OxaMatrix3 matInverse = M;
    matInverse.Invert();
    const float s = HandDrawnSceneScale();
    // The offset runs against the third axis of the second ring's frame by the scaled sink. With
    // fewer than two rings there is no such frame and the offset stays zero.
    OxaVec3 vecOffset(0.0f, 0.0f, 0.0f);
    if (m_sSkin.m_vecRings.size() >= 2)
        vecOffset = SpinePointFrame(m_sSkin.m_vecRings[1]).GetColumn(2) * -GetScaledSink();
    CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    const bool bNew =
        MakeControlPointObjects(*this, pModel, sWork.m_vecControlPoints, n, [&](size_t i, CControlPoint& point) {
            // Where the point sits without the artist's offset: the drawn curve's own point.
            const OxaVec3 vecRest =
                sWork.m_vecSceneOrigin + TransformByMatrix3x3(sRecord.TransformedControlPoints[i], M) * s;
            point.SetOwner(0, this);
            point.SetIndex(static_cast<int>(i));
            point.SetName(FormatString("cp.%d", static_cast<int>(i)));
            point.SetStyle(sRecord.ControlPointStyles[i]);
            point.SetStartFrames(sRecord.m_matStart, M, matInverse);
            point.SetOffset(vecOffset);
            point.SetActive(true);
            point.SetPosition(sRecord.TransformedControlPoints[i], sWork.m_vecSceneControlPoints[i], vecRest);
        });
    // Linking depends on the objects themselves, so it is done when the call reports new ones and
    // not on a mere refresh of positions.
    if (bNew)
        LinkControlPointChain(sWork.m_vecControlPoints);
}

void CBranchNode::RemoveControlPoints()
{
    DeleteControlPoints();
}

// Deletes the objects but keeps the drawing's data, and does not tell the model, as
// FreeHandDrawnWork does. The flag remembers that points were there; a call on an empty list
// leaves it as it was, and BuildControlPoints lowers it.
void CBranchNode::DeleteControlPoints()
{
    if (m_pHandDrawnWork == nullptr)
        return;
    SHandDrawnWork& sWork = *m_pHandDrawnWork;
    if (!sWork.m_vecControlPoints.empty())
        sWork.m_bHadControlPoints = true;
    for (CControlPoint* pPoint : sWork.m_vecControlPoints)
        delete pPoint;
    sWork.m_vecControlPoints.clear();
}

// The parent's present size relative to its size when the drawing began: drawn at 2 with the
// parent now at 3 gives 1.5. A missing record or a zero start size counts as 1, which avoids a
// division by zero. The result is 0 when the parent's size is 0, so callers that divide by it must
// test.
float CBranchNode::HandDrawnSceneScale() const
{
    const CNode* pParent = GetParentNode();
    const float fSize = pParent != nullptr ? pParent->GetEffectiveSizeScalar() : 1.0f;
    const float fStart =
        m_pHandDrawn != nullptr && m_pHandDrawn->m_fStartSizeScalar != 0.0f ? m_pHandDrawn->m_fStartSizeScalar : 1.0f;
    return fSize / fStart;
}

// Thins the spine into a sketch. The distance is measured from the last point kept, not the last
// one seen, so closely spaced vertices still add up: at 0, 0.06, 0.12 and 0.2 the points 0 and
// 0.12 are kept. The final vertex can therefore be dropped.
void CBranchNode::GetAttachedHandDrawnPoints(std::vector<OxaVec3>& vecPoints) const
{
    vecPoints.clear();
    for (const SFrameVertex& sPoint : m_vecSpine)
        if (vecPoints.empty() || (sPoint.m_vecPosition - vecPoints.back()).Length() > 0.1f)
            vecPoints.push_back(sPoint.m_vecPosition);
}

// Position and texture coordinate come from the skin's vertex 0, the direction from the first
// ring. Without vertices no output is written, and without rings the direction is left alone, so
// callers must set starting values.
void CBranchNode::GetSpineEnd(OxaVec3& vecEnd, float& fU, OxaVec3& vecDirection) const
{
    const CSkin& skin = m_sSkin.m_cSkin;
    if (skin.m_uiNumVertices == 0 || skin.m_pVertices == nullptr)
        return;
    vecEnd = skin.m_pVertices[0].in_vPosition.GetXYZ();
    fU = skin.m_pVertices[0].in_vTexCoords.x;
    if (!m_sSkin.m_vecRings.empty())
        vecDirection = SpinePointFrame(m_sSkin.m_vecRings.front()).GetColumn(0);
}

float CBranchNode::GetNewCurveFit() const
{
    return GetEffectiveFloat(eBranchRecordHandDrawnNewCurveFit);
}

int CBranchNode::GetNewControlPointStyle() const
{
    return GetEffectiveChoice(eBranchRecordHandDrawnNewControlPointStyle);
}

float CBranchNode::GetResampleCurveFitScalar() const
{
    // A negative setting reads as 0.
    return std::max(GetEffectiveFloat(eBranchRecordHandDrawnResampleCurveFitScalar), 0.0f);
}

int CBranchNode::GetResampleControlPointStyle() const
{
    return GetEffectiveChoice(eBranchRecordHandDrawnResampleControlPointStyle);
}

// Sets the generator's absolute length from this node. A list too short to hold the property, a
// null entry or a property without splines is left untouched; the spline test must precede the
// cast.
void CBranchNode::MatchGeneratorLength(CGenerator* pGenerator, const std::vector<OxaProperty*>& vecProperties)
{
    if (pGenerator == nullptr || vecProperties.size() <= static_cast<size_t>(eBranchRecordSpineLengthAbsolute))
        return;
    OxaProperty* pProperty = vecProperties[eBranchRecordSpineLengthAbsolute];
    if (pProperty == nullptr || !pProperty->IsSplineProperty())
        return;
    auto& length = *static_cast<CSplineProperty*>(pProperty);
    const float L = GetLength();
    // A sufficient length is kept only when the generator has several nodes. With value 5 and node
    // length 3, four nodes leave 5 in place, while a single node sets it to 3.
    if (length.m_fValue >= L && pGenerator->m_vecNodes.size() > 1)
        return;
    // The generator then grows its nodes to this node's length, each alike.
    length.m_fValue = L;
    length.m_fVariance = 0.0f;
    // Both curves must exist before they are flattened, or the old profile and parent curves would
    // still scale the new length. The notification comes last so that listeners see the finished
    // values.
    if (!length.GetProfileSpline())
        length.AllocateProfileSpline();
    SetFlatCurve(*length.GetProfileSpline());
    length.EnsureParentSpline();
    SetFlatCurve(length.m_vecParentSplines[0]);
    length.NotifyValuesChanged();
}

// Moves control points 1 to n - 1 toward the middle of the parent's mesh; point 0 stays, since it
// is where the drawing starts. The scene positions are only read, and the movement is written to
// the stored chain.
void CBranchNode::FitToMesh()
{
    CNode* pParent = GetParentNode();
    if (m_pHandDrawn == nullptr || m_pHandDrawnWork == nullptr || m_pHandDrawnWork->m_vecSceneControlPoints.empty() ||
        pParent == nullptr)
        return;
    g_pSysApp->SaveUndoState(this, "Fit to mesh", false);
    SHandDrawnWork& sWork = *m_pHandDrawnWork;
    SHandDrawnData& sRecord = *m_pHandDrawn;
    const std::vector<SFrameVertex>& vecRings = m_sSkin.m_vecRings;
    CNode* pSurface = pParent->GetSurfaceNode();
    // Limited by both lists, because the last loop indexes the stored chain with the same j as the
    // scene points.
    const size_t n = std::min(UsableControlPointCount(sWork.m_vecSceneControlPoints.size()),
                              sRecord.TransformedControlPoints.size());
    if (pSurface == nullptr || vecRings.size() < 2 || n < 2)
        return;
    pSurface->StartRayCast();

    // Distance along the rings up to ring k: gaps of 2 and 3 give 0, 2 and 5.
    std::vector<float> vecArc(vecRings.size(), 0.0f);
    for (size_t k = 1; k < vecRings.size(); ++k)
        vecArc[k] = vecArc[k - 1] + (vecRings[k].m_vecPosition - vecRings[k - 1].m_vecPosition).Length();
    // Rays start from the unmoved positions, so moving one point doesn't affect the search for the
    // next.
    const std::vector<OxaVec3> vecBefore(sWork.m_vecSceneControlPoints.begin(),
                                         sWork.m_vecSceneControlPoints.begin() + static_cast<std::ptrdiff_t>(n));
    std::vector<OxaVec3> vecAfter = vecBefore;
    float w = 0.0f;
    for (size_t j = 1; j < n; ++j)
    {
        w += (vecBefore[j] - vecBefore[j - 1]).Length();
        size_t k = 0;
        // Finds the first stretch that ends beyond w and has a length of its own. Skipping
        // zero-length stretches keeps the division below from dividing by zero.
        while (k + 1 < vecRings.size() && !(vecArc[k + 1] > w && vecArc[k + 1] > vecArc[k]))
            ++k;
        // Points beyond the last ring or on the last stretch keep their place: with five rings,
        // only the first three of the four stretches take part.
        if (k + 1 >= vecRings.size() || k + 2 == vecRings.size())
            continue;
        const float f = std::clamp((w - vecArc[k]) / (vecArc[k + 1] - vecArc[k]), 0.0f, 1.0f);
        const SFrameVertex& a = vecRings[k];
        const SFrameVertex& b = vecRings[k + 1];
        OxaVec3 vecTangent = a.m_vecAxisC + (b.m_vecAxisC - a.m_vecAxisC) * f;
        // Axes that point opposite ways can cancel out. The negated test also catches a result
        // that is not a number, and the straight line between the rings stands in.
        if (!(vecTangent.Length() > 0.0f))
            vecTangent = b.m_vecPosition - a.m_vecPosition;
        const float r = a.m_fRadius + (b.m_fRadius - a.m_fRadius) * f;
        OxaVec3 vecCentre;
        if (CentreInRayFan(*pSurface, vecBefore[j], vecTangent.Normalized(), 7.0f * r, vecCentre))
            vecAfter[j] = vecCentre;
    }
    // The movement in the drawing frame, at the drawing's scale: the next computation draws the points there.
    OxaMatrix3 matInverse = sWork.m_matScene;
    matInverse.Invert();
    const float s = HandDrawnSceneScale();
    // A scene move of 4 at scale 2 becomes 2 in the stored chain. Points that didn't move are
    // skipped, and a zero scale would make the division meaningless.
    for (size_t j = 1; j < n; ++j)
        if (vecAfter[j] != vecBefore[j] && s != 0.0f)
            sRecord.TransformedControlPoints[j] += TransformByMatrix3x3(vecAfter[j] - vecBefore[j], matInverse) / s;
    // Comes after the record is changed, so that the recomputation reads the moved points.
    InvalidateGeometry();
    g_pSysApp->RequestRedrawAll();
}

// What a SubDiv node draws itself in the 3D view over the surface its generator's buffers draw: the control
// polygons of a failed attachment, its bones, its frame line and cage points, the growth path; and hand drawing:
// switching it on and off, the spine pick, the start rotation and the control points of a drawn spine. Drawing
// runs on the GUI thread with a current context and leaves the GL state as it found it.
#include <GL/glew.h>
#include "nodes/SubDivNode/SubDivNode.h"

#include "forces/ControlPoint.h"
#include "nodes/ControlPointChain.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/SubDivNode/SubDivFrameTurns.h"
#include "nodes/core/HandDrawnData.h"
#include "nodes/core/NodeEdit.h"
#include "nodes/core/NodeEditPropertySet.h"
#include "nodes/core/NodeType.h"
#include "oxacommon/OxaFormat.h"
#include "oxacommon/OxaGlContext.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>

namespace
{
// DrawOverlay tests these bits against the model's m_uiDrawFlags. A node whose generator gives no
// model reads 0 there, so none of the four kinds is drawn for it.
constexpr uint32_t c_uiSubDivDrawBones = 0x20;
constexpr uint32_t c_uiSubDivDrawHints = 0x80;
constexpr uint32_t c_uiSubDivDrawNormals = 0x100;
constexpr uint32_t c_uiSubDivDrawCages = 0x100000;
// Selected bone glyphs.
constexpr float c_afSubDivSelectedColor[4] = {1.0f, 0.8f, 0.0f, 1.0f};
constexpr float c_afSubDivHintColor[4] = {1.0f, 0.5f, 0.0f, 1.0f};
constexpr float c_afSubDivBoneColor[4] = {0.5f, 0.5f, 0.5f, 1.0f};

void SubDivVertex(const OxaVec3& v)
{
    glVertex3f(v.x, v.y, v.z);
}

void SubDivQuad(const SCagePolygon& sPolygon)
{
    glBegin(GL_QUADS);
    for (const SCageCorner& sCorner : sPolygon.m_aCorners)
        SubDivVertex(sCorner.m_vecPosition);
    glEnd();
}

// A zero vector comes back unchanged instead of being passed to Normalized, so degenerate cross
// products give a zero axis or normal.
OxaVec3 SubDivNormalizedUnlessZero(const OxaVec3& v)
{
    return Dot(v, v) != 0.0f ? v.Normalized() : v;
}

// One bone as a double pyramid: a square base a fifth of the way up, tips at both ends.
void DrawSubDivBoneGlyph(const SBone& sBone, const OxaVec3& vecFrameSide, bool bFaces)
{
    const OxaVec3 S = sBone.m_vecStart;
    const OxaVec3 E = sBone.m_vecEnd;
    const float G = (E - S).Length();
    // A bone of zero length keeps D at zero. A and B then come out zero as well, and the whole
    // glyph collapses onto S.
    const OxaVec3 D = G != 0.0f ? (E - S) * (1.0f / G) : E - S;
    // A is square to the bone and to the frame's side, B to both A and the bone, so together they
    // span the base square. With the side parallel to the bone both are zero and the glyph shrinks
    // to its axis.
    const OxaVec3 A = SubDivNormalizedUnlessZero(Cross(D, vecFrameSide));
    const OxaVec3 B = SubDivNormalizedUnlessZero(Cross(A, D));
    const OxaVec3 C = S + (E - S) * 0.2f;
    // A + B has length 1.414, so the factor 0.707 puts the corners at the bone's radius: radius 2
    // gives r = 1.414 and corners about 2 from the axis.
    const float r = 0.707f * sBone.m_fRadius;
    const OxaVec3 aCorners[4] = {C + (A + B) * r, C + (A - B) * r, C + (-A - B) * r, C + (-A + B) * r};
    if (bFaces)
    {
        glBegin(GL_TRIANGLES);
        for (int i = 0; i < 4; ++i)
        {
            const OxaVec3& P = aCorners[i];
            const OxaVec3& Q = aCorners[(i + 1) % 4];
            // Each of the four base edges is joined to both tips, which makes eight triangles with
            // one flat normal each.
            for (const OxaVec3& T : {S, E})
            {
                const OxaVec3 N = SubDivNormalizedUnlessZero(Cross(P - T, Q - T));
                glNormal3f(N.x, N.y, N.z);
                SubDivVertex(T);
                SubDivVertex(P);
                SubDivVertex(Q);
            }
        }
        glEnd();
        return;
    }
    glBegin(GL_LINES);
    // Each pass draws one base edge and the two edges from its first corner to the tips, so no
    // edge is drawn twice: twelve lines in all.
    for (int i = 0; i < 4; ++i)
    {
        SubDivVertex(aCorners[i]);
        SubDivVertex(aCorners[(i + 1) % 4]);
        for (const OxaVec3& T : {S, E})
        {
            SubDivVertex(T);
            SubDivVertex(aCorners[i]);
        }
    }
    glEnd();
}

} // namespace

// Selecting the generator counts as selecting the node, so its bones take the highlight colour and
// its hints appear without the node itself being picked.
bool CSubDivNode::IsSubDivOverlayOwnerSelected() const
{
    return IsSelected() || (m_pGenerator != nullptr && m_pGenerator->IsSelected());
}

// The cage polygons of a failed attachment come before the visibility test, so a hidden node still
// shows them, while bones, normals and hints need both the node and its generator visible. bFlag
// turns on the lit look of the bones and also decides whether the base class goes on to the
// children.
void CSubDivNode::DrawOverlay(bool bFlag, int nLod, int nValue, const SViewState* pView)
{
    // 1. Nothing without a context: a batch export computes without a view.
    if (TestState(c_uiStateCulledByGeneration | c_uiStateDeleted) || !IsGlContextCurrent())
        return;
    const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    const uint32_t uiFlags = pModel != nullptr ? pModel->m_uiDrawFlags : 0;
    const bool bSelected = IsSubDivOverlayOwnerSelected();
    // The groups saved here cover what is changed below: lighting and materials, polygon mode and
    // offset, line width, colour and depth test. They are restored before the children draw. A
    // return placed between push and pop would leave the attribute stack unbalanced.
    glPushAttrib(GL_ENABLE_BIT | GL_POLYGON_BIT | GL_LINE_BIT | GL_POINT_BIT | GL_CURRENT_BIT | GL_LIGHTING_BIT |
                 GL_DEPTH_BUFFER_BIT);
    // 2.
    if (m_bAttachFailed && (uiFlags & c_uiSubDivDrawCages) != 0 &&
        (bSelected || g_pSysApp->GetEditMode() >= 1 || g_pSysApp->IsSpaceDown()))
    {
        glDisable(GL_LIGHTING);
        glLineWidth(1.0f);
        // Red marks a failed attachment that also has a cage fault; a failure without one takes
        // the hint colour.
        if (m_bCageFault)
            glColor4f(1.0f, 0.0f, 0.0f, 1.0f);
        else
            glColor4fv(c_afSubDivHintColor);
        // SubDivQuad emits plain quads, so line mode is what turns them into outlines here;
        // DrawCageQuads uses the same helper with filled polygons.
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        for (const SCagePolygon& sPolygon : m_vecCagePolygons)
            SubDivQuad(sPolygon);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    }
    // 3.
    const bool bShown = !IsHiddenOrConcealed() && !(m_pGenerator != nullptr && m_pGenerator->IsHiddenOrConcealed());
    if (bShown)
    {
        // 4.
        if ((uiFlags & c_uiSubDivDrawBones) != 0 && !m_vecBones.empty())
        {
            // The first frame's axis A orients the base squares of all bones alike. A node without
            // frames falls back to the X axis.
            const OxaVec3 vecSide = m_vecFrames.empty() ? OxaVec3::AxisX : m_vecFrames.front().m_vecAxisA;
            const float* pDiffuse = bSelected ? c_afSubDivSelectedColor : c_afSubDivBoneColor;
            if (bFlag)
            {
                const float afBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
                const float afSpecular[4] = {0.5f, 0.5f, 0.5f, 1.0f};
                glEnable(GL_LIGHTING);
                // The offset pushes the filled faces back in depth, so the black edges drawn later
                // at the same positions are not lost in them.
                glEnable(GL_POLYGON_OFFSET_FILL);
                glPolygonOffset(1.0f, 2.0f);
                glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, afBlack);
                glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, afBlack);
                glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, pDiffuse);
                glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, afSpecular);
                glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 35.0f);
            }
            // The materials above count only while lighting is on; the current colour gives the
            // bones their look in an unlit pass.
            glColor4fv(pDiffuse);
            for (const SBone& sBone : m_vecBones)
                DrawSubDivBoneGlyph(sBone, vecSide, true);
            glDisable(GL_POLYGON_OFFSET_FILL);
            glDisable(GL_LIGHTING);
            glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
            for (const SBone& sBone : m_vecBones)
                DrawSubDivBoneGlyph(sBone, vecSide, false);
        }
        // 5.
        if (bSelected)
        {
            glDisable(GL_LIGHTING);
            if ((uiFlags & c_uiSubDivDrawNormals) != 0)
            {
                m_skinBranch.DrawVertexFrames(false, nullptr, false, 1.0f);
                m_skinCap.DrawVertexFrames(false, nullptr, false, 1.0f);
            }
            if ((uiFlags & c_uiSubDivDrawHints) != 0)
            {
                glColor4fv(c_afSubDivHintColor);
                // Without the depth test the frame line and the cage points show through the
                // surface that would otherwise cover them.
                glDisable(GL_DEPTH_TEST);
                glBegin(GL_LINE_STRIP);
                for (const SFrameVertex& sFrame : m_vecFrames)
                    SubDivVertex(sFrame.m_vecPosition);
                glEnd();
                glBegin(GL_POINTS);
                for (const SSubDivCageVertex& sVertex : m_vecCageVertices)
                    SubDivVertex(sVertex.m_vecPosition);
                glEnd();
                glEnable(GL_DEPTH_TEST);
            }
        }
    }
    glPopAttrib();
    // 5, 6. The children's overlays, as the node core draws them.
    if (bFlag)
        CNode::DrawOverlay(bFlag, nLod, nValue, pView);
}

// Draws the cage of a failed attachment filled and in whatever colour the caller has set. Draw
// flags, selection and visibility are not consulted, and only the polygon state is saved because
// nothing else is changed.
void CSubDivNode::DrawCageQuads()
{
    if (TestState(c_uiStateCulledByGeneration | c_uiStateDeleted) || !m_bAttachFailed || !IsGlContextCurrent())
        return;
    glPushAttrib(GL_POLYGON_BIT);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    for (const SCagePolygon& sPolygon : m_vecCagePolygons)
        SubDivQuad(sPolygon);
    glPopAttrib();
}

// Shows how far growth has come, either as copies of a display list strung along the spine around
// the current parameter, or as a line from the node's position through the frames already passed.
// A window whose ends are equal is refused up front, since the glyph weight divides by its length.
void CSubDivNode::DrawGrowthPath(bool bGlyphs, CNode* pEndNode, unsigned int uiDisplayList, int nColor,
                                 float fWindowStart, float fWindowEnd, float fFraction, float fWidth,
                                 float fSharpness)
{
    if (TestState(c_uiStateCulledByGeneration | c_uiStateDeleted) || IsHiddenOrConcealed() ||
        (m_pGenerator != nullptr && m_pGenerator->IsHiddenOrConcealed()) || fWindowStart == fWindowEnd ||
        !IsGlContextCurrent())
        return;
    glPushAttrib(GL_CURRENT_BIT | GL_LINE_BIT);
    // 1.
    if (nColor == 0)
        glColor4f(0.616f, 0.753f, 0.447f, 1.0f);
    else
        glColor4f(0.49f, 0.588f, 0.647f, 1.0f);
    glLineWidth(4.0f);
    // The fraction is mapped into the window to give a spine parameter: a window from 0.2 to 0.6
    // at fraction 0.5 gives p = 0.4.
    const float p = fWindowStart + fFraction * (fWindowEnd - fWindowStart);
    if (bGlyphs)
    {
        // 2.
        const float s = m_fCageLength > 0.0f ? m_fRadius * 0.5f / m_fCageLength : 0.1f;
        // Sharpness becomes the exponent of the falloff. Sharpness 1 gives k = 0, full size over
        // the whole width; 0.5 gives k close to 1, a linear falloff; 0 gives k = 50, where only
        // glyphs very near p keep a visible size.
        const float k = 50.0f - 50.0f * std::pow(fSharpness, 0.0291473f);
        const auto drawAt = [&](float u) {
            size_t nA = 0;
            size_t nB = 0;
            float f = 1.0f;
            if (!FindFramePair(u, nA, nB, f))
                return false;
            // The distance is measured in fractions of the window, not in spine parameters. With
            // the window 0.2 to 0.6, fraction 0.5 and u = 0.5, u lies at 0.75 of the window and d
            // is 0.25; a width of 0.5 with k = 1 then scales the glyph by 0.5.
            const float d = std::fabs(fFraction - (u - fWindowStart) / (fWindowEnd - fWindowStart));
            const float W = d < fWidth ? std::pow(1.0f - d / fWidth, k) : 0.0f;
            // Returning false also ends the caller's walk along the spine. The negated test
            // catches a NaN weight as well as zero.
            if (!(W > 0.0f))
                return false;
            const OxaVec3 P =
                m_vecFrames[nA].m_vecPosition + (m_vecFrames[nB].m_vecPosition - m_vecFrames[nA].m_vecPosition) * f;
            // Each glyph gets its own matrix level, so its shift and scale do not add up with
            // those of the glyph before it.
            glPushMatrix();
            glTranslatef(P.x, P.y, P.z);
            glScalef(W, W, W);
            glCallList(uiDisplayList);
            glPopMatrix();
            return true;
        };
        // A step of zero would keep both walks below on the spot, so s must be positive. With
        // radius 0.2 and cage length 10, s is 0.01 and the glyphs stand 0.021 apart in the spine
        // parameter.
        if (p <= 1.0f && s > 0.0f)
        {
            for (float u = p; u <= 1.0f; u += 2.1f * s)
                if (!drawAt(u))
                    break;
            // The walk back starts one step before p because the first loop has already drawn p.
            // The body is empty since drawAt does the drawing and its result ends the loop.
            for (float u = p - 2.1f * s; drawAt(u); u -= 2.1f * s)
            {
            }
        }
    }
    else
    {
        // 3.
        glBegin(GL_LINE_STRIP);
        SubDivVertex(GetPosition());
        // Only whole frames are taken: the line stops at the last frame below p and is not
        // interpolated up to p itself.
        for (const SFrameVertex& sFrame : m_vecFrames)
            if (sFrame.m_fT < p)
                SubDivVertex(sFrame.m_vecPosition);
        if (pEndNode != nullptr)
            SubDivVertex(pEndNode->GetPosition());
        glEnd();
    }
    glPopAttrib();
}

// The caller's axes are ignored. X cross Z gives -Y, whose dot product with the +Y view is -1, so
// the facing test in PickSpineParameter passes.
bool CSubDivNode::FindStartAndAngle(const OxaVec3& vecPoint, float& fStart, float& fAngle, int& nValue,
                                   const OxaVec3& /*vecUp*/, const OxaVec3& /*vecRight*/, const OxaVec3& /*vecView*/)
{
    // A placement from a surface point: seen along +Y onto the X-Z plane, whose normal faces the viewer.
    return PickSpineParameter(vecPoint, OxaVec3::AxisX, OxaVec3::AxisZ, OxaVec3::AxisY, fStart, fAngle, nValue);
}

// Finds the spine parameter nearest to the point, evaluates the frame there, then meets the view
// ray with the given plane through that frame to read a roll. fStart is written before the plane
// tests, so a false result may still have changed it, while fRoll is written only on success.
bool CSubDivNode::PickSpineParameter(const OxaVec3& vecPoint, const OxaVec3& vecPlane1, const OxaVec3& vecPlane2,
                                     const OxaVec3& vecView, float& fStart, float& fRoll, int& nThird)
{
    // 1.
    nThird = 0;
    // With fewer than two frames there is no segment to search and t goes to EvaluateFrame as -1.
    float t = -1.0f;
    if (m_vecFrames.size() >= 2)
    {
        float fBest = FLT_MAX;
        for (size_t i = 0; i + 1 < m_vecFrames.size(); ++i)
        {
            const SFrameVertex& a = m_vecFrames[i];
            const SFrameVertex& b = m_vecFrames[i + 1];
            const OxaVec3 vecSegment = b.m_vecPosition - a.m_vecPosition;
            const float fLength2 = Dot(vecSegment, vecSegment);
            // Clamping keeps the nearest point on the segment: for one from x = 0 to x = 4 and a
            // point at x = 5, u is 1.25 and becomes 1. A segment of zero length uses its start.
            const float u = fLength2 > 0.0f
                                ? std::clamp(Dot(vecPoint - a.m_vecPosition, vecSegment) / fLength2, 0.0f, 1.0f)
                                : 0.0f;
            const OxaVec3 vecNearest = a.m_vecPosition + vecSegment * u;
            const float fDistance = (vecPoint - vecNearest).Length();
            // The strict comparison keeps the earlier segment when two are equally near, as at a
            // shared frame.
            if (fDistance < fBest)
            {
                fBest = fDistance;
                const float fSpan = b.m_fDistance - a.m_fDistance;
                // The parameter is interpolated by distance along the spine. With T from 0.2 to
                // 0.4 over distances 2 to 6 and a nearest point 1 past the start, t is 0.2 + 0.2 *
                // 1 / 4 = 0.25. A zero span keeps the start's T.
                t = a.m_fT + (fSpan != 0.0f ? (b.m_fT - a.m_fT) * (vecNearest - a.m_vecPosition).Length() / fSpan
                                            : 0.0f);
            }
        }
    }
    // 2.
    OxaVec3 vecPos;
    OxaMatrix3 matFrame;
    OxaMatrix3 matAttach;
    float fDistance = 0.0f;
    float fRadius = 0.0f;
    if (!EvaluateFrame(0, vecPos, matFrame, matAttach, fDistance, t, 0.0f, fRadius, nullptr, 0, m_pGenerator, 0))
        return false;
    // 3.
    fStart = t;
    const OxaVec3 n = SubDivNormalizedUnlessZero(Cross(vecPlane1, vecPlane2));
    // The plane has to face the viewer. This also rejects parallel plane vectors, whose normal is
    // zero, and so keeps the denominator below from being zero.
    if (Dot(n, vecView) >= 0.0f)
        return false;
    // 4.
    const OxaVec3 vecOrigin = vecPoint - vecView * 100.0f;
    const float fDenominator = Dot(n, vecView);
    // The ray starts 100 units before the point, so it can also meet a plane lying somewhat nearer
    // to the viewer. A point at y = 0 seen along +Y with the spine at y = 3 gives fRay = 103; a
    // negative value means the plane lies behind the start.
    const float fRay = Dot(n, vecPos - vecOrigin) / fDenominator;
    if (fRay < 0.0f)
        return false;
    // 5.
    const OxaVec3 vecLocal = vecOrigin + vecView * fRay - vecPos;
    // The frame's three rows become the columns of the matrix to invert; the inverse expresses the
    // hit, taken relative to the spine position, in the frame's own axes.
    OxaMatrix3 matInverse = OxaMatrix3::FromColumns(SubDivFrame::Row(matFrame, 0), SubDivFrame::Row(matFrame, 1),
                                                    SubDivFrame::Row(matFrame, 2));
    matInverse.Invert();
    const OxaVec3 vecInFrame = TransformByMatrix3x3(vecLocal, matInverse);
    // The roll is in turns, from -0.5 to 0.5: a hit along the frame's y gives 0, one along its x
    // gives -0.25.
    fRoll = std::atan2(vecInFrame.x, vecInFrame.y) / (-2.0f * std::numbers::pi_v<float>);
    return true;
}

// The start angle is stored as a fraction of a half turn: 0.5 becomes 90. Clamping after the
// scaling stops values above 1 at 180.
OxaMatrix3 CSubDivNode::GetHandDrawnProfile()
{
    const float a = std::clamp(GetNodeEffectiveFloat(*this, eSubDivRecordSpineStartAngle) * 180.0f, 0.0f, 180.0f);
    OxaMatrix3 mat;
    mat.RotateX(a);
    return mat;
}

// The list may be too short for this record or hold a null entry, and both are passed over. The
// property is written only when it is on.
void CSubDivNode::PrepareHandDrawnGenerator(const std::vector<OxaProperty*>& vecProperties)
{
    OxaProperty* pPerturbance =
        eSubDivRecordSpinePerturbanceEnabled < static_cast<int>(vecProperties.size())
            ? vecProperties[eSubDivRecordSpinePerturbanceEnabled]
            : nullptr;
    if (pPerturbance != nullptr && pPerturbance->GetClampedBool())
        pPerturbance->SetClampedInt(0);
}

// The node's own part is handled before the base call: switching on adjusts the spine's
// properties, switching off frees the drawing's work record.
float CSubDivNode::SetHandDrawn(bool bOn, const OxaVec3& vecStart, const OxaMatrix3& matFrame, float fSize)
{
    if (bOn)
        KeepDrawnSpineShape(*this, eSubDivRecordSpinePerturbanceEnabled, eSubDivRecordSpineRoll);
    else
        FreeSubDivHandDrawn();
    return CNode::SetHandDrawn(bOn, vecStart, matFrame, fSize);
}

// Undoes a drawing completely: the base state first, then the node's own record. While a document
// loads or a snapshot is restored, the properties are left as they are.
int CSubDivNode::ClearHandDrawn()
{
    CNode::ClearHandDrawn();
    FreeSubDivHandDrawn();
    if (!g_pSysApp->IsLoadingDocument() && !g_pSysApp->IsRestoringSnapshot())
    {
        if (OxaProperty* pPerturbance =
                m_pNodeEditProperties != nullptr ? GetRecordEditProperty(eSubDivRecordSpinePerturbanceEnabled) : nullptr)
            if (pPerturbance->GetClampedInt() != 0)
                pPerturbance->SetClampedInt(0);
        SyncForcePropertyFlags();
    }
    return 1;
}

// Reached both from switching off and from clearing. The pointer is reset at the end, so a second
// call does nothing.
void CSubDivNode::FreeSubDivHandDrawn()
{
    if (m_pSubDivHandDrawn == nullptr)
        return;
    // The model lists the control points: they leave it before the record frees them.
    if (!m_pSubDivHandDrawn->m_vecControlPoints.empty())
        if (CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr)
            pModel->RemoveControlPoints(this, true);
    delete m_pSubDivHandDrawn;
    m_pSubDivHandDrawn = nullptr;
}

// Points are appended; the caller's vector is not emptied first.
void CSubDivNode::GetSpinePoints(std::vector<OxaVec3>& vecPoints) const
{
    for (const SFrameVertex& sPoint : m_vecRawSpine)
        vecPoints.push_back(sPoint.m_vecPosition);
}

// Makes one control point object for each recorded point and places it in the world through the
// node's frame, the start rotation and the size ratio. Both the base record and the node's own
// work record must exist.
void CSubDivNode::BuildControlPoints()
{
    if (m_pHandDrawn == nullptr || m_pSubDivHandDrawn == nullptr || TestState(c_uiStateDeleted))
        return;
    SHandDrawnData& sRecord = *m_pHandDrawn;
    SSubDivHandDrawn& sWork = *m_pSubDivHandDrawn;
    // 1.
    sWork.m_bRebuildControlPoints = false;
    const size_t n = sRecord.TransformedControlPoints.size();
    if (sWork.m_vecControlPoints.size() != n)
        sRecord.ControlPointOffsets.resize(n);
    // Styles already recorded are kept, and points beyond them start with style 0.
    sRecord.ControlPointStyles.resize(n, 0);
    // 2.
    const OxaMatrix3 matTransform = MultiplyMatrix3x3(m_matFrame, GetHandDrawnProfile());
    const float fDrawingScale = sRecord.m_fStartSizeScalar != 0.0f ? sRecord.m_fStartSizeScalar : 1.0f;
    // Points are stored at the size they were drawn at, so only the ratio counts: drawn at 2 and
    // now 3 gives 1.5. A recorded size of 0 is taken as 1 to avoid the division by zero.
    const float fScale = GetEffectiveSizeScalar() / fDrawingScale;
    const OxaVec3 vecOrigin = GetPosition();
    OxaVec3 vecOffset;
    // The offset runs against the first frame's axis C by the scaled sink. It is set only when
    // there are at least two frames.
    if (m_vecFrames.size() >= 2)
        vecOffset = m_vecFrames.front().m_vecAxisC * -GetScaledSink();
    OxaMatrix3 matInverse = sWork.m_matStartFrame;
    matInverse.Invert();
    // 3.
    CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    MakeControlPointObjects(*this, pModel, sWork.m_vecControlPoints, n, [&](size_t i, CControlPoint& point) {
        const OxaVec3 vecWorld =
            vecOrigin + TransformByMatrix3x3(sRecord.TransformedControlPoints[i], matTransform) * fScale;
        point.SetIndex(static_cast<int>(i));
        point.SetName(FormatString("cp.%d", static_cast<int>(i)));
        point.SetPosition(vecWorld, vecWorld, vecWorld);
        point.SetStyle(sRecord.ControlPointStyles[i]);
        point.SetStartFrames(sRecord.m_matStart, sWork.m_matStartFrame, matInverse);
        point.SetOwner(0, this);
        point.SetOffset(vecOffset);
        point.SetActive(true);
    });
    sWork.m_bRebuildControlPoints = false;
    // 4. A cubic chain: anchors at 0, 3, 6, ..., the handle after each anchor and the one before the next.
    LinkControlPointChain(sWork.m_vecControlPoints);
}

// Deletes the objects and empties the list, so no dangling pointers stay behind. The recorded
// points are untouched and the flag asks for the objects to be made again.
void CSubDivNode::RemoveControlPoints()
{
    if (m_pSubDivHandDrawn == nullptr || m_pSubDivHandDrawn->m_vecControlPoints.empty())
        return;
    for (CControlPoint* pPoint : m_pSubDivHandDrawn->m_vecControlPoints)
        delete pPoint;
    m_pSubDivHandDrawn->m_vecControlPoints.clear();
    m_pSubDivHandDrawn->m_bRebuildControlPoints = true;
}

// A branch skin without vertices leaves all three outputs as they were, so callers must set them
// beforehand.
void CSubDivNode::GetSpineEnd(OxaVec3& vecEnd, float& fU, OxaVec3& vecDirection) const
{
    if (m_skinBranch.m_uiNumVertices == 0)
        return;
    const OxaVec4& P = m_skinBranch.m_pVertices[0].in_vPosition;
    vecEnd = OxaVec3(P.x, P.y, P.z);
    fU = m_skinBranch.m_pVertices[0].in_vTexCoords.x;
    vecDirection = m_vecFrames.empty() ? OxaVec3::AxisX : m_vecFrames.front().m_vecAxisA;
}

void CSubDivNode::CreateManipulators(std::vector<SManipulatorHandle>& /*vecHandles*/) {}

void CSubDivNode::UpdateManipulators(std::vector<SManipulatorHandle>& /*vecHandles*/, const SViewState* /*pView*/) {}

// The hand-drawn toggle is recognised by comparing pointers, which needs the edit properties to
// exist. It is handled completely here and does not reach the base class; other properties do.
void CSubDivNode::OnPropertyAction(OxaProperty* pProperty)
{
    if (pProperty == nullptr || g_pSysApp->IsLoadingDocument() || g_pSysApp->IsRestoringSnapshot())
        return;
    if (m_pNodeEditProperties != nullptr && pProperty == GetRecordEditProperty(eSubDivRecordHandDrawnToggleHandDrawn))
    {
        if (CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr)
            pModel->ToggleHandDrawnNode(this);
        g_pSysApp->RequestRedrawAll();
        g_pSysApp->RefreshPropertyBar(true, true);
        return;
    }
    CNode::OnPropertyAction(pProperty);
}

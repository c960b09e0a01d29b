// The branch's view overlays: the spine of a spine-only branch, the subdivision attachment quads, vertex
// frames, feature markers, the hand-drawn spine, the shape-control sphere and the weld point, drawn for the
// selected branches over the rendered tree; the skin points and the fade band along the spine.
#include <GL/glew.h>
#include "nodes/BranchNode/BranchNode.h"

#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchPropertyIndex.h"
#include "nodes/BranchNode/BranchTiling.h"
#include "nodes/BranchNode/SpineFrame.h"
#include "nodes/BranchNode/SubDAttachment.h"
#include "nodes/BranchNode/WeldRing.h"
#include "nodes/core/HandDrawnData.h"
#include "oxacommon/Oxa3dCamera.h"
#include "oxacommon/OxaSysApp.h"

#include <cmath>

namespace
{
// Bits of the model's draw flags that switch the overlays on.
constexpr uint32_t c_uiDrawVertexFrames = 1u << 8;
constexpr uint32_t c_uiDrawFeatureMarkers = 1u << 5;
constexpr uint32_t c_uiDrawHandDrawnSpine = 1u << 7;
constexpr uint32_t c_uiDrawCageQuads = 1u << 20;
// Bit of the overlay mode that shows the shape-control sphere and the weld point of unselected branches.
constexpr int c_nModeShowHandles = 1 << 4;
constexpr uint32_t c_uiExcludedState = CNode::c_uiStatePlacementDirty | CNode::c_uiStateGeometryDirty |
                                       CNode::c_uiStateCulledByGeneration | CNode::c_uiStateDeleted;

void OverlayVertex(const OxaVec3& v)
{
    glVertex3f(v.x, v.y, v.z);
}

// A four-sided pyramid from the base to the tip: faces grey-blue, edges black.
void DrawFeaturePyramid(const SBranchSkinRecord::SFeature& sFeature, float fAlpha)
{
    const OxaVec3 vecAxis = sFeature.m_vecTip - sFeature.m_vecBase;
    OxaVec3 vecSide = std::fabs(vecAxis.z) < 0.9f * vecAxis.Length() ? Cross(vecAxis, OxaVec3(0.0f, 0.0f, 1.0f))
                                                                      : Cross(vecAxis, OxaVec3(1.0f, 0.0f, 0.0f));
    if (vecSide.Length() <= 0.0f)
        vecSide = OxaVec3(1.0f, 0.0f, 0.0f);
    vecSide = vecSide.Normalized() * sFeature.m_fRadius;
    const OxaVec3 vecSide2 = vecAxis.Length() > 0.0f
                                 ? Cross(vecAxis.Normalized(), vecSide)
                                 : OxaVec3(0.0f, sFeature.m_fRadius, 0.0f);
    const OxaVec3 aCorners[4] = {sFeature.m_vecBase + vecSide, sFeature.m_vecBase + vecSide2,
                                 sFeature.m_vecBase - vecSide, sFeature.m_vecBase - vecSide2};
    glColor4f(0.5f, 0.55f, 0.6f, fAlpha);
    glBegin(GL_TRIANGLES);
    for (int i = 0; i < 4; ++i)
    {
        OverlayVertex(aCorners[i]);
        OverlayVertex(aCorners[(i + 1) % 4]);
        OverlayVertex(sFeature.m_vecTip);
    }
    glEnd();
    glColor4f(0.0f, 0.0f, 0.0f, fAlpha);
    glBegin(GL_LINES);
    for (int i = 0; i < 4; ++i)
    {
        OverlayVertex(aCorners[i]);
        OverlayVertex(aCorners[(i + 1) % 4]);
        OverlayVertex(aCorners[i]);
        OverlayVertex(sFeature.m_vecTip);
    }
    glEnd();
}
} // namespace

void CBranchNode::DrawOverlay(bool bFlag, int nLod, int nValue, const SViewState* pView)
{
    CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    const bool bSelected = IsSelected() || (m_pGenerator != nullptr && m_pGenerator->IsSelected());
    const bool bShown = !IsHiddenOrConcealed() && (m_pGenerator == nullptr || !m_pGenerator->IsHiddenOrConcealed());
    const bool bOverlays = pModel != nullptr && (UsesSubDAttachment() || (bShown && bSelected));
    if (bOverlays)
    {
        const uint32_t uiFlags = pModel->m_uiDrawFlags;
        SBranchSkinRecord* pRecord = GetLodRecord(nLod);
        const bool bEmpty = pRecord == nullptr || (pRecord->m_uFlags & SBranchSkinRecord::c_uFlagNoSkin) != 0;

        if (GetEffectiveChoice(BranchProperty::eSkinType) == 3 && bSelected && pRecord != nullptr &&
            IsShownWithAncestors(false))
        {
            glDepthRange(0.0, 0.001);
            glColor4f(1.0f, 1.0f, 0.0f, 1.0f);
            glPointSize(5.0f);
            glBegin(GL_POINTS);
            for (const SFrameVertex& sPoint : pRecord->m_vecRings)
                OverlayVertex(sPoint.m_vecPosition);
            glEnd();
            glBegin(GL_LINE_STRIP);
            for (const SFrameVertex& sPoint : pRecord->m_vecRings)
                OverlayVertex(sPoint.m_vecPosition);
            glEnd();
            glDepthRange(0.0, 1.0);
        }

        if (m_pSubDAttachment != nullptr && (uiFlags & c_uiDrawCageQuads) != 0 &&
            (bSelected || g_pSysApp->GetEditMode() >= 1 || g_pSysApp->KeyState(' ')))
        {
            glLineWidth(1.0f);
            if (IsSelected())
                glColor4f(1.0f, 1.0f, 0.0f, 1.0f);
            else if (m_pSubDAttachment->m_bFailed != 0)
                glColor4f(1.0f, 0.0f, 0.0f, 1.0f);
            else
                glColor4f(1.0f, 0.5f, 0.0f, 1.0f);
            for (const SSubDFace& sFace : m_pSubDAttachment->m_vecFaces)
            {
                glBegin(GL_LINE_LOOP);
                for (const OxaVec3& vecCorner : sFace.m_avecCorners)
                    OverlayVertex(vecCorner);
                glEnd();
            }
        }

        if ((uiFlags & c_uiDrawVertexFrames) != 0 && bSelected && !bEmpty)
        {
            if (m_pTiling != nullptr)
            {
                if (nLod >= 0 && static_cast<size_t>(nLod) < m_pTiling->m_vecLevels.size())
                {
                    const SBranchTiling::SLevel& sLevel = m_pTiling->m_vecLevels[static_cast<size_t>(nLod)];
                    for (const CSkin* pSkin : sLevel.m_vecSkins)
                        if (pSkin != nullptr)
                            pSkin->DrawVertexFrames(false, nullptr, false, 1.0f);
                    for (const CSkin* pSkin : sLevel.m_vecBlendSkins)
                        if (pSkin != nullptr)
                            pSkin->DrawVertexFrames(false, nullptr, false, 1.0f);
                }
            }
            else
            {
                pRecord->m_cSkin.DrawVertexFrames(false, nullptr, false, 1.0f);
                pRecord->m_cSkin2.DrawVertexFrames(false, nullptr, false, 1.0f);
            }
        }

        if ((uiFlags & c_uiDrawFeatureMarkers) != 0 && bSelected && pRecord != nullptr &&
            !pRecord->m_vecRings.empty() && !pRecord->m_vecFeatures.empty())
        {
            glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glDisable(GL_DEPTH_TEST);
            glEnable(GL_CULL_FACE);
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);
            glDisable(GL_ALPHA_TEST);
            for (const SBranchSkinRecord::SFeature& sFeature : pRecord->m_vecFeatures)
                DrawFeaturePyramid(sFeature, 0.8f);
            glEnable(GL_DEPTH_TEST);
            for (const SBranchSkinRecord::SFeature& sFeature : pRecord->m_vecFeatures)
                DrawFeaturePyramid(sFeature, 1.0f);
            glPopAttrib();
        }

        if ((uiFlags & c_uiDrawHandDrawnSpine) != 0 && m_pHandDrawn != nullptr &&
            (IsSelected() || pModel->m_pEditNode == this))
        {
            glPushAttrib(GL_ENABLE_BIT);
            glDisable(GL_DEPTH_TEST);
            glColor4f(0.5f, 1.0f, 1.0f, 1.0f);
            glPointSize(8.0f);
            glBegin(GL_POINTS);
            for (const OxaVec3& vecPoint : m_pHandDrawn->HandDrawnPoints)
                OverlayVertex(vecPoint);
            glEnd();
            glLineWidth(1.0f);
            glBegin(GL_LINE_STRIP);
            for (const OxaVec3& vecPoint : m_pHandDrawn->HandDrawnPoints)
                OverlayVertex(vecPoint);
            glEnd();
            glPopAttrib();
        }

        const bool bHandles = (nValue & c_nModeShowHandles) != 0 || bSelected;
        if (bHandles && (m_uPassFlags & c_uPassShapeControl) != 0 &&
            GetEffectiveChoice(BranchProperty::eShapeControlStyle) == 1)
        {
            const OxaVec3& c = m_vecShapeControlCentre;
            glDepthRange(0.0, 0.0);
            glPointSize(15.0f);
            glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
            glBegin(GL_POINTS);
            OverlayVertex(c);
            glEnd();
            glPointSize(9.0f);
            glColor4f(0.0f, 1.0f, 0.0f, 1.0f);
            glBegin(GL_POINTS);
            OverlayVertex(c);
            glEnd();
            const OxaVec3 vecRight = pView != nullptr ? pView->m_vecCameraRight : OxaVec3(1.0f, 0.0f, 0.0f);
            const OxaVec3 vecUp = pView != nullptr ? pView->m_vecCameraUp : OxaVec3(0.0f, 0.0f, 1.0f);
            const float r = m_fShapeControlSize;
            glLineWidth(4.0f);
            glColor4f(1.0f, 1.0f, 1.0f, 0.75f);
            glBegin(GL_LINE_STRIP);
            for (int i = 0; i < 64; ++i)
            {
                const float a = static_cast<float>(i) / 63.0f * 6.2831855f;
                OverlayVertex(c + (vecRight * std::cos(a) + vecUp * std::sin(a)) * r);
            }
            glEnd();
            glDepthRange(0.0, 1.0);
        }

        if (bHandles && m_pWeldRing != nullptr && GetEffectiveBool(BranchProperty::eSkinWeldingEnabled))
        {
            const OxaVec3& p = m_pWeldRing->m_vecCentre;
            const OxaVec3 d = m_sSkin.m_vecRings.empty() ? OxaVec3(0.0f, 0.0f, 0.0f)
                                                         : m_sSkin.m_vecRings.front().m_vecAxisC * m_fStartRadius;
            glPushAttrib(GL_ENABLE_BIT);
            glDisable(GL_DEPTH_TEST);
            glPointSize(10.0f);
            glColor4f(1.0f, 0.0f, 0.0f, 0.75f);
            glBegin(GL_POINTS);
            OverlayVertex(p);
            glEnd();
            glBegin(GL_LINES);
            OverlayVertex(p);
            OverlayVertex(p + d);
            glEnd();
            glEnable(GL_DEPTH_TEST);
            glColor4f(1.0f, 0.0f, 0.0f, 1.0f);
            glBegin(GL_POINTS);
            OverlayVertex(p);
            glEnd();
            glPopAttrib();
        }
    }

    if (!bFlag || (m_pGenerator != nullptr && m_pGenerator->m_bDisabled) || !bShown ||
        (m_uiState & c_uiExcludedState) != 0)
        return;
    if (pModel != nullptr && m_pGenerator->GetLevel() >= pModel->m_nOverlayDrawLevel)
        return;
    const size_t nChildren = GetChildObjectCount();
    for (size_t i = 0; i < nChildren; ++i)
        if (CNode* pChild = GetChildNode(i))
            pChild->DrawOverlay(true, nLod, nValue, pView);
}

void CBranchNode::DrawSkinPoints(int nLod)
{
    if (!IsShownWithAncestors(false))
        return;
    glPointSize(12.0f);
    if (UsesSubDAttachment() && !m_pSubDAttachment->HasFailed())
    {
        glBegin(GL_POINTS);
        for (const SSubDFace& sFace : m_pSubDAttachment->m_vecFaces)
            for (const OxaVec3& vecCorner : sFace.m_avecCorners)
                OverlayVertex(vecCorner);
        glEnd();
        return;
    }
    if (const SBranchSkinRecord* pRecord = GetLodRecord(nLod))
        pRecord->m_cSkin.DrawVertexPoints();
}

void CBranchNode::DrawCageQuads()
{
    if ((m_uiState & c_uiExcludedState) != 0 || !UsesSubDAttachment() || m_pSubDAttachment->HasFailed())
        return;
    glBegin(GL_QUADS);
    for (const SSubDFace& sFace : m_pSubDAttachment->m_vecFaces)
        for (const OxaVec3& vecCorner : sFace.m_avecCorners)
            OverlayVertex(vecCorner);
    glEnd();
}

void CBranchNode::DrawFadeOverlay(int nLod, bool bEnable, unsigned int uiList, bool bAltColor, float s, float e,
                                  float c, float h, float k)
{
    if ((m_uiState & c_uiExcludedState) != 0 || TestState(c_uiStateCulled) || IsHiddenOrConcealed() ||
        (m_pGenerator != nullptr && m_pGenerator->IsHiddenOrConcealed()) || s == e)
        return;
    if (bAltColor)
        glColor4f(0.49f, 0.588f, 0.647f, 1.0f);
    else
        glColor4f(0.616f, 0.753f, 0.447f, 1.0f);
    glLineWidth(4.0f);
    if (!bEnable)
        return;
    const SBranchSkinRecord* pRecord = GetLodRecord(nLod);
    if (pRecord == nullptr)
        return;
    const float p0 = s + c * (e - s);
    const float u = m_fStartRadius * 0.5f;
    const float fStep = 2.1f * (m_fSpineLength > 0.0f ? u / m_fSpineLength : 0.1f);
    // A zero radius (or a non-finite one) would step by nothing and never leave p0.
    if (!(fStep > 0.0f) || !std::isfinite(fStep))
        return;
    const float P = 50.0f - 50.0f * std::pow(k, 0.0291473f);
    glDepthMask(GL_FALSE);
    if (p0 <= 1.0f)
        for (const float fDirection : {1.0f, -1.0f})
            // Before the base the spine search answers the first point: the band stops at the base too.
            for (float p = p0; p <= 1.0f && p >= 0.0f; p += fDirection * fStep)
            {
                SSpineSegment sSegment;
                if (!FindSpineSegment(pRecord->m_vecRings, p, sSegment))
                    break;
                const float d = std::fabs(c - (p - s) / (e - s));
                float X = 0.0f;
                if (h == 0.0f)
                    X = 1.0f;
                else if (h > d)
                    X = std::pow(1.0f - d / h, P);
                if (!(X > 0.0f))
                    break;
                const OxaVec3 vecPos =
                    Lerp(pRecord->m_vecRings[sSegment.m_nFirst].m_vecPosition,
                         pRecord->m_vecRings[sSegment.m_nSecond].m_vecPosition, sSegment.m_fFraction);
                glPushMatrix();
                glTranslatef(vecPos.x, vecPos.y, vecPos.z);
                glScalef(u * X, u * X, u * X);
                glCallList(uiList);
                glPopMatrix();
            }
    glDepthMask(GL_TRUE);
}

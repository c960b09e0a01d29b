// The target node in the view: its marker mesh in its generator's buffers, and while it is highlighted a
// translucent red sphere at its place and a red line to its target (or to the end of a laser that missed).
#include <GL/glew.h>

#include "nodes/TargetNode/TargetNode.h"

#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaSysApp.h"

#include <GL/glu.h>

namespace
{
constexpr int32_t c_nTargetGizmoKind = 20;

// One quadric for every target's sphere, made at the first sphere.
GLUquadric* TargetSphereQuadric()
{
    static GLUquadric* s_pQuadric = gluNewQuadric();
    return s_pQuadric;
}
} // namespace

void CTargetNode::AddToVertexBuffer(int nNodeIndex, int nLod, int nSlot, int nSlotCount, bool bFullRefill)
{
    if (TestState(c_uiStateInVertexBuffer) && !bFullRefill)
        return;
    if (!TestState(c_uiStateComputed) || TestState(c_uiStatePlacementDirty | c_uiStateGeometryDirty))
        return;
    if (m_pGenerator == nullptr || IsHiddenOrConcealed() || m_pGenerator->IsHiddenOrConcealed())
        return;
    if (nSlotCount > 0 && nNodeIndex % nSlotCount != nSlot)
        return;
    m_sGizmoSkin.m_cBounds = GetBoundingBox();
    m_pGenerator->AddSkinToVertexBuffer(c_nTargetGizmoKind, nNodeIndex, 0, nLod, nSlot, 0, &m_sGizmoSkin, 0, 0, 0);
    SetState(c_uiStateInVertexBuffer, true);
}

void CTargetNode::CollectVertexBufferSkins(int /*nLod*/, std::vector<CSkin*>& vecSkins, bool bForce)
{
    if (TestState(c_uiStateCulled | c_uiStateCulledByGeneration | c_uiStateDeleted) ||
        m_sGizmoSkin.m_uiNumVertices == 0)
        return;
    if (!bForce && IsHiddenOrConcealed())
        return;
    vecSkins.push_back(&m_sGizmoSkin);
}

void CTargetNode::DrawOverlay(bool bFlag, int nLod, int nValue, const SViewState* pView)
{
    const bool bShown = !IsHiddenOrConcealed() && !IsExcluded() && !g_pSysApp->IsOverlayHidden();
    if (bShown && IsHighlighted())
    {
        glPushAttrib(GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT | GL_LINE_BIT);
        glDepthMask(GL_FALSE);
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);
        glColor4f(1.0f, 0.0f, 0.0f, 0.6f);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glTranslatef(m_vecPos.x, m_vecPos.y, m_vecPos.z);
        gluSphere(TargetSphereQuadric(), GetEffectiveSize() * 0.25f, 12, 12);
        glPopMatrix();
        if (m_nEffectiveStyle == eStyleLaser || m_nEffectiveStyle == eStyleClosestPoint ||
            m_nEffectiveStyle == eStyleLocked)
        {
            const OxaVec3& vecEnd = m_bTargetFound ? m_vecTarget : m_vecMissPoint;
            glColor4f(1.0f, 0.0f, 0.0f, 1.0f);
            glLineWidth(m_bTargetFound ? 1.0f : 2.0f);
            glBegin(GL_LINES);
            glVertex3f(m_vecPos.x, m_vecPos.y, m_vecPos.z);
            glVertex3f(vecEnd.x, vecEnd.y, vecEnd.z);
            glEnd();
        }
        glPopAttrib();
    }
    if (bFlag)
        CNode::DrawOverlay(bFlag, nLod, nValue, pView);
}

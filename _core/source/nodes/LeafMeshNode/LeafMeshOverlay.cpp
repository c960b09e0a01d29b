// The leaf-mesh node's overlays in the 3D view: its lighting normals, vertex frames and the anchor points that
// its lighting and sensitivity settings aim from.
#include "nodes/LeafMeshNode/LeafMeshNode.h"

#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/LeafRoutines/AnchorCross.h"
#include "nodes/LeafRoutines/SkinNormalsOverlay.h"
#include "render/Light.h"

#include <GL/glew.h>

namespace
{
constexpr uint32_t c_uiLeafOverlayVertexFrames = 0x100u;
constexpr uint32_t c_uiLeafOverlayAnchors = 0x80u;

// A cross of world-axis lines through the anchor point, then a thin line to the leaf.
void DrawLeafOverlayAnchor(const OxaVec3& vecAnchor, const OxaVec3& vecLeaf, float h, float fGreen, float fBlue)
{
    glDepthRange(0.0, 0.0);
    glColor4f(1.0f, fGreen, fBlue, 1.0f);
    glLineWidth(2.0f);
    DrawAnchorCross(vecAnchor, h);
    glLineWidth(1.0f);
    glBegin(GL_LINES);
    glVertex3f(vecAnchor.x, vecAnchor.y, vecAnchor.z);
    glVertex3f(vecLeaf.x, vecLeaf.y, vecLeaf.z);
    glEnd();
    glDepthRange(0.0, 1.0);
}
} // namespace

void CLeafMeshNode::DrawOverlay(bool bFlag, int nLod, int nValue, const SViewState* pView)
{
    if (TestState(c_uiStateCulled | c_uiStateCulledByGeneration | c_uiStateDeleted))
        return;
    const bool bHidden = IsHiddenOrConcealed() || (m_pGenerator != nullptr && m_pGenerator->IsHiddenOrConcealed());
    CTreeModel* pModel = GetLeafTreeModel();
    if (!bHidden && pModel != nullptr)
    {
        const int nLightingStyle = GetEffectiveInt(eRecordLightingStyle);
        if (nLightingStyle == 0)
            DrawSkinNormals(m_sLod0.m_cFront, pModel->m_sGlobalLighting,
                            pModel->m_pLight != nullptr && pModel->m_pLight->IsSelected());

        const bool bSelected = IsSelected() || (m_pGenerator != nullptr && m_pGenerator->IsSelected());
        SLeafMeshLod* pLod = GetLodRecord(nLod);
        if (bSelected && pLod != nullptr && (pModel->m_uiDrawFlags & c_uiLeafOverlayVertexFrames) != 0)
        {
            pLod->m_cFront.DrawVertexFrames(false, nullptr, false, 1.0f);
            if ((m_uiLeafFlags & c_uiLeafHasBackSkin) != 0)
                pLod->m_cBack.DrawVertexFrames(false, nullptr, false, 1.0f);
        }
        if (bSelected && (pModel->m_uiDrawFlags & c_uiLeafOverlayAnchors) != 0 &&
            (IsSelected() || pModel->m_pEditNode == this) && nLightingStyle != 0)
        {
            glPushAttrib(0x200c);
            const float h = 0.05f * m_fSize;
            OxaVec3 vecAnchor;
            if (GetEffectiveFloat(eRecordParentPuffinessAmount) != 0.0f &&
                FindParentAnchorPoint(GetEffectiveInt(eRecordParentPuffinessAnchor), vecAnchor, false, false,
                                      GetEffectiveFloat(eRecordParentPuffinessShiftPosition),
                                      GetEffectiveFloat(eRecordParentPuffinessShiftAmount)))
                DrawLeafOverlayAnchor(vecAnchor, m_vecPos, h, 0.5f, 0.0f);
            if (GetEffectiveFloat(eRecordSensitivityParentAmount) != 0.0f &&
                FindParentAnchorPoint(GetEffectiveInt(eRecordSensitivityParentAnchor), vecAnchor, false, false, 0.0f,
                                      0.0f))
                DrawLeafOverlayAnchor(vecAnchor, m_vecPos, h, 0.25f, 1.0f);
            glPopAttrib();
        }
    }
    if (bFlag)
        CNode::DrawOverlay(bFlag, nLod, nValue, pView);
}

void CLeafMeshNode::DrawSkinPoints(int nLod)
{
    SLeafMeshLod* pLod = GetLodRecord(nLod);
    if (pLod == nullptr)
        return;
    glPointSize(12.0f);
    pLod->m_cFront.DrawVertexPoints();
}

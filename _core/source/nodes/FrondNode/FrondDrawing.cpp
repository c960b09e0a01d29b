// How a computed frond reaches the screen: its skins in the generator's vertex buffers and the views' skin
// lists, and its overlays in the 3D view (vertex frames and points, the spine's ribs, the puffiness anchor and
// the lighting normals).
#include "nodes/FrondNode/FrondNode.h"

#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/LeafRoutines/AnchorCross.h"
#include "nodes/LeafRoutines/SkinNormalsOverlay.h"
#include "render/Light.h"

#include <GL/glew.h>

namespace
{
constexpr uint32_t c_uiFrondRemoved = CNode::c_uiStateCulled | CNode::c_uiStateCulledByGeneration |
                                      CNode::c_uiStateDeleted;
// The display flags of the tree model that show the vertex frames and the ribs with the puffiness anchor.
constexpr uint32_t c_uiFrondOverlayVertexFrames = 0x100u;
constexpr uint32_t c_uiFrondOverlayRibs = 0x80u;

bool IsFrondHidden(CNode& node, CGenerator* pGenerator)
{
    return node.IsHiddenOrConcealed() || (pGenerator != nullptr && pGenerator->IsHiddenOrConcealed());
}
} // namespace

void CFrondNode::AddToVertexBuffer(int nNodeIndex, int nLod, int nSlot, int nSlotCount, bool bFullRefill)
{
    if (TestState(c_uiStateInVertexBuffer) && !bFullRefill)
        return;
    if ((m_uiState & 0x430du) != c_uiStateHierarchyValid)
        return;
    if (nSlotCount > 0 && m_nBufferBucket % nSlotCount != nSlot)
        return;
    SFrondLod* pLod = GetLodRecord(nLod);
    if (m_pGenerator == nullptr || pLod == nullptr || IsFrondHidden(*this, m_pGenerator) ||
        (pLod->m_uiFlags & SFrondLod::c_uiInvalid) != 0)
        return;
    pLod->m_cFront.m_cBounds = GetBoundingBox();
    m_pGenerator->AddSkinToVertexBuffer(6, nNodeIndex, 2, nLod, nSlot, static_cast<uint32_t>(m_nFrontMaterialId),
                                        &pLod->m_cFront, 0, 0, 0);
    if ((m_uiFrondFlags & c_uiFrondHasBackSkin) != 0)
    {
        pLod->m_cBack.m_cBounds = GetBoundingBox();
        m_pGenerator->AddSkinToVertexBuffer(6, nNodeIndex, 2, nLod, nSlot, static_cast<uint32_t>(m_nBackMaterialId),
                                            &pLod->m_cBack, 0, 0, 0);
    }
    SetState(c_uiStateInVertexBuffer, true);
}

void CFrondNode::CollectVertexBufferSkins(int nLod, std::vector<CSkin*>& vecSkins, bool bForce)
{
    if (TestState(c_uiFrondRemoved))
        return;
    if (!bForce && IsFrondHidden(*this, m_pGenerator))
        return;
    SFrondLod* pLod = GetLodRecord(nLod);
    if (pLod == nullptr || (pLod->m_uiFlags & SFrondLod::c_uiInvalid) != 0)
        return;
    vecSkins.push_back(&pLod->m_cFront);
    if ((m_uiFrondFlags & c_uiFrondHasBackSkin) != 0)
        vecSkins.push_back(&pLod->m_cBack);
}

void CFrondNode::DrawPointPolyline(const std::vector<SFrameVertex>& vecPoints)
{
    glPointSize(8.0f);
    glColor4f(0.5f, 1.0f, 1.0f, 1.0f);
    glBegin(GL_POINTS);
    for (const SFrameVertex& s : vecPoints)
        glVertex3f(s.m_vecPosition.x, s.m_vecPosition.y, s.m_vecPosition.z);
    glEnd();
    glLineWidth(1.0f);
    glBegin(GL_LINE_STRIP);
    for (const SFrameVertex& s : vecPoints)
        glVertex3f(s.m_vecPosition.x, s.m_vecPosition.y, s.m_vecPosition.z);
    glEnd();
}

void CFrondNode::DrawOverlay(bool bFlag, int nLod, int nValue, const SViewState* pView)
{
    if (TestState(c_uiFrondRemoved))
        return;
    const bool bHidden = IsFrondHidden(*this, m_pGenerator);
    CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    if (!bHidden && pModel != nullptr)
    {
        // Whatever the steps below change (colour, widths, sizes, depth range and test) is put back.
        glPushAttrib(GL_CURRENT_BIT | GL_ENABLE_BIT | GL_POLYGON_BIT | GL_LINE_BIT | GL_POINT_BIT | GL_VIEWPORT_BIT |
                     GL_DEPTH_BUFFER_BIT);
        if (GetEffectiveOption(eFrondRecordLightingStyle) == 0)
            DrawSkinNormals(m_sLod0.m_cFront, pModel->m_sGlobalLighting,
                            pModel->m_pLight != nullptr && pModel->m_pLight->IsSelected());

        const bool bSelected = IsSelected() || (m_pGenerator != nullptr && m_pGenerator->IsSelected());
        SFrondLod* pLod = GetLodRecord(nLod);
        if (bSelected && pLod != nullptr && (pModel->m_uiDrawFlags & c_uiFrondOverlayVertexFrames) != 0)
        {
            pLod->m_cFront.DrawVertexFrames(false, nullptr, false, 1.0f);
            if ((m_uiFrondFlags & c_uiFrondHasBackSkin) != 0)
                pLod->m_cBack.DrawVertexFrames(false, nullptr, false, 1.0f);
        }
        if (bSelected && (pModel->m_uiDrawFlags & c_uiFrondOverlayRibs) != 0 &&
            (IsSelected() || pModel->m_pEditNode == this))
        {
            glDepthRange(0.0, 0.0);
            glLineWidth(2.0f);
            OxaVec3 P;
            if (GetEffectiveFloat(eFrondRecordLightingParentPuffinessAmount) != 0.0f &&
                FindParentAnchorPoint(GetEffectiveOption(eFrondRecordLightingParentPuffinessAnchor), P, false, false,
                                      0.0f, 0.0f))
            {
                // A cross through the anchor the puffiness bends from, and a line to every tenth vertex.
                const float s = 0.05f * m_fMaxWidth;
                glColor4f(1.0f, 0.5f, 0.0f, 1.0f);
                DrawAnchorCross(P, s);
                glLineWidth(1.0f);
                if (pLod != nullptr)
                {
                    const CSkin& skin = pLod->m_cFront;
                    glBegin(GL_LINES);
                    for (uint32_t i = 0; i < skin.m_uiNumVertices; i += 10)
                    {
                        const OxaVec3 q = skin.m_pVertices[i].in_vPosition.GetXYZ();
                        glVertex3f(P.x, P.y, P.z);
                        glVertex3f(q.x, q.y, q.z);
                    }
                    glEnd();
                }
                glDepthRange(0.0, 1.0);
            }
            glDisable(GL_DEPTH_TEST);
            for (const SFrondSection& sSection : m_vecSections)
            {
                DrawPointPolyline(sSection.m_vecLeftRib);
                DrawPointPolyline(sSection.m_vecRightRib);
                for (size_t k = 0; k < m_vecSectionVariance.size(); ++k)
                {
                    if (k < sSection.m_vecLeftLayerRibs.size())
                        DrawPointPolyline(sSection.m_vecLeftLayerRibs[k]);
                    if (k < sSection.m_vecRightLayerRibs.size())
                        DrawPointPolyline(sSection.m_vecRightLayerRibs[k]);
                }
            }
            glEnable(GL_DEPTH_TEST);
        }
        glPopAttrib();
    }
    // The children's overlays (the node core skips hidden, culled and growth-hidden nodes).
    if (bFlag)
        CNode::DrawOverlay(bFlag, nLod, nValue, pView);
}

void CFrondNode::DrawSkinPoints(int nLod)
{
    SFrondLod* pLod = GetLodRecord(nLod);
    if (pLod == nullptr)
        return;
    glPointSize(10.0f);
    pLod->m_cFront.DrawVertexPoints();
}

// The cage's view: its control mesh as a wireframe, each face coloured by the state of the node it came from,
// and the marker of the vertex that stopped the last build.
#include <GL/glew.h>
#include "nodes/CageNode/CageNode.h"

#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/CageNode/CageContribution.h"

namespace
{
constexpr uint32_t c_uiCageDrawFlagCages = 0x100000;

bool IsCageOwnerSelected(const CNode& node)
{
    return node.IsSelected() || (node.GetGenerator() && node.GetGenerator()->IsSelected());
}

void SetCageFaceColor(const CNode* pOwner)
{
    const bool bFaulty = pOwner && pOwner->IsSubDDirty();
    const bool bSelected = pOwner && IsCageOwnerSelected(*pOwner);
    if (bFaulty)
        glColor4f(1.0f, bSelected ? 1.0f : 0.0f, 0.0f, 1.0f);
    else
        glColor4f(bSelected ? 0.0f : 0.9f, 1.0f, 1.0f, 1.0f);
}
} // namespace

void CCageNode::DrawOverlay(bool bFlag, int nLod, int nValue, const SViewState* pView)
{
    if (TestState(c_uiStateCulled | c_uiStateCulledByGeneration | c_uiStateDeleted))
        return;
    const bool bShown = !IsHiddenOrConcealed() && !(m_pGenerator && m_pGenerator->IsHiddenOrConcealed());
    const CTreeModel* pModel = m_pGenerator ? m_pGenerator->GetTreeModel() : nullptr;
    const bool bCagesShown = pModel && (pModel->m_uiDrawFlags & c_uiCageDrawFlagCages) && pModel->m_bSubDSelected;
    if (bShown && (IsCageOwnerSelected(*this) || bCagesShown))
    {
        glPushAttrib(GL_ENABLE_BIT | GL_POLYGON_BIT | GL_LINE_BIT | GL_POINT_BIT | GL_CURRENT_BIT);
        glDisable(GL_LIGHTING);
        glLineWidth(1.25f);
        glLineWidth(2.0f);
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        glEnable(GL_POLYGON_OFFSET_LINE);
        glPolygonOffset(0.0f, -5.0f);
        const auto DrawFace = [this](size_t nFirst) {
            const auto nCorners = static_cast<size_t>(CageFaceCornerCount(&m_vecFaceIndices[nFirst]));
            glBegin(GL_POLYGON);
            for (size_t k = 0; k < nCorners; ++k)
            {
                const OxaVec3& v = m_vecVertices[static_cast<size_t>(m_vecFaceIndices[nFirst + k])];
                glVertex3f(v.x, v.y, v.z);
            }
            glEnd();
        };
        for (size_t f = 0; f < m_vecFaceIndices.size() / 4; ++f)
        {
            const uint32_t uiContribution = f < m_vecFaceContribution.size() ? m_vecFaceContribution[f] : 0;
            const CNode* pOwner =
                uiContribution < m_vecContributions.size() ? m_vecContributions[uiContribution].m_pNode : nullptr;
            SetCageFaceColor(pOwner);
            DrawFace(4 * f);
            if (static_cast<int32_t>(4 * f) == m_nFaultyFace)
                DrawFace(4 * f);
        }
        if (m_bShowMarker)
        {
            glPointSize(12.0f);
            glColor4f(1.0f, 0.0f, 0.0f, 1.0f);
            glBegin(GL_POINTS);
            glVertex3f(m_vecMarker.x, m_vecMarker.y, m_vecMarker.z);
            glEnd();
        }
        glPopAttrib();
    }
    CNode::DrawOverlay(bFlag, nLod, nValue, pView);
}

void CCageNode::BindGeneratorIcon(CGenerator* /*pGenerator*/)
{
    static CNodeTypeIcon s_icon("/../app_data/generator_cage.tga");
    s_icon.Bind();
}

// What a branch mesh node draws over the 3D view: the frames of its vertices, the two rings of its weld with the
// arrows from the first ring to the second (red when the weld failed), and the rays the weld cast.
#include "nodes/BranchMeshNode/BranchMeshNode.h"

#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaSysApp.h"

#include <GL/glew.h>

#include <cmath>
#include <numbers>

namespace
{
// Bits of the model's draw flags.
constexpr uint32_t c_uiDrawWeldRings = 1u << 7;
constexpr uint32_t c_uiDrawVertexFrames = 1u << 8;

// The caller sets colour and width beforehand, and the mode decides how the points connect:
// GL_LINE_STRIP joins neighbours into one line, while GL_LINES reads separate pairs and so needs
// an even number of points.
void DrawLineStrip(const std::vector<OxaVec3>& vecPoints, GLenum eMode)
{
    glBegin(eMode);
    for (const OxaVec3& p : vecPoints)
        glVertex3f(p.x, p.y, p.z);
    glEnd();
}
} // namespace

// Builds the overlay's points without touching GL. Both rings lie in the plane of the mesh frame's
// X and Z axes, so they stand across its Y axis. The output lists are cleared before filling;
// vecLines ends with 24 points, three line segments for each of four arrows.
void CBranchMeshNode::GetWeldRingOverlay(const OxaVec3& vecView, std::vector<OxaVec3> (&avecRings)[2],
                                         std::vector<OxaVec3>& vecLines) const
{
    const float R = m_fRingRadius;
    const OxaVec3 X = m_matMeshFrame.GetColumn(0);
    const OxaVec3 Z = m_matMeshFrame.GetColumn(2);
    const auto ringPoint = [&](int nRing, float fTheta) {
        return m_avecRingCentres[nRing] + (X * std::cos(fTheta) + Z * std::sin(fTheta)) * R;
    };
    // Dividing by 63 rather than 64 makes the last point fall on a full turn, so it meets the
    // first and the line strip closes by itself.
    constexpr int c_nRingPoints = 64;
    for (int nRing = 0; nRing < 2; ++nRing)
    {
        avecRings[nRing].clear();
        for (int i = 0; i < c_nRingPoints; ++i)
            avecRings[nRing].push_back(
                ringPoint(nRing, 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / (c_nRingPoints - 1)));
    }
    vecLines.clear();
    // The arrows start at quarter turns: k = 1 gives half of pi, which is the point on the Z axis.
    for (int k = 0; k < 4; ++k)
    {
        const float fTheta = 2.0f * std::numbers::pi_v<float> * static_cast<float>(k) * 0.25f;
        const OxaVec3 a = ringPoint(0, fTheta);
        const OxaVec3 b = ringPoint(1, fTheta);
        vecLines.push_back(a);
        vecLines.push_back(b);
        // The head: two strokes back from the second ring, aside across the line as the viewer sees it.
        const OxaVec3 vecAlong = (b - a).Normalized();
        // Being square to both the line and the view direction, this axis spreads the head flat
        // towards the viewer.
        const OxaVec3 vecAside = Cross(vecAlong, vecView).Normalized();
        // The head is sized by the ring and not by the arrow's length: with a radius of 2 it
        // reaches back 0.2 and 0.1 to either side.
        const OxaVec3 vecBack = b - vecAlong * (0.1f * R);
        vecLines.push_back(b);
        vecLines.push_back(vecBack + vecAside * (0.05f * R));
        vecLines.push_back(b);
        vecLines.push_back(vecBack - vecAside * (0.05f * R));
    }
}

// A node that is not shown returns before the base class is reached; otherwise bFlag alone decides
// whether the base overlay follows, even when there is no model or record to draw from.
void CBranchMeshNode::DrawOverlay(bool bFlag, int nLod, int nValue, const SViewState* pView)
{
    // 1.
    if (TestState(c_uiStateDeleted | c_uiStateCulled | c_uiStateCulledByGeneration | c_uiStateHiddenByGrowth) ||
        IsHiddenOrConcealed() || m_pGenerator == nullptr || m_pGenerator->IsHiddenOrConcealed() ||
        m_pGenerator->m_bDisabled)
        return;
    CTreeModel* pModel = m_pGenerator->GetTreeModel();
    SMeshNodeRecord* pRecord = GetLodRecord(nLod);
    if (pModel != nullptr && pRecord != nullptr)
    {
        // Saves the enables, colour, line width and point size changed below. The matching pop is
        // at the end of this block, so a return in between would leave the attribute stack
        // unbalanced.
        glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT | GL_POINT_BIT);
        // 2.
        if (IsSelected() || m_pGenerator->IsSelected())
        {
            if ((pModel->m_uiDrawFlags & c_uiDrawVertexFrames) != 0)
                for (int i : {SMeshNodeRecord::c_nMeshSkin, SMeshNodeRecord::c_nWeldSkin})
                    pRecord->m_acSkins[i].DrawVertexFrames(m_pBranchNode != nullptr, nullptr, false, 1.0f);
            const bool bFailed = (m_uiMeshFlags & c_uiFlagWeldFailed) != 0;
            // A failed weld shows its rings whatever the draw flag says; a successful one needs
            // the flag. Without a weld run since the last placement there is nothing to show.
            if ((m_uiMeshFlags & c_uiFlagWeldRan) != 0 && (bFailed || (pModel->m_uiDrawFlags & c_uiDrawWeldRings) != 0))
            {
                std::vector<OxaVec3> avecRings[2];
                std::vector<OxaVec3> vecLines;
                GetWeldRingOverlay(g_pSysApp->GetLookVector(), avecRings, vecLines);
                // With lighting or texturing on, the plain colours set below would be altered.
                glDisable(GL_LIGHTING);
                glDisable(GL_TEXTURE_2D);
                glLineWidth(2.0f);
                if (bFailed)
                    glColor3f(1.0f, 0.0f, 0.0f);
                else
                    glColor3f(0.0f, 1.0f, 1.0f);
                for (const std::vector<OxaVec3>& vecRing : avecRings)
                    DrawLineStrip(vecRing, GL_LINE_STRIP);
                DrawLineStrip(vecLines, GL_LINES);
                glLineWidth(1.0f);
            }
        }
        // 3. The weld's rays, as pairs of their two ends, for the node under edit.
        if (pModel->m_pEditNode == this && !m_vecRays.empty())
        {
            glDisable(GL_LIGHTING);
            glDisable(GL_TEXTURE_2D);
            glColor3f(1.0f, 0.0f, 0.0f);
            glPointSize(10.0f);
            glBegin(GL_POINTS);
            // Marks the first end of each ray: the even entries of the list.
            for (size_t i = 0; i < m_vecRays.size(); i += 2)
                glVertex3f(m_vecRays[i].x, m_vecRays[i].y, m_vecRays[i].z);
            glEnd();
            glBegin(GL_LINES);
            // The bound on i + 1 leaves out an entry without a partner: five entries give two
            // lines, 0 to 1 and 2 to 3.
            for (size_t i = 0; i + 1 < m_vecRays.size(); i += 2)
            {
                glVertex3f(m_vecRays[i].x, m_vecRays[i].y, m_vecRays[i].z);
                glVertex3f(m_vecRays[i + 1].x, m_vecRays[i + 1].y, m_vecRays[i + 1].z);
            }
            glEnd();
        }
        glPopAttrib();
    }
    // 4.
    if (bFlag)
        CNode::DrawOverlay(bFlag, nLod, nValue, pView);
}

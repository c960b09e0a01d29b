// Trimming strokes and the vertex-edit commit, as the press and the release of the mouse reach them: the stroke
// drawn with the trim tool trims every branch it crosses at the release, and the release of the vertex mover's
// handle writes its pending move and turn into the edited vertices.
#include <GL/glew.h>

#include "tree_window/3d_display_system/3dDisplaySystem.h"

#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/core/Node.h"
#include "nodes/core/VertexEditor.h"
#include "oxacommon/OxaSysApp.h"

#include <GL/glu.h>
#include <algorithm>
#include <cfloat>

namespace
{
// Room for the scratch lists of one release, reused from node to node.
constexpr size_t c_nTrimScratchEntries = 512;

struct SWindowBox
{
        float m_afBox[4] = {FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX}; // min x, min y, max x, max y

        void Grow(const OxaVec2& p)
        {
            m_afBox[0] = std::min(m_afBox[0], p.x);
            m_afBox[1] = std::min(m_afBox[1], p.y);
            m_afBox[2] = std::max(m_afBox[2], p.x);
            m_afBox[3] = std::max(m_afBox[3], p.y);
        }
        // Touching counts.
        bool Overlaps(const float afOther[4]) const
        {
            return m_afBox[2] >= afOther[0] && afOther[2] >= m_afBox[0] && m_afBox[3] >= afOther[1] &&
                   afOther[3] >= m_afBox[1];
        }
};

// The spine in window coordinates of the record; a point that does not project repeats the one before it.
void ProjectSpine(const SViewportCamera& view, const std::vector<OxaVec3>& vecSpine,
                  const std::vector<float>& vecParameters, std::vector<OxaVec2>& vecProjected,
                  std::vector<float>& vecProjectedParameters, SWindowBox& box)
{
    const GLint anViewport[4] = {view.m_nViewportX, view.m_nViewportY, view.m_nViewportWidth, view.m_nViewportHeight};
    vecProjected.clear();
    vecProjectedParameters.clear();
    for (size_t k = 0; k < vecSpine.size(); ++k)
    {
        const OxaVec3& p = vecSpine[k];
        GLdouble adWindow[3] = {};
        if (gluProject(p.x, p.y, p.z, view.m_adModelView, view.m_adProjection, anViewport, &adWindow[0], &adWindow[1],
                       &adWindow[2]) == GL_TRUE)
        {
            const OxaVec2 vecPoint(static_cast<float>(adWindow[0]), static_cast<float>(adWindow[1]));
            vecProjected.push_back(vecPoint);
            vecProjectedParameters.push_back(k < vecParameters.size() ? vecParameters[k] : 0.0f);
            box.Grow(vecPoint);
        }
        else if (!vecProjected.empty())
        {
            vecProjected.push_back(vecProjected.back());
            vecProjectedParameters.push_back(vecProjectedParameters.back());
        }
    }
}
} // namespace

void C3dDisplaySystem::BeginTrimStroke()
{
    CNodeManipulator& manipulator = m_nodeManipulator;
    manipulator.m_bStrokeActive = true;
    manipulator.m_vecStrokePoints.clear();
    const auto& record = m_mouseState.GetRecord();
    const OxaVec2 vecPoint(static_cast<float>(static_cast<int>(record.vecPosition.x)),
                           static_cast<float>(static_cast<int>(record.vecPosition.y)));
    manipulator.m_vecStrokePoints.push_back(vecPoint);
    manipulator.m_boxStroke[0] = manipulator.m_boxStroke[2] = vecPoint.x;
    manipulator.m_boxStroke[1] = manipulator.m_boxStroke[3] = vecPoint.y;
}

void C3dDisplaySystem::EndTrimStroke()
{
    CNodeManipulator& manipulator = m_nodeManipulator;
    if (!manipulator.m_bStrokeActive)
        return;
    manipulator.m_bStrokeActive = false;
    if (manipulator.m_vecStrokePoints.empty())
        return;
    const SViewportCamera& view = *m_apCameras[m_nCurrentViewport];
    const int nMinLevel = manipulator.m_nTrimMinLevel;
    const int nMaxLevel = manipulator.m_nTrimMaxLevel;
    const int nTrimKind = manipulator.m_eTrimKind;
    int nSkipped = 0;
    int nCandidates = 0;
    int nHandDrawn = 0;
    std::vector<CNode*> vecFinish;
    std::vector<OxaVec2> vecProjected;
    std::vector<float> vecProjectedParameters;
    vecFinish.reserve(c_nTrimScratchEntries);
    vecProjected.reserve(c_nTrimScratchEntries);
    vecProjectedParameters.reserve(c_nTrimScratchEntries);
    std::vector<OxaVec3> vecSpine;
    std::vector<float> vecParameters;
    CTreeModel* pModel = manipulator.m_pModel;
    const std::vector<CGenerator*> vecGenerators =
        pModel != nullptr ? pModel->m_vecGenerators : std::vector<CGenerator*>();
    for (CGenerator* pGenerator : vecGenerators)
    {
        if (pGenerator == nullptr)
            continue;
        const bool bBranch = pGenerator->m_pTemplateNode != nullptr && pGenerator->m_pTemplateNode->IsBranchType();
        if (pGenerator->GetLevel() < nMinLevel || pGenerator->GetLevel() > nMaxLevel)
        {
            nSkipped += bBranch ? 1 : 0;
            continue;
        }
        if (pGenerator->IsHiddenOrConcealed() || !bBranch)
            continue;
        ++nCandidates;
        for (CNode* pNode : pGenerator->m_vecNodes)
        {
            if (pNode == nullptr)
                continue;
            if (pNode->m_pHandDrawn != nullptr)
            {
                ++nHandDrawn;
                continue;
            }
            if (!pNode->IsHandEditable())
                continue;
            pNode->GetSpinePointsWithParameters(vecSpine, vecParameters);
            SWindowBox box;
            ProjectSpine(view, vecSpine, vecParameters, vecProjected, vecProjectedParameters, box);
            if (!box.Overlaps(manipulator.m_boxStroke) || !pNode->IsShownWithAncestors(false) ||
                vecProjected.size() < 2 || manipulator.m_vecStrokePoints.size() < 2)
                continue;
            const float fBest = GreatestCrossing(vecProjected, vecProjectedParameters, manipulator.m_vecStrokePoints);
            if (fBest < 0.0f)
                continue;
            pNode->ApplyTrim(g_pSysApp->IsShiftDown() ? 5 : nTrimKind, nMinLevel, fBest, -1.0f);
            g_pSysApp->RequestRedrawAll();
            // Whether the trim is finished follows the pane's mode, not the one Shift forces.
            if (nTrimKind == 2 || nTrimKind == 4)
                vecFinish.push_back(pNode);
        }
    }
    if (!vecFinish.empty())
    {
        for (CNode* pNode : vecFinish)
            pNode->CommitTrim(nMinLevel);
    }
    else if (nSkipped > 0 && nCandidates == 0)
        g_pSysApp->Print("<warning>No valid branches within the hierarchy range.\n");
    if (nHandDrawn > 0)
        g_pSysApp->Print("<warning>Hand-drawn branches cannot be trimmed.\n");
    manipulator.m_vecStrokePoints.clear();
}

void C3dDisplaySystem::CommitVertexEdits()
{
    CNode* pEditNode = m_pTreeModel != nullptr ? m_pTreeModel->m_pEditNode : nullptr;
    if (pEditNode == nullptr)
        return;
    pEditNode->EnsureEditData();
    CVertexEditor* pEditor =
        pEditNode->GetVertexEditor(m_nodeManipulator.m_nVertexEditSkin, m_nodeManipulator.m_nVertexEditLod, true);
    if (pEditor == nullptr)
        return;
    // Without an edited skin nothing is moved and the pending values stay for a later commit.
    if (pEditor->m_pSkin != nullptr)
        pEditor->FoldLiveEdit();
    else
        pEditor->UpdateSoftSelection(false);
    g_pSysApp->RequestRedrawAll();
}

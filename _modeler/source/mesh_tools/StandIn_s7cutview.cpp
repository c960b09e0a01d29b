// Placeholder bodies for operations built on other branches, so that the view and the dialog link and run: the
// straightening is the identity, no mesh has triangles, no opacity is rendered and no point is generated.
#include "mesh_tools/CutoutMeshBuilder.h"
#include "mesh_tools/CutoutOpacityRender.h"
#include "mesh_tools/CutoutPaintMask.h"
#include "mesh_tools/CutoutPointGeneration.h"
#include "mesh_tools/CutoutStraighten.h"

#include <GL/glew.h>

void BuildCutoutMesh(SCutoutEditorState& state, const SCutoutFormValues& form, std::vector<OxaVec3>& vecVertices,
                     std::vector<int>& vecIndices)
{
    UpdateStraighten(state, form.m_fTextureAspect);
    vecVertices.assign(state.m_vecPoints.size() > 1 ? state.m_vecPoints.begin() + 1 : state.m_vecPoints.end(),
                       state.m_vecPoints.end());
    vecIndices.clear();
    state.m_vecMeshVertices = vecVertices;
    state.m_vecMeshIndices.clear();
    state.m_vecTessVertices.clear();
    state.m_vecTessIndices.clear();
}

SCutoutStatus UpdateCutoutMesh(SCutoutEditorState& state, const SCutoutFormValues& form, const CAssets::SMesh*)
{
    std::vector<OxaVec3> vecVertices;
    std::vector<int> vecIndices;
    BuildCutoutMesh(state, form, vecVertices, vecIndices);
    state.m_nUVWarnings = form.m_nUVWarnings;
    SCutoutStatus status;
    status.m_strText = QString("  V:%1  F:%2").arg(vecVertices.size()).arg(vecIndices.size() / 3);
    return status;
}

float CutoutTextureAspect(const CAssets::SMaterial*)
{
    return 1.0f;
}

void UpdateStraighten(SCutoutEditorState& state, float)
{
    state.m_vecStraightenCentre.resize(32);
    state.m_vecStraightenPlus.resize(32);
    state.m_vecStraightenMinus.resize(32);
    for (int i = 0; i < 32; ++i)
    {
        const float v = float(i) / 31.0f;
        state.m_vecStraightenCentre[size_t(i)] = OxaVec3(0.5f, v, 0.0f);
        state.m_vecStraightenPlus[size_t(i)] = OxaVec3(1.0f, v, 0.0f);
        state.m_vecStraightenMinus[size_t(i)] = OxaVec3(0.0f, v, 0.0f);
    }
    state.m_fStraightenAspect = 1.0f;
}

void SampleStraightenCurve(const OxaVec3 avPoints[4], std::vector<OxaVec3>& vecTable, float* pLength)
{
    vecTable.assign(32, avPoints[0]);
    if (pLength != nullptr)
        *pLength = 0.0f;
}

OxaVec3 StraightenedToTexture(const SCutoutEditorState&, float fU, float fV)
{
    return OxaVec3(fU, fV, 0.0f);
}

bool FindUVWarnings(const SCutoutEditorState&, std::vector<int>* pFlagged)
{
    if (pFlagged != nullptr)
        pFlagged->clear();
    return false;
}

void SetOpacityMask(SCutoutEditorState&, const std::vector<bool>&, int32_t, int32_t, float) {}

bool CutoutSegmentBlocked(const SCutoutOpacityImage&, const OxaVec3&, const OxaVec3&)
{
    return false;
}

int CutoutPointBudget(int)
{
    return 4;
}

void GenerateCutoutPoints(SCutoutEditorState& state, bool, bool, int, const CutoutOpacityRenderer&)
{
    state.m_bModified = true;
}

void DrawCutoutTextureQuad(const SCutoutEditorState&, bool)
{
    const float afCorners[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    glBegin(GL_QUADS);
    for (const auto& afCorner : afCorners)
    {
        glVertexAttrib2f(4, afCorner[0], afCorner[1]);
        glVertexAttrib4f(5, 0.0f, 0.0f, 0.0f, 1.0f);
        glVertex2f(afCorner[0], afCorner[1]);
    }
    glEnd();
}

SCutoutOpacityImage RenderCutoutOpacity(const SCutoutEditorState&, int, int, bool, unsigned int)
{
    return {};
}

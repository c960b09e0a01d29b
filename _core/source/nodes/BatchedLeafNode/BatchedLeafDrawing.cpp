// The batch node's drawing in the render passes: every drawn slot buffer with its pick identifier, material and
// the program its pass takes from the leaf program set, edges in the edge passes, and in the main pass the
// vertex frames, the anchor markers and the normals of the global lighting. The choices that need no GL are
// in BatchedLeafBuffers.cpp.
#include <GL/glew.h>

#include "assets/Assets.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BatchedLeafNode/BatchedLeafNode.h"
#include "nodes/LeafRoutines/AnchorCross.h"
#include "nodes/LeafRoutines/SkinNormalsOverlay.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "render/Light.h"
#include "render/ShaderProgram.h"
#include "tables/CoreTables.h"

namespace
{
constexpr uint32_t c_uiBatchedDrawAnchors = 0x80u;
constexpr uint32_t c_uiBatchedDrawVertexFrames = 0x100u;
// The first of the four floats of the shader constant block that hold the pick colour.
constexpr int c_nBatchedDrawPickColorFloat = 442;
} // namespace

void CBatchedLeafNode::DrawBatched(int nPass, uint32_t* pnPickCounter)
{
    std::vector<SBatchDraw> vecDraws;
    if (!PlanBatchDraws(nPass, pnPickCounter, vecDraws))
        return;
    CTreeModel* pModel = GetBatchTreeModel();
    const bool bSelected = m_pGenerator->IsSelected();

    // The polygon offset and the depth range are restored with the attributes, so the caller's state stays.
    glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_POINT_BIT | GL_POLYGON_BIT);
    const float fLineScale = g_pSysApp->GetScaleFactor();
    const SShaderProgram& sProgram = pModel->m_aGeometryKinds[GetProgramKind()].m_aPrograms[PassProgram(nPass)];
    const bool bEdges = nPass >= 7 && nPass <= 9;
    if (bEdges)
        glLineWidth(2.0f * fLineScale);
    for (const SBatchDraw& sDraw : vecDraws)
    {
        if (nPass == 3)
        {
            const OxaVec4 vecColor = PickColor(sDraw.m_uiPickId);
            ShaderBlockFloat(c_nBatchedDrawPickColorFloat) = vecColor.x;
            ShaderBlockFloat(c_nBatchedDrawPickColorFloat + 1) = vecColor.y;
            ShaderBlockFloat(c_nBatchedDrawPickColorFloat + 2) = vecColor.z;
            ShaderBlockFloat(c_nBatchedDrawPickColorFloat + 3) = vecColor.w;
        }
        glPolygonOffset(1.0f, 2.0f);
        glEnable(GL_POLYGON_OFFSET_FILL);
        if (nPass == 0 || nPass == 3 || nPass == 4)
        {
            pModel->GetAssets().BindMaterial(sDraw.m_nMaterialId);
            pModel->m_nDrawMaterial = sDraw.m_nMaterialId;
        }
        BindShaderProgram(sProgram);
        if (bEdges)
            sDraw.m_pBuffer->DrawAsLines();
        else
            sDraw.m_pBuffer->Draw(false);
        g_nConstantBlockLocation = -1;
        glUseProgram(0);
    }
    glPopAttrib();
    if (nPass != 0)
        return;

    // The overlays of the main pass, each under its own saved state.
    if ((pModel->m_uiDrawFlags & c_uiBatchedDrawVertexFrames) != 0 && bSelected)
    {
        glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_CURRENT_BIT);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_LIGHTING);
        glLineWidth(fLineScale);
        for (const SLeafBatch& batch : m_vecBatches)
            for (const std::unique_ptr<SLeafBatchSlot>& pSlot : batch.m_vecSlots)
                for (const CSkin* pSkin : {&pSlot->m_cFrontSkin, &pSlot->m_cBackSkin})
                    if (pSkin->m_uiNumVertices != 0 && pSkin->m_uiNumIndices != 0)
                        pSkin->DrawVertexFrames(false, nullptr, false, 1.0f);
        glPopAttrib();
    }
    if ((pModel->m_uiDrawFlags & c_uiBatchedDrawAnchors) != 0 && bSelected)
    {
        glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_CURRENT_BIT | GL_VIEWPORT_BIT);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_LIGHTING);
        glDepthRange(0.0, 0.0);
        const float h = 0.05f * m_fLeafSize;
        glColor4f(1.0f, 0.25f, 1.0f, 1.0f);
        glLineWidth(4.0f * fLineScale);
        for (const SLeafBatch& batch : m_vecBatches)
            for (const std::unique_ptr<SLeafBatchSlot>& pSlot : batch.m_vecSlots)
                DrawAnchorCross(pSlot->m_vecParentAnchor, h);
        glColor4f(1.0f, 0.5f, 0.0f, 1.0f);
        glLineWidth(fLineScale);
        for (const SLeafBatch& batch : m_vecBatches)
            for (const std::unique_ptr<SLeafBatchSlot>& pSlot : batch.m_vecSlots)
                DrawAnchorCross(pSlot->m_vecPuffAnchor, h);
        glDepthRange(0.0, 1.0);
        glPopAttrib();
    }
    OxaProperty* pStyle = m_pGenerator->GetPropertyByIndex(eRecordLightingStyle);
    const int nShow = pModel->m_sGlobalLighting.m_nNormalShow;
    const bool bLightSelected = pModel->m_pLight != nullptr && pModel->m_pLight->IsSelected();
    if (pStyle != nullptr && pStyle->GetClampedInt() == 0 && nShow != 0 && (nShow == 2 || bLightSelected))
    {
        glPushAttrib(GL_ENABLE_BIT);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_LIGHTING);
        for (const SLeafBatch& batch : m_vecBatches)
            for (const std::unique_ptr<SLeafBatchSlot>& pSlot : batch.m_vecSlots)
                DrawSkinNormals(pSlot->m_cFrontSkin, pModel->m_sGlobalLighting, bLightSelected);
        glPopAttrib();
    }
}

// Picking by colour identifiers: what generator, node and depth lie under one pixel of the view.
#include <GL/glew.h>

#include "generators/Generator.h"
#include "model/TreeBuffer.h"
#include "model/TreeModel.h"
#include "nodes/core/Node.h"
#include "oxacommon/OxaSysApp.h"
#include "render/ShaderProgram.h"
#include "tables/CoreTables.h"

SOverlayPickState g_sOverlayPick;

namespace
{
constexpr int c_nPickingMaxPasses = 10;
// x (float 472): 1 while the node pass draws node indices instead of the buffers' identifiers. Register 112
// holds the view's fog exponent.
constexpr int c_nPickingNodeWeightRegister = 118;

uint32_t PickingReadColor(int nX, int nY)
{
    uint8_t aucPixel[4] = {};
    glReadPixels(nX, nY, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, aucPixel);
    return uint32_t(aucPixel[0]) | uint32_t(aucPixel[1]) << 8 | uint32_t(aucPixel[2]) << 16 |
           uint32_t(aucPixel[3]) << 24;
}

float PickingReadDepth(int nX, int nY)
{
    float fDepth = 1.0f;
    glReadPixels(nX, nY, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &fDepth);
    return fDepth;
}
} // namespace

void CTreeModel::PickAtPixel(CGenerator*& pGenerator, CNode*& pNode, float& fDepth, const SViewportCamera& sView, int nX,
                             int nY, bool bPickNode, bool bBranchMeshesOnly)
{
    pGenerator = nullptr;
    pNode = nullptr;
    SetShaderTransform(sView);

    // Identifiers start at 1, so that a cleared black or white pixel names no draw item.
    uint32_t uiCounter = 1;
    for (int nPass = 0; nPass < c_nPickingMaxPasses; ++nPass)
    {
        bool bMore = false;
        for (CGenerator* pCandidate : m_vecGenerators)
        {
            if (pCandidate == nullptr ||
                (bBranchMeshesOnly &&
                 (pCandidate->m_pTemplateNode == nullptr || !pCandidate->m_pTemplateNode->IsBranchMeshType())))
                continue;
            bMore = pCandidate->DrawVertexBuffers(3, m_nCurrentLod, nPass, &uiCounter, false) || bMore;
        }
        if (!bMore)
            break;
    }
    const uint32_t uiColor = PickingReadColor(nX, nY);
    fDepth = PickingReadDepth(nX, nY);

    m_anPickedElements[0] = m_anPickedElements[1] = -1;
    for (CGenerator* pCandidate : m_vecGenerators)
    {
        if (pCandidate == nullptr || pCandidate->IsHiddenOrConcealed())
            continue;
        bool bHit = false;
        if (pCandidate->m_pBatchedTemplate != nullptr)
            bHit = pCandidate->m_pBatchedTemplate->PickBatchInstance(m_nCurrentLod, uiColor, m_anPickedElements[0],
                                                                     m_anPickedElements[1]);
        else if (m_nCurrentLod >= 0 && m_nCurrentLod < static_cast<int32_t>(pCandidate->m_vecVertexBuffers.size()))
        {
            const auto& vecSlots = pCandidate->m_vecVertexBuffers[static_cast<size_t>(m_nCurrentLod)];
            for (size_t nSlot = 0; nSlot < vecSlots.size() && !bHit; ++nSlot)
            {
                int32_t nItem = 0;
                for (const auto& [key, entry] : vecSlots[nSlot])
                {
                    if (entry.m_nPickId >= 0 && static_cast<uint32_t>(entry.m_nPickId) == uiColor)
                    {
                        bHit = true;
                        m_anPickedElements[0] = static_cast<int32_t>(nSlot);
                        m_anPickedElements[1] = nItem;
                        break;
                    }
                    ++nItem;
                }
            }
        }
        if (bHit)
        {
            pGenerator = pCandidate;
            break;
        }
    }

    if (bPickNode && pGenerator != nullptr && pGenerator->m_pTemplateNode != nullptr &&
        !pGenerator->m_pTemplateNode->IsBatched() && m_nCurrentLod >= 0 &&
        m_nCurrentLod < static_cast<int32_t>(pGenerator->m_vecVertexBuffers.size()))
    {
        glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        g_aShaderConstantBlock[c_nPickingNodeWeightRegister].x = 1.0f;
        bool bFound = false;
        for (auto& slot : pGenerator->m_vecVertexBuffers[static_cast<size_t>(m_nCurrentLod)])
        {
            for (auto& [key, entry] : slot)
            {
                if (entry.m_pBuffer == nullptr || entry.m_nPickId < 0 || static_cast<uint32_t>(entry.m_nPickId) != uiColor)
                    continue;
                if (key.m_nKind >= 0 && key.m_nKind < c_nGeometryKinds)
                    BindShaderProgram(m_aGeometryKinds[key.m_nKind].m_aPrograms[1]);
                m_cAssets.BindMaterial(static_cast<int>(key.m_uiMaterial));
                entry.m_pBuffer->Draw(false);
                glFinish();
                const uint32_t uiNodeIndex = PickingReadColor(nX, nY) & 0xFFFFFFu;
                if (uiNodeIndex < pGenerator->m_vecNodes.size())
                {
                    pNode = pGenerator->m_vecNodes[uiNodeIndex];
                    bFound = true;
                    break;
                }
            }
            if (bFound)
                break;
        }
        g_aShaderConstantBlock[c_nPickingNodeWeightRegister].x = 0.0f;
    }

    g_sOverlayPick.m_pObject = nullptr;
    g_sOverlayPick.m_nX = nX;
    g_sOverlayPick.m_nY = nY;
    g_sOverlayPick.m_fDepth = PickingReadDepth(nX, nY);
    const bool bGeneratorMode = g_pSysApp->GetEditMode() == 0;
    for (CGenerator* pCandidate : m_vecComputeOrder)
    {
        const CNode* pTemplate = pCandidate != nullptr ? pCandidate->m_pTemplateNode : nullptr;
        if (pTemplate == nullptr)
            continue;
        bool bTakesPart = pTemplate->IsSubDCageSource();
        if (!bTakesPart && pTemplate->CanCarrySubD())
        {
            bTakesPart = pCandidate->m_vecNodes.empty();
            for (const CNode* pCandidateNode : pCandidate->m_vecNodes)
                bTakesPart = bTakesPart || (pCandidateNode != nullptr && pCandidateNode->IsSubDSkin());
        }
        if (!bTakesPart || (bGeneratorMode && !pCandidate->m_bOverlayPick))
            continue;
        for (CNode* pCandidateNode : pCandidate->m_vecNodes)
        {
            if (pCandidateNode == nullptr)
                continue;
            pCandidateNode->DrawCageQuads();
            const float fOverlayDepth = PickingReadDepth(nX, nY);
            if (fOverlayDepth != g_sOverlayPick.m_fDepth)
            {
                g_sOverlayPick.m_pObject = pCandidateNode;
                g_sOverlayPick.m_fDepth = fOverlayDepth;
            }
        }
    }
    if (fDepth > g_sOverlayPick.m_fDepth)
        if (CNode* pOverlayNode = dynamic_cast<CNode*>(g_sOverlayPick.m_pObject))
            pNode = pOverlayNode;
}

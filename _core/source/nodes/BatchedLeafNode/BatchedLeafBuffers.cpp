// The batch node's vertex buffers and what the model's passes ask of them: the buffer building (prepared per
// batch on the worker threads, uploaded on the calling thread), the ambient-occlusion collection, picking,
// statistics, the material and mesh drops, the generation editor's counts and the visibility test. The
// drawing is in BatchedLeafDrawing.cpp.
#include "nodes/BatchedLeafNode/BatchedLeafNode.h"

#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaFormat.h"
#include "oxacommon/OxaGlContext.h"
#include "oxacommon/OxaMultiProperty.h"
#include "oxacommon/OxaProperty.h"

#include <algorithm>

namespace
{
constexpr int c_nBatchedBufferPickKind = 4; // the pick names a material
constexpr int c_nBatchedBufferGeometryKind = 8;
constexpr int c_nBatchedBufferSecondSetKind = 10;
constexpr int c_nBatchedBufferRecordWindGroup = 25;

// The buffer draws the skin in place, its vertices prepared as a copy would be (anchor, occlusion, pick
// value 0), or is left empty for a skin without vertices or triangles. No GL call: the upload comes later.
void PrepareBatchedBuffer(CTreeBuffer& buffer, CSkin& skin, const OxaBox& boxSlot)
{
    buffer.Clear();
    buffer.m_pAttachedSkin = nullptr;
    if (skin.m_uiNumVertices == 0 || skin.m_uiNumIndices == 0)
        return;
    skin.m_cBounds = boxSlot;
    buffer.PrepareAttachedSkin(skin, false);
}

// The polygons a slot buffer counts: those of the skin it draws, else its stored or its own count, less the
// ones it discounts.
int32_t BatchedBufferPolygons(const CTreeBuffer& buffer)
{
    const bool bQuads = buffer.m_uiPrimitive == CTreeBuffer::c_uiQuads;
    int64_t n = 0;
    if (const CSkin* pSkin = buffer.m_pAttachedSkin)
        n = bQuads ? pSkin->m_uiNumQuadIndices / 4 : pSkin->m_uiNumIndices / 3;
    else if (buffer.m_uiTotal != 0)
        n = buffer.m_uiTotal;
    else
        n = bQuads ? buffer.GetIndexCount() / 4 : buffer.GetIndexCount() / 3;
    return static_cast<int32_t>(n - static_cast<int64_t>(buffer.m_auiCounters[2]));
}

// Sets one column of every "Leaves:Type" row to nValue (clamped to the column's range) where it differs, and
// brings the column up to date.
void SetBatchedRowColumn(CGenerator* pGenerator, int nColumn, int nValue)
{
    auto* pRows = pGenerator != nullptr ? dynamic_cast<OxaMultiProperty*>(
                                              pGenerator->GetPropertyByIndex(CBatchedLeafNode::eRecordLeavesType))
                                        : nullptr;
    if (pRows == nullptr)
        return;
    for (int nRow = 0; nRow < pRows->GetEntryCount(); ++nRow)
        if (OxaProperty* pColumn = pRows->GetChildProperty(nRow, nColumn))
        {
            pColumn->SetClampedInt(nValue);
            pColumn->PrepareForRead();
        }
}
} // namespace

bool CBatchedLeafNode::IsBufferDrawn(const CTreeBuffer& buffer)
{
    if (const CSkin* pSkin = buffer.m_pAttachedSkin)
        return pSkin->m_uiNumVertices != 0 &&
               (buffer.m_uiPrimitive == CTreeBuffer::c_uiQuads ? pSkin->m_uiNumQuadIndices : pSkin->m_uiNumIndices) != 0;
    return !buffer.m_vecIndices.empty() && !buffer.m_vecVertices.empty();
}

void CBatchedLeafNode::BuildBatchVertexBuffers()
{
    const int nBatches = static_cast<int>(m_vecBatches.size());
#pragma omp parallel for schedule(static)
    for (int b = 0; b < nBatches; ++b)
        for (const std::unique_ptr<SLeafBatchSlot>& pSlot : m_vecBatches[static_cast<size_t>(b)].m_vecSlots)
        {
            PrepareBatchedBuffer(pSlot->m_cFrontBuffer, pSlot->m_cFrontSkin, pSlot->m_cBounds);
            PrepareBatchedBuffer(pSlot->m_cBackBuffer, pSlot->m_cBackSkin, pSlot->m_cBounds);
        }
    if (IsGlContextCurrent())
        for (const SLeafBatch& batch : m_vecBatches)
            for (const std::unique_ptr<SLeafBatchSlot>& pSlot : batch.m_vecSlots)
                for (CTreeBuffer* pBuffer : {&pSlot->m_cFrontBuffer, &pSlot->m_cBackBuffer})
                    if (pBuffer->m_pAttachedSkin != nullptr)
                        pBuffer->FinishVBOs();
    m_bBuffersStale = false;
}

int CBatchedLeafNode::GetBatchedGeometryKind() const
{
    return c_nBatchedBufferGeometryKind;
}

int CBatchedLeafNode::PassProgram(int nPass)
{
    if (nPass == 3 || nPass == 4)
        return 1;
    if (nPass == 1 || nPass == 2 || nPass == 5 || (nPass >= 7 && nPass <= 9))
        return 2;
    return 0;
}

int CBatchedLeafNode::GetProgramKind() const
{
    OxaProperty* pGroup =
        m_pGenerator != nullptr ? m_pGenerator->GetPropertyByIndex(c_nBatchedBufferRecordWindGroup) : nullptr;
    return pGroup != nullptr && pGroup->GetClampedInt() == 1 ? c_nBatchedBufferSecondSetKind
                                                              : c_nBatchedBufferGeometryKind;
}

OxaVec4 CBatchedLeafNode::PickColor(uint32_t uiId)
{
    const auto byte = [uiId](int n) { return static_cast<float>((uiId >> (8 * n)) & 0xFFu) / 255.0f; };
    return OxaVec4(byte(0), byte(1), byte(2), byte(3));
}

bool CBatchedLeafNode::PlanBatchDraws(int nPass, uint32_t* pnPickCounter, std::vector<SBatchDraw>& vecDraws)
{
    vecDraws.clear();
    // Identifiers of an earlier pick pass must not answer the picks of this one.
    if (nPass == 3)
        for (const SLeafBatch& batch : m_vecBatches)
            for (const std::unique_ptr<SLeafBatchSlot>& pSlot : batch.m_vecSlots)
                pSlot->m_nPickIdFront = pSlot->m_nPickIdBack = -1;
    const CTreeModel* pModel = GetBatchTreeModel();
    // The leaves are shown while the model's draw mask holds their geometry kind's category (the view's "Leaves"
    // switch clears it); the overlay switches of the draw flags have nothing to do with them.
    if (pModel == nullptr || m_bBuffersStale || ((nPass == 1 || nPass == 8) && !m_pGenerator->IsSelected()) ||
        (pModel->m_aGeometryKinds[c_nBatchedBufferGeometryKind].m_uiCategoryMask & pModel->m_uiDrawMask) == 0)
        return false;
    for (const SLeafBatch& batch : m_vecBatches)
        for (size_t k = 0; k < batch.m_vecSlots.size() && k < m_vecLeafKinds.size(); ++k)
        {
            SLeafBatchSlot& slot = *batch.m_vecSlots[k];
            for (int nSide = 0; nSide < 2; ++nSide)
            {
                CTreeBuffer& buffer = nSide == 0 ? slot.m_cFrontBuffer : slot.m_cBackBuffer;
                if (!IsBufferDrawn(buffer))
                    continue;
                SBatchDraw& sDraw = vecDraws.emplace_back();
                sDraw.m_pBuffer = &buffer;
                sDraw.m_nMaterialId = nSide == 0 ? m_vecLeafKinds[k].m_nMaterialId : m_vecLeafKinds[k].m_nBackMaterialId;
                if (nPass == 3 && pnPickCounter != nullptr)
                {
                    sDraw.m_uiPickId = (*pnPickCounter)++;
                    (nSide == 0 ? slot.m_nPickIdFront : slot.m_nPickIdBack) = static_cast<int32_t>(sDraw.m_uiPickId);
                }
            }
        }
    return true;
}

void CBatchedLeafNode::CollectBatchedBuffers(std::vector<CTreeBuffer*>& vecBuffers, std::vector<uint32_t>& vecMaterials,
                                             std::vector<bool>& vecLeafFlags)
{
    CTreeModel* pModel = GetBatchTreeModel();
    if (m_bBuffersStale || pModel == nullptr || m_pGenerator->IsHiddenOrConcealed() ||
        m_pGenerator->m_pTemplateNode == nullptr || !m_pGenerator->m_pTemplateNode->IsBatched() ||
        !pModel->IsLinkTarget(m_pGenerator))
        return;
    for (const SLeafBatch& batch : m_vecBatches)
        for (size_t k = 0; k < batch.m_vecSlots.size() && k < m_vecLeafKinds.size(); ++k)
        {
            SLeafBatchSlot& slot = *batch.m_vecSlots[k];
            const SLeafKind& sKind = m_vecLeafKinds[k];
            for (const auto& [pBuffer, nMaterial] : {std::pair{&slot.m_cFrontBuffer, sKind.m_nMaterialId},
                                                     std::pair{&slot.m_cBackBuffer, sKind.m_nBackMaterialId}})
                if (IsBufferDrawn(*pBuffer))
                {
                    vecBuffers.push_back(pBuffer);
                    vecMaterials.push_back(static_cast<uint32_t>(nMaterial));
                    vecLeafFlags.push_back(true);
                }
        }
}

bool CBatchedLeafNode::PickBatchInstance(int /*nLod*/, uint32_t uiColor, int& nMaterial, int& nKind)
{
    if (m_bBuffersStale)
        return false;
    for (const SLeafBatch& batch : m_vecBatches)
        for (size_t k = 0; k < batch.m_vecSlots.size() && k < m_vecLeafKinds.size(); ++k)
        {
            const SLeafBatchSlot& slot = *batch.m_vecSlots[k];
            if (!IsBufferDrawn(slot.m_cFrontBuffer))
                continue;
            const int64_t nColor = static_cast<int64_t>(uiColor);
            if (slot.m_nPickIdFront >= 0 && slot.m_nPickIdFront == nColor)
                nMaterial = m_vecLeafKinds[k].m_nMaterialId;
            else if (slot.m_nPickIdBack >= 0 && slot.m_nPickIdBack == nColor && IsBufferDrawn(slot.m_cBackBuffer))
                nMaterial = m_vecLeafKinds[k].m_nBackMaterialId;
            else
                continue;
            nKind = c_nBatchedBufferPickKind;
            return true;
        }
    return false;
}

void CBatchedLeafNode::AddBatchStatistics(int32_t& nTotal, int32_t& nSelected, int32_t& nTotalPrimitive,
                                          int32_t& nSelectedPrimitive, OxaBox& boxModel, OxaBox& boxSelection) const
{
    const CTreeModel* pModel = GetBatchTreeModel();
    if (m_bBuffersStale || pModel == nullptr)
        return;
    const bool bSelected = m_pGenerator->IsSelected();
    int32_t nSum = 0;
    for (const SLeafBatch& batch : m_vecBatches)
        for (size_t k = 0; k < batch.m_vecSlots.size() && k < m_vecLeafKinds.size(); ++k)
        {
            const SLeafBatchSlot& slot = *batch.m_vecSlots[k];
            nSum += BatchedBufferPolygons(slot.m_cFrontBuffer) + BatchedBufferPolygons(slot.m_cBackBuffer);
            if (slot.m_cFrontSkin.m_cBounds.IsValid())
                boxModel.ExpandToInclude(slot.m_cFrontSkin.m_cBounds);
            if (bSelected && slot.m_cBounds.IsValid())
                boxSelection.ExpandToInclude(slot.m_cBounds);
        }
    const int32_t nPrimitive = static_cast<int32_t>(pModel->m_bQuadLeaves ? CTreeBuffer::c_uiQuads
                                                                          : CTreeBuffer::c_uiTriangles);
    nTotal += nSum;
    nTotalPrimitive = nPrimitive;
    if (bSelected)
    {
        nSelected += nSum;
        nSelectedPrimitive = nPrimitive;
    }
}

void CBatchedLeafNode::SetBatchMaterial(int nMaterialId)
{
    SetBatchedRowColumn(m_pGenerator, 0, nMaterialId);
}

void CBatchedLeafNode::BuildBatchSkins(int nMeshId)
{
    SetBatchedRowColumn(m_pGenerator, 1, nMeshId);
}

void CBatchedLeafNode::RefreshBatchBuffers()
{
    if (m_bBuffersStale || !IsGlContextCurrent())
        return;
    for (const SLeafBatch& batch : m_vecBatches)
        for (const std::unique_ptr<SLeafBatchSlot>& pSlot : batch.m_vecSlots)
            if (IsBufferDrawn(pSlot->m_cFrontBuffer))
                pSlot->m_cFrontBuffer.RefreshVB();
}

int CBatchedLeafNode::CountBatchInstances() const
{
    int64_t nCount = 0;
    for (const SLeafBatch& batch : m_vecBatches)
        for (const std::unique_ptr<SLeafBatchSlot>& pSlot : batch.m_vecSlots)
            nCount += pSlot->m_nBuiltLeaves;
    return static_cast<int>(std::min<int64_t>(nCount, INT32_MAX));
}

std::string CBatchedLeafNode::GetInstanceCountText() const
{
    return FormatThousands(CountBatchInstances());
}

void CBatchedLeafNode::GetBatchedLeafScale(float& fLeafScale) const
{
    fLeafScale = std::max(fLeafScale, m_fLargestLeafSize);
}

bool CBatchedLeafNode::IsDisplayable(bool bCheckAncestors)
{
    if (TestState(c_uiStateCulled | c_uiStateCulledByGeneration | c_uiStateDeleted) || IsHiddenOrConcealed() ||
        (m_pGenerator != nullptr && m_pGenerator->IsHiddenOrConcealed()))
        return false;
    if (bCheckAncestors)
        for (const CNode* pAncestor = GetParentNode(); pAncestor != nullptr; pAncestor = pAncestor->GetParentNode())
            if (!pAncestor->IsPlacedInValidHierarchy())
                return false;
    return true;
}

// The per-view entries of the shared shader constant block, the camera-facing rotation and the model's
// statistics of what it draws.
#include "forces/ForceMeshLod.h"
#include "forces/ForceObject.h"
#include "generators/Generator.h"
#include "model/TreeBuffer.h"
#include "model/TreeModel.h"
#include "nodes/core/Node.h"
#include "nodes/core/Skin.h"
#include "oxacommon/Oxa3dCamera.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "render/Light.h"
#include "tables/CoreTables.h"

#include <cfloat>
#include <cmath>

OxaMatrix4 g_matFacing;

float& CTreeModel::UnwrapRenderingSwitch(int nSwitch)
{
    return ShaderBlockFloat(c_anUnwrapSwitchFloats[nSwitch != 0 ? 1 : 0]);
}

namespace
{
constexpr float c_fShaderDegreesPerRadian = 57.295776f;

// Float n of the constant block; the block's float offsets are the contract with the render-mode shaders.
float& ShaderConstantFloat(int n)
{
    return (&g_aShaderConstantBlock[static_cast<size_t>(n / 4)].x)[n % 4];
}

void StatisticsGrowBox(float* pBox, const OxaBox& box)
{
    if (!box.IsValid())
        return;
    pBox[0] = std::min(pBox[0], box.m_vecMin.x);
    pBox[1] = std::min(pBox[1], box.m_vecMin.y);
    pBox[2] = std::min(pBox[2], box.m_vecMin.z);
    pBox[3] = std::max(pBox[3], box.m_vecMax.x);
    pBox[4] = std::max(pBox[4], box.m_vecMax.y);
    pBox[5] = std::max(pBox[5], box.m_vecMax.z);
}

// Whether a geometry kind's primitives count towards the generator's node primitive total.
bool StatisticsIsNodeKind(int32_t nKind)
{
    return nKind == 0 || nKind == 1 || (nKind >= 3 && nKind <= 10) || nKind == 15;
}

// The primitives a buffer draws and its index count: from the mesh it draws when it refers to one, else its
// explicit count, else its own indices.
void StatisticsCountPrimitives(const CTreeBuffer& buffer, int32_t& nPrimitives, uint32_t& uiIndices)
{
    const bool bQuads = buffer.m_uiPrimitive == CTreeBuffer::c_uiQuads;
    const bool bTriangles = buffer.m_uiPrimitive == CTreeBuffer::c_uiTriangles;
    if (const CSkin* pSkin = buffer.m_pAttachedSkin)
        uiIndices = bQuads ? pSkin->m_uiNumQuadIndices : pSkin->m_uiNumIndices;
    else
        uiIndices = buffer.GetIndexCount();
    if (buffer.m_pAttachedSkin == nullptr && buffer.m_uiTotal != 0)
        nPrimitives = static_cast<int32_t>(buffer.m_uiTotal);
    else if (bTriangles)
        nPrimitives = static_cast<int32_t>(uiIndices / 3);
    else if (bQuads)
        nPrimitives = static_cast<int32_t>(uiIndices / 4);
    else
        nPrimitives = 0;
}
} // namespace

void SModelStatistics::Reset()
{
    for (int k = 0; k < c_nKinds; ++k)
    {
        m_anKindCounts[k] = 0;
        m_anKindPrimitives[k] = 4;
    }
    m_nTotalA = 0;
    m_nForceVertices = 0;
    m_nTrianglesConstant = 4;
    m_nTotalB = 0;
    m_nCageFaces = 0;
    m_afBounds[0] = m_afBounds[1] = m_afBounds[2] = FLT_MAX;
    m_afBounds[3] = m_afBounds[4] = m_afBounds[5] = -FLT_MAX;
}

void CTreeModel::ComputeStatistics()
{
    SModelStatistics& sAll = m_sStatistics[0];
    SModelStatistics& sSelected = m_sStatistics[1];
    sAll.Reset();
    sSelected.Reset();
    const int nEditMode = g_pSysApp->GetEditMode();
    for (CGenerator* pGenerator : m_vecComputeOrder)
    {
        pGenerator->m_nNodePrimitiveTotal = 0;
        if (pGenerator->IsHiddenOrConcealed())
            continue;
        if (pGenerator->m_pTemplateNode != nullptr && pGenerator->m_pTemplateNode->IsSubDCageSource())
        {
            for (CNode* pNode : pGenerator->m_vecNodes)
                if (pNode != nullptr)
                {
                    sAll.m_nCageFaces += pNode->GetCageFaceCount();
                    if (pGenerator->IsSelected() || pNode->IsSelected())
                        sSelected.m_nCageFaces += pNode->GetCageFaceCount();
                }
            continue;
        }
        if (pGenerator->m_pTemplateNode != nullptr && pGenerator->m_pTemplateNode->IsBatched() &&
            pGenerator->m_pBatchedTemplate != nullptr)
        {
            // The batch counts its own buffers, under its kind as the view draws it.
            const int32_t nKind = pGenerator->m_pBatchedTemplate->GetBatchedGeometryKind();
            if (nKind >= 0 && nKind < c_nGeometryKinds && (m_aGeometryKinds[nKind].m_uiCategoryMask & m_uiDrawMask) != 0)
            {
                OxaBox boxAll;
                OxaBox boxSelected;
                const int32_t nBefore = sAll.m_anKindCounts[nKind];
                pGenerator->m_pBatchedTemplate->AddBatchStatistics(
                    sAll.m_anKindCounts[nKind], sSelected.m_anKindCounts[nKind], sAll.m_anKindPrimitives[nKind],
                    sSelected.m_anKindPrimitives[nKind], boxAll, boxSelected);
                pGenerator->m_nNodePrimitiveTotal += sAll.m_anKindCounts[nKind] - nBefore;
                StatisticsGrowBox(sAll.m_afBounds, boxAll);
                StatisticsGrowBox(sSelected.m_afBounds, boxSelected);
            }
        }
        if (m_nCurrentLod < 0 || m_nCurrentLod >= static_cast<int32_t>(pGenerator->m_vecVertexBuffers.size()))
            continue;
        for (CGenerator::VertexBufferSlot& slot : pGenerator->m_vecVertexBuffers[static_cast<size_t>(m_nCurrentLod)])
            for (auto& [key, entry] : slot)
            {
                const int32_t nKind = key.m_nKind;
                if (nKind < 0 || nKind >= c_nGeometryKinds || entry.m_pBuffer == nullptr ||
                    (m_aGeometryKinds[nKind].m_uiCategoryMask & m_uiDrawMask) == 0)
                    continue;
                const CTreeBuffer& buffer = *entry.m_pBuffer;
                int32_t nPrimitives = 0;
                uint32_t uiIndices = 0;
                StatisticsCountPrimitives(buffer, nPrimitives, uiIndices);
                const int32_t n = nPrimitives - static_cast<int32_t>(buffer.m_auiCounters[2]);
                const int32_t nPrimitive = static_cast<int32_t>(buffer.m_uiPrimitive);
                sAll.m_nTotalB += static_cast<int32_t>(buffer.m_auiCounters[1]);
                if (uiIndices != 0)
                {
                    sAll.m_anKindCounts[nKind] += n;
                    if (StatisticsIsNodeKind(nKind))
                        pGenerator->m_nNodePrimitiveTotal += n;
                    sAll.m_anKindPrimitives[nKind] = nPrimitive;
                    StatisticsGrowBox(sAll.m_afBounds, buffer.m_cBounds);
                    sAll.m_nTotalA += static_cast<int32_t>(buffer.m_auiCounters[0]);
                }
                if (nEditMode > 0)
                {
                    sSelected.m_nTotalB += entry.m_anHighlightCounts[0];
                    if (!entry.m_vecHighlight.empty())
                    {
                        sSelected.m_anKindPrimitives[nKind] = nPrimitive;
                        sSelected.m_anKindCounts[nKind] +=
                            static_cast<int32_t>(entry.m_vecHighlight.size()) / (nPrimitive == 4 ? 3 : 4);
                        sSelected.m_nTotalA += entry.m_anHighlightCounts[1];
                    }
                }
                else if (pGenerator->IsSelected())
                {
                    sSelected.m_anKindCounts[nKind] += n;
                    sSelected.m_anKindPrimitives[nKind] = nPrimitive;
                    StatisticsGrowBox(sSelected.m_afBounds, buffer.m_cBounds);
                    sSelected.m_nTotalA += static_cast<int32_t>(buffer.m_auiCounters[0]);
                    sSelected.m_nTotalB += static_cast<int32_t>(buffer.m_auiCounters[1]);
                }
            }
    }
    for (CForceObject* pForce : m_vecForces)
    {
        if (pForce == nullptr || pForce->GetKind() != CForceObject::eForceGeometry)
            continue;
        if (pForce->m_bRebuildMeshLods)
            pForce->BuildMeshLods();
        if (pForce->m_pIncludeInModel == nullptr || pForce->m_pIncludeInModel->GetInt() == 0 ||
            pForce->IsHiddenOrConcealed() || m_nCurrentLod < 0 ||
            m_nCurrentLod >= static_cast<int32_t>(pForce->m_vecMeshLods.size()))
            continue;
        const CSkin& skin = pForce->m_vecMeshLods[static_cast<size_t>(m_nCurrentLod)]->m_skin;
        const int32_t nVertices = static_cast<int32_t>(skin.m_uiNumVertices);
        OxaBox box = pForce->m_boxMesh;
        OxaMatrix4 matForce;
        if (nVertices > 0 && box.IsValid() && pForce->GetMatrix(matForce) != nullptr)
            box.TransformByMatrix4(matForce);
        for (int r = 0; r < (pForce->IsSelected() ? 2 : 1); ++r)
        {
            m_sStatistics[r].m_nForceVertices += nVertices;
            if (nVertices > 0)
                StatisticsGrowBox(m_sStatistics[r].m_afBounds, box);
        }
    }
    m_bStatisticsDirty = false;
}

void CTreeModel::SetShaderTransform(const SViewportCamera& sView)
{
    ShaderConstantFloat(402) = 0.0f;
    ShaderConstantFloat(403) = 0.0f;
    ShaderConstantFloat(404) = 0.0f;
    ShaderConstantFloat(405) = 1.0f;
    if (m_bShadowPass)
        for (int i = 0; i < 16; ++i)
            ShaderConstantFloat(i) = m_matLightViewProjection.m[i];
    else
    {
        // Both arrays read row-major as OpenGL returns them, the model-view on the left.
        const double* mv = sView.m_adModelView;
        const double* p = sView.m_adProjection;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
            {
                double dSum = 0.0;
                for (int k = 0; k < 4; ++k)
                    dSum += mv[r * 4 + k] * p[k * 4 + c];
                ShaderConstantFloat(r * 4 + c) = static_cast<float>(dSum);
            }
    }
    const OxaVec3& vecDirection = sView.m_vecViewDirection;
    OxaVec3 vecCamera = sView.m_vecCameraPosition;
    if (sView.m_bOrthographic)
        vecCamera = vecCamera - vecDirection * sView.m_fOrthographicPullBack;
    ShaderConstantFloat(98) = vecCamera.x;
    ShaderConstantFloat(99) = vecCamera.y;
    ShaderConstantFloat(100) = vecCamera.z;
    ShaderConstantFloat(101) = 1.0f;
    ShaderConstantFloat(102) = vecDirection.x;
    ShaderConstantFloat(103) = vecDirection.y;
    ShaderConstantFloat(104) = vecDirection.z;
    ShaderConstantFloat(105) = 0.0f;
    ShaderConstantFloat(109) = 0.0f;
    ShaderConstantFloat(382) = m_bShadowPass ? 1.0f : 0.0f;
    for (int i = 383; i <= 385; ++i)
        ShaderConstantFloat(i) = 0.0f;

    // Rows 0-2: the view's environment orientation (floats 89-97) times the facing matrix; row 3 the facing
    // matrix's.
    float afEnvironment[9];
    for (int i = 0; i < 9; ++i)
        afEnvironment[i] = ShaderConstantFloat(89 + i);
    for (int c = 0; c < 4; ++c)
    {
        for (int r = 0; r < 3; ++r)
        {
            float fSum = 0.0f;
            for (int k = 0; k < 3; ++k)
                fSum += afEnvironment[r * 3 + k] * m_matFacing.m[k + 4 * c];
            ShaderConstantFloat(64 + r * 4 + c) = fSum;
        }
        ShaderConstantFloat(76 + c) = m_matFacing.m[3 + 4 * c];
    }

    OxaMatrix4 matInverse;
    for (int i = 0; i < 16; ++i)
        matInverse.m[i] = static_cast<float>(sView.m_adModelView[i]);
    matInverse.Invert();
    for (int i = 0; i < 16; ++i)
        ShaderConstantFloat(16 + i) = matInverse.m[i];

    ShaderConstantFloat(370) = m_fLodBlend;
    ShaderConstantFloat(371) = m_fLodPosition;
    ShaderConstantFloat(372) = 0.0f;
    ShaderConstantFloat(373) = 0.0f;
    for (int i = 0; i < 4; ++i)
        ShaderConstantFloat(438 + i) = m_aViewValues[i];
    for (int i = 0; i < 12; ++i)
        ShaderConstantFloat(454 + i) = m_aRenderValues[i];
    CGenerator* pRootGenerator = FindRootGenerator();
    OxaProperty* pMultiplier =
        pRootGenerator != nullptr ? pRootGenerator->FindProperty("Lightmap:Display multiplier") : nullptr;
    ShaderConstantFloat(391) = pMultiplier != nullptr ? static_cast<float>(pMultiplier->GetFloat()) : 0.0f;
    ShaderConstantFloat(390) = static_cast<float>(m_nLightmapDisplaySize);
    ShaderConstantFloat(392) = m_bLightmapMode ? 1.0f : 0.0f;
    ShaderConstantFloat(393) = 0.0f;

    const OxaBox& box = GetBoundingBox();
    auto extent = [](float fMin, float fMax) { return fMin <= fMax ? fMax - fMin : 0.0f; };
    const bool bValid = box.IsValid();
    const float dx = bValid ? extent(box.m_vecMin.x, box.m_vecMax.x) : 0.0f;
    const float dy = bValid ? extent(box.m_vecMin.y, box.m_vecMax.y) : 0.0f;
    const float dz = bValid ? extent(box.m_vecMin.z, box.m_vecMax.z) : 0.0f;
    if (sView.m_nBoundsMode >= 0)
    {
        ShaderConstantFloat(398) = 0.0f;
        ShaderConstantFloat(399) = 0.0f;
        ShaderConstantFloat(400) = static_cast<float>(sView.m_nBoundsMode) * dz;
        ShaderConstantFloat(401) = 0.5f * std::max(std::sqrt(dx * dx + dy * dy), dz);
    }
    else
    {
        const OxaVec3 vecCentre = bValid ? (box.m_vecMin + box.m_vecMax) * 0.5f : OxaVec3(0.0f, 0.0f, 0.0f);
        ShaderConstantFloat(398) = vecCentre.x;
        ShaderConstantFloat(399) = vecCentre.y;
        ShaderConstantFloat(400) = vecCentre.z;
        ShaderConstantFloat(401) = 0.5f * (std::fabs(vecDirection.x) * dx + std::fabs(vecDirection.y) * dy +
                                           std::fabs(vecDirection.z) * dz);
    }
    ShaderConstantFloat(419) = m_eTransparencyStyle == 0 ? 1.0f : 0.0f;
    ShaderConstantFloat(177) = g_pSysApp->GetTexelDensityTarget();

    const OxaVec3& vecPosition = sView.m_vecCameraPosition;
    const float afView[6] = {vecPosition.x, vecPosition.y, vecPosition.z, vecDirection.x, vecDirection.y, vecDirection.z};
    std::copy(afView, afView + 6, m_vecViewPosition);
    if (m_pLight != nullptr)
        m_pLight->BindAmbientImage();
}

void CTreeModel::ComputeFacingMatrix(const SViewportCamera& sView)
{
    OxaVec3 d = sView.m_vecViewDirection;
    if (m_bShadowPass && !sView.m_bPicking)
        d = OxaVec3(ShaderConstantFloat(106), ShaderConstantFloat(107), ShaderConstantFloat(108));
    const float fYaw = std::atan2(d.y, -d.x) * c_fShaderDegreesPerRadian - 90.0f;
    const float fPitch = 270.0f - std::asin(std::clamp(d.z, -1.0f, 1.0f)) * c_fShaderDegreesPerRadian;
    // First the pitch about X, then the yaw about Z: M = Rz(yaw) * Rx(pitch); a zero angle is the identity.
    OxaMatrix3 matTurn;
    matTurn.RotateZ(fYaw);
    matTurn.RotateX(fPitch);
    OxaMatrix4 matFacing;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            matFacing.m[r + 4 * c] = matTurn.m[r + 3 * c];
    m_matFacing = matFacing;
    g_matFacing = matFacing;
}

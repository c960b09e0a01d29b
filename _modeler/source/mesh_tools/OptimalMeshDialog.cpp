/*
 * Joins the cut-out editor's form, its view and the mesh record being edited. The state shared by
 * all of this lives in the view's m_sState: the setters fill it, and the build, point and opacity
 * functions receive it together with a fresh snapshot of the form from FormValues. UpdateMesh is
 * the common end of an edit, passing state, snapshot and record to UpdateCutoutMesh and showing
 * the status it returns. SetMesh must come before SetViewContent, which looks the material up in
 * the library.
 */
#include "mesh_tools/OptimalMeshDialog.h"

#include "mesh_tools/CutoutMeshBuilder.h"
#include "mesh_tools/CutoutOpacityRender.h"
#include "mesh_tools/CutoutPaintMask.h"
#include "mesh_tools/CutoutPointGeneration.h"
#include "mesh_tools/CutoutStraighten.h"
#include "mesh_tools/OptimalMeshWidget.h"
#include "property_pane/Sliders.h"
#include "property_pane/SmallInputWidgets.h"
#include "mesh_tools/AutoGenerationDialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QToolButton>

void COptimalMeshDialog::SetMesh(CAssets* pAssets, CAssets::SMesh* pMesh)
{
    m_pAssets = pAssets;
    m_pMesh = pMesh;
}

void COptimalMeshDialog::ResetView()
{
    SCutoutEditorState& state = m_pwPreview->m_sState;
    state.m_pMaterial = nullptr;
    state.m_bShowColor = true;
    state.m_bShowOpacity = true;
    state.m_bShowHeight = false;
    state.m_nOtherMeshesExceptId = -1;
    state.m_pHighLod = nullptr;
    m_pwPreview->ResetNavigation();
}

void COptimalMeshDialog::SetViewContent(const CAssets::SMaterial* pMaterial, bool bColor, bool bOpacity, bool bHeight,
                                        std::vector<SMeshLod>* pLods)
{
    SCutoutEditorState& state = m_pwPreview->m_sState;
    // Matching by address turns the caller's const pointer into the library's own mutable entry; a
    // copy of a material, or one from another library, leaves the view without material.
    state.m_pMaterial = nullptr;
    if (m_pAssets != nullptr && pMaterial != nullptr)
        for (CAssets::SMaterial& sMaterial : m_pAssets->m_asMaterials)
            if (&sMaterial == pMaterial)
                state.m_pMaterial = &sMaterial;
    state.m_bShowColor = bColor;
    state.m_bShowOpacity = bOpacity;
    state.m_bShowHeight = bHeight;
    state.m_nOtherMeshesExceptId = OtherMeshesExceptId();
    // Points into the caller's list, so that list must outlive its use by the view and must not be
    // resized meanwhile.
    state.m_pHighLod = pLods != nullptr && !pLods->empty() ? &pLods->front() : nullptr;
    m_pwPreview->update();
}

CAssets::SMaterial* COptimalMeshDialog::CurrentMaterial() const
{
    if (m_pAssets == nullptr)
        return nullptr;
    // Each combo entry carries a library index as its data; a negative or too large one yields
    // null.
    const int nIndex = m_pMaterial->currentData().toInt();
    if (nIndex < 0 || nIndex >= static_cast<int>(m_pAssets->m_asMaterials.size()))
        return nullptr;
    return &m_pAssets->m_asMaterials[static_cast<size_t>(nIndex)];
}

SCutoutOpacityImage COptimalMeshDialog::RenderOpacity(int nSize, bool bApplyMask)
{
    const CAssets::SMaterial* pMaterial = CurrentMaterial();
    if (pMaterial == nullptr)
        return {};
    return RenderCutoutOpacity(m_pwPreview->m_sState, pMaterial->ID, nSize, bApplyMask, m_pwPreview->m_uiMaskTexture);
}

SCutoutFormValues COptimalMeshDialog::FormValues() const
{
    SCutoutFormValues form;
    form.m_bMirror = m_pMirror->isChecked();
    form.m_nSnapThreshold = m_pSnapThreshold->value();
    form.m_nTessellation = m_pTessellation->value();
    form.m_nTessellationEdge = m_pTessellationEdge->value();
    form.m_nTessellationStyle = m_pTesselationStyle->currentIndex();
    form.m_nUVWarnings = m_pUVWarnings->currentIndex();
    form.m_bDoubleSided = m_pwDoubleSided->isChecked();
    const CAssets::SMaterial* pMaterial = m_pwPreview->m_sState.m_pMaterial;
    // Taken from the view's material, not the combo's; without one the texture counts as square.
    form.m_fTextureAspect = pMaterial != nullptr ? CutoutTextureAspect(pMaterial) : 1.0f;
    return form;
}

void COptimalMeshDialog::BuildMesh(std::vector<OxaVec3>& vecVertices, std::vector<int>& vecIndices)
{
    BuildCutoutMesh(m_pwPreview->m_sState, FormValues(), vecVertices, vecIndices);
}

void COptimalMeshDialog::UpdateMesh()
{
    // Lets several controls be set in a row without a rebuild for each.
    if (m_bBlockUpdates)
        return;
    const SCutoutStatus status = UpdateCutoutMesh(m_pwPreview->m_sState, FormValues(), m_pMesh);
    m_pMainLabel->setText(status.m_strText);
    m_pMainLabel->setStyleSheet(status.m_strStyleSheet);
    m_pwPreview->update();
}

void COptimalMeshDialog::RebuildMesh(int, int)
{
    GenerateSlices();
}

void COptimalMeshDialog::GeneratePoints(bool bSlices, bool bCenter)
{
    // Unchecked without a click: the generated outline is whole, mirroring it again would double it.
    const QSignalBlocker blockMirror(m_pMirror);
    // Has to precede UpdateMesh below, because FormValues reads this button for the build.
    m_pMirror->setChecked(false);
    GenerateCutoutPoints(m_pwPreview->m_sState, bSlices, bCenter, m_pAutoGeneration->m_pGenerateVertices->value(),
                         [this](int nSize, bool bApplyMask) { return RenderOpacity(nSize, bApplyMask); });
    m_pwPreview->update();
    UpdateMesh();
}


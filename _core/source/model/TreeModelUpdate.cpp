// The model's per-frame update: the running computation's next slice, the request flags, the level of detail
// on show, the lightmap layout, the buffer rebuild and the start of the collision pass.
#include <GL/glew.h>
#include "assets/Assets.h"
#include "forces/ControlPoint.h"
#include "forces/ForceObject.h"
#include "generators/Generator.h"
#include "geometry/ExportSettings.h"
#include "geometry/TreeGeometry.h"
#include "model/CollisionThread.h"
#include "model/TreeBuffer.h"
#include "model/TreeModel.h"
#include "nodes/core/Node.h"
#include "oxacommon/Oxa3dCamera.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"

#include <GL/glu.h>
#include <algorithm>
#include <cmath>

namespace
{
// The integer choice of one of the root generator's properties; 0 without it.
int32_t UpdateRootChoice(const CTreeModel& model, const char* szName)
{
    CGenerator* pRoot = model.FindRootGenerator();
    OxaProperty* pProperty = pRoot != nullptr ? pRoot->FindProperty(szName) : nullptr;
    // A missing property reads as choice 0, not as an invalid choice: for the lightmap resolution
    // that means 16, the first table entry, and not the fallback of 128.
    return pProperty != nullptr ? pProperty->GetInt() : 0;
}

// The control-point selection requests. Both collect before they change anything, so that a point selected or
// deselected here does not decide the outcome for the points after it.
void UpdateControlPointSelection(const std::vector<CControlPoint*>& vecPoints, bool& bGrow, bool& bShrink)
{
    if (bGrow)
    {
        // With only C selected in a chain A B C D E, one request adds B and D. Selecting them
        // during the walk would let D pass the selection on to E in the same request. The search
        // keeps out duplicates, such as a point lying between two selected ones.
        std::vector<CControlPoint*> vecSelect;
        for (const CControlPoint* pPoint : vecPoints)
            if (pPoint != nullptr && pPoint->IsSelected())
                for (CControlPoint* pMain : {pPoint->GetPrevMain(), pPoint->GetNextMain()})
                    if (pMain != nullptr && !pMain->IsSelected() &&
                        std::find(vecSelect.begin(), vecSelect.end(), pMain) == vecSelect.end())
                        vecSelect.push_back(pMain);
        for (CControlPoint* pPoint : vecSelect)
            pPoint->SetSelected(true);
        bGrow = false;
    }
    // Runs after the grow step, so if both requests are set in one frame, this one works on the
    // grown selection.
    if (bShrink)
    {
        std::vector<CControlPoint*> vecDeselect;
        for (CControlPoint* pPoint : vecPoints)
        {
            if (pPoint == nullptr || !pPoint->IsSelected())
                continue;
            const CControlPoint* pPrev = pPoint->GetPrevMain();
            const CControlPoint* pNext = pPoint->GetNextMain();
            // A missing neighbour counts as unselected, so the end of an open chain is dropped
            // too: A to E all selected becomes B, C, D, and a second request leaves C alone.
            if (pPrev == nullptr || !pPrev->IsSelected() || pNext == nullptr || !pNext->IsSelected())
                vecDeselect.push_back(pPoint);
        }
        for (CControlPoint* pPoint : vecDeselect)
            pPoint->SetSelected(false);
        bShrink = false;
    }
}
} // namespace

int32_t CTreeModel::GetLightmapTargetSize(int32_t nChoice)
{
    static constexpr int32_t c_anSizes[9] = {16, 32, 64, 128, 256, 512, 1024, 2048, 4096};
    // A choice outside the table falls back to 128; choice 3 also gives 128, and choice 8 gives
    // the largest size, 4096.
    return nChoice >= 0 && nChoice < 9 ? c_anSizes[nChoice] : 128;
}

void CTreeModel::ReleaseSubdivisionHold()
{
    if (!m_bDeferredRedraw)
        return;
    // Clearing the hold lets the next UpdateBeforeDraw enter its request branch, where the pending
    // flag makes it call Compute. Without a hold the call changes nothing.
    m_bDeferredRedraw = false;
    m_bRecomputePending = true;
    g_pSysApp->RequestRedrawAll();
}

void CTreeModel::UpdateBeforeDraw(SViewportCamera* pView)
{
    // The view's drag lasts until the frame it moved: the next move sets it again while the drag goes on. Cleared
    // on every way out, so that what this update computes still sees the drag.
    struct SEndNavigating
    {
            // A reference to the model's flag, so the destructor clears the member itself, also on
            // the early return after Compute.
            bool& m_bFlag;
            ~SEndNavigating() { m_bFlag = false; }
    } endNavigating{m_bNavigating};
    // A batch run's first draw (a training picture, a visibility render) draws buffers it left unbuilt.
    BuildOwedDisplayBuffers();
    if (m_bDeferredRedraw)
    {
        bool bChanged = false;
        // Advances the computation by one slice and asks for another frame, so the work goes on
        // without user input.
        ComputeNodes(bChanged);
        g_pSysApp->RequestRedrawAll();
    }
    if (!g_pSysApp->MouseAction(0) && !g_pSysApp->MouseAction(1))
        m_bAnimating = false;
    if (m_bAnimating)
        g_pSysApp->RequestRedrawAll();

    // Tested again instead of using an else: if the slice above ended the hold, the waiting
    // requests are handled in this same frame. While the hold lasts they stay set.
    if (!m_bDeferredRedraw)
    {
        // Nodes marked dirty since the last computation (an edit of a property, a node invalidated by a tool)
        // raise the model's rebuild request: this frame computes them.
        if (m_bRebuild)
        {
            // Cleared before the work it asks for, so a request raised during that work is kept
            // for the next frame.
            m_bRebuild = false;
            m_bRecomputePending = true;
        }
        if (m_bFullRecompute)
        {
            // Invalidates the node tree from the root as well as the generators, and asks for new
            // buffers, so that nothing computed earlier is taken as current.
            m_bFullRecompute = false;
            if (CNode* pRoot = FindRootNode())
            {
                pRoot->InvalidateGeometry();
                pRoot->PropagateHierachyValid(false, false);
            }
            for (CGenerator* pGenerator : m_vecGenerators)
                if (pGenerator != nullptr)
                    InvalidateGeneratorForRecompute(*pGenerator);
            m_bResetBuffers = true;
            m_bRecomputePending = true;
        }
        if (m_bForcesChanged)
        {
            // The generators get the current force list before Compute runs below, so the
            // computation works with the updated properties.
            for (CGenerator* pGenerator : m_vecGenerators)
                if (pGenerator != nullptr)
                    pGenerator->UpdateForceProperties(m_vecForces);
            m_bForcesChanged = false;
        }
        ReportChangedObjects();
        // Has to be set before the computation and the buffer build: CreateVertexBuffers reads it
        // to decide whether to build all levels and whether the collision pass must wait.
        if (m_bRecomputePending || m_bReducedComputeOwed)
            m_bLodDirty = true;
        SelectLevelOfDetail(pView);
        if (m_bRecomputePending || m_bReducedComputeOwed)
        {
            if (!m_bComputedOnce)
            {
                m_fManualLod = 0.0f;
                m_eLodPreviewMode = 0;
            }
            // While a text field has the focus these generators are not invalidated, so typing a
            // value does not force the subdivision cages to be computed again at each step.
            if (m_bReducedComputeOwed && !g_pSysApp->IsTextEntryFocused())
                for (CGenerator* pGenerator : m_vecGenerators)
                    if (pGenerator != nullptr && pGenerator->m_pTemplateNode != nullptr &&
                        pGenerator->m_pTemplateNode->IsSubDCageSource())
                        InvalidateGeneratorForRecompute(*pGenerator);
            // If Compute returns false the frame ends here: the packing, the selection requests
            // and the buffer rebuild below keep their flags and wait for a later update.
            if (!Compute())
                return;
            if (m_bLightmapMode)
                StartCollision(false);
            m_bLightmapPackPending = true;
        }
        // Must come before the m_bResetBuffers test below, because packing sets that flag and the
        // new layout then reaches the buffers in this frame. During a visibility render the
        // packing stays pending.
        if (m_bLightmapMode && m_bLightmapPackPending && !m_bVisibilityRender)
            PackLightmapLayout();
        // Removals wait until the view is no longer dragged. A node that has been selected again
        // by then keeps its control points, and it leaves the list with the rest.
        if (pView == nullptr || !pView->m_bDragging)
        {
            for (CNode* pNode : m_vecControlPointRemovals)
                if (pNode != nullptr && !pNode->IsSelected())
                    RemoveControlPoints(pNode, false);
            m_vecControlPointRemovals.clear();
        }
        UpdateControlPointSelection(m_vecControlPoints, m_bGrowControlPointSelection, m_bShrinkControlPointSelection);
        if (m_bResetBuffers)
        {
            if (IsGlContextCurrent())
                ResetAllVertexBuffers();
            m_bResetBuffers = false;
        }
        if (!m_bVisibilityRender && IsGlContextCurrent())
            glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    }

    // Both requests rebuild the generators' vertex buffers: the edits that changed what a buffer holds (a wind
    // preset, a render mode, a node type's switch) ask with m_bRebuildBuffers.
    if (m_bBuffersDirty || m_bRebuildBuffers)
    {
        m_bRebuildBuffers = false;
        // m_bBuffersDirty is cleared inside this call and only after the buffers are built, so an
        // early return there leaves that request standing.
        CreateVertexBuffers(0, false);
    }
    if (!m_bLightmapMode)
        ComputeLods(false);
    m_cAssets.UploadStreamedTextures();
}

void CTreeModel::SelectLevelOfDetail(const SViewportCamera* pView)
{
    // At least one level is assumed, so nCount - 1 is a valid index even when the model reports
    // none.
    const int32_t nCount = std::max(1, m_nLodCount);
    const int32_t nStartLod = m_nCurrentLod;
    const float fEntryPosition = m_fLodPosition;
    // These modes work on the full tree, so level 0 is forced whatever the preview settings say.
    if (m_bVisibilityRender || m_bLightmapMode)
    {
        m_nCurrentLod = 0;
        m_fLodPosition = 0.0f;
        m_fLodBlend = 1.0f;
    }
    else
    {
        // Position 0 is the most detailed level and 1 the least. It stays 0 when a size-based
        // preview has no view or the box has no extent.
        float p = 0.0f;
        if (m_eLodPreviewMode == 0)
            p = m_fManualLod;
        else if ((m_eLodPreviewMode == 1 || m_eLodPreviewMode == 2) && pView != nullptr)
        {
            const OxaBox& box = GetBoundingBox();
            OxaVec3 vecCentre(0.0f, 0.0f, 0.0f);
            if (box.IsValid())
                vecCentre = (box.m_vecMin + box.m_vecMax) * 0.5f;
            const double dx = double(box.m_vecMax.x) - double(box.m_vecMin.x);
            const double dy = double(box.m_vecMax.y) - double(box.m_vecMin.y);
            const double dz = double(box.m_vecMax.z) - double(box.m_vecMin.z);
            const double r = 0.5 * std::sqrt(dx * dx + dy * dy + dz * dz);
            if (r > 0.0)
            {
                // The view's up direction in world space: the second row of the model-view rotation.
                const double* m = pView->m_adModelView;
                const double adUp[3] = {m[1], m[5], m[9]};
                GLint anViewport[4] = {pView->m_nViewportX, pView->m_nViewportY, pView->m_nViewportWidth,
                                       pView->m_nViewportHeight};
                double adA[3] = {};
                double adB[3] = {};
                gluProject(vecCentre.x, vecCentre.y, vecCentre.z, pView->m_adModelView, pView->m_adProjection,
                           anViewport, &adA[0], &adA[1], &adA[2]);
                // The second point lies one bounding radius from the centre along the view's up
                // direction, so the distance between the two projections is the tree's radius in
                // pixels.
                gluProject(vecCentre.x + r * adUp[0], vecCentre.y + r * adUp[1], vecCentre.z + r * adUp[2],
                           pView->m_adModelView, pView->m_adProjection, anViewport, &adB[0], &adB[1], &adB[2]);
                double d = std::hypot(adB[0] - adA[0], adB[1] - adA[1]);
                // Written as a negation so that NaN is caught as well as huge values; both then
                // count as a tree filling the view, which selects full detail.
                if (!(d < 1e6))
                    d = 1e6;
                const double dArea = double(pView->m_nViewportWidth) * double(pView->m_nViewportHeight);
                const double a = d * d / dArea;
                // The squared radius as a share of the viewport area is mapped to 0..1, from 0.004
                // to 0.2 in mode 1 and from 0.004 to 0.04 in mode 2. A radius of 100 pixels in a
                // 1000 by 1000 viewport gives 0.01, so p is about 0.97 in mode 1 and 0.83 in mode
                // 2.
                double q = (a - 0.004) / (m_eLodPreviewMode == 1 ? 0.196 : 0.036);
                // An empty viewport with a zero distance gives 0/0. std::clamp would pass the NaN
                // on, and converting it to an integer level is undefined.
                if (std::isnan(q))
                    q = 0.0;
                p = static_cast<float>(1.0 - std::clamp(q, 0.0, 1.0));
            }
        }
        m_fLodPosition = p;
        // The cast truncates, so the last level is reached only at p = 1: with four levels, 0.5
        // gives 1.5 and level 1, and 0.99 still gives level 2. The limits matter because the
        // manual position is not clamped before this.
        const int32_t nLod = std::min(std::max(static_cast<int32_t>(p * static_cast<float>(nCount - 1)), 0), nCount - 1);
        if (nLod != m_nCurrentLod)
            m_bSelectionBuffersDirty = true;
        m_nCurrentLod = nLod;
        const float t = 1.0f - p;
        if (nCount == 1)
            m_fLodBlend = t > 1.0f ? 1.0f : t;
        else if (t >= 1.0f)
            m_fLodBlend = 1.0f;
        else
        {
            const float fScaled = t * static_cast<float>(nCount - 1);
            const float fFraction = fScaled - std::floor(fScaled);
            // The blend falls within each level: with four levels, p = 0.25 gives 0.75 * 3 = 2.25
            // and a blend of 0.25. Exactly on a level the fraction is 0, which must mean fully
            // shown, hence 1.
            m_fLodBlend = fFraction == 0.0f ? 1.0f : fFraction;
        }
        if (fEntryPosition != m_fManualLod)
            g_pSysApp->InvalidateGeneration(false, false);
    }
    // Overrides the result of both branches above. The request is not cleared here, so it holds
    // for each update while it is set.
    if (m_bLowestLodRequest)
    {
        m_fLodPosition = nCount == 1 ? 0.0f : 1.0f;
        m_fLodBlend = 1.0f;
        m_nCurrentLod = nCount - 1;
        m_bSelectionBuffersDirty = true;
    }
    // Compared with the level on entry and after the override, so listeners hear only of the final
    // change.
    if (m_nCurrentLod != nStartLod)
        g_pSysApp->NotifyLodChanged();
}

void CTreeModel::PackLightmapLayout()
{
    SExportSettings sSettings;
    sSettings.IncludeLightmapUVs = true;
    {
        // The temporary geometry lives only in this block. The layout is collected after packing,
        // because it is the packed positions that the display needs.
        CTreeGeometry geometry(this, sSettings);
        BuildGeometry(geometry);
        geometry.BuildMaterialTable();
        int32_t nSize = GetLightmapTargetSize(UpdateRootChoice(*this, "Lightmap:Target resolution"));
        m_nLightmapTargetSize = nSize;
        geometry.PackRectanglesLightmap(nSize);
        geometry.CollectLightmapLayout(m_vecLightmapCorners, m_vecLightmapOwners);
        m_nLightmapPackedSize = nSize;
        // The multiplier is a power of two: size 128 with choice 2 is shown at 512. The clamp
        // keeps the shift valid, and even 4096 << 16 still fits in 32 bits.
        const int32_t nShift = std::clamp(UpdateRootChoice(*this, "Lightmap:Display multiplier"), 0, 16);
        m_nLightmapDisplaySize = nSize << nShift;
    }
    m_bLightmapPackPending = false;
    m_bResetBuffers = true;
    for (CForceObject* pForce : m_vecForces)
        if (pForce != nullptr)
            pForce->m_bRebuildMeshLods = true;
}

void CTreeModel::RefreshRoughnessReferences(bool bRoot, const SAssetRefreshScope* pScope)
{
    m_asAssetRefreshes[CAssets::eAssetRoughness] = {m_asAssetRefreshes[CAssets::eAssetRoughness].m_nCount + 1, true,
                                                    bRoot};
    m_bResetBuffers = true;
    std::vector<SAssetEntry> vecNames;
    m_cAssets.GetRoughnessNames(vecNames);
    // A scope limits only which generators get the new name list; the full recompute requested
    // below still invalidates all of the model's generators.
    for (CGenerator* pGenerator : pScope != nullptr ? pScope->m_vecGenerators : m_vecGenerators)
        if (pGenerator != nullptr)
            pGenerator->UpdateRoughnessProperties(vecNames);
    m_bFullRecompute = true;
    g_pSysApp->RefreshPropertyBar(false, false);
    g_pSysApp->RequestRedrawAll();
}

void CTreeModel::StartCollision(bool bCullProxies)
{
    // The tree is about to change, so a pass started now would work on old geometry. A proxy
    // culling request set in the member survives this return.
    if (m_bRecomputePending || m_bReducedComputeOwed)
    {
        g_pSysApp->RequestRedrawAll();
        return;
    }
    if (m_bCullProxiesRequest || bCullProxies)
    {
        CullProxies();
        m_bCullProxiesRequest = false;
    }
    // Requires m_bLodDirty to be set, while CreateVertexBuffers starts the pass only when it is
    // clear, so one state of the flag does not start the pass from both places.
    if (!m_bLodDirty || g_pSysApp->IsExportDialogVisible() || !m_bCollisionPending ||
        !(m_bShadePruning || m_eCollisionQuality != 0) || m_pCollisionThread->isRunning())
        return;
    // The visibility render is done here in the calling thread, before the collision thread
    // starts, so that its result is there for shade pruning.
    if (m_bShadePruning)
        RenderVisibilityLookup(5);
    StartCollisionThread();
}

void CTreeModel::CreateVertexBuffers(int32_t nLod, bool bAllLevels)
{
    if (m_bDeferredRedraw && m_bLongSlice)
        return;
    if (IsGlContextCurrent())
        glUseProgram(0);
    // All levels are built only when the position has left full detail, the levels are out of date
    // and there are at least two; otherwise one level, nLod, is enough.
    const bool bEveryLevel =
        bAllLevels || (m_fLodPosition > 0.0f && m_bLodDirty && m_bLodEnabled && m_nLodCount >= 2);
    const int32_t nLevels = bEveryLevel ? m_nLodCount : 1;
    for (CGenerator* pGenerator : m_vecComputeOrder)
    {
        if (pGenerator->GetLevel() > m_nMaxDrawLevel)
            continue;
        // During growth the geometry differs from frame to frame, so the generators are marked as
        // changed instead of relying on their own flag.
        if (m_sTimelineData.m_bGrowth)
            pGenerator->m_bGeometryChanged = true;
        // Each generator holds one buffer entry per level, so a changed level count needs a new
        // set before the entries are filled.
        if (static_cast<int32_t>(pGenerator->m_vecVertexBuffers.size()) != std::max(1, m_nLodCount))
            pGenerator->ResetVertexBuffers(std::max(1, m_nLodCount));
        pGenerator->CreateVertexBuffers(nLod, nLevels, m_eComputeStyle == 1);
    }
    m_bBuffersDirty = false;
    m_bStatisticsDirty = true;
    ComputeStatistics();
    // The collision pass is started only from an ordinary interactive rebuild of level 0 with the
    // levels up to date, and not while another pass runs or text is being typed.
    if (g_pSysApp->IsStateFlagSet() || g_pSysApp->IsBatchMode() || g_pSysApp->IsExportDialogVisible() || bAllLevels ||
        nLod != 0 || m_bLodDirty || !m_bCollisionPending || !(m_bShadePruning || m_eCollisionQuality != 0) ||
        m_pCollisionThread->isRunning() || g_pSysApp->IsTextEntryFocused())
        return;
    if (IsGlContextCurrent())
        glFlush();
    if (m_bShadePruning)
        RenderVisibilityLookup(5);
    StartCollisionThread();
}

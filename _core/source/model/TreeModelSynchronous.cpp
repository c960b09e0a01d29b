// The synchronous compute of batch work: shaders, wind, textures, the computed tree, bones, the collision pass,
// statistics and ambient occlusion (for the jobs that read it), in one call in the calling thread; the vertex
// buffers for display only when something draws them.
#include <GL/glew.h>

#include "forces/ForceObject.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaSysApp.h"

void CTreeModel::ComputeSynchronously(int nValue, bool bAmbientOcclusion)
{
    m_nSynchronousValue = nValue;
    const bool bGraphics = g_pSysApp->IsGpuWorkAllowed();
    if (bGraphics)
    {
        g_pSysApp->MakeOpenGLCurrent();
        LoadShaders();
        AdvanceWind(true);
        for (CAssets::SMaterial& material : m_cAssets.m_asMaterials)
            for (SMaterialMap& map : material.Maps)
            {
                map.TextureDirty = true; // state bit 0
                map.LoadAtOnce = true;   // state bit 2
            }
    }

    // The end of the node computation builds the bones; they are built again here only when it did not end in
    // this call or a growth pass may have run after it.
    const int32_t nFinishes = m_nFinishCount;
    Compute();
    if (m_nFinishCount == nFinishes || m_sTimelineData.m_bGrowth)
        BuildBoneHierarchy();

    // An export reads the computed nodes, not the display buffers: a batch run builds them only for what draws the
    // tree or reads the bounds counted from them (the visibility renders of a game export or of shade pruning,
    // the games wind's bounds, the training pictures), on its first use. The collision pass takes them as they
    // were before it, as those readers did: its own shade render draws them, and it may cull polygons after.
    m_bDisplayBuffersOwed = bGraphics;

    // As in the interactive path, shade pruning alone starts the pass and prunes against a grid rendered for
    // this tree. Without graphics there is no grid: that pass prunes nothing by shade.
    const bool bShadePruning = m_bShadePruning;
    if (m_eCollisionQuality != 0 || (bShadePruning && bGraphics))
    {
        BuildOwedDisplayBuffers();
        if (bShadePruning && bGraphics)
            RenderVisibilityLookup(5);
        m_bShadePruning = bShadePruning && bGraphics;
        {
            std::lock_guard<std::mutex> lock(m_mutexCollision);
            m_bAbortCollision = false;
        }
        m_nCulledPolygons = 0;
        m_nCulledNoAnchorPolygons = 0;
        m_nPublishedCulledPolygons = 0;
        m_nPublishedCulledNoAnchorPolygons = 0;
        NewCollision();
        FinishCollision();
        m_bShadePruning = bShadePruning;
    }

    if (bGraphics)
    {
        ComputeStatistics();
        if (bAmbientOcclusion && !g_pSysApp->IsStateFlagSet())
        {
            RenderVisibilityLookup(GetAmbientOcclusionQuality());
            g_pSysApp->ComputeAmbientOcclusion();
        }
    }
}

void CTreeModel::BuildOwedDisplayBuffers()
{
    if (!m_bDisplayBuffersOwed)
        return;
    m_bDisplayBuffersOwed = false;
    g_pSysApp->MakeOpenGLCurrent();
    ResetBuffersForDisplay();
    CreateVertexBuffers(0, false);
}

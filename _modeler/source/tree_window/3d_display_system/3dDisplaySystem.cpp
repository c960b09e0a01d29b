// The display system's construction and destruction, its graphics resources and its list of display objects.
#include <GL/glew.h>

#include "oxacommon/OxaDisplayObject.h"
#include "tree_window/3d_display_system/3dDisplaySystem.h"

#include "document/TreeDocument.h"
#include "forces/EditHelper.h"
#include "model/TreeModel.h"
#include "nodes/core/Node.h"
#include "nodes/core/VertexEditor.h"
#include "oxacommon/Oxa3dCamera.h"
#include "oxacommon/OxaGlContext.h"
#include "oxacommon/OxaGrid.h"
#include "oxacommon/OxaSysApp.h"
#include "tree_window/3d_display_system/Camera.h"
#include "tree_window/3d_display_system/OrthoProjection.h"
#include "tree_window/3d_display_system/Perspective.h"
#include "tree_window/3d_display_system/PickFramebuffer.h"
#include "tree_window/3d_display_system/SceneCameraProjection.h"

#include <algorithm>

// Each position's grid and camera record are created before its projection, because
// CreateProjection reads both from the arrays and hands them on.
C3dDisplaySystem::C3dDisplaySystem(CTreeDocument* pOwner, CTreeModel* pModel) : m_pOwner(pOwner), m_pTreeModel(pModel)
{
    static constexpr int c_anInitialTypes[c_nPositions] = {CProjection::eXYPlane, CProjection::eXZPlane,
                                                           CProjection::ePerspective, CProjection::eYZPlane};
    for (int nPosition = 0; nPosition < c_nPositions; ++nPosition)
    {
        m_apGrids[nPosition] = new OxaGrid();
        m_apCameras[nPosition] = new SViewportCamera();
        m_apProjections[nPosition] = CreateProjection(nPosition, c_anInitialTypes[nPosition]);
    }
    m_nodeManipulator.m_pModel = pModel;
    m_nodeManipulator.ReadPreferences();
}

C3dDisplaySystem::~C3dDisplaySystem()
{
    // The projection goes last in each position, after the grid and camera record it was built
    // with, so a projection's destructor must not use either.
    for (int nPosition = 0; nPosition < c_nPositions; ++nPosition)
    {
        delete m_apGrids[nPosition];
        m_apGrids[nPosition] = nullptr;
        delete m_apCameras[nPosition];
        m_apCameras[nPosition] = nullptr;
        delete m_apProjections[nPosition];
        m_apProjections[nPosition] = nullptr;
    }
    // The pick framebuffer is shared by the whole process, so it is marked invalid here instead of
    // looking ready after this view is gone.
    g_sPickFramebuffer.m_bValid = false;
    // A view that never loaded a picture holds 0 here and makes no GL call; otherwise the context
    // that owns the texture must be current.
    if (m_uiBackgroundTexture != 0)
        glDeleteTextures(1, &m_uiBackgroundTexture);
    m_strBackgroundImage.clear();
}

// The new projection is built around the position's existing grid and camera record, which
// therefore outlive a change of projection. The caller owns the result.
CProjection* C3dDisplaySystem::CreateProjection(int nPosition, int nType)
{
    OxaGrid* pGrid = m_apGrids[nPosition];
    SViewportCamera* pView = m_apCameras[nPosition];
    switch (nType)
    {
    case CProjection::ePerspective:
    case 6: // an old-style FBX camera is shown as a perspective
        return new CPerspective(pGrid, pView);
    case CProjection::eXYPlane:
        return new CXYPlane(pGrid, pView);
    case CProjection::eXZPlane:
        return new CXZPlane(pGrid, pView);
    case CProjection::eYZPlane:
        return new CYZPlane(pGrid, pView);
    case CProjection::eCamera:
        return new CCamera(pGrid, pView, nullptr, -1);
    case CProjection::eSceneCamera:
        return new CSceneCameraProjection(pGrid, pView, nullptr, -1);
    default:
        // ChangeProjection takes null as the sign of an invalid type and then keeps the projection
        // it has.
        return nullptr;
    }
}

void C3dDisplaySystem::Resize(unsigned int uiWidth, unsigned int uiHeight)
{
    m_nWidth = static_cast<int>(uiWidth);
    m_nHeight = static_cast<int>(uiHeight);
    // The casts keep the fraction: 800 by 600 gives 1.333, where integer division would give 1.
    m_dAspect = uiHeight != 0 ? static_cast<double>(uiWidth) / static_cast<double>(uiHeight) : 1.0;
    // The size and aspect are already stored at this point, so a resize without a context still
    // counts for the layout and only the GL states are skipped.
    if (!IsGlContextCurrent())
        return;
    glEnable(GL_LINE_SMOOTH);
    // GL brings normals back to unit length after the model-view transform, so scaled objects are
    // not lit too brightly or too darkly.
    glEnable(GL_NORMALIZE);
    glShadeModel(GL_SMOOTH);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
}

void C3dDisplaySystem::InitGraphics()
{
    m_bSeparateSpecular = glewIsSupported("GL_EXT_separate_specular_color") == GL_TRUE;
    m_text.SetHeight(8.0f);
    m_text.SetAlignment(10);
    const std::string strDirectory = g_pSysApp->GetApplicationDir();
    m_texMan.LoadFromFile(strDirectory + "/../app_data/man.tga");
    m_texSquirrel.LoadFromFile(strDirectory + "/../app_data/squirrel.tga");

    static constexpr unsigned char c_aucBlankPixel[4] = {255, 255, 255, 0};
    unsigned char aucPixels[4 * 4 * 4];
    // Each of the 16 texels takes four bytes, so texel 15 fills bytes 60 to 63 of the 64.
    for (int i = 0; i < 16; ++i)
        std::copy(c_aucBlankPixel, c_aucBlankPixel + 4, aucPixels + 4 * i);
    glGenTextures(1, &m_uiBlankTexture);
    glBindTexture(GL_TEXTURE_2D, m_uiBlankTexture);
    // Only level 0 is uploaded. The default minification filter expects mipmaps and would leave
    // the texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, aucPixels);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void C3dDisplaySystem::ReleaseGraphics()
{
    // Zero means no list exists; resetting the name makes a second call harmless.
    if (m_uiDisplayList != 0)
    {
        glDeleteLists(m_uiDisplayList, 1);
        m_uiDisplayList = 0;
    }
}

void C3dDisplaySystem::AddObject(OxaDisplayObject* pObject)
{
    // Keeping pointers unique lets RemoveObject and DetachObject erase a single entry and be done.
    if (std::find(m_vecDisplayObjects.begin(), m_vecDisplayObjects.end(), pObject) != m_vecDisplayObjects.end())
        return;
    const bool bLoading = g_pSysApp->IsLoadingDocument();
    // Objects at the front are drawn first.
    if (pObject->IsHandleObject() && !bLoading)
        m_vecDisplayObjects.insert(m_vecDisplayObjects.begin(), pObject);
    else
        m_vecDisplayObjects.push_back(pObject);

    if (!pObject->IsSceneObject() && !bLoading && !g_pSysApp->IsRestoringSnapshot())
        m_pOwner->PrintWarning("Object '%s' does not support 3D rendering, but it has been added to the renderer.\n",
                               pObject->GetName().c_str());
    // A camera added outside loading is framed on the current scene; one that comes with a
    // document is not reframed here.
    if (Oxa3dCamera* pCamera = dynamic_cast<Oxa3dCamera*>(pObject); pCamera != nullptr && !bLoading)
        pCamera->FrameBox(ComputeSceneExtents(), OxaVec3(1.0f, 0.0f, 0.0f), OxaVec3(0.0f, 0.0f, 1.0f), 1.0f);
    // In a run of additions only the first refreshes the manipulator: it sets the dirty flag
    // below, and later ones skip this step until the flag is cleared elsewhere.
    if (!m_bExtentsDirty)
        RefreshManipulator();
    m_bExtentsDirty = true;
}

void C3dDisplaySystem::RemoveObject(OxaDisplayObject* pObject)
{
    // The drag ends while the node's handles are still in the list, before the erase below.
    if (m_pTreeModel != nullptr && pObject != nullptr && pObject == m_pTreeModel->m_pEditNode)
        m_nodeManipulator.DropHandleDrag();
    // The removed node's handles go; a current handle may have pointed into the list.
    std::vector<SManipulatorHandle>& vecHandles = m_nodeManipulator.m_vecHandles;
    const size_t nBefore = vecHandles.size();
    vecHandles.erase(std::remove_if(vecHandles.begin(), vecHandles.end(),
                                    [pObject](const SManipulatorHandle& handle) {
                                        return static_cast<OxaDisplayObject*>(handle.m_pOwner) == pObject;
                                    }),
                     vecHandles.end());
    // The erase shifts the handles behind the removed ones, so even a current handle of another
    // node can no longer be relied on.
    if (vecHandles.size() != nBefore)
    {
        m_nodeManipulator.m_pCurrentHandle = nullptr;
        m_nodeManipulator.m_bDragging = false;
    }
    if (m_nodeManipulator.m_pBrushNode == pObject)
        m_nodeManipulator.m_pBrushNode = nullptr;
    ForgetObject(pObject);
    // ForgetObject leaves the display list alone, so the entry is taken out here.
    if (auto it = std::find(m_vecDisplayObjects.begin(), m_vecDisplayObjects.end(), pObject);
        it != m_vecDisplayObjects.end())
        m_vecDisplayObjects.erase(it);
    // The cast needs a living object, so call this before deleting it. The projections change only
    // after the list entry is gone, which keeps the removed camera out of the extents and framing
    // that ChangeProjection computes.
    if (dynamic_cast<Oxa3dCamera*>(pObject) != nullptr)
        for (int nPosition = 0; nPosition < c_nPositions; ++nPosition)
            if (m_apProjections[nPosition]->GetCamera() == pObject)
                ChangeProjection(nPosition, CProjection::ePerspective);
}

// Unlike RemoveObject, this does not itself replace a projection that looks through the object.
void C3dDisplaySystem::DetachObject(OxaDisplayObject* pObject)
{
    // The last pick came from the pick candidate: either going takes both.
    if (pObject == m_pPickedObject || pObject == g_sOverlayPick.m_pObject)
    {
        m_pPickedObject = nullptr;
        g_sOverlayPick.m_pObject = nullptr;
    }
    ForgetObject(pObject);
    if (auto it = std::find(m_vecDisplayObjects.begin(), m_vecDisplayObjects.end(), pObject);
        it != m_vecDisplayObjects.end())
        m_vecDisplayObjects.erase(it);
}

void C3dDisplaySystem::GetObjects(std::vector<OxaDisplayObject*>& vecObjects)
{
    vecObjects.insert(vecObjects.end(), m_vecDisplayObjects.begin(), m_vecDisplayObjects.end());
}

void C3dDisplaySystem::OnSelectionChanged()
{
    CEditHelper* pHelper = m_nodeManipulator.m_pEditHelper;
    CVertexEditor* pEditor = nullptr;
    // The editor stays null unless a node is under edit, the vertex tool is chosen and the node
    // has editable geometry; null then detaches the helper below.
    if (m_pEditNode != nullptr && m_nodeManipulator.m_eFreehandTool == CNodeManipulator::c_nVertexEditTool &&
        m_pEditNode->HasEditableGeometry())
        pEditor =
            m_pEditNode->GetVertexEditor(m_nodeManipulator.m_nVertexEditSkin, m_nodeManipulator.m_nVertexEditLod, true);
    if (pHelper != nullptr)
    {
        // An editor that is already attached is left alone, so a mere selection change does not
        // place the helper again.
        if (pEditor == nullptr)
            pHelper->SetVertexEditor(nullptr);
        else if (pEditor != pHelper->GetVertexEditor())
            pEditor->PlaceEditHelper(pHelper);
    }
    RefreshManipulator();
}

void C3dDisplaySystem::ChangeProjection(int nPosition, int nType)
{
    // A reference to the array entry, so the framing calls below already find the new projection
    // in place.
    CProjection*& pSlot = m_apProjections[nPosition];
    // Read before the old projection is deleted, since the flag lives in it.
    const bool bShowBackground = pSlot->m_bShowBackground;
    // The replacement is made before the old one is deleted, so an invalid type never leaves the
    // position empty.
    if (CProjection* pNew = CreateProjection(nPosition, nType); pNew != nullptr)
    {
        delete pSlot;
        pSlot = pNew;
        // A new perspective is framed on the selection if there is one, otherwise on the whole
        // scene; during a snapshot restore no framing is done.
        if ((nType == CProjection::ePerspective || nType == 6) && !g_pSysApp->IsRestoringSnapshot())
        {
            if (m_nSelectedObjects > 0)
                ZoomSelected(false);
            else
                ZoomAll(false);
        }
    }
    else
    {
        g_pSysApp->Print("%s", "<error>Invalid projection type (projection unchanged).");
    }
    // Both paths end here. After an invalid type the flag is written back unchanged and only the
    // extents are refreshed.
    pSlot->m_bShowBackground = bShowBackground;
    pSlot->SetExtents(ComputeSceneExtents());
}

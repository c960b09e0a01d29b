// The tree window's view and the model's scene lists: one step keeps them in step, whatever changed the lists
// (a file opened, objects pasted or merged, an undo step, a deletion).
#include "tree_window/TreeWindow.h"

#include "tree_window/3d_display_system/SceneCameraProjection.h"

#include <algorithm>

namespace
{
bool Holds(const std::vector<OxaDisplayObject*>& vecObjects, const OxaDisplayObject* pObject)
{
    return std::find(vecObjects.begin(), vecObjects.end(), pObject) != vecObjects.end();
}
} // namespace

void CTreeWindow::ShowSceneObjects()
{
    const std::vector<OxaDisplayObject*> vecModel = GetModel().CollectSceneObjects();
    // An entry that left the lists may point at a deleted object: it is only compared and taken out.
    for (OxaDisplayObject* pObject : m_vecSceneObjectsInView)
        if (!Holds(vecModel, pObject))
            RemoveDisplayObject(pObject);
    for (OxaDisplayObject* pObject : vecModel)
        if (!Holds(m_vecSceneObjectsInView, pObject))
            AddDisplayObject(pObject);
    m_vecSceneObjectsInView = vecModel;
    RequestRedraw();
}

void CTreeWindow::ForgetObject(OxaDisplayObject* pObject)
{
    if (pObject == nullptr)
        return;
    // A pick it asked for ends with it.
    if (auto* pRequester = dynamic_cast<CGrovanithBaseObject*>(pObject);
        pRequester != nullptr && m_DisplaySystem.m_pPlacingObject == pRequester)
    {
        m_DisplaySystem.m_pPlacingObject = nullptr;
        m_DisplaySystem.m_nPlacingMode = 0;
    }
    std::erase(m_vecSceneObjectsInView, pObject);
    RemoveDisplayObject(pObject);
}

std::shared_ptr<CProjection> CTreeWindow::CreateSceneCameraProjection(CSceneCamera* pCamera, OxaGrid* pGrid,
                                                                      SViewportCamera* pViewport, bool bPerspective)
{
    auto pProjection = std::make_shared<CSceneCameraProjection>(pGrid, pViewport, pCamera, -1);
    pProjection->m_bPerspective = bPerspective;
    return pProjection;
}

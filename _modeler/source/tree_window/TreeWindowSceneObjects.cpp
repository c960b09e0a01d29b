// The tree window's view and the model's scene lists: one step keeps them in step, whatever changed the lists
// (a file opened, objects pasted or merged, an undo step, a deletion).
#include "tree_window/TreeWindow.h"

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
    std::erase(m_vecSceneObjectsInView, pObject);
    RemoveDisplayObject(pObject);
}

// Forces made in the tree window's view: by kind at the point under the mouse, and as a Geometry force that takes
// its geometry from the selected generators.
#include "assets/Assets.h"
#include "forces/ForceObject.h"
#include "generators/Generator.h"
#include "model/SceneFactories.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "tree_window/TreeWindow.h"

#include <algorithm>

namespace
{
// Indexed by "Force:Type".
constexpr const char* c_aszForceKindNames[] = {"Direction",    "Magnet",      "Gnarl",    "Twist",
                                               "Curl",         "Planar",      "Geometry", "Return",
                                               "Season light", "Season wind", "Knockout"};
constexpr int c_nFirstMeshCode = 11;

// Stores the value through the clamping setter; the owner hears of it only when it changed.
void SetClampedWhenDifferent(OxaProperty* pProperty, int nValue)
{
    if (pProperty != nullptr && pProperty->GetClampedInt() != nValue)
        pProperty->SetClampedInt(nValue);
}
} // namespace

OxaVec3 CTreeWindow::ComputePlacementPoint(const OxaVec3& vecNear, const OxaVec3& vecFar)
{
    if (vecNear == vecFar)
        return OxaVec3(0.0f, 0.0f, 0.0f);
    const OxaBox& box = GetTreeModel().GetBoundingBox();
    const OxaVec3 vecCentre = box.IsValid() ? (box.m_vecMin + box.m_vecMax) * 0.5f : OxaVec3(0.0f, 0.0f, 0.0f);
    const OxaVec3 vecDirection = vecFar - vecNear;
    const float t = Dot(vecCentre - vecNear, vecDirection) / Dot(vecDirection, vecDirection);
    const OxaVec3 vecNearest = vecNear + vecDirection * t;
    // A point below the ground goes where the ray meets it.
    if (vecDirection.z != 0.0f && vecNearest.z < 0.0f)
        return vecNear + vecDirection * (-vecNear.z / vecDirection.z);
    return vecNearest;
}

void CTreeWindow::AddForce(int nKind)
{
    CTreeModel& model = GetTreeModel();
    const bool bMeshCode = nKind >= c_nFirstMeshCode;
    CForceObject* pForce = CreateForceObject(&model, bMeshCode ? CForceObject::eForceGeometry : nKind);
    if (pForce == nullptr)
        return;
    pForce->SetTranslation(ComputePlacementPoint(m_vecPickNear, m_vecPickFar));
    AddDisplayObject(pForce);

    const int nType = pForce->m_pType != nullptr ? pForce->m_pType->GetClampedInt() : pForce->GetKind();
    std::string strName =
        c_aszForceKindNames[std::clamp(nType, 0, static_cast<int>(std::size(c_aszForceKindNames)) - 1)];
    if (bMeshCode)
    {
        std::vector<SAssetEntry> vecMeshes;
        model.GetAssets().GetMeshNames(vecMeshes);
        // A stale menu or another caller may name a mesh the library no longer has: the force then stays a
        // Geometry force without a mesh.
        const size_t nMesh = static_cast<size_t>(nKind - c_nFirstMeshCode);
        if (nMesh < vecMeshes.size())
        {
            strName = vecMeshes[nMesh].Name;
            SetClampedWhenDifferent(pForce->m_pMesh, vecMeshes[nMesh].ID);
        }
    }
    pForce->SetName(model.MakeUniqueForceName(strName, pForce));
    g_pSysApp->SaveUndoState(pForce, "new force", true);
}

void CTreeWindow::SlotAddForceFromGenerators()
{
    CTreeModel& model = GetTreeModel();
    std::vector<CGenerator*> vecGenerators;
    for (CGenerator* pGenerator : model.m_vecGenerators)
        if (pGenerator != nullptr && pGenerator->IsSelected())
            vecGenerators.push_back(pGenerator);
    g_pSysApp->SelectAll(false);

    CForceObject* pForce = CreateForceObject(&model, CForceObject::eForceGeometry);
    if (pForce == nullptr)
        return;
    AddDisplayObject(pForce);
    const std::string strName = vecGenerators.size() == 1 ? vecGenerators.front()->GetName() : "generators";
    pForce->SetName(model.MakeUniqueForceName(strName, pForce));
    SetClampedWhenDifferent(pForce->m_pMeshSource, CForceObject::eMeshSourceGenerators);
    pForce->m_setSourceGeneratorGuids.clear();
    for (CGenerator* pGenerator : vecGenerators)
        pForce->m_setSourceGeneratorGuids.insert(pGenerator->GetGuid());
    model.m_bFullRecompute = true;
    g_pSysApp->SaveUndoState(pForce, "new force", true);
}

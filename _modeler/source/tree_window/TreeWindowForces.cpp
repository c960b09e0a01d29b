// Forces made in the tree window's view by kind, at the point under the mouse.
#include "assets/Assets.h"
#include "forces/ForceObject.h"
#include "model/SceneFactories.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "tree_window/TreeWindow.h"

#include <algorithm>
#include <iterator>

namespace
{
// Indexed by "Force:Type".
constexpr const char* c_aszForceKindNames[] = {"Direction",    "Magnet",      "Gnarl",    "Twist",
                                               "Curl",         "Planar",      "Geometry", "Return",
                                               "Season light", "Season wind", "Knockout"};
constexpr int c_nFirstMeshCode = 11;
constexpr int c_nGeometryKind = 6;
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
    CForceObject* pForce = CreateForceObject(&model, bMeshCode ? c_nGeometryKind : nKind);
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
        const size_t nMesh = static_cast<size_t>(nKind - c_nFirstMeshCode);
        if (nMesh < vecMeshes.size())
        {
            strName = vecMeshes[nMesh].Name;
            if (pForce->m_pMesh != nullptr && pForce->m_pMesh->GetClampedInt() != vecMeshes[nMesh].ID)
                pForce->m_pMesh->SetClampedInt(vecMeshes[nMesh].ID);
        }
    }
    pForce->SetName(model.MakeUniqueForceName(strName, pForce));
    g_pSysApp->SaveUndoState(pForce, "new force", true);
}

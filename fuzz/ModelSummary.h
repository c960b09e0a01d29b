#pragma once
// What a model holds, as one text: its generators (class and name, in creation order) and the counts of its
// other collections and assets. Two models compare equal when a reader left them alike.
#include "assets/Assets.h"
#include "forces/ForceObject.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"

#include <string>

namespace grovanith_fuzz
{
inline std::string ModelSummary(CTreeModel& model)
{
    std::string str = "generators";
    for (CGenerator* pGenerator : model.m_vecGenerators)
        str += " " + pGenerator->GetClassName() + ":" + pGenerator->GetName();
    CAssets& assets = model.GetAssets();
    str += "\nlinks " + std::to_string(model.m_vecLinks.size()) + " forces " + std::to_string(model.m_vecForces.size()) +
           " projectors " + std::to_string(model.m_vecProjectors.size()) + " cameras " +
           std::to_string(model.m_vecSceneCameras.size()) + " captures " + std::to_string(model.m_vecGeoCaptures.size()) +
           " collision objects " + std::to_string(model.m_vecCollisionObjects.size()) + " materials " +
           std::to_string(assets.m_asMaterials.size()) + " meshes " + std::to_string(assets.m_asMeshes.size());
    return str;
}
} // namespace grovanith_fuzz

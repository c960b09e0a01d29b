#include "generation_editor/DefaultGeneratorPlaces.h"

#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/core/Node.h"

#include <string>
#include <vector>

namespace
{
bool IsOfType(const CNode* pType, const char* szKey)
{
    return pType != nullptr && pType->GetClassName() == szKey;
}
} // namespace

CGenerator* DefaultGeneratorParent(CTreeModel& model, bool& bUsable)
{
    std::vector<CGenerator*> vecSelected;
    model.GetSelectedGenerators(vecSelected);
    for (CGenerator* pGenerator : vecSelected)
        if (pGenerator->m_pTemplateNode != nullptr && pGenerator->m_pTemplateNode->CanHaveChildren())
        {
            bUsable = true;
            return pGenerator;
        }
    bUsable = vecSelected.empty();
    return nullptr;
}

bool IsOfferedUnder(const CNode& type, const CNode* pParentType)
{
    // The older leaf type has no placement or geometry of its own yet: its generators would stay empty anywhere.
    if (IsOfType(&type, "Leaf"))
        return false;
    // An unlinked generator of its own (nothing selected): any type, the root "Tree" among them.
    if (pParentType == nullptr)
        return true;
    if (type.IsRootType() || !pParentType->CanHaveChildren())
        return false;
    const bool bRootParent = pParentType->IsRootType();
    const bool bBranchParent = pParentType->IsBranchType();
    const bool bMeshParent = pParentType->IsBranchMeshType();
    // Bases stand where projector rays hit the model and are placed from the root only.
    if (type.IsBaseType())
        return bRootParent;
    // The conversion tools work on the nodes of a mesh generator.
    if (type.IsConversionToolsType())
        return bMeshParent;
    // A stitch joins a child to the surface of a branch or a mesh.
    if (type.IsStitchType())
        return bBranchParent || bMeshParent;
    // Caps close the open ends of branches, fronds grow along branches.
    if (IsOfType(&type, "Cap") || IsOfType(&type, "Frond"))
        return bBranchParent;
    // A subdivision branch grows from a cage or from another subdivision branch.
    if (IsOfType(&type, "SubDiv"))
        return IsOfType(pParentType, "Cage") || IsOfType(pParentType, "SubDiv");
    // Fins and knots sit on their parent's skin, which the root has not.
    if (IsOfType(&type, "Fin") || IsOfType(&type, "Knot"))
        return !bRootParent;
    return true;
}

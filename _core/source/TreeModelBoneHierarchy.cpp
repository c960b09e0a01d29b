// The bone hierarchy of the computed tree.
#include "TreeModel.h"

void CTreeModel::BuildBoneHierarchy()
{
    // The node types build no bones yet: there is no hierarchy to gather.
}

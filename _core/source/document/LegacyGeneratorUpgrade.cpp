#include "document/LegacyGeneratorUpgrade.h"

void UpgradeLegacyGenerators(CTreeModel* /*pModel*/, bool /*bCreateCaps*/, bool /*bCreateFronds*/,
                             bool /*bEnableExtensions*/, bool /*bIndividualLeafControl*/)
{
}

#include "TreeModel.h"

#include "Node.h"
#include "NodeType.h"

void CTreeModel::PrepareNodeTemplate(CNode* pTemplate)
{
    pTemplate->BuildPropertyTemplate();
    FillPropertyIndexMap(pTemplate->GetPropertyRecords(), pTemplate->GetPropertyIndexMap());
    pTemplate->SetName(pTemplate->GetClassName() + " Template");
}

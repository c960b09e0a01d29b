#include "GenerationEditor.h"

#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/LeafNode.h"
#include "nodes/SpineNode/SpineNode.h"
#include "nodes/SubDivNode.h"

bool HasLegacyGenerators(const CTreeModel* pModel, bool& bSelectedSpineOrSubDiv, bool& bSelectedLeaf)
{
    bSelectedSpineOrSubDiv = false;
    bSelectedLeaf = false;
    if (pModel == nullptr)
        return false;
    bool bAny = false;
    for (const CGenerator* pGenerator : pModel->m_vecGenerators)
    {
        const CNode* pTemplate = pGenerator != nullptr ? pGenerator->m_pTemplateNode : nullptr;
        if (pTemplate == nullptr)
            continue;
        const bool bSpineOrSubDiv = dynamic_cast<const CSpineNode*>(pTemplate) != nullptr ||
                                    dynamic_cast<const CSubDivNode*>(pTemplate) != nullptr;
        const bool bLeaf = dynamic_cast<const CLeafNode*>(pTemplate) != nullptr;
        if (!bSpineOrSubDiv && !bLeaf)
            continue;
        bAny = true;
        if (pGenerator->IsSelected())
        {
            bSelectedSpineOrSubDiv = bSelectedSpineOrSubDiv || bSpineOrSubDiv;
            bSelectedLeaf = bSelectedLeaf || bLeaf;
        }
    }
    return bAny;
}

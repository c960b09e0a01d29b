// The tree model's node-type templates by their place in the template list.
#include "model/TreeModel.h"
#include "oxacommon/OxaSysApp.h"

CNode* CTreeModel::GetNodeTemplate(int nIndex) const
{
    const int nCount = static_cast<int>(m_vecNodeTemplates.size());
    if (nIndex < 0 || nIndex >= nCount)
    {
        g_pSysApp->Print("<error>[INTERNAL ERROR - CTreeModel::GetNodeTemplate( )]Node template index out of range (%d "
                         "not int [0, %d))",
                         nIndex, nCount);
        return nullptr;
    }
    return m_vecNodeTemplates[static_cast<size_t>(nIndex)];
}

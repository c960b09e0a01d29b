// The base bodies of the node operations that hide a node and tell its generator that the visible nodes
// changed.
#include "Node.h"

#include "Generator.h"
#include "OxaSysApp.h"

void CNode::SetHidden(bool bHidden)
{
    OxaDisplayObject::SetHidden(bHidden);
    InvalidateGeometry();
    if (m_pGenerator)
        m_pGenerator->m_bVisibilityChanged = true;
    if (ModifiesParentGeometry())
        if (CNode* pParent = GetParentNode())
            pParent->InvalidateGeometry();
}

void CNode::ToggleHidden()
{
    OxaDisplayObject::ToggleHidden();
    InvalidateGeometry();
    if (m_pGenerator)
        m_pGenerator->m_bVisibilityChanged = true;
}

/*
 * Marks a running bake with one atomic flag plus a bit on each node the scope remembers.
 */
#include "geometry/StitchBaking.h"

#include "nodes/core/Node.h"

#include <atomic>

namespace
{
std::atomic<bool> s_bStitchBaking{false};
} // namespace

bool IsStitchBakingActive()
{
    return s_bStitchBaking.load();
}

CStitchBakingScope::CStitchBakingScope()
{
    s_bStitchBaking = true;
}

CStitchBakingScope::~CStitchBakingScope()
{
    ReleaseNodes();
    s_bStitchBaking = false;
}

void CStitchBakingScope::SetNodes(const std::vector<CNode*>& vecNodes)
{
    // A node missing from the new list would otherwise keep its bit.
    ReleaseNodes();
    m_vecNodes = vecNodes;
    for (CNode* pNode : m_vecNodes)
        pNode->SetStitchFlag(true);
}

void CStitchBakingScope::ReleaseNodes()
{
    // The kept pointers are dereferenced here, so listed nodes must live until then.
    for (CNode* pNode : m_vecNodes)
        pNode->SetStitchFlag(false);
    m_vecNodes.clear();
}

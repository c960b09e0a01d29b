// What the wind level set-up asks of a branch: its wind level and the records of its games wind weights.
#include "nodes/BranchNode/BranchNode.h"

#include "nodes/BranchNode/BranchNodeTemplate.h"

int CBranchNode::GetWindLevel() const
{
    return (m_uBranchFlags & c_uBranchWindLevelAssigned) != 0 ? m_nWindLevel : 0;
}

int CBranchNode::GetWindPropertyIndex() const
{
    return eBranchRecordWindGamesWeightAmount;
}

int CBranchNode::GetWindWeightStyleIndex() const
{
    return eBranchRecordWindGamesWeightStyle;
}

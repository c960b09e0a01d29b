#include "CageNode.h"

CCageNode::CCageNode(int nLevelRecord, int nRelaxRecord) : m_nLevelRecord(nLevelRecord), m_nRelaxRecord(nRelaxRecord) {}

CCageNode::~CCageNode() = default;

SGuid CCageNode::GetClassGuid() const
{
    return SGuid::FromWords(0x48AEA286A63CC6A5ull, 0x0FB3B8E2120BFD9Eull);
}

std::string CCageNode::GetClassName() const
{
    return "Cage";
}

std::string CCageNode::GetDisplayName() const
{
    return "Cage";
}

SGuid CCageNode::GetTypeGuid() const
{
    return SGuid::FromWords(0x43AAAE3103612FE7ull, 0xC3EB17B7365687B8ull);
}

bool CCageNode::EvaluateFrame(int /*nAnchorIndex*/, OxaVec3& /*vecPos*/, OxaMatrix3& /*matFrame*/,
                              OxaMatrix3& /*matAttachFrame*/, float& /*fDistance*/, float /*fStartPercent*/,
                              float /*fAngle*/, float& /*fAttachRadius*/, OxaVec3& /*vecDirection*/,
                              uint32_t /*uiSiblingIndex*/, CGenerator* /*pGenerator*/, int /*nMode*/)
{
    return false;
}

bool CCageNode::ComputePlacement()
{
    return false;
}

void CCageNode::DrawOverlay(bool /*bFlag*/, int /*nLod*/, int /*nValue*/, const SViewState* /*pView*/) {}

int CCageNode::GetSubDFaceCount() const
{
    return 0;
}

int CCageNode::GetSubdivisionLevel() const
{
    return m_nSubdivisionLevel;
}

void CCageNode::AppendContributingNode(CNode* pNode)
{
#pragma omp critical(CCageNodeContributors)
    m_vecContributingNodes.push_back(pNode);
}

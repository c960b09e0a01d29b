#include "StartNode.h"

CStartNode::~CStartNode() = default;

SGuid CStartNode::GetClassGuid() const
{
    return SGuid::FromWords(0x48A7BDC01D80ED0Cull, 0xB2D625F36D1D8D82ull);
}

std::string CStartNode::GetClassName() const
{
    return "Tree";
}

std::string CStartNode::GetDisplayName() const
{
    return "Tree";
}

SGuid CStartNode::GetTypeGuid() const
{
    return SGuid::FromWords(0x46969775C61B68C2ull, 0x80AB75ED2A203BB7ull);
}

bool CStartNode::EvaluateFrame(int /*nAnchorIndex*/, OxaVec3& /*vecPos*/, OxaMatrix3& /*matFrame*/,
                               OxaMatrix3& /*matAttachFrame*/, float& /*fDistance*/, float /*fStartPercent*/,
                               float /*fAngle*/, float& /*fAttachRadius*/, OxaVec3& /*vecDirection*/,
                               uint32_t /*uiSiblingIndex*/, CGenerator* /*pGenerator*/, int /*nMode*/)
{
    return false;
}

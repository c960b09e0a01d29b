#include "BaseNode.h"

CBaseNode::~CBaseNode() = default;

SGuid CBaseNode::GetClassGuid() const
{
    return SGuid::FromWords(0x4A6C6436C55699DDull, 0xEAE01C7CD3D0D5B9ull);
}

std::string CBaseNode::GetClassName() const
{
    return "Base";
}

std::string CBaseNode::GetDisplayName() const
{
    return "Base";
}

SGuid CBaseNode::GetTypeGuid() const
{
    return SGuid::FromWords(0x423CC1675FE5B000ull, 0xB875376610E066B9ull);
}

bool CBaseNode::EvaluateFrame(int /*nAnchorIndex*/, OxaVec3& /*vecPos*/, OxaMatrix3& /*matFrame*/,
                              OxaMatrix3& /*matAttachFrame*/, float& /*fDistance*/, float /*fStartPercent*/,
                              float /*fAngle*/, float& /*fAttachRadius*/, OxaVec3& /*vecDirection*/,
                              uint32_t /*uiSiblingIndex*/, CGenerator* /*pGenerator*/, int /*nMode*/)
{
    return false;
}

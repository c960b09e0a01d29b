#include "BaseRefNode.h"

CBaseRefNode::~CBaseRefNode() = default;

SGuid CBaseRefNode::GetClassGuid() const
{
    return SGuid::FromWords(0x4EC42A998A95D5AFull, 0xD6775649645B7BAEull);
}

std::string CBaseRefNode::GetClassName() const
{
    return "BaseRef";
}

std::string CBaseRefNode::GetDisplayName() const
{
    return "Reference";
}

SGuid CBaseRefNode::GetTypeGuid() const
{
    return SGuid::FromWords(0x433C44230F10C6F5ull, 0xA88EA0EC27B99CA7ull);
}

bool CBaseRefNode::EvaluateFrame(int /*nAnchorIndex*/, OxaVec3& /*vecPos*/, OxaMatrix3& /*matFrame*/,
                                 OxaMatrix3& /*matAttachFrame*/, float& /*fDistance*/, float /*fStartPercent*/,
                                 float /*fAngle*/, float& /*fAttachRadius*/, OxaVec3& /*vecDirection*/,
                                 uint32_t /*uiSiblingIndex*/, CGenerator* /*pGenerator*/, int /*nMode*/)
{
    return false;
}

#include "LeafMeshNode.h"

CLeafMeshNode::~CLeafMeshNode() = default;

SGuid CLeafMeshNode::GetClassGuid() const
{
    return SGuid::FromWords(0x4916EF8EA094D086ull, 0x49A51339D2280393ull);
}

std::string CLeafMeshNode::GetClassName() const
{
    return "Leaf Mesh";
}

std::string CLeafMeshNode::GetDisplayName() const
{
    return "Leaf mesh";
}

SGuid CLeafMeshNode::GetTypeGuid() const
{
    return SGuid::FromWords(0x48D4F701672D2537ull, 0x9FCF9FC7DC4F08A6ull);
}

bool CLeafMeshNode::EvaluateFrame(int /*nAnchorIndex*/, OxaVec3& /*vecPos*/, OxaMatrix3& /*matFrame*/,
                                  OxaMatrix3& /*matAttachFrame*/, float& /*fDistance*/, float /*fStartPercent*/,
                                  float /*fAngle*/, float& /*fAttachRadius*/, OxaVec3& /*vecDirection*/,
                                  uint32_t /*uiSiblingIndex*/, CGenerator* /*pGenerator*/, int /*nMode*/)
{
    return false;
}

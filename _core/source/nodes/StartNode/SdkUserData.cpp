#include "nodes/StartNode/SdkUserData.h"

#include "generators/Generator.h"
#include "nodes/StartNode/StartNode.h"
#include "oxacommon/OxaProperty.h"

std::string GetSdkUserData(const CNode* pNode)
{
    const CStartNode* pRoot = dynamic_cast<const CStartNode*>(pNode);
    if (pRoot == nullptr)
        return {};
    // The root node's settings live on its generator.
    CGenerator* pGenerator = pRoot->GetGenerator();
    OxaProperty* pProperty = pGenerator != nullptr ? pGenerator->FindProperty("Grovanith SDK:User data") : nullptr;
    return pProperty != nullptr ? pProperty->GetString() : std::string();
}

#pragma once
// The model's user data for programs that read exported trees: the root node's "Grovanith SDK:User data" text.
#include <string>

class CNode;

// The text of the node's "Grovanith SDK:User data" property when the node is the model's root node; empty for any
// other node, for null, or when the property is missing.
std::string GetSdkUserData(const CNode* pNode);

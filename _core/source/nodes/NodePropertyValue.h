#pragma once
// SNodePropertyValue: a node's value slot of one property of its type's template.
#include <cstdint>

struct SNodePropertyValue
{
    int16_t nEditIndex = -1; // index into the node's edit list of the edit of this property; -1 none
};

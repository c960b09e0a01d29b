#pragma once
// SNodeEdit: one user edit of one node value.
#include <cstdint>

class OxaBezierSpline;

struct SNodeEdit
{
    OxaBezierSpline* pProfile = nullptr; // the node's own curve for the property; null when the edit has none
};

#pragma once
// "Parent" (mode index 9): children at the parent's base (position 0, angle 0), each marked as generated
// from its parent.
#include "generators/GenAlgFlood.h"

class CGenAlgParent : public CGenAlgCountMode
{
    public:
        explicit CGenAlgParent(CGenerator* pGenerator) : CGenAlgCountMode(pGenerator, "Generation:Parent:", true) {}
};

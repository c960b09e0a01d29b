#pragma once
// CGenerator: one box of the generator graph. It owns its template node and its node instances and
// the property records of its node type.
#include "CohesionNoise.h"

class CGenerator
{
    public:
        CGenerator() = default;
        virtual ~CGenerator() = default;

        // The noise source of the cohesion term of this generator's curve properties; fixed at construction.
        SCohesionNoise m_sCohesionNoise = CreateGeneratorCohesionNoise();
};

#pragma once
// SBranchGrowth: what a branch keeps while the model's growth animation is on: the radius factors that the
// growth pass writes for its recomputation at growth fractions, and the weld ring saved for regrowing.
// Owned by the branch node; it owns the saved weld ring.
#include "WeldRing.h"

#include <memory>

struct SBranchGrowth
{
        // The ring radii of a growing extension are its radius profile times both factors.
        float m_fRadiusFactor = 1.0f;
        float m_fRadiusFactor2 = 1.0f;
        std::unique_ptr<SWeldRing> m_pSavedWeldRing;
};

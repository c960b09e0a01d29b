#pragma once
// The count modes that follow the parent's structure. CGenAlgCountMode holds what "Flood" (index 8: children
// at random positions and angles over the whole parent) and "Parent" (index 9: children at the parent's
// base, marked as generated from their parent) share: an absolute count plus one relative to the generation
// weight, and while current they hide the generator's range, clip, position and rotation rows, which they do
// not use.
#include "generators/GenerationAlgorithm.h"

class CGenAlgCountMode : public CGenerationAlgorithm
{
    public:
        void BindProperties() override;
        void ConfigureProperties() override;
        // Any change of the mode's two properties regenerates the children.
        void UpdateState() override;
        bool ComputePlacements(uint32_t uiSeed, ChildPlacementQueue& queue, CNode* pParent, float* pfFirst,
                               float* pfLast, float fFactor) override;
        bool OwnsProperty(OxaProperty* pProperty, bool bGenerationInactive, bool bCurrentMode) override;
        bool IsTreeStructured() const override { return true; }
        void ReclampInteger() override {}
        void ScaleDensityDown() override {}
        void ScaleDensityUp() override {}

        CSplineProperty* m_pAbsolute = nullptr;
        CSplineProperty* m_pRelative = nullptr;

    protected:
        // szPrefix: "Generation:Flood:" or "Generation:Parent:"; bAtParentBase: Parent's placement (every child
        // at the base, marked as generated from its parent) instead of Flood's (drawn over the whole parent).
        CGenAlgCountMode(CGenerator* pGenerator, const char* szPrefix, bool bAtParentBase)
            : CGenerationAlgorithm(pGenerator), m_szPrefix(szPrefix), m_bAtParentBase(bAtParentBase)
        {
        }

    private:
        const char* m_szPrefix;
        bool m_bAtParentBase;
};

// "Flood": children at random positions and random angles over the whole parent.
class CGenAlgFlood : public CGenAlgCountMode
{
    public:
        explicit CGenAlgFlood(CGenerator* pGenerator) : CGenAlgCountMode(pGenerator, "Generation:Flood:", false) {}
};

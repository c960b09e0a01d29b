#pragma once
// CGenerator: one box of the generator graph. It owns its template node and its node instances and
// the property records of its node type.
#include "CohesionNoise.h"
#include "GrovanithBaseObject.h"
#include "OxaPropertyContainer.h"

class CTreeModel;

class CGenerator : public OxaPropertyContainer, public CGrovanithBaseObject
{
    public:
        explicit CGenerator(CTreeModel* pTreeModel = nullptr) : m_pTreeModel(pTreeModel) {}
        ~CGenerator() override = default;

        // The class identity is the template node's; a generator without one has none.
        SGuid GetClassGuid() const override { return SGuid(); }
        std::string GetClassName() const override { return std::string(); }
        bool IsPropertyVisible(OxaProperty* pProperty) override
        {
            return OxaPropertyContainer::IsPropertyVisible(pProperty);
        }

        // The tree model that owns the generator.
        CTreeModel* GetTreeModel() const { return m_pTreeModel; }

        // The noise source of the cohesion term of this generator's curve properties; fixed at construction.
        SCohesionNoise m_sCohesionNoise = CreateGeneratorCohesionNoise();

    private:
        CTreeModel* m_pTreeModel;
};

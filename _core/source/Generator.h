#pragma once
// CGenerator: one box of the generator graph. It owns its template node and its node instances and
// the property records of its node type.
#include "CohesionNoise.h"
#include "GrovanithBaseObject.h"
#include "MessageCollector.h"
#include "OxaGuid.h"
#include "OxaInput.h"

#include <string>
#include <vector>

class CForceObject;
class CNode;
class CSplineProperty;
class CTreeModel;
class OxaPropertyContainer;

// One force acting on the generator; the node instances keep one force entry per record, in this order.
struct SForceRecord
{
        OxaPropertyContainer* m_pOwner = nullptr; // the generator holding the strength property
        CSplineProperty* m_pStrength = nullptr;   // "Forces:" followed by the force name
        CForceObject* m_pForce = nullptr;
        SGuid m_guidForce;
        std::string m_strForceName;
        std::string m_strPrefix;
        bool m_bEnabled = false; // the strength property's Enabled option
};

class CGenerator : public OxaInput, public CGrovanithBaseObject
{
    public:
        explicit CGenerator(CTreeModel* pTreeModel = nullptr) : m_pTreeModel(pTreeModel) {}
        ~CGenerator() override = default;

        // The class identity is the template node's: its type GUID and class name; none without a template.
        SGuid GetClassGuid() const override;
        std::string GetClassName() const override;
        bool IsPropertyVisible(OxaProperty* pProperty) override
        {
            return OxaPropertyContainer::IsPropertyVisible(pProperty);
        }
        SMessageCollector* GetMessageCollector() override { return &m_sMessageCollector; }

        // The tree model that owns the generator.
        CTreeModel* GetTreeModel() const { return m_pTreeModel; }
        // The depth of the generator in the graph: 0 for the root's generator.
        int GetLevel() const { return m_nLevel; }
        void SetLevel(int nLevel) { m_nLevel = nLevel; }

        // Lists the node and gives it one force entry per force record, in order; a force acts on the node by
        // default when its record is enabled and the template is not the root type.
        void AddNode(CNode* pNode);
        // Takes the node out of the generator's lists.
        void RemoveNode(CNode* pNode);

        CNode* m_pTemplateNode = nullptr; // null: computing for this generator is disabled
        std::vector<CNode*> m_vecNodes;   // every node instance, in generation order
        std::vector<SForceRecord> m_vecForceRecords;
        SMessageCollector m_sMessageCollector;
        bool m_bDisabled = false;       // transient: the nodes draw no overlay and build no bones
        bool m_bNeedsCompute = true;    // the nodes need computing
        bool m_bFullRefill = true;      // the nodes re-add every skin at the next buffer build
        bool m_bGeometryChanged = true; // the nodes' geometry changed since the buffers were built

        // A new curve property with the curve defaults, inserted into this generator's list; null when the
        // generator refuses it.
        CSplineProperty* AddSplineProperty(const std::string& strName);

        // The noise source of the cohesion term of this generator's curve properties; fixed at construction.
        SCohesionNoise m_sCohesionNoise = CreateGeneratorCohesionNoise();

    private:
        CTreeModel* m_pTreeModel;
        int32_t m_nLevel = 0;
};

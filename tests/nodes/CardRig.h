#pragma once
// A card generator of a tree model with one card on a scripted parent at the origin, grid mesh assets and a
// material with a cut-out mesh, for the card node tests.
#include "LeafMeshRig.h"
#include "nodes/CardNode/CardNode.h"
#include "nodes/core/NodeEdit.h"
#include "oxacommon/OxaMultiProperty.h"

// The leaf-mesh host (material list rows) whose headless state flag a test sets.
class CCardSysApp : public CLeafMeshSysApp
{
    public:
        bool IsStateFlagSet() override { return m_bStateFlag; }
        bool m_bStateFlag = false;
};

struct SCardRig
{
        explicit SCardRig(CTreeModel& model) : m_model(model)
        {
            CTreeModel::PrepareNodeTemplate(&m_template);
            m_pGenerator = std::make_unique<CGenerator>(&m_model, &m_template);
            m_template.SetGenerator(m_pGenerator.get());
            m_pParent = new CScriptedNode("parent");
            m_pParent->m_fnLength = [](const CScriptedNode&) { return 10.0f; };
            m_pParent->m_fnEvaluateFrame = [](CScriptedNode&, int, float, float, OxaVec3& vecPos,
                                              OxaMatrix3& matFrame) {
                vecPos = OxaVec3(0.0f, 0.0f, 0.0f);
                matFrame = OxaMatrix3();
                return true;
            };
            m_pCard = AddCard(m_pParent);
            // Full mesh resolution unless a test says otherwise; no size increase.
            Curve(eCardRecordLeavesResolutionMeshLOD).GetProfileSpline()->SetPreset(1);
            Curve(eCardRecordDynamicLODMeshIndex).GetProfileSpline()->SetPreset(1);
            Curve(eCardRecordLeavesResolutionSizeIncreasePercent).GetProfileSpline()->SetPreset(2);
            m_model.m_fResolution = 1.0f;
        }
        ~SCardRig() { CNode::DeleteNodeTree(m_pParent, true, false); }

        CCardNode* AddCard(CNode* pParent)
        {
            auto* pCard = new CCardNode();
            pCard->SetGenerator(m_pGenerator.get());
            const std::vector<SPropertyRecord>& vecRecords = pCard->GetPropertyRecords();
            for (size_t i = 0; i < vecRecords.size(); ++i)
                pCard->m_pPropertyValues[i].uiValue = vecRecords[i].m_uDefault;
            pParent->AddChild(pCard);
            return pCard;
        }

        // A mesh asset whose rows are grids of the given column counts (0: an empty row).
        int AddGridMesh(const std::vector<int>& vecColumns)
        {
            std::string strName = "card grid";
            CAssets& assets = m_model.GetAssets();
            SMeshInfo& sMesh = assets.m_asMeshes[static_cast<size_t>(assets.AddMesh(strName, -1))];
            sMesh.Lods.assign(vecColumns.size(), SMeshLod());
            for (size_t i = 0; i < vecColumns.size(); ++i)
                if (vecColumns[i] > 0)
                    FillLeafMeshGridLevel(sMesh.Lods[i], vecColumns[i]);
            return assets.m_asMeshes.back().ID;
        }
        SMeshInfo& Mesh(int nId) { return *m_model.GetAssets().GetMeshInfo(nId); }

        // A material with the cut-out mesh (-1: none), made the generator's one "Leaves:Type" row.
        int AddMaterial(int nCutoutMesh)
        {
            std::string strName = "card material";
            CAssets& assets = m_model.GetAssets();
            CAssets::SMaterial& sMaterial = assets.m_asMaterials[static_cast<size_t>(assets.AddMaterial(strName, -1))];
            sMaterial.CutoutMeshID = nCutoutMesh;
            UseMaterial(sMaterial.ID);
            return sMaterial.ID;
        }
        // The generator's "Leaves:Type" list holds one row naming the material (0: "None", no row at all: -1).
        void UseMaterial(int nMaterial)
        {
            auto* pList = static_cast<OxaMultiProperty*>(m_pGenerator->GetDerivedProperties()[eCardRecordLeavesType]);
            if (nMaterial < 0)
            {
                while (pList->GetEntryCount() > 0)
                    pList->RemoveEntry(0);
                return;
            }
            if (pList->GetEntryCount() == 0)
                pList->AppendEntry();
            pList->GetChildProperty(0, 0)->SetClamp(0, 1000);
            pList->GetChildProperty(0, 0)->SetInt(nMaterial);
            m_pCard->m_pPropertyValues[eCardRecordLeavesType].nValue = nMaterial;
        }

        CSplineProperty& Curve(int nRecord) const
        {
            return *static_cast<CSplineProperty*>(m_pGenerator->GetDerivedProperties()[nRecord]);
        }

        void Compute(CCardNode& card)
        {
            card.ComputePlacement();
            card.ComputeGeometry();
        }

        size_t CountReports(int32_t nId) const
        {
            size_t n = 0;
            for (const auto& vecList : m_pGenerator->m_sMessageCollector.m_vecThreadReports)
                for (const SMessageReport& s : vecList)
                    n += s.m_nId == nId ? 1 : 0;
            return n;
        }

        CTreeModel& m_model;
        std::unique_ptr<CGenerator> m_pGenerator;
        CCardNode m_template;
        CScriptedNode* m_pParent = nullptr;
        CCardNode* m_pCard = nullptr;
};

inline void SetCardFloat(CCardNode& card, int nRecord, float fValue)
{
    card.m_pPropertyValues[nRecord].fValue = fValue;
}

inline void SetCardInt(CCardNode& card, int nRecord, int nValue)
{
    card.m_pPropertyValues[nRecord].nValue = nValue;
}

inline void EditCardRecord(CCardNode& card, int nRecord, int32_t nOffset)
{
    card.m_aEdits.emplace_back();
    card.m_aEdits.back().nOffset = nOffset;
    card.m_pPropertyValues[nRecord].nEditIndex = static_cast<int16_t>(card.m_aEdits.size() - 1);
}

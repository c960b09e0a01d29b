#pragma once
// A leaf-mesh generator of a tree model with one leaf on a scripted parent, grid mesh assets and helpers that
// set a leaf's values and edits, for the leaf-mesh node tests.
#include "GeneratorGroupSysApp.h"
#include "GridMeshLevel.h"
#include "RayTracingSysApp.h"
#include "SampleTreeKit.h"
#include "ScriptedNode.h"
#include "WindTypeSysApp.h"
#include "assets/Assets.h"
#include "assets/MeshRecords.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/LeafMeshNode/LeafMeshNode.h"
#include "oxacommon/SplineProperty.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

// Builds the kit's leaves from a flat blade (the mesh "wind leaf", two columns, on "wind leaf material") and sets
// the model's wind to the visual-effects type (7); which generators apply it is the caller's.
inline void UseWindLeafBlades(CSampleTreeKit& kit)
{
    CAssets& assets = kit.Model().GetAssets();
    std::string strName = "wind leaf";
    auto& sMesh = assets.m_asMeshes[static_cast<size_t>(assets.AddMesh(strName, -1))];
    sMesh.Lods.assign(1, SMeshLod());
    FillLeafMeshGridLevel(sMesh.Lods[0], 2);
    kit.UseLeafMaterial(kit.Leaves(), "wind leaf material", sMesh.ID);
    kit.Model().m_sWindConfig.Type = 7;
}

// A leaf-mesh generator of the model and one leaf on a scripted parent of length 10 whose frame is the
// identity at the origin. The leaf's values are its template's defaults.
struct SLeafMeshRig
{
        explicit SLeafMeshRig(CTreeModel& model) : m_model(model)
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
            m_pLeaf = AddLeaf(m_pParent);
            // Full resolution and mesh index: level 0 unless a test says otherwise.
            Curve(CLeafMeshNode::eRecordMeshLod).GetProfileSpline()->SetPreset(1);
            Curve(CLeafMeshNode::eRecordDynamicLodMeshIndex).GetProfileSpline()->SetPreset(1);
        }
        ~SLeafMeshRig()
        {
            for (CLeafMeshNode* pLeaf : m_vecOrphans)
                delete pLeaf;
            CNode::DeleteNodeTree(m_pParent, true, false);
        }

        // A leaf with default values on the parent (or without one).
        CLeafMeshNode* AddLeaf(CNode* pParent)
        {
            auto* pLeaf = new CLeafMeshNode();
            pLeaf->SetGenerator(m_pGenerator.get());
            const std::vector<SPropertyRecord>& vecRecords = pLeaf->GetPropertyRecords();
            for (size_t i = 0; i < vecRecords.size(); ++i)
                pLeaf->m_pPropertyValues[i].uiValue = vecRecords[i].m_uDefault;
            if (pParent != nullptr)
                pParent->AddChild(pLeaf);
            else
                m_vecOrphans.push_back(pLeaf);
            return pLeaf;
        }

        // A mesh asset whose levels are grids of the given column counts (0: an empty level).
        int AddGridMesh(const std::vector<int>& vecColumns) { return AddGridMeshAsset(m_model, vecColumns); }
        SMeshInfo& Mesh(int nId) { return *m_model.GetAssets().GetMeshInfo(nId); }

        CAssets::SMaterial& AddMaterial()
        {
            std::string strName = "leaf material";
            CAssets& assets = m_model.GetAssets();
            return assets.m_asMaterials[static_cast<size_t>(assets.AddMaterial(strName, -1))];
        }

        CSplineProperty& Curve(int nRecord) const
        {
            return *static_cast<CSplineProperty*>(m_pGenerator->GetDerivedProperties()[nRecord]);
        }

        // Builds the leaf's level-0 skin with the identity frame at its centre.
        void Build(CLeafMeshNode& leaf, int nMeshId, const OxaVec3& vecGround = OxaVec3(0.0f, 0.0f, 1.0f),
                   float fLevelParameter = 0.0f)
        {
            leaf.BuildLeafSkin(nMeshId, leaf.m_sLod0, OxaMatrix3(), vecGround, OxaVec3(), fLevelParameter, 0.0f);
        }

        // A grid mesh of three levels at full resolution with the leaf's level-0 skin built from it and the leaf
        // computed: placed, skinned and no longer waiting for placement or geometry. Answers the mesh.
        int BuildComputedLeaf(CLeafMeshNode& leaf)
        {
            const int nMesh = AddGridMesh({2, 2, 2});
            m_model.m_fResolution = 1.0f;
            Build(leaf, nMesh);
            leaf.m_nMeshId = nMesh;
            leaf.SetState(CNode::c_uiStateValidPosition | CNode::c_uiStateHasSkin, true);
            leaf.SetState(CNode::c_uiStatePlacementDirty | CNode::c_uiStateGeometryDirty, false);
            return nMesh;
        }

        CTreeModel& m_model;
        std::unique_ptr<CGenerator> m_pGenerator; // outlives the nodes and the template
        CLeafMeshNode m_template;
        CScriptedNode* m_pParent = nullptr;
        CLeafMeshNode* m_pLeaf = nullptr;
        std::vector<CLeafMeshNode*> m_vecOrphans;
};

inline void SetLeafFloat(CLeafMeshNode& leaf, int nRecord, float fValue)
{
    leaf.m_pPropertyValues[nRecord].fValue = fValue;
}

inline void SetLeafInt(CLeafMeshNode& leaf, int nRecord, int nValue)
{
    leaf.m_pPropertyValues[nRecord].nValue = nValue;
}

// Gives record nRecord of the leaf an edit with the offset word.
inline void EditLeafRecord(CLeafMeshNode& leaf, int nRecord, int32_t nOffset)
{
    leaf.m_aEdits.emplace_back();
    leaf.m_aEdits.back().nOffset = nOffset;
    leaf.m_pPropertyValues[nRecord].nEditIndex = static_cast<int16_t>(leaf.m_aEdits.size() - 1);
}

inline bool LeafFramesEqual(const OxaMatrix3& a, const OxaMatrix3& b)
{
    return std::memcmp(a.m, b.m, sizeof(a.m)) == 0;
}

inline void ExpectLeafMeshFrameNear(const OxaMatrix3& a, const OxaMatrix3& b, float fTolerance = 1e-5f)
{
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(a.m[i], b.m[i], fTolerance) << "element " << i;
}

inline float LeafMeshDeterminant(const OxaMatrix3& mat)
{
    return Dot(Cross(mat.GetColumn(0), mat.GetColumn(1)), mat.GetColumn(2));
}


// A ray-tracing host that also makes the rows of multi-property lists (the material list) as the application
// does.
class CLeafMeshSysApp : public CRayTracingSysApp
{
    public:
        OxaProperty* CreateProperty(int nType, OxaPropertyContainer* pOwner, const std::string& strName,
                                    bool bSaved) override
        {
            return m_rows.CreateProperty(nType, pOwner, strName, bSaved);
        }
        CGeneratorGroupSysApp m_rows;
};

// A computed leaf with a three-level grid mesh (m_nMesh) under a host whose wind type a test chooses.
class CLeafMeshComputedFixture : public ::testing::Test
{
    protected:
        CLeafMeshComputedFixture() { m_nMesh = m_rig.BuildComputedLeaf(m_leaf); }

        CWindTypeSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CTreeModel m_model;
        SLeafMeshRig m_rig{m_model};
        CLeafMeshNode& m_leaf = *m_rig.m_pLeaf;
        int m_nMesh = 0;
};

#pragma once
// What the target and zone node tests share: a host that ray-traces, makes list rows and plays the active tree
// window's view and states, a scripted parent of length 10 on which nodes are hung, and helpers that give a
// node's records edits and compare vectors and frames.
#include "GeneratorGroupSysApp.h"
#include "GridMeshLevel.h"
#include "RayTracingSysApp.h"
#include "ScriptedNode.h"
#include "TestSkin.h"
#include "generators/Generator.h"
#include "model/SceneFactories.h"
#include "model/TreeModel.h"
#include "nodes/StartNode/StartNode.h"
#include "oxacommon/SplineProperty.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

class CPlacementNodeSysApp : public CRayTracingSysApp
{
    public:
        // The rows of list properties (the zone's mesh list), made as the application makes them.
        OxaProperty* CreateProperty(int nType, OxaPropertyContainer* pOwner, const std::string& strName,
                                    bool bSaved) override
        {
            return m_rows.CreateProperty(nType, pOwner, strName, bSaved);
        }
        OxaVec3 GetLookVector() override { return m_vecLook; }
        bool IsAutoSaving() override { return m_bAutoSaving; }
        bool IsOverlayHidden() override { return m_bOverlayHidden; }
        bool IsBeautyRender() override { return m_bBeautyRender; }
        bool IsRestoringSnapshot() override { return m_bRestoringSnapshot; }
        bool IsStateFlagSet() override { return m_bStateFlag; }
        int GetActiveWindType() override { return m_nWindType; }
        bool IsLoadingDocument() override { return m_bLoadingDocument; }
        bool IsDocumentWriteFlagSet() override { return m_bDocumentWriting; }
        std::string GetApplicationDir() override { return m_strApplicationDir; }

        OxaVec3 m_vecLook{0.0f, 1.0f, 0.0f};
        bool m_bAutoSaving = false;
        bool m_bOverlayHidden = false;
        bool m_bBeautyRender = false;
        bool m_bRestoringSnapshot = false;
        bool m_bStateFlag = false;
        int m_nWindType = 9;
        bool m_bLoadingDocument = false;
        bool m_bDocumentWriting = false;
        std::string m_strApplicationDir;
        CGeneratorGroupSysApp m_rows;
};

// Gives a node's record an edit whose word is nWord (an offset or an override, by what the record reads).
inline void EditNodeRecord(CNode& node, int nRecord, int32_t nWord)
{
    node.m_aEdits.emplace_back();
    node.m_aEdits.back().nOffset = nWord;
    node.m_pPropertyValues[nRecord].nEditIndex = static_cast<int16_t>(node.m_aEdits.size() - 1);
}

inline void EditNodeRecordFloat(CNode& node, int nRecord, float fOffset)
{
    node.m_aEdits.emplace_back();
    node.m_aEdits.back().fOffset = fOffset;
    node.m_pPropertyValues[nRecord].nEditIndex = static_cast<int16_t>(node.m_aEdits.size() - 1);
}

// A placement edit (a position offset, an anchor value) of the node.
inline void EditNodePlacement(CNode& node, CNode::EPlacementEdit eEdit, float fOffset)
{
    node.m_aEdits.emplace_back();
    node.m_aEdits.back().fOffset = fOffset;
    node.m_anEditIndex[eEdit] = static_cast<int16_t>(node.m_aEdits.size() - 1);
}

// The node's value slots at its template's defaults.
inline void SetNodeTemplateDefaults(CNode& node)
{
    const std::vector<SPropertyRecord>& vecRecords = node.GetPropertyRecords();
    for (size_t i = 0; i < vecRecords.size(); ++i)
        node.m_pPropertyValues[i].uiValue = vecRecords[i].m_uDefault;
}

inline void ExpectVectorNear(const OxaVec3& a, const OxaVec3& b, float fTolerance, const std::string& strWhat)
{
    EXPECT_NEAR(a.x, b.x, fTolerance) << strWhat;
    EXPECT_NEAR(a.y, b.y, fTolerance) << strWhat;
    EXPECT_NEAR(a.z, b.z, fTolerance) << strWhat;
}

// Columns unit, pairwise perpendicular, right-handed and finite.
inline bool IsRotationFrame(const OxaMatrix3& mat, float fTolerance = 1e-4f)
{
    for (float f : mat.m)
        if (!std::isfinite(f))
            return false;
    const OxaVec3 x = mat.GetColumn(0), y = mat.GetColumn(1), z = mat.GetColumn(2);
    return std::fabs(x.Length() - 1.0f) < fTolerance && std::fabs(y.Length() - 1.0f) < fTolerance &&
           std::fabs(z.Length() - 1.0f) < fTolerance && std::fabs(Dot(x, y)) < fTolerance &&
           std::fabs(Dot(y, z)) < fTolerance && std::fabs(Dot(x, z)) < fTolerance &&
           std::fabs(Dot(Cross(x, y), z) - 1.0f) < fTolerance;
}

// A model, a generator of the node type szType under the root generator, and a scripted parent of length 10 at
// the origin with the identity frame, placed. Nodes added with AddNode hang on the parent with their template's
// defaults. GL tests give the GL context fixture as the base.
template <class TNode, class TBase = ::testing::Test> class TPlacementNodeFixture : public TBase
{
    protected:
        explicit TPlacementNodeFixture(const char* szType)
        {
            m_pGenerator = CreateGenerator(&m_model, m_model.GetNodeTemplate(szType));
            m_pGenerator->SetLevel(1);
            LinkGenerators(&m_model, m_model.m_pRootNode->GetGenerator(), m_pGenerator);
            m_pParent = new CScriptedNode("parent");
            m_pParent->m_fnLength = [](const CScriptedNode&) { return 10.0f; };
            m_pParent->SetState(CNode::c_uiStateValidPosition, true);
        }
        ~TPlacementNodeFixture() override { CNode::DeleteNodeTree(m_pParent, true, false); }

        TNode* AddNode(CNode* pParent = nullptr)
        {
            auto* pNode = new TNode();
            pNode->SetGenerator(m_pGenerator);
            m_pGenerator->AddNode(pNode);
            SetNodeTemplateDefaults(*pNode);
            (pParent != nullptr ? pParent : m_pParent)->AddChild(pNode);
            return pNode;
        }
        CSplineProperty& Curve(int nRecord) const
        {
            return *static_cast<CSplineProperty*>(m_pGenerator->GetDerivedProperties()[static_cast<size_t>(nRecord)]);
        }

        CPlacementNodeSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CTreeModel m_model;
        CGenerator* m_pGenerator = nullptr; // the model's
        CScriptedNode* m_pParent = nullptr;
};

/*
 * Builds a small parent and leaf scene around a caller's model, so a test can set single records
 * and run the leaf's placement and geometry without a whole tree. The constructor links template,
 * generator, parent and leaf, then settles the record values and curves. Tests change these
 * through Curve, SetFloat and SetInt, and call Compute before reading the result through Skin.
 */
#pragma once
// One older leaf on a scripted parent, for the leaf's geometry tests and its overlay drawing.
#include "ScriptedNode.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/LeafNode/LeafNode.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/SplineProperty.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Curve presets: the constant one and the rising line.
inline constexpr unsigned c_nLeafRigCurveOne = 1;
inline constexpr unsigned c_nLeafRigCurveRising = 4;

// One leaf on a scripted parent whose frame is the identity at the parent point; the values are the template's
// defaults with constant-one curves, no smoothing and the leaf always kept at every level.
struct SLeafGeometryRig
{
        explicit SLeafGeometryRig(CTreeModel& model) : m_model(model)
        {
            CTreeModel::PrepareNodeTemplate(&m_template);
            m_pGenerator = std::make_unique<CGenerator>(&m_model, &m_template);
            m_template.SetGenerator(m_pGenerator.get());
            m_pParent = new CScriptedNode("parent");
            m_pParent->m_fnLength = [](const CScriptedNode&) { return 10.0f; };
            // Captures this and reads m_vecParentPoint on each call, so a point changed by a test
            // counts from the next evaluation.
            m_pParent->m_fnEvaluateFrame = [this](CScriptedNode&, int, float, float, OxaVec3& vecPos,
                                                  OxaMatrix3& matFrame) {
                vecPos = m_vecParentPoint;
                matFrame = OxaMatrix3();
                return true;
            };
            m_pParent->m_fnIsValidPosition = [](const CScriptedNode&) { return true; };
            m_pLeaf = new CLeafNode();
            m_pLeaf->SetGenerator(m_pGenerator.get());
            const std::vector<SPropertyRecord>& vecRecords = m_pLeaf->GetPropertyRecords();
            // Defaults are copied as raw bits through uiValue, whatever the record's type. This
            // has to come before the SetFloat and SetInt calls below, which it would otherwise
            // overwrite.
            for (size_t i = 0; i < vecRecords.size(); ++i)
                m_pLeaf->m_pPropertyValues[i].uiValue = vecRecords[i].m_uDefault;
            m_pParent->AddChild(m_pLeaf);
            for (OxaProperty* pProperty : m_pGenerator->GetDerivedProperties())
                if (pProperty != nullptr && pProperty->IsSplineProperty())
                    static_cast<CSplineProperty*>(pProperty)->GetProfileSpline()->SetPreset(c_nLeafRigCurveOne);
            // Must follow the loop, which has just made this curve constant too. A rising range
            // keeps a lighting direction as it is, while constant one would turn (1, 2, 2)/3 into
            // (1, 2, 3)/sqrt(14).
            Curve(eLeafRecordLightingRange).SetPreset(c_nLeafRigCurveRising);
            for (int nRecord :
                 {eLeafRecordLightingLocalSmoothing, eLeafRecordLightingGlobalSmoothing, eLeafRecordLightingPuffiness,
                  eLeafRecordLightingCardSmoothing, eLeafRecordCardsJitter, eLeafRecordMeshesJitter,
                  eLeafRecordPlacementAngle, eLeafRecordCardsXPivotOffset, eLeafRecordCardsYPivotOffset})
                SetFloat(nRecord, 0.0f);
            SetFloat(eLeafRecordLodKeep, 1.0f);
            SetFloat(eLeafRecordLodPositionInfluence, 0.0f);
            SetFloat(eLeafRecordLodSizeInfluence, 0.0f);
            SetFloat(eLeafRecordLodFuzziness, 0.0f);
            SetInt(eLeafRecordPlacementWeld, 0);
            SetInt(eLeafRecordLeavesFlip, 0);
        }
        // The leaf goes with its parent's tree, so it needs no delete of its own. Members are
        // destroyed after this body, so the generator and template still exist here.
        ~SLeafGeometryRig() { CNode::DeleteNodeTree(m_pParent, true, false); }

        OxaBezierSpline& Curve(int nRecord) const
        {
            // The cast is unchecked: nRecord must name a record that has a spline property.
            return *static_cast<CSplineProperty*>(m_pGenerator->GetDerivedProperties()[nRecord])->GetProfileSpline();
        }
        void SetFloat(int nRecord, float fValue) { m_pLeaf->m_pPropertyValues[nRecord].fValue = fValue; }
        void SetInt(int nRecord, int nValue) { m_pLeaf->m_pPropertyValues[nRecord].nValue = nValue; }
        void Compute()
        {
            // A failed assertion returns from Compute alone; the calling test runs on, with the
            // geometry not rebuilt.
            ASSERT_TRUE(m_pLeaf->ComputePlacement());
            m_pLeaf->ComputeGeometry();
        }
        // Also null when the first level holds no skin, as after that level is dropped.
        CSkin* Skin() const { return m_pLeaf->m_vecLods.empty() ? nullptr : m_pLeaf->m_vecLods[0].m_pSkin; }

        CTreeModel& m_model;
        std::unique_ptr<CGenerator> m_pGenerator;
        CLeafNode m_template;
        CScriptedNode* m_pParent = nullptr;
        CLeafNode* m_pLeaf = nullptr;
        OxaVec3 m_vecParentPoint = OxaVec3(0.0f, 0.0f, 0.0f);
};

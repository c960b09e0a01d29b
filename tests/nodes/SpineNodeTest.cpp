// The spine node type: its 196-record template, the pane's tabs, its value cells, its identity and its generated
// path (start frame, walk, collisions, breaks and forks), also computed through the tree model.
#include "nodes/SpineNode/SpineNode.h"
#include "RecordingSysApp.h"
#include "SampleTreeKit.h"
#include "TemplateRecordTable.h"
#include "TestPropertyContainer.h"
#include "forces/ForceObject.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/SpineNode/SpineNodeTemplate.h"
#include "nodes/core/NodeEdit.h"
#include "nodes/core/NodeEditPropertySet.h"
#include "oxacommon/OxaMultiProperty.h"
#include "oxacommon/MessageCollector.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/RandomTable.h"
#include "tables/MessageTable.h"
#include "wind/Fan.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <memory>
#include <omp.h>

namespace
{
// Stands in for the application and logs pane refreshes, selection changes and window activations
// in m_vecSteps in the order they arrive, so a test can check the sequence as well as the fact of
// a call. The two flags let a test pretend that a document is loading or a snapshot is being
// restored. Undo steps, redraw counts and printed text come from the recording base class.
class CSpineSysApp : public CRecordingSysApp
{
    public:
        int GetEditMode() override { return 1; } // node editing
        bool IsLoadingDocument() override { return m_bLoading; }
        bool IsRestoringSnapshot() override { return m_bRestoring; }
        void RefreshPropertyBar(bool bRebuild, bool bNow) override
        {
            // The two digits are the rebuild and the immediate argument in that order, so "refresh
            // pane 11" means a rebuild carried out at once and "refresh pane 10" a rebuild that
            // may wait.
            m_vecSteps.push_back(std::string("refresh pane ") + (bRebuild ? "1" : "0") + (bNow ? "1" : "0"));
        }
        void SelectAll(bool bSelected) override { m_vecSteps.push_back(bSelected ? "select all" : "deselect all"); }
        void ActivateTreeWindow(CTreeWindow* /*pWindow*/) override { m_vecSteps.push_back("refresh panes"); }

        bool m_bLoading = false;
        bool m_bRestoring = false;
        std::vector<std::string> m_vecSteps;
};

// Counts the resynchronisations, the force evaluations and the collision tests. Each force pulls by
// m_vecPull; the collision tests answer from a script by their call number (0 when the script has none).
class CCountingSpineNode : public CSpineNode
{
    public:
        // Replaces the real synchronisation, so nothing but the counter changes. A test can
        // therefore tell one call from two, which the resulting property state would not show.
        void SyncHandDrawnProperties() override { ++m_nSyncs; }
        OxaVec3 EvaluateSpineForce(const SNodeForce& /*sEntry*/, float /*fStrength*/, const OxaVec3& /*vecPos*/,
                                   const OxaMatrix3& /*matFrame*/) override
        {
            // The pull is the same wherever the path has got to, so several iterations within a
            // step evaluate to the same force and their average equals a single evaluation. Only
            // the call count tells the iteration settings apart.
            ++m_nForceCalls;
            return m_vecPull;
        }
        int TestSpineCollision(const SNodeForce& /*sEntry*/, int /*nBehavior*/, const OxaVec3& /*vecPos*/,
                               const OxaVec3& /*vecDirection*/) override
        {
            // The counter is used before it is advanced, so script keys are zero-based, and it
            // advances also when the script has no entry. With the script {{3, 2}} the first three
            // tests answer 0 and the fourth answers 2. ResetPathCase must zero the counter, or the
            // keys of the next case would be off.
            const auto it = m_mapCollisions.find(m_nCollisionCalls++);
            return it != m_mapCollisions.end() ? it->second : 0;
        }
        int m_nSyncs = 0;
        int m_nForceCalls = 0;
        int m_nCollisionCalls = 0;
        OxaVec3 m_vecPull{0.0f, 0.0f, 0.0f};
        std::map<int, int> m_mapCollisions;
};

// A spine generator and one of its nodes.
class SpineNodeTest : public ::testing::Test
{
    protected:
        SpineNodeTest()
        {
            // The template is prepared before the generator is built from it, because the
            // generator's constructor receives it. The generator pointer is then given to the
            // template and to the node under test, so both refer to the same generator and its
            // message collector.
            CTreeModel::PrepareNodeTemplate(&m_template);
            m_pGenerator = std::make_unique<CGenerator>(&m_model, &m_template);
            m_template.SetGenerator(m_pGenerator.get());
            m_node.SetGenerator(m_pGenerator.get());
        }
        // Selecting the node for editing leaves it with a node-edit property set, which is
        // released here while the model, the generator and the application are still alive. It
        // runs for each test of the fixture, including those that never selected the node.
        ~SpineNodeTest() override { m_node.DeleteNodeEditProperties(); }
        void SelectForNodeEditing()
        {
            // Selecting while the application reports node editing (GetEditMode returns 1) is what
            // makes the node create its edit properties. GetRecordEditProperty is used by the
            // tests only after this call.
            m_node.SetSelected(true);
            ASSERT_NE(m_node.m_pNodeEditProperties, nullptr);
        }

        // Node values as the generator would deliver them.
        void SetValue(int nRecord, float fValue) { m_node.m_pPropertyValues[nRecord].fValue = fValue; }
        // Counts, options, Booleans and seeds go through this setter and real numbers through
        // SetValue. The setter must match the record's type, since both write to the value of the
        // same record without converting it. The value is written straight into the node, so the
        // template's minimum and maximum are not applied.
        void SetInt(int nRecord, int32_t nValue) { m_node.m_pPropertyValues[nRecord].nValue = nValue; }
        // A node edit of a record with an integer offset (an override for Booleans and options).
        void SetEdit(int nRecord, int32_t nOffset)
        {
            // The edit is appended and the record is pointed at its position, so edits already
            // made for other records keep their indices. After one earlier edit, for example, the
            // new one is stored at index 1 and the record's nEditIndex becomes 1.
            SNodeEdit sEdit;
            sEdit.nOffset = nOffset;
            m_node.m_aEdits.push_back(std::move(sEdit));
            m_node.m_pPropertyValues[nRecord].nEditIndex = static_cast<int16_t>(m_node.m_aEdits.size() - 1);
        }
        // The values a plain spine of length 10 needs, with a fixed bifurcation seed.
        void SetPlainSpine()
        {
            // These numbers recur in the expectations below. Ten points over a length of 10 give
            // nine steps of 10/9. Bifurcation seed 100 starts that cursor at 100, disturbance seed
            // 200 starts the disturbance cursor at 200, and the jink cursor starts at seven times
            // that seed, 1400.
            SetInt(eSpineRecordSegmentsAccuracy, 10);
            SetValue(eSpineRecordSpineLength, 10.0f);
            SetValue(eSpineRecordBranchRadius, 0.5f);
            SetInt(eSpineRecordBifurcationSeed, 100);
            SetInt(eSpineRecordSpineDisturbanceSeed, 200);
        }
        // One force entry acting on the node (kind Direction unless told), forces allowed on the node; with
        // nOverride the node's edit of the entry carries it (1 on, 2 off).
        void AddForceEntry(int nKind = CForceObject::eForceDirection, int nOverride = 0)
        {
            // m_vecForces owns the force and the node's entry holds a plain pointer to it. The
            // pointer stays valid when the vector grows, because only the owning pointers move,
            // and the vector is declared before m_node, so the node is destroyed first.
            m_vecForces.push_back(std::make_unique<CForceObject>(&m_model));
            m_vecForces.back()->m_pType->SetClampedInt(nKind);
            SNodeForce sEntry;
            sEntry.pForce = m_vecForces.back().get();
            sEntry.bAllowed = true;
            if (nOverride != 0)
            {
                // The override travels through the same edit list as the record edits of SetEdit,
                // but the force entry carries the index itself instead of a property value. That
                // is why a test that clears m_aEdits has to clear the force entries or their
                // indices too, as ResetPathCase does.
                SNodeEdit sEdit;
                sEdit.nOverride = static_cast<int16_t>(nOverride);
                m_node.m_aEdits.push_back(std::move(sEdit));
                sEntry.nEditIndex = static_cast<int32_t>(m_node.m_aEdits.size() - 1);
            }
            m_node.m_aForces.push_back(sEntry);
            m_node.SetState(CNode::c_uiStateAllowForces, true);
        }
        // A fresh node state for a path case: every value 0 but the plain spine's, no edits, forces, scripted
        // collisions or parent radii.
        void ResetPathCase()
        {
            // Placement frame, start rotation, auxiliary cells and state flags are left as they
            // are, so a case that depends on one of them sets it itself after this call. The force
            // objects also stay in m_vecForces until the fixture ends; only the node's entries for
            // them go.
            m_node.m_aEdits.clear();
            for (int i = 0; i < eSpineRecordCount; ++i)
            {
                m_node.m_pPropertyValues[i].uiValue = 0;
                // An index of -1 marks a record without an edit. It has to be reset together with
                // the edit list, since an old index would otherwise refer to whichever edit is
                // stored there next.
                m_node.m_pPropertyValues[i].nEditIndex = -1;
            }
            m_node.m_aForces.clear();
            m_node.m_mapCollisions.clear();
            m_node.m_nForceCalls = m_node.m_nCollisionCalls = 0;
            // A negative attach radius means that the node has no parent radius. Zero would not
            // do, because it would count as a real radius in the relative and clamped
            // calculations.
            m_node.m_fAttachRadius = m_node.m_fAttachRadius2 = -1.0f;
            SetPlainSpine();
        }
        std::vector<int32_t> MergedMessageIds()
        {
            // The computation leaves its reports in per-thread lists and an overflow list, and
            // only merging brings them into m_vecMergedMessages. Reading that vector without
            // merging first would miss the latest computation.
            MergeMessages(&m_pGenerator->m_sMessageCollector);
            std::vector<int32_t> vecIds;
            for (const SMergedMessage& sMessage : m_pGenerator->m_sMessageCollector.m_vecMergedMessages)
                vecIds.push_back(sMessage.m_nId);
            return vecIds;
        }
        const SPropertyRecord& Record(const std::string& strName) const
        {
            // The name leads to a record index and the index to the record. An unknown name throws
            // from at(), so a misspelt record name fails the test instead of checking some other
            // record.
            return m_node.GetPropertyRecords()[static_cast<size_t>(m_node.GetPropertyIndexMap().at(strName))];
        }
        std::vector<OxaProperty*> GeneratorList() const
        {
            // The list is in record order, so an eSpineRecord constant can be used directly as its
            // index. The pointers refer to the generator's own properties, and a value set through
            // the list changes the generator.
            std::vector<OxaProperty*> vecList;
            for (int i = 0; i < eSpineRecordCount; ++i)
                vecList.push_back(m_pGenerator->GetPropertyByIndex(static_cast<uint32_t>(i)));
            return vecList;
        }

        // The declaration order is a lifetime rule. The application and its scope come first, so
        // they are in place while the model, generator and nodes are built, and they go last
        // because members are destroyed in reverse order.
        CSpineSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CTreeModel m_model;
        std::unique_ptr<CGenerator> m_pGenerator; // outlives the nodes, which refer to it
        CSpineNode m_template;
        std::vector<std::unique_ptr<CForceObject>> m_vecForces;
        // Declared last and so destroyed first, while the generator, the template and the forces
        // it refers to still exist.
        CCountingSpineNode m_node;
};

// The death test matches what the child process wrote to standard error, so this application sends
// console text there instead of recording it in memory that ends with the child.
class CSpineStderrSysApp : public CNeutralSysApp
{
    public:
        void PrintToConsole(const std::string& strText) override { std::cerr << strText; }
};
} // namespace

// Building the template is expected to be repeatable: the fixture's node already has its records,
// and the second build must replace or keep them, not append another 196. The copies are taken by
// value before that build, because a reference would show the new state on both sides of the
// comparison.
TEST_F(SpineNodeTest, TemplateRecordsSeedsAndOrder)
{
    const std::vector<SPropertyRecord> vecFirst = m_node.GetPropertyRecords();
    const std::vector<int> vecFirstOrder = m_node.GetPropertyOrder();
    m_node.BuildPropertyTemplate();
    ASSERT_EQ(m_node.GetPropertyRecords().size(), 196u);
    EXPECT_EQ(m_node.GetPropertyOrder(), vecFirstOrder) << "a second build changes nothing";
    EXPECT_EQ(vecFirst.size(), m_node.GetPropertyRecords().size());
    EXPECT_EQ(m_node.GetSeedNames(), (std::vector<std::string>{"Random Seeds:Spine", "Random Seeds:Branch",
                                                               "Random Seeds:Frond", "Random Seeds:LOD"}));
    EXPECT_EQ(m_node.GetSeedBlockPosition(), 2);

    // The order vector lists record indices in pane order and is separate from the record
    // numbering: record 71 comes first, record 0 only at position 11 and record 194 last.
    const std::vector<int>& vecOrder = m_node.GetPropertyOrder();
    ASSERT_EQ(vecOrder.size(), 196u);
    EXPECT_EQ(std::vector<int>(vecOrder.begin(), vecOrder.begin() + 4), (std::vector<int>{71, 162, 12, 151}));
    EXPECT_EQ(vecOrder[11], 0);
    EXPECT_EQ(vecOrder.back(), 194);
    // Sorting a copy and comparing it with 0 to 195 proves that the order is a permutation. A
    // record listed twice would push another one out, and the first mismatch would show where.
    std::vector<int> vecSorted = vecOrder;
    std::sort(vecSorted.begin(), vecSorted.end());
    for (int i = 0; i < 196; ++i)
        EXPECT_EQ(vecSorted[static_cast<size_t>(i)], i);
    EXPECT_EQ(m_node.GetPropertyIndexMap().size(), 196u) << "record names are unique";

    // The four integer seeds.
    for (const char* szSeed : {"Spine:Disturbance seed", "Spine:Break seed", "Bifurcation:Seed", "Branch:Flares:Seed"})
    {
        SCOPED_TRACE(szSeed);
        const SPropertyRecord& sRecord = Record(szSeed);
        EXPECT_EQ(sRecord.m_eType, OxaProperty::eTypeInteger);
        EXPECT_EQ(sRecord.GetDefaultInt(), 15000);
        EXPECT_EQ(sRecord.m_fDefaultVariance, 15000.0f);
        EXPECT_EQ(sRecord.m_fMin, 0.0f);
        EXPECT_EQ(sRecord.m_fMax, 2147483648.0f);
    }
}

// Checks a sample of ten records field by field, chosen from the first index, 0, to the last, 195,
// so a record inserted or removed in between shifts the later indices and is noticed. The index is
// asserted first, since the remaining fields mean little for a record in the wrong place.
TEST_F(SpineNodeTest, TemplateSampledRows)
{
    struct SRow
    {
            int nRecord;
            const char* szName;
            int eType;
            float fDefault;
            float fVariance;
            float fMin, fMax;
            // The seed column is an index into the seed names checked above: 0 on the "Spine:"
            // rows, 2 on the frond contour and 3 on the level-of-detail threshold. Rows with -1
            // point to none of them.
            int nSeed, nParentPreset, nProfilePreset;
            uint32_t uiFlags;
    };
    // This is the largest finite float, so such a range puts no practical limit on the value.
    const float fMax = 3.4028235e38f;
    const SRow asRows[] = {
        {0, "Segments:Accuracy", OxaProperty::eTypeInteger, 50, 0, 0, 100000, -1, 1, 4, 0x10000e0},
        {2, "Spine:Length", OxaProperty::eTypeReal, 20, 5, 0, fMax, 0, 1, 4, 0x10000f2},
        {4, "Spine:Disturbance", OxaProperty::eTypeReal, 0.1f, 0.05f, -fMax, fMax, 0, 1, 4, 0x10000f3},
        {6, "Spine:Break chance", OxaProperty::eTypeReal, 0.2f, 0, 0, 1, 0, 9, 4, 0x10000f6},
        {74, "Frond:Shape:Contour", OxaProperty::eTypeReal, 1, 0, 0, fMax, 2, 1, 10, 0x1000081},
        {102, "Level of Detail:Branch volume threshold", OxaProperty::eTypeReal, 1, 0, 0, 1, 3, 1, 9, 0x10000bb},
        {141, "Physics:Radius scalar", OxaProperty::eTypeReal, 1, 0, 0.001f, fMax, -1, 1, 1, 0x10000a3},
        {162, "Geometry Types:Leaf style fronds", OxaProperty::eTypeBoolean, 0, 0, 0, 1, -1, 1, 4, 0x1088060},
        {178, "Branch:Welding:Intersection Blending:Offset", OxaProperty::eTypeReal, 0, 0, -2, 0.5f, -1, 1, 4,
         0x10000f2},
        {195, "Spine:Unify orientation", OxaProperty::eTypeBoolean, 0, 0, 0, 1, -1, 1, 4, 0x10080f0},
    };
    for (const SRow& sRow : asRows)
    {
        SCOPED_TRACE(sRow.szName);
        ASSERT_EQ(m_node.GetPropertyIndexMap().at(sRow.szName), sRow.nRecord);
        const SPropertyRecord& sRecord = Record(sRow.szName);
        ExpectTemplateRecord(sRecord, {sRow.eType, sRow.fDefault, sRow.fVariance, sRow.fMin, sRow.fMax, sRow.nSeed,
                                       sRow.nParentPreset, sRow.nProfilePreset, sRow.uiFlags});
    }
    EXPECT_EQ(Record("Bifurcation:Break:Style").m_vecOptionTexts,
              (std::vector<std::string>{"Random", "Left", "Right", "Both", "Neither"}));
    EXPECT_TRUE(Record("Bifurcation:Break:Style").m_vecOptionValues.empty());
    EXPECT_EQ(Record("Materials:Frond").m_nDropTargetIndex, 89);
    EXPECT_TRUE(Record("Materials:Frond").IsMultiMaterial());
    EXPECT_EQ(Record("Materials:Cap").m_nDropTargetIndex, 56);
    EXPECT_EQ(Record("Displacement:Cap:Source").m_nDropTargetIndex, -1);
    // The slot says which of the node's three auxiliary cells goes with the record. Angle in slot
    // 1 and radius scale in slot 2 are the cells that TheBifurcationDrawAndItsJitter fills with
    // variances; a record with -1 has no cell.
    EXPECT_EQ(Record("Materials:Frond").m_nAuxSlot, 0);
    EXPECT_EQ(Record("Bifurcation:Angle").m_nAuxSlot, 1);
    EXPECT_EQ(Record("Bifurcation:Radius scale").m_nAuxSlot, 2);
    EXPECT_EQ(Record("Bifurcation:Spot").m_nAuxSlot, -1);
}

// The tabs select their rows by a filter of names joined with bars. The Branch and Frond tabs
// share the length and optimization rows, and each shows its segment rows only while its geometry
// type is on. Without a property list there is nothing to decide by, and both show them.
TEST_F(SpineNodeTest, NineTabsAndTheGeometryTypeSegmentRows)
{
    const std::string strBranchExtra = "|Segments:Radial|Segments:Length|Segments:Optimization";
    const std::string strFrondExtra = "|Segments:Frond|Segments:Length|Segments:Optimization";
    // The vector starts with three entries on purpose. Ending at nine shows that the call discards
    // what it is given; appending would make twelve.
    std::vector<SPropertyGroup> vecGroups(3);
    m_node.GetPropertyGroups(vecGroups);
    ASSERT_EQ(vecGroups.size(), 9u);
    std::vector<std::string> vecLabels;
    for (const SPropertyGroup& sGroup : vecGroups)
        vecLabels.push_back(sGroup.m_strLabel);
    EXPECT_EQ(vecLabels, (std::vector<std::string>{"Gen", "Spine", "Branch", "Frond", "Cap", "Material", "Animation",
                                                   "LOD", "Physics"}));
    EXPECT_TRUE(vecGroups[2].m_strFilter.ends_with(strBranchExtra)) << "no list: the rows are shown";
    EXPECT_TRUE(vecGroups[3].m_strFilter.ends_with(strFrondExtra));
    EXPECT_EQ(vecGroups[8].m_strTooltip, "Skeleton setup for exported models");
    EXPECT_EQ(vecGroups[1].m_strTooltip, "");

    // The generator's defaults: Branch on, Frond off.
    std::vector<OxaProperty*> vecList = GeneratorList();
    CSpineNode::GetPropertyGroups(vecGroups, &vecList);
    EXPECT_TRUE(vecGroups[2].m_strFilter.ends_with(strBranchExtra));
    EXPECT_EQ(vecGroups[3].m_strFilter, "Geometry Types:Frond|Geometry Types:Leaf|Frond:|Materials:Frond");
    vecList[eSpineRecordGeometryTypesBranch]->SetInt(0);
    vecList[eSpineRecordGeometryTypesFrond]->SetInt(1);
    CSpineNode::GetPropertyGroups(vecGroups, &vecList);
    EXPECT_EQ(vecGroups[2].m_strFilter.find("|Segments:Length"), std::string::npos);
    EXPECT_FALSE(vecGroups[2].m_strFilter.ends_with(strBranchExtra));
    EXPECT_TRUE(vecGroups[3].m_strFilter.ends_with(strFrondExtra));
}

// The primary values have one cell for each slot, while the secondary value is a single number for
// the whole node, m_nMeshOffset, whatever slot is named. Writing 47 through slot 7 is therefore
// read back through slot 0 and makes slot 1 count as set.
TEST_F(SpineNodeTest, ValueCellsAndTheOneMeshOverride)
{
    for (int k = 0; k < 3; ++k)
        m_node.SetAuxPrimary(k, 10 + k);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(m_node.GetAuxPrimary(k), 10 + k);
    // Before the first write the secondary value has to be distinguishable from a chosen offset,
    // hence a separate query instead of a comparison with some number.
    EXPECT_TRUE(m_node.IsAuxSecondaryUnset(2));
    for (int k : {0, 1, 2, 7})
    {
        m_node.SetAuxSecondary(k, 40 + k);
        EXPECT_EQ(m_node.m_nMeshOffset, 40 + k);
        EXPECT_EQ(m_node.GetAuxSecondary(0), 40 + k);
        EXPECT_FALSE(m_node.IsAuxSecondaryUnset(1));
    }
    EXPECT_EQ(m_node.GetAuxPrimary(2), 12) << "the override leaves the cells alone";
}

TEST_F(SpineNodeTest, IdentityAndIcons)
{
    EXPECT_EQ(m_node.GetClassName(), "Spine");
    EXPECT_EQ(m_node.GetDisplayName(), "Spine");
    EXPECT_EQ(m_node.GetClassGuid(), SGuid::FromWords(0x4d2f3756f9e5f5b6ull, 0x4b10a70b5983468aull));
    // The node under test is the counting subclass, which is larger but does not override
    // GetObjectSize, so the answer is still the size of CSpineNode.
    EXPECT_EQ(m_node.GetObjectSize(), sizeof(CSpineNode));
    struct SCase
    {
            bool bBranch, bFrond, bLeaf;
            const char* szIcon;
    };
    // Leaf counts only together with Frond. Branch with Leaf gives the plain branch icon, and Leaf
    // alone gives the same spine icon as no geometry at all.
    const SCase asCases[] = {
        {true, false, true, "/../app_data/Legacy/generator_branch.tga"},
        {false, true, false, "/../app_data/Legacy/generator_frond.tga"},
        {false, true, true, "/../app_data/Legacy/generator_frond_leaf.tga"},
        {false, false, true, "/../app_data/Legacy/generator_spine.tga"},
        {false, false, false, "/../app_data/Legacy/generator_spine.tga"},
        {true, true, false, "/../app_data/Legacy/generator_branch-frond.tga"},
        {true, true, true, "/../app_data/Legacy/generator_branch-frond-leaf.tga"},
    };
    for (const SCase& sCase : asCases)
        EXPECT_STREQ(CSpineNode::ChooseGeneratorIcon(sCase.bBranch, sCase.bFrond, sCase.bLeaf), sCase.szIcon);
}

// Several changed records may ask for the resynchronisation during one pass over the properties.
// The request is remembered and carried out once, after the pass, so the two asking rows here lead
// to one call and not two.
TEST_F(SpineNodeTest, AChangedWindGroupResynchronisesOnceAfterTheWalk)
{
    SelectForNodeEditing();
    // Selecting the node may already have synchronised it, so counting starts here.
    m_node.m_nSyncs = 0;
    // Two rows that ask for the resynchronisation and one that does not.
    for (int nRecord : {eSpineRecordWindGroup, eSpineRecordSegmentsStyle, eSpineRecordSpineLength})
    {
        OxaProperty* pProperty = m_node.GetRecordEditProperty(nRecord);
        ASSERT_NE(pProperty, nullptr) << nRecord;
        pProperty->SetChanged(true);
    }
    // With the state cleared, a dirty placement flag found afterwards can only have been set by
    // PropertiesChanged.
    m_node.m_uiState = 0;
    m_node.PropertiesChanged();
    EXPECT_EQ(m_node.m_nSyncs, 1);
    EXPECT_TRUE(m_node.TestState(CNode::c_uiStatePlacementDirty)) << "Spine:Length recomputes the node";
}

// Action properties are buttons: pressing one runs a command instead of storing a value. The test
// first checks which properties are recognised as buttons or random seeds, then that the buttons
// stay silent during loading and restoring, and at last what each of the three does.
TEST_F(SpineNodeTest, Buttons)
{
    SelectForNodeEditing();
    OxaProperty* pToggle = m_node.GetRecordEditProperty(eSpineRecordHandDrawnToggleHandDrawn);
    OxaProperty* pWind = m_node.GetRecordEditProperty(eSpineRecordWindEditGlobalWind);
    // This button belongs to the node-edit property set and has no template record, so it cannot
    // be fetched by a record index like the other two.
    OxaProperty* pClear = m_node.m_pNodeEditProperties->m_pClearNodeEdits;
    for (OxaProperty* pAction : {pToggle, pWind, pClear})
        EXPECT_TRUE(m_node.IsActionProperty(pAction));
    EXPECT_FALSE(m_node.IsActionProperty(m_node.GetRecordEditProperty(eSpineRecordSpineLength)));
    EXPECT_FALSE(m_node.IsActionProperty(nullptr));
    for (int nRecord : {eSpineRecordSpineDisturbanceSeed, eSpineRecordSpineBreakSeed, eSpineRecordBifurcationSeed,
                        eSpineRecordBranchFlaresSeed})
        EXPECT_TRUE(m_node.IsRandomSeedProperty(m_node.GetRecordEditProperty(nRecord))) << nRecord;
    EXPECT_FALSE(m_node.IsRandomSeedProperty(m_node.GetRecordEditProperty(eSpineRecordSpineLength)));

    // Nothing while a document is read or a snapshot restored.
    const int nRedraws = m_sysApp.GetRedrawAllCount();
    // Each flag is raised alone and with a different button, so a check that looked at only one of
    // them would let an undo step through and fail below.
    m_sysApp.m_bLoading = true;
    m_node.OnPropertyAction(pToggle);
    m_sysApp.m_bLoading = false;
    m_sysApp.m_bRestoring = true;
    m_node.OnPropertyAction(pClear);
    m_sysApp.m_bRestoring = false;
    EXPECT_TRUE(m_sysApp.GetUndoSteps().empty());
    EXPECT_EQ(m_sysApp.GetRedrawAllCount(), nRedraws);

    m_sysApp.m_vecSteps.clear();
    m_node.OnPropertyAction(pToggle);
    ASSERT_EQ(m_sysApp.GetUndoSteps().size(), 1u);
    EXPECT_EQ(m_sysApp.GetUndoSteps()[0].m_strDescription, "Toggle hand drawn");
    EXPECT_EQ(m_sysApp.GetRedrawAllCount(), nRedraws + 1);
    EXPECT_EQ(m_sysApp.m_vecSteps, (std::vector<std::string>{"refresh pane 11"}));

    m_sysApp.m_vecSteps.clear();
    // Editing the wind moves the selection from the nodes to the model's fan, so everything is
    // deselected before the panes are refreshed. It records no undo step: the reset that follows
    // brings the count to two, the first being the hand-drawn toggle.
    m_node.OnPropertyAction(pWind);
    EXPECT_EQ(m_sysApp.m_vecSteps, (std::vector<std::string>{"deselect all", "refresh panes"}));
    ASSERT_NE(m_model.m_pFan, nullptr);
    EXPECT_TRUE(m_model.m_pFan->IsSelected());

    m_node.OnPropertyAction(pClear);
    ASSERT_EQ(m_sysApp.GetUndoSteps().size(), 2u);
    EXPECT_EQ(m_sysApp.GetUndoSteps()[1].m_strDescription, "node reset");
}

// CreateArray returns the base type although the elements are spine nodes. Indexing and deletion
// must both go through CSpineNode, because stepping a base pointer would advance by the wrong
// element size.
TEST_F(SpineNodeTest, ANodeArrayIsDestroyedWhole)
{
    // Under the address sanitizer a node left alive or freed twice fails the run.
    CNode* pArray = m_template.CreateArray(5);
    ASSERT_NE(pArray, nullptr);
    auto* pNodes = static_cast<CSpineNode*>(pArray);
    for (int i = 0; i < 5; ++i)
        pNodes[i].SetAuxSecondary(0, i + 1);
    EXPECT_EQ(pNodes[4].m_nMeshOffset, 5);
    DeleteNodeArray<CSpineNode>(pArray);
}

// A template whose record count and order count disagree must stop the program, since the order is
// used to index the records. Here 196 is set against 195. The node and its application are created
// inside the checked statement, so they exist only in the child process.
TEST(SpineTemplateDeathTest, AMismatchedOrderEndsTheProcess)
{
    // The threadsafe style starts the test program anew for the child instead of continuing from a
    // bare fork, which matters when other threads may already be running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Code 255 is what an exit status of -1 becomes when it is reduced to eight bits. The pattern
    // is a regular expression, so the brackets and the full stop of the message are escaped.
    EXPECT_EXIT(
        {
            CSpineStderrSysApp sysApp;
            CSysAppScope scope(sysApp);
            CSpineNode node;
            CheckPropertyTemplate(node, "SpineNode", 196, 195);
        },
        ::testing::ExitedWithCode(255),
        "<alert>\\[INTERNAL ERROR - Spine\\]SpineNode template does not have matching property order and "
        "property record vectors\\.");
}

// The node has no parent, so placement fails after its message has been reported. The failure must
// leave no trace of an earlier successful computation, because drawing and measuring code would
// otherwise go on using old geometry.
TEST_F(SpineNodeTest, AFailedPlacementReportsAndEmptiesTheNode)
{
    SetPlainSpine();
    // Leftovers are planted first: points on one fork side, two detail levels, the valid flag and
    // a length. Without them the checks below would pass on a node that had simply never been
    // computed.
    m_node.m_avecSpinePoints[1].resize(3);
    m_node.m_vecLods.resize(2);
    m_node.SetState(CNode::c_uiStateValidPosition, true);
    m_node.m_fTotalLength = 4.0f;
    EXPECT_FALSE(m_node.ComputePlacement()) << "a node without a parent cannot be placed";
    for (const std::vector<SFrameVertex>& vecPoints : m_node.m_avecSpinePoints)
        EXPECT_TRUE(vecPoints.empty());
    EXPECT_TRUE(m_node.m_vecLods.empty());
    EXPECT_FALSE(m_node.TestState(CNode::c_uiStateValidPosition));
    EXPECT_EQ(m_node.m_fTotalLength, 0.0f);
    // An empty box has its minimum at the largest float and its maximum at the most negative one,
    // so the first point added sets both corners without a special case.
    EXPECT_EQ(m_node.GetBoundingBox().m_vecMin.x, FLT_MAX);
    EXPECT_EQ(m_node.GetBoundingBox().m_vecMax.z, -FLT_MAX);
    EXPECT_EQ(MergedMessageIds(), (std::vector<int32_t>{105}));
    const SMessageDefinition* pMessage = GetMessageDefinition(105);
    ASSERT_NE(pMessage, nullptr);
    EXPECT_EQ(pMessage->m_eKind, 1);
    EXPECT_EQ(pMessage->m_nSortKey, 1000);
    EXPECT_EQ(pMessage->m_strTitle, "No longer supported");
    // Every computation reports again.
    size_t nReports = 0;
    // MergedMessageIds has already drained the earlier report, so exactly one must be waiting
    // after this computation, in a thread's list or in the overflow list. This shows that the
    // report is not suppressed after the first time.
    m_node.ComputePlacement();
    for (const std::vector<SMessageReport>& vecReports : m_pGenerator->m_sMessageCollector.m_vecThreadReports)
        nReports += vecReports.size();
    EXPECT_EQ(nReports + m_pGenerator->m_sMessageCollector.m_vecOverflowReports.size(), 1u);
}

// Fewer than two points make no path, so accuracies 0 and 1 are raised to two points. The fork
// index follows the spot along the steps: 0.45 of nine steps is 4.05 and gives 4. It is never 0:
// spot 0 on ten points gives 2, and with two points the only possible index is the last point, 1.
TEST_F(SpineNodeTest, PointCountsAndForkIndices)
{
    struct SCase
    {
            int nAccuracy;
            float fSpot;
            int nPoints;
            int nForkIndex;
    };
    const SCase asCases[] = {
        {0, 0.5f, 2, 1}, {1, 0.5f, 2, 1}, {2, 0.5f, 2, 1}, {10, 0.0f, 10, 2}, {10, 1.0f, 10, 9}, {10, 0.45f, 10, 4},
    };
    for (const SCase& sCase : asCases)
    {
        SCOPED_TRACE(testing::Message() << sCase.nAccuracy << " " << sCase.fSpot);
        m_node.m_aEdits.clear();
        SetPlainSpine();
        SetInt(eSpineRecordSegmentsAccuracy, sCase.nAccuracy);
        SetValue(eSpineRecordBifurcationSpot, sCase.fSpot);
        SetEdit(eSpineRecordBifurcationBifurcated, 1);
        m_node.ComputeGeneratedSpine();
        EXPECT_EQ(m_node.m_nPointCount, sCase.nPoints);
        EXPECT_EQ(m_node.m_nBifurcationIndex, sCase.nForkIndex);
        // The number of steps is one less than the number of points: two points give one step of
        // 10, ten points give nine steps of 10/9.
        EXPECT_FLOAT_EQ(m_node.m_fStepLength, 10.0f / static_cast<float>(sCase.nPoints - 1));
        EXPECT_EQ(m_node.m_fLength, 10.0f);
    }
}

// A cursor is advanced before the table is read, so seed 100 first reads entry 101. With a chance
// the order is: the chance draw at 101, the two radius jitters at 102 and 103, the right angle at
// 104, the left angle at 105 and the break draws at 106 and 107. The order is part of the result,
// since a moved draw changes each later one.
TEST_F(SpineNodeTest, TheBifurcationDrawAndItsJitter)
{
    SetPlainSpine();
    // The auxiliary cells are integers that carry the bits of a float here, hence the bit cast. A
    // plain conversion would store the integer 2, which reads back as a tiny number.
    m_node.SetAuxPrimary(1, std::bit_cast<int32_t>(2.0f)); // the angle variance
    m_node.SetAuxPrimary(2, std::bit_cast<int32_t>(1.0f)); // the radius-scale variance
    const unsigned uiStart = 100;
    const auto entry = [](unsigned i) { return RandomTable[i]; };

    // The chance decides: one draw, then the four jitter draws.
    SetValue(eSpineRecordBifurcationChance, 1.0f);
    m_node.ComputeGeneratedSpine();
    EXPECT_TRUE(m_node.m_uiSpineFlags & CSpineNode::c_uSpineBifurcationDrawn);
    // A table entry between 0 and 1 is spread to the range from -1 to 1 and scaled by the
    // variance. With the angle variance of 2, an entry of 0.75 gives (1.5 - 1) * 2 = 1.
    EXPECT_FLOAT_EQ(m_node.m_afForkRadiusJitter[0], 2.0f * entry(uiStart + 2) - 1.0f);
    EXPECT_FLOAT_EQ(m_node.m_afForkAngleJitter[0], (2.0f * entry(uiStart + 5) - 1.0f) * 2.0f);
    EXPECT_FLOAT_EQ(m_node.m_afForkAngleJitter[1], (2.0f * entry(uiStart + 4) - 1.0f) * 2.0f);
    EXPECT_EQ(m_node.m_uiBifurcationCursor, uiStart + 7) << "and the two draws of the break decision";

    // An override of 1 forks without the chance draw: the jitter starts one entry earlier.
    SetValue(eSpineRecordBifurcationChance, 0.0f);
    SetEdit(eSpineRecordBifurcationBifurcated, 1);
    m_node.ComputeGeneratedSpine();
    EXPECT_TRUE(m_node.m_uiSpineFlags & CSpineNode::c_uSpineBifurcationDrawn);
    EXPECT_FLOAT_EQ(m_node.m_afForkRadiusJitter[0], 2.0f * entry(uiStart + 1) - 1.0f);
    EXPECT_FLOAT_EQ(m_node.m_afForkRadiusJitter[1], 2.0f * entry(uiStart + 2) - 1.0f);

    // The generator's own value is never consulted: on, with chance 0 and no override, no fork.
    m_node.m_aEdits.clear();
    // Clearing the edits is not enough by itself; the record must also stop pointing at one, or it
    // would not count as free of an override.
    m_node.m_pPropertyValues[eSpineRecordBifurcationBifurcated].nEditIndex = -1;
    SetInt(eSpineRecordBifurcationBifurcated, 1);
    m_node.ComputeGeneratedSpine();
    EXPECT_FALSE(m_node.m_uiSpineFlags & CSpineNode::c_uSpineBifurcationDrawn);
    EXPECT_EQ(m_node.m_nBifurcationIndex, -1);
    // The jitter of the previous, forked computation is still in the node when this one starts, so
    // zero shows that it is reset when there is no fork.
    EXPECT_EQ(m_node.m_afForkAngleJitter[0], 0.0f);

    // Any other override: no fork and no draw.
    SetValue(eSpineRecordBifurcationChance, 1.0f);
    // Chance 1 would certainly fork, which makes the override visible: the value 2 is not read as
    // "on" just because it is not zero. Since neither the chance nor the jitter is drawn, the
    // cursor moves from 100 to 102 only.
    SetEdit(eSpineRecordBifurcationBifurcated, 2);
    m_node.ComputeGeneratedSpine();
    EXPECT_FALSE(m_node.m_uiSpineFlags & CSpineNode::c_uSpineBifurcationDrawn);
    EXPECT_EQ(m_node.m_uiBifurcationCursor, uiStart + 2) << "only the two draws of the break decision";
}

// A seed is turned into a table index by clamping it to the range of a non-negative 32-bit
// integer, adding the offset and taking the remainder by 9999. Seeds from a document may lie
// outside the template's range, so the result must be a valid index for negative and very large
// ones too.
TEST_F(SpineNodeTest, SeedsFromFilesStayInTheTable)
{
    EXPECT_EQ(CSpineNode::SeedCursor(-5, 0), 0u);
    // The seed is clamped to 2147483647 first, and the remainder is 8416. One more, unclamped,
    // would give 8417.
    EXPECT_EQ(CSpineNode::SeedCursor(2147483648ll, 0), 2147483647u % 9999u);
    // The language's own remainder would give -5, an index before the table. The floored one wraps
    // to 9999 - 5 = 9994. In the next line, 15000 + 3 exceeds 9999 once and leaves 5004.
    EXPECT_EQ(CSpineNode::SeedCursor(0, -5), 9994u) << "a floored modulo";
    EXPECT_EQ(CSpineNode::SeedCursor(15000, 3), 5004u);
    for (int32_t nSeed : {-5, 2147483647, static_cast<int32_t>(0x80000000u)})
    {
        SCOPED_TRACE(nSeed);
        m_node.m_aEdits.clear();
        SetPlainSpine();
        SetInt(eSpineRecordSpineDisturbanceSeed, nSeed);
        SetInt(eSpineRecordBifurcationSeed, nSeed);
        // The negative offset is added to seeds that are already at an extreme, so a sum in 32
        // bits would overflow for the smallest integer.
        SetEdit(eSpineRecordSpineDisturbanceSeed, -7);
        m_node.ComputeGeneratedSpine();
        EXPECT_LE(m_node.m_uiDisturbanceCursor, 9999u);
        EXPECT_LE(m_node.m_uiJinkCursor, 9999u);
        EXPECT_LE(m_node.m_uiBifurcationCursor, 9999u);
    }
    // 7·s in 64 bits; the walk of 10 points then draws 3 jink and 2 disturbance numbers per point.
    m_node.m_aEdits.clear();
    SetPlainSpine();
    SetInt(eSpineRecordSpineDisturbanceSeed, 2000000000);
    m_node.ComputeGeneratedSpine();
    // Seven times the seed is 14000000000, too large for 32 bits. Its remainder is 140, so the
    // cursor ends at 170; the disturbance cursor starts at 20 and ends at 40. Both starts are low,
    // so the walk does not run past the end of the table.
    EXPECT_EQ(m_node.m_uiJinkCursor, static_cast<unsigned>((7ll * 2000000000ll) % 9999 + 30));
    EXPECT_EQ(m_node.m_uiDisturbanceCursor, static_cast<unsigned>(2000000000ll % 9999 + 20));
}

// A length of zero is a legitimate way to have no spine, so the node is emptied silently. NaN and
// infinity cannot come from normal settings and are reported with a warning before the node is
// emptied in the same way.
TEST_F(SpineNodeTest, DegenerateLengthsAndCountsEmptyTheNodeOrAreBounded)
{
    struct SCase
    {
            const char* szWhat;
            float fLength;
            bool bWarning;
    };
    const SCase asCases[] = {{"zero", 0.0f, false}, {"NaN", std::nanf(""), true}, {"infinite", INFINITY, true}};
    for (const SCase& sCase : asCases)
    {
        SCOPED_TRACE(sCase.szWhat);
        // The printed text accumulates, so a warning from the previous case would otherwise count
        // for this one.
        m_sysApp.Clear();
        SetPlainSpine();
        SetValue(eSpineRecordSpineLength, sCase.fLength);
        m_node.m_vecLods.resize(1);
        m_node.SetState(CNode::c_uiStateValidPosition, true);
        m_node.ComputeGeneratedSpine();
        EXPECT_FALSE(m_node.TestState(CNode::c_uiStateValidPosition));
        EXPECT_TRUE(m_node.m_vecLods.empty());
        EXPECT_EQ(m_sysApp.GetPrintedText().find("<warning>") != std::string::npos, sCase.bWarning)
            << m_sysApp.GetPrintedText();
    }
    m_sysApp.Clear();
    SetPlainSpine();
    // The value is written past the property's own range check. Without an upper bound the point
    // vectors would be sized by it, so the count is cut to the maximum and the text names the
    // property responsible.
    SetInt(eSpineRecordSegmentsAccuracy, 1000000000);
    m_node.ComputeGeneratedSpine();
    EXPECT_EQ(m_node.m_nPointCount, CSpineNode::c_nMaxSpinePoints);
    EXPECT_NE(m_sysApp.GetPrintedText().find("Segments:Accuracy"), std::string::npos);
}

// Calls the length, radius and weld calculations one at a time on a child of a parent with known
// sizes. Each block leaves its settings in place for the next, so the order of the blocks matters.
TEST_F(SpineNodeTest, RelativeLengthRadiusAndWeld)
{
    CSpineNode parent;
    CSpineNode child; // goes before its parent
    const auto setValue = [&child](int nRecord, float fValue) { child.m_pPropertyValues[nRecord].fValue = fValue; };
    const auto setInt = [&child](int nRecord, int32_t nValue) { child.m_pPropertyValues[nRecord].nValue = nValue; };
    const auto setEdit = [&child](int nRecord, int32_t nOffset) {
        SNodeEdit sEdit;
        sEdit.nOffset = nOffset;
        child.m_aEdits.push_back(std::move(sEdit));
        child.m_pPropertyValues[nRecord].nEditIndex = static_cast<int16_t>(child.m_aEdits.size() - 1);
    };
    parent.SetGenerator(m_pGenerator.get());
    child.SetGenerator(m_pGenerator.get());
    parent.AddChild(&child);
    parent.m_fLength = 8.0f;
    child.m_pPropertyValues[eSpineRecordSpineLength].fValue = 10.0f;
    // Style 1 measures the length as a share of the parent's length and ignores the absolute
    // length of 10. The sign of the share is dropped: 8 * 0.5 = 4. With the limit switched on, the
    // absolute length becomes an upper bound and cuts 4 to 3.
    setInt(eSpineRecordSpineLengthStyle, 1);
    setValue(eSpineRecordSpineLengthPercent, -0.5f);
    EXPECT_FLOAT_EQ(child.ComputeSpineLength(), 4.0f);
    setInt(eSpineRecordSpineLimitLength, 1);
    setValue(eSpineRecordSpineLength, 3.0f);
    EXPECT_FLOAT_EQ(child.ComputeSpineLength(), 3.0f);
    // A parent of scale 0 gives length 0, and the node is emptied.
    parent.SetLocalSizeScalar(0.0f);
    EXPECT_EQ(child.ComputeSpineLength(), 0.0f);
    child.SetState(CNode::c_uiStateValidPosition, true);
    child.ComputeGeneratedSpine();
    EXPECT_FALSE(child.TestState(CNode::c_uiStateValidPosition));

    // Radius: relative to the parent's two radii, then clamped to them.
    child.SetInheritedSizeScalar(1.0f);
    child.m_fAttachRadius = 2.0f;
    child.m_fAttachRadius2 = 0.2f;
    setInt(eSpineRecordBranchRadiusStyle, 1);
    // Both radii use the same factor: 0.5 gives 2 * 0.5 = 1 and 0.2 * 0.5 = 0.1. A factor of 3
    // would give 6 and 0.6, and the clamp brings them back to the parent's 2 and 0.2 separately.
    setValue(eSpineRecordBranchRadius, 0.5f);
    EXPECT_FLOAT_EQ(child.ComputeStartRadius(), 1.0f);
    EXPECT_FLOAT_EQ(child.m_fStartRadius2, 0.1f);
    setValue(eSpineRecordBranchRadius, 3.0f);
    setInt(eSpineRecordBranchClampRadius, 1);
    EXPECT_FLOAT_EQ(child.ComputeStartRadius(), 2.0f);
    EXPECT_FLOAT_EQ(child.m_fStartRadius2, 0.2f);
    child.m_fAttachRadius = -1.0f;
    child.m_fAttachRadius2 = -1.0f;
    setInt(eSpineRecordBranchClampRadius, 0);
    EXPECT_FLOAT_EQ(child.ComputeStartRadius(), 3.0f) << "without a parent radius the size scalar scales";

    // Weld length: style 0 from the distance and the parent's second radius, dropped when longer than the path.
    setInt(eSpineRecordGeometryTypesBranch, 1);
    setInt(eSpineRecordBranchWeldingEnabled, 1);
    setValue(eSpineRecordBranchWeldingDistance, 1.5f);
    child.m_fAttachRadius2 = 0.85f;
    child.m_fTotalLength = 10.0f;
    child.ComputeWeldLength();
    EXPECT_FLOAT_EQ(child.m_fWeldLength, 2.5f);
    EXPECT_TRUE(child.m_uiSpineFlags & CSpineNode::c_uSpineWelded);
    child.m_fTotalLength = 2.0f;
    child.ComputeWeldLength();
    EXPECT_FALSE(child.m_uiSpineFlags & CSpineNode::c_uSpineWelded);
    // Style 1 from the ratio and the start angle.
    setInt(eSpineRecordBranchWeldingStyle, 1);
    setValue(eSpineRecordBranchWeldingRatio, 0.5f);
    setValue(eSpineRecordSpineStartAngle, 0.0f);
    child.ComputeWeldLength();
    EXPECT_FLOAT_EQ(child.m_fWeldLength, 2.0f * 0.5f * 0.85f * 2.5f);
    EXPECT_TRUE(child.m_uiSpineFlags & CSpineNode::c_uSpineWelded);
    // An override other than 0 or 1 turns welding off.
    setEdit(eSpineRecordBranchWeldingEnabled, 3);
    child.ComputeWeldLength();
    EXPECT_FALSE(child.m_uiSpineFlags & CSpineNode::c_uSpineWelded);
}

// Amounts are fractions of a largest angle: 0.5 gives 22.5 of 45 degrees for the disturbance and
// 45 of 90 degrees for the jink, while the frequency is taken as it is. The switch zeroes the
// derived numbers and leaves the records alone.
TEST_F(SpineNodeTest, PerturbanceOffZeroesTheAngles)
{
    SetPlainSpine();
    SetValue(eSpineRecordSpineDisturbance, 0.5f);
    SetValue(eSpineRecordSpineJinkAmount, 0.5f);
    SetValue(eSpineRecordSpineJinkFrequency, 0.2f);
    SetInt(eSpineRecordSpinePerturbance, 1);
    m_node.ComputeGeneratedSpine();
    EXPECT_FLOAT_EQ(m_node.m_fDisturbanceAngle, 22.5f);
    EXPECT_FLOAT_EQ(m_node.m_fJinkAngle, 45.0f);
    EXPECT_FLOAT_EQ(m_node.m_fJinkFrequency, 0.2f);
    SetInt(eSpineRecordSpinePerturbance, 0);
    m_node.ComputeGeneratedSpine();
    EXPECT_EQ(m_node.m_fDisturbanceAngle, 0.0f);
    EXPECT_EQ(m_node.m_fJinkAngle, 0.0f);
    EXPECT_EQ(m_node.m_fJinkFrequency, 0.0f);
}

namespace
{
// Compares the components one by one within 1e-5, because rotations by sines and cosines do not
// return exact zeros and ones. The text names the axis or point that failed.
void ExpectNearAxis(const OxaVec3& a, const OxaVec3& b, const char* szWhat)
{
    EXPECT_NEAR(a.x, b.x, 1e-5f) << szWhat;
    EXPECT_NEAR(a.y, b.y, 1e-5f) << szWhat;
    EXPECT_NEAR(a.z, b.z, 1e-5f) << szWhat;
}
} // namespace

// The start frame is built from the placement in steps: the tilt by the start angle, the half turn
// about the path's own axis unless the frame was flipped, then the alignment. The last two turn
// about Z, so they change X and Y but not the direction in which the spine leaves; the third
// column of the expectations is the same in each case.
TEST_F(SpineNodeTest, StartFrameUnifyAndAlignment)
{
    // Sine and cosine of 45 degrees. An angle value of 1 stands for 180 degrees, so the start
    // angle of 0.25 tilts Y to (0, r, r) and Z to (0, -r, r).
    const float r = std::sqrt(0.5f);
    const OxaVec3 vecX(1, 0, 0), vecY(0, 1, 0), vecZ(0, 0, 1);
    struct SCase
    {
            const char* szWhat;
            OxaMatrix3 matPlacement;
            bool bUnify;
            float fRotation;
            float fAlignment;
            bool bFlipped;
            OxaVec3 vecStartX, vecStartY, vecStartZ;
    };
    const OxaMatrix3 matIdentity;
    // A start angle of 0.25 turns the frame 45 degrees about X; without a flip the half turn about Z follows.
    const SCase asCases[] = {
        {"unify off: the half turn", matIdentity, false, 0.0f, 0.0f, false, vecX * -1.0f, OxaVec3(0, -r, -r),
         OxaVec3(0, -r, r)},
        {"unify on, facing away: flipped, no net turn", matIdentity, true, 0.0f, 0.0f, true, vecX, OxaVec3(0, r, r),
         OxaVec3(0, -r, r)},
        {"unify on, rotated half way: not flipped", matIdentity, true, 0.5f, 0.0f, false, vecX * -1.0f,
         OxaVec3(0, -r, -r), OxaVec3(0, -r, r)},
        {"alignment turns X towards +Z", matIdentity, false, 0.0f, 1.0f, false, OxaVec3(0, r, r), vecX * -1.0f,
         OxaVec3(0, -r, r)},
    };
    for (const SCase& sCase : asCases)
    {
        SCOPED_TRACE(sCase.szWhat);
        ResetPathCase();
        SetValue(eSpineRecordSpineStartAngle, 0.25f);
        SetInt(eSpineRecordSpineUnifyOrientation, sCase.bUnify ? 1 : 0);
        SetValue(eSpineRecordSpineAlignment, sCase.fAlignment);
        m_node.m_matFrame = sCase.matPlacement;
        m_node.SetAngleStartPercent(sCase.fRotation);
        m_node.ComputeGeneratedSpine();
        EXPECT_EQ((m_node.m_uiSpineFlags & CSpineNode::c_uSpineFlipped) != 0, sCase.bFlipped);
        ExpectNearAxis(m_node.m_matStartFrame.GetColumn(0), sCase.vecStartX, "X");
        ExpectNearAxis(m_node.m_matStartFrame.GetColumn(1), sCase.vecStartY, "Y");
        ExpectNearAxis(m_node.m_matStartFrame.GetColumn(2), sCase.vecStartZ, "Z");
        // The path leaves along the start frame's Z.
        ASSERT_EQ(m_node.m_avecSpinePoints[0].size(), 10u);
        // Dividing the first segment by the step length gives a unit vector, so it can be compared
        // with the frame's Z directly.
        const OxaVec3 vecStep = m_node.m_avecSpinePoints[0][1].m_vecPosition - m_node.m_avecSpinePoints[0][0].m_vecPosition;
        ExpectNearAxis(vecStep * (1.0f / m_node.m_fStepLength), sCase.vecStartZ, "first step");
    }

    // An X that already points up stays, whatever the alignment.
    ResetPathCase();
    // The columns start as -Z, Y and X. The half turn negates the first two and leaves the third,
    // so X is at its target before the alignment looks at it and no turn remains to be made.
    m_node.m_matFrame = OxaMatrix3::FromColumns(vecZ * -1.0f, vecY, vecX); // the half turn brings X to +Z
    SetValue(eSpineRecordSpineAlignment, 1.0f);
    m_node.ComputeGeneratedSpine();
    ExpectNearAxis(m_node.m_matStartFrame.GetColumn(0), vecZ, "X up");
    ExpectNearAxis(m_node.m_matStartFrame.GetColumn(2), vecX, "Z");
}

// The random numbers are drawn whether or not they have an effect, so switching the perturbance
// off does not change how far the cursors move.
TEST_F(SpineNodeTest, WalkWithoutPerturbanceIsStraightButDraws)
{
    // Perturbance off: disturbance and jink are still drawn (two and three numbers a step), nothing turns; a
    // constant roll profile turns only the start.
    for (const float fRoll : {0.0f, 0.5f})
    {
        SCOPED_TRACE(fRoll);
        ResetPathCase();
        SetValue(eSpineRecordSpineDisturbance, 0.5f);
        SetValue(eSpineRecordSpineJinkAmount, 0.5f);
        SetValue(eSpineRecordSpineJinkFrequency, 1.0f);
        SetValue(eSpineRecordSpineRoll, fRoll);
        m_node.ComputeGeneratedSpine();
        EXPECT_EQ(m_node.m_uiDisturbanceCursor, 200u + 2u * 10u);
        EXPECT_EQ(m_node.m_uiJinkCursor, 1400u + 3u * 10u);
        const std::vector<SFrameVertex>& vecPoints = m_node.m_avecSpinePoints[0];
        ASSERT_EQ(vecPoints.size(), 10u);
        // A roll of 0.5 is a quarter turn about the path: the start X of (-1, 0, 0) becomes (0,
        // -1, 0). Expecting the same X at each point proves that the roll is not added again at
        // each step.
        const OxaVec3 vecStartX(fRoll == 0.0f ? -1.0f : 0.0f, fRoll == 0.0f ? 0.0f : -1.0f, 0.0f);
        for (size_t i = 0; i < vecPoints.size(); ++i)
        {
            ExpectNearAxis(vecPoints[i].m_vecPosition, OxaVec3(0, 0, 10.0f * static_cast<float>(i) / 9.0f), "point");
            ExpectNearAxis(vecPoints[i].m_vecAxisA, vecStartX, "X");
            ExpectNearAxis(vecPoints[i].m_vecAxisC, OxaVec3(0, 0, 1), "Z");
        }
        EXPECT_TRUE(m_node.m_avecSpinePoints[1].empty());
    }
    // With perturbance the path bends.
    ResetPathCase();
    SetValue(eSpineRecordSpineDisturbance, 0.5f);
    SetInt(eSpineRecordSpinePerturbance, 1);
    m_node.ComputeGeneratedSpine();
    // Only the distance from the straight line matters here, so the sideways amounts are summed
    // without their signs; the exact bend depends on the table entries.
    EXPECT_GT(std::fabs(m_node.m_avecSpinePoints[0].back().m_vecPosition.x) +
                  std::fabs(m_node.m_avecSpinePoints[0].back().m_vecPosition.y),
              1e-3f);
}

// A force bends the path only if its kind acts on paths and the node's edit does not turn it off.
// Iterations of 0 and 1 both evaluate once per step, while 3 gives 3 * 10 = 30 evaluations. The
// collision test runs once per step in each of these cases, and not at all when no force applies.
TEST_F(SpineNodeTest, ForcesActOnlyThroughApplicableEntries)
{
    struct SCase
    {
            const char* szWhat;
            int nEntries; // -1: none
            int nKind;
            int nOverride;
            int nIterations;
            int nForceCalls;
    };
    const SCase asCases[] = {
        {"no force records", -1, 0, 0, 0, 0},
        {"a knockout force", 1, CForceObject::eForceKnockout, 0, 0, 0},
        {"an edit turns it off", 1, CForceObject::eForceDirection, 2, 0, 0},
        {"one force", 1, CForceObject::eForceDirection, 0, 0, 10},
        {"one iteration", 1, CForceObject::eForceDirection, 1, 1, 10},
        {"three iterations", 1, CForceObject::eForceDirection, 0, 3, 30},
    };
    for (const SCase& sCase : asCases)
    {
        SCOPED_TRACE(sCase.szWhat);
        ResetPathCase();
        if (sCase.nEntries > 0)
            AddForceEntry(sCase.nKind, sCase.nOverride);
        m_node.m_vecPull = OxaVec3(1.0f, 0.0f, 0.0f);
        m_model.m_sTimelineData.m_nForceIterations = sCase.nIterations;
        m_node.ComputeGeneratedSpine();
        EXPECT_EQ(m_node.m_nForceCalls, sCase.nForceCalls);
        EXPECT_EQ(m_node.m_nCollisionCalls, sCase.nForceCalls == 0 ? 0 : 10);
        // The first step follows the pull: Z plus the pull, or the average of the iterations (the same here).
        const std::vector<SFrameVertex>& vecPoints = m_node.m_avecSpinePoints[0];
        ASSERT_EQ(vecPoints.size(), 10u);
        // The pull (1, 0, 0) added to the direction (0, 0, 1) and brought to unit length is (r, 0,
        // r). Averaging three equal pulls leads to the same vector.
        const OxaVec3 vecStep = (vecPoints[1].m_vecPosition - vecPoints[0].m_vecPosition) * (1.0f / m_node.m_fStepLength);
        const float r = std::sqrt(0.5f);
        ExpectNearAxis(vecStep, sCase.nForceCalls == 0 ? OxaVec3(0, 0, 1) : OxaVec3(r, 0, r), "first step");
    }
    m_model.m_sTimelineData.m_nForceIterations = 0;
}

// The answers have fixed meanings: 2 blocks the path, 3 shortens it, 4 removes the node, and one
// that is not known is reported as an error while the walk goes on. A block or a removal ends the
// testing; a cut does not.
TEST_F(SpineNodeTest, CollisionResults)
{
    // Ten points; the collision test of step i is call i on the main spine.
    const std::string strError = "<error>[INTERNAL ERROR - '" + m_node.GetName() + "']Invalid collision type.\n";
    struct SCase
    {
            const char* szWhat;
            std::map<int, int> mapScript;
            int nStop;
            int nCollisionCalls;
            bool bRemoved;
            float fCut;
    };
    // A block at call 3 stops at the following point, index 4, after four tests. At call 9 there
    // is no following point, so no stop is recorded. A cut at call 6 keeps 6 of 9 steps, and the
    // later answer at call 8 changes nothing. A removal at call 2 ends after three tests.
    const SCase asCases[] = {
        {"blocked on the way", {{3, 2}}, 4, 4, false, -1.0f},
        {"blocked on the last step", {{9, 2}}, -1, 10, false, -1.0f},
        {"too close: cut", {{6, 3}, {8, 3}}, -1, 10, false, 6.0f / 9.0f},
        {"destroyed", {{2, 4}}, -1, 3, true, -1.0f},
        {"an unknown answer", {{5, 5}}, -1, 10, false, -1.0f},
    };
    for (const SCase& sCase : asCases)
    {
        SCOPED_TRACE(sCase.szWhat);
        m_sysApp.Clear();
        ResetPathCase();
        AddForceEntry();
        m_node.m_mapCollisions = sCase.mapScript;
        // The valid flag and a detail level are set beforehand, so the removal case has something
        // to take away and the others show that they leave it alone.
        m_node.SetState(CNode::c_uiStateValidPosition, true);
        m_node.m_vecLods.resize(1);
        m_node.ComputeGeneratedSpine();
        EXPECT_EQ(m_node.m_nCollisionCalls, sCase.nCollisionCalls);
        EXPECT_EQ(m_node.m_anStopIndex[0], sCase.nStop);
        EXPECT_FLOAT_EQ(m_node.m_afCutParam[0], sCase.fCut);
        // A blocked or cut path still has its ten points. The stop index and the cut parameter
        // only record where it ends, and later stages have to respect them.
        EXPECT_EQ(m_node.m_avecSpinePoints[0].size(), sCase.bRemoved ? 0u : 10u);
        EXPECT_EQ(m_node.TestState(CNode::c_uiStateValidPosition), !sCase.bRemoved);
        EXPECT_EQ(m_node.m_vecLods.empty(), sCase.bRemoved);
        if (sCase.bRemoved)
        {
            EXPECT_EQ(m_node.m_fTotalLength, 0.0f);
            EXPECT_EQ(m_node.GetBoundingBox().m_vecMin.x, FLT_MAX);
        }
        else if (sCase.fCut > 0.0f)
        {
            EXPECT_FLOAT_EQ(m_node.m_fTotalLength, 10.0f * sCase.fCut) << "only the first cut counts";
            EXPECT_FLOAT_EQ(m_node.m_fLength, m_node.m_fTotalLength);
        }
        // Each script's first answer identifies its case, so the error text is expected for the
        // answer 5 and must be absent for the rest.
        EXPECT_EQ(m_sysApp.GetPrintedText().find(strError) != std::string::npos, sCase.mapScript.begin()->second == 5)
            << m_sysApp.GetPrintedText();
    }
}

// A cut is stored as a fraction of the total length, which includes the sink, while the spine
// length does not. Right side, call 20: point 5 + 3 = 8 of 10 gives 0.8 and a length of 8.8, below
// 10, so it is taken. Call 22 gives 11, above 10, and the length stays. The left side's 11 is
// taken without that comparison.
TEST_F(SpineNodeTest, CutsOnTheForkSides)
{
    // Eleven points, the fork at 5; a sink of 1 into the parent: total length 11, spine length 10. Calls 0-10
    // test the main spine, 11-16 the left side (points 5-10), 17-22 the right side.
    struct SCase
    {
            const char* szWhat;
            int nCall;
            int nSide;
            float fCut;
            float fLength;
    };
    const SCase asCases[] = {
        {"right side at its end: longer than the spine, kept", 22, 2, 1.0f, 10.0f},
        {"right side half way: shorter", 20, 2, 0.8f, 8.8f},
        {"left side at its end: taken as it is", 16, 1, 1.0f, 11.0f},
    };
    for (const SCase& sCase : asCases)
    {
        SCOPED_TRACE(sCase.szWhat);
        ResetPathCase();
        SetInt(eSpineRecordSegmentsAccuracy, 11);
        SetValue(eSpineRecordBifurcationSpot, 0.5f);
        SetEdit(eSpineRecordBifurcationBifurcated, 1);
        // This radius produces the sink of 1, without which total length and spine length would be
        // equal and the cases could not be told apart.
        m_node.m_fAttachRadius2 = 0.85f;
        AddForceEntry();
        m_node.m_mapCollisions = {{sCase.nCall, 3}};
        m_node.ComputeGeneratedSpine();
        ASSERT_EQ(m_node.m_nBifurcationIndex, 5);
        // A side is walked from the fork point to the end, which is six tests: 11 for the main
        // spine and twice 6 for the sides make 23.
        EXPECT_EQ(m_node.m_nCollisionCalls, 23);
        EXPECT_FLOAT_EQ(m_node.m_afCutParam[sCase.nSide], sCase.fCut);
        EXPECT_FLOAT_EQ(m_node.m_fTotalLength, 11.0f * sCase.fCut);
        EXPECT_FLOAT_EQ(m_node.m_fLength, sCase.fLength);
        // The fork sides share the main spine's points below the fork.
        for (int s = 1; s < 3; ++s)
        {
            ASSERT_EQ(m_node.m_avecSpinePoints[s].size(), 11u);
            // Exact equality is intended, because the points below the fork are shared and not
            // computed again for the sides.
            for (size_t i = 0; i < 5; ++i)
                EXPECT_EQ(m_node.m_avecSpinePoints[s][i].m_vecPosition.z, m_node.m_avecSpinePoints[0][i].m_vecPosition.z);
        }
    }
}

// Resolves where the main spine and the two sides break, with the fork and the parent's radius
// taken into account. The break itself is forced by an edit, so the cases differ only in where it
// falls and on which side.
TEST_F(SpineNodeTest, BreaksAndForks)
{
    // A bifurcation seed whose two break draws (after the four jitter draws) are both at least 0.5.
    int nHighSeed = -1;
    // The fork is forced by an override, so no chance is drawn: the jitter uses entries 1 to 4
    // after the seed and the break draws use 5 and 6. Stopping at 9000 keeps the index inside the
    // table and the seed below 9999, so SeedCursor leaves it unchanged.
    for (int nSeed = 0; nSeed < 9000 && nHighSeed < 0; ++nSeed)
        if (RandomTable[nSeed + 5] >= 0.5f && RandomTable[nSeed + 6] >= 0.5f)
            nHighSeed = nSeed;
    ASSERT_GE(nHighSeed, 0);
    int nLowSeed = -1; // the first draw below 0.5, the second at least 0.5
    for (int nSeed = 0; nSeed < 9000 && nLowSeed < 0; ++nSeed)
        if (RandomTable[nSeed + 5] < 0.5f && RandomTable[nSeed + 6] >= 0.5f)
            nLowSeed = nSeed;
    ASSERT_GE(nLowSeed, 0);

    // Eleven points, fork at 5 (spot 0.5), spine length 10, no sink.
    struct SCase
    {
            const char* szWhat;
            bool bFork;
            int nStyle;
            int nSeed;
            float fSpot;       // "Spine:Break spot"
            float fParent;     // the parent's first radius; -1 none
            float fLeftSpot, fRightSpot;
            std::map<int, int> mapScript;
            bool bStillForked;
            SSpineBreak asBreaks[3];
    };
    const SSpineBreak none{-1.0f, false};
    // A parent radius of 2 on a length of 10 puts the earliest break at 0.2, which raises 0.05 and
    // also replaces a missing spot. A main spine stopped at point 5 breaks at 0.5 and never
    // reaches its sides. The side spots add to the spine's own: 0.6 - 0.5 is raised to the fork at
    // 0.5, and 0.6 + 0.5 is capped at 1, which is the tip and no break.
    const SCase asCases[] = {
        {"no break spot, no parent radius", false, 0, 100, 0.0f, -1.0f, 0, 0, {}, false, {none, none, none}},
        {"a break spot inside the parent is raised", false, 0, 100, 0.05f, 2.0f, 0, 0, {}, false,
         {{0.2f, true}, none, none}},
        {"a parent radius alone makes a spot", false, 0, 100, 0.0f, 2.0f, 0, 0, {}, false, {{0.2f, true}, none, none}},
        {"main stopped at the fork loses the fork", true, 3, 100, 0.0f, -1.0f, 0, 0, {{4, 2}}, false,
         {{0.5f, true}, none, none}},
        {"a break below the fork cancels it", true, 3, 100, 0.3f, -1.0f, 0, 0, {}, false, {{0.3f, true}, none, none}},
        {"random, both draws high: still the right side", true, 0, nHighSeed, 0.6f, -1.0f, 0, 0, {}, true,
         {none, none, {0.6f, true}}},
        {"random, first draw low: the left side only", true, 0, nLowSeed, 0.6f, -1.0f, 0, 0, {}, true,
         {none, {0.6f, true}, none}},
        {"both: never before the fork, 1 is no break", true, 3, 100, 0.6f, -1.0f, -0.5f, 0.5f, {}, true,
         {none, {0.5f, true}, {1.0f, false}}},
        {"neither, a stopped right side breaks at its stop", true, 4, 100, 0.6f, -1.0f, 0, 0, {{17 + 2, 2}}, true,
         {none, none, {0.8f, true}}},
    };
    for (const SCase& sCase : asCases)
    {
        SCOPED_TRACE(sCase.szWhat);
        ResetPathCase();
        SetInt(eSpineRecordSegmentsAccuracy, 11);
        SetInt(eSpineRecordBifurcationSeed, sCase.nSeed);
        SetValue(eSpineRecordBifurcationSpot, 0.5f);
        if (sCase.bFork)
            SetEdit(eSpineRecordBifurcationBifurcated, 1);
        SetEdit(eSpineRecordSpineBroken, 1);
        SetValue(eSpineRecordSpineBreakSpot, sCase.fSpot);
        // The style numbers follow the option texts in the template: 0 is "Random", 3 is "Both"
        // and 4 is "Neither".
        SetInt(eSpineRecordBifurcationBreakStyle, sCase.nStyle);
        SetValue(eSpineRecordBifurcationBreakLeftBreakSpot, sCase.fLeftSpot);
        SetValue(eSpineRecordBifurcationBreakRightBreakSpot, sCase.fRightSpot);
        m_node.m_fAttachRadius = sCase.fParent;
        if (!sCase.mapScript.empty())
        {
            AddForceEntry();
            m_node.m_mapCollisions = sCase.mapScript;
        }
        m_node.ComputeGeneratedSpine();
        // Two flags are kept because a fork can be drawn and then lost when the main spine ends
        // before it. The drawn flag records the decision, the other one whether the fork still
        // exists in the finished path.
        EXPECT_EQ((m_node.m_uiSpineFlags & CSpineNode::c_uSpineBifurcated) != 0, sCase.bStillForked);
        EXPECT_EQ((m_node.m_uiSpineFlags & CSpineNode::c_uSpineBifurcationDrawn) != 0, sCase.bFork)
            << "the drawn flag keeps the draw";
        for (int s = 0; s < 3; ++s)
        {
            SCOPED_TRACE(s);
            EXPECT_FLOAT_EQ(m_node.m_aBreaks[s].m_fSpot, sCase.asBreaks[s].m_fSpot);
            EXPECT_EQ(m_node.m_aBreaks[s].m_bBroken, sCase.asBreaks[s].m_bBroken);
        }
    }

    // Without a node override the break seed's table entry decides against the chance.
    ResetPathCase();
    // Seed 300 reads entry 301, since the cursor is advanced first. The draw must be strictly
    // below the chance: a chance just above the entry breaks the spine, and a chance equal to it
    // does not.
    SetInt(eSpineRecordSpineBreakSeed, 300);
    SetValue(eSpineRecordSpineBreakSpot, 0.4f);
    SetValue(eSpineRecordSpineBreakChance, RandomTable[301] + 1e-6f);
    m_node.ComputeGeneratedSpine();
    EXPECT_TRUE(m_node.m_aBreaks[0].m_bBroken);
    SetValue(eSpineRecordSpineBreakChance, RandomTable[301]);
    m_node.ComputeGeneratedSpine();
    EXPECT_FALSE(m_node.m_aBreaks[0].m_bBroken);
}

// The first cosine belongs to the angle between the two sides, 45 + 45 = 90 degrees, and is 0. The
// other two are the angles between the main spine and each side.
TEST_F(SpineNodeTest, ForkCosines)
{
    // The sides turn by the side angles at the fork: 45 degrees each way from the main spine.
    ResetPathCase();
    SetInt(eSpineRecordSegmentsAccuracy, 11);
    SetValue(eSpineRecordBifurcationSpot, 0.5f);
    SetEdit(eSpineRecordBifurcationBifurcated, 1);
    SetValue(eSpineRecordBifurcationLeftAngle, 0.25f);
    SetValue(eSpineRecordBifurcationRightAngle, 0.25f);
    m_node.ComputeGeneratedSpine();
    ASSERT_TRUE(m_node.m_uiSpineFlags & CSpineNode::c_uSpineBifurcated);
    EXPECT_NEAR(m_node.m_afForkCosines[0], 0.0f, 1e-5f);
    EXPECT_NEAR(m_node.m_afForkCosines[1], std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(m_node.m_afForkCosines[2], std::sqrt(0.5f), 1e-5f);
    // The segment after the fork point is the first in which a side leaves the main spine. Its
    // length is 10/10 = 1, so a turn of 45 degrees moves it about 0.71 in Y, which the lower limit
    // of 0.5 allows for.
    const OxaVec3 vecLeft = m_node.m_avecSpinePoints[1][6].m_vecPosition - m_node.m_avecSpinePoints[1][5].m_vecPosition;
    const OxaVec3 vecRight = m_node.m_avecSpinePoints[2][6].m_vecPosition - m_node.m_avecSpinePoints[2][5].m_vecPosition;
    EXPECT_NEAR(vecLeft.x, 0.0f, 1e-5f);
    EXPECT_NEAR(vecLeft.y, -vecRight.y, 1e-5f) << "the sides mirror each other";
    EXPECT_GT(vecLeft.y, 0.5f) << "the left side turns about X by its angle, the right side back";
}

// The third call returns false as well, although it records an undo step, so the return value does
// not tell whether something was done. The undo list is what separates the ignored calls from the
// accepted one.
TEST_F(SpineNodeTest, TheModelsHandDrawnToggle)
{
    EXPECT_FALSE(m_model.ToggleHandDrawnNode(nullptr));
    EXPECT_TRUE(m_sysApp.GetUndoSteps().empty());
    // A generated node asked to stay generated: nothing.
    EXPECT_FALSE(m_model.ToggleHandDrawnNode(&m_node, true, false, false));
    EXPECT_TRUE(m_sysApp.GetUndoSteps().empty());
    EXPECT_FALSE(m_model.ToggleHandDrawnNode(&m_node));
    ASSERT_EQ(m_sysApp.GetUndoSteps().size(), 1u);
    EXPECT_EQ(m_sysApp.GetUndoSteps()[0].m_strDescription, "Toggle hand drawn");
}

namespace
{
// The three sub-spines' positions and axes, bit for bit.
std::vector<float> SpinePathWords(const CSpineNode& node)
{
    std::vector<float> vecWords;
    for (const std::vector<SFrameVertex>& vecPoints : node.m_avecSpinePoints)
    {
        // The number of points goes in ahead of the points themselves, so two paths that divide
        // the same numbers differently among the three sub-spines do not compare as equal.
        vecWords.push_back(static_cast<float>(vecPoints.size()));
        for (const SFrameVertex& sPoint : vecPoints)
            for (const OxaVec3& vec : {sPoint.m_vecPosition, sPoint.m_vecAxisA, sPoint.m_vecAxisB, sPoint.m_vecAxisC})
                vecWords.insert(vecWords.end(), {vec.x, vec.y, vec.z});
    }
    return vecWords;
}
} // namespace

// Runs the spine through a full model computation, with a parent, a generator and threads, instead
// of calling the node directly. Four runs combine two fork chances with one and four threads, and
// the paths must not depend on the number of threads.
TEST(SpineModel, ComputedThroughTheTreeModel)
{
    CSpineSysApp sysApp;
    CSysAppScope scope{sysApp};
    // The thread count is a setting of the whole process, so the previous one is kept and put back
    // for the tests that follow.
    const int nPrevious = omp_get_max_threads();
    std::vector<std::vector<float>> vecRuns;
    for (const float fChance : {0.0f, 1.0f})
        for (const int nThreads : {1, 4})
        {
            SCOPED_TRACE(testing::Message() << "chance " << fChance << ", threads " << nThreads);
            omp_set_num_threads(nThreads);
            CSampleTreeKit tree(SSampleTreeRecipe::Spine()); // pins the generators' clock
            // Everything that could bend, break or weld the spine is switched off, which leaves a
            // straight line whose points can be calculated independently of the walk. Only the
            // fork chance varies.
            for (const auto& [szName, fValue] :
                 {std::pair<const char*, float>{"Segments:Accuracy", 11.0f}, {"Spine:Length", 12.0f},
                  {"Spine:Disturbance", 0.0f}, {"Spine:Jink amount", 0.0f}, {"Spine:Roll", 0.0f},
                  {"Spine:Perturbance", 0.0f}, {"Spine:Break chance", 0.0f}, {"Branch:Welding:Enabled", 0.0f},
                  {"Bifurcation:Chance", fChance}, {"Bifurcation:Spot", 0.5f}})
                tree.SetTrunk(szName, fValue);
            ASSERT_TRUE(tree.GetErrors().empty()) << tree.GetErrors().front();
            tree.Model().Compute();
            ASSERT_EQ(tree.Trunk()->m_vecNodes.size(), 1u);
            auto* pSpine = dynamic_cast<CSpineNode*>(tree.Trunk()->m_vecNodes.front());
            ASSERT_NE(pSpine, nullptr);
            MergeMessages(&tree.Trunk()->m_sMessageCollector);
            const auto& vecMessages = tree.Trunk()->m_sMessageCollector.m_vecMergedMessages;
            // The message that AFailedPlacementReportsAndEmptiesTheNode expects also comes from a
            // placement that succeeds, so it says nothing about the outcome.
            EXPECT_TRUE(std::any_of(vecMessages.begin(), vecMessages.end(),
                                    [](const SMergedMessage& sMessage) { return sMessage.m_nId == 105; }));

            EXPECT_FLOAT_EQ(pSpine->m_fLength, 12.0f);
            const std::vector<SFrameVertex>& vecMain = pSpine->m_avecSpinePoints[0];
            ASSERT_EQ(vecMain.size(), 11u);
            const OxaVec3 vecDirection = pSpine->m_matStartFrame.GetColumn(2);
            // Eleven points make ten steps. The total length is used and not the 12 that was set,
            // because a sink into the parent makes the path longer than the spine length.
            const float fStep = pSpine->m_fTotalLength / 10.0f;
            for (size_t i = 0; i < vecMain.size(); ++i)
            {
                const OxaVec3 vecExpected = pSpine->m_vecPos + vecDirection * (fStep * static_cast<float>(i));
                // The tolerance grows with the spine, 1e-5 * 12 = 0.00012, since the walk adds its
                // steps up one after another and collects rounding errors.
                EXPECT_LE((vecMain[i].m_vecPosition - vecExpected).Length(), 1e-5f * pSpine->m_fLength) << i;
            }
            const bool bForked = (pSpine->m_uiSpineFlags & CSpineNode::c_uSpineBifurcated) != 0;
            EXPECT_EQ(bForked, fChance == 1.0f);
            for (int s = 1; s < 3; ++s)
            {
                ASSERT_EQ(pSpine->m_avecSpinePoints[s].size(), bForked ? 11u : 0u);
                if (bForked)
                {
                    EXPECT_EQ(pSpine->m_avecSpinePoints[s][5].m_vecPosition.z, vecMain[5].m_vecPosition.z)
                        << "the sides meet the main spine at the fork";
                }
            }
            EXPECT_EQ(pSpine->m_nBifurcationIndex, bForked ? 5 : -1);

            std::vector<float> vecWords = SpinePathWords(*pSpine);
            tree.Model().Compute();
            // The node is fetched from the generator again, because a new computation may replace
            // its nodes and the earlier pointer would then no longer be valid.
            EXPECT_EQ(SpinePathWords(*dynamic_cast<CSpineNode*>(tree.Trunk()->m_vecNodes.front())), vecWords)
                << "a second compute";
            vecRuns.push_back(std::move(vecWords));
        }
    omp_set_num_threads(nPrevious);
    ASSERT_EQ(vecRuns.size(), 4u);
    // The thread count is the inner loop, so runs 0 and 1 are the unforked pair and runs 2 and 3
    // the forked one.
    EXPECT_EQ(vecRuns[0], vecRuns[1]) << "1 and 4 threads";
    EXPECT_EQ(vecRuns[2], vecRuns[3]) << "1 and 4 threads, forked";
}

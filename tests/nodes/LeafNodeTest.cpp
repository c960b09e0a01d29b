// The older leaf node type: identity and template, generator and node-edit rows, tabs and buttons, the model
// file, the effective geometry, placement on a scripted parent, bounds, the level-of-detail drop and the
// collision state.
#include "nodes/LeafNode/LeafNode.h"
#include "RecordingSysApp.h"
#include "ScriptedNode.h"
#include "XmlText.h"
#include "assets/Assets.h"
#include "assets/MeshRecords.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/WeldRing.h"
#include "nodes/core/LodBasis.h"
#include "nodes/core/NodeEdit.h"
#include "nodes/core/NodeEditData.h"
#include "nodes/core/NodeEditPropertySet.h"
#include "nodes/core/PresetCurves.h"
#include "nodes/core/Skin.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/OxaXMLInterface.h"
#include "oxacommon/SplineProperty.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A leaf generator with one leaf on a scripted parent whose frame is the identity at the origin. The leaf's values
// are the template's defaults, with flat distance curves.
struct SLeafRig
{
        // Wires up by hand what a model compute would otherwise do: a generator made from the
        // template, a parent with scripted answers, and one leaf filled with values. No generation
        // runs, so tests call the leaf's methods directly and know its inputs.
        explicit SLeafRig(CTreeModel& model) : m_model(model)
        {
            CTreeModel::PrepareNodeTemplate(&m_template);
            m_pGenerator = std::make_unique<CGenerator>(&m_model, &m_template);
            // The template and the generator point at each other, so both have to live as long as
            // the rig.
            m_template.SetGenerator(m_pGenerator.get());
            m_pParent = new CScriptedNode("parent");
            m_pParent->m_fnLength = [](const CScriptedNode&) { return 10.0f; };
            // The position along the parent is ignored: wherever the leaf sits, it gets the same
            // point and the identity frame. The capture of this ties the parent to the rig's
            // address, so the rig must not be copied or moved.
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
            // Copies the raw value word through the union, so float and integer records take their
            // defaults by the same line.
            for (size_t i = 0; i < vecRecords.size(); ++i)
                m_pLeaf->m_pPropertyValues[i].uiValue = vecRecords[i].m_uDefault;
            m_pParent->AddChild(m_pLeaf);
            // With flat profiles the two distances do not depend on where the leaf sits, so
            // expected positions can be worked out from the values alone.
            for (int nRecord : {eLeafRecordPlacementMaxDistance, eLeafRecordPlacementMinDistance})
                Curve(nRecord).GetProfileSpline()->SetPreset(1);
        }
        // Deletes the parent together with the leaf. This runs before the members go, so the
        // generator the leaf points to still exists.
        ~SLeafRig() { CNode::DeleteNodeTree(m_pParent, true, false); }

        // The cast is unchecked, so the record must be a curve record. This reaches the
        // generator's row, which the leaf's own value does not follow by itself.
        CSplineProperty& Curve(int nRecord) const
        {
            return *static_cast<CSplineProperty*>(m_pGenerator->GetDerivedProperties()[nRecord]);
        }
        OxaProperty& Row(int nRecord) const { return *m_pGenerator->GetDerivedProperties()[nRecord]; }
        // Writes the node's own value and leaves the generator's row alone. Tests use this for
        // what a leaf computes from its values, and Row or Curve for what is read from the
        // generator.
        void SetFloat(int nRecord, float fValue) { m_pLeaf->m_pPropertyValues[nRecord].fValue = fValue; }
        void SetInt(int nRecord, int nValue) { m_pLeaf->m_pPropertyValues[nRecord].nValue = nValue; }
        // Appends an edit and stores its index in the value slot, which is how a value finds its
        // edit. What the offset means depends on the record: for a choice it is the item plus one,
        // so 3 picks item 2. The newest edit is the last in the list, which lets a test change it
        // in place.
        void Edit(int nRecord, int32_t nOffset)
        {
            m_pLeaf->m_aEdits.emplace_back();
            m_pLeaf->m_aEdits.back().nOffset = nOffset;
            m_pLeaf->m_pPropertyValues[nRecord].nEditIndex = static_cast<int16_t>(m_pLeaf->m_aEdits.size() - 1);
        }
        // Counts the reports still lying in the per-thread lists. No merge has run in these tests,
        // so each report counts by itself, even when the same leaf sends it repeatedly.
        size_t CountReports(int32_t nId) const
        {
            size_t n = 0;
            for (const auto& vecList : m_pGenerator->m_sMessageCollector.m_vecThreadReports)
                for (const SMessageReport& s : vecList)
                    n += s.m_nId == nId ? 1 : 0;
            return n;
        }

        CTreeModel& m_model;
        // Declared before the template, so it is destroyed after it.
        std::unique_ptr<CGenerator> m_pGenerator;
        CLeafNode m_template;
        CScriptedNode* m_pParent = nullptr;
        CLeafNode* m_pLeaf = nullptr;
        // The point the scripted frame answers, read at each call, so a change takes effect at the
        // next placement.
        OxaVec3 m_vecParentPoint = OxaVec3(0.0f, 0.0f, 0.0f);
};

// The recording host whose autosave and snapshot queries a test sets.
class CLeafSysApp : public CRecordingSysApp
{
    public:
        bool IsAutoSaving() override { return m_bAutoSaving; }
        bool IsRestoringSnapshot() override { return m_bRestoringSnapshot; }
        bool m_bAutoSaving = false;
        bool m_bRestoringSnapshot = false;
};

// The order of the members matters: the host and its scope come before the model and the rig,
// which are built under it, and the leaf reference is bound last because the rig's constructor
// creates the leaf. Destruction runs the other way round.
class LeafNodeTest : public ::testing::Test
{
    protected:
        CLeafSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CTreeModel m_model;
        SLeafRig m_rig{m_model};
        CLeafNode& m_leaf = *m_rig.m_pLeaf;
};

// The list goes in with one blank group. The expected labels have no extra entry for it, so the
// leaf must not leave it behind as an additional tab.
std::vector<std::string> TabLabels(CLeafNode& leaf)
{
    std::vector<SPropertyGroup> vecGroups(1);
    leaf.GetPropertyGroups(vecGroups);
    std::vector<std::string> vecLabels;
    for (const SPropertyGroup& sGroup : vecGroups)
        vecLabels.push_back(sGroup.m_strLabel);
    return vecLabels;
}

// Compares by component, so a failure names the axis. A tolerance of 0 asks for equal values,
// which the collision tests use where a position must be copied and not recomputed.
void ExpectNear(const OxaVec3& a, const OxaVec3& b, float fTolerance = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, fTolerance);
    EXPECT_NEAR(a.y, b.y, fTolerance);
    EXPECT_NEAR(a.z, b.z, fTolerance);
}

// Saves under a fresh "Node" root and leaves the document positioned there, so the result can be
// searched from its current element or handed straight to LoadXml. Nodes taken from it point into
// the document and need it kept alive.
std::unique_ptr<OxaMasterXMLInterface> SaveLeaf(CLeafNode& leaf)
{
    auto pXml = std::make_unique<OxaMasterXMLInterface>();
    pXml->NewDocument("Node", "");
    leaf.SaveXml(*pXml);
    return pXml;
}
} // namespace

// Pins the numbers other code indexes by: the record count, the places of certain records, the
// property order and the tabs. Adding or moving a record shifts these and has to be matched here.
TEST_F(LeafNodeTest, IdentityTemplateAndTabs)
{
    EXPECT_EQ(m_leaf.GetClassName(), "Leaf");
    EXPECT_EQ(m_leaf.GetDisplayName(), "Leaf");
    EXPECT_EQ(m_leaf.GetClassGuid(), SGuid::FromWords(0x4b6d874d19e97b12ull, 0x30985c426df626bbull));
    EXPECT_EQ(m_leaf.GetTypeGuid(), SGuid::FromWords(0x4b703d7cff6d32dcull, 0x4a4a3165d7b594bdull));
    EXPECT_EQ(m_model.GetNodeTemplate("Leaf")->GetClassName(), "Leaf");
    EXPECT_EQ(m_leaf.GetGeometryType(), 5);
    EXPECT_EQ(m_leaf.GetManipulatorMode(), 2);
    EXPECT_EQ(m_leaf.GetWindPropertyIndex(), 37);
    // Index 20 is the record "Leaves:Type", whose name is checked below.
    EXPECT_EQ(m_leaf.GetMeshPropertyIndex(), 20);
    EXPECT_FALSE(m_leaf.CanHaveChildren());
    OxaVec3 vecPos;
    OxaMatrix3 matFrame, matAttach;
    float fDistance = 0.0f, fRadius = 0.0f;
    // A leaf takes no children, so it has no frame to offer them and answers false.
    EXPECT_FALSE(
        m_leaf.EvaluateFrame(-1, vecPos, matFrame, matAttach, fDistance, 0.5f, 0.0f, fRadius, nullptr, 0, nullptr, 0));

    const std::vector<SPropertyRecord>& vecRecords = m_leaf.GetPropertyRecords();
    const std::vector<int>& vecOrder = m_leaf.GetPropertyOrder();
    // Stops here on a wrong count, because the lines below index up to 76.
    ASSERT_EQ(vecRecords.size(), 77u);
    ASSERT_EQ(vecOrder.size(), 77u);
    EXPECT_EQ(vecRecords[0].m_strName, "Leaves:Size");
    EXPECT_EQ(vecRecords[20].m_strName, "Leaves:Type");
    EXPECT_EQ(vecRecords[76].m_strName, "Placement:Unify orientation");
    EXPECT_EQ(m_leaf.GetSeedNames(), (std::vector<std::string>{"Random Seeds:Placement", "Random Seeds:Skin",
                                                               "Random Seeds:Level of detail"}));
    // The order holds record indices, not positions. Record 41 is "Placement:Weld" and record 76
    // "Placement:Unify orientation", so the table's last record comes second in the order.
    EXPECT_EQ(std::vector<int>(vecOrder.begin(), vecOrder.begin() + 4), (std::vector<int>{41, 76, 42, 18}));
    EXPECT_EQ(vecOrder.back(), 75);
    EXPECT_EQ(m_leaf.GetPropertyIndexMap().at("Placement:Weld"), 41);

    // Columns turned into the record's fields and flags.
    const SPropertyRecord& sType = vecRecords[eLeafRecordLeavesType];
    // The type record selects a mesh or material, so it carries the geometry flag and an auxiliary
    // slot besides its seed.
    EXPECT_TRUE(sType.IsMultiMaterial());
    EXPECT_TRUE(sType.m_sFlags.m_bGeometryColumn);
    EXPECT_EQ(sType.m_nAuxSlot, 0);
    EXPECT_EQ(sType.m_nSeedIndex, eLeafSeedPlacement);
    const SPropertyRecord& sMax = vecRecords[eLeafRecordPlacementMaxDistance];
    EXPECT_TRUE(sMax.IsCurve());
    EXPECT_EQ(sMax.m_eParentCurvePreset, 1);
    EXPECT_EQ(sMax.m_eProfileCurvePreset, 10);
    // A changed distance moves the leaf, so it invalidates the subtree, while the size below
    // invalidates the geometry.
    EXPECT_TRUE(sMax.m_sFlags.m_bInvalidatesSubtree);
    EXPECT_FLOAT_EQ(sMax.GetDefaultFloat(), 4.0f);
    EXPECT_TRUE(vecRecords[eLeafRecordLeavesSize].m_sFlags.m_bInvalidatesGeometry);
    EXPECT_FLOAT_EQ(vecRecords[eLeafRecordLeavesSize].m_fDefaultVariance, 0.5f);
    EXPECT_TRUE(vecRecords[eLeafRecordLodFuzziness].IsCurve());
    EXPECT_FALSE(vecRecords[eLeafRecordLodSizeInfluence].IsCurve());
    EXPECT_EQ(vecRecords[eLeafRecordLodKeep].m_nSeedIndex, eLeafSeedLevelOfDetail);
    EXPECT_TRUE(vecRecords[eLeafRecordMeshesOrientation].m_sFlags.m_bRefreshesWhenSelected);
    EXPECT_EQ(vecRecords[eLeafRecordMeshesOrientation].m_vecOptionTexts,
              (std::vector<std::string>{"Default", "Sky sensitive", "Camera facing"}));
    EXPECT_EQ(vecRecords[eLeafRecordLeavesFlip].GetDefaultInt(), 1);

    // Tabs by edit mode: no "Gen" tab while nodes are edited.
    const std::vector<std::string> vecNodeTabs = {"Placement", "Meshes", "Cards", "Lighting", "LOD", "Animation"};
    std::vector<std::string> vecGeneratorTabs = vecNodeTabs;
    vecGeneratorTabs.insert(vecGeneratorTabs.begin(), "Gen");
    // Mode 0 edits generators and mode 1 nodes. The two lists differ in the leading "Gen" tab
    // alone.
    for (const auto& [nMode, vecTabs] : {std::pair{0, vecGeneratorTabs}, std::pair{1, vecNodeTabs}})
    {
        m_sysApp.SetEditMode(nMode, 0.0f);
        EXPECT_EQ(TabLabels(m_leaf), vecTabs) << nMode;
    }
}

// Works on the generator's rows: each step sets a row and asks the leaf which of the other rows it
// would show. The leaf's own values are not touched, as the answer has to come from the list
// passed in.
TEST_F(LeafNodeTest, GeneratorRowsFollowWeldOrientationAndRetiredKinds)
{
    const std::vector<OxaProperty*>& vecProperties = m_rig.m_pGenerator->GetDerivedProperties();
    const auto visible = [&](int nRecord) {
        return m_leaf.IsGeneratorPropertyVisible(vecProperties[nRecord], vecProperties, false, false);
    };
    // Welding is switched on and then off, so the second round also shows that rows disabled by
    // the first are enabled again.
    for (const bool bWeld : {true, false})
    {
        m_rig.Row(eLeafRecordPlacementWeld).SetInt(bWeld ? 1 : 0);
        for (int nRecord : {eLeafRecordPlacementMaxDistance, eLeafRecordPlacementMinDistance,
                            eLeafRecordPlacementExponent, eLeafRecordPlacementSurfaceAdhesion})
        {
            EXPECT_TRUE(visible(nRecord)) << nRecord;
            // The weld choice disables rows and does not hide them. With welding on, adhesion is
            // enabled and both distances and the exponent are not; with welding off it is the
            // reverse.
            const bool bEnabled = nRecord == eLeafRecordPlacementSurfaceAdhesion ? bWeld : !bWeld;
            EXPECT_EQ(m_rig.Row(nRecord).IsEnabled(), bEnabled) << nRecord << " weld " << bWeld;
        }
    }
    // Orientation: alignment and hang only for "Default", the sensitivity rows only for "Sky sensitive".
    struct SCase
    {
            int nOrientation;
            bool bAlignment;
            bool bSensitivity;
    };
    for (const SCase& s : {SCase{0, true, false}, SCase{1, false, true}, SCase{2, false, false}})
    {
        m_rig.Row(eLeafRecordMeshesOrientation).SetInt(s.nOrientation);
        EXPECT_EQ(visible(eLeafRecordMeshesAlignment), s.bAlignment) << s.nOrientation;
        EXPECT_EQ(visible(eLeafRecordMeshesHang), s.bAlignment) << s.nOrientation;
        // The loop relies on the sensitivity records standing next to each other in the
        // enumeration. A record inserted between them would be tested as one of them.
        for (int nRecord = eLeafRecordMeshesSensitivityParent; nRecord <= eLeafRecordMeshesSensitivityParentAmount;
             ++nRecord)
            EXPECT_EQ(visible(nRecord), s.bSensitivity) << s.nOrientation << " " << nRecord;
    }
    // Never shown; ordinary rows shown.
    for (int nRecord : {eLeafRecordPlacementDistance, eLeafRecordPlacementIgnoreSpread, eLeafRecordCardsLeafCardOffsetA,
                        eLeafRecordMeshesFaceCamera, eLeafRecordLodKeepOverride, eLeafRecordLodKeep,
                        eLeafRecordGrowthSpeedScale, eLeafRecordSeasonVisibility})
        EXPECT_FALSE(visible(nRecord)) << nRecord;
    for (int nRecord : {eLeafRecordLeavesSize, eLeafRecordWindScalar, eLeafRecordCardsAspectRatio,
                        eLeafRecordPlacementEditLeafCollision, eLeafRecordLightingGlobalReference})
        EXPECT_TRUE(visible(nRecord)) << nRecord;
    // With the rows at their defaults the anchor is hidden, although the reference row checked
    // just above is shown.
    EXPECT_FALSE(visible(eLeafRecordLightingGlobalAnchor));
}

// The same questions asked of a single node's edit rows. Here the answer follows the node's
// effective values, so an edit on the leaf changes what is shown while the generator's row stays
// as it was.
TEST_F(LeafNodeTest, NodeEditRowsFollowTheNodesEffectiveValues)
{
    // The edit rows have to exist before they can be looked up, and they are deleted again at the
    // end of the test.
    m_leaf.CreateNodeEditProperties(m_leaf.GetPropertyRecords());
    ASSERT_NE(m_leaf.m_pNodeEditProperties, nullptr);
    const auto visible = [&](int nRecord) {
        // A record may have no edit row at all, and that counts as hidden too.
        OxaProperty* pProperty = m_leaf.GetRecordEditProperty(nRecord);
        return pProperty != nullptr && m_leaf.IsPropertyVisible(pProperty);
    };
    // The maximum distance and the collision button are among the rows a generator shows but a
    // single node does not.
    for (int nRecord : {eLeafRecordPlacementMaxDistance, eLeafRecordCardsLeafCardOffsetB,
                        eLeafRecordPlacementEditLeafCollision, eLeafRecordLodFuzziness, eLeafRecordSeasonVisibility})
        EXPECT_FALSE(visible(nRecord)) << nRecord;
    EXPECT_TRUE(visible(eLeafRecordPlacementWeld));
    EXPECT_TRUE(visible(eLeafRecordWindEditGlobalWind));
    // Unedited, the orientation is still "Default", so hang is shown. This is the starting point
    // for the two edits below.
    EXPECT_TRUE(visible(eLeafRecordMeshesHang));
    // The node's own choice of "Camera facing" (edit 3 = item 2) hides both groups.
    m_rig.Edit(eLeafRecordMeshesOrientation, 3);
    EXPECT_FALSE(visible(eLeafRecordMeshesHang));
    EXPECT_FALSE(visible(eLeafRecordMeshesSensitivitySky));
    EXPECT_FALSE(visible(eLeafRecordMeshesSensitivityParentAmount));
    // "Sky sensitive" (edit 2) shows the four sensitivity rows and hides alignment and hang.
    m_leaf.m_aEdits.back().nOffset = 2;
    for (int nRecord = eLeafRecordMeshesSensitivityParent; nRecord <= eLeafRecordMeshesSensitivityParentAmount;
         ++nRecord)
        EXPECT_TRUE(visible(nRecord)) << nRecord;
    EXPECT_FALSE(visible(eLeafRecordMeshesAlignment));
    m_leaf.DeleteNodeEditProperties();
}

// The two button rows are action targets, and an ordinary row such as weld is not. The effect of a
// press is checked through the calls the recording host has logged: one SelectAll with the
// argument 0.
TEST_F(LeafNodeTest, ButtonsSelectTheRootGeneratorWithTheCollisionFilter)
{
    const std::vector<OxaProperty*>& vecProperties = m_rig.m_pGenerator->GetDerivedProperties();
    EXPECT_TRUE(m_leaf.IsActionTarget(vecProperties[eLeafRecordPlacementEditLeafCollision], vecProperties));
    EXPECT_TRUE(m_leaf.IsActionTarget(vecProperties[eLeafRecordWindEditGlobalWind], vecProperties));
    EXPECT_FALSE(m_leaf.IsActionTarget(vecProperties[eLeafRecordPlacementWeld], vecProperties));
    m_leaf.PerformAction(vecProperties[eLeafRecordPlacementEditLeafCollision], vecProperties);
    EXPECT_EQ(m_sysApp.CountServiceCalls("SelectAll(0)"), 1);
}

// The slot holds two numbers: the primary is the geometry chosen for the leaf, here 9, and the
// secondary is an override.
TEST_F(LeafNodeTest, EffectiveGeometryFromTheOverride)
{
    m_leaf.SetAuxPrimary(CLeafNode::c_nLeafGeometrySlot, 9);
    struct SCase
    {
            int32_t nOverride;
            int32_t nGeometry;
    };
    // An override of 0 means none, so the primary 9 is used. An override of -1 asks for no
    // geometry and gives 0. The other values tried, 7, -2 and -3, are passed through as they are.
    for (const SCase& s : {SCase{-1, 0}, SCase{-2, -2}, SCase{7, 7}, SCase{0, 9}, SCase{-3, -3}})
    {
        m_leaf.SetAuxSecondary(CLeafNode::c_nLeafGeometrySlot, s.nOverride);
        EXPECT_EQ(m_leaf.GetEffectiveGeometry(), s.nGeometry) << s.nOverride;
        // The mesh index has to agree with the effective geometry, negative values included.
        EXPECT_EQ(m_leaf.GetMeshIndex(), s.nGeometry) << s.nOverride;
    }
}

// Saves the leaf in several states, looks at which elements are written, and loads some of the
// documents into fresh leaves. Later steps build on the state left by earlier ones, so their order
// matters.
TEST_F(LeafNodeTest, ModelFileRoundTripsTheCollisionStateAndBoundsTheLevels)
{
    // Shown: every part; the offset comes back bit for bit.
    m_leaf.SetState(CNode::c_uiStateValidPosition, true);
    // Neither 0.1 nor -0.2 has an exact binary form, so the exact comparisons after loading show
    // that the file keeps enough of each number to restore the same float.
    m_leaf.m_vecCollisionOffset = OxaVec3(0.1f, 0.0f, -0.2f);
    m_leaf.m_vecLods.resize(2);
    // Level 1 gets a skin and level 0 none, to see how each is written and what each becomes after
    // loading.
    m_leaf.m_vecLods[1].m_pSkin = new CSkin();
    std::unique_ptr<OxaMasterXMLInterface> pXml = SaveLeaf(m_leaf);
    const pugi::xml_node root = pXml->GetCurrentElement();
    EXPECT_TRUE(root.child("Collision").child("CollisionOffset"));
    EXPECT_TRUE(root.child("WindGroup"));
    EXPECT_TRUE(root.child("Facing"));
    // The override is still 0, which is not written.
    EXPECT_FALSE(root.child("AltOffset"));
    EXPECT_EQ(root.child("LODs").attribute("Count").as_int(), 2);
    EXPECT_TRUE(root.child("LODs").find_child_by_attribute("LOD", "Level", "1").child("LeafMeshSkin"));
    CLeafNode copy;
    // A value set beforehand shows that loading a file without the override element resets it to 0
    // and does not keep the old one.
    copy.SetAuxSecondary(CLeafNode::c_nLeafGeometrySlot, 4);
    copy.LoadXml(*pXml);
    EXPECT_EQ(copy.m_vecCollisionOffset.x, 0.1f);
    EXPECT_EQ(copy.m_vecCollisionOffset.y, 0.0f);
    EXPECT_EQ(copy.m_vecCollisionOffset.z, -0.2f);
    EXPECT_EQ(copy.GetAuxSecondary(CLeafNode::c_nLeafGeometrySlot), 0);
    ASSERT_EQ(copy.m_vecLods.size(), 2u);
    // Every "LOD" element of a kept level gives its record a skin, an element without one an empty skin.
    ASSERT_NE(copy.m_vecLods[0].m_pSkin, nullptr);
    EXPECT_EQ(copy.m_vecLods[0].m_pSkin->m_uiNumVertices, 0u);
    EXPECT_NE(copy.m_vecLods[1].m_pSkin, nullptr);

    // An override is written; a hidden node keeps its core state and the collision element only.
    m_leaf.SetAuxSecondary(CLeafNode::c_nLeafGeometrySlot, -1);
    // The document is a temporary that lives to the end of the comparison, which is as long as the
    // text pointer is needed.
    EXPECT_STREQ(SaveLeaf(m_leaf)->GetCurrentElement().child("AltOffset").text().get(), "-1");
    m_leaf.SetState(CNode::c_uiStateValidPosition, false);
    // Kept in a variable, because the element taken from it below points into this document.
    std::unique_ptr<OxaMasterXMLInterface> pHidden = SaveLeaf(m_leaf);
    const pugi::xml_node hidden = pHidden->GetCurrentElement();
    EXPECT_TRUE(hidden.child("Collision"));
    for (const char* szName : {"WindGroup", "Facing", "AltOffset", "LODs"})
        EXPECT_FALSE(hidden.child(szName)) << szName;

    // An autosave and an undo snapshot keep the geometry out as well.
    m_leaf.SetState(CNode::c_uiStateValidPosition, true);
    // One query is set at a time and cleared again, so each has to suppress the levels by itself.
    for (bool* pQuery : {&m_sysApp.m_bAutoSaving, &m_sysApp.m_bRestoringSnapshot})
    {
        *pQuery = true;
        std::unique_ptr<OxaMasterXMLInterface> pQuiet = SaveLeaf(m_leaf);
        EXPECT_TRUE(pQuiet->GetCurrentElement().child("Collision"));
        EXPECT_FALSE(pQuiet->GetCurrentElement().child("LODs"));
        *pQuery = false;
    }
    // With both queries off the levels are written again, so their absence above came from the
    // queries and not from the leaf.
    EXPECT_TRUE(SaveLeaf(m_leaf)->GetCurrentElement().child("LODs"));

    // The core's culled element decides over "Culled", and the node's edits are read once.
    m_leaf.SetCulled(true);
    m_rig.Edit(eLeafRecordLeavesSize, 0);
    std::unique_ptr<OxaMasterXMLInterface> pEdited = SaveLeaf(m_leaf);
    // Makes the two culled elements disagree: the core's now says false while the collision part
    // was saved from a culled leaf. The loaded leaf shows which one wins.
    pEdited->GetCurrentElement().child("m_bCulled").text().set("false");
    CLeafNode edited;
    edited.LoadXml(*pEdited);
    EXPECT_FALSE(edited.IsCulled());
    // An edit list read twice would come out at double length.
    EXPECT_EQ(edited.m_aEdits.size(), m_leaf.m_aEdits.size());
    CLeafNode culled;
    // Without a core element the collision part's own flag is what counts, so a file that has
    // nothing else still loads as culled.
    culled.LoadXml(*ParseXmlText("<Node><Collision><Culled>true</Culled></Collision></Node>"));
    EXPECT_TRUE(culled.IsCulled());

    // Levels from a file: the count is bounded by the "LOD" elements, a level outside it is skipped.
    struct SCase
    {
            const char* szCount;
            size_t nRecords;
    };
    // The sample holds three "LOD" elements, for levels 0, 1 and 5; "Other" is not counted. A
    // count of 2 is taken as it is, -3 becomes 0, and 2147483647 is cut to 3, so a damaged count
    // cannot demand a huge list. Level 5 lies outside all three results.
    for (const SCase& s : {SCase{"2", 2}, SCase{"-3", 0}, SCase{"2147483647", 3}})
    {
        CLeafNode read;
        read.LoadXml(*ParseXmlText(std::string("<Node><LODs Count=\"") + s.szCount +
                                   "\"><LOD Level=\"0\"/><Other/><LOD Level=\"1\"/><LOD Level=\"5\"/></LODs></Node>"));
        EXPECT_EQ(read.m_vecLods.size(), s.nRecords) << s.szCount;
        // Levels 0 and 1 have elements; level 2 of the capped count has none and stays without a skin.
        for (size_t nLevel = 0; nLevel < read.m_vecLods.size(); ++nLevel)
            EXPECT_EQ(read.m_vecLods[nLevel].m_pSkin != nullptr, nLevel < 2) << s.szCount << " " << nLevel;
    }
}

// Runs the placement again and again on one leaf. The scripted parent answers the same point and
// the identity frame throughout, so each result follows from the values set just before it. Angle
// comes first, then the floating distance, a saved offset and welding.
TEST_F(LeafNodeTest, PlacementTurnsFloatsAndWelds)
{
    // Angle: a half turn per unit about the frame's first axis.
    struct SAngle
    {
            float fAngle;
            OxaVec3 vecF1;
            OxaVec3 vecF2;
    };
    m_rig.SetFloat(eLeafRecordPlacementAngle, 0.0f);
    // An angle of 0.5 is a quarter turn: the second axis goes from +y to +z and the third from +z
    // to -y. An angle of 1 is a half turn, which negates both. The first axis is the one turned
    // about and stays.
    for (const SAngle& s : {SAngle{0.5f, {0, 0, 1}, {0, -1, 0}}, SAngle{1.0f, {0, -1, 0}, {0, 0, -1}}})
    {
        m_rig.SetFloat(eLeafRecordPlacementAngle, s.fAngle);
        ASSERT_TRUE(m_leaf.ComputePlacement());
        ExpectNear(m_leaf.m_matFrame.GetColumn(0), OxaVec3(1, 0, 0));
        ExpectNear(m_leaf.m_matFrame.GetColumn(1), s.vecF1);
        ExpectNear(m_leaf.m_matFrame.GetColumn(2), s.vecF2);
    }
    // Back to no turn, so the out axis is +z for everything below.
    m_rig.SetFloat(eLeafRecordPlacementAngle, 0.0f);

    // Floating distance: minD + (hi - minD) u^e along F2.
    struct SDistance
    {
            float fMax, fMin, fDistance, fExponent, fExpected;
    };
    // The first case gives 0.5 + 3.5 * 0.5 = 2.25. In the second the maximum 1 is below the
    // minimum 3, so the range is empty and the answer 3. In the last two u is 0: raised to 0 it is
    // 1 and gives the full 4, raised to 1 it is 0 and gives the minimum 0.5.
    for (const SDistance& s : {SDistance{4.0f, 0.5f, 0.5f, 1.0f, 2.25f}, SDistance{1.0f, 3.0f, 0.7f, 2.0f, 3.0f},
                               SDistance{4.0f, 0.5f, 0.0f, 0.0f, 4.0f}, SDistance{4.0f, 0.5f, 0.0f, 1.0f, 0.5f}})
    {
        m_rig.SetFloat(eLeafRecordPlacementMaxDistance, s.fMax);
        m_rig.SetFloat(eLeafRecordPlacementMinDistance, s.fMin);
        m_rig.SetFloat(eLeafRecordPlacementDistance, s.fDistance);
        m_rig.SetFloat(eLeafRecordPlacementExponent, s.fExponent);
        // A negative radius keeps the parent's thickness out of the distance, so the plain formula
        // can be checked.
        m_leaf.m_fAttachRadius = -1.0f;
        ASSERT_TRUE(m_leaf.ComputePlacement());
        ExpectNear(m_leaf.m_vecPosition, m_leaf.m_vecPos + OxaVec3(0, 0, s.fExpected));
        EXPECT_EQ(m_leaf.m_uiLeafFlags & CLeafNode::c_uiLeafAttached, 0);
    }
    // Two placements for the angles and four for the distances: each placement reports once.
    EXPECT_EQ(m_rig.CountReports(CLeafNode::c_nMessageDeprecated), 6u);

    // A saved collision offset is applied once.
    m_leaf.m_vecCollisionOffset = OxaVec3(0.25f, 0.0f, 0.0f);
    // This placement adds the offset to the position and clears it. The original position stays
    // without it, and the next placement lands there again, so repeated computing does not make
    // the leaf drift.
    ASSERT_TRUE(m_leaf.ComputePlacement());
    ExpectNear(m_leaf.m_vecPosition - m_leaf.m_vecOriginalPosition, OxaVec3(0.25f, 0.0f, 0.0f));
    ExpectNear(m_leaf.m_vecCollisionOffset, OxaVec3(0, 0, 0));
    ASSERT_TRUE(m_leaf.ComputePlacement());
    ExpectNear(m_leaf.m_vecPosition, m_leaf.m_vecOriginalPosition);

    // Welding: a miss floats the leaf; a hit with adhesion 0 keeps the frame and takes the hit point.
    m_rig.SetInt(eLeafRecordPlacementWeld, 1);
    m_rig.m_pParent->m_fnRayCast = [](const CScriptedNode&, const OxaVec3&, const OxaVec3&, OxaVec3&) { return false; };
    ASSERT_TRUE(m_leaf.ComputePlacement());
    // The weld point is made before the outcome of the ray is known, so it exists after a miss.
    // The attached flag is what tells a weld from a miss.
    EXPECT_NE(m_leaf.m_pWeldPoint, nullptr);
    EXPECT_EQ(m_leaf.m_uiLeafFlags & CLeafNode::c_uiLeafAttached, 0);
    // The 0.5 is the minimum distance left over from the last floating case, where u was 0 and the
    // exponent 1.
    ExpectNear(m_leaf.m_vecPosition, m_leaf.m_vecPos + OxaVec3(0, 0, 0.5f));
    OxaVec3 vecRayOrigin, vecRayDirection;
    // Records the ray for the checks below and answers a fixed hit. It holds references to this
    // test's locals, so it may be called only while they exist.
    m_rig.m_pParent->m_fnRayCast = [&](const CScriptedNode&, const OxaVec3& vecOrigin, const OxaVec3& vecDirection,
                                       OxaVec3& vecHit) {
        vecRayOrigin = vecOrigin;
        vecRayDirection = vecDirection;
        vecHit = OxaVec3(0.0f, 0.0f, 0.3f);
        return true;
    };
    m_rig.SetFloat(eLeafRecordPlacementSurfaceAdhesion, 0.0f);
    // A large offset, so that a welded leaf which still applied it would be plainly off the hit
    // point. It has to be dropped, not applied and not kept for later.
    m_leaf.m_vecCollisionOffset = OxaVec3(1.0f, 1.0f, 1.0f);
    ASSERT_TRUE(m_leaf.ComputePlacement());
    EXPECT_NE(m_leaf.m_uiLeafFlags & CLeafNode::c_uiLeafAttached, 0);
    ExpectNear(m_leaf.m_vecPosition, OxaVec3(0.0f, 0.0f, 0.3f));
    ExpectNear(m_leaf.m_matFrame.GetColumn(2), OxaVec3(0, 0, 1));
    // The ray starts 4 units out along the out axis and runs back towards the parent, so it meets
    // the surface from outside.
    ExpectNear(vecRayOrigin, m_leaf.m_vecPos + OxaVec3(0, 0, 4.0f));
    ExpectNear(vecRayDirection, OxaVec3(0, 0, -1));
    ExpectNear(m_leaf.m_vecCollisionOffset, OxaVec3(0, 0, 0));
    // Half way toward a surface frame that offers no axes: the frame is the placed one again, made orthonormal.
    m_rig.SetFloat(eLeafRecordPlacementSurfaceAdhesion, 0.5f);
    ASSERT_TRUE(m_leaf.ComputePlacement());
    for (int i = 0; i < 3; ++i)
        ExpectNear(m_leaf.m_matFrame.GetColumn(i), OxaMatrix3().GetColumn(i));
}

// The box has three sources: the card's own size, the chosen mesh, and a mesh id that is not
// found. The generation weight is a separate part at the end and reads the generator's rows.
TEST_F(LeafNodeTest, BoundsAndGenerationWeight)
{
    m_leaf.m_fWidth = 2.0f;
    m_leaf.m_fHeight = 1.0f;
    m_leaf.m_vecPosition = OxaVec3(1.0f, 2.0f, 3.0f);
    m_leaf.UpdateBounds();
    // Half the diagonal of the 2 by 1 card. Used on all three axes, it holds the card whichever
    // way it is turned.
    const float h = 0.5f * std::sqrt(5.0f);
    EXPECT_NEAR(h, 1.118f, 1e-3f);
    ExpectNear(m_leaf.GetBoundingBox().m_vecMin, OxaVec3(1.0f - h, 2.0f - h, 3.0f - h));
    ExpectNear(m_leaf.GetBoundingBox().m_vecMax, OxaVec3(1.0f + h, 2.0f + h, 3.0f + h));
    // A mesh: its first level's farther corner at the larger of width and height.
    std::string strMesh = "leaf mesh";
    CAssets& assets = m_model.GetAssets();
    auto& sMesh = assets.m_asMeshes[static_cast<size_t>(assets.AddMesh(strMesh, -1))];
    sMesh.Lods.assign(1, SMeshLod());
    // A vertex makes the level non-empty. The size is taken from the extents, which are set by
    // hand and do not match the vertex.
    sMesh.Lods[0].Vertices.resize(1);
    sMesh.Lods[0].Extents = OxaBox(OxaVec3(-1.0f, -2.0f, 0.0f), OxaVec3(1.0f, 0.5f, 3.0f));
    m_leaf.SetAuxPrimary(CLeafNode::c_nLeafGeometrySlot, sMesh.ID);
    m_leaf.UpdateBounds();
    // The corners lie about 2.24 and 3.20 from the mesh's origin, so the maximum corner is the
    // farther one. The scale is 2, the larger of width 2 and height 1, which makes the half size
    // about 6.40.
    const float hMesh = 2.0f * OxaVec3(1.0f, 0.5f, 3.0f).Length();
    ExpectNear(m_leaf.GetBoundingBox().m_vecMax, m_leaf.m_vecPosition + OxaVec3(hMesh, hMesh, hMesh));
    // A mesh the library does not hold collapses the box to the leaf's point.
    m_leaf.SetAuxPrimary(CLeafNode::c_nLeafGeometrySlot, 12345);
    m_leaf.UpdateBounds();
    ExpectNear(m_leaf.GetBoundingBox().m_vecMin, m_leaf.m_vecPosition);
    ExpectNear(m_leaf.GetBoundingBox().m_vecMax, m_leaf.m_vecPosition);

    const std::vector<OxaProperty*>& vecProperties = m_rig.m_pGenerator->GetDerivedProperties();
    struct SCase
    {
            float fMax, fMin, fWeight;
    };
    // The three weights fit one plus the spread between maximum and minimum, with a negative
    // spread counted as 0: 1 + 3.5 = 4.5, then 1 + 0 = 1 for the swapped pair, and 1 + 2 = 3 for
    // two negative distances.
    for (const SCase& s : {SCase{4.0f, 0.5f, 4.5f}, SCase{0.5f, 4.0f, 1.0f}, SCase{-1.0f, -3.0f, 3.0f}})
    {
        // Set on the generator's rows, since the weight is worked out from the list passed in and
        // not from the leaf's values.
        m_rig.Curve(eLeafRecordPlacementMaxDistance).m_fValue = s.fMax;
        m_rig.Curve(eLeafRecordPlacementMinDistance).m_fValue = s.fMin;
        EXPECT_FLOAT_EQ(m_leaf.GetGenerationWeight(vecProperties), s.fWeight) << s.fMax << " " << s.fMin;
    }
}

// Whether a leaf is dropped depends on a number x in the range from 0 to 1, mixed from the
// fuzziness and the leaf's size rank, and looked up in the keep curve. The test takes the inputs
// one at a time, first without the size range the rank needs.
TEST_F(LeafNodeTest, LevelOfDetailDrop)
{
    // No basis: rank 1, with the internal error.
    m_rig.Curve(eLeafRecordLodKeep).GetProfileSpline()->SetPreset(4);
    m_rig.SetFloat(eLeafRecordLodPositionInfluence, 1.0f);
    // With no influence of size the rank does not matter, so the missing basis shows in the
    // message and not in the result.
    m_rig.SetFloat(eLeafRecordLodSizeInfluence, 0.0f);
    m_rig.SetFloat(eLeafRecordLodKeep, 0.25f);
    m_rig.SetFloat(eLeafRecordLodFuzziness, 1.3f);
    EXPECT_TRUE(m_leaf.IsDroppedFromLod());
    EXPECT_NE(m_sysApp.GetPrintedText().find("Failed to find LOD basis data for generator"), std::string::npos);

    // The basis of the generator: a flat size curve without variance gives maxSize = minSize (rank 1).
    std::vector<CSplineProperty*> vecCurves;
    // The basis is built from curves alone, so empty entries and rows of other kinds are left out.
    for (OxaProperty* pProperty : m_rig.m_pGenerator->GetDerivedProperties())
        if (pProperty != nullptr && pProperty->IsSplineProperty())
            vecCurves.push_back(static_cast<CSplineProperty*>(pProperty));
    m_rig.Curve(eLeafRecordLeavesSize).m_fVariance = 0.0f;
    m_leaf.BuildLodBasis(m_rig.m_pGenerator.get(), vecCurves);
    // Building again updates this same record, and the pointer is read after the second build.
    // Code that holds a basis depends on that.
    const SLodBasis* pBasis = m_leaf.GetLodBasis(m_rig.m_pGenerator.get());
    ASSERT_NE(pBasis, nullptr);
    EXPECT_FLOAT_EQ(pBasis->m_fLeafMaxSize, pBasis->m_fLeafMinSize);
    m_rig.Curve(eLeafRecordLeavesSize).m_fVariance = 0.5f;
    m_leaf.BuildLodBasis(m_rig.m_pGenerator.get(), vecCurves);
    // The limits are the size 4 plus and minus the variance 0.5. They span exactly 1, which keeps
    // the ranks in the cases below easy to work out.
    EXPECT_FLOAT_EQ(pBasis->m_fLeafMaxSize, 4.5f);
    EXPECT_FLOAT_EQ(pBasis->m_fLeafMinSize, 3.5f);

    // Keep curve c(x) = x with c0 = 0 and k = 0.25: dropped when x < 0.75. With p = 1 and z = 0, fuzziness 1.3
    // gives x = 0.3 and 1.8 gives 0.8; with p = 0 and z = 1, x is the rank: 0.9 for a leaf of 3.6, 0.1 for 4.4,
    // and the smallest leaf's 1 wraps to 0.
    struct SCase
    {
            float fPosition, fSizeInfluence, fFuzziness, fSize;
            bool bDropped;
    };
    // The rank is the distance from the largest size over the span: (4.5 - 3.6) / 1 = 0.9, so
    // large leaves rank low and are dropped first here. Against the threshold 0.75, the values
    // 0.3, 0.1 and the wrapped 0 are dropped, while 0.8 and 0.9 stay.
    for (const SCase& s : {SCase{1.0f, 0.0f, 1.3f, 4.0f, true}, SCase{1.0f, 0.0f, 1.8f, 4.0f, false},
                           SCase{0.0f, 1.0f, 0.0f, 3.6f, false}, SCase{0.0f, 1.0f, 0.0f, 4.4f, true},
                           SCase{0.0f, 1.0f, 0.0f, 3.5f, true}})
    {
        m_rig.SetFloat(eLeafRecordLodPositionInfluence, s.fPosition);
        m_rig.SetFloat(eLeafRecordLodSizeInfluence, s.fSizeInfluence);
        m_rig.SetFloat(eLeafRecordLodFuzziness, s.fFuzziness);
        m_rig.SetFloat(eLeafRecordLeavesSize, s.fSize);
        EXPECT_EQ(m_leaf.IsDroppedFromLod(), s.bDropped) << s.fPosition << " " << s.fFuzziness << " " << s.fSize;
    }
    // A keep curve from 0.5 at 0 down to 0 at 1: at x = 0.5 it is 0.25 and the threshold (1 - k) (1 - c0) = 0.375.
    SetPresetCurve(PresetProfile(m_rig.Curve(eLeafRecordLodKeep)), {{0, 0.5f, 1, -0.5f, 0}, {1, 0, 1, -0.5f, 0}});
    // Back to the fuzziness alone, since the last case above left the size in charge.
    m_rig.SetFloat(eLeafRecordLodPositionInfluence, 1.0f);
    m_rig.SetFloat(eLeafRecordLodSizeInfluence, 0.0f);
    m_rig.SetFloat(eLeafRecordLodFuzziness, 0.5f);
    EXPECT_TRUE(m_leaf.IsDroppedFromLod());
    // At x = 0.1 the curve is still at about 0.45, above the threshold 0.375, so the leaf stays.
    // On a falling curve it is the low values that are kept, the reverse of the cases above.
    m_rig.SetFloat(eLeafRecordLodFuzziness, 0.1f);
    EXPECT_FALSE(m_leaf.IsDroppedFromLod());
    // "Keep override" set to "True" on the node keeps it.
    m_rig.SetFloat(eLeafRecordLodFuzziness, 1.3f);
    m_rig.SetFloat(eLeafRecordLodPositionInfluence, 1.0f);
    m_rig.SetFloat(eLeafRecordLodSizeInfluence, 0.0f);
    // The fuzziness 1.3 wraps to 0.3, where the curve gives about 0.35. That is still below 0.375,
    // so the leaf would be dropped without the override, and the override alone decides.
    m_rig.Edit(eLeafRecordLodKeepOverride, 1);
    EXPECT_FALSE(m_leaf.IsDroppedFromLod());
}

// Follows one leaf through a sequence of moves and restores. Each step starts from the positions
// the one before it left, so a step put in between changes what the later ones see.
TEST_F(LeafNodeTest, CollisionSphereMoveAndRestore)
{
    m_leaf.m_fWidth = 1.5f;
    m_leaf.m_vecPosition = OxaVec3(1.0f, 0.0f, 0.0f);
    m_leaf.m_vecOriginalPosition = OxaVec3(0.0f, 2.0f, 0.0f);
    OxaVec3 vecCentre;
    EXPECT_FLOAT_EQ(m_leaf.GetLeafSize(false, false, vecCentre), 0.5f);
    ExpectNear(vecCentre, m_leaf.m_vecPosition);
    // The first argument picks the original position as the centre in place of the current one, so
    // a spread can start from where the leaf was placed.
    m_leaf.GetLeafSize(true, false, vecCentre);
    ExpectNear(vecCentre, m_leaf.m_vecOriginalPosition);
    // From geometry: none without a skin; with one, the mean of the vertices (anchor-relative ones moved).
    m_leaf.m_vecLods.resize(1);
    // The level exists but has no skin, so there is nothing to measure: the size is 0 and the
    // centre the origin.
    EXPECT_FLOAT_EQ(m_leaf.GetLeafSize(false, true, vecCentre), 0.0f);
    ExpectNear(vecCentre, OxaVec3(0, 0, 0));
    CSkin* pSkin = m_leaf.m_vecLods[0].m_pSkin = new CSkin();
    pSkin->SetVertexCount(2);
    pSkin->m_pVertices[0].in_vPosition = OxaVec4(-1.0f, 0.0f, 0.0f, 0.0f);
    pSkin->m_pVertices[1].in_vPosition = OxaVec4(1.0f, 0.0f, 0.0f, 0.0f);
    pSkin->m_uiNumVertices = 2;
    pSkin->m_vecAnchor = OxaVec3(0.0f, 0.0f, 5.0f);
    pSkin->m_uiFlags |= SKIN_FLAG_RELATIVE_TO_ANCHOR;
    // The mean of the two vertices is the origin, moved by the anchor to z = 5. Both lie 1 away
    // from it, hence the size 1.
    EXPECT_FLOAT_EQ(m_leaf.GetLeafSize(false, true, vecCentre), 1.0f);
    ExpectNear(vecCentre, OxaVec3(0, 0, 5.0f));

    // A move to the origin stays off it; the skins follow the leaf.
    m_leaf.m_vecPosition = m_leaf.m_vecOriginalPosition;
    m_leaf.ApplyLeafCulling(OxaVec3(0.0f, 0.0f, 0.0f));
    // The exact origin is replaced by a point 0.0001 above it, so a position of all zeros does not
    // come out of a move.
    ExpectNear(m_leaf.m_vecPosition, OxaVec3(0.0f, 0.0f, 0.0001f), 0.0f);
    // The offset runs from the original position to the requested point, not to the raised one:
    // the tolerance of 0.00001 would not admit the extra 0.0001 in z.
    ExpectNear(m_leaf.m_vecCollisionOffset, OxaVec3(0.0f, -2.0f, 0.0f));
    ExpectNear(pSkin->m_vecAnchor, m_leaf.m_vecPosition, 0.0f);
    // The anchor now equals the leaf's position and the flag is gone, so a reader of this skin no
    // longer adds the anchor to its vertices.
    EXPECT_EQ(pSkin->m_uiFlags & SKIN_FLAG_RELATIVE_TO_ANCHOR, 0);
    const OxaVec3 vecMoved = m_leaf.ApplyLeafCulling(OxaVec3(3.0f, 0.0f, 0.0f));
    ExpectNear(vecMoved, OxaVec3(3.0f, 0.0f, 0.0f), 0.0f);
    m_leaf.ResetCollisionSpread();
    // The tolerance 0 asks for the stored original itself, with no trace of the two moves.
    ExpectNear(m_leaf.m_vecPosition, m_leaf.m_vecOriginalPosition, 0.0f);
    ExpectNear(m_leaf.m_vecCollisionOffset, OxaVec3(0, 0, 0), 0.0f);
    ExpectNear(pSkin->m_vecAnchor, m_leaf.m_vecOriginalPosition, 0.0f);

    // "Ignore spread" blocks the restore only.
    m_rig.SetInt(eLeafRecordPlacementIgnoreSpread, 1);
    // The move still happens with the spread ignored. What fails is the reset that follows it, so
    // the leaf stays at 3.
    m_leaf.ApplyLeafCulling(OxaVec3(3.0f, 0.0f, 0.0f));
    m_leaf.ResetCollisionSpread();
    ExpectNear(m_leaf.m_vecPosition, OxaVec3(3.0f, 0.0f, 0.0f), 0.0f);
    m_rig.SetInt(eLeafRecordPlacementIgnoreSpread, 0);
    // With the flag off again the same reset works, which leaves the leaf at its original
    // position.
    m_leaf.ResetCollisionSpread();

    // A welded, an edited or a trimmed leaf never moves.
    for (int nCase = 0; nCase < 5; ++nCase)
    {
        // A fresh leaf for each case, so exactly one condition is set at a time and each has to
        // block the move alone: the weld flag, an edit, a trim style, a distance along the sampled
        // spine, or a pending trim.
        CLeafNode leaf;
        leaf.m_vecPosition = OxaVec3(1.0f, 1.0f, 1.0f);
        if (nCase == 0)
            leaf.m_uiLeafFlags |= CLeafNode::c_uiLeafAttached;
        else if (nCase == 1)
            leaf.m_aEdits.emplace_back();
        else
        {
            leaf.m_pEditData = new SNodeEditData();
            if (nCase == 2)
                leaf.m_pEditData->nTrimStyle = 3;
            else if (nCase == 3)
                leaf.m_pEditData->m_fDistanceAlongSampledSpine = 2.0f;
            else
                leaf.m_pEditData->fPendingTrim = 0.5f;
        }
        // The answer is the requested point even though the leaf did not move, so a caller cannot
        // tell from it whether the move was made. The position and the empty offset are what show
        // it.
        ExpectNear(leaf.ApplyLeafCulling(OxaVec3(5.0f, 5.0f, 5.0f)), OxaVec3(5.0f, 5.0f, 5.0f), 0.0f);
        ExpectNear(leaf.m_vecPosition, OxaVec3(1.0f, 1.0f, 1.0f), 0.0f);
        ExpectNear(leaf.m_vecCollisionOffset, OxaVec3(0, 0, 0), 0.0f);
    }

    // The scalars and the culled state.
    m_rig.SetFloat(eLeafRecordPlacementCullScalar, 0.25f);
    m_rig.SetFloat(eLeafRecordPlacementSpreadScalar, 2.0f);
    EXPECT_FLOAT_EQ(m_leaf.GetCollisionCullScalar(), 0.25f);
    EXPECT_FLOAT_EQ(m_leaf.GetCollisionSpreadScalar(), 2.0f);
    m_leaf.SetCulled(true);
    EXPECT_TRUE(m_leaf.IsCulled());
    m_leaf.SetCulled(false);
    EXPECT_FALSE(m_leaf.IsCulled());
}

// Three ways of resetting rows of the generator, each preceded by values that differ from the
// expected ones, so that a call which does nothing would fail.
TEST_F(LeafNodeTest, WindPresetsAndLightmapReset)
{
    const std::vector<OxaProperty*>& vecProperties = m_rig.m_pGenerator->GetDerivedProperties();
    CSplineProperty& scalar = m_rig.Curve(eLeafRecordWindScalar);
    OxaProperty& group = m_rig.Row(eLeafRecordWindGroup);
    // Above level 2 only the scalar changes, to 0.
    group.SetInt(1);
    // Level 3 lies above the limit, so the group has to keep the 1 set before it.
    m_leaf.SetupWindDefaults(vecProperties, 3, false);
    EXPECT_FLOAT_EQ(scalar.m_fValue, 0.0f);
    EXPECT_EQ(group.GetClampedInt(), 1);
    // Level 1: the group takes it, clamped, and the scalar's profile is flat at 1.
    scalar.m_fValue = 1.0f;
    // Level 0 moves the group away from 1, so that the next call is seen to set it.
    m_leaf.SetupWindDefaults(vecProperties, 0, false);
    EXPECT_EQ(group.GetClampedInt(), 0);
    // Taken before level 1 is applied. The later check that it was not 1 shows that the flat
    // profile came from that call and was not there already.
    const float fProfileStart = scalar.GetProfileSpline()->Evaluate(nullptr, 0.0f);
    m_leaf.SetupWindDefaults(vecProperties, 1, false);
    EXPECT_EQ(group.GetClampedInt(), 1);
    EXPECT_NEAR(scalar.GetProfileSpline()->Evaluate(nullptr, 0.0f), 1.0f, 1e-4f);
    EXPECT_NEAR(scalar.GetProfileSpline()->Evaluate(nullptr, 0.5f), 1.0f, 1e-4f);
    EXPECT_NE(fProfileStart, 1.0f);
    // Level 1 replaces the profile and leaves the value at 1.
    EXPECT_FLOAT_EQ(scalar.m_fValue, 1.0f);

    // The wind type's reset: value 1, variance 0, the profile rising from 0 to 1.
    scalar.m_fValue = 3.0f;
    scalar.m_fVariance = 0.5f;
    // Takes no list of rows: it reaches the wind scalar through the leaf's generator, so it needs
    // a leaf that has one.
    m_leaf.ApplyWindType(0);
    EXPECT_FLOAT_EQ(scalar.m_fValue, 1.0f);
    EXPECT_FLOAT_EQ(scalar.m_fVariance, 0.0f);
    EXPECT_NEAR(scalar.GetProfileSpline()->Evaluate(nullptr, 0.0f), 0.0f, 1e-4f);
    EXPECT_NEAR(scalar.GetProfileSpline()->Evaluate(nullptr, 1.0f), 1.0f, 1e-4f);

    // The lightmap weight back to 0.
    m_rig.Curve(eLeafRecordLightmapWeight).m_fValue = 2.0f;
    // Works on the list passed in and sets the value back to 0, whatever it was before.
    m_leaf.ResetLightmapWeightProperty(vecProperties);
    EXPECT_FLOAT_EQ(m_rig.Curve(eLeafRecordLightmapWeight).m_fValue, 0.0f);
}

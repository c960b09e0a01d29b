// The generator's asset choices follow the asset library: material, mesh, cut-out mesh, roughness and mask
// options and fallbacks, the drops onto generators, the collection switches and the season materials of a node.
#include "GeneratorGroupSysApp.h"
#include "ScriptedNode.h"
#include "assets/Assets.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchNode.h"
#include "nodes/SpineNode/SpineNode.h"
#include "nodes/StitchNode/StitchNode.h"
#include "nodes/SubDivNode/SubDivNode.h"
#include "nodes/core/NodeEdit.h"
#include "nodes/core/NodePropertyValue.h"
#include "nodes/core/PropertyRecord.h"
#include "nodes/core/SeasonMaterialLookup.h"
#include "oxacommon/MessageCollector.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/OxaMultiProperty.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/RandomTable.h"
#include "oxacommon/SplineProperty.h"
#include "oxacommon/UvPatchProperty.h"

#include <gtest/gtest.h>
#include <omp.h>

namespace
{
enum EAssetChoiceRecord
{
    eChoiceMaterial,  // plain material choice
    eChoiceMaterials, // group: Material, Weight, UV patch
    eChoiceCutouts,   // group: Material, Mesh, Weight
    eChoiceLeafMeshes, // group: Geometry, Material, Weight
    eChoiceMesh,      // plain mesh choice offering "Simple leaf" and "Inherited"
    eChoiceRoughness, // roughness map choice
    eChoiceRecordCount
};

SPropertyRecord AssetChoiceRecord(const char* szName, std::initializer_list<int> listFlags)
{
    SPropertyRecord sRecord;
    sRecord.m_strName = szName;
    sRecord.m_eType = OxaProperty::eTypeInteger;
    for (int nFlag : listFlags)
        sRecord.m_sFlags.Set(nFlag, true);
    return sRecord;
}

std::vector<SPropertyRecord> AssetChoiceRecords()
{
    return {AssetChoiceRecord("Material", {8}),
            AssetChoiceRecord("Materials", {8, 9, 36}),
            AssetChoiceRecord("Cutouts", {8, 9, 34}),
            AssetChoiceRecord("Leaf meshes", {8, 9, 10}),
            AssetChoiceRecord("Mesh", {8, 10, 12, 28}),
            AssetChoiceRecord("Roughness", {13})};
}

class CInheritingScriptedNode : public CScriptedNode
{
    public:
        using CScriptedNode::CScriptedNode;
        bool CanInheritMaterial() const override { return true; }
};

// A node with a season, a dropped flag and one seed cursor, for the season lookups.
class CSeasonScriptedNode : public CScriptedNode
{
    public:
        using CScriptedNode::CScriptedNode;
        float GetSeasonPosition(bool& bFallen, bool& bDropped) const override
        {
            bFallen = m_bFallen;
            bDropped = m_bDropped;
            return m_fSeason;
        }
        int32_t* GetSeedCursor(int nSeed) override { return nSeed == 0 ? &m_nCursor : nullptr; }
        float m_fSeason = 0.0f;
        bool m_bFallen = false;
        bool m_bDropped = false;
        int32_t m_nCursor = 55;
};

std::vector<SAssetEntry> AssetChoiceList(std::initializer_list<std::pair<const char*, int>> listAssets)
{
    std::vector<SAssetEntry> vecList;
    for (const auto& [szName, nId] : listAssets)
        vecList.push_back({szName, nId});
    return vecList;
}

std::vector<std::string> AssetChoiceTexts(const OxaProperty* pProperty)
{
    std::vector<std::string> vecTexts;
    std::vector<int> vecValues;
    pProperty->GetComboLists(vecTexts, vecValues);
    return vecTexts;
}

std::vector<int> AssetChoiceValues(const OxaProperty* pProperty)
{
    std::vector<std::string> vecTexts;
    std::vector<int> vecValues;
    pProperty->GetComboLists(vecTexts, vecValues);
    return vecValues;
}

class GeneratorAssetChoicesTest : public ::testing::Test
{
    protected:
        GeneratorAssetChoicesTest()
        {
            CScriptedNode::ResetTemplate();
            std::vector<int> vecOrder(eChoiceRecordCount);
            for (int i = 0; i < eChoiceRecordCount; ++i)
                vecOrder[static_cast<size_t>(i)] = i;
            CScriptedNode::DeclareTemplate({}, AssetChoiceRecords(), vecOrder);
            m_template.BuildPropertyTemplate();
        }
        ~GeneratorAssetChoicesTest() override { CScriptedNode::ResetTemplate(); }

        OxaMultiProperty& Group(CGenerator& generator, int nRecord)
        {
            return *static_cast<OxaMultiProperty*>(generator.GetDerivedProperties()[static_cast<size_t>(nRecord)]);
        }
        OxaProperty* Plain(CGenerator& generator, int nRecord)
        {
            return generator.GetDerivedProperties()[static_cast<size_t>(nRecord)];
        }
        // Replaces the group's entries (a new group has one) by entries whose column nColumn holds the values.
        void SetEntries(OxaMultiProperty& group, int nColumn, std::initializer_list<int> listValues)
        {
            while (group.GetEntryCount() > 0)
                group.RemoveEntry(-1);
            for (int nValue : listValues)
            {
                ASSERT_NE(group.AppendEntry(), nullptr);
                group.GetChildProperty(group.GetEntryCount() - 1, nColumn)->SetInt(nValue);
            }
        }
        int Value(OxaMultiProperty& group, int nEntry, int nColumn)
        {
            return group.GetChildProperty(nEntry, nColumn)->GetStoredClampedInt();
        }
        int AddLibraryMaterial(const char* szName, int nId)
        {
            std::string strName = szName;
            return m_model.GetAssets().m_asMaterials[static_cast<size_t>(m_model.GetAssets().AddMaterial(strName, nId))].ID;
        }
        CAssets::SMaterial& LibraryMaterial(int nId) { return *m_model.GetAssets().FindMaterial(nId); }
        void AddLibraryMesh(const char* szName, int nId)
        {
            std::string strName = szName;
            m_model.GetAssets().AddMesh(strName, nId);
        }

        CGeneratorGroupSysApp m_sysApp;
        CSysAppScope m_sysAppScope{m_sysApp};
        CTreeModel m_model;
        CScriptedNode m_template{"template"};
        CInheritingScriptedNode m_inheritingTemplate{"branch-like template"};
};
} // namespace

TEST_F(GeneratorAssetChoicesTest, MaterialOptionsStartWithTheTemplatesSpecialEntry)
{
    EXPECT_TRUE(CBranchNode().CanInheritMaterial());
    EXPECT_TRUE(CSpineNode().CanInheritMaterial());
    EXPECT_TRUE(CStitchNode().CanInheritMaterial());
    EXPECT_TRUE(CSubDivNode().CanInheritMaterial());
    EXPECT_FALSE(m_template.CanInheritMaterial());

    const std::vector<SAssetEntry> vecMaterials = AssetChoiceList({{"Bark", 3}, {"Moss", 4}});
    CGenerator plain(&m_model, &m_template);
    CGenerator inheriting(&m_model, &m_inheritingTemplate);
    plain.UpdateMaterialProperties(vecMaterials);
    inheriting.UpdateMaterialProperties(vecMaterials);
    EXPECT_EQ(AssetChoiceTexts(Plain(plain, eChoiceMaterial)), (std::vector<std::string>{"None", "Bark", "Moss"}));
    EXPECT_EQ(AssetChoiceValues(Plain(plain, eChoiceMaterial)), (std::vector<int>{0, 3, 4}));
    EXPECT_EQ(AssetChoiceTexts(Plain(inheriting, eChoiceMaterial)),
              (std::vector<std::string>{"Inherited", "Bark", "Moss"}));

    // Any rule-script text makes the options show the IDs the script names materials by.
    m_model.m_cRuleScript.m_strScript = "-- rules";
    plain.UpdateMaterialProperties(vecMaterials);
    EXPECT_EQ(AssetChoiceTexts(Plain(plain, eChoiceMaterial)),
              (std::vector<std::string>{"None", "Bark - index 3", "Moss - index 4"}));
    // A group's Material column offers the same list to its entries, new ones too.
    OxaMultiProperty& group = Group(plain, eChoiceMaterials);
    ASSERT_NE(group.AppendEntry(), nullptr);
    EXPECT_EQ(AssetChoiceTexts(group.GetChildProperty(0, 0)),
              (std::vector<std::string>{"None", "Bark - index 3", "Moss - index 4"}));
}

TEST_F(GeneratorAssetChoicesTest, DeletedMaterialResetsOnlyTheChoicesThatNamedIt)
{
    CGenerator generator(&m_model, &m_template);
    OxaMultiProperty& group = Group(generator, eChoiceMaterials);
    SetEntries(group, 0, {5, 7, 9, 0});
    Plain(generator, eChoiceMaterial)->SetInt(7);
    generator.UpdateMaterialProperties(AssetChoiceList({{"A", 5}, {"B", 7}, {"C", 9}}));
    EXPECT_EQ(Value(group, 1, 0), 7);

    generator.UpdateMaterialProperties(AssetChoiceList({{"A", 5}, {"C", 9}}));
    EXPECT_EQ(Value(group, 0, 0), 5);
    EXPECT_EQ(Value(group, 1, 0), 0);
    EXPECT_EQ(Value(group, 2, 0), 9);
    EXPECT_EQ(Value(group, 3, 0), 0);
    EXPECT_EQ(Plain(generator, eChoiceMaterial)->GetStoredClampedInt(), 0);
    // The UV patch of each entry learns its entry's material.
    EXPECT_EQ(static_cast<CUvPatchProperty*>(group.GetChildProperty(2, 2))->m_nMaterialId, 9);
    EXPECT_TRUE(m_sysApp.GetPrintedText().empty()) << m_sysApp.GetPrintedText();
}

TEST_F(GeneratorAssetChoicesTest, RecordsOutOfStepWithTheDerivedPropertiesChangeNothing)
{
    m_template.GetPropertyOrder().push_back(0);
    CGenerator generator(&m_model, &m_template);
    ASSERT_TRUE(generator.GetDerivedProperties().empty());
    m_sysApp.Clear();
    const std::vector<SAssetEntry> vecList = AssetChoiceList({{"A", 5}});
    generator.UpdateMaterialProperties(vecList);
    generator.UpdateRoughnessProperties(vecList);
    generator.UpdateMeshAssetProperty(vecList);
    generator.UpdateMaskProperties(vecList);
    const std::string strMessage = "<error>[INTERNAL ERROR - '" + generator.GetName() +
                                   "']Property records do not match derived properties, computing for this "
                                   "generator disabled.\n";
    EXPECT_EQ(m_sysApp.GetPrints(), std::vector<std::string>(4, strMessage));
}

TEST_F(GeneratorAssetChoicesTest, MeshChoicesKeepTheirSpecialEntriesAndDropUnknownMeshes)
{
    CGenerator generator(&m_model, &m_template);
    OxaProperty* pMesh = Plain(generator, eChoiceMesh);
    OxaMultiProperty& leaves = Group(generator, eChoiceLeafMeshes);
    SetEntries(leaves, 0, {-3, 41, 77});
    const std::vector<SAssetEntry> vecMeshes = AssetChoiceList({{"Leaf", 41}, {"Twig", 77}});
    generator.UpdateMeshAssetProperty(vecMeshes);
    EXPECT_EQ(AssetChoiceTexts(pMesh), (std::vector<std::string>{"None", "Inherited", "Simple leaf", "Leaf", "Twig"}));
    EXPECT_EQ(AssetChoiceValues(pMesh), (std::vector<int>{0, -2, -3, 41, 77}));
    EXPECT_EQ(AssetChoiceTexts(leaves.GetChildProperty(0, 0)), (std::vector<std::string>{"None", "Leaf", "Twig"}));

    for (int nValue : {-3, -2, 77})
    {
        pMesh->SetInt(nValue);
        generator.UpdateMeshAssetProperty(AssetChoiceList({{"Leaf", 41}}));
        EXPECT_EQ(pMesh->GetStoredClampedInt(), nValue == 77 ? 0 : nValue) << nValue;
    }
    EXPECT_EQ(Value(leaves, 0, 0), -3);
    EXPECT_EQ(Value(leaves, 1, 0), 41);
    EXPECT_EQ(Value(leaves, 2, 0), 0);
}

TEST_F(GeneratorAssetChoicesTest, CutoutMeshChoicesFollowTheEntrysMaterial)
{
    AddLibraryMesh("Cut primary", 620);
    AddLibraryMesh("Cut extra", 621);
    const int nLeaf = AddLibraryMaterial("Leaf", 610);
    const int nBare = AddLibraryMaterial("Bare", 611);
    LibraryMaterial(nLeaf).CutoutMeshID = 620;
    LibraryMaterial(nLeaf).SupplementalCutoutMeshIDs = {621, 699}; // 699 is no mesh of the library
    CGenerator generator(&m_model, &m_template);
    OxaMultiProperty& group = Group(generator, eChoiceCutouts);
    SetEntries(group, 0, {nLeaf, nLeaf, nBare, nLeaf});
    group.GetChildProperty(0, 1)->SetInt(-8);
    group.GetChildProperty(1, 1)->SetInt(621);
    group.GetChildProperty(2, 1)->SetInt(621);
    group.GetChildProperty(3, 1)->SetInt(-9);

    std::vector<SAssetEntry> vecMeshes;
    m_model.GetAssets().GetMeshNames(vecMeshes);
    generator.UpdateMeshAssetProperty(vecMeshes);
    EXPECT_EQ(AssetChoiceTexts(group.GetChildProperty(0, 1)),
              (std::vector<std::string>{"Any", "Primary", "Not the primary", "Cut primary", "Cut extra"}));
    EXPECT_EQ(AssetChoiceValues(group.GetChildProperty(2, 1)), (std::vector<int>{-10, -9, -8}));
    // "Not the primary" stays for any material; a supplemental mesh only while the entry's material lists it.
    EXPECT_EQ(Value(group, 0, 1), -8);
    EXPECT_EQ(Value(group, 1, 1), 621);
    EXPECT_EQ(Value(group, 2, 0), 0);
    EXPECT_EQ(Value(group, 2, 1), -10);

    LibraryMaterial(nLeaf).SupplementalCutoutMeshIDs.clear();
    // While objects are pasted the entries keep their choices.
    m_sysApp.m_bPasting = true;
    generator.UpdateManyMeshAssetProperty(&group, false);
    EXPECT_EQ(Value(group, 1, 1), 621);
    m_sysApp.m_bPasting = false;
    generator.UpdateManyMeshAssetProperty(&group, true);
    EXPECT_EQ(Value(group, 1, 0), nLeaf);
    EXPECT_EQ(Value(group, 1, 1), -10);
    EXPECT_EQ(Value(group, 3, 1), -9);

    m_sysApp.Clear();
    generator.UpdateManyMeshAssetProperty(Plain(generator, eChoiceMaterial), false);
    EXPECT_EQ(m_sysApp.GetPrints(),
              std::vector<std::string>{"<error> INTERNAL ERROR: multi mesh associated with standard property\n"});
}

TEST_F(GeneratorAssetChoicesTest, RoughnessAndMaskChoicesFallBackToTheirDefaults)
{
    CGenerator generator(&m_model, &m_template);
    OxaProperty* pRoughness = Plain(generator, eChoiceRoughness);
    const std::vector<SAssetEntry> vecMaps = AssetChoiceList({{"Bumps", 12}});
    for (const auto& [nValue, nExpected] : {std::pair{12, 12}, std::pair{-3, -3}, std::pair{13, -2}, std::pair{-2, -2}})
    {
        pRoughness->SetInt(nValue);
        generator.UpdateRoughnessProperties(vecMaps);
        EXPECT_EQ(pRoughness->GetStoredClampedInt(), nExpected) << nValue;
    }
    EXPECT_EQ(AssetChoiceTexts(pRoughness), (std::vector<std::string>{"Noise", "Material", "Bumps"}));

    ASSERT_NE(generator.m_pMasks, nullptr);
    SetEntries(*generator.m_pMasks, 0, {4, 8, -1});
    generator.UpdateMaskProperties(AssetChoiceList({{"Ground", 4}}));
    EXPECT_EQ(AssetChoiceTexts(generator.m_pMasks->GetChildProperty(0, 0)),
              (std::vector<std::string>{"None", "Ground"}));
    std::vector<int> vecMasks{99};
    generator.GetMaskIndices(vecMasks);
    EXPECT_EQ(vecMasks, (std::vector<int>{99, 4, -1, -1}));
}

TEST_F(GeneratorAssetChoicesTest, AMaskRefreshOfTheModelOffersTheLibrarysMasksToItsGenerators)
{
    CGenerator generator(&m_model, &m_template);
    ASSERT_NE(generator.m_pMasks, nullptr);
    SetEntries(*generator.m_pMasks, 0, {4});
    // The library's own "Terrain" and one more.
    std::string strName = "Ground";
    m_model.GetAssets().AddMask(strName, 4);
    // The model's list may hold a gap where a generator was removed.
    const std::vector<CGenerator*> vecBefore = m_model.m_vecGenerators;
    m_model.m_vecGenerators.push_back(nullptr);
    m_model.m_vecGenerators.push_back(&generator);
    m_model.RefreshMaskReferences();
    m_model.m_vecGenerators = vecBefore;
    EXPECT_EQ(AssetChoiceTexts(generator.m_pMasks->GetChildProperty(0, 0)),
              (std::vector<std::string>{"None", "Terrain", "Ground"}));
    EXPECT_EQ(Value(*generator.m_pMasks, 0, 0), 4);
}

TEST_F(GeneratorAssetChoicesTest, MaterialDropsChooseTheirEntries)
{
    struct SCase
    {
            const char* m_szName;
            bool m_bSelected;
            bool m_bAlt;
            bool m_bAllEntries;
            int m_nOldId;
            std::vector<int> m_vecExpected;
    };
    const SCase aCases[] = {
        {"unselected fills the unset entries", false, false, false, 7, {5, 9}},
        {"selected fills every entry", true, false, false, 7, {9, 9}},
        {"the old material is replaced", false, false, false, 5, {9, 0}},
        {"all entries", false, false, true, 7, {9, 9}},
        {"Alt appends", false, true, false, 5, {5, 0, 9}},
    };
    for (const SCase& sCase : aCases)
    {
        CGenerator generator(&m_model, &m_template);
        OxaMultiProperty& group = Group(generator, eChoiceMaterials);
        SetEntries(group, 0, {5, 0});
        generator.SetSelected(sCase.m_bSelected);
        m_sysApp.m_bAltDown = sCase.m_bAlt;
        generator.AssignMaterial(sCase.m_nOldId, 9, eChoiceMaterials, sCase.m_bAllEntries, false);
        std::vector<int> vecValues;
        for (int e = 0; e < group.GetEntryCount(); ++e)
            vecValues.push_back(Value(group, e, 0));
        EXPECT_EQ(vecValues, sCase.m_vecExpected) << sCase.m_szName;
    }
    m_sysApp.m_bAltDown = false;

    // An empty group, or a new entry asked for, gets a new entry.
    CGenerator generator(&m_model, &m_template);
    OxaMultiProperty& leaves = Group(generator, eChoiceLeafMeshes);
    generator.AssignMaterial(0, 9, eChoiceLeafMeshes, false, false);
    generator.AssignMaterial(9, 9, eChoiceLeafMeshes, false, true);
    ASSERT_EQ(leaves.GetEntryCount(), 2);
    EXPECT_EQ(Value(leaves, 1, 1), 9);

    m_sysApp.Clear();
    generator.AssignMaterial(0, 9, eChoiceRecordCount, false, false);
    generator.AssignMaterial(0, 9, -1, false, false);
    EXPECT_TRUE(m_sysApp.GetPrints().empty());
    generator.AssignMaterial(0, 9, eChoiceMaterial, false, false);
    EXPECT_EQ(m_sysApp.GetPrints(), std::vector<std::string>{"<error>[INTERNAL ERROR - '" + generator.GetName() +
                                                             "'] property index 0 should be a multiproperty but "
                                                             "isn't.\n"});
}

TEST_F(GeneratorAssetChoicesTest, DroppedMeshesAndValuesRecomputeTheGenerator)
{
    CGenerator generator(&m_model, &m_template);
    OxaMultiProperty& leaves = Group(generator, eChoiceLeafMeshes);
    SetEntries(leaves, 0, {41, 41, 42});
    leaves.GetChildProperty(0, 1)->SetInt(3);
    leaves.GetChildProperty(1, 1)->SetInt(4);
    CScriptedNode node("node");
    generator.AddNode(&node);
    node.SetState(CNode::c_uiStateGeometryDirty, false);
    generator.m_sMessageCollector.m_vecMergedMessages.resize(1);
    generator.m_bGeometryChanged = false;

    generator.AssignMeshAsset(4, 41, 50, eChoiceLeafMeshes, false, false);
    EXPECT_EQ(Value(leaves, 0, 0), 41);
    EXPECT_EQ(Value(leaves, 1, 0), 50);
    EXPECT_EQ(Value(leaves, 2, 0), 42);
    // The drop is calculated at once: messages go and the visible nodes recompute.
    EXPECT_FALSE(generator.IsDirty());
    EXPECT_TRUE(generator.m_sMessageCollector.m_vecMergedMessages.empty());
    EXPECT_TRUE(generator.m_bGeometryChanged);
    EXPECT_TRUE(node.TestState(CNode::c_uiStateGeometryDirty));

    generator.AssignMeshAsset(0, -1, 60, eChoiceLeafMeshes, false, false);
    EXPECT_EQ(Value(leaves, 2, 0), 60);
    m_sysApp.m_bAltDown = true;
    generator.AssignMeshAsset(0, 60, 70, eChoiceLeafMeshes, false, false);
    m_sysApp.m_bAltDown = false;
    ASSERT_EQ(leaves.GetEntryCount(), 4);
    EXPECT_EQ(Value(leaves, 3, 0), 70);

    node.SetState(CNode::c_uiStateGeometryDirty, false);
    generator.SetPropertyIntByIndex(12, eChoiceRoughness);
    EXPECT_EQ(Plain(generator, eChoiceRoughness)->GetStoredClampedInt(), 12);
    EXPECT_TRUE(node.TestState(CNode::c_uiStateGeometryDirty));
    generator.SetPropertyIntByIndex(12, eChoiceRecordCount);
}

TEST_F(GeneratorAssetChoicesTest, DroppedMaskIsAnUndoableNewEntry)
{
    CGenerator generator(&m_model, &m_template);
    generator.AddMask(4);
    ASSERT_EQ(generator.m_pMasks->GetEntryCount(), 1);
    EXPECT_EQ(Value(*generator.m_pMasks, 0, 0), 4);
    ASSERT_EQ(m_sysApp.GetUndoSteps().size(), 1u);
    EXPECT_EQ(m_sysApp.GetUndoSteps()[0].m_strDescription, "dropped mask");
    EXPECT_EQ(m_sysApp.GetUndoSteps()[0].m_pObject, &generator);
    EXPECT_FALSE(m_sysApp.GetUndoSteps()[0].m_bFlag);
}

TEST_F(GeneratorAssetChoicesTest, CollectionSwitchesFollowTheCollectionMeshes)
{
    AddLibraryMesh("Rocks", 630);
    AddLibraryMesh("Plain", 631);
    AddLibraryMesh("Stumps", 632);
    for (CAssets::SMesh& sMesh : m_model.GetAssets().m_asMeshes)
        sMesh.Collection = sMesh.ID == 630 || sMesh.ID == 632;
    std::vector<SAssetEntry> vecMeshes;
    m_model.GetAssets().GetMeshNames(vecMeshes);
    CGenerator generator(&m_model, &m_template);
    generator.UpdateMeshAssetProperty(vecMeshes);
    ASSERT_NE(generator.FindProperty("Generation:Collections:Rocks"), nullptr);
    EXPECT_EQ(generator.FindProperty("Generation:Collections:Plain"), nullptr);
    EXPECT_FALSE(generator.BelongsToAnyCollection());

    generator.FindProperty("Generation:Collections:Stumps")->SetInt(1);
    generator.UpdateMeshAssetProperty(vecMeshes);
    std::vector<int> vecIndices;
    generator.GetCollectionIndices(vecIndices);
    EXPECT_EQ(vecIndices, std::vector<int>{632});
    EXPECT_TRUE(generator.BelongsToAnyCollection());
}

TEST_F(GeneratorAssetChoicesTest, SeasonMaterialsWeighTheEntriesByTheirMaterialsSeasonCurves)
{
    const int nSummer = AddLibraryMaterial("Summer", 640);
    const int nAutumn = AddLibraryMaterial("Autumn", 641);
    const int nAreas = AddLibraryMaterial("Atlas", 642);
    // A drawn season curve: sample i holds i, so readings show which samples were taken.
    OxaBezierSpline& curve = LibraryMaterial(nSummer).SeasonCurve;
    curve.SetDrawMode(true);
    curve.GetTable().resize(OxaBezierSpline::TableSize);
    for (int i = 0; i < OxaBezierSpline::TableSize; ++i)
        curve.GetTable()[static_cast<size_t>(i)] = OxaVec2(0.001f * static_cast<float>(i), static_cast<float>(i));
    LibraryMaterial(nAutumn).SeasonCurve.SetPreset(4); // the rising line
    LibraryMaterial(nAreas).UVAreas.resize(2);

    CGenerator generator(&m_model, &m_template);
    OxaMultiProperty& group = Group(generator, eChoiceMaterials);
    SetEntries(group, 0, {nSummer, nAutumn, nAreas, nAreas, nSummer});
    const auto patch = [&group](int nEntry) { return static_cast<CUvPatchProperty*>(group.GetChildProperty(nEntry, 2)); };
    patch(2)->m_nAreaIndex = 1;
    patch(3)->m_nAreaIndex = 5; // beyond the material's areas
    patch(4)->m_eVSetting = 1;  // "First"
    static_cast<CSplineProperty*>(group.GetChildProperty(1, 1))->m_fValue = 2.0f;
    generator.RunChangePass();

    CSeasonScriptedNode node("node");
    node.m_fSeason = 1.0f;
    std::vector<SSeasonMaterial> vecOut;
    float fTotal = generator.GetSeasonMaterialForNode(eChoiceMaterials, &node, vecOut, false);
    ASSERT_EQ(vecOut.size(), 4u);
    EXPECT_EQ(vecOut[0].m_nMaterialId, nSummer);
    EXPECT_FLOAT_EQ(vecOut[0].m_fWeight, 999.0f);
    EXPECT_EQ(vecOut[0].m_nUvArea, -10);
    EXPECT_FLOAT_EQ(vecOut[1].m_fWeight, 2.0f);
    EXPECT_EQ(vecOut[2].m_nUvArea, 1);
    EXPECT_EQ(vecOut[3].m_nUvArea, -10);
    EXPECT_FLOAT_EQ(fTotal, 999.0f + 2.0f + 1.0f + 1.0f);

    // Halfway through the season the reading lies between samples 499 and 500.
    node.m_fSeason = 0.5f;
    generator.GetSeasonMaterialForNode(eChoiceMaterials, &node, vecOut, false);
    EXPECT_NEAR(vecOut[0].m_fWeight, 499.5f, 1e-2f);
    EXPECT_FLOAT_EQ(vecOut[1].m_fWeight, 1.0f);

    // "First" entries only when first ones are asked for; area -9 of a material without areas adds only weight.
    patch(4)->m_nAreaIndex = CUvPatchProperty::c_nAnyArea;
    LibraryMaterial(nSummer).SeasonCurve.SetPreset(1);
    fTotal = generator.GetSeasonMaterialForNode(eChoiceMaterials, &node, vecOut, true);
    EXPECT_TRUE(vecOut.empty());
    EXPECT_FLOAT_EQ(fTotal, 1.0f);

    // Entries without weight count for nothing.
    for (int e = 0; e < group.GetEntryCount(); ++e)
        static_cast<CSplineProperty*>(group.GetChildProperty(e, 1))->m_fValue = 0.0f;
    EXPECT_EQ(generator.GetSeasonMaterialForNode(eChoiceMaterials, &node, vecOut, false), 0.0f);
    EXPECT_TRUE(vecOut.empty());
    EXPECT_EQ(generator.GetSeasonMaterialForNode(eChoiceMaterial, &node, vecOut, false), 0.0f);
}

TEST_F(GeneratorAssetChoicesTest, SeasonMaterialsOnWorkersLeaveAPendingCalculation)
{
    CGenerator generator(&m_model, &m_template);
    OxaMultiProperty& group = Group(generator, eChoiceMaterials);
    SetEntries(group, 0, {0, 0});
    generator.RunChangePass();
    Plain(generator, eChoiceRoughness)->SetInt(5); // a pending change
    ASSERT_TRUE(generator.IsDirty());
    CScriptedNode node("node");
    float afTotals[4] = {};
#pragma omp parallel for num_threads(4)
    for (int i = 0; i < 4; ++i)
    {
        std::vector<SSeasonMaterial> vecOut;
        afTotals[i] = generator.GetSeasonMaterialForNode(eChoiceMaterials, &node, vecOut, false);
    }
    EXPECT_TRUE(generator.IsDirty());
    for (float fTotal : afTotals)
        EXPECT_FLOAT_EQ(fTotal, 2.0f);
}

namespace
{
// The season lookup of one node: its outputs and the messages it reported.
struct SSeasonLookupResult
{
        int32_t nMaterial = 1234;
        int32_t nSecond = 1234;
        int32_t nPatch = 1234;
        std::vector<int32_t> vecMessages;
};

SSeasonLookupResult LookUpSeasonMaterial(CGenerator& generator, CSeasonScriptedNode& node, int nRecord,
                                         SNodePropertyValue& sSlot, const std::vector<SNodeEdit>& vecEdits,
                                         const int32_t* pSecondOverride = nullptr, bool bQuiet = false)
{
    SSeasonLookupResult sResult;
    InitMessageCollector(&generator.m_sMessageCollector);
    GetSeasonMaterialForNode(sSlot, &node, nRecord, vecEdits, pSecondOverride, sResult.nMaterial, sResult.nSecond,
                             bQuiet, &sResult.nPatch);
    MergeMessages(&generator.m_sMessageCollector);
    for (const SMergedMessage& sMessage : generator.m_sMessageCollector.m_vecMergedMessages)
        sResult.vecMessages.push_back(sMessage.m_nId);
    return sResult;
}
} // namespace

TEST_F(GeneratorAssetChoicesTest, SeasonLookupEarlyCasesAndNodeOverrides)
{
    CGenerator generator(&m_model, &m_template);
    OxaMultiProperty& group = Group(generator, eChoiceMaterials);
    SetEntries(group, 0, {0});
    generator.RunChangePass();
    CSeasonScriptedNode node("node");
    node.SetGenerator(&generator);
    SNodePropertyValue sSlot;

    // One entry of material 0 without a Geometry column: nothing drawn, the cursor untouched.
    SSeasonLookupResult sResult = LookUpSeasonMaterial(generator, node, eChoiceMaterials, sSlot, {});
    EXPECT_EQ(sResult.nMaterial, 0);
    EXPECT_EQ(sResult.nSecond, 0);
    EXPECT_EQ(node.m_nCursor, 55);
    EXPECT_TRUE(sResult.vecMessages.empty());

    // An edit storing -1 forces material 0, one storing 5 material 5; the node's second value likewise.
    std::vector<SNodeEdit> vecEdits(1);
    sSlot.nEditIndex = 0;
    const std::pair<int32_t, int32_t> aOverrides[] = {{-1, 0}, {5, 5}};
    for (const auto& [nStored, nExpected] : aOverrides)
    {
        vecEdits[0].nOffset = nStored;
        const int32_t nSecondOverride = nStored;
        sResult = LookUpSeasonMaterial(generator, node, eChoiceMaterials, sSlot, vecEdits, &nSecondOverride);
        EXPECT_EQ(sResult.nMaterial, nExpected) << nStored;
        EXPECT_EQ(sResult.nSecond, nExpected) << nStored;
    }

    // A list without a UV-patch column answers -10 for the patch.
    sSlot.nEditIndex = -1;
    SetEntries(Group(generator, eChoiceCutouts), 0, {0});
    generator.RunChangePass();
    sResult = LookUpSeasonMaterial(generator, node, eChoiceCutouts, sSlot, {});
    EXPECT_EQ(sResult.nPatch, -10);
}

TEST_F(GeneratorAssetChoicesTest, SeasonLookupDrawsBySeedAndSeason)
{
    // The lists draw with seed 0 of the type.
    CScriptedNode::ResetTemplate();
    std::vector<SPropertyRecord> vecRecords = AssetChoiceRecords();
    for (SPropertyRecord& sRecord : vecRecords)
        sRecord.m_nSeedIndex = 0;
    std::vector<int> vecOrder(eChoiceRecordCount);
    for (int i = 0; i < eChoiceRecordCount; ++i)
        vecOrder[static_cast<size_t>(i)] = i;
    CScriptedNode::DeclareTemplate({"Random Seeds:Materials"}, vecRecords, vecOrder);
    CScriptedNode seededTemplate("seeded template");
    seededTemplate.BuildPropertyTemplate();

    const int nSummer = AddLibraryMaterial("Summer", 640);
    const int nSpring = AddLibraryMaterial("Spring", 641);
    // Drawn season curves with sample i = i / 999: 0 at the season's start.
    for (int nId : {nSummer, nSpring})
    {
        OxaBezierSpline& curve = LibraryMaterial(nId).SeasonCurve;
        curve.SetDrawMode(true);
        curve.GetTable().resize(OxaBezierSpline::TableSize);
        for (int i = 0; i < OxaBezierSpline::TableSize; ++i)
            curve.GetTable()[static_cast<size_t>(i)] = OxaVec2(0.001f * i, static_cast<float>(i) / 999.0f);
    }
    CGenerator generator(&m_model, &seededTemplate);
    SetEntries(Group(generator, eChoiceMaterials), 0, {nSummer, nSpring, 999});
    generator.GetSeedProperties()[0]->SetInt(7);
    generator.RunChangePass();
    CSeasonScriptedNode node("node");
    node.SetGenerator(&generator);
    node.m_fSeason = 1.0f;
    SNodePropertyValue sSlot;

    const SSeasonLookupResult sFirst = LookUpSeasonMaterial(generator, node, eChoiceMaterials, sSlot, {});
    const uint32_t t = (7u * NodeLineageId(&node)) % 9999u;
    EXPECT_EQ(node.m_nCursor, static_cast<int32_t>(t + 1));
    // Each row weighs 1 at the season's end; the material outside the library has the second value -10.
    const float r = 3.0f * RandomTable[t + 1];
    const int nRow = r <= 1.0f ? 0 : r <= 2.0f ? 1 : 2;
    EXPECT_EQ(sFirst.nMaterial, (std::vector<int32_t>{nSummer, nSpring, 0})[nRow]);
    EXPECT_EQ(sFirst.nSecond, nRow == 2 ? -10 : 0);
    EXPECT_EQ(node.m_nSeasonMaterialRow, nRow);
    const SSeasonLookupResult sAgain = LookUpSeasonMaterial(generator, node, eChoiceMaterials, sSlot, {});
    EXPECT_EQ(sAgain.nMaterial, sFirst.nMaterial);

    // At the season's start no material passes: -9 and message 68, which a quiet lookup leaves out.
    SetEntries(Group(generator, eChoiceMaterials), 0, {nSummer, nSpring});
    generator.RunChangePass();
    node.m_fSeason = 0.0f;
    SSeasonLookupResult sResult = LookUpSeasonMaterial(generator, node, eChoiceMaterials, sSlot, {});
    EXPECT_EQ(sResult.nMaterial, -9);
    EXPECT_EQ(sResult.nSecond, -9);
    EXPECT_EQ(sResult.vecMessages, std::vector<int32_t>{68});
    sResult = LookUpSeasonMaterial(generator, node, eChoiceMaterials, sSlot, {}, nullptr, true);
    EXPECT_EQ(sResult.nMaterial, -9);
    EXPECT_TRUE(sResult.vecMessages.empty());

    // A node the season removed: -9 and message 97; one that only fell still gets its material.
    node.m_fSeason = 1.0f;
    node.m_bDropped = true;
    sResult = LookUpSeasonMaterial(generator, node, eChoiceMaterials, sSlot, {});
    EXPECT_EQ(sResult.nMaterial, -9);
    EXPECT_EQ(sResult.nSecond, -9);
    EXPECT_EQ(sResult.vecMessages, std::vector<int32_t>{97});
    node.m_bDropped = false;
    node.m_bFallen = true;
    sResult = LookUpSeasonMaterial(generator, node, eChoiceMaterials, sSlot, {});
    EXPECT_GT(sResult.nMaterial, 0);
    EXPECT_TRUE(sResult.vecMessages.empty());
}

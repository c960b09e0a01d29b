// The mesh detail node type: identity and property template with the names older files used, the order a new
// generator lists its rows in, the defaults a fresh generator shows, the reactions of changed rows, tabs and the
// size answers.
#include "nodes/MeshDetailNode/MeshDetailNode.h"
#include "RecordingSysApp.h"
#include "document/DocumentPropertiesXml.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/SplineProperty.h"
#include "oxacommon/OxaXMLInterface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <pugixml.hpp>

namespace
{
class CMeshDetailSysApp : public CRecordingSysApp
{
    public:
        int GetEditMode() override { return m_nEditMode; }
        int m_nEditMode = 1;
};

class MeshDetailNodeTest : public ::testing::Test
{
    protected:
        MeshDetailNodeTest()
        {
            CTreeModel::PrepareNodeTemplate(&m_template);
            m_pGenerator = std::make_unique<CGenerator>(&m_model, &m_template);
            m_template.SetGenerator(m_pGenerator.get());
            m_node.SetGenerator(m_pGenerator.get());
        }
        ~MeshDetailNodeTest() override { m_node.DeleteNodeEditProperties(); }

        OxaProperty* GeneratorProperty(int nRecord) const { return m_pGenerator->GetDerivedProperties()[nRecord]; }
        const SPropertyRecord& Record(int nRecord) const { return m_node.GetPropertyRecords()[nRecord]; }
        std::vector<std::string> GeneratorRows() const
        {
            std::vector<std::string> vecRows;
            for (int i = 0; i < m_pGenerator->GetPropertyCount(); ++i)
                vecRows.push_back(m_pGenerator->GetProperty(i)->GetName());
            return vecRows;
        }

        CMeshDetailSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CTreeModel m_model;
        std::unique_ptr<CGenerator> m_pGenerator;
        CMeshDetailNode m_template;
        CMeshDetailNode m_node;
};
} // namespace

TEST_F(MeshDetailNodeTest, IdentityTemplateAndTheOrderOfANewGenerator)
{
    EXPECT_EQ(m_node.GetClassName(), "MeshDetail");
    EXPECT_EQ(m_node.GetDisplayName(), "Mesh detail");
    EXPECT_EQ(m_node.GetClassGuid(), SGuid::FromWords(0x49AD137419C1D34Bull, 0xB602159BE75C35ABull));
    EXPECT_EQ(m_node.GetTypeGuid(), SGuid::FromWords(0x4CEFF92288D78AB3ull, 0x70A34FDAB6715C9Bull));
    EXPECT_STREQ(CMeshDetailNode::GetGeneratorIconPath(), "/../app_data/generator_mesh_detail_node.tga");
    EXPECT_EQ(m_node.GetSeedNames(), (std::vector<std::string>{"Random Seeds:Geometry", "Random Seeds:LOD"}));
    EXPECT_EQ(m_model.GetNodeTemplate("MeshDetail")->GetClassName(), "MeshDetail");
    EXPECT_EQ(m_node.GetSkinsPerLevel(), 2);
    EXPECT_EQ(m_node.GetBufferKind(), 11);

    ASSERT_EQ(m_node.GetPropertyRecords().size(), 35u);
    const std::vector<int> vecOrder = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 14, 17, 18, 15, 16, 19, 11,
                                       32, 33, 34, 20, 24, 25, 22, 21, 23, 12, 13, 26, 27, 28, 29, 30, 31};
    EXPECT_EQ(m_node.GetPropertyOrder(), vecOrder);
    const std::vector<std::string> vecRows = GeneratorRows();
    std::vector<std::string> vecExpected, vecRecordRows;
    for (int nRecord : vecOrder)
        vecExpected.push_back(Record(nRecord).m_strName);
    for (const std::string& strRow : vecRows)
        if (m_node.GetPropertyIndexMap().count(strRow) != 0)
            vecRecordRows.push_back(strRow);
    EXPECT_EQ(vecRecordRows, vecExpected);
    const auto at = [&](const char* sz) { return std::find(vecRecordRows.begin(), vecRecordRows.end(), sz); };
    EXPECT_LT(at("Blend:Flatten"), at("Blend:Vertex:Distance"));
    EXPECT_LT(at("Blend:Vertex:Style"), at("Blend:Vertex:Distance"));
    EXPECT_EQ(at("Season:Start offset"), at("Mesh:Material") + 1);
    EXPECT_EQ(at("Season:Drop time"), at("Mesh:Material") + 3);
    // The geometry reaches the generator's rows by record number.
    EXPECT_EQ(GeneratorProperty(eMeshDetailRecordMeshResolution)->GetName(), "Mesh:Resolution");

    // What a fresh generator shows.
    const auto option = [&](int nRecord) {
        return Record(nRecord).m_vecOptionTexts.at(static_cast<size_t>(GeneratorProperty(nRecord)->GetInt()));
    };
    EXPECT_EQ(option(eMeshDetailRecordPlacementAttachStyle), "Sink edges until hidden, discard failures");
    EXPECT_EQ(option(eMeshDetailRecordPlacementAttachEdgesSource), "Compute");
    EXPECT_EQ(option(eMeshDetailRecordCollisionStyle), "Nothing");
    EXPECT_EQ(option(eMeshDetailRecordBlendVertexStyle), "None");
    EXPECT_TRUE(GeneratorProperty(eMeshDetailRecordMeshUseActualSize)->GetClampedBool());
    EXPECT_FLOAT_EQ(Record(eMeshDetailRecordBlendNormals).GetDefaultFloat(), 0.1f);
    EXPECT_FLOAT_EQ(Record(eMeshDetailRecordSeasonTimeScale).m_fDefaultVariance, 0.05f);
    EXPECT_FLOAT_EQ(Record(eMeshDetailRecordSeasonDropTime).m_fDefaultVariance, 0.0f);
    EXPECT_TRUE(Record(eMeshDetailRecordMeshMaterial).IsMultiMaterial());
    EXPECT_EQ(Record(eMeshDetailRecordMeshMaterial).m_nAuxSlot, 0);
    EXPECT_EQ(Record(eMeshDetailRecordDynamicLODWeight).m_nSeedIndex, 1);
    EXPECT_EQ(Record(eMeshDetailRecordMeshResolution).m_eProfileCurvePreset, 22);
    EXPECT_EQ(Record(eMeshDetailRecordBlendVertexDistance).m_eProfileCurvePreset, 5);
    EXPECT_EQ(Record(eMeshDetailRecordMeshResolution).m_sFlags.GetFirstWord(), 0x410000C1u);
    EXPECT_EQ(Record(eMeshDetailRecordCollisionWeight).m_sFlags.GetSecondWord(), 0x08u);

    // "Mesh:Mesh LOD offset" takes only -2 to 2: a curve row whose limits are kept a little outside the whole
    // numbers, so that a typed value rounds to one of them.
    auto* pOffset = dynamic_cast<CSplineProperty*>(GeneratorProperty(eMeshDetailRecordMeshMeshLODOffset));
    ASSERT_NE(pOffset, nullptr);
    EXPECT_FLOAT_EQ(pOffset->m_fValueMin, -2.4f);
    EXPECT_FLOAT_EQ(pOffset->m_fValueMax, 2.4f);
    EXPECT_EQ(static_cast<int>(pOffset->m_fValueMin), -2);
    EXPECT_EQ(static_cast<int>(pOffset->m_fValueMax), 2);
    EXPECT_EQ(Record(eMeshDetailRecordMeshMeshLODOffset).m_eType, OxaProperty::eTypeInteger);
}

TEST_F(MeshDetailNodeTest, OlderNamesLoadIntoTheCurrentProperties)
{
    struct SCase
    {
            int nRecord;
            const char* szOlder;
            int nValue;
    };
    const SCase asCases[] = {{eMeshDetailRecordPlacementAttachEdgesSource, "Placement:Attach:Edge source", 2},
                             {eMeshDetailRecordCollisionStyle, "Post:Collision:Style", 1},
                             {eMeshDetailRecordShadePruningStyle, "Post:Shade Pruning:Style", 2}};
    for (const SCase& sCase : asCases)
    {
        SCOPED_TRACE(sCase.szOlder);
        EXPECT_EQ(Record(sCase.nRecord).m_strDisplayName, sCase.szOlder);
        OxaProperty* pProperty = GeneratorProperty(sCase.nRecord);
        pProperty->SetInt(sCase.nValue);
        OxaMasterXMLInterface xml;
        xml.NewDocument("Generator", "");
        WriteDocumentProperties(xml, *m_pGenerator, nullptr);
        for (pugi::xml_node element : xml.GetCurrentElement().child("Properties").children())
            if (std::string(element.child("Name").text().as_string()) == Record(sCase.nRecord).m_strName)
                element.child("Name").text().set(sCase.szOlder);
        pProperty->SetInt(0);
        ReadDocumentProperties(xml, *m_pGenerator);
        EXPECT_EQ(pProperty->GetInt(), sCase.nValue);
    }
    // The material list and the other renamed rows keep their older names for the loader.
    EXPECT_EQ(Record(eMeshDetailRecordMeshMaterial).m_strDisplayName, "Material:Material");
    EXPECT_EQ(Record(eMeshDetailRecordCollisionSphereThreshold).m_strDisplayName, "Post:Collision:Sphere threshold");
    EXPECT_EQ(Record(eMeshDetailRecordShadePruningThreshold).m_strDisplayName, "Post:Shade Pruning:Threshold");
    EXPECT_TRUE(Record(eMeshDetailRecordPlacementAttachOffset).m_strDisplayName.empty());
}

TEST_F(MeshDetailNodeTest, RowsTabsAndSizes)
{
    m_node.SetSelected(true);
    ASSERT_NE(m_node.m_pNodeEditProperties, nullptr);
    EXPECT_FALSE(m_node.IsPropertyVisible(m_node.FindProperty("Common:Number of children")));
    EXPECT_TRUE(m_node.IsPropertyVisible(m_node.FindProperty("Blend:Flatten")));

    const uint32_t uiPlacement =
        CNode::c_uiStatePlacementDirty | CNode::c_uiStateGeometryDirty | CNode::c_uiStateChildrenDirty;
    const std::pair<const char*, uint32_t> aCases[] = {{"Placement:Attach:Offset", uiPlacement},
                                                       {"Blend:Flatten", uiPlacement},
                                                       {"Mesh:Mesh LOD offset", CNode::c_uiStateGeometryDirty},
                                                       {"Season:Drop time", CNode::c_uiStateGeometryDirty},
                                                       {"Dynamic LOD:Mesh index", 0u},
                                                       {"Collision:Weight", 0u}};
    for (const auto& [szName, uiExpected] : aCases)
    {
        OxaProperty* pRow = m_node.FindProperty(szName);
        ASSERT_NE(pRow, nullptr) << szName;
        m_node.m_uiState = 0;
        pRow->SetChanged(true);
        m_node.PropertiesChanged();
        pRow->SetChanged(false);
        EXPECT_EQ(m_node.m_uiState & uiPlacement, uiExpected) << szName;
    }

    // Node editing starts with "Mesh"; generator editing, and no tree window (edit mode 0), with "Gen".
    std::vector<SPropertyGroup> vecGroups;
    m_node.GetPropertyGroups(vecGroups);
    std::vector<std::string> vecLabels;
    for (const SPropertyGroup& s : vecGroups)
        vecLabels.push_back(s.m_strLabel);
    EXPECT_EQ(vecLabels, (std::vector<std::string>{"Mesh", "Orientation", "Blend", "Material", "Animation", "LOD", "Post"}));
    EXPECT_EQ(vecGroups[0].m_strFilter, "Mesh:|Placement:|Blend:");
    EXPECT_EQ(vecGroups[3].m_strFilter, "Material:|Season:");
    m_sysApp.m_nEditMode = 0;
    m_node.GetPropertyGroups(vecGroups);
    ASSERT_EQ(vecGroups.size(), 8u);
    EXPECT_EQ(vecGroups[0].m_strLabel, "Gen");
    EXPECT_EQ(vecGroups[0].m_strFilter, "Generation:");
    EXPECT_TRUE(vecGroups[1].m_strIcon.empty());

    m_node.m_fSize = 2.0f;
    EXPECT_FLOAT_EQ(m_node.GetGeometrySize(), 1.0f);
    EXPECT_FLOAT_EQ(m_node.GetLength(), 2.0f);
    EXPECT_TRUE(m_node.IsMeshBased());
    EXPECT_EQ(m_node.GetMainWeightMarker(), 0);
}

// The zone node type's class: its template and tabs, the mesh choice and drops, the model-file state with its
// levels of detail, the node-edit reaction, and the services its generator, the buffers and the export ask of it.
#include "nodes/ZoneNode/ZoneNode.h"
#include "PlacementNodeRig.h"
#include "XmlText.h"
#include "geometry/ExportSettings.h"
#include "geometry/TreeGeometry.h"
#include "nodes/StartNode/StartNode.h"
#include "nodes/core/ManipulatorHandle.h"
#include "nodes/core/NodeEditPropertySet.h"
#include "oxacommon/OxaXMLInterface.h"

#include <pugixml.hpp>

namespace
{
class ZoneNodeTest : public TPlacementNodeFixture<CZoneNode>
{
    protected:
        ZoneNodeTest() : TPlacementNodeFixture<CZoneNode>("Zone") { m_pZone = AddNode(); }

        // The zone as the compute leaves it: placed, skinned, nothing dirty.
        void Compute()
        {
            ASSERT_TRUE(m_pZone->ComputePlacement());
            m_pZone->ComputeGeometry();
            m_pZone->SetState(CNode::c_uiStatePlacementDirty | CNode::c_uiStateGeometryDirty, false);
        }
        void SetFlag(int nRecord, bool bOn) { m_pZone->m_pPropertyValues[nRecord].nValue = bOn ? 1 : 0; }
        // A grid mesh zone of the mesh asset, its mesh included in the model.
        int UseGridMesh()
        {
            const int nMesh = AddGridMeshAsset(m_model, {2, 2, 2});
            SetFlag(CZoneNode::eRecordMeshesEnable, true);
            SetFlag(CZoneNode::eRecordIncludeInModel, true);
            m_pZone->SetAuxPrimary(0, nMesh);
            m_pZone->m_pPropertyValues[CZoneNode::eRecordMeshes].nValue = nMesh;
            return nMesh;
        }
        OxaProperty* Row(int nRecord) const { return m_pGenerator->GetDerivedProperties()[static_cast<size_t>(nRecord)]; }

        CZoneNode* m_pZone = nullptr;
};

int CountChildren(const pugi::xml_node& node, const char* szName)
{
    int n = 0;
    for (pugi::xml_node child = node.child(szName); child; child = child.next_sibling(szName))
        ++n;
    return n;
}
} // namespace

TEST_F(ZoneNodeTest, TemplateOrderAndTabs)
{
    EXPECT_EQ(m_pZone->GetClassName(), "Zone");
    EXPECT_EQ(m_pZone->GetClassGuid(), SGuid::FromWords(0x4A0F321F0DB7EBC2ull, 0x6FD1C197D4B1F79Bull));
    // The type GUID is the proxy's and the subdivision node's: the model finds its types by name.
    EXPECT_EQ(m_pZone->GetTypeGuid(), m_model.GetNodeTemplate("Proxy")->GetTypeGuid());
    EXPECT_EQ(m_model.GetNodeTemplate("Zone")->GetClassName(), "Zone");
    EXPECT_EQ(m_pZone->GetSeedNames(), std::vector<std::string>({"Random Seeds:Placement", "Random Seeds:Skin",
                                                                 "Random Seeds:Level of detail"}));
    EXPECT_EQ(m_pZone->GetPropertyOrder(),
              std::vector<int>({33, 32, 31, 10, 19, 7, 8, 11, 9, 2, 3, 4, 5, 6, 12, 13, 29, 1,
                                0,  26, 27, 14, 28, 22, 21, 23, 20, 24, 25, 15, 16, 17, 18, 30}));
    const std::vector<SPropertyRecord>& vecRecords = m_pZone->GetPropertyRecords();
    ASSERT_EQ(vecRecords.size(), 34u);
    EXPECT_EQ(vecRecords[4].m_strName, "Placement:Orientation:Up rotation");
    EXPECT_FLOAT_EQ(vecRecords[4].GetDefaultFloat(), -0.5f);
    EXPECT_EQ(vecRecords[7].m_eProfileCurvePreset, 10);
    EXPECT_EQ(vecRecords[7].m_sFlags.GetFirstWord(), 0x010400F3u);
    EXPECT_FLOAT_EQ(vecRecords[10].m_fDefaultVariance, 0.5f);
    EXPECT_TRUE(vecRecords[14].IsMultiMaterial());
    EXPECT_EQ(vecRecords[14].m_nAuxSlot, 0);
    EXPECT_EQ(vecRecords[26].m_eProfileCurvePreset, 5);
    EXPECT_EQ(vecRecords[33].m_vecOptionTexts, std::vector<std::string>({"None", "Individual", "Group"}));
    EXPECT_EQ(vecRecords[15].m_nSeedIndex, -1);
    EXPECT_EQ(vecRecords[0].m_nSeedIndex, 1);
    EXPECT_TRUE(vecRecords[19].IsCurve());
    EXPECT_FALSE(vecRecords[12].IsCurve());
    ASSERT_NE(m_pGenerator->FindProperty("Meshes:Growth:Iteration scale"), nullptr);

    std::vector<SPropertyGroup> vecGroups;
    m_pZone->GetPropertyGroups(vecGroups);
    std::vector<std::string> vecLabels;
    for (const SPropertyGroup& sGroup : vecGroups)
        vecLabels.push_back(sGroup.m_strLabel);
    EXPECT_EQ(vecLabels, std::vector<std::string>({"Gen", "Placement", "Skin", "Lighting", "LOD", "Wind"}));
    EXPECT_EQ(vecGroups[1].m_strFilter, "Placement:|Forces:");
    m_sysApp.SetEditMode(1, 0.0f);
    m_pZone->GetPropertyGroups(vecGroups);
    ASSERT_EQ(vecGroups.size(), 5u);
    EXPECT_EQ(vecGroups[0].m_strLabel, "Placement");
    EXPECT_TRUE(m_pZone->IsAreaType());
    EXPECT_EQ(m_pZone->GetGeometryType(), 9);
    EXPECT_EQ(m_pZone->GetManipulatorMode(), 0);
}

TEST_F(ZoneNodeTest, MeshChoiceOverridesAndDrops)
{
    m_pZone->SetAuxPrimary(0, 12);
    const std::pair<int32_t, int32_t> aCases[] = {{0, 12}, {-1, 0}, {-2, -2}, {7, 7}};
    for (const auto& [nOverride, nMesh] : aCases)
    {
        m_pZone->SetAuxSecondary(0, nOverride);
        EXPECT_EQ(m_pZone->GetMeshIndex(), nMesh) << nOverride;
        EXPECT_EQ(m_pZone->IsAuxSecondaryUnset(0), nOverride == 0);
    }
    // The buffer material: the effective "Meshes:Meshes" value, an edit of -1 meaning none.
    m_pZone->m_pPropertyValues[CZoneNode::eRecordMeshes].nValue = 5;
    EXPECT_EQ(m_pZone->GetMeshMaterial(), 5);
    EditNodeRecord(*m_pZone, CZoneNode::eRecordMeshes, -1);
    EXPECT_EQ(m_pZone->GetMeshMaterial(), 0);

    // A dropped mesh switches the meshes on, a dropped material their inclusion in the model.
    const std::vector<OxaProperty*>& vecRows = m_pGenerator->GetDerivedProperties();
    ASSERT_EQ(Row(CZoneNode::eRecordMeshesEnable)->GetClampedInt(), 0);
    EXPECT_TRUE(m_pZone->UsesZoneAssets());
    m_pZone->OnMeshAssetAssigned(vecRows);
    EXPECT_EQ(Row(CZoneNode::eRecordMeshesEnable)->GetClampedInt(), 1);
    EXPECT_EQ(Row(CZoneNode::eRecordIncludeInModel)->GetClampedInt(), 0);
    m_pZone->OnMaterialAssigned(vecRows);
    EXPECT_EQ(Row(CZoneNode::eRecordIncludeInModel)->GetClampedInt(), 1);
    EXPECT_EQ(m_pZone->GetMeshPropertyIndex(), CZoneNode::eRecordMeshes);
}

TEST_F(ZoneNodeTest, SavingWritesTheLevelsAndTheOcclusionOnlyForShownEmbeddedZones)
{
    UseGridMesh();
    Compute();
    m_pZone->SetAuxSecondary(0, -2);
    m_pZone->m_vecLodSkins.resize(3, m_pZone->m_vecLodSkins[0]);
    m_pZone->m_pPropertyValues[CZoneNode::eRecordAoContrast].fValue = 0.75f;
    const auto save = [&]() {
        auto pXml = std::make_unique<OxaMasterXMLInterface>();
        pXml->NewDocument("Node", "");
        m_pZone->SaveXml(*pXml);
        return pXml;
    };
    {
        const auto pXml = save();
        const pugi::xml_node node = pXml->GetCurrentElement();
        EXPECT_EQ(pXml->ReadChildInt("AltOffset", 0), -2);
        EXPECT_EQ(CountChildren(node, "ZoneMeshSkin"), 1);
        const pugi::xml_node lods = node.child("LODs");
        ASSERT_TRUE(lods);
        EXPECT_EQ(lods.attribute("Count").as_int(), 2);
        ASSERT_EQ(CountChildren(lods, "LOD"), 2);
        EXPECT_EQ(lods.child("LOD").attribute("Level").as_int(), 1);
        EXPECT_EQ(lods.child("LOD").next_sibling("LOD").attribute("Level").as_int(), 2);
        EXPECT_TRUE(lods.child("LOD").next_sibling("LOD").child("ZoneMeshSkin"));
        EXPECT_FLOAT_EQ(node.child("AmbientOcclusion").child("Contrast").text().as_float(), 0.75f);
        EXPECT_EQ(node.child("ZoneMeshSkin").child("Material").text().as_int(), m_pZone->GetMeshMaterial());
    }
    // A zone that follows the wind saves its skins under the branch prefix.
    SetFlag(CZoneNode::eRecordApplyWind, true);
    EXPECT_TRUE(save()->GetCurrentElement().child("BranchSkin"));
    SetFlag(CZoneNode::eRecordApplyWind, false);

    // Without embedded geometry, hidden, while autosaving or restoring an undo record: only the override.
    struct SCase
    {
            const char* szName;
            bool* pFlag;
    };
    bool bEmbedOff = false;
    bool bHidden = false;
    const SCase asCases[] = {{"embedding off", &bEmbedOff},
                             {"hidden", &bHidden},
                             {"autosave", &m_sysApp.m_bAutoSaving},
                             {"undo record", &m_sysApp.m_bRestoringSnapshot}};
    for (const SCase& sCase : asCases)
    {
        *sCase.pFlag = true;
        m_model.m_pRootNode->m_pPropertyValues[CStartNode::eRecordFileEmbedGeometry].nValue = bEmbedOff ? 0 : 1;
        m_pZone->SetHidden(bHidden);
        const auto pXml = save();
        const pugi::xml_node node = pXml->GetCurrentElement();
        EXPECT_FALSE(node.child("ZoneMeshSkin")) << sCase.szName;
        EXPECT_FALSE(node.child("LODs")) << sCase.szName;
        EXPECT_FALSE(node.child("AmbientOcclusion")) << sCase.szName;
        EXPECT_EQ(pXml->ReadChildInt("AltOffset", 0), -2) << sCase.szName;
        *sCase.pFlag = false;
    }
}

TEST_F(ZoneNodeTest, LoadingTakesAtMostThreeSkins)
{
    struct SCase
    {
            const char* szName;
            const char* szXml;
            size_t nSkins;
            int32_t nOverride;
    };
    const SCase asCases[] = {
        {"level beyond the count",
         "<Node><AltOffset>-1</AltOffset><LODs Count=\"2\"><LOD Level=\"1\"><ZoneMeshSkin><m_uiNumVertices>2"
         "</m_uiNumVertices><CompressedAO>//8=</CompressedAO></ZoneMeshSkin></LOD><LOD Level=\"3\"><ZoneMeshSkin>"
         "<m_uiNumVertices>1</m_uiNumVertices><CompressedAO>/w==</CompressedAO></ZoneMeshSkin></LOD></LODs></Node>",
         3, -1},
        {"huge count", "<Node><LODs Count=\"1000000\"/></Node>", 1, 0},
        {"one count too many", "<Node><LODs Count=\"3\"/></Node>", 1, 0},
        {"no extra levels", "<Node><LODs Count=\"0\"/></Node>", 1, 0},
        {"negative count", "<Node><LODs Count=\"-5\"/></Node>", 1, 0},
        {"no levels", "<Node/>", 1, 0},
    };
    for (const SCase& sCase : asCases)
    {
        m_pZone->SetAuxSecondary(0, 9);
        const auto pXml = ParseXmlText(sCase.szXml);
        m_pZone->LoadXml(*pXml);
        ASSERT_EQ(m_pZone->m_vecLodSkins.size(), sCase.nSkins) << sCase.szName;
        EXPECT_EQ(m_pZone->GetAuxSecondary(0), sCase.nOverride) << sCase.szName;
        EXPECT_TRUE(m_pZone->TestState(CNode::c_uiStatePlacementDirty)) << sCase.szName;
    }
    // The first case's level 1 kept its two occlusion values; level 2 is empty.
    const auto pXml = ParseXmlText(asCases[0].szXml);
    m_pZone->LoadXml(*pXml);
    EXPECT_EQ(m_pZone->m_vecLodSkins[1].m_vecStoredAmbientOcclusion.size(), 2u);
    EXPECT_TRUE(m_pZone->m_vecLodSkins[2].m_vecStoredAmbientOcclusion.empty());
}

TEST_F(ZoneNodeTest, NodeEditsRecomputeAndRefreshTheSelectedZonesPane)
{
    m_sysApp.SetEditMode(1, 0.0f);
    m_pZone->SetSelected(true);
    ASSERT_TRUE(m_pZone->TestState(CNode::c_uiStateHasEditProperties));
    // Every changed row recomputes the model; switches that change the rows the pane shows rebuild it.
    struct SCase
    {
            int nRecord;
            bool bRefresh;
    };
    const SCase asCases[] = {{CZoneNode::eRecordRadius, false},
                             {CZoneNode::eRecordLevelOfDetail, false},
                             {CZoneNode::eRecordAoMin, false},
                             {CZoneNode::eRecordMeshesEnable, true},
                             {CZoneNode::eRecordAdaptToMasks, true}};
    for (const SCase& sCase : asCases)
    {
        m_pZone->SetState(CNode::c_uiStatePlacementDirty | CNode::c_uiStateGeometryDirty, false);
        m_model.m_bRecomputePending = false;
        const size_t nRefreshes = m_sysApp.GetPropertyBarRefreshes().size();
        OxaProperty* pRow = m_pZone->GetRecordEditProperty(sCase.nRecord);
        ASSERT_NE(pRow, nullptr) << sCase.nRecord;
        if (pRow->GetType() == OxaProperty::eTypeBoolean)
            pRow->SetClampedInt(1);
        else if (pRow->IsSplineProperty())
            static_cast<CSplineProperty*>(pRow)->SetValue(0.25f);
        else
            pRow->SetAsFloat(0.25);
        m_pZone->RunChangePass();
        EXPECT_TRUE(m_pZone->TestState(CNode::c_uiStateGeometryDirty)) << sCase.nRecord;
        EXPECT_TRUE(m_model.m_bRecomputePending) << sCase.nRecord;
        EXPECT_EQ(m_sysApp.GetPropertyBarRefreshes().size() > nRefreshes, sCase.bRefresh) << sCase.nRecord;
    }
    // Unselected, the pane is left alone.
    m_pZone->OxaPropertyContainer::SetSelected(false);
    const size_t nRefreshes = m_sysApp.GetPropertyBarRefreshes().size();
    m_pZone->GetRecordEditProperty(CZoneNode::eRecordMeshesEnable)->SetClampedInt(2);
    m_pZone->RunChangePass();
    EXPECT_EQ(m_sysApp.GetPropertyBarRefreshes().size(), nRefreshes);
    // The occlusion rows are the generator's alone.
    EXPECT_FALSE(m_pZone->IsPropertyVisible(m_pZone->GetRecordEditProperty(CZoneNode::eRecordAoOffset)));
    EXPECT_TRUE(m_pZone->IsPropertyVisible(m_pZone->GetRecordEditProperty(CZoneNode::eRecordRadius)));
    m_pZone->OxaPropertyContainer::SetSelected(true);
    m_pZone->SetSelected(false);
}

TEST_F(ZoneNodeTest, BuffersAndExportByTheZoneShape)
{
    m_pGenerator->ResetVertexBuffers(1);
    m_pParent->m_vecPos = OxaVec3(0.0f, 0.0f, 2.0f);
    Compute();
    std::vector<CSkin*> vecSkins;
    m_pZone->CollectVertexBufferSkins(0, vecSkins, false);
    EXPECT_EQ(vecSkins, std::vector<CSkin*>({&m_pZone->m_sOutlineSkin, &m_pZone->m_sDiscSkin}));
    m_pZone->AddToVertexBuffer(0, 0, 0, 1, true);
    {
        const auto& slot = m_pGenerator->m_vecVertexBuffers[0][0];
        EXPECT_EQ(slot.count(CGenerator::SVertexBufferKey{16, 0u}), 1u);
        EXPECT_EQ(slot.count(CGenerator::SVertexBufferKey{17, 0u}), 1u);
    }
    // A disc zone adds nothing to an export, and nothing to the buffers of a rendered image.
    CTreeGeometry discExport(&m_model, SExportSettings());
    m_pZone->AddToGeometry(&discExport);
    EXPECT_TRUE(discExport.Items.empty());
    m_sysApp.m_bOverlayHidden = true;
    vecSkins.clear();
    m_pZone->CollectVertexBufferSkins(0, vecSkins, true);
    EXPECT_TRUE(vecSkins.empty());
    m_pZone->SetState(CNode::c_uiStateInVertexBuffer, false);
    m_pZone->AddToVertexBuffer(0, 0, 0, 1, true);
    EXPECT_FALSE(m_pZone->TestState(CNode::c_uiStateInVertexBuffer));
    m_sysApp.m_bOverlayHidden = false;

    const int nMesh = UseGridMesh();
    for (bool bWind : {false, true})
    {
        SetFlag(CZoneNode::eRecordApplyWind, bWind);
        Compute();
        m_pGenerator->ResetVertexBuffers(1);
        m_pZone->AddToVertexBuffer(0, 0, 0, 1, true);
        const auto& slot = m_pGenerator->m_vecVertexBuffers[0][0];
        EXPECT_EQ(slot.count(CGenerator::SVertexBufferKey{bWind ? 0 : 15, static_cast<uint32_t>(nMesh)}), 1u) << bWind;
    }
    // Shown while an image is rendered, since it is part of the model; exported with the mesh as material.
    m_sysApp.m_bBeautyRender = true;
    vecSkins.clear();
    m_pZone->CollectVertexBufferSkins(0, vecSkins, false);
    EXPECT_EQ(vecSkins, std::vector<CSkin*>({&m_pZone->m_vecLodSkins[0]}));
    m_sysApp.m_bBeautyRender = false;
    EXPECT_TRUE(m_pZone->TestState(CNode::c_uiStateHasSkin));
    CTreeGeometry meshExport(&m_model, SExportSettings());
    m_pZone->AddToGeometry(&meshExport);
    ASSERT_EQ(meshExport.Items.size(), 1u);
    EXPECT_EQ(meshExport.Items[0]->Kind, 6);
    EXPECT_EQ(meshExport.Items[0]->MaterialID, nMesh);
    EXPECT_EQ(meshExport.Items[0]->Skin, &m_pZone->m_vecLodSkins[0]);
    // Not in the model: neither exported nor buffered while an image is rendered.
    SetFlag(CZoneNode::eRecordIncludeInModel, false);
    CTreeGeometry excluded(&m_model, SExportSettings());
    m_pZone->AddToGeometry(&excluded);
    EXPECT_TRUE(excluded.Items.empty());
    m_sysApp.m_bOverlayHidden = true;
    m_pZone->SetState(CNode::c_uiStateInVertexBuffer, false);
    m_pZone->AddToVertexBuffer(0, 0, 0, 1, true);
    EXPECT_FALSE(m_pZone->TestState(CNode::c_uiStateInVertexBuffer));
    m_sysApp.m_bOverlayHidden = false;
}

// The world-building export: a placed zone grows the bounds by its box while the view shows the instances, and
// adds no instance; a culled or hidden zone grows nothing.
TEST_F(ZoneNodeTest, WorldBuildingBoundsTakeThePlacedZonesBox)
{
    m_pParent->m_vecPos = OxaVec3(0.0f, 0.0f, 2.0f);
    Compute();
    const OxaBox boxZone = m_pZone->GetBoundingBox();
    ASSERT_TRUE(boxZone.IsValid());
    const auto Collect = [this](WorldInstanceMap& mapInstances) {
        OxaBox boxBounds;
        m_pZone->CollectProxyGeometry(mapInstances, 3, boxBounds, "/assets");
        return boxBounds;
    };
    WorldInstanceMap mapInstances;
    EXPECT_FALSE(Collect(mapInstances).IsValid()) << "only while the view shows the instances";
    m_model.m_uiDrawFlags |= 0x1000u;
    const OxaBox boxBounds = Collect(mapInstances);
    EXPECT_EQ(boxBounds.m_vecMin, boxZone.m_vecMin);
    EXPECT_EQ(boxBounds.m_vecMax, boxZone.m_vecMax);
    EXPECT_TRUE(mapInstances.empty());
    m_pZone->SetState(CNode::c_uiStateCulled, true);
    EXPECT_FALSE(Collect(mapInstances).IsValid());
}

TEST_F(ZoneNodeTest, GeneratorAnswersAndRows)
{
    const std::vector<OxaProperty*>& vecRows = m_pGenerator->GetDerivedProperties();
    const auto setCurve = [&](int nRecord, float fValue) {
        static_cast<CSplineProperty*>(Row(nRecord))->m_fValue = fValue;
    };
    EXPECT_FLOAT_EQ(m_pZone->GetGenerationWeight(vecRows), 1.0f);
    setCurve(CZoneNode::eRecordMaxDistance, 10.0f);
    EXPECT_FLOAT_EQ(m_pZone->GetGenerationWeight(vecRows), 11.0f);
    setCurve(CZoneNode::eRecordMinDistance, 12.0f);
    EXPECT_FLOAT_EQ(m_pZone->GetGenerationWeight(vecRows), 1.0f);
    setCurve(CZoneNode::eRecordRadius, 2.0f);
    EXPECT_NEAR(m_pZone->GetGenerationScale(m_pGenerator, vecRows), std::sqrt(8.0f * 3.14159265f), 1e-4f);
    // With meshes: the mean length of the instances, an empty slot counting in the divisor.
    Row(CZoneNode::eRecordMeshesEnable)->SetClampedInt(1);
    m_pZone->m_fArea = 16.0f;
    m_pGenerator->m_vecNodes.push_back(nullptr);
    EXPECT_FLOAT_EQ(m_pZone->GetGenerationScale(m_pGenerator, vecRows), 2.0f);
    m_pGenerator->m_vecNodes.pop_back();

    // Alignment answers follow the node's edits: a style edit is an override.
    EXPECT_EQ(m_pZone->GetAlignmentMode(), 1);
    EditNodeRecord(*m_pZone, CZoneNode::eRecordAlignStyle, 3);
    EXPECT_EQ(m_pZone->GetAlignmentMode(), 2);
    EditNodeRecordFloat(*m_pZone, CZoneNode::eRecordAlignAmount, -0.25f);
    EXPECT_FLOAT_EQ(m_pZone->GetAlignmentStrength(), 0.75f);

    // Rows: the distance and occlusion rows never show; the mesh rows only with meshes, greyed by their
    // switches.
    const auto shown = [&](int nRecord) {
        return m_pZone->IsGeneratorPropertyVisible(Row(nRecord), vecRows, false, false);
    };
    EXPECT_FALSE(shown(CZoneNode::eRecordDistance));
    EXPECT_FALSE(shown(CZoneNode::eRecordAoMax));
    EXPECT_TRUE(shown(CZoneNode::eRecordMeshSize));
    EXPECT_FALSE(Row(CZoneNode::eRecordMeshSize)->IsEnabled()); // "Use actual size" is on
    EXPECT_TRUE(shown(CZoneNode::eRecordIterationScale));
    EXPECT_FALSE(Row(CZoneNode::eRecordIterationScale)->IsEnabled()); // "Adapt to masks" is off
    Row(CZoneNode::eRecordUseActualSize)->SetClampedInt(0);
    EXPECT_TRUE(shown(CZoneNode::eRecordMeshSize));
    EXPECT_TRUE(Row(CZoneNode::eRecordMeshSize)->IsEnabled());
    Row(CZoneNode::eRecordMeshesEnable)->SetClampedInt(0);
    for (int nRecord : {0, 1, 13, 14, 20, 25, 29})
        EXPECT_FALSE(shown(nRecord)) << nRecord;
    EXPECT_TRUE(shown(CZoneNode::eRecordRadius));
    EXPECT_TRUE(shown(CZoneNode::eRecordMeshesEnable));

    // A missing level-of-detail basis is an internal error; a built one is the first curve's bounds.
    EXPECT_EQ(m_pZone->GetZoneLodBasis(m_pGenerator), nullptr);
    EXPECT_NE(m_sysApp.GetPrintedText().find("<error>[INTERNAL ERROR - " + m_pZone->GetName() +
                                             "]Failed to find LOD basis data for generator '" +
                                             m_pGenerator->GetName() + "'.\n"),
              std::string::npos);
    auto* pSize = static_cast<CSplineProperty*>(Row(CZoneNode::eRecordMeshSize));
    pSize->m_fValue = 2.0f;
    pSize->m_fVariance = -0.5f;
    m_pZone->BuildLodBasis(m_pGenerator, {pSize});
    const LeafLodBasis* pBasis = m_pZone->GetZoneLodBasis(m_pGenerator);
    ASSERT_NE(pBasis, nullptr);
    EXPECT_FLOAT_EQ((*pBasis)[0], 2.5f);  // flat parent curve at 1: 2 x 1 + 0.5
    EXPECT_FLOAT_EQ((*pBasis)[1], 1.5f);
}

TEST_F(ZoneNodeTest, RayCastsHitTheMeshWithinTwentyTimesTheLimit)
{
    UseGridMesh();
    SetFlag(CZoneNode::eRecordPlaceAtOrigin, true);
    SetFlag(CZoneNode::eRecordUseActualSize, false);
    m_pZone->m_pPropertyValues[CZoneNode::eRecordMeshSize].fValue = 1.0f;
    Compute();
    SSkinVertex sVertex;
    SSkinVertexData sData;
    int nCount = 5;
    // The grid lies in the plane z = 0 from x -0.5 to 0.5 and y 0 to 1.
    EXPECT_TRUE(m_pZone->RayCastAttach(OxaVec3(0.0f, 0.5f, 20.0f), OxaVec3(0.0f, 0.0f, -1.0f), sVertex, sData, 0,
                                       &nCount, 0.0f, 1.0f));
    EXPECT_EQ(nCount, 0);
    ExpectVectorNear(sVertex.in_vPosition.GetXYZ(), OxaVec3(0.0f, 0.5f, 0.0f), 1e-5f, "hit");
    EXPECT_FALSE(m_pZone->RayCastAttach(OxaVec3(0.0f, 0.5f, 25.0f), OxaVec3(0.0f, 0.0f, -1.0f), sVertex, sData, 0,
                                        nullptr, 0.0f, 1.0f));
    SetFlag(CZoneNode::eRecordMeshesEnable, false);
    Compute();
    EXPECT_FALSE(m_pZone->RayCastAttach(OxaVec3(0.0f, 0.5f, 1.0f), OxaVec3(0.0f, 0.0f, -1.0f), sVertex, sData, 0,
                                        nullptr, 0.0f, 1.0f));
}

TEST_F(ZoneNodeTest, SixHandlesAroundThePlacement)
{
    m_pParent->m_vecPos = OxaVec3(1.0f, 2.0f, 3.0f);
    Compute();
    std::vector<SManipulatorHandle> vecHandles(2);
    m_pZone->CreateManipulators(vecHandles);
    ASSERT_EQ(vecHandles.size(), 8u);
    EXPECT_EQ(m_pZone->m_nFirstManipulator, 2);
    const std::string astrLabels[6] = {"Out rotation", "Right rotation", "Up rotation", "X offset", "Y offset",
                                       "Z offset"};
    const int anRecords[3] = {CZoneNode::eRecordOutRotation, CZoneNode::eRecordRightRotation,
                              CZoneNode::eRecordUpRotation};
    for (int i = 0; i < 6; ++i)
    {
        const SManipulatorHandle& sHandle = vecHandles[static_cast<size_t>(2 + i)];
        EXPECT_EQ(sHandle.m_strLabel, astrLabels[i]);
        EXPECT_EQ(sHandle.m_pOwner, m_pZone);
        EXPECT_FLOAT_EQ(sHandle.m_fLineWidth, 0.0225f);
        if (i < 3)
        {
            EXPECT_EQ(sHandle.m_nPropertyIndex, anRecords[i]);
            EXPECT_FLOAT_EQ(sHandle.m_fSize, 1.5f);
            EXPECT_FLOAT_EQ(sHandle.m_fOuterRadius, 1.0875f);
            ExpectVectorNear(sHandle.m_vecPosition, m_pZone->GetPosition(), 1e-6f, "arc");
        }
        else
        {
            // The parent's frame is the identity: the arrows run along the model axes from 1.5 to 3.
            const OxaVec3 avecAxes[3] = {OxaVec3::AxisX, OxaVec3::AxisY, OxaVec3::AxisZ};
            const OxaVec3& vecAxis = avecAxes[i - 3];
            ExpectVectorNear(sHandle.m_vecPosition, m_pZone->GetPosition() + vecAxis * 1.5f, 1e-5f, "arrow");
            ExpectVectorNear(sHandle.m_vecSecondPosition, m_pZone->GetPosition() + vecAxis * 3.0f, 1e-5f, "end");
            EXPECT_FLOAT_EQ(sHandle.m_fSize, 0.375f);
            EXPECT_FLOAT_EQ(sHandle.m_fWorldDragScale, 15.0f);
        }
    }
    // Too short a list: the fill stops with a warning.
    std::vector<SManipulatorHandle> vecShort(3);
    m_pZone->UpdateManipulators(vecShort, nullptr);
    EXPECT_NE(m_sysApp.GetPrintedText().find("Node manipulator out of bounds [" + m_pZone->GetName() + ", 3]"),
              std::string::npos);
}

TEST_F(ZoneNodeTest, LightmapResets)
{
    EditNodeRecordFloat(*m_pZone, CZoneNode::eRecordLightmapWeight, 0.5f);
    m_pZone->ResetLightmapScalars();
    EXPECT_EQ(m_pZone->m_pPropertyValues[CZoneNode::eRecordLightmapWeight].nEditIndex, -1);
    ASSERT_EQ(m_sysApp.GetUndoSteps().size(), 1u);
    EXPECT_EQ(m_sysApp.GetUndoSteps()[0].m_strDescription, "reset lightmap scalars");
    m_pZone->ResetLightmapScalars();
    EXPECT_EQ(m_sysApp.GetUndoSteps().size(), 1u);

    auto* pWeight = static_cast<CSplineProperty*>(Row(CZoneNode::eRecordLightmapWeight));
    pWeight->m_fValue = 3.0f;
    pWeight->EnsureParentSpline();
    pWeight->m_vecParentSplines[0].SetPreset(4);
    m_pZone->ResetLightmapWeightProperty(m_pGenerator->GetDerivedProperties());
    EXPECT_FLOAT_EQ(pWeight->m_fValue, 1.0f);
    EXPECT_FLOAT_EQ(pWeight->m_vecParentSplines[0].Evaluate(nullptr, 0.0f), 1.0f);
    EXPECT_FLOAT_EQ(pWeight->m_vecParentSplines[0].Evaluate(nullptr, 0.5f), 1.0f);
}

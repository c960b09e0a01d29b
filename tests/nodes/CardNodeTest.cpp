// The card node type: identity and template, the mesh row choice, the card skin, the geometry stage, levels of
// detail, vertex buffers, collision and export.
#include "CardRig.h"
#include "MeshChecker.h"
#include "SharedHelpers.h"
#include "XmlText.h"
#include "geometry/ExportSettings.h"
#include "geometry/TreeGeometry.h"
#include "model/CollisionRecords.h"
#include "model/TreeBuffer.h"
#include "oxacommon/OxaXMLInterface.h"
#include "oxacommon/RandomTable.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cmath>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace
{
class CardNodeTest : public ::testing::Test
{
    protected:
        CCardSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CTreeModel m_model;
        SCardRig m_rig{m_model};
        CCardNode& m_card = *m_rig.m_pCard;
};

class CCardStderrSysApp : public CNeutralSysApp
{
    public:
        void PrintToConsole(const std::string& strText) override { std::cerr << strText; }
};
} // namespace

TEST_F(CardNodeTest, IdentityTemplateAndSmallQueries)
{
    CLeafMeshNode leaf;
    EXPECT_EQ(m_card.GetClassGuid(), leaf.GetClassGuid());
    EXPECT_EQ(m_card.GetTypeGuid(), SGuid::FromWords(0x493122ef53228fdaull, 0xba157af12d6ffc84ull));
    const OxaVec4 c = m_card.GetTypeColor();
    EXPECT_EQ(std::lround(c.x * 255.0f), 194);
    EXPECT_EQ(std::lround(c.y * 255.0f), 204);
    EXPECT_EQ(std::lround(c.z * 255.0f), 85);
    EXPECT_EQ(m_card.GetClassName(), "Card");
    EXPECT_EQ(m_model.GetNodeTemplate("Card")->GetClassName(), "Card");

    const std::vector<SPropertyRecord>& vecRecords = m_card.GetPropertyRecords();
    const std::vector<int>& vecOrder = m_card.GetPropertyOrder();
    ASSERT_EQ(vecRecords.size(), 47u);
    ASSERT_EQ(vecOrder.size(), 47u);
    EXPECT_EQ(std::vector<int>(vecOrder.begin(), vecOrder.begin() + 5), (std::vector<int>{0, 1, 2, 42, 3}));
    EXPECT_EQ(std::vector<int>(vecOrder.end() - 3, vecOrder.end()), (std::vector<int>{45, 46, 20}));
    EXPECT_EQ(m_card.GetSeedNames().size(), 3u);
    EXPECT_EQ(vecRecords[eCardRecordLeavesFixWinding].m_strName, "Leaves:Fix winding");
    EXPECT_EQ(vecRecords[eCardRecordLightingParentPuffinessAnchor].GetDefaultInt(), 2);
    EXPECT_FLOAT_EQ(vecRecords[eCardRecordCollisionSphereThreshold].GetDefaultFloat(), 0.75f);
    EXPECT_FLOAT_EQ(vecRecords[eCardRecordSeasonDropTime].m_fDefaultVariance, 0.2f);
    EXPECT_EQ(vecRecords[eCardRecordLeavesType].m_nAuxSlot, 0);

    // A new card.
    CCardNode fresh;
    EXPECT_FLOAT_EQ(fresh.m_fSize, 1.0f);
    EXPECT_EQ(fresh.m_nMaterialId, -1);
    EXPECT_EQ(fresh.m_nMeshId, -1);
    EXPECT_EQ(fresh.m_pLods, nullptr);

    // Size queries.
    m_card.m_fSize = 3.0f;
    m_card.m_vecPivot = OxaVec3(1.0f, 2.0f, 3.0f);
    EXPECT_FLOAT_EQ(m_card.GetLength(), 3.0f);
    EXPECT_FLOAT_EQ(m_card.GetGeometrySize(), 3.1415927f * 1.5f * 1.5f);
    OxaVec3 vecCentre;
    EXPECT_FLOAT_EQ(m_card.GetLeafSize(false, false, vecCentre), 1.0f);

    // The material in use: the pick for alternative 0, 0 for -1, the alternative otherwise.
    m_card.SetAuxPrimary(0, 12);
    for (const auto& [nAlternative, nExpected] : {std::pair{0, 12}, std::pair{-1, 0}, std::pair{-2, -2}})
    {
        m_card.SetAuxSecondary(0, nAlternative);
        EXPECT_EQ(m_card.GetMeshIndex(), nExpected) << nAlternative;
    }
}

TEST_F(CardNodeTest, TabsAndVisibility)
{
    std::vector<SPropertyGroup> vecGroups;
    m_card.GetPropertyGroups(vecGroups);
    ASSERT_EQ(vecGroups.size(), 8u);
    EXPECT_EQ(vecGroups[0].m_strLabel, "Gen");
    EXPECT_EQ(vecGroups[7].m_strLabel, "Collision");
    EXPECT_EQ(vecGroups[7].m_strFilter, "Collision:|Shade Pruning:");

    OxaProperty* pFix = m_rig.m_pGenerator->GetDerivedProperties()[eCardRecordLeavesFixWinding];
    OxaProperty* pStyle = m_rig.m_pGenerator->GetDerivedProperties()[eCardRecordVertexColorMeshAssetStyle];
    OxaProperty* pSize = m_rig.m_pGenerator->GetDerivedProperties()[eCardRecordLeavesSize];
    const std::vector<OxaProperty*>& vecProperties = m_rig.m_pGenerator->GetDerivedProperties();
    EXPECT_FALSE(m_card.IsGeneratorPropertyVisible(pFix, vecProperties, false, true));
    EXPECT_FALSE(m_card.IsGeneratorPropertyVisible(pStyle, vecProperties, false, false));
    EXPECT_TRUE(m_card.IsGeneratorPropertyVisible(pStyle, vecProperties, false, true));
    EXPECT_TRUE(m_card.IsGeneratorPropertyVisible(pSize, vecProperties, false, false));
    EXPECT_FALSE(m_card.IsPropertyVisible(pFix));
    EXPECT_FALSE(m_card.IsPropertyVisible(nullptr));
    m_model.m_bComputeVertexColors = false;
    EXPECT_FALSE(m_card.IsPropertyVisible(pStyle));
    m_model.m_bComputeVertexColors = true;
    EXPECT_TRUE(m_card.IsPropertyVisible(pStyle));
    EXPECT_TRUE(m_card.IsPropertyVisible(pSize));
}

TEST_F(CardNodeTest, TheAlternativeOffsetIsSavedOnlyWhenSet)
{
    const auto save = [](CCardNode& node) {
        auto pXml = std::make_unique<OxaMasterXMLInterface>();
        pXml->NewDocument("Extra", "");
        node.SaveXml(*pXml);
        return pXml;
    };
    EXPECT_FALSE(save(m_card)->GetCurrentElement().child("AltOffset"));
    m_card.SetAuxSecondary(0, 5);
    std::unique_ptr<OxaMasterXMLInterface> pXml = save(m_card);
    EXPECT_STREQ(pXml->GetCurrentElement().child("AltOffset").text().get(), "5");
    CCardNode copy;
    copy.LoadXml(*pXml);
    EXPECT_EQ(copy.GetAuxSecondary(0), 5);
    copy.LoadXml(*ParseXmlText("<Extra/>"));
    EXPECT_EQ(copy.GetAuxSecondary(0), 0);
}

TEST(CardTemplateDeathTest, AShortenedTemplateEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            CCardStderrSysApp sysApp;
            CSysAppScope scope(sysApp);
            CCardNode::GetTemplate() = SNodeTypeTemplate();
            CCardNode node;
            node.BuildPropertyTemplate(46);
        },
        ::testing::ExitedWithCode(255), "CardNode template does not have matching property order");
}

TEST_F(CardNodeTest, MeshRowChoice)
{
    const int nThree = m_rig.AddGridMesh({1, 1, 1});
    const int nFive = m_rig.AddGridMesh({1, 1, 1, 1, 1});
    SMeshInfo& sThree = m_rig.Mesh(nThree);
    SMeshInfo& sFive = m_rig.Mesh(nFive);
    OxaBezierSpline& lodCurve = *m_rig.Curve(eCardRecordLeavesResolutionMeshLOD).GetProfileSpline();

    float c = 0.0f;
    EXPECT_EQ(m_card.ChooseMeshLod(&sThree, true, 1.0f, &c), 0);
    EXPECT_FLOAT_EQ(c, 0.75f);
    EXPECT_EQ(m_card.ChooseMeshLod(&sThree, true, 0.0f, &c), 2);
    EXPECT_FLOAT_EQ(c, 2.75f);
    EXPECT_EQ(m_card.ChooseMeshLod(nullptr, false, 0.0f), 2);
    SetCardInt(m_card, eCardRecordLeavesResolutionMeshLODOffset, 1);
    EXPECT_EQ(m_card.ChooseMeshLod(&sThree, true, 1.0f), 1);
    SetCardInt(m_card, eCardRecordLeavesResolutionMeshLODOffset, 0);

    lodCurve.SetPreset(3); // e = 0.5
    EXPECT_EQ(m_card.ChooseMeshLod(&sFive, true, 1.0f, &c), 2);
    EXPECT_FLOAT_EQ(c, 4.0f);
    sFive.Lods[2] = SMeshLod();
    EXPECT_EQ(m_card.ChooseMeshLod(&sFive, true, 1.0f), 1);
    // A row with an index past its vertices counts as empty.
    FillLeafMeshGridLevel(sFive.Lods[2], 1);
    sFive.Lods[2].Indices[1] = 99;
    EXPECT_EQ(m_card.ChooseMeshLod(&sFive, true, 1.0f), 1);

    // Culling: three rows cull on e = 0 whenever allowed, more rows only with the generator's flag.
    lodCurve.SetPreset(2);
    EXPECT_EQ(m_card.ChooseMeshLod(&sThree, true, 1.0f), -2);
    EXPECT_EQ(m_card.ChooseMeshLod(&sThree, false, 1.0f), 2);
    EXPECT_EQ(m_card.ChooseMeshLod(&sFive, true, 1.0f), 4);
    m_rig.m_pGenerator->m_bNoVisibleChildren = true;
    EXPECT_EQ(m_card.ChooseMeshLod(&sFive, true, 1.0f), -2);
    m_rig.m_pGenerator->m_bNoVisibleChildren = false;
}

TEST_F(CardNodeTest, CulledRowBuildsTheBuiltInCardWithTheTextureAspect)
{
    const int nMesh = m_rig.AddGridMesh({3, 3, 3});
    m_rig.Mesh(nMesh).DraftIsSimple = true;
    m_card.m_nMaterialId = m_rig.AddMaterial(nMesh);
    m_rig.Curve(eCardRecordLeavesResolutionMeshLOD).GetProfileSpline()->SetPreset(2);
    m_card.BuildCardSkin(nMesh, m_card.m_sLod0.m_cFront, OxaMatrix3(), 0.0f);
    const SMeshLod& sCard = m_model.m_aSimpleLeafMeshes[1].Lods[0];
    EXPECT_EQ(m_card.m_sLod0.m_cFront.m_uiNumVertices, sCard.Vertices.size());
    EXPECT_EQ(m_card.m_sLod0.m_cFront.m_uiNumIndices, sCard.Indices.size());
    const float fAspect = m_model.GetAssets().GetMaterialAspectRatio(m_card.m_nMaterialId, -1);
    OxaBox box;
    m_card.m_sLod0.m_cFront.ExpandBounds(box);
    OxaBox cardBox;
    for (const SMeshVertex& v : sCard.Vertices)
        cardBox.ExpandToInclude(v.Position);
    EXPECT_NEAR(box.m_vecMax.x - box.m_vecMin.x, (cardBox.m_vecMax.x - cardBox.m_vecMin.x) * fAspect, 1e-4f);
}

TEST_F(CardNodeTest, SkinFlipLightingAndColour)
{
    const int nMesh = m_rig.AddGridMesh({1});
    m_model.m_bQuadLeaves = true;
    CSkin& skin = m_card.m_sLod0.m_cFront;
    const SMeshLod& sRow = m_rig.Mesh(nMesh).Lods[0];

    m_card.m_uiLeafFlags = CCardNode::c_uiCardFlipped;
    m_card.BuildCardSkin(nMesh, skin, OxaMatrix3(), 0.0f);
    ASSERT_EQ(skin.m_uiNumIndices, 6u);
    ASSERT_EQ(skin.m_uiNumQuadIndices, 4u);
    EXPECT_EQ((std::vector<uint32_t>{skin.m_pIndices[0], skin.m_pIndices[1], skin.m_pIndices[2]}),
              (std::vector<uint32_t>{uint32_t(sRow.Indices[0]), uint32_t(sRow.Indices[2]), uint32_t(sRow.Indices[1])}));
    EXPECT_EQ((std::vector<uint32_t>(skin.m_pQuadIndices, skin.m_pQuadIndices + 4)),
              (std::vector<uint32_t>{uint32_t(sRow.QuadIndices[0]), uint32_t(sRow.QuadIndices[3]),
                                     uint32_t(sRow.QuadIndices[2]), uint32_t(sRow.QuadIndices[1])}));

    // Lighting adjustments turn normals, never positions; 0 leaves them.
    m_card.m_uiLeafFlags = 0;
    SetCardFloat(m_card, eCardRecordLightingParentPuffinessAmount, 0.0f);
    m_card.BuildCardSkin(nMesh, skin, OxaMatrix3(), 0.0f);
    const OxaVec3 vecNormal = skin.m_pVertices[0].in_vNormal.GetXYZ();
    const OxaVec3 vecPosition = skin.m_pVertices[0].in_vPosition.GetXYZ();
    ExpectNear(vecNormal, OxaVec3(0.0f, 0.0f, 1.0f));
    SetCardFloat(m_card, eCardRecordLightingAdjustmentsUp, 0.5f);
    m_card.BuildCardSkin(nMesh, skin, OxaMatrix3(), 0.0f);
    EXPECT_EQ(skin.m_pVertices[0].in_vPosition.GetXYZ(), vecPosition);
    EXPECT_NEAR(std::fabs(skin.m_pVertices[0].in_vNormal.z), 0.0f, 1e-5f);
    EXPECT_NEAR(skin.m_pVertices[0].in_vNormal.GetXYZ().Length(), 1.0f, 1e-5f);

    // Every style "Set": the parent colour contributes nothing.
    m_model.m_bComputeVertexColors = true;
    m_card.m_vecColor = OxaVec3(1.0f, 1.0f, 1.0f);
    SetCardFloat(m_card, eCardRecordLightingAdjustmentsUp, 0.0f);
    m_card.BuildCardSkin(nMesh, skin, OxaMatrix3(), 0.0f);
    const uint32_t uiOffset = skin.m_pVertices[0].in_vColor & 0xFFFFFFu;
    for (int nStyle : {eCardRecordVertexColorRedStyle, eCardRecordVertexColorGreenStyle, eCardRecordVertexColorBlueStyle})
        SetCardInt(m_card, nStyle, 0);
    m_card.BuildCardSkin(nMesh, skin, OxaMatrix3(), 0.0f);
    EXPECT_EQ(skin.m_pVertices[0].in_vColor & 0xFFFFFFu, 0u);
    EXPECT_NE(uiOffset, 0u);
    // The style combos add their edit value: 0 + 1 is "Offset from parent" again.
    EditCardRecord(m_card, eCardRecordVertexColorRedStyle, 1);
    m_card.BuildCardSkin(nMesh, skin, OxaMatrix3(), 0.0f);
    EXPECT_NE(skin.m_pVertices[0].in_vColor & 0xFFu, 0u);
}

TEST_F(CardNodeTest, ARowWithAnIndexPastItsVerticesBuildsNothing)
{
    const int nMesh = m_rig.AddGridMesh({2});
    m_rig.Mesh(nMesh).Lods[0].Indices[4] = 6;
    m_card.BuildCardSkin(nMesh, m_card.m_sLod0.m_cFront, OxaMatrix3(), 0.0f);
    EXPECT_EQ(m_card.m_sLod0.m_cFront.m_uiNumVertices, 0u);
    EXPECT_EQ(m_card.m_sLod0.m_cFront.m_uiNumIndices, 0u);
    m_rig.Mesh(nMesh).Lods[0].Indices[4] = 1;
    m_rig.Mesh(nMesh).Lods[0].QuadIndices[3] = -1;
    m_model.m_bQuadLeaves = true;
    m_card.BuildCardSkin(nMesh, m_card.m_sLod0.m_cFront, OxaMatrix3(), 0.0f);
    EXPECT_EQ(m_card.m_sLod0.m_cFront.m_uiNumVertices, 0u);
    // An id that names no mesh leaves the skin empty; -10 falls back to the built-in card.
    m_card.BuildCardSkin(4321, m_card.m_sLod0.m_cFront, OxaMatrix3(), 0.0f);
    EXPECT_EQ(m_card.m_sLod0.m_cFront.m_uiNumVertices, 0u);
    m_card.BuildCardSkin(-10, m_card.m_sLod0.m_cFront, OxaMatrix3(), 0.0f);
    EXPECT_EQ(m_card.m_sLod0.m_cFront.m_uiNumVertices, m_model.m_aSimpleLeafMeshes[1].Lods[0].Vertices.size());
}

TEST_F(CardNodeTest, GeometryStageMaterialsMeshesAndSeason)
{
    const int nMesh = m_rig.AddGridMesh({2});
    const int nMaterial = m_rig.AddMaterial(nMesh);
    m_rig.Compute(m_card);
    EXPECT_EQ(m_card.m_nMaterialId, nMaterial);
    EXPECT_EQ(m_card.m_nMeshId, nMesh);
    EXPECT_EQ(m_card.m_sLod0.m_cFront.m_uiNumVertices, 6u);
    EXPECT_TRUE(m_card.GetBoundingBox().IsValid());

    // Without a cut-out mesh: the built-in card.
    const int nPlain = m_rig.AddMaterial(-1);
    m_rig.Compute(m_card);
    EXPECT_EQ(m_card.m_nMaterialId, nPlain);
    EXPECT_EQ(m_card.m_nMeshId, -3);
    EXPECT_EQ(m_card.m_sLod0.m_cFront.m_uiNumVertices, m_model.m_aSimpleLeafMeshes[1].Lods[0].Vertices.size());

    // An embedded cut-out never saved into (no level holds a vertex): the built-in card too; the same empty mesh
    // read from files stays the card's mesh and draws nothing.
    const int nUnsaved = m_rig.AddGridMesh({0, 0, 0});
    m_model.GetAssets().m_asMeshes.back().Embedded = true;
    m_rig.AddMaterial(nUnsaved);
    m_rig.Compute(m_card);
    EXPECT_EQ(m_card.m_nMeshId, -3);
    EXPECT_EQ(m_card.m_sLod0.m_cFront.m_uiNumVertices, m_model.m_aSimpleLeafMeshes[1].Lods[0].Vertices.size());
    m_model.GetAssets().m_asMeshes.back().Embedded = false;
    m_rig.Compute(m_card);
    EXPECT_EQ(m_card.m_nMeshId, nUnsaved);
    EXPECT_EQ(m_card.m_sLod0.m_cFront.m_uiNumVertices, 0u);

    // A material the model does not hold: the built-in card and an empty box.
    m_rig.UseMaterial(0);
    m_rig.Compute(m_card);
    EXPECT_EQ(m_card.m_nMeshId, -10);
    EXPECT_FALSE(m_card.GetBoundingBox().IsValid());

    // No material: message 68 and no geometry.
    m_rig.UseMaterial(-1);
    const size_t nBefore = m_rig.CountReports(68);
    m_rig.Compute(m_card);
    EXPECT_EQ(m_card.m_nMaterialId, -9);
    EXPECT_EQ(m_rig.CountReports(68), nBefore + 1);
    EXPECT_FALSE(m_card.TestState(CNode::c_uiStateValidPosition));
    EXPECT_EQ(m_card.m_sLod0.m_cFront.m_uiNumVertices, 0u);

    // The season drops the card: 1 × 0.8 > 0.75.
    m_rig.AddMaterial(nMesh);
    m_model.m_sTimelineData.m_fSeason = 0.8f;
    m_rig.Compute(m_card);
    EXPECT_FLOAT_EQ(m_card.m_fSeason, 0.8f);
    EXPECT_FALSE(m_card.TestState(CNode::c_uiStateValidPosition));
    EXPECT_EQ(m_card.m_sLod0.m_cFront.m_uiNumVertices, 0u);
    SetCardFloat(m_card, eCardRecordSeasonDropTime, 0.9f);
    m_rig.Compute(m_card);
    EXPECT_EQ(m_card.m_sLod0.m_cFront.m_uiNumVertices, 6u);
}

TEST_F(CardNodeTest, GeometryStageSizeFlipAndWeld)
{
    const int nMesh = m_rig.AddGridMesh({2});
    m_rig.AddMaterial(nMesh);
    SetCardFloat(m_card, eCardRecordLeavesSize, 2.0f);
    m_rig.Compute(m_card);
    const float fSize = m_card.m_fSize;
    EXPECT_GT(fSize, 0.0f);
    m_rig.Curve(eCardRecordLeavesResolutionSizeIncreasePercent).GetProfileSpline()->SetPreset(1);
    m_rig.Compute(m_card);
    EXPECT_FLOAT_EQ(m_card.m_fSize, 2.0f * fSize);

    // Flip by the random table at (instance × 11) mod 9999 + 1, never with edit 2, always with edit 1.
    for (uint32_t uiInstance : {0u, 1u, 2u, 3u, 4u, 5u})
    {
        m_card.m_uiSeedId = uiInstance;
        m_card.m_aEdits.clear();
        m_card.m_pPropertyValues[eCardRecordLeavesFlip].nEditIndex = -1;
        m_rig.Compute(m_card);
        const bool bExpected = RandomTable[(uiInstance * 11u) % 9999u + 1u] < 0.5f;
        EXPECT_EQ((m_card.m_uiLeafFlags & CCardNode::c_uiCardFlipped) != 0, bExpected) << uiInstance;
        EditCardRecord(m_card, eCardRecordLeavesFlip, 2);
        m_rig.Compute(m_card);
        EXPECT_EQ(m_card.m_uiLeafFlags & CCardNode::c_uiCardFlipped, 0) << uiInstance;
    }

    // Welding on a parent whose surface offers no hit keeps the placement.
    SetCardInt(m_card, eCardRecordLeavesWeld, 1);
    m_rig.m_pParent->m_fnRayCast = [](const CScriptedNode&, const OxaVec3&, const OxaVec3&, OxaVec3&) { return false; };
    m_rig.Compute(m_card);
    ExpectNear(m_card.m_vecPivot, m_card.m_vecPos);
    EXPECT_EQ(m_card.m_sLod0.m_cFront.m_uiNumVertices, 6u);
    // A hit moves the pivot there.
    m_rig.m_pParent->m_fnRayCast = [](const CScriptedNode&, const OxaVec3&, const OxaVec3&, OxaVec3& vecHit) {
        vecHit = OxaVec3(0.0f, 0.5f, 0.0f);
        return true;
    };
    m_rig.Compute(m_card);
    ExpectNear(m_card.m_vecPivot, OxaVec3(0.0f, 0.5f, 0.0f));

    // A placement after a level build leaves only level 0 and the identity frame.
    SetCardFloat(m_card, eCardRecordFinalAdjustmentsUp, 0.25f);
    m_rig.Compute(m_card);
    m_card.AllocateLodRecords(3);
    m_card.ComputePlacement();
    EXPECT_EQ(m_card.m_pLods, nullptr);
    EXPECT_EQ(m_card.m_matCardFrame.GetColumn(1), OxaVec3(0.0f, 1.0f, 0.0f));
}

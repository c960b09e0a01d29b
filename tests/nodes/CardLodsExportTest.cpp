// The card's levels of detail, vertex buffers, collision and shade pruning, instances and export items.
#include "CardRig.h"
#include "SharedHelpers.h"
#include "geometry/ExportSettings.h"
#include "geometry/TreeGeometry.h"
#include "model/CollisionRecords.h"
#include "model/TreeBuffer.h"
#include "oxacommon/RandomTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
// Puts a computed card on a mesh with three levels of detail and marks its parent as placed and
// skinned, so tests can drive the later stages one by one: level records, vertex buffers,
// collision and export. The stages work on the same level 0 skin, m_sLod0.m_cFront, and several
// change it or its buffer range in place, so the order of steps inside a test matters.
class CardLodsExport : public ::testing::Test
{
    protected:
        CardLodsExport()
        {
            m_nMesh = m_rig.AddGridMesh({2, 1, 1});
            m_nMaterial = m_rig.AddMaterial(m_nMesh);
            m_rig.Compute(m_card);
            m_rig.m_pParent->SetState(CNode::c_uiStateValidPosition | CNode::c_uiStateHasSkin, true);
        }

        // Lists the kind and material of the buffers that really exist in the first set; keys
        // whose buffer pointer is null are left out.
        std::vector<std::pair<int, uint32_t>> BufferKeys() const
        {
            std::vector<std::pair<int, uint32_t>> vec;
            for (const auto& slot : m_rig.m_pGenerator->m_vecVertexBuffers[0])
                for (const auto& [key, entry] : slot)
                    if (entry.m_pBuffer != nullptr)
                        vec.emplace_back(key.m_nKind, key.m_uiMaterial);
            return vec;
        }

        CCardSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CTreeModel m_model;
        SCardRig m_rig{m_model};
        CCardNode& m_card = *m_rig.m_pCard;
        int m_nMesh = 0;
        int m_nMaterial = 0;
};
} // namespace

TEST_F(CardLodsExport, LevelRecordsCollapseAndTheDynamicStep)
{
    ASSERT_EQ(m_card.m_sLod0.m_cFront.m_uiNumVertices, 6u);
    m_card.AllocateLodRecords(1);
    EXPECT_EQ(m_card.m_pLods, nullptr);
    // Level 0 lives in m_sLod0, so four levels need three records and level k is found at
    // m_pLods[k - 1]. A single level needs no records at all.
    m_card.AllocateLodRecords(4);
    ASSERT_NE(m_card.m_pLods, nullptr);
    EXPECT_EQ(m_card.m_nLodRecordCount, 3);
    std::vector<CSkin*> vecSkins;
    m_card.SetupLods(vecSkins);
    // The records are still empty here, so only level 0's skin is listed.
    EXPECT_EQ(vecSkins, std::vector<CSkin*>{&m_card.m_sLod0.m_cFront});

    SVisibilityInfo sInfo;
    sInfo.m_afLitCentre[0] = 4.0f;
    sInfo.m_afLitCentre[1] = 0.0f;
    sInfo.m_afLitCentre[2] = 0.0f;
    const OxaVec3 o(4.0f, 0.0f, 0.0f);

    // Level 1 built, level 2 collapsed: level 1's LOD positions move 3/4 of the way from their anchors to o.
    m_card.ComputeLodGeometry(1, false, 0.5f, 1.0f, 1.0f, sInfo, false);
    const CSkin& level1 = m_card.m_pLods[0].m_cFront;
    ASSERT_GT(level1.m_uiNumVertices, 0u);
    m_card.ComputeLodGeometry(2, true, 0.7f, 1.0f, 1.0f, sInfo, false);
    EXPECT_TRUE(m_card.m_pLods[1].IsEmpty());
    for (uint32_t i = 0; i < level1.m_uiNumVertices; ++i)
    {
        const OxaVec3 a = level1.m_pVertices[i].in_vAnchor.GetXYZ();
        ExpectNear(level1.m_pVertices[i].in_vLodData.GetXYZ(), a + (o - a) * 0.75f);
    }
    // Levels beyond the records do nothing.
    m_card.ComputeLodGeometry(7, false, 0.5f, 1.0f, 1.0f, sInfo, false);

    // Scale factor 0: nothing moves; s2 with e <= 0 copies the positions.
    std::vector<OxaVec3> vecBefore;
    const CSkin& front = m_card.m_sLod0.m_cFront;
    // The untouched positions are the baseline for the steps below, which work on the same skin in
    // place.
    for (uint32_t i = 0; i < front.m_uiNumVertices; ++i)
        vecBefore.push_back(front.m_pVertices[i].in_vPosition.GetXYZ());
    SetCardFloat(m_card, eCardRecordDynamicLODScaleFactor, 0.0f);
    m_card.ComputeLodGeometry(0, false, 0.0f, 0.2f, 0.3f, sInfo, false);
    for (uint32_t i = 0; i < front.m_uiNumVertices; ++i)
    {
        EXPECT_EQ(front.m_pVertices[i].in_vPosition.GetXYZ(), vecBefore[i]);
        EXPECT_EQ(front.m_pVertices[i].in_vLodData.GetXYZ(), vecBefore[i]);
    }
    SetCardFloat(m_card, eCardRecordDynamicLODScaleFactor, 1.0f);
    // The scale factor is back at 1, so it is the negative last factor alone that keeps the
    // vertices where they are.
    m_card.ComputeLodGeometry(0, false, 0.0f, 0.5f, -1.0f, sInfo, false);
    for (uint32_t i = 0; i < front.m_uiNumVertices; ++i)
    {
        const OxaVec3 p = front.m_pVertices[i].in_vPosition.GetXYZ();
        EXPECT_EQ(front.m_pVertices[i].in_vLodData.GetXYZ(), p);
        EXPECT_EQ(p, vecBefore[i]);
    }
    // This step really moves the positions, halfway to o: x = 0 would become 4 + (0 - 4) * 0.5 =
    // 2. It has to follow the checks against the unmoved positions.
    m_card.ComputeLodGeometry(0, false, 0.0f, 0.5f, 0.5f, sInfo, false);
    ExpectNear(front.m_pVertices[0].in_vPosition.GetXYZ(), o + (vecBefore[0] - o) * 0.5f);
    m_card.ComputeLodGeometry(0, true, 0.0f, 1.0f, 1.0f, sInfo, false);
    EXPECT_TRUE(m_card.m_sLod0.IsEmpty());
    // Freed records: asking for a level does nothing.
    m_card.ComputePlacement();
    m_card.ComputeLodGeometry(1, false, 0.5f, 1.0f, 1.0f, sInfo, false);
    EXPECT_FLOAT_EQ(m_card.GetDynamicLodWeight(), 1.0f);
    EXPECT_EQ(m_card.GetGeometryType(), 2);
}

TEST_F(CardLodsExport, WindGroupChoosesTheBufferKind)
{
    // A state in which AddToVertexBuffer accepts the card: hierarchy valid, placement and geometry
    // not dirty, and the same bucket as the call asks for.
    m_card.SetState(CNode::c_uiStateHierarchyValid, true);
    m_card.SetState(CNode::c_uiStatePlacementDirty | CNode::c_uiStateGeometryDirty, false);
    m_card.m_nBufferBucket = 0;
    for (const auto& [nGroup, nKind] : {std::pair{1, 9}, std::pair{0, 7}})
    {
        SetCardInt(m_card, eCardRecordWindGroup, nGroup);
        // Both the buffers and the card's flag are reset in each round; a flag left from the first
        // round would satisfy the check below without the card having been added again.
        m_rig.m_pGenerator->ResetVertexBuffers(1);
        m_card.SetState(CNode::c_uiStateInVertexBuffer, false);
        m_card.AddToVertexBuffer(0, 0, 0, 1, true);
        EXPECT_TRUE(m_card.TestState(CNode::c_uiStateInVertexBuffer));
        const auto vecKeys = BufferKeys();
        EXPECT_NE(std::find(vecKeys.begin(), vecKeys.end(), std::make_pair(nKind, static_cast<uint32_t>(m_nMaterial))),
                  vecKeys.end())
            << nGroup;
    }
    // Another bucket's card stays out.
    m_card.SetState(CNode::c_uiStateInVertexBuffer, false);
    m_card.m_nBufferBucket = 1;
    m_card.AddToVertexBuffer(0, 0, 0, 2, false);
    EXPECT_FALSE(m_card.TestState(CNode::c_uiStateInVertexBuffer));
    std::vector<CSkin*> vecSkins;
    // Collecting skins does not depend on the bucket or the flag: the card that was just kept out
    // still lists its level 0 skin.
    m_card.CollectVertexBufferSkins(0, vecSkins, false);
    EXPECT_EQ(vecSkins, std::vector<CSkin*>{&m_card.m_sLod0.m_cFront});
}

TEST_F(CardLodsExport, CollisionRegistration)
{
    m_model.m_bShadePruning = true;
    // These values are exact in binary, so their hundredfold, 50, 25 and 100, enters the random
    // index below without rounding.
    m_card.m_vecPos = OxaVec3(0.5f, 0.25f, 1.0f);
    struct SCase
    {
            int nStyle, nShade;
            bool bRegistered;
            float fShade;
    };
    // Collision style 3 registers for shade alone: shade style 1 gives a shade record with
    // threshold 0.2, while 0 and 2 give nothing. With collision style 0, shade style 2 gives an
    // ordinary record with threshold -0.2.
    for (const SCase& s : {SCase{3, 0, false, 0.0f}, SCase{3, 1, true, 0.2f}, SCase{0, 2, true, -0.2f},
                           SCase{3, 2, false, 0.0f}})
    {
        SetCardInt(m_card, eCardRecordCollisionStyle, s.nStyle);
        SetCardInt(m_card, eCardRecordShadePruningStyle, s.nShade);
        // A fresh map for each case keeps an earlier record from counting as this one's.
        CollisionMap map;
        m_card.RestoreCollisionPositions(map, false);
        if (!s.bRegistered)
        {
            EXPECT_TRUE(map.empty()) << s.nStyle << "/" << s.nShade;
            continue;
        }
        ASSERT_EQ(map.size(), 1u);
        const SCollisionGroup& group = map.begin()->second;
        const std::vector<SCollisionRecord>& vecList = s.nStyle == 3 ? group.m_vecShadeRecords : group.m_vecRecords;
        ASSERT_EQ(vecList.size(), 1u);
        EXPECT_FLOAT_EQ(vecList[0].m_fShadeThreshold, s.fShade);
        EXPECT_EQ(vecList[0].m_pNode, &m_card);
    }
    // The shade pruning style is still 2 from the last case; the record is again expected in the
    // ordinary list.
    SetCardInt(m_card, eCardRecordCollisionStyle, 1);
    SetCardFloat(m_card, eCardRecordCollisionWeight, 2.0f);
    CollisionMap map;
    m_card.RestoreCollisionPositions(map, false);
    ASSERT_EQ(map.size(), 1u);
    const SCollisionRecord& sRecord = map.begin()->second.m_vecRecords.at(0);
    // The random number depends on position and angle, so the same card gets the same weight each
    // time. An angle of 0.5 gives 50 + 25 + 100 + 250 = 425 and reads RandomTable[426].
    const uint32_t I = static_cast<uint32_t>(50 + 25 + 100 + static_cast<int>(500.0f * m_card.GetAngleWithEdit())) % 9999u;
    EXPECT_FLOAT_EQ(sRecord.m_fWeight, 2.0f * RandomTable[I + 1]);
    EXPECT_TRUE(sRecord.m_bIgnoreSiblings);
    // The scale is 0.75 to the fourth power, about 0.316.
    EXPECT_FLOAT_EQ(sRecord.m_fSphereScale, 0.75f * 0.75f * 0.75f * 0.75f);
}

TEST_F(CardLodsExport, CollisionUpdateZeroesOnlyTheCardsBufferVertices)
{
    CTreeBuffer buffer;
    CSkin& front = m_card.m_sLod0.m_cFront;
    const uint32_t n = front.m_uiNumVertices;
    // Filling with 0x3f makes each float about 0.747, so a zero can only come from
    // CollisionUpdate. The two extra vertices guard the card's range on either side.
    buffer.m_vecVertices.assign((n + 2) * sizeof(SSkinVertex), 0x3f);
    front.m_pVertexBuffer = &buffer;
    front.m_uiBufferVertexStart = 1;
    // The end is exclusive: with six vertices the card owns 1 to 6, and 0 and 7 have to stay as
    // they are.
    front.m_uiBufferVertexEnd = 1 + n;
    m_card.CollisionUpdate();
    const auto* pVertices = reinterpret_cast<const SSkinVertex*>(buffer.m_vecVertices.data());
    for (uint32_t i = 0; i < n + 2; ++i)
    {
        const bool bCard = i >= 1 && i < 1 + n;
        // Only the position is zeroed, which collapses the card's triangles to a point; the normal
        // keeps its fill value even inside the range.
        EXPECT_EQ(pVertices[i].in_vPosition.x == 0.0f && pVertices[i].in_vPosition.w == 0.0f, bCard) << i;
        EXPECT_NE(pVertices[i].in_vNormal.x, 0.0f) << i;
    }
    // A recorded range past the buffer's end is cut at the end.
    front.m_uiBufferVertexEnd = 100;
    m_card.CollisionUpdate();
    // The knocked-out copy is not exported.
    CTreeGeometry geometry(&m_model, SExportSettings());
    // The skin itself still has its positions. The card is left out because export looks at the
    // buffer copy, and zeroed positions there mark it as knocked out.
    std::fill(buffer.m_vecVertices.begin(), buffer.m_vecVertices.end(), 0);
    m_card.AddToGeometry(&geometry);
    EXPECT_TRUE(geometry.Items.empty());
    // The buffer is local to this test and dies before the fixture's card does, so the skin must
    // let go of the pointer.
    front.m_pVertexBuffer = nullptr;
}

TEST_F(CardLodsExport, ExportItemsAndInstances)
{
    // Without a buffer copy only a headless run exports.
    CTreeGeometry interactive(&m_model, SExportSettings());
    m_card.AddToGeometry(&interactive);
    EXPECT_TRUE(interactive.Items.empty());
    // This flag stands for the headless run, in which the card is exported straight from its skin
    // although no buffer holds a copy.
    m_sysApp.m_bStateFlag = true;
    SetCardInt(m_card, eCardRecordWindGroup, 1);
    CTreeGeometry geometry(&m_model, SExportSettings());
    m_card.AddToGeometry(&geometry);
    ASSERT_EQ(geometry.Items.size(), 1u);
    const STreeGeometryItem& sItem = *geometry.Items[0];
    EXPECT_EQ(sItem.Kind, 5);
    EXPECT_TRUE(sItem.WindGroup);
    EXPECT_EQ(sItem.MaterialID, m_nMaterial);
    EXPECT_EQ(sItem.MeshID, m_nMesh);
    // The item points at the card's own skin, not a copy, so it is valid only as long as that skin
    // is.
    EXPECT_EQ(sItem.Skin, &m_card.m_sLod0.m_cFront);
    EXPECT_FLOAT_EQ(sItem.Radius, m_card.m_fSize / 3.0f);
    m_sysApp.m_bStateFlag = false;

    // Two cards of one material share the material's key; "Leaves:Type" 0 lists under the generator's name.
    CCardNode& other = *m_rig.AddCard(m_rig.m_pParent);
    // The second card is not computed; its material id alone decides under which key it is listed.
    other.m_pPropertyValues[eCardRecordLeavesType].nValue = m_nMaterial;
    InstanceListMap mapInstances;
    m_card.ApplyCollisionResult(mapInstances);
    other.ApplyCollisionResult(mapInstances);
    ASSERT_EQ(mapInstances.size(), 1u);
    // Each call appends one instance, so two cards of one material give one key with two entries.
    EXPECT_EQ(mapInstances.begin()->second.size(), 2u);
    EXPECT_EQ(mapInstances.begin()->first, m_model.GetAssets().FindMaterial(m_nMaterial)->Name);
    SetCardInt(other, eCardRecordLeavesType, 0);
    other.ApplyCollisionResult(mapInstances);
    EXPECT_EQ(mapInstances.count(m_rig.m_pGenerator->GetName()), 1u);
}

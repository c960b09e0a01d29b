// The frond's levels of detail: the records, the LOD positions that morph a level into the next coarser one,
// collapse onto the spine, and failures while a level is rebuilt.
#include "ForceBoxFixture.h"
#include "FrondRig.h"
#include "model/AmbientOcclusion.h"
#include "oxacommon/OxaMultiProperty.h"

namespace
{
class FrondLodsTest : public TFrondFixture<CFrondMaterialHost>
{
    protected:
        FrondLodsTest()
        {
            auto* pList =
                static_cast<OxaMultiProperty*>(m_pGenerator->GetDerivedProperties()[eFrondRecordMaterialFrond]);
            if (pList->GetEntryCount() == 0)
                pList->AppendEntry();
            m_model.m_sTimelineData.m_fSeason = 0.0f;
            SetInt(eFrondRecordSegmentsAccuracy, 4);
            SetInt(eFrondRecordSegmentsWidthAbsolute, 2);
            EXPECT_TRUE(m_pFrond->ComputePlacement());
            m_pFrond->ComputeGeometry();
        }
        void Level(int k, bool bCollapse, float v)
        {
            m_pFrond->ComputeLodGeometry(k, bCollapse, v, 0.0f, 0.0f, m_sInfo, false);
        }
        static bool Invalid(const SFrondLod* p) { return p != nullptr && (p->m_uiFlags & SFrondLod::c_uiInvalid) != 0; }
        // Every LOD position of the skin equals its position (or its spine point).
        static bool LodPositionsAre(const CSkin& skin, bool bSpine)
        {
            for (uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
            {
                const SSkinVertex& v = skin.m_pVertices[i];
                const OxaVec3 p = bSpine ? v.in_vAnchor.GetXYZ() : v.in_vPosition.GetXYZ();
                if (!(v.in_vLodData.GetXYZ() == p))
                    return false;
            }
            return skin.m_uiNumVertices > 0;
        }
        static void Scramble(CSkin& skin)
        {
            for (uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
                skin.m_pVertices[i].in_vLodData = OxaVec4(99.0f, 99.0f, 99.0f, 1.0f);
        }

        SVisibilityInfo m_sInfo;
};
} // namespace

TEST_F(FrondLodsTest, RecordsAndLodPositions)
{
    EXPECT_EQ(m_pFrond->GetGeometryType(), 3);
    std::vector<CSkin*> vecSkins;
    m_pFrond->SetupLods(vecSkins);
    ASSERT_EQ(vecSkins.size(), 1u);
    EXPECT_EQ(vecSkins[0], &m_pFrond->m_sLod0.m_cFront);

    m_pFrond->AllocateLodRecords(1);
    EXPECT_EQ(m_pFrond->m_pLods, nullptr);
    EXPECT_FALSE(Invalid(&m_pFrond->m_sLod0));
    Level(1, false, 1.0f); // no record: nothing happens

    m_pFrond->AllocateLodRecords(3);
    ASSERT_NE(m_pFrond->m_pLods, nullptr);
    Level(1, false, 1.0f);
    SFrondLod* p1 = m_pFrond->GetLodRecord(1);
    ASSERT_GT(p1->m_cFront.m_uiNumVertices, 0u);
    EXPECT_FALSE(Invalid(p1));
    EXPECT_TRUE(LodPositionsAre(p1->m_cFront, false)) << "v >= 1: the level's own LOD positions";
    EXPECT_TRUE(LodPositionsAre(m_pFrond->m_sLod0.m_cFront, false));

    // Level 2 without collapse and v < 1: level 1 morphs to its own positions; level 2 keeps its bit.
    Scramble(p1->m_cFront);
    Level(2, false, 0.5f);
    EXPECT_TRUE(LodPositionsAre(p1->m_cFront, false));

    // Level 1 collapsed: invalid, and level 0 morphs onto the spine.
    Level(1, true, 1.0f);
    EXPECT_TRUE(Invalid(p1));
    EXPECT_TRUE(LodPositionsAre(m_pFrond->m_sLod0.m_cFront, true));
    // Level 0 collapsed: invalid; built again without collapse it is valid.
    Level(0, true, 1.0f);
    EXPECT_TRUE(Invalid(&m_pFrond->m_sLod0));
    Level(0, false, 1.0f);
    EXPECT_FALSE(Invalid(&m_pFrond->m_sLod0));
    Level(7, false, 1.0f); // beyond the records: nothing happens

    // A zero first normal counts as no geometry: every level invalid and empty.
    m_pFrond->m_sLod0.m_cFront.m_pVertices[0].in_vNormal = OxaVec4(0.0f, 0.0f, 0.0f, 0.0f);
    for (int k : {1, 2, 0})
    {
        Level(k, false, 1.0f);
        EXPECT_TRUE(Invalid(m_pFrond->GetLodRecord(k))) << k;
    }
    EXPECT_EQ(m_pFrond->GetLodRecord(2)->m_cFront.m_uiNumVertices, 0u);
}

TEST_F(FrondLodsTest, AFailedRebuildFreesNothing)
{
    m_pFrond->AllocateLodRecords(3);
    SFrondLod* pArray = m_pFrond->m_pLods;
    const uint32_t uiLevel0 = m_pFrond->m_sLod0.m_cFront.m_uiNumVertices;
    ASSERT_GT(uiLevel0, 0u);
    // The parent's spine loses its length: the section build fails while level 2 is being filled.
    std::vector<SFrameVertex> vecFlat = FrondTestSpine();
    for (SFrameVertex& s : vecFlat)
        s.m_fDistance = 2.0f;
    m_pParent->m_mapRingLists[-1] = vecFlat;
    Level(2, false, 1.0f);
    EXPECT_EQ(m_pFrond->m_pLods, pArray) << "the records being filled stay allocated";
    EXPECT_TRUE(Invalid(m_pFrond->GetLodRecord(2)));
    EXPECT_EQ(m_pFrond->GetLodRecord(2)->m_cFront.m_uiNumVertices, 0u);
    EXPECT_EQ(m_pFrond->m_sLod0.m_cFront.m_uiNumVertices, uiLevel0);
    EXPECT_TRUE(m_pFrond->TestState(CNode::c_uiStateValidPosition));
    // Freed records: a later level call does nothing.
    m_pFrond->DropGeometry();
    Level(2, false, 1.0f);
    EXPECT_EQ(m_pFrond->GetLodRecord(2), nullptr);
}

namespace
{
// The box of the force fixture under a host that makes the material list's rows (a blade frond without
// material still needs one row).
class CFrondBoxHost : public CForceBoxFixture
{
    protected:
        CLeafMeshSysApp m_rowsApp;
        CSysAppScope m_rowsScope{m_rowsApp};
};
using FrondLodsForceTest = TFrondFixture<CFrondBoxHost>;
} // namespace

TEST_F(FrondLodsForceTest, AGeometryForceThatKnocksOutOnlyLevelTwo)
{
    auto* pList = static_cast<OxaMultiProperty*>(m_pGenerator->GetDerivedProperties()[eFrondRecordMaterialFrond]);
    if (pList->GetEntryCount() == 0)
        pList->AppendEntry();
    m_model.m_sTimelineData.m_fSeason = 0.0f;
    SetInt(eFrondRecordSegmentsAccuracy, 4);
    SetInt(eFrondRecordSegmentsWidthAbsolute, 2);
    ASSERT_TRUE(m_pFrond->ComputePlacement());
    m_pFrond->ComputeGeometry();
    const uint32_t uiLevel0 = m_pFrond->m_sLod0.m_cFront.m_uiNumVertices;
    ASSERT_GT(uiLevel0, 0u);
    m_pFrond->AllocateLodRecords(3);
    SVisibilityInfo sInfo;
    m_pFrond->ComputeLodGeometry(1, false, 0.5f, 0.0f, 0.0f, sInfo, false);
    ASSERT_FALSE((m_pFrond->GetLodRecord(1)->m_uiFlags & SFrondLod::c_uiInvalid) != 0);

    // A pruning box across the middle of one rib, there only when level 2 is rebuilt.
    const std::vector<SFrameVertex>& vecRib = m_pFrond->m_vecSections[3].m_vecRightRib;
    const OxaVec3 vecFrom = vecRib.front().m_vecPosition, vecTo = vecRib.back().m_vecPosition;
    const float fLength = (vecTo - vecFrom).Length();
    ASSERT_GT(fLength, 0.0f);
    CForceObject* pBox = AddBoxForce((vecFrom + vecTo) * 0.5f, fLength * 0.25f);
    pBox->m_vecBehaviors.assign(1, SForceBehavior());
    pBox->m_vecBehaviors[0].m_eCollideAction = 2;
    AddForceEntry(pBox);
    SFrondLod* pArray = m_pFrond->m_pLods;
    m_pFrond->ComputeLodGeometry(2, false, 1.0f, 0.0f, 0.0f, sInfo, false);

    EXPECT_EQ(m_pFrond->m_pLods, pArray) << "the records being filled stay allocated";
    ASSERT_NE(m_pFrond->GetLodRecord(2), nullptr);
    EXPECT_TRUE((m_pFrond->GetLodRecord(2)->m_uiFlags & SFrondLod::c_uiInvalid) != 0);
    EXPECT_EQ(m_pFrond->GetLodRecord(2)->m_cFront.m_uiNumVertices, 0u);
    EXPECT_FALSE((m_pFrond->GetLodRecord(1)->m_uiFlags & SFrondLod::c_uiInvalid) != 0);
    EXPECT_EQ(m_pFrond->m_sLod0.m_cFront.m_uiNumVertices, uiLevel0);

    // The same box at level 0 knocks the whole frond out.
    m_pFrond->ComputePlacement();
    EXPECT_EQ(m_pFrond->m_pLods, nullptr);
}

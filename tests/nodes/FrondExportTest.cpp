// What a frond hands the export and the model: items with bone IDs, instance records, length and area, the
// preset hooks on its generator's curves, the small queries, and its part in the collision pass.
#include "FrondRig.h"
#include "WindTypeSysApp.h"
#include "geometry/TreeGeometry.h"
#include "model/Bone.h"
#include "model/CollisionRecords.h"
#include "nodes/BranchNode/BranchNode.h"
#include "nodes/core/NodeEditData.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/RandomTable.h"

#include <cfloat>
#include <memory>

namespace
{
// Checks what a built frond passes on to its surroundings: export items, instance and collision
// records, and values written into its generator's property curves. Build makes the placement and
// both skins, and Export then runs AddToGeometry on them, which also writes bone IDs into the
// skins' vertices. The generator's properties are shared by its nodes, whereas edits are held per
// node, so several tests set both sides and look at the combined result. Tests that change the
// skins or the level record do so after Build, because ComputeGeometry makes the geometry anew.
class FrondExportTest : public TFrondFixture<CFrondMaterialHost>
{
    protected:
        FrondExportTest()
        {
            m_model.m_sTimelineData.m_fSeason = 0.0f;
            SetInt(eFrondRecordSegmentsAccuracy, 4);
            SetInt(eFrondRecordSegmentsWidthAbsolute, 2);
            SetInt(eFrondRecordLightingStyle, 1);
            SetInt(eFrondRecordMaterialFlip, 0);
            CAssets& assets = m_model.GetAssets();
            std::string strName = "blade";
            m_nMaterial = assets.m_asMaterials[static_cast<size_t>(assets.AddMaterial(strName, -1))].ID;
            // A back material other than 0 gives the frond its second skin. The ID 7 is merely
            // carried along; no material with that ID is added here.
            assets.FindMaterial(m_nMaterial)->BackMaterialID = 7;
        }
        void Build()
        {
            // Shown with its ancestors: the export skips nodes under a parent without a valid position.
            m_pParent->SetState(CNode::c_uiStateValidPosition, true);
            ASSERT_TRUE(m_pFrond->ComputePlacement());
            // Chosen after placement and before the geometry, which is built for this material and
            // its back material.
            m_pFrond->m_nFrontMaterialId = m_nMaterial;
            m_pFrond->ComputeGeometry();
        }
        // Each call replaces the fixture's geometry object, so a reference returned by an earlier
        // Export is dead after the next one.
        CTreeGeometry& Export(bool bSelectedOnly = false)
        {
            m_pGeometry = std::make_unique<CTreeGeometry>(&m_model, SExportSettings());
            m_pGeometry->CurrentLod = 0;
            m_pGeometry->SelectedOnly = bSelectedOnly;
            m_pFrond->AddToGeometry(m_pGeometry.get());
            return *m_pGeometry;
        }
        // Finds a record's property in the generator by index. The type test guards the cast: a
        // missing property or one that is not a spline gives null, which callers that go straight
        // to a field rely on not getting.
        CSplineProperty* Row(int nRecord) const
        {
            OxaProperty* p = m_pGenerator->GetDerivedProperties()[static_cast<size_t>(nRecord)];
            return p != nullptr && p->IsSplineProperty() ? static_cast<CSplineProperty*>(p) : nullptr;
        }

        int m_nMaterial = 0;
        std::unique_ptr<CTreeGeometry> m_pGeometry;
};

// A bone takes over from its start parameter, a position along the parent's spine, up to where the
// next one starts.
SBone FrondTestBone(int32_t nId, float fStart)
{
    SBone sBone;
    sBone.m_nID = nId;
    sBone.m_fStartParameter = fStart;
    return sBone;
}
} // namespace

// Expects one item per side, each pointing at the frond's own skin, and a lightmap weight that
// combines the generator's value with the node's edit.
TEST_F(FrondExportTest, ItemsOfBothSidesWithTheLightmapWeight)
{
    Build();
    SetFloat(eFrondRecordLightmapWeight, 0.7f);
    // An edit takes two steps: the offset is appended to the node's edit list, and the property's
    // value then refers to it by index. The index is read after the append, so it is the last
    // entry's.
    m_pFrond->m_aEdits.push_back(SNodeEdit());
    m_pFrond->m_aEdits.back().fOffset = 0.2f;
    m_pFrond->m_pPropertyValues[eFrondRecordLightmapWeight].nEditIndex =
        static_cast<int16_t>(m_pFrond->m_aEdits.size() - 1);
    const CTreeGeometry& geometry = Export();
    // The back material makes a second item; with the front side alone there would be one.
    ASSERT_EQ(geometry.Items.size(), 2u);
    const struct
    {
            int nGroup, nMaterial;
            const CSkin* pSkin;
    } asExpected[] = {{0, m_nMaterial, &m_pFrond->m_sLod0.m_cFront}, {1, 7, &m_pFrond->m_sLod0.m_cBack}};
    for (size_t i = 0; i < 2; ++i)
    {
        const STreeGeometryItem& s = *geometry.Items[i];
        EXPECT_EQ(s.Kind, 3);
        EXPECT_EQ(s.GroupIndex, asExpected[i].nGroup);
        EXPECT_EQ(s.MaterialID, asExpected[i].nMaterial);
        EXPECT_EQ(s.Skin, asExpected[i].pSkin);
        EXPECT_EQ(s.Owner, m_pFrond);
        // The generator's 0.7 plus this node's offset of 0.2.
        EXPECT_NEAR(s.LightmapWeight, 0.9f, 1e-6f);
        // The item holds pointers to the frond's value and the generator's curve, not copies, so
        // it depends on both staying alive.
        EXPECT_EQ(s.LightmapWeightSlot, &m_pFrond->m_pPropertyValues[eFrondRecordLightmapWeight]);
        EXPECT_EQ(s.LightmapWeightCurve, Row(eFrondRecordLightmapWeight));
        ASSERT_NE(s.LightmapWeightCurve, nullptr);
        EXPECT_NE(s.LightmapWeightCurve->GetProfileSpline(), nullptr);
    }

    // Only selected objects: an unselected frond adds nothing. An invalid level record adds nothing.
    EXPECT_TRUE(Export(true).Items.empty());
    m_pFrond->m_sLod0.m_uiFlags = SFrondLod::c_uiInvalid;
    EXPECT_TRUE(Export().Items.empty());
}

// Bone IDs are looked up per vertex from its parameter along the parent. The frond's own bone is
// the fallback when the parent is no branch, has no bones, or its first bone starts further along.
TEST_F(FrondExportTest, BoneIdsFromTheParentBranch)
{
    Build();
    // Under a scripted parent: the frond's own bone everywhere.
    const float fEdit = m_pFrond->GetPlacementOffset(CNode::ePlacementEditPosition);
    // The arguments are the frond's seed, its start on the parent including the placement edit,
    // and that edit by itself.
    const int32_t e0 = m_pFrond->GetBoneAt(m_pFrond->m_uiSeedId, m_pFrond->m_fAbsoluteStartPercent + fEdit, fEdit);
    Export();
    const CSkin& front = m_pFrond->m_sLod0.m_cFront;
    const CSkin& back = m_pFrond->m_sLod0.m_cBack;
    // Without back vertices the loop below would check the front alone and still pass.
    ASSERT_GT(back.m_uiNumVertices, 0u);
    for (const CSkin* pSkin : {&front, &back})
        for (uint32_t i = 0; i < pSkin->m_uiNumVertices; ++i)
            EXPECT_EQ(pSkin->m_pVertexData[i].nBoneId, e0);

    // Under a branch with bones 11 from 0.2 and 12 from 0.6 of its spine.
    CGenerator branchGenerator(&m_model);
    // Held by a plain pointer and deleted explicitly at the end of the test, since its generator
    // is a local that goes out of scope there.
    auto* pBranch = new CBranchNode();
    pBranch->SetGenerator(&branchGenerator);
    pBranch->SetState(CNode::c_uiStateValidPosition, true);
    m_pParent->AddChild(pBranch);
    m_pFrond->LinkTo(pBranch, true);
    // Asked again after the relink, because the fallback ID is now that of a frond under a
    // different parent.
    const int32_t e = m_pFrond->GetBoneAt(m_pFrond->m_uiSeedId, m_pFrond->m_fAbsoluteStartPercent + fEdit, fEdit);
    struct SCase
    {
            std::vector<SBone> vecBones;
            std::function<int32_t(float)> fnExpected;
    };
    // In the first case 0.1 gives the frond's own bone, 0.4 gives 11 and 0.7 gives 12. In the
    // unordered case 0.6 still gives 21, although bone 23 starts at 0.5, because the entry before
    // it starts at 0.8; from 0.8 on the result is 23.
    const SCase asCases[] = {
        {{FrondTestBone(11, 0.2f), FrondTestBone(12, 0.6f)},
         [e](float g) { return g < 0.2f ? e : g < 0.6f ? 11 : 12; }},
        {{}, [e](float) { return e; }},
        // Out of order: the search stays inside the list.
        {{FrondTestBone(21, 0.0f), FrondTestBone(22, 0.8f), FrondTestBone(23, 0.5f)},
         [](float g) { return g < 0.8f ? 21 : 23; }},
    };
    for (const SCase& s : asCases)
    {
        // The export writes the IDs, so a new bone list and another Export are enough; the
        // geometry does not have to be rebuilt.
        pBranch->m_sSkin.m_vecBones = s.vecBones;
        Export();
        for (const CSkin* pSkin : {&front, &back})
            for (uint32_t i = 0; i < pSkin->m_uiNumVertices; ++i)
            {
                const SSkinVertexData& sData = pSkin->m_pVertexData[i];
                EXPECT_EQ(sData.nBoneId, s.fnExpected(sData.afNodeValues1[0])) << i << " at " << sData.afNodeValues1[0];
            }
    }
    // The parameters along the parent reach both sides of the bone starts.
    EXPECT_LT(front.m_pVertexData[0].afNodeValues1[0], 0.2f);
    // With the check above, this shows that the first case meets both the fallback and bone 12,
    // not just one branch of its expectation.
    EXPECT_GT(front.m_pVertexData[front.m_uiNumVertices - 1].afNodeValues1[0], 0.6f);

    // Back under the scripted parent; the branch goes while its generator is still there.
    m_pFrond->LinkTo(m_pParent, true);
    // The frond has already moved back, so deleting the branch's tree does not take the fixture's
    // frond with it.
    pBranch->LinkTo(nullptr, true);
    CNode::DeleteNodeTree(pBranch, true, false);
}

// The front skin is overwritten with a single triangle and the sections are cleared on the way, so
// the checks that need the built state come first.
TEST_F(FrondExportTest, InstanceKeysLengthAreaAndQueries)
{
    Build();
    // The key: the front material's name, the generator's name for material 0, "" for an unknown material.
    m_pGenerator->SetName("fronds");
    const struct
    {
            int nMaterial;
            std::string strKey;
    } asKeys[] = {{m_nMaterial, "blade"}, {0, "fronds"}, {4242, ""}};
    for (const auto& s : asKeys)
    {
        m_pFrond->m_nFrontMaterialId = s.nMaterial;
        // A new map per material keeps the size at 1 and makes begin() this case's record.
        InstanceListMap map;
        m_pFrond->ApplyCollisionResult(map);
        ASSERT_EQ(map.size(), 1u) << s.nMaterial;
        ASSERT_EQ(map.begin()->first, s.strKey);
        const SInstanceRecord& r = map.begin()->second.at(0);
        // The record gets a zero centre and radius but the frond's real frame, checked here by one
        // matrix element.
        EXPECT_EQ(r.m_afCentre[0], 0.0f);
        EXPECT_EQ(r.m_fRadius, 0.0f);
        EXPECT_EQ(r.m_afFrame[4], m_pFrond->m_matFrame.m[4]);
    }

    // Length: the last section's distance along the parent times the maximum width; 0 without sections.
    EXPECT_FLOAT_EQ(m_pFrond->GetLength(),
                    m_pFrond->m_vecSections.back().m_sSpine.m_fDistance * m_pFrond->m_fMaxWidth);
    // Area: half the cross products; a unit right triangle gives 0.5, no triangles 0.
    CSkin& front = m_pFrond->m_sLod0.m_cFront;
    // The positions give edges (1, 0, 0) and (0, 1, 0), whose cross product has length 1, hence
    // the area 0.5. The back skin from Build is still there and does not count.
    front.SetVertexCount(3);
    front.m_pVertices[0].in_vPosition = OxaVec4(0.0f, 0.0f, 0.0f, 1.0f);
    front.m_pVertices[1].in_vPosition = OxaVec4(1.0f, 0.0f, 0.0f, 1.0f);
    front.m_pVertices[2].in_vPosition = OxaVec4(0.0f, 1.0f, 0.0f, 1.0f);
    front.m_uiNumVertices = 3;
    front.SetTriangleIndexCount(3);
    front.m_pIndices[0] = 0;
    front.m_pIndices[1] = 1;
    front.m_pIndices[2] = 2;
    front.m_uiNumIndices = 3;
    EXPECT_FLOAT_EQ(m_pFrond->GetGeometrySize(), 0.5f);
    // The index count alone decides: the three vertices are still present, yet the area is 0.
    front.m_uiNumIndices = 0;
    EXPECT_EQ(m_pFrond->GetGeometrySize(), 0.0f);
    m_pFrond->m_vecSections.clear();
    EXPECT_EQ(m_pFrond->GetLength(), 0.0f);

    // Geometry groups and the small queries.
    EXPECT_EQ(m_pFrond->GetGeometryGroupName(0), "Frond");
    EXPECT_EQ(m_pFrond->GetGeometryGroupName(1), "Back");
    EXPECT_EQ(m_pFrond->GetGeometryGroupName(2), "Error");
    EXPECT_EQ(m_pFrond->GetLodGeometry(2, 0), nullptr);
    // Geometry index 0 is the front and 1 the back, matching the group names; from 2 on there is
    // no skin and the result is null.
    EXPECT_EQ(m_pFrond->GetLodGeometry(1, 0), &m_pFrond->m_sLod0.m_cBack);
    const std::vector<OxaProperty*> vecNone;
    EXPECT_TRUE(m_pFrond->IsFrondType());
    EXPECT_TRUE(m_pFrond->AffectsProxyCulling());
    EXPECT_TRUE(m_pFrond->DependsOnLightSettings());
    EXPECT_TRUE(m_pFrond->SkipsGeneration());
    // Asked with an empty property list, so no wind row can speak for it.
    EXPECT_FALSE(m_pFrond->UsesWind(vecNone));
    EXPECT_FALSE(m_pFrond->SupportsClickPlacement());
    EXPECT_EQ(m_pFrond->GetManipulatorMode(), 0);
    EXPECT_TRUE(m_pFrond->HasEditableGeometry());
    EXPECT_EQ(m_pFrond->GetMeshIndex(), m_pFrond->m_nMeshId);
}

// Three ways of writing the wind rows: the preset, which picks its rows by the active wind type,
// the ribs option, which ignores that type, and the upgrade, which fills the rows of several types
// at once.
TEST_F(FrondExportTest, WindPresetsAndTheUpgrade)
{
    const std::vector<OxaProperty*>& vecRows = m_pGenerator->GetDerivedProperties();
    // A tree window whose active wind type the cases choose.
    CWindTypeSysApp windApp;
    // Locals are destroyed in reverse order, so the scope ends while windApp still exists.
    CSysAppScope scope{windApp};
    struct SCase
    {
            int nWindType;
            int nWeight, nCross, nBoost, nRibsWeight, nRibsSwitch;
            float fRibs;
    };
    // Types 6 and 7 have rows of their own throughout. Type 3 shares the generic ribs rows, type 8
    // shares the generic boost and ribs rows, and type 9 uses nothing but generic ones. Type 7 is
    // also the one whose ribs value becomes 0.5 instead of 1.
    const SCase asCases[] = {
        {3, eFrondRecordWindLegacyUE4ZelmoWeight, eFrondRecordWindLegacyUE4ZelmoCross,
         eFrondRecordWindLegacyUE4ZelmoBoost, eFrondRecordWindRibsAmount, eFrondRecordWindRibsApplyBranchWind, 1.0f},
        {6, eFrondRecordWindGamesWeight, eFrondRecordWindGamesCross, eFrondRecordWindGamesBoost,
         eFrondRecordWindGamesRibsWeight, eFrondRecordWindGamesRibsApplyBranchWind, 1.0f},
        {7, eFrondRecordWindVFXWeight, eFrondRecordWindVFXCross, eFrondRecordWindVFXBoost,
         eFrondRecordWindVFXRibsWeight, eFrondRecordWindVFXRibsApplyBranchWind, 0.5f},
        {8, eFrondRecordWindLumberyardWeight, eFrondRecordWindLumberyardCross, eFrondRecordWindBoost,
         eFrondRecordWindRibsAmount, eFrondRecordWindRibsApplyBranchWind, 1.0f},
        {9, eFrondRecordWindAmount, eFrondRecordWindCross, eFrondRecordWindBoost, eFrondRecordWindRibsAmount,
         eFrondRecordWindRibsApplyBranchWind, 1.0f},
    };
    for (const SCase& s : asCases)
        for (const bool b : {true, false})
        {
            windApp.m_nWindType = s.nWindType;
            // 0.25 is none of the expected results, so a row the preset fails to write shows up.
            Row(s.nWeight)->m_fValue = 0.25f;
            Row(s.nRibsWeight)->m_fValue = 0.25f;
            // The switch starts at the opposite of what the preset should leave, so both
            // directions are real changes.
            vecRows[static_cast<size_t>(s.nRibsSwitch)]->SetInt(b ? 0 : 1);
            m_pFrond->ApplyWindPreset(vecRows, b, b);
            EXPECT_EQ(Row(s.nWeight)->m_fValue, 1.0f) << s.nWindType;
            EXPECT_EQ(Row(s.nRibsWeight)->m_fValue, s.fRibs) << s.nWindType;
            EXPECT_EQ(vecRows[static_cast<size_t>(s.nRibsSwitch)]->GetInt(), b ? 1 : 0) << s.nWindType;
            const OxaBezierSpline* pCross = Row(s.nCross)->GetProfileSpline();
            ASSERT_NE(pCross, nullptr);
            // The cross profile rises from 0 to 1 whatever b is; only the boost profile and the
            // ribs switch depend on it.
            EXPECT_NEAR(pCross->Evaluate(nullptr, 1.0f), 1.0f, 1e-3f) << s.nWindType;
            EXPECT_NEAR(pCross->Evaluate(nullptr, 0.0f), 0.0f, 1e-3f) << s.nWindType;
            // b: the boost profile is the constant 0 (preset 2); clear: preset 6, rising to 1.
            EXPECT_NEAR(Row(s.nBoost)->GetProfileSpline()->Evaluate(nullptr, 1.0f), b ? 0.0f : 1.0f, 1e-3f)
                << s.nWindType << " " << b;
        }

    // The ribs option always writes the generic rows.
    windApp.m_nWindType = 6;
    // Wind type 6 has ribs rows of its own, so a change in the generic row shows that the option
    // does not go by the type.
    Row(eFrondRecordWindRibsAmount)->m_fValue = 0.25f;
    m_pFrond->SetWindOption(true, vecRows);
    EXPECT_EQ(vecRows[eFrondRecordWindRibsApplyBranchWind]->GetInt(), 1);
    EXPECT_EQ(Row(eFrondRecordWindRibsAmount)->m_fValue, 1.0f);
    m_pFrond->SetWindOption(false, vecRows);
    EXPECT_EQ(vecRows[eFrondRecordWindRibsApplyBranchWind]->GetInt(), 0);

    // The upgrade copies "Wind:Amount" and "Wind:Cross" into the four wind types' rows.
    Row(eFrondRecordWindAmount)->m_fValue = 0.375f;
    // The two values differ, so a mix-up of amount and cross would be noticed; both are exact in
    // binary and can be compared for equality.
    Row(eFrondRecordWindCross)->m_fValue = 0.625f;
    m_pFrond->UpgradeLegacyWindProperties(vecRows);
    // Row indices of the four amounts. Each cross row in the next loop directly follows its
    // amount: 56 after 55, 61 after 60.
    for (int n : {55, 60, 65, 68})
        EXPECT_EQ(Row(n)->m_fValue, 0.375f) << n;
    for (int n : {56, 61, 66, 69})
        EXPECT_EQ(Row(n)->m_fValue, 0.625f) << n;
}

// The default-setting calls are made twice, since they have to replace what is there and not
// append to it. The second half checks that resetting edits reaches child fronds and records undo
// steps only for nodes that had an edit.
TEST_F(FrondExportTest, GrowthDefaultsAndTheLightmapReset)
{
    const std::vector<OxaProperty*>& vecRows = m_pGenerator->GetDerivedProperties();
    for (int nPass = 0; nPass < 2; ++nPass)
    {
        m_pFrond->SetDefaultGrowthCurves(vecRows, false, 2);
        EXPECT_EQ(Row(eFrondRecordGrowthSpeedScale)->m_fValue, 1.0f);
        EXPECT_EQ(Row(eFrondRecordGrowthSpeedScale)->m_fVariance, 0.25f);
        EXPECT_EQ(Row(eFrondRecordGrowthTransitionsCurl)->m_fValue, -0.8f);
        EXPECT_EQ(Row(eFrondRecordGrowthTransitionsCurl)->m_fVariance, 0.2f);
        const auto& vecPoints = Row(eFrondRecordGrowthTransitionsCurl)->GetProfileSpline()->GetControlPoints();
        ASSERT_EQ(vecPoints.size(), 2u) << "a second call adds no points";
        // The (0, 0) point leaves along (0.25, -1).
        EXPECT_EQ(vecPoints[0].position, OxaVec2(0.0f, 0.0f));
        // Compared as a slope, -1 / 0.25 = -4, so the tangent's length does not matter.
        EXPECT_NEAR(vecPoints[0].tangent.y / vecPoints[0].tangent.x, -4.0f, 1e-3f);
        // Walks a run of consecutive record indices, which relies on the growth records staying
        // together in the enum with these two at its ends.
        for (int nRecord = eFrondRecordGrowthSpeedScale; nRecord <= eFrondRecordGrowthTransitionsFold; ++nRecord)
        {
            // Still one spline after the second pass; its value at 0.5 is expected to be 1.
            ASSERT_EQ(Row(nRecord)->m_vecParentSplines.size(), 1u);
            EXPECT_NEAR(Row(nRecord)->m_vecParentSplines[0].Evaluate(nullptr, 0.5f), 1.0f, 1e-4f) << nRecord;
        }
    }

    // The default lightmap curve is flat at 1 with the value 1.
    m_pFrond->ResetLightmapWeightProperty(vecRows);
    // The repeated call must leave two control points, not four.
    m_pFrond->ResetLightmapWeightProperty(vecRows);
    CSplineProperty* pLightmap = Row(eFrondRecordLightmapWeight);
    EXPECT_EQ(pLightmap->m_fValue, 1.0f);
    // at() throws on an empty list, which the test framework reports as a failure, where plain
    // indexing would be undefined.
    EXPECT_EQ(pLightmap->m_vecParentSplines.at(0).GetControlPoints().size(), 2u);
    EXPECT_NEAR(pLightmap->m_vecParentSplines[0].Evaluate(nullptr, 0.3f), 1.0f, 1e-4f);

    // "reset lightmap scalars": the undo step only when the weight was edited; a child's edit is cleared too.
    auto* pChild = new CFrondNode();
    pChild->SetGenerator(m_pGenerator.get());
    const std::vector<SPropertyRecord>& vecRecords = pChild->GetPropertyRecords();
    // The child was not set up by the fixture, so each of its property values is filled from its
    // record's default before it is used.
    for (size_t i = 0; i < vecRecords.size(); ++i)
        pChild->m_pPropertyValues[i].uiValue = vecRecords[i].m_uDefault;
    m_pFrond->AddChild(pChild);
    const size_t nUndoBefore = m_sysApp.GetUndoSteps().size();
    m_pFrond->ResetLightmapScalars();
    // Neither node has an edit yet, so the reset records nothing.
    EXPECT_EQ(m_sysApp.GetUndoSteps().size(), nUndoBefore);
    // Each node gets an edit in its own list, and the index is taken from that same list.
    for (CFrondNode* pNode : {m_pFrond, pChild})
    {
        pNode->m_aEdits.push_back(SNodeEdit());
        pNode->m_aEdits.back().fOffset = 0.5f;
        pNode->m_pPropertyValues[eFrondRecordLightmapWeight].nEditIndex = static_cast<int16_t>(pNode->m_aEdits.size() - 1);
    }
    m_pFrond->ResetLightmapScalars();
    const std::vector<CRecordingSysApp::SUndoStep> vecSteps = m_sysApp.GetUndoSteps();
    // Called once on the parent frond, the reset reaches the child and records one step for each
    // of the two.
    ASSERT_EQ(vecSteps.size(), nUndoBefore + 2) << "the frond's and the child's";
    EXPECT_EQ(vecSteps.back().m_strDescription, "reset lightmap scalars");
    EXPECT_FALSE(m_pFrond->IsPropertyModified(eFrondRecordLightmapWeight));
    EXPECT_FALSE(pChild->IsPropertyModified(eFrondRecordLightmapWeight));
}

// Goes through the collision styles combined with shade pruning, then the weight, then a skin
// without triangles and an invalid record.
TEST_F(FrondExportTest, CollisionRecordsByStyleAndShadePruning)
{
    Build();
    SetFloat(eFrondRecordCollisionPivotThreshold, 0.5f);
    SetFloat(eFrondRecordShadePruningThreshold, 0.2f);
    SetFloat(eFrondRecordCollisionWeight, 2.0f);
    const CSkin& front = m_pFrond->m_sLod0.m_cFront;
    // The expected box covers the vertices the triangles refer to; a vertex without a triangle
    // does not widen it.
    OxaBox box;
    for (uint32_t i = 0; i < front.m_uiNumIndices; ++i)
        box.ExpandToInclude(front.m_pVertices[front.m_pIndices[i]].in_vPosition.GetXYZ());
    const OxaVec3 vecSides = box.m_vecMax - box.m_vecMin;
    // The pivot distance is the longest side of the box times the threshold, here 0.5.
    const float fSide = std::max({vecSides.x, vecSides.y, vecSides.z});
    struct SCase
    {
            int nStyle, nShade;
            bool bShadePruning, bRegistered, bShadeList;
            float fShade;
    };
    // Style 3 registers a frond for shade pruning alone: the model's switch must be on and the
    // shade style not 0, and the record goes to the shade list. Styles 0 to 2 register in the
    // ordinary list whatever the switch says. Shade style 1 gives the threshold as +0.2, style 2
    // as -0.2, even with the switch off, and style 0 gives 0.
    const SCase asCases[] = {
        {3, 1, false, false, false, 0.0f}, {3, 1, true, true, true, 0.2f},  {3, 2, true, true, true, -0.2f},
        {3, 0, true, false, false, 0.0f},  {0, 2, false, true, false, -0.2f}, {1, 0, false, true, false, 0.0f},
        {2, 0, false, true, false, 0.0f},
    };
    for (const SCase& s : asCases)
    {
        SetInt(eFrondRecordCollisionStyle, s.nStyle);
        SetInt(eFrondRecordShadePruningStyle, s.nShade);
        m_model.m_bShadePruning = s.bShadePruning;
        // Style 2 does register a record, yet it does not count as having collision geometry.
        EXPECT_EQ(m_pFrond->HasCollisionGeometry(), s.nStyle < 2) << s.nStyle;
        CollisionMap map;
        m_pFrond->RestoreCollisionPositions(map, false);
        if (!s.bRegistered)
        {
            EXPECT_TRUE(map.empty()) << s.nStyle << " " << s.nShade;
            continue;
        }
        // The frond's parent has no parent: the key is the origin.
        ASSERT_EQ(map.size(), 1u);
        ASSERT_EQ(map.begin()->first, OxaVec3(0.0f, 0.0f, 0.0f));
        const SCollisionGroup& group = map.begin()->second;
        const std::vector<SCollisionRecord>& vecList = s.bShadeList ? group.m_vecShadeRecords : group.m_vecRecords;
        ASSERT_EQ(vecList.size(), 1u) << s.nStyle << " " << s.nShade;
        const SCollisionRecord& r = vecList[0];
        EXPECT_FLOAT_EQ(r.m_fShadeThreshold, s.fShade);
        EXPECT_EQ(r.m_vecBoxMin, box.m_vecMin);
        EXPECT_EQ(r.m_vecBoxMax, box.m_vecMax);
        EXPECT_FLOAT_EQ(r.m_fPivotDistance, fSide * 0.5f);
        EXPECT_TRUE(r.m_bNoAnchor);
        EXPECT_FALSE(r.m_bKnockOutOnly || r.m_bTakeParent || r.m_bIgnoreSiblings || r.m_bQuads);
        EXPECT_FLOAT_EQ(r.m_fSphereScale, 0.1f);
        // The owner is the parent, while the node the record stands for is the frond itself.
        EXPECT_EQ(r.m_pOwner, m_pParent);
        EXPECT_EQ(r.m_pNode, m_pFrond);
        EXPECT_EQ(r.m_uiIndexCount, front.m_uiNumIndices);
        // The record points into the skin's vertex array, so it is usable only as long as that
        // array is neither freed nor reallocated.
        EXPECT_EQ(r.m_pVertices, front.m_pVertices);
    }

    // The weight: the same place always draws the same table entry; another place its own.
    SetInt(eFrondRecordCollisionStyle, 0);
    // Moves the frond, registers it in a new map and returns the weight by value, as the map is
    // gone afterwards. The record is still the first one, because the key comes from the parent's
    // side and not from the frond's position.
    const auto weightAt = [this](const OxaVec3& vecPos) {
        m_pFrond->m_vecPos = vecPos;
        CollisionMap map;
        m_pFrond->RestoreCollisionPositions(map, false);
        return map.begin()->second.m_vecRecords.at(0).m_fWeight;
    };
    const float a = m_pFrond->GetAngleWithEdit();
    for (const OxaVec3& p : {OxaVec3(0.25f, 0.5f, 1.0f), OxaVec3(3.0f, -2.0f, 0.07f)})
    {
        // Each term is cut to an integer before adding: (0.25, 0.5, 1.0) gives 25 + 50 + 100 =
        // 175, and (3, -2, 0.07) gives 300 - 200 + 7 = 107, each plus the angle's term. The cast
        // to unsigned comes before the modulo, so a negative sum wraps instead of giving a
        // negative index. The table entry read lies between 1 and 9999.
        const uint32_t i = static_cast<uint32_t>(static_cast<int>(100.0f * p.x) + static_cast<int>(100.0f * p.y) +
                                                 static_cast<int>(100.0f * p.z) + static_cast<int>(500.0f * a)) %
                           9999u;
        EXPECT_FLOAT_EQ(weightAt(p), 2.0f * RandomTable[i + 1]);
        EXPECT_EQ(weightAt(p), weightAt(p));
    }

    // No triangles: the inverted box, pivot distance 0.
    m_pFrond->m_sLod0.m_cFront.m_uiNumIndices = 0;
    CollisionMap map;
    m_pFrond->RestoreCollisionPositions(map, false);
    const SCollisionRecord& r = map.begin()->second.m_vecRecords.at(0);
    // A record is still made without triangles. Its box was never expanded, and max minus min
    // would overflow to minus infinity, so the pivot distance has to be set to 0 separately.
    EXPECT_EQ(r.m_vecBoxMin.x, FLT_MAX);
    EXPECT_EQ(r.m_vecBoxMax.x, -FLT_MAX);
    EXPECT_EQ(r.m_fPivotDistance, 0.0f);
    // Culled or with an invalid record: nothing.
    m_pFrond->m_sLod0.m_uiFlags = SFrondLod::c_uiInvalid;
    CollisionMap mapInvalid;
    m_pFrond->RestoreCollisionPositions(mapInvalid, false);
    // The style is still 0, which registers a valid frond, so the empty map is due to the record's
    // flag.
    EXPECT_TRUE(mapInvalid.empty());
}

// CollisionUpdate flattens the front skin to the origin in both passes; the setting decides only
// whether the call is passed on to the child, whose recorded calls are counted.
TEST_F(FrondExportTest, ACollapsedFrondTakesItsChildrenOnlyWhenAsked)
{
    Build();
    auto* pChild = new CScriptedNode("child");
    m_pFrond->AddChild(pChild);
    CSkin& front = m_pFrond->m_sLod0.m_cFront;
    // Without indices the loop over the vertices would check nothing.
    ASSERT_GT(front.m_uiNumIndices, 0u);
    for (const int nDescendants : {0, 1})
    {
        SetInt(eFrondRecordCollisionAlsoRemoveDescendants, nDescendants);
        pChild->m_vecCollisionCalls.clear();
        // Rebuilt for every pass: the vertices collapsed by the first one would otherwise already
        // be zero when the second begins.
        m_pFrond->ComputeGeometry();
        m_pFrond->CollisionUpdate();
        for (uint32_t i = 0; i < front.m_uiNumIndices; ++i)
        {
            const SSkinVertex& v = front.m_pVertices[front.m_pIndices[i]];
            EXPECT_EQ(v.in_vPosition.GetXYZ(), OxaVec3(0.0f, 0.0f, 0.0f));
            EXPECT_EQ(v.in_vNormal.GetXYZ(), OxaVec3(0.0f, 0.0f, 0.0f));
            // Only z and w of the texture coordinates are expected to be zeroed; nothing is said
            // about x and y.
            EXPECT_EQ(v.in_vTexCoords.z, 0.0f);
            EXPECT_EQ(v.in_vTexCoords.w, 0.0f);
            EXPECT_EQ(v.in_vAnchor.w, 0.0f);
            float afWind[12];
            v.GetWindData(afWind);
            for (float f : afWind)
                EXPECT_EQ(f, 0.0f);
        }
        // The setting doubles as the expected count: no call with 0, exactly one with 1.
        EXPECT_EQ(std::count(pChild->m_vecCollisionCalls.begin(), pChild->m_vecCollisionCalls.end(), "CollisionUpdate"),
                  nDescendants) << nDescendants;
    }
    // The parent is never collapsed by its frond.
    EXPECT_EQ(std::count(m_pParent->m_vecCollisionCalls.begin(), m_pParent->m_vecCollisionCalls.end(), "CollisionUpdate"),
              0);
}

// The leaf-mesh node's level-of-detail records and dynamic step, its growth, wind and lightmap settings, its
// vertex buffers, export items, instance lists and collision records.
#include "LeafMeshRig.h"
#include "SharedHelpers.h"
#include "geometry/ExportSettings.h"
#include "geometry/TreeGeometry.h"
#include "model/AmbientOcclusion.h"
#include "nodes/core/Skin.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/RandomTable.h"
#include "wind/WindConfig.h"

#include <vector>

namespace
{
// Shared start for the tests below: a computed leaf with front material 3, the number that comes
// back in the buffer keys and in the exported item. Its parent is marked as placed and skinned.
class LeafMeshLodsExport : public CLeafMeshComputedFixture
{
    protected:
        LeafMeshLodsExport()
        {
            m_leaf.m_nMaterialId = 3;
            m_rig.m_pParent->SetState(CNode::c_uiStateValidPosition | CNode::c_uiStateHasSkin, true);
        }

        // Returns the positions by value, so a list taken before a level-of-detail step still
        // holds the old points after the step has rewritten the skin in place.
        std::vector<OxaVec3> Positions(const CSkin& skin) const
        {
            std::vector<OxaVec3> vec;
            for (uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
                vec.push_back(skin.m_pVertices[i].in_vPosition.GetXYZ());
            return vec;
        }
        // The kinds and materials of the generator's buffers of level 0.
        std::vector<std::pair<int, uint32_t>> BufferKeys() const
        {
            // Entries whose buffer pointer is null are passed over, so a key that was merely
            // entered in the map does not count as a buffer.
            std::vector<std::pair<int, uint32_t>> vec;
            for (const auto& slot : m_rig.m_pGenerator->m_vecVertexBuffers[0])
                for (const auto& [key, entry] : slot)
                    if (entry.m_pBuffer != nullptr)
                        vec.emplace_back(key.m_nKind, key.m_uiMaterial);
            return vec;
        }
};
} // namespace

// Level 0 lives in the leaf itself as m_sLod0, so a count of n levels needs n - 1 extra records: 1
// gives a null pointer, 3 gives two records, and level k is found at m_pLods[k - 1].
TEST_F(LeafMeshLodsExport, LevelRecordsAndTheDynamicStep)
{
    m_leaf.AllocateLodRecords(1);
    EXPECT_EQ(m_leaf.m_pLods, nullptr);
    m_leaf.AllocateLodRecords(3);
    ASSERT_NE(m_leaf.m_pLods, nullptr);
    EXPECT_EQ(m_leaf.m_nLodRecordCount, 2);
    std::vector<CSkin*> vecSkins;
    m_leaf.SetupLods(vecSkins);
    EXPECT_EQ(vecSkins, std::vector<CSkin*>{&m_leaf.m_sLod0.m_cFront});

    // The lit centre is the fixed point of the shrinking. It gets the same numbers as c, which the
    // expected positions below are measured from.
    SVisibilityInfo sInfo;
    sInfo.m_afLitCentre[0] = 1.0f;
    sInfo.m_afLitCentre[1] = 2.0f;
    sInfo.m_afLitCentre[2] = 3.0f;
    const OxaVec3 c(1.0f, 2.0f, 3.0f);
    const std::vector<OxaVec3> vecBefore = Positions(m_leaf.m_sLod0.m_cFront);
    ASSERT_FALSE(vecBefore.empty());

    // Scale factor 1 and both scales 0 only copy the positions.
    m_leaf.ComputeLodGeometry(0, false, 0.0f, 0.0f, 0.0f, sInfo, false);
    // A reference, not a copy: the loops after the later calls read the skin as those calls left
    // it.
    const CSkin& front = m_leaf.m_sLod0.m_cFront;
    for (uint32_t i = 0; i < front.m_uiNumVertices; ++i)
    {
        EXPECT_EQ(front.m_pVertices[i].in_vPosition.GetXYZ(), vecBefore[i]);
        EXPECT_EQ(front.m_pVertices[i].in_vLodData.GetXYZ(), vecBefore[i]);
    }

    // Scale factor 0.5 with s1 = 0 and s2 = 0.2: level positions at 60 %, positions at 50 % of the way out.
    SetLeafFloat(m_leaf, CLeafMeshNode::eRecordDynamicLodScaleFactor, 0.5f);
    // vecBefore is still the right base here, because the first call left the positions unchanged.
    // A vertex one unit from c ends 0.6 units away in in_vLodData and 0.5 units away in
    // in_vPosition.
    m_leaf.ComputeLodGeometry(0, false, 0.0f, 0.0f, 0.2f, sInfo, false);
    // Working on level 0 does not set its built mark, unlike the empty leaf at level 2 below.
    EXPECT_EQ(m_leaf.m_sLod0.m_uiBuilt, 0);
    for (uint32_t i = 0; i < front.m_uiNumVertices; ++i)
    {
        ExpectNear(front.m_pVertices[i].in_vLodData.GetXYZ(), c + (vecBefore[i] - c) * 0.6f, 1e-5f);
        ExpectNear(front.m_pVertices[i].in_vPosition.GetXYZ(), c + (vecBefore[i] - c) * 0.5f, 1e-5f);
    }

    // A leaf without skin only marks the level built.
    m_leaf.m_sLod0.m_cFront.m_uiNumVertices = 0;
    // Level 2 is the second extra record, m_pLods[1]. It must end up marked as built even though
    // its skin has no vertices, so the mark alone does not mean that there is something to draw.
    m_leaf.ComputeLodGeometry(2, false, 0.0f, 0.0f, 0.0f, sInfo, false);
    EXPECT_EQ(m_leaf.m_pLods[1].m_uiBuilt, 1);
    EXPECT_EQ(m_leaf.m_pLods[1].m_cFront.m_uiNumVertices, 0u);
    // A level beyond the records is left alone.
    m_leaf.ComputeLodGeometry(3, false, 0.0f, 0.0f, 0.0f, sInfo, false);
}

TEST_F(LeafMeshLodsExport, WindGrowthAndLightmapSettings)
{
    const std::vector<OxaProperty*>& vecProperties = m_rig.m_pGenerator->GetDerivedProperties();
    // The curve belongs to the generator, and the property list above reaches the same record, so
    // this one reference shows what each of the calls below has written.
    CSplineProperty& weight = m_rig.Curve(CLeafMeshNode::eRecordWindVfxWeight);
    weight.m_fValue = 0.3f;
    m_leaf.ApplyWindType(eWindTypeNone);
    EXPECT_EQ(weight.m_fValue, 0.3f) << "no wind type, no change";
    m_leaf.ApplyWindType(eWindTypeVfx);
    EXPECT_EQ(weight.m_fValue, 1.0f);

    m_sysApp.m_nWindType = eWindTypeVfx;
    m_leaf.SetupWindDefaults(vecProperties, 0, false);
    EXPECT_EQ(vecProperties[CLeafMeshNode::eRecordWindVfxGroup]->GetInt(), 0);
    EXPECT_NEAR(weight.GetProfileSpline()->Evaluate(nullptr, 0.0f), 0.0f, 1e-5f);
    EXPECT_NEAR(weight.GetProfileSpline()->Evaluate(nullptr, 1.0f), 1.0f, 1e-5f);
    // At level 3 the weight's value becomes 0 while its 0 to 1 profile stays. The value scales the
    // curve and the profile shapes it, so both are checked.
    m_leaf.SetupWindDefaults(vecProperties, 3, false);
    EXPECT_EQ(weight.m_fValue, 0.0f);
    EXPECT_NEAR(weight.GetProfileSpline()->Evaluate(nullptr, 0.0f), 0.0f, 1e-5f) << "level 3 keeps the profile";

    for (const bool bInPlace : {true, false})
    {
        // The flag changes the timing style alone: true gives 0 and false gives 1, the values the
        // growth tests use for "in place" and "parent". Speed value, variance and profile end must
        // come out equal in both passes.
        m_leaf.SetDefaultGrowthCurves(vecProperties, bInPlace, 2);
        const CSplineProperty& speed = m_rig.Curve(CLeafMeshNode::eRecordGrowthSpeedScale);
        EXPECT_EQ(speed.m_fValue, 0.75f);
        EXPECT_EQ(speed.m_fVariance, 0.25f);
        EXPECT_NEAR(m_rig.Curve(CLeafMeshNode::eRecordGrowthSpeedScale).GetProfileSpline()->Evaluate(nullptr, 1.0f),
                    1.0f, 1e-5f);
        EXPECT_EQ(m_rig.m_pGenerator->FindProperty("Growth:Timing:Style")->GetInt(), bInPlace ? 0 : 1);
    }

    // An unedited leaf records no undo step, yet its children are visited.
    CLeafMeshNode& child = *m_rig.AddLeaf(&m_leaf);
    // The child needs a real edit with a non-zero offset, since an unedited leaf leaves no undo
    // step. The reset starts at m_leaf, so the single step recorded for the child shows that the
    // call went down the tree.
    EditLeafRecord(child, CLeafMeshNode::eRecordLightmapWeight, 0);
    child.m_aEdits.back().fOffset = 0.5f;
    m_leaf.ResetLightmapScalars();
    const auto vecUndo = m_sysApp.GetUndoSteps();
    ASSERT_EQ(vecUndo.size(), 1u);
    EXPECT_EQ(vecUndo[0].m_pObject, static_cast<OxaSandboxIcon*>(&child));
    EXPECT_EQ(vecUndo[0].m_strDescription, "reset lightmap scalars");
    // An edit index of -1 means that the record no longer points to an edit, so the child takes
    // the generator's value again.
    EXPECT_EQ(child.m_pPropertyValues[CLeafMeshNode::eRecordLightmapWeight].nEditIndex, -1);
}

TEST_F(LeafMeshLodsExport, VertexBuffersKindsAndTheBufferedBit)
{
    // The generator's buffer table is set up before any leaf is added, and the leaf is put in
    // bucket 0 to match the calls that should accept it.
    m_rig.m_pGenerator->ResetVertexBuffers(1);
    m_leaf.m_nBufferBucket = 0;
    m_leaf.AddToVertexBuffer(0, 0, 0, 1, false);
    EXPECT_TRUE(m_leaf.TestState(CNode::c_uiStateInVertexBuffer));
    // Without visual-effects wind and without a back skin, the leaf makes one buffer: kind 8 with
    // front material 3.
    EXPECT_EQ(BufferKeys(), (std::vector<std::pair<int, uint32_t>>{{8, 3u}}));

    // Already buffered: skipped unless forced; visual-effects wind with group "2" takes kind 10.
    m_model.m_sWindConfig.Type = eWindTypeVfx;
    SetLeafInt(m_leaf, CLeafMeshNode::eRecordWindVfxGroup, 1);
    m_leaf.AddToVertexBuffer(0, 0, 0, 1, false);
    // Still one buffer: the wind change made above does not reach a leaf that already carries the
    // buffered bit.
    EXPECT_EQ(BufferKeys().size(), 1u);
    // With the back skin flag on, the forced call has to add a second buffer under the back
    // material 4, of the same kind as the front.
    m_leaf.m_uiLeafFlags |= CLeafMeshNode::c_uiLeafHasBackSkin;
    m_leaf.m_nBackMaterialId = 4;
    m_leaf.AddToVertexBuffer(0, 0, 0, 1, true);
    const auto vecKeys = BufferKeys();
    // The pairs are searched for instead of comparing the whole list, so the test does not depend
    // on the order of the buffers or on whether the earlier kind 8 entry remains.
    EXPECT_NE(std::find(vecKeys.begin(), vecKeys.end(), std::make_pair(10, 3u)), vecKeys.end());
    EXPECT_NE(std::find(vecKeys.begin(), vecKeys.end(), std::make_pair(10, 4u)), vecKeys.end());

    // Another bucket's node stays out.
    m_leaf.SetState(CNode::c_uiStateInVertexBuffer, false);
    m_leaf.m_nBufferBucket = 1;
    m_leaf.AddToVertexBuffer(0, 0, 0, 2, false);
    EXPECT_FALSE(m_leaf.TestState(CNode::c_uiStateInVertexBuffer));

    // Hidden leaves hand over their front skins only when asked to include them.
    std::vector<CSkin*> vecSkins;
    m_leaf.CollectVertexBufferSkins(0, vecSkins, false);
    // Front and back, because the back skin flag is still set from the forced add. Once hidden,
    // the same leaf gives nothing, or just its front when hidden leaves are included.
    EXPECT_EQ(vecSkins.size(), 2u);
    m_leaf.SetHidden(true);
    vecSkins.clear();
    m_leaf.CollectVertexBufferSkins(0, vecSkins, false);
    EXPECT_TRUE(vecSkins.empty());
    m_leaf.CollectVertexBufferSkins(0, vecSkins, true);
    EXPECT_EQ(vecSkins, std::vector<CSkin*>{&m_leaf.m_sLod0.m_cFront});
}

TEST_F(LeafMeshLodsExport, ExportItemsAndInstances)
{
    m_leaf.m_vecCentre = OxaVec3(1.0f, 2.0f, 3.0f);
    m_leaf.m_fSize = 1.5f;
    // The frame is reset before the turn, so the exported axis and angle must be exactly this
    // rotation: 30 degrees about Z.
    m_leaf.m_matBaseFrame = OxaMatrix3();
    m_leaf.m_matBaseFrame.RotateZ(30.0f);
    m_leaf.m_sLod0.m_nMeshLevel = 1;
    m_leaf.m_uiLeafFlags |= CLeafMeshNode::c_uiLeafHasBackSkin;
    m_leaf.m_nBackMaterialId = 4;
    // The back gets the front's geometry so that there is a second skin to export. The items come
    // out front first with material 3, then back with material 4.
    m_leaf.m_sLod0.m_cBack = m_leaf.m_sLod0.m_cFront;
    m_model.m_sWindConfig.Type = eWindTypeVfx;
    SetLeafInt(m_leaf, CLeafMeshNode::eRecordWindVfxGroup, 1);

    CTreeGeometry geometry(&m_model, SExportSettings());
    m_leaf.AddToGeometry(&geometry);
    ASSERT_EQ(geometry.Items.size(), 2u);
    const STreeGeometryItem& sItem = *geometry.Items[0];
    EXPECT_EQ(sItem.Kind, 4);
    EXPECT_TRUE(sItem.WindGroup);
    EXPECT_EQ(sItem.MaterialID, 3);
    EXPECT_EQ(sItem.MeshID, m_nMesh);
    EXPECT_EQ(sItem.MeshLOD, 1);
    EXPECT_EQ(sItem.Skin, &m_leaf.m_sLod0.m_cFront);
    EXPECT_EQ(sItem.Owner, &m_leaf);
    ExpectNear(OxaVec3(sItem.Center[0], sItem.Center[1], sItem.Center[2]), m_leaf.m_vecCentre);
    EXPECT_FLOAT_EQ(sItem.Radius, 0.5f);
    EXPECT_FLOAT_EQ(sItem.Size, 1.5f);
    EXPECT_NEAR(sItem.RotAngle, 30.0f, 1e-3f);
    EXPECT_NEAR(sItem.RotAxis[2], 1.0f, 1e-5f);
    EXPECT_EQ(geometry.Items[1]->MaterialID, 4);
    EXPECT_EQ(geometry.Items[1]->Skin, &m_leaf.m_sLod0.m_cBack);

    // A selected-only export skips a leaf whose generator is not selected either.
    SExportSettings sSelected;
    CTreeGeometry selectedOnly(&m_model, sSelected);
    // The flag is set on the geometry object before the leaf is added, because the leaf decides
    // during AddToGeometry whether to add its items.
    selectedOnly.SelectedOnly = true;
    m_leaf.AddToGeometry(&selectedOnly);
    EXPECT_TRUE(selectedOnly.Items.empty());

    // Instances: under the generator's name while "Leaves:Type" is edited to -1.
    InstanceListMap mapInstances;
    EditLeafRecord(m_leaf, CLeafMeshNode::eRecordLeavesType, -1);
    m_leaf.ApplyCollisionResult(mapInstances);
    // The name is checked first because operator[] on the map would create an empty list for an
    // absent name, and reading element 0 of that list would be invalid.
    ASSERT_EQ(mapInstances.count(m_rig.m_pGenerator->GetName()), 1u);
    const SInstanceRecord& sRecord = mapInstances[m_rig.m_pGenerator->GetName()][0];
    EXPECT_EQ(sRecord.m_afCentre[2], 3.0f);
    EXPECT_FLOAT_EQ(sRecord.m_fRadius, 0.5f);
}

TEST_F(LeafMeshLodsExport, CollisionRegistrationAndKnockOut)
{
    CLeafMeshNode& leaf = *m_rig.AddLeaf(m_rig.m_pParent);
    m_rig.Build(leaf, m_nMesh);
    leaf.SetState(CNode::c_uiStateValidPosition | CNode::c_uiStateHasSkin, true);
    m_model.m_bShadePruning = true;
    // The position feeds the random index worked out below: 100 times each coordinate gives 50, 25
    // and 100.
    leaf.m_vecPos = OxaVec3(0.5f, 0.25f, 1.0f);

    struct SCase
    {
            int nStyle, nShade;
            bool bRegistered;
            float fShade;
    };
    // Collision style 3 registers a leaf for shade alone, so with shade style 0 there is no
    // record. Shade style 1 keeps the threshold's sign and style 2 negates it: 0.2 becomes -0.2.
    // Style 0 makes an ordinary record with threshold 0.
    for (const SCase& s : {SCase{3, 0, false, 0.0f}, SCase{3, 1, true, 0.2f}, SCase{3, 2, true, -0.2f},
                           SCase{0, 0, true, 0.0f}})
    {
        SetLeafInt(leaf, CLeafMeshNode::eRecordCollisionStyle, s.nStyle);
        SetLeafInt(leaf, CLeafMeshNode::eRecordShadePruningStyle, s.nShade);
        SetLeafFloat(leaf, CLeafMeshNode::eRecordShadePruningThreshold, 0.2f);
        // Each case fills a new map, so the count of one record cannot include a record from an
        // earlier case.
        CollisionMap map;
        leaf.RestoreCollisionPositions(map, false);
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
    }

    SetLeafFloat(leaf, CLeafMeshNode::eRecordCollisionWeight, 2.0f);
    SetLeafFloat(leaf, CLeafMeshNode::eRecordCollisionSphereThreshold, 0.5f);
    CollisionMap map;
    leaf.RestoreCollisionPositions(map, false);
    // The leaf still has collision style 0 from the last case, which is why its record is in the
    // ordinary list and not among the shade records.
    const SCollisionRecord& sRecord = map.begin()->second.m_vecRecords.at(0);
    const uint32_t I = static_cast<uint32_t>(50 + 25 + 100 + static_cast<int>(500.0f * leaf.GetAngleWithEdit())) % 9999u;
    EXPECT_FLOAT_EQ(sRecord.m_fWeight, 2.0f * RandomTable[I + 1]);
    // The scale is not the threshold itself: 0.5 gives 0.0625.
    EXPECT_FLOAT_EQ(sRecord.m_fSphereScale, 0.0625f);
    EXPECT_EQ(sRecord.m_pNode, &leaf);
    EXPECT_EQ(sRecord.m_uiIndexCount, leaf.m_sLod0.m_cFront.m_uiNumIndices);

    // Knocking out zeroes the indexed vertices, and the descendants' with the option on.
    CLeafMeshNode& child = *m_rig.AddLeaf(&leaf);
    m_rig.Build(child, m_nMesh);
    // A non-zero marker in the child's first vertex: it survives the first knock-out and turns to
    // 0 in the second, once removing descendants is switched on.
    child.m_sLod0.m_cFront.m_pVertices[0].in_vAnchor.w = 5.0f;
    leaf.CollisionUpdate();
    // The vertex is looked up through the first index, since the knock-out works on the vertices
    // that the index list names.
    const SSkinVertex& v = leaf.m_sLod0.m_cFront.m_pVertices[leaf.m_sLod0.m_cFront.m_pIndices[0]];
    EXPECT_EQ(v.in_vPosition.GetXYZ(), OxaVec3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(v.in_vNormal.GetXYZ(), OxaVec3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(v.in_vTexCoords.z, 0.0f);
    EXPECT_EQ(v.GetWind(11), 0.0f);
    EXPECT_EQ(child.m_sLod0.m_cFront.m_pVertices[0].in_vAnchor.w, 5.0f) << "descendants stay";
    SetLeafInt(leaf, CLeafMeshNode::eRecordCollisionRemoveDescendants, 1);
    leaf.CollisionUpdate();
    EXPECT_EQ(child.m_sLod0.m_cFront.m_pVertices[0].in_vAnchor.w, 0.0f);
}

// The branch's answers to the export geometry: skin items and their skips, bone IDs, the level-of-detail
// reads, texture patches, used materials and cut-out meshes, and the spine queries of the exporters.
#include "BranchNodeFixture.h"
#include "assets/Assets.h"
#include "geometry/TreeGeometry.h"
#include "nodes/BranchNode/BranchTiling.h"
#include "nodes/BranchNode/SubDAttachment.h"

#include <cmath>
#include <functional>
#include <memory>

namespace
{
using namespace BranchProperty;

// A parent that answers every bone query with one bone and has a material of its own.
class CBranchExportParent : public CScriptedNode
{
    public:
        int GetBoneAt(uint32_t /*uiChildSeedId*/, float /*fPosition*/, float /*fEditOffset*/) const override
        {
            // The answer ignores the arguments, so a 7 on a vertex can only be the parent's
            // fallback; the tests' own bone records use other IDs, and 0 stands for the root.
            return 7;
        }
        int GetMaterialForProperty(int /*nCode*/, int& nUvArea) override
        {
            // Both answers are fixed: the 44 differs from the branch's own material 12, so the
            // tests can tell which node a material came from.
            nUvArea = -10;
            return 44;
        }
};

// Sizes the skin to the counts: vertices along z with spine parameters 0, 1/(n-1), ..., indices cycling
// over the vertices.
void FillBranchExportSkin(CSkin& skin, uint32_t uiVertices, uint32_t uiIndices)
{
    // The count comes first because the loop writes into the skin's arrays up to index uiVertices
    // - 1.
    skin.SetVertexCount(uiVertices);
    for (uint32_t i = 0; i < uiVertices; ++i)
    {
        skin.m_pVertices[i] = SSkinVertex();
        // x repeats every three vertices but z is the index, so no two vertices share a position
        // and no triangle has coincident corners. With 8 vertices and 12 indices the triangles are
        // 0 1 2, 3 4 5, 6 7 0 and 1 2 3.
        skin.m_pVertices[i].in_vPosition = OxaVec4(static_cast<float>(i % 3), 0.0f, static_cast<float>(i), 1.0f);
        // Resetting the vertex data also drops bone IDs stamped by an earlier export when a test
        // refills the same skin.
        skin.m_pVertexData[i] = SSkinVertexData();
    }
    skin.SetTriangleIndexCount(uiIndices);
    // The modulo keeps indices in range when there are more of them than vertices; with no
    // vertices they are all 0, which avoids a modulo by zero.
    for (uint32_t k = 0; k < uiIndices; ++k)
        skin.m_pIndices[k] = uiVertices > 0 ? k % uiVertices : 0;
}

// A record serves from fStart up to the start of the next record, so lists of these bones are
// written in ascending order of fStart.
SBone MakeBranchExportBone(int32_t nId, float fStart)
{
    SBone sBone;
    sBone.m_nID = nId;
    sBone.m_fStartParameter = fStart;
    return sBone;
}

class BranchExport : public BranchNodeFixture
{
    protected:
        void SetUp() override
        {
            // The base fixture is set up first, since the lines below change the branch and
            // properties it provides.
            BranchNodeFixture::SetUp();
            SetFloat(eSkinVisibility, 1.0f);
            // Tests that add a node edit of 0.2 tell the edited weight, 0.9, from this plain
            // generator value.
            SetFloat(eLightmapWeight, 0.7f);
            m_branch.m_nMaterialId = 12;
            // 18 indices make six triangles, enough for a default export to add exactly one item;
            // the skip cases rely on that as their starting point.
            FillBranchExportSkin(m_branch.m_sSkin.m_cSkin, 12, 18);
        }
        // Runs the node's export hook on a new geometry of the level, then the pass's deferred vertex work (the
        // bone stamps) as the model's pass ends, and answers the geometry.
        CTreeGeometry& Export(int nLod = 0, const SExportSettings& sSettings = SExportSettings())
        {
            // Each call replaces the geometry, so a reference returned by an earlier call dangles
            // afterwards. Finish with one result before exporting again.
            m_pGeometry = std::make_unique<CTreeGeometry>(&m_model, sSettings);
            m_pGeometry->CurrentLod = nLod;
            m_branch.AddToGeometry(m_pGeometry.get());
            // The bone IDs reach the vertices only in this step, so a test that reads nBoneId
            // after AddToGeometry alone would see the old values.
            m_pGeometry->RunDeferredVertexWork();
            return *m_pGeometry;
        }
        // Links the branch below a parent that answers bone 7 and material 44.
        void LinkUnderBoneParent()
        {
            m_boneParent.SetGenerator(&m_parentGenerator);
            m_boneParent.SetState(CNode::c_uiStateValidPosition, true);
            m_branch.LinkTo(&m_boneParent, true);
        }
        std::vector<int32_t> BoneIds(const CSkin& skin) const
        {
            std::vector<int32_t> vecIds;
            for (uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
                vecIds.push_back(skin.m_pVertexData[i].nBoneId);
            return vecIds;
        }

        // It is a fixture member, not a local of a test, because the branch stays linked to it
        // until the test ends or links it elsewhere.
        CBranchExportParent m_boneParent;
        std::unique_ptr<CTreeGeometry> m_pGeometry;
};
} // namespace

TEST_F(BranchExport, WholeSkinItemCarriesTheNodeTheMaterialAndTheWeight)
{
    const size_t nEdit = AddEdit(eLightmapWeight);
    // The node's edit is added to the generator's value: 0.7 + 0.2 gives the 0.9 expected on the
    // item.
    m_branch.m_aEdits[nEdit].fOffset = 0.2f;
    // The second skin needs indices of its own to count as a blend skin; its 4 vertices need not
    // match the 12 of the main skin.
    FillBranchExportSkin(m_branch.m_sSkin.m_cSkin2, 4, 6);
    LinkUnderBoneParent();
    CTreeGeometry& geometry = Export();
    ASSERT_EQ(geometry.Items.size(), 1u);
    const STreeGeometryItem& sItem = *geometry.Items[0];
    EXPECT_EQ(sItem.Owner, &m_branch);
    EXPECT_EQ(sItem.Generator, &m_generator);
    EXPECT_EQ(sItem.Kind, eTreeGeometryBranches);
    EXPECT_EQ(sItem.MaterialID, 12);
    EXPECT_EQ(sItem.Skin, &m_branch.m_sSkin.m_cSkin);
    EXPECT_EQ(sItem.LodRecord, &m_branch.m_sSkin);
    // A start and end of -1 mean that the item covers the skin's whole index list, not a range of
    // it.
    EXPECT_EQ(sItem.IndexStart, -1);
    EXPECT_EQ(sItem.IndexEnd, -1);
    EXPECT_EQ(sItem.VertexStart, -1);
    EXPECT_FLOAT_EQ(sItem.LightmapWeight, 0.9f);
    // The item points at the node's own property slot, so the address is good only while the
    // branch keeps its property values in place.
    EXPECT_EQ(sItem.LightmapWeightSlot, &m_branch.m_pPropertyValues[eLightmapWeight]);
    EXPECT_EQ(sItem.BlendSkin, &m_branch.m_sSkin.m_cSkin2);
    // The blend material is the parent's answer, while the main skin keeps the branch's own 12.
    EXPECT_EQ(sItem.BlendMaterialID, 44);

    // Without a parent node the blend skin stays out.
    m_branch.LinkTo(nullptr, true);
    // The valid-position state is set by hand, so that the missing parent is the one difference
    // from the export above.
    m_branch.SetState(CNode::c_uiStateValidPosition, true);
    CTreeGeometry& orphan = Export();
    ASSERT_EQ(orphan.Items.size(), 1u);
    EXPECT_EQ(orphan.Items[0]->BlendSkin, nullptr);
}

TEST_F(BranchExport, SkippedSkinsAddNoItemButStillRegisterTheirBones)
{
    struct SCase
    {
            const char* szName;
            // The settings are passed in because some cases change what is exported, not the
            // branch itself.
            std::function<void(SExportSettings&)> fnSetUp;
    };
    const SCase aCases[] = {
        {"spine only", [this](SExportSettings&) { SetInt(eSkinType, 3); }},
        {"hidden generator", [this](SExportSettings&) { m_generator.SetHidden(true); }},
        {"another generator selected",
         [this](SExportSettings& sSettings) {
             // Something else must be selected here: the restriction is on, and neither the branch
             // nor its generator is part of the selection.
             sSettings.GroupingOnlySelected = true;
             m_parentGenerator.SetSelected(true);
         }},
        {"record without skin",
         [this](SExportSettings&) {
             // The filled skin stays in place, so the skip comes from the flag alone. This is the
             // case that brings bones, which must be registered although no item is made.
             m_branch.m_sSkin.m_uFlags |= SBranchSkinRecord::c_uFlagNoSkin;
             m_branch.m_sSkin.m_vecBones = {MakeBranchExportBone(11, 0.2f), MakeBranchExportBone(12, 0.6f)};
         }},
        {"no indices", [this](SExportSettings&) { m_branch.m_sSkin.m_cSkin.m_uiNumIndices = 0; }},
        {"visibility 0.4", // the geometry phase leaves a record without skin
         [this](SExportSettings&) {
             // This case runs the real placement and geometry phases, placement first. It stands
             // last because the reset in the loop does not restore the visibility, lengths and
             // radius it changes.
             SetFloat(eSkinVisibility, 0.4f);
             SetFloat(eSpineLengthAbsolute, 2.0f);
             SetFloat(eSkinRadiusAbsolute, 0.1f);
             m_parent.m_fnLength = [](const CScriptedNode&) { return 4.0f; };
             m_branch.m_nPlacementMarker = 0;
             m_branch.ComputePlacement();
             m_branch.ComputeGeometry();
         }},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.szName);
        // Every case starts from the same exportable branch. A new case that changes anything not
        // reset here would leak into those after it.
        m_generator.SetHidden(false);
        m_parentGenerator.SetSelected(false);
        SetInt(eSkinType, 0);
        m_branch.m_sSkin.m_uFlags = 0;
        m_branch.m_sSkin.m_vecBones.clear();
        FillBranchExportSkin(m_branch.m_sSkin.m_cSkin, 12, 18);
        // The export before the change must give one item, which proves that the case's own change
        // causes the skip.
        ASSERT_EQ(Export().Items.size(), 1u);
        SExportSettings sSettings;
        sCase.fnSetUp(sSettings);
        CTreeGeometry& geometry = Export(0, sSettings);
        EXPECT_TRUE(geometry.Items.empty());
        const bool bBones = !m_branch.m_sSkin.m_vecBones.empty();
        // Spines is keyed by bone ID, so the two records 11 and 12 give two entries; a branch
        // without records gives none.
        EXPECT_EQ(geometry.Spines.size(), bBones ? 2u : 0u);
        if (bBones)
        {
            EXPECT_EQ(geometry.Spines.at(11).Owner, &m_branch);
            EXPECT_EQ(geometry.Spines.count(12), 1u);
        }
    }
    // The node selected is exported on its own.
    m_branch.m_sSkin.m_uFlags = 0;
    // The visibility is still 0.4 from the last case, yet an item is expected: the export goes by
    // the record's flags and indices, which are restored here, and does not weigh the visibility
    // again.
    FillBranchExportSkin(m_branch.m_sSkin.m_cSkin, 12, 18);
    // Only the node is selected, not its generator, and that is enough to pass the restriction.
    m_branch.SetSelected(true);
    SExportSettings sSelected;
    sSelected.GroupingOnlySelected = true;
    EXPECT_EQ(Export(0, sSelected).Items.size(), 1u);
}

TEST_F(BranchExport, SubDSkinIsExportedFromTheAttachmentsCage)
{
    m_branch.m_uBranchFlags |= CBranchNode::c_uBranchSubD;
    m_branch.m_pSubDAttachment = new SubDAttachment();
    // 12 indices give 4 triangles, while the fixture's polygon skin would give 6, so the batch's
    // triangle count also shows which skin was used.
    FillBranchExportSkin(m_branch.m_pSubDAttachment->m_cSkin, 8, 12);
    SExportSettings sKinds; // one batch per geometry kind
    sKinds.Grouping = 2;
    CTreeGeometry& geometry = Export(0, sKinds);
    ASSERT_EQ(geometry.Items.size(), 1u);
    EXPECT_EQ(geometry.Items[0]->Kind, eTreeGeometrySubDivBranches);
    EXPECT_EQ(geometry.Items[0]->Skin, &m_branch.m_pSubDAttachment->m_cSkin);
    geometry.BuildMaterialTable();
    geometry.BuildBatches();
    ASSERT_EQ(geometry.RootBatch.Children.size(), 1u);
    const STreeGeometryBatch& level = *geometry.RootBatch.Children[0];
    ASSERT_EQ(level.Children.size(), 1u);
    EXPECT_EQ(level.Children[0]->Name, "SubDivBranches");
    EXPECT_EQ(level.Children[0]->TriangleCount, 4);

    // Without its attachment record a subdivision skin has nothing to export.
    delete m_branch.m_pSubDAttachment;
    // The pointer must be cleared after the delete because the next export looks at it. The
    // polygon skin still has its 18 indices, so an empty result shows that there is no fallback to
    // it.
    m_branch.m_pSubDAttachment = nullptr;
    EXPECT_TRUE(Export().Items.empty());
}

TEST_F(BranchExport, BoneIdsFollowTheRecordsOrTheParentsBone)
{
    LinkUnderBoneParent();
    CSkin& skin = m_branch.m_sSkin.m_cSkin;
    CSkin& blend = m_branch.m_sSkin.m_cSkin2;
    FillBranchExportSkin(skin, 6, 6);
    FillBranchExportSkin(blend, 4, 6);
    // The parameters sit on and just beside the starts 0.2 and 0.6: 0.59 still belongs to the
    // first record and 0.6 already to the second, so a start is inclusive.
    const float afT[6] = {0.0f, 0.1f, 0.2f, 0.59f, 0.6f, 1.0f};
    // Only the main skin gets spine parameters. The blend skin's vertices keep equal defaults, so
    // their differing IDs must come from the main skin's vertex of the same index.
    for (size_t i = 0; i < 6; ++i)
        skin.m_pVertexData[i].vecAux0.y = afT[i];
    struct SCase
    {
            const char* szName;
            std::vector<SBone> vecBones;
            std::vector<int32_t> vecSkinIds;
            std::vector<int32_t> vecBlendIds;
    };
    // With starts 0.2 and 0.6 the six parameters give 7, 7, 11, 11, 12, 12, and the four blend
    // vertices repeat the first four. A record starting at 0 still leaves the vertex at parameter
    // 0 on the parent's bone, which keeps the base attached to the parent.
    const SCase aCases[] = {
        {"no records", {}, {7, 7, 7, 7, 7, 7}, {7, 7, 7, 7}},
        {"two records",
         {MakeBranchExportBone(11, 0.2f), MakeBranchExportBone(12, 0.6f)},
         {7, 7, 11, 11, 12, 12},
         {7, 7, 11, 11}},
        {"a record at the base", {MakeBranchExportBone(11, 0.0f)}, {7, 11, 11, 11, 11, 11}, {7, 11, 11, 11}},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.szName);
        m_branch.m_sSkin.m_vecBones = sCase.vecBones;
        // The skins are not refilled between cases, so each stamp must overwrite the last one:
        // vertex 4 goes from 7 to 12 to 11.
        m_branch.StampBoneIds(m_branch.m_sSkin, &skin, &blend);
        EXPECT_EQ(BoneIds(skin), sCase.vecSkinIds);
        EXPECT_EQ(BoneIds(blend), sCase.vecBlendIds);
    }

    // A blend skin with more vertices than the skin: those beyond it stay on the parent's bone.
    m_branch.m_sSkin.m_vecBones = {MakeBranchExportBone(11, 0.0f)};
    // The skin has 6 vertices, so blend vertices 6 and 7 have no counterpart to take an ID from.
    FillBranchExportSkin(blend, 8, 6);
    m_branch.StampBoneIds(m_branch.m_sSkin, &skin, &blend);
    EXPECT_EQ(BoneIds(blend), (std::vector<int32_t>{7, 11, 11, 11, 11, 11, 7, 7}));

    // Without a parent node the root's bone 0.
    m_branch.m_sSkin.m_vecBones.clear();
    m_branch.LinkTo(nullptr, true);
    // A null blend skin is allowed and skipped.
    m_branch.StampBoneIds(m_branch.m_sSkin, &skin, nullptr);
    EXPECT_EQ(BoneIds(skin), std::vector<int32_t>(6, 0));
}

TEST_F(BranchExport, DynamicLevelsTakeTheBonesOfLevelZeroUnlessADecorator)
{
    // The count includes level 0, which lives in m_sSkin, so 2 makes one dynamic record and level
    // n is found at index n - 1.
    m_branch.AllocateLodRecords(2);
    SBranchSkinRecord& sLevel1 = m_branch.m_pLodSkins[0];
    FillBranchExportSkin(sLevel1.m_cSkin, 6, 9);
    // The bones are put on level 0 only; the export of level 1 has to copy them into its own
    // record before it registers them.
    m_branch.m_sSkin.m_vecBones = {MakeBranchExportBone(11, 0.2f), MakeBranchExportBone(12, 0.6f)};
    CTreeGeometry& geometry = Export(1);
    ASSERT_EQ(geometry.Items.size(), 1u);
    EXPECT_EQ(geometry.Items[0]->LodRecord, &sLevel1);
    EXPECT_EQ(geometry.Items[0]->Skin, &sLevel1.m_cSkin);
    EXPECT_EQ(geometry.Items[0]->Lod, 1);
    ASSERT_EQ(sLevel1.m_vecBones.size(), 2u);
    EXPECT_EQ(sLevel1.m_vecBones[1].m_nID, 12);
    EXPECT_EQ(geometry.Spines.size(), 2u);

    // The copies made by the first export are removed, otherwise they would hide whether the
    // decorator export copies them again.
    sLevel1.m_vecBones.clear();
    SetInt(eDecoratorEnabled, 1);
    CTreeGeometry& decorated = Export(1);
    EXPECT_TRUE(sLevel1.m_vecBones.empty());
    EXPECT_TRUE(decorated.Spines.empty());

    // A level past the records (the level count grew since they were made) has nothing to add.
    EXPECT_TRUE(Export(2).Items.empty());
}

TEST_F(BranchExport, LevelReadsAnswerOnlyLevelsThatHaveRecords)
{
    CBranchNode& node = m_branch;
    // The first argument picks the skin, 0 for the main and 1 for the blend skin, and the second
    // the level; any other skin number gives null.
    EXPECT_EQ(node.GetLodGeometry(0, 0), &node.m_sSkin.m_cSkin);
    EXPECT_EQ(node.GetLodGeometry(1, 0), &node.m_sSkin.m_cSkin2);
    EXPECT_EQ(node.GetLodGeometry(2, 0), nullptr);
    EXPECT_EQ(node.GetLodGeometry(0, 1), nullptr); // no dynamic records
    EXPECT_EQ(node.GetLodGeometry(0, 2), nullptr);
    EXPECT_EQ(&node.GetSkinRecord(), &node.m_sSkin);

    node.AllocateLodRecords(2);
    node.m_sSkin.m_uFlags |= SBranchSkinRecord::c_uFlagNoSkin; // the reads do not look at the flag
    EXPECT_EQ(node.GetLodGeometry(0, 0), &node.m_sSkin.m_cSkin);
    EXPECT_EQ(node.GetLodGeometry(0, 1), &node.m_pLodSkins[0].m_cSkin);
    EXPECT_EQ(node.GetLodGeometry(1, 1), &node.m_pLodSkins[0].m_cSkin2);
    EXPECT_EQ(node.GetLodGeometry(0, 2), nullptr); // past the records
    EXPECT_EQ(node.GetLodGeometry(0, -1), nullptr);

    node.m_pLodSkins[0].m_vecBones = {MakeBranchExportBone(21, 0.0f), MakeBranchExportBone(22, 0.5f)};
    // The vector starts with a foreign record to show that the branch appends and leaves the
    // earlier entries alone.
    std::vector<SBone> vecBones{MakeBranchExportBone(3, 0.0f)};
    node.CollectBoneRecords(1, vecBones);
    ASSERT_EQ(vecBones.size(), 3u);
    EXPECT_EQ(vecBones[1].m_nID, 21);
    EXPECT_FLOAT_EQ(vecBones[2].m_fStartParameter, 0.5f);
    node.CollectBoneRecords(2, vecBones);
    EXPECT_EQ(vecBones.size(), 3u);
    // Level 1 is the one with two bones, so an unchanged size of 3 shows that a culled node is
    // skipped. The state is taken back below so that hiding is tested by itself.
    node.SetState(CNode::c_uiStateCulled, true);
    node.CollectBoneRecords(1, vecBones);
    EXPECT_EQ(vecBones.size(), 3u);
    node.SetState(CNode::c_uiStateCulled, false);
    node.SetHidden(true);
    node.CollectBoneRecords(1, vecBones);
    EXPECT_EQ(vecBones.size(), 3u);
}

TEST_F(BranchExport, PatchesGiveOneItemPerNonEmptySegmentSkin)
{
    auto* pTiling = new SBranchTiling();
    m_branch.m_pTiling = pTiling;
    pTiling->ResizeLevels(1);
    SBranchTiling::SLevel& sLevel = pTiling->m_vecLevels[0];
    // The empty middle skin must be skipped without shifting the patches: the third skin still
    // takes the third patch's material 6, not the 9 of the second.
    for (const uint32_t uiIndices : {12u, 0u, 6u})
    {
        sLevel.m_vecSkins.push_back(new CSkin());
        FillBranchExportSkin(*sLevel.m_vecSkins.back(), 6, uiIndices);
    }
    sLevel.m_vecBlendSkins.push_back(new CSkin());
    FillBranchExportSkin(*sLevel.m_vecBlendSkins.back(), 4, 3);
    sLevel.m_vecBlendSkins.push_back(new CSkin()); // no patch entry of its own
    FillBranchExportSkin(*sLevel.m_vecBlendSkins.back(), 4, 3);
    // There are two blend skins but one blend patch, so the second blend skin has no entry to read
    // and falls back to material 0.
    sLevel.m_vecBlendPatches = {SBranchPatch{3, 1.0f, -10}};
    pTiling->m_vecPatches = {SBranchPatch{5, 1.0f, 0}, SBranchPatch{9, 1.0f, 1}, SBranchPatch{6, 1.0f, 2}};
    const size_t nEdit = AddEdit(eLightmapWeight);
    m_branch.m_aEdits[nEdit].fOffset = 0.2f;
    // The whole-skin blend is filled although it must not appear: with patches, the blend skins of
    // the tiling level are items of their own and BlendSkin stays null.
    FillBranchExportSkin(m_branch.m_sSkin.m_cSkin2, 4, 6);
    LinkUnderBoneParent();

    CTreeGeometry& geometry = Export();
    ASSERT_EQ(geometry.Items.size(), 4u);
    // Segment skins come first and blend skins after them: 5 and 6 from the patches, 3 from the
    // blend patch and 0 for the one without a patch.
    const int32_t anMaterials[4] = {5, 6, 3, 0};
    const CSkin* apSkins[4] = {sLevel.m_vecSkins[0], sLevel.m_vecSkins[2], sLevel.m_vecBlendSkins[0],
                               sLevel.m_vecBlendSkins[1]};
    for (size_t i = 0; i < 4; ++i)
    {
        const STreeGeometryItem& sItem = *geometry.Items[i];
        EXPECT_EQ(sItem.MaterialID, anMaterials[i]) << i;
        EXPECT_EQ(sItem.Skin, apSkins[i]) << i;
        EXPECT_EQ(sItem.Kind, eTreeGeometryBranches) << i;
        EXPECT_EQ(sItem.BlendSkin, nullptr) << i;
        EXPECT_FLOAT_EQ(sItem.LightmapWeight, 0.7f) << i; // the generator's value, without the node edit
        EXPECT_EQ(sItem.LodRecord, &m_branch.m_sSkin) << i;
        // The record has no bones, so the stamp gives every segment skin the parent's bone.
        EXPECT_EQ(sItem.Skin->m_pVertexData[0].nBoneId, 7) << i;
    }

    // A level without patch data adds nothing.
    m_branch.AllocateLodRecords(2);
    // Level 1 gets a skin with indices, but the tiling was sized for one level. The export must
    // not fall back to the whole skin when the patch data is missing.
    FillBranchExportSkin(m_branch.m_pLodSkins[0].m_cSkin, 6, 9);
    EXPECT_TRUE(Export(1).Items.empty());

    std::set<uint32_t> setMaterials{1};
    std::set<uint32_t> setOthers;
    m_branch.CollectUsedAssets(setMaterials, setOthers, setOthers, setOthers);
    // The 1 was there before and stays. Material 9 counts as used although its segment skin is
    // empty, while the blend patch's 3 is not collected.
    EXPECT_EQ(setMaterials, (std::set<uint32_t>{1, 5, 6, 9}));
    EXPECT_TRUE(setOthers.empty());
}

TEST_F(BranchExport, CutoutMeshesComeFromTheMaterialOrBothTileLists)
{
    CAssets& assets = m_model.GetAssets();
    for (const auto& [nId, nCutout] : {std::pair{12, 120}, std::pair{5, 50}, std::pair{6, 60}, std::pair{8, 80}})
    {
        std::string strName = "material " + std::to_string(nId);
        // AddMaterial answers an index into the material array, not the ID, so the result is used
        // to reach the entry.
        assets.m_asMaterials[static_cast<size_t>(assets.AddMaterial(strName, nId))].CutoutMeshID = nCutout;
    }
    std::vector<int> vecIds;
    m_branch.GetCutoutMeshIds(vecIds);
    EXPECT_EQ(vecIds, std::vector<int>{120});

    std::set<uint32_t> setMaterials;
    // One set can serve all four arguments because nothing at all may be inserted.
    m_branch.CollectUsedAssets(setMaterials, setMaterials, setMaterials, setMaterials);
    EXPECT_TRUE(setMaterials.empty()); // no tiling record

    m_branch.m_pTiling = new SBranchTiling();
    vecIds.clear();
    m_branch.GetCutoutMeshIds(vecIds); // a record without tiles
    EXPECT_EQ(vecIds, std::vector<int>{120});

    // Patch material 12 would add mesh 120; its absence below shows that the patches are not read
    // for cut-out meshes.
    m_branch.m_pTiling->m_vecPatches = {SBranchPatch{12, 1.0f, -10}};
    m_branch.m_pTiling->m_vecFirstTiles = {SBranchPatch{8, 1.0f, -10}};
    m_branch.m_pTiling->m_vecTiles = {SBranchPatch{5, 1.0f, -10}, SBranchPatch{6, 1.0f, -10}};
    vecIds = {1};
    m_branch.GetCutoutMeshIds(vecIds);
    // The 1 already in the list is kept, then the first tiles follow (8 gives 80) and after them
    // the other tiles (5 and 6 give 50 and 60).
    EXPECT_EQ(vecIds, (std::vector<int>{1, 80, 50, 60}));
}

TEST_F(BranchExport, ClosestFrameVertexLiesOnTheNearestSegment)
{
    std::vector<SFrameVertex>& vecRings = m_branch.m_sSkin.m_vecRings;
    vecRings.resize(3);
    const float afZ[3] = {0.0f, 2.0f, 4.0f};
    for (size_t i = 0; i < 3; ++i)
    {
        vecRings[i].m_vecPosition = OxaVec3(0.0f, 0.0f, afZ[i]);
        vecRings[i].m_fDistance = afZ[i];
        vecRings[i].m_fT = afZ[i] / 4.0f;
        // The radii are 1.0, 0.8 and 0.6, so an interpolated radius can be told from that of any
        // ring.
        vecRings[i].m_fRadius = 1.0f - 0.2f * static_cast<float>(i);
    }
    SFrameVertex sVertex;
    float fDistance = 0.0f;
    // The point projects onto z = 3, halfway between the rings at 2 and 4: the parameter is
    // halfway from 0.5 to 1.0, the radius halfway from 0.8 to 0.6, and the point lies 1 off the
    // axis.
    ASSERT_TRUE(m_branch.FindClosestFrameVertex(0, OxaVec3(1.0f, 0.0f, 3.0f), sVertex, fDistance));
    EXPECT_FLOAT_EQ(sVertex.m_vecPosition.z, 3.0f);
    EXPECT_FLOAT_EQ(sVertex.m_fT, 0.75f);
    EXPECT_FLOAT_EQ(sVertex.m_fRadius, 0.7f);
    EXPECT_FLOAT_EQ(fDistance, 1.0f);

    // Coincident points: the segment between them is its start, not a division by zero.
    vecRings[1].m_vecPosition = vecRings[0].m_vecPosition;
    vecRings[1].m_fDistance = 0.0f;
    vecRings[2].m_vecPosition = vecRings[0].m_vecPosition;
    vecRings[2].m_fDistance = 0.0f;
    ASSERT_TRUE(m_branch.FindClosestFrameVertex(0, OxaVec3(0.0f, 1.0f, 0.0f), sVertex, fDistance));
    EXPECT_TRUE(std::isfinite(sVertex.m_vecAxisA.x) && std::isfinite(sVertex.m_vecPosition.z));
    // All segments are equally near, and the first ring's parameter 0 is expected, so a later
    // segment does not win a tie.
    EXPECT_FLOAT_EQ(sVertex.m_fT, 0.0f);
    EXPECT_FLOAT_EQ(fDistance, 1.0f);

    EXPECT_FALSE(m_branch.FindClosestFrameVertex(1, OxaVec3(), sVertex, fDistance)); // no such level
    vecRings.resize(1);
    // A single ring forms no segment, so the query fails instead of answering that ring.
    EXPECT_FALSE(m_branch.FindClosestFrameVertex(0, OxaVec3(), sVertex, fDistance));
}

TEST_F(BranchExport, SpineListsGiveEveryRingAndTheFittedControlPoints)
{
    std::vector<SFrameVertex>& vecRings = m_branch.m_sSkin.m_vecRings;
    vecRings.resize(3);
    for (size_t i = 0; i < 3; ++i)
    {
        vecRings[i].m_vecPosition = OxaVec3(0.0f, 0.0f, static_cast<float>(i));
        vecRings[i].m_fRadius = 0.5f;
    }
    // One axis of the middle ring is changed so that its frame differs from its neighbours' and a
    // shifted or swapped axis would show.
    vecRings[1].m_vecAxisB = OxaVec3(0.0f, 0.0f, 1.0f);
    // Each output list starts with a stale entry, so the sizes checked below also prove that the
    // lists are cleared and not appended to.
    std::vector<OxaVec3> vecControl{OxaVec3()};
    std::vector<OxaVec3> vecPositions{OxaVec3()};
    std::vector<float> vecRadii{9.0f};
    std::vector<float> vecFrames{9.0f};
    m_branch.ExportSpineLists(vecControl, vecPositions, vecRadii, vecFrames);
    // The full-resolution spine m_vecSpine is still empty here, so there is nothing to fit control
    // points to; the rings alone fill the other lists.
    EXPECT_TRUE(vecControl.empty());
    ASSERT_EQ(vecPositions.size(), 3u);
    EXPECT_EQ(vecPositions[2], OxaVec3(0.0f, 0.0f, 2.0f));
    EXPECT_EQ(vecRadii, std::vector<float>(3, 0.5f));
    ASSERT_EQ(vecFrames.size(), 27u);
    // A frame is nine floats, three axes of three, so ring 1 occupies entries 9 to 17 and its
    // changed axis B is the middle triple.
    EXPECT_EQ(std::vector<float>(vecFrames.begin() + 9, vecFrames.begin() + 18),
              (std::vector<float>{1, 0, 0, 0, 0, 1, 0, 0, 1}));

    // A full-resolution spine adds its fitted control points, each with the fixed radius 5.
    m_branch.m_vecSpine.resize(10);
    for (size_t i = 0; i < 10; ++i)
        m_branch.m_vecSpine[i].m_vecPosition = OxaVec3(0.0f, 0.0f, static_cast<float>(i));
    m_branch.ExportSpineLists(vecControl, vecPositions, vecRadii, vecFrames);
    ASSERT_GE(vecControl.size(), 4u);
    EXPECT_EQ(vecControl.front(), OxaVec3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(vecControl.back(), OxaVec3(0.0f, 0.0f, 9.0f));
    EXPECT_EQ(vecPositions.size(), 3u);
    // Only every third control point, starting with the first, gets a radius and a frame: 4 points
    // give 2 and 7 give 3. The radii and frames therefore outnumber the positions, which still
    // cover the three rings only.
    const size_t nKept = (vecControl.size() + 2) / 3;
    ASSERT_EQ(vecRadii.size(), 3u + nKept);
    EXPECT_EQ(std::vector<float>(vecRadii.begin() + 3, vecRadii.end()), std::vector<float>(nKept, 5.0f));
    EXPECT_EQ(vecFrames.size(), 9u * (3u + nKept));
}

TEST_F(BranchExport, SeasonPositionIsTheSeasonMaterialsPosition)
{
    m_model.m_sTimelineData.m_fSeason = 0.5f;
    SetFloat(eSeasonTimeScale, 1.0f);
    SetFloat(eSeasonStartOffset, 0.1f);
    // The expected value is 0.5 * 1.0 + 0.1 = 0.6; subtracting this offset as well would give 0.3.
    SetFloat(eSeasonDescendantOffset, 0.3f); // only the gravity position subtracts it
    // Both flags start as true so that the checks prove the call clears them.
    bool bFallen = true;
    bool bDropped = true;
    EXPECT_FLOAT_EQ(m_branch.GetSeasonPosition(bFallen, bDropped), 0.6f);
    EXPECT_FALSE(bFallen);
    EXPECT_FALSE(bDropped);
}

// What a stitch hands on, on a computed trunk with a stitch and a child branch: its skins to the generator's
// vertex buffers by style (kind, material, tag), the skin collections, the items of a real export geometry by
// style, with the stitch's bone on every exported vertex, and its geometry groups.
#include "RayTracingSysApp.h"
#include "StyledStitchTree.h"
#include "nodes/StitchNode/StitchPropertyIndex.h"
#include "geometry/TreeGeometry.h"
#include "model/TreeBuffer.h"
#include "model/TreeModel.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace
{
// A skin of one triangle (or none).
void OneTriangle(CSkin& skin, bool bFilled = true)
{
    // Only the counts and the indices are set, here to 0, 1, 2; vertex contents are left alone.
    // With bFilled false both counts are zero, and that is how the tests below make a skin empty.
    skin.SetVertexCount(bFilled ? 3 : 0);
    skin.SetTriangleIndexCount(bFilled ? 3 : 0);
    for (uint32_t i = 0; i < skin.m_uiNumIndices; ++i)
        skin.m_pIndices[i] = i;
    // FindBuffer reads a null vertex buffer as "not placed", so a pointer left from an earlier
    // fill must not survive here.
    skin.m_pVertexBuffer = nullptr;
    skin.m_pIndexBuffer = nullptr;
}

// Where one skin ended up. The three values come from different places: the kind from the buffer
// itself, the material from the store's key and the tag from the store's entry.
struct SBufferEntry
{
        int32_t m_nKind = 0;
        uint32_t m_uiMaterial = 0;
        int32_t m_nTag = 0;
};

// The buffer the skin went into, found in the generator's store of level 0.
std::optional<SBufferEntry> FindBuffer(const CGenerator& generator, const CSkin& skin)
{
    // The second half of the test guards the [0] below, since a store without levels has no first
    // element.
    if (skin.m_pVertexBuffer == nullptr || generator.m_vecVertexBuffers.empty())
        return std::nullopt;
    // The match is by buffer address, so it works whatever key the generator chose for the skin.
    for (const auto& slot : generator.m_vecVertexBuffers[0])
        for (const auto& [key, entry] : slot)
            if (entry.m_pBuffer == skin.m_pVertexBuffer)
                return SBufferEntry{entry.m_pBuffer->m_nKind, key.m_uiMaterial, entry.m_nTag};
    // A skin that holds a buffer pointer unknown to level 0 also counts as absent.
    return std::nullopt;
}

// The tree is computed once, as a Wrap stitch. The tests then overwrite style, skins and materials
// in place with Dress and read the result through Refill or Export, so nothing is recomputed
// between cases.
class StitchOutputTest : public ::testing::Test
{
    protected:
        StitchOutputTest() : m_tree(CStitchNode::eStyleWrap, 0.0f) {}

        // Level 0's three skins with a triangle each and known materials.
        void Dress(int32_t nStyle)
        {
            // Only the style field changes; the geometry stays whatever the test puts in, so one
            // tree can serve all the styles.
            CStitchNode& stitch = *m_tree.Stitch();
            stitch.m_eStyle = nStyle;
            for (CSkin* pSkin : Record())
                OneTriangle(*pSkin);
            // Three different ids let an expectation tell which material was used. The band gets
            // -1, meaning no material of its own.
            stitch.m_nStolenMaterialId = 11;
            stitch.m_nChildMaterialId = 12;
            stitch.m_nParentMaterialId = 13;
            stitch.m_nBandMaterialId = -1;
        }
        std::vector<CSkin*> Record()
        {
            // The order patch, child remainder, band is relied on by the expected table and by the
            // comparison with the collected skins. The pointers refer to the live record, not to
            // copies.
            SStitchLodGeometry& r = m_tree.Stitch()->m_lod0;
            return {&r.m_skinStolen, &r.m_skinChild, &r.m_skinBand};
        }
        void Refill(bool bForced = true, int nSlot = 0, int nSlotCount = 1)
        {
            // Clearing the pointers first makes a null afterwards mean that this very call left
            // the skin out.
            for (CSkin* pSkin : Record())
                pSkin->m_pVertexBuffer = nullptr;
            // Resetting the generator's store does not clear the node's own in-buffer state. That
            // is why an unforced Refill after a forced one adds nothing.
            m_tree.m_pStitches->ResetVertexBuffers(1);
            m_tree.Stitch()->AddToVertexBuffer(0, 0, nSlot, nSlotCount, bForced);
        }
        std::vector<const STreeGeometryItem*> Export(CTreeGeometry& geometry)
        {
            // The list covers everything the geometry holds, not just what this call added, and
            // its pointers are good only while the geometry lives.
            m_tree.Stitch()->AddToGeometry(&geometry);
            std::vector<const STreeGeometryItem*> vecItems;
            for (const auto& pItem : geometry.Items)
                vecItems.push_back(pItem.get());
            return vecItems;
        }

        // Members are built in the order written and destroyed in reverse, so the application is
        // in scope before the tree is computed and stays there until the tree is gone.
        CRayTracingSysApp m_sysApp; // the trunk's ray caster needs a device
        CSysAppScope m_scope{m_sysApp};
        SStyledStitchTree m_tree;
};
} // namespace

TEST_F(StitchOutputTest, SkinsEnterTheBuffersByStyle)
{
    struct SCase
    {
            int32_t m_nStyle;
            // per skin of the record (patch, child remainder, band): expected kind, material and tag, or absent
            std::optional<SBufferEntry> m_aExpected[3];
    };
    // Wrap, Cut and Bake hand on the patch alone, and only Wrap uses kind 1. Band, Disabled and
    // the plain value 4 hand on all three skins. The band's material of -1 shows up as key 0, and
    // its tag is 27 where the other skins have -1.
    const SCase aCases[] = {
        {CStitchNode::eStyleWrap, {SBufferEntry{1, 11, -1}, std::nullopt, std::nullopt}},
        {CStitchNode::eStyleCut, {SBufferEntry{0, 11, -1}, std::nullopt, std::nullopt}},
        {CStitchNode::eStyleBake, {SBufferEntry{0, 11, -1}, std::nullopt, std::nullopt}},
        {CStitchNode::eStyleBand, {SBufferEntry{0, 11, -1}, SBufferEntry{0, 12, -1}, SBufferEntry{0, 0, 27}}},
        {CStitchNode::eStyleDisabled, {SBufferEntry{0, 11, -1}, SBufferEntry{0, 12, -1}, SBufferEntry{0, 0, 27}}},
        {4, {SBufferEntry{0, 11, -1}, SBufferEntry{0, 12, -1}, SBufferEntry{0, 0, 27}}},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.m_nStyle);
        Dress(sCase.m_nStyle);
        // The fill is forced by default, which the second and later cases need because the node is
        // already marked as being in the buffers.
        Refill();
        EXPECT_TRUE(m_tree.Stitch()->TestState(CNode::c_uiStateInVertexBuffer));
        const std::vector<CSkin*> vecSkins = Record();
        std::vector<CSkin*> vecExpectedList;
        for (size_t i = 0; i < 3; ++i)
        {
            SCOPED_TRACE(i);
            const std::optional<SBufferEntry> sGot = FindBuffer(*m_tree.m_pStitches, *vecSkins[i]);
            // Once both sides agree, an empty result means the expectation is empty too, so the
            // dereferences below are reached only when both hold a value.
            ASSERT_EQ(sGot.has_value(), sCase.m_aExpected[i].has_value());
            if (!sGot)
                continue;
            EXPECT_EQ(sGot->m_nKind, sCase.m_aExpected[i]->m_nKind);
            EXPECT_EQ(sGot->m_uiMaterial, sCase.m_aExpected[i]->m_uiMaterial);
            EXPECT_EQ(sGot->m_nTag, sCase.m_aExpected[i]->m_nTag);
            EXPECT_EQ(vecSkins[i]->m_vecAnchor, m_tree.Stitch()->m_vecPos);
        }
        // The collected skins: patch, then (three-skin styles) the child remainder and the band.
        std::vector<CSkin*> vecCollected;
        m_tree.Stitch()->CollectVertexBufferSkins(0, vecCollected, false);
        // Child remainder and band are present or absent together in the table, so looking at
        // entry 1 is enough to pick three skins or one.
        const std::vector<CSkin*> vecExpected =
            sCase.m_aExpected[1] ? vecSkins : std::vector<CSkin*>{vecSkins[0]};
        EXPECT_EQ(vecCollected, vecExpected);
    }

    // A band material of its own keys the band's buffer.
    Dress(CStitchNode::eStyleBand);
    // The material is read when the skin is placed, so the change shows only after the Refill: the
    // key becomes 5 instead of 0.
    m_tree.Stitch()->m_nBandMaterialId = 5;
    Refill();
    ASSERT_TRUE(FindBuffer(*m_tree.m_pStitches, m_tree.Stitch()->m_lod0.m_skinBand).has_value());
    EXPECT_EQ(FindBuffer(*m_tree.m_pStitches, m_tree.Stitch()->m_lod0.m_skinBand)->m_uiMaterial, 5u);

    // Already in the buffers: again only when forced. Another slot's node, a hidden generator: nothing.
    CSkin& patch = m_tree.Stitch()->m_lod0.m_skinStolen;
    Refill(false);
    EXPECT_EQ(patch.m_pVertexBuffer, nullptr) << "in the buffers already";
    Refill(true);
    EXPECT_NE(patch.m_pVertexBuffer, nullptr);
    // Each pass is forced, so the in-buffer state cannot decide the outcome; only the slot number
    // can. The count does not depend on which of the four slots takes the node.
    int nSlotsTaken = 0;
    for (int nSlot = 0; nSlot < 4; ++nSlot)
    {
        Refill(true, nSlot, 4);
        nSlotsTaken += patch.m_pVertexBuffer != nullptr ? 1 : 0;
    }
    EXPECT_EQ(nSlotsTaken, 1) << "each node goes to exactly one thread slot";
    // Hiding wins over forcing when the buffers are filled, while a forced collection ignores it.
    m_tree.m_pStitches->SetHidden(true);
    Refill(true);
    EXPECT_EQ(patch.m_pVertexBuffer, nullptr);
    std::vector<CSkin*> vecCollected;
    m_tree.Stitch()->CollectVertexBufferSkins(0, vecCollected, false);
    EXPECT_TRUE(vecCollected.empty());
    m_tree.Stitch()->CollectVertexBufferSkins(0, vecCollected, true);
    EXPECT_FALSE(vecCollected.empty()) << "a forced collection takes a hidden generator's skins";
    // The generator is shown again and the list emptied, so that only the level can explain the
    // empty result that follows.
    m_tree.m_pStitches->SetHidden(false);
    vecCollected.clear();
    m_tree.Stitch()->CollectVertexBufferSkins(3, vecCollected, true);
    EXPECT_TRUE(vecCollected.empty()) << "a level the records do not reach";
}

TEST_F(StitchOutputTest, ExportItemsByStyle)
{
    CStitchNode& stitch = *m_tree.Stitch();
    SStitchLodGeometry& r = stitch.m_lod0;
    const int32_t nBone = stitch.GetBoneAt(0, 1.0f, 0.0f);
    // An empty skin passes this check because the loop never runs, so it says something only about
    // skins that have vertices.
    const auto boned = [&](const CSkin* pSkin) {
        for (uint32_t i = 0; i < pSkin->m_uiNumVertices; ++i)
            if (pSkin->m_pVertexData[i].nBoneId != nBone)
                return false;
        return true;
    };
    // Every block below starts from a new geometry, so the item counts are not mixed with those of
    // earlier exports.
    const auto fresh = [&]() { return CTreeGeometry(&m_tree.m_kit.Model(), SExportSettings()); };

    // Wrap: the patch with the band as its blend skin; without a band no second skin; without a patch nothing.
    Dress(CStitchNode::eStyleWrap);
    {
        CTreeGeometry geometry = fresh();
        const auto vecItems = Export(geometry);
        ASSERT_EQ(vecItems.size(), 1u);
        EXPECT_EQ(vecItems[0]->Skin, &r.m_skinStolen);
        EXPECT_EQ(vecItems[0]->MaterialID, 11);
        EXPECT_EQ(vecItems[0]->BlendSkin, &r.m_skinBand);
        // The blend skin goes out under the patch's material 11, not under the band's own id of
        // -1.
        EXPECT_EQ(vecItems[0]->BlendMaterialID, 11);
        EXPECT_EQ(vecItems[0]->Owner, &stitch);
        EXPECT_EQ(vecItems[0]->Generator, m_tree.m_pStitches);
        EXPECT_TRUE(boned(&r.m_skinStolen) && boned(&r.m_skinBand));
    }
    OneTriangle(r.m_skinBand, false);
    {
        CTreeGeometry geometry = fresh();
        const auto vecItems = Export(geometry);
        ASSERT_EQ(vecItems.size(), 1u);
        EXPECT_EQ(vecItems[0]->BlendSkin, nullptr);
    }
    OneTriangle(r.m_skinStolen, false);
    {
        CTreeGeometry geometry = fresh();
        EXPECT_TRUE(Export(geometry).empty());
    }

    // Band without a band material: the child region with the texture-blend shell, the mask only while the
    // textures render; with one: band, patch, child remainder, in this order.
    Dress(CStitchNode::eStyleBand);
    // Dress fills only the three skins of the level record; the child region and the blend shell
    // belong to the node and need their triangles here.
    OneTriangle(stitch.m_skinChildRegion);
    OneTriangle(stitch.m_skinBlendProjection);
    // Zero counts as no band material and leads to the single blended item. The value 4 further
    // down leads to three separate items.
    stitch.m_nBandMaterialId = 0;
    for (const bool bPending : {false, true})
    {
        SCOPED_TRACE(bPending);
        stitch.m_bTexturesPending = bPending;
        CTreeGeometry geometry = fresh();
        const auto vecItems = Export(geometry);
        ASSERT_EQ(vecItems.size(), 1u);
        EXPECT_EQ(vecItems[0]->Skin, &stitch.m_skinChildRegion);
        EXPECT_EQ(vecItems[0]->MaterialID, 12);
        EXPECT_EQ(vecItems[0]->BlendSkin, &stitch.m_skinBlendProjection);
        // The child's material 12 is the base and the parent's material 13 is what the shell
        // blends in.
        EXPECT_EQ(vecItems[0]->BlendMaterialID, 13);
        EXPECT_EQ(vecItems[0]->MaskEntry, bPending ? stitch.GetOption(StitchProperty::eBandMask) : 0);
        EXPECT_TRUE(boned(&stitch.m_skinChildRegion) && boned(&stitch.m_skinBlendProjection));
    }
    stitch.m_bTexturesPending = false;
    // With an empty shell the item remains, but its blend material falls back to -1 instead of
    // staying 13.
    OneTriangle(stitch.m_skinBlendProjection, false);
    {
        CTreeGeometry geometry = fresh();
        const auto vecItems = Export(geometry);
        ASSERT_EQ(vecItems.size(), 1u);
        EXPECT_EQ(vecItems[0]->BlendSkin, nullptr);
        EXPECT_EQ(vecItems[0]->BlendMaterialID, -1);
    }
    // The band skin decides whether anything is exported, although the item itself would carry the
    // child region.
    OneTriangle(r.m_skinBand, false);
    {
        CTreeGeometry geometry = fresh();
        EXPECT_TRUE(Export(geometry).empty()) << "an empty band exports nothing";
    }
    // Dress sets the band material back to -1, so the new id has to be assigned after it.
    Dress(CStitchNode::eStyleBand);
    stitch.m_nBandMaterialId = 4;
    {
        CTreeGeometry geometry = fresh();
        const auto vecItems = Export(geometry);
        ASSERT_EQ(vecItems.size(), 3u);
        EXPECT_EQ(vecItems[0]->Skin, &r.m_skinBand);
        EXPECT_EQ(vecItems[0]->MaterialID, 4);
        EXPECT_EQ(vecItems[1]->Skin, &r.m_skinStolen);
        EXPECT_EQ(vecItems[1]->MaterialID, 11);
        EXPECT_EQ(vecItems[2]->Skin, &r.m_skinChild);
        EXPECT_EQ(vecItems[2]->MaterialID, 12);
    }

    // Bake: the patch; while the parent bakes, level 0's patch as it lies with the baked skin blended in.
    Dress(CStitchNode::eStyleBake);
    OneTriangle(stitch.m_skinBaked);
    {
        CTreeGeometry geometry = fresh();
        const auto vecItems = Export(geometry);
        ASSERT_EQ(vecItems.size(), 1u);
        EXPECT_EQ(vecItems[0]->Skin, &r.m_skinStolen);
        EXPECT_EQ(vecItems[0]->BlendSkin, nullptr);
    }
    // The same filled baked skin was ignored a moment ago; this flag is what brings it into the
    // export.
    stitch.SetStitchFlag(true);
    // A marker value that shows whether the export writes bones to the patch. It must still be
    // there afterwards, while the baked skin does receive the stitch's bone.
    for (uint32_t i = 0; i < 3; ++i)
        r.m_skinStolen.m_pVertexData[i].nBoneId = -7;
    {
        CTreeGeometry geometry = fresh();
        geometry.CurrentLod = 2; // a level the records do not reach: the bake takes level 0 anyway
        const auto vecItems = Export(geometry);
        ASSERT_EQ(vecItems.size(), 1u);
        EXPECT_EQ(vecItems[0]->Skin, &r.m_skinStolen);
        EXPECT_EQ(vecItems[0]->MaterialID, 11);
        EXPECT_EQ(vecItems[0]->BlendSkin, &stitch.m_skinBaked);
        EXPECT_EQ(vecItems[0]->BlendMaterialID, 12);
        EXPECT_EQ(r.m_skinStolen.m_pVertexData[0].nBoneId, -7) << "the baked patch keeps its bones";
        EXPECT_TRUE(boned(&stitch.m_skinBaked));
    }
    // Same level as before, but without the flag the level is respected and nothing comes out.
    stitch.SetStitchFlag(false);
    {
        CTreeGeometry geometry = fresh();
        geometry.CurrentLod = 2;
        EXPECT_TRUE(Export(geometry).empty()) << "a level the records do not reach gives nothing";
    }

    // Disabled nothing; the selected-only filter skips an unselected stitch of an unselected generator.
    Dress(CStitchNode::eStyleDisabled);
    {
        // This differs from the vertex buffers, where a Disabled stitch still hands on its three
        // skins.
        CTreeGeometry geometry = fresh();
        EXPECT_TRUE(Export(geometry).empty());
    }
    Dress(CStitchNode::eStyleWrap);
    {
        CTreeGeometry geometry = fresh();
        // One geometry serves both exports. The first adds nothing, so the single item counted
        // after selecting the generator comes from the second.
        geometry.SelectedOnly = true;
        EXPECT_TRUE(Export(geometry).empty());
        m_tree.m_pStitches->SetSelected(true);
        EXPECT_EQ(Export(geometry).size(), 1u);
        m_tree.m_pStitches->SetSelected(false);
    }
}

TEST_F(StitchOutputTest, GeometryGroups)
{
    CStitchNode& stitch = *m_tree.Stitch();
    EXPECT_EQ(stitch.GetGeometryGroupCount(), 3);
    // The table is shifted by one so that group -1 can be looked up: group 1 reads entry 2,
    // "Band", and the groups -1 and 3 read the two "Error" entries.
    const char* aszNames[] = {"Error", "Parent", "Band", "Child", "Error"};
    for (int nGroup = -1; nGroup <= 3; ++nGroup)
        EXPECT_EQ(stitch.GetGeometryGroupName(nGroup), aszNames[nGroup + 1]) << nGroup;
    EXPECT_EQ(stitch.GetLodGeometry(0, 0), &stitch.m_lod0.m_skinStolen);
    // The band group answers with the node's bake-mapped skin even for level 5, whereas the parent
    // group gives null for a level its records do not reach.
    EXPECT_EQ(stitch.GetLodGeometry(1, 5), &stitch.m_skinBakeMapped);
    EXPECT_EQ(stitch.GetLodGeometry(2, 0), &stitch.m_lod0.m_skinChild);
    EXPECT_EQ(stitch.GetLodGeometry(3, 0), nullptr);
    EXPECT_EQ(stitch.GetLodGeometry(0, 9), nullptr);
    for (const auto& [nStyle, bEditable] :
         {std::pair{CStitchNode::eStyleWrap, true}, std::pair{CStitchNode::eStyleBand, true},
          std::pair{CStitchNode::eStyleBake, true}, std::pair{CStitchNode::eStyleCut, false},
          std::pair{CStitchNode::eStyleDisabled, false}})
    {
        stitch.m_eStyle = nStyle;
        EXPECT_EQ(stitch.HasEditableGeometry(), bEditable) << nStyle;
    }
}

// The computed Wrap stitch goes into the buffers and the export with the patch it closed the trunk with.
TEST(StitchOutputModelTest, ComputedWrapPatchIsDrawnAndExported)
{
    // This test has no fixture, so the application and its scope must be set up here before the
    // tree is computed.
    CRayTracingSysApp sysApp;
    CSysAppScope scope(sysApp);
    SStyledStitchTree tree(CStitchNode::eStyleWrap, 0.0f);
    CStitchNode& stitch = *tree.Stitch();
    // Nothing is dressed here: the patch must come from the computation, and without triangles the
    // checks below would prove nothing.
    ASSERT_GT(stitch.m_lod0.m_skinStolen.m_uiNumIndices, 0u);
    tree.m_pStitches->ResetVertexBuffers(1);
    // The call below is not forced and would skip a node still marked as being in the buffers, so
    // the mark is taken off first.
    stitch.SetState(CNode::c_uiStateInVertexBuffer, false);
    stitch.AddToVertexBuffer(0, 0, 0, 1, false);
    EXPECT_NE(stitch.m_lod0.m_skinStolen.m_pVertexBuffer, nullptr) << "a computed stitch is drawn";
    CTreeGeometry geometry(&tree.m_kit.Model(), SExportSettings());
    stitch.AddToGeometry(&geometry);
    ASSERT_EQ(geometry.Items.size(), 1u);
    EXPECT_EQ(geometry.Items[0]->Skin, &stitch.m_lod0.m_skinStolen);
    EXPECT_EQ(geometry.Items[0]->MaterialID, stitch.m_nStolenMaterialId);
    // A new node starts with -1 here, so a value of zero or more shows that the computation
    // assigned a material.
    EXPECT_GE(stitch.m_nStolenMaterialId, 0) << "the trunk's material";
}

// The stitch generator's rows that follow its style, its buttons, the texture-blend randomizer, the lightmap
// weight reset, what a child continues, and message 83 of a Bake stitch
// on a mesh trunk that has not been baked into a material.
#include "MeshOnMeshTree.h"
#include "RayTracingSysApp.h"
#include "RecordingSysApp.h"
#include "StitchTestNode.h"
#include "StyledStitchTree.h"
#include "nodes/BranchMeshNode/BranchMeshNode.h"
#include "nodes/StitchNode/StitchPropertyIndex.h"
#include "nodes/core/TexCoordSettings.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/RandomTable.h"
#include "oxacommon/SplineProperty.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
class StitchRulesTest : public ::testing::Test
{
    protected:
        StitchRulesTest() : m_tree(CStitchNode::eStyleWrap, 0.0f) {}

        CGenerator& Generator() { return *m_tree.m_pStitches; }
        // The rows belong to the generator, not to the stitch node. The node is only asked about
        // them.
        const std::vector<OxaProperty*>& Rows() { return Generator().GetDerivedProperties(); }
        OxaProperty* Row(const char* szName)
        {
            for (OxaProperty* pRow : Rows())
                if (pRow != nullptr && pRow->GetName() == szName)
                    return pRow;
            // ADD_FAILURE records the failure and lets the test run on, so a caller that
            // dereferences the result needs a name that exists.
            ADD_FAILURE() << "no row " << szName;
            return nullptr;
        }
        bool Shown(const char* szName)
        {
            return m_tree.Stitch()->IsGeneratorPropertyVisible(Row(szName), Rows(), false, false);
        }
        // Changes the generator's row and leaves the node's m_eStyle alone. Visibility follows the
        // row; the material and message checks further down set m_eStyle instead.
        void SetStyle(int nStyle) { Row("Settings:Style")->SetInt(nStyle); }

        CRayTracingSysApp m_sysApp; // the trunk's ray caster needs a device
        CSysAppScope m_scope{m_sysApp};
        // Declared last so that it is built once the app is in place and destroyed before the app
        // goes.
        SStyledStitchTree m_tree;
};
} // namespace

TEST_F(StitchRulesTest, RowsFollowTheStyle)
{
    struct SCase
    {
            const char* m_szRow;
            // The columns must keep the order of anStyles below, which pairs them by position and
            // not by the value of the style.
            bool m_abShown[5]; // Wrap, Band, Cut, Disabled, Bake
    };
    const SCase aCases[] = {
        {"Blend Region:Height", {true, true, false, true, true}},
        {"Blend Region:Clearance", {true, true, true, true, true}},
        {"Snap Region:Falloff", {false, false, false, false, true}},
        {"Snap Region:Blend:Relax", {false, false, false, false, true}},
        {"Band Region:Enable", {false, false, false, false, false}},
        {"Settings:Tools:Center", {false, false, false, false, false}},
        {"Settings:Tools:Copy placement", {false, false, false, false, false}},
        {"Weld:Blend:Noise", {false, false, false, false, false}},
        {"Dynamic LOD:Segments", {false, false, false, false, false}},
        {"Band Region:Band Material:Material", {false, true, false, false, false}},
        {"Band Region:Geometry:U shift", {false, true, false, false, false}},
        {"Band:Band Material:Create/Apply material...", {false, true, false, false, false}},
        {"Blend Region:Opacity:Enable", {true, false, false, false, false}},
        {"Blend Region:Geometry:Seal", {true, false, false, false, false}},
        {"Blend Region:Texture Blend:Randomize", {true, true, true, true, true}},
        {"Lightmap:Weight", {true, true, true, true, true}},
    };
    const int anStyles[] = {CStitchNode::eStyleWrap, CStitchNode::eStyleBand, CStitchNode::eStyleCut,
                            CStitchNode::eStyleDisabled, CStitchNode::eStyleBake};
    for (int s = 0; s < 5; ++s)
    {
        // The style goes into the row before any visibility is asked, because the answers depend
        // on the row's current value.
        SetStyle(anStyles[s]);
        for (const SCase& sCase : aCases)
            EXPECT_EQ(Shown(sCase.m_szRow), sCase.m_abShown[s])
                << sCase.m_szRow << " style " << anStyles[s];
    }

    // "U shift" and "V Scale" stay listed for a Band and are greyed while it makes new maps.
    SetStyle(CStitchNode::eStyleBand);
    for (const int nUvStyle : {0, 1})
    {
        Row("Band Region:Geometry:UV style")->SetInt(nUvStyle);
        for (const char* szRow : {"Band Region:Geometry:U shift", "Band Region:Geometry:V Scale"})
        {
            EXPECT_TRUE(Shown(szRow));
            // Shown and enabled are separate answers: with UV style 0 both rows stay visible but
            // disabled, with 1 they are visible and enabled.
            EXPECT_EQ(Row(szRow)->IsEnabled(), nUvStyle == 1) << szRow;
        }
    }

    // "Child radius scale" shows exactly for a stitch in place; not at all without nodes.
    for (const bool bInPlace : {false, true})
    {
        // The style row still says Band here, left so by the block above; only the in-place flag
        // changes between the two passes.
        m_tree.Stitch()->m_bInPlace = bInPlace;
        EXPECT_EQ(Shown("Band Region:Geometry:Child radius scale"), bInPlace);
    }
    std::vector<CNode*> vecNodes;
    // Swapping empties the generator's node list without destroying the nodes, and the second swap
    // below puts them back.
    std::swap(vecNodes, Generator().m_vecNodes);
    // With the list empty, a node of its own has to do the asking. It points to the generator but
    // is not in its list.
    CStitchNode asker;
    asker.SetGenerator(&Generator());
    // EXPECT and not ASSERT: a fatal failure would leave the test before the nodes are swapped
    // back.
    EXPECT_FALSE(asker.IsGeneratorPropertyVisible(Row("Band Region:Geometry:Child radius scale"), Rows(), false,
                                                  false));
    std::swap(vecNodes, Generator().m_vecNodes);
}

TEST_F(StitchRulesTest, ButtonsAndTheRandomizer)
{
    for (const char* szRow : {"Settings:Tools:Center", "Settings:Tools:Orient to look vector",
                              "Settings:Tools:Align with parent (short branch)", "Settings:Tools:Reset",
                              "Blend Region:Texture Blend:Randomize", "Band:Band Material:Create/Apply material...",
                              "Band Region:Band Material:Generate textures..."})
        EXPECT_TRUE(m_tree.Stitch()->IsActionTarget(Row(szRow), Rows())) << szRow;
    // A row in the tools group is not a button for this query merely by its place: Copy placement
    // is refused along with two plain value rows.
    for (const char* szRow : {"Settings:Tools:Copy placement", "Blend Region:Height", "Settings:Style"})
        EXPECT_FALSE(m_tree.Stitch()->IsActionTarget(Row(szRow), Rows())) << szRow;

    // The seed: the low 32 bits of the scaled seconds, unsigned, mod 9999.
    EXPECT_EQ(CStitchNode::TextureBlendSeed(0.0), 0u);
    // One second scales to 2147483 after the fraction is dropped, which gives 7697 as the seed.
    EXPECT_EQ(CStitchNode::TextureBlendSeed(1.0), 2147483u % 9999u);
    // 8589934588 is 2^33 - 4, so its low 32 bits are 4294967292 and the seed is 6831. Read as
    // signed, the same bits would be -4.
    EXPECT_EQ(CStitchNode::TextureBlendSeed(4000.0), static_cast<unsigned>(8589934588ll & 0xffffffffll) % 9999u)
        << "past 2^32 the low bits count, never a negative index";

    // At seed 9998 the values take entries 9999, 0, 1, ... in turn.
    CStitchNode::RandomizeTextureBlend(Rows(), 9998u);
    // The order of the names is the order of the draws: the loop pairs name k with entry k of the
    // list below.
    const char* aszRows[] = {"Blend Region:Texture Blend:Noise scale", "Blend Region:Texture Blend:Pinch",
                             "Blend Region:Texture Blend:Normal map amount",
                             "Blend Region:Texture Blend:Normal map sharpness",
                             "Blend Region:Texture Blend:Custom map amount", "Blend Region:Texture Blend:5",
                             "Blend Region:Texture Blend:Sharpness"};
    // Value k takes entry (seed + 1 + k) mod 10000: 9998 + 1 is the last entry, 9999, and the next
    // value wraps to 0.
    const unsigned auiEntries[] = {9999, 0, 1, 2, 3, 4, 5};
    for (int k = 0; k < 7; ++k)
    {
        const float r = RandomTable[auiEntries[k]];
        // Only the noise scale is stretched, from 0..1 to 2..20, so a draw of 0.5 would give 11.
        // The other six take the table's value as it is.
        EXPECT_FLOAT_EQ(Row(aszRows[k])->GetFloat(), k == 0 ? 2.0f + 18.0f * r : r) << aszRows[k];
    }

    // The button itself draws from the host's clock; nothing while a document is read.
    class CClockSysApp : public CRecordingSysApp
    {
        public:
            // A fixed clock makes the button's result predictable: one second gives the seed 7697
            // worked out above.
            float GetElapsedSeconds() override { return 1.0f; }
            bool IsLoadingDocument() override { return m_bLoading; }
            bool m_bLoading = false;
    } sysApp;
    // Installed over the fixture's own app for the rest of this test, and ended before sysApp,
    // which is declared ahead of it.
    CSysAppScope scope(sysApp);
    sysApp.m_bLoading = true;
    m_tree.Stitch()->PerformAction(Row("Blend Region:Texture Blend:Randomize"), Rows());
    // Pinch is the second value drawn, so it still holds entry 0 from the run with seed 9998: the
    // press during loading changed nothing.
    EXPECT_FLOAT_EQ(Row("Blend Region:Texture Blend:Pinch")->GetFloat(), RandomTable[0]);
    sysApp.m_bLoading = false;
    m_tree.Stitch()->PerformAction(Row("Blend Region:Texture Blend:Randomize"), Rows());
    // The second draw takes seed + 2, here entry 7699.
    EXPECT_FLOAT_EQ(Row("Blend Region:Texture Blend:Pinch")->GetFloat(), RandomTable[2147483u % 9999u + 2]);
}

TEST_F(StitchRulesTest, LightmapWeightAndTexture)
{
    auto* pWeight = dynamic_cast<CSplineProperty*>(Row("Lightmap:Weight"));
    // Fatal, because the lines after it dereference the pointer; the later ASSERT lines likewise
    // guard an index or a pointer.
    ASSERT_NE(pWeight, nullptr);
    // Any value other than 1 would do: it makes the reset visible in m_fValue.
    pWeight->SetValue(3.0f);
    m_tree.Stitch()->ResetLightmapWeightProperty(Rows());
    EXPECT_FLOAT_EQ(pWeight->m_fValue, 1.0f);
    ASSERT_FALSE(pWeight->m_vecParentSplines.empty());
    const auto& vecParent = pWeight->m_vecParentSplines[0].GetControlPoints();
    ASSERT_EQ(vecParent.size(), 2u);
    // The parent spline is flat at 1 over its whole length, whereas the profile below falls from 1
    // to 0.5.
    EXPECT_EQ(vecParent[0].position, OxaVec2(0.0f, 1.0f));
    EXPECT_EQ(vecParent[1].position, OxaVec2(1.0f, 1.0f));
    ASSERT_NE(pWeight->FindProfileSpline(), nullptr);
    const auto& vecProfile = pWeight->FindProfileSpline()->GetControlPoints();
    ASSERT_EQ(vecProfile.size(), 2u);
    EXPECT_EQ(vecProfile[0].position, OxaVec2(0.0f, 1.0f));
    EXPECT_EQ(vecProfile[1].position, OxaVec2(1.0f, 0.5f));

    CStitchNode& stitch = *m_tree.Stitch();
    stitch.m_fMaxBandV = 0.75f;
    stitch.m_fMaxRadius = 3.0f;
    stitch.m_fMinRadius = 1.0f;
    STexCoordSettings s;
    // Set before the call so that a clamp field overwritten with false would show up in the last
    // check of this group.
    s.m_bClampU = true;
    stitch.GetTexCoordSettings(s);
    EXPECT_EQ(s.m_fURelative, 0.0f);
    EXPECT_EQ(s.m_fUOffset, 0.0f);
    EXPECT_EQ(s.m_fVScaleSigned, 1.0f);
    EXPECT_FALSE(s.m_bVAbsolute);
    EXPECT_EQ(s.m_fVStart, 0.75f) << "not negated";
    EXPECT_EQ(s.m_fUTwist, 0.0f);
    EXPECT_EQ(s.m_fFixedScale, 1.0f);
    EXPECT_EQ(s.m_fNodeStartRadius, 2.0f);
    EXPECT_EQ(s.m_fURepeat, 1.0f);
    EXPECT_EQ(s.m_nUAbsolute, 1);
    EXPECT_TRUE(s.m_bVKeepAspect);
    EXPECT_TRUE(s.m_bVAnchorStart);
    EXPECT_TRUE(s.m_bClampU) << "the clamp fields keep their values";

    EXPECT_EQ(stitch.GetSegmentPropertyIndex(), 27);
    // Starts at a value the band area does not have, so the 2 expected below can only come from
    // the call.
    int nUvArea = -1;
    stitch.m_nBandMaterialId = 6;
    stitch.m_nBandUvArea = 2;
    // The band material id is already 6 here, so the 0 comes from the style and not from a missing
    // material.
    EXPECT_EQ(stitch.GetMaterialForProperty(27, nUvArea), 0) << "a Wrap stitch has no band material";
    // Set on the node itself: GetMaterialForProperty is expected to change its answer although the
    // generator's style row still says Wrap.
    stitch.m_eStyle = CStitchNode::eStyleBand;
    EXPECT_EQ(stitch.GetMaterialForProperty(27, nUvArea), 6);
    EXPECT_EQ(nUvArea, 2);
    // Even for a Band only certain properties lead to the band material: 27, the segment property,
    // does and 18 does not.
    EXPECT_EQ(stitch.GetMaterialForProperty(18, nUvArea), 0);
    EXPECT_TRUE(stitch.CountsAsEdited());
    EXPECT_FALSE(stitch.FollowsTimeline());
    EXPECT_FALSE(stitch.SupportsClickPlacement());
    EXPECT_TRUE(stitch.RequiresSerialChildGeneration());
    EXPECT_TRUE(stitch.AffectsProxyCulling());
    EXPECT_EQ(stitch.GetManipulatorMode(), 3);
    EXPECT_TRUE(stitch.IsPlacementHelper());
}

// Message 83 while the mesh trunk of a Bake stitch has no render material, once per computation of its
// geometry; never for the other styles.
TEST(StitchBakeMessageTest, NeedsToBeBakedWhileTheMeshHasNoRenderMaterial)
{
    CRayTracingSysApp sysApp;
    // The scope has to be open before the kit is built and outlive it, since the mesh trunk is
    // computed under this app.
    CSysAppScope scope(sysApp);
    CSampleTreeKit kit(MeshOnMeshRecipe());
    kit.Set(kit.Trunk(), "Mesh:Scale", 2.0f);
    CGenerator* pStitches = kit.AddChildGenerator("Stitch", kit.Trunk(), 2, 0);
    ASSERT_NE(pStitches, nullptr);
    // Computed before the mesh node is fetched from the trunk; the stitch is added by hand only
    // afterwards.
    kit.ComputeSynchronously();
    auto* pMesh = CSampleTreeKit::OnlyNode<CBranchMeshNode>(kit.Trunk());
    ASSERT_NE(pMesh, nullptr);
    // Zero and negative ids both count as having no material. The loop relies on this state and
    // sets -1 itself from then on.
    ASSERT_LE(pMesh->m_nRenderMaterialId, 0) << "the mesh trunk has no render material";
    CStitchNode* pStitch = AddDefaultStitch(pStitches, pMesh);
    for (const int nStyle : {CStitchNode::eStyleBake, CStitchNode::eStyleWrap, CStitchNode::eStyleCut,
                             CStitchNode::eStyleBand, CStitchNode::eStyleDisabled})
    {
        SCOPED_TRACE(nStyle);
        // Needed in each pass, because the one before left the id at 3.
        pMesh->m_nRenderMaterialId = -1;
        // The style is set directly on the node, so ComputeGeometry sees it without the
        // generator's row being changed.
        pStitch->m_eStyle = nStyle;
        InitMessageCollector(&pStitches->m_sMessageCollector);
        pStitch->ComputeGeometry();
        // Taking the ids has to empty the collector too. Otherwise the 83 of a Bake stitch would
        // be counted again after the second computation.
        std::vector<int32_t> vecIds = TakeStitchMessageIds(pStitches->m_sMessageCollector);
        // Only 83 is counted, so other messages do not disturb the test. Exactly one is expected
        // for Bake, which also rules out a message repeated within one computation.
        EXPECT_EQ(std::count(vecIds.begin(), vecIds.end(), 83), nStyle == CStitchNode::eStyleBake ? 1 : 0);
        // A positive id stands for a finished bake. The stitch is computed again unchanged, so the
        // missing message can only be due to the mesh.
        pMesh->m_nRenderMaterialId = 3;
        pStitch->ComputeGeometry();
        vecIds = TakeStitchMessageIds(pStitches->m_sMessageCollector);
        EXPECT_EQ(std::count(vecIds.begin(), vecIds.end(), 83), 0) << "baked into a material";
    }
}

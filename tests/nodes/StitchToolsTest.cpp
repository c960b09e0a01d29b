// The stitch's tools through its node-edit rows on a computed trunk with a stitch and a child branch: a Center
// that finds no cross-section moves nothing, Orient turns the stitch axis towards the viewer,
// nothing runs while a document is read, and the texture tools' alerts and sizes.
#include "RayTracingSysApp.h"
#include "TempFolder.h"
#include "assets/Assets.h"
#include "model/TreeModel.h"
#include "StyledStitchTree.h"
#include "nodes/StitchNode/StitchPropertyIndex.h"
#include "nodes/core/NodeEditPropertySet.h"
#include "oxacommon/OxaProperty.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace
{
// A host with a viewing direction, a document that may be loading and a recorded texture save.
class CStitchToolsSysApp : public CRayTracingSysApp
{
    public:
        OxaVec3 GetLookVector() override { return m_vecLook; }
        bool IsLoadingDocument() override { return m_bLoading; }
        std::string SaveNodeTextures(CNode* pNode, int nWidth, int nHeight) override
        {
            m_vecSaves.push_back({nWidth, nHeight});
            m_bPendingWhileSaving = pNode != nullptr && static_cast<CStitchNode*>(pNode)->m_bTexturesPending;
            return m_strSavedFile;
        }
        OxaVec3 m_vecLook = OxaVec3(0.0f, 1.0f, 0.0f);
        bool m_bLoading = false;
        std::vector<std::pair<int, int>> m_vecSaves;
        bool m_bPendingWhileSaving = false;
        std::string m_strSavedFile;
};

class StitchToolsTest : public ::testing::Test
{
    protected:
        StitchToolsTest() : m_tree(CStitchNode::eStyleWrap, 0.0f)
        {
            Stitch().PrepareForNodeEdit();
        }
        CStitchNode& Stitch() { return *m_tree.Stitch(); }
        OxaProperty* Button(int nRecord) { return Stitch().GetRecordEditProperty(nRecord); }
        OxaProperty* Anchor(int nEdit) { return Stitch().m_pNodeEditProperties->m_apPlacement[nEdit]; }
        void Recompute() { m_tree.m_kit.ComputeSynchronously(); }
        std::vector<std::string> UndoSteps() const
        {
            std::vector<std::string> vec;
            for (const auto& sStep : m_sysApp.GetUndoSteps())
                vec.push_back(sStep.m_strDescription);
            return vec;
        }

        CStitchToolsSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        SStyledStitchTree m_tree;
};
} // namespace

TEST_F(StitchToolsTest, CenterMovesTheStitchOntoTheTrunksAxis)
{
    ASSERT_NE(Stitch().m_pNodeEditProperties, nullptr);
    // Off the axis by 0.1 along each axis of the trunk's frame.
    for (int nEdit : {CNode::ePlacementEditAnchorX, CNode::ePlacementEditAnchorY, CNode::ePlacementEditAnchorZ})
    {
        Anchor(nEdit)->SetAsFloat(0.1);
        Anchor(nEdit)->GetFloat(); // the read runs the node's pending changes
    }
    Recompute();
    const OxaVec3 vecBefore = Stitch().GetPosition();
    const auto offAxis = [](const OxaVec3& v) { return std::hypot(v.x, v.y); };

    // Nothing while a document is read.
    m_sysApp.m_bLoading = true;
    Stitch().OnPropertyAction(Button(7));
    EXPECT_TRUE(UndoSteps().empty());
    m_sysApp.m_bLoading = false;
    Recompute();
    EXPECT_EQ(Stitch().GetPosition(), vecBefore);

    // The Wrap patch took the trunk's triangles about the stitch point; the centring casts on the trunk with them
    // put back, so the stitch lands on the axis and the trunk keeps its hole.
    const uint32_t nTrunkIndices = m_tree.Trunk()->GetLodGeometry(0, 0)->m_uiNumIndices;
    Stitch().OnPropertyAction(Button(7));
    EXPECT_EQ(UndoSteps(), std::vector<std::string>{"Center stitch"});
    Recompute();
    // The trunk's axis at the stitch's height: the spine between the two points about it.
    const std::vector<SFrameVertex>& vecSpine = m_tree.Trunk()->m_vecSpine;
    const OxaVec3 P = Stitch().GetPosition();
    size_t n = 1;
    while (n + 1 < vecSpine.size() && vecSpine[n].m_vecPosition.z < P.z)
        ++n;
    const OxaVec3& a = vecSpine[n - 1].m_vecPosition;
    const OxaVec3& b = vecSpine[n].m_vecPosition;
    const float t = b.z != a.z ? (P.z - a.z) / (b.z - a.z) : 0.0f;
    const OxaVec3 vecAxis = a + (b - a) * t;
    EXPECT_GT(offAxis(vecBefore - vecAxis), 0.05f);
    EXPECT_LT(offAxis(P - vecAxis), 0.02f * Stitch().m_fMaxRadius) << offAxis(vecBefore - vecAxis);
    EXPECT_NEAR(Stitch().GetPosition().z, vecBefore.z, 0.2f);
    EXPECT_EQ(m_tree.Trunk()->GetLodGeometry(0, 0)->m_uiNumIndices, nTrunkIndices);
}

TEST_F(StitchToolsTest, OrientTurnsTheAxisTowardsTheViewer)
{
    // No tree window: the look vector (0, 1, 0), the axis turns to (0, -1, 0).
    Stitch().OnPropertyAction(Button(8));
    EXPECT_EQ(UndoSteps(), std::vector<std::string>{"Orient stitch to look vector"});
    Recompute();
    const OxaVec3 Z = Stitch().m_matFrame.GetColumn(2);
    EXPECT_NEAR(Z.x, 0.0f, 1e-4f);
    EXPECT_NEAR(Z.y, -1.0f, 1e-4f);
    EXPECT_NEAR(Z.z, 0.0f, 1e-4f);

    // Looking along -Z: no turn; the anchor rotation undoes the parent's frame.
    m_sysApp.m_vecLook = OxaVec3(0.0f, 0.0f, -1.0f);
    Stitch().OnPropertyAction(Button(8));
    Recompute();
    const OxaVec3 Z2 = Stitch().m_matFrame.GetColumn(2);
    EXPECT_NEAR(Z2.z, 1.0f, 1e-4f);
}

TEST_F(StitchToolsTest, AlignTurnsTheAxisBackAlongTheTrunkWithoutAnUndoStep)
{
    // Tilted 6 degrees off the trunk: each of the three Align buttons (3, 7 and 15 passes) turns the axis back
    // along the trunk's spine at the stitch, and none records an undo step.
    const std::vector<SFrameVertex>& vecSpine = m_tree.Trunk()->m_vecSpine;
    const auto alongTrunk = [&]() {
        const OxaVec3 P = Stitch().GetPosition();
        size_t n = 1;
        while (n + 1 < vecSpine.size() && vecSpine[n].m_vecPosition.z < P.z)
            ++n;
        const OxaVec3 vecTrunk = (vecSpine[n].m_vecPosition - vecSpine[n - 1].m_vecPosition).Normalized();
        return Dot(Stitch().m_matFrame.GetColumn(2).Normalized(), vecTrunk);
    };
    for (const int nButton : {56, 72, 73})
    {
        SCOPED_TRACE(nButton);
        Anchor(CNode::ePlacementEditAnchorAxisX)->SetAsFloat(1.0);
        Anchor(CNode::ePlacementEditAnchorAxisY)->SetAsFloat(0.0);
        Anchor(CNode::ePlacementEditAnchorAxisZ)->SetAsFloat(0.0);
        Anchor(CNode::ePlacementEditAnchorAngle)->SetAsFloat(6.0);
        Anchor(CNode::ePlacementEditAnchorAngle)->GetFloat(); // the read runs the node's pending changes
        Recompute();
        ASSERT_LT(alongTrunk(), std::cos(4.0f / 57.29578f)) << "tilted off the trunk";
        Stitch().OnPropertyAction(Button(nButton));
        EXPECT_TRUE(UndoSteps().empty()) << "Align recorded an undo step";
        Recompute();
        EXPECT_GT(alongTrunk(), std::cos(1.0f / 57.29578f)) << std::acos(std::min(1.0f, alongTrunk())) * 57.29578f;
    }
}

TEST_F(StitchToolsTest, TextureToolsAlertsAndSizes)
{
    // The Wrap stitch has no band: not ready.
    Stitch().OnPropertyAction(Button(29));
    EXPECT_NE(m_sysApp.GetPrintedText().find("<alert>This stitch node is not ready for textures. Please make sure it "
                                             "is in a valid location and that the band geometry is correct.\n"),
              std::string::npos);
    EXPECT_TRUE(m_sysApp.m_vecSaves.empty());

    // A band and a texture-blend shell: sizes by "Texture size", the height by the band's aspect.
    const int anWidths[] = {4096, 2048, 1024, 512};
    for (int nItem = 0; nItem < 4; ++nItem)
    {
        m_sysApp.m_vecSaves.clear();
        m_tree.m_kit.Set(m_tree.m_pStitches, "Band Region:Band Material:Texture size", static_cast<float>(nItem));
        Recompute();
        for (CSkin* pSkin : {&Stitch().m_lod0.m_skinBand, &Stitch().m_skinBlendProjection})
        {
            pSkin->SetVertexCount(3);
            pSkin->SetTriangleIndexCount(3);
        }
        Stitch().m_fTextureAspect = 0.3f;
        Stitch().GenerateBandTextures();
        ASSERT_EQ(m_sysApp.m_vecSaves.size(), 1u) << nItem;
        EXPECT_EQ(m_sysApp.m_vecSaves[0].first, anWidths[nItem]);
        EXPECT_EQ(m_sysApp.m_vecSaves[0].second, static_cast<int>(anWidths[nItem] * 0.3f));
        EXPECT_TRUE(m_sysApp.m_bPendingWhileSaving) << "the band renders its textures";
        EXPECT_FALSE(Stitch().m_bTexturesPending);
    }

    // Two unselected stitches of one generator: the multiple-stitches alert and no save.
    CStitchNode& stitch = Stitch();
    CStitchNode second;
    m_tree.m_pStitches->m_vecNodes.push_back(&second);
    m_sysApp.m_vecSaves.clear();
    stitch.GenerateBandTextures();
    m_tree.m_pStitches->m_vecNodes.pop_back();
    EXPECT_NE(m_sysApp.GetPrintedText().find("<alert>This generator has created multiple stitches.  Please select a "
                                             "single stitch in node editing mode to generate textures.\n"),
              std::string::npos);
    EXPECT_TRUE(m_sysApp.m_vecSaves.empty());
}

TEST_F(StitchToolsTest, CopyOnOneStitchPasteOnAnotherModelsStitch)
{
    // The other model's stitch stands elsewhere: moved and turned by its anchor.
    SStyledStitchTree other(CStitchNode::eStyleWrap, 0.0f);
    CStitchNode& target = *other.Stitch();
    target.PrepareForNodeEdit();
    target.m_pNodeEditProperties->m_apPlacement[CNode::ePlacementEditAnchorY]->SetAsFloat(0.15);
    target.m_pNodeEditProperties->m_apPlacement[CNode::ePlacementEditAnchorAxisX]->SetAsFloat(1.0);
    target.m_pNodeEditProperties->m_apPlacement[CNode::ePlacementEditAnchorAngle]->SetAsFloat(30.0);
    target.m_pNodeEditProperties->m_apPlacement[CNode::ePlacementEditAnchorAngle]->GetFloat();
    other.m_kit.ComputeSynchronously();
    ASSERT_GT((target.GetPosition() - Stitch().GetPosition()).Length(), 0.1f);

    Stitch().OnPropertyAction(Button(59));
    target.OnPropertyAction(target.GetRecordEditProperty(60));
    other.m_kit.ComputeSynchronously();
    EXPECT_LT((target.GetPosition() - Stitch().GetPosition()).Length(), 1e-4f) << "the world position";
    for (int c = 0; c < 3; ++c)
        EXPECT_LT((target.m_matFrame.GetColumn(c) - Stitch().m_matFrame.GetColumn(c)).Length(), 1e-4f) << c;
    EXPECT_TRUE(UndoSteps().empty()) << "copy and paste record no undo step";
}

TEST_F(StitchToolsTest, CreateMaterialAssignsTheBandMaterial)
{
    for (CSkin* pSkin : {&Stitch().m_lod0.m_skinBand, &Stitch().m_skinBlendProjection})
    {
        pSkin->SetVertexCount(3);
        pSkin->SetTriangleIndexCount(3);
    }
    CAssets& assets = m_tree.m_kit.Model().GetAssets();
    OxaProperty* pMaterial = m_tree.m_pStitches->GetPropertyByIndex(StitchProperty::eBandMaterial);
    ASSERT_NE(pMaterial, nullptr);
    const int nBefore = pMaterial->GetInt();

    // A cancelled save: no material, nothing assigned.
    const size_t nMaterials = assets.m_asMaterials.size();
    Stitch().OnPropertyAction(Button(80));
    ASSERT_EQ(m_sysApp.m_vecSaves.size(), 1u);
    EXPECT_EQ(assets.m_asMaterials.size(), nMaterials);
    EXPECT_EQ(pMaterial->GetInt(), nBefore);
    EXPECT_FALSE(Stitch().m_bTexturesPending);

    // Saved: a material named after the file goes to "Band Region:Band Material:Material".
    CTempFolder folder;
    m_sysApp.m_strSavedFile = folder.FilePathUtf8("band.png");
    Stitch().OnPropertyAction(Button(80));
    ASSERT_EQ(assets.m_asMaterials.size(), nMaterials + 1);
    const CAssets::SMaterial& sMade = assets.m_asMaterials.back();
    EXPECT_EQ(sMade.Name, "band");
    EXPECT_EQ(pMaterial->GetInt(), sMade.ID);
}

TEST_F(StitchToolsTest, TheGeneratorsBandButtonsActOnItsStitch)
{
    for (CSkin* pSkin : {&Stitch().m_lod0.m_skinBand, &Stitch().m_skinBlendProjection})
    {
        pSkin->SetVertexCount(3);
        pSkin->SetTriangleIndexCount(3);
    }
    CGenerator& generator = *m_tree.m_pStitches;
    OxaProperty* pGenerate = generator.GetPropertyByIndex(29);
    OxaProperty* pCreate = generator.GetPropertyByIndex(80);
    ASSERT_NE(pGenerate, nullptr);
    ASSERT_NE(pCreate, nullptr);
    ASSERT_TRUE(generator.IsActionProperty(pGenerate));
    ASSERT_TRUE(generator.IsActionProperty(pCreate));
    // "Generate textures..." on the generator renders its one stitch's band.
    generator.OnPropertyAction(pGenerate);
    EXPECT_EQ(m_sysApp.m_vecSaves.size(), 1u);
    // "Create/Apply material..." makes the material from the saved maps and gives it to the generator.
    CTempFolder folder;
    m_sysApp.m_strSavedFile = folder.FilePathUtf8("band.png");
    CAssets& assets = m_tree.m_kit.Model().GetAssets();
    const size_t nMaterials = assets.m_asMaterials.size();
    generator.OnPropertyAction(pCreate);
    EXPECT_EQ(m_sysApp.m_vecSaves.size(), 2u);
    ASSERT_EQ(assets.m_asMaterials.size(), nMaterials + 1);
    EXPECT_EQ(generator.GetPropertyByIndex(StitchProperty::eBandMaterial)->GetInt(), assets.m_asMaterials.back().ID);
}

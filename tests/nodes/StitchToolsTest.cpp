// The stitch's tools through its node-edit rows on a computed trunk with a stitch and a child branch: Center
// moves the stitch onto the trunk's axis with its undo step, Orient turns the stitch axis towards the viewer,
// nothing runs while a document is read, and the texture tools' alerts and sizes.
#include "RecordingSysApp.h"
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
class CStitchToolsSysApp : public CRecordingSysApp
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

TEST_F(StitchToolsTest, CenterMovesTheStitchOntoTheTrunkAxis)
{
    ASSERT_NE(Stitch().m_pNodeEditProperties, nullptr);
    // Off the axis by 0.1 along the trunk frame's first axis.
    Anchor(CNode::ePlacementEditAnchorX)->SetAsFloat(0.1);
    Recompute();
    const OxaVec3 vecTrunk = m_tree.Trunk()->GetPosition();
    const auto offAxis = [&]() {
        const OxaVec3 d = Stitch().GetPosition() - vecTrunk;
        return std::hypot(d.x, d.y);
    };
    ASSERT_GT(offAxis(), 0.05f);

    // Nothing while a document is read.
    m_sysApp.m_bLoading = true;
    Stitch().OnPropertyAction(Button(7));
    EXPECT_TRUE(UndoSteps().empty());
    m_sysApp.m_bLoading = false;

    Stitch().OnPropertyAction(Button(7));
    EXPECT_EQ(UndoSteps(), std::vector<std::string>{"Center stitch"});
    Recompute();
    EXPECT_LT(offAxis(), 0.01f) << "centred in the trunk's cross-section";
    EXPECT_GT(Stitch().m_fProbeRadius, 0.0f) << "the mean half-width";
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

TEST_F(StitchToolsTest, TextureToolsAlertsAndSizes)
{
    // The Wrap stitch has no band: not ready.
    Stitch().OnPropertyAction(Button(29));
    EXPECT_NE(m_sysApp.GetPrintedText().find("<alert>This stitch node is not ready for textures. Please make sure it "
                                             "is in a valid location and that the band geometry is correct.\n"),
              std::string::npos);
    EXPECT_TRUE(m_sysApp.m_vecSaves.empty());

    // A band and a texture-blend shell: sizes by "Texture size", the height by the band's aspect.
    for (CSkin* pSkin : {&Stitch().m_lod0.m_skinBand, &Stitch().m_skinBlendProjection})
    {
        pSkin->SetVertexCount(3);
        pSkin->SetTriangleIndexCount(3);
    }
    Stitch().m_fTextureAspect = 0.3f;
    const int anWidths[] = {4096, 2048, 1024, 512};
    for (int nItem = 0; nItem < 4; ++nItem)
    {
        m_sysApp.m_vecSaves.clear();
        m_tree.m_kit.Set(m_tree.m_pStitches, "Band Region:Band Material:Texture size", static_cast<float>(nItem));
        Stitch().GenerateBandTextures();
        ASSERT_EQ(m_sysApp.m_vecSaves.size(), 1u) << nItem;
        EXPECT_EQ(m_sysApp.m_vecSaves[0].first, anWidths[nItem]);
        EXPECT_EQ(m_sysApp.m_vecSaves[0].second, static_cast<int>(anWidths[nItem] * 0.3f));
        EXPECT_TRUE(m_sysApp.m_bPendingWhileSaving) << "the band renders its textures";
        EXPECT_FALSE(Stitch().m_bTexturesPending);
    }

    // Two unselected stitches of one generator: the multiple-stitches alert and no save.
    CStitchNode second;
    m_tree.m_pStitches->m_vecNodes.push_back(&second);
    m_sysApp.m_vecSaves.clear();
    Stitch().GenerateBandTextures();
    m_tree.m_pStitches->m_vecNodes.pop_back();
    EXPECT_NE(m_sysApp.GetPrintedText().find("<alert>This generator has created multiple stitches.  Please select a "
                                             "single stitch in node editing mode to generate textures.\n"),
              std::string::npos);
    EXPECT_TRUE(m_sysApp.m_vecSaves.empty());
}

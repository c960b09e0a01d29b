// The stitch's placement tools on a stitch placed on a straight tube along Z: centring in the parent's mesh,
// Align with parent, Reset, Copy and Paste, and the anchor a conversion in place leaves for the stitch
// generator it made.
#include "NodeTreeFixture.h"
#include "RayTracingSysApp.h"
#include "StitchTestNode.h"
#include "nodes/StitchNode/StitchNode.h"
#include "nodes/StitchNode/StitchPlacementRecord.h"
#include "nodes/StitchNode/StitchPropertyIndex.h"
#include "nodes/core/FrameRotation.h"
#include "oxacommon/OxaProperty.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace
{
// A tube of radius 1 along Z from z = -5 to 5 whose axis, below z = fBendAt, leans towards +X by fLean per unit
// of depth.
void BuildLeaningTube(CSkin& skin, float fBendAt, float fLean)
{
    // The rings lie 0.1 apart: dividing by c_nRings - 1 puts ring 0 at z = -5, ring 50 at 0 and
    // ring 100 at exactly 5.
    constexpr int c_nRings = 101, c_nAround = 48;
    std::vector<OxaVec3> vecPositions;
    std::vector<uint32_t> vecIndices;
    for (int r = 0; r < c_nRings; ++r)
    {
        const float z = -5.0f + 10.0f * static_cast<float>(r) / static_cast<float>(c_nRings - 1);
        // The shift is zero at the bend itself, so the axis stays continuous. With a bend at 0 and
        // a lean of 0.5, the ring at z = -2 moves to x = 1.
        const float x0 = z < fBendAt ? fLean * (fBendAt - z) : 0.0f;
        for (int a = 0; a < c_nAround; ++a)
        {
            const float f = 6.2831855f * static_cast<float>(a) / static_cast<float>(c_nAround);
            vecPositions.emplace_back(x0 + std::cos(f), std::sin(f), z);
        }
    }
    for (int r = 0; r + 1 < c_nRings; ++r)
        for (int a = 0; a < c_nAround; ++a)
        {
            // The wrap closes the tube without a doubled seam column: the neighbour of column 47
            // is 48 % 48 = 0.
            const auto at = [](int rr, int aa) { return static_cast<uint32_t>(rr * c_nAround + aa % c_nAround); };
            // Both triangles of a quad wind counter-clockwise seen from outside, so their normals
            // point away from the axis. The tube has no end caps.
            vecIndices.insert(vecIndices.end(),
                              {at(r, a), at(r, a + 1), at(r + 1, a + 1), at(r, a), at(r + 1, a + 1), at(r + 1, a)});
        }
    LoadStitchTestSkin(skin, vecPositions, vecIndices);
}

void ExpectFrameNear(const OxaMatrix3& a, const OxaMatrix3& b, float fTolerance)
{
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(a.m[i], b.m[i], fTolerance) << "element " << i;
}

class StitchPlacementToolsTest : public NodeTreeTest
{
    protected:
        StitchPlacementToolsTest()
        {
            m_pParentGenerator = AddChildGenerator("Trunk").m_pGenerator;
            m_pGenerator = AddChildGenerator("Stitches").m_pGenerator;
            InitMessageCollector(&m_pGenerator->m_sMessageCollector);
            m_pParent = new CStitchParent;
            m_pParent->SetGenerator(m_pParentGenerator);
            m_pParentGenerator->AddNode(m_pParent);
            m_pRoot->AddChild(m_pParent);
            // The flags are set by hand because the fixture itself supplies the parent's position
            // and skin.
            m_pParent->SetState(CNode::c_uiStateValidPosition | CNode::c_uiStateHasSkin, true);
            m_pParent->m_fnLength = [](const CScriptedNode&) { return 10.0f; };
            m_pParent->m_fnLodGeometry = [this](CScriptedNode&, int nGroup, int nLod) -> CSkin* {
                // Only group 0 at level 0 has geometry. The pointer leads into m_vecSkins, so that
                // vector must not be resized while someone still holds it.
                return nGroup == 0 && nLod == 0 ? &m_pParent->m_vecSkins[0] : nullptr;
            };
            // No ring lies below z = -100, so this tube is straight; its length of 10 matches what
            // m_fnLength reports.
            BuildLeaningTube(m_pParent->m_vecSkins[0], -100.0f, 0.0f);
            m_pStitch = AddDefaultStitch(m_pGenerator, m_pParent);
            m_pStitch->m_fGizmoOffset = 0.0f;
        }

        // The ray cast ends here because this body runs before the members are destroyed, while
        // the ray tracing app and its scope still exist.
        ~StitchPlacementToolsTest() override { m_pParent->m_cRayCast.End(); }

        // The stitch placed again on the parent, which stands at vecAt turned by matFrame.
        bool Place()
        {
            // The parent's position and frame are overwritten on each call, so a test moves the
            // parent through m_vecParentAt and m_matParentFrame, not through the node.
            m_pParent->m_vecPos = m_vecParentAt;
            m_pParent->m_matFrame = m_matParentFrame;
            return m_pStitch->ComputePlacement();
        }

        float Edit(const char* szName)
        {
            // A property that does not exist reads as 0, just like one whose value is 0. A test
            // that has to tell them apart must ask FindProperty itself.
            OxaProperty* pProperty = m_pStitch->FindProperty(szName);
            return pProperty != nullptr ? static_cast<float>(pProperty->GetFloat()) : 0.0f;
        }

        // Writes the integer straight into the stitch's value record and goes through no property
        // row; nRecord must name a record that holds an integer.
        void SetInt(int nRecord, int nValue) { m_pStitch->m_pPropertyValues[nRecord].nValue = nValue; }

        CRayTracingSysApp m_rayApp;
        // Declared after the app it refers to, so it is built after it and destroyed before it.
        // Both exist before the constructor body builds the parent.
        CSysAppScope m_rayScope{m_rayApp};
        CGenerator* m_pParentGenerator = nullptr;
        CGenerator* m_pGenerator = nullptr;
        CStitchParent* m_pParent = nullptr;
        CStitchNode* m_pStitch = nullptr;
        OxaVec3 m_vecParentAt = OxaVec3(0.0f, 0.0f, 0.0f);
        OxaMatrix3 m_matParentFrame;
};
} // namespace

TEST_F(StitchPlacementToolsTest, ConversionAnchorAppliesOnceToItsGenerator)
{
    // The anchor a conversion left for this generator: 1.5 up the tube, turned 30 degrees about Z.
    SetInt(StitchProperty::eStyle, CStitchNode::eStyleBand);
    SetInt(StitchProperty::eBandUvStyle, 1);
    const OxaMatrix3 matTurn = AxisRotation(OxaVec3(0.0f, 0.0f, 1.0f), 30.0f);
    const OxaVec3 vecAnchor(0.0f, 0.0f, 1.5f);
    struct SCase
    {
            const char* szCase;
            bool bOtherGenerator;
            bool bReadFromFile;
            bool bTakes;
    };
    // One stitch serves all three cases, so the one that takes the anchor comes last: it stores an
    // anchor edit of 1.5, while the two before it expect z to be still 0.
    for (const SCase& sCase : {SCase{"another generator's node", true, false, false},
                               SCase{"a node read from a file", false, true, false},
                               SCase{"the generator's first node", false, false, true}})
    {
        SCOPED_TRACE(sCase.szCase);
        // Set anew for each case because ComputePlacement raises this flag even when it applies
        // nothing, as the second node below shows.
        m_pStitch->m_bConversionPlacementApplied = sCase.bReadFromFile;
        SetPendingStitchAnchor(vecAnchor, matTurn,
                               sCase.bOtherGenerator ? m_pParentGenerator->GetGuid() : m_pGenerator->GetGuid());
        Place();
        // A refused anchor stays pending, a taken one is used up. That is why the loop sets it
        // again for each case.
        EXPECT_EQ(PendingStitchAnchor().m_ucValid, sCase.bTakes ? 0 : 1);
        if (!sCase.bTakes)
        {
            EXPECT_EQ(m_pStitch->m_vecPos.z, 0.0f);
            continue;
        }
        EXPECT_NEAR(m_pStitch->m_vecPos.z, 1.5f, 1e-5f);
        ExpectFrameNear(m_pStitch->m_matFrame, matTurn, 1e-5f);
        // The anchor is also kept as edits of the stitch, the turn in degrees, and not just
        // applied to this one placement.
        EXPECT_NEAR(Edit("Common:Anchor:Z"), 1.5f, 1e-5f);
        EXPECT_NEAR(Edit("Common:Anchor:Angle"), 30.0f, 1e-3f);
    }

    // A second node of the generator finds nothing pending: it stays where the generator puts it.
    CStitchNode* pSecond = AddDefaultStitch(m_pGenerator, m_pParent);
    pSecond->m_fGizmoOffset = 0.0f;
    // The same style and UV style as the first stitch, so that the used-up anchor is what makes
    // the difference.
    pSecond->m_pPropertyValues[StitchProperty::eStyle].nValue = CStitchNode::eStyleBand;
    pSecond->m_pPropertyValues[StitchProperty::eBandUvStyle].nValue = 1;
    pSecond->ComputePlacement();
    EXPECT_TRUE(pSecond->m_bConversionPlacementApplied);
    EXPECT_EQ(pSecond->m_vecPos.z, 0.0f);
    // Asked directly, since Edit would return 0 for a missing property too: no edit was made at
    // all, not even one of zero.
    EXPECT_EQ(pSecond->FindProperty("Common:Anchor:Z"), nullptr);

    // Clearing forgets it.
    SetPendingStitchAnchor(vecAnchor, matTurn, m_pGenerator->GetGuid());
    ClearPendingStitchAnchor();
    EXPECT_EQ(PendingStitchAnchor().m_ucValid, 0);
    // The generator's id goes as well as the valid mark, so nothing is left that could match a
    // later node.
    EXPECT_TRUE(PendingStitchAnchor().m_guidGenerator.IsNull());
}


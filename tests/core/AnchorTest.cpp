// CAnchor: the anchor handle turns its own moves and turns into the node's anchor rows, in the node's placement
// frame; and RotationBetweenVectors, the shortest turn its rotations follow.
#include "RecordingSysApp.h"
#include "SharedHelpers.h"
#include "XmlText.h"
#include "forces/Anchor.h"
#include "nodes/BranchNode/BranchNode.h"
#include "nodes/core/FrameRotation.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaXMLInterface.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace
{
const char* const c_aszAnchorTestRows[7] = {"Common:Anchor:X",      "Common:Anchor:Y",      "Common:Anchor:Z",
                                  "Common:Anchor:Axis X", "Common:Anchor:Axis Y", "Common:Anchor:Axis Z",
                                  "Common:Anchor:Angle"};

// A node with the seven anchor rows, as the node core makes them for a node under edit.
class CAnchorTestNode : public CBranchNode
{
    public:
        explicit CAnchorTestNode(bool bArea = false) : m_bArea(bArea)
        {
            for (const char* szRow : c_aszAnchorTestRows)
            {
                OxaProperty* pRow = AddProperty(szRow, OxaProperty::eTypeReal, false);
                pRow->SetClamp(-1.0e6f, 1.0e6f);
            }
        }
        bool IsAreaType() const override { return m_bArea; }
        void InvalidateGeometry() override { ++m_nDirtyMarks; }
        float Row(int i) { return static_cast<float>(FindProperty(c_aszAnchorTestRows[i])->GetFloat()); }
        void SetRow(int i, float f) { FindProperty(c_aszAnchorTestRows[i])->SetAsFloat(f); }
        OxaVec3 Offset() { return OxaVec3(Row(0), Row(1), Row(2)); }

        bool m_bArea;
        int m_nDirtyMarks = 0;
};

const OxaMatrix3 c_matAnchorQuarterZ =
    OxaMatrix3::FromColumns(OxaVec3(0, 1, 0), OxaVec3(-1, 0, 0), OxaVec3(0, 0, 1)); // X onto Y

class AnchorHandle : public CRecordingSysAppTest
{
    protected:
        void Place(CAnchorTestNode& node, const OxaVec3& vecPos, const OxaMatrix3& matFrame)
        {
            node.m_vecPos = vecPos;
            node.m_matFrame = matFrame;
            m_pAnchor.reset(CAnchor::CreateFor(&node, nullptr));
        }
        std::unique_ptr<CAnchor> m_pAnchor;
};
} // namespace

TEST_F(AnchorHandle, IsAHandleObjectWithItsRowsAndIdentity)
{
    CAnchor anchor;
    EXPECT_EQ(anchor.GetClassName(), "Anchor");
    EXPECT_EQ(anchor.GetName(), "Anchor");
    EXPECT_EQ(anchor.GetClassGuid(), SGuid::FromWords(0x4ba9b2c9d2b39af1ull, 0xf2987ef2d5e3ddb5ull));
    EXPECT_EQ(anchor.GetProperty(0)->GetName(), "Tools:Align with look vector");
    EXPECT_TRUE(anchor.IsActionProperty(anchor.GetProperty(0)));
    EXPECT_NE(anchor.FindProperty("Transform:Translation:X"), nullptr);
    EXPECT_EQ(anchor.FindProperty("Transform:Scale:X"), nullptr);
    EXPECT_TRUE(anchor.IsHandleObject());
    EXPECT_TRUE(anchor.IsCollectedWhenSelected());
    EXPECT_FALSE(anchor.IsModelObject());
    EXPECT_TRUE(anchor.IsSceneObject());
    EXPECT_FALSE(anchor.m_guidID.IsNull());
    // The label: size 1 and style 9 when made, the view's 10 and 3 once graphics are up.
    EXPECT_EQ(anchor.m_cLabel.GetHeight(), 1.0f);
    EXPECT_EQ(anchor.m_cLabel.GetAlignment(), 9);
    anchor.InitGraphics();
    EXPECT_EQ(anchor.m_cLabel.GetHeight(), 10.0f);
    EXPECT_EQ(anchor.m_cLabel.GetAlignment(), 3);
    // Without a node nothing reaches anything.
    anchor.SetTranslation(OxaVec3(1, 2, 3));
    anchor.Drag(OxaVec3(1, 1, 1), OxaVec3(0, 1, 0), false, nullptr, OxaVec3(), OxaVec3());
}

TEST_F(AnchorHandle, KeepsItsIdentifierInGuidId)
{
    CAnchor anchor;
    OxaMasterXMLInterface xml;
    xml.NewDocument("Anchor", "");
    anchor.SaveXml(xml);
    CAnchor copy;
    auto pRead = ParseXmlText(xml.SaveToString());
    copy.LoadXml(*pRead);
    EXPECT_EQ(copy.m_guidID, anchor.m_guidID);
    // Too short for 128 bits: the identifier stays. A longer text gives its first 16 bytes.
    const SGuid guidBefore = copy.m_guidID;
    copy.LoadXml(*ParseXmlText("<Anchor><guidID>AAAAAAAAAAAAAAAAAAAAA</guidID></Anchor>"));
    EXPECT_EQ(copy.m_guidID, guidBefore);
    copy.LoadXml(*ParseXmlText("<Anchor><guidID>AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA</guidID></Anchor>"));
    EXPECT_TRUE(copy.m_guidID.IsNull());
}

TEST_F(AnchorHandle, MovingWritesTheDisplacementInThePlacementFrame)
{
    CAnchorTestNode node;
    node.SetRow(0, 0.5f);
    node.SetRow(1, 0.25f);
    node.SetRow(2, -2.0f);
    Place(node, OxaVec3(4, 5, 6), c_matAnchorQuarterZ);
    ExpectNear(m_pAnchor->GetTranslation(), OxaVec3(4, 5, 6));
    EXPECT_EQ(node.m_nDirtyMarks, 0) << "placing writes nothing";
    m_pAnchor->SetTranslation(OxaVec3(5, 5, 6));
    ExpectNear(node.Offset(), OxaVec3(0.5f, 0.25f - 1.0f, -2.0f));
    EXPECT_GT(node.m_nDirtyMarks, 0);
    // The handle still turned as the node: no anchor rotation.
    EXPECT_NEAR(node.Row(6), 0.0f, 1e-3f);
    // Moving back to where it was placed restores the offset of that time.
    m_pAnchor->SetTranslation(OxaVec3(4, 5, 6));
    ExpectNear(node.Offset(), OxaVec3(0.5f, 0.25f, -2.0f));

    // The refresh takes the node's current state as the new reference and writes nothing meanwhile.
    node.SetRow(0, 3.0f);
    node.m_vecPos = OxaVec3(0, 0, 0);
    m_pAnchor->PlaceOnTarget();
    EXPECT_FLOAT_EQ(node.Row(0), 3.0f);
    EXPECT_FLOAT_EQ(m_pAnchor->m_afOffsets[0], 3.0f);
}

TEST_F(AnchorHandle, TurningWritesTheRotationRelativeToThePlacementFrame)
{
    CAnchorTestNode node;
    Place(node, OxaVec3(), OxaMatrix3());
    m_pAnchor->SetRotation(OxaVec4(0, 1, 0, 30));
    EXPECT_NEAR(node.Row(4), 1.0f, 1e-5f);
    EXPECT_NEAR(node.Row(6), 30.0f, 1e-3f);

    // The root and zone nodes add their quarter turn about Z.
    CAnchorTestNode area(true);
    Place(area, OxaVec3(), OxaMatrix3());
    m_pAnchor->SetTranslation(OxaVec3(0, 0, 1));
    EXPECT_NEAR(area.Row(5), 1.0f, 1e-5f);
    EXPECT_NEAR(area.Row(6), 90.0f, 1e-3f);
}

TEST_F(AnchorHandle, TranslateDragAddsTheDisplacementToTheOffset)
{
    CAnchorTestNode node;
    node.SetRow(0, 1.0f);
    Place(node, OxaVec3(2, 0, 0), c_matAnchorQuarterZ);
    const int nDirty = node.m_nDirtyMarks;
    m_pAnchor->Drag(OxaVec3(2, 3, 0), OxaVec3(0, 1, 0), false, nullptr, OxaVec3(), OxaVec3());
    ExpectNear(node.Offset(), OxaVec3(1.0f + 3.0f, 0, 0));
    EXPECT_EQ(node.m_nDirtyMarks, nDirty + 1);
}

TEST_F(AnchorHandle, AlignWithLookVectorTurnsTheThirdAxisTowardsTheViewer)
{
    // The default view looks along +Y: the viewer is towards -Y.
    CAnchorTestNode node;
    Place(node, OxaVec3(), OxaMatrix3());
    m_pAnchor->SetRotation(OxaVec4(1, 0, 0, 90)); // Z already onto -Y
    const OxaVec4 vecBefore = m_pAnchor->GetRotation();
    m_pAnchor->OnPropertyAction(m_pAnchor->m_pAlignWithLook);
    const OxaVec4 vecAfter = m_pAnchor->GetRotation();
    EXPECT_EQ(vecAfter.x, vecBefore.x);
    EXPECT_EQ(vecAfter.y, vecBefore.y);
    EXPECT_EQ(vecAfter.z, vecBefore.z);
    EXPECT_EQ(vecAfter.w, vecBefore.w);

    m_pAnchor->SetRotation(OxaVec4(0, 0, 1, 0));
    m_pAnchor->OnPropertyAction(m_pAnchor->m_pAlignWithLook);
    OxaMatrix3 mat;
    mat.RotateAxisAngle(m_pAnchor->GetRotation());
    ExpectNear(TransformByMatrix3x3(OxaVec3(0, 0, 1), mat), OxaVec3(0, -1, 0), 1e-4f);
}

TEST(RotationBetweenVectors, TurnsTheFrameByTheShortestRotation)
{
    OxaMatrix3 F;
    RotationBetweenVectors(OxaVec3(1, 0, 0), OxaVec3(0, 0, 1), F);
    ExpectNear(TransformByMatrix3x3(OxaVec3(0, 0, 1), F), OxaVec3(1, 0, 0));
    ExpectNear(TransformByMatrix3x3(OxaVec3(0, 1, 0), F), OxaVec3(0, 1, 0)); // a right angle about Y
    const OxaVec4 vecAxisAngle = F.GetAxisAngle();
    EXPECT_NEAR(vecAxisAngle.w, 90.0f, 1e-3f);
    ExpectNear(vecAxisAngle.GetXYZ().Normalized(), OxaVec3(0, 1, 0), 1e-4f);

    // The same vector, or a zero one, change nothing.
    for (const auto& [t, s] : {std::pair{OxaVec3(0, 0, 1), OxaVec3(0, 0, 1)}, std::pair{OxaVec3(), OxaVec3(0, 0, 1)},
                               std::pair{OxaVec3(1, 0, 0), OxaVec3()}})
    {
        OxaMatrix3 G = c_matAnchorQuarterZ;
        RotationBetweenVectors(t, s, G);
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(G.m[i], c_matAnchorQuarterZ.m[i]) << i;
    }

    // Opposite vectors turn by a half turn about a real axis: a finite rotation that maps one onto the other.
    OxaMatrix3 H;
    RotationBetweenVectors(OxaVec3(0, 0, -1), OxaVec3(0, 0, 1), H);
    for (float f : H.m)
        EXPECT_TRUE(std::isfinite(f));
    ExpectNear(TransformByMatrix3x3(OxaVec3(0, 0, 1), H), OxaVec3(0, 0, -1), 1e-5f);
    const OxaVec3 a = H.GetColumn(0), b = H.GetColumn(1), c = H.GetColumn(2);
    EXPECT_NEAR(Dot(Cross(a, b), c), 1.0f, 1e-5f) << "still a rotation";
}

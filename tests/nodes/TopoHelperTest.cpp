// The mesh converter's dot handles: their rows and tip, the owner protocol, the placement clipboard, centring and
// dragging on a capped tube cast by a real ray caster, and who frees the handles when the converter goes.
#include "PlacementNodeRig.h"
#include "forces/TopoHelper.h"
#include "nodes/ConversionToolsNode/ConversionToolsNode.h"
#include "oxacommon/OxaDisplaySystem.h"
#include "oxacommon/OxaMathConstants.h"
#include "oxacommon/OxaProperty.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
const OxaVec3 c_vecPink(1.0f, 0.6f, 0.8f);

// A closed tube of radius r along Z from z0 to z1: rings of vertices and a fan over each end.
void FillCappedCylinder(CTestSkin& skin, float r, float z0, float z1)
{
    constexpr int c_nRings = 5;
    constexpr int c_nAround = 96;
    std::vector<OxaVec3> vecPositions;
    std::vector<uint32_t> vecIndices;
    for (int k = 0; k < c_nRings; ++k)
        for (int a = 0; a < c_nAround; ++a)
        {
            const float fAngle = 2.0f * c_fPi * static_cast<float>(a) / c_nAround;
            vecPositions.emplace_back(r * std::cos(fAngle), r * std::sin(fAngle),
                                      z0 + (z1 - z0) * static_cast<float>(k) / (c_nRings - 1));
        }
    const auto at = [](int k, int a) { return static_cast<uint32_t>(k * c_nAround + a % c_nAround); };
    for (int k = 0; k + 1 < c_nRings; ++k)
        for (int a = 0; a < c_nAround; ++a)
            vecIndices.insert(vecIndices.end(),
                              {at(k, a), at(k, a + 1), at(k + 1, a + 1), at(k, a), at(k + 1, a + 1), at(k + 1, a)});
    const auto nBottom = static_cast<uint32_t>(vecPositions.size());
    vecPositions.emplace_back(0.0f, 0.0f, z0);
    vecPositions.emplace_back(0.0f, 0.0f, z1);
    for (int a = 0; a < c_nAround; ++a)
    {
        vecIndices.insert(vecIndices.end(), {nBottom, at(0, a + 1), at(0, a)});
        vecIndices.insert(vecIndices.end(), {nBottom + 1, at(c_nRings - 1, a), at(c_nRings - 1, a + 1)});
    }
    skin.SetVertices(vecPositions);
    skin.SetIndices(vecIndices);
}

float DistanceFromZAxis(const OxaVec3& p)
{
    return std::hypot(p.x, p.y);
}

// A view that records what leaves it.
class CRecordingView : public OxaDisplaySystem
{
    public:
        SGuid GetClassGuid() const override { return SGuid(); }
        std::string GetClassName() const override { return "Recording view"; }
        void RemoveDisplayObject(OxaDisplayObject* pObject) override { m_vecRemoved.push_back(pObject); }
        std::vector<OxaDisplayObject*> m_vecRemoved;
};

// A handle that tells when it is freed.
class CCountedHelper : public CTopoHelper
{
    public:
        CCountedHelper(CConversionToolsNode* pOwner, int nKind, int& nFreed)
            : CTopoHelper(pOwner, nKind, c_vecPink), m_nFreed(nFreed)
        {
        }
        ~CCountedHelper() override { ++m_nFreed; }
        int& m_nFreed;
};

// A converter under a scripted mesh parent whose level-0 skin is a capped cylinder of radius 1 along Z from 0 to 4.
class TopoHelperTest : public TPlacementNodeFixture<CConversionToolsNode>
{
    protected:
        TopoHelperTest() : TPlacementNodeFixture<CConversionToolsNode>("Conversion-Tools")
        {
            FillCappedCylinder(m_tube, 1.0f, 0.0f, 4.0f);
            m_pParent->m_fnLodGeometry = [this](CScriptedNode&, int, int) { return m_tube.Get(); };
            m_pParent->m_fnSurfaceNode = [](CScriptedNode& node) { return &node; };
            m_pNode = AddNode();
            m_pNode->m_vecRegionTopWorld = OxaVec3(0.4f, 0.2f, 3.0f);
            m_pNode->m_vecRegionBottomWorld = OxaVec3(0.0f, 0.0f, 1.0f);
            CTopoHelper::PlacementClipboard() = CTopoHelper::SPlacementClipboard();
        }
        ~TopoHelperTest() override { CTopoHelper::PlacementClipboard() = CTopoHelper::SPlacementClipboard(); }

        // A handle of the kind that the node knows, at its world dot.
        std::unique_ptr<CTopoHelper> Helper(CConversionToolsNode* pNode, int nKind)
        {
            auto pHelper = std::make_unique<CTopoHelper>(pNode, nKind, c_vecPink);
            if (nKind == CConversionToolsNode::eHelperTop)
                pNode->m_pTopHelper = pHelper.get();
            else if (nKind == CConversionToolsNode::eHelperBottom)
                pNode->m_pBottomHelper = pHelper.get();
            return pHelper;
        }
        static void Press(CTopoHelper& helper, const char* szAction)
        {
            OxaProperty* pAction = helper.FindProperty(szAction);
            ASSERT_NE(pAction, nullptr) << szAction;
            ASSERT_TRUE(helper.IsActionProperty(pAction)) << szAction;
            helper.OnPropertyAction(pAction);
        }
        // The node's top dot in world space (its frame is the identity at the origin).
        OxaVec3 TopDot() const { return m_pNode->m_vecRegionTop; }

        CTestSkin m_tube;
        CConversionToolsNode* m_pNode = nullptr;
};
} // namespace

TEST_F(TopoHelperTest, ConstructionGivesTheRowsTheTipAndTheIdentity)
{
    const OxaVec3 vecTopBefore = m_pNode->m_vecRegionTop;
    CTopoHelper helper(m_pNode, CConversionToolsNode::eHelperTop, c_vecPink);
    EXPECT_EQ(helper.GetName(), "Conversion Tools Helper");
    EXPECT_EQ(helper.GetClassName(), "Edit Helper");
    EXPECT_EQ(helper.GetClassGuid(), SGuid::FromWords(0x4B95F6AD73C44E79ull, 0xA60884D17856C8BEull));
    EXPECT_FALSE(helper.IsModelObject());
    EXPECT_TRUE(helper.IsSceneObject());
    EXPECT_TRUE(helper.IsCollectedWhenSelected());
    const std::vector<std::string> vecExpected = {
        "Actions:Center",          "Actions:Copy placement",          "Actions:Paste placement",
        "Transform:Translation:X", "Transform:Translation:Y",         "Transform:Translation:Z",
        "Transform:Translation:Reset translation",                    "Transform:Rotation:Axis X",
        "Transform:Rotation:Axis Y", "Transform:Rotation:Axis Z",     "Transform:Rotation:Angle",
        "Transform:Rotation:Reset rotation"};
    std::vector<std::string> vecNames;
    for (int i = 0; i < helper.GetPropertyCount(); ++i)
        vecNames.push_back(helper.GetProperty(i)->GetName());
    EXPECT_EQ(vecNames, vecExpected);
    for (int i = 0; i < helper.GetPropertyCount(); ++i)
    {
        OxaProperty* pProperty = helper.GetProperty(i);
        EXPECT_TRUE(helper.IsPropertyVisible(pProperty)) << vecNames[static_cast<size_t>(i)];
        EXPECT_TRUE(static_cast<CGrovanithBaseObject&>(helper).IsPropertyVisible(pProperty));
        const bool bButton = i < 3 || vecNames[static_cast<size_t>(i)].find("Reset") != std::string::npos;
        EXPECT_EQ(helper.IsActionProperty(pProperty), bButton) << vecNames[static_cast<size_t>(i)];
    }
    // The tip lands in the handle's own collector, the handle its reporter.
    SMessageCollector* pCollector = static_cast<CGrovanithBaseObject&>(helper).GetMessageCollector();
    ASSERT_EQ(pCollector, helper.GetMessageCollector());
    MergeMessages(pCollector);
    ASSERT_EQ(pCollector->m_vecMergedMessages.size(), 1u);
    EXPECT_EQ(pCollector->m_vecMergedMessages[0].m_nId, 3);
    EXPECT_EQ(pCollector->m_vecMergedMessages[0].m_setReporters,
              std::set<SMessageReporterObject*>{static_cast<SMessageReporterObject*>(&helper)});
    // Making the rows does not pull the node's dot to the origin.
    EXPECT_EQ(m_pNode->m_vecRegionTop, vecTopBefore);
}

TEST_F(TopoHelperTest, TheOwnerHearsOfEditsAndTurnsTheDotWithoutAnEcho)
{
    std::unique_ptr<CTopoHelper> pTop = Helper(m_pNode, CConversionToolsNode::eHelperTop);
    m_pNode->m_vRegionSpine.assign(2, SRegionSpinePoint());
    m_pNode->m_vRegionSpine.back().m_matFrame.RotateX(60.0f);

    // An edit to where the dot already is keeps the alignment, so the owner turns the dot to the spine's top;
    // that turn comes back to the handle and must not reach the owner again (it would recurse without end).
    m_pNode->m_bHelpersAligned = true;
    pTop->SetTranslation(m_pNode->m_vecRegionTop);
    EXPECT_TRUE(m_pNode->m_bHelpersAligned);
    EXPECT_NEAR(pTop->GetRotation().w, 60.0f, 1e-3f);

    // A translation edit moves the node's dot first, which drops the alignment: the turn asked afterwards then
    // leaves the rotation alone.
    m_pNode->m_bHelpersAligned = false;
    pTop->SetRotation(OxaVec4(0.0f, 0.0f, 1.0f, 0.0f));
    ASSERT_EQ(pTop->GetRotation().w, 0.0f);
    m_pNode->m_bHelpersAligned = true;
    OxaProperty* pX = pTop->GetTransformProperty(OxaTransform::eTranslationX);
    pX->SetAsFloat(0.25);
    OxaMatrix4 mat;
    pTop->GetMatrix(mat);
    EXPECT_FLOAT_EQ(TopDot().x, 0.25f);
    EXPECT_FALSE(m_pNode->m_bHelpersAligned);
    EXPECT_EQ(pTop->GetRotation().w, 0.0f);

    // Selecting turns the dot; selecting it again while it is selected asks the owner nothing.
    m_pNode->m_bHelpersAligned = true;
    pTop->SetSelected(true);
    EXPECT_TRUE(pTop->IsSelected());
    EXPECT_NEAR(pTop->GetRotation().w, 60.0f, 1e-3f);
    m_pNode->m_vRegionSpine.back().m_matFrame = OxaMatrix3();
    m_pNode->m_vRegionSpine.back().m_matFrame.RotateY(20.0f);
    pTop->SetSelected(true);
    EXPECT_NEAR(pTop->GetRotation().w, 60.0f, 1e-3f);
    pTop->SetSelected(false);
    pTop->SetSelected(true);
    EXPECT_NEAR(pTop->GetRotation().w, 20.0f, 1e-3f);
}

TEST_F(TopoHelperTest, ThePlacementClipboard)
{
    std::unique_ptr<CTopoHelper> pTop = Helper(m_pNode, CConversionToolsNode::eHelperTop);
    // Another converter with its own bottom dot.
    CConversionToolsNode* pOther = AddNode();
    std::unique_ptr<CTopoHelper> pBottom = Helper(pOther, CConversionToolsNode::eHelperBottom);
    pBottom->SetTranslation(OxaVec3(5.0f, 6.0f, 7.0f));
    pBottom->SetRotation(OxaVec4(1.0f, 0.0f, 0.0f, 45.0f));

    struct SCase
    {
            const char* szName;
            bool bCopy;
            OxaVec4 vecCopiedRotation;
            OxaVec3 vecExpectedTranslation;
            OxaVec4 vecExpectedRotation;
    };
    const SCase asCases[] = {
        {"paste before any copy", false, {}, OxaVec3(5.0f, 6.0f, 7.0f), OxaVec4(1.0f, 0.0f, 0.0f, 45.0f)},
        {"unnormalised axis", true, OxaVec4(0.0f, 0.0f, 2.0f, 90.0f), OxaVec3(1.0f, 2.0f, 3.0f),
         OxaVec4(0.0f, 0.0f, 1.0f, 90.0f)},
        // After a turned copy: a new copy replaces the record's rotation rather than adding to it.
        {"angle 0", true, OxaVec4(0.0f, 1.0f, 0.0f, 0.0f), OxaVec3(1.0f, 2.0f, 3.0f), OxaVec4(0.0f, 0.0f, 0.0f, 0.0f)},
    };
    for (const SCase& sCase : asCases)
    {
        if (sCase.bCopy)
        {
            pTop->SetTranslation(OxaVec3(1.0f, 2.0f, 3.0f));
            // Rows set directly: the transform's setter would normalise the axis itself.
            pTop->GetTransformProperty(OxaTransform::eAxisX)->SetAsFloat(sCase.vecCopiedRotation.x);
            pTop->GetTransformProperty(OxaTransform::eAxisY)->SetAsFloat(sCase.vecCopiedRotation.y);
            pTop->GetTransformProperty(OxaTransform::eAxisZ)->SetAsFloat(sCase.vecCopiedRotation.z);
            pTop->GetTransformProperty(OxaTransform::eAngle)->SetAsFloat(sCase.vecCopiedRotation.w);
            Press(*pTop, "Actions:Copy placement");
            if (sCase.vecCopiedRotation.w == 0.0f)
            {
                const OxaMatrix3& m = CTopoHelper::PlacementClipboard().m_matRotation;
                for (int i = 0; i < 9; ++i)
                    EXPECT_EQ(m[i], (i % 4 == 0) ? 1.0f : 0.0f) << sCase.szName << " " << i;
            }
        }
        m_sysApp.Clear();
        Press(*pBottom, "Actions:Paste placement");
        ExpectVectorNear(pBottom->GetTranslation(), sCase.vecExpectedTranslation, 1e-5f, sCase.szName);
        const OxaVec4 vecRotation = pBottom->GetRotation();
        EXPECT_NEAR(vecRotation.w, sCase.vecExpectedRotation.w, 1e-3f) << sCase.szName;
        if (sCase.vecExpectedRotation.w != 0.0f)
            ExpectVectorNear(vecRotation.GetXYZ(), sCase.vecExpectedRotation.GetXYZ(), 1e-5f, sCase.szName);
        const std::vector<std::pair<bool, bool>> vecRefreshes = m_sysApp.GetPropertyBarRefreshes();
        if (sCase.bCopy)
            EXPECT_EQ(vecRefreshes, (std::vector<std::pair<bool, bool>>{{true, false}})) << sCase.szName;
        else
            EXPECT_TRUE(vecRefreshes.empty()) << sCase.szName;
    }
    // The other converter took the pasted dot as its bottom.
    ExpectVectorNear(pOther->m_vecRegionBottom, OxaVec3(1.0f, 2.0f, 3.0f), 1e-5f, "other bottom dot");
    // Without an owner copy and paste still work on the handle's own transform; Center does nothing.
    CTopoHelper loose(nullptr, CConversionToolsNode::eHelperTop, c_vecPink);
    Press(loose, "Actions:Paste placement");
    ExpectVectorNear(loose.GetTranslation(), OxaVec3(1.0f, 2.0f, 3.0f), 1e-5f, "loose paste");
    Press(loose, "Actions:Center");
    ExpectVectorNear(loose.GetTranslation(), OxaVec3(1.0f, 2.0f, 3.0f), 1e-5f, "loose center");
    loose.Drag(OxaVec3(), OxaVec3(), false, m_pParent, OxaVec3(0.0f, -10.0f, 2.0f), OxaVec3(0.0f, 10.0f, 2.0f));
    ExpectVectorNear(loose.GetTranslation(), OxaVec3(1.0f, 2.0f, 3.0f), 1e-5f, "loose drag");
}

TEST_F(TopoHelperTest, CenterPutsTheDotOnTheTubesAxis)
{
    std::unique_ptr<CTopoHelper> pTop = Helper(m_pNode, CConversionToolsNode::eHelperTop);
    std::unique_ptr<CTopoHelper> pBottom = Helper(m_pNode, CConversionToolsNode::eHelperBottom);
    // Without a captured region the dot centres across Z; the node hears of it at once.
    pTop->SetTranslation(m_pNode->m_vecRegionTopWorld);
    Press(*pTop, "Actions:Center");
    EXPECT_LT(DistanceFromZAxis(pTop->GetTranslation()), 1e-3f);
    EXPECT_NEAR(pTop->GetTranslation().z, 3.0f, 0.01f);
    EXPECT_LT(DistanceFromZAxis(TopDot()), 1e-3f);

    // With a region the top dot centres across the spine's last frame, the bottom dot across its first: the
    // other end runs along X, across which the dot would not come onto the tube's axis.
    struct SCase
    {
            const char* szName;
            CTopoHelper* pHelper;
            bool bFirstAlongZ;
    };
    // The blend point centres across Z whatever the region: its case turns the first frame as the top's does.
    std::unique_ptr<CTopoHelper> pCustom = Helper(m_pNode, CConversionToolsNode::eHelperCustomPoint);
    const SCase asCases[] = {
        {"top", pTop.get(), false}, {"bottom", pBottom.get(), true}, {"custom point", pCustom.get(), false}};
    for (const SCase& sCase : asCases)
    {
        m_pNode->m_vRegionSpine.assign(2, SRegionSpinePoint());
        (sCase.bFirstAlongZ ? m_pNode->m_vRegionSpine.back() : m_pNode->m_vRegionSpine.front())
            .m_matFrame.RotateY(90.0f);
        const OxaVec3 vecStart(0.3f, 0.5f, 2.0f);
        m_pNode->m_vecRegionTopWorld = vecStart;
        m_pNode->m_vecRegionBottomWorld = vecStart;
        m_pNode->m_vecCustomPointWorld = vecStart;
        sCase.pHelper->SetTranslation(vecStart);
        Press(*sCase.pHelper, "Actions:Center");
        EXPECT_LT(DistanceFromZAxis(sCase.pHelper->GetTranslation()), 1e-3f) << sCase.szName;
    }

    // A mesh without triangles leaves the dot.
    m_tube.SetIndices({});
    m_pParent->m_cRayCast.End();
    m_pNode->m_vecRegionTopWorld = OxaVec3(0.4f, 0.2f, 3.0f);
    pTop->SetTranslation(m_pNode->m_vecRegionTopWorld);
    Press(*pTop, "Actions:Center");
    ExpectVectorNear(pTop->GetTranslation(), OxaVec3(0.4f, 0.2f, 3.0f), 0.0f, "no triangles");
}

TEST_F(TopoHelperTest, DragDropsTheDotIntoTheMiddleOfTheTubeUnderTheRay)
{
    std::unique_ptr<CTopoHelper> pTop = Helper(m_pNode, CConversionToolsNode::eHelperTop);
    const OxaVec3 vecStart(0.4f, 0.2f, 3.0f);
    CScriptedNode other("other");
    struct SCase
    {
            const char* szName;
            OxaDisplayObject* pTarget;
            OxaVec3 vecNear;
            OxaVec3 vecFar;
            float fDotSpan; // distance between the node's top and bottom dots
            bool bMoves;
    };
    const SCase asCases[] = {
        {"through the tube over the mesh", m_pParent, OxaVec3(0.3f, -10.0f, 2.0f), OxaVec3(0.3f, 10.0f, 2.0f), 2.0f,
         true},
        {"through the tube over the converter", m_pNode, OxaVec3(-10.0f, 0.0f, 1.5f), OxaVec3(10.0f, 0.0f, 1.5f), 2.0f,
         true},
        {"coincident dots step 0.01", m_pParent, OxaVec3(0.0f, -10.0f, 2.5f), OxaVec3(0.0f, 10.0f, 2.5f), 0.0f, true},
        // One percent of 300 steps past the far wall: the second cast misses.
        {"a step past the far wall", m_pParent, OxaVec3(0.0f, -10.0f, 2.0f), OxaVec3(0.0f, 10.0f, 2.0f), 300.0f,
         false},
        {"over empty space", nullptr, OxaVec3(0.0f, -10.0f, 2.0f), OxaVec3(0.0f, 10.0f, 2.0f), 2.0f, false},
        {"over another node", &other, OxaVec3(0.0f, -10.0f, 2.0f), OxaVec3(0.0f, 10.0f, 2.0f), 2.0f, false},
        {"a ray beside the tube", m_pParent, OxaVec3(3.0f, -10.0f, 2.0f), OxaVec3(3.0f, 10.0f, 2.0f), 2.0f, false},
        {"coincident mouse points", m_pParent, OxaVec3(0.0f, -10.0f, 2.0f), OxaVec3(0.0f, -10.0f, 2.0f), 2.0f,
         false},
    };
    for (const SCase& sCase : asCases)
    {
        m_pNode->m_vecRegionTopWorld = vecStart;
        m_pNode->m_vecRegionBottomWorld = vecStart - OxaVec3(0.0f, 0.0f, sCase.fDotSpan);
        pTop->SetTranslation(vecStart);
        OxaMatrix4 mat;
        pTop->GetMatrix(mat);
        pTop->Drag(OxaVec3(), OxaVec3(), false, sCase.pTarget, sCase.vecNear, sCase.vecFar);
        // The node hears of the drag only when the matrix is rebuilt.
        ExpectVectorNear(TopDot(), vecStart, 1e-6f, sCase.szName);
        const OxaVec3 vecDot = pTop->GetTranslation();
        if (!sCase.bMoves)
        {
            ExpectVectorNear(vecDot, vecStart, 0.0f, sCase.szName);
            continue;
        }
        EXPECT_LT(DistanceFromZAxis(vecDot), 1e-3f) << sCase.szName;
        EXPECT_NEAR(vecDot.z, sCase.vecNear.z, 0.05f) << sCase.szName;
        pTop->GetMatrix(mat);
        ExpectVectorNear(TopDot(), vecDot, 1e-6f, sCase.szName);
    }

    // A mesh without triangles leaves the dot.
    m_tube.SetIndices({});
    m_pParent->m_cRayCast.End();
    pTop->SetTranslation(vecStart);
    pTop->Drag(OxaVec3(), OxaVec3(), false, m_pParent, OxaVec3(0.0f, -10.0f, 2.0f), OxaVec3(0.0f, 10.0f, 2.0f));
    ExpectVectorNear(pTop->GetTranslation(), vecStart, 0.0f, "no triangles");
}

TEST_F(TopoHelperTest, TheOwnersOwnDotStaysAsStoredAndOnlyAMoveGoesBack)
{
    // A turned and shifted frame, through which a stored dot taken to the world and back does not come out
    // bit for bit as it was.
    m_pNode->m_matFrame.RotateAboutAxis(OxaVec3(0.3f, -0.5f, 0.8f).Normalized(), 37.0f);
    m_pNode->m_vecPos = OxaVec3(0.3f, -1.7f, 2.1f);
    const OxaVec3 vecStored(0.1f, 0.2f, 3.3f);
    const OxaVec3 vecWorld = TransformByMatrix3x3(vecStored, m_pNode->m_matFrame) + m_pNode->m_vecPos;
    OxaMatrix3 matInverse = m_pNode->m_matFrame;
    matInverse.Invert();
    ASSERT_NE(TransformByMatrix3x3(vecWorld - m_pNode->m_vecPos, matInverse), vecStored)
        << "the frame rounds nothing: the case shows no fault";
    m_pNode->m_vecRegionTop = vecStored;
    m_pNode->m_vecRegionTopWorld = vecWorld;
    m_pNode->m_vRegionSpine.assign(2, SRegionSpinePoint());
    m_pNode->m_vRegionSpine.back().m_matFrame.RotateX(30.0f);
    m_pNode->m_bHelpersAligned = true;
    m_pNode->SetState(CNode::c_uiStateGeometryDirty, false);

    // The converter puts its handle at its dot, then the view rebuilds the matrix, turns and selects it, as
    // opening a model does: the stored dot stays bit for bit and nothing is to compute.
    std::unique_ptr<CTopoHelper> pTop = Helper(m_pNode, CConversionToolsNode::eHelperTop);
    pTop->PlaceAtOwnerDot(vecWorld);
    OxaMatrix4 mat;
    pTop->GetMatrix(mat);
    pTop->SetSelected(true);
    pTop->GetMatrix(mat);
    EXPECT_EQ(std::memcmp(&m_pNode->m_vecRegionTop, &vecStored, sizeof(OxaVec3)), 0);
    EXPECT_TRUE(m_pNode->m_bHelpersAligned);
    EXPECT_FALSE(m_pNode->TestState(CNode::c_uiStateGeometryDirty));
    EXPECT_NEAR(pTop->GetRotation().w, 30.0f, 1e-3f) << "the owner still turns its handle";
    ExpectVectorNear(pTop->GetTranslation(), vecWorld, 0.0f, "placed");

    // A drag through the tube hands the new dot back at the next rebuild, and the node is to compute again.
    pTop->Drag(OxaVec3(), OxaVec3(), false, m_pParent, OxaVec3(0.3f, -10.0f, 2.0f), OxaVec3(0.3f, 10.0f, 2.0f));
    const OxaVec3 vecDragged = pTop->GetTranslation();
    ASSERT_LT(DistanceFromZAxis(vecDragged), 1e-3f);
    EXPECT_EQ(m_pNode->m_vecRegionTop, vecStored) << "told before the rebuild";
    pTop->GetMatrix(mat);
    ExpectVectorNear(TransformByMatrix3x3(m_pNode->m_vecRegionTop, m_pNode->m_matFrame) + m_pNode->m_vecPos,
                     vecDragged, 1e-5f, "dragged dot");
    EXPECT_FALSE(m_pNode->m_bHelpersAligned);
    EXPECT_TRUE(m_pNode->TestState(CNode::c_uiStateGeometryDirty));

    // The converter puts the handle back at its stored dot (its tool action): taken as it is, not handed back.
    m_pNode->m_vecRegionTop = vecStored;
    m_pNode->m_bHelpersAligned = true;
    m_pNode->SetState(CNode::c_uiStateGeometryDirty, false);
    pTop->PlaceAtOwnerDot(vecWorld);
    pTop->GetMatrix(mat);
    EXPECT_EQ(std::memcmp(&m_pNode->m_vecRegionTop, &vecStored, sizeof(OxaVec3)), 0);
    EXPECT_TRUE(m_pNode->m_bHelpersAligned);
    EXPECT_FALSE(m_pNode->TestState(CNode::c_uiStateGeometryDirty));
}

TEST_F(TopoHelperTest, TheConverterFreesTheHandlesOfItsOwnViewWhicheverViewIsActive)
{
    struct SCase
    {
            const char* szName;
            bool bOwnView;    // the node put its handles into a view
            bool bOwnActive;  // that view is the active one
    };
    const SCase asCases[] = {
        {"own view active", true, true},
        {"another tab active", true, false},
        {"never put into a view", false, false},
    };
    for (const SCase& sCase : asCases)
    {
        CRecordingView ownView;
        CRecordingView otherView;
        CConversionToolsNode* pNode = AddNode();
        int nFreed = 0;
        auto* pTop = new CCountedHelper(pNode, CConversionToolsNode::eHelperTop, nFreed);
        auto* pBottom = new CCountedHelper(pNode, CConversionToolsNode::eHelperBottom, nFreed);
        pNode->m_pTopHelper = pTop;
        pNode->m_pBottomHelper = pBottom;
        pNode->m_pHelperView = sCase.bOwnView ? &ownView : nullptr;
        m_sysApp.SetActiveDisplaySystem(sCase.bOwnActive ? &ownView : &otherView);
        // A handle that goes first is forgotten by its node.
        if (!sCase.bOwnView)
        {
            delete pTop;
            EXPECT_EQ(pNode->m_pTopHelper, nullptr) << sCase.szName;
            EXPECT_EQ(pNode->m_pBottomHelper, pBottom) << sCase.szName;
        }
        CNode::DeleteNodeTree(pNode, true, false);
        if (sCase.bOwnView)
        {
            EXPECT_EQ(nFreed, 2) << sCase.szName;
            // Out of their view before they were freed.
            EXPECT_NE(std::find(ownView.m_vecRemoved.begin(), ownView.m_vecRemoved.end(), pTop),
                      ownView.m_vecRemoved.end())
                << sCase.szName;
        }
        else
        {
            EXPECT_EQ(nFreed, 1) << sCase.szName;
            EXPECT_EQ(pBottom->GetOwner(), nullptr) << sCase.szName;
            delete pBottom;
        }
        m_sysApp.SetActiveDisplaySystem(nullptr);
    }
}

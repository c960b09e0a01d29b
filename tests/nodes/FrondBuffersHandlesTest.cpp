// The frond's skins in its generator's vertex buffers and the views' skin lists, and its four node-edit handles.
#include "FrondRig.h"
#include "model/TreeBuffer.h"
#include "nodes/core/ManipulatorHandle.h"

#include <algorithm>
#include <cmath>

namespace
{
// Builds a frond with a one-sided or two-sided material and checks where its skins and edit
// handles end up. Build runs placement before geometry and then sets the node's state flags by
// hand, so the tests can call the buffer and handle methods directly. Buffers reads back what
// AddToVertexBuffer left in the generator, while CollectVertexBufferSkins is checked against the
// skin pointers themselves. The handle tests compare a shared handle list with values worked out
// from the last section, or from the node's own frame when there are no sections.
class FrondBuffersHandlesTest : public TFrondFixture<CFrondMaterialHost>
{
    protected:
        FrondBuffersHandlesTest()
        {
            m_model.m_sTimelineData.m_fSeason = 0.0f;
            SetInt(eFrondRecordSegmentsAccuracy, 4);
            SetInt(eFrondRecordLightingStyle, 1);
            SetInt(eFrondRecordMaterialFlip, 0);
            CAssets& assets = m_model.GetAssets();
            std::string strName = "blade";
            // AddMaterial returns an index into the asset list; the tests need the ID stored in
            // that entry.
            m_nMaterial = assets.m_asMaterials[static_cast<size_t>(assets.AddMaterial(strName, -1))].ID;
        }
        // Places the frond and builds its skins with the material's back material nBack.
        void Build(int nBack)
        {
            // With 7 the frond gets a back skin in use; with 0 it does not, even if an earlier
            // Build made one.
            m_model.GetAssets().FindMaterial(m_nMaterial)->BackMaterialID = nBack;
            // A failed ASSERT in a helper returns from the helper alone, so the test body would
            // still run on with an unbuilt frond.
            ASSERT_TRUE(m_pFrond->ComputePlacement());
            // Set between placement and geometry, so the skins are built with this material
            // whatever placement left in the field.
            m_pFrond->m_nFrontMaterialId = m_nMaterial;
            m_pFrond->ComputeGeometry();
            m_pFrond->SetState(CNode::c_uiStateHierarchyValid, true);
            m_pFrond->SetState(CNode::c_uiStatePlacementDirty | CNode::c_uiStateGeometryDirty, false);
        }
        // (kind, material, tag) of every buffer of level 0 that holds a buffer, per slot.
        std::vector<std::tuple<size_t, int, uint32_t, int>> Buffers() const
        {
            // Entries without a buffer or with an empty one are skipped, so a reset generator
            // reads as empty even if its keys remain. Within a slot the order is that of the map.
            std::vector<std::tuple<size_t, int, uint32_t, int>> vec;
            const auto& vecSlots = m_pGenerator->m_vecVertexBuffers[0];
            for (size_t nSlot = 0; nSlot < vecSlots.size(); ++nSlot)
                for (const auto& [key, entry] : vecSlots[nSlot])
                    if (entry.m_pBuffer != nullptr && !entry.m_pBuffer->m_vecVertices.empty())
                        vec.emplace_back(nSlot, key.m_nKind, key.m_uiMaterial, entry.m_nTag);
            return vec;
        }

        int m_nMaterial = 0;
};

// Compares component by component with a tolerance of 1e-4, since the expected vectors come from
// separate float arithmetic.
void ExpectNear3(const OxaVec3& a, const OxaVec3& b, const std::string& strWhat)
{
    EXPECT_NEAR(a.x, b.x, 1e-4f) << strWhat;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << strWhat;
    EXPECT_NEAR(a.z, b.z, 1e-4f) << strWhat;
}
} // namespace

TEST_F(FrondBuffersHandlesTest, SkinsReachTheirSlotsBuffersAndLists)
{
    Build(7);
    ASSERT_NE(m_pFrond->m_uiFrondFlags & CFrondNode::c_uiFrondHasBackSkin, 0);
    m_pFrond->m_nBufferBucket = 5;
    // Four thread slots: only slot 5 mod 4 = 1 takes the frond.
    m_pGenerator->ResetVertexBuffers(1);
    for (int nSlot : {0, 2, 3})
    {
        // The wrong slots must also leave the state flag clear; once it is set, the unforced call
        // for the right slot would add nothing.
        m_pFrond->AddToVertexBuffer(0, 0, nSlot, 4, false);
        EXPECT_FALSE(m_pFrond->TestState(CNode::c_uiStateInVertexBuffer)) << nSlot;
    }
    EXPECT_TRUE(Buffers().empty());
    m_pFrond->AddToVertexBuffer(0, 0, 1, 4, false);
    EXPECT_TRUE(m_pFrond->TestState(CNode::c_uiStateInVertexBuffer));
    using T = std::tuple<size_t, int, uint32_t, int>;
    // Front and back differ in material, so they land in two buffers of slot 1, with the same kind
    // 6 and tag 2. Both lists are sorted because the order depends on how the material ID compares
    // with 7.
    std::vector<T> vecExpected = {T{1, 6, static_cast<uint32_t>(m_nMaterial), 2}, T{1, 6, 7u, 2}};
    std::vector<T> vecBuffers = Buffers();
    std::sort(vecBuffers.begin(), vecBuffers.end());
    std::sort(vecExpected.begin(), vecExpected.end());
    EXPECT_EQ(vecBuffers, vecExpected);
    std::vector<CSkin*> vecSkins;
    m_pFrond->CollectVertexBufferSkins(0, vecSkins, false);
    // The vectors are compared in order: the front skin has to come before the back skin.
    EXPECT_EQ(vecSkins, (std::vector<CSkin*>{&m_pFrond->m_sLod0.m_cFront, &m_pFrond->m_sLod0.m_cBack}));

    // Already in the buffers: a second call adds nothing unless forced.
    m_pGenerator->ResetVertexBuffers(1);
    // Resetting the generator's buffers leaves the frond's own in-buffer flag set, and that flag
    // is what stops this call.
    m_pFrond->AddToVertexBuffer(0, 0, 1, 4, false);
    EXPECT_TRUE(Buffers().empty());

    // A back skin not in use is neither added nor listed.
    Build(0);
    m_pGenerator->ResetVertexBuffers(1);
    // The last argument forces the add, so the flag left by the earlier calls does not matter
    // here.
    m_pFrond->AddToVertexBuffer(0, 0, 1, 4, true);
    EXPECT_EQ(Buffers(), (std::vector<T>{T{1, 6, static_cast<uint32_t>(m_nMaterial), 2}}));
    vecSkins.clear();
    m_pFrond->CollectVertexBufferSkins(0, vecSkins, false);
    EXPECT_EQ(vecSkins, std::vector<CSkin*>{&m_pFrond->m_sLod0.m_cFront});

    // An invalid record, a culled or a hidden frond takes part in neither (a hidden one is listed when forced).
    m_pFrond->m_sLod0.m_uiFlags = SFrondLod::c_uiInvalid;
    m_pGenerator->ResetVertexBuffers(1);
    m_pFrond->AddToVertexBuffer(0, 0, 1, 4, true);
    vecSkins.clear();
    m_pFrond->CollectVertexBufferSkins(0, vecSkins, true);
    EXPECT_TRUE(Buffers().empty());
    EXPECT_TRUE(vecSkins.empty());
    // The record is made valid again so that the culled state alone accounts for the empty results
    // below.
    m_pFrond->m_sLod0.m_uiFlags = 0;
    m_pFrond->SetState(CNode::c_uiStateCulled, true);
    m_pFrond->CollectVertexBufferSkins(0, vecSkins, true);
    EXPECT_TRUE(vecSkins.empty());
    m_pFrond->AddToVertexBuffer(0, 0, 1, 4, true);
    EXPECT_TRUE(Buffers().empty());
}

// With a width of 2 and a parent length of 4, checks the position, frame, radii, angles and drag
// factors of the four handles, then changes the width and updates them in place.
TEST_F(FrondBuffersHandlesTest, FourHandlesFromTheLastSection)
{
    Build(0);
    m_pFrond->m_fMaxWidth = 2.0f;
    m_pParent->m_fnLength = [](const CScriptedNode&) { return 4.0f; };
    // Set beforehand so that the check after CreateManipulators shows the call clearing it.
    m_pFrond->SetState(CNode::c_uiStateComputed, true);
    // One foreign entry already in the list makes the frond's range start at 1 and end at 4.
    std::vector<SManipulatorHandle> vecHandles(1);
    m_pFrond->CreateManipulators(vecHandles);
    ASSERT_EQ(vecHandles.size(), 5u);
    EXPECT_EQ(m_pFrond->m_nFirstManipulator, 1);
    EXPECT_EQ(vecHandles[0].m_pOwner, nullptr) << "the entry before the frond's stays";
    EXPECT_FALSE(m_pFrond->TestState(CNode::c_uiStateComputed)) << "the handles are up to date";

    const SFrameVertex& sLast = m_pFrond->m_vecSections.back().m_sSpine;
    const OxaVec3 r0 = sLast.m_vecAxisA, r1 = sLast.m_vecAxisB, r2 = sLast.m_vecAxisC;
    // Tip and base lie 0.75 to either side of the last section's position along its third axis.
    // The roll and width handles use the tip, fold and curl the base.
    const OxaVec3 vecTip = sLast.m_vecPosition + r2 * 0.75f;
    const OxaVec3 vecBase = sLast.m_vecPosition - r2 * 0.75f;
    // One expected handle: fAngle is half the arc, which runs from -fAngle to +fAngle, and c0 to
    // c2 are the columns of the handle's frame.
    struct SRow
    {
            const char* szLabel;
            int nShape, nRecord;
            float fInner, fOuter, fAngle;
            int nSegments;
            OxaVec3 vecAnchor, c0, c1, c2;
    };
    // Roll spans 75 degrees to either side and has 149 segments, fold and curl 35 degrees and 69:
    // one less than the degrees spanned. Fold and curl share anchor and frame and are told apart
    // by their radii, as fold ends at 1.1625 and curl begins at 1.5. The width handle takes its
    // frame from the node instead of the section.
    const SRow asRows[] = {
        {"Roll", 4, eFrondRecordShapeRoll, 0.6f, 1.1625f, 1.3089969f, 149, vecTip, r2, r0, r1},
        {"Width scale", 5, eFrondRecordShapeScaleWidth, 0.0f, 0.0f, 0.0f, 2, vecTip - r1 * 0.75f,
         m_pFrond->m_matFrame.GetColumn(0), m_pFrond->m_matFrame.GetColumn(1), m_pFrond->m_matFrame.GetColumn(2)},
        {"Fold", 4, eFrondRecordShapeFold, 0.6f, 1.1625f, 0.6108652f, 69, vecBase, -r2, r1, r0},
        {"Curl", 4, eFrondRecordShapeCurl, 1.5f, 2.0625f, 0.6108652f, 69, vecBase, -r2, r1, r0},
    };
    for (size_t i = 0; i < 4; ++i)
    {
        const SRow& s = asRows[i];
        const SManipulatorHandle& h = vecHandles[1 + i];
        EXPECT_EQ(h.m_strLabel, s.szLabel);
        EXPECT_EQ(h.m_nShape, s.nShape) << s.szLabel;
        EXPECT_EQ(h.m_pOwner, m_pFrond) << s.szLabel;
        EXPECT_EQ(h.m_nPropertyIndex, s.nRecord) << s.szLabel;
        EXPECT_EQ(h.m_pEditProperty, nullptr) << "no node-edit property set";
        EXPECT_NEAR(h.m_fInnerRadius, s.fInner, 1e-5f) << s.szLabel;
        EXPECT_NEAR(h.m_fOuterRadius, s.fOuter, 1e-5f) << s.szLabel;
        EXPECT_FLOAT_EQ(h.m_fStartAngle, -s.fAngle) << s.szLabel;
        EXPECT_FLOAT_EQ(h.m_fEndAngle, s.fAngle) << s.szLabel;
        EXPECT_EQ(h.m_nSegments, s.nSegments) << s.szLabel;
        EXPECT_FLOAT_EQ(h.m_fLineWidth, 0.0375f) << s.szLabel;
        ExpectNear3(h.m_vecPosition, s.vecAnchor, std::string(s.szLabel) + " anchor");
        ExpectNear3(h.m_matFrame.GetColumn(0), s.c0, std::string(s.szLabel) + " row 0");
        ExpectNear3(h.m_matFrame.GetColumn(1), s.c1, std::string(s.szLabel) + " row 1");
        ExpectNear3(h.m_matFrame.GetColumn(2), s.c2, std::string(s.szLabel) + " row 2");
        // The width handle, at i == 1, is half the size of the arcs.
        EXPECT_FLOAT_EQ(h.m_fSize, i == 1 ? 0.375f : 0.75f) << s.szLabel;
    }
    const SManipulatorHandle& sWidth = vecHandles[2];
    // Together with its anchor this makes the width arrow 1.5 long, centred on the tip.
    ExpectNear3(sWidth.m_vecSecondPosition, vecTip + r1 * 0.75f, "second point");
    // The factor grows with the parent's length: 30 times the scripted 4 gives 120.
    EXPECT_FLOAT_EQ(sWidth.m_fWorldDragScale, 30.0f * 4.0f);
    EXPECT_FLOAT_EQ(sWidth.m_fPixelDragScale, -500.0f);
    EXPECT_FLOAT_EQ(vecHandles[1].m_fWorldDragScale, 500.0f);

    // An update refills the same entries from the current state.
    m_pFrond->m_fMaxWidth = 1.0f;
    m_pFrond->UpdateManipulators(vecHandles, nullptr);
    // Halving the width from 2 to 1 takes the curl's inner radius from 1.5 to 1.2, so the radius
    // is not proportional to the width.
    EXPECT_NEAR(vecHandles[4].m_fInnerRadius, 1.2f, 1e-5f);
    EXPECT_EQ(vecHandles.size(), 5u);
}

// Covers the fallbacks used when there is no last section or parent to read from, then updates
// into lists that cannot hold all four handles.
TEST_F(FrondBuffersHandlesTest, WithoutSectionsOrParentAndOnShortLists)
{
    // A frond that was never placed and has no parent: every handle at the node's position in its frame, and
    // the width handle's drag factor takes a length of 1.
    CFrondNode frond;
    frond.SetGenerator(m_pGenerator.get());
    frond.m_vecPos = OxaVec3(1.0f, 2.0f, 3.0f);
    frond.m_fMaxWidth = 2.0f;
    std::vector<SManipulatorHandle> vecHandles;
    frond.CreateManipulators(vecHandles);
    // The list started empty, so the frond's range starts at 0 and the width handle is entry 1.
    ASSERT_EQ(vecHandles.size(), 4u);
    // The arcs sit at the node's position; the width arrow runs across it along the frame's row 1.
    const OxaVec3 vecAcross = frond.m_matFrame.GetColumn(1) * 0.75f;
    for (const SManipulatorHandle& h : vecHandles)
        ExpectNear3(h.m_vecPosition, h.m_nShape == 5 ? frond.m_vecPos - vecAcross : frond.m_vecPos, h.m_strLabel);
    ExpectNear3(vecHandles[1].m_vecSecondPosition, frond.m_vecPos + vecAcross, "second point");
    ExpectNear3(vecHandles[1].m_matFrame.GetColumn(2), frond.m_matFrame.GetColumn(2), "own frame");
    EXPECT_FLOAT_EQ(vecHandles[1].m_fWorldDragScale, 30.0f);

    // Lists too short: the entries that fit are filled, with a warning naming what did not fit.
    struct SCase
    {
            int nFirst;
            size_t nSize;
            const char* szWarning;
            int nFilled;
    };
    // The number filled is the list size minus the first index: starting at 2 in a list of 4 fills
    // entries 2 and 3. Starting at 4 nothing fits, and a null szWarning selects the other wording,
    // which carries the node's name.
    const SCase asCases[] = {
        {2, 4, "Node manipulator out of bounds [4 of 4]", 2},
        {1, 4, "Node manipulator out of bounds [4 of 4]", 3},
        {4, 4, nullptr, 0},
        {3, 4, "Node manipulator out of bounds [4 of 4]", 1},
    };
    for (const SCase& s : asCases)
    {
        // A fresh list per case, so an entry owned by the frond can only come from this update.
        std::vector<SManipulatorHandle> vecShort(s.nSize);
        // Set by hand to put the frond's range partly or wholly past the end of the list.
        frond.m_nFirstManipulator = s.nFirst;
        // Taken before the call so that the search covers this update's output and not the
        // previous case's.
        const size_t nPrints = m_sysApp.GetPrints().size();
        frond.UpdateManipulators(vecShort, nullptr);
        const std::string strWarning =
            s.szWarning != nullptr ? s.szWarning : "Node manipulator out of bounds [" + frond.GetName() + ", 5]";
        EXPECT_NE(PrintedSince(nPrints).find(strWarning), std::string::npos) << s.nFirst << ": " << PrintedSince(nPrints);
        const int nFilled = static_cast<int>(
            std::count_if(vecShort.begin(), vecShort.end(), [&](const SManipulatorHandle& h) { return h.m_pOwner == &frond; }));
        EXPECT_EQ(nFilled, s.nFilled) << s.nFirst;
    }
}

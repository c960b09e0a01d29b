// The stitch's property template and pane tabs, its reactions to property changes (the lock), the answers that
// read its properties, and its placement on a scripted parent whose surface is a tube: the outline, radii and
// colour, the blend region with spines and planes, and the messages.
#include "NodeTreeFixture.h"
#include "RayTracingSysApp.h"
#include "StitchTestNode.h"
#include "TestSkin.h"
#include "nodes/StitchNode/StitchNode.h"
#include "nodes/StitchNode/StitchPropertyIndex.h"
#include "oxacommon/MessageCollector.h"
#include "tables/CoreTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace
{
constexpr float c_fTubeTurn = 6.2831855f;

class CStitchSysApp : public CRayTracingSysApp
{
    public:
        int GetEditMode() override { return m_nEditMode; }
        bool IsLoadingDocument() override { return m_bLoading; }
        int m_nEditMode = 0;
        bool m_bLoading = false;
};

// A closed-ring tube along Z from z = -5 to 5 with semi-axes a (X) and b (Y).
void BuildTube(CTestSkin& tube, float a, float b, int nSegments = 512)
{
    std::vector<OxaVec3> vecPositions;
    std::vector<uint32_t> vecIndices;
    for (int i = 0; i < nSegments; ++i)
    {
        const float t = c_fTubeTurn * static_cast<float>(i) / static_cast<float>(nSegments);
        vecPositions.emplace_back(a * std::cos(t), b * std::sin(t), -5.0f);
        vecPositions.emplace_back(a * std::cos(t), b * std::sin(t), 5.0f);
    }
    for (int i = 0; i < nSegments; ++i)
    {
        const uint32_t j = static_cast<uint32_t>(i), k = static_cast<uint32_t>((i + 1) % nSegments);
        vecIndices.insert(vecIndices.end(), {2 * j, 2 * k, 2 * j + 1, 2 * k, 2 * k + 1, 2 * j + 1});
    }
    tube.SetVertices(vecPositions);
    tube.SetIndices(vecIndices);
}

class StitchPlacementTest : public NodeTreeTest
{
    protected:
        StitchPlacementTest()
        {
            m_pGenerator = AddChildGenerator("Stitches").m_pGenerator;
            InitMessageCollector(&m_pGenerator->m_sMessageCollector);
            m_pRoot->m_fnLength = [](const CScriptedNode&) { return 10.0f; };
            m_pRoot->m_fnCanBeStitched = [this](const CScriptedNode&) { return m_bParentStitchable; };
            m_pRoot->m_fnLodGeometry = [this](CScriptedNode&, int nGroup, int nLod) -> CSkin* {
                return nGroup == 0 && nLod == 0 ? m_tube.Get() : nullptr;
            };
            m_pRoot->m_fnEvaluateFrame = [this](CScriptedNode&, int, float, float, OxaVec3& vecPos,
                                                OxaMatrix3& matFrame) {
                vecPos = m_vecStitchAt;
                matFrame = OxaMatrix3();
                return true;
            };
            BuildTube(m_tube, 1.0f, 1.0f);
            m_pStitch = AddDefaultStitch(m_pGenerator, m_pRoot);
            m_pStitch->m_fGizmoOffset = 0.0f; // linking put it three quarters along the parent
        }

        ~StitchPlacementTest() override { m_pRoot->m_cRayCast.End(); }

        // A tool node sits at its parent's position (plus its placement target): the parent is moved there.
        bool Place()
        {
            m_pRoot->m_vecPos = m_vecStitchAt;
            return m_pStitch->ComputePlacement();
        }

        void SetFloat(int nRecord, float fValue) { m_pStitch->m_pPropertyValues[nRecord].fValue = fValue; }
        void SetInt(int nRecord, int nValue) { m_pStitch->m_pPropertyValues[nRecord].nValue = nValue; }

        std::vector<int32_t> Messages() { return TakeStitchMessageIds(m_pGenerator->m_sMessageCollector); }

        static void ExpectColor(const OxaVec4& v, float r, float g, float fTolerance)
        {
            EXPECT_NEAR(v.x, r, fTolerance);
            EXPECT_NEAR(v.y, g, fTolerance);
            EXPECT_EQ(v.z, 0.0f);
            EXPECT_EQ(v.w, 1.0f);
        }

        CStitchSysApp m_rayApp;
        CSysAppScope m_rayScope{m_rayApp};
        CGenerator* m_pGenerator = nullptr;
        CStitchNode* m_pStitch = nullptr;
        CTestSkin m_tube;
        OxaVec3 m_vecStitchAt = OxaVec3(0.0f, 0.0f, 0.0f);
        bool m_bParentStitchable = true;
};
} // namespace

TEST_F(StitchPlacementTest, TemplateRecordsStyleAndMasks)
{
    const std::vector<std::string> vecMasksBefore = g_vecBlendMaskNames;
    g_vecBlendMaskNames.push_back("added later");
    CStitchNode other;
    other.BuildPropertyTemplate(); // built already: unchanged
    g_vecBlendMaskNames = vecMasksBefore;
    const std::vector<SPropertyRecord>& vecRecords = other.GetPropertyRecords();
    ASSERT_EQ(vecRecords.size(), 83u);
    EXPECT_EQ(other.GetPropertyOrder().size(), 83u);
    EXPECT_EQ(other.GetPropertyOrder().front(), 82);
    EXPECT_EQ(other.GetSeedNames(), (std::vector<std::string>{"Random Seeds:Geometry", "Random Seeds:LOD"}));
    const SPropertyRecord& sStyle = vecRecords[StitchProperty::eStyle];
    EXPECT_EQ(sStyle.m_strName, "Settings:Style");
    EXPECT_EQ(sStyle.m_vecOptionTexts, (std::vector<std::string>{"Bake", "Band", "Wrap", "Cut", "Disabled"}));
    EXPECT_EQ(sStyle.m_vecOptionValues, (std::vector<int32_t>{5, 1, 0, 2, 3}));
    // A mask found after the template was built is not offered.
    for (int nMask : {StitchProperty::eBandMask, StitchProperty::eSnapBlendMask})
        for (const std::string& strMask : vecRecords[static_cast<size_t>(nMask)].m_vecOptionTexts)
            EXPECT_NE(strMask, "added later");
    // A few fields that set the shape of the table: display name, range, extra index, flag words.
    EXPECT_EQ(vecRecords[0].m_strDisplayName, "Wrap:Geometry:Child shaping");
    EXPECT_EQ(vecRecords[0].m_eProfileCurvePreset, 5);
    EXPECT_FLOAT_EQ(vecRecords[StitchProperty::eClearance].GetDefaultFloat(), 1.2f);
    EXPECT_EQ(vecRecords[StitchProperty::eBandMaterial].m_nAuxSlot, 0);
    EXPECT_EQ(vecRecords[12].GetDefaultInt(), 15000);
    EXPECT_EQ(vecRecords[12].m_sFlags.GetSecondWord(), 2u);
    EXPECT_EQ(vecRecords[StitchProperty::eLocked].m_sFlags.GetFirstWord(), 0x10000e0u);
}

TEST_F(StitchPlacementTest, TabsByEditModeStyleAndNodeEdit)
{
    struct SCase
    {
            int nEditMode;
            int nStyle;
            std::vector<std::string> vecLabels;
            std::string strSettingsFilter;
    };
    for (const SCase& sCase : {SCase{0, 0, {"Gen", "Settings", "Lightmap"}, "Settings:|Wrap:"},
                               SCase{1, 0, {"Settings", "Lightmap"}, "Settings:|Wrap:"},
                               SCase{1, 1, {"Settings", "Lightmap"}, "Settings:|Band:"},
                               SCase{1, 5, {"Settings"}, "Settings:|Bake:"},
                               SCase{1, 2, {"Settings"}, "Settings:"}, SCase{1, 3, {"Settings"}, "Settings:"}})
    {
        SCOPED_TRACE(sCase.nStyle);
        m_rayApp.m_nEditMode = sCase.nEditMode;
        SetInt(StitchProperty::eStyle, sCase.nStyle);
        std::vector<SPropertyGroup> vecGroups{{"stale", "", "", ""}};
        m_pStitch->GetPropertyGroups(vecGroups);
        std::vector<std::string> vecLabels;
        for (const SPropertyGroup& sGroup : vecGroups)
            vecLabels.push_back(sGroup.m_strLabel);
        EXPECT_EQ(vecLabels, sCase.vecLabels);
        EXPECT_EQ(vecGroups[sCase.nEditMode == 0 ? 1 : 0].m_strFilter, sCase.strSettingsFilter);
    }
    // A node edit setting Bake (stored as value + 1) decides over the generator's Wrap.
    m_rayApp.m_nEditMode = 1;
    SetInt(StitchProperty::eStyle, 0);
    SNodeEdit sEdit;
    sEdit.nOffset = 5 + 1;
    m_pStitch->m_aEdits.push_back(sEdit);
    m_pStitch->m_pPropertyValues[StitchProperty::eStyle].nEditIndex = 0;
    std::vector<SPropertyGroup> vecGroups;
    m_pStitch->GetPropertyGroups(vecGroups);
    ASSERT_EQ(vecGroups.size(), 1u);
    EXPECT_EQ(vecGroups[0].m_strFilter, "Settings:|Bake:");
}

TEST_F(StitchPlacementTest, LockedStitchKeepsItsGeometryButMarksTheParent)
{
    SetInt(StitchProperty::eLocked, 1);
    m_pStitch->SetState(CNode::c_uiStatePlacementDirty | CNode::c_uiStateGeometryDirty, false);
    m_pRoot->SetState(CNode::c_uiStatePlacementDirty | CNode::c_uiStateGeometryDirty, false);
    m_pStitch->InvalidateGeometry();
    EXPECT_FALSE(m_pStitch->TestState(CNode::c_uiStateGeometryDirty));
    EXPECT_FALSE(m_pRoot->TestState(CNode::c_uiStateGeometryDirty));

    m_pStitch->CreateNodeEditProperties(m_pStitch->GetPropertyRecords());
    m_pStitch->PrepareForNodeEdit(); // fresh rows do not count as changed
    // "Child shaping" asks for a recompute and, unlike the height, not for the parent's message reset.
    OxaProperty* pShaping = m_pStitch->GetRecordEditProperty(StitchProperty::eChildShaping);
    ASSERT_NE(pShaping, nullptr);
    pShaping->SetChanged(true);
    m_pStitch->PropertiesChanged();
    EXPECT_FALSE(m_pStitch->TestState(CNode::c_uiStateGeometryDirty));
    EXPECT_TRUE(m_pRoot->TestState(CNode::c_uiStateGeometryDirty));

    // Unlocked, the same marking reaches the stitch.
    SetInt(StitchProperty::eLocked, 0);
    m_pStitch->InvalidateGeometry();
    EXPECT_TRUE(m_pStitch->TestState(CNode::c_uiStateGeometryDirty));
}

TEST_F(StitchPlacementTest, ButtonsAndRowsOfTheNodeEditPane)
{
    // Without its own rows the node answers for the clear button by name and for the pane's default action.
    CStitchNode other;
    other.SetGenerator(m_pGenerator);
    other.CreateNodeEditProperties(other.GetPropertyRecords());
    EXPECT_TRUE(m_pStitch->IsActionProperty(nullptr));
    EXPECT_TRUE(m_pStitch->IsActionProperty(other.FindProperty("Common:Clear node edits")));
    EXPECT_FALSE(m_pStitch->IsActionProperty(other.GetRecordEditProperty(7)));
    EXPECT_TRUE(m_pStitch->IsPropertyVisible(other.GetRecordEditProperty(StitchProperty::eInPlace)));
    EXPECT_FALSE(m_pStitch->IsPropertyVisible(other.FindProperty("Common:Number of children")));

    m_pStitch->CreateNodeEditProperties(m_pStitch->GetPropertyRecords());
    m_pStitch->PrepareForNodeEdit();
    const std::vector<int> vecButtons{7, 8, 29, 56, 57, 59, 60, 72, 73, 80};
    const std::vector<int> vecHidden{34, 35, 36, 37, 38, 39, 40, 41, 43, 58, 64};
    for (int r = 0; r < CStitchNode::eRecordCount; ++r)
    {
        SCOPED_TRACE(r);
        OxaProperty* pRow = m_pStitch->GetRecordEditProperty(r);
        ASSERT_NE(pRow, nullptr);
        EXPECT_EQ(m_pStitch->IsActionProperty(pRow), std::count(vecButtons.begin(), vecButtons.end(), r) == 1);
        EXPECT_EQ(m_pStitch->IsPropertyVisible(pRow), std::count(vecHidden.begin(), vecHidden.end(), r) == 0);
    }
    EXPECT_FALSE(m_pStitch->IsActionProperty(nullptr));
    EXPECT_FALSE(m_pStitch->IsPropertyVisible(m_pStitch->FindProperty("Common:Number of children")));
    OxaProperty* pClear = m_pStitch->FindProperty("Common:Clear node edits");
    ASSERT_NE(pClear, nullptr);
    EXPECT_TRUE(m_pStitch->IsActionProperty(pClear));

    // The Center button keeps the node's edits; the clear button drops them, except while a model is read.
    m_pStitch->m_aEdits.resize(1);
    m_pStitch->m_pPropertyValues[StitchProperty::eBlendHeight].nEditIndex = 0;
    m_pStitch->OnPropertyAction(m_pStitch->GetRecordEditProperty(7));
    EXPECT_EQ(m_pStitch->m_aEdits.size(), 1u);
    m_rayApp.m_bLoading = true;
    m_pStitch->OnPropertyAction(pClear);
    EXPECT_EQ(m_pStitch->m_aEdits.size(), 1u);
    m_rayApp.m_bLoading = false;
    m_pStitch->OnPropertyAction(pClear); // the node is not selected: its rows go too
    EXPECT_TRUE(m_pStitch->m_aEdits.empty());
    EXPECT_EQ(m_pStitch->m_pPropertyValues[StitchProperty::eBlendHeight].nEditIndex, -1);
    ASSERT_EQ(m_rayApp.GetUndoSteps().size(), 1u);
    EXPECT_EQ(m_rayApp.GetUndoSteps()[0].m_strDescription, "node reset");
}

TEST_F(StitchPlacementTest, ChangePassOverFreshRowsThatRunsItselfAgain)
{
    // Freshly made rows count as changed and leave the node dirty: read inside a pass called directly, the
    // first row runs the whole pass again, whose new edits grow the edit list under the outer pass.
    m_pStitch->CreateNodeEditProperties(m_pStitch->GetPropertyRecords());
    OxaProperty* pClearance = m_pStitch->GetRecordEditProperty(StitchProperty::eClearance);
    ASSERT_NE(pClearance, nullptr);
    ASSERT_FALSE(pClearance->IsSplineProperty());
    pClearance->SetAsFloat(1.5);
    ASSERT_TRUE(m_pStitch->IsDirty());
    m_pStitch->PropertiesChanged();
    EXPECT_GT(m_pStitch->m_aEdits.size(), 1u);
    const int nEdit = m_pStitch->m_pPropertyValues[StitchProperty::eClearance].nEditIndex;
    ASSERT_GE(nEdit, 0);
    EXPECT_FLOAT_EQ(m_pStitch->m_aEdits[static_cast<size_t>(nEdit)].fOffset, 1.5f);
}

TEST_F(StitchPlacementTest, AnswersThatReadProperties)
{
    // Nothing to project onto before ray casting starts; sizes of the styles without geometry are 0.
    OxaVec3 vecNormal;
    EXPECT_EQ(m_pStitch->ProjectOntoParent(OxaVec3(), OxaVec3(1, 0, 0), OxaVec3(0, 0, 1), vecNormal), -1.0f);
    for (int nStyle : {2, 3, 5})
    {
        m_pStitch->m_eStyle = nStyle;
        EXPECT_EQ(m_pStitch->GetGeometrySize(), 0.0f);
    }
    struct SCase
    {
            int nStyle;
            int nUvStyle;
            bool bShapes;
            bool bActive;
    };
    for (const SCase& sCase : {SCase{0, 0, true, true}, SCase{1, 0, false, true}, SCase{1, 1, true, true},
                               SCase{2, 0, false, false}, SCase{3, 0, false, false}, SCase{5, 0, true, false}})
    {
        SCOPED_TRACE(sCase.nStyle * 10 + sCase.nUvStyle);
        SetInt(StitchProperty::eStyle, sCase.nStyle);
        SetInt(StitchProperty::eBandUvStyle, sCase.nUvStyle);
        m_pStitch->m_eStyle = sCase.nStyle;
        EXPECT_EQ(m_pStitch->GetExtensionShapeStyle(), sCase.bShapes);
        EXPECT_EQ(m_pStitch->IsStitchActive(), sCase.bActive);
    }
    // Shaping: length max(0.001, R x shaping), acceptance R x clearance.
    m_pStitch->m_fMaxRadius = 2.0f;
    SetFloat(StitchProperty::eChildShaping, 0.25f);
    float fPullIn = -1.0f, fLength = 0.0f, fAcceptance = 0.0f;
    SetInt(StitchProperty::eStyle, 0);
    EXPECT_TRUE(m_pStitch->GetExtensionShape(fPullIn, fLength, fAcceptance));
    EXPECT_EQ(fPullIn, 0.0f);
    EXPECT_FLOAT_EQ(fLength, 0.5f);
    EXPECT_FLOAT_EQ(fAcceptance, 2.4f);
    // The snap-region weight: 1 without a falloff, 0 beyond it.
    EXPECT_EQ(m_pStitch->EvaluateStitchBlend(100.0f), 1.0f);
    m_pStitch->m_fBakeFalloff = 1.0f;
    EXPECT_EQ(m_pStitch->EvaluateStitchBlend(1.5f), 0.0f);
    m_pStitch->SetStitchFlag(true);
    EXPECT_TRUE(m_pStitch->m_bBaking);
    EXPECT_FALSE(m_pStitch->IsStitchBaked());
}

TEST_F(StitchPlacementTest, OutlineRadiiAndColour)
{
    struct SCase
    {
            float a;
            float b;
            float fGizmo; // lifts the stitch along the parent's axis
            bool bValid;
            float r;
            float g;
            float fMax;
            float fMin;
    };
    for (const SCase& sCase : {SCase{1.0f, 1.0f, 0.0f, true, 0.0f, 1.0f, 1.0f, 1.0f},
                               SCase{1.0f, 0.5f, 2.0f, true, 1.0f, 0.5f, 1.0f, 0.5f},
                               SCase{1.0f, 1.0f, 6.0f, false, 1.0f, 0.0f, 1.0f, 0.0f}})
    {
        SCOPED_TRACE(sCase.b * 10 + sCase.fGizmo);
        m_pRoot->m_cRayCast.End();
        BuildTube(m_tube, sCase.a, sCase.b);
        m_pStitch->m_fGizmoOffset = sCase.fGizmo;
        EXPECT_EQ(Place(), sCase.bValid);
        EXPECT_EQ(m_pStitch->m_vStitchPoint.z, sCase.fGizmo);
        EXPECT_EQ(m_pStitch->m_bStitchValid, sCase.bValid);
        ExpectColor(m_pStitch->m_vCrossSectionShape, sCase.r, sCase.g, 2e-3f);
        EXPECT_NEAR(m_pStitch->m_fMaxRadius, sCase.fMax, 2e-3f);
        EXPECT_NEAR(m_pStitch->m_fMinRadius, sCase.fMin, 2e-3f);
        EXPECT_EQ(m_pStitch->GetAttachmentLength(), m_pStitch->m_fMinRadius);
        ASSERT_EQ(m_pStitch->m_vecProbes.size(), 32u);
        const OxaVec3 d = m_pStitch->m_vecProbes.front().m_vecPosition - m_pStitch->m_vecProbes.back().m_vecPosition;
        EXPECT_LT(d.Length(), 1e-4f); // rays 0 and 31 coincide
        const std::vector<int32_t> vecMessages = Messages();
        if (sCase.bValid)
        {
            EXPECT_TRUE(vecMessages.empty());
            EXPECT_EQ(m_pStitch->m_vecSpine.size(), 2u);
            continue;
        }
        // Lifted beyond the tube's end every ray misses: the points lie at the parent's length, inside the
        // bounds.
        EXPECT_EQ(vecMessages, (std::vector<int32_t>{70}));
        EXPECT_EQ(m_pStitch->m_nProbeMisses, 32);
        EXPECT_TRUE(m_pStitch->m_vecSpine.empty());
        OxaBox box;
        m_pStitch->AccumulateBounds(box);
        for (const SStitchOutlinePoint& sProbe : m_pStitch->m_vecProbes)
        {
            EXPECT_EQ(sProbe.m_ucHit, 0);
            EXPECT_NEAR((sProbe.m_vecPosition - m_pStitch->m_vStitchPoint).Length(), 10.0f, 1e-4f);
            const OxaVec3& p = sProbe.m_vecPosition;
            EXPECT_TRUE(p.x >= box.m_vecMin.x && p.y >= box.m_vecMin.y && p.z >= box.m_vecMin.z);
            EXPECT_TRUE(p.x <= box.m_vecMax.x && p.y <= box.m_vecMax.y && p.z <= box.m_vecMax.z);
        }
    }
}

TEST_F(StitchPlacementTest, BlendRegionSpinesAndPlanes)
{
    m_vecStitchAt = OxaVec3(0.0f, 0.0f, 1.0f);
    SetFloat(StitchProperty::eBlendHeight, 0.5f);
    ASSERT_TRUE(Place());
    const OxaVec3 vecEnd = m_pStitch->m_vAxisEnd;
    EXPECT_NEAR(vecEnd.z, 1.0f + 0.5f * m_pStitch->m_fMaxRadius, 1e-5f);
    EXPECT_FLOAT_EQ(m_pStitch->m_planeBlend.z, 1.0f);
    EXPECT_FLOAT_EQ(m_pStitch->m_planeBlend.w, -1.0f);
    EXPECT_FLOAT_EQ(m_pStitch->m_planeClip.w, -vecEnd.z);
    EXPECT_FLOAT_EQ(m_pStitch->m_planeCut.z, -1.0f);
    EXPECT_FLOAT_EQ(m_pStitch->m_planeCut.w, vecEnd.z);
    ASSERT_EQ(m_pStitch->m_vecPlacementFrames.size(), 2u);
    EXPECT_EQ(m_pStitch->m_vecPlacementFrames[1].m_nFirstVertex, 32);
    EXPECT_NEAR(m_pStitch->GetSpineLength(), 0.5f * m_pStitch->m_fMaxRadius, 1e-5f);
    const float R = m_pStitch->m_vecSpine[0].m_fRadius;

    // Band scales the spine radius by "Child radius scale".
    SetInt(StitchProperty::eStyle, CStitchNode::eStyleBand);
    SetFloat(StitchProperty::eBandChildRadiusScale, 2.0f);
    ASSERT_TRUE(Place());
    EXPECT_FLOAT_EQ(m_pStitch->m_vecSpine[1].m_fRadius, 2.0f * R);
    EXPECT_TRUE(m_pStitch->m_bRecompute);

    // Height 0: a spine of length 0.
    SetInt(StitchProperty::eStyle, CStitchNode::eStyleWrap);
    SetFloat(StitchProperty::eBlendHeight, 0.0f);
    ASSERT_TRUE(Place());
    EXPECT_EQ(m_pStitch->GetSpineLength(), 0.0f);
    Messages();

    // Bake puts the region below the stitch point; this parent is no branch mesh, so 49 and invalid.
    SetInt(StitchProperty::eStyle, CStitchNode::eStyleBake);
    SetFloat(StitchProperty::eBlendHeight, 0.5f);
    EXPECT_FALSE(Place());
    EXPECT_EQ(m_pStitch->m_vAxisEnd, m_pStitch->m_vStitchPoint);
    EXPECT_LT(m_pStitch->m_vAxisStart.z, 1.0f);
    EXPECT_EQ(Messages(), (std::vector<int32_t>{49}));
}

TEST_F(StitchPlacementTest, MessagesAndTheBandHandOver)
{
    // A parent that cannot be stitched is reported; the placement itself stands as it would.
    ASSERT_TRUE(Place());
    const float fMax = m_pStitch->m_fMaxRadius;
    const OxaVec4 vecPlane = m_pStitch->m_planeCut;
    EXPECT_TRUE(Messages().empty());
    m_bParentStitchable = false;
    EXPECT_TRUE(Place());
    EXPECT_EQ(Messages(), (std::vector<int32_t>{106}));
    EXPECT_TRUE(m_pStitch->TestState(CNode::c_uiStateValidPosition));
    EXPECT_EQ(m_pStitch->m_fMaxRadius, fMax);
    EXPECT_EQ(m_pStitch->m_planeCut.w, vecPlane.w);
    m_bParentStitchable = true;

    // Band with existing maps: built during placement, so nothing is left for the geometry phase; the
    // remembered placement is taken once. This parent offers no skin to take the band from: the build fails
    // without a message.
    SetInt(StitchProperty::eStyle, CStitchNode::eStyleBand);
    SetInt(StitchProperty::eBandUvStyle, 1);
    EXPECT_FALSE(m_pStitch->m_bConversionPlacementApplied);
    EXPECT_FALSE(Place());
    EXPECT_FALSE(m_pStitch->m_bRecompute);
    EXPECT_TRUE(m_pStitch->m_bConversionPlacementApplied);
    EXPECT_TRUE(Messages().empty());
    SetInt(StitchProperty::eStyle, CStitchNode::eStyleWrap);

    // After the ray casting ends the stitch forgets the parent: projection answers -1.
    ASSERT_TRUE(Place());
    m_pStitch->BeginParentRayCast();
    OxaVec3 vecNormal;
    EXPECT_NEAR(m_pStitch->ProjectOntoParent(OxaVec3(), OxaVec3(1, 0, 0), OxaVec3(0, 0, 1), vecNormal), 1.0f, 2e-3f);
    EXPECT_NEAR(vecNormal.Length(), 1.0f, 1e-4f);
    m_pStitch->EndParentRayCast();
    EXPECT_EQ(m_pStitch->ProjectOntoParent(OxaVec3(), OxaVec3(1, 0, 0), OxaVec3(0, 0, 1), vecNormal), -1.0f);
}

TEST_F(StitchPlacementTest, ParentsThatCannotCarryAStitch)
{
    // Each leaves the node invalid, without spines, with at most one message.
    CRecordingSysApp plainApp; // no ray-tracing device: the parent's caster gets no scene
    struct SCase
    {
            const char* szCase;
            std::vector<int32_t> vecMessages;
    };
    for (const SCase& sCase : {SCase{"disabled", {}}, SCase{"no surface node", {}}, SCase{"empty skin", {70}},
                               SCase{"no scene", {70}}, SCase{"position not a number", {70}}})
    {
        SCOPED_TRACE(sCase.szCase);
        const std::string strCase = sCase.szCase;
        m_pRoot->m_cRayCast.End();
        BuildTube(m_tube, 1.0f, 1.0f, strCase == "empty skin" ? 0 : 512);
        SetInt(StitchProperty::eEnabled, strCase == "disabled" ? 0 : 1);
        m_pRoot->m_fnSurfaceNode = [&strCase](CScriptedNode& node) -> CNode* {
            return strCase == "no surface node" ? nullptr : &node;
        };
        m_vecStitchAt = OxaVec3(strCase == "position not a number" ? std::nanf("") : 0.0f, 0.0f, 0.0f);
        std::optional<CSysAppScope> plainScope;
        if (strCase == "no scene")
            plainScope.emplace(plainApp);
        EXPECT_FALSE(Place());
        plainScope.reset();
        EXPECT_FALSE(m_pStitch->m_bStitchValid);
        EXPECT_FALSE(m_pStitch->TestState(CNode::c_uiStateValidPosition));
        EXPECT_TRUE(m_pStitch->m_vecSpine.empty());
        EXPECT_TRUE(m_pStitch->m_vecPlacementFrames.empty());
        EXPECT_EQ(Messages(), sCase.vecMessages);
    }
    m_pRoot->m_fnSurfaceNode = nullptr;
    m_pRoot->m_cRayCast.End();
}

// The start radius of a branch from its parent's radius, its size scalars and its radius properties.
#include "BranchNodeFixture.h"

#include <cmath>
#include <limits>

namespace
{
using namespace BranchProperty;

class BranchStartRadius : public BranchNodeFixture
{
};

struct SBranchRadiusCase
{
        const char* szName;
        float fParentRadius; // the parent's radius at the attachment; -1 none
        float fPercent;
        float fAbsolute;
        float fInherited;
        bool bClampToParent;
        float fMin;
        float fMax;
        float fExpected;
        bool bValid;
};
} // namespace

TEST_F(BranchStartRadius, FromTheParentTheScalarsAndTheClamps)
{
    m_parent.m_fnLength = [](const CScriptedNode&) { return 4.0f; };
    const SBranchRadiusCase aCases[] = {
        {"share of the parent", 0.5f, 0.75f, 0.0f, 1.0f, false, 0.0f, 0.0f, 0.375f, true},
        {"absolute part at the size scalar", 0.5f, 0.75f, 1.0f, 2.0f, false, 0.0f, 0.0f, 2.375f, true},
        {"clamped to the parent", 0.5f, 0.75f, 1.0f, 2.0f, true, 0.0f, 0.0f, 0.5f, true},
        {"relative part cut to the parent first", 0.5f, 3.0f, 1.0f, 1.0f, false, 0.0f, 0.0f, 1.5f, true},
        {"a negative share counts as none", 0.5f, -2.0f, 0.25f, 1.0f, false, 0.0f, 0.0f, 0.25f, true},
        {"a parent without a radius lends its length", -1.0f, 0.25f, 0.0f, 1.0f, false, 0.0f, 0.0f, 1.0f, true},
        {"minimum on a wider parent", 0.5f, 0.2f, 0.0f, 1.0f, false, 0.2f, 0.0f, 0.2f, true},
        {"minimum the parent cannot carry", 0.2f, 0.5f, 0.0f, 1.0f, false, 0.2f, 0.0f, 0.0f, false},
        {"minimum on a parent without a radius", -1.0f, 0.01f, 0.0f, 1.0f, false, 0.2f, 0.0f, 0.0f, false},
        {"maximum", 0.5f, 0.75f, 1.0f, 1.0f, false, 0.0f, 0.4f, 0.4f, true},
        {"no maximum at 0 or below", 0.5f, 0.75f, 1.0f, 1.0f, false, 0.0f, -1.0f, 1.375f, true},
    };
    for (const SBranchRadiusCase& sCase : aCases)
    {
        m_branch.SetState(CNode::c_uiStateValidPosition, true);
        m_branch.m_fAttachRadius = sCase.fParentRadius;
        m_branch.m_fInheritedSizeScalar = sCase.fInherited;
        SetFloat(eSkinRadiusPercentOfParent, sCase.fPercent);
        SetFloat(eSkinRadiusAbsolute, sCase.fAbsolute);
        SetInt(eSkinRadiusClampToParent, sCase.bClampToParent ? 1 : 0);
        SetFloat(eSkinRadiusClampMin, sCase.fMin);
        SetFloat(eSkinRadiusClampMax, sCase.fMax);
        EXPECT_NEAR(m_branch.ComputeStartRadius(), sCase.fExpected, 1e-5f) << sCase.szName;
        EXPECT_EQ(m_branch.TestState(CNode::c_uiStateValidPosition), sCase.bValid) << sCase.szName;
    }
}

TEST_F(BranchStartRadius, EditsScalarsAndParentsWithoutALength)
{
    m_branch.m_fAttachRadius = 1.0f;
    SetFloat(eSkinRadiusPercentOfParent, 0.5f);
    // The node's own size scalar (with its edit) scales the share of the parent; the inherited one does not.
    m_branch.m_fInheritedSizeScalar = 3.0f;
    m_branch.m_fLocalSizeScalar = 0.5f;
    m_branch.m_aEdits.emplace_back();
    m_branch.m_aEdits.back().fOffset = 0.5f;
    m_branch.m_anEditIndex[CNode::ePlacementEditSizeScalar] = 0;
    EXPECT_FLOAT_EQ(m_branch.ComputeStartRadius(), 0.5f);

    // An edit of the share adds to the generator's value.
    m_branch.m_aEdits[AddEdit(eSkinRadiusPercentOfParent)].fOffset = 0.25f;
    EXPECT_FLOAT_EQ(m_branch.ComputeStartRadius(), 0.75f);

    // Without a radius and without a length the parent lends nothing.
    m_branch.m_fAttachRadius = -1.0f;
    EXPECT_EQ(m_branch.ComputeStartRadius(), 0.0f);
}

TEST_F(BranchStartRadius, LockedAndExtensionRadiiIgnoreTheProperties)
{
    SetFloat(eSkinRadiusAbsolute, 5.0f);
    m_branch.m_fStartRadius = 0.7f;
    m_branch.m_uBranchFlags |= CBranchNode::c_uBranchRadiusLock;
    EXPECT_EQ(m_branch.ComputeStartRadius(), 0.7f);
    m_branch.m_uBranchFlags &= static_cast<uint16_t>(~CBranchNode::c_uBranchRadiusLock);

    // An extension continues the last ring of the parent's ring list it extends.
    m_branch.SetState(CNode::c_uiStateEndPlacement, true);
    m_branch.m_nPlacementGroup = 1;
    m_parent.m_mapRingLists[-1].resize(2);
    m_parent.m_mapRingLists[1].resize(3);
    m_parent.m_mapRingLists[1].back().m_fRadius = 0.3f;
    EXPECT_EQ(m_branch.ComputeStartRadius(), 0.3f);
    m_branch.m_nPlacementGroup = 0; // a list the parent does not have
    EXPECT_EQ(m_branch.ComputeStartRadius(), 0.0f);
}

TEST_F(BranchStartRadius, ANaNParentRadiusIsNotTheMissingRadius)
{
    m_parent.m_fnLength = [](const CScriptedNode&) { return 4.0f; };
    m_branch.m_fAttachRadius = std::numeric_limits<float>::quiet_NaN();
    SetFloat(eSkinRadiusPercentOfParent, 0.5f);
    EXPECT_TRUE(std::isnan(m_branch.ComputeStartRadius()));
}

// The stitch node's identity, its state when new, the spine frame record, and the answers its child branch
// reads: the seam loop of a level and its angle table, the gizmo offset in model files and on linking, the
// lengths it reports and the parent it casts on.
#include "RecordingSysApp.h"
#include "ScriptedNode.h"
#include "XmlText.h"
#include "nodes/StitchNode/StitchNode.h"
#include "nodes/core/SkinInterpolation.h"
#include "oxacommon/OxaXMLInterface.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <cstring>

namespace
{
constexpr float c_fStitchTestTurn = 6.2831855f;

// A host that says whether a model is being read.
class CStitchTestSysApp : public CRecordingSysApp
{
    public:
        bool IsLoadingDocument() override { return m_bLoading; }
        bool m_bLoading = false;
};

class StitchNodeTest : public ::testing::Test
{
    protected:
        void SetUp() override { m_parent.m_fnLength = [](const CScriptedNode&) { return 4.0f; }; }

        CStitchTestSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CScriptedNode m_parent{"parent"};
        CStitchNode m_stitch;
};
} // namespace

TEST_F(StitchNodeTest, Identity)
{
    EXPECT_EQ(m_stitch.GetClassName(), "Stitch");
    EXPECT_EQ(m_stitch.GetDisplayName(), "Stitch");
    EXPECT_TRUE(m_stitch.IsStitchType());
    EXPECT_TRUE(m_stitch.RequiresSerialGeneration());
    EXPECT_TRUE(m_stitch.SkipsAnchorPlacement());
    const OxaVec4 vecColor = m_stitch.GetTypeColor();
    EXPECT_FLOAT_EQ(vecColor.x * 255.0f, 62.0f);
    EXPECT_FLOAT_EQ(vecColor.y * 255.0f, 76.0f);
    EXPECT_FLOAT_EQ(vecColor.z * 255.0f, 123.0f);
    EXPECT_FLOAT_EQ(vecColor.w, 1.0f);
}

TEST_F(StitchNodeTest, NewNodeDefaults)
{
    const CStitchNode fresh;
    for (int k = 0; k < CStitchNode::eRecordCount; ++k)
    {
        EXPECT_EQ(fresh.m_pPropertyValues[k].nValue, 0) << k;
        EXPECT_EQ(fresh.m_pPropertyValues[k].nEditIndex, -1) << k;
    }
    EXPECT_EQ(fresh.m_fMaxRadius, 1.0f);
    EXPECT_EQ(fresh.m_fMinRadius, 0.0f);
    EXPECT_EQ(fresh.m_fProbeRadius, -1.0f);
    EXPECT_EQ(fresh.m_fTextureAspect, 1.0f);
    EXPECT_EQ(fresh.m_fLoopTolerance, 0.1f);
    EXPECT_EQ(fresh.m_nBandUvArea, -10);
    EXPECT_EQ(fresh.m_nShapingMode, 0);
    EXPECT_EQ(fresh.m_eStyle, CStitchNode::eStyleWrap);
    EXPECT_FALSE(fresh.m_bStitchValid);
    for (int32_t nMaterial : {fresh.m_nStolenMaterialId, fresh.m_nParentMaterialId, fresh.m_nChildMaterialId,
                              fresh.m_nBandMaterialId})
        EXPECT_EQ(nMaterial, -1);
    for (const OxaVec4* pPlane : {&fresh.m_planeBlend, &fresh.m_planeClip, &fresh.m_planeCut})
        EXPECT_EQ(*pPlane, OxaVec4(0.0f, 0.0f, 1.0f, 0.0f));
    const OxaMatrix3 matIdentity;
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(fresh.m_matStitchFrame[i], matIdentity[i]);
    EXPECT_EQ(fresh.m_vStitchPoint, OxaVec3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(fresh.m_vCrossSectionShape, OxaVec4(0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(fresh.m_pLodGeometry, nullptr);
    EXPECT_EQ(fresh.m_pParentMesh, nullptr);
    // Nothing is allocated until placement and the builders fill the node.
    for (const CSkin* pSkin : {&fresh.m_skinChildRegion, &fresh.m_skinParentRegion, &fresh.m_skinChildRemainder,
                               &fresh.m_skinBlendProjection, &fresh.m_skinBlendSource, &fresh.m_skinBakeMapped,
                               &fresh.m_skinBaked, &fresh.m_skinBakeReference, &fresh.m_lod0.m_skinStolen})
        EXPECT_EQ(pSkin->m_pVertices, nullptr);
    EXPECT_EQ(fresh.m_vecPlacementFrames.capacity(), 0u);
    EXPECT_EQ(fresh.m_lod0.m_vecSeamAngles.capacity(), 0u);
    EXPECT_EQ(fresh.m_lod0.m_bLodValid, 0);
}

TEST_F(StitchNodeTest, SpineFrameRecordWordByWord)
{
    // The 43 words of a default record: rows, wind data (zero for this host's wind type), position, spares,
    // distance, t, 1.0, radii, ring vertex -1 with no vertices, -1, spares, the two V values, the first index,
    // the bit pattern 0xFF000000 (-1.7014118e38) and the flag byte.
    const SFrameVertex sFrame;
    uint32_t auWords[43];
    static_assert(sizeof(auWords) == sizeof(SFrameVertex));
    std::memcpy(auWords, &sFrame, sizeof(auWords));
    const auto fromFloat = [](float f) {
        uint32_t u;
        std::memcpy(&u, &f, sizeof(u));
        return u;
    };
    std::vector<uint32_t> vecExpected(43, 0u);
    for (int nRow : {0, 4, 8})
        vecExpected[static_cast<size_t>(nRow)] = fromFloat(1.0f);
    float afWind[12];
    GetDefaultWindData(afWind);
    for (int i = 0; i < 12; ++i)
        vecExpected[static_cast<size_t>(9 + i)] = fromFloat(afWind[i]);
    vecExpected[30] = fromFloat(1.0f);
    vecExpected[33] = vecExpected[35] = 0xFFFFFFFFu; // -1
    vecExpected[41] = 0xFF000000u;
    auWords[42] &= 0xFFu; // the flag byte; the rest of the word is padding
    EXPECT_EQ(std::vector<uint32_t>(auWords, auWords + 43), vecExpected);
    float fSpare;
    std::memcpy(&fSpare, &auWords[41], sizeof(fSpare));
    EXPECT_EQ(fSpare, -1.7014118e38f);
}

TEST_F(StitchNodeTest, SeamLoopAndAngles)
{
    EXPECT_FALSE(m_stitch.HasStitchData());
    for (int k = 0; k < 4; ++k)
    {
        SSkinVertex sVertex;
        sVertex.in_vPosition = OxaVec4(static_cast<float>(k), 0.0f, 0.0f, 1.0f);
        m_stitch.m_lod0.m_vecSeamVertices.push_back(sVertex);
    }
    // Uneven angles: a quarter, then three eighths, then three eighths of a turn.
    m_stitch.m_lod0.m_vecSeamAngles = {0.0f, 0.25f * c_fStitchTestTurn, 0.625f * c_fStitchTestTurn, c_fStitchTestTurn};
    EXPECT_TRUE(m_stitch.HasStitchData());
    std::vector<SSkinVertex> vecVertices;
    m_stitch.GetStitchVertices(0, vecVertices);
    ASSERT_EQ(vecVertices.size(), 4u);
    EXPECT_EQ(vecVertices[2].in_vPosition.x, 2.0f);
    struct SCase
    {
            int k;
            int n;
            float u;
            float fExpected; // in turns
    };
    for (const SCase& sCase : {SCase{2, 4, 0.9f, 0.625f}, SCase{0, 9, 0.125f, 0.125f}, SCase{0, 9, 0.4375f, 0.4375f},
                               SCase{5, 9, 1.5f, 1.0f}, SCase{-1, 4, 0.25f, 0.25f}})
    {
        SCOPED_TRACE(sCase.u);
        EXPECT_NEAR(m_stitch.GetRingAngle(0, sCase.k, sCase.n, sCase.u), sCase.fExpected * c_fStitchTestTurn, 1e-5f);
    }
    // A level without a record: no loop, and the full turn.
    m_stitch.GetStitchVertices(1, vecVertices);
    EXPECT_TRUE(vecVertices.empty());
    EXPECT_FLOAT_EQ(m_stitch.GetRingAngle(1, 0, 4, 0.5f), c_fStitchTestTurn);
}

TEST_F(StitchNodeTest, ChildrenAttachAtTheStitchFrame)
{
    m_stitch.m_vStitchPoint = OxaVec3(1.0f, 2.0f, 3.0f);
    m_stitch.m_matStitchFrame = OxaMatrix3::FromColumns(OxaVec3(0, 1, 0), OxaVec3(-1, 0, 0), OxaVec3(0, 0, 1));
    SFrameVertex sEnd;
    sEnd.m_vecPosition = OxaVec3(4.0f, 5.0f, 6.0f);
    sEnd.m_vecAxisA = OxaVec3(0, 0, 1);
    sEnd.m_vecAxisC = OxaVec3(-1, 0, 0);
    m_stitch.m_vecSpine = {SFrameVertex(), sEnd};
    const auto evaluate = [this](OxaVec3& vecPos, OxaMatrix3& matFrame) {
        OxaMatrix3 matAttach;
        float fDistance = 7.0f, fRadius = -1.0f;
        const bool bFound = m_stitch.EvaluateFrame(0, vecPos, matFrame, matAttach, fDistance, 0.5f, 0.0f, fRadius,
                                                   nullptr, 0, nullptr, 0);
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(matAttach[i], matFrame[i]);
        EXPECT_EQ(fDistance, 7.0f);
        EXPECT_EQ(fRadius, -1.0f);
        return bFound;
    };
    OxaVec3 vecPos;
    OxaMatrix3 matFrame;
    EXPECT_FALSE(evaluate(vecPos, matFrame)) << "not placed";
    m_stitch.SetStitchValid(true);
    ASSERT_TRUE(evaluate(vecPos, matFrame));
    EXPECT_EQ(vecPos, m_stitch.m_vStitchPoint);
    EXPECT_EQ(matFrame.GetColumn(0), OxaVec3(0, 1, 0));
    // A Bake stitch hands on at the end of its spine.
    m_stitch.m_eStyle = CStitchNode::eStyleBake;
    ASSERT_TRUE(evaluate(vecPos, matFrame));
    EXPECT_EQ(vecPos, sEnd.m_vecPosition);
    EXPECT_EQ(matFrame.GetColumn(0), sEnd.m_vecAxisA);
    EXPECT_EQ(matFrame.GetColumn(2), sEnd.m_vecAxisC);
}

TEST_F(StitchNodeTest, GizmoOffsetInModelFiles)
{
    m_stitch.m_fGizmoOffset = 1.25f;
    auto pXml = std::make_unique<OxaMasterXMLInterface>();
    pXml->NewDocument("Extra", "");
    m_stitch.SaveXml(*pXml);
    const pugi::xml_node first = pXml->GetCurrentElement().first_child();
    ASSERT_TRUE(first);
    EXPECT_STREQ(first.name(), "m_fGizmoOffset");

    CStitchNode read;
    read.m_fGizmoOffset = 3.0f;
    std::unique_ptr<OxaMasterXMLInterface> pIn = ParseXmlText("<Extra><m_fGizmoOffset>1.25</m_fGizmoOffset></Extra>");
    read.LoadXml(*pIn);
    EXPECT_FLOAT_EQ(read.m_fGizmoOffset, 1.25f);
    EXPECT_TRUE(read.m_bConversionPlacementApplied);
    // A file without the element keeps the current value.
    CStitchNode older;
    older.m_fGizmoOffset = 3.0f;
    std::unique_ptr<OxaMasterXMLInterface> pOld = ParseXmlText("<Extra></Extra>");
    older.LoadXml(*pOld);
    EXPECT_FLOAT_EQ(older.m_fGizmoOffset, 3.0f);
}

TEST_F(StitchNodeTest, LinkingSetsTheGizmoOnlyInteractively)
{
    m_stitch.m_fGizmoOffset = 0.5f;
    m_sysApp.m_bLoading = true;
    m_stitch.LinkTo(&m_parent, true);
    EXPECT_FLOAT_EQ(m_stitch.m_fGizmoOffset, 0.5f);
    m_sysApp.m_bLoading = false;
    m_stitch.LinkTo(&m_parent, true);
    EXPECT_FLOAT_EQ(m_stitch.m_fGizmoOffset, 3.0f);
    // Without a spine the spine length is the parent's size figure; scaling the edits scales the gizmo.
    EXPECT_FLOAT_EQ(m_stitch.GetSpineLength(), 4.0f);
    m_stitch.ScaleOffsetEdits("scale", 2.0f);
    EXPECT_FLOAT_EQ(m_stitch.m_fGizmoOffset, 6.0f);
}

TEST_F(StitchNodeTest, EndOfRayCastingForgetsTheParent)
{
    m_stitch.LinkTo(&m_parent, true);
    EXPECT_EQ(m_stitch.GetParentRayCaster(), nullptr);
    m_stitch.BeginParentRayCast();
    EXPECT_EQ(m_stitch.m_pParentMesh, &m_parent);
    EXPECT_EQ(m_stitch.GetParentRayCaster(), &m_parent.m_cRayCast);
    m_stitch.EndParentRayCast();
    EXPECT_EQ(m_stitch.m_pParentMesh, nullptr);
    EXPECT_EQ(m_stitch.GetParentRayCaster(), nullptr);
}

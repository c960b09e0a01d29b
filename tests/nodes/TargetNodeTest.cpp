// The target node type: its template, the five styles of placement on a parent with a flat surface, the frame by
// its point and align rules, the marker mesh, the gizmo offset on linking, the model-file state and the placement
// of a click-added target.
#include "nodes/TargetNode/TargetNode.h"
#include "MeshChecker.h"
#include "PlacementNodeRig.h"
#include "assets/MeshRecords.h"
#include "nodes/core/NodeTypeStatics.h"
#include "oxacommon/OxaXMLInterface.h"

#include <cstring>

namespace
{
// A plane of side 20 at height z, facing +Z (the skin's default normal, tangent +X and binormal +Y).
void FillPlane(CTestSkin& skin, float z)
{
    skin.SetVertices({OxaVec3(-10.0f, -10.0f, z), OxaVec3(10.0f, -10.0f, z), OxaVec3(10.0f, 10.0f, z),
                      OxaVec3(-10.0f, 10.0f, z)});
    skin.SetIndices({0, 1, 2, 0, 2, 3});
}

// Puts the two marker meshes back as they were when the test is over.
class CMarkerMeshGuard
{
    public:
        CMarkerMeshGuard() : m_sLaser(g_sLaserMarkerMesh), m_sClosest(g_sClosestMarkerMesh) {}
        ~CMarkerMeshGuard()
        {
            g_sLaserMarkerMesh = m_sLaser;
            g_sClosestMarkerMesh = m_sClosest;
        }

    private:
        SMeshLod m_sLaser;
        SMeshLod m_sClosest;
};

void FillMarker(SMeshLod& sLevel, const std::vector<OxaVec3>& vecPositions, const std::vector<int32_t>& vecIndices)
{
    sLevel = SMeshLod();
    for (const OxaVec3& p : vecPositions)
    {
        SMeshVertex sVertex;
        sVertex.Position = p;
        sVertex.Normal = OxaVec3(0.0f, 0.0f, 1.0f);
        sLevel.Vertices.push_back(sVertex);
    }
    sLevel.Indices = vecIndices;
}

class TargetNodeTest : public TPlacementNodeFixture<CTargetNode>
{
    protected:
        TargetNodeTest() : TPlacementNodeFixture<CTargetNode>("Target")
        {
            m_pParent->m_fnLodGeometry = [this](CScriptedNode&, int, int) { return m_plane.Get(); };
            FillPlane(m_plane, 5.0f);
            m_pTarget = AddNode();
        }
        void SetChoice(int nRecord, int nValue) { m_pTarget->m_pPropertyValues[nRecord].nValue = nValue; }
        // A fresh placement of the target (its parent's surface caster started again on the current plane).
        bool Place()
        {
            m_pParent->m_cRayCast.End();
            return m_pTarget->ComputePlacement();
        }
        bool Frame(OxaVec3& vecPos, OxaMatrix3& matFrame)
        {
            OxaMatrix3 matAttach;
            float fDistance = 0.0f;
            float fRadius = 0.0f;
            return m_pTarget->EvaluateFrame(0, vecPos, matFrame, matAttach, fDistance, 0.0f, 0.0f, fRadius, nullptr, 0,
                                            nullptr, 1);
        }

        CTestSkin m_plane;
        CTargetNode* m_pTarget = nullptr;
};
} // namespace

TEST_F(TargetNodeTest, IdentityTemplateAndPane)
{
    EXPECT_EQ(m_pTarget->GetClassName(), "Target");
    EXPECT_EQ(m_pTarget->GetTypeGuid(), SGuid::FromWords(0x45F6F2CAFAB73BBAull, 0x9C1A46A2496071A5ull));
    EXPECT_EQ(m_pTarget->GetSeedNames(), std::vector<std::string>({"Random Seeds:Target"}));
    EXPECT_EQ(m_pTarget->GetPropertyOrder(), std::vector<int>({1, 0, 2, 3, 4, 5}));
    const std::vector<SPropertyRecord>& vecRecords = m_pTarget->GetPropertyRecords();
    ASSERT_EQ(vecRecords.size(), 6u);
    EXPECT_EQ(vecRecords[1].m_strName, "Settings:Style");
    EXPECT_EQ(vecRecords[1].m_vecOptionTexts,
              std::vector<std::string>({"Laser", "Closest point", "Manual", "Target locked", "Disabled"}));
    EXPECT_EQ(vecRecords[5].m_vecOptionTexts.size(), 10u);
    EXPECT_EQ(vecRecords[5].m_vecOptionTexts.back(), "Target");
    EXPECT_EQ(vecRecords[2].GetDefaultInt(), 1);
    EXPECT_EQ(vecRecords[4].GetDefaultInt(), 2);
    EXPECT_EQ(vecRecords[0].m_sFlags.GetFirstWord(), 0x01000020u);
    for (const SPropertyRecord& sRecord : vecRecords)
    {
        EXPECT_FALSE(sRecord.IsCurve()) << sRecord.m_strName;
        EXPECT_EQ(sRecord.m_nSeedIndex, 0) << sRecord.m_strName;
    }
    const OxaVec4 vecColor = m_pTarget->GetTypeColor();
    EXPECT_NEAR(vecColor.x, 0.753f, 1e-3f);
    EXPECT_NEAR(vecColor.y, 0.294f, 1e-3f);
    // The generator's random seeds come before all six, the force rows stay hidden.
    EXPECT_EQ(m_pTarget->GetSeedBlockPosition(), 0);
    OxaProperty* pStyle = m_pGenerator->FindProperty("Settings:Style");
    ASSERT_NE(pStyle, nullptr);
    OxaProperty forceRow;
    forceRow.SetName("Forces:Gravity");
    EXPECT_FALSE(m_pTarget->IsGeneratorPropertyVisible(&forceRow, m_pGenerator->GetDerivedProperties(), false, false));
    EXPECT_TRUE(m_pTarget->IsGeneratorPropertyVisible(pStyle, m_pGenerator->GetDerivedProperties(), false, false));

    std::vector<SPropertyGroup> vecGroups;
    m_pTarget->GetPropertyGroups(vecGroups);
    ASSERT_EQ(vecGroups.size(), 2u);
    EXPECT_EQ(vecGroups[0].m_strFilter, "Generation:");
    m_sysApp.SetEditMode(1, 0.0f);
    m_pTarget->GetPropertyGroups(vecGroups);
    ASSERT_EQ(vecGroups.size(), 1u);
    EXPECT_EQ(vecGroups[0].m_strLabel, "Settings");
    // A helper placed once on its parent's own position.
    EXPECT_TRUE(m_pTarget->SkipsAnchorPlacement());
    EXPECT_TRUE(m_pTarget->SkipsGeneration());
    EXPECT_TRUE(m_pTarget->IsHelperType());
    EXPECT_EQ(m_pTarget->GetSurfaceNode(), m_pParent);
    EXPECT_FLOAT_EQ(m_pTarget->GetLength(), 10.0f);
}

TEST_F(TargetNodeTest, EachStyleFindsItsTarget)
{
    // The target stands on the parent's position, stepped aside by its gizmo offset.
    ExpectVectorNear(m_pTarget->GetPlacementTarget(), OxaVec3(1.1f, 0.0f, 0.0f), 1e-6f, "gizmo offset");
    const OxaVec3 vecPos(1.1f, 0.0f, 0.0f);
    struct SCase
    {
            const char* szName;
            int nStyle;
            float fPlane;
            bool bFound;
            OxaVec3 vecTarget;
    };
    const SCase asCases[] = {
        {"laser hit", CTargetNode::eStyleLaser, 5.0f, true, OxaVec3(1.1f, 0.0f, 5.0f)},
        {"laser miss", CTargetNode::eStyleLaser, -5.0f, false, OxaVec3()},
        {"closest point below", CTargetNode::eStyleClosestPoint, -5.0f, true, OxaVec3(1.1f, 0.0f, -5.0f)},
        {"closest point above", CTargetNode::eStyleClosestPoint, 3.0f, true, OxaVec3(1.1f, 0.0f, 3.0f)},
        {"manual", CTargetNode::eStyleManual, 5.0f, true, vecPos},
        {"disabled", CTargetNode::eStyleDisabled, 5.0f, false, OxaVec3()},
    };
    for (const SCase& sCase : asCases)
    {
        FillPlane(m_plane, sCase.fPlane);
        SetChoice(CTargetNode::eRecordStyle, sCase.nStyle);
        EXPECT_EQ(Place(), sCase.nStyle != CTargetNode::eStyleDisabled) << sCase.szName;
        OxaVec3 vecTarget;
        OxaMatrix3 matFrame;
        ASSERT_EQ(Frame(vecTarget, matFrame), sCase.bFound) << sCase.szName;
        EXPECT_EQ(m_pTarget->m_nEffectiveStyle, sCase.nStyle) << sCase.szName;
        if (sCase.bFound)
            ExpectVectorNear(vecTarget, sCase.vecTarget, 1e-4f, sCase.szName);
    }
    // The laser that missed ends 4 x the surface's length along its ray.
    FillPlane(m_plane, -5.0f);
    SetChoice(CTargetNode::eRecordStyle, CTargetNode::eStyleLaser);
    Place();
    ExpectVectorNear(m_pTarget->m_vecMissPoint, vecPos + OxaVec3(0.0f, 0.0f, 40.0f), 1e-4f, "miss point");
}

TEST_F(TargetNodeTest, ManualKeepsTheNodeFrameAndLockedKeepsThePointFound)
{
    OxaVec3 vecTarget;
    OxaMatrix3 matFrame;
    // Locked before any target was found: the reset point, the origin.
    SetChoice(CTargetNode::eRecordStyle, CTargetNode::eStyleLocked);
    ASSERT_TRUE(Place());
    ASSERT_TRUE(Frame(vecTarget, matFrame));
    ExpectVectorNear(vecTarget, OxaVec3(0.0f, 0.0f, 0.0f), 0.0f, "locked at first");

    // Locked after a laser hit keeps that point, placement after placement.
    SetChoice(CTargetNode::eRecordStyle, CTargetNode::eStyleLaser);
    ASSERT_TRUE(Place());
    SetChoice(CTargetNode::eRecordStyle, CTargetNode::eStyleLocked);
    FillPlane(m_plane, -5.0f);
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_TRUE(Place());
        ASSERT_TRUE(Frame(vecTarget, matFrame));
        ExpectVectorNear(vecTarget, OxaVec3(1.1f, 0.0f, 5.0f), 1e-4f, "locked");
    }

    // A turned parent: the manual target starts from the node's own frame, here already aligned with it.
    m_pParent->m_matFrame.RotateX(30.0f);
    SetChoice(CTargetNode::eRecordStyle, CTargetNode::eStyleManual);
    SetChoice(CTargetNode::eRecordPointTowards, CTargetNode::eDirectionObjectY);
    SetChoice(CTargetNode::eRecordAlignWith, CTargetNode::eDirectionObjectZ);
    ASSERT_TRUE(Place());
    ASSERT_TRUE(Frame(vecTarget, matFrame));
    ExpectVectorNear(vecTarget, m_pTarget->GetPosition(), 1e-6f, "manual point");
    EXPECT_EQ(std::memcmp(matFrame.m, m_pTarget->m_matFrame.m, sizeof(matFrame.m)), 0);
}

TEST_F(TargetNodeTest, TheFrameTurnsByThePointAndAlignRules)
{
    OxaVec3 vecTarget;
    OxaMatrix3 matFrame;
    // Y towards the surface normal (+Z), then Z about it towards world X.
    SetChoice(CTargetNode::eRecordAlignWith, CTargetNode::eDirectionWorldX);
    ASSERT_TRUE(Place());
    ASSERT_TRUE(Frame(vecTarget, matFrame));
    ExpectVectorNear(matFrame.GetColumn(1), OxaVec3(0.0f, 0.0f, 1.0f), 1e-5f, "point axis");
    ExpectVectorNear(matFrame.GetColumn(2), OxaVec3(1.0f, 0.0f, 0.0f), 1e-5f, "align axis");
    EXPECT_TRUE(IsRotationFrame(matFrame));

    struct SCase
    {
            const char* szName;
            int nPointAxis;
            int nPointEdit;
            int nTowards;
            int nAlignAxis;
            int nAlignWith;
            int nColumn;
            OxaVec3 vecColumn;
    };
    const SCase asCases[] = {
        // Nothing to turn: the identity frame stays as it is.
        {"aligned", 2, 0, CTargetNode::eDirectionWorldZ, 0, CTargetNode::eDirectionWorldX, 0, OxaVec3(1, 0, 0)},
        // 1 + an edit offset of 6 is outside the table: Z, turned onto world X.
        {"axis 7", 1, 6, CTargetNode::eDirectionWorldX, 0, CTargetNode::eDirectionWorldY, 2, OxaVec3(1, 0, 0)},
        // -Z towards +Z: a half turn that keeps the frame a rotation.
        {"opposite", 5, 0, CTargetNode::eDirectionWorldZ, 0, CTargetNode::eDirectionWorldX, 2, OxaVec3(0, 0, -1)},
        // Towards the node from its target: the laser's hit lies straight above, so Y turns down.
        {"target", 1, 0, CTargetNode::eDirectionTarget, 2, CTargetNode::eDirectionWorldX, 1, OxaVec3(0, 0, -1)},
    };
    for (const SCase& sCase : asCases)
    {
        m_pTarget->m_aEdits.clear();
        m_pTarget->m_pPropertyValues[CTargetNode::eRecordPointAxis].nEditIndex = -1;
        SetChoice(CTargetNode::eRecordPointAxis, sCase.nPointAxis);
        if (sCase.nPointEdit != 0)
            EditNodeRecord(*m_pTarget, CTargetNode::eRecordPointAxis, sCase.nPointEdit);
        SetChoice(CTargetNode::eRecordPointTowards, sCase.nTowards);
        SetChoice(CTargetNode::eRecordAlignAxis, sCase.nAlignAxis);
        SetChoice(CTargetNode::eRecordAlignWith, sCase.nAlignWith);
        ASSERT_TRUE(Place()) << sCase.szName;
        ASSERT_TRUE(Frame(vecTarget, matFrame)) << sCase.szName;
        EXPECT_TRUE(IsRotationFrame(matFrame)) << sCase.szName;
        ExpectVectorNear(matFrame.GetColumn(sCase.nColumn), sCase.vecColumn, 1e-5f, sCase.szName);
        if (std::strcmp(sCase.szName, "aligned") == 0)
        {
            EXPECT_EQ(std::memcmp(matFrame.m, OxaMatrix3().m, sizeof(matFrame.m)), 0);
        }
    }
}

TEST_F(TargetNodeTest, TheMarkerMeshStandsAtTheNode)
{
    CMarkerMeshGuard guard;
    FillMarker(g_sLaserMarkerMesh, {OxaVec3(0, 0, 0), OxaVec3(1, 0, 0), OxaVec3(0, 1, 0)}, {0, 1, 2});
    FillMarker(g_sClosestMarkerMesh, {OxaVec3(0, 0, 0), OxaVec3(1, 0, 0), OxaVec3(1, 0, 1), OxaVec3(0, 0, 1)},
               {0, 1, 2, 0, 2, 3});
    m_pTarget->m_pPropertyValues[CTargetNode::eRecordSize].fValue = 4.0f;
    for (int nStyle : {CTargetNode::eStyleLaser, CTargetNode::eStyleClosestPoint, CTargetNode::eStyleManual})
    {
        SetChoice(CTargetNode::eRecordStyle, nStyle);
        ASSERT_TRUE(Place());
        m_pTarget->ComputeGeometry();
        const SMeshLod& sMarker = nStyle == CTargetNode::eStyleLaser ? g_sLaserMarkerMesh : g_sClosestMarkerMesh;
        const CSkin& skin = m_pTarget->m_sGizmoSkin;
        ASSERT_EQ(skin.m_uiNumVertices, sMarker.Vertices.size()) << nStyle;
        ASSERT_EQ(skin.m_uiNumIndices, sMarker.Indices.size()) << nStyle;
        for (uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
            ExpectVectorNear(skin.m_pVertices[i].in_vPosition.GetXYZ(),
                             m_pTarget->GetPosition() + sMarker.Vertices[i].Position * 2.0f, 1e-5f, "marker vertex");
        const CMeshChecker checker(skin);
        EXPECT_TRUE(checker.IndicesInRange());
        EXPECT_TRUE(checker.AllFinite());
        EXPECT_TRUE(checker.NormalsUnit());
        EXPECT_TRUE(checker.InsideBox(m_pTarget->GetBoundingBox()));
        EXPECT_TRUE(m_pTarget->GetBoundingBox().IsValid());
    }

    // Without marker meshes (a model made with the state flag set reads none): no vertices, an empty box.
    g_sLaserMarkerMesh = SMeshLod();
    g_sClosestMarkerMesh = SMeshLod();
    m_sysApp.m_strApplicationDir = std::string(GROVANITH_TEST_DATA_DIR) + "/..";
    m_sysApp.m_bStateFlag = true;
    {
        CTreeModel model;
        EXPECT_TRUE(g_sLaserMarkerMesh.Vertices.empty());
        EXPECT_TRUE(g_sClosestMarkerMesh.Vertices.empty());
    }
    m_sysApp.m_bStateFlag = false;
    ASSERT_TRUE(Place());
    m_pTarget->ComputeGeometry();
    EXPECT_EQ(m_pTarget->m_sGizmoSkin.m_uiNumVertices, 0u);
    EXPECT_FALSE(m_pTarget->GetBoundingBox().IsValid());
    // The shipped markers are read by the next model when the flag is clear.
    {
        CTreeModel model;
        EXPECT_FALSE(g_sLaserMarkerMesh.Vertices.empty());
        EXPECT_FALSE(g_sClosestMarkerMesh.Vertices.empty());
    }
}

TEST_F(TargetNodeTest, LinkingStepsTheGizmoAsideUnlessTheDocumentIsRead)
{
    m_pParent->SetBoundingBox(OxaBox(OxaVec3(-2.0f, -1.0f, 0.0f), OxaVec3(2.0f, 1.0f, 8.0f)));
    m_pParent->m_matFrame = OxaMatrix3::FromColumns(OxaVec3(0, 1, 0), OxaVec3(-1, 0, 0), OxaVec3(0, 0, 1));
    // The target made in the fixture comes first; a second and a third follow it.
    CTargetNode* pSecond = AddNode();
    CTargetNode* pThird = AddNode();
    ExpectVectorNear(pSecond->GetPlacementTarget(), OxaVec3(0.0f, 3.1f, 1.0f), 1e-5f, "second");
    ExpectVectorNear(pThird->GetPlacementTarget(), OxaVec3(0.0f, 3.1f, 2.0f), 1e-5f, "third");

    m_sysApp.m_bLoadingDocument = true;
    CTargetNode* pRead = new CTargetNode();
    pRead->m_vecGizmoOffset = OxaVec3(7.0f, 8.0f, 9.0f);
    m_pParent->AddChild(pRead);
    ExpectVectorNear(pRead->GetPlacementTarget(), OxaVec3(7.0f, 8.0f, 9.0f), 0.0f, "read");
    m_sysApp.m_bLoadingDocument = false;
}

TEST_F(TargetNodeTest, TheGizmoOffsetAndTargetGoThroughTheModelFile)
{
    m_pTarget->m_vecGizmoOffset = OxaVec3(1.5f, -2.0f, 3.25f);
    SetChoice(CTargetNode::eRecordStyle, CTargetNode::eStyleLaser);
    ASSERT_TRUE(Place());
    OxaMasterXMLInterface xml;
    xml.NewDocument("Node", "");
    m_pTarget->SaveXml(xml);
    EXPECT_FLOAT_EQ(xml.ReadChildFloat("m_fGizmoOffset_z", 0.0f), 3.25f);
    EXPECT_FLOAT_EQ(xml.ReadChildFloat("m_fTarget_z", 0.0f), 5.0f);

    CTargetNode* pLoaded = AddNode();
    pLoaded->LoadXml(xml);
    ExpectVectorNear(pLoaded->m_vecGizmoOffset, OxaVec3(1.5f, -2.0f, 3.25f), 0.0f, "offset");
    EXPECT_TRUE(pLoaded->TestState(CNode::c_uiStatePlacementDirty));
    // "Target locked" keeps the point the file brought, though no surface is there.
    pLoaded->m_pPropertyValues[CTargetNode::eRecordStyle].nValue = CTargetNode::eStyleLocked;
    FillPlane(m_plane, -50.0f);
    ASSERT_TRUE(pLoaded->ComputePlacement());
    ExpectVectorNear(pLoaded->m_vecTarget, OxaVec3(1.5f, -2.0f, 5.0f), 1e-4f, "locked after reading");

    // Elements a file does not hold keep the node's values.
    OxaMasterXMLInterface partial;
    partial.NewDocument("Node", "");
    partial.WriteChildFloat("m_fTarget_x", 9.0f);
    pLoaded->LoadXml(partial);
    ExpectVectorNear(pLoaded->m_vecGizmoOffset, OxaVec3(1.5f, -2.0f, 3.25f), 0.0f, "kept offset");
    EXPECT_FLOAT_EQ(pLoaded->m_vecTarget.x, 9.0f);
}

TEST_F(TargetNodeTest, AChangedStyleRecomputesTheNodeAndItsParent)
{
    m_sysApp.SetEditMode(1, 0.0f);
    m_pTarget->SetSelected(true);
    ASSERT_TRUE(m_pTarget->TestState(CNode::c_uiStateHasEditProperties));
    m_pTarget->SetState(CNode::c_uiStatePlacementDirty, false);
    m_pParent->SetState(CNode::c_uiStatePlacementDirty, false);
    // The row's 0 is "no override": 3 stands for the third style, "Manual".
    m_pTarget->GetRecordEditProperty(CTargetNode::eRecordStyle)->SetClampedInt(3);
    m_pTarget->RunChangePass();
    EXPECT_EQ(m_pTarget->GetEffectiveStyle(), CTargetNode::eStyleManual);
    EXPECT_TRUE(m_pTarget->TestState(CNode::c_uiStatePlacementDirty));
    EXPECT_TRUE(m_pParent->TestState(CNode::c_uiStatePlacementDirty));
    // The number of children is no row of a target.
    OxaProperty* pCount = m_pTarget->FindProperty("Common:Number of children");
    ASSERT_NE(pCount, nullptr);
    EXPECT_FALSE(m_pTarget->IsPropertyVisible(pCount));
    EXPECT_TRUE(m_pTarget->IsPropertyVisible(m_pTarget->GetRecordEditProperty(CTargetNode::eRecordSize)));
    m_pTarget->SetSelected(false);
}

TEST_F(TargetNodeTest, AClickAddedTargetLooksAlongTheView)
{
    m_pParent->m_vecPos = OxaVec3(1.0f, 2.0f, 3.0f);
    m_pParent->m_matFrame = OxaMatrix3();
    m_pParent->m_matFrame.RotateZ(90.0f);
    m_sysApp.m_vecLook = OxaVec3(0.0f, 0.6f, -0.8f);
    m_sysApp.SetEditMode(1, 0.0f);
    const OxaVec3 vecClick(4.0f, 5.0f, 6.0f);
    m_pTarget->OnPlacedByClick(vecClick, OxaVec3(0.0f, 0.0f, 1.0f), m_pParent);
    EXPECT_TRUE(m_pTarget->IsSelected());
    ExpectVectorNear(m_pTarget->GetPlacementTarget(), OxaVec3(), 0.0f, "gizmo offset");
    m_pTarget->RunChangePass();
    SetChoice(CTargetNode::eRecordStyle, CTargetNode::eStyleManual);
    ASSERT_TRUE(Place());
    // A tenth of the parent's length back from the click along the view, the Z axis along the view.
    ExpectVectorNear(m_pTarget->GetPosition(), vecClick - m_sysApp.m_vecLook * 1.0f, 1e-4f, "position");
    ExpectVectorNear(m_pTarget->m_matFrame.GetColumn(2), m_sysApp.m_vecLook, 1e-4f, "laser axis");
    EXPECT_TRUE(IsRotationFrame(m_pTarget->m_matFrame));
    EXPECT_GT(m_sysApp.GetRedrawCount(), 0);
    m_pTarget->SetSelected(false);
}

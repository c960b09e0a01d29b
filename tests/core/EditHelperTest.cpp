// CEditHelper with CVertexEditor: placement on the selection, the live edit of a drag, and its end.
#include "forces/EditHelper.h"
#include "RecordingSysApp.h"
#include "SharedHelpers.h"
#include "TestSkin.h"
#include "nodes/BranchNode/BranchNode.h"
#include "nodes/core/VertexEditor.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{

void ExpectAxisAngleNear(const OxaVec4& a, const OxaVec4& b)
{
    ExpectNear(a.GetXYZ(), b.GetXYZ());
    EXPECT_NEAR(a.w, b.w, 1e-3f);
}

// Two selected vertices at (1, 0, 0) and (3, 2, 0) whose frames are turned 30 and 90 degrees about Z, and an
// unselected third one.
class EditHelper : public CRecordingSysAppTest
{
    protected:
        EditHelper() : m_skin({OxaVec3(1, 0, 0), OxaVec3(3, 2, 0), OxaVec3(0, 5, 0)}, {0, 1, 2})
        {
            const float afDegrees[3] = {30.0f, 90.0f, 0.0f};
            for (int i = 0; i < 3; ++i)
            {
                const float fRadians = afDegrees[i] * 0.0174532924f;
                m_skin.Vertex(i).in_vTangent = OxaVec3(std::cos(fRadians), std::sin(fRadians), 0);
                m_skin.Vertex(i).in_vBinormal = OxaVec4(-std::sin(fRadians), std::cos(fRadians), 0, 0);
            }
            m_editor.Update(nullptr, m_skin.Get(), 0, 0);
            m_editor.m_vecStates[0].bSelected = true;
            m_editor.m_vecStates[1].bSelected = true;
            m_editor.UpdateSoftSelection(false);
        }

        CTestSkin m_skin;
        CVertexEditor m_editor;
        CEditHelper m_helper;
};

} // namespace

TEST_F(EditHelper, IsATranslationAndRotationHandleOutsideTheModel)
{
    EXPECT_EQ(m_helper.GetClassName(), "Edit Helper");
    EXPECT_EQ(m_helper.GetClassGuid(), SGuid::FromHalves(0xe807b35fcfcb4f7cull, 0xa082d3edab5cdca9ull));
    EXPECT_NE(m_helper.FindProperty("Transform:Translation:X"), nullptr);
    EXPECT_NE(m_helper.FindProperty("Transform:Rotation:Angle"), nullptr);
    EXPECT_EQ(m_helper.FindProperty("Transform:Scale:X"), nullptr);
    EXPECT_FALSE(m_helper.IsModelObject());
    EXPECT_TRUE(m_helper.IsSceneObject());
    EXPECT_FALSE(m_helper.IsManipulationSubject());
}

TEST_F(EditHelper, PlacementAveragesPositionsAndFrames)
{
    m_editor.PlaceEditHelper(&m_helper);
    ExpectNear(m_helper.GetTranslation(), OxaVec3(2, 1, 0));
    ExpectAxisAngleNear(m_helper.GetRotation(), OxaVec4(0, 0, 1, 60));
    EXPECT_EQ(m_helper.GetVertexEditor(), &m_editor);
    EXPECT_TRUE(m_editor.m_bHelperPlaced);
    EXPECT_FALSE(m_editor.m_bPlacing);
    // Placing is no edit, and without a node there is nothing to record.
    EXPECT_EQ(m_editor.m_vecLiveMove, OxaVec3());
    EXPECT_FALSE(m_editor.m_bEdited);
    EXPECT_TRUE(m_sysApp.GetUndoSteps().empty());
    OxaMatrix4 mat;
    m_helper.GetMatrix(mat);
    EXPECT_EQ(m_editor.m_vecLiveMove, OxaVec3());
}

TEST_F(EditHelper, NoSelectionLeavesTheHelperAlone)
{
    m_editor.m_vecStates[0].bSelected = false;
    m_editor.m_vecStates[1].bSelected = false;
    m_helper.SetTranslation(OxaVec3(7, 7, 7));
    m_editor.PlaceEditHelper(&m_helper);
    EXPECT_EQ(m_helper.GetTranslation(), OxaVec3(7, 7, 7));
    EXPECT_EQ(m_helper.GetVertexEditor(), nullptr);
    EXPECT_FALSE(m_editor.m_bHelperPlaced);
}

TEST_F(EditHelper, DraggingWritesTheLiveEditSincePlacement)
{
    m_editor.PlaceEditHelper(&m_helper);
    m_helper.SetTranslation(OxaVec3(3, 1, 0.5f));
    ExpectNear(m_editor.m_vecLiveMove, OxaVec3(1, 0, 0.5f));
    EXPECT_TRUE(m_editor.m_bEdited);
    EXPECT_EQ(m_editor.m_strDetailText, "Select a single vertex to see its values.");

    m_helper.SetRotation(OxaVec4(0, 0, 1, 90));
    ExpectAxisAngleNear(m_editor.m_vecLiveRotation, OxaVec4(0, 0, 1, 30));

    // The end of the drag folds the live edit into the records; the helper's position is the new reference.
    m_editor.FoldLiveEdit();
    m_helper.FinishManipulation();
    m_helper.SetTranslation(OxaVec3(3, 2, 0.5f));
    ExpectNear(m_editor.m_vecLiveMove, OxaVec3(0, 1, 0));
    EXPECT_NEAR(m_editor.m_vecLiveRotation.w, 0.0f, 0.05f); // no turn since the reference, up to rounding
}

TEST_F(EditHelper, SingleSelectedVertexShowsItsValuesWhileDragged)
{
    m_editor.m_vecStates[0].bSelected = false;
    m_editor.PlaceEditHelper(&m_helper);
    m_helper.SetTranslation(OxaVec3(4, 2, 0));
    EXPECT_EQ(m_editor.m_strDetailText.rfind("position: 3, 2, 0\nuv: 0, 0\n", 0), 0u);
}

namespace
{
class CEditHelperCountingNode : public CBranchNode
{
    public:
        void InvalidateGeometry() override { ++m_nDirtyMarks; }
        int m_nDirtyMarks = 0;
};
} // namespace

TEST_F(EditHelper, ADragPendsItsWholeEditSinceItsStart)
{
    CEditHelperCountingNode node;
    m_editor.PlaceEditHelper(&m_helper); // turned 60 degrees about Z by the selection's frames
    m_editor.m_pNode = &node;            // the skin's node (placing would read its skin again)
    m_sysApp.Clear();
    m_helper.FinishManipulation(); // the drag starts: its one undo step
    const OxaVec3 vecStart = m_helper.GetTranslation();
    m_helper.SetTranslation(vecStart + OxaVec3(1, 0, 0));
    m_helper.SetTranslation(vecStart);
    ExpectNear(m_editor.m_vecLiveMove, OxaVec3(0, 0, 0));
    // A 30 degree turn about Z on top of the placed orientation pends 30 degrees about Z.
    m_helper.SetRotation(OxaVec4(0, 0, 1, 90));
    ExpectAxisAngleNear(m_editor.m_vecLiveRotation, OxaVec4(0, 0, 1, 30));
    const auto vecUndo = m_sysApp.GetUndoSteps();
    ASSERT_EQ(vecUndo.size(), 1u);
    EXPECT_EQ(vecUndo[0].m_strDescription, "Vertex move");
    EXPECT_EQ(vecUndo[0].m_pObject, &node);
    EXPECT_GE(node.m_nDirtyMarks, 3) << "every update marks the node";
    EXPECT_FALSE(m_sysApp.GetPropertyBarRefreshes().empty());
    m_editor.m_pNode = nullptr;
}

TEST_F(EditHelper, TheInspectorNamesSeveralVerticesAndAMissingMesh)
{
    // Placed on one vertex; a second one joins the selection before the drag moves the helper.
    m_editor.m_vecStates[0].bSelected = false;
    m_editor.UpdateSoftSelection(false);
    m_editor.PlaceEditHelper(&m_helper);
    ASSERT_NE(m_editor.m_strInfoText, "Multiple");
    m_editor.m_vecStates[0].bSelected = true;
    m_helper.SetTranslation(OxaVec3(9, 9, 9));
    EXPECT_EQ(m_editor.m_strInfoText, "Multiple");
    EXPECT_EQ(m_editor.m_strDetailText, "Select a single vertex to see its values.");

    m_editor.m_pSkin = nullptr;
    m_helper.SetTranslation(OxaVec3(8, 8, 8));
    EXPECT_EQ(m_editor.m_strInfoText, "Invalid selection");
    EXPECT_EQ(m_editor.m_strDetailText, "Missing mesh");
    ExpectNear(m_editor.m_vecLiveMove, OxaVec3(5, 6, 8)); // the move is still stored
}

TEST_F(EditHelper, AWhiteVertexPrintsItsPackedColour)
{
    m_skin.Vertex(1).in_vColor = 0xffffffffu;
    m_editor.m_vecStates[0].bSelected = false;
    m_editor.PlaceEditHelper(&m_helper);
    m_helper.SetTranslation(OxaVec3(4, 2, 0));
    EXPECT_NE(m_editor.m_strDetailText.find("color: ffffffff\n"), std::string::npos) << m_editor.m_strDetailText;
}

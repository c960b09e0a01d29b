// The display list of the view: adding (order, warnings, cameras framed), removing and detaching objects,
// enumerating them, the selection change of the vertex tool, and the window size.
#include "DisplaySystemTestKit.h"
#include "ScriptedNode.h"
#include "TestDisplayObject.h"
#include "forces/EditHelper.h"
#include "model/TreeModel.h"
#include "nodes/core/VertexEditor.h"
#include "tree_window/3d_display_system/PickFramebuffer.h"

namespace
{
// Answers true to IsSceneObject, so adding one prints no warning. The tests use the plain base
// class where the warning itself, or its absence, is the subject.
class CSceneTestObject : public CTestDisplayObject
{
    public:
        using CTestDisplayObject::CTestDisplayObject;
        bool IsSceneObject() override { return true; }
};

// Adds nothing to the base but a suite name. Unlike a fixture with its own TearDown, it does not
// reset the model's m_pEditNode, so a test that sets that pointer has to clear it itself.
class DisplaySystemObjects : public CDisplaySystemTest
{
};
} // namespace

// The list grows in steps: first alone, then handle in front of it. Adding first again changes
// nothing, since an object is listed once. While loading, the order of arrival is kept, so the
// loaded handle goes to the end.
TEST_F(DisplaySystemObjects, HandleObjectsGoFirstExceptWhileADocumentLoads)
{
    CSceneTestObject first("first");
    CSceneTestObject handle("handle");
    CSceneTestObject loadedHandle("loaded handle");
    handle.m_bHandle = loadedHandle.m_bHandle = true;
    m_view.AddObject(&first);
    m_view.AddObject(&handle);
    m_view.AddObject(&first);
    m_sysApp.m_bLoading = true;
    m_view.AddObject(&loadedHandle);
    EXPECT_EQ(m_view.m_vecDisplayObjects, (std::vector<OxaDisplayObject*>{&handle, &first, &loadedHandle}));
    EXPECT_TRUE(m_sysApp.GetPrints().empty());
    EXPECT_TRUE(m_view.m_bExtentsDirty);
}

TEST_F(DisplaySystemObjects, AnObjectThatIsNoSceneObjectIsKeptWithAWarning)
{
    CTestDisplayObject plain("plain 'one'");
    m_view.AddObject(&plain);
    EXPECT_EQ(m_view.m_vecDisplayObjects, (std::vector<OxaDisplayObject*>{&plain}));
    // The whole text is compared, including the closing flush. The quotes inside the object's name
    // come through unchanged.
    EXPECT_EQ(m_sysApp.GetPrintedText(), "<warning>Test Tree - Object 'plain 'one'' does not support 3D rendering, "
                                         "but it has been added to the renderer.\n<flush>");

    // Not while a document loads or an undo record is applied.
    m_sysApp.Clear();
    // The two exceptions are tried one at a time, with the loading flag lowered before the
    // restoring flag is raised, so each has to silence the warning by itself. The objects are
    // still added, which brings the list to three.
    CTestDisplayObject loaded("loaded");
    CTestDisplayObject restored("restored");
    m_sysApp.m_bLoading = true;
    m_view.AddObject(&loaded);
    m_sysApp.m_bLoading = false;
    m_sysApp.m_bRestoring = true;
    m_view.AddObject(&restored);
    EXPECT_TRUE(m_sysApp.GetPrints().empty());
    EXPECT_EQ(m_view.m_vecDisplayObjects.size(), 3u);
}

// The camera is framed while it is being added, on the box of the objects in the scene. The
// recorded box equals the first object's box exactly, so the camera itself does not widen it.
TEST_F(DisplaySystemObjects, AnAddedCameraFramesTheSceneAlongXWithZUp)
{
    CSceneTestObject object("object");
    object.SetBoundingBox(OxaBox(OxaVec3(-1, -2, 0), OxaVec3(1, 2, 5)));
    m_view.AddObject(&object);
    CRecordingCamera camera("Camera");
    m_view.AddObject(&camera);
    ASSERT_EQ(camera.m_vecFramings.size(), 1u);
    const SRecordedFraming& framing = camera.m_vecFramings[0];
    EXPECT_EQ(framing.m_box.m_vecMin, OxaVec3(-1, -2, 0));
    EXPECT_EQ(framing.m_box.m_vecMax, OxaVec3(1, 2, 5));
    EXPECT_EQ(framing.m_vecDirection, OxaVec3(1, 0, 0));
    EXPECT_EQ(framing.m_vecUp, OxaVec3(0, 0, 1));
    EXPECT_EQ(framing.m_fMargin, 1.0f);

    // Adding a camera during loading must leave it as it is, without a framing.
    CRecordingCamera loadedCamera("Loaded Camera");
    m_sysApp.m_bLoading = true;
    m_view.AddObject(&loadedCamera);
    EXPECT_TRUE(loadedCamera.m_vecFramings.empty());
}

TEST_F(DisplaySystemObjects, RemovingAnObjectForgetsEveryReferenceToIt)
{
    CSceneTestObject object("object");
    CSceneTestObject other("other");
    // The list is filled directly because AddObject would refuse the second entry of the same
    // object. One RemoveObject takes out the first match alone, which leaves other and the later
    // entry.
    m_view.m_vecDisplayObjects = {&object, &other, &object};
    m_view.m_pHoverObject = &object;
    m_view.m_nodeManipulator.m_bDragging = true;
    m_view.RemoveObject(&object);
    EXPECT_EQ(m_view.m_vecDisplayObjects, (std::vector<OxaDisplayObject*>{&other, &object}));
    EXPECT_EQ(m_view.m_pHoverObject, nullptr);
    EXPECT_TRUE(m_view.m_nodeManipulator.m_bDragging); // not the node under edit

    // An object that is not listed only costs the other steps.
    m_view.RemoveObject(&object);
    // The call before this one removed the second entry; this one finds none and must leave the
    // rest of the list as it was.
    m_view.RemoveObject(&object);
    EXPECT_EQ(m_view.m_vecDisplayObjects, (std::vector<OxaDisplayObject*>{&other}));
}

TEST_F(DisplaySystemObjects, RemovingANodeDropsItsManipulatorHandles)
{
    CScriptedNode node("node");
    CScriptedNode other("other");
    CNodeManipulator& manipulator = m_view.m_nodeManipulator;
    // Builds a handle list with the given owners, in order. The other fields keep their defaults,
    // since the removal is judged here by the owner.
    const auto handlesOf = [](std::initializer_list<CNode*> owners) {
        std::vector<SManipulatorHandle> vecHandles;
        for (CNode* pOwner : owners)
            vecHandles.emplace_back().m_pOwner = pOwner;
        return vecHandles;
    };
    // Another node's handle stays; the current handle may have pointed into the list and goes.
    manipulator.m_vecHandles = handlesOf({&node, &other, &node});
    // This handle belongs to the node that stays. Removing the first and third entries still moves
    // it from index 1 to 0, so the old address no longer names it; the pointer is cleared and the
    // drag ends with it.
    manipulator.m_pCurrentHandle = &manipulator.m_vecHandles[1];
    manipulator.m_bDragging = true;
    m_view.RemoveObject(&node);
    ASSERT_EQ(manipulator.m_vecHandles.size(), 1u);
    EXPECT_EQ(manipulator.m_vecHandles[0].m_pOwner, &other);
    EXPECT_EQ(manipulator.m_pCurrentHandle, nullptr);
    EXPECT_FALSE(manipulator.m_bDragging);

    // A node without handles leaves a drag of a fixed handle alone.
    manipulator.m_pCurrentHandle = &manipulator.m_hBendPoint;
    manipulator.m_bDragging = true;
    m_view.RemoveObject(&node);
    EXPECT_EQ(manipulator.m_pCurrentHandle, &manipulator.m_hBendPoint);
    EXPECT_TRUE(manipulator.m_bDragging);

    // The node under edit drops the drag and every handle.
    CTreeModel& model = m_owner.GetModel();
    manipulator.m_vecHandles = handlesOf({&node, &other});
    // For the node under edit ownership does not matter: the handle of the other node goes as
    // well, and so does the drag of the fixed handle.
    model.m_pEditNode = &other;
    m_view.RemoveObject(&other);
    // The nodes are locals, and the model outlives them.
    model.m_pEditNode = nullptr;
    EXPECT_FALSE(manipulator.m_bDragging);
    EXPECT_EQ(manipulator.m_pCurrentHandle, nullptr);
    EXPECT_TRUE(manipulator.m_vecHandles.empty());
}

// The two pick results are cleared together when the overlay pick names the detached object, even
// though m_pPickedObject points to a different one.
TEST_F(DisplaySystemObjects, DetachingTheLastPickedObjectClearsBothPickResults)
{
    CSceneTestObject object("object");
    CSceneTestObject other("other");
    m_view.m_vecDisplayObjects = {&object, &other};
    m_view.m_pPickedObject = &other;
    g_sOverlayPick.m_pObject = &object;
    m_view.DetachObject(&object);
    EXPECT_EQ(m_view.m_pPickedObject, nullptr);
    EXPECT_EQ(g_sOverlayPick.m_pObject, nullptr);
    EXPECT_EQ(m_view.m_vecDisplayObjects, (std::vector<OxaDisplayObject*>{&other}));

    m_view.m_pPickedObject = &other;
    // The overlay pick is null by now and the object is no longer listed, so this second detach
    // has no reason to touch the picked object.
    m_view.DetachObject(&object);
    EXPECT_EQ(m_view.m_pPickedObject, &other);
}

// The caller's vector is extended, not replaced: entries already in it stay in front, so a caller
// that wants just the view's objects must pass an empty one.
TEST_F(DisplaySystemObjects, GetObjectsAppendsTheListInOrder)
{
    CSceneTestObject a("a");
    CSceneTestObject b("b");
    CSceneTestObject existing("existing");
    m_view.m_vecDisplayObjects = {&a, &b};
    std::vector<OxaDisplayObject*> vecObjects = {&existing};
    m_view.GetObjects(vecObjects);
    EXPECT_EQ(vecObjects, (std::vector<OxaDisplayObject*>{&existing, &a, &b}));
}

// The editor is attached to the helper first, so the null found afterwards is the work of
// OnSelectionChanged.
TEST_F(DisplaySystemObjects, WithoutAVertexToolTheSelectionChangeDetachesTheMover)
{
    CEditHelper helper;
    CVertexEditor editor;
    helper.SetVertexEditor(&editor);
    m_view.m_nodeManipulator.m_pEditHelper = &helper;
    m_view.OnSelectionChanged();
    EXPECT_EQ(helper.GetVertexEditor(), nullptr);
}

TEST_F(DisplaySystemObjects, ResizeKeepsTheWindowSizeAndAFiniteAspect)
{
    m_view.Resize(300, 200);
    EXPECT_EQ(m_view.m_nWidth, 300);
    EXPECT_EQ(m_view.m_nHeight, 200);
    EXPECT_DOUBLE_EQ(m_view.m_dAspect, 1.5);
    // A height of 0 is stored as given, but the aspect becomes 1.0 instead of the result of a
    // division by zero.
    m_view.Resize(300, 0);
    EXPECT_EQ(m_view.m_nHeight, 0);
    EXPECT_EQ(m_view.m_dAspect, 1.0);
}

// The framebuffer record is global and shared by the views, so the end of one view invalidates it
// without regard to m_pOwner; another view can then not go on using a stale one.
TEST_F(DisplaySystemObjects, AViewGoingAwayMarksTheSharedPickFramebufferStale)
{
    CViewTestOwner owner;
    // Held by pointer so that the test decides when the view is destroyed. Its owner is declared
    // before it and so outlives it.
    auto pView = std::make_unique<C3dDisplaySystem>(&owner, &owner.GetModel());
    g_sPickFramebuffer.m_bValid = true;
    g_sPickFramebuffer.m_pOwner = &m_view; // made for another view: it goes stale all the same
    pView.reset();
    EXPECT_FALSE(g_sPickFramebuffer.m_bValid);
    // Puts the global record back to its defaults, so that no later test finds m_pOwner pointing
    // to this fixture's view.
    g_sPickFramebuffer = SPickFramebuffer();
}

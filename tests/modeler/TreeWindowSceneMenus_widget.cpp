// The tree window's scene-object menus, context menu and asset drops as a user meets them: names and lists of the
// scene-object menus, selection through menu entries (also of an object deleted while its menu was open), the
// pending-selection menu, the two forms of the context menu, and drops of the asset panes' payloads and of
// foreign drags on the view.
#include "MenuScript.h"
#include "RecordingSysApp.h"
#include "ScriptedNode.h"
#include "asset_panes/AssetDragPayload.h"
#include "assets/Assets.h"
#include "forces/CollisionObject.h"
#include "forces/ForceObject.h"
#include "forces/GeoCapture.h"
#include "forces/Projector.h"
#include "forces/SceneCamera.h"
#include "generators/Generator.h"
#include "model/SceneFactories.h"
#include "model/TreeModel.h"
#include "nodes/core/Node.h"
#include "nodes/core/NodeManipulator.h"
#include "oxacommon/OxaMultiProperty.h"
#include "oxacommon/OxaProperty.h"
#include "tree_window/3d_display_system/Projection.h"
#include "tree_window/TreeWindow.h"

#include <QDropEvent>
#include <QMimeData>
#include <functional>
#include <gtest/gtest.h>

using namespace menu_script;

namespace
{
// Deselect-all reaches the model, and the window is the active display system, as in the application.
class CSceneSysApp : public CRecordingSysApp
{
    public:
        // Covers what the tests below need from a deselect-all: the scene objects that are
        // property containers, then the generators, which the model keeps in a list of their own.
        // A display object of another type has no selection to set here and is passed over by the
        // failed cast.
        void SelectAll(bool bSelected) override
        {
            // The model is set in the fixture's constructor body, after the window member has been
            // built, so a call made while the window is being constructed finds null and has to
            // return quietly.
            if (m_pModel == nullptr)
                return;
            for (OxaDisplayObject* pObject : m_pModel->CollectSceneObjects())
                if (auto* pContainer = dynamic_cast<OxaPropertyContainer*>(pObject))
                    pContainer->SetSelected(bSelected);
            // Entries of the generator list may be null, hence the test before each call.
            for (CGenerator* pGenerator : m_pModel->m_vecGenerators)
                if (pGenerator != nullptr)
                    pGenerator->SetSelected(bSelected);
        }
        // Null until the fixture's constructor has run, like the model.
        OxaDisplaySystem* GetActiveDisplaySystem() override { return m_pDisplay; }
        CTreeModel* m_pModel = nullptr;
        OxaDisplaySystem* m_pDisplay = nullptr;
};

// A window that has a generation editor, so that the context menu offers "Add geometry".
class CEditorTreeWindow : public CTreeWindow
{
    public:
        bool HasGenerationEditor() const override { return true; }
};

// A node type that takes dropped materials itself.
class CMaterialNode : public CScriptedNode
{
    public:
        bool AcceptsDroppedMaterial() const override { return true; }
        void SetDroppedMaterial(int nMaterialId) override { m_nDropped = nMaterialId; }
        // -1 means that no material has arrived; a test that expects a drop to be refused checks
        // for this value.
        int m_nDropped = -1;
};

// A node type that places dropped materials on areas of its own, and records where.
class CAreaNode : public CMaterialNode
{
    public:
        void PlaceMaterialArea(int nArea, const OxaVec3& vecOrigin, const OxaVec3& vecDirection) override
        {
            // Areas are appended rather than overwritten, so a test that compares the whole vector
            // also notices a second, unwanted placement. Origin and direction keep the latest
            // call's values.
            m_vecAreas.push_back(nArea);
            m_vecOrigin = vecOrigin;
            m_vecDirection = vecDirection;
        }
        std::vector<int> m_vecAreas;
        OxaVec3 m_vecOrigin;
        OxaVec3 m_vecDirection;
};

// Node types that answer yes to the drop's two type questions.
class CMultiMaterialNode : public CScriptedNode
{
    public:
        CMultiMaterialNode() : CScriptedNode("multi-material") {}
        bool HandlesMultiMaterial() const override { return true; }
};
class CFullRefreshNode : public CScriptedNode
{
    public:
        CFullRefreshNode() : CScriptedNode("full refresh") {}
        bool NeedsFullRefresh() const override { return true; }
};

// The next pop-up menu to open, handed to the inspection and then closed.
void InspectNextMenu(const std::function<void(QMenu&)>& inspect, int nTries = 0)
{
    // The menu calls block in their own event loop, so the inspection must be queued before the
    // menu is opened; the timer then fires inside that loop. The inspection function is copied
    // into the lambda, but what it captures by reference must still exist when it runs, which
    // holds as long as the caller opens the menu in the same scope.
    QTimer::singleShot(0, [inspect, nTries] {
        auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (pMenu == nullptr)
        {
            // A menu may not be up at the first look, so the check queues itself again: tries 0 to
            // 200, 201 looks in total. After that it gives up without a failure of its own, so
            // callers have to check that their results were filled in.
            if (nTries < 200)
                InspectNextMenu(inspect, nTries + 1);
            return;
        }
        // The inspection comes first because the menu is still open and filled then. The close
        // ends the menu's event loop, without which the call that opened it would not return.
        inspect(*pMenu);
        pMenu->close();
    });
}

QMenu* SubMenu(const QMenu& menu, const QString& strTitle)
{
    // Null comes back both for a missing entry and for an entry that opens no sub-menu, so callers
    // test the result before they use it.
    QAction* pEntry = FindEntry(menu, strTitle);
    return pEntry != nullptr ? pEntry->menu() : nullptr;
}

bool HasEntry(const std::vector<std::string>& vecEntries, const std::string& strEntry)
{
    return std::find(vecEntries.begin(), vecEntries.end(), strEntry) != vecEntries.end();
}

class TreeWindowSceneMenusTest : public ::testing::Test
{
    protected:
        TreeWindowSceneMenusTest()
        {
            // Model() goes through m_window, so this cannot move into the initialiser of m_sysApp,
            // which is built before the window.
            m_sysApp.m_pModel = &Model();
            m_sysApp.m_pDisplay = &m_window;
        }
        CTreeModel& Model() { return m_window.GetTreeModel(); }
        // Triggers a menu entry of the window's slot with the data, as a chosen entry does.
        void Trigger(const char* szSlot, const QVariant& data)
        {
            // The signal passes no argument, so the data has to travel on the action that sends
            // it. The slot is named by text, which lets one helper serve every slot; a misspelt
            // name would fail at run time as a connection that does nothing.
            QAction action;
            action.setData(data);
            QObject::connect(&action, SIGNAL(triggered()), &m_window, szSlot);
            // Sender and receiver live in one thread, so the slot runs inside this call and is
            // finished before the local action is destroyed.
            action.trigger();
        }
        static QVariant Address(const void* p)
        {
            // The address travels as a plain 64-bit number, so the entry can outlive the object it
            // names. A null pointer becomes 0, which the selection slot takes as "select all".
            return QVariant::fromValue(static_cast<qulonglong>(reinterpret_cast<uintptr_t>(p)));
        }
        // Drops MIME data holding the bytes under the format at the middle of the view.
        void DropBytes(const QString& strFormat, const QByteArray& bytes)
        {
            // The event keeps only a pointer to this local data, which is enough because Drop is
            // called directly and returns before the data goes away.
            QMimeData data;
            data.setData(strFormat, bytes);
            QDropEvent event(QPointF(10.0, 10.0), Qt::MoveAction, &data, Qt::NoButton, Qt::NoModifier);
            m_window.Drop(&event);
        }
        int AddMask()
        {
            std::string strName = "Bark mask";
            const int nIndex = Model().GetAssets().AddMask(strName, -1);
            // Adding returns a position in the list, while payloads and properties carry the
            // asset's ID, so the ID is looked up through the position.
            return Model().GetAssets().m_asMasks[static_cast<size_t>(nIndex)].ID;
        }
        int AddMaterial()
        {
            std::string strName = "Bark";
            const int nIndex = Model().GetAssets().AddMaterial(strName, -1);
            return Model().GetAssets().m_asMaterials[static_cast<size_t>(nIndex)].ID;
        }
        std::vector<std::string> UndoLabels() const
        {
            // The labels keep the order of the recorded steps, so back() is the latest one.
            std::vector<std::string> vecLabels;
            for (const auto& step : m_sysApp.GetUndoSteps())
                vecLabels.push_back(step.m_strDescription);
            return vecLabels;
        }

        int AddMaterialWithAreas(const std::vector<std::string>& vecAreas)
        {
            const int nId = AddMaterial();
            CAssets::SMaterial* pMaterial = Model().GetAssets().FindMaterial(nId);
            // The position in this list is the area number that a node later receives: with "Bark"
            // and "Moss", Bark is 0 and Moss is 1.
            for (const std::string& strArea : vecAreas)
                pMaterial->UVAreas.push_back(SUVArea{strArea});
            return nId;
        }

        // Members are built from top to bottom and destroyed in reverse. The application object
        // and its scope therefore exist before the window is constructed and are still there while
        // it is torn down; moving the window further up would break both.
        CSceneSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CMultiMaterialNode m_multiMaterialType; // outlive the model's generators
        CFullRefreshNode m_fullRefreshType;
        CEditorTreeWindow m_window;
};
} // namespace

TEST_F(TreeWindowSceneMenusTest, NewSpheresTakeTheSmallestFreeNumberAndShowInTheView)
{
    CTreeModel& model = Model();
    m_window.SlotAddCollisionSphere();
    m_window.SlotAddCollisionSphere();
    ASSERT_EQ(model.m_vecCollisionObjects.size(), 2u);
    CCollisionObject* pFirst = model.m_vecCollisionObjects[0];
    CCollisionObject* pSecond = model.m_vecCollisionObjects[1];
    EXPECT_EQ(pFirst->GetName(), "Sphere 1");
    EXPECT_EQ(pSecond->GetName(), "Sphere 2");
    // Only the newest stays selected, at radius 5, and both are in the view.
    EXPECT_FALSE(pFirst->IsSelected());
    // Each add deselects what was selected before, so the first sphere lost the selection to the
    // second.
    EXPECT_TRUE(pSecond->IsSelected());
    OxaVec3 vecCentre, vecEnd;
    float fRadius = 0.0f;
    // Starts as the opposite of the expected answer, as the radius starts at 0, so the checks
    // below pass only if GetPrimitive really wrote its results.
    bool bCapsule = true;
    std::string strUserData;
    pSecond->GetPrimitive(vecCentre, fRadius, bCapsule, vecEnd, strUserData);
    EXPECT_FLOAT_EQ(fRadius, 5.0f);
    EXPECT_FALSE(bCapsule);
    const auto& vecShown = m_window.m_DisplaySystem.m_vecDisplayObjects;
    EXPECT_NE(std::find(vecShown.begin(), vecShown.end(), pSecond), vecShown.end());

    // The window is told first, so that it holds no pointer to the sphere when it is deleted, and
    // the model's list drops it before the delete for the same reason.
    m_window.ForgetObject(pFirst);
    model.m_vecCollisionObjects.erase(model.m_vecCollisionObjects.begin());
    delete pFirst;
    // "Sphere 2" is the one left. A number taken from the count would be 1 + 1 = 2 and repeat its
    // name; the smallest free number is 1.
    m_window.SlotAddCollisionSphere();
    EXPECT_EQ(model.m_vecCollisionObjects.back()->GetName(), "Sphere 1");
    // Capsules are numbered apart from spheres: two spheres exist at this point, yet the first
    // capsule gets number 1.
    m_window.SlotAddCollisionCapsule();
    EXPECT_EQ(model.m_vecCollisionObjects.back()->GetName(), "Capsule 1");
    // None of the four adds records an undo step.
    EXPECT_TRUE(UndoLabels().empty());
}

TEST_F(TreeWindowSceneMenusTest, TheForcesMenuListsForcesAndOffersSelectAllFromTwoOn)
{
    CTreeModel& model = Model();
    std::string strMesh = "Stone";
    model.GetAssets().AddMesh(strMesh, -1);
    {
        QMenu menu;
        m_window.FillForcesMenu(&menu);
        // In these lists a leading "[" marks an entry that opens a sub-menu and "-" is a
        // separator. Without a force there is nothing to toggle or list, so the add menu stands
        // alone.
        EXPECT_EQ(TopLevelEntries(menu), std::vector<std::string>{"[Add force"});
        // The kinds but Geometry, then the Geometry sub-menu with the library's meshes from code 11.
        QMenu* pAdd = SubMenu(menu, "Add force");
        ASSERT_NE(pAdd, nullptr);
        const std::vector<std::string> vecAdd = TopLevelEntries(*pAdd);
        EXPECT_EQ(vecAdd.front(), "Direction");
        EXPECT_FALSE(HasEntry(vecAdd, "Geometry"));
        EXPECT_EQ(vecAdd.back(), "[Geometry");
        QMenu* pGeometry = SubMenu(*pAdd, "Geometry");
        ASSERT_NE(pGeometry, nullptr);
        EXPECT_EQ(TopLevelEntries(*pGeometry),
                  (std::vector<std::string>{"From selected generators", "No specified mesh", "-", "Stone"}));
        EXPECT_FALSE(FindEntry(*pGeometry, "From selected generators")->isEnabled());
        // The entry's data is the code its slot will read. The library's first mesh gets 11, and
        // further meshes would need codes of their own above the fixed ones.
        EXPECT_EQ(FindEntry(*pGeometry, "Stone")->data().toInt(), 11);
    }
    CForceObject* pMagnet = CreateForceObject(&model, 1);
    pMagnet->SetName("Magnet");
    {
        QMenu menu;
        m_window.FillForcesMenu(&menu);
        // One force brings the toggle and its own entry but no "Select all", which would do the
        // same as that entry. The part after the tab is what Qt shows in the shortcut column.
        EXPECT_EQ(TopLevelEntries(menu),
                  (std::vector<std::string>{"[Add force", "Toggle visibility\t6", "-", "Magnet", "-"}));
    }
    CreateForceObject(&model, 3)->SetName("Twist");
    QMenu menu;
    m_window.FillForcesMenu(&menu);
    // The second force brings "Select all" with a separator of its own, and the names follow in
    // the order in which the forces were created.
    EXPECT_EQ(TopLevelEntries(menu), (std::vector<std::string>{"[Add force", "Toggle visibility\t6", "-", "Select all",
                                                               "-", "Magnet", "Twist", "-"}));
}

// An "Add force" entry whose data is no kind adds nothing.
TEST_F(TreeWindowSceneMenusTest, AnAddForceEntryWithoutAKindAddsNothing)
{
    // Text that is no number, a negative number and an empty variant. QVariant::toInt gives 0 for
    // the first and the last, so a slot that ignored the failed conversion would act on the code
    // 0.
    for (const QVariant& data : {QVariant(QStringLiteral("magnet")), QVariant(-1), QVariant()})
        Trigger(SLOT(SlotAddForce()), data);
    EXPECT_TRUE(Model().m_vecForces.empty());
    // The counter-check: with a real kind the same connection adds a force, so the empty list
    // above was not due to a slot that was never reached.
    Trigger(SLOT(SlotAddForce()), 1);
    EXPECT_EQ(Model().m_vecForces.size(), 1u);
}

TEST_F(TreeWindowSceneMenusTest, SelectionEntriesSelectTheirObjectAndIgnoreOneDeletedMeanwhile)
{
    CTreeModel& model = Model();
    CForceObject* pFirst = CreateForceObject(&model, 1);
    CForceObject* pSecond = CreateForceObject(&model, 2);
    Trigger(SLOT(SlotSelectForce()), Address(pFirst));
    EXPECT_TRUE(pFirst->IsSelected());
    EXPECT_FALSE(pSecond->IsSelected());
    // Address 0 selects every force, including the one that the previous trigger left deselected.
    Trigger(SLOT(SlotSelectForce()), Address(nullptr));
    EXPECT_TRUE(pFirst->IsSelected() && pSecond->IsSelected());

    // The entry of a force deleted while the menu was open does nothing (the address is not followed).
    const QVariant gone = Address(pSecond);
    model.m_vecForces.pop_back();
    m_window.ForgetObject(pSecond);
    delete pSecond;
    // With nothing selected, a stale entry that fell back to "select all" or to a neighbouring
    // force would show up in the check below.
    pFirst->SetSelected(false);
    Trigger(SLOT(SlotSelectForce()), gone);
    EXPECT_FALSE(pFirst->IsSelected());

    // A mesh helper's end point selects its start point with it.
    m_window.SlotAddGeoCapture();
    // One call creates two objects, a start and an end point, tied together through m_pBuddy.
    ASSERT_EQ(model.m_vecGeoCaptures.size(), 2u);
    CGeoCapture* pStart = model.m_vecGeoCaptures[0];
    CGeoCapture* pEnd = model.m_vecGeoCaptures[1];
    EXPECT_EQ(pStart->GetName(), "Mesh helper");
    EXPECT_EQ(pEnd->GetName(), "Mesh helper (end)");
    EXPECT_EQ(pStart->m_pBuddy, pEnd);
    // The end point is placed 6 units from the start; the tolerance allows for rounding in the
    // subtraction and the square root.
    EXPECT_NEAR((pEnd->GetTranslation() - pStart->GetTranslation()).Length(), 6.0f, 1e-4f);
    // New helpers arrive with the start point selected, so it is deselected first; otherwise the
    // last check would hold even if the slot ignored the partner.
    pStart->SetSelected(false);
    Trigger(SLOT(SlotSelectGeoCapture()), Address(pEnd));
    EXPECT_TRUE(pEnd->IsSelected());
    EXPECT_TRUE(pStart->IsSelected());
}

TEST_F(TreeWindowSceneMenusTest, ToggleCamerasShowsAllWhenAnyIsHiddenAndHidesAllOtherwise)
{
    CTreeModel& model = Model();
    m_window.SlotAddCameraPerspective();
    m_window.SlotAddCameraOrtho();
    ASSERT_EQ(model.m_vecSceneCameras.size(), 2u);
    EXPECT_EQ(model.m_vecSceneCameras[0]->GetName(), "Perspective camera");
    EXPECT_EQ(model.m_vecSceneCameras[1]->GetName(), "Orthographic camera");
    // Type 1 is the orthographic camera, so the slot set the property and not just the name.
    EXPECT_EQ(model.m_vecSceneCameras[1]->m_pType->GetClampedInt(), 1);
    // One hidden and one visible is the case that matters. Flipping each camera by itself would
    // show the first and hide the second; the toggle has to bring both to the same state.
    model.m_vecSceneCameras[0]->SetHidden(true);
    m_window.SlotToggleCameras();
    EXPECT_FALSE(model.m_vecSceneCameras[0]->IsHiddenOrConcealed());
    EXPECT_FALSE(model.m_vecSceneCameras[1]->IsHiddenOrConcealed());
    // Now none is hidden, so the same slot hides both.
    m_window.SlotToggleCameras();
    EXPECT_TRUE(model.m_vecSceneCameras[0]->IsHiddenOrConcealed());
    EXPECT_TRUE(model.m_vecSceneCameras[1]->IsHiddenOrConcealed());
}

TEST_F(TreeWindowSceneMenusTest, APendingGeneratorOffersTheGeometryForcesMadeFromIt)
{
    CTreeModel& model = Model();
    CGenerator* pRoot = model.FindRootGenerator();
    ASSERT_NE(pRoot, nullptr);
    // No force uses it: no menu, and the pending pick is gone.
    m_window.m_DisplaySystem.m_pPendingMenuObject = pRoot;
    auto pNoMenu = ScriptNextMenu({});
    m_window.ShowPendingSelectionMenu();
    // Gives the script's queued look for a menu time to run, so that "not opened" means that there
    // was nothing to find and not that nobody had looked yet.
    QTest::qWait(50);
    EXPECT_FALSE(pNoMenu->m_bOpened);
    EXPECT_EQ(m_window.m_DisplaySystem.m_pPendingMenuObject, nullptr);
    // Should a menu be open against expectation, it is closed here, so that the rest of the test
    // does not act on the wrong pop-up.
    for (QWidget* pPopup = QApplication::activePopupWidget(); pPopup != nullptr;
         pPopup = QApplication::activePopupWidget())
        pPopup->close();

    // The model's first force is one made from it; the next is not.
    CForceObject* pGeometry = CreateForceObject(&model, 6);
    pGeometry->SetName("Trunk shell");
    // The link from force to generator is this set of GUIDs, filled by hand here; the menu finds
    // its forces through it.
    pGeometry->m_setSourceGeneratorGuids.insert(pRoot->GetGuid());
    CreateForceObject(&model, 1)->SetName("Magnet");
    // Deselected first, so that the selection checked below can only come from the chosen entry.
    pGeometry->SetSelected(false);
    m_window.m_DisplaySystem.m_pPendingMenuObject = pRoot;
    auto pScript = ScriptNextMenu({"Force 'Trunk shell'"});
    m_window.ShowPendingSelectionMenu();
    ASSERT_TRUE(pScript->m_bOpened);
    // The generator's own entry, a separator and one force. "Magnet" is missing because its set
    // does not name the generator.
    ASSERT_EQ(pScript->m_vecEntries.size(), 3u);
    EXPECT_EQ(pScript->m_vecEntries[0], "Generator '" + pRoot->GetName() + "'");
    EXPECT_EQ(pScript->m_vecEntries[1], "-");
    EXPECT_EQ(pScript->m_vecEntries[2], "Force 'Trunk shell'");
    EXPECT_TRUE(pGeometry->IsSelected());
    EXPECT_EQ(m_window.m_DisplaySystem.m_pPendingMenuObject, nullptr);
}

// A force taken out of the model while the pending menu was open is not followed: its entry, now one past the
// list, changes no selection.
TEST_F(TreeWindowSceneMenusTest, APendingMenuEntryOfAForceRemovedMeanwhileSelectsNothing)
{
    CTreeModel& model = Model();
    CGenerator* pRoot = model.FindRootGenerator();
    ASSERT_NE(pRoot, nullptr);
    // Both forces name the root, so both are offered. "Bark shell" is created last and so sits at
    // index 1, which lets pop_back take out exactly this one later.
    CForceObject* pTrunk = CreateForceObject(&model, 6);
    pTrunk->SetName("Trunk shell");
    CForceObject* pBark = CreateForceObject(&model, 6);
    pBark->SetName("Bark shell");
    for (CForceObject* pForce : {pTrunk, pBark})
        pForce->m_setSourceGeneratorGuids.insert(pRoot->GetGuid());
    ASSERT_EQ(model.m_vecForces.size(), 2u);
    // The selection starts on the force that stays. A stale entry that cleared the selection, or
    // moved it to the wrong force, would change one of the two flags.
    pTrunk->SetSelected(true);
    pBark->SetSelected(false);
    bool bChosen = false;
    InspectNextMenu([&](QMenu& menu) {
        QAction* pEntry = FindEntry(menu, "Force 'Bark shell'");
        // Leaving early keeps bChosen false, so a missing entry shows up as a failed check after
        // the menu has closed instead of a crash inside it.
        if (pEntry == nullptr)
            return;
        // The force leaves the list but stays alive, so that a stale index would reach it.
        model.m_vecForces.pop_back();
        // The entry is chosen by keyboard as a user would do it, so the menu ends with a real
        // choice. Closing it would count as a dismissal and leave the path under test unused.
        menu.setActiveAction(pEntry);
        QTest::keyClick(&menu, Qt::Key_Return);
        bChosen = true;
    });
    m_window.m_DisplaySystem.m_pPendingMenuObject = pRoot;
    m_window.ShowPendingSelectionMenu();
    // Without this check the two below would also hold if the menu had never opened.
    EXPECT_TRUE(bChosen);
    EXPECT_FALSE(pBark->IsSelected());
    EXPECT_TRUE(pTrunk->IsSelected());
    // Having left the model's list, the force belongs to the test, which deletes it itself, again
    // after the window has let go of it.
    m_window.ForgetObject(pBark);
    delete pBark;
}

TEST_F(TreeWindowSceneMenusTest, TheLabelFormHoldsOnlyTheViewportEntries)
{
    // An empty script chooses nothing: it notes the entries and lets the menu go.
    auto pScript = ScriptNextMenu({});
    m_window.ShowContextMenu(true);
    ASSERT_TRUE(pScript->m_bOpened);
    ASSERT_FALSE(pScript->m_vecEntries.empty());
    EXPECT_EQ(pScript->m_vecEntries.front(), "Perspective");
    EXPECT_EQ(pScript->m_vecEntries.back(), "Disable background image");
    // No entry opens a sub-menu in this form, unlike in the full form, whose first entry does.
    for (const std::string& strEntry : pScript->m_vecEntries)
        EXPECT_NE(strEntry.front(), '[') << strEntry;
    EXPECT_TRUE(HasEntry(pScript->m_vecEntries, "Lock camera"));
}

TEST_F(TreeWindowSceneMenusTest, TheFullFormSelectsTheRootForAddGeometryEvenWhenDismissed)
{
    CTreeModel& model = Model();
    // The add-geometry entry and the selection of the root are checked for generator editing, so
    // the test stops here if the window starts in another mode.
    ASSERT_EQ(m_window.m_DisplaySystem.m_nodeManipulator.m_eEditMode, CNodeManipulator::c_nGeneratorEdit);
    CGenerator* pRoot = model.FindRootGenerator();
    ASSERT_NE(pRoot, nullptr);
    // Starts without the root selected, so that the selection found after the menu is the menu's
    // own doing.
    pRoot->SetSelected(false);
    std::string strMesh = "Stone";
    model.GetAssets().AddMesh(strMesh, -1);
    std::vector<std::string> vecTop, vecGeometry;
    // Collects text and data of each entry as "text=data". A separator has neither and becomes a
    // bare "=". The vectors are captured by reference and are filled by the time ShowContextMenu
    // returns.
    InspectNextMenu([&](QMenu& menu) {
        vecTop = TopLevelEntries(menu);
        if (QMenu* pForces = SubMenu(menu, "Add force"))
            if (QMenu* pGeometry = SubMenu(*pForces, "Geometry"))
                for (QAction* pAction : pGeometry->actions())
                    vecGeometry.push_back(pAction->text().toStdString() + "=" +
                                          pAction->data().toString().toStdString());
    });
    m_window.ShowContextMenu(false);
    ASSERT_FALSE(vecTop.empty());
    EXPECT_EQ(vecTop.front(), "[Add geometry");
    // The inspection chose nothing and closed the menu, yet the root stays selected: the selection
    // happens when the menu is built, not when an entry is chosen.
    EXPECT_TRUE(pRoot->IsSelected());
    // Code 6 is the kind that CreateForceObject takes for a Geometry force, and 11 is the first
    // mesh. Unlike the forces menu, this sub-menu has no "From selected generators" entry.
    EXPECT_EQ(vecGeometry, (std::vector<std::string>{"No specified mesh=6", "=", "Stone=11"}));
    for (const char* szEntry : {"[Add force", "[Add collision object", "[Add scene camera", "[Add projector",
                                "Add mesh helper", "[Select", "[Show", "[Render mode", "[Zoom", "[Window"})
        EXPECT_TRUE(HasEntry(vecTop, szEntry)) << szEntry;

    // With the root selected the title names the selection.
    InspectNextMenu([&](QMenu& menu) { vecTop = TopLevelEntries(menu); });
    // The first call left the root selected, and that is what changes the title here; the two
    // calls cannot be swapped.
    m_window.ShowContextMenu(false);
    EXPECT_EQ(vecTop.front(), "[Add geometry to selected");
}

TEST_F(TreeWindowSceneMenusTest, CameraDropEntriesAreMissingWhileTheViewLooksThroughACamera)
{
    C3dDisplaySystem& display = m_window.m_DisplaySystem;
    // Opens the label form and returns its entries. The list is complete on return because
    // ShowContextMenu comes back only after the inspection has closed the menu.
    const auto ViewportEntries = [&] {
        std::vector<std::string> vecEntries;
        InspectNextMenu([&](QMenu& menu) { vecEntries = TopLevelEntries(menu); });
        m_window.ShowContextMenu(true);
        return vecEntries;
    };
    ASSERT_EQ(display.m_apProjections[display.m_nCurrentViewport]->GetProjectionType(), 0);
    EXPECT_TRUE(HasEntry(ViewportEntries(), "Drop new perspective camera here"));
    // The wording of the drop entry follows the projection: type 0 offers a perspective camera,
    // type 1 an orthographic one.
    display.ChangeProjection(display.m_nCurrentViewport, 1);
    EXPECT_TRUE(HasEntry(ViewportEntries(), "Drop new orthographic camera here"));
    display.ChangeProjection(display.m_nCurrentViewport, 4);
    // Makes sure that the view really changed before missing entries are taken as proof.
    ASSERT_EQ(display.m_apProjections[display.m_nCurrentViewport]->GetProjectionType(), 4);
    const std::vector<std::string> vecCamera = ViewportEntries();
    EXPECT_FALSE(HasEntry(vecCamera, "Drop new perspective camera here"));
    EXPECT_FALSE(HasEntry(vecCamera, "Drop new orthographic camera here"));
}

TEST_F(TreeWindowSceneMenusTest, ProjectorAndMeshHelperMenusOfferToggleFromOneAndSelectAllFromTwo)
{
    CTreeModel& model = Model();
    // Builds a fresh menu for each call, because the fill functions append to the menu they are
    // given and a reused one would hold the entries of the earlier states too.
    const auto Entries = [&](bool bProjectors) {
        QMenu menu;
        if (bProjectors)
            m_window.AddProjectorMenu(&menu, false);
        else
            m_window.AddMeshHelperMenu(&menu, false);
        return TopLevelEntries(menu);
    };
    EXPECT_EQ(Entries(true), std::vector<std::string>{"[Add projector"});
    CreateProjector(&model, 0)->SetName("Disk light");
    EXPECT_EQ(Entries(true),
              (std::vector<std::string>{"[Add projector", "Toggle visibility\t9", "-", "Disk light", "-"}));
    CreateProjector(&model, 5)->SetName("Spot light");
    EXPECT_TRUE(HasEntry(Entries(true), "Select all"));
    // The pair of one mesh helper is listed once, by its start point; two pairs offer "Select all".
    m_window.SlotAddGeoCapture();
    // One pair is two objects in the model's list, which is enough for "Select all" although a
    // single name is listed.
    EXPECT_EQ(Entries(false), (std::vector<std::string>{"Add mesh helper", "Toggle visibility\t0", "-", "Select all",
                                                        "-", "Mesh helper", "-"}));
}

TEST_F(TreeWindowSceneMenusTest, AMaterialDropGoesToANodeThatTakesItAndNotToAForceOfAnotherKind)
{
    CTreeModel& model = Model();
    const int nMaterial = AddMaterial();
    CMaterialNode node;
    // The hover object is what a drop lands on. It is set by hand here instead of by moving the
    // pointer over the view.
    model.m_pHoverObject = &node;
    DropBytes(c_szAssetFormatMaterial, MakeAssetPayload(1, 0, nMaterial));
    EXPECT_EQ(node.m_nDropped, nMaterial);
    EXPECT_EQ(UndoLabels(), std::vector<std::string>{"dropped material"});
    // The drop clears the hover object, so each further drop in these tests has to set it again.
    // It also means that no pointer to the local node is left behind.
    EXPECT_EQ(model.m_pHoverObject, nullptr);
    EXPECT_TRUE(model.m_bRecomputePending);

    CForceObject* pMagnet = CreateForceObject(&model, 1);
    const int nBefore = pMagnet->m_pMeshMaterial->GetInt();
    model.m_pHoverObject = pMagnet;
    DropBytes(c_szAssetFormatMaterial, MakeAssetPayload(1, 0, nMaterial));
    EXPECT_EQ(pMagnet->m_pMeshMaterial->GetInt(), nBefore);
    // Still the one step from the node: a drop that changes nothing records no undo step.
    EXPECT_EQ(UndoLabels().size(), 1u);
    // A Geometry force takes it.
    CForceObject* pGeometry = CreateForceObject(&model, 6);
    model.m_pHoverObject = pGeometry;
    DropBytes(c_szAssetFormatMaterial, MakeAssetPayload(1, 0, nMaterial));
    EXPECT_EQ(pGeometry->m_pMeshMaterial->GetInt(), nMaterial);
    EXPECT_EQ(UndoLabels().back(), "dropped material");
}

TEST_F(TreeWindowSceneMenusTest, AMaskOnAGeneratorIsAddedWithoutTheRecomputeTail)
{
    CTreeModel& model = Model();
    const int nMask = AddMask();
    CGenerator* pRoot = model.FindRootGenerator();
    ASSERT_NE(pRoot, nullptr);
    ASSERT_NE(pRoot->m_pMasks, nullptr);
    const int nEntries = pRoot->m_pMasks->GetEntryCount();
    // Cleared before the drop, so that a recompute started by it would be visible in the check
    // below.
    model.m_bBuffersDirty = false;
    model.m_pHoverObject = pRoot;
    DropBytes(c_szAssetFormatMask, MakeAssetPayload(4, 0, nMask));
    ASSERT_EQ(pRoot->m_pMasks->GetEntryCount(), nEntries + 1);
    // The list grew from nEntries to nEntries + 1, so the new entry is at index nEntries, and its
    // first property holds the mask's ID.
    EXPECT_EQ(pRoot->m_pMasks->GetEntryProperties(nEntries).front()->GetInt(), nMask);
    EXPECT_EQ(UndoLabels(), std::vector<std::string>{"dropped mask"});
    EXPECT_FALSE(model.m_bBuffersDirty);
    EXPECT_EQ(model.m_pHoverObject, nullptr);
}

TEST_F(TreeWindowSceneMenusTest, AMeshOnEmptySpaceOffersAGeometryForce)
{
    CTreeModel& model = Model();
    std::string strMesh = "Stone";
    const int nIndex = model.GetAssets().AddMesh(strMesh, -1);
    const int nMesh = model.GetAssets().m_asMeshes[static_cast<size_t>(nIndex)].ID;
    auto pScript = ScriptNextMenu({});
    // The payload carries kind, row and asset ID. The kinds in this file are 1 for a material, 2
    // for a mesh, 3 for a displacement map and 4 for a mask.
    DropBytes(c_szAssetFormatMesh, MakeAssetPayload(2, nIndex, nMesh));
    ASSERT_TRUE(pScript->m_bOpened);
    EXPECT_EQ(pScript->m_vecEntries, (std::vector<std::string>{"Add geometry force to the scene", "Cancel"}));
    // The menu was left without a choice, and the drop by itself adds no force.
    EXPECT_TRUE(model.m_vecForces.empty());

    // A collision sphere under the pointer takes no mesh: the drop counts as one on empty space.
    m_window.SlotAddCollisionSphere();
    ASSERT_FALSE(model.m_vecCollisionObjects.empty());
    model.m_pHoverObject = model.m_vecCollisionObjects.back();
    // A script serves one menu, so the second drop needs a new one.
    pScript = ScriptNextMenu({});
    DropBytes(c_szAssetFormatMesh, MakeAssetPayload(2, nIndex, nMesh));
    ASSERT_TRUE(pScript->m_bOpened);
    EXPECT_EQ(pScript->m_vecEntries, (std::vector<std::string>{"Add geometry force to the scene", "Cancel"}));
    EXPECT_TRUE(model.m_vecForces.empty());
}

TEST_F(TreeWindowSceneMenusTest, EveryDropRecordsThePickRayAndForeignOrBrokenPayloadsChangeNothing)
{
    CTreeModel& model = Model();
    const int nMask = AddMask();
    CGenerator* pRoot = model.FindRootGenerator();
    const int nEntries = pRoot->m_pMasks->GetEntryCount();
    std::vector<SAssetEntry> vecMeshes;
    // The list is read for its length: rows run from 0 to size - 1, so size itself is the first
    // row that does not exist.
    model.GetAssets().GetMeshNames(vecMeshes);
    struct SCase
    {
            const char* m_szWhat;
            QString m_strFormat;
            QByteArray m_bytes;
    };
    // Each case breaks one thing about the payload: its format, its kind, its row, its ID or its
    // length. The text in front names the case in the failure messages.
    const SCase aCases[] = {
        {"a foreign format", QStringLiteral("text/plain"), MakeAssetPayload(4, 0, nMask)},
        {"a kind other than its format's", c_szAssetFormatMask, MakeAssetPayload(1, 0, nMask)},
        {"a mesh row past the list", c_szAssetFormatMesh,
         MakeAssetPayload(2, static_cast<int>(vecMeshes.size()), nMask)},
        {"an asset the library does not hold", c_szAssetFormatMask, MakeAssetPayload(4, 0, nMask + 100)},
        {"a payload of another length", c_szAssetFormatMask, MakeAssetPayload(4, 0, nMask).left(11)},
    };
    for (const SCase& sCase : aCases)
    {
        // A value that the drop must overwrite. Without resetting it in each round, the ray left
        // by the previous case would satisfy the check.
        m_window.m_vecPickNear = OxaVec3(1.0f, 2.0f, 3.0f);
        model.m_pHoverObject = pRoot;
        auto pScript = ScriptNextMenu({});
        DropBytes(sCase.m_strFormat, sCase.m_bytes);
        // Lets the script's queued look for a menu run before "not opened" is read.
        QTest::qWait(5);
        EXPECT_FALSE(pScript->m_bOpened) << sCase.m_szWhat;
        for (QWidget* pPopup = QApplication::activePopupWidget(); pPopup != nullptr;
             pPopup = QApplication::activePopupWidget())
            pPopup->close();
        // The root is under the pointer and would take a valid mask, so an unchanged count shows
        // that the payload was turned down and not that there was no target.
        EXPECT_EQ(pRoot->m_pMasks->GetEntryCount(), nEntries) << sCase.m_szWhat;
        EXPECT_TRUE(UndoLabels().empty()) << sCase.m_szWhat;
        EXPECT_EQ(model.m_pHoverObject, nullptr) << sCase.m_szWhat;
        // The view has no camera record to unproject with: the fallback ray, with the warning.
        EXPECT_EQ(m_window.m_vecPickNear, OxaVec3(0.0f, -10.0f, 0.0f)) << sCase.m_szWhat;
        EXPECT_EQ(m_window.m_vecPickFar, OxaVec3(0.0f, 10.0f, 0.0f)) << sCase.m_szWhat;
    }
    EXPECT_NE(m_sysApp.GetPrintedText().find("<warning> Failed to compute automatic force location\n"),
              std::string::npos);
    // A material the library does not hold reaches no node.
    CMaterialNode node;
    model.m_pHoverObject = &node;
    // The only material held is the one just added, so its ID plus 100 belongs to none.
    DropBytes(c_szAssetFormatMaterial, MakeAssetPayload(1, 0, AddMaterial() + 100));
    EXPECT_EQ(node.m_nDropped, -1);
    EXPECT_TRUE(UndoLabels().empty());
}

// In node editing a material dropped on a node that takes areas asks which area when the material has any: the
// chosen area, or the whole map when cancelled or when there is none to choose, placed along the pick ray.
TEST_F(TreeWindowSceneMenusTest, AMaterialDropInNodeEditingAsksForTheUVAreaOnlyWhenThereAreAny)
{
    CTreeModel& model = Model();
    const int nAreas = AddMaterialWithAreas({"Bark", "Moss"});
    const int nPlain = AddMaterial();
    CAreaNode node;
    // Mode 1 is node editing and mode 0, used at the end, generator editing; the area question
    // belongs to the first.
    m_window.m_DisplaySystem.m_nodeManipulator.m_eEditMode = 1;
    struct SCase
    {
            const char* m_szWhat;
            int m_nMaterial;
            QStringList m_listChoice;
            bool m_bMenu;
            int m_nArea;
    };
    // Areas count from 0, so "Moss" is 1, and -10 stands for the whole map. Cancelling gives -10
    // as well: the drop still goes ahead, just without a particular area. The plain material's
    // script holds a choice that is never used, since no menu may open.
    const SCase aCases[] = {
        {"an area chosen", nAreas, {QStringLiteral("Moss")}, true, 1},
        {"the whole map chosen", nAreas, {QStringLiteral("Whole map")}, true, -10},
        {"the menu cancelled", nAreas, {}, true, -10},
        {"a material without areas", nPlain, {QStringLiteral("Whole map")}, false, -10},
    };
    for (const SCase& sCase : aCases)
    {
        node.m_vecAreas.clear();
        model.m_pHoverObject = &node;
        auto pScript = ScriptNextMenu(sCase.m_listChoice);
        DropBytes(c_szAssetFormatMaterial, MakeAssetPayload(1, 0, sCase.m_nMaterial));
        QTest::qWait(5);
        for (QWidget* pPopup = QApplication::activePopupWidget(); pPopup != nullptr;
             pPopup = QApplication::activePopupWidget())
            pPopup->close();
        EXPECT_EQ(pScript->m_bOpened, sCase.m_bMenu) << sCase.m_szWhat;
        if (sCase.m_bMenu)
        {
            // "Whole map" comes first, so an area's place in the menu is one more than the number
            // passed to the node.
            EXPECT_EQ(pScript->m_vecEntries, (std::vector<std::string>{"Whole map", "Bark", "Moss"}))
                << sCase.m_szWhat;
        }
        // Comparing the whole vector asks for exactly one placement with this number.
        EXPECT_EQ(node.m_vecAreas, std::vector<int>{sCase.m_nArea}) << sCase.m_szWhat;
        // The material itself reaches the node in every case, also when the menu is cancelled.
        EXPECT_EQ(node.m_nDropped, sCase.m_nMaterial) << sCase.m_szWhat;
        // The fallback ray from (0, -10, 0) to (0, 10, 0), its direction of unit length.
        EXPECT_EQ(node.m_vecOrigin, OxaVec3(0.0f, -10.0f, 0.0f)) << sCase.m_szWhat;
        // The ray's difference is (0, 20, 0) with length 20, and divided by it gives (0, 1, 0).
        EXPECT_EQ(node.m_vecDirection, OxaVec3(0.0f, 1.0f, 0.0f)) << sCase.m_szWhat;
    }
    // A pick ray of no length gives the area no direction rather than one of undefined numbers.
    node.m_vecAreas.clear();
    model.m_pHoverObject = &node;
    // ApplyAssetDrop is called directly further down because Drop records a new pick ray first and
    // would overwrite these equal points.
    m_window.m_vecPickNear = m_window.m_vecPickFar = OxaVec3(1.0f, 2.0f, 3.0f);
    SAssetDrop sDrop;
    sDrop.m_nKind = 1;
    sDrop.m_nAssetId = nPlain;
    m_window.ApplyAssetDrop(sDrop);
    EXPECT_EQ(node.m_vecAreas, std::vector<int>{-10});
    EXPECT_EQ(node.m_vecOrigin, OxaVec3(1.0f, 2.0f, 3.0f));
    // Near minus far is (0, 0, 0) with length 0. Dividing by that would give NaN, so the direction
    // has to stay zero.
    EXPECT_EQ(node.m_vecDirection, OxaVec3(0.0f, 0.0f, 0.0f));
    // This call did not pass through Drop, so the pointer to the local node is cleared by hand.
    model.m_pHoverObject = nullptr;

    // Generator editing places no area.
    node.m_vecAreas.clear();
    m_window.m_DisplaySystem.m_nodeManipulator.m_eEditMode = 0;
    model.m_pHoverObject = &node;
    auto pScript = ScriptNextMenu({});
    // The material does have areas, so it is the edit mode that keeps the menu from opening.
    DropBytes(c_szAssetFormatMaterial, MakeAssetPayload(1, 0, nAreas));
    QTest::qWait(5);
    EXPECT_FALSE(pScript->m_bOpened);
    EXPECT_TRUE(node.m_vecAreas.empty());
}

// A material on a generator records its undo step, but a type that assigns its materials itself records none; after any drop, generators of a type that recomputes
// from scratch are recomputed in full, the others not.
TEST_F(TreeWindowSceneMenusTest, AMaterialOnAGeneratorGoesToTheShownSlotAndFullRefreshTypesRecompute)
{
    CTreeModel& model = Model();
    const int nMaterial = AddMaterial();
    // The template comes back as const while CreateGenerator takes a plain pointer, hence the
    // cast.
    CGenerator* pSpine = CreateGenerator(&model, const_cast<CNode*>(model.GetNodeTemplate("Spine")));
    ASSERT_NE(pSpine, nullptr);
    LinkGenerators(&model, model.FindRootGenerator(), pSpine);
    // These two use the fixture's own node types, which must outlive the generators made from
    // them.
    CGenerator* pRefresh = CreateGenerator(&model, &m_fullRefreshType);
    CGenerator* pMulti = CreateGenerator(&model, &m_multiMaterialType);
    // Creating and linking may have set these flags, so they are cleared to make sure that what is
    // found later comes from the drop.
    for (CGenerator* pGenerator : model.m_vecGenerators)
    {
        pGenerator->m_bNeedsCompute = false;
        pGenerator->m_bFullRefill = false;
    }

    model.m_nCurrentMaterialSlot = 1;
    model.m_pHoverObject = pSpine;
    DropBytes(c_szAssetFormatMaterial, MakeAssetPayload(1, 0, nMaterial));
    EXPECT_EQ(UndoLabels(), std::vector<std::string>{"dropped material"});
    // The material landed on the spine, not on this generator: the full recompute depends on the
    // type and reaches generators that were no target.
    EXPECT_TRUE(pRefresh->m_bNeedsCompute);
    EXPECT_TRUE(pRefresh->m_bFullRefill);
    EXPECT_FALSE(model.FindRootGenerator()->m_bFullRefill);

    // Drops the recorded steps of the first half, so that an empty list below speaks for the
    // second drop alone.
    m_sysApp.Clear();
    model.m_bRecomputePending = false;
    model.m_pHoverObject = pMulti;
    DropBytes(c_szAssetFormatMaterial, MakeAssetPayload(1, 0, nMaterial));
    EXPECT_TRUE(UndoLabels().empty()) << "the type assigns the material itself";
    // No undo step does not mean that nothing happened: the drop on this type still asks for a
    // recompute.
    EXPECT_TRUE(model.m_bRecomputePending);
}

// A displacement map on a generator goes, while a node is under edit, to the displacement property of the shown
// material slot, for the generator with its undo step; without a node under edit or with no slot shown, nowhere.
TEST_F(TreeWindowSceneMenusTest, ADisplacementOnAGeneratorGoesToTheShownSlotsDisplacement)
{
    CTreeModel& model = Model();
    std::string strName = "Bumps";
    const int nIndex = model.GetAssets().AddRoughness(strName, -1);
    const int nMap = model.GetAssets().m_asRoughness[static_cast<size_t>(nIndex)].ID;
    CGenerator* pSpine = CreateGenerator(&model, const_cast<CNode*>(model.GetNodeTemplate("Spine")));
    ASSERT_NE(pSpine, nullptr);
    // Two displacement sources on one generator. With slot 1 shown the drop has to reach the
    // cap's, and the branch's is there to show that no other slot is touched.
    OxaProperty* pCap = pSpine->FindProperty("Displacement:Cap:Source");
    OxaProperty* pBranch = pSpine->FindProperty("Displacement:Branch:Source");
    ASSERT_NE(pCap, nullptr);
    ASSERT_NE(pBranch, nullptr);
    const int nBranchBefore = pBranch->GetInt();
    model.m_nCurrentMaterialSlot = 1;
    // The same drop twice, first with no node under edit and then with the generator's own
    // template. One undo label after both rounds means that the first one did nothing.
    for (CNode* pEdit : {static_cast<CNode*>(nullptr), pSpine->m_pTemplateNode})
    {
        model.m_pEditNode = pEdit;
        model.m_pHoverObject = pSpine;
        DropBytes(c_szAssetFormatRoughness, MakeAssetPayload(3, 0, nMap));
    }
    EXPECT_EQ(pCap->GetInt(), nMap);
    EXPECT_EQ(pBranch->GetInt(), nBranchBefore);
    EXPECT_EQ(UndoLabels(), std::vector<std::string>{"dropped displacement"}) << "none without a node under edit";

    // A node under edit that holds its own value of the slot gives it up, with an undo step of its own before the
    // generator's; every step is a plain one.
    std::string strOther = "Ridges";
    const int nOther = model.GetAssets().m_asRoughness[static_cast<size_t>(model.GetAssets().AddRoughness(strOther, -1))].ID;
    CNode* pEdited = pSpine->m_pTemplateNode;
    model.m_pEditNode = nullptr;
    model.m_pHoverObject = pEdited;
    model.m_nCurrentMaterialSlot = 1;
    // Dropped on the node itself, to give it a value of its own for the slot. This is preparation,
    // so its undo step is cleared on the next line.
    DropBytes(c_szAssetFormatRoughness, MakeAssetPayload(3, 0, nOther));
    m_sysApp.Clear();
    model.m_pEditNode = pEdited;
    model.m_pHoverObject = pSpine;
    model.m_bBuffersDirty = false;
    DropBytes(c_szAssetFormatRoughness, MakeAssetPayload(3, 0, nMap));
    EXPECT_TRUE(model.m_bBuffersDirty) << "the generator recomputes";
    const auto vecSteps = m_sysApp.GetUndoSteps();
    ASSERT_EQ(vecSteps.size(), 2u);
    // The node's step comes first because its own value is given up before the generator's is set.
    EXPECT_EQ(vecSteps[0].m_pObject, pEdited);
    EXPECT_EQ(vecSteps[1].m_pObject, pSpine);
    for (const auto& step : vecSteps)
    {
        EXPECT_EQ(step.m_strDescription, "dropped displacement");
        EXPECT_FALSE(step.m_bFlag);
    }
    EXPECT_EQ(pCap->GetInt(), nMap);
    model.m_pEditNode = nullptr;

    // Puts the cap back to another value than nMap and reads it again, since the property may
    // clamp what it is given; otherwise a drop that wrongly went through would leave no trace.
    pCap->SetClampedInt(0);
    const int nCapBefore = pCap->GetInt();
    m_sysApp.Clear();
    model.m_nCurrentMaterialSlot = -1;
    model.m_pHoverObject = pSpine;
    DropBytes(c_szAssetFormatRoughness, MakeAssetPayload(3, 0, nMap));
    EXPECT_EQ(pCap->GetInt(), nCapBefore);
    EXPECT_TRUE(UndoLabels().empty());
    model.m_pEditNode = nullptr;
}

// New projectors and mesh helpers arrive selected, the others deselected: the projector, and of a helper pair its
// start point only.
TEST_F(TreeWindowSceneMenusTest, NewProjectorsAndMeshHelpersArriveSelected)
{
    CTreeModel& model = Model();
    Trigger(SLOT(SlotAddProjector()), 0);
    ASSERT_EQ(model.m_vecProjectors.size(), 1u);
    EXPECT_TRUE(model.m_vecProjectors[0]->IsSelected());
    Trigger(SLOT(SlotAddGeoCapture()), 0);
    ASSERT_EQ(model.m_vecGeoCaptures.size(), 2u);
    // Type 0 is the start point, so the comparison expects true for it and false for the end
    // point.
    for (CGeoCapture* pCapture : model.m_vecGeoCaptures)
        EXPECT_EQ(pCapture->IsSelected(), pCapture->m_eType == 0) << pCapture->GetName();
    // Adding the helper took the selection away from the projector, which was selected until then.
    EXPECT_FALSE(model.m_vecProjectors[0]->IsSelected());
    // A camera dropped from the view arrives selected alone.
    m_window.SlotDropCamera();
    ASSERT_FALSE(model.m_vecSceneCameras.empty());
    EXPECT_TRUE(model.m_vecSceneCameras.back()->IsSelected());
    for (CGeoCapture* pCapture : model.m_vecGeoCaptures)
        EXPECT_FALSE(pCapture->IsSelected()) << pCapture->GetName();
}

// The context menu's zoom to the selection is offered while something is selected.
TEST_F(TreeWindowSceneMenusTest, ZoomToTheSelectionIsEnabledWithASelection)
{
    CForceObject* pMagnet = CreateForceObject(&Model(), 1);
    pMagnet->SetSelected(true);
    // Two flags, so that a missing entry and a disabled one can be told apart when the test fails.
    bool bFound = false;
    bool bEnabled = false;
    InspectNextMenu([&](QMenu& menu) {
        if (QMenu* pZoom = SubMenu(menu, "Zoom"))
            if (QAction* pSelected = FindEntry(*pZoom, "Selected"))
            {
                bFound = true;
                bEnabled = pSelected->isEnabled();
            }
    });
    // Blocks until the inspection has closed the menu, so both flags are final afterwards.
    m_window.ShowContextMenu(false);
    EXPECT_TRUE(bFound);
    EXPECT_TRUE(bEnabled);
}

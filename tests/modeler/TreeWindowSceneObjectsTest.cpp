// The tree window's view and the model's scene lists: an opened file's forces, collision objects, projectors and
// scene cameras join the view, and deletion, undo, paste, a new object and closing keep the two in step.
#include "tree_window/TreeWindow.h"
#include "ModelFolderSysApp.h"
#include "TempFolder.h"
#include "forces/CollisionObject.h"
#include "forces/ForceObject.h"
#include "forces/Projector.h"
#include "forces/SceneCamera.h"
#include "model/SceneFactories.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaXMLInterface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace
{
class CSceneViewSysApp : public CModelFolderSysApp
{
    public:
        CTreeDocument* GetActiveTreeDocument() override { return m_pWindow; }
        OxaDisplaySystem* GetActiveDisplaySystem() override { return m_pWindow; }
        // Undo steps go to the active document, as in the program.
        void SaveUndoState(OxaSandboxIcon* pObject, const char* szDescription, bool bFlag) override
        {
            OxaSysApp::SaveUndoState(pObject, szDescription, bFlag);
        }
        CTreeWindow* m_pWindow = nullptr;
};

class TreeWindowSceneObjects : public ::testing::Test
{
    protected:
        void TearDown() override { m_sysApp.m_pWindow = nullptr; }

        static std::vector<OxaDisplayObject*> ViewObjects(CTreeWindow& window)
        {
            std::vector<OxaDisplayObject*> vecObjects;
            window.GetDisplayObjects(vecObjects);
            return vecObjects;
        }
        // Every scene object of the model is in the view once, and the view holds no other object of those kinds.
        static void ExpectViewMatchesModel(CTreeWindow& window, size_t nExpected, const char* szStep)
        {
            const std::vector<OxaDisplayObject*> vecModel = window.GetModel().CollectSceneObjects();
            EXPECT_EQ(vecModel.size(), nExpected) << szStep;
            const std::vector<OxaDisplayObject*> vecView = ViewObjects(window);
            for (OxaDisplayObject* pObject : vecModel)
                EXPECT_EQ(std::count(vecView.begin(), vecView.end(), pObject), 1) << szStep;
            const size_t nSceneEntries =
                std::count_if(vecView.begin(), vecView.end(), [](OxaDisplayObject* pObject) {
                    return dynamic_cast<CForceObject*>(pObject) != nullptr ||
                           dynamic_cast<CCollisionObject*>(pObject) != nullptr ||
                           dynamic_cast<CProjector*>(pObject) != nullptr ||
                           dynamic_cast<CSceneCamera*>(pObject) != nullptr;
                });
            EXPECT_EQ(nSceneEntries, nExpected) << szStep;
        }

        CSceneViewSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CTempFolder m_folder;
};
} // namespace

TEST_F(TreeWindowSceneObjects, OpenedDeletedRestoredPastedCreatedAndClosed)
{
    const std::string strPath = m_folder.FilePathUtf8("scene.gvm");
    {
        CTreeWindow source;
        m_sysApp.m_pWindow = &source;
        source.AddDisplayObject(&source.GetModel());
        CTreeModel& model = source.GetModel();
        CreateForceObject(&model, 0);
        CreateForceObject(&model, 1);
        CreateCollisionObject(&model)->SetPrimitive(true, 2.0f, OxaVec3(0, 0, 0), OxaVec3(0, 10, 0));
        CreateProjector(&model, 0);
        CreateSceneCamera(&model);
        // A command's new object joins its window's view at once.
        ExpectViewMatchesModel(source, 5, "created");
        ASSERT_TRUE(source.SaveModelFile(strPath)) << m_sysApp.GetPrintedText();
        m_sysApp.m_pWindow = nullptr;
    }

    auto pWindow = std::make_unique<CTreeWindow>();
    CTreeWindow& window = *pWindow;
    m_sysApp.m_pWindow = &window;
    window.AddDisplayObject(&window.GetModel());
    ASSERT_TRUE(window.OpenModelFile(strPath, false)) << m_sysApp.GetPrintedText();
    CTreeModel& model = window.GetModel();
    ASSERT_EQ(model.m_vecForces.size(), 2u);
    ASSERT_EQ(model.m_vecCollisionObjects.size(), 1u);
    ASSERT_EQ(model.m_vecProjectors.size(), 1u);
    ASSERT_EQ(model.m_vecSceneCameras.size(), 1u);
    ExpectViewMatchesModel(window, 5, "opened");

    // Deleting a force takes it out of the view; undo brings the force back into it.
    CForceObject* pDeleted = model.m_vecForces[0];
    ASSERT_TRUE(model.DeleteObjects({pDeleted}, true));
    ExpectViewMatchesModel(window, 4, "deleted");
    ASSERT_TRUE(window.Undo()) << m_sysApp.GetPrintedText();
    ExpectViewMatchesModel(window, 5, "undone");

    // A pasted copy of a force joins the view.
    model.SelectAll(false);
    model.m_vecForces[1]->SetSelected(true);
    OxaMasterXMLInterface xml;
    ASSERT_TRUE(window.CopySelection(&xml, false));
    ASSERT_TRUE(window.PasteObjects(&xml)) << m_sysApp.GetPrintedText();
    ASSERT_EQ(model.m_vecForces.size(), 3u);
    ExpectViewMatchesModel(window, 6, "pasted");

    // Undoing the paste drops the copy from the view again; a scene camera made now joins it.
    ASSERT_TRUE(window.Undo());
    ExpectViewMatchesModel(window, 5, "paste undone");
    CreateSceneCamera(&model);
    ExpectViewMatchesModel(window, 6, "camera created");

    // Opening the file again replaces every scene object, in the view too.
    ASSERT_TRUE(window.OpenModelFile(strPath, false));
    ExpectViewMatchesModel(window, 5, "opened again");

    // Closing leaves the view nothing that points at the model's objects (the address checker sees every use).
    m_sysApp.m_pWindow = nullptr;
    pWindow.reset();
}

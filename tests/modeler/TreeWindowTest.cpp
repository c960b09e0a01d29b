// The tree window without a display: its window properties, view hooks and saved view state, and trees opened by
// a batch main window.
#include "tree_window/TreeWindow.h"
#include "ModelFileText.h"
#include "ModelFolderSysApp.h"
#include "TempFolder.h"
#include "forces/Axis.h"
#include "forces/EditHelper.h"
#include "generators/Generator.h"
#include "model/SceneFactories.h"
#include "nodes/StartNode/StartNode.h"
#include "oxacommon/OxaProperty.h"
#include "property_pane/ResolutionSelector.h"
#include "property_pane/SeasonSelector.h"
#include "render/Light.h"
#include "shell/mainwindow.h"
#include "wind/Fan.h"

#include <QDir>
#include <QFileInfo>
#include <QOpenGLContext>
#include <QSettings>
#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <set>

namespace
{
uint32_t PackedColor(uint32_t uiRed, uint32_t uiGreen, uint32_t uiBlue, uint32_t uiAlpha)
{
    return uiRed | uiGreen << 8 | uiBlue << 16 | uiAlpha << 24;
}

class CTreeWindowSysApp : public CModelFolderSysApp
{
    public:
        CTreeDocument* GetActiveTreeDocument() override { return m_pWindow; }
        OxaDisplaySystem* GetActiveDisplaySystem() override { return m_pWindow; }
        CTreeWindow* m_pWindow = nullptr;
};

// Counts the window's property actions.
class CActionCountingWindow : public CTreeWindow
{
    public:
        void OnPropertyAction(OxaProperty* pProperty) override { ++m_nActions; }
        int m_nActions = 0;
};

class TreeWindowTest : public ::testing::Test
{
    protected:
        void TearDown() override { m_sysApp.m_pWindow = nullptr; }

        OxaProperty& Property(CTreeWindow& window, const char* szName)
        {
            OxaProperty* pProperty = window.FindProperty(szName);
            EXPECT_NE(pProperty, nullptr) << szName;
            static OxaProperty s_missing;
            return pProperty != nullptr ? *pProperty : s_missing;
        }
        // The model and the window as the main window saves them.
        std::string Save(CTreeWindow& window, const char* szName)
        {
            m_sysApp.m_pWindow = &window;
            window.AddDisplayObject(&window.GetModel());
            const std::string strPath = m_folder.FilePathUtf8(szName);
            EXPECT_TRUE(window.SaveModelFile(strPath)) << m_sysApp.GetPrintedText();
            m_sysApp.m_pWindow = nullptr;
            return strPath;
        }
        bool Open(CTreeWindow& window, const std::string& strPath)
        {
            m_sysApp.m_pWindow = &window;
            window.AddDisplayObject(&window.GetModel());
            const bool bRead = window.OpenModelFile(strPath, false);
            m_sysApp.m_pWindow = nullptr;
            return bRead;
        }
        // The saved model changed by the caller, written back as a plain file.
        std::string Rewrite(const std::string& strFrom, const char* szTo,
                            const std::function<void(pugi::xml_node)>& fnChange)
        {
            pugi::xml_document document;
            EXPECT_TRUE(document.load_string(ReadModelFileText(strFrom).c_str()));
            fnChange(document.document_element().child("Window").child("Extra"));
            const std::string strPath = m_folder.FilePathUtf8(szTo);
            EXPECT_TRUE(document.save_file(strPath.c_str()));
            return strPath;
        }

        CTreeWindowSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CTempFolder m_folder;
};

TEST_F(TreeWindowTest, NewWindowHasItsPropertiesWithDefaultsClampsAndOrder)
{
    CTreeWindow window;
    ASSERT_EQ(window.m_vecProperties.size(), 109u);
    std::set<const OxaProperty*> setWindowProperties;
    for (int nId = 0; nId < 109; ++nId)
    {
        EXPECT_EQ(window.m_vecProperties[nId] == nullptr, nId >= 8 && nId <= 13) << nId;
        if (window.m_vecProperties[nId] != nullptr)
        {
            setWindowProperties.insert(window.m_vecProperties[nId]);
            EXPECT_TRUE(window.m_vecProperties[nId]->IsSaved()) << nId;
            EXPECT_EQ(window.m_vecProperties[nId]->IsReadOnly(), nId >= 54 && nId <= 58) << nId;
        }
    }
    std::vector<std::string> vecOrder;
    for (int i = 0; i < window.GetPropertyCount(); ++i)
        if (setWindowProperties.count(window.GetProperty(i)) != 0)
            vecOrder.push_back(window.GetProperty(i)->GetName());
    ASSERT_EQ(vecOrder.size(), 103u);
    EXPECT_EQ(vecOrder.front(), "Viewport:Layout");
    EXPECT_EQ(vecOrder[21], "Viewport:Reset to defaults");
    EXPECT_EQ(vecOrder.back(), "Force debug:Enabled");
    EXPECT_EQ(window.m_vecProperties[33]->GetName(), "Frustum:Manual far clipping plane");

    EXPECT_EQ(Property(window, "Viewport:Background:Color").GetValueWord(), PackedColor(111, 126, 142, 255));
    EXPECT_EQ(Property(window, "Viewport:Label color").GetValueWord(), PackedColor(255, 255, 255, 89));
    EXPECT_EQ(Property(window, "Viewport:Grid lines color").GetValueWord(), PackedColor(0, 0, 0, 28));
    EXPECT_EQ(Property(window, "Screenshot Assist:Seed").GetInt(), 42);
    EXPECT_FLOAT_EQ(Property(window, "Screenshot Assist:Variations:Chance").GetFloat(), 1.0f);
    EXPECT_FLOAT_EQ(Property(window, "General Rendering:Alpha test value").GetFloat(), 0.333f);
    EXPECT_EQ(Property(window, "General Rendering:Anisotropic filtering").GetInt(), 4);
    EXPECT_EQ(Property(window, "Viewport:Show labels").GetInt(), 1);
    EXPECT_TRUE(Property(window, "Viewport:Show overlay").GetClampedBool());
    EXPECT_FALSE(Property(window, "Viewport:Report vertices").GetClampedBool());
    std::vector<std::string> vecItems;
    std::vector<int> vecValues;
    Property(window, "Viewport:Background:Style").GetComboLists(vecItems, vecValues);
    ASSERT_EQ(vecItems.size(), 6u);
    EXPECT_EQ(vecItems.back(), "Spherical panorama");

    // Integers read clamped, reals are limited when set.
    const struct
    {
            const char* m_szName;
            double m_dSet;
            double m_dRead;
    } aClamps[] = {
        {"Screenshot Safe Frame:Width", 5000, 4096},
        {"Screenshot Safe Frame:Height", 3, 16},
        {"Viewport:Grid spacing", 0, 1},
        {"Frustum:Manual far clipping plane", 0.05, 0.1001},
        {"Viewport:Background:Panorama Adjustments:Rotation", 720, 720},
        {"Viewport:Background:Panorama Adjustments:Brightness", 5, 1},
        {"Manipulator:Size scale", 0.01, 0.05},
        {"Frustum:Fog exponent", -2, 0},
    };
    for (const auto& clamp : aClamps)
    {
        OxaProperty& property = Property(window, clamp.m_szName);
        if (property.GetType() == OxaProperty::eTypeInteger)
        {
            property.SetInt(static_cast<int>(clamp.m_dSet));
            EXPECT_EQ(property.GetClampedInt(), static_cast<int>(clamp.m_dRead)) << clamp.m_szName;
        }
        else
        {
            property.SetAsFloat(clamp.m_dSet);
            EXPECT_NEAR(property.GetFloat(), clamp.m_dRead, 1e-6) << clamp.m_szName;
        }
    }

    EXPECT_EQ(window.GetName(), "New Grovanith");
    EXPECT_EQ(window.GetClassName(), "Tree Window");
    EXPECT_EQ(window.GetClassGuid(), SGuid::FromHalves(0x4bb1a274c6a2b3bfull, 0x29262db216f07182ull));
    EXPECT_EQ(window.m_DemoCamera.GetName(), "Demo camera");
    EXPECT_LE(window.m_DemoCamera.m_nRandomIndex, 9998u);
    EXPECT_TRUE(window.SetName("Renamed"));
    EXPECT_EQ(window.GetName(), "Renamed");
    EXPECT_EQ(window.m_nRestoreExtras, 32);
    EXPECT_TRUE(window.m_bRestoreLowDetailNav);
    EXPECT_FALSE(window.m_bRestoreInteractiveDegradation);

    // The view shows the model's light, wind object and axis and the edit helper, which it knows as its own.
    std::vector<OxaDisplayObject*> vecObjects;
    window.GetDisplayObjects(vecObjects);
    CTreeModel& model = window.GetModel();
    for (OxaDisplayObject* pObject :
         {static_cast<OxaDisplayObject*>(model.m_pLight), static_cast<OxaDisplayObject*>(model.m_pFan),
          static_cast<OxaDisplayObject*>(model.m_pAxis), static_cast<OxaDisplayObject*>(window.m_pEditHelper)})
        EXPECT_NE(std::find(vecObjects.begin(), vecObjects.end(), pObject), vecObjects.end());
    EXPECT_EQ(window.m_pEditHelper->GetName(), "Edit Helper");
    EXPECT_EQ(m_sysApp.GetPrintedText(), "");
    EXPECT_EQ(window.GetNodeManipulator()->m_pEditHelper, window.m_pEditHelper);
}

TEST_F(TreeWindowTest, TwoWindowsAreIndependentAndOneOutlivesTheOther)
{
    auto pFirst = std::make_unique<CTreeWindow>();
    CTreeWindow second;
    EXPECT_NE(&pFirst->GetModel(), &second.GetModel());
    EXPECT_NE(pFirst->m_pEditHelper, second.m_pEditHelper);
    ASSERT_NE(pFirst->m_pSeasonSelector, nullptr);
    EXPECT_NE(pFirst->m_pSeasonSelector, second.m_pSeasonSelector);
    EXPECT_NE(pFirst->m_pResolutionSelector, second.m_pResolutionSelector);
    Property(*pFirst, "Viewport:Grid spacing").SetInt(25);
    pFirst->Resize(300, 100);
    EXPECT_EQ(Property(second, "Viewport:Grid spacing").GetInt(), 10);
    EXPECT_EQ(second.m_nWidth, 1);

    pFirst.reset();
    Property(second, "Viewport:Grid spacing").SetInt(30);
    EXPECT_EQ(Property(second, "Viewport:Grid spacing").GetClampedInt(), 30);
    second.Resize(200, 100);
    EXPECT_DOUBLE_EQ(second.m_DisplaySystem.m_dAspect, 2.0);
    std::vector<OxaDisplayObject*> vecObjects;
    second.GetDisplayObjects(vecObjects);
    EXPECT_EQ(vecObjects.size(), 4u);
}

TEST_F(TreeWindowTest, HooksResizeActionsAndViewColors)
{
    CActionCountingWindow window;
    window.Resize(640, 0);
    EXPECT_EQ(window.m_nWidth, 640);
    EXPECT_EQ(window.m_nHeight, 0);
    EXPECT_DOUBLE_EQ(window.m_DisplaySystem.m_dAspect, 1.0);
    int nWidth = 0;
    int nHeight = 0;
    window.GetSize(nWidth, nHeight);
    EXPECT_EQ(nWidth, 640);
    window.Resize(640, 480);
    EXPECT_DOUBLE_EQ(window.m_DisplaySystem.m_dAspect, 640.0 / 480.0);
    EXPECT_EQ(window.m_DisplaySystem.m_nHeight, 480);

    // Reading a property applies the construction's changes: the container starts clean.
    Property(window, "Viewport:Show grid").GetInt();
    ASSERT_FALSE(window.IsDirty());
    EXPECT_TRUE(window.IsActionProperty(window.m_vecProperties[CTreeWindow::WP_RESET_TO_DEFAULTS]));
    EXPECT_TRUE(window.IsActionProperty(window.m_vecProperties[CTreeWindow::WP_UPDATE_AUTOMATIC_PLANES]));
    EXPECT_FALSE(window.IsActionProperty(&Property(window, "Viewport:Show grid")));
    EXPECT_FALSE(window.IsActionProperty(nullptr));
    Property(window, "Viewport:Reset to defaults").SetInt(1);
    EXPECT_EQ(window.m_nActions, 1);
    EXPECT_FALSE(window.IsDirty());
    Property(window, "Viewport:Show grid").SetInt(0);
    EXPECT_EQ(window.m_nActions, 1);
    EXPECT_TRUE(window.IsDirty());

    window.m_DisplaySystem.m_colSeparator = OxaVec3(1.0f, 0.0f, 0.2f);
    window.ResetViewColors();
    EXPECT_EQ(window.m_DisplaySystem.m_colSeparator, OxaVec3(0.5f, 0.5f, 0.5f));

    // Without a view there is nothing to shape, and nothing to release.
    window.SetViewCursor(Qt::SizeAllCursor);
    window.ReleaseViewGraphics();
    EXPECT_EQ(window.m_DisplaySystem.m_uiDisplayList, 0u);
}

TEST_F(TreeWindowTest, WindowPropertiesAndViewStateTravelWithTheModelFile)
{
    CTreeWindow window;
    const struct
    {
            const char* m_szName;
            double m_dValue;
    } aChanges[] = {
        {"Viewport:Layout", 1},
        {"Viewport:Show labels", 2},
        {"Viewport:Show overlay", 0},
        {"Viewport:Grid:Line style", 2},
        {"Viewport:Grid:Translation snap spacing", 0.25},
        {"Viewport:Grid spacing", 12},
        {"Viewport:Lightmap view %", 0.6},
        {"Viewport:Background:Style", 5},
        {"Viewport:Background:Panorama Adjustments:Rotation", 720},
        {"General Rendering:Level of detail", 0},
        {"General Rendering:Transparency", 3},
        {"General Rendering:Render States:Point size", 7.5},
        {"Manipulator:Mode", 3},
        {"Frustum:Manual far clipping plane", 250},
        {"Frustum:Fog start", -0.5},
        {"Hover:X", 33},
        {"Screenshot Safe Frame:Width", 2048},
        {"Screenshot Assist:Seed", 7},
        {"User Shader Constant 2:W", -3.5},
        {"Force debug:Enabled", 1},
    };
    for (const auto& change : aChanges)
    {
        OxaProperty& property = Property(window, change.m_szName);
        if (property.GetType() == OxaProperty::eTypeReal)
            property.SetAsFloat(change.m_dValue);
        else
            property.SetInt(static_cast<int>(change.m_dValue));
    }
    Property(window, "Viewport:Background:Color").SetColor(0.1f, 0.2f, 0.3f, 1.0f);
    window.m_bRestoreLowDetailNav = false;
    window.m_bRestoreInteractiveDegradation = true;
    window.m_nRestoreExtras = 96;
    const std::string strPath = Save(window, "window.gvm");

    CTreeWindow reopened;
    ASSERT_TRUE(Open(reopened, strPath)) << m_sysApp.GetPrintedText();
    for (const auto& change : aChanges)
        EXPECT_EQ(Property(reopened, change.m_szName).GetValueWord(), Property(window, change.m_szName).GetValueWord())
            << change.m_szName;
    EXPECT_EQ(Property(reopened, "Viewport:Background:Color").GetValueWord(),
              Property(window, "Viewport:Background:Color").GetValueWord());
    EXPECT_FALSE(reopened.m_bRestoreLowDetailNav);
    EXPECT_TRUE(reopened.m_bRestoreInteractiveDegradation);
    EXPECT_EQ(reopened.m_nRestoreExtras, 96);

    const std::string strText = ReadModelFileText(strPath);
    EXPECT_NE(strText.find("<Name>Hover:X</Name>"), std::string::npos);
    EXPECT_EQ(strText.find("Viewport:Reset to defaults"), std::string::npos);
    EXPECT_EQ(strText.find("Frustum:Update automatic planes now"), std::string::npos);
    EXPECT_NE(strText.find("<RestoreLowDetailNavState>false</RestoreLowDetailNavState>"), std::string::npos);
    EXPECT_NE(strText.find("<RestoreInteractiveDegradationState>true</RestoreInteractiveDegradationState>"),
              std::string::npos);
    EXPECT_NE(strText.find("<RestoreExtras>96</RestoreExtras>"), std::string::npos);

    // Missing elements keep what the window has; the flags read "true" in any case.
    const std::string strWithout = Rewrite(strPath, "without.gvm", [](pugi::xml_node extra) {
        extra.remove_child("RestoreLowDetailNavState");
        extra.remove_child("RestoreInteractiveDegradationState");
        extra.remove_child("RestoreExtras");
    });
    CTreeWindow kept;
    kept.m_bRestoreLowDetailNav = false;
    kept.m_bRestoreInteractiveDegradation = true;
    kept.m_nRestoreExtras = 7;
    ASSERT_TRUE(Open(kept, strWithout)) << m_sysApp.GetPrintedText();
    EXPECT_FALSE(kept.m_bRestoreLowDetailNav);
    EXPECT_TRUE(kept.m_bRestoreInteractiveDegradation);
    EXPECT_EQ(kept.m_nRestoreExtras, 7);

    const std::string strUpper = Rewrite(
        strPath, "upper.gvm", [](pugi::xml_node extra) { extra.child("RestoreLowDetailNavState").text().set("TRUE"); });
    CTreeWindow upper;
    ASSERT_TRUE(Open(upper, strUpper)) << m_sysApp.GetPrintedText();
    EXPECT_TRUE(upper.m_bRestoreLowDetailNav);
}

// A batch main window over a settings store of its own.
class BatchTreeWindowTest : public ::testing::Test
{
    protected:
        void SetUp() override
        {
            ASSERT_TRUE(m_folder.IsValid());
            ASSERT_TRUE(QDir(m_folder.Path()).mkpath("bin"));
            ASSERT_TRUE(QDir(m_folder.Path()).mkpath("settings"));
            ASSERT_TRUE(QDir(m_folder.Path()).mkpath("trees"));
            QSettings::setDefaultFormat(QSettings::IniFormat);
            QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_folder.FilePath("settings"));
            QSettings().clear();
            m_strCurrent = QDir::currentPath();
            MainWindow::SetApplicationDirOverride(m_folder.FilePathUtf8("bin"));
            m_pMainWindow = std::make_unique<MainWindow>(false, false);
        }
        void TearDown() override
        {
            m_pMainWindow.reset();
            MainWindow::SetApplicationDirOverride("");
            QDir::setCurrent(m_strCurrent);
            QSettings().clear();
            QSettings::setDefaultFormat(QSettings::NativeFormat);
        }
        // A model with a trunk below the root and a changed window property.
        std::string SaveSampleModel()
        {
            CTreeWindow window;
            window.AddDisplayObject(&window.GetModel());
            CTreeModel& model = window.GetModel();
            CGenerator* pRoot = model.m_pRootNode->GetGenerator();
            CGenerator* pTrunk = CreateGenerator(&model, model.GetNodeTemplate("Branch"));
            pTrunk->SetName("Trunk");
            LinkGenerators(&model, pRoot, pTrunk);
            window.FindProperty("Screenshot Assist:Seed")->SetInt(77);
            const std::string strPath = m_folder.FilePathUtf8("trees/sample.gvm");
            testing::internal::CaptureStdout();
            EXPECT_TRUE(window.SaveModelFile(strPath));
            testing::internal::GetCapturedStdout();
            return strPath;
        }

        CTempFolder m_folder;
        QString m_strCurrent;
        std::unique_ptr<MainWindow> m_pMainWindow;
};

TEST_F(BatchTreeWindowTest, OpensAModelWithoutWidgetsAndRemembersOnlyItsFolder)
{
    const std::string strPath = SaveSampleModel();
    QSettings().setValue("recentFileList", QStringList{"/elsewhere/a.gvm", QString::fromStdString(strPath)});
    MainWindow& main = *m_pMainWindow;
    main.LoadTreeFile(QString::fromStdString(strPath), false, false);
    CTreeWindow* pWindow = main.FindActiveTreeWindow(true);
    ASSERT_NE(pWindow, nullptr);
    ASSERT_EQ(pWindow->GetModel().m_vecGenerators.size(), 2u);
    EXPECT_EQ(pWindow->GetModel().m_vecGenerators[1]->GetName(), "Trunk");
    EXPECT_EQ(pWindow->FindProperty("Screenshot Assist:Seed")->GetInt(), 77);
    EXPECT_EQ(main.GetActiveTreeModel(true), &pWindow->GetModel());
    EXPECT_EQ(main.GetActiveTreeDocument(), pWindow);
    EXPECT_EQ(main.GetActiveDisplaySystem(), pWindow);
    EXPECT_EQ(pWindow->GetFilePath(), strPath);
    EXPECT_EQ(main.GetModelFilePath(&pWindow->GetModel()), strPath); // the exporters' question
    EXPECT_EQ(main.GetModelFilePath(nullptr), "");
    EXPECT_EQ(pWindow->m_pSeasonSelector, nullptr);
    EXPECT_EQ(pWindow->m_pResolutionSelector, nullptr);
    EXPECT_EQ(pWindow->m_pViewWidget, nullptr);
    EXPECT_EQ(QOpenGLContext::currentContext(), nullptr);
    EXPECT_FALSE(pWindow->m_bGraphicsReadyRequest);

    QSettings settings;
    const QString strFolder = QFileInfo(QString::fromStdString(strPath)).absolutePath();
    EXPECT_EQ(settings.allKeys(), (QStringList{"FilterDirectories/Grovanith Model Files (*.gvm)", "recentFileList"}));
    EXPECT_EQ(settings.value("FilterDirectories/Grovanith Model Files (*.gvm)").toString(), strFolder);
    EXPECT_EQ(settings.value("recentFileList").toStringList().size(), 2);

    // A file that is no model: the document says why, no window stays, the user's list is left alone.
    settings.clear();
    settings.setValue("recentFileList", QStringList{"/elsewhere/a.gvm", m_folder.FilePath("trees/notes.gvm")});
    m_folder.WriteFile("trees/notes.gvm", "just some notes\n");
    testing::internal::CaptureStdout();
    main.LoadTreeFile(m_folder.FilePath("trees/notes.gvm"), false, false);
    const std::string strOutput = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(strOutput.empty());
    EXPECT_EQ(main.FindActiveTreeWindow(true), nullptr);
    EXPECT_EQ(main.GetActiveTreeModel(true), nullptr);
    EXPECT_EQ(main.GetActiveTreeDocument(), nullptr);
    EXPECT_EQ(settings.allKeys(), QStringList{"recentFileList"});
    EXPECT_EQ(settings.value("recentFileList").toStringList().size(), 2);

    // As the start of a new tree: untitled, without a path, and no folder remembered.
    settings.clear();
    main.LoadTreeFile(QString::fromStdString(strPath), true, false);
    pWindow = main.FindActiveTreeWindow(true);
    ASSERT_NE(pWindow, nullptr);
    EXPECT_EQ(pWindow->GetName(), "New Grovanith");
    EXPECT_TRUE(pWindow->GetFilePath().empty());
    EXPECT_TRUE(settings.allKeys().isEmpty());

    // The export job now finds the tree it was given.
    testing::internal::CaptureStdout();
    main.ExportCommandLineTree(m_folder.FilePathUtf8("out.nothing"), "", false);
    EXPECT_EQ(testing::internal::GetCapturedStdout().find("Tree not loaded"), std::string::npos);
}

} // namespace

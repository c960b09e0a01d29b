// The render-mode menu as it lists the application's folder and the user's, and what choosing a mode changes.
#include "RecordingSysApp.h"
#include "model/TreeModel.h"
#include "tree_window/TreeWindow.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace
{
// Fills the render-mode menu from two temporary folders, one for the application and one for the
// user, and checks its entries and the effect of choosing one. The application's folder comes
// through an overridden query, the user's through an environment variable that is redirected while
// the fixture lives. Tests create empty files, let the window fill a menu and compare a flat text
// description of it. The last tests skip the menu and drive the window's slot directly, with and
// without an action as sender.
class CRenderModesSysApp : public CRecordingSysApp
{
    public:
        std::string GetRenderModesDir() override { return m_strFolder; }
        std::string m_strFolder;
};

// Points the user's application-data location at a folder of the test for its lifetime.
class CDataHome
{
    public:
        // The old value is read in the initialiser list, before the body overwrites it. Whether it
        // was set is kept separately, because an unset variable and an empty one both read as an
        // empty array.
        explicit CDataHome(const QString& strFolder)
            : m_aOld(qgetenv("XDG_DATA_HOME")), m_bHadOld(qEnvironmentVariableIsSet("XDG_DATA_HOME"))
        {
            qputenv("XDG_DATA_HOME", strFolder.toUtf8());
        }
        // A variable that did not exist before is removed again, as setting it to an empty value
        // would leave the environment changed for later tests.
        ~CDataHome()
        {
            if (m_bHadOld)
                qputenv("XDG_DATA_HOME", m_aOld);
            else
                qunsetenv("XDG_DATA_HOME");
        }

    private:
        QByteArray m_aOld;
        bool m_bHadOld;
};

// Creates the missing parent folders and an empty file, which is closed when the local object
// goes. A failed assertion leaves only this helper, so the calling test runs on with the failure
// recorded.
void Touch(const QString& strPath)
{
    QDir().mkpath(QFileInfo(strPath).absolutePath());
    QFile file(strPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << strPath.toStdString();
}

// The menu's entries in order: texts of actions, "-" for separators, "[title]" opening a sub-menu's entries and
// "]" closing them.
void Describe(const QMenu& menu, std::vector<std::string>& vecOut)
{
    // A sub-menu also appears as an action of its parent, so it has to be recognised before the
    // plain text case; its entries are then added in place by recursion.
    for (QAction* pAction : menu.actions())
    {
        if (pAction->isSeparator())
            vecOut.push_back("-");
        else if (QMenu* pSub = pAction->menu())
        {
            vecOut.push_back("[" + pSub->title().toStdString());
            Describe(*pSub, vecOut);
            vecOut.push_back("]");
        }
        else
            vecOut.push_back(pAction->text().toStdString());
    }
}

class TreeWindowRenderModeMenuTest : public ::testing::Test
{
    protected:
        void SetUp() override
        {
            ASSERT_TRUE(m_app.isValid() && m_home.isValid());
            m_sysApp.m_strFolder = (m_app.path() + "/render_modes/").toStdString();
            // The application's folder is made here so that it exists even if a test puts nothing
            // into it.
            QDir().mkpath(m_app.path() + "/render_modes");
        }
        QString AppFile(const QString& strName) const { return m_app.path() + "/render_modes/" + strName; }
        QString UserFolder() const
        {
            // On Linux Qt derives this location from XDG_DATA_HOME, so the path is right only
            // while the redirection is in force. It is asked for on each call and not stored.
            return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/render_modes/";
        }
        std::vector<std::string> Entries()
        {
            // Each call fills a new menu, so a test can add files and ask again without entries
            // from the first fill.
            QMenu menu;
            m_window.FillRenderModeMenu(&menu);
            std::vector<std::string> vecOut;
            Describe(menu, vecOut);
            return vecOut;
        }

        QTemporaryDir m_app;
        QTemporaryDir m_home;
        // Declared after the folder it points to, so on destruction the variable is restored
        // before the folder is removed. The window comes last and is gone before either.
        CDataHome m_dataHome{m_home.path()};
        CRenderModesSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CTreeWindow m_window;
};
} // namespace

TEST_F(TreeWindowRenderModeMenuTest, ApplicationFilesAreLabelledSortedAndTheFirstEightCarryTheirKeys)
{
    // Listed by name whatever order they were made in; "__Two_words" sorts first.
    for (const char* szName : {"h.fx", "g.fx", "f.fx", "e.fx", "d.fx", "c.fx", "b.fx", "a.fx", "__Two_words.fx",
                               "upper.FX", "Longer.fxx", "NoExtension"})
        Touch(AppFile(szName));
    Touch(AppFile("_Sub_folder/Inner_mode.fx"));

    // Labels lose the extension and show underscores as blanks, while the sub-menu title only
    // drops its leading one. The extension matches in either case, so "upper.FX" is listed;
    // "Longer.fxx" and "NoExtension" are not. Eight entries, "Two words" to "g", use up the keys
    // and "h" gets none.
    const std::vector<std::string> vecExpected = {
        "Two words\tCtrl+1", "a\tCtrl+2", "b\tCtrl+3", "c\tCtrl+4", "d\tCtrl+5", "e\tCtrl+6", "f\tCtrl+7",
        "g\tCtrl+8", "h", "upper", "-", "[Sub_folder", "Inner mode", "]"};
    EXPECT_EQ(Entries(), vecExpected);
}

TEST_F(TreeWindowRenderModeMenuTest, TheUsersModesFollowAfterASeparatorOnlyWhenThereAreAny)
{
    Touch(AppFile("Lit.fx"));
    QDir().mkpath(UserFolder());
    EXPECT_EQ(Entries(), (std::vector<std::string>{"Lit\tCtrl+1"})) << "an empty user folder adds no separator";

    Touch(UserFolder() + "Mine.fx");
    EXPECT_EQ(Entries(), (std::vector<std::string>{"Lit\tCtrl+1", "-", "Mine"})) << "the user's files get no keys";
}

TEST_F(TreeWindowRenderModeMenuTest, TheCurrentModeIsCheckedInBothFoldersAndCarriesItsRelativePath)
{
    Touch(AppFile("Deep/Same.fx"));
    Touch(UserFolder() + "Deep/Same.fx");
    Touch(AppFile("Other.fx"));
    // The same relative path exists in both folders, so it identifies two entries. The mode is set
    // before the menu is filled, because the check marks are made during filling.
    m_window.GetTreeModel().m_strRenderMode = "Deep/Same.fx";

    QMenu menu;
    m_window.FillRenderModeMenu(&menu);
    std::vector<QAction*> vecChecked;
    // The function calls itself for sub-menus, which needs a named std::function captured by
    // reference; a lambda held in auto could not refer to itself this way.
    std::function<void(QMenu&)> collect = [&](QMenu& m) {
        for (QAction* pAction : m.actions())
        {
            if (QMenu* pSub = pAction->menu())
                collect(*pSub);
            else if (pAction->isChecked())
                vecChecked.push_back(pAction);
        }
    };
    collect(menu);
    ASSERT_EQ(vecChecked.size(), 2u);
    // The label is shortened for display, so the action's data has to carry the folder and
    // extension that the model stores.
    for (QAction* pAction : vecChecked)
        EXPECT_EQ(pAction->data().toString(), QStringLiteral("Deep/Same.fx"));
}

TEST_F(TreeWindowRenderModeMenuTest, ChoosingAModeSetsItsFlagsFromTheNameAndReloadsTheShaders)
{
    CTreeModel& model = m_window.GetTreeModel();
    struct SCase
    {
        const char* m_szMode;
        bool m_bScribed;
        bool m_bLightmap;
    };
    const SCase aCases[] = {
        {"Folder/Show_LIGHTMAP.fx", false, true},
        {"Lit_Scribed.fx", true, false},
        {"Lit.fx", false, false},
    };
    for (const SCase& c : aCases)
    {
        // Must be worked out before the trigger changes the model. The second case leaves the
        // lightmap mode the first one set, so it counts as a change; the third finds it already
        // off and expects no recompute.
        const bool bLightmapChanges = c.m_bLightmap != model.m_bLightmapMode;
        // The flags are lowered in each pass, so one found raised afterwards was raised by this
        // choice.
        model.m_bShadersStale = false;
        model.m_bRecomputePending = false;
        model.m_bRebuildBuffers = false;
        QAction action(QString::fromUtf8(c.m_szMode));
        action.setData(QString::fromUtf8(c.m_szMode));
        // The slot learns the chosen mode from the action that sent the signal, so it has to be
        // reached through a connection. In the same thread it has finished by the time the trigger
        // returns.
        QObject::connect(&action, SIGNAL(triggered()), &m_window, SLOT(SlotSetRenderMode()));
        action.trigger();
        EXPECT_EQ(model.m_strRenderMode, c.m_szMode);
        EXPECT_EQ(model.m_bScribed, c.m_bScribed) << c.m_szMode;
        EXPECT_EQ(model.m_bLightmapMode, c.m_bLightmap) << c.m_szMode;
        EXPECT_TRUE(model.m_bShadersStale) << c.m_szMode;
        EXPECT_EQ(model.m_bRecomputePending, bLightmapChanges) << c.m_szMode;
        EXPECT_EQ(model.m_bRebuildBuffers, bLightmapChanges) << c.m_szMode;
    }
}

TEST_F(TreeWindowRenderModeMenuTest, WithoutAnActionSenderTheModeStays)
{
    m_window.GetTreeModel().m_strRenderMode = "Lit.fx";
    // Invoked by name and not through a signal, the slot has no sender to take a mode from and
    // must leave the current one alone.
    QMetaObject::invokeMethod(&m_window, "SlotSetRenderMode");
    EXPECT_EQ(m_window.GetTreeModel().m_strRenderMode, "Lit.fx");
}

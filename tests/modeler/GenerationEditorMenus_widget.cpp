// The generation editor's pop-up menus as they are built (never run): the selection menu's entries and their
// enabling for different selections, clipboards and forces, the background menu's variants and ticks, and the
// template entries of a template folder.
#include "GenerationEditorTestKit.h"
#include "MenuScript.h"
#include "TempFolder.h"

#include "forces/ForceObject.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/PropertySnapshot.h"
#include "oxacommon/SplineProperty.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSettings>

#include <algorithm>
#include <gtest/gtest.h>

namespace
{
using menu_script::TopLevelEntries;

// The entry at a path of texts (sub-menu titles, then the entry's text); null when the path leads nowhere.
QAction* EntryAt(const QMenu& menu, const QStringList& listPath)
{
    const QMenu* pLevel = &menu;
    QAction* pFound = nullptr;
    for (const QString& strText : listPath)
    {
        if (pLevel == nullptr)
            return nullptr;
        pFound = menu_script::FindEntry(*pLevel, strText);
        if (pFound == nullptr)
            return nullptr;
        pLevel = pFound->menu();
    }
    return pFound;
}

bool Contains(const std::vector<std::string>& vecEntries, const std::string& strEntry)
{
    return std::find(vecEntries.begin(), vecEntries.end(), strEntry) != vecEntries.end();
}

class GenerationEditorMenusTest : public ::testing::Test
{
    protected:
        GenerationEditorMenusTest()
        {
            QSettings::setDefaultFormat(QSettings::IniFormat);
            QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settings.Path());
            m_graph.Arrange(m_editor);
            m_host.Clear();
            // Another test may have left a copied property group: the menus start from an empty clipboard.
            g_strSettingsClipboardKind.clear();
        }
        ~GenerationEditorMenusTest() override
        {
            m_editor.SetModel(nullptr);
            g_xmlGeneratorClipboard.NewDocument("Empty", "");
            g_strSettingsClipboardKind.clear();
            CGenerationEditor::s_bShowAllNames = true;
            CGenerationEditor::s_bCompact = false;
            CGenerationEditor::s_bAutoOrient = true;
            CGenerationEditor::s_bLandscape = false;
            QSettings().clear();
            QSettings::setDefaultFormat(QSettings::NativeFormat);
        }
        CForceObject* GeometryForce(const char* szName)
        {
            CForceObject* pForce = CreateForceObject(&m_graph.m_model, CForceObject::eForceGeometry, false);
            pForce->SetName(szName);
            pForce->m_nSource = CForceObject::eMeshSourceGenerators;
            return pForce;
        }

        CTempFolder m_settings;
        CEditorHostSysApp m_host;
        CSysAppScope m_scope{m_host};
        CEditorGraph m_graph{m_host};
        CGenerationEditor m_editor;
};

TEST_F(GenerationEditorMenusTest, SelectionMenuFollowsTheSelection)
{
    m_graph.Add("Batched", "BatchedLeaf", "Trunk");
    m_graph.Add("Mesh", "Leaf Mesh", "Trunk");
    m_graph.Add("Mesh2", "Leaf Mesh", "Trunk");
    struct SCase
    {
            std::vector<std::string> m_vecSelected;
            const char* szConversion; // the conversion entry expected, null for none
            bool m_bSelectEnabled;
            bool m_bUpgrade;
            bool m_bAddGeometry;
    };
    const SCase aCases[] = {
        {{"Batched", "Mesh"}, nullptr, false, false, true},
        {{"Batched"}, "Convert to 'Leaf Mesh'", true, false, true},
        {{"Mesh", "Mesh2"}, "Convert to 'Batched Leaves'", false, false, true},
        {{"A"}, nullptr, true, false, true},
        {{"A", "C"}, nullptr, false, false, true},
        {{"L"}, nullptr, true, true, false},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.m_vecSelected.front() + " and " + std::to_string(sCase.m_vecSelected.size() - 1));
        m_graph.Select(sCase.m_vecSelected);
        const std::unique_ptr<QMenu> pMenu = m_editor.BuildSelectionMenu(false);
        const std::vector<std::string> vecEntries = TopLevelEntries(*pMenu);
        EXPECT_EQ(Contains(vecEntries, "Convert to 'Leaf Mesh'"), sCase.szConversion != nullptr &&
                                                                      std::string(sCase.szConversion) == "Convert to 'Leaf Mesh'");
        EXPECT_EQ(Contains(vecEntries, "Convert to 'Batched Leaves'"),
                  sCase.szConversion != nullptr && std::string(sCase.szConversion) == "Convert to 'Batched Leaves'");
        EXPECT_EQ(Contains(vecEntries, "Upgrade legacy generator(s)..."), sCase.m_bUpgrade);
        EXPECT_EQ(Contains(vecEntries, "[Add geometry to selected"), sCase.m_bAddGeometry);
        QMenu* pSelect = EntryAt(*pMenu, {"Select"})->menu();
        ASSERT_NE(pSelect, nullptr);
        int nEntries = 0;
        for (QAction* pAction : pSelect->actions())
            if (!pAction->isSeparator())
            {
                ++nEntries;
                EXPECT_EQ(pAction->isEnabled(), sCase.m_bSelectEnabled) << pAction->text().toStdString();
            }
        EXPECT_EQ(nEntries, 6);
        EXPECT_TRUE(EntryAt(*pMenu, {"Delete\tDel"})->isEnabled());
    }
}

TEST_F(GenerationEditorMenusTest, SelectionMenuEntriesInOrderAndTheToolbarVariantWithoutLayout)
{
    m_graph.Select({"A"});
    const std::vector<std::string> vecFull = TopLevelEntries(*m_editor.BuildSelectionMenu(false));
    const std::vector<std::string> vecExpected = {
        "[Add geometry to selected", "Save selected as template...", "-", "Make geometry force from selected",
        "[Geometry force actions", "-", "-", "[Hand drawing", "-", "Toggle visibility\tH", "-", "Clear node edits",
        "Select nodes with edits", "Select and reveal hidden nodes", "-", "Clear freehand edits", "-",
        "Randomize selected", "[Variance", "-", "[Select", "-", "Cut\tCtrl+X", "Copy\tCtrl+C", "Paste\tCtrl+V",
        "Paste into\tCtrl+Shift+V", "Duplicate\tCtrl+D", "-", "Rename\tF2", "Delete\tDel", "[Icon colors", "-",
        "Zoom all\tA", "Layout generators", "[Style", "[Orientation", "Make all generator names unique", "-",
        "Revert to saved"};
    EXPECT_EQ(vecFull, vecExpected);

    const std::unique_ptr<QMenu> pToolbar = m_editor.BuildSelectionMenu(true);
    const std::vector<std::string> vecToolbar = TopLevelEntries(*pToolbar);
    EXPECT_FALSE(Contains(vecToolbar, "Zoom all\tA"));
    EXPECT_FALSE(Contains(vecToolbar, "[Orientation"));
    EXPECT_EQ(vecToolbar.back(), "Revert to saved");
    // Hand drawing needs a hand-drawn generator for all but the conversion.
    EXPECT_FALSE(EntryAt(*pToolbar, {"Hand drawing", "Draw into selected\tT"})->isEnabled());
    EXPECT_FALSE(EntryAt(*pToolbar, {"Hand drawing", "Draw into selected\tT"})->icon().isNull());
    EXPECT_EQ(TopLevelEntries(*EntryAt(*pToolbar, {"Variance"})->menu()),
              (std::vector<std::string>{"Clear", "-", "All uniform", "All gaussian", "All cohesive", "All blended"}));
}

TEST_F(GenerationEditorMenusTest, PasteIntoOnlyAfterCopyingExactlyOneGenerator)
{
    struct SCase
    {
            std::vector<std::string> m_vecCopied;
            bool m_bWithForce;
            bool m_bEnabled;
    };
    const SCase aCases[] = {{{"C"}, false, true}, {{"C", "B1"}, false, false}, {{"C"}, true, false}};
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(std::to_string(sCase.m_vecCopied.size()) + (sCase.m_bWithForce ? " with a force" : ""));
        m_graph.Select(sCase.m_vecCopied);
        CForceObject* pForce = nullptr;
        if (sCase.m_bWithForce)
        {
            pForce = CreateForceObject(&m_graph.m_model, 1, false);
            pForce->SetSelected(true);
        }
        ASSERT_TRUE(m_graph.m_window.CopySelection(nullptr, false));
        if (pForce != nullptr)
            pForce->SetSelected(false);
        m_graph.Select({"A"});
        const std::unique_ptr<QMenu> pMenu = m_editor.BuildSelectionMenu(false);
        EXPECT_EQ(EntryAt(*pMenu, {"Paste into\tCtrl+Shift+V"})->isEnabled(), sCase.m_bEnabled);
        EXPECT_TRUE(EntryAt(*pMenu, {"Paste\tCtrl+V"})->isEnabled());
    }
}

TEST_F(GenerationEditorMenusTest, PropertyPasteEntryOnlyWithACopiedProperty)
{
    m_graph.Select({"A"});
    EXPECT_EQ(EntryAt(*m_editor.BuildSelectionMenu(false), {"Paste 'All'"}), nullptr);
    g_strSettingsClipboardKind = "All";
    const std::unique_ptr<QMenu> pMenu = m_editor.BuildSelectionMenu(false);
    QAction* pPaste = EntryAt(*pMenu, {"Paste 'All'"});
    ASSERT_NE(pPaste, nullptr);
    // Nothing was copied into the clipboard's values: the dry run finds no target.
    EXPECT_FALSE(pPaste->isEnabled());
}

// A copied curve that a selected generator could take: building the menu only asks whether it could, and
// neither pastes nor records a step.
TEST_F(GenerationEditorMenusTest, PropertyPasteEntryAsksWithoutPasting)
{
    CGenerator& target = m_graph["B"];
    CSplineProperty* pCurve = nullptr;
    for (int i = 0; i < target.GetPropertyCount() && pCurve == nullptr; ++i)
        if (auto* pEach = dynamic_cast<CSplineProperty*>(target.GetProperty(i)))
            if (target.IsPropertyVisible(pEach) && pEach->HasOption(CSplineProperty::eOptionHasValue))
                pCurve = pEach;
    ASSERT_NE(pCurve, nullptr);
    g_vecSettingsClipboard.clear();
    AppendPropertySnapshot(pCurve, g_vecSettingsClipboard);
    ASSERT_EQ(g_vecSettingsClipboard.size(), 1u);
    const float fValue = pCurve->m_fValue;
    // The property pane copies under the name it shows.
    g_vecSettingsClipboard[0].m_strName = pCurve->GetDisplayName();
    g_vecSettingsClipboard[0].m_fValue = fValue + 1.0f;
    g_strSettingsClipboardKind = "All";
    m_graph.Select({"B"});
    m_host.Clear();

    const std::unique_ptr<QMenu> pMenu = m_editor.BuildSelectionMenu(false);
    QAction* pPaste = EntryAt(*pMenu, {"Paste 'All'"});
    g_vecSettingsClipboard.clear();
    ASSERT_NE(pPaste, nullptr);
    EXPECT_TRUE(pPaste->isEnabled());
    EXPECT_EQ(pCurve->m_fValue, fValue);
    EXPECT_TRUE(m_host.GetUndoSteps().empty());
}

// Batch mode has nobody to choose, and without a model the commands have nothing to act on: no menu opens.
TEST_F(GenerationEditorMenusTest, NoMenuOpensInBatchModeOrWithoutAModel)
{
    int nRuns = 0;
    CGenerationEditor::SetMenuRunner([&nRuns](QMenu&) -> QAction* {
        ++nRuns;
        return nullptr;
    });
    m_graph.Select({"A"});
    m_editor.ShowSelectionMenu(false);
    m_editor.ShowBackgroundMenu(false);
    EXPECT_EQ(nRuns, 2);
    m_host.m_bBatchMode = true;
    m_editor.ShowSelectionMenu(false);
    m_editor.ShowBackgroundMenu(true);
    EXPECT_EQ(nRuns, 2);
    m_host.m_bBatchMode = false;
    m_editor.SetModel(nullptr);
    m_editor.ShowSelectionMenu(false);
    m_editor.ShowBackgroundMenu(false);
    EXPECT_EQ(nRuns, 2);
    CGenerationEditor::SetMenuRunner(nullptr);
}

TEST_F(GenerationEditorMenusTest, GeometryForceActionsListTheGeometryForcesByIndex)
{
    m_graph.Select({"A"});
    {
        const std::unique_ptr<QMenu> pMenu = m_editor.BuildSelectionMenu(false);
        QAction* pGroup = EntryAt(*pMenu, {"Geometry force actions"});
        EXPECT_FALSE(pGroup->isEnabled());
        EXPECT_TRUE(pGroup->menu()->actions().isEmpty());
    }
    CreateForceObject(&m_graph.m_model, 1, false)->SetName("Magnet");
    GeometryForce("Rock");
    CreateForceObject(&m_graph.m_model, CForceObject::eForceGeometry, false)->SetName("Library mesh");
    GeometryForce("Wall");
    const std::unique_ptr<QMenu> pMenu = m_editor.BuildSelectionMenu(false);
    QAction* pGroup = EntryAt(*pMenu, {"Geometry force actions"});
    ASSERT_TRUE(pGroup->isEnabled());
    EXPECT_EQ(TopLevelEntries(*pGroup->menu()),
              (std::vector<std::string>{"[Add selected to", "[Remove selected from", "[Replace with selected in"}));
    for (const char* szGroup : {"Add selected to", "Remove selected from", "Replace with selected in"})
    {
        QMenu* pForces = EntryAt(*pMenu, {"Geometry force actions", szGroup})->menu();
        EXPECT_EQ(TopLevelEntries(*pForces), (std::vector<std::string>{"Rock", "Wall"}));
        EXPECT_EQ(pForces->actions()[0]->data().toInt(), 1);
        EXPECT_EQ(pForces->actions()[1]->data().toInt(), 3);
        EXPECT_FALSE(pForces->actions()[0]->icon().isNull());
    }
}

TEST_F(GenerationEditorMenusTest, BackgroundMenuVariantsAndTicksFollowTheSettings)
{
    m_graph.Select({});
    CGenerationEditor::s_bShowAllNames = false;
    CGenerationEditor::s_bCompact = true;
    CGenerationEditor::s_bAutoOrient = false;
    CGenerationEditor::s_bLandscape = true;
    m_editor.m_nTimes = 2;
    const std::unique_ptr<QMenu> pFull = m_editor.BuildBackgroundMenu(false);
    EXPECT_EQ(TopLevelEntries(*pFull),
              (std::vector<std::string>{"[Add geometry", "-", "Zoom all\tA", "Layout generators", "[Style",
                                        "[Orientation", "Make all generator names unique", "-", "Randomize",
                                        "Paste\tCtrl+V", "-", "Show all names", "Show selected names", "-",
                                        "No statistics", "Total time", "Average time", "Polygon count", "-",
                                        "Revert all to saved"}));
    std::vector<std::string> vecTicked;
    for (QAction* pAction : pFull->actions())
        if (pAction->isChecked())
            vecTicked.push_back(pAction->text().toStdString());
    EXPECT_EQ(vecTicked, (std::vector<std::string>{"Show selected names", "Average time"}));
    EXPECT_EQ(EntryAt(*pFull, {"Polygon count"})->data().toInt(), 3);
    EXPECT_TRUE(EntryAt(*pFull, {"Style", "Compact"})->isChecked());
    EXPECT_FALSE(EntryAt(*pFull, {"Style", "Standard"})->isChecked());
    EXPECT_TRUE(EntryAt(*pFull, {"Orientation", "Landscape"})->isChecked());
    EXPECT_FALSE(EntryAt(*pFull, {"Orientation", "Automatic"})->isChecked());

    // Paste needs the clipboard's document and a tree window to paste into.
    m_graph.Select({"C"});
    ASSERT_TRUE(m_graph.m_window.CopySelection(nullptr, false));
    EXPECT_TRUE(EntryAt(*m_editor.BuildBackgroundMenu(false), {"Paste\tCtrl+V"})->isEnabled());
    m_host.SetActiveDisplaySystem(nullptr);
    EXPECT_FALSE(EntryAt(*m_editor.BuildBackgroundMenu(false), {"Paste\tCtrl+V"})->isEnabled());
    // Without a tree window the selection menu's facts are those of an empty selection.
    const std::vector<std::string> vecNoWindow = TopLevelEntries(*m_editor.BuildSelectionMenu(false));
    EXPECT_FALSE(Contains(vecNoWindow, "Upgrade legacy generator(s)..."));
    EXPECT_FALSE(EntryAt(*m_editor.BuildSelectionMenu(false), {"Hand drawing", "Convert to hand drawn"})->isEnabled());
    m_host.SetActiveDisplaySystem(&m_graph.m_window);

    const std::vector<std::string> vecToolbar = TopLevelEntries(*m_editor.BuildBackgroundMenu(true));
    EXPECT_FALSE(Contains(vecToolbar, "[Add geometry"));
    EXPECT_FALSE(Contains(vecToolbar, "Randomize"));
    EXPECT_EQ(vecToolbar.front(), "Zoom all\tA");
}

TEST_F(GenerationEditorMenusTest, TemplateMenuListsTheFolderThenTheDefaults)
{
    CTempFolder templates;
    const QDir folder(templates.Path());
    ASSERT_TRUE(folder.mkdir("_Conifers"));
    for (const char* szFile : {"__Young_pine.gvt", "a.sep", "X.GVT", "notes.txt", "_Conifers/Old_fir.gvt"})
    {
        QFile file(folder.filePath(szFile));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    m_editor.m_strTemplateFolder = templates.Path().toStdString();
    QMenu menu;
    m_editor.FillTemplateMenu(&menu, std::string());
    std::vector<std::string> vecEntries = TopLevelEntries(menu);
    ASSERT_EQ(vecEntries.size(), 7u);
    // The folder's own entries come in the file system's order; the default part follows.
    EXPECT_EQ(std::vector<std::string>(vecEntries.begin() + 4, vecEntries.end()),
              (std::vector<std::string>{"-", "[Default generator", "From file..."}));
    std::vector<std::string> vecFolder(vecEntries.begin(), vecEntries.begin() + 4);
    std::sort(vecFolder.begin(), vecFolder.end());
    EXPECT_EQ(vecFolder, (std::vector<std::string>{"-", "X.GVT", "Young pine", "[Conifers"}));
    EXPECT_EQ(EntryAt(menu, {"Young pine"})->data().toString(), folder.absoluteFilePath("__Young_pine.gvt"));
    EXPECT_EQ(TopLevelEntries(*EntryAt(menu, {"Conifers"})->menu()), (std::vector<std::string>{"Old fir"}));

    QMenu* pDefaults = EntryAt(menu, {"Default generator"})->menu();
    std::vector<std::string> vecNames = TopLevelEntries(*pDefaults);
    ASSERT_FALSE(vecNames.empty());
    EXPECT_TRUE(std::is_sorted(vecNames.begin(), vecNames.end()));
    for (QAction* pAction : pDefaults->actions())
    {
        const CNode* pTemplate = m_graph.m_model.GetNodeTemplate(pAction->data().toInt());
        ASSERT_NE(pTemplate, nullptr);
        EXPECT_EQ(pTemplate->GetDisplayName(), pAction->text().toStdString());
    }

    // A missing folder leaves only the default part.
    m_editor.m_strTemplateFolder = templates.Path().toStdString() + "/gone";
    QMenu bare;
    m_editor.FillTemplateMenu(&bare, std::string());
    EXPECT_EQ(TopLevelEntries(bare), (std::vector<std::string>{"-", "[Default generator", "From file..."}));
}
} // namespace

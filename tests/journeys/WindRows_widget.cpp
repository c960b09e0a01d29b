// A user opens the bundled sample tree, whose wind is the visual-effects wind, selects its branch generator in the
// generation editor and looks for its wind rows in the property pane: typing "VFX" into the pane's search finds
// the visual-effects rows, typing "Legacy" finds nothing, since the legacy wind's rows are not the tree's.
#include "JourneyFixture.h"
#include "generation_editor/GenerationEditor.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "property_pane/PropertyBar.h"
#include "property_pane/ScrollableToolbox.h"
#include "shell/mainwindow.h"
#include "tree_window/TreeWindow.h"

#include <QLineEdit>
#include <QOpenGLWidget>
#include <QTest>

namespace
{
using WindRowsJourney = CJourneyTest;

// The wind rows the pane shows, by name.
QStringList WindRows(const CPropertyBar& pane)
{
    QStringList listRows;
    for (const auto& [strPath, pItem] : pane.m_mapRows)
        if (strPath.rfind("Wind:", 0) == 0 && pItem != nullptr)
            listRows << QString::fromStdString(strPath);
    return listRows;
}
} // namespace

TEST_F(WindRowsJourney, TheBranchesShowTheWindRowsOfTheTreesWind)
{
    CTreeWindow* pWindow = OpenSample("sample_tree.gvm");
    ASSERT_NE(nullptr, pWindow);
    ASSERT_EQ(ActiveModel().m_sWindConfig.Type, 7);
    CGenerator* pBranches = FindGeneratorByName(ActiveModel(), "Branches");
    ASSERT_NE(pBranches, nullptr);

    CGenerationEditor* pEditor = GenerationEditor();
    ASSERT_NE(pEditor, nullptr);
    const std::optional<QPoint> ptBox = PointAtGenerator(pBranches, false);
    ASSERT_TRUE(ptBox.has_value()) << "the Branches box was not found under the mouse";
    Click(pEditor->m_pwGL, *ptBox);
    ASSERT_TRUE(QTest::qWaitFor([pBranches] { return pBranches->IsSelected(); }, 5000));
    auto* pPane = Main().findChild<CPropertyBar*>();
    ASSERT_NE(pPane, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([pPane] { return pPane->m_pFilterBar->isVisible(); }, 5000));
    SaveStep("1-branches-selected", GrabWindow());

    // The search as the user types it; the toolbox's picture afterwards.
    const auto search = [&](const char* szText) {
        pPane->m_pFilterString->clear();
        QTest::keyClicks(pPane->m_pFilterString, szText);
        EXPECT_TRUE(QTest::qWaitFor([&] { return pPane->m_strFilter == szText; }, 5000));
        Pause(100);
        const QImage window = GrabWindow();
        const QWidget* pRows = pPane->m_pToolbox->viewport();
        const QRect rectToolbox(pRows->mapTo(&Main(), QPoint(0, 0)), pRows->size());
        EXPECT_TRUE(window.rect().contains(rectToolbox));
        return window.copy(rectToolbox);
    };
    const QImage vfx = search("VFX");
    SaveStep("2-search-vfx", GrabWindow());
    const QStringList listVfx = WindRows(*pPane);
    EXPECT_TRUE(listVfx.contains("Wind:VFX:Apply")) << listVfx.join(", ").toStdString();
    EXPECT_TRUE(listVfx.contains("Wind:VFX:Weight")) << listVfx.join(", ").toStdString();

    const QImage legacy = search("Legacy");
    SaveStep("3-search-legacy", GrabWindow());
    EXPECT_EQ(WindRows(*pPane), QStringList()) << WindRows(*pPane).join(", ").toStdString();
    EXPECT_TRUE(pPane->m_mapRows.empty());

    // What the user sees: the rows' panel in the toolbox for the first search, an empty toolbox for the second.
    ASSERT_EQ(vfx.size(), legacy.size());
    const QRgb rgbBlank = legacy.pixel(legacy.width() / 2, legacy.height() / 2);
    const auto notBlank = [rgbBlank](QRgb rgb) { return rgb != rgbBlank; };
    EXPECT_EQ(CountPixelsWhere(legacy, notBlank), 0);
    EXPECT_GT(CountPixelsWhere(vfx, notBlank), vfx.width() * 100);
    EXPECT_TRUE(m_vecBoxTexts.empty());
}

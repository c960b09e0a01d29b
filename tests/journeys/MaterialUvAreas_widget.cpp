// A user keeps the UV areas of a material of the bundled sample tree in a file: in the Materials dock's "UV Areas"
// tab "Add" makes the area "Area" and opens the "Edit UV Area" editor on it (its view shows a handle at each of
// the map's corners); the name typed there reaches the area's row; "Export..." writes the areas to an XML file,
// "Import..." of that file appends them again, and Edit > Undo takes the import back.
#include <GL/glew.h>

#include "JourneyFixture.h"
#include "asset_panes/AssetMaterialPane.h"
#include "asset_panes/AssetMeshPane.h"
#include "mesh_tools/OptimalMeshDialog.h"
#include "mesh_tools/UVMeshDialog.h"
#include "mesh_tools/UVMeshWidget.h"
#include "model/TreeModel.h"
#include "shell/mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using MaterialUvAreasJourney = CJourneyTest;

namespace
{
QAction* WindowEntry(MainWindow& main, const QString& strText)
{
    for (QAction* pAction : main.menuWindow->actions())
        if (pAction->text().remove('&') == strText)
            return pAction;
    return nullptr;
}

QString RowText(const CAssetMaterialPane& pane, size_t nRow)
{
    if (nRow >= pane.m_vecUVRows.size())
        return QString();
    auto* pEdit = qobject_cast<QPushButton*>(pane.m_vecUVRows[nRow]->layout()->itemAt(0)->widget());
    return pEdit != nullptr ? pEdit->text() : QString();
}

// The red of the edited area's corner handles in the editor's view.
bool IsOutlinePixel(QRgb rgb)
{
    return qRed(rgb) > 170 && qGreen(rgb) < 90 && qBlue(rgb) < 90;
}
} // namespace

TEST_F(MaterialUvAreasJourney, AddExportAndImportUvAreasOfTheSampleTree)
{
    ASSERT_NE(OpenSample("sample_tree.gvm"), nullptr);
    CTreeModel& model = ActiveModel();
    CAssetMaterialPane* pPane = Main().GetMaterialPane();
    ASSERT_NE(pPane, nullptr);
    QAction* pEntry = WindowEntry(Main(), "Materials");
    ASSERT_NE(pEntry, nullptr);
    if (!pEntry->isChecked())
        pEntry->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pPane->isVisible() && pPane->GetAssets() == &model.GetAssets(); }, 10000));
    ASSERT_NE(pPane->GetCurrentMaterial(), nullptr);
    const int32_t nMaterialId = pPane->GetCurrentMaterial()->ID;
    auto material = [&]() -> CAssets::SMaterial& {
        return model.GetAssets().m_asMaterials[static_cast<size_t>(model.GetAssets().m_mapMaterialIds.at(nMaterialId))];
    };
    const size_t nBefore = material().UVAreas.size();

    // The "UV Areas" tab.
    const int nTab = [&] {
        for (int i = 0; i < pPane->m_pSettingsTabs->count(); ++i)
            if (pPane->m_pSettingsTabs->tabText(i) == "UV Areas")
                return i;
        return -1;
    }();
    ASSERT_GE(nTab, 0);
    pPane->m_pSettingsTabs->setCurrentIndex(nTab);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pPane->m_pAddUVButton->isVisible(); }, 5000));
    SaveStep("1-uv-areas-tab", GrabWindow());

    // "Add": a new area covering the map, its row, and the editor on it.
    QTest::mouseClick(pPane->m_pAddUVButton, Qt::LeftButton);
    ASSERT_EQ(material().UVAreas.size(), nBefore + 1);
    const SUVArea& sNew = material().UVAreas.back();
    EXPECT_FLOAT_EQ(sNew.Corner2X, 1.0f);
    EXPECT_FLOAT_EQ(sNew.Corner2Y, 1.0f);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return pPane->GetUVDialog() != nullptr && pPane->GetUVDialog()->isVisible(); }, 5000));
    CUVMeshDialog* pEditor = pPane->GetUVDialog();
    EXPECT_EQ(pEditor->windowTitle(), "Edit UV Area");
    EXPECT_EQ(pEditor->m_pName->text().toStdString(), sNew.Name);
    QImage editor;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            editor = pEditor->grab().toImage();
            return CountPixelsWhere(editor, IsOutlinePixel) > 200;
        },
        5000))
        << CountPixelsWhere(editor, IsOutlinePixel) << " outline pixels";
    SaveStep("2-uv-editor", editor);

    // A new name typed in the editor is in the area at once and on its row once the pane heard of it.
    pEditor->m_pName->setFocus();
    pEditor->m_pName->selectAll();
    QTest::keyClicks(pEditor->m_pName, "Petal");
    QTest::keyClick(pEditor->m_pName, Qt::Key_Return);
    EXPECT_EQ(material().UVAreas.back().Name, "Petal");
    EXPECT_TRUE(pEditor->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return RowText(*pPane, nBefore) == "Petal"; }, 5000));
    pEditor->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pEditor->isVisible(); }, 5000));
    SaveStep("3-renamed-area", GrabWindow());

    // "Export...": the areas in an XML file.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString strFile = dir.filePath("petal_areas.xml");
    ChooseFiles({strFile});
    QTest::mouseClick(pPane->m_pSaveUVs, Qt::LeftButton);
    QFile file(strFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(
        bytes.startsWith("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- Grovanith UV Areas -->\n"));
    EXPECT_TRUE(
        bytes.contains("\t<UVArea Name=\"Petal\" X0=\"0\" Y0=\"0\" X1=\"1\" Y1=\"0\" X2=\"1\" Y2=\"1\" X3=\"0\" "
                       "Y3=\"1\" />\n"))
        << bytes.toStdString();
    EXPECT_EQ(material().UVAreas.size(), nBefore + 1);

    // "Import..." of the same file appends its areas again, names as they are.
    ChooseFiles({strFile});
    QTest::mouseClick(pPane->m_pLoadUVs, Qt::LeftButton);
    ASSERT_EQ(material().UVAreas.size(), 2 * (nBefore + 1));
    EXPECT_EQ(material().UVAreas.back().Name, "Petal");
    EXPECT_EQ(pPane->m_vecUVRows.size(), 2 * (nBefore + 1));
    EXPECT_EQ(RowText(*pPane, 2 * nBefore + 1), "Petal");
    SaveStep("4-imported-areas", GrabWindow());

    // Edit > Undo takes the whole import back.
    Main().actionUndo->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return material().UVAreas.size() == nBefore + 1; }, 10000));
    EXPECT_EQ(material().UVAreas.back().Name, "Petal");
    ASSERT_TRUE(QTest::qWaitFor([&] { return pPane->m_vecUVRows.size() == nBefore + 1; }, 10000));
    SaveStep("5-import-undone", GrabWindow());

    // The "Cutouts" tab's "Edit..." on the first mesh row opens the mesh pane's cut-out editor on the material's
    // cut-out mesh (made now when the material has none).
    for (int i = 0; i < pPane->m_pSettingsTabs->count(); ++i)
        if (pPane->m_pSettingsTabs->tabText(i) == "Cutouts/Meshes")
            pPane->m_pSettingsTabs->setCurrentIndex(i);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !pPane->m_vecMeshRows.empty() && pPane->m_vecMeshRows.front()->isVisible(); }, 5000));
    auto* pEditMesh = pPane->m_vecMeshRows.empty()
                          ? nullptr
                          : pPane->m_vecMeshRows.front()->findChild<QPushButton*>("m_pEditMeshButton");
    ASSERT_NE(pEditMesh, nullptr);
    // The editor runs modal: a timer polls for it from inside its event loop and closes it.
    QString strTitle;
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* pEditor = qobject_cast<COptimalMeshDialog*>(QApplication::activeModalWidget());
        if (pEditor == nullptr || !pEditor->isVisible())
            return;
        poll.stop();
        if (pEditor->objectName() == "CutoutEditor")
            strTitle = pEditor->windowTitle();
        SaveStep("6-cutout-editor", pEditor->grab().toImage());
        QTest::mouseClick(pEditor->m_pDone, Qt::LeftButton);
    });
    poll.start();
    QTest::mouseClick(pEditMesh, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !strTitle.isEmpty(); }, 20000)) << "the cut-out editor did not open";
    const CAssets::SMesh* pCutout = model.GetAssets().FindMesh(material().CutoutMeshID);
    ASSERT_NE(pCutout, nullptr);
    EXPECT_EQ(strTitle, "Edit Mesh - " + QString::fromUtf8(pCutout->Name.c_str()));
    EXPECT_TRUE(pCutout->Embedded);
}

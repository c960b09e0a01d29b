// A user brings a mesh into the bundled sample tree through the Meshes pane: File > "Import mesh asset..." with a
// card OBJ beside its card_LOD1.obj (the question answered Yes) adds the mesh with its High and Med files; the pane
// shows its statistics and the preview draws its grey card; "Y-Up RH" turns the preview's picture; the High
// export writes an OBJ that assimp reads with the level's vertex count while the pane's mesh stays as it was;
// "Edit Mesh..." (Yes) opens the cut-out editor, whose "Generate" button opens "Generate Points"; and the mesh's
// drag payload dropped on empty space in the 3D view offers "Add geometry force to the scene", which adds one.
#include "JourneyFixture.h"
#include "asset_panes/AssetDragPayload.h"
#include "asset_panes/AssetMeshPane.h"
#include "mesh_tools/AutoGenerationDialog.h"
#include "mesh_tools/OpenGLPreview.h"
#include "mesh_tools/OptimalMeshDialog.h"
#include "model/TreeModel.h"
#include "property_pane/SmallInputWidgets.h"
#include "shell/mainwindow.h"
#include "tree_window/TreeWindow.h"
#include "widgets/DisplaySystemWidget.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using MeshPaneJourney = CJourneyTest;

namespace
{
// A card of two triangles, 2 wide and 3 high in its file (x and y), facing +Z.
const char* const c_szCard = "v -1 0 0\nv 1 0 0\nv 1 3 0\nv -1 3 0\nvn 0 0 1\nvn 0 0 1\nvn 0 0 1\nvn 0 0 1\n"
                             "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nf 1/1/1 2/2/2 3/3/3\nf 3/3/3 4/4/4 1/1/1\n";

bool WriteText(const QString& strPath, const char* szText)
{
    QFile file(strPath);
    return file.open(QIODevice::WriteOnly) && file.write(szText) == static_cast<qint64>(qstrlen(szText));
}

// The mesh's light grey (lit 0.75 grey, never the preview's two background greys or the black wire).
bool IsMeshGrey(QRgb rgb)
{
    const int r = qRed(rgb), g = qGreen(rgb), b = qBlue(rgb);
    return std::abs(r - g) < 8 && std::abs(g - b) < 8 && r > 110;
}

// Picks the entry of the next pop-up menu by the keyboard, as a user would; records the entries shown.
void PickInNextMenu(const QString& strEntry, QStringList& listShown, int nTries = 400)
{
    QTimer::singleShot(25, [strEntry, &listShown, nTries]() {
        auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (pMenu == nullptr)
        {
            if (nTries > 0)
                PickInNextMenu(strEntry, listShown, nTries - 1);
            return;
        }
        for (QAction* pAction : pMenu->actions())
        {
            listShown.push_back(pAction->text());
            if (pAction->text() == strEntry)
                pMenu->setActiveAction(pAction);
        }
        QTest::keyClick(pMenu, Qt::Key_Return);
    });
}
} // namespace

TEST_F(MeshPaneJourney, ImportOrientExportEditAndDropACard)
{
    CTreeWindow* pWindow = OpenSample("sample_tree.gvm");
    ASSERT_NE(nullptr, pWindow);
    CTreeModel& model = ActiveModel();
    CAssetMeshPane* pPane = Main().GetMeshPane();
    ASSERT_NE(pPane, nullptr);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(WriteText(dir.filePath("card.obj"), c_szCard));
    ASSERT_TRUE(WriteText(dir.filePath("card_LOD1.obj"), c_szCard));

    // File > "Import mesh asset...": the card, and Yes to the other level's file.
    const size_t nMeshesBefore = model.GetAssets().m_asMeshes.size();
    ChooseFiles({dir.filePath("card.obj")});
    Main().actionImport_mesh_asset->trigger();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return pPane->isVisible() && pPane->m_pwNameCombo->currentText() == "card"; }, 10000))
        << pPane->isVisible() << " " << pPane->m_pwNameCombo->currentText().toStdString() << " "
        << model.GetAssets().m_asMeshes.size();
    ASSERT_EQ(model.GetAssets().m_asMeshes.size(), nMeshesBefore + 1);
    EXPECT_NE(std::find(m_vecBoxTexts.begin(), m_vecBoxTexts.end(),
                        "Files for other LODs were detected.\n\nLoad those as well?"),
              m_vecBoxTexts.end());
    const CAssets::SMesh* pMesh = pPane->GetCurrentMesh();
    ASSERT_NE(pMesh, nullptr);
    EXPECT_EQ(pPane->m_pwFilename->text(), dir.filePath("card.obj"));
    EXPECT_EQ(pPane->m_pwFilenameLevel1->text(), dir.filePath("card_LOD1.obj"));
    EXPECT_EQ(pPane->m_pwStats->text(), "V:4  F:2");
    QImage preview;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            preview = pPane->m_pwPreview->grabFramebuffer();
            return CountPixelsWhere(preview, IsMeshGrey) > 200;
        },
        10000))
        << CountPixelsWhere(preview, IsMeshGrey);
    SaveStep("1-imported-card", GrabWindow());
    SaveStep("2-preview", preview);

    // "Orient" to "Y-Up RH": the card stands up, the picture changes.
    const std::vector<SMeshVertex> vecZUp = pMesh->Lods[0].Vertices;
    pPane->m_pwOrient->setCurrentIndex(pPane->m_pwOrient->findText("Y-Up RH"));
    pMesh = pPane->GetCurrentMesh();
    EXPECT_EQ(pMesh->Orient, 7);
    QImage turned;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            turned = pPane->m_pwPreview->grabFramebuffer();
            return CountChangedPixels(preview, turned) > 200;
        },
        10000));
    SaveStep("3-y-up", turned);

    // The High export to an OBJ: assimp reads the level's vertices; the pane's mesh is unchanged.
    const std::vector<SMeshVertex> vecBefore = pMesh->Lods[0].Vertices;
    const QString strExport = dir.filePath("exported.obj");
    ChooseFiles({strExport});
    pPane->m_pwExport->click();
    ASSERT_TRUE(QFile::exists(strExport));
    pMesh = pPane->GetCurrentMesh();
    EXPECT_EQ(pPane->m_pwFilename->text(), strExport);
    ASSERT_EQ(pMesh->Lods[0].Vertices.size(), vecBefore.size());
    for (size_t i = 0; i < vecBefore.size(); ++i)
        EXPECT_LT((pMesh->Lods[0].Vertices[i].Position - vecBefore[i].Position).Length(), 1e-5f) << i;
    if (const QString strAssimp = QStandardPaths::findExecutable("assimp"); !strAssimp.isEmpty())
    {
        QProcess assimp;
        assimp.start(strAssimp, {"info", strExport});
        ASSERT_TRUE(assimp.waitForFinished(60000));
        const QString strInfo = QString::fromUtf8(assimp.readAllStandardOutput());
        EXPECT_TRUE(strInfo.contains(QRegularExpression("Vertices:\\s+" + QString::number(vecBefore.size()) + "\\b")))
            << strInfo.toStdString();
        EXPECT_TRUE(strInfo.contains(QRegularExpression("Faces:\\s+2\\b"))) << strInfo.toStdString();
    }

    // "Edit Mesh..." and Yes: the cut-out editor; its "Generate" button opens "Generate Points".
    bool bEditorShown = false;
    bool bPopupShown = false;
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return qobject_cast<COptimalMeshDialog*>(QApplication::activeModalWidget()); }, 10000));
        auto* pEditor = qobject_cast<COptimalMeshDialog*>(QApplication::activeModalWidget());
        bEditorShown = QTest::qWaitForWindowExposed(pEditor, 10000) && pEditor->objectName() == "CutoutEditor";
        SaveStep("4-cutout-editor", pEditor->grab().toImage());
        QTest::mouseClick(pEditor->m_pAutoPoints, Qt::LeftButton);
        bPopupShown = QTest::qWaitFor([&] { return pEditor->m_pAutoGeneration->isVisible(); }, 5000);
        SaveStep("5-generate-points", pEditor->m_pAutoGeneration->grab().toImage());
        pEditor->m_pAutoGeneration->close();
        QTest::mouseClick(pEditor->m_pDone, Qt::LeftButton);
    });
    QTest::mouseClick(pPane->m_pMakeCutout, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bEditorShown; }, 20000));
    EXPECT_TRUE(bPopupShown);
    EXPECT_TRUE(pPane->GetCurrentMesh()->Embedded);
    EXPECT_EQ(pPane->m_pwFilename->text(), "Embedded");

    // The drag payload on empty space in the 3D view: the menu offers the geometry force; choosing it adds one.
    CDisplaySystemWidget* pView = View();
    ASSERT_NE(pView, nullptr);
    ASSERT_TRUE(WaitUntilSettled());
    const size_t nForces = model.m_vecForces.size();
    const int nIndex = pPane->GetCurrentIndex();
    QMimeData data;
    data.setData(c_szAssetFormatMesh, MakeAssetPayload(2, nIndex, pPane->GetCurrentMesh()->ID));
    const QPoint ptEmpty(12, 12);
    QDragEnterEvent enter(ptEmpty, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pView, &enter);
    QDragMoveEvent move(ptEmpty, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pView, &move);
    Pause(200);
    QStringList listShown;
    PickInNextMenu("Add geometry force to the scene", listShown);
    QDropEvent drop(ptEmpty, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pView, &drop);
    EXPECT_TRUE(listShown.contains("Add geometry force to the scene")) << listShown.join("|").toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.m_vecForces.size() == nForces + 1; }, 10000));
    ASSERT_TRUE(WaitUntilSettled());
    SaveStep("6-geometry-force", GrabWindow());
}

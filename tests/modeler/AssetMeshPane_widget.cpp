// The mesh pane on a tree model of its own: the file rows of embedded, collection and file-based meshes, the
// statistics line, the More combo, the preview's share of the height, the scale drag's one undo step, the stored
// alignment switch, importing and dropping mesh files, the export with its failure, and the cut-out entry with the
// editor and its "Generate Points" pop-up.
#include "ModalAnswers.h"
#include "RecordingSysApp.h"
#include "TempFolder.h"
#include "asset_panes/AssetMeshPane.h"
#include "asset_panes/AssetMeshSettings.h"
#include "mesh_tools/AutoGenerationDialog.h"
#include "mesh_tools/OpenGLPreview.h"
#include "mesh_tools/OptimalMeshDialog.h"
#include "model/TreeModel.h"
#include "property_pane/Sliders.h"
#include "tool_dialogs/MessageBox.h"
#include "widgets/DoubleSpinBox.h"
#include "widgets/MessageBoxFlags.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFocusEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QResizeEvent>
#include <QSettings>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <gtest/gtest.h>

namespace
{
// A card of four corners facing +Z, its texture square over the card, as an OBJ file.
const char* const c_szCardObj = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvn 0 0 1\nvn 0 0 1\nvn 0 0 1\nvn 0 0 1\n"
                                "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nf 1/1/1 2/2/2 3/3/3\nf 3/3/3 4/4/4 1/1/1\n";

// Builds geometry for counting, not for looking at: vertices go on a grid seven wide and triangles
// take neighbouring indices, so many of them are flat slivers. The vertices are resized but the
// indices are appended, so a second call on the same level adds to its triangles. nVertices must
// be above zero when triangles are asked for, since the indices are taken modulo it.
void FillLevel(SMeshLod& lod, int nVertices, int nTriangles)
{
    lod.Vertices.resize(static_cast<size_t>(nVertices));
    for (int i = 0; i < nVertices; ++i)
    {
        // Vertex 9 lands at column 2, row 1, height 0, because 9 % 7 = 2, 9 / 7 = 1 in whole
        // numbers and 9 % 3 = 0.
        lod.Vertices[static_cast<size_t>(i)].Position = OxaVec3(float(i % 7), float(i / 7), float(i % 3));
        // The row is divided by 20, so v stays below 1 up to 140 vertices; with 250 the last row
        // is 35 and v reaches 1.75.
        lod.Vertices[static_cast<size_t>(i)].TexCoord = OxaVec2(float(i % 7) / 7.0f, float(i / 7) / 20.0f);
    }
    // The modulo wraps the last triangles back to the start: with 3 vertices, triangle 0 is 0, 1,
    // 2 and triangle 1 would be 1, 2, 0.
    for (int t = 0; t < nTriangles; ++t)
        lod.Indices.insert(lod.Indices.end(), {t % nVertices, (t + 1) % nVertices, (t + 2) % nVertices});
}

// Gives the mesh a fixed +Y ripple. The normal flag has to be off as well, so that the record
// stands for a direction, which the ripple combo then shows as "Y".
void SetMeshRippleForTest(CAssets::SMesh& sMesh)
{
    sMesh.RippleDirectionIsNormal = false;
    sMesh.RippleDirX = 0.0f;
    sMesh.RippleDirY = 1.0f;
    sMesh.RippleDirZ = 0.0f;
}

// Gives each test an empty mesh list, a recorder standing in for the application, and settings
// kept in a temporary folder. The usual course of a test is to add meshes, attach a pane, clear
// the recorder so that the setup doesn't count, act on the pane's widgets and then read both the
// undo labels and the records.
class AssetMeshPaneWidget : public ::testing::Test
{
    protected:
        void SetUp() override
        {
            // A fatal failure here keeps the test body from running, so no test goes on without a
            // folder for its settings and mesh files.
            ASSERT_TRUE(m_folder.IsValid());
            // Default-constructed QSettings use the default format, so both the format and the
            // path must be redirected before a pane reads or writes a preference. Without this the
            // tests would work on the user's own settings.
            QSettings::setDefaultFormat(QSettings::IniFormat);
            QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_folder.FilePath("settings"));
            // The tests address meshes by fixed index from 0, so whatever the model starts with is
            // removed. The list is changed directly, hence the rebuild of the ID maps after it.
            m_model.GetAssets().m_asMeshes.clear();
            m_model.GetAssets().RebuildIdMaps();
        }
        void TearDown() override
        {
            // The choosers are static and outlive the test, while some of the lambdas given to
            // them hold references to locals of a test body. Resetting them keeps a later test
            // from calling into variables that are gone.
            CAssetPane::SetFileChooser(nullptr);
            CAssetMeshPane::SetSaveChooser(nullptr);
            // Clearing must come before the format goes back to native: after the switch,
            // QSettings() would name the real user settings and clear those.
            QSettings().clear();
            QSettings::setDefaultFormat(QSettings::NativeFormat);
        }
        // Reduces the recorded steps to their descriptions, so that one comparison checks the
        // number of steps, their order and their labels.
        std::vector<std::string> UndoLabels() const
        {
            std::vector<std::string> vecLabels;
            for (const auto& step : m_sysApp.GetUndoSteps())
                vecLabels.push_back(step.m_strDescription);
            return vecLabels;
        }
        // A running total that also counts refreshes caused by the setup, so tests compare it with
        // a value taken earlier.
        int MeshRefreshes() const { return m_model.m_asAssetRefreshes[CAssets::eAssetMesh].m_nCount; }
        // Appends a mesh and returns its record inside m_asMeshes. Finish with the reference
        // before adding another mesh, since growing the list may move the records; tests that need
        // several meshes at once fetch them again by index.
        CAssets::SMesh& AddMesh(const char* szName)
        {
            std::string strName = szName;
            CAssets& assets = m_model.GetAssets();
            const int nIndex = assets.AddMesh(strName, -1);
            assets.RebuildIdMaps();
            return assets.m_asMeshes[static_cast<size_t>(nIndex)];
        }
        // The pane reads the model when UpdateGUI runs, so meshes set up beforehand appear at
        // once, with the first one shown. Changes made directly to the model later need another
        // UpdateGUI.
        void Attach(CAssetMeshPane& pane)
        {
            pane.SetAssets(&m_model.GetAssets());
            pane.UpdateGUI();
        }
        // Answers the file chooser without opening a dialog. The list is captured by value and the
        // answer stays in place for later choosers until it is replaced or the test ends.
        void AnswerFiles(const QStringList& listFiles)
        {
            CAssetPane::SetFileChooser(
                [listFiles](const QString&, const QString&, const QString&, bool) { return listFiles; });
        }
        // The caller owns the returned object. Drag events merely point to their mime data, so it
        // has to live until the events have been delivered.
        static QMimeData* Urls(const QStringList& listPaths)
        {
            auto* pData = new QMimeData;
            QList<QUrl> listUrls;
            for (const QString& strPath : listPaths)
                listUrls.push_back(QUrl::fromLocalFile(strPath));
            pData->setUrls(listUrls);
            return pData;
        }
        static bool DragEnterAccepted(QWidget& pane, const QStringList& listPaths)
        {
            std::unique_ptr<QMimeData> pData(Urls(listPaths));
            QDragEnterEvent event(QPoint(5, 5), Qt::CopyAction, pData.get(), Qt::LeftButton, Qt::NoModifier);
            // Starts out refused, so a true result can only come from a handler that accepted the
            // drag.
            event.setAccepted(false);
            QApplication::sendEvent(&pane, &event);
            return event.isAccepted();
        }
        // The events go straight to the pane instead of to the child under the cursor. So pt is in
        // pane coordinates, and the pane itself has to work out which field or preview lies there.
        static void DropFiles(QWidget& pane, const QStringList& listPaths, QPoint pt = QPoint(5, 5))
        {
            // As the window system delivers it: the drag enters, then drops.
            std::unique_ptr<QMimeData> pData(Urls(listPaths));
            QDragEnterEvent enter(pt, Qt::CopyAction, pData.get(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&pane, &enter);
            QDropEvent event(QPointF(pt), Qt::CopyAction, pData.get(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&pane, &event);
        }
        // Writes the four-corner card under the given name and returns its path. Loaded, it has 4
        // vertices and 2 triangles, which is where the expected 6 indices come from.
        QString WriteCard(const char* szName) { return m_folder.WriteFile(szName, c_szCardObj); }

        // Declaration order matters: the scope refers to the recorder and so follows it. Members
        // are destroyed in reverse, so the model goes first and the recorder last.
        CRecordingSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CTempFolder m_folder;
        CTreeModel m_model;
};
} // namespace

TEST_F(AssetMeshPaneWidget, FileRowsOfEmbeddedCollectionAndFileMeshes)
{
    CAssets::SMesh& sEmbedded = AddMesh("Embedded");
    sEmbedded.Embedded = true;
    // Levels 0 and 1 get geometry and level 2 stays empty, which is why the first two export
    // buttons are expected enabled and the third disabled.
    FillLevel(sEmbedded.Lods[0], 3, 1);
    FillLevel(sEmbedded.Lods[1], 3, 1);
    CAssets::SMesh& sCollection = AddMesh("Collection");
    sCollection.Collection = true;
    // Geometry in the middle level alone, without a file name: that field should read "<Embedded>"
    // while the other two stay blank.
    FillLevel(sCollection.Lods[1], 3, 1);
    CAssets::SMesh& sFile = AddMesh("File");
    // The stored orientation is not the combo's row: 0 is expected at row 4 as "XYZ", and 7 shows
    // as "Y-Up RH", which the scale test picks through row 1.
    sFile.Orient = 0;
    sFile.Flip = 3;
    sFile.FlipNormals = true;
    sFile.FixWinding = true;
    sFile.WindX = 0.0f, sFile.WindY = 0.0f, sFile.WindZ = -1.0f;
    SetMeshRippleForTest(sFile);
    sFile.DraftIsSimple = false;
    sFile.Scale = 2.5f;
    sFile.Lods[0].Filename = "/m/file.obj";
    CAssetMeshPane pane(nullptr);
    Attach(pane);

    QPushButton* const apExport[3] = {pane.m_pwExport, pane.m_pwExportLevel1, pane.m_pwExportLevel2};
    // An embedded mesh is marked as such in all three fields, even for the level that has no
    // geometry.
    for (QLineEdit* pField : {pane.m_pwFilename, pane.m_pwFilenameLevel1, pane.m_pwFilenameLevel2})
    {
        EXPECT_EQ(pField->text(), "Embedded");
        EXPECT_FALSE(pField->isEnabled());
    }
    for (QWidget* pWidget : std::initializer_list<QWidget*>{pane.m_pwReload, pane.m_pwOrient, pane.m_pwFlip,
                                                            pane.m_pwFlipNormals, pane.m_pwFixWinding})
        EXPECT_FALSE(pWidget->isEnabled()) << pWidget->objectName().toStdString();
    EXPECT_TRUE(apExport[0]->isEnabled());
    EXPECT_TRUE(apExport[1]->isEnabled());
    EXPECT_FALSE(apExport[2]->isEnabled());
    // Embedding locks the file-related rows, but the cut-out editor and Browse stay open to such a
    // mesh.
    EXPECT_TRUE(pane.m_pMakeCutout->isEnabled());
    EXPECT_TRUE(pane.m_pwBrowse->isEnabled());

    pane.SelectIndex(1);
    EXPECT_EQ(pane.m_pwFilename->text(), "");
    EXPECT_EQ(pane.m_pwFilenameLevel1->text(), "<Embedded>");
    EXPECT_EQ(pane.m_pwFilenameLevel2->text(), "");
    EXPECT_FALSE(pane.m_pwBrowse->isEnabled());
    EXPECT_FALSE(pane.m_pwBrowseLevel2->isEnabled());
    EXPECT_FALSE(pane.m_pMakeCutout->isEnabled());
    EXPECT_FALSE(apExport[0]->isEnabled());
    EXPECT_TRUE(apExport[1]->isEnabled());

    // Showing a mesh sets every control from it and records nothing.
    const int nRefreshes = MeshRefreshes();
    pane.SelectIndex(2);
    EXPECT_TRUE(UndoLabels().empty());
    EXPECT_EQ(MeshRefreshes(), nRefreshes);
    EXPECT_EQ(pane.m_pwFlip->currentText(), "X Y -Z");
    EXPECT_TRUE(pane.m_pwFlipNormals->isChecked());
    EXPECT_TRUE(pane.m_pwFixWinding->isChecked());
    EXPECT_EQ(pane.m_pwWind->currentText(), "-Z");
    EXPECT_EQ(pane.m_pwRipple->currentText(), "Y");
    EXPECT_FALSE(pane.m_pSimpleAtDraft->isChecked());
    EXPECT_DOUBLE_EQ(pane.m_pwScale->value(), 2.5);
    EXPECT_EQ(pane.m_pwFilename->text(), "/m/file.obj");
    EXPECT_TRUE(pane.m_pwFilename->isEnabled());
    EXPECT_TRUE(pane.m_pwOrient->isEnabled());
    EXPECT_EQ(pane.m_pwOrient->currentIndex(), 4);
    EXPECT_EQ(pane.m_pwOrient->currentText(), "XYZ");
    // Written to the record behind the pane's back, so the combo follows only after UpdateGUI.
    m_model.GetAssets().m_asMeshes[2].Orient = 7;
    pane.UpdateGUI();
    EXPECT_EQ(pane.m_pwOrient->currentText(), "Y-Up RH");
    // This mesh has a file name but its geometry was never read. Export depends on geometry, so no
    // level offers it.
    for (QPushButton* pExport : apExport)
        EXPECT_FALSE(pExport->isEnabled());
}

TEST_F(AssetMeshPaneWidget, StatisticsMoreComboAndPreviewHeight)
{
    AddMesh("A");
    AddMesh("B");
    AddMesh("C");
    CAssets::SMesh& sMesh = m_model.GetAssets().m_asMeshes[1];
    // The expected line follows from these sizes: 120 vertices, 80 triangles, and 2 anchors plus 3
    // leaf references shown as A:5.
    FillLevel(sMesh.Lods[0], 120, 80);
    sMesh.Lods[0].Anchors.resize(2);
    sMesh.Lods[0].LeafReferences.resize(3);
    sMesh.Lods[0].QuadIndices.resize(160);
    CAssetMeshPane pane(nullptr);
    Attach(pane);
    pane.SelectIndex(1);
    EXPECT_EQ(pane.m_pwStats->text(), "V:120  F:80  A:5");
    // With quad leaves on, faces are counted from QuadIndices, four to a face: 160 / 4 = 40 in
    // place of the 80 triangles.
    m_model.m_bQuadLeaves = true;
    pane.UpdateGUI();
    EXPECT_EQ(pane.m_pwStats->text(), "V:120  F:40  A:5");
    pane.m_pwLodCombo->setCurrentIndex(2);
    // The A part is left out when a level has neither anchors nor leaf references.
    EXPECT_EQ(pane.m_pwStats->text(), "V:0  F:0");
    EXPECT_EQ(pane.m_pwPreview->m_nLod, 2);
    // Another mesh brings the preview back to High.
    pane.m_pwNameCombo->setCurrentIndex(0);
    EXPECT_EQ(pane.m_pwLodCombo->currentIndex(), 0);
    pane.m_pwNameCombo->setCurrentIndex(1);

    std::vector<std::pair<QString, int>> vecMore;
    for (int i = 0; i < pane.m_pMoreLods->count(); ++i)
        vecMore.emplace_back(pane.m_pMoreLods->itemText(i), pane.m_pMoreLods->itemData(i).toInt());
    // The shown mesh B is missing from the list, as a mesh can't continue its own levels. Each row
    // carries a mesh ID as its data, with -1 for none, so the row number must not be taken for a
    // mesh index.
    const std::vector<std::pair<QString, int>> vecExpected = {
        {"None", -1}, {"A", m_model.GetAssets().m_asMeshes[0].ID}, {"C", m_model.GetAssets().m_asMeshes[2].ID}};
    EXPECT_EQ(vecMore, vecExpected);
    m_sysApp.Clear();
    // Row 2 is C, because "None" takes row 0 and B is skipped.
    pane.m_pMoreLods->setCurrentIndex(2);
    EXPECT_EQ(m_model.GetAssets().m_asMeshes[1].MoreLodsMeshID, m_model.GetAssets().m_asMeshes[2].ID);
    EXPECT_EQ(UndoLabels(), std::vector<std::string>{"mesh lod change"});

    // The pane was never shown, so the resize is delivered by hand. A height of 500 should leave
    // the preview a minimum of 100, one fifth.
    QResizeEvent resize(QSize(325, 500), QSize(325, 600));
    QApplication::sendEvent(&pane, &resize);
    EXPECT_EQ(pane.m_pwPreview->minimumHeight(), 100);
}

TEST_F(AssetMeshPaneWidget, ScaleDragIsOneStepAndAlignmentIsStored)
{
    AddMesh("Leaf");
    CAssetMeshPane pane(nullptr);
    Attach(pane);
    m_sysApp.Clear();
    const int nRefreshes = MeshRefreshes();
    // StartSpin and EndSpin bracket the drag. The ten values from 1.1 to 2.0 each refresh the
    // meshes, but the whole drag has to stay one undo step.
    emit pane.m_pwScale->StartSpin();
    for (int i = 1; i <= 10; ++i)
        pane.m_pwScale->setValue(1.0 + 0.1 * i);
    emit pane.m_pwScale->EndSpin();
    EXPECT_EQ(UndoLabels(), std::vector<std::string>{"scale change"});
    EXPECT_EQ(MeshRefreshes() - nRefreshes, 10);
    EXPECT_FLOAT_EQ(m_model.GetAssets().m_asMeshes[0].Scale, 2.0f);
    // Finishing an edit outside a drag records a step of its own, so the label now appears twice.
    emit pane.m_pwScale->editingFinished();
    EXPECT_EQ(UndoLabels(), (std::vector<std::string>{"scale change", "scale change"}));

    // The settings folder starts out empty, so this is the default when nothing is stored.
    ASSERT_TRUE(pane.m_pwShowAlignmentHelp->isChecked());
    pane.m_pwShowAlignmentHelp->setChecked(false);
    EXPECT_FALSE(CAssetMeshPane::IsAlignmentHelpShown());
    EXPECT_EQ(QSettings().value("preferences/meshpane/showalignmenthelp"), QVariant(false));
    // A second pane, built after the change, shows that the switch is read from the settings and
    // not from the first pane.
    CAssetMeshPane next(nullptr);
    EXPECT_FALSE(next.m_pwShowAlignmentHelp->isChecked());
    next.m_pwShowAlignmentHelp->setChecked(true);
    EXPECT_TRUE(CAssetMeshPane::IsAlignmentHelpShown());

    // Orientation and wind choices land in the record; the orientation reads the files again.
    pane.m_pwWind->setCurrentIndex(4);
    const CAssets::SMesh& sMesh = m_model.GetAssets().m_asMeshes[0];
    // Row 4 stands for -Y, and row 2 below for +Z; the row order is the contract between the combo
    // and the stored vector.
    EXPECT_EQ(OxaVec3(sMesh.WindX, sMesh.WindY, sMesh.WindZ), OxaVec3(0, -1, 0));
    pane.m_pwWind->setCurrentIndex(2);
    EXPECT_EQ(OxaVec3(sMesh.WindX, sMesh.WindY, sMesh.WindZ), OxaVec3(0, 0, 1));
    pane.m_pwOrient->setCurrentIndex(1);
    EXPECT_EQ(sMesh.Orient, 7);
    EXPECT_EQ(UndoLabels().back(), "orient change");
}

TEST_F(AssetMeshPaneWidget, ImportsRecordAStepEachAndDropsOneWithoutLevelSearch)
{
    const QStringList listFiles = {WriteCard("tree_LOD0.obj"), WriteCard("bush.obj"), WriteCard("fern.obj")};
    // Written beside the first file but not among the chosen ones, so it can reach the mesh only
    // through the search for other levels.
    WriteCard("tree_LOD1.obj");
    CAssetMeshPane pane(nullptr);
    // 2 is "Always yes": level files are taken without a question. The last part of this test uses
    // 0, which asks.
    pane.SetLoadOtherLodsPreference(2);
    pane.resize(325, 700);
    pane.show();
    // The drop point below comes from a widget's geometry, which is meaningful only once the pane
    // has been laid out on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    Attach(pane);
    m_sysApp.Clear();
    AnswerFiles(listFiles);
    pane.AddSpecial();
    const CAssets& assets = m_model.GetAssets();
    ASSERT_EQ(assets.m_asMeshes.size(), 3u);
    // Three files chosen through the import make three undo steps, whereas dropping the same three
    // makes one.
    EXPECT_EQ(UndoLabels(), (std::vector<std::string>(3, "add mesh")));
    EXPECT_EQ(pane.GetCurrentIndex(), 2);
    EXPECT_EQ(assets.m_asMeshes[0].Name, "tree_LOD0");
    EXPECT_EQ(assets.m_asMeshes[0].Lods[1].Filename, m_folder.FilePathUtf8("tree_LOD1.obj"));
    EXPECT_EQ(assets.m_asMeshes[0].Lods[1].Indices.size(), 6u);
    EXPECT_EQ(pane.m_pwStats->text(), "V:4  F:2");

    m_sysApp.Clear();
    // The statistics line is neither a file field nor the preview, so files dropped there become
    // new meshes.
    DropFiles(pane, listFiles, pane.m_pwStats->geometry().center());
    ASSERT_EQ(assets.m_asMeshes.size(), 6u);
    EXPECT_EQ(UndoLabels(), std::vector<std::string>{"add mesh"});
    // The same tree_LOD0.obj as before, and the preference still says yes, yet a drop doesn't
    // search for level files.
    EXPECT_TRUE(assets.m_asMeshes[3].Lods[1].Filename.empty());
    EXPECT_EQ(assets.m_asMeshes[3].Lods[0].Indices.size(), 6u);
    EXPECT_EQ(pane.GetCurrentIndex(), 5);

    // The question of "Ask": No keeps only the High file, Yes takes the level file.
    pane.SetLoadOtherLodsPreference(0);
    for (const int nAnswer : {MessageBoxFlags::c_nNo, MessageBoxFlags::c_nYes})
    {
        // Also forgets the earlier message boxes, so each round expects exactly one.
        m_sysApp.Clear();
        m_sysApp.SetMessageBoxAnswer(nAnswer);
        AnswerFiles({listFiles[0]});
        pane.AddSpecial();
        ASSERT_EQ(m_sysApp.GetMessageBoxes().size(), 1u);
        EXPECT_EQ(m_sysApp.GetMessageBoxes()[0].m_strText,
                  "Files for other LODs were detected.\n\nLoad those as well?");
        // Both sides are booleans: after No the middle level must have no file, after Yes it must
        // have one.
        EXPECT_EQ(assets.m_asMeshes.back().Lods[1].Filename.empty(), nAnswer == MessageBoxFlags::c_nNo);
    }
    m_sysApp.Clear();
    // rock.obj has no level files beside it: nothing is asked.
    AnswerFiles({WriteCard("rock.obj")});
    pane.AddSpecial();
    EXPECT_EQ(assets.m_asMeshes.back().Name, "rock");
    // The preference is still "Ask", so the silence comes from finding no level files.
    EXPECT_TRUE(m_sysApp.GetMessageBoxes().empty());

    // None of these files exists; the answer rests on the names. The extension is matched
    // regardless of case, and a single unsupported file refuses the whole drag.
    EXPECT_FALSE(DragEnterAccepted(pane, {m_folder.FilePath("bark.png")}));
    EXPECT_TRUE(DragEnterAccepted(pane, {m_folder.FilePath("tree.OBJ")}));
    EXPECT_FALSE(DragEnterAccepted(pane, {m_folder.FilePath("tree.obj"), m_folder.FilePath("bark.png")}));
}

TEST_F(AssetMeshPaneWidget, DropOnTheLowFieldReadsOnlyThatLevel)
{
    CAssets::SMesh& sMesh = AddMesh("Card");
    sMesh.Lods[0].Filename = WriteCard("card.obj").toStdString();
    // Gives the High level its geometry before the pane sees the mesh, so the drop meets a mesh
    // that is already in use.
    LoadMeshFile(sMesh, -1);
    CAssetMeshPane pane(nullptr);
    pane.resize(325, 700);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    Attach(pane);
    m_sysApp.Clear();
    // Converts the field's centre to pane coordinates, which a drop position has to be in wherever
    // the field sits in the layout.
    const QPoint ptLow = pane.m_pwFilenameLevel2->mapTo(&pane, pane.m_pwFilenameLevel2->rect().center());
    DropFiles(pane, {WriteCard("card_low.obj")}, ptLow);
    const CAssets::SMesh& sAfter = m_model.GetAssets().m_asMeshes[0];
    EXPECT_EQ(UndoLabels(), std::vector<std::string>{"load mesh"});
    EXPECT_EQ(sAfter.Lods[2].Filename, m_folder.FilePathUtf8("card_low.obj"));
    EXPECT_EQ(sAfter.Lods[2].Indices.size(), 6u);
    // The drop filled the Low level; the middle one must still be empty.
    EXPECT_TRUE(sAfter.Lods[1].Vertices.empty());
    EXPECT_EQ(pane.m_pwLodCombo->currentIndex(), 2);
    EXPECT_EQ(m_model.GetAssets().m_asMeshes.size(), 1u);

    // A High file typed into its field takes the other level's file beside it ("Always yes").
    pane.SetLoadOtherLodsPreference(2);
    WriteCard("card_LOD1.obj");
    // setText doesn't emit editingFinished, so the signal is sent by hand, as Enter or leaving the
    // field would do. card_LOD1.obj has to exist by then, or the search finds nothing.
    pane.m_pwFilename->setText(WriteCard("card_LOD0.obj"));
    emit pane.m_pwFilename->editingFinished();
    EXPECT_EQ(m_model.GetAssets().m_asMeshes[0].Lods[1].Filename, m_folder.FilePathUtf8("card_LOD1.obj"));
    EXPECT_EQ(m_model.GetAssets().m_asMeshes[0].Lods[1].Indices.size(), 6u);
    EXPECT_EQ(pane.m_pwLodCombo->currentIndex(), 0);
    // Only the High row's label has no tooltip of its own.
    EXPECT_TRUE(pane.m_pwMainLabel->toolTip().isEmpty());
    EXPECT_EQ(pane.m_pwLOD1Label->toolTip(), "Middle LOD mesh file.");
}

TEST_F(AssetMeshPaneWidget, ExportFailurePrintsAndChangesNothingSuccessTakesTheFile)
{
    CAssets::SMesh& sMesh = AddMesh("Card");
    const std::string strSource = WriteCard("card.obj").toStdString();
    sMesh.Lods[0].Filename = strSource;
    // With a non-default orientation the level in memory differs from its file, so the export has
    // to undo the orientation while writing.
    sMesh.Orient = 7;
    LoadMeshFile(sMesh, -1);
    CAssetMeshPane pane(nullptr);
    Attach(pane);
    m_sysApp.Clear();
    QString strProposed;
    // The folders in this path are never created, which makes the save fail.
    const QString strMissing = m_folder.FilePath("missing/folder/card.obj");
    // strProposed is captured by reference to learn which name the pane offers, expected to be the
    // mesh's current file.
    CAssetMeshPane::SetSaveChooser([&strProposed, strMissing](const QString& strName) {
        strProposed = strName;
        return strMissing;
    });
    pane.m_pwExport->click();
    ASSERT_EQ(m_sysApp.GetMessageBoxes().size(), 1u);
    EXPECT_EQ(m_sysApp.GetMessageBoxes()[0].m_strKind, "error");
    EXPECT_EQ(strProposed, m_folder.FilePath("card.obj"));
    EXPECT_NE(m_sysApp.GetPrintedText().find("<error> Could not save file [" + strMissing.toStdString() + "]\n"),
              std::string::npos);
    EXPECT_TRUE(UndoLabels().empty());
    EXPECT_EQ(m_model.GetAssets().m_asMeshes[0].Lods[0].Filename, strSource);

    // A copy, not a reference: a successful export points the level at the new file and reads it
    // back, replacing these vertices.
    const std::vector<SMeshVertex> vecBefore = m_model.GetAssets().m_asMeshes[0].Lods[0].Vertices;
    const QString strTarget = m_folder.FilePath("out.obj");
    CAssetMeshPane::SetSaveChooser([strTarget](const QString&) { return strTarget; });
    pane.m_pwExport->click();
    const CAssets::SMesh& sAfter = m_model.GetAssets().m_asMeshes[0];
    EXPECT_EQ(UndoLabels(), std::vector<std::string>{"load mesh"});
    EXPECT_EQ(sAfter.Lods[0].Filename, strTarget.toStdString());
    EXPECT_EQ(pane.m_pwFilename->text(), strTarget);
    // Read back with "Y-Up RH" applied again, the level is where it was.
    ASSERT_EQ(sAfter.Lods[0].Vertices.size(), vecBefore.size());
    // Had the export written the oriented positions, reading them back would apply the orientation
    // a second time and the points would move. The small tolerance allows for rounding in the text
    // file.
    for (size_t i = 0; i < vecBefore.size(); ++i)
        EXPECT_LT((sAfter.Lods[0].Vertices[i].Position - vecBefore[i].Position).Length(), 1e-5f) << i;
}

TEST_F(AssetMeshPaneWidget, CutoutEntryEmbedsAndOpensTheEditor)
{
    CAssets& assets = m_model.GetAssets();
    for (const char* szName : {"Bark", "Leaf card"})
    {
        std::string strName = szName;
        assets.AddMaterial(strName, -1);
    }
    assets.RebuildIdMaps();
    // The second material, "Leaf card". Its ID is used, not its index, since EditCutout and
    // MaterialID work with IDs.
    const int nMaterialId = assets.m_asMaterials[1].ID;
    CAssets::SMesh& sMesh = AddMesh("Leaf");
    FillLevel(sMesh.Lods[0], 250, 10);
    CAssetMeshPane pane(nullptr);
    Attach(pane);
    m_sysApp.Clear();

    m_sysApp.SetMessageBoxAnswer(MessageBoxFlags::c_nNo);
    pane.m_pMakeCutout->click();
    ASSERT_EQ(m_sysApp.GetMessageBoxes().size(), 1u);
    EXPECT_EQ(m_sysApp.GetMessageBoxes()[0].m_strText, "Editing this mesh will convert it to embedded.\nIt will no "
                                                       "longer reference files on disk.\n\nDo you wish to continue?");
    // Declining must leave no trace: no undo step, a mesh that still refers to files, and no
    // editor created.
    EXPECT_TRUE(UndoLabels().empty());
    EXPECT_FALSE(assets.m_asMeshes[0].Embedded);
    EXPECT_EQ(pane.GetCutoutEditor(), nullptr);

    QString strTitle;
    QString strName;
    QString strMaterial;
    QStringList listMaterials;
    // This flag and bMirrorAfter start at the value the test rejects, so the checks fail if the
    // handler below never runs.
    bool bBlocked = true;
    int nDensity = 0;
    bool bPopupShown = false;
    bool bPopupClosed = false;
    bool bMirrorAfter = true;
    m_sysApp.SetMessageBoxAnswer(MessageBoxFlags::c_nYes);
    {
        // Must be set up before EditCutout, which blocks while the editor is open. The handler
        // runs inside that modal loop and stores what it sees in locals, which are checked once
        // the call has returned.
        WhenModalOpens<COptimalMeshDialog>([&](COptimalMeshDialog* pEditor) {
            strTitle = pEditor->windowTitle();
            strName = pEditor->objectName();
            strMaterial = pEditor->m_pMaterial->currentText();
            for (int i = 0; i < pEditor->m_pMaterial->count(); ++i)
                listMaterials.push_back(pEditor->m_pMaterial->itemText(i));
            bBlocked = pEditor->m_bBlockUpdates;
            pEditor->m_pAutoPoints->click();
            CAutoGenerationDialog* pPopup = pEditor->m_pAutoGeneration;
            bPopupShown = pPopup->isVisible() && pPopup->windowTitle() == "Generate Points";
            nDensity = pPopup->m_pGenerateVertices->value();
            // Switched on first, so that its being off after generating points proves that the
            // generation did it.
            pEditor->m_pMirror->setChecked(true);
            pPopup->m_pGenerateSlices->click();
            bMirrorAfter = pEditor->m_pMirror->isChecked();
            // Stands in for a click outside the pop-up, which should close on losing activation.
            QEvent deactivate(QEvent::WindowDeactivate);
            QCoreApplication::sendEvent(pPopup, &deactivate);
            bPopupClosed = !pPopup->isVisible();
            // Ends the modal loop; without it EditCutout would never return and the test would
            // hang.
            pEditor->m_pCancel->click();
        });
    }
    pane.EditCutout(nMaterialId);
    // Embedding happens before the editor opens, so it stays recorded although the editor was
    // cancelled.
    EXPECT_EQ(UndoLabels(), std::vector<std::string>{"embed mesh"});
    const CAssets::SMesh& sAfter = assets.m_asMeshes[0];
    EXPECT_TRUE(sAfter.Embedded);
    // The 250 vertices are more than the outline takes; the points are expected to stop at 100.
    EXPECT_EQ(sAfter.Lods[0].Points.size(), 100u);
    EXPECT_EQ(sAfter.Lods[0].Vertices.size(), 250u); // a level with geometry is not rebuilt on opening
    EXPECT_EQ(sAfter.MaterialID, nMaterialId);
    EXPECT_EQ(pane.m_pwFilename->text(), "Embedded");
    EXPECT_EQ(strName, "CutoutEditor");
    EXPECT_EQ(strTitle, "Edit Mesh - Leaf");
    EXPECT_EQ(strMaterial, "Leaf card");
    EXPECT_EQ(listMaterials, (QStringList{"None", "Bark", "Leaf card"}));
    EXPECT_FALSE(bBlocked); // the editor follows its material choice again once the list is filled
    EXPECT_TRUE(bPopupShown);
    EXPECT_EQ(nDensity, 2500);
    EXPECT_TRUE(bPopupClosed);
    ASSERT_NE(pane.GetCutoutEditor(), nullptr);
    EXPECT_FALSE(bMirrorAfter); // a generated outline is whole: mirroring is switched off

    // Embedded now: the editor opens at once, the same one, with the density where it was left.
    pane.GetCutoutEditor()->m_pAutoGeneration->m_pGenerateVertices->setValue(10000);
    // Remembers the editor so the second opening can be shown to reuse it, which is also why the
    // density of 10000 survives.
    COptimalMeshDialog* pFirst = pane.GetCutoutEditor();
    WhenModalOpens<COptimalMeshDialog>([](COptimalMeshDialog* pEditor) {
        pEditor->m_pAutoGeneration->m_pGenerateAdaptive->click();
        pEditor->m_pCancel->click();
    });
    pane.m_pMakeCutout->click();
    EXPECT_EQ(pane.GetCutoutEditor(), pFirst);
    EXPECT_EQ(pFirst->m_pAutoGeneration->m_pGenerateVertices->value(), 10000);
    // Still a single step: an already embedded mesh isn't embedded again.
    EXPECT_EQ(UndoLabels(), std::vector<std::string>{"embed mesh"});
}

TEST_F(AssetMeshPaneWidget, FocusOnALevelFieldShowsThatLevel)
{
    CAssets::SMesh& sMesh = AddMesh("Leaf");
    FillLevel(sMesh.Lods[0], 12, 4);
    // This file is never written, so the middle level has a name but no geometry.
    sMesh.Lods[1].Filename = m_folder.FilePathUtf8("leaf_LOD1.obj");
    CAssetMeshPane pane(nullptr);
    Attach(pane);
    ASSERT_EQ(pane.m_pwLodCombo->currentIndex(), 0);
    ASSERT_FALSE(pane.m_pwFilenameLevel1->text().isEmpty());
    ASSERT_TRUE(pane.m_pwFilenameLevel2->text().isEmpty());
    // The pane is hidden and can't take real keyboard focus, so the event is sent straight to the
    // field.
    const auto focus = [](QWidget* pField) {
        QFocusEvent event(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(pField, &event);
    };
    // A level with a file name shows, even before its geometry is read; an empty level without a name does not.
    focus(pane.m_pwFilenameLevel1);
    EXPECT_EQ(pane.m_pwLodCombo->currentIndex(), 1);
    EXPECT_EQ(pane.m_pwPreview->m_nLod, 1);
    focus(pane.m_pwFilenameLevel2);
    // Low has neither name nor geometry, so focusing its field leaves the middle level on show.
    EXPECT_EQ(pane.m_pwLodCombo->currentIndex(), 1);
    focus(pane.m_pwFilename);
    EXPECT_EQ(pane.m_pwLodCombo->currentIndex(), 0);
}

TEST_F(AssetMeshPaneWidget, FilesDroppedOnAnEmptyListAreOneStepAndLeaveThePaneWhereItIs)
{
    // Hidden, as a pane in a closed dock: the drop adds the meshes but does not bring the pane up.
    CAssetMeshPane pane(nullptr);
    // Attached without show(), so layout and visibility stay those of a hidden pane.
    Attach(pane);
    m_sysApp.Clear();
    DropFiles(pane, {WriteCard("bush.obj"), WriteCard("fern.obj")});
    ASSERT_EQ(m_model.GetAssets().m_asMeshes.size(), 2u);
    EXPECT_EQ(UndoLabels(), std::vector<std::string>{"add mesh"});
    EXPECT_EQ(pane.GetCurrentIndex(), 1);
    EXPECT_FALSE(pane.isVisible());
}

TEST_F(AssetMeshPaneWidget, FileDroppedOnThePreviewReplacesTheShownLevel)
{
    CAssets::SMesh& sMesh = AddMesh("Card");
    sMesh.Lods[0].Filename = WriteCard("card.obj").toStdString();
    LoadMeshFile(sMesh, -1);
    CAssetMeshPane pane(nullptr);
    pane.resize(325, 700);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    Attach(pane);
    m_sysApp.Clear();
    const QPoint ptPreview = pane.m_pwPreview->mapTo(&pane, pane.m_pwPreview->rect().center());
    // Over the preview the file goes to the level on show, here High, instead of starting a new
    // mesh.
    DropFiles(pane, {WriteCard("other.obj")}, ptPreview);
    ASSERT_EQ(m_model.GetAssets().m_asMeshes.size(), 1u);
    EXPECT_EQ(m_model.GetAssets().m_asMeshes[0].Lods[0].Filename, m_folder.FilePathUtf8("other.obj"));
    EXPECT_EQ(UndoLabels(), std::vector<std::string>{"load mesh"});
    // Dropped where no field or preview is, the file is a new mesh.
    QPoint ptEmpty(-1, -1);
    // Scans every second pixel for a spot without a child widget; the x test in both conditions
    // ends the two loops at the first hit.
    for (int y = 0; y < pane.height() && ptEmpty.x() < 0; y += 2)
        for (int x = 0; x < pane.width() && ptEmpty.x() < 0; x += 2)
            if (pane.childAt(x, y) == nullptr)
                ptEmpty = QPoint(x, y);
    // If widgets covered the whole pane the point would still be (-1, -1), so the test stops here
    // instead of dropping outside.
    ASSERT_GE(ptEmpty.x(), 0);
    DropFiles(pane, {WriteCard("bush.obj")}, ptEmpty);
    ASSERT_EQ(m_model.GetAssets().m_asMeshes.size(), 2u);
    EXPECT_EQ(m_model.GetAssets().m_asMeshes[0].Lods[0].Filename, m_folder.FilePathUtf8("other.obj"));
    // Browsing for a level starts in the folder of the level's file.
    QString strStartFolder;
    // Returning an empty list acts as a cancelled dialog; the test is after the folder passed in.
    CAssetPane::SetFileChooser([&strStartFolder](const QString&, const QString&, const QString& strFolder, bool) {
        strStartFolder = strFolder;
        return QStringList();
    });
    emit pane.m_pwBrowse->clicked();
    EXPECT_EQ(strStartFolder, m_folder.Path() + "/");
    // The More list stands right of its label.
    EXPECT_LT(pane.m_pMoreLodsLabel->geometry().right(), pane.m_pMoreLods->geometry().left());
    // The scale value sits on its label's row, above "Compute".
    EXPECT_LT(pane.m_pwScale->geometry().bottom(), pane.m_pwComputeScale->geometry().top());
}

TEST_F(AssetMeshPaneWidget, RowSignalsWithoutACurrentMeshChangeNothing)
{
    // The rows are disabled without a mesh; their signals still arriving (a queued one, a stale index after the
    // last mesh went) must neither touch a record nor record a step.
    AddMesh("A");
    AddMesh("B");
    CAssetMeshPane pane(nullptr);
    Attach(pane);
    pane.SelectIndex(1);
    // Removes the record without telling the pane, whose index 1 now lies past the end of a
    // one-entry list. GetCurrentMesh has to check the range and return null.
    m_model.GetAssets().m_asMeshes.pop_back();
    EXPECT_EQ(pane.GetCurrentMesh(), nullptr);
    m_model.GetAssets().m_asMeshes.clear();
    pane.UpdateGUI();
    m_sysApp.Clear();
    // The chooser offers a real, loadable file, so a pane that failed to check for a mesh would
    // visibly act on it.
    AnswerFiles({WriteCard("card.obj")});
    emit pane.m_pwBrowse->clicked();
    pane.m_pwFilename->setText(m_folder.FilePath("card.obj"));
    emit pane.m_pwFilename->editingFinished();
    // The start of a drag is where the scale step would be recorded, so it too must be ignored
    // without a mesh.
    emit pane.m_pwScale->StartSpin();
    EXPECT_TRUE(UndoLabels().empty());
    EXPECT_TRUE(m_model.GetAssets().m_asMeshes.empty());
}

TEST_F(AssetMeshPaneWidget, WindAndRippleRowsAreOneStepEachAndSetTheRecord)
{
    CAssets::SMesh& sMesh = AddMesh("A");
    SetMeshRippleForTest(sMesh);
    sMesh.WindX = 0.0f;
    sMesh.WindY = 0.0f;
    sMesh.WindZ = 1.0f;
    CAssetMeshPane pane(nullptr);
    Attach(pane);
    m_sysApp.Clear();
    // The first wind row is a choice like the others.
    ASSERT_NE(pane.m_pwWind->currentIndex(), 0);
    // A combo signals only a real change of row. The record starts at +Z, which is not row 0, so
    // this choice reaches the pane's handler.
    pane.m_pwWind->setCurrentIndex(0);
    EXPECT_EQ(UndoLabels(), std::vector<std::string>{"wind direction change"});
    const CAssets::SMesh& sWind = m_model.GetAssets().m_asMeshes[0];
    EXPECT_EQ(OxaVec3(sWind.WindX, sWind.WindY, sWind.WindZ), MeshWindVector(0));
    m_sysApp.Clear();
    // Picks a row other than the current one, so that the combo signals: 0 normally, or 1 if row 0
    // is already selected.
    const int nRow = pane.m_pwRipple->currentIndex() == 0 ? 1 : 0;
    // The expected values come from applying the same row to a blank record, so the test doesn't
    // repeat the mapping from rows to directions.
    CAssets::SMesh sExpected;
    SetMeshRipple(sExpected, nRow);
    pane.m_pwRipple->setCurrentIndex(nRow);
    const CAssets::SMesh& sAfter = m_model.GetAssets().m_asMeshes[0];
    EXPECT_EQ(UndoLabels(), std::vector<std::string>{"ripple direction change"});
    EXPECT_EQ(sAfter.RippleDirectionIsNormal, sExpected.RippleDirectionIsNormal);
    EXPECT_EQ(OxaVec3(sAfter.RippleDirX, sAfter.RippleDirY, sAfter.RippleDirZ),
              OxaVec3(sExpected.RippleDirX, sExpected.RippleDirY, sExpected.RippleDirZ));
}

// The material pane's "Cutouts/Meshes" and "UV Areas" tabs with a tree model of their own: the cut-out mesh rows
// (choosing, "Edit..." creating the material's cut-out mesh after its undo step, the placeholder delete button of
// the first row, adding and removing supplemental rows), the UV-area rows (new names, the editor opened on the new
// area, its edits written at once and announced once a second or at deactivation, clamping, deleting) and the
// export and import of UV-area files.
#include <GL/glew.h>

#include "RecordingSysApp.h"
#include "asset_panes/AssetMaterialPane.h"
#include "mesh_tools/UVMeshDialog.h"
#include "mesh_tools/UVMeshWidget.h"
#include "model/TreeModel.h"
#include "widgets/DoubleSpinBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace
{
// Records, with each undo step, how many meshes the library held when it was asked for and corner 1's x of the
// last material's last UV area (-1 without one): what the step's snapshot holds.
class CMeshCountingSysApp : public CRecordingSysApp
{
    public:
        void SaveUndoState(OxaSandboxIcon* pObject, const char* szDescription, bool bFlag) override
        {
            m_vecMeshesAtStep.push_back(m_pAssets != nullptr ? m_pAssets->m_asMeshes.size() : 0);
            float fCorner = -1.0f;
            if (m_pAssets != nullptr && !m_pAssets->m_asMaterials.empty() &&
                !m_pAssets->m_asMaterials.back().UVAreas.empty())
                fCorner = m_pAssets->m_asMaterials.back().UVAreas.back().Corner1X;
            m_vecCorner1XAtStep.push_back(fCorner);
            CRecordingSysApp::SaveUndoState(pObject, szDescription, bFlag);
        }
        CAssets* m_pAssets = nullptr;
        std::vector<size_t> m_vecMeshesAtStep;
        std::vector<float> m_vecCorner1XAtStep;
};

class MaterialCutoutsAndUVAreas : public ::testing::Test
{
    protected:
        void SetUp() override
        {
            ASSERT_TRUE(m_dir.isValid());
            Assets().m_asMaterials.clear();
            Assets().m_asMeshes.clear();
            Assets().RebuildIdMaps();
            m_sysApp.m_pAssets = &Assets();
        }
        void TearDown() override
        {
            CAssetPane::SetFileChooser(nullptr);
            CAssetMaterialPane::SetSaveFileChooser(nullptr);
        }

        CAssets& Assets() { return m_model.GetAssets(); }
        CAssets::SMaterial& AddMaterial(const char* szName)
        {
            std::string strName = szName;
            return Assets().m_asMaterials[static_cast<size_t>(Assets().AddMaterial(strName, -1))];
        }
        int AddMesh(const char* szName)
        {
            std::string strName = szName;
            return Assets().m_asMeshes[static_cast<size_t>(Assets().AddMesh(strName, -1))].ID;
        }
        CAssets::SMaterial& Current() { return *m_pPane->GetCurrentMaterial(); }
        std::vector<std::string> UndoLabels() const
        {
            std::vector<std::string> vecLabels;
            for (const auto& step : m_sysApp.GetUndoSteps())
                vecLabels.push_back(step.m_strDescription);
            return vecLabels;
        }
        // The pane on the library, with the first material current.
        CAssetMaterialPane& Pane()
        {
            m_pPane = std::make_unique<CAssetMaterialPane>(nullptr);
            m_pPane->resize(400, 700);
            m_pPane->SetAssets(&Assets());
            m_pPane->UpdateGUI();
            return *m_pPane;
        }
        template <typename T> T* RowWidget(const std::vector<QWidget*>& vecRows, size_t nRow, int nPosition)
        {
            EXPECT_LT(nRow, vecRows.size());
            if (nRow >= vecRows.size())
                return nullptr;
            return qobject_cast<T*>(vecRows[nRow]->layout()->itemAt(nPosition)->widget());
        }
        void AnswerOpen(const QString& strFile)
        {
            CAssetPane::SetFileChooser(
                [this, strFile](const QString& strCaption, const QString& strFilter, const QString&, bool) {
                    m_vecAsked.push_back(strCaption + " | " + strFilter);
                    return strFile.isEmpty() ? QStringList() : QStringList{strFile};
                });
        }
        void AnswerSave(const QString& strFile)
        {
            CAssetMaterialPane::SetSaveFileChooser(
                [this, strFile](const QString& strCaption, const QString& strFilter) {
                    m_vecAsked.push_back(strCaption + " | " + strFilter);
                    return strFile;
                });
        }
        std::string ReadAll(const QString& strPath)
        {
            QFile file(strPath);
            EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << strPath.toStdString();
            return file.readAll().toStdString();
        }
        static SUVArea Area(const char* szName, float fX1)
        {
            SUVArea sArea;
            sArea.Name = szName;
            sArea.Corner1X = fX1;
            return sArea;
        }

        CMeshCountingSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        QTemporaryDir m_dir;
        CTreeModel m_model;
        std::unique_ptr<CAssetMaterialPane> m_pPane;
        std::vector<QString> m_vecAsked;
};
} // namespace

TEST_F(MaterialCutoutsAndUVAreas, EditOnAnEmptyFirstRowCreatesTheLinkedCutoutAfterOneUndoStep)
{
    AddMesh("Leaf Cutout"); // the generated name is made unique
    CAssets::SMaterial& sLeaf = AddMaterial("Leaf");
    const int32_t nLeafId = sLeaf.ID;
    CAssetMaterialPane& pane = Pane();
    ASSERT_EQ(pane.m_vecMeshRows.size(), 1u);
    auto* pEdit = RowWidget<QPushButton>(pane.m_vecMeshRows, 0, 1);
    ASSERT_NE(pEdit, nullptr);
    EXPECT_EQ(pEdit->text(), "Edit...");
    (pEdit)->click();

    ASSERT_EQ(Assets().m_asMeshes.size(), 2u);
    const CAssets::SMesh& sMesh = Assets().m_asMeshes.back();
    EXPECT_NE(sMesh.Name, "Leaf Cutout");
    EXPECT_EQ(sMesh.Name.rfind("Leaf Cutout", 0), 0u) << sMesh.Name;
    EXPECT_TRUE(sMesh.Embedded);
    EXPECT_EQ(sMesh.MaterialID, nLeafId);
    EXPECT_EQ(Current().CutoutMeshID, sMesh.ID);
    EXPECT_EQ(UndoLabels(), std::vector<std::string>({"add mesh"}));
    // The step was taken while the library still held only the first mesh, so undo removes the new one.
    EXPECT_EQ(m_sysApp.m_vecMeshesAtStep, std::vector<size_t>({1u}));
    // The row now shows the new mesh.
    auto* pCombo = RowWidget<QComboBox>(pane.m_vecMeshRows, 0, 0);
    ASSERT_NE(pCombo, nullptr);
    EXPECT_EQ(pCombo->currentData().toInt(), sMesh.ID);
    EXPECT_FALSE(pEdit->isDown());

    // "Edit..." again: the mesh exists, nothing is created and nothing recorded.
    (RowWidget<QPushButton>(pane.m_vecMeshRows, 0, 1))->click();
    EXPECT_EQ(Assets().m_asMeshes.size(), 2u);
    EXPECT_EQ(UndoLabels().size(), 1u);
}

TEST_F(MaterialCutoutsAndUVAreas, MeshRowsChooseAddAndRemoveSupplementalMeshes)
{
    const int nFrond = AddMesh("Frond");
    const int nCard = AddMesh("Card");
    CAssets::SMaterial& sLeaf = AddMaterial("Leaf");
    sLeaf.CutoutMeshID = nFrond;
    CAssetMaterialPane& pane = Pane();

    // The first row's delete button only keeps the place.
    auto* pFirstDelete = RowWidget<QToolButton>(pane.m_vecMeshRows, 0, 3);
    ASSERT_NE(pFirstDelete, nullptr);
    QMetaObject::invokeMethod(pFirstDelete, "clicked");
    EXPECT_EQ(Current().CutoutMeshID, nFrond);
    EXPECT_TRUE(UndoLabels().empty());

    // "Add" appends an empty slot shown as "None".
    (pane.m_pAddMeshButton)->click();
    ASSERT_EQ(Current().SupplementalCutoutMeshIDs, std::vector<int32_t>({-1}));
    ASSERT_EQ(pane.m_vecMeshRows.size(), 2u);
    auto* pCombo = RowWidget<QComboBox>(pane.m_vecMeshRows, 1, 0);
    ASSERT_NE(pCombo, nullptr);
    EXPECT_EQ(pCombo->currentText(), "None");

    // Choosing "Card" in the second row stores it in entry 0 of the supplemental list.
    pCombo->setCurrentIndex(pCombo->findData(nCard));
    EXPECT_EQ(Current().SupplementalCutoutMeshIDs, std::vector<int32_t>({nCard}));
    EXPECT_EQ(Current().CutoutMeshID, nFrond);
    // The first row's combo back to "None".
    RowWidget<QComboBox>(pane.m_vecMeshRows, 0, 0)->setCurrentIndex(0);
    EXPECT_EQ(Current().CutoutMeshID, -1);

    (pane.m_pAddMeshButton)->click();
    ASSERT_EQ(pane.m_vecMeshRows.size(), 3u);
    // Removing the second row removes entry 0; the later entry moves up.
    (RowWidget<QToolButton>(pane.m_vecMeshRows, 1, 3))->click();
    EXPECT_EQ(Current().SupplementalCutoutMeshIDs, std::vector<int32_t>({-1}));
    EXPECT_EQ(pane.m_vecMeshRows.size(), 2u);
    EXPECT_EQ(UndoLabels(), std::vector<std::string>(5, "material change"));
}

TEST_F(MaterialCutoutsAndUVAreas, AddOpensTheEditorOnTheNewAreaWhichNotifiesOnceASecond)
{
    CAssets::SMaterial& sLeaf = AddMaterial("Leaf");
    sLeaf.UVAreas = {Area("Area", 1.0f), Area("Area_2", 1.0f)};
    CAssetMaterialPane& pane = Pane();
    (pane.m_pAddUVButton)->click();
    ASSERT_EQ(Current().UVAreas.size(), 3u);
    EXPECT_EQ(Current().UVAreas[2].Name, "Area_3");
    ASSERT_EQ(pane.m_vecUVRows.size(), 3u);
    EXPECT_EQ(RowWidget<QPushButton>(pane.m_vecUVRows, 2, 0)->text(), "Area_3");
    // The editor opens once the addition's event is over; the opening records its step at once, before the
    // editor can write an edit into the area.
    EXPECT_EQ(UndoLabels(), std::vector<std::string>({"material change"}));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return pane.GetUVDialog() != nullptr && pane.GetUVDialog()->isVisible(); }, 3000));
    EXPECT_EQ(UndoLabels(), std::vector<std::string>({"material change", "uv area change"}));

    CUVMeshDialog* pDialog = pane.GetUVDialog();
    ASSERT_NE(pDialog, nullptr);
    EXPECT_EQ(pDialog->objectName(), "UVEditor");
    EXPECT_EQ(pDialog->windowTitle(), "Edit UV Area");
    EXPECT_TRUE(pDialog->isVisible());
    EXPECT_EQ(pDialog->m_nAreaIndex, 2);
    EXPECT_EQ(pDialog->m_pName->text(), "Area_3");
    EXPECT_DOUBLE_EQ(pDialog->m_pX2->value(), 1.0);
    EXPECT_DOUBLE_EQ(pDialog->m_pY3->value(), 1.0);
    // Several edits within the first second: each is in the area at once; the pane hears of them once, about a
    // second after the opening, and records no further step: the opening's step holds the area as it was.
    EXPECT_TRUE(pDialog->IsNotifyPending());
    pDialog->m_pX1->setValue(0.75);
    pDialog->m_pY2->setValue(0.5);
    pDialog->m_pName->setText("Tip");
    QMetaObject::invokeMethod(pDialog->m_pName, "editingFinished");
    EXPECT_FLOAT_EQ(Current().UVAreas[2].Corner1X, 0.75f);
    EXPECT_FLOAT_EQ(Current().UVAreas[2].Corner2Y, 0.5f);
    EXPECT_EQ(Current().UVAreas[2].Name, "Tip");
    EXPECT_TRUE(pDialog->IsNotifyPending());
    EXPECT_EQ(RowWidget<QPushButton>(pane.m_vecUVRows, 2, 0)->text(), "Area_3");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !pDialog->IsNotifyPending(); }, 3000));
    EXPECT_EQ(UndoLabels().size(), 2u);
    EXPECT_EQ(m_sysApp.m_vecCorner1XAtStep.back(), 1.0f);
    EXPECT_EQ(RowWidget<QPushButton>(pane.m_vecUVRows, 2, 0)->text(), "Tip");
    // A later edit is announced a second after it, with no step of its own.
    pDialog->m_pX1->setValue(0.5);
    EXPECT_TRUE(pDialog->IsNotifyPending());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !pDialog->IsNotifyPending(); }, 3000));
    EXPECT_EQ(UndoLabels().size(), 2u);
    pDialog->hide();
}

TEST_F(MaterialCutoutsAndUVAreas, TheEditorFlushesItsNoticeWhenItLosesActivation)
{
    CAssets::SMaterial& sLeaf = AddMaterial("Leaf");
    sLeaf.UVAreas = {Area("Only", 1.0f)};
    CAssetMaterialPane& pane = Pane();
    (RowWidget<QPushButton>(pane.m_vecUVRows, 0, 0))->click();
    CUVMeshDialog* pDialog = pane.GetUVDialog();
    ASSERT_NE(pDialog, nullptr);
    ASSERT_TRUE(pDialog->IsNotifyPending());
    EXPECT_EQ(UndoLabels(), std::vector<std::string>({"uv area change"}));
    pDialog->m_pName->setText("Renamed");
    QMetaObject::invokeMethod(pDialog->m_pName, "editingFinished");
    EXPECT_EQ(RowWidget<QPushButton>(pane.m_vecUVRows, 0, 0)->text(), "Only");
    // Clicking elsewhere: the notice goes out before the editor closes.
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(pDialog, &deactivate);
    EXPECT_FALSE(pDialog->IsNotifyPending());
    EXPECT_EQ(RowWidget<QPushButton>(pane.m_vecUVRows, 0, 0)->text(), "Renamed");
    EXPECT_EQ(UndoLabels(), std::vector<std::string>({"uv area change"}));
    pDialog->hide();
}

TEST_F(MaterialCutoutsAndUVAreas, AreasOutsideTheMapAreNotClampedAndBoxModeIgnoresTheClamp)
{
    CAssets::SMaterial& sLeaf = AddMaterial("Leaf");
    sLeaf.UVAreas = {Area("Inside", 1.0f), Area("Wide", 1.2f)};
    CAssetMaterialPane& pane = Pane();
    (RowWidget<QPushButton>(pane.m_vecUVRows, 0, 0))->click();
    CUVMeshDialog* pDialog = pane.GetUVDialog();
    ASSERT_NE(pDialog, nullptr);
    EXPECT_TRUE(pDialog->m_pClamp->isChecked());
    EXPECT_DOUBLE_EQ(pDialog->m_pX1->maximum(), 1.0);

    (RowWidget<QPushButton>(pane.m_vecUVRows, 1, 0))->click();
    EXPECT_FALSE(pDialog->m_pClamp->isChecked());
    EXPECT_NEAR(pDialog->m_pX1->value(), 1.2, 1e-6);
    pDialog->m_pY0->setValue(0.25);
    EXPECT_NEAR(Current().UVAreas[1].Corner1X, 1.2f, 1e-6);
    EXPECT_FLOAT_EQ(Current().UVAreas[1].Corner0Y, 0.25f);
    // The first area was left alone by the second opening.
    EXPECT_EQ(Current().UVAreas[0].Name, "Inside");
    EXPECT_FLOAT_EQ(Current().UVAreas[0].Corner0Y, 0.0f);

    // Ticked again, the fields clamp into the map; Box mode disables the clamp and widens the range.
    pDialog->m_pClamp->click();
    EXPECT_FLOAT_EQ(Current().UVAreas[1].Corner1X, 1.0f);
    pDialog->m_pMode->setCurrentIndex(1);
    EXPECT_FALSE(pDialog->m_pClamp->isEnabled());
    EXPECT_FALSE(pDialog->m_pwPreview->m_bClamp);
    EXPECT_EQ(pDialog->m_pwPreview->m_nEditMode, 1);
    EXPECT_DOUBLE_EQ(pDialog->m_pX1->minimum(), -100.0);
    pDialog->m_pX1->setValue(3.5);
    EXPECT_FLOAT_EQ(Current().UVAreas[1].Corner1X, 3.5f);
    // Return only finishes the entry.
    QTest::keyClick(pDialog->m_pX1, Qt::Key_Return);
    EXPECT_TRUE(pDialog->isVisible());
    pDialog->hide();
}

TEST_F(MaterialCutoutsAndUVAreas, DeleteRemovesTheRowsArea)
{
    CAssets::SMaterial& sLeaf = AddMaterial("Leaf");
    sLeaf.UVAreas = {Area("A", 1.0f), Area("B", 1.0f), Area("C", 1.0f)};
    CAssetMaterialPane& pane = Pane();
    (RowWidget<QToolButton>(pane.m_vecUVRows, 1, 1))->click();
    ASSERT_EQ(Current().UVAreas.size(), 2u);
    EXPECT_EQ(Current().UVAreas[0].Name, "A");
    EXPECT_EQ(Current().UVAreas[1].Name, "C");
    EXPECT_EQ(pane.m_vecUVRows.size(), 2u);
    EXPECT_EQ(UndoLabels(), std::vector<std::string>({"material change"}));
}

TEST_F(MaterialCutoutsAndUVAreas, ExportThenImportAppendsTheFilesAreasInOneStep)
{
    CAssets::SMaterial& sLeaf = AddMaterial("Leaf");
    sLeaf.UVAreas = {Area("A", 1.0f), Area("B", 0.5f), Area("C", 0.25f)};
    CAssetMaterialPane& pane = Pane();

    // A cancelled export writes nothing.
    AnswerSave(QString());
    (pane.m_pSaveUVs)->click();
    EXPECT_TRUE(QDir(m_dir.path()).entryList(QDir::Files).isEmpty());

    const QString strFile = m_dir.filePath("areas.xml");
    AnswerSave(strFile);
    (pane.m_pSaveUVs)->click();
    ASSERT_EQ(m_vecAsked.back(), "Export UV Areas | XML Files (*.xml)");
    const std::string strWritten = ReadAll(strFile);
    EXPECT_NE(strWritten.find("\t<UVArea Name=\"B\" X0=\"0\" Y0=\"0\" X1=\"0.5\" "), std::string::npos) << strWritten;
    EXPECT_TRUE(UndoLabels().empty());

    // A file of two areas into the three: five, the imported ones last, one step.
    QFile two(m_dir.filePath("two.xml"));
    ASSERT_TRUE(two.open(QIODevice::WriteOnly));
    two.write("<UVAreas><UVArea Name=\"A\" X1=\"0.125\"/><UVArea Name=\"D\"/></UVAreas>");
    two.close();
    AnswerOpen(m_dir.filePath("two.xml"));
    (pane.m_pLoadUVs)->click();
    EXPECT_EQ(m_vecAsked.back(), "Import UV Areas | XML Files (*.xml);All Files (*.*)");
    ASSERT_EQ(Current().UVAreas.size(), 5u);
    EXPECT_EQ(Current().UVAreas[3].Name, "A"); // names as read, repeated
    EXPECT_FLOAT_EQ(Current().UVAreas[3].Corner1X, 0.125f);
    EXPECT_EQ(Current().UVAreas[4].Name, "D");
    EXPECT_EQ(pane.m_vecUVRows.size(), 5u);
    EXPECT_EQ(UndoLabels(), std::vector<std::string>({"uv area change"}));

    // The exported file back into the same material doubles the first three.
    AnswerOpen(strFile);
    (pane.m_pLoadUVs)->click();
    ASSERT_EQ(Current().UVAreas.size(), 8u);
    EXPECT_EQ(Current().UVAreas[6].Name, "B");
    EXPECT_FLOAT_EQ(Current().UVAreas[6].Corner1X, 0.5f);
    EXPECT_EQ(UndoLabels().size(), 2u);
}

TEST_F(MaterialCutoutsAndUVAreas, ImportsThatGiveNoAreasChangeNothing)
{
    CAssets::SMaterial& sLeaf = AddMaterial("Leaf");
    sLeaf.UVAreas = {Area("A", 1.0f)};
    CAssetMaterialPane& pane = Pane();
    struct SCase
    {
            const char* m_szName;
            const char* m_szText;
    };
    const SCase aCases[] = {{"root.xml", "<UVArea Name=\"X\"><UVArea Name=\"Y\"/></UVArea>"},
                            {"junk.xml", "no xml at all"},
                            {"empty-root.xml", "<UVAreas><Other/></UVAreas>"}};
    for (const SCase& sCase : aCases)
    {
        QFile file(m_dir.filePath(sCase.m_szName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(sCase.m_szText);
        file.close();
        AnswerOpen(file.fileName());
        (pane.m_pLoadUVs)->click();
        EXPECT_EQ(Current().UVAreas.size(), 1u) << sCase.m_szName;
    }
    AnswerOpen(QString());
    (pane.m_pLoadUVs)->click();
    EXPECT_EQ(Current().UVAreas.size(), 1u);
    EXPECT_TRUE(UndoLabels().empty());
}

TEST_F(MaterialCutoutsAndUVAreas, AnExportThatCannotBeWrittenSaysSo)
{
    AddMaterial("Leaf").UVAreas = {Area("A", 1.0f)};
    CAssetMaterialPane& pane = Pane();
    const QString strTarget = m_dir.filePath("missing-folder/areas.xml");
    AnswerSave(strTarget);
    (pane.m_pSaveUVs)->click();
    EXPECT_FALSE(QFile::exists(strTarget));
    EXPECT_NE(m_sysApp.GetPrintedText().find("Could not save file [" + strTarget.toStdString() + "]"),
              std::string::npos)
        << m_sysApp.GetPrintedText();
    const auto vecBoxes = m_sysApp.GetMessageBoxes();
    ASSERT_EQ(vecBoxes.size(), 1u);
    EXPECT_EQ(vecBoxes[0].m_strKind, "error");
    EXPECT_EQ(vecBoxes[0].m_strText, "Could not save file [" + strTarget.toStdString() + "]");
}

TEST_F(MaterialCutoutsAndUVAreas, TheEditorFollowsItsMaterialWhenTheRecordsAreReplaced)
{
    AddMaterial("Bark");
    CAssets::SMaterial& sLeaf = AddMaterial("Leaf");
    sLeaf.UVAreas = {Area("Tip", 1.0f)};
    const int32_t nLeafId = sLeaf.ID;
    CAssetMaterialPane& pane = Pane();
    pane.SelectMaterial(nLeafId);
    (RowWidget<QPushButton>(pane.m_vecUVRows, 0, 0))->click();
    CUVMeshDialog* pDialog = pane.GetUVDialog();
    ASSERT_NE(pDialog, nullptr);

    // An undo puts new records in place of the old ones (here: the list moves), and the pane refreshes.
    std::vector<CAssets::SMaterial> vecMoved = Assets().m_asMaterials;
    Assets().m_asMaterials.swap(vecMoved);
    vecMoved.clear();
    vecMoved.shrink_to_fit();
    pane.UpdateGUI();
    pDialog->m_pX1->setValue(0.5);
    const CAssets::SMaterial* pLeaf = nullptr;
    for (const CAssets::SMaterial& sMaterial : Assets().m_asMaterials)
        if (sMaterial.ID == nLeafId)
            pLeaf = &sMaterial;
    ASSERT_NE(pLeaf, nullptr);
    EXPECT_FLOAT_EQ(pLeaf->UVAreas[0].Corner1X, 0.5f);

    // The material removed: further edits change nothing.
    Assets().m_asMaterials.erase(Assets().m_asMaterials.begin() + 1);
    Assets().RebuildIdMaps();
    pane.UpdateGUI();
    EXPECT_EQ(pDialog->m_pMaterial, nullptr);
    pDialog->m_pX1->setValue(0.25);
    EXPECT_EQ(Assets().m_asMaterials.size(), 1u);
    EXPECT_TRUE(Assets().m_asMaterials[0].UVAreas.empty());
    pDialog->hide();
}

TEST_F(MaterialCutoutsAndUVAreas, EachCoordinateFieldWritesItsOwnCorner)
{
    AddMaterial("Leaf").UVAreas = {Area("A", 1.0f)};
    CAssetMaterialPane& pane = Pane();
    (RowWidget<QPushButton>(pane.m_vecUVRows, 0, 0))->click();
    CUVMeshDialog* pDialog = pane.GetUVDialog();
    ASSERT_NE(pDialog, nullptr);
    CDoubleSpinBox* const apFields[8] = {pDialog->m_pX0, pDialog->m_pY0, pDialog->m_pX1, pDialog->m_pY1,
                                         pDialog->m_pX2, pDialog->m_pY2, pDialog->m_pX3, pDialog->m_pY3};
    for (int k = 0; k < 8; ++k)
        apFields[k]->setValue(0.1 * (k + 1));
    const SUVArea& sArea = Current().UVAreas[0];
    const float afExpected[8] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f};
    const float afStored[8] = {sArea.Corner0X, sArea.Corner0Y, sArea.Corner1X, sArea.Corner1Y,
                               sArea.Corner2X, sArea.Corner2Y, sArea.Corner3X, sArea.Corner3Y};
    for (int k = 0; k < 8; ++k)
        EXPECT_NEAR(afStored[k], afExpected[k], 1e-6) << "field " << k;
    // The view shows the same corners, in order.
    for (int nCorner = 0; nCorner < 4; ++nCorner)
    {
        EXPECT_NEAR(pDialog->m_pwPreview->m_aCorners[static_cast<size_t>(nCorner)].x, afExpected[nCorner * 2], 1e-6);
        EXPECT_NEAR(pDialog->m_pwPreview->m_aCorners[static_cast<size_t>(nCorner)].y, afExpected[nCorner * 2 + 1],
                    1e-6);
    }
    // Reopened, the fields show the stored corners and the view takes the editor's mode, zoom and pan afresh.
    pDialog->m_pMode->setCurrentIndex(2);
    pDialog->m_pwPreview->m_nEditMode = 0;
    pDialog->m_pwPreview->m_fZoom = 3.0f;
    pDialog->m_pwPreview->m_vecPan = OxaVec2(5.0f, 5.0f);
    pDialog->hide();
    (RowWidget<QPushButton>(pane.m_vecUVRows, 0, 0))->click();
    for (int k = 0; k < 8; ++k)
        EXPECT_NEAR(apFields[k]->value(), afExpected[k], 1e-6) << "field " << k;
    EXPECT_EQ(pDialog->m_pwPreview->m_nEditMode, 2);
    EXPECT_FLOAT_EQ(pDialog->m_pwPreview->m_fZoom, 1.0f);
    EXPECT_EQ(pDialog->m_pwPreview->m_vecPan, OxaVec2(0.0f, 0.0f));
    pDialog->hide();
}

TEST_F(MaterialCutoutsAndUVAreas, TheEditorsFormAndItsFieldRanges)
{
    CUVMeshDialog dialog(nullptr);
    EXPECT_EQ(dialog.windowTitle(), "Edit UV Area");
    const char* const aszGroups[4][2] = {
        {"groupBox_3", "0 Pivot"}, {"groupBox_4", "1"}, {"groupBox_5", "2"}, {"groupBox_6", "3"}};
    for (const auto& aGroup : aszGroups)
    {
        auto* pGroup = dialog.findChild<QGroupBox*>(aGroup[0]);
        ASSERT_NE(pGroup, nullptr) << aGroup[0];
        EXPECT_EQ(pGroup->title(), aGroup[1]);
    }
    for (int k = 0; k < 8; ++k)
    {
        const QString strName = QString("label_%1").arg(7 + k);
        auto* pLabel = dialog.findChild<QLabel*>(strName);
        ASSERT_NE(pLabel, nullptr) << strName.toStdString();
        EXPECT_EQ(pLabel->text(), k % 2 == 0 ? "X" : "Y") << strName.toStdString();
    }
    EXPECT_TRUE(dialog.m_pShowColor->isChecked());
    EXPECT_FALSE(dialog.m_pShowOpacity->isChecked());
    EXPECT_FALSE(dialog.m_pShowAll->isChecked());
    EXPECT_TRUE(dialog.m_pClamp->isChecked());
    EXPECT_EQ(dialog.m_pMode->count(), 3);
    EXPECT_EQ(dialog.m_pMode->itemText(1), "Box");

    CDoubleSpinBox* const apFields[8] = {dialog.m_pX0, dialog.m_pY0, dialog.m_pX1, dialog.m_pY1,
                                         dialog.m_pX2, dialog.m_pY2, dialog.m_pX3, dialog.m_pY3};
    auto ranges = [&](double dMinimum, double dMaximum) {
        for (CDoubleSpinBox* pField : apFields)
            if (pField->minimum() != dMinimum || pField->maximum() != dMaximum)
                return false;
        return true;
    };
    EXPECT_EQ(apFields[0]->decimals(), 3);
    EXPECT_DOUBLE_EQ(apFields[7]->singleStep(), 0.001);
    dialog.ComputeFromUI();
    EXPECT_TRUE(ranges(0.0, 1.0));
    dialog.m_pMode->setCurrentIndex(1);
    EXPECT_TRUE(ranges(-100.0, 100.0));
    dialog.m_pMode->setCurrentIndex(2);
    EXPECT_TRUE(ranges(0.0, 1.0));
    dialog.m_pClamp->click();
    EXPECT_TRUE(ranges(-100.0, 100.0));

    // "Show all areas" marks the edited area in the view.
    dialog.m_nAreaIndex = 2;
    dialog.m_pShowAll->click();
    EXPECT_EQ(dialog.m_pwPreview->m_nHighlightArea, 2);
    dialog.m_pShowOpacity->click();
    EXPECT_TRUE(dialog.m_pwPreview->m_bShowOpacity);
    dialog.m_pShowAll->click();
    EXPECT_EQ(dialog.m_pwPreview->m_nHighlightArea, -1);

    // The area column keeps its own width; the view takes the rest of the dialog.
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.resize(800, 800);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.height() == 800 && dialog.m_pwPreview->height() > 600; }, 2000));
    auto* pArea = dialog.findChild<QGroupBox*>("groupBox");
    ASSERT_NE(pArea, nullptr);
    EXPECT_LE(pArea->width(), pArea->sizeHint().width() + 2);
    EXPECT_GT(dialog.m_pwPreview->width(), dialog.width() - pArea->width() - 40);
    EXPECT_GT(dialog.m_pwPreview->height(), dialog.height() - 120);
    // The name field and the four corner groups sit at the top of their column.
    EXPECT_LT(dialog.findChild<QGroupBox*>("groupBox_6")->geometry().bottom(), pArea->height() - 200);
    dialog.hide();
}

TEST_F(MaterialCutoutsAndUVAreas, CornersPlacedInTheViewReachTheFieldsAndTheArea)
{
    AddMaterial("Leaf").UVAreas = {Area("A", 1.0f)};
    CAssetMaterialPane& pane = Pane();
    (RowWidget<QPushButton>(pane.m_vecUVRows, 0, 0))->click();
    CUVMeshDialog* pDialog = pane.GetUVDialog();
    ASSERT_NE(pDialog, nullptr);
    pDialog->m_pwPreview->m_aCorners[1] = OxaVec3(0.3f, 0.2f, 0.0f);
    emit pDialog->m_pwPreview->AreaTransformed();
    EXPECT_NEAR(pDialog->m_pX1->value(), 0.3, 1e-9);
    EXPECT_NEAR(pDialog->m_pY1->value(), 0.2, 1e-9);
    EXPECT_FLOAT_EQ(Current().UVAreas[0].Corner1X, 0.3f);
    EXPECT_FLOAT_EQ(Current().UVAreas[0].Corner1Y, 0.2f);
    // The fields take edits again afterwards.
    pDialog->m_pY2->setValue(0.4);
    EXPECT_FLOAT_EQ(Current().UVAreas[0].Corner2Y, 0.4f);
    pDialog->hide();
}

TEST_F(MaterialCutoutsAndUVAreas, ASenderInNoRowChangesNothing)
{
    AddMesh("Frond");
    CAssets::SMaterial& sLeaf = AddMaterial("Leaf");
    sLeaf.UVAreas = {Area("A", 1.0f)};
    sLeaf.SupplementalCutoutMeshIDs = {-1};
    CAssetMaterialPane& pane = Pane();
    QPushButton foreign;
    for (const char* szSlot :
         {SLOT(DeleteUV()), SLOT(EditUV()), SLOT(GenerateMesh()), SLOT(DeleteSupplementalMesh()), SLOT(GoToMesh())})
        QObject::connect(&foreign, SIGNAL(clicked()), &pane, szSlot);
    foreign.click();
    EXPECT_EQ(Current().UVAreas.size(), 1u);
    EXPECT_EQ(Current().SupplementalCutoutMeshIDs.size(), 1u);
    EXPECT_EQ(Assets().m_asMeshes.size(), 1u);
    EXPECT_EQ(pane.GetUVDialog(), nullptr);
    EXPECT_TRUE(UndoLabels().empty());
}

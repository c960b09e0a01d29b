// A user exports the bundled sample tree for game engines from File > Export mesh...: with "Games" pressed the
// file types offer Lumberyard's CGF and the per-level Wavefront OBJ; each writes its files, and the CGF file's
// level 0 mesh holds the tree that the window shows.
#include "CgfFileView.h"
#include "JourneyFixture.h"
#include "export_dialog/CombinedExportDialog.h"
#include "model/TreeModel.h"
#include "shell/mainwindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>

namespace
{
bool IsExportedTreeLeafGreen(QRgb rgb)
{
    return qGreen(rgb) > qRed(rgb) + 25 && qGreen(rgb) > qBlue(rgb) + 25;
}

// Hands the export dialog to the handler once while File > Export runs; other modal windows (the summary) are
// closed.
class CGameExportAnswerer
{
    public:
        explicit CGameExportAnswerer(const std::function<void(CCombinedExportDialog&)>& fnDialog)
            : m_fnDialog(fnDialog)
        {
            m_timer.setInterval(50);
            QObject::connect(&m_timer, &QTimer::timeout, [this] {
                QWidget* pModal = QApplication::activeModalWidget();
                if (pModal == nullptr || !pModal->isVisible())
                    return;
                if (auto* pDialog = qobject_cast<CCombinedExportDialog*>(pModal))
                {
                    if (!m_bSeen)
                    {
                        m_bSeen = true;
                        m_fnDialog(*pDialog);
                    }
                }
                else if (auto* pOther = qobject_cast<QDialog*>(pModal))
                    pOther->accept();
            });
            m_timer.start();
        }
        bool Seen() const { return m_bSeen; }

    private:
        std::function<void(CCombinedExportDialog&)> m_fnDialog;
        QTimer m_timer;
        bool m_bSeen = false;
};
} // namespace

class CGameExportJourney : public CJourneyTest
{
    protected:
        // File > Export mesh... in Games mode to the target with the file type ending in the pattern; the file
        // types the dialog offered.
        QStringList ExportForGames(const QString& strPattern, const QString& strTarget, const char* szStep)
        {
            QStringList listTypes;
            CGameExportAnswerer answerer([&](CCombinedExportDialog& dialog) {
                dialog.m_pGame->click();
                for (int i = 0; i < dialog.m_pFileType->count(); ++i)
                    listTypes += dialog.m_pFileType->itemText(i);
                const int nType = dialog.m_pFileType->findText(strPattern, Qt::MatchEndsWith);
                EXPECT_GE(nType, 0) << listTypes.join(", ").toStdString();
                dialog.m_pFileType->setCurrentIndex(nType);
                SaveStep(szStep, dialog.grab().toImage());
                ChooseFiles({strTarget});
                dialog.m_pButtonBox->button(QDialogButtonBox::Ok)->click();
            });
            Main().actionExport->trigger();
            EXPECT_TRUE(answerer.Seen()) << "no export dialog";
            return listTypes;
        }
};

TEST_F(CGameExportJourney, GamesModeWritesCgfAndPerLevelObjFiles)
{
    ASSERT_NE(OpenSample("sample_tree.gvm"), nullptr);
    const QImage before = GrabView();
    SaveStep("1-sample", before);
    const int nGreen = CountPixelsWhere(before, IsExportedTreeLeafGreen);
    EXPECT_GT(nGreen, 500);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());

    const QString strCgf = folder.filePath("sample.cgf");
    const QStringList listTypes = ExportForGames(QStringLiteral("(*.cgf)"), strCgf, "2-dialog-cgf");
    EXPECT_TRUE(listTypes.contains(QStringLiteral("Lumberyard (*.cgf)"))) << listTypes.join(", ").toStdString();
    EXPECT_TRUE(listTypes.contains(QStringLiteral("Wavefront OBJ (*.obj)"))) << listTypes.join(", ").toStdString();
    ASSERT_TRUE(QFileInfo::exists(strCgf)) << "no chunk file";
    EXPECT_TRUE(QFileInfo::exists(folder.filePath("sample.mtl")));
    ASSERT_TRUE(WaitUntilSettled());
    const QImage after = GrabWindow();
    SaveStep("3-after-cgf", after);
    EXPECT_GT(CountPixelsWhere(after, IsExportedTreeLeafGreen), 500);

    // The level 0 mesh: the tree's triangles, every face on one of the listed sub-materials, in centimetres.
    CCgfFileView view;
    ASSERT_TRUE(view.ReadFile(strCgf.toStdString())) << view.ProblemText();
    int nMesh = -1;
    for (size_t i = 0; i < view.Chunks.size(); ++i)
        if (view.Chunks[i].Type == 0x100B && view.Node(i).Name == "sample")
            nMesh = view.Find(uint32_t(view.Node(i).ObjectChunkId));
    ASSERT_GE(nMesh, 0);
    const SCgfMesh sMesh = view.Mesh(size_t(nMesh));
    const SCgfMaterialName sMaterials = view.MaterialName(0);
    EXPECT_GT(sMesh.Positions.size(), 1000u);
    EXPECT_GT(sMesh.Faces.size(), 1000u);
    for (const auto& aFace : sMesh.Faces)
    {
        ASSERT_GE(aFace[3], 0);
        ASSERT_LT(aFace[3], sMaterials.SubMaterialCount);
    }
    float fTop = 0.0f;
    for (const auto& aPosition : sMesh.Positions)
        fTop = std::max(fTop, std::max(aPosition[1], aPosition[2]));
    EXPECT_GT(fTop, 100.0f); // a tree taller than one unit, written in hundredths
    EXPECT_TRUE(view.Problems().empty()) << view.ProblemText();

    // The game OBJ: one file per level, with the shared library and the game material side file.
    const QString strObj = folder.filePath("sample.obj");
    ExportForGames(QStringLiteral("(*.obj)"), strObj, "4-dialog-obj");
    ASSERT_TRUE(QFileInfo::exists(strObj));
    EXPECT_TRUE(QFileInfo::exists(folder.filePath("sample.gvgmat")));
    EXPECT_GT(QFileInfo(strObj).size(), 1000);
    ASSERT_TRUE(WaitUntilSettled());
    SaveStep("5-after-obj", GrabWindow());
}

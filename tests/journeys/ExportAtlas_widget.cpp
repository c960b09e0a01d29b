// A user opens the sample tree, presses Ctrl+E, switches the export to Games and shows the atlas: the preview lays
// the tree's textures out (the leaves' green shows), and the export writes its file into the chosen folder with
// the atlas and the packed textures its library names.
#include "JourneyFixture.h"
#include "export_dialog/AtlasPreview.h"
#include "export_dialog/CombinedExportDialog.h"
#include "geometry/TreeGeometry.h"
#include "shell/mainwindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

namespace
{
bool IsExportedLeafGreen(QRgb rgb)
{
    return qGreen(rgb) > qRed(rgb) + 25 && qGreen(rgb) > qBlue(rgb) + 25;
}

// Hands each modal window that opens while a command runs to the handler, every 50 ms.
class CModalWatcher
{
    public:
        explicit CModalWatcher(std::function<void(QWidget*)> fnHandler) : m_fnHandler(std::move(fnHandler))
        {
            m_timer.setInterval(50);
            QObject::connect(&m_timer, &QTimer::timeout, [this] {
                if (QWidget* pModal = QApplication::activeModalWidget(); pModal != nullptr && pModal->isVisible())
                    m_fnHandler(pModal);
            });
            m_timer.start();
        }

    private:
        std::function<void(QWidget*)> m_fnHandler;
        QTimer m_timer;
};
} // namespace

class CExportAtlasJourney : public CJourneyTest
{
};

TEST_F(CExportAtlasJourney, GamesAtlasPreviewShowsTheLeavesAndTheExportWrites)
{
    ASSERT_NE(OpenSample("sample_tree.gvm"), nullptr);
    ASSERT_TRUE(WaitUntilSettled());
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    bool bDialogSeen = false;
    int nGreen = -1;
    size_t nEntries = 0;
    CModalWatcher watcher([&](QWidget* pModal) {
        auto* pDialog = qobject_cast<CCombinedExportDialog*>(pModal);
        if (pDialog == nullptr)
        {
            // The export summary, when the options ask for one.
            if (auto* pOther = qobject_cast<QDialog*>(pModal);
                pOther != nullptr && pOther->windowTitle() == "Export Summary")
                pOther->accept();
            return;
        }
        if (bDialogSeen)
            return;
        bDialogSeen = true;
        pDialog->m_pGame->click();
        SaveStep("1-games", pDialog->grab().toImage());
        pDialog->m_pShowAtlas->click();
        CAtlasPreview* pPreview = pDialog->m_pAtlasPreview;
        EXPECT_TRUE(QTest::qWaitFor([&] { return !pPreview->m_mapEntries.empty(); }, 20000)) << "no atlas laid out";
        nEntries = pPreview->m_mapEntries.size();
        EXPECT_EQ(pDialog->m_pAtlasChoice->itemText(0), "Default");
        // The preview draws the laid-out textures: the leaves' green among them.
        QImage preview;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                pPreview->update();
                preview = pPreview->grabFramebuffer();
                nGreen = CountPixelsWhere(preview, IsExportedLeafGreen);
                return nGreen > 200;
            },
            10000));
        SaveStep("2-atlas-shown", pDialog->grab().toImage());
        SaveStep("3-atlas-preview", preview);
        ChooseFiles({folder.filePath("tree.obj")});
        pDialog->m_pButtonBox->button(QDialogButtonBox::Ok)->click();
    });
    QTest::keyClick(&Main(), Qt::Key_E, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bDialogSeen; }, 20000)) << "Ctrl+E opened no export dialog";
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(folder.filePath("tree.obj")); }, 60000))
        << QDir(folder.path()).entryList().join(' ').toStdString();
    EXPECT_GT(nEntries, 0u);
    EXPECT_GT(nGreen, 200);
    EXPECT_GT(QFileInfo(folder.filePath("tree.obj")).size(), 1000);
    ASSERT_TRUE(WaitUntilSettled());
    SaveStep("4-after-export", GrabWindow());

    // A Games file names its materials' packed textures, packed from the atlas its coordinates point into: every
    // image its library names is in the folder, and so is the atlas image.
    QFile library(folder.filePath("tree.mtl"));
    ASSERT_TRUE(library.open(QIODevice::ReadOnly | QIODevice::Text));
    int nImages = 0;
    for (const QString& strLine : QString::fromUtf8(library.readAll()).split('\n'))
        if (strLine.startsWith("map_Kd ") || strLine.startsWith("map_bump "))
        {
            const QString strImage = strLine.section(' ', 1, 1);
            EXPECT_TRUE(QFileInfo::exists(folder.filePath(strImage))) << strImage.toStdString();
            EXPECT_FALSE(strImage.contains("_Atlas")) << strImage.toStdString();
            ++nImages;
        }
    EXPECT_GT(nImages, 0);
    EXPECT_FALSE(QDir(folder.path()).entryList({"tree_Atlas.*"}, QDir::Files).isEmpty());
}

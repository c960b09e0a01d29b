// A user opens the sample tree, presses Ctrl+E, switches the export to Games and shows the atlas: the preview lays
// the tree's textures out (the leaves' green shows), and the export writes its raw document into the chosen
// folder together with the atlas image its materials name.
#include "JourneyFixture.h"
#include "export_dialog/AtlasPreview.h"
#include "export_dialog/CombinedExportDialog.h"
#include "export_dialog/ExportManager.h"
#include "geometry/TreeGeometry.h"
#include "shell/mainwindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

namespace
{
bool IsLeafGreen(QRgb rgb)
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
                nGreen = CountPixelsWhere(preview, IsLeafGreen);
                return nGreen > 200;
            },
            10000));
        SaveStep("2-atlas-shown", pDialog->grab().toImage());
        SaveStep("3-atlas-preview", preview);
        // The raw document writes the material table itself: its maps name the atlas images.
        const int nXml = pDialog->m_pFileType->findText("(*.xml)", Qt::MatchEndsWith);
        EXPECT_GE(nXml, 0);
        pDialog->m_pFileType->setCurrentIndex(nXml);
        ChooseFiles({folder.filePath("tree.xml")});
        pDialog->m_pButtonBox->button(QDialogButtonBox::Ok)->click();
    });
    QTest::keyClick(&Main(), Qt::Key_E, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bDialogSeen; }, 20000)) << "Ctrl+E opened no export dialog";
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(folder.filePath("tree.xml")); }, 60000))
        << QDir(folder.path()).entryList().join(' ').toStdString();
    EXPECT_GT(nEntries, 0u);
    EXPECT_GT(nGreen, 200);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Main().GetExportManager()->GetGeometry() == nullptr; }, 60000));

    // Every image the document names is in the folder; the atlas among them holds the leaves' green.
    QFile document(folder.filePath("tree.xml"));
    ASSERT_TRUE(document.open(QIODevice::ReadOnly));
    const QString strDocument = QString::fromUtf8(document.readAll());
    QStringList listAtlases;
    const QRegularExpression fileAttribute(QStringLiteral("File=\"([^\"]+)\""));
    for (auto it = fileAttribute.globalMatch(strDocument); it.hasNext();)
    {
        const QString strImage = it.next().captured(1);
        EXPECT_TRUE(QFileInfo::exists(folder.filePath(strImage))) << strImage.toStdString();
        if (strImage.contains("_Atlas") && !listAtlases.contains(strImage))
            listAtlases.append(strImage);
    }
    ASSERT_EQ(listAtlases.size(), 1) << QDir(folder.path()).entryList().join(' ').toStdString();
    const QImage atlas(folder.filePath(listAtlases.front()));
    ASSERT_FALSE(atlas.isNull()) << listAtlases.front().toStdString();
    SaveStep("4-atlas-image", atlas);
    EXPECT_GT(CountPixelsWhere(atlas, IsLeafGreen), 200);
    ASSERT_TRUE(WaitUntilSettled());
    SaveStep("5-after-export", GrabWindow());
}

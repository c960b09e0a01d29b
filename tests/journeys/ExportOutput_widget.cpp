// A user exports the bundled sample tree for game engines from File > Export mesh... and reads what the window
// says about it: the Games file types show whole in their combo, the file question starts beside the tree's file
// (the next one in the folder of the last export), the "Exporting" window is as large as its text while the view
// keeps its picture, the Output dock shows the export's lines as the command line prints them, and the summary
// names the file written. An export that cannot write its file ends with an error and no "Exported" line.
#include "JourneyFixture.h"
#include "export_dialog/CombinedExportDialog.h"
#include "export_dialog/ExportManager.h"
#include "export_dialog/ExportOptionTable.h"
#include "oxacommon/OxaProperty.h"
#include "shell/mainwindow.h"
#include "tool_dialogs/ProgressDialogs.h"
#include "tree_window/TreeWindow.h"
#include "widgets/ConsoleView.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <map>

namespace
{
bool IsOutputLeafGreen(QRgb rgb)
{
    return qGreen(rgb) > qRed(rgb) + 25 && qGreen(rgb) > qBlue(rgb) + 25;
}

// The console's lines as the user reads them, the indentation removed.
QStringList ConsoleLines(MainWindow& window)
{
    QStringList listLines;
    for (const QString& strLine : window.GetConsoleView()->toPlainText().split('\n'))
        listLines += strLine.trimmed();
    return listLines;
}

// The first line from nFrom on that starts with the text; -1 when none does.
qsizetype FindConsoleLine(const QStringList& listLines, const QString& strStart, qsizetype nFrom = 0)
{
    for (qsizetype i = std::max<qsizetype>(nFrom, 0); i < listLines.size(); ++i)
        if (listLines[i].startsWith(strStart))
            return i;
    return -1;
}

// The width the combo's style gives its text.
int ComboTextRoom(QComboBox& combo)
{
    QStyleOptionComboBox option;
    option.initFrom(&combo);
    option.editable = combo.isEditable();
    option.frame = combo.hasFrame();
    option.currentText = combo.currentText();
    return combo.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &combo).width();
}

// What the "Exporting" window showed while it was up: each status text with whether it fitted, the window's
// sizes, and a picture of the window and of the view during the export.
struct SProgressSeen
{
        std::map<QString, bool> mapTextFits;
        QSize sizeLargest;
        QImage window;
        QImage view;
        QString strSummary;
        QStringList listConsoleAtSummary;
};
} // namespace

class CExportOutputJourney : public CJourneyTest
{
    protected:
        // File > Export mesh... with the dialog handed to fnDialog, the file question answered with the target
        // (its start path recorded), the "Exporting" window watched on every pass of the event loop and the
        // summary read and closed.
        SProgressSeen Export(const QString& strTarget, const std::function<void(CCombinedExportDialog&)>& fnDialog,
                             QString& strStart)
        {
            SProgressSeen seen;
            Main().SetFileChooser(
                [&](MainWindow::EFileChoice, QWidget*, const QString&, const QString&, const QString& strAsked) {
                    strStart = strAsked;
                    return QStringList{strTarget};
                });
            bool bDialogSeen = false;
            QTimer watcher;
            watcher.setInterval(0);
            QObject::connect(&watcher, &QTimer::timeout, [&] {
                if (CExportProgressDialog* pProgress = Main().GetExportManager()->GetProgressDialog();
                    pProgress != nullptr && pProgress->isVisible())
                    WatchProgress(*pProgress, seen);
                QWidget* pModal = QApplication::activeModalWidget();
                if (pModal == nullptr || !pModal->isVisible())
                    return;
                if (auto* pDialog = qobject_cast<CCombinedExportDialog*>(pModal); pDialog != nullptr && !bDialogSeen)
                {
                    bDialogSeen = true;
                    fnDialog(*pDialog);
                    pDialog->m_pButtonBox->button(QDialogButtonBox::Ok)->click();
                }
                else if (pModal->objectName() == QStringLiteral("ExportSummaryDialog"))
                {
                    seen.strSummary = pModal->findChild<QPlainTextEdit*>("m_pText")->toPlainText();
                    seen.listConsoleAtSummary = ConsoleLines(Main());
                    SaveStep("summary", pModal->grab().toImage());
                    qobject_cast<QDialog*>(pModal)->accept();
                }
            });
            watcher.start();
            Main().actionExport->trigger();
            watcher.stop();
            EXPECT_TRUE(bDialogSeen) << "File > Export mesh... opened no export dialog";
            return seen;
        }

        void WatchProgress(CExportProgressDialog& progress, SProgressSeen& seen)
        {
            const QString strText = progress.m_pText->text();
            // The text shows whole: the label is as wide as the text, inside its group box, inside the window.
            const bool bFits =
                progress.m_pText->width() >= progress.m_pText->fontMetrics().horizontalAdvance(strText) &&
                progress.m_pGroupBox->rect().contains(progress.m_pText->geometry()) &&
                progress.rect().contains(progress.m_pGroupBox->geometry());
            const bool bNew = seen.mapTextFits.count(strText) == 0;
            seen.mapTextFits[strText] = (bNew || seen.mapTextFits[strText]) && bFits;
            seen.sizeLargest = seen.sizeLargest.expandedTo(progress.size());
            if (bNew && strText == QStringLiteral("Generating lightmap UVs"))
            {
                seen.window = progress.grab().toImage();
                seen.view = GrabView();
            }
        }
};

TEST_F(CExportOutputJourney, GameExportShowsItsLinesWholeWindowsAndSummary)
{
    ASSERT_NE(OpenSample("sample_tree.gvm"), nullptr);
    const QImage before = GrabView();
    SaveStep("1-sample", before);
    EXPECT_GT(CountPixelsWhere(before, IsOutputLeafGreen), 500);
    EXPECT_TRUE(ConsoleLines(Main()).contains("Ready."));
    const QString strTreeFolder = QFileInfo(ActiveTreeWindow()->GetFilePath().c_str()).absolutePath();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString strTarget = folder.filePath("sample.cgf");

    QString strLongest;
    int nLongest = 0;
    int nRoom = 0;
    QString strStart;
    const SProgressSeen seen = Export(
        strTarget,
        [&](CCombinedExportDialog& dialog) {
            dialog.m_pGame->click();
            // The user opens the file types on the longest one: the closed combo shows it whole.
            QComboBox& combo = *dialog.m_pFileType;
            for (int i = 0; i < combo.count(); ++i)
                if (const int nWidth = combo.fontMetrics().horizontalAdvance(combo.itemText(i)); nWidth > nLongest)
                {
                    nLongest = nWidth;
                    strLongest = combo.itemText(i);
                }
            combo.setCurrentIndex(combo.findText(strLongest));
            Pause(200);
            nRoom = ComboTextRoom(combo);
            SaveStep("2-longest-file-type", combo.grab().toImage());
            SaveStep("3-dialog", dialog.grab().toImage());
            combo.setCurrentIndex(combo.findText(QStringLiteral("(*.cgf)"), Qt::MatchEndsWith));
            dialog.GetOption(eOptShowSummary)->SetInt(1);
        },
        strStart);
    EXPECT_FALSE(strLongest.isEmpty());
    EXPECT_GE(nRoom, nLongest) << strLongest.toStdString();
    ASSERT_TRUE(QFileInfo::exists(strTarget));
    // The file question started beside the tree's own file.
    EXPECT_EQ(strStart.toStdString(), (strTreeFolder + "/sample_tree.cgf").toStdString());

    // The "Exporting" window grew with each status and the view kept the tree on show meanwhile.
    ASSERT_EQ(seen.mapTextFits.count("Generating lightmap UVs"), 1u);
    for (const auto& [strText, bFits] : seen.mapTextFits)
        EXPECT_TRUE(bFits) << strText.toStdString() << " in " << seen.sizeLargest.width() << " x "
                           << seen.sizeLargest.height();
    SaveStep("4-exporting-window", seen.window);
    SaveStep("5-view-while-exporting", seen.view);
    EXPECT_GT(CountPixelsWhere(seen.view, IsOutputLeafGreen), 500);

    // The summary names the file written, and the Output dock already had the export's result when it came up.
    EXPECT_EQ(seen.strSummary.section('\n', 0, 0).toStdString(),
              (QDir(folder.path()).absolutePath() + "/sample.cgf").toStdString());
    EXPECT_TRUE(seen.strSummary.contains("Bones: ")) << seen.strSummary.toStdString();
    EXPECT_GE(FindConsoleLine(seen.listConsoleAtSummary, "Exported [" + strTarget + "] in "), 0)
        << seen.listConsoleAtSummary.join('\n').toStdString();

    // The Output dock: the export's line, its stages, then its result.
    QStringList listLines;
    qsizetype nExporting = -1;
    qsizetype nStage = -1;
    qsizetype nExported = -1;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            listLines = ConsoleLines(Main());
            nExporting = FindConsoleLine(listLines, "Exporting [" + strTarget + "]");
            nStage = FindConsoleLine(listLines, "Generating lightmap UVs", nExporting + 1);
            nExported = FindConsoleLine(listLines, "Exported [" + strTarget + "] in ", nStage + 1);
            return nExporting >= 0 && nStage > nExporting && nExported > nStage;
        },
        5000))
        << listLines.join('\n').toStdString();
    EXPECT_EQ(listLines.count("Generating lightmap UVs"), 1) << listLines.join('\n').toStdString();
    ASSERT_TRUE(WaitUntilSettled());
    const QImage after = GrabWindow();
    SaveStep("6-after-export", after);
    EXPECT_GT(CountPixelsWhere(after, IsOutputLeafGreen), 500);
    EXPECT_TRUE(m_vecBoxTexts.empty()) << m_vecBoxTexts.front().toStdString();

    // The next file question for that file type starts in the folder the export went to.
    const QString strSecond = folder.filePath("second.cgf");
    Export(
        strSecond,
        [](CCombinedExportDialog& dialog) {
            dialog.m_pGame->click();
            dialog.m_pFileType->setCurrentIndex(
                dialog.m_pFileType->findText(QStringLiteral("(*.cgf)"), Qt::MatchEndsWith));
        },
        strStart);
    EXPECT_EQ(strStart.toStdString(), (QDir(folder.path()).absolutePath() + "/sample_tree.cgf").toStdString());
    EXPECT_TRUE(QFileInfo::exists(strSecond));
}

TEST_F(CExportOutputJourney, ExportThatCannotWriteEndsWithAnErrorAndNoExported)
{
    ASSERT_NE(OpenSample("sample_tree.gvm"), nullptr);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // A folder where the file should be: the folder itself takes files, the file cannot be opened.
    const QString strTarget = folder.filePath("taken.obj");
    ASSERT_TRUE(QDir().mkpath(strTarget));
    QString strStart;
    Export(
        strTarget,
        [](CCombinedExportDialog& dialog) {
            dialog.m_pFileType->setCurrentIndex(
                dialog.m_pFileType->findText(QStringLiteral("(*.obj)"), Qt::MatchEndsWith));
        },
        strStart);
    ASSERT_TRUE(WaitUntilSettled());
    SaveStep("1-after-failed-export", GrabWindow());

    EXPECT_EQ(m_vecBoxTexts.size(), 1u);
    if (!m_vecBoxTexts.empty())
    {
        EXPECT_TRUE(m_vecBoxTexts.front().contains(strTarget)) << m_vecBoxTexts.front().toStdString();
    }
    QStringList listLines;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            listLines = ConsoleLines(Main());
            const qsizetype nExporting = FindConsoleLine(listLines, "Exporting [" + strTarget + "]");
            return nExporting >= 0 && FindConsoleLine(listLines, "[ERROR]", nExporting + 1) > nExporting;
        },
        5000))
        << listLines.join('\n').toStdString();
    EXPECT_LT(FindConsoleLine(listLines, "Exported ["), 0) << listLines.join('\n').toStdString();
}

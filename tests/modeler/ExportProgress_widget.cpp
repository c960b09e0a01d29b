// The export's windows on screen: the "Exporting" progress window driven by an exporter's reports on a scripted
// clock, with the events processed where the throttling allows, and the "Export Summary" dialog.
#include "RecordingSysApp.h"
#include "TestArtifacts.h"
#include "export_dialog/ExportManager.h"
#include "export_dialog/ExportSummary.h"
#include "geoexport/TreeGeometryExporter.h"
#include "geometry/TreeGeometry.h"
#include "model/TreeModel.h"
#include "tool_dialogs/ProgressDialogs.h"

#include <QApplication>
#include <QCursor>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace
{
// The main window's forwarding of the export services, over a recording host.
class CExportWindowSysApp : public CRecordingSysApp
{
    public:
        bool IsBatchMode() override { return m_bBatch; }
        void SetExportProgress(const char* szText, float fFraction) override
        {
            m_pManager->ReportProgress(szText != nullptr ? QString::fromUtf8(szText) : QString(), fFraction);
        }
        bool CheckExportCancel() override { return m_pManager->CheckCancel(); }
        CExportManager* m_pManager = nullptr;
        bool m_bBatch = false;
};

// A clock the test sets, and event processing that is counted (and done, so that the window paints).
class CScriptedEventPump : public CExportManager::CEventPump
{
    public:
        CExportManager::STimeOfDay Now() override { return {m_nMilliseconds / 1000, (m_nMilliseconds % 1000) * 1000}; }
        void ProcessEvents() override
        {
            ++m_nProcessed;
            QCoreApplication::processEvents();
        }
        int64_t m_nMilliseconds = 0;
        int m_nProcessed = 0;
};

// A file type whose write runs the test's steps.
class CSteppedExporter : public CTreeGeometryExporter
{
    public:
        CSteppedExporter() { Register("stp", this); }
        ~CSteppedExporter() { Unregister("stp", this); }
        std::string GetExtension() const override { return "stp"; }
        std::string GetDescription() const override { return "Stepped"; }
        bool Export(CTreeGeometry*, const std::string&) override
        {
            m_pfnSteps();
            return true;
        }
        std::function<void()> m_pfnSteps;
};

class ExportProgressWidget : public ::testing::Test
{
    protected:
        ExportProgressWidget()
        {
            m_sysApp.m_pManager = &m_manager;
            m_manager.SetEventPump(&m_pump);
        }

        CExportWindowSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CExportManager m_manager;
        CScriptedEventPump m_pump;
        CTreeModel m_model;
};

TEST_F(ExportProgressWidget, ReportsMoveTheBarAndProcessEventsWhereTheThrottleAllows)
{
    struct SStep
    {
            int64_t m_nMilliseconds;
            const char* m_szText;
            float m_fFraction;
            bool m_bProcessed;
            int m_nBar;
    };
    const SStep aSteps[] = {{0, "Exporting geometry", 0.0f, true, 0},      // the start of a stage
                            {100, "Exporting geometry", 0.3f, true, 3000}, // the bar stood at 0
                            {200, "Exporting geometry", 0.4f, false, 4000},
                            {700, "Exporting geometry", 0.5f, true, 5000}, // 500 ms since the last
                            {750, "Packing textures", 0.6f, true, 6000}};  // a new status
    CSteppedExporter exporter;
    std::vector<bool> vecProcessed;
    std::vector<int> vecBars;
    std::vector<bool> vecCancelProcessed;
    QImage image, barImage;
    bool bWaitCursor = false;
    QString strTitle;
    exporter.m_pfnSteps = [&] {
        CExportProgressDialog* pDialog = m_manager.GetProgressDialog();
        ASSERT_NE(pDialog, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(pDialog, 30000));
        strTitle = pDialog->windowTitle();
        bWaitCursor =
            QApplication::overrideCursor() != nullptr && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        for (const SStep& step : aSteps)
        {
            const int nBefore = m_pump.m_nProcessed;
            m_pump.m_nMilliseconds = step.m_nMilliseconds;
            g_pSysApp->SetExportProgress(step.m_szText, step.m_fFraction);
            vecProcessed.push_back(m_pump.m_nProcessed > nBefore);
            vecBars.push_back(pDialog->m_pProgressBar->value());
        }
        EXPECT_EQ(pDialog->m_pText->text(), "Packing textures");
        image = pDialog->grab().toImage();
        barImage = pDialog->m_pProgressBar->grab().toImage();
        // Cancel polls process events only 250 ms after the last processing.
        for (int64_t nMilliseconds : {800, 1001, 1100})
        {
            const int nBefore = m_pump.m_nProcessed;
            m_pump.m_nMilliseconds = nMilliseconds;
            EXPECT_FALSE(g_pSysApp->CheckExportCancel());
            vecCancelProcessed.push_back(m_pump.m_nProcessed > nBefore);
        }
        pDialog->Cancel();
        EXPECT_TRUE(g_pSysApp->CheckExportCancel());
    };
    m_pump.m_nMilliseconds = 0;
    // A cancel while the exporter succeeds is ignored.
    EXPECT_TRUE(m_manager.Export(&m_model, SExportSettings(), "/tmp/progress.stp", {}));
    EXPECT_EQ(strTitle, "Exporting");
    EXPECT_TRUE(bWaitCursor);
    ASSERT_EQ(vecProcessed.size(), std::size(aSteps));
    for (size_t i = 0; i < std::size(aSteps); ++i)
    {
        EXPECT_EQ(vecProcessed[i], aSteps[i].m_bProcessed) << i;
        EXPECT_EQ(vecBars[i], aSteps[i].m_nBar) << i;
    }
    EXPECT_EQ(vecCancelProcessed, (std::vector<bool>{false, true, false}));
    ASSERT_FALSE(image.isNull());
    EXPECT_FALSE(SaveTestArtifact(image).isEmpty());
    // The bar's chunk fills 60 % of its width: along its middle row the chunk's colour covers about that much.
    ASSERT_GT(barImage.width(), 20);
    const int nRow = barImage.height() / 2;
    const QRgb rgbChunk = barImage.pixel(barImage.width() * 3 / 10, nRow);
    EXPECT_NE(rgbChunk, barImage.pixel(barImage.width() * 9 / 10, nRow));
    int nChunk = 0;
    for (int x = 0; x < barImage.width(); ++x)
        nChunk += barImage.pixel(x, nRow) == rgbChunk ? 1 : 0;
    EXPECT_NEAR(double(nChunk) / barImage.width(), 0.6, 0.08);

    // Done closed the window and put the cursor back.
    EXPECT_EQ(m_manager.GetProgressDialog(), nullptr);
    for (QWidget* pWidget : QApplication::topLevelWidgets())
        EXPECT_FALSE(pWidget->isVisible() && qobject_cast<CExportProgressDialog*>(pWidget) != nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ExportProgressWidget, StatusWindowHoldsEachTextAtOnceGrowingAboutItsCentre)
{
    // A stage may run for seconds before events are processed: the window must hold a longer text as soon as it
    // is set, not once its layout's request comes round.
    CExportProgressDialog dialog;
    dialog.move(400, 300);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 30000));
    dialog.Reset();
    // A status a little longer than the first one fits the bar's width: the window keeps its size.
    const QSize sizeFirst = dialog.size();
    dialog.SetCurrentMessage("Exporting animation");
    EXPECT_EQ(dialog.size(), sizeFirst);
    const QPoint ptCentre = dialog.geometry().center();
    QSize sizeLongest;
    for (const QString& strText :
         {QStringLiteral("Generating lightmap UVs for every level and the billboard"), QStringLiteral("Packing")})
    {
        dialog.SetCurrentMessage(strText);
        EXPECT_GE(dialog.m_pText->width(), dialog.m_pText->fontMetrics().horizontalAdvance(strText))
            << strText.toStdString();
        EXPECT_TRUE(dialog.m_pGroupBox->rect().contains(dialog.m_pText->geometry())) << strText.toStdString();
        EXPECT_TRUE(dialog.rect().contains(dialog.m_pGroupBox->geometry())) << strText.toStdString();
        const QPoint ptOffset = dialog.geometry().center() - ptCentre;
        EXPECT_LE(ptOffset.manhattanLength(), 2) << strText.toStdString();
        sizeLongest = sizeLongest.isValid() ? sizeLongest : dialog.size();
    }
    SaveTestArtifact(dialog.grab().toImage());
    // A shorter text leaves the window as it was, so that it does not jump from stage to stage.
    EXPECT_EQ(dialog.size(), sizeLongest);
}

TEST_F(ExportProgressWidget, SummaryDialogShowsTheTextWhenTheFirstTreeAsks)
{
    SExportSettings sShow;
    sShow.ShowSummary = true;
    CTreeGeometry first(nullptr, sShow);
    first.RootBatch.AddChild("LOD0", 0).Vertices.resize(12);
    first.CollisionObjects.resize(2);
    const std::string strExpected = ComposeExportSummary({&first}, {"tree"}, "/out", ".obj");

    QString strShown;
    QSize size;
    bool bReadOnly = false;
    qreal dTabStop = 0.0;
    QString strTitle;
    int nOpened = 0;
    bool bStopWatching = false;
    // Closes the summary once it is open, watching with re-armed timers so that no event loop of its own runs.
    std::function<void(int)> CloseSummaryWhenOpen = [&](int nTries) {
        QTimer::singleShot(10, [&, nTries] {
            if (bStopWatching)
                return;
            QWidget* pModal = QApplication::activeModalWidget();
            if (pModal == nullptr || pModal->objectName() != "ExportSummaryDialog")
            {
                if (nTries > 0)
                    CloseSummaryWhenOpen(nTries - 1);
                return;
            }
            ++nOpened;
            auto* pText = pModal->findChild<QPlainTextEdit*>("m_pText");
            strShown = pText->toPlainText();
            bReadOnly = pText->isReadOnly();
            dTabStop = pText->tabStopDistance();
            size = pModal->size();
            strTitle = pModal->windowTitle();
            SaveTestArtifact(pModal->grab().toImage());
            pModal->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
        });
    };
    const auto CloseNextSummary = [&] { CloseSummaryWhenOpen(200); };
    CloseNextSummary();
    ShowExportSummary({&first}, {"tree"}, "/out", ".obj");
    EXPECT_EQ(nOpened, 1);
    EXPECT_EQ(strShown.toStdString(), strExpected);
    EXPECT_EQ(size, QSize(551, 565));
    EXPECT_EQ(strTitle, "Export Summary");
    EXPECT_TRUE(bReadOnly);
    EXPECT_EQ(dTabStop, 25.0);

    // Only the first tree's choice counts, and batch work shows nothing.
    CTreeGeometry quiet(nullptr, SExportSettings());
    CloseNextSummary();
    ShowExportSummary({&quiet, &first}, {"a", "b"}, "/out", ".obj");
    m_sysApp.m_bBatch = true;
    ShowExportSummary({&first}, {"tree"}, "/out", ".obj");
    QTest::qWait(50);
    bStopWatching = true;
    QTest::qWait(30); // the watcher's last tick
    EXPECT_EQ(nOpened, 1);
}
} // namespace

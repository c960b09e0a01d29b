// Console printing in the interactive main window: alerts become message boxes on the GUI thread, also when
// another thread printed them, and a fatal text ends the program with exit code 1.
#include "MainWindowTestKit.h"

#include <QThread>
#include <thread>

namespace
{
int g_nConsoleExitCode = -1;
void RecordConsoleExit(int nCode)
{
    g_nConsoleExitCode = nCode;
}
} // namespace

TEST_F(MainWindowShellTest, InteractivePrintingAlertsAndFatal)
{
    MainWindow& window = Build();
    ASSERT_NE(window.GetConsoleView(), nullptr);
    std::vector<std::pair<int, QString>> vecBoxes;
    std::vector<bool> vecOnGuiThread;
    window.SetMessageBoxHook([&](int nKind, const QString& strText, int nButtons, int nDefault) {
        vecBoxes.emplace_back(nKind, strText);
        vecOnGuiThread.push_back(QThread::currentThread() == qApp->thread());
        EXPECT_EQ(nButtons, 1); // Ok
        return nDefault;
    });
    window.Print("<alert>Disk full\n");
    ASSERT_EQ(vecBoxes.size(), 1u);
    EXPECT_EQ(vecBoxes[0], std::make_pair(2, QString("Disk full")));
    EXPECT_EQ(window.GetConsoleView()->GetPrintState().m_nErrorCount, 1);

    // Other threads record; the GUI thread shows their text and their boxes.
    std::thread worker([&]() { window.Print("<warning>from a worker\n<alert>Worker alert\n"); });
    worker.join();
    EXPECT_EQ(vecBoxes.size(), 1u);
    for (int i = 0;
         i < 250 && (vecBoxes.size() < 2 || !window.GetConsoleView()->toPlainText().contains("from a worker")); ++i)
    {
        QCoreApplication::processEvents();
        QThread::msleep(2);
    }
    ASSERT_EQ(vecBoxes.size(), 2u);
    EXPECT_EQ(vecBoxes[1].second, "Worker alert");
    EXPECT_EQ(vecOnGuiThread, (std::vector<bool>{true, true}));
    EXPECT_TRUE(window.GetConsoleView()->toPlainText().contains("from a worker"));

    const CConsoleView::ExitFunction pfnPrevious = CConsoleView::SetExitFunction(&RecordConsoleExit);
    g_nConsoleExitCode = -1;
    window.Print("<fatal>boom<flush>");
    CConsoleView::SetExitFunction(pfnPrevious);
    EXPECT_EQ(g_nConsoleExitCode, 1);
    ASSERT_EQ(vecBoxes.size(), 3u);
    EXPECT_EQ(vecBoxes[2], std::make_pair(3, QString("A fatal error has occured")));
}

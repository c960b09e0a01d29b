// The interactive shell on a real display: the trees' MDI area fills the window, the console is docked below
// it and takes its colours from the application's style sheet.
#include "TempFolder.h"
#include "TestArtifacts.h"
#include "shell/mainwindow.h"
#include "widgets/ConsoleView.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMdiArea>
#include <QSettings>
#include <QTest>
#include <gtest/gtest.h>

TEST(MainWindowShell, ConsoleTakesTheStyleSheet)
{
    CTempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    ASSERT_TRUE(QDir(folder.Path()).mkpath("bin"));
    ASSERT_TRUE(QDir(folder.Path()).mkpath("app_data"));
    folder.WriteFile("app_data/style.css", "QTextEdit#Console { background : #102030 }");
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.Path());
    QSettings().setValue("ShowNewOnStart", false);
    const QString strCurrent = QDir::currentPath();
    const QFont font = QApplication::font();
    MainWindow::SetApplicationDirOverride(folder.FilePathUtf8("bin"));
    {
        MainWindow window(true, true);
        window.resize(400, 300);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 30000));
        CConsoleView* pConsole = window.GetConsoleView();
        ASSERT_NE(pConsole, nullptr);
        EXPECT_EQ(window.centralWidget(), static_cast<QWidget*>(window.GetMdiArea()));
        EXPECT_EQ(window.centralWidget()->objectName(), "mdiArea");
        EXPECT_TRUE(pConsole->isVisible());
        // The start's messages (the icons, fonts and textures this bare folder lacks, some printed by the first
        // paints) are cleared before each look so that the console's own background shows.
        QImage image;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                pConsole->SlotClear();
                image = pConsole->grab().toImage();
                return !image.isNull() && image.pixelColor(image.width() / 2, image.height() / 2) == QColor(16, 32, 48);
            },
            5000))
            << (image.isNull() ? std::string("no picture")
                               : image.pixelColor(image.width() / 2, image.height() / 2).name().toStdString());
        SaveTestArtifact(window.grab().toImage());
    }
    MainWindow::SetApplicationDirOverride("");
    qApp->setStyleSheet(QString());
    QApplication::setFont(font);
    QDir::setCurrent(strCurrent);
    QSettings::setDefaultFormat(QSettings::NativeFormat);
}

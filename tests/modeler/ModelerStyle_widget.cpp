// The program's style over Fusion, installed on the test application, and the main window lookup of the
// application object.
#include "RecordingSysApp.h"
#include "widgets/Application.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QMainWindow>
#include <QPointer>

TEST(ModelerStyleWidget, InstalledOverFusionAndOwnedByTheApplication)
{
    QPointer<CModelerStyle> pStyle = new CModelerStyle;
    ASSERT_NE(pStyle->baseStyle(), nullptr);
    EXPECT_EQ(pStyle->baseStyle()->name().toLower(), "fusion");
    QApplication::setStyle(pStyle);
    EXPECT_EQ(QApplication::style(), pStyle.data());
    EXPECT_EQ(pStyle->parent(), qApp);
    QApplication::setStyle("Fusion"); // the application deletes the style it owned
    EXPECT_TRUE(pStyle.isNull());
}

TEST(ModelerStyleWidget, MainWindowIsTheServicesWhenTheyAreOne)
{
    CRecordingSysApp sysApp;
    CSysAppScope scope(sysApp);
    EXPECT_EQ(CApplication::GetMainWindow(), nullptr);

    struct SServicesWindow : public QMainWindow, public CNeutralSysApp
    {
    } window;
    CSysAppScope windowScope(window);
    EXPECT_EQ(CApplication::GetMainWindow(), &window);
}

#include "widgets/Application.h"

#include "oxacommon/OxaSysApp.h"

#include <QMainWindow>
#include <QStyleFactory>

CApplication::CApplication(int& nArgumentCount, char** ppArguments) : QApplication(nArgumentCount, ppArguments) {}

QMainWindow* CApplication::GetMainWindow()
{
    // The main window implements the application services; any other host has no main window.
    return dynamic_cast<QMainWindow*>(g_pSysApp);
}

CModelerStyle::CModelerStyle() : QProxyStyle(QStyleFactory::create("Fusion")) {}

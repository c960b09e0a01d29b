#pragma once
// CApplication: the program's Qt application object. CModelerStyle: the program's style, a proxy over "Fusion"
// that the application owns once it is installed (QApplication::setStyle takes it over).
#include <QApplication>
#include <QProxyStyle>

class QMainWindow;

class CApplication : public QApplication
{
        Q_OBJECT

    public:
        // Qt keeps references to both arguments: they must outlive the application.
        CApplication(int& nArgumentCount, char** ppArguments);

        // The main window: the application-services object when it is one, none otherwise (batch runs, tests).
        static QMainWindow* GetMainWindow();
};

class CModelerStyle : public QProxyStyle
{
        Q_OBJECT

    public:
        CModelerStyle();
};

#pragma once
// The program's start and end around the main window: identity, application object and style, fonts, display
// scale, the command line, the batch job or the event loop. main.cpp only applies the process defaults first.
#include <string>

// The display scale in effect since start-up, for the preferences dialog to compare a new choice with.
extern float g_fStartupDisplayScale;

// Organisation and application name and version: together they fix the scope of every settings store.
void SetApplicationIdentity();
// CModelerStyle over "Fusion" as the application's style (the application owns it).
void InstallApplicationStyle();

// The steps of the start, in their order; the whole run and the journey tests take them alike.
// Before the application object: Qt's messages to standard error, OpenGL contexts shared between views and
// desktop OpenGL, the identity.
void PrepareApplicationStart();
// Still before the application object: Qt's scale factor from the stored display scaling (interactive runs
// only), and Qt left unaware of the desktop's own settings.
void ApplyStartupDisplayScale(bool bInteractive);
// After the application object: the style, the application's fonts and its default font.
void InstallApplicationLook();

// The whole run; answers the exit code: 0 success and "-h", 2 a command-line error, 1 a failed batch job.
int RunModeler(int argc, char** argv);

#pragma once
#include <string>
// Message output outside the console: low-level OpenGL and context faults go straight to standard
// error. Everything else is printed with OxaSysApp::Print (OxaSysApp.h); FormatString is in OxaFormat.h.

// Writes "[Grovanith Error]: <text>\n" to standard error; the formatted text is cut to 2046
// characters. Keeps no state; callable from any thread.
void PrintConsoleError(const char* szFormat, ...) __attribute__((format(printf, 1, 2)));

// Reports OpenGL faults after a step of GL work: each pending error as "<where> - OpenGL error: <text> (<code>)",
// or "<where> - Internal Error, OpenGL context not bound" when no context is current, through
// PrintConsoleError. szWhere names the method and the step ("CTreeBuffer::FinishVBOs1"). True when the
// context is bound and no error was pending; the error flags are clear afterwards.
bool ReportOpenGLErrors(const char* szWhere);

// Prints the text with OxaSysApp::Print and, in a batch run, writes it to standard error as well: for what a user
// must know of (a step that failed, a definition or a result that was not used), which a batch run's console
// output alone would leave to whoever reads its standard output. Nothing without an application.
void PrintForUser(const char* szFormat, ...) __attribute__((format(printf, 1, 2)));

// Whether console text reports a failure ("<error>", "<grovanith error>", "<alert>", "<fatal>"): a batch run also
// writes such text to standard error, so that a script sees why the run failed.
bool IsFailureText(const std::string& strText);

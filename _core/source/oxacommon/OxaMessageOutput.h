#pragma once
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

#pragma once
// Message output outside the console: low-level OpenGL and context faults go straight to standard
// error. Everything else is printed with OxaSysApp::Print (OxaSysApp.h); FormatString is in OxaFormat.h.

// Writes "[Grovanith Error]: <text>\n" to standard error; the formatted text is cut to 2046
// characters. Keeps no state; callable from any thread.
void PrintConsoleError(const char* szFormat, ...) __attribute__((format(printf, 1, 2)));

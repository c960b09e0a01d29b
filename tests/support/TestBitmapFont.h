#pragma once
// The process-wide bitmap font of the views (g_sTextureTextFont) filled from a Qt font, for tests that draw
// overlay text: a glyph atlas of the 256 character codes in a 16 x 16 grid, 256 display lists each drawing its
// glyph cell and advancing by the character's width, and the line height. Needs a current GL context and a GUI
// application.
bool InstallTestBitmapFont();
// Deletes the atlas and the lists and marks the font uninitialised again.
void RemoveTestBitmapFont();

#pragma once
// The selection style, a preference that every tree window and view reads directly, one value for the whole
// process. The main window sets it from the stored preferences at start and after the preferences dialog (the
// reversed navigation directions, read the same way, live with the views' other values in TreeViewStatics.h).

// "preferences/SelectionStyle": 0 outline, 1 wireframe.
extern int g_nSelectionStyle;

#pragma once
// The image files of the mask and displacement panes: the one filter of their file dialogs and file drops, the
// drop test of a file's extension against it, and the asset name a file gives.
#include <QString>
#include <string>

// The filter of the file dialogs and of the drop test.
extern const char* const c_szAssetImageFilter;

// "*." and the lower-case text after the path's last '.' (empty without one) occurs in the filter; so a path
// without any '.' passes too ("*." occurs in it), and "leaf.jp" passes inside "*.jpg".
bool IsAcceptedImageFile(const QString& strLocalPath);
// The file's name without its folder and without its extension; the extension is searched in the file name only,
// so a folder with a '.' in its name keeps a file without extension whole ("/maps.v2/bark" gives "bark").
std::string AssetNameFromPath(const std::string& strPath);

#pragma once
// The render-mode folders as the menu and the keyboard's Ctrl+number both list them.
#include <QString>
#include <QStringList>

// The readable files (or, with bFolders, the readable sub-folders) of the folder, without symbolic links, sorted by
// name; empty for a folder that does not exist.
QStringList ListRenderModeEntries(const QString& strFolder, bool bFolders);
// Whether the file name's extension, in any case, is "fx".
bool IsRenderModeFileName(const QString& strFileName);
// The menu's label of a render-mode file: leading underscores dropped, the others turned into blanks, the ".fx"
// extension (any case) dropped.
QString RenderModeMenuLabel(const QString& strFileName);

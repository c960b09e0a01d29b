#pragma once
// The open side of the main window's file pickers over the program's own browser: its run with the stored
// geometry and splitter sizes (stored again afterwards, also on Cancel), and the recent-folder list it shows.
#include <QStringList>

class QWidget;

// Runs a COpenDialog modally over the start folder (several files when bMultiple) and answers the chosen files,
// empty when cancelled. The folder of the first chosen file goes to the head of "OpenDialog/Recents".
QStringList RunOpenDialog(QWidget* pParent, const QString& strCaption, const QString& strFilter,
                          const QString& strStartFolder, bool bMultiple);
// Puts the folder at the head of "OpenDialog/Recents": earlier equal entries removed, at most 16 kept.
void PushRecentOpenFolder(const QString& strFolder);

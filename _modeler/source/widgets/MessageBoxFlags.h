#pragma once
// The message box's button flags: one bit per standard button (1 Ok, 2 Save, 4 SaveAll, 8 Open, 16 Yes,
// 32 YesToAll, 64 No, 128 NoToAll, 256 Abort, 512 Retry, 1024 Ignore, 2048 Close, 4096 Cancel, 8192 Discard,
// 16384 Help, 32768 Apply, 65536 Reset); bit i is the Qt standard button 0x400 << i. Callers pass and receive
// these flags; 0 means no button.
#include <QDialogButtonBox>

namespace MessageBoxFlags
{
constexpr int c_nOk = 1;
constexpr int c_nYes = 16;
constexpr int c_nYesToAll = 32;
constexpr int c_nNo = 64;
constexpr int c_nNoToAll = 128;
constexpr int c_nAbort = 256;
constexpr int c_nClose = 2048;
constexpr int c_nCancel = 4096;
constexpr int c_nDiscard = 8192;
constexpr int c_nLastFlag = 65536;

// The Qt buttons of the flags; bits above Reset are ignored.
QDialogButtonBox::StandardButtons ToStandardButtons(int nFlags);
// The Qt button of one flag; NoButton for 0, several bits or a bit above Reset.
QDialogButtonBox::StandardButton ToStandardButton(int nFlag);
// The flag of a Qt standard button; 0 for any other value.
int FromStandardButton(QDialogButtonBox::StandardButton eButton);
// The flag Escape answers for a button set: the only button; else Cancel when shown; else the one shown button
// of the reject or no role (No, NoToAll, Close, Abort); 0 when there are none or several of those.
int EscapeFlag(int nFlags);
} // namespace MessageBoxFlags

#include "widgets/MessageBoxFlags.h"

namespace MessageBoxFlags
{
namespace
{
constexpr int c_nShift = 10;
constexpr int c_nAllFlags = (c_nLastFlag << 1) - 1;
} // namespace

QDialogButtonBox::StandardButtons ToStandardButtons(int nFlags)
{
    return QDialogButtonBox::StandardButtons::fromInt((nFlags & c_nAllFlags) << c_nShift);
}

QDialogButtonBox::StandardButton ToStandardButton(int nFlag)
{
    if (nFlag <= 0 || nFlag > c_nLastFlag || (nFlag & (nFlag - 1)) != 0)
        return QDialogButtonBox::NoButton;
    return static_cast<QDialogButtonBox::StandardButton>(nFlag << c_nShift);
}

int FromStandardButton(QDialogButtonBox::StandardButton eButton)
{
    const int nValue = static_cast<int>(eButton) >> c_nShift;
    if ((static_cast<int>(eButton) & ((1 << c_nShift) - 1)) != 0 || ToStandardButton(nValue) == QDialogButtonBox::NoButton)
        return 0;
    return nValue;
}

int EscapeFlag(int nFlags)
{
    nFlags &= c_nAllFlags;
    if (nFlags == 0)
        return 0;
    if ((nFlags & (nFlags - 1)) == 0)
        return nFlags;
    if ((nFlags & c_nCancel) != 0)
        return c_nCancel;
    int nEscape = 0;
    for (int nFlag : {c_nNo, c_nNoToAll, c_nClose, c_nAbort})
    {
        if ((nFlags & nFlag) == 0)
            continue;
        if (nEscape != 0)
            return 0;
        nEscape = nFlag;
    }
    return nEscape;
}
} // namespace MessageBoxFlags

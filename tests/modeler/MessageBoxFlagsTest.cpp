// The message box's button flags, its Escape rule and batch answers, and the export bar's value, without widgets.
#include "widgets/MessageBoxFlags.h"
#include "RecordingSysApp.h"
#include "tool_dialogs/MessageBox.h"
#include "tool_dialogs/ProgressDialogs.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace
{
TEST(MessageBoxFlags, FlagsAreQtButtonsShiftedByTen)
{
    using namespace MessageBoxFlags;
    EXPECT_EQ(ToStandardButtons(80), QDialogButtonBox::Yes | QDialogButtonBox::No);
    EXPECT_EQ(ToStandardButtons(4176), QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel);
    EXPECT_EQ(ToStandardButtons(1 | 131072), QDialogButtonBox::StandardButtons(QDialogButtonBox::Ok)); // no RestoreDefaults
    EXPECT_EQ(ToStandardButton(65536), QDialogButtonBox::Reset);
    for (int nNone : {0, 3, 131072, -16})
        EXPECT_EQ(ToStandardButton(nNone), QDialogButtonBox::NoButton) << nNone;
    for (int nFlag = 1; nFlag <= 65536; nFlag <<= 1)
        EXPECT_EQ(FromStandardButton(ToStandardButton(nFlag)), nFlag) << nFlag;
    EXPECT_EQ(FromStandardButton(QDialogButtonBox::RestoreDefaults), 0);
    EXPECT_EQ(FromStandardButton(QDialogButtonBox::NoButton), 0);
}

TEST(MessageBoxFlags, EscapeRule)
{
    const struct
    {
            int nButtons;
            int nEscape;
    } aCases[] = {
        {80, 64},          // Yes|No: No
        {4176, 4096},      // Yes|No|Cancel: Cancel
        {1, 1},            // the only button
        {16, 16},          // the only button, whatever its role
        {6144, 4096},      // Close|Cancel: Cancel
        {16 | 64 | 128, 0}, // No and NoToAll: two candidates
        {1 | 2, 0},        // Ok|Save: none has the role
        {2 | 2048, 2048},  // Save|Close: Close
        {16 | 256, 256},   // Yes|Abort: Abort
        {0, 0},
    };
    for (const auto& test : aCases)
        EXPECT_EQ(MessageBoxFlags::EscapeFlag(test.nButtons), test.nEscape) << test.nButtons;
}

TEST(MessageBoxFlags, BatchAnswersAreTheShownDefault)
{
    CRecordingSysApp sysApp;
    CSysAppScope scope(sysApp);
    EXPECT_EQ(CMessageBox::AnswerInBatch(1, "Replace the file?", 80, 16), 16);
    EXPECT_EQ(CMessageBox::AnswerInBatch(2, "Careful", 80, 1), 0);  // Ok is not shown
    EXPECT_EQ(CMessageBox::AnswerInBatch(3, "Broken", 0, 0), 0);
    EXPECT_EQ(CMessageBox::AnswerInBatch(0, "Done", 1, 1), 1);
    EXPECT_EQ(sysApp.GetPrints(),
              (std::vector<std::string>{"<note>Replace the file?\n", "<warning>Careful\n", "<error>Broken\n",
                                        "<note>Done\n"}));
}

TEST(ProgressDialogs, ExportBarValue)
{
    const struct
    {
            float fFraction;
            int nValue;
    } aCases[] = {
        {1.5f, 10000}, {-0.2f, 0}, {0.12345f, 1234}, {std::numeric_limits<float>::quiet_NaN(), 10000},
        {0.0f, 0},     {1.0f, 10000}, {0.99999f, 9999},
    };
    for (const auto& test : aCases)
        EXPECT_EQ(ExportProgressBarValue(test.fFraction), test.nValue) << test.fFraction;
}
} // namespace

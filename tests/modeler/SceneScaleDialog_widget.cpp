// The scene-scale dialog behind the main window's two scene-scale commands: the factor of a unit conversion, the
// typed factor, and that Cancel gives no factor.
#include "widgets/SceneScaleDialog.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <gtest/gtest.h>

namespace
{
// Checks the scale factor of the dialog both directly and through AskFactor, where a hook takes
// the place of the user: it fills in the fields and returns true for OK or false for Cancel. The
// hook is static and thus shared by all dialogs, so this scope object installs it for one block
// and clears it on leaving, even when the block is left early.
struct SSceneScaleHookScope
{
        explicit SSceneScaleHookScope(CSceneScaleDialog::AnswerHook hook) { CSceneScaleDialog::SetAnswerHook(std::move(hook)); }
        ~SSceneScaleHookScope() { CSceneScaleDialog::SetAnswerHook(nullptr); }
};

TEST(SceneScaleDialogTest, UnitConversionFactors)
{
    struct SCase
    {
            int nFrom;
            int nTo;
            double dFactor;
    };
    // Units from 0: Kilometer, Meter, Centimeter, Mile, Yard, Foot, Inch.
    const SCase asCases[] = {{5, 1, 0.3048}, {1, 2, 100.0}, {1, 1, 1.0}, {6, 5, 1.0 / 12.0}, {3, 0, 1.609344}};
    // The factor turns a length in the first unit into the second: 5 to 1 is foot to meter,
    // 0.3048, and 6 to 5 is inch to foot, 1/12. The same unit twice gives 1.
    for (const SCase& sCase : asCases)
        EXPECT_NEAR(CSceneScaleDialog::UnitConversionFactor(sCase.nFrom, sCase.nTo), sCase.dFactor, 1e-12)
            << sCase.nFrom << " -> " << sCase.nTo;

    CSceneScaleDialog dialog(CSceneScaleDialog::EMode::eUnitConversion);
    ASSERT_NE(dialog.m_pFromUnit, nullptr);
    EXPECT_EQ(dialog.m_pFromUnit->count(), 7);
    EXPECT_EQ(dialog.m_pFromUnit->currentText(), "Foot");
    EXPECT_EQ(dialog.m_pToUnit->currentText(), "Meter");
    EXPECT_NEAR(dialog.GetFactor(), 0.3048, 1e-12);
    // Changing the boxes has to change the factor: an inch is 0.0254 m and a centimeter 0.01 m,
    // which gives 2.54.
    dialog.m_pFromUnit->setCurrentText("Inch");
    dialog.m_pToUnit->setCurrentText("Centimeter");
    EXPECT_NEAR(dialog.GetFactor(), 2.54, 1e-12);
}

TEST(SceneScaleDialogTest, AskedFactorIsTakenOnlyOnOk)
{
    // One variable runs through all the blocks, so a refused answer shows as the value left by the
    // block before. 7.0 differs from everything the hooks enter.
    double dFactor = 7.0;
    {
        const SSceneScaleHookScope scope([](CSceneScaleDialog& dialog) {
            dialog.m_pFactor->setValue(2.5);
            return false;
        });
        EXPECT_FALSE(CSceneScaleDialog::AskFactor(CSceneScaleDialog::EMode::eArbitrary, nullptr, dFactor));
        EXPECT_EQ(dFactor, 7.0);
    }
    {
        const SSceneScaleHookScope scope([](CSceneScaleDialog& dialog) {
            // The unit boxes do not exist in this mode, so a hook for it must not use them.
            EXPECT_EQ(dialog.m_pFromUnit, nullptr);
            EXPECT_EQ(dialog.windowTitle(), "Arbitrary scene scale");
            dialog.m_pFactor->setValue(2.5);
            return true;
        });
        EXPECT_TRUE(CSceneScaleDialog::AskFactor(CSceneScaleDialog::EMode::eArbitrary, nullptr, dFactor));
        EXPECT_EQ(dFactor, 2.5);
    }
    // A factor of 0 would collapse the scene: never taken, whatever the field allowed.
    {
        const SSceneScaleHookScope scope([](CSceneScaleDialog& dialog) {
            // The spin box clamps setValue to its range, so the minimum has to be lowered before 0
            // can be entered.
            dialog.m_pFactor->setMinimum(0.0);
            dialog.m_pFactor->setValue(0.0);
            return true;
        });
        // Refused although the hook answered OK, and the 2.5 accepted in the previous block stays.
        EXPECT_FALSE(CSceneScaleDialog::AskFactor(CSceneScaleDialog::EMode::eArbitrary, nullptr, dFactor));
        EXPECT_EQ(dFactor, 2.5);
    }
    {
        const SSceneScaleHookScope scope([](CSceneScaleDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), "Scene unit conversion");
            dialog.m_pFromUnit->setCurrentText("Meter");
            dialog.m_pToUnit->setCurrentText("Centimeter");
            return true;
        });
        EXPECT_TRUE(CSceneScaleDialog::AskFactor(CSceneScaleDialog::EMode::eUnitConversion, nullptr, dFactor));
        EXPECT_NEAR(dFactor, 100.0, 1e-12);
    }
}
} // namespace

// The preferences dialog through the main window's Edit > Preferences: what it shows of the stored values, what OK
// writes back and applies, what Cancel leaves, and its two notices.
#include "MainWindowTestKit.h"
#include "ModalAnswers.h"
#include "ScopedThreadCount.h"
#include "TestArtifacts.h"
#include "property_pane/PropertyBar.h"
#include "property_pane/ScrollableToolbox.h"
#include "shell/ProgramEntry.h"
#include "widgets/AppPreferencesDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QPushButton>
#include <QSpinBox>
#include <omp.h>

namespace
{
// One preference as stored before the start, as the dialog must show it, and as the test changes it.
struct SPreferenceCase
{
        const char* m_szKey;
        QVariant m_stored;
        QVariant m_shown;
        QVariant m_changed;
};

const std::vector<SPreferenceCase>& Cases()
{
    static const std::vector<SPreferenceCase> c_vecCases = {
        {"preferences/m_fDisplayScaling2", 1.25, 1.25, 1.5},
        {"preferences/m_nSamples", 0, 0, 4},
        {"preferences/m_nShadowSamples", 3, 3, 5},
        {"preferences/m_nMaxTextureResolution", 1024, 1024, 4096},
        {"preferences/m_bHighlightSelectedGeneratorsNodes", false, false, true},
        {"preferences/m_bWarnAboutNodeEditLosses", false, false, true},
        {"preferences/m_fSizeIndicator", 3.5, 3.5, 7.5},
        {"preferences/m_fTexelDensityTarget", 512.0, 512.0, 128.0},
        {"preferences/m_bReversePanning", true, true, false},
        {"preferences/m_bReverseRotating", true, true, false},
        {"preferences/m_bReverseZooming", false, false, true},
        {"preferences/m_eControlScheme", 2, 2, 1},
        {"preferences/m_bEnableAutosave", false, false, true},
        {"preferences/m_bNotifyInConsole", false, false, true},
        {"preferences/m_fAutosaveInterval", 10.0, 10.0, 3.0},
        // Stored on, but never in effect at start.
        {"preferences/m_bUseGroupStacking", true, false, true},
        {"preferences/m_bSmoothScrolling", false, false, true},
        {"preferences/m_nFanVisibility", 1, 1, 2},
        {"preferences/m_bUseSliders", false, false, true},
        {"preferences/m_bMultithreading", true, true, false},
        {"preferences/m_bAlwaysUseNativeFileDialog", true, true, false},
        {"preferences/m_bCacheShadersToDisk", false, false, true},
        {"preferences/SelectionStyle", 1, 1, 0},
        {"preferences/WindowMessageStyle", 2, 2, 3},
        {"preferences/WindowMessageFull", false, false, true},
        {"preferences/m_bUseBackgroundComputing", false, false, true},
        {"preferences/m_eMaterialLoadOtherMaps", 1, 1, 2},
        {"preferences/m_eMeshLoadOtherLods", 2, 2, 0},
    };
    return c_vecCases;
}

QVariant ShownValue(const QWidget* pControl)
{
    if (const auto* pCheck = qobject_cast<const QCheckBox*>(pControl))
        return pCheck->isChecked();
    if (const auto* pSpin = qobject_cast<const QSpinBox*>(pControl))
        return pSpin->value();
    if (const auto* pSpin = qobject_cast<const QDoubleSpinBox*>(pControl))
        return pSpin->value();
    if (const auto* pCombo = qobject_cast<const QComboBox*>(pControl))
        return pCombo->currentIndex();
    return {};
}

void Change(QWidget* pControl, const QVariant& value)
{
    if (auto* pCheck = qobject_cast<QCheckBox*>(pControl))
        pCheck->setChecked(value.toBool());
    else if (auto* pSpin = qobject_cast<QSpinBox*>(pControl))
        pSpin->setValue(value.toInt());
    else if (auto* pDouble = qobject_cast<QDoubleSpinBox*>(pControl))
        pDouble->setValue(value.toDouble());
    else if (auto* pCombo = qobject_cast<QComboBox*>(pControl))
        pCombo->setCurrentIndex(value.toInt());
}

bool SameValue(const QVariant& a, const QVariant& b)
{
    if (a.typeId() == QMetaType::Bool || b.typeId() == QMetaType::Bool)
        return a.toBool() == b.toBool();
    return std::fabs(a.toDouble() - b.toDouble()) < 1e-4;
}

QStringList ComboItems(const QWidget* pControl)
{
    QStringList list;
    if (const auto* pCombo = qobject_cast<const QComboBox*>(pControl))
        for (int i = 0; i < pCombo->count(); ++i)
            list << pCombo->itemText(i);
    return list;
}

void Press(CAppPreferencesDialog* pDialog, QDialogButtonBox::StandardButton eButton)
{
    auto* pButtons = pDialog->findChild<QDialogButtonBox*>("PreferencesButtons");
    ASSERT_NE(pButtons, nullptr);
    QTest::mouseClick(pButtons->button(eButton), Qt::LeftButton);
}

class AppPreferencesTest : public MainWindowShellTest
{
    protected:
        void SetUp() override
        {
            MainWindowShellTest::SetUp();
            m_fStartupScale = g_fStartupDisplayScale;
            g_fStartupDisplayScale = 1.0f;
        }
        void TearDown() override
        {
            g_fStartupDisplayScale = m_fStartupScale;
            MainWindowShellTest::TearDown();
        }
        // Opens Edit > Preferences and runs the action on the dialog while it is up.
        void RunPreferences(std::function<void(CAppPreferencesDialog*)> action)
        {
            bool bRan = false;
            WhenModalOpens<CAppPreferencesDialog>([&bRan, action](CAppPreferencesDialog* pDialog) {
                bRan = true;
                SaveTestArtifact(pDialog->grab().toImage());
                action(pDialog);
            });
            m_pMain->actionPreferences->trigger();
            EXPECT_TRUE(bRan);
        }
        std::map<QString, QVariant> StoredValues() const
        {
            std::map<QString, QVariant> mapValues;
            QSettings settings;
            for (const QString& strKey : settings.allKeys())
                mapValues[strKey] = settings.value(strKey);
            return mapValues;
        }

        float m_fStartupScale = 1.0f;
        CScopedThreadCount m_threads{omp_get_max_threads()};
};
} // namespace

TEST_F(AppPreferencesTest, ShowsTheStoredValuesAndOkWritesTheChangedOnesBack)
{
    for (const SPreferenceCase& sCase : Cases())
        QSettings().setValue(sCase.m_szKey, sCase.m_stored);
    QSettings().setValue("preferences/m_bAllowAnalytics", false);
    Build();

    RunPreferences([](CAppPreferencesDialog* pDialog) {
        EXPECT_EQ(pDialog->GetControl("preferences/m_bAllowAnalytics"), nullptr) << "usage data is not offered";
        for (const SPreferenceCase& sCase : Cases())
        {
            QWidget* pControl = pDialog->GetControl(sCase.m_szKey);
            ASSERT_NE(pControl, nullptr) << sCase.m_szKey;
            EXPECT_TRUE(SameValue(ShownValue(pControl), sCase.m_shown))
                << sCase.m_szKey << " shows " << ShownValue(pControl).toString().toStdString();
            Change(pControl, sCase.m_changed);
        }
        Press(pDialog, QDialogButtonBox::Ok);
    });

    QSettings settings;
    for (const SPreferenceCase& sCase : Cases())
        EXPECT_TRUE(SameValue(settings.value(sCase.m_szKey), sCase.m_changed))
            << sCase.m_szKey << " stored " << settings.value(sCase.m_szKey).toString().toStdString();
    EXPECT_FALSE(settings.value("preferences/m_bAllowAnalytics").toBool()) << "the stored switch is kept";
    // The process-wide copies follow at once.
    EXPECT_EQ(g_nSelectionStyle, 0);
    EXPECT_EQ(g_eWindowMessageStyle, 3);
    EXPECT_TRUE(g_bWindowMessageFull);
}

TEST_F(AppPreferencesTest, CancelWritesAndAppliesNothing)
{
    for (const SPreferenceCase& sCase : Cases())
        QSettings().setValue(sCase.m_szKey, sCase.m_stored);
    Build();
    const std::map<QString, QVariant> mapBefore = StoredValues();

    RunPreferences([](CAppPreferencesDialog* pDialog) {
        for (const SPreferenceCase& sCase : Cases())
            Change(pDialog->GetControl(sCase.m_szKey), sCase.m_changed);
        QTest::mouseClick(pDialog->findChild<QPushButton*>("ClearShaderCache"), Qt::LeftButton);
        Press(pDialog, QDialogButtonBox::Cancel);
    });

    EXPECT_EQ(StoredValues(), mapBefore);
    EXPECT_FALSE(g_bReverseZooming);
    EXPECT_TRUE(g_bReversePanning);
    EXPECT_EQ(g_eWindowMessageStyle, 2);
    EXPECT_FALSE(m_pMain->IsShaderCacheClearPending());
    EXPECT_TRUE(m_pMain->GetAutosaveTimer() == nullptr || !m_pMain->GetAutosaveTimer()->isActive())
        << "autosave stays off";
}

TEST_F(AppPreferencesTest, TheNamedCombosListTheirChoicesInOrder)
{
    Build();
    RunPreferences([](CAppPreferencesDialog* pDialog) {
        EXPECT_EQ(ComboItems(pDialog->GetControl("preferences/m_eControlScheme")).size(), 3);
        EXPECT_EQ(ComboItems(pDialog->GetControl("preferences/m_nFanVisibility")),
                  QStringList({"Always", "When wind is on", "Never"}));
        EXPECT_EQ(ComboItems(pDialog->GetControl("preferences/WindowMessageStyle")).size(), 4);
        for (const char* szKey : {"preferences/m_eMaterialLoadOtherMaps", "preferences/m_eMeshLoadOtherLods"})
            EXPECT_EQ(ComboItems(pDialog->GetControl(szKey)), QStringList({"Ask", "Always no", "Always yes"}))
                << szKey;
        pDialog->reject();
    });
}

TEST_F(AppPreferencesTest, OkAppliesNavigationAutosaveStackingAndThreads)
{
    Build();
    ASSERT_FALSE(g_bReverseZooming);
    ASSERT_FALSE(m_pMain->GetPropertyBar()->m_pToolbox->IsGroupStacking());
    RunPreferences([](CAppPreferencesDialog* pDialog) {
        Change(pDialog->GetControl("preferences/m_bReverseZooming"), true);
        Change(pDialog->GetControl("preferences/m_bEnableAutosave"), true);
        Change(pDialog->GetControl("preferences/m_fAutosaveInterval"), 2.0);
        Change(pDialog->GetControl("preferences/m_bUseGroupStacking"), true);
        Change(pDialog->GetControl("preferences/m_bMultithreading"), false);
        Press(pDialog, QDialogButtonBox::Ok);
    });

    EXPECT_TRUE(g_bReverseZooming);
    EXPECT_FALSE(g_bReversePanning);
    ASSERT_NE(m_pMain->GetAutosaveTimer(), nullptr);
    EXPECT_TRUE(m_pMain->GetAutosaveTimer()->isActive());
    EXPECT_EQ(m_pMain->GetAutosaveTimer()->interval(), 120000);
    EXPECT_TRUE(m_pMain->GetPropertyBar()->m_pToolbox->IsGroupStacking());
    EXPECT_EQ(omp_get_max_threads(), 1);
    EXPECT_TRUE(m_vecBoxes.empty()) << "no notice without a new display scale";
}

TEST_F(AppPreferencesTest, ShaderCacheIsClearedOnlyAfterOkAndAtTheClose)
{
    Build();
    RunPreferences([this](CAppPreferencesDialog* pDialog) {
        QTest::mouseClick(pDialog->findChild<QPushButton*>("ClearShaderCache"), Qt::LeftButton);
        EXPECT_FALSE(m_pMain->IsShaderCacheClearPending()) << "the dialog's answer is read only at OK";
        ASSERT_EQ(m_vecBoxes.size(), 1u);
        EXPECT_EQ(m_vecBoxes[0].m_nKind, 0) << "an information box";
        EXPECT_EQ(m_vecBoxes[0].m_strText,
                  "The shader cache will be cleared the next time you close and restart the Grovanith Modeler");
        Press(pDialog, QDialogButtonBox::Ok);
    });
    EXPECT_TRUE(m_pMain->IsShaderCacheClearPending());
    EXPECT_EQ(m_vecBoxes.size(), 1u);
}

TEST_F(AppPreferencesTest, ANewDisplayScaleIsStoredAndWaitsForTheNextStart)
{
    Build();
    RunPreferences([](CAppPreferencesDialog* pDialog) {
        Change(pDialog->GetControl("preferences/m_fDisplayScaling2"), 1.5);
        Press(pDialog, QDialogButtonBox::Ok);
    });
    ASSERT_EQ(m_vecBoxes.size(), 1u);
    EXPECT_EQ(m_vecBoxes[0].m_strText, CAppPreferencesDialog::c_szDisplayScaleNotice);
    EXPECT_DOUBLE_EQ(QSettings().value("preferences/m_fDisplayScaling2").toDouble(), 1.5);
    EXPECT_FLOAT_EQ(g_fStartupDisplayScale, 1.0f) << "the scale in effect stays until the restart";
}

TEST(AppPreferencesDialog, RefusesValuesItsUsersCannotTake)
{
    const QMap<QString, QVariant> mapValues = {{"preferences/m_nSamples", -3},
                                               {"preferences/m_fAutosaveInterval", -1.0},
                                               {"preferences/m_nMaxTextureResolution", -512},
                                               {"preferences/m_nFanVisibility", 7},
                                               {"preferences/m_eControlScheme", 0}};
    CAppPreferencesDialog dialog(nullptr, mapValues, 1.0f, {});
    const QMap<QString, QVariant> mapShown = dialog.GetValues();
    EXPECT_GE(mapShown.value("preferences/m_nSamples").toInt(), 0);
    EXPECT_GT(mapShown.value("preferences/m_fAutosaveInterval").toDouble(), 0.0);
    EXPECT_GT(mapShown.value("preferences/m_nMaxTextureResolution").toInt(), 0);
    EXPECT_EQ(mapShown.value("preferences/m_nFanVisibility").toInt(), 2);
    EXPECT_EQ(mapShown.value("preferences/m_eControlScheme").toInt(), 0) << "the first choice is a choice";
    auto* pSpin = qobject_cast<QSpinBox*>(dialog.GetControl("preferences/m_nShadowSamples"));
    EXPECT_EQ(pSpin, nullptr) << "a key not given gets no control";
}

TEST(AppPreferencesDialog, EachControlSitsInTheGroupOfWhatItAffects)
{
    const std::pair<const char*, const char*> aGroups[] = {
        {"preferences/m_eControlScheme", "View and navigation"},
        {"preferences/m_bReversePanning", "View and navigation"},
        {"preferences/m_bReverseRotating", "View and navigation"},
        {"preferences/m_bReverseZooming", "View and navigation"},
        {"preferences/m_nFanVisibility", "View and navigation"},
        {"preferences/SelectionStyle", "View and navigation"},
        {"preferences/m_bHighlightSelectedGeneratorsNodes", "View and navigation"},
        {"preferences/m_fSizeIndicator", "View and navigation"},
        {"preferences/m_fTexelDensityTarget", "View and navigation"},
        {"preferences/m_fDisplayScaling2", "Interface"},
        {"preferences/m_bUseSliders", "Interface"},
        {"preferences/m_bSmoothScrolling", "Interface"},
        {"preferences/m_bUseGroupStacking", "Interface"},
        {"preferences/m_bWarnAboutNodeEditLosses", "Interface"},
        {"preferences/WindowMessageStyle", "Interface"},
        {"preferences/WindowMessageFull", "Interface"},
        {"preferences/m_bEnableAutosave", "Files and autosave"},
        {"preferences/m_fAutosaveInterval", "Files and autosave"},
        {"preferences/m_bNotifyInConsole", "Files and autosave"},
        {"preferences/m_bAlwaysUseNativeFileDialog", "Files and autosave"},
        {"preferences/m_nSamples", "Performance"},
        {"preferences/m_nShadowSamples", "Performance"},
        {"preferences/m_nMaxTextureResolution", "Performance"},
        {"preferences/m_bMultithreading", "Performance"},
        {"preferences/m_bUseBackgroundComputing", "Performance"},
        {"preferences/m_eMaterialLoadOtherMaps", "Assets"},
        {"preferences/m_eMeshLoadOtherLods", "Assets"},
    };
    // The shader cache's switch shares a line with its clear button (below).
    QMap<QString, QVariant> mapValues = {{"preferences/m_bCacheShadersToDisk", true}};
    for (const auto& [szKey, szGroup] : aGroups)
        mapValues.insert(szKey, 0);
    CAppPreferencesDialog dialog(nullptr, mapValues, 1.0f, {});
    for (const auto& [szKey, szGroup] : aGroups)
    {
        QWidget* pControl = dialog.GetControl(szKey);
        ASSERT_NE(pControl, nullptr) << szKey;
        auto* pGroup = qobject_cast<QGroupBox*>(pControl->parentWidget());
        ASSERT_NE(pGroup, nullptr) << szKey;
        EXPECT_EQ(pGroup->title(), szGroup) << szKey;
    }
    // The one clear button stands beside the switch of the cache it clears.
    const QList<QPushButton*> listClear = dialog.findChildren<QPushButton*>("ClearShaderCache");
    ASSERT_EQ(listClear.size(), 1);
    EXPECT_EQ(listClear[0]->parentWidget(), dialog.GetControl("preferences/m_bCacheShadersToDisk")->parentWidget());
}

// The groups start right under the dialog's title band: the band is reserved once, by the dialog.
TEST(AppPreferencesDialog, TheGroupsStartUnderTheTitleBand)
{
    CAppPreferencesDialog dialog(nullptr, {{"preferences/m_bReverseZooming", false}}, 1.0f, {});
    dialog.show();
    QWidget* pGroup = dialog.GetControl("preferences/m_bReverseZooming")->parentWidget();
    const int nTop = pGroup->mapTo(&dialog, QPoint(0, 0)).y();
    const int nBand = dialog.GetTitleBandHeight();
    ASSERT_GT(nBand, 0);
    EXPECT_GE(nTop, nBand);
    EXPECT_LT(nTop, nBand + nBand / 2 + 12);
    dialog.reject();
}

// Two columns: view and navigation above the interface on the left; files and autosave, performance and assets
// one under the other on the right.
TEST(AppPreferencesDialog, TheGroupsStandInTwoColumns)
{
    const QMap<QString, QVariant> mapValues = {{"preferences/m_bReverseZooming", false},
                                               {"preferences/m_bWarnAboutNodeEditLosses", true},
                                               {"preferences/m_bEnableAutosave", true},
                                               {"preferences/m_bMultithreading", true},
                                               {"preferences/m_eMeshLoadOtherLods", 0}};
    CAppPreferencesDialog dialog(nullptr, mapValues, 1.0f, {});
    dialog.show();
    const auto place = [&](const char* szKey) {
        return dialog.GetControl(szKey)->parentWidget()->mapTo(&dialog, QPoint(0, 0));
    };
    const QPoint view = place("preferences/m_bReverseZooming");
    const QPoint ui = place("preferences/m_bWarnAboutNodeEditLosses");
    const QPoint files = place("preferences/m_bEnableAutosave");
    const QPoint performance = place("preferences/m_bMultithreading");
    const QPoint assets = place("preferences/m_eMeshLoadOtherLods");
    EXPECT_EQ(ui.x(), view.x());
    EXPECT_GT(ui.y(), view.y());
    EXPECT_GT(files.x(), view.x());
    EXPECT_EQ(files.y(), view.y());
    EXPECT_EQ(performance.x(), files.x());
    EXPECT_GT(performance.y(), files.y());
    EXPECT_EQ(assets.x(), files.x());
    EXPECT_GT(assets.y(), performance.y());
    dialog.reject();
}

#include "widgets/AppPreferencesDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
enum class EControl
{
    eCheck,
    eInt,
    eFloat,
    eChoice,
};

// One control of the dialog: its key, its group, its label and what it takes. Ranges keep out values the users of
// the preference cannot take (no negative counts, sizes or intervals).
struct SControlRow
{
        const char* m_szKey;
        int m_nGroup;
        const char* m_szLabel;
        EControl m_eControl;
        double m_dMinimum = 0.0;
        double m_dMaximum = 0.0;
        double m_dStep = 1.0;
        std::vector<const char*> m_vecChoices = {};
};

const char* const c_aszGroups[] = {"View and navigation", "Interface", "Files and autosave", "Performance", "Assets"};

const std::vector<SControlRow>& ControlRows()
{
    static const std::vector<SControlRow> c_vecRows = {
        {"preferences/m_eControlScheme",
         0,
         "Control scheme",
         EControl::eChoice,
         0,
         0,
         1,
         {"Default", "Autodesk Maya", "Autodesk 3ds Max"}},
        {"preferences/m_bReversePanning", 0, "Reverse panning", EControl::eCheck},
        {"preferences/m_bReverseRotating", 0, "Reverse rotating", EControl::eCheck},
        {"preferences/m_bReverseZooming", 0, "Reverse zooming", EControl::eCheck},
        {"preferences/m_nFanVisibility",
         0,
         "Wind fan",
         EControl::eChoice,
         0,
         0,
         1,
         {"Always", "When wind is on", "Never"}},
        {"preferences/SelectionStyle", 0, "Selection style", EControl::eChoice, 0, 0, 1, {"Outline", "Wireframe"}},
        {"preferences/m_bHighlightSelectedGeneratorsNodes", 0, "Highlight the selected generators' nodes",
         EControl::eCheck},
        {"preferences/m_fSizeIndicator", 0, "Size indicator", EControl::eFloat, 0.0, 1000.0, 0.5},
        {"preferences/m_fTexelDensityTarget", 0, "Texel density target", EControl::eFloat, 1.0, 100000.0, 16.0},
        {"preferences/m_fDisplayScaling2", 1, "Display scale", EControl::eFloat, 0.5, 4.0, 0.25},
        {"preferences/m_bUseSliders", 1, "Sliders in the property pane", EControl::eCheck},
        {"preferences/m_bSmoothScrolling", 1, "Smooth scrolling", EControl::eCheck},
        {"preferences/m_bUseGroupStacking", 1, "Group stacking", EControl::eCheck},
        {"preferences/m_bWarnAboutNodeEditLosses", 1, "Warn about losing node edits", EControl::eCheck},
        {"preferences/WindowMessageStyle",
         1,
         "Window messages",
         EControl::eChoice,
         0,
         0,
         1,
         {"Errors, warnings and notes", "Errors and warnings", "Errors only", "Nothing"}},
        {"preferences/WindowMessageFull", 1, "Full window messages", EControl::eCheck},
        {"preferences/m_bEnableAutosave", 2, "Autosave", EControl::eCheck},
        {"preferences/m_fAutosaveInterval", 2, "Autosave interval (minutes)", EControl::eFloat, 0.5, 1440.0, 1.0},
        {"preferences/m_bNotifyInConsole", 2, "Notify in the console", EControl::eCheck},
        {"preferences/m_bAlwaysUseNativeFileDialog", 2, "Always use the system's file dialog", EControl::eCheck},
        {"preferences/m_nSamples", 3, "Multisampling samples", EControl::eInt, 0, 16},
        {"preferences/m_nShadowSamples", 3, "Shadow samples", EControl::eInt, 0, 16},
        {"preferences/m_nMaxTextureResolution", 3, "Maximum texture resolution", EControl::eInt, 16, 16384, 256},
        {"preferences/m_bMultithreading", 3, "Multithreading", EControl::eCheck},
        {"preferences/m_bUseBackgroundComputing", 3, "Background computing", EControl::eCheck},
        {"preferences/m_bCacheShadersToDisk", 3, "Cache shaders to disk", EControl::eCheck},
        {"preferences/m_eMaterialLoadOtherMaps",
         4,
         "Load a material's other maps",
         EControl::eChoice,
         0,
         0,
         1,
         {"Ask", "Always no", "Always yes"}},
        {"preferences/m_eMeshLoadOtherLods",
         4,
         "Load a mesh's other LODs",
         EControl::eChoice,
         0,
         0,
         1,
         {"Ask", "Always no", "Always yes"}},
    };
    return c_vecRows;
}

constexpr const char* c_szDisplayScaleKey = "preferences/m_fDisplayScaling2";
constexpr const char* c_szCacheShadersKey = "preferences/m_bCacheShadersToDisk";
} // namespace

CAppPreferencesDialog::CAppPreferencesDialog(QWidget* pParent, const QMap<QString, QVariant>& mapValues,
                                             float fStartupDisplayScale, InformationHook hookInformation)
    : CClickAwayDialog(pParent), m_mapValues(mapValues), m_fStartupDisplayScale(fStartupDisplayScale),
      m_hookInformation(std::move(hookInformation))
{
    setWindowTitle("Preferences");
    setObjectName("AppPreferencesDialog");
    // Return in a field must not close the dialog before the value is taken in.
    m_bCloseOnReturn = false;
    BuildControls();
}

void CAppPreferencesDialog::BuildControls()
{
    QVBoxLayout* pMain = new QVBoxLayout(this);
    // The dialog's own margins hold its title band.
    pMain->setContentsMargins(0, 0, 0, 0);
    QGridLayout* pGrid = new QGridLayout;
    pMain->addLayout(pGrid);
    std::vector<QFormLayout*> vecForms;
    const int nGroups = static_cast<int>(std::size(c_aszGroups));
    for (int i = 0; i < nGroups; ++i)
    {
        QGroupBox* pGroup = new QGroupBox(c_aszGroups[i], this);
        vecForms.push_back(new QFormLayout(pGroup));
        // Two columns: view and interface on the left, the rest on the right.
        pGrid->addWidget(pGroup, i < 2 ? i : i - 2, i < 2 ? 0 : 1, i == 1 ? 2 : 1, 1);
    }

    for (const SControlRow& row : ControlRows())
    {
        if (!m_mapValues.contains(row.m_szKey))
            continue;
        const QVariant value = m_mapValues.value(row.m_szKey);
        QWidget* pControl = nullptr;
        switch (row.m_eControl)
        {
        case EControl::eCheck:
        {
            QCheckBox* pCheck = new QCheckBox(this);
            pCheck->setChecked(value.toBool());
            pControl = pCheck;
            break;
        }
        case EControl::eInt:
        {
            QSpinBox* pSpin = new QSpinBox(this);
            pSpin->setRange(static_cast<int>(row.m_dMinimum), static_cast<int>(row.m_dMaximum));
            pSpin->setSingleStep(static_cast<int>(row.m_dStep));
            pSpin->setValue(value.toInt());
            pControl = pSpin;
            break;
        }
        case EControl::eFloat:
        {
            QDoubleSpinBox* pSpin = new QDoubleSpinBox(this);
            pSpin->setDecimals(2);
            pSpin->setRange(row.m_dMinimum, row.m_dMaximum);
            pSpin->setSingleStep(row.m_dStep);
            pSpin->setValue(value.toDouble());
            pControl = pSpin;
            break;
        }
        case EControl::eChoice:
        {
            QComboBox* pCombo = new QComboBox(this);
            for (const char* szChoice : row.m_vecChoices)
                pCombo->addItem(szChoice);
            // A stored index beyond the choices shows the nearest one.
            pCombo->setCurrentIndex(std::clamp(value.toInt(), 0, pCombo->count() - 1));
            pControl = pCombo;
            break;
        }
        }
        pControl->setObjectName(row.m_szKey);
        m_mapControls.insert(row.m_szKey, pControl);
        QFormLayout* pForm = vecForms[static_cast<size_t>(row.m_nGroup)];
        if (QString(row.m_szKey) == c_szCacheShadersKey)
        {
            QWidget* pLine = new QWidget(this);
            QHBoxLayout* pLineLayout = new QHBoxLayout(pLine);
            pLineLayout->setContentsMargins(0, 0, 0, 0);
            pLineLayout->addWidget(pControl);
            QPushButton* pClear = new QPushButton("Clear shader cache", pLine);
            pClear->setObjectName("ClearShaderCache");
            pClear->setAutoDefault(false);
            connect(pClear, SIGNAL(clicked()), this, SLOT(SlotClearShaderCache()));
            pLineLayout->addWidget(pClear);
            pLineLayout->addStretch();
            pForm->addRow(row.m_szLabel, pLine);
        }
        else
            pForm->addRow(row.m_szLabel, pControl);
    }

    QDialogButtonBox* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    pButtons->setObjectName("PreferencesButtons");
    connect(pButtons, SIGNAL(accepted()), this, SLOT(accept()));
    connect(pButtons, SIGNAL(rejected()), this, SLOT(reject()));
    pMain->addWidget(pButtons);
}

QVariant CAppPreferencesDialog::ControlValue(const QString& strKey) const
{
    const QWidget* pControl = GetControl(strKey);
    if (const QCheckBox* pCheck = qobject_cast<const QCheckBox*>(pControl))
        return pCheck->isChecked();
    if (const QSpinBox* pSpin = qobject_cast<const QSpinBox*>(pControl))
        return pSpin->value();
    if (const QDoubleSpinBox* pSpin = qobject_cast<const QDoubleSpinBox*>(pControl))
        return pSpin->value();
    if (const QComboBox* pCombo = qobject_cast<const QComboBox*>(pControl))
        return pCombo->currentIndex();
    return m_mapValues.value(strKey);
}

QMap<QString, QVariant> CAppPreferencesDialog::GetValues() const
{
    QMap<QString, QVariant> mapValues = m_mapValues;
    for (auto it = mapValues.begin(); it != mapValues.end(); ++it)
        it.value() = ControlValue(it.key());
    return mapValues;
}

void CAppPreferencesDialog::SlotClearShaderCache()
{
    // Only recorded: the cache is still in use until the program closes.
    m_bClearShaderCache = true;
    if (m_hookInformation)
        m_hookInformation(c_szShaderCacheNotice);
}

void CAppPreferencesDialog::accept()
{
    if (m_mapControls.contains(c_szDisplayScaleKey))
    {
        // Qt fixes the scale factor before the application object exists, so a new scale waits for a restart.
        const float fScale = static_cast<float>(ControlValue(c_szDisplayScaleKey).toDouble());
        if (std::fabs(fScale - m_fStartupDisplayScale) > 1e-4f && m_hookInformation)
            m_hookInformation(c_szDisplayScaleNotice);
    }
    CClickAwayDialog::accept();
}

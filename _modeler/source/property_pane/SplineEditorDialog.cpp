#include "property_pane/SplineEditorDialog.h"

#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/core/Node.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/OxaPropertyContainer.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/SplineProperty.h"
#include "property_pane/BezierSplineEditor.h"
#include "property_pane/SmallInputWidgets.h"
#include "shell/mainwindow.h"
#include "widgets/DoubleSpinBox.h"
#include "widgets/KeepWidgetOnScreen.h"
#include "widgets/MenuButton.h"
#include "widgets/SvgIconEngine.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QSurfaceFormat>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace
{
constexpr double c_dFieldLimit = 9999999.0;
constexpr int c_nWindRepaintMs = 30;
// The preset that is the flat default of a level: choosing it unmarks the level.
constexpr int c_nPresetFlat = 1;

const char* const c_aszPresetMenu[] = {"Custom",
                                       "Max",
                                       "Min",
                                       "Half",
                                       "Linear growth",
                                       "Linear decay",
                                       "Exp growth",
                                       "Exp decay",
                                       "Rise",
                                       "Droop",
                                       "Round",
                                       "Bell",
                                       "S-Curve",
                                       "Conical",
                                       "Fade in/out",
                                       nullptr,
                                       "Season - blossom",
                                       "Season - spring",
                                       "Season - summer",
                                       "Season - transition to autumn",
                                       "Season - autumn",
                                       "Season - dead",
                                       nullptr,
                                       "Resolution - standard",
                                       "Resolution - aggressive",
                                       "Resolution - draft knockout"};

OxaPropertyContainer* LiveOwner(const CSplineProperty& property)
{
    OxaPropertyContainer* pOwner = property.GetOwner();
    return pOwner != nullptr && !pOwner->IsBeingDestroyed() ? pOwner : nullptr;
}

CGenerator* LiveGenerator(const CSplineProperty& property)
{
    return dynamic_cast<CGenerator*>(LiveOwner(property));
}

// The model of the property's owner: the owner generator's, or the generator's of an owner node.
CTreeModel* OwnerModel(const CSplineProperty& property)
{
    OxaPropertyContainer* pOwner = LiveOwner(property);
    if (auto* pGenerator = dynamic_cast<CGenerator*>(pOwner))
        return pGenerator->GetTreeModel();
    if (auto* pNode = dynamic_cast<CNode*>(pOwner))
        if (CGenerator* pGenerator = pNode->GetGenerator())
            return pGenerator->GetTreeModel();
    return nullptr;
}

std::vector<CGenerator*> GeneratorsAbove(CGenerator& generator)
{
    std::vector<CGenerator*> vecAbove;
    if (CTreeModel* pModel = generator.GetTreeModel())
        pModel->GetAncestorGenerators(&generator, vecAbove);
    return vecAbove;
}

int CountGeneratorsAbove(const CSplineProperty& property)
{
    CGenerator* pGenerator = LiveGenerator(property);
    return pGenerator != nullptr ? static_cast<int>(GeneratorsAbove(*pGenerator).size()) : 1;
}

CDoubleSpinBox* MakeXYField(QWidget* pParent, const char* szName)
{
    auto* pField = new CDoubleSpinBox(pParent);
    pField->setObjectName(QString::fromLatin1(szName));
    pField->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    pField->setDecimals(3);
    pField->setRange(-c_dFieldLimit, c_dFieldLimit);
    pField->setSingleStep(0.001);
    return pField;
}

QPointer<CSplineEditorDialog>& SharedDialogOverride()
{
    static QPointer<CSplineEditorDialog> s_pDialog;
    return s_pDialog;
}
} // namespace

CSplineEditorDialog::CSplineEditorDialog(QWidget* pParent) : CClickAwayDialog(pParent) {}

CSplineEditorDialog::~CSplineEditorDialog()
{
    delete m_pWindTimer;
    delete m_pUi;
}

CSplineEditorDialog* CSplineEditorDialog::Create(QWidget* pParent, const QSurfaceFormat& format)
{
    auto* pDialog = new CSplineEditorDialog(pParent);
    pDialog->m_pUi = new SSplineEditorForm;
    SSplineEditorForm& ui = *pDialog->m_pUi;
    pDialog->setObjectName(QStringLiteral("SplineEditorDialog"));
    pDialog->resize(597, 356);

    ui.verticalLayout_2 = new QVBoxLayout(pDialog);
    ui.verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    ui.verticalLayout_2->setSpacing(4);
    ui.verticalLayout_2->setContentsMargins(4, 4, 4, 4);
    ui.groupBox = new QGroupBox(pDialog);
    ui.groupBox->setObjectName(QStringLiteral("groupBox"));
    ui.verticalLayout = new QVBoxLayout(ui.groupBox);
    ui.verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    ui.verticalLayout->setSpacing(4);
    ui.verticalLayout->setContentsMargins(4, 4, 4, 4);
    ui.horizontalLayout_2 = new QHBoxLayout;
    ui.horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    ui.horizontalLayout_2->setSpacing(4);

    ui.m_pParentLabel = new QPushButton(ui.groupBox);
    ui.m_pParentLabel->setObjectName(QStringLiteral("m_pParentLabel"));
    ui.horizontalLayout_2->addWidget(ui.m_pParentLabel);
    ui.m_pwParent = new CNoWheelComboBox(ui.groupBox);
    ui.m_pwParent->setObjectName(QStringLiteral("m_pwParent"));
    ui.m_pwParent->setFocusPolicy(Qt::StrongFocus);
    ui.m_pwParent->setMaxVisibleItems(100);
    ui.m_pwParent->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    ui.m_pwParent->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    ui.horizontalLayout_2->addWidget(ui.m_pwParent, 1);
    ui.horizontalLayout_2->addItem(new QSpacerItem(10, 10, QSizePolicy::Expanding, QSizePolicy::Minimum));
    ui.horizontalLayout_2->setStretch(2, 1);
    ui.m_pPreset = new CMenuButton(ui.groupBox);
    ui.m_pPreset->setObjectName(QStringLiteral("m_pPreset"));
    ui.horizontalLayout_2->addWidget(ui.m_pPreset);
    ui.m_pDraw = new QPushButton(ui.groupBox);
    ui.m_pDraw->setObjectName(QStringLiteral("m_pDraw"));
    ui.m_pDraw->setCheckable(true);
    ui.horizontalLayout_2->addWidget(ui.m_pDraw);
    ui.horizontalLayout_2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    ui.m_pwStyle = new QComboBox(ui.groupBox);
    ui.m_pwStyle->setObjectName(QStringLiteral("m_pwStyle"));
    ui.horizontalLayout_2->addWidget(ui.m_pwStyle);
    ui.horizontalLayout_2->addItem(new QSpacerItem(10, 10, QSizePolicy::Expanding, QSizePolicy::Minimum));
    ui.horizontalLayout_2->setStretch(7, 1);
    ui.label_3 = new QLabel(ui.groupBox);
    ui.label_3->setObjectName(QStringLiteral("label_3"));
    ui.horizontalLayout_2->addWidget(ui.label_3);
    ui.m_pwX = MakeXYField(ui.groupBox, "m_pwX");
    ui.horizontalLayout_2->addWidget(ui.m_pwX);
    ui.label_4 = new QLabel(ui.groupBox);
    ui.label_4->setObjectName(QStringLiteral("label_4"));
    ui.horizontalLayout_2->addWidget(ui.label_4);
    ui.m_pwY = MakeXYField(ui.groupBox, "m_pwY");
    ui.horizontalLayout_2->addWidget(ui.m_pwY);

    ui.m_pwEditor = new CBezierSplineEditor(ui.groupBox);
    ui.m_pwEditor->setObjectName(QStringLiteral("m_pwEditor"));
    ui.m_pwEditor->setFormat(format);
    ui.m_pwEditor->setFocusPolicy(Qt::StrongFocus);
    ui.m_pwEditor->setMouseTracking(true);
    ui.m_pwEditor->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    ui.m_pwEditor->setMinimumSize(100, 100);
    ui.verticalLayout->addLayout(ui.horizontalLayout_2);
    ui.verticalLayout->addWidget(ui.m_pwEditor, 1);
    ui.verticalLayout_2->addWidget(ui.groupBox);

    pDialog->setWindowTitle(QStringLiteral("Form"));
    ui.groupBox->setTitle(QString());
    ui.m_pParentLabel->setText(QString());
    ui.m_pwParent->setToolTip(QStringLiteral("Parent level"));
    ui.m_pPreset->setText(QStringLiteral("Preset"));
    ui.m_pDraw->setText(QStringLiteral("Draw"));
    ui.m_pwStyle->addItem(QStringLiteral("Relative"));
    ui.m_pwStyle->addItem(QStringLiteral("Absolute"));
    ui.label_3->setText(QStringLiteral(" X"));
    ui.label_4->setText(QStringLiteral(" Y"));
    pDialog->hide();
    pDialog->setFocusPolicy(Qt::StrongFocus);

    const QString strIconFolder = QStringLiteral("Property Bar");
    // The light tint of the dark look; on light buttons the icons take the buttons' text colour, as every tinted
    // icon of the program does, so that they stay visible.
    const QColor colIcon(Qt::transparent);
    ui.m_pParentLabel->setIcon(MakeSvgIcon(QStringLiteral("parent-list"), colIcon, strIconFolder));
    ui.m_pParentLabel->setObjectName(QStringLiteral("parenticon"));
    ui.m_pPreset->setIcon(MakeSvgIcon(QStringLiteral("chart-line"), colIcon, strIconFolder));
    ui.m_pDraw->setIcon(MakeSvgIcon(QStringLiteral("pencil"), colIcon, strIconFolder));
    ui.m_pwEditor->m_pDialog = pDialog;
    ui.m_pDraw->setDefault(false);
    ui.m_pDraw->setAutoDefault(false);

    connect(ui.m_pwParent, SIGNAL(currentIndexChanged(int)), pDialog, SLOT(Parent(int)));
    connect(ui.m_pPreset, SIGNAL(clicked()), pDialog, SLOT(Preset()));
    for (CDoubleSpinBox* pField : {ui.m_pwX, ui.m_pwY})
    {
        connect(pField, SIGNAL(editingFinished()), pDialog, SLOT(XYEditingFinished()));
        connect(pField, SIGNAL(StartSpin()), pDialog, SLOT(XYStartScroll()));
        connect(pField, SIGNAL(valueChanged(double)), pDialog, SLOT(XYValueChanged(double)));
        connect(pField, SIGNAL(EndSpin()), pDialog, SLOT(EndScroll()));
    }
    connect(ui.m_pDraw, SIGNAL(toggled(bool)), pDialog, SLOT(ToggledDraw(bool)));
    connect(ui.m_pwStyle, SIGNAL(currentIndexChanged(int)), pDialog, SLOT(Style(int)));
    pDialog->m_bUpdating = false;
    return pDialog;
}

std::vector<const char*> CSplineEditorDialog::PresetMenuTexts()
{
    return {std::begin(c_aszPresetMenu), std::end(c_aszPresetMenu)};
}

OxaBezierSpline* CSplineEditorDialog::OpenCurve(CSplineProperty& property)
{
    if (m_bProfile)
    {
        property.AllocateProfileSpline();
        return property.GetProfileSpline();
    }
    const int nLevel = std::max(m_pUi->m_pwEditor->m_nLevel, 0);
    property.ResizeParentSplines(nLevel + 1);
    return &property.m_vecParentSplines[static_cast<size_t>(nLevel)];
}

void CSplineEditorDialog::Open(const std::vector<CSplineProperty*>& vecProperties, int nKind, const QPoint& ptAt,
                               float fRangeEnd)
{
    if (m_bUpdating || m_pUi == nullptr)
        return;
    SSplineEditorForm& ui = *m_pUi;
    CBezierSplineEditor& editor = *ui.m_pwEditor;
    if (m_pWindTimer != nullptr)
        m_pWindTimer->stop();
    m_bShowWind = false;
    m_bUpdating = true;
    m_fRangeStart = 0.0f;
    // A range without width would divide the X field by zero: it is taken as the unit range.
    m_fRangeEnd = std::isfinite(fRangeEnd) && fRangeEnd != 0.0f ? fRangeEnd : 1.0f;

    // The caller's order decides the reference, so it does not hang on where the objects lie in memory.
    std::vector<CSplineProperty*> vecOpen;
    for (CSplineProperty* pProperty : vecProperties)
        if (pProperty != nullptr && std::find(vecOpen.begin(), vecOpen.end(), pProperty) == vecOpen.end())
            vecOpen.push_back(pProperty);
    size_t nLevels = 0;
    for (CSplineProperty* pProperty : vecOpen)
        nLevels = std::max(nLevels, pProperty->m_vecParentSplines.size());
    for (CSplineProperty* pProperty : vecOpen)
        if (pProperty->m_vecParentSplines.size() < nLevels)
            pProperty->ResizeParentSplines(static_cast<int>(nLevels));

    int nOffered = 1;
    std::vector<std::string> vecNames;
    std::vector<bool> vecCustom;
    if (vecOpen.size() == 1)
    {
        CSplineProperty& only = *vecOpen.front();
        if (CGenerator* pGenerator = LiveGenerator(only))
        {
            std::vector<CGenerator*> vecAbove = GeneratorsAbove(*pGenerator);
            if (only.HasOption(CSplineProperty::eOptionParentLevelShift) && !vecAbove.empty())
                vecAbove.erase(vecAbove.begin());
            for (size_t i = 0; i < vecAbove.size(); ++i)
            {
                vecNames.push_back(vecAbove[i]->GetName());
                vecCustom.push_back(i < only.m_vecParentSplines.size() &&
                                    !CSplineProperty::IsFlatDefaultCurve(only.m_vecParentSplines[i]));
            }
            nOffered = std::max(1, static_cast<int>(vecAbove.size()));
        }
    }
    else if (vecOpen.size() > 1)
    {
        for (CSplineProperty* pProperty : vecOpen)
            if (CGenerator* pGenerator = LiveGenerator(*pProperty))
                nOffered = std::max(nOffered, static_cast<int>(GeneratorsAbove(*pGenerator).size()));
    }

    CTreeModel* pModel = vecOpen.empty() ? nullptr : OwnerModel(*vecOpen.front());
    editor.m_fResolution = pModel != nullptr ? pModel->m_fResolution : 0.0f;
    m_bProfile = nKind != 1;

    QWidget* const apControls[] = {ui.m_pwParent, ui.m_pPreset, ui.m_pwX,  ui.m_pwY,  ui.m_pwEditor,
                                   ui.m_pParentLabel, ui.label_3, ui.label_4, ui.m_pDraw, ui.m_pwStyle};
    int nLevel = 0;
    CSplineProperty* pReference = vecOpen.empty() ? nullptr : vecOpen.front();
    if (pReference != nullptr)
    {
        for (QWidget* pControl : apControls)
            pControl->setEnabled(true);
        const bool bParents = pReference->HasOption(CSplineProperty::eOptionHasParentCurves);
        const bool bProfileCurve = pReference->HasOption(CSplineProperty::eOptionHasProfile);
        if (bParents || bProfileCurve)
        {
            if (bParents)
            {
                // A property without a profile curve opens its parent-level curves.
                if (m_bProfile && !bProfileCurve)
                    m_bProfile = false;
                pReference->FindFirstCustomParentSpline(nLevel, CountGeneratorsAbove(*pReference));
            }
            else
                m_bProfile = true;
            const bool bSameShowing = m_pLastProperty == pReference && m_bLastProfile == m_bProfile;
            editor.m_pProperty = pReference;
            editor.m_vecRecords.clear();
            editor.m_bProfile = m_bProfile;
            editor.m_bParentLevelShift = pReference->HasOption(CSplineProperty::eOptionParentLevelShift);
            editor.m_nLevel = nLevel;
            editor.LoadSpline();
            if (!bSameShowing)
                FitView();
        }
        else
        {
            editor.m_pProperty = nullptr;
            editor.m_vecRecords.clear();
            editor.LoadSpline();
            FitView();
        }
    }
    else
    {
        editor.m_pProperty = nullptr;
        editor.m_vecRecords.clear();
        editor.m_bProfile = false;
        editor.m_bParentLevelShift = false;
        editor.LoadSpline();
        FitView();
        for (QWidget* pControl : apControls)
            pControl->setEnabled(false);
    }
    m_pLastProperty = editor.m_pProperty;
    m_bLastProfile = m_bProfile;
    m_setProperties = vecOpen;
    editor.update();

    QString strTitle = QStringLiteral("Curve");
    if (pReference != nullptr)
    {
        if (vecOpen.size() >= 2)
            strTitle += QStringLiteral(" - (%1 selected)").arg(vecOpen.size());
        else
        {
            OxaPropertyContainer* pOwner = LiveOwner(*pReference);
            strTitle += QStringLiteral(" - ") +
                        QString::fromStdString(pOwner != nullptr ? pOwner->GetName() : std::string()) +
                        QLatin1Char('.') + QString::fromStdString(pReference->GetName());
        }
        if (!m_bProfile)
            strTitle += QStringLiteral(".Parent");
        else if (pReference->HasOption(CSplineProperty::eOptionProfileIsDistribution))
            strTitle += QStringLiteral(".Distribution");
        else
            strTitle += QStringLiteral(".Profile");
        m_bShowWind = pReference->HasOption(CSplineProperty::eOptionStrengthAxis);
        if (editor.m_pProperty != nullptr)
        {
            // Only the button's state: the curves keep their mode.
            const QSignalBlocker blocker(ui.m_pDraw);
            ui.m_pDraw->setChecked(OpenCurve(*pReference)->IsDrawnMode());
        }
    }
    setWindowTitle(strTitle);

    ui.m_pwParent->clear();
    if (pReference != nullptr && !m_bProfile && pReference->HasOption(CSplineProperty::eOptionCompoundParentCurves))
    {
        ui.m_pwParent->setEnabled(true);
        ui.m_pParentLabel->setEnabled(true);
        ui.m_pwStyle->setEnabled(true);
        for (int i = 1; i <= nOffered; ++i)
        {
            const size_t n = static_cast<size_t>(i - 1);
            if (n < vecNames.size())
                ui.m_pwParent->addItem(QString::asprintf(vecCustom[n] ? "%d - %s*" : "%d - %s ", i, vecNames[n].c_str()));
            else
                ui.m_pwParent->addItem(QString::asprintf("  %d", i));
        }
        if (nLevel >= 0 && nLevel < nOffered)
            ui.m_pwParent->setCurrentIndex(nLevel);
        ui.m_pwStyle->setCurrentIndex(pReference->HasOption(CSplineProperty::eOptionRelative) ? 0 : 1);
    }
    else
    {
        ui.m_pwParent->setEnabled(false);
        ui.m_pParentLabel->setEnabled(false);
        ui.m_pwStyle->setEnabled(false);
    }
    m_bUpdating = false;
    editor.m_bReadOnly = false;

    move(ptAt);
    KeepWidgetOnScreen(this);
    m_bUpdating = true;
    ui.m_pwX->setEnabled(false);
    ui.m_pwY->setEnabled(false);
    ui.m_pwX->setValue(m_fRangeStart);
    ui.m_pwY->setValue(0.0);
    m_bUpdating = false;
    showNormal();
    // Showing lays out the title band, which makes the dialog taller: the margin is kept for the shown size.
    KeepWidgetOnScreen(this);
    raise();
    activateWindow();
    setFocus();
    if (m_bShowWind)
    {
        if (m_pWindTimer == nullptr)
        {
            m_pWindTimer = new QTimer(this);
            connect(m_pWindTimer, SIGNAL(timeout()), this, SLOT(UpdateWindStrength()));
        }
        m_pWindTimer->start(c_nWindRepaintMs);
    }
}

void CSplineEditorDialog::FitView()
{
    CBezierSplineEditor& editor = *m_pUi->m_pwEditor;
    editor.m_fViewLeft = -0.112f;
    editor.m_fViewRight = 1.112f;
    float b = 99.99f;
    float t = -99.99f;
    bool bAny = false;
    for (const CBezierSplineEditor::SPointRecord& record : editor.m_vecRecords)
    {
        if (record.m_bUnitX && (record.m_vecPosition.x < 0.0f || record.m_vecPosition.x > 1.0f))
            continue;
        if (!bAny)
        {
            b = record.m_vecPosition.y - 0.01f;
            t = record.m_vecPosition.y + 0.01f;
            bAny = true;
        }
        b = std::min(b, record.m_vecPosition.y - 0.01f);
        t = std::max(t, record.m_vecPosition.y + 0.01f);
    }
    const float fBottom = std::min(b, 0.0f);
    const float fTop = std::max(t, 1.0f);
    const float m = (fTop - fBottom) / 10.0f;
    editor.m_fViewBottom = fBottom - m;
    editor.m_fViewTop = fTop + m;
}

void CSplineEditorDialog::RecordCurveEditUndo()
{
    if (m_bUpdating)
        return;
    for (CSplineProperty* pProperty : m_setProperties)
        g_pSysApp->SaveUndoState(LiveOwner(*pProperty), "curve edit", false);
}

void CSplineEditorDialog::ApplyEditedCurve(bool bCustom)
{
    g_pSysApp->ReleaseSubdivisionHold();
    CSplineProperty* pReference = m_setProperties.empty() ? nullptr : m_setProperties.front();
    if (pReference != nullptr && g_pSysApp->MouseAction(0))
        if (CTreeModel* pModel = OwnerModel(*pReference); pModel != nullptr && pModel->m_bDeferredRedraw)
            return; // the call after the release copies the curve
    if (m_setProperties.size() >= 2)
    {
        const OxaBezierSpline edited = *OpenCurve(*pReference);
        for (size_t i = 1; i < m_setProperties.size(); ++i)
            *OpenCurve(*m_setProperties[i]) = edited;
    }
    NotifyAll();
    MarkLevelCustom(bCustom);
    if (pReference != nullptr)
    {
        const QSignalBlocker blocker(m_pUi->m_pDraw);
        m_pUi->m_pDraw->setChecked(OpenCurve(*pReference)->IsDrawnMode());
    }
    g_pSysApp->RequestRedrawAll();
    g_pSysApp->RefreshPropertyBar(false, false);
}

void CSplineEditorDialog::NotifyAll()
{
    // A copy: an owner's update may ask for a pane rebuild, which makes the dialog forget its list (the
    // properties themselves live on).
    const std::vector<CSplineProperty*> vecProperties = m_setProperties;
    for (CSplineProperty* pProperty : vecProperties)
        pProperty->NotifyValuesChanged();
    for (CSplineProperty* pProperty : vecProperties)
        pProperty->GetFloat(); // runs the owner's pending update
}

void CSplineEditorDialog::MarkLevelCustom(bool bCustom)
{
    if (m_bProfile)
        return;
    const int nLevel = m_pUi->m_pwEditor->m_nLevel;
    QString strText = m_pUi->m_pwParent->itemText(nLevel);
    if (nLevel < 0 || nLevel >= m_pUi->m_pwParent->count() || strText.size() < 2)
        return;
    strText[strText.size() - 1] = bCustom ? QLatin1Char('*') : QLatin1Char(' ');
    m_pUi->m_pwParent->setItemText(nLevel, strText);
}

void CSplineEditorDialog::ShowSelectedPoint(bool bSelected, float t, float y)
{
    const bool bWasUpdating = m_bUpdating;
    m_bUpdating = true;
    m_pUi->m_pwX->setEnabled(bSelected);
    m_pUi->m_pwY->setEnabled(bSelected);
    float fStart = 0.0f;
    float fWidth = 1.0f;
    GetRange(fStart, fWidth);
    m_pUi->m_pwX->setValue(bSelected ? fStart + t * fWidth : fStart);
    m_pUi->m_pwY->setValue(bSelected ? y : 0.0f);
    m_bUpdating = bWasUpdating;
}

void CSplineEditorDialog::Forget()
{
    if (m_pWindTimer != nullptr)
        m_pWindTimer->stop();
    m_setProperties.clear();
    m_bProfile = false;
    m_pLastProperty = nullptr;
    if (m_pUi != nullptr)
    {
        m_pUi->m_pwEditor->m_pProperty = nullptr;
        m_pUi->m_pwEditor->m_vecRecords.clear();
    }
    hide();
}

void CSplineEditorDialog::GetRange(float& fStart, float& fWidth) const
{
    fWidth = m_fRangeEnd - m_fRangeStart;
    fStart = m_fRangeStart;
    // A range without width (or not finite) would divide by zero: it is taken as the unit range.
    if (!std::isfinite(fWidth) || !std::isfinite(fStart) || fWidth == 0.0f)
    {
        fStart = 0.0f;
        fWidth = 1.0f;
    }
}

float CSplineEditorDialog::CurvePosition(bool bClamp) const
{
    float fStart = 0.0f;
    float fWidth = 1.0f;
    GetRange(fStart, fWidth);
    const float t = (static_cast<float>(m_pUi->m_pwX->value()) - fStart) / fWidth;
    return bClamp ? std::clamp(t, 0.0f, 1.0f) : t;
}

void CSplineEditorDialog::MoveSelectedPointToFields(bool bClamp)
{
    if (m_bUpdating)
        return;
    const float t = CurvePosition(bClamp);
    m_bUpdating = true;
    m_pUi->m_pwEditor->SetSelectedPoint(t, static_cast<float>(m_pUi->m_pwY->value()));
    m_bUpdating = false;
    m_pUi->m_pwEditor->update();
}

void CSplineEditorDialog::XYEditingFinished()
{
    MoveSelectedPointToFields(false);
}

void CSplineEditorDialog::XYValueChanged(double)
{
    MoveSelectedPointToFields(true);
}

void CSplineEditorDialog::XYStartScroll()
{
    if (!m_bUpdating)
        RecordCurveEditUndo();
}

void CSplineEditorDialog::EndScroll() {}

void CSplineEditorDialog::Preset()
{
    if (m_bUpdating)
        return;
    QMenu menu(this);
    for (size_t i = 0, nPreset = 0; i < std::size(c_aszPresetMenu); ++i)
    {
        if (c_aszPresetMenu[i] == nullptr)
        {
            menu.addSeparator();
            continue;
        }
        menu.addAction(QString::fromLatin1(c_aszPresetMenu[i]))->setData(static_cast<int>(nPreset++));
    }
    QAction* pChosen = menu.exec(m_pUi->m_pPreset->mapToGlobal(m_pUi->m_pPreset->rect().bottomLeft()));
    if (pChosen != nullptr)
        ChoosePreset(pChosen->data().toInt());
}

void CSplineEditorDialog::ChoosePreset(int nPreset)
{
    // The properties may have been forgotten while the menu was up.
    if (m_bUpdating || m_setProperties.empty() || m_pUi->m_pwEditor->m_pProperty == nullptr)
        return;
    RecordCurveEditUndo();
    CBezierSplineEditor& editor = *m_pUi->m_pwEditor;
    editor.DeselectAll();
    const std::vector<CSplineProperty*> vecProperties = m_setProperties; // see NotifyAll
    for (CSplineProperty* pProperty : vecProperties)
    {
        OxaBezierSpline* pCurve = OpenCurve(*pProperty);
        pCurve->SetDrawMode(false);
        pCurve->SetPreset(static_cast<unsigned>(nPreset));
        pProperty->NotifyValuesChanged();
        pProperty->GetFloat();
    }
    {
        const QSignalBlocker blocker(m_pUi->m_pDraw);
        m_pUi->m_pDraw->setChecked(false);
    }
    editor.LoadSpline();
    FitView();
    editor.update();
    MarkLevelCustom(nPreset != c_nPresetFlat);
    g_pSysApp->RefreshPropertyBar(false, false);
    g_pSysApp->RequestRedrawAll();
}

void CSplineEditorDialog::Parent(int iItem)
{
    if (m_bUpdating || iItem < 0)
        return;
    for (CSplineProperty* pProperty : m_setProperties)
        pProperty->ResizeParentSplines(iItem + 1);
    CBezierSplineEditor& editor = *m_pUi->m_pwEditor;
    editor.m_nLevel = iItem;
    editor.DeselectAll();
    editor.LoadSpline();
    editor.update();
    g_pSysApp->RefreshPropertyBar(false, false);
    g_pSysApp->RequestRedrawAll();
}

void CSplineEditorDialog::UpdateWindStrength()
{
    m_pUi->m_pwEditor->repaint();
}

void CSplineEditorDialog::ToggledDraw(bool bDraw)
{
    RecordCurveEditUndo();
    for (CSplineProperty* pProperty : m_setProperties)
        OpenCurve(*pProperty)->SetDrawMode(bDraw);
    CBezierSplineEditor& editor = *m_pUi->m_pwEditor;
    editor.DeselectAll();
    editor.LoadSpline();
    FitView();
    editor.update();
}

void CSplineEditorDialog::Style(int nItem)
{
    if (m_bUpdating)
        return;
    RecordCurveEditUndo();
    const std::vector<CSplineProperty*> vecProperties = m_setProperties; // see NotifyAll
    for (CSplineProperty* pProperty : vecProperties)
    {
        pProperty->SetOption(CSplineProperty::eOptionRelative, nItem == 0);
        pProperty->NotifyValuesChanged();
        pProperty->GetFloat();
    }
    m_pUi->m_pwEditor->update();
    g_pSysApp->RefreshPropertyBar(false, false);
    g_pSysApp->RequestRedrawAll();
}

bool CSplineEditorDialog::event(QEvent* pEvent)
{
    if (pEvent->type() == QEvent::WindowDeactivate)
    {
        disconnect(this, nullptr, nullptr, nullptr);
        Forget();
    }
    return CClickAwayDialog::event(pEvent);
}

CSplineEditorDialog* GetSharedSplineEditorDialog()
{
    if (CSplineEditorDialog* pDialog = SharedDialogOverride())
        return pDialog;
    if (auto* pMainWindow = dynamic_cast<MainWindow*>(g_pSysApp))
        return pMainWindow->m_pSplineEditorDialog;
    return nullptr;
}

void SetSharedSplineEditorDialog(CSplineEditorDialog* pDialog)
{
    SharedDialogOverride() = pDialog;
}

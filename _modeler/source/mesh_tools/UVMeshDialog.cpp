/*
 * Builds the UV area editor and keeps corner values in step between the coordinate fields, the
 * preview's m_aCorners and the material's area. Edits in the form run ComputeFromUI, which copies
 * the fields into the preview; drags in the preview arrive as AreaTransformed and run UpdateUI,
 * which copies the other way. Both end in Save, which writes the area and starts the timer behind
 * UVAreaChanged. m_bUpdating blocks the form's path while code fills the fields, so the two
 * directions cannot feed each other. OpenForArea has to set the material and the index before Save
 * has an area to write to.
 */
#include <GL/glew.h>

#include "mesh_tools/UVMeshDialog.h"

#include "mesh_tools/UVMeshWidget.h"
#include "widgets/DoubleSpinBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <iterator>

namespace
{
// Index of "Box" in the items given to m_pMode. The order of those items also has to match
// c_nUVEditVertical, c_nUVEditBox and c_nUVEditFree, because ComputeFromUI hands the combo index
// to the view unchanged.
constexpr int c_nBoxMode = 1;
constexpr int c_nNotifyDelayMs = 1000;

// The parent owns the field. The range set here is only a start: ApplyClampRange replaces it with
// 0 to 1 while clamping applies.
CDoubleSpinBox* MakeCoordinate(QWidget* pParent, const char* szName)
{
    auto* pField = new CDoubleSpinBox(pParent);
    pField->setObjectName(szName);
    pField->setDecimals(3);
    pField->setRange(-100.0, 100.0);
    pField->setSingleStep(0.001);
    return pField;
}
} // namespace

CUVMeshDialog::CUVMeshDialog(QWidget* pParent) : CClickAwayDialog(pParent)
{
    setObjectName("UVMeshDialog");
    setWindowTitle("Edit UV Area");
    resize(629, 459);
    setMinimumHeight(300);
    // Return finishes an entry in a field; it must not close the editor.
    m_bCloseOnReturn = false;

    auto* pLayout = new QHBoxLayout(this);
    // The larger top margin keeps the contents six pixels below the title band.
    pLayout->setContentsMargins(6, GetTitleBandHeight() + 6, 6, 6);

    auto* pArea = new QGroupBox("Area", this);
    pArea->setObjectName("groupBox");
    auto* pAreaLayout = new QVBoxLayout(pArea);
    auto* pNameRow = new QFormLayout;
    auto* pNameLabel = new QLabel("Name", pArea);
    pNameLabel->setObjectName("label_6");
    m_pName = new QLineEdit(pArea);
    m_pName->setObjectName("m_pName");
    pNameRow->addRow(pNameLabel, m_pName);
    pAreaLayout->addLayout(pNameRow);
    static const char* const c_aszTitles[4] = {"0 Pivot", "1", "2", "3"};
    static const char* const c_aszFields[8] = {"m_pX0", "m_pY0", "m_pX1", "m_pY1", "m_pX2", "m_pY2", "m_pX3", "m_pY3"};
    // Addresses of the members, so that the loop can fill them. The order is corner * 2 + axis and
    // must agree with c_aszFields and with the table in Field: Y of corner 2 is entry 5.
    CDoubleSpinBox** aFields[8] = {&m_pX0, &m_pY0, &m_pX1, &m_pY1, &m_pX2, &m_pY2, &m_pX3, &m_pY3};
    for (int nCorner = 0; nCorner < 4; ++nCorner)
    {
        auto* pCorner = new QGroupBox(c_aszTitles[nCorner], pArea);
        pCorner->setObjectName(QString("groupBox_%1").arg(nCorner + 3));
        auto* pCornerLayout = new QFormLayout(pCorner);
        for (int nAxis = 0; nAxis < 2; ++nAxis)
        {
            auto* pLabel = new QLabel(nAxis == 0 ? "X" : "Y", pCorner);
            pLabel->setObjectName(QString("label_%1").arg(7 + nCorner * 2 + nAxis));
            CDoubleSpinBox* pField = MakeCoordinate(pCorner, c_aszFields[nCorner * 2 + nAxis]);
            *aFields[nCorner * 2 + nAxis] = pField;
            pCornerLayout->addRow(pLabel, pField);
        }
        pAreaLayout->addWidget(pCorner);
    }
    pAreaLayout->addStretch(1);
    // Stretch 0 here against 1 for the right column gives extra width to the preview.
    pLayout->addWidget(pArea, 0);

    auto* pRight = new QVBoxLayout;
    auto* pTools = new QHBoxLayout;
    auto* pModeLabel = new QLabel("Edit mode", this);
    pModeLabel->setObjectName("label");
    m_pMode = new QComboBox(this);
    m_pMode->setObjectName("m_pMode");
    m_pMode->addItems({"Vertical", "Box", "Free"});
    m_pClampLabel = new QLabel("Clamp 0-1", this);
    m_pClampLabel->setObjectName("m_pClampLabel");
    m_pClamp = new QCheckBox(this);
    m_pClamp->setObjectName("m_pClamp");
    m_pClamp->setChecked(true);
    m_pShowColor = new QRadioButton("Show color", this);
    m_pShowColor->setObjectName("m_pShowColor");
    m_pShowColor->setChecked(true);
    m_pShowOpacity = new QRadioButton("Show opacity", this);
    m_pShowOpacity->setObjectName("m_pShowOpacity");
    m_pShowAll = new QCheckBox("Show all areas", this);
    m_pShowAll->setObjectName("m_pShowAll");
    pTools->addWidget(pModeLabel);
    pTools->addWidget(m_pMode);
    pTools->addWidget(m_pClampLabel);
    pTools->addWidget(m_pClamp);
    pTools->addWidget(m_pShowColor);
    pTools->addWidget(m_pShowOpacity);
    pTools->addWidget(m_pShowAll);
    pTools->addStretch(1);
    pRight->addLayout(pTools);
    m_pwPreview = new CUVMeshWidget(this);
    pRight->addWidget(m_pwPreview, 1);
    pLayout->addLayout(pRight, 1);

    QWidget* aOrder[] = {m_pName, m_pX0, m_pY0,   m_pX1,    m_pY1,        m_pX2,         m_pY2,
                         m_pX3,   m_pY3, m_pMode, m_pClamp, m_pShowColor, m_pShowOpacity};
    for (size_t i = 1; i < std::size(aOrder); ++i)
        setTabOrder(aOrder[i - 1], aOrder[i]);

    // The check boxes and radio buttons report through clicked(), which setChecked does not send,
    // so OpenForArea can untick the clamp box without running ComputeFromUI.
    connect(m_pName, SIGNAL(editingFinished()), this, SLOT(ComputeFromUI()));
    for (CDoubleSpinBox** ppField : aFields)
        connect(*ppField, SIGNAL(valueChanged(double)), this, SLOT(ComputeFromUI(double)));
    connect(m_pMode, SIGNAL(currentIndexChanged(int)), this, SLOT(ComputeFromUI(int)));
    connect(m_pClamp, SIGNAL(clicked()), this, SLOT(ComputeFromUI()));
    connect(m_pwPreview, SIGNAL(AreaTransformed()), this, SLOT(UpdateUI()));
    connect(m_pShowColor, SIGNAL(clicked()), this, SLOT(ChangeView()));
    connect(m_pShowOpacity, SIGNAL(clicked()), this, SLOT(ChangeView()));
    connect(m_pShowAll, SIGNAL(clicked()), this, SLOT(ChangeView()));
}

// Expects a corner from 0 to 3 and an axis of 0 for X or 1 for Y; corner 3 with axis 0 gives entry
// 6, m_pX3.
CDoubleSpinBox* CUVMeshDialog::Field(int nCorner, int nAxis) const
{
    CDoubleSpinBox* const aFields[8] = {m_pX0, m_pY0, m_pX1, m_pY1, m_pX2, m_pY2, m_pX3, m_pY3};
    return aFields[nCorner * 2 + nAxis];
}

// A ticked but disabled box does not count. ComputeFromUI disables it in Box mode, so the tick
// survives until another mode is chosen.
bool CUVMeshDialog::IsClampApplied() const
{
    return m_pClamp->isEnabled() && m_pClamp->isChecked();
}

// The timer does not exist before the first Save, hence the null test.
bool CUVMeshDialog::IsNotifyPending() const
{
    return m_pNotifyTimer != nullptr && m_pNotifyTimer->isActive();
}

// Narrowing the range can change a field's value and so send valueChanged, which is why both
// callers hold m_bUpdating while this runs.
void CUVMeshDialog::ApplyClampRange()
{
    const bool bClamp = IsClampApplied();
    for (int nCorner = 0; nCorner < 4; ++nCorner)
        for (int nAxis = 0; nAxis < 2; ++nAxis)
            Field(nCorner, nAxis)->setRange(bClamp ? 0.0 : -100.0, bClamp ? 1.0 : 100.0);
}

void CUVMeshDialog::UpdateUI()
{
    // Without the flag the first setValue would run ComputeFromUI, which would copy the fields
    // still holding old values over the preview's new corners.
    m_bUpdating = true;
    for (int nCorner = 0; nCorner < 4; ++nCorner)
        Field(nCorner, 0)->setValue(m_pwPreview->m_aCorners[static_cast<size_t>(nCorner)].x);
    for (int nCorner = 0; nCorner < 4; ++nCorner)
        Field(nCorner, 1)->setValue(m_pwPreview->m_aCorners[static_cast<size_t>(nCorner)].y);
    m_bUpdating = false;
    // Save takes the corners from the preview, so a dragged position is stored as it is and not
    // cut to the fields' three decimals.
    Save();
}

void CUVMeshDialog::ComputeFromUI()
{
    if (m_bUpdating)
        return;
    const bool bBox = m_pMode->currentIndex() == c_nBoxMode;
    // The enabled state has to be set before ApplyClampRange, because IsClampApplied reads it.
    // Entering Box mode therefore widens the fields to -100 to 100 even with the box ticked.
    m_pClamp->setEnabled(!bBox);
    m_pClampLabel->setEnabled(!bBox);
    // A narrower range clamps the fields' values, which re-enters here: the values are read once it is set.
    m_bUpdating = true;
    ApplyClampRange();
    m_bUpdating = false;
    for (int nCorner = 0; nCorner < 4; ++nCorner)
        m_pwPreview->m_aCorners[static_cast<size_t>(nCorner)] = OxaVec3(
            static_cast<float>(Field(nCorner, 0)->value()), static_cast<float>(Field(nCorner, 1)->value()), 0.0f);
    // The view keeps its own copies of the mode and the clamp state, and UVMeshMove reads those,
    // so they are refreshed with each edit.
    m_pwPreview->m_nEditMode = m_pMode->currentIndex();
    m_pwPreview->m_bClamp = IsClampApplied();
    m_pwPreview->update();
    Save();
}

// The signal's value is not needed, as all fields are read again; the int overload works the same
// way.
void CUVMeshDialog::ComputeFromUI(double)
{
    ComputeFromUI();
}

void CUVMeshDialog::ComputeFromUI(int)
{
    ComputeFromUI();
}

void CUVMeshDialog::Save()
{
    // The index is tested at each call because the material's list of areas may have changed size
    // since the opening.
    if (m_pMaterial != nullptr && m_nAreaIndex >= 0 && m_nAreaIndex < static_cast<int>(m_pMaterial->UVAreas.size()))
    {
        SUVArea& sArea = m_pMaterial->UVAreas[static_cast<size_t>(m_nAreaIndex)];
        sArea.Name = m_pName->text().toUtf8().toStdString();
        const std::array<OxaVec3, 4>& aCorners = m_pwPreview->m_aCorners;
        sArea.Corner0X = aCorners[0].x;
        sArea.Corner0Y = aCorners[0].y;
        sArea.Corner1X = aCorners[1].x;
        sArea.Corner1Y = aCorners[1].y;
        sArea.Corner2X = aCorners[2].x;
        sArea.Corner2Y = aCorners[2].y;
        sArea.Corner3X = aCorners[3].x;
        sArea.Corner3Y = aCorners[3].y;
    }
    // Created at the first Save and owned by the dialog.
    if (m_pNotifyTimer == nullptr)
    {
        m_pNotifyTimer = new QTimer(this);
        m_pNotifyTimer->setSingleShot(true);
        m_pNotifyTimer->setInterval(c_nNotifyDelayMs);
        connect(m_pNotifyTimer, SIGNAL(timeout()), this, SLOT(EmitTimer()));
    }
    // Not restarted: a burst of changes gives one notice, one second after its first change.
    if (!m_pNotifyTimer->isActive())
        m_pNotifyTimer->start();
}

void CUVMeshDialog::EmitTimer()
{
    // The flag is cleared before the signal goes out, so a slot that opens another area keeps the
    // true that OpenForArea sets.
    const bool bSaveForUndo = m_bSaveForUndo;
    m_bSaveForUndo = false;
    emit UVAreaChanged(bSaveForUndo);
    m_pwPreview->update();
}

bool CUVMeshDialog::event(QEvent* pEvent)
{
    // The dialog is about to close: the pane must hear of the edits before it does.
    if (pEvent->type() == QEvent::WindowDeactivate && m_bCloseOnDeactivate && !m_bRunsExec && IsNotifyPending())
    {
        // Stopped first, or the same edits would be announced a second time when the delay runs
        // out.
        m_pNotifyTimer->stop();
        EmitTimer();
    }
    return CClickAwayDialog::event(pEvent);
}

void CUVMeshDialog::ChangeView()
{
    m_pwPreview->SetMaterial(m_pMaterial);
    m_pwPreview->m_bShowOpacity = m_pShowOpacity->isChecked();
    // The view takes an index of 0 or more as the request to draw the other areas, and leaves this
    // one out of them.
    m_pwPreview->m_nHighlightArea = m_pShowAll->isChecked() ? m_nAreaIndex : -1;
    m_pwPreview->update();
}

void CUVMeshDialog::OpenForArea(CAssets* pAssets, CAssets::SMaterial* pMaterial, int nAreaIndex)
{
    if (pMaterial == nullptr || nAreaIndex < 0 || nAreaIndex >= static_cast<int>(pMaterial->UVAreas.size()))
        return;
    // Holds back ComputeFromUI while the range changes below; otherwise it would write the
    // previous area's field values into the newly chosen area.
    m_bUpdating = true;
    m_pAssets = pAssets;
    m_pMaterial = pMaterial;
    m_nAreaIndex = nAreaIndex;
    // Needs the material and the index assigned above.
    ChangeView();

    const SUVArea& sArea = pMaterial->UVAreas[static_cast<size_t>(nAreaIndex)];
    m_pwPreview->m_aCorners = {
        OxaVec3(sArea.Corner0X, sArea.Corner0Y, 0.0f), OxaVec3(sArea.Corner1X, sArea.Corner1Y, 0.0f),
        OxaVec3(sArea.Corner2X, sArea.Corner2Y, 0.0f), OxaVec3(sArea.Corner3X, sArea.Corner3Y, 0.0f)};
    // The name must be in its field before UpdateUI, since Save reads it from there and would
    // otherwise give this area the previous one's name.
    m_pName->setText(QString::fromUtf8(sArea.Name.c_str()));
    const float afCoordinates[8] = {sArea.Corner0X, sArea.Corner0Y, sArea.Corner1X, sArea.Corner1Y,
                                    sArea.Corner2X, sArea.Corner2Y, sArea.Corner3X, sArea.Corner3Y};
    // An area reaching outside the map keeps its corners: clamping would pull them in.
    if (std::any_of(std::begin(afCoordinates), std::end(afCoordinates), [](float f) { return f < 0.0f || f > 1.0f; }))
        m_pClamp->setChecked(false);
    // The range comes before the values: with a range of 0 to 1 left from the last area, a corner
    // at 1.5 would show as 1.
    ApplyClampRange();

    // Save starts the timer in here, but its timeout can only arrive through the event loop, so
    // setting m_bSaveForUndo afterwards is early enough.
    UpdateUI();
    m_bUpdating = false;
    m_bSaveForUndo = true;

    showNormal();
    raise();
    activateWindow();
    setFocus();
    m_pwPreview->m_nEditMode = m_pMode->currentIndex();
    m_pwPreview->m_bClamp = IsClampApplied();
    m_pwPreview->m_fZoom = 1.0f;
    // A zoom change still waiting for a paint would otherwise be added to the reset zoom.
    m_pwPreview->m_fZoomChange = 0.0f;
    m_pwPreview->m_vecPan = OxaVec2(0.0f, 0.0f);
    m_pwPreview->update();
}

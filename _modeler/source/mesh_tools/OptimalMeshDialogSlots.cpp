// The cut-out editor's slots: tool switching, the point, anchor, straighten and paint commands with their menus, the
// material and display choices, the level previews, loading and saving a level, and closing.
#include "mesh_tools/AutoGenerationDialog.h"
#include "mesh_tools/CutoutPaintMask.h"
#include "mesh_tools/CutoutSlots.h"
#include "mesh_tools/CutoutStraighten.h"
#include "mesh_tools/OpenGLPreview.h"
#include "mesh_tools/OptimalMeshDialog.h"
#include "mesh_tools/OptimalMeshWidget.h"
#include "property_pane/MiniColorDialog.h"
#include "property_pane/Sliders.h"
#include "property_pane/SmallInputWidgets.h"
#include "tool_dialogs/MessageBox.h"
#include "widgets/ColorButton.h"
#include "widgets/MenuButton.h"
#include "widgets/MessageBoxFlags.h"
#include "oxacommon/OxaSysApp.h"

#include <QCheckBox>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace
{
    uint32_t PackColor(int nRed, int nGreen, int nBlue, int nAlpha)
    {
        return uint32_t(nRed) | (uint32_t(nGreen) << 8) | (uint32_t(nBlue) << 16) | (uint32_t(nAlpha) << 24);
    }
} // namespace

COptimalMeshDialog::~COptimalMeshDialog() = default;

int COptimalMeshDialog::exec()
{
    m_pwPreview->m_sState.m_bModified = false;
    setModal(true);
    setFocus();
    return CClickAwayDialog::exec();
}

void COptimalMeshDialog::showEvent(QShowEvent* pEvent)
{
    CClickAwayDialog::showEvent(pEvent);
    // The side panes start 200 pixels wide once the splitter has its real width; the view takes the rest (sizes
    // that do not add up to the width would be scaled, widening the side panes with the view).
    if (!m_bSplitterSized)
    {
        m_bSplitterSized = true;
        const int nHandles = m_pSplitter->handleWidth() * (m_pSplitter->count() - 1);
        m_pSplitter->setSizes({200, m_pSplitter->width() - nHandles - 400, 200});
    }
    m_bLoadedAfterShow = false;
    QTimer::singleShot(100, this, &COptimalMeshDialog::LoadHighAfterShow);
}

void COptimalMeshDialog::LoadHighAfterShow()
{
    // Points generated for an empty High level would be lost to its default outline: they stay in the view while
    // every other field loads.
    if (!isVisible())
        return;
    const bool bKeepPoints = m_pMesh != nullptr && !m_pMesh->Lods.empty() && m_pMesh->Lods[0].Vertices.empty();
    SCutoutEditorState& state = m_pwPreview->m_sState;
    const std::vector<OxaVec3> vecPoints = state.m_vecPoints;
    m_pLoadHigh->click();
    if (bKeepPoints && !vecPoints.empty())
    {
        state.m_vecPoints = vecPoints;
        state.m_vecSelectedPoints.assign(vecPoints.size(), false);
        state.m_nActivePoint = -1;
        UpdateMesh();
    }
    m_bLoadedAfterShow = true;
}

bool COptimalMeshDialog::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pEvent->type() != QEvent::KeyPress)
        return CClickAwayDialog::eventFilter(pWatched, pEvent);
    const int nKey = static_cast<QKeyEvent*>(pEvent)->key();
    if (nKey == Qt::Key_Space || nKey == Qt::Key_Tab)
    {
        switch (m_pwPreview->m_sState.m_eMode)
        {
            case 2:
                m_pSelectMove->click();
                break;
            case 1:
                m_pRemovePoints->click();
                break;
            case 3:
                m_pAddPoints->click();
                break;
            case 6:
                m_pRemoveAnchors->click();
                break;
            case 7:
                m_pAddAnchors->click();
                break;
            default:
                break;
        }
        return true;
    }
    // The view passes Escape on to the dialog, which closes once.
    if (nKey == Qt::Key_Escape && pWatched == this)
        Done();
    return CClickAwayDialog::eventFilter(pWatched, pEvent);
}

void COptimalMeshDialog::ClearSelection()
{
    SCutoutEditorState& state = m_pwPreview->m_sState;
    state.m_bDragging = false;
    state.m_bDragAnchor = false;
    state.m_nActivePoint = -1;
    state.m_nActiveAnchor = -1;
}

void COptimalMeshDialog::EmitPivotMoved()
{
    emit m_pwPreview->PivotMoved();
}

void COptimalMeshDialog::SwitchMode(int nMode, bool bColorChanged)
{
    SCutoutEditorState& state = m_pwPreview->m_sState;
    if ((nMode == 0) != (state.m_eMode == 0))
        m_pwPreview->ResetNavigation();
    ClearSelection();
    state.m_eMode = nMode;
    if (bColorChanged)
        state.m_bColorChanged = true;
    m_pwPreview->update();
}

void COptimalMeshDialog::IntChanged(int)
{
    if (m_bBlockUpdates)
        return;
    UpdateMesh();
    m_pwPreview->m_sState.m_bModified = true;
}

// The spin boxes and the other edits rebuild as the sliders do.
void COptimalMeshDialog::SpinnerChange()
{
    IntChanged(0);
}

void COptimalMeshDialog::AngleChanged(int)
{
    SCutoutEditorState& state = m_pwPreview->m_sState;
    if (std::isnan(state.m_fAngle))
        state.m_fAngle = 0.0f;
    state.m_fAngle += float(m_pwThumbWheel->GetStepCount()) * -0.005f;
    UpdateMesh();
    state.m_bModified = true;
}

void COptimalMeshDialog::ResetRotate()
{
    m_pwThumbWheel->PutToRest();
    m_pwThumbWheel->SetPixelsPerStep(2);
    m_pwPreview->m_sState.m_fAngle = 0.0f;
    UpdateMesh();
    m_pwPreview->m_sState.m_bModified = true;
}

void COptimalMeshDialog::Other()
{
    IntChanged(0);
}

void COptimalMeshDialog::ModeChange()
{
    QObject* pSender = sender();
    struct SModeButton
    {
            QAbstractButton* m_pButton;
            int m_nMode;
            bool m_bColorChanged;
    };
    const SModeButton aButtons[] = {{m_pStraighten, 0, false}, {m_pSelectMove, 1, false}, {m_pAddPoints, 2, false},
                                    {m_pRemovePoints, 3, false}, {m_pAddMask, 4, false},  {m_pAddAnchors, 6, false},
                                    {m_pRemoveAnchors, 7, false}, {m_pPaint, 8, true},    {m_pLayer, 9, true}};
    for (const SModeButton& button : aButtons)
    {
        if (button.m_pButton == pSender)
        {
            button.m_pButton->setChecked(true);
            SwitchMode(button.m_nMode, button.m_bColorChanged);
        }
        else
            button.m_pButton->setChecked(false);
    }
    const bool bColor = m_pPaint->isChecked();
    const bool bMask = m_pAddMask->isChecked();
    const bool bSection = m_pLayer->isChecked();
    const bool bPainting = bColor || bMask || bSection;
    m_pPaintColor->setVisible(bColor);
    m_pMark->setVisible(!bColor);
    m_pErase->setVisible(!bColor);
    m_pMark->setEnabled(bPainting);
    m_pErase->setEnabled(bPainting);
    m_pResetColor->setEnabled(bPainting);
    const bool bSized = bPainting || m_pRemovePoints->isChecked() || m_pRemoveAnchors->isChecked();
    for (QWidget* pWidget : {static_cast<QWidget*>(m_pPaintSize), static_cast<QWidget*>(m_pPaintSizeLabel),
                             static_cast<QWidget*>(m_pPaintSizeType), static_cast<QWidget*>(m_pPaintSizeTypeLabel)})
        pWidget->setEnabled(bSized);
    const bool bFalloff = bColor || bSection;
    for (QWidget* pWidget : {static_cast<QWidget*>(m_pPaintFalloff), static_cast<QWidget*>(m_pPaintFalloffLabel),
                             static_cast<QWidget*>(m_pUsePaintThreshold), static_cast<QWidget*>(m_pPaintThreshold),
                             static_cast<QWidget*>(m_pPaintThresholdLabel)})
        pWidget->setEnabled(bFalloff);
    MaskChange();
    UpdatePreviews();
}

void COptimalMeshDialog::MaskChange()
{
    SCutoutEditorState& state = m_pwPreview->m_sState;
    if (m_pAddMask->isChecked())
    {
        if (state.m_eMode == 0)
            m_pwPreview->ResetNavigation();
        ClearSelection();
        state.m_eMode = m_pMark->isChecked() ? 4 : 5;
    }
    else if (m_pLayer->isChecked())
        state.m_uiPaintColor = m_pMark->isChecked() ? PackColor(255, 127, 127, 255) : PackColor(0, 0, 0, 255);
    else if (m_pPaint->isChecked())
    {
        const QColor color = m_pPaintColor->GetColor();
        state.m_uiPaintColor = PackColor(color.red(), color.green(), color.blue(), color.alpha());
    }
    else
        return;
    m_pwPreview->update();
}

void COptimalMeshDialog::ResetPoints()
{
    ClearSelection();
    m_pwPreview->m_sState.ResetPoints();
    m_pwPreview->update();
    EmitPivotMoved();
    m_pAddPoints->click();
}

void COptimalMeshDialog::ResetMask()
{
    SCutoutEditorState& state = m_pwPreview->m_sState;
    std::fill(state.m_vecMask.begin(), state.m_vecMask.end(), true);
    state.m_bMaskChanged = true;
    m_pwPreview->update();
    EmitPivotMoved();
}

void COptimalMeshDialog::ColorClicked()
{
    m_pColorDialog->Open("", m_pPaintColor->GetColor(), this, SLOT(ColorChanged(QColor)),
                         m_pPaintColor->mapToGlobal(m_pPaintColor->rect().bottomLeft()));
}

void COptimalMeshDialog::ColorChanged(QColor color)
{
    m_pPaintColor->SetColor(color);
    auto toByte = [](float fValue) { return int(fValue * 255.0f + 0.5f); };
    m_pwPreview->m_sState.m_uiPaintColor =
        PackColor(toByte(color.redF()), toByte(color.greenF()), toByte(color.blueF()), 255);
    m_pwPreview->update();
    m_pwPreview->m_sState.m_bModified = true;
}

void COptimalMeshDialog::BrushChanged(int)
{
    SCutoutEditorState& state = m_pwPreview->m_sState;
    state.m_fBrushSize = float(m_pPaintSize->value()) * 50.0f * 0.0001f;
    state.m_fBrushFalloff = float(m_pPaintFalloff->value()) * 0.0001f;
    state.m_fBrushScreenSize = m_pPaintSizeType->currentIndex() == 1 ? 1.0f : 0.0f;
    m_pwPreview->update();
    state.m_bModified = true;
}

void COptimalMeshDialog::FillColor(int nKind)
{
    SCutoutEditorState& state = m_pwPreview->m_sState;
    if (state.m_eMode == 8)
    {
        const uint32_t uiFill = nKind == 0   ? PackColor(0, 0, 0, 255)
                                : nKind == 1 ? PackColor(255, 255, 255, 255)
                                             : state.m_uiPaintColor;
        const int64_t nCount = int64_t(state.m_vecColors.size());
#pragma omp parallel for schedule(static)
        for (int64_t i = 0; i < nCount; ++i)
            state.m_vecColors[size_t(i)] = uiFill;
    }
    else if (state.m_nLayer >= 0 && state.m_nLayer < int(state.m_vecLayers.size()))
    {
        std::vector<uint8_t>& vecLayer = state.m_vecLayers[size_t(state.m_nLayer)];
        const uint8_t uiFill = nKind == 1 ? 255 : 0;
        const int64_t nCount = int64_t(std::min(vecLayer.size(), state.m_vecColors.size()));
#pragma omp parallel for schedule(static)
        for (int64_t i = 0; i < nCount; ++i)
            vecLayer[size_t(i)] = uiFill;
    }
    state.m_bColorChanged = true;
    m_pwPreview->update();
    EmitPivotMoved();
}

void COptimalMeshDialog::ResetColor()
{
    SCutoutEditorState& state = m_pwPreview->m_sState;
    QMenu menu(this);
    auto add = [&](const char* szText, int nData) { menu.addAction(QString::fromUtf8(szText))->setData(nData); };
    const bool bMask = m_pAddMask->isChecked();
    const bool bColor = !bMask && m_pPaint->isChecked();
    if (bMask)
        add("Clear", 0);
    else if (bColor)
    {
        add("Fill with black", 0);
        add("Fill with white", 1);
        add("Fill with current color", 2);
    }
    else
    {
        add("Clear", 0);
        add("Fill", 1);
        menu.addSeparator();
        add("Delete current layer", 2);
    }
    if (QAction* pChosen = menu.exec(QCursor::pos()))
    {
        const int nData = pChosen->data().toInt();
        if (bMask)
            ResetMask();
        else if (bColor || nData != 2)
            FillColor(nData);
        else
        {
            if (state.m_nLayer >= 0 && state.m_nLayer < int(state.m_vecLayers.size()))
                state.m_vecLayers.erase(state.m_vecLayers.begin() + state.m_nLayer);
            state.m_bColorChanged = true;
            m_pwPreview->update();
            EmitPivotMoved();
            state.m_nLayer = 0;
            ClearSelection();
            state.m_bColorChanged = true;
            m_pLayer->setText(QStringLiteral("Section 1"));
        }
    }
    state.m_bModified = true;
}

void COptimalMeshDialog::ResetAnchors()
{
    SCutoutEditorState& state = m_pwPreview->m_sState;
    ClearSelection();
    state.m_eMode = 6;
    state.m_vecAnchors.clear();
    state.m_vecAnchorIds.clear();
    state.m_vecAnchorSides.clear();
    state.m_vecSelectedAnchors.clear();
    m_pwPreview->update();
    EmitPivotMoved();
    m_pAddAnchors->click();
    state.m_bModified = true;
}

void COptimalMeshDialog::ColorTypeChanged()
{
    auto* pSender = qobject_cast<QCheckBox*>(sender());
    if (pSender != nullptr && pSender->isChecked())
    {
        if (pSender == m_pShowHeight)
        {
            m_pShowColor->setChecked(false);
            m_pShowOpacity->setChecked(false);
        }
        else if (m_pShowHeight->isChecked())
        {
            m_pShowHeight->setChecked(false);
            m_pShowColor->setChecked(true);
            m_pShowOpacity->setChecked(true);
        }
    }
    CAssets::SMaterial* pMaterial = CurrentMaterial();
    if (pMaterial == nullptr)
        return;
    SCutoutEditorState& state = m_pwPreview->m_sState;
    state.m_pMaterial = pMaterial;
    state.m_bShowColor = m_pShowColor->isChecked();
    state.m_bShowOpacity = m_pShowOpacity->isChecked();
    state.m_bShowHeight = m_pShowHeight->isChecked();
    state.m_nOtherMeshesExceptId = OtherMeshesExceptId();
    m_pwPreview->update();
}

bool COptimalMeshDialog::StraighteningIsNeutral() const
{
    const SCutoutEditorState& state = m_pwPreview->m_sState;
    if (state.m_vecStraightenMinus.empty() || state.m_vecStraightenPlus.empty())
        return true;
    const OxaVec3& first = state.m_vecStraightenMinus.front();
    const OxaVec3& last = state.m_vecStraightenPlus.back();
    constexpr float c_fTolerance = 0.00001f;
    return std::fabs(first.x) <= c_fTolerance && std::fabs(first.y) <= c_fTolerance &&
           std::fabs(first.z) <= c_fTolerance && std::fabs(last.x - 1.0f) <= c_fTolerance &&
           std::fabs(last.y - 1.0f) <= c_fTolerance && std::fabs(last.z) <= c_fTolerance;
}

int COptimalMeshDialog::OtherMeshesExceptId() const
{
    if (m_pMesh == nullptr || !m_pShowAllMeshes->isEnabled() || !m_pShowAllMeshes->isChecked() ||
        !StraighteningIsNeutral())
        return -1;
    return m_pMesh->ID;
}

float COptimalMeshDialog::PaintThreshold() const
{
    return m_pUsePaintThreshold->isChecked() ? float(m_pPaintThreshold->value()) * 5.0f * 0.0001f : -1.0f;
}

void COptimalMeshDialog::MaterialChanged(int)
{
    if (m_bBlockUpdates)
        return;
    SCutoutEditorState& state = m_pwPreview->m_sState;
    state.m_nOpacityWidth = 0;
    state.m_nOpacityHeight = 0;
    state.m_vecOpacity.clear();
    CAssets::SMaterial* pMaterial = CurrentMaterial();
    if (m_pMesh != nullptr)
        m_pMesh->MaterialID = pMaterial != nullptr ? pMaterial->ID : -1;
    state.m_pMaterial = pMaterial;
    state.m_bShowColor = m_pShowColor->isChecked();
    state.m_bShowOpacity = m_pShowOpacity->isChecked();
    state.m_bShowHeight = m_pShowHeight->isChecked();
    state.m_nOtherMeshesExceptId = OtherMeshesExceptId();
    m_pwPreview->update();
    UpdateMesh();
    if (pMaterial == nullptr)
        return;
    SCutoutOpacityImage image = RenderOpacity(512, false);
    state.m_nOpacityWidth = image.m_nWidth;
    state.m_nOpacityHeight = image.m_nHeight;
    state.m_vecOpacity = std::move(image.m_vecBits);
    SetOpacityMask(state, state.m_vecOpacity, state.m_nOpacityWidth, state.m_nOpacityHeight, PaintThreshold());
    UpdateMesh();
    m_pShowAllMeshes->setEnabled(StraighteningIsNeutral());
}

void COptimalMeshDialog::OpacityThresholdChanged(int)
{
    OpacityThresholdChanged();
}

void COptimalMeshDialog::OpacityThresholdChanged()
{
    SCutoutEditorState& state = m_pwPreview->m_sState;
    SetOpacityMask(state, state.m_vecOpacity, state.m_nOpacityWidth, state.m_nOpacityHeight, PaintThreshold());
    m_pwPreview->update();
}

void COptimalMeshDialog::SaveButton()
{
    QObject* pSender = sender();
    const int nLod = pSender == m_pSaveMed ? 1 : pSender == m_pSaveLow ? 2 : 0;
    SaveCutoutSlot(m_pwPreview->m_sState, FormValues(), m_pAssets, m_pMesh, nLod);
    UpdatePreviews();
    UpdateMesh();
}

void COptimalMeshDialog::LoadButton()
{
    QObject* pSender = sender();
    const int nLod = pSender == m_pLoadMed ? 1 : pSender == m_pLoadLow ? 2 : 0;
    m_bBlockUpdates = true;
    const SCutoutSlotLoad loaded = LoadCutoutSlot(m_pwPreview->m_sState, FormValues(), m_pMesh, nLod);
    m_pSnapThreshold->setValue(loaded.m_form.m_nSnapThreshold);
    m_pTessellation->setValue(loaded.m_form.m_nTessellation);
    m_pTessellationEdge->setValue(loaded.m_form.m_nTessellationEdge);
    m_pTesselationStyle->setCurrentIndex(loaded.m_form.m_nTessellationStyle);
    m_pwDoubleSided->setChecked(loaded.m_form.m_bDoubleSided);
    if (!loaded.m_strLayerText.isEmpty())
        m_pLayer->setText(loaded.m_strLayerText);
    m_pwPreview->update();
    m_bBlockUpdates = false;
    MaterialChanged();
    m_pwPreview->update();
}

void COptimalMeshDialog::UpdatePreviews()
{
    if (m_pMesh == nullptr)
        return;
    const bool bVertexColors = m_pPaint->isChecked() || m_pLayer->isChecked();
    COpenGLPreview* apPreviews[3] = {m_pwMeshPreviewHigh, m_pwMeshPreviewMed, m_pwMeshPreviewLow};
    QLabel* apLabels[3] = {m_pLabelHigh, m_pLabelMed, m_pLabelLow};
    for (int i = 0; i < 3; ++i)
    {
        // Setting the mesh marks the preview dirty, so its next paint rebuilds its level (the form gave each preview
        // its level) from the record.
        apPreviews[i]->SetMesh(m_pMesh, bVertexColors);
        apPreviews[i]->update();
        size_t nVertices = 0;
        size_t nFaces = 0;
        if (size_t(i) < m_pMesh->Lods.size())
        {
            nVertices = m_pMesh->Lods[size_t(i)].Vertices.size();
            nFaces = m_pMesh->Lods[size_t(i)].Indices.size() / 3;
        }
        apLabels[i]->setText(QStringLiteral("V:%1  F:%2").arg(nVertices).arg(nFaces));
    }
}

void COptimalMeshDialog::StraightenLinear()
{
    SCutoutEditorState& state = m_pwPreview->m_sState;
    const float a = state.m_pMaterial != nullptr ? CutoutTextureAspect(state.m_pMaterial) : 1.0f;
    OxaVec3* P = state.m_avStraighten;
    const float dx = (P[3].x - P[0].x) * a;
    const float dy = P[3].y - P[0].y;
    const float fLength = std::sqrt(dx * dx + dy * dy + (P[3].z - P[0].z) * (P[3].z - P[0].z));
    const float ux = fLength > 0.0f ? dx / fLength : dx;
    const float uy = fLength > 0.0f ? dy / fLength : dy;
    const OxaVec3 d(P[3].x - P[0].x, P[3].y - P[0].y, P[3].z - P[0].z);
    P[1] = OxaVec3(P[0].x + d.x * 0.25f, P[0].y + d.y * 0.25f, P[0].z + d.z * 0.25f);
    P[2] = OxaVec3(P[0].x + d.x * 0.75f, P[0].y + d.y * 0.75f, P[0].z + d.z * 0.75f);
    const float rx = (P[4].x - P[0].x) * a;
    const float ry = P[4].y - P[0].y;
    const float rz = P[4].z - P[0].z;
    const float r = std::sqrt(rx * rx + ry * ry + rz * rz);
    P[4] = OxaVec3(P[0].x - uy * r / a, P[0].y + ux * r, P[0].z);
    m_pStraighten->click();
    state.m_bModified = true;
    MaterialChanged();
}

void COptimalMeshDialog::StraghtenReset()
{
    SCutoutEditorState& state = m_pwPreview->m_sState;
    state.m_avStraighten[0] = OxaVec3(0.5f, 0.0f, 0.0f);
    state.m_avStraighten[1] = OxaVec3(0.5f, 0.25f, 0.0f);
    state.m_avStraighten[2] = OxaVec3(0.5f, 0.75f, 0.0f);
    state.m_avStraighten[3] = OxaVec3(0.5f, 1.0f, 0.0f);
    state.m_avStraighten[4] = OxaVec3(1.0f, 0.0f, 0.0f);
    m_pStraighten->click();
    state.m_bModified = true;
    MaterialChanged();
}

void COptimalMeshDialog::AutoGeneration()
{
    m_pAutoGeneration->move(QCursor::pos());
    m_pAutoGeneration->showNormal();
    m_pAutoGeneration->raise();
    m_pAutoGeneration->activateWindow();
    m_pAutoGeneration->setFocus();
}

void COptimalMeshDialog::LayerChoice()
{
    if (m_bBlockUpdates)
        return;
    m_bBlockUpdates = true;
    SCutoutEditorState& state = m_pwPreview->m_sState;
    QMenu menu(this);
    const int nSections = std::max(1, int(state.m_vecLayers.size()));
    for (int i = 0; i < nSections; ++i)
        menu.addAction(QStringLiteral("Section %1").arg(i + 1))->setData(i);
    menu.addSeparator();
    menu.addAction(QStringLiteral("New section"))->setData(nSections);
    QAction* pChosen = menu.exec(m_pLayer->mapToGlobal(m_pLayer->rect().bottomLeft()));
    if (pChosen != nullptr)
        state.m_nLayer = pChosen->data().toInt();
    ClearSelection();
    state.m_bColorChanged = true;
    m_pwPreview->update();
    m_pLayer->setText(QStringLiteral("Section [%1]").arg(state.m_nLayer + 1));
    m_bBlockUpdates = false;
    UpdatePreviews();
}

void COptimalMeshDialog::Compress()
{
    m_bCompressedCutoutToolbar = !m_bCompressedCutoutToolbar;
    UpdateToolbar();
}

void COptimalMeshDialog::Done()
{
    if (m_pwPreview->m_sState.m_bModified && sender() == m_pDone)
    {
        const QString strQuestion =
            QStringLiteral("Changes have not been assigned to High, Med, or Low slots.\n\nDiscard unsaved changes?");
        const int nButtons = MessageBoxFlags::c_nYes | MessageBoxFlags::c_nCancel;
        // Through the application's warning box where there is one, so that scripted runs can answer it.
        const int nAnswer = g_pSysApp != nullptr
                                ? g_pSysApp->MessageBoxWarning(strQuestion, nButtons, MessageBoxFlags::c_nYes)
                                : CMessageBox::Warning(this, strQuestion, nButtons, MessageBoxFlags::c_nYes);
        if (nAnswer != MessageBoxFlags::c_nYes)
            return;
        m_pwPreview->m_sState.m_bModified = false;
    }
    accept();
}

#include "mesh_tools/OptimalMeshDialog.h"

#include "mesh_tools/AutoGenerationDialog.h"
#include "mesh_tools/CutoutMeshBuilder.h"
#include "mesh_tools/CutoutOpacityRender.h"
#include "mesh_tools/CutoutPaintMask.h"
#include "mesh_tools/CutoutPointGeneration.h"
#include "mesh_tools/CutoutStraighten.h"
#include "mesh_tools/OpenGLPreview.h"
#include "mesh_tools/OptimalMeshWidget.h"
#include "property_pane/Sliders.h"
#include "property_pane/SmallInputWidgets.h"

#include <QCheckBox>
#include <QCursor>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

COptimalMeshDialog::COptimalMeshDialog(QWidget* pParent) : QDialog(pParent)
{
    auto* pLayout = new QVBoxLayout(this);
    auto* pTop = new QHBoxLayout;
    pLayout->addLayout(pTop, 1);

    auto* pLeft = new QVBoxLayout;
    m_pAutoPoints = new QPushButton("Generate", this);
    m_pAutoPoints->setObjectName("m_pAutoPoints");
    m_pAutoPoints->setToolTip("Auto-generate points options");
    pLeft->addWidget(m_pAutoPoints);
    auto* pMaterialGroup = new QGroupBox("Material", this);
    auto* pMaterialLayout = new QVBoxLayout(pMaterialGroup);
    m_pMaterial = new CNoWheelComboBox(pMaterialGroup);
    m_pMaterial->setObjectName("m_pMaterial");
    pMaterialLayout->addWidget(m_pMaterial);
    auto* pOptions = new QFormLayout;
    m_pShowColor = new QCheckBox(pMaterialGroup);
    m_pShowColor->setObjectName("m_pShowColor");
    m_pShowColor->setChecked(true);
    m_pShowOpacity = new QCheckBox(pMaterialGroup);
    m_pShowOpacity->setObjectName("m_pShowOpacity");
    m_pShowOpacity->setChecked(true);
    m_pShowHeight = new QCheckBox(pMaterialGroup);
    m_pShowHeight->setObjectName("m_pShowHeight");
    pOptions->addRow("Show color", m_pShowColor);
    pOptions->addRow("Show opacity", m_pShowOpacity);
    pOptions->addRow("Show height", m_pShowHeight);
    pMaterialLayout->addLayout(pOptions);
    pLeft->addWidget(pMaterialGroup);

    auto* pMeshGroup = new QGroupBox("Mesh", this);
    auto* pMeshLayout = new QFormLayout(pMeshGroup);
    m_pMirror = new QPushButton("Mirror", pMeshGroup);
    m_pMirror->setObjectName("m_pMirror");
    m_pMirror->setToolTip("Enable/disable mirror points");
    m_pMirror->setCheckable(true);
    pMeshLayout->addRow(m_pMirror);
    m_pTesselationStyle = new CNoWheelComboBox(pMeshGroup);
    m_pTesselationStyle->setObjectName("m_pTesselationStyle");
    m_pTesselationStyle->addItems({"Triangular", "Split", "Grid"});
    pMeshLayout->addRow("Tessellation", m_pTesselationStyle);
    auto makeSlider = [&](const char* szName, const char* szLabel) {
        auto* pSlider = new CClickSlider(Qt::Horizontal, pMeshGroup);
        pSlider->setObjectName(szName);
        pSlider->setRange(0, 10000);
        pSlider->setPageStep(100);
        pSlider->setValue(0);
        pMeshLayout->addRow(szLabel, pSlider);
        return pSlider;
    };
    m_pTessellation = makeSlider("m_pTessellation", "Tess. amount");
    m_pTessellationEdge = makeSlider("m_pTessellationEdge", "Refine edges");
    m_pSnapThreshold = makeSlider("m_pSnapThreshold", "Snap threshold");
    m_pwDoubleSided = new QCheckBox(pMeshGroup);
    m_pwDoubleSided->setObjectName("m_pwDoubleSided");
    pMeshLayout->addRow("Double-sided", m_pwDoubleSided);
    m_pUVWarnings = new CNoWheelComboBox(pMeshGroup);
    m_pUVWarnings->setObjectName("m_pUVWarnings");
    m_pUVWarnings->addItems({"Off", "Low", "High", "Always"});
    pMeshLayout->addRow("UV warnings", m_pUVWarnings);
    pLeft->addWidget(pMeshGroup);
    pLeft->addStretch(1);
    pTop->addLayout(pLeft);

    auto* pCentre = new QVBoxLayout;
    m_pwPreview = new COptimalMeshWidget(this);
    m_pwPreview->setObjectName("m_pwPreview");
    m_pwPreview->setMinimumSize(10, 10);
    m_pwPreview->setToolTip(QString());
    pCentre->addWidget(m_pwPreview, 1);
    m_pMainLabel = new QLabel("v:  f:", this);
    m_pMainLabel->setObjectName("m_pMainLabel");
    pCentre->addWidget(m_pMainLabel);
    pTop->addLayout(pCentre, 3);

    auto* pRight = new QVBoxLayout;
    const char* aszTitles[3] = {"High", "Med", "Low"};
    COpenGLPreview** appPreviews[3] = {&m_pwMeshPreviewHigh, &m_pwMeshPreviewMed, &m_pwMeshPreviewLow};
    QLabel** appLabels[3] = {&m_pLabelHigh, &m_pLabelMed, &m_pLabelLow};
    const char* aszPreviewNames[3] = {"m_pwMeshPreviewHigh", "m_pwMeshPreviewMed", "m_pwMeshPreviewLow"};
    const char* aszLabelNames[3] = {"m_pLabelHigh", "m_pLabelMed", "m_pLabelLow"};
    for (int i = 0; i < 3; ++i)
    {
        auto* pGroup = new QGroupBox(aszTitles[i], this);
        auto* pGroupLayout = new QVBoxLayout(pGroup);
        auto* pPreview = new COpenGLPreview(pGroup);
        pPreview->setObjectName(aszPreviewNames[i]);
        pPreview->setMinimumWidth(100);
        pPreview->setMinimumHeight(100);
        pPreview->m_nLod = i;
        auto* pLabel = new QLabel("v:  f:", pGroup);
        pLabel->setObjectName(aszLabelNames[i]);
        pLabel->setAlignment(Qt::AlignCenter);
        pGroupLayout->addWidget(pPreview, 1);
        pGroupLayout->addWidget(pLabel);
        *appPreviews[i] = pPreview;
        *appLabels[i] = pLabel;
        pRight->addWidget(pGroup, 1);
    }
    pTop->addLayout(pRight);

    auto* pBottom = new QHBoxLayout;
    m_pCancel = new QPushButton("Cancel", this);
    m_pCancel->setObjectName("m_pCancel");
    m_pDone = new QPushButton("Done", this);
    m_pDone->setObjectName("m_pDone");
    m_pDone->setDefault(true);
    pBottom->addStretch(1);
    pBottom->addWidget(m_pCancel);
    pBottom->addWidget(m_pDone);
    pLayout->addLayout(pBottom);

    m_pAutoGeneration = new CAutoGenerationDialog(this);
    connect(m_pAutoGeneration->m_pGenerateSlices, SIGNAL(clicked()), this, SLOT(GenerateSlices()));
    connect(m_pAutoGeneration->m_pGenerateSlicesLR, SIGNAL(clicked()), this, SLOT(GenerateSlicesCenter()));
    connect(m_pAutoGeneration->m_pGenerateAdaptive, SIGNAL(clicked()), this, SLOT(GenerateAdaptive()));
    connect(m_pAutoPoints, SIGNAL(clicked()), this, SLOT(AutoGeneration()));
    connect(m_pMaterial, SIGNAL(currentIndexChanged(int)), this, SLOT(MaterialChanged(int)));
    connect(m_pDone, SIGNAL(clicked()), this, SLOT(Done()));
    connect(m_pCancel, SIGNAL(clicked()), this, SLOT(Done()));
    connect(m_pSnapThreshold, SIGNAL(valueChanged(int)), this, SLOT(IntChanged(int)));
    connect(m_pTessellation, SIGNAL(valueChanged(int)), this, SLOT(IntChanged(int)));
    connect(m_pTessellationEdge, SIGNAL(valueChanged(int)), this, SLOT(IntChanged(int)));
    connect(m_pwDoubleSided, SIGNAL(stateChanged(int)), this, SLOT(IntChanged(int)));
    connect(m_pTesselationStyle, SIGNAL(currentIndexChanged(int)), this, SLOT(IntChanged(int)));
    connect(m_pUVWarnings, SIGNAL(currentIndexChanged(int)), this, SLOT(IntChanged(int)));
    connect(m_pMirror, SIGNAL(clicked()), this, SLOT(Other()));
    connect(m_pwPreview, SIGNAL(PivotMoved()), this, SLOT(Other()));
    connect(m_pwPreview, SIGNAL(CenterMoved()), this, SLOT(CenterMoved()));
    // The view starts adding points.
    m_pwPreview->m_sState.m_eMode = 2;
    resize(1212, 766);
}

void COptimalMeshDialog::SetMesh(CAssets* pAssets, CAssets::SMesh* pMesh)
{
    m_pAssets = pAssets;
    m_pMesh = pMesh;
}

void COptimalMeshDialog::ResetView()
{
    SCutoutEditorState& state = m_pwPreview->m_sState;
    state.m_pMaterial = nullptr;
    state.m_bShowColor = true;
    state.m_bShowOpacity = true;
    state.m_bShowHeight = false;
    state.m_nOtherMeshesExceptId = -1;
    state.m_pHighLod = nullptr;
    m_pwPreview->ResetNavigation();
}

void COptimalMeshDialog::SetViewContent(const CAssets::SMaterial* pMaterial, bool bColor, bool bOpacity, bool bHeight,
                                        std::vector<SMeshLod>* pLods)
{
    SCutoutEditorState& state = m_pwPreview->m_sState;
    state.m_pMaterial = nullptr;
    if (m_pAssets != nullptr && pMaterial != nullptr)
        for (CAssets::SMaterial& sMaterial : m_pAssets->m_asMaterials)
            if (&sMaterial == pMaterial)
                state.m_pMaterial = &sMaterial;
    state.m_bShowColor = bColor;
    state.m_bShowOpacity = bOpacity;
    state.m_bShowHeight = bHeight;
    state.m_pHighLod = pLods != nullptr && !pLods->empty() ? &pLods->front() : nullptr;
    m_pwPreview->update();
}

void COptimalMeshDialog::UpdatePreviews()
{
    COpenGLPreview* apPreviews[3] = {m_pwMeshPreviewHigh, m_pwMeshPreviewMed, m_pwMeshPreviewLow};
    QLabel* apLabels[3] = {m_pLabelHigh, m_pLabelMed, m_pLabelLow};
    for (int i = 0; i < 3; ++i)
    {
        apPreviews[i]->SetMesh(m_pMesh, false);
        apPreviews[i]->m_nLod = i;
        size_t nVertices = 0;
        size_t nFaces = 0;
        if (m_pMesh != nullptr)
        {
            nVertices = m_pMesh->Lods[static_cast<size_t>(i)].Vertices.size();
            nFaces = m_pMesh->Lods[static_cast<size_t>(i)].Indices.size() / 3;
        }
        apLabels[i]->setText(QStringLiteral("V:%1  F:%2").arg(nVertices).arg(nFaces));
    }
}

CAssets::SMaterial* COptimalMeshDialog::CurrentMaterial() const
{
    if (m_pAssets == nullptr)
        return nullptr;
    const int nIndex = m_pMaterial->currentData().toInt();
    if (nIndex < 0 || nIndex >= static_cast<int>(m_pAssets->m_asMaterials.size()))
        return nullptr;
    return &m_pAssets->m_asMaterials[static_cast<size_t>(nIndex)];
}

SCutoutOpacityImage COptimalMeshDialog::RenderOpacity(int nSize, bool bApplyMask)
{
    const CAssets::SMaterial* pMaterial = CurrentMaterial();
    if (pMaterial == nullptr)
        return {};
    return RenderCutoutOpacity(m_pwPreview->m_sState, pMaterial->ID, nSize, bApplyMask, m_pwPreview->m_uiMaskTexture);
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
    state.m_nOtherMeshesExceptId = -1;
    m_pwPreview->update();
    UpdateMesh();
    if (pMaterial == nullptr)
        return;
    SCutoutOpacityImage image = RenderOpacity(512, false);
    state.m_nOpacityWidth = image.m_nWidth;
    state.m_nOpacityHeight = image.m_nHeight;
    state.m_vecOpacity = std::move(image.m_vecBits);
    // Without a paint threshold the paint mask does not limit painting.
    SetOpacityMask(state, state.m_vecOpacity, state.m_nOpacityWidth, state.m_nOpacityHeight, -1.0f);
    UpdateMesh();
}

SCutoutFormValues COptimalMeshDialog::FormValues() const
{
    SCutoutFormValues form;
    form.m_bMirror = m_pMirror->isChecked();
    form.m_nSnapThreshold = m_pSnapThreshold->value();
    form.m_nTessellation = m_pTessellation->value();
    form.m_nTessellationEdge = m_pTessellationEdge->value();
    form.m_nTessellationStyle = m_pTesselationStyle->currentIndex();
    form.m_nUVWarnings = m_pUVWarnings->currentIndex();
    form.m_bDoubleSided = m_pwDoubleSided->isChecked();
    const CAssets::SMaterial* pMaterial = m_pwPreview->m_sState.m_pMaterial;
    form.m_fTextureAspect = pMaterial != nullptr ? CutoutTextureAspect(pMaterial) : 1.0f;
    return form;
}

void COptimalMeshDialog::BuildMesh(std::vector<OxaVec3>& vecVertices, std::vector<int>& vecIndices)
{
    BuildCutoutMesh(m_pwPreview->m_sState, FormValues(), vecVertices, vecIndices);
}

void COptimalMeshDialog::UpdateMesh()
{
    if (m_bBlockUpdates)
        return;
    const SCutoutStatus status = UpdateCutoutMesh(m_pwPreview->m_sState, FormValues(), m_pMesh);
    m_pMainLabel->setText(status.m_strText);
    m_pMainLabel->setStyleSheet(status.m_strStyleSheet);
    m_pwPreview->update();
}

void COptimalMeshDialog::IntChanged(int)
{
    if (m_bBlockUpdates)
        return;
    UpdateMesh();
    m_pwPreview->m_sState.m_bModified = true;
}

void COptimalMeshDialog::Other()
{
    if (m_bBlockUpdates)
        return;
    UpdateMesh();
    m_pwPreview->m_sState.m_bModified = true;
}

void COptimalMeshDialog::RebuildMesh(int, int)
{
    GenerateSlices();
}

void COptimalMeshDialog::GeneratePoints(bool bSlices, bool bCenter)
{
    // Unchecked without a click: the generated outline is whole, mirroring it again would double it.
    const QSignalBlocker blockMirror(m_pMirror);
    m_pMirror->setChecked(false);
    GenerateCutoutPoints(m_pwPreview->m_sState, bSlices, bCenter, m_pAutoGeneration->m_pGenerateVertices->value(),
                         [this](int nSize, bool bApplyMask) { return RenderOpacity(nSize, bApplyMask); });
    m_pwPreview->update();
    UpdateMesh();
}

void COptimalMeshDialog::AutoGeneration()
{
    m_pAutoGeneration->move(QCursor::pos());
    m_pAutoGeneration->showNormal();
    m_pAutoGeneration->raise();
    m_pAutoGeneration->activateWindow();
    m_pAutoGeneration->setFocus();
    m_pAutoGeneration->show();
}

void COptimalMeshDialog::Done()
{
    accept();
}

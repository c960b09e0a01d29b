#include "mesh_tools/OptimalMeshDialog.h"

#include "mesh_tools/AutoGenerationDialog.h"
#include "mesh_tools/OpenGLPreview.h"
#include "property_pane/Sliders.h"
#include "property_pane/SmallInputWidgets.h"

#include <QCheckBox>
#include <QCursor>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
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
    pLeft->addStretch(1);
    pTop->addLayout(pLeft);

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
    m_pMainLabel = new QLabel("v:  f:", this);
    m_pMainLabel->setObjectName("m_pMainLabel");
    m_pCancel = new QPushButton("Cancel", this);
    m_pCancel->setObjectName("m_pCancel");
    m_pDone = new QPushButton("Done", this);
    m_pDone->setObjectName("m_pDone");
    m_pDone->setDefault(true);
    pBottom->addWidget(m_pMainLabel);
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
    resize(900, 640);
}

void COptimalMeshDialog::SetMesh(CAssets* pAssets, CAssets::SMesh* pMesh)
{
    m_pAssets = pAssets;
    m_pMesh = pMesh;
}

void COptimalMeshDialog::ResetView()
{
    m_pViewMaterial = nullptr;
    m_abViewOptions[0] = true;
    m_abViewOptions[1] = true;
    m_abViewOptions[2] = false;
    m_pViewLods = nullptr;
}

void COptimalMeshDialog::SetViewContent(const CAssets::SMaterial* pMaterial, bool bColor, bool bOpacity, bool bHeight,
                                        std::vector<SMeshLod>* pLods)
{
    m_pViewMaterial = pMaterial;
    m_abViewOptions[0] = bColor;
    m_abViewOptions[1] = bOpacity;
    m_abViewOptions[2] = bHeight;
    m_pViewLods = pLods;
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

void COptimalMeshDialog::MaterialChanged(int)
{
    if (m_bBlockUpdates || m_pAssets == nullptr)
        return;
    const int nIndex = m_pMaterial->currentData().toInt();
    const bool bValid = nIndex >= 0 && nIndex < static_cast<int>(m_pAssets->m_asMaterials.size());
    m_pViewMaterial = bValid ? &m_pAssets->m_asMaterials[static_cast<size_t>(nIndex)] : nullptr;
    if (m_pMesh != nullptr)
        m_pMesh->MaterialID = bValid ? m_pAssets->m_asMaterials[static_cast<size_t>(nIndex)].ID : -1;
}

void COptimalMeshDialog::RebuildMesh(int, int)
{
    if (m_pMesh == nullptr)
        return;
    // The outline of each level as a flat fan about its pivot, in the plane z = 0, facing +Z.
    for (SMeshLod& lod : m_pMesh->Lods)
    {
        lod.Vertices.clear();
        lod.Indices.clear();
        lod.QuadIndices.clear();
        if (lod.Points.size() < 3)
            continue;
        for (const OxaVec2& vecPoint : lod.Points)
        {
            SMeshVertex sVertex;
            sVertex.Position = OxaVec3(vecPoint.x - lod.PivotX, vecPoint.y - lod.PivotY, 0.0f);
            sVertex.Normal = OxaVec3(0.0f, 0.0f, 1.0f);
            sVertex.TexCoord = vecPoint;
            lod.Vertices.push_back(sVertex);
        }
        for (int32_t i = 1; i + 1 < static_cast<int32_t>(lod.Points.size()); ++i)
            lod.Indices.insert(lod.Indices.end(), {0, i, i + 1});
    }
    UpdatePreviews();
}

int COptimalMeshDialog::GenerationResolution(int nDensity)
{
    return static_cast<int>(static_cast<float>(nDensity) / 10000.0f * 16.0f + 4.0f);
}

void COptimalMeshDialog::GeneratePoints(bool bSlices, bool bCenter)
{
    m_nLastResolution = GenerationResolution(m_pAutoGeneration->m_pGenerateVertices->value());
    m_bLastSlices = bSlices;
    m_bLastCenter = bCenter;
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

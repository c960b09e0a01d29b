#include "tool_dialogs/TreeImportDialog.h"

#include "document/TreeDocument.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace
{
QVBoxLayout* MakeImportGroup(QHBoxLayout* pRow, QWidget* pDialog, const char* szTitle, const char* szName,
                             const char* szLayout)
{
    auto* pGroup = new QGroupBox(szTitle, pDialog);
    pGroup->setObjectName(szName);
    auto* pLayout = new QVBoxLayout(pGroup);
    pLayout->setObjectName(szLayout);
    pLayout->setSpacing(5);
    pLayout->setContentsMargins(5, 5, 5, 5);
    pRow->addWidget(pGroup, 1);
    return pLayout;
}

QCheckBox* MakeImportChoice(QVBoxLayout* pLayout, const char* szText, const char* szName)
{
    auto* pBox = new QCheckBox(szText, pLayout->parentWidget());
    pBox->setObjectName(szName);
    pBox->setChecked(true);
    pLayout->addWidget(pBox);
    return pBox;
}
} // namespace

CTreeImportDialog::CTreeImportDialog() : CClickAwayDialog(nullptr)
{
    setObjectName("CTreeImportDialog");
    setWindowTitle("Tree Import Options");
    resize(404, 184);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setObjectName("verticalLayout_3");
    pLayout->setSpacing(5);
    pLayout->setContentsMargins(5, 5, 5, 5);
    auto* pRow = new QHBoxLayout();
    pRow->setObjectName("horizontalLayout");
    pRow->setSpacing(5);
    pLayout->addLayout(pRow, 1);

    QVBoxLayout* pGeometry = MakeImportGroup(pRow, this, "Geometry", "groupBox", "verticalLayout_2");
    m_pGenerators = MakeImportChoice(pGeometry, "Generators", "m_pGenerators");
    m_pNodes = MakeImportChoice(pGeometry, "Node edits", "m_pNodes");
    m_pForces = MakeImportChoice(pGeometry, "Forces", "m_pForces");
    pGeometry->addStretch(1);
    QVBoxLayout* pAssets = MakeImportGroup(pRow, this, "Assets", "groupBox_2", "verticalLayout");
    m_pMaterials = MakeImportChoice(pAssets, "Materials", "m_pMaterials");
    m_pMeshes = MakeImportChoice(pAssets, "Meshes", "m_pMeshes");
    m_pDisplacements = MakeImportChoice(pAssets, "Displacements", "m_pDisplacements");
    m_pMasks = MakeImportChoice(pAssets, "Masks", "m_pMasks");
    pAssets->addStretch(1);
    QVBoxLayout* pOther = MakeImportGroup(pRow, this, "Other", "groupBox_3", "verticalLayout_4");
    m_pCollision = MakeImportChoice(pOther, "Collision objects", "m_pCollision");
    m_pCameras = MakeImportChoice(pOther, "Capture cameras", "m_pCameras");
    pOther->addStretch(1);

    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    buttonBox->setObjectName("buttonBox");
    pLayout->addWidget(buttonBox);
    connect(buttonBox, SIGNAL(accepted()), this, SLOT(accept()));
    connect(buttonBox, SIGNAL(rejected()), this, SLOT(reject()));
    connect(m_pGenerators, SIGNAL(clicked()), this, SLOT(Update()));
    Update();
    resize(minimumSizeHint());
}

bool CTreeImportDialog::AskOptions(STreeImportOptions& options)
{
    CTreeImportDialog dialog;
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.GetOptions(options);
    return true;
}

void CTreeImportDialog::Update()
{
    m_pNodes->setEnabled(m_pGenerators->isChecked());
}

void CTreeImportDialog::GetOptions(STreeImportOptions& options) const
{
    options.m_bGenerators = m_pGenerators->isChecked();
    options.m_bNodeEdits = m_pGenerators->isChecked() && m_pNodes->isChecked();
    options.m_bForces = m_pForces->isChecked();
    options.m_bMaterials = m_pMaterials->isChecked();
    options.m_bMeshes = m_pMeshes->isChecked();
    options.m_bDisplacements = m_pDisplacements->isChecked();
    options.m_bMasks = m_pMasks->isChecked();
    options.m_bCollisionObjects = m_pCollision->isChecked();
    options.m_bCaptureCameras = m_pCameras->isChecked();
}

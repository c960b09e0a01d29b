#include "asset_panes/AssetMaterialSetPane.h"

#include "model/TreeModel.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/SplineProperty.h"
#include "property_pane/SmallInputWidgets.h"
#include "property_pane/SplineButton.h"
#include "property_pane/SplineEditorDialog.h"
#include "shell/mainwindow.h"
#include "widgets/DoubleSpinBox.h"
#include "widgets/MenuButton.h"
#include "widgets/SvgIconEngine.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace
{
const SAssetPaneTable c_sMaterialSetTable = {
    1,
    "Material Sets",
    275,
    250,
    "No material sets",
    "Material Set",
    "Material Sets",
    "material sets change",
    "paste material set",
    "duplicate material set",
    "Drag this material and drop it on the model or a generator to use it",
    "Select a material to edit.\nMaterials are applied to geometry by dragging/dropping\nor selecting them from "
    "material properties.",
    "Manage the materials.",
    nullptr,
    "Copy/Paste menu.",
};

void CopySeasonCurveInto(const OxaBezierSpline& curve, CSplineProperty& property)
{
    *property.GetProfileSpline() = curve;
    property.NotifyValuesChanged();
}
} // namespace

// ---- CMaterialGroupChildWidget

CMaterialGroupChildWidget::CMaterialGroupChildWidget(QWidget* pParent, OxaPropertyContainer& container)
    : QWidget(pParent), m_container(container)
{
    setObjectName("MaterialGroupChild");
    setWindowTitle("Form");
    resize(723, 63);
    auto* pGrid = new QGridLayout(this);
    pGrid->setObjectName("gridLayout");
    pGrid->setContentsMargins(4, 4, 4, 4);
    m_pPreview = new QPushButton(this);
    m_pPreview->setObjectName("m_pPreview");
    m_pPreview->setIconSize(QSize(50, 50));
    m_pMaterial = new CNoWheelComboBox(this);
    m_pMaterial->setObjectName("m_pMaterial");
    m_pDelete = new QToolButton(this);
    m_pDelete->setObjectName("m_pDelete");
    m_pDelete->setIcon(MakeSvgIcon("x"));
    m_pWeight = new CDoubleSpinBox(this);
    m_pWeight->setObjectName("m_pWeight");
    m_pWeight->setDecimals(3);
    m_pWeight->setRange(0.0, 100.0);
    m_pWeight->setSingleStep(0.001);
    m_pWeight->setValue(1.0);
    m_pWeight->setMinimumWidth(75);
    m_pSeason = new CSplineButton(this);
    m_pSeason->setObjectName("CurveButton");
    pGrid->addWidget(m_pPreview, 0, 0, 2, 1);
    pGrid->addWidget(m_pMaterial, 0, 1, 1, 6);
    pGrid->addWidget(m_pDelete, 0, 8);
    auto* pWeightLabel = new QLabel("Weight", this);
    pWeightLabel->setObjectName("label");
    auto* pSeasonLabel = new QLabel("   Season", this);
    pSeasonLabel->setObjectName("label_2");
    pGrid->addWidget(pWeightLabel, 1, 1);
    pGrid->addWidget(m_pWeight, 1, 2);
    pGrid->addWidget(pSeasonLabel, 1, 4);
    pGrid->addWidget(m_pSeason, 1, 5);
    pGrid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 6);
    m_pProperty = new CSplineProperty("SeasonCurve", false);
    m_pProperty->SetOwner(&container);
    container.InsertProperty(m_pProperty);
}

CMaterialGroupChildWidget::~CMaterialGroupChildWidget()
{
    if (m_pProperty != nullptr)
        m_container.DeleteProperty(m_pProperty);
}

// ---- Construction

CAssetMaterialSetPane::CAssetMaterialSetPane(QWidget* pParent) : CAssetPane(pParent, c_sMaterialSetTable)
{
    resize(344, 437);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(4, 4, 4, 4);
    m_pHeaderLayout->setObjectName("horizontalLayout");
    pLayout->addLayout(m_pHeaderLayout);
    m_pGroupMaterial = new QWidget(this);
    m_pGroupMaterial->setObjectName("m_pGroupMaterial");
    auto* pGroupLayout = new QVBoxLayout(m_pGroupMaterial);
    pGroupLayout->setObjectName("verticalLayout_7");
    pGroupLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->addWidget(m_pGroupMaterial, 1);

    auto* pSettings = new QGroupBox("Settings", m_pGroupMaterial);
    pSettings->setObjectName("groupBox_2");
    auto* pSettingsRow = new QHBoxLayout(pSettings);
    pSettingsRow->setObjectName("horizontalLayout_3");
    pSettingsRow->setContentsMargins(5, 5, 5, 5);
    auto* pOverrideLabel = new QLabel("Override season", pSettings);
    pOverrideLabel->setObjectName("label_3");
    pSettingsRow->addWidget(pOverrideLabel);
    m_pOverrideSeason = new QCheckBox(pSettings);
    m_pOverrideSeason->setObjectName("m_pOverrideSeason");
    m_pwSeason_2 = new CSplineButton(pSettings);
    m_pwSeason_2->setObjectName("CurveButton");
    pSettingsRow->addWidget(m_pOverrideSeason);
    pSettingsRow->addWidget(m_pwSeason_2);
    pSettingsRow->addStretch(1);
    pGroupLayout->addWidget(pSettings);

    m_pChildren = new QGroupBox("Members", m_pGroupMaterial);
    m_pChildren->setObjectName("m_pChildren");
    auto* pChildrenLayout = new QVBoxLayout(m_pChildren);
    pChildrenLayout->setObjectName("verticalLayout_6");
    pChildrenLayout->setContentsMargins(2, 2, 2, 2);
    auto* pAddRow = new QHBoxLayout;
    pAddRow->setObjectName("horizontalLayout_8");
    m_pAddChild = new QPushButton(MakeSvgIcon("plus-square"), "Add", m_pChildren);
    m_pAddChild->setObjectName("m_pAddChild");
    pAddRow->addWidget(m_pAddChild);
    pAddRow->addStretch(1);
    pChildrenLayout->addLayout(pAddRow);
    m_pChildrenScroll = new QScrollArea(m_pChildren);
    m_pChildrenScroll->setObjectName("m_pChildrenScroll");
    m_pChildrenScroll->setWidgetResizable(true);
    auto* pContents = new QWidget;
    pContents->setObjectName("scrollAreaWidgetContents_2");
    m_pRowsLayout = new QVBoxLayout(pContents);
    m_pRowsLayout->setObjectName("verticalLayout_8");
    m_pRowsLayout->setContentsMargins(0, 0, 0, 0);
    m_pRowsLayout->addStretch(10);
    m_pChildrenScroll->setWidget(pContents);
    pChildrenLayout->addWidget(m_pChildrenScroll, 1);
    pGroupLayout->addWidget(m_pChildren, 1);

    connect(m_pAddChild, SIGNAL(clicked()), this, SLOT(AddChild()));
    connect(m_pOverrideSeason, SIGNAL(toggled(bool)), this, SLOT(OverrideChanged(bool)));
    connect(m_pwSeason_2, SIGNAL(clicked()), this, SLOT(SlotSeasonCurve()));

    SetName("Material Set");
    m_pSeasonProperty = CSplineProperty::CreateInContainer(*this, "SeasonCurve", false);
    UpdateGUI();
}

CAssetMaterialSetPane::~CAssetMaterialSetPane()
{
    if (CSplineEditorDialog* pEditor = GetSharedSplineEditorDialog(); pEditor != nullptr)
        pEditor->Forget();
    // The container frees every property, the rows' included, before the widgets (the rows) go.
    for (CMaterialGroupChildWidget* pRow : findChildren<CMaterialGroupChildWidget*>())
        pRow->m_pProperty = nullptr;
}

SGuid CAssetMaterialSetPane::GetClassGuid() const
{
    return SGuid::FromHalves(0x2F8D61C47B0E4A95ull, 0x9E3A0B7C5D1F8264ull);
}

// ---- Rows of the name combo: sets only

int CAssetMaterialSetPane::LibraryIndexOfRow(int nRow) const
{
    if (m_pAssets == nullptr || nRow < 0)
        return -1;
    int nSeen = 0;
    for (size_t i = 0; i < m_pAssets->m_asMaterials.size(); ++i)
        if (m_pAssets->m_asMaterials[i].IsGroup && nSeen++ == nRow)
            return static_cast<int>(i);
    return -1;
}

int CAssetMaterialSetPane::RowOfLibraryIndex(int nLibraryIndex) const
{
    if (m_pAssets == nullptr || nLibraryIndex < 0 ||
        nLibraryIndex >= static_cast<int>(m_pAssets->m_asMaterials.size()) ||
        !m_pAssets->m_asMaterials[static_cast<size_t>(nLibraryIndex)].IsGroup)
        return -1;
    int nRow = 0;
    for (int i = 0; i < nLibraryIndex; ++i)
        if (m_pAssets->m_asMaterials[static_cast<size_t>(i)].IsGroup)
            ++nRow;
    return nRow;
}

CAssets::SMaterial& CAssetMaterialSetPane::SetOfRow(int nRow) const
{
    return m_pAssets->m_asMaterials[static_cast<size_t>(LibraryIndexOfRow(nRow))];
}

int CAssetMaterialSetPane::GetCurrentSetIndex() const
{
    return m_nCurrentIndex >= 0 ? LibraryIndexOfRow(m_nCurrentIndex) : -1;
}

CAssets::SMaterial* CAssetMaterialSetPane::GetCurrentSet() const
{
    const int nIndex = GetCurrentSetIndex();
    return nIndex >= 0 ? &m_pAssets->m_asMaterials[static_cast<size_t>(nIndex)] : nullptr;
}

void CAssetMaterialSetPane::SelectSetIndex(int nLibraryIndex)
{
    const int nRow = RowOfLibraryIndex(nLibraryIndex);
    if (nRow >= 0)
        SelectIndex(nRow);
}

int CAssetMaterialSetPane::GetAssetCount() const
{
    if (m_pAssets == nullptr)
        return 0;
    return static_cast<int>(std::count_if(m_pAssets->m_asMaterials.begin(), m_pAssets->m_asMaterials.end(),
                                          [](const CAssets::SMaterial& sMaterial) { return sMaterial.IsGroup; }));
}

std::string CAssetMaterialSetPane::GetAssetName(int nIndex) const
{
    return SetOfRow(nIndex).Name;
}

int CAssetMaterialSetPane::GetAssetId(int nIndex) const
{
    return SetOfRow(nIndex).ID;
}

void CAssetMaterialSetPane::SetAssetName(int nIndex, const std::string& strName)
{
    SetOfRow(nIndex).Name = strName;
}

int CAssetMaterialSetPane::AddAsset(const std::string& strName)
{
    std::string strUsed = strName;
    const int nIndex = m_pAssets->AddMaterial(strUsed, -1);
    m_pAssets->m_asMaterials[static_cast<size_t>(nIndex)].IsGroup = true;
    return RowOfLibraryIndex(nIndex);
}

void CAssetMaterialSetPane::RemoveAsset(int nIndex)
{
    m_pAssets->RemoveMaterial(static_cast<size_t>(LibraryIndexOfRow(nIndex)));
}

void CAssetMaterialSetPane::SwapAssets(int nFirst, int nSecond)
{
    std::swap(SetOfRow(nFirst), SetOfRow(nSecond));
}

void CAssetMaterialSetPane::TakeSettings(int nIndex, int nSourceIndex)
{
    CAssets::SMaterial& sSet = SetOfRow(nIndex);
    const CAssets::SMaterial& sSource = nSourceIndex < 0 ? m_sClipboard : SetOfRow(nSourceIndex);
    if (&sSet == &sSource)
        return;
    const std::string strName = sSet.Name;
    const int32_t nId = sSet.ID;
    sSet.CopySettings(sSource);
    sSet.Name = strName;
    sSet.ID = nId;
}

void CAssetMaterialSetPane::CopyToClipboard(int nIndex)
{
    m_sClipboard.CopySettings(SetOfRow(nIndex));
}

void CAssetMaterialSetPane::FillEntries(std::vector<SAssetEntry>& vecEntries) const
{
    vecEntries.clear();
    for (const CAssets::SMaterial& sMaterial : m_pAssets->m_asMaterials)
        if (sMaterial.IsGroup)
        {
            SAssetEntry entry;
            entry.Name = sMaterial.Name;
            entry.ID = sMaterial.ID;
            entry.SourceID = -1;
            vecEntries.push_back(entry);
        }
}

void CAssetMaterialSetPane::RefreshReferences()
{
    if (m_pAssets != nullptr && m_pAssets->m_pTreeModel != nullptr)
        m_pAssets->m_pTreeModel->RefreshMaterialReferences(true, true);
}

// ---- Refresh

const CAssets::SMaterial* CAssetMaterialSetPane::FindPlainMaterial(int nMaterialId) const
{
    if (m_pAssets == nullptr || nMaterialId < 0)
        return nullptr;
    for (const CAssets::SMaterial& sMaterial : m_pAssets->m_asMaterials)
        if (!sMaterial.IsGroup && sMaterial.ID == nMaterialId)
            return &sMaterial;
    return nullptr;
}

void CAssetMaterialSetPane::SetPreviewIcon(QPushButton* pButton, const CAssets::SMaterial* pMaterial, int nWidth)
{
    if (pMaterial == nullptr || pMaterial->Preview.empty())
    {
        pButton->setIcon(QIcon());
        return;
    }
    QImage image;
    if (!image.loadFromData(pMaterial->Preview.data(), static_cast<int>(pMaterial->Preview.size())))
        return;
    pButton->setIcon(QIcon(QPixmap::fromImage(image.scaledToWidth(nWidth, Qt::SmoothTransformation))));
}

void CAssetMaterialSetPane::FillMaterialCombo(CMaterialGroupChildWidget& row, int nMaterialId, bool bInvalidEntry)
{
    row.m_pMaterial->clear();
    bool bFound = false;
    for (const CAssets::SMaterial& sMaterial : m_pAssets->m_asMaterials)
    {
        if (sMaterial.IsGroup)
            continue;
        row.m_pMaterial->addItem(QString::fromUtf8(sMaterial.Name.c_str()), sMaterial.ID);
        if (sMaterial.ID == nMaterialId)
        {
            row.m_pMaterial->setCurrentIndex(row.m_pMaterial->count() - 1);
            bFound = true;
        }
    }
    if (!bFound && bInvalidEntry)
    {
        row.m_pMaterial->addItem("<INVALID>", -1);
        row.m_pMaterial->setCurrentIndex(row.m_pMaterial->count() - 1);
    }
    else if (!bFound)
        row.m_pMaterial->setCurrentIndex(-1);
}

CMaterialGroupChildWidget* CAssetMaterialSetPane::CreateRow(int nMaterialId)
{
    auto* pRow = new CMaterialGroupChildWidget(m_pChildrenScroll->widget(), *this);
    FillMaterialCombo(*pRow, nMaterialId, false);
    const CAssets::SMaterial* pMaterial = FindPlainMaterial(nMaterialId);
    if (pMaterial == nullptr && m_pAssets != nullptr)
        for (const CAssets::SMaterial& sMaterial : m_pAssets->m_asMaterials)
            if (!sMaterial.IsGroup)
            {
                pMaterial = &sMaterial;
                break;
            }
    SetPreviewIcon(pRow->m_pPreview, pMaterial, 50);
    pRow->m_pSeason->SetProperties({pRow->m_pProperty}, 1, false);
    pRow->m_pSeason->setEnabled(!m_pOverrideSeason->isChecked());
    connect(pRow->m_pMaterial, SIGNAL(currentIndexChanged(int)), this, SLOT(ChildMaterialChanged(int)));
    connect(pRow->m_pDelete, SIGNAL(clicked()), this, SLOT(ChildMaterialDelete()));
    connect(pRow->m_pSeason, SIGNAL(clicked()), this, SLOT(ChildMaterialSeasonCurve()));
    connect(pRow->m_pWeight, SIGNAL(valueChanged(double)), this, SLOT(ChildMaterialWeightChanged(double)));
    connect(pRow->m_pWeight, SIGNAL(editingFinished()), this, SLOT(ChildMaterialWeightDone()));
    connect(pRow->m_pWeight, SIGNAL(StartSpin()), this, SLOT(ChildMaterialWeightStartScroll()));
    connect(pRow->m_pWeight, SIGNAL(EndSpin()), this, SLOT(EndScroll()));
    connect(pRow->m_pPreview, SIGNAL(clicked()), this, SLOT(ChildMaterialPreviewClicked()));
    // The trailing spacer keeps the rows packed at the top.
    delete m_pRowsLayout->takeAt(m_pRowsLayout->count() - 1);
    m_pRowsLayout->addWidget(pRow, 0);
    m_pRowsLayout->addStretch(10);
    m_vecRows.push_back(pRow);
    return pRow;
}

void CAssetMaterialSetPane::UpdateGUI()
{
    m_bUpdating = true;
    setEnabled(m_pAssets != nullptr);
    const int nCount = GetAssetCount();
    if (m_pAssets != nullptr)
    {
        for (QWidget* pChild : findChildren<QWidget*>())
            pChild->setEnabled(nCount > 0);
        m_pwAddRemove->setEnabled(true);
        m_pwCopyPaste->setEnabled(true);
    }
    GetAction(eCopy)->setEnabled(nCount > 0);
    GetAction(eDuplicate)->setEnabled(nCount > 0);
    GetAction(ePaste)->setEnabled(nCount > 0 && m_bClipboardValid);
    GetAction(ePasteNew)->setEnabled(m_bClipboardValid);
    if (nCount > 0)
    {
        const int nRow = m_pwNameCombo->currentIndex();
        m_pwNameCombo->clear();
        for (size_t i = 0; i < m_pAssets->m_asMaterials.size(); ++i)
            if (m_pAssets->m_asMaterials[i].IsGroup)
                m_pwNameCombo->addItem(QString::fromUtf8(m_pAssets->m_asMaterials[i].Name.c_str()),
                                       static_cast<int>(i));
        m_pwNameCombo->setCurrentIndex(nRow != -1 && nRow < nCount ? nRow : 0);
        m_nCurrentIndex = m_pwNameCombo->currentIndex();
        CAssets::SMaterial& sSet = *GetCurrentSet();

        while (m_vecRows.size() > sSet.Members.size())
        {
            CMaterialGroupChildWidget* pRow = m_vecRows.back();
            m_vecRows.pop_back();
            m_pRowsLayout->removeWidget(pRow);
            delete pRow;
        }
        while (m_vecRows.size() < sSet.Members.size())
            CreateRow(-1);
        const float fRatio = g_pSysApp != nullptr ? g_pSysApp->GetDevicePixelRatio(true) : 1.0f;
        const int nPreviewWidth = static_cast<int>(50.0f * fRatio);
        for (size_t i = 0; i < sSet.Members.size(); ++i)
        {
            CMaterialGroupChildWidget& row = *m_vecRows[i];
            const SMaterialMember& member = sSet.Members[i];
            row.m_pWeight->setValue(member.Weight);
            row.m_pSeason->SetProperties({row.m_pProperty}, 1, false);
            FillMaterialCombo(row, member.ID, true);
            const CAssets::SMaterial* pMaterial = FindPlainMaterial(member.ID);
            if (pMaterial != nullptr)
            {
                SetPreviewIcon(row.m_pPreview, pMaterial, nPreviewWidth);
                CopySeasonCurveInto(pMaterial->SeasonCurve, *row.m_pProperty);
                row.m_pSeason->setEnabled(!sSet.OverrideSeason);
            }
            else
            {
                row.m_pPreview->setIcon(QIcon());
                row.m_pSeason->setEnabled(false);
            }
        }
        CopySeasonCurveInto(sSet.SeasonCurve, *m_pSeasonProperty);
        m_pwSeason_2->SetProperties({m_pSeasonProperty}, 1, false);
        m_pwSeason_2->setEnabled(sSet.OverrideSeason);
        m_pOverrideSeason->setChecked(sSet.OverrideSeason);
        m_pAddChild->setEnabled(std::any_of(m_pAssets->m_asMaterials.begin(), m_pAssets->m_asMaterials.end(),
                                            [](const CAssets::SMaterial& sMaterial) { return !sMaterial.IsGroup; }));
        // The curves just filled are no edits.
        RunChangePass();
    }
    else
    {
        m_pwNameCombo->clear();
        m_pwNameCombo->addItem(m_table.m_szPlaceholder);
        m_pwNameCombo->setCurrentIndex(0);
        m_nCurrentIndex = -1;
    }
    m_pwAddSpecial->setEnabled(false);
    m_bUpdating = false;
}

void CAssetMaterialSetPane::SetTreeModel(CTreeModel* pModel)
{
    SetAssets(pModel != nullptr ? &pModel->GetAssets() : nullptr);
    if (pModel != nullptr && pModel->m_nMaterialUnderCursor != -1)
    {
        int nRow = 0;
        for (const CAssets::SMaterial& sMaterial : m_pAssets->m_asMaterials)
        {
            if (!sMaterial.IsGroup)
                continue;
            const bool bHolds =
                std::any_of(sMaterial.Members.begin(), sMaterial.Members.end(),
                            [&](const SMaterialMember& member) { return member.ID == pModel->m_nMaterialUnderCursor; });
            if (bHolds)
            {
                // The refresh below keeps this row.
                m_bUpdating = true;
                if (nRow >= m_pwNameCombo->count())
                    for (int i = m_pwNameCombo->count(); i <= nRow; ++i)
                        m_pwNameCombo->addItem(QString());
                m_pwNameCombo->setCurrentIndex(nRow);
                m_bUpdating = false;
                break;
            }
            ++nRow;
        }
    }
    UpdateGUI();
}

// ---- Member edits

int CAssetMaterialSetPane::RowOfSender() const
{
    const QObject* pSender = sender();
    for (size_t i = 0; i < m_vecRows.size(); ++i)
        if (pSender != nullptr && pSender->parent() == m_vecRows[i])
            return static_cast<int>(i);
    return -1;
}

void CAssetMaterialSetPane::MarkModel()
{
    if (m_pAssets != nullptr && m_pAssets->m_pTreeModel != nullptr)
        m_pAssets->m_pTreeModel->m_bResetBuffers = true;
    if (g_pSysApp != nullptr)
        g_pSysApp->RequestRedrawAll();
}

void CAssetMaterialSetPane::AddChild()
{
    CAssets::SMaterial* pSet = GetCurrentSet();
    if (pSet == nullptr)
        return;
    const auto it = std::find_if(m_pAssets->m_asMaterials.begin(), m_pAssets->m_asMaterials.end(),
                                 [](const CAssets::SMaterial& sMaterial) { return !sMaterial.IsGroup; });
    if (it == m_pAssets->m_asMaterials.end())
        return;
    SaveUndo("child material change");
    RefreshReferences();
    const int32_t nId = it->ID;
    pSet = GetCurrentSet();
    pSet->Members.push_back({nId, 1.0f});
    CMaterialGroupChildWidget* pRow = CreateRow(nId);
    if (const CAssets::SMaterial* pMaterial = FindPlainMaterial(nId); pMaterial != nullptr)
    {
        m_bUpdating = true;
        CopySeasonCurveInto(pMaterial->SeasonCurve, *pRow->m_pProperty);
        RunChangePass();
        m_bUpdating = false;
    }
    MarkModel();
}

void CAssetMaterialSetPane::OverrideChanged(bool bState)
{
    CAssets::SMaterial* pSet = GetCurrentSet();
    if (m_bUpdating || pSet == nullptr)
        return;
    // A saved field of the set changes: one undo step like every other change of the library.
    SaveUndo("override season change");
    pSet->OverrideSeason = bState;
    if (m_pAssets->m_pTreeModel != nullptr)
        m_pAssets->m_pTreeModel->m_bResetBuffers = true;
    UpdateGUI();
}

void CAssetMaterialSetPane::OpenCurveEditor(CSplineProperty* pProperty, QWidget* pButton)
{
    if (CSplineEditorDialog* pEditor = GetSharedSplineEditorDialog(); pEditor != nullptr)
        pEditor->Open({pProperty}, 2, pButton->mapToGlobal(QPoint(pButton->width() - 1, 0)), 1.0f);
}

void CAssetMaterialSetPane::SlotSeasonCurve()
{
    if (m_bUpdating || GetCurrentSet() == nullptr)
        return;
    // The editor's own steps name this pane's container, which no document keeps; the library's step is the one
    // Undo takes back.
    SaveUndo("season change");
    OpenCurveEditor(m_pSeasonProperty, m_pwSeason_2);
}

void CAssetMaterialSetPane::ChildMaterialSeasonCurve()
{
    const int nRow = RowOfSender();
    if (m_bUpdating || GetCurrentSet() == nullptr || nRow < 0)
        return;
    SaveUndo("child material change");
    OpenCurveEditor(m_vecRows[static_cast<size_t>(nRow)]->m_pProperty, m_vecRows[static_cast<size_t>(nRow)]->m_pSeason);
}

void CAssetMaterialSetPane::ChildMaterialChanged(int)
{
    const int nRow = RowOfSender();
    CAssets::SMaterial* pSet = GetCurrentSet();
    if (m_bUpdating || pSet == nullptr || nRow < 0 || nRow >= static_cast<int>(pSet->Members.size()))
        return;
    SaveUndo("child material change");
    CMaterialGroupChildWidget& row = *m_vecRows[static_cast<size_t>(nRow)];
    const QVariant data = row.m_pMaterial->currentData();
    pSet->Members[static_cast<size_t>(nRow)].ID = data.isValid() ? data.toInt() : -1;
    SetPreviewIcon(row.m_pPreview, FindPlainMaterial(pSet->Members[static_cast<size_t>(nRow)].ID), 50);
    UpdateGUI();
    MarkModel();
}

void CAssetMaterialSetPane::ChildMaterialDelete()
{
    const int nRow = RowOfSender();
    CAssets::SMaterial* pSet = GetCurrentSet();
    if (m_bUpdating || pSet == nullptr || nRow < 0 || nRow >= static_cast<int>(pSet->Members.size()))
        return;
    SaveUndo("child material change");
    // The row's button is still sending: the row leaves the layout and the list now and is freed later.
    CMaterialGroupChildWidget* pRow = m_vecRows[static_cast<size_t>(nRow)];
    m_vecRows.erase(m_vecRows.begin() + nRow);
    m_pRowsLayout->removeWidget(pRow);
    pRow->hide();
    if (pRow->m_pProperty != nullptr)
    {
        if (CSplineEditorDialog* pEditor = GetSharedSplineEditorDialog(); pEditor != nullptr)
            pEditor->Forget();
        DeleteProperty(pRow->m_pProperty);
        pRow->m_pProperty = nullptr;
    }
    pRow->deleteLater();
    pSet->Members.erase(pSet->Members.begin() + nRow);
    MarkModel();
}

void CAssetMaterialSetPane::ChildMaterialWeightStartScroll()
{
    if (m_bUpdating || GetCurrentSet() == nullptr || RowOfSender() < 0)
        return;
    SaveUndo("child material change");
    m_bSpinning = true;
}

void CAssetMaterialSetPane::ChildMaterialWeightChanged(double)
{
    if (m_bUpdating || !m_bSpinning)
        return;
    ChildMaterialWeightDone();
}

void CAssetMaterialSetPane::ChildMaterialWeightDone()
{
    const int nRow = RowOfSender();
    CAssets::SMaterial* pSet = GetCurrentSet();
    if (m_bUpdating || pSet == nullptr || nRow < 0 || nRow >= static_cast<int>(pSet->Members.size()))
        return;
    if (!m_bSpinning)
        SaveUndo("child material change");
    pSet->Members[static_cast<size_t>(nRow)].Weight =
        static_cast<float>(m_vecRows[static_cast<size_t>(nRow)]->m_pWeight->value());
    MarkModel();
}

void CAssetMaterialSetPane::EndScroll()
{
    m_bSpinning = false;
}

void CAssetMaterialSetPane::ChildMaterialPreviewClicked()
{
    const int nRow = RowOfSender();
    CAssets::SMaterial* pSet = GetCurrentSet();
    if (m_bUpdating || pSet == nullptr || nRow < 0 || nRow >= static_cast<int>(pSet->Members.size()))
        return;
    if (auto* pMain = dynamic_cast<MainWindow*>(g_pSysApp); pMain != nullptr)
        pMain->ShowAsset(1, pSet->Members[static_cast<size_t>(nRow)].ID, false);
}

void CAssetMaterialSetPane::PropertiesChanged()
{
    CAssets::SMaterial* pSet = GetCurrentSet();
    if (m_bUpdating || pSet == nullptr)
        return;
    if (const OxaBezierSpline* pCurve = m_pSeasonProperty->FindProfileSpline(); pCurve != nullptr)
        pSet->SeasonCurve = *pCurve;
    m_pwSeason_2->SetProperties({m_pSeasonProperty}, 1, false);
    for (size_t i = 0; i < m_vecRows.size() && i < pSet->Members.size(); ++i)
    {
        CMaterialGroupChildWidget& row = *m_vecRows[i];
        const auto it = m_pAssets->m_mapMaterialIds.find(pSet->Members[i].ID);
        CAssets::SMaterial* pMaterial =
            it != m_pAssets->m_mapMaterialIds.end() && it->second < static_cast<int>(m_pAssets->m_asMaterials.size())
                ? &m_pAssets->m_asMaterials[static_cast<size_t>(it->second)]
                : nullptr;
        if (row.m_pProperty == nullptr)
            continue;
        if (row.m_pProperty->IsChanged())
        {
            row.m_pSeason->SetProperties({row.m_pProperty}, 1, false);
            if (pMaterial != nullptr && row.m_pProperty->FindProfileSpline() != nullptr)
                pMaterial->SeasonCurve = *row.m_pProperty->FindProfileSpline();
        }
        else if (pMaterial != nullptr)
        {
            *row.m_pProperty->GetProfileSpline() = pMaterial->SeasonCurve;
            row.m_pSeason->SetProperties({row.m_pProperty}, 1, false);
        }
    }
}

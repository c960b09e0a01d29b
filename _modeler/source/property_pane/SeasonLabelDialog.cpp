#include "property_pane/SeasonLabelDialog.h"

#include "model/TimelineData.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaSysApp.h"
#include "property_pane/SeasonLabelSteps.h"
#include "tool_dialogs/MessageBox.h"
#include "tree_window/TreeWindow.h"
#include "widgets/DoubleSpinBox.h"
#include "widgets/MessageBoxFlags.h"
#include "widgets/SvgIconEngine.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace
{
QString TrSeasonLabels(const char* szText)
{
    return QCoreApplication::translate("CSeasonLabelDialog", szText);
}

// The labels a new model starts with.
const SSeasonLabel c_aDefaultSeasonLabels[] = {
    {"Spring", 0.0f}, {"Summer", 0.333f}, {"Autumn", 0.666f}, {"Winter", 1.0f}};

// Takes the layout item out and deletes it with its widget.
void DeleteSeasonRowItem(QLayoutItem* pItem)
{
    if (pItem == nullptr)
        return;
    delete pItem->widget();
    delete pItem;
}
} // namespace

CTreeModel* FindActiveSeasonModel()
{
    auto* pWindow = g_pSysApp != nullptr ? dynamic_cast<CTreeWindow*>(g_pSysApp->GetActiveDisplaySystem()) : nullptr;
    return pWindow != nullptr ? &pWindow->GetTreeModel() : nullptr;
}

bool ApplySeasonRecord(const std::function<void(STimelineData&)>& fnChange)
{
    CTreeModel* pModel = FindActiveSeasonModel();
    if (pModel == nullptr)
        return false;
    // The copy refers to the model's curves without owning them, so discarding it leaves them alone.
    STimelineData sRecord = pModel->m_sTimelineData;
    fnChange(sRecord);
    pModel->SetTimelineData(sRecord);
    return true;
}

CSeasonLabelDialog::CSeasonLabelDialog(QWidget* pParent)
    : CClickAwayDialog(pParent), m_pForm(new SSeasonLabelDialogForm)
{
    SSeasonLabelDialogForm& f = *m_pForm;
    setObjectName(QStringLiteral("CSeasonLabelDialog"));
    resize(297, 325);

    f.verticalLayout_2 = new QVBoxLayout(this);
    f.verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    f.verticalLayout_2->setSpacing(4);
    f.verticalLayout_2->setContentsMargins(4, 4, 4, 4);
    f.groupBox = new QGroupBox(this);
    f.groupBox->setObjectName(QStringLiteral("groupBox"));
    f.verticalLayout = new QVBoxLayout(f.groupBox);
    f.verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    f.verticalLayout->setSpacing(4);
    f.verticalLayout->setContentsMargins(4, 4, 4, 4);
    f.m_pScroll = new QScrollArea(f.groupBox);
    f.m_pScroll->setObjectName(QStringLiteral("m_pScroll"));
    f.m_pScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    f.m_pScroll->setWidgetResizable(true);
    f.m_pScroll->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignTop);
    f.verticalLayout->addWidget(f.m_pScroll);
    f.verticalLayout_2->addWidget(f.groupBox);
    f.horizontalLayout = new QHBoxLayout();
    f.horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    f.horizontalLayout->setSpacing(0);
    f.m_pReset = new QPushButton(this);
    f.m_pReset->setObjectName(QStringLiteral("m_pReset"));
    f.horizontalLayout->addWidget(f.m_pReset);
    f.horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    f.m_pAdd = new QPushButton(this);
    f.m_pAdd->setObjectName(QStringLiteral("m_pAdd"));
    f.horizontalLayout->addWidget(f.m_pAdd);
    f.verticalLayout_2->addLayout(f.horizontalLayout);

    setWindowTitle(TrSeasonLabels("Edit Season Labels"));
    f.m_pReset->setText(TrSeasonLabels("Reset to default"));
    f.m_pAdd->setText(TrSeasonLabels("Add"));

    auto* pRows = new QWidget();
    m_pRowsLayout = new QVBoxLayout(pRows);
    m_pRowsLayout->setContentsMargins(0, 0, 0, 0);
    m_pRowsLayout->setSpacing(4);
    f.m_pScroll->setWidget(pRows);

    connect(f.m_pReset, SIGNAL(clicked()), this, SLOT(Reset()));
    connect(f.m_pAdd, SIGNAL(clicked()), this, SLOT(Add()));
}

CSeasonLabelDialog::~CSeasonLabelDialog()
{
    delete m_pForm;
}

void CSeasonLabelDialog::AddLabelRow(const QString& strName, float fPosition, bool bFocus)
{
    // The trailing spacer goes and comes back below the new row.
    if (m_pRowsLayout->count() > 0)
        DeleteSeasonRowItem(m_pRowsLayout->takeAt(m_pRowsLayout->count() - 1));

    auto* pRow = new QWidget();
    pRow->setContentsMargins(0, 0, 0, 0);
    auto* pLayout = new QHBoxLayout(pRow);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->setSpacing(4);
    SSeasonLabelRow sRow;
    sRow.m_pDelete = new QToolButton(pRow);
    sRow.m_pDelete->setText(QString());
    sRow.m_pDelete->setIcon(MakeSvgIcon("x"));
    connect(sRow.m_pDelete, SIGNAL(clicked()), this, SLOT(DeleteLabel()));
    sRow.m_pName = new QLineEdit(strName, pRow);
    sRow.m_pPosition = new CDoubleSpinBox(pRow);
    sRow.m_pPosition->setRange(0.0, 1.0);
    sRow.m_pPosition->setSingleStep(0.001);
    sRow.m_pPosition->setDecimals(3);
    sRow.m_pPosition->setValue(fPosition);
    pLayout->addWidget(sRow.m_pDelete, 0);
    pLayout->addWidget(sRow.m_pName, 1);
    pLayout->addWidget(sRow.m_pPosition, 0);

    m_pRowsLayout->addWidget(pRow);
    m_lstRows.append(sRow);
    if (bFocus)
    {
        sRow.m_pName->setFocus();
        sRow.m_pName->selectAll();
    }
    m_pRowsLayout->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
}

void CSeasonLabelDialog::ClearRows()
{
    while (m_pRowsLayout->count() > 0)
        DeleteSeasonRowItem(m_pRowsLayout->takeAt(0));
    m_lstRows.clear();
}

void CSeasonLabelDialog::ApplyLabels()
{
    std::vector<SSeasonLabel> vecLabels;
    vecLabels.reserve(m_lstRows.size());
    for (const SSeasonLabelRow& sRow : m_lstRows)
        vecLabels.push_back(
            {sRow.m_pName->text().toUtf8().toStdString(), static_cast<float>(sRow.m_pPosition->value())});
    SortSeasonLabels(vecLabels);
    ApplySeasonRecord([&vecLabels](STimelineData& sRecord) { sRecord.m_vecSeasonLabels = vecLabels; });
    if (parentWidget() != nullptr)
        parentWidget()->update();
}

void CSeasonLabelDialog::Add()
{
    const CTreeModel* pModel = FindActiveSeasonModel();
    AddLabelRow(TrSeasonLabels("New"), pModel != nullptr ? pModel->m_sTimelineData.m_fSeason : 0.0f, true);
}

void CSeasonLabelDialog::Reset()
{
    // The question takes the activation: the dialog must not close under it.
    m_bCloseOnDeactivate = false;
    const int nAnswer =
        CMessageBox::Question(this, TrSeasonLabels("Are you sure you wish to reset the season labels to default?"),
                              MessageBoxFlags::c_nYes | MessageBoxFlags::c_nNo, MessageBoxFlags::c_nYes);
    if (nAnswer == MessageBoxFlags::c_nYes)
    {
        ClearRows();
        for (const SSeasonLabel& sLabel : c_aDefaultSeasonLabels)
            AddLabelRow(QString::fromStdString(sLabel.m_strName), sLabel.m_fPosition, false);
        ApplyLabels();
    }
    m_bCloseOnDeactivate = true;
}

void CSeasonLabelDialog::DeleteLabel()
{
    // A click from a button that is no longer a row's changes nothing.
    const QObject* pSender = sender();
    const auto itRow = std::find_if(m_lstRows.begin(), m_lstRows.end(),
                                    [pSender](const SSeasonLabelRow& sRow) { return sRow.m_pDelete == pSender; });
    if (itRow == m_lstRows.end())
        return;
    const int nRow = static_cast<int>(itRow - m_lstRows.begin());
    DeleteSeasonRowItem(m_pRowsLayout->takeAt(nRow));
    m_lstRows.removeAt(nRow);
    ApplyLabels();
}

void CSeasonLabelDialog::hideEvent(QHideEvent* pEvent)
{
    ApplyLabels();
    CClickAwayDialog::hideEvent(pEvent);
    emit Closed();
}

#include "widgets/GrowthWizardDialog.h"

#include "generators/Generator.h"
#include "model/TimelineData.h"
#include "model/TreeModel.h"
#include "nodes/core/Node.h"
#include "oxacommon/OxaSysApp.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

std::vector<CGrowthWizardDialog::SRow> CGrowthWizardDialog::CollectRows(CTreeModel& model)
{
    std::vector<SRow> vecRows;
    for (CGenerator* pGenerator : model.m_vecGenerators)
    {
        if (pGenerator == nullptr || pGenerator->m_pTemplateNode == nullptr)
            continue;
        SRow row;
        row.m_pGenerator = pGenerator;
        row.m_strName = pGenerator->GetName();
        row.m_nLevel = pGenerator->GetLevel();
        // A generator right under the root starts the tree: it grows where it stands.
        std::vector<CGenerator*> vecParents;
        model.GetParentGenerators(pGenerator, vecParents);
        for (const CGenerator* pParent : vecParents)
            if (pParent != nullptr && pParent->IsRootGenerator())
                row.m_bInPlace = true;
        vecRows.push_back(row);
    }
    return vecRows;
}

void CGrowthWizardDialog::Apply(CTreeModel& model)
{
    for (const SRow& row : CollectRows(model))
    {
        if (g_pSysApp != nullptr)
            g_pSysApp->SaveUndoState(row.m_pGenerator, c_szUndoLabel, false);
        row.m_pGenerator->m_pTemplateNode->SetDefaultGrowthCurves(row.m_pGenerator->GetDerivedProperties(),
                                                                  row.m_bInPlace, row.m_nLevel);
        if (row.m_pGenerator->IsDirty())
            row.m_pGenerator->RunChangePass();
    }
    STimelineData sData;
    sData.CopySettingsFrom(model.m_sTimelineData);
    sData.m_bGrowth = true;
    model.SetTimelineData(sData);
    // Growth changes every node's shape: the whole tree is built again.
    model.m_bFullRecompute = true;
}

CGrowthWizardDialog::CGrowthWizardDialog(QWidget* pParent, CTreeModel& model) : CClickAwayDialog(pParent)
{
    setWindowTitle("Growth wizard");
    setObjectName("GrowthWizardDialog");
    m_bCloseOnReturn = false;
    QVBoxLayout* pLayout = new QVBoxLayout(this);
    // The dialog's own margins hold its title band.
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->addWidget(new QLabel("These generators get growth settings that suit a growth animation:", this));

    const std::vector<SRow> vecRows = CollectRows(model);
    m_pTable = new QTableWidget(static_cast<int>(vecRows.size()), 3, this);
    m_pTable->setObjectName("GrowthWizardGenerators");
    m_pTable->setHorizontalHeaderLabels({"Generator", "Level", "Grows"});
    m_pTable->verticalHeader()->hide();
    m_pTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pTable->setSelectionMode(QAbstractItemView::NoSelection);
    for (int i = 0; i < static_cast<int>(vecRows.size()); ++i)
    {
        const SRow& row = vecRows[static_cast<size_t>(i)];
        m_pTable->setItem(i, 0, new QTableWidgetItem(QString::fromStdString(row.m_strName)));
        m_pTable->setItem(i, 1, new QTableWidgetItem(QString::number(row.m_nLevel)));
        m_pTable->setItem(i, 2, new QTableWidgetItem(row.m_bInPlace ? "In place" : "From its parent"));
    }
    m_pTable->horizontalHeader()->setStretchLastSection(true);
    m_pTable->resizeColumnsToContents();
    m_pTable->setMinimumWidth(360);
    // Every generator in view at once, up to a dozen; a longer list scrolls.
    int nRowsHeight = 0;
    for (int i = 0; i < std::min(m_pTable->rowCount(), c_nRowsInView); ++i)
        nRowsHeight += m_pTable->rowHeight(i);
    m_pTable->setMinimumHeight(m_pTable->horizontalHeader()->sizeHint().height() + nRowsHeight +
                               2 * m_pTable->frameWidth());
    pLayout->addWidget(m_pTable);

    QLabel* pCollision = new QLabel(c_szCollisionNote, this);
    pCollision->setObjectName("GrowthWizardCollision");
    pLayout->addWidget(pCollision);

    QDialogButtonBox* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(pButtons, SIGNAL(accepted()), this, SLOT(accept()));
    connect(pButtons, SIGNAL(rejected()), this, SLOT(reject()));
    pLayout->addWidget(pButtons);
}

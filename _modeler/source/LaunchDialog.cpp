#include "LaunchDialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace
{
QPushButton* CheckableButton(const QString& strText, QWidget* pParent)
{
    auto* pButton = new QPushButton(strText, pParent);
    pButton->setCheckable(true);
    return pButton;
}
} // namespace

CLaunchDialog::CLaunchDialog(QWidget* pParent) : CClickAwayDialog(pParent)
{
    setObjectName("LaunchDialog");
    auto* pLayout = new QHBoxLayout(this);

    auto* pSidebar = new QVBoxLayout();
    m_pNewButton = CheckableButton("New", this);
    m_pRecentButton = CheckableButton("Recent", this);
    m_pSamplesButton = CheckableButton("Samples", this);
    for (QPushButton* pButton : {m_pNewButton, m_pRecentButton, m_pSamplesButton})
    {
        pSidebar->addWidget(pButton);
        connect(pButton, &QPushButton::clicked, this, [this, pButton]() {
            for (QPushButton* pOther : {m_pNewButton, m_pRecentButton, m_pSamplesButton})
                pOther->setChecked(pOther == pButton);
            ChangeTab();
        });
    }
    pSidebar->addStretch(1);
    m_pShowOnStartCheck = new QCheckBox("Show at start-up", this);
    m_pShowOnStartCheck->setChecked(QSettings().value("ShowNewOnStart", true).toBool());
    pSidebar->addWidget(m_pShowOnStartCheck);
    m_pCancelButton = new QPushButton("Cancel", this);
    connect(m_pCancelButton, &QPushButton::clicked, this, &QDialog::reject);
    pSidebar->addWidget(m_pCancelButton);
    pLayout->addLayout(pSidebar);

    auto* pMain = new QVBoxLayout();
    auto* pKinds = new QHBoxLayout();
    m_pGamesButton = CheckableButton("Games", this);
    m_pVfxButton = CheckableButton("VFX", this);
    m_pThirdKindButton = CheckableButton("Other", this);
    for (QPushButton* pButton : {m_pGamesButton, m_pVfxButton, m_pThirdKindButton})
        pKinds->addWidget(pButton);
    pMain->addLayout(pKinds);
    m_pPages = new QStackedWidget(this);
    for (int i = 0; i < 3; ++i)
        m_pPages->addWidget(new QWidget(m_pPages));
    pMain->addWidget(m_pPages, 1);
    pLayout->addLayout(pMain, 1);
}

void CLaunchDialog::ChangeTab()
{
    EPage ePage = ePageNew;
    if (m_pRecentButton->isChecked())
        ePage = ePageRecent;
    else if (m_pSamplesButton->isChecked())
        ePage = ePageSamples;
    m_pPages->setCurrentIndex(ePage);
    m_pThirdKindButton->setVisible(ePage == ePageSamples);
}

int CLaunchDialog::GetCurrentPage() const
{
    return m_pPages->currentIndex();
}

#include "widgets/DisplaySystemGroupWidget.h"

#include "widgets/DisplaySystemWidget.h"
#include "widgets/FlowLayout.h"

#include <QCloseEvent>
#include <QFrame>
#include <QToolBar>
#include <QVBoxLayout>

namespace
{
constexpr int c_nToolBarIconSize = 19;
}

CDisplaySystemGroupWidget::CDisplaySystemGroupWidget(OxaDisplaySystem* pDisplaySystem, QWidget* pParent,
                                                     const QSurfaceFormat& format, CDisplaySystemWidget* pReferenceView)
    : QWidget(pParent), m_pReferenceView(pReferenceView)
{
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->setSpacing(0);

    m_pToolBar = new QToolBar(this);
    m_pToolBar->setIconSize(QSize(c_nToolBarIconSize, c_nToolBarIconSize));
    pLayout->addWidget(m_pToolBar);

    m_pRibbon = new QWidget(this);
    m_pRibbon->setObjectName("Ribbon");
    new CFlowLayout(m_pRibbon, 0, -1, -1);
    pLayout->addWidget(m_pRibbon);

    m_pFrame = new QFrame(this);
    auto* pFrameLayout = new QVBoxLayout(m_pFrame);
    pFrameLayout->setContentsMargins(0, 0, 0, 0);
    m_pView = new CDisplaySystemWidget(pDisplaySystem, m_pFrame);
    m_pView->setFormat(format);
    pFrameLayout->addWidget(m_pView);
    pLayout->addWidget(m_pFrame, 1);
}

void CDisplaySystemGroupWidget::closeEvent(QCloseEvent* pEvent)
{
    pEvent->ignore();
}

#include "docking/DockManager.h"

#include "docking/DockArea.h"
#include "docking/DockStateFormat.h"
#include "docking/DockWidget.h"
#include "oxacommon/OxaSysApp.h"
#include "widgets/KeepWidgetOnScreen.h"

#include <QMainWindow>

namespace ads
{
namespace
{
unsigned int s_uConfigFlags = CDockManager::DefaultBaseConfig;
} // namespace

void CDockManager::setConfigFlags(unsigned int uFlags)
{
    s_uConfigFlags = uFlags;
}

void CDockManager::setConfigFlag(eConfigFlag eFlag, bool bOn)
{
    if (bOn)
        s_uConfigFlags |= eFlag;
    else
        s_uConfigFlags &= ~static_cast<unsigned int>(eFlag);
}

unsigned int CDockManager::configFlags()
{
    return s_uConfigFlags;
}

bool CDockManager::testConfigFlag(eConfigFlag eFlag)
{
    return (s_uConfigFlags & eFlag) != 0;
}

CDockManager::CDockManager(QMainWindow* pMainWindow)
    : QObject(pMainWindow)
    , m_pMainWindow(pMainWindow)
    , m_uConfigFlags(s_uConfigFlags)
{
    setObjectName("DockManager");
    // Side columns reach the window's corners, so a pane at the bottom of the central area stays under the
    // central widget only.
    pMainWindow->setCorner(Qt::TopLeftCorner, Qt::LeftDockWidgetArea);
    pMainWindow->setCorner(Qt::BottomLeftCorner, Qt::LeftDockWidgetArea);
    pMainWindow->setCorner(Qt::TopRightCorner, Qt::RightDockWidgetArea);
    pMainWindow->setCorner(Qt::BottomRightCorner, Qt::RightDockWidgetArea);
    // Panes split and tab freely; a form that forced every side into one tab stack would undo the splits.
    pMainWindow->setDockOptions(QMainWindow::AllowNestedDocks | QMainWindow::AllowTabbedDocks);
    pMainWindow->setTabPosition(Qt::AllDockWidgetAreas, QTabWidget::North);
}

CDockManager::~CDockManager()
{
    for (CDockWidget* pDock : m_aDocks)
        pDock->m_pManager = nullptr;
}

void CDockManager::setStyleSheet(const QString& strStyleSheet)
{
    m_strStyleSheet = strStyleSheet;
    for (CDockWidget* pDock : m_aDocks)
        pDock->setStyleSheet(strStyleSheet);
}

CDockArea* CDockManager::setCentralWidget(CDockWidget* pDock)
{
    if (!AcceptDock(pDock))
        return nullptr;
    if (QWidget* pContent = pDock->widget())
        m_pMainWindow->setCentralWidget(pContent);
    // The pane itself is not part of the layout: it keeps its names and stays out of sight.
    pDock->hide();
    m_pCentralDock = pDock;
    if (m_pCentralArea == nullptr)
    {
        m_pCentralArea = NewArea();
        m_pCentralArea->m_bCentral = true;
    }
    m_pCentralArea->AddDock(pDock);
    return m_pCentralArea;
}

CDockArea* CDockManager::addDockWidget(Qt::DockWidgetArea eSide, CDockWidget* pDock, CDockArea* pTargetArea)
{
    if (eSide != Qt::LeftDockWidgetArea && eSide != Qt::RightDockWidgetArea && eSide != Qt::TopDockWidgetArea &&
        eSide != Qt::BottomDockWidgetArea)
    {
        if (g_pSysApp != nullptr)
            g_pSysApp->Print("<error>Dock pane '%s' cannot be placed: no side given.\n",
                             pDock != nullptr ? pDock->objectName().toUtf8().constData() : "");
        return nullptr;
    }
    if (!AcceptDock(pDock))
        return nullptr;
    const QList<CDockWidget*> aTarget =
        (pTargetArea != nullptr && !pTargetArea->IsCentral()) ? pTargetArea->dockWidgets() : QList<CDockWidget*>();
    CDockArea* pArea = NewArea();
    pArea->AddDock(pDock);
    if (aTarget.isEmpty())
    {
        // A side of the window; next to the central area this is the same place, as the corners belong to the
        // side columns.
        m_pMainWindow->addDockWidget(eSide, pDock);
        return pArea;
    }
    const Qt::Orientation eOrientation =
        (eSide == Qt::TopDockWidgetArea || eSide == Qt::BottomDockWidgetArea) ? Qt::Vertical : Qt::Horizontal;
    CDockWidget* pAnchor = aTarget.first();
    const Qt::DockWidgetArea eTargetSide = m_pMainWindow->dockWidgetArea(pAnchor);
    if (aTarget.size() > 1 || !m_pMainWindow->tabifiedDockWidgets(pAnchor).isEmpty())
    {
        // Qt splits a tab group by adding one more tab to it: the pane goes next to the group at the end of the
        // group's side instead, which is the group's own place when it ends its side (the right column's tabs
        // with the console below them).
        m_pMainWindow->addDockWidget(eTargetSide, pDock, eOrientation);
        return pArea;
    }
    m_pMainWindow->splitDockWidget(pAnchor, pDock, eOrientation);
    if (eSide == Qt::TopDockWidgetArea || eSide == Qt::LeftDockWidgetArea)
        m_pMainWindow->splitDockWidget(pDock, pAnchor, eOrientation); // Qt puts the new pane after the split one
    return pArea;
}

CDockArea* CDockManager::addDockWidgetTabToArea(CDockWidget* pDock, CDockArea* pArea)
{
    if (pArea == nullptr || pArea->IsCentral() || pArea->dockWidgets().isEmpty())
        return addDockWidget(Qt::RightDockWidgetArea, pDock, nullptr);
    const QList<CDockWidget*> aDocks = pArea->dockWidgets();
    if (!AcceptDock(pDock))
        return nullptr;
    m_pMainWindow->tabifyDockWidget(aDocks.last(), pDock);
    pArea->AddDock(pDock);
    return pArea;
}

void CDockManager::removeDockWidget(CDockWidget* pDock)
{
    if (pDock == nullptr || !m_aDocks.contains(pDock))
        return;
    if (pDock != m_pCentralDock)
        m_pMainWindow->removeDockWidget(pDock);
    ForgetDock(pDock);
    pDock->AttachToManager(nullptr);
}

QByteArray CDockManager::saveState(int nVersion) const
{
    return WrapDockState(m_pMainWindow->saveState(0), nVersion);
}

bool CDockManager::restoreState(const QByteArray& aState, int nVersion)
{
    QByteArray aPayload;
    if (!UnwrapDockState(aState, nVersion, aPayload))
        return false;
    if (!m_pMainWindow->restoreState(aPayload, 0))
        return false;
    // The state may come from a larger screen: a floating pane must stay where it can be reached.
    for (CDockWidget* pDock : m_aDocks)
        if (pDock->isFloating())
            KeepWidgetOnScreen(pDock);
    return true;
}

CDockWidget* CDockManager::findDockWidget(const QString& strObjectName) const
{
    for (CDockWidget* pDock : m_aDocks)
        if (pDock->objectName() == strObjectName)
            return pDock;
    return nullptr;
}

QList<CDockWidget*> CDockManager::dockWidgets() const
{
    return m_aDocks;
}

CDockArea* CDockManager::dockAreaOf(const CDockWidget* pDock) const
{
    for (CDockArea* pArea : m_aAreas)
        for (const QPointer<CDockWidget>& pMember : pArea->m_aDocks)
            if (pMember == pDock)
                return pArea;
    return nullptr;
}

bool CDockManager::AcceptDock(CDockWidget* pDock)
{
    if (pDock == nullptr)
        return false;
    // The saved layout finds panes by object name: a pane without one could never be restored.
    if (pDock->objectName().isEmpty())
    {
        if (g_pSysApp != nullptr)
            g_pSysApp->Print("<error>Dock pane '%s' has no object name and cannot be placed.\n",
                             pDock->windowTitle().toUtf8().constData());
        return false;
    }
    if (m_aDocks.contains(pDock))
    {
        // Placed again: it leaves its former area.
        if (CDockArea* pOld = dockAreaOf(pDock))
            pOld->RemoveDock(pDock);
    }
    else
    {
        m_aDocks.append(pDock);
    }
    pDock->AttachToManager(this);
    pDock->setStyleSheet(m_strStyleSheet);
    return true;
}

CDockArea* CDockManager::NewArea()
{
    auto* pArea = new CDockArea(m_pMainWindow, this);
    m_aAreas.append(pArea);
    return pArea;
}

void CDockManager::ForgetDock(CDockWidget* pDock)
{
    m_aDocks.removeAll(pDock);
    for (CDockArea* pArea : m_aAreas)
        pArea->RemoveDock(pDock);
    if (m_pCentralDock == pDock)
        m_pCentralDock = nullptr;
}
} // namespace ads

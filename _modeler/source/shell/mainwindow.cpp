#include "shell/mainwindow.h"

#include "asset_panes/AssetMaterialPane.h"
#include "asset_panes/AssetMeshPane.h"
#include "shell/BatchGlContext.h"
#include "tool_dialogs/MessageBox.h"
#include "tool_dialogs/ScriptPane.h"
#include "widgets/MessageBoxFlags.h"

#include "docking/DockWidget.h"
#include "export_dialog/ExportManager.h"
#include "oxacommon/OxaMessageOutput.h"
#include "generators/Generator.h"
#include "geoexport/TreeGeometryExportCustom.h"
#include "model/TreeModel.h"
#include "oxacommon/ListEntryProperties.h"
#include "oxacommon/OxaGlContext.h"
#include "property_pane/PropertyBar.h"
#include "property_pane/ScrollableToolbox.h"
#include "shell/ConsoleTranslator.h"
#include "tree_window/TreeViewStatics.h"
#include "widgets/ConsoleView.h"
#include "widgets/InterfaceTexts.h"

#include "tool_dialogs/TimelineDockWidget.h"
#include "tree_window/TreeWindow.h"
#include "widgets/DisplaySystemGroupWidget.h"
#include "widgets/DisplaySystemWidget.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QOpenGLWidget>
#include <QScreen>
#include <QSettings>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <QUuid>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <embree3/rtcore.h>
#include <omp.h>

std::string MainWindow::ms_strApplicationDirOverride;
MainWindow::MessageBoxHook MainWindow::ms_messageBoxHook;

namespace
{
void IgnoreMainWindowEmbreeError(void* pUserPointer, RTCError eError, const char* szText) {}

QFont MainWindowThemeFont()
{
    QFont font("Inter");
    font.setPointSize(10);
    font.setWeight(QFont::Normal);
    font.setPixelSize(11);
    return font;
}

// Seen in batch output, where nothing else reads the markup.
constexpr const char* c_szBatchFatalTag = "<fatal>";

// The view's pace while the wind blows: about thirty frames a second.
constexpr int c_nWindFrameMilliseconds = 33;
} // namespace

MainWindow::MainWindow(bool bInteractive, bool bNothingGiven)
    : QMainWindow(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                               Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      m_pPreviousSysApp(g_pSysApp), m_bBatchMode(!bInteractive), m_bNothingGiven(bNothingGiven)
{
    // Services are called from the first pane on: the pointer comes first.
    g_pSysApp = this;

    if (const QScreen* pScreen = QGuiApplication::primaryScreen())
        move(pScreen->availableGeometry().topLeft());

    m_pEmbreeDevice = rtcNewDevice("");
    if (m_pEmbreeDevice != nullptr)
        rtcSetDeviceErrorFunction(m_pEmbreeDevice, &IgnoreMainWindowEmbreeError, nullptr);

    setAcceptDrops(true);

    m_pIdleTimer = new QTimer(this);
    m_pIdleTimer->setSingleShot(true);
    connect(m_pIdleTimer, SIGNAL(timeout()), this, SLOT(OnIdle()));
    m_pDrawTimer = new QTimer(this);
    m_pDrawTimer->setSingleShot(true);
    connect(m_pDrawTimer, SIGNAL(timeout()), this, SLOT(OnIdleDraw()));

    m_startTime = std::chrono::steady_clock::now();
    m_strApplicationDir = !ms_strApplicationDirOverride.empty()
                              ? ms_strApplicationDirOverride
                              : QCoreApplication::applicationDirPath().toUtf8().toStdString();
    while (m_strApplicationDir.size() > 1 && m_strApplicationDir.back() == '/')
        m_strApplicationDir.pop_back();

    char szVersion[64];
    std::snprintf(szVersion, sizeof(szVersion), "%d.%d.%d %s", 10, 1, 0, "");
    m_strProductTitle = std::string(" Modeler ") + szVersion;

    if (m_bBatchMode)
    {
        // The navigation reads the process-wide copies of the reverse flags; a batch run keeps the defaults.
        g_bReversePanning = m_bReversePanning;
        g_bReverseRotating = m_bReverseRotating;
        g_bReverseZooming = m_bReverseZooming;
        SlotChangeTheme();
    }
    else
        BuildInteractiveShell();

    // Common tail.
    m_bConstructing = false;
    m_vecCustomExporters = CTreeGeometryCustomExporter::LoadDefinitions(m_strApplicationDir);
    if (m_bBatchMode)
    {
        m_bUseBackgroundComputing = false;
        m_pBatchGl = std::make_unique<CBatchGlContext>();
    }
}

MainWindow::~MainWindow()
{
    m_pIdleTimer->stop();
    if (m_pAutosaveTimer != nullptr)
        m_pAutosaveTimer->stop();
    if (m_pPropertyBar != nullptr)
    {
        QSettings settings;
        WritePropertyFavorites(settings, m_pPropertyBar->GetFavorites());
    }
    // Tree windows still reach the services while they go: they go first. Tabs own theirs, batch work its one.
    // The area is no longer asked for its current tab while its tabs go.
    QMdiArea* pMdiArea = m_pMdiArea;
    m_pMdiArea = nullptr;
    delete pMdiArea;
    // The pane reaches the services while it goes, too.
    delete m_pPropertiesDock;
    m_pPropertiesDock = nullptr;
    m_pPropertyBar = nullptr;
    if (m_bBatchMode)
    {
        // The tree's buffers and textures go with the context current, before the context and its display.
        if (m_pBatchGl && m_pBatchGl->Exists())
            m_pBatchGl->MakeCurrent();
        delete m_pBatchTreeWindow;
        if (m_pBatchGl)
            m_pBatchGl->Destroy();
    }
    m_pBatchTreeWindow = nullptr;
    if (m_pEmbreeDevice != nullptr)
        rtcReleaseDevice(m_pEmbreeDevice);
    m_pEmbreeDevice = nullptr;
    // Each leaves its registry (an entry a later exporter took over stays with that one).
    for (auto it = m_vecCustomExporters.rbegin(); it != m_vecCustomExporters.rend(); ++it)
        delete *it;
    m_vecCustomExporters.clear();
    m_pExportManager.reset();
    g_pSysApp = m_pPreviousSysApp;
}

namespace
{
std::string DataFolderOfApplication(const char* szDataRoot, const std::string& strApplicationDir, const char* szName)
{
    if (szDataRoot != nullptr && szDataRoot[0] != '\0')
        return std::string(szDataRoot) + "/" + szName + "/";
    return strApplicationDir + "/../" + szName + "/";
}
} // namespace

std::string MainWindow::GetVertexPackingDir()
{
    return DataFolderOfApplication(GetDataRoot(), m_strApplicationDir, "vertex_packing");
}

std::string MainWindow::GetTexturePackingDir()
{
    return DataFolderOfApplication(GetDataRoot(), m_strApplicationDir, "texture_packing");
}

std::string MainWindow::GetMeshPackingDir()
{
    return DataFolderOfApplication(GetDataRoot(), m_strApplicationDir, "mesh_packing");
}

std::string MainWindow::GetStandardShadersDir()
{
    return DataFolderOfApplication(GetDataRoot(), m_strApplicationDir, "standard_shaders");
}

std::string MainWindow::GetRenderModesDir()
{
    return DataFolderOfApplication(GetDataRoot(), m_strApplicationDir, "render_modes");
}

std::string MainWindow::GetAppDataDir()
{
    return DataFolderOfApplication(GetDataRoot(), m_strApplicationDir, "app_data");
}

void MainWindow::SetMessageBoxHook(MessageBoxHook hook)
{
    ms_messageBoxHook = std::move(hook);
}

void MainWindow::SetApplicationDirOverride(const std::string& strFolder)
{
    ms_strApplicationDirOverride = strFolder;
}

QSurfaceFormat MainWindow::SurfaceFormatForSamples(int nSamples)
{
    QSurfaceFormat format;
    format.setSamples(nSamples >= 1 && nSamples <= 3 ? 1 << nSamples : 0);
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    format.setAlphaBufferSize(8);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    format.setSwapInterval(1);
    return format;
}

QSurfaceFormat MainWindow::GetSurfaceFormat() const
{
    return SurfaceFormatForSamples(IsSoftwareGlRenderer() ? 0 : m_nSamples);
}

CTreeWindow* MainWindow::FindActiveTreeWindow(bool bPreferLoading)
{
    if (m_bBatchMode)
        return m_pBatchTreeWindow;
    if (bPreferLoading && m_pLoadingTreeWindow != nullptr)
        return m_pLoadingTreeWindow;
    if (m_pMdiArea == nullptr)
        return nullptr;
    const QMdiSubWindow* pSubWindow = CurrentSubWindow();
    const auto* pGroup =
        pSubWindow != nullptr ? qobject_cast<const CDisplaySystemGroupWidget*>(pSubWindow->widget()) : nullptr;
    const CDisplaySystemWidget* pView = pGroup != nullptr ? pGroup->GetView() : nullptr;
    return pView != nullptr ? dynamic_cast<CTreeWindow*>(pView->GetDisplaySystem()) : nullptr;
}

QMdiSubWindow* MainWindow::CurrentSubWindow() const
{
    QMdiSubWindow* pSubWindow = m_pMdiArea != nullptr ? m_pMdiArea->currentSubWindow() : nullptr;
    return pSubWindow != m_pClosingSubWindow ? pSubWindow : nullptr;
}

void MainWindow::SelectAssetInPane(int nKind, int nId, bool bFlag)
{
    if (m_bBatchMode || FindActiveTreeWindow(false) == nullptr)
        return;
    if (nKind == 1 && m_pMaterialPane != nullptr)
    {
        m_pMaterialPane->SelectMaterial(nId);
        if (bFlag && m_pMaterialDock != nullptr)
            m_pMaterialDock->raise();
    }
}

CTreeModel* MainWindow::GetActiveTreeModel(bool bPreferCurrent)
{
    CTreeWindow* pWindow = FindActiveTreeWindow(true);
    return pWindow != nullptr ? &pWindow->GetModel() : nullptr;
}

int MainWindow::GetActiveWindType()
{
    const CTreeModel* pModel = GetActiveTreeModel(true);
    return pModel != nullptr ? pModel->m_sWindConfig.Type : eWindTypeNone;
}

CTreeDocument* MainWindow::GetActiveTreeDocument()
{
    return FindActiveTreeWindow(true);
}

// The file of the tree window that shows the model: the batch window, the one being loaded, or any tab; empty for a
// model no window shows (or one never saved).
std::string MainWindow::GetModelFilePath(CTreeModel* pModel)
{
    if (pModel == nullptr)
        return {};
    for (CTreeWindow* pWindow : {m_pBatchTreeWindow, m_pLoadingTreeWindow})
        if (pWindow != nullptr && &pWindow->GetModel() == pModel)
            return pWindow->GetFilePath();
    if (m_pMdiArea == nullptr)
        return {};
    for (const QMdiSubWindow* pSubWindow : m_pMdiArea->subWindowList())
    {
        if (pSubWindow == m_pClosingSubWindow)
            continue;
        const auto* pGroup = qobject_cast<const CDisplaySystemGroupWidget*>(pSubWindow->widget());
        const CDisplaySystemWidget* pView = pGroup != nullptr ? pGroup->GetView() : nullptr;
        auto* pWindow = pView != nullptr ? dynamic_cast<CTreeWindow*>(pView->GetDisplaySystem()) : nullptr;
        if (pWindow != nullptr && &pWindow->GetModel() == pModel)
            return pWindow->GetFilePath();
    }
    return {};
}

namespace
{
// The folder stored asset paths are relative to: the one being written to while the tree saves (or read from while
// another file is imported into it), else its file's.
QString TreeAssetFolder(const CTreeDocument* pDocument)
{
    if (pDocument != nullptr && !pDocument->GetSaveFolder().empty())
        return QString::fromStdString(pDocument->GetSaveFolder());
    if (pDocument != nullptr && !pDocument->GetFilePath().empty())
        return QFileInfo(QString::fromStdString(pDocument->GetFilePath())).absolutePath();
    return QDir::currentPath();
}
} // namespace

std::string MainWindow::MakePathRelativeToTree(const std::string& strPath)
{
    if (strPath.empty())
        return {};
    return QDir(TreeAssetFolder(FindActiveTreeWindow(true)))
        .relativeFilePath(QString::fromStdString(strPath))
        .toStdString();
}

std::string MainWindow::MakePathAbsoluteFromTree(const std::string& strPath)
{
    // '*' marks a path stored as it must be used; drive letters and network names are left as they are.
    if (!strPath.empty() && strPath[0] == '*')
        return strPath.substr(1);
    if (strPath.empty() || strPath.find(':') != std::string::npos || strPath.rfind("//", 0) == 0)
        return strPath;
    const QDir folder(TreeAssetFolder(FindActiveTreeWindow(true)));
    return QDir::cleanPath(folder.absoluteFilePath(QString::fromStdString(strPath))).toStdString();
}

OxaDisplaySystem* MainWindow::GetActiveDisplaySystem()
{
    return FindActiveTreeWindow(true);
}

void MainWindow::RefreshMeshPane()
{
    if (m_bBatchMode || m_pMeshPane == nullptr)
        return;
    CTreeWindow* pWindow = FindActiveTreeWindow(false);
    m_pMeshPane->SetAssets(pWindow != nullptr ? &pWindow->GetModel().GetAssets() : nullptr);
    m_pMeshPane->UpdateGUI();
}

void MainWindow::ScheduleMeshPaneRefresh(bool bMarkPreviewDirty)
{
    m_bMeshPaneRefreshPending = true;
    m_bMeshPreviewDirty = m_bMeshPreviewDirty || bMarkPreviewDirty;
}

void MainWindow::ReleaseSubdivisionHold()
{
    if (CTreeModel* pModel = GetActiveTreeModel(true))
        pModel->ReleaseSubdivisionHold();
}

void MainWindow::AddFavorite(const std::string& strClassName, const std::string& strPropertyName)
{
    if (m_pPropertyBar != nullptr)
        m_pPropertyBar->AddFavorite(strClassName, strPropertyName);
}

void MainWindow::RemoveFavorite(const std::string& strClassName, const std::string& strPropertyName)
{
    if (m_pPropertyBar != nullptr)
        m_pPropertyBar->RemoveFavorite(strClassName, strPropertyName);
}

void MainWindow::ClearFavorites(const std::string& strClassName)
{
    if (m_pPropertyBar != nullptr)
        m_pPropertyBar->ClearFavorites(strClassName);
}

std::string MainWindow::GetPropertySearchText()
{
    return m_pPropertyBar != nullptr ? m_pPropertyBar->m_strTabLabel : std::string();
}

void MainWindow::ShowPropertyHelp(const std::string& strName)
{
    if (m_pPropertyBar == nullptr)
        return;
    m_pPropertyBar->ShowProperty(strName);
    RefreshPropertyBar(false, false);
}

void MainWindow::SetStatusText(const std::string& strText)
{
    m_strPendingFilterText = strText;
    RequestIdle(1.0f);
}

void MainWindow::RefreshPropertyBar(bool bRebuild, bool bNow)
{
    if (m_bBatchMode || m_pPropertyBar == nullptr)
        return;
    // A rebuild is asked when the shown objects change (a deletion among them): the pop-ups let go of their
    // properties at once, not only when the deferred rebuild runs.
    if (bRebuild)
        CPropertyBar::ForgetRowPopups();
    if (bNow)
    {
        if (bRebuild)
        {
            m_bPropertyBarRebuildPending = false;
            m_pPropertyBar->Rebuild();
        }
        else if (m_pPropertyBar->m_pToolbox != nullptr)
            m_pPropertyBar->m_pToolbox->RelayoutAndRepaint();
        return;
    }
    m_bPropertyBarRefreshPending = true;
    m_bPropertyBarRebuildPending = m_bPropertyBarRebuildPending || bRebuild;
    RequestIdle(1.0f);
}

void MainWindow::OnIdle()
{
    // Node textures render with the GL context and the model the idle work would touch.
    if (m_bSuspended || m_bBusy)
        return;
    if (m_bRepaintOnce)
    {
        m_bRepaintOnce = false;
        if (CTreeWindow* pWindow = FindActiveTreeWindow(false); pWindow != nullptr && pWindow->m_pViewWidget != nullptr)
            pWindow->m_pViewWidget->update();
    }
    if (m_bMeshPaneRefreshPending)
    {
        m_bMeshPaneRefreshPending = false;
        const bool bDirty = m_bMeshPreviewDirty;
        m_bMeshPreviewDirty = false;
        if (m_pMeshPane != nullptr && !m_bBatchMode)
            m_pMeshPane->RefreshPreview(bDirty);
    }
    if (m_bRefreshPanes)
    {
        m_bRefreshPanes = false;
        RefreshMeshPane();
        UpdateAssetPanes();
    }
    // Another tree became active (or the shown one closed): the asset panes show its library.
    if (!m_bBatchMode && FindActiveTreeWindow(false) != m_pAssetPanesWindow)
        UpdateAssetPanes();
    if (m_bToolbarRefreshPending)
    {
        m_bToolbarRefreshPending = false;
        if (CTreeWindow* pWindow = FindActiveTreeWindow(false))
            pWindow->UpdateToolBarState();
    }
    // A picked material selects its row once; later refreshes keep the row the user chose.
    if (CTreeWindow* pWindow = FindActiveTreeWindow(false); pWindow != nullptr)
        pWindow->GetModel().m_nMaterialUnderCursor = -1;
    // A pending rebuild is done by the selection's refresh; a value refresh lays the rows out again.
    const bool bRebuilding = m_bSelectionPanesPending || m_bPropertyBarRebuildPending;
    RefreshSelectionPanes();
    RefreshGenerationPane();
    if (m_bPropertyBarRefreshPending && m_pPropertyBar != nullptr)
    {
        m_bPropertyBarRefreshPending = false;
        if (!bRebuilding && m_pPropertyBar->m_pToolbox != nullptr)
            m_pPropertyBar->m_pToolbox->RelayoutAndRepaint();
        RefreshTimeline();
        // The rule rows show the values a rule run or an edit has left.
        if (!bRebuilding && m_pScriptPane != nullptr)
            m_pScriptPane->UpdateRuleControls();
    }
    if (!m_strPendingFilterText.empty() && m_pPropertyBar != nullptr)
    {
        const std::string strText = m_strPendingFilterText;
        m_strPendingFilterText.clear();
        m_pPropertyBar->SetFilterText(strText);
    }
    // Playback steps on every tick and keeps the ticks coming while it plays.
    if (m_pTimelinePane != nullptr && !m_bFileDialogOpen && m_pTimelinePane->AdvancePlayback())
        m_pIdleTimer->start(1);
    // A click on a generator made into geometry forces offers those forces.
    if (!m_bBatchMode)
        if (CTreeWindow* pWindow = FindActiveTreeWindow(false);
            pWindow != nullptr && pWindow->m_DisplaySystem.m_pPendingMenuObject != nullptr)
            pWindow->ShowPendingSelectionMenu();
}

void MainWindow::RefreshTimeline()
{
    if (m_pTimelinePane != nullptr && !m_bBatchMode)
        m_pTimelinePane->UpdateGUI();
}

QUuid MainWindow::CreateUuid()
{
    return QUuid::createUuid();
}

bool MainWindow::IsControlDown()
{
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
}

bool MainWindow::IsShiftDown()
{
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
}

bool MainWindow::IsAltDown()
{
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier);
}

bool MainWindow::MouseAction(int nKind)
{
    const Qt::MouseButtons buttons = QGuiApplication::mouseButtons();
    const Qt::KeyboardModifiers modifiers = QGuiApplication::keyboardModifiers();
    return MouseActionFromButtons(nKind, m_eControlScheme, buttons.testFlag(Qt::LeftButton),
                                  buttons & (Qt::MiddleButton | Qt::BackButton | Qt::ForwardButton),
                                  buttons.testFlag(Qt::RightButton), modifiers.testFlag(Qt::AltModifier),
                                  modifiers.testFlag(Qt::ShiftModifier));
}

OxaProperty* MainWindow::CreateProperty(int nType, OxaPropertyContainer* pOwner, const std::string& strName,
                                        bool /*bSaved*/)
{
    if (dynamic_cast<CGenerator*>(pOwner) == nullptr)
        return nullptr;
    return MakeListEntryProperty(nType, *pOwner, strName, true);
}

float MainWindow::GetElapsedSeconds()
{
    return std::chrono::duration<float>(std::chrono::steady_clock::now() - m_startTime).count();
}

void MainWindow::RequestRedrawAll()
{
    if (m_bBatchMode || m_bSuspended)
        return;
    if (QThread::currentThread() != thread())
    {
        QMetaObject::invokeMethod(
            this, [this]() { RequestRedrawAll(); }, Qt::QueuedConnection);
        return;
    }
    // A frame the wind's pace has planned later comes at once.
    if (!m_pDrawTimer->isActive() || m_pDrawTimer->remainingTime() > 1)
        m_pDrawTimer->start(1);
}

void MainWindow::RequestToolbarRefresh()
{
    m_bToolbarRefreshPending = true;
    RequestIdle(1.0f);
}

void MainWindow::OnIdleDraw()
{
    if (m_bBatchMode || m_bSuspended || m_pMdiArea == nullptr)
        return;
    // A computation that lets events through (its progress) holds the model half built: the views wait for it.
    for (CTreeWindow* pWindow : OpenTreeWindows())
    {
        const CTreeModel& model = pWindow->GetTreeModel();
        if (model.m_bComputeRunning && model.m_eComputeStyle == 0)
        {
            m_pDrawTimer->start(500);
            return;
        }
    }
    // The active tree window's view, or every view when no tree window is active.
    std::vector<CTreeWindow*> vecWindows;
    if (CTreeWindow* pActive = FindActiveTreeWindow(false))
        vecWindows.push_back(pActive);
    else
        for (const QMdiSubWindow* pSubWindow : m_pMdiArea->subWindowList())
        {
            const auto* pGroup = qobject_cast<const CDisplaySystemGroupWidget*>(pSubWindow->widget());
            const CDisplaySystemWidget* pView = pGroup != nullptr ? pGroup->GetView() : nullptr;
            if (auto* pWindow = pView != nullptr ? dynamic_cast<CTreeWindow*>(pView->GetDisplaySystem()) : nullptr)
                vecWindows.push_back(pWindow);
        }
    // A playing timeline draws every tick.
    bool bAnimating = m_pTimelinePane != nullptr && !m_bFileDialogOpen && m_pTimelinePane->AdvancePlayback();
    bool bWindBlowing = false;
    bool bFrameAsked = false;
    for (CTreeWindow* pWindow : vecWindows)
    {
        if (auto* pView = qobject_cast<QOpenGLWidget*>(pWindow->m_pViewWidget); pView != nullptr && pView->isVisible())
        {
            connect(pView, &QOpenGLWidget::frameSwapped, this, &MainWindow::OnViewFrameShown, Qt::UniqueConnection);
            pView->update();
            bFrameAsked = true;
        }
        // The window's tick says whether it must keep drawing, and whether every frame or at the wind's pace.
        if (pWindow->UpdateAnimation())
        {
            bAnimating = pWindow->m_bAnimationFrames || bAnimating;
            bWindBlowing = !pWindow->m_bAnimationFrames || bWindBlowing;
        }
    }
    // Animation and wind ask for frames one after the other: the next one once the last was shown (see
    // OnViewFrameShown), so that a frame slower than the pace never piles up behind the input.
    m_nContinuousFrameMilliseconds = bAnimating ? 1 : (bWindBlowing ? c_nWindFrameMilliseconds : -1);
    m_frameAsked = std::chrono::steady_clock::now();
    // Without a view on show there is no frame to wait for: the pace is kept by the timer alone.
    if (!bFrameAsked && m_nContinuousFrameMilliseconds >= 0 && !m_pDrawTimer->isActive())
        m_pDrawTimer->start(m_nContinuousFrameMilliseconds);
}

void MainWindow::OnViewFrameShown()
{
    if (m_nContinuousFrameMilliseconds < 0 || m_pDrawTimer->isActive() || m_bBatchMode)
        return;
    // The pace counts from the frame's request; a frame that took longer than it leaves the timer's least wait,
    // which lets the input queued meanwhile through first.
    const auto nSpent =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_frameAsked).count();
    m_pDrawTimer->start(std::max(1, m_nContinuousFrameMilliseconds - static_cast<int>(nSpent)));
}

void MainWindow::RequestIdle(float fMilliseconds)
{
    if (m_bBatchMode)
        return;
    const int nMilliseconds = fMilliseconds > 0.0f ? static_cast<int>(fMilliseconds) : 0;
    if (QThread::currentThread() != thread())
    {
        QMetaObject::invokeMethod(
            this, [this, nMilliseconds]() { RequestIdle(float(nMilliseconds)); }, Qt::QueuedConnection);
        return;
    }
    if (!m_pIdleTimer->isActive())
        m_pIdleTimer->start(nMilliseconds);
}

CExportManager* MainWindow::GetExportManager()
{
    if (!m_pExportManager)
    {
        m_pExportManager = std::make_unique<CExportManager>();
        m_pExportManager->m_fnBusyChanged = [this](bool bBusy) { m_bBusy = bBusy; };
    }
    return m_pExportManager.get();
}

std::string MainWindow::SaveNodeTextures(CNode* pNode, int nWidth, int nHeight)
{
    return GetExportManager()->SaveNodeTextures(pNode, float(nWidth), float(nHeight));
}

std::string MainWindow::SaveNodeListTextures(const std::vector<CNode*>& vecNodes, float fWidth, float fHeight)
{
    return GetExportManager()->SaveNodeListTextures(vecNodes, fWidth, fHeight);
}

std::string MainWindow::SaveNodeTexturesAs(CNode* pNode, const std::string& strFileName, int nWidth, int nHeight)
{
    return GetExportManager()->SaveNodeTexturesAs(pNode, strFileName, float(nWidth), float(nHeight));
}

void MainWindow::SetExportProgress(const char* szText, float fFraction)
{
    GetExportManager()->ReportProgress(szText != nullptr ? QString::fromUtf8(szText) : QString(), fFraction);
}

void MainWindow::SetExportFraction(float fFraction)
{
    CExportManager* pManager = GetExportManager();
    pManager->ReportProgress(pManager->GetProgressText(), fFraction);
}

bool MainWindow::CheckExportCancel()
{
    return GetExportManager()->CheckCancel();
}

bool MainWindow::IsExportProgressShown()
{
    if (m_bStateFlag || m_bBatchMode)
        return false;
    return GetExportManager()->IsProgressShown();
}

CTreeGeometry* MainWindow::GetExportGeometry()
{
    // A manager made by this call has nothing under way.
    return GetExportManager()->GetGeometry();
}

// ---- OpenGL

void MainWindow::MakeOpenGLCurrent()
{
    MakeViewContextCurrent();
}

void MainWindow::MakeViewContextCurrent()
{
    if (m_pBatchGl)
    {
        if (!m_bBatchContextForgone)
            m_pBatchGl->MakeCurrent();
        return;
    }
    // Interactively: the active tree window's view (the views share their objects).
    CTreeWindow* pWindow = m_bBatchMode ? nullptr : FindActiveTreeWindow(true);
    if (auto* pView = pWindow != nullptr ? qobject_cast<QOpenGLWidget*>(pWindow->m_pViewWidget) : nullptr;
        pView != nullptr && pView->isValid())
        pView->makeCurrent();
}

void MainWindow::CurrentOpenGLDone()
{
    if (m_pBatchGl)
        m_pBatchGl->DoneCurrent();
}

bool MainWindow::IsGpuWorkAllowed()
{
    if (m_bBatchMode)
        return m_pBatchGl && m_pBatchGl->Exists();
    return !m_bStateFlag || m_bGpuWorkAllowed;
}

void MainWindow::SetGpuWorkAllowed(bool bAllowed)
{
    m_bGpuWorkAllowed = bAllowed;
}

void MainWindow::RemoveExportTemporaryFiles()
{
    if (m_pExportManager)
        m_pExportManager->RemoveTemporaryFiles();
}

bool MainWindow::PrepareBatchGraphics()
{
    // A job that renders nothing has no context, and that is no failure to note.
    if (m_bBatchContextForgone)
        return false;
    if (m_pBatchGl && m_pBatchGl->MakeCurrent())
        return true;
    if (!m_bNoGraphicsNoted)
    {
        m_bNoGraphicsNoted = true;
        Print("<note>No OpenGL context: shaders, ambient occlusion and renders are skipped.\n");
    }
    return false;
}

void MainWindow::SetMultithreading(bool bEnable)
{
    if (m_bStateFlag)
        return;
    const int nProcessors = omp_get_num_procs();
    omp_set_num_threads(bEnable && m_bMultithreading && nProcessors >= 2 ? nProcessors : 1);
}

// ---- Theme

void MainWindow::SlotChangeTheme(int iForce)
{
    if (m_bStateFlag)
        return;
    // The style is asked again after the sheet is cleared: with a sheet set, style() answers the sheet's own
    // style, which clearing the sheet deletes.
    QApplication::style()->unpolish(qApp);
    qApp->setStyleSheet(QString());
    QApplication::style()->polish(qApp);

    const QFont font = MainWindowThemeFont();
    QApplication::setFont(font);
    setFont(font);

    // Data paths are built on the application folder from here on; command-line paths are already absolute.
    QDir::setCurrent(QString::fromUtf8(m_strApplicationDir.c_str()));

    QFile file(QString::fromUtf8((m_strApplicationDir + "/../app_data/style.css").c_str()));
    if (file.open(QIODevice::ReadOnly | QIODevice::Text))
    {
        QString strSheet = QString::fromUtf8(file.readAll());
        strSheet.replace(" :", ":");
        strSheet.replace(": ", ":");
        qApp->setStyleSheet(strSheet);
        QApplication::setFont(font);
        setFont(font);
    }

    DockingBarsChanged();
    RefreshPropertyBar(true, false);
    RefreshMeshPane();
}

// ---- Message boxes

int MainWindow::ShowMessageBox(int nKind, const QString& strText, int nButtons, int nDefault, QWidget* pOwner,
                               int nRenamedFlag, const QString& strRenamedText)
{
    // In batch mode the box itself answers at once.
    if (ms_messageBoxHook && !m_bBatchMode)
        return ms_messageBoxHook(nKind, strText, nButtons, nDefault);
    CMessageBox box(pOwner != nullptr ? pOwner : this, nKind, strText, nButtons, nDefault);
    if (nRenamedFlag != 0)
        box.SetButtonText(nRenamedFlag, strRenamedText);
    return box.Exec();
}

int MainWindow::MessageBoxInformation(const QString& strText, int nButtons, int nOption)
{
    return ShowMessageBox(0, strText, nButtons, nOption);
}

int MainWindow::MessageBoxQuestion(const QString& strText, int nButtons, int nOption)
{
    return ShowMessageBox(1, strText, nButtons, nOption);
}

int MainWindow::MessageBoxWarning(const QString& strText, int nButtons, int nOption)
{
    return ShowMessageBox(2, strText, nButtons, nOption);
}

int MainWindow::MessageBoxError(const QString& strText, int nButtons, int nOption)
{
    return ShowMessageBox(3, strText, nButtons, nOption);
}

// ---- Console printing

void MainWindow::PrintToConsole(const std::string& strText)
{
    if (m_bBatchMode || m_pConsoleView == nullptr)
    {
        PrintBatchText(strText);
        return;
    }
    SConsolePrintState& state = m_pConsoleView->GetPrintState();
#pragma omp critical(GrovanithConsolePrint)
    {
        SConsoleEffects effects;
        TranslateConsoleText(state, strText, effects);
        m_vecPendingAlerts.insert(m_vecPendingAlerts.end(), effects.m_vecAlerts.begin(), effects.m_vecAlerts.end());
        m_bPendingRaise = m_bPendingRaise || effects.m_bRaiseDock;
        m_bPendingFlush = m_bPendingFlush || effects.m_bFlush;
    }
    // Views, boxes and docks belong to the GUI thread: other threads leave their output to it.
    if (QThread::currentThread() != thread())
    {
        if (!m_bConsolePostPending.exchange(true))
            QMetaObject::invokeMethod(this, "SlotShowConsoleOutput", Qt::QueuedConnection);
        return;
    }
    ShowConsoleOutput(!(omp_in_parallel() && omp_get_thread_num() != 0));
}

void MainWindow::SlotShowConsoleOutput()
{
    m_bConsolePostPending = false;
    ShowConsoleOutput(true);
}

void MainWindow::ShowConsoleOutput(bool bAllowImmediateRefresh)
{
    std::vector<std::string> vecAlerts;
    bool bRaise = false;
    bool bFlush = false;
    std::clock_t lastRefresh = 0;
#pragma omp critical(GrovanithConsolePrint)
    {
        vecAlerts.swap(m_vecPendingAlerts);
        bRaise = m_bPendingRaise;
        bFlush = m_bPendingFlush;
        m_bPendingRaise = false;
        m_bPendingFlush = false;
        lastRefresh = m_pConsoleView->GetPrintState().m_lastRefreshClock;
    }
    if (bRaise && m_pConsoleDock != nullptr)
        m_pConsoleDock->toggleView(true);
    QTimer& timer = m_pConsoleView->GetRefreshTimer();
    if (bFlush || (bAllowImmediateRefresh && std::clock() > lastRefresh + 50))
    {
        timer.stop();
        m_pConsoleView->UpdateConsole();
    }
    else if (!timer.isActive())
        timer.start(50);
    for (const std::string& strAlert : vecAlerts)
        MessageBoxWarning(QString::fromUtf8(strAlert.c_str()), MessageBoxFlags::c_nOk, MessageBoxFlags::c_nOk);
}

void MainWindow::PrintBatchText(const std::string& strText)
{
    std::fputs(strText.c_str(), stdout);
    std::fflush(stdout);
    if (IsFailureText(strText))
    {
        std::fputs(strText.c_str(), stderr);
        std::fflush(stderr);
    }
    // A fatal message ends the run as a failure; without a console nobody would see the error box.
    bool bFatal = false;
    {
        std::lock_guard<std::mutex> lock(m_batchMutex);
        const std::string strSeen = m_strBatchTail + strText;
        bFatal = strSeen.find(c_szBatchFatalTag) != std::string::npos;
        const size_t nKeep = std::char_traits<char>::length(c_szBatchFatalTag) - 1;
        m_strBatchTail = strSeen.size() > nKeep ? strSeen.substr(strSeen.size() - nKeep) : strSeen;
    }
    if (bFatal)
    {
        std::fflush(stderr);
        CConsoleView::ExitProcess(1);
    }
}

// GLEW first: the view's header brings gl.h, which must follow it.
#include <GL/glew.h>

#include "generation_editor/GenerationEditorDockWidget.h"

#include "generation_editor/GenerationEditor.h"
#include "shell/mainwindow.h"
#include "tree_window/TreeWindow.h"
#include "widgets/DisplaySystemGroupWidget.h"
#include "widgets/DisplaySystemWidget.h"
#include "widgets/MenuButton.h"
#include "widgets/SvgIconEngine.h"

#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaSysApp.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QSpacerItem>
#include <QSurfaceFormat>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace
{
// A flat, not checkable ribbon button with its tinted icon and tooltip.
template <typename TButton>
TButton* MakeDockButton(QWidget* pParent, const QString& strText, const char* szIcon, const QString& strToolTip)
{
    auto* pButton = new TButton(pParent);
    pButton->setObjectName("RibbonButton");
    pButton->setText(strText);
    // The default tint: the light grey on a dark look, the buttons' text colour on a light one, where the flat
    // buttons' light grey icons could not be seen.
    pButton->setIcon(MakeSvgIcon(szIcon));
    pButton->setToolTip(strToolTip);
    pButton->setFlat(true);
    pButton->setCheckable(false);
    return pButton;
}

QWidget* MakeDockToolBarSpacer(QWidget* pParent)
{
    auto* pSpacer = new QWidget(pParent);
    pSpacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return pSpacer;
}

CTreeWindow* DockActiveTreeWindow()
{
    return g_pSysApp != nullptr ? dynamic_cast<CTreeWindow*>(g_pSysApp->GetActiveDisplaySystem()) : nullptr;
}

// Runs the menu at the cursor unless nothing filled it: an empty menu would show as a bare frame that waits for
// a click.
void RunDockMenu(QMenu& menu)
{
    if (!menu.isEmpty())
        menu.exec(QCursor::pos());
}

// A menu filled by the active tree window, run at the cursor; false without a tree window.
bool RunTreeWindowMenu(void (CTreeWindow::*pfnFill)(QMenu*))
{
    CTreeWindow* pWindow = DockActiveTreeWindow();
    if (pWindow == nullptr)
        return false;
    QMenu menu;
    (pWindow->*pfnFill)(&menu);
    RunDockMenu(menu);
    return true;
}
} // namespace

CGenerationEditorDockWidget::CGenerationEditorDockWidget(QWidget* pParent) : QWidget(pParent)
{
    setObjectName("Generation");
    setMinimumSize(275, 150);
}

CGenerationEditorDockWidget::~CGenerationEditorDockWidget()
{
    // Once the view exists it owns the editor and deletes it with itself.
    if (m_pGroupWidget == nullptr)
        delete m_pEditor;
}

void CGenerationEditorDockWidget::Setup()
{
    if (m_pEditor != nullptr)
        return;
    setContentsMargins(0, 0, 0, 4);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);

    m_pEditor = new CGenerationEditor();

    // The view: its GL surface in device pixels, mouse positions in widget units, and the editor's own way with
    // mouse moves (whole pixels, moves only when the position changed, redraws through the generation).
    const auto* pMainWindow = dynamic_cast<const MainWindow*>(g_pSysApp);
    const QSurfaceFormat format =
        pMainWindow != nullptr ? pMainWindow->GetSurfaceFormat() : QSurfaceFormat::defaultFormat();
    m_pGroupWidget = new CDisplaySystemGroupWidget(m_pEditor, this, format, nullptr);
    m_pGroupWidget->setAcceptDrops(true);
    CDisplaySystemWidget* pView = m_pGroupWidget->GetView();
    pView->m_bGlSizeInDevicePixels = true;
    pView->m_bScaleMousePositions = false;
    pView->m_bGenerationEditorMode = true;
    m_pEditor->m_pwGL = pView;

    // The header bar above the view; the gear sits at its right end.
    QWidget* pHeader = m_pGroupWidget->GetRibbon();
    delete pHeader->layout();
    auto* pHeaderLayout = new QHBoxLayout(pHeader);
    pHeaderLayout->setContentsMargins(4, 4, 4, 4);
    pHeaderLayout->setSpacing(4);
    const QString strOperationsTip = "Click here for a menu of generator operations.";
    m_pAddButton = MakeDockButton<CMenuButton>(
        pHeader, "Add", "plus-square",
        "Add geometry to the model based on a set of predefined templates.  Once a template has been added,\n"
        "select any of the new generators to edit the model.");
    m_pActionsButton = MakeDockButton<CMenuButton>(pHeader, "Actions", "cursor-click", strOperationsTip);
    m_pRandomizeButton = MakeDockButton<QPushButton>(
        pHeader, "Randomize", "dice-five",
        "Randomize the currently selected generators. The entire model will be randomized if none are selected.");
    m_pUpgradeButton = MakeDockButton<QPushButton>(pHeader, "Upgrade", "clock-clockwise",
                                                   "Replace old generators with their new, upgraded equivalents.");
    m_pUpgradeButton->hide();
    m_pOptionsButton = MakeDockButton<CMenuButton>(pHeader, "", "gear", strOperationsTip);
    connect(m_pAddButton, &QPushButton::clicked, this, &CGenerationEditorDockWidget::slotAdd);
    connect(m_pActionsButton, &QPushButton::clicked, this, &CGenerationEditorDockWidget::SlotGeneratorActions);
    connect(m_pRandomizeButton, &QPushButton::clicked, this, &CGenerationEditorDockWidget::slotRandomize);
    connect(m_pUpgradeButton, &QPushButton::clicked, this, &CGenerationEditorDockWidget::SlotUpgrade);
    connect(m_pOptionsButton, &QPushButton::clicked, this, &CGenerationEditorDockWidget::SlotOptions);
    for (QPushButton* pButton : {static_cast<QPushButton*>(m_pAddButton), static_cast<QPushButton*>(m_pActionsButton),
                                 m_pRandomizeButton, m_pUpgradeButton})
        pHeaderLayout->addWidget(pButton);
    pHeaderLayout->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    pHeaderLayout->addWidget(m_pOptionsButton);

    // The view's tool bar goes from the top of the group to its bottom, below the view, and holds the
    // scene-object buttons centred between two spacers.
    QLayout* pGroupLayout = m_pGroupWidget->layout();
    pGroupLayout->addItem(pGroupLayout->takeAt(0));
    QToolBar* pToolBar = m_pGroupWidget->GetToolBar();
    pToolBar->addWidget(MakeDockToolBarSpacer(pToolBar));
    struct SSceneButton
    {
            CMenuButton* CGenerationEditorDockWidget::*m_pButton;
            const char* m_szIcon;
            const char* m_szToolTip;
            void (CGenerationEditorDockWidget::*m_pfnSlot)();
    };
    const SSceneButton aSceneButtons[] = {
        {&CGenerationEditorDockWidget::m_pForcesButton, "magnet", "Forces", &CGenerationEditorDockWidget::SlotForces},
        {&CGenerationEditorDockWidget::m_pCollisionObjectsButton, "intersect-three", "Collision objects",
         &CGenerationEditorDockWidget::SlotCollisionObjects},
        {&CGenerationEditorDockWidget::m_pSceneCamerasButton, "camera", "Scene cameras",
         &CGenerationEditorDockWidget::SlotSceneCameras},
        {&CGenerationEditorDockWidget::m_pProjectorsButton, "projector", "Projectors",
         &CGenerationEditorDockWidget::SlotProjectors},
        {&CGenerationEditorDockWidget::m_pMeshHelpersButton, "line-segment", "Mesh helpers",
         &CGenerationEditorDockWidget::SlotMeshHelpers},
    };
    for (const SSceneButton& button : aSceneButtons)
    {
        CMenuButton* pButton = MakeDockButton<CMenuButton>(pToolBar, "", button.m_szIcon, button.m_szToolTip);
        this->*button.m_pButton = pButton;
        connect(pButton, &QPushButton::clicked, this, button.m_pfnSlot);
        pToolBar->addWidget(pButton);
        if (&button != &aSceneButtons[std::size(aSceneButtons) - 1])
            pToolBar->widgetForAction(pToolBar->addSeparator())->setObjectName("ToolbarSpacer");
    }
    pToolBar->addWidget(MakeDockToolBarSpacer(pToolBar));

    UpdateToolbar();
    pLayout->addWidget(m_pGroupWidget);
}

void CGenerationEditorDockWidget::UpdateToolbar()
{
    if (m_pAddButton == nullptr)
        return;
    const bool bTreeWindow = g_pSysApp != nullptr && g_pSysApp->GetActiveDisplaySystem() != nullptr;
    const bool bGeneratorMode = bTreeWindow && g_pSysApp->GetEditMode() == 0;
    CTreeModel* pModel = m_pEditor != nullptr ? m_pEditor->GetModel() : nullptr;

    m_pAddButton->setEnabled(bGeneratorMode);
    m_pRandomizeButton->setEnabled(bGeneratorMode);
    m_pOptionsButton->setEnabled(bTreeWindow);
    for (CMenuButton* pButton :
         {m_pForcesButton, m_pCollisionObjectsButton, m_pSceneCamerasButton, m_pProjectorsButton, m_pMeshHelpersButton})
        pButton->setEnabled(bTreeWindow);

    const bool bAnySelected =
        pModel != nullptr &&
        std::any_of(pModel->m_vecGenerators.begin(), pModel->m_vecGenerators.end(),
                    [](const CGenerator* pGenerator) { return pGenerator != nullptr && pGenerator->IsSelected(); });
    m_pActionsButton->setEnabled(bTreeWindow && bAnySelected);

    bool bSelectedSpineOrSubDiv = false;
    bool bSelectedLeaf = false;
    const bool bLegacy = m_pEditor != nullptr && HasLegacyGenerators(pModel, bSelectedSpineOrSubDiv, bSelectedLeaf);
    m_pUpgradeButton->setVisible(bLegacy);
    m_pUpgradeButton->setEnabled(bLegacy && (bSelectedSpineOrSubDiv || bSelectedLeaf));

    // Without a model the counts keep their last values.
    if (pModel == nullptr)
        return;
    const auto showCount = [](QPushButton* pButton, size_t nCount) {
        pButton->setText(QString("%1").arg(static_cast<qulonglong>(nCount)));
    };
    showCount(m_pForcesButton, pModel->m_vecForces.size());
    showCount(m_pCollisionObjectsButton, pModel->m_vecCollisionObjects.size());
    showCount(m_pSceneCamerasButton, pModel->m_vecSceneCameras.size());
    showCount(m_pProjectorsButton, pModel->m_vecProjectors.size());
    showCount(m_pMeshHelpersButton, pModel->m_vecGeoCaptures.size() / 2);
}

void CGenerationEditorDockWidget::RepaintView()
{
    if (m_pGroupWidget != nullptr)
        m_pGroupWidget->GetView()->update();
}

void CGenerationEditorDockWidget::ReturnFocusToView()
{
    if (m_pGroupWidget != nullptr)
        m_pGroupWidget->GetView()->setFocus(Qt::OtherFocusReason);
}

void CGenerationEditorDockWidget::slotRandomize()
{
    if (m_pEditor != nullptr)
        m_pEditor->SlotRandomize();
}

void CGenerationEditorDockWidget::slotAdd()
{
    if (m_pEditor == nullptr)
        return;
    QMenu menu;
    m_pEditor->FillTemplateMenu(&menu, m_pEditor->m_strTemplateFolder);
    RunDockMenu(menu);
}

void CGenerationEditorDockWidget::SlotOptions()
{
    if (m_pEditor != nullptr)
        m_pEditor->ShowBackgroundMenu(true);
}

void CGenerationEditorDockWidget::SlotUpgrade()
{
    if (m_pEditor != nullptr)
        m_pEditor->SlotUpgradeLegacyGenerators();
}

void CGenerationEditorDockWidget::SlotGeneratorActions()
{
    if (m_pEditor != nullptr)
        m_pEditor->ShowSelectionMenu(true);
}

void CGenerationEditorDockWidget::SlotForces()
{
    if (RunTreeWindowMenu(&CTreeWindow::FillForcesMenu))
        ReturnFocusToView();
}

void CGenerationEditorDockWidget::SlotCollisionObjects()
{
    if (RunTreeWindowMenu(&CTreeWindow::FillCollisionObjectsMenu))
        ReturnFocusToView();
}

void CGenerationEditorDockWidget::SlotSceneCameras()
{
    if (CTreeWindow* pWindow = DockActiveTreeWindow())
    {
        pWindow->ShowSceneCamerasMenu();
        ReturnFocusToView();
    }
}

void CGenerationEditorDockWidget::SlotProjectors()
{
    if (CTreeWindow* pWindow = DockActiveTreeWindow())
    {
        pWindow->ShowProjectorsMenu();
        ReturnFocusToView();
    }
}

void CGenerationEditorDockWidget::SlotMeshHelpers()
{
    if (CTreeWindow* pWindow = DockActiveTreeWindow())
    {
        pWindow->ShowMeshHelpersMenu();
        ReturnFocusToView();
    }
}

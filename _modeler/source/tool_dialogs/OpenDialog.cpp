#include "tool_dialogs/OpenDialog.h"

#include "oxacommon/OxaSysApp.h"
#include "property_pane/Sliders.h"
#include "widgets/DirectoryView.h"
#include "widgets/MenuButton.h"
#include "widgets/SvgIconEngine.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QCursor>
#include <QDialogButtonBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QShortcut>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <memory>

namespace
{
const char* const c_aszOpenDialogSorts[] = {"Name Desc", "Name Asc", "Size Desc", "Size Asc", "Modified Desc",
                                            "Modified Asc"};
const char* const c_aszOpenDialogSearchFields[] = {
    "Filename", "Names", "Scientific names", "Species categories", "Model categories",
    "Biome",    "Height", "Tags",            "Author",             "Description",
};
constexpr const char* c_szBookmarkSeparator = "@@@";

COpenDialog::NativeDialog& OpenDialogNativeHook()
{
    static COpenDialog::NativeDialog s_dialog;
    return s_dialog;
}

QToolButton* MakeOpenDialogTool(QWidget* pParent, const QString& strText, const QString& strTip,
                                const QString& strIcon, const char* szName)
{
    auto* pButton = new QToolButton(pParent);
    pButton->setObjectName(szName);
    pButton->setText(strText);
    pButton->setToolTip(strTip);
    pButton->setStatusTip(strTip);
    pButton->setIcon(MakeSvgIcon(strIcon));
    pButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    return pButton;
}

QListWidgetItem* MakeOpenDialogEntry(const QString& strText, const QString& strPath)
{
    auto* pItem = new QListWidgetItem(strText);
    pItem->setData(Qt::UserRole, strPath);
    pItem->setToolTip(strPath);
    return pItem;
}

float OpenDialogPixelScale()
{
    return g_pSysApp != nullptr ? g_pSysApp->GetDevicePixelRatio(false) : 1.0f;
}
} // namespace

void COpenDialog::SetNativeDialog(NativeDialog dialog)
{
    OpenDialogNativeHook() = std::move(dialog);
}

COpenDialog::COpenDialog(const QString& strTitle, const QString& strFilter, const QString& strStartFolder,
                         QWidget* pParent)
    : CClickAwayDialog(pParent), m_pForm(new SOpenDialogForm), m_strFilter(strFilter), m_pReloadTimer(new QTimer(this))
{
    BuildForm();
    setWindowTitle(strTitle);
    SOpenDialogForm& form = *m_pForm;

    // 1. The folder tree over the whole file system, folders and drives only.
    m_pFolderModel = new QFileSystemModel(form.m_pCurrent);
    m_pFolderModel->setOption(QFileSystemModel::DontUseCustomDirectoryIcons);
    m_pFolderModel->setFilter(QDir::AllDirs | QDir::Drives | QDir::NoDotAndDotDot);
    m_pFolderModel->setRootPath(QString());
    form.m_pCurrent->setModel(m_pFolderModel);
    for (int nColumn = 1; nColumn < m_pFolderModel->columnCount(); ++nColumn)
        form.m_pCurrent->hideColumn(nColumn);
    form.m_pCurrent->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    form.m_pCurrent->header()->setStretchLastSection(false);

    // 2. Sort orders.
    for (const char* szSort : c_aszOpenDialogSorts)
        form.m_pSort->addItem(szSort);

    // 3. Recent folders.
    QSettings settings;
    for (const QString& strPath : settings.value("OpenDialog/Recents").toStringList())
    {
        const QString strAbsolute = QFileInfo(strPath).absoluteFilePath();
        form.m_pRecent->addItem(MakeOpenDialogEntry(strAbsolute, strAbsolute));
    }

    // 4. Bookmarks; the stored "Samples" is left out for the fresh one at the top.
    for (const QString& strEntry : settings.value("OpenDialog/Bookmarks").toStringList())
    {
        const QStringList astrParts = strEntry.split(c_szBookmarkSeparator, Qt::KeepEmptyParts);
        if (astrParts.size() == 2 && astrParts[0] != "Samples")
            form.m_pBookmarks->addItem(MakeOpenDialogEntry(astrParts[0], astrParts[1]));
    }
    const QString strApplication =
        g_pSysApp != nullptr ? QString::fromStdString(g_pSysApp->GetApplicationDir()) : QString();
    form.m_pBookmarks->insertItem(0, MakeOpenDialogEntry("Samples", strApplication + "/../../../Samples"));

    // 5. Shortcuts and event filters.
    for (const QKeySequence& key : {QKeySequence(Qt::Key_Delete), QKeySequence(Qt::Key_Backspace)})
    {
        auto* pShortcut = new QShortcut(key, form.m_pBookmarks);
        pShortcut->setContext(Qt::WidgetShortcut);
        connect(pShortcut, SIGNAL(activated()), this, SLOT(DeleteSelectedBookmark()));
    }
    auto* pBack = new QShortcut(QKeySequence(Qt::Key_Back), form.m_pBack);
    pBack->setContext(Qt::WindowShortcut);
    connect(pBack, SIGNAL(activated()), this, SLOT(Back()));
    auto* pForward = new QShortcut(QKeySequence(Qt::Key_Forward), form.m_pForward);
    pForward->setContext(Qt::WindowShortcut);
    connect(pForward, SIGNAL(activated()), this, SLOT(Forward()));
    form.m_pBookmarks->installEventFilter(this);
    form.m_pBookmarks->viewport()->installEventFilter(this);
    form.m_pDirectoryView->installEventFilter(this);

    // 6. View and icon size as last time.
    const int nType = settings.value("OpenDialog/Type", 1).toInt();
    (nType == 1 ? form.m_pViewIcons : (nType == 2 ? form.m_pViewDetailed : form.m_pViewBrowser))->setChecked(true);
    form.m_pDirectoryView->m_nViewMode = nType == 1 || nType == 2 ? nType : 0;
    form.m_pIconSize->setValue(settings.value("OpenDialog/IconSize", 100).toInt());

    // 7. Connections.
    m_pReloadTimer->setSingleShot(true);
    m_pReloadTimer->setInterval(500);
    connect(form.buttonBox, SIGNAL(rejected()), this, SLOT(reject()));
    connect(form.buttonBox, SIGNAL(accepted()), this, SLOT(Open()));
    for (QAbstractButton* pButton : {static_cast<QAbstractButton*>(form.m_pViewBrowser),
                                     static_cast<QAbstractButton*>(form.m_pViewIcons),
                                     static_cast<QAbstractButton*>(form.m_pViewDetailed),
                                     static_cast<QAbstractButton*>(form.m_pAllFiles)})
        connect(pButton, SIGNAL(clicked()), this, SLOT(ChangeView()));
    for (QAbstractItemView* pView : {static_cast<QAbstractItemView*>(form.m_pCurrent),
                                     static_cast<QAbstractItemView*>(form.m_pRecent),
                                     static_cast<QAbstractItemView*>(form.m_pBookmarks)})
        connect(pView, SIGNAL(clicked(QModelIndex)), this, SLOT(CurrentClicked(QModelIndex)));
    connect(form.m_pBookmarks, SIGNAL(itemPressed(QListWidgetItem*)), this, SLOT(EnsureItemEditable(QListWidgetItem*)));
    connect(form.m_pDirectoryView, SIGNAL(SetPath(QString)), this, SLOT(CurrentClicked(QString)));
    connect(form.m_pDirectoryView, SIGNAL(SelectionChanged()), this, SLOT(UpdateGUI()));
    connect(form.m_pIconSize, SIGNAL(valueChanged(int)), this, SLOT(IconSizeChanged(int)));
    connect(form.m_pUp, SIGNAL(clicked()), this, SLOT(ChangeDirUp()));
    connect(form.m_pBack, SIGNAL(clicked()), this, SLOT(Back()));
    connect(form.m_pForward, SIGNAL(clicked()), this, SLOT(Forward()));
    connect(form.m_pAddBookmark, SIGNAL(clicked()), this, SLOT(AddBookmark()));
    connect(form.m_pRemoveBookmark, SIGNAL(clicked()), this, SLOT(DeleteSelectedBookmark()));
    connect(form.m_pSort, SIGNAL(currentIndexChanged(int)), this, SLOT(ChangeSort(int)));
    connect(form.m_pUseNative, SIGNAL(clicked()), this, SLOT(Native()));
    connect(form.m_pCustomPath, SIGNAL(returnPressed()), this, SLOT(CustomPathChanged()));
    connect(form.m_pSearch, SIGNAL(clicked()), this, SLOT(SearchOptions()));
    connect(form.m_pwUserFilter, SIGNAL(textEdited(QString)), this, SLOT(UserFilterEditingFinished(QString)));
    connect(m_pFolderModel, SIGNAL(directoryLoaded(QString)), this, SLOT(ReloadViewAgain(QString)));
    connect(m_pReloadTimer, SIGNAL(timeout()), this, SLOT(ReloadViewAgainTimer()));

    // 8. Icon size of the browser.
    IconSizeChanged();

    // 9. The start folder; the style applied again.
    ChangeDir(strStartFolder);
    raise();
    setStyleSheet(" ");
    setStyleSheet(QString());

    // 10. Always "Name Asc" at first: the stored order is not read.
    form.m_pSort->setCurrentIndex(1);
}

COpenDialog::~COpenDialog()
{
    SOpenDialogForm& form = *m_pForm;
    QSettings settings;
    QStringList astrBookmarks;
    for (int i = 0; i < form.m_pBookmarks->count(); ++i)
    {
        const QListWidgetItem* pItem = form.m_pBookmarks->item(i);
        astrBookmarks << pItem->text() + c_szBookmarkSeparator + pItem->data(Qt::UserRole).toString();
    }
    settings.setValue("OpenDialog/Bookmarks", astrBookmarks);
    settings.setValue("OpenDialog/Type",
                      form.m_pViewBrowser->isChecked() ? 0 : (form.m_pViewDetailed->isChecked() ? 2 : 1));
    settings.setValue("OpenDialog/Sort", form.m_pSort->currentIndex());
    settings.setValue("OpenDialog/IconSize", form.m_pIconSize->value());
    delete m_pForm;
}

void COpenDialog::BuildForm()
{
    SOpenDialogForm& form = *m_pForm;
    setObjectName("COpenDialog");
    setWindowModality(Qt::ApplicationModal);
    resize(1000, 750);
    setWindowTitle("Open");
    auto* pLayout = new QVBoxLayout(this);

    form.m_pMainSplitter = new QSplitter(Qt::Horizontal, this);
    form.m_pMainSplitter->setObjectName("m_pMainSplitter");
    form.m_pMainSplitter->setChildrenCollapsible(false);
    form.m_pLeftSplitter = new QSplitter(Qt::Vertical, form.m_pMainSplitter);
    form.m_pLeftSplitter->setObjectName("m_pLeftSplitter");
    form.m_pLeftSplitter->setChildrenCollapsible(false);

    auto* pBookmarks = new QGroupBox("Bookmarks", form.m_pLeftSplitter);
    auto* pBookmarksLayout = new QVBoxLayout(pBookmarks);
    auto* pBookmarkTools = new QHBoxLayout();
    form.m_pAddBookmark = MakeOpenDialogTool(pBookmarks, "+", "Add new bookmark for the current directory",
                                             "plus-square", "m_pAddBookmark");
    form.m_pRemoveBookmark =
        MakeOpenDialogTool(pBookmarks, QString(), "Remove selected bookmark", "x-square", "m_pRemoveBookmark");
    pBookmarkTools->addWidget(form.m_pAddBookmark);
    pBookmarkTools->addStretch(1);
    pBookmarkTools->addWidget(form.m_pRemoveBookmark);
    pBookmarksLayout->addLayout(pBookmarkTools);
    form.m_pBookmarks = new QListWidget(pBookmarks);
    form.m_pBookmarks->setObjectName("m_pBookmarks");
    form.m_pBookmarks->setDropIndicatorShown(false);
    form.m_pBookmarks->setDragEnabled(true);
    form.m_pBookmarks->setDragDropMode(QAbstractItemView::InternalMove);
    form.m_pBookmarks->setDefaultDropAction(Qt::MoveAction);
    form.m_pBookmarks->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    form.m_pBookmarks->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    pBookmarksLayout->addWidget(form.m_pBookmarks);

    auto* pRecent = new QGroupBox("Recent", form.m_pLeftSplitter);
    auto* pRecentLayout = new QVBoxLayout(pRecent);
    form.m_pRecent = new QListWidget(pRecent);
    form.m_pRecent->setObjectName("m_pRecent");
    form.m_pRecent->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    form.m_pRecent->setEditTriggers(QAbstractItemView::NoEditTriggers);
    form.m_pRecent->setDropIndicatorShown(false);
    form.m_pRecent->setDragDropMode(QAbstractItemView::DragOnly);
    form.m_pRecent->setTextElideMode(Qt::ElideLeft);
    form.m_pRecent->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    pRecentLayout->addWidget(form.m_pRecent);

    auto* pCurrent = new QGroupBox("Current", form.m_pLeftSplitter);
    auto* pCurrentLayout = new QVBoxLayout(pCurrent);
    form.m_pCustomPath = new QLineEdit(pCurrent);
    form.m_pCustomPath->setObjectName("m_pCustomPath");
    pCurrentLayout->addWidget(form.m_pCustomPath);
    form.m_pCurrent = new QTreeView(pCurrent);
    form.m_pCurrent->setObjectName("m_pCurrent");
    form.m_pCurrent->setEditTriggers(QAbstractItemView::NoEditTriggers);
    form.m_pCurrent->setDropIndicatorShown(false);
    form.m_pCurrent->setDragDropMode(QAbstractItemView::DragOnly);
    form.m_pCurrent->setDefaultDropAction(Qt::CopyAction);
    form.m_pCurrent->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    form.m_pCurrent->setAnimated(true);
    form.m_pCurrent->setAllColumnsShowFocus(true);
    form.m_pCurrent->setHeaderHidden(true);
    pCurrentLayout->addWidget(form.m_pCurrent);

    auto* pRibbon = new QGroupBox(form.m_pMainSplitter);
    pRibbon->setObjectName("Ribbon");
    auto* pRibbonLayout = new QVBoxLayout(pRibbon);
    auto* pGrid = new QGridLayout();
    pGrid->setHorizontalSpacing(0);
    pGrid->setVerticalSpacing(2);
    form.m_pBack = MakeOpenDialogTool(pRibbon, "Back", "Back", "arrow-left", "m_pBack");
    form.m_pForward = MakeOpenDialogTool(pRibbon, "Forward", "Forward", "arrow-right", "m_pForward");
    form.m_pUp = MakeOpenDialogTool(pRibbon, "Up", "Up", "arrow-up", "m_pUp");
    pGrid->addWidget(form.m_pBack, 0, 0);
    pGrid->addWidget(form.m_pForward, 0, 1);
    pGrid->addWidget(form.m_pUp, 0, 2);
    form.m_pViewIcons = MakeOpenDialogTool(pRibbon, "Icons", "View as icons", "squares-four", "LeftRibbon");
    form.m_pViewDetailed =
        MakeOpenDialogTool(pRibbon, "Detailed", "View detailed information", "list-bullets", "MiddleRibbon");
    form.m_pViewBrowser = MakeOpenDialogTool(pRibbon, "Browser", "View as browser", "slideshow", "RightRibbon");
    for (QToolButton* pView : {form.m_pViewIcons, form.m_pViewDetailed, form.m_pViewBrowser})
    {
        pView->setCheckable(true);
        pView->setAutoExclusive(true);
        pView->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
    form.m_pViewBrowser->setChecked(true);
    pGrid->addWidget(form.m_pViewIcons, 0, 4, 1, 3);
    pGrid->addWidget(form.m_pViewDetailed, 0, 7);
    pGrid->addWidget(form.m_pViewBrowser, 0, 8);
    form.m_pAllFiles = new QCheckBox("All files", pRibbon);
    form.m_pAllFiles->setObjectName("m_pAllFiles");
    pGrid->addWidget(form.m_pAllFiles, 0, 10);
    form.m_pSmall = MakeOpenDialogTool(pRibbon, QString(), QString(), "grid-four", "m_pSmall");
    pGrid->addWidget(form.m_pSmall, 0, 12);
    form.m_pIconSize = new CClickSlider(pRibbon);
    form.m_pIconSize->setObjectName("m_pIconSize");
    form.m_pIconSize->setOrientation(Qt::Horizontal);
    form.m_pIconSize->setRange(64, 512);
    form.m_pIconSize->setPageStep(100);
    form.m_pIconSize->setValue(100);
    form.m_pIconSize->setMinimumWidth(50);
    form.m_pIconSize->setToolTip("Adjust icon size");
    form.m_pIconSize->setStatusTip("Adjust icon size");
    pGrid->addWidget(form.m_pIconSize, 0, 13);
    form.m_pLarge = MakeOpenDialogTool(pRibbon, QString(), QString(), "square", "m_pLarge");
    pGrid->addWidget(form.m_pLarge, 0, 14);
    form.m_pSort = new QComboBox(pRibbon);
    form.m_pSort->setObjectName("m_pSort");
    form.m_pSort->setMinimumWidth(90);
    form.m_pSort->setToolTip("Sorting");
    form.m_pSort->setStatusTip("Sorting");
    pGrid->addWidget(form.m_pSort, 1, 0, 1, 4);
    form.m_pSearch = new CMenuButton(pRibbon);
    form.m_pSearch->setObjectName("m_pSearch");
    form.m_pSearch->setIcon(MakeSvgIcon("magnifying-glass"));
    pGrid->addWidget(form.m_pSearch, 1, 5);
    form.m_pwUserFilter = new QLineEdit(pRibbon);
    form.m_pwUserFilter->setObjectName("m_pwUserFilter");
    form.m_pwUserFilter->setMinimumWidth(100);
    form.m_pwUserFilter->setAlignment(Qt::AlignLeft);
    form.m_pwUserFilter->setPlaceholderText("Search / filter results");
    pGrid->addWidget(form.m_pwUserFilter, 1, 6, 1, 9);
    for (int nColumn : {9, 11, 13})
        pGrid->setColumnStretch(nColumn, 1);
    pRibbonLayout->addLayout(pGrid);
    form.m_pViewScroll = new QScrollArea(pRibbon);
    form.m_pViewScroll->setObjectName("m_pViewScroll");
    form.m_pViewScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    form.m_pViewScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    form.m_pViewScroll->setWidgetResizable(true);
    auto* pHolder = new QWidget();
    auto* pHolderLayout = new QVBoxLayout(pHolder);
    pHolderLayout->setContentsMargins(5, 5, 5, 5);
    pHolderLayout->setSpacing(0);
    form.m_pDirectoryView = new CDirectoryView(pHolder);
    form.m_pDirectoryView->setObjectName("m_pDirectoryView");
    pHolderLayout->addWidget(form.m_pDirectoryView);
    form.m_pViewScroll->setWidget(pHolder);
    pRibbonLayout->addWidget(form.m_pViewScroll, 1);
    pLayout->addWidget(form.m_pMainSplitter, 1);

    auto* pBottom = new QHBoxLayout();
    form.m_pUseNative = new QPushButton("Use Native Dialog", this);
    form.m_pUseNative->setObjectName("m_pUseNative");
    form.m_pUseNative->setAutoDefault(false);
    pBottom->addWidget(form.m_pUseNative);
    pBottom->addStretch(1);
    form.buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    form.buttonBox->setObjectName("buttonBox");
    pBottom->addWidget(form.buttonBox);
    pLayout->addLayout(pBottom);
}

QString COpenDialog::GetTreePath() const
{
    const QModelIndexList aSelected = m_pForm->m_pCurrent->selectionModel() != nullptr
                                          ? m_pForm->m_pCurrent->selectionModel()->selectedIndexes()
                                          : QModelIndexList();
    return aSelected.isEmpty() ? QStringLiteral("/") : m_pFolderModel->filePath(aSelected.front());
}

QString COpenDialog::NameFilter() const
{
    return m_pForm->m_pAllFiles->isChecked() ? QString() : m_strFilter;
}

void COpenDialog::SetMultiple(bool bAllow)
{
    m_bMultiple = bAllow;
    m_pForm->m_pDirectoryView->m_bMultiSelection = bAllow;
}

void COpenDialog::ChangeDir(const QString& strPath)
{
    SOpenDialogForm& form = *m_pForm;
    if (GetTreePath() != strPath)
    {
        const QModelIndex index = m_pFolderModel->index(strPath);
        form.m_pCurrent->selectionModel()->clearSelection();
        form.m_pCurrent->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        form.m_pCurrent->scrollTo(index, QAbstractItemView::PositionAtTop);
        connect(m_pFolderModel, SIGNAL(directoryLoaded(QString)), this, SLOT(ScrollToCurrent(QString)),
                Qt::UniqueConnection);
    }
    form.m_pCustomPath->setText(strPath);
    form.m_pDirectoryView->SetDirectory(strPath, NameFilter());

    QScrollBar* pBar = form.m_pViewScroll->verticalScrollBar();
    const int nHeight = form.m_pDirectoryView->height();
    const int nRows = form.m_pDirectoryView->GetRowCount();
    const int nPerRow = form.m_pDirectoryView->m_nViewMode == 2 ? 1 : 10;
    pBar->setValue(0);
    pBar->setMaximum(nHeight);
    pBar->setPageStep(std::max(form.m_pViewScroll->height(), 20) - 10);
    pBar->setSingleStep(std::max(1, nHeight / std::max(1, (nPerRow * nRows) / 2)));
    UpdateGUI();
}

void COpenDialog::UpdateGUI()
{
    SOpenDialogForm& form = *m_pForm;
    form.buttonBox->button(QDialogButtonBox::Ok)->setEnabled(!form.m_pDirectoryView->GetSelectedFiles().isEmpty());
    form.m_pBack->setEnabled(!m_astrBackHistory.isEmpty());
    form.m_pForward->setEnabled(!m_astrForwardHistory.isEmpty());
    QDir folder(form.m_pDirectoryView->GetCurrentDirectory());
    form.m_pUp->setEnabled(!form.m_pDirectoryView->GetCurrentDirectory().isEmpty() && folder.cdUp());
}

void COpenDialog::CurrentClicked(const QModelIndex& cIndex)
{
    const QString strPath = sender() == m_pForm->m_pCurrent ? m_pFolderModel->filePath(cIndex)
                                                            : cIndex.data(Qt::UserRole).toString();
    const QString strBrowser = m_pForm->m_pDirectoryView->GetCurrentDirectory();
    if (strPath.isEmpty() || !QFileInfo::exists(strPath) || strPath == strBrowser)
        return;
    m_astrBackHistory << strBrowser;
    ChangeDir(strPath);
}

void COpenDialog::CurrentClicked(const QString& strPaths)
{
    CurrentClicked(QStringList{strPaths});
}

void COpenDialog::CurrentClicked(const QStringList& aPaths)
{
    for (const QString& strPath : aPaths)
    {
        if (!QFileInfo(strPath).isDir())
            continue;
        m_astrBackHistory << m_pForm->m_pDirectoryView->GetCurrentDirectory();
        ChangeDir(strPath);
        return;
    }
    m_astrResultPaths = aPaths;
    accept();
}

void COpenDialog::Open()
{
    const QStringList astrSelected = m_pForm->m_pDirectoryView->GetSelectedFiles();
    if (!astrSelected.isEmpty())
        CurrentClicked(astrSelected);
}

void COpenDialog::CustomPathChanged()
{
    const QFileInfo info(m_pForm->m_pCustomPath->text());
    if (!m_pForm->m_pCustomPath->text().isEmpty() && info.exists())
        CurrentClicked(info.absoluteFilePath());
}

void COpenDialog::ChangeDirUp()
{
    QDir folder(GetTreePath());
    if (!folder.cdUp())
        return;
    m_astrBackHistory << m_pForm->m_pDirectoryView->GetCurrentDirectory();
    ChangeDir(folder.absolutePath());
}

void COpenDialog::Back()
{
    if (m_astrBackHistory.isEmpty())
        return;
    m_astrForwardHistory << GetTreePath();
    const QString strPath = m_astrBackHistory.takeLast();
    ChangeDir(strPath);
}

void COpenDialog::Forward()
{
    if (m_astrForwardHistory.isEmpty())
        return;
    m_astrBackHistory << GetTreePath();
    const QString strPath = m_astrForwardHistory.takeLast();
    ChangeDir(strPath);
}

void COpenDialog::ChangeView()
{
    SOpenDialogForm& form = *m_pForm;
    form.m_pDirectoryView->m_nViewMode =
        form.m_pViewBrowser->isChecked() ? 0 : (form.m_pViewDetailed->isChecked() ? 2 : 1);
    ChangeDir(GetTreePath());
}

void COpenDialog::ChangeSort(int /*nIndex*/)
{
    m_pForm->m_pDirectoryView->m_nSort = m_pForm->m_pSort->currentIndex();
    m_pForm->m_pDirectoryView->SetDirectory(GetTreePath(), NameFilter());
}

void COpenDialog::ReloadViewAgain(const QString& /*strPath*/)
{
    if (!m_pReloadTimer->isActive())
        m_pReloadTimer->start();
}

void COpenDialog::ReloadViewAgainTimer()
{
    ChangeView();
}

void COpenDialog::ScrollToCurrent(const QString& /*strPath*/)
{
    QCoreApplication::processEvents();
    disconnect(m_pFolderModel, SIGNAL(directoryLoaded(QString)), this, SLOT(ScrollToCurrent(QString)));
    m_pForm->m_pCurrent->scrollTo(m_pFolderModel->index(GetTreePath()), QAbstractItemView::PositionAtTop);
}

void COpenDialog::IconSizeChanged(int /*iSize*/)
{
    IconSizeChanged();
}

void COpenDialog::IconSizeChanged()
{
    m_pForm->m_pDirectoryView->m_nIconSize =
        static_cast<int>(static_cast<float>(m_pForm->m_pIconSize->value()) * OpenDialogPixelScale());
    QTimer::singleShot(10, m_pForm->m_pDirectoryView, SLOT(RecomputeTimer()));
}

void COpenDialog::EnsureItemEditable(QListWidgetItem* pItem)
{
    if (pItem != nullptr)
        pItem->setFlags(pItem->flags() | Qt::ItemIsEditable);
}

void COpenDialog::AddBookmarkFor(const QString& strPath, int nRow)
{
    const QFileInfo info(strPath);
    QListWidgetItem* pItem = MakeOpenDialogEntry(info.completeBaseName(), info.absoluteFilePath());
    if (nRow < 0)
        m_pForm->m_pBookmarks->addItem(pItem);
    else
        m_pForm->m_pBookmarks->insertItem(nRow, pItem);
}

void COpenDialog::AddBookmark()
{
    AddBookmarkFor(GetTreePath());
}

void COpenDialog::DeleteSelectedBookmark()
{
    for (QListWidgetItem* pItem : m_pForm->m_pBookmarks->selectedItems())
        delete pItem;
}

void COpenDialog::Native()
{
    const QString strFolder = m_pForm->m_pDirectoryView->GetCurrentDirectory();
    QStringList astrChosen;
    if (OpenDialogNativeHook())
        astrChosen = OpenDialogNativeHook()(this, windowTitle(), strFolder, m_strFilter, m_bMultiple);
    else if (m_bMultiple)
        astrChosen = QFileDialog::getOpenFileNames(this, windowTitle(), strFolder, m_strFilter);
    else if (const QString strFile = QFileDialog::getOpenFileName(this, windowTitle(), strFolder, m_strFilter);
             !strFile.isEmpty())
        astrChosen << strFile;
    if (m_bMultiple)
    {
        if (!astrChosen.isEmpty())
            m_astrResultPaths = astrChosen;
    }
    else if (!astrChosen.isEmpty() && !astrChosen.front().isEmpty())
    {
        m_astrResultPaths << astrChosen.front();
    }
    if (m_astrResultPaths.isEmpty())
        reject();
    else
        accept();
}

void COpenDialog::ApplySearch()
{
    CDirectoryView* pView = m_pForm->m_pDirectoryView;
    pView->m_strSearch = m_strSearchText;
    std::copy(std::begin(m_abSearchFields), std::end(m_abSearchFields), std::begin(pView->m_abSearchFields));
    QTimer::singleShot(10, pView, SLOT(RecomputeTimer()));
}

void COpenDialog::UserFilterEditingFinished(const QString& strText)
{
    m_strSearchText = strText;
    ApplySearch();
}

QMenu* COpenDialog::CreateSearchMenu(QWidget* pParent)
{
    auto* pMenu = new QMenu(pParent);
    auto after = [this]() {
        m_strSearchText = m_pForm->m_pwUserFilter->text();
        ApplySearch();
    };
    connect(pMenu->addAction("All"), &QAction::triggered, this, [this, after]() {
        std::fill(std::begin(m_abSearchFields), std::end(m_abSearchFields), true);
        after();
    });
    connect(pMenu->addAction("None"), &QAction::triggered, this, [this, after]() {
        std::fill(std::begin(m_abSearchFields), std::end(m_abSearchFields), false);
        after();
    });
    pMenu->addSeparator();
    for (int i = 0; i < 10; ++i)
    {
        QAction* pAction = pMenu->addAction(c_aszOpenDialogSearchFields[i]);
        pAction->setCheckable(true);
        pAction->setChecked(m_abSearchFields[i]);
        connect(pAction, &QAction::triggered, this, [this, i, after]() {
            m_abSearchFields[i] = !m_abSearchFields[i];
            after();
        });
        if (i == 0)
            pMenu->addSeparator();
    }
    return pMenu;
}

void COpenDialog::SearchOptions()
{
    std::unique_ptr<QMenu> pMenu(CreateSearchMenu(this));
    pMenu->exec(QCursor::pos());
}

void COpenDialog::BookmarkDragEntered(QObject* pSource)
{
    // A drag out of the list carries the bookmarks selected when it first enters.
    if (pSource != m_pForm->m_pBookmarks || !m_vecDraggedBookmarks.empty())
        return;
    const QList<QListWidgetItem*> aSelected = m_pForm->m_pBookmarks->selectedItems();
    m_vecDraggedBookmarks.assign(aSelected.begin(), aSelected.end());
}

void COpenDialog::BookmarkDragLeft()
{
    // Only a drag that started in the list removes anything, and only what it carries: a folder dragged across
    // the list from elsewhere must not take unrelated bookmarks with it.
    std::vector<QListWidgetItem*> vecDragged;
    vecDragged.swap(m_vecDraggedBookmarks);
    for (QListWidgetItem* pItem : vecDragged)
        if (m_pForm->m_pBookmarks->row(pItem) >= 0)
            delete pItem;
}

bool COpenDialog::FilterBookmarkEvent(QEvent* pEvent)
{
    SOpenDialogForm& form = *m_pForm;
    switch (pEvent->type())
    {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        {
            auto* pDrag = static_cast<QDropEvent*>(pEvent);
            if (pDrag->source() == form.m_pCurrent)
            {
                pDrag->acceptProposedAction();
                return true;
            }
            if (pEvent->type() == QEvent::DragEnter)
                BookmarkDragEntered(pDrag->source());
            return false;
        }
        case QEvent::Drop:
        {
            auto* pDrop = static_cast<QDropEvent*>(pEvent);
            m_vecDraggedBookmarks.clear();
            if (pDrop->source() != form.m_pCurrent)
                return false;
            const QList<QUrl> aUrls = pDrop->mimeData()->urls();
            if (!aUrls.isEmpty())
                AddBookmarkFor(aUrls.front().toLocalFile());
            pDrop->acceptProposedAction();
            return true;
        }
        case QEvent::DragLeave:
            BookmarkDragLeft();
            return false;
        default:
            return false;
    }
}

bool COpenDialog::FilterBrowserEvent(QEvent* pEvent)
{
    QScrollBar* pBar = m_pForm->m_pViewScroll->verticalScrollBar();
    if (pBar == nullptr || !pBar->isVisible())
        return false;
    if (pEvent->type() == QEvent::Wheel)
    {
        const auto* pWheel = static_cast<QWheelEvent*>(pEvent);
        pBar->setValue(pBar->value() + pBar->singleStep() * pWheel->angleDelta().y() / -120);
        return true;
    }
    if (pEvent->type() != QEvent::KeyPress)
        return false;
    switch (static_cast<QKeyEvent*>(pEvent)->key())
    {
        case Qt::Key_Home:
            pBar->setValue(0);
            return true;
        case Qt::Key_End:
            pBar->setValue(pBar->maximum());
            return true;
        case Qt::Key_PageUp:
            pBar->setValue(pBar->value() - pBar->pageStep());
            return true;
        case Qt::Key_PageDown:
            pBar->setValue(pBar->value() + pBar->pageStep());
            return true;
        default:
            return false;
    }
}

bool COpenDialog::eventFilter(QObject* pObject, QEvent* pEvent)
{
    if (pObject == m_pForm->m_pBookmarks || pObject == m_pForm->m_pBookmarks->viewport())
        return FilterBookmarkEvent(pEvent);
    if (pObject == m_pForm->m_pDirectoryView)
        return FilterBrowserEvent(pEvent);
    return CClickAwayDialog::eventFilter(pObject, pEvent);
}

void COpenDialog::resizeEvent(QResizeEvent* pEvent)
{
    CClickAwayDialog::resizeEvent(pEvent);
    IconSizeChanged();
}

void COpenDialog::showEvent(QShowEvent* pEvent)
{
    CClickAwayDialog::showEvent(pEvent);
    // The left column is 200 pixels wide whatever the caller restored; the browser takes the rest.
    QSplitter* pMain = m_pForm->m_pMainSplitter;
    pMain->setSizes({200, std::max(1, pMain->width() - 200 - pMain->handleWidth())});
    pMain->setStretchFactor(0, 1);
    pMain->setStretchFactor(1, 3);
    m_pForm->m_pLeftSplitter->setStretchFactor(0, 1);
    m_pForm->m_pLeftSplitter->setStretchFactor(1, 1);
    m_pForm->m_pLeftSplitter->setStretchFactor(2, 3);
}

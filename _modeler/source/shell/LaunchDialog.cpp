#include "shell/LaunchDialog.h"

#include "document/ModelFileInfo.h"
#include "oxacommon/OxaSysApp.h"
#include "shell/mainwindow.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace
{
// The message-box flag of the Ok button.
constexpr int c_nLaunchOkButton = 1;
// The side of a sample's thumbnail in the samples list.
constexpr int c_nLaunchThumbnailSize = 96;

CLaunchDialog::TreeOpener& LaunchTreeOpenerHook()
{
    static CLaunchDialog::TreeOpener s_opener;
    return s_opener;
}

QPushButton* LaunchCheckableButton(const QString& strText, QWidget* pParent)
{
    auto* pButton = new QPushButton(strText, pParent);
    pButton->setCheckable(true);
    return pButton;
}

QString LaunchApplicationDir()
{
    return g_pSysApp != nullptr ? QString::fromStdString(g_pSysApp->GetApplicationDir()) : QString();
}

// One list entry per path: the file name shown, the path as data and tooltip.
void AddLaunchFileItem(QListWidget* pList, const QString& strPath)
{
    auto* pItem = new QListWidgetItem(QFileInfo(strPath).fileName(), pList);
    pItem->setData(Qt::UserRole, strPath);
    pItem->setToolTip(strPath);
}

// The same with the model file's own thumbnail as the entry's icon, when the file carries one.
void AddLaunchSampleItem(QListWidget* pList, const QString& strPath)
{
    AddLaunchFileItem(pList, strPath);
    const std::vector<unsigned char> vecJpeg = ReadModelFileThumbnail(QFile::encodeName(strPath).toStdString());
    QImage thumbnail;
    if (!vecJpeg.empty() && thumbnail.loadFromData(vecJpeg.data(), static_cast<int>(vecJpeg.size()), "JPG"))
        pList->item(pList->count() - 1)->setIcon(QIcon(QPixmap::fromImage(thumbnail)));
}
} // namespace

QString NewTreeTemplatePath(const QString& strKind)
{
    return LaunchApplicationDir() + "/../app_data/new_trees/" + strKind + ".gvm";
}

CLaunchDialog::CLaunchDialog(QWidget* pParent) : CClickAwayDialog(pParent)
{
    setObjectName("LaunchDialog");
    auto* pLayout = new QHBoxLayout(this);

    auto* pSidebar = new QVBoxLayout();
    m_pNewButton = LaunchCheckableButton("New", this);
    m_pRecentButton = LaunchCheckableButton("Recent", this);
    m_pSamplesButton = LaunchCheckableButton("Samples", this);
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
    m_pGamesButton = LaunchCheckableButton("Games", this);
    m_pVfxButton = LaunchCheckableButton("VFX", this);
    m_pThirdKindButton = LaunchCheckableButton("Other", this);
    for (QPushButton* pButton : {m_pGamesButton, m_pVfxButton, m_pThirdKindButton})
    {
        pKinds->addWidget(pButton);
        connect(pButton, &QPushButton::clicked, this, [this, pButton]() {
            for (QPushButton* pOther : {m_pGamesButton, m_pVfxButton, m_pThirdKindButton})
                pOther->setChecked(pOther == pButton);
        });
    }
    pMain->addLayout(pKinds);

    m_pPages = new QStackedWidget(this);
    auto* pNewPage = new QWidget(m_pPages);
    auto* pNewLayout = new QVBoxLayout(pNewPage);
    pNewLayout->addWidget(new QLabel("A new tree of the chosen kind.", pNewPage));
    m_pCreateButton = new QPushButton("Create", pNewPage);
    m_pCreateButton->setObjectName("m_pCreateButton");
    connect(m_pCreateButton, SIGNAL(clicked()), this, SLOT(CreateNewTree()));
    pNewLayout->addWidget(m_pCreateButton);
    pNewLayout->addStretch(1);
    m_pPages->addWidget(pNewPage);
    m_pRecentList = new QListWidget(m_pPages);
    m_pRecentList->setObjectName("m_pRecentList");
    m_pPages->addWidget(m_pRecentList);
    m_pSamplesList = new QListWidget(m_pPages);
    m_pSamplesList->setObjectName("m_pSamplesList");
    m_pSamplesList->setIconSize(QSize(c_nLaunchThumbnailSize, c_nLaunchThumbnailSize));
    m_pPages->addWidget(m_pSamplesList);
    for (QListWidget* pList : {m_pRecentList, m_pSamplesList})
        connect(pList, SIGNAL(itemActivated(QListWidgetItem*)), this, SLOT(SlotItemActivated(QListWidgetItem*)));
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
    if (ePage == ePageRecent)
        FillRecentList();
    else if (ePage == ePageSamples)
        FillSamplesList();
    m_pPages->setCurrentIndex(ePage);
    m_pThirdKindButton->setVisible(ePage == ePageSamples);
}

int CLaunchDialog::GetCurrentPage() const
{
    return m_pPages->currentIndex();
}

QString CLaunchDialog::GetChosenKind() const
{
    return m_pVfxButton->isChecked() ? QStringLiteral("VFX") : QStringLiteral("Games");
}

QString CLaunchDialog::SamplesFolder()
{
    // An installation keeps the samples three folders above the program; the build tree beside its folder.
    for (const char* szRelative : {"/../../../samples/", "/../samples/"})
        if (const QDir folder(LaunchApplicationDir() + szRelative); folder.exists())
            return folder.canonicalPath();
    return {};
}

void CLaunchDialog::FillRecentList()
{
    m_pRecentList->clear();
    for (const QString& strPath : QSettings().value("recentFileList").toStringList())
        AddLaunchFileItem(m_pRecentList, strPath);
}

void CLaunchDialog::FillSamplesList()
{
    m_pSamplesList->clear();
    const QString strFolder = SamplesFolder();
    if (strFolder.isEmpty())
        return;
    const QDir folder(strFolder);
    for (const QString& strName : folder.entryList({"*.gvm"}, QDir::Files, QDir::Name | QDir::IgnoreCase))
        AddLaunchSampleItem(m_pSamplesList, folder.absoluteFilePath(strName));
}

void CLaunchDialog::SetTreeOpener(TreeOpener opener)
{
    LaunchTreeOpenerHook() = std::move(opener);
}

void CLaunchDialog::OpenTree(const QString& strPath, bool bAsNew)
{
    if (LaunchTreeOpenerHook())
    {
        LaunchTreeOpenerHook()(strPath, bAsNew);
        return;
    }
    if (auto* pMainWindow = dynamic_cast<MainWindow*>(g_pSysApp))
        pMainWindow->LoadTreeFile(strPath, bAsNew, false);
}

void CLaunchDialog::CreateNewTree()
{
    const QString strKind = GetChosenKind();
    const QString strPath = NewTreeTemplatePath(strKind);
    if (!QFileInfo(strPath).isFile())
    {
        if (g_pSysApp != nullptr)
            g_pSysApp->MessageBoxWarning(QString("New tree template [%1] not found.").arg(strPath), c_nLaunchOkButton,
                                         c_nLaunchOkButton);
        return;
    }
    QSettings().setValue("NewType", strKind);
    OpenTree(strPath, true);
    accept();
}

void CLaunchDialog::OpenFile(const QString& strPath)
{
    OpenTree(strPath, false);
    accept();
}

void CLaunchDialog::SlotItemActivated(QListWidgetItem* pItem)
{
    if (pItem != nullptr)
        OpenFile(pItem->data(Qt::UserRole).toString());
}

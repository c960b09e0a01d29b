#include "generation_editor/AddTemplateDialog.h"

#include "generation_editor/GenerationEditor.h"
#include "shell/mainwindow.h"
#include "widgets/FlowLayout.h"

#include "oxacommon/OxaSysApp.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QSpacerItem>
#include <QTextStream>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariant>

#include <vector>

namespace
{
struct STemplateEntry
{
        QString m_strName;        // the file name without leading underscores, other underscores as blanks, no ".gvt"
        QString m_strFilePath;    // folder + "/" + file name
        QString m_strDescription; // the ".txt" beside it, empty when it cannot be read
        QIcon m_icon;             // the ".png" beside it, else the application's picture
};

struct STemplateSection
{
        QString m_strTitle; // empty for the templates folder itself, else the subfolder's name
        std::vector<STemplateEntry> m_vecTemplates;
};

// The scanned sections of the process. Held on the heap and emptied when the application object goes, since
// icons must not outlive it.
std::vector<STemplateSection>*& ScannedTemplateSections()
{
    static std::vector<STemplateSection>* s_pSections = nullptr;
    return s_pSections;
}

void ReleaseScannedTemplateSections()
{
    delete ScannedTemplateSections();
    ScannedTemplateSections() = nullptr;
}

QString TemplateDisplayName(const QString& strFileName)
{
    qsizetype nStart = 0;
    while (nStart < strFileName.size() && strFileName[nStart] == '_')
        ++nStart;
    QString strName = strFileName.mid(nStart);
    strName.replace('_', ' ');
    strName.chop(4);
    return strName;
}

STemplateEntry ReadTemplateEntry(const QString& strFolder, const QString& strFileName, const QString& strAppFolder)
{
    STemplateEntry entry;
    entry.m_strName = TemplateDisplayName(strFileName);
    entry.m_strFilePath = strFolder + "/" + strFileName;
    const QString strBase = entry.m_strFilePath.left(entry.m_strFilePath.lastIndexOf('.'));
    QFile description(strBase + ".txt");
    if (description.open(QIODevice::ReadOnly | QIODevice::Text))
        entry.m_strDescription = QTextStream(&description).readAll();
    // An icon made from a file is never null, so the picture is asked whether it can be read at all.
    const QString strPicture = strBase + ".png";
    if (QFile::exists(strPicture) && QImageReader(strPicture).canRead())
        entry.m_icon = QIcon(strPicture);
    if (entry.m_icon.isNull())
        entry.m_icon = QIcon(strAppFolder + "/../app_data/grovanith.png");
    return entry;
}

std::vector<STemplateSection> ScanTemplateFolder()
{
    const QString strAppFolder =
        g_pSysApp != nullptr ? QString::fromStdString(g_pSysApp->GetApplicationDir()) : QString();
    const QString strTemplates = strAppFolder + "/../templates";
    std::vector<STemplateSection> vecSections(1);
    const QDir templates(strTemplates);
    if (templates.exists())
        for (const QString& strFolder :
             templates.entryList(QDir::Dirs | QDir::Readable | QDir::NoSymLinks | QDir::NoDotAndDotDot, QDir::Unsorted))
            vecSections.push_back(STemplateSection{strFolder, {}});
    for (STemplateSection& section : vecSections)
    {
        const QString strFolder = section.m_strTitle.isEmpty() ? strTemplates : strTemplates + "/" + section.m_strTitle;
        const QDir folder(strFolder);
        if (!folder.exists())
            continue;
        for (const QString& strFile :
             folder.entryList({"*.gvt"}, QDir::Files | QDir::Readable | QDir::NoSymLinks, QDir::Unsorted))
            section.m_vecTemplates.push_back(ReadTemplateEntry(strFolder, strFile, strAppFolder));
    }
    return vecSections;
}

const std::vector<STemplateSection>& GetTemplateSections()
{
    if (ScannedTemplateSections() == nullptr)
    {
        ScannedTemplateSections() = new std::vector<STemplateSection>(ScanTemplateFolder());
        static const bool s_bReleaseRegistered = (qAddPostRoutine(&ReleaseScannedTemplateSections), true);
        (void)s_bReleaseRegistered;
    }
    return *ScannedTemplateSections();
}
} // namespace

void ClearLayout(QLayout* pLayout)
{
    if (pLayout == nullptr)
        return;
    while (QLayoutItem* pItem = pLayout->takeAt(0))
    {
        if (QLayout* pNested = pItem->layout())
        {
            ClearLayout(pNested);
            delete pNested;
            continue;
        }
        delete pItem->widget();
        delete pItem;
    }
}

CTemplateButton::CTemplateButton(QWidget* pParent) : QWidget(pParent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setContentsMargins(0, 0, 0, 0);
    setObjectName("NewTemplateButton");
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->setSpacing(0);
    m_pButton = new QToolButton(this);
    m_pButton->setIconSize(QSize(96, 96));
    m_pLabel = new QLabel(this);
    m_pLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_pLabel->setWordWrap(true);
    pLayout->addWidget(m_pButton, 0);
    pLayout->addWidget(m_pLabel, 1);
}

void CTemplateButton::resizeEvent(QResizeEvent* pEvent)
{
    const int nLabelHeight = m_pLabel->heightForWidth(width());
    m_pLabel->setMinimumHeight(nLabelHeight);
    setMinimumHeight(m_pButton->height() + nLabelHeight);
    updateGeometry();
    QWidget::resizeEvent(pEvent);
}

CAddTemplateDialog::CAddTemplateDialog(QWidget* pParent) : CClickAwayDialog(pParent)
{
    setWindowTitle("Add Geometry");
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 4, 0, 0);
    pLayout->setSpacing(0);
    auto* pScroll = new QScrollArea(this);
    pScroll->setContentsMargins(0, 0, 0, 0);
    pScroll->setWidgetResizable(true);
    auto* pContents = new QWidget(pScroll);
    pContents->setContentsMargins(0, 0, 0, 0);
    m_pTemplateLayout = new QVBoxLayout(pContents);
    m_pTemplateLayout->setContentsMargins(0, 0, 0, 0);
    m_pTemplateLayout->setSpacing(4);
    pScroll->setWidget(pContents);
    pLayout->addWidget(pScroll);
    setMinimumSize(600, 600);

    ClearLayout(m_pTemplateLayout);
    for (const STemplateSection& section : GetTemplateSections())
    {
        if (!section.m_strTitle.isEmpty())
            m_pTemplateLayout->addWidget(new QLabel(section.m_strTitle, pContents));
        auto* pList = new QWidget(pContents);
        pList->setObjectName("m_pTemplateList");
        pList->setContentsMargins(4, 4, 4, 4);
        auto* pFlow = new CFlowLayout(pList, 0, -1, -1);
        for (const STemplateEntry& entry : section.m_vecTemplates)
        {
            auto* pTile = new CTemplateButton(pList);
            pTile->m_pButton->setProperty("filename", entry.m_strFilePath);
            pTile->m_pButton->setToolTip(entry.m_strDescription);
            pTile->m_pButton->setIcon(entry.m_icon);
            connect(pTile->m_pButton, &QToolButton::clicked, this, &CAddTemplateDialog::AddTemplate);
            pTile->m_pLabel->setText(entry.m_strName);
            pFlow->addWidget(pTile);
        }
        m_pTemplateLayout->addWidget(pList);
    }
    m_pTemplateLayout->addItem(new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Expanding));
}

void CAddTemplateDialog::ForgetScannedTemplates()
{
    ReleaseScannedTemplateSections();
}

void CAddTemplateDialog::AddTemplate()
{
    const auto* pButton = qobject_cast<const QToolButton*>(sender());
    auto* pMainWindow = dynamic_cast<MainWindow*>(g_pSysApp);
    if (pButton == nullptr || pMainWindow == nullptr || pMainWindow->GetGenerationEditor() == nullptr)
        return;
    pMainWindow->GetGenerationEditor()->AddTemplateFile(pButton->property("filename").toString().toStdString());
}

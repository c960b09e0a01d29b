#include "widgets/InterfaceCaches.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSvgRenderer>
#include <algorithm>
#include <memory>

OxaBezierSpline g_splineCurveClipboard;
std::vector<OxaBezierSpline> g_vecCurveListClipboard;

bool CanPasteCurves(bool bProfileDisplay)
{
    return bProfileDisplay ? !g_splineCurveClipboard.GetControlPoints().empty() : !g_vecCurveListClipboard.empty();
}

std::vector<STemplateGroup> g_vecTemplateGroups;

static void CollectTemplates(STemplateGroup& group, const QDir& folder)
{
    const QFileInfoList aFiles = folder.entryInfoList({QStringLiteral("*.gvt")}, QDir::Files, QDir::Name);
    for (const QFileInfo& file : aFiles)
    {
        STemplateEntry entry;
        entry.m_strFilename = file.filePath();
        entry.m_strName = file.completeBaseName();
        const QString strStem = folder.filePath(file.completeBaseName());
        QFile description(strStem + QStringLiteral(".txt"));
        if (description.open(QIODevice::ReadOnly | QIODevice::Text))
            entry.m_strDescription = QString::fromUtf8(description.readAll());
        if (QFileInfo::exists(strStem + QStringLiteral(".png")))
            entry.m_icon = QIcon(strStem + QStringLiteral(".png"));
        group.m_vecTemplates.push_back(entry);
    }
}

const std::vector<STemplateGroup>& GetTemplateGroups(const QString& strApplicationDir)
{
    if (!g_vecTemplateGroups.empty())
        return g_vecTemplateGroups;
    const QDir root(strApplicationDir + QStringLiteral("/../templates"));
    g_vecTemplateGroups.push_back({});
    const QFileInfoList aFolders =
        root.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Readable | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo& folder : aFolders)
        g_vecTemplateGroups.push_back({folder.fileName(), {}});
    for (STemplateGroup& group : g_vecTemplateGroups)
        CollectTemplates(group, group.m_strName.isEmpty() ? root : QDir(root.filePath(group.m_strName)));
    return g_vecTemplateGroups;
}

QStringList g_astrRenderModePaths;
QStringList g_astrRenderModeNames;

QString RenderModeDisplayName(const QString& strRelativePath)
{
    QString strName = strRelativePath;
    if (strName.endsWith(QStringLiteral(".fx"), Qt::CaseInsensitive))
        strName.chop(3);
    strName.remove('_');
    strName.replace('/', QStringLiteral(" / "));
    return strName;
}

static void ScanRenderModeFolder(const QDir& top, const QString& strFolder)
{
    const QFileInfoList aEntries =
        QDir(strFolder).entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot | QDir::Readable | QDir::NoSymLinks,
                                      QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& entry : aEntries)
    {
        if (entry.isDir())
            ScanRenderModeFolder(top, entry.filePath());
        else if (entry.suffix().compare(QStringLiteral("fx"), Qt::CaseInsensitive) == 0)
        {
            const QString strRelative = top.relativeFilePath(entry.filePath());
            g_astrRenderModePaths.append(strRelative);
            g_astrRenderModeNames.append(RenderModeDisplayName(strRelative));
        }
    }
}

void ScanRenderModes(const QString& strRenderModesFolder)
{
    g_astrRenderModePaths.clear();
    g_astrRenderModeNames.clear();
    ScanRenderModeFolder(QDir(strRenderModesFolder), strRenderModesFolder);
}

// Made on first use, so no renderer exists before the application object; released at exit.
static std::map<QString, std::unique_ptr<QSvgRenderer>>& SvgRenderers()
{
    static std::map<QString, std::unique_ptr<QSvgRenderer>> s_mapRenderers;
    return s_mapRenderers;
}

QSvgRenderer* GetSvgIconRenderer(const QString& strApplicationDir, const QString& strName, const QString& strFolder)
{
    // Kept by file: the program has one application folder, so that is one renderer per icon name, while a
    // host with another folder (tests) never gets a renderer that failed under a folder without icons.
    const QString strFile = strApplicationDir + QStringLiteral("/../app_data/") + strFolder + QLatin1Char('/') + strName + QStringLiteral(".svg");
    std::unique_ptr<QSvgRenderer>& pRenderer = SvgRenderers()[strFile];
    if (!pRenderer)
        pRenderer = std::make_unique<QSvgRenderer>(strFile);
    return pRenderer.get();
}

size_t GetSvgIconRendererCount()
{
    return SvgRenderers().size();
}

std::map<std::string, std::string> g_mapTreeInfoClipboard;

QString TreeInfoClipboardText(const std::map<std::string, std::string>& mapInfo)
{
    static const char* const s_aszLeadingKeys[] = {
        "Names", "ScientificNames", "SpeciesCategories", "ModelCategories", "Biome", "Height",
        "Tags",  "Author",          "Description"};
    std::string strText;
    auto append = [&strText](const std::string& strKey, const std::string& strValue) {
        strText += strKey + ":" + strValue + "\n";
    };
    for (const char* szKey : s_aszLeadingKeys)
    {
        const auto it = mapInfo.find(szKey);
        if (it != mapInfo.end())
            append(it->first, it->second);
    }
    for (const auto& [strKey, strValue] : mapInfo)
    {
        if (std::find(std::begin(s_aszLeadingKeys), std::end(s_aszLeadingKeys), strKey) == std::end(s_aszLeadingKeys))
            append(strKey, strValue);
    }
    return QString::fromStdString(strText);
}

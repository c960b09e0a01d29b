#include "widgets/InterfaceTexts.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QSettings>
#include <QStringList>

const std::string g_strMeshFileFilter =
    "Supported meshes (*.gvh *.obj *.gvr *.fbx *.xml);;Grovanith mesh (*.gvh);;Wavefront object (*.obj);;"
    "Autodesk FBX (*.fbx);;Grovanith raw file (*.xml);;All files (*.*)";
const QString g_strFileDateFormat = QStringLiteral("h:mmA  d MMM yyyy");
const std::string g_strFavoritesSettingsGroup = "PropertyFavorites";
const std::string g_strFavoritesTabName = "Favorites";
const std::string g_astrSketchForceNames[3] = {"Down", "Return", "Up"};

std::map<std::string, SPropertyGroup> ReadPropertyFavorites(QSettings& settings)
{
    std::map<std::string, SPropertyGroup> mapFavorites;
    settings.beginGroup(QString::fromStdString(g_strFavoritesSettingsGroup));
    const QStringList astrKeys = settings.allKeys();
    for (const QString& strKey : astrKeys)
    {
        const std::string strFilter = settings.value(strKey, QString()).toString().toStdString();
        if (!strFilter.empty())
            mapFavorites[strKey.toStdString()] = {g_strFavoritesTabName, strFilter, {}, {}};
    }
    settings.endGroup();
    return mapFavorites;
}

void WritePropertyFavorites(QSettings& settings, const std::map<std::string, SPropertyGroup>& mapFavorites)
{
    settings.beginGroup(QString::fromStdString(g_strFavoritesSettingsGroup));
    for (const auto& [strClass, group] : mapFavorites)
        settings.setValue(QString::fromStdString(strClass), QString::fromStdString(group.m_strFilter));
    settings.endGroup();
}

QStringList FileFilterPatterns(const QString& strFilter)
{
    QStringList astrPatterns;
    const QStringList astrEntries = strFilter.split(QStringLiteral(";;"));
    for (const QString& strEntry : astrEntries)
    {
        const qsizetype nOpen = strEntry.lastIndexOf('(');
        const qsizetype nClose = strEntry.lastIndexOf(')');
        if (nOpen < 0 || nClose < nOpen)
            continue;
        astrPatterns += strEntry.mid(nOpen + 1, nClose - nOpen - 1).split(' ', Qt::SkipEmptyParts);
    }
    return astrPatterns;
}

bool FileFilterAcceptsFile(const std::string& strFilter, const QString& strFilePath)
{
    // The extension comes from the file name alone: a "." in a folder name is no extension.
    const QString strSuffix = QFileInfo(strFilePath).suffix();
    // A suffix with wildcard characters would meet the catch-all pattern "*.*".
    if (strSuffix.isEmpty() || strSuffix.contains('*') || strSuffix.contains('?'))
        return false;
    const QString strPattern = QStringLiteral("*.") + strSuffix.toLower();

    for (const QString& strCandidate : FileFilterPatterns(QString::fromStdString(strFilter)))
    {
        if (strCandidate.compare(strPattern, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString FormatFileDate(const QDateTime& dateTime)
{
    // English names whatever the system language, so the column reads the same everywhere.
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(dateTime, g_strFileDateFormat);
}

const QString& VertexColorChannelSource(int nIndex)
{
    // Built on first use; the initialisation of a function-local static is thread-safe.
    static const QString s_astrSources[10] = {
        QStringLiteral("0"),    QStringLiteral("1"),     QStringLiteral("R"),  QStringLiteral("G"),
        QStringLiteral("B"),    QStringLiteral("Blend"), QStringLiteral("AO"), QStringLiteral("R*AO"),
        QStringLiteral("G*AO"), QStringLiteral("B*AO"),
    };
    static const QString s_strNone;
    return nIndex >= 0 && nIndex < 10 ? s_astrSources[nIndex] : s_strNone;
}

QString ComposeVertexColorPacking(int nRed, int nGreen, int nBlue, int nAlpha)
{
    QString strText;
    if (nRed == 2 && nGreen == 3 && nBlue == 4)
        strText = QStringLiteral("RGB,");
    else if (nRed == 6 && nGreen == 6 && nBlue == 6)
        strText = QStringLiteral("AO,");
    else if (nRed == 7 && nGreen == 8 && nBlue == 9)
        strText = QStringLiteral("RGB*AO,");
    else
        strText = VertexColorChannelSource(nRed) + ',' + VertexColorChannelSource(nGreen) + ',' +
                  VertexColorChannelSource(nBlue) + ',';
    return strText + VertexColorChannelSource(nAlpha);
}

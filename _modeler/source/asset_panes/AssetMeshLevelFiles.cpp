/*
 * Finds the files of a mesh's other levels of detail by name. FindMeshLevelFiles reduces the given
 * path to its stem, lists the folder and keeps the names that begin with that stem, have a mesh
 * extension and pass IsMeshLevelFile.
 */
#include "asset_panes/AssetMeshLevelFiles.h"

#include <QDir>
#include <QFileInfo>

namespace
{
const char* const c_aszMeshExtensions[] = {".gvh", ".obj", ".gvr", ".fbx", ".xml"};

QString WithoutTrailingDigits(QString strText)
{
    while (!strText.isEmpty() && strText.back().isDigit())
        strText.chop(1);
    return strText;
}

bool EndsWithLod(const QString& strText)
{
    return strText.endsWith(QStringLiteral("lod"), Qt::CaseInsensitive);
}

QString BeforeLastDot(const QString& strPath)
{
    const qsizetype nDot = strPath.lastIndexOf('.');
    return nDot < 0 ? strPath : strPath.left(nDot);
}
} // namespace

// "art/tree_LOD1.obj" loses its extension, folder, digits and "LOD" in turn and gives "tree_".
QString MeshLevelFileStem(const QString& strPath)
{
    QString strStem = BeforeLastDot(strPath);
    // Without a separator both searches give -1, and mid(0) keeps the whole name.
    const qsizetype nSlash = std::max(strStem.lastIndexOf('/'), strStem.lastIndexOf('\\'));
    strStem = WithoutTrailingDigits(strStem.mid(nSlash + 1));
    if (EndsWithLod(strStem))
        strStem.chop(3);
    return strStem;
}

bool IsMeshLevelFile(const QString& strPath)
{
    return EndsWithLod(WithoutTrailingDigits(BeforeLastDot(strPath)));
}

QStringList FindMeshLevelFiles(const QString& strHighPath, int nMost)
{
    const qsizetype nSlash = std::max(strHighPath.lastIndexOf('/'), strHighPath.lastIndexOf('\\'));
    const QString strFolder = strHighPath.left(nSlash + 1);
    const QString strStem = MeshLevelFileStem(strHighPath);
    const QDir folder(strFolder.isEmpty() ? QStringLiteral(".") : strFolder);
    // The names are sorted as text, so "tree_LOD10.obj" comes before "tree_LOD2.obj".
    const QStringList listNames =
        folder.entryList(QDir::Files | QDir::NoSymLinks | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    QStringList listFound;
    for (const QString& strName : listNames)
    {
        // Tested before adding, so an nMost of 0 gives an empty list.
        if (listFound.size() >= nMost)
            break;
        if (!strName.startsWith(strStem, Qt::CaseInsensitive))
            continue;
        bool bExtension = false;
        // Each extension is four characters long: the name must have room for stem and extension
        // without overlap.
        for (const char* szExtension : c_aszMeshExtensions)
            bExtension = bExtension || (strName.size() >= strStem.size() + 4 &&
                                        strName.endsWith(QLatin1String(szExtension), Qt::CaseInsensitive));
        if (!bExtension)
            continue;
        const QString strPath = strFolder + strName;
        if (strPath == strHighPath || !IsMeshLevelFile(strPath))
            continue;
        listFound.push_back(strPath);
    }
    return listFound;
}

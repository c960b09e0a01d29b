/*
 * Defines the shared name tables and labels, tests text reads for the absent-value marker, and
 * gathers the blend mask files. FillBlendMaskLists scans the standard folder and then the custom
 * one through AppendBlendMasks, which adds one entry per file to both lists and so keeps their
 * indices aligned.
 */
#include "CoreTables.h"

#include <QDir>
#include <QFileInfo>

const std::string g_astrMaterialChannelNames[c_nNumMaterialChannels] = {
    "Color",           "Opacity",          "Normal", "Gloss",  "Specular", "Metallic",
    "SubsurfaceColor", "SubsurfaceAmount", "AO",     "Height", "Custom",   "Custom2",
};

const std::string g_astrObjectGroupNames[c_nNumObjectGroups] = {
    "Forces", "Generators", "Links", "Nodes", "CollisionObjects", "SceneCameras", "Projectors", "GeoCaptures",
};
const std::string g_astrObjectElementNames[c_nNumObjectGroups] = {
    "Force", "Generator", "Link", "Node", "CollisionObject", "SceneCamera", "Projector", "GeoCapture",
};

bool IsUnknownValue(const std::string& strValue)
{
    return strValue == g_szUnknownValueMarker;
}

const std::string g_strUpgradeUndoLabel = "Upgrade generator";
const std::string g_strForcesGroupPrefix = "Forces:";
const std::string g_strOffsetSuffix = " (offset)";
const std::string g_strGeneratedOption = "Generated";

std::string g_strSettingsClipboardKind;

std::vector<std::string> g_vecBlendMaskNames;
std::vector<std::string> g_vecBlendMaskPaths;

static void AppendBlendMasks(const QString& strFolder)
{
    // QDir::Files leaves subfolders out, and sorting by name makes the order repeatable. A missing
    // folder yields an empty list.
    const QFileInfoList aFiles = QDir(strFolder).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo& file : aFiles)
    {
        const std::string strPath = file.filePath().toStdString();
        // The name is the path after its last "/" or "\", up to the last "." of that part.
        std::string strName = strPath.substr(strPath.find_last_of("/\\") + 1);
        // "oak.v2.png" becomes "oak.v2"; a name without a dot stays whole.
        const size_t nDot = strName.rfind('.');
        if (nDot != std::string::npos)
            strName.resize(nDot);
        g_vecBlendMaskNames.push_back(strName);
        g_vecBlendMaskPaths.push_back(strPath);
    }
}

void FillBlendMaskLists(const std::string& strApplicationDir)
{
    // One filled list is enough to skip the scan, so a second call cannot append the masks twice.
    // If neither folder held a file, the next call scans again.
    if (!g_vecBlendMaskNames.empty() || !g_vecBlendMaskPaths.empty())
        return;
    const QString strRoot = QString::fromStdString(strApplicationDir);
    AppendBlendMasks(strRoot + QStringLiteral("/../blend_masks/standard/"));
    AppendBlendMasks(strRoot + QStringLiteral("/../blend_masks/custom/"));
}

#pragma once
// Process-wide caches and clipboards of the interface: the add-template dialog's template groups,
// the render-mode lists of the render-mode image dialog, the SVG icon renderers and the tree
// information clipboard. All start empty, are filled on first use and are touched by the GUI thread
// only.
#include "oxacommon/OxaBezierSpline.h"

#include <QIcon>
#include <QString>
#include <QStringList>
#include <map>
#include <string>
#include <vector>

class QSvgRenderer;

// Curve copied last in the curve editor, or by the curve button's menu in profile display; no control
// points until the first copy.
extern OxaBezierSpline g_splineCurveClipboard;
// Parent-level curves copied last by the curve button's menu outside profile display.
extern std::vector<OxaBezierSpline> g_vecCurveListClipboard;
// Whether Paste has something to paste: the curve clipboard for the curve editor and for the curve
// button in profile display, the curve-list clipboard for the button otherwise.
bool CanPasteCurves(bool bProfileDisplay);

// One template file of the templates folder.
struct STemplateEntry
{
        QString m_strFilename;    // full path of the ".gvt" file
        QString m_strName;        // display name: the file name without its extension
        QString m_strDescription; // text of the ".txt" file beside it (tooltip), empty without one
        QIcon m_icon;             // image of the ".png" file beside it, null without one
};

struct STemplateGroup
{
        QString m_strName; // sub-folder name; empty for the templates folder itself
        std::vector<STemplateEntry> m_vecTemplates;
};

extern std::vector<STemplateGroup> g_vecTemplateGroups;
// The template groups, scanned from "<application folder>/../templates" the first time; later calls
// answer the stored groups, so templates added while the program runs appear after a restart.
const std::vector<STemplateGroup>& GetTemplateGroups(const QString& strApplicationDir);

// Render modes found by the last scan: paths relative to the render-modes folder and their display
// names, index-aligned.
extern QStringList g_astrRenderModePaths;
extern QStringList g_astrRenderModeNames;
// Rescans the render-modes folder (and its sub-folders) for ".fx" files, replacing both lists.
void ScanRenderModes(const QString& strRenderModesFolder);
// Display name of a render mode's relative path: ".fx" removed, "_" removed, "/" shown as " / ".
QString RenderModeDisplayName(const QString& strRelativePath);

// The renderer of SVG icon strName ("<application folder>/../app_data/<folder>/<name>.svg", the folder "svg"
// unless named), made on first use and kept for every later paint; never null (an unreadable file gives an
// invalid renderer).
QSvgRenderer* GetSvgIconRenderer(const QString& strApplicationDir, const QString& strName,
                                 const QString& strFolder = QStringLiteral("svg"));
// Number of cached icon renderers.
size_t GetSvgIconRendererCount();

// Tree information copied last: key to value.
extern std::map<std::string, std::string> g_mapTreeInfoClipboard;
// The system-clipboard text of tree information: one "key:value" line each, the known keys first in
// their fixed order ("Names" ... "Description"), the others after them in key order.
QString TreeInfoClipboardText(const std::map<std::string, std::string>& mapInfo);

#pragma once
// Fixed texts of the interface: the mesh-file dialog filter, the file browser's date format, the
// property favourites' settings names, the sketch tool's force names and the vertex-colour channel
// sources of the export dialog, with the small helpers that read them.
#include "oxacommon/GrovanithBaseObject.h"

#include <QString>
#include <QStringList>
#include <map>
#include <string>

class QDateTime;
class QSettings;

// File-dialog filter of the mesh-asset pane (add, browse, drag-enter test).
extern const std::string g_strMeshFileFilter;
// Modification-date pattern of the file browser's list ("9:05PM  3 Mar 2024").
extern const QString g_strFileDateFormat;
// Settings group holding one favourites filter per object class.
extern const std::string g_strFavoritesSettingsGroup;
// Label of the favourites tab of the property pane.
extern const std::string g_strFavoritesTabName;
// The favourites tabs stored in the settings group, by object class: a tab labelled "Favorites" whose
// filter is the stored text; a key with an empty value makes no tab.
std::map<std::string, SPropertyGroup> ReadPropertyFavorites(QSettings& settings);
// Stores one key per class: the class name and the tab's filter.
void WritePropertyFavorites(QSettings& settings, const std::map<std::string, SPropertyGroup>& mapFavorites);

// Names of the three forces of a tree made from a sketch, in the order they are created.
extern const std::string g_astrSketchForceNames[3];

// The patterns of a file-dialog filter, in order: the blank-separated words inside the parentheses of each
// ";;"-separated entry ("Models (*.gvm);;Images (*.png *.jpg)" gives "*.gvm", "*.png", "*.jpg"). Entries
// without parentheses add none.
QStringList FileFilterPatterns(const QString& strFilter);

// True when the file's extension, lower-cased and written as "*.ext", is one of the wildcard
// patterns of a file-dialog filter ("Label (*.a *.b);;Other (*.c)"). Whole patterns are compared,
// so a file without an extension, or with only the start of a listed one, is refused, and the
// catch-all "*.*" entry does not admit every file.
bool FileFilterAcceptsFile(const std::string& strFilter, const QString& strFilePath);

// The file browser's date text of a modification time, with English month and AM/PM names.
QString FormatFileDate(const QDateTime& dateTime);

// Name of vertex-colour channel source nIndex (0 "0" ... 9 "B*AO"); empty outside 0-9.
const QString& VertexColorChannelSource(int nIndex);
// The vertex-colour packing text for red, green, blue and alpha source indices ("RGB,Blend").
QString ComposeVertexColorPacking(int nRed, int nGreen, int nBlue, int nAlpha);

#pragma once
// Program-wide tables of the core: the vocabularies that model files depend on (material channel
// names, the element names of the object collections), the absent-value marker of XML reads, the
// settings clipboard, labels, and the lists and caches that their first user fills.
#include <string>
#include <vector>

// Names of the twelve material channels, indexed by channel number ("Color" ... "Custom2"); the
// "Name" of each "Map" element of a material.
constexpr int c_nNumMaterialChannels = 12;
extern const std::string g_astrMaterialChannelNames[c_nNumMaterialChannels];

// The model file's object collections, index by index the collection element and the element of one
// object in it ("Forces"/"Force" ... "GeoCaptures"/"GeoCapture"), in the order the reader visits them.
constexpr int c_nNumObjectGroups = 8;
extern const std::string g_astrObjectGroupNames[c_nNumObjectGroups];
extern const std::string g_astrObjectElementNames[c_nNumObjectGroups];

// Default of XML text reads that must tell an absent value from a present one: a read answering
// exactly this text found no value.
constexpr char g_szUnknownValueMarker[] = "&$UNKNOWN&$";
// True when a text read with the marker as default holds no value.
bool IsUnknownValue(const std::string& strValue);

// Labels and name parts shared by the core.
extern const std::string g_strUpgradeUndoLabel;  // "Upgrade generator"
extern const std::string g_strForcesGroupPrefix; // "Forces:", before a force's name in a node's property
extern const std::string g_strOffsetSuffix;      // " (offset)", names the offset curve of vertex painting
extern const std::string g_strGeneratedOption;   // "Generated", entry 0 of a node's per-node choices

// Kind of object the settings clipboard holds ("Light object", "Fan object", a group title); the
// snapshots themselves are g_vecSettingsClipboard (PropertySnapshot.h).
extern std::string g_strSettingsClipboardKind;

// Blend masks: names (file name without folder and extension) and full paths, index-aligned.
extern std::vector<std::string> g_vecBlendMaskNames;
extern std::vector<std::string> g_vecBlendMaskPaths;
// Fills both lists from "<application folder>/../blend_masks/standard/" and then ".../custom/" when
// they are empty; lists that already hold masks are left alone.
void FillBlendMaskLists(const std::string& strApplicationDir);

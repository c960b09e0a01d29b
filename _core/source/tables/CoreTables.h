#pragma once
// Program-wide tables of the core: the vocabularies that model files depend on (material channel
// names, the element names of the object collections), the absent-value marker of XML reads, the
// settings clipboard, labels, and the lists and caches that their first user fills.
#include "oxacommon/OxaMatrix.h"

#include <array>
#include <map>
#include <string>
#include <vector>

class OxaMasterXMLInterface;
class OxaTexture;
class OxaXMLInterface;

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
// Reads the text of the named child of the current element into strValue; false, leaving strValue
// alone, when the child is missing, has no text or holds the marker.
bool ReadKnownChildString(const OxaXMLInterface& xml, const char* szName, std::string& strValue);

// Labels and name parts shared by the core.
extern const std::string g_strUpgradeUndoLabel;  // "Upgrade generator"
extern const std::string g_strForcesGroupPrefix; // "Forces:", before a force's name in a node's property
extern const std::string g_strOffsetSuffix;      // " (offset)", names the offset curve of vertex painting
extern const std::string g_strGeneratedOption;   // "Generated", entry 0 of a node's per-node choices

// Generators and scene objects copied, cut or duplicated last, as XML; read by the paste commands.
extern OxaMasterXMLInterface g_xmlGeneratorClipboard;

// Colours of new force objects: the n-th force made since start takes entry n mod 4.
extern const OxaVec4 g_avecForcePalette[4];
extern int g_nForcePaletteCounter;
// The colour of the next new force object; advances the counter.
OxaVec4 NextForcePaletteColor();

// Colour of the model's drawing used with alpha blending on and texturing and lighting off.
constexpr OxaVec4 g_vecModelOverlayColor(0.0f, 0.0f, 0.0f, 0.5f);

// Blend masks: names (file name without folder and extension) and full paths, index-aligned.
extern std::vector<std::string> g_vecBlendMaskNames;
extern std::vector<std::string> g_vecBlendMaskPaths;
// Fills both lists from "<application folder>/../blend_masks/standard/" and then ".../custom/" when
// they are empty; lists that already hold masks are left alone.
void FillBlendMaskLists(const std::string& strApplicationDir);
// Binds blend mask nIndex as a 2-D texture on texture unit 9 + uiUnitOffset and makes unit 0 active again;
// nothing for an index outside the list. GL context current.
void BindBlendMaskTexture(int nIndex, unsigned int uiUnitOffset);

// One packed rectangle of the rectangle packer: position and size in the target.
struct SPackedRectangle
{
        float m_fX = 0.0f;
        float m_fY = 0.0f;
        float m_fWidth = 0.0f;
        float m_fHeight = 0.0f;
};

// The rectangle packer shared by the billboard atlas and the UV unwrapping, zero at start.
struct SRectanglePackerState
{
        float m_afTargetSize[2] = {0.0f, 0.0f};
        int m_nCount = 0;
        std::vector<SPackedRectangle> m_vecRectangles;
};
extern SRectanglePackerState g_sRectanglePacker;

// A compiled render-mode program kept by the renderer's program cache, and written to the cache file
// when the application closes.
struct SCachedShaderProgram
{
        // The modification time (milliseconds since 1970) of the newest source the program and its binary were
        // built from; c_nNoTimeStamp when there is none, which is older than any source.
        static constexpr long long c_nNoTimeStamp = -0x7FFFFFFFFFFFFFFFLL - 1;
        long long m_nTimeStamp = c_nNoTimeStamp;
        // The driver's program binary and its format (from the cache file or the last link).
        std::vector<unsigned char> m_vecBinary;
        unsigned int m_uiFormat = 0;
        // The program built in this process (0: none) and its "CB" location.
        unsigned int m_uiProgram = 0;
        int m_nCBLocation = 0;
};
// Render-mode programs by render-mode file name followed by the define block, empty at start, and whether the cache changed since it was read.
extern std::map<std::string, SCachedShaderProgram> g_mapShaderProgramCache;
extern bool g_bShaderProgramCacheChanged;

// Registers uploaded to every bound program in one uniform-array call ("CB"). All zero at start except
// registers 20-24 and the 25 sample offsets in registers 119-143 (as z, w).
constexpr int c_nShaderConstantRegisters = 170;
constexpr int c_nFirstSampleOffsetRegister = 119;
constexpr int c_nSampleOffsetCount = 25;
extern std::array<OxaVec4, c_nShaderConstantRegisters> g_aShaderConstantBlock;
// Float n of the block: component n mod 4 of register n div 4.
inline float& ShaderBlockFloat(int n)
{
    return (&g_aShaderConstantBlock[static_cast<size_t>(n / 4)].x)[n % 4];
}
// The block as it is before anything writes it.
std::array<OxaVec4, c_nShaderConstantRegisters> InitialShaderConstantBlock();

// Position and frame shared by the topology-helper handles and the stitch node's anchor tool while a
// handle is dragged.
struct SHandleDragFrame
{
        OxaVec3 m_vecPosition;
        OxaMatrix3 m_matFrame;
        bool m_bActive = false;
};
extern SHandleDragFrame g_sHandleDragFrame;

// The scene light's icon: stays empty (no image is loaded into it).
extern OxaTexture g_texLightIcon;

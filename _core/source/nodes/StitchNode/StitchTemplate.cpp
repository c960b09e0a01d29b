// The property template of the stitch node type: 83 records by record number, the order the pane lists them
// in, the two seeds, and the pane's tabs by style.
#include "nodes/StitchNode/StitchNode.h"
#include "nodes/StitchNode/StitchPropertyIndex.h"

#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "tables/CoreTables.h"

#include <cfloat>
#include <cstdint>
#include <iterator>
#include <string_view>

namespace
{
constexpr float c_fMax = FLT_MAX;
constexpr int eBool = OxaProperty::eTypeBoolean;
constexpr int eInt = OxaProperty::eTypeInteger;
constexpr int eReal = OxaProperty::eTypeReal;

struct SStitchRecordRow
{
        const char* szName;
        const char* szDisplayName; // null: the internal name serves
        int eType;
        float fDefault;
        float fMin;
        float fMax;
        float fVariance;
        int nSeed;           // -1 none
        int nParentPreset;   // 0: the record's default
        int nProfilePreset;  // 0: the record's default
        uint32_t uiFlags;    // the whole first flag word
        uint32_t uiExtra;    // the second flag word
        const char* szItems; // combo item texts separated by '|'
};

// By record number.
constexpr SStitchRecordRow c_asStitchRows[] = {
    {"Blend Region:Geometry:Child shaping", "Wrap:Geometry:Child shaping", eReal, 1.0f, 0.001f, c_fMax, 0, 0, 0, 5, 0x10000e1, 0, ""},
    {"Blend Region:Height", "Settings:Height", eReal, 0.05f, 0.001f, c_fMax, 0, 0, 0, 1, 0x10000e1, 8, ""},
    {"Blend Region:Clearance", "Settings:Clearance", eReal, 1.2f, 1.0f, c_fMax, 0, 0, 0, 0, 0x10000f0, 8, ""},
    {"Blend Region:Opacity:Noise:Amount", "Wrap:Opacity:Noise:Amount", eReal, 1.0f, 0.0f, 1.0f, 0, 0, 0, 0, 0x10000f0, 0, ""},
    {"Blend Region:Opacity:Noise:Scale", "Wrap:Opacity:Noise:Scale", eReal, 1.0f, -c_fMax, c_fMax, 0, 0, 0, 0, 0x10000f0, 0, ""},
    {"Blend Region:Opacity:Noise:Contrast", "Wrap:Opacity:Noise:Contrast", eReal, 1.0f, -c_fMax, c_fMax, 0, 0, 0, 12, 0x10000c1, 0, ""},
    {"Blend Region:Opacity:Fade", "Wrap:Opacity:Fade", eReal, 1.0f, -c_fMax, c_fMax, 0, 0, 0, 5, 0x10000c1, 0, ""},
    {"Settings:Tools:Center", nullptr, eBool, 0.0f, 0.0f, 1.0f, 0, -1, 0, 0, 0x90100e0, 0, ""},
    {"Settings:Tools:Orient to look vector", nullptr, eBool, 0.0f, 0.0f, 1.0f, 0, -1, 0, 0, 0x90100e0, 0, ""},
    {"Blend Region:Opacity:Enable", "Wrap:Opacity:Enable", eBool, 1.0f, 0.0f, 1.0f, 0, -1, 0, 0, 0x10000e0, 0, ""},
    {"Blend Region:Geometry:Seal", "Wrap:Geometry:Seal", eReal, 0.0f, 0.0f, 1.0f, 0, 0, 0, 4, 0x10000e1, 0, ""},
    {"Blend Region:Geometry:Tesselate", "Wrap:Geometry:Tessellate", eReal, 0.0f, 0.0f, c_fMax, 0, 0, 0, 0, 0x10000f0, 0, ""},
    {"Blend Region:Opacity:Noise:Seed", "Wrap:Opacity:Noise:Seed", eInt, 15000.0f, 0.0f, 30000.0f, 15000.0f, 0, 0, 0, 0x10000b0, 2, ""},
    {"Blend Region:Geometry:Minimum gap", "Wrap:Geometry:Minimum gap", eReal, 0.0f, 0.0f, 1.0f, 0, 0, 0, 10, 0x10000e1, 0, ""},
    {"Lightmap:Weight", nullptr, eReal, 1.0f, 0.0f, c_fMax, 0, 0, 0, 9, 0x10000f5, 0, ""},
    {"Blend Region:Geometry:Segments", "Wrap:Geometry:Segments", eInt, 1.0f, 1.0f, 15.0f, 0, 0, 0, 1, 0x10000f5, 0, ""},
    {"Settings:Style", nullptr, eInt, 0.0f, 0.0f, 1.0f, 0, 0, 0, 0, 0x10180f0, 0, "Bake|Band|Wrap|Cut|Disabled"},
    {"Weld:Spread:Amount", nullptr, eReal, 0.05f, 0.0f, c_fMax, 0, 0, 0, 5, 0x10000e1, 0, ""},
    {"Weld:Spread:+ Upper", nullptr, eReal, 0.0f, 0.0f, c_fMax, 0, 0, 0, 0, 0x10000e0, 0, ""},
    {"Weld:Spread:+ Lower", nullptr, eReal, 0.0f, 0.0f, c_fMax, 0, 0, 0, 0, 0x10000e0, 0, ""},
    {"Weld:Enabled", nullptr, eBool, 1.0f, 0.0f, 1.0f, 0, -1, 0, 0, 0x10000e0, 0, ""},
    {"Weld:Geometry:Offset", nullptr, eReal, 0.1f, 0.0f, c_fMax, 0, 0, 0, 0, 0x10000e0, 0, ""},
    {"Weld:Geometry:Stretch", nullptr, eReal, 0.5f, 0.0f, 1.0f, 0, 0, 0, 0, 0x10000e0, 0, ""},
    {"Weld:Blend:Amount", nullptr, eReal, 0.5f, 0.0f, 1.0f, 0, 0, 0, 4, 0x10000c1, 0, ""},
    {"Weld:Blend:Contrast", nullptr, eReal, 5.0f, 0.0f, c_fMax, 0, 0, 0, 0, 0x10000f0, 0, ""},
    {"Weld:Blend:Noise", nullptr, eReal, 2.0f, 0.0f, c_fMax, 0, 0, 0, 0, 0x10000f0, 0, ""},
    {"Weld:Blend:Enabled", nullptr, eBool, 1.0f, 0.0f, 1.0f, 0, -1, 0, 0, 0x10000e0, 0, ""},
    {"Band Region:Band Material:Material", "Band:Band Material:Material", eInt, 0.0f, 0.0f, 1.0f, 0, 0, 0, 0, 0x10003e0, 0x10, ""},
    {"Band Region:Geometry:Tesselate", "Band:Geometry:Tessellate", eReal, 0.0f, 0.0f, c_fMax, 0, 0, 0, 0, 0x10000f0, 0, ""},
    {"Band Region:Band Material:Generate textures...", "Band:Band Material:Generate textures...", eBool, 1.0f, 0.0f, 1.0f, 0, -1, 0, 0, 0x90000e0, 0, ""},
    {"Band Region:Texture Blend:Show", "Band:Texture Blend:Show", eInt, 0.0f, 0.0f, 1.0f, 0, -1, 0, 0, 0x10000e0, 0, "Background & Blends|Blends only|Background only|Nothing"},
    {"Band Region:Geometry:Pinch V:Low", "Band:Geometry:UV:Pinch V:Low", eReal, 0.0f, 0.0f, 1.0f, 0, 0, 0, 0, 0x10000f0, 0, ""},
    {"Band Region:Geometry:Pinch V:High", "Band:Geometry:UV:Pinch V:High", eReal, 0.0f, 0.0f, 1.0f, 0, 0, 0, 0, 0x10000f0, 0, ""},
    {"Band Region:Geometry:Segments", "Band:Geometry:Segments", eInt, 1.0f, 1.0f, 15.0f, 0, 0, 0, 1, 0x10000f5, 0, ""},
    {"Blend Region:Texture Blend:Noise scale", "Wrap:Texture Blend:Noise scale", eReal, 10.0f, 0.0f, c_fMax, 0, 0, 0, 0, 0x1000030, 0, ""},
    {"Blend Region:Texture Blend:Pinch", "Wrap:Texture Blend:Pinch", eReal, 0.1f, 0.0f, 1.0f, 0, 0, 0, 0, 0x1000030, 0, ""},
    {"Blend Region:Texture Blend:Normal map amount", "Wrap:Texture Blend:Normal map amount", eReal, 0.3f, 0.0f, c_fMax, 0, 0, 0, 0, 0x1000030, 0, ""},
    {"Blend Region:Texture Blend:Normal map sharpness", "Wrap:Texture Blend:Normal map sharpness", eReal, 0.15f, 0.0f, 1.0f, 0, 0, 0, 0, 0x1000030, 0, ""},
    {"Blend Region:Texture Blend:Custom map amount", "Wrap:Texture Blend:Custom map amount", eReal, 0.0f, 0.0f, 1.0f, 0, 0, 0, 0, 0x1000030, 0, ""},
    {"Blend Region:Texture Blend:5", "Wrap:Texture Blend:5", eReal, 0.0f, 0.0f, 1.0f, 0, 0, 0, 0, 0x1000030, 0, ""},
    {"Blend Region:Texture Blend:Sharpness", "Wrap:Texture Blend:Sharpness", eReal, 0.1f, 0.0f, 1.0f, 0, 0, 0, 0, 0x1000030, 0, ""},
    {"Blend Region:Texture Blend:Randomize", "Wrap:Texture Blend:Randomize", eBool, 1.0f, 0.0f, 1.0f, 0, -1, 0, 0, 0x90000e0, 0, ""},
    {"Band Region:Band Material:Texture size", "Band:Band Material:Texture size", eInt, 0.0f, 0.0f, 1.0f, 0, 0, 0, 0, 0x1000034, 0, "4096|2048|1024|512"},
    {"Band Region:Enable", "Band:Enable", eBool, 1.0f, 0.0f, 1.0f, 0, -1, 0, 0, 0x10000e0, 0, ""},
    {"Band Region:Geometry:Overlap", "Band:Geometry:Overlap", eReal, 0.0f, 0.0f, c_fMax, 0, 0, 0, 12, 0x10000c1, 0, ""},
    {"Dynamic LOD:Weight", nullptr, eReal, 1.0f, 0.0f, c_fMax, 0, 1, 1, 0, 0x1000072, 1, ""},
    {"Dynamic LOD:Restitch lower LODs", nullptr, eBool, 0.0f, 0.0f, 1.0f, 0, -1, 0, 0, 0x10000e0, 0, ""},
    {"Dynamic LOD:Segments", nullptr, eReal, 1.0f, 0.0f, 1.0f, 0, -1, 0, 1, 0x1000089, 1, ""},
    {"Dynamic LOD:Tesselation", nullptr, eReal, 1.0f, 0.0f, 1.0f, 0, -1, 0, 1, 0x1000089, 1, ""},
    {"Snap Region:Reverse", "Bake:Reverse", eBool, 0.0f, 0.0f, 1.0f, 0, -1, 0, 0, 0x10000e0, 0, ""},
    {"Snap Region:Rotate", "Bake:Rotate", eInt, 0.0f, -10000.0f, 10000.0f, 0, 0, 0, 0, 0x10000e0, 0, ""},
    {"Snap Region:Falloff", "Bake:Falloff", eReal, 0.2f, 0.0f, c_fMax, 0, 0, 0, 5, 0x10000f1, 0, ""},
    {"Band Region:Texture Blend:Mask", "Band:Texture Blend:Mask", eInt, 0.0f, 0.0f, 1.0f, 0, -1, 0, 0, 0x90100e0, 0, ""},
    {"Band Region:Texture Blend:Stretch", "Band:Texture Blend:Stretch", eReal, 0.5f, 0.0f, 1.0f, 0, -1, 0, 0, 0x10000e0, 0, ""},
    {"Band Region:Texture Blend:Shift", "Band:Texture Blend:Shift", eReal, 0.0f, -c_fMax, c_fMax, 0, -1, 0, 0, 0x10000e0, 0, ""},
    {"Band Region:Texture Blend:Repeat", "Band:Texture Blend:Repeat", eInt, 1.0f, 1.0f, 100000.0f, 0, -1, 0, 0, 0x10000f0, 0, ""},
    {"Settings:Tools:Align with parent (short branch)", nullptr, eBool, 0.0f, 0.0f, 1.0f, 0, -1, 0, 0, 0x90100e0, 0, ""},
    {"Settings:Tools:Reset", nullptr, eBool, 0.0f, 0.0f, 1.0f, 0, -1, 0, 0, 0x90100e0, 0, ""},
    {"Settings:Tools:Align length scale", nullptr, eReal, 1.0f, 0.0f, 1.0f, 0, 0, 0, 5, 0x10000f1, 0, ""},
    {"Settings:Tools:Copy placement", nullptr, eBool, 0.0f, 0.0f, 1.0f, 0, -1, 0, 0, 0x90100e0, 0, ""},
    {"Settings:Tools:Paste placement", nullptr, eBool, 0.0f, 0.0f, 1.0f, 0, -1, 0, 0, 0x90100e0, 0, ""},
    {"Band Region:Geometry:UV style", "Band:Geometry:UV:Style", eInt, 0.0f, 0.0f, 1.0f, 0, -1, 0, 0, 0x10000f0, 0, "Make new maps|Use existing maps"},
    {"Band Region:Geometry:U shift", "Band:Geometry:UV:U shift", eReal, 0.0f, -c_fMax, c_fMax, 0, 0, 0, 0, 0x10000f0, 0, ""},
    {"Band Region:Geometry:V Scale", "Band:Geometry:UV:V Scale", eReal, 1.0f, -c_fMax, c_fMax, 0, 0, 0, 0, 0x10000f0, 0, ""},
    {"Settings:In place", nullptr, eBool, 0.0f, 0.0f, 1.0f, 0, -1, 0, 0, 0x10000e0, 0, ""},
    {"Blend Region:Clearance spread", "Settings:Clearance spread", eReal, 0.0f, 0.0f, c_fMax, 0, 0, 0, 0, 0x10000f0, 8, ""},
    {"Snap Region:Blend:Range", "Bake:Blend:Range", eReal, 1.0f, 0.0f, c_fMax, 0, -1, 0, 5, 0x10000e1, 0, ""},
    {"Snap Region:Blend:Mask", "Bake:Blend:Mask", eInt, 0.0f, 0.0f, 1.0f, 0, -1, 0, 0, 0x90000e0, 0, ""},
    {"Snap Region:Blend:Stretch", "Bake:Blend:Stretch", eReal, 0.5f, 0.0f, 1.0f, 0, -1, 0, 0, 0x10000e0, 0, ""},
    {"Snap Region:Blend:Shift", "Bake:Blend:Shift", eReal, 0.0f, -c_fMax, c_fMax, 0, -1, 0, 0, 0x10000e0, 0, ""},
    {"Snap Region:Blend:Repeat", "Bake:Blend:Repeat", eInt, 1.0f, 1.0f, 100000.0f, 0, -1, 0, 0, 0x10000f0, 0, ""},
    {"Settings:Weld threshold", nullptr, eReal, 0.0f, 0.0f, c_fMax, 0, 0, 0, 0, 0x10000f0, 8, ""},
    {"Settings:Tools:Align with parent (medium branch)", nullptr, eBool, 0.0f, 0.0f, 1.0f, 0, -1, 0, 0, 0x90100e0, 0, ""},
    {"Settings:Tools:Align with parent (long branch)", nullptr, eBool, 0.0f, 0.0f, 1.0f, 0, -1, 0, 0, 0x90100e0, 0, ""},
    {"Settings:Weld Scale:Position", nullptr, eReal, 1.0f, 0.0f, c_fMax, 0, 0, 0, 0, 0x10000f0, 8, ""},
    {"Settings:Weld Scale:UV", nullptr, eReal, 1.0f, 0.0f, c_fMax, 0, 0, 0, 0, 0x10000f0, 8, ""},
    {"Band Region:Geometry:Child radius scale", "Band:Geometry:Child radius scale", eReal, 1.0f, 0.0f, c_fMax, 0, 0, 0, 0, 0x10000f0, 0, ""},
    {"Snap Region:Blend:Relax", "Bake:Blend:Relax", eInt, 0.0f, 0.0f, 30000.0f, 0, -1, 0, 1, 0x10000e1, 0, ""},
    {"Band Region:Band Material:Allow UV areas", "Band:Band Material:Allow UV areas", eBool, 0.0f, 0.0f, 1.0f, 0, -1, 0, 0, 0x90100e0, 0, ""},
    {"Settings:Enabled", nullptr, eBool, 1.0f, 0.0f, 1.0f, 0, -1, 0, 0, 0x10000e0, 0, ""},
    {"Band:Band Material:Create/Apply material...", nullptr, eBool, 1.0f, 0.0f, 1.0f, 0, -1, 0, 0, 0x90000e0, 0, ""},
    {"Settings:Loop tolerance scale", nullptr, eReal, 0.0f, 0.0f, c_fMax, 0, 0, 0, 0, 0x10000f0, 8, ""},
    {"Settings:Locked", nullptr, eBool, 0.0f, 0.0f, 1.0f, 0, -1, 0, 0, 0x10000e0, 0, ""},
};

constexpr int c_anStitchOrder[] = {
    82, 79, 16, 64, 1,  2,  65, 81, 71, 74, 75, 7,  58, 56, 72, 73, 8,  57, 59, 60, 9,  6,  3,  4,  12, 5,  34, 35,
    36, 37, 38, 39, 40, 41, 10, 13, 0,  15, 11, 43, 33, 44, 28, 76, 61, 62, 63, 31, 32, 30, 52, 53, 54, 55, 42, 80,
    29, 78, 27, 49, 50, 51, 66, 77, 67, 68, 69, 70, 20, 17, 18, 19, 22, 21, 26, 23, 24, 25, 45, 46, 47, 48, 14};

// A template whose rows and order disagree would end the process at the first build: refuse it here.
static_assert(std::size(c_asStitchRows) == CStitchNode::eRecordCount);
static_assert(std::size(c_anStitchOrder) == CStitchNode::eRecordCount);

void FillStitchRecord(SPropertyRecord& sRecord, const SStitchRecordRow& sRow)
{
    sRecord.m_strName = sRow.szName;
    if (sRow.szDisplayName)
        sRecord.m_strDisplayName = sRow.szDisplayName;
    sRecord.m_eType = sRow.eType;
    sRecord.SetDefaultForType(sRow.fDefault);
    sRecord.m_fDefaultVariance = sRow.fVariance;
    sRecord.m_nSeedIndex = sRow.nSeed;
    sRecord.m_fMin = sRow.fMin;
    sRecord.m_fMax = sRow.fMax;
    if (sRow.nParentPreset != 0)
        sRecord.m_eParentCurvePreset = sRow.nParentPreset;
    if (sRow.nProfilePreset != 0)
        sRecord.m_eProfileCurvePreset = sRow.nProfilePreset;
    sRecord.m_sFlags.SetFirstWord(sRow.uiFlags);
    sRecord.m_sFlags.SetSecondWord(sRow.uiExtra);
    std::string_view svItems = sRow.szItems;
    while (!svItems.empty())
    {
        const size_t nBar = svItems.find('|');
        sRecord.m_vecOptionTexts.emplace_back(svItems.substr(0, nBar));
        svItems = nBar == std::string_view::npos ? std::string_view() : svItems.substr(nBar + 1);
    }
}

const SPropertyGroup c_sStitchGenerationTab{
    "Gen", "Generation:", "",
    "Sets how many nodes are made and where they start on their parent (Stitches are always moved into position "
    "manually with the gizmo)"};
} // namespace

void CStitchNode::BuildPropertyTemplate()
{
    SNodeTypeTemplate& sTemplate = GetTemplate();
    if (!sTemplate.m_vecRecords.empty())
        return;
    sTemplate.m_vecSeedNames = {"Random Seeds:Geometry", "Random Seeds:LOD"};
    sTemplate.m_vecRecords.assign(eRecordCount, SPropertyRecord());
    for (size_t i = 0; i < std::size(c_asStitchRows); ++i)
        FillStitchRecord(sTemplate.m_vecRecords[i], c_asStitchRows[i]);
    sTemplate.m_vecRecords[StitchProperty::eStyle].m_vecOptionValues = {eStyleBake, eStyleBand, eStyleWrap, eStyleCut,
                                                                        eStyleDisabled};
    // The generator hands each node the band material it picked through the aux pair 0.
    sTemplate.m_vecRecords[StitchProperty::eBandMaterial].m_nAuxSlot = 0;
    // The masks known now; masks found later reach these lists only with the next process.
    sTemplate.m_vecRecords[StitchProperty::eBandMask].m_vecOptionTexts = g_vecBlendMaskNames;
    sTemplate.m_vecRecords[StitchProperty::eSnapBlendMask].m_vecOptionTexts = g_vecBlendMaskNames;
    sTemplate.m_vecOrder.insert(sTemplate.m_vecOrder.end(), std::begin(c_anStitchOrder), std::end(c_anStitchOrder));
    sTemplate.m_uiRecordCount = static_cast<uint32_t>(sTemplate.m_vecRecords.size());
    // Entries someone put into the order list before the first build make it longer than the records.
    CheckPropertyTemplate(*this, "StitchNode", sTemplate.m_uiRecordCount, sTemplate.m_vecOrder.size());
}

void CStitchNode::GetPropertyGroups(std::vector<SPropertyGroup>& vecGroups)
{
    GetPropertyGroups(vecGroups, nullptr);
}

void CStitchNode::GetPropertyGroups(std::vector<SPropertyGroup>& vecGroups,
                                    const std::vector<OxaProperty*>* pProperties)
{
    vecGroups.clear();
    if (g_pSysApp->GetEditMode() < 1)
        vecGroups.push_back(c_sStitchGenerationTab);
    int nStyle = 0;
    if (pProperties != nullptr)
    {
        OxaProperty* pStyle = static_cast<size_t>(StitchProperty::eStyle) < pProperties->size()
                                  ? (*pProperties)[StitchProperty::eStyle]
                                  : nullptr;
        nStyle = pStyle != nullptr ? pStyle->GetClampedInt() : 0;
    }
    else
        nStyle = GetOption(StitchProperty::eStyle);
    switch (nStyle)
    {
    case eStyleBake:
        vecGroups.push_back({"Settings", "Settings:|Bake:", "", "Stitch properties"});
        return;
    case eStyleBand:
        vecGroups.push_back({"Settings", "Settings:|Band:", "", "Stitch properties"});
        break;
    case eStyleWrap:
        vecGroups.push_back({"Settings", "Settings:|Wrap:", "", "Stitch properties"});
        break;
    default:
        vecGroups.push_back({"Settings", "Settings:", "", "General stitch properties"});
        return;
    }
    vecGroups.push_back({"Lightmap", "Lightmap:", "", "Lightmap settings"});
}

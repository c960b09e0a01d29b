// The property template of the batched-leaf node type: 92 records, listed in the order the generator creates
// them and the pane shows them, each with its record number (the index of the node's value and of the
// generator's property).
#include "nodes/BatchedLeafNode/BatchedLeafNode.h"

#include "oxacommon/OxaProperty.h"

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

struct SBatchedLeafRecordRow
{
        int nRecord;
        const char* szName;
        const char* szSecondName; // the name older files stored the property under; null: none
        int eType;
        float fDefault; // an item index for Integer properties with items
        float fVariance;
        float fMin;
        float fMax;
        uint64_t uiFlags;    // the first flag word in the low 32 bits, the second above them
        const char* szItems; // combo item texts separated by '|'
};

// In display order.
constexpr SBatchedLeafRecordRow c_asBatchedLeafRows[] = {
    {59, "Forces:Align:Style", nullptr, eInt, 1.0f, 0.0f, 0.0f, 2.0f, 0x4080C0ull, "None|Individual|Group"},
    {58, "Forces:Align:Amount", nullptr, eReal, 1.0f, 0.0f, 0.0f, 1.0f, 0xC2ull, ""},
    {60, "Forces:Align:Match branch parent", nullptr, eBool, 0.0f, 0.0f, 0.0f, 1.0f, 0xC0ull, ""},
    {61, "Forces:Geometry:Kill action", nullptr, eInt, 0.0f, 0.0f, 0.0f, 2.0f, 0xC0ull, "None|Quick|Accurate"},
    {62, "Forces:Geometry:Tolerance", nullptr, eReal, 0.1f, 0.0f, 0.0f, 1.0f, 0xC2ull, ""},
    {1, "Leaves:Size", nullptr, eReal, 1.0f, 0.0f, 0.0f, c_fMax, 0xD2ull, ""},
    {0, "Leaves:Use actual size", nullptr, eBool, 0.0f, 0.0f, 0.0f, 1.0f, 0xC0ull, ""},
    {3, "Leaves:Weld", nullptr, eBool, 0.0f, 0.0f, 0.0f, 1.0f, 0x80E0ull, ""},
    {65, "Leaves:Keep failed welds", nullptr, eBool, 1.0f, 0.0f, 0.0f, 1.0f, 0x80E0ull, ""},
    {42, "Leaves:Cross", nullptr, eBool, 0.0f, 0.0f, 0.0f, 1.0f, 0x80E0ull, ""},
    {57, "Leaves:Fix winding", nullptr, eBool, 0.0f, 0.0f, 0.0f, 1.0f, 0xC0ull, ""},
    {2, "Leaves:Flip", nullptr, eBool, 1.0f, 0.0f, 0.0f, 1.0f, 0x10080ull, ""},
    {75, "Leaves:Initial orientation", nullptr, eInt, 0.0f, 0.0f, 0.0f, 1.0f, 0xC0ull, "Classic|Synchronized"},
    {4, "Leaves:Type", nullptr, eInt, 0.0f, 0.0f, 0.0f, 1.0f, 0x400001380ull, ""},
    {43, "Leaves:Resolution:Size increase %", nullptr, eReal, 1.0f, 0.0f, 0.0f, 1.0f, 0x400000C1ull, ""},
    {37, "Leaves:Resolution:Mesh LOD", nullptr, eReal, 1.0f, 0.0f, 0.0f, 1.0f, 0x400000C1ull, ""},
    {76, "Local Orientation:3D anchor style", nullptr, eInt, 0.0f, 0.0f, 0.0f, 1.0f, 0xC0ull, "Legacy|Match parent"},
    {56, "Local Orientation:Unification", nullptr, eInt, 0.0f, 0.0f, 0.0f, 4.0f, 0xC0ull, "Global|Deep|Intermediate|Local|None"},
    {5, "Local Orientation:Sky influence", nullptr, eReal, 0.0f, 0.0f, 0.0f, 1.0f, 0xD2ull, ""},
    {6, "Local Orientation:Fold", nullptr, eReal, 0.0f, 0.0f, -1.0f, 1.0f, 0xD2ull, ""},
    {7, "Local Orientation:Align", nullptr, eReal, 0.0f, 0.0f, -1.0f, 1.0f, 0xD2ull, ""},
    {8, "Local Orientation:Face", nullptr, eReal, 0.0f, 0.0f, -1.0f, 1.0f, 0xD2ull, ""},
    {9, "Sensitivity:Parent:Amount", nullptr, eReal, 0.0f, 0.0f, -1.0f, 1.0f, 0xD2ull, ""},
    {53, "Sensitivity:Parent:Anchor", nullptr, eInt, 2.0f, 0.0f, 0.0f, 4.0f, 0xC0ull, "Global|Deep|Intermediate|Local|None"},
    {10, "Sensitivity:Sky", nullptr, eReal, 0.0f, 0.0f, 0.0f, 1.0f, 0xD2ull, ""},
    {11, "Final Adjustments:Up", nullptr, eReal, 0.0f, 0.0f, -1.0f, 1.0f, 0xD2ull, ""},
    {12, "Final Adjustments:Right", nullptr, eReal, 0.0f, 0.0f, -1.0f, 1.0f, 0xD2ull, ""},
    {13, "Final Adjustments:Out", nullptr, eReal, 0.0f, 0.0f, -1.0f, 1.0f, 0xD2ull, ""},
    {86, "Deformation:Height", nullptr, eReal, 0.0f, 0.0f, -c_fMax, c_fMax, 0xD3ull, ""},
    {14, "Deformation:Fold", nullptr, eReal, 0.0f, 0.0f, -c_fMax, c_fMax, 0xD3ull, ""},
    {15, "Deformation:Curl", nullptr, eReal, 0.0f, 0.0f, -c_fMax, c_fMax, 0xD2ull, ""},
    {51, "Deformation:Twist", nullptr, eReal, 0.0f, 0.0f, -c_fMax, c_fMax, 0xD3ull, ""},
    {19, "Deformation:Vertex:Amount", nullptr, eReal, 0.0f, 0.0f, -c_fMax, c_fMax, 0xD3ull, ""},
    {20, "Deformation:Vertex:Noise", nullptr, eReal, 0.25f, 0.0f, 0.0f, c_fMax, 0xD2ull, ""},
    {16, "Deformation:Scale:X", nullptr, eReal, 1.0f, 0.0f, 0.0f, c_fMax, 0xD2ull, ""},
    {17, "Deformation:Scale:Y", nullptr, eReal, 1.0f, 0.0f, 0.0f, c_fMax, 0xD2ull, ""},
    {18, "Deformation:Scale:Z", nullptr, eReal, 1.0f, 0.0f, 0.0f, c_fMax, 0xD2ull, ""},
    {77, "Lighting:Style", nullptr, eInt, 1.0f, 0.0f, 0.0f, 1.0f, 0x100C0ull, "Global|Local"},
    {21, "Lighting:Parent Puffiness:Amount", nullptr, eReal, 0.0f, 0.0f, -1.0f, 1.0f, 0xD2ull, ""},
    {54, "Lighting:Parent Puffiness:Anchor", nullptr, eInt, 1.0f, 0.0f, 0.0f, 8.0f, 0xC0ull, "Global|Deep|Intermediate|Local|None|Height|Surface X|Surface Y|Surface Z"},
    {63, "Lighting:Parent Puffiness:Anchor Shift:Position", nullptr, eReal, 0.5f, 0.0f, -c_fMax, c_fMax, 0xD2ull, ""},
    {64, "Lighting:Parent Puffiness:Anchor Shift:Amount", nullptr, eReal, 0.0f, 0.0f, 0.0f, 1.0f, 0xD2ull, ""},
    {22, "Lighting:Puffiness", nullptr, eReal, 0.0f, 0.0f, 0.0f, 1.0f, 0xD2ull, ""},
    {87, "Lighting:Smooth", nullptr, eReal, 0.0f, 0.0f, 0.0f, 1.0f, 0xC0ull, ""},
    {23, "Lighting:AO bias", nullptr, eReal, 0.0f, 0.0f, 0.0f, 1.0f, 0xD0ull, ""},
    {85, "Lighting:Global Adjustments:Edit global settings...", nullptr, eBool, 0.0f, 0.0f, 0.0f, 1.0f, 0x80000E0ull, ""},
    {78, "Lighting:Global Adjustments:Tiny", nullptr, eReal, 0.0f, 0.0f, -1.0f, 1.0f, 0xD2ull, ""},
    {79, "Lighting:Global Adjustments:Small", nullptr, eReal, 0.0f, 0.0f, -1.0f, 1.0f, 0xD2ull, ""},
    {80, "Lighting:Global Adjustments:Medium", nullptr, eReal, 0.0f, 0.0f, -1.0f, 1.0f, 0xD2ull, ""},
    {81, "Lighting:Global Adjustments:Large", nullptr, eReal, 0.0f, 0.0f, -1.0f, 1.0f, 0xD2ull, ""},
    {82, "Lighting:Global Adjustments:Huge", nullptr, eReal, 0.0f, 0.0f, -1.0f, 1.0f, 0xD2ull, ""},
    {83, "Lighting:Global Adjustments:World:Up", nullptr, eReal, 0.0f, 0.0f, -1.0f, 1.0f, 0xD2ull, ""},
    {84, "Lighting:Global Adjustments:World:Projectors", nullptr, eReal, 0.0f, 0.0f, -1.0f, 1.0f, 0xD2ull, ""},
    {24, "Wind:Scalar", nullptr, eReal, 1.0f, 0.0f, -10.0f, 10.0f, 0xB3ull, ""},
    {25, "Wind:Group", nullptr, eInt, 0.0f, 0.0f, 0.0f, 1.0f, 0x100C0ull, "1|2"},
    {66, "Wind:VFX:Weight", nullptr, eReal, 1.0f, 0.0f, -10.0f, 10.0f, 0xB3ull, ""},
    {67, "Wind:VFX:Cross", nullptr, eReal, 0.0f, 0.0f, 0.0f, 1.0f, 0x1ull, ""},
    {68, "Wind:VFX:Group", nullptr, eInt, 0.0f, 0.0f, 0.0f, 1.0f, 0x100C0ull, "1|2"},
    {69, "Wind:Games:Weight", nullptr, eReal, 1.0f, 0.0f, -10.0f, 10.0f, 0xB3ull, ""},
    {70, "Wind:Games:Cross", nullptr, eReal, 0.0f, 0.0f, 0.0f, 1.0f, 0x1ull, ""},
    {71, "Wind:Legacy UE4/Zelmo:Weight", nullptr, eReal, 1.0f, 0.0f, -10.0f, 10.0f, 0xB3ull, ""},
    {72, "Wind:Legacy UE4/Zelmo:Cross", nullptr, eReal, 0.0f, 0.0f, 0.0f, 1.0f, 0x1ull, ""},
    {73, "Wind:Lumberyard:Weight", nullptr, eReal, 1.0f, 0.0f, -10.0f, 10.0f, 0xB3ull, ""},
    {74, "Wind:Lumberyard:Cross", nullptr, eReal, 0.0f, 0.0f, 0.0f, 1.0f, 0x1ull, ""},
    {26, "Season:Start offset", nullptr, eReal, 0.0f, 0.05f, -0.25f, 0.25f, 0x92ull, ""},
    {27, "Season:Time scale", nullptr, eReal, 1.0f, 0.05f, 0.0f, 2.0f, 0x92ull, ""},
    {28, "Season:Drop time", nullptr, eReal, 0.75f, 0.2f, 0.0f, 1.0f, 0x92ull, ""},
    {29, "Season:Droop", nullptr, eReal, 0.0f, 0.0f, 0.0f, 1.0f, 0x93ull, ""},
    {91, "Season:Size", nullptr, eReal, 0.0f, 0.0f, 0.0f, c_fMax, 0x93ull, ""},
    {30, "Season:Curl", nullptr, eReal, 0.0f, 0.0f, -c_fMax, c_fMax, 0x93ull, ""},
    {31, "Season:Fold", nullptr, eReal, 0.0f, 0.0f, -c_fMax, c_fMax, 0x93ull, ""},
    {32, "Season:Fallen:Ground duration", nullptr, eReal, 0.5f, 0.0f, 0.0f, 2.0f, 0x92ull, ""},
    {33, "Season:Fallen:Spread", nullptr, eReal, 0.2f, 0.0f, 0.0f, 2.0f, 0x92ull, ""},
    {34, "Season:Fallen:Flatten", nullptr, eReal, 0.5f, 0.0f, 0.0f, 1.0f, 0x92ull, ""},
    {36, "Season:Fallen:Jumble", nullptr, eReal, 0.1f, 0.1f, 0.0f, 1.0f, 0x92ull, ""},
    {35, "Season:Fallen:Slope limit", nullptr, eReal, 0.5f, 0.0f, 0.0f, 1.0f, 0x92ull, ""},
    {41, "Collision:Take parent", "Post:Take parent", eBool, 0.0f, 0.0f, 0.0f, 1.0f, 0x8000000C0ull, ""},
    {40, "Collision:Style", "Post:Collision:Style", eInt, 0.0f, 0.0f, 0.0f, 3.0f, 0x8000000C0ull, "Everything|Ignore siblings|Knock out others only|Nothing"},
    {90, "Post:Collision:Ignore parent", nullptr, eBool, 0.0f, 0.0f, 0.0f, 1.0f, 0x8000000C0ull, ""},
    {38, "Collision:Weight", "Post:Collision:Weight", eReal, 1.0f, 0.0f, 0.0f, c_fMax, 0x800000012ull, ""},
    {39, "Collision:Pivot threshold", "Post:Collision:Pivot threshold", eReal, 0.2f, 0.0f, 0.0f, 1.0f, 0x800000010ull, ""},
    {88, "Shade Pruning:Style", "Post:Shade Pruning:Style", eInt, 1.0f, 0.0f, 0.0f, 2.0f, 0x8000000C0ull, "None|Interior|Exterior"},
    {89, "Shade Pruning:Threshold", "Post:Shade Pruning:Threshold", eReal, 0.2f, 0.0f, 0.0f, 1.0f, 0x800000012ull, ""},
    {44, "Vertex Color:Red:Style", nullptr, eInt, 1.0f, 0.0f, 0.0f, 1.0f, 0x100C0ull, "Set|Offset from parent"},
    {45, "Vertex Color:Red:Value", nullptr, eReal, 0.0f, 0.0f, -c_fMax, c_fMax, 0xC3ull, ""},
    {46, "Vertex Color:Green:Style", nullptr, eInt, 1.0f, 0.0f, 0.0f, 1.0f, 0x100C0ull, "Set|Offset from parent"},
    {47, "Vertex Color:Green:Value", nullptr, eReal, 0.0f, 0.0f, -c_fMax, c_fMax, 0xC3ull, ""},
    {48, "Vertex Color:Blue:Style", nullptr, eInt, 1.0f, 0.0f, 0.0f, 1.0f, 0x100C0ull, "Set|Offset from parent"},
    {49, "Vertex Color:Blue:Value", nullptr, eReal, 0.0f, 0.0f, -c_fMax, c_fMax, 0xC3ull, ""},
    {55, "Vertex Color:Mesh Asset:Style", nullptr, eInt, 0.0f, 0.0f, 0.0f, 1.0f, 0x100C0ull, "Interpolate|Add"},
    {50, "Vertex Color:Mesh Asset:Contribution", nullptr, eReal, 0.0f, 0.0f, 0.0f, 1.0f, 0xC3ull, ""},
    {52, "Lightmap:Weight", nullptr, eReal, 0.0f, 0.0f, 0.0f, c_fMax, 0xD2ull, ""},
};

void SetBatchedLeafItems(SPropertyRecord& sRecord, std::string_view svItems)
{
    while (!svItems.empty())
    {
        const size_t nBar = svItems.find('|');
        sRecord.m_vecOptionTexts.emplace_back(svItems.substr(0, nBar));
        svItems = nBar == std::string_view::npos ? std::string_view() : svItems.substr(nBar + 1);
    }
}

void FillBatchedLeafRecord(SPropertyRecord& sRecord, const SBatchedLeafRecordRow& sRow)
{
    sRecord.m_strName = sRow.szName;
    if (sRow.szSecondName)
        sRecord.m_strDisplayName = sRow.szSecondName;
    sRecord.m_eType = sRow.eType;
    if (sRow.eType == eReal)
        sRecord.SetDefaultFloat(sRow.fDefault);
    else
        sRecord.SetDefaultInt(static_cast<int32_t>(sRow.fDefault));
    sRecord.m_fDefaultVariance = sRow.fVariance;
    sRecord.m_fMin = sRow.fMin;
    sRecord.m_fMax = sRow.fMax;
    // The listed flags come on top of a new record's: every generator setting is saved with its curve's value
    // and variance.
    sRecord.m_sFlags.SetFirstWord(sRecord.m_sFlags.GetFirstWord() | static_cast<uint32_t>(sRow.uiFlags));
    sRecord.m_sFlags.SetSecondWord(static_cast<uint32_t>(sRow.uiFlags >> 32));
    SetBatchedLeafItems(sRecord, sRow.szItems);
}
} // namespace

static_assert(std::size(c_asBatchedLeafRows) == CBatchedLeafNode::eRecordCount);

void CBatchedLeafNode::BuildPropertyTemplate()
{
    SNodeTypeTemplate& sTemplate = GetTemplate();
    if (!sTemplate.m_vecRecords.empty())
        return;
    sTemplate.m_vecSeedNames = {"Random Seeds:Leaves"};
    sTemplate.m_vecRecords.assign(eRecordCount, SPropertyRecord());
    for (const SBatchedLeafRecordRow& sRow : c_asBatchedLeafRows)
    {
        FillBatchedLeafRecord(sTemplate.m_vecRecords[static_cast<size_t>(sRow.nRecord)], sRow);
        sTemplate.m_vecOrder.push_back(sRow.nRecord);
    }
    // Its rows are picked per leaf with "Random Seeds:Leaves": a changed row marks that seed, as a group's must.
    sTemplate.m_vecRecords[eRecordLeavesType].m_nSeedIndex = 0;
    sTemplate.m_uiRecordCount = static_cast<uint32_t>(sTemplate.m_vecRecords.size());
    // Entries someone put into the order list before the first build make it longer than the records.
    CheckPropertyTemplate(*this, "BatchedLeafNode", sTemplate.m_uiRecordCount, sTemplate.m_vecOrder.size());
}

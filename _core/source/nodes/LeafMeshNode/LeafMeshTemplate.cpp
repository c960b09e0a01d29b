// The property template of the leaf-mesh node type: 125 records, listed in the order the generator creates
// them and the pane shows them, each with its record number (the index of the node's value and the number
// older files use), and the mapping of the numbers older files stored.
#include "nodes/LeafMeshNode/LeafMeshNode.h"

#include "oxacommon/OxaProperty.h"

#include <cfloat>
#include <cstdint>
#include <iterator>
#include <string_view>

namespace
{
// Stands for "no limit" in the rows below, and its negative for no lower limit.
constexpr float c_fLeafMeshMax = FLT_MAX;
// Short names for the property types, so that each table row fits on a line. They are plain ints
// because the row and the record keep the type as an int.
constexpr int eBool = OxaProperty::eTypeBoolean;
constexpr int eInt = OxaProperty::eTypeInteger;
constexpr int eReal = OxaProperty::eTypeReal;

// One line of the table below, made only of literals and pointers to literals so that the whole
// table can be constexpr. FillLeafMeshRecord turns it into a property record. Position and number
// are separate matters: the place in the table gives the display order, and nRecord gives the
// index of the value.
struct SLeafMeshRecordRow
{
        // Must be unique and below eRecordCount. Moving a row to another place in the pane leaves
        // this number alone, since node values and files refer to it.
        int nRecord;
        // The full name, with its groups separated by colons, as in "Leaves:Resolution:Mesh LOD".
        const char* szName;
        const char* szSecondName; // the name shown in the pane; null: none
        // One of the three short names above. It also decides whether the default is stored as a
        // float or as an integer.
        int eType;
        float fDefault; // an item index for Integer properties with items
        // For properties with items the range is not the number of items: "Local
        // Orientation:Unification" lists five texts with a range of 0 to 1. An item index must
        // therefore not be clamped to these limits.
        float fMin;
        float fMax;
        // For example 0x4200013C0 splits into a first word of 0x200013C0 and a second word of 0x4.
        // The ull suffix keeps the upper part, which would not fit into 32 bits.
        uint64_t uiFlags;    // the first flag word in the low 32 bits, the second above them
        // The order of the texts defines the stored value: in "None|Quick|Accurate" the value 2
        // means Accurate. Inserting a text in the middle would change the meaning of values
        // already saved.
        const char* szItems; // combo item texts separated by '|'
};

// In display order.
constexpr SLeafMeshRecordRow c_asLeafMeshRows[] = {
    {90, "Forces:Align:Style", nullptr, eInt, 1.0f, 0.0f, 1.0f, 0x4080C0ull, "None|Individual|Group"},
    {89, "Forces:Align:Amount", nullptr, eReal, 1.0f, 0.0f, 1.0f, 0xC2ull, ""},
    {91, "Forces:Align:Match branch parent", nullptr, eBool, 0.0f, 0.0f, 1.0f, 0xC0ull, ""},
    {92, "Forces:Geometry:Kill action", nullptr, eInt, 0.0f, 0.0f, 1.0f, 0xC0ull, "None|Quick|Accurate"},
    {93, "Forces:Geometry:Tolerance", nullptr, eReal, 0.1f, 0.0f, 1.0f, 0xC2ull, ""},
    {1, "Leaves:Use actual size", nullptr, eBool, 0.0f, 0.0f, 1.0f, 0xC0ull, ""},
    {0, "Leaves:Size", nullptr, eReal, 1.0f, 0.0f, c_fLeafMeshMax, 0xD2ull, ""},
    {86, "Leaves:+ % of parent", nullptr, eReal, 0.0f, 0.0f, c_fLeafMeshMax, 0xD2ull, ""},
    {3, "Leaves:Weld", nullptr, eBool, 0.0f, 0.0f, 1.0f, 0x80E0ull, ""},
    {97, "Leaves:Keep failed welds", nullptr, eBool, 1.0f, 0.0f, 1.0f, 0x80E0ull, ""},
    {54, "Leaves:Cross", nullptr, eBool, 0.0f, 0.0f, 1.0f, 0x80E0ull, ""},
    {71, "Leaves:Fix winding", nullptr, eBool, 1.0f, 0.0f, 1.0f, 0xC0ull, ""},
    {2, "Leaves:Flip", nullptr, eBool, 1.0f, 0.0f, 1.0f, 0x100C0ull, ""},
    {110, "Leaves:Initial orientation", nullptr, eInt, 0.0f, 0.0f, 1.0f, 0xC0ull, "Classic|Synchronized"},
    {4, "Leaves:Type", nullptr, eInt, 0.0f, 0.0f, 1.0f, 0x4200013C0ull, ""},
    {55, "Leaves:Resolution:Size increase %", nullptr, eReal, 1.0f, 0.0f, 1.0f, 0x400000C1ull, ""},
    {49, "Leaves:Resolution:Mesh LOD", nullptr, eReal, 1.0f, 0.0f, 1.0f, 0x400000C1ull, ""},
    {48, "Leaves:Resolution:Mesh LOD offset", nullptr, eInt, 0.0f, -2.4f, 2.4f, 0xC2ull, ""},
    {111, "Local Orientation:3D anchor style", nullptr, eInt, 0.0f, 0.0f, 1.0f, 0xC0ull, "Legacy|Match parent"},
    {73, "Local Orientation:Unification", nullptr, eInt, 0.0f, 0.0f, 1.0f, 0xC0ull,
     "Global|Deep|Intermediate|Local|None"},
    {5, "Local Orientation:Sky influence", nullptr, eReal, 0.0f, 0.0f, 1.0f, 0xD2ull, ""},
    {6, "Local Orientation:Fold", nullptr, eReal, 0.0f, -1.0f, 1.0f, 0xD2ull, ""},
    {7, "Local Orientation:Align", nullptr, eReal, 0.0f, -1.0f, 1.0f, 0xD2ull, ""},
    {8, "Local Orientation:Face", nullptr, eReal, 0.0f, -1.0f, 1.0f, 0xD2ull, ""},
    {9, "Sensitivity:Parent:Amount", nullptr, eReal, 0.0f, -1.0f, 1.0f, 0xD2ull, ""},
    {74, "Sensitivity:Parent:Anchor", nullptr, eInt, 2.0f, 0.0f, 1.0f, 0xC0ull, "Global|Deep|Intermediate|Local|None"},
    {10, "Sensitivity:Sky", nullptr, eReal, 0.0f, 0.0f, 1.0f, 0xD2ull, ""},
    {11, "Final Adjustments:Up", nullptr, eReal, 0.0f, -c_fLeafMeshMax, c_fLeafMeshMax, 0xD2ull, ""},
    {12, "Final Adjustments:Right", nullptr, eReal, 0.0f, -c_fLeafMeshMax, c_fLeafMeshMax, 0xD2ull, ""},
    {13, "Final Adjustments:Out", nullptr, eReal, 0.0f, -c_fLeafMeshMax, c_fLeafMeshMax, 0xD2ull, ""},
    {121, "Deformation:Height", nullptr, eReal, 0.0f, -c_fLeafMeshMax, c_fLeafMeshMax, 0xD3ull, ""},
    {14, "Deformation:Fold", nullptr, eReal, 0.0f, -c_fLeafMeshMax, c_fLeafMeshMax, 0xD3ull, ""},
    {15, "Deformation:Curl", nullptr, eReal, 0.0f, -c_fLeafMeshMax, c_fLeafMeshMax, 0xD2ull, ""},
    {66, "Deformation:Twist", nullptr, eReal, 0.0f, -c_fLeafMeshMax, c_fLeafMeshMax, 0xD3ull, ""},
    {19, "Deformation:Vertex:Amount", nullptr, eReal, 0.0f, -c_fLeafMeshMax, c_fLeafMeshMax, 0xD3ull, ""},
    {20, "Deformation:Vertex:Noise", nullptr, eReal, 0.25f, 0.0f, c_fLeafMeshMax, 0xD2ull, ""},
    {21, "Deformation:Vertex:Seed", nullptr, eInt, 15000.0f, 0.0f, 30000.0f, 0x2000000C2ull, ""},
    {16, "Deformation:Scale:X", nullptr, eReal, 1.0f, 0.0f, c_fLeafMeshMax, 0xD2ull, ""},
    {17, "Deformation:Scale:Y", nullptr, eReal, 1.0f, 0.0f, c_fLeafMeshMax, 0xD2ull, ""},
    {18, "Deformation:Scale:Z", nullptr, eReal, 1.0f, 0.0f, c_fLeafMeshMax, 0xD2ull, ""},
    {112, "Lighting:Style", nullptr, eInt, 1.0f, 0.0f, 1.0f, 0x100C0ull, "Global|Local"},
    {83, "Lighting:Smooth", nullptr, eReal, 0.0f, 0.0f, 1.0f, 0xD2ull, ""},
    {22, "Lighting:Parent Puffiness:Amount", nullptr, eReal, 0.0f, -1.0f, 1.0f, 0xD2ull, ""},
    {75, "Lighting:Parent Puffiness:Anchor", nullptr, eInt, 1.0f, 0.0f, 1.0f, 0xC0ull,
     "Global|Deep|Intermediate|Local|None|Height|Surface X|Surface Y|Surface Z"},
    {95, "Lighting:Parent Puffiness:Anchor Shift:Position", nullptr, eReal, 0.5f, -c_fLeafMeshMax, c_fLeafMeshMax,
     0xD2ull, ""},
    {96, "Lighting:Parent Puffiness:Anchor Shift:Amount", nullptr, eReal, 0.0f, 0.0f, 1.0f, 0xD2ull, ""},
    {23, "Lighting:Puffiness", nullptr, eReal, 0.0f, 0.0f, 1.0f, 0xD2ull, ""},
    {72, "Lighting:Unify", nullptr, eReal, 0.0f, 0.0f, 1.0f, 0xD2ull, ""},
    {68, "Lighting:Adjustments:Up", nullptr, eReal, 0.0f, -c_fLeafMeshMax, c_fLeafMeshMax, 0xD2ull, ""},
    {70, "Lighting:Adjustments:Right", nullptr, eReal, 0.0f, -c_fLeafMeshMax, c_fLeafMeshMax, 0xD2ull, ""},
    {69, "Lighting:Adjustments:Out", nullptr, eReal, 0.0f, -c_fLeafMeshMax, c_fLeafMeshMax, 0xD2ull, ""},
    {94, "Lighting:World up", nullptr, eReal, 0.0f, 0.0f, 1.0f, 0xD3ull, ""},
    {120, "Lighting:Global Adjustments:Edit global settings...", nullptr, eBool, 0.0f, 0.0f, 1.0f, 0x80000E0ull, ""},
    {113, "Lighting:Global Adjustments:Tiny", nullptr, eReal, 0.0f, -1.0f, 1.0f, 0xD2ull, ""},
    {114, "Lighting:Global Adjustments:Small", nullptr, eReal, 0.0f, -1.0f, 1.0f, 0xD2ull, ""},
    {115, "Lighting:Global Adjustments:Medium", nullptr, eReal, 0.0f, -1.0f, 1.0f, 0xD2ull, ""},
    {116, "Lighting:Global Adjustments:Large", nullptr, eReal, 0.0f, -1.0f, 1.0f, 0xD2ull, ""},
    {117, "Lighting:Global Adjustments:Huge", nullptr, eReal, 0.0f, -1.0f, 1.0f, 0xD2ull, ""},
    {118, "Lighting:Global Adjustments:World:Up", nullptr, eReal, 0.0f, -1.0f, 1.0f, 0xD2ull, ""},
    {119, "Lighting:Global Adjustments:World:Projectors", nullptr, eReal, 0.0f, -1.0f, 1.0f, 0xD2ull, ""},
    {24, "Wind:Scalar", nullptr, eReal, 1.0f, -10.0f, 10.0f, 0xB3ull, ""},
    {88, "Wind:Cross", nullptr, eReal, 0.0f, 0.0f, 1.0f, 0x1ull, ""},
    {25, "Wind:Group", nullptr, eInt, 0.0f, 0.0f, 1.0f, 0x100C0ull, "1|2"},
    {47, "Wind:Seed", nullptr, eInt, 15000.0f, 0.0f, 30000.0f, 0x2000000C2ull, ""},
    {87, "Wind:Lock to parent", nullptr, eBool, 1.0f, 0.0f, 1.0f, 0x8000000C0ull, ""},
    {98, "Wind:VFX:Weight", nullptr, eReal, 1.0f, -10.0f, 10.0f, 0xB3ull, ""},
    {99, "Wind:VFX:Cross", nullptr, eReal, 0.0f, 0.0f, 1.0f, 0x1ull, ""},
    {100, "Wind:VFX:Group", nullptr, eInt, 0.0f, 0.0f, 1.0f, 0x100C0ull, "1|2"},
    {101, "Wind:VFX:Lock to parent", nullptr, eBool, 1.0f, 0.0f, 1.0f, 0x8000000C0ull, ""},
    {102, "Wind:Games:Weight", nullptr, eReal, 1.0f, -10.0f, 10.0f, 0xB3ull, ""},
    {103, "Wind:Games:Cross", nullptr, eReal, 0.0f, 0.0f, 1.0f, 0x1ull, ""},
    {104, "Wind:Games:Lock to parent", nullptr, eBool, 1.0f, 0.0f, 1.0f, 0x8000000C0ull, ""},
    {105, "Wind:Legacy UE4/Zelmo:Weight", nullptr, eReal, 1.0f, -10.0f, 10.0f, 0xB3ull, ""},
    {106, "Wind:Legacy UE4/Zelmo:Cross", nullptr, eReal, 0.0f, 0.0f, 1.0f, 0x1ull, ""},
    {107, "Wind:Legacy UE4/Zelmo:Lock to parent", nullptr, eBool, 1.0f, 0.0f, 1.0f, 0x8000000C0ull, ""},
    {108, "Wind:Lumberyard:Weight", nullptr, eReal, 1.0f, -10.0f, 10.0f, 0xB3ull, ""},
    {109, "Wind:Lumberyard:Cross", nullptr, eReal, 0.0f, 0.0f, 1.0f, 0x1ull, ""},
    {26, "Growth:Speed scale", nullptr, eReal, 1.0f, 0.0f, c_fLeafMeshMax, 0x804000D3ull, ""},
    {82, "Growth:Smoothing", nullptr, eReal, 0.0f, 0.0f, 1.0f, 0x804000D2ull, ""},
    {34, "Growth:Transitions:Size", nullptr, eReal, 1.0f, 0.0f, 1.0f, 0x804000C1ull, ""},
    {27, "Growth:Transitions:Orientation style", nullptr, eInt, 0.0f, 0.0f, 1.0f, 0x804000C0ull,
     "Local + Sensitivity + Final|Sensitivity + Final|Final|Fold out"},
    {28, "Growth:Transitions:Orientation", nullptr, eReal, 0.0f, -1.0f, 1.0f, 0x800000D3ull, ""},
    {29, "Growth:Transitions:Curl", nullptr, eReal, 0.0f, -c_fLeafMeshMax, c_fLeafMeshMax, 0x800000D3ull, ""},
    {30, "Growth:Transitions:Fold", nullptr, eReal, 0.0f, -c_fLeafMeshMax, c_fLeafMeshMax, 0x800000D3ull, ""},
    {32, "Growth:Timing:Style", nullptr, eInt, 0.0f, 0.0f, 1.0f, 0x804000C0ull,
     "In place|Parent|Parent's start and end"},
    {31, "Growth:Timing:Start %", nullptr, eReal, 1.0f, 0.0f, 1.0f, 0x804000D2ull, ""},
    {33, "Growth:Timing:Offset", nullptr, eInt, 0.0f, 0.0f, c_fLeafMeshMax, 0x804000D2ull, ""},
    {77, "Growth:Noise:Wobble:Amount", nullptr, eReal, 0.1f, 0.0f, 1.0f, 0x804000D3ull, ""},
    {78, "Growth:Noise:Wobble:Frequency", nullptr, eReal, 1.0f, 0.0f, c_fLeafMeshMax, 0x804000D2ull, ""},
    {80, "Growth:Noise:Speed:Amount", nullptr, eReal, 0.5f, 0.0f, c_fLeafMeshMax, 0x804000D3ull, ""},
    {81, "Growth:Noise:Speed:Frequency", nullptr, eReal, 1.0f, 0.0f, c_fLeafMeshMax, 0x804000D2ull, ""},
    {79, "Growth:Noise:Seed", nullptr, eInt, 15000.0f, 0.0f, 30000.0f, 0x2800000D2ull, ""},
    {35, "Season:Start offset", nullptr, eReal, 0.0f, -0.25f, 0.25f, 0x92ull, ""},
    {36, "Season:Time scale", nullptr, eReal, 1.0f, 0.0f, 2.0f, 0x92ull, ""},
    {37, "Season:Drop time", nullptr, eReal, 0.75f, 0.0f, 1.0f, 0x92ull, ""},
    {38, "Season:Droop", nullptr, eReal, 0.0f, 0.0f, 1.0f, 0x93ull, ""},
    {124, "Season:Size", nullptr, eReal, 0.0f, 0.0f, c_fLeafMeshMax, 0x93ull, ""},
    {39, "Season:Curl", nullptr, eReal, 0.0f, -c_fLeafMeshMax, c_fLeafMeshMax, 0x93ull, ""},
    {40, "Season:Fold", nullptr, eReal, 0.0f, -c_fLeafMeshMax, c_fLeafMeshMax, 0x93ull, ""},
    {41, "Season:Fallen:Ground duration", nullptr, eReal, 0.5f, 0.0f, 2.0f, 0x92ull, ""},
    {42, "Season:Fallen:Spread", nullptr, eReal, 0.2f, 0.0f, 2.0f, 0x92ull, ""},
    {43, "Season:Fallen:Flatten", nullptr, eReal, 0.5f, 0.0f, 1.0f, 0x92ull, ""},
    {45, "Season:Fallen:Jumble", nullptr, eReal, 0.1f, 0.0f, 1.0f, 0x92ull, ""},
    {44, "Season:Fallen:Slope limit", nullptr, eReal, 0.5f, 0.0f, 1.0f, 0x92ull, ""},
    {57, "Dynamic LOD:Weight", nullptr, eReal, 1.0f, 0.0f, c_fLeafMeshMax, 0x52ull, ""},
    {58, "Dynamic LOD:Scale factor", nullptr, eReal, 1.0f, 0.0f, c_fLeafMeshMax, 0x100000012ull, ""},
    {56, "Dynamic LOD:Mesh index", nullptr, eReal, 1.0f, 0.0f, 1.0f, 0x100000009ull, ""},
    {59, "Vertex Color:Red:Style", nullptr, eInt, 1.0f, 0.0f, 1.0f, 0x100C0ull, "Set|Offset from parent"},
    {60, "Vertex Color:Red:Value", nullptr, eReal, 0.0f, -c_fLeafMeshMax, c_fLeafMeshMax, 0xC3ull, ""},
    {61, "Vertex Color:Green:Style", nullptr, eInt, 1.0f, 0.0f, 1.0f, 0x100C0ull, "Set|Offset from parent"},
    {62, "Vertex Color:Green:Value", nullptr, eReal, 0.0f, -c_fLeafMeshMax, c_fLeafMeshMax, 0xC3ull, ""},
    {63, "Vertex Color:Blue:Style", nullptr, eInt, 1.0f, 0.0f, 1.0f, 0x100C0ull, "Set|Offset from parent"},
    {64, "Vertex Color:Blue:Value", nullptr, eReal, 0.0f, -c_fLeafMeshMax, c_fLeafMeshMax, 0xC3ull, ""},
    {76, "Vertex Color:Mesh Asset:Style", nullptr, eInt, 0.0f, 0.0f, 1.0f, 0x100C0ull, "Interpolate|Add"},
    {65, "Vertex Color:Mesh Asset:Contribution", nullptr, eReal, 0.0f, 0.0f, 1.0f, 0xC3ull, ""},
    {51, "Collision:Take parent", "Post:Take parent", eBool, 0.0f, 0.0f, 1.0f, 0x8000000C0ull, ""},
    {84, "Collision:Also remove descendants", "Post:Take descendants", eBool, 0.0f, 0.0f, 1.0f, 0x8000000C0ull, ""},
    {50, "Collision:Style", "Post:Collision:Style", eInt, 0.0f, 0.0f, 1.0f, 0x8000000C0ull,
     "Everything|Ignore siblings|Knock out others only|Nothing"},
    {85, "Collision:Ignore parent", "Post:Collision:Ignore parent", eBool, 0.0f, 0.0f, 1.0f, 0x8000000C0ull, ""},
    {52, "Collision:Weight", "Post:Collision:Weight", eReal, 1.0f, 0.0f, c_fLeafMeshMax, 0x800000012ull, ""},
    {53, "Collision:Pivot threshold", "Post:Collision:Pivot threshold", eReal, 0.2f, 0.0f, 2.0f, 0x800000010ull, ""},
    {67, "Collision:Sphere threshold", "Post:Collision:Sphere threshold", eReal, 0.2f, 0.0f, 1.0f, 0x800000012ull, ""},
    {122, "Shade Pruning:Style", "Post:Shade Pruning:Style", eInt, 1.0f, 0.0f, 1.0f, 0x8000000C0ull,
     "None|Interior|Exterior"},
    {123, "Shade Pruning:Threshold", "Post:Shade Pruning:Threshold", eReal, 0.2f, 0.0f, 1.0f, 0x800000012ull, ""},
    {46, "Lightmap:Weight", nullptr, eReal, 0.0f, 0.0f, c_fLeafMeshMax, 0xD2ull, ""},
};

// Cuts the list at each bar and appends the pieces in order. "None|Quick|Accurate" first yields
// None and leaves "Quick|Accurate", then Quick, then Accurate, after which nothing is left and the
// loop ends. The texts are added to what the record already holds, so it should be called once for
// a new record.
void SetLeafMeshItems(SPropertyRecord& sRecord, std::string_view svItems)
{
    while (!svItems.empty())
    {
        const size_t nBar = svItems.find('|');
        // Without a further bar nBar is npos, and substr then takes everything that remains, which
        // is how the last text gets in.
        sRecord.m_vecOptionTexts.emplace_back(svItems.substr(0, nBar));
        // The test for npos is needed: npos + 1 wraps round to 0, so the rest would be the same
        // text again and the loop would not end.
        svItems = nBar == std::string_view::npos ? std::string_view() : svItems.substr(nBar + 1);
    }
}

// Copies one row into a freshly created record. It sets neither the aux slot nor the seed index;
// BuildPropertyTemplate adds those for the one record that needs them.
void FillLeafMeshRecord(SPropertyRecord& sRecord, const SLeafMeshRecordRow& sRow)
{
    sRecord.m_strName = sRow.szName;
    // Only the Collision and Shade Pruning rows carry a second name. For the others the display
    // name stays as the new record has it.
    if (sRow.szSecondName)
        sRecord.m_strDisplayName = sRow.szSecondName;
    sRecord.m_eType = sRow.eType;
    // Booleans and integers share the integer default. The table holds them as floats, which is
    // exact for values of this size: 15000.0f becomes 15000 and a switch that is on becomes 1.
    if (sRow.eType == eReal)
        sRecord.SetDefaultFloat(sRow.fDefault);
    else
        sRecord.SetDefaultInt(static_cast<int32_t>(sRow.fDefault));
    // The limits remain floats for all types, so an integer row can have fractional ones, as
    // "Leaves:Resolution:Mesh LOD offset" does with -2.4 and 2.4.
    sRecord.m_fMin = sRow.fMin;
    sRecord.m_fMax = sRow.fMax;
    // The listed flags come on top of a new record's: every generator setting is saved with its curve's value
    // and variance.
    sRecord.m_sFlags.SetFirstWord(sRecord.m_sFlags.GetFirstWord() | static_cast<uint32_t>(sRow.uiFlags));
    // Unlike the first word, the second is replaced and not merged. A row value of 0x8000000C0
    // gives 0x8 here, and a row that fits into 32 bits gives 0.
    sRecord.m_sFlags.SetSecondWord(static_cast<uint32_t>(sRow.uiFlags >> 32));
    SetLeafMeshItems(sRecord, sRow.szItems);
}
} // namespace

// A new property needs both an enum entry and a row, and the build stops if only one of them was
// added. The check compares counts alone: a number used twice would pass and leave another record
// at its defaults, so each number from 0 to eRecordCount - 1 has to appear exactly once.
static_assert(std::size(c_asLeafMeshRows) == CLeafMeshNode::eRecordCount);

// Fills the template of this node type from the table. The records are stored by record number,
// while the order list keeps the numbers in the sequence of the rows. The first row, for instance,
// has number 90: it fills record 90, and 90 is the first number appended to the order.
void CLeafMeshNode::BuildPropertyTemplate()
{
    SNodeTypeTemplate& sTemplate = GetTemplate();
    // The first call does the work and later ones return here. Running the loop again would append
    // every number to the order list a second time.
    if (!sTemplate.m_vecRecords.empty())
        return;
    // The position in this list is the seed's index, and the leaf type record refers to index 0
    // below. A new seed name therefore belongs at the end.
    sTemplate.m_vecSeedNames = {"Random Seeds:Leaves", "Random Seeds:LOD", "Random Seeds:Vertex colors"};
    // All records must exist before the loop, because the rows arrive in display order and the
    // very first one already writes to index 90.
    sTemplate.m_vecRecords.assign(eRecordCount, SPropertyRecord());
    for (const SLeafMeshRecordRow& sRow : c_asLeafMeshRows)
    {
        // The index is not checked here, so a row number outside the enum's range would write past
        // the end of the vector.
        FillLeafMeshRecord(sTemplate.m_vecRecords[static_cast<size_t>(sRow.nRecord)], sRow);
        sTemplate.m_vecOrder.push_back(sRow.nRecord);
    }
    // The generator hands each node the material it picked from "Leaves:Type" through the aux pair 0.
    sTemplate.m_vecRecords[eRecordLeavesType].m_nAuxSlot = 0;
    // Its rows are picked per node with "Random Seeds:Leaves": a changed row marks that seed, as a group's must.
    sTemplate.m_vecRecords[eRecordLeavesType].m_nSeedIndex = 0;
    // Taken from the vector after the loop has filled it; the check below compares this count with
    // the length of the order list.
    sTemplate.m_uiRecordCount = static_cast<uint32_t>(sTemplate.m_vecRecords.size());
    // Entries someone put into the order list before the first build make it longer than the records.
    CheckPropertyTemplate(*this, "LeafMeshNode", sTemplate.m_uiRecordCount, sTemplate.m_vecOrder.size());
}

// Converts a stored property number to the current record number, or returns -1 if there is no
// counterpart. The three ranges shift by 0, 2 and 4 and join without a gap: 8 stays 8, 11 becomes
// 9, 23 becomes 21 and 26 becomes 22. The dropped numbers 9, 10, 24 and 25 match no range and give
// -1, as do negative ones.
int CLeafMeshNode::MapLegacyPropertyIndex(int nIndex) const
{
    // Older templates had four more records: 9 and 10 after the first nine, 24 and 25 after the next thirteen.
    int nRecord = -1;
    if (nIndex >= 0 && nIndex <= 8)
        nRecord = nIndex;
    else if (nIndex >= 11 && nIndex <= 23)
        nRecord = nIndex - 2;
    else if (nIndex >= 26)
        nRecord = nIndex - 4;
    // The last range has no upper end of its own, so the limit is applied here. With 125 records,
    // 128 becomes 124, the last valid number, while 129 would become 125 and gives -1. Callers
    // must test for -1 before using the result as an index.
    return nRecord < eRecordCount ? nRecord : -1;
}

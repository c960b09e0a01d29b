// The older leaf node's property template: its three random seeds and its 77 records, listed in the order the
// property pane shows them. Each row carries the columns of the property table; the record flags follow from
// them (see DeriveLeafRecordFlags), so that no flag word has to be kept by hand.
#include "nodes/LeafNode/LeafNode.h"

#include "oxacommon/OxaProperty.h"

#include <cfloat>
#include <cstdint>
#include <iterator>
#include <string_view>

namespace
{
// The type column is a plain int so that eLeafRows, which is no property type, can stand in it
// beside the real ones. It must stay distinct from their values; FillPropertyTemplate replaces it
// with the integer type before a record sees it.
constexpr int eLeafBool = OxaProperty::eTypeBoolean;
constexpr int eLeafInt = OxaProperty::eTypeInteger;
constexpr int eLeafReal = OxaProperty::eTypeReal;
constexpr int eLeafRows = -1; // the "Leaves:Type" row list (Geometry, Material, Weight)

// As a limit this leaves a side practically unbounded. Rows that may go below zero use it with a
// minus sign as their minimum too.
constexpr float c_fLeafAny = FLT_MAX;
constexpr int c_nLeafNoSeed = -1;
// The seed numbers are positions in the seed name list that FillPropertyTemplate sets up, so the
// enumerators and that list have to keep the same order.
constexpr int c_nLeafPlace = eLeafSeedPlacement;
constexpr int c_nLeafSkin = eLeafSeedSkin;
constexpr int c_nLeafLod = eLeafSeedLevelOfDetail;

// What a change of the node's own copy recomputes in node edit mode.
enum ELeafEdit : int
{
    // DeriveLeafRecordFlags turns these into flags: Nothing sets neither, Geometry marks the
    // node's geometry as invalid, and Full marks the subtree.
    eLeafEditNothing = 0,
    eLeafEditGeometry = 1,
    eLeafEditFull = 2
};

// One line of the table. Rows and helper functions fill it by position, so a field that is moved
// or inserted here has to be moved in each brace list as well.
struct SLeafRecordRow
{
        // The slot in the record list, independent of the row's place in the table. The numbers 0
        // to 76 must each appear once: a repeated one would overwrite a record and leave another
        // at its defaults, and the size assertion counts rows without comparing numbers.
        int nRecord;
        // The name does more than label the row: the visibility tests look for "Season:",
        // "Growth:" and "Level of Detail:" in it, so renaming a row can show or hide it.
        const char* szName;
        // One of the property types above, or eLeafRows for the material row list.
        int eType;
        float fDefault; // an item index for combos, 0 or 1 for Booleans
        float fVariance;
        float fMin;
        float fMax;
        int nSeed;          // -1 none
        int nParentPreset;  // 0: no parent curve
        int nProfilePreset; // 0: no profile curve
        bool bCurve;        // a curve property with neither preset
        // Holds an ELeafEdit value.
        int eEdit;
        const char* szItems; // combo items separated by '|'; empty for none
};

// Shorthands for the common shapes of a row.
constexpr SLeafRecordRow LeafFlagRow(int nRecord, const char* szName, bool bDefault, int eEdit,
                                     int nSeed = c_nLeafNoSeed)
{
    // A flag has the range 0 to 1, no variance and no curve, so only its default, edit kind and
    // seed vary.
    return {nRecord, szName, eLeafBool, bDefault ? 1.0f : 0.0f, 0.0f, 0.0f, 1.0f, nSeed, 0, 0, false, eEdit, ""};
}
// The maximum is the index of the last item, one less than the number of items: "Default|Sky
// sensitive|Camera facing" has three items and a maximum of 2. Adding an item means raising it
// too. The default is the first item in each case.
constexpr SLeafRecordRow LeafComboRow(int nRecord, const char* szName, const char* szItems, float fMax, int eEdit,
                                      int nSeed = c_nLeafNoSeed)
{
    return {nRecord, szName, eLeafInt, 0.0f, 0.0f, 0.0f, fMax, nSeed, 0, 0, false, eEdit, szItems};
}
// Meant for rows with at least one curve preset, since bCurve is fixed to false here. "Level of
// Detail:Size influence", which has no curve, and "Level of Detail:Fuzziness", which has a curve
// without a preset, are therefore written out in full.
constexpr SLeafRecordRow LeafCurveRow(int nRecord, const char* szName, float fDefault, float fVariance, float fMin,
                                      float fMax, int nSeed, int nParent, int nProfile, int eEdit)
{
    return {nRecord, szName, eLeafReal, fDefault, fVariance, fMin, fMax, nSeed, nParent, nProfile, false, eEdit, ""};
}

// In display order.
constexpr SLeafRecordRow c_asLeafRows[] = {
    // Placement
    LeafFlagRow(41, "Placement:Weld", false, eLeafEditFull),
    LeafFlagRow(76, "Placement:Unify orientation", false, eLeafEditFull),
    LeafCurveRow(42, "Placement:Surface adhesion", 1.0f, 0.0f, 0.0f, 1.0f, c_nLeafPlace, 1, 0, eLeafEditFull),
    LeafCurveRow(18, "Placement:Distance", 0.5f, 0.5f, 0.0f, 1.0f, c_nLeafPlace, 1, 0, eLeafEditFull),
    LeafCurveRow(15, "Placement:Max distance", 4.0f, 0.0f, -c_fLeafAny, c_fLeafAny, c_nLeafPlace, 1, 10, eLeafEditFull),
    LeafCurveRow(16, "Placement:Min distance", 0.5f, 0.0f, -c_fLeafAny, c_fLeafAny, c_nLeafPlace, 1, 1, eLeafEditFull),
    LeafCurveRow(17, "Placement:Exponent", 1.0f, 0.0f, -c_fLeafAny, c_fLeafAny, c_nLeafPlace, 1, 0, eLeafEditFull),
    LeafCurveRow(19, "Placement:Angle", 0.35f, 0.0f, -c_fLeafAny, c_fLeafAny, c_nLeafPlace, 9, 0, eLeafEditFull),
    LeafCurveRow(33, "Placement:Spread scalar", 1.0f, 0.0f, 0.0f, c_fLeafAny, c_nLeafSkin, 1, 0, eLeafEditGeometry),
    LeafCurveRow(34, "Placement:Cull scalar", 1.0f, 0.0f, 0.0f, c_fLeafAny, c_nLeafSkin, 1, 0, eLeafEditGeometry),
    LeafFlagRow(36, "Placement:Ignore spread", false, eLeafEditFull),
    LeafFlagRow(35, "Placement:Edit leaf collision...", false, eLeafEditNothing),
    // Leaves
    LeafCurveRow(0, "Leaves:Size", 4.0f, 0.5f, 0.0f, c_fLeafAny, c_nLeafSkin, 1, 0, eLeafEditGeometry),
    LeafFlagRow(50, "Leaves:Use actual size", false, eLeafEditGeometry, c_nLeafSkin),
    LeafFlagRow(1, "Leaves:Flip", true, eLeafEditGeometry, c_nLeafSkin),
    {20, "Leaves:Type", eLeafRows, 0.0f, 0.0f, 0.0f, 1.0f, c_nLeafPlace, 0, 0, false, eLeafEditGeometry, ""},
    // Meshes
    LeafComboRow(45, "Meshes:Orientation", "Default|Sky sensitive|Camera facing", 2.0f, eLeafEditFull),
    LeafCurveRow(46, "Meshes:Sensitivity:Parent", 0.8f, 0.0f, 0.0f, 1.0f, c_nLeafSkin, 1, 0, eLeafEditGeometry),
    LeafCurveRow(49, "Meshes:Sensitivity:Parent amount", 0.8f, 0.0f, 0.0f, 1.0f, c_nLeafSkin, 1, 0, eLeafEditGeometry),
    LeafCurveRow(48, "Meshes:Sensitivity:Angle", 0.8f, 0.0f, 0.0f, 1.0f, c_nLeafSkin, 1, 0, eLeafEditGeometry),
    LeafCurveRow(47, "Meshes:Sensitivity:Sky", 0.5f, 0.0f, 0.0f, 1.0f, c_nLeafSkin, 1, 0, eLeafEditGeometry),
    LeafFlagRow(43, "Meshes:Face camera", false, eLeafEditGeometry, c_nLeafSkin),
    LeafCurveRow(10, "Meshes:Alignment", 1.0f, 0.0f, 0.0f, 1.0f, c_nLeafSkin, 1, 0, eLeafEditGeometry),
    LeafCurveRow(11, "Meshes:Hang", 0.5f, 0.0f, 0.0f, 1.0f, c_nLeafSkin, 1, 0, eLeafEditGeometry),
    LeafCurveRow(12, "Meshes:Up rotation", 0.0f, 0.0f, -c_fLeafAny, c_fLeafAny, c_nLeafSkin, 1, 0, eLeafEditGeometry),
    LeafCurveRow(13, "Meshes:Out rotation", 0.0f, 0.0f, -c_fLeafAny, c_fLeafAny, c_nLeafSkin, 1, 0, eLeafEditGeometry),
    LeafCurveRow(14, "Meshes:Right rotation", 0.0f, 0.0f, -c_fLeafAny, c_fLeafAny, c_nLeafSkin, 1, 0,
                 eLeafEditGeometry),
    LeafCurveRow(44, "Meshes:Jitter", 0.0f, 0.0f, -c_fLeafAny, c_fLeafAny, c_nLeafSkin, 1, 1, eLeafEditGeometry),
    // Cards
    LeafCurveRow(2, "Cards:Aspect ratio", 1.0f, 0.1f, 0.0f, c_fLeafAny, c_nLeafSkin, 1, 0, eLeafEditGeometry),
    LeafCurveRow(5, "Cards:Jitter", 0.4f, 0.0f, 0.0f, 1.0f, c_nLeafSkin, 1, 0, eLeafEditGeometry),
    LeafCurveRow(3, "Cards:X pivot offset", 0.0f, 0.05f, -0.5f, 0.5f, c_nLeafSkin, 1, 0, eLeafEditGeometry),
    LeafCurveRow(4, "Cards:Y pivot offset", 0.15f, 0.05f, -0.5f, 0.5f, c_nLeafSkin, 1, 0, eLeafEditGeometry),
    LeafCurveRow(6, "Cards:Leaf card offset A", 0.0f, 1.0f, 0.0f, 1.0f, c_nLeafSkin, 1, 0, eLeafEditGeometry),
    LeafCurveRow(7, "Cards:Leaf card offset B", 0.0f, 1.0f, 0.0f, 1.0f, c_nLeafSkin, 1, 0, eLeafEditGeometry),
    LeafCurveRow(8, "Cards:Leaf card offset C", 0.0f, 1.0f, 0.0f, 1.0f, c_nLeafSkin, 1, 0, eLeafEditGeometry),
    LeafCurveRow(9, "Cards:Leaf card offset D", 0.0f, 1.0f, 0.0f, 1.0f, c_nLeafSkin, 1, 0, eLeafEditGeometry),
    // Lighting
    LeafComboRow(65, "Lighting:Global style", "Parent curve reference|Anatomical anchor", 1.0f, eLeafEditFull),
    LeafFlagRow(67, "Lighting:Per vertex smoothing", false, eLeafEditGeometry),
    LeafCurveRow(22, "Lighting:Global reference", 1.0f, 0.0f, 0.0f, c_fLeafAny, c_nLeafSkin, 4, 0, eLeafEditGeometry),
    LeafCurveRow(66, "Lighting:Global anchor", 0.5f, 0.0f, 0.0f, 1.0f, c_nLeafSkin, 1, 0, eLeafEditGeometry),
    LeafCurveRow(23, "Lighting:Global smoothing", 0.5f, 0.0f, 0.0f, 1.0f, c_nLeafSkin, 1, 0, eLeafEditGeometry),
    LeafCurveRow(21, "Lighting:Local smoothing", 0.5f, 0.0f, 0.0f, 1.0f, c_nLeafSkin, 1, 0, eLeafEditGeometry),
    LeafCurveRow(24, "Lighting:Card smoothing", 0.5f, 0.0f, 0.0f, 1.0f, c_nLeafSkin, 1, 0, eLeafEditGeometry),
    LeafCurveRow(74, "Lighting:Puffiness", 0.0f, 0.0f, 0.0f, 1.0f, c_nLeafSkin, 1, 0, eLeafEditGeometry),
    LeafCurveRow(32, "Lighting:Range", 0.0f, 0.0f, 0.0f, 1.0f, c_nLeafNoSeed, 0, 4, eLeafEditGeometry),
    // Ambient Occlusion
    LeafCurveRow(25, "Ambient Occlusion:Dimming", 0.0f, 0.0f, 0.0f, 1.0f, c_nLeafSkin, 5, 1, eLeafEditGeometry),
    // Wind
    LeafCurveRow(37, "Wind:Scalar", 1.0f, 0.0f, -10.0f, 10.0f, c_nLeafSkin, 1, 6, eLeafEditGeometry),
    LeafComboRow(38, "Wind:Group", "1|2", 1.0f, eLeafEditFull),
    LeafFlagRow(40, "Wind:Edit global wind", false, eLeafEditFull),
    // Level of Detail
    LeafFlagRow(26, "Level of Detail:Keep override", false, eLeafEditGeometry),
    LeafCurveRow(27, "Level of Detail:Size scale", 2.0f, 0.1f, 0.0f, c_fLeafAny, c_nLeafNoSeed, 1, 0,
                 eLeafEditGeometry),
    LeafCurveRow(28, "Level of Detail:Keep", 0.25f, 0.1f, 0.0f, c_fLeafAny, c_nLeafLod, 1, 5, eLeafEditGeometry),
    LeafCurveRow(29, "Level of Detail:Position influence", 1.0f, 0.0f, 0.0f, 1.0f, c_nLeafNoSeed, 5, 0, eLeafEditFull),
    {30, "Level of Detail:Size influence", eLeafReal, 0.0f, 0.0f, 0.0f, 1.0f, c_nLeafNoSeed, 0, 0, false,
     eLeafEditGeometry, ""},
    {31, "Level of Detail:Fuzziness", eLeafReal, 0.5f, 0.0f, 0.0f, 1.0f, c_nLeafLod, 0, 0, true, eLeafEditGeometry, ""},
    LeafCurveRow(39, "Level of Detail:Mesh index", 1.0f, 0.0f, 0.0f, 1.0f, c_nLeafNoSeed, 1, 5, eLeafEditFull),
    LeafCurveRow(68, "Level of Detail:Collapse:Point %", 0.65f, 0.0f, 0.0f, 2.0f, c_nLeafNoSeed, 1, 0,
                 eLeafEditGeometry),
    LeafCurveRow(69, "Level of Detail:Collapse:Line %", 0.75f, 0.0f, 0.0f, 1.0f, c_nLeafNoSeed, 1, 0,
                 eLeafEditGeometry),
    LeafCurveRow(70, "Level of Detail:Grow:Point %", 0.8f, 0.0f, 0.0f, 2.0f, c_nLeafNoSeed, 1, 0, eLeafEditGeometry),
    LeafCurveRow(71, "Level of Detail:Grow:Size Scale:X", 1.0f, 0.0f, 0.0f, 2.0f, c_nLeafNoSeed, 1, 0,
                 eLeafEditGeometry),
    LeafCurveRow(72, "Level of Detail:Grow:Size Scale:Y", 1.0f, 0.0f, 0.0f, 2.0f, c_nLeafNoSeed, 1, 0,
                 eLeafEditGeometry),
    LeafCurveRow(73, "Level of Detail:Grow:Size Scale:Z", 1.0f, 0.0f, 0.0f, 2.0f, c_nLeafNoSeed, 1, 0,
                 eLeafEditGeometry),
    // Growth
    LeafCurveRow(51, "Growth:Speed scale", 1.0f, 0.0f, 0.0f, c_fLeafAny, c_nLeafPlace, 1, 4, eLeafEditFull),
    LeafCurveRow(58, "Growth:Start Scalars:Size", 0.0f, 0.0f, 0.0f, 1.0f, c_nLeafPlace, 1, 0, eLeafEditFull),
    LeafCurveRow(53, "Growth:Start Scalars:Orientation", 1.0f, 0.0f, 0.0f, c_fLeafAny, c_nLeafPlace, 1, 4,
                 eLeafEditFull),
    LeafCurveRow(52, "Growth:Start Scalars:Rotation", 1.0f, 0.0f, 0.0f, c_fLeafAny, c_nLeafPlace, 1, 4, eLeafEditFull),
    LeafComboRow(56, "Growth:Timing:Sync with", "Parent|Siblings|Parent's start and end|In place", 3.0f, eLeafEditFull,
                 c_nLeafPlace),
    LeafCurveRow(55, "Growth:Timing:Start %", 1.0f, 0.0f, 0.0f, 1.0f, c_nLeafPlace, 1, 0, eLeafEditFull),
    LeafCurveRow(57, "Growth:Timing:Offset", 0.0f, 0.0f, -c_fLeafAny, c_fLeafAny, c_nLeafPlace, 1, 0, eLeafEditFull),
    LeafCurveRow(54, "Growth:Timing:Orientation time", 2.0f, 0.0f, 0.0f, c_fLeafAny, c_nLeafPlace, 1, 0, eLeafEditFull),
    // Season
    LeafCurveRow(59, "Season:Start distance", 30.0f, 0.05f, 0.0f, c_fLeafAny, c_nLeafSkin, 1, 0, eLeafEditGeometry),
    LeafCurveRow(60, "Season:Anatomical sensitivity", 0.8f, 0.0f, 0.0f, 1.0f, c_nLeafSkin, 1, 0, eLeafEditGeometry),
    LeafCurveRow(61, "Season:Change duration", 0.2f, 0.05f, 0.0f, 1.0f, c_nLeafSkin, 1, 4, eLeafEditGeometry),
    LeafCurveRow(62, "Season:Life duration", 0.2f, 0.05f, 0.0f, 2.0f, c_nLeafSkin, 1, 0, eLeafEditGeometry),
    LeafCurveRow(63, "Season:Visibility", 0.0f, 0.05f, -1.0f, 1.0f, c_nLeafSkin, 1, 1, eLeafEditGeometry),
    LeafComboRow(64, "Season:Visibility style", "Pop|Scale|Scale in, pop out|pop in, scale out", 3.0f, eLeafEditFull),
    // Lightmap
    LeafCurveRow(75, "Lightmap:Weight", 0.0f, 0.0f, 0.0f, c_fLeafAny, c_nLeafSkin, 1, 0, eLeafEditFull),
};

// A wrong table cannot build: the value slots, the pane order and the record numbers rely on its size.
static_assert(std::size(c_asLeafRows) == eLeafRecordCount);

// The records whose node-edit change rebuilds the pane of a selected node: they decide which rows show.
bool RefreshesLeafPane(int nRecord)
{
    // Has to keep step with the visibility rules: a record whose value decides in
    // CLeafNode::IsPropertyVisible whether another row shows belongs in this list, as orientation
    // and global style do. Otherwise the pane would keep showing the old set of rows after a
    // change.
    switch (nRecord)
    {
    case eLeafRecordPlacementWeld:
    case eLeafRecordMeshesOrientation:
    case eLeafRecordLeavesUseActualSize:
    case eLeafRecordSeasonVisibilityStyle:
    case eLeafRecordLightingGlobalStyle:
    case eLeafRecordPlacementUnifyOrientation:
        return true;
    default:
        return false;
    }
}

bool IsLeafButton(int nRecord)
{
    // The same two records that CLeafNode::IsActionTarget accepts; a new button has to be added in
    // both places.
    return nRecord == eLeafRecordPlacementEditLeafCollision || nRecord == eLeafRecordWindEditGlobalWind;
}

// Appends to the record's texts without clearing them, so it expects a record that has none yet.
// An empty item string adds nothing.
void SetLeafItems(SPropertyRecord& sRecord, std::string_view svItems)
{
    while (!svItems.empty())
    {
        // For "1|2" the first pass finds the bar at 1, stores "1" and keeps "2". The second finds
        // no bar, so substr takes the whole rest, "2" is stored and the loop ends.
        const size_t nBar = svItems.find('|');
        sRecord.m_vecOptionTexts.emplace_back(svItems.substr(0, nBar));
        // The last item needs its own case: npos + 1 wraps to 0, so the plain substr would return
        // the same text again and the loop would never end.
        svItems = nBar == std::string_view::npos ? std::string_view() : svItems.substr(nBar + 1);
    }
}
} // namespace

// Turns the columns of one row into record flags. It only sets flags and never clears them, so it
// must be given a fresh record. The columns come in one by one because the row type is local to
// this source file.
void CLeafNode::DeriveLeafRecordFlags(SPropertyRecord& sRecord, int nRecord, int nParentPreset, int nProfilePreset,
                                      bool bCurve, int eEdit, bool bRowList)
{
    SPropertyRecordFlags& sFlags = sRecord.m_sFlags;
    // The curve column: a parent preset gives the parent curve, a profile preset the profile curve, "curve" a
    // curve property with neither.
    if (nParentPreset > 0)
    {
        // The parent and profile curves are independent of each other: "Placement:Max distance"
        // has parent preset 1 and profile preset 10 and gets both, while "Lighting:Range" has 0
        // and 4 and gets the profile alone.
        sFlags.m_bParentCurve = 1;
        sRecord.m_eParentCurvePreset = nParentPreset;
    }
    // The preset number is stored only along with its flag, so a record without a profile curve
    // keeps its initial preset value.
    if (nProfilePreset > 0)
    {
        sFlags.m_bProfileCurve = 1;
        sRecord.m_eProfileCurvePreset = nProfilePreset;
    }
    // Needed for a row whose two presets are 0 and which would otherwise pass for a plain number;
    // "Level of Detail:Fuzziness" is the one that uses it.
    if (bCurve)
        sFlags.m_bCurve = 1;
    // The row list: a multi-material list with a leading Geometry column whose choices come from the library;
    // its no-mesh entry is the card (0), and the library's built-in mesh (-3) is offered as "Simple leaf".
    if (bRowList)
    {
        sFlags.m_bMultiMaterial = 1;
        sFlags.m_bGeometryColumn = 1;
        sFlags.m_bNoRange = 1;
        sFlags.m_bCardsEntry = 1;
        sFlags.m_bSimpleLeafEntry = 1;
    }
    // The node-edit column.
    if (eEdit == eLeafEditGeometry)
        sFlags.m_bInvalidatesGeometry = 1;
    else if (eEdit == eLeafEditFull)
        sFlags.m_bInvalidatesSubtree = 1;
    // This comes on top of the edit flag and does not replace it. Weld is a Full edit and so gets
    // both the subtree flag and the refresh flag; "Leaves:Use actual size" gets the geometry flag
    // and the refresh flag.
    if (RefreshesLeafPane(nRecord))
        sFlags.m_bRefreshesWhenSelected = 1;
    // A button's node copy is pressed, not chosen between "Generated", "True" and "False".
    if (IsLeafButton(nRecord))
        sFlags.m_bPlainBooleanEdit = 1;
}

// Spreads the table over two lists: the records are stored by number, so that the eLeafRecord
// constants can index them, and the order list keeps the sequence in which the table names them.
void CLeafNode::FillPropertyTemplate(SNodeTypeTemplate& sTemplate)
{
    // The position of each name is the seed number used in the table: placement first, then skin,
    // then level of detail.
    sTemplate.m_vecSeedNames = {"Random Seeds:Placement", "Random Seeds:Skin", "Random Seeds:Level of detail"};
    // Starting from fresh records matters because the flags are only ever switched on and the item
    // texts only appended. Every slot has to exist before the loop, which writes them out of
    // sequence.
    sTemplate.m_vecRecords.assign(eLeafRecordCount, SPropertyRecord());
    sTemplate.m_vecOrder.clear();
    // The first row, Weld, has the number 41: its data goes to slot 41 of the records, and 41
    // becomes the first entry of the order list.
    for (const SLeafRecordRow& sRow : c_asLeafRows)
    {
        SPropertyRecord& sRecord = sTemplate.m_vecRecords[static_cast<size_t>(sRow.nRecord)];
        const bool bRowList = sRow.eType == eLeafRows;
        sRecord.m_strName = sRow.szName;
        // The row list is stored as an integer property; what sets it apart from a plain integer
        // afterwards are the flags from DeriveLeafRecordFlags and its aux slot.
        sRecord.m_eType = bRowList ? eLeafInt : sRow.eType;
        // Must follow the type assignment, because the call is given no type and has to rely on
        // the one in the record. The table holds each default as a float, so the true default of
        // "Leaves:Flip" arrives as 1.0.
        sRecord.SetDefaultForType(sRow.fDefault);
        sRecord.m_fDefaultVariance = sRow.fVariance;
        sRecord.m_fMin = sRow.fMin;
        sRecord.m_fMax = sRow.fMax;
        // Stays -1 for rows that draw on none of the three seeds.
        sRecord.m_nSeedIndex = sRow.nSeed;
        // The generator hands each node the Geometry of its row through the aux pair 0.
        if (bRowList)
            sRecord.m_nAuxSlot = c_nLeafGeometrySlot;
        DeriveLeafRecordFlags(sRecord, sRow.nRecord, sRow.nParentPreset, sRow.nProfilePreset, sRow.bCurve, sRow.eEdit,
                              bRowList);
        SetLeafItems(sRecord, sRow.szItems);
        sTemplate.m_vecOrder.push_back(sRow.nRecord);
    }
    sTemplate.m_uiRecordCount = static_cast<uint32_t>(sTemplate.m_vecRecords.size());
    // The index map is built last, when all records have their final names and places.
    FillPropertyIndexMap(sTemplate.m_vecRecords, sTemplate.m_mapIndex);
}

// Builds the template on the first call; later calls find records in it and return without
// touching it.
void CLeafNode::BuildPropertyTemplate()
{
    // Has to be a reference: with a copy, the filled records would be lost at the end of the
    // method and the test below would never see them.
    SNodeTypeTemplate& sTemplate = GetTemplate();
    if (!sTemplate.m_vecRecords.empty())
        return;
    FillPropertyTemplate(sTemplate);
    // What the table's size cannot show: entries put into the order list before the first build.
    CheckPropertyTemplate(*this, "LeafNode", sTemplate.m_uiRecordCount, sTemplate.m_vecOrder.size());
}

// The sections of a raw XML document beside the objects: the leaf-reference meshes, the bones and the wind.
#include "geoexport/RawXmlDocument.h"

#include "assets/Assets.h"
#include "generators/Generator.h"
#include "geometry/TreeGeometry.h"
#include "model/TreeModel.h"
#include "nodes/core/Node.h"
#include "wind/WindConfig.h"

#include <set>
#include <string>

namespace RawXmlSections
{
// A table name, or the decimal number for a value outside the table (a newer or damaged model).
std::string NameFromTable(const char* const* pTable, int32_t nCount, int32_t nValue)
{
    // Both ends of the range are tested before the table is read, so a negative value is printed
    // as a number too. With the eight flip names, 4 gives "XY", 8 gives "8" and -1 gives "-1".
    return nValue >= 0 && nValue < nCount ? std::string(pTable[nValue]) : std::to_string(nValue);
}

// The position in this table is the stored value, so the order must not change. WriteRawMeshes
// passes the lengths 10 and 8 as plain numbers: a name added here or to the flip table stays
// unreachable until the number there grows as well.
const char* const c_aszOrientNames[] = {"XYZ", "XZY", "YXZ", "YZX", "ZXY", "ZYX", "RHZ", "RHY", "LHZ", "LHY"};
const char* const c_aszFlipNames[] = {"None", "X", "Y", "Z", "XY", "XZ", "YZ", "XYZ"};
// Indexed by the wind type itself, without an offset, so the legacy types must number 0 to 5 in
// this order.
const char* const c_aszLegacyPresets[] = {"None", "Best", "Better", "Fast", "Fastest", "Palm"};
// The position is the index into SWindLegacyParams::Options. A list shorter than OptionCount would
// still compile and leave null names at its end, which WriteRawWind would pass on as attribute
// names.
const char* const c_aszLegacyOptions[SWindLegacyParams::OptionCount] = {
    "GLOBAL_WIND", "GLOBAL_PRESERVE_SHAPE", "BRANCH_1_SIMPLE", "BRANCH_1_DIRECTIONAL", "BRANCH_1_DIRECTIONAL_FROND",
    "BRANCH_1_TURBULENCE", "BRANCH_1_WHIP", "BRANCH_1_OSC_COMPLEX", "BRANCH_2_SIMPLE", "BRANCH_2_DIRECTIONAL",
    "BRANCH_2_DIRECTIONAL_FROND", "BRANCH_2_TURBULENCE", "BRANCH_2_WHIP", "BRANCH_2_OSC_COMPLEX",
    "LEAF_RIPPLE_VERTEX_NORMAL_1", "LEAF_RIPPLE_COMPUTED_1", "LEAF_TUMBLE_1", "LEAF_TWITCH_1", "LEAF_OCCLUSION_1",
    "LEAF_RIPPLE_VERTEX_NORMAL_2", "LEAF_RIPPLE_COMPUTED_2", "LEAF_TUMBLE_2", "LEAF_TWITCH_2", "LEAF_OCCLUSION_2",
    "FROND_RIPPLE_ONE_SIDED", "FROND_RIPPLE_TWO_SIDED", "FROND_RIPPLE_ADJUST_LIGHTING", "ROLLING", "VFX"};

// Mesh IDs count from 1, so 0 and negative values mean no mesh. Both passes of WriteRawMeshes ask
// this same question; if they differed, the announced count and the written elements could
// disagree.
bool IsMeshItem(const STreeGeometryItem& item)
{
    return item.MeshID >= 1 && (item.Kind == eTreeGeometryLeaves || item.Kind == eTreeGeometryCameraFacingLeaves);
}
} // namespace RawXmlSections

using namespace RawXmlSections;

// Works in two passes over the items, because "Count" is written ahead of the meshes: the first
// collects the distinct pairs, the second writes and numbers each pair where it first occurs.
// Items with the pairs (7,2), (3,1), (7,2) give Count 2, with (7,2) as number 1 and (3,1) as
// number 2; the sorted order of the set plays no part.
void CRawXmlDocument::WriteRawMeshes()
{
    // Emptied before the early return below, so that numbers from an earlier call do not survive
    // when this geometry has no meshes.
    m_mapMeshNumbers.clear();
    CAssets* pAssets = m_geometry.Model != nullptr ? &m_geometry.Model->GetAssets() : nullptr;
    // The pairs that can be described: a mesh item whose mesh has no record gets no "Mesh", and its references
    // keep MeshID 0.
    std::set<std::pair<int32_t, int32_t>> setPairs;
    // Without a model there are no assets and the set stays empty. The return that follows
    // therefore also guarantees that pAssets can be dereferenced in the second pass.
    for (const std::unique_ptr<STreeGeometryItem>& pItem : m_geometry.Items)
        if (IsMeshItem(*pItem) && pAssets != nullptr && pAssets->FindMesh(pItem->MeshID) != nullptr)
            setPairs.insert({pItem->MeshID, pItem->MaterialID});
    if (setPairs.empty())
        return;

    m_writer.BeginElement("Meshes");
    m_writer.AddAttribute("Count", int(setPairs.size()));
    for (const std::unique_ptr<STreeGeometryItem>& pItem : m_geometry.Items)
    {
        // Three reasons to skip an item: it shows no mesh, its mesh has no record, or its pair was
        // already written by an earlier item.
        const std::pair<int32_t, int32_t> pair{pItem->MeshID, pItem->MaterialID};
        if (!IsMeshItem(*pItem) || setPairs.count(pair) == 0 || m_mapMeshNumbers.count(pair) != 0)
            continue;
        // Taken from the map's size before the pair goes in, so the first mesh gets 1 and 0 stays
        // free to mean that a reference has no mesh.
        const int32_t nNumber = int32_t(m_mapMeshNumbers.size()) + 1;
        m_mapMeshNumbers[pair] = nNumber;
        const CAssets::SMesh& mesh = *pAssets->FindMesh(pItem->MeshID);
        // The record and the loaded information are separate lookups. When the latter is null the
        // "Mesh" element still appears with its attributes, but without any "LOD", and its number
        // remains usable.
        const SMeshInfo* pInfo = pAssets->GetMeshInfo(pItem->MeshID);
        const SUnwrapPlacement* pPlacement = m_geometry.FindUnwrapPlacement(*pItem);

        m_writer.BeginElement("Mesh");
        m_writer.AddAttribute("ID", nNumber);
        m_writer.AddAttribute("Name", mesh.Name);
        m_writer.AddAttribute("Orient", NameFromTable(c_aszOrientNames, 10, mesh.Orient));
        m_writer.AddAttribute("Flip", NameFromTable(c_aszFlipNames, 8, mesh.Flip));
        m_writer.AddAttribute("FlipNormals", mesh.FlipNormals ? 1 : 0);
        m_writer.AddAttribute("FixWinding", mesh.FixWinding ? 1 : 0);
        for (size_t k = 0; pInfo != nullptr && k < pInfo->Lods.size(); ++k)
        {
            const SMeshLod& lod = pInfo->Lods[k];
            m_writer.BeginElement("LOD");
            // The level is the position in the list, and a level with nothing to describe still
            // gets its element, so the levels in the document run from 0 without gaps.
            m_writer.AddAttribute("Level", int(k));
            // An embedded mesh has no file name to give but is described all the same. A mesh from
            // a file whose name is empty at this level leaves a "LOD" with its Level alone, even
            // if vertices are present.
            if (mesh.Embedded || !lod.Filename.empty())
            {
                m_writer.AddAttribute("OriginalScale", double(lod.OrigScale));
                if (!mesh.Embedded)
                    m_writer.AddAttribute("Filename", lod.Filename);
                if (!lod.Vertices.empty())
                {
                    const std::vector<SMeshVertex>& vecVertices = lod.Vertices;
                    const size_t n = vecVertices.size();
                    m_writer.BeginElement("Vertices");
                    m_writer.AddAttribute("Count", int(n));
                    // Each component becomes a list of its own with n values, and entry i of every
                    // list belongs to vertex i. The index lists below refer to these positions, so
                    // no list may skip or reorder vertices. TransformScale is not applied to the
                    // positions here.
                    WriteRealList("X", n, [&](size_t i) { return vecVertices[i].Position.x; });
                    WriteRealList("Y", n, [&](size_t i) { return vecVertices[i].Position.y; });
                    WriteRealList("Z", n, [&](size_t i) { return vecVertices[i].Position.z; });
                    WriteRealList("NormalX", n, [&](size_t i) { return vecVertices[i].Normal.x; });
                    WriteRealList("NormalY", n, [&](size_t i) { return vecVertices[i].Normal.y; });
                    WriteRealList("NormalZ", n, [&](size_t i) { return vecVertices[i].Normal.z; });
                    WriteRealList("BinormalX", n, [&](size_t i) { return vecVertices[i].Binormal.x; });
                    WriteRealList("BinormalY", n, [&](size_t i) { return vecVertices[i].Binormal.y; });
                    WriteRealList("BinormalZ", n, [&](size_t i) { return vecVertices[i].Binormal.z; });
                    WriteRealList("TangentX", n, [&](size_t i) { return vecVertices[i].Tangent.x; });
                    WriteRealList("TangentY", n, [&](size_t i) { return vecVertices[i].Tangent.y; });
                    WriteRealList("TangentZ", n, [&](size_t i) { return vecVertices[i].Tangent.z; });
                    // The coordinates moved into the first item's atlas placement, as the batches' are.
                    std::vector<OxaVec2> vecUvs(n);
                    // The offset is that of the item that introduced the pair. Later items with
                    // the same pair write no mesh, so an offset of their own does not show in this
                    // list.
                    for (size_t i = 0; i < n; ++i)
                        vecUvs[i] = ApplyUnwrapPlacement(pPlacement, vecVertices[i].TexCoord, pItem->UvOffset);
                    WriteRealList("TexcoordU", n, [&](size_t i) { return vecUvs[i].x; });
                    WriteRealList("TexcoordV", n, [&](size_t i) { return vecUvs[i].y; });
                    WriteRealList("VertexColorR", n, [&](size_t i) { return vecVertices[i].VertexColor.x; });
                    WriteRealList("VertexColorG", n, [&](size_t i) { return vecVertices[i].VertexColor.y; });
                    WriteRealList("VertexColorB", n, [&](size_t i) { return vecVertices[i].VertexColor.z; });
                    m_writer.EndElement();
                    // Written after "Vertices" is closed, which makes the index lists its siblings
                    // inside "LOD". Triangles and quads stay in separate lists, with the indices
                    // as stored.
                    WriteIntList("TriangleIndices", lod.Indices.size(), [&](size_t i) { return lod.Indices[i]; });
                    WriteIntList("QuadIndices", lod.QuadIndices.size(),
                                 [&](size_t i) { return lod.QuadIndices[i]; });
                }
            }
            m_writer.EndElement();
        }
        m_writer.EndElement();
    }
    m_writer.EndElement();
}

// Unlike "Meshes", this section is written even when it is empty, then with Count 0.
void CRawXmlDocument::WriteRawBones()
{
    m_writer.BeginElement("Bones");
    m_writer.AddAttribute("Count", int(m_geometry.Spines.size()));
    for (const auto& [nId, bone] : m_geometry.Spines)
    {
        m_writer.BeginElement("Bone");
        // IDs are shifted by one so that the document counts bones from 0. Both attributes need
        // the same shift, or children would name the wrong parent: ID 1 with ParentID 0 becomes ID
        // 0 with ParentID -1.
        m_writer.AddAttribute("ID", bone.ID - 1);
        m_writer.AddAttribute("ParentID", bone.ParentID - 1);
        m_writer.AddAttribute("Radius", double(bone.Radius));
        AddVectorAttributes("Start", bone.Start);
        AddVectorAttributes("End", bone.End);
        m_writer.AddAttribute("Mass", double(bone.Mass));
        // A bone without an owner, or whose owner has no generator, keeps the attribute with an
        // empty name.
        const CGenerator* pGenerator = bone.Owner != nullptr ? bone.Owner->GetGenerator() : nullptr;
        m_writer.AddAttribute("Generator", pGenerator != nullptr ? pGenerator->GetName() : std::string());
        m_writer.EndElement();
    }
    m_writer.EndElement();
}

// The name goes into an attribute of a "Curve" element, where WriteRealList uses it for the
// element itself. pValues must hold nCount samples. The scale is applied to each one, so 0.5 at
// scale 2 is written as 1; callers pass 1 for curves that are not to follow the export scale. The
// value list is shared with the other list methods and has to be cleared first.
void CRawXmlDocument::WriteCurve(const char* szName, const float* pValues, size_t nCount, float fScale)
{
    m_writer.BeginElement("Curve");
    m_writer.AddAttribute("Name", std::string(szName));
    m_list.Clear();
    for (size_t i = 0; i < nCount; ++i)
        m_list.AddReal(double(pValues[i] * fScale));
    m_writer.WriteText(m_list.Text());
    m_writer.EndElement();
}

// The wind type selects one of three layouts that share little more than the "Wind" element; a
// type that matches none leaves the element empty. In each layout an element's attributes are
// added before its first child element is begun, an order to keep when values are added.
void CRawXmlDocument::WriteRawWind(const SWindConfig& sWind)
{
    // Lengths follow the export scale; the shimmer is a frequency over distance.
    const float s = m_geometry.ExportSettings.TransformScale;
    OxaXMLFileWriter& w = m_writer;
    // Serves the games layout. The legacy layout writes the same nine values itself, because two
    // anchor attributes stand between the responses and the gusts there.
    const auto addCommon = [&w](const SWindCommon& c) {
        w.AddAttribute("StrengthResponse", double(c.StrengthResponse));
        w.AddAttribute("DirectionResponse", double(c.DirectionResponse));
        w.AddAttribute("GustFrequency", double(c.GustFrequency));
        w.AddAttribute("GustStrengthMin", double(c.GustStrengthMin));
        w.AddAttribute("GustStrengthMax", double(c.GustStrengthMax));
        w.AddAttribute("GustDurationMin", double(c.GustDurationMin));
        w.AddAttribute("GustDurationMax", double(c.GustDurationMax));
        w.AddAttribute("GustRiseScalar", double(c.GustRiseScalar));
        w.AddAttribute("GustFallScalar", double(c.GustFallScalar));
    };
    w.BeginElement("Wind");
    if (sWind.Type == eWindTypeGames)
    {
        const SWindGamesParams& g = sWind.Games;
        constexpr size_t n = SWindGamesParams::SampleCount;
        w.AddAttribute("Version", std::string("9"));
        w.BeginElement("Common");
        addCommon(g.Common);
        w.EndElement();
        // The third attribute differs by branch in name and in unit, so the caller scales it where
        // needed. At scale 2 a StretchLimit of 3 arrives here as 6, while a HeightStart of 0.25 is
        // passed on unchanged. Independence is scaled inside, as are the first three curves;
        // turbulence and flexibility keep factor 1.
        const auto writeBranch = [&](const char* szName, const SWindGamesBranch& b, bool bEnabled,
                                     float fIndependence, const char* szThird, float fThird) {
            w.BeginElement(szName);
            w.AddAttribute("Enabled", bEnabled ? 1 : 0);
            w.AddAttribute("Independence", double(fIndependence * s));
            w.AddAttribute(szThird, double(fThird));
            WriteCurve("Bend", b.Bend, n, s);
            WriteCurve("Oscillation", b.Oscillation, n, s);
            WriteCurve("Speed", b.Speed, n, s);
            WriteCurve("Turbulence", b.Turbulence, n, 1.0f);
            WriteCurve("Flexibility", b.Flexibility, n, 1.0f);
            w.EndElement();
        };
        writeBranch("Shared", g.Shared, g.SharedEnabled, g.SharedIndependence, "HeightStart", g.HeightStart);
        writeBranch("Branch1", g.Branch1, g.Branch1Enabled, g.Branch1Independence, "StretchLimit",
                    g.StretchLimit[0] * s);
        writeBranch("Branch2", g.Branch2, g.Branch2Enabled, g.Branch2Independence, "StretchLimit",
                    g.StretchLimit[1] * s);
        w.BeginElement("Ripple");
        w.AddAttribute("Enabled", g.RippleEnabled ? 1 : 0);
        w.AddAttribute("ShimmerEnabled", g.ShimmerEnabled ? 1 : 0);
        // A value per distance is divided where lengths are multiplied: 10 at scale 2 becomes 5. A
        // scale of 0 leaves the value as it is instead of dividing by zero.
        w.AddAttribute("Shimmer", double(s != 0.0f ? g.Shimmer / s : g.Shimmer));
        w.AddAttribute("Independence", double(g.RippleIndependence * s));
        WriteCurve("Planar", g.Ripple.Planar, n, s);
        WriteCurve("Directional", g.Ripple.Directional, n, s);
        WriteCurve("Speed", g.Ripple.Speed, n, s);
        WriteCurve("Flexibility", g.Ripple.Flexibility, n, 1.0f);
        w.EndElement();
    }
    else if (sWind.Type >= eWindTypeLegacyNone && sWind.Type <= eWindTypeLegacyPalm)
    {
        const SWindLegacyParams& l = sWind.Legacy;
        constexpr size_t n = SWindLegacyParams::SampleCount;
        w.AddAttribute("Version", std::string("7"));
        w.AddAttribute("StrengthResponse", double(l.Common.StrengthResponse));
        w.AddAttribute("DirectionResponse", double(l.Common.DirectionResponse));
        w.AddAttribute("AnchorOffset", double(l.AnchorOffset));
        w.AddAttribute("AnchorDistanceScale", double(l.AnchorDistanceScale));
        w.AddAttribute("GustFrequency", double(l.Common.GustFrequency));
        w.AddAttribute("GustStrengthMin", double(l.Common.GustStrengthMin));
        w.AddAttribute("GustStrengthMax", double(l.Common.GustStrengthMax));
        w.AddAttribute("GustDurationMin", double(l.Common.GustDurationMin));
        w.AddAttribute("GustDurationMax", double(l.Common.GustDurationMax));
        w.AddAttribute("GustRiseScalar", double(l.Common.GustRiseScalar));
        w.AddAttribute("GustFallScalar", double(l.Common.GustFallScalar));
        // Height, branch length and each component of the frond anchor are lengths and take the
        // scale. The exponent is a pure power and must not.
        w.AddAttribute("GlobalHeight", double(l.GlobalHeight * s));
        w.AddAttribute("GlobalHeightExponent", double(l.GlobalHeightExponent));
        w.AddAttribute("MaxBranchLength", double(l.MaxBranchLength * s));
        w.AddAttribute("FrondStyleBranchAnchorX", double(l.FrondStyleBranchAnchor[0] * s));
        w.AddAttribute("FrondStyleBranchAnchorY", double(l.FrondStyleBranchAnchor[1] * s));
        w.AddAttribute("FrondStyleBranchAnchorZ", double(l.FrondStyleBranchAnchor[2] * s));
        w.AddAttribute("FrondRippleTile", double(l.FrondRippleTile));
        w.AddAttribute("FrondRippleLightingScalar", double(l.FrondRippleLightingScalar));
        w.BeginElement("Options");
        // The range test on the type that leads into this branch is also what keeps this table
        // access inside its bounds.
        w.AddAttribute("Preset", std::string(c_aszLegacyPresets[sWind.Type]));
        // Options that are off are written too, as 0, so the set of attributes is the same for
        // each legacy wind.
        for (int i = 0; i < SWindLegacyParams::OptionCount; ++i)
            w.AddAttribute(c_aszLegacyOptions[i], l.Options[i] ? 1 : 0);
        w.EndElement();
        WriteCurve("GlobalDistance", l.GlobalDistance, n, s);
        WriteCurve("GlobalDirectionAdherence", l.GlobalDirectionAdherence, n, 1.0f);
        WriteCurve("FrondRippleDistance", l.FrondRippleDistance, n, s);
        // Pairs each curve with its element name so that one loop can write them in this order.
        // Each pointer must lead to SampleCount values, since the array length is lost here.
        const std::pair<const char*, const float*> aOscillations[] = {
            {"Osc_Global", l.Osc_Global},
            {"Osc_Branch_1", l.Osc_Branch_1},
            {"Osc_Branch_2", l.Osc_Branch_2},
            {"Osc_Leaf_1_Ripple", l.Osc_Leaf_1_Ripple},
            {"Osc_Leaf_1_Tumble", l.Osc_Leaf_1_Tumble},
            {"Osc_Leaf_1_Twitch", l.Osc_Leaf_1_Twitch},
            {"Osc_Leaf_2_Ripple", l.Osc_Leaf_2_Ripple},
            {"Osc_Leaf_2_Tumble", l.Osc_Leaf_2_Tumble},
            {"Osc_Leaf_2_Twitch", l.Osc_Leaf_2_Twitch},
            {"Osc_Frond_Ripple", l.Osc_Frond_Ripple}};
        for (const auto& [szName, pValues] : aOscillations)
            WriteCurve(szName, pValues, n, 1.0f);
        // Level counts from 0, while the option and oscillation names above count their branches
        // from 1. Of the three curves, Distance alone follows the export scale.
        for (int nLevel = 0; nLevel < 2; ++nLevel)
        {
            const SWindLegacyBranch& b = l.Branches[nLevel];
            w.BeginElement("Branch");
            w.AddAttribute("Level", nLevel);
            w.AddAttribute("Turbulence", double(b.Turbulence));
            w.AddAttribute("Twitch", double(b.Twitch));
            w.AddAttribute("TwitchFreqScale", double(b.TwitchFreqScale));
            WriteCurve("Distance", b.Distance, n, s);
            WriteCurve("DirectionAdherence", b.DirectionAdherence, n, 1.0f);
            WriteCurve("Whip", b.Whip, n, 1.0f);
            w.EndElement();
        }
        // Group also counts from 0. RippleDistance is the one curve here that is a length; the
        // tumble and throw curves keep factor 1.
        for (int nGroup = 0; nGroup < 2; ++nGroup)
        {
            const SWindLegacyLeaf& f = l.Leaves[nGroup];
            w.BeginElement("Leaf");
            w.AddAttribute("Group", nGroup);
            w.AddAttribute("TwitchSharpness", double(f.TwitchSharpness));
            w.AddAttribute("LeewardScalar", double(f.LeewardScalar));
            WriteCurve("RippleDistance", f.RippleDistance, n, s);
            WriteCurve("TumbleFlip", f.TumbleFlip, n, 1.0f);
            WriteCurve("TumbleTwist", f.TumbleTwist, n, 1.0f);
            WriteCurve("TumbleDirectionAdherence", f.TumbleDirectionAdherence, n, 1.0f);
            WriteCurve("TwitchThrow", f.TwitchThrow, n, 1.0f);
            w.EndElement();
        }
    }
    else if (sWind.Type == eWindTypeLumberyard)
    {
        // This layout consists of attributes alone: no Version, no child elements and no curves.
        const SWindLumberyardParams& y = sWind.Lumberyard;
        w.AddAttribute("Bend", double(y.Bend));
        w.AddAttribute("BranchAmplitude", double(y.BranchAmplitude));
        w.AddAttribute("LeafAmplitude", double(y.LeafAmplitude));
        w.AddAttribute("DetailFrequency", double(y.DetailFrequency));
        w.AddAttribute("GlobalHeight", double(y.GlobalHeight));
    }
    w.EndElement();
}

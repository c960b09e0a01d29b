#pragma once
// CTreeGeometry: the export geometry of one computed tree (batches, vertices, materials), built from the
// model and the export settings and handed to an exporter's Export.
//
// Collection: the model's geometry build sets the current level of detail and asks every node and force to
// add its skins as items (AddSkinItem); branch-like nodes register their bones (RegisterSpine); the collision
// objects are appended as they are. The geometry owns every item, bone record and collision record.
//
// Preparation, in the export driver's order: BuildMaterialTable gives every item its export material,
// BuildBatches sorts the items into the batch tree (levels of detail, then the groups of the grouping mode) with their
// vertices, points and faces, PreProcessBatchGeometryRecursive numbers the batches and remaps the ambient
// occlusion, and WriteMaterialsFile settles the texture names and writes the material side file. Batch
// vertices stay in model space: exporters apply AxisMatrix themselves.
#include "assets/Assets.h"
#include "geometry/ExportSettings.h"
#include "geometry/PrefaultAllocator.h"
#include "geometry/TreeWindDeformation.h"
#include "geometry/UnwrapEntry.h"
#include "geometry/UnwrapPlacement.h"
#include "model/AtlasAdjustment.h"
#include "oxacommon/OxaBox.h"
#include "oxacommon/OxaVector.h"
#include "wind/WindConfig.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CHeldAtlasImages;
class CNode;
class CGenerator;
class CSkin;
class CSplineProperty;
class CTreeModel;
class OxaDisplayObject;
class OxaXMLFileWriter;
struct SBone;
struct SBranchSkinRecord;
struct SFrameVertex;
struct SNodePropertyValue;
struct SPackageOptions;

// The geometry kinds of items, batches and vertices.
enum ETreeGeometryKind : int32_t
{
    eTreeGeometryBranches = 0,
    eTreeGeometrySubDivBranches = 1,
    eTreeGeometryCaps = 2,
    eTreeGeometryFronds = 3,
    eTreeGeometryLeaves = 4,
    eTreeGeometryCameraFacingLeaves = 5,
    eTreeGeometryMeshes = 6,
    eTreeGeometryKindCount = 7,
};

// Batch type codes 7 to 13 are the kinds' "_Blend" twins, holding the skins that blend items into their parents.
constexpr int32_t c_nTreeGeometryBlendTypeOffset = eTreeGeometryKindCount;

// The name of a kind ("Branches", "SubDivBranches", ...), or an empty text for an unknown kind.
const char* GetTreeGeometryKindName(int32_t nKind);

// The export units, numbered as the "convert to unit" choice (1 "Kilometer" ... 7 "Inch"): the unit's name, or
// null outside 1 to 7; and the metres in one unit of a name, or 0 for a name that is no unit.
const char* GetExportUnitName(int32_t nUnit);
double GetExportUnitMetres(const std::string& strUnit);
// The index (from 0) in the unit table of the exported coordinates' unit: nConvertUnit - 1 when a conversion is
// chosen ("TransformConvertUnit" not 0); otherwise the scene unit whose six-foot height is nearest to the size
// indicator (the height of a six-foot figure in scene units), only a strictly nearer unit replacing an earlier
// one, so ties keep the earlier unit and a distance that is not a number never wins; "Foot" when no distance is
// finite. The answer may lie outside 0 to 6 for a conversion setting outside the table.
int32_t GetExportUnitIndex(int32_t nConvertUnit, float fSizeIndicator);
// The metres in one unit at a table index (from 0); 0.3048, a foot, for an index outside the table.
float GetExportUnitMetresAt(int32_t nIndex);

// Writes a vector into the three floats of a geometry record.
inline void StoreTreeGeometryVec3(float (&afTarget)[3], const OxaVec3& vec)
{
    afTarget[0] = vec.x;
    afTarget[1] = vec.y;
    afTarget[2] = vec.z;
}

// The name a material is exported under: every character that is not an ASCII letter or digit becomes "_"
// (a character of several UTF-8 bytes becomes one "_").
std::string MakeExportMaterialName(const std::string& strName);

// One contribution of a node, force or the atlas maker: a range of a skin with what the exporters need to
// place, name and texture it. Ranges of -1 cover the whole skin. Fields a contributor does not fill keep
// their defaults. The item owns its two coordinate lists; everything it points at is borrowed.
struct STreeGeometryItem
{
        int32_t Lod = 0; // set by AddSkinItem
        CNode* Owner = nullptr;
        CGenerator* Generator = nullptr;
        OxaDisplayObject* ParentObject = nullptr; // the hierarchy parent
        OxaDisplayObject* SceneObject = nullptr;  // a scene object (not a node) the item stands for
        OxaDisplayObject* NamingObject = nullptr; // whose name names the item's hierarchy entry
        int32_t Kind = eTreeGeometryBranches;
        int32_t InstanceIndex = 0; // the item's number among its owner's items
        int32_t GroupIndex = 0;    // the skin (front 0, back 1) or family group of the owner
        int32_t Part = 0;
        int32_t MeshID = 0;
        int32_t MeshLOD = 0;
        int32_t AtlasMeshID = -1; // keys the unwrap entry instead of MeshID when set
        int32_t MaterialID = 0; // the library material
        int32_t MaskEntry = 0;
        bool WindGroup = false;
        // The bone that the whole item is bound to (leaf, mesh and card geometry: the bone of the branch at its
        // place); -1 takes each vertex's own bone from its extra record (branch-like skins).
        int32_t BoneID = -1;

        CSkin* Skin = nullptr;
        int32_t IndexStart = -1; // triangle indices [IndexStart, IndexEnd)
        int32_t IndexEnd = -1;
        int32_t QuadIndexStart = -1;
        int32_t QuadIndexEnd = -1;
        int32_t VertexStart = -1;
        int32_t VertexEnd = -1;
        CSkin* BlendSkin = nullptr; // blends the item into its parent's surface
        int32_t BlendMaterialID = 0;
        // The keys of Materials the item's faces and blend faces are exported under; set by BuildMaterialTable.
        int32_t ExportMaterialID = -1;
        int32_t ExportBlendMaterialID = -1;
        SBranchSkinRecord* LodRecord = nullptr;
        const std::vector<SFrameVertex>* SpinePoints = nullptr;

        float LightmapWeight = 0.0f;
        SNodePropertyValue* LightmapWeightSlot = nullptr; // the value the weight was read from
        CSplineProperty* LightmapWeightCurve = nullptr;

        float Position[3] = {}; // model space
        float RotAxis[3] = {};
        float RotAngle = 0.0f; // degrees
        float Scale = 0.0f;
        float Center[3] = {};
        float Radius = 0.0f;
        float Size = 0.0f;
        float UvOffset[2] = {};

        // The item's lightmap rectangle (x, y, width, height in the unit square) and the box of its own texture
        // coordinates (min u, min v, max u, max v) that is laid into it; set by PackRectanglesLightmap.
        bool HasLightmap = false;
        float LightmapRect[4] = {};
        float LightmapBox[4] = {};

        // Filled by the unwrap: the coordinates shown in the atlas preview and the raw ones.
        std::vector<OxaVec2> PreviewCoords;
        std::vector<OxaVec2> RawCoords;

        // The number of triangle indices the item covers in its skin (0 without a skin).
        int32_t GetIndexCount() const;
        // A texture coordinate of the item's skin in the lightmap: normalised to the box, kept inside it, and
        // laid into the rectangle; (0, 0) for an item without a rectangle.
        OxaVec2 LightmapCoord(const OxaVec2& vecUv) const;
};

// A registered bone, in the exporters' terms.
struct STreeGeometrySpine
{
        int32_t ID = 0;
        int32_t ParentID = 0; // 0: attached to the tree root
        CNode* Owner = nullptr;
        float Start[3] = {};
        float End[3] = {};
        float Radius = 0.0f;
        float Mass = 0.0f;
        std::vector<int32_t> Children; // in registration order, each ID once
};

// A collision primitive of the scene, in model space; never passed through the export transform.
struct STreeGeometryCollision
{
        int32_t Type = 0;
        float Pos1[3] = {}; // the centre
        float Pos2[3] = {}; // a capsule's other end; a sphere's centre again
        float Radius = 0.0f;
        std::string UserData;
};

// One face of a batch: four point indices (into the batch's PointIndices), then four vertex indices (into its
// Vertices); a triangle has -1 in the fourth of each.
struct SFace
{
        int32_t Points[4] = {-1, -1, -1, -1};
        int32_t Vertices[4] = {-1, -1, -1, -1};
};
static_assert(sizeof(SFace) == 32, "a face is eight int32");

// One point of a branch spine in a batch: position (model space), direction and radius, then the rest of the
// point's frame as the spine sampling fills it.
struct STreeGeometrySpinePoint
{
        float Position[3] = {};
        float Direction[3] = {};
        float Radius = 0.0f;
        float Frame[12] = {};
};
static_assert(sizeof(STreeGeometrySpinePoint) == 19 * sizeof(float), "a spine point is 19 floats");
static_assert(offsetof(STreeGeometrySpinePoint, Radius) == 6 * sizeof(float), "the radius is float 6");

// One vertex of a batch, in model space: the position is Anchor + Offset.
struct STreeGeometryVertex
{
        float LodOffset[3] = {}; // from Anchor to the position at the next coarser level of detail
        float Anchor[3] = {};
        float Offset[3] = {};
        float Normal[3] = {};
        float Binormal[3] = {};
        float Tangent[3] = {};
        float AO = 1.0f;
        float Lightmap[2] = {};
        float Texcoord[2] = {};
        // The sixteen wind words w0 to w15, contiguous (WindWords); their meaning depends on the wind type.
        float WindBranch1Pos[3] = {};
        float WindBranch1Dir[3] = {};
        float WindBranch1Weight = 0.0f;
        float WindBranch2Pos[3] = {};
        float WindBranch2Dir[3] = {};
        float WindBranch2Weight = 0.0f;
        float WindRippleWeight = 0.0f;
        float WindExtra = 0.0f;
        float WindBranch1Origin[3] = {};
        float WindBranch2Origin[3] = {};
        float GrowthVelocity[3] = {}; // model axes, per frame of an animated growth
        float Blend = 0.0f;           // the vertex alpha
        float VertexColor[4] = {};    // red, green, blue, alpha, 0 to 1
        const void* Owner = nullptr;  // the scene object that produced the vertex
        uint8_t GeometryType = 0;     // the kind of the item the vertex came from
        uint8_t WindLeaf2 = 0;        // 1 in the second leaf wind group
        int32_t BoneID = 0;           // 0: the root
        uint8_t TwoSided = 0;         // the export material is two-sided

        float* WindWords() { return WindBranch1Pos; }
        const float* WindWords() const { return WindBranch1Pos; }
};
static_assert(offsetof(STreeGeometryVertex, LodOffset) == 0 && offsetof(STreeGeometryVertex, Anchor) == 12 &&
                  offsetof(STreeGeometryVertex, Offset) == 24 && offsetof(STreeGeometryVertex, Normal) == 36 &&
                  offsetof(STreeGeometryVertex, AO) == 72 && offsetof(STreeGeometryVertex, Texcoord) == 84 &&
                  offsetof(STreeGeometryVertex, WindBranch1Pos) == 92 &&
                  offsetof(STreeGeometryVertex, WindExtra) == 92 + 15 * sizeof(float) &&
                  offsetof(STreeGeometryVertex, WindBranch1Origin) == 156 &&
                  offsetof(STreeGeometryVertex, Blend) == 192 && offsetof(STreeGeometryVertex, VertexColor) == 196 &&
                  offsetof(STreeGeometryVertex, Owner) == 216 && offsetof(STreeGeometryVertex, GeometryType) == 224 &&
                  offsetof(STreeGeometryVertex, BoneID) == 228 && offsetof(STreeGeometryVertex, TwoSided) == 232,
              "the export vertex layout, wind words contiguous");
static_assert(sizeof(STreeGeometryVertex) == 240, "the export vertex is 240 bytes");

// Vertices per block of the parallel passes over a batch's vertices.
constexpr size_t c_nTreeGeometryVertexBlock = 16384;
// Grows a box by another one's corners exactly as growing it by the other's points one by one would (each
// component's first extreme kept); an empty box changes nothing. Boxes of blocks merged in block order give the
// box of all their points in order.
void MergeTreeGeometryBounds(OxaBox& box, const OxaBox& other);
// The box of the vertices' exported positions (Anchor + Offset), bounded in parallel blocks: the same box as
// growing an empty one by the positions in order.
OxaBox BoundTreeGeometryVertices(const STreeGeometryVertex* pVertices, size_t nCount);

// A triangle of a batch's TrianglesByMaterial: three vertex indices into the batch's Vertices, in corner order.
using STreeGeometryTriangle = std::array<uint32_t, 3>;

// A node of the batch tree. The batch owns its children: removing one from Children destroys its subtree.
struct STreeGeometryBatch
{
        int32_t ID = 0; // numbered by the pre-processing, parents first
        std::string Name;
        float AbsPosition[3] = {}; // the batch origin, model space
        float RelPosition[3] = {}; // the origin relative to the parent batch
        OxaBox Bounds;             // the batch's own vertices, model space
        int32_t TypeCode = 0;      // the kind, or 7 to 13 for a kind's "_Blend" twin
        std::vector<std::unique_ptr<STreeGeometryBatch>> Children;
        std::vector<STreeGeometryItem*> Items; // borrowed from the geometry
        std::vector<STreeGeometryVertex, SPrefaultAllocator<STreeGeometryVertex>> Vertices;
        std::vector<uint32_t> PointIndices; // per distinct position, the index of the vertex carrying it
        std::map<int32_t, std::vector<SFace>> FacesByMaterial;
        // The same faces as triangles (a quad gives two), for the exporters that only write triangles.
        std::map<int32_t, std::vector<STreeGeometryTriangle>> TrianglesByMaterial;
        int32_t QuadCount = 0;     // four-corner faces
        int32_t TriangleCount = 0; // three-corner faces
        int32_t FaceCount = 0;
        int32_t PolygonCount = 0;  // FaceCount
        int32_t DrawCallCount = 0; // materials with faces
        std::map<int32_t, std::vector<STreeGeometryItem*>> LeafReferencesByMaterial;
        std::vector<STreeGeometrySpinePoint> Spine;
        const void* Owner = nullptr; // the scene object the batch was made for

        // Appends an empty child batch of that name and answers it.
        STreeGeometryBatch& AddChild(const std::string& strName, int32_t nTypeCode);
};

// Calls fn for the batch and then, in order, for each child's subtree: parents before their children, the order
// the pre-processing numbers them in.
void ForEachTreeGeometryBatch(const STreeGeometryBatch& batch, const std::function<void(const STreeGeometryBatch&)>& fn);

// One slot of a texture-packing description for one material.
struct SPackedTexture
{
        bool Used = false;
        std::string File;        // the packed texture written; empty for a colour-only slot
        float Color[4] = {};     // a colour-only slot's RGBA; the fourth doubles as its single value
};

class CTreeGeometry;

// One growth frame of an animated export, matched to the exported batch tree: per batch vertex, in the tree's
// order, the frame's vertex; the frame's spines by owner; its two bounds.
struct STreeGeometryGrowthFrame
{
        STreeGeometryGrowthFrame();
        ~STreeGeometryGrowthFrame();
        std::vector<STreeGeometryVertex> Vertices;
        std::map<const void*, std::vector<STreeGeometrySpinePoint>> Spines;
        OxaBox Bounds[2];
};

// A texture packing begun (CTreeGeometryTexturePacker::BeginPackTextures) whose answer is still to be taken:
// Finish gives what PackTextures would have given, once. Dropping it unfinished still waits for its files.
class CPendingTexturePack
{
    public:
        virtual ~CPendingTexturePack() = default;
        virtual bool Finish(std::vector<SPackedTexture>& vecResult, std::vector<std::string>* pSuffixes) = 0;
};

// Packs a material's textures for the game exporters (CTreeGeometry::PackTextures); the geometry asks the one
// it is given. Fills one record per slot of the texture-packing description and answers success; when pSuffixes
// is given (it arrives empty), also the "Suffix" text of each slot's "Texture%d" element, in slot order.
class CTreeGeometryTexturePacker
{
    public:
        virtual ~CTreeGeometryTexturePacker() = default;
        virtual bool PackTextures(CTreeGeometry& geometry, const CAssets::SMaterial& material,
                                  const std::string& strExportFile, std::vector<SPackedTexture>& vecResult,
                                  int32_t nFlags, std::vector<std::string>* pSuffixes) = 0;
        // The same packing, its answer taken later: a packer that writes files may go on writing them while the
        // caller begins the next material. bSuffixes: whether Finish will be asked for the suffixes. By default
        // the whole packing happens here.
        virtual std::unique_ptr<CPendingTexturePack> BeginPackTextures(CTreeGeometry& geometry,
                                                                       const CAssets::SMaterial& material,
                                                                       const std::string& strExportFile,
                                                                       int32_t nFlags, bool bSuffixes);
        // Renders the billboard images of the channels, adds the billboard material ("<base name>_Billboard_Mat")
        // and appends the billboard batch as the geometry's last level of detail; answers whether it did.
        // Without a billboard renderer nothing is appended.
        virtual bool AddBillboardLod(CTreeGeometry& geometry, const std::string& strBaseName,
                                     const std::vector<int32_t>& vecChannels)
        {
            return false;
        }
        // Whether the packer can draw now (the real one needs the application's OpenGL context); without it the
        // exports keep their own textures and write no billboard level.
        virtual bool CanRender() { return true; }
};

// What the mesh-packing script produced for one batch.
struct SPackedData
{
        struct SColorSet
        {
                std::vector<float> Values; // RGBA per vertex
                bool InUnitRange = true;
                bool HasAlpha = false;
        };
        std::vector<float> Positions; // four per vertex
        std::vector<float> Normals;   // four per vertex once set
        std::vector<float> Binormals;
        std::vector<float> Tangents;
        std::vector<std::string> UvSetNames;
        std::vector<std::vector<OxaVec2>> UvSets; // one (u, v) per vertex per set
        std::vector<std::string> ColorSetNames;
        std::vector<SColorSet> ColorSets;
        uint32_t VertexIndex = 0;
};

// A texture written by the texture packing.
struct STreeGeometryTextureRecord
{
        int32_t MaterialID = -1;
        std::string Path;
        std::string Text;
        int32_t Width = 0;
        int32_t Height = 0;
};

// Stands in for the wind simulation of the export animation: answers which frames exist and the model-space
// positions of each. The geometry asks it, when one is set, instead of giving rest positions; tests script the
// frames of an animated export with it.
class CTreeGeometryFrameSource
{
    public:
        virtual ~CTreeGeometryFrameSource() = default;
        // Whether frame nFrame (from 0) exists; false ends the animation there.
        virtual bool HasFrame(int32_t nFrame) = 0;
        // The positions of frame nFrame: nMode 1 one per entry of the batch's PointIndices, nMode 2 one per point
        // of its Spine. The vector arrives sized and holding the rest positions.
        virtual void FillPositions(int32_t nFrame, int32_t nMode, const STreeGeometryBatch& batch,
                                   std::vector<OxaVec3>& vecPositions) = 0;
};

class CTreeGeometry
{
    public:
        // Keeps the model (may be null) and a copy of the settings, whose TransformScale becomes the export
        // scale (the scale times the unit conversion); builds AxisMatrix; sets up the three wind blocks.
        CTreeGeometry(CTreeModel* pModel, const SExportSettings& sSettings);
        ~CTreeGeometry();
        CTreeGeometry(const CTreeGeometry&) = delete;
        CTreeGeometry& operator=(const CTreeGeometry&) = delete;

        // Keeps a copy of the item under the current level of detail; an item covering fewer than three
        // indices is dropped. The copies keep their addresses for the geometry's lifetime.
        void AddSkinItem(const STreeGeometryItem& sItem);
        // Work on a contributor's own skin vertices that can wait until the pass's contributors have all added
        // themselves (a branch's bone words): RunDeferredVertexWork runs the tasks side by side, at the end of
        // each level-of-detail pass and before BuildBatches reads the vertices. A task touches only its own
        // skins, which no other task of the pass touches, so the result is the one of running them in order.
        void DeferVertexWork(std::function<void()> fnWork);
        void RunDeferredVertexWork();
        // Records (or refreshes, on a later level-of-detail pass) the bone under its ID.
        void RegisterSpine(const SBone& sBone, CNode* pNode);
        // Whether a node's contribution belongs in this geometry: always, unless only selected objects are
        // exported, in which case the node or its generator must be selected.
        bool IncludesNode(const CNode* pNode) const;
        // Packs the lightmap (geometry/ExportLayouts.md): one rectangle per item with a lightmap weight above 0,
        // sized by its surface area times the weight, each level of detail on its own in the square of the
        // resolution, one texel apart. The resolution is bounded to 16 ... 8192 and doubled while even one-texel
        // rectangles do not fit; it becomes LightmapResolution and is handed back.
        void PackRectanglesLightmap(int& nResolution);
        // The lightmap view's layout: three corners per triangle of the level-0 items with a rectangle, and the
        // object that owns each triangle (the item's node, else its scene object).
        void CollectLightmapLayout(std::vector<OxaVec2>& vecCorners, std::vector<OxaDisplayObject*>& vecOwners) const;
        // Lays the items of this geometry (and of the other geometries) out in the texture atlas
        // (geometry/ExportLayouts.md): one entry per unwrap key, its cell sized from the material's texture and
        // the entry's scale, "Atlas:Include" and the materials' handling choosing what goes in, V wrapping
        // giving full-height entries, one atlas per atlas name when separate atlases are allowed, UDIM tiles in
        // the UDIM layout; the user's adjustments by key are applied when given. Fills UnwrapEntries,
        // UnwrapPlacements, AtlasNames and MaterialResolutions, and with bLayoutOnly (a preview) the items'
        // PreviewCoords and RawCoords. Unless bLayoutOnly the atlas images are rendered (RenderUnwrapped, all
        // maps, at the unwrap settings' size) under AtlasImageName's names. nFlag selects the unwrap's variant
        // (0 for an export; 1, or a geometry with NodeTextures[0], renders node textures: see RenderUnwrapped).
        // Answers success: false when the images could not be rendered (no OpenGL context),
        // the layout then still filled in.
        bool UnwrapGeometry(const std::string& strFileName, const std::vector<CTreeGeometry*>& vecOthers, int nFlag,
                            bool bLayoutOnly, const std::map<std::string, SAtlasAdjustment>* pAdjustments);
        // Renders the atlas images of the layout (TreeGeometryRenders.cpp) with the application's OpenGL
        // context: per atlas name (and UDIM tile) one image of nSize square (bounded by the context's limits and
        // "Textures:Max resolution") under AtlasImageName's name, each entry's items drawn at their placements
        // with their material's colour map (its opacity in alpha), the transparent texels streaked from the
        // nearest opaque ones; bRenderAll adds the normal, gloss, specular and subsurface-colour maps as images
        // of their own ("_Normal" ... before the extension). While the process-wide baking flag is set the
        // render prints its canvas, each map's name and the streaking. nFlag 1 renders node textures: the default
        // atlas's images are named after the file itself ("band.png", "band_Normal.png" ...) and nSize gives way
        // to NodeTextureEdge. True with
        // bLayoutOnly or nothing laid out; false without a context (nothing written) or when an image cannot be
        // written.
        bool RenderUnwrapped(int nFlag, const std::string& strFileName, bool bLayoutOnly, bool bRenderAll, int nSize);
        // Writes every library material's maps that have a picture, with their adjustments and colours applied,
        // as PNG files "<material>_<map>.png" into the folder (scaled to the options' clamp size when they ask)
        // and points the model's library maps at them, the way a baked package uses them. Needs the
        // application's OpenGL context; false without one (nothing written) or when a file cannot be written.
        bool BakeMaterialTextures(const std::string& strFolder, const SPackageOptions& sOptions);
        // "Atlas:Include" as the layout applies it: an ordinary export that unwraps its UVs takes everything (2);
        // otherwise the setting, 0 (nothing), 1 (non-wrapping) or 2 (everything).
        int32_t EffectiveAtlasInclude() const;
        // The file name of an atlas image: beside the output file, its base name followed by "_Atlas" and, for
        // a named atlas, "_" and the atlas name, with the output file's extension (".tga" without one); the
        // atlas maker's default atlas is the output file itself. In the UDIM layout the unwrap settings put the
        // tile's number (1001 for nTile 0, "<UDIM>" for -1) before ".tif".
        std::string AtlasImageName(const std::string& strFileName, const std::string& strAtlas, int32_t nTile) const;

        // Decides the unwrap entry of an item from the unwrap settings (geometry/ExportLayouts.md): its key,
        // whether it is stacked on its material's cell or unwrapped into a cell of its own, and its scale.
        // bNodeTextures (node texture baking) gives every node's items an entry of their own; nPass leads the
        // key (0 for an export). The key finds the item's placement in UnwrapPlacements, which has none for an
        // item that was not laid out.
        void GetUnwrapEntry(SUnwrapItemEntry& sEntry, const STreeGeometryItem& item, bool bNodeTextures, bool bGame,
                            int32_t nPass) const;
        // The placement the exporters move an item's texture coordinates by: when the export unwraps (a game
        // export that includes an atlas, or an ordinary export with "Textures:Unwrap UVs"), the placement of
        // the item's unwrap entry; null otherwise and for an item that was not laid out.
        // bBlendSkin: the placement of the item's blend skin, which lies on its blend material's cell.
        const SUnwrapPlacement* FindUnwrapPlacement(const STreeGeometryItem& item, bool bBlendSkin = false) const;
        // Whether the export moves texture coordinates into an atlas: a game export that includes one, or an
        // ordinary export with "Textures:Unwrap UVs".
        bool ExportUnwraps() const;
        // Takes over the other geometry's atlas layout whole: its entries, placements, atlas names and chosen
        // material resolutions (the combined export lays one atlas out for all its trees).
        void CopyAtlasLayoutFrom(const CTreeGeometry& other);
        // Game formats pack each material's textures from its maps: every material laid out in a rendered atlas
        // (not the UDIM layout) takes the atlas images as its maps (colour with the opacity in its alpha,
        // normal, gloss, specular and subsurface colour; the atlas holds them with the material's adjustments
        // already applied), and its maps the atlas does not hold lose their pictures, so that the textures
        // its file names hold what its texture coordinates, moved into the atlas, point at.
        void UseAtlasImagesInMaterials();

        // The settings' scale times the unit conversion ratio; AxisMatrix holds the same factor.
        float ExportScale() const { return ExportSettings.TransformScale; }

        // Fills Materials (and MaterialsByName) and gives every item its export materials: the item's library
        // material, or with a table its entry there, copied under its ID. An item on a material group, on no
        // library material or on an ID the table lacks (warned once per ID) gets -1, a copy of "Default".
        void BuildMaterialTable(const std::map<int, CAssets::SMaterial>* pTable = nullptr);
        // Rebuilds MaterialsByName from Materials: export names, a taken name counted up ("_2", "_3" ...) in
        // ascending ID.
        void BuildMaterialNames();
        // Rebuilds the batch tree under RootBatch: one "LOD%d" batch per level of detail with items (only level
        // 0 when GroupingLod is 0), below it the batches of the Grouping: 2 (geometry type) and 4 (game
        // packing) one batch per kind with items in kind order, then the blend twins when IncludeVertexBlends
        // is 2; 0 (hierarchy), 1 (material) and 3 (generator) as BuildGroupedBatches says. Every batch lists
        // its leaf references (ListLeafReferences). Fills Bounds. Call BuildMaterialTable first.
        void BuildBatches();
        // Numbers the batch and its subtree with BatchCount (parents first), sets their bounds and relative
        // positions (AbsPosition less the parent's, vecParentAnchor) and remaps their vertices' ambient
        // occlusion by AOParams.
        void PreProcessBatchGeometryRecursive(STreeGeometryBatch& batch, const OxaVec3& vecParentAnchor,
                                              float fParentValue);
        // Counts the batches of the tree, the root included, into BatchCount.
        void CountBatches();
        // Packs the vertex colours of the batch and its children for the game engines: red, green, blue and
        // alpha become the sources that the settings' four channel codes name (0 zero, 1 one, 2 to 4 the
        // tree's red, green and blue, 5 the blend, 6 the ambient occlusion, 7 to 9 red, green and blue times
        // the ambient occlusion).
        void PackGameVertexColors(STreeGeometryBatch& batch);
        // Settles every export material's texture names (File) and flags, copies the textures beside the export
        // file (unless TextureSkipWriting) and writes the "Materials" element: into the writer when one is
        // given, else into a new side file at the path. bRebuildTable first refills the table from every
        // material of the library that is not a group. False when the side file cannot be written.
        bool WriteMaterialsFile(const std::string& strPath, const std::string& strExportFile,
                                OxaXMLFileWriter* pWriter = nullptr, bool bRebuildTable = false);

        // The export animation's frame sequence (TreeGeometryAnimation.cpp). The constructor sets FrameCount
        // (growth: the timeline's frames; wind: AnimationLength x AnimationFPS computed in double, truncated and
        // bounded; 1 otherwise). PrepareWindAnimation restarts the sequence from the first frame; with wind it
        // fills the three wind blocks from the model's wind object and warms them up for ten seconds, which gives
        // frame 0. BuildGeometry advances to
        // the next frame and answers whether that frame exists (false at once when nothing is animated): wind
        // steps 1 / AnimationFPS, growth grows the model to the frame and takes its vertices and their
        // GrowthVelocity. ComputeAnimation gives the model-space positions of the frame last built: nMode 1 one
        // per entry of the batch's PointIndices, nMode 2 one per point of its Spine; the rest positions without
        // wind, with it those of the wind deformation (TreeWindDeformation.h). pReference, when given, receives
        // the positions one wind step earlier (a copy without wind). A frame source, when set, decides the frames
        // and their positions instead (the reference of a wind frame after the first is its frame before). pUnused and afParams are the animation builder's and are not read.
        void PrepareWindAnimation();
        bool BuildGeometry();
        void ComputeAnimation(int32_t nMode, const STreeGeometryBatch& batch, int* pUnused, const float (&afParams)[12],
                              std::vector<OxaVec3>& vecPositions, std::vector<OxaVec3>* pReference = nullptr);
        // Whether each frame's positions follow from its wind alone (wind, no growth, no frame source): the frames
        // can then be computed apart from the sequence, several at a time.
        bool HasWindOnlyFrames() const;
        // With wind-only frames: restarts the sequence (PrepareWindAnimation), builds every frame and answers each
        // frame's wind, in order. The sequence is at its end afterwards, as after the last BuildGeometry.
        std::vector<STreeWindMotion> CollectWindMotions();
        // For nFrames winds of CollectWindMotions: the positions ComputeAnimation gives right after building each
        // of those frames, the batch's points (nMode 1) in vecPoints[f] and, with bSpine, its spine points (nMode
        // 2) in vecSpines[f]. fnFrameDone(f), when given, runs right after frame f on the thread that computed it
        // (it may turn that frame's positions into what the caller writes). The frames are computed on all
        // threads when the batch is large enough (frames x points above c_nWindFramesParallelWork).
        static constexpr int64_t c_nWindFramesParallelWork = 8192;
        void ComputeWindFrames(const STreeWindMotion* pMotions, int32_t nFrames, const STreeGeometryBatch& batch,
                               bool bSpine, std::vector<std::vector<OxaVec3>>& vecPoints,
                               std::vector<std::vector<OxaVec3>>& vecSpines,
                               const std::function<void(int32_t)>& fnFrameDone = {});
        // The frame source asked instead of the rest positions (not owned; null for none).
        void SetFrameSource(CTreeGeometryFrameSource* pSource) { m_pFrameSource = pSource; }

        // Packs the material's textures beside the export file into one record per texture slot; vecResult is
        // cleared first. nFlags 1 turns every uniform slot into a texture file. pSuffixes, when given, receives
        // the description's c_nPackedTextureSlots "Suffix" texts, slot i's at i (empty for a slot the description
        // does not define; empty as a whole when packing fails). False (and vecResult not to be used) when
        // packing fails or no packer is set.
        static constexpr size_t c_nPackedTextureSlots = 16;
        bool PackTextures(const CAssets::SMaterial& material, const std::string& strExportFile,
                          std::vector<SPackedTexture>& vecResult, int32_t nFlags = 0,
                          std::vector<std::string>* pSuffixes = nullptr);
        // PackTextures in two steps, for a caller that packs several materials: the packer may still be
        // writing one material's files while the next is drawn. Begin answers null when no packer is set;
        // Finish takes what PackTextures would have answered (false for null).
        std::unique_ptr<CPendingTexturePack> BeginPackTextures(const CAssets::SMaterial& material,
                                                               const std::string& strExportFile, int32_t nFlags = 0,
                                                               bool bSuffixes = false);
        static bool FinishPackTextures(CPendingTexturePack* pPending, std::vector<SPackedTexture>& vecResult,
                                       std::vector<std::string>* pSuffixes = nullptr);
        // Opens the game material side file (extension gvgmat) on the writer with its comment and begins its
        // "Materials" element: "Count", the materials a game file lists under GroupingLod (the billboard
        // material with the billboard level, the others unless only the billboard is kept), and "Packer", the
        // texture-packing name. False when the file cannot be created.
        bool WriteGameMaterialsHeader(OxaXMLFileWriter& writer, const std::string& strPath) const;
        // One "Material" element of the game side file: ID, Name, TwoSided, UserData, VertexOpacity,
        // FlipNormalsOnBackside, "Billboard" when bBillboard, and one "Map" per used packed slot with its Index
        // and its File or colour.
        void WriteGameMaterial(OxaXMLFileWriter& writer, const CAssets::SMaterial& material,
                               const std::vector<SPackedTexture>& vecPacked, bool bBillboard) const;
        // Appends the billboard level of detail and its material through the packer's billboard renderer;
        // true only when a level was appended (false without a packer, or when the renderer added none).
        bool AddBillboardLod(const std::string& strBaseName, const std::vector<int32_t>& vecChannels);
        // Whether a packer is set and can draw now (PackTextures and AddBillboardLod then may succeed).
        bool CanRender() const { return m_pTexturePacker != nullptr && m_pTexturePacker->CanRender(); }
        bool HasTexturePacker() const { return m_pTexturePacker != nullptr; }
        // The packer PackTextures and AddBillboardLod ask (not owned; null for none).
        void SetTexturePacker(CTreeGeometryTexturePacker* pPacker) { m_pTexturePacker = pPacker; }
        // From now on the PNG atlas images of a game export (RenderUnwrapped) stay in memory, where the texture
        // packing reads them, and their files are written in the background: FinishAtlasSaves waits for them.
        void HoldAtlasImages() { m_bHoldAtlasImages = true; }
        // Waits for the files of the held atlas images; false when one could not be written (named in an error).
        bool FinishAtlasSaves();
        // The atlas images held for the packing; null when none are.
        const CHeldAtlasImages* HeldAtlasImages() const { return m_pHeldAtlasImages.get(); }

        CTreeModel* Model = nullptr;
        SExportSettings ExportSettings;
        int32_t CurrentLod = 0;    // the level of detail contributions are filed under
        bool SelectedOnly = false; // only selected nodes and generators contribute
        // The model's wind type, the games type, the model's wind type.
        SWindConfig WindBlocks[3];

        std::vector<std::unique_ptr<STreeGeometryItem>> Items; // in submission order
        std::map<int32_t, STreeGeometrySpine> Spines;           // by bone ID
        std::vector<STreeGeometryCollision> CollisionObjects;

        // The export axes, handedness and scale: (x, y, z) becomes x * row 0 + y * row 1 + z * row 2.
        float AxisMatrix[3][3] = {};
        STreeGeometryBatch RootBatch; // its children are the levels of detail
        int32_t BatchCount = 0;
        int32_t FrameCount = 1;
        int32_t LightmapResolution = 0;
        // Ambient occlusion remap: brightness, contrast factor, minimum, maximum, ground value, ground z, ground
        // offset, ground range. These defaults leave every value as it is.
        float AOParams[8] = {0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f};
        std::vector<STreeGeometryTextureRecord> TextureRecords;
        OxaBox Bounds[2]; // the vertices of level of detail 0; all vertices
        // The export materials by ID; looking up an absent ID inserts a default record (empty name, ID -1).
        std::map<int32_t, CAssets::SMaterial> Materials;
        std::map<std::string, CAssets::SMaterial*> MaterialsByName; // export name -> entry of Materials

        // The atlas layout (UnwrapGeometry): the entries and where each put its coordinates, by key; the atlas
        // names (the empty name is the default atlas); per material ID the texture resolution chosen for it,
        // as the material's "Resolution" choice (1 the original size, 2 4096 ... 6 256).
        std::map<SUnwrapKey, SUnwrapEntry> UnwrapEntries;
        std::map<SUnwrapKey, SUnwrapPlacement> UnwrapPlacements;
        std::set<std::string> AtlasNames;
        std::map<int32_t, int32_t> MaterialResolutions;
        // The file name the atlas images were rendered under (UnwrapGeometry's), which the materials name; a
        // combined export renders one atlas for all its trees under a name of its own.
        std::string AtlasImageFile;
        // Set by the atlas maker: the rendered atlas images are named after the output file itself.
        bool AtlasMaker = false;
        // Node-texture baking (a node's own maps, rendered through the atlas machinery): [0] for one node or a
        // node list, [1] besides for a list. With [0] every node's items get an entry of their own and the
        // images are named after the chosen file itself; RenderSize is the pixel size the node asked for.
        bool NodeTextures[2] = {false, false};
        float RenderSize[2] = {0.0f, 0.0f};
        // The square edge node-texture images are rendered at: the larger side of RenderSize, rounded; the
        // fallback when RenderSize holds no usable size.
        int32_t NodeTextureEdge(int32_t nFallback) const;

    private:
        // The material an item's layout reads (unwrap scale, atlas handling, texture size): Materials' entry
        // for the ID without inserting one, else the model's library material; null for neither.
        const CAssets::SMaterial* FindLayoutMaterial(int32_t nMaterialId) const;
        // The atlas name of each material that has a placed entry in the layout (its first entry's).
        std::map<int32_t, std::string> AtlasOfLaidOutMaterials() const;
        // The key of the cell an item's blend skin lies on.
        static SUnwrapKey BlendSkinKey(const SUnwrapItemEntry& sEntry, const STreeGeometryItem& item);
        // Points the maps of every material laid out in the atlas at the atlas images (colour and opacity at the
        // atlas image, a textured normal map at its "_Normal" image), when the export unwraps and its layout has
        // placements (RenderUnwrapped wrote the images); other materials keep their own textures.
        void ApplyAtlasTextureNames(const std::string& strExportFile);
        // The batches below each level of detail for Grouping 0, 1 and 3. Material (1): one batch per export
        // material in ascending ID, named after it, each item's faces under its material and its blend skin
        // under its blend material. Generator (3): one batch per generator (a scene object's items under the
        // object) in the order of first use, named after it. Hierarchy (0): one batch per contributing node or
        // scene object (an item's Owner, else its SceneObject; items naming neither nor a NamingObject one batch
        // per kind), nested as the first item's ParentObject or else
        // the owner's parent node says (the nearest ancestor with a batch; the level itself without one), named
        // after the item's NamingObject or else the owner's generator; with GroupingHierarchyLevel k > 0 a batch
        // deeper than k (the trunk is 1) is merged into its ancestor at k. A node batch's Owner is its node,
        // its AbsPosition the node's position and its Spine the node's spine points. Names keep to the export
        // material name's characters and are unique among siblings ("_2", "_3" ...). With IncludeVertexBlends
        // 2 the blend skins go into "<name>_Blend" batches: beside the groups (material, generator) or as the
        // node batch's last child (hierarchy).
        void BuildGroupedBatches();
        // Lists the leaf references of the batch and its subtree: the front items (GroupIndex 0: a leaf is one
        // reference, whatever its back skin) of kinds 4 and 5 with a mesh (a library mesh, MeshID 1 or more, or
        // the built-in card mesh, -3), under their export material, in the batch's item order; none in blend
        // batches.
        static void ListLeafReferences(STreeGeometryBatch& batch);

        // The frames' helpers (TreeGeometryAnimation.cpp): the frame count of the settings; one wind step to a
        // frame; a growth frame's vertices; the geometry of the model grown to a frame.
        int32_t CountAnimationFrames() const;
        void StepAnimationWind(int32_t nFrame);
        void BuildGrowthFrame(int32_t nFrame);
        std::unique_ptr<STreeGeometryGrowthFrame> CollectGrowthFrame(int32_t nFrame);
        // The vertex each spine point of the batch follows in the wind (m_mapSpineWindVertices).
        const std::vector<int64_t>& FindCachedSpineWindVertices(const STreeGeometryBatch& batch);

        std::vector<std::function<void()>> m_vecDeferredWork;
        CTreeGeometryFrameSource* m_pFrameSource = nullptr;
        STreeWindMotion m_sWindMotion;         // the wind of the frame last built
        STreeWindMotion m_sPreviousWindMotion; // one wind step earlier
        int64_t m_nWarmUpSteps = 0;            // frame 0 is this step of the wind
        std::unique_ptr<STreeGeometryGrowthFrame> m_pNextGrowthFrame; // the growth frame after the last built
        int32_t m_nNextGrowthFrame = -1;
        CTreeGeometryTexturePacker* m_pTexturePacker = nullptr;
        bool m_bHoldAtlasImages = false;
        std::unique_ptr<CHeldAtlasImages> m_pHeldAtlasImages;
        int32_t m_nNextFrame = 0; // the frame BuildGeometry builds next
        int32_t m_nBuiltFrame = -1; // the frame last built; -1 before the first
        // Per batch, the vertex each spine point follows in the wind. Found once per animation rather than per
        // frame (the search looks at every vertex of the batch); kept only while no growth frame moves them.
        std::map<const STreeGeometryBatch*, std::vector<int64_t>> m_mapSpineWindVertices;
};

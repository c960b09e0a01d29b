#pragma once
// CTreeGeometry: the export geometry of one computed tree (batches, vertices, materials), built from the
// model and the export settings and handed to an exporter's Export.
//
// Collection: the model's geometry build sets the current level of detail and asks every node and force to
// add its skins as items (AddSkinItem); branch-like nodes register their bones (RegisterSpine); the collision
// objects are appended as they are. The geometry owns every item, bone record and collision record.
#include "ExportSettings.h"
#include "OxaVector.h"
#include "WindConfig.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CNode;
class CGenerator;
class CSkin;
class CSplineProperty;
class CTreeModel;
class OxaDisplayObject;
struct SBone;
struct SBranchSkinRecord;
struct SFrameVertex;
struct SNodePropertyValue;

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

// The name of a kind ("Branches", "SubDivBranches", ...), or an empty text for an unknown kind.
const char* GetTreeGeometryKindName(int32_t nKind);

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
        int32_t MaterialID = 0;
        int32_t MaskEntry = 0;
        bool WindGroup = false;

        CSkin* Skin = nullptr;
        int32_t IndexStart = -1; // triangle indices [IndexStart, IndexEnd)
        int32_t IndexEnd = -1;
        int32_t QuadIndexStart = -1;
        int32_t QuadIndexEnd = -1;
        int32_t VertexStart = -1;
        int32_t VertexEnd = -1;
        CSkin* BlendSkin = nullptr; // blends the item into its parent's surface
        int32_t BlendMaterialID = 0;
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

        // Filled by the unwrap: the coordinates shown in the atlas preview and the raw ones.
        std::vector<OxaVec2> PreviewCoords;
        std::vector<OxaVec2> RawCoords;

        // The number of triangle indices the item covers in its skin (0 without a skin).
        int32_t GetIndexCount() const;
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

class CTreeGeometry
{
    public:
        // Keeps the model (may be null) and a copy of the settings; sets up the three wind blocks.
        CTreeGeometry(CTreeModel* pModel, const SExportSettings& sSettings);
        ~CTreeGeometry();
        CTreeGeometry(const CTreeGeometry&) = delete;
        CTreeGeometry& operator=(const CTreeGeometry&) = delete;

        // Keeps a copy of the item under the current level of detail; an item covering fewer than three
        // indices is dropped. The copies keep their addresses for the geometry's lifetime.
        void AddSkinItem(const STreeGeometryItem& sItem);
        // Records (or refreshes, on a later level-of-detail pass) the bone under its ID.
        void RegisterSpine(const SBone& sBone, CNode* pNode);
        // Whether a node's contribution belongs in this geometry: always, unless only selected objects are
        // exported, in which case the node or its generator must be selected.
        bool IncludesNode(const CNode* pNode) const;
        // Packs the lightmap rectangles for the resolution, which it may change.
        void PackRectanglesLightmap(int& nResolution);

        CTreeModel* Model = nullptr;
        SExportSettings ExportSettings;
        int32_t CurrentLod = 0;    // the level of detail contributions are filed under
        bool SelectedOnly = false; // only selected nodes and generators contribute
        // The model's wind type, the games type, the model's wind type.
        SWindConfig WindBlocks[3];

        std::vector<std::unique_ptr<STreeGeometryItem>> Items; // in submission order
        std::map<int32_t, STreeGeometrySpine> Spines;           // by bone ID
        std::vector<STreeGeometryCollision> CollisionObjects;
};

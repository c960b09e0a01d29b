#pragma once
// Geometry records of mesh assets: the vertex, anchor and leaf-reference layouts that model files store byte
// for byte, the cut-out straightening curve, SMeshLod (one level of detail with its cut-out, ray-cast skin and
// ray caster) and SMeshInfo (a mesh's settings and its three levels).
#include "assets/UnsharedPtr.h"
#include "forces/RayCast.h"
#include "oxacommon/OxaBox.h"
#include "oxacommon/OxaVector.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

class CSkin;
struct OxaMatrix3;
struct SMeshInfo;
struct SMeshLod;

// One mesh vertex; stored byte for byte in model files, so its layout is fixed (148 bytes).
struct SMeshVertex
{
        OxaVec3 Position;
        OxaVec3 Normal;
        OxaVec3 Binormal;
        OxaVec3 Tangent;
        OxaVec2 TexCoord;
        OxaVec2 SecondTexCoord;
        OxaVec3 VertexColor{1.0f, 1.0f, 1.0f};
        OxaVec2 UnwrapTexCoord;
        float ExtraData[16] = {};
};
static_assert(sizeof(SMeshVertex) == 148, "mesh vertices are stored byte for byte");

// An anchor point on a mesh surface, made from a cut-out's anchors; stored byte for byte (40 bytes).
struct SMeshAnchor
{
        int32_t Triangle = 0;       // position in Indices of the first corner of its triangle
        float PivotDistance = 0.0f; // distance of the first point from the cut-out pivot, relative
        float FirstWeights[3] = {}; // barycentric weights of the first point
        float SecondWeights[3] = {};
        int32_t AnchorId = 0;
        bool Side = false;
};
static_assert(sizeof(SMeshAnchor) == 40, "mesh anchors are stored byte for byte");

// A point with a frame at which a leaf sits on a mesh level (84 bytes). As read, Position is a position; once
// attached to the surface it holds the barycentric weights of the triangle's three corners.
struct SMeshLeafReference
{
        int32_t Triangle = -1; // position in Indices of the first corner of its triangle; -1 none
        float Size = 0.0f;
        OxaVec3 Position;
        OxaVec3 AxisX;
        OxaVec3 AxisY;
        OxaVec3 AxisZ;
        int32_t MaterialSlot = 0;
        OxaVec3 TriangleNormal;
        OxaVec3 TriangleTangent;
};
static_assert(sizeof(SMeshLeafReference) == 84, "leaf references are stored byte for byte");

// The straightening curve of a cut-out, in texture space, stored whole (40 bytes): the four points the centre
// curve passes through (at its start, a quarter, three quarters and its end) and the band's width handle.
struct SCutoutStraighten
{
        OxaVec2 Points[4] = {{0.5f, 0.0f}, {0.5f, 0.25f}, {0.5f, 0.75f}, {0.5f, 1.0f}};
        // The width handle's u (Amount) and v (Offset): the band's half width is its distance from Points[0].
        // The names and bytes stay as older files have them; the default (1, 0) is a half width of 0.5.
        float Amount = 1.0f;
        float Offset = 0.0f;
};
static_assert(sizeof(SCutoutStraighten) == 40, "the straightening curve is stored byte for byte");

// Appends the triangles of the level's quads to Indices: each quad (q0, q1, q2, q3) gives (q0, q1, q3) and
// (q1, q2, q3), split along its diagonal q1-q3, each only when its three corners differ, so a triangle stored as
// (a, b, c, c) gives back (a, b, c). QuadIndices is left as it is.
void AppendQuadTriangles(SMeshLod& lod);

// Each vertex's distance from the origin over the largest one (all 0 when every vertex lies at the origin), and
// NearestVertex, the first vertex of the smallest distance (-1 without vertices). The distance cache stamp is
// left to the caller.
void ComputeVertexDistances(SMeshLod& lod);

// Release functions of what mesh records hold (the asset library calls them through the records).
void DeleteRayCastSkin(CSkin* pSkin);
// Frees combined geometry: ReleaseRayCastState, then the geometry itself.
void DeleteMeshInfo(SMeshInfo* pInfo);
// Ends the ray caster of each level and frees its ray-cast skin.
void ReleaseRayCastState(SMeshInfo& sInfo);

// The vertex count for which a level's distance cache was completed. Atomic because the node computation's
// threads test it without a lock; copies and moves carry the value with the cache they describe.
struct SDistanceCacheStamp
{
        static constexpr uint64_t c_uiNone = ~0ull;
        std::atomic<uint64_t> m_uiVertexCount{c_uiNone};

        SDistanceCacheStamp() = default;
        SDistanceCacheStamp(const SDistanceCacheStamp& other) noexcept : m_uiVertexCount(other.Load()) {}
        SDistanceCacheStamp& operator=(const SDistanceCacheStamp& other) noexcept
        {
            m_uiVertexCount.store(other.Load(), std::memory_order_release);
            return *this;
        }
        uint64_t Load() const { return m_uiVertexCount.load(std::memory_order_acquire); }
};

// One level of detail of a mesh: its geometry, then its cut-out (the outline and painted grids from which the
// cut-out editor builds a mesh). Copies start without a ray-cast skin and with their caster not started (a
// copy assigned over a level releases the skin it held); moves keep both. Destruction ends the ray caster but
// leaves the skin to the library.
struct SMeshLod
{
        static constexpr size_t c_nCutoutCells = 65536; // cells of the painted cut-out grids

        // Geometry.
        std::vector<SMeshVertex> Vertices;
        std::vector<int32_t> Indices;           // three corners per triangle
        std::vector<float> VertexDistances;     // per vertex, relative to the farthest one
        std::vector<int32_t> QuadIndices;       // four corners per quad
        std::vector<std::vector<float>> Layers; // per layer, one value per vertex
        std::string Filename;                   // text after the last '#' names a part of the file
        OxaBox Extents;                         // bounds of the stored (scaled) positions
        OxaBox OrigExtents;                     // bounds in file units after orientation
        float OrigScale = 1.0f;                 // size measure in file units
        bool Loaded = true;                     // read from its file and processed
        int32_t NearestVertex = -1;             // the vertex nearest the origin
        std::vector<SMeshAnchor> Anchors;
        std::vector<SMeshLeafReference> LeafReferences;
        SUnsharedPtr<CSkin, DeleteRayCastSkin> RayCastSkin; // skin copy for ray queries; none until needed
        CRayCast RayCast;

        // Cut-out.
        bool HasCutout = false;
        bool TwoSided = false;
        bool ImproveFolding = false;
        float Tessellation = 0.0f;
        float EdgeTessellation = 0.0f;
        int32_t CutoutStyle = 0;
        float Angle = 0.0f;
        float PivotX = 0.0f; // in straightened space
        float PivotY = 0.0f;
        std::vector<OxaVec2> Points;                    // the outline, in straightened space
        std::vector<bool> Mask;                         // one bit per grid cell; all set is a solid mask
        std::vector<OxaVec2> CutoutAnchors;             // two points per anchor
        std::vector<int32_t> AnchorIds;                 // one per anchor
        std::vector<int32_t> AnchorSides;               // one side code per anchor
        std::vector<uint32_t> Color;                    // painted colour per grid cell, red in the lowest byte
        std::vector<std::vector<uint8_t>> CutoutLayers; // per painted section, one byte per grid cell
        SCutoutStraighten Straighten;
        float SnapTolerance = 0.0f;

        // Vertex count of the last completed VertexDistances and NearestVertex (see CAssets::GetMeshInfo).
        SDistanceCacheStamp DistanceCacheStamp;

        // Gives the level the default cut-out unless it has one.
        void InitDefaultCutout();
};

// A mesh's settings and geometry; also used alone for combined geometry. Always three levels of detail.
struct SMeshInfo
{
        static constexpr size_t c_nLodCount = 3;

        float WindX = 0.0f; // the mesh axis that aligns with the wind direction
        float WindY = 0.0f;
        float WindZ = 0.0f;
        bool RippleDirectionIsNormal = false;
        float RippleDirX = 0.0f;
        float RippleDirY = 0.0f;
        float RippleDirZ = 0.0f;
        int32_t Flip = 0;   // mirror mode 0-7
        int32_t Orient = 6; // axis permutation 0-9; 6 keeps the axes
        int32_t SpineStyle = 0;
        int32_t PivotStyle = 0;
        std::string Name;
        float Weight = 1.0f;
        float CollisionScale = 1.0f;
        bool Unitized = false;     // each level is scaled by its own size instead of level 0's
        bool UnwrappedUVs = true;  // no loaded level has overlapping texture coordinates
        bool DraftIsSimple = true; // the draft level of detail uses a simple mesh
        float Scale = 1.0f;
        std::vector<SMeshLod> Lods = std::vector<SMeshLod>(c_nLodCount); // high, medium, low

        // Gives the level a ray-cast skin when it has none (a copy of its vertices and triangles, positions in the
        // level's own file units) and starts its ray caster on it for closest-point queries. One thread at a time
        // builds a skin or starts or ends a level's caster (shared with EndRayCasting).
        void PrepareForOctree(unsigned int uiLod);
        // Ends the level's ray caster when the level has a ray-cast skin; the skin stays.
        void EndRayCasting(unsigned int uiLod);
};

// Brings the level's leaf references into the mesh's orientation (matOrient, the orientation and mirror matrix
// of the loader), makes their frames orthonormal, sizes them by the level's scale factor and ties each one to the
// nearest point of the surface: its triangle, the barycentric weights in Position and the triangle's normal and
// tangent. Runs after the level's vertices were oriented and scaled; ends the ray caster it starts.
void AttachLeafReferences(SMeshInfo& sInfo, unsigned int uiLod, const OxaMatrix3& matOrient, float fScale);

static_assert(std::is_nothrow_move_constructible_v<SMeshLod>, "mesh levels move their caster when lists grow");
static_assert(std::is_nothrow_move_constructible_v<SMeshInfo>, "meshes move their levels when lists grow");

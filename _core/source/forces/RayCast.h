#pragma once
// CRayCast: ray and proximity queries against one generated mesh (a node's skin, a mesh asset's level of
// detail). Each caster holds one Embree scene with one triangle geometry whose vertex, index and attribute
// buffers are the skin's own arrays, so a hit can also return the skin's per-vertex attributes interpolated
// at the hit. Start and End run under one process-wide lock; casts and point queries take no lock and may
// run from any number of threads against a started caster.
#include "oxacommon/OxaVector.h"

#include <atomic>
#include <cstdint>
#include <vector>

class CSkin;
struct SSkinVertex;
struct SSkinVertexData;
struct RTCDeviceTy;
struct RTCSceneTy;
struct RTCGeometryTy;
struct RTCPointQueryFunctionArguments;

// What CRayCast::CastRay reports of a hit.
struct SRayCastHit
{
        OxaVec3 m_vecPoint;      // origin + t × direction
        OxaVec3 m_vecNormal;     // the geometric normal as the ray tracer reports it, not normalised
        uint32_t m_uiFirstIndex; // position of the hit triangle's first index in the skin's m_pIndices
        float m_fU;              // barycentric coordinates of the hit within that triangle
        float m_fV;
};

// The user record of a point query on a caster started in mode 1: receives the nearest point of the mesh.
// Fill it with the caster's skin and ids -1, and pass a query radius of the largest float.
struct SClosestPointQuery
{
        OxaVec3 m_vecPoint;        // the closest point found
        float m_fDistance = 0.0f;  // its distance from the query position
        int32_t m_nPrimId = -1;    // triangle of the closest point (its first index is 3 × the id); -1 for none
        int32_t m_nGeomId = -1;    // -1 for none
        const CSkin* m_pSkin = nullptr;
};

// The user record of a point query on a caster started in mode 2: collects every triangle within the radius.
// Pass the same centre and radius in the ray tracer's query.
struct SRadiusQuery
{
        int32_t m_nPrimId = -1; // the last accepted triangle
        int32_t m_nGeomId = -1;
        const CSkin* m_pSkin = nullptr;
        OxaVec3 m_vecCentre;
        float m_fRadius = 0.0f;
        int32_t m_nCount = 0;                       // accepted triangles
        std::vector<uint32_t>* m_pIndices = nullptr; // owned by the caller: the first index of each accepted triangle
};

// Point-query functions that CRayCast::Start attaches to its geometry (mode 1 and mode 2). The closest-point
// one shrinks the query radius to each nearer candidate; the radius one keeps triangles strictly nearer than
// the record's radius and leaves the query radius alone.
bool ClosestPointCallback(RTCPointQueryFunctionArguments* pArgs);
bool RadiusCollectCallback(RTCPointQueryFunctionArguments* pArgs);
// Runs a point query on the scene around vecPoint within fRadius; the scene's query functions read and write
// pUserRecord, through which the caller gets its answer.
// A point outside what the ray tracer takes (IsTraceablePoint) or a radius that is negative or no number runs
// no query and leaves the record as it is.
void RunScenePointQuery(RTCSceneTy* pScene, const OxaVec3& vecPoint, float fRadius, void* pUserRecord);

// The largest coordinate a ray or query may carry. The ray tracer asserts (and ends the program) on an origin
// or direction beyond about 1.8e18 or not finite, which a scale or offset from a file easily reaches; such a
// ray or query is refused before it is cast and answers "no hit".
constexpr float c_fTraceableCoordinateLimit = 1.0e18f;
bool IsTraceablePoint(const OxaVec3& vecPoint);
bool IsTraceableRay(const OxaVec3& vecOrigin, const OxaVec3& vecDirection);

class CRayCast
{
    public:
        static constexpr uint8_t c_ucStarted = 0x1;
        static constexpr uint8_t c_ucHoldsGeometry = 0x2;

        CRayCast() = default;
        // A copy never shares its source's scene: it is an unstarted caster on the same skin, in mode 0, that
        // its owner starts when it needs it. A move hands the scene over and leaves the source unstarted.
        CRayCast(const CRayCast& other) noexcept;
        CRayCast& operator=(const CRayCast& other) noexcept;
        CRayCast(CRayCast&& other) noexcept;
        CRayCast& operator=(CRayCast&& other) noexcept;
        virtual ~CRayCast();

        // Builds the scene on the skin in a point-query mode (0 rays only, 1 closest point, 2 triangles within a
        // radius). A started caster with the same mode is left alone, even when the skin differs: owners end
        // their casters when the mesh changes. Another mode ends the caster and builds it again. A null skin, a
        // skin without indices, a host without a device or a failure of the ray tracer leaves the caster started
        // without geometry.
        void Start(const CSkin* pSkin, int nMode);
        // Releases the scene; the skin and the mode stay.
        void End();
        // Casts one ray (the direction need not be unit length). On a hit fills the hit record, the position,
        // normal, binormal, tangent and base texture coordinates of the vertex and, when given, the vecAux1 pair
        // of the data record, all else left as the caller put it; on a miss writes nothing. A ray that is not
        // traceable (IsTraceableRay) misses.
        bool CastRay(const OxaVec3& vecOrigin, const OxaVec3& vecDirection, SRayCastHit& sHit, SSkinVertex& sVertex,
                     SSkinVertexData* pData) const;
        // The closest point of the mesh to vecPoint (no distance limit) and the index of its triangle, through a
        // mode-1 query; false unless the caster was started in mode 1 with geometry.
        bool FindClosestPoint(const OxaVec3& vecPoint, OxaVec3& vecClosest, uint32_t& uiTriangle) const;

        bool IsStarted() const { return (m_ucState.load(std::memory_order_acquire) & c_ucStarted) != 0; }
        bool IsReady() const
        {
            return (m_ucState.load(std::memory_order_acquire) & (c_ucStarted | c_ucHoldsGeometry)) ==
                   (c_ucStarted | c_ucHoldsGeometry);
        }
        // Scenes built since the process started (each Start that created a scene counts once).
        static uint32_t GetBuildCount() { return s_uiBuildCount.load(std::memory_order_relaxed); }

        // Read directly by point-query and ray users: check IsReady (or the started bit) before using the scene.
        RTCSceneTy* m_pScene = nullptr;
        RTCGeometryTy* m_pGeometry = nullptr; // only while the geometry is being set up, and without geometry
        const CSkin* m_pSkin = nullptr;       // not owned: the skin of the last Start
        // Point-query mode of the last build with geometry. Read without the lock by Start, so atomic.
        std::atomic<int32_t> m_nKind{0};
        std::atomic<uint8_t> m_ucState{0}; // written with release order once the scene is committed

    private:
        // Under the casters' lock: build on the skin, or release what a build left (the state is not touched).
        void BuildScene(const CSkin* pSkin, int nMode);
        void ReleaseHandles();

        static std::atomic<uint32_t> s_uiBuildCount;
};

#pragma once
// CForceObject: a force of a tree's scene that bends, steers, blocks or removes growth. Ten kinds act
// through a direction derived from the force's frame and position; the Geometry kind acts through queries
// against a mesh (a mesh asset, or the geometry of chosen generators). EvaluateForces gives one force's
// contribution at one growth point; the tree model refreshes the derived members (frame vectors, cached kind
// and source, attenuation bands, behaviours, source generators, ray-tracing scene) before a computation,
// during which OpenMP workers only read the force. Property reactions are lazy: PropertiesChanged leaves
// flags that the next draw or computation consumes.
#include "forces/ForceInstanceUserData.h"
#include "oxacommon/GrovanithBaseObject.h"
#include "oxacommon/OxaDisplayObject.h"
#include "oxacommon/OxaGuid.h"
#include "oxacommon/OxaMatrix.h"
#include "oxacommon/OxaVector.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CForceObject;
class CGenerator;
class CNode;
class CSplineProperty;
class CTreeBuffer;
class CTreeGeometry;
class CTreeModel;
class OxaMultiProperty;
struct GLUquadric;
struct RTCGeometryTy;
struct RTCPointQueryFunctionArguments;
struct RTCSceneTy;
struct SForceMeshLod;
struct SMeshInfo;
struct SObstructionContext;
struct SSkinVertex;

// One behaviour entry of a Geometry force: what the force does for the node curves that name it.
struct SForceBehavior
{
        int32_t m_nHiddenId = -1;
        std::string m_strName;
        int32_t m_eForceAction = 1;   // EForceAction: 0 Avoid, 1 Attract, 2 None
        int32_t m_eCollideAction = 1; // ECollideAction: 0 None, 1 Obstruct, 2 Prune, 3 Stop, 4 Destroy
};

// The user record of a point query against a force's scene (ForceMeshPointQuery). Start with the distance
// at the query radius; the ids stay -1 when nothing nearer was found.
struct SForcePointQuery
{
        OxaVec3 m_vecClosest;
        float m_fDistance = 0.0f;
        int32_t m_nPrimId = -1;
        int32_t m_nGeomId = -1;
        const CForceObject* m_pForce = nullptr;
        bool m_bWantExtraVector = false;
        OxaVec3 m_vecExtra; // the face normal of the closest triangle, when asked for
};

// One generator mesh inside a Generators-sourced Geometry force's scene, by its ray-tracing geometry id.
struct SForceGeneratorGeometry
{
        CNode* m_pNode = nullptr;
        CGenerator* m_pGenerator = nullptr;
        const SSkinVertex* m_pVertices = nullptr; // world space; borrowed from the node's vertex buffer
        const uint32_t* m_pIndices = nullptr;
        uint32_t m_uiIndexCount = 0;
        uint32_t m_uiVertexCount = 0;
        RTCGeometryTy* m_hGeometry = nullptr;
};

// A hidden Boolean row of one mesh collection of the asset library ("Mesh:Collections:<name>").
struct SForceCollectionRow
{
        int32_t m_nCollectionId = 0;
        OxaProperty* m_pRow = nullptr;
        int32_t m_nValue = 0;
};

// The transform of the mesh instance inside the force's scene; its base is the user data handed with it.
struct SForceInstance : SForceInstanceUserData
{
        OxaMatrix4 m_matTransform; // mesh-to-world with the mesh's uniform scale applied first
        OxaMatrix3 m_matFrame;     // rotation times the per-axis scale, for normals
        float m_fZScale = 1.0f;    // the z scale times the frame's last entry
};

class CForceObject : public OxaDisplayObject, public CGrovanithBaseObject
{
    public:
        // A selected force shows its selection point from Draw; no corner marks.
        void DrawSelection(int nFlags, int nPass, SViewState* pViewState) override {}
        enum EForceType : int
        {
            eForceDirection = 0,
            eForceMagnet = 1,
            eForceGnarl = 2,
            eForceTwist = 3,
            eForceCurl = 4,
            eForcePlanar = 5,
            eForceGeometry = 6,
            eForceReturn = 7,
            eForceSeasonLight = 8,
            eForceSeasonWind = 9,
            eForceKnockout = 10,
        };
        enum EForceAction : int
        {
            eForceActionAvoid = 0,
            eForceActionAttract = 1,
            eForceActionNone = 2,
        };
        enum ECollideAction : int
        {
            eCollideNone = 0,
            eCollideObstruct = 1,
            eCollidePrune = 2,
            eCollideStop = 3,
            eCollideDestroy = 4,
        };
        // "Mesh:Source" values.
        enum EMeshSource : int
        {
            eMeshSourceAsset = 0,
            eMeshSourceGenerators = 1,
        };
        // The children of one "Behavior:Actions" entry, in template order.
        enum EBehaviorChild : int
        {
            eBehaviorHiddenId = 0,
            eBehaviorName = 1,
            eBehaviorForce = 2,
            eBehaviorCollide = 3,
        };

        // A Direction force of strength 0.5, enabled, with attenuation "None", one behaviour entry and the
        // next colour of the force colour cycle.
        explicit CForceObject(CTreeModel* pModel);
        // Releases the GL objects, the ray-tracing objects and the mesh records.
        ~CForceObject() override;
        CForceObject(const CForceObject&) = delete;
        CForceObject& operator=(const CForceObject&) = delete;

        // Made unique among the model's forces before it is stored; always true.
        bool SetName(const std::string& strName) override;
        // Selecting leaves freehand edit mode for generator edit mode and shows a hidden force.
        void SetSelected(bool bSelected) override;
        SGuid GetClassGuid() const override;
        std::string GetClassName() const override { return "Force"; }
        // The "Extra" element of the model file: "fmv2" and the saved generator selection.
        void SaveXml(OxaXMLInterface& xml) override;
        void LoadXml(OxaXMLInterface& xml) override;
        void PropertiesChanged() override;
        void OnPropertyAction(OxaProperty* pProperty) override;
        bool IsActionProperty(OxaProperty* pProperty) override;
        bool IsPropertyVisible(OxaProperty* pProperty) override;
        void UpdateChildren(bool bFromParent) override;
        // False only for a Geometry force whose geometry comes from generators.
        bool HasLocalMatrix() override;
        bool IsModelObject() override;
        bool IsSceneObject() override { return true; }
        // Scales the four attenuation distances and the translation; a Geometry force also its uniform scale.
        virtual void Scale(float fFactor);
        // A visible Geometry force included in the model adds its mesh of the geometry's current level.
        virtual void AddToGeometry(CTreeGeometry& geometry);

        // A Geometry force whose mesh is part of the tree's geometry ("Mesh:Include in model").
        bool IsGeometryInModel();
        // The force in the view. First pass: the kind's model and indicator model scaled with the handle size
        // (a Geometry force: its mesh, solid when included with a material, and its outline), the distance bands
        // and the selection point. Second pass: the translucent mesh of a Geometry force not drawn solid. A
        // shadow render holds only Geometry meshes; an image or beauty render only those included in the model.
        void Draw(int nFlags, int nPass, SViewState* pViewState, bool bFlag) override;
        // The model and indicator files of a kind under the application folder ("/../app_data/Force Models/...");
        // a Geometry force has no model file (empty).
        static void GetDisplayModelFiles(int nKind, std::string& strModel, std::string& strIndicator);
        // The world size of a handle at the force's origin: the world length of the view's handle size in
        // pixels there; 0 when the view cannot tell its pixel size.
        float GetHandleSize(const SViewState& sView);
        // Mode 0: the indicator colour ("Force:Color", yellow when selected). Mode 1: the model colour and its
        // material (grey when disabled, yellow when selected, brighter than white when highlighted).
        void ApplyDrawColor(int nMode);
        // The mesh of a Geometry force made of a mesh asset at the model's level: solid with its material when
        // included in the model (grey with black edges while an image renders; under the view's cursor depth
        // probe it records itself as the object under the cursor), the outline of a hovered or selected force,
        // and its edges.
        void DrawMesh(SViewState& sView);
        // One level's buffer in a flat colour through the mesh shader, with polygon offset; nothing for a level
        // without a record or buffer. DrawMeshLodEdges draws its triangle edges instead.
        void DrawMeshLod(int nLod, const OxaMatrix4& matObject, const float* pafColor);
        void DrawMeshLodEdges(int nLod, const OxaMatrix4& matObject, const float* pafColor);
        // The distance bands: for a Geometry force the cached normal lines; for the other kinds circles in the view plane
        // around the origin, white for the attenuation band and orange for the align band (the near circle left
        // out for a Hard type). Nothing in the beauty render.
        void DrawAttenuationIndicator(const SViewState& sView);
        // The Geometry force's indicator: from every triangle of its source meshes a white line along the normal
        // to the near distance fading out to the far one, and an orange one for the align band.
        void CompileGeometryIndicator();
        // A yellow point of size 3 at the force's origin.
        void DrawSelectionPoint(const SViewState& sView);
        // Line-loop points of an attenuation circle of radius r: 20 per unit, at most 400, 24 when fewer than 25.
        static int GetCircleSegments(float fRadius);

        // The clamped "Force:Type", "Force:Strength" and "Force:Enabled".
        int GetKind();
        float GetStrength();
        bool IsEnabled();

        // Fills vecOut with the behaviour entries of a Geometry force (empty for every other kind).
        void GetBehaviors(std::vector<SForceBehavior>& vecOut);
        // Appends the generators whose geometry forms this Geometry force (set order); does not clear.
        void GetSelectedGenerators(std::vector<CGenerator*>& vecOut) const;
        // Gives every behaviour entry without an id the next id and a default name; true when one changed.
        bool AssignBehaviorIds();
        // The distance falloff shared by all kinds: the align set ("Attenuation:Align:Type" with its band)
        // or the plain set. With attenuation "None" the factor is 1, or 0 when bZeroWhenNone.
        float ComputeAttenuation(bool bAlign, bool bZeroWhenNone, float fDistance);

        // Inside test of a Geometry force's mesh: true for a force that never excludes anything (not a Geometry
        // force, or one made of generators), false without a mesh or scene, else the parity of the crossings
        // of a ray along +X.
        bool IsInside(const OxaVec3& vecPoint);
        // The crossings of the ray from vecPoint along +X with the scene, stopping at a repeated triangle; -1
        // when the count was cut off (a degenerate mesh), which counts as outside.
        int CountParityCrossings(const OxaVec3& vecPoint) const;
        // The nearest point of the scene to vecPoint within fRadius; false without a scene or a point there.
        bool QueryNearestPoint(const OxaVec3& vecPoint, float fRadius, SForcePointQuery& sResult,
                               bool bWantExtraVector) const;

        // Collision and mesh queries, safe on many threads against the committed scene. TestBlockingHit: 3
        // when the step from P along V of length fStep meets the mesh, or the ray meets it within fClearance,
        // or the step's end lies within fClearance of it; else 0.
        int TestBlockingHit(const OxaVec3& vecPoint, const OxaVec3& vecDirection, float fStep, float fClearance) const;
        // Whether P lies behind the mesh (or, two-sided, faces it) within fLimit along V, or within fRadius of
        // it. The ray's hit point is written to pHit whenever the ray meets the mesh.
        bool QueryMeshDistance(const OxaVec3& vecPoint, const OxaVec3& vecDirection, bool bTwoSided, OxaVec3* pHit,
                               float fLimit, float fRadius) const;
        // A ray against the bound mesh asset through its own caster; world hit point, the mesh normal carried
        // into world space (not renormalised) and the world distance.
        bool CastRay(const OxaVec3& vecPoint, const OxaVec3& vecDirection, OxaVec3& vecHit, OxaVec3& vecNormal,
                     float& fDistance) const;
        // The mesh levels of a Geometry force included in the model or occluding, for ambient occlusion;
        // appends to the four lists in step.
        void CollectOccluderMeshes(std::vector<CTreeBuffer*>& vecBuffers, std::vector<int>& vecMaterials,
                                   std::vector<bool>& vecFlags, std::vector<OxaMatrix4>& vecMatrices);
        // A computed node of a source generator adds its skins to the scene (shared in place, not copied).
        // Runs on the thread that drives the computation, between the parallel batches.
        void AddNodeGeometry(CNode* pNode);
        // Detaches and releases the geometries shared from pNode's skins: call before the node is deleted or
        // its skins are rebuilt, else the scene reads freed memory.
        void ReleaseNodeGeometry(const CNode* pNode);
        // Detaches and releases every generator geometry and forgets which generators delivered (before the
        // next computation).
        void ReleaseGeneratorGeometries();
        // Releases the mesh instance and both scenes (and the generator geometries inside the scene); the
        // next computation builds them again.
        void ReleaseRayTracingObjects();

        // The Geometry force's mesh: one record per level of detail (built without GL; only the upload of
        // the buffers needs a current context), the binding of the mesh asset (returns the z scale of the
        // force's matrix) and the ray-tracing scene with the mesh instance.
        void BuildMeshLods();
        float BindMeshAsset();
        void BuildRayTracingScene();

        // Restarts the force colour cycle (tests only).
        static void ResetColorCycle();

        GLUquadric* m_pQuadric = nullptr;
        CTreeModel* m_pModel;
        bool m_bReloadDisplayModels = false; // the kind's display models are reloaded at the next draw
        bool m_bRebuildMeshLods = true;      // the mesh level records are rebuilt before their next use
        bool m_bConstructed = false;
        bool m_bNewBehaviorFormat = true;         // false for a force read from a file of the older format
        bool m_bLegacyBehaviorsConverted = false; // the older actions became the first behaviour entry
        // Derived state, refreshed by the model before each computation.
        OxaVec3 m_vecDirection = OxaVec3(0.0f, 0.0f, -1.0f); // unit: the negated local Z axis of the matrix
        OxaVec3 m_vecAxis = OxaVec3(-1.0f, 0.0f, 0.0f);      // unit: the negated local X axis
        OxaVec3 m_vecPosition;                               // the translation of the matrix

        OxaProperty* m_pType = nullptr;
        OxaProperty* m_pColor = nullptr;
        OxaProperty* m_pForceStrength = nullptr;
        OxaProperty* m_pAlignStrength = nullptr;
        OxaProperty* m_pAnimStart = nullptr;
        OxaProperty* m_pAnimDuration = nullptr;
        CSplineProperty* m_pAnimationProfile = nullptr; // the strength over the animation frames
        CSplineProperty* m_pGrowthLifetime = nullptr;   // the strength over a node's lifetime (0 at its start)
        OxaProperty* m_pEnabled = nullptr;
        OxaProperty* m_pAttenuationType = nullptr;
        OxaProperty* m_pAttenuationFalloff = nullptr;
        OxaProperty* m_pAttenuationDistance = nullptr;
        OxaProperty* m_pAttenuationIndicator = nullptr;
        OxaProperty* m_pAlignType = nullptr;
        OxaProperty* m_pAlignFalloff = nullptr;
        OxaProperty* m_pAlignDistance = nullptr;
        OxaProperty* m_pIncludeContainers = nullptr;
        OxaProperty* m_pExcludeContainers = nullptr;
        OxaProperty* m_pMeshSource = nullptr;
        OxaProperty* m_pMesh = nullptr;
        OxaProperty* m_pMeshForceAction = nullptr;   // older files: the first entry's Force
        OxaProperty* m_pMeshCollideAction = nullptr; // older files: the first entry's Collide
        OxaProperty* m_pMeshColor = nullptr;
        OxaProperty* m_pMeshMaterial = nullptr;
        OxaProperty* m_pIncludeInModel = nullptr;
        OxaProperty* m_pAmbientOccluder = nullptr;
        CSplineProperty* m_pMeshLod = nullptr;
        OxaProperty* m_pMaxIterations = nullptr;
        OxaProperty* m_pMaxAngle = nullptr;
        OxaProperty* m_pGiveUpAction = nullptr;
        OxaProperty* m_pMeshKeepAction = nullptr; // older files; never read
        OxaProperty* m_pLightmapScale = nullptr;
        OxaProperty* m_pIndicatorScale = nullptr;
        OxaProperty* m_pObstructionDistance = nullptr;
        OxaProperty* m_pSelectGenerators = nullptr;
        OxaMultiProperty* m_pBehaviors = nullptr; // "Behavior:Actions"; null when the container refused it
        OxaProperty* m_pDebug = nullptr;
        OxaProperty* m_pNormalsProjection = nullptr;

        OxaBox m_boxMesh;  // level 0 of the mesh records, also the force's local bounding box
        OxaBox m_boxModel; // the kind's display model
        uint32_t m_nIndicatorList = 0;
        bool m_bIndicatorDirty = true;
        bool m_bMeshBindingDirty = true;
        bool m_bUniformScale = true;
        std::vector<std::unique_ptr<SForceMeshLod>> m_vecMeshLods;
        float m_fNear = 0.0f;
        float m_fFar = 0.0f;
        float m_fAlignNear = 0.0f;
        float m_fAlignFar = 0.0f;
        int m_nType = eForceDirection;
        int m_nSource = eMeshSourceAsset;
        bool m_bHighlighted = false;
        SMeshInfo* m_pBoundMesh = nullptr;
        OxaMatrix4 m_matMeshInverse; // world-to-mesh, for points
        OxaMatrix3 m_matMeshInverse3; // world-to-mesh, for directions
        OxaMatrix4 m_matMesh;         // mesh-to-world, for points
        OxaMatrix3 m_matMesh3;        // mesh-to-world, for normals
        float m_fDrawScale = 1.0f;
        int32_t m_nLodCount = 1; // the model's LOD count the mesh records are built for
        uint32_t m_nDisplayModel = 0;
        uint32_t m_nIndicatorModel = 0;
        std::vector<SForceBehavior> m_vecBehaviors;
        std::vector<SForceCollectionRow> m_vecCollectionRows;
        // Signed: the start frame has no range, and a negative start must not become a huge frame.
        int32_t m_nAnimStart = 0;
        uint32_t m_nAnimDuration = 300;
        std::vector<CForceObject*> m_vecIncludeContainers;
        std::vector<CForceObject*> m_vecExcludeContainers;
        bool m_bHasIncludeContainers = false;
        bool m_bHasExcludeContainers = false;
        // The force's scene: the mesh instance (source "Mesh asset") or the generators' geometries. It holds
        // one instance level; it is never instanced inside another scene (a scene gathering forces instances
        // m_pMeshScene with m_matInstance instead).
        RTCSceneTy* m_pScene = nullptr;
        RTCSceneTy* m_pMeshScene = nullptr;
        RTCGeometryTy* m_hMeshInstance = nullptr;
        const SMeshInfo* m_pSceneMesh = nullptr; // the mesh record m_pMeshScene was built from
        int32_t m_nMeshId = -1;                  // geometry id of the mesh inside m_pMeshScene; -1 for none
        SForceInstance m_matInstance;
        bool m_bRebuildScene = true;
        // Whether every source generator has delivered its geometry in the current computation.
        bool m_bAllSourcesPresent = false;
        std::set<CGenerator*> m_setSourceGenerators;
        std::set<CGenerator*> m_setDeliveredGenerators;
        std::map<uint32_t, SForceGeneratorGeometry> m_mapGeneratorGeometries;
        std::set<SGuid, SGuidByteLess> m_setSourceGeneratorGuids;

    private:
        // The kind, the source and the mesh the scene was built from: level 0's arrays as they were then, so
        // that a reloaded asset rebuilds the scene instead of leaving it on freed memory.
        struct SSceneMeshStamp
        {
                const void* m_pVertices = nullptr;
                const void* m_pIndices = nullptr;
                size_t m_nVertices = 0;
                size_t m_nIndices = 0;
        };
        void MakeBehaviorNameUnique(int nEntry);
        void RefreshInstanceTransform();
        SSceneMeshStamp m_sSceneMeshStamp;
        uint32_t m_uiInstanceId = 0; // of m_hMeshInstance inside m_pScene
};

// Appends to vecOut, in the model's force order, every Geometry force other than pSelf whose name contains
// one of the blank-separated words (case-sensitive); each force at most once. vecOut is not cleared.
void FindGeometryForcesByName(const CTreeModel* pModel, const std::string& strWords,
                              std::vector<CForceObject*>& vecOut, const CForceObject* pSelf);

// The point-query callback of a force's mesh and generator geometries; the user pointer is an
// SForcePointQuery. True when it found a nearer point (the query radius then shrinks to it).
bool ForceMeshPointQuery(RTCPointQueryFunctionArguments* pArgs);

// The contribution of one force at the growth point vecPoint, written to vecOut (zero when the force does
// nothing here). bAlign: the node aligns its orientation (align attenuation, no "Force:Strength" factor,
// except for Avoid, which takes it the other way round). nAxis: the axis of matFrame that is the growth
// direction. vecReference and matReference: the point Season light aims from and the frame that carries the
// Twist direction. vecReturn: Return's target and Knockout's test direction; vecSide: the side reference of
// an attracting Geometry force in align mode. For Knockout the first component of vecOut is 1 when the point
// is knocked out. nBehavior indexes a Geometry force's behaviour entries.
void EvaluateForces(CForceObject* pForce, bool bAlign, int nAxis, const OxaVec3& vecReference,
                    const OxaMatrix3& matReference, const OxaVec3& vecPoint, float fStrength,
                    const OxaMatrix3& matFrame, const OxaVec3& vecReturn, const OxaVec3& vecSide, OxaVec3& vecOut,
                    int nBehavior);

// The collision answer (ECollideAction: 0, 2 pruned, 3 stopped, 4 destroyed) of behaviour entry nBehavior of
// a Geometry force for the step from P along V of length fStep with clearance fClearance. The flags are only
// ever set: bCollided when the step met the mesh, bHandled when the entry deals with collisions.
int TestCollision(CForceObject* pForce, const OxaVec3& vecPoint, const OxaVec3& vecDirection, int nBehavior,
                  bool& bCollided, bool& bHandled, float fStep, float fClearance);

#pragma once
// CFbxSceneReader: turns the records of an FBX file into a scene.
//
// - Objects by id with their names and classes: Model (FbxNode); NodeAttribute Null, LimbNode/Limb/Root/Effector
//   (FbxSkeleton), Camera, CameraSwitcher; Geometry Mesh and Shape; Material (phong, else lambert); Deformer Skin,
//   Cluster, BlendShape, BlendShapeChannel, VertexCacheDeformer; Cache; AnimationStack, AnimationLayer,
//   AnimationCurveNode, AnimationCurve. Other records are passed over.
// - Every Properties70 entry becomes a property of its object, over the Definitions' template of the object's
//   class; template values are not marked set, so a scene written again writes only the file's own values.
// - "OO" connections in file order: nodes under nodes (id 0 is the root; a second parent, or one that would make
//   a node its own ancestor, is refused), a node's first attribute, its materials in order, deformers on
//   geometry, clusters on skins and link nodes on clusters, channels on blend shapes and shapes on channels,
//   caches on cache deformers, layers on stacks and curve nodes on layers; every one is also a source connection.
//   "OP" connections put the source on the destination's property (curve node -> property, curve -> channel,
//   texture -> material colour, target node -> "LookAtProperty"). Connections naming unknown ids are ignored.
// - Meshes: control points; polygons from PolygonVertexIndex (a negative value -(i + 1) ends a polygon; a polygon
//   with a corner outside the control points is dropped); normal, binormal, tangent, UV, colour and material
//   elements, by polygon vertex, control point ("ByVertice"), polygon or all same, direct or index to direct,
//   each placed on the layer its "Layer" record names. An element whose counts do not match its mapping, or
//   whose index array points past its values, is left out.
// - Shapes: the sparse "Indexes" and "Vertices" (offsets from the base mesh, as Blender writes them) become a
//   full control-point array: the base mesh's points, moved where the shape moves them. Indices past the base's
//   points are ignored, and so are cluster indices past the mesh's points.
// - Clusters: Indexes and Weights, Transform (mesh x link^-1, turned back into the mesh's bind matrix),
//   TransformLink, TransformAssociateModel, Mode ("Normalize", "Additive", "Total1"); the associate node is the one
//   connected to the cluster's "AssociateModel".
// - Global settings: the axes and their signs, UnitScaleFactor (recorded, never applied), TimeMode and
//   CustomFrameRate, TimeSpanStart/Stop, DefaultCamera; the Takes' spans by name.
#include "fbx/FbxRecordReader.h"

#include <map>
#include <set>
#include <string>
#include <vector>

class FbxCluster;
class FbxMesh;
class FbxNode;
class FbxObject;
class FbxScene;
class FbxShape;
class FbxSkin;
struct SFbxPropertySlot;

class CFbxSceneReader
{
    public:
        CFbxSceneReader(const std::vector<SFbxRecord>& aRecords, FbxScene& scene, const std::string& strBaseFolder,
                        std::vector<std::string>& aWarnings);
        // False (with the reason) only when the file cannot make a scene at all.
        bool Read(std::string& strError);

    private:
        struct SSparseShape
        {
                std::vector<int64_t> aIndices;
                std::vector<double> aOffsets;
        };
        struct SClusterPoints
        {
                std::vector<int64_t> aIndices;
                std::vector<double> aWeights;
        };

        void ReadTemplates();
        void ReadGlobalSettings();
        void ReadTakes();
        void ReadObjects();
        FbxObject* MakeObject(const SFbxRecord& record, const std::string& strName, std::string& strTemplate);
        void ReadProperties(FbxObject& object, const SFbxRecord& record, const std::string& strTemplate);
        void ReadConnections();
        void ConnectObjects(FbxObject* pSource, FbxObject* pDestination);
        void Finish();
        void CheckInheritTypes();

        // Object contents (FbxSceneReader.cpp).
        void ReadSkin(FbxSkin& skin, const SFbxRecord& record);
        void ReadCluster(FbxCluster& cluster, const SFbxRecord& record);
        void ReadCurve(FbxObject& curve, const SFbxRecord& record);
        // Geometry (FbxMeshReader.cpp).
        void ReadMesh(FbxMesh& mesh, const SFbxRecord& record);
        void ReadShape(FbxShape& shape, const SFbxRecord& record);
        void ExpandShapes();

        void Warn(const std::string& strText);
        static std::string Describe(const SFbxRecord& record);

        const std::vector<SFbxRecord>& m_aRecords;
        FbxScene& m_Scene;
        std::string m_strBaseFolder;
        std::vector<std::string>& m_aWarnings;
        std::map<int64_t, FbxObject*> m_mapObjects;
        std::map<std::string, std::map<std::string, const SFbxRecord*>>
            m_mapTemplates; // object type -> class -> template
        // Objects in the order they were made (their ids count up), not by address: what is read and warned
        // about comes out the same on every read of the same file.
        struct SInCreationOrder
        {
                template <class OBJECT> bool operator()(const OBJECT* a, const OBJECT* b) const
                {
                    return a->GetUniqueID() < b->GetUniqueID();
                }
        };
        std::map<FbxShape*, SSparseShape, SInCreationOrder> m_mapShapes;
        std::map<FbxCluster*, SClusterPoints, SInCreationOrder> m_mapClusters;
        std::map<FbxSkin*, SClusterPoints, SInCreationOrder> m_mapBlendPoints;
        std::map<const FbxObject*, std::vector<double>, SInCreationOrder> m_mapFullWeights; // channels
        std::set<std::string> m_setWarned;
        std::set<int64_t> m_setPassedOver; // ids of objects of classes that are not read
        int m_nUnknownConnections = 0;
};

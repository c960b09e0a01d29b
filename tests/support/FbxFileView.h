#pragma once
// CFbxFileView: an FBX file read with the layer's record reader, seen as the exporters' tests look at it: objects
// by name, the model tree through the connections, local translations, mesh points in the world, and the
// weights of the skin clusters linked to a node.
#include "fbx/FbxRecordReader.h"

#include <array>
#include <map>
#include <string>
#include <vector>

class CFbxFileView
{
    public:
        using Vec3 = std::array<double, 3>;

        // Reads the file; false (the reason in GetError) when the reader refuses it.
        bool Read(const std::string& strPath);
        const std::string& GetError() const { return m_reader.GetError(); }
        const CFbxRecordReader& Reader() const { return m_reader; }

        // The first object of that name (and record type: "Model", "Geometry", "NodeAttribute", "Material", ...).
        const SFbxRecord* Object(const std::string& strName, const std::string& strType = "") const;
        // Every object of a record type, optionally of a sub-class (the third property: "Mesh", "Cluster", ...), in
        // file order.
        std::vector<const SFbxRecord*> Objects(const std::string& strType, const std::string& strClass = "") const;
        static int64_t Id(const SFbxRecord* pRecord) { return pRecord ? pRecord->aProperties[0].nInt : -1; }
        static std::string Name(const SFbxRecord* pRecord);
        static std::string Class(const SFbxRecord* pRecord); // the third property
        // The objects connected to this one (it is their destination) and the ones it is connected to, by OO links.
        std::vector<const SFbxRecord*> Sources(const SFbxRecord* pRecord, const std::string& strType = "") const;
        std::vector<const SFbxRecord*> Destinations(const SFbxRecord* pRecord, const std::string& strType = "") const;
        // The name of the model a model hangs under; "" under the scene root; "?" when the model is missing.
        std::string ParentName(const std::string& strModel) const;
        // The names of the models under a model ("" for the scene root), in connection order.
        std::vector<std::string> ChildNames(const std::string& strModel) const;
        // A Vector3 property of an object's Properties70 ("Lcl Translation", ...), or the fallback when not written.
        static Vec3 Vector(const SFbxRecord* pRecord, const std::string& strName, const Vec3& vecFallback = {0, 0, 0});
        // The values of a child record's first property (an array, or one number).
        static std::vector<double> Doubles(const SFbxRecord* pRecord, const std::string& strChild);
        static std::vector<int64_t> Ints(const SFbxRecord* pRecord, const std::string& strChild);
        // Control points of a mesh or curve geometry (w dropped for curves).
        std::vector<Vec3> ControlPoints(const std::string& strGeometry) const;
        // A mesh's control points moved by the translations of its node and the node's ancestors.
        std::vector<Vec3> WorldPoints(const std::string& strMesh) const;
        // The polygons of a mesh as control point lists.
        std::vector<std::vector<int>> Polygons(const std::string& strMesh) const;
        // The layer element of that record name ("LayerElementUV", ...) and Name of a geometry.
        const SFbxRecord* LayerElement(const std::string& strGeometry, const std::string& strRecord,
                                       const std::string& strElementName) const;
        // Control point -> weight of the cluster of the mesh's skin linked to the node; empty without one.
        std::map<int, double> ClusterWeights(const std::string& strMesh, const std::string& strLink) const;
        // The names of the nodes the mesh's clusters link to, in cluster order.
        std::vector<std::string> ClusterLinks(const std::string& strMesh) const;

    private:
        CFbxRecordReader m_reader;
        std::map<int64_t, const SFbxRecord*> m_mapObjects;
        std::vector<SFbxConnection> m_vecConnections;
};

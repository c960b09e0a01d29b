/*
 * Loads an FBX file and answers tests' questions about its objects, hierarchy, geometry and skin
 * weights. Read fills the object map and the connection list from m_reader; Sources and
 * Destinations follow those connections by ID, and the parent, world position and cluster queries
 * are built on them. Geometry numbers come from an object's child records through Doubles and
 * Ints. Records are handed out as pointers into what was read, so don't keep them across another
 * Read.
 */
#include "FbxFileView.h"

bool CFbxFileView::Read(const std::string& strPath)
{
    // Emptied before reading, so that after a failure the connection queries don't answer from the
    // previous file.
    m_mapObjects.clear();
    m_vecConnections.clear();
    if (!m_reader.ReadFile(strPath))
        return false;
    m_mapObjects = m_reader.Objects();
    m_vecConnections = m_reader.Connections();
    return true;
}

const SFbxRecord* CFbxFileView::Object(const std::string& strName, const std::string& strType) const
{
    return m_reader.FindObject(strName, strType);
}

// Results keep the order of the file. An empty strClass accepts objects of every class.
std::vector<const SFbxRecord*> CFbxFileView::Objects(const std::string& strType, const std::string& strClass) const
{
    std::vector<const SFbxRecord*> vecFound;
    if (const SFbxRecord* pObjects = m_reader.Find("Objects"))
        for (const SFbxRecord& object : pObjects->aChildren)
            if (object.strName == strType && (strClass.empty() || Class(&object) == strClass))
                vecFound.push_back(&object);
    return vecFound;
}

// The name is the second property of an object record and the class the third; a null or shorter
// record gives an empty string.
std::string CFbxFileView::Name(const SFbxRecord* pRecord)
{
    return pRecord && pRecord->aProperties.size() > 1 ? pRecord->aProperties[1].ObjectName() : std::string();
}

std::string CFbxFileView::Class(const SFbxRecord* pRecord)
{
    return pRecord && pRecord->aProperties.size() > 2 ? pRecord->aProperties[2].strBytes : std::string();
}

// A connection runs from source to destination, that is from child to parent: a mesh's geometry is
// a source of its model. Only object-to-object ("OO") links count, and ends that are not in the
// object map are skipped. An empty strType accepts every record type.
std::vector<const SFbxRecord*> CFbxFileView::Sources(const SFbxRecord* pRecord, const std::string& strType) const
{
    std::vector<const SFbxRecord*> vecFound;
    for (const SFbxConnection& c : m_vecConnections)
        if (c.strType == "OO" && c.nDestination == Id(pRecord))
            if (auto it = m_mapObjects.find(c.nSource); it != m_mapObjects.end() && (strType.empty() || it->second->strName == strType))
                vecFound.push_back(it->second);
    return vecFound;
}

std::vector<const SFbxRecord*> CFbxFileView::Destinations(const SFbxRecord* pRecord, const std::string& strType) const
{
    std::vector<const SFbxRecord*> vecFound;
    for (const SFbxConnection& c : m_vecConnections)
        if (c.strType == "OO" && c.nSource == Id(pRecord))
            if (auto it = m_mapObjects.find(c.nDestination); it != m_mapObjects.end() && (strType.empty() || it->second->strName == strType))
                vecFound.push_back(it->second);
    return vecFound;
}

// Answers "?" when there is no such model and an empty string when it has no parent model, so a
// test can tell a missing model from one at the top of the scene.
std::string CFbxFileView::ParentName(const std::string& strModel) const
{
    const SFbxRecord* pModel = Object(strModel, "Model");
    if (!pModel)
        return "?";
    const std::vector<const SFbxRecord*> vecParents = Destinations(pModel, "Model");
    return vecParents.empty() ? std::string() : Name(vecParents.front());
}

std::vector<std::string> CFbxFileView::ChildNames(const std::string& strModel) const
{
    std::vector<std::string> vecNames;
    // An empty name asks for the top-level models: ID 0 stands for the scene root, which has no
    // object record of its own.
    const int64_t nId = strModel.empty() ? 0 : Id(Object(strModel, "Model"));
    for (const SFbxConnection& c : m_vecConnections)
        if (c.strType == "OO" && c.nDestination == nId)
            if (auto it = m_mapObjects.find(c.nSource); it != m_mapObjects.end() && it->second->strName == "Model")
                vecNames.push_back(Name(it->second));
    return vecNames;
}

// The fallback covers a null record, a property that is not written and one with fewer than three
// values.
CFbxFileView::Vec3 CFbxFileView::Vector(const SFbxRecord* pRecord, const std::string& strName, const Vec3& vecFallback)
{
    if (!pRecord)
        return vecFallback;
    const auto mapP = CFbxRecordReader::Properties70(*pRecord);
    const auto it = mapP.find(strName);
    if (it == mapP.end() || it->second.aValues.size() < 3)
        return vecFallback;
    return {it->second.aValues[0].AsDouble(), it->second.aValues[1].AsDouble(), it->second.aValues[2].AsDouble()};
}

// Integer arrays are converted, and a single number comes back as a list of one. A missing child
// and an empty array both give an empty list.
std::vector<double> CFbxFileView::Doubles(const SFbxRecord* pRecord, const std::string& strChild)
{
    const SFbxRecord* pChild = pRecord ? pRecord->Find(strChild) : nullptr;
    if (!pChild || pChild->aProperties.empty())
        return {};
    const SFbxValue& value = pChild->aProperties[0];
    if (!value.aDoubles.empty())
        return value.aDoubles;
    if (!value.aInts.empty())
        return std::vector<double>(value.aInts.begin(), value.aInts.end());
    return value.IsArray() ? std::vector<double>() : std::vector<double>{value.AsDouble()};
}

std::vector<int64_t> CFbxFileView::Ints(const SFbxRecord* pRecord, const std::string& strChild)
{
    const SFbxRecord* pChild = pRecord ? pRecord->Find(strChild) : nullptr;
    if (!pChild || pChild->aProperties.empty())
        return {};
    const SFbxValue& value = pChild->aProperties[0];
    return value.IsArray() ? value.aInts : std::vector<int64_t>{value.nInt};
}

std::vector<CFbxFileView::Vec3> CFbxFileView::ControlPoints(const std::string& strGeometry) const
{
    const SFbxRecord* pGeometry = Object(strGeometry, "Geometry");
    std::vector<Vec3> vecPoints;
    if (!pGeometry)
        return vecPoints;
    const bool bCurve = Class(pGeometry) == "NurbsCurve";
    const std::vector<double> ad = Doubles(pGeometry, bCurve ? "Points" : "Vertices");
    // NURBS points are stored as x, y, z and weight, so eight numbers make two points; the weight
    // is dropped. A remainder shorter than one stride is ignored.
    const size_t nStride = bCurve ? 4 : 3;
    for (size_t i = 0; i + nStride <= ad.size(); i += nStride)
        vecPoints.push_back({ad[i], ad[i + 1], ad[i + 2]});
    return vecPoints;
}

// Adds the translations of the mesh's model and of each parent model above it: a point (1, 0, 0)
// under a model at (0, 2, 0) whose parent is at (5, 0, 0) ends at (6, 2, 0). Rotation and scaling
// are not applied, so the result is a world position only where the models have neither. Geometry
// and model must share the name strMesh.
std::vector<CFbxFileView::Vec3> CFbxFileView::WorldPoints(const std::string& strMesh) const
{
    std::vector<Vec3> vecPoints = ControlPoints(strMesh);
    const SFbxRecord* pModel = Object(strMesh, "Model");
    // The depth limit ends the walk if the parent links form a loop.
    for (int nDepth = 0; pModel && nDepth < 64; ++nDepth)
    {
        const Vec3 vecT = Vector(pModel, "Lcl Translation");
        for (Vec3& p : vecPoints)
            for (int k = 0; k < 3; ++k)
                p[size_t(k)] += vecT[size_t(k)];
        const std::vector<const SFbxRecord*> vecParents = Destinations(pModel, "Model");
        pModel = vecParents.empty() ? nullptr : vecParents.front();
    }
    return vecPoints;
}

std::vector<std::vector<int>> CFbxFileView::Polygons(const std::string& strMesh) const
{
    std::vector<std::vector<int>> vecPolygons(1);
    for (int64_t n : Ints(Object(strMesh, "Geometry"), "PolygonVertexIndex"))
    {
        // The last corner of a polygon is stored as -n - 1 to mark its end: 0, 1, 2, -4 is the
        // quad 0, 1, 2, 3.
        vecPolygons.back().push_back(n < 0 ? int(-n - 1) : int(n));
        if (n < 0)
            vecPolygons.emplace_back();
    }
    // A new list is opened after each closing corner, so the last one is always surplus. With no
    // indices at all this leaves no polygons.
    vecPolygons.pop_back();
    return vecPolygons;
}

// Several elements of one record type can sit on a geometry, so the Name child decides; the first
// match wins.
const SFbxRecord* CFbxFileView::LayerElement(const std::string& strGeometry, const std::string& strRecord,
                                             const std::string& strElementName) const
{
    const SFbxRecord* pGeometry = Object(strGeometry, "Geometry");
    if (!pGeometry)
        return nullptr;
    for (const SFbxRecord* pElement : pGeometry->FindAll(strRecord))
        if (const SFbxRecord* pName = pElement->Find("Name"); pName && !pName->aProperties.empty() &&
                                                              pName->aProperties[0].strBytes == strElementName)
            return pElement;
    return nullptr;
}

// Walks from geometry to skin, from skin to cluster and from cluster to the linked model, each
// being a source of the one before. The result maps control point index to weight. If several
// clusters link to strLink, a later one overwrites the weight of a point they share.
std::map<int, double> CFbxFileView::ClusterWeights(const std::string& strMesh, const std::string& strLink) const
{
    std::map<int, double> mapWeights;
    for (const SFbxRecord* pSkin : Sources(Object(strMesh, "Geometry"), "Deformer"))
        for (const SFbxRecord* pCluster : Sources(pSkin, "Deformer"))
            for (const SFbxRecord* pLink : Sources(pCluster, "Model"))
                if (Name(pLink) == strLink)
                {
                    const std::vector<int64_t> an = Ints(pCluster, "Indexes");
                    const std::vector<double> ad = Doubles(pCluster, "Weights");
                    for (size_t i = 0; i < an.size() && i < ad.size(); ++i)
                        mapWeights[int(an[i])] = ad[i];
                }
    return mapWeights;
}

// Gives one name per link in connection order, so a model linked by two clusters appears twice.
std::vector<std::string> CFbxFileView::ClusterLinks(const std::string& strMesh) const
{
    std::vector<std::string> vecNames;
    for (const SFbxRecord* pSkin : Sources(Object(strMesh, "Geometry"), "Deformer"))
        for (const SFbxRecord* pCluster : Sources(pSkin, "Deformer"))
            for (const SFbxRecord* pLink : Sources(pCluster, "Model"))
                vecNames.push_back(Name(pLink));
    return vecNames;
}

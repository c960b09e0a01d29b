// Reading the raw XML export back as a mesh: the "Objects" of a "GrovanithRaw" file become the vertices,
// triangles, quads and leaf references of one mesh level.
#include "assets/MeshFileReaders.h"

#include "assets/MeshRecords.h"
#include "oxacommon/OxaFormat.h"
#include "oxacommon/OxaNumberText.h"
#include "oxacommon/OxaXMLInterface.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <pugixml.hpp>
#include <set>
#include <string>
#include <vector>

namespace
{
// The most entries a file may announce in all, whatever its size.
constexpr int64_t c_nXmlMeshCountCap = int64_t(1) << 24;

// How many entries the texts under the element can spell out: at most one per character. Counts come from the
// file, and sizing lists by them unchecked lets a small file ask for any amount of memory; a budget for the
// whole file (not each element) keeps many objects from adding up past what the file holds.
int64_t XmlMeshTextBudget(pugi::xml_node element)
{
    struct SCounter : pugi::xml_tree_walker
    {
            int64_t m_nCharacters = 0;
            bool for_each(pugi::xml_node& node) override
            {
                if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata)
                    m_nCharacters += static_cast<int64_t>(std::strlen(node.value()));
                return m_nCharacters < c_nXmlMeshCountCap;
            }
    } counter;
    element.traverse(counter);
    return std::min(counter.m_nCharacters, c_nXmlMeshCountCap);
}

// Takes an element's announced entries (its Count attribute times nPerEntry) from the file's budget and answers
// its Count; 0, taking nothing, when the count is not positive or passes what is left (the element is skipped).
int64_t TakeXmlMeshCount(const pugi::xml_node& element, int64_t& nBudget, int64_t nPerEntry = 1)
{
    const int64_t nCount = element.attribute("Count").as_int();
    if (nCount <= 0 || nCount > nBudget / nPerEntry)
        return 0;
    nBudget -= nCount * nPerEntry;
    return nCount;
}

// Room for nSize entries, growing by at least half the capacity: an object's faces come in any number of
// elements, and an exact reservation per element would copy the whole list each time.
template <class T>
void ReserveGrowing(std::vector<T>& vec, size_t nSize)
{
    if (nSize > vec.capacity())
        vec.reserve(std::max(nSize, vec.capacity() + vec.capacity() / 2));
}

bool IsXmlMeshBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Calls fnStore(i, value) for the numbers of the named child's text, up to nCount; stops early at the end of the
// text or at a character that does not start a number.
template <typename TStore>
void ReadXmlMeshFloats(const pugi::xml_node& parent, const char* szName, int64_t nCount, TStore fnStore)
{
    const char* p = parent.child(szName).text().get();
    const char* pEnd = p + std::strlen(p);
    float fValue = 0.0f;
    for (int64_t i = 0; i < nCount && ParseNextFloat(p, pEnd, fValue); ++i)
        fnStore(static_cast<size_t>(i), fValue);
}

// Reads up to the list's size of index integers from the named child's text: blanks skipped, an optional '-',
// the digits, and the one character after them passed over; a character that cannot start a number reads 0.
// Values beyond the 32-bit range are held at its ends (they name nothing either way).
void ReadXmlMeshIndices(const pugi::xml_node& parent, const char* szName, std::vector<int64_t>& vecIndices)
{
    const char* p = parent.child(szName).text().get();
    for (int64_t& nIndex : vecIndices)
    {
        while (IsXmlMeshBlank(*p))
            ++p;
        if (*p == '\0')
            return;
        const bool bNegative = *p == '-';
        if (bNegative)
            ++p;
        int64_t nValue = 0;
        for (; *p >= '0' && *p <= '9'; ++p)
            nValue = std::min<int64_t>(nValue * 10 + (*p - '0'), std::numeric_limits<int32_t>::max());
        if (*p != '\0')
            ++p;
        nIndex = bNegative ? -nValue : nValue;
    }
}

// The images of the x, y and z axes under a rotation of fDegrees about the axis (taken as written).
void RotateXmlLeafReferenceAxes(const OxaVec3& a, float fDegrees, SMeshLeafReference& sReference)
{
    if (fDegrees == 0.0f)
    {
        sReference.AxisX = OxaVec3(1.0f, 0.0f, 0.0f);
        sReference.AxisY = OxaVec3(0.0f, 1.0f, 0.0f);
        sReference.AxisZ = OxaVec3(0.0f, 0.0f, 1.0f);
        return;
    }
    const float fAngle = fDegrees * 0.017453292f;
    const float s = std::sin(fAngle);
    const float c = std::cos(fAngle);
    const float t = 1.0f - c;
    sReference.AxisX = OxaVec3(t * a.x * a.x + c, t * a.x * a.y + s * a.z, t * a.x * a.z - s * a.y);
    sReference.AxisY = OxaVec3(t * a.x * a.y - s * a.z, t * a.y * a.y + c, t * a.y * a.z + s * a.x);
    sReference.AxisZ = OxaVec3(t * a.x * a.z + s * a.y, t * a.y * a.z - s * a.x, t * a.z * a.z + c);
}

// One object being read: what its faces may name and where its entries go.
struct SXmlMeshObject
{
        std::vector<OxaVec3> Points;
        size_t FirstVertex = 0; // vertices of the record before this object
        size_t VertexCount = 0; // the object's own vertices
        size_t FirstQuadIndex = 0;
        OxaVec3 Offset;
};

class CXmlMeshReader
{
    public:
        CXmlMeshReader(SMeshLod& lod, int64_t nBudget) : m_lod(lod), m_nBudget(nBudget) {}

        void ReadObject(const pugi::xml_node& object);
        int GetDroppedFaces() const { return m_nDroppedFaces; }

    private:
        // Reads the corners of a "Triangles" or "Quads" element; the whole faces whose point and vertex indices
        // lie within the object are appended to vecList from nStart on (the list ends after them), their vertices
        // taking the named points.
        void ReadFaces(const pugi::xml_node& element, int nCorners, std::vector<int32_t>& vecList, size_t nStart);
        void ReadLeafReferences(const pugi::xml_node& element);

        SMeshLod& m_lod;
        int64_t m_nBudget; // the entries the rest of the file may still announce
        SXmlMeshObject m_object;
        std::map<int, int32_t> m_mapMaterialSlots; // material value -> slot, numbered from 1 in order of appearance
        int m_nDroppedFaces = 0;
};

void CXmlMeshReader::ReadObject(const pugi::xml_node& object)
{
    m_object = SXmlMeshObject();
    m_object.FirstVertex = m_lod.Vertices.size();
    m_object.FirstQuadIndex = m_lod.QuadIndices.size();

    const pugi::xml_node points = object.child("Points");
    const int64_t nPoints = TakeXmlMeshCount(points, m_nBudget);
    m_object.Points.resize(static_cast<size_t>(nPoints));
    ReadXmlMeshFloats(points, "X", nPoints, [&](size_t i, float f) { m_object.Points[i].x = f; });
    ReadXmlMeshFloats(points, "Y", nPoints, [&](size_t i, float f) { m_object.Points[i].y = f; });
    ReadXmlMeshFloats(points, "Z", nPoints, [&](size_t i, float f) { m_object.Points[i].z = f; });

    // Vertex indices are 32-bit: an object that would pass that range adds no vertices.
    const pugi::xml_node vertices = object.child("Vertices");
    int64_t nVertices = TakeXmlMeshCount(vertices, m_nBudget);
    if (static_cast<int64_t>(m_object.FirstVertex) + nVertices > std::numeric_limits<int32_t>::max())
        nVertices = 0;
    m_object.VertexCount = static_cast<size_t>(nVertices);
    m_lod.Vertices.resize(m_object.FirstVertex + m_object.VertexCount);
    SMeshVertex* pVertices = m_lod.Vertices.data() + m_object.FirstVertex;
    // The normal is taken as written, not made unit length.
    using VertexMember = float& (*)(SMeshVertex&);
    const struct
    {
            const char* szName;
            VertexMember fnMember;
    } aVertexTexts[] = {
        {"NormalX", [](SMeshVertex& v) -> float& { return v.Normal.x; }},
        {"NormalY", [](SMeshVertex& v) -> float& { return v.Normal.y; }},
        {"NormalZ", [](SMeshVertex& v) -> float& { return v.Normal.z; }},
        {"TexcoordU", [](SMeshVertex& v) -> float& { return v.TexCoord.x; }},
        {"TexcoordV", [](SMeshVertex& v) -> float& { return v.TexCoord.y; }},
        {"VertexColorR", [](SMeshVertex& v) -> float& { return v.VertexColor.x; }},
        {"VertexColorG", [](SMeshVertex& v) -> float& { return v.VertexColor.y; }},
        {"VertexColorB", [](SMeshVertex& v) -> float& { return v.VertexColor.z; }},
    };
    for (const auto& sText : aVertexTexts)
        ReadXmlMeshFloats(vertices, sText.szName, nVertices,
                          [&](size_t i, float f) { sText.fnMember(pVertices[i]) = f; });

    m_object.Offset = OxaVec3(object.attribute("AbsX").as_float(), object.attribute("AbsY").as_float(),
                              object.attribute("AbsZ").as_float());
    for (const pugi::xml_node& child : object.children())
    {
        if (child.type() != pugi::node_element)
            continue;
        if (EqualsIgnoringCase(child.name(), "Triangles"))
            ReadFaces(child, 3, m_lod.Indices, m_lod.Indices.size());
        else if (EqualsIgnoringCase(child.name(), "Quads"))
            ReadFaces(child, 4, m_lod.QuadIndices, m_object.FirstQuadIndex); // replaces the object's earlier quads
        else if (EqualsIgnoringCase(child.name(), "LeafReferences"))
            ReadLeafReferences(child);
    }
}

void CXmlMeshReader::ReadFaces(const pugi::xml_node& element, int nCorners, std::vector<int32_t>& vecList,
                               size_t nStart)
{
    const int64_t nFaces = TakeXmlMeshCount(element, m_nBudget, nCorners);
    if (nFaces == 0)
        return;
    const size_t nEntries = static_cast<size_t>(nFaces) * static_cast<size_t>(nCorners);
    std::vector<int64_t> vecPointIndices(nEntries, 0);
    std::vector<int64_t> vecVertexIndices(nEntries, 0);
    ReadXmlMeshIndices(element, "PointIndices", vecPointIndices);
    ReadXmlMeshIndices(element, "VertexIndices", vecVertexIndices);

    vecList.resize(nStart);
    ReserveGrowing(vecList, nStart + nEntries);
    const int64_t nPoints = static_cast<int64_t>(m_object.Points.size());
    const int64_t nVertices = static_cast<int64_t>(m_object.VertexCount);
    for (size_t nFirst = 0; nFirst < nEntries; nFirst += static_cast<size_t>(nCorners))
    {
        bool bValid = true;
        for (size_t i = nFirst; i < nFirst + static_cast<size_t>(nCorners); ++i)
            bValid = bValid && vecPointIndices[i] >= 0 && vecPointIndices[i] < nPoints && vecVertexIndices[i] >= 0 &&
                     vecVertexIndices[i] < nVertices;
        if (!bValid)
        {
            ++m_nDroppedFaces;
            continue;
        }
        for (size_t i = nFirst; i < nFirst + static_cast<size_t>(nCorners); ++i)
        {
            const size_t nVertex = m_object.FirstVertex + static_cast<size_t>(vecVertexIndices[i]);
            vecList.push_back(static_cast<int32_t>(nVertex));
            // A vertex named by two corners with different points keeps the later one.
            m_lod.Vertices[nVertex].Position =
                m_object.Points[static_cast<size_t>(vecPointIndices[i])] + m_object.Offset;
        }
    }
}

void CXmlMeshReader::ReadLeafReferences(const pugi::xml_node& element)
{
    const int64_t nCount = TakeXmlMeshCount(element, m_nBudget);
    if (nCount == 0)
        return;
    const int nMaterial = element.attribute("Material").as_int();
    const auto itSlot =
        m_mapMaterialSlots.try_emplace(nMaterial, static_cast<int32_t>(m_mapMaterialSlots.size()) + 1).first;

    std::vector<OxaVec3> vecPositions(static_cast<size_t>(nCount));
    std::vector<OxaVec3> vecAxes(static_cast<size_t>(nCount));
    std::vector<float> vecAngles(static_cast<size_t>(nCount), 0.0f);
    ReadXmlMeshFloats(element, "X", nCount, [&](size_t i, float f) { vecPositions[i].x = f; });
    ReadXmlMeshFloats(element, "Y", nCount, [&](size_t i, float f) { vecPositions[i].y = f; });
    ReadXmlMeshFloats(element, "Z", nCount, [&](size_t i, float f) { vecPositions[i].z = f; });
    ReadXmlMeshFloats(element, "RotAxisX", nCount, [&](size_t i, float f) { vecAxes[i].x = f; });
    ReadXmlMeshFloats(element, "RotAxisY", nCount, [&](size_t i, float f) { vecAxes[i].y = f; });
    ReadXmlMeshFloats(element, "RotAxisZ", nCount, [&](size_t i, float f) { vecAxes[i].z = f; });
    ReadXmlMeshFloats(element, "RotAngle", nCount, [&](size_t i, float f) { vecAngles[i] = f; });

    ReserveGrowing(m_lod.LeafReferences, m_lod.LeafReferences.size() + static_cast<size_t>(nCount));
    for (size_t i = 0; i < static_cast<size_t>(nCount); ++i)
    {
        SMeshLeafReference sReference;
        sReference.Triangle = -1;
        sReference.Size = 0.0f;
        sReference.Position = vecPositions[i] + m_object.Offset;
        RotateXmlLeafReferenceAxes(vecAxes[i], vecAngles[i], sReference);
        sReference.MaterialSlot = itSlot->second;
        m_lod.LeafReferences.push_back(sReference);
    }
}
} // namespace

void ReadXmlMesh(SMeshLod& lod)
{
    const size_t nHash = lod.Filename.rfind('#');
    const std::string strPath = lod.Filename.substr(0, nHash);
    const std::string strFilter = nHash == std::string::npos ? std::string() : lod.Filename.substr(nHash + 1);

    OxaMasterXMLInterface xml;
    if (!xml.LoadFile(strPath) || xml.GetRootName() != "GrovanithRaw" || !xml.GoToChild("Objects"))
        return;
    CXmlMeshReader reader(lod, XmlMeshTextBudget(xml.GetCurrentElement()));
    std::set<int> setReadIds;
    for (const pugi::xml_node& object : xml.GetCurrentElement().children())
    {
        if (object.type() != pugi::node_element || !EqualsIgnoringCase(object.name(), "Object"))
            continue;
        // With a filter, the named objects and the descendants of objects read before them.
        if (!strFilter.empty() && setReadIds.count(object.attribute("ParentID").as_int(-999)) == 0 &&
            !EqualsIgnoringCase(object.attribute("Name").value(), strFilter.c_str()))
            continue;
        setReadIds.insert(object.attribute("ID").as_int(-1));
        reader.ReadObject(object);
    }
    ReportDroppedMeshFaces(lod.Filename, reader.GetDroppedFaces());
}

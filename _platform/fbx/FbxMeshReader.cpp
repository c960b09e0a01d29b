// The geometry part of CFbxSceneReader: mesh polygons and layer elements, blend-shape targets.
#include "fbx/FbxDeformer.h"
#include "fbx/FbxGeometry.h"
#include "fbx/FbxSceneReader.h"
#include "fbx/FbxSceneReaderValues.h"

#include <map>

using namespace FbxSceneReaderValues;

namespace FbxMeshReaderDetail
{
enum EKind
{
    eNormals,
    eBinormals,
    eTangents,
    eUVs,
    eColors,
    eMaterials,
    eKindCount
};

struct SKind
{
        const char* szRecord;
        const char* szValues;
        const char* szIndex;
        size_t nComponents;
};

const SKind KINDS[eKindCount] = {
    {"LayerElementNormal", "Normals", "NormalsIndex", 3},    {"LayerElementBinormal", "Binormals", "BinormalsIndex", 3},
    {"LayerElementTangent", "Tangents", "TangentsIndex", 3}, {"LayerElementUV", "UV", "UVIndex", 2},
    {"LayerElementColor", "Colors", "ColorIndex", 4},        {"LayerElementMaterial", nullptr, "Materials", 0}};

// Layers past this are not made, whatever a file's "Layer" numbers say.
constexpr int MAX_LAYERS = 32;

FbxLayerElement* MakeElement(FbxMesh& mesh, EKind eKind, const std::string& strName, const std::vector<double>& aValues)
{
    const char* szName = strName.c_str();
    const size_t nComponents = KINDS[eKind].nComponents;
    const size_t nCount = nComponents ? aValues.size() / nComponents : 0;
    const auto directions = [&](auto* pElement) {
        for (size_t n = 0; n < nCount; ++n)
            pElement->GetDirectArray().Add(FbxVector4(aValues[n * 3], aValues[n * 3 + 1], aValues[n * 3 + 2], 1.0));
        return pElement;
    };
    switch (eKind)
    {
    case eNormals:
        return directions(FbxLayerElementNormal::Create(&mesh, szName));
    case eBinormals:
        return directions(FbxLayerElementBinormal::Create(&mesh, szName));
    case eTangents:
        return directions(FbxLayerElementTangent::Create(&mesh, szName));
    case eUVs: {
        FbxLayerElementUV* pUVs = FbxLayerElementUV::Create(&mesh, szName);
        for (size_t n = 0; n < nCount; ++n)
            pUVs->GetDirectArray().Add(FbxVector2(aValues[n * 2], aValues[n * 2 + 1]));
        return pUVs;
    }
    case eColors: {
        FbxLayerElementVertexColor* pColors = FbxLayerElementVertexColor::Create(&mesh, szName);
        for (size_t n = 0; n < nCount; ++n)
            pColors->GetDirectArray().Add(
                FbxColor(aValues[n * 4], aValues[n * 4 + 1], aValues[n * 4 + 2], aValues[n * 4 + 3]));
        return pColors;
    }
    default:
        return FbxLayerElementMaterial::Create(&mesh, szName);
    }
}

// Puts the element on the layer when the layer has none of its kind yet.
bool Place(FbxLayer& layer, EKind eKind, FbxLayerElement* pElement)
{
    switch (eKind)
    {
    case eNormals:
        if (layer.GetNormals())
            return false;
        layer.SetNormals(static_cast<FbxLayerElementNormal*>(pElement));
        return true;
    case eBinormals:
        if (layer.GetBinormals())
            return false;
        layer.SetBinormals(static_cast<FbxLayerElementBinormal*>(pElement));
        return true;
    case eTangents:
        if (layer.GetTangents())
            return false;
        layer.SetTangents(static_cast<FbxLayerElementTangent*>(pElement));
        return true;
    case eUVs:
        if (layer.GetUVs())
            return false;
        layer.SetUVs(static_cast<FbxLayerElementUV*>(pElement));
        return true;
    case eColors:
        if (layer.GetVertexColors())
            return false;
        layer.SetVertexColors(static_cast<FbxLayerElementVertexColor*>(pElement));
        return true;
    default:
        if (layer.GetMaterials())
            return false;
        layer.SetMaterials(static_cast<FbxLayerElementMaterial*>(pElement));
        return true;
    }
}

bool Mapping(const std::string& str, FbxLayerElement::EMappingMode& eMode)
{
    if (str == "ByPolygonVertex")
        eMode = FbxLayerElement::eByPolygonVertex;
    else if (str == "ByVertice" || str == "ByVertex" || str == "ByControlPoint")
        eMode = FbxLayerElement::eByControlPoint;
    else if (str == "ByPolygon")
        eMode = FbxLayerElement::eByPolygon;
    else if (str == "AllSame")
        eMode = FbxLayerElement::eAllSame;
    else
        return false;
    return true;
}
} // namespace FbxMeshReaderDetail
using namespace FbxMeshReaderDetail;

void CFbxSceneReader::ReadMesh(FbxMesh& mesh, const SFbxRecord& record)
{
    const std::string strWhat = Describe(record);
    const std::vector<double> aPoints = DoublesOf(ChildValue(record, "Vertices"));
    if (aPoints.size() % 3 != 0)
        Warn(strWhat + " has " + std::to_string(aPoints.size()) +
             " vertex coordinates, not a multiple of 3: the last are ignored");
    const int64_t nPoints = int64_t(aPoints.size() / 3);
    mesh.InitControlPoints(int(nPoints));
    for (int64_t n = 0; n < nPoints; ++n)
        mesh.SetControlPointAt(
            FbxVector4(aPoints[size_t(n * 3)], aPoints[size_t(n * 3 + 1)], aPoints[size_t(n * 3 + 2)]), int(n));

    // Polygons: each ends at its negative entry -(i + 1); the ones with a corner outside the points are dropped,
    // and the per-corner and per-polygon elements follow the kept ones (by their numbers in the file).
    const std::vector<int64_t> aCorners = IntsOf(ChildValue(record, "PolygonVertexIndex"));
    std::vector<int> aVertices, aStarts, aKeptCorners, aKeptPolygons;
    aVertices.reserve(aCorners.size());
    size_t nPolygonStart = 0, nFilePolygons = 0, nDropped = 0;
    bool bInside = true;
    for (size_t n = 0; n < aCorners.size(); ++n)
    {
        const bool bLast = aCorners[n] < 0 || n + 1 == aCorners.size();
        const int64_t nVertex = aCorners[n] < 0 ? ~aCorners[n] : aCorners[n];
        bInside = bInside && nVertex < nPoints;
        if (!bLast)
            continue;
        if (aCorners[n] >= 0)
            Warn(strWhat + "'s last polygon has no end marker: it is closed at the end of the list");
        if (bInside)
        {
            aStarts.push_back(int(aVertices.size()));
            aKeptPolygons.push_back(int(nFilePolygons));
            for (size_t k = nPolygonStart; k <= n; ++k)
            {
                aVertices.push_back(int(aCorners[k] < 0 ? ~aCorners[k] : aCorners[k]));
                aKeptCorners.push_back(int(k));
            }
        }
        else
            ++nDropped;
        ++nFilePolygons;
        nPolygonStart = n + 1;
        bInside = true;
    }
    if (nDropped > 0)
        Warn(strWhat + ": " + std::to_string(nDropped) + " polygons have a corner outside the " +
             std::to_string(nPoints) + " control points and are dropped");
    mesh.SetPolygons(std::move(aVertices), std::move(aStarts));

    std::map<std::pair<int, int64_t>, FbxLayerElement*> mapElements; // (kind, typed index)
    std::vector<std::pair<EKind, FbxLayerElement*>> aOrder;
    for (const SFbxRecord& child : record.aChildren)
    {
        int nKind = 0;
        while (nKind < eKindCount && child.strName != KINDS[nKind].szRecord)
            ++nKind;
        if (nKind == eKindCount)
            continue;
        const EKind eKind = EKind(nKind);
        const SKind& kind = KINDS[eKind];
        const int64_t nTyped = child.Property(0) ? IntOf(*child.Property(0)) : 0;
        const std::string strName = StringOf(ChildValue(child, "Name"));
        const std::string strElement = strWhat + "'s " + kind.szRecord + " " + std::to_string(nTyped) +
                                       (strName.empty() ? "" : " \"" + strName + "\"");
        FbxLayerElement::EMappingMode eMapping = FbxLayerElement::eNone;
        const std::string strMapping = StringOf(ChildValue(child, "MappingInformationType"));
        if (!Mapping(strMapping, eMapping))
        {
            Warn(strElement + " has the mapping \"" + strMapping + "\", which is not read: the element is left out");
            continue;
        }
        const std::string strReference = StringOf(ChildValue(child, "ReferenceInformationType"));
        const bool bIndexed = eKind == eMaterials || strReference == "IndexToDirect" || strReference == "Index";
        const size_t nRequired = eMapping == FbxLayerElement::eByPolygonVertex  ? aCorners.size()
                                 : eMapping == FbxLayerElement::eByControlPoint ? size_t(nPoints)
                                 : eMapping == FbxLayerElement::eByPolygon      ? nFilePolygons
                                                                                : 1;
        const auto countFits = [&](size_t nCount) {
            return eMapping == FbxLayerElement::eAllSame ? nCount >= 1 : nCount == nRequired;
        };
        const std::vector<double> aValues =
            kind.szValues ? DoublesOf(ChildValue(child, kind.szValues)) : std::vector<double>();
        const std::vector<int64_t> aIndices =
            bIndexed ? IntsOf(ChildValue(child, kind.szIndex)) : std::vector<int64_t>();
        const size_t nDirect = kind.nComponents ? aValues.size() / kind.nComponents : 0;
        std::string strFault;
        if (kind.nComponents && aValues.size() % kind.nComponents != 0)
            strFault = "values that are not whole groups of " + std::to_string(kind.nComponents);
        else if (!bIndexed && !countFits(nDirect))
            strFault = std::to_string(nDirect) + " values where its mapping needs " + std::to_string(nRequired);
        else if (bIndexed && !countFits(aIndices.size()))
            strFault =
                std::to_string(aIndices.size()) + " indices where its mapping needs " + std::to_string(nRequired);
        else if (bIndexed && eKind != eMaterials)
            for (int64_t nIndex : aIndices)
                if (nIndex < 0 || uint64_t(nIndex) >= nDirect)
                {
                    strFault =
                        "an index " + std::to_string(nIndex) + " outside its " + std::to_string(nDirect) + " values";
                    break;
                }
        if (!strFault.empty())
        {
            Warn(strElement + " has " + strFault + ": the element is left out");
            continue;
        }
        if (mapElements.count({nKind, nTyped}))
            continue;
        FbxLayerElement* pElement = MakeElement(mesh, eKind, strName, aValues);
        pElement->SetMappingMode(eMapping);
        pElement->SetReferenceMode(bIndexed ? FbxLayerElement::eIndexToDirect : FbxLayerElement::eDirect);
        for (int64_t nIndex : aIndices)
            pElement->GetIndexArray().Add(int(CheckedFloatToInt(double(nIndex), INT32_MIN, INT32_MAX)));
        // After dropped polygons, the values (or indices) of the kept corners and polygons only.
        const std::vector<int>* pKept = eMapping == FbxLayerElement::eByPolygonVertex ? &aKeptCorners
                                        : eMapping == FbxLayerElement::eByPolygon     ? &aKeptPolygons
                                                                                      : nullptr;
        if (nDropped > 0 && pKept)
        {
            if (bIndexed)
            {
                std::vector<int> aRemapped;
                aRemapped.reserve(pKept->size());
                for (int n : *pKept)
                    aRemapped.push_back(pElement->GetIndexArray().GetAt(n));
                pElement->GetIndexArray().Values() = std::move(aRemapped);
            }
            else
                pElement->RemapDirectArray(*pKept);
        }
        mapElements[{nKind, nTyped}] = pElement;
        aOrder.emplace_back(eKind, pElement);
    }

    // Layers as the "Layer" records list them; elements no layer names go to the first layer with room.
    std::map<FbxLayerElement*, bool> mapPlaced;
    for (const SFbxRecord* pLayer : record.FindAll("Layer"))
    {
        const int64_t nLayer = pLayer->Property(0) ? IntOf(*pLayer->Property(0)) : 0;
        if (nLayer < 0 || nLayer >= MAX_LAYERS)
        {
            Warn(strWhat + " names the layer " + std::to_string(nLayer) + ", beyond the " + std::to_string(MAX_LAYERS) +
                 " read");
            continue;
        }
        while (mesh.GetLayerCount() <= nLayer)
            mesh.CreateLayer();
        for (const SFbxRecord* pEntry : pLayer->FindAll("LayerElement"))
        {
            const std::string strType = StringOf(ChildValue(*pEntry, "Type"));
            const SFbxValue* pTyped = ChildValue(*pEntry, "TypedIndex");
            for (int nKind = 0; nKind < eKindCount; ++nKind)
                if (strType == KINDS[nKind].szRecord)
                {
                    const auto it = mapElements.find({nKind, pTyped ? IntOf(*pTyped) : 0});
                    if (it != mapElements.end() && !mapPlaced[it->second] &&
                        Place(*mesh.GetLayer(int(nLayer)), EKind(nKind), it->second))
                        mapPlaced[it->second] = true;
                }
        }
    }
    for (const auto& [eKind, pElement] : aOrder)
    {
        if (mapPlaced[pElement])
            continue;
        for (int nLayer = 0; nLayer < MAX_LAYERS; ++nLayer)
        {
            if (nLayer >= mesh.GetLayerCount())
                mesh.CreateLayer();
            if (Place(*mesh.GetLayer(nLayer), eKind, pElement))
                break;
        }
    }
}

void CFbxSceneReader::ReadShape(FbxShape& shape, const SFbxRecord& record)
{
    SSparseShape& sparse = m_mapShapes[&shape];
    sparse.aIndices = IntsOf(ChildValue(record, "Indexes"));
    sparse.aOffsets = DoublesOf(ChildValue(record, "Vertices"));
    if (sparse.aOffsets.size() != sparse.aIndices.size() * 3)
    {
        Warn(Describe(record) + " has " + std::to_string(sparse.aIndices.size()) + " indices but " +
             std::to_string(sparse.aOffsets.size()) + " coordinates: the points without both are ignored");
        const size_t nPairs = std::min(sparse.aIndices.size(), sparse.aOffsets.size() / 3);
        sparse.aIndices.resize(nPairs);
        sparse.aOffsets.resize(nPairs * 3);
    }
}

void CFbxSceneReader::ExpandShapes()
{
    for (auto& [pShape, sparse] : m_mapShapes)
    {
        const FbxGeometry* pBase = nullptr;
        for (int d = 0; d < pShape->GetDstObjectCount() && !pBase; ++d)
            if (const auto* pChannel = dynamic_cast<const FbxBlendShapeChannel*>(pShape->GetDstObject(d)))
                if (const FbxBlendShape* pBlendShape = pChannel->GetBlendShapeDeformer())
                    for (int g = 0; g < pBlendShape->GetDstObjectCount() && !pBase; ++g)
                        pBase = dynamic_cast<const FbxGeometry*>(pBlendShape->GetDstObject(g));
        if (!pBase)
        {
            Warn("shape \"" + std::string(pShape->GetName()) + "\" belongs to no mesh: it is left without points");
            continue;
        }
        pShape->ControlPoints() = pBase->ControlPoints();
        const int64_t nPoints = pBase->GetControlPointsCount();
        size_t nIgnored = 0;
        for (size_t n = 0; n < sparse.aIndices.size(); ++n)
        {
            const int64_t i = sparse.aIndices[n];
            if (i < 0 || i >= nPoints)
            {
                ++nIgnored;
                continue;
            }
            FbxVector4& p = pShape->ControlPoints()[size_t(i)];
            for (int k = 0; k < 3; ++k)
                p[k] += sparse.aOffsets[n * 3 + size_t(k)];
        }
        if (nIgnored > 0)
            Warn("shape \"" + std::string(pShape->GetName()) + "\" moves " + std::to_string(nIgnored) +
                 " points outside the " + std::to_string(nPoints) + " of its mesh: they are ignored");
    }
}

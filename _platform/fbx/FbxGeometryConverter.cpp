#include "fbx/FbxGeometryConverter.h"
#include "fbx/FbxScene.h"

#include <cmath>

namespace FbxGeometryConverterDetail
{
struct SPoint
{
        double x, y;
};

double Cross(const SPoint& a, const SPoint& b, const SPoint& c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Inside or on the edges of the counter-clockwise triangle abc.
bool InTriangle(const SPoint& p, const SPoint& a, const SPoint& b, const SPoint& c)
{
    return Cross(a, b, p) >= 0.0 && Cross(b, c, p) >= 0.0 && Cross(c, a, p) >= 0.0;
}

void Fan(const std::vector<int>& aCorners, std::vector<int>& aTriangles)
{
    for (size_t n = 1; n + 1 < aCorners.size(); ++n)
        aTriangles.insert(aTriangles.end(), {aCorners[0], aCorners[n], aCorners[n + 1]});
}
} // namespace FbxGeometryConverterDetail
using namespace FbxGeometryConverterDetail;

std::vector<int> FbxGeometryConverter::TriangulatePolygon(const std::vector<FbxVector4>& aCorners)
{
    const size_t nCount = aCorners.size();
    std::vector<int> aTriangles;
    if (nCount < 3)
        return aTriangles;
    std::vector<int> aOrder(nCount);
    for (size_t n = 0; n < nCount; ++n)
        aOrder[n] = int(n);
    if (nCount == 3)
        return aOrder;
    // Newell's normal, and the plane of the two axes other than its largest, turned so the outline runs
    // counter-clockwise.
    double aNormal[3] = {0.0, 0.0, 0.0};
    for (size_t n = 0; n < nCount; ++n)
    {
        const FbxVector4& a = aCorners[n];
        const FbxVector4& b = aCorners[(n + 1) % nCount];
        aNormal[0] += (a[1] - b[1]) * (a[2] + b[2]);
        aNormal[1] += (a[2] - b[2]) * (a[0] + b[0]);
        aNormal[2] += (a[0] - b[0]) * (a[1] + b[1]);
    }
    int nAxis = 0;
    for (int k = 1; k < 3; ++k)
        if (std::fabs(aNormal[k]) > std::fabs(aNormal[nAxis]))
            nAxis = k;
    if (!(std::fabs(aNormal[nAxis]) > 0.0)) // degenerate (or not a number): nothing to clip against
    {
        Fan(aOrder, aTriangles);
        return aTriangles;
    }
    int u = (nAxis + 1) % 3, v = (nAxis + 2) % 3;
    if (aNormal[nAxis] < 0.0)
        std::swap(u, v);
    std::vector<SPoint> aPoints(nCount);
    for (size_t n = 0; n < nCount; ++n)
        aPoints[n] = {aCorners[n][u], aCorners[n][v]};

    bool bConvex = true;
    for (size_t n = 0; n < nCount && bConvex; ++n)
        bConvex = Cross(aPoints[n], aPoints[(n + 1) % nCount], aPoints[(n + 2) % nCount]) >= 0.0;
    if (bConvex || nCount > size_t(MAX_EAR_CLIPPED_CORNERS))
    {
        Fan(aOrder, aTriangles);
        return aTriangles;
    }
    std::vector<int> aLeft = aOrder;
    while (aLeft.size() > 3)
    {
        const size_t nLeft = aLeft.size();
        bool bClipped = false;
        for (size_t n = 0; n < nLeft && !bClipped; ++n)
        {
            const int a = aLeft[(n + nLeft - 1) % nLeft], b = aLeft[n], c = aLeft[(n + 1) % nLeft];
            if (Cross(aPoints[size_t(a)], aPoints[size_t(b)], aPoints[size_t(c)]) <= 0.0)
                continue; // a reflex or flat corner is no ear
            bool bEmpty = true;
            for (size_t k = 0; k < nLeft && bEmpty; ++k)
            {
                const int p = aLeft[k];
                if (p != a && p != b && p != c)
                    bEmpty =
                        !InTriangle(aPoints[size_t(p)], aPoints[size_t(a)], aPoints[size_t(b)], aPoints[size_t(c)]);
            }
            if (!bEmpty)
                continue;
            aTriangles.insert(aTriangles.end(), {a, b, c});
            aLeft.erase(aLeft.begin() + std::ptrdiff_t(n));
            bClipped = true;
        }
        if (!bClipped)
        {
            Fan(aLeft, aTriangles);
            return aTriangles;
        }
    }
    aTriangles.insert(aTriangles.end(), aLeft.begin(), aLeft.end());
    return aTriangles;
}

FbxNodeAttribute* FbxGeometryConverter::Triangulate(FbxNodeAttribute* pAttribute, bool bReplace, bool)
{
    auto* pMesh = dynamic_cast<FbxMesh*>(pAttribute);
    if (!pMesh || !bReplace)
        return nullptr;
    std::vector<int> aVertices, aStarts, aFromCorner, aFromPolygon;
    std::vector<FbxVector4> aCorners;
    const std::vector<FbxVector4>& aPoints = pMesh->ControlPoints();
    for (int nPolygon = 0; nPolygon < pMesh->GetPolygonCount(); ++nPolygon)
    {
        const int nSize = pMesh->GetPolygonSize(nPolygon);
        const int nFirst = pMesh->GetPolygonVertexIndex(nPolygon);
        aCorners.clear();
        for (int c = 0; c < nSize; ++c)
        {
            const int nVertex = pMesh->GetPolygonVertex(nPolygon, c);
            aCorners.push_back(nVertex >= 0 && size_t(nVertex) < aPoints.size() ? aPoints[size_t(nVertex)]
                                                                                : FbxVector4());
        }
        const std::vector<int> aTriangles = TriangulatePolygon(aCorners);
        for (size_t t = 0; t + 2 < aTriangles.size(); t += 3)
        {
            aStarts.push_back(int(aVertices.size()));
            aFromPolygon.push_back(nPolygon);
            for (size_t k = 0; k < 3; ++k)
            {
                aVertices.push_back(pMesh->GetPolygonVertex(nPolygon, aTriangles[t + k]));
                aFromCorner.push_back(nFirst + aTriangles[t + k]);
            }
        }
    }
    for (int n = 0; n < pMesh->GetElementCount(); ++n)
    {
        FbxLayerElement* pElement = pMesh->GetElement(n);
        const std::vector<int>* pFrom = pElement->GetMappingMode() == FbxLayerElement::eByPolygonVertex ? &aFromCorner
                                        : pElement->GetMappingMode() == FbxLayerElement::eByPolygon     ? &aFromPolygon
                                                                                                        : nullptr;
        if (!pFrom)
            continue;
        if (pElement->GetReferenceMode() == FbxLayerElement::eDirect &&
            !dynamic_cast<FbxLayerElementMaterial*>(pElement))
            pElement->RemapDirectArray(*pFrom);
        else
        {
            std::vector<int> aIndices;
            aIndices.reserve(pFrom->size());
            for (int nFrom : *pFrom)
                aIndices.push_back(pElement->GetIndexArray().GetAt(nFrom));
            pElement->GetIndexArray().Values() = std::move(aIndices);
        }
    }
    pMesh->SetPolygons(std::move(aVertices), std::move(aStarts));
    return pMesh;
}

bool FbxGeometryConverter::Triangulate(FbxScene* pScene, bool bReplace, bool bLegacy)
{
    if (!pScene || !bReplace)
        return false;
    for (int n = 0; n < pScene->GetSrcObjectCount(); ++n)
        if (auto* pMesh = dynamic_cast<FbxMesh*>(pScene->GetSrcObject(n)))
            Triangulate(pMesh, bReplace, bLegacy);
    return true;
}

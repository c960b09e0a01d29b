#include "fbx/FbxGeometry.h"
#include "fbx/FbxAnimation.h"
#include "fbx/FbxDeformer.h"

#include <algorithm>

namespace FbxGeometryDetail
{
// The first element of a layer that the getter answers, counting across layers.
template <class TElement, class TGet> const TElement* NthElement(const FbxLayerContainer& container, int nIndex, TGet get)
{
    for (int nLayer = 0; nLayer < container.GetLayerCount(); ++nLayer)
        if (const TElement* p = get(*container.GetLayer(nLayer)); p && nIndex-- == 0)
            return p;
    return nullptr;
}

template <class TGet> int CountElements(const FbxLayerContainer& container, TGet get)
{
    int nCount = 0;
    for (int nLayer = 0; nLayer < container.GetLayerCount(); ++nLayer)
        nCount += get(*container.GetLayer(nLayer)) != nullptr;
    return nCount;
}
} // namespace FbxGeometryDetail
using namespace FbxGeometryDetail;

int FbxLayerElement::GetValueIndex(int nPolygon, int nCorner, int nControlPoint) const
{
    int n = -1;
    switch (m_eMapping)
    {
        case eByPolygonVertex: n = nCorner; break;
        case eByControlPoint: n = nControlPoint; break;
        case eByPolygon: n = nPolygon; break;
        case eAllSame: n = 0; break;
        default: return -1;
    }
    if (n < 0)
        return -1;
    if (m_eReference != eDirect)
    {
        if (n >= m_aIndices.GetCount())
            return -1;
        n = m_aIndices.GetAt(n);
    }
    return n >= 0 && n < GetDirectCount() ? n : -1;
}

void FbxGeometryBase::GetUVSetNames(FbxStringList& aNames) const
{
    for (int nLayer = 0; nLayer < GetLayerCount(); ++nLayer)
        if (const FbxLayerElementUV* pUVs = GetLayer(nLayer)->GetUVs())
            aNames.Add(pUVs->GetName());
}

int FbxGeometryBase::GetElementNormalCount() const
{
    return CountElements(*this, [](const FbxLayer& layer) { return layer.GetNormals(); });
}

const FbxLayerElementNormal* FbxGeometryBase::GetElementNormal(int n) const
{
    return NthElement<FbxLayerElementNormal>(*this, n, [](const FbxLayer& layer) { return layer.GetNormals(); });
}

int FbxGeometryBase::GetElementUVCount() const
{
    return CountElements(*this, [](const FbxLayer& layer) { return layer.GetUVs(); });
}

const FbxLayerElementUV* FbxGeometryBase::GetElementUV(const char* szName) const
{
    for (int nLayer = 0; nLayer < GetLayerCount(); ++nLayer)
        if (const FbxLayerElementUV* pUVs = GetLayer(nLayer)->GetUVs(); pUVs && (!szName || std::string(pUVs->GetName()) == szName))
            return pUVs;
    return nullptr;
}

int FbxGeometryBase::GetElementVertexColorCount() const
{
    return CountElements(*this, [](const FbxLayer& layer) { return layer.GetVertexColors(); });
}

const FbxLayerElementVertexColor* FbxGeometryBase::GetElementVertexColor(int n) const
{
    return NthElement<FbxLayerElementVertexColor>(*this, n, [](const FbxLayer& layer) { return layer.GetVertexColors(); });
}

int FbxGeometryBase::GetElementMaterialCount() const
{
    return CountElements(*this, [](const FbxLayer& layer) { return layer.GetMaterials(); });
}

const FbxLayerElementMaterial* FbxGeometryBase::GetElementMaterial(int n) const
{
    return NthElement<FbxLayerElementMaterial>(*this, n, [](const FbxLayer& layer) { return layer.GetMaterials(); });
}

int FbxLayerContainer::CreateLayer()
{
    m_aLayers.push_back(std::make_unique<FbxLayer>());
    return int(m_aLayers.size() - 1);
}

void FbxGeometry::SetControlPointAt(const FbxVector4& p, int n)
{
    if (n >= 0 && size_t(n) < m_aControlPoints.size())
        m_aControlPoints[size_t(n)] = p;
}

int FbxGeometry::AddDeformer(FbxDeformer* pDeformer)
{
    if (!pDeformer)
        return -1;
    auto it = std::find(m_aDeformers.begin(), m_aDeformers.end(), pDeformer);
    if (it != m_aDeformers.end())
        return int(it - m_aDeformers.begin());
    m_aDeformers.push_back(pDeformer);
    return int(m_aDeformers.size() - 1);
}

int FbxGeometry::GetDeformerCount(int eType) const
{
    return int(std::count_if(m_aDeformers.begin(), m_aDeformers.end(), [&](const FbxDeformer* p) { return p->GetDeformerType() == eType; }));
}

FbxDeformer* FbxGeometry::GetDeformer(int n, int eType) const
{
    for (FbxDeformer* pDeformer : m_aDeformers)
        if (pDeformer->GetDeformerType() == eType && n-- == 0)
            return pDeformer;
    return nullptr;
}

int FbxGeometry::GetShapeCount() const
{
    int nCount = 0;
    for (int b = 0; b < GetDeformerCount(FbxDeformer::eBlendShape); ++b)
    {
        const auto* pBlendShape = static_cast<const FbxBlendShape*>(GetDeformer(b, FbxDeformer::eBlendShape));
        for (int c = 0; c < pBlendShape->GetBlendShapeChannelCount(); ++c)
            nCount += pBlendShape->GetBlendShapeChannel(c)->GetTargetShapeCount();
    }
    return nCount;
}

FbxAnimCurve* FbxGeometry::GetShapeChannel(int nBlendShape, int nChannel, FbxAnimLayer* pLayer, bool) const
{
    const auto* pBlendShape = static_cast<const FbxBlendShape*>(GetDeformer(nBlendShape, FbxDeformer::eBlendShape));
    const FbxBlendShapeChannel* pChannel = pBlendShape ? pBlendShape->GetBlendShapeChannel(nChannel) : nullptr;
    return pChannel ? pChannel->DeformPercent.GetCurve(pLayer) : nullptr;
}

void FbxMesh::BeginPolygon(int nMaterial, int, int, bool)
{
    if (m_bInPolygon)
        EndPolygon();
    const int nPolygon = int(m_aPolygonStarts.size());
    m_aPolygonStarts.push_back(int(m_aPolygonVertices.size()));
    m_bInPolygon = true;
    if (FbxLayer* pLayer = GetLayer(0))
        if (FbxLayerElementMaterial* pMaterials = pLayer->GetMaterials())
        {
            FbxLayerElementArrayTemplate<int>& aIndices = pMaterials->GetIndexArray();
            if (aIndices.GetCount() <= nPolygon)
                aIndices.SetCount(nPolygon + 1);
            aIndices.SetAt(nPolygon, nMaterial);
        }
}

void FbxMesh::AddPolygon(int nControlPoint, int nTextureUV)
{
    if (!m_bInPolygon)
        BeginPolygon();
    m_aPolygonVertices.push_back(nControlPoint);
    if (nTextureUV >= 0)
        if (FbxLayer* pLayer = GetLayer(0))
            if (FbxLayerElementUV* pUVs = pLayer->GetUVs())
                pUVs->GetIndexArray().Add(nTextureUV);
}

void FbxMesh::EndPolygon()
{
    m_bInPolygon = false;
}

int FbxMesh::GetPolygonSize(int nPolygon) const
{
    if (nPolygon < 0 || size_t(nPolygon) >= m_aPolygonStarts.size())
        return -1;
    const size_t nEnd = size_t(nPolygon) + 1 < m_aPolygonStarts.size() ? size_t(m_aPolygonStarts[size_t(nPolygon) + 1])
                                                                       : m_aPolygonVertices.size();
    return int(nEnd) - m_aPolygonStarts[size_t(nPolygon)];
}

int FbxMesh::GetPolygonVertex(int nPolygon, int nCorner) const
{
    const int nSize = GetPolygonSize(nPolygon);
    if (nCorner < 0 || nCorner >= nSize)
        return -1;
    return m_aPolygonVertices[size_t(m_aPolygonStarts[size_t(nPolygon)] + nCorner)];
}

int FbxMesh::GetPolygonVertexIndex(int nPolygon) const
{
    return nPolygon >= 0 && size_t(nPolygon) < m_aPolygonStarts.size() ? m_aPolygonStarts[size_t(nPolygon)] : -1;
}

void FbxMesh::SetPolygons(std::vector<int> aVertices, std::vector<int> aStarts)
{
    m_aPolygonVertices = std::move(aVertices);
    m_aPolygonStarts = std::move(aStarts);
    m_bInPolygon = false;
}

bool FbxMesh::GetPolygonVertexNormal(int nPolygon, int nCorner, FbxVector4& normal) const
{
    const FbxLayerElementNormal* pNormals = GetElementNormal(0);
    const int nVertex = GetPolygonVertex(nPolygon, nCorner);
    return pNormals && nVertex >= 0 && pNormals->GetCornerValue(nPolygon, GetPolygonVertexIndex(nPolygon) + nCorner, nVertex, normal);
}

bool FbxMesh::GetPolygonVertexUV(int nPolygon, int nCorner, const char* szUVSet, FbxVector2& uv, bool& bUnmapped) const
{
    bUnmapped = true;
    const FbxLayerElementUV* pUVs = GetElementUV(szUVSet);
    const int nVertex = GetPolygonVertex(nPolygon, nCorner);
    if (!pUVs || nVertex < 0)
        return false;
    bUnmapped = !pUVs->GetCornerValue(nPolygon, GetPolygonVertexIndex(nPolygon) + nCorner, nVertex, uv);
    return true;
}

void FbxNurbsCurve::InitControlPoints(int nCount, EType eType)
{
    FbxGeometry::InitControlPoints(nCount);
    m_eType = eType;
    m_aKnots.assign(size_t(std::max(nCount, 0) + m_nOrder), 0.0);
}

void FbxNurbsCurve::SetOrder(int nOrder)
{
    m_nOrder = std::max(nOrder, 1);
    m_aKnots.resize(size_t(GetControlPointsCount() + m_nOrder), 0.0);
}

#include "nodes/core/Skin.h"

#include "model/ComputeBudget.h"
#include "nodes/core/SkinInterpolation.h"
#include "oxacommon/OxaMatrix.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

SSkinVertex::SSkinVertex()
    : in_vPosition(0.0f, 0.0f, 0.0f, 1.0f), in_vNormal(0.0f, 0.0f, 1.0f, 0.0f), in_vBinormal(0.0f, 1.0f, 0.0f, 0.0f),
      in_vTangent(1.0f, 0.0f, 0.0f), in_vPickIndex(0), in_vColor(0)
{
    float afWind[12];
    GetDefaultWindData(afWind);
    SetWindData(afWind);
}

void SSkinVertex::GetWindData(float* pWind) const
{
    const OxaVec4* apGroups[3] = {&in_vBranchWindAlpha, &in_vBranchWindBeta, &in_vBranchWindGamma};
    for (int nGroup = 0; nGroup < 3; ++nGroup)
    {
        pWind[4 * nGroup] = apGroups[nGroup]->x;
        pWind[4 * nGroup + 1] = apGroups[nGroup]->y;
        pWind[4 * nGroup + 2] = apGroups[nGroup]->z;
        pWind[4 * nGroup + 3] = apGroups[nGroup]->w;
    }
}

void SSkinVertex::SetWindData(const float* pWind)
{
    OxaVec4* apGroups[3] = {&in_vBranchWindAlpha, &in_vBranchWindBeta, &in_vBranchWindGamma};
    for (int nGroup = 0; nGroup < 3; ++nGroup)
        *apGroups[nGroup] =
            OxaVec4(pWind[4 * nGroup], pWind[4 * nGroup + 1], pWind[4 * nGroup + 2], pWind[4 * nGroup + 3]);
}

float SSkinVertex::GetWind(int nIndex) const
{
    float afWind[12];
    GetWindData(afWind);
    return afWind[nIndex];
}

void SSkinVertex::SetWind(int nIndex, float fValue)
{
    float afWind[12];
    GetWindData(afWind);
    afWind[nIndex] = fValue;
    SetWindData(afWind);
}

namespace
{
// One block: uiCount render vertices, then uiCount data records, all holding their defaults (the wind
// defaults are queried once per block, not per vertex).
SSkinVertex* AllocateVertexBlock(uint32_t uiCount)
{
    const size_t nBytes = static_cast<size_t>(uiCount) * (sizeof(SSkinVertex) + sizeof(SSkinVertexData));
    void* pBlock = ::operator new(nBytes);
    SSkinVertex* pVertices = static_cast<SSkinVertex*>(pBlock);
    std::uninitialized_fill_n(pVertices, uiCount, SSkinVertex());
    std::uninitialized_fill_n(reinterpret_cast<SSkinVertexData*>(pVertices + uiCount), uiCount, SSkinVertexData());
    return pVertices;
}

constexpr uint8_t c_uiCopiedFlags =
    0x01 | 0x02 | 0x04 | SKIN_FLAG_STRIP_PARITY | SKIN_FLAG_RELATIVE_TO_ANCHOR | SKIN_FLAG_KEEP_VERTEX_ANCHORS;

// Grows an index array to at least uiCount entries (contents not kept when it has to reallocate).
void ReserveIndexArray(uint32_t*& pIndices, uint32_t& uiCapacity, uint32_t uiCount)
{
    if (uiCount > uiCapacity)
    {
        delete[] pIndices;
        pIndices = new uint32_t[uiCount];
        uiCapacity = uiCount;
    }
}

bool HasNaN(const OxaVec3& vec)
{
    return std::isnan(vec.x) || std::isnan(vec.y) || std::isnan(vec.z);
}

// Every entry of the triangle index list (a vertex referenced k times is visited k times), with the anchor
// added when positions are relative to it; positions with a NaN coordinate are skipped.
template <typename TVisit> void ForEachReferencedPosition(const CSkin& skin, TVisit visit)
{
    const bool bAddAnchor = (skin.m_uiFlags & SKIN_FLAG_RELATIVE_TO_ANCHOR) != 0;
    for (uint32_t uiIndex = 0; uiIndex < skin.m_uiNumIndices; ++uiIndex)
    {
        OxaVec3 vecPosition = skin.m_pVertices[skin.m_pIndices[uiIndex]].in_vPosition.GetXYZ();
        if (HasNaN(vecPosition))
            continue;
        if (bAddAnchor)
            vecPosition += skin.m_vecAnchor;
        visit(vecPosition);
    }
}

} // namespace

CSkin::CSkin() = default;

CSkin::CSkin(const CSkin& other)
{
    *this = other;
}

CSkin::~CSkin()
{
    FreeVertices();
    FreeIndices();
    FreeQuadIndices();
    delete m_pFacePlanes;
    m_pFacePlanes = nullptr;
}

void CSkin::FreeVertices()
{
    ::operator delete(m_pVertices);
    m_pVertices = nullptr;
    m_pVertexData = nullptr;
    m_uiNumVertices = 0;
    m_uiVertexCapacity = 0;
}

void CSkin::FreeIndices()
{
    delete[] m_pIndices;
    m_pIndices = nullptr;
    m_uiNumIndices = 0;
    m_uiIndexCapacity = 0;
}

void CSkin::FreeQuadIndices()
{
    delete[] m_pQuadIndices;
    m_pQuadIndices = nullptr;
    m_uiNumQuadIndices = 0;
    m_uiQuadIndexCapacity = 0;
}

void CSkin::SetVertexCount(uint32_t uiCount)
{
    // Every vertex a computation adds to a skin counts against its tree's budget.
    if (uiCount > m_uiNumVertices)
        CComputeBudget::ChargeActiveVertices(uiCount - m_uiNumVertices);
    if (uiCount > m_uiVertexCapacity)
    {
        FreeVertices();
        m_pVertices = AllocateVertexBlock(uiCount);
        m_pVertexData = reinterpret_cast<SSkinVertexData*>(m_pVertices + uiCount);
        m_uiVertexCapacity = uiCount;
    }
    m_uiNumVertices = uiCount;
    m_uiNumVerticesBuilt = uiCount;
}

void CSkin::SetTriangleIndexCount(uint32_t uiCount)
{
    ReserveIndexArray(m_pIndices, m_uiIndexCapacity, uiCount);
    m_uiNumIndices = uiCount;
}

void CSkin::ReserveQuadIndices(uint32_t uiCount)
{
    ReserveIndexArray(m_pQuadIndices, m_uiQuadIndexCapacity, uiCount);
}

CSkin& CSkin::operator=(const CSkin& other)
{
    if (this != &other)
    {
        if (other.m_uiNumVertices > 0)
        {
            SetVertexCount(other.m_uiNumVertices);
            std::memcpy(m_pVertices, other.m_pVertices, sizeof(SSkinVertex) * m_uiNumVertices);
            std::memcpy(m_pVertexData, other.m_pVertexData, sizeof(SSkinVertexData) * m_uiNumVertices);
        }
        else
        {
            FreeVertices();
        }

        if (other.m_uiNumIndices > 0)
        {
            SetTriangleIndexCount(other.m_uiNumIndices);
            std::memcpy(m_pIndices, other.m_pIndices, sizeof(uint32_t) * m_uiNumIndices);
        }
        else
        {
            FreeIndices();
        }

        if (other.m_uiNumQuadIndices > 0 && other.m_pQuadIndices)
        {
            ReserveQuadIndices(other.m_uiNumQuadIndices);
            m_uiNumQuadIndices = other.m_uiNumQuadIndices;
            std::memcpy(m_pQuadIndices, other.m_pQuadIndices, sizeof(uint32_t) * m_uiNumQuadIndices);
        }
        else
        {
            FreeQuadIndices();
        }

        m_uiFlags = static_cast<uint8_t>((m_uiFlags & ~c_uiCopiedFlags) | (other.m_uiFlags & c_uiCopiedFlags));
        m_vecAnchor = other.m_vecAnchor;
        m_vecStoredAmbientOcclusion = other.m_vecStoredAmbientOcclusion;
        m_nTag = other.m_nTag;
    }
    m_uiNumVerticesBuilt = m_uiNumVertices;

    if (other.m_pFacePlanes)
    {
        BuildFacePlanes();
    }
    else
    {
        delete m_pFacePlanes;
        m_pFacePlanes = nullptr;
    }

    m_nScratch = 0;
    m_uiBufferIndexStart = 0;
    m_uiBufferIndexEnd = 0;
    return *this;
}

void CSkin::BuildFacePlanes()
{
    if (!m_pFacePlanes)
        m_pFacePlanes = new SSkinFacePlanes;
    const size_t nTriangles = m_uiNumIndices / 3;
    m_pFacePlanes->m_vecPlanes.resize(nTriangles, OxaVec4(0.0f, 0.0f, 1.0f, 0.0f));
    m_pFacePlanes->m_vecNormals.resize(nTriangles);
    m_pFacePlanes->m_vecEdges1.resize(nTriangles);
    m_pFacePlanes->m_vecEdges2.resize(nTriangles);
    for (size_t nTriangle = 0; nTriangle < nTriangles; ++nTriangle)
    {
        const OxaVec3 v0 = m_pVertices[m_pIndices[3 * nTriangle]].in_vPosition.GetXYZ();
        const OxaVec3 v1 = m_pVertices[m_pIndices[3 * nTriangle + 1]].in_vPosition.GetXYZ();
        const OxaVec3 v2 = m_pVertices[m_pIndices[3 * nTriangle + 2]].in_vPosition.GetXYZ();
        const OxaVec3 vecEdge1 = v1 - v0;
        const OxaVec3 vecEdge2 = v2 - v0;
        OxaVec3 vecNormal = Cross(vecEdge1, vecEdge2);
        vecNormal.Normalize();
        m_pFacePlanes->m_vecPlanes[nTriangle] = OxaVec4(vecNormal, -Dot(vecNormal, v0));
        m_pFacePlanes->m_vecNormals[nTriangle] = vecNormal;
        m_pFacePlanes->m_vecEdges1[nTriangle] = vecEdge1;
        m_pFacePlanes->m_vecEdges2[nTriangle] = vecEdge2;
    }
}

void CSkin::ExpandBounds(OxaBox& box) const
{
    ForEachReferencedPosition(*this, [&box](const OxaVec3& vecPosition) { box.ExpandToInclude(vecPosition); });
}

void CSkin::ExpandBoundsTransformed(OxaBox& box, const OxaMatrix4& mat) const
{
    ForEachReferencedPosition(*this, [&box, &mat](const OxaVec3& vecPosition) {
        box.ExpandToInclude(TransformPointByMatrix4(vecPosition, mat));
    });
}

void CSkin::SetAllBoneIds(int32_t nBoneId)
{
    for (uint32_t uiVertex = 0; uiVertex < m_uiNumVertices; ++uiVertex)
        m_pVertexData[uiVertex].nBoneId = nBoneId;
}

void CSkin::TakeStoredAmbientOcclusion()
{
    const bool bStored = m_vecStoredAmbientOcclusion.size() == m_uiNumVertices;
    for (uint32_t i = 0; i < m_uiNumVertices; ++i)
        m_pVertexData[i].vecAmbientOcclusion =
            bStored ? m_vecStoredAmbientOcclusion[i] : OxaVec4(0.0f, 0.0f, 0.0f, 1.0f);
    m_vecStoredAmbientOcclusion.clear();
}

void CSkin::CopyVerticesToBuffer(SSkinVertex* pDestination, OxaBox& box, uint32_t uiPickId, bool bBinormalFromData)
{
    const bool bKeepVertexAnchors = (m_uiFlags & SKIN_FLAG_KEEP_VERTEX_ANCHORS) != 0;
    const bool bRelativeToAnchor = (m_uiFlags & SKIN_FLAG_BUFFER_RELATIVE_TO_ANCHOR) != 0;
    for (uint32_t uiVertex = 0; uiVertex < m_uiNumVertices; ++uiVertex)
    {
        SSkinVertex& sVertex = m_pVertices[uiVertex];
        if (!bKeepVertexAnchors)
        {
            sVertex.in_vAnchor.x = m_vecAnchor.x;
            sVertex.in_vAnchor.y = m_vecAnchor.y;
            sVertex.in_vAnchor.z = m_vecAnchor.z;
        }
        sVertex.in_vPosition.w = m_pVertexData[uiVertex].vecAmbientOcclusion.w;
        sVertex.in_vPickIndex = uiPickId;

        SSkinVertex& sCopy = pDestination[uiVertex];
        sCopy = sVertex;
        if (bRelativeToAnchor)
        {
            sCopy.in_vPosition.x = sVertex.in_vPosition.x - m_vecAnchor.x;
            sCopy.in_vPosition.y = sVertex.in_vPosition.y - m_vecAnchor.y;
            sCopy.in_vPosition.z = sVertex.in_vPosition.z - m_vecAnchor.z;
        }
        if (bBinormalFromData)
        {
            sCopy.in_vBinormal.x = m_pVertexData[uiVertex].vecAux2.x;
            sCopy.in_vBinormal.y = m_pVertexData[uiVertex].vecAux2.y;
            sCopy.in_vBinormal.z = 0.0f;
        }
    }
    box.ExpandToInclude(m_cBounds);
}

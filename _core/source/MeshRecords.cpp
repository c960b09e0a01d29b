/*
 * Handles the geometry records of a mesh between loading and release: splits quads into triangles,
 * supplies a default cut-out, and builds and frees the skin used for ray casting. That skin is a
 * copy made on first need, so later edits to the vertices do not reach it while it exists.
 */
#include "MeshRecords.h"
#include "Assets.h"
#include "Skin.h"

void AppendQuadTriangles(SMeshLod& lod)
{
    const std::vector<int32_t>& vecQuads = lod.QuadIndices;
    lod.Indices.reserve(lod.Indices.size() + 3 * vecQuads.size() / 4 + 1);
    const auto AppendTriangle = [&lod](int32_t a, int32_t b, int32_t c) {
        // A quad with a repeated corner collapses to one triangle: 4, 5, 6, 6 gives 4, 5, 6, and
        // the second one, 5, 6, 6, is dropped.
        if (a != b && b != c && a != c)
            lod.Indices.insert(lod.Indices.end(), {a, b, c});
    };
    // One to three indices left over at the end form no quad and are ignored. The quad list itself
    // stays, so the caller clears it to avoid adding the triangles twice.
    for (size_t i = 0; i + 3 < vecQuads.size(); i += 4)
    {
        AppendTriangle(vecQuads[i], vecQuads[i + 1], vecQuads[i + 3]);
        AppendTriangle(vecQuads[i + 1], vecQuads[i + 2], vecQuads[i + 3]);
    }
}

void DeleteRayCastSkin(CSkin* pSkin)
{
    delete pSkin;
}

void ReleaseRayCastState(SMeshInfo& sInfo)
{
    for (SMeshLod& sLod : sInfo.Lods)
    {
        // The ray caster was started on the skin's raw pointer, so it ends before the skin is let
        // go.
        sLod.RayCast.End();
        sLod.RayCastSkin.Reset();
    }
}

void DeleteMeshInfo(SMeshInfo* pInfo)
{
    if (pInfo == nullptr)
        return;
    ReleaseRayCastState(*pInfo);
    delete pInfo;
}

void SMeshLod::InitDefaultCutout()
{
    // An existing cut-out is never overwritten, which makes repeated calls harmless.
    if (HasCutout)
        return;
    CutoutStyle = 0;
    Tessellation = 0.0f;
    EdgeTessellation = 0.0f;
    TwoSided = false;
    PivotX = 0.5f;
    PivotY = 0.25f;
    // A square of side 0.8 centred on (0.5, 0.5); the pivot lies midway across it, 0.15 from the
    // edge at y = 0.1.
    Points.insert(Points.end(), {{0.1f, 0.1f}, {0.9f, 0.1f}, {0.9f, 0.9f}, {0.1f, 0.9f}});
    Mask.assign(c_nCutoutCells, true);
    Color.assign(c_nCutoutCells, 0xffffffffu);
    CutoutLayers.clear();
    CutoutAnchors.clear();
    HasCutout = true;
}

void CAssets::SMesh::InitDefaultCutouts()
{
    for (SMeshLod& sLod : Lods)
        sLod.InitDefaultCutout();
}

void SMeshInfo::PrepareForOctree(unsigned nLod)
{
    if (nLod >= Lods.size())
        return;
    SMeshLod& sLod = Lods[nLod];
#pragma omp critical(MeshRayCasting)
    {
        // Tested inside the critical section, so two threads asking for the same level cannot both
        // build a skin.
        if (sLod.RayCastSkin.m_pObject == nullptr)
        {
            auto* pSkin = new CSkin;
            const auto uiVertices = static_cast<uint32_t>(sLod.Vertices.size());
            pSkin->SetVertexCount(uiVertices);
            for (uint32_t i = 0; i < uiVertices; ++i)
            {
                const SMeshVertex& sSource = sLod.Vertices[i];
                SSkinVertex& sVertex = pSkin->m_pVertices[i];
                // Stored positions are scaled, and this brings them back to file units: 0.5 with a
                // scale of 20 becomes 10.
                const OxaVec3 vecPosition = sSource.Position * sLod.OrigScale;
                sVertex.in_vPosition = OxaVec4(vecPosition, 1.0f);
                sVertex.in_vLodData = OxaVec4(vecPosition, 1.0f);
                sVertex.in_vNormal = OxaVec4(sSource.Normal, 0.0f);
                sVertex.in_vBinormal = OxaVec4(sSource.Binormal, 0.0f);
                sVertex.in_vTangent = sSource.Tangent;
                sVertex.in_vTexCoords = OxaVec4(sSource.TexCoord.x, sSource.TexCoord.y, 0.0f, 0.0f);
                SSkinVertexData& sData = pSkin->m_pVertexData[i];
                sData = SSkinVertexData();
                sData.vecAux0 = sSource.UnwrapTexCoord;
                sData.vecAmbientOcclusion = OxaVec4(0.0f, 0.0f, 0.0f, 1.0f);
            }
            // Indices are copied as they are; the ray caster leaves out triangles that name missing vertices.
            pSkin->SetTriangleIndexCount(static_cast<uint32_t>(sLod.Indices.size()));
            // A negative index turns into a huge unsigned one, -1 into 4294967295, and so counts
            // as a missing vertex.
            for (size_t i = 0; i < sLod.Indices.size(); ++i)
                pSkin->m_pIndices[i] = static_cast<uint32_t>(sLod.Indices[i]);
            pSkin->m_cBounds = sLod.Extents;
            pSkin->m_uiFlags = SKIN_FLAG_STRIP_PARITY;
            sLod.RayCastSkin = pSkin;
        }
        sLod.RayCast.Start(sLod.RayCastSkin.m_pObject, 1);
    }
}

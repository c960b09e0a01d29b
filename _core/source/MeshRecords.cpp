#include "MeshRecords.h"
#include "Assets.h"
#include "Skin.h"

void AppendQuadTriangles(SMeshLod& lod)
{
    const std::vector<int32_t>& vecQuads = lod.QuadIndices;
    lod.Indices.reserve(lod.Indices.size() + 3 * vecQuads.size() / 4 + 1);
    const auto AppendTriangle = [&lod](int32_t a, int32_t b, int32_t c) {
        if (a != b && b != c && a != c)
            lod.Indices.insert(lod.Indices.end(), {a, b, c});
    };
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
    if (HasCutout)
        return;
    CutoutStyle = 0;
    Tessellation = 0.0f;
    EdgeTessellation = 0.0f;
    TwoSided = false;
    PivotX = 0.5f;
    PivotY = 0.25f;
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

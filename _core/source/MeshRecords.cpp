#include "Assets.h"
#include "MeshRecords.h"
#include "Skin.h"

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

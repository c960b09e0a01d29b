#pragma once
// Grid meshes for node tests: a flat blade of quads in the XY plane, and a mesh asset made of such levels.
#include "assets/Assets.h"
#include "assets/MeshRecords.h"
#include "model/TreeModel.h"

#include <string>
#include <vector>

// A flat leaf blade in the XY plane of nColumns quads: x from -0.5 to 0.5, y from 0 to 1, facing +Z.
inline void FillLeafMeshGridLevel(SMeshLod& sLevel, int nColumns)
{
    sLevel = SMeshLod();
    for (int nRow = 0; nRow < 2; ++nRow)
        for (int nColumn = 0; nColumn <= nColumns; ++nColumn)
        {
            SMeshVertex sVertex;
            const float u = static_cast<float>(nColumn) / static_cast<float>(nColumns);
            sVertex.Position = OxaVec3(u - 0.5f, static_cast<float>(nRow), 0.0f);
            sVertex.Normal = OxaVec3(0.0f, 0.0f, 1.0f);
            sVertex.Binormal = OxaVec3(0.0f, 1.0f, 0.0f);
            sVertex.Tangent = OxaVec3(1.0f, 0.0f, 0.0f);
            sVertex.TexCoord = OxaVec2(u, static_cast<float>(nRow));
            sLevel.Vertices.push_back(sVertex);
            sLevel.Extents.ExpandToInclude(sVertex.Position);
        }
    const int nStride = nColumns + 1;
    for (int nColumn = 0; nColumn < nColumns; ++nColumn)
    {
        const int a = nColumn, b = nColumn + 1, c = nStride + nColumn + 1, d = nStride + nColumn;
        sLevel.Indices.insert(sLevel.Indices.end(), {a, b, c, a, c, d});
        sLevel.QuadIndices.insert(sLevel.QuadIndices.end(), {a, b, c, d});
    }
}

// A mesh asset of the model whose levels are grids of the given column counts (0: an empty level); answers its id.
inline int AddGridMeshAsset(CTreeModel& model, const std::vector<int>& vecColumns)
{
    std::string strName = "grid";
    CAssets& assets = model.GetAssets();
    SMeshInfo& sMesh = assets.m_asMeshes[static_cast<size_t>(assets.AddMesh(strName, -1))];
    sMesh.Lods.assign(vecColumns.size(), SMeshLod());
    for (size_t i = 0; i < vecColumns.size(); ++i)
        if (vecColumns[i] > 0)
            FillLeafMeshGridLevel(sMesh.Lods[i], vecColumns[i]);
    return assets.m_asMeshes.back().ID;
}


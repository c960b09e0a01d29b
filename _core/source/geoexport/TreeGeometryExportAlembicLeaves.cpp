// Leaf references in an Alembic export: each distinct leaf mesh written once under "LeafMeshes", and per batch
// the places of its leaves, as points with a matrix each or as one transform per leaf.
#include "assets/Assets.h"
#include "assets/MeshRecords.h"
#include "geoexport/ExportRotation.h"
#include "geoexport/ExportSpace.h"
#include "geoexport/TreeGeometryExportAlembic.h"
#include "geometry/TreeGeometry.h"
#include "geometry/UnwrapPlacement.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaFormat.h"

using namespace Alembic::AbcGeom;

// Walks the geometry's items and writes one polygon mesh for each combination of material, mesh
// and level that leaf items use, then numbers the written meshes. ExportLeafGroups reads that
// numbering and the name list to point its leaves at meshes, so this has to run first. The meshes
// hold no placement: rotation, scale and position come from the groups. The lookup key, made of
// MaterialID, MeshID and MeshLOD, must be built the same way in both methods, or leaves no longer
// find their mesh.
void CTreeGeometryAlembicExporter::ExportLeafRefMeshes()
{
    m_mapLeafMeshes.clear();
    CTreeModel* pModel = m_pGeometry->Model;
    // Without a model there are no meshes to look up either, so the loop below then writes nothing
    // and the group stays empty.
    const bool bColors = pModel != nullptr && pModel->m_bComputeVertexColors;
    OXform group(m_oTop, TakeUniqueAlembicName(m_setTopNames, "LeafMeshes"));
    std::set<std::string> setMeshNames;

    for (const auto& pItem : m_pGeometry->Items)
    {
        const STreeGeometryItem& sItem = *pItem;
        // Mesh ids count from 1; a leaf item with a lower id refers to no mesh, and other kinds of
        // geometry are not leaf references.
        if (sItem.MeshID < 1 || (sItem.Kind != eTreeGeometryLeaves && sItem.Kind != eTreeGeometryCameraFacingLeaves))
            continue;
        // The first item with a given key also supplies the UV offset and the unwrap placement
        // below; later items with that key are skipped and reuse the mesh.
        const SLeafMeshKey key{sItem.MaterialID, sItem.MeshID, sItem.MeshLOD};
        if (m_mapLeafMeshes.count(key) != 0)
            continue;
        // A mesh the model does not hold, or a level it lacks, has nothing to write.
        const SMeshInfo* pMesh = pModel != nullptr ? pModel->GetAssets().GetMeshInfo(sItem.MeshID) : nullptr;
        // The sign is tested before the cast, since a negative level would turn into a huge
        // unsigned number.
        if (pMesh == nullptr || sItem.MeshLOD < 0 || size_t(sItem.MeshLOD) >= pMesh->Lods.size())
            continue;
        const SMeshLod& sLod = pMesh->Lods[size_t(sItem.MeshLOD)];
        const auto itMaterial = m_pGeometry->Materials.find(sItem.MaterialID);
        // With -1 as the result, no export material with an id of 0 or more counts as the mesh's
        // own, and its face sets get face 0 alone.
        const int32_t nOwnMaterial = itMaterial != m_pGeometry->Materials.end() ? itMaterial->second.ID : -1;

        // Room enough for a 32-bit level: "_lod" takes 4 characters, the largest number 10 and the
        // terminator 1, which makes 15 of the 16.
        char acLod[16];
        std::snprintf(acLod, sizeof(acLod), "_lod%d", sItem.MeshLOD);
        OPolyMesh mesh(group, TakeUniqueAlembicName(setMeshNames, MaterialName(sItem.MaterialID) + "_" +
                                                                      CollapseAlembicWhiteSpace(pMesh->Name) + acLod));
        // Recorded under its key at once, so that the next item with the same key is skipped. The
        // stored handle also gives the final, unique name to the loop at the end.
        m_mapLeafMeshes[key] = mesh;

        // When the export unwraps, the mesh's coordinates go into its entry's atlas cell, as the batches' do.
        const SUnwrapPlacement* pPlacement = m_pGeometry->FindUnwrapPlacement(sItem);
        const int64_t nVertices = int64_t(sLod.Vertices.size());
        // Whole triangles only: 8 indices give 2 triangles, and the last two indices are left out.
        const int64_t nTriangles = int64_t(sLod.Indices.size() / 3);
        std::vector<V3f> vecPositions(static_cast<size_t>(nVertices)), vecNormals(static_cast<size_t>(nVertices));
        std::vector<C3f> vecColors(static_cast<size_t>(nVertices));
        std::vector<V2f> vecUvs(static_cast<size_t>(nVertices));
        std::vector<int32_t> vecCounts(static_cast<size_t>(nTriangles)),
            vecIndices(static_cast<size_t>(nTriangles) * 3), vecAllFaces(static_cast<size_t>(nTriangles));
        // The mesh is written in its own space: the leaf groups place it.
#pragma omp parallel for schedule(static)
        for (int64_t i = 0; i < nVertices; ++i)
        {
            // Each pass writes only the elements at its own index i, and the arrays have their
            // full size beforehand, so the threads need no lock.
            const SMeshVertex& v = sLod.Vertices[size_t(i)];
            vecPositions[size_t(i)] = V3f(v.Position.x, v.Position.y, v.Position.z);
            vecNormals[size_t(i)] = V3f(v.Normal.x, v.Normal.y, v.Normal.z);
            vecColors[size_t(i)] = C3f(v.VertexColor.x, v.VertexColor.y, v.VertexColor.z);
            const OxaVec2 vecUv = ApplyUnwrapPlacement(pPlacement, v.TexCoord, sItem.UvOffset);
            vecUvs[size_t(i)] = V2f(vecUv.x, vecUv.y);
        }
#pragma omp parallel for schedule(static)
        for (int64_t t = 0; t < nTriangles; ++t)
        {
            vecCounts[size_t(t)] = 3;
            vecAllFaces[size_t(t)] = int32_t(t);
            const size_t n = size_t(t) * 3;
            // The second and third corners trade places, which reverses the winding: a source
            // triangle (4, 5, 6) is written as (4, 6, 5). The vertex arrays keep their order, so
            // normals, colours and coordinates still match by index.
            vecIndices[n] = sLod.Indices[n];
            vecIndices[n + 1] = sLod.Indices[n + 2];
            vecIndices[n + 2] = sLod.Indices[n + 1];
        }

        OPolyMeshSchema& schema = mesh.getSchema();
        // The colours are gathered in any case but written only when the model computes them;
        // otherwise the mesh has no "color" parameter.
        if (bColors)
        {
            OC3fGeomParam color(schema.getArbGeomParams(), "color", false, kVaryingScope, 1);
            color.set(OC3fGeomParam::Sample(C3fArraySample(vecColors), kVaryingScope));
        }
        // Coordinates and normals have varying scope, one value per vertex, so they share the
        // position indices and need no index list of their own.
        schema.set(OPolyMeshSchema::Sample(P3fArraySample(vecPositions), Int32ArraySample(vecIndices),
                                           Int32ArraySample(vecCounts),
                                           OV2fGeomParam::Sample(V2fArraySample(vecUvs), kVaryingScope),
                                           ON3fGeomParam::Sample(N3fArraySample(vecNormals), kVaryingScope)));

        // A face set per export material: its own lists every face, the others face 0.
        const std::vector<int32_t> vecFirstFace{0};
        for (const auto& [nId, sMaterial] : m_pGeometry->Materials)
        {
            OFaceSet faceSet = schema.createFaceSet(sMaterial.Name + "SG");
            // The assignment is a path in the archive, so it resolves only if a material object of
            // exactly this name exists under "/Materials".
            Alembic::AbcMaterial::addMaterialAssignment(faceSet, "/Materials/" + sMaterial.Name, ".material.assign");
            // The comparison uses the entry's ID and not its key in the map, matching how
            // nOwnMaterial was taken from the item's material.
            const bool bOwn = sMaterial.ID == nOwnMaterial;
            faceSet.getSchema().set(OFaceSetSchema::Sample(Int32ArraySample(bOwn ? vecAllFaces : vecFirstFace)));
        }
    }

    // Both results come from one pass in the map's key order, so a mesh's index is also its
    // position in the name list. That holds only if the name list is empty on entry, because the
    // numbering starts at 0.
    int nIndex = 0;
    for (const auto& [key, mesh] : m_mapLeafMeshes)
    {
        m_vecLeafMeshNames.push_back(mesh.getName());
        m_mapLeafMeshIndex[key] = nIndex++;
    }
}

// Turns a batch's leaf references into one child object per material. A first loop gathers
// parallel arrays in which element i belongs to leaf i, and the setting CacheAlembicLeafRefs then
// picks how they are written: 1 gives a single points object, any other value a group with one
// transform per leaf. Both forms use the same matrices and places, so a change to the gathering
// loop affects both.
void CTreeGeometryAlembicExporter::ExportLeafGroups(const STreeGeometryBatch& batch, SAlembicBatchObjects& objects,
                                                    uint32_t uiTimeSampling)
{
    const SExportSettings& sSettings = m_pGeometry->ExportSettings;
    const bool bExtra = sSettings.CacheExtraAttributes;
    const auto& afAxes = m_pGeometry->AxisMatrix;
    const float fScale = sSettings.TransformScale;

    for (const auto& [nMaterial, vecItems] : batch.LeafReferencesByMaterial)
    {
        const std::string strMaterial = MaterialName(nMaterial);
        const std::string strGroup = batch.Name + "_" + strMaterial + "_Group";

        // Per leaf: L = Q x A x k (the rotation, the export axes, the leaf's scale on top of the export scale)
        // and its place relative to the batch origin in export axes.
        std::vector<V3f> vecPlaces;
        std::vector<M33f> vecMatrices;
        std::vector<uint64_t> vecIds;
        std::vector<uint32_t> vecHierarchy, vecMeshes;
        std::vector<uint16_t> vecLevels;
        for (size_t i = 0; i < vecItems.size(); ++i)
        {
            const STreeGeometryItem& sItem = *vecItems[i];
            float afRotation[3][3], afLeaf[3][3];
            // The matrices act on row vectors, so the left factor applies first: the leaf is
            // turned in model space and then taken to the export axes. Swapping the factors would
            // turn it about the wrong axis.
            MakeRowVectorRotation(sItem.RotAxis, sItem.RotAngle, afRotation);
            MultiplyRowVectorMatrices(afRotation, afAxes, afLeaf);
            // A leaf scale of 2 with an export scale of 0.5 gives k = 1. It goes into the 3x3
            // matrix only; the place is computed separately.
            const float k = sItem.Scale * fScale;
            M33f matLeaf;
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    matLeaf[r][c] = afLeaf[r][c] * k;
            // The batch origin is subtracted before the axes are changed, while both positions are
            // still in model space.
            const float afOffset[3] = {sItem.Position[0] - batch.AbsPosition[0], sItem.Position[1] - batch.AbsPosition[1],
                                       sItem.Position[2] - batch.AbsPosition[2]};
            float afPlace[3];
            TransformExportPoint(afAxes, afOffset, afPlace);
            vecPlaces.emplace_back(afPlace[0], afPlace[1], afPlace[2]);
            vecMatrices.push_back(matLeaf);
            vecIds.push_back(uint64_t(i));
            // Both arrays stay empty without the extra attributes, so the code below may index
            // them only under the same flag.
            if (bExtra)
            {
                const SExportHierarchyEntry& sEntry = FindHierarchyEntry(CExportHierarchy::KeyOf(sItem));
                vecHierarchy.push_back(uint32_t(sEntry.Index));
                vecLevels.push_back(uint16_t(sEntry.Depth));
            }
            const auto itMesh = m_mapLeafMeshIndex.find(SLeafMeshKey{sItem.MaterialID, sItem.MeshID, sItem.MeshLOD});
            vecMeshes.push_back(itMesh != m_mapLeafMeshIndex.end() ? uint32_t(itMesh->second) : 0u);
        }

        if (sSettings.CacheAlembicLeafRefs == 1)
        {
            // The name is drawn from the batch's own set of child names, so the group cannot clash
            // with a name already taken from that set.
            OPoints points(objects.Xform, TakeUniqueAlembicName(objects.ChildNames, strGroup));
            OCompoundProperty params = points.getSchema().getArbGeomParams();
            OM33fGeomParam transform(params, "transform", false, kVaryingScope, 1, uiTimeSampling);
            points.getSchema().set(OPointsSchema::Sample(P3fArraySample(vecPlaces), UInt64ArraySample(vecIds)));
            transform.set(OM33fGeomParam::Sample(M33fArraySample(vecMatrices), kVaryingScope));
            if (bExtra)
            {
                OStringGeomParam hierarchy(params, "hierarchy", true, kVaryingScope, 1, uiTimeSampling);
                // An indexed parameter: the table holds the hierarchy paths and each leaf stores
                // only a number. A leaf with index 3 has the fourth path.
                hierarchy.set(OStringGeomParam::Sample(StringArraySample(m_vecHierarchyPaths),
                                                       UInt32ArraySample(vecHierarchy), kVaryingScope));
                OUInt16GeomParam level(params, "hierarchy_level", false, kVaryingScope, 1, uiTimeSampling);
                level.set(OUInt16GeomParam::Sample(UInt16ArraySample(vecLevels), kVaryingScope));
            }
            // Without any written mesh the index list would point into an empty table, so the
            // parameter is left out.
            if (!m_vecLeafMeshNames.empty())
            {
                OStringGeomParam mesh(params, "mesh", true, kVaryingScope, 1, uiTimeSampling);
                mesh.set(OStringGeomParam::Sample(StringArraySample(m_vecLeafMeshNames), UInt32ArraySample(vecMeshes),
                                                  kVaryingScope));
            }
            // The points object is complete for this material; what follows is the form with a
            // transform per leaf.
            continue;
        }

        OXform group(objects.Xform, TakeUniqueAlembicName(objects.ChildNames, strGroup));
        // Starts empty for each group, because names have to differ only among children of the
        // same parent.
        std::set<std::string> setInstanceNames;
        for (size_t i = 0; i < vecItems.size(); ++i)
        {
            OXform instance(group, TakeUniqueAlembicName(setInstanceNames,
                                                         FormatString("%s_%s_Instance_%d", batch.Name.c_str(),
                                                                      strMaterial.c_str(), int(i))));
            if (bExtra)
            {
                OCompoundProperty params = instance.getSchema().getArbGeomParams();
                OStringGeomParam hierarchy(params, "hierarchy", true, kConstantScope, 1, uiTimeSampling);
                // Constant scope means one value for the whole object, hence an array of one
                // element that still indexes the full path table.
                const std::vector<uint32_t> vecIndex{vecHierarchy[i]};
                hierarchy.set(OStringGeomParam::Sample(StringArraySample(m_vecHierarchyPaths),
                                                       UInt32ArraySample(vecIndex), kConstantScope));
                OUInt16GeomParam level(params, "hierarchy_level", false, kConstantScope, 1, uiTimeSampling);
                const std::vector<uint16_t> vecLevel{vecLevels[i]};
                level.set(OUInt16GeomParam::Sample(UInt16ArraySample(vecLevel), kConstantScope));
            }
            // Row-vector layout: the rotation and scale fill the upper 3x3, and the place goes
            // into the last row. A leaf at (1, 2, 3) has 1, 2, 3, 1 there; put into the last
            // column, the place would not act as a translation.
            M44d matInstance;
            for (int r = 0; r < 3; ++r)
            {
                for (int c = 0; c < 3; ++c)
                    matInstance[r][c] = double(vecMatrices[i][r][c]);
                matInstance[r][3] = 0.0;
            }
            matInstance[3][0] = double(vecPlaces[i].x);
            matInstance[3][1] = double(vecPlaces[i].y);
            matInstance[3][2] = double(vecPlaces[i].z);
            matInstance[3][3] = 1.0;
            XformSample sSample;
            sSample.setMatrix(matInstance);
            instance.getSchema().set(sSample);
        }
    }
}

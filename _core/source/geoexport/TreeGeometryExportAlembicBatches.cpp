// The batch tree of an Alembic export, one frame per call: the batch transforms with their translation samples,
// the batch meshes with their parameters and face sets, and the spine curves.
#include "geoexport/ExportSpace.h"
#include "geoexport/TreeGeometryExportAlembic.h"
#include "geometry/TreeGeometry.h"
#include "model/TreeModel.h"
#include "oxacommon/ParallelLoop.h"

#include <cmath>
#include <cstdio>

using namespace Alembic::AbcGeom;

namespace
{
// A model-space row vector in export axes.
V3f ToExportAxes(const float (&afAxes)[3][3], float x, float y, float z)
{
    // Normals do not come this way: they use TransformExportDirection, since they must end at unit
    // length.
    const float afIn[3] = {x, y, z};
    float afOut[3];
    TransformExportPoint(afAxes, afIn, afOut);
    return V3f(afOut[0], afOut[1], afOut[2]);
}

// How many placeholder samples an object first made on this frame needs before its own: the frames before it,
// less the first (an object made on frame 1 has none).
int PlaceholderCount(int nFrame)
{
    return nFrame >= 2 ? nFrame - 1 : 0;
}

// The three parameters of an indexed table written with every row and one index per element.
template <class PARAM, class VALUE>
void SetIndexed(PARAM& param, const std::vector<VALUE>& vecValues, const std::vector<uint32_t>& vecIndices,
                GeometryScope eScope)
{
    // The array samples point into the caller's vectors without copying them, so both vectors must
    // live until set returns. Indices {2, 1, 0} give the first element row 2, the second row 1 and
    // the third row 0; many elements may share one row.
    param.set(typename PARAM::Sample(typename PARAM::samp_type(vecValues), UInt32ArraySample(vecIndices), eScope));
}
} // namespace

// Works on one batch and then its children, parents first, because a child's objects are created
// under its parent's transform. strKey finds the record made on an earlier frame; setSiblingNames
// is used only when the transform is created.
void CTreeGeometryAlembicExporter::ExportBatchRecursive(const STreeGeometryBatch* pBatch, Alembic::Abc::OObject parent,
                                                        std::set<std::string>& setSiblingNames,
                                                        const std::string& strKey, uint32_t uiTimeSampling,
                                                        bool bPositionsOnly, int nFrame)
{
    if (IsCancelled())
        return;
    const STreeGeometryBatch& batch = *pBatch;
    const SExportSettings& sSettings = m_pGeometry->ExportSettings;

    // The first visit inserts an empty record. The reference is still used while the children
    // below insert theirs, which works because std::map never moves its elements; a container that
    // relocates them would leave it dangling.
    SAlembicBatchObjects& objects = m_mapBatchObjects[strKey];

    // An invalid transform marks the first visit. The name is taken only then; taking it on each
    // frame would turn "Trunk" into "Trunk_2" on the next one.
    if (!objects.Xform.valid())
    {
        objects.Xform = OXform(parent, TakeUniqueAlembicName(setSiblingNames, batch.Name));
        objects.Xform.getSchema().setTimeSampling(uiTimeSampling);
        for (int i = 0; i < PlaceholderCount(nFrame); ++i)
        {
            XformSample sPlaceholder;
            sPlaceholder.setTranslation(V3d(0.0, 0.0, 0.0));
            objects.Xform.getSchema().set(sPlaceholder);
        }
    }
    // With growth the points are written in absolute export coordinates and the transforms stay at identity.
    if (!sSettings.AnimationGrowth)
    {
        // RelPosition is the step from the parent batch, and nested transforms add up.
        // ExportBatchMesh and ExportSpine subtract AbsPosition from their points, so the chain of
        // these offsets is what puts the points back in place.
        const V3f vecOffset =
            ToExportAxes(m_pGeometry->AxisMatrix, batch.RelPosition[0], batch.RelPosition[1], batch.RelPosition[2]);
        XformSample sTranslation;
        sTranslation.setTranslation(V3d(double(vecOffset.x), double(vecOffset.y), double(vecOffset.z)));
        objects.Xform.getSchema().set(sTranslation);
    }

    // A batch may have no vertices and still need its transform, as its children hang below it.
    if (sSettings.Include3dGeometry && !batch.Vertices.empty())
        ExportBatchMesh(batch, objects, uiTimeSampling, bPositionsOnly, nFrame);
    // The groups are made once, on frame 0, and get no samples of their own afterwards.
    if (nFrame == 0 && sSettings.IncludeLeafReferences && !batch.LeafReferencesByMaterial.empty())
        ExportLeafGroups(batch, objects, uiTimeSampling);
    if (sSettings.IncludeBranchSpines && !batch.Spine.empty())
        ExportSpine(batch, objects, uiTimeSampling, nFrame);

    // Batches repeat names ("Branches" under every level): a record is keyed by the batch's place in the tree,
    // and a name repeated among siblings is told apart by its rank, which stays the same from frame to frame.
    std::map<std::string, int> mapRanks;
    for (const auto& pChild : batch.Children)
    {
        if (IsCancelled())
            break;
        // Children "Branches", "Leaf", "Branches" under "/Tree" get the keys "/Tree/Branches",
        // "/Tree/Leaf" and "/Tree/Branches#1". These keys are for lookup only; the archive names
        // come from TakeUniqueAlembicName, which would call the last one "Branches_2".
        const int nRank = mapRanks[pChild->Name]++;
        std::string strChildKey = strKey + "/" + pChild->Name;
        if (nRank > 0)
        {
            char acRank[16];
            std::snprintf(acRank, sizeof(acRank), "#%d", nRank);
            strChildKey += acRank;
        }
        ExportBatchRecursive(pChild.get(), objects.Xform, objects.ChildNames, strChildKey, uiTimeSampling,
                             bPositionsOnly, nFrame);
    }
}

// Works in three steps: create the mesh and its parameters if this is the first visit, compute
// points and velocities, then write either the points alone or the whole mesh with parameters and
// face sets. The positions-only path returns before the last step.
void CTreeGeometryAlembicExporter::ExportBatchMesh(const STreeGeometryBatch& batch, SAlembicBatchObjects& objects,
                                                   uint32_t uiTimeSampling, bool bPositionsOnly, int nFrame)
{
    const SExportSettings& sSettings = m_pGeometry->ExportSettings;
    // These flags decide which parameters are created on the first visit and which are set on
    // later ones. They must stay the same during an export, or a parameter that was never created
    // would be set.
    const bool bExtra = sSettings.CacheExtraAttributes;
    const bool bVelocities = sSettings.CacheVelocities;
    const bool bGrowth = sSettings.AnimationGrowth;
    // The model may be absent, and then no colour parameter is made.
    const bool bColors = m_pGeometry->Model != nullptr && m_pGeometry->Model->m_bComputeVertexColors;
    const auto& afAxes = m_pGeometry->AxisMatrix;

    // A mesh made on this call takes its topology whatever the frame: a first sample without it is no mesh.
    const bool bCreated = !objects.Mesh.valid();
    if (bCreated)
    {
        objects.Mesh = OPolyMesh(objects.Xform, TakeUniqueAlembicName(objects.ChildNames, batch.Name + "_Shape"));
        OPolyMeshSchema& schema = objects.Mesh.getSchema();
        schema.setTimeSampling(uiTimeSampling);
        OCompoundProperty params = schema.getArbGeomParams();
        // Face-varying parameters carry one index per face corner, while the uniform ones below
        // carry one entry per face.
        objects.BlendAoParam = OC3fGeomParam(params, "blend_ao", true, kFacevaryingScope, 1, uiTimeSampling);
        if (bExtra)
        {
            objects.GeomTypeParam = OStringGeomParam(params, "geom_type", true, kUniformScope, 1, uiTimeSampling);
            objects.HierarchyParam = OStringGeomParam(params, "hierarchy", true, kUniformScope, 1, uiTimeSampling);
            // The one parameter here that is not indexed: each face stores its depth directly,
            // without a table of values.
            objects.HierarchyLevelParam =
                OUInt16GeomParam(params, "hierarchy_level", false, kUniformScope, 1, uiTimeSampling);
            objects.AnchorParam = OM44fGeomParam(params, "anchor", true, kUniformScope, 1, uiTimeSampling);
            objects.SpineParam = OStringGeomParam(params, "spine", true, kUniformScope, 1, uiTimeSampling);
        }
        if (bColors)
            objects.ColorParam = OC3fGeomParam(params, "color", true, kFacevaryingScope, 1, uiTimeSampling);

        // Placeholders: one degenerate triangle at the origin, every parameter pointing at its first row.
        const std::vector<V3f> vecZero(3, V3f(0.0f, 0.0f, 0.0f));
        const std::vector<C3f> vecZeroColors(3, C3f(0.0f, 0.0f, 0.0f));
        const std::vector<V2f> vecZeroUvs(3, V2f(0.0f, 0.0f));
        const std::vector<int32_t> vecCorners{0, 0, 0}, vecCount{3};
        // Three zeros serve the three corners of the placeholder triangle and the single zero its
        // one face. Row 0 must therefore exist in the names and hierarchy tables.
        const std::vector<uint32_t> vecZeroIndices{0, 0, 0}, vecFirstRow{0};
        const std::vector<uint16_t> vecZeroLevel{0};
        for (int i = 0; i < PlaceholderCount(nFrame); ++i)
        {
            OPolyMeshSchema::Sample sPlaceholder(
                P3fArraySample(vecZero), Int32ArraySample(vecCorners), Int32ArraySample(vecCount),
                OV2fGeomParam::Sample(V2fArraySample(vecZeroUvs), UInt32ArraySample(vecZeroIndices), kFacevaryingScope),
                ON3fGeomParam::Sample(N3fArraySample(vecZero), UInt32ArraySample(vecZeroIndices), kFacevaryingScope));
            // What the real samples fill is filled here too, so that the mesh's properties and
            // parameters all receive the same number of placeholders.
            if (bVelocities)
                sPlaceholder.setVelocities(V3fArraySample(vecZero));
            schema.set(sPlaceholder);
            SetIndexed(objects.BlendAoParam, vecZeroColors, vecZeroIndices, kFacevaryingScope);
            if (bExtra)
            {
                SetIndexed(objects.HierarchyParam, m_vecHierarchyPaths, vecFirstRow, kUniformScope);
                objects.HierarchyLevelParam.set(
                    OUInt16GeomParam::Sample(UInt16ArraySample(vecZeroLevel), kUniformScope));
                SetIndexed(objects.GeomTypeParam, m_vecGeometryTypeNames, vecFirstRow, kUniformScope);
                SetIndexed(objects.AnchorParam, m_vecHierarchyMatrices, vecFirstRow, kUniformScope);
                SetIndexed(objects.SpineParam, m_vecHierarchySpines, vecFirstRow, kUniformScope);
            }
            if (bColors)
                SetIndexed(objects.ColorParam, vecZeroColors, vecZeroIndices, kFacevaryingScope);
        }
    }

    // Points of the frame: relative to the batch origin unless growth moves the batches, in export axes;
    // velocities from the position one frame earlier.
    static const float s_afNoParams[12] = {};
    // Called with 1 for the mesh points and with 2 in ExportSpine for the spine points. The
    // reference positions, one wind step earlier, are asked for only when velocities are written.
    m_pGeometry->ComputeAnimation(1, batch, nullptr, s_afNoParams, m_vecFramePositions,
                                  bVelocities ? &m_vecFrameReference : nullptr);
    const int64_t nPoints = int64_t(m_vecFramePositions.size());
    // The buffers are members reused from batch to batch. They get their full size before the
    // loop, so each pass writes only its own element and passes may run in parallel.
    m_vecPositions.resize(size_t(nPoints));
    m_vecPrevPositions.resize(bVelocities ? size_t(nPoints) : 0);
    m_vecVelocities.resize(bVelocities ? size_t(nPoints) : 0);
    const OxaVec3 vecOrigin = bGrowth ? OxaVec3(0.0f, 0.0f, 0.0f)
                                      : OxaVec3(batch.AbsPosition[0], batch.AbsPosition[1], batch.AbsPosition[2]);
    const float fFps = sSettings.AnimationFPS;
    // If no matching reference came back, the current position stands in for the earlier one and
    // the wind part of the velocity becomes zero.
    const bool bReferenceSized = m_vecFrameReference.size() == m_vecFramePositions.size();
    ForEachIndex(nPoints, 4096, [&](int64_t i) {
        const OxaVec3 p = m_vecFramePositions[size_t(i)] - vecOrigin;
        m_vecPositions[size_t(i)] = ToExportAxes(afAxes, p.x, p.y, p.z);
        if (bVelocities)
        {
            // The same origin is taken off both positions, so it cancels in the difference and the
            // velocity is that of the points within the batch.
            const OxaVec3 q = (bReferenceSized ? m_vecFrameReference[size_t(i)] : m_vecFramePositions[size_t(i)]) -
                              vecOrigin;
            m_vecPrevPositions[size_t(i)] = ToExportAxes(afAxes, q.x, q.y, q.z);
            V3f v = m_vecPositions[size_t(i)] - m_vecPrevPositions[size_t(i)];
            // Growth velocity is stored per vertex but needed per point, and PointIndices gives
            // the vertex to read for each point. It must have an entry for every point; an entry
            // beyond the vertices adds no growth part.
            const uint32_t nVertex = batch.PointIndices[size_t(i)];
            if (bGrowth && nVertex < batch.Vertices.size())
            {
                const float* g = batch.Vertices[nVertex].GrowthVelocity;
                v += ToExportAxes(afAxes, g[0], g[1], g[2]);
            }
            // Up to here v is the movement during one frame, growth part included. The frame rate
            // makes it movement per second: 0.02 units per frame at 25 frames per second become
            // 0.5.
            m_vecVelocities[size_t(i)] = v * fFps;
        }
    });

    OPolyMeshSchema& schema = objects.Mesh.getSchema();
    // A sample holding positions alone keeps the faces, texture coordinates and normals written
    // before. The point count must therefore not change, since the old face indices still address
    // the new points. The parameters and face sets also keep their earlier samples.
    if (bPositionsOnly && !bCreated)
    {
        OPolyMeshSchema::Sample sSample{P3fArraySample(m_vecPositions)};
        if (bVelocities)
            sSample.setVelocities(V3fArraySample(m_vecVelocities));
        schema.set(sSample);
        return;
    }

    // Per vertex: the normal in export axes made unit length again, the texture coordinate, (blend, AO, 0), the
    // colour.
    const int64_t nVertices = int64_t(batch.Vertices.size());
    // These arrays are per vertex, while the positions above are per point. The two are numbered
    // separately, and each face corner carries an index of both kinds.
    std::vector<V3f> vecNormals(static_cast<size_t>(nVertices));
    std::vector<V2f> vecUvs(static_cast<size_t>(nVertices));
    std::vector<C3f> vecBlendAo(static_cast<size_t>(nVertices)), vecColors(static_cast<size_t>(nVertices));
    ForEachIndex(nVertices, 4096, [&](int64_t j) {
        const STreeGeometryVertex& v = batch.Vertices[size_t(j)];
        float afNormal[3];
        TransformExportDirection(afAxes, v.Normal, afNormal);
        vecNormals[size_t(j)] = V3f(afNormal[0], afNormal[1], afNormal[2]);
        vecUvs[size_t(j)] = V2f(v.Texcoord[0], v.Texcoord[1]);
        vecBlendAo[size_t(j)] = C3f(v.Blend, v.AO, 0.0f);
        vecColors[size_t(j)] = C3f(v.VertexColor[0], v.VertexColor[1], v.VertexColor[2]);
    });

    // Faces material by material, corners in reverse order (the archive's winding is the other way round).
    std::vector<int32_t> vecFaceIndices, vecFaceCounts;
    // vecCornerVertices runs parallel to vecFaceIndices, one entry per corner. The type, hierarchy
    // and level lists run parallel to vecFaceCounts, one entry per face, and stay empty without
    // extra attributes.
    std::vector<uint32_t> vecCornerVertices, vecGeomTypes, vecHierarchy;
    std::vector<uint16_t> vecLevels;
    // 10 quads and 4 triangles need 4 * 10 + 3 * 4 = 52 corners.
    vecFaceIndices.reserve(size_t(4 * batch.QuadCount + 3 * batch.TriangleCount));
    vecCornerVertices.reserve(vecFaceIndices.capacity());
    // A negative count is raised to 0, because converted to size_t it would ask for an enormous
    // block.
    vecFaceCounts.reserve(size_t(std::max(batch.FaceCount, 0)));
    // The order of this walk fixes the face numbers. The face sets at the end count through the
    // same order and would pick wrong faces if it changed.
    for (const auto& [nMaterial, vecFaces] : batch.FacesByMaterial)
        for (const SFace& sFace : vecFaces)
        {
            // A triangle is marked by -1 as its fourth point or fourth vertex, and either one is
            // enough.
            const int nCorners = sFace.Points[3] == -1 || sFace.Vertices[3] == -1 ? 3 : 4;
            vecFaceCounts.push_back(nCorners);
            if (bExtra)
            {
                // The first corner speaks for the whole face. If its index is outside the
                // vertices, the face gets type row 0 and the hierarchy entry of a null owner.
                const int32_t nFirst = sFace.Vertices[0];
                const STreeGeometryVertex* pFirst =
                    nFirst >= 0 && size_t(nFirst) < batch.Vertices.size() ? &batch.Vertices[size_t(nFirst)] : nullptr;
                vecGeomTypes.push_back(pFirst != nullptr ? uint32_t(pFirst->GeometryType) : 0u);
                const SExportHierarchyEntry& sEntry =
                    FindHierarchyEntry(CExportHierarchy::KeyOf(pFirst != nullptr ? pFirst->Owner : nullptr));
                vecHierarchy.push_back(uint32_t(sEntry.Index));
                vecLevels.push_back(uint16_t(sEntry.Depth));
            }
            // A quad is written as corners 3, 2, 1, 0 and a triangle as 2, 1, 0. Point and vertex
            // are pushed together, so each corner keeps its own normal and texture coordinate.
            for (int c = nCorners - 1; c >= 0; --c)
            {
                vecFaceIndices.push_back(sFace.Points[c]);
                vecCornerVertices.push_back(uint32_t(sFace.Vertices[c]));
            }
        }

    // Positions are addressed by the point indices, texture coordinates and normals by the vertex
    // indices. Both lists have the same corner order and length, as face-varying data requires.
    OPolyMeshSchema::Sample sSample(
        P3fArraySample(m_vecPositions), Int32ArraySample(vecFaceIndices), Int32ArraySample(vecFaceCounts),
        OV2fGeomParam::Sample(V2fArraySample(vecUvs), UInt32ArraySample(vecCornerVertices), kFacevaryingScope),
        ON3fGeomParam::Sample(N3fArraySample(vecNormals), UInt32ArraySample(vecCornerVertices), kFacevaryingScope));
    if (bVelocities)
        sSample.setVelocities(V3fArraySample(m_vecVelocities));
    schema.set(sSample);

    SetIndexed(objects.BlendAoParam, vecBlendAo, vecCornerVertices, kFacevaryingScope);
    if (bColors)
        SetIndexed(objects.ColorParam, vecColors, vecCornerVertices, kFacevaryingScope);
    if (bExtra)
    {
        // vecGeomTypes selects names, while vecHierarchy is used three times below, for the path,
        // anchor and spine tables, whose rows match.
        SetIndexed(objects.GeomTypeParam, m_vecGeometryTypeNames, vecGeomTypes, kUniformScope);
        SetIndexed(objects.HierarchyParam, m_vecHierarchyPaths, vecHierarchy, kUniformScope);
        objects.HierarchyLevelParam.set(OUInt16GeomParam::Sample(UInt16ArraySample(vecLevels), kUniformScope));
        SetIndexed(objects.AnchorParam, m_vecHierarchyMatrices, vecHierarchy, kUniformScope);
        SetIndexed(objects.SpineParam, m_vecHierarchySpines, vecHierarchy, kUniformScope);
    }

    // One face set per export material in ascending ID: the run of the material's faces in the order above.
    int32_t nRun = 0;
    const std::vector<int32_t> vecFirstFace{0};
    // nRun is the number of the current material's first face. With 3 faces for the first
    // material, none for the second and 2 for the third, the sets are {0, 1, 2}, {} and {3, 4}.
    // This relies on both maps running in the same order and on every material with faces having a
    // record here.
    for (const auto& [nId, sMaterial] : m_pGeometry->Materials)
    {
        const std::string strSet = sMaterial.Name + "SG";
        OFaceSet faceSet;
        // When full meshes are written on several frames, the set exists from the second time on
        // and only needs another sample; creating it again under the same name would be an error.
        if (schema.hasFaceSet(strSet))
            faceSet = schema.getFaceSet(strSet);
        else
        {
            faceSet = schema.createFaceSet(strSet);
            faceSet.getSchema().setTimeSampling(uiTimeSampling);
            Alembic::AbcMaterial::addMaterialAssignment(faceSet, "/Materials/" + sMaterial.Name, ".material.assign");
            // Face 0 is the only face of a placeholder mesh.
            for (int i = 0; i < PlaceholderCount(nFrame); ++i)
                faceSet.getSchema().set(OFaceSetSchema::Sample(Int32ArraySample(vecFirstFace)));
        }
        std::vector<int32_t> vecFaces;
        const auto itFaces = batch.FacesByMaterial.find(sMaterial.ID);
        if (itFaces != batch.FacesByMaterial.end())
            for (size_t k = 0; k < itFaces->second.size(); ++k)
                vecFaces.push_back(nRun + int32_t(k));
        nRun += int32_t(vecFaces.size());
        // A material without faces in this batch still gets an empty sample. Growth may bring its
        // faces on a later frame, and the set then already has its earlier samples.
        faceSet.getSchema().set(OFaceSetSchema::Sample(Int32ArraySample(vecFaces)));
    }
}

// Follows the pattern of the mesh: create the curve on the first visit, then append one sample for
// this frame. The animated positions come from the geometry, the radii from the batch's own spine.
void CTreeGeometryAlembicExporter::ExportSpine(const STreeGeometryBatch& batch, SAlembicBatchObjects& objects,
                                               uint32_t uiTimeSampling, int nFrame)
{
    const SExportSettings& sSettings = m_pGeometry->ExportSettings;
    if (!objects.Curves.valid())
    {
        objects.Curves = OCurves(objects.Xform, TakeUniqueAlembicName(objects.ChildNames, batch.Name + "_Spine"));
        objects.Curves.getSchema().setTimeSampling(uiTimeSampling);
        if (sSettings.CacheExtraAttributes)
        {
            OCompoundProperty params = objects.Curves.getSchema().getArbGeomParams();
            // The whole curve belongs to the batch's owner, so one constant value is enough. It is
            // written once at creation, and the local parameter objects are not needed afterwards.
            const SExportHierarchyEntry& sEntry = FindHierarchyEntry(CExportHierarchy::KeyOf(batch.Owner));
            OStringGeomParam hierarchy(params, "hierarchy", true, kConstantScope, 1, uiTimeSampling);
            SetIndexed(hierarchy, m_vecHierarchyPaths, std::vector<uint32_t>{uint32_t(sEntry.Index)}, kConstantScope);
            OUInt16GeomParam level(params, "hierarchy_level", false, kConstantScope, 1, uiTimeSampling);
            const std::vector<uint16_t> vecLevel{uint16_t(sEntry.Depth)};
            level.set(OUInt16GeomParam::Sample(UInt16ArraySample(vecLevel), kConstantScope));
        }
        const std::vector<V3f> vecOrigin{V3f(0.0f, 0.0f, 0.0f)};
        // One point with a vertex count of 0 has the same shape as the real samples below, which
        // also hold one point more than they count.
        const std::vector<int32_t> vecNoVertices{0};
        const std::vector<float> vecNoWidth{0.0f};
        for (int i = 0; i < PlaceholderCount(nFrame); ++i)
            objects.Curves.getSchema().set(OCurvesSchema::Sample(
                P3fArraySample(vecOrigin), Int32ArraySample(vecNoVertices), kLinear, kNonPeriodic,
                OFloatGeomParam::Sample(FloatArraySample(vecNoWidth), kVertexScope)));
    }

    static const float s_afNoParams[12] = {};
    // Overwrites the position buffer that ExportBatchMesh used for the same batch, which is
    // finished with it by now.
    m_pGeometry->ComputeAnimation(2, batch, nullptr, s_afNoParams, m_vecFramePositions);
    // The loop below reads both lists at the same index, so the shorter one sets the length.
    const int64_t n = int64_t(std::min(m_vecFramePositions.size(), batch.Spine.size()));
    // With no points, the calls to back() further down would read from an empty vector.
    if (n == 0)
        return;
    m_vecSpinePoints.resize(size_t(n));
    std::vector<float> vecWidths(size_t(n), 0.0f);
    const OxaVec3 vecOrigin = sSettings.AnimationGrowth
                                  ? OxaVec3(0.0f, 0.0f, 0.0f)
                                  : OxaVec3(batch.AbsPosition[0], batch.AbsPosition[1], batch.AbsPosition[2]);
    const float fScale = sSettings.TransformScale;
    const auto& afAxes = m_pGeometry->AxisMatrix;
    ForEachIndex(n, 4096, [&](int64_t i) {
        const OxaVec3 p = m_vecFramePositions[size_t(i)] - vecOrigin;
        m_vecSpinePoints[size_t(i)] = ToExportAxes(afAxes, p.x, p.y, p.z);
        // The radius does not go through the axis matrix, so it takes the export scale here:
        // radius 0.5 at scale 100 becomes width 50.
        vecWidths[size_t(i)] = batch.Spine[size_t(i)].Radius * fScale;
    });
    // The curve holds its n points and the last once more, as the files of this format always have.
    m_vecSpinePoints.push_back(m_vecSpinePoints.back());
    // Widths are given per point, so the repeated point needs its width repeated too.
    vecWidths.push_back(vecWidths.back());
    // The count is the length before the repeat: 5 spine points are written as 6 points and 6
    // widths with a count of 5.
    const std::vector<int32_t> vecCounts{int32_t(n)};
    objects.Curves.getSchema().set(OCurvesSchema::Sample(
        P3fArraySample(m_vecSpinePoints), Int32ArraySample(vecCounts), kLinear, kNonPeriodic,
        OFloatGeomParam::Sample(FloatArraySample(vecWidths), kVertexScope)));
}

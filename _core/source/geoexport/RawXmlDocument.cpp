/*
 * Turns a tree's batches of geometry into an XML document: a root element, an Objects element with
 * the overall bounds, and one Object element per batch. The batch hierarchy is flattened with
 * parents first, and a child names its parent by ID instead of nesting inside it. Calls go from
 * Open to BeginRoot, BeginObjects and then WriteRawObject, and the two Begin methods leave their
 * elements open. With several threads, objects are formatted into separate piece documents and
 * appended in order, while cancel polls and progress reports stay on the calling thread. Numeric
 * lists are gathered as text in m_list and written as one element each, so entry i of sibling
 * lists describes the same point, vertex or reference.
 */
#include "geoexport/RawXmlDocument.h"

#include "geoexport/ExportRotation.h"
#include "geoexport/ExportSpace.h"
#include "geometry/TreeGeometry.h"
#include "model/TreeModel.h"
#include "nodes/StartNode/SdkUserData.h"
#include "nodes/StartNode/StartNode.h"
#include "nodes/core/Skin.h"
#include "oxacommon/OxaSysApp.h"

#include <array>
#include <cmath>
#include <memory>
#include <omp.h>
#include <vector>

namespace RawXmlObjects
{
using Vec3 = std::array<float, 3>;

constexpr const char* c_szProgressText = "Exporting geometry";

// The fraction of a value with the value's sign (-0.25 for -1.25).
double SignedFraction(double fValue)
{
    double fWhole = 0.0;
    return std::modf(fValue, &fWhole);
}

// Three components in [-1, 1] packed into one number the game shaders unpack: the first in 16 steps as the whole
// part, the other two in 15 steps each as sixteenths and 256ths.
double PackWindTriple(double x, double y, double z)
{
    // For (0, 0, 0) the parts are 8, 7/16 and 7/256, together 8.46484375. The second and third
    // components get 15 steps because a 16th would reach a whole unit and carry into the part
    // before it: (1, 1, 1) gives 16 + 15/16 + 15/256 = 16.99609375. Nothing is clamped here, so a
    // component outside [-1, 1] would spill into its neighbours.
    return std::floor((0.5 * x + 0.5) * 16.0) / 1.0 + std::floor((0.5 * y + 0.5) * 15.0) / 16.0 +
           std::floor((0.5 * z + 0.5) * 15.0) / 256.0;
}

// The branch direction packed into a vertex's second wind word: its digits before and after the point hold the
// three components.
double UnpackBranchDirection(float fWord)
{
    // Each component is a fraction taken at another decimal shift and mapped from [0, 1) to [-1,
    // 1). For 75.125 the fractions are 0.75125, 0.125 and 0.5, giving (0.5025, -0.75, 0), which is
    // about (0.557, -0.831, 0) once normalised. Widening to double first keeps the multiplications
    // from adding float rounding to the low digits.
    const double s = fWord;
    double x = 2.0 * (SignedFraction(s * 0.01) - 0.5);
    double y = 2.0 * (SignedFraction(s) - 0.5);
    double z = 2.0 * (SignedFraction(s * 100.0) - 0.5);
    const double fLength = std::sqrt(x * x + y * y + z * z);
    if (fLength != 0.0)
    {
        x /= fLength;
        y /= fLength;
        z /= fLength;
    }
    return PackWindTriple(x, y, z);
}

// The origin is subtracted before the matrix is applied, so both the point and the origin must
// still be in the tree's own space; passing an already exported position would transform it twice.
Vec3 Relative(const float* pPoint, const float (&afOrigin)[3], const float (&afMatrix)[3][3])
{
    const float afRelative[3] = {pPoint[0] - afOrigin[0], pPoint[1] - afOrigin[1], pPoint[2] - afOrigin[2]};
    float afOut[3];
    TransformExportPoint(afMatrix, afRelative, afOut);
    return {afOut[0], afOut[1], afOut[2]};
}

// The counterpart of Relative for positions that stay measured from the tree's origin instead of
// an object's.
Vec3 Point(const float* pPoint, const float (&afMatrix)[3][3])
{
    float afOut[3];
    TransformExportPoint(afMatrix, pPoint, afOut);
    return {afOut[0], afOut[1], afOut[2]};
}

// Normals, tangents and wind directions go through the direction transform, not the point one,
// because the export matrix also carries the export's scale.
Vec3 Direction(const float* pDirection, const float (&afMatrix)[3][3])
{
    float afOut[3];
    TransformExportDirection(afMatrix, pDirection, afOut);
    return {afOut[0], afOut[1], afOut[2]};
}
} // namespace RawXmlObjects

using namespace RawXmlObjects;

// Pieces are created with bReportProgress false: the main document reports for them when it
// appends them, so progress is neither counted twice nor reported from worker threads.
CRawXmlDocument::CRawXmlDocument(CTreeGeometry& geometry, bool bReportProgress)
    : m_geometry(geometry), m_bReportProgress(bReportProgress)
{
}

bool CRawXmlDocument::Open(const std::string& strFilename)
{
    return m_writer.Open(strFilename.c_str(), "Generated using Grovanith tools", false);
}

// The element is left open so that what follows nests inside it. Attributes belong to the start
// tag, so they have to be added before any child element begins. Without a model the user data is
// asked for with a null node, and a null pSource leaves the Source attribute out.
void CRawXmlDocument::BeginRoot(const std::string* pSource)
{
    m_writer.BeginElement("GrovanithRaw");
    m_writer.AddAttribute("VersionMajor", 10);
    m_writer.AddAttribute("VersionMinor", 1);
    m_writer.AddAttribute("UserData",
                          GetSdkUserData(m_geometry.Model != nullptr ? m_geometry.Model->m_pRootNode : nullptr));
    if (pSource != nullptr)
        m_writer.AddAttribute("Source", *pSource);
}

// The list is written but not cleared, so code that fills m_list by hand must call Clear first or
// it repeats the previous numbers.
void CRawXmlDocument::WriteList(const char* szName)
{
    m_writer.BeginElement(szName);
    m_writer.WriteText(m_list.Text());
    m_writer.EndElement();
}

// The prefix gets an axis letter for each component: "Abs" gives AbsX, AbsY and AbsZ.
void CRawXmlDocument::AddVectorAttributes(const char* szPrefix, const float (&afValue)[3])
{
    static const char* const s_aszAxes[3] = {"X", "Y", "Z"};
    for (int i = 0; i < 3; ++i)
        m_writer.AddAttribute((std::string(szPrefix) + s_aszAxes[i]).c_str(), double(afValue[i]));
}

// Leaves the Objects element open for the objects. Count is the geometry's batch count, known
// before any object is formatted, and not a tally of what gets written. A null pLod leaves out
// both LOD distances.
void CRawXmlDocument::BeginObjects(const OxaBox& box, const std::pair<float, float>* pLod)
{
    float afMin[3];
    float afMax[3];
    // The address of x is passed as an array of three floats, which relies on y and z following it
    // in the vector.
    TransformExportPoint(m_geometry.AxisMatrix, &box.m_vecMin.x, afMin);
    TransformExportPoint(m_geometry.AxisMatrix, &box.m_vecMax.x, afMax);
    m_writer.BeginElement("Objects");
    m_writer.AddAttribute("Count", m_geometry.BatchCount);
    if (pLod != nullptr)
    {
        m_writer.AddAttribute("LodNear", double(pLod->first));
        m_writer.AddAttribute("LodFar", double(pLod->second));
    }
    AddVectorAttributes("BoundsMin", afMin);
    AddVectorAttributes("BoundsMax", afMax);
}

namespace RawXmlObjects
{
// Vertices, leaf references and spine points of the objects formatted side by side at once: a few tens of
// megabytes of text.
constexpr size_t c_nRawPieceWeight = size_t(1) << 17;

// The batch and the batches below it, parents first, each with its parent.
void ListRawObjects(const STreeGeometryBatch& batch, const STreeGeometryBatch* pParent,
                    std::vector<std::pair<const STreeGeometryBatch*, const STreeGeometryBatch*>>& vecObjects)
{
    // A batch A with children B and D, where B has a child C, is listed as A, B, C, D. The list
    // holds plain pointers, so the batches must stay in place while it is used.
    vecObjects.emplace_back(&batch, pParent);
    for (const std::unique_ptr<STreeGeometryBatch>& pChild : batch.Children)
        ListRawObjects(*pChild, &batch, vecObjects);
}

// The constant 1 makes an empty batch count too. Without it, a long row of empty batches would
// never fill a run, and each object of a run needs a piece document of its own.
size_t RawObjectWeight(const STreeGeometryBatch& batch)
{
    size_t nWeight = 1 + batch.Vertices.size() + batch.Spine.size();
    for (const auto& materialReferences : batch.LeafReferencesByMaterial)
        nWeight += materialReferences.second.size();
    return nWeight;
}
} // namespace RawXmlObjects

// Prepares this document to hold one object of the given main document. It starts at the main
// document's nesting depth so the text fits where it is appended, and the poll count starts again
// from zero because pieces are reused from run to run. On false the piece stays unopened and the
// main document writes that object itself.
bool CRawXmlDocument::BeginPiece(const CRawXmlDocument& document)
{
    m_pDocument = &document;
    m_nPiecePolls = 0;
    return m_writer.OpenPiece(document.m_writer.GetDepth());
}

// A piece has no numbers of its own and looks them up in the main document. Worker threads share
// that map through plain lookups, so it must be filled before the objects are written and not
// change while they are formatted. A pair of mesh and material that is not in it gives 0.
int32_t CRawXmlDocument::MeshNumber(int32_t nMeshId, int32_t nMaterialId) const
{
    const auto& mapNumbers = m_pDocument != nullptr ? m_pDocument->m_mapMeshNumbers : m_mapMeshNumbers;
    const auto it = mapNumbers.find({nMeshId, nMaterialId});
    return it != mapNumbers.end() ? it->second : 0;
}

// Writes the batch and everything below it, either one object after another or through pieces.
// Both ways must give the same order of objects, polls and reports, so a change to one needs its
// match in the other. After a cancel it returns with elements possibly still open.
void CRawXmlDocument::WriteRawObject(const STreeGeometryBatch& batch, const STreeGeometryBatch* pParent,
                                     bool bExtended, bool bBones)
{
    std::vector<std::pair<const STreeGeometryBatch*, const STreeGeometryBatch*>> vecObjects;
    ListRawObjects(batch, pParent, vecObjects);
    // Before each object: a poll (two below the first, the second one the parent's before its child) and the
    // progress report. False when cancelled.
    const auto beginObject = [&](size_t n) {
        if ((n > 0 && PollCancel()) || PollCancel())
            return false;
        if (m_bReportProgress)
        {
            // The counter is a member, so progress runs on over several calls. It is raised after
            // the report: with four batches the values are 0, 0.25, 0.5 and 0.75. A batch count of
            // zero reports 0 instead of dividing by it.
            g_pSysApp->SetExportProgress(c_szProgressText, m_geometry.BatchCount > 0
                                                               ? float(m_uiObjectCounter) / float(m_geometry.BatchCount)
                                                               : 0.0f);
            ++m_uiObjectCounter;
        }
        return true;
    };
    const size_t nObjects = vecObjects.size();
    // Pieces bring nothing with one thread or one object, and inside a parallel region the caller
    // already spreads the work, so these cases write straight into this document.
    if (omp_get_max_threads() == 1 || omp_in_parallel() != 0 || nObjects == 1)
    {
        for (size_t n = 0; n < nObjects; ++n)
        {
            if (!beginObject(n))
                return;
            WriteObjectElement(*vecObjects[n].first, vecObjects[n].second, bExtended, bBones);
            if (IsCancelled())
                return; // abandoned: the exporter discards the document
        }
        return;
    }

    // Trees have thousands of small objects: runs of them are formatted side by side, each into a piece of its
    // own, and the pieces appended in order with the polls and reports between them made here.
    std::vector<std::unique_ptr<CRawXmlDocument>> vecPieces;
    for (size_t nFirst = 0; nFirst < nObjects;)
    {
        // Objects join the run until its weight reaches the limit of 131072. The weight starts at
        // 0, so a run always holds at least one object and the outer loop moves on even if that
        // object alone is over the limit. Weights of 100000, 50000 and 10 give a first run of two
        // objects, and the third starts the next run.
        size_t nEnd = nFirst;
        for (size_t nWeight = 0; nEnd < nObjects && nWeight < c_nRawPieceWeight; ++nEnd)
            nWeight += RawObjectWeight(*vecObjects[nEnd].first);
        const int64_t nRun = int64_t(nEnd - nFirst);
        // The pieces are kept between runs, so there are as many as the longest run so far has
        // needed.
        while (vecPieces.size() < size_t(nRun))
            vecPieces.push_back(std::make_unique<CRawXmlDocument>(m_geometry, false));
#pragma omp parallel for schedule(dynamic, 1)
        // Objects differ greatly in size, hence the dynamic schedule with one object at a time.
        // Each iteration writes to its own piece and just reads this document. A piece that fails
        // to open is passed over here and dealt with in the loop below.
        for (int64_t i = 0; i < nRun; ++i)
        {
            CRawXmlDocument& piece = *vecPieces[size_t(i)];
            const auto& object = vecObjects[nFirst + size_t(i)];
            if (piece.BeginPiece(*this))
                piece.WriteObjectElement(*object.first, object.second, bExtended, bBones);
        }
        // Back on the calling thread, the pieces are taken in list order, whatever order the
        // threads finished them in.
        for (size_t i = 0; i < size_t(nRun); ++i)
        {
            if (!beginObject(nFirst + i))
                return;
            CRawXmlDocument& piece = *vecPieces[i];
            if (piece.m_writer.IsOpen())
            {
                m_writer.AppendPiece(piece.m_writer);
                // The polls counted while the piece was formatted are made up for here, so that a
                // piece leads to as many polls as writing its object directly would.
                for (size_t p = 0; p < piece.m_nPiecePolls; ++p)
                    if (PollCancel())
                        return;
            }
            else
            {
                // No memory for the piece: the object is written here.
                WriteObjectElement(*vecObjects[nFirst + i].first, vecObjects[nFirst + i].second, bExtended, bBones);
                if (IsCancelled())
                    return;
            }
        }
        nFirst = nEnd;
    }
}

// Each batch gets an element even when it has no geometry, since its children refer to its ID.
// After a cancel the Object element is left open.
void CRawXmlDocument::WriteObjectElement(const STreeGeometryBatch& batch, const STreeGeometryBatch* pParent,
                                         bool bExtended, bool bBones)
{
    const float(&afMatrix)[3][3] = m_geometry.AxisMatrix;
    const SExportSettings& sSettings = m_geometry.ExportSettings;
    m_writer.BeginElement("Object");
    m_writer.AddAttribute("ID", batch.ID);
    if (pParent != nullptr)
        m_writer.AddAttribute("ParentID", pParent->ID);
    m_writer.AddAttribute("Name", batch.Name);
    float afAbs[3];
    float afRel[3];
    TransformExportPoint(afMatrix, batch.AbsPosition, afAbs);
    TransformExportPoint(afMatrix, batch.RelPosition, afRel);
    AddVectorAttributes("Abs", afAbs);
    AddVectorAttributes("Rel", afRel);

    if (sSettings.Include3dGeometry && !batch.Vertices.empty())
    {
        WriteObjectGeometry(batch, bExtended, bBones);
        if (IsCancelled())
            return; // abandoned: the exporter discards the document
    }
    // No emptiness test is needed as for the other parts: with no references the loop over
    // materials writes nothing.
    if (sSettings.IncludeLeafReferences)
        WriteLeafReferences(batch, bBones);
    if (sSettings.IncludeBranchSpines && !batch.Spine.empty())
    {
        const std::vector<STreeGeometrySpinePoint>& vecSpine = batch.Spine;
        std::vector<Vec3> vecPoints(vecSpine.size());
        // The points are converted once up front because three lists, one per axis, each run over
        // all of them.
        for (size_t i = 0; i < vecSpine.size(); ++i)
            vecPoints[i] = Relative(vecSpine[i].Position, batch.AbsPosition, afMatrix);
        m_writer.BeginElement("Spine");
        m_writer.AddAttribute("Count", int(vecSpine.size()));
        WriteRealList("X", vecPoints.size(), [&](size_t i) { return vecPoints[i][0]; });
        WriteRealList("Y", vecPoints.size(), [&](size_t i) { return vecPoints[i][1]; });
        WriteRealList("Z", vecPoints.size(), [&](size_t i) { return vecPoints[i][2]; });
        WriteRealList("Radius", vecSpine.size(), [&](size_t i) { return vecSpine[i].Radius; });
        m_writer.EndElement();
    }
    m_writer.EndElement();
}

// Faces refer to two separate tables: Points holds the positions and Vertices the shading data, so
// vertices with different normals can share one point. The order of the steps matters: the bounds
// are attributes of the open Object element and must come before Points, its first child.
void CRawXmlDocument::WriteObjectGeometry(const STreeGeometryBatch& batch, bool bExtended, bool bBones)
{
    const float(&afMatrix)[3][3] = m_geometry.AxisMatrix;
    float afMin[3];
    float afMax[3];
    TransformExportPoint(afMatrix, &batch.Bounds.m_vecMin.x, afMin);
    TransformExportPoint(afMatrix, &batch.Bounds.m_vecMax.x, afMax);
    AddVectorAttributes("BoundsMin", afMin);
    AddVectorAttributes("BoundsMax", afMax);

    const auto& vecVertices = batch.Vertices;
    const size_t nVertices = vecVertices.size();
    const auto writeXyz = [this](const char* szX, const char* szY, const char* szZ, const std::vector<Vec3>& vec) {
        WriteRealList(szX, vec.size(), [&](size_t i) { return vec[i][0]; });
        WriteRealList(szY, vec.size(), [&](size_t i) { return vec[i][1]; });
        WriteRealList(szZ, vec.size(), [&](size_t i) { return vec[i][2]; });
    };
    // One buffer serves all the vector lists in turn. Each fill sets its size, to the point count
    // or the vertex count, and must be written out before the next fill replaces it.
    std::vector<Vec3> vecValues;
    const auto fillVertices = [&](auto fnValue) {
        vecValues.resize(nVertices);
        for (size_t i = 0; i < nVertices; ++i)
            vecValues[i] = fnValue(vecVertices[i]);
    };

    // Points: one per entry of PointIndices; an entry outside the vertices (never made by the builder) gives
    // the object's origin rather than a read outside the batch.
    const size_t nPointCount = batch.PointIndices.size();
    const auto pointVertex = [&](size_t k) -> const STreeGeometryVertex* {
        const uint32_t uiVertex = batch.PointIndices[k];
        return uiVertex < nVertices ? &vecVertices[uiVertex] : nullptr;
    };
    m_writer.BeginElement("Points");
    m_writer.AddAttribute("Count", int(nPointCount));
    vecValues.assign(nPointCount, Vec3{0.0f, 0.0f, 0.0f});
    for (size_t k = 0; k < nPointCount; ++k)
        if (const STreeGeometryVertex* pVertex = pointVertex(k))
        {
            const STreeGeometryVertex& v = *pVertex;
            // A vertex's position is its anchor plus an offset. With an anchor x of 10, an offset
            // of 2 and an object at 4, the matrix receives 8.
            const float afPosition[3] = {v.Anchor[0] + v.Offset[0], v.Anchor[1] + v.Offset[1],
                                         v.Anchor[2] + v.Offset[2]};
            vecValues[k] = Relative(afPosition, batch.AbsPosition, afMatrix);
        }
    writeXyz("X", "Y", "Z", vecValues);
    if (bExtended)
    {
        // Here assign is needed instead of resize: the buffer still holds the positions just
        // written, and an entry outside the vertices would otherwise repeat one of them.
        vecValues.assign(nPointCount, Vec3{0.0f, 0.0f, 0.0f});
        for (size_t k = 0; k < nPointCount; ++k)
            if (const STreeGeometryVertex* pVertex = pointVertex(k))
            {
                const STreeGeometryVertex& v = *pVertex;
                // The LOD position starts from the same anchor with another offset, and the lists
                // keep the order of X, Y and Z, so entry k is the same point in both sets.
                const float afLod[3] = {v.Anchor[0] + v.LodOffset[0], v.Anchor[1] + v.LodOffset[1],
                                        v.Anchor[2] + v.LodOffset[2]};
                vecValues[k] = Relative(afLod, batch.AbsPosition, afMatrix);
            }
        writeXyz("LodX", "LodY", "LodZ", vecValues);
    }
    m_writer.EndElement();

    m_writer.BeginElement("Vertices");
    m_writer.AddAttribute("Count", int(nVertices));
    fillVertices([&](const STreeGeometryVertex& v) { return Direction(v.Normal, afMatrix); });
    writeXyz("NormalX", "NormalY", "NormalZ", vecValues);
    if (bExtended)
    {
        fillVertices([&](const STreeGeometryVertex& v) { return Direction(v.Binormal, afMatrix); });
        writeXyz("BinormalX", "BinormalY", "BinormalZ", vecValues);
        fillVertices([&](const STreeGeometryVertex& v) { return Direction(v.Tangent, afMatrix); });
        writeXyz("TangentX", "TangentY", "TangentZ", vecValues);
    }
    WriteRealList("TexcoordU", nVertices, [&](size_t i) { return vecVertices[i].Texcoord[0]; });
    WriteRealList("TexcoordV", nVertices, [&](size_t i) { return vecVertices[i].Texcoord[1]; });
    if (bExtended)
    {
        WriteRealList("LightmapU", nVertices, [&](size_t i) { return vecVertices[i].Lightmap[0]; });
        WriteRealList("LightmapV", nVertices, [&](size_t i) { return vecVertices[i].Lightmap[1]; });
    }
    WriteRealList("AO", nVertices, [&](size_t i) { return vecVertices[i].AO; });
    WriteRealList("Blend", nVertices, [&](size_t i) { return vecVertices[i].Blend; });
    static const char* const s_aszColors[4] = {"VertexColorR", "VertexColorG", "VertexColorB", "VertexColorA"};
    for (int c = 0; c < 4; ++c)
        WriteRealList(s_aszColors[c], nVertices, [&](size_t i) { return vecVertices[i].VertexColor[c]; });
    WriteIntList("GeometryType", nVertices, [&](size_t i) { return int(vecVertices[i].GeometryType); });
    if (bExtended)
        WriteVertexWindLists(batch);
    // Bones are stored from 1 with 0 for none, and written from 0 with -1 for none. Widening
    // before the subtraction makes 0 turn into -1 even if the field is unsigned.
    if (bBones)
        WriteIntList("BoneID", nVertices, [&](size_t i) { return int64_t(vecVertices[i].BoneID) - 1; });
    m_writer.EndElement();

    // Faces by material, triangles then quads; a face naming a point or vertex outside the batch is left out.
    const int32_t nPoints = int32_t(batch.PointIndices.size());
    // Just the corners in use are tested, because the fourth corner of a triangle is -1 and would
    // fail. A face that passes can be written without its indices pointing past either table.
    const auto isInside = [&](const SFace& face, int nCorners) {
        for (int c = 0; c < nCorners; ++c)
            if (face.Points[c] < 0 || face.Points[c] >= nPoints || face.Vertices[c] < 0 ||
                size_t(face.Vertices[c]) >= nVertices)
                return false;
        return true;
    };
    for (const auto& [nMaterial, vecFaces] : batch.FacesByMaterial)
    {
        // A face counts as a triangle when its fourth point or its fourth vertex is -1, so one
        // with point -1 and vertex 7 is still written with three corners. Each face therefore
        // falls in exactly one of the two passes, and a kind with no faces gets no element.
        for (const bool bQuads : {false, true})
        {
            const int nCorners = bQuads ? 4 : 3;
            std::vector<const SFace*> vecKind;
            for (const SFace& face : vecFaces)
                if (((face.Points[3] == -1 || face.Vertices[3] == -1) != bQuads) && isInside(face, nCorners))
                    vecKind.push_back(&face);
            if (vecKind.empty())
                continue;
            m_writer.BeginElement(bQuads ? "Quads" : "Triangles");
            m_writer.AddAttribute("Material", nMaterial);
            m_writer.AddAttribute("Count", int(vecKind.size()));
            m_list.Clear();
            // Polling happens in this loop and not in the second one, so a face costs one poll
            // although its corners are visited twice.
            for (const SFace* pFace : vecKind)
            {
                for (int c = 0; c < nCorners; ++c)
                    m_list.AddInt(pFace->Points[c]);
                // The export can be cancelled after every face.
                if (PollCancel())
                    return;
            }
            WriteList("PointIndices");
            m_list.Clear();
            // The same faces in the same order as above: entry k of VertexIndices belongs to the
            // same corner as entry k of PointIndices. Two quads give eight entries in each list.
            for (const SFace* pFace : vecKind)
                for (int c = 0; c < nCorners; ++c)
                    m_list.AddInt(pFace->Vertices[c]);
            WriteList("VertexIndices");
            m_writer.EndElement();
        }
    }
}

// The wind type decides the set of lists: none for VFX, plain vectors and weights for games, and
// packed numbers for the rest. The same vertex fields hold different things in each case, so a
// field must be read according to the type.
void CRawXmlDocument::WriteVertexWindLists(const STreeGeometryBatch& batch)
{
    const float(&afMatrix)[3][3] = m_geometry.AxisMatrix;
    const auto& vecVertices = batch.Vertices;
    const size_t nVertices = vecVertices.size();
    const int32_t nWindType = m_geometry.WindBlocks[2].Type;
    std::vector<Vec3> vecValues(nVertices);
    const auto writeXyz = [&](const char* szStem, auto fnValue) {
        for (size_t i = 0; i < nVertices; ++i)
            vecValues[i] = fnValue(vecVertices[i]);
        static const char* const s_aszAxes[3] = {"X", "Y", "Z"};
        for (int c = 0; c < 3; ++c)
            WriteRealList((std::string(szStem) + s_aszAxes[c]).c_str(), nVertices,
                          [&](size_t i) { return vecValues[i][c]; });
    };
    if (nWindType == eWindTypeVfx)
        return;
    if (nWindType == eWindTypeGames)
    {
        // Branch positions and origins are measured from the tree's origin, unlike the object's
        // points, so they go through Point and not Relative.
        writeXyz("WindBranch1Pos", [&](const STreeGeometryVertex& v) { return Point(v.WindBranch1Pos, afMatrix); });
        writeXyz("WindBranch1Origin",
                 [&](const STreeGeometryVertex& v) { return Point(v.WindBranch1Origin, afMatrix); });
        writeXyz("WindBranch1Dir",
                 [&](const STreeGeometryVertex& v) { return Direction(v.WindBranch1Dir, afMatrix); });
        WriteRealList("WindBranch1Weight", nVertices, [&](size_t i) { return vecVertices[i].WindBranch1Weight; });
        writeXyz("WindBranch2Pos", [&](const STreeGeometryVertex& v) { return Point(v.WindBranch2Pos, afMatrix); });
        writeXyz("WindBranch2Origin",
                 [&](const STreeGeometryVertex& v) { return Point(v.WindBranch2Origin, afMatrix); });
        writeXyz("WindBranch2Dir",
                 [&](const STreeGeometryVertex& v) { return Direction(v.WindBranch2Dir, afMatrix); });
        WriteRealList("WindBranch2Weight", nVertices, [&](size_t i) { return vecVertices[i].WindBranch2Weight; });
        WriteRealList("WindRippleWeight", nVertices, [&](size_t i) { return vecVertices[i].WindRippleWeight; });
        return;
    }
    // The packed wind of the other types.
    writeXyz("WindAnchor", [&](const STreeGeometryVertex& v) { return Relative(v.Anchor, batch.AbsPosition, afMatrix); });
    // For these types WindBranch1Pos holds packed words, not a position, so it must not go through
    // the export matrix. The first word's whole part is written in thousandths: 734.6 gives 0.734.
    WriteRealList("WindBranchX", nVertices,
                  [&](size_t i) { return std::floor(double(vecVertices[i].WindBranch1Pos[0])) * 0.001; });
    WriteRealList("WindBranchY", nVertices,
                  [&](size_t i) { return UnpackBranchDirection(vecVertices[i].WindBranch1Pos[1]); });
    std::vector<std::array<double, 3>> vecNonBranch(nVertices, std::array<double, 3>{0.0, 0.0, 0.0});
    // The meaning of the remaining wind fields depends on the geometry type, so leaves and fronds
    // take their three values from different fields. Vertices of other types keep the zeros set
    // above, which keeps the lists as long as the vertex count.
    for (size_t i = 0; i < nVertices; ++i)
    {
        const STreeGeometryVertex& v = vecVertices[i];
        if (v.GeometryType == eTreeGeometryLeaves || v.GeometryType == eTreeGeometryCameraFacingLeaves)
            vecNonBranch[i] = {double(v.WindBranch2Pos[2]),
                               PackWindTriple(v.WindBranch2Dir[0], v.WindBranch2Dir[1], v.WindBranch2Dir[2]),
                               PackWindTriple(v.WindBranch2Weight, v.WindRippleWeight, v.WindExtra)};
        else if (v.GeometryType == eTreeGeometryFronds)
            vecNonBranch[i] = {PackWindTriple(v.WindBranch1Dir[1], v.WindBranch1Dir[2], v.WindBranch1Weight),
                               double(v.WindBranch2Pos[0]), double(v.WindBranch2Pos[1])};
    }
    WriteRealList("WindNonBranchX", nVertices, [&](size_t i) { return vecNonBranch[i][0]; });
    WriteRealList("WindNonBranchY", nVertices, [&](size_t i) { return vecNonBranch[i][1]; });
    WriteRealList("WindNonBranchZ", nVertices, [&](size_t i) { return vecNonBranch[i][2]; });
    WriteIntList("WindLeaf2", nVertices, [&](size_t i) { return vecVertices[i].WindLeaf2 != 0 ? 1 : 0; });
}

// Writes one LeafReferences element per material. All values are first gathered in arrays of
// nCount entries, so every list has the same length and entry i describes the same reference in
// each.
void CRawXmlDocument::WriteLeafReferences(const STreeGeometryBatch& batch, bool bBones)
{
    const float(&afMatrix)[3][3] = m_geometry.AxisMatrix;
    const float fScale = m_geometry.ExportSettings.TransformScale;
    // The export matrix without its uniform scale (written as Scale): scaled, the product would be no rotation and
    // its axis and angle meaningless.
    float afAxes[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            afAxes[r][c] = fScale != 0.0f ? afMatrix[r][c] / fScale : afMatrix[r][c];
    for (const auto& materialReferences : batch.LeafReferencesByMaterial)
    {
        // Named references, not a structured binding: the lambdas below capture them (clang 14 cannot).
        const auto& nMaterial = materialReferences.first;
        const auto& vecReferences = materialReferences.second;
        const size_t nCount = vecReferences.size();
        std::vector<Vec3> vecPositions(nCount);
        std::vector<OxaVec4> vecRotations(nCount);
        std::vector<int32_t> vecMeshes(nCount);
        std::vector<std::array<float, 3>> vecColors(nCount, std::array<float, 3>{0.0f, 0.0f, 0.0f});
        std::vector<int32_t> vecBones(nCount, -1);
        for (size_t i = 0; i < nCount; ++i)
        {
            const STreeGeometryItem& item = *vecReferences[i];
            vecPositions[i] = Relative(item.Position, batch.AbsPosition, afMatrix);
            float afRotation[3][3];
            float afProduct[3][3];
            MakeRowVectorRotation(item.RotAxis, item.RotAngle, afRotation);
            // With row vectors the left matrix acts first: the reference is turned by its own
            // rotation and then brought into the export axes. Swapping the two would give a
            // different orientation.
            MultiplyRowVectorMatrices(afRotation, afAxes, afProduct);
            vecRotations[i] = GetRowVectorAxisAngle(afProduct);
            // The written MeshID is the document's own number for the pair of mesh and material,
            // not the item's asset ID, and 0 when the pair has none.
            vecMeshes[i] = MeshNumber(item.MeshID, item.MaterialID);
            // The colour and bone of the first vertex of the reference's range; a range outside its skin reads
            // as no skin.
            const CSkin* pSkin = item.Skin;
            // The start index is tested for being negative before the cast to unsigned, and both
            // arrays are tested for null before they are read. When a test fails, the reference
            // keeps its defaults of a black colour and bone -1.
            if (pSkin != nullptr && item.IndexStart >= 0 && uint32_t(item.IndexStart) < pSkin->m_uiNumIndices &&
                pSkin->m_pIndices != nullptr)
            {
                const uint32_t uiVertex = pSkin->m_pIndices[item.IndexStart];
                if (uiVertex < pSkin->m_uiNumVertices && pSkin->m_pVertices != nullptr)
                {
                    // The colour is packed with red in the lowest byte: 0x00FF8040 gives red
                    // 64/255, about 0.251, green 128/255, about 0.502, and blue 1. The top byte is
                    // not exported.
                    const uint32_t uiColor = pSkin->m_pVertices[uiVertex].in_vColor;
                    vecColors[i] = {float(uiColor & 0xFFu) / 255.0f, float((uiColor >> 8) & 0xFFu) / 255.0f,
                                    float((uiColor >> 16) & 0xFFu) / 255.0f};
                    // The bone data is optional apart from the colour. Its IDs also start at 1, so
                    // a stored 0 becomes the same -1 as having no data.
                    if (pSkin->m_pVertexData != nullptr)
                        vecBones[i] = pSkin->m_pVertexData[uiVertex].nBoneId - 1;
                }
            }
        }
        m_writer.BeginElement("LeafReferences");
        m_writer.AddAttribute("Material", nMaterial);
        m_writer.AddAttribute("Count", int(nCount));
        WriteRealList("X", nCount, [&](size_t i) { return vecPositions[i][0]; });
        WriteRealList("Y", nCount, [&](size_t i) { return vecPositions[i][1]; });
        WriteRealList("Z", nCount, [&](size_t i) { return vecPositions[i][2]; });
        // The scale removed from the rotation returns here: an item scale of 1.5 with an export
        // scale of 100 is written as 150, in keeping with the positions, which the full matrix has
        // already scaled.
        WriteRealList("Scale", nCount, [&](size_t i) { return vecReferences[i]->Scale * fScale; });
        WriteRealList("RotAxisX", nCount, [&](size_t i) { return vecRotations[i].x; });
        WriteRealList("RotAxisY", nCount, [&](size_t i) { return vecRotations[i].y; });
        WriteRealList("RotAxisZ", nCount, [&](size_t i) { return vecRotations[i].z; });
        WriteRealList("RotAngle", nCount, [&](size_t i) { return vecRotations[i].w; });
        WriteIntList("MeshID", nCount, [&](size_t i) { return vecMeshes[i]; });
        WriteIntList("MeshLOD", nCount, [&](size_t i) { return vecReferences[i]->MeshLOD; });
        WriteRealList("VertexColorR", nCount, [&](size_t i) { return vecColors[i][0]; });
        WriteRealList("VertexColorG", nCount, [&](size_t i) { return vecColors[i][1]; });
        WriteRealList("VertexColorB", nCount, [&](size_t i) { return vecColors[i][2]; });
        if (bBones)
            WriteIntList("BoneID", nCount, [&](size_t i) { return vecBones[i]; });
        m_writer.EndElement();
    }
}

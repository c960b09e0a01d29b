/*
 * Writes the cut-out being edited into one level of a mesh and reads it back. Saving stores the
 * editable settings next to the geometry built from them, so a later load restores the outline,
 * mask, painting and anchors without reading the vertices. A save fills the level in stages:
 * settings, front vertices and indices, the optional back side, frame vectors, anchor records, and
 * the scaling last. Loading first repairs the level in place, so that the arrays copied into the
 * editor state agree in length. Point 0 of the editor's points is the pivot throughout; a level
 * stores it apart from the others.
 */
#include "mesh_tools/CutoutSlots.h"

#include "mesh_tools/CutoutMeshBuilder.h"
#include "mesh_tools/CutoutStraighten.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaSysApp.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>

namespace
{
// Side given to the colour and section images when the level has no colour image to take a side
// from.
constexpr size_t c_nSlotDefaultImageSide = 256;
// Slider positions are whole numbers and the level stores fractions: 5000 is saved as 0.5.
constexpr float c_fSlotSliderToValue = 0.0001f;
constexpr float c_fSlotValueToSlider = 10000.0f;
constexpr float c_fSlotBackSideOffset = 0.001f;

// The image as a square of nSide: a square of another side is resampled to the nearest texel, so the painting
// keeps its place; any other length keeps its leading entries and is filled up.
template <typename T> void SlotResizeSquareImage(std::vector<T>& vecImage, size_t nSide, T fill)
{
    const size_t nCount = nSide * nSide;
    if (vecImage.size() == nCount)
        return;
    // The product is checked below because the length need not be a perfect square.
    const size_t nOldSide = CutoutImageSide(vecImage.size());
    if (nOldSide > 0 && nOldSide * nOldSide == vecImage.size())
    {
        std::vector<T> vecResized(nCount);
        for (size_t r = 0; r < nSide; ++r)
            for (size_t c = 0; c < nSide; ++c)
                vecResized[r * nSide + c] = vecImage[(r * nOldSide / nSide) * nOldSide + c * nOldSide / nSide];
        vecImage = std::move(vecResized);
        return;
    }
    vecImage.resize(nCount, fill);
}

// Column or row of a straightened coordinate in an image of nSide (nSide > 0).
size_t SlotImageCell(float fCoordinate, size_t nSide)
{
    // Rounds to the nearest index. With 256 cells, 0.5 gives 128, and 1.0 gives 256, which the
    // clamp below brings back to 255.
    const float fCell = std::trunc(fCoordinate * float(nSide) + 0.5f);
    // Written as a negated comparison so that NaN also ends at cell 0 instead of reaching the
    // integer conversion.
    if (!(fCell > 0.0f))
        return 0;
    return std::min(size_t(fCell), nSide - 1);
}

// Drops the sign of each component; SlotComputeFrameVectors puts signs back from the directions it
// accumulated.
OxaVec3 SlotAbsoluteValue(const OxaVec3& v)
{
    return OxaVec3(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z));
}

// Both frame vectors of every vertex from the texture directions of the triangles around it, signed after the
// accumulated directions: the first along growing v, the second along growing u.
void SlotComputeFrameVectors(SMeshLod& lod)
{
    // The vertices are new, so both frame vectors start at 0.
    std::vector<SMeshVertex>& vecVertices = lod.Vertices;
    for (size_t i = 0; i + 2 < lod.Indices.size(); i += 3)
    {
        SMeshVertex& v0 = vecVertices[size_t(lod.Indices[i])];
        SMeshVertex& v1 = vecVertices[size_t(lod.Indices[i + 1])];
        SMeshVertex& v2 = vecVertices[size_t(lod.Indices[i + 2])];
        const OxaVec3 e1 = v1.Position - v0.Position;
        const OxaVec3 e2 = v2.Position - v0.Position;
        const float fDu1 = v1.TexCoord.x - v0.TexCoord.x;
        const float fDv1 = v1.TexCoord.y - v0.TexCoord.y;
        const float fDu2 = v2.TexCoord.x - v0.TexCoord.x;
        const float fDv2 = v2.TexCoord.y - v0.TexCoord.y;
        // Twice the signed area of the triangle in texture space. It is 0 when the three texture
        // positions lie on one line, and the sums below are then added undivided.
        const float fDet = fDu1 * fDv2 - fDu2 * fDv1;
        // Once divided by fDet, vA is the change of position per unit of v, and vC is the change
        // per unit of u with its sign reversed. That reversal is why the tangent below is negated
        // where vC is positive.
        OxaVec3 vA = fDu1 * e2 - fDu2 * e1;
        OxaVec3 vC = fDv1 * e2 - fDv2 * e1;
        if (fDet != 0.0f)
        {
            vA *= 1.0f / fDet;
            vC *= 1.0f / fDet;
        }
        for (SMeshVertex* pVertex : {&v0, &v1, &v2})
        {
            // Binormal and Tangent serve as running sums here, so a vertex shared by several
            // triangles blends their directions. The second loop replaces the sums with the final
            // vectors.
            pVertex->Binormal += vA;
            pVertex->Tangent += vC;
        }
    }
    for (SMeshVertex& vertex : vecVertices)
    {
        const OxaVec3 vA = vertex.Binormal;
        const OxaVec3 vC = vertex.Tangent;
        // With a normal along z, vB gets the swapped sizes of vA's x and y and vT gets them in
        // place. For vA = (0, 2, 0) and vC = (-2, 0, 0), vB becomes (1, 0, 0) and vT (0, 1, 0), so
        // the binormal is (0, 1, 0) and the tangent (1, 0, 0).
        OxaVec3 vB = SlotAbsoluteValue(Cross(vA, vertex.Normal));
        OxaVec3 vT = SlotAbsoluteValue(Cross(vertex.Normal, vB));
        vB.Normalize();
        vT.Normalize();
        vertex.Binormal = OxaVec3(vA.x < 0.0f ? -vT.x : vT.x, vA.y < 0.0f ? -vT.y : vT.y, vA.z < 0.0f ? -vT.z : vT.z);
        vertex.Tangent = OxaVec3(vC.x > 0.0f ? -vB.x : vB.x, vC.y > 0.0f ? -vB.y : vB.y, vC.z > 0.0f ? -vB.z : vB.z);
    }
}

// Whether P lies in the triangle: the three edge functions share their sign (either winding, edges included).
bool SlotTriangleContains(const OxaVec3& v0, const OxaVec3& v1, const OxaVec3& v2, const OxaVec3& p)
{
    // For corners (0, 0), (1, 0), (0, 1) the point (0.25, 0.25) gives 0.25, 0.5 and 0.25, so it is
    // inside; (1, 1) gives 1, -1 and 1, so it is outside.
    const float fE01 = (v0.y - v1.y) * (p.x - v1.x) - (p.y - v1.y) * (v0.x - v1.x);
    const float fE12 = (v1.y - v2.y) * (p.x - v2.x) - (p.y - v2.y) * (v1.x - v2.x);
    const float fE20 = (p.x - v0.x) * (v2.y - v0.y) - (p.y - v0.y) * (v2.x - v0.x);
    return (fE01 >= 0.0f && fE12 >= 0.0f && fE20 >= 0.0f) || (fE01 < 0.0f && fE12 < 0.0f && fE20 < 0.0f);
}

// Barycentric weights of p (in the triangle's plane, 2D) for the corners v0, v1, v2.
void SlotBarycentricWeights(const OxaVec3& v0, const OxaVec3& v1, const OxaVec3& v2, const OxaVec3& p,
                            float (&afWeights)[3])
{
    const OxaVec2 e1(v1.x - v0.x, v1.y - v0.y);
    const OxaVec2 e2(v2.x - v0.x, v2.y - v0.y);
    const OxaVec2 d(p.x - v0.x, p.y - v0.y);
    const float fD11 = Dot(e1, e1);
    const float fD12 = Dot(e1, e2);
    const float fD22 = Dot(e2, e2);
    const float fDp1 = Dot(d, e1);
    const float fDp2 = Dot(d, e2);
    // Zero for a triangle without area; the weights then stay 1, 0, 0, which puts the point on v0.
    const float fDenominator = fD11 * fD22 - fD12 * fD12;
    float fW1 = 0.0f;
    float fW2 = 0.0f;
    if (fDenominator != 0.0f)
    {
        fW1 = (fD22 * fDp1 - fD12 * fDp2) / fDenominator;
        fW2 = (fD11 * fDp2 - fD12 * fDp1) / fDenominator;
    }
    // The weights add up to 1 apart from rounding, and a point outside the triangle gets a
    // negative one. Corners (0, 0), (1, 0), (0, 1) with the point (0.25, 0.25) give 0.5, 0.25,
    // 0.25.
    afWeights[0] = 1.0f - fW1 - fW2;
    afWeights[1] = fW1;
    afWeights[2] = fW2;
}

// Ignores z, since outline points and anchors are flat.
float SlotDistance2D(const OxaVec3& a, const OxaVec3& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
}

// Stores what LoadCutoutSlot reads back, apart from TwoSided, which SaveCutoutSlot sets itself.
// The points must not be empty, because the first one is taken as the pivot.
void SlotStoreSettings(const SCutoutEditorState& state, const SCutoutFormValues& form, SMeshLod& lod)
{
    const OxaVec3& vPivot = state.m_vecPoints.front();
    lod.PivotX = vPivot.x;
    lod.PivotY = vPivot.y;
    lod.Tessellation = float(form.m_nTessellation) * c_fSlotSliderToValue;
    lod.EdgeTessellation = float(form.m_nTessellationEdge) * c_fSlotSliderToValue;
    lod.CutoutStyle = form.m_nTessellationStyle;
    lod.Mask = state.m_vecMask;
    lod.Points.clear();
    // Starts at 1 because the pivot has its own fields; storing it here too would add one outline
    // point with every save and load.
    for (size_t i = 1; i < state.m_vecPoints.size(); ++i)
        lod.Points.emplace_back(state.m_vecPoints[i].x, state.m_vecPoints[i].y);
    for (int i = 0; i < 4; ++i)
        lod.Straighten.Points[i] = OxaVec2(state.m_avStraighten[i].x, state.m_avStraighten[i].y);
    // Entry 4 of the array is not a corner: its x holds the amount and its y the offset.
    lod.Straighten.Amount = state.m_avStraighten[4].x;
    lod.Straighten.Offset = state.m_avStraighten[4].y;
    lod.SnapTolerance = float(form.m_nSnapThreshold) * c_fSlotSliderToValue;
    lod.Color = state.m_vecColors;
    lod.CutoutLayers = state.m_vecLayers;
    lod.Angle = state.m_fAngle;
    lod.CutoutAnchors.clear();
    for (const OxaVec3& vAnchor : state.m_vecAnchors)
        lod.CutoutAnchors.emplace_back(vAnchor.x, vAnchor.y);
    lod.AnchorIds = state.m_vecAnchorIds;
    lod.AnchorSides = state.m_vecAnchorSides;
}

// One record per built vertex: the position about the pivot, stretched to the band's aspect and turned by the
// angle; the texture position; the painted colour and section weights of its cell.
void SlotStoreVertices(const SCutoutEditorState& state, const std::vector<OxaVec3>& vecBuilt, SMeshLod& lod)
{
    const OxaVec3& vPivot = state.m_vecPoints.front();
    const float fCos = std::cos(state.m_fAngle);
    const float fSin = std::sin(state.m_fAngle);
    const size_t nColorSide = CutoutImageSide(state.m_vecColors.size());
    const size_t nLayerSide = state.m_vecLayers.empty() ? 0 : CutoutImageSide(state.m_vecLayers.front().size());
    // Without a colour image the cells come from the sections' own side.
    const size_t nCellSide = nColorSide > 0 ? nColorSide : nLayerSide;

    lod.Vertices.clear();
    // Each section gets its own list of weights, parallel to the vertices: entry i belongs to
    // vertex i.
    lod.Layers.assign(state.m_vecLayers.size(), {});
    for (std::vector<float>& vecWeights : lod.Layers)
        vecWeights.reserve(vecBuilt.size());
    for (const OxaVec3& vBuilt : vecBuilt)
    {
        SMeshVertex vertex;
        const float fX = state.m_fStraightenAspect * (vBuilt.x - vPivot.x);
        const float fY = vBuilt.y - vPivot.y;
        // A positive angle turns clockwise with y pointing up: at a quarter turn (1, 0) goes to
        // (0, -1).
        vertex.Position = OxaVec3(fX * fCos + fY * fSin, -fX * fSin + fY * fCos, 0.0f);
        vertex.Normal = OxaVec3(0.0f, 0.0f, 1.0f);
        const OxaVec3 vTexture = StraightenedToTexture(state, vBuilt.x, vBuilt.y);
        vertex.TexCoord = OxaVec2(vTexture.x, vTexture.y);
        vertex.VertexColor = OxaVec3(1.0f, 1.0f, 1.0f);
        size_t nColumn = 0;
        size_t nRow = 0;
        if (nCellSide > 0)
        {
            // The cell is looked up with the straightened position, not the texture position.
            // Colours and sections share the column and row, which relies on both having the same
            // side, as RepairCutoutSlot arranges.
            nColumn = SlotImageCell(vBuilt.x, nCellSide);
            nRow = SlotImageCell(vBuilt.y, nCellSide);
        }
        if (nColorSide > 0)
        {
            // The lowest byte is the first component: 0xff0000ff gives (1, 0, 0). The top byte is
            // not used.
            const uint32_t uiColor = state.m_vecColors[nRow * nColorSide + nColumn];
            vertex.VertexColor = OxaVec3(float(uiColor & 0xffu) / 255.0f, float((uiColor >> 8) & 0xffu) / 255.0f,
                                         float((uiColor >> 16) & 0xffu) / 255.0f);
        }
        for (size_t k = 0; k < state.m_vecLayers.size(); ++k)
        {
            const std::vector<uint8_t>& vecLayer = state.m_vecLayers[k];
            const size_t nCell = nRow * nLayerSide + nColumn;
            // A section image too short for the cell still adds a weight of 0, so the list stays
            // parallel to the vertices.
            lod.Layers[k].push_back(nCell < vecLayer.size() ? float(vecLayer[nCell]) / 255.0f : 0.0f);
        }
        lod.Vertices.push_back(vertex);
    }
}

// The back side: every vertex again, just below and facing away, its texture one tile over; every triangle
// again with the opposite winding; each copy keeps its front vertex's section weights.
void SlotAppendBackSide(SMeshLod& lod)
{
    // Both counts are taken before appending, since the loops grow the lists they read from. Back
    // vertex i ends up at nFront + i.
    const size_t nFront = lod.Vertices.size();
    const int32_t nOffset = int32_t(nFront);
    for (size_t i = 0; i < nFront; ++i)
    {
        SMeshVertex vertex = lod.Vertices[i];
        vertex.Position.z -= c_fSlotBackSideOffset;
        vertex.Normal = -vertex.Normal;
        vertex.TexCoord.x += 1.0f;
        lod.Vertices.push_back(vertex);
    }
    const size_t nFrontIndices = lod.Indices.size();
    for (size_t i = 0; i + 2 < nFrontIndices; i += 3)
    {
        const int32_t a = lod.Indices[i], b = lod.Indices[i + 1], c = lod.Indices[i + 2];
        // With 4 front vertices the triangle 0, 1, 2 is repeated as 4, 6, 5. The front triangles
        // keep their places at the start, so the offsets stored in the anchor records still fit.
        lod.Indices.insert(lod.Indices.end(), {nOffset + a, nOffset + c, nOffset + b});
    }
    for (std::vector<float>& vecWeights : lod.Layers)
        for (size_t i = 0; i < nFront; ++i)
            vecWeights.push_back(vecWeights[i]);
}

// One record per anchor whose first point lies on a built triangle (straightened space).
void SlotStoreMeshAnchors(const SCutoutEditorState& state, const std::vector<OxaVec3>& vecBuilt,
                          const std::vector<int>& vecIndices, float fLargestDistance, SMeshLod& lod)
{
    const OxaVec3& vPivot = state.m_vecPoints.front();
    lod.Anchors.clear();
    // Anchors are stored as pairs of points, 2k and 2k + 1, while ids and sides have one entry per
    // pair.
    const size_t nAnchors = state.m_vecAnchors.size() / 2;
    for (size_t k = 0; k < nAnchors; ++k)
    {
        const OxaVec3& vPoint = state.m_vecAnchors[2 * k];
        const OxaVec3& vSecond = state.m_vecAnchors[2 * k + 1];
        for (size_t i = 0; i + 2 < vecIndices.size(); i += 3)
        {
            const OxaVec3& v0 = vecBuilt[size_t(vecIndices[i])];
            const OxaVec3& v1 = vecBuilt[size_t(vecIndices[i + 1])];
            const OxaVec3& v2 = vecBuilt[size_t(vecIndices[i + 2])];
            if (!SlotTriangleContains(v0, v1, v2, vPoint))
                continue;
            SMeshAnchor anchor;
            // This is the offset of the triangle's first index, not its number: the second
            // triangle is stored as 3.
            anchor.Triangle = int32_t(i);
            anchor.PivotDistance = fLargestDistance > 0.0f ? SlotDistance2D(vPoint, vPivot) / fLargestDistance : 0.0f;
            SlotBarycentricWeights(v0, v1, v2, vPoint, anchor.FirstWeights);
            // The second point is expressed by the same triangle even when it lies outside it, so
            // these weights may be negative or above 1. Stretching, turning and scaling the
            // vertices evenly keeps both sets of weights valid.
            SlotBarycentricWeights(v0, v1, v2, vSecond, anchor.SecondWeights);
            anchor.AnchorId = k < state.m_vecAnchorIds.size() ? state.m_vecAnchorIds[k] : 1;
            const int nSide = k < state.m_vecAnchorSides.size() ? state.m_vecAnchorSides[k] : 0;
            // Side 2 gives true and side 1 false, wherever the point lies; any other value decides
            // by the half it is in, so side 0 at x = 0.7 gives true.
            anchor.Side = nSide == 2 || (nSide != 1 && vPoint.x > 0.5f);
            lod.Anchors.push_back(anchor);
            // The first triangle found wins, so a point on a shared edge gets one record at most.
            break;
        }
    }
}

// The box of the positions (always holding the pivot at the origin) and the scale: High is brought to radius
// 1, Med and Low are scaled by High's factor so the levels keep their sizes relative to each other.
void SlotScaleVertices(SMeshLod& lod, int nLod, float fHighScale)
{
    OxaVec3 vMin;
    OxaVec3 vMax;
    float fLargestSquared = 0.0f;
    for (const SMeshVertex& vertex : lod.Vertices)
    {
        const OxaVec3& p = vertex.Position;
        vMin = OxaVec3(std::min(vMin.x, p.x), std::min(vMin.y, p.y), std::min(vMin.z, p.z));
        vMax = OxaVec3(std::max(vMax.x, p.x), std::max(vMax.y, p.y), std::max(vMax.z, p.z));
        fLargestSquared = std::max(fLargestSquared, Dot(p, p));
    }
    float fScale = fHighScale;
    // If High's farthest vertex is 0.5 from the pivot, the scale is 0.5 and positions are doubled;
    // a Med vertex at 0.25 then ends at 0.5.
    if (nLod == 0)
        fScale = fLargestSquared > 0.0f ? std::sqrt(fLargestSquared) : 0.0f;
    // A scale of 0 gives a factor of 0 instead of a division by zero, and the positions all become
    // the origin.
    const float fFactor = fScale != 0.0f ? 1.0f / fScale : 0.0f;
    lod.OrigScale = fScale;
    lod.OrigExtents = OxaBox(vMin, vMax);
    lod.Extents = OxaBox(vMin * fFactor, vMax * fFactor);
    for (SMeshVertex& vertex : lod.Vertices)
        vertex.Position *= fFactor;
}
} // namespace

// Does nothing for a null mesh or a level outside the list. pAssets and g_pSysApp may be null: the
// undo step and the refreshes that need them are then skipped, but the level is still written.
void SaveCutoutSlot(SCutoutEditorState& state, const SCutoutFormValues& form, CAssets* pAssets, CAssets::SMesh* pMesh,
                    int nLod)
{
    if (pMesh == nullptr || nLod < 0 || size_t(nLod) >= pMesh->Lods.size())
        return;
    // Comes before the first write to the mesh, so that the undo step is taken while the old
    // content is still there.
    if (g_pSysApp != nullptr && pAssets != nullptr)
        g_pSysApp->SaveUndoState(pAssets, "edit mesh", false);
    // The helpers below read the first point as the pivot without checking, so an empty outline
    // gets a default one, which also stays in the editor state.
    if (state.m_vecPoints.empty())
        state.m_vecPoints.emplace_back(0.5f, 0.25f, 0.0f);

    std::vector<OxaVec3> vecBuilt;
    std::vector<int> vecIndices;
    BuildCutoutMesh(state, form, vecBuilt, vecIndices);

    pMesh->FixWinding = false;
    pMesh->FlipNormals = false;
    pMesh->Embedded = true;
    // Clears the file names of all levels, not only the one being saved.
    for (SMeshLod& sLevel : pMesh->Lods)
        sLevel.Filename.clear();

    SMeshLod& lod = pMesh->Lods[size_t(nLod)];
    SlotStoreSettings(state, form, lod);
    float fLargestDistance = 0.0f;
    for (size_t i = 1; i < state.m_vecPoints.size(); ++i)
        fLargestDistance = std::max(fLargestDistance, SlotDistance2D(state.m_vecPoints[i], state.m_vecPoints.front()));

    SlotStoreVertices(state, vecBuilt, lod);
    lod.Indices.assign(vecIndices.begin(), vecIndices.end());
    lod.TwoSided = form.m_bDoubleSided;
    // Needs the vertices, indices and section weights complete, because it doubles all three.
    if (lod.TwoSided)
        SlotAppendBackSide(lod);
    SlotComputeFrameVectors(lod);
    // Searches the built front triangles in straightened space, where the anchors are also given,
    // rather than the turned vertices or the back side.
    SlotStoreMeshAnchors(state, vecBuilt, vecIndices, fLargestDistance, lod);
    // Any quads from before refer to vertices that have just been replaced.
    lod.QuadIndices.clear();
    SlotScaleVertices(lod, nLod, pMesh->Lods.front().OrigScale);

    LoadMeshFile(*pMesh, -1);
    if (pAssets != nullptr)
    {
        pAssets->RebuildIdMaps();
        if (pAssets->m_pTreeModel != nullptr)
            pAssets->m_pTreeModel->RefreshMeshReferences(true, true);
    }
    if (g_pSysApp != nullptr)
        g_pSysApp->ScheduleMeshPaneRefresh(true);

    state.m_bModified = false;
    state.m_nMismatchChecks = 0;
    state.m_bMismatch = false;
}

// Brings a level into the form the editor relies on, changing the mesh itself: whole anchor pairs,
// one id and side per pair, colour and section images of one size, and triangles that refer to
// existing vertices.
void RepairCutoutSlot(SMeshLod& lod)
{
    if (lod.CutoutAnchors.size() % 2 != 0)
        lod.CutoutAnchors.pop_back();
    const size_t nAnchors = lod.CutoutAnchors.size() / 2;
    // Missing entries get id 1 and side 0, the same defaults SlotStoreMeshAnchors falls back on;
    // surplus ones are cut off.
    lod.AnchorIds.resize(nAnchors, 1);
    lod.AnchorSides.resize(nAnchors, 0);

    size_t nSide = CutoutImageSide(lod.Color.size());
    if (nSide == 0)
        nSide = c_nSlotDefaultImageSide;
    // New colour cells are white, while new section cells are 0, meaning no weight.
    SlotResizeSquareImage<uint32_t>(lod.Color, nSide, 0xffffffffu);
    for (std::vector<uint8_t>& vecLayer : lod.CutoutLayers)
        SlotResizeSquareImage<uint8_t>(vecLayer, nSide, 0);

    const size_t nVertices = lod.Vertices.size();
    std::vector<int32_t> vecKept;
    vecKept.reserve(lod.Indices.size());
    // Comparing i + 2 avoids an underflow on an empty list and drops an incomplete triangle at the
    // end: of 7 indices, 6 are examined.
    for (size_t i = 0; i + 2 < lod.Indices.size(); i += 3)
    {
        const int32_t* pTriangle = &lod.Indices[i];
        const bool bInRange =
            std::all_of(pTriangle, pTriangle + 3, [nVertices](int32_t n) { return n >= 0 && size_t(n) < nVertices; });
        if (bInRange)
            vecKept.insert(vecKept.end(), pTriangle, pTriangle + 3);
    }
    lod.Indices = std::move(vecKept);
}

// Returns the caller's form with the stored values put in, so fields a level does not hold keep
// what they had. For a null mesh or a bad level the form comes back unchanged and the editor state
// is not touched.
SCutoutSlotLoad LoadCutoutSlot(SCutoutEditorState& state, const SCutoutFormValues& form, CAssets::SMesh* pMesh,
                               int nLod)
{
    SCutoutSlotLoad result{form, QString()};
    if (pMesh == nullptr || nLod < 0 || size_t(nLod) >= pMesh->Lods.size())
        return result;
    SMeshLod& lod = pMesh->Lods[size_t(nLod)];
    // Must run before the copies below, which take the lengths as they are.
    RepairCutoutSlot(lod);

    state.m_nLod = nLod;
    state.m_nMismatchChecks = 10;
    state.m_bMismatch = false;

    // Truncated in single precision, as the sliders have always read them: a value saved from 3 reads back as 2.
    result.m_form.m_nSnapThreshold = int(lod.SnapTolerance * c_fSlotValueToSlider);
    result.m_form.m_nTessellation = int(lod.Tessellation * c_fSlotValueToSlider);
    result.m_form.m_nTessellationEdge = int(lod.EdgeTessellation * c_fSlotValueToSlider);
    result.m_form.m_nTessellationStyle = lod.CutoutStyle;
    result.m_form.m_bDoubleSided = lod.TwoSided;

    // The pivot goes in first and the outline follows from index 1, the reverse of
    // SlotStoreSettings.
    state.m_vecPoints.assign(1, OxaVec3(lod.PivotX, lod.PivotY, 0.0f));
    state.m_vecMask = lod.Mask;
    state.m_bMaskChanged = true;
    state.m_vecColors = lod.Color;
    state.m_vecLayers = lod.CutoutLayers;
    state.m_bColorChanged = true;
    // No stroke runs across a load, and a paint mask of the former size would not fit the loaded images; until
    // the dialog renders the opacity again an empty mask lets painting apply everywhere.
    state.m_vecStrokeWeights.clear();
    if (state.m_vecPaintMask.size() != state.m_vecColors.size())
        state.m_vecPaintMask.clear();
    state.m_fAngle = lod.Angle;

    for (const OxaVec2& vPoint : lod.Points)
        state.m_vecPoints.emplace_back(vPoint.x, vPoint.y, 0.0f);
    // Sized only after all points are in, so each point, the pivot included, has its own flag.
    state.m_vecSelectedPoints.assign(state.m_vecPoints.size(), false);
    state.m_nActivePoint = -1;

    state.m_vecAnchors.clear();
    for (const OxaVec2& vAnchor : lod.CutoutAnchors)
        state.m_vecAnchors.emplace_back(vAnchor.x, vAnchor.y, 0.0f);
    state.m_vecAnchorIds = lod.AnchorIds;
    state.m_vecAnchorSides = lod.AnchorSides;
    state.m_vecSelectedAnchors.assign(state.m_vecAnchors.size(), false);
    state.m_nActiveAnchor = -1;

    for (size_t i = 0; i < std::size(lod.Straighten.Points); ++i)
        state.m_avStraighten[i] = OxaVec3(lod.Straighten.Points[i].x, lod.Straighten.Points[i].y, 0.0f);
    state.m_avStraighten[4] = OxaVec3(lod.Straighten.Amount, lod.Straighten.Offset, 0.0f);

    result.m_strLayerText = QStringLiteral("Section [%1]").arg(1);
    state.m_fZoom = 1.0f;
    state.m_vecPan[0] = 0.0f;
    state.m_vecPan[1] = 0.0f;
    state.m_bModified = false;
    return result;
}

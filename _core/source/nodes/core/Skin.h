#pragma once
// CSkin: the generated mesh of one node. One allocation holds the render vertices (SSkinVertex, also the
// vertex layout of the GPU tree buffers and their shaders) followed by a per-vertex data record each
// (SSkinVertexData); beside them a triangle index list, an optional quad index list, an anchor and flags.
// A plain record with member operations and no base class: the node that builds it owns it. Buffers are
// reused when large enough and never shrink; a resize that has to reallocate does not keep the contents.
#include "oxacommon/OxaBox.h"
#include "oxacommon/OxaVector.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CTreeBuffer;
class OxaXMLInterface;
struct OxaMatrix4;

// The render vertex, 164 bytes, bound attribute by attribute to the shader inputs of the same names.
struct SSkinVertex
{
        OxaVec4 in_vPosition;        // x, y, z (relative to the skin anchor under SKIN_FLAG_RELATIVE_TO_ANCHOR); w: AO
        OxaVec4 in_vNormal;          // unit normal; w
        OxaVec4 in_vBinormal;        // unit binormal, the direction of increasing v; w
        OxaVec3 in_vTangent;         // unit tangent, the direction of increasing u
        OxaVec4 in_vTexCoords;       // u, v; z and w: wind-extra values 1 and 2
        OxaVec4 in_vLodData;         // LOD position x, y, z (anchor rule as the position); w: LOD weight
        OxaVec4 in_vBranchWindAlpha; // wind attributes 0 to 3
        OxaVec4 in_vBranchWindBeta;  // wind attributes 4 to 7
        OxaVec4 in_vBranchWindGamma; // wind attributes 8 to 11
        OxaVec4 in_vAnchor;          // anchor of the vertex; w: wind-extra value 3
        uint32_t in_vPickIndex;      // pick identifier, four normalised bytes
        uint32_t in_vColor;          // colour, four normalised bytes, red in the lowest byte

        // Position (0, 0, 0, 1), normal (0, 0, 1), binormal (0, 1, 0), tangent (1, 0, 0), zero elsewhere; the
        // wind attributes are the defaults of the active tree window's wind type (GetDefaultWindData).
        SSkinVertex();

        // The twelve wind attributes as one array (alpha, beta, gamma in order).
        void GetWindData(float* pWind) const;
        void SetWindData(const float* pWind);
        float GetWind(int nIndex) const;
        void SetWind(int nIndex, float fValue);
};
static_assert(sizeof(SSkinVertex) == 164, "the render vertex is the tree buffer's vertex layout");
static_assert(offsetof(SSkinVertex, in_vPosition) == 0 && offsetof(SSkinVertex, in_vNormal) == 16 &&
                  offsetof(SSkinVertex, in_vBinormal) == 32 && offsetof(SSkinVertex, in_vTangent) == 48 &&
                  offsetof(SSkinVertex, in_vTexCoords) == 60 && offsetof(SSkinVertex, in_vLodData) == 76 &&
                  offsetof(SSkinVertex, in_vBranchWindAlpha) == 92 &&
                  offsetof(SSkinVertex, in_vBranchWindBeta) == 108 &&
                  offsetof(SSkinVertex, in_vBranchWindGamma) == 124 && offsetof(SSkinVertex, in_vAnchor) == 140 &&
                  offsetof(SSkinVertex, in_vPickIndex) == 156 && offsetof(SSkinVertex, in_vColor) == 160,
              "attribute offsets of the tree buffer's vertex layout");

// The per-vertex data record beside each render vertex. The unnamed groups belong to the node types.
struct SSkinVertexData
{
        OxaVec2 vecAux0;                                     // interpolated by IntersectRay
        OxaVec4 vecAmbientOcclusion{1.0f, 0.0f, 0.0f, 1.0f}; // the scalar occlusion is w
        int32_t nBoneId = 0;
        OxaVec2 vecAux1; // interpolated by both ray queries
        float afNodeValues0[3] = {};
        OxaVec2 vecAux2;               // may become the binormal x, y of the GPU copy
        uint32_t auiNodeWords[2] = {}; // taken from an edge's first vertex, never interpolated, by the splitter
        float afNodeValues1[2] = {};
        OxaVec3 vecSavedPosition; // put back by CSkin::RestorePositions
        float afNodeValues2[5] = {};
};
static_assert(sizeof(SSkinVertexData) == 104, "26 words");

// Per-triangle planes and edges, one entry per triangle, built on request (CSkin::BuildFacePlanes).
struct SSkinFacePlanes
{
        std::vector<OxaVec4> m_vecPlanes;  // unit normal and d = -(normal . v0)
        std::vector<OxaVec3> m_vecNormals; // unit normal
        std::vector<OxaVec3> m_vecEdges1;  // v1 - v0
        std::vector<OxaVec3> m_vecEdges2;  // v2 - v0
};

// Bits of CSkin::m_uiFlags. 0x01, 0x02 and 0x04 belong to the node types.
constexpr uint8_t SKIN_FLAG_STRIP_PARITY = 0x08;              // winding parity of the triangle-strip emitter
constexpr uint8_t SKIN_FLAG_RELATIVE_TO_ANCHOR = 0x10;        // positions are stored relative to m_vecAnchor
constexpr uint8_t SKIN_FLAG_BUFFER_RELATIVE_TO_ANCHOR = 0x20; // the GPU copy holds positions minus the anchor
constexpr uint8_t SKIN_FLAG_KEEP_VERTEX_ANCHORS = 0x40;       // each vertex keeps its own anchor attribute

class CSkin
{
    public:
        CSkin();
        CSkin(const CSkin& other);
        ~CSkin();
        // Copies vertices, data records, both index lists, the anchor, the stored occlusion, the tag and the
        // copyable flags; rebuilds face planes when the source has them. Bounds, the buffer vertex range and
        // pointers, the tile and m_nScratch2 keep their values; m_nScratch and the buffer index range become 0.
        CSkin& operator=(const CSkin& other);

        // Room for the count (reallocating without keeping the contents only when the capacity is too small).
        void SetVertexCount(uint32_t uiCount);
        void SetTriangleIndexCount(uint32_t uiCount);

        void BuildFacePlanes();

        // The "%sSkin" element: the full mesh, or only the vertex count and the compressed occlusion.
        void SaveXml(bool bFull, OxaXMLInterface& xml, const std::string& strPrefix, int32_t nMaterialId,
                     bool bWriteWindExtra) const;
        // Reads back only the stored ambient occlusion, from "%sSkin" with the prefix or else the fallback prefix.
        void LoadXml(OxaXMLInterface& xml, const std::string& strPrefix, const std::string& strFallbackPrefix);

        // The ray is origin x, y, z then direction x, y, z. IntersectRay hits the nearest back face over all
        // triangles; IntersectRayFrom hits front faces from a triangle on (see the source for the options).
        bool IntersectRay(const float* pRay, SSkinVertex& sVertex, SSkinVertexData& sData) const;
        bool IntersectRayFrom(const float* pRay, SSkinVertex& sVertex, SSkinVertexData& sData, float& fDistance,
                              uint32_t uiFirstIndex, float fMaxDistance, float fFacingLimit, bool bAddAnchor,
                              bool bFirstHit) const;
        // The index position of the closest triangle's first index, or 0xFFFFFFFF (distance sqrt(FLT_MAX)).
        uint32_t FindClosestSurfacePoint(const OxaVec3& vecPoint, OxaVec3& vecClosest, float& fDistance,
                                         bool bIncludeBackFaces) const;

        // Grow the box by every referenced position (anchor added under SKIN_FLAG_RELATIVE_TO_ANCHOR); NaN
        // positions are skipped.
        void ExpandBounds(OxaBox& box) const;
        void ExpandBoundsTransformed(OxaBox& box, const OxaMatrix4& mat) const;
        void SetAllBoneIds(int32_t nBoneId);
        // Gives every vertex its occlusion record from m_vecStoredAmbientOcclusion when that list holds exactly
        // one entry per vertex, else (0, 0, 0, 1), and empties the list: values read from a model file survive
        // a rebuild only while the mesh keeps its vertex count.
        void TakeStoredAmbientOcclusion();
        // Writes the GPU copy of every vertex into pDestination and grows the box by m_cBounds. Also writes
        // the anchor, occlusion and pick identifier into the skin's own vertices.
        void CopyVerticesToBuffer(SSkinVertex* pDestination, OxaBox& box, uint32_t uiPickId, bool bBinormalFromData);
        // Diagnostic drawing in the current GL context.
        void DrawVertexFrames(bool bForceAnchor, const OxaMatrix4* pTransform, bool bIgnoreVertexAnchors,
                              float fScale) const;
        void DrawVertexPoints() const;

        // Normals, winding, back faces and restores.
        void SmoothNormals(bool bNegateTangents, float fWeight);
        void SmoothNormalsNoSeams(float fWeight, bool bNegateTangents);
        static void SmoothNormalsMultipleSkins(const std::vector<CSkin*>& vecSkins, float fWeight,
                                               bool bNegateTangents);
        // Makes the winding of the triangles in [first, end) agree with the vertex normals (end 0: all).
        void FixWinding(bool* pFlipped, uint32_t uiFirstIndex, uint32_t uiEndIndex);
        void ReverseWinding();
        void FlipFaces();
        // This skin becomes the back of the front skin; a positive thickness moves both apart.
        void CreateBackSkin(CSkin& front, float fThickness);
        void RestorePositions();
        void CopyAmbientOcclusionFromTreeBuffer(uint32_t uiVertexCount, const SSkinVertex* pBufferVertices);

        // Quads.
        void SetQuads(const std::vector<uint32_t>& vecQuadIndices, bool bKeepQuads);
        // Room for the count of quad indices (contents not kept when it grows), or no quad list at all.
        void SetQuadIndexCount(uint32_t uiCount);
        void ReleaseQuadIndices();
        void Quadify();

        // Splitting at texture tiles: one skin per occupied unit tile of texture space, in tile order (v, then
        // u). The list is refilled in place, grown or shrunk; its skins belong to the caller.
        static void SplitTriangles(const CSkin& source, int nWindType, std::vector<CSkin*>& vecPieces);
        // Maps every base texture coordinate bilinearly into the quad of the four corners.
        static void MapTexCoordsIntoQuad(CSkin& skin, const OxaVec2& vecCorner0, const OxaVec2& vecCorner1,
                                         const OxaVec2& vecCorner2, const OxaVec2& vecCorner3);

        SSkinVertex* m_pVertices = nullptr;       // owns the block of vertices and data records
        SSkinVertexData* m_pVertexData = nullptr; // into the same block, right after the vertices
        uint32_t* m_pIndices = nullptr;           // three per triangle
        uint32_t* m_pQuadIndices = nullptr;       // four per quad; null without quads
        uint32_t m_uiNumVertices = 0;
        uint32_t m_uiVertexCapacity = 0;
        uint32_t m_uiNumIndices = 0;
        uint32_t m_uiIndexCapacity = 0;
        uint32_t m_uiNumQuadIndices = 0;
        uint32_t m_uiQuadIndexCapacity = 0;
        OxaVec3 m_vecAnchor;
        std::vector<OxaVec4> m_vecStoredAmbientOcclusion; // read back from a model file
        // Triangle-strip emitter: last vertex fed (low half) and second-last (high half), -1 each when idle.
        int64_t m_nTag = -1;
        SSkinFacePlanes* m_pFacePlanes = nullptr;
        int64_t m_nScratch = 0;
        OxaBox m_cBounds; // kept by the builder; empty by default
        uint32_t m_uiBufferIndexStart = 0;
        uint32_t m_uiBufferIndexEnd = 0;
        uint32_t m_uiBufferVertexStart = 0;
        uint32_t m_uiBufferVertexEnd = 0;
        CTreeBuffer* m_pIndexBuffer = nullptr; // borrowed: the tree buffer the skin was last appended to
        CTreeBuffer* m_pVertexBuffer = nullptr;
        int64_t m_nScratch2 = 0;
        int32_t m_nTileU = 0; // texture tile of a piece made by SplitTriangles
        int32_t m_nTileV = 0;
        uint32_t m_uiNumVerticesBuilt = 0; // the vertex count as of the last resize or assignment
        uint8_t m_uiFlags = SKIN_FLAG_STRIP_PARITY;

    private:
        void FreeVertices();
        void FreeIndices();
        void FreeQuadIndices();
        void ReserveQuadIndices(uint32_t uiCount);
};

// A strict weak ordering of render vertices over all 41 words compared as floats; NaN words order after
// numbers and among themselves by bit pattern, so a map keyed by vertices stays well-formed.
bool SkinVertexLess(const SSkinVertex& a, const SSkinVertex& b);
// Sets the LOD weight (in_vLodData w) of every vertex to 1.
void ResetSkinVertexWeights(CSkin& skin);

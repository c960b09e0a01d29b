#pragma once
// The cut-out editor's editing state and the operations that run on it without a GL context or a widget: mesh
// building, straightening, the UV warnings, the paint mask and point generation. The view (COptimalMeshWidget)
// owns one SCutoutEditorState; the dialog reaches it through the view and passes its form's values as one
// SCutoutFormValues, so every step below can be driven and checked by a plain test.
//
// Coordinate spaces: texture space is the unit square of the material's texture; straightened space is the unit
// square of the straightened band (u across it, 0 its minus side, 0.5 the centre curve, 1 its plus side; v along
// the curve). Points, anchors, mask, opacity image and meshes live in straightened space; the straighten points
// and the three straighten tables live in texture space.
#include "assets/Assets.h"
#include "oxacommon/OxaVector.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

// A thresholded opacity image: one bit per texel, row-major from v = 0. Empty (0 x 0, no bits) when nothing was
// rendered; an empty image removes no triangle and blocks no segment.
struct SCutoutOpacityImage
{
        int m_nWidth = 0;
        int m_nHeight = 0;
        std::vector<bool> m_vecBits;
};

// The form values a build reads, as the dialog's widgets hold them (sliders 0 to 10000).
struct SCutoutFormValues
{
        bool m_bMirror = false;
        int m_nSnapThreshold = 0;
        int m_nTessellation = 0;
        int m_nTessellationEdge = 0;
        int m_nTessellationStyle = 0; // 0 "Triangular", 1 "Split", 2 "Grid"
        int m_nUVWarnings = 0;        // 0 "Off", 1 "Low", 2 "High", 3 "Always"
        bool m_bDoubleSided = false;
        // Width over height of the current material's texture (CutoutTextureAspect); 1 without material.
        float m_fTextureAspect = 1.0f;
};

struct SCutoutEditorState
{
        static constexpr int c_nStraightenEntries = 32;

        // What the view holds.
        int m_eMode = 6; // 0 straighten curve, 1 select, 2 add, 3 remove, 4 mark mask, 5 erase mask,
                         // 6 add anchors, 7 remove anchors, 8 paint colour, 9 paint section
        SMeshLod* m_pHighLod = nullptr;
        OxaVec3 m_vecMouseLast;
        OxaVec3 m_vecMouseDown;
        std::vector<OxaVec3> m_vecPoints{OxaVec3(0.5f, 0.25f, 0.0f)}; // entry 0 is the pivot
        bool m_bDragging = false;
        int m_nActivePoint = -1;
        std::vector<bool> m_vecSelectedPoints{false};
        // Texture space: entries 0 to 3 lie on the centre curve, entry 4 is the width handle.
        OxaVec3 m_avStraighten[5] = {{0.5f, 0.0f, 0.0f}, {0.5f, 0.25f, 0.0f}, {0.5f, 0.75f, 0.0f},
                                     {0.5f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}};
        std::vector<OxaVec3> m_vecStraightenCentre;
        std::vector<OxaVec3> m_vecStraightenPlus;
        std::vector<OxaVec3> m_vecStraightenMinus;
        float m_fStraightenAspect = 1.0f;
        float m_fAngle = 0.0f;
        std::vector<OxaVec3> m_vecAnchors; // two entries per anchor: its position and its second point
        std::vector<int> m_vecAnchorIds;   // one per anchor, 1 to 5
        std::vector<int> m_vecAnchorSides; // one per anchor: 0 automatic, 1 left, 2 right
        bool m_bDragAnchor = false;
        int m_nActiveAnchor = -1;
        std::vector<bool> m_vecSelectedAnchors;
        bool m_bMaskChanged = true;
        std::vector<bool> m_vecMask; // side x side bits, a set bit keeps the cell; empty keeps everything
        bool m_bColorChanged = false;
        std::vector<uint32_t> m_vecColors; // side x side, red in the lowest byte
        std::vector<float> m_vecStrokeWeights;
        std::vector<std::vector<uint8_t>> m_vecLayers; // one image per mesh section, same size as m_vecColors
        int m_nLayer = 0;
        uint32_t m_uiPaintColor = 0xffffffffu;
        float m_fBrushSize = 0.0f;
        float m_fBrushFalloff = 0.0f;
        float m_fBrushScreenSize = 0.0f;
        CAssets::SMaterial* m_pMaterial = nullptr;
        bool m_bShowColor = true;
        bool m_bShowOpacity = true;
        bool m_bShowHeight = false;
        int m_nOtherMeshesExceptId = -1;
        std::vector<OxaVec3> m_vecMeshVertices; // base mesh of the last build
        std::vector<int> m_vecMeshIndices;
        std::vector<OxaVec3> m_vecTessVertices; // refined mesh of the last build; empty without refinement
        std::vector<int> m_vecTessIndices;
        float m_fZoom = 1.0f;
        float m_fZoomDelta = 0.0f;
        float m_vecPan[2] = {0.0f, 0.0f};
        int m_nUVWarnings = 1;
        std::vector<float> m_vecPaintMask;

        // What the dialog holds.
        int m_nOpacityWidth = 0;
        int m_nOpacityHeight = 0;
        std::vector<bool> m_vecOpacity;
        int m_nMismatchChecks = 0;
        bool m_bMismatch = false;
        int m_nLod = 0;
        bool m_bModified = false;

        // Only the pivot at (0.5, 0.25) is left, every anchor goes and the add-points tool is chosen.
        void ResetPoints();
};

// The side of the editor's square images (mask, colours, sections): the integer square root of their entry count;
// entries beyond the largest square are not read.
size_t CutoutImageSide(size_t nCount);

// Merges positions within 1e-6 in u and v (the first one inserted keeps its x, y, z), orders the vertices by u
// then v, remaps the indices and drops triangles with a repeated index or a squared cross product of at most 1e-12.
void WeldVertices(std::vector<OxaVec3>& vecPoints, std::vector<int>& vecIndices);

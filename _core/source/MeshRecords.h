#pragma once
// Geometry records of mesh assets: the vertex and anchor layouts that model files store byte for byte,
// and SMeshLod, one level of detail of a mesh with its ray caster.
#include "OxaBox.h"
#include "OxaVector.h"
#include "RayCast.h"

#include <cstdint>
#include <string>
#include <vector>

// One mesh vertex; stored byte for byte in model files, so its layout is fixed (148 bytes).
struct SMeshVertex
{
        OxaVec3 Position;
        OxaVec3 Normal;
        OxaVec3 Binormal;
        OxaVec3 Tangent;
        OxaVec2 TexCoord;
        OxaVec2 SecondTexCoord;
        OxaVec3 VertexColor{1.0f, 1.0f, 1.0f};
        OxaVec2 UnwrapTexCoord;
        float ExtraData[16] = {};
};
static_assert(sizeof(SMeshVertex) == 148, "mesh vertices are stored byte for byte");

// An anchor point on a mesh surface, made from a cut-out's anchors; stored byte for byte (40 bytes).
struct SMeshAnchor
{
        int32_t Triangle = 0;       // position in Indices of the first corner of its triangle
        float PivotDistance = 0.0f; // distance of the first point from the cut-out pivot, relative
        float FirstWeights[3] = {}; // barycentric weights of the first point
        float SecondWeights[3] = {};
        int32_t AnchorId = 0;
        bool Side = false;
};
static_assert(sizeof(SMeshAnchor) == 40, "mesh anchors are stored byte for byte");

// One level of detail of a mesh. Made empty; destruction ends its ray caster.
struct SMeshLod
{
        std::vector<SMeshVertex> Vertices;
        std::vector<int32_t> Indices;           // three corners per triangle
        std::vector<float> VertexDistances;     // per vertex, relative to the farthest one
        std::vector<int32_t> QuadIndices;       // four corners per quad
        std::vector<std::vector<float>> Layers; // per layer, one value per vertex
        std::string Filename;                   // text after the last '#' names a part of the file
        OxaBox Extents;                         // bounds of the stored (scaled) positions
        OxaBox OrigExtents;                     // bounds in file units after orientation
        float OrigScale = 1.0f;                 // size measure in file units
        bool Loaded = true;                     // read from its file and processed
        int32_t NearestVertex = -1;             // the vertex nearest the origin
        std::vector<SMeshAnchor> Anchors;
        CRayCast RayCast;
};

// The geometry of a mesh asset with its settings: the levels of detail and how nodes orient, weigh and
// animate the mesh. Made with three empty levels of detail.
struct SMeshInfo
{
        float WindX = 0.0f, WindY = 0.0f, WindZ = 0.0f; // the mesh axis that aligns with the wind direction
        bool RippleDirectionIsNormal = false;
        float RippleDirX = 0.0f, RippleDirY = 0.0f, RippleDirZ = 0.0f;
        int32_t Flip = 0;   // mirror mode 0-7
        int32_t Orient = 6; // axis permutation 0-9; 6 keeps the axes
        int32_t SpineStyle = 0;
        int32_t PivotStyle = 0;
        std::string Name;
        float Weight = 1.0f;
        float CollisionScale = 1.0f;
        bool Unitized = false; // each level is scaled by its own size instead of level 0's
        bool UnwrappedUVs = true;
        bool DraftIsSimple = true;
        float Scale = 1.0f;
        std::vector<SMeshLod> Lods = std::vector<SMeshLod>(3);
};

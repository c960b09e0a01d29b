#pragma once
// CTreeGeometryKit: fills a real CTreeGeometry the way the export preparation leaves it, for exporter tests:
// batches with vertices, points and faces, export materials with maps, and the export transform. Every
// vertex gets a point of its own unless it is given one it shares. Textures are named, never copied
// (TextureSkipWriting), so no image files are needed.
#include "geometry/TreeGeometry.h"

#include <array>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CTreeGeometryKit
{
    public:
        // The settings an exporter test starts from: defaults, textures not copied.
        static SExportSettings MakeSettings();

        explicit CTreeGeometryKit(const SExportSettings& sSettings = MakeSettings());

        CTreeGeometry& Geometry() { return *m_pGeometry; }

        // Appends an empty batch below the parent (the root batch when null) and answers it.
        STreeGeometryBatch& AddBatch(const std::string& strName, STreeGeometryBatch* pParent = nullptr);
        // Appends a vertex at the position (model space, all in Anchor) and answers its index; it gets a new
        // point, or the given point of the batch when nSharedPoint is not -1.
        int32_t AddVertex(STreeGeometryBatch& batch, const OxaVec3& vecPosition, const OxaVec3& vecNormal = {0, 0, 1},
                          const OxaVec2& vecTexcoord = {0, 0}, int32_t nSharedPoint = -1);
        // Sets a vertex's colour (RGBA), vertex alpha (Blend), ambient occlusion and bone.
        void SetVertexExtras(STreeGeometryBatch& batch, int32_t nVertex, const std::array<float, 4>& afColor,
                             float fBlend, float fAO, int32_t nBoneId);
        // Registers a bone under its ID (Start and End in export space, as the preparation leaves them), listed
        // among its parent's children when nParentId is not 0. Bones of one nOwner share their owner.
        STreeGeometrySpine& AddBone(int32_t nId, int32_t nParentId, const OxaVec3& vecStart, const OxaVec3& vecEnd,
                                    int nOwner = 1, float fRadius = 0.1f);
        // Appends a leaf reference of the material to the batch: position (model space), rotation (axis and
        // degrees) and uniform scale. The geometry owns the item.
        STreeGeometryItem& AddLeafReference(STreeGeometryBatch& batch, int32_t nMaterialId, const OxaVec3& vecPosition,
                                            const OxaVec3& vecAxis = {0, 0, 1}, float fAngle = 0.0f,
                                            float fScale = 1.0f);
        // Appends a spine point (model space) to the batch's spine.
        void AddSpinePoint(STreeGeometryBatch& batch, const OxaVec3& vecPosition, float fRadius = 0.1f);
        // Appends a triangle or quad over the vertices (three or four) under the material.
        void AddFace(STreeGeometryBatch& batch, int32_t nMaterialId, std::initializer_list<int32_t> listVertices);
        // Puts a material under the ID (its Name as given) and renames the export names; answers the entry.
        CAssets::SMaterial& AddMaterial(int32_t nId, const std::string& strName);
        // Gives a channel of a material an image file.
        void SetMapImage(int32_t nMaterialId, int nChannel, const std::string& strFile);
        // Replaces the export transform.
        void SetAxisMatrix(const float (&afMatrix)[3][3]);
        // Counts the batches, as the preparation leaves BatchCount; call after the last AddBatch.
        void Finish();

    private:
        std::unique_ptr<CTreeGeometry> m_pGeometry;
        std::map<const STreeGeometryBatch*, std::vector<int32_t>> m_mapPointOfVertex;
};

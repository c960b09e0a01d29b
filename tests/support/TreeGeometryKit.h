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
#include <set>
#include <string>
#include <vector>

class CTreeModel;

class CTreeGeometryKit
{
    public:
        // The texture packer the kit installs on its geometry: each material gets the slots set for its name
        // (packing fails for names in m_setFailing, and gives no slots for names without an entry) and, when
        // asked, the description's suffixes m_vecSuffixes; the
        // billboard renderer, when m_bRendersBillboards, appends a level named "<root>_Billboard_LOD<n>" with
        // one triangle on a new material "<base name>_Billboard_Mat" under the next free ID.
        class CPacker : public CTreeGeometryTexturePacker
        {
            public:
                bool PackTextures(CTreeGeometry& geometry, const CAssets::SMaterial& material,
                                  const std::string& strExportFile, std::vector<SPackedTexture>& vecResult,
                                  int32_t nFlags, std::vector<std::string>* pSuffixes) override;
                bool AddBillboardLod(CTreeGeometry& geometry, const std::string& strBaseName,
                                     const std::vector<int32_t>& vecChannels) override;

                std::map<std::string, std::vector<SPackedTexture>> m_mapSlots;
                std::set<std::string> m_setFailing;
                std::vector<std::string> m_vecSuffixes; // the "Suffix" of each slot, in slot order
                bool m_bRendersBillboards = true;
                // The billboard triangle also as a face over its own points (the exporters that read faces).
                bool m_bBillboardFaces = false;
                std::vector<std::string> m_vecBillboardBaseNames; // each request's base name
                std::vector<std::vector<int32_t>> m_vecBillboardChannels;
        };

        // The settings an exporter test starts from: defaults, textures not copied.
        static SExportSettings MakeSettings();

        explicit CTreeGeometryKit(const SExportSettings& sSettings = MakeSettings());

        CTreeGeometry& Geometry() { return *m_pGeometry; }
        CPacker& Packer() { return m_packer; }

        // Appends an empty batch below the parent (the root batch when null) and answers it.
        STreeGeometryBatch& AddBatch(const std::string& strName, STreeGeometryBatch* pParent = nullptr,
                                     int32_t nTypeCode = 0);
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
                                    int nOwner = 1, float fRadius = 0.1f, float fMass = 0.0f);
        // Sets a vertex's sixteen wind words, original geometry type and second-leaf-group flag.
        void SetVertexWind(STreeGeometryBatch& batch, int32_t nVertex, const std::array<float, 16>& afWords,
                           uint8_t nGeometryType, uint8_t nWindLeaf2 = 0);
        // Sets the other vertex vectors: LOD offset, offset (from the anchor), binormal, tangent, lightmap UV.
        void SetVertexFrame(STreeGeometryBatch& batch, int32_t nVertex, const OxaVec3& vecLodOffset,
                            const OxaVec3& vecOffset, const OxaVec3& vecBinormal, const OxaVec3& vecTangent,
                            const OxaVec2& vecLightmap = {0, 0});
        // Appends a collision record (export space, as the front end leaves it).
        void AddCollision(const OxaVec3& vecPos1, const OxaVec3& vecPos2, float fRadius, const std::string& strUserData);
        void SetLightmapResolution(int32_t nResolution);
        // Lets the geometry read tree information, wind and the light from a real model (not owned).
        void AttachModel(CTreeModel* pModel);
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
        // The tiny kit of the golden files: identity transform, material 0 "Bark", one level "LOD0" of one
        // triangle over (0, 0, 0), (1, 0, 0), (0, 1, 0) with normal (0, 0, 1) and texcoords (0, 0), (1, 0), (0, 1);
        // finished.
        void FillTiny();

    private:
        CPacker m_packer;
        std::unique_ptr<CTreeGeometry> m_pGeometry;
        std::map<const STreeGeometryBatch*, std::vector<int32_t>> m_mapPointOfVertex;
};

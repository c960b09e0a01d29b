#pragma once
// CAssets: the asset library of one tree model. Holds the materials, mesh assets, roughness (displacement) maps
// and masks that generators, nodes and exporters refer to by integer ID, hands out the IDs from four
// process-wide counters, keeps names unique within each list, frees the GL textures, images and ray-casting
// state of the records it removes, and answers the queries the node computation makes about them.
#include "assets/ImageValueGrid.h"
#include "assets/MaterialRecords.h"
#include "assets/MeshRecords.h"
#include "assets/UnsharedPtr.h"
#include "oxacommon/MessageReporterObject.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/OxaDisplayObject.h"
#include "oxacommon/OxaTexture.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CAssetNameIndex;
class CTextureStreamerAPI;
class CTreeModel;
class OxaXMLInterface;
struct STextureRequest;
struct SImportIdMaps;
struct SPackageOptions;
struct STreeImportOptions;

// One entry of an asset name list (also a row of the asset panes' add/remove dialog).
struct SAssetEntry
{
        std::string Name;
        int32_t ID = -1;
        int32_t SourceID = -1; // a duplicate made in the add/remove dialog: the asset whose settings it copies
};

// One candidate of a material expansion. The curve points into the library's material list and stays
// valid while that list is unchanged.
struct SWeightedMaterial
{
        int32_t ID = 0;
        float Weight = 1.0f;
        const OxaBezierSpline* SeasonCurve = nullptr; // none when the material has no curve to offer
};

class CAssets : public OxaDisplayObject
{
    public:
        // Draws nothing yet: the view shows no icon for it (never the base's placeholder cube).
        void Draw(int nFlags, int nPass, SViewState* pViewState, bool bFlag) override {}
        // The four kinds of asset, each with its own list and ID counter.
        enum EAssetKind
        {
            eAssetMaterial = 0,
            eAssetMesh = 1,
            eAssetRoughness = 2,
            eAssetMask = 3,
        };

        // A roughness (displacement) map: a picture turned into a value grid.
        struct SRoughness : SMessageReporterObject
        {
                struct SExtraRecord
                {
                        int32_t Values[3] = {};
                };

                std::string Name;
                int32_t ID = -1;
                std::string Filename;
                int32_t Channel = 0;
                float Smooth = 0.0f;
                float Brightness = 0.0f;
                float Contrast = 0.0f;
                bool Normalize = true;
                // The loaded values, row by row from the bottom row of the picture; none until loaded.
                SUnsharedPtr<float, DeleteImageData> ImageData;
                int32_t ImageWidth = 0;
                int32_t ImageHeight = 0;
                std::vector<SExtraRecord> ExtraRecords; // copied, neither saved nor filled here
        };

        // A mask: where on the ground (or in texture space) generators may place.
        struct SMask : SMessageReporterObject
        {
                std::string Name;
                int32_t ID = -1;
                bool Exclusive = false;
                float Fuzziness = 0.0f;
                int32_t Type = 0; // 0, 1 or 2, chosen in the mask pane
                float MinElevation = 0.0f;
                float MaxElevation = 1.0f;
                float MinSlope = 0.0f;
                float MaxSlope = 1.0f;
                float MinU = 0.0f;
                float MaxU = 1.0f;
                float MinV = 0.0f;
                float MaxV = 1.0f;
                std::string Filename;
                int32_t Channel = 0;
                float AbsMinElevation = 0.0f;
                float AbsMaxElevation = 50.0f;
                bool UseRelative = true;
                int32_t Layer = 0;
                SUnsharedPtr<float, DeleteImageData> ImageData; // the loaded picture values; none until loaded
                int32_t ImageWidth = 0;
                int32_t ImageHeight = 0;
        };

        // A mesh asset: its settings and three levels of detail (the SMeshInfo base) and its own fields.
        struct SMesh : SMessageReporterObject, SMeshInfo
        {
                int32_t ID = -1;
                bool FixWinding = false;  // repair faces whose winding disagrees with the vertex normals
                bool FlipNormals = false; // negate all normals
                bool Embedded = false;    // the geometry is stored in the model file, not read from level files
                bool Collection = false;  // a collection mesh: its levels are not read from files
                uint8_t CollectionState[8] = {};
                OxaVec3 CollectionVector;
                int32_t MaterialID = -1;     // the material of which this is the cut-out mesh; -1 none
                int32_t MoreLodsMeshID = -1; // another mesh from which CombinedInfo is built; -1 none
                // The combined geometry that replaces the record's own in GetMeshInfo; none when not built.
                SUnsharedPtr<SMeshInfo, DeleteMeshInfo> CombinedInfo;

                // Gives every level without a cut-out the default one: a square outline inside the unit
                // square, a solid mask, opaque white colours and the pivot (0.5, 0.25).
                void InitDefaultCutouts();
        };

        // A material: twelve channel maps and the settings of colour variation, back side, cut-out meshes, UV
        // areas, atlas and unwrapping, the run-time state of its six packed textures, and its group members.
        struct SMaterial : SMessageReporterObject
        {
                // The defaults, drawing one noise seed per map from rand(), in channel order.
                SMaterial();
                // Member-wise, run-time members included, except the height displacement's values, which have
                // one holder (a copy starts without them).
                SMaterial(const SMaterial& other) = default;
                SMaterial(SMaterial&& other) noexcept = default;
                SMaterial& operator=(const SMaterial& other) = default;
                SMaterial& operator=(SMaterial&& other) noexcept = default;
                // Frees the height displacement's values; the packed textures belong to the library.
                ~SMaterial() override;

                // Takes over every saved setting of the other material (its ID too) and marks the textures
                // for rebuilding; this material keeps its own packed textures and height displacement.
                void CopySettings(const SMaterial& other);
                // Whether the two draw and export alike, for merging materials on export.
                bool IsEquivalent(const SMaterial& other) const;

                std::string Name;
                int32_t ID = -1;
                bool TwoSided = false;
                float R1 = 0.28f, G1 = 0.37f, B1 = 0.0f; // the colour variation's three colours
                float R2 = 0.59f, G2 = 0.72f, B2 = 0.32f;
                float R3 = 0.46f, G3 = 0.55f, B3 = 0.46f;
                float VariationAmount = 0.0f; // 0 switches the variation off
                float UnwrapScale = 1.0f;
                std::string UserData;
                OxaBezierSpline SeasonCurve; // the material's curve over the season
                int32_t CutoutMeshID = -1;   // the mesh asset that is the material's cut-out shape; -1 none
                int32_t BackMaterialID = -1; // the material of the back faces; -1 none
                float BackSpacing = 0.001f;
                std::vector<int32_t> SupplementalCutoutMeshIDs;
                int32_t UnwrapAction = 0;
                int32_t Resolution = 0; // packed texture size limit: 0 the application's default, 1 the largest, 2 4096 ...
                int32_t Atlas = 0;
                std::string AtlasName;
                std::vector<SUVArea> UVAreas;
                SMaterialMap Maps[c_nMaterialChannelCount];
                uint32_t PackedTextures[6] = {};  // GL names; 0 until built
                OxaVec2 PackedTextureSizes[6];    // pixels, as built
                std::vector<uint8_t> Preview;     // a PNG file's bytes
                float SizeX = 0.0f;               // the stream placeholder's size in pixels
                float SizeY = 0.0f;
                std::vector<uint8_t> StreamPlaceholder; // blue, green, red, alpha per pixel
                uint32_t SpecularMetal = 0xffffffff;    // flat placeholder colours of packed textures 2, 3 and 1
                uint32_t Subsurface = 0xffffffff;
                uint32_t NormalGloss = 0xff8080ff;
                bool IsGroup = false;        // the material is a weighted group of other materials
                bool OverrideSeason = false; // a group's own season curve replaces its members' curves
                std::vector<SMaterialMember> Members;
                SRoughness HeightDisplacement; // derived from the Height map; never saved
                bool HeightChanged = true;     // HeightDisplacement must be rebuilt
                // Atlas maker settings.
                float Weight = 0.5f;
                bool FullHeight = false;
                bool UpdateMeshes = true;
                bool MakeUvArea = false;
                float TranslationX = 0.0f;
                float TranslationY = 0.0f;
                float ScaleX = 1.0f;
                float ScaleY = 1.0f;
                float Rotation = 0.0f;
        };

        // Built inside its model's constructor: the "Terrain" mask with the next mask ID, the error and
        // default materials. The material list starts empty.
        explicit CAssets(CTreeModel* pTreeModel);
        // Releases everything (Clear) and deletes the installed texture streamer.
        ~CAssets() override;
        CAssets(const CAssets&) = delete;
        CAssets& operator=(const CAssets&) = delete;

        SGuid GetClassGuid() const override;
        std::string GetClassName() const override { return "Assets"; }

        bool HasChanged() const { return m_bChanged; }
        // The library owns the streamer from now on; a streamer installed before is deleted.
        void InstallTextureStreamer(CTextureStreamerAPI* pStreamer);

        // Adding a record. The name is in and out: on return it holds the name actually used. An ID of -1
        // takes the kind's counter, skipping IDs this list already uses. A record with the same ID and name is
        // returned unchanged; one with the same ID and another name is renamed (made unique) instead of adding
        // one. Returns the index of the added or found record.
        int AddMaterial(std::string& strName, int nId);
        int AddMesh(std::string& strName, int nId);
        int AddRoughness(std::string& strName, int nId);
        int AddMask(std::string& strName, int nId);
        // Removing a record with what it holds; an index at or past the end does nothing. The callers run the
        // tree model's refresh of that kind afterwards.
        void RemoveMaterial(size_t nIndex);
        void RemoveMesh(size_t nIndex);
        void RemoveRoughness(size_t nIndex);
        void RemoveMask(size_t nIndex);
        // To be called after the records were changed directly. A later record with an ID already seen
        // replaces the earlier one in the map.
        void RebuildIdMaps();
        // Frees every image, ray-casting state and packed texture and empties the four lists; the ID maps are
        // left for the caller to rebuild.
        void Clear();

        // The library read back from the "Assets" element the cursor stands on (the caller's scope element), the
        // cursor ending there. Opening (no maps, no snapshot being restored) replaces the whole library; restoring
        // a snapshot updates the records it holds in place and removes the others; an import (pIdMaps given)
        // only adds records under new IDs, enters each stored ID -> new ID pair into the maps and reads only the
        // kinds pChoices allows (null: every kind).
        void LoadLibrary(OxaXMLInterface& xml, SImportIdMaps* pIdMaps, const STreeImportOptions* pChoices);

        // The name, or when a record of the list has it, the name with its last blank-separated word counted
        // up (when that word is an integer) or " 2" appended, until no record has it. Case-sensitive.
        static std::string MakeUniqueName(const std::string& strName, const std::vector<SMaterial>& vecList);
        static std::string MakeUniqueName(const std::string& strName, const std::vector<SMesh>& vecList);
        static std::string MakeUniqueName(const std::string& strName, const std::vector<SRoughness>& vecList);
        static std::string MakeUniqueName(const std::string& strName, const std::vector<SMask>& vecList);
        // The ID the kind's process-wide counter hands out next (it never goes down).
        static int32_t GetIdCounter(EAssetKind eKind);
        // The work the Add operations' name and ID searches have done in this process so far: records compared,
        // index look-ups and ID map entries made. Tests bound it; it never goes down.
        static size_t GetNameSearchWork();

        // Queries; the node computation calls the lookups from its worker threads while the library is unchanged.
        // The mesh's geometry (its combined geometry when it has one), with each level's VertexDistances and
        // NearestVertex brought up to date; null for an unknown ID.
        SMeshInfo* GetMeshInfo(int nMeshId);
        // Appends the cut-out mesh IDs of a material by selector: -8 the supplemental ones, -9 the main one
        // (also -1), -10 the main one unless -1 and then the supplemental ones, any other value v once per
        // supplemental entry equal to v. When the list is still empty afterwards, appends -3.
        void GetCutoutMeshIds(int nMaterialId, int nSelector, std::vector<int>& vecIds) const;
        // Appends copies of the UV areas of the material with that id; nothing for an unknown id.
        void GetUVAreas(int nMaterialId, std::vector<SUVArea>& vecAreas) const;
        // Replace the list by one entry per record, in library order.
        void GetMaterialNames(std::vector<SAssetEntry>& vecNames) const;
        void GetMeshNames(std::vector<SAssetEntry>& vecNames) const;
        void GetRoughnessNames(std::vector<SAssetEntry>& vecNames) const;
        // Builds the displacement data of the materials whose roughness source changed from their textures.
        void LoadRoughnessFromTexture();
        void GetMaskNames(std::vector<SAssetEntry>& vecNames) const;
        // Width over height of the material's picture (Color map, else Opacity map, else 1), stretched by the
        // shape of the UV area when the index names one.
        float GetMaterialAspectRatio(int nMaterialId, int nUvArea) const;
        // Appends the weighted candidates of a material: a group's members (members that are groups
        // themselves are not expanded), a plain material itself with weight 1, and {0, 1, no curve} for an
        // ID that names no material.
        void ExpandMaterialGroup(int nMaterialId, std::vector<SWeightedMaterial>& vecCandidates) const;
        // Appends "name: file" for each level file of a non-embedded mesh that is not loaded and does not exist.
        void ListMissingMeshFiles(std::vector<std::string>& vecMissing) const;
        // The material with that ID, or null.
        const SMaterial* FindMaterial(int nMaterialId) const;
        SMaterial* FindMaterial(int nMaterialId);
        // The mask of an id, or null for an id the library does not hold.
        const SMask* FindMask(int nMaskId) const;
        // The mesh record of an id (its own, not combined, geometry), or null for an id the library does not hold.
        const SMesh* FindMesh(int nMeshId) const;

        // Replaces the level's quads by quads that cover its triangles: neighbouring triangles are paired greedily
        // into the most rectangular quads, each with the diagonal of the smaller squared triangle areas between
        // corners 1 and 3; every triangle left over follows as (c0, c1, c2, c2). Indices stays as it is. The
        // result does not depend on the number of threads. A null record does nothing.
        static void QuadifyMesh(SMeshLod* pLod);
        // Makes the level's quads and triangles describe the same faces. Without kept quads, a level that has both
        // gets quads paired from its triangles with its own quads behind them, and loses its triangles. Then a
        // level without triangles gets them from its quads, and one without quads gets them paired.
        static void ReconcileQuads(SMeshLod& lod, bool bKeepQuads);
        // Copies every vertex's TexCoord into its UnwrapTexCoord and clears the mesh's UnwrappedUVs when a vertex's
        // texture coordinate lies inside the UV triangle of a triangle it does not belong to.
        static void HandleUnwrappedUVs(SMesh& sMesh, SMeshLod& lod);
        // Writing and reading the "Assets" element. SaveLibrary writes the library's content under the element
        // the cursor stands on (the materials as "Material_v8") and leaves the cursor there; every asset file path
        // goes through RelocateAssetPath with the options. False when the options ask for asset files to be
        // collected and one of them could not be (each is reported): the package is incomplete.
        bool SaveLibrary(OxaXMLInterface& xml, const SPackageOptions& options);
        // Reads the "Material_v8" element the cursor stands on into the material (created or found by the
        // library reader), keeping what the element does not hold; the cursor ends on the element.
        static void LoadMaterialXml(OxaXMLInterface& xml, SMaterial& sMaterial);

        // Fills the roughness map's grid from its picture, with its brightness, contrast and normalisation
        // applied; a picture that cannot be loaded leaves the grid empty.
        static void LoadRoughness(SRoughness& sRoughness);

        // Distance passes run by GetMeshInfo since the process started.
        static uint32_t GetDistanceCacheFillCount();

        // Material textures and drawing; GUI thread with the view's OpenGL context current (without a current
        // context the GL work is left out and only the records change).
        // Makes the seven default textures and loads the lightmap grid (not while the state flag is set).
        void InitGraphics() override;
        // Requests the packed textures whose maps are dirty (texture 5 always at once) and refreshes the
        // material panes when anything was requested; nothing while the application may not use the GPU.
        void RefreshMaterialTextures(SMaterial& sMaterial);
        // Builds packed texture nTexture of the material from its colour and alpha channels: at once when either
        // map is to load at once or no streamer is installed, otherwise in the background with a placeholder.
        void RequestPackedTexture(SMaterial& sMaterial, int nTexture, int nColorChannel, int nAlphaChannel);
        // The request of packed texture nTexture of the material (its two maps' pictures, its size limit), not
        // yet loaded: the library's textures and the export's texture packing load the same pictures.
        static STextureRequest MakePackedTextureRequest(const SMaterial& sMaterial, int nTexture, int nColorChannel,
                                                        int nAlphaChannel);
        // Takes a finished request into the material: failure bits, sizes and alpha statistics, and unless a map
        // failed the texture's levels (those wholly inside the request's pixels) and the stream placeholder.
        static void UploadPackedTexture(SMaterial& sMaterial, const STextureRequest& request);
        // The texture step of the model's per-frame update: uploads every request the streamer finished whose
        // material still exists and was not asked to load at once meanwhile; the others are dropped.
        void UploadStreamedTextures();
        // Binds the material's six textures to units 0 to 5, sets face culling and writes its values into the
        // shader constant block; an unknown ID draws with the default material. Returns the vertex colour.
        OxaVec4 BindMaterial(int nMaterialId);
        // The same for geometry without a material; bDimmed draws it at a quarter of its opacity.
        void BindDefaultMaterial(bool bDimmed);

        CTreeModel* m_pTreeModel;
        bool m_bChanged = false;
        CTextureStreamerAPI* m_pTextureStreamer = nullptr; // owned
        std::vector<SMaterial> m_asMaterials;
        std::map<int, int> m_mapMaterialIds; // material id -> index in m_asMaterials
        uint32_t m_auiDefaultTextures[7] = {};
        SMaterial m_sErrorMaterial;   // drawn in place of a material whose map failed to load
        SMaterial m_sDefaultMaterial; // "Default": drawn for an ID that names no material
        std::vector<SMesh> m_asMeshes;
        std::map<int, int> m_mapMeshIds;
        std::vector<SRoughness> m_asRoughness;
        std::map<int, int> m_mapRoughnessIds;
        std::vector<SMask> m_asMasks;
        std::map<int, int> m_mapMaskIds;
        OxaTexture m_cLightmapGrid;
        uint32_t m_uiLightmapGridTexture = 0;

        // While a library read lasts, the Add operations find names and IDs through indexes of the four lists
        // (built at its start and kept current by every add), and the ID maps are rebuilt once at its end, so
        // reading n records takes work in proportion to n. Nothing else may change the lists meanwhile.
        void BeginLibraryRead();
        void EndLibraryRead();

    private:
        // Frees what the mesh holds beside its values: combined geometry, skins, running casters.
        static void ReleaseMesh(SMesh& sMesh);
        // Cut-out mesh IDs of plain materials that name no mesh of the ID map become -1; groups keep theirs.
        void ClearMissingCutoutMeshIds();

        CAssetNameIndex* m_pReadIndexes = nullptr; // owned; one per kind while a library read lasts
};

// Looks for a sibling of a texture file with the suffix before its extension ("bark.png" and "_n" give
// "bark_n.png"). When that file exists, it becomes the file of the material's map nMap (marked for rebuilding)
// and the answer is true; otherwise nothing changes.
bool FindSuffixedTexture(const std::string& strPath, const std::string& strSuffix, CAssets::SMaterial& sMaterial,
                         unsigned nMap);

// Loads a mesh's level of detail (0, 1 or 2; -1 all three in order; any other value none) from its file and brings
// it into the library's form: quads and triangles for the same faces, the mesh's orientation, inverted faces
// repaired and degenerate ones dropped, tangent frames, bounds and unit scale, leaf references attached, vertex
// distances and the UV overlap check. An embedded mesh is not read: only the data a model file does not carry is
// rebuilt. A level that cannot be read, or has no faces left, is reported on the console and left empty.
void LoadMeshFile(CAssets::SMesh& sMesh, int nLod);

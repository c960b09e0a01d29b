#pragma once
// CAssets: the asset library of one tree model. Holds the materials, mesh assets and roughness maps that
// generators and nodes refer to by ID, and answers the queries they make about them.
#include "MessageReporterObject.h"
#include "OxaBezierSpline.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CTreeModel;

// One named four-corner area of a material's texture, in texture coordinates.
struct SUVArea
{
        std::string Name;
        float Corner0X = 0.0f;
        float Corner0Y = 0.0f;
        float Corner1X = 1.0f;
        float Corner1Y = 0.0f;
        float Corner2X = 1.0f;
        float Corner2Y = 1.0f;
        float Corner3X = 0.0f;
        float Corner3Y = 1.0f;
};

// One member of a material group.
struct SMaterialMember
{
        int32_t ID = -1;     // the member material
        float Weight = 1.0f; // its relative share
};

// One entry of an asset name list.
struct SAssetEntry
{
        std::string Name;
        int32_t ID = -1;
};

// One candidate of a material expansion. The curve points into the library's material list and stays
// valid while that list is unchanged.
struct SWeightedMaterial
{
        int32_t ID = 0;
        float Weight = 1.0f;
        const OxaBezierSpline* SeasonCurve = nullptr; // none when the material has no curve to offer
};

class CAssets
{
    public:
        struct SMaterial : SMessageReporterObject
        {
                std::string Name;
                int32_t ID = -1;
                OxaBezierSpline SeasonCurve; // the material's curve over the season
                int32_t CutoutMeshID = -1;   // the mesh asset that is the material's cut-out shape; -1 none
                std::vector<SUVArea> UVAreas;
                bool IsGroup = false;        // the material is a weighted group of other materials
                bool OverrideSeason = false; // a group's own season curve replaces its members' curves
                std::vector<SMaterialMember> Members;
        };

        struct SMesh : SMessageReporterObject
        {
                std::string Name;
                int32_t ID = -1;
        };

        struct SRoughness : SMessageReporterObject
        {
                std::string Name;
                int32_t ID = -1;
        };

        explicit CAssets(CTreeModel* pTreeModel);

        // To be called after the records were changed directly. A later record with an ID already seen
        // replaces the earlier one in the map.
        void RebuildIdMaps();
        // Appends copies of the UV areas of the material with that id; nothing for an unknown id.
        void GetUVAreas(int nMaterialId, std::vector<SUVArea>& vecAreas) const;
        // Replace the list by one entry per record, in library order.
        void GetMaterialNames(std::vector<SAssetEntry>& vecNames) const;
        void GetMeshNames(std::vector<SAssetEntry>& vecNames) const;
        void GetRoughnessNames(std::vector<SAssetEntry>& vecNames) const;
        // Appends the weighted candidates of a material: a group's members (members that are groups
        // themselves are not expanded), a plain material itself with weight 1, and {0, 1, no curve} for an
        // ID that names no material.
        void ExpandMaterialGroup(int nMaterialId, std::vector<SWeightedMaterial>& vecCandidates) const;
        // The material with that ID, or null.
        const SMaterial* FindMaterial(int nMaterialId) const;

        CTreeModel* m_pTreeModel;
        std::vector<SMaterial> m_asMaterials;
        std::map<int, int> m_mapMaterialIds; // material id -> index in m_asMaterials
        std::vector<SMesh> m_asMeshes;
        std::map<int, int> m_mapMeshIds;
        std::vector<SRoughness> m_asRoughness;
        std::map<int, int> m_mapRoughnessIds;
};

#pragma once
// CAssets: the asset library of one tree model. Holds the materials and answers the queries that
// generators and node types make about them.
#include "MessageReporterObject.h"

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

class CAssets
{
    public:
        struct SMaterial : SMessageReporterObject
        {
                std::string Name;
                int32_t ID = -1;
                std::vector<SUVArea> UVAreas;
        };

        explicit CAssets(CTreeModel* pTreeModel);

        // To be called after the records were changed directly.
        void RebuildIdMaps();
        // Appends copies of the UV areas of the material with that id; nothing for an unknown id.
        void GetUVAreas(int nMaterialId, std::vector<SUVArea>& vecAreas) const;

        CTreeModel* m_pTreeModel;
        std::vector<SMaterial> m_asMaterials;
        std::map<int, int> m_mapMaterialIds; // material id -> index in m_asMaterials
};

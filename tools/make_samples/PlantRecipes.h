#pragma once
// The library of plant samples: a broadleaf tree, a birch, a conifer, a palm, a shrub and a showcase of the node
// types the others leave out, each a recipe of the sample tree kit shaped into that plant with the bundled bark
// and leaf pictures of samples/textures. make_samples writes them as samples/<name>.gvm.
#include "SampleTreeKit.h"

#include <QString>
#include <vector>

struct SPlantSample
{
        const char* szFile; // below the output folder
        SSampleTreeRecipe sRecipe;
        // Shapes the kit's tree into the plant and gives it its materials (their pictures below strFolder's
        // samples/textures, stored relative to the model); the generators it adds carry names of their own. False,
        // with the reason printed, when a name it sets was not found.
        bool (*pfnShape)(CSampleTreeKit& kit, const QString& strFolder);
};

// The plants in the order the start page lists them (by name).
const std::vector<SPlantSample>& PlantSamples();

#include "NodeTypeStatics.h"

#include <gtest/gtest.h>

TEST(NodeTypeStatics, VertexDisplacementTextureBesideTheFile)
{
    const char* aszCases[][2] = {
        {"/textures/bark.png", "/textures/bark_VertexDisplacement.png"},
        {"C:\\maps\\bark.tga", "C:\\maps\\bark_VertexDisplacement.tga"},
        {"bark.final.png", "bark.final_VertexDisplacement.png"},
        {"/maps.v2/bark", "/maps.v2/bark_VertexDisplacement"},
        {"bark", "bark_VertexDisplacement"},
    };
    for (const auto& c : aszCases)
        EXPECT_EQ(VertexDisplacementTextureName(c[0]), c[1]) << c[0];
}

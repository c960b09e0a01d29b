// The vertex colours of a game export: each written channel carries the source its code names, read from the
// vertex before any channel is replaced, in the batch and every batch below it.
#include "geometry/ExportSettings.h"
#include "geometry/TreeGeometry.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
STreeGeometryVertex ColouredVertex(float fRed, float fGreen, float fBlue, float fBlend, float fAO)
{
    STreeGeometryVertex v;
    v.VertexColor[0] = fRed;
    v.VertexColor[1] = fGreen;
    v.VertexColor[2] = fBlue;
    v.VertexColor[3] = fBlend;
    v.Blend = fBlend;
    v.AO = fAO;
    return v;
}
} // namespace

TEST(GameVertexColors, EachChannelCarriesTheSourceOfItsCode)
{
    // Distinct values everywhere, so that a source read from the wrong place shows.
    const STreeGeometryVertex aVertices[2] = {ColouredVertex(0.2f, 0.3f, 0.4f, 0.6f, 0.5f),
                                              ColouredVertex(0.9f, 0.1f, 0.7f, 0.25f, 0.8f)};
    struct SCase
    {
            std::array<int32_t, 4> anCodes;
            // Per vertex: the expected red, green, blue, alpha.
            std::array<std::array<float, 4>, 2> aafExpected;
    };
    const SCase aCases[] = {
        // The dialog's default: the tree's colour, opaque.
        {{2, 3, 4, 1}, {{{0.2f, 0.3f, 0.4f, 1.0f}, {0.9f, 0.1f, 0.7f, 1.0f}}}},
        // Constants, blend and ambient occlusion.
        {{0, 1, 5, 6}, {{{0.0f, 1.0f, 0.6f, 0.5f}, {0.0f, 1.0f, 0.25f, 0.8f}}}},
        // Colour times ambient occlusion.
        {{7, 8, 9, 5}, {{{0.1f, 0.15f, 0.2f, 0.6f}, {0.72f, 0.08f, 0.56f, 0.25f}}}},
        // Channels swapped: each reads the tree's value, not one already replaced.
        {{4, 2, 3, 2}, {{{0.4f, 0.2f, 0.3f, 0.2f}, {0.7f, 0.9f, 0.1f, 0.9f}}}},
        // Codes outside the list keep the tree's own channel (alpha: the blend).
        {{-1, 10, 3, 99}, {{{0.2f, 0.3f, 0.3f, 0.6f}, {0.9f, 0.1f, 0.1f, 0.25f}}}},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(testing::PrintToString(sCase.anCodes));
        SExportSettings sSettings;
        sSettings.VertexColorRed = sCase.anCodes[0];
        sSettings.VertexColorGreen = sCase.anCodes[1];
        sSettings.VertexColorBlue = sCase.anCodes[2];
        sSettings.VertexColorAlpha = sCase.anCodes[3];
        CTreeGeometry geometry(nullptr, sSettings);
        // The first vertex in the root, the second two levels down, and an empty batch between.
        geometry.RootBatch.Vertices.push_back(aVertices[0]);
        STreeGeometryBatch& level = geometry.RootBatch.AddChild("LOD0", 0);
        level.AddChild("Branches", 1).Vertices.push_back(aVertices[1]);
        geometry.PackGameVertexColors(geometry.RootBatch);

        const STreeGeometryVertex* apPacked[2] = {&geometry.RootBatch.Vertices.at(0),
                                                  &level.Children.at(0)->Vertices.at(0)};
        for (size_t n = 0; n < 2; ++n)
            for (size_t c = 0; c < 4; ++c)
                EXPECT_FLOAT_EQ(apPacked[n]->VertexColor[c], sCase.aafExpected[n][c])
                    << "vertex " << n << " channel " << c;
        // The sources themselves stay.
        EXPECT_EQ(apPacked[1]->Blend, 0.25f);
        EXPECT_EQ(apPacked[1]->AO, 0.8f);
    }
}

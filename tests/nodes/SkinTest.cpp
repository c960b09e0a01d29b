#include "nodes/core/Skin.h"
#include "SkinTestMesh.h"
#include "WindTypeSysApp.h"
#include "oxacommon/OxaMatrix.h"
#include "oxacommon/OxaXMLInterface.h"

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace
{
using CSkinTest = CWindTypeTest;

std::vector<float> WindOf(const SSkinVertex& sVertex)
{
    std::vector<float> vecWind(12);
    sVertex.GetWindData(vecWind.data());
    return vecWind;
}

} // namespace

TEST(SkinLayoutTest, RenderVertexMatchesTheTreeBufferLayout)
{
    EXPECT_EQ(sizeof(SSkinVertex), 164u);
    const size_t anOffsets[] = {offsetof(SSkinVertex, in_vPosition),        offsetof(SSkinVertex, in_vNormal),
                                offsetof(SSkinVertex, in_vBinormal),        offsetof(SSkinVertex, in_vTangent),
                                offsetof(SSkinVertex, in_vTexCoords),       offsetof(SSkinVertex, in_vLodData),
                                offsetof(SSkinVertex, in_vBranchWindAlpha), offsetof(SSkinVertex, in_vBranchWindBeta),
                                offsetof(SSkinVertex, in_vBranchWindGamma), offsetof(SSkinVertex, in_vAnchor),
                                offsetof(SSkinVertex, in_vPickIndex),       offsetof(SSkinVertex, in_vColor)};
    const size_t anExpected[] = {0, 16, 32, 48, 60, 76, 92, 108, 124, 140, 156, 160};
    for (size_t n = 0; n < 12; ++n)
        EXPECT_EQ(anOffsets[n], anExpected[n]) << "attribute " << n;
    EXPECT_EQ(sizeof(SSkinVertexData), 104u);
}

TEST_F(CSkinTest, DefaultVertexSeedsWindFromTheActiveWindType)
{
    m_sysApp.m_nWindType = 7;
    const std::vector<float> vecVfx = WindOf(SSkinVertex());
    for (int nGroup = 0; nGroup < 4; ++nGroup)
    {
        EXPECT_EQ(vecVfx[3 * nGroup], 0.0001f);
        EXPECT_EQ(vecVfx[3 * nGroup + 1], 50.5098991f);
        EXPECT_EQ(vecVfx[3 * nGroup + 2], 0.0f);
    }

    m_sysApp.m_nWindType = 6;
    const std::vector<float> vecGames = WindOf(SSkinVertex());
    for (int nWord = 0; nWord < 12; ++nWord)
        EXPECT_EQ(vecGames[nWord], nWord == 8 || nWord == 9 ? 50.5098991f : 0.0f) << nWord;

    m_sysApp.m_nWindType = 9;
    SSkinVertex sNone;
    EXPECT_EQ(WindOf(sNone), std::vector<float>(12, 0.0f));
    EXPECT_EQ(sNone.in_vPosition, OxaVec4(0, 0, 0, 1));
    EXPECT_EQ(sNone.in_vNormal, OxaVec4(0, 0, 1, 0));
    EXPECT_EQ(sNone.in_vBinormal, OxaVec4(0, 1, 0, 0));
    EXPECT_EQ(sNone.in_vTangent, OxaVec3(1, 0, 0));
    EXPECT_EQ(sNone.in_vColor, 0u);
    EXPECT_EQ(SSkinVertexData().vecAmbientOcclusion, OxaVec4(1, 0, 0, 1));
}

TEST_F(CSkinTest, NewSkinDefaults)
{
    CSkin skin;
    EXPECT_EQ(skin.m_uiFlags, 0x08);
    EXPECT_EQ(skin.m_nTag, -1);
    EXPECT_FALSE(skin.m_cBounds.IsValid());
    EXPECT_EQ(skin.m_pVertices, nullptr);
    EXPECT_EQ(skin.m_uiNumVertices, 0u);
}

TEST_F(CSkinTest, ResizeReusesCapacityAndAssignmentCopiesByItsRules)
{
    CSkin source;
    FillSkin(source, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2});
    source.m_uiFlags = 0x01 | SKIN_FLAG_RELATIVE_TO_ANCHOR | SKIN_FLAG_KEEP_VERTEX_ANCHORS;
    source.m_vecAnchor = OxaVec3(1, 2, 3);
    source.m_nTag = 42;
    source.m_vecStoredAmbientOcclusion = {OxaVec4(0, 0, 0, 0.5f)};
    source.m_pVertexData[1].nBoneId = 7;
    source.BuildFacePlanes();

    CSkin target;
    target.SetVertexCount(10);
    SSkinVertex* pBlock = target.m_pVertices;
    target.m_uiFlags = SKIN_FLAG_BUFFER_RELATIVE_TO_ANCHOR | SKIN_FLAG_STRIP_PARITY | 0x80;
    target.m_nScratch = 5;
    target.m_nScratch2 = 6;
    target.m_uiBufferIndexEnd = 9;
    target.m_uiBufferVertexEnd = 11;
    target.m_nTileU = 3;
    target.m_cBounds = OxaBox(OxaVec3(0, 0, 0), OxaVec3(1, 1, 1));

    target = source;
    EXPECT_EQ(target.m_pVertices, pBlock) << "a large enough block is kept";
    EXPECT_EQ(target.m_uiVertexCapacity, 10u);
    EXPECT_EQ(target.m_uiNumVertices, 3u);
    EXPECT_EQ(target.m_uiNumVerticesBuilt, 3u);
    EXPECT_EQ(target.m_pVertexData, reinterpret_cast<SSkinVertexData*>(target.m_pVertices + 10));
    EXPECT_EQ(target.m_pVertices[1].in_vPosition, OxaVec4(1, 0, 0, 1));
    EXPECT_EQ(target.m_pVertexData[1].nBoneId, 7);
    EXPECT_EQ(TriangleIndices(target), (std::vector<uint32_t>{0, 1, 2}));
    // The source's own bits (its parity clear, its vertex anchors kept); the target's buffer bit and top bit.
    EXPECT_EQ(target.m_uiFlags, 0x01 | SKIN_FLAG_RELATIVE_TO_ANCHOR | SKIN_FLAG_KEEP_VERTEX_ANCHORS |
                                    SKIN_FLAG_BUFFER_RELATIVE_TO_ANCHOR | 0x80);
    EXPECT_EQ(target.m_vecAnchor, OxaVec3(1, 2, 3));
    EXPECT_EQ(target.m_nTag, 42);
    EXPECT_EQ(target.m_vecStoredAmbientOcclusion.size(), 1u);
    ASSERT_NE(target.m_pFacePlanes, nullptr);
    EXPECT_EQ(target.m_pFacePlanes->m_vecPlanes[0], OxaVec4(0, 0, 1, 0));
    EXPECT_EQ(target.m_nScratch, 0);
    EXPECT_EQ(target.m_uiBufferIndexEnd, 0u);
    EXPECT_EQ(target.m_uiBufferVertexEnd, 11u);
    EXPECT_EQ(target.m_nScratch2, 6);
    EXPECT_EQ(target.m_nTileU, 3);
    EXPECT_TRUE(target.m_cBounds.IsValid());

    // An empty source frees the target's blocks; a later resize allocates again.
    target = CSkin();
    EXPECT_EQ(target.m_pVertices, nullptr);
    EXPECT_EQ(target.m_pVertexData, nullptr);
    EXPECT_EQ(target.m_uiVertexCapacity, 0u);
    EXPECT_EQ(target.m_pIndices, nullptr);
    EXPECT_EQ(target.m_pFacePlanes, nullptr);
    target.SetVertexCount(2);
    EXPECT_NE(target.m_pVertices, nullptr);

    CSkin& self = source;
    source = self;
    EXPECT_EQ(source.m_vecStoredAmbientOcclusion.size(), 1u);
    EXPECT_EQ(source.m_pVertexData[1].nBoneId, 7);
}

TEST_F(CSkinTest, FullXmlFormWritesAbsolutePositionsAndThousandsOfWindCounts)
{
    CSkin skin;
    FillSkin(skin, {{1, 2, 3}, {4, 5, 6}}, {0, 1, 1});
    skin.m_uiFlags |= SKIN_FLAG_RELATIVE_TO_ANCHOR;
    skin.m_vecAnchor = OxaVec3(10, 20, 30);
    skin.m_pVertices[0].in_vLodData = OxaVec4(1, 1, 1, 0);
    skin.m_pVertices[0].in_vBranchWindAlpha = OxaVec4(1234.75f, 0.5f, -2.5f, 7.0f);
    skin.m_pVertices[1].in_vTexCoords = OxaVec4(0.25f, 0.75f, 8.0f, 9.0f);
    skin.m_pVertices[1].in_vAnchor.w = 10.0f;
    skin.m_pVertexData[1].nBoneId = 4;

    OxaMasterXMLInterface xml;
    xml.NewDocument("Node", "");
    skin.SaveXml(true, xml, "LeafMesh", 12, true);
    EXPECT_EQ(xml.GetElementName(), "Node");
    ASSERT_TRUE(xml.GoToChild("LeafMeshSkin"));
    std::vector<std::string> vecNames;
    for (const pugi::xml_node child : xml.GetCurrentElement().children())
        vecNames.push_back(child.name());
    EXPECT_EQ(vecNames, (std::vector<std::string>{"Material", "AnchorX", "AnchorY", "AnchorZ", "m_uiNumVertices",
                                                  "Positions", "Normals", "Binormals", "Tangents", "BaseTexCoords",
                                                  "LodPositions", "AmbientOcclusion", "BoneIDs", "WindData",
                                                  "WindExtra", "m_uiNumIndices", "m_pIndices"}));
    EXPECT_EQ(xml.ReadChildInt("Material", -1), 12);
    EXPECT_EQ(xml.ReadChildFloat("AnchorY", 0), 20.0f);
    EXPECT_EQ(xml.ReadChildInt("m_uiNumVertices", 0), 2);
    EXPECT_EQ(xml.ReadChildInt("m_uiNumIndices", 0), 3);

    float afPositions[6];
    ASSERT_TRUE(xml.ReadChildBinary("Positions", afPositions, sizeof(afPositions)));
    EXPECT_EQ(afPositions[0], 11.0f);
    EXPECT_EQ(afPositions[5], 36.0f);
    float afLod[6];
    ASSERT_TRUE(xml.ReadChildBinary("LodPositions", afLod, sizeof(afLod)));
    EXPECT_EQ(afLod[0], 11.0f);
    float afWind[8];
    ASSERT_TRUE(xml.ReadChildBinary("WindData", afWind, sizeof(afWind)));
    EXPECT_FLOAT_EQ(afWind[0], 1.234f);
    EXPECT_EQ(afWind[1], 0.5f);
    EXPECT_FLOAT_EQ(afWind[2], -0.002f);
    EXPECT_EQ(afWind[3], 7.0f);
    float afExtra[6];
    ASSERT_TRUE(xml.ReadChildBinary("WindExtra", afExtra, sizeof(afExtra)));
    EXPECT_EQ(afExtra[3], 8.0f);
    EXPECT_EQ(afExtra[5], 10.0f);
    float afTex[4];
    ASSERT_TRUE(xml.ReadChildBinary("BaseTexCoords", afTex, sizeof(afTex)));
    EXPECT_EQ(afTex[3], 0.75f);
    int32_t anBones[2];
    ASSERT_TRUE(xml.ReadChildBinary("BoneIDs", anBones, sizeof(anBones)));
    EXPECT_EQ(anBones[1], 4);
    uint32_t auiIndices[3];
    ASSERT_TRUE(xml.ReadChildBinary("m_pIndices", auiIndices, sizeof(auiIndices)));
    EXPECT_EQ(auiIndices[2], 1u);

    // Without the switch there is no "WindExtra"; an empty skin writes no arrays.
    xml.GoToParent();
    skin.SaveXml(true, xml, "Plain", 0, false);
    CSkin().SaveXml(true, xml, "Empty", 0, false);
    ASSERT_TRUE(xml.GoToChild("PlainSkin"));
    EXPECT_EQ(xml.ReadChildString("WindExtra", "none"), "none");
    xml.GoToParent();
    ASSERT_TRUE(xml.GoToChild("EmptySkin"));
    EXPECT_EQ(xml.ReadChildString("Positions", "none"), "none");
    EXPECT_EQ(xml.ReadChildString("m_pIndices", "none"), "none");
}

TEST_F(CSkinTest, OcclusionXmlFormRoundTripsThroughCompressedBytes)
{
    CSkin skin;
    FillSkin(skin, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {});
    const float afOcclusion[4] = {1.5f, -0.2f, 0.5f, NAN};
    for (int i = 0; i < 4; ++i)
        skin.m_pVertexData[i].vecAmbientOcclusion.w = afOcclusion[i];

    OxaMasterXMLInterface xml;
    xml.NewDocument("Node", "");
    skin.SaveXml(false, xml, "Branch", 0, false);
    ASSERT_TRUE(xml.GoToChild("BranchSkin"));
    uint8_t aucBytes[4];
    ASSERT_TRUE(xml.ReadChildBinary("CompressedAO", aucBytes, 4));
    EXPECT_EQ(aucBytes[0], 255);
    EXPECT_EQ(aucBytes[1], 0);
    EXPECT_EQ(aucBytes[2], 127);
    EXPECT_EQ(aucBytes[3], 0);
    EXPECT_EQ(xml.ReadChildString("Positions", "none"), "none");
    xml.GoToParent();

    // Reading under a fallback prefix: only the compressed bytes exist.
    CSkin loaded;
    loaded.LoadXml(xml, "Missing", "Branch");
    EXPECT_EQ(xml.GetElementName(), "Node");
    ASSERT_EQ(loaded.m_vecStoredAmbientOcclusion.size(), 4u);
    EXPECT_EQ(loaded.m_vecStoredAmbientOcclusion[0], OxaVec4(0, 0, 0, 1));
    EXPECT_EQ(loaded.m_vecStoredAmbientOcclusion[2], OxaVec4(0, 0, 0, 127.0f / 255.0f));

    // Neither prefix present: nothing changes.
    loaded.LoadXml(xml, "Missing", "");
    EXPECT_EQ(loaded.m_vecStoredAmbientOcclusion.size(), 4u);
}

TEST_F(CSkinTest, FullOcclusionReadsBackAndFileCountsCannotOversizeTheVector)
{
    CSkin skin;
    FillSkin(skin, {{0, 0, 0}, {1, 0, 0}}, {});
    skin.m_pVertexData[1].vecAmbientOcclusion = OxaVec4(0.1f, 0.2f, 0.3f, 0.4f);
    OxaMasterXMLInterface xml;
    xml.NewDocument("Node", "");
    skin.SaveXml(true, xml, "Leaf", 0, false);

    CSkin loaded;
    loaded.LoadXml(xml, "Leaf", "");
    ASSERT_EQ(loaded.m_vecStoredAmbientOcclusion.size(), 2u);
    EXPECT_EQ(loaded.m_vecStoredAmbientOcclusion[1], OxaVec4(0.1f, 0.2f, 0.3f, 0.4f));

    // Counts from damaged files: negative reads as none, a huge one is held to what the arrays can fill.
    const uint8_t aucBytes[3] = {0, 51, 255};
    xml.AppendChild("NegSkin");
    xml.WriteChildInt("m_uiNumVertices", -5);
    xml.WriteChildBinary("CompressedAO", aucBytes, 3);
    xml.GoToParent();
    xml.AppendChild("HugeSkin");
    xml.WriteChildInt("m_uiNumVertices", 2000000000);
    xml.WriteChildBinary("CompressedAO", aucBytes, 3);
    xml.GoToParent();

    CSkin negative;
    negative.LoadXml(xml, "Neg", "");
    EXPECT_TRUE(negative.m_vecStoredAmbientOcclusion.empty());
    CSkin huge;
    huge.LoadXml(xml, "Huge", "");
    ASSERT_EQ(huge.m_vecStoredAmbientOcclusion.size(), 3u);
    EXPECT_EQ(huge.m_vecStoredAmbientOcclusion[1], OxaVec4(0, 0, 0, 0.2f));
}

TEST_F(CSkinTest, RayQueriesHitOppositeFacesAndInterpolate)
{
    // One triangle in the plane z = 0 whose face normal is +z.
    CSkin skin;
    FillSkin(skin, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}, {{0, 0}, {1, 0}, {0, 1}});
    skin.m_pVertices[1].in_vColor = 0x000000FFu;
    skin.m_pVertices[2].SetWind(2, 3.0f);
    skin.m_pVertexData[1].vecAux0 = OxaVec2(4, 0);
    skin.m_pVertexData[1].vecAux1 = OxaVec2(8, 0);

    const float afDown[6] = {0.25f, 0.25f, 5.0f, 0, 0, -1}; // meets the front
    const float afUp[6] = {0.25f, 0.25f, -5.0f, 0, 0, 1};   // meets the back
    SSkinVertex sHit;
    SSkinVertexData sData;
    EXPECT_FALSE(skin.IntersectRay(afDown, sHit, sData));
    ASSERT_TRUE(skin.IntersectRay(afUp, sHit, sData));
    EXPECT_NEAR(sHit.in_vPosition.x, 0.25f, 1e-5f);
    EXPECT_NEAR(sHit.in_vPosition.z, 0.0f, 1e-5f);
    EXPECT_NEAR(sHit.in_vTexCoords.x, 0.25f, 1e-5f);
    EXPECT_EQ(sHit.in_vColor & 0xFFu, 64u); // 0.25 * 255 + 0.5
    EXPECT_NEAR(sHit.GetWind(2), 0.75f, 1e-5f);
    EXPECT_NEAR(sData.vecAux0.x, 1.0f, 1e-5f);
    EXPECT_NEAR(sData.vecAux1.x, 2.0f, 1e-5f);

    float fDistance = 0.0f;
    EXPECT_FALSE(skin.IntersectRayFrom(afUp, sHit, sData, fDistance, 0, FLT_MAX, 2.0f, false, false));
    SSkinVertexData sFromData;
    ASSERT_TRUE(skin.IntersectRayFrom(afDown, sHit, sFromData, fDistance, 0, FLT_MAX, 2.0f, false, false));
    EXPECT_NEAR(fDistance, 5.0f, 1e-4f);
    EXPECT_NEAR(sFromData.vecAux1.x, 2.0f, 1e-5f);
    EXPECT_EQ(sFromData.vecAux0, OxaVec2()) << "only vecAux1 is written";

    // The anchor moves the surface; a facing limit rejects triangles whose normals face the ray.
    skin.m_vecAnchor = OxaVec3(0, 0, 1);
    ASSERT_TRUE(skin.IntersectRayFrom(afDown, sHit, sData, fDistance, 0, FLT_MAX, 2.0f, true, false));
    EXPECT_NEAR(fDistance, 4.0f, 1e-4f);
    EXPECT_NEAR(sHit.in_vPosition.z, 1.0f, 1e-5f);
    EXPECT_FALSE(skin.IntersectRayFrom(afDown, sHit, sData, fDistance, 0, FLT_MAX, -1.0f, false, false));
    EXPECT_TRUE(skin.IntersectRayFrom(afDown, sHit, sData, fDistance, 0, FLT_MAX, 0.5f, false, false))
        << "the vertex normals point up, against the ray: the dot is -1";
    EXPECT_FALSE(skin.IntersectRayFrom(afDown, sHit, sData, fDistance, 3, FLT_MAX, 2.0f, false, false));
}

TEST_F(CSkinTest, FirstHitModeStopsOnlyBelowTheMaximumDistance)
{
    // Two front-facing triangles along a downward ray: the far one (z = 0) first in the list.
    CSkin skin;
    FillSkin(skin, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 2}, {1, 0, 2}, {0, 1, 2}}, {0, 1, 2, 3, 4, 5});
    const float afDown[6] = {0.25f, 0.25f, 5.0f, 0, 0, -1};
    SSkinVertex sHit;
    SSkinVertexData sData;
    float fDistance = 0.0f;

    ASSERT_TRUE(skin.IntersectRayFrom(afDown, sHit, sData, fDistance, 0, 10.0f, 2.0f, false, true));
    EXPECT_NEAR(fDistance, 5.0f, 1e-4f) << "the first triangle is below the maximum: accepted at once";
    ASSERT_TRUE(skin.IntersectRayFrom(afDown, sHit, sData, fDistance, 0, 1.0f, 2.0f, false, true));
    EXPECT_NEAR(fDistance, 3.0f, 1e-4f) << "none below the maximum: the nearest";
    ASSERT_TRUE(skin.IntersectRayFrom(afDown, sHit, sData, fDistance, 0, 10.0f, 2.0f, false, false));
    EXPECT_NEAR(fDistance, 3.0f, 1e-4f);
}

TEST_F(CSkinTest, ClosestSurfacePoint)
{
    CSkin empty;
    OxaVec3 vecClosest;
    float fDistance = 0.0f;
    EXPECT_EQ(empty.FindClosestSurfacePoint(OxaVec3(), vecClosest, fDistance, true), 0xFFFFFFFFu);
    EXPECT_EQ(fDistance, std::sqrt(FLT_MAX));

    CSkin skin;
    FillSkin(skin, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 5}, {1, 0, 5}, {0, 1, 5}}, {0, 1, 2, 3, 5, 4});
    // The lower triangle faces up, the upper one (z = 5) faces down.
    EXPECT_EQ(skin.FindClosestSurfacePoint(OxaVec3(0.2f, 0.2f, 1.0f), vecClosest, fDistance, false), 0u);
    EXPECT_NEAR(vecClosest.x, 0.2f, 1e-6f);
    EXPECT_NEAR(fDistance, 1.0f, 1e-6f);
    // Outside an edge region.
    EXPECT_EQ(skin.FindClosestSurfacePoint(OxaVec3(2.0f, -1.0f, 0.0f), vecClosest, fDistance, false), 0u);
    EXPECT_EQ(vecClosest, OxaVec3(1, 0, 0));
    EXPECT_EQ(skin.FindClosestSurfacePoint(OxaVec3(0.2f, 0.2f, 4.0f), vecClosest, fDistance, false), 3u);
    // Turned to face up in place (same triangle count, no plane rebuild asked for), the upper triangle has the
    // point behind it: skipped unless back faces count.
    skin.m_pIndices[4] = 4;
    skin.m_pIndices[5] = 5;
    EXPECT_EQ(skin.FindClosestSurfacePoint(OxaVec3(0.2f, 0.2f, 4.0f), vecClosest, fDistance, false), 0u);
    EXPECT_EQ(skin.FindClosestSurfacePoint(OxaVec3(0.2f, 0.2f, 4.0f), vecClosest, fDistance, true), 3u);
}

TEST_F(CSkinTest, BoundsCountOnlyReferencedFinitePositions)
{
    CSkin skin;
    FillSkin(skin, {{0, 0, 0}, {1, 2, 3}, {NAN, 0, 0}, {100, 100, 100}}, {0, 1, 2});
    OxaBox box;
    skin.ExpandBounds(box);
    EXPECT_EQ(box.m_vecMin, OxaVec3(0, 0, 0));
    EXPECT_EQ(box.m_vecMax, OxaVec3(1, 2, 3));

    skin.m_uiFlags |= SKIN_FLAG_RELATIVE_TO_ANCHOR;
    skin.m_vecAnchor = OxaVec3(10, 0, 0);
    OxaMatrix4 mat;
    mat[14] = 5.0f;
    OxaBox boxTransformed;
    skin.ExpandBoundsTransformed(boxTransformed, mat);
    EXPECT_EQ(boxTransformed.m_vecMin, OxaVec3(10, 0, 5));
    EXPECT_EQ(boxTransformed.m_vecMax, OxaVec3(11, 2, 8));
}

TEST_F(CSkinTest, CopyToBufferWritesAnchorOcclusionAndPickIntoBothCopies)
{
    CSkin skin;
    FillSkin(skin, {{5, 5, 5}, {6, 6, 6}}, {});
    skin.m_vecAnchor = OxaVec3(1, 1, 1);
    skin.m_pVertexData[1].vecAmbientOcclusion.w = 0.25f;
    skin.m_pVertexData[1].vecAux2 = OxaVec2(0.5f, 0.75f);
    skin.m_pVertices[1].in_vAnchor = OxaVec4(9, 9, 9, 3);
    skin.m_cBounds = OxaBox(OxaVec3(-1, -1, -1), OxaVec3(2, 2, 2));
    skin.SetAllBoneIds(3);
    EXPECT_EQ(skin.m_pVertexData[1].nBoneId, 3);

    SSkinVertex asBuffer[2];
    OxaBox box;
    skin.CopyVerticesToBuffer(asBuffer, box, 0xAABBCCDDu, false);
    EXPECT_EQ(asBuffer[1].in_vAnchor, OxaVec4(1, 1, 1, 3));
    EXPECT_EQ(asBuffer[1].in_vPosition, OxaVec4(6, 6, 6, 0.25f));
    EXPECT_EQ(asBuffer[1].in_vPickIndex, 0xAABBCCDDu);
    EXPECT_EQ(skin.m_pVertices[1].in_vPickIndex, 0xAABBCCDDu);
    EXPECT_EQ(box.m_vecMax, OxaVec3(2, 2, 2));

    skin.m_uiFlags |= SKIN_FLAG_BUFFER_RELATIVE_TO_ANCHOR | SKIN_FLAG_KEEP_VERTEX_ANCHORS;
    skin.m_pVertices[1].in_vAnchor = OxaVec4(9, 9, 9, 3);
    skin.CopyVerticesToBuffer(asBuffer, box, 1, true);
    EXPECT_EQ(asBuffer[1].in_vAnchor, OxaVec4(9, 9, 9, 3));
    EXPECT_EQ(asBuffer[1].in_vPosition, OxaVec4(5, 5, 5, 0.25f));
    EXPECT_EQ(skin.m_pVertices[1].in_vPosition.x, 6.0f) << "the skin keeps its own positions";
    EXPECT_EQ(asBuffer[1].in_vBinormal, OxaVec4(0.5f, 0.75f, 0, 0));
}

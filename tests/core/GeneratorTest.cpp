#include "Generator.h"
#include "Link.h"
#include "OxaProperty.h"
#include "RecordingSysApp.h"
#include "SplineProperty.h"
#include "TreeModel.h"

#include <gtest/gtest.h>

using GeneratorTest = CRecordingSysAppTest;

TEST_F(GeneratorTest, AddSplinePropertyInsertsACurvePropertyWithTheCurveDefaults)
{
    CGenerator generator;
    CSplineProperty* pProperty = generator.AddSplineProperty("Spine:Length");
    ASSERT_NE(pProperty, nullptr);
    EXPECT_EQ(generator.FindProperty("Spine:Length"), pProperty);
    EXPECT_EQ(pProperty->GetOwner(), &generator);
    EXPECT_FLOAT_EQ(pProperty->m_fValue, 1.0f);
    EXPECT_FLOAT_EQ(pProperty->m_fVariance, 0.0f);
}

TEST_F(GeneratorTest, MeshAlignmentDirection)
{
    CGenerator generator;
    OxaProperty* pAlignment =
        generator.AddProperty("Generation:Shared:Mesh alignment", OxaProperty::eTypeInteger, true);
    const OxaVec3 vecNormal(1.0f, 2.0f, 3.0f);
    const OxaVec3 vecBinormal(4.0f, 5.0f, 6.0f);
    const OxaVec3 vecTangent(7.0f, 8.0f, 9.0f);
    OxaMatrix3 matFrame; // columns: (0, 1, 0), (0, 0, 1), (1, 0, 0)
    const float afFrame[9] = {0, 1, 0, 0, 0, 1, 1, 0, 0};
    std::copy(afFrame, afFrame + 9, matFrame.m);
    const OxaVec3 avecExpected[] = {vecNormal,        vecTangent,       vecBinormal,
                                    OxaVec3(0, 1, 0), OxaVec3(0, 0, 1), OxaVec3(1, 0, 0),
                                    OxaVec3::AxisX,   OxaVec3::AxisY,   OxaVec3::AxisZ};
    for (int nValue = 1; nValue <= 9; ++nValue)
    {
        pAlignment->SetInt(nValue);
        OxaVec3 vecOut;
        EXPECT_TRUE(GetMeshAlignmentDirection(pAlignment, vecOut, vecNormal, vecBinormal, vecTangent, matFrame));
        EXPECT_EQ(vecOut, avecExpected[nValue - 1]) << nValue;
    }
    for (int nValue : {0, 10})
    {
        pAlignment->SetInt(nValue);
        OxaVec3 vecOut(-1.0f, -1.0f, -1.0f);
        EXPECT_FALSE(GetMeshAlignmentDirection(pAlignment, vecOut, vecNormal, vecBinormal, vecTangent, matFrame));
        EXPECT_EQ(vecOut, OxaVec3(-1.0f, -1.0f, -1.0f));
    }
    OxaVec3 vecOut;
    EXPECT_FALSE(GetMeshAlignmentDirection(nullptr, vecOut, vecNormal, vecBinormal, vecTangent, matFrame));
}

TEST_F(GeneratorTest, GraphQueriesFollowTheLinks)
{
    // Root -> A, Root -> B, A -> C, in link order; D stands apart.
    CTreeModel model;
    CGenerator root, a, b, c, d;
    CLink links[3];
    const std::pair<CGenerator*, CGenerator*> aEdges[] = {{&root, &a}, {&root, &b}, {&a, &c}};
    for (int i = 0; i < 3; ++i)
    {
        links[i].SetSource(aEdges[i].first);
        links[i].SetTarget(aEdges[i].second);
        model.m_vecLinks.push_back(&links[i]);
    }
    std::vector<CLink*> vecLinks;
    model.GetLinksFromGenerator(&root, vecLinks);
    EXPECT_EQ(vecLinks, (std::vector<CLink*>{&links[0], &links[1]}));
    model.GetLinksFromGenerator(&d, vecLinks);
    EXPECT_EQ(vecLinks.size(), 2u); // appends, never clears

    std::vector<CGenerator*> vecDescendants;
    model.GetDescendantGenerators(&root, vecDescendants);
    EXPECT_EQ(vecDescendants, (std::vector<CGenerator*>{&a, &b, &c}));
    EXPECT_TRUE(root.m_bHasDescendants);
    EXPECT_TRUE(a.m_bHasDescendants);
    EXPECT_FALSE(b.m_bHasDescendants);
    vecDescendants.clear();
    model.GetDescendantGenerators(&d, vecDescendants);
    EXPECT_TRUE(vecDescendants.empty());
}

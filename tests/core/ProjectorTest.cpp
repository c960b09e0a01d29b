// The projector: the cast of its rays at the skins of one node (nearest accepted hit, distance limit, facing),
// its generator checks and the rows the property pane shows.
#include "forces/Projector.h"
#include "RayTracingSysApp.h"
#include "ScriptedNode.h"
#include "TestSkin.h"
#include "RecordingSysApp.h"
#include "forces/RayCast.h"
#include "generators/Generator.h"
#include "model/SceneFactories.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaProperty.h"

#include <functional>
#include <gtest/gtest.h>

namespace
{
// A ray along the model's Z axis through (x, y), starting at height z.
SProjectorRay ProjectorTestRay(float x, float y, float z, float fDirection)
{
    SProjectorRay sRay;
    sRay.m_vecOrigin = OxaVec3(x, y, z);
    sRay.m_vecDirection = OxaVec3(0.0f, 0.0f, fDirection);
    return sRay;
}
} // namespace

TEST(ProjectorTest, RaysKeepTheirNearestAcceptedHit)
{
    CRayTracingSysApp sysApp;
    CSysAppScope scope(sysApp);
    // Two unit squares, at heights 0 and 2, each given a normal of its own.
    CTestSkin lower({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {0, 1, 3, 0, 3, 2});
    CTestSkin upper({{0, 0, 2}, {1, 0, 2}, {0, 1, 2}, {1, 1, 2}}, {0, 1, 3, 0, 3, 2});
    for (size_t i = 0; i < 4; ++i)
        upper.Vertex(i).in_vNormal = OxaVec4(0.0f, 1.0f, 0.0f, 0.0f);
    CRayCast lowerCaster;
    CRayCast upperCaster;
    lowerCaster.Start(lower.Get(), 1);
    upperCaster.Start(upper.Get(), 1);
    ASSERT_TRUE(lowerCaster.IsReady() && upperCaster.IsReady());
    CScriptedNode lowerNode("lower");
    CScriptedNode upperNode("upper");

    // Down from 5 (reach 2, not unit), down from 30 (beyond the distance), up from -1.
    std::vector<SProjectorRay> vecRays = {ProjectorTestRay(0.25f, 0.25f, 5.0f, -2.0f),
                                          ProjectorTestRay(0.25f, 0.25f, 30.0f, -1.0f),
                                          ProjectorTestRay(0.25f, 0.25f, -1.0f, 1.0f)};
    CRayCast* apLower[] = {&lowerCaster};
    CRayCast* apUpper[] = {&upperCaster};
    CProjector::FastCastAtEverything(3, vecRays.data(), 1, apLower, 20.0f, -1.0f, &lowerNode, 0);
    EXPECT_TRUE(vecRays[0].m_bHit);
    EXPECT_FLOAT_EQ(vecRays[0].m_fHitDistance, 5.0f);
    EXPECT_EQ(vecRays[0].m_vecHitDirection, OxaVec3(0.0f, 0.0f, -1.0f));
    EXPECT_FLOAT_EQ(std::abs(vecRays[0].m_vecHitNormal.z), 1.0f);
    EXPECT_EQ(vecRays[0].m_pHitNode, &lowerNode);
    EXPECT_FALSE(vecRays[1].m_bHit);
    EXPECT_EQ(vecRays[1].m_nGeneratorIndex, -1);
    EXPECT_TRUE(vecRays[2].m_bHit); // a threshold of -1 takes back faces too

    // A nearer surface replaces the hit; a farther one does not.
    CProjector::FastCastAtEverything(3, vecRays.data(), 1, apUpper, 20.0f, -1.0f, &upperNode, 1);
    EXPECT_EQ(vecRays[0].m_pHitNode, &upperNode);
    EXPECT_EQ(vecRays[0].m_nGeneratorIndex, 1);
    EXPECT_FLOAT_EQ(vecRays[0].m_fHitDistance, 3.0f);
    EXPECT_EQ(vecRays[0].m_vecAttribute0, OxaVec3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(vecRays[2].m_pHitNode, &lowerNode);

    // With threshold 0 only the front side takes hits: of two opposite rays exactly one is accepted.
    std::vector<SProjectorRay> vecFacing = {ProjectorTestRay(0.5f, 0.25f, 1.0f, -1.0f),
                                            ProjectorTestRay(0.5f, 0.25f, -1.0f, 1.0f)};
    CProjector::FastCastAtEverything(2, vecFacing.data(), 1, apLower, 20.0f, 0.0f, &lowerNode, 0);
    EXPECT_NE(vecFacing[0].m_bHit, vecFacing[1].m_bHit);
    lowerCaster.End();
    upperCaster.End();
}

namespace
{
class ProjectorObject : public ::testing::Test
{
    protected:
        CGenerator* NewGenerator(const char* szTemplate, const char* szName)
        {
            CGenerator* pGenerator = CreateGenerator(&m_model, m_model.GetNodeTemplate(szTemplate));
            pGenerator->SetName(szName);
            return pGenerator;
        }
        // The names of the projector's properties from the first one whose name starts with the prefix.
        static std::vector<std::string> NamesFrom(CProjector& projector, const std::string& strPrefix)
        {
            std::vector<std::string> vecNames;
            for (int i = 0; i < projector.GetPropertyCount(); ++i)
                if (projector.GetProperty(i)->GetName().rfind(strPrefix, 0) == 0)
                    vecNames.push_back(projector.GetProperty(i)->GetName());
            return vecNames;
        }

        CRecordingSysApp m_sysApp;
        CSysAppScope m_sysAppScope{m_sysApp};
        CTreeModel m_model;
};
} // namespace

TEST_F(ProjectorObject, ChecksFollowTheGeneratorsByGuid)
{
    // Only the root generator: no check at all.
    CProjector& lone = *CreateProjector(&m_model, 0);
    EXPECT_TRUE(NamesFrom(lone, "Ray Casting:Target Generators:Leaves").empty());
    EXPECT_TRUE(lone.m_mapTargetChecks.empty() && lone.m_mapBaseChecks.empty());

    CGenerator* pFirst = NewGenerator("Branch", "N");
    CGenerator* pSecond = NewGenerator("Branch", "N");
    CGenerator* pBase = NewGenerator("Base", "Spray");
    CProjector& projector = *CreateProjector(&m_model, 0);
    EXPECT_EQ(NamesFrom(projector, "Ray Casting:Target Generators:N"),
              (std::vector<std::string>{"Ray Casting:Target Generators:N", "Ray Casting:Target Generators:N (2)"}));
    EXPECT_EQ(NamesFrom(projector, "Ray Casting:Base Generators:Sp"),
              std::vector<std::string>{"Ray Casting:Base Generators:Spray"});
    // The checks come last, targets before bases.
    EXPECT_EQ(projector.GetProperty(projector.GetPropertyCount() - 1)->GetName(), "Ray Casting:Base Generators:Spray");
    projector.GetTargetCheck(*pSecond)->SetInt(1);
    pSecond->SetName("M");
    pFirst->SetName("M");
    projector.UpdateGeneratorProperties();
    EXPECT_EQ(projector.GetTargetCheck(*pFirst)->GetName(), "Ray Casting:Target Generators:M");
    EXPECT_EQ(projector.GetTargetCheck(*pSecond)->GetName(), "Ray Casting:Target Generators:M (2)");
    EXPECT_FALSE(projector.GetTargetCheck(*pFirst)->GetClampedBool());
    EXPECT_TRUE(projector.GetTargetCheck(*pSecond)->GetClampedBool());
    EXPECT_NE(projector.GetBaseCheck(*pBase), nullptr);
    EXPECT_EQ(projector.GetTargetCheck(*pBase), nullptr);
}

TEST_F(ProjectorObject, RowsFollowTheShapeTheStylesAndTheStatus)
{
    NewGenerator("Branch", "Trunk");
    CGenerator* pBase = NewGenerator("Base", "Spray");
    CProjector& projector = *CreateProjector(&m_model, 0);
    OxaProperty* pTargetCheck = projector.FindProperty("Ray Casting:Target Generators:Trunk");
    OxaProperty* pBaseCheck = projector.FindProperty("Ray Casting:Base Generators:Spray");
    ASSERT_TRUE(pTargetCheck != nullptr && pBaseCheck != nullptr);
    struct SRow
    {
            OxaProperty* pProperty;
            bool bVisible;
    };
    const auto expectRows = [&](const char* szCase, std::initializer_list<SRow> listRows) {
        for (const SRow& sRow : listRows)
            EXPECT_EQ(projector.IsPropertyVisible(sRow.pProperty), sRow.bVisible) << szCase << " " << sRow.pProperty->GetName();
    };
    expectRows("disk, lists", {{projector.m_pRadius, true}, {projector.m_pLength, false}, {projector.m_pWidth, false},
                               {projector.m_pAngle, false}, {pTargetCheck, true}, {projector.m_pTargetFilter, false},
                               {pBaseCheck, true}, {projector.m_pBaseFilter, false}, {projector.m_pTargetStyle, true}});
    // Through the scene-object mix-in the same answers.
    CGrovanithBaseObject& mixin = projector;
    EXPECT_FALSE(mixin.IsPropertyVisible(projector.m_pLength));
    EXPECT_FALSE(mixin.IsRandomSeedProperty(projector.m_pCountAbsolute));

    // A new shape rebuilds the pane once, with the rows of that shape.
    const auto refreshesAfter = [this](const std::function<void()>& edit) {
        const size_t nBefore = m_sysApp.GetPropertyBarRefreshes().size();
        edit();
        const std::vector<std::pair<bool, bool>> vecAll = m_sysApp.GetPropertyBarRefreshes();
        return std::vector<std::pair<bool, bool>>(vecAll.begin() + static_cast<std::ptrdiff_t>(nBefore), vecAll.end());
    };
    const std::vector<std::pair<bool, bool>> vecOneRebuild = {{true, false}};
    EXPECT_EQ(refreshesAfter([&] {
                  projector.m_pShape->SetInt(4);
                  projector.m_pRadius->PrepareForRead();
              }),
              vecOneRebuild);
    expectRows("capsule", {{projector.m_pRadius, false}, {projector.m_pLength, true}, {projector.m_pHeight, false}});
    projector.m_pShape->SetInt(1);
    expectRows("rectangle", {{projector.m_pWidth, true}, {projector.m_pHeight, true}, {projector.m_pLength, false}});
    projector.m_pShape->SetInt(5);
    expectRows("spot", {{projector.m_pAngle, true}, {projector.m_pWidth, false}});

    // Filter style: the checks hide and the filter shows, one rebuild.
    EXPECT_EQ(refreshesAfter([&] {
                  projector.m_pTargetStyle->SetInt(1);
                  projector.m_pRadius->PrepareForRead();
              }),
              vecOneRebuild);
    // Other settings leave the pane as it is.
    EXPECT_TRUE(refreshesAfter([&] {
                    projector.m_pDistance->SetAsFloat(7.0f);
                    projector.m_pRadius->PrepareForRead();
                }).empty());
    expectRows("target filter", {{pTargetCheck, false}, {projector.m_pTargetFilter, true},
                                 {projector.m_pTargetStyle, true}, {pBaseCheck, true}, {projector.m_pBaseFilter, false}});
    projector.m_pBaseStyle->SetInt(1);
    expectRows("base filter", {{pBaseCheck, false}, {projector.m_pBaseFilter, true}, {projector.m_pBaseStyle, true}});

    // Disabled: every other row greys out, none hides.
    projector.m_pStatus->SetInt(1);
    expectRows("disabled", {{projector.m_pDistance, true}, {projector.m_pStatus, true}});
    EXPECT_FALSE(projector.m_pDistance->IsEnabled());
    EXPECT_TRUE(projector.m_pStatus->IsEnabled());
    projector.m_pStatus->SetInt(0);
    projector.IsPropertyVisible(projector.m_pDistance);
    EXPECT_TRUE(projector.m_pDistance->IsEnabled());

    // Any edit makes the Base generators generate again.
    m_model.m_vecComputeOrder = m_model.m_vecGenerators;
    pBase->m_bNeedsCompute = false;
    projector.m_pRadius->SetAsFloat(2.0f);
    projector.m_pDistance->PrepareForRead();
    EXPECT_TRUE(pBase->m_bNeedsCompute);
    m_model.m_vecComputeOrder.clear();

    // The transform's reset buttons are its actions; a reset puts the projector back at the origin.
    OxaProperty* pReset = projector.GetTransformProperty(OxaTransform::eResetTranslation);
    ASSERT_NE(pReset, nullptr);
    EXPECT_TRUE(projector.IsActionProperty(pReset));
    EXPECT_FALSE(projector.IsActionProperty(projector.m_pRadius));
    projector.SetTranslation(OxaVec3(1.0f, 2.0f, 3.0f));
    projector.OnPropertyAction(pReset);
    EXPECT_EQ(projector.GetTranslation(), OxaVec3(0.0f, 0.0f, 0.0f));
    EXPECT_TRUE(projector.IsSceneObject() && projector.IsModelObject() && !projector.IsHandleObject());
}

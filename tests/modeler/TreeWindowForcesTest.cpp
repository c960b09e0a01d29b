// Forces made in the tree window's view: the placement point under the mouse, forces by kind and on a library
// mesh, and the Geometry force made from the selected generators.
#include "TreeWindowCommandKit.h"
#include "assets/Assets.h"
#include "forces/ForceObject.h"
#include "generators/Generator.h"
#include "model/SceneFactories.h"

namespace
{
using TreeWindowForces = TreeWindowCommandTest;

void ExpectPlacedAt(const OxaVec3& vecActual, const OxaVec3& vecExpected, const char* szCase)
{
    EXPECT_NEAR(vecActual.x, vecExpected.x, 1e-4f) << szCase;
    EXPECT_NEAR(vecActual.y, vecExpected.y, 1e-4f) << szCase;
    EXPECT_NEAR(vecActual.z, vecExpected.z, 1e-4f) << szCase;
}
} // namespace

TEST_F(TreeWindowForces, ThePlacementPointIsNearestTheSceneCentreAndNeverBelowTheGround)
{
    // The model's box is centred on (4, 0, 10).
    Model().SetBoundingBox(OxaBox(OxaVec3(2.0f, -2.0f, 0.0f), OxaVec3(6.0f, 2.0f, 20.0f)));
    const struct
    {
            const char* m_szName;
            OxaVec3 m_vecNear;
            OxaVec3 m_vecFar;
            OxaVec3 m_vecExpected;
    } aCases[] = {
        {"no length", OxaVec3(3.0f, 4.0f, 5.0f), OxaVec3(3.0f, 4.0f, 5.0f), OxaVec3(0.0f, 0.0f, 0.0f)},
        {"through the centre", OxaVec3(-10.0f, 0.0f, 10.0f), OxaVec3(10.0f, 0.0f, 10.0f), OxaVec3(4.0f, 0.0f, 10.0f)},
        // Nearest the centre at z = -2: moved up the ray to where it crosses the ground.
        {"nearest below the ground", OxaVec3(4.0f, -12.0f, 0.0f), OxaVec3(4.0f, 12.0f, -4.0f),
         OxaVec3(4.0f, -12.0f, 0.0f)},
        {"horizontal below the ground", OxaVec3(4.0f, -10.0f, -1.0f), OxaVec3(4.0f, 10.0f, -1.0f),
         OxaVec3(4.0f, 0.0f, -1.0f)},
    };
    for (const auto& sCase : aCases)
        ExpectPlacedAt(m_window.ComputePlacementPoint(sCase.m_vecNear, sCase.m_vecFar), sCase.m_vecExpected,
                       sCase.m_szName);
    Model().SetBoundingBox(OxaBox());
    ExpectPlacedAt(m_window.ComputePlacementPoint(OxaVec3(5.0f, -1.0f, 3.0f), OxaVec3(5.0f, 1.0f, 3.0f)),
                   OxaVec3(5.0f, 0.0f, 3.0f), "no box: nearest the origin");
}

TEST_F(TreeWindowForces, ForcesByKindAndOnAMeshGetTheirNamesAndOneUndoStep)
{
    CTreeModel& model = Model();
    m_window.m_vecPickNear = OxaVec3(0.0f, -10.0f, 10.0f);
    m_window.m_vecPickFar = OxaVec3(0.0f, 10.0f, 10.0f);
    m_window.AddForce(CForceObject::eForceMagnet);
    m_window.AddForce(CForceObject::eForceMagnet);
    ASSERT_EQ(model.m_vecForces.size(), 2u);
    EXPECT_EQ(model.m_vecForces[0]->GetName(), "Magnet");
    EXPECT_NE(model.m_vecForces[1]->GetName(), "Magnet");
    EXPECT_EQ(model.m_vecForces[1]->GetName().rfind("Magnet", 0), 0u);
    ExpectPlacedAt(model.m_vecForces[0]->GetTranslation(), OxaVec3(0.0f, 0.0f, 10.0f), "placed on the ray");
    const auto vecSteps = m_sysApp.GetUndoSteps();
    ASSERT_EQ(vecSteps.size(), 2u);
    EXPECT_EQ(vecSteps[0].m_strDescription, "new force");
    EXPECT_TRUE(vecSteps[0].m_bFlag);
    std::vector<OxaDisplayObject*> vecView;
    m_window.GetDisplayObjects(vecView);
    EXPECT_EQ(std::count(vecView.begin(), vecView.end(), static_cast<OxaDisplayObject*>(model.m_vecForces[0])), 1);

    std::string strMesh = "Rock";
    model.GetAssets().AddMesh(strMesh, -1);
    std::vector<SAssetEntry> vecMeshes;
    model.GetAssets().GetMeshNames(vecMeshes);
    ASSERT_FALSE(vecMeshes.empty());
    m_window.AddForce(11);
    CForceObject* pMeshForce = model.m_vecForces.back();
    EXPECT_EQ(pMeshForce->GetKind(), CForceObject::eForceGeometry);
    EXPECT_EQ(pMeshForce->GetName(), vecMeshes.front().Name);
    EXPECT_EQ(pMeshForce->FindProperty("Mesh:Mesh")->GetClampedInt(), vecMeshes.front().ID);

    // A code past the library's list: a Geometry force without a mesh.
    m_window.AddForce(11 + static_cast<int>(vecMeshes.size()) + 5);
    EXPECT_EQ(model.m_vecForces.back()->GetKind(), CForceObject::eForceGeometry);
    EXPECT_EQ(model.m_vecForces.back()->GetName(), "Geometry");
}

TEST_F(TreeWindowForces, AGeometryForceFromOneGeneratorIsNamedAfterItAndTakesItsGuid)
{
    CTreeModel& model = Model();
    CGenerator* pBranches = CreateGenerator(&model, model.GetNodeTemplate("Branch"));
    pBranches->SetName("Limbs");
    model.SelectAll(false);
    pBranches->SetSelected(true);
    model.m_bFullRecompute = false;
    m_sysApp.Clear();

    m_window.SlotAddForceFromGenerators();
    CForceObject* pForce = model.m_vecForces.back();
    EXPECT_EQ(pForce->GetName(), "Limbs");
    EXPECT_EQ(pForce->FindProperty("Mesh:Source")->GetClampedInt(), CForceObject::eMeshSourceGenerators);
    EXPECT_EQ(pForce->m_setSourceGeneratorGuids.size(), 1u);
    EXPECT_EQ(pForce->m_setSourceGeneratorGuids.count(pBranches->GetGuid()), 1u);
    EXPECT_TRUE(model.m_bFullRecompute);
    EXPECT_FALSE(pBranches->IsSelected());
    EXPECT_EQ(CountUndoSteps("new force"), 1);

    // Nothing selected: "generators", with no generator.
    m_window.SlotAddForceFromGenerators();
    EXPECT_EQ(model.m_vecForces.back()->GetName(), "generators");
    EXPECT_TRUE(model.m_vecForces.back()->m_setSourceGeneratorGuids.empty());
}

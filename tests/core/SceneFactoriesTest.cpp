// The model's object factories: generators, links, forces, collision objects.
#include "SceneFactories.h"
#include "CollisionObject.h"
#include "ForceObject.h"
#include "Generator.h"
#include "Link.h"
#include "OxaProperty.h"
#include "RecordingSysApp.h"
#include "TreeModel.h"

#include <cfloat>
#include <gtest/gtest.h>

namespace
{
class CFactorySysApp : public CRecordingSysApp
{
    public:
        bool IsPastingObjects() override { return m_bPasting; }
        void SelectAll(bool bSelected) override { m_vecSelectAll.push_back(bSelected); }
        bool m_bPasting = false;
        std::vector<bool> m_vecSelectAll;
};

class SceneFactories : public ::testing::Test
{
    protected:
        CGenerator* NewGenerator() { return CreateGenerator(&m_model, m_model.GetNodeTemplate("Branch")); }

        CFactorySysApp m_sysApp;
        CSysAppScope m_sysAppScope{m_sysApp};
        CTreeModel m_model;
        CGenerator* m_pRoot = m_model.m_vecGenerators.front();
};
} // namespace

TEST_F(SceneFactories, LinkingATargetReplacesItsIncomingLink)
{
    CGenerator* pFirst = NewGenerator();
    CGenerator* pSecond = NewGenerator();
    CGenerator* pChild = NewGenerator();
    CLink* pOld = LinkGenerators(&m_model, pFirst, pChild);
    ASSERT_NE(pOld, nullptr);
    m_sysApp.Clear();
    pSecond->m_bNeedsCompute = false;

    CLink* pNew = LinkGenerators(&m_model, pSecond, pChild);
    ASSERT_EQ(m_sysApp.GetUndoSteps().size(), 1u);
    EXPECT_EQ(m_sysApp.GetUndoSteps()[0].m_strDescription, "link creation");
    EXPECT_EQ(m_model.m_vecLinks, std::vector<CLink*>{pNew});
    EXPECT_EQ(pNew->GetSource(), pSecond);
    EXPECT_EQ(pNew->GetTarget(), pChild);
    EXPECT_TRUE(pSecond->m_bNeedsCompute);

    // Without a source nothing is marked; without a target nothing is deleted.
    pFirst->m_bNeedsCompute = false;
    CLink* pLoose = LinkGenerators(&m_model, nullptr, pFirst);
    EXPECT_EQ(pLoose->GetSource(), nullptr);
    EXPECT_FALSE(pFirst->m_bNeedsCompute);
    LinkGenerators(&m_model, pFirst, nullptr);
    EXPECT_EQ(m_model.m_vecLinks.size(), 3u);
}

TEST_F(SceneFactories, HandDrawnTargetBecomesTheOnlyOneAmongItsSiblings)
{
    CGenerator* pDrawn = NewGenerator();
    CGenerator* pOther = NewGenerator();
    CGenerator* pPlain = NewGenerator();
    pDrawn->m_bHandDrawn = pOther->m_bHandDrawn = true;
    LinkGenerators(&m_model, m_pRoot, pOther);
    EXPECT_TRUE(pOther->m_bHandDrawnTarget);
    LinkGenerators(&m_model, m_pRoot, pDrawn);
    EXPECT_TRUE(pDrawn->m_bHandDrawnTarget);
    EXPECT_FALSE(pOther->m_bHandDrawnTarget);
    LinkGenerators(&m_model, m_pRoot, pPlain);
    EXPECT_FALSE(pPlain->m_bHandDrawnTarget);
    EXPECT_TRUE(pDrawn->m_bHandDrawnTarget);
}

TEST_F(SceneFactories, LinkThatClosesACycleIsRefused)
{
    CGenerator* pChild = NewGenerator();
    CGenerator* pGrandChild = NewGenerator();
    LinkGenerators(&m_model, m_pRoot, pChild);
    LinkGenerators(&m_model, pChild, pGrandChild);
    m_sysApp.Clear();
    EXPECT_EQ(LinkGenerators(&m_model, pGrandChild, m_pRoot), nullptr);
    EXPECT_EQ(LinkGenerators(&m_model, pChild, pChild), nullptr);
    EXPECT_EQ(m_model.m_vecLinks.size(), 2u);
    EXPECT_NE(m_sysApp.GetPrintedText().find("<error>"), std::string::npos);
}

TEST_F(SceneFactories, ForcesAreNamedUniquelyAndSelectedUnlessPasting)
{
    // The generators' strength properties of the new force read its kind, which names the force after it.
    CForceObject* pFirst = CreateForceObject(&m_model, CForceObject::eForceGeometry);
    EXPECT_EQ(pFirst->GetName(), "Geometry");
    EXPECT_EQ(m_pRoot->m_vecForceRecords.back().m_strForceName, "Geometry");
    EXPECT_TRUE(pFirst->IsSelected());
    EXPECT_EQ(m_sysApp.m_vecSelectAll, std::vector<bool>{false});
    EXPECT_GT(m_sysApp.GetRedrawAllCount(), 0);

    m_sysApp.m_bPasting = true;
    CForceObject* pSecond = CreateForceObject(&m_model, CForceObject::eForceKnockout);
    EXPECT_EQ(pSecond->GetName(), "Knockout");
    EXPECT_FALSE(pSecond->IsSelected());
    EXPECT_EQ(m_model.m_vecForces, (std::vector<CForceObject*>{pFirst, pSecond}));
    EXPECT_EQ(pFirst->GetKind(), CForceObject::eForceGeometry);
    EXPECT_EQ(pSecond->GetKind(), CForceObject::eForceKnockout);
    EXPECT_EQ(CreateForceObject(&m_model, CForceObject::eForceGeometry)->GetName(), "Geometry 2");

    const std::pair<const char*, const char*> aNames[] = {{"Force", "Force 2"},
                                                          {"Force 2", "Force 3"},
                                                          {"Force x", "Force x 2"},
                                                          {"Force 2147483647", "Force 2147483648"},
                                                          {"Force 2147483648", "Force 2147483648 2"}};
    for (const auto& [szName, szNext] : aNames)
        EXPECT_EQ(NextNumberedName(szName), szNext);
}

TEST_F(SceneFactories, CollisionObjectIsAnUnnamedSphere)
{
    CCollisionObject* pObject = CreateCollisionObject(&m_model);
    EXPECT_EQ(m_model.m_vecCollisionObjects, std::vector<CCollisionObject*>{pObject});
    EXPECT_FALSE(pObject->IsSelected());
    OxaProperty* pType = pObject->FindProperty("Collision object:Type");
    OxaProperty* pRadius = pObject->FindProperty("Collision object:Radius");
    OxaProperty* pHeight = pObject->FindProperty("Collision object:Height");
    ASSERT_TRUE(pType && pRadius && pHeight);
    EXPECT_NE(pObject->FindProperty("Collision object:User data"), nullptr);
    EXPECT_EQ(pType->GetInt(), 0);
    std::vector<std::string> vecItems;
    std::vector<int> vecValues;
    pType->GetComboLists(vecItems, vecValues);
    EXPECT_EQ(vecItems, (std::vector<std::string>{"Sphere", "Capsule"}));
    EXPECT_EQ(pRadius->GetFloat(), 5.0);
    EXPECT_EQ(pHeight->GetFloat(), 10.0);
    pRadius->SetAsFloat(-1e30);
    EXPECT_EQ(pRadius->GetFloat(), -1e30f);
    pHeight->SetAsFloat(0.05);
    EXPECT_FLOAT_EQ(pHeight->GetFloat(), 0.1f);
    EXPECT_NE(pObject->FindProperty("Transform:Rotation:Angle"), nullptr);
    EXPECT_EQ(pObject->FindProperty("Transform:Scale:X"), nullptr);
}

TEST_F(SceneFactories, NewGeneratorsAndForcesRefreshTheAssetLists)
{
    auto calls = [&](CAssets::EAssetKind eKind) { return m_model.m_asAssetRefreshes[eKind]; };
    const int nMaterials = calls(CAssets::eAssetMaterial).m_nCount;
    const int nMeshes = calls(CAssets::eAssetMesh).m_nCount;
    const int nRoughness = calls(CAssets::eAssetRoughness).m_nCount;

    // A generator: material and mesh lists of the generators (not the root), and the roughness list.
    NewGenerator();
    EXPECT_EQ(calls(CAssets::eAssetMaterial).m_nCount, nMaterials + 1);
    EXPECT_EQ(calls(CAssets::eAssetMesh).m_nCount, nMeshes + 1);
    EXPECT_EQ(calls(CAssets::eAssetRoughness).m_nCount, nRoughness + 1);
    EXPECT_TRUE(calls(CAssets::eAssetMaterial).m_bGenerators);
    EXPECT_FALSE(calls(CAssets::eAssetMesh).m_bRoot);

    // A force: once for its own lists, once more for the generators' per-force rows, generators last.
    CreateForceObject(&m_model, 0);
    EXPECT_EQ(calls(CAssets::eAssetMaterial).m_nCount, nMaterials + 3);
    EXPECT_EQ(calls(CAssets::eAssetMesh).m_nCount, nMeshes + 3);
    EXPECT_TRUE(calls(CAssets::eAssetMesh).m_bGenerators);
    EXPECT_FALSE(calls(CAssets::eAssetMaterial).m_bRoot);
}

#include "generators/Generator.h"
#include "RecordingSysApp.h"
#include "ScriptedNode.h"
#include "XmlText.h"
#include "forces/ForceObject.h"
#include "generators/Link.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/SplineProperty.h"

#include <gtest/gtest.h>
#include <memory>
#include <pugixml.hpp>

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
    OxaProperty* pAlignment = generator.m_pMeshAlignment;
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
    OxaProperty plain(OxaProperty::eTypeInteger); // without the combo items that snap 10 onto "World Z"
    for (int nValue : {0, 10})
    {
        pAlignment = &plain;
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

    // A cycle (C -> A) that no reader or editor lets through still ends, listing each generator once.
    CLink back;
    back.SetSource(&c);
    back.SetTarget(&a);
    model.m_vecLinks.push_back(&back);
    vecDescendants.clear();
    model.GetDescendantGenerators(&root, vecDescendants);
    EXPECT_EQ(vecDescendants, (std::vector<CGenerator*>{&a, &b, &c}));
    vecDescendants.clear();
    model.GetDescendantGenerators(&a, vecDescendants);
    EXPECT_EQ(vecDescendants, (std::vector<CGenerator*>{&c}));
    model.m_vecLinks.clear(); // the links belong to this test, not to the model
}

namespace
{
// Nodes listed in a generator, owned by the test.
struct SListedNodes
{
        explicit SListedNodes(CGenerator& generator, int nCount)
        {
            for (int i = 0; i < nCount; ++i)
            {
                m_vecNodes.push_back(std::make_unique<CScriptedNode>("n" + std::to_string(i)));
                generator.AddNode(m_vecNodes.back().get());
            }
        }
        CNode* operator[](size_t i) const { return m_vecNodes[i].get(); }
        std::vector<std::unique_ptr<CScriptedNode>> m_vecNodes;
};

struct SDocumentStateSysApp : public CRecordingSysApp
{
        bool IsOpeningModelFile() override { return m_bOpening; }
        bool IsPastingObjects() override { return m_bPasting; }
        bool m_bOpening = false;
        bool m_bPasting = false;
};
} // namespace

TEST_F(GeneratorTest, RemovalsInCreationOrderKeepTheFirstAndLastSlotsOccupied)
{
    CScriptedNode templateNode;
    CGenerator generator(nullptr, &templateNode);
    SListedNodes nodes(generator, 6);
    for (size_t i = 0; i < 5; ++i)
    {
        generator.RemoveNode(nodes[i]);
        for (const std::vector<CNode*>* pList : {&generator.m_vecNodes, &generator.m_vecVisibleNodes})
        {
            ASSERT_FALSE(pList->empty());
            EXPECT_NE(pList->front(), nullptr) << i;
            EXPECT_NE(pList->back(), nullptr) << i;
            EXPECT_EQ(std::count(pList->begin(), pList->end(), nodes[i]), 0) << i;
        }
    }
    EXPECT_EQ(generator.m_vecNodes.front(), nodes[5]);
    generator.RemoveNode(nodes[5]);
    EXPECT_TRUE(generator.m_vecNodes.empty());
    EXPECT_TRUE(generator.m_vecVisibleNodes.empty());

    // A generator's removal hint never reaches past another, shorter list.
    CGenerator shortGenerator(nullptr, &templateNode);
    SListedNodes one(shortGenerator, 1);
    SListedNodes many(generator, 40);
    generator.RemoveNode(many[30]);
    shortGenerator.RemoveNode(one[0]);
    EXPECT_TRUE(shortGenerator.m_vecNodes.empty());
}

TEST_F(GeneratorTest, ARemovalBehind101EmptySlotsCompactsBothLists)
{
    CScriptedNode templateNode;
    for (const int nEmpty : {100, 101})
    {
        CGenerator generator(nullptr, &templateNode);
        SListedNodes nodes(generator, nEmpty + 3); // first, the slots to empty, the target, last
        // Emptied from the back, so that the target's removal cannot start from a neighbouring hint.
        for (int i = nEmpty; i >= 1; --i)
            generator.RemoveNode(nodes[static_cast<size_t>(i)]);
        generator.RemoveNode(nodes[static_cast<size_t>(nEmpty + 1)]);
        const std::vector<CNode*> vecCompacted = {nodes[0], nodes[static_cast<size_t>(nEmpty + 2)]};
        if (nEmpty == 101)
        {
            EXPECT_EQ(generator.m_vecNodes, vecCompacted);
            EXPECT_EQ(generator.m_vecVisibleNodes, vecCompacted);
        }
        else
        {
            EXPECT_EQ(generator.m_vecNodes.size(), static_cast<size_t>(nEmpty + 3));
            generator.CompactNodeLists();
            EXPECT_EQ(generator.m_vecNodes, vecCompacted);
            EXPECT_EQ(generator.m_vecVisibleNodes, vecCompacted);
        }
    }
}

TEST_F(GeneratorTest, ForceEntriesFollowAllowForces)
{
    CScriptedNode templateNode;
    CGenerator generator(nullptr, &templateNode);
    generator.m_vecForceRecords.resize(2);
    generator.m_vecForceRecords[0].m_bEnabled = true;
    CScriptedNode allowed, refused;
    generator.AddNode(&allowed);
    generator.m_pAllowForces->SetInt(0);
    generator.AddNode(&refused);
    ASSERT_EQ(allowed.m_aForces.size(), 2u);
    EXPECT_TRUE(allowed.m_aForces[0].bAllowed);
    EXPECT_FALSE(allowed.m_aForces[1].bAllowed);
    ASSERT_EQ(refused.m_aForces.size(), 2u);
    EXPECT_FALSE(refused.m_aForces[0].bAllowed);
}

TEST_F(GeneratorTest, ClearingABaseReferenceGeneratorDropsEveryStoredPlacement)
{
    CTreeModel model;
    CScriptedNode referenceTemplate, plainTemplate;
    referenceTemplate.m_bIsBaseRefType = true;
    CGenerator references(&model, &referenceTemplate);
    CGenerator other(&model, &plainTemplate);
    std::vector<CGenerator*> vecModelGenerators = {&references, &other};
    std::swap(vecModelGenerators, model.m_vecGenerators); // the model's own come back at the end
    other.m_vecBaseReferences.resize(3);
    other.m_bNeedsCompute = false;

    auto* pParent = new CScriptedNode("parent");
    auto* pChild = new CScriptedNode("child");
    pParent->AddChild(pChild);
    references.AddNode(pChild);
    CScriptedNode::GetLifeLog().clear();
    references.ClearNodes();
    EXPECT_TRUE(other.m_vecBaseReferences.empty());
    EXPECT_TRUE(other.m_bNeedsCompute);
    EXPECT_TRUE(references.m_vecNodes.empty());
    EXPECT_TRUE(pParent->GetChildren().empty());
    EXPECT_EQ(CScriptedNode::GetLifeLog(), (std::vector<std::string>{"-child"}));
    delete pParent;
    std::swap(vecModelGenerators, model.m_vecGenerators);
}

TEST_F(GeneratorTest, EditorStateIsWrittenInOrderAndReadBack)
{
    CScriptedNode templateNode;
    CGenerator generator(nullptr, &templateNode);
    generator.m_bHandDrawnTarget = true;
    generator.m_eFadePolicy = 2;
    generator.m_vecBackgroundIconColor = OxaVec4(0.25f, 0.5f, 0.75f, 1.0f);
    OxaMasterXMLInterface xml;
    xml.NewDocument("Extra", "");
    generator.SaveXml(xml);
    std::vector<std::string> vecNames;
    for (pugi::xml_node node : xml.GetCurrentElement().children())
        vecNames.push_back(node.name());
    ASSERT_EQ(vecNames.size(), 20u);
    EXPECT_EQ(vecNames.front(), "m_bHasDescendants");
    EXPECT_EQ(vecNames[3], "m_bHandDrawnSource");
    EXPECT_EQ(vecNames[9], "m_nMaPass");
    EXPECT_EQ(vecNames.back(), "m_vecBackgroundIconColor_a");

    // Opening a model file reads the hand-drawing links; a paste keeps the generator's own.
    for (const bool bOpening : {true, false})
    {
        SDocumentStateSysApp sysApp;
        sysApp.m_bOpening = bOpening;
        sysApp.m_bPasting = !bOpening;
        CSysAppScope scope(sysApp);
        CGenerator loaded(nullptr, &templateNode);
        loaded.SetLevel(4);
        loaded.LoadXml(xml);
        EXPECT_EQ(loaded.m_bHandDrawnTarget, bOpening);
        EXPECT_EQ(loaded.m_eFadePolicy, 2);
        EXPECT_EQ(loaded.m_vecBackgroundIconColor.z, 0.75f);
        EXPECT_EQ(loaded.GetLevel(), 4);
    }
    for (const auto& [strLevel, nExpected] : {std::pair<std::string, int>{"-1", 4}, {"0", 0}})
    {
        CGenerator loaded(nullptr, &templateNode);
        loaded.SetLevel(4);
        auto pXml = ParseXmlText("<Extra><Level>" + strLevel + "</Level></Extra>");
        loaded.LoadXml(*pXml);
        EXPECT_EQ(loaded.GetLevel(), nExpected) << strLevel;
    }
}

TEST_F(GeneratorTest, BatchedTemplateIsWrittenWithItsTypeAndFoundByClassName)
{
    CScriptedNode::ResetTemplate();
    CTreeModel model;
    CScriptedNode templateNode;
    std::vector<CNode*> vecModelTemplates = {&templateNode};
    std::swap(vecModelTemplates, model.m_vecNodeTemplates); // the model's own templates come back at the end
    EXPECT_EQ(model.GetNodeTemplate("Scripted"), &templateNode);
    EXPECT_EQ(model.GetNodeTemplate("Other"), nullptr);

    for (const char* szText : {"<Extra><Batched/></Extra>", "<Extra><Batched Type=\"Other\"/></Extra>"})
    {
        CGenerator generator(&model, &templateNode);
        auto pXml = ParseXmlText(szText);
        generator.LoadXml(*pXml);
        EXPECT_EQ(generator.m_pBatchedTemplate, nullptr) << szText;
    }
    CGenerator generator(&model, &templateNode);
    auto pXml = ParseXmlText("<Extra><Batched Type=\"Scripted\"/></Extra>");
    generator.LoadXml(*pXml);
    ASSERT_NE(generator.m_pBatchedTemplate, nullptr);
    EXPECT_EQ(generator.m_pBatchedTemplate->GetGenerator(), &generator);

    OxaMasterXMLInterface xml;
    xml.NewDocument("Extra", "");
    generator.SaveXml(xml);
    ASSERT_TRUE(xml.GoToChild("Batched"));
    EXPECT_EQ(xml.ReadAttributeString("Type", ""), "Scripted");
    std::swap(vecModelTemplates, model.m_vecNodeTemplates);
}

TEST_F(GeneratorTest, FadeFactorFollowsThePolicy)
{
    CScriptedNode templateNode;
    CGenerator generator(nullptr, &templateNode);
    generator.SetName("Twigs");
    struct SCase
    {
            int m_nPolicy;
            float t;
            float m_fExpected;
            int m_nPolicyAfter;
    };
    const SCase aCases[] = {{0, 0.5f, 1.0f, 0},       {1, 0.5f, 0.6464466f, 1}, {3, 0.5f, 0.3535534f, 3},
                            {1, 1.0f, 1.0f, 0},       {3, 1.0f, 0.0f, 2},       {2, 0.5f, 0.0f, 2},
                            {7, 0.5f, 1.0f, 7}};
    for (const SCase& sCase : aCases)
    {
        generator.m_eFadePolicy = sCase.m_nPolicy;
        EXPECT_NEAR(generator.GetFadeFactor(sCase.t), sCase.m_fExpected, 1e-5f) << sCase.m_nPolicy;
        EXPECT_EQ(generator.m_eFadePolicy, sCase.m_nPolicyAfter) << sCase.m_nPolicy;
    }
    EXPECT_EQ(m_sysApp.GetPrintedText(), "<error>INTERNAL ERROR:  Invalid fade policy for Twigs.\n");
}

TEST_F(GeneratorTest, CollapseHidesTheDescendantsIntoThePoint)
{
    CTreeModel model;
    CScriptedNode templateNode;
    CGenerator a(&model, &templateNode), b(&model, &templateNode), c(&model, &templateNode);
    CLink ab, bc;
    ab.SetSource(&a);
    ab.SetTarget(&b);
    bc.SetSource(&b);
    bc.SetTarget(&c);
    model.m_vecLinks = {&ab, &bc};
    c.m_vecBoxPosition = OxaVec2(4.0f, 0.0f);
    b.SetHiddenByCollapse(true, OxaVec2(1.0f, 2.0f));
    EXPECT_TRUE(c.m_bHiddenByCollapse);
    EXPECT_EQ(c.m_eFadePolicy, 3);
    EXPECT_EQ(c.m_vecCollapseTarget, OxaVec2(1.0f, 2.0f));
    EXPECT_EQ(c.m_vecAnimationStart, OxaVec2(4.0f, 0.0f));
    b.m_bCollapsed = true;
    b.SetHiddenByCollapse(false, OxaVec2(0.0f, 0.0f));
    EXPECT_EQ(b.m_eFadePolicy, 1);
    EXPECT_TRUE(c.m_bHiddenByCollapse); // the showing stops at the collapsed generator
    model.m_vecLinks.clear();
}

TEST_F(GeneratorTest, LinkReleaseClearsTheTargetAndTheSourcesMessages)
{
    CScriptedNode templateNode;
    CGenerator source(nullptr, &templateNode), target(nullptr, &templateNode);
    auto* pParent = new CScriptedNode("parent");
    auto* pChild = new CScriptedNode("child");
    pParent->AddChild(pChild);
    target.AddNode(pChild);
    source.m_sMessageCollector.m_vecMergedMessages.resize(2);
    source.m_bGeometryChanged = false;
    CLink link;
    link.SetSource(&source);
    link.SetTarget(&target);
    link.Release();
    EXPECT_TRUE(target.m_vecNodes.empty());
    EXPECT_TRUE(pParent->GetChildren().empty());
    EXPECT_TRUE(source.m_sMessageCollector.m_vecMergedMessages.empty());
    EXPECT_TRUE(source.m_bGeometryChanged);
    EXPECT_EQ(link.GetPropertyTooltip(nullptr), "");
    delete pParent;
}

TEST_F(GeneratorTest, ForcesAreFoundByExactName)
{
    CScriptedNode templateNode;
    CGenerator generator(nullptr, &templateNode);
    CForceObject force(nullptr);
    force.SetName("Wind");
    generator.m_vecForceRecords.resize(1);
    generator.m_vecForceRecords[0].m_pForce = &force;
    EXPECT_EQ(generator.FindForceByName("Wind"), &force);
    EXPECT_EQ(generator.FindForceByName("wind"), nullptr);
    EXPECT_EQ(generator.GetForceColorByName("Gust"), -1);
}

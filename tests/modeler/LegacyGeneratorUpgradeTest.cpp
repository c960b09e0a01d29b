// The upgrade of older generators on a computed tree: leaf generators to leaf-mesh or batched-leaf ones, spine
// generators to branch generators with their caps and fronds, subdivision generators to SubD branches; values,
// place and links carried over, one undo step, only the selected generators, and a missing replacement type.
#include "document/LegacyGeneratorUpgrade.h"

#include "EditorDocumentSysApp.h"
#include "SampleTreeKit.h"
#include "document/TreeDocument.h"
#include "generation_editor/GenerationEditor.h"
#include "generators/Generator.h"
#include "generators/Link.h"
#include "model/GeneratorConversion.h"
#include "model/SceneFactories.h"
#include "model/TreeModel.h"
#include "nodes/StartNode/StartNode.h"
#include "nodes/core/Node.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/SplineProperty.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// Builds one document with a computed sample tree that holds every older generator kind, and gives
// the tests short ways to select, find and compare generators. A test selects some of them, runs
// UpgradeLegacyGenerators and looks the results up by name, because a replacement is a different
// object under the old name. Graph and ChildTypes turn the links into sorted strings that can be
// compared before and after. The application object, its scope and the kit depend on each other,
// so their order of construction and destruction matters.
class LegacyGeneratorUpgradeTest : public ::testing::Test
{
    protected:
        LegacyGeneratorUpgradeTest()
        {
            m_sysApp.NewDocument();
            // Three branches on the trunk with ten older leaves each; the kit pins the clock the seeds come from.
            m_pKit = std::make_unique<CSampleTreeKit>(SSampleTreeRecipe{"legacy", 3, 0, 10, "Branch", "Leaf"}, Model());
            // The tests find the leaves by this name after an upgrade, when the old pointer no
            // longer stands for the generator in the graph.
            Leaves()->SetName("Leaves");
            CGenerator* pRoot = Model().m_pRootNode->GetGenerator();
            // Both geometry switches are on, so an upgrade that is asked for caps and fronds has a
            // reason to add both child generators.
            m_pSpine = Add("Spine", "Old spine", pRoot);
            SetSwitch(m_pSpine, "Geometry Types:Cap", true);
            SetSwitch(m_pSpine, "Geometry Types:Frond", true);
            m_pSubDiv = Add("SubDiv", "Old subdivision", pRoot);
            // A child below the older leaves shows whether an upgrade also carries over the links
            // that lead downwards.
            m_pLeafChild = Add("Branch", "Leaf child", Leaves());
            auto* pSize = dynamic_cast<CSplineProperty*>(Leaves()->FindProperty("Leaves:Size"));
            EXPECT_NE(pSize, nullptr);
            if (pSize != nullptr)
            {
                // Three settings away from the ordinary ones: the value 2.5 and the combo 2 have
                // to arrive at the new generator, the maximum 7 must not.
                pSize->SetValue(2.5f);
                pSize->m_fValueMax = 7.0f; // the old generator's own range, which the new one does not take
                pSize->m_nEnabledCombo = 2;
            }
            // Computing comes after all generators are linked and set, as the tests read the
            // messages it leaves. Closing the undo step then keeps this preparation apart from the
            // step an upgrade records.
            m_pKit->ComputeSynchronously();
            Document().CloseUndoStep();
            m_sysApp.Clear();
        }
        ~LegacyGeneratorUpgradeTest() override
        {
            // The kit was built on the document's model, so it goes before the document is closed.
            // Left to the member destructors it would go after.
            m_pKit.reset();
            m_sysApp.CloseDocument();
        }

        CTreeDocument& Document() { return m_sysApp.Document(); }
        CTreeModel& Model() { return Document().GetModel(); }
        CGenerator* Leaves() { return m_pKit->Leaves(); }
        // The template named by szType must exist in the model. The level is set by hand to one
        // below the parent, so a child of a generator at level 2 gets level 3, and the link
        // follows.
        CGenerator* Add(const char* szType, const char* szName, CGenerator* pParent)
        {
            CGenerator* pGenerator = CreateGenerator(&Model(), Model().GetNodeTemplate(szType));
            pGenerator->SetName(szName);
            pGenerator->SetLevel(pParent->GetLevel() + 1);
            LinkGenerators(&Model(), pParent, pGenerator);
            return pGenerator;
        }
        // ASSERT_NE leaves only this helper when the property is missing; the calling test records
        // the failure and runs on.
        static void SetSwitch(CGenerator* pGenerator, const char* szName, bool bOn)
        {
            OxaProperty* pProperty = pGenerator->FindProperty(szName);
            ASSERT_NE(pProperty, nullptr) << szName;
            pProperty->SetInt(bOn ? 1 : 0);
        }
        // Returns the first match in list order, or null. Names therefore have to be unique
        // wherever a test relies on the result.
        CGenerator* Find(const std::string& strName)
        {
            for (CGenerator* pGenerator : Model().m_vecGenerators)
                if (pGenerator->GetName() == strName)
                    return pGenerator;
            return nullptr;
        }
        std::vector<CGenerator*> Children(const CGenerator* pGenerator)
        {
            std::vector<CGenerator*> vecChildren;
            Model().GetChildGenerators(pGenerator, vecChildren);
            return vecChildren;
        }
        std::vector<CGenerator*> Parents(const CGenerator* pGenerator)
        {
            std::vector<CGenerator*> vecParents;
            Model().GetParentGenerators(pGenerator, vecParents);
            return vecParents;
        }
        std::vector<std::string> ChildTypes(const CGenerator* pGenerator)
        {
            std::vector<std::string> vecTypes;
            for (const CGenerator* pChild : Children(pGenerator))
                vecTypes.push_back(pChild->GetClassName());
            // Sorted, so the expected lists can be written alphabetically, whatever order the
            // links were made in.
            std::sort(vecTypes.begin(), vecTypes.end());
            return vecTypes;
        }
        // The generator names with their node types, in list order: the graph as a user sees it.
        std::vector<std::string> Graph()
        {
            std::vector<std::string> vecGraph;
            for (CGenerator* pGenerator : Model().m_vecGenerators)
            {
                // The branch below the leaves reads "Leaf child:Branch<Leaves". Several parents
                // follow one another without a separator, and a generator without a parent ends in
                // "<".
                std::string strEntry = pGenerator->GetName() + ":" + pGenerator->GetClassName() + "<";
                for (const CGenerator* pParent : Parents(pGenerator))
                    strEntry += pParent->GetName();
                vecGraph.push_back(strEntry);
            }
            // Sorting makes two graphs equal even when an undo puts a generator back at another
            // place in the list.
            std::sort(vecGraph.begin(), vecGraph.end());
            return vecGraph;
        }
        // A merged message counts only while at least one reporter is left in its set; an entry
        // with an empty set is passed over.
        bool AnyReports(int32_t nId)
        {
            for (const CGenerator* pGenerator : Model().m_vecGenerators)
                for (const SMergedMessage& sMessage : pGenerator->m_sMessageCollector.m_vecMergedMessages)
                    if (sMessage.m_nId == nId && !sMessage.m_setReporters.empty())
                        return true;
            return false;
        }
        // The upgrade works on the selection, so whatever was selected before is cleared first.
        void SelectOnly(std::initializer_list<CGenerator*> generators)
        {
            Model().SelectAll(false);
            for (CGenerator* pGenerator : generators)
                pGenerator->SetSelected(true);
        }

        // The scope takes the application object and so is declared after it. Members are
        // destroyed in reverse order, which ends the scope while the application object still
        // exists.
        CEditorDocumentSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        std::unique_ptr<CSampleTreeKit> m_pKit;
        // These point to the generators made in the constructor. Once a test has upgraded one of
        // them, it uses Find to reach the replacement.
        CGenerator* m_pSpine = nullptr;
        CGenerator* m_pSubDiv = nullptr;
        CGenerator* m_pLeafChild = nullptr;
};

TEST_F(LegacyGeneratorUpgradeTest, EveryOlderKindBecomesItsCurrentOneAndOneUndoBringsTheOldGraphBack)
{
    // The message has to be there before the upgrade, or its absence after the second computation
    // would say nothing.
    ASSERT_TRUE(AnyReports(105));
    // The branches are of a current type and are not replaced, so this pointer can still be
    // compared after the upgrade.
    CGenerator* pBranches = m_pKit->Branches();
    const std::vector<std::string> vecBefore = Graph();
    // The range a new leaf-mesh generator brings along is read from a throwaway one. It is taken
    // out of the model's list before it is deleted, so the list keeps no dangling pointer and the
    // graph stays as it was.
    const float fOwnMax = [&] {
        CGenerator* pFresh = CreateGenerator(&Model(), FindNodeTemplateByKey(Model(), "Leaf Mesh"));
        const float fMax = dynamic_cast<CSplineProperty*>(pFresh->FindProperty("Leaves:Size"))->m_fValueMax;
        std::erase(Model().m_vecGenerators, pFresh);
        pFresh->Release();
        delete pFresh;
        return fMax;
    }();
    // If the type's own maximum were 7 as well, the later check could not tell a kept range from
    // one taken over.
    ASSERT_NE(fOwnMax, 7.0f);
    // The first property of the list carries over like the others.
    OxaProperty* pFirst = Leaves()->GetProperty(0);
    ASSERT_NE(pFirst, nullptr);
    const std::string strFirst = pFirst->GetName();
    // Moved off its present value, so that a first property skipped in the transfer shows up as a
    // difference.
    pFirst->SetInt(pFirst->GetInt() + 1);
    const int nFirst = pFirst->GetInt();
    // The hovered object is not replaced: it stays hovered.
    Model().m_pHoverObject = m_pKit->Trunk();
    SelectOnly({Leaves(), m_pSpine, m_pSubDiv});

    // The first two switches ask for caps and fronds, the last one for "Leaf Mesh" instead of
    // "BatchedLeaf".
    UpgradeLegacyGenerators(&Model(), true, true, true, true);

    // The leaves: a leaf-mesh generator of the same name, parent and child, the old values of its curves and its
    // own ranges.
    CGenerator* pLeaves = Find("Leaves");
    ASSERT_NE(pLeaves, nullptr);
    EXPECT_EQ(pLeaves->GetClassName(), "Leaf Mesh");
    // Parent and child are compared by address: the neighbours must be the same objects as before,
    // with their links now leading to the new generator.
    EXPECT_EQ(Parents(pLeaves), std::vector<CGenerator*>{pBranches});
    EXPECT_EQ(Children(pLeaves), std::vector<CGenerator*>{m_pLeafChild});
    auto* pSize = dynamic_cast<CSplineProperty*>(pLeaves->FindProperty("Leaves:Size"));
    ASSERT_NE(pSize, nullptr);
    EXPECT_FLOAT_EQ(pSize->m_fValue, 2.5f);
    EXPECT_FLOAT_EQ(pSize->m_fValueMax, fOwnMax);
    EXPECT_EQ(pSize->m_nEnabledCombo, 2);
    ASSERT_NE(pLeaves->FindProperty(strFirst), nullptr) << strFirst;
    EXPECT_EQ(pLeaves->FindProperty(strFirst)->GetInt(), nFirst) << strFirst;
    EXPECT_EQ(Model().m_pHoverObject, m_pKit->Trunk());

    // The spine: a branch generator with a cap and a frond generator below it; the subdivision: a SubD branch.
    CGenerator* pSpine = Find("Old spine");
    ASSERT_NE(pSpine, nullptr);
    EXPECT_EQ(pSpine->GetClassName(), "Branch");
    EXPECT_EQ(ChildTypes(pSpine), (std::vector<std::string>{"Cap", "Frond"}));
    EXPECT_TRUE(pSpine->m_bHasDescendants);
    for (const CGenerator* pChild : Children(pSpine))
    {
        EXPECT_EQ(pChild->GetLevel(), pSpine->GetLevel() + 1);
        EXPECT_TRUE(pChild->m_bEverBeenLinked);
        // The cap closes every end its parent continues from.
        if (pChild->GetClassName() == "Cap")
        {
            EXPECT_EQ(pChild->m_pExtendParent->GetClampedInt(), 1);
        }
    }
    CGenerator* pSubDiv = Find("Old subdivision");
    ASSERT_NE(pSubDiv, nullptr);
    EXPECT_EQ(pSubDiv->GetClassName(), "Branch");
    // A spine and a subdivision both end as type "Branch"; the skin type 1 tells the second from
    // the first.
    EXPECT_EQ(pSubDiv->FindProperty("Skin:Type")->GetInt(), 1);
    EXPECT_TRUE(ChildTypes(pSubDiv).empty());

    bool bSpines = true;
    bool bLeaves = true;
    // All three older generators were selected, so none may be left. The same question has to be
    // answered with true again after the undo.
    EXPECT_FALSE(HasLegacyGenerators(&Model(), bSpines, bLeaves));
    // The messages and nodes come from a computation, so both checks below need a fresh one on the
    // upgraded graph.
    m_pKit->ComputeSynchronously();
    EXPECT_FALSE(AnyReports(105));
    EXPECT_GT(pLeaves->m_vecNodes.size(), 0u);

    // One step takes every change back.
    ASSERT_EQ(Document().GetUndoStack().size(), 1u);
    ASSERT_TRUE(Document().Undo());
    // Graph holds names, types and parents, so those are what this comparison covers; property
    // values are not part of it.
    EXPECT_EQ(Graph(), vecBefore);
    EXPECT_TRUE(HasLegacyGenerators(&Model(), bSpines, bLeaves));
}

TEST_F(LegacyGeneratorUpgradeTest, TheOptionsChooseTheLeafKindAndTheCapsAndFronds)
{
    // One choice of switches with the leaf type and the spine's children it must lead to. The
    // children are listed in the sorted order of ChildTypes.
    struct SCase
    {
            bool m_bCaps;
            bool m_bFronds;
            bool m_bIndividual;
            const char* m_szLeafType;
            std::vector<std::string> m_vecSpineChildren;
    };
    for (const SCase& sCase :
         {SCase{false, false, false, "BatchedLeaf", {}}, SCase{true, false, true, "Leaf Mesh", {"Cap"}},
          SCase{false, true, false, "BatchedLeaf", {"Frond"}}})
    {
        SCOPED_TRACE(sCase.m_szLeafType + std::string(sCase.m_bCaps ? " caps" : "") +
                     (sCase.m_bFronds ? " fronds" : ""));
        // Closing the step before and after the upgrade makes the Undo below take back exactly
        // this one upgrade.
        Document().CloseUndoStep();
        // Looked up anew in each pass, because the upgrade and its undo before it may have changed
        // which objects stand in the graph.
        SelectOnly({Find("Leaves"), Find("Old spine")});
        UpgradeLegacyGenerators(&Model(), sCase.m_bCaps, sCase.m_bFronds, true, sCase.m_bIndividual);
        EXPECT_EQ(Find("Leaves")->GetClassName(), sCase.m_szLeafType);
        EXPECT_EQ(ChildTypes(Find("Old spine")), sCase.m_vecSpineChildren);
        Document().CloseUndoStep();
        ASSERT_TRUE(Document().Undo());
        // The next case needs the older graph again, so the test stops here if the undo did not
        // bring it back.
        ASSERT_EQ(Find("Leaves")->GetClassName(), "Leaf");
    }

    // A spine that drew no caps gets none, even when asked.
    SetSwitch(Find("Old spine"), "Geometry Types:Cap", false);
    // The frond switch is still on, so with both kinds asked for only the frond generator appears.
    SelectOnly({Find("Old spine")});
    UpgradeLegacyGenerators(&Model(), true, true, true, true);
    EXPECT_EQ(ChildTypes(Find("Old spine")), std::vector<std::string>{"Frond"});
}

// Selects an older and a current generator together, then an older one with two parents, then
// nothing. Unchanged generators are compared by address, which also catches a replacement of the
// same name and type.
TEST_F(LegacyGeneratorUpgradeTest, OnlySelectedOlderGeneratorsChange)
{
    CGenerator* pTrunk = m_pKit->Trunk();
    SelectOnly({m_pSpine, pTrunk});
    UpgradeLegacyGenerators(&Model(), false, false, false, true);
    EXPECT_EQ(Find("Old spine")->GetClassName(), "Branch");
    EXPECT_EQ(Find("Leaves"), Leaves());
    EXPECT_EQ(Leaves()->GetClassName(), "Leaf");
    EXPECT_EQ(Find("Old subdivision"), m_pSubDiv);
    EXPECT_EQ(m_pSubDiv->GetClassName(), "SubDiv");
    // The trunk was selected too, but it is of a current type and must remain the very same
    // object.
    EXPECT_EQ(Find(pTrunk->GetName()), pTrunk);

    // Under two parents the new generator stands unlinked beside the old one, which stays and loses the selection.
    auto* pSecond = new CLink();
    // The link goes straight into the model's list. The subdivision keeps its link from the root
    // and so has two parents, which leaves no single place for a replacement.
    pSecond->SetSource(pTrunk);
    pSecond->SetTarget(m_pSubDiv);
    Model().m_vecLinks.push_back(pSecond);
    SelectOnly({m_pSubDiv});
    UpgradeLegacyGenerators(&Model(), false, false, false, true);
    // Taken from the end of the list, since Find returns the first match and the old generator is
    // still there.
    CGenerator* pBeside = Model().m_vecGenerators.back();
    EXPECT_EQ(pBeside->GetClassName(), "Branch");
    EXPECT_TRUE(pBeside->IsSelected());
    EXPECT_TRUE(Parents(pBeside).empty());
    EXPECT_EQ(Find("Old subdivision"), m_pSubDiv);
    EXPECT_FALSE(m_pSubDiv->IsSelected());
    EXPECT_EQ(Parents(m_pSubDiv).size(), 2u);

    // Nothing selected, or no model: nothing happens.
    Model().SelectAll(false);
    // Taken after the selection is cleared, so the graph compared includes the generator added
    // beside the old one.
    const std::vector<std::string> vecBefore = Graph();
    UpgradeLegacyGenerators(&Model(), true, true, true, true);
    UpgradeLegacyGenerators(nullptr, true, true, true, true);
    EXPECT_EQ(Graph(), vecBefore);
}

TEST_F(LegacyGeneratorUpgradeTest, AGeneratorWithoutItsReplacementTypeStaysWholeAndTheOthersGoOn)
{
    // The model lacks the leaf-mesh type: the leaves stay, with one warning naming them; the spine still goes.
    CNode* pLeafMesh = FindNodeTemplateByKey(Model(), "Leaf Mesh");
    ASSERT_NE(pLeafMesh, nullptr);
    auto& vecTemplates = Model().m_vecNodeTemplates;
    const auto itAt = std::find(vecTemplates.begin(), vecTemplates.end(), pLeafMesh);
    // The position is kept so that the type can go back to where it was. Only the pointer leaves
    // the list; the template itself is not deleted.
    const size_t nAt = static_cast<size_t>(itAt - vecTemplates.begin());
    vecTemplates.erase(itAt);
    // An upgrade that gave up halfway could have moved properties away already; an unchanged count
    // speaks against that.
    const size_t nLeafProperties = static_cast<size_t>(Leaves()->GetPropertyCount());
    SelectOnly({Leaves(), m_pSpine});

    UpgradeLegacyGenerators(&Model(), false, false, false, true);

    // Put back before the checks, so the model has its full list of types again whatever they
    // find.
    vecTemplates.insert(vecTemplates.begin() + static_cast<std::ptrdiff_t>(nAt), pLeafMesh);
    EXPECT_EQ(Find("Leaves"), Leaves());
    EXPECT_EQ(Leaves()->GetClassName(), "Leaf");
    EXPECT_EQ(static_cast<size_t>(Leaves()->GetPropertyCount()), nLeafProperties);
    EXPECT_EQ(Parents(Leaves()), std::vector<CGenerator*>{m_pKit->Branches()});
    EXPECT_EQ(Children(Leaves()), std::vector<CGenerator*>{m_pLeafChild});
    EXPECT_TRUE(Leaves()->IsSelected());
    EXPECT_EQ(Find("Old spine")->GetClassName(), "Branch");
    const std::string strPrinted = m_sysApp.GetPrintedText();
    // Equal first and last positions mean at most one warning. With none at all both are npos and
    // equal too, so the next check also asks for the text.
    EXPECT_EQ(strPrinted.find("<warning>"), strPrinted.rfind("<warning>"));
    EXPECT_NE(strPrinted.find("<warning>Generator [Leaves] was not upgraded"), std::string::npos) << strPrinted;
    // Nothing about the leaves was recorded for undo.
    for (const CRecordingSysApp::SUndoStep& step : m_sysApp.GetUndoSteps())
        EXPECT_NE(step.m_pObject, static_cast<OxaSandboxIcon*>(Leaves())) << step.m_strDescription;
}
} // namespace

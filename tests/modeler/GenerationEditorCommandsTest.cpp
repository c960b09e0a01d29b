// The generation editor's commands without a view: adding default generators, converting generators, names, the
// stored settings, randomizing under a running collision pass, and writing and adding generator templates.
#include "generation_editor/GenerationEditor.h"

#include "DecimalCommaLocale.h"
#include "EditorDocumentSysApp.h"
#include "ModelFileText.h"
#include "SampleTreeKit.h"
#include "TempFolder.h"
#include "document/TreeDocument.h"
#include "generators/Generator.h"
#include "generators/Link.h"
#include "model/CollisionThread.h"
#include "model/SceneFactories.h"
#include "model/TreeModel.h"
#include "nodes/StartNode/StartNode.h"
#include "nodes/core/Node.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaXMLInterface.h"
#include "oxacommon/SplineProperty.h"

#include <QAction>
#include <QFile>
#include <QSettings>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <clocale>
#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <string>
#include <thread>
#include <vector>

namespace
{
class GenerationEditorCommandsTest : public ::testing::Test
{
    protected:
        GenerationEditorCommandsTest()
        {
            QSettings::setDefaultFormat(QSettings::IniFormat);
            QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsFolder.Path());
            QSettings().clear();
            m_sysApp.NewDocument();
            m_pEditor = std::make_unique<CGenerationEditor>();
            m_pEditor->SetModel(&Model());
        }
        ~GenerationEditorCommandsTest() override
        {
            m_pEditor.reset();
            m_sysApp.CloseDocument();
            CGenerationEditor::s_bLandscape = false;
            CGenerationEditor::s_bAutoOrient = true;
            CGenerationEditor::s_bShowAllNames = true;
            CGenerationEditor::s_bCompact = false;
            QSettings::setDefaultFormat(QSettings::NativeFormat);
        }

        CTreeDocument& Document() { return m_sysApp.Document(); }
        CTreeModel& Model() { return Document().GetModel(); }
        CGenerationEditor& Editor() { return *m_pEditor; }
        CGenerator* Root() { return Model().m_vecGenerators.front(); }
        CGenerator* Add(const char* szType, const char* szName, CGenerator* pParent)
        {
            CGenerator* pGenerator = CreateGenerator(&Model(), Model().GetNodeTemplate(szType));
            EXPECT_NE(pGenerator, nullptr) << szType;
            pGenerator->SetName(szName);
            pGenerator->SetLevel(pParent != nullptr ? pParent->GetLevel() + 1 : 1);
            if (pParent != nullptr)
                LinkGenerators(&Model(), pParent, pGenerator);
            return pGenerator;
        }
        void SelectOnly(std::initializer_list<CGenerator*> generators)
        {
            Model().SelectAll(false);
            for (CGenerator* pGenerator : generators)
                pGenerator->SetSelected(true);
        }
        int TemplateIndex(const std::string& strType)
        {
            for (size_t i = 0; i < Model().m_vecNodeTemplates.size(); ++i)
                if (Model().m_vecNodeTemplates[i]->GetClassName() == strType)
                    return static_cast<int>(i);
            ADD_FAILURE() << strType;
            return -1;
        }
        // Runs a slot as a menu entry with the data does.
        void Trigger(void (CGenerationEditor::*pfnSlot)(), const QVariant& data)
        {
            QAction action;
            action.setData(data);
            QObject::connect(&action, &QAction::triggered, m_pEditor.get(), pfnSlot);
            action.trigger();
        }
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
        std::vector<std::string> UndoLabels() const
        {
            std::vector<std::string> vecLabels;
            for (const CRecordingSysApp::SUndoStep& step : m_sysApp.GetUndoSteps())
                vecLabels.push_back(step.m_strDescription + (step.m_bFlag ? " +" : ""));
            return vecLabels;
        }

        CTempFolder m_settingsFolder;
        CTempFolder m_folder;
        CEditorDocumentSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        std::unique_ptr<CGenerationEditor> m_pEditor;
};

TEST_F(GenerationEditorCommandsTest, OnlyTypesThatEndTheGraphCannotHaveChildren)
{
    std::vector<std::string> vecChildless;
    for (const CNode* pTemplate : Model().m_vecNodeTemplates)
        if (!pTemplate->CanHaveChildren())
            vecChildless.push_back(pTemplate->GetClassName());
    std::sort(vecChildless.begin(), vecChildless.end());
    EXPECT_EQ(vecChildless,
              (std::vector<std::string>{"Blank", "Cap", "Conversion-Tools", "Fin", "Knot", "Leaf", "Proxy"}));
    EXPECT_EQ(Model().m_vecNodeTemplates.size(), 24u);
}

TEST_F(GenerationEditorCommandsTest, AddDefaultWithoutSelectionStandsUnlinkedOnTheMouseLevel)
{
    const int nBranch = TemplateIndex("Branch");
    for (const auto& [nMouseLevel, nExpectedLevel] : std::vector<std::pair<int, int>>{{0, 1}, {-2, 1}, {3, 3}})
    {
        SCOPED_TRACE(nMouseLevel);
        Model().SelectAll(false);
        m_sysApp.Clear();
        Editor().m_nMouseLevel = nMouseLevel;
        const size_t nGenerators = Model().m_vecGenerators.size();
        const size_t nLinks = Model().m_vecLinks.size();
        Trigger(&CGenerationEditor::SlotAddDefault, nBranch);
        ASSERT_EQ(Model().m_vecGenerators.size(), nGenerators + 1);
        CGenerator* pNew = Model().m_vecGenerators.back();
        EXPECT_EQ(pNew->GetClassName(), "Branch");
        EXPECT_EQ(pNew->GetLevel(), nExpectedLevel);
        EXPECT_TRUE(pNew->IsSelected());
        EXPECT_FALSE(Root()->IsSelected());
        EXPECT_EQ(Model().m_vecLinks.size(), nLinks);
        EXPECT_EQ(Editor().m_nMouseLevel, nMouseLevel);
        EXPECT_EQ(UndoLabels(), std::vector<std::string>{"generator creation +"});
        EXPECT_TRUE(Model().m_bForcesChanged && Model().m_bResetBuffers);
    }
    // Three generators of one template, three names.
    EXPECT_NE(Model().m_vecGenerators[1]->GetName(), Model().m_vecGenerators[2]->GetName());
    EXPECT_NE(Model().m_vecGenerators[2]->GetName(), Model().m_vecGenerators[3]->GetName());
    EXPECT_NE(Model().m_vecGenerators[1]->GetName(), Model().m_vecGenerators[3]->GetName());
}

TEST_F(GenerationEditorCommandsTest, AddDefaultLinksBelowTheFirstSelectedGeneratorThatCanHaveChildren)
{
    CGenerator* pTrunk = Add("Branch", "Trunk", Root());
    CGenerator* pLeaves = Add("Leaf", "Leaves", pTrunk);
    CGenerator* pBranches = Add("Branch", "Branches", pTrunk);
    // The leaves come first in the list but cannot carry children.
    SelectOnly({pLeaves, pBranches});
    m_sysApp.Clear();
    Trigger(&CGenerationEditor::SlotAddDefault, TemplateIndex("Frond"));
    CGenerator* pNew = Model().m_vecGenerators.back();
    ASSERT_EQ(pNew->GetClassName(), "Frond");
    EXPECT_EQ(Parents(pNew), std::vector<CGenerator*>{pBranches});
    EXPECT_EQ(pNew->GetLevel(), 3);
    EXPECT_TRUE(pNew->m_bEverBeenLinked);
    EXPECT_TRUE(pBranches->m_bHasDescendants);
    EXPECT_TRUE(pNew->IsSelected());
    EXPECT_FALSE(pBranches->IsSelected() || pLeaves->IsSelected());
    EXPECT_EQ(UndoLabels(), (std::vector<std::string>{"generator creation +", "link creation +"}));
    ASSERT_EQ(Document().GetUndoStack().size(), 1u);
    EXPECT_EQ(CTreeDocument::GetNewestLabel(Document().GetUndoStack()), "multiple actions");

    // Only generators that end the graph selected: nothing is added, nothing recorded.
    CGenerator* pCaps = Add("Cap", "Caps", pTrunk);
    SelectOnly({pLeaves, pCaps});
    m_sysApp.Clear();
    const size_t nGenerators = Model().m_vecGenerators.size();
    Trigger(&CGenerationEditor::SlotAddDefault, TemplateIndex("Branch"));
    EXPECT_EQ(Model().m_vecGenerators.size(), nGenerators);
    EXPECT_TRUE(m_sysApp.GetUndoSteps().empty());
}

TEST_F(GenerationEditorCommandsTest, AddDefaultRefusesTemplateIndicesOutsideTheListAndOtherSenders)
{
    const size_t nGenerators = Model().m_vecGenerators.size();
    const int nCount = static_cast<int>(Model().m_vecNodeTemplates.size());
    for (int nIndex : {99, -1, nCount})
    {
        SCOPED_TRACE(nIndex);
        m_sysApp.Clear();
        Trigger(&CGenerationEditor::SlotAddDefault, nIndex);
        EXPECT_EQ(Model().m_vecGenerators.size(), nGenerators);
        EXPECT_EQ(m_sysApp.GetPrintedText(),
                  "<error>[INTERNAL ERROR - CTreeModel::GetNodeTemplate( )]Node template index out of range (" +
                      std::to_string(nIndex) + " not int [0, " + std::to_string(nCount) + "))");
        EXPECT_TRUE(m_sysApp.GetUndoSteps().empty());
    }
    EXPECT_EQ(Model().GetNodeTemplate(nCount - 1), Model().m_vecNodeTemplates.back());

    // Called directly, not from a menu entry, or from one without an index; and without a model.
    Editor().SlotAddDefault();
    Trigger(&CGenerationEditor::SlotAddDefault, QVariant());
    Editor().SetModel(nullptr);
    Trigger(&CGenerationEditor::SlotAddDefault, 0);
    EXPECT_EQ(Model().m_vecGenerators.size(), nGenerators);
}

TEST_F(GenerationEditorCommandsTest, ConvertKeepsPlaceChildrenValuesAndUndoesBackToTheOldGenerator)
{
    CGenerator* pTrunk = Add("Branch", "Trunk", Root());
    CGenerator* pOld = Add("Leaf", "Leaves", pTrunk);
    CGenerator* pChildA = Add("Branch", "Child A", pOld);
    CGenerator* pChildB = Add("Frond", "Child B", pOld);
    pOld->m_pSink->SetValue(0.25f);
    pOld->m_pClickPlace->SetInt(5);
    Editor().m_pHoverGenerator = pOld;
    Editor().m_pMessageGenerator = pOld;
    Editor().m_pDragCandidate = pOld;
    SelectOnly({pOld});
    Document().CloseUndoStep();
    m_sysApp.Clear();
    const size_t nGenerators = Model().m_vecGenerators.size();

    Editor().SlotConvertToLeafMesh();

    ASSERT_EQ(Model().m_vecGenerators.size(), nGenerators);
    CGenerator* pNew = Find("Leaves");
    ASSERT_NE(pNew, nullptr);
    EXPECT_EQ(pNew->GetClassName(), "Leaf Mesh");
    EXPECT_EQ(pNew->GetLevel(), 2);
    EXPECT_TRUE(pNew->IsSelected());
    EXPECT_EQ(Parents(pNew), std::vector<CGenerator*>{pTrunk});
    EXPECT_EQ(Children(pNew), (std::vector<CGenerator*>{pChildA, pChildB}));
    EXPECT_EQ(Parents(pChildA), std::vector<CGenerator*>{pNew});
    EXPECT_FLOAT_EQ(pNew->m_pSink->m_fValue, 0.25f);
    EXPECT_EQ(pNew->m_pClickPlace->GetInt(), 5);
    EXPECT_EQ(Editor().m_pHoverGenerator, nullptr);
    EXPECT_EQ(Editor().m_pMessageGenerator, nullptr);
    EXPECT_EQ(Editor().m_pDragCandidate, nullptr);
    EXPECT_TRUE(Model().m_bFullRecompute);
    for (const CLink* pLink : Model().m_vecLinks)
        EXPECT_TRUE(pLink->GetSource() != nullptr && pLink->GetTarget() != nullptr);
    EXPECT_EQ(UndoLabels(),
              (std::vector<std::string>{"generator conversion", "generator conversion", "generator conversion",
                                        "generator conversion", "generator conversion +", "generator conversion +",
                                        "generator conversion +", "generator conversion", "generator conversion +"}));

    // One step takes the old generator back with all its links.
    ASSERT_EQ(Document().GetUndoStack().size(), 1u);
    ASSERT_TRUE(Document().Undo());
    CGenerator* pBack = Find("Leaves");
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->GetClassName(), "Leaf");
    EXPECT_EQ(Model().m_vecGenerators.size(), nGenerators);
    EXPECT_EQ(Parents(pBack), std::vector<CGenerator*>{pTrunk});
    const std::vector<CGenerator*> vecChildren = Children(pBack);
    EXPECT_EQ(vecChildren.size(), 2u);
    EXPECT_EQ(Parents(Find("Child A")), std::vector<CGenerator*>{pBack});
    EXPECT_EQ(Parents(Find("Child B")), std::vector<CGenerator*>{pBack});
}

TEST_F(GenerationEditorCommandsTest, ConvertWithoutOneParentOrChildCapableTypeOrTemplate)
{
    CGenerator* pTrunk = Add("Branch", "Trunk", Root());
    CGenerator* pOther = Add("Branch", "Other", Root());
    CGenerator* pShared = Add("Leaf", "Batched leaves", pTrunk);
    auto* pSecond = new CLink();
    pSecond->SetSource(pOther);
    pSecond->SetTarget(pShared);
    Model().m_vecLinks.push_back(pSecond);
    const size_t nLinks = Model().m_vecLinks.size();

    // Two parents: the old generator and its links stay, the new one stands unlinked; "Batched" is not carried.
    Editor().ConvertGenerator(pShared, "BatchedLeaf");
    CGenerator* pNew = Model().m_vecGenerators.back();
    EXPECT_EQ(pNew->GetClassName(), "BatchedLeaf");
    EXPECT_NE(pNew->GetName(), "Batched leaves");
    EXPECT_EQ(Find("Batched leaves"), pShared);
    EXPECT_EQ(Model().m_vecLinks.size(), nLinks);
    EXPECT_TRUE(Parents(pNew).empty());
    EXPECT_EQ(Parents(pShared).size(), 2u);

    // A new type that ends the graph: the children are left without a parent.
    CGenerator* pHost = Add("Branch", "Host", pTrunk);
    CGenerator* pTwig = Add("Branch", "Twig", pHost);
    Editor().ConvertGenerator(pHost, "Cap");
    CGenerator* pCap = Find("Host");
    ASSERT_NE(pCap, nullptr);
    EXPECT_EQ(pCap->GetClassName(), "Cap");
    EXPECT_EQ(Parents(pCap), std::vector<CGenerator*>{pTrunk});
    EXPECT_TRUE(Parents(pTwig).empty());
    EXPECT_TRUE(Children(pCap).empty());

    // No such type: only the first undo record, nothing else changes.
    m_sysApp.Clear();
    const size_t nGenerators = Model().m_vecGenerators.size();
    Editor().ConvertGenerator(pTrunk, "No Such Type");
    Editor().ConvertGenerator(nullptr, "Leaf Mesh");
    EXPECT_EQ(Model().m_vecGenerators.size(), nGenerators);
    EXPECT_EQ(UndoLabels(), std::vector<std::string>{"generator conversion"});
    EXPECT_EQ(Find("Trunk"), pTrunk);
}

TEST_F(GenerationEditorCommandsTest, UniqueNamesLeaveTheSharedNameOnTheLast)
{
    CGenerator* pFirst = Add("Branch", "Limb", Root());
    CGenerator* pSecond = Add("Branch", "Limb", Root());
    CGenerator* pThird = Add("Branch", "Limb", Root());
    m_sysApp.Clear();
    Editor().SlotUniqueNames();
    EXPECT_EQ(pThird->GetName(), "Limb");
    EXPECT_EQ(pFirst->GetName(), "Limb 2");
    EXPECT_EQ(pSecond->GetName(), "Limb 3");
    EXPECT_TRUE(m_sysApp.GetUndoSteps().empty());
}

TEST_F(GenerationEditorCommandsTest, SettingsCommandsStoreTheirKeysAtOnce)
{
    struct SCase
    {
            void (CGenerationEditor::*pfnSlot)();
            QVariant data;
            const char* szKey;
            QVariant expected;
    };
    const std::vector<SCase> vecCases = {
        {&CGenerationEditor::SlotCompact, {}, "preferences/gen_ed_compact", true},
        {&CGenerationEditor::SlotStandard, {}, "preferences/gen_ed_compact", false},
        {&CGenerationEditor::SlotTimes, 1, "preferences/gen_ed_times", 1},
        {&CGenerationEditor::SlotTimes, 3, "preferences/gen_ed_times", 3},
        {&CGenerationEditor::SlotShowSelectedNames, {}, "preferences/gen_ed_show_all_names", false},
        {&CGenerationEditor::SlotShowAllNames, {}, "preferences/gen_ed_show_all_names", true},
        {&CGenerationEditor::SlotOrganize, 1, "preferences/gen_ed_landscape", true},
        {&CGenerationEditor::SlotOrganize, 1, "preferences/gen_ed_auto_orient", false},
        {&CGenerationEditor::SlotOrganize, 0, "preferences/gen_ed_landscape", false},
        {&CGenerationEditor::SlotOrganize, 2, "preferences/gen_ed_auto_orient", true},
        {&CGenerationEditor::SlotOrganize, 2, "preferences/gen_ed_landscape", false},
    };
    for (const SCase& sCase : vecCases)
    {
        SCOPED_TRACE(std::string(sCase.szKey) + " " + sCase.data.toString().toStdString());
        Trigger(sCase.pfnSlot, sCase.data);
        // On disk already, as the next start would read it.
        const QString strKey = QString(sCase.szKey).section('/', 1);
        const QByteArray aStored = CTempFolder::ReadFile(QSettings().fileName());
        EXPECT_TRUE(aStored.contains(("\n" + strKey + "=" + sCase.expected.toString() + "\n").toUtf8()))
            << aStored.toStdString();
    }
    EXPECT_EQ(Editor().m_nTimes, 3);
    EXPECT_TRUE(CGenerationEditor::s_bAutoOrient);
    EXPECT_FALSE(CGenerationEditor::s_bCompact);

    // An unknown orientation changes nothing but still writes both keys.
    CGenerationEditor::s_bLandscape = true;
    QSettings().clear();
    Trigger(&CGenerationEditor::SlotOrganize, 7);
    EXPECT_TRUE(CGenerationEditor::s_bLandscape);
    EXPECT_TRUE(CGenerationEditor::s_bAutoOrient);
    EXPECT_TRUE(QSettings().value("preferences/gen_ed_landscape").toBool());
    EXPECT_TRUE(QSettings().value("preferences/gen_ed_auto_orient").toBool());
    // The next editor starts from what was stored.
    CGenerationEditor::s_bCompact = false;
    Trigger(&CGenerationEditor::SlotCompact, {});
    CGenerationEditor::s_bCompact = false;
    const CGenerationEditor next;
    EXPECT_TRUE(CGenerationEditor::s_bCompact);
}

TEST_F(GenerationEditorCommandsTest, RandomizeJoinsTheRunningCollisionPassBeforeTheSeedsChange)
{
    CGenerator* pTrunk = Add("Branch", "Trunk", Root());
    ASSERT_NE(pTrunk->m_pGenerationSeed, nullptr);
    const int nOldSeed = pTrunk->m_pGenerationSeed->GetInt();
    std::atomic<bool> bStarted{false};
    std::atomic<int> nSeedAtExit{-1};
    Model().GetCollisionThread().SetPass([&](CTreeModel& model) {
        bStarted = true;
        while (!model.m_bAbortCollision)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // Let a GUI thread that does not wait run ahead, so that a missing join shows.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        nSeedAtExit = static_cast<int>(pTrunk->m_pGenerationSeed->GetValueWord());
    });
    Model().StartCollisionThread();
    while (!bStarted)
        std::this_thread::yield();
    // The selected root alone is no selection: every generator takes new seeds.
    SelectOnly({Root()});
    Document().CloseUndoStep();
    m_sysApp.Clear();

    Editor().SlotRandomize();

    EXPECT_FALSE(Model().GetCollisionThread().isRunning());
    EXPECT_EQ(nSeedAtExit.load(), nOldSeed);
    EXPECT_NE(pTrunk->m_pGenerationSeed->GetInt(), nOldSeed);
    ASSERT_EQ(Document().GetUndoStack().size(), 1u);
    EXPECT_EQ(CTreeDocument::GetNewestLabel(Document().GetUndoStack()), "randomize");
    Model().GetCollisionThread().SetPass({});

    // A selected generator besides the root: only the selection.
    CGenerator* pOther = Add("Branch", "Other", Root());
    const int nOtherSeed = pOther->m_pGenerationSeed->GetInt();
    SelectOnly({Root(), pTrunk});
    m_sysApp.Clear();
    Editor().SlotRandomize();
    EXPECT_EQ(pOther->m_pGenerationSeed->GetInt(), nOtherSeed);
    std::vector<CGenerator*> vecRecorded; // the root's node is recorded as well
    for (const CRecordingSysApp::SUndoStep& step : m_sysApp.GetUndoSteps())
        if (auto* pGenerator = dynamic_cast<CGenerator*>(step.m_pObject))
            vecRecorded.push_back(pGenerator);
    EXPECT_EQ(vecRecorded, (std::vector<CGenerator*>{Root(), pTrunk}));
}

TEST_F(GenerationEditorCommandsTest, RevertRestoresTheSavedStateOfTheSelectedOrOfAllGenerators)
{
    CGenerator* pTrunk = Add("Branch", "Trunk", Root());
    CGenerator* pLimbs = Add("Branch", "Limbs", pTrunk);
    pTrunk->m_pSink->SetValue(0.5f);
    pLimbs->m_pSink->SetValue(0.5f);
    ASSERT_TRUE(Document().SaveModelFile(m_folder.FilePathUtf8("tree.gvm")));
    pTrunk->m_pSink->SetValue(0.75f);
    pLimbs->m_pSink->SetValue(0.75f);

    SelectOnly({pLimbs});
    m_sysApp.Clear();
    Editor().RevertSelected();
    EXPECT_FLOAT_EQ(pLimbs->m_pSink->m_fValue, 0.5f);
    EXPECT_FLOAT_EQ(pTrunk->m_pSink->m_fValue, 0.75f);
    EXPECT_EQ(UndoLabels(), std::vector<std::string>{"revert"});

    m_sysApp.Clear();
    Editor().RevertAll();
    EXPECT_FLOAT_EQ(pTrunk->m_pSink->m_fValue, 0.5f);
    EXPECT_EQ(UndoLabels().size(), Model().m_vecGenerators.size());

    // Without a model nothing is reverted.
    pTrunk->m_pSink->SetValue(0.75f);
    Editor().SetModel(nullptr);
    Editor().RevertAll();
    EXPECT_FLOAT_EQ(pTrunk->m_pSink->m_fValue, 0.75f);
}

TEST_F(GenerationEditorCommandsTest, HandDrawnCommandsActOnTheSelectedHandDrawnGenerators)
{
    CGenerator* pDrawn = Add("Branch", "Drawn", Root());
    CGenerator* pGrown = Add("Branch", "Grown", Root());
    CGenerator* pOther = Add("Branch", "Other drawn", Root());
    for (CGenerator* pGenerator : {pDrawn, pGrown, pOther})
    {
        CNode* pNode = pGenerator->m_pTemplateNode->CreateNew();
        Model().m_pRootNode->AddChild(pNode);
        pNode->SetGenerator(pGenerator);
        pGenerator->AddNode(pNode);
    }
    pDrawn->m_bHandDrawn = true;
    pOther->m_bHandDrawn = true;
    SelectOnly({pDrawn, pGrown});
    m_sysApp.Clear();

    Editor().SlotClearHandDrawn();
    EXPECT_TRUE(pDrawn->m_vecNodes.empty());
    EXPECT_EQ(pGrown->m_vecNodes.size(), 1u);
    EXPECT_EQ(pOther->m_vecNodes.size(), 1u);
    EXPECT_TRUE(m_sysApp.GetUndoSteps().empty());
    EXPECT_GE(m_sysApp.GetRedrawAllCount(), 1);

    // The target flag: only the selected hand-drawn generator takes it, the only one among its siblings.
    pOther->m_bHandDrawnTarget = true;
    Editor().SlotTarget();
    EXPECT_TRUE(pDrawn->m_bHandDrawnTarget);
    EXPECT_FALSE(pGrown->m_bHandDrawnTarget);
    EXPECT_FALSE(pOther->m_bHandDrawnTarget);
    Editor().SlotTarget();
    EXPECT_FALSE(pDrawn->m_bHandDrawnTarget);
}

TEST_F(GenerationEditorCommandsTest, ConvertToHandDrawnTakesOnlyTheSelectedGenerators)
{
    CSampleTreeKit tree({"drawn", 4, 0, 0}, Model());
    ASSERT_TRUE(tree.GetErrors().empty());
    tree.ComputeSynchronously();
    CGenerator* pBranches = tree.Branches();
    CGenerator* pTrunk = tree.Trunk();
    ASSERT_FALSE(pBranches->m_vecNodes.empty());
    SelectOnly({pBranches});
    m_sysApp.Clear();
    Editor().SlotConvertToHandDrawn();
    EXPECT_TRUE(pBranches->m_bHandDrawn);
    EXPECT_TRUE(pBranches->m_bHandDrawnTarget);
    EXPECT_FALSE(pTrunk->m_bHandDrawn);
    EXPECT_GE(m_sysApp.GetRedrawAllCount(), 1);
    EXPECT_FALSE(m_sysApp.GetUndoSteps().empty());
}

class GenerationEditorTemplatesTest : public GenerationEditorCommandsTest
{
    protected:
        // Root -> A (1) -> B (2) -> C (3) -> D (4), and a leaf E below D.
        void MakeChain()
        {
            m_pA = Add("Branch", "A", Root());
            m_pB = Add("Branch", "B", m_pA);
            m_pC = Add("Branch", "C", m_pB);
            m_pD = Add("Branch", "D", m_pC);
            m_pE = Add("Leaf", "E", m_pD);
        }
        pugi::xml_node LoadSaved(pugi::xml_document& document, const std::string& strPath)
        {
            EXPECT_TRUE(document.load_string(ReadModelFileText(strPath).c_str()));
            return document.document_element();
        }
        static std::vector<std::string> SavedNames(pugi::xml_node root)
        {
            std::vector<std::string> vecNames;
            for (pugi::xml_node generator : root.child("Generators").children("Generator"))
                vecNames.push_back(std::string(generator.child_value("Name")) + "@" +
                                   generator.attribute("Level").value());
            return vecNames;
        }
        static size_t SavedLinks(pugi::xml_node root)
        {
            return static_cast<size_t>(std::distance(root.child("Links").children("Link").begin(),
                                                     root.child("Links").children("Link").end()));
        }

        CGenerator* m_pA = nullptr;
        CGenerator* m_pB = nullptr;
        CGenerator* m_pC = nullptr;
        CGenerator* m_pD = nullptr;
        CGenerator* m_pE = nullptr;
};

TEST_F(GenerationEditorTemplatesTest, SavedTemplateStartsAtLevelOneWithOnlyInnerLinksAndLoadsBack)
{
    MakeChain();
    SelectOnly({m_pC, m_pD});
    m_sysApp.m_strFileAnswer = m_folder.FilePathUtf8("pair.gvt");
    Editor().SlotSaveAsTemplate();
    EXPECT_EQ(m_sysApp.m_vecFileQuestions,
              std::vector<std::string>{"Save Template|Templates (*.gvt);;All files (*.*)"});
    EXPECT_EQ(m_sysApp.GetPrintedText(), "");
    EXPECT_FALSE(Document().IsSerializing());
    EXPECT_EQ(Document().GetSaveFolder(), "");

    const QByteArray aBytes = CTempFolder::ReadFile(QString::fromStdString(m_sysApp.m_strFileAnswer));
    ASSERT_GE(aBytes.size(), 2);
    EXPECT_EQ(static_cast<unsigned char>(aBytes[0]), 0x1f); // gzip
    EXPECT_EQ(static_cast<unsigned char>(aBytes[1]), 0x8b);
    pugi::xml_document document;
    const pugi::xml_node root = LoadSaved(document, m_sysApp.m_strFileAnswer);
    EXPECT_EQ(SavedNames(root), (std::vector<std::string>{"C@1", "D@2"}));
    EXPECT_EQ(SavedLinks(root), 1u); // C -> D; not B -> C, not D -> E

    // Added to another tree with nothing selected: below its root, levels 1 and 2, linked.
    m_pEditor->SetModel(nullptr);
    m_sysApp.NewDocument();
    m_pEditor->SetModel(&Model());
    Model().SelectAll(false);
    Editor().AddTemplateFile(m_sysApp.m_strFileAnswer);
    CGenerator* pC = Find("C");
    CGenerator* pD = Find("D");
    ASSERT_TRUE(pC != nullptr && pD != nullptr);
    EXPECT_EQ(Parents(pC), std::vector<CGenerator*>{Root()});
    EXPECT_EQ(Parents(pD), std::vector<CGenerator*>{pC});
    EXPECT_EQ(pC->GetLevel(), 1);
    EXPECT_EQ(pD->GetLevel(), 2);
    EXPECT_TRUE(Model().m_abDrawRefresh[0]);

    // From the file dialog, a lower-case "gvt" goes to the template reader.
    m_sysApp.m_vecFileQuestions.clear();
    Editor().SlotAddTemplateFromFile();
    EXPECT_EQ(m_sysApp.m_vecFileQuestions,
              std::vector<std::string>{"Open Template|Templates (*.gvt);;All files (*.*)"});
    EXPECT_NE(Find("C 2"), nullptr);
    EXPECT_EQ(Model().m_vecGenerators.size(), 5u);

    // A template menu entry names its file in its data.
    Trigger(&CGenerationEditor::SlotAddTemplate, QString::fromStdString(m_sysApp.m_strFileAnswer));
    EXPECT_EQ(Model().m_vecGenerators.size(), 7u);
    Editor().SlotAddTemplate();
    EXPECT_EQ(Model().m_vecGenerators.size(), 7u);
}

TEST_F(GenerationEditorTemplatesTest, OnlyTheRootSelectedStillWritesAnEmptyTemplate)
{
    MakeChain();
    SelectOnly({Root()});
    m_sysApp.m_strFileAnswer = m_folder.FilePathUtf8("empty.gvt");
    Editor().SlotSaveAsTemplate();
    pugi::xml_document document;
    const pugi::xml_node root = LoadSaved(document, m_sysApp.m_strFileAnswer);
    EXPECT_STREQ(root.name(), CTreeDocument::c_szRootElement);
    EXPECT_TRUE(SavedNames(root).empty());
    EXPECT_EQ(SavedLinks(root), 0u);

    // A cancelled dialog writes nothing; without a document there is no dialog at all.
    m_sysApp.m_strFileAnswer.clear();
    Editor().SlotSaveAsTemplate();
    m_pEditor->SetModel(nullptr);
    m_sysApp.CloseDocument();
    m_sysApp.m_vecFileQuestions.clear();
    m_sysApp.m_strFileAnswer = m_folder.FilePathUtf8("none.gvt");
    Editor().SlotSaveAsTemplate();
    Editor().SlotAddTemplateFromFile();
    Editor().AddTemplateFile(m_folder.FilePathUtf8("empty.gvt"));
    EXPECT_TRUE(m_sysApp.m_vecFileQuestions.empty());
    EXPECT_FALSE(QFile::exists(m_folder.FilePath("none.gvt")));
    m_sysApp.NewDocument();
}

bool FailEveryTemplateBlock(size_t)
{
    return false;
}

TEST_F(GenerationEditorTemplatesTest, BusySerializerAndFailedWritesKeepTheOldTemplate)
{
    MakeChain();
    SelectOnly({m_pA});
    const QString strPath = m_folder.WriteFile("kept.gvt", "old template");
    m_sysApp.m_strFileAnswer = strPath.toStdString();

    Document().SetSerializing(true);
    Editor().SlotSaveAsTemplate();
    EXPECT_EQ(m_sysApp.GetPrintedText(), "<error>Serializer should not be used during another serialization.\n"
                                         "<alert>There was an error saving to the file [" +
                                             m_sysApp.m_strFileAnswer + "]\n");
    EXPECT_TRUE(Document().IsSerializing()); // the other writer still owns it
    Document().SetSerializing(false);
    EXPECT_EQ(CTempFolder::ReadFile(strPath), "old template");

    m_sysApp.Clear();
    const auto pfnPrevious = OxaMasterXMLInterface::SetWriteBlockHook(&FailEveryTemplateBlock);
    Editor().SlotSaveAsTemplate();
    OxaMasterXMLInterface::SetWriteBlockHook(pfnPrevious);
    EXPECT_EQ(m_sysApp.GetPrintedText(),
              "<alert>There was an error saving to the file [" + m_sysApp.m_strFileAnswer + "]\n");
    EXPECT_EQ(CTempFolder::ReadFile(strPath), "old template");
    EXPECT_FALSE(Document().IsSerializing());
    EXPECT_EQ(Document().GetSaveFolder(), "");
}

TEST_F(GenerationEditorTemplatesTest, CommaLocaleStaysAndNumbersAreWrittenWithPoints)
{
    MakeChain();
    m_pC->m_pSink->SetValue(0.25f);
    SelectOnly({m_pC});
    m_sysApp.m_strFileAnswer = m_folder.FilePathUtf8("point.gvt");
    CDecimalCommaLocale comma;
    if (!comma.IsActive())
        GTEST_SKIP() << "no locale with a decimal comma on this machine";
    const std::string strBefore = std::setlocale(LC_NUMERIC, nullptr);
    Editor().SlotSaveAsTemplate();
    EXPECT_EQ(std::setlocale(LC_NUMERIC, nullptr), strBefore);
    const std::string strText = ReadModelFileText(m_sysApp.m_strFileAnswer);
    EXPECT_NE(strText.find("0.25"), std::string::npos);
    EXPECT_EQ(strText.find("0,25"), std::string::npos);
}
} // namespace

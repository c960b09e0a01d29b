// Undo steps of whole objects, their memory bound and damaged records, the clipboard, import, revert and the
// preview, engine-form and zip parts of saving.
#include "GeneratorGroupSysApp.h"
#include "ModelFileText.h"
#include "ModelFolderSysApp.h"
#include "SampleTreeKit.h"
#include "TempFolder.h"
#include "assets/Assets.h"
#include "document/TreeDocument.h"
#include "document/UndoRecord.h"
#include "document/ZipFolder.h"
#include "forces/ForceObject.h"
#include "forces/GeoCapture.h"
#include "generators/Generator.h"
#include "generators/Link.h"
#include "model/SceneFactories.h"
#include "nodes/BranchNode/BranchPropertyIndex.h"
#include "nodes/StartNode/StartNode.h"
#include "nodes/core/NodeEdit.h"
#include "nodes/core/NodeEditData.h"
#include "nodes/core/NodeManipulator.h"
#include "nodes/core/NodePropertyValue.h"
#include "oxacommon/OxaMultiProperty.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaXMLInterface.h"
#include "oxacommon/SplineProperty.h"
#include "render/Light.h"
#include "tables/CoreTables.h"
#include "wind/Fan.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <pugixml.hpp>

namespace
{

// A document whose view paints: the manipulator tells the snapshots which maps a stroke changes.
class CPaintingDocument : public CTreeDocument
{
    public:
        // The getter hands out the member itself, so a test that sets paint mode, operation or the
        // painting flag on m_cManipulator changes what the document reads at its next snapshot.
        CNodeManipulator* GetNodeManipulator() override { return &m_cManipulator; }
        CNodeManipulator m_cManipulator;
};

// The application's undo services reach the active document, as the main window's do.
class CUndoSysApp : public CModelFolderSysApp
{
    public:
        // The qualified call goes straight to the OxaSysApp implementation and passes by whatever
        // CModelFolderSysApp, the class in between, has for this service.
        void SaveUndoState(OxaSandboxIcon* pObject, const char* szDescription, bool bFlag) override
        {
            OxaSysApp::SaveUndoState(pObject, szDescription, bFlag);
        }
        // Curve and UV-patch columns of list entries are made as the application makes them.
        OxaProperty* CreateProperty(int nType, OxaPropertyContainer* pOwner, const std::string& strName,
                                    bool bSaved) override
        {
            // A second application object serves purely as the factory here; the column it returns
            // still belongs to the pOwner passed in by the caller.
            return m_cListColumns.CreateProperty(nType, pOwner, strName, bSaved);
        }
        // Both getters lend a raw pointer that is good until m_pDocument is reset or replaced.
        // They return null before SetUp and after TearDown.
        CTreeDocument* GetActiveTreeDocument() override { return m_pDocument.get(); }
        OxaDisplaySystem* GetActiveDisplaySystem() override { return m_pDocument.get(); }
        // The document lives in the application object so that the two getters can find it. Tests
        // that assign a new one build it before the old one is destroyed, so during its
        // construction the getters still return the old document.
        std::unique_ptr<CPaintingDocument> m_pDocument;
        CGeneratorGroupSysApp m_cListColumns;
};

// Holds one application, its document and an optional sample tree. Most tests follow one order:
// snapshot the object, change it, close the step, undo or redo, then compare. The snapshot must
// come first, because it holds the state that undo goes back to.
class TreeDocumentUndoTest : public ::testing::Test
{
    protected:
        // The document is made here and not in a member initializer, so m_sysApp and m_scope are
        // complete before its constructor runs.
        void SetUp() override { m_sysApp.m_pDocument = std::make_unique<CPaintingDocument>(); }
        void TearDown() override
        {
            // The kit was built over the document's model, so it has to go before the document
            // does. Tests that swap the document halfway reset the kit first for the same reason.
            m_pKit.reset();
            m_sysApp.m_pDocument.reset();
        }

        // Looks the document up at each call, so it follows a swap. A reference kept from an
        // earlier call does not, and neither does one to its model.
        CPaintingDocument& Document() { return *m_sysApp.m_pDocument; }
        CTreeModel& Model() { return Document().GetModel(); }
        // The "twigs" tree (root, trunk, branches, twigs) in the document's model.
        void MakeTree()
        {
            // Passing Model() makes the kit build into the document's own model, so that undo,
            // saving and pasting act on the sample tree.
            m_pKit = std::make_unique<CSampleTreeKit>(SSampleTreeRecipe::Twigs(), Model());
            ASSERT_TRUE(m_pKit->GetErrors().empty());
        }
        // The object as the model file writes it.
        std::string ObjectText(OxaPropertyContainer* pObject)
        {
            // A fresh XML document for each call makes two texts comparable as whole strings.
            // Equality covers what the file form writes and no more, which is why the variance
            // test also reads m_fVariance directly.
            OxaMasterXMLInterface xml;
            xml.NewDocument("Objects", "");
            EXPECT_TRUE(Document().SerializeObjects(pObject, xml, 0, false));
            return xml.SaveToString();
        }
        // Returns the first generator of that name, or null. Names need not be unique, since a
        // pasted generator keeps the name of its original, so tests that care about identity
        // compare GUIDs instead.
        CGenerator* FindGenerator(const std::string& strName)
        {
            for (CGenerator* pGenerator : Model().m_vecGenerators)
                if (pGenerator->GetName() == strName)
                    return pGenerator;
            return nullptr;
        }
        // Returns the first link that ends in the generator, or null when nothing leads into it.
        // Its source is the generator's parent in the tree.
        CLink* LinkInto(const CGenerator* pTarget)
        {
            for (CLink* pLink : Model().m_vecLinks)
                if (pLink->GetTarget() == pTarget)
                    return pLink;
            return nullptr;
        }
        // Nodes flagged as deleted may still sit in a generator's vector, so the sizes of the
        // vectors would count too many; the flag is tested for each node.
        size_t CountNodes()
        {
            size_t nCount = 0;
            for (const CGenerator* pGenerator : Model().m_vecGenerators)
                for (const CNode* pNode : pGenerator->m_vecNodes)
                    nCount += pNode->TestState(CNode::c_uiStateDeleted) ? 0 : 1;
            return nCount;
        }
        // Counts the printed messages that contain the text, not its occurrences: a message
        // holding it twice adds 1.
        int CountPrints(const std::string& strPart) const
        {
            int nCount = 0;
            for (const std::string& strPrint : m_sysApp.GetPrints())
                nCount += strPrint.find(strPart) != std::string::npos ? 1 : 0;
            return nCount;
        }
        // Goes through a real file save and reads the file back. Each call writes to the same
        // path, so the returned string, not the file, is what a test keeps for a later comparison.
        std::string SavedText()
        {
            const std::string strPath = m_folder.FilePathUtf8("state.gvm");
            EXPECT_TRUE(Document().SaveModelFile(strPath));
            return ReadModelFileText(strPath);
        }

        // The order of these members matters: m_scope is initialized from m_sysApp and, as members
        // are destroyed in reverse, ends before it.
        CUndoSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CTempFolder m_folder;
        // Null in tests that do not call MakeTree, so its accessors may be used only after that
        // call.
        std::unique_ptr<CSampleTreeKit> m_pKit;
};

} // namespace

TEST_F(TreeDocumentUndoTest, RecordsOfOneActionUndoAsOneStepAndRedo)
{
    MakeTree();
    CTreeDocument& document = Document();
    std::vector<CGenerator*> vecEdited = {m_pKit->Trunk(), m_pKit->Branches(), m_pKit->Twigs()};
    std::vector<std::string> vecBefore, vecAfter;
    for (CGenerator* pGenerator : vecEdited)
    {
        vecBefore.push_back(ObjectText(pGenerator));
        // Called once per generator with no CloseUndoStep in between, so the three records gather
        // in one step.
        g_pSysApp->SaveUndoState(pGenerator, "property change", false);
        ASSERT_TRUE(m_pKit->Set(pGenerator, "Generation:Frequency", 7.0f));
        vecAfter.push_back(ObjectText(pGenerator));
        // Makes sure the edit shows in the text; otherwise the comparisons after undo and redo
        // would hold even if neither did anything.
        EXPECT_NE(vecAfter.back(), vecBefore.back());
    }
    // Ends the step. A snapshot taken from here on starts a new one.
    document.CloseUndoStep();
    ASSERT_EQ(document.GetUndoStack().size(), 1u);
    EXPECT_EQ(CTreeDocument::GetNewestLabel(document.GetUndoStack()), "property change");

    // The edits above may have raised the flag already, so it is cleared to show that Undo raises
    // it by itself.
    Model().m_bRecomputePending = false;
    ASSERT_TRUE(document.Undo());
    EXPECT_TRUE(Model().m_bRecomputePending); // the tree computes again from the restored state
    // The pointers gathered before the edit are used again here: undoing a property change has to
    // restore the existing objects, not put new ones in their place.
    for (size_t i = 0; i < vecEdited.size(); ++i)
        EXPECT_EQ(ObjectText(vecEdited[i]), vecBefore[i]) << i;
    // The restored objects' asset choices follow the library again, the generators' and the tree's own.
    for (const int nKind : {CAssets::eAssetMaterial, CAssets::eAssetMesh, CAssets::eAssetRoughness})
    {
        EXPECT_TRUE(Model().m_asAssetRefreshes[nKind].m_bGenerators) << nKind;
        EXPECT_TRUE(Model().m_asAssetRefreshes[nKind].m_bRoot) << nKind;
    }
    EXPECT_TRUE(document.GetUndoStack().empty());
    EXPECT_EQ(CTreeDocument::GetNewestLabel(document.GetRedoStack()), "property change");
    ASSERT_TRUE(document.Redo());
    for (size_t i = 0; i < vecEdited.size(); ++i)
        EXPECT_EQ(ObjectText(vecEdited[i]), vecAfter[i]) << i;

    // Records of different labels name their step "multiple actions"; a new step drops what could be redone.
    ASSERT_TRUE(document.Undo());
    // Confirms there is a step to lose, so that the check for an empty redo stack further down
    // means something.
    ASSERT_EQ(document.GetRedoStack().size(), 1u);
    CForceObject* pForce = CreateForceObject(&Model(), 0);
    // The last argument marks an addition: undoing such a record deletes the object, while the
    // record with false below holds a state to put back.
    document.PushUndoSnapshot(pForce, "new force", true);
    document.PushUndoSnapshot(LinkInto(m_pKit->Twigs()), "link creation", false);
    EXPECT_EQ(CTreeDocument::GetNewestLabel(document.GetUndoStack()), "multiple actions");
    EXPECT_TRUE(document.GetRedoStack().empty());
    // Undoing the addition deletes the force; redoing brings it back with its identity.
    const SGuid guidForce = pForce->GetGuid();
    // The GUID was copied beforehand because this call deletes the force and pForce must not be
    // read afterwards. The redone force is a new object, recognised by that GUID.
    ASSERT_TRUE(document.Undo());
    EXPECT_TRUE(Model().m_vecForces.empty());
    ASSERT_TRUE(document.Redo());
    ASSERT_EQ(Model().m_vecForces.size(), 1u);
    EXPECT_EQ(Model().m_vecForces[0]->GetGuid(), guidForce);
}

// The variance commands write the variance of every curve, also of one without a variance part, whose variance
// the file does not keep: the undo record holds it all the same, and the saved file keeps its form.
TEST_F(TreeDocumentUndoTest, UndoGivesBackTheVarianceOfACurveWithoutAVariancePart)
{
    MakeTree();
    const std::string strName = m_pKit->Branches()->GetName();
    // Looks up generator and curve anew at each call, so no pointer is carried across an undo. The
    // result is null when the generator or property is missing or the property is not a curve.
    const auto curve = [this, &strName](const char* szCurve) {
        CGenerator* pGenerator = FindGenerator(strName);
        return pGenerator != nullptr ? dynamic_cast<CSplineProperty*>(pGenerator->FindProperty(szCurve)) : nullptr;
    };
    constexpr const char* c_szWeight = "Generation:Shared:Knockout:Proximity:Weight";
    constexpr const char* c_szFirst = "Generation:First";
    ASSERT_NE(curve(c_szWeight), nullptr);
    ASSERT_NE(curve(c_szFirst), nullptr);
    // The test rests on this contrast: one curve lacks the variance part and the other has it. If
    // the sample tree changed here, the checks below would no longer cover both forms.
    ASSERT_FALSE(curve(c_szWeight)->HasOption(CSplineProperty::eOptionHasVariance));
    ASSERT_TRUE(curve(c_szFirst)->HasOption(CSplineProperty::eOptionHasVariance));
    // Both values are exact in binary, so the comparisons after the undo can ask for equality
    // without a tolerance.
    curve(c_szWeight)->m_fVariance = 0.5f;
    curve(c_szFirst)->m_fVariance = 0.25f;
    // Taken while the curve without a variance part holds 0.5. The last check compares it with a
    // text made while that curve holds 0.
    const std::string strFileForm = ObjectText(FindGenerator(strName));

    g_pSysApp->SaveUndoState(FindGenerator(strName), "Clear variances", false);
    curve(c_szWeight)->m_fVariance = 0.0f;
    curve(c_szFirst)->m_fVariance = 0.0f;
    Document().CloseUndoStep();
    ASSERT_TRUE(Document().Undo());
    ASSERT_NE(curve(c_szWeight), nullptr);
    EXPECT_EQ(curve(c_szWeight)->m_fVariance, 0.5f);
    EXPECT_EQ(curve(c_szFirst)->m_fVariance, 0.25f);
    // Redo takes both back to 0; the file form stays as it was, without the variance the curve has no part for.
    ASSERT_TRUE(Document().Redo());
    ASSERT_NE(curve(c_szWeight), nullptr);
    EXPECT_EQ(curve(c_szWeight)->m_fVariance, 0.0f);
    EXPECT_EQ(curve(c_szFirst)->m_fVariance, 0.0f);
    // After the redo both curves are at 0. The first curve goes back to 0.25 to match the moment
    // strFileForm was taken, while the weight stays at 0 instead of 0.5. Equal texts then show
    // that the weight's variance is not written to the file.
    curve(c_szWeight)->m_fVariance = 0.0f;
    curve(c_szFirst)->m_fVariance = 0.25f;
    EXPECT_EQ(ObjectText(FindGenerator(strName)), strFileForm);
}

namespace
{
// The material names a generator's "Materials:Branch" list offers in its first entry's material column.
std::vector<std::string> OfferedMaterials(CGenerator* pGenerator)
{
    // Stays empty when the property is not a list, the list has no entry or the entry has no first
    // column, so a caller cannot tell these cases from a column that offers nothing.
    std::vector<std::string> vecTexts;
    // The index follows the order of the branch properties, so this helper is meant for generators
    // that have that set, such as trunk and branches.
    auto* pList = dynamic_cast<OxaMultiProperty*>(pGenerator->GetDerivedProperties()[BranchProperty::eMaterialsBranch]);
    if (pList == nullptr || pList->GetEntryCount() == 0 || pList->GetChildProperty(0, 0) == nullptr)
        return vecTexts;
    // GetComboLists fills the texts and their values together; the values are needed for the call
    // and then dropped.
    std::vector<int> vecValues;
    pList->GetChildProperty(0, 0)->GetComboLists(vecTexts, vecValues);
    return vecTexts;
}

// An exact match of the whole name. It is also false for a generator without a material entry, so
// a test has to make sure there is an entry before it reads meaning into a false.
bool Offers(CGenerator* pGenerator, const std::string& strMaterial)
{
    const std::vector<std::string> vecTexts = OfferedMaterials(pGenerator);
    return std::find(vecTexts.begin(), vecTexts.end(), strMaterial) != vecTexts.end();
}
} // namespace

// An undo that restores generators brings the asset choices of what it restored in step with the library and
// walks nothing else (on a large tree the walk of every node made each undo slow); one that restores the library
// brings every object in step. A material the library gained without a refresh shows where a refresh ran.
TEST_F(TreeDocumentUndoTest, AnUndoRefreshesTheAssetChoicesOfWhatItRestored)
{
    MakeTree();
    m_pKit->ComputeSynchronously();
    CGenerator* pTrunk = m_pKit->Trunk();
    CGenerator* pBranches = m_pKit->Branches();
    // Both generators get an entry that uses Bark. Without an entry the trunk or branches would
    // offer nothing, and the later EXPECT_FALSE checks would pass for the wrong reason.
    const int32_t nBark = m_pKit->AddBranchMaterial(pTrunk, "Bark", {});
    ASSERT_TRUE(m_pKit->UseBranchMaterial(pBranches, nBark));
    ASSERT_TRUE(Offers(pTrunk, "Bark") && Offers(pBranches, "Bark"));

    g_pSysApp->SaveUndoState(pTrunk, "property change", false);
    ASSERT_TRUE(m_pKit->Set(pTrunk, "Spine:Noise:Seed", 5.0f));
    Document().CloseUndoStep();
    std::string strMoss = "Moss";
    // Added after the step was closed and without a record of its own, so the undo below does not
    // take it out of the library. It can appear in a list only once that list is refreshed.
    Model().GetAssets().AddMaterial(strMoss, -1);
    ASSERT_TRUE(Document().Undo());
    EXPECT_TRUE(Offers(pTrunk, "Moss"));
    // The branches still show the old choices although the library has Moss by now, which shows
    // that the undo refreshed the trunk and left the branches alone.
    EXPECT_FALSE(Offers(pBranches, "Moss"));
    ASSERT_TRUE(Document().Redo());
    EXPECT_TRUE(Offers(pTrunk, "Moss"));

    // A step with the library in it: the library as it was, and every generator's list with it.
    Document().PushUndoSnapshot(&Model().GetAssets(), "library change", false);
    // The library snapshot was taken with Bark and Moss in it. Undo therefore drops Lichen and
    // keeps Moss, and the branches, passed over until now, get Moss from the full refresh.
    std::string strLichen = "Lichen";
    Model().GetAssets().AddMaterial(strLichen, -1);
    Document().CloseUndoStep();
    ASSERT_TRUE(Document().Undo());
    for (CGenerator* pGenerator : {pTrunk, pBranches})
    {
        EXPECT_TRUE(Offers(pGenerator, "Moss")) << pGenerator->GetName();
        EXPECT_FALSE(Offers(pGenerator, "Lichen")) << pGenerator->GetName();
    }
}

// A generator's force rows follow the forces after an undo: for a node's edit only its generator's rows (the
// others are not walked), for a force's own change or its re-creation every generator's.
TEST_F(TreeDocumentUndoTest, AnUndoBringsTheForceRowsOfWhatItChangedInStep)
{
    MakeTree();
    m_pKit->ComputeSynchronously();
    CGenerator* pTrunk = m_pKit->Trunk();
    CGenerator* pBranches = m_pKit->Branches();
    ASSERT_FALSE(pTrunk->m_vecNodes.empty());
    // A single force in the model means that each generator's first force row is the one to watch.
    CForceObject* pForce = CreateForceObject(&Model(), 0, false);
    ASSERT_TRUE(pForce->SetName("Gust"));
    for (CGenerator* pGenerator : Model().m_vecGenerators)
        pGenerator->UpdateForceProperties(Model().m_vecForces);
    // Reads the name copied into the generator's first row, not the force's own name. The two
    // differ until the rows are updated, and the test uses that difference to see which generators
    // were refreshed.
    const auto rowName = [](const CGenerator* pGenerator) {
        return pGenerator->m_vecForceRecords.empty() ? std::string("(none)")
                                                     : pGenerator->m_vecForceRecords[0].m_strForceName;
    };
    ASSERT_EQ(rowName(pTrunk), "Gust");

    // A trunk node's edit undone while the force was renamed behind the generators' backs.
    g_pSysApp->SaveUndoState(pTrunk->m_vecNodes[0], "node manipulation", false);
    // Closed before the rename, so the step holds the node alone. SetName changes the force and
    // not the rows, which still say Gust when the undo starts.
    Document().CloseUndoStep();
    ASSERT_TRUE(pForce->SetName("Breeze"));
    ASSERT_TRUE(Document().Undo());
    EXPECT_EQ(rowName(pTrunk), "Breeze");
    // Still the old name: undoing a trunk node's edit updates the trunk's rows only, and the
    // branches keep Gust until the next step.
    EXPECT_EQ(rowName(pBranches), "Gust");

    // The force's own rename undone.
    g_pSysApp->SaveUndoState(pForce, "property change", false);
    Document().CloseUndoStep();
    // The snapshot holds the name Breeze, so undo turns Squall back into Breeze. The branches go
    // from Gust to Breeze at the same time, which proves their rows were updated too.
    ASSERT_TRUE(pForce->SetName("Squall"));
    ASSERT_TRUE(Document().Undo());
    ASSERT_EQ(pForce->GetName(), "Breeze");
    for (const CGenerator* pGenerator : {pTrunk, pBranches})
        EXPECT_EQ(rowName(pGenerator), "Breeze") << pGenerator->GetName();

    // The force's deletion undone: it comes back into every generator's rows.
    ASSERT_TRUE(Model().DeleteObjects({pForce}, true));
    Document().CloseUndoStep();
    // The deletion emptied the rows, so a name found after the undo has been put there by it. From
    // here on the test reaches the force through the model and no longer through pForce.
    ASSERT_EQ(rowName(pTrunk), "(none)");
    ASSERT_TRUE(Document().Undo());
    ASSERT_EQ(Model().m_vecForces.size(), 1u);
    for (const CGenerator* pGenerator : {pTrunk, pBranches})
        EXPECT_EQ(rowName(pGenerator), "Breeze") << pGenerator->GetName();
}

// A force moved and the move undone: the force stands where it stood, and the generators hear that it moved back,
// so the tree bends as it did before.
TEST_F(TreeDocumentUndoTest, AnUndoneForceMoveTellsTheGeneratorsItMovedBack)
{
    MakeTree();
    m_pKit->ComputeSynchronously();
    CForceObject* pForce = CreateForceObject(&Model(), 0, false);
    // The starting place is set and its change pass run before the snapshot, so this first move is
    // settled and cannot be mistaken for the one under test.
    pForce->SetTranslation(OxaVec3(1, 0, 2));
    pForce->GetKind(); // a read runs the change pass
    g_pSysApp->SaveUndoState(pForce, "manipulation", false);
    Document().CloseUndoStep();
    pForce->SetTranslation(OxaVec3(4, 0, 2));
    pForce->GetKind(); // a read runs the change pass
    // Drops what the two moves reported. An entry found after the undo can then come only from the
    // undo or the read that follows it.
    Model().m_setChangedObjects.clear();

    ASSERT_TRUE(Document().Undo());
    // Taken from the model again instead of reusing pForce, so the checks hold whether the undo
    // restored the object or made a new one.
    CForceObject* pRestored = Model().m_vecForces.front();
    // The read has to come before the set is checked, because the change is reported when the pass
    // runs and not when the value is restored.
    pRestored->GetKind(); // a read runs the change pass
    EXPECT_EQ(pRestored->GetTranslation(), OxaVec3(1, 0, 2));
    EXPECT_EQ(Model().m_setChangedObjects.count(pRestored), 1u);
}

// The scene light and the wind object are single objects of their own sections: undo puts a changed value back
// and redo brings the change again, the object staying the one the model holds.
TEST_F(TreeDocumentUndoTest, LightAndWindChangesUndoAndRedo)
{
    struct SCase
    {
            OxaPropertyContainer* pObject;
            const char* szProperty;
    };
    for (const SCase& sCase :
         {SCase{Model().m_pLight, "Environment:Directional:Intensity"}, SCase{Model().m_pFan, "Settings:Strength"}})
    {
        SCOPED_TRACE(sCase.szProperty);
        ASSERT_NE(sCase.pObject, nullptr);
        OxaProperty* pProperty = sCase.pObject->FindProperty(sCase.szProperty);
        ASSERT_NE(pProperty, nullptr);
        // Sets a known start value without a record, so the test does not depend on the property's
        // default. Both 0.5 and 0.75 are exact in binary.
        pProperty->SetAsFloat(0.5);
        g_pSysApp->SaveUndoState(sCase.pObject, "property change", false);
        pProperty->SetAsFloat(0.75);
        Document().CloseUndoStep();

        ASSERT_TRUE(Document().Undo());
        // The property is looked up by name again, while the object pointer is reused: the model
        // must go on holding the same light and wind object.
        EXPECT_DOUBLE_EQ(sCase.pObject->FindProperty(sCase.szProperty)->GetFloat(), 0.5);
        ASSERT_TRUE(Document().Redo());
        EXPECT_DOUBLE_EQ(sCase.pObject->FindProperty(sCase.szProperty)->GetFloat(), 0.75);
    }
    // Each of the two cases ends with a redo, which moves its step back to the undo stack, so one
    // step per object remains.
    EXPECT_EQ(Document().GetUndoStack().size(), 2u);
}

TEST_F(TreeDocumentUndoTest, ADeletedGeneratorComesBackWithItsIdentityLinkAndNodes)
{
    MakeTree();
    m_pKit->ComputeSynchronously();
    const size_t nNodes = CountNodes();
    // The tree has four generators, so more than four live nodes means that at least one of them
    // produced several. The counts compared below then cover more than one node each.
    ASSERT_GT(nNodes, 4u);
    CGenerator* pTwigs = m_pKit->Twigs();
    // Identities and text are copied out now, because pTwigs and its link must not be touched once
    // the generator is deleted.
    const SGuid guidTwigs = pTwigs->GetGuid();
    const SGuid guidLink = LinkInto(pTwigs)->GetGuid();
    const std::string strTwigs = ObjectText(pTwigs);

    // The test takes no snapshot here: the deletion records itself, generator and link in one
    // step, under its own label.
    ASSERT_TRUE(Model().DeleteObjects({pTwigs}, true));
    Document().CloseUndoStep();
    ASSERT_EQ(Document().GetUndoStack().size(), 1u);
    EXPECT_EQ(CTreeDocument::GetNewestLabel(Document().GetUndoStack()), "object deletion");
    // Nodes are the result of a computation, so the tree is computed before they are counted, here
    // and again after the undo.
    Model().ComputeSynchronously(1);
    EXPECT_LT(CountNodes(), nNodes);

    ASSERT_TRUE(Document().Undo());
    // The returned generator is a different object from pTwigs, so it is searched for by the GUID
    // that was kept.
    CGenerator* pBack = nullptr;
    for (CGenerator* pGenerator : Model().m_vecGenerators)
        if (pGenerator->GetGuid() == guidTwigs)
            pBack = pGenerator;
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->GetGuid(), guidTwigs);
    EXPECT_EQ(ObjectText(pBack), strTwigs);
    CLink* pLink = LinkInto(pBack);
    ASSERT_NE(pLink, nullptr);
    EXPECT_EQ(pLink->GetGuid(), guidLink);
    // The link must lead from the branches generator that was there throughout, which shows that
    // the restored record was tied to the living model.
    EXPECT_EQ(pLink->GetSource(), m_pKit->Branches());
    Model().ComputeSynchronously(1);
    EXPECT_EQ(CountNodes(), nNodes);

    // Redo deletes it again, with its link.
    const size_t nLinks = Model().m_vecLinks.size();
    ASSERT_TRUE(Document().Redo());
    // One link fewer than after the undo: redoing the deletion also takes the link into the
    // generator.
    EXPECT_EQ(Model().m_vecLinks.size(), nLinks - 1);
    EXPECT_EQ(std::count_if(Model().m_vecGenerators.begin(), Model().m_vecGenerators.end(),
                            [&](CGenerator* p) { return p->GetGuid() == guidTwigs; }),
              0);
}

TEST_F(TreeDocumentUndoTest, PaintStrokeStepsStayWithinTheMemoryLimitAndRestoreTheMap)
{
    CStartNode* pRoot = Model().m_pRootNode;
    ASSERT_NE(pRoot, nullptr);
    // The paint maps are part of the edit data, so this must exist before a map can be reached.
    pRoot->CreateEditData();
    // This reference is used again after the undo, so restoring the map has to happen inside the
    // existing edit data.
    SPaintBuffer& sMap = pRoot->m_pEditData->m_aPaintMaps[SNodeEditData::ePaintDisplacement];
    sMap.m_nWidth = sMap.m_nHeight = 1024;
    // One map is 1024 * 1024 floats of 4 bytes, which makes 4,194,304 bytes or 4 MiB.
    sMap.m_vecData.assign(1024 * 1024, 0.0f);
    sMap.m_bWasClear = false;
    CNodeManipulator& manipulator = Document().m_cManipulator;
    // Without these two settings the snapshot would not know that the displacement map is about to
    // change. Mode 0 goes with that map here; the colour test below uses mode 2.
    manipulator.m_bPainting = true;
    manipulator.m_ePaintMode = 0;
    // 16 * 2^20 is 16,777,216 bytes, the size of exactly four uncompressed maps, against 50
    // strokes that would need about 200 MiB.
    constexpr size_t c_nLimit = size_t(16) << 20;
    Document().SetUndoMemoryLimit(c_nLimit);

    for (int i = 0; i < 50; ++i)
    {
        // The snapshot holds the map as the previous stroke left it, then the fill writes the new
        // value. In round i the record therefore holds i and the map i + 1.
        g_pSysApp->SaveUndoState(pRoot, "paint", false);
        std::fill(sMap.m_vecData.begin(), sMap.m_vecData.end(), static_cast<float>(i + 1));
        Document().CloseUndoStep();
        // Checked after each stroke, so old steps have to be dropped while painting goes on and
        // not just at the end.
        EXPECT_LE(Document().GetUndoMemoryBytes(), c_nLimit) << i;
    }
    const size_t nKept = Document().GetUndoStack().size();
    // More than one step must survive, so trimming does not simply clear the history. Fewer than
    // five follows from the sizes: a fifth map of 4 MiB would go over 16 MiB.
    EXPECT_GE(nKept, 2u);
    EXPECT_LT(nKept, 5u);
    manipulator.m_bPainting = false;
    // The newest step stays even alone above the limit, and it restores the map.
    Document().SetUndoMemoryLimit(1);
    // No step fits into 1 byte, so the new limit takes effect at once and leaves just the newest
    // step.
    ASSERT_EQ(Document().GetUndoStack().size(), 1u);
    ASSERT_TRUE(Document().Undo());
    EXPECT_EQ(sMap.m_nWidth, 1024);
    // The last round had i = 49: its snapshot held 49 and its fill wrote 50. Undoing that step
    // gives 49 again, checked at both ends of the map.
    EXPECT_EQ(sMap.m_vecData.front(), 49.0f);
    EXPECT_EQ(sMap.m_vecData.back(), 49.0f) << m_sysApp.GetPrintedText();
}

TEST_F(TreeDocumentUndoTest, ADamagedRecordChangesNothing)
{
    MakeTree();
    g_pSysApp->SaveUndoState(m_pKit->Trunk(), "property change", false);
    ASSERT_TRUE(m_pKit->Set(m_pKit->Trunk(), "Generation:Frequency", 9.0f));
    // The state after the edit, with frequency 9. A failed undo has to leave exactly this, neither
    // the older state nor a mixture.
    const std::string strBefore = SavedText();
    // A reference to the stored bytes, not a copy, so the changes below damage the very record
    // that Undo will read.
    std::vector<unsigned char>& vecSnapshot = Document().GetUndoStack().back()->m_vecRecords[0]->m_vecSnapshot;
    // With at least nine bytes the loop reaches indices 4 and 7, so two or more bytes are certain
    // to change.
    ASSERT_GT(vecSnapshot.size(), 8u);
    // XOR with a value other than zero alters each byte it touches. The first four bytes are left
    // as they were.
    for (size_t i = 4; i < vecSnapshot.size(); i += 3)
        vecSnapshot[i] ^= 0x5A;

    // The failure shows in three ways: the return value, a single message, and no step offered for
    // redo. The saved text then proves that the model is unchanged.
    EXPECT_FALSE(Document().Undo());
    EXPECT_EQ(CountPrints("cannot be read"), 1);
    EXPECT_EQ(SavedText(), strBefore);
    EXPECT_TRUE(Document().GetRedoStack().empty());
}

TEST_F(TreeDocumentUndoTest, PastedBranchesTakeNewIdentitiesBesideTheOriginal)
{
    MakeTree();
    // The shared clipboard's content before the copy, kept to show that copying into an XML object
    // of the caller leaves it alone.
    const std::string strClipboard = g_xmlGeneratorClipboard.SaveToString();
    // Clears the selection first, so that the copy holds the two generators chosen here and
    // nothing else.
    Model().SelectAll(false);
    m_pKit->Branches()->SetSelected(true);
    m_pKit->Twigs()->SetSelected(true);
    OxaMasterXMLInterface xml;
    ASSERT_TRUE(Document().CopySelection(&xml, false));
    EXPECT_FALSE(Document().IsSingleGeneratorCopy());
    const size_t nGenerators = Model().m_vecGenerators.size();

    ASSERT_TRUE(Document().PasteObjects(&xml));
    EXPECT_EQ(g_xmlGeneratorClipboard.SaveToString(), strClipboard); // a private copy leaves the clipboard
    ASSERT_EQ(Model().m_vecGenerators.size(), nGenerators + 2);
    // Pasted generators are added at the end in the order of the originals, so the old count is
    // the index of the new branches and the next one that of the new twigs.
    CGenerator* pNewBranches = Model().m_vecGenerators[nGenerators];
    CGenerator* pNewTwigs = Model().m_vecGenerators[nGenerators + 1];
    EXPECT_EQ(pNewBranches->GetName(), m_pKit->Branches()->GetName());
    EXPECT_EQ(pNewTwigs->GetName(), m_pKit->Twigs()->GetName());
    EXPECT_NE(pNewBranches->GetGuid(), m_pKit->Branches()->GetGuid());
    EXPECT_NE(pNewTwigs->GetGuid(), m_pKit->Twigs()->GetGuid());
    EXPECT_TRUE(pNewBranches->IsSelected());
    EXPECT_FALSE(m_pKit->Branches()->IsSelected());
    ASSERT_NE(LinkInto(pNewBranches), nullptr);
    // The trunk was not part of the copy, so the new branches hang on the original trunk. The
    // branches were, so the new twigs hang on the pasted branches and not on the original ones.
    EXPECT_EQ(LinkInto(pNewBranches)->GetSource(), m_pKit->Trunk());
    ASSERT_NE(LinkInto(pNewTwigs), nullptr);
    EXPECT_EQ(LinkInto(pNewTwigs)->GetSource(), pNewBranches);
    // Generators and links arrive as a single step although the test does not close one itself.
    ASSERT_EQ(Document().GetUndoStack().size(), 1u);
    EXPECT_EQ(CTreeDocument::GetNewestLabel(Document().GetUndoStack()), "paste");

    // One undo takes the whole paste away.
    ASSERT_TRUE(Document().Undo());
    EXPECT_EQ(Model().m_vecGenerators.size(), nGenerators);
    // The original link must be intact: the undo removes the pasted pair and does not mistake the
    // originals, which have the same names, for it.
    EXPECT_EQ(LinkInto(m_pKit->Twigs())->GetSource(), m_pKit->Branches());

    // The root generator is never pasted.
    Model().SelectAll(false);
    Model().m_pRootNode->GetGenerator()->SetSelected(true);
    // Copying the root is allowed; it is the paste that refuses, with a message and without adding
    // a generator.
    ASSERT_TRUE(Document().CopySelection(&xml, false));
    EXPECT_FALSE(Document().PasteObjects(&xml));
    EXPECT_EQ(CountPrints("The 'Tree' generator cannot be pasted or duplicated - use 'Paste into' instead."), 1);
    EXPECT_EQ(Model().m_vecGenerators.size(), nGenerators);
}

TEST_F(TreeDocumentUndoTest, ImportMergesUnderTheRootAsOneStep)
{
    MakeTree();
    const std::string strPath = m_folder.FilePathUtf8("tree.gvm");
    ASSERT_TRUE(Document().SaveModelFile(strPath));
    // GUID and name are copied because the generator goes away with the first document.
    const SGuid guidTrunk = m_pKit->Trunk()->GetGuid();
    const std::string strTrunk = m_pKit->Trunk()->GetName();
    m_pKit.reset();
    m_sysApp.m_pDocument = std::make_unique<CPaintingDocument>();
    // A new document starts with the root's generator alone, the base for the counts below.
    ASSERT_EQ(Model().m_vecGenerators.size(), 1u);

    // A missing file fails with one alert before anything is merged; the generator count after the
    // real import confirms that nothing was left behind.
    EXPECT_FALSE(Document().ImportFile(m_folder.FilePathUtf8("missing.gvm"), STreeImportOptions()));
    EXPECT_EQ(CountPrints("<alert>File [" + m_folder.FilePathUtf8("missing.gvm") + "] cannot be found.\n"), 1);

    STreeImportOptions options;
    // With these parts switched off the import brings the generators and their links, which keeps
    // the counts simple.
    options.m_bNodeEdits = false;
    options.m_bMaterials = options.m_bMeshes = options.m_bDisplacements = options.m_bMasks = false;
    options.m_bCollisionObjects = options.m_bCaptureCameras = false;
    ASSERT_TRUE(Document().ImportFile(strPath, options));
    // The open root plus trunk, branches and twigs. The file's own root is not added as a fifth;
    // what hung on it now hangs on the open root.
    ASSERT_EQ(Model().m_vecGenerators.size(), 4u);
    CGenerator* pRootGenerator = Model().m_pRootNode->GetGenerator();
    CGenerator* pTrunk = FindGenerator(strTrunk);
    ASSERT_NE(pTrunk, nullptr);
    // An imported generator takes a new GUID even here, where no generator of the open tree has
    // the old one.
    EXPECT_NE(pTrunk->GetGuid(), guidTrunk);
    ASSERT_NE(LinkInto(pTrunk), nullptr);
    EXPECT_EQ(LinkInto(pTrunk)->GetSource(), pRootGenerator);
    EXPECT_EQ(CTreeDocument::GetNewestLabel(Document().GetUndoStack()), "import");

    ASSERT_TRUE(Document().Undo());
    EXPECT_EQ(Model().m_vecGenerators.size(), 1u);
    EXPECT_TRUE(Model().m_vecLinks.empty());
}

TEST_F(TreeDocumentUndoTest, RevertBringsBackTheSavedGeneratorAndTheLastSnapshot)
{
    MakeTree();
    CGenerator* pTrunk = m_pKit->Trunk();
    EXPECT_FALSE(Document().RevertGenerator(pTrunk)); // never saved
    ASSERT_TRUE(Document().SaveModelFile(m_folder.FilePathUtf8("tree.gvm")));
    const std::string strSaved = ObjectText(pTrunk);
    // Two changes in a row, so that going back one change would leave 5 and could not pass for the
    // saved value.
    ASSERT_TRUE(m_pKit->Set(pTrunk, "Generation:Frequency", 5.0f));
    ASSERT_TRUE(m_pKit->Set(pTrunk, "Generation:Frequency", 6.0f));
    ASSERT_NE(ObjectText(pTrunk), strSaved);
    // The generator's hand-drawing links are its place in the tree as it is now, not part of the saved state.
    const bool abLinks[3] = {!pTrunk->m_bHandDrawnTarget, !pTrunk->m_bEverBeenLinked, !pTrunk->m_bHandDrawnSource};
    // Each flag is set to the opposite of its value in the saved state, so a revert that touched
    // them would be noticed whatever they were before.
    pTrunk->m_bHandDrawnTarget = abLinks[0];
    pTrunk->m_bEverBeenLinked = abLinks[1];
    pTrunk->m_bHandDrawnSource = abLinks[2];
    const std::string strChanged = ObjectText(pTrunk);
    Model().m_bRecomputePending = false;
    ASSERT_TRUE(Document().RevertGenerator(pTrunk));
    EXPECT_TRUE(Model().m_bRecomputePending);
    EXPECT_EQ(pTrunk->m_bHandDrawnTarget, abLinks[0]);
    EXPECT_EQ(pTrunk->m_bEverBeenLinked, abLinks[1]);
    EXPECT_EQ(pTrunk->m_bHandDrawnSource, abLinks[2]);
    // The flags are turned back to their saved values so that the text can be compared with
    // strSaved; the remaining properties must already match.
    pTrunk->m_bHandDrawnTarget = !abLinks[0];
    pTrunk->m_bEverBeenLinked = !abLinks[1];
    pTrunk->m_bHandDrawnSource = !abLinks[2];
    EXPECT_EQ(ObjectText(pTrunk), strSaved);
    // Undo takes the revert back: the generator stays, with what it had before.
    const SGuid guidTrunk = pTrunk->GetGuid();
    Document().CloseUndoStep();
    ASSERT_TRUE(Document().Undo());
    // Searched by GUID, so the check does not depend on whether the undo kept the object. The
    // expected text was taken with the three flags turned over, before the revert.
    const auto itTrunk = std::find_if(Model().m_vecGenerators.begin(), Model().m_vecGenerators.end(),
                                      [&](CGenerator* p) { return p->GetGuid() == guidTrunk; });
    ASSERT_NE(itTrunk, Model().m_vecGenerators.end());
    EXPECT_EQ(ObjectText(*itTrunk), strChanged);

    // A temporary library snapshot is put back without anything to redo.
    CAssets& assets = Model().GetAssets();
    OxaMasterXMLInterface before;
    before.NewDocument("Assets", "");
    ASSERT_TRUE(assets.SaveLibrary(before, SPackageOptions()));
    // Closes the step so that the temporary snapshot starts its own and is the newest one when it
    // is reverted.
    Document().CloseUndoStep();
    g_pSysApp->SaveUndoState(&assets, "TEMP", false);
    std::string strName = "Baked";
    assets.AddMaterial(strName, -1);
    OxaMasterXMLInterface changed;
    changed.NewDocument("Assets", "");
    assets.SaveLibrary(changed, SPackageOptions());
    // Shows that the added material reaches the text, so the equality after the revert is not
    // there from the start.
    ASSERT_NE(changed.SaveToString(), before.SaveToString());
    Document().RevertToLastSnapshot();
    OxaMasterXMLInterface after;
    after.NewDocument("Assets", "");
    assets.SaveLibrary(after, SPackageOptions());
    EXPECT_EQ(after.SaveToString(), before.SaveToString());
    // The undo above left a step to redo; the new snapshot drops it, and unlike Undo this revert
    // adds none.
    EXPECT_TRUE(Document().GetRedoStack().empty());
}

TEST_F(TreeDocumentUndoTest, SavesLeadWithThePreviewAndTheEngineFormEmbedsMeshes)
{
    MakeTree();
    Model().m_pRootNode->m_mapTreeInfo["Height"] = "12.5";
    const std::string strPath = m_folder.FilePathUtf8("preview.gvm");
    ASSERT_TRUE(Document().SaveModelFile(strPath));
    // The file is read with pugixml directly, so the check covers its actual structure and not
    // what the document's own loader makes of it.
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(ReadModelFileText(strPath).c_str()));
    const pugi::xml_node preview = document.document_element().first_child();
    ASSERT_STREQ(preview.name(), "Preview");
    // In pugixml a missing child gives an empty node whose text is "", not null, so a wrong
    // structure fails the comparison instead of crashing the test.
    EXPECT_STREQ(preview.child("Info").child("Item").child("Key").text().get(), "Height");
    EXPECT_STREQ(preview.child("Info").child("Item").child("Value").text().get(), "12.5");
    EXPECT_FALSE(preview.child("Thumbnail")); // no view renders one here
    EXPECT_FALSE(document.document_element().child("GVE"));

    // The same document is saved twice and only the extension differs, so the GVE element below
    // comes from the file name and not from a setting.
    const std::string strEngine = m_folder.FilePathUtf8("tree.GVE");
    ASSERT_TRUE(Document().SaveModelFile(strEngine));
    pugi::xml_document engine;
    ASSERT_TRUE(engine.load_string(ReadModelFileText(strEngine).c_str()));
    EXPECT_STREQ(engine.document_element().child("GVE").child("TextureSaveFormat").text().get(), "PNG");
    ASSERT_TRUE(Document().OpenModelFile(strEngine, false));
    // Opening replaces the tree: four generators are found, not the four of the file beside those
    // already there.
    EXPECT_EQ(Model().m_vecGenerators.size(), 4u);
}

TEST_F(TreeDocumentUndoTest, FoldersGoIntoZipsWithRelativeNamesAndValidDates)
{
    const QString strFolder = m_folder.Path() + "/pack";
    ASSERT_TRUE(QDir().mkpath(strFolder + "/sub"));
    // One file lies at the top and one in a subfolder, the latter with a non-ASCII name written as
    // UTF-8 bytes, so both the relative path and the encoding are tested.
    for (const QString& strFile : {strFolder + "/a.txt", strFolder + QString::fromUtf8("/sub/\xC3\xBC.txt")})
    {
        QFile file(strFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("grove");
    }
    const std::string strZip = m_folder.FilePathUtf8("pack.zip");
    zipFile pZip = zipOpen(strZip.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(pZip, nullptr);
    EXPECT_TRUE(AddFolderToZip(pZip, (strFolder + "/").toStdString(), ""));
    // A folder that does not exist must give false and add nothing; the list of names at the end
    // would show a stray entry.
    EXPECT_FALSE(AddFolderToZip(pZip, m_folder.FilePathUtf8("absent"), ""));
    // Closing writes the archive's central directory, so the file can be opened for reading only
    // after this.
    ASSERT_EQ(zipClose(pZip, nullptr), ZIP_OK);

    unzFile pUnzip = unzOpen(strZip.c_str());
    ASSERT_NE(pUnzip, nullptr);
    std::vector<std::string> vecNames;
    // minizip reports the end of the list with a code other than UNZ_OK, which ends the loop; an
    // empty archive would not enter it.
    for (int nResult = unzGoToFirstFile(pUnzip); nResult == UNZ_OK; nResult = unzGoToNextFile(pUnzip))
    {
        unz_file_info info;
        char szName[256];
        ASSERT_EQ(unzGetCurrentFileInfo(pUnzip, &info, szName, sizeof(szName), nullptr, 0, nullptr, 0), UNZ_OK);
        vecNames.push_back(szName);
        EXPECT_GE(info.tmu_date.tm_year, 1980u);
        // Zip dates count years from 1980, so an all-zero date still reads as 1980 but gives day
        // 0. This check is the one that catches it.
        EXPECT_GE(info.tmu_date.tm_mday, 1u);
    }
    unzClose(pUnzip);
    // Sorted because the order in which a folder is walked is no part of what is promised.
    std::sort(vecNames.begin(), vecNames.end());
    EXPECT_EQ(vecNames, (std::vector<std::string>{"a.txt", "sub/\xC3\xBC.txt"}));
}

TEST_F(TreeDocumentUndoTest, ImportedNodeEditsAndMaterialsKeepTheirMeaning)
{
    MakeTree();
    m_pKit->ComputeSynchronously();
    CGenerator* pTrunk = m_pKit->Trunk();
    ASSERT_FALSE(pTrunk->m_vecNodes.empty());
    CNode* pTrunkNode = pTrunk->m_vecNodes[0];
    SNodeEdit edit;
    edit.fOffset = 0.25f;
    // An edit has two parts: the value in m_aEdits and its position in m_anEditIndex. The index 0
    // written below is right because this is the node's first edit.
    pTrunkNode->m_aEdits.push_back(edit);
    pTrunkNode->m_anEditIndex[CNode::ePlacementEditX] = 0;
    // A material of the file.
    std::string strBark = "Bark";
    const int nBarkId = Model().GetAssets().AddMaterial(strBark, -1);
    const std::string strTrunk = pTrunk->GetName();
    const std::string strPath = m_folder.FilePathUtf8("edited.gvm");
    ASSERT_TRUE(Document().SaveModelFile(strPath));
    m_pKit.reset();

    // The open tree already has a material under that ID: the imported one takes another.
    m_sysApp.m_pDocument = std::make_unique<CPaintingDocument>();
    std::string strOther = "Other";
    // Asking for a given ID instead of -1 sets up the collision, and the assertion makes sure that
    // it really took place.
    ASSERT_EQ(Model().GetAssets().AddMaterial(strOther, nBarkId), nBarkId);
    ASSERT_TRUE(Document().ImportFile(strPath, STreeImportOptions()));
    // Points into the library's vector, so it may be used only as long as no further material is
    // added.
    const CAssets::SMaterial* pImported = nullptr;
    for (const CAssets::SMaterial& sMaterial : Model().GetAssets().m_asMaterials)
        if (sMaterial.Name == "Bark")
            pImported = &sMaterial;
    ASSERT_NE(pImported, nullptr);
    EXPECT_NE(pImported->ID, nBarkId);
    CGenerator* pImportedTrunk = FindGenerator(strTrunk);
    ASSERT_NE(pImportedTrunk, nullptr);

    // The node's edit is checked after a computation, since it has to survive the nodes being
    // worked out in their new place.
    Model().ComputeSynchronously(1);
    ASSERT_FALSE(pImportedTrunk->m_vecNodes.empty());
    const CNode* pNode = pImportedTrunk->m_vecNodes[0];
    ASSERT_EQ(pNode->m_aEdits.size(), 1u);
    EXPECT_EQ(pNode->m_aEdits[0].fOffset, 0.25f);
    EXPECT_EQ(pNode->m_anEditIndex[CNode::ePlacementEditX], 0);
}

TEST_F(TreeDocumentUndoTest, ImportedChoicesNameTheIdsTheImportedAssetsTook)
{
    MakeTree();
    CGenerator* pTrunk = m_pKit->Trunk();
    CAssets& assets = Model().GetAssets();
    // The trunk's list and, as the trunk node's own choice, another material.
    const int32_t nBark = m_pKit->AddBranchMaterial(pTrunk, "Bark", {});
    // The streamed text is evaluated only when the assertion fails, so front() is not called on an
    // empty list.
    ASSERT_TRUE(m_pKit->GetErrors().empty()) << m_pKit->GetErrors().front();
    m_pKit->ComputeSynchronously();
    ASSERT_FALSE(pTrunk->m_vecNodes.empty());
    std::string strKnot = "Knot";
    // The result of AddMaterial is used as a position in m_asMaterials and the ID is read from the
    // record there, so the two are not assumed to be equal.
    const int32_t nKnot = assets.m_asMaterials[static_cast<size_t>(assets.AddMaterial(strKnot, -1))].ID;
    CNode* pTrunkNode = pTrunk->m_vecNodes[0];
    SNodeEdit edit;
    // For this property the edit's nOffset holds a material ID, a reference that the import has to
    // translate like the one in the generator's list.
    edit.nOffset = nKnot;
    pTrunkNode->m_aEdits.push_back(edit);
    // The property value points to the edit just added: with one edit in the list the index is 0.
    pTrunkNode->m_pPropertyValues[BranchProperty::eMaterialsBranch].nEditIndex =
        static_cast<int16_t>(pTrunkNode->m_aEdits.size() - 1);
    // A spine whose frond list chooses a mesh and a material, and which is masked.
    CGenerator* pSpine = m_pKit->AddChildGenerator("Spine", Model().m_pRootNode->GetGenerator(), 1, 0);
    ASSERT_NE(pSpine, nullptr);
    std::string strLeaf = "Frond leaf";
    const int32_t nLeaf = assets.m_asMaterials[static_cast<size_t>(assets.AddMaterial(strLeaf, -1))].ID;
    const int32_t nMesh = m_pKit->UseLibraryMesh(pSpine, "Materials:Frond", "Frond mesh", nLeaf);
    const int32_t nMask = m_pKit->UseLibraryMask(pSpine, "Hedge mask");
    ASSERT_TRUE(m_pKit->GetErrors().empty()) << m_pKit->GetErrors().front();
    // The trunk's choice as a person makes it, from options that offer the material.
    auto* pBranchList = dynamic_cast<OxaMultiProperty*>(pTrunk->FindProperty("Materials:Branch"));
    ASSERT_NE(pBranchList, nullptr);
    pBranchList->GetChildProperty(0, 0)->SetClampedInt(nBark);
    const std::string strTrunk = pTrunk->GetName();
    const std::string strSpine = pSpine->GetName();
    const std::string strPath = m_folder.FilePathUtf8("assets.gvm");
    ASSERT_TRUE(Document().SaveModelFile(strPath));
    m_pKit.reset();

    // Every ID of the file is taken in the open tree, by assets of other names.
    m_sysApp.m_pDocument = std::make_unique<CPaintingDocument>();
    CAssets& open = Model().GetAssets();
    // With these IDs taken, an imported choice that kept its old number would quietly name one of
    // the "Taken" assets. That is the mistake the checks below can tell apart.
    for (int32_t nId : {nBark, nKnot, nLeaf})
    {
        std::string strName = "Taken material " + std::to_string(nId);
        open.AddMaterial(strName, nId);
    }
    std::string strTakenMesh = "Taken mesh", strTakenMask = "Taken mask";
    open.AddMesh(strTakenMesh, nMesh);
    open.AddMask(strTakenMask, nMask);
    ASSERT_TRUE(Document().ImportFile(strPath, STreeImportOptions()));

    // Works on materials, meshes and masks alike, as their records all have Name and ID. A missing
    // name gives -100, which fails the test for a value of at least 0.
    const auto idOf = [](const auto& vecRecords, const std::string& strName) {
        for (const auto& sRecord : vecRecords)
            if (sRecord.Name == strName)
                return static_cast<int32_t>(sRecord.ID);
        return static_cast<int32_t>(-100);
    };
    const int32_t nNewBark = idOf(open.m_asMaterials, "Bark");
    const int32_t nNewKnot = idOf(open.m_asMaterials, "Knot");
    const int32_t nNewLeaf = idOf(open.m_asMaterials, "Frond leaf");
    const int32_t nNewMesh = idOf(open.m_asMeshes, "Frond mesh");
    const int32_t nNewMask = idOf(open.m_asMasks, "Hedge mask");
    // A value of at least 0 shows that the asset arrived, and one unlike the old ID that it was
    // renumbered. Without both, the comparisons further down would prove little.
    for (const auto& [nOld, nNew] : {std::pair{nBark, nNewBark}, std::pair{nKnot, nNewKnot},
                                     std::pair{nLeaf, nNewLeaf}, std::pair{nMesh, nNewMesh}, std::pair{nMask, nNewMask}})
    {
        EXPECT_GE(nNew, 0);
        EXPECT_NE(nNew, nOld);
    }

    // Gives -100 if the generator, list or column is missing, so a gap shows up as a failed
    // comparison and not as a null access.
    const auto column = [](CGenerator* pGenerator, const char* szList, int nEntry, int nColumn) {
        auto* pList = pGenerator != nullptr ? dynamic_cast<OxaMultiProperty*>(pGenerator->FindProperty(szList)) : nullptr;
        OxaProperty* pChild = pList != nullptr ? pList->GetChildProperty(nEntry, nColumn) : nullptr;
        return pChild != nullptr ? pChild->GetStoredClampedInt() : -100;
    };
    CGenerator* pImportedTrunk = FindGenerator(strTrunk);
    CGenerator* pImportedSpine = FindGenerator(strSpine);
    ASSERT_NE(pImportedTrunk, nullptr);
    ASSERT_NE(pImportedSpine, nullptr);
    EXPECT_EQ(column(pImportedTrunk, "Materials:Branch", 0, 0), nNewBark);
    // In the frond list, column 0 names the mesh and column 1 the material, so two kinds of ID in
    // one entry have to be translated separately.
    EXPECT_EQ(column(pImportedSpine, "Materials:Frond", 0, 0), nNewMesh);
    EXPECT_EQ(column(pImportedSpine, "Materials:Frond", 0, 1), nNewLeaf);
    EXPECT_EQ(column(pImportedSpine, "Generation:Masks", 0, 0), nNewMask);

    // The imported trunk node hangs below the open root; its own material follows too.
    const CNode* pImportedNode = nullptr;
    CNode* pRootNode = Model().m_pRootNode;
    for (size_t i = 0; i < pRootNode->GetChildObjectCount(); ++i)
        if (CNode* pChild = pRootNode->GetChildNode(i); pChild != nullptr && pChild->GetGenerator() == pImportedTrunk)
            pImportedNode = pChild;
    ASSERT_NE(pImportedNode, nullptr);
    // Follows the same path as the setup: property value, edit index, edit, ID. The index is
    // checked against both ends first, as a negative one would mean that the node lost its own
    // choice.
    const int nEdit = pImportedNode->m_pPropertyValues[BranchProperty::eMaterialsBranch].nEditIndex;
    ASSERT_GE(nEdit, 0);
    ASSERT_LT(static_cast<size_t>(nEdit), pImportedNode->m_aEdits.size());
    EXPECT_EQ(pImportedNode->m_aEdits[static_cast<size_t>(nEdit)].nOffset, nNewKnot);
}

TEST_F(TreeDocumentUndoTest, CapturesArePairedAgainWhenRestoredOrOpened)
{
    CGeoCapture* pStart = CreateGeoCapture(&Model());
    CGeoCapture* pEnd = CreateGeoCapture(&Model());
    ASSERT_FALSE(pStart->m_guidID.IsNull());
    ASSERT_NE(pStart->m_guidID, pEnd->m_guidID);
    pEnd->m_eType = 1;
    // A pair is stored twice, in both directions: as pointers for the living objects and as GUIDs.
    // Pointers mean nothing in a snapshot or file, so the GUIDs are what the pairing is rebuilt
    // from.
    pStart->m_pBuddy = pEnd;
    pEnd->m_pBuddy = pStart;
    pStart->m_guidBuddyID = pEnd->m_guidID;
    pEnd->m_guidBuddyID = pStart->m_guidID;
    pStart->m_vecSequence = {OxaVec3(1.0f, 2.0f, 3.0f), OxaVec3(4.0f, -5.0f, 6.5f)};
    pStart->m_fSuggestedRadius = 0.5f;
    const SGuid guidStart = pStart->m_guidID;
    const SGuid guidEnd = pEnd->m_guidID;
    // Redo and opening a file create new objects, so captures are found by GUID; null means that
    // there is none.
    const auto findCapture = [this](const SGuid& guid) -> CGeoCapture* {
        for (CGeoCapture* pCapture : Model().m_vecGeoCaptures)
            if (pCapture->m_guidID == guid)
                return pCapture;
        return nullptr;
    };

    // The end dot's addition undone deletes it and leaves the start dot alone; redone, the new object is its
    // buddy again.
    Document().PushUndoSnapshot(pEnd, "new mesh helper", true);
    Document().CloseUndoStep();
    ASSERT_TRUE(Document().Undo());
    ASSERT_EQ(Model().m_vecGeoCaptures.size(), 1u);
    // The end dot is gone, so the pointer to it must be null. pEnd itself must not be used from
    // here on.
    EXPECT_EQ(pStart->m_pBuddy, nullptr);
    ASSERT_TRUE(Document().Redo());
    CGeoCapture* pBack = findCapture(guidEnd);
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->m_eType, 1);
    // Redoing rebuilds both directions, including the pointer in the start dot, which was not part
    // of the undone record.
    EXPECT_EQ(pStart->m_pBuddy, pBack);
    EXPECT_EQ(pBack->m_pBuddy, pStart);

    // Saved and opened again: two new objects, each the other's buddy; the start dot keeps its sequence.
    const std::string strPath = m_folder.FilePathUtf8("captures.gvm");
    ASSERT_TRUE(Document().SaveModelFile(strPath));
    m_sysApp.m_pDocument = std::make_unique<CPaintingDocument>();
    ASSERT_TRUE(Document().OpenModelFile(strPath, true));
    ASSERT_EQ(Model().m_vecGeoCaptures.size(), 2u);
    CGeoCapture* pOpenStart = findCapture(guidStart);
    CGeoCapture* pOpenEnd = findCapture(guidEnd);
    ASSERT_NE(pOpenStart, nullptr);
    ASSERT_NE(pOpenEnd, nullptr);
    // Comparing the pointers shows that the opened dots refer to each other's new objects; the
    // GUIDs below show that the stored identities were kept.
    EXPECT_EQ(pOpenStart->m_pBuddy, pOpenEnd);
    EXPECT_EQ(pOpenEnd->m_pBuddy, pOpenStart);
    EXPECT_EQ(pOpenStart->m_guidBuddyID, guidEnd);
    EXPECT_EQ(pOpenEnd->m_guidBuddyID, guidStart);
    EXPECT_EQ(pOpenStart->m_eType, 0);
    EXPECT_EQ(pOpenEnd->m_eType, 1);
    EXPECT_EQ(pOpenStart->m_fSuggestedRadius, 0.5f);
    ASSERT_EQ(pOpenStart->m_vecSequence.size(), 2u);
    // A negative number and one with a fraction show whether sign and decimals survive the file.
    EXPECT_EQ(pOpenStart->m_vecSequence[1].y, -5.0f);
    EXPECT_EQ(pOpenStart->m_vecSequence[1].z, 6.5f);
}

namespace
{
// The names of the "FreeHand" children in the newest undo record's snapshot.
std::vector<std::string> SnapshotFreeHandChildren(CTreeDocument& document)
{
    // Reads the last record of the newest step, so there must be at least one step when this is
    // called. The names come back in the order they have in the snapshot.
    const CTreeDocument::SUndoRecord& sRecord = *document.GetUndoStack().back()->m_vecRecords.back();
    OxaMasterXMLInterface xml;
    EXPECT_TRUE(xml.LoadFromCompressedBuffer(sRecord.m_vecSnapshot.data(), sRecord.m_vecSnapshot.size()));
    // Finds the first element of that name at any depth. If there is none, pugixml gives an empty
    // node without children and the result is an empty list.
    const pugi::xml_node freeHand = xml.GetCurrentElement().root().find_node(
        [](const pugi::xml_node& n) { return std::string(n.name()) == "FreeHand"; });
    std::vector<std::string> vecNames;
    for (const pugi::xml_node& child : freeHand.children())
        vecNames.push_back(child.name());
    return vecNames;
}
} // namespace

TEST_F(TreeDocumentUndoTest, UndoAndRedoOfBendsAndTrimsBringBackWhatTheNodeHad)
{
    MakeTree();
    m_pKit->ComputeSynchronously();
    ASSERT_FALSE(m_pKit->Trunk()->m_vecNodes.empty());
    CNode* pTrunk = m_pKit->Trunk()->m_vecNodes[0];
    // The pivot is the only value that varies, so it serves to tell the bends apart.
    const auto bend = [](float fPivot) {
        SFreehandBend sBend;
        sBend.m_fPivot = fPivot;
        sBend.m_fGrab = 1.0f;
        sBend.m_vecBendPos = OxaVec3(0.5f, 0.0f, 4.0f);
        return sBend;
    };
    // Gives an empty list when the node has no edit data, so it can be called after an undo that
    // took the data away.
    const auto pivots = [&]() {
        std::vector<float> vecPivots;
        if (pTrunk->m_pEditData)
            for (const SFreehandBend& sBend : pTrunk->m_pEditData->m_vecBends)
                vecPivots.push_back(sBend.m_fPivot);
        return vecPivots;
    };

    // The first bend of a node without edit data.
    ASSERT_EQ(pTrunk->m_pEditData, nullptr);
    // Taken before the edit data is created, so the record describes a node that has none.
    g_pSysApp->SaveUndoState(pTrunk, "node manipulation", false);
    pTrunk->CreateEditData();
    pTrunk->m_pEditData->m_vecBends.push_back(bend(0.25f));
    // The bend is pushed into the list directly, so the index is set by hand to match: 1 with one
    // bend, 2 with two.
    pTrunk->SetBendIndex(1);
    Document().CloseUndoStep();
    ASSERT_TRUE(Document().Undo());
    EXPECT_EQ(pTrunk->GetBendCount(), 0);
    ASSERT_TRUE(Document().Redo());
    EXPECT_EQ(pivots(), std::vector<float>{0.25f});
    EXPECT_EQ(pTrunk->GetBendIndex(), 1);

    // A second bend: undo and redo, twice, leave the same list each time.
    g_pSysApp->SaveUndoState(pTrunk, "node manipulation", false);
    pTrunk->m_pEditData->m_vecBends.push_back(bend(0.5f));
    pTrunk->SetBendIndex(2);
    Document().CloseUndoStep();
    // A restore that added to the list instead of replacing it might look right once, but the
    // second round would show it, for example as 0.25, 0.25, 0.5.
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        ASSERT_TRUE(Document().Undo());
        EXPECT_EQ(pivots(), std::vector<float>{0.25f});
        EXPECT_EQ(pTrunk->GetBendIndex(), 1);
        ASSERT_TRUE(Document().Redo());
        EXPECT_EQ(pivots(), (std::vector<float>{0.25f, 0.5f}));
        EXPECT_EQ(pTrunk->GetBendIndex(), 2);
    }

    // The first trim of a node with edit data (its snapshot holds no "Trim").
    pTrunk->ApplyTrim(0, 0, 3.0f, 0.0f);
    // No snapshot is taken by the test here: ApplyTrim records the step itself, and this call
    // merely closes it.
    Document().CloseUndoStep();
    ASSERT_EQ(pTrunk->m_pEditData->nTrimStyle, 0);
    ASSERT_TRUE(Document().Undo());
    ASSERT_NE(pTrunk->m_pEditData, nullptr);
    // The snapshot has nothing about a trim, so undo must set the untrimmed values, 5 and -1,
    // itself. Skipping the missing part would leave style 0 and distance 3 behind.
    EXPECT_EQ(pTrunk->m_pEditData->nTrimStyle, 5);
    EXPECT_EQ(pTrunk->m_pEditData->m_fDistanceAlongSampledSpine, -1.0f);
    // Taking back the trim must leave the two bends alone, although both belong to the same edit
    // data.
    EXPECT_EQ(pivots().size(), 2u);
    ASSERT_TRUE(Document().Redo());
    EXPECT_EQ(pTrunk->m_pEditData->nTrimStyle, 0);
    EXPECT_EQ(pTrunk->m_pEditData->m_fDistanceAlongSampledSpine, 3.0f);

    // The first trim of a node without edit data takes it away again.
    CNode* pBranch = m_pKit->Branches()->m_vecNodes.at(0);
    ASSERT_EQ(pBranch->m_pEditData, nullptr);
    pBranch->ApplyTrim(0, 0, 0.5f, 0.0f);
    Document().CloseUndoStep();
    ASSERT_TRUE(Document().Undo());
    // Null and not merely empty: the node had no edit data before the trim, so undo removes the
    // object that the trim created.
    EXPECT_EQ(pBranch->m_pEditData, nullptr);
    ASSERT_TRUE(Document().Redo());
    ASSERT_NE(pBranch->m_pEditData, nullptr);
    EXPECT_EQ(pBranch->m_pEditData->m_fDistanceAlongSampledSpine, 0.5f);
}

TEST_F(TreeDocumentUndoTest, ColourStrokeSnapshotsParkTheMapsTheStrokeChanges)
{
    CStartNode* pRoot = Model().m_pRootNode;
    ASSERT_NE(pRoot, nullptr);
    pRoot->CreateEditData();
    // Kept across the undos of all cases, so the restore has to refill this edit data and not
    // replace it.
    SNodeEditData& sData = *pRoot->m_pEditData;
    // Gives each map 4 * 4 = 16 equal values, so a single element later stands for the whole map.
    const auto fill = [&](float fValue) {
        for (SPaintBuffer& sMap : sData.m_aPaintMaps)
        {
            sMap.m_nWidth = sMap.m_nHeight = 4;
            sMap.m_vecData.assign(16, fValue);
            sMap.m_bWasClear = false;
        }
    };
    CNodeManipulator& manipulator = Document().m_cManipulator;
    manipulator.m_bPainting = true;
    manipulator.m_ePaintMode = 2;
    // The maps that operation 0 changes. Operations 1 and 3 change the three separate paint maps
    // as well, as the table below lists.
    const std::vector<SNodeEditData::EPaintMap> vecAdjusted = {SNodeEditData::ePaintRed, SNodeEditData::ePaintGreen,
                                                               SNodeEditData::ePaintBlue, SNodeEditData::ePaintWeight};
    struct SCase
    {
            int nOperation;
            std::vector<std::string> vecParked;
    };
    const std::vector<SCase> vecCases = {
        {0, {"PaintRed", "PaintGreen", "PaintBlue", "PaintAlpha"}},
        {1,
         {"PaintRed", "PaintGreen", "PaintBlue", "PaintAlpha", "PaintRedPaint", "PaintGreenPaint", "PaintBluePaint"}},
        {3,
         {"PaintRed", "PaintGreen", "PaintBlue", "PaintAlpha", "PaintRedPaint", "PaintGreenPaint", "PaintBluePaint"}},
    };
    for (const SCase& sCase : vecCases)
    {
        SCOPED_TRACE(sCase.nOperation);
        // The operation is kept per paint mode, so it is written to the slot of mode 2, the mode
        // chosen above.
        manipulator.m_aePaintOperation[2] = sCase.nOperation;
        // The maps hold 1 at the snapshot and 2 afterwards. After the undo a 1 therefore marks a
        // map that the record held, and a 2 one that it left out.
        fill(1.0f);
        g_pSysApp->SaveUndoState(pRoot, "Paint vertex colors", false);
        fill(2.0f);
        Document().CloseUndoStep();
        // Compares names and order. The check below it asks for one chunk of map data per name, so
        // no map is stored without being listed.
        EXPECT_EQ(SnapshotFreeHandChildren(Document()), sCase.vecParked);
        EXPECT_EQ(Document().GetUndoStack().back()->m_vecRecords.back()->m_mapChunks.size(), sCase.vecParked.size());
        ASSERT_TRUE(Document().Undo());
        for (int i = 0; i < SNodeEditData::ePaintMapCount; ++i)
        {
            // Everything except displacement and vertices counts as a colour map here. Operations
            // 1 and 3 restore that whole group, operation 0 just the maps in vecAdjusted.
            const bool bColour = i != SNodeEditData::ePaintDisplacement && i != SNodeEditData::ePaintVertices;
            const bool bParked = sCase.nOperation != 0
                                     ? bColour
                                     : std::find(vecAdjusted.begin(), vecAdjusted.end(), i) != vecAdjusted.end();
            // The size is asserted first, so that reading element 5 is within range.
            ASSERT_EQ(sData.m_aPaintMaps[i].m_vecData.size(), 16u) << i;
            EXPECT_EQ(sData.m_aPaintMaps[i].m_vecData[5], bParked ? 1.0f : 2.0f) << i;
        }
    }
    manipulator.m_bPainting = false;
}

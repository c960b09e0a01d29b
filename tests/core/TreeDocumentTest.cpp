// The document's node element and its undo snapshots with the blocks they park in memory.
#include "document/TreeDocument.h"
#include "RecordingSysApp.h"
#include "ScriptedNode.h"
#include "TestPropertyContainer.h"
#include "document/UndoRecord.h"
#include "forces/ForceObject.h"
#include "generators/Generator.h"
#include "model/SceneFactories.h"
#include "model/TreeModel.h"
#include "nodes/core/FreeHandXml.h"
#include "nodes/core/NodeEdit.h"
#include "nodes/core/NodeEditData.h"
#include "oxacommon/OxaBase64.h"
#include "oxacommon/OxaXMLInterface.h"

#include <QScopedValueRollback>
#include <QSettings>
#include <QTemporaryDir>
#include <memory>
#include <utility>
#include <pugixml.hpp>

namespace
{

// The application's answers about snapshots come from the active document.
class CDocumentSysApp : public CRecordingSysApp
{
    public:
        bool IsRestoringSnapshot() override { return m_pDocument && m_pDocument->IsRestoringUndoSnapshot(); }
        CTreeDocument* GetActiveTreeDocument() override { return m_pDocument.get(); }

        // Made once the host is installed: the document's model asks the host while it is built.
        std::unique_ptr<CTreeDocument> m_pDocument;
};

// A node that notes what the document says while it saves and loads, and parks a block on each save.
class CProbeNode : public CScriptedNode
{
    public:
        CProbeNode() : CScriptedNode("probe") {}

        void SaveXml(OxaXMLInterface& xml) override
        {
            RecordOwnChange();
            m_vecSeen.push_back(std::string("save") + (m_pDocument->IsWritingUndoSnapshot() ? " writing" : "") +
                                (m_pDocument->IsRestoringUndoSnapshot() ? " restoring" : ""));
            const int nValue = static_cast<int>(m_aEdits.size());
            m_uiLastHandle = m_pDocument->StoreUndoRamChunk(&nValue, sizeof(nValue));
            CScriptedNode::SaveXml(xml);
            if (m_nPaintBlockBytes > 0)
            {
                // A 2 x 2 map in the parked form, its block of the given size, named by a handle that may be off.
                const std::vector<float> vecBlock(m_nPaintBlockBytes / sizeof(float), 5.0f);
                const uint64_t uiHandle =
                    m_pDocument->StoreUndoRamChunk(vecBlock.data(), m_nPaintBlockBytes) + m_uiHandleShift;
                xml.AppendChild("PaintDisplacement");
                xml.WriteChildInt("m_nWidth", 2);
                xml.WriteChildInt("m_nHeight", 2);
                xml.WriteChildInt("m_bWasClear", 0);
                xml.AppendChild("RamChunk");
                xml.WriteChildBinary("pData", &uiHandle, sizeof(uiHandle));
                xml.GoToParent();
                xml.GoToParent();
            }
        }
        void LoadXml(OxaXMLInterface& xml) override
        {
            RecordOwnChange();
            m_vecSeen.push_back(std::string("load") + (m_pDocument->IsWritingUndoSnapshot() ? " writing" : "") +
                                (m_pDocument->IsRestoringUndoSnapshot() ? " restoring" : ""));
            m_bBlockFound = m_pDocument->FindUndoRamChunk(m_uiHandleToFind) != nullptr;
            CScriptedNode::LoadXml(xml);
            if (xml.GoToChild("PaintDisplacement"))
            {
                LoadPaintBuffer(xml, m_sMap);
                xml.GoToParent();
            }
        }

        // As a node whose change handlers record an undo step would, once per save or load.
        void RecordOwnChange()
        {
            if (!m_bRecordsOwnChanges || m_bRecording)
                return;
            const QScopedValueRollback recording(m_bRecording, true);
            m_pDocument->PushUndoSnapshot(this, "own change", false);
        }

        CTreeDocument* m_pDocument = nullptr;
        bool m_bRecordsOwnChanges = false;
        bool m_bRecording = false;
        std::vector<std::string> m_vecSeen;
        uint64_t m_uiLastHandle = 0;   // of the block parked at the last save
        uint64_t m_uiHandleToFind = 0; // looked up at the next load
        bool m_bBlockFound = false;
        size_t m_nPaintBlockBytes = 0; // a parked paint map is written when not 0
        uint64_t m_uiHandleShift = 0;
        SPaintBuffer m_sMap;
};

class TreeDocumentTest : public ::testing::Test
{
    protected:
        void SetUp() override
        {
            m_sysApp.m_pDocument = std::make_unique<CTreeDocument>();
            m_node.m_pDocument = m_sysApp.m_pDocument.get();
            m_node.SetGenerator(&m_generator);
            // Records find their objects in the document's model.
            m_sysApp.m_pDocument->GetModel().m_vecGenerators.push_back(&m_generator);
            m_generator.m_vecNodes.push_back(&m_node);
        }
        void TearDown() override
        {
            std::erase(m_sysApp.m_pDocument->GetModel().m_vecGenerators, &m_generator);
            std::erase(m_generator.m_vecNodes, &m_node);
            m_sysApp.m_pDocument.reset();
        }

        void AddEdit(float fOffset)
        {
            SNodeEdit edit;
            edit.fOffset = fOffset;
            m_node.m_aEdits.push_back(edit);
        }

        CDocumentSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CTreeModel m_model;
        CGenerator m_generator{&m_model};
        CScriptedNode m_parent{"parent"};
        CProbeNode m_node;
};

} // namespace

TEST_F(TreeDocumentTest, NodeElementHoldsTypeIdentifiersAndTheNodeState)
{
    m_node.LinkTo(&m_parent, true);
    m_node.SetHidden(true);
    AddEdit(1.0f);

    OxaMasterXMLInterface xml;
    xml.NewDocument("Model", "");
    m_sysApp.m_pDocument->SerializeObjects(xml, {&m_node});
    EXPECT_EQ(xml.GetElementName(), "Model");
    const pugi::xml_node node = xml.GetCurrentElement().child("Nodes").child("Node");
    ASSERT_TRUE(node);
    EXPECT_EQ(std::string(node.attribute("Type").value()), m_node.GetClassName());
    std::string strChildren;
    for (const pugi::xml_node child : node.children())
        strChildren += std::string(child.name()) + " ";
    EXPECT_EQ(strChildren, "GeneratorGUID ParentGUID Name GUID Hidden Extra Properties ");
    EXPECT_EQ(std::string(node.child("GeneratorGUID").text().get()), EncodeBase64(&m_generator.GetGuid(), 16));
    EXPECT_EQ(std::string(node.child("ParentGUID").text().get()), EncodeBase64(&m_parent.GetGuid(), 16));
    EXPECT_EQ(std::string(node.child("GUID").text().get()), EncodeBase64(&m_node.GetGuid(), 16));
    EXPECT_EQ(std::string(node.child("Name").text().get()), m_node.GetName());
    EXPECT_STREQ(node.child("Hidden").text().get(), "true");
    EXPECT_STREQ(node.child("Extra").child("Edits").child("Edit").attribute("offset").value(), "1065353216");
    EXPECT_EQ(m_node.m_vecSeen, (std::vector<std::string>{"save"}));
    EXPECT_EQ(m_node.m_uiLastHandle, 0u); // no undo record to hold a block

    // Reading the element into a node of another type is refused.
    xml.GoToChild("Nodes");
    xml.GoToChild("Node");
    struct COtherType : CScriptedNode
    {
            std::string GetClassName() const override { return "Other"; }
    } otherType;
    EXPECT_FALSE(m_sysApp.m_pDocument->ReadNodeElement(xml, otherType));
}

TEST_F(TreeDocumentTest, UndoSnapshotsReplaceTheEditsAndFeedRedo)
{
    CTreeDocument& document = *m_sysApp.m_pDocument;
    AddEdit(1.0f);
    m_node.m_anEditIndex[CNode::ePlacementEditX] = 0;
    document.PushUndoSnapshot(&m_node, "node manipulation", false);
    EXPECT_EQ(CTreeDocument::GetNewestLabel(document.GetUndoStack()), "node manipulation");
    const uint64_t uiFirstHandle = m_node.m_uiLastHandle;
    EXPECT_NE(uiFirstHandle, 0u);
    EXPECT_EQ(document.FindUndoRamChunk(uiFirstHandle), nullptr); // only its own restore follows a handle

    AddEdit(2.0f);
    AddEdit(3.0f);
    m_node.m_anEditIndex[CNode::ePlacementEditY] = 2;
    m_node.m_uiHandleToFind = uiFirstHandle;
    ASSERT_TRUE(document.ApplyUndoRecord(document.GetUndoStack(), &document.GetRedoStack()));
    ASSERT_EQ(m_node.m_aEdits.size(), 1u);
    EXPECT_EQ(m_node.m_aEdits[0].fOffset, 1.0f);
    EXPECT_EQ(m_node.m_anEditIndex[CNode::ePlacementEditX], 0);
    EXPECT_EQ(m_node.m_anEditIndex[CNode::ePlacementEditY], -1);
    EXPECT_EQ(m_node.m_vecSeen, (std::vector<std::string>{"save writing", "save writing", "load restoring"}));
    EXPECT_TRUE(m_node.m_bBlockFound); // the restored record's blocks are reachable while it is read
    EXPECT_FALSE(document.IsRestoringUndoSnapshot());
    // The applied record is gone, and with it its block; the handle names nothing any more.
    EXPECT_EQ(document.FindUndoRamChunk(uiFirstHandle), nullptr);
    EXPECT_TRUE(document.GetUndoStack().empty());

    ASSERT_TRUE(document.ApplyUndoRecord(document.GetRedoStack(), &document.GetUndoStack()));
    EXPECT_EQ(m_node.m_aEdits.size(), 3u);
    EXPECT_EQ(m_node.m_anEditIndex[CNode::ePlacementEditY], 2);
    EXPECT_FALSE(document.ApplyUndoRecord(document.GetRedoStack(), nullptr));

    // A new snapshot drops what could be redone.
    ASSERT_TRUE(document.ApplyUndoRecord(document.GetUndoStack(), &document.GetRedoStack()));
    document.PushUndoSnapshot(&m_node, "node reset", false);
    EXPECT_TRUE(document.GetRedoStack().empty());
}

// Only the user's action is a step: what an object records of itself while its snapshot is written or restored
// adds nothing, and an object no record can hold is not recorded at all.
TEST_F(TreeDocumentTest, SnapshotsTakenWhileWritingOrRestoringAndOfForeignObjectsAreIgnored)
{
    CTreeDocument& document = *m_sysApp.m_pDocument;
    CTestPropertyContainer foreign;
    document.PushUndoSnapshot(&foreign, "property change", false);
    EXPECT_TRUE(document.GetUndoStack().empty());
    EXPECT_FALSE(document.Undo());

    m_node.m_bRecordsOwnChanges = true;
    AddEdit(1.0f);
    document.PushUndoSnapshot(&m_node, "node manipulation", false);
    document.CloseUndoStep();
    ASSERT_EQ(document.GetUndoStack().size(), 1u);
    EXPECT_EQ(document.GetUndoStack().back()->m_vecRecords.size(), 1u);
    EXPECT_EQ(CTreeDocument::GetNewestLabel(document.GetUndoStack()), "node manipulation");

    AddEdit(2.0f);
    ASSERT_TRUE(document.Undo());
    EXPECT_EQ(m_node.m_aEdits.size(), 1u);
    EXPECT_TRUE(document.GetUndoStack().empty());
    ASSERT_EQ(document.GetRedoStack().size(), 1u);
    ASSERT_TRUE(document.Redo());
    EXPECT_EQ(m_node.m_aEdits.size(), 2u);
    ASSERT_EQ(document.GetUndoStack().size(), 1u);
    EXPECT_EQ(document.GetUndoStack().back()->m_vecRecords.size(), 1u);
    EXPECT_TRUE(document.GetRedoStack().empty());
}

// Undo ends a step still open: the next record starts a step of its own above the older ones and drops the redo
// step, instead of joining the step below.
TEST_F(TreeDocumentTest, UndoEndsTheOpenStep)
{
    CTreeDocument& document = *m_sysApp.m_pDocument;
    document.PushUndoSnapshot(&m_node, "first", false);
    document.CloseUndoStep();
    AddEdit(1.0f);
    document.PushUndoSnapshot(&m_node, "second", false); // left open
    AddEdit(2.0f);
    ASSERT_TRUE(document.Undo());
    ASSERT_EQ(m_node.m_aEdits.size(), 1u);

    document.PushUndoSnapshot(&m_node, "third", false);
    AddEdit(3.0f);
    ASSERT_EQ(document.GetUndoStack().size(), 2u);
    EXPECT_EQ(CTreeDocument::GetNewestLabel(document.GetUndoStack()), "third");
    EXPECT_TRUE(document.GetRedoStack().empty());
    ASSERT_TRUE(document.Undo());
    ASSERT_EQ(m_node.m_aEdits.size(), 1u); // only the third action is taken back
    EXPECT_EQ(m_node.m_aEdits[0].fOffset, 1.0f);
    EXPECT_EQ(CTreeDocument::GetNewestLabel(document.GetUndoStack()), "first");
}

// The modified mark follows the undo position: back at the saved step the tree is unmodified, anywhere else it
// is, and once a new step below the saved one dropped the redo steps the saved state is out of reach.
TEST_F(TreeDocumentTest, TheModifiedMarkClearsWhenUndoReturnsToTheSavedStep)
{
    CTreeDocument& document = *m_sysApp.m_pDocument;
    auto change = [&](float fOffset) {
        document.PushUndoSnapshot(&m_node, "node manipulation", false);
        document.CloseUndoStep();
        AddEdit(fOffset);
        document.SetModified(true);
    };
    auto undo = [&] { return document.ApplyUndoRecord(document.GetUndoStack(), &document.GetRedoStack()); };
    auto redo = [&] { return document.ApplyUndoRecord(document.GetRedoStack(), &document.GetUndoStack()); };

    // Opened unmodified; two changes, both undone: back where the file was.
    change(1.0f);
    change(2.0f);
    ASSERT_TRUE(undo());
    EXPECT_TRUE(document.IsModified());
    ASSERT_TRUE(undo());
    EXPECT_FALSE(document.IsModified());
    ASSERT_TRUE(redo());
    EXPECT_TRUE(document.IsModified());

    // Saved after one change: undo leaves the saved state, redo comes back to it.
    document.MarkSavedUndoPosition();
    document.SetModified(false);
    ASSERT_TRUE(undo());
    EXPECT_TRUE(document.IsModified());
    ASSERT_TRUE(redo());
    EXPECT_FALSE(document.IsModified());

    // A new change below the saved step: the saved state cannot come back by undo or redo.
    ASSERT_TRUE(undo());
    change(3.0f);
    ASSERT_TRUE(undo());
    EXPECT_TRUE(document.IsModified());
    ASSERT_TRUE(redo());
    EXPECT_TRUE(document.IsModified());
}

// Dropping the oldest steps for memory moves the saved state one step nearer the bottom, and puts it out of reach
// once the step that led back to it is gone.
TEST_F(TreeDocumentTest, TheSavedStateFollowsTheStepsDroppedForMemory)
{
    CTreeDocument& document = *m_sysApp.m_pDocument;
    auto change = [&](float fOffset) {
        document.PushUndoSnapshot(&m_node, "node manipulation", false);
        document.CloseUndoStep();
        AddEdit(fOffset);
        document.SetModified(true);
    };
    auto dropOldest = [&] { document.SetUndoMemoryLimit(document.GetUndoMemoryBytes() - 1); };

    // Saved after three changes; the first step goes: undo leaves the saved state, redo comes back to it.
    for (const float fOffset : {1.0f, 2.0f, 3.0f})
        change(fOffset);
    document.MarkSavedUndoPosition();
    document.SetModified(false);
    dropOldest();
    ASSERT_EQ(document.GetUndoStack().size(), 2u);
    ASSERT_TRUE(document.Undo());
    EXPECT_TRUE(document.IsModified());
    ASSERT_TRUE(document.Redo());
    EXPECT_FALSE(document.IsModified());

    // Saved before any change; once the first step is dropped, undoing all that is left is still a change.
    document.SetUndoMemoryLimit(size_t{1} << 30);
    ASSERT_TRUE(document.Undo());
    ASSERT_TRUE(document.Undo());
    document.MarkSavedUndoPosition();
    change(4.0f);
    change(5.0f);
    dropOldest();
    ASSERT_EQ(document.GetUndoStack().size(), 1u);
    ASSERT_TRUE(document.Undo());
    EXPECT_TRUE(document.GetUndoStack().empty());
    EXPECT_TRUE(document.IsModified());
}

// The saved state at the bottom of what is left, or reached by a redo step, stays reachable when steps go for
// memory: saved after the first change, that step goes and undoing the rest comes back to it; then the far redo
// step goes and a redo and undo still come back to it.
TEST_F(TreeDocumentTest, TheSavedStateAtTheBottomStaysReachableWhenStepsAreDropped)
{
    CTreeDocument& document = *m_sysApp.m_pDocument;
    auto change = [&](float fOffset) {
        document.PushUndoSnapshot(&m_node, "node manipulation", false);
        document.CloseUndoStep();
        AddEdit(fOffset);
        document.SetModified(true);
    };
    auto dropOldest = [&] { document.SetUndoMemoryLimit(document.GetUndoMemoryBytes() - 1); };

    change(1.0f);
    document.MarkSavedUndoPosition();
    document.SetModified(false);
    change(2.0f);
    change(3.0f);
    dropOldest();
    ASSERT_EQ(document.GetUndoStack().size(), 2u);
    ASSERT_TRUE(document.Undo());
    ASSERT_TRUE(document.Undo());
    EXPECT_TRUE(document.GetUndoStack().empty());
    EXPECT_FALSE(document.IsModified());
    EXPECT_EQ(m_node.m_aEdits.size(), 1u);

    ASSERT_EQ(document.GetRedoStack().size(), 2u);
    dropOldest();
    ASSERT_EQ(document.GetRedoStack().size(), 1u);
    ASSERT_TRUE(document.Redo());
    EXPECT_TRUE(document.IsModified());
    ASSERT_TRUE(document.Undo());
    EXPECT_FALSE(document.IsModified());
}

// Taking back a step made after the save returns to the saved state; taking back the step the file was saved at
// loses the saved state for good: a later change at the same depth is still a change. An empty history has no label to show.
TEST_F(TreeDocumentTest, RevertingTheSavedStepLeavesNoSavedStateToComeBackTo)
{
    CTreeDocument& document = *m_sysApp.m_pDocument;
    EXPECT_EQ(CTreeDocument::GetNewestLabel(document.GetUndoStack()), "");
    auto change = [&](float fOffset) {
        document.PushUndoSnapshot(&m_node, "node manipulation", false);
        document.CloseUndoStep();
        AddEdit(fOffset);
        document.SetModified(true);
    };
    // Reverting a change made after the save comes back to the saved tree.
    change(1.0f);
    document.MarkSavedUndoPosition();
    document.SetModified(false);
    change(2.0f);
    document.RevertToLastSnapshot();
    EXPECT_FALSE(document.IsModified());
    EXPECT_EQ(m_node.m_aEdits.size(), 1u);

    change(2.0f);
    document.MarkSavedUndoPosition();
    document.SetModified(false);
    document.RevertToLastSnapshot();
    EXPECT_TRUE(document.IsModified());
    EXPECT_TRUE(document.GetRedoStack().empty());
    change(3.0f); // back at the saved depth, but not the saved tree
    ASSERT_TRUE(document.ApplyUndoRecord(document.GetUndoStack(), &document.GetRedoStack()));
    ASSERT_TRUE(document.ApplyUndoRecord(document.GetRedoStack(), &document.GetUndoStack()));
    EXPECT_TRUE(document.IsModified());
}

// A block joined to the newest step after it was written counts against the undo memory at once: the oldest
// step goes as soon as the block passes the limit.
TEST_F(TreeDocumentTest, ABlockJoinedToTheNewestStepKeepsTheHistoryWithinItsMemory)
{
    CTreeDocument& document = *m_sysApp.m_pDocument;
    EXPECT_EQ(document.GetUndoMemoryBytes(), 0u); // an empty history holds nothing
    for (const char* szLabel : {"first", "second"})
    {
        document.PushUndoSnapshot(&m_node, szLabel, false);
        document.CloseUndoStep();
    }
    document.SetUndoMemoryLimit(document.GetUndoMemoryBytes() + 1000);
    ASSERT_EQ(document.GetUndoStack().size(), 2u);
    const std::vector<char> vecBlock(2000, 7);
    ASSERT_NE(document.StoreUndoRamChunk(vecBlock.data(), vecBlock.size()), 0u);
    EXPECT_EQ(document.GetUndoStack().size(), 1u);
    EXPECT_EQ(CTreeDocument::GetNewestLabel(document.GetUndoStack()), "second");
}

// The undo memory starts from the preference in megabytes, at least one, and 256 without it.
TEST_F(TreeDocumentTest, UndoMemoryStartsFromItsPreferenceAndAtLeastOneMegabyte)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path());
    const QSettings::Format ePrevious = QSettings::defaultFormat();
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings().clear();
    EXPECT_EQ(CTreeDocument().GetUndoMemoryLimit(), size_t{256} << 20);
    for (const auto& [nMegabytes, nBytes] : {std::pair{3, size_t{3} << 20}, std::pair{1, size_t{1} << 20},
                                            std::pair{0, size_t{1} << 20}, std::pair{-5, size_t{1} << 20}})
    {
        QSettings().setValue("preferences/undo_memory_mb", nMegabytes);
        EXPECT_EQ(CTreeDocument().GetUndoMemoryLimit(), nBytes) << nMegabytes;
    }
    QSettings().clear();
    QSettings::setDefaultFormat(ePrevious);
}

TEST_F(TreeDocumentTest, BlocksNeedAnUndoRecordAndHandlesAreNeverReused)
{
    CTreeDocument& document = *m_sysApp.m_pDocument;
    const char aBytes[3] = {1, 2, 3};
    EXPECT_EQ(document.StoreUndoRamChunk(aBytes, 3), 0u);
    document.PushUndoSnapshot(&m_node, "first", false);
    {
        // Without an open tree the application has no record to park a block in.
        std::unique_ptr<CTreeDocument> pOpen = std::move(m_sysApp.m_pDocument);
        EXPECT_EQ(g_pSysApp->StoreUndoRamChunk(aBytes, 3), 0u);
        EXPECT_EQ(g_pSysApp->FindUndoRamChunk(1), nullptr);
        m_sysApp.m_pDocument = std::move(pOpen);
    }
    // The application's service parks in the open tree's newest record, as the document's own does.
    const uint64_t uiAppHandle = g_pSysApp->StoreUndoRamChunk(aBytes, 3);
    ASSERT_NE(uiAppHandle, 0u);
    const uint64_t uiHandle = document.StoreUndoRamChunk(aBytes, 3); // joins the newest record
    ASSERT_GT(uiHandle, uiAppHandle);
    EXPECT_EQ(document.GetUndoStack().back()->m_vecRecords.back()->m_mapChunks.count(uiAppHandle), 1u);
    EXPECT_EQ(document.FindUndoRamChunk(0), nullptr);
    EXPECT_EQ(document.FindUndoRamChunk(uiHandle), nullptr);
    m_node.m_uiHandleToFind = uiHandle;
    ASSERT_TRUE(document.ApplyUndoRecord(document.GetUndoStack(), nullptr));
    EXPECT_TRUE(m_node.m_bBlockFound);
    document.CloseUndoStep();
    document.PushUndoSnapshot(&m_node, "second", false);
    EXPECT_GT(document.StoreUndoRamChunk(aBytes, 3), uiHandle);
    // The first record is gone: its handle names nothing, not even while another record is restored.
    ASSERT_TRUE(document.ApplyUndoRecord(document.GetUndoStack(), nullptr));
    EXPECT_FALSE(m_node.m_bBlockFound);
}

TEST_F(TreeDocumentTest, AParkedMapIsTakenOnlyFromItsOwnRecordAndAtItsSize)
{
    CTreeDocument& document = *m_sysApp.m_pDocument;
    struct SCase
    {
            const char* szName;
            size_t nBlockBytes;
            uint64_t uiHandleShift;
            bool bTaken;
    };
    uint64_t uiFirstMapHandle = 0;
    for (const SCase& sCase : {SCase{"its own block", 16, 0, true}, SCase{"a short block", 12, 0, false},
                               SCase{"a longer block", 20, 0, false}, SCase{"a foreign handle", 16, 1000, false}})
    {
        SCOPED_TRACE(sCase.szName);
        m_node.m_sMap.m_nWidth = m_node.m_sMap.m_nHeight = 1;
        m_node.m_sMap.m_vecData.assign(1, 7.0f);
        m_node.m_nPaintBlockBytes = sCase.nBlockBytes;
        m_node.m_uiHandleShift = sCase.uiHandleShift;
        document.CloseUndoStep();
        document.PushUndoSnapshot(&m_node, "paint", false);
        if (uiFirstMapHandle == 0)
            uiFirstMapHandle = m_node.m_uiLastHandle + 1;
        ASSERT_TRUE(document.Undo());
        if (sCase.bTaken)
            EXPECT_EQ(m_node.m_sMap.m_vecData, (std::vector<float>(4, 5.0f)));
        else
            EXPECT_EQ(m_node.m_sMap.m_vecData, (std::vector<float>{7.0f}));
        EXPECT_EQ(m_node.m_sMap.m_nWidth, sCase.bTaken ? 2 : 1);
    }
    // A stale handle, of a record applied before, is no more followed than a foreign one. The handles are
    // handed out in turn: the probe parks one block and then the map at each save.
    m_node.m_sMap.m_vecData.assign(1, 7.0f);
    m_node.m_sMap.m_nWidth = m_node.m_sMap.m_nHeight = 1;
    m_node.m_nPaintBlockBytes = 16;
    m_node.m_uiHandleShift = uiFirstMapHandle - (m_node.m_uiLastHandle + 3);
    document.CloseUndoStep();
    document.PushUndoSnapshot(&m_node, "paint", false);
    ASSERT_TRUE(document.Undo());
    EXPECT_EQ(m_node.m_sMap.m_vecData, (std::vector<float>{7.0f}));
}

// A record whose snapshot reads as XML but does not hold its object is as damaged as one that does not read: the
// step is reported and dropped, and the object keeps its state.
TEST_F(TreeDocumentTest, ARecordWithoutItsObjectIsDroppedAndChangesNothing)
{
    CTreeDocument& document = *m_sysApp.m_pDocument;
    struct SCase
    {
            const char* szName;
            bool bRenameSection; // else the section stays and loses its element
    };
    for (const SCase& sCase : {SCase{"no section", true}, SCase{"an empty section", false}})
    {
        SCOPED_TRACE(sCase.szName);
        m_sysApp.Clear();
        document.PushUndoSnapshot(&m_node, "node manipulation", false);
        document.CloseUndoStep();
        AddEdit(1.0f);
        const size_t nEdits = m_node.m_aEdits.size();
        std::vector<unsigned char>& vecSnapshot = document.GetUndoStack().back()->m_vecRecords[0]->m_vecSnapshot;
        OxaMasterXMLInterface xml;
        ASSERT_TRUE(xml.LoadFromCompressedBuffer(vecSnapshot.data(), vecSnapshot.size()));
        pugi::xml_node section = xml.GetCurrentElement().root().first_child().first_child();
        ASSERT_TRUE(section);
        if (sCase.bRenameSection)
            section.set_name("Elsewhere");
        else
            while (section.first_child())
                section.remove_child(section.first_child());
        vecSnapshot = xml.SaveToCompressedBuffer();

        EXPECT_FALSE(document.Undo());
        EXPECT_EQ(m_node.m_aEdits.size(), nEdits);
        EXPECT_TRUE(document.GetUndoStack().empty());
        EXPECT_TRUE(document.GetRedoStack().empty());
        EXPECT_NE(m_sysApp.GetPrintedText().find("cannot be read"), std::string::npos);
    }
}

// Undo takes an added object away without recording the deletion as a new action.
TEST_F(TreeDocumentTest, UndoingAnAdditionRecordsNoDeletion)
{
    CTreeDocument& document = *m_sysApp.m_pDocument;
    CTreeModel& model = document.GetModel();
    CForceObject* pForce = CreateForceObject(&model, 0, false);
    ASSERT_NE(pForce, nullptr);
    document.PushUndoSnapshot(pForce, "new force", true);
    document.CloseUndoStep();
    m_sysApp.Clear();
    ASSERT_TRUE(document.Undo());
    EXPECT_TRUE(model.m_vecForces.empty());
    EXPECT_TRUE(m_sysApp.GetUndoSteps().empty());
    EXPECT_EQ(document.GetRedoStack().size(), 1u);
}

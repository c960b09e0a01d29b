#pragma once
// CTreeDocument: the document of one tree. It writes and reads the model's objects as XML (model files, undo
// snapshots and clipboard copies share one form) and keeps the undo and redo snapshots. While a snapshot is
// written or re-applied it says so, so that objects can save or restore their state accordingly; binary
// blocks that a snapshot parks in memory belong to its undo record and are named by handles that stay unique
// for the life of the document.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CNode;
class OxaXMLInterface;

class CTreeDocument
{
    public:
        struct SUndoRecord;
        using UndoStack = std::vector<std::unique_ptr<SUndoRecord>>;

        CTreeDocument();
        virtual ~CTreeDocument();
        CTreeDocument(const CTreeDocument&) = delete;
        CTreeDocument& operator=(const CTreeDocument&) = delete;

        // Appends "Nodes" under the cursor with one "Node" element per node; the cursor stays.
        void SerializeObjects(OxaXMLInterface& xml, const std::vector<CNode*>& vecNodes);
        // One "Node" element under the cursor: the attribute "Type", the binary "GeneratorGUID" and "ParentGUID",
        // "Name", "GUID", "Hidden", the node's own state in "Extra" and "Properties". The cursor stays.
        void WriteNodeElement(OxaXMLInterface& xml, CNode& node);
        // Reads a "Node" element (the cursor on it) into an existing node: its identifier, hidden flag and the
        // state in "Extra". The cursor stays. False when the element is of another node type.
        bool ReadNodeElement(OxaXMLInterface& xml, CNode& node);

        // Records the node's state before a change as the newest undo snapshot; the redo snapshots are dropped.
        void PushUndoSnapshot(CNode* pNode, const char* szLabel, bool bFlag);
        // Takes the newest snapshot off stackFrom and re-applies it to its object. With pStackOpposite the object's
        // current state is first recorded there (undo feeds redo and back). False when stackFrom is empty.
        bool ApplyUndoRecord(UndoStack& stackFrom, UndoStack* pStackOpposite);
        UndoStack& GetUndoStack() { return m_stackUndo; }
        UndoStack& GetRedoStack() { return m_stackRedo; }
        // The label of the newest snapshot of the stack; empty when it has none.
        static std::string GetNewestLabel(const UndoStack& stack);

        bool IsWritingUndoSnapshot() const { return m_bWritingUndoSnapshot; }
        bool IsRestoringUndoSnapshot() const { return m_bRestoringUndoSnapshot; }

        // Copies a block into memory owned by the undo record being written (else the newest undo record) and
        // answers its handle; 0 when there is no record. The block is freed with its record.
        uint64_t StoreUndoRamChunk(const void* pBytes, size_t nLength);
        // The block a handle names while its record exists; null for any other handle, which is never followed.
        const std::vector<unsigned char>* FindUndoRamChunk(uint64_t uiHandle) const;

    private:
        std::unique_ptr<SUndoRecord> WriteSnapshot(CNode* pNode, const std::string& strLabel, bool bFlag);

        UndoStack m_stackUndo;
        UndoStack m_stackRedo;
        SUndoRecord* m_pRecordBeingWritten = nullptr;
        SUndoRecord* m_pRecordBeingRestored = nullptr;
        uint64_t m_uiLastChunkHandle = 0;
        bool m_bWritingUndoSnapshot = false;
        bool m_bRestoringUndoSnapshot = false;
};

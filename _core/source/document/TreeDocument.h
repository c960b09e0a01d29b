#pragma once
// CTreeDocument: the document of one tree. It holds the tree's model and writes and reads it as XML: model
// files (gzip-compressed, written atomically), generator templates, undo snapshots and clipboard copies share
// one object form. It keeps the undo and redo snapshots, and while a file or snapshot is written or read it
// says so, so that objects can save or restore their state accordingly; binary blocks that a snapshot parks
// in memory belong to its undo record and are named by handles that stay unique for the life of the document.
#include "document/PackageOptions.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaDisplaySystem.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CGenerator;
class CNode;
class OxaMasterXMLInterface;
class OxaXMLInterface;

// Maps from an ID in an imported file to the ID in the open tree, one per asset kind and two for the
// document's own import.
struct SImportIdMaps
{
        std::map<int, int> m_mapMaterials;
        std::map<int, int> m_mapMeshes;
        std::map<int, int> m_mapRoughness;
        std::map<int, int> m_mapMasks;
        std::map<int, int> m_mapFurtherA;
        std::map<int, int> m_mapFurtherB;
};

// Which parts of another model file an import merges into the open tree. Every choice starts on, as the
// import dialog does.
struct STreeImportOptions
{
        bool m_bGenerators = true;
        bool m_bNodeEdits = true; // only together with m_bGenerators
        bool m_bForces = true;
        bool m_bMaterials = true;
        bool m_bMeshes = true;
        bool m_bDisplacements = true; // the roughness (displacement) maps
        bool m_bMasks = true;
        bool m_bCollisionObjects = true;
        bool m_bCaptureCameras = true;
};

class CTreeDocument : public OxaDisplaySystem
{
    public:
        struct SUndoRecord;
        using UndoStack = std::vector<std::unique_ptr<SUndoRecord>>;

        // What the document is doing with a file; anything but idle counts as serialising.
        enum class EFileState
        {
            eIdle,
            eOpening,  // a model file is read
            eTemplate, // a template is read
            eWriting,  // a model or template file is written
        };

        // Root element, the version written and the comment of model and template files.
        static constexpr const char* c_szRootElement = "GrovanithModel";
        static constexpr const char* c_szFileVersion = "10.1.0";
        static constexpr const char* c_szFileComment = "Grovanith Modeler model";

        CTreeDocument();
        ~CTreeDocument() override;
        CTreeDocument(const CTreeDocument&) = delete;
        CTreeDocument& operator=(const CTreeDocument&) = delete;

        SGuid GetClassGuid() const override;
        std::string GetClassName() const override { return "TreeDocument"; }

        CTreeModel& GetModel() { return m_cModel; }
        SPackageOptions& GetPackageOptions() { return m_sPackageOptions; }
        // The model file's path (UTF-8); empty while the tree has no file.
        const std::string& GetFilePath() const { return m_strFilePath; }
        // A tree opened as the start of a new one forgets the file it came from.
        void SetFilePath(const std::string& strPath) { m_strFilePath = strPath; }
        bool IsModified() const { return m_bModified; }
        void SetModified(bool bModified) { m_bModified = bModified; }
        bool IsComputingSuspended() const { return m_bComputingSuspended; }
        void SetComputingSuspended(bool bSuspended) { m_bComputingSuspended = bSuspended; }

        bool IsOpeningModelFile() const { return m_eFileState == EFileState::eOpening; }
        // Any document read: a model file or a template.
        bool IsLoadingDocument() const
        {
            return m_eFileState == EFileState::eOpening || m_eFileState == EFileState::eTemplate;
        }
        bool IsDocumentWriteFlagSet() const { return m_eFileState == EFileState::eWriting; }
        bool IsSerializing() const { return m_eFileState != EFileState::eIdle; }
        // Writers outside the document (the template writer of the generation editor) mark the document busy
        // while they set up their file, so that no other serialisation starts meanwhile.
        void SetSerializing(bool bSerializing)
        {
            m_eFileState = bSerializing ? EFileState::eWriting : EFileState::eIdle;
        }
        // The folder of the file being written, up to and including its last separator; asset paths are made
        // relative to it.
        const std::string& GetSaveFolder() const { return m_strSaveFolder; }
        void SetSaveFolder(const std::string& strFolder) { m_strSaveFolder = strFolder; }

        // The document's delete command; the tree window deletes its selection.
        virtual void DeleteSelection() {}

        // The "Extra" of the "Window" element: the model's own state here; the tree window adds its view.
        void SaveXml(OxaXMLInterface& xml) override;
        void LoadXml(OxaXMLInterface& xml) override;

        // Reads a model file into the model. The file is checked completely first: a missing, damaged, foreign
        // or too new file is reported and answers false with the model, the path and the modified flag as they
        // were. Objects that cannot be placed (unknown types, missing generators or parents, cycles) are
        // reported one by one and skipped. With bComputeDisabled the document's computing stays suspended.
        bool OpenModelFile(const std::string& strPath, bool bComputeDisabled);
        // Writes the model file (strPath empty: the document's own path), with pOptions for a package save. The
        // old file stays untouched unless the new one was written completely. False, with the document still
        // modified, on any failure.
        bool SaveModelFile(const std::string& strPath, const SPackageOptions* pOptions = nullptr);
        // Adds the generators and links of a template file to the model. The added generators take fresh
        // GUIDs and unique names. Without bCallerLinks the top ones are linked under the first selected
        // generator (else the root generator) with their levels shifted below it; pAdded receives the
        // generators added. bInternal reports unreadable files as errors instead of alerts. False, with nothing
        // added, when the file cannot be read or is no template.
        bool LoadTemplateFile(const std::string& strPath, bool bInternal, bool bCallerLinks,
                              std::vector<CGenerator*>* pAdded = nullptr);

        // Starts a model or template document: the root with its version and the eight object collections.
        static void WriteFileHeader(OxaMasterXMLInterface& xml);
        // Appends one object (a generator, link, force, collision object, scene camera or node) to its
        // collection under the root, generators with their level raised by nLevelOffset. Refused with an error
        // while the document serialises; false also for an object of another kind.
        bool SerializeObjects(OxaPropertyContainer* pObject, OxaXMLInterface& xml, int nLevelOffset, bool bFlag);
        // Reads the object element under the cursor into a new object of the model (into pTarget when given:
        // its name, hidden flag, state and properties). Answers the object read; null when it cannot be read.
        OxaPropertyContainer* DeserializeObjects(OxaXMLInterface& xml, OxaPropertyContainer* pTarget = nullptr);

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
        class CReader;
        friend class CReader;

        std::unique_ptr<SUndoRecord> WriteSnapshot(CNode* pNode, const std::string& strLabel, bool bFlag);
        // The children every object element has: "Name", "GUID", "Hidden", "Extra" (the object's own XML, after
        // a "Level" child when given) and "Properties" (without those the node pOmitting leaves out).
        void WriteObjectChildren(OxaXMLInterface& xml, OxaPropertyContainer& object, const int* pExtraLevel,
                                 const CNode* pOmitting);
        // SerializeObjects without the busy test: the model writer runs under the writing state.
        void AppendObject(OxaPropertyContainer* pObject, OxaXMLInterface& xml, int nLevelOffset);
        // False when a package write could not collect every asset file beside the model (each is reported).
        bool WriteModel(OxaMasterXMLInterface& xml, const SPackageOptions* pOptions);
        // Appends the node and every node below it to "Nodes", depth first (the cursor on the root).
        void WriteNodeTree(OxaXMLInterface& xml, CNode& root);
        void WriteWindowElement(OxaXMLInterface& xml);
        // Reports that serialising is busy; true when it is.
        bool RefuseWhileSerializing() const;

        // Declared first: the model's constructor may already ask what the document is doing.
        EFileState m_eFileState = EFileState::eIdle;
        CTreeModel m_cModel;
        SPackageOptions m_sPackageOptions;
        std::string m_strFilePath;
        std::string m_strSaveFolder;
        bool m_bModified = false;
        bool m_bComputingSuspended = false;
        // The objects read so far by GUID, while a file is read.
        std::map<std::string, OxaPropertyContainer*> m_mapGuidTable;

        UndoStack m_stackUndo;
        UndoStack m_stackRedo;
        SUndoRecord* m_pRecordBeingWritten = nullptr;
        SUndoRecord* m_pRecordBeingRestored = nullptr;
        uint64_t m_uiLastChunkHandle = 0;
        bool m_bWritingUndoSnapshot = false;
        bool m_bRestoringUndoSnapshot = false;
};

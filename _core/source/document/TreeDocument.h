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
        // What the document is doing with a file; anything but idle counts as serialising.
        enum class EFileState
        {
            eIdle,
            eOpening,  // a model file is read
            eTemplate, // a template is read
            eWriting,  // a model or template file is written
            ePasting,  // clipboard objects are read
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
        // The tree holds what its file holds from here: the step on top of the undo stack now is the saved one,
        // and undo or redo back to it clears the modified mark. The open step is closed first, so that a change
        // after the save makes a step of its own.
        void MarkSavedUndoPosition();
        void SetModified(bool bModified) { m_bModified = bModified; }
        bool IsComputingSuspended() const { return m_bComputingSuspended; }
        void SetComputingSuspended(bool bSuspended) { m_bComputingSuspended = bSuspended; }

        bool IsOpeningModelFile() const { return m_eFileState == EFileState::eOpening; }
        // Any document read: a model file or a template.
        bool IsLoadingDocument() const
        {
            return m_eFileState == EFileState::eOpening || m_eFileState == EFileState::eTemplate ||
                   m_eFileState == EFileState::ePasting;
        }
        bool IsDocumentWriteFlagSet() const { return m_eFileState == EFileState::eWriting; }
        bool IsSerializing() const { return m_eFileState != EFileState::eIdle; }
        // Writers outside the document (the template writer of the generation editor) mark the document busy
        // while they set up their file, so that no other serialisation starts meanwhile.
        void SetSerializing(bool bSerializing)
        {
            m_eFileState = bSerializing ? EFileState::eWriting : EFileState::eIdle;
        }
        // Readers outside the document (the generation editor reading clipboard values into existing generators)
        // mark the document as reading clipboard objects meanwhile, so that it counts as loading.
        void SetPastingObjects(bool bPasting) { m_eFileState = bPasting ? EFileState::ePasting : EFileState::eIdle; }
        // The folder of the file being written, up to and including its last separator; asset paths are made
        // relative to it.
        const std::string& GetSaveFolder() const { return m_strSaveFolder; }
        void SetSaveFolder(const std::string& strFolder) { m_strSaveFolder = strFolder; }

        // Brings the view in step with the model's scene lists after an open, a paste, a merge or an undo step: the
        // tree window adds every listed scene object its view lacks and drops those that left the lists; a bare
        // document has no view.
        virtual void ShowSceneObjects() {}
        // The document's delete command; the tree window deletes its selection.
        virtual void DeleteSelection() {}
        // Puts the scene light's sky, horizon and ground colours and its ambient intensity into the shader
        // constants between the view's two passes; the tree window does, a bare document has nothing to put.
        virtual void UploadAmbientColors() {}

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
        // Writes a copy of the model file to strPath (the autosave backup) and leaves the document as it was: its
        // path, its modified flag and the generators its next smart save compares with. False on any failure.
        bool WriteBackupFile(const std::string& strPath);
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
        // state in "Extra". The cursor stays. False when the element is of another node type. bUnplaced: the node
        // was just made for the element and its parent's first placement will compute its per-node values, so
        // that a stored "shown" leaves it as it is instead of refreshing values the placement replaces.
        bool ReadNodeElement(OxaXMLInterface& xml, CNode& node, bool bUnplaced = false);

        // Undo and redo. Each record holds one object's state as compressed XML in the file's object form
        // (with the blocks parked while it was written) and names its object by kind and GUID, never by
        // address. Records pushed while a step is open form one step; the main window closes the step when
        // control returns to its event loop. Pushes are ignored while a file is read or a step is applied.
        enum class EUndoKind
        {
            eForce,
            eGenerator,
            eLink,
            eNode,
            eCollisionObject,
            eSceneCamera,
            eProjector,
            eGeoCapture,
            eLight,
            eFan,
            eAssets,
            eRuleScript,
        };
        // Records and steps: document/UndoRecord.h.
        struct SUndoRecord;
        struct SUndoStep;
        using UndoStack = std::vector<std::unique_ptr<SUndoStep>>;

        // Records the object's state before a change into the open step (a new step drops the redo steps).
        // bAdded: the object was just added, so undo deletes it and redo re-creates it.
        void PushUndoSnapshot(OxaPropertyContainer* pObject, const char* szLabel, bool bAdded);
        // Ends the open step: the next record starts a new one.
        void CloseUndoStep();
        // Applies the newest step of stackFrom, its records newest first; with pStackOpposite each object's
        // current state is written onto a new step there first (undo feeds redo and back). Every record is read
        // before anything changes: a step with a record that cannot be read is reported and dropped, and nothing
        // changes. False then, and when stackFrom is empty.
        bool ApplyUndoRecord(UndoStack& stackFrom, UndoStack* pStackOpposite);
        bool Undo();
        bool Redo();
        UndoStack& GetUndoStack() { return m_stackUndo; }
        UndoStack& GetRedoStack() { return m_stackRedo; }
        // The name of the newest step of the stack: its label, or "multiple actions" when its records' labels
        // differ; empty when the stack has none.
        static std::string GetNewestLabel(const UndoStack& stack);
        // The bytes the snapshots and parked blocks of both stacks hold.
        size_t GetUndoMemoryBytes() const;
        // The bound of GetUndoMemoryBytes; the oldest whole steps are dropped above it, never the newest step.
        // Starts from the setting "preferences/undo_memory_mb" (default 256 MB).
        void SetUndoMemoryLimit(size_t nBytes);
        size_t GetUndoMemoryLimit() const { return m_nUndoMemoryLimit; }
        // Closes the open step and restores the newest step without a redo step; the redo steps are dropped.
        void RevertToLastSnapshot();
        // Restores the generator's element as the last opened or saved model file held it and marks it for
        // recompute; false (nothing changed) for a generator no such file held.
        bool RevertGenerator(CGenerator* pGenerator);

        bool IsWritingUndoSnapshot() const { return m_bWritingUndoSnapshot; }
        bool IsRestoringUndoSnapshot() const { return m_bRestoringUndoSnapshot; }
        bool IsPastingObjects() const { return m_eFileState == EFileState::ePasting; }

        // Copies a block into memory owned by the undo record being written (else the newest record) and
        // answers its handle; 0 when there is no record. The block is freed with its record.
        uint64_t StoreUndoRamChunk(const void* pBytes, size_t nLength);
        // The block a handle names, only while the record that holds it is being restored; null otherwise.
        const std::vector<unsigned char>* FindUndoRamChunk(uint64_t uiHandle) const;

        // The clipboard. CopySelection writes the selected generators (with the descendants of collapsed ones),
        // forces, collision objects and the links among them, and the link from an uncopied parent, into xml
        // (null: g_xmlGeneratorClipboard); with bCut the copied objects are deleted afterwards. False when
        // nothing is selected.
        bool CopySelection(OxaMasterXMLInterface* pXml, bool bCut);
        // Whether the last copy was exactly one generator with no link, force or collision object.
        bool IsSingleGeneratorCopy() const { return m_bSingleGeneratorCopy; }
        // Reads a copy back into the model as new objects (fresh GUIDs, references remapped, names kept), each
        // selected and recorded "paste" in one step. False when nothing could be pasted.
        bool PasteObjects(OxaMasterXMLInterface* pXml);

        // Merges the chosen parts of another model file into the model: assets through fresh IDs, objects with
        // fresh GUIDs, the file's root generator and node standing for the open tree's; one undo step "import".
        bool ImportFile(const std::string& strPath, const STreeImportOptions& options);

        // The JPEG bytes of the saved file's thumbnail; empty (no thumbnail) without a view to render it.
        virtual std::vector<unsigned char> RenderThumbnailJpeg() { return {}; }

    private:
        class CReader;
        friend class CReader;

        class CUndoApplier;
        friend class CUndoApplier;
        std::unique_ptr<SUndoRecord> WriteSnapshot(OxaPropertyContainer& object, EUndoKind eKind,
                                                   const std::string& strLabel, bool bAdded);
        // The object a record names, found in the model by kind and GUID; null when it does not exist.
        OxaPropertyContainer* FindUndoObject(EUndoKind eKind, const SGuid& guid);
        void EnforceUndoMemoryLimit();
        // Remembers every generator's element of a file just opened or saved, for RevertGenerator.
        void KeepSavedGenerators(OxaMasterXMLInterface& xml);
        // Reads the objects of the collections (indices of g_astrObjectGroupNames, in the order given) under the
        // file root the cursor stands on into the model as objects of their own, answering them in reading
        // order. A pasted "Tree" generator is refused; an imported one, and its root node, stand for the open
        // tree's (the file's identifiers of both were renewed to those of the open tree).
        std::vector<OxaPropertyContainer*> ReadMergedObjects(OxaXMLInterface& xml,
                                                             const std::vector<int>& vecCollections,
                                                             const std::string& strSource, bool bImport);
        // After a paste or import: references brought in step, the tree marked for recompute.
        void FinishMerge();
        // The "Preview" element: the root node's tree info and, when one is rendered, the thumbnail.
        void WritePreview(OxaXMLInterface& xml);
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
        // The undo stack's depth at the last save or opening; -1 once no undo or redo can reach that state.
        std::ptrdiff_t m_nSavedUndoDepth = 0;
        bool m_bComputingSuspended = false;
        // The objects read so far by GUID, while a file is read.
        std::map<std::string, OxaPropertyContainer*> m_mapGuidTable;

        UndoStack m_stackUndo;
        UndoStack m_stackRedo;
        SUndoRecord* m_pRecordBeingWritten = nullptr;
        SUndoRecord* m_pRecordBeingRestored = nullptr;
        uint64_t m_uiLastChunkHandle = 0;
        size_t m_nUndoMemoryLimit = 256u << 20;
        bool m_bUndoStepOpen = false;
        bool m_bWritingUndoSnapshot = false;
        bool m_bRestoringUndoSnapshot = false;
        bool m_bSingleGeneratorCopy = false;
        // Each generator's element ("Generator" under a snapshot root) of the last opened or saved file, by GUID.
        std::map<std::string, std::vector<unsigned char>> m_mapSavedGenerators;
};

// Undo and redo: records of objects in the file's object form, grouped into steps, bounded in memory, and
// applied by GUID so that objects deleted and re-created in between are found again.
#include "document/TreeDocument.h"

#include "assets/Assets.h"
#include "document/DocumentPropertiesXml.h"
#include "document/TreeDocumentXml.h"
#include "document/UndoRecord.h"
#include "forces/CollisionObject.h"
#include "forces/ForceObject.h"
#include "forces/GeoCapture.h"
#include "forces/Projector.h"
#include "forces/SceneCamera.h"
#include "generators/Generator.h"
#include "generators/Link.h"
#include "nodes/StitchNode/StitchPlacementRecord.h"
#include "nodes/core/Node.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/OxaXMLInterface.h"
#include "render/Light.h"
#include "scripts/RuleScript.h"
#include "tables/CoreTables.h"
#include "wind/Fan.h"

#include <QScopedValueRollback>
#include <QSettings>
#include <algorithm>
#include <cstring>
#include <pugixml.hpp>

namespace
{

constexpr const char* c_szSnapshotRoot = "Snapshot";

// The record kind of an object; false for an object no record can hold.
bool UndoKindOf(OxaPropertyContainer* pObject, CTreeDocument::EUndoKind& eKind)
{
    const int nCollection = DocumentCollectionOf(pObject);
    if (nCollection >= 0)
    {
        // The collections come in the order of the first eight kinds.
        eKind = static_cast<CTreeDocument::EUndoKind>(nCollection);
        return true;
    }
    if (dynamic_cast<OxaLight*>(pObject) != nullptr)
        eKind = CTreeDocument::EUndoKind::eLight;
    else if (dynamic_cast<CFan*>(pObject) != nullptr)
        eKind = CTreeDocument::EUndoKind::eFan;
    else if (dynamic_cast<CAssets*>(pObject) != nullptr)
        eKind = CTreeDocument::EUndoKind::eAssets;
    else if (dynamic_cast<CRuleScript*>(pObject) != nullptr)
        eKind = CTreeDocument::EUndoKind::eRuleScript;
    else
        return false;
    return true;
}

// The element a snapshot of the kind keeps its object in, below the snapshot root: the collection for the
// model file's object kinds, else the section.
const char* UndoSectionName(CTreeDocument::EUndoKind eKind)
{
    switch (eKind)
    {
    case CTreeDocument::EUndoKind::eLight:
        return "Light";
    case CTreeDocument::EUndoKind::eFan:
        return "Fan";
    case CTreeDocument::EUndoKind::eAssets:
        return "Assets";
    case CTreeDocument::EUndoKind::eRuleScript:
        return "RuleScript";
    default: {
        const int nGroup = static_cast<int>(eKind);
        return nGroup >= 0 && nGroup < c_nNumObjectGroups ? g_astrObjectGroupNames[nGroup].c_str() : "";
    }
    }
}

bool IsCollectionKind(CTreeDocument::EUndoKind eKind)
{
    return static_cast<int>(eKind) < c_nNumObjectGroups;
}

template <class T> T* FindByGuid(const std::vector<T*>& vecObjects, const SGuid& guid)
{
    for (T* pObject : vecObjects)
        if (pObject != nullptr && pObject->GetGuid() == guid)
            return pObject;
    return nullptr;
}

template <class T> void EraseAndDelete(std::vector<T*>& vecObjects, T* pObject)
{
    auto it = std::find(vecObjects.begin(), vecObjects.end(), pObject);
    if (it == vecObjects.end())
        return;
    vecObjects.erase(it);
    pObject->Release();
    delete pObject;
}

} // namespace

CTreeDocument::CTreeDocument()
{
    const int nMegabytes = QSettings().value("preferences/undo_memory_mb", 256).toInt();
    m_nUndoMemoryLimit = static_cast<size_t>(std::max(nMegabytes, 1)) << 20;
}

// A conversion's pending stitch anchor belongs to the model it was made in: closing a model drops it.
CTreeDocument::~CTreeDocument()
{
    ClearPendingStitchAnchor();
}

// The application's undo services answer for the active tree's document.
void OxaSysApp::SaveUndoState(OxaSandboxIcon* pObject, const char* szDescription, bool bFlag)
{
    if (CTreeDocument* pDocument = GetActiveTreeDocument())
        pDocument->PushUndoSnapshot(dynamic_cast<OxaPropertyContainer*>(pObject), szDescription, bFlag);
}

bool OxaSysApp::IsRestoringSnapshot()
{
    const CTreeDocument* pDocument = GetActiveTreeDocument();
    return pDocument != nullptr && pDocument->IsRestoringUndoSnapshot();
}

bool OxaSysApp::IsPastingObjects()
{
    const CTreeDocument* pDocument = GetActiveTreeDocument();
    return pDocument != nullptr && pDocument->IsPastingObjects();
}

uint64_t OxaSysApp::StoreUndoRamChunk(const void* pBytes, size_t nLength)
{
    CTreeDocument* pDocument = GetActiveTreeDocument();
    return pDocument != nullptr ? pDocument->StoreUndoRamChunk(pBytes, nLength) : 0;
}

const std::vector<unsigned char>* OxaSysApp::FindUndoRamChunk(uint64_t uiHandle)
{
    const CTreeDocument* pDocument = GetActiveTreeDocument();
    return pDocument != nullptr ? pDocument->FindUndoRamChunk(uiHandle) : nullptr;
}

std::string CTreeDocument::GetNewestLabel(const UndoStack& stack)
{
    if (stack.empty() || stack.back()->m_vecRecords.empty())
        return {};
    const auto& vecRecords = stack.back()->m_vecRecords;
    for (const auto& pRecord : vecRecords)
        if (pRecord->m_strLabel != vecRecords.front()->m_strLabel)
            return "multiple actions";
    return vecRecords.front()->m_strLabel;
}

uint64_t CTreeDocument::StoreUndoRamChunk(const void* pBytes, size_t nLength)
{
    SUndoRecord* pRecord = m_pRecordBeingWritten;
    if (!pRecord && !m_stackUndo.empty() && !m_stackUndo.back()->m_vecRecords.empty())
        pRecord = m_stackUndo.back()->m_vecRecords.back().get();
    if (!pRecord || (pBytes == nullptr && nLength > 0))
        return 0;
    std::vector<unsigned char> vecBlock(nLength);
    if (nLength > 0)
        std::memcpy(vecBlock.data(), pBytes, nLength);
    // Handles are never reused, so a handle of a freed record cannot name a newer block.
    const uint64_t uiHandle = ++m_uiLastChunkHandle;
    pRecord->m_mapChunks.emplace(uiHandle, std::move(vecBlock));
    if (pRecord != m_pRecordBeingWritten)
        EnforceUndoMemoryLimit();
    return uiHandle;
}

const std::vector<unsigned char>* CTreeDocument::FindUndoRamChunk(uint64_t uiHandle) const
{
    if (uiHandle == 0 || m_pRecordBeingRestored == nullptr)
        return nullptr;
    auto it = m_pRecordBeingRestored->m_mapChunks.find(uiHandle);
    return it == m_pRecordBeingRestored->m_mapChunks.end() ? nullptr : &it->second;
}

size_t CTreeDocument::GetUndoMemoryBytes() const
{
    size_t nBytes = 0;
    for (const UndoStack* pStack : {&m_stackUndo, &m_stackRedo})
        for (const auto& pStep : *pStack)
            nBytes += pStep->GetBytes();
    return nBytes;
}

void CTreeDocument::SetUndoMemoryLimit(size_t nBytes)
{
    m_nUndoMemoryLimit = nBytes;
    EnforceUndoMemoryLimit();
}

void CTreeDocument::EnforceUndoMemoryLimit()
{
    // The oldest steps go first: the far end of the redo stack, then the oldest undo steps. The newest undo
    // step stays even alone above the limit, as does the next redo step when there is no undo step.
    size_t nBytes = GetUndoMemoryBytes();
    while (nBytes > m_nUndoMemoryLimit)
    {
        UndoStack* pStack = nullptr;
        if (m_stackUndo.size() > 1)
            pStack = &m_stackUndo;
        else if (m_stackRedo.size() > (m_stackUndo.empty() ? 1u : 0u))
            pStack = &m_stackRedo;
        if (pStack == nullptr)
            break;
        nBytes -= pStack->front()->GetBytes();
        pStack->erase(pStack->begin());
        // The saved state moves one step nearer the bottom, or out of reach with the step that led to it.
        if (pStack == &m_stackUndo)
            m_nSavedUndoDepth = m_nSavedUndoDepth > 0 ? m_nSavedUndoDepth - 1 : -1;
        else if (m_nSavedUndoDepth > static_cast<std::ptrdiff_t>(m_stackUndo.size() + m_stackRedo.size()))
            m_nSavedUndoDepth = -1;
    }
}

std::unique_ptr<CTreeDocument::SUndoRecord> CTreeDocument::WriteSnapshot(OxaPropertyContainer& object, EUndoKind eKind,
                                                                         const std::string& strLabel, bool bAdded)
{
    auto pRecord = std::make_unique<SUndoRecord>();
    pRecord->m_strLabel = strLabel;
    pRecord->m_bAdded = bAdded;
    pRecord->m_eKind = eKind;
    pRecord->m_guid = object.GetGuid();
    const QScopedValueRollback writing(m_bWritingUndoSnapshot, true);
    const QScopedValueRollback restoring(m_bRestoringUndoSnapshot, false);
    const QScopedValueRollback recordBeingWritten(m_pRecordBeingWritten, pRecord.get());
    OxaMasterXMLInterface xml;
    xml.NewDocument(c_szSnapshotRoot, "");
    if (IsCollectionKind(eKind))
        AppendObject(&object, xml, 0);
    else
    {
        xml.AppendChild(UndoSectionName(eKind));
        switch (eKind)
        {
        case EUndoKind::eAssets:
            xml.BeginScope();
            static_cast<void>(static_cast<CAssets&>(object).SaveLibrary(xml, SPackageOptions()));
            xml.EndScope();
            break;
        case EUndoKind::eRuleScript:
            object.SaveXml(xml);
            WriteDocumentProperties(xml, object, nullptr);
            break;
        default:
            WriteObjectChildren(xml, object, nullptr, nullptr);
            break;
        }
        xml.GoToParent();
    }
    pRecord->m_vecSnapshot = xml.SaveToCompressedBuffer();
    return pRecord;
}

void CTreeDocument::PushUndoSnapshot(OxaPropertyContainer* pObject, const char* szLabel, bool bAdded)
{
    EUndoKind eKind;
    // Objects changed while a file is read or a step is applied are not the user's action.
    if (pObject == nullptr || m_bRestoringUndoSnapshot || m_bWritingUndoSnapshot || IsLoadingDocument() ||
        !UndoKindOf(pObject, eKind))
        return;
    if (!m_bUndoStepOpen || m_stackUndo.empty())
    {
        // A new step below the saved state drops the redo steps that led back to it.
        if (static_cast<std::ptrdiff_t>(m_stackUndo.size()) < m_nSavedUndoDepth)
            m_nSavedUndoDepth = -1;
        m_stackRedo.clear();
        m_stackUndo.push_back(std::make_unique<SUndoStep>());
        m_bUndoStepOpen = true;
    }
    m_stackUndo.back()->m_vecRecords.push_back(WriteSnapshot(*pObject, eKind, szLabel ? szLabel : "", bAdded));
    EnforceUndoMemoryLimit();
}

void CTreeDocument::CloseUndoStep()
{
    m_bUndoStepOpen = false;
}

OxaPropertyContainer* CTreeDocument::FindUndoObject(EUndoKind eKind, const SGuid& guid)
{
    switch (eKind)
    {
    case EUndoKind::eForce:
        return FindByGuid(m_cModel.m_vecForces, guid);
    case EUndoKind::eGenerator:
        return FindByGuid(m_cModel.m_vecGenerators, guid);
    case EUndoKind::eLink:
        return FindByGuid(m_cModel.m_vecLinks, guid);
    case EUndoKind::eNode:
        for (CGenerator* pGenerator : m_cModel.m_vecGenerators)
            if (CNode* pNode = FindByGuid(pGenerator->m_vecNodes, guid))
                return pNode;
        return nullptr;
    case EUndoKind::eCollisionObject:
        return FindByGuid(m_cModel.m_vecCollisionObjects, guid);
    case EUndoKind::eSceneCamera:
        return FindByGuid(m_cModel.m_vecSceneCameras, guid);
    case EUndoKind::eProjector:
        return FindByGuid(m_cModel.m_vecProjectors, guid);
    case EUndoKind::eGeoCapture:
        return FindByGuid(m_cModel.m_vecGeoCaptures, guid);
    case EUndoKind::eLight:
        return m_cModel.m_pLight;
    case EUndoKind::eFan:
        return m_cModel.m_pFan;
    case EUndoKind::eAssets:
        return &m_cModel.GetAssets();
    case EUndoKind::eRuleScript:
        return &m_cModel.m_cRuleScript;
    }
    return nullptr;
}

// Applies one step: reads every record first, then restores, deletes or re-creates their objects.
class CTreeDocument::CUndoApplier
{
    public:
        explicit CUndoApplier(CTreeDocument& document) : m_document(document) {}

        // Decompresses and parses every record of the step; false, after a report, when one fails.
        bool Parse(const SUndoStep& step)
        {
            for (const auto& pRecord : step.m_vecRecords)
            {
                auto pXml = std::make_unique<OxaMasterXMLInterface>();
                const bool bParsed =
                    pXml->LoadFromCompressedBuffer(pRecord->m_vecSnapshot.data(), pRecord->m_vecSnapshot.size()) &&
                    pXml->GetRootName() == c_szSnapshotRoot && EnterObject(*pXml, pRecord->m_eKind);
                if (!bParsed)
                {
                    g_pSysApp->Print("<error>The undo record \"%s\" cannot be read; the step was dropped and nothing "
                                     "was changed.\n",
                                     pRecord->m_strLabel.c_str());
                    return false;
                }
                m_vecParsed.push_back(std::move(pXml));
            }
            return true;
        }

        // Applies the parsed records newest first; the opposite step, when given, receives each object's state
        // before it changes.
        void Apply(SUndoStep& step, SUndoStep* pOpposite)
        {
            CTreeModel& model = m_document.m_cModel;
            for (size_t i = step.m_vecRecords.size(); i-- > 0;)
            {
                SUndoRecord& record = *step.m_vecRecords[i];
                OxaMasterXMLInterface& xml = *m_vecParsed[i];
                OxaPropertyContainer* pObject = m_document.FindUndoObject(record.m_eKind, record.m_guid);
                if (record.m_bAdded)
                {
                    // The action added the object: it goes, and redo brings it back.
                    if (pObject == nullptr)
                        continue;
                    m_bRestoredOnly = false;
                    if (pOpposite != nullptr)
                        pOpposite->m_vecRecords.push_back(
                            m_document.WriteSnapshot(*pObject, record.m_eKind, record.m_strLabel, false));
                    Delete(record.m_eKind, pObject);
                    continue;
                }
                if (pObject != nullptr)
                {
                    if (pOpposite != nullptr)
                        pOpposite->m_vecRecords.push_back(
                            m_document.WriteSnapshot(*pObject, record.m_eKind, record.m_strLabel, false));
                    const QScopedValueRollback restoring(m_document.m_pRecordBeingRestored, &record);
                    Restore(record.m_eKind, xml, *pObject);
                    NoteRestored(record.m_eKind, *pObject);
                    continue;
                }
                m_bRestoredOnly = false;
                OxaPropertyContainer* pCreated = nullptr;
                {
                    const QScopedValueRollback restoring(m_document.m_pRecordBeingRestored, &record);
                    pCreated = m_document.DeserializeObjects(xml);
                }
                if (pCreated == nullptr)
                {
                    g_pSysApp->Print("<warning>The object of the undo record \"%s\" cannot be re-created; skipped.\n",
                                     record.m_strLabel.c_str());
                    continue;
                }
                if (auto* pNode = dynamic_cast<CNode*>(pCreated))
                    pNode->InvalidateGeometry();
                if (auto* pGenerator = dynamic_cast<CGenerator*>(pCreated))
                    pGenerator->MarkForRecompute();
                if (pOpposite != nullptr)
                    pOpposite->m_vecRecords.push_back(
                        m_document.WriteSnapshot(*pCreated, record.m_eKind, record.m_strLabel, true));
            }
            model.UpdateHiddenByCollapse();
        }

        // The objects the step restored, when it did nothing else (no object added, deleted or re-created, no
        // kind but generators and nodes): only their asset choices can have changed; otherwise null.
        const CTreeModel::SAssetRefreshScope* RestoredScope() const { return m_bRestoredOnly ? &m_sRestored : nullptr; }
        // The generators whose force rows a restore can have changed: the restored ones and those of the restored
        // nodes, each once.
        std::vector<CGenerator*> RestoredForceOwners() const
        {
            std::vector<CGenerator*> vecOwners;
            auto add = [&vecOwners](CGenerator* pGenerator) {
                if (pGenerator != nullptr &&
                    std::find(vecOwners.begin(), vecOwners.end(), pGenerator) == vecOwners.end())
                    vecOwners.push_back(pGenerator);
            };
            for (CGenerator* pGenerator : m_sRestored.m_vecGenerators)
                add(pGenerator);
            for (const CNode* pNode : m_sRestored.m_vecNodes)
                add(pNode->m_pGenerator);
            return vecOwners;
        }

    private:
        void NoteRestored(EUndoKind eKind, OxaPropertyContainer& object)
        {
            if (auto* pGenerator = eKind == EUndoKind::eGenerator ? dynamic_cast<CGenerator*>(&object) : nullptr)
                m_sRestored.m_vecGenerators.push_back(pGenerator);
            else if (auto* pNode = eKind == EUndoKind::eNode ? dynamic_cast<CNode*>(&object) : nullptr)
                m_sRestored.m_vecNodes.push_back(pNode);
            else
                m_bRestoredOnly = false;
        }

        static bool EnterObject(OxaXMLInterface& xml, EUndoKind eKind)
        {
            if (!xml.GoToChild(UndoSectionName(eKind)))
                return false;
            if (!IsCollectionKind(eKind))
                return true;
            return xml.GoToFirstSubnode() && xml.GetCurrentElement().type() == pugi::node_element;
        }

        void Restore(EUndoKind eKind, OxaXMLInterface& xml, OxaPropertyContainer& object)
        {
            switch (eKind)
            {
            case EUndoKind::eNode: {
                auto& node = static_cast<CNode&>(object);
                m_document.ReadNodeElement(xml, node);
                node.InvalidateGeometry();
                break;
            }
            case EUndoKind::eAssets:
                xml.BeginScope();
                static_cast<CAssets&>(object).LoadLibrary(xml, nullptr, nullptr);
                xml.EndScope();
                break;
            case EUndoKind::eRuleScript:
                object.LoadXml(xml);
                ReadDocumentProperties(xml, object);
                break;
            default:
                m_document.DeserializeObjects(xml, &object);
                if (auto* pGenerator = dynamic_cast<CGenerator*>(&object))
                    pGenerator->MarkForRecompute();
                break;
            }
        }

        void Delete(EUndoKind eKind, OxaPropertyContainer* pObject)
        {
            CTreeModel& model = m_document.m_cModel;
            // The document's own view lets go of the object before it goes.
            if (auto* pDisplayObject = dynamic_cast<OxaDisplayObject*>(pObject))
                m_document.ForgetObject(pDisplayObject);
            switch (eKind)
            {
            case EUndoKind::eSceneCamera:
                EraseAndDelete(model.m_vecSceneCameras, static_cast<CSceneCamera*>(pObject));
                break;
            case EUndoKind::eProjector:
                EraseAndDelete(model.m_vecProjectors, static_cast<CProjector*>(pObject));
                break;
            case EUndoKind::eGeoCapture:
                EraseAndDelete(model.m_vecGeoCaptures, static_cast<CGeoCapture*>(pObject));
                break;
            default:
                if (IsCollectionKind(eKind))
                    model.DeleteObjects({pObject}, false);
                break;
            }
        }

        CTreeDocument& m_document;
        std::vector<std::unique_ptr<OxaMasterXMLInterface>> m_vecParsed;
        CTreeModel::SAssetRefreshScope m_sRestored;
        bool m_bRestoredOnly = true;
};

bool CTreeDocument::ApplyUndoRecord(UndoStack& stackFrom, UndoStack* pStackOpposite)
{
    if (&stackFrom == &m_stackUndo)
        CloseUndoStep();
    if (stackFrom.empty())
        return false;
    std::unique_ptr<SUndoStep> pStep = std::move(stackFrom.back());
    stackFrom.pop_back();
    CUndoApplier applier(*this);
    if (!applier.Parse(*pStep))
        return false;

    m_cModel.StopCollisionThread();
    auto pOpposite = pStackOpposite != nullptr ? std::make_unique<SUndoStep>() : nullptr;
    {
        const QScopedValueRollback restoring(m_bRestoringUndoSnapshot, true);
        applier.Apply(*pStep, pOpposite.get());
    }
    if (pOpposite != nullptr && !pOpposite->m_vecRecords.empty())
    {
        pStackOpposite->push_back(std::move(pOpposite));
        if (pStackOpposite == &m_stackUndo)
            m_bUndoStepOpen = false;
    }

    // What the restored objects refer to is brought in step, and the tree computes again.
    for (CProjector* pProjector : m_cModel.m_vecProjectors)
        pProjector->UpdateGeneratorProperties();
    // A step that only restored generators and nodes left the forces and the library as they were: only those
    // objects' force rows and asset choices follow them, rather than every node of the tree.
    const CTreeModel::SAssetRefreshScope* pScope = applier.RestoredScope();
    for (CGenerator* pGenerator : pScope != nullptr ? applier.RestoredForceOwners() : m_cModel.m_vecGenerators)
        pGenerator->UpdateForceProperties(m_cModel.m_vecForces);
    PairGeoCaptures(m_cModel.m_vecGeoCaptures);
    m_cModel.RefreshMaterialReferences(true, true, pScope);
    m_cModel.RefreshMeshReferences(true, true, pScope);
    m_cModel.RefreshRoughnessReferences(true, pScope);
    m_cModel.RefreshMaskReferences(pScope);
    m_cModel.m_bRecomputePending = true;
    EnforceUndoMemoryLimit();
    // Back at the step the file was saved (or opened) at, the tree holds what its file holds.
    m_bModified = m_nSavedUndoDepth < 0 || static_cast<std::ptrdiff_t>(m_stackUndo.size()) != m_nSavedUndoDepth;
    ShowSceneObjects();
    g_pSysApp->RequestRedrawAll();
    return true;
}

void CTreeDocument::MarkSavedUndoPosition()
{
    CloseUndoStep();
    m_nSavedUndoDepth = static_cast<std::ptrdiff_t>(m_stackUndo.size());
}

bool CTreeDocument::Undo()
{
    return ApplyUndoRecord(m_stackUndo, &m_stackRedo);
}

bool CTreeDocument::Redo()
{
    CloseUndoStep();
    return ApplyUndoRecord(m_stackRedo, &m_stackUndo);
}

void CTreeDocument::RevertToLastSnapshot()
{
    CloseUndoStep();
    // The newest step is taken back without a redo step: a state saved at it cannot come back.
    if (!m_stackUndo.empty() && m_nSavedUndoDepth >= static_cast<std::ptrdiff_t>(m_stackUndo.size()))
        m_nSavedUndoDepth = -1;
    ApplyUndoRecord(m_stackUndo, nullptr);
    m_stackRedo.clear();
}

void CTreeDocument::KeepSavedGenerators(OxaMasterXMLInterface& xml)
{
    m_mapSavedGenerators.clear();
    const pugi::xml_node here = xml.GetCurrentElement();
    const pugi::xml_node root = DocumentRootElement(here);
    for (pugi::xml_node generator : root.child("Generators").children("Generator"))
    {
        if (!xml.GoToElement(generator))
            continue;
        const SGuid guid = ReadDocumentGuid(xml, "GUID");
        if (guid.IsNull())
            continue;
        OxaMasterXMLInterface copy;
        copy.NewDocument(c_szSnapshotRoot, "");
        copy.GetCurrentElement().append_child("Generators").append_copy(generator);
        m_mapSavedGenerators[DocumentGuidKey(guid)] = copy.SaveToCompressedBuffer();
    }
    xml.GoToElement(here);
}

bool CTreeDocument::RevertGenerator(CGenerator* pGenerator)
{
    if (pGenerator == nullptr)
        return false;
    auto it = m_mapSavedGenerators.find(DocumentGuidKey(pGenerator->GetGuid()));
    if (it == m_mapSavedGenerators.end())
        return false;
    OxaMasterXMLInterface xml;
    if (!xml.LoadFromCompressedBuffer(it->second.data(), it->second.size()) || !xml.GoToChild("Generators") ||
        !xml.GoToChild("Generator"))
        return false;
    PushUndoSnapshot(pGenerator, "revert", false);
    // Read as a file's generator, not as an undo step: its hand-drawing links belong to the tree as it is now.
    DeserializeObjects(xml, pGenerator);
    pGenerator->MarkForRecompute();
    m_cModel.m_bRecomputePending = true;
    m_bModified = true;
    g_pSysApp->RequestRedrawAll();
    return true;
}

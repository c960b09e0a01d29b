// Importing another model file into the open tree: the chosen asset kinds under fresh IDs, then the chosen
// object collections as new objects, recorded as one undo step.
#include "document/TreeDocument.h"

#include "assets/Assets.h"
#include "document/TreeDocumentXml.h"
#include "generators/Generator.h"
#include "generators/Link.h"
#include "nodes/core/Node.h"
#include "nodes/core/NodeEdit.h"
#include "nodes/core/NodePropertyValue.h"
#include "nodes/StartNode/StartNode.h"
#include "nodes/core/PropertyRecord.h"
#include "oxacommon/OxaMultiProperty.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/OxaXMLInterface.h"
#include "tables/CoreTables.h"

#include <QFileInfo>
#include <QScopedValueRollback>
#include <pugixml.hpp>

namespace
{

// A stored asset ID through its kind's map. Values below nSmallest are the choices' own entries ("None",
// "Inherited", "Simple leaf", the cut-out choices): they name no asset. An ID the import did not bring stays.
void RemapImportedId(OxaProperty* pProperty, const std::map<int, int>& mapIds, int nSmallest)
{
    if (pProperty == nullptr)
        return;
    const int nId = pProperty->GetStoredClampedInt();
    if (nId < nSmallest)
        return;
    auto it = mapIds.find(nId);
    if (it != mapIds.end())
        pProperty->SetClampedInt(it->second);
}

void RemapImportedId(int32_t& nId, const std::map<int, int>& mapIds, int nSmallest)
{
    if (nId < nSmallest)
        return;
    auto it = mapIds.find(nId);
    if (it != mapIds.end())
        nId = it->second;
}

// The smallest value of a choice that names an asset: materials and meshes use 0 for none, roughness maps
// and masks use negative entries.
constexpr int c_nFirstMaterialId = 1;
constexpr int c_nFirstMeshId = 1;
constexpr int c_nFirstRoughnessId = 0;
constexpr int c_nFirstMaskId = 0;

// The generator's asset choices name the IDs the imported assets took here: roughness maps, single
// material or mesh choices, the Geometry, Material and Mesh columns of material lists, and the masks.
void RemapImportedGeneratorAssets(CGenerator& generator, const SImportIdMaps& maps)
{
    const std::vector<SPropertyRecord>& vecRecords = generator.GetPropertyRecords();
    const std::vector<OxaProperty*>& vecProperties = generator.GetDerivedProperties();
    for (size_t i = 0; i < vecRecords.size() && i < vecProperties.size(); ++i)
    {
        OxaProperty* pProperty = vecProperties[i];
        const SPropertyRecordFlags& sFlags = vecRecords[i].m_sFlags;
        if (pProperty == nullptr)
            continue;
        if (sFlags.m_bNoRange2)
            RemapImportedId(pProperty, maps.m_mapRoughness, c_nFirstRoughnessId);
        if (!sFlags.m_bNoRange)
            continue;
        if (!pProperty->IsMultiProperty())
        {
            // A plain choice with a geometry column is the generator's mesh choice.
            if (sFlags.m_bGeometryColumn)
                RemapImportedId(pProperty, maps.m_mapMeshes, c_nFirstMeshId);
            else
                RemapImportedId(pProperty, maps.m_mapMaterials, c_nFirstMaterialId);
            continue;
        }
        auto* pGroup = static_cast<OxaMultiProperty*>(pProperty);
        const size_t nMaterialColumn = sFlags.m_bGeometryColumn ? 1 : 0;
        for (int e = 0; e < pGroup->GetEntryCount(); ++e)
        {
            const std::vector<OxaProperty*> vecChildren = pGroup->GetEntryProperties(e);
            if (sFlags.m_bGeometryColumn && !vecChildren.empty())
                RemapImportedId(vecChildren[0], maps.m_mapMeshes, c_nFirstMeshId);
            if (nMaterialColumn < vecChildren.size())
                RemapImportedId(vecChildren[nMaterialColumn], maps.m_mapMaterials, c_nFirstMaterialId);
            if (sFlags.m_bMeshColumn && nMaterialColumn + 1 < vecChildren.size())
                RemapImportedId(vecChildren[nMaterialColumn + 1], maps.m_mapMeshes, c_nFirstMeshId);
        }
    }
    if (auto* pMasks = dynamic_cast<OxaMultiProperty*>(generator.FindProperty("Generation:Masks")))
        for (int e = 0; e < pMasks->GetEntryCount(); ++e)
            RemapImportedId(pMasks->GetChildProperty(e, 0), maps.m_mapMasks, c_nFirstMaskId);
}

// A node's own choices name assets too: the edit of a material or mesh choice holds the chosen ID, that of a
// roughness choice the map's ID, and the node's alternative mesh of a list with a Geometry or Mesh column is
// its auxiliary value.
void RemapImportedNodeAssets(CNode& node, const SImportIdMaps& maps)
{
    if (node.m_pPropertyValues == nullptr)
        return;
    const std::vector<SPropertyRecord>& vecRecords = node.GetPropertyRecords();
    for (size_t i = 0; i < vecRecords.size(); ++i)
    {
        const SPropertyRecord& sRecord = vecRecords[i];
        const SPropertyRecordFlags& sFlags = sRecord.m_sFlags;
        const int nEdit = node.m_pPropertyValues[i].nEditIndex;
        SNodeEdit* pEdit = nEdit >= 0 && static_cast<size_t>(nEdit) < node.m_aEdits.size()
                               ? &node.m_aEdits[static_cast<size_t>(nEdit)]
                               : nullptr;
        if (pEdit != nullptr && sFlags.m_bNoRange2)
            RemapImportedId(pEdit->nOffset, maps.m_mapRoughness, c_nFirstRoughnessId);
        else if (pEdit != nullptr && sFlags.m_bNoRange && !sFlags.m_bMultiMaterial && sFlags.m_bGeometryColumn)
            RemapImportedId(pEdit->nOffset, maps.m_mapMeshes, c_nFirstMeshId);
        else if (pEdit != nullptr && (sFlags.m_bNoRange || sFlags.m_bMultiMaterial))
            RemapImportedId(pEdit->nOffset, maps.m_mapMaterials, c_nFirstMaterialId);
        if (sFlags.m_bMultiMaterial && (sFlags.m_bGeometryColumn || sFlags.m_bMeshColumn) && sRecord.m_nAuxSlot >= 0 &&
            !node.IsAuxSecondaryUnset(sRecord.m_nAuxSlot))
        {
            int32_t nMesh = node.GetAuxSecondary(sRecord.m_nAuxSlot);
            const int32_t nStored = nMesh;
            RemapImportedId(nMesh, maps.m_mapMeshes, c_nFirstMeshId);
            if (nMesh != nStored)
                node.SetAuxSecondary(sRecord.m_nAuxSlot, nMesh);
        }
    }
}

// The identifier text of the first element of the collection that passes the test; empty without one.
template <class TTest> std::string FindElementGuidText(pugi::xml_node section, const char* szElement, TTest test)
{
    for (pugi::xml_node element : section.children(szElement))
        if (test(element))
            return element.child("GUID").text().get();
    return {};
}

} // namespace

bool CTreeDocument::ImportFile(const std::string& strPath, const STreeImportOptions& options)
{
    if (RefuseWhileSerializing())
        return false;
    OxaMasterXMLInterface xml;
    if (!LoadDocumentFile(xml, strPath, "<alert>"))
        return false;
    if (xml.GetRootName() != c_szRootElement)
    {
        g_pSysApp->Print("<alert>File [%s] is not a valid Grovanith model file.\n", strPath.c_str());
        return false;
    }
    if (!CheckDocumentFileVersion(xml, strPath) ||
        (options.m_bGenerators && !CheckDocumentGeneratorCount(strPath, int(m_cModel.m_vecGenerators.size()),
                                                               CountDocumentGenerators(xml, false))))
        return false;

    // The file's root generator and root node stand for the open tree's: references to them name those.
    pugi::xml_node root = xml.GetCurrentElement();
    std::map<std::string, std::string> mapFixed;
    const std::string strFileRootGenerator =
        FindElementGuidText(root.child(g_astrObjectGroupNames[1].c_str()), "Generator", [](pugi::xml_node element) {
            return std::string(element.attribute("Type").as_string()) == "Tree";
        });
    CNode* pRootNode = m_cModel.m_pRootNode;
    CGenerator* pRootGenerator = pRootNode != nullptr ? pRootNode->GetGenerator() : nullptr;
    if (!strFileRootGenerator.empty() && pRootGenerator != nullptr)
    {
        mapFixed[strFileRootGenerator] = EncodeDocumentGuid(pRootGenerator->GetGuid());
        const std::string strFileRootNode = FindElementGuidText(
            root.child(g_astrObjectGroupNames[3].c_str()), "Node", [&strFileRootGenerator](pugi::xml_node element) {
                return strFileRootGenerator == element.child("GeneratorGUID").text().get();
            });
        if (!strFileRootNode.empty())
            mapFixed[strFileRootNode] = EncodeDocumentGuid(pRootNode->GetGuid());
    }
    std::vector<int> vecCollections;
    if (options.m_bForces)
        vecCollections.push_back(0);
    if (options.m_bGenerators)
        vecCollections.push_back(1);
    vecCollections.push_back(2);
    if (options.m_bGenerators && options.m_bNodeEdits)
        vecCollections.push_back(3);
    if (options.m_bCollisionObjects)
        vecCollections.push_back(4);
    if (options.m_bCaptureCameras)
        vecCollections.push_back(5);
    // Projectors and mesh-helper captures act on generators: they come with them.
    if (options.m_bGenerators)
    {
        vecCollections.push_back(6);
        vecCollections.push_back(7);
    }
    std::vector<std::string> vecSections;
    for (int nCollection : vecCollections)
        vecSections.push_back(g_astrObjectGroupNames[nCollection]);
    RenewDocumentGuids(root, vecSections, mapFixed);

    CloseUndoStep();
    const bool bAssets = root.child("Assets") &&
                         (options.m_bMaterials || options.m_bMeshes || options.m_bDisplacements || options.m_bMasks);
    if (bAssets)
        PushUndoSnapshot(&m_cModel.GetAssets(), "import", false);
    SImportIdMaps maps;
    std::vector<OxaPropertyContainer*> vecImported;
    {
        const QScopedValueRollback opening(m_eFileState, EFileState::eOpening);
        // The file's asset paths are relative to its own folder, not to the open tree's: a model imported from
        // another folder would otherwise look for its pictures and meshes beside the open tree and find none.
        const std::string strFileFolder = QFileInfo(QString::fromStdString(strPath)).absolutePath().toStdString();
        const QScopedValueRollback readFolder(m_strSaveFolder, strFileFolder + "/");
        m_cModel.StopCollisionThread();
        if (bAssets && xml.GoToChild("Assets"))
        {
            xml.BeginScope();
            m_cModel.GetAssets().LoadLibrary(xml, &maps, &options);
            xml.EndScope();
            xml.GoToParent();
        }
        vecImported = ReadMergedObjects(xml, vecCollections, strPath, true);
        for (OxaPropertyContainer* pObject : vecImported)
            if (auto* pGenerator = dynamic_cast<CGenerator*>(pObject))
            {
                RemapImportedGeneratorAssets(*pGenerator, maps);
                if (pGenerator->IsDirty())
                    pGenerator->RunChangePass();
            }
            else if (auto* pNode = dynamic_cast<CNode*>(pObject))
                RemapImportedNodeAssets(*pNode, maps);
    }
    // Nodes go with their generators when the import is undone.
    for (OxaPropertyContainer* pObject : vecImported)
        if (dynamic_cast<CNode*>(pObject) == nullptr)
            PushUndoSnapshot(pObject, "import", true);
    CloseUndoStep();
    FinishMerge();
    m_cModel.UpdateConcealedState();
    return true;
}

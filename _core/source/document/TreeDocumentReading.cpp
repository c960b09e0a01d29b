// Reading model and template files: the checks made before anything changes, the sections in file order,
// the objects with their references by GUID, the version upgrades and the repairs after reading.
#include "document/TreeDocument.h"

#include "document/DocumentPropertiesXml.h"
#include "document/TreeDocumentXml.h"
#include "forces/CollisionObject.h"
#include "forces/ForceObject.h"
#include "forces/GeoCapture.h"
#include "forces/Projector.h"
#include "forces/SceneCamera.h"
#include "generators/Generator.h"
#include "generators/Link.h"
#include "model/SceneFactories.h"
#include "nodes/StartNode/StartNode.h"
#include "nodes/StitchNode/StitchPlacementRecord.h"
#include "nodes/core/Node.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/OxaXMLInterface.h"
#include "oxacommon/ValueRangeReport.h"
#include "render/Light.h"
#include "tables/CoreTables.h"
#include "wind/Fan.h"

#include <QScopedValueRollback>
#include <algorithm>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <pugixml.hpp>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace
{

// A file's "a.b.c" version; a file without one counts as the current version.
struct SDocumentFileVersion
{
        int m_nMajor = 10;
        int m_nMinor = 1;
        int m_nPatch = 0;
};

SDocumentFileVersion ParseDocumentFileVersion(const std::string& strVersion)
{
    SDocumentFileVersion sVersion;
    if (!strVersion.empty())
    {
        sVersion.m_nMinor = sVersion.m_nPatch = 0;
        std::sscanf(strVersion.c_str(), "%d.%d.%d", &sVersion.m_nMajor, &sVersion.m_nMinor, &sVersion.m_nPatch);
    }
    return sVersion;
}

// The root type goes by its type key: the tree's one root generator and its one node.
bool IsDocumentRootType(const OxaPropertyContainer& object)
{
    return object.GetClassName() == "Tree";
}

// The number of "Tree" generators of the file (the cursor on the root).
int CountDocumentRootGenerators(const OxaXMLInterface& xml)
{
    int nCount = 0;
    for (pugi::xml_node element : xml.GetCurrentElement().child("Generators").children("Generator"))
        if (std::string(element.attribute("Type").as_string()) == "Tree")
            ++nCount;
    return nCount;
}

} // namespace

int CountDocumentGenerators(const OxaXMLInterface& xml, bool bWithRoot)
{
    int nCount = 0;
    for (pugi::xml_node element : xml.GetCurrentElement().child("Generators").children("Generator"))
        if (bWithRoot || std::string(element.attribute("Type").as_string()) != "Tree")
            ++nCount;
    return nCount;
}

bool CheckDocumentGeneratorCount(const std::string& strPath, int nInModel, int nInFile)
{
    if (int64_t(nInModel) + nInFile <= c_nMaxDocumentGenerators)
        return true;
    if (nInModel > 0)
        g_pSysApp->Print("<alert>File [%s] holds %d generators; with the %d of the tree that is more than a tree may "
                         "have (%d). It was not read.\n",
                         strPath.c_str(), nInFile, nInModel, c_nMaxDocumentGenerators);
    else
        g_pSysApp->Print("<alert>File [%s] holds %d generators, more than a tree may have (%d). It was not read.\n",
                         strPath.c_str(), nInFile, c_nMaxDocumentGenerators);
    return false;
}

namespace
{

// Lets the object read its own state from the "Extra" child of the cursor's element, unable to leave it.
void ReadDocumentExtra(OxaXMLInterface& xml, OxaPropertyContainer& object)
{
    if (!xml.GoToChild("Extra"))
        return;
    xml.BeginScope();
    object.LoadXml(xml);
    xml.EndScope();
    xml.GoToParent();
}

// Gives the root generator its one instance, the node "Tree", as a new model has it.
void AttachDocumentRootNode(CTreeModel& model, CGenerator* pRootGenerator)
{
    auto* pRootNode = new CStartNode();
    pRootNode->SetName("Tree");
    model.AddChild(pRootNode);
    pRootNode->SetGenerator(pRootGenerator);
    pRootGenerator->AddNode(pRootNode);
    model.m_pRootNode = pRootNode;
}

void ReadCollisionGenerationSettings(const OxaXMLInterface& xml, SCollisionGenerationSettings& settings)
{
    settings.m_bClearExisting = xml.ReadChildBool("ClearExisting", settings.m_bClearExisting);
    settings.m_bCapsules = xml.ReadChildBool("Capsules", settings.m_bCapsules);
    settings.m_nBranchCapsules = xml.ReadChildInt("BranchCapsules", settings.m_nBranchCapsules);
    settings.m_fEncompassPercentage = xml.ReadChildFloat("EncompassPercentage", settings.m_fEncompassPercentage);
    settings.m_bSpheres = xml.ReadChildBool("Spheres", settings.m_bSpheres);
    settings.m_nLeafSpheres = xml.ReadChildInt("LeafSpheres", settings.m_nLeafSpheres);
    settings.m_fLeafEncompassPercentage =
        xml.ReadChildFloat("LeafEncompassPercentage", settings.m_fLeafEncompassPercentage);
    settings.m_bSphereLeaves = xml.ReadChildBool("SphereLeaves", settings.m_bSphereLeaves);
    settings.m_bSphereForces = xml.ReadChildBool("SphereForces", settings.m_bSphereForces);
    settings.m_bSphereZones = xml.ReadChildBool("SphereZones", settings.m_bSphereZones);
}

} // namespace

// Loads the file into xml; reports a missing or unreadable file with the tag ("<alert>" or "<error>").
bool LoadDocumentFile(OxaMasterXMLInterface& xml, const std::string& strPath, const char* szTag)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(std::filesystem::u8path(strPath), error))
    {
        g_pSysApp->Print("%sFile [%s] cannot be found.\n", szTag, strPath.c_str());
        return false;
    }
    if (!xml.LoadFile(strPath))
    {
        g_pSysApp->Print("%sFile [%s] is invalid or corrupt.\n", szTag, strPath.c_str());
        return false;
    }
    return true;
}

// Refuses files of a newer major version; files of a newer minor version open with a warning.
bool CheckDocumentFileVersion(const OxaXMLInterface& xml, const std::string& strPath)
{
    const std::string strVersion = xml.ReadAttributeString("Version", "");
    const SDocumentFileVersion sVersion = ParseDocumentFileVersion(strVersion);
    const SDocumentFileVersion sCurrent;
    if (sVersion.m_nMajor > sCurrent.m_nMajor)
    {
        g_pSysApp->Print("<alert>File [%s] was written by a newer version (%s) and cannot be opened.\n",
                         strPath.c_str(), strVersion.c_str());
        return false;
    }
    if (sVersion.m_nMajor == sCurrent.m_nMajor && sVersion.m_nMinor > sCurrent.m_nMinor)
        g_pSysApp->Print("<warning>File [%s] was written by a newer version (%s); settings this version does not "
                         "know are ignored.\n",
                         strPath.c_str(), strVersion.c_str());
    return true;
}

// Reads the objects of one file into the document's model, keeping what it read by GUID.
class CTreeDocument::CReader
{
    public:
        CReader(CTreeDocument& document, const std::string& strPath)
            : m_document(document), m_strPath(strPath), m_rangeReport("File [" + strPath + "]")
        {
            m_document.m_mapGuidTable.clear();
        }
        ~CReader() { m_document.m_mapGuidTable.clear(); }

        void Warn(const std::string& strWhat) const
        {
            g_pSysApp->Print("<warning>File [%s]: %s; skipped.\n", m_strPath.c_str(), strWhat.c_str());
        }

        static std::string NameOf(const OxaXMLInterface& xml) { return xml.ReadChildString("Name", ""); }

        template <class T> T* Find(const SGuid& guid) const
        {
            if (guid.IsNull())
                return nullptr;
            auto it = m_document.m_mapGuidTable.find(DocumentGuidKey(guid));
            return it == m_document.m_mapGuidTable.end() ? nullptr : dynamic_cast<T*>(it->second);
        }

        // The children every object element has; with bIdentity the name and GUID too.
        void ReadCommon(OxaXMLInterface& xml, OxaPropertyContainer& object, bool bIdentity)
        {
            if (bIdentity)
            {
                if (xml.GetCurrentElement().child("Name"))
                    object.SetName(NameOf(xml));
                const SGuid guid = ReadDocumentGuid(xml, "GUID");
                if (!guid.IsNull())
                    object.SetGuid(guid);
                m_document.m_mapGuidTable[DocumentGuidKey(object.GetGuid())] = &object;
            }
            if (auto* pDisplayObject = dynamic_cast<OxaDisplayObject*>(&object))
                if (xml.GetCurrentElement().child("Hidden"))
                    pDisplayObject->SetHidden(xml.ReadChildBool("Hidden", false));
            ReadDocumentExtra(xml, object);
            ReadDocumentProperties(xml, object);
        }

        CGenerator* ReadGenerator(OxaXMLInterface& xml)
        {
            const std::string strType = xml.ReadAttributeString("Type", "");
            CNode* pTemplate = m_document.m_cModel.GetNodeTemplate(strType);
            if (pTemplate == nullptr)
            {
                Warn("generator \"" + NameOf(xml) + "\" is of the unknown type \"" + strType + "\"");
                return nullptr;
            }
            // The asset lists are refreshed once, after the whole read.
            CGenerator* pGenerator = CreateGenerator(&m_document.m_cModel, pTemplate, false);
            const int nLevel = xml.ReadAttributeInt("Level", -1);
            if (nLevel >= 0)
                pGenerator->SetLevel(nLevel);
            ReadCommon(xml, *pGenerator, true);
            return pGenerator;
        }

        CLink* ReadLink(OxaXMLInterface& xml)
        {
            CTreeModel& model = m_document.m_cModel;
            CGenerator* pSource = Find<CGenerator>(ReadDocumentGuid(xml, "SourceGUID"));
            CGenerator* pTarget = Find<CGenerator>(ReadDocumentGuid(xml, "TargetGUID"));
            const std::string strName = "link \"" + NameOf(xml) + "\"";
            if (pSource == nullptr || pTarget == nullptr)
            {
                Warn(strName + " names a generator that is missing");
                return nullptr;
            }
            for (const CLink* pLink : model.m_vecLinks)
                if (pLink->GetTarget() == pTarget)
                {
                    Warn(strName + " is a second link into \"" + pTarget->GetName() + "\"");
                    return nullptr;
                }
            if (IsGeneratorOrAncestor(model, pTarget, pSource))
            {
                Warn(strName + " would close a cycle");
                return nullptr;
            }
            auto* pLink = new CLink();
            pLink->SetSource(pSource);
            pLink->SetTarget(pTarget);
            model.m_vecLinks.push_back(pLink);
            ReadCommon(xml, *pLink, true);
            return pLink;
        }

        // One "Node" element whose parent was read (or that has none). Null, after a warning, for a node
        // that cannot be placed. The node is listed (in its parent, and by its generator, which gives it its
        // force entries) before its state is read, so that the state's references to those entries hold.
        // With bFileIdentity the node's identifier must be readable and not taken by an object read before.
        // nSiblingIndex: the node's place among its parent's children of its generator, its seed number until
        // its parent places it (a hand-drawn record brings its own); -1 keeps the node's.
        CNode* ReadNode(OxaXMLInterface& xml, CNode* pParent, bool bFileIdentity = false, int nSiblingIndex = -1)
        {
            CTreeModel& model = m_document.m_cModel;
            const std::string strType = xml.ReadAttributeString("Type", "");
            const std::string strName = "node \"" + NameOf(xml) + "\"";
            CNode* pTemplate = model.GetNodeTemplate(strType);
            CGenerator* pGenerator = Find<CGenerator>(ReadDocumentGuid(xml, "GeneratorGUID"));
            if (pTemplate == nullptr)
            {
                Warn(strName + " is of the unknown type \"" + strType + "\"");
                return nullptr;
            }
            if (pGenerator == nullptr)
            {
                Warn(strName + " names a generator that is missing");
                return nullptr;
            }
            if (pGenerator->m_pTemplateNode == nullptr || pGenerator->m_pTemplateNode->GetClassName() != strType)
            {
                Warn(strName + " is of the type \"" + strType + "\", which its generator \"" + pGenerator->GetName() +
                     "\" does not make");
                return nullptr;
            }
            const bool bRoot = pParent == nullptr;
            if (bRoot && (!IsDocumentRootType(*pTemplate) || model.m_pRootNode != nullptr))
            {
                Warn(strName + " has no parent");
                return nullptr;
            }
            // Computing would prune it at once: the generator makes no children of the parent's generator.
            if (!bRoot && !IsLinkedBelow(pParent->GetGenerator(), pGenerator))
            {
                Warn(strName + " belongs to the generator \"" + pGenerator->GetName() +
                     "\", which is not linked below the generator of its parent");
                return nullptr;
            }
            if (bFileIdentity)
            {
                const SGuid guid = ReadDocumentGuid(xml, "GUID");
                if (guid.IsNull())
                {
                    Warn(strName + " has no identifier that can be read");
                    return nullptr;
                }
                if (m_document.m_mapGuidTable.count(DocumentGuidKey(guid)) != 0)
                {
                    Warn(strName + " repeats the identifier of an object read before");
                    return nullptr;
                }
            }
            CNode* pNode = pTemplate->CreateNew();
            pNode->SetGenerator(pGenerator);
            if (bRoot)
            {
                model.AddChild(pNode);
                model.m_pRootNode = static_cast<CStartNode*>(pNode);
            }
            else
                pParent->AddChild(pNode);
            pGenerator->AddNode(pNode);
            m_document.ReadNodeElement(xml, *pNode, !bRoot);
            if (nSiblingIndex >= 0 && pNode->m_pHandDrawn == nullptr)
                pNode->m_uiSeedId = static_cast<uint32_t>(nSiblingIndex);
            // Its per-node values are not in the file: the parent's first placement computes them.
            if (!bRoot)
                pNode->SetState(CNode::c_uiStateUnplaced, true);
            m_document.m_mapGuidTable[DocumentGuidKey(pNode->GetGuid())] = pNode;
            return pNode;
        }

        bool IsLinkedBelow(CGenerator* pSource, CGenerator* pTarget) const
        {
            if (pSource == nullptr)
                return false;
            for (const CLink* pLink : m_document.m_cModel.m_vecLinks)
                if (pLink->GetSource() == pSource && pLink->GetTarget() == pTarget)
                    return true;
            return false;
        }

        // The "Nodes" section (the cursor on it, where it stays): parents before their children, whatever the
        // order in the file. Under each parent the children of one generator stay together in file order
        // (children of generators that interleave are regrouped), so that the parent's first computation
        // reuses child k for placement k. Nodes without a readable or with a repeated identifier, and nodes
        // whose parent never appears (missing, skipped, or a cycle), are reported. Linear in the node count.
        void ReadNodes(OxaXMLInterface& xml)
        {
            struct SEntry
            {
                    pugi::xml_node m_element;
                    std::string m_strParentKey;
                    std::string m_strGeneratorText;
                    std::vector<size_t> m_vecChildren;
                    bool m_bVisited = false;
            };
            const pugi::xml_node section = xml.GetCurrentElement();
            std::vector<SEntry> vecEntries;
            std::unordered_map<std::string, size_t> mapByGuid;
            if (xml.GoToFirstSubnode())
            {
                do
                {
                    if (!xml.IsElement("Node"))
                        continue;
                    // A node without a usable identifier is still visited, to be reported by ReadNode; it cannot
                    // be a parent. Of nodes that share one, the first in the file is the parent of the children.
                    const SGuid guid = ReadDocumentGuid(xml, "GUID");
                    if (!guid.IsNull())
                        mapByGuid.emplace(DocumentGuidKey(guid), vecEntries.size());
                    const SGuid guidParent = ReadDocumentGuid(xml, "ParentGUID");
                    SEntry sEntry;
                    sEntry.m_element = xml.GetCurrentElement();
                    sEntry.m_strParentKey = guidParent.IsNull() ? std::string() : DocumentGuidKey(guidParent);
                    sEntry.m_strGeneratorText = sEntry.m_element.child("GeneratorGUID").text().get();
                    vecEntries.push_back(std::move(sEntry));
                } while (xml.GoToNextSibling());
                xml.GoToParent();
            }

            std::deque<std::tuple<size_t, CNode*, int>> queue;
            for (size_t i = 0; i < vecEntries.size(); ++i)
            {
                if (vecEntries[i].m_strParentKey.empty())
                {
                    queue.emplace_back(i, nullptr, -1);
                    continue;
                }
                const auto it = mapByGuid.find(vecEntries[i].m_strParentKey);
                if (it != mapByGuid.end())
                    vecEntries[it->second].m_vecChildren.push_back(i);
            }
            while (!queue.empty())
            {
                const auto [nIndex, pParent, nSiblingIndex] = queue.front();
                queue.pop_front();
                SEntry& sEntry = vecEntries[nIndex];
                sEntry.m_bVisited = true;
                if (!xml.GoToElement(sEntry.m_element))
                    continue;
                CNode* pNode = ReadNode(xml, pParent, true, nSiblingIndex);
                if (pNode == nullptr)
                    continue;
                // Generators in the order of their first child; within one generator, file order.
                std::unordered_map<std::string, size_t> mapRank;
                for (size_t nChild : sEntry.m_vecChildren)
                    mapRank.emplace(vecEntries[nChild].m_strGeneratorText, mapRank.size());
                std::stable_sort(sEntry.m_vecChildren.begin(), sEntry.m_vecChildren.end(), [&](size_t a, size_t b) {
                    return mapRank[vecEntries[a].m_strGeneratorText] < mapRank[vecEntries[b].m_strGeneratorText];
                });
                int nSibling = 0;
                for (size_t c = 0; c < sEntry.m_vecChildren.size(); ++c)
                {
                    const size_t nChild = sEntry.m_vecChildren[c];
                    if (c > 0 && vecEntries[nChild].m_strGeneratorText !=
                                     vecEntries[sEntry.m_vecChildren[c - 1]].m_strGeneratorText)
                        nSibling = 0;
                    queue.emplace_back(nChild, pNode, nSibling++);
                }
            }
            for (const SEntry& sEntry : vecEntries)
                if (!sEntry.m_bVisited && xml.GoToElement(sEntry.m_element))
                    Warn("node \"" + NameOf(xml) + "\" has a parent that is missing or lies below it");
            xml.GoToElement(section);
        }

        // One object element of a collection other than the nodes.
        OxaPropertyContainer* ReadObject(OxaXMLInterface& xml)
        {
            CTreeModel& model = m_document.m_cModel;
            OxaPropertyContainer* pObject = nullptr;
            if (xml.IsElement("Generator"))
                return ReadGenerator(xml);
            if (xml.IsElement("Link"))
                return ReadLink(xml);
            if (xml.IsElement("Force"))
                // A force read from a file is not a new pick of the user's: it comes up unselected, and the
                // selection of the window that is active meanwhile stays as it was.
                pObject = CreateForceObject(&model, 0, false);
            else if (xml.IsElement("CollisionObject"))
                pObject = CreateCollisionObject(&model);
            else if (xml.IsElement("SceneCamera"))
                pObject = CreateSceneCamera(&model);
            else if (xml.IsElement("Projector"))
                pObject = CreateProjector(&model, 0);
            else if (xml.IsElement("GeoCapture"))
                pObject = CreateGeoCapture(&model);
            else
            {
                Warn(xml.GetElementName() + " \"" + NameOf(xml) + "\" is of a kind this version cannot read");
                return nullptr;
            }
            ReadCommon(xml, *pObject, true);
            return pObject;
        }

        // Every element of the collection under the cursor, the nodes in their own order.
        void ReadCollection(OxaXMLInterface& xml, int nCollection)
        {
            if (nCollection == 3)
            {
                ReadNodes(xml);
                return;
            }
            if (!xml.GoToFirstSubnode())
                return;
            do
                if (xml.GetCurrentElement().type() == pugi::node_element)
                    ReadObject(xml);
            while (xml.GoToNextSibling());
            xml.GoToParent();
        }

    private:
        CTreeDocument& m_document;
        std::string m_strPath;
        // Values of the file outside their properties' ranges, one warning each when the read is done.
        CValueRangeReport m_rangeReport;
};

bool CTreeDocument::OpenModelFile(const std::string& strPath, bool bComputeDisabled)
{
    if (RefuseWhileSerializing())
        return false;
    OxaMasterXMLInterface xml;
    if (!LoadDocumentFile(xml, strPath, "<alert>"))
        return false;
    if (xml.GetRootName() != c_szRootElement || CountDocumentRootGenerators(xml) != 1)
    {
        g_pSysApp->Print("<alert>File [%s] is not a valid Grovanith model file.\n", strPath.c_str());
        return false;
    }
    if (!CheckDocumentFileVersion(xml, strPath) ||
        !CheckDocumentGeneratorCount(strPath, 0, CountDocumentGenerators(xml, true)))
        return false;
    const SDocumentFileVersion sVersion = ParseDocumentFileVersion(xml.ReadAttributeString("Version", ""));

    const QScopedValueRollback opening(m_eFileState, EFileState::eOpening);
    // A conversion's pending stitch anchor never carries over into the model opened now.
    ClearPendingStitchAnchor();
    CReader reader(*this, strPath);
    m_cModel.StopCollisionThread();
    // The view lets go of the scene objects before they go.
    for (OxaDisplayObject* pObject : m_cModel.CollectSceneObjects())
        ForgetObject(pObject);
    m_cModel.DeleteAllObjects(false);
    for (CSceneCamera* pCamera : m_cModel.m_vecSceneCameras)
    {
        pCamera->Release();
        delete pCamera;
    }
    m_cModel.m_vecSceneCameras.clear();

    xml.SetSmartSave(xml.ReadChildInt("SmartSave", 0) != 0);
    if (xml.GoToChild("Assets"))
    {
        xml.BeginScope();
        m_cModel.GetAssets().LoadLibrary(xml, nullptr, nullptr);
        xml.EndScope();
        xml.GoToParent();
    }
    for (auto [szSection, pObject] : {std::pair<const char*, OxaPropertyContainer*>{"Light", m_cModel.m_pLight},
                                      std::pair<const char*, OxaPropertyContainer*>{"Fan", m_cModel.m_pFan}})
    {
        if (pObject == nullptr || !xml.GoToChild(szSection))
            continue;
        // The identity the file gave them, so that a document opened anew writes the same file again.
        if (const SGuid guid = ReadDocumentGuid(xml, "GUID"); !guid.IsNull())
            pObject->SetGuid(guid);
        ReadDocumentProperties(xml, *pObject);
        ReadDocumentExtra(xml, *pObject);
        xml.GoToParent();
    }
    for (int nCollection = 0; nCollection < c_nNumObjectGroups; ++nCollection)
    {
        // The values just read are the file's, not a user's change: they are applied before any node exists,
        // so that no change pass (a new generation seed clears every instance) meets the nodes of the file.
        if (nCollection == 3)
            for (CGenerator* pGenerator : m_cModel.m_vecGenerators)
                if (pGenerator->IsDirty())
                    pGenerator->RunChangePass();
        if (!xml.GoToChild(g_astrObjectGroupNames[nCollection]))
            continue;
        reader.ReadCollection(xml, nCollection);
        xml.GoToParent();
        if (nCollection == 1 && sVersion.m_nMajor == 8 && sVersion.m_nMinor <= 1)
            m_cModel.UpgradeFrondCollisionStyle();
    }
    if (m_cModel.m_pRootNode == nullptr)
        for (CGenerator* pGenerator : m_cModel.m_vecGenerators)
            if (IsDocumentRootType(*pGenerator))
            {
                AttachDocumentRootNode(m_cModel, pGenerator);
                break;
            }
    if (m_cModel.m_pRootNode != nullptr && m_cModel.m_pRootNode->GetGenerator() != nullptr)
    {
        m_cModel.m_pRootNode->GetGenerator()->ComputeNodePropertyValues(m_cModel.m_pRootNode, false, true);
        m_cModel.m_pRootNode->InvalidateGeometry();
    }
    if (sVersion.m_nMajor < 10)
        for (CGenerator* pGenerator : m_cModel.m_vecGenerators)
            if (pGenerator->m_pTemplateNode != nullptr)
            {
                std::vector<OxaProperty*> vecProperties;
                for (int i = 0; i < pGenerator->GetPropertyCount(); ++i)
                    vecProperties.push_back(pGenerator->GetProperty(i));
                pGenerator->m_pTemplateNode->UpgradeLegacyWindProperties(vecProperties);
            }

    if (xml.GoToChild("RuleScript"))
    {
        m_cModel.m_cRuleScript.LoadXml(xml);
        ReadDocumentProperties(xml, m_cModel.m_cRuleScript);
        // The compile declared the rules without touching the model; one full run with the stored rule values
        // makes the opened tree what its rules say. A script whose compile failed, raised an error or was stopped
        // runs no more (a second stop would keep the user waiting again); a repeated rule name is only a notice.
        const std::set<std::string>& setMessages = m_cModel.m_cRuleScript.m_setMessages;
        if (std::all_of(setMessages.begin(), setMessages.end(),
                        [](const std::string& strMessage) { return strMessage == "Duplicate rule names detected."; }))
            m_cModel.m_cRuleScript.Run();
        xml.GoToParent();
    }
    if (xml.GoToChild("GenerateCollisionDialog8"))
    {
        ReadCollisionGenerationSettings(xml, m_cModel.m_sCollisionGeneration);
        xml.GoToParent();
    }
    if (xml.GoToChild("Window"))
    {
        if (const SGuid guid = ReadDocumentGuid(xml, "GUID"); !guid.IsNull())
            SetGuid(guid);
        ReadDocumentExtra(xml, *this);
        ReadDocumentProperties(xml, *this);
        xml.GoToParent();
    }

    // The projectors' generator checks follow the generators read; the values read stay with their generators.
    for (CProjector* pProjector : m_cModel.m_vecProjectors)
        pProjector->UpdateGeneratorProperties();
    PairGeoCaptures(m_cModel.m_vecGeoCaptures);
    m_cModel.UpdateHiddenByCollapse();
    m_cModel.RefreshMaterialReferences(true, true);
    m_cModel.RefreshMeshReferences(true, true);
    m_cModel.RefreshRoughnessReferences(true);
    m_cModel.RefreshMaskReferences();
    m_cModel.UpgradeLegacyContent();
    if (m_cModel.m_pLight != nullptr)
        m_cModel.m_pLight->ApplyGlobalSettings();
    m_cModel.UpdateConcealedState();
    m_cModel.m_bRecomputePending = true;

    m_bComputingSuspended = bComputeDisabled;
    xml.GoToElement(DocumentRootElement(xml.GetCurrentElement()));
    KeepSavedGenerators(xml);
    m_strFilePath = strPath;
    m_bModified = false;
    MarkSavedUndoPosition();
    ShowSceneObjects();
    return true;
}

OxaPropertyContainer* CTreeDocument::DeserializeObjects(OxaXMLInterface& xml, OxaPropertyContainer* pTarget)
{
    CReader reader(*this, m_strFilePath);
    if (pTarget != nullptr)
    {
        if (xml.GetCurrentElement().child("Name"))
            pTarget->SetName(CReader::NameOf(xml));
        reader.ReadCommon(xml, *pTarget, false);
        return pTarget;
    }
    if (xml.IsElement("Node"))
    {
        const SGuid guidParent = ReadDocumentGuid(xml, "ParentGUID");
        CNode* pParent = nullptr;
        for (CGenerator* pGenerator : m_cModel.m_vecGenerators)
        {
            m_mapGuidTable[DocumentGuidKey(pGenerator->GetGuid())] = pGenerator;
            for (CNode* pNode : pGenerator->m_vecNodes)
                if (!guidParent.IsNull() && pNode->GetGuid() == guidParent)
                    pParent = pNode;
        }
        if (!guidParent.IsNull() && pParent == nullptr)
        {
            reader.Warn("node \"" + CReader::NameOf(xml) + "\" has a parent that is missing");
            return nullptr;
        }
        return reader.ReadNode(xml, pParent);
    }
    // Links name generators of the model.
    for (CGenerator* pGenerator : m_cModel.m_vecGenerators)
        m_mapGuidTable[DocumentGuidKey(pGenerator->GetGuid())] = pGenerator;
    OxaPropertyContainer* pObject = reader.ReadObject(xml);
    if (dynamic_cast<CGenerator*>(pObject) != nullptr)
        RefreshGeneratorAssetLists(&m_cModel);
    return pObject;
}

bool CTreeDocument::LoadTemplateFile(const std::string& strPath, bool bInternal, bool bCallerLinks,
                                     std::vector<CGenerator*>* pAdded)
{
    if (RefuseWhileSerializing())
        return false;
    OxaMasterXMLInterface xml;
    if (!LoadDocumentFile(xml, strPath, bInternal ? "<error>" : "<alert>"))
        return false;
    if (!xml.GetCurrentElement().child("Generators"))
    {
        g_pSysApp->Print("<alert>File [%s] is not a valid Grovanith template file.\n", strPath.c_str());
        return false;
    }
    if (!CheckDocumentFileVersion(xml, strPath) ||
        !CheckDocumentGeneratorCount(strPath, int(m_cModel.m_vecGenerators.size()),
                                     CountDocumentGenerators(xml, false)))
        return false;

    const QScopedValueRollback reading(m_eFileState, EFileState::eTemplate);
    CReader reader(*this, strPath);
    std::vector<CGenerator*> vecAdded;
    std::vector<CLink*> vecLinks;
    xml.GoToChild("Generators");
    if (xml.GoToFirstSubnode())
    {
        do
            if (xml.IsElement("Generator") && xml.ReadAttributeString("Type", "") != "Tree")
                if (CGenerator* pGenerator = reader.ReadGenerator(xml))
                    vecAdded.push_back(pGenerator);
        while (xml.GoToNextSibling());
        xml.GoToParent();
    }
    xml.GoToParent();
    if (xml.GoToChild("Links"))
    {
        if (xml.GoToFirstSubnode())
        {
            do
                if (xml.IsElement("Link"))
                    if (CLink* pLink = reader.ReadLink(xml))
                        vecLinks.push_back(pLink);
            while (xml.GoToNextSibling());
            xml.GoToParent();
        }
        xml.GoToParent();
    }

    if (!vecAdded.empty())
        RefreshGeneratorAssetLists(&m_cModel);

    // The template's objects become new objects of this model: fresh identities and names of their own. A
    // template may hold thousands of generators of one name, so the names in use are counted once rather than
    // every generator asked about every candidate.
    std::unordered_map<std::string, int> mapNamesInUse;
    for (const CGenerator* pGenerator : m_cModel.m_vecGenerators)
        ++mapNamesInUse[pGenerator->GetName()];
    for (CGenerator* pGenerator : vecAdded)
    {
        pGenerator->GetGuid() = SGuid();
        pGenerator->GetGuid();
        std::string strName = pGenerator->GetName();
        --mapNamesInUse[strName];
        while (mapNamesInUse[strName] > 0)
            strName = NextNumberedName(strName);
        ++mapNamesInUse[strName];
        pGenerator->SetName(strName);
    }
    for (CLink* pLink : vecLinks)
    {
        pLink->GetGuid() = SGuid();
        pLink->GetGuid();
    }

    if (!bCallerLinks && !vecAdded.empty())
    {
        CGenerator* pParent = nullptr;
        for (CGenerator* pGenerator : m_cModel.m_vecGenerators)
            if (pGenerator->IsSelected() && std::find(vecAdded.begin(), vecAdded.end(), pGenerator) == vecAdded.end())
            {
                pParent = pGenerator;
                break;
            }
        if (pParent == nullptr && m_cModel.m_pRootNode != nullptr)
            pParent = m_cModel.m_pRootNode->GetGenerator();
        int nLowest = vecAdded.front()->GetLevel();
        for (const CGenerator* pGenerator : vecAdded)
            nLowest = std::min(nLowest, pGenerator->GetLevel());
        const int nParentLevel = pParent != nullptr ? pParent->GetLevel() : 0;
        for (CGenerator* pGenerator : vecAdded)
            pGenerator->SetLevel(pGenerator->GetLevel() - nLowest + nParentLevel + 1);
        for (CGenerator* pGenerator : vecAdded)
        {
            const bool bLinked = std::any_of(vecLinks.begin(), vecLinks.end(), [pGenerator](const CLink* pLink) {
                return pLink->GetTarget() == pGenerator;
            });
            if (!bLinked && pParent != nullptr)
                LinkGenerators(&m_cModel, pParent, pGenerator);
        }
    }
    if (pAdded != nullptr)
        pAdded->insert(pAdded->end(), vecAdded.begin(), vecAdded.end());
    if (!vecAdded.empty())
    {
        m_cModel.m_bRecomputePending = true;
        m_bModified = true;
    }
    // The template's generators join the projectors' target and base lists.
    for (CProjector* pProjector : m_cModel.m_vecProjectors)
        pProjector->UpdateGeneratorProperties();
    return true;
}

std::vector<OxaPropertyContainer*> CTreeDocument::ReadMergedObjects(OxaXMLInterface& xml,
                                                                    const std::vector<int>& vecCollections,
                                                                    const std::string& strSource, bool bImport)
{
    CReader reader(*this, strSource);
    // References to objects outside the merge name the open model's generators.
    for (CGenerator* pGenerator : m_cModel.m_vecGenerators)
        m_mapGuidTable[DocumentGuidKey(pGenerator->GetGuid())] = pGenerator;
    std::vector<OxaPropertyContainer*> vecRead;
    const pugi::xml_node root = xml.GetCurrentElement();
    for (int nCollection : vecCollections)
    {
        if (nCollection < 0 || nCollection >= c_nNumObjectGroups)
            continue;
        const pugi::xml_node section = root.child(g_astrObjectGroupNames[nCollection].c_str());
        if (!section)
            continue;
        if (nCollection == 3)
        {
            // The generators' values read are applied before their nodes exist, as when a file is opened.
            for (OxaPropertyContainer* pObject : vecRead)
                if (auto* pGenerator = dynamic_cast<CGenerator*>(pObject); pGenerator != nullptr && pGenerator->IsDirty())
                    pGenerator->RunChangePass();
            // Nodes hang below the open tree's root node, parents before children, each child of one generator
            // numbered in file order.
            CNode* pRootNode = m_cModel.m_pRootNode;
            if (pRootNode == nullptr)
                continue;
            std::map<std::string, std::vector<pugi::xml_node>> mapChildren;
            for (pugi::xml_node element : section.children("Node"))
            {
                xml.GoToElement(element);
                const SGuid guidParent = ReadDocumentGuid(xml, "ParentGUID");
                if (!guidParent.IsNull() && ReadDocumentGuid(xml, "GUID") != pRootNode->GetGuid())
                    mapChildren[DocumentGuidKey(guidParent)].push_back(element);
            }
            m_mapGuidTable[DocumentGuidKey(pRootNode->GetGuid())] = pRootNode;
            std::deque<CNode*> queue{pRootNode};
            while (!queue.empty())
            {
                CNode* pParent = queue.front();
                queue.pop_front();
                auto it = mapChildren.find(DocumentGuidKey(pParent->GetGuid()));
                if (it == mapChildren.end())
                    continue;
                std::map<std::string, int> mapSiblings;
                for (pugi::xml_node element : it->second)
                {
                    xml.GoToElement(element);
                    const int nSibling = mapSiblings[element.child("GeneratorGUID").text().get()]++;
                    if (CNode* pNode = reader.ReadNode(xml, pParent, true, nSibling))
                    {
                        vecRead.push_back(pNode);
                        queue.push_back(pNode);
                    }
                }
                mapChildren.erase(it);
            }
            for (const auto& [strKey, vecElements] : mapChildren)
                for (pugi::xml_node element : vecElements)
                    if (xml.GoToElement(element))
                        reader.Warn("node \"" + CReader::NameOf(xml) + "\" has a parent that is missing");
            continue;
        }
        for (pugi::xml_node element : section.children())
        {
            if (element.type() != pugi::node_element || !xml.GoToElement(element))
                continue;
            if (xml.IsElement("Generator") && xml.ReadAttributeString("Type", "") == "Tree")
            {
                if (!bImport)
                    g_pSysApp->Print(
                        "<warning> The 'Tree' generator cannot be pasted or duplicated - use 'Paste into' instead.\n");
                continue;
            }
            if (OxaPropertyContainer* pObject = reader.ReadObject(xml))
                vecRead.push_back(pObject);
        }
    }
    xml.GoToElement(root);
    return vecRead;
}

void CTreeDocument::FinishMerge()
{
    for (CGenerator* pGenerator : m_cModel.m_vecGenerators)
        pGenerator->UpdateForceProperties(m_cModel.m_vecForces);
    for (CProjector* pProjector : m_cModel.m_vecProjectors)
        pProjector->UpdateGeneratorProperties();
    PairGeoCaptures(m_cModel.m_vecGeoCaptures);
    m_cModel.UpdateHiddenByCollapse();
    m_cModel.RefreshMaterialReferences(true, true);
    m_cModel.RefreshMeshReferences(true, true);
    m_cModel.RefreshRoughnessReferences(true);
    m_cModel.RefreshMaskReferences();
    m_cModel.m_bRecomputePending = true;
    m_bModified = true;
    ShowSceneObjects();
    g_pSysApp->OnSelectionChanged(true);
    g_pSysApp->RequestRedrawAll();
}

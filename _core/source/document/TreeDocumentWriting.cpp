// Writing model and template files: the header, one element per object, the model's sections in file
// order and the atomic save.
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
#include "geometry/TreeGeometry.h"
#include "nodes/StartNode/StartNode.h"
#include "nodes/core/Node.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/OxaXMLInterface.h"
#include "render/Light.h"
#include "tables/CoreTables.h"
#include "wind/Fan.h"

#include <cctype>
#include <pugixml.hpp>

namespace
{

bool IsEngineModelPath(const std::string& strPath)
{
    if (strPath.size() < 4)
        return false;
    std::string strExtension = strPath.substr(strPath.size() - 4);
    for (char& c : strExtension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return strExtension == ".gve";
}

// Sections that precede the object collections in a model file.
bool IsDocumentLeadingSection(const char* szName)
{
    for (const char* szLeading : {"SmartSave", "Assets", "Light", "Fan"})
        if (std::string(szName) == szLeading)
            return true;
    return false;
}

// Moves the cursor from the root onto the section, creating it in file order when missing.
void EnterDocumentSection(OxaXMLInterface& xml, const char* szName)
{
    pugi::xml_node root = xml.GetCurrentElement();
    if (!root.child(szName))
    {
        pugi::xml_node firstCollection = root.child(g_astrObjectGroupNames[0].c_str());
        if (IsDocumentLeadingSection(szName) && firstCollection)
            root.insert_child_before(szName, firstCollection);
        else
            root.append_child(szName);
    }
    xml.GoToChild(szName);
}

} // namespace

int DocumentCollectionOf(OxaPropertyContainer* pObject)
{
    if (dynamic_cast<CForceObject*>(pObject) != nullptr)
        return 0;
    if (dynamic_cast<CGenerator*>(pObject) != nullptr)
        return 1;
    if (dynamic_cast<CLink*>(pObject) != nullptr)
        return 2;
    if (dynamic_cast<CNode*>(pObject) != nullptr)
        return 3;
    if (dynamic_cast<CCollisionObject*>(pObject) != nullptr)
        return 4;
    if (dynamic_cast<CSceneCamera*>(pObject) != nullptr)
        return 5;
    if (dynamic_cast<CProjector*>(pObject) != nullptr)
        return 6;
    if (dynamic_cast<CGeoCapture*>(pObject) != nullptr)
        return 7;
    return -1;
}

namespace
{

// Whether the model is saved without its instance geometry: the root's "File:Embed geometry" is off.
bool IsDocumentSmartSave(CTreeModel& model)
{
    CGenerator* pRootGenerator = model.m_pRootNode != nullptr ? model.m_pRootNode->GetGenerator() : nullptr;
    OxaProperty* pEmbed = pRootGenerator != nullptr ? pRootGenerator->FindProperty("File:Embed geometry") : nullptr;
    return pEmbed != nullptr && pEmbed->GetInt() == 0;
}

void WriteCollisionGenerationSettings(OxaXMLInterface& xml, const SCollisionGenerationSettings& settings)
{
    xml.AppendChild("GenerateCollisionDialog8");
    xml.WriteChildBool("ClearExisting", settings.m_bClearExisting);
    xml.WriteChildBool("Capsules", settings.m_bCapsules);
    xml.WriteChildInt("BranchCapsules", settings.m_nBranchCapsules);
    xml.WriteChildFloat("EncompassPercentage", settings.m_fEncompassPercentage);
    xml.WriteChildBool("Spheres", settings.m_bSpheres);
    xml.WriteChildInt("LeafSpheres", settings.m_nLeafSpheres);
    xml.WriteChildFloat("LeafEncompassPercentage", settings.m_fLeafEncompassPercentage);
    xml.WriteChildBool("SphereLeaves", settings.m_bSphereLeaves);
    xml.WriteChildBool("SphereForces", settings.m_bSphereForces);
    xml.WriteChildBool("SphereZones", settings.m_bSphereZones);
    xml.GoToParent();
}

} // namespace

void CTreeDocument::WriteFileHeader(OxaMasterXMLInterface& xml)
{
    xml.NewDocument(c_szRootElement, c_szFileComment);
    xml.GetCurrentElement().append_attribute("Version").set_value(c_szFileVersion);
    for (const std::string& strCollection : g_astrObjectGroupNames)
    {
        xml.AppendChild(strCollection.c_str());
        xml.GoToParent();
    }
}

void CTreeDocument::WriteObjectChildren(OxaXMLInterface& xml, OxaPropertyContainer& object, const int* pExtraLevel,
                                        const CNode* pOmitting)
{
    xml.WriteChildString("Name", object.GetName());
    WriteDocumentGuid(xml, "GUID", object.GetGuid());
    auto* pDisplayObject = dynamic_cast<OxaDisplayObject*>(&object);
    xml.WriteChildBool("Hidden", pDisplayObject != nullptr && pDisplayObject->IsHidden());
    xml.AppendChild("Extra");
    if (pExtraLevel != nullptr)
        xml.WriteChildInt("Level", *pExtraLevel);
    object.SaveXml(xml);
    xml.GoToParent();
    WriteDocumentProperties(xml, object, pOmitting);
}

void CTreeDocument::AppendObject(OxaPropertyContainer* pObject, OxaXMLInterface& xml, int nLevelOffset)
{
    const int nCollection = DocumentCollectionOf(pObject);
    if (nCollection < 0 || !xml.IsUsable())
        return;
    EnterDocumentSection(xml, g_astrObjectGroupNames[nCollection].c_str());
    if (auto* pNode = dynamic_cast<CNode*>(pObject))
        WriteNodeElement(xml, *pNode);
    else
    {
        xml.AppendChild(g_astrObjectElementNames[nCollection].c_str());
        if (auto* pGenerator = dynamic_cast<CGenerator*>(pObject))
        {
            const int nLevel = pGenerator->GetLevel() + nLevelOffset;
            pugi::xml_node element = xml.GetCurrentElement();
            element.append_attribute("Type").set_value(pGenerator->GetClassName().c_str());
            element.append_attribute("Level").set_value(nLevel);
            WriteObjectChildren(xml, *pGenerator, &nLevel, pGenerator->m_pTemplateNode);
        }
        else
            WriteObjectChildren(xml, *pObject, nullptr, nullptr);
        if (auto* pLink = dynamic_cast<CLink*>(pObject))
        {
            CGenerator* pSource = pLink->GetSource();
            CGenerator* pTarget = pLink->GetTarget();
            WriteDocumentGuid(xml, "SourceGUID", pSource != nullptr ? pSource->GetGuid() : SGuid());
            WriteDocumentGuid(xml, "TargetGUID", pTarget != nullptr ? pTarget->GetGuid() : SGuid());
        }
        xml.GoToParent();
    }
    xml.GoToParent();
}

bool CTreeDocument::SerializeObjects(OxaPropertyContainer* pObject, OxaXMLInterface& xml, int nLevelOffset,
                                     bool /*bFlag*/)
{
    if (RefuseWhileSerializing() || DocumentCollectionOf(pObject) < 0)
        return false;
    AppendObject(pObject, xml, nLevelOffset);
    return true;
}

void CTreeDocument::WriteWindowElement(OxaXMLInterface& xml)
{
    xml.AppendChild("Window");
    xml.WriteChildString("Name", GetName());
    WriteDocumentGuid(xml, "GUID", GetGuid());
    xml.AppendChild("Extra");
    SaveXml(xml);
    xml.GoToParent();
    WriteDocumentProperties(xml, *this, nullptr);
    xml.GoToParent();
}

void CTreeDocument::WriteNodeTree(OxaXMLInterface& xml, CNode& root)
{
    EnterDocumentSection(xml, g_astrObjectGroupNames[3].c_str());
    // Depth first, each node's children in their list order: a parent always comes before its children, and
    // a reader that places each generator's children in file order gives every child its sibling index back.
    // Culled, hidden and deleted nodes are written too, so that no later child moves up. Children without a
    // generator are rebuilt by their parent. An explicit stack: trees can be deep.
    std::vector<CNode*> vecStack{&root};
    while (!vecStack.empty())
    {
        CNode* pNode = vecStack.back();
        vecStack.pop_back();
        WriteNodeElement(xml, *pNode);
        for (size_t i = pNode->GetChildObjectCount(); i-- > 0;)
            if (CNode* pChild = pNode->GetChildNode(i); pChild != nullptr && pChild->GetGenerator() != nullptr)
                vecStack.push_back(pChild);
    }
    xml.GoToParent();
}

void CTreeDocument::WritePreview(OxaXMLInterface& xml)
{
    pugi::xml_node root = xml.GetCurrentElement();
    pugi::xml_node preview = root.prepend_child("Preview");
    xml.GoToElement(preview);
    xml.AppendChild("Info");
    if (m_cModel.m_pRootNode != nullptr)
        for (const auto& [strKey, strValue] : m_cModel.m_pRootNode->m_mapTreeInfo)
        {
            xml.AppendChild("Item");
            xml.WriteChildString("Key", strKey);
            xml.WriteChildString("Value", strValue);
            xml.GoToParent();
        }
    xml.GoToParent();
    const std::vector<unsigned char> vecJpeg = RenderThumbnailJpeg();
    if (!vecJpeg.empty())
        xml.WriteChildBinary("Thumbnail", vecJpeg.data(), vecJpeg.size());
    xml.GoToElement(root);
}

bool CTreeDocument::WriteModel(OxaMasterXMLInterface& xml, const SPackageOptions* pOptions)
{
    WriteFileHeader(xml);
    WritePreview(xml);

    if (IsDocumentSmartSave(m_cModel))
    {
        EnterDocumentSection(xml, "SmartSave");
        xml.GetCurrentElement().text().set(1);
        xml.GoToParent();
        xml.SetSmartSave(true);
    }
    EnterDocumentSection(xml, "Assets");
    xml.BeginScope();
    // A plain save stores the asset paths relative to the model; only a package save collects files.
    const bool bComplete = m_cModel.GetAssets().SaveLibrary(xml, pOptions != nullptr ? *pOptions : SPackageOptions());
    xml.EndScope();
    xml.GoToParent();
    for (auto [szSection, pObject] : {std::pair<const char*, OxaPropertyContainer*>{"Light", m_cModel.m_pLight},
                                      std::pair<const char*, OxaPropertyContainer*>{"Fan", m_cModel.m_pFan}})
    {
        if (pObject == nullptr)
            continue;
        // The section is the object's element: its children are those of an object element.
        EnterDocumentSection(xml, szSection);
        WriteObjectChildren(xml, *pObject, nullptr, nullptr);
        xml.GoToParent();
    }

    for (CForceObject* pForce : m_cModel.m_vecForces)
        AppendObject(pForce, xml, 0);
    for (CGenerator* pGenerator : m_cModel.m_vecGenerators)
        AppendObject(pGenerator, xml, 0);
    for (CLink* pLink : m_cModel.m_vecLinks)
        AppendObject(pLink, xml, 0);
    if (m_cModel.m_pRootNode != nullptr)
        WriteNodeTree(xml, *m_cModel.m_pRootNode);
    for (CCollisionObject* pObject : m_cModel.m_vecCollisionObjects)
        AppendObject(pObject, xml, 0);
    for (CSceneCamera* pCamera : m_cModel.m_vecSceneCameras)
        AppendObject(pCamera, xml, 0);
    for (CProjector* pProjector : m_cModel.m_vecProjectors)
        AppendObject(pProjector, xml, 0);
    for (CGeoCapture* pCapture : m_cModel.m_vecGeoCaptures)
        AppendObject(pCapture, xml, 0);

    xml.AppendChild("RuleScript");
    m_cModel.m_cRuleScript.SaveXml(xml);
    WriteDocumentProperties(xml, m_cModel.m_cRuleScript, nullptr);
    xml.GoToParent();
    WriteCollisionGenerationSettings(xml, m_cModel.m_sCollisionGeneration);
    WriteWindowElement(xml);
    return bComplete;
}

bool CTreeDocument::SaveModelFile(const std::string& strPath, const SPackageOptions* pOptions)
{
    const std::string strTarget = strPath.empty() ? m_strFilePath : strPath;
    if (RefuseWhileSerializing() || strTarget.empty())
    {
        g_pSysApp->Print("<alert>There was an error saving to the file [%s]\n", strTarget.c_str());
        return false;
    }
    m_eFileState = EFileState::eWriting;
    const size_t nSeparator = strTarget.find_last_of("/\\");
    m_strSaveFolder = nSeparator == std::string::npos ? std::string() : strTarget.substr(0, nSeparator + 1);

    // A package collects the tree's files from the tree's own folder unless the caller named another.
    SPackageOptions sOptions = pOptions != nullptr ? *pOptions : SPackageOptions();
    if (pOptions != nullptr && sOptions.SourceFolder.empty())
    {
        const size_t nTreeSeparator = m_strFilePath.find_last_of("/\\");
        if (nTreeSeparator != std::string::npos)
            sOptions.SourceFolder = m_strFilePath.substr(0, nTreeSeparator + 1);
    }
    // The engine form (".gve", or asked for by an export) is a model file that carries every mesh with it and
    // names its texture format: the export's when one is under way.
    const bool bExportSideFile = sOptions.EngineFileMode != 0;
    const bool bEngine = bExportSideFile || IsEngineModelPath(strTarget);
    if (bEngine)
        sOptions.EmbedMeshes = true;
    const CTreeGeometry* pExport = g_pSysApp->GetExportGeometry();
    const std::string strTextureFormat =
        bEngine && pExport != nullptr ? pExport->ExportSettings.TextureSaveFormat : sOptions.TextureFormat;

    OxaMasterXMLInterface xml;
    const bool bComplete = WriteModel(xml, pOptions != nullptr || bEngine ? &sOptions : nullptr);
    if (bEngine)
    {
        xml.AppendChild("GVE");
        xml.WriteChildString("TextureSaveFormat", strTextureFormat);
        xml.GoToParent();
    }
    const bool bSaved = xml.SaveCompressedFile(strTarget);

    m_strSaveFolder.clear();
    m_eFileState = EFileState::eIdle;
    if (!bSaved)
    {
        g_pSysApp->Print("<alert>There was an error saving to the file [%s]\n", strTarget.c_str());
        return false;
    }
    if (!bComplete)
    {
        // The model file is written and finds the missing files at their own places, but the package is not
        // whole: the save is not reported as done, and the tree keeps its path and its unsaved changes. Each
        // file that could not be copied was named as it failed.
        g_pSysApp->Print("<alert>There was an error saving to the file [%s]: not every file it refers to could be "
                         "copied beside it (see the warnings above)\n",
                         strTarget.c_str());
        return false;
    }
    // An export's engine file is a copy beside the export: the document keeps its own file and changes.
    if (bExportSideFile)
        return true;
    KeepSavedGenerators(xml);
    m_strFilePath = strTarget;
    m_bModified = false;
    MarkSavedUndoPosition();
    return true;
}

bool CTreeDocument::WriteBackupFile(const std::string& strPath)
{
    if (RefuseWhileSerializing() || strPath.empty())
        return false;
    m_eFileState = EFileState::eWriting;
    const size_t nSeparator = strPath.find_last_of("/\\");
    m_strSaveFolder = nSeparator == std::string::npos ? std::string() : strPath.substr(0, nSeparator + 1);
    OxaMasterXMLInterface xml;
    WriteModel(xml, nullptr);
    const bool bSaved = xml.SaveCompressedFile(strPath);
    m_strSaveFolder.clear();
    m_eFileState = EFileState::eIdle;
    return bSaved;
}

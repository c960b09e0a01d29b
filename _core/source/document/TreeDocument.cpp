#include "document/TreeDocument.h"

#include "document/TreeDocumentXml.h"
#include "generators/Generator.h"
#include "nodes/core/Node.h"
#include "nodes/core/NodeStateXml.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/OxaXMLInterface.h"

#include <cstring>
#include <map>
#include <pugixml.hpp>
#include <utility>

SGuid CTreeDocument::GetClassGuid() const
{
    return SGuid::FromWords(0x47A1C3E95D2B7F01ull, 0x8E36B0D4A97C5F12ull);
}

void CTreeDocument::SaveXml(OxaXMLInterface& xml)
{
    m_cModel.SaveXml(xml);
}

void CTreeDocument::LoadXml(OxaXMLInterface& xml)
{
    m_cModel.LoadXml(xml);
}

bool CTreeDocument::RefuseWhileSerializing() const
{
    if (!IsSerializing())
        return false;
    g_pSysApp->Print("<error>Serializer should not be used during another serialization.\n");
    return true;
}

// The application's document queries answer for the active tree's document.
bool OxaSysApp::IsOpeningModelFile()
{
    const CTreeDocument* pDocument = GetActiveTreeDocument();
    return pDocument != nullptr && pDocument->IsOpeningModelFile();
}

bool OxaSysApp::IsLoadingDocument()
{
    const CTreeDocument* pDocument = GetActiveTreeDocument();
    return pDocument != nullptr && pDocument->IsLoadingDocument();
}

bool OxaSysApp::IsDocumentWriteFlagSet()
{
    const CTreeDocument* pDocument = GetActiveTreeDocument();
    return pDocument != nullptr && pDocument->IsDocumentWriteFlagSet();
}

bool OxaSysApp::IsWritingUndoSnapshot()
{
    const CTreeDocument* pDocument = GetActiveTreeDocument();
    return pDocument != nullptr && pDocument->IsWritingUndoSnapshot();
}

void CTreeDocument::SerializeObjects(OxaXMLInterface& xml, const std::vector<CNode*>& vecNodes)
{
    xml.AppendChild("Nodes");
    for (CNode* pNode : vecNodes)
        if (pNode)
            WriteNodeElement(xml, *pNode);
    xml.GoToParent();
}

void CTreeDocument::WriteNodeElement(OxaXMLInterface& xml, CNode& node)
{
    xml.AppendChild("Node");
    xml.GetCurrentElement().append_attribute("Type").set_value(node.GetClassName().c_str());
    CGenerator* pGenerator = node.GetGenerator();
    CNode* pParent = node.GetParentNode();
    WriteDocumentGuid(xml, "GeneratorGUID", pGenerator ? pGenerator->GetGuid() : SGuid());
    WriteDocumentGuid(xml, "ParentGUID", pParent ? pParent->GetGuid() : SGuid());
    xml.WriteChildString("Name", node.GetName());
    WriteDocumentGuid(xml, "GUID", node.GetGuid());
    xml.WriteChildBool("Hidden", node.IsHidden());
    xml.AppendChild("Extra");
    node.SaveXml(xml);
    xml.GoToParent();
    // Node properties are the node-edit rows, which are never saved: the element stays empty.
    xml.AppendChild("Properties");
    xml.GoToParent();
    xml.GoToParent();
}

bool CTreeDocument::ReadNodeElement(OxaXMLInterface& xml, CNode& node, bool bUnplaced)
{
    if (!xml.IsElement("Node") || xml.GetCurrentElement().attribute("Type").as_string() != node.GetClassName())
        return false;
    SGuid guid;
    if (xml.ReadChildBinary("GUID", &guid, sizeof(SGuid)))
        node.SetGuid(guid);
    const bool bHidden = xml.ReadChildBool("Hidden", node.IsHidden());
    if (!bUnplaced || bHidden != node.IsHidden())
        node.SetHidden(bHidden);
    if (xml.GoToChild("Extra"))
    {
        node.LoadXml(xml);
        xml.GoToParent();
    }
    return true;
}

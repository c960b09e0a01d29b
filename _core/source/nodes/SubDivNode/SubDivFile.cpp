// The SubDiv node's part of the model file: its ambient-occlusion settings written after the node core's state, and
// the level-0 skins of the older node layout ("LODs") read ahead of it. The geometry itself is never stored: the
// node is computed again after loading.
#include "nodes/SubDivNode/SubDivNode.h"

#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/StartNode/StartNode.h"
#include "nodes/core/NodeType.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/OxaXMLInterface.h"

#include <pugixml.hpp>

#include <cstring>

bool CSubDivNode::WritesAmbientOcclusionXml()
{
    if (!IsShownWithAncestors(false))
        return false;
    // Undo snapshots and copies of objects keep what the node's properties already hold.
    if (g_pSysApp != nullptr && (g_pSysApp->IsWritingUndoSnapshot() || g_pSysApp->IsDocumentWriteFlagSet()))
        return false;
    const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    const CStartNode* pRoot = pModel != nullptr ? pModel->m_pRootNode : nullptr;
    return pRoot != nullptr && pRoot->m_pPropertyValues != nullptr &&
           GetNodeEffectiveBool(*pRoot, CStartNode::eRecordFileEmbedGeometry);
}

void CSubDivNode::SaveXml(OxaXMLInterface& xml)
{
    // 1.
    CNode::SaveXml(xml);
    // 2 to 4.
    if (!WritesAmbientOcclusionXml())
        return;
    // 5.
    xml.AppendChild("AmbientOcclusion");
    xml.WriteChildFloat("Offset", GetNodeEffectiveFloat(*this, eSubDivRecordAmbientOcclusionOffset));
    xml.WriteChildFloat("Contrast", GetNodeEffectiveFloat(*this, eSubDivRecordAmbientOcclusionContrast));
    xml.WriteChildFloat("Min", GetNodeEffectiveFloat(*this, eSubDivRecordAmbientOcclusionMin));
    xml.WriteChildFloat("Max", GetNodeEffectiveFloat(*this, eSubDivRecordAmbientOcclusionMax));
    xml.GoToParent();
}

void CSubDivNode::LoadXml(OxaXMLInterface& xml)
{
    // 1. Only level 0 of the older layout; a level without a "Part" first is skipped.
    const pugi::xml_node node = xml.GetCurrentElement();
    const pugi::xml_node lods = node ? node.child("LODs") : pugi::xml_node();
    for (pugi::xml_node lod = lods.first_child(); lod; lod = lod.next_sibling())
    {
        if (lod.type() != pugi::node_element || std::strcmp(lod.name(), "LOD") != 0 ||
            lod.attribute("Level").as_int(0) != 0)
            continue;
        pugi::xml_node part = lod.first_child();
        while (part && part.type() != pugi::node_element)
            part = part.next_sibling();
        if (!part || std::strcmp(part.name(), "Part") != 0 || !xml.GoToElement(part))
            continue;
        if (part.child("BranchSkin"))
            m_skinBranch.LoadXml(xml, "Branch", "");
        if (part.child("CapSkin"))
            m_skinCap.LoadXml(xml, "Cap", "");
    }
    if (node)
        xml.GoToElement(node);
    // 2, 3.
    CNode::LoadXml(xml);
    InvalidateGeometry();
}

// The spine node's instance data in the model file: after the node core's state its frond mesh offset, the wind
// group of leaf-style fronds and, per level of detail, the skins of its parts with their bones. Reading takes
// back the mesh offset and the skins (their stored occlusion), then marks the node for recomputation.
#include "nodes/SpineNode/SpineNode.h"

#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/SpineNode/SpineNodeTemplate.h"
#include "nodes/StartNode/StartNode.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/OxaXMLInterface.h"

#include <pugixml.hpp>

#include <algorithm>

namespace
{
void WriteSpineBoneXml(OxaXMLInterface& xml, const SBone& sBone)
{
    xml.AppendChild("Bone");
    xml.GetCurrentElement().append_attribute("ID") = sBone.m_nID;
    xml.WriteChildInt("ParentID", sBone.m_nParentID);
    xml.WriteChildFloat("Radius", sBone.m_fRadius);
    xml.WriteChildFloat("Mass", sBone.m_fWeight);
    xml.WriteChildFloat("MassWithChildren", sBone.m_fSubtreeWeight);
    xml.WriteChildInt("Depth", sBone.m_nDepth);
    xml.WriteChildInt("NumChildren", sBone.m_nDescendantCount);
    xml.WriteChildInt("Breakable", sBone.m_bBreakable ? 1 : 0);
    for (const auto& [szName, pPoint] : {std::pair<const char*, const OxaVec3*>{"Start", &sBone.m_vecStart},
                                         {"End", &sBone.m_vecEnd}})
    {
        xml.AppendChild(szName);
        xml.WriteChildFloat("X", pPoint->x);
        xml.WriteChildFloat("Y", pPoint->y);
        xml.WriteChildFloat("Z", pPoint->z);
        xml.GoToParent();
    }
    xml.GoToParent();
}

bool HasSpineXmlChild(const OxaXMLInterface& xml, const char* szName)
{
    return static_cast<bool>(xml.GetCurrentElement().child(szName));
}
} // namespace

void CSpineNode::SaveXml(OxaXMLInterface& xml)
{
    CNode::SaveXml(xml);
    // A model saved without its geometry, a hidden node, an autosave and an undo record keep the core state only.
    if (!xml.GetCurrentElement() || xml.IsSmartSave() || !IsShownWithAncestors(false) || g_pSysApp->IsAutoSaving() ||
        g_pSysApp->IsRestoringSnapshot())
        return;
    const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    const CStartNode* pRoot = pModel != nullptr ? pModel->m_pRootNode : nullptr;
    // Without a tree the property's default holds: the geometry is embedded.
    const bool bEmbed = pRoot == nullptr || GetNodeEffectiveBool(*pRoot, CStartNode::eRecordFileEmbedGeometry);
    const bool bLeafStyle = GetNodeEffectiveBool(*this, eSpineRecordGeometryTypesLeafStyleFronds);

    if (bLeafStyle)
        xml.WriteChildInt("WindGroup", GetNodeEffectiveOption(*this, eSpineRecordWindGroup) + 1);
    if (m_nMeshOffset != 0)
        xml.WriteChildInt("MeshOffset", m_nMeshOffset);
    xml.AppendChild("LODs");
    xml.GetCurrentElement().append_attribute("Count") = static_cast<int>(m_vecLods.size());
    for (size_t nLevel = 0; nLevel < m_vecLods.size(); ++nLevel)
    {
        const SSpineLod& sLod = m_vecLods[nLevel];
        xml.AppendChild("LOD");
        xml.GetCurrentElement().append_attribute("Level") = static_cast<int>(nLevel);
        for (int k = 0; k < GetPartCount(); ++k)
        {
            xml.AppendChild("Part");
            xml.GetCurrentElement().append_attribute("Index") = k;
            if (const SSpinePart* pPart = sLod.m_apParts[k].get(); pPart != nullptr && bEmbed)
            {
                if (pPart->m_pBranchSkin != nullptr)
                    pPart->m_pBranchSkin->SaveXml(true, xml, "Branch", m_nBranchMaterial, false);
                if (pPart->m_pCap != nullptr)
                    pPart->m_pCap->m_cSkin.SaveXml(true, xml, "Cap", m_nCapMaterial, false);
                if (pPart->m_pFrondMeshSkin != nullptr && pPart->m_pFrondMeshSkin->m_uiNumIndices > 0)
                    pPart->m_pFrondMeshSkin->SaveXml(true, xml, bLeafStyle ? "LeafMesh" : "FrondMesh",
                                                     m_nFrondMaterial, true);
                else if (pPart->m_pFrondSkin != nullptr && pPart->m_pFrondSkin->m_uiNumIndices > 0)
                    pPart->m_pFrondSkin->SaveXml(true, xml, bLeafStyle ? "LeafFrond" : "Frond", m_nFrondMaterial,
                                                 true);
                xml.AppendChild("Bones");
                xml.GetCurrentElement().append_attribute("Count") = static_cast<int>(pPart->m_vecBones.size());
                for (const SBone& sBone : pPart->m_vecBones)
                    WriteSpineBoneXml(xml, FindModelBone(sBone));
                xml.GoToParent();
            }
            xml.GoToParent();
        }
        xml.GoToParent();
    }
    xml.GoToParent();
}

void CSpineNode::LoadXml(OxaXMLInterface& xml)
{
    CNode::LoadXml(xml);
    m_nMeshOffset = xml.ReadChildInt("MeshOffset", 0);
    const pugi::xml_node node = xml.GetCurrentElement();
    if (xml.GoToChild("LODs"))
    {
        // The count comes from the file: it never makes more records than the file has levels for.
        const pugi::xml_node lods = xml.GetCurrentElement();
        int nLodElements = 0;
        for (pugi::xml_node lod = lods.child("LOD"); lod; lod = lod.next_sibling("LOD"))
            ++nLodElements;
        const int nCount = std::clamp(xml.ReadAttributeInt("Count", 0), 0, nLodElements);
        m_vecLods.resize(static_cast<size_t>(nCount));
        for (pugi::xml_node lod = lods.child("LOD"); lod; lod = lod.next_sibling("LOD"))
        {
            const int nLevel = lod.attribute("Level").as_int(0);
            if (nLevel < 0 || nLevel >= nCount)
                continue;
            for (pugi::xml_node part = lod.child("Part"); part; part = part.next_sibling("Part"))
            {
                const int nIndex = part.attribute("Index").as_int(0);
                if (nIndex < 0 || nIndex > 2 || !xml.GoToElement(part))
                    continue;
                std::unique_ptr<SSpinePart>& pPart = m_vecLods[static_cast<size_t>(nLevel)].m_apParts[nIndex];
                pPart = std::make_unique<SSpinePart>();
                const auto readSkin = [&](const char* szElement, std::unique_ptr<CSkin>& pSkin, const char* szName,
                                          const char* szAlternative) {
                    if (!HasSpineXmlChild(xml, szElement))
                        return;
                    pSkin = std::make_unique<CSkin>();
                    pSkin->LoadXml(xml, szName, szAlternative);
                };
                readSkin("BranchSkin", pPart->m_pBranchSkin, "Branch", "");
                readSkin("FrondSkin", pPart->m_pFrondSkin, "Frond", "");
                readSkin("FrondMeshSkin", pPart->m_pFrondMeshSkin, "FrondMesh", "LeafMesh");
                readSkin("LeafMeshSkin", pPart->m_pFrondMeshSkin, "LeafMesh", "FrondMesh");
                readSkin("LeafFrondSkin", pPart->m_pFrondSkin, "LeafFrond", "Frond");
                if (HasSpineXmlChild(xml, "CapSkin"))
                {
                    pPart->m_pCap = std::make_unique<SSpineCap>();
                    pPart->m_pCap->m_cSkin.LoadXml(xml, "Cap", "");
                }
            }
        }
        xml.GoToElement(node);
    }
    // Bones come from the next bone pass and the wind group from the properties.
    InvalidateGeometry();
}

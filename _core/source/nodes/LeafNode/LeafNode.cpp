// The older leaf node type itself: identity, construction and destruction, the effective values its stages
// read, its small queries and its model-file form.
#include "nodes/LeafNode/LeafNode.h"

#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/WeldRing.h"
#include "nodes/StartNode/StartNode.h"
#include "nodes/core/NodeEdit.h"
#include "nodes/core/NodeEditData.h"
#include "nodes/core/RecordCurves.h"
#include "nodes/core/Skin.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/OxaXMLInterface.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstring>

namespace
{
// At most this many "LOD" records come from a file: the deepest level chain a model has.
constexpr int c_nMaxFileLods = 16;
} // namespace

CLeafNode::CLeafNode() = default;

// The level records hold their skins as bare pointers, so clearing the vector alone would leak
// them; the skins have to be deleted while the records still exist.
CLeafNode::~CLeafNode()
{
    delete m_pWeldPoint;
    DeleteLodSkins();
}

SGuid CLeafNode::GetClassGuid() const
{
    return SGuid::FromWords(0x4B6D874D19E97B12ull, 0x30985C426DF626BBull);
}

std::string CLeafNode::GetClassName() const
{
    return "Leaf";
}

std::string CLeafNode::GetDisplayName() const
{
    return "Leaf";
}

SGuid CLeafNode::GetTypeGuid() const
{
    return SGuid::FromWords(0x4B703D7CFF6D32DCull, 0x4A4A3165D7B594BDull);
}

const char* CLeafNode::GetGeneratorIconPath()
{
    return "/../app_data/generator_leaf.tga";
}

void CLeafNode::BindGeneratorIcon(CGenerator* /*pGenerator*/)
{
    // Built on the first call and shared by every leaf afterwards, so later calls only bind it.
    static CNodeTypeIcon s_icon(GetGeneratorIconPath());
    s_icon.Bind();
}

bool CLeafNode::EvaluateFrame(int /*nAnchorIndex*/, OxaVec3& /*vecPos*/, OxaMatrix3& /*matFrame*/,
                              OxaMatrix3& /*matAttachFrame*/, float& /*fDistance*/, float /*fStartPercent*/,
                              float /*fAngle*/, float& /*fAttachRadius*/, SWeldPoint* /*pWeldPoint*/,
                              uint32_t /*uiSiblingIndex*/, CGenerator* /*pGenerator*/, int /*nMode*/)
{
    // No output argument is written, so a caller must test the result before it reads any of them.
    return false;
}

int CLeafNode::GetMeshIndex() const
{
    return GetEffectiveGeometry();
}

int CLeafNode::GetMeshPropertyIndex() const
{
    return eLeafRecordLeavesType;
}

float CLeafNode::GetEffectiveFloat(int nRecord) const
{
    return GetNodeEffectiveFloat(*this, nRecord);
}

bool CLeafNode::GetEffectiveBool(int nRecord) const
{
    return GetNodeEffectiveBool(*this, nRecord);
}

int CLeafNode::GetEffectiveOption(int nRecord) const
{
    return GetNodeEffectiveOption(*this, nRecord);
}

int32_t CLeafNode::GetEffectiveMaterial() const
{
    return GetNodeEffectiveMeshValue(*this, eLeafRecordLeavesType);
}

int32_t CLeafNode::GetEffectiveGeometry() const
{
    // Zero already means that no override is set, so a forced card needs its own code, -1. With a
    // generator pick of 7, an override of -1 gives 0 (the card), 0 gives 7, and 12 gives 12. An
    // override of -2 passes through unchanged and names no mesh.
    const int32_t nOverride = GetAuxSecondary(c_nLeafGeometrySlot);
    if (nOverride == -1)
        return c_nGeometryCard;
    if (nOverride != 0)
        return nOverride;
    return GetAuxPrimary(c_nLeafGeometrySlot);
}

float CLeafNode::RecordCurveValue(int nRecord, float t) const
{
    // The record number indexes the property values unchecked, so it must be a valid leaf record.
    const SNodeEdit* pEdit = FindNodeEdit(m_aEdits, m_pPropertyValues[nRecord].nEditIndex);
    return EvaluateRecordCurve(FindRecordProfile(m_pGenerator, nRecord), pEdit, std::clamp(t, 0.0f, 1.0f), 1.0f);
}

bool CLeafNode::HasNodeEdits() const
{
    // Counts only the entries of m_aEdits; a trim is reported by IsTrimmed alone.
    return !m_aEdits.empty();
}

bool CLeafNode::IsTrimmed() const
{
    // A negative distance or pending trim means unset, so a trim at exactly 0 counts. A style
    // other than 5 is enough by itself, and a node without edit data is untrimmed.
    return m_pEditData != nullptr && (m_pEditData->m_fDistanceAlongSampledSpine >= 0.0f ||
                                      m_pEditData->fPendingTrim >= 0.0f || m_pEditData->nTrimStyle != 5);
}

CTreeModel* CLeafNode::GetLeafTreeModel() const
{
    // Null for a node without a generator, so callers test the result before using it.
    return m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
}

void CLeafNode::DeleteLodSkins()
{
    for (SLeafLod& sLod : m_vecLods)
    {
        delete sLod.m_pSkin;
        // Cleared because the record outlives its skin: a second call then deletes nothing, and
        // SaveXml skips the level.
        sLod.m_pSkin = nullptr;
    }
}

void CLeafNode::SaveXml(OxaXMLInterface& xml)
{
    CNode::SaveXml(xml);
    // The base class writes first; without a current element, or in a smart save, nothing of the
    // leaf's own follows.
    if (!xml.GetCurrentElement() || xml.IsSmartSave())
        return;

    xml.AppendChild("Collision");
    xml.WriteChildBinary("CollisionOffset", &m_vecCollisionOffset, 3 * sizeof(float));
    xml.WriteChildBool("Culled", TestState(c_uiStateCulled));
    xml.GoToParent();

    // A hidden node, an autosave and an undo record keep no geometry.
    if (!IsShownWithAncestors(false) || g_pSysApp->IsAutoSaving() || g_pSysApp->IsRestoringSnapshot())
        return;
    // Stored one higher than the option, so option 0 is written as 1. LoadXml below reads back
    // neither this value nor Facing.
    xml.WriteChildInt("WindGroup", GetEffectiveOption(eLeafRecordWindGroup) + 1);
    xml.WriteChildBool("Facing", (m_uiLeafFlags & c_uiLeafFacing) != 0);
    if (const int32_t nOverride = GetAuxSecondary(c_nLeafGeometrySlot); nOverride != 0)
        xml.WriteChildInt("AltOffset", nOverride);

    const CTreeModel* pModel = GetLeafTreeModel();
    const CStartNode* pRoot = pModel != nullptr ? pModel->m_pRootNode : nullptr;
    // Without a tree the property's default holds: the geometry is embedded.
    const bool bEmbed = pRoot == nullptr || GetNodeEffectiveBool(*pRoot, CStartNode::eRecordFileEmbedGeometry);
    const int32_t nMaterial = GetEffectiveMaterial();
    xml.AppendChild("LODs");
    xml.GetCurrentElement().append_attribute("Count") = static_cast<int>(m_vecLods.size());
    for (size_t nLevel = 0; nLevel < m_vecLods.size(); ++nLevel)
    {
        // A level without a skin still gets its element, so the number of elements matches Count,
        // which LoadXml limits by them.
        xml.AppendChild("LOD");
        xml.GetCurrentElement().append_attribute("Level") = static_cast<int>(nLevel);
        if (const CSkin* pSkin = m_vecLods[nLevel].m_pSkin; pSkin != nullptr)
            pSkin->SaveXml(true, xml, "LeafMesh", nMaterial, bEmbed);
        xml.GoToParent();
    }
    xml.GoToParent();
}

void CLeafNode::LoadXml(OxaXMLInterface& xml)
{
    CNode::LoadXml(xml);
    // Kept so that the cursor can return here after each descent; the reads that follow expect the
    // node's own element to be current.
    const pugi::xml_node node = xml.GetCurrentElement();
    if (xml.GoToChild("Collision"))
    {
        float afOffset[3];
        // A failed read keeps the present offset, whereas a missing Culled value clears the bit.
        if (xml.ReadChildBinary("CollisionOffset", afOffset, sizeof(afOffset)))
            m_vecCollisionOffset = OxaVec3(afOffset[0], afOffset[1], afOffset[2]);
        SetState(c_uiStateCulled, xml.ReadChildBool("Culled", false));
        xml.GoToElement(node);
    }
    // A missing element resets the override to 0, which is why SaveXml can leave that value out.
    SetAuxSecondary(c_nLeafGeometrySlot, xml.ReadChildInt("AltOffset", 0));

    if (xml.GoToChild("LODs"))
    {
        // The count comes from the file: it never makes more records than the file has levels for.
        const pugi::xml_node lods = xml.GetCurrentElement();
        int nLodElements = 0;
        for (pugi::xml_node lod = lods.child("LOD"); lod; lod = lod.next_sibling("LOD"))
            ++nLodElements;
        // A Count of 5 with two LOD elements gives 2, a negative Count gives 0, and 40 with 40
        // elements gives 16.
        const int nCount = std::clamp(xml.ReadAttributeInt("Count", 0), 0, std::min(nLodElements, c_nMaxFileLods));
        // Must run before the resize, which would drop the surplus records and lose their skin
        // pointers.
        for (size_t nLevel = static_cast<size_t>(nCount); nLevel < m_vecLods.size(); ++nLevel)
            delete m_vecLods[nLevel].m_pSkin;
        m_vecLods.resize(static_cast<size_t>(nCount));
        for (pugi::xml_node lod = lods.child("LOD"); lod; lod = lod.next_sibling("LOD"))
        {
            const int nLevel = lod.attribute("Level").as_int(-1);
            // A missing Level reads as -1 and is skipped, as is one at or past the count, so the
            // index below stays in range.
            if (nLevel < 0 || nLevel >= nCount || !xml.GoToElement(lod))
                continue;
            // Taken by reference so that a new skin is stored in the record, which then owns it. A
            // repeated Level loads into the same skin again.
            CSkin*& pSkin = m_vecLods[static_cast<size_t>(nLevel)].m_pSkin;
            if (pSkin == nullptr)
                pSkin = new CSkin();
            pSkin->LoadXml(xml, "LeafMesh", "");
        }
        xml.GoToElement(node);
    }
    // The core's own culled element, when there is one, decides the culled bit. Only that element is read again:
    // a second reading of the whole core state would append the node's edits twice.
    if (node.child("m_bCulled"))
        SetState(c_uiStateCulled, xml.ReadChildBool("m_bCulled", false));
    InvalidateSubtree();
}

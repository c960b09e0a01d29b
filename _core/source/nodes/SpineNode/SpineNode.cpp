/*
 * Implements the spine node's teardown, its fixed identity values, the per-node value cells and
 * the table of property tabs. The cells come in two kinds: three indexed primaries, and one
 * secondary shared by all slots. The tab table is rebuilt on every call from the generator's
 * property list, or without one, when both geometry types count as on.
 */
#include "nodes/SpineNode/SpineNode.h"

#include "nodes/BranchNode/HandDrawnWork.h"

#include "nodes/SpineNode/SpineNodeTemplate.h"
#include "nodes/BranchNode/WeldRing.h"
#include "oxacommon/OxaProperty.h"

CSpineNode::CSpineNode() = default;

CSpineNode::~CSpineNode()
{
    // Levels of detail last to first, then the weld record and the points.
    while (!m_vecLods.empty())
        m_vecLods.pop_back();
    m_pWeld.reset();
    // The hand-drawn cache is held by a raw pointer, so destroying the members would not release
    // it.
    FreeHandDrawnWork();
    // Swapping with an empty temporary gives the storage back at once, where clear() would keep
    // the capacity.
    for (std::vector<SFrameVertex>& vecPoints : m_avecSpinePoints)
        std::vector<SFrameVertex>().swap(vecPoints);
}

SGuid CSpineNode::GetClassGuid() const
{
    return SGuid::FromWords(0x4D2F3756F9E5F5B6ull, 0x4B10A70B5983468Aull);
}

std::string CSpineNode::GetClassName() const
{
    return "Spine";
}

std::string CSpineNode::GetDisplayName() const
{
    return "Spine";
}

SGuid CSpineNode::GetTypeGuid() const
{
    return SGuid::FromWords(0x4E86F4874276B3ABull, 0xB5704BF9982531BBull);
}

int CSpineNode::GetSeedBlockPosition() const
{
    return 2;
}

void CSpineNode::SetAuxPrimary(int nSlot, int32_t nValue)
{
    // A slot outside 0 to 2 is ignored here and reads back as 0, the same as a stored 0.
    if (nSlot >= 0 && nSlot < 3)
        m_anAux[nSlot] = nValue;
}

void CSpineNode::SetAuxSecondary(int /*nSlot*/, int32_t nValue)
{
    // The slot has no effect: after storing 7 for slot 2, GetAuxSecondary(0) also returns 7.
    m_nMeshOffset = nValue;
}

bool CSpineNode::IsAuxSecondaryUnset(int /*nSlot*/) const
{
    // Only 0 means unset; -1, the choice of no mesh, counts as an override.
    return m_nMeshOffset == 0;
}

int32_t CSpineNode::GetAuxPrimary(int nSlot) const
{
    return nSlot >= 0 && nSlot < 3 ? m_anAux[nSlot] : 0;
}

int32_t CSpineNode::GetAuxSecondary(int /*nSlot*/) const
{
    return m_nMeshOffset;
}

void CSpineNode::GetPropertyGroups(std::vector<SPropertyGroup>& vecGroups)
{
    GetPropertyGroups(vecGroups, nullptr);
}

void CSpineNode::GetPropertyGroups(std::vector<SPropertyGroup>& vecGroups,
                                   const std::vector<OxaProperty*>* pProperties)
{
    // Reading the value prepares the property first; a list without the record counts as off.
    const auto isOnOrNoList = [pProperties](int nRecord) {
        if (pProperties == nullptr)
            return true;
        // A negative record becomes a huge size_t, so this one comparison rejects both ends of the
        // range.
        OxaProperty* pProperty =
            static_cast<size_t>(nRecord) < pProperties->size() ? (*pProperties)[static_cast<size_t>(nRecord)] : nullptr;
        return pProperty != nullptr && pProperty->GetClampedBool();
    };
    // The lookahead stops the "Branch:" alternative from matching names that continue with "Cap".
    std::string strBranch = "Geometry Types:Branch|(Branch:)(?!Cap)|Segments:Radial|Segments:Optimization|"
                            "Segments:Weld|Materials:Branch|Texture Coordinates:";
    if (isOnOrNoList(eSpineRecordGeometryTypesBranch))
        strBranch += "|Segments:Radial|Segments:Length|Segments:Optimization";
    std::string strFrond = "Geometry Types:Frond|Geometry Types:Leaf|Frond:|Materials:Frond";
    if (isOnOrNoList(eSpineRecordGeometryTypesFrond))
        strFrond += "|Segments:Frond|Segments:Length|Segments:Optimization";
    // Whatever the caller's list held is dropped, so repeated calls do not pile up tabs.
    vecGroups.clear();
    vecGroups.push_back({"Gen", "Generation:", "", ""});
    vecGroups.push_back({"Spine", "Spine:|Bifurcation:|Segments:Accuracy|Forces:", "", ""});
    vecGroups.push_back({"Branch", strBranch, "", ""});
    vecGroups.push_back({"Frond", strFrond, "", ""});
    vecGroups.push_back({"Cap", "Cap", "", ""});
    vecGroups.push_back({"Material", "Texture|Material|Normal|Ambient|Light", "", ""});
    vecGroups.push_back({"Animation", "Wind:|Growth:", "", ""});
    vecGroups.push_back({"LOD", "Segments:|Level of Detail:", "", ""});
    vecGroups.push_back({"Physics", "Physics:", "", "Skeleton setup for exported models"});
}

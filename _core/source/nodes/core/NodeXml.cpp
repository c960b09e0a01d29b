// The node base's state in the model file, undo snapshots and clipboard copies: edits with their references,
// state bits, the anchor, the hand-drawn spine and the free-hand record, written into and read from the node's
// "Extra" element.
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/core/FreeHandXml.h"
#include "nodes/core/HandDrawnData.h"
#include "nodes/core/Node.h"
#include "nodes/core/NodeEdit.h"
#include "nodes/core/NodeEditData.h"
#include "nodes/core/NodePropertyValue.h"
#include "nodes/core/NodeStateXml.h"
#include "nodes/core/PropertyRecord.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/OxaNumberText.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/OxaXMLInterface.h"

#include <cmath>
#include <cstdint>
#include <pugixml.hpp>
#include <string>

namespace
{

// Element names of the placement edits, in the order of m_anEditIndex.
const char* const c_aszPlacementEditNames[CNode::ePlacementEditCount] = {"position",
                                                                         "rotation",
                                                                         "size_scalar",
                                                                         "num_children",
                                                                         "x",
                                                                         "y",
                                                                         "z",
                                                                         "sink",
                                                                         "anchor_x",
                                                                         "anchor_y",
                                                                         "anchor_z",
                                                                         "anchor_axis_x",
                                                                         "anchor_axis_y",
                                                                         "anchor_axis_z",
                                                                         "anchor_angle"};

// State bits kept in the file, by element name, in the order they are written.
struct SStateElement
{
        const char* szName;
        uint32_t uiMask;
};
const SStateElement c_aStateBefore[] = {{"m_bHasSkin", CNode::c_uiStateHasSkin},
                                        {"m_bValidPosition", CNode::c_uiStateValidPosition},
                                        {"m_bDeleted", CNode::c_uiStateDeleted},
                                        {"m_bCulled", CNode::c_uiStateCulled},
                                        {"m_bAllowForces", CNode::c_uiStateAllowForces}};
const SStateElement c_aStateAfter[] = {{"m_bParentGeneration", CNode::c_uiStateParentGeneration},
                                       {"m_bSiblingExtensions", CNode::c_uiStateSiblingExtensions}};

void SetAttribute(OxaXMLInterface& xml, const char* szName, const std::string& strValue)
{
    // Without a document there is no element, and pugixml ignores the call.
    xml.GetCurrentElement().append_attribute(szName).set_value(strValue.c_str());
}

void SetAttribute(OxaXMLInterface& xml, const char* szName, int nValue)
{
    SetAttribute(xml, szName, std::to_string(nValue));
}

bool HasChild(const OxaXMLInterface& xml, const char* szName)
{
    return static_cast<bool>(xml.GetCurrentElement().child(szName));
}

// The child's text as an unsigned 32-bit number; the default when the child is missing or reads as no
// number at all ("nan", "inf"), which no integer can hold.
uint32_t ReadChildUInt(const OxaXMLInterface& xml, const char* szName, uint32_t uiDefault)
{
    const pugi::xml_node child = xml.GetCurrentElement().child(szName);
    if (!child)
        return uiDefault;
    const double fValue = ParseRealC(child.text().get());
    if (!std::isfinite(fValue))
        return uiDefault;
    return fValue <= 0.0 ? 0u : fValue >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(fValue);
}

// One child of "Indices": the reference of a value slot ("derived"), a force entry ("force") or a placement
// slot, checked before it is stored. Other elements are ignored.
void ReadEditReference(CNode& node, OxaXMLInterface& xml, CEditReferenceCheck& check)
{
    using EVerdict = CEditReferenceCheck::EVerdict;
    const int nIndex = xml.ReadAttributeInt("index", -1);
    if (xml.IsElement("derived"))
    {
        const std::string strName = xml.ReadAttributeString("which_name", "");
        const std::map<std::string, int>& mapIndex = node.GetPropertyIndexMap();
        auto it = mapIndex.find(strName);
        // Older files name the property by its position in their own template.
        const int nRecord =
            it != mapIndex.end() ? it->second : node.MapLegacyPropertyIndex(xml.ReadAttributeInt("which", -1));
        const bool bFound =
            node.m_pPropertyValues && nRecord >= 0 && static_cast<size_t>(nRecord) < node.GetPropertyRecords().size();
        const EVerdict eVerdict = check.CheckDerived(nIndex, strName, bFound);
        if (eVerdict != EVerdict::eSkip)
            node.m_pPropertyValues[nRecord].nEditIndex =
                static_cast<int16_t>(eVerdict == EVerdict::eStore ? nIndex : -1);
        return;
    }
    if (xml.IsElement("force"))
    {
        const int nWhich = xml.ReadAttributeInt("which", -1);
        const EVerdict eVerdict = check.CheckForce(nWhich, nIndex, static_cast<int>(node.m_aForces.size()));
        if (eVerdict != EVerdict::eSkip)
            node.m_aForces[static_cast<size_t>(nWhich)].nEditIndex = eVerdict == EVerdict::eStore ? nIndex : -1;
        return;
    }
    for (int i = 0; i < CNode::ePlacementEditCount; ++i)
        if (xml.IsElement(c_aszPlacementEditNames[i]))
        {
            const EVerdict eVerdict = check.CheckFixed(c_aszPlacementEditNames[i], nIndex);
            if (eVerdict != EVerdict::eSkip)
                node.m_anEditIndex[i] = static_cast<int16_t>(eVerdict == EVerdict::eStore ? nIndex : -1);
            return;
        }
}

} // namespace

void CNode::SaveXml(OxaXMLInterface& xml)
{
    OxaDisplayObject::SaveXml(xml);
    if (!m_aEdits.empty())
    {
        xml.AppendChild("Edits");
        for (const SNodeEdit& edit : m_aEdits)
        {
            xml.AppendChild("Edit");
            // The raw 32 bits: whether they hold a float or an integer follows from the edit's owner.
            SetAttribute(xml, "offset", edit.nOffset);
            if (edit.nOverride != 0)
                SetAttribute(xml, "override", edit.nOverride);
            // A neutral profile changes nothing and is left out.
            if (!IsNeutralProfile(edit.pProfile))
                WriteEditProfile(xml, *edit.pProfile);
            xml.GoToParent();
        }
        xml.GoToParent();

        xml.AppendChild("Indices");
        for (int i = 0; i < ePlacementEditCount; ++i)
            if (m_anEditIndex[i] != -1)
            {
                xml.AppendChild(c_aszPlacementEditNames[i]);
                SetAttribute(xml, "index", m_anEditIndex[i]);
                xml.GoToParent();
            }
        const std::vector<SPropertyRecord>& vecRecords = GetPropertyRecords();
        if (m_pPropertyValues)
            for (size_t i = 0; i < vecRecords.size(); ++i)
                if (m_pPropertyValues[i].nEditIndex != -1)
                {
                    xml.AppendChild("derived");
                    SetAttribute(xml, "which_name", vecRecords[i].m_strName);
                    SetAttribute(xml, "index", m_pPropertyValues[i].nEditIndex);
                    xml.GoToParent();
                }
        for (size_t i = 0; i < m_aForces.size(); ++i)
            if (m_aForces[i].nEditIndex != -1)
            {
                xml.AppendChild("force");
                SetAttribute(xml, "which", static_cast<int>(i));
                SetAttribute(xml, "index", m_aForces[i].nEditIndex);
                xml.GoToParent();
            }
        xml.GoToParent();
    }

    for (const SStateElement& state : c_aStateBefore)
        xml.WriteChildBool(state.szName, TestState(state.uiMask));
    xml.WriteChildInt("m_nAnchorIndex", m_nAnchorIndex);
    for (const SStateElement& state : c_aStateAfter)
        xml.WriteChildBool(state.szName, TestState(state.uiMask));

    if (m_pHandDrawn)
    {
        xml.AppendChild("HandDrawn");
        WriteHandDrawnRecord(xml, *m_pHandDrawn);
        xml.WriteChildFloat("m_fAbsoluteStartPercent", m_fAbsoluteStartPercent);
        xml.WriteChildFloat("m_fRelativeStartPercent", m_fRelativeStartPercent);
        xml.WriteChildFloat("m_fRelativeStartPercentForParentCurve", m_fRelativeStartPercentForParentCurve);
        xml.WriteChildFloat("m_fAngleStartPercent", m_fAngleStartPercent);
        xml.WriteChildUInt("m_uiSeedId", m_uiSeedId);
        xml.WriteChildFloat("m_fLocalSizeScalar", m_fLocalSizeScalar);
        xml.WriteChildFloat("m_fSink", m_fSink);
        xml.WriteChildFloat("m_fInheritedSizeScalar", m_fInheritedSizeScalar);
        xml.GoToParent();
    }

    if (m_pEditData)
        WriteFreeHandRecord(xml, *m_pEditData, g_pSysApp->IsWritingUndoSnapshot());
}

void CNode::LoadXml(OxaXMLInterface& xml)
{
    OxaDisplayObject::LoadXml(xml);
    // Nothing writes it, but a file may ask for the node's node-edit properties.
    if (xml.ReadChildBool("HasProperties", false))
    {
        CreateNodeEditProperties(GetPropertyRecords());
        SyncNodeEditProperties(GetPropertyRecords());
    }
    // A snapshot brings the node's whole edit list: it replaces the edits instead of adding to them. Clearing
    // the edits also clears the deleted bit, so it runs before the state bits are read: a snapshot of a
    // deleted node must bring back a deleted node.
    if (g_pSysApp->IsRestoringSnapshot())
        ClearNodeEdits();

    for (const SStateElement& state : c_aStateBefore)
        if (HasChild(xml, state.szName))
            SetState(state.uiMask, xml.ReadChildBool(state.szName, false));
    for (const SStateElement& state : c_aStateAfter)
        if (HasChild(xml, state.szName))
            SetState(state.uiMask, xml.ReadChildBool(state.szName, false));
    m_nAnchorIndex = xml.ReadChildInt("m_nAnchorIndex", m_nAnchorIndex);

    if (xml.GoToChild("Edits"))
    {
        if (xml.GoToFirstSubnode())
        {
            do
            {
                if (!xml.IsElement("Edit"))
                    continue;
                SNodeEdit edit;
                edit.nOffset = xml.ReadAttributeInt("offset", 0);
                edit.nOverride = static_cast<int16_t>(xml.ReadAttributeInt("override", 0));
                if (xml.GoToChild("profile"))
                {
                    edit.pProfile = new OxaBezierSpline();
                    ReadEditProfile(xml, *edit.pProfile);
                    xml.GoToParent();
                }
                m_aEdits.push_back(std::move(edit));
            } while (xml.GoToNextSibling());
            xml.GoToParent();
        }
        xml.GoToParent();
    }

    if (xml.GoToChild("Indices"))
    {
        const CGenerator* pGenerator = GetGenerator();
        CEditReferenceCheck check(static_cast<int>(m_aEdits.size()),
                                  pGenerator ? pGenerator->GetName() : GetClassName());
        if (xml.GoToFirstSubnode())
        {
            do
                ReadEditReference(*this, xml, check);
            while (xml.GoToNextSibling());
            xml.GoToParent();
        }
        xml.GoToParent();
    }
    // Node-edit properties made before the edits were read show them now.
    if (m_pNodeEditProperties)
        SyncNodeEditProperties(GetPropertyRecords());

    LoadHandDrawnXml(xml);

    // The free-hand record: a node without the element has none.
    if (!xml.GoToChild("FreeHand"))
    {
        delete m_pEditData;
        m_pEditData = nullptr;
        return;
    }
    // A record made now reads as from a file; one the node had takes the snapshot's maps over its own.
    const bool bRestoringIntoRecord = m_pEditData != nullptr && g_pSysApp->IsRestoringSnapshot();
    if (!m_pEditData)
        m_pEditData = new SNodeEditData;
    ReadFreeHandRecord(xml, *m_pEditData, bRestoringIntoRecord);
    xml.GoToParent();
}

void CNode::LoadHandDrawnXml(OxaXMLInterface& xml)
{
    if (!xml.GoToChild("HandDrawn"))
    {
        if (m_pHandDrawn)
            ClearHandDrawn();
        return;
    }
    if (!m_pHandDrawn)
        m_pHandDrawn = new SHandDrawnData();
    ReadHandDrawnRecord(xml, *m_pHandDrawn, GetResampleControlPointStyle());
    m_fAbsoluteStartPercent = xml.ReadChildFloat("m_fAbsoluteStartPercent", 0.0f);
    m_fRelativeStartPercent = xml.ReadChildFloat("m_fRelativeStartPercent", 0.0f);
    m_fRelativeStartPercentForParentCurve =
        xml.ReadChildFloat("m_fRelativeStartPercentForParentCurve", m_fRelativeStartPercent);
    m_fAngleStartPercent = xml.ReadChildFloat("m_fAngleStartPercent", 0.0f);
    m_uiSeedId = ReadChildUInt(xml, "m_uiSeedId", 0);
    m_fLocalSizeScalar = xml.ReadChildFloat("m_fLocalSizeScalar", 1.0f);
    m_fSink = xml.ReadChildFloat("m_fSink", 0.0f);
    m_fInheritedSizeScalar = xml.ReadChildFloat("m_fInheritedSizeScalar", 1.0f);
    xml.GoToParent();
    // The control points on screen were built from the old record.
    CGenerator* pGenerator = GetGenerator();
    if (CTreeModel* pModel = pGenerator ? pGenerator->GetTreeModel() : nullptr)
        pModel->RemoveControlPoints(this, true);
}

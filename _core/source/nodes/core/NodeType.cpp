#include <GL/glew.h>
#include "nodes/core/NodeType.h"

#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/core/NodeEditPropertySet.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/OxaXMLInterface.h"

#include <pugixml.hpp>

#include <cstdlib>

void CheckPropertyTemplate(const CNode& node, const char* szShortName, uint32_t uiRecordCount, size_t nOrderEntries)
{
    if (uiRecordCount == nOrderEntries)
        return;
    g_pSysApp->Print("<alert>[INTERNAL ERROR - %s]%s template does not have "
                     "matching property order and property "
                     "record vectors.\n",
                     node.GetName().c_str(), szShortName);
    std::exit(-1);
}

void FillPropertyIndexMap(const std::vector<SPropertyRecord>& vecRecords, std::map<std::string, int>& mapIndex)
{
    mapIndex.clear();
    for (size_t i = 0; i < vecRecords.size(); ++i)
        mapIndex[vecRecords[i].m_strName] = static_cast<int>(i);
}

void RunNodeTypePropertiesChanged(CNode& node, bool bRestartsCollision, bool bInvalidatesParent)
{
    if (node.TestState(CNode::c_uiStateSyncingEditProperties))
        return;
    node.CNode::PropertiesChanged();
    if (!node.m_pNodeEditProperties)
        return;

    bool bSyncHandDrawn = false;
    bool bRefreshWhenSelected = false;
    CTreeModel* pModel = node.m_pGenerator ? node.m_pGenerator->GetTreeModel() : nullptr;
    const std::vector<SPropertyRecord>& vecRecords = node.GetPropertyRecords();
    for (size_t i = 0; i < vecRecords.size(); ++i)
    {
        const SPropertyRecord& sRecord = vecRecords[i];
        OxaProperty* pProperty = node.GetRecordEditProperty(static_cast<int>(i));
        if (!pProperty || !pProperty->IsChanged())
            continue;
        if (sRecord.m_sFlags.m_bRefreshesPropertyBar)
            g_pSysApp->RefreshPropertyBar(true, false);
        else if (sRecord.m_sFlags.m_bInvalidatesGeometry || sRecord.m_sFlags.m_bInvalidatesSubtree)
        {
            if (sRecord.m_sFlags.m_bInvalidatesGeometry)
                node.InvalidateGeometry();
            else
                node.InvalidateSubtree();
            if (CNode* pParent = bInvalidatesParent ? node.GetParentNode() : nullptr)
                pParent->InvalidateGeometry();
        }
        if (sRecord.m_sFlags.m_bRebuildsBuffers && pModel && bRestartsCollision)
        {
            if (g_pSysApp->GetUseBackgroundComputing())
                pModel->m_bCollisionDone = false;
            pModel->m_bRestartCollision = true;
        }
        else if (sRecord.m_sFlags.m_bRebuildsBuffers && pModel)
        {
            if (g_pSysApp->GetHighlightSelectedGeneratorsNodes())
                pModel->m_bHighlight = false;
            pModel->m_bRebuildBuffers = true;
        }
        // A document being read brings its own control points and hand-drawn records.
        if (sRecord.m_sFlags.m_bResamplesHandDrawn && !g_pSysApp->IsLoadingDocument())
        {
            if (pModel)
                pModel->RemoveControlPoints(&node, true);
            node.ResampleHandDrawn();
        }
        bSyncHandDrawn = bSyncHandDrawn || sRecord.m_sFlags.m_bSyncsHandDrawn;
        bRefreshWhenSelected = bRefreshWhenSelected || sRecord.m_sFlags.m_bRefreshesWhenSelected;
    }
    if (bSyncHandDrawn)
        node.SyncHandDrawnProperties();
    if (bRefreshWhenSelected && node.IsSelected())
        g_pSysApp->RefreshPropertyBar(true, false);
}

void RunFirstChangedRecordReaction(CNode& node)
{
    if (node.TestState(CNode::c_uiStateSyncingEditProperties))
        return;
    node.CNode::PropertiesChanged();
    if (!node.TestState(CNode::c_uiStateHasEditProperties))
        return;
    const std::vector<SPropertyRecord>& vecRecords = node.GetPropertyRecords();
    for (size_t i = 0; i < vecRecords.size(); ++i)
    {
        OxaProperty* pProperty = node.GetRecordEditProperty(static_cast<int>(i));
        if (pProperty == nullptr || !pProperty->IsChanged())
            continue;
        const SPropertyRecordFlags& sFlags = vecRecords[i].m_sFlags;
        if (sFlags.m_bInvalidatesGeometry)
            node.InvalidateGeometry();
        else if (sFlags.m_bInvalidatesSubtree)
            node.InvalidateSubtree();
        if (CTreeModel* pModel = node.m_pGenerator != nullptr ? node.m_pGenerator->GetTreeModel() : nullptr)
            pModel->m_bRecomputePending = true;
        if (sFlags.m_bRefreshesWhenSelected && node.IsSelected())
            g_pSysApp->RefreshPropertyBar(true, false);
        break;
    }
}

int32_t ResolveNodeMeshChoice(const CNode& node, int nSlot)
{
    const int32_t nOverride = node.GetAuxSecondary(nSlot);
    if (nOverride == -1)
        return 0;
    return nOverride != 0 ? nOverride : node.GetAuxPrimary(nSlot);
}

int32_t GetNodeEffectiveMeshValue(const CNode& node, int nRecord)
{
    const SNodePropertyValue& sSlot = node.m_pPropertyValues[nRecord];
    const SNodeEdit* pEdit = FindNodeEdit(node.m_aEdits, sSlot.nEditIndex);
    if (pEdit == nullptr || pEdit->nOffset == 0)
        return sSlot.nValue;
    return pEdit->nOffset == -1 ? 0 : pEdit->nOffset;
}

void WriteMeshOverrideXml(OxaXMLInterface& xml, int32_t nOverride)
{
    if (nOverride != 0 && xml.GetCurrentElement())
        xml.WriteChildInt("AltOffset", nOverride);
}

int32_t ReadMeshOverrideXml(const OxaXMLInterface& xml)
{
    return xml.GetCurrentElement() ? xml.ReadChildInt("AltOffset", 0) : 0;
}

bool EvaluatePlacedNodeFrame(const CNode& node, OxaVec3& vecPos, OxaMatrix3& matFrame, OxaMatrix3& matAttachFrame,
                             float& fDistance, float& fAttachRadius)
{
    if (!node.TestState(CNode::c_uiStateValidPosition))
        return false;
    vecPos = node.m_vecPos;
    matFrame = node.m_matFrame;
    matAttachFrame = node.m_matAttachFrame;
    fDistance = 0.0f;
    fAttachRadius = node.m_fAttachRadius;
    return true;
}

float GetNodeEffectiveFloat(const CNode& node, int nRecord)
{
    const SNodePropertyValue& sSlot = node.m_pPropertyValues[nRecord];
    const SNodeEdit* pEdit = FindNodeEdit(node.m_aEdits, sSlot.nEditIndex);
    return sSlot.fValue + (pEdit ? pEdit->fOffset : 0.0f);
}

bool GetNodeEffectiveBool(const CNode& node, int nRecord)
{
    const SNodePropertyValue& sSlot = node.m_pPropertyValues[nRecord];
    const SNodeEdit* pEdit = FindNodeEdit(node.m_aEdits, sSlot.nEditIndex);
    return pEdit && pEdit->nOffset != 0 ? pEdit->nOffset == 1 : sSlot.nValue != 0;
}

int GetNodeEffectiveOption(const CNode& node, int nRecord)
{
    const SNodePropertyValue& sSlot = node.m_pPropertyValues[nRecord];
    const SNodeEdit* pEdit = FindNodeEdit(node.m_aEdits, sSlot.nEditIndex);
    return pEdit && pEdit->nOffset != 0 ? pEdit->nOffset - 1 : sSlot.nValue;
}

int GetNodeEffectiveInt(const CNode& node, int nRecord)
{
    const SNodePropertyValue& sSlot = node.m_pPropertyValues[nRecord];
    const SNodeEdit* pEdit = FindNodeEdit(node.m_aEdits, sSlot.nEditIndex);
    // Wrapping rather than overflowing: an edit is whatever a model file held.
    return static_cast<int>(static_cast<uint32_t>(sSlot.nValue) + static_cast<uint32_t>(pEdit ? pEdit->nOffset : 0));
}

void DrawNodePositionPoint(const OxaVec3& vecPos, const OxaVec4& vecColor, bool bOverEverything)
{
    if (bOverEverything)
        glDepthRange(0.0, 0.0);
    glPointSize(8.0f);
    glColor4f(vecColor.x, vecColor.y, vecColor.z, vecColor.w);
    glBegin(GL_POINTS);
    glVertex3f(vecPos.x, vecPos.y, vecPos.z);
    glEnd();
    if (bOverEverything)
        glDepthRange(0.0, 1.0);
}

bool IsForcesPropertyName(const std::string& strName)
{
    return strName.find("Forces:") != std::string::npos;
}

CNodeTypeIcon::CNodeTypeIcon(const char* szIconPath) : m_szIconPath((OxaTextureDef::GetCache(), szIconPath)) {}

void CNodeTypeIcon::Bind()
{
    if (m_texture.GetTextureId() == 0)
        m_texture.LoadFromFile(g_pSysApp->GetApplicationDir() + m_szIconPath);
    glBindTexture(GL_TEXTURE_2D, m_texture.GetTextureId());
}

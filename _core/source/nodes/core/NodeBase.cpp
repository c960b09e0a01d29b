// The node base: construction with its buffer-bucket draw, destruction, naming,
// lineage numbers, force entries and the deletion of whole subtrees.
#include "nodes/core/Node.h"

#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/core/HandDrawnData.h"
#include "nodes/core/NodeEdit.h"
#include "nodes/core/NodeEditData.h"
#include "nodes/core/NodeEditPropertySet.h"
#include "nodes/core/VertexEditor.h"
#include "oxacommon/MessageCollector.h"
#include "oxacommon/OxaDisplaySystem.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/RandomTable.h"
#include "oxacommon/SplineProperty.h"

#include <algorithm>

#include <charconv>

namespace
{
// The cursor of the construction draw: advanced by every node constructor and
// by nothing else. Nodes are constructed outside parallel regions, or draw
// later on the calling thread (CDeferredConstructionDraws), so it needs no lock.
uint32_t s_uiConstructionCursor = 0;
thread_local bool t_bDeferConstructionDraws = false;

// One component in six significant digits, fixed or exponent notation as
// printf's %g chooses.
void AppendComponent(std::string& str, float fValue)
{
    char acBuffer[32];
    const std::to_chars_result result = std::to_chars(acBuffer, acBuffer + sizeof(acBuffer),
                                                      static_cast<double>(fValue), std::chars_format::general, 6);
    str.append(acBuffer, result.ptr);
}
} // namespace

CNode::CNode()
{
    if (!t_bDeferConstructionDraws)
        TakeConstructionDraw();
}

void CNode::TakeConstructionDraw()
{
    s_uiConstructionCursor = RandomTableNext(s_uiConstructionCursor);
    m_nBufferBucket = static_cast<int32_t>(RandomTable[s_uiConstructionCursor] * 1024.0f);
}

CNode::CDeferredConstructionDraws::CDeferredConstructionDraws() : m_bPrevious(t_bDeferConstructionDraws)
{
    t_bDeferConstructionDraws = true;
}

CNode::CDeferredConstructionDraws::~CDeferredConstructionDraws()
{
    t_bDeferConstructionDraws = m_bPrevious;
}

CNode::~CNode()
{
    // A cage must not keep a pointer to a destroyed contributor, nor its faces.
    if (m_pSubDListingCage != nullptr)
        m_pSubDListingCage->ForgetSubDContributor(this);

    if (m_pGenerator)
        ReportMessage(m_pGenerator->GetMessageCollector(), c_nMessageWithdrawal,
                      static_cast<CGrovanithBaseObject*>(this));

    CNode* pParent = GetParentNode();
    if (IsPlacementHelper() || (pParent && (pParent->IsRootType() || pParent->ModifiesParentGeometry())))
        if (OxaDisplaySystem* pDisplay = g_pSysApp ? g_pSysApp->GetActiveDisplaySystem() : nullptr)
            pDisplay->RemoveHandleObject(this);

    CTreeModel* pModel = m_pGenerator ? m_pGenerator->GetTreeModel() : nullptr;
    if (pModel && pModel->m_pEditNode == this)
    {
        pModel->m_cEditRayCast.End();
        pModel->m_pEditNode = nullptr;
        pModel->m_bEditNodeChanged = true;
        pModel->m_bNeedsRedraw = true;
        if (OxaDisplaySystem* pDisplay = g_pSysApp ? g_pSysApp->GetActiveDisplaySystem() : nullptr)
            pDisplay->OnEditNodeEnded();
    }

    delete m_pHandDrawn;
    m_pHandDrawn = nullptr;
    delete m_pEditData;
    m_pEditData = nullptr;
    m_pPropertyValues = nullptr;
    delete m_pNodeEditProperties;
    m_pNodeEditProperties = nullptr;
    m_cRayCast.End();
}

std::string CNode::GetName() const
{
    if (!m_pGenerator)
        return GetClassName();
    return m_pGenerator->GetName() + "_node_" + FormatVec3(m_vecPos);
}

bool CNode::HasName(std::string_view strName) const
{
    return GetName() == strName;
}

bool CNode::SetName(const std::string& /*strName*/)
{
    return true;
}

std::string FormatVec3(const OxaVec3& vec)
{
    std::string str = "(X:";
    AppendComponent(str, vec.x);
    str += ", Y:";
    AppendComponent(str, vec.y);
    str += ", Z:";
    AppendComponent(str, vec.z);
    str += ")";
    return str;
}

uint32_t NodeLineageId(const CNode* pNode)
{
    uint32_t uiSum = 0;
    uint32_t uiWeight = 100000;
    for (const CNode* pLevel = pNode; pLevel; pLevel = pLevel->GetParentNode())
    {
        uiSum += uiWeight * (pLevel->m_uiSeedId + 1);
        uiWeight = uiWeight / 3 > 0 ? uiWeight / 3 : 1;
    }
    return uiSum;
}

uint32_t CNode::GetConstructionCursor()
{
    return s_uiConstructionCursor;
}

void CNode::SetConstructionCursor(uint32_t uiCursor)
{
    s_uiConstructionCursor = uiCursor;
}

void CNode::DeleteNodeTree(CNode* pNode, bool bRemoveFromGenerator, bool bMarkDeleting)
{
    if (!pNode)
        return;

    while (!pNode->GetChildren().empty())
    {
        OxaDisplayObject* pChild = pNode->GetChildren().front();
        pChild->LinkTo(nullptr, true);

        std::vector<OxaDisplayObject*> vecSubtree;
        pChild->CollectObjects(vecSubtree, false);
        for (auto it = vecSubtree.rbegin(); it != vecSubtree.rend(); ++it)
        {
            OxaDisplayObject* pObject = *it;
            if (CNode* pDescendant = FromDisplayObject(pObject))
                if (pDescendant->m_pGenerator)
                    pDescendant->m_pGenerator->RemoveNode(pDescendant);
            pObject->Release();
            delete pObject;
        }
    }

    if (bRemoveFromGenerator && pNode->m_pGenerator)
        pNode->m_pGenerator->RemoveNode(pNode);
    pNode->Release();
    if (bMarkDeleting)
        pNode->SetKeepParentLinkOnDestroy(true);
    if (pNode->IsSelected() && g_pSysApp)
        g_pSysApp->RefreshPropertyBar(true, false);
    if (OxaDisplaySystem* pDisplay = g_pSysApp ? g_pSysApp->GetActiveDisplaySystem() : nullptr)
        pDisplay->OnObjectDeleted(pNode);
    delete pNode;
}

void CNode::AddForceEntry(CForceObject* pForce, bool bAllowedByDefault)
{
    SNodeForce sForce;
    sForce.pForce = pForce;
    sForce.bAllowed = bAllowedByDefault;
    if (m_pNodeEditProperties)
        AddForceEditProperty(sForce);
    // The row of a new force has no Enabled choice of its own yet: its generator makes that choice.
    if (sForce.pEditProperty != nullptr && sForce.pEditProperty->IsSplineProperty())
        static_cast<CSplineProperty*>(sForce.pEditProperty)->m_nEnabledCombo = -1;
    m_aForces.push_back(sForce);
}

void CNode::RemoveForceEntry(size_t nEntry)
{
    if (nEntry >= m_aForces.size())
        return;
    if (OxaProperty* pRow = m_aForces[nEntry].pEditProperty)
    {
        // Record rows are kept by their position in the property list: those behind the row move up by one.
        int nPosition = -1;
        for (int i = 0; i < GetPropertyCount() && nPosition < 0; ++i)
            if (GetProperty(i) == pRow)
                nPosition = i;
        DeleteProperty(pRow);
        if (m_pNodeEditProperties && nPosition >= 0)
            for (int& nRow : m_pNodeEditProperties->m_vecRecordRows)
                if (nRow > nPosition)
                    --nRow;
    }
    m_aForces.erase(m_aForces.begin() + static_cast<std::ptrdiff_t>(nEntry));
}

int CNode::EnsureEditData()
{
    const int nGroups = GetGeometryGroupCount();
    if (nGroups <= 0)
        return 0;
    if (!m_pEditData)
        m_pEditData = new SNodeEditData;
    // One row of vertex editors per geometry group, one cell per level of detail of the model.
    const CTreeModel* pModel = m_pGenerator ? m_pGenerator->GetTreeModel() : nullptr;
    const size_t nLods = static_cast<size_t>(std::max(pModel ? pModel->m_nLodCount : 1, 1));
    m_pEditData->m_vecVertexEditors.resize(static_cast<size_t>(nGroups));
    for (auto& vecRow : m_pEditData->m_vecVertexEditors)
        vecRow.resize(nLods);
    return nGroups;
}

CNode* CNode::GetParentNode() const
{
    return FromDisplayObject(GetParent());
}

CNode* CNode::FromDisplayObject(OxaDisplayObject* pObject)
{
    return pObject && pObject->IsNode() ? static_cast<CNode*>(pObject) : nullptr;
}

size_t CNode::GetChildObjectCount() const
{
    return GetChildren().size();
}

CNode* CNode::GetChildNode(size_t nIndex) const
{
    return nIndex < GetChildren().size() ? FromDisplayObject(GetChildren()[nIndex]) : nullptr;
}

const SNodeEdit* CNode::GetPlacementEdit(EPlacementEdit eEdit) const
{
    return FindNodeEdit(m_aEdits, m_anEditIndex[eEdit]);
}

float CNode::GetPlacementOffset(EPlacementEdit eEdit) const
{
    const SNodeEdit* pEdit = GetPlacementEdit(eEdit);
    return pEdit != nullptr ? pEdit->fOffset : 0.0f;
}

CVertexEditor* CNode::GetVertexEditor(int nGroup, int nLod, bool bCreate)
{
    if (nGroup < 0 || nLod < 0 || !m_pEditData)
        return nullptr;
    auto& vecTable = m_pEditData->m_vecVertexEditors;
    if (static_cast<size_t>(nGroup) >= vecTable.size() || static_cast<size_t>(nLod) >= vecTable[nGroup].size())
        return nullptr;
    std::unique_ptr<CVertexEditor>& pCell = vecTable[nGroup][nLod];
    if (bCreate && !pCell)
    {
        pCell = std::make_unique<CVertexEditor>(nGroup, nLod);
        pCell->Update(this, GetLodGeometry(nGroup, nLod), nGroup, nLod);
    }
    return pCell.get();
}

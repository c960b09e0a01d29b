#include "nodes/CageNode/CageNode.h"

#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/CageNode/CageContribution.h"
#include "nodes/CageNode/CagePolygon.h"
#include "oxacommon/MessageCollector.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"

#include <algorithm>
#include <unordered_map>

namespace
{
constexpr SGuid c_guidCageClass = SGuid::FromWords(0x48AEA286A63CC6A5ull, 0x0FB3B8E2120BFD9Eull);
constexpr SGuid c_guidCageType = SGuid::FromWords(0x43AAAE3103612FE7ull, 0xC3EB17B7365687B8ull);
constexpr int32_t c_nCageMessageInternalError = 93;

int64_t g_nCageRefinedFaceBudget = CCageNode::c_nDefaultRefinedFaceBudget;

// Depth-first numbering of a subtree, the top first.
void NumberCageSubtree(const CNode* pNode, std::unordered_map<const CNode*, size_t>& mapOrder)
{
    mapOrder.emplace(pNode, mapOrder.size());
    const size_t nChildren = pNode->GetChildObjectCount();
    for (size_t i = 0; i < nChildren; ++i)
        if (const CNode* pChild = pNode->GetChildNode(i))
            NumberCageSubtree(pChild, mapOrder);
}
} // namespace

void SCageContribution::Clear()
{
    for (int g = 0; g < 2; ++g)
    {
        m_aVertexCounts[g] = 0;
        m_aVertexMaps[g].clear();
        m_aVertices[g].clear();
        m_aIndices[g].clear();
    }
}

CCageNode::CCageNode() = default;

CCageNode::~CCageNode()
{
#pragma omp critical(CageContributions)
    ForgetContributors();
    ReleaseRefinement();
}

SGuid CCageNode::GetClassGuid() const
{
    return c_guidCageClass;
}

std::string CCageNode::GetClassName() const
{
    return "Cage";
}

void CCageNode::PropertiesChanged()
{
    RunNodeTypePropertiesChanged(*this);
}

bool CCageNode::IsPropertyVisible(OxaProperty* pProperty)
{
    if (!pProperty)
        return true;
    const std::string strName = pProperty->GetName();
    return strName != "Common:Number of children" && !IsForcesPropertyName(strName);
}

void CCageNode::LoadXml(OxaXMLInterface& xml)
{
    CNode::LoadXml(xml);
    InvalidateGeometry();
}

std::string CCageNode::GetDisplayName() const
{
    return "Cage";
}

SGuid CCageNode::GetTypeGuid() const
{
    return c_guidCageType;
}

void CCageNode::BuildPropertyTemplate()
{
    SNodeTypeTemplate& sTemplate = GetTemplate();
    if (!sTemplate.m_vecRecords.empty())
        return;
    sTemplate.m_vecSeedNames = {"Random Seeds:Cage"};
    sTemplate.m_vecRecords.resize(2);

    SPropertyRecord& sLevel = sTemplate.m_vecRecords[0];
    sLevel.m_strName = "Subdivision:Level";
    sLevel.m_eType = 3;
    sLevel.m_nSeedIndex = 0;
    sLevel.m_fMin = 0.0f;
    sLevel.m_fMax = static_cast<float>(c_nMaxSubdivisionLevel);
    sLevel.SetDefaultInt(0);
    sLevel.m_sFlags.SetFirstWord(0x010000E0u);

    SPropertyRecord& sRelax = sTemplate.m_vecRecords[1];
    sRelax.m_strName = "Subdivision:Relax";
    sRelax.m_eType = 4;
    sRelax.m_nSeedIndex = 0;
    sRelax.m_fMin = 0.0f;
    sRelax.m_fMax = 1.0f;
    sRelax.SetDefaultFloat(0.25f);
    sRelax.m_eProfileCurvePreset = 4;
    sRelax.m_sFlags.SetFirstWord(0x010000E1u);

    sTemplate.m_uiRecordCount = static_cast<uint32_t>(sTemplate.m_vecRecords.size());
    sTemplate.m_vecOrder = {0, 1};
    CheckPropertyTemplate(*this, "CageNode", sTemplate.m_uiRecordCount, sTemplate.m_vecOrder.size());
}

float CCageNode::GetLength() const
{
    return 1.0f;
}

void CCageNode::ForgetContributors()
{
    for (CNode* pNode : m_setContributors)
        if (pNode->m_pSubDListingCage == this)
            pNode->m_pSubDListingCage = nullptr;
    m_setContributors.clear();
    m_vecContributions.clear();
}

void CCageNode::DropContributor(CNode* pNode)
{
    const auto it = std::find_if(m_vecContributions.begin(), m_vecContributions.end(),
                                 [pNode](const SCageContribution& s) { return s.m_pNode == pNode; });
    m_setContributors.erase(pNode);
    if (pNode->m_pSubDListingCage == this)
        pNode->m_pSubDListingCage = nullptr;
    if (it == m_vecContributions.end())
        return;
    const auto uiDropped = static_cast<uint32_t>(it - m_vecContributions.begin());
    m_vecContributions.erase(it);

    // The faces of the others keep their order; their contribution indices close the gap.
    const size_t nFaces = std::min(m_vecFaceContribution.size(), m_vecFaceIndices.size() / 4);
    const bool bPolygons = m_vecFacePolygons.size() == nFaces;
    size_t nKept = 0;
    int32_t nFaultyFace = -1;
    for (size_t f = 0; f < nFaces; ++f)
    {
        const uint32_t uiContribution = m_vecFaceContribution[f];
        if (uiContribution == uiDropped)
            continue;
        if (static_cast<int32_t>(4 * f) == m_nFaultyFace)
            nFaultyFace = static_cast<int32_t>(4 * nKept);
        m_vecFaceContribution[nKept] = uiContribution > uiDropped ? uiContribution - 1 : uiContribution;
        std::copy_n(m_vecFaceIndices.begin() + static_cast<std::ptrdiff_t>(4 * f), 4,
                    m_vecFaceIndices.begin() + static_cast<std::ptrdiff_t>(4 * nKept));
        if (bPolygons)
            m_vecFacePolygons[nKept] = m_vecFacePolygons[f];
        ++nKept;
    }
    m_vecFaceContribution.resize(nKept);
    m_vecFaceIndices.resize(4 * nKept);
    if (bPolygons)
        m_vecFacePolygons.resize(nKept);
    else
        m_vecFacePolygons.clear();
    m_nFaultyFace = nFaultyFace;
    m_bNeedsBuild = true;
}

void CCageNode::ForgetSubDContributor(CNode* pNode)
{
    if (pNode == nullptr)
        return;
#pragma omp critical(CageContributions)
    DropContributor(pNode);
}

void CCageNode::ResetSurface()
{
    m_vecFaceContribution.clear();
#pragma omp critical(CageContributions)
    ForgetContributors();
    m_vecVertices.clear();
    m_vecFaceIndices.clear();
    m_vecFacePolygons.clear();
    m_bNeedsBuild = true;
}

bool CCageNode::ComputePlacement()
{
    SetState(c_uiStateValidPosition | c_uiStateHasSkin, false);
    ResetSurface();
    if (GetParentNode() == nullptr)
        return false;
    const bool bPlaced = PlaceOnParent(nullptr);
    SetState(c_uiStateValidPosition, bPlaced);
    return bPlaced;
}

void CCageNode::ComputeGeometry()
{
    SetState(c_uiStateHasSkin, false);
    ResetSurface();
}

void CCageNode::ComputeSubD()
{
    if (!m_bNeedsBuild)
        return;
    try
    {
        OpenSubDivBuild();
    }
    catch (...)
    {
        Report(c_nCageMessageInternalError);
        EmptyContributorSkins();
        m_vecFacePolygons.clear();
    }
}

bool CCageNode::EvaluateFrame(int nAnchorIndex, OxaVec3& vecPos, OxaMatrix3& matFrame, OxaMatrix3& matAttachFrame,
                              float& fDistance, float fStartPercent, float fAngle, float& fAttachRadius,
                              SWeldPoint* pWeldPoint, uint32_t uiSiblingIndex, CGenerator* pGenerator, int nMode)
{
    if (!TestState(c_uiStateValidPosition))
        return false;
    if (CNode* pParent = GetParentNode())
        return pParent->EvaluateFrame(nAnchorIndex, vecPos, matFrame, matAttachFrame, fDistance, fStartPercent, fAngle,
                                      fAttachRadius, pWeldPoint, uiSiblingIndex, pGenerator, nMode);
    vecPos = m_vecPos;
    matFrame = m_matFrame;
    matAttachFrame = m_matFrame;
    fDistance = m_fDistanceFromParentBase;
    fAttachRadius = m_fAttachRadius;
    return true;
}

void CCageNode::CollectMaterials(std::set<int32_t>& setMaterials)
{
    if (m_pGenerator)
    {
        std::vector<int> vecIndices;
        m_pGenerator->GetCollectionIndices(vecIndices);
        setMaterials.insert(vecIndices.begin(), vecIndices.end());
    }
    CNode::CollectMaterials(setMaterials);
}

bool CCageNode::IsGeneratorPropertyVisible(OxaProperty* pProperty, const std::vector<OxaProperty*>& /*vecProperties*/,
                                           bool /*bHandDrawn*/, bool /*bComputeVertexColors*/) const
{
    return !pProperty || !IsForcesPropertyName(pProperty->GetName());
}

bool CCageNode::IsDisplayable(bool bCheckAncestors)
{
    if (!TestState(c_uiStateValidPosition) || TestState(c_uiStateCulledByGeneration | c_uiStateDeleted))
        return false;
    if (IsHiddenOrConcealed() || (m_pGenerator && m_pGenerator->IsHiddenOrConcealed()))
        return false;
    return !bCheckAncestors || AreAncestorsPlaced();
}

bool CCageNode::IsSubDCageSource() const
{
    return true;
}

CNode* CCageNode::GetSubDCage() const
{
    return const_cast<CCageNode*>(this);
}

int CCageNode::GetCageFaceCount() const
{
    return static_cast<int>(m_vecFaceIndices.size() / 4);
}

bool CCageNode::AffectsSubdivision() const
{
    return true;
}

bool CCageNode::OffersInheritChoice() const
{
    return true;
}

void CCageNode::GetPropertyGroups(std::vector<SPropertyGroup>& vecGroups)
{
    vecGroups.clear();
}

const CNode& CCageNode::GetValueOwner() const
{
    if (m_pValueOwner)
        return *m_pValueOwner;
    return *this;
}

void CCageNode::BindToOwner(CNode* pOwner, int nLevelProperty, int nRelaxProperty)
{
    m_pValueOwner = pOwner;
    m_nLevelProperty = nLevelProperty;
    m_nRelaxProperty = nRelaxProperty;
}

int CCageNode::GetSubdivisionLevel() const
{
    const CNode& owner = GetValueOwner();
    if (owner.m_pPropertyValues == nullptr)
        return 0;
    const SNodePropertyValue& sSlot = owner.m_pPropertyValues[m_nLevelProperty];
    int64_t nLevel = sSlot.nValue;
    if (const SNodeEdit* pEdit = FindNodeEdit(owner.m_aEdits, sSlot.nEditIndex))
        nLevel += pEdit->nOffset;
    const CTreeModel* pModel = owner.m_pGenerator ? owner.m_pGenerator->GetTreeModel() : nullptr;
    if (pModel && pModel->m_bDegradedNow && g_pSysApp->IsTextEntryFocused())
        return 0;
    return static_cast<int>(std::clamp<int64_t>(nLevel, 0, c_nMaxSubdivisionLevel));
}

int64_t CCageNode::GetRefinedFaceBudget()
{
    return g_nCageRefinedFaceBudget;
}

void CCageNode::SetRefinedFaceBudget(int64_t nFaces)
{
    g_nCageRefinedFaceBudget = nFaces;
}

void CCageNode::AppendContributingNode(CNode* pNode)
{
#pragma omp critical(CageContributions)
    if (pNode && pNode->IsSubDSkin())
    {
        // A listed node calls again when it has built its polygons again: the surface is built again too.
        m_bNeedsBuild = true;
        if (m_setContributors.insert(pNode).second)
        {
            if (pNode->m_pSubDListingCage != nullptr && pNode->m_pSubDListingCage != this)
                static_cast<CCageNode*>(pNode->m_pSubDListingCage)->DropContributor(pNode);
            pNode->m_pSubDListingCage = this;
            m_vecContributions.emplace_back(pNode);
        }
    }
}

void CCageNode::SortContributions()
{
    std::unordered_map<const CNode*, size_t> mapOrder;
    NumberCageSubtree(&GetValueOwner(), mapOrder);
    const auto OrderOf = [&mapOrder](const SCageContribution& sContribution) {
        const auto it = mapOrder.find(sContribution.m_pNode);
        return it != mapOrder.end() ? it->second : mapOrder.size();
    };
    std::stable_sort(m_vecContributions.begin(), m_vecContributions.end(),
                     [&OrderOf](const SCageContribution& a, const SCageContribution& b) { return OrderOf(a) < OrderOf(b); });
}

void CCageNode::Report(int32_t nMessage)
{
    if (m_pGenerator)
        ReportMessage(&m_pGenerator->m_sMessageCollector, nMessage, static_cast<CGrovanithBaseObject*>(this));
}

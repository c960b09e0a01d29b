// The base bodies of the node operations that reset a node's edits, keep its
// edit-data record and trim its spine.
#include <GL/glew.h>
#include "nodes/core/Node.h"

#include "generators/Generator.h"
#include "nodes/core/NodeEdit.h"
#include "nodes/core/NodeEditData.h"
#include "nodes/core/NodePropertyValue.h"
#include "nodes/core/PropertyRecord.h"
#include "oxacommon/OxaSysApp.h"

#include <algorithm>

namespace
{
struct STrimShare
{
        CNode* m_pNode;
        float m_fLength; // the node's spine length
        float m_fSum;    // the spine lengths recorded up to and including this node
};

// A node without a generator counts as standing at the root level.
int GeneratorLevel(const CNode* pNode)
{
    return pNode->m_pGenerator ? pNode->m_pGenerator->GetLevel() : 0;
}

// The branch-type nodes from pNode up through its parents while their
// generator's level is at least nMinLevel, with their spine lengths and running
// sums.
std::vector<STrimShare> CollectTrimChain(CNode* pNode, int nMinLevel)
{
    std::vector<STrimShare> vecChain;
    float fSum = 0.0f;
    for (CNode* pLevel = pNode; pLevel; pLevel = pLevel->GetParentNode())
    {
        if (GeneratorLevel(pLevel) < nMinLevel)
            break;
        if (!pLevel->IsBranchType())
            continue;
        const float fLength = pLevel->GetSpineLength();
        fSum += fLength;
        vecChain.push_back({pLevel, fLength, fSum});
    }
    return vecChain;
}
} // namespace

void CNode::ClearNodeEdits()
{
    // An unselected node shows no rows: they go with its edits. A selected one keeps them, reset below.
    if (!IsSelected())
        DeleteNodeEditProperties();
    m_aEdits.clear();
    std::fill(std::begin(m_anEditIndex), std::end(m_anEditIndex), static_cast<int16_t>(-1));
    for (SNodeForce& sForce : m_aForces)
        sForce.nEditIndex = -1;
    if (m_pPropertyValues)
    {
        const std::vector<SPropertyRecord>& vecRecords = GetPropertyRecords();
        const bool bRows = TestState(c_uiStateHasEditProperties);
        for (size_t i = 0; i < vecRecords.size(); ++i)
            ClearNodePropertyEdit(m_pPropertyValues[i], vecRecords[i],
                                  bRows ? GetRecordEditProperty(static_cast<int>(i)) : nullptr);
    }
    if (IsSelected())
    {
        CreateNodeEditProperties(GetPropertyRecords());
        SyncNodeEditProperties(GetPropertyRecords());
    }
    ClearClickedChildren();
    g_pSysApp->RefreshPropertyBar(true, false);
    InvalidateGeometry();
    if (!g_pSysApp->IsRestoringSnapshot())
        RunChangePass();
    SetState(c_uiStateDeleted, false);
}

void CNode::CreateEditData()
{
    if (!m_pEditData)
        m_pEditData = new SNodeEditData;
    InvalidateGeometry();
}

void CNode::DeleteEditData()
{
    delete m_pEditData;
    m_pEditData = nullptr;
    InvalidateGeometry();
}

void CNode::ClearBends()
{
    if (!m_pEditData)
        return;
    m_pEditData->m_vecBends.clear();
    // No bends are left to be in force.
    m_pEditData->m_nCurrentBendIndex = 0;
    InvalidateGeometry();
}

void CNode::SetBendIndex(int nIndex)
{
    if (!m_pEditData)
        return;
    const int nCount = GetBendCount();
    m_pEditData->m_nCurrentBendIndex = nCount > 0 && nIndex <= nCount ? nIndex : nCount;
    InvalidateGeometry();
}

int CNode::GetBendIndex() const
{
    return m_pEditData ? m_pEditData->m_nCurrentBendIndex : 0;
}

int CNode::GetBendCount() const
{
    return m_pEditData ? static_cast<int>(m_pEditData->m_vecBends.size()) : 0;
}

void CNode::ApplyTrim(int nStyle, int nMinLevel, float fDistance, float fFraction)
{
    g_pSysApp->SaveUndoState(this, "trim", false);
    if (!m_pEditData)
        m_pEditData = new SNodeEditData;
    SNodeEditData& sData = *m_pEditData;

    if ((nStyle == 2 || nStyle == 4) && fFraction >= 0.0f)
    {
        sData.fPendingTrim = sData.fPendingTrim < 0.0f ? fFraction : 0.5f * (sData.fPendingTrim + fFraction);
        sData.nTrimStyle = nStyle;
    }
    else if (nStyle == 2 || nStyle == 4)
    {
        // Spread a shortening (2) or a lengthening (4) over the chain of branches
        // above the node.
        const float fExcess = (GetSpineLength() - fDistance) * (nStyle == 2 ? 0.75f : 0.5f);
        if (fExcess < 0.0f)
            return;
        const std::vector<STrimShare> vecChain = CollectTrimChain(this, nMinLevel);
        const float fTotal = vecChain.empty() ? 0.0f : vecChain.back().m_fSum;
        for (const STrimShare& sShare : vecChain)
        {
            // A branch without length takes no share (and the chain none when all are
            // without length).
            if (sShare.m_fLength <= 0.0f || fTotal <= 0.0f)
                continue;
            const float fShare = (sShare.m_fSum / fTotal) * fExcess;
            const float fScaled = nStyle == 2 ? (sShare.m_fLength - fShare) / sShare.m_fLength
                                              : (fShare + sShare.m_fLength) / sShare.m_fLength;
            sShare.m_pNode->ApplyTrim(nStyle, 0, 0.0f, fScaled);
        }
    }
    else if (nStyle == 3)
        sData.nTrimStyle = 3;
    else if (nStyle == 5)
    {
        sData.nTrimStyle = 5;
        sData.m_fDistanceAlongSampledSpine = -1.0f;
        sData.m_fLengthScale = 1.0f;
    }
    else
    {
        sData.m_fDistanceAlongSampledSpine = fDistance;
        sData.nTrimStyle = nStyle;
    }
    InvalidateGeometry();
}

void CNode::CommitTrim(int nMinLevel)
{
    for (CNode* pLevel = this; pLevel; pLevel = pLevel->GetParentNode())
    {
        if (GeneratorLevel(pLevel) < nMinLevel)
            break;
        SNodeEditData* pData = pLevel->m_pEditData;
        if (pLevel->IsBranchType() && pData && pData->fPendingTrim >= 0.0f)
        {
            pData->m_fLengthScale *= pData->fPendingTrim;
            pData->fPendingTrim = -1.0f;
        }
    }
}

void CNode::BindGeneratorIcon(CGenerator* /*pGenerator*/)
{
    // One opaque white 4 x 4 texture, made on the first call, stands for types without an icon of their own.
    static GLuint s_uiWhite = 0;
    if (s_uiWhite == 0)
    {
        unsigned char aucWhite[4 * 4 * 4];
        std::fill(std::begin(aucWhite), std::end(aucWhite), static_cast<unsigned char>(255));
        glGenTextures(1, &s_uiWhite);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, s_uiWhite);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, aucWhite);
    }
    glBindTexture(GL_TEXTURE_2D, s_uiWhite);
}

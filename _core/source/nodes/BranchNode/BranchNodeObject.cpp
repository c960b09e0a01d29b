// The branch node object: construction, destruction and the records of its dynamic levels of detail.
#include "nodes/BranchNode/BranchNode.h"

#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchGrowth.h"
#include "nodes/BranchNode/BranchTiling.h"
#include "nodes/BranchNode/HandDrawnWork.h"
#include "nodes/BranchNode/SubDAttachment.h"
#include "nodes/BranchNode/WeldRing.h"

CBranchNode::CBranchNode() = default;

CBranchNode::~CBranchNode()
{
    // The model lists the control points of the view; they must leave that list before the work record
    // that owns them frees them.
    if (m_pHandDrawnWork != nullptr)
    {
        if (CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr)
            pModel->RemoveControlPoints(this, true);
        delete m_pHandDrawnWork;
        m_pHandDrawnWork = nullptr;
    }
    delete m_pSubDAttachment;
    m_pSubDAttachment = nullptr;
    delete m_pWeldPoint;
    m_pWeldPoint = nullptr;
    delete m_pWeldRing;
    m_pWeldRing = nullptr;
    delete m_pGrowth;
    m_pGrowth = nullptr;
    delete m_pTiling;
    m_pTiling = nullptr;
    FreeLodRecords();
}

void CBranchNode::FreeLodRecords()
{
    // An array is destroyed from its last element to its first.
    delete[] m_pLodSkins;
    m_pLodSkins = nullptr;
    m_nLodSkinCount = 0;
}

void CBranchNode::AllocateLodRecords(int nCount)
{
    FreeLodRecords();
    // New records start like the level-0 record, which counts as having a skin again.
    if (nCount >= 2)
    {
        m_pLodSkins = new SBranchSkinRecord[static_cast<size_t>(nCount - 1)];
        m_nLodSkinCount = nCount - 1;
    }
    m_sSkin.m_uFlags &= static_cast<uint8_t>(~SBranchSkinRecord::c_uFlagNoSkin);
    for (int i = 0; i < m_nLodSkinCount; ++i)
        m_pLodSkins[i].m_uFlags &= static_cast<uint8_t>(~SBranchSkinRecord::c_uFlagNoSkin);
}

#include "nodes/BranchNode/SubDAttachment.h"

#include "nodes/BranchNode/BranchSkinRecord.h"
#include "nodes/core/SkinInterpolation.h"

SubDAttachment::SubDAttachment()
{
    SetupWindData();
}

void SubDAttachment::SetupWindData()
{
    GetDefaultWindData(m_afWindData);
}

void SubDAttachment::Reset()
{
    m_uState = 0;
    m_fUTiles = 0.0f;
    m_fParentUTiles = 0.0f;
    m_bFailed = 0;
    m_vecFaces.clear();
    m_vecFaceInfo.clear();
    m_vecBoundary.clear();
    m_vecClaimed.clear();
    m_vecVertices.clear();
    m_vecSpine.clear();
    m_vecCageFaces.clear();
    m_vecFaceRecords.clear();
    SetupWindData();
}

void SubDAttachment::EmptyCounts()
{
    EmptySkinInPlace(m_cSkin);
    m_vecSpine.clear();
    m_vecFaces.clear();
    m_vecFaceInfo.clear();
    m_vecVertices.clear();
    m_vecCageFaces.clear();
    m_vecFaceRecords.clear();
}

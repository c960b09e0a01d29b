// The export animation's frame sequence of CTreeGeometry: which frames exist and the positions of each.
#include "geometry/TreeGeometry.h"

void CTreeGeometry::PrepareWindAnimation()
{
    m_nNextFrame = 0;
    m_nBuiltFrame = -1;
}

bool CTreeGeometry::BuildGeometry()
{
    const bool bAnimated = ExportSettings.AnimationWind || ExportSettings.AnimationGrowth;
    if (!bAnimated)
        return false;
    const int32_t nFrame = m_nNextFrame;
    const bool bExists = m_pFrameSource ? m_pFrameSource->HasFrame(nFrame) : nFrame < FrameCount;
    if (!bExists)
        return false;
    m_nBuiltFrame = nFrame;
    ++m_nNextFrame;
    return true;
}

void CTreeGeometry::ComputeAnimation(int32_t nMode, const STreeGeometryBatch& batch, int* pUnused,
                                     const float (&afParams)[12], std::vector<OxaVec3>& vecPositions,
                                     std::vector<OxaVec3>* pReference)
{
    vecPositions.clear();
    if (nMode == 1)
    {
        vecPositions.resize(batch.PointIndices.size());
        for (size_t i = 0; i < batch.PointIndices.size(); ++i)
        {
            const uint32_t nVertex = batch.PointIndices[i];
            if (nVertex >= batch.Vertices.size())
                continue; // a broken point index keeps the origin rather than reading past the vertices
            const STreeGeometryVertex& sVertex = batch.Vertices[nVertex];
            vecPositions[i] = OxaVec3(sVertex.Anchor[0] + sVertex.Offset[0], sVertex.Anchor[1] + sVertex.Offset[1],
                                      sVertex.Anchor[2] + sVertex.Offset[2]);
        }
    }
    else if (nMode == 2)
    {
        vecPositions.resize(batch.Spine.size());
        for (size_t i = 0; i < batch.Spine.size(); ++i)
        {
            const float* pPosition = batch.Spine[i].Position;
            vecPositions[i] = OxaVec3(pPosition[0], pPosition[1], pPosition[2]);
        }
    }
    if (m_pFrameSource && ExportSettings.AnimationWind && m_nBuiltFrame >= 0 && !vecPositions.empty())
        m_pFrameSource->FillPositions(m_nBuiltFrame, nMode, batch, vecPositions);
    if (pReference)
        *pReference = vecPositions;
}

// The export animation's frame sequence of CTreeGeometry: which frames exist and the positions of each.
//
// Wind: the three wind blocks are filled afresh from the model's wind object, given the strength the
// "Animation:Wind strength from" option asks for and, unless "Animation:Wind gusting" is on, no gusts; the
// simulation warms up for ten seconds at the export's frame rate (gusts drawn from seed 137), which gives frame 0;
// every further frame is one step of 1 / AnimationFPS. The positions of a frame are the rest positions moved by
// the wind deformation (TreeWindDeformation.h) of the first block's outputs, the reference positions the same of
// the state one step earlier.
//
// Growth: every frame sets the model's timeline to that frame, grows the model and collects the geometry of
// that frame again; its vertices replace the batch tree's vertex by vertex (the tree and its points stay those of
// the first collection, which exporters hold while they loop over the frames), and each vertex's GrowthVelocity
// is its motion to the next frame, whose collection is kept for the next call.
#include "geometry/TreeGeometry.h"

#include "geoexport/ExportSizeGuard.h"
#include "model/GrowthFrame.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/SplineProperty.h"
#include "wind/Fan.h"
#include "wind/WindSimulation.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// The warm-up and the frames of the wind: the same seconds at this rate at most, so that an options file's
// rate cannot make the warm-up run without end (the frame count itself is bounded by the size guard).
constexpr double c_dMaxWindStepRate = 1000.0;
constexpr double c_dWindWarmUpSeconds = 10.0;
constexpr uint32_t c_uiWindGustSeed = 137;

bool IsUsableRate(float fRate)
{
    return std::isfinite(fRate) && fRate > 0.0f;
}

// Holds the block at a strength: no transition, the strength itself from now on (as the timeline's wind does).
void HoldWindStrength(SWindConfig& sBlock, float fStrength)
{
    SWindState& sState = sBlock.State;
    const float fClamped = std::isfinite(fStrength) ? std::clamp(fStrength, 0.0f, 1.0f) : 0.0f;
    sState.Strength = fClamped;
    sState.StrengthTarget = fClamped;
    sState.StrengthStartValue = fClamped;
    sState.StrengthStartTime = 0.0f;
    sState.StrengthEndTime = 0.0f;
}

// The positions of a frame's batch vertex (mode 1) or spine point (mode 2) moved by the wind. A spine point has
// no wind words of its own: it moves as the batch's nearest branch vertex does.
struct SWindPointInput
{
        const float* Words = nullptr;
        bool Leaf = false;
        int32_t LeafGroup = 0;
        OxaVec3 Normal;
        OxaVec3 LeafAnchor;
};

SWindPointInput MakeWindPointInput(const STreeGeometryVertex& v)
{
    SWindPointInput sInput;
    sInput.Words = v.WindWords();
    sInput.Leaf = v.GeometryType == eTreeGeometryLeaves || v.GeometryType == eTreeGeometryCameraFacingLeaves;
    sInput.LeafGroup = v.WindLeaf2 != 0 ? 1 : 0;
    sInput.Normal = OxaVec3(v.Normal[0], v.Normal[1], v.Normal[2]);
    sInput.LeafAnchor = OxaVec3(v.Anchor[0], v.Anchor[1], v.Anchor[2]);
    return sInput;
}

// Per spine point, the index of the nearest branch-like vertex of the batch (the first of equally near ones);
// -1 when the batch has none.
std::vector<int64_t> FindSpineWindVertices(const STreeGeometryBatch& batch)
{
    std::vector<int64_t> vecNearest(batch.Spine.size(), -1);
    const int64_t nPoints = int64_t(batch.Spine.size());
#pragma omp parallel for schedule(static) if (nPoints > 8)
    for (int64_t i = 0; i < nPoints; ++i)
    {
        const float* p = batch.Spine[size_t(i)].Position;
        float fBest = std::numeric_limits<float>::infinity();
        for (size_t j = 0; j < batch.Vertices.size(); ++j)
        {
            const STreeGeometryVertex& v = batch.Vertices[j];
            if (v.GeometryType != eTreeGeometryBranches && v.GeometryType != eTreeGeometrySubDivBranches)
                continue;
            const float dx = v.Anchor[0] + v.Offset[0] - p[0];
            const float dy = v.Anchor[1] + v.Offset[1] - p[1];
            const float dz = v.Anchor[2] + v.Offset[2] - p[2];
            const float fDistance = dx * dx + dy * dy + dz * dz;
            if (fDistance < fBest)
            {
                fBest = fDistance;
                vecNearest[size_t(i)] = int64_t(j);
            }
        }
    }
    return vecNearest;
}

void DeformWindPositions(const STreeWindMotion& sMotion, int32_t nMode, const STreeGeometryBatch& batch,
                         const std::vector<int64_t>& vecSpineVertices, std::vector<OxaVec3>& vecPositions)
{
    const int64_t nCount = int64_t(vecPositions.size());
#pragma omp parallel for schedule(static) if (nCount > 4096)
    for (int64_t i = 0; i < nCount; ++i)
    {
        int64_t nVertex = -1;
        if (nMode == 1)
            nVertex = int64_t(batch.PointIndices[size_t(i)]);
        else if (size_t(i) < vecSpineVertices.size())
            nVertex = vecSpineVertices[size_t(i)];
        if (nVertex < 0 || size_t(nVertex) >= batch.Vertices.size())
            continue;
        SWindPointInput sInput = MakeWindPointInput(batch.Vertices[size_t(nVertex)]);
        if (nMode == 2)
            sInput.Leaf = false;
        OxaVec3& vecPosition = vecPositions[size_t(i)];
        vecPosition = DeformTreeWindPoint(sMotion, vecPosition, sInput.Words, sInput.Leaf, sInput.LeafGroup,
                                          sInput.Normal, sInput.LeafAnchor);
    }
}

// Whether two batch trees have the same shape: the same children, in order, with as many vertices each.
bool SameBatchShape(const STreeGeometryBatch& a, const STreeGeometryBatch& b)
{
    if (a.Children.size() != b.Children.size() || a.Vertices.size() != b.Vertices.size() ||
        a.Spine.size() != b.Spine.size())
        return false;
    for (size_t i = 0; i < a.Children.size(); ++i)
        if (!SameBatchShape(*a.Children[i], *b.Children[i]))
            return false;
    return true;
}

// The frame's vertices and spines into the batch tree; points, faces and items stay.
void TakeFrameVertices(STreeGeometryBatch& target, const STreeGeometryBatch& frame)
{
    std::copy(frame.Vertices.begin(), frame.Vertices.end(), target.Vertices.begin());
    target.Spine = frame.Spine;
    target.Bounds = frame.Bounds;
    std::copy(std::begin(frame.AbsPosition), std::end(frame.AbsPosition), std::begin(target.AbsPosition));
    std::copy(std::begin(frame.RelPosition), std::end(frame.RelPosition), std::begin(target.RelPosition));
    for (size_t i = 0; i < target.Children.size(); ++i)
        TakeFrameVertices(*target.Children[i], *frame.Children[i]);
}

// Each vertex's motion to the same vertex of the next frame.
void SetGrowthVelocities(STreeGeometryBatch& batch, const STreeGeometryBatch& next)
{
    const int64_t nCount = int64_t(batch.Vertices.size());
#pragma omp parallel for schedule(static) if (nCount > 4096)
    for (int64_t i = 0; i < nCount; ++i)
    {
        STreeGeometryVertex& v = batch.Vertices[size_t(i)];
        const STreeGeometryVertex& n = next.Vertices[size_t(i)];
        for (int c = 0; c < 3; ++c)
            v.GrowthVelocity[c] = (n.Anchor[c] + n.Offset[c]) - (v.Anchor[c] + v.Offset[c]);
    }
    for (size_t i = 0; i < batch.Children.size(); ++i)
        SetGrowthVelocities(*batch.Children[i], *next.Children[i]);
}
} // namespace

int32_t CTreeGeometry::CountAnimationFrames() const
{
    if (ExportSettings.AnimationGrowth && Model != nullptr)
        return int32_t(std::min<uint32_t>(Model->m_sTimelineData.m_uiEndFrame, uint32_t(INT32_MAX)));
    if (ExportSettings.AnimationWind)
        return int32_t(std::min<int64_t>(ExportAnimationFrames(ExportSettings.AnimationFPS, ExportSettings.AnimationLength),
                                         INT32_MAX));
    return 1;
}

void CTreeGeometry::PrepareWindAnimation()
{
    m_nNextFrame = 0;
    m_nBuiltFrame = -1;
    m_pNextGrowthFrame.reset();
    m_nNextGrowthFrame = -1;
    m_sWindMotion = STreeWindMotion();
    m_sPreviousWindMotion = STreeWindMotion();
    if (!ExportSettings.AnimationWind || Model == nullptr || m_pFrameSource != nullptr)
        return;

    // The blocks of the model's wind, filled afresh: the export's wind does not depend on how long the view has
    // been blowing.
    CFan* pFan = Model->m_pFan;
    const int32_t nType = Model->m_sWindConfig.Type;
    const int32_t anTypes[3] = {nType, eWindTypeGames, nType};
    CSplineProperty* pCurve = Model->m_pWindStrengthCurve;
    for (int i = 0; i < 3; ++i)
    {
        SWindConfig& sBlock = WindBlocks[i];
        InitWindConfig(sBlock, anTypes[i]);
        sBlock.State.RandomState = c_uiWindGustSeed;
        if (pFan != nullptr)
            FillWindParameters(*pFan, sBlock);
        if (!ExportSettings.AnimationWindGusting)
            if (SWindCommon* pCommon = sBlock.GetTypeCommon())
                pCommon->GustFrequency = 0.0f;
        // "Current" keeps the wind object's strength, reached at once rather than over the response time.
        float fStrength = sBlock.State.StrengthTarget;
        if (ExportSettings.AnimationWindStrengthFrom == 1)
            fStrength = ExportSettings.AnimationWindStrength;
        else if (ExportSettings.AnimationWindStrengthFrom == 2)
            fStrength = pCurve != nullptr ? pCurve->EvaluateProfile(0.0f) : 0.0f;
        HoldWindStrength(sBlock, fStrength);
    }
    if (!IsUsableRate(ExportSettings.AnimationFPS))
        return;
    const double dRate = std::min(double(ExportSettings.AnimationFPS), c_dMaxWindStepRate);
    m_nWarmUpSteps = int64_t(std::floor(c_dWindWarmUpSeconds * dRate));
    for (int64_t k = 0; k <= m_nWarmUpSteps; ++k)
    {
        if (k == m_nWarmUpSteps)
            m_sPreviousWindMotion = GetTreeWindMotion(WindBlocks[0]);
        for (SWindConfig& sBlock : WindBlocks)
            StepWindSimulation(sBlock, true, float(double(k) / dRate));
    }
    m_sWindMotion = GetTreeWindMotion(WindBlocks[0]);
}

void CTreeGeometry::StepAnimationWind(int32_t nFrame)
{
    if (!IsUsableRate(ExportSettings.AnimationFPS))
        return;
    const double dRate = std::min(double(ExportSettings.AnimationFPS), c_dMaxWindStepRate);
    if (ExportSettings.AnimationWindStrengthFrom == 2 && Model != nullptr && Model->m_pWindStrengthCurve != nullptr)
    {
        // The timeline's strength curve over the length of the animation.
        const double dLength = double(ExportSettings.AnimationLength);
        const double x = dLength > 0.0 ? std::clamp(double(nFrame) / dRate / dLength, 0.0, 1.0) : 0.0;
        const float fStrength = Model->m_pWindStrengthCurve->EvaluateProfile(float(x));
        for (SWindConfig& sBlock : WindBlocks)
            HoldWindStrength(sBlock, fStrength);
    }
    m_sPreviousWindMotion = m_sWindMotion;
    for (SWindConfig& sBlock : WindBlocks)
        StepWindSimulation(sBlock, true, float(double(m_nWarmUpSteps + nFrame) / dRate));
    m_sWindMotion = GetTreeWindMotion(WindBlocks[0]);
}

std::unique_ptr<CTreeGeometry> CTreeGeometry::CollectGrowthFrame(int32_t nFrame)
{
    Model->m_sTimelineData.m_uiCurrentFrame = uint32_t(std::max(nFrame, 0));
    UpdateGrowthFrame(Model->m_sTimelineData);
    Model->ComputeGrowth();
    auto pFrame = std::make_unique<CTreeGeometry>(Model, ExportSettings);
    pFrame->SelectedOnly = SelectedOnly;
    std::copy(std::begin(AOParams), std::end(AOParams), std::begin(pFrame->AOParams));
    Model->BuildGeometry(*pFrame);
    // The frame's materials are this geometry's, settled names and all.
    pFrame->BuildMaterialTable(&Materials);
    pFrame->BuildBatches();
    pFrame->PreProcessBatchGeometryRecursive(pFrame->RootBatch, OxaVec3(0.0f, 0.0f, 0.0f), 0.0f);
    return pFrame;
}

void CTreeGeometry::BuildGrowthFrame(int32_t nFrame)
{
    if (Model == nullptr || !Model->m_sTimelineData.m_bGrowth)
        return;
    std::unique_ptr<CTreeGeometry> pFrame =
        m_nNextGrowthFrame == nFrame && m_pNextGrowthFrame ? std::move(m_pNextGrowthFrame) : CollectGrowthFrame(nFrame);
    m_pNextGrowthFrame = CollectGrowthFrame(nFrame + 1);
    m_nNextGrowthFrame = nFrame + 1;
    // A frame whose batches came out otherwise (a node that appears as the tree grows) keeps the last frame's
    // vertices: the exporters' point counts are those of the first collection.
    if (!SameBatchShape(RootBatch, pFrame->RootBatch))
    {
        if (!m_bGrowthShapeWarned && g_pSysApp != nullptr)
            g_pSysApp->Print("<warning>Growth frame %d has other batches than the exported tree; it repeats the "
                             "frame before it.\n",
                             nFrame);
        m_bGrowthShapeWarned = true;
        return;
    }
    TakeFrameVertices(RootBatch, pFrame->RootBatch);
    for (int i = 0; i < 2; ++i)
        Bounds[i] = pFrame->Bounds[i];
    if (SameBatchShape(RootBatch, m_pNextGrowthFrame->RootBatch))
        SetGrowthVelocities(RootBatch, m_pNextGrowthFrame->RootBatch);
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
    if (!m_pFrameSource)
    {
        if (ExportSettings.AnimationWind && nFrame > 0)
            StepAnimationWind(nFrame);
        if (ExportSettings.AnimationGrowth)
            BuildGrowthFrame(nFrame);
    }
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
    const bool bWindFrame = ExportSettings.AnimationWind && m_nBuiltFrame >= 0 && !vecPositions.empty();
    if (m_pFrameSource)
    {
        if (bWindFrame)
            m_pFrameSource->FillPositions(m_nBuiltFrame, nMode, batch, vecPositions);
        if (pReference)
            *pReference = vecPositions;
        return;
    }
    if (!bWindFrame)
    {
        if (pReference)
            *pReference = vecPositions;
        return;
    }
    const std::vector<int64_t> vecSpineVertices = nMode == 2 ? FindSpineWindVertices(batch) : std::vector<int64_t>();
    if (pReference)
    {
        *pReference = vecPositions;
        DeformWindPositions(m_sPreviousWindMotion, nMode, batch, vecSpineVertices, *pReference);
    }
    DeformWindPositions(m_sWindMotion, nMode, batch, vecSpineVertices, vecPositions);
}

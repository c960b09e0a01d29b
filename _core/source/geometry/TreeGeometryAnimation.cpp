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
// that frame again; its vertices replace the batch tree's, matched by owner, kind and place (the tree, its points
// and faces stay those of the first collection, which exporters hold while they loop over the frames; the places a
// skin has not grown yet sit on its last grown vertex, a node not grown at all at its position), and each vertex's GrowthVelocity is its motion to the next frame,
// whose collection is kept for the next call.
#include "geometry/TreeGeometry.h"

#include "geoexport/ExportSizeGuard.h"
#include "model/GrowthFrame.h"
#include "model/TreeModel.h"
#include "nodes/core/Node.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/ParallelLoop.h"
#include "oxacommon/SplineProperty.h"
#include "wind/Fan.h"
#include "wind/WindSimulation.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <utility>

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
#pragma omp parallel for schedule(static) if (nPoints * int64_t(batch.Vertices.size()) > 65536)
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

// The positions of the batch's points (nMode 1) or spine points (nMode 2) at rest.
void FillRestPositions(int32_t nMode, const STreeGeometryBatch& batch, std::vector<OxaVec3>& vecPositions)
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
}

void DeformWindPositions(const STreeWindMotion& sMotion, int32_t nMode, const STreeGeometryBatch& batch,
                         const std::vector<int64_t>& vecSpineVertices, std::vector<OxaVec3>& vecPositions)
{
    ForEachIndex(int64_t(vecPositions.size()), 4096, [&](int64_t i) {
        int64_t nVertex = -1;
        if (nMode == 1)
            nVertex = int64_t(batch.PointIndices[size_t(i)]);
        else if (size_t(i) < vecSpineVertices.size())
            nVertex = vecSpineVertices[size_t(i)];
        if (nVertex < 0 || size_t(nVertex) >= batch.Vertices.size())
            return;
        SWindPointInput sInput = MakeWindPointInput(batch.Vertices[size_t(nVertex)]);
        if (nMode == 2)
            sInput.Leaf = false;
        OxaVec3& vecPosition = vecPositions[size_t(i)];
        vecPosition = DeformTreeWindPoint(sMotion, vecPosition, sInput.Words, sInput.Leaf, sInput.LeafGroup,
                                          sInput.Normal, sInput.LeafAnchor);
    });
}

// A vertex's place in a growth frame: the vertices an owner contributed of one kind, in batch order.
using SGrowthVertexKey = std::pair<const void*, uint8_t>;

// The vertices of every owner and kind of a batch tree, in batch order.
std::map<SGrowthVertexKey, std::vector<const STreeGeometryVertex*>> IndexGrowthVertices(const STreeGeometryBatch& root)
{
    std::map<SGrowthVertexKey, std::vector<const STreeGeometryVertex*>> mapVertices;
    ForEachTreeGeometryBatch(root, [&](const STreeGeometryBatch& batch) {
        for (const STreeGeometryVertex& v : batch.Vertices)
            mapVertices[{v.Owner, v.GeometryType}].push_back(&v);
    });
    return mapVertices;
}

// Each vertex of the exported tree as the frame has it: the frame's vertex of the same owner, kind and place
// among them, or the owner's last one where the frame has fewer (a branch grows its rings as it grows); an owner
// the frame has none of yet keeps its vertices at its node's position, of no size. In the batch tree's order.
std::vector<STreeGeometryVertex> MapGrowthVertices(const STreeGeometryBatch& root, const STreeGeometryBatch& frame)
{
    const auto mapFrame = IndexGrowthVertices(frame);
    std::map<const void*, OxaVec3> mapNodePositions;
    ForEachTreeGeometryBatch(root, [&](const STreeGeometryBatch& batch) {
        for (const STreeGeometryItem* pItem : batch.Items)
            if (pItem != nullptr && pItem->Owner != nullptr)
                mapNodePositions.emplace(pItem->Owner, pItem->Owner->GetPosition());
    });
    std::map<SGrowthVertexKey, size_t> mapNext;
    std::vector<STreeGeometryVertex> vecResult;
    ForEachTreeGeometryBatch(root, [&](const STreeGeometryBatch& batch) {
        for (const STreeGeometryVertex& v : batch.Vertices)
        {
            const SGrowthVertexKey key{v.Owner, v.GeometryType};
            const size_t nPlace = mapNext[key]++;
            const auto itFrame = mapFrame.find(key);
            if (itFrame != mapFrame.end() && !itFrame->second.empty())
            {
                // A skin grows rings as it grows: the places it has no vertex for yet sit on its last one.
                const std::vector<const STreeGeometryVertex*>& vecGrown = itFrame->second;
                vecResult.push_back(*vecGrown[std::min(nPlace, vecGrown.size() - 1)]);
                continue;
            }
            STreeGeometryVertex sCollapsed = v;
            const auto itNode = mapNodePositions.find(v.Owner);
            const OxaVec3 vecAt = itNode != mapNodePositions.end() ? itNode->second
                                                                   : OxaVec3(v.Anchor[0], v.Anchor[1], v.Anchor[2]);
            StoreTreeGeometryVec3(sCollapsed.Anchor, vecAt);
            StoreTreeGeometryVec3(sCollapsed.Offset, OxaVec3(0.0f, 0.0f, 0.0f));
            StoreTreeGeometryVec3(sCollapsed.LodOffset, OxaVec3(0.0f, 0.0f, 0.0f));
            vecResult.push_back(sCollapsed);
        }
    });
    return vecResult;
}

} // namespace

STreeGeometryGrowthFrame::STreeGeometryGrowthFrame() = default;
STreeGeometryGrowthFrame::~STreeGeometryGrowthFrame() = default;

namespace
{
// The frame's vertices into the batch tree, with their motion to the next frame's; the spine of a batch whose
// owner's batch in the frame has as many points; each batch's bounds. Points, faces and items stay.
void TakeGrowthFrame(STreeGeometryBatch& root, const STreeGeometryGrowthFrame& sFrame,
                     const STreeGeometryGrowthFrame& sNext)
{
    size_t nAt = 0;
    std::function<void(STreeGeometryBatch&)> take = [&](STreeGeometryBatch& batch) {
        for (STreeGeometryVertex& v : batch.Vertices)
        {
            if (nAt >= sFrame.Vertices.size())
                return;
            v = sFrame.Vertices[nAt];
            const bool bNext = nAt < sNext.Vertices.size();
            for (int c = 0; c < 3; ++c)
                v.GrowthVelocity[c] =
                    bNext ? (sNext.Vertices[nAt].Anchor[c] + sNext.Vertices[nAt].Offset[c]) - (v.Anchor[c] + v.Offset[c])
                          : 0.0f;
            ++nAt;
        }
        const auto itSpine = batch.Owner != nullptr ? sFrame.Spines.find(batch.Owner) : sFrame.Spines.end();
        if (itSpine != sFrame.Spines.end() && itSpine->second.size() == batch.Spine.size())
            batch.Spine = itSpine->second;
        batch.Bounds = BoundTreeGeometryVertices(batch.Vertices.data(), batch.Vertices.size());
        for (const auto& pChild : batch.Children)
            take(*pChild);
    };
    take(root);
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
    m_mapSpineWindVertices.clear();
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

std::unique_ptr<STreeGeometryGrowthFrame> CTreeGeometry::CollectGrowthFrame(int32_t nFrame)
{
    Model->m_sTimelineData.m_uiCurrentFrame = uint32_t(std::max(nFrame, 0));
    UpdateGrowthFrame(Model->m_sTimelineData);
    Model->ComputeGrowth();
    CTreeGeometry frame(Model, ExportSettings);
    frame.SelectedOnly = SelectedOnly;
    std::copy(std::begin(AOParams), std::end(AOParams), std::begin(frame.AOParams));
    Model->BuildGeometry(frame);
    // Only the frame's vertices are taken: its materials are the library's, as the first collection's were.
    frame.BuildMaterialTable();
    frame.BuildBatches();
    frame.PreProcessBatchGeometryRecursive(frame.RootBatch, OxaVec3(0.0f, 0.0f, 0.0f), 0.0f);
    // Mapped while the model stands at this frame: a node not grown yet sits where the node is now.
    auto pFrame = std::make_unique<STreeGeometryGrowthFrame>();
    pFrame->Vertices = MapGrowthVertices(RootBatch, frame.RootBatch);
    ForEachTreeGeometryBatch(frame.RootBatch, [&](const STreeGeometryBatch& batch) {
        if (batch.Owner != nullptr)
            pFrame->Spines.emplace(batch.Owner, batch.Spine);
    });
    for (int i = 0; i < 2; ++i)
        pFrame->Bounds[i] = frame.Bounds[i];
    return pFrame;
}

void CTreeGeometry::BuildGrowthFrame(int32_t nFrame)
{
    if (Model == nullptr || !Model->m_sTimelineData.m_bGrowth)
        return;
    std::unique_ptr<STreeGeometryGrowthFrame> pFrame =
        m_nNextGrowthFrame == nFrame && m_pNextGrowthFrame ? std::move(m_pNextGrowthFrame) : CollectGrowthFrame(nFrame);
    m_pNextGrowthFrame = CollectGrowthFrame(nFrame + 1);
    m_nNextGrowthFrame = nFrame + 1;
    TakeGrowthFrame(RootBatch, *pFrame, *m_pNextGrowthFrame);
    for (int i = 0; i < 2; ++i)
        Bounds[i] = pFrame->Bounds[i];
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
    FillRestPositions(nMode, batch, vecPositions);
    const bool bWindFrame = ExportSettings.AnimationWind && m_nBuiltFrame >= 0 && !vecPositions.empty();
    if (m_pFrameSource)
    {
        // The reference of a scripted frame is the frame before it, as the wind's is its step before; frame 0
        // has none and moves nowhere.
        if (pReference)
        {
            *pReference = vecPositions;
            if (bWindFrame && m_nBuiltFrame > 0)
                m_pFrameSource->FillPositions(m_nBuiltFrame - 1, nMode, batch, *pReference);
        }
        if (bWindFrame)
            m_pFrameSource->FillPositions(m_nBuiltFrame, nMode, batch, vecPositions);
        if (pReference && !(bWindFrame && m_nBuiltFrame > 0))
            *pReference = vecPositions;
        return;
    }
    if (!bWindFrame)
    {
        if (pReference)
            *pReference = vecPositions;
        return;
    }
    std::vector<int64_t> vecFound;
    const std::vector<int64_t>* pSpineVertices = &vecFound;
    if (nMode == 2)
    {
        // Growth moves the vertices from frame to frame, so a spine point's nearest vertex may change.
        if (ExportSettings.AnimationGrowth)
            vecFound = FindSpineWindVertices(batch);
        else
            pSpineVertices = &FindCachedSpineWindVertices(batch);
    }
    const std::vector<int64_t>& vecSpineVertices = *pSpineVertices;
    if (pReference)
    {
        *pReference = vecPositions;
        DeformWindPositions(m_sPreviousWindMotion, nMode, batch, vecSpineVertices, *pReference);
    }
    DeformWindPositions(m_sWindMotion, nMode, batch, vecSpineVertices, vecPositions);
}

const std::vector<int64_t>& CTreeGeometry::FindCachedSpineWindVertices(const STreeGeometryBatch& batch)
{
    auto it = m_mapSpineWindVertices.find(&batch);
    if (it == m_mapSpineWindVertices.end())
        it = m_mapSpineWindVertices.emplace(&batch, FindSpineWindVertices(batch)).first;
    return it->second;
}

bool CTreeGeometry::HasWindOnlyFrames() const
{
    return ExportSettings.AnimationWind && !ExportSettings.AnimationGrowth && m_pFrameSource == nullptr;
}

std::vector<STreeWindMotion> CTreeGeometry::CollectWindMotions()
{
    std::vector<STreeWindMotion> vecMotions;
    PrepareWindAnimation();
    while (BuildGeometry())
        vecMotions.push_back(m_sWindMotion);
    return vecMotions;
}

void CTreeGeometry::ComputeWindFrames(const STreeWindMotion* pMotions, int32_t nFrames, const STreeGeometryBatch& batch,
                                      bool bSpine, std::vector<std::vector<OxaVec3>>& vecPoints,
                                      std::vector<std::vector<OxaVec3>>& vecSpines,
                                      const std::function<void(int32_t)>& fnFrameDone)
{
    const int64_t nCount = std::max<int64_t>(nFrames, 0);
    vecPoints.resize(size_t(nCount));
    vecSpines.resize(bSpine ? size_t(nCount) : 0);
    const std::vector<int64_t> vecNoSpine;
    const std::vector<int64_t>& vecSpineVertices = bSpine ? FindCachedSpineWindVertices(batch) : vecNoSpine;
    // Waking the threads costs more than a small batch's frames take on one.
    const int64_t nWork = nCount * int64_t(batch.PointIndices.size() + (bSpine ? batch.Spine.size() : 0));
#pragma omp parallel for schedule(dynamic) if (nCount > 1 && nWork > c_nWindFramesParallelWork)
    for (int64_t f = 0; f < nCount; ++f)
    {
        FillRestPositions(1, batch, vecPoints[size_t(f)]);
        DeformWindPositions(pMotions[f], 1, batch, vecNoSpine, vecPoints[size_t(f)]);
        if (bSpine)
        {
            FillRestPositions(2, batch, vecSpines[size_t(f)]);
            DeformWindPositions(pMotions[f], 2, batch, vecSpineVertices, vecSpines[size_t(f)]);
        }
        if (fnFrameDone)
            fnFrameDone(int32_t(f));
    }
}

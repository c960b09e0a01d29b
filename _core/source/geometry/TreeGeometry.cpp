#include "geometry/TreeGeometry.h"

#include "generators/Generator.h"
#include "geometry/HeldAtlasImages.h"
#include "model/Bone.h"
#include "model/TreeModel.h"
#include "nodes/core/Node.h"
#include "nodes/core/Skin.h"
#include "oxacommon/ParallelLoop.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <iterator>
#include <omp.h>
#include <utility>
#include <vector>

namespace
{
struct STreeGeometryUnit
{
        const char* szName;
        double fMetres;
        float fSixFeet; // the height of a six-foot figure in this unit
};

// Numbered from 1 as the "convert to unit" choice.
const STreeGeometryUnit c_asTreeGeometryUnits[] = {
    {"Kilometer", 1000.0, 0.0018288f}, {"Meter", 1.0, 1.8288f},   {"Centimeter", 0.01, 182.88f},
    {"Mile", 1609.344, 0.00113636f},   {"Yard", 0.9144, 2.0f},     {"Foot", 0.3048, 6.0f},
    {"Inch", 0.0254, 72.0f},
};
constexpr int32_t c_nTreeGeometryUnitCount = int32_t(std::size(c_asTreeGeometryUnits));

// The unit conversion ratio of the settings: metres per scene unit over metres per target unit; 1 without a
// target unit. A scene unit that is no unit counts as "Foot", the scene's default.
double TreeGeometryUnitRatio(const SExportSettings& sSettings)
{
    const char* szTarget = GetExportUnitName(sSettings.TransformConvertUnit);
    if (szTarget == nullptr)
        return 1.0;
    double fSceneMetres = GetExportUnitMetres(sSettings.SceneUnit);
    if (fSceneMetres <= 0.0)
        fSceneMetres = GetExportUnitMetres("Foot");
    return fSceneMetres / GetExportUnitMetres(szTarget);
}

// With ambient occlusion parameters that change nothing, the vertices are not touched at all: the remap's
// arithmetic would otherwise round some values by one unit in the last place.
bool AreIdentityAOParams(const float* pParams)
{
    static const float s_afIdentity[8] = {0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f};
    return std::equal(pParams, pParams + 8, s_afIdentity);
}
} // namespace

const char* GetExportUnitName(int32_t nUnit)
{
    if (nUnit < 1 || nUnit > c_nTreeGeometryUnitCount)
        return nullptr;
    return c_asTreeGeometryUnits[nUnit - 1].szName;
}

double GetExportUnitMetres(const std::string& strUnit)
{
    for (const STreeGeometryUnit& sUnit : c_asTreeGeometryUnits)
        if (strUnit == sUnit.szName)
            return sUnit.fMetres;
    return 0.0;
}

int32_t GetExportUnitIndex(int32_t nConvertUnit, float fSizeIndicator)
{
    if (nConvertUnit != 0)
        return nConvertUnit > 0 ? nConvertUnit - 1 : -1; // a negative setting is outside the table, never an overflow
    constexpr int32_t c_nFoot = 5;
    const float fKilometre = std::fabs(c_asTreeGeometryUnits[0].fSixFeet - fSizeIndicator);
    int32_t nBest = fKilometre < std::numeric_limits<float>::max() ? 0 : c_nFoot;
    float fBest = std::fabs(c_asTreeGeometryUnits[nBest].fSixFeet - fSizeIndicator);
    for (int32_t i = 1; i < c_nTreeGeometryUnitCount; ++i)
    {
        const float fDistance = std::fabs(c_asTreeGeometryUnits[i].fSixFeet - fSizeIndicator);
        if (fDistance < fBest)
        {
            nBest = i;
            fBest = fDistance;
        }
    }
    return nBest;
}

float GetExportUnitMetresAt(int32_t nIndex)
{
    if (nIndex < 0 || nIndex >= c_nTreeGeometryUnitCount)
        return 0.3048f;
    return float(c_asTreeGeometryUnits[nIndex].fMetres);
}

const char* GetTreeGeometryKindName(int32_t nKind)
{
    static const char* const s_aszTreeGeometryKindNames[eTreeGeometryKindCount] = {
        "Branches", "SubDivBranches", "Caps", "Fronds", "Leaves", "CameraFacingLeaves", "Meshes"};
    if (nKind < 0 || nKind >= eTreeGeometryKindCount)
        return "";
    return s_aszTreeGeometryKindNames[nKind];
}

int32_t STreeGeometryItem::GetIndexCount() const
{
    if (Skin == nullptr)
        return 0;
    const int64_t nStart = IndexStart < 0 ? 0 : IndexStart;
    const int64_t nEnd = IndexEnd < 0 ? int64_t(Skin->m_uiNumIndices) : IndexEnd;
    return nEnd > nStart ? int32_t(std::min<int64_t>(nEnd - nStart, INT32_MAX)) : 0;
}

CTreeGeometry::CTreeGeometry(CTreeModel* pModel, const SExportSettings& sSettings)
    : Model(pModel), ExportSettings(sSettings), SelectedOnly(sSettings.GroupingOnlySelected)
{
    const float fScale = float(double(sSettings.TransformScale) * TreeGeometryUnitRatio(sSettings));
    ExportSettings.TransformScale = fScale;
    for (int nRow = 0; nRow < 3; ++nRow)
        AxisMatrix[nRow][nRow] = fScale;
    // The axis options act on the output axes, that is on the matrix's columns: the swap first, then the flips.
    if (sSettings.TransformSwapYZ)
        for (auto& afRow : AxisMatrix)
            std::swap(afRow[1], afRow[2]);
    const bool abFlips[3] = {sSettings.TransformFlipX, sSettings.TransformFlipY, sSettings.TransformFlipZ};
    for (int nColumn = 0; nColumn < 3; ++nColumn)
        if (abFlips[nColumn])
            for (auto& afRow : AxisMatrix)
                afRow[nColumn] = -afRow[nColumn];

    // Without a model (tools that collect loose items) there is no wind to animate.
    const int32_t nWindType = pModel != nullptr ? pModel->m_sWindConfig.Type : int32_t(eWindTypeNone);
    InitWindConfig(WindBlocks[0], nWindType);
    InitWindConfig(WindBlocks[1], eWindTypeGames);
    InitWindConfig(WindBlocks[2], nWindType);
    FrameCount = CountAnimationFrames();
}

CTreeGeometry::~CTreeGeometry() = default;

void CTreeGeometry::AddSkinItem(const STreeGeometryItem& sItem)
{
    if (sItem.GetIndexCount() < 3)
        return;
    // Held through pointers: batches and exporters keep the items' addresses while more are added.
    auto pItem = std::make_unique<STreeGeometryItem>(sItem);
    pItem->Lod = CurrentLod;
    Items.push_back(std::move(pItem));
}

void CTreeGeometry::DeferVertexWork(std::function<void()> fnWork)
{
    m_vecDeferredWork.push_back(std::move(fnWork));
}

void CTreeGeometry::RunDeferredVertexWork()
{
    const int64_t nTasks = int64_t(m_vecDeferredWork.size());
#pragma omp parallel for schedule(dynamic, 16) if (nTasks > 16)
    for (int64_t i = 0; i < nTasks; ++i)
        m_vecDeferredWork[size_t(i)]();
    m_vecDeferredWork.clear();
}

void CTreeGeometry::RegisterSpine(const SBone& sBone, CNode* pNode)
{
    // Every level-of-detail pass registers the same bones again: the record is refreshed, and child IDs
    // already listed are not repeated.
    STreeGeometrySpine& sSpine = Spines[sBone.m_nID];
    sSpine.ID = sBone.m_nID;
    sSpine.ParentID = sBone.m_nParentID;
    sSpine.Owner = pNode;
    StoreTreeGeometryVec3(sSpine.Start, sBone.m_vecStart);
    StoreTreeGeometryVec3(sSpine.End, sBone.m_vecEnd);
    sSpine.Radius = sBone.m_fRadius;
    sSpine.Mass = sBone.m_fWeight;
    for (const SBone* pChild : sBone.m_vecChildren)
    {
        if (pChild == nullptr)
            continue;
        auto& vecChildren = sSpine.Children;
        if (std::find(vecChildren.begin(), vecChildren.end(), pChild->m_nID) == vecChildren.end())
            vecChildren.push_back(pChild->m_nID);
    }
}

bool CTreeGeometry::IncludesNode(const CNode* pNode) const
{
    if (!SelectedOnly)
        return true;
    if (pNode == nullptr)
        return false;
    if (pNode->IsSelected())
        return true;
    const CGenerator* pGenerator = pNode->GetGenerator();
    return pGenerator != nullptr && pGenerator->IsSelected();
}

STreeGeometryBatch& STreeGeometryBatch::AddChild(const std::string& strName, int32_t nTypeCode)
{
    auto pChild = std::make_unique<STreeGeometryBatch>();
    pChild->Name = strName;
    pChild->TypeCode = nTypeCode;
    Children.push_back(std::move(pChild));
    return *Children.back();
}

namespace
{
int32_t CountTreeGeometryBatches(const STreeGeometryBatch& batch)
{
    int32_t nCount = 1;
    for (const auto& pChild : batch.Children)
        nCount += CountTreeGeometryBatches(*pChild);
    return nCount;
}
} // namespace

void CTreeGeometry::CountBatches()
{
    BatchCount = CountTreeGeometryBatches(RootBatch);
}

void MergeTreeGeometryBounds(OxaBox& box, const OxaBox& other)
{
    box.m_vecMin = OxaVec3(std::min(box.m_vecMin.x, other.m_vecMin.x), std::min(box.m_vecMin.y, other.m_vecMin.y),
                           std::min(box.m_vecMin.z, other.m_vecMin.z));
    box.m_vecMax = OxaVec3(std::max(box.m_vecMax.x, other.m_vecMax.x), std::max(box.m_vecMax.y, other.m_vecMax.y),
                           std::max(box.m_vecMax.z, other.m_vecMax.z));
}

OxaBox BoundTreeGeometryVertices(const STreeGeometryVertex* pVertices, size_t nCount)
{
    const int64_t nBlocks = std::max<int64_t>(1, int64_t((nCount + c_nTreeGeometryVertexBlock - 1) / c_nTreeGeometryVertexBlock));
    std::vector<OxaBox> vecBlocks(static_cast<size_t>(nBlocks));
    // One block (every small batch, side by side with the others) stays out of a parallel region: a region that
    // runs on one thread still costs a team and a wake-up.
    ForEachIndex(nBlocks, 1, [&](int64_t b) {
        OxaBox& box = vecBlocks[size_t(b)];
        const size_t nEnd = std::min(nCount, size_t(b + 1) * c_nTreeGeometryVertexBlock);
        for (size_t n = size_t(b) * c_nTreeGeometryVertexBlock; n < nEnd; ++n)
        {
            const STreeGeometryVertex& v = pVertices[n];
            box.ExpandToInclude(OxaVec3(v.Anchor[0] + v.Offset[0], v.Anchor[1] + v.Offset[1], v.Anchor[2] + v.Offset[2]));
        }
    });
    OxaBox box;
    for (const OxaBox& block : vecBlocks)
        MergeTreeGeometryBounds(box, block);
    return box;
}

void ForEachTreeGeometryBatch(const STreeGeometryBatch& batch, const std::function<void(const STreeGeometryBatch&)>& fn)
{
    fn(batch);
    for (const auto& pChild : batch.Children)
        if (pChild)
            ForEachTreeGeometryBatch(*pChild, fn);
}

namespace
{
// A batch's bounds, then its vertices' ambient occlusion remapped by the parameters (unless they leave it as it
// is): what the batch's own vertices give, whichever thread works it out.
void PreProcessBatchVertices(STreeGeometryBatch& batch, const float (&afAO)[8])
{
    batch.Bounds = BoundTreeGeometryVertices(batch.Vertices.data(), batch.Vertices.size());
    if (AreIdentityAOParams(afAO))
        return;
    const float* p = afAO;
    const int64_t nVertices = int64_t(batch.Vertices.size());
    ForEachIndex(nVertices, int64_t(c_nTreeGeometryVertexBlock), [&](int64_t n) {
        STreeGeometryVertex& sVertex = batch.Vertices[size_t(n)];
        const float fAO = std::min(std::max((sVertex.AO - 0.5f) * p[1] + 0.5f + p[0], p[2]), p[3]);
        if (p[7] > 0.0f)
        {
            const float fZ = sVertex.Anchor[2] + sVertex.Offset[2];
            const float fT = std::clamp((fZ - p[5] - p[6]) / p[7], 0.0f, 1.0f);
            sVertex.AO = fAO * (p[4] + (1.0f - p[4]) * fT);
        }
        else
        {
            sVertex.AO = fAO;
        }
    });
}
} // namespace

void CTreeGeometry::PreProcessBatchGeometryRecursive(STreeGeometryBatch& batch, const OxaVec3& vecParentAnchor,
                                                     float /*fParentValue*/)
{
    // Ids and relative positions in walk order, on this thread. Batches keep their vertices in model space; a
    // batch's origin is the one BuildBatches gave it (a node batch's node position, else the model's origin), and
    // its relative position the offset from its parent's.
    std::vector<STreeGeometryBatch*> vecSmall, vecLarge;
    const std::function<void(STreeGeometryBatch&, const OxaVec3&)> number = [&](STreeGeometryBatch& b,
                                                                                 const OxaVec3& vecParent) {
        b.ID = BatchCount++;
        const float afParentAnchor[3] = {vecParent.x, vecParent.y, vecParent.z};
        for (int i = 0; i < 3; ++i)
            b.RelPosition[i] = b.AbsPosition[i] - afParentAnchor[i];
        (b.Vertices.size() > c_nTreeGeometryVertexBlock ? vecLarge : vecSmall).push_back(&b);
        const OxaVec3 vecAnchor(b.AbsPosition[0], b.AbsPosition[1], b.AbsPosition[2]);
        for (const auto& pChild : b.Children)
            number(*pChild, vecAnchor);
    };
    number(batch, vecParentAnchor);
    // Each batch's vertices on their own: the small batches side by side, the large ones each on all threads.
    const int64_t nSmall = int64_t(vecSmall.size());
#pragma omp parallel for schedule(dynamic) if (nSmall > 1)
    for (int64_t b = 0; b < nSmall; ++b)
        PreProcessBatchVertices(*vecSmall[size_t(b)], AOParams);
    for (STreeGeometryBatch* pBatch : vecLarge)
        PreProcessBatchVertices(*pBatch, AOParams);
}

void CTreeGeometry::PackGameVertexColors(STreeGeometryBatch& batch)
{
    // Each channel of the written colour carries the source the export settings chose for it; every source is
    // read before any channel is replaced, so a channel may carry another one's value. A code outside 0 to 9
    // (an options file read without its limits) carries the tree's own value of that channel.
    const int32_t anCodes[4] = {ExportSettings.VertexColorRed, ExportSettings.VertexColorGreen,
                                ExportSettings.VertexColorBlue, ExportSettings.VertexColorAlpha};
    constexpr int32_t c_anOwnCodes[4] = {2, 3, 4, 5};
    const std::function<void(STreeGeometryBatch&)> pack = [&](STreeGeometryBatch& b) {
        for (STreeGeometryVertex& v : b.Vertices)
        {
            const float afSources[10] = {
                0.0f,    1.0f, v.VertexColor[0],        v.VertexColor[1],        v.VertexColor[2],
                v.Blend, v.AO, v.VertexColor[0] * v.AO, v.VertexColor[1] * v.AO, v.VertexColor[2] * v.AO};
            for (int c = 0; c < 4; ++c)
            {
                const int32_t nCode = anCodes[c] >= 0 && anCodes[c] <= 9 ? anCodes[c] : c_anOwnCodes[c];
                v.VertexColor[c] = afSources[nCode];
            }
        }
        for (const auto& pChild : b.Children)
            pack(*pChild);
    };
    pack(batch);
}

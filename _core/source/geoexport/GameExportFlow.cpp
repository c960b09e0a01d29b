/*
 * Prepares a tree geometry for the game exporters and collects what their writers need from it and
 * from the model. PrepareGameLevels changes the geometry in place: it appends the billboard level,
 * trims the levels and recounts the batches, in that order. The remaining functions only read
 * their inputs and return boxes, bones, settings or a filled wind block. Long steps ask a cancel
 * poll, and CGameExportCancel latches its answer so that later steps see the same result.
 */
#include "geoexport/GameExportFlow.h"

#include "geoexport/ExportFileNames.h"
#include "geometry/TreeGeometry.h"
#include "model/TreeModel.h"
#include "nodes/StartNode/StartNode.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "render/Light.h"
#include "wind/WindConfig.h"

#include <algorithm>
#include <numeric>

// The latch is tested first, so after one yes the application is not asked again. Without an
// application the answer stays no.
bool CGameExportCancel::Poll()
{
    if (!m_bCancelled && g_pSysApp != nullptr && g_pSysApp->CheckExportCancel())
        m_bCancelled = true;
    return m_bCancelled;
}

bool FailMissingGameGeometry(const std::string& strFilename)
{
    g_pSysApp->Print("<error>No export geometry: nothing was written to [%s].\n", strFilename.c_str());
    return false;
}

std::string GetGameExportBaseName(const std::string& strFilename)
{
    return GetExportFileStem(GetExportBaseName(strFilename));
}

bool AddGameBillboardLevel(CTreeGeometry& geometry, const std::string& strFilename)
{
    const int32_t nGrouping = geometry.ExportSettings.GroupingLod;
    if (nGrouping != 2 && nGrouping != 3)
        return true;
    // Without a way to draw (batch work without an OpenGL driver, already noted once) the levels are written
    // without the billboard; a billboard-only file has nothing to hold and still fails below.
    if (nGrouping == 2 && geometry.HasTexturePacker() && !geometry.CanRender())
        return true;
    std::vector<int32_t> vecChannels(12);
    std::iota(vecChannels.begin(), vecChannels.end(), 0);
    if (geometry.AddBillboardLod(GetGameExportBaseName(strFilename), vecChannels))
        return true;
    if (g_pSysApp != nullptr)
        g_pSysApp->Print("<error>No billboard level could be made: nothing was written to [%s].\n",
                         strFilename.c_str());
    return false;
}

void TrimGameLevels(CTreeGeometry& geometry, int32_t nGroupingLod)
{
    auto& vecLevels = geometry.RootBatch.Children;
    // Besides having nothing to trim, an empty list must not reach the iterator arithmetic below,
    // where begin() + 1 and end() - 1 would leave the range.
    if (vecLevels.size() <= 1)
        return;
    // With four levels, choice 0 drops levels 1 to 3 and choice 3 drops levels 0 to 2. Choice 3
    // relies on the billboard being the last level, so it has to be appended before this runs.
    if (nGroupingLod == 0)
        vecLevels.erase(vecLevels.begin() + 1, vecLevels.end());
    else if (nGroupingLod == 3)
        vecLevels.erase(vecLevels.begin(), vecLevels.end() - 1);
}

// A false result does not undo anything: after a cancel the geometry already has its levels
// appended and trimmed.
bool PrepareGameLevels(CTreeGeometry& geometry, const std::string& strFilename, CGameExportCancel& cCancel)
{
    if (!AddGameBillboardLevel(geometry, strFilename))
        return false;
    TrimGameLevels(geometry, geometry.ExportSettings.GroupingLod);
    // Has to follow the trim, which may just have removed batches.
    geometry.CountBatches();
    return !cCancel.Poll();
}

namespace
{
// Visits a batch before its children and grows one shared box throughout the recursion.
void AccumulateBatchBounds(const STreeGeometryBatch& batch, const GameExportCancelPoll& fnCancel, OxaBox& box)
{
    // A batch without vertices adds no box of its own, but its children are still visited.
    if (!batch.Vertices.empty())
        box.ExpandToInclude(batch.Bounds);
    for (const auto& pChild : batch.Children)
    {
        // This leaves only the current depth; each caller polls again before its next child, so a
        // latched yes unwinds the whole walk. The box then covers only the batches seen so far,
        // and the caller has to check for the cancel before using it.
        if (fnCancel && fnCancel())
            return;
        if (pChild != nullptr)
            AccumulateBatchBounds(*pChild, fnCancel, box);
    }
}
} // namespace

OxaBox AccumulateBounds(const STreeGeometryBatch& batch, const GameExportCancelPoll& fnCancel)
{
    OxaBox box;
    AccumulateBatchBounds(batch, fnCancel, box);
    return box;
}

// All eight corners are needed because a rotation can move the extremes to other corners. Turned
// by 45 degrees in its plane, a unit square's corners (0, 0) and (1, 1) land on one axis and would
// give a box without width; the other two corners give it about 0.71 to each side.
OxaBox TransformGameBox(const OxaBox& box, const float (&afMatrix)[3][3])
{
    // Transforming the corners of an invalid box could produce one that looks filled.
    if (!box.IsValid())
        return box;
    OxaBox boxOut;
    for (int nCorner = 0; nCorner < 8; ++nCorner)
    {
        const OxaVec3 vecCorner = box.GetCorner(nCorner);
        const float afCorner[3] = {vecCorner.x, vecCorner.y, vecCorner.z};
        float afOut[3];
        TransformGamePoint(afMatrix, afCorner, afOut);
        boxOut.ExpandToInclude(OxaVec3(afOut[0], afOut[1], afOut[2]));
    }
    return boxOut;
}

std::string StripLeadingUnderscores(const std::string& strText)
{
    // "__ab_c" becomes "ab_c". A text of underscores alone finds nothing and gives an empty
    // string; passing npos on to substr would throw.
    const size_t nFirst = strText.find_first_not_of('_');
    return nFirst == std::string::npos ? std::string() : strText.substr(nFirst);
}

const std::map<std::string, std::string>& GetGameTreeInfo(const CTreeModel* pModel)
{
    // Static, because the function returns a reference that must outlive the call. With a model
    // the reference points into its root node and is valid only as long as that node.
    static const std::map<std::string, std::string> s_mapNone;
    if (pModel == nullptr || pModel->m_pRootNode == nullptr)
        return s_mapNone;
    return pModel->m_pRootNode->m_mapTreeInfo;
}

const SWindConfig& GetGameWindConfig(const CTreeModel* pModel)
{
    static const SWindConfig s_sDefault;
    return pModel != nullptr ? pModel->m_sWindConfig : s_sDefault;
}

// False also stands for a missing model, light or property. The property is looked up by its text
// path, so a renamed one would quietly read as false.
bool GetGameFlipBacksideNormals(CTreeModel* pModel)
{
    if (pModel == nullptr || pModel->m_pLight == nullptr)
        return false;
    OxaProperty* pFlip = pModel->m_pLight->FindProperty("Rendering:Flip backside normals");
    return pFlip != nullptr && pFlip->GetClampedBool();
}

std::vector<GrovanithDataBuffer::SharedRecords::SBone> ListGameBones(const CTreeGeometry& geometry)
{
    std::vector<GrovanithDataBuffer::SharedRecords::SBone> vecBones;
    vecBones.reserve(geometry.Spines.size());
    for (const auto& [nId, sSpine] : geometry.Spines)
    {
        GrovanithDataBuffer::SharedRecords::SBone& sBone = vecBones.emplace_back();
        // A negative ID wraps around: -1 becomes 4294967295. The sort below compares these
        // unsigned values, so the IDs 3, -1, 1 come out as 1, 3, 4294967295.
        sBone.m_uiId = uint32_t(nId);
        sBone.m_uiParentId = uint32_t(sSpine.ParentID);
        for (int i = 0; i < 3; ++i)
        {
            sBone.m_vecStart[i] = sSpine.Start[i];
            sBone.m_vecEnd[i] = sSpine.End[i];
        }
        sBone.m_fRadius = sSpine.Radius;
    }
    // The files list bones by their ID as an unsigned number.
    std::stable_sort(vecBones.begin(), vecBones.end(),
                     [](const auto& a, const auto& b) { return a.m_uiId < b.m_uiId; });
    return vecBones;
}

uint32_t GetLegacyWindPresetCode(int32_t nWindType)
{
    switch (nWindType)
    {
        case eWindTypeLegacyBest: return 4;
        case eWindTypeLegacyBetter: return 3;
        case eWindTypeLegacyFast: return 2;
        case eWindTypeLegacyFastest: return 1;
        case eWindTypeLegacyPalm: return 5;
        // Other wind types only get code 0; FillLegacyWind still copies the rest of the legacy
        // values for them.
        default: return 0;
    }
}

namespace
{
// References to arrays of ten let the compiler refuse a curve of another length. The factor
// converts curves that hold lengths: with 0.01 a sample of 250 becomes 2.5. At exactly 1 the
// samples are copied without any arithmetic.
void CopyLegacyCurve(float (&afTarget)[10], const float (&afSource)[10], float fFactor = 1.0f)
{
    for (int i = 0; i < 10; ++i)
        afTarget[i] = fFactor == 1.0f ? afSource[i] : afSource[i] * fFactor;
}
} // namespace

void FillLegacyWind(GrovanithDataBuffer::GameEngine8::SLegacyWind& sBlock, const SWindConfig& sWind,
                    float fExportScale, const float (&afMatrix)[3][3])
{
    const SWindLegacyParams& sLegacy = sWind.Legacy;
    const float fS = fExportScale;
    // Clears what an earlier export may have left in the block.
    sBlock = {};
    sBlock.m_uiPreset = GetLegacyWindPresetCode(sWind.Type);
    sBlock.m_fStrengthResponse = sLegacy.Common.StrengthResponse;
    sBlock.m_fDirectionResponse = sLegacy.Common.DirectionResponse;
    sBlock.m_fAnchorOffset = sLegacy.AnchorOffset;
    sBlock.m_fAnchorDistanceScale = sLegacy.AnchorDistanceScale;
    sBlock.m_fGustFrequency = sLegacy.Common.GustFrequency;
    sBlock.m_fGustStrengthMin = sLegacy.Common.GustStrengthMin;
    sBlock.m_fGustStrengthMax = sLegacy.Common.GustStrengthMax;
    sBlock.m_fGustDurationMin = sLegacy.Common.GustDurationMin;
    sBlock.m_fGustDurationMax = sLegacy.Common.GustDurationMax;
    sBlock.m_fGustRiseScalar = sLegacy.Common.GustRiseScalar;
    sBlock.m_fGustFallScalar = sLegacy.Common.GustFallScalar;
    // The position in this list is the row in the file: 0 is global, 3 the ripple of leaf group 1,
    // 9 the frond ripple. Reordering it would assign curves to the wrong part without any compile
    // error.
    const float(*apOscillation[10])[10] = {&sLegacy.Osc_Global,        &sLegacy.Osc_Branch_1,      &sLegacy.Osc_Branch_2,
                                           &sLegacy.Osc_Leaf_1_Ripple, &sLegacy.Osc_Leaf_1_Tumble, &sLegacy.Osc_Leaf_1_Twitch,
                                           &sLegacy.Osc_Leaf_2_Ripple, &sLegacy.Osc_Leaf_2_Tumble, &sLegacy.Osc_Leaf_2_Twitch,
                                           &sLegacy.Osc_Frond_Ripple};
    for (int i = 0; i < 10; ++i)
        CopyLegacyCurve(sBlock.m_aafOscillation[i], *apOscillation[i]);
    // Heights and distances take the export scale; exponents, adherence and whip curves do not
    // depend on the unit and are copied as they are.
    sBlock.m_fGlobalHeight = sLegacy.GlobalHeight * fS;
    sBlock.m_fGlobalHeightExponent = sLegacy.GlobalHeightExponent;
    CopyLegacyCurve(sBlock.m_afGlobalDistance, sLegacy.GlobalDistance, fS);
    CopyLegacyCurve(sBlock.m_afGlobalDirectionAdherence, sLegacy.GlobalDirectionAdherence);
    for (int nLevel = 0; nLevel < 2; ++nLevel)
    {
        const SWindLegacyBranch& sFrom = sLegacy.Branches[nLevel];
        GrovanithDataBuffer::GameEngine8::SLegacyWindBranch& sTo = sBlock.m_asBranches[nLevel];
        CopyLegacyCurve(sTo.m_afDistance, sFrom.Distance, fS);
        CopyLegacyCurve(sTo.m_afDirectionAdherence, sFrom.DirectionAdherence);
        CopyLegacyCurve(sTo.m_afWhip, sFrom.Whip);
        sTo.m_fTurbulence = sFrom.Turbulence;
        sTo.m_fTwitch = sFrom.Twitch;
        sTo.m_fTwitchFreqScale = sFrom.TwitchFreqScale;
    }
    // The anchor is a position, so its axes matter and it goes through the matrix; plain lengths
    // take only the scale.
    TransformGamePoint(afMatrix, sLegacy.FrondStyleBranchAnchor, sBlock.m_vecFrondStyleBranchAnchor);
    sBlock.m_fMaxBranchLength = sLegacy.MaxBranchLength * fS;
    for (int nGroup = 0; nGroup < 2; ++nGroup)
    {
        const SWindLegacyLeaf& sFrom = sLegacy.Leaves[nGroup];
        GrovanithDataBuffer::GameEngine8::SLegacyWindLeaf& sTo = sBlock.m_asLeaves[nGroup];
        // Of the five leaf curves only the ripple distance is scaled.
        CopyLegacyCurve(sTo.m_afRippleDistance, sFrom.RippleDistance, fS);
        CopyLegacyCurve(sTo.m_afTumbleFlip, sFrom.TumbleFlip);
        CopyLegacyCurve(sTo.m_afTumbleTwist, sFrom.TumbleTwist);
        CopyLegacyCurve(sTo.m_afTumbleDirectionAdherence, sFrom.TumbleDirectionAdherence);
        CopyLegacyCurve(sTo.m_afTwitchThrow, sFrom.TwitchThrow);
        sTo.m_fTwitchSharpness = sFrom.TwitchSharpness;
        sTo.m_fLeewardScalar = sFrom.LeewardScalar;
    }
    CopyLegacyCurve(sBlock.m_afFrondRippleDistance, sLegacy.FrondRippleDistance, fS);
    sBlock.m_fFrondRippleTile = sLegacy.FrondRippleTile;
    sBlock.m_fFrondRippleLightingScalar = sLegacy.FrondRippleLightingScalar;
    // The visual-effects flag after the rolling flag is not part of the block.
    static_assert(SWindLegacyParams::ROLLING + 1 == GrovanithDataBuffer::GameEngine8::SLegacyWind::c_nFlagCount);
    // The assert makes ROLLING option 27, the last one copied. Each option is stored as exactly 0
    // or 1.
    for (int i = 0; i < GrovanithDataBuffer::GameEngine8::SLegacyWind::c_nFlagCount; ++i)
        sBlock.m_abFlags[i] = sLegacy.Options[i] ? 1 : 0;
}

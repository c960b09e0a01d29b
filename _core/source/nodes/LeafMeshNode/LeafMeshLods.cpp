// The leaf-mesh node's levels of detail (the per-level records and the dynamic step that shrinks a leaf about
// a centre), the default growth curves of the growth wizard, the switch of the wind rows to the model's wind
// type with the presets, and the reset of the lightmap scalars.
#include "nodes/LeafMeshNode/LeafMeshNode.h"

#include "generators/Generator.h"
#include "model/AmbientOcclusion.h"
#include "model/TreeModel.h"
#include "nodes/core/PresetCurves.h"
#include "nodes/core/PropertyRecord.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/SplineProperty.h"
#include "wind/WindConfig.h"

#include <algorithm>
#include <initializer_list>

namespace
{
// The Weight and Cross rows of the wind type's group; none for a type without leaf wind rows.
struct SLeafWindRows
{
        // A null weight name marks a type without rows. ApplyWindType and ClearWindEdits test it
        // before they use any other field.
        const char* szWeight = nullptr;
        const char* szCross = nullptr;
        // The -1 defaults are no valid index, so these two may be used on the property slots only
        // after the name test.
        int nWeightRecord = -1;
        int nCrossRecord = -1;
};

// Maps a wind type to one pair of rows, as property names for the generator's list and as record
// numbers for the node's own slots. Both forms must name the same rows, since one caller writes by
// name and the other clears by number.
SLeafWindRows LeafWindRowsOfType(int nWindType)
{
    if (nWindType == eWindTypeGames)
        return {"Wind:Games:Weight", "Wind:Games:Cross", CLeafMeshNode::eRecordWindGamesWeight,
                CLeafMeshNode::eRecordWindGamesCross};
    if (nWindType == eWindTypeVfx)
        return {"Wind:VFX:Weight", "Wind:VFX:Cross", CLeafMeshNode::eRecordWindVfxWeight,
                CLeafMeshNode::eRecordWindVfxCross};
    if (nWindType == eWindTypeLumberyard)
        return {"Wind:Lumberyard:Weight", "Wind:Lumberyard:Cross", CLeafMeshNode::eRecordWindLumberyardWeight,
                CLeafMeshNode::eRecordWindLumberyardCross};
    // The legacy types share one pair of rows and are tested as a range, so this relies on their
    // enumerators lying in sequence between these two.
    if (nWindType >= eWindTypeLegacyNone && nWindType <= eWindTypeLegacyPalm)
        return {"Wind:Legacy UE4/Zelmo:Weight", "Wind:Legacy UE4/Zelmo:Cross",
                CLeafMeshNode::eRecordWindLegacyWeight, CLeafMeshNode::eRecordWindLegacyCross};
    return {};
}
} // namespace

// Level 0 lives in the node itself and level n in m_pLods[n - 1], so level 3 is element 2. A
// negative level, or a higher one with no array, gives null. The upper end is not tested here: the
// caller compares the level with m_nLodRecordCount first, as ComputeLodGeometry does.
SLeafMeshLod* CLeafMeshNode::GetLodRecord(int nLevel)
{
    if (nLevel == 0)
        return &m_sLod0;
    return nLevel > 0 && m_pLods != nullptr ? &m_pLods[nLevel - 1] : nullptr;
}

// Hands out a pointer into the node's own level 0 record, so the entry is good only as long as the
// node lives.
void CLeafMeshNode::SetupLods(std::vector<CSkin*>& vecSkins)
{
    vecSkins.push_back(&m_sLod0.m_cFront);
}

// nCount includes level 0, so 4 levels allocate 3 records. Earlier records are freed in every
// case, and pointers taken from GetLodRecord for the higher levels are dead afterwards.
void CLeafMeshNode::AllocateLodRecords(int nCount)
{
    delete[] m_pLods;
    m_pLods = nullptr;
    m_nLodRecordCount = 0;
    // The level 0 record is a member and outlives the reallocation, so its flag has to be reset by
    // hand.
    m_sLod0.m_uiBuilt = 0;
    if (nCount <= 1)
        return;
    m_pLods = new SLeafMeshLod[static_cast<size_t>(nCount - 1)];
    m_nLodRecordCount = nCount - 1;
}

// Gives each vertex of a level two positions: in_vPosition for the start of the level's range and
// in_vLodData for its end. A level that leaves early, because the leaf is removed or was not
// built, gets m_uiBuilt 1; a level that goes on to the scaling gets 0. Levels must come in rising
// order, since a removed level reads the flag and the skin of the one before.
void CLeafMeshNode::ComputeLodGeometry(int nLevel, bool bRemoved, float fLodPosition, float fStartScale,
                                       float fEndScale, const SVisibilityInfo& sInfo, bool /*bFlag*/)
{
    // Levels the records do not hold (more levels asked than allocated) are left alone.
    if (nLevel < 0 || (nLevel > 0 && nLevel > m_nLodRecordCount))
        return;
    SLeafMeshLod& sLod = *GetLodRecord(nLevel);
    const OxaVec3 c(sInfo.m_afLitCentre[0], sInfo.m_afLitCentre[1], sInfo.m_afLitCentre[2]);
    const CSkin& front0 = m_sLod0.m_cFront;
    if (front0.m_uiNumVertices == 0)
    {
        sLod.m_uiBuilt = 1;
        return;
    }
    // A zero normal on the first vertex of level 0 is the mark of a leaf that was not built. The
    // higher levels take the answer from level 0 too, before they build a skin of their own.
    const bool bBuilt = front0.m_pVertices[0].in_vNormal.GetXYZ() != OxaVec3(0.0f, 0.0f, 0.0f);
    if (nLevel == 0)
    {
        // A leaf removed at level 0 has no level before it to adjust, so setting the flag is
        // enough.
        if (!bBuilt || bRemoved)
        {
            sLod.m_uiBuilt = 1;
            return;
        }
    }
    else
    {
        if (!bBuilt)
        {
            sLod.m_uiBuilt = 1;
            return;
        }
        // A higher level makes its skin here, before the scaling below reads its vertices. Level 0
        // is not rebuilt, so its positions must be fresh on each call, or they would be scaled a
        // second time.
        BuildLeafSkin(m_nMeshId, sLod, m_matLeafFrame, m_vecGroundNormal, OxaVec3(0.0f, 0.0f, 0.0f), fLodPosition,
                      m_fSeasonTime);
        if (bRemoved)
        {
            sLod.m_uiBuilt = 1;
            // The level before moves its level positions three quarters of the way toward the centre.
            SLeafMeshLod& sPrevious = *GetLodRecord(nLevel - 1);
            CSkin& previous = sPrevious.m_cFront;
            // A level before that is itself flagged 1 is not touched, so only the last live level
            // gets the closing move.
            if (sPrevious.m_uiBuilt == 0 && previous.m_uiNumVertices > 0)
                for (uint32_t i = 0; i < previous.m_uiNumVertices; ++i)
                {
                    SSkinVertex& s = previous.m_pVertices[i];
                    // The move starts at the vertex's anchor, not at its position, so vertices
                    // with the same anchor end at one point. With the anchor at x = 0 and the
                    // centre at x = 4 they meet at x = 3. Only in_vLodData changes.
                    const OxaVec3 vecPivot = s.in_vAnchor.GetXYZ();
                    s.in_vLodData.SetXYZ(vecPivot + (c - vecPivot) * 0.75f);
                }
            return;
        }
    }

    sLod.m_uiBuilt = 0;
    const float g = GetEffectiveFloat(eRecordDynamicLodScaleFactor);
    CSkin& front = sLod.m_cFront;
    if (front.m_uiNumVertices == 0)
        return;
    // The factor blends the given scale with 1: at 0 the leaf keeps its size, at 1 the scale
    // applies in full. An end scale of 1.5 with a factor of 0.5 gives 1.25.
    const float l = (fEndScale - 1.0f) * g + 1.0f;
    const float m = (fStartScale - 1.0f) * g + 1.0f;
    for (uint32_t i = 0; i < front.m_uiNumVertices; ++i)
    {
        SSkinVertex& s = front.m_pVertices[i];
        const OxaVec3 p = s.in_vPosition.GetXYZ();
        // With the centre at 0, a vertex at 2, l = 1.5 and m = 1.25, the end position is 3 and the
        // start position 2.5. Both come from the copy p, so the order of the two writes does not
        // matter. If l is zero or less the leaf would collapse or turn inside out, so the vertex
        // keeps its place at both ends.
        if (l > 0.0f)
        {
            s.in_vLodData.SetXYZ(c + (p - c) * l);
            s.in_vPosition.SetXYZ(c + (p - c) * m);
        }
        else
            s.in_vLodData.SetXYZ(p);
    }
}

float CLeafMeshNode::GetDynamicLodWeight() const
{
    return GetEffectiveFloat(eRecordDynamicLodWeight);
}

int CLeafMeshNode::GetGeometryType() const
{
    return 2;
}

// Works in two passes: first the parent curves are made flat, then the values, variances and
// profiles of the table are written. A row missing from the list is skipped, so a partial property
// list is accepted.
void CLeafMeshNode::SetDefaultGrowthCurves(const std::vector<OxaProperty*>& vecProperties, bool bInPlace,
                                           int /*nLevel*/)
{
    for (const char* szName :
         {"Growth:Speed scale", "Growth:Smoothing", "Growth:Transitions:Size", "Growth:Transitions:Orientation",
          "Growth:Transitions:Curl", "Growth:Transitions:Fold", "Growth:Timing:Start %", "Growth:Timing:Offset",
          "Growth:Noise:Wobble:Amount", "Growth:Noise:Speed:Amount", "Growth:Noise:Speed:Frequency"})
        if (CSplineProperty* pCurve = FindPresetCurve(vecProperties, szName))
            SetPresetSingleParentCurveFlatOne(*pCurve);

    const std::initializer_list<SPresetCurvePoint> lstRising = {{0, 0, 1, 0, 0.45f}, {1, 1, 1, 0, 0.45f}};
    const std::initializer_list<SPresetCurvePoint> lstFalling = {{0, 1, 1, 0, 0.45f}, {1, 0, 1, 0, 0.45f}};
    const std::initializer_list<SPresetCurvePoint> lstFade = {{0, 1, 0.25f, -1, 0.5f}, {1, 0, 1, 0, 0.5f}};
    struct SGrowthDefault
    {
            const char* szName;
            const float* pValue;
            const float* pVariance;
            // The table points at local lists and at the local array of values, so it must not
            // outlive this call.
            const std::initializer_list<SPresetCurvePoint>* pProfile;
    };
    // Rows share these values by index, so changing one can change several rows. a[3], for
    // example, is the value of "Start %" and of the wobble amount, and also the variance of the
    // speed amount.
    const float a[] = {0.75f, 0.25f, 0.2f, 0.1f, 0.05f, 1.0f, -0.5f, -0.25f, 10.0f, 0.5f, 2.0f, 5.0f};
    const SGrowthDefault asDefaults[] = {
        {"Growth:Speed scale", &a[0], &a[1], &lstRising},
        {"Growth:Smoothing", &a[2], nullptr, nullptr},
        {"Growth:Timing:Start %", &a[3], &a[4], nullptr},
        {"Growth:Transitions:Size", nullptr, nullptr, &lstRising},
        {"Growth:Transitions:Orientation", &a[5], nullptr, &lstRising},
        {"Growth:Transitions:Curl", &a[6], nullptr, &lstFalling},
        {"Growth:Transitions:Fold", &a[7], nullptr, &lstFalling},
        {"Growth:Timing:Offset", &a[8], &a[8], nullptr},
        {"Growth:Noise:Wobble:Amount", &a[3], &a[4], &lstFade},
        {"Growth:Noise:Wobble:Frequency", &a[10], nullptr, nullptr},
        {"Growth:Noise:Speed:Amount", &a[9], &a[3], &lstFade},
        {"Growth:Noise:Speed:Frequency", &a[11], nullptr, nullptr},
    };
    for (const SGrowthDefault& s : asDefaults)
    {
        CSplineProperty* pCurve = FindPresetCurve(vecProperties, s.szName);
        if (pCurve == nullptr)
            continue;
        WritePresetValues(pCurve, s.pValue, s.pVariance);
        if (s.pProfile != nullptr)
            SetPresetCurve(PresetProfile(*pCurve), *s.pProfile);
    }
    SetPresetClampedInt(FindPresetProperty(vecProperties, "Growth:Timing:Style"), bInPlace ? 0 : 1);
}

// Works on the generator's derived properties, not on the node's slots. Without a generator, or
// for a type without rows, nothing changes, and each of the two rows may be missing on its own.
void CLeafMeshNode::ApplyWindType(int nWindType)
{
    const SLeafWindRows sRows = LeafWindRowsOfType(nWindType);
    if (sRows.szWeight == nullptr || m_pGenerator == nullptr)
        return;
    const std::vector<OxaProperty*>& vecProperties = m_pGenerator->GetDerivedProperties();
    if (CSplineProperty* pWeight = FindPresetCurve(vecProperties, sRows.szWeight))
    {
        const float fOne = 1.0f, fZero = 0.0f;
        WritePresetValues(pWeight, &fOne, &fZero);
        ResetPresetParentCurveFlatOne(*pWeight);
        SetPresetCurve(PresetProfile(*pWeight), {{0, 0, 1, 0, 0.5f}, {1, 1, 0.25f, 1, 0.75f}});
        // The notice comes last, after value, parent curve and profile are all in place.
        pWeight->NotifyValuesChanged();
    }
    if (CSplineProperty* pCross = FindPresetCurve(vecProperties, sRows.szCross))
    {
        // Only the profile is reset, to 0 at both ends; the row's value and variance stay as they
        // are.
        SetPresetCurve(PresetProfile(*pCross), {{0, 0, 1, 0, 0}, {1, 0, 1, 0, 0}});
        pCross->NotifyValuesChanged();
    }
}

// Drops the node's own edits of the rows that belong to the model's wind type; a node without a
// model is treated as eWindTypeNone. The base class runs in every case.
void CLeafMeshNode::ClearWindEdits()
{
    const CTreeModel* pModel = GetLeafTreeModel();
    const SLeafWindRows sRows = LeafWindRowsOfType(pModel != nullptr ? pModel->m_sWindConfig.Type : eWindTypeNone);
    const std::vector<SPropertyRecord>& vecRecords = GetPropertyRecords();
    // The record numbers index both the slots and the record table, so the rows are cleared only
    // when the table has its full length.
    if (sRows.szWeight != nullptr && vecRecords.size() == static_cast<size_t>(eRecordCount))
        for (const int nRecord : {sRows.nWeightRecord, sRows.nCrossRecord})
            ClearNodePropertyEdit(m_pPropertyValues[nRecord], vecRecords[static_cast<size_t>(nRecord)],
                                  GetRecordEditProperty(nRecord));
    CNode::ClearWindEdits();
}

// Does nothing unless the application's active wind type is VFX. Classes above 1 get a weight of 0
// and keep their group; the others use the class number as the group.
void CLeafMeshNode::SetupWindDefaults(const std::vector<OxaProperty*>& vecProperties, int nClass,
                                      bool /*bIndividual*/)
{
    if (g_pSysApp->GetActiveWindType() != eWindTypeVfx)
        return;
    CSplineProperty* pWeight = FindPresetCurve(vecProperties, "Wind:VFX:Weight");
    if (nClass > 1)
    {
        const float fZero = 0.0f;
        WritePresetValues(pWeight, &fZero, nullptr);
        return;
    }
    SetPresetClampedInt(FindPresetProperty(vecProperties, "Wind:VFX:Group"), nClass);
    // Class 0 starts its weight profile at 0 and rises to 1, while class 1 stays at 1 from end to
    // end.
    if (pWeight != nullptr)
        SetPresetCurve(PresetProfile(*pWeight), {{0, nClass != 0 ? 1.0f : 0.0f, 1, 0, 0}, {1, 1, 1, 0, 0}});
}

void CLeafMeshNode::ResetLightmapScalars()
{
    ClearLightmapWeightEdits({eRecordLightmapWeight});
    CNode::ResetLightmapScalars();
}

void CLeafMeshNode::ResetLightmapWeightProperty(const std::vector<OxaProperty*>& vecProperties)
{
    ResetPresetWeightFlat(FindPresetCurve(vecProperties, "Lightmap:Weight"), 0.0f);
}

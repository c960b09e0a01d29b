/*
 * Lets timeline records be copied by value although they refer to their two curves by raw pointer.
 * The flag m_bOwnsCurves steers each step: an owning record clones both curves when copied and
 * deletes them at its end, while any other record just passes the pointers on and relies on the
 * curves outliving it. Assignment builds on the copy constructor, and CopySettingsFrom leaves the
 * curves alone. A new setting has to be added to both the constructor's list and CopySettingsFrom,
 * or assignment loses it.
 */
#include "model/TimelineData.h"

#include "oxacommon/SplineProperty.h"

namespace
{
// A free-standing copy of a curve (no owning container), or null for none.
CSplineProperty* CopyTimelineCurve(const CSplineProperty* pCurve)
{
    if (pCurve == nullptr)
        return nullptr;
    auto* pCopy = new CSplineProperty(pCurve->GetName(), pCurve->IsSaved());
    *pCopy = *pCurve;
    return pCopy;
}
} // namespace

STimelineData::STimelineData()
    : m_vecSeasonLabels{{"Spring", 0.0f}, {"Summer", 0.333f}, {"Autumn", 0.666f}, {"Winter", 1.0f}}
{
}

STimelineData::STimelineData(const STimelineData& other)
    : m_bGrowth(other.m_bGrowth), m_fBranchRateGUI(other.m_fBranchRateGUI), m_fLeafRateGUI(other.m_fLeafRateGUI),
      m_fBranchRate(other.m_fBranchRate), m_fLeafRate(other.m_fLeafRate), m_uiCurrentFrame(other.m_uiCurrentFrame),
      m_uiEndFrame(other.m_uiEndFrame), m_fGrowthFrame(other.m_fGrowthFrame), m_strPlaybackFPS(other.m_strPlaybackFPS),
      m_bExtraFlag(other.m_bExtraFlag), m_fSeason(other.m_fSeason),
      m_bSeasonShowDroppedLeaves(other.m_bSeasonShowDroppedLeaves), m_vecSeasonLabels(other.m_vecSeasonLabels),
      m_bForces(other.m_bForces), m_nForceIterations(other.m_nForceIterations),
      m_pGrowthCurveRef(other.m_pGrowthCurveRef), m_bWind(other.m_bWind), m_pWindCurveRef(other.m_pWindCurveRef),
      m_bOwnsCurves(other.m_bOwnsCurves)
{
    // Up to here the pointers are the source's own. For an owning record they have to be replaced
    // before the object is complete, or both destructors would delete the same curves.
    TakeOwnCurveCopies();
}

STimelineData& STimelineData::operator=(const STimelineData& other)
{
    if (this == &other)
        return *this;
    // The copy (with curves of its own when the source owns them) is complete before this record's own curves go.
    STimelineData copy(other);
    // This runs while m_bOwnsCurves still describes the curves held now. With the copy's flag
    // taken over first, borrowed curves could be deleted or owned ones leaked.
    DeleteOwnedCurves();
    CopySettingsFrom(copy);
    // The curves change hands: the temporary must not delete what this record now refers to.
    m_pGrowthCurveRef = copy.m_pGrowthCurveRef;
    m_pWindCurveRef = copy.m_pWindCurveRef;
    m_bOwnsCurves = copy.m_bOwnsCurves;
    copy.m_bOwnsCurves = false;
    return *this;
}

void STimelineData::CopySettingsFrom(const STimelineData& other)
{
    if (this == &other)
        return;
    m_bGrowth = other.m_bGrowth;
    m_fBranchRateGUI = other.m_fBranchRateGUI;
    m_fLeafRateGUI = other.m_fLeafRateGUI;
    m_fBranchRate = other.m_fBranchRate;
    m_fLeafRate = other.m_fLeafRate;
    m_uiCurrentFrame = other.m_uiCurrentFrame;
    m_uiEndFrame = other.m_uiEndFrame;
    m_fGrowthFrame = other.m_fGrowthFrame;
    m_strPlaybackFPS = other.m_strPlaybackFPS;
    m_bExtraFlag = other.m_bExtraFlag;
    m_fSeason = other.m_fSeason;
    m_bSeasonShowDroppedLeaves = other.m_bSeasonShowDroppedLeaves;
    m_vecSeasonLabels = other.m_vecSeasonLabels;
    m_bForces = other.m_bForces;
    m_nForceIterations = other.m_nForceIterations;
    m_bWind = other.m_bWind;
}

STimelineData::~STimelineData()
{
    DeleteOwnedCurves();
}

void STimelineData::DeleteOwnedCurves()
{
    if (!m_bOwnsCurves)
        return;
    // Deleting null does nothing, so an owning record may lack either curve.
    delete m_pGrowthCurveRef;
    m_pGrowthCurveRef = nullptr;
    delete m_pWindCurveRef;
    m_pWindCurveRef = nullptr;
}

void STimelineData::TakeOwnCurveCopies()
{
    if (!m_bOwnsCurves)
        return;
    // The old pointers are overwritten without a delete because those curves belong to the record
    // copied from.
    m_pGrowthCurveRef = CopyTimelineCurve(m_pGrowthCurveRef);
    m_pWindCurveRef = CopyTimelineCurve(m_pWindCurveRef);
}

#pragma once
// STimelineData: the timeline record of a tree (growth and wind playback, growth rates, frames, season, forces).
// Copies are made by value. A record deletes the two curves it refers to only when it owns them, which the
// model's own record never does; a copy of an owning record owns copies of its own, so that no curve is deleted
// twice.
#include <cstdint>
#include <string>
#include <vector>

class CSplineProperty;

// A named mark on the season axis.
struct SSeasonLabel
{
        std::string m_strName;
        float m_fPosition = 0.0f;
};

struct STimelineData
{
        // The construction values and the four season labels "Spring", "Summer", "Autumn", "Winter".
        STimelineData();
        STimelineData(const STimelineData& other);
        STimelineData& operator=(const STimelineData& other);
        ~STimelineData();
        // Every setting of the other record, without its curve references and their ownership.
        void CopySettingsFrom(const STimelineData& other);

        bool m_bGrowth = false;        // the timeline drives growth through the "Growth" curve
        float m_fBranchRateGUI = 1.0f; // the growth rates as the timeline pane shows them
        float m_fLeafRateGUI = 1.0f;
        float m_fBranchRate = 0.1f; // the growth rates the growth pass uses
        float m_fLeafRate = 0.01f;
        uint32_t m_uiCurrentFrame = 0; // the timeline's current frame
        uint32_t m_uiEndFrame = 300;   // the last timeline frame
        float m_fGrowthFrame = 0.0f;   // the growth position the compute set-up derives; not stored in the file
        std::string m_strPlaybackFPS;  // playback rate as typed in the pane; read as a number by the wind
        bool m_bExtraFlag = false;     // copied with the record; not stored in the file
        float m_fSeason = 0.0f;        // season position, 0 to 1
        bool m_bSeasonShowDroppedLeaves = false;
        std::vector<SSeasonLabel> m_vecSeasonLabels;
        bool m_bForces = false; // the timeline animates the forces; never restored from a file
        // Branch growth under forces: the jittered force passes per spine point (below 2: one plain pass).
        int32_t m_nForceIterations = 1;
        CSplineProperty* m_pGrowthCurveRef = nullptr; // the "Growth" curve
        bool m_bWind = false;                         // the timeline drives the wind
        CSplineProperty* m_pWindCurveRef = nullptr;   // the "Wind Strength" curve
        bool m_bOwnsCurves = false;                   // the record deletes both curves when it goes

    private:
        void DeleteOwnedCurves();
        // After a field-wise copy of an owning record: the two curve pointers become copies of their own.
        void TakeOwnCurveCopies();
};

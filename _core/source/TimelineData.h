#pragma once
// STimelineData: the timeline record of a tree (growth and wind playback). Copies are made by value; a
// record deletes the curves it refers to only when it owns them, which the model's own record never does.
#include <cstdint>
#include <string>

class CSplineProperty;

#include <cstdint>

struct STimelineData
{
        STimelineData() = default;
        STimelineData(const STimelineData&) = default;
        STimelineData& operator=(const STimelineData&) = default;
        ~STimelineData();

        bool m_bGrowth = false;                       // the timeline drives growth through the "Growth" curve
        uint32_t m_uiEndFrame = 300;                  // the last timeline frame
        CSplineProperty* m_pGrowthCurveRef = nullptr; // the "Growth" curve
        bool m_bWind = false;                         // the timeline drives the wind
        CSplineProperty* m_pWindCurveRef = nullptr;   // the "Wind Strength" curve
        bool m_bOwnsCurves = false;                   // the record deletes both curves when it goes
        bool m_bForces = false;                       // the timeline animates the forces
        uint32_t m_uiCurrentFrame = 0;                // the timeline's current frame
        std::string m_strPlaybackFPS = "30";          // playback rate as typed; read as a number by the wind
        float m_fLeafRate = 1.0f;                     // growth speed of leaves relative to the timeline
        // Branch growth under forces: the jittered force passes per spine point (below 2: one plain pass) and
        // the season time the branches' season positions follow.
        int32_t m_nForceIterations = 1;
        float m_fSeason = 0.0f;
        bool m_bSeasonShowDroppedLeaves = true; // leaves the season dropped lie on the ground until they are gone
};

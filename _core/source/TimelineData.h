#pragma once
// STimelineData: the tree model's timeline record, copied by value by its users.

struct STimelineData
{
        bool m_bWind = false; // the timeline's "Wind Strength" curve drives the wind
};

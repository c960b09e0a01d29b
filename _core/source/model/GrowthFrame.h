#pragma once
// The growth position of a timeline's current frame: m_fGrowthFrame from the "Growth" curve at the current
// frame's share of the end frame (0 without an end frame or curve). The compute set-up and the export's growth
// frames both read it.
struct STimelineData;

void UpdateGrowthFrame(STimelineData& sTimeline);

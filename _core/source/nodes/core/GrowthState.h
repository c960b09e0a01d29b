#pragma once
// SGrowthState: how far a node has grown, as its children see it (CNode::GetGrowthInfo). The defaults are the
// answer of a node without growth: fully grown.
#include <cstdint>

struct SGrowthState
{
        bool bHasGrowth = false;
        float fGrownFraction = 1.0f; // 0 to 1
        float fSize = 0.0f;
        float fFullSize = 0.0f;
        float fSpeedScale = 1.0f;
        float fStartTime = 0.0f;
        float fTypeScale = 1.0f;
        bool bTypeFlag = false;
        float fSlope = 0.0f; // growth slope handed to children
};

// SGrowthOrigin: what a growing child takes over from its parent (CNode::GetGrowthOrigin).
struct SGrowthOrigin
{
        float afWindFactors[4] = {};
        uint8_t auWindFactorSet[4] = {};
        float fTurnAngle = 0.0f;
};

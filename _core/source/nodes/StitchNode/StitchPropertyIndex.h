#pragma once
// The positions in the stitch's property template (and so in its value slots, its edit slots and its
// generator's property list) of the properties that the stitch code addresses by number.
namespace StitchProperty
{
enum EIndex
{
    eChildShaping = 0,
    eBlendHeight = 1,
    eClearance = 2,
    eStyle = 16,
    eBandMaterial = 27,
    eBandShowTextureBlend = 30,
    eSnapReverse = 49,
    eSnapRotate = 50,
    eSnapFalloff = 51,
    eBandMask = 52,
    eBandUvStyle = 61,
    eInPlace = 64,
    eClearanceSpread = 65,
    eSnapBlendRange = 66,
    eSnapBlendMask = 67,
    eSnapBlendStretch = 68,
    eSnapBlendShift = 69,
    eSnapBlendRepeat = 70,
    eWeldScalePosition = 74,
    eWeldScaleUv = 75,
    eBandChildRadiusScale = 76,
    eSnapBlendRelax = 77,
    eEnabled = 79,
    eLocked = 82,
};
} // namespace StitchProperty

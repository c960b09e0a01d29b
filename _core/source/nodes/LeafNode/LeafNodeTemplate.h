#pragma once
// The record numbers of the older leaf node's properties: the index of each property in the template, in a leaf
// generator's property list and in a leaf node's value slots.

enum ELeafRecord : int
{
    eLeafRecordLeavesSize = 0,
    eLeafRecordLeavesFlip = 1,
    eLeafRecordCardsAspectRatio = 2,
    eLeafRecordCardsXPivotOffset = 3,
    eLeafRecordCardsYPivotOffset = 4,
    eLeafRecordCardsJitter = 5,
    eLeafRecordCardsLeafCardOffsetA = 6,
    eLeafRecordCardsLeafCardOffsetB = 7,
    eLeafRecordCardsLeafCardOffsetC = 8,
    eLeafRecordCardsLeafCardOffsetD = 9,
    eLeafRecordMeshesAlignment = 10,
    eLeafRecordMeshesHang = 11,
    eLeafRecordMeshesUpRotation = 12,
    eLeafRecordMeshesOutRotation = 13,
    eLeafRecordMeshesRightRotation = 14,
    eLeafRecordPlacementMaxDistance = 15,
    eLeafRecordPlacementMinDistance = 16,
    eLeafRecordPlacementExponent = 17,
    eLeafRecordPlacementDistance = 18,
    eLeafRecordPlacementAngle = 19,
    eLeafRecordLeavesType = 20,
    eLeafRecordLightingLocalSmoothing = 21,
    eLeafRecordLightingGlobalReference = 22,
    eLeafRecordLightingGlobalSmoothing = 23,
    eLeafRecordLightingCardSmoothing = 24,
    eLeafRecordAmbientOcclusionDimming = 25,
    eLeafRecordLodKeepOverride = 26,
    eLeafRecordLodSizeScale = 27,
    eLeafRecordLodKeep = 28,
    eLeafRecordLodPositionInfluence = 29,
    eLeafRecordLodSizeInfluence = 30,
    eLeafRecordLodFuzziness = 31,
    eLeafRecordLightingRange = 32,
    eLeafRecordPlacementSpreadScalar = 33,
    eLeafRecordPlacementCullScalar = 34,
    eLeafRecordPlacementEditLeafCollision = 35,
    eLeafRecordPlacementIgnoreSpread = 36,
    eLeafRecordWindScalar = 37,
    eLeafRecordWindGroup = 38,
    eLeafRecordLodMeshIndex = 39,
    eLeafRecordWindEditGlobalWind = 40,
    eLeafRecordPlacementWeld = 41,
    eLeafRecordPlacementSurfaceAdhesion = 42,
    eLeafRecordMeshesFaceCamera = 43,
    eLeafRecordMeshesJitter = 44,
    eLeafRecordMeshesOrientation = 45,
    eLeafRecordMeshesSensitivityParent = 46,
    eLeafRecordMeshesSensitivitySky = 47,
    eLeafRecordMeshesSensitivityAngle = 48,
    eLeafRecordMeshesSensitivityParentAmount = 49,
    eLeafRecordLeavesUseActualSize = 50,
    eLeafRecordGrowthSpeedScale = 51,
    eLeafRecordGrowthStartScalarsRotation = 52,
    eLeafRecordGrowthStartScalarsOrientation = 53,
    eLeafRecordGrowthTimingOrientationTime = 54,
    eLeafRecordGrowthTimingStartPercent = 55,
    eLeafRecordGrowthTimingSyncWith = 56,
    eLeafRecordGrowthTimingOffset = 57,
    eLeafRecordGrowthStartScalarsSize = 58,
    eLeafRecordSeasonStartDistance = 59,
    eLeafRecordSeasonAnatomicalSensitivity = 60,
    eLeafRecordSeasonChangeDuration = 61,
    eLeafRecordSeasonLifeDuration = 62,
    eLeafRecordSeasonVisibility = 63,
    eLeafRecordSeasonVisibilityStyle = 64,
    eLeafRecordLightingGlobalStyle = 65,
    eLeafRecordLightingGlobalAnchor = 66,
    eLeafRecordLightingPerVertexSmoothing = 67,
    eLeafRecordLodCollapsePointPercent = 68,
    eLeafRecordLodCollapseLinePercent = 69,
    eLeafRecordLodGrowPointPercent = 70,
    eLeafRecordLodGrowSizeScaleX = 71,
    eLeafRecordLodGrowSizeScaleY = 72,
    eLeafRecordLodGrowSizeScaleZ = 73,
    eLeafRecordLightingPuffiness = 74,
    eLeafRecordLightmapWeight = 75,
    eLeafRecordPlacementUnifyOrientation = 76,
    eLeafRecordCount = 77
};

// Seeds of the type, in the order of its seed names.
enum ELeafSeed : int
{
    eLeafSeedPlacement = 0,
    eLeafSeedSkin = 1,
    eLeafSeedLevelOfDetail = 2,
    eLeafSeedCount = 3
};

// "Meshes:Orientation" items.
enum ELeafOrientation : int
{
    eLeafOrientationDefault = 0,
    eLeafOrientationSkySensitive = 1,
    eLeafOrientationCameraFacing = 2
};

#pragma once
// The skin building of the batched leaves, shared by its files: the settings read once before the loop, the
// values of one leaf as its stages pass them on, and the stages.
#include "nodes/BatchedLeafNode/BatchedLeafNode.h"

#include <utility>
#include <vector>

class CAssets;
class CForceObject;
class CGenerator;
class OxaBezierSpline;
struct SMeshInfo;
struct SMeshLod;

// One active force link of the generator: its force and its strength.
struct SBatchedForceLink
{
        CForceObject* m_pForce = nullptr;
        float m_fStrength = 0.0f;
        int m_nKind = 0;
};

struct SBatchedSkinSettings
{
        CTreeModel* m_pModel = nullptr;
        CGenerator* m_pGenerator = nullptr;
        bool m_bFlip = true;
        bool m_bSynchronized = false; // "Leaves:Initial orientation" Synchronized
        bool m_bWeld = false;
        bool m_bKeepFailedWelds = true;
        bool m_bUseActualSize = false;
        bool m_bCross = false;
        bool m_bFixWinding = false;
        bool m_bLegacyAnchors = true; // "Local Orientation:3D anchor style" Legacy
        int m_nAlignStyle = 1;
        bool m_bAlignMatchParent = false;
        int m_nParentAnchor = 2;
        int m_nPuffAnchor = 1;
        int m_nUnification = 0;
        int m_nKillAction = 0;
        int m_nLightingStyle = 1;
        float m_fSmooth = 0.0f;
        bool m_bComputeColours = false;
        int m_anColourStyles[3] = {1, 1, 1};
        bool m_bMeshColourAdd = false;
        int m_nWindMode = 9;
        bool m_bQuads = false;
        int m_nWindWeightRecord = 24;
        int m_nWindCrossRecord = 24;
        bool m_bAllowForces = false;
        bool m_bForcesActive = false;              // forces allowed and some active link is not a season light
        std::vector<SBatchedForceLink> m_vecLinks; // the active links, in order
        float m_fResolution = 0.0f;
        float m_fMeshLod = 1.0f;      // the "Leaves:Resolution:Mesh LOD" profile at the resolution
        float m_fSizeIncrease = 0.0f; // the "Leaves:Resolution:Size increase %" profile at the resolution
        // Profile curves (null: the record has none).
        const OxaBezierSpline* m_pHeightCurve = nullptr;
        const OxaBezierSpline* m_pNoiseCurve = nullptr;
        const OxaBezierSpline* m_pFoldCurve = nullptr;
        const OxaBezierSpline* m_pTwistCurve = nullptr;
        const OxaBezierSpline* m_pDroopCurve = nullptr;
        const OxaBezierSpline* m_pSeasonCurlCurve = nullptr;
        const OxaBezierSpline* m_pSeasonFoldCurve = nullptr;
        const OxaBezierSpline* m_pSeasonSizeCurve = nullptr;
        const OxaBezierSpline* m_apColourCurves[3] = {};
        const OxaBezierSpline* m_pMeshColourCurve = nullptr;
        const OxaBezierSpline* m_pWindWeightCurve = nullptr;
        const OxaBezierSpline* m_pWindCrossCurve = nullptr;
};

// One leaf on its way through the stages.
struct SBatchedLeaf
{
        SChildPlacement* m_pPlacement = nullptr;
        CNode* m_pParent = nullptr;
        const SLeafKind* m_pKind = nullptr;
        const SMeshInfo* m_pMesh = nullptr;
        int m_nRow = 0;
        float m_fAspect = 1.0f;
        OxaVec3 m_vecPosition = OxaVec3(0.0f, 0.0f, 0.0f);
        OxaMatrix3 m_matFrame;     // the leaf frame F (columns: local X, Y, Z)
        OxaMatrix3 m_matPlacement; // the parent's frame at the attachment P
        float m_fParentRadius = 0.0f;
        bool m_bFlip = false; // turned half a turn by the facing side or the unification
        bool m_bMirrorDraw = false;
        bool m_bMirror = false;
        uint32_t m_uiSeed = 0;
        unsigned m_uiLeafCursor = 0;
        unsigned m_uiSeasonCursor = 0;
        OxaVec3 m_vecScale = OxaVec3(1.0f, 1.0f, 1.0f);
        float m_fLeafRandom = 0.0f;
        float m_fCollisionWeight = 0.0f;
        float m_fShadeThreshold = 0.0f;
        bool m_bFallen = false;
        OxaVec3 m_vecGroundNormal = OxaVec3(0.0f, 0.0f, 1.0f);
        OxaVec3 m_vecReference = OxaVec3(1.0f, 0.0f, 0.0f);
        float m_afWind[12] = {};
        float m_fSize = 0.0f;
        float m_fParentAmount = 0.0f;
        OxaVec3 m_vecSensitivityAnchor = OxaVec3(0.0f, 0.0f, 0.0f);
        float m_fSky = 0.0f, m_fFold = 0.0f, m_fAlign = 0.0f, m_fFace = 0.0f, m_fSensitivitySky = 0.0f;
        float m_fUp = 0.0f, m_fRight = 0.0f, m_fOut = 0.0f, m_fDroop = 0.0f;
        float m_fCurl = 0.0f, m_fFoldAmount = 0.0f, m_fTwist = 0.0f, m_fVertexAmount = 0.0f, m_fVertexNoise = 0.0f;
        bool m_bGeometryForce = false; // the force bending met a Geometry force
        bool m_bKilled = false;
        bool m_bKilledEarly = false; // by a failed weld, the near-surface or the Quick test: size 0
        OxaVec3 m_vecColour = OxaVec3(0.0f, 0.0f, 0.0f);
        bool m_bColourTaken = false;
        float m_fWindWeight = 0.0f;
        float m_fPackedDirection = 0.0f;
        bool m_bWelded = false;
        OxaMatrix3 m_matWeldFrame;
        bool m_bAligned = false;
        OxaMatrix3 m_matAlignRotation;
};

// The value of a record for the leaf (its leaf cursor, its parent, curve position and angle fraction).
float BatchedLeafValue(const CBatchedLeafNode& node, SBatchedLeaf& leaf, int nRecord);
float BatchedLeafValue(const CBatchedLeafNode& node, SBatchedLeaf& leaf, int nRecord, unsigned* pCursor);
// The plain value of a record of the generator (a curve's value, another property's number).
float BatchedPlainValue(const CGenerator& generator, int nRecord);
// The profile curve of a record, null without one.
const OxaBezierSpline* BatchedProfile(const CGenerator& generator, int nRecord);
float BatchedCurveAt(const OxaBezierSpline* pCurve, float x);

// The stages of one leaf, in the order the skin building calls them.
// Frame on the parent, anchor, force alignment, cursors, scales and draws; false when the parent gives no frame.
bool PrepareBatchedLeafFrame(CBatchedLeafNode& node, const SBatchedSkinSettings& s, SBatchedLeaf& leaf);
// A fallen leaf's fall; false when it finds no acceptable ground (the placement is hidden then).
bool FallBatchedLeaf(const CBatchedLeafNode& node, const SBatchedSkinSettings& s, SBatchedLeaf& leaf);
// Reference direction, wind block and size (with the slot bounds).
void SizeBatchedLeaf(CBatchedLeafNode& node, const SBatchedSkinSettings& s, SBatchedLeaf& leaf, SLeafBatchSlot& slot);
// Stand-up, facing side, the orientation values and routines and the force bending.
void OrientBatchedLeaf(const CBatchedLeafNode& node, const SBatchedSkinSettings& s, SBatchedLeaf& leaf,
                       SLeafBatchSlot& slot);
// Welding and the removal tests that run before the mesh is copied.
void WeldAndTestBatchedLeaf(const CBatchedLeafNode& node, const SBatchedSkinSettings& s, SBatchedLeaf& leaf);
// Offset, wind weight, packed direction and parent colour.
void PrepareBatchedDeformation(const CBatchedLeafNode& node, const SBatchedSkinSettings& s, SBatchedLeaf& leaf);
// Copies the mesh row into the skin at uiFirst.
void DeformBatchedLeaf(const CBatchedLeafNode& node, const SBatchedSkinSettings& s, SBatchedLeaf& leaf, CSkin& skin,
                       uint32_t uiFirst);
// The height bias of the kind's material at the row's pivot vertex.
float BatchedHeightBias(const CAssets& assets, int nMaterialId, const SMeshLod& sRow, float fHeightAmount);
// The Accurate removal test and the resting of a fallen leaf, on the copied vertices.
void FinishBatchedLeafPlacement(const CBatchedLeafNode& node, const SBatchedSkinSettings& s, SBatchedLeaf& leaf,
                                CSkin& skin, uint32_t uiFirst, uint32_t uiCount, const SMeshLod& sRow);
// The lighting normals of the copied vertices.
void LightBatchedLeaf(CBatchedLeafNode& node, const SBatchedSkinSettings& s, SBatchedLeaf& leaf, SLeafBatchSlot& slot,
                      CSkin& skin, uint32_t uiFirst, uint32_t uiCount);

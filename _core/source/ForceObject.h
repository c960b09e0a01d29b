#pragma once
// CForceObject: a force of a tree's scene that bends, steers, blocks or removes growth. Ten kinds act
// through a direction derived from the force's frame and position; the Geometry kind acts through queries
// against a mesh. EvaluateForces gives one force's contribution at one growth point; the tree model
// refreshes the derived members (frame vectors, cached kind and source, attenuation bands, behaviours,
// source generators) before a computation, during which OpenMP workers only read the force.
#include "GrovanithBaseObject.h"
#include "OxaDisplayObject.h"
#include "OxaMatrix.h"
#include "OxaVector.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

class CGenerator;
class CSplineProperty;
class CTreeModel;
struct RTCSceneTy;

// One behaviour entry of a Geometry force: what the force does for the node curves that name it.
struct SForceBehavior
{
        int32_t m_nHiddenId = -1;
        std::string m_strName;
        int32_t m_eForceAction = 1;   // 0 Avoid, 1 Attract, 2 None
        int32_t m_eCollideAction = 1; // 0 None, 1 Obstruct, 2 Prune, 3 Stop, 4 Destroy
};

class CForceObject : public OxaDisplayObject, public CGrovanithBaseObject
{
    public:
        enum EForceType : int
        {
            eForceDirection = 0,
            eForceMagnet = 1,
            eForceGnarl = 2,
            eForceTwist = 3,
            eForceCurl = 4,
            eForcePlanar = 5,
            eForceGeometry = 6,
            eForceReturn = 7,
            eForceSeasonLight = 8,
            eForceSeasonWind = 9,
            eForceKnockout = 10,
        };
        enum EForceAction : int
        {
            eForceActionAvoid = 0,
            eForceActionAttract = 1,
            eForceActionNone = 2,
        };
        // "Mesh:Source" values.
        enum EMeshSource : int
        {
            eMeshSourceAsset = 0,
            eMeshSourceGenerators = 1,
        };

        // A Direction force of strength 0.5, enabled, with attenuation "None".
        explicit CForceObject(CTreeModel* pModel);
        ~CForceObject() override = default;

        SGuid GetClassGuid() const override;
        std::string GetClassName() const override { return "Force"; }
        // Refreshes the cached kind, mesh source and attenuation bands from their changed properties.
        void PropertiesChanged() override;
        bool IsActionProperty(OxaProperty* pProperty) override;

        // The clamped "Force:Type", "Force:Strength" and "Force:Enabled".
        int GetKind();
        float GetStrength();
        bool IsEnabled();

        // Appends the generators whose geometry forms this Geometry force (set order); does not clear.
        void GetSelectedGenerators(std::vector<CGenerator*>& vecOut) const;
        // The distance falloff shared by all kinds: the align set ("Attenuation:Align:Type" with its band)
        // or the plain set. With attenuation "None" the factor is 1, or 0 when bZeroWhenNone.
        float ComputeAttenuation(bool bAlign, bool bZeroWhenNone, float fDistance);

        CTreeModel* m_pModel;
        // Derived state, refreshed by the model before each computation.
        OxaVec3 m_vecDirection = OxaVec3(0.0f, 0.0f, -1.0f); // unit: the negated local Z axis of the matrix
        OxaVec3 m_vecAxis = OxaVec3(-1.0f, 0.0f, 0.0f);      // unit: the negated local X axis
        OxaVec3 m_vecPosition;                               // the translation of the matrix
        float m_fNear = 0.0f;
        float m_fFar = 0.0f;
        float m_fAlignNear = 0.0f;
        float m_fAlignFar = 0.0f;
        int m_nType = eForceDirection;
        int m_nSource = eMeshSourceAsset;
        std::vector<SForceBehavior> m_vecBehaviors;
        RTCSceneTy* m_pScene = nullptr; // the Geometry force's ray-tracing scene; null without one
        // Whether every source generator has delivered its geometry in the current computation.
        bool m_bAllSourcesPresent = false;
        std::set<CGenerator*> m_setSourceGenerators;
        int32_t m_nLodCount = 1;        // the model's LOD count the force's mesh was built for
        bool m_bRebuildDisplay = false; // the display lists are rebuilt at the next draw
        bool m_bRebuildMesh = false;    // the mesh is rebuilt at the next draw

        OxaProperty* m_pEnabled = nullptr;
        OxaProperty* m_pType = nullptr;
        OxaProperty* m_pForceStrength = nullptr;
        OxaProperty* m_pMeshSource = nullptr;
        OxaProperty* m_pSelectGenerators = nullptr;
        OxaProperty* m_pAttenuationType = nullptr;
        OxaProperty* m_pAttenuationDistance = nullptr;
        OxaProperty* m_pAttenuationFalloff = nullptr;
        OxaProperty* m_pAlignType = nullptr;
        OxaProperty* m_pAlignDistance = nullptr;
        OxaProperty* m_pAlignFalloff = nullptr;
        CSplineProperty* m_pAnimationProfile = nullptr; // the strength over the animation frames
        CSplineProperty* m_pGrowthLifetime = nullptr;   // the strength over a node's lifetime (0 at its start)
};

// The contribution of one force at the growth point vecPoint, written to vecOut (zero when the force does
// nothing here). bAlign: the node aligns its orientation (align attenuation, no "Force:Strength" factor,
// except for Avoid, which takes it the other way round). nAxis: the axis of matFrame that is the growth
// direction. vecReference and matReference: the point Season light aims from and the frame that carries the
// Twist direction. vecReturn: Return's target and Knockout's test direction; vecSide: the side reference of
// an attracting Geometry force in align mode. For Knockout the first component of vecOut is 1 when the point
// is knocked out. nBehavior indexes a Geometry force's behaviour entries.
void EvaluateForces(CForceObject* pForce, bool bAlign, int nAxis, const OxaVec3& vecReference,
                    const OxaMatrix3& matReference, const OxaVec3& vecPoint, float fStrength,
                    const OxaMatrix3& matFrame, const OxaVec3& vecReturn, const OxaVec3& vecSide, OxaVec3& vecOut,
                    int nBehavior);

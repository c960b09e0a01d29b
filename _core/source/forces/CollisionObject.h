#pragma once
// CCollisionObject: a sphere or capsule of the scene that the tree's collision export and collision
// pass see as an obstacle. Made by CreateCollisionObject, which gives it its properties.
#include "oxacommon/GrovanithBaseObject.h"
#include "oxacommon/OxaDisplayObject.h"

#include <string>

class CTreeModel;
struct OxaVec3;

class CCollisionObject : public OxaDisplayObject, public CGrovanithBaseObject
{
    public:
        // Draws nothing yet: the view shows no icon for it (never the base's placeholder cube).
        void Draw(int nFlags, int nPass, SViewState* pViewState, bool bFlag) override {}
        explicit CCollisionObject(CTreeModel* pModel) : m_pModel(pModel) {}
        ~CCollisionObject() override = default;

        SGuid GetClassGuid() const override;
        std::string GetClassName() const override { return "Collision"; }

        // The primitive in world space: a sphere around the centre, or a capsule whose second cap centre lies
        // "Collision object:Height" along the object's local Z axis (vecEnd is written only for a capsule).
        void GetPrimitive(OxaVec3& vecCentre, float& fRadius, bool& bCapsule, OxaVec3& vecEnd,
                          std::string& strUserData);
        // Scene scaling: radius and height times the factor (each clamped to its range) and the translation
        // times the factor.
        void Scale(float fFactor);

        CTreeModel* m_pModel; // the owner
};

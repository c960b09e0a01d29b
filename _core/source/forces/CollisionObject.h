#pragma once
// CCollisionObject: a sphere or capsule of the scene, authored for the exporters, which hand the primitive to
// game and runtime engines; the growth computation does not read it. Made by CreateCollisionObject, which gives
// it its properties. The view draws it as a purple wire (yellow while selected) with a translucent lit skin.
#include "oxacommon/GrovanithBaseObject.h"
#include "oxacommon/OxaDisplayObject.h"

#include <string>

class CTreeModel;
class OxaProperty;
struct OxaVec3;
struct GLUquadric;

class CCollisionObject : public OxaDisplayObject, public CGrovanithBaseObject
{
    public:
        explicit CCollisionObject(CTreeModel* pModel) : m_pModel(pModel) {}
        // Frees the quadric too (it holds no GL object).
        ~CCollisionObject() override;

        // Frees the quadric; the next first-pass draw makes a new one.
        void ReleaseGraphics() override;
        // Selecting also shows a hidden object.
        void SetSelected(bool bSelected) override;
        SGuid GetClassGuid() const override;
        std::string GetClassName() const override { return "Collision"; }
        // The local box follows the type, radius and height; the height row is enabled only for a capsule.
        void PropertiesChanged() override;
        bool IsSceneObject() override { return true; }
        // Pass 0: the wire (or the flat white shape for the view's cursor depth probe); pass 1: the translucent
        // lit skin. Nothing while hidden, while an image renders or in the beauty render.
        void Draw(int nFlags, int nPass, SViewState* pViewState, bool bFlag) override;
        void DrawSelection(int nFlags, int nPass, SViewState* pViewState) override {}

        // Makes the object a sphere around p0, or a capsule from p0 to p1 (world space) whose local +Z runs
        // along p1 - p0. Coinciding points keep the identity rotation and the least height.
        void SetPrimitive(bool bCapsule, float fRadius, const OxaVec3& vecP0, const OxaVec3& vecP1);
        // The primitive in world space: a sphere around the centre, or a capsule whose second cap centre lies
        // "Collision object:Height" along the object's local Z axis (vecEnd is written only for a capsule).
        void GetPrimitive(OxaVec3& vecCentre, float& fRadius, bool& bCapsule, OxaVec3& vecEnd,
                          std::string& strUserData);
        // Scene scaling: radius and height times the factor (each clamped to its range) and the translation
        // times the factor.
        void Scale(float fFactor);
        // Draws the primitive in the current GL state, in local space; nothing for a radius of 0 or below. Leaves
        // the matrix stack as it found it; the clip plane it uses stays enabled for the caller to restore.
        void DrawShape();

        // The capsule cylinder's stack count: a quarter of twelve times height over radius, 1 below 2, at most
        // 1000; 1 for a radius of 0 or below.
        static int GetCapsuleStacks(float fHeight, float fRadius);

        GLUquadric* m_pQuadric = nullptr; // made on the first first-pass draw
        CTreeModel* m_pModel;             // the owner
        // The rows the factory makes; null for an object made without them.
        OxaProperty* m_pRadius = nullptr;   // "Collision object:Radius"
        OxaProperty* m_pHeight = nullptr;   // "Collision object:Height"
        OxaProperty* m_pType = nullptr;     // "Collision object:Type"
        OxaProperty* m_pUserData = nullptr; // "Collision object:User data"
};

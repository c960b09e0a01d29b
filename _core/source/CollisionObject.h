#pragma once
// CCollisionObject: a sphere or capsule of the scene that the tree's collision export and collision
// pass see as an obstacle. Made by CreateCollisionObject, which gives it its properties.
#include "GrovanithBaseObject.h"
#include "OxaDisplayObject.h"

class CTreeModel;

class CCollisionObject : public OxaDisplayObject, public CGrovanithBaseObject
{
    public:
        explicit CCollisionObject(CTreeModel* pModel) : m_pModel(pModel) {}
        ~CCollisionObject() override = default;

        SGuid GetClassGuid() const override;
        std::string GetClassName() const override { return "Collision"; }

        CTreeModel* m_pModel; // the owner
};

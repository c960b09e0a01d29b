#pragma once
// CAxis: the axis display object of a tree's scene.
#include "oxacommon/GrovanithBaseObject.h"
#include "oxacommon/OxaDisplayObject.h"

class CTreeModel;

class CAxis : public OxaDisplayObject, public CGrovanithBaseObject
{
    public:
        explicit CAxis(CTreeModel* pModel) : m_pModel(pModel) {}
        ~CAxis() override = default;

        SGuid GetClassGuid() const override;
        std::string GetClassName() const override { return "Axis"; }
        // The view draws it like its other scene objects.
        bool IsSceneObject() override { return true; }

        CTreeModel* m_pModel; // the owner
};

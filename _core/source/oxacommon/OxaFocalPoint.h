#pragma once
// OxaFocalPoint: a display object that marks a point of interest in the scene. A camera linked to one (the
// marker is the camera's parent) looks at it: framing a box moves a marker that has no parent of its own to the
// box's centre, and the camera's focal-point command selects it so that the user can move it.
#include "oxacommon/OxaDisplayObject.h"

#include <string>

class OxaFocalPoint : public OxaDisplayObject
{
    public:
        OxaFocalPoint() { CreateTransformProperties(true, false); }
        ~OxaFocalPoint() override = default;

        SGuid GetClassGuid() const override { return SGuid::FromHalves(0x5F0C1A7E3B9D4C21ull, 0x8E6A2F4B1D7C9E03ull); }
        std::string GetClassName() const override { return "Focal point"; }
        // A marker, not part of the tree: it takes no part in framing the model.
        bool IsModelObject() override { return false; }
        bool IsSceneObject() override { return true; }
};

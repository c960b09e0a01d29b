#pragma once
// CGeoCapture: a geometry capture placed in the tree's scene; the model lists it by name.
#include "GrovanithBaseObject.h"
#include "OxaDisplayObject.h"

class CGeoCapture : public OxaDisplayObject, public CGrovanithBaseObject
{
    public:
        SGuid GetClassGuid() const override { return SGuid(); }
        std::string GetClassName() const override { return "GeoCapture"; }
};

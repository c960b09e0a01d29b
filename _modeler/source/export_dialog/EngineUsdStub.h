#pragma once
// The USD layer written beside an engine export: a root prim with one Xform of the model's name whose metadata
// carries the pipeline's fixed parameters and the model's rule parameters, and whose payload is the engine model
// file of that name.
#include <string>

class OxaPropertyContainer;

// The layer's text for the model named strName (the export file's base name) with the rule parameters of the
// container (the model's rule script): a line for each visible Boolean (not an action), Integer (clamped), Real
// (clamped) and text parameter, in the container's order. Quoted texts have '"', '\' and line breaks escaped.
std::string ComposeEngineUsdStub(const std::string& strName, OxaPropertyContainer& rules);

#pragma once
// The children of multi-property entries that the framework cannot make itself: a curve (type 22) set up as a
// list entry's curve, or a UV patch (type 23) over the whole map. The application services' CreateProperty makes
// them through this for the owners it accepts.
#include <string>

class OxaProperty;
class OxaPropertyContainer;

// The new property, inserted into the owner and marked as a multi-property child; null for any other type or
// when the owner refuses the name.
OxaProperty* MakeListEntryProperty(int nType, OxaPropertyContainer& owner, const std::string& strName, bool bSaved);

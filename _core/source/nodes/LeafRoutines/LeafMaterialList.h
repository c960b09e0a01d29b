#pragma once
// The "Leaves:Type" material list that the leaf node types share, taken over from one property container into
// another (an older layout's settings into a new generator).
class OxaPropertyContainer;

// Copies every row of pFrom's "Leaves:Type" list into pTo's: the material and the alternative as they are, the
// weight clamped to the target column's range. Nothing happens when either has no such list or the target's
// list already has rows.
void CopyLeafMaterialList(OxaPropertyContainer* pFrom, OxaPropertyContainer* pTo);

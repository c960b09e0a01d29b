#pragma once
// The "Lighting:Global Adjustments:Edit global settings..." button of the leaf-like node types: it shows the
// scene light, which holds the global lighting settings that the "Global Adjustments" rows scale.
class CNode;

// Nothing is selected or shown while the active tree is busy with a document or a snapshot.
bool IsGlobalSettingsActionBlocked();
// Deselects everything, selects the scene light of the node's model with the status text "Global:" and
// refreshes the selection-dependent panes.
void ShowGlobalLightSettings(const CNode& node);

#pragma once
// The material a node uses for one multi-material property of its generator.
#include <cstdint>
#include <vector>

class CNode;
struct SNodeEdit;
struct SNodePropertyValue;

// Writes the material ID of the node's slot of record nRecord (-9: none) and the second output (-10: none).
// Simplified: 0 for an empty list or a first entry naming 0, else the first entry's material; no season
// test, no draw among the entries and no messages yet.
void GetSeasonMaterialForNode(const SNodePropertyValue& sSlot, CNode* pNode, int nRecord,
                              const std::vector<SNodeEdit>& vecEdits, int32_t* pSecondOverride, int32_t& nMaterialId,
                              int32_t& nSecond, bool bQuiet, int32_t* pUvPatch);

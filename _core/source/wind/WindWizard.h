#pragma once
// The wind wizard: sets up the whole wind of a model from a few questions about the plant.
#include <vector>

class CFan;

// What the user answered in the wind wizard's dialog, each answer as the index of its combo box (or slider).
// The dialog fills it; the set-ups read it and never index a table with an answer outside its range.
struct SWindWizardAnswers
{
        // 0 "Stately shade tree", 1 "Tall pine tree", 2 "Ornamental, cultivated tree", 3 "Palm tree", 4 "Bush",
        // 5 "Grass", 6 "Fern".
        int m_nModel = 0;
        // 0 "Set them for me", 1 "Do nothing, mine are fine".
        int m_nWeightsAndLevels = 0;
        // 0 "Breezy", 1 "Calm, occasional gusts", 2 "Calm, occasional breezes", 3 "Calm", 4 "Stormy",
        // 5 "Do nothing (my conditions are fine)".
        int m_nConditions = 0;
        // 0 "Small, rustly leaves (e.g., oak leaves)", 1 "Large, floppy leaves (e.g., magnolia leaves)",
        // 2 "Pine needles", 3 "Wide, flat fronds (e.g., banana tree)", 4 "Long, narrow leaves (e.g., coconut palm)".
        int m_nLeafDescription = 0;
        // "Individually modeled leaves/needles" (asked outside the Visual Effects mode).
        bool m_bIndividualLeaves = false;
        // The favour slider, 0 to 3.
        int m_nFavor = 0;
        // One entry per generator whose template node uses wind, in the model's generator order: 0
        // "Leaves/Needles", 1 "Fruit", 2 "Flowers", 3 "Stationary object", or -1 for a row without a combo box.
        std::vector<int> m_vecGeneratorClasses;
};

// The whole wizard, for the model's one wind object. Does nothing yet: its dialog is not built.
void RunWindWizard(CFan& fan);
// The Visual Effects set-up of an accepted wizard: the branch motion scalars, Chaos of the shared group and level
// 1 become 1 and their Disable switches off, then the preset of the chosen model runs (none for a model index
// outside 0 to 6).
void ApplyVisualEffectsWizard(CFan& fan, const SWindWizardAnswers& answers);
// Selects the generators that use the visual-effects wind level (1 to 4). Does nothing yet.
void SelectGeneratorsUsingWindLevel(CFan& fan, int nLevel);

#pragma once
// The wind wizard: sets up the whole wind of a model from a few questions about the plant.
#include <functional>
#include <string>
#include <vector>

class CFan;
class CGenerator;
class CSplineProperty;
class CTreeModel;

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

struct SFanCurveShape;

// The weight profile that rises late and steeply: (0, 0) to (1, 1), flat at the start.
extern const SFanCurveShape g_sFanWizardRise;

// The classification the wizard preselects for a generator of this name: 1 "Fruit" when the lower-cased name holds
// a fruit word, else 2 "Flowers" for a flower word, else 3 "Stationary object" for a word of a thing that does not
// move, else 0 "Leaves/Needles".
int ClassifyWindWizardGenerator(const std::string& strName);
// The rows the wizard asked, for the set-ups that act on them: every generator whose template node uses wind, in
// the model's generator order, with the class its row was given (0 to 3). A row past the answers or with a class
// outside 0 to 3 (a row without a combo box, a damaged record) is skipped.
void ForEachClassifiedWindGenerator(const CTreeModel& model, const SWindWizardAnswers& answers,
                                    const std::function<void(CGenerator& generator, int nClass)>& visit);
// The whole wizard, for the model's one wind object: asks the questions (nothing in Lumberyard mode, which gets
// a hint instead), records one "Wind wizard" undo step per generator and one for the wind object, runs the
// set-up of the mode and model kind, switches the wind on and applies the conditions. A cancelled dialog changes
// nothing.
void RunWindWizard(CFan& fan);
// The Visual Effects set-up of an accepted wizard: the branch motion scalars, Chaos of the shared group and level
// 1 become 1 and their Disable switches off, then the preset of the chosen model runs (none for a model index
// outside 0 to 6).
void ApplyVisualEffectsWizard(CFan& fan, const SWindWizardAnswers& answers);
// "Set them for me" of the legacy set-ups: every branch-like generator starts a wind level of its own when it is
// long against its parent and its children or the model kind ask for it and it stays above the ground (a trunk
// without a branch-like ancestor only in a model of two generators); its wind weight curve takes the model
// kind's profile.
void SetWizardWindLevels(CFan& fan, const SWindWizardAnswers& answers);
// "Set them for me" of the games set-ups: a branch-like generator starts a wind level below another one, or
// carrying leaves or fronds (for the palm when its leaves are modelled one by one, otherwise from generator level
// 2 on); frond ribs follow the branch wind only for a palm of whole fronds. Then the model is recomputed.
void SetGamesWizardWindLevels(CFan& fan, const SWindWizardAnswers& answers);
// Selects the generators that have a node on the visual-effects wind level (1 to 4); without any, tells the user
// so and keeps the selection.
void SelectGeneratorsUsingWindLevel(CFan& fan, int nLevel);
// The generator's wind weight curve for the active wind type; null without a template node, when the node type
// names none or the property there is no curve.
CSplineProperty* FindGeneratorWindWeight(const CGenerator& generator);

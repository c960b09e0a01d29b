#include "wind/WindWizard.h"

#include "oxacommon/OxaProperty.h"
#include "wind/Fan.h"
#include "wind/FanDefaults.h"

#include <iterator>

void RunWindWizard(CFan& /*fan*/)
{
    // Nothing yet: the wizard's dialog is not built.
}

void ApplyVisualEffectsWizard(CFan& fan, const SWindWizardAnswers& answers)
{
    for (OxaProperty* pScalar : {fan.m_pVfxBranchFrequency, fan.m_pVfxBranchBend, fan.m_pVfxBranchTurbulence,
                                 fan.m_pVfxBranchFlexibility, fan.m_pVfxBranchIndependence, fan.m_pVfxBranchChaos,
                                 fan.m_asVfxBranches[0].m_pChaos, fan.m_asVfxBranches[1].m_pChaos})
        WriteFanValue(pScalar, 1.0f);
    WriteFanValue(fan.m_asVfxBranches[0].m_pDisable, 0.0f);
    WriteFanValue(fan.m_asVfxBranches[1].m_pDisable, 0.0f);

    using Preset = void (CFan::*)(const SWindWizardAnswers&);
    static const Preset s_apPresets[] = {&CFan::ApplyShadeTreePreset, &CFan::ApplyPineTreePreset,
                                         &CFan::ApplyOrnamentalTreePreset, &CFan::ApplyPalmTreePreset,
                                         &CFan::ApplyBushPreset,       &CFan::ApplyGrassPreset,
                                         &CFan::ApplyFernPreset};
    if (answers.m_nModel >= 0 && answers.m_nModel < static_cast<int>(std::size(s_apPresets)))
        (fan.*s_apPresets[answers.m_nModel])(answers);
}

void SelectGeneratorsUsingWindLevel(CFan& /*fan*/, int /*nLevel*/)
{
    // Nothing yet: generators have no wind levels to select by.
}

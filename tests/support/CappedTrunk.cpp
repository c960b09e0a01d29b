#include "CappedTrunk.h"

#include "SampleTreeKit.h"
#include "document/TreeDocument.h"
#include "generators/Generator.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/SplineProperty.h"

CGenerator* AddTrunkCap(CSampleTreeKit& kit, int nStyle)
{
    CGenerator* pCaps = kit.AddChildGenerator("Cap", kit.Trunk(), 2, 0);
    if (pCaps == nullptr)
        return nullptr;
    kit.Set(pCaps, "Generation:Shared:Extend parent", static_cast<float>(nStyle));
    kit.Set(pCaps, "Generation:Shared:Extend parent:Count", 1.0f);
    // The model's first roughness map would displace the dome; these caps show their shape alone.
    kit.Set(pCaps, "Displacement:Amount", 0.0f);
    // An open end: the trunk keeps its radius to the tip, so that its last ring has a hole to close.
    auto* pRadius = dynamic_cast<CSplineProperty*>(kit.Trunk()->FindProperty("Skin:Radius:Absolute"));
    if (pRadius == nullptr)
        return nullptr;
    pRadius->AllocateProfileSpline();
    pRadius->GetProfileSpline()->SetPreset(1);
    return kit.GetErrors().empty() ? pCaps : nullptr;
}

bool WriteCappedTrunkModelFile(const std::string& strPath, std::string& strError)
{
    CTreeDocument document;
    CSampleTreeKit kit(SSampleTreeRecipe::Trunk(), document.GetModel());
    kit.SpreadForViewing();
    const CGenerator* pCaps = AddTrunkCap(kit);
    strError.clear();
    for (const std::string& strName : kit.GetErrors())
        strError += "not found: " + strName + "\n";
    if (pCaps == nullptr || !strError.empty())
        return false;
    if (!document.SaveModelFile(strPath))
    {
        strError = "not written: " + strPath;
        return false;
    }
    return true;
}

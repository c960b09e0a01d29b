#include "KnottedTrunk.h"

#include "SampleTreeKit.h"
#include "document/TreeDocument.h"
#include "generators/Generator.h"

CGenerator* AddTrunkKnot(CSampleTreeKit& kit, float fPosition, bool bQuiet)
{
    CGenerator* pKnots = kit.AddChildGenerator("Knot", kit.Trunk(), 2, 1);
    if (pKnots == nullptr)
        return nullptr;
    kit.Set(pKnots, "Generation:First", fPosition);
    kit.Set(pKnots, "Generation:Last", fPosition);
    if (bQuiet)
        for (const char* szName : {"Outer:Noise:Shape:Amount", "Outer:Noise:Offset:Amount", "Inner:Noise:Shape:Amount",
                                   "Core:Noise:Shape:Amount", "Core:Noise:Offset:Amount"})
            kit.Set(pKnots, szName, 0.0f);
    return kit.GetErrors().empty() ? pKnots : nullptr;
}

bool WriteKnottedTrunkModelFile(const std::string& strPath, std::string& strError, float fSize)
{
    CTreeDocument document;
    CSampleTreeKit kit(SSampleTreeRecipe::Trunk(), document.GetModel());
    kit.SpreadForViewing();
    CGenerator* pKnots = AddTrunkKnot(kit);
    kit.Set(pKnots, "Outer:Size", fSize);
    strError.clear();
    for (const std::string& strName : kit.GetErrors())
        strError += "not found: " + strName + "\n";
    if (pKnots == nullptr || !strError.empty())
        return false;
    if (!document.SaveModelFile(strPath))
    {
        strError = "not written: " + strPath;
        return false;
    }
    return true;
}

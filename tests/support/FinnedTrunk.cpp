#include "FinnedTrunk.h"

#include "SampleTreeKit.h"
#include "document/TreeDocument.h"
#include "generators/Generator.h"

CGenerator* AddTrunkFins(CSampleTreeKit& kit, int nCount, float fSize, float fStartAngle)
{
    CGenerator* pFins = kit.AddChildGenerator("Fin", kit.Trunk(), 2, nCount);
    if (pFins == nullptr)
        return nullptr;
    kit.Set(pFins, "Fins:Flip", 0.0f);
    kit.Set(pFins, "Orientation:Style", 0.0f);
    kit.Set(pFins, "Orientation:Start angle", fStartAngle);
    kit.Set(pFins, "Orientation:Roll", 0.0f);
    kit.Set(pFins, "Fins:Size", fSize);
    return kit.GetErrors().empty() ? pFins : nullptr;
}

bool WriteFinnedTrunkModelFile(const std::string& strPath, std::string& strError)
{
    CTreeDocument document;
    CSampleTreeKit kit(SSampleTreeRecipe::Trunk(), document.GetModel());
    kit.SpreadForViewing();
    const CGenerator* pFins = AddTrunkFins(kit, 6, c_fFileFinSize, c_fFileFinStartAngle);
    strError.clear();
    for (const std::string& strName : kit.GetErrors())
        strError += "not found: " + strName + "\n";
    if (pFins == nullptr || !strError.empty())
        return false;
    if (!document.SaveModelFile(strPath))
    {
        strError = "not written: " + strPath;
        return false;
    }
    return true;
}

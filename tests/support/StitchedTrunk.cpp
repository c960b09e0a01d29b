#include "StitchedTrunk.h"

#include "SampleTreeKit.h"
#include "document/TreeDocument.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/core/Node.h"

#include <utility>

SStitchedTrunk AddTrunkStitch(CSampleTreeKit& kit, int nStyle, float fSeal)
{
    for (const auto& [szName, fValue] : {std::pair<const char*, float>{"Spine:Orientation:Start angle", 0.5f},
                                         {"Segments:Length:Absolute", 4.0f},
                                         {"Segments:Radial:Absolute", 8.0f},
                                         {"Displacement:Amount", 0.0f},
                                         {"Displacement:Flares:Radius", 0.0f}})
        kit.SetTrunk(szName, fValue);
    SStitchedTrunk sTrunk;
    sTrunk.m_pStitches = kit.AddChildGenerator("Stitch", kit.Trunk(), 2, 1);
    if (sTrunk.m_pStitches == nullptr)
        return {};
    kit.Set(sTrunk.m_pStitches, "Settings:Style", static_cast<float>(nStyle));
    kit.Set(sTrunk.m_pStitches, "Blend Region:Geometry:Seal", fSeal);
    sTrunk.m_pChildren = kit.AddChildGenerator("Branch", sTrunk.m_pStitches, 3, 1);
    if (sTrunk.m_pChildren == nullptr)
        return {};
    for (const auto& [szName, fValue] : {std::pair<const char*, float>{"Skin:Radius:Absolute", 0.2f},
                                         {"Spine:Orientation:Start angle", 0.5f},
                                         {"Skin:Radius:+ % of parent", 0.0f},
                                         {"Segments:Length:Absolute", 5.0f},
                                         {"Segments:Radial:Absolute", 12.0f},
                                         {"Displacement:Amount", 0.0f},
                                         {"Displacement:Flares:Radius", 0.0f}})
        kit.Set(sTrunk.m_pChildren, szName, fValue);
    return kit.GetErrors().empty() ? sTrunk : SStitchedTrunk{};
}

bool WriteStitchedTrunkModelFile(const std::string& strPath, int nStyle, std::string& strError)
{
    CTreeDocument document;
    CSampleTreeKit kit(SSampleTreeRecipe::Trunk(), document.GetModel());
    const SStitchedTrunk sTrunk = AddTrunkStitch(kit, nStyle, 0.0f);
    strError.clear();
    for (const std::string& strName : kit.GetErrors())
        strError += "not found: " + strName + "\n";
    if (sTrunk.m_pStitches == nullptr || !strError.empty())
        return false;
    if (!document.SaveModelFile(strPath))
    {
        strError = "not written: " + strPath;
        return false;
    }
    return true;
}

CGenerator* FindStitchGenerator(CTreeModel& model)
{
    for (CGenerator* pGenerator : model.m_vecGenerators)
        if (pGenerator->m_pTemplateNode != nullptr && pGenerator->m_pTemplateNode->IsStitchType())
            return pGenerator;
    return nullptr;
}

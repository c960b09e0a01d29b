#include "BakeStitchTree.h"

#include "BranchMeshTube.h"
#include "document/TreeDocument.h"
#include "generators/Generator.h"

#include <utility>

SBakeStitchTree ShapeBakeStitchTree(CSampleTreeKit& kit)
{
    SBakeStitchTree sTree;
    sTree.m_nTubeMesh = AddTubeMesh(kit.Model(), 16, 15);
    if (UseTubeMaterial(kit, kit.Trunk(), sTree.m_nTubeMesh) < 0)
        return sTree;
    kit.SetTrunk("Mesh:Scale", 10.0f);
    // The tube's length runs along the mesh frame's Y: a quarter turn about X stands it up along the trunk's Z.
    kit.SetTrunk("Orientation:Rotate:X", 0.25f);
    sTree.m_pStitches = kit.AddChildGenerator("Stitch", kit.Trunk(), 2, 1);
    kit.Set(sTree.m_pStitches, "Settings:Style", 5.0f);
    sTree.m_pChildren = kit.AddChildGenerator("Branch", sTree.m_pStitches, 3, 1);
    for (const auto& [szName, fValue] : {std::pair<const char*, float>{"Skin:Radius:Absolute", 0.4f},
                                         {"Spine:Orientation:Start angle", 0.0f},
                                         {"Skin:Radius:+ % of parent", 0.0f},
                                         {"Spine:Length:Absolute", 6.0f},
                                         // One turn of U round the branch: the bake maps the trunk into it.
                                         {"UV Mapping:U:+ Relative", 0.0f},
                                         {"Segments:Length:Absolute", 6.0f},
                                         {"Segments:Radial:Absolute", 12.0f},
                                         {"Displacement:Amount", 0.0f},
                                         {"Displacement:Flares:Radius", 0.0f}})
        kit.Set(sTree.m_pChildren, szName, fValue);
    return sTree;
}

bool WriteBakeStitchModelFile(const std::string& strPath, std::string& strError)
{
    CTreeDocument document;
    CSampleTreeKit kit(BakeStitchRecipe(), document.GetModel());
    const SBakeStitchTree sTree = ShapeBakeStitchTree(kit);
    strError.clear();
    for (const std::string& strName : kit.GetErrors())
        strError += "not found: " + strName + "\n";
    if (sTree.m_pChildren == nullptr && strError.empty())
        strError = "the trunk has no mesh list";
    if (!strError.empty())
        return false;
    // Computed before it is saved, so that the file holds the stitch node where the program places it.
    kit.ComputeSynchronously();
    if (!document.SaveModelFile(strPath))
    {
        strError = "not written: " + strPath;
        return false;
    }
    return true;
}

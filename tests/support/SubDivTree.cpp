#include "SubDivTree.h"

#include "SampleTreeKit.h"
#include "document/TreeDocument.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/StartNode/StartNode.h"
#include "nodes/SubDivNode/SubDivNodeTemplate.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/SplineProperty.h"

SSubDivTree AddSubDivTree(CSampleTreeKit& kit)
{
    CTreeModel& model = kit.Model();
    SSubDivTree sTree;
    sTree.m_pCages = kit.AddChildGenerator("Cage", model.m_pRootNode->GetGenerator(), 1, 0);
    sTree.m_pTrunks = kit.AddChildGenerator("SubDiv", sTree.m_pCages, 2, 1);
    sTree.m_pChildren = sTree.m_pTrunks != nullptr ? kit.AddChildGenerator("SubDiv", sTree.m_pTrunks, 3, 1) : nullptr;
    if (sTree.m_pChildren == nullptr)
        return {};
    if (kit.Trunk() != nullptr)
        kit.Trunk()->SetHidden(true);
    kit.Set(sTree.m_pCages, "Subdivision:Level", 1.0f);
    // Stood up: the cage's frame points up, and a start angle of 0 keeps the trunk on it.
    kit.Set(sTree.m_pTrunks, "Spine:Start angle", 0.0f);
    kit.Set(sTree.m_pTrunks, "Spine:Length", 20.0f);
    kit.Set(sTree.m_pTrunks, "Branch:Absolute radius", 2.0f);
    kit.Set(sTree.m_pChildren, "Spine:Start angle", 0.5f);
    kit.Set(sTree.m_pChildren, "Spine:Length", 8.0f);
    kit.Set(sTree.m_pChildren, "Branch:Absolute radius", 0.6f);
    kit.Set(sTree.m_pChildren, "Generation:First", 0.5f);
    kit.Set(sTree.m_pChildren, "Generation:Last", 0.5f);
    for (CGenerator* pGenerator : {sTree.m_pTrunks, sTree.m_pChildren})
    {
        kit.Set(pGenerator, "Spine:Perturbance:Enabled", 0.0f);
        kit.Set(pGenerator, "Physics:Bones", 2.0f);
        // A constant radius: the template's profile closes the tip ring, which the cage refuses to refine.
        auto* pRadius = static_cast<CSplineProperty*>(
            pGenerator->GetDerivedProperties()[static_cast<size_t>(eSubDivRecordBranchAbsoluteRadius)]);
        pRadius->AllocateProfileSpline();
        pRadius->GetProfileSpline()->SetPreset(1);
    }
    return kit.GetErrors().empty() ? sTree : SSubDivTree{};
}

bool WriteSubDivTreeModelFile(const std::string& strPath, std::string& strError)
{
    CTreeDocument document;
    CSampleTreeKit kit(SSampleTreeRecipe::Trunk(), document.GetModel());
    const SSubDivTree sTree = AddSubDivTree(kit);
    strError.clear();
    for (const std::string& strName : kit.GetErrors())
        strError += "not found: " + strName + "\n";
    if (sTree.m_pChildren == nullptr || !strError.empty())
        return false;
    if (!document.SaveModelFile(strPath))
    {
        strError = "not written: " + strPath;
        return false;
    }
    return true;
}

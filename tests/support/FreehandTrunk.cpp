#include "FreehandTrunk.h"

#include "SampleTreeKit.h"
#include "document/TreeDocument.h"
#include "generators/Generator.h"
#include "nodes/BranchNode/BranchNode.h"
#include "nodes/BranchNode/BranchSkinRecord.h"
#include "nodes/core/NodeEditData.h"
#include "oxacommon/OxaProperty.h"

#include <algorithm>
#include <cmath>

CGenerator* EditTrunkByHand(CSampleTreeKit& kit, SFreehandTrunk& sFacts)
{
    kit.ComputeSynchronously();
    CBranchNode* pTrunk = CSampleTreeKit::OnlyNode<CBranchNode>(kit.Trunk());
    if (pTrunk == nullptr || pTrunk->m_sSkin.m_vecRings.size() < 2)
        return nullptr;
    sFacts.m_fSpineLength = pTrunk->GetSpineLength();
    const std::vector<SFrameVertex>& vecRings = pTrunk->m_sSkin.m_vecRings;
    for (size_t i = 1; i < vecRings.size(); ++i)
        sFacts.m_fRingSpacing =
            std::max(sFacts.m_fRingSpacing, (vecRings[i].m_vecPosition - vecRings[i - 1].m_vecPosition).Length());

    const OxaVec3 vecFrameX = pTrunk->m_matFrame.GetColumn(0);
    const float fHorizontal = std::hypot(vecFrameX.x, vecFrameX.y);
    if (fHorizontal > 0.0f)
        sFacts.m_vecBendTarget = OxaVec3(vecFrameX.x / fHorizontal, vecFrameX.y / fHorizontal, 0.0f);

    // The edits as the tools leave them (set directly: the host's undo belongs to no document here).
    pTrunk->CreateEditData();
    SNodeEditData& sData = *pTrunk->m_pEditData;
    sData.nTrimStyle = 0;
    sData.m_fDistanceAlongSampledSpine = SFreehandTrunk::c_fTrimFraction * sFacts.m_fSpineLength;
    SFreehandBend sBend;
    sBend.m_fPivot = SFreehandTrunk::c_fBendPivot;
    sBend.m_fGrab = SFreehandTrunk::c_fBendGrab;
    sBend.m_vecGrabAtBend = OxaVec3(SFreehandTrunk::c_fBendReach, 0.0f, 0.0f);
    sData.m_vecBends.push_back(sBend);
    sData.m_nCurrentBendIndex = 1;
    SClickPlacement sClick;
    sClick.m_fStart = SFreehandTrunk::c_fClickStart;
    sClick.m_nGroup = 1;
    sData.m_vecClicks.push_back(sClick);
    pTrunk->InvalidateGeometry();

    CGenerator* pClicked = kit.AddChildGenerator("Branch", kit.Trunk(), 1, 0);
    if (pClicked == nullptr)
        return nullptr;
    pClicked->SetName("Clicked");
    for (const char* szName : {"Generation:Mode", "Generation:Style"})
        if (OxaProperty* pProperty = pClicked->FindProperty(szName))
            pProperty->SetInt(0);
    kit.Set(pClicked, "Generation:Frequency", 0.0f);
    kit.Set(pClicked, "Generation:Shared:Click place", 1.0f);
    kit.Set(pClicked, "Spine:Orientation:Start angle", 0.5f);
    kit.Set(pClicked, "Spine:Length:Absolute", SFreehandTrunk::c_fChildLength);
    kit.Set(pClicked, "Spine:Length:+ % of parent", 0.0f);
    kit.ComputeSynchronously();
    return kit.GetErrors().empty() ? pClicked : nullptr;
}

bool WriteFreehandTrunkModelFile(const std::string& strPath, std::string& strError, SFreehandTrunk* pFacts)
{
    CTreeDocument document;
    SSampleTreeRecipe sRecipe = SSampleTreeRecipe::BarkTrunk();
    sRecipe.m_strName = "sample_trunk";
    CSampleTreeKit kit(sRecipe, document.GetModel());
    kit.ShapeAsTree();
    SFreehandTrunk sFacts;
    const CGenerator* pClicked = EditTrunkByHand(kit, sFacts);
    if (pFacts != nullptr)
        *pFacts = sFacts;
    strError.clear();
    for (const std::string& strName : kit.GetErrors())
        strError += "not found: " + strName + "\n";
    if (pClicked == nullptr && strError.empty())
        strError = "the trunk was not computed as one branch node";
    if (pClicked == nullptr || !strError.empty())
        return false;
    if (!document.SaveModelFile(strPath))
    {
        strError = "not written: " + strPath;
        return false;
    }
    return true;
}

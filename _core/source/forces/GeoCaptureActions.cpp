// The capture's buttons, its snapping and picks, and the spine generator it sends onto the picked node.
#include "forces/GeoCapture.h"

#include "document/TreeDocument.h"
#include "generators/Generator.h"
#include "model/SceneFactories.h"
#include "model/TreeModel.h"
#include "nodes/core/Node.h"
#include "nodes/core/Skin.h"
#include "oxacommon/OxaDisplaySystem.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/RandomTable.h"
#include "oxacommon/SplineProperty.h"
#include "oxacommon/StrokeConversion.h"

#include <algorithm>
#include <cmath>
#include <ctime>

namespace
{
constexpr const char* c_szCaptureNoBuddy = "<error>INTERNAL: Top dot association not found.\n";

// Null for a null object and for anything that is not a node, so callers need one test.
CNode* CaptureNodeOf(OxaDisplayObject* pObject)
{
    return pObject != nullptr && pObject->IsNode() ? dynamic_cast<CNode*>(pObject) : nullptr;
}

// The point midway through the node's surface along the ray and half the distance to the far wall: the ray
// meets the near wall, then from just inside it the far wall. False when either cast misses.
bool CaptureCastThrough(CNode& node, const OxaVec3& vecOrigin, const OxaVec3& vecEnd, OxaVec3& vecCentre,
                        float& fRadius)
{
    // vecEnd gives the direction and no limit: a wall beyond it still counts. Equal ends have no
    // direction and are refused before the normalising.
    OxaVec3 vecDirection = vecEnd - vecOrigin;
    if (Dot(vecDirection, vecDirection) == 0.0f)
        return false;
    vecDirection = vecDirection.Normalized();
    SSkinVertex sNear{};
    OxaMatrix3 matFrame;
    if (!node.RayCastSurfacePoint(vecOrigin, vecDirection, sNear, matFrame))
        return false;
    const OxaVec3 vecSurface = sNear.in_vPosition.GetXYZ();
    const float fFirst = (vecSurface - vecOrigin).Length();
    SSkinVertex sFar{};
    // The second cast starts a little behind the near wall, or it would meet that same wall again.
    // With the near wall 50 units away it starts at 51; a far wall at 54 then gives a centre at 52
    // and a radius of 2.
    if (!node.RayCastSurfacePoint(vecSurface + vecDirection * (0.02f * fFirst), vecDirection, sFar, matFrame))
        return false;
    const OxaVec3 vecWall = sFar.in_vPosition.GetXYZ();
    vecCentre = (vecSurface + vecWall) * 0.5f;
    fRadius = 0.5f * (vecWall - vecSurface).Length();
    return true;
}

// A ray through the picked point along the view's look direction, long enough to cross any tree.
void CapturePickRay(const OxaVec3& vecHit, OxaVec3& vecOrigin, OxaVec3& vecEnd)
{
    OxaVec3 vecLook = g_pSysApp->GetLookVector();
    // A zero look vector cannot be normalised; the y axis stands in, so the ray keeps a direction.
    if (Dot(vecLook, vecLook) == 0.0f)
        vecLook = OxaVec3(0.0f, 1.0f, 0.0f);
    vecLook = vecLook.Normalized();
    constexpr float c_fReach = 1.0e4f;
    vecOrigin = vecHit - vecLook * c_fReach;
    vecEnd = vecHit + vecLook * c_fReach;
}
} // namespace

// Null for an end dot without a buddy, so callers test the result before use.
CGeoCapture* CGeoCapture::GetSequenceOwner()
{
    return m_eType == 0 ? this : m_pBuddy;
}

bool CGeoCapture::IsActionProperty(OxaProperty* pProperty)
{
    // The button pointers are null until they are set, so without the null test a null property
    // would match an unset button.
    if (pProperty != nullptr &&
        (pProperty == m_pSetSequence || pProperty == m_pClearSequence || pProperty == m_pSendSpine ||
         pProperty == m_pSelectBuddy))
        return true;
    return OxaDisplayObject::IsActionProperty(pProperty);
}

void CGeoCapture::OnPropertyAction(OxaProperty* pProperty)
{
    if (pProperty == nullptr)
        return;
    // These three work on the start dot's sequence, whichever dot of the pair shows the button;
    // the buddy button below works on this dot itself.
    const bool bSequenceAction =
        pProperty == m_pSetSequence || pProperty == m_pClearSequence || pProperty == m_pSendSpine;
    if (bSequenceAction)
    {
        // An end dot hands its action to the start dot, unless that one is missing or does it itself (both
        // selected): then the end dot only selects itself.
        CGeoCapture* pOwner = GetSequenceOwner();
        // Past this test pOwner is not null: for a start dot it is this object, for an end dot it
        // was just checked. With both dots selected and both receiving the action, the start dot
        // does the work once.
        if (m_eType != 0 && (pOwner == nullptr || pOwner->IsSelected()))
        {
            SetSelected(true);
            return;
        }
        if (pProperty == m_pSendSpine)
        {
            // The pick is requested for the owner and not for this dot, because OnNodePicked
            // refuses any dot that is not of type 0.
            if (OxaDisplaySystem* pDisplay = g_pSysApp->GetActiveDisplaySystem())
                pDisplay->RequestPick(pOwner, 1);
        }
        else if (pProperty == m_pSetSequence)
        {
            // Without the buddy there is no sequence to set; the error is told once.
            if (pOwner->m_pBuddy == nullptr)
                g_pSysApp->Print("%s", c_szCaptureNoBuddy);
            else
            {
                pOwner->ResetSequence();
                if (OxaDisplaySystem* pDisplay = g_pSysApp->GetActiveDisplaySystem())
                    pDisplay->RequestPick(pOwner, 2);
            }
        }
        else
            pOwner->ResetSequence();
        // Selects the dot whose button was pressed, which may be the end dot although the start
        // dot did the work.
        SetSelected(true);
        return;
    }
    if (pProperty == m_pSelectBuddy)
    {
        if (m_pBuddy == nullptr)
        {
            g_pSysApp->Print("%s", c_szCaptureNoBuddy);
            return;
        }
        m_pBuddy->SetSelected(true);
        // With Shift or Control held the buddy joins the selection; otherwise the selection moves
        // over to it.
        if (!g_pSysApp->IsShiftDown() && !g_pSysApp->IsControlDown())
            SetSelected(false);
        g_pSysApp->ActivateTreeWindow(nullptr);
        g_pSysApp->RequestRedrawAll();
        return;
    }
    OxaDisplayObject::OnPropertyAction(pProperty);
}

void CGeoCapture::ResetSequence()
{
    if (m_pBuddy == nullptr)
    {
        g_pSysApp->Print("%s", c_szCaptureNoBuddy);
        return;
    }
    // Start first, end last. OnPointPicked and UpdateChildren rely on this order: picks go in
    // before the last point, and the two ends follow the dots.
    m_vecSequence = {GetTranslation(), m_pBuddy->GetTranslation()};
    g_pSysApp->RequestRedrawAll();
}

void CGeoCapture::UpdateChildren(bool bFromParent)
{
    OxaDisplayObject::UpdateChildren(bFromParent);
    // During a load the sequence stays as the file gives it.
    if (g_pSysApp->IsLoadingDocument())
        return;
    CGeoCapture* pOwner = GetSequenceOwner();
    // A selected start dot moves with the end dot and keeps its own sequence in step.
    if (pOwner == nullptr || (m_eType != 0 && pOwner->IsSelected()))
        return;
    // Below two points there is no separate first and last point to move.
    if (pOwner->m_vecSequence.size() < 2)
        return;
    // Both ends are refreshed, whichever dot moved, and the points between them stay put. From S,
    // p, E a move of the end dot makes S, p, E'.
    pOwner->m_vecSequence.front() = pOwner->GetTranslation();
    if (pOwner->m_pBuddy != nullptr)
        pOwner->m_vecSequence.back() = pOwner->m_pBuddy->GetTranslation();
}

void CGeoCapture::Drag(const OxaVec3& vecPosition, const OxaVec3& /*vecLook*/, bool /*bFlag*/,
                       OxaDisplayObject* pTarget, const OxaVec3& vecRayOrigin, const OxaVec3& vecRayEnd)
{
    // Without a node under the cursor the dot stays where it is; Drag does not move it freely.
    CNode* pNode = CaptureNodeOf(pTarget);
    if (pNode == nullptr)
        return;
    OxaVec3 vecSnapped;
    float fRadius = 0.0f;
    // A branch is snapped to from vecPosition: the start value found for that position is
    // evaluated to a point on the spine. Other nodes have no such spine and use the pick ray
    // instead.
    if (pNode->IsBranchType())
    {
        float fStart = 0.0f;
        float fAngle = 0.0f;
        int nValue = 0;
        if (!pNode->FindStartAndAngle(vecPosition, fStart, fAngle, nValue))
            return;
        OxaMatrix3 matFrame;
        OxaMatrix3 matAttach;
        float fDistance = 0.0f;
        float fAttachRadius = 0.0f;
        if (!pNode->EvaluateFrame(-1, vecSnapped, matFrame, matAttach, fDistance, fStart, 0.0f, fAttachRadius,
                                  nullptr, 0, nullptr, 0))
            return;
        fRadius = pNode->GetBranchRadius(fStart);
    }
    else if (!CaptureCastThrough(*pNode, vecRayOrigin, vecRayEnd, vecSnapped, fRadius))
        return;
    // Reached after a successful snap; the failing paths return before it, so position and
    // suggested radius change together or not at all. A radius of 0.5 suggests 0.3.
    m_fSuggestedRadius = 0.6f * fRadius;
    SetTranslation(vecSnapped);
}

void CGeoCapture::OnPointPicked(const OxaVec3& vecHit, CNode* pNode)
{
    if (pNode == nullptr)
        return;
    // Saved before the sequence and the radius change, so that undo brings back the state without
    // this point.
    g_pSysApp->SaveUndoState(this, "Point in sequence", false);
    OxaVec3 vecPoint = vecHit;
    OxaVec3 vecOrigin;
    OxaVec3 vecEnd;
    CapturePickRay(vecHit, vecOrigin, vecEnd);
    OxaVec3 vecCentre;
    float fRadius = 0.0f;
    // When the ray does not pass through two walls, the picked surface point itself is used and
    // the suggested radius stays as it was.
    if (CaptureCastThrough(*pNode, vecOrigin, vecEnd, vecCentre, fRadius))
    {
        vecPoint = vecCentre;
        m_fSuggestedRadius = 0.6f * fRadius;
    }
    // The end stays last.
    m_vecSequence.insert(m_vecSequence.empty() ? m_vecSequence.end() : m_vecSequence.end() - 1, vecPoint);
    // The new point went in just before the last one, so picks line up in the order they were
    // made: from S, E the picks p and q give S, p, E and then S, p, q, E.
    g_pSysApp->RequestRedrawAll();
}

std::string CGeoCapture::GetPickPrompt(int ePickKind)
{
    if (ePickKind == 1)
        return "Please pick the parent node";
    if (ePickKind == 2)
        return "Please pick a sequence from start ('S') to end ('E')";
    return {};
}

std::vector<OxaVec3> CGeoCapture::GetSpinePoints()
{
    std::vector<OxaVec3> vecPoints;
    if (m_vecSequence.size() > 1)
    {
        // Three sequence points come out as 30 spine points.
        ResamplePolyline(m_vecSequence, vecPoints, static_cast<int>(10 * m_vecSequence.size()));
        return vecPoints;
    }
    // Without a buddy this yields a single point, which CreateSpineGenerator refuses as too short.
    vecPoints.push_back(GetTranslation());
    if (m_pBuddy != nullptr)
        vecPoints.push_back(m_pBuddy->GetTranslation());
    return vecPoints;
}

void CGeoCapture::OnNodePicked(OxaDisplayObject* pObject)
{
    CNode* pNode = CaptureNodeOf(pObject);
    if (pNode == nullptr)
        return;
    // Tested here because the pick arrives later than the button press, and the buddy may be gone
    // in between.
    if (m_pBuddy == nullptr)
    {
        g_pSysApp->Print("%s", c_szCaptureNoBuddy);
        return;
    }
    if (m_eType != 0)
    {
        g_pSysApp->Print("<error>INTERNAL: Node delivered to invalid object.\n");
        return;
    }
    // Collects the generators directly below the picked node's generator that are hand-drawn and
    // whose template node is a branch. If there are none, the menu is skipped and a new generator
    // is made at once.
    std::vector<CGenerator*> vecCandidates;
    if (m_pModel != nullptr && pNode->GetGenerator() != nullptr)
    {
        std::vector<CGenerator*> vecChildren;
        m_pModel->GetChildGenerators(pNode->GetGenerator(), vecChildren);
        for (CGenerator* pChild : vecChildren)
            if (pChild != nullptr && pChild->m_bHandDrawn && pChild->m_pTemplateNode != nullptr &&
                pChild->m_pTemplateNode->IsBranchType())
                vecCandidates.push_back(pChild);
    }
    const std::vector<OxaVec3> vecPoints = GetSpinePoints();
    if (vecCandidates.empty())
    {
        CreateSpineGenerator(pNode, vecPoints);
        return;
    }
    // The hand-drawn spine generators already under the node, then (after a separator) a new one.
    std::vector<std::string> vecEntries;
    for (CGenerator* pCandidate : vecCandidates)
        vecEntries.push_back(pCandidate->GetName() + (pCandidate->IsHidden() ? " (hidden)" : ""));
    // The empty entry is the separator, and it counts as an index. With two candidates the entries
    // are 0 and 1, the separator 2 and "New generator" 3.
    vecEntries.emplace_back();
    vecEntries.emplace_back("New generator");
    OxaDisplaySystem* pDisplay = g_pSysApp->GetActiveDisplaySystem();
    const int nChosen = pDisplay != nullptr ? pDisplay->ChooseFromPopupMenu(vecEntries) : -1;
    // An index below the candidate count picks that generator, and the last index makes a new one.
    // The separator, or -1 when there is no display system, does neither.
    if (nChosen >= 0 && static_cast<size_t>(nChosen) < vecCandidates.size())
        AddSpineNode(pNode, vecCandidates[static_cast<size_t>(nChosen)], vecPoints);
    else if (nChosen == static_cast<int>(vecEntries.size()) - 1)
        CreateSpineGenerator(pNode, vecPoints);
}

CGenerator* CGeoCapture::CreateSpineGenerator(CNode* pParent, const std::vector<OxaVec3>& vecPoints)
{
    // Two points are the least that give a spine a direction and a length for the fallback radius.
    if (pParent == nullptr || vecPoints.size() < 2)
        return nullptr;
    // The template is loaded into the active document, so the generator is linked in that
    // document's model and not through m_pModel.
    auto* pDocument = dynamic_cast<CTreeDocument*>(g_pSysApp->GetActiveDisplaySystem());
    CGenerator* pParentGenerator = pParent->GetGenerator();
    if (pDocument == nullptr || pParentGenerator == nullptr)
    {
        g_pSysApp->Print("<error>INTERNAL: Invalid model.\n");
        return nullptr;
    }
    CTreeModel& model = pDocument->GetModel();
    // Chosen before the template is loaded, so that the generator it brings in cannot take the
    // name "Spine" first and force a different one.
    const std::string strName = model.MakeUniqueGeneratorName("Spine");
    std::vector<CGenerator*> vecAdded;
    if (!pDocument->LoadTemplateFile(g_pSysApp->GetApplicationDir() + "/../internal_templates/spine.gvt", true,
                                     true, &vecAdded))
    {
        g_pSysApp->Print("<error>INTERNAL: Could not create spine generator.\n");
        return nullptr;
    }
    // The code below links, names and sizes a single generator, so a template that adds none or
    // several is refused.
    if (vecAdded.size() != 1 || vecAdded.front() == nullptr)
    {
        g_pSysApp->Print("<error>INTERNAL: Invalid spine template.\n");
        return nullptr;
    }
    CGenerator* pGenerator = vecAdded.front();
    SetSelected(true);
    LinkGenerators(&model, pParentGenerator, pGenerator);
    // The level is taken from the parent generator: under one of level 2 the new one gets level 3.
    pGenerator->SetLevel(pParentGenerator->GetLevel() + 1);
    pGenerator->SetName(strName);

    float fRadius = m_fSuggestedRadius;
    // The negated test also catches the -1 of a dot that was never snapped, and a NaN. The
    // fallback is 3 percent of the straight distance between the ends: 10 units apart gives 0.3.
    if (!(fRadius > 0.0f))
        fRadius = 0.03f * (vecPoints.back() - vecPoints.front()).Length();
    OxaProperty* pRadius = pGenerator->FindProperty("Skin:Radius:Absolute");
    // If both ends coincide, the fallback is 0 and the template's own radius stays. The spline
    // test has to come before the static_cast, which checks nothing itself.
    if (fRadius > 0.0f && pRadius != nullptr && pRadius->IsSplineProperty())
    {
        auto* pCurve = static_cast<CSplineProperty*>(pRadius);
        // Listeners are notified when the value really changes, and not for a radius the template
        // already has.
        if (pCurve->m_fValue != fRadius)
        {
            pCurve->m_fValue = fRadius;
            pCurve->NotifyValuesChanged();
        }
    }
    // Comes after the radius is set, because AddSpineNode computes the new node's property values
    // from the generator.
    AddSpineNode(pParent, pGenerator, vecPoints);
    g_pSysApp->RefreshGenerationEditor();
    return pGenerator;
}

CNode* CGeoCapture::AddSpineNode(CNode* pParent, CGenerator* pGenerator, const std::vector<OxaVec3>& vecPoints)
{
    if (pParent == nullptr || pGenerator == nullptr || pGenerator->m_pTemplateNode == nullptr)
        return nullptr;
    // The template node serves as a factory: CreateNew gives the new node, and the template itself
    // stays out of the tree.
    CNode* pNode = pGenerator->m_pTemplateNode->CreateNew();
    pNode->SetGenerator(pGenerator);
    pGenerator->AddNode(pNode);

    if (pParent->IsBranchType())
    {
        float fStart = 0.0f;
        float fAngle = 0.0f;
        int nValue = 0;
        // On a branch the spine starts where its first point lies along the parent. If no such
        // place is found, the start values stay as CreateNew left them.
        if (!vecPoints.empty() && pParent->FindStartAndAngle(vecPoints.front(), fStart, fAngle, nValue))
        {
            pNode->SetAbsoluteStartPercent(fStart);
            pNode->SetRelativeStartPercent(fStart);
        }
    }
    else
    {
        // A parent that is not a branch has no length to measure along, so the start is 0.
        pNode->SetAbsoluteStartPercent(0.0f);
        pNode->SetRelativeStartPercent(0.0f);
    }
    // A fresh seed for every node sent, from the wall clock.
    const auto uiEntry = static_cast<unsigned>(std::time(nullptr) % 9999) + 1;
    // The entry lies between 1 and 9999, and its table value is scaled by 2 to the power 31: a
    // value of 0.5 gives the seed 1073741824.
    pNode->m_uiSeed = static_cast<uint32_t>(static_cast<double>(RandomTable[uiEntry]) * 2147483648.0);
    pNode->SetInheritedSizeScalar(pParent->GetEffectiveSizeScalar());

    // Beside the parent's other children of this generator.
    const std::vector<OxaDisplayObject*>& vecChildren = pParent->GetChildren();
    // Searched from the back for the last child of this generator; the new node goes right after
    // it, or at the end if there is none. With children of generators G, G, H, a new node of G
    // goes in at index 2.
    size_t nInsert = vecChildren.size();
    for (size_t i = vecChildren.size(); i-- > 0;)
    {
        const CNode* pChild = CaptureNodeOf(vecChildren[i]);
        if (pChild != nullptr && pChild->GetGenerator() == pGenerator)
        {
            nInsert = i + 1;
            break;
        }
    }
    pParent->InsertChild(pNode, nInsert);
    // InsertChild may decline the link, and the node's parent afterwards shows whether it was
    // made. The stroke is not applied to a node left outside the tree.
    if (pNode->GetParent() != pParent)
        return nullptr;

    // The values are computed once the node has its parent, start, seed and size scalar, and
    // before the stroke gives it its shape.
    pGenerator->ComputeNodePropertyValues(pNode, false, true);
    pNode->CreateHandDrawnFromStroke(vecPoints, 0.0f);
    return pNode;
}

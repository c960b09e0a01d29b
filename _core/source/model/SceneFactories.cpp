/*
 * Creates the objects a tree model holds and hands each one to the model by appending its raw
 * pointer to the list for its kind. Objects with rows of their own get them before the append, and
 * steps that go through the model's lists, such as refreshing assets or passing forces to
 * generators, follow it. The application object supplies the state that decides on selection and
 * display: loading, restoring, pasting and the active document. Links take a stricter path, since
 * a cycle test can refuse one and older links into the target are removed first.
 */
#include "model/SceneFactories.h"

#include "document/TreeDocument.h"
#include "forces/CollisionObject.h"
#include "forces/ForceObject.h"
#include "forces/GeoCapture.h"
#include "forces/Projector.h"
#include "forces/SceneCamera.h"
#include "generators/Generator.h"
#include "generators/Link.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/OxaUuidGuid.h"

#include <QUuid>
#include <algorithm>
#include <cfloat>
#include <charconv>
#include <climits>
#include <set>

namespace
{
// A scene object made by a command joins the view of the document that owns its model; an open, a paste, a merge
// and an undo step bring the view in step once they are done.
void ShowCreatedSceneObject(CTreeModel* pModel)
{
    if (g_pSysApp->IsLoadingDocument() || g_pSysApp->IsRestoringSnapshot() || g_pSysApp->IsPastingObjects())
        return;
    // There may be no active document, or it may own another model. Comparing the addresses keeps
    // an object made in a model behind the scenes from touching the view in front.
    CTreeDocument* pDocument = g_pSysApp->GetActiveTreeDocument();
    if (pDocument != nullptr && &pDocument->GetModel() == pModel)
        pDocument->ShowSceneObjects();
}
} // namespace

CGenerator* CreateGenerator(CTreeModel* pModel, CNode* pTemplate, bool bRefreshAssetLists)
{
    auto* pGenerator = new CGenerator(pModel, pTemplate);
    pModel->m_vecGenerators.push_back(pGenerator);
    // The force rows come from the forces the model holds at this moment. A force created later
    // reaches this generator through the loop in CreateForceObject, which is why the generator has
    // to be in the model's list.
    pGenerator->UpdateForceProperties(pModel->m_vecForces);
    if (bRefreshAssetLists)
        RefreshGeneratorAssetLists(pModel);
    return pGenerator;
}

void RefreshGeneratorAssetLists(CTreeModel* pModel)
{
    pModel->RefreshMaterialReferences(true, false);
    pModel->RefreshRoughnessReferences(false);
    pModel->RefreshMeshReferences(true, false);
}

bool IsGeneratorOrAncestor(const CTreeModel& model, const CGenerator* pCandidate, const CGenerator* pGenerator)
{
    // The walk goes upward with a stack, from a link's target to its source. With links A to B and
    // B to C, asking whether A is above C visits C, B and A and answers true, while asking whether
    // C is above A visits A alone and answers false.
    std::set<const CGenerator*> setVisited;
    std::vector<const CGenerator*> vecPending = {pGenerator};
    while (!vecPending.empty())
    {
        const CGenerator* pCurrent = vecPending.back();
        vecPending.pop_back();
        // Comparing before the visited test makes a generator count as its own ancestor, so
        // LinkGenerators also refuses a link from a generator to itself.
        if (pCurrent == pCandidate)
            return true;
        if (!setVisited.insert(pCurrent).second)
            continue;
        // A generator can have several links entering it, so the whole list is scanned for each
        // one visited. Links without a source are passed over, which keeps null out of the pending
        // list.
        for (const CLink* pLink : model.m_vecLinks)
            if (pLink->GetTarget() == pCurrent && pLink->GetSource() != nullptr)
                vecPending.push_back(pLink->GetSource());
    }
    return false;
}

CLink* LinkGenerators(CTreeModel* pModel, CGenerator* pSource, CGenerator* pTarget)
{
    // A new link closes a cycle exactly when its target already lies above its source, so the
    // target is the candidate and the walk starts at the source. With A to B in place, linking B
    // to A starts at B, meets A and is refused. A link with an end missing cannot close a cycle
    // and skips the walk.
    if (pSource != nullptr && pTarget != nullptr && IsGeneratorOrAncestor(*pModel, pTarget, pSource))
    {
        // The graph walks of the computation rely on a graph without cycles.
        g_pSysApp->Print("<error>[INTERNAL ERROR - %s]A link from \"%s\" to \"%s\" would close a cycle; not linked.\n",
                         pModel->GetName().c_str(), pSource->GetName().c_str(), pTarget->GetName().c_str());
        return nullptr;
    }

    // The new link stays out of m_vecLinks until the end. It already names pTarget, so the loop
    // below would otherwise collect it with the old links and have it deleted.
    auto* pLink = new CLink();
    pLink->SetSource(pSource);
    pLink->SetTarget(pTarget);
    if (pSource != nullptr)
        pSource->MarkForRecompute();

    if (pTarget != nullptr)
    {
        // The old links are gathered first and deleted in one call, so that the list does not
        // change while the loop walks it.
        std::vector<OxaPropertyContainer*> vecOldLinks;
        for (CLink* pOld : pModel->m_vecLinks)
            if (pOld->GetTarget() == pTarget)
            {
                g_pSysApp->SaveUndoState(pOld, "link creation", false);
                vecOldLinks.push_back(pOld);
            }
        // Having no old links counts as success, and the short-circuit then skips the deletion
        // call. When the deletion does not go through, the hand-drawn marking is the one step left
        // out.
        const bool bDeleted = vecOldLinks.empty() || pModel->DeleteObjects(vecOldLinks, true);
        if (bDeleted && pTarget->m_bHandDrawn)
        {
            // The mark is cleared on the source's present children before the target receives it,
            // so it moves to the generator linked last. Without a source there are no siblings to
            // clear and the target is simply marked.
            if (pSource != nullptr)
            {
                std::vector<CGenerator*> vecSiblings;
                pModel->GetChildGenerators(pSource, vecSiblings);
                for (CGenerator* pSibling : vecSiblings)
                    if (pSibling != nullptr)
                        pSibling->m_bHandDrawnTarget = false;
            }
            pTarget->m_bHandDrawnTarget = true;
        }
    }
    pModel->m_vecLinks.push_back(pLink);
    g_pSysApp->RefreshPropertyBar(true, false);
    return pLink;
}

CForceObject* CreateForceObject(CTreeModel* pModel, int nKind, bool bSelect)
{
    auto* pForce = new CForceObject(pModel);
    // A kind that the type row already holds is not written again. The row is set before GetKind
    // is asked below.
    if (pForce->m_pType != nullptr && pForce->m_pType->GetInt() != nKind)
        pForce->m_pType->SetClampedInt(nKind);
    // The name is chosen while the force is still outside m_vecForces, so the force itself is not
    // one of the list's entries at that time.
    pForce->SetName(pModel->MakeUniqueForceName("Force"));
    // A force of another kind takes over the model's LOD count as a plain number. A geometry force
    // also has display models and mesh LODs that depend on it, so both are flagged to be built
    // again.
    if (pForce->m_nLodCount != pModel->m_nLodCount)
    {
        pForce->m_nLodCount = pModel->m_nLodCount;
        if (pForce->GetKind() == CForceObject::eForceGeometry)
        {
            pForce->m_bReloadDisplayModels = true;
            pForce->m_bRebuildMeshLods = true;
        }
    }
    g_pSysApp->RequestRedrawAll();
    // The append has to precede the loop over the generators, which hands each of them the
    // complete list; done later, the new force would be missing from their properties.
    pModel->m_vecForces.push_back(pForce);
    pModel->RefreshMeshReferences(false, false);
    pModel->RefreshMaterialReferences(false, false);
    for (CGenerator* pGenerator : pModel->m_vecGenerators)
        pGenerator->UpdateForceProperties(pModel->m_vecForces);
    // Each generator has just been brought in step with the full list, so no force change is left
    // pending.
    pModel->m_bForcesChanged = false;
    if (bSelect && !g_pSysApp->IsPastingObjects())
    {
        g_pSysApp->SelectAll(false);
        pForce->SetSelected(true);
        g_pSysApp->ActivateTreeWindow(nullptr);
    }
    pModel->RefreshMaterialReferences(true, false);
    pModel->RefreshMeshReferences(true, false);
    ShowCreatedSceneObject(pModel);
    return pForce;
}

CCollisionObject* CreateCollisionObject(CTreeModel* pModel)
{
    auto* pObject = new CCollisionObject(pModel);
    OxaProperty* pType = pObject->AddProperty("Collision object:Type", OxaProperty::eTypeInteger, true);
    OxaProperty* pRadius = pObject->AddProperty("Collision object:Radius", OxaProperty::eTypeReal, true);
    OxaProperty* pHeight = pObject->AddProperty("Collision object:Height", OxaProperty::eTypeReal, true);
    OxaProperty* pUserData = pObject->AddProperty("Collision object:User data", OxaProperty::eTypeString, true);
    pObject->CreateTransformProperties(true, false);
    // The members are filled before RunChangePass, so that the pass finds the rows through them.
    pObject->m_pType = pType;
    pObject->m_pRadius = pRadius;
    pObject->m_pHeight = pHeight;
    pObject->m_pUserData = pUserData;
    // No item is chosen here, so the type keeps the value the property starts with.
    pType->SetComboLists({"Sphere", "Capsule"}, {});
    // The radius may take any finite float, negative ones included, while the height is kept at
    // 0.1 or above.
    pRadius->SetClamp(-FLT_MAX, FLT_MAX);
    pHeight->SetClamp(0.1f, FLT_MAX);
    pRadius->SetAsFloat(5.0);
    pHeight->SetAsFloat(10.0);
    // The box and the height row's state are right from the start.
    pObject->RunChangePass();
    pModel->m_vecCollisionObjects.push_back(pObject);
    ShowCreatedSceneObject(pModel);
    return pObject;
}

CSceneCamera* CreateSceneCamera(CTreeModel* pModel)
{
    // Name, properties and selection stay as the constructor leaves them.
    auto* pCamera = new CSceneCamera(pModel);
    pModel->m_vecSceneCameras.push_back(pCamera);
    ShowCreatedSceneObject(pModel);
    return pCamera;
}

namespace
{
// A null from AddProperty is passed on, so the result has to be tested before use, as
// CreateProjector does with the shape.
OxaProperty* AddProjectorCombo(CProjector& projector, const char* szName, const std::vector<std::string>& vecTexts)
{
    OxaProperty* pProperty = projector.AddProperty(szName, OxaProperty::eTypeInteger, true);
    if (pProperty != nullptr)
        pProperty->SetComboLists(vecTexts, {});
    return pProperty;
}

// The limits go in before the start value. The start values given by CreateProjector all lie
// within their limits, so a new row must keep to that as well.
OxaProperty* AddProjectorReal(CProjector& projector, const char* szName, float fMinimum, float fMaximum, float fValue)
{
    OxaProperty* pProperty = projector.AddProperty(szName, OxaProperty::eTypeReal, true);
    if (pProperty != nullptr)
    {
        pProperty->SetClamp(fMinimum, fMaximum);
        pProperty->SetAsFloat(fValue);
    }
    return pProperty;
}

std::string MakeUniqueProjectorName(const CTreeModel& model, std::string strCandidate)
{
    // A name met anywhere in the list counts up the candidate and starts the walk again.
    for (size_t i = 0; i < model.m_vecProjectors.size(); ++i)
        if (model.m_vecProjectors[i] != nullptr && model.m_vecProjectors[i]->GetName() == strCandidate)
        {
            // The restart is needed because an entry already passed may hold the new candidate.
            // With "Projector 2" listed before "Projector", the second entry turns the candidate
            // into "Projector 2", the new walk meets the first entry, and the result is "Projector
            // 3".
            strCandidate = NextNumberedName(strCandidate);
            // The largest size_t wraps to 0 at the loop's ++i, which is defined for unsigned
            // types, so the walk resumes at the first entry.
            i = static_cast<size_t>(-1);
        }
    return strCandidate;
}

// What a new projector or capture does last: the model's asset lists reach it, and it becomes the one
// selected object unless the active document asks otherwise.
void AnnounceNewSceneObject(CTreeModel* pModel, OxaPropertyContainer* pObject)
{
    // The refresh goes through the model and not through pObject, so callers append the object
    // first.
    pModel->RefreshMeshReferences(true, false);
    pModel->RefreshMaterialReferences(true, false);
    if (!g_pSysApp->IsActiveDocumentFlagged())
    {
        g_pSysApp->SelectAll(false);
        pObject->SetSelected(true);
        g_pSysApp->ActivateTreeWindow(nullptr);
    }
}
} // namespace

CProjector* CreateProjector(CTreeModel* pModel, int nShape)
{
    auto* pProjector = new CProjector(pModel);
    pProjector->SetName("Projector");
    CProjector& p = *pProjector;
    p.m_pStatus = AddProjectorCombo(p, "Settings:Status", {"Enabled", "Disabled (reset)"});
    p.m_pIconScale = AddProjectorReal(p, "Settings:Icon scale", 0.0f, FLT_MAX, 1.0f);
    // The six items correspond to the range 0 to 5 that nShape is limited to below; a further item
    // needs both of those limits raised.
    p.m_pShape = AddProjectorCombo(p, "Shape:Type", {"Disk", "Rectangle", "Sphere", "Cylinder", "Capsule", "Spot"});
    p.m_pCountAbsolute = p.AddProperty("Ray Casting:Count:Absolute", OxaProperty::eTypeInteger, true);
    p.m_pCountRelative = AddProjectorReal(p, "Ray Casting:Count:+ Relative", 0.0f, FLT_MAX, 0.0f);
    p.m_pDistance = AddProjectorReal(p, "Ray Casting:Attributes:Distance", 0.0f, FLT_MAX, 20.0f);
    p.m_pDirection = AddProjectorCombo(p, "Ray Casting:Attributes:Direction", {"Away", "Towards"});
    p.m_pAngleThreshold = AddProjectorReal(p, "Ray Casting:Attributes:Angle threshold", -1.0f, 1.0f, 0.0f);
    p.m_pFuzziness = AddProjectorReal(p, "Ray Casting:Attributes:Fuzziness", 0.0f, 1.0f, 0.0f);
    p.m_pBlockers = AddProjectorCombo(p, "Ray Casting:Attributes:Blockers", {"None", "All available"});
    p.m_pTargetStyle = AddProjectorCombo(p, "Ray Casting:Target Generators:Style", {"List", "Filter"});
    p.m_pTargetFilter = p.AddProperty("Ray Casting:Target Generators:Filter", OxaProperty::eTypeString, true);
    p.m_pBaseStyle = AddProjectorCombo(p, "Ray Casting:Base Generators:Style", {"List", "Filter"});
    p.m_pBaseFilter = p.AddProperty("Ray Casting:Base Generators:Filter", OxaProperty::eTypeString, true);
    p.m_pRadius = AddProjectorReal(p, "Shape:Radius", 0.0f, FLT_MAX, 5.0f);
    p.m_pLength = AddProjectorReal(p, "Shape:Length", 0.0f, FLT_MAX, 5.0f);
    p.m_pWidth = AddProjectorReal(p, "Shape:Width", 0.0f, FLT_MAX, 10.0f);
    p.m_pHeight = AddProjectorReal(p, "Shape:Height", 0.0f, FLT_MAX, 4.0f);
    p.m_pAngle = AddProjectorReal(p, "Shape:Angle", 0.0f, 1.0f, 0.25f);
    p.CreateTransformProperties(true, false);
    if (p.m_pCountAbsolute != nullptr)
    {
        p.m_pCountAbsolute->SetClamp(0, 1073741823);
        p.m_pCountAbsolute->SetInt(10);
    }
    // The shape is kept twice, in the row and in m_nShapeType, and both get the same limited
    // value: 9 becomes 5, "Spot", and -1 becomes 0, "Disk". The plain member is set even when the
    // row could not be added.
    if (p.m_pShape != nullptr)
        p.m_pShape->SetInt(std::clamp(nShape, 0, 5));
    p.m_nShapeType = std::clamp(nShape, 0, 5);
    p.GetGuid();

    auto& vecProjectors = pModel->m_vecProjectors;
    // The search keeps the projector from being listed twice; if it were in the list already, it
    // would also keep its plain name.
    if (std::find(vecProjectors.begin(), vecProjectors.end(), pProjector) == vecProjectors.end())
    {
        // The name is settled before the append, since the projector would otherwise meet its own
        // name in the list and be numbered without need.
        pProjector->SetName(MakeUniqueProjectorName(*pModel, pProjector->GetName()));
        vecProjectors.push_back(pProjector);
    }
    AnnounceNewSceneObject(pModel, pProjector);
    pProjector->UpdateGeneratorProperties();
    ShowCreatedSceneObject(pModel);
    return pProjector;
}

CGeoCapture* CreateGeoCapture(CTreeModel* pModel)
{
    auto* pCapture = new CGeoCapture(pModel);
    // The collector has to be initialised before ReportMessage below puts the placement hint into
    // it.
    InitMessageCollector(&pCapture->m_sMessageCollector);
    pCapture->SetName("Mesh helper");
    // The transform rows, then the buttons: nothing of them belongs in the model file.
    pCapture->CreateTransformProperties(true, false);
    pCapture->m_pSetSequence = pCapture->AddProperty("Spine Actions:Set point sequence...", OxaProperty::eTypeBoolean, false);
    pCapture->m_pClearSequence = pCapture->AddProperty("Spine Actions:Clear point sequence", OxaProperty::eTypeBoolean, false);
    pCapture->m_pSendSpine = pCapture->AddProperty("Spine Actions:Send spine...", OxaProperty::eTypeBoolean, false);
    pCapture->m_pSelectBuddy = pCapture->AddProperty("Actions:Select buddy", OxaProperty::eTypeBoolean, false);
    pCapture->GetGuid();
    // The dot's own identifier, which its buddy keeps; new, apart from the object's.
    pCapture->m_guidID = GuidFromUuid(g_pSysApp->CreateUuid());
    ReportMessage(&pCapture->m_sMessageCollector, CGeoCapture::c_nMessagePlacementHint, pCapture);

    auto& vecCaptures = pModel->m_vecGeoCaptures;
    if (std::find(vecCaptures.begin(), vecCaptures.end(), pCapture) == vecCaptures.end())
        vecCaptures.push_back(pCapture);
    AnnounceNewSceneObject(pModel, pCapture);
    ShowCreatedSceneObject(pModel);
    return pCapture;
}

std::string NextNumberedName(const std::string& strName)
{
    // The last word begins after the last blank, or at the start when there is none, so "7"
    // becomes "8". A name ending in a blank has an empty last word and takes the " 2" path.
    const size_t nLastBlank = strName.rfind(' ');
    const size_t nWordStart = nLastBlank == std::string::npos ? 0 : nLastBlank + 1;
    const char* pFirst = strName.data() + nWordStart;
    const char* pEnd = strName.data() + strName.size();
    // A number that fits 32 bits counts on, in 64 bits so that the largest one does not overflow.
    int32_t nNumber = 0;
    const auto [pParsed, eError] = std::from_chars(pFirst, pEnd, nNumber);
    // The whole word has to be a number: "Force 2b" stops at the b and becomes "Force 2b 2".
    // Leading zeros are lost, so "Force 007" gives "Force 8". "Force 2147483647" gives "Force
    // 2147483648", which no longer fits 32 bits, so the step after that yields "Force 2147483648
    // 2".
    if (pFirst != pEnd && eError == std::errc() && pParsed == pEnd)
        return strName.substr(0, nWordStart) + std::to_string(static_cast<int64_t>(nNumber) + 1);
    return strName + " 2";
}

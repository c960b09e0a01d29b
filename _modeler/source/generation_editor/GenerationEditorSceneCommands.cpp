// The generation editor's commands on what is selected, the variance settings of the selected generators' curves,
// the node edits and hidden nodes of their nodes, the scene's forces and collision objects, the membership of
// generators in geometry forces and the icon colours of the boxes.
#include "generation_editor/GenerationEditor.h"

#include "generation_editor/EditorCommandSupport.h"
#include "property_pane/MiniColorDialog.h"
#include "tree_window/TreeWindow.h"
#include "widgets/MenuObjectData.h"

#include "forces/CollisionObject.h"
#include "forces/ForceObject.h"
#include "generators/Generator.h"
#include "model/NodeEdits.h"
#include "model/TreeModel.h"
#include "nodes/core/Node.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/SplineProperty.h"

#include <QCursor>

#include <algorithm>
#include <functional>

namespace
{
// The selected generators in list order.
std::vector<CGenerator*> SelectedGenerators(const CTreeModel& model)
{
    std::vector<CGenerator*> vecSelected;
    model.GetSelectedGenerators(vecSelected);
    return vecSelected;
}

// One variance command: for each selected generator one undo step under the label, the change on every curve
// property that is no seed, then the generator computes again from fresh messages.
void ChangeVariances(CTreeModel* pModel, const char* szLabel, const std::function<void(CSplineProperty&)>& change)
{
    if (pModel != nullptr)
        for (CGenerator* pGenerator : SelectedGenerators(*pModel))
        {
            g_pSysApp->SaveUndoState(pGenerator, szLabel, false);
            std::vector<OxaProperty*> vecProperties;
            for (int i = 0; i < pGenerator->GetPropertyCount(); ++i)
                vecProperties.push_back(pGenerator->GetProperty(i));
            for (OxaProperty* pProperty : vecProperties)
            {
                auto* pCurve = dynamic_cast<CSplineProperty*>(pProperty);
                if (pCurve == nullptr)
                    continue;
                const std::string strName = pCurve->GetName();
                if (strName.find("Seed") != std::string::npos || strName.find("seed") != std::string::npos)
                    continue;
                change(*pCurve);
            }
            pGenerator->ClearMessages();
            pGenerator->m_bNeedsCompute = true;
            for (CNode* pNode : pGenerator->m_vecNodes)
                if (pNode != nullptr)
                    pNode->InvalidateGeometry();
        }
    g_pSysApp->RefreshPropertyBar(false, false);
    g_pSysApp->RequestRedrawAll();
}

// The cohesion with its notification, then the distribution without one.
std::function<void(CSplineProperty&)> DistributionChange(float fCohesion, int nDistribution)
{
    return [fCohesion, nDistribution](CSplineProperty& curve) {
        curve.m_fCohesion = fCohesion;
        curve.NotifyValuesChanged();
        curve.m_eDistribution = nDistribution;
    };
}

// What "like" compares: the kind key (the type key, for branch generators with the geometry type) and the two
// icon colours, the generator's own where it set them, else its type's.
struct SLikeKey
{
        std::string m_strKind;
        int m_nLevel = -1;
        OxaVec4 m_vecForeground = OxaVec4(0.0f, 0.0f, 0.0f, 0.0f);
        OxaVec4 m_vecBackground = OxaVec4(0.0f, 0.0f, 0.0f, 0.0f);
};

OxaVec4 ForegroundIconColor(const CGenerator& generator)
{
    if (generator.m_bSetForegroundIconColor)
        return generator.m_vecForegroundIconColor;
    return generator.m_pTemplateNode != nullptr ? generator.m_pTemplateNode->GetTypeColor()
                                                : OxaVec4(1.0f, 1.0f, 1.0f, 1.0f);
}

OxaVec4 BackgroundIconColor(const CGenerator& generator)
{
    if (generator.m_bSetBackgroundIconColor)
        return generator.m_vecBackgroundIconColor;
    return generator.m_pTemplateNode != nullptr ? generator.m_pTemplateNode->GetTintColor()
                                                : OxaVec4(1.0f, 1.0f, 1.0f, 1.0f);
}

SLikeKey LikeKeyOf(CGenerator& generator)
{
    SLikeKey sKey;
    sKey.m_strKind =
        generator.m_pTemplateNode != nullptr ? generator.m_pTemplateNode->GetSkinTypedClassName(&generator) : "";
    sKey.m_nLevel = generator.GetLevel();
    sKey.m_vecForeground = ForegroundIconColor(generator);
    sKey.m_vecBackground = BackgroundIconColor(generator);
    return sKey;
}

bool SameColor(const OxaVec4& a, const OxaVec4& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

enum class ELike
{
    eLevel,
    eKind,
    eColor,
};

bool IsLike(CGenerator& generator, const SLikeKey& sReference, ELike eLike)
{
    const SLikeKey sKey = LikeKeyOf(generator);
    if (sReference.m_strKind.empty() || sKey.m_strKind != sReference.m_strKind)
        return false;
    switch (eLike)
    {
    case ELike::eLevel:
        return sKey.m_nLevel == sReference.m_nLevel;
    case ELike::eColor:
        return SameColor(sKey.m_vecForeground, sReference.m_vecForeground) &&
               SameColor(sKey.m_vecBackground, sReference.m_vecBackground);
    default:
        return true;
    }
}

// Adds to the selection the candidates like the last selected generator in list order; with nothing selected
// there is no reference and nothing is added.
void SelectLike(CTreeModel* pModel, bool bDescendants, ELike eLike)
{
    if (pModel == nullptr)
        return;
    const std::vector<CGenerator*> vecSelected = SelectedGenerators(*pModel);
    SLikeKey sReference;
    if (!vecSelected.empty())
        sReference = LikeKeyOf(*vecSelected.back());
    std::vector<CGenerator*> vecCandidates;
    if (bDescendants)
        for (CGenerator* pGenerator : vecSelected)
            pModel->GetDescendantGenerators(pGenerator, vecCandidates);
    else
        vecCandidates = pModel->m_vecGenerators;
    for (CGenerator* pCandidate : vecCandidates)
        if (pCandidate != nullptr && IsLike(*pCandidate, sReference, eLike))
            pCandidate->SetSelected(true);
    g_pSysApp->ActivateTreeWindow(nullptr);
}

// The force of the model's list at the index the sending entry carries; null for another sender, an index
// outside the list or an empty entry.
CForceObject* ForceFromSender(const QObject* pSender, CTreeModel* pModel)
{
    QVariant data;
    if (pModel == nullptr || !ReadCommandActionData(pSender, data))
        return nullptr;
    bool bIndex = false;
    const int nIndex = data.toInt(&bIndex);
    if (!bIndex || nIndex < 0 || static_cast<size_t>(nIndex) >= pModel->m_vecForces.size())
        return nullptr;
    return pModel->m_vecForces[static_cast<size_t>(nIndex)];
}

std::vector<SGuid> SelectedGuids(CTreeModel& model)
{
    std::vector<SGuid> vecGuids;
    for (CGenerator* pGenerator : SelectedGenerators(model))
        vecGuids.push_back(pGenerator->GetGuid());
    return vecGuids;
}

// The start colour of the icon-colour pop-up in 8 bits per channel; invalid when a channel lies outside 0-255.
QColor DialogColor(const OxaVec4& vecColor)
{
    const int r = static_cast<int>(vecColor.x * 255.0f);
    const int g = static_cast<int>(vecColor.y * 255.0f);
    const int b = static_cast<int>(vecColor.z * 255.0f);
    const auto inRange = [](int n) { return n >= 0 && n <= 255; };
    if (!inRange(r) || !inRange(g) || !inRange(b))
        return QColor();
    return QColor(r, g, b);
}
} // namespace

void CGenerationEditor::SlotClearVariances()
{
    ChangeVariances(m_pModel, "Clear variances", [](CSplineProperty& curve) {
        if (curve.m_fVariance != 0.0f)
        {
            curve.m_fVariance = 0.0f;
            curve.NotifyValuesChanged();
        }
    });
}

void CGenerationEditor::SlotUniformVariances()
{
    ChangeVariances(m_pModel, "Uniform variances", DistributionChange(0.0f, 0));
}

void CGenerationEditor::SlotGaussianVariances()
{
    ChangeVariances(m_pModel, "Gaussian variances", DistributionChange(0.0f, 1));
}

void CGenerationEditor::SlotCohesiveVariances()
{
    ChangeVariances(m_pModel, "Cohesive variances", DistributionChange(1.0f, 1));
}

void CGenerationEditor::SlotBlendedVariances()
{
    ChangeVariances(m_pModel, "Blended variances", DistributionChange(0.8f, 0));
}

void CGenerationEditor::SlotSelectAllLikeLevel()
{
    SelectLike(m_pModel, false, ELike::eLevel);
}

void CGenerationEditor::SlotSelectAllLikeSameColor()
{
    SelectLike(m_pModel, false, ELike::eColor);
}

void CGenerationEditor::SlotSelectAllLikeDescendants()
{
    SelectLike(m_pModel, true, ELike::eKind);
}

void CGenerationEditor::SlotSelectAllLikeDescendantsSameColor()
{
    SelectLike(m_pModel, true, ELike::eColor);
}

void CGenerationEditor::SlotClearNodeEdits()
{
    if (m_pModel != nullptr)
        m_pModel->ClearNodeEdits();
}

void CGenerationEditor::SlotSelectNodesWithEdits()
{
    if (m_pModel == nullptr)
        return;
    std::vector<CGenerator*> vecGenerators = SelectedGenerators(*m_pModel);
    std::erase_if(vecGenerators, [](const CGenerator* p) { return p->IsRootGenerator(); });
    g_pSysApp->SelectAll(false);
    g_pSysApp->EnterNodeEditMode();
    for (CGenerator* pGenerator : vecGenerators)
        for (CNode* pNode : pGenerator->m_vecNodes)
            if (pNode != nullptr)
                pNode->SetSelected(NodeHasClearableEdits(*pNode));
}

void CGenerationEditor::SlotSelectAndRevealHiddenNodes()
{
    if (m_pModel == nullptr)
        return;
    const std::vector<CGenerator*> vecGenerators = SelectedGenerators(*m_pModel);
    g_pSysApp->SelectAll(false);
    g_pSysApp->EnterNodeEditMode();
    for (CGenerator* pGenerator : vecGenerators)
        for (CNode* pNode : pGenerator->m_vecNodes)
            if (pNode != nullptr && pNode->IsHiddenOrConcealed())
            {
                pNode->SetHidden(false);
                pNode->SetSelected(true);
            }
    g_pSysApp->RequestRedrawAll();
}

void CGenerationEditor::SlotClearFreehandEdits()
{
    if (m_pModel == nullptr)
        return;
    for (CGenerator* pGenerator : SelectedGenerators(*m_pModel))
    {
        for (CNode* pNode : pGenerator->m_vecNodes)
            if (pNode != nullptr && NodeHasClearableEdits(*pNode) && !pNode->TestState(CNode::c_uiStateDeleted))
                g_pSysApp->SaveUndoState(pNode, "clear freehand edits", false);
        // The root node's settings are its generator's: it has no freehand edits of its own to drop.
        if (pGenerator->GetLevel() == 0)
            continue;
        pGenerator->RequestRecompute();
        for (CNode* pNode : pGenerator->m_vecNodes)
            if (pNode != nullptr)
            {
                pNode->DeleteEditData();
                pNode->ClearHandDrawn();
            }
    }
    MarkGeneratorGraphChanged(*m_pModel);
    m_pModel->m_bRecomputePending = true;
    m_pModel->m_bBuffersDirty = true;
    g_pSysApp->RequestRedrawAll();
}

void CGenerationEditor::SlotSelectForce()
{
    quintptr uAddress = 0;
    if (m_pModel == nullptr || !ReadMenuObjectAddress(sender(), uAddress))
        return;
    std::vector<CForceObject*>& vecForces = m_pModel->m_vecForces;
    // 0 and 1 stand for the two groups; any other value names one force, which may have gone since the menu was
    // built: then the entry does nothing.
    CForceObject* pForce = uAddress > 1 ? FindListedObject(vecForces, uAddress) : nullptr;
    if (uAddress > 1 && pForce == nullptr)
        return;
    g_pSysApp->SelectAll(false);
    if (pForce != nullptr)
        pForce->SetSelected(!pForce->IsSelected());
    else
        for (CForceObject* pEach : vecForces)
            if (pEach != nullptr && (pEach->GetKind() == CForceObject::eForceGeometry) == (uAddress == 1))
                pEach->SetSelected(true);
    g_pSysApp->ActivateTreeWindow(nullptr);
}

void CGenerationEditor::SlotSelectCollisionObject()
{
    quintptr uAddress = 0;
    if (m_pModel == nullptr || !ReadMenuObjectAddress(sender(), uAddress))
        return;
    std::vector<CCollisionObject*>& vecObjects = m_pModel->m_vecCollisionObjects;
    if (uAddress != 0)
    {
        CCollisionObject* pObject = FindListedObject(vecObjects, uAddress);
        if (pObject == nullptr)
            return;
        const bool bWasSelected = pObject->IsSelected();
        g_pSysApp->SelectAll(false);
        pObject->SetSelected(!bWasSelected);
    }
    else
    {
        g_pSysApp->SelectAll(false);
        for (CCollisionObject* pEach : vecObjects)
            if (pEach != nullptr)
                pEach->SetSelected(true);
    }
    g_pSysApp->ActivateTreeWindow(nullptr);
}

void CGenerationEditor::SlotAddCollisionSphere()
{
    if (CTreeWindow* pWindow = m_pModel != nullptr ? GetActiveTreeWindow() : nullptr)
        pWindow->SlotAddCollisionSphere();
}

void CGenerationEditor::SlotAddCollisionCapsule()
{
    if (CTreeWindow* pWindow = m_pModel != nullptr ? GetActiveTreeWindow() : nullptr)
        pWindow->SlotAddCollisionCapsule();
}

void CGenerationEditor::SlotGenerateCollisionPrimitives()
{
    if (CTreeWindow* pWindow = m_pModel != nullptr ? GetActiveTreeWindow() : nullptr)
        pWindow->SlotGenerateCollisionPrimitives();
}

void CGenerationEditor::SlotAddForce()
{
    QVariant data;
    CTreeWindow* pWindow = m_pModel != nullptr ? GetActiveTreeWindow() : nullptr;
    if (pWindow == nullptr || !ReadCommandActionData(sender(), data))
        return;
    pWindow->AddForce(data.toInt());
    g_pSysApp->InvalidateGeneration(true, false);
}

void CGenerationEditor::SlotAddGeneratorMeshForce()
{
    CTreeWindow* pWindow = m_pModel != nullptr ? GetActiveTreeWindow() : nullptr;
    if (pWindow == nullptr)
        return;
    pWindow->SlotAddForceFromGenerators();
    g_pSysApp->RenameDialog();
}

void CGenerationEditor::SlotAddToForce()
{
    CForceObject* pForce = ForceFromSender(sender(), m_pModel);
    if (pForce == nullptr)
        return;
    for (const SGuid& guid : SelectedGuids(*m_pModel))
        pForce->m_setSourceGeneratorGuids.insert(guid);
    m_pModel->m_bFullRecompute = true;
}

void CGenerationEditor::SlotRemoveFromForce()
{
    CForceObject* pForce = ForceFromSender(sender(), m_pModel);
    if (pForce == nullptr)
        return;
    for (const SGuid& guid : SelectedGuids(*m_pModel))
        pForce->m_setSourceGeneratorGuids.erase(guid);
    m_pModel->m_bFullRecompute = true;
}

void CGenerationEditor::SlotReplaceInForce()
{
    CForceObject* pForce = ForceFromSender(sender(), m_pModel);
    if (pForce == nullptr)
        return;
    pForce->m_setSourceGeneratorGuids.clear();
    for (const SGuid& guid : SelectedGuids(*m_pModel))
        pForce->m_setSourceGeneratorGuids.insert(guid);
    m_pModel->m_bFullRecompute = true;
}

void CGenerationEditor::SlotSetForegroundColor()
{
    if (m_pModel == nullptr)
        return;
    ForgetDeletedGenerators();
    const QColor color =
        DialogColor(m_pHoverGenerator != nullptr ? ForegroundIconColor(*m_pHoverGenerator) : OxaVec4(1, 1, 1, 1));
    ForegroundColorChanged(color);
    if (m_pColorDialog != nullptr && !g_pSysApp->IsBatchMode())
        m_pColorDialog->Open("Foreground Color", color, this, "1ForegroundColorChanged(QColor)", QCursor::pos());
}

void CGenerationEditor::SlotSetBackgroundColor()
{
    if (m_pModel == nullptr)
        return;
    ForgetDeletedGenerators();
    const QColor color =
        DialogColor(m_pHoverGenerator != nullptr ? BackgroundIconColor(*m_pHoverGenerator) : OxaVec4(1, 1, 1, 1));
    BackgroundColorChanged(color);
    if (m_pColorDialog != nullptr && !g_pSysApp->IsBatchMode())
        m_pColorDialog->Open("Background Color", color, this, "1BackgroundColorChanged(QColor)", QCursor::pos());
}

void CGenerationEditor::ForegroundColorChanged(QColor cColor)
{
    // An invalid colour (a stored colour beyond the 8-bit range) paints nothing.
    if (m_pModel == nullptr || !cColor.isValid())
        return;
    for (CGenerator* pGenerator : SelectedGenerators(*m_pModel))
    {
        pGenerator->m_bSetForegroundIconColor = true;
        pGenerator->m_vecForegroundIconColor = OxaVec4(static_cast<float>(cColor.redF()),
                                                       static_cast<float>(cColor.greenF()),
                                                       static_cast<float>(cColor.blueF()), 1.0f);
    }
    g_pSysApp->InvalidateGeneration(false, false);
}

void CGenerationEditor::BackgroundColorChanged(QColor cColor)
{
    if (m_pModel == nullptr || !cColor.isValid())
        return;
    for (CGenerator* pGenerator : SelectedGenerators(*m_pModel))
    {
        pGenerator->m_bSetBackgroundIconColor = true;
        pGenerator->m_vecBackgroundIconColor = OxaVec4(static_cast<float>(cColor.redF()),
                                                       static_cast<float>(cColor.greenF()),
                                                       static_cast<float>(cColor.blueF()), 1.0f);
    }
    g_pSysApp->InvalidateGeneration(false, false);
}

void CGenerationEditor::SlotResetForegroundColor()
{
    if (m_pModel == nullptr)
        return;
    for (CGenerator* pGenerator : SelectedGenerators(*m_pModel))
        pGenerator->m_bSetForegroundIconColor = false;
    g_pSysApp->InvalidateGeneration(false, false);
}

void CGenerationEditor::SlotResetBackgroundColor()
{
    if (m_pModel == nullptr)
        return;
    for (CGenerator* pGenerator : SelectedGenerators(*m_pModel))
        pGenerator->m_bSetBackgroundIconColor = false;
    g_pSysApp->InvalidateGeneration(false, false);
}

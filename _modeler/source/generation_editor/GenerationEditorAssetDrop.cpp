// Assets dragged out of the asset panes onto a generator box: a material, mesh or displacement map goes into the
// fitting property of the box's generator (or of every selected generator of its node type when the box is
// selected), a mask into the masks of the generator (or of every selected generator). Only the panes' own
// formats are read, and only a payload whose kind is its format's and whose asset the library holds.
#include "generation_editor/GenerationEditor.h"

#include "asset_panes/LibraryAssetPayload.h"

#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/core/Node.h"
#include "nodes/core/PropertyRecord.h"
#include "oxacommon/OxaSysApp.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>

#include <algorithm>
#include <cmath>

namespace
{
constexpr int c_nKindMaterial = 1;
constexpr int c_nKindMesh = 2;
constexpr int c_nKindDisplacement = 3;
constexpr int c_nKindMask = 4;
constexpr float c_fDropRadius = 1.0f;

// A property a dropped asset can go to: its colon path and the property index the drop writes.
struct SDropCandidate
{
        std::string m_strName;
        int m_nIndex = 0;
};

bool IsVisibleRecord(CGenerator& generator, size_t nRecord)
{
    const std::vector<OxaProperty*>& vecProperties = generator.GetDerivedProperties();
    return nRecord < vecProperties.size() && vecProperties[nRecord] != nullptr &&
           generator.IsPropertyVisible(vecProperties[nRecord]);
}

std::vector<SDropCandidate> CollectCandidates(CGenerator& generator, int nKind)
{
    std::vector<SDropCandidate> vecCandidates;
    CNode* pType = generator.m_pTemplateNode;
    if (pType == nullptr)
        return vecCandidates;
    const std::vector<SPropertyRecord>& vecRecords = pType->GetPropertyRecords();
    for (size_t i = 0; i < vecRecords.size(); ++i)
    {
        const SPropertyRecordFlags& sFlags = vecRecords[i].m_sFlags;
        const bool bMaterial = sFlags.m_bMultiMaterial;
        const bool bMesh = sFlags.m_bMultiMaterial && sFlags.m_bGeometryColumn;
        bool bTaken = false;
        int nIndex = static_cast<int>(i);
        if (nKind == c_nKindMaterial)
            bTaken = bMaterial && IsVisibleRecord(generator, i);
        else if (nKind == c_nKindMesh)
            bTaken = bMesh && (pType->UsesZoneAssets() || IsVisibleRecord(generator, i));
        else if (nKind == c_nKindDisplacement)
        {
            bTaken = bMaterial && vecRecords[i].m_nDropTargetIndex != -1 && IsVisibleRecord(generator, i);
            nIndex = vecRecords[i].m_nDropTargetIndex;
        }
        if (bTaken)
            vecCandidates.push_back({vecRecords[i].m_strName, nIndex});
    }
    return vecCandidates;
}

// "Replace bark material": the part of the path after its last colon, in lower case, between the mode and
// the kind.
QString CandidateText(const SDropCandidate& sCandidate, int nKind, bool bAdd)
{
    const size_t nColon = sCandidate.m_strName.rfind(':');
    const std::string strShort =
        nColon == std::string::npos ? sCandidate.m_strName : sCandidate.m_strName.substr(nColon + 1);
    const char* szSuffix = nKind == c_nKindMaterial ? " material" : nKind == c_nKindMesh ? " mesh" : " displacement source";
    const char* szPrefix = bAdd && nKind != c_nKindDisplacement ? "Add " : "Replace ";
    return QString::fromLatin1(szPrefix) + QString::fromStdString(strShort).toLower() + QString::fromLatin1(szSuffix);
}

// The pixel of an event position: rounded half away from zero, y counted up from the bottom.
void EventPixel(const QPointF& ptPosition, int nHeight, int& x, int& y)
{
    x = static_cast<int>(std::lround(ptPosition.x()));
    y = nHeight - static_cast<int>(std::lround(ptPosition.y()));
}
} // namespace

void CGenerationEditor::Drop(QDropEvent* pEvent)
{
    if (pEvent == nullptr || m_pModel == nullptr)
        return;
    CTreeModel& model = *m_pModel;
    int nWidth = 0;
    int nHeight = 0;
    GetSize(nWidth, nHeight);
    int x = 0;
    int y = 0;
    EventPixel(pEvent->position(), nHeight, x, y);
    m_cGrid.GetDef()->SetMousePosition(x, y);
    const OxaVec2 vecMouse = GetMouseLayoutPosition();
    // The drag's hover ends with the drop, whatever the drop does.
    m_pHoverGenerator = nullptr;

    CGenerator* pTarget = nullptr;
    for (CGenerator* pGenerator : model.m_vecGenerators)
    {
        if (pGenerator == nullptr || pGenerator->m_bHiddenByCollapse)
            continue;
        const OxaVec2& vecBox = pGenerator->m_vecBoxPosition;
        if (std::hypot(vecBox.x - vecMouse.x, vecBox.y - vecMouse.y) < c_fDropRadius)
        {
            pTarget = pGenerator;
            break;
        }
    }
    SAssetDrop sDrop;
    if (pTarget == nullptr || pEvent->mimeData() == nullptr ||
        !ReadLibraryAssetPayload(*pEvent->mimeData(), model.GetAssets(), sDrop))
        return;

    std::vector<CGenerator*> vecSelected;
    model.GetSelectedGenerators(vecSelected);
    if (sDrop.m_nKind == c_nKindMask)
    {
        // Every selected generator of any type takes the mask; each records its own step.
        if (pTarget->IsSelected())
            for (CGenerator* pGenerator : vecSelected)
                pGenerator->AddMask(sDrop.m_nAssetId);
        else
            pTarget->AddMask(sDrop.m_nAssetId);
    }
    else
    {
        const std::vector<SDropCandidate> vecCandidates = CollectCandidates(*pTarget, sDrop.m_nKind);
        if (vecCandidates.empty())
            return;
        bool bAdd = false;
        size_t nChoice = 0;
        if (vecCandidates.size() > 1)
        {
            // The Alt key as the menu is built decides the mode of the whole drop.
            bAdd = g_pSysApp->IsAltDown() && sDrop.m_nKind != c_nKindDisplacement;
            QMenu menu;
            for (size_t i = 0; i < vecCandidates.size(); ++i)
                menu.addAction(CandidateText(vecCandidates[i], sDrop.m_nKind, bAdd))->setData(static_cast<int>(i));
            QAction* pChosen = RunMenu(menu);
            if (pChosen == nullptr || !menu.actions().contains(pChosen))
                return;
            const int nChosen = pChosen->data().toInt();
            if (nChosen < 0 || static_cast<size_t>(nChosen) >= vecCandidates.size())
                return;
            nChoice = static_cast<size_t>(nChosen);
        }
        const int nIndex = vecCandidates[nChoice].m_nIndex;
        // A target found again: the menu's loop may have let the model change.
        if (std::find(model.m_vecGenerators.begin(), model.m_vecGenerators.end(), pTarget) ==
            model.m_vecGenerators.end())
            return;
        std::vector<CGenerator*> vecTargets;
        if (pTarget->IsSelected())
        {
            model.GetSelectedGenerators(vecTargets);
            std::erase_if(vecTargets,
                          [pTarget](const CGenerator* p) { return p->m_pTemplateNode != pTarget->m_pTemplateNode; });
        }
        else
            vecTargets.push_back(pTarget);
        for (CGenerator* pGenerator : vecTargets)
            switch (sDrop.m_nKind)
            {
            case c_nKindMaterial:
                g_pSysApp->SaveUndoState(pGenerator, "dropped material", false);
                pGenerator->AssignMaterial(-1, sDrop.m_nAssetId, nIndex, !bAdd, bAdd);
                break;
            case c_nKindMesh:
                g_pSysApp->SaveUndoState(pGenerator, "dropped mesh", false);
                pGenerator->AssignMeshAsset(0, -1, sDrop.m_nAssetId, nIndex, !bAdd, bAdd);
                break;
            default:
                g_pSysApp->SaveUndoState(pGenerator, "dropped displacement", false);
                pGenerator->SetPropertyIntByIndex(sDrop.m_nAssetId, nIndex);
                break;
            }
    }
    model.m_bRecomputePending = true;
    model.m_bBuffersDirty = true;
    g_pSysApp->RequestRedrawAll();
    g_pSysApp->RefreshPropertyBar(true, true);
}

void CGenerationEditor::DragMove(QDragMoveEvent* pEvent)
{
    if (pEvent == nullptr)
        return;
    int nWidth = 0;
    int nHeight = 0;
    GetSize(nWidth, nHeight);
    int x = 0;
    int y = 0;
    EventPixel(pEvent->position(), nHeight, x, y);
    m_cGrid.GetDef()->SetMousePosition(x, y);
    const bool bHoverChanged = m_pModel != nullptr && UpdateHover();

    const OxaVec2 vecLayout = GetMouseLayoutPosition();
    const int nLevel = static_cast<int>(std::trunc((vecLayout.y + 2.0f) * 0.25f));
    const bool bLevelChanged = nLevel != m_nMouseLevel;
    m_nMouseLevel = nLevel;
    if (bLevelChanged && !m_mapDragged.empty())
        UpdateDropZones();
    if (m_pModel != nullptr && (bLevelChanged || bHoverChanged))
        g_pSysApp->InvalidateGeneration(false, false);
}

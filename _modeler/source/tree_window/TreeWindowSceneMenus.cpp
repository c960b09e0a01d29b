// CTreeWindow: the menus of the scene objects (forces, collision objects, scene cameras, projectors and mesh
// helpers) that the generation dock's tool bar opens, the commands behind their entries that exist so far, and the
// window's answers to the scene objects' requests (a pick, a choice from a pop-up menu). The menus without entries
// are built empty, and the callers show no empty menu.
#include "tree_window/TreeWindow.h"

#include "forces/GeoCapture.h"
#include "generators/Generator.h"
#include "model/SceneFactories.h"
#include "model/TreeModel.h"
#include "nodes/core/Node.h"
#include "oxacommon/OxaSysApp.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

#include <algorithm>

namespace
{
// The name, or when another capture of the model has it, the name counted on (a trailing number word
// incremented, else " 2" appended) until none has it.
std::string UniqueCaptureName(const CTreeModel& model, const std::string& strName, const CGeoCapture* pIgnore)
{
    const auto Taken = [&](const std::string& strCandidate) {
        return std::any_of(model.m_vecGeoCaptures.begin(), model.m_vecGeoCaptures.end(), [&](CGeoCapture* p) {
            return p != nullptr && p != pIgnore && p->GetName() == strCandidate;
        });
    };
    std::string strCandidate = strName;
    while (Taken(strCandidate))
        strCandidate = NextNumberedName(strCandidate);
    return strCandidate;
}
} // namespace

void CTreeWindow::FillForcesMenu(QMenu* pMenu) {}

void CTreeWindow::FillCollisionObjectsMenu(QMenu* pMenu) {}

void CTreeWindow::ShowSceneCamerasMenu() {}

void CTreeWindow::ShowProjectorsMenu() {}

void CTreeWindow::ShowMeshHelpersMenu()
{
    QMenu menu;
    QAction* pAdd = menu.addAction(tr("Add mesh helper"));
    connect(pAdd, &QAction::triggered, this, &CTreeWindow::SlotAddGeoCapture);
    menu.exec(QCursor::pos());
}

void CTreeWindow::SlotAddGeoCapture()
{
    CTreeModel& model = GetModel();
    // The start dot a quarter up the tree's height, the end dot three quarters up, on its vertical axis (the box
    // of the nodes' spines); a tree without spines gets the two dots one length unit apart above the origin.
    OxaBox box;
    std::vector<OxaVec3> vecSpine;
    for (CGenerator* pGenerator : model.m_vecGenerators)
        if (pGenerator != nullptr)
            for (CNode* pNode : pGenerator->m_vecNodes)
                if (pNode != nullptr)
                {
                    vecSpine.clear();
                    pNode->GetSpinePoints(vecSpine);
                    for (const OxaVec3& p : vecSpine)
                        box.ExpandToInclude(p);
                }
    OxaVec3 vecBottom(0.0f, 0.0f, 0.0f);
    OxaVec3 vecTop(0.0f, 0.0f, 1.0f);
    if (box.IsValid() && box.m_vecMin.z < box.m_vecMax.z)
    {
        const OxaVec3 vecCentre = (box.m_vecMin + box.m_vecMax) * 0.5f;
        const float fHeight = box.m_vecMax.z - box.m_vecMin.z;
        vecBottom = OxaVec3(vecCentre.x, vecCentre.y, box.m_vecMin.z + 0.25f * fHeight);
        vecTop = OxaVec3(vecCentre.x, vecCentre.y, box.m_vecMin.z + 0.75f * fHeight);
    }

    CGeoCapture* pStart = CreateGeoCapture(&model);
    pStart->SetName(UniqueCaptureName(model, "Mesh helper", pStart));
    pStart->SetTranslation(vecBottom);
    CGeoCapture* pEnd = CreateGeoCapture(&model);
    pEnd->m_eType = 1;
    pEnd->SetName(UniqueCaptureName(model, pStart->GetName() + " (end)", pEnd));
    pEnd->SetTranslation(vecTop);
    pStart->m_pBuddy = pEnd;
    pStart->m_guidBuddyID = pEnd->m_guidID;
    pEnd->m_pBuddy = pStart;
    pEnd->m_guidBuddyID = pStart->m_guidID;
    // One undo step takes both dots away again, and redo brings the pair back.
    g_pSysApp->SaveUndoState(pStart, "mesh helper creation", true);
    g_pSysApp->SaveUndoState(pEnd, "mesh helper creation", true);
    pEnd->SetSelected(false);
    pStart->SetSelected(true);
    g_pSysApp->ActivateTreeWindow(nullptr);
    g_pSysApp->RequestRedrawAll();
}

void CTreeWindow::RequestPick(CGrovanithBaseObject* pRequester, int nMode)
{
    if (g_pSysApp->GetEditMode() == 0)
        g_pSysApp->SetEditMode(1, 0.0f);
    m_DisplaySystem.m_pPlacingObject = pRequester;
    m_DisplaySystem.m_nPlacingMode = pRequester != nullptr ? nMode : 0;
    RequestRedraw();
    g_pSysApp->RequestRedrawAll();
}

int CTreeWindow::ChooseFromPopupMenu(const std::vector<std::string>& vecEntries)
{
    QMenu menu;
    std::vector<QAction*> vecActions;
    for (const std::string& strEntry : vecEntries)
        vecActions.push_back(strEntry.empty() ? menu.addSeparator() : menu.addAction(QString::fromStdString(strEntry)));
    QAction* pChosen = menu.exec(QCursor::pos());
    const auto it = std::find(vecActions.begin(), vecActions.end(), pChosen);
    return pChosen != nullptr && it != vecActions.end() ? static_cast<int>(it - vecActions.begin()) : -1;
}

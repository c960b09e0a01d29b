#include "nodes/LeafRoutines/GlobalSettingsAction.h"

#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/core/Node.h"
#include "oxacommon/OxaSysApp.h"
#include "render/Light.h"

bool IsGlobalSettingsActionBlocked()
{
    return g_pSysApp->IsLoadingDocument() || g_pSysApp->IsRestoringSnapshot();
}

void ShowGlobalLightSettings(const CNode& node)
{
    g_pSysApp->SelectAll(false);
    CTreeModel* pModel = node.m_pGenerator ? node.m_pGenerator->GetTreeModel() : nullptr;
    if (pModel && pModel->m_pLight)
    {
        pModel->m_pLight->SetSelected(true);
        g_pSysApp->SetStatusText("Global:");
    }
    g_pSysApp->ActivateTreeWindow(nullptr);
}

// The tree window's zoom service and its text commands: the view's projections and framing by name.
#include "oxacommon/OxaSysApp.h"
#include "tree_window/TreeWindow.h"

void CTreeWindow::Zoom(int nType)
{
    if (nType == 0)
        m_DisplaySystem.ZoomAll(true);
    else if (nType == 1)
        m_DisplaySystem.ZoomSelected(true);
    else
    {
        CTreeDocument::PrintError("Invalid zoom type (navigation state unchanged)\n");
        return;
    }
    g_pSysApp->RequestRedrawAll();
}

const std::vector<std::string>& CTreeWindow::GetCommandNames()
{
    // Shared by every window and filled once; the hints in parentheses are not part of the names.
    static std::vector<std::string> s_vecCommands;
    if (s_vecCommands.empty())
        s_vecCommands = {"SetCameraByName (string)",
                         "SetCameraByPointer (unsigned int)",
                         "Perspective",
                         "XY plane",
                         "XZ plane",
                         "YZ plane",
                         "Zoom all",
                         "Zoom selected"};
    return s_vecCommands;
}

bool CTreeWindow::ExecuteCommand(const std::string& strCommand, void* pArgument)
{
    static const std::vector<uint32_t> s_vecNone;
    const auto* pArguments = static_cast<const std::vector<uint32_t>*>(pArgument);
    return ExecuteCommand(strCommand, pArguments != nullptr ? *pArguments : s_vecNone);
}

bool CTreeWindow::ExecuteCommand(const std::string& strCommand, const std::vector<uint32_t>& vecArguments)
{
    bool bResult = false;
    const char* aszProjections[] = {"Perspective", "XY plane", "XZ plane", "YZ plane"};
    bool bKnown = false;
    for (int nType = 0; nType < 4; ++nType)
        if (strCommand == aszProjections[nType])
        {
            m_DisplaySystem.SetActiveProjection(nType, nullptr, nullptr);
            bKnown = true;
        }
    if (bKnown)
        ;
    else if (strCommand == "Zoom all")
        m_DisplaySystem.ZoomAll(true);
    else if (strCommand == "Zoom selected")
        m_DisplaySystem.ZoomSelected(false);
    else if (strCommand == "SetCameraByName" || strCommand == "SetCameraByPointer")
    {
        // The camera is chosen by the caller; here only the argument count is checked.
        bResult = vecArguments.size() == 1;
        if (!bResult)
            CTreeDocument::PrintError("%s expects one argument (%d were passed in).\n", strCommand.c_str(),
                                      static_cast<int>(vecArguments.size()));
    }
    else
        CTreeDocument::PrintError("Command not recognized ('%s').\n", strCommand.c_str());
    g_pSysApp->RequestRedrawAll();
    return bResult;
}

// The generation editor's template commands: the selection written as a generator template, and templates (or
// other model files) added to the active tree.
#include "generation_editor/GenerationEditor.h"

#include "tool_dialogs/TreeImportDialog.h"

#include "document/TreeDocument.h"
#include "generators/Generator.h"
#include "generators/Link.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/OxaXMLInterface.h"

#include <QAction>
#include <QVariant>

#include <algorithm>
#include <climits>
#include <set>

namespace
{
CTreeDocument* ActiveTemplateDocument()
{
    return g_pSysApp != nullptr ? dynamic_cast<CTreeDocument*>(g_pSysApp->GetActiveDisplaySystem()) : nullptr;
}

void ReportTemplateSaveFailure(const std::string& strPath)
{
    g_pSysApp->Print("<alert>There was an error saving to the file [%s]\n", strPath.c_str());
}

// The folder of a path, up to and including its last separator; empty without one.
std::string TemplateSaveFolder(const std::string& strPath)
{
    const size_t nSeparator = strPath.find_last_of("/\\");
    return nSeparator == std::string::npos ? std::string() : strPath.substr(0, nSeparator + 1);
}

// Resets the document's save state on every way out of the writing.
class CTemplateWriteScope
{
    public:
        CTemplateWriteScope(CTreeDocument& document, const std::string& strFolder) : m_document(document)
        {
            m_document.SetSerializing(true);
            m_document.SetSaveFolder(strFolder);
        }
        ~CTemplateWriteScope()
        {
            m_document.SetSaveFolder(std::string());
            m_document.SetSerializing(false);
        }
        CTemplateWriteScope(const CTemplateWriteScope&) = delete;
        CTemplateWriteScope& operator=(const CTemplateWriteScope&) = delete;

    private:
        CTreeDocument& m_document;
};
// The template file to write (bSave) or to read, asked of the user; empty when cancelled.
std::string AskTemplatePath(bool bSave)
{
    const std::string strFilter = CGenerationEditor::tr("Templates (*.gvt);;All files (*.*)").toStdString();
    return bSave ? g_pSysApp->GetSaveFileName(CGenerationEditor::tr("Save Template").toStdString(), strFilter, "")
                 : g_pSysApp->GetOpenFileName(CGenerationEditor::tr("Open Template").toStdString(), strFilter, "");
}
} // namespace

void CGenerationEditor::SlotSaveAsTemplate()
{
    CTreeDocument* pDocument = ActiveTemplateDocument();
    if (pDocument == nullptr)
        return;
    const std::string strPath = AskTemplatePath(true);
    if (strPath.empty())
        return;
    if (pDocument->IsSerializing())
    {
        g_pSysApp->Print("<error>Serializer should not be used during another serialization.\n");
        ReportTemplateSaveFailure(strPath);
        return;
    }

    const CTemplateWriteScope scope(*pDocument, TemplateSaveFolder(strPath));
    // The XML layer writes numbers in the "C" form whatever the process locale is, so no locale is switched.
    OxaMasterXMLInterface xml;
    CTreeDocument::WriteFileHeader(xml);
    // The header is written under the busy mark; the objects may only be written once it is off.
    pDocument->SetSerializing(false);

    CTreeModel& model = pDocument->GetModel();
    std::vector<CGenerator*> vecSaved;
    for (CGenerator* pGenerator : model.m_vecGenerators)
        if (pGenerator != nullptr && pGenerator->IsSelected() && pGenerator->GetClassName() != "Tree")
            vecSaved.push_back(pGenerator);
    int nLowestLevel = INT_MAX;
    for (const CGenerator* pGenerator : vecSaved)
        nLowestLevel = std::min(nLowestLevel, pGenerator->GetLevel());
    std::set<const CGenerator*> setSaved;
    for (CGenerator* pGenerator : vecSaved)
    {
        pDocument->SerializeObjects(pGenerator, xml, 1 - nLowestLevel, true);
        setSaved.insert(pGenerator);
    }
    // Only the links inside the saved group: the template's top generators are linked where it is added.
    for (CLink* pLink : model.m_vecLinks)
        if (pLink != nullptr && setSaved.count(pLink->GetSource()) != 0 && setSaved.count(pLink->GetTarget()) != 0)
            pDocument->SerializeObjects(pLink, xml, 0, true);

    // Written beside the target and moved over it only when complete: a failed save keeps the old template.
    if (!xml.SaveCompressedFile(strPath))
        ReportTemplateSaveFailure(strPath);
}

void CGenerationEditor::AddTemplateFile(const std::string& strPath)
{
    CTreeDocument* pDocument = ActiveTemplateDocument();
    if (pDocument == nullptr || m_pModel == nullptr)
        return;
    const bool bAnySelected = std::any_of(m_pModel->m_vecGenerators.begin(), m_pModel->m_vecGenerators.end(),
                                          [](const CGenerator* p) { return p != nullptr && p->IsSelected(); });
    if (!bAnySelected)
    {
        const auto itRoot = std::find_if(m_pModel->m_vecGenerators.begin(), m_pModel->m_vecGenerators.end(),
                                         [](const CGenerator* p) { return p != nullptr && p->IsRootGenerator(); });
        if (itRoot != m_pModel->m_vecGenerators.end())
            (*itRoot)->SetSelected(true);
    }
    pDocument->LoadTemplateFile(strPath, false, false);
    m_pModel->m_abDrawRefresh[0] = true;
    m_pModel->m_abDrawRefresh[1] = true;
    LayoutGraph();
    ZoomAll();
}

void CGenerationEditor::SlotAddTemplateFromFile()
{
    CTreeDocument* pDocument = ActiveTemplateDocument();
    if (pDocument == nullptr)
        return;
    const std::string strPath = AskTemplatePath(false);
    if (strPath.empty())
        return;
    const size_t nDot = strPath.rfind('.');
    const std::string strExtension = nDot == std::string::npos ? std::string() : strPath.substr(nDot + 1);
    if (strExtension == "gvt")
    {
        pDocument->LoadTemplateFile(strPath, false, false);
        LayoutGraph();
        return;
    }
    STreeImportOptions options;
    if (!CTreeImportDialog::AskOptions(options) || !pDocument->ImportFile(strPath, options))
        return;
    // The merged assets moved the library's records: the asset panes let go of the old ones.
    if (g_pSysApp != nullptr)
        g_pSysApp->RefreshAssetPanes();
    LayoutGraph();
}

void CGenerationEditor::SlotAddTemplate()
{
    const auto* pAction = qobject_cast<const QAction*>(sender());
    if (pAction != nullptr)
        AddTemplateFile(pAction->data().toString().toStdString());
}

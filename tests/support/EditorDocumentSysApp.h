#pragma once
// CEditorDocumentSysApp: a recording test host whose active tree window is one document, as the generation
// editor's commands meet it in the application: the active display system and tree document are that document,
// its model is the active model and the one "deselect everything" reaches, undo steps are both recorded and
// pushed onto the document's undo stack, the file dialogs answer what the test scripted (each question is
// recorded as "caption|filter"), and the application folder is the one the test chose.
#include "GeneratorGroupSysApp.h"
#include "ModelFolderSysApp.h"

#include "document/TreeDocument.h"

#include <memory>
#include <string>
#include <vector>

class CEditorDocumentSysApp : public CModelFolderSysApp
{
    public:
        // A fresh document replaces the current one. Documents are made and dropped (CloseDocument) while the
        // host is installed: the model's construction and destruction ask the application services.
        void NewDocument()
        {
            SetSelectionModel(nullptr);
            m_pDocument = std::make_unique<CTreeDocument>();
            SetSelectionModel(&m_pDocument->GetModel());
        }
        CTreeDocument& Document() { return *m_pDocument; }
        // No active tree window at all.
        void CloseDocument()
        {
            SetSelectionModel(nullptr);
            m_pDocument.reset();
        }

        void SaveUndoState(OxaSandboxIcon* pObject, const char* szDescription, bool bFlag) override
        {
            CRecordingSysApp::SaveUndoState(pObject, szDescription, bFlag);
            OxaSysApp::SaveUndoState(pObject, szDescription, bFlag);
        }
        CTreeDocument* GetActiveTreeDocument() override { return m_pDocument.get(); }
        OxaDisplaySystem* GetActiveDisplaySystem() override { return m_pDocument.get(); }
        CTreeModel* GetActiveTreeModel(bool) override { return m_pDocument ? &m_pDocument->GetModel() : nullptr; }
        std::string GetApplicationDir() override { return m_strApplicationDir; }
        std::string GetSaveFileName(const std::string& strCaption, const std::string& strFilter,
                                    const std::string&) override
        {
            m_vecFileQuestions.push_back(strCaption + "|" + strFilter);
            return m_strFileAnswer;
        }
        std::string GetOpenFileName(const std::string& strCaption, const std::string& strFilter,
                                    const std::string&) override
        {
            m_vecFileQuestions.push_back(strCaption + "|" + strFilter);
            return m_strFileAnswer;
        }
        // Curve and UV-patch columns of list entries are made as the application makes them.
        OxaProperty* CreateProperty(int nType, OxaPropertyContainer* pOwner, const std::string& strName,
                                    bool bSaved) override
        {
            return m_cListColumns.CreateProperty(nType, pOwner, strName, bSaved);
        }

        std::string m_strApplicationDir;
        std::string m_strFileAnswer; // what both file dialogs answer; empty: cancelled
        std::vector<std::string> m_vecFileQuestions;

    private:
        CGeneratorGroupSysApp m_cListColumns;
        std::unique_ptr<CTreeDocument> m_pDocument;
};

#pragma once
// Shared pieces of the export dialog's tests: an application-services host that places the application folder,
// the size indicator, batch mode and the active tree window where a test wants them, and a fixture that gives
// every test its own settings store, application folder (with packing lists) and user data folder.
#include "RecordingSysApp.h"
#include "TempFolder.h"
#include "export_dialog/CombinedExportDialog.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <string>
#include <vector>

class CTreeDocument;
class CTreeModel;
class CTreeWindow;

class CExportDialogSysApp : public CRecordingSysApp
{
    public:
        std::string GetApplicationDir() override { return m_strApplicationDir; }
        float GetSizeIndicator() override { return m_fSizeIndicator; }
        bool IsBatchMode() override { return m_bBatch; }
        OxaDisplaySystem* GetActiveDisplaySystem() override;
        CTreeDocument* GetActiveTreeDocument() override { return m_pDocument; }
        // The file questions answer the names set here; each question is kept as caption, filter and name.
        std::string GetOpenFileName(const std::string& strCaption, const std::string& strFilter,
                                    const std::string& strStart) override;
        std::string GetSaveFileName(const std::string& strCaption, const std::string& strFilter,
                                    const std::string& strProposed) override;

        std::string m_strApplicationDir;
        std::string m_strOpenFileAnswer;
        std::string m_strSaveFileAnswer;
        std::vector<std::vector<std::string>> m_vecFileQuestions;
        float m_fSizeIndicator = 6.0f;
        bool m_bBatch = false;
        CTreeWindow* m_pTreeWindow = nullptr;
        CTreeDocument* m_pDocument = nullptr; // the active tree window's document
};

// A dialog whose atlas computation only counts its runs and when they happened.
class CCountingExportDialog : public CCombinedExportDialog
{
    public:
        using CCombinedExportDialog::CCombinedExportDialog;
        void RecomputeAtlas() override;
        std::vector<qint64> m_vecRecomputeTimes; // milliseconds since the process-wide test clock started
};

class CombinedExportDialogTestBase : public ::testing::Test
{
    protected:
        // Made and ended where the tree model type is complete.
        CombinedExportDialogTestBase();
        ~CombinedExportDialogTestBase() override;

        void SetUp() override;
        void TearDown() override;

        // The dialog over the fixture's trees (one tree unless more were added).
        std::unique_ptr<CCountingExportDialog> MakeDialog();
        // Chooses the file-type entry through the combo, as the user does.
        static void ChooseFileType(CCombinedExportDialog& dialog, const QString& strText);
        // Lets the event loop run for the given time.
        static void Wait(int nMilliseconds);
        // The user's application-data location of the run (under the fixture's folder).
        static QString UserDataFolder();
        // What an option shows: "on"/"off", its item text, its number or its text.
        static std::string Shown(OxaProperty* pOption);
        static qint64 Now();

        CTempFolder m_folder;
        CExportDialogSysApp m_sysApp;
        std::unique_ptr<CSysAppScope> m_pScope;
        std::vector<std::unique_ptr<CTreeModel>> m_vecTrees;
        QByteArray m_aOldDataHome;
};

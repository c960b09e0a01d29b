#pragma once
// A recording test host whose tree lives in a chosen folder: model-relative paths are made against it and
// stored paths resolve into it, as the application does for the tree window being saved or loaded. The
// document's full-copy mark is a switch.
#include "RecordingSysApp.h"

#include <QString>

class CModelFolderSysApp : public CRecordingSysApp
{
    public:
        void SetModelFolder(const QString& strFolder) { m_strModelFolder = strFolder; }
        void SetDocumentWriteFlag(bool bSet) { m_bDocumentWriteFlag = bSet; }

        // Empty for an empty path, else the path relative to the model folder.
        std::string MakePathRelativeToTree(const std::string& strPath) override;
        // '*' marks a path used as it is; other relative paths are taken inside the model folder.
        std::string MakePathAbsoluteFromTree(const std::string& strPath) override;
        bool IsDocumentWriteFlagSet() override { return m_bDocumentWriteFlag; }

    private:
        QString m_strModelFolder;
        bool m_bDocumentWriteFlag = false;
};

class CModelFolderSysAppTest : public ::testing::Test
{
    protected:
        CModelFolderSysApp m_sysApp;
        CSysAppScope m_sysAppScope{m_sysApp};
};

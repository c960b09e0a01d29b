#pragma once
// The quiet host of the fuzz targets: every application service answers neutrally and prints nothing, message
// boxes answer their first button, and identifiers come from a counter that Reset puts back to its start, so
// that the same bytes read twice build the same objects. Paths stored relative to a tree resolve to nothing:
// an input never makes a reader open another file of the machine.
#include "oxacommon/OxaSysApp.h"

#include <string>

class CTreeDocument;

class CFuzzHost : public OxaSysApp
{
    public:
        // Installs the host as g_pSysApp (once per process).
        static CFuzzHost& Install();
        void Reset() { m_nNextUuid = 1; }
        void SetActiveDocument(CTreeDocument* pDocument) { m_pDocument = pDocument; }
        void SetApplicationDir(const std::string& strDir) { m_strApplicationDir = strDir; }

        QUuid CreateUuid() override;
        bool IsStateFlagSet() override { return false; }
        void SchedulePropertyBarRedraw(float) override {}
        void ComputeAmbientOcclusion() override {}
        void ClearAmbientOcclusion() override {}
        CExportManager* GetExportManager() override { return nullptr; }
        std::string SaveNodeTextures(CNode*, int, int) override { return {}; }
        std::string SaveNodeListTextures(const std::vector<CNode*>&, float, float) override { return {}; }
        std::string SaveNodeTexturesAs(CNode*, const std::string&, int, int) override { return {}; }
        int MessageBoxInformation(const QString&, int, int) override { return 0; }
        int MessageBoxQuestion(const QString&, int, int) override { return 0; }
        int MessageBoxWarning(const QString&, int, int) override { return 0; }
        int MessageBoxError(const QString&, int, int) override { return 0; }
        int GetMaxTextureResolution() override { return 2048; }
        float GetTexelDensityTarget() override { return 256.0f; }
        void RequestIdle(float) override {}
        void MakeOpenGLCurrent() override {}
        CTreeModel* GetActiveTreeModel(bool) override;
        CTreeDocument* GetActiveTreeDocument() override { return m_pDocument; }
        void OpenHelpTopic(const std::string&) override {}
        void OpenManualPage(const std::string&) override {}
        bool GetExportFlag() override { return false; }
        void RefreshAfterTreeTool() override {}
        void RefreshAssetPanes() override {}
        void ClearPropertySelection() override {}
        void UpdateAssetPane() override {}
        std::string GetTreeExportName() override { return {}; }
        bool CheckExportCancel() override { return false; }
        void SetExportFraction(float) override {}
        void SetExportProgress(const char*, float) override {}
        std::string GetApplicationDir() override { return m_strApplicationDir; }
        // The packer folders are the scratch folder (the vertex packer's with its separator, as the
        // application answers it; the mesh packer's without).
        std::string GetVertexPackingDir() override;
        std::string GetTexturePackingDir() override;
        std::string GetMeshPackingDir() override;

    private:
        CFuzzHost() = default;
        unsigned int m_nNextUuid = 1;
        CTreeDocument* m_pDocument = nullptr;
        std::string m_strApplicationDir;
};

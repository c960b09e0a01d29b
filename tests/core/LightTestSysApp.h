#pragma once
// A recording host for the scene-light tests: an application folder under a temporary root (with the presets
// file the test writes), an active tree model and tree window to hand out, and a record of the application
// services the light calls.
#include "RecordingSysApp.h"
#include "TempFolder.h"
#include "oxacommon/OxaDisplaySystem.h"

#include <QDir>
#include <string>
#include <vector>

// Stands in for the tree window that shows the light.
class CLightTestWindow : public OxaDisplaySystem
{
    public:
        SGuid GetClassGuid() const override { return SGuid::FromHalves(0x11ull, 0x7ull); }
        std::string GetClassName() const override { return "LightTestWindow"; }
        void SetShadowsEnabled(bool bEnabled) override { m_vecShadowCalls.push_back(bEnabled); }
        void ShowBackgroundMenu(const std::string& strHdriFile, unsigned int uiHdriTexture) override
        {
            m_vecBackgroundMenus.push_back(strHdriFile);
        }
        void ResetBackgroundStyle() override { ++m_nBackgroundResets; }
        // Records the menu's entries and answers the scripted choice.
        int ChooseFromPopupMenu(const std::vector<std::string>& vecEntries) override
        {
            m_vecMenus.push_back(vecEntries);
            return m_nMenuAnswer;
        }

        std::vector<bool> m_vecShadowCalls;
        std::vector<std::string> m_vecBackgroundMenus;
        int m_nBackgroundResets = 0;
        std::vector<std::vector<std::string>> m_vecMenus;
        int m_nMenuAnswer = -1;
};

class CLightTestSysApp : public CRecordingSysApp
{
    public:
        CLightTestSysApp() { QDir(m_root.Path()).mkpath("bin"); }

        std::string GetApplicationDir() override { return m_root.FilePathUtf8("bin"); }
        CTreeModel* GetActiveTreeModel(bool) override { return m_pModel; }
        OxaDisplaySystem* GetActiveDisplaySystem() override { return m_pWindow; }
        bool IsLoadingDocument() override { return m_bLoading; }
        void ComputeAmbientOcclusion() override { ++m_nAoComputes; }
        void ClearAmbientOcclusion() override { ++m_nAoClears; }
        void EnterGeneratorEditMode() override { ++m_nGeneratorModes; }

        // Writes the presets file where every light of this host reads it.
        void WritePresets(const QByteArray& aXml)
        {
            QDir(m_root.Path()).mkpath("app_data/light_presets");
            m_root.WriteFile("app_data/light_presets/light_presets.xml", aXml);
        }

        CTempFolder m_root;
        CTreeModel* m_pModel = nullptr;
        OxaDisplaySystem* m_pWindow = nullptr;
        bool m_bLoading = false;
        int m_nAoComputes = 0;
        int m_nAoClears = 0;
        int m_nGeneratorModes = 0;
};

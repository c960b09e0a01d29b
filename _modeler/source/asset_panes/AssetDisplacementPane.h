#pragma once
// CAssetDisplacementPane: the pane of the displacement maps (the library's roughness records) of the active tree,
// on the asset pane frame. A map is one channel of a picture, smoothed and adjusted by brightness, contrast and
// normalisation, that generators apply to branch surfaces. Every edit records one undo step, reads the map again
// from its file and passes the list on to the generators.
#include "asset_panes/AssetPane.h"

class CClickSlider;
class CNoWheelComboBox;
class COpenGLPreview;
class QCheckBox;
class QGroupBox;
class QLineEdit;

class CAssetDisplacementPane : public CAssetPane
{
        Q_OBJECT

    public:
        explicit CAssetDisplacementPane(QWidget* pParent);

        // The current map; null without one.
        CAssets::SRoughness* GetCurrentMap() const;
        const CAssets::SRoughness& GetClipboard() const { return m_sClipboard; }

        QGroupBox* m_pwSettings = nullptr;
        QLineEdit* m_pwFilename = nullptr;
        QPushButton* m_pwBrowse = nullptr;
        QPushButton* m_pwReload = nullptr;
        CNoWheelComboBox* m_pwChannel = nullptr;
        CClickSlider* m_pSmoothing = nullptr;
        CClickSlider* m_pBrightness = nullptr;
        CClickSlider* m_pContrast = nullptr;
        QCheckBox* m_pNormalize = nullptr;
        COpenGLPreview* m_pwPreview = nullptr;

    public slots:
        void AddSpecial() override;
        void Browse();
        void Reload();
        void Filename();
        void Channel(int nIndex);
        void SmoothChange(int nValue);
        void BrightnessChange(int nValue);
        void ContrastChange(int nValue);
        void NormalizeChange();

    protected:
        const char* ImageFileUndoLabel() const override { return "add displacement"; }
        int AddImageFile(const std::string& strFile) override { return AddMapFromFile(strFile); }
        void FinishImageFiles(int nLast) override { FinishNewMaps(nLast); }

        int GetAssetCount() const override;
        std::string GetAssetName(int nIndex) const override;
        int GetAssetId(int nIndex) const override;
        void SetAssetName(int nIndex, const std::string& strName) override;
        int AddAsset(const std::string& strName) override;
        void RemoveAsset(int nIndex) override;
        void SwapAssets(int nFirst, int nSecond) override;
        void TakeSettings(int nIndex, int nSourceIndex) override;
        void CopyToClipboard(int nIndex) override;
        std::string GetClipboardName() const override { return m_sClipboard.Name; }
        void FillEntries(std::vector<SAssetEntry>& vecEntries) const override;
        void RefreshReferences() override;
        void ShowCurrent() override;
        void ShowNone() override;

    private:
        // The edit of a slider or the check box: undo step, the change, the map read again, preview, references.
        void EditMap(const std::function<void(CAssets::SRoughness&)>& fnChange);
        int AddMapFromFile(const std::string& strPath);
        void FinishNewMaps(int nLastIndex);

        CAssets::SRoughness m_sClipboard;
};

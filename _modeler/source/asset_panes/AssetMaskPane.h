#pragma once
// CAssetMaskPane: the pane of the masks of the active tree's asset library, on the asset pane frame. A mask tells
// the generators where children may grow: a terrain mask limits slope and elevation, a texcoord mask the U and V
// coordinates, an image mask reads one channel of a picture. Every edit records one undo step before it and passes
// the changed list on to the generators (the tree model's mask refresh).
#include "asset_panes/AssetPane.h"

class CDoubleSpinBox;
class CNoWheelComboBox;
class COpenGLPreview;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QStackedWidget;

class CAssetMaskPane : public CAssetPane
{
        Q_OBJECT

    public:
        explicit CAssetMaskPane(QWidget* pParent);

        // The current mask; null without one.
        CAssets::SMask* GetCurrentMask() const;
        const CAssets::SMask& GetClipboard() const { return m_sClipboard; }

        QGroupBox* m_pwSettings = nullptr;
        CNoWheelComboBox* m_pwBehavior = nullptr;
        CNoWheelComboBox* m_pwType = nullptr;
        QStackedWidget* m_pwStack = nullptr;
        QLineEdit* m_pwFilename = nullptr;
        QPushButton* m_pwBrowse = nullptr;
        QPushButton* m_pwReload = nullptr;
        CNoWheelComboBox* m_pwChannel = nullptr;
        COpenGLPreview* m_pwPreview = nullptr;
        QRadioButton* m_pwRelative = nullptr;
        QRadioButton* m_pwAbsolute = nullptr;
        CDoubleSpinBox* m_pwFuzziness = nullptr;
        CDoubleSpinBox* m_pwMin1 = nullptr;
        CDoubleSpinBox* m_pwMin2 = nullptr;
        CDoubleSpinBox* m_pwMax1 = nullptr;
        CDoubleSpinBox* m_pwMax2 = nullptr;
        CDoubleSpinBox* m_pwAbsMin = nullptr;
        CDoubleSpinBox* m_pwAbsMax = nullptr;
        CDoubleSpinBox* m_pwMinU = nullptr;
        CDoubleSpinBox* m_pwMinV = nullptr;
        CDoubleSpinBox* m_pwMaxU = nullptr;
        CDoubleSpinBox* m_pwMaxV = nullptr;

    public slots:
        void AddSpecial() override;
        void TypeChanged(int nIndex);
        void Behavior(int nIndex);
        void Channel(int nIndex);
        void Browse();
        void Filename();
        void Reload();
        void TerrainRelative(bool bState);
        void TerrainAbsolute(bool bState);
        void Layer(int nIndex);
        void EndScroll();
        void FuzzinessChanged(double) { ValueChanged(0); }
        void FuzzinessDone() { ValueDone(0); }
        void FuzzinessStartScroll() { ValueStartScroll(0); }
        void Min1Changed(double) { ValueChanged(1); }
        void Min1Done() { ValueDone(1); }
        void Min1StartScroll() { ValueStartScroll(1); }
        void Min2Changed(double) { ValueChanged(2); }
        void Min2Done() { ValueDone(2); }
        void Min2StartScroll() { ValueStartScroll(2); }
        void Max1Changed(double) { ValueChanged(3); }
        void Max1Done() { ValueDone(3); }
        void Max1StartScroll() { ValueStartScroll(3); }
        void Max2Changed(double) { ValueChanged(4); }
        void Max2Done() { ValueDone(4); }
        void Max2StartScroll() { ValueStartScroll(4); }
        void AbsMinChanged(double) { ValueChanged(5); }
        void AbsMinDone() { ValueDone(5); }
        void AbsMinStartScroll() { ValueStartScroll(5); }
        void AbsMaxChanged(double) { ValueChanged(6); }
        void AbsMaxDone() { ValueDone(6); }
        void AbsMaxStartScroll() { ValueStartScroll(6); }
        void MinUChanged(double) { ValueChanged(7); }
        void MinUDone() { ValueDone(7); }
        void MinUStartScroll() { ValueStartScroll(7); }
        void MinVChanged(double) { ValueChanged(8); }
        void MinVDone() { ValueDone(8); }
        void MinVStartScroll() { ValueStartScroll(8); }
        void MaxUChanged(double) { ValueChanged(9); }
        void MaxUDone() { ValueDone(9); }
        void MaxUStartScroll() { ValueStartScroll(9); }
        void MaxVChanged(double) { ValueChanged(10); }
        void MaxVDone() { ValueDone(10); }
        void MaxVStartScroll() { ValueStartScroll(10); }

    protected:
        const char* ImageFileUndoLabel() const override { return "add mask"; }
        int AddImageFile(const std::string& strFile) override { return AddImageMask(strFile); }
        void FinishImageFiles(int nLast) override { FinishImageMasks(nLast); }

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
        void ValueChanged(int nField);
        void ValueDone(int nField);
        void ValueStartScroll(int nField);
        // The mask's pixels read again from its file and channel (none when it cannot be read).
        static void ReloadPixels(CAssets::SMask& sMask);
        // Adds an image mask of the file (step of AddSpecial and of a drop, without its undo step); its index.
        int AddImageMask(const std::string& strPath);
        // After masks were added: ID maps, refresh, the last one selected, refresh, model, panes.
        void FinishImageMasks(int nLastIndex);

        CAssets::SMask m_sClipboard;
        bool m_bSpinning = false;
};

#pragma once
// CAssetMaterialSetPane: the pane of the material sets of the active tree's asset library, on the asset pane
// frame. A set is a material record with IsGroup set whose members, plain materials with weights, stand in for
// it wherever it is applied; each member brings its own season curve unless the set overrides them with its own.
// The pane is the property container "Material Set" of the set's curve property and of one curve property per
// member row; the curve editor edits them and PropertiesChanged carries the curves back into the materials.
#include "asset_panes/AssetPane.h"
#include "oxacommon/OxaPropertyContainer.h"

class CDoubleSpinBox;
class CSplineButton;
class CSplineProperty;
class CTreeModel;
class QCheckBox;
class QGroupBox;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

// One member row: the member's preview, its material, weight and the member material's season curve.
class CMaterialGroupChildWidget : public QWidget
{
        Q_OBJECT

    public:
        // The row's curve property is made in the container, which owns it from then on.
        CMaterialGroupChildWidget(QWidget* pParent, OxaPropertyContainer& container);
        // Removes and deletes the row's property unless the container is being destroyed (it frees it then).
        ~CMaterialGroupChildWidget() override;

        QPushButton* m_pPreview = nullptr;
        CNoWheelComboBox* m_pMaterial = nullptr;
        QToolButton* m_pDelete = nullptr;
        CDoubleSpinBox* m_pWeight = nullptr;
        CSplineButton* m_pSeason = nullptr;
        CSplineProperty* m_pProperty = nullptr;

    private:
        OxaPropertyContainer& m_container;
};

class CAssetMaterialSetPane : public CAssetPane, public OxaPropertyContainer
{
        Q_OBJECT

    public:
        explicit CAssetMaterialSetPane(QWidget* pParent);
        ~CAssetMaterialSetPane() override;

        SGuid GetClassGuid() const override;
        std::string GetClassName() const override { return "MaterialSetPane"; }
        void PropertiesChanged() override;

        void UpdateGUI() override;
        // Attaches the model's library (or none) and selects the first set that holds the model's picked material.
        void SetTreeModel(CTreeModel* pModel);
        // The current set's index in the whole material list (-1: none) and the record.
        int GetCurrentSetIndex() const;
        CAssets::SMaterial* GetCurrentSet() const;
        // Selects the set of that whole-list index; anything else does nothing.
        void SelectSetIndex(int nLibraryIndex);
        const std::vector<CMaterialGroupChildWidget*>& GetRows() const { return m_vecRows; }
        CSplineProperty* GetSeasonProperty() const { return m_pSeasonProperty; }
        // The icon of a preview button from a material's picture: empty bytes clear it, bytes that don't decode
        // leave it as it was.
        static void SetPreviewIcon(QPushButton* pButton, const CAssets::SMaterial* pMaterial, int nWidth);

        QWidget* m_pGroupMaterial = nullptr;
        QCheckBox* m_pOverrideSeason = nullptr;
        CSplineButton* m_pwSeason_2 = nullptr;
        QGroupBox* m_pChildren = nullptr;
        QPushButton* m_pAddChild = nullptr;
        QScrollArea* m_pChildrenScroll = nullptr;

    public slots:
        void AddChild();
        void OverrideChanged(bool bState);
        void SlotSeasonCurve();
        void ChildMaterialChanged(int nIndex);
        void ChildMaterialDelete();
        void ChildMaterialSeasonCurve();
        void ChildMaterialWeightChanged(double dValue);
        void ChildMaterialWeightDone();
        void ChildMaterialWeightStartScroll();
        void EndScroll();
        void ChildMaterialPreviewClicked();

    protected:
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
        void ShowCurrent() override {}
        void ShowNone() override {}

    private:
        int LibraryIndexOfRow(int nRow) const;
        int RowOfLibraryIndex(int nLibraryIndex) const;
        CAssets::SMaterial& SetOfRow(int nRow) const;
        // The member row that holds the sender; -1 for none.
        int RowOfSender() const;
        // Appends a row for the material ID.
        CMaterialGroupChildWidget* CreateRow(int nMaterialId);
        void FillMaterialCombo(CMaterialGroupChildWidget& row, int nMaterialId, bool bInvalidEntry);
        const CAssets::SMaterial* FindPlainMaterial(int nMaterialId) const;
        void MarkModel();
        void OpenCurveEditor(CSplineProperty* pProperty, QWidget* pButton);

        CAssets::SMaterial m_sClipboard;
        CSplineProperty* m_pSeasonProperty = nullptr;
        std::vector<CMaterialGroupChildWidget*> m_vecRows;
        QVBoxLayout* m_pRowsLayout = nullptr;
        bool m_bSpinning = false;
};

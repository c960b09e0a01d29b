#pragma once
// CCombinedExportDialog: the export dialog. It keeps every export choice as one of 62 typed options of its own
// property container (numbered as in ExportOptionTable.h), shows the options the chosen file type uses as rows of
// its options pane, lists the presets of the Games or VFX mode, summarises the vertex-colour channels, warns when
// the trees do not suit the file type, reacts to option changes once per batch and writes new texture packers.
// The application's export command runs it modal; a command-line export builds it hidden and reads an option file
// into it. Bulk changes of its widgets run between DisconnectSignals and ConnectSignals, so that nothing of the
// dialog's own reacts to them.
#include "model/AtlasAdjustment.h"
#include "oxacommon/OxaPropertyContainer.h"
#include "widgets/ClickAwayDialog.h"

#include <QString>
#include <QStyledItemDelegate>
#include <array>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CAtlasPreview;
class CNewPresetDialog;
class CScrollableToolbox;
class CStiProperty;
class CTexturePackingDialog;
class CTreeGeometry;
class CTreeDocument;
class CTreeModel;
class CVertexColorPacking;
class QComboBox;
class QDialogButtonBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSettings;
class QSplitter;
class QTimer;
class QToolButton;
struct SExportSettings;

// The form of the export dialog.
class Ui_CCombinedExportDialog
{
    public:
        void setupUi(QDialog* pDialog);

        QSplitter* m_pSplitter = nullptr;
        QGroupBox* m_pPresetBox = nullptr;
        QPushButton* m_pGame = nullptr;
        QPushButton* m_pVFX = nullptr;
        QGroupBox* m_pPresetGroup = nullptr;
        QLabel* m_pPresetLabel = nullptr;
        QToolButton* m_pSavePreset = nullptr;
        QListWidget* m_pPresetList = nullptr;
        QGroupBox* m_pOptionsBox = nullptr;
        QLabel* m_pFileTypeLabel = nullptr;
        QComboBox* m_pFileType = nullptr;
        QLabel* m_pShowAtlasLabel = nullptr;
        QWidget* Ribbon = nullptr;
        QPushButton* m_pHideAtlas = nullptr;
        QPushButton* m_pShowAtlas = nullptr;
        QWidget* m_pWarningBox = nullptr;
        QWidget* m_pWarning = nullptr;
        QPushButton* m_pWarningIcon = nullptr;
        QLabel* m_pWarningText = nullptr;
        CScrollableToolbox* m_pToolbox = nullptr;
        QGroupBox* m_pAtlas = nullptr;
        QComboBox* m_pAtlasChoice = nullptr;
        QWidget* Ribbon_2 = nullptr;
        QToolButton* m_pTranslate = nullptr;
        QToolButton* m_pRotate = nullptr;
        QToolButton* m_pScaleUniform = nullptr;
        QToolButton* m_pScale = nullptr;
        QToolButton* m_pReset = nullptr;
        CAtlasPreview* m_pAtlasPreview = nullptr;
        QDialogButtonBox* m_pButtonBox = nullptr;
};

// Draws the preset list's "-" rows as a grey separator line that cannot be chosen.
class CPresetListDelegate : public QStyledItemDelegate
{
        Q_OBJECT

    public:
        using QStyledItemDelegate::QStyledItemDelegate;
        void paint(QPainter* pPainter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
        bool editorEvent(QEvent* pEvent, QAbstractItemModel* pModel, const QStyleOptionViewItem& option,
                         const QModelIndex& index) override;
};

class CCombinedExportDialog : public CClickAwayDialog, public OxaPropertyContainer, public Ui_CCombinedExportDialog
{
        Q_OBJECT

    public:
        // Texture-packing items that are commands, not packings.
        static constexpr int c_nPackingSeparator = -1;
        static constexpr int c_nNewPacking = 998;
        static constexpr int c_nManagePacking = 999;
        enum EPresetFolder : int
        {
            ePresetsBuiltIn = 0,
            ePresetsUser = 1
        };

        // vecTrees is never empty; the application puts the active tree first.
        CCombinedExportDialog(QWidget* pParent, const std::vector<CTreeModel*>& vecTrees);
        ~CCombinedExportDialog() override;

        SGuid GetClassGuid() const override;
        std::string GetClassName() const override { return "CombinedExportDialog"; }
        bool IsActionProperty(OxaProperty* pProperty) override;
        void OnPropertyAction(OxaProperty* pProperty) override;
        void PropertiesChanged() override;

        // Reads the file type (with bReadFileType), the used options' keys and the four channel keys from the
        // store, positioned at its group, into the options: an absent key gives the option's default, and so does
        // a value its option cannot take (warned, naming the store, the key and the value).
        void ReadOptions(QSettings& settings, bool bReadFileType);
        // Sets every option but the vertex-colour action from the record (text options by item text, a text naming
        // no item leaving the option), then the channels and their summary.
        void ApplyExportSettings(const SExportSettings& settings);
        // The record of the options the chosen file type uses and that apply (the defaults, with the Games mode's
        // own, for the others), the mode's flags, the channels, and the length and wind strength that the first
        // tree's timeline and wind decide.
        void GetExportSettings(SExportSettings& settings);
        // Writes "Type", "Filetype", the used and enabled options (enumerations by item text) and, in Games mode,
        // the four channel keys into the store at its current group.
        void WriteOptions(QSettings& settings);
        // Prepares a hidden dialog for a command-line export: the mode, the file type of the target's extension,
        // then the group "Options" of the options file (when one is named) without its "Filetype". A file that
        // is missing, unreadable, no ini file, larger than 1 MiB or without that group is warned about and read
        // no further; so is each key that names no option.
        void LoadOptionsFile(bool bGames, const QString& strTarget, const QString& strOptionsFile);

        // The settings readers of ReadOptions: each reads the key into the value, which is also the default, and
        // answers false, leaving the value, when the key holds a value it cannot take.
        // A Boolean is "true", "false" (in any case) or a number.
        static bool ReadBoolSetting(QSettings& settings, const char* szKey, bool& bValue);
        static bool ReadTextSetting(QSettings& settings, const char* szKey, std::string& strValue);
        // An Integer option with items takes an item text (its value, or position) or a number that one of its
        // items has.
        static bool ReadIntSetting(QSettings& settings, const char* szKey, int32_t& nValue, OxaProperty* pOption);
        // A finite number.
        static bool ReadRealSetting(QSettings& settings, const char* szKey, float& fValue);

        void DisconnectSignals();
        void ConnectSignals();
        int GetSuspensionCount() const { return m_nSuspensions; }

        void FillPresetList();
        // The preset folder of the current mode, ending in "/".
        QString GetPresetFolder(EPresetFolder eFolder) const;
        void UpdateWarnings();

        OxaProperty* GetOption(int nOption) const { return m_apOptions[static_cast<size_t>(nOption)]; }
        const std::set<int>& GetUsedOptions() const { return m_setUsedOptions; }
        const std::vector<CTreeModel*>& GetTrees() const { return m_vecTrees; }
        bool IsGameMode() const;
        // The channel sources of the vertex colour, red, green, blue and alpha.
        const std::array<int, 4>& GetVertexColorChannels() const { return m_anVertexColor; }
        // The row the options pane shows for a path (an option's name or a group's); null when none.
        CStiProperty* FindOptionRow(const QString& strPath) const;
        CVertexColorPacking* GetVertexColorPacking() const { return m_pVertexColorPacking; }
        CTexturePackingDialog* GetTexturePackingDialog() const { return m_pTexturePackingDialog; }
        CNewPresetDialog* GetPresetDialog() const { return m_pPresetDialog; }
        // The name a tree's export file proposes: the tree file's name without its extension, or the tree's
        // own name for a tree never saved.
        static std::string TreeExportName(CTreeDocument& document);
        // The file the accepted dialog exports to (OnAccept asked for it); empty until then.
        const QString& GetOutputPath() const { return m_strOutputPath; }
        // The hand adjustments stored with the tree; the next atlas computation applies them (showEvent first asks
        // whether to) and empties them.
        void SetPendingAdjustments(const std::map<std::string, SAtlasAdjustment>& mapAdjustments)
        {
            m_mapPendingAdjustments = mapAdjustments;
        }
        const std::map<std::string, SAtlasAdjustment>& GetPendingAdjustments() const { return m_mapPendingAdjustments; }
        // The geometry whose atlas the preview shows, and the trees' own geometries of a combined computation
        // (empty after a single tree's); both are replaced by every computation.
        CTreeGeometry* GetPreviewGeometry() const { return m_pPreviewGeometry.get(); }
        const std::vector<std::unique_ptr<CTreeGeometry>>& GetTreeGeometries() const { return m_vecTreeGeometries; }

    public slots:
        void GameVFX();
        void FiletypeChange(int nIndex = 0);
        void ShowAtlas();
        void RefillProperties();
        void VertexColorChanged(int nIndex = 0);
        void UpdateTimer();
        void PresetChosen(int nRow = 0);
        void PresetMenu();
        void AdjustPosition(bool bCenterX, bool bCenterY);
        void OnAccept();
        void FillTexturePacking(const QString& strNew = QString());
        void SavePreset();
        void AtlasNeedsRecompute();
        virtual void RecomputeAtlas();
        void AtlasNameChanged(int nIndex);
        void AtlasToolChanged();
        void AtlasToolButton(bool bChecked);

    protected:
        void showEvent(QShowEvent* pEvent) override;

    private:
        void CreateOptions();
        void FillPackingItems(int nOption, const QString& strFolder, const QString& strPattern);
        // Sets one option from its record field as an unused option's reset does (by item text for text fields).
        void SetOptionFromRecord(int nOption, const SExportSettings& settings);
        // Stores a text only when it differs, so that the dialog's own writes mark nothing unchanged.
        void SetOptionText(int nOption, const std::string& strText);
        // Sets option 22 back to the packing chosen before the command item.
        void RestoreLastPacking();
        void CreateTexturePacker();
        void OpenTexturePackingFolder();
        CStiProperty* AcquireOptionRow(const QString& strPath, OxaProperty* pOption, bool bRadio);
        void ConnectSuspendable(bool bConnect);
        // The first tree's current wind strength; false without a tree or wind.
        bool GetFirstTreeWindStrength(float& fStrength) const;
        // Reads the group "Options" of an options file after checking the file (see LoadOptionsFile).
        void ReadOptionsFile(const QString& strFile, bool bReadFileType);
        // Opens the preset editor modally for a new preset or for editing the current one.
        void OpenPresetEditor(bool bNewPreset, const QString& strName, const QString& strDescription);
        void LoadOptionsFromChosenFile();
        void SaveOptionsToChosenFile();

        std::vector<CTreeModel*> m_vecTrees;
        QString m_strOutputPath;
        std::array<OxaProperty*, 62> m_apOptions{};
        std::set<int> m_setUsedOptions;
        // The extension the options were last set up for, whose axis convention "Transform:Swap YZ" follows.
        std::string m_strFiletypeExtension;
        std::map<QString, CStiProperty*> m_mapOptionRows;
        std::array<int, 4> m_anVertexColor{{2, 3, 4, 1}};
        // The custom exporters' time limit in seconds, which only options files set (600, the record's default).
        float m_fCustomExporterTimeLimit = 600.0f;
        bool m_bOwnVertexColorWrite = false;
        int m_nSuspensions = 1;
        int m_nLastPacking = 0;
        CVertexColorPacking* m_pVertexColorPacking = nullptr;
        CTexturePackingDialog* m_pTexturePackingDialog = nullptr;
        CNewPresetDialog* m_pPresetDialog = nullptr;
        QTimer* m_pAtlasTimer = nullptr;
        std::vector<std::unique_ptr<CTreeGeometry>> m_vecTreeGeometries;
        std::unique_ptr<CTreeGeometry> m_pPreviewGeometry;
        std::map<std::string, SAtlasAdjustment> m_mapPendingAdjustments;
};

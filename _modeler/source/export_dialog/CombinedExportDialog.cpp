/*
 * Runs the mesh export dialog for one or more trees: the user picks a mode, a file type, a preset
 * and options, may watch the resulting texture atlas, and confirms an output path, which is kept
 * in m_strOutputPath. A mode change runs through GameVFX, FiletypeChange, FillPresetList and
 * PresetChosen, each step resting on the one before. Code that changes the widgets itself brackets
 * the work with DisconnectSignals and ConnectSignals, which count their nesting, and then calls
 * the slot once by hand. Atlas requests gather in a timer that ends in RecomputeAtlas; the preview
 * borrows the geometries built there, so it has to let go of them before they are replaced or
 * destroyed. Settings are written only once an output path is chosen, and the constructor reads
 * them back.
 */
#include "export_dialog/CombinedExportDialog.h"

#include "document/TreeDocument.h"
#include "export_dialog/AtlasPreview.h"
#include "export_dialog/CombinedMaterialMerge.h"
#include "export_dialog/ExportOptionTable.h"
#include "export_dialog/VertexColorPacking.h"
#include "geoexport/TreeGeometryExporter.h"
#include "geometry/TreeGeometry.h"
#include "mesh_tools/TexturePackingDialog.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "property_pane/ScrollableToolbox.h"
#include "property_pane/SmallInputWidgets.h"
#include "tool_dialogs/MessageBox.h"
#include "widgets/MessageBoxFlags.h"
#include "widgets/SvgIconEngine.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace
{
// OnAccept removes this settings group whole before writing it again, so a key stored here by any
// other code would be lost with each confirmed export.
const char* const c_szExportSettingsGroup = "ExportMeshDialogCombined";

// Auto-exclusive buttons exclude their siblings under the same parent. That is why Games and VFX
// sit in a group box of their own and Hide and Show in the Ribbon widget: under one shared parent,
// choosing Show would uncheck the export mode.
QPushButton* MakeModeButton(QWidget* pParent, const char* szName, const char* szText)
{
    auto* pButton = new QPushButton(QString::fromLatin1(szText), pParent);
    pButton->setObjectName(QString::fromLatin1(szName));
    pButton->setCheckable(true);
    pButton->setAutoExclusive(true);
    return pButton;
}

// A checkable button joins the exclusive set of its parent; the reset button passes false and so
// only clicks. The four tools pass an empty tool tip, which AtlasToolTip replaces straight after.
QToolButton* MakeAtlasToolButton(QWidget* pParent, const char* szName, const char* szTool, bool bCheckable)
{
    auto* pButton = new QToolButton(pParent);
    pButton->setObjectName(QString::fromLatin1(szName));
    pButton->setToolTip(QString::fromLatin1(szTool));
    pButton->setCheckable(bCheckable);
    pButton->setAutoExclusive(bCheckable);
    return pButton;
}

// Both texts go into one arg call, so a percent sign in the first cannot be taken for the second
// placeholder. The non-breaking spaces keep the gap before the key, since rich text would fold
// ordinary spaces into one.
QString AtlasToolTip(const char* szTool, const char* szKey)
{
    return QStringLiteral("<html><head/><body><p>%1&nbsp;&nbsp;&nbsp;&nbsp;%2</p></body></html>")
        .arg(QString::fromLatin1(szTool), QString::fromLatin1(szKey));
}

// The ini files of a preset folder, ordered ignoring case with '_' taken as '#', so that it sorts before digits and
// letters.
QFileInfoList SortedPresetFiles(const QString& strFolder)
{
    // The comparison works on copies of the names, so the entries keep their real file names. As
    // '#' also sorts before '.', "Mesh_LOD.ini" comes before "Mesh.ini". A leading underscore
    // moves a preset to the front, and AddPresetRow then trims it from the shown text.
    QFileInfoList lstFiles = QDir(strFolder).entryInfoList({QStringLiteral("*.ini")}, QDir::Files);
    std::sort(lstFiles.begin(), lstFiles.end(), [](const QFileInfo& a, const QFileInfo& b) {
        QString strA = a.fileName(), strB = b.fileName();
        return strA.replace('_', '#').compare(strB.replace('_', '#'), Qt::CaseInsensitive) < 0;
    });
    return lstFiles;
}

// The shown text is the file name without its last extension, underscores turned to spaces. That
// text is also what OnAccept stores as the chosen preset and what the constructor searches for, so
// renaming a preset file makes the stored choice miss.
void AddPresetRow(QListWidget* pList, const QFileInfo& file, bool bUser)
{
    auto* pItem = new QListWidgetItem(file.completeBaseName().replace('_', ' ').trimmed(), pList);
    const QString strPath = file.absoluteFilePath();
    // The path travels in the item's user data, with a leading '&' marking a preset of the user's
    // folder. PresetChosen strips the mark; rows without a path, "Custom" and the separators, are
    // recognised by their empty data.
    pItem->setData(Qt::UserRole, bUser ? QStringLiteral("&") + strPath : strPath);
    const QString strDescription = QSettings(strPath, QSettings::IniFormat).value("Description").toString();
    // The enclosing tag makes Qt treat the tool tip as rich text, which wraps long descriptions
    // instead of showing them on one wide line.
    if (!strDescription.isEmpty())
        pItem->setToolTip(QStringLiteral("<font>") + strDescription + QStringLiteral("</font>"));
}
} // namespace

// ---- Form

void Ui_CCombinedExportDialog::setupUi(QDialog* pDialog)
{
    // Builds the whole widget tree and leaves icons, connections and stored state to the
    // constructor. Each widget gets a parent here, so Qt deletes it with the dialog.
    pDialog->setObjectName(QStringLiteral("CCombinedExportDialog"));
    pDialog->setWindowTitle(QStringLiteral("Export Mesh"));
    auto* pLayout = new QVBoxLayout(pDialog);

    m_pSplitter = new QSplitter(Qt::Horizontal, pDialog);
    m_pSplitter->setObjectName(QStringLiteral("m_pSplitter"));
    m_pSplitter->setHandleWidth(4);
    // Neither column can be dragged down to nothing, so the left width that ShowAtlas reads from
    // the splitter stays usable for sizing the window.
    m_pSplitter->setChildrenCollapsible(false);
    auto* pLeft = new QWidget(m_pSplitter);
    auto* pLeftLayout = new QHBoxLayout(pLeft);
    pLeftLayout->setContentsMargins(0, 0, 0, 0);

    auto* pPresetColumn = new QVBoxLayout;
    m_pPresetBox = new QGroupBox(QStringLiteral("Export type"), pLeft);
    m_pPresetBox->setObjectName(QStringLiteral("m_pPresetBox"));
    auto* pModeLayout = new QHBoxLayout(m_pPresetBox);
    m_pGame = MakeModeButton(m_pPresetBox, "m_pGame", "Games");
    // An exclusive pair needs one checked button from the start, because IsGameMode reads the mode
    // from this button alone. The constructor sets the stored mode over it.
    m_pGame->setChecked(true);
    m_pVFX = MakeModeButton(m_pPresetBox, "m_pVFX", "VFX");
    pModeLayout->addWidget(m_pGame, 1);
    pModeLayout->addWidget(m_pVFX, 1);
    pPresetColumn->addWidget(m_pPresetBox);

    m_pPresetGroup = new QGroupBox(pLeft);
    m_pPresetGroup->setObjectName(QStringLiteral("m_pPresetGroup"));
    auto* pPresetLayout = new QVBoxLayout(m_pPresetGroup);
    auto* pPresetHeader = new QHBoxLayout;
    m_pPresetLabel = new QLabel(QStringLiteral("Presets"), m_pPresetGroup);
    m_pPresetLabel->setObjectName(QStringLiteral("m_pPresetLabel"));
    m_pSavePreset = new QToolButton(m_pPresetGroup);
    m_pSavePreset->setObjectName(QStringLiteral("m_pSavePreset"));
    pPresetHeader->addWidget(m_pPresetLabel, 1);
    pPresetHeader->addWidget(m_pSavePreset);
    pPresetLayout->addLayout(pPresetHeader);
    m_pPresetList = new QListWidget(m_pPresetGroup);
    m_pPresetList->setObjectName(QStringLiteral("m_pPresetList"));
    m_pPresetList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pPresetList->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    m_pPresetList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pPresetList->setDropIndicatorShown(false);
    pPresetLayout->addWidget(m_pPresetList, 1);
    pPresetColumn->addWidget(m_pPresetGroup, 1);
    pLeftLayout->addLayout(pPresetColumn);

    m_pOptionsBox = new QGroupBox(QStringLiteral("Options"), pLeft);
    m_pOptionsBox->setObjectName(QStringLiteral("m_pOptionsBox"));
    auto* pOptionsLayout = new QVBoxLayout(m_pOptionsBox);
    auto* pFileTypeRow = new QHBoxLayout;
    m_pFileTypeLabel = new QLabel(QStringLiteral("File type"), m_pOptionsBox);
    m_pFileTypeLabel->setObjectName(QStringLiteral("m_pFileTypeLabel"));
    m_pFileTypeLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_pFileType = new CNoWheelComboBox(m_pOptionsBox);
    m_pFileType->setObjectName(QStringLiteral("m_pFileType"));
    m_pFileType->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_pShowAtlasLabel = new QLabel(QStringLiteral("Atlas"), m_pOptionsBox);
    m_pShowAtlasLabel->setObjectName(QStringLiteral("m_pShowAtlasLabel"));
    m_pShowAtlasLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Ribbon = new QWidget(m_pOptionsBox);
    Ribbon->setObjectName(QStringLiteral("Ribbon"));
    auto* pRibbonLayout = new QHBoxLayout(Ribbon);
    pRibbonLayout->setContentsMargins(0, 0, 0, 0);
    m_pHideAtlas = MakeModeButton(Ribbon, "m_pHideAtlas", "Hide");
    m_pHideAtlas->setChecked(true);
    // Push buttons in a dialog are auto-default and would answer the Enter key when focused;
    // switching that off for this pair leaves Enter to the Export button.
    m_pHideAtlas->setAutoDefault(false);
    m_pShowAtlas = MakeModeButton(Ribbon, "m_pShowAtlas", "Show");
    m_pShowAtlas->setAutoDefault(false);
    pRibbonLayout->addWidget(m_pHideAtlas);
    pRibbonLayout->addWidget(m_pShowAtlas);
    pFileTypeRow->addWidget(m_pFileTypeLabel);
    pFileTypeRow->addWidget(m_pFileType, 1);
    pFileTypeRow->addWidget(m_pShowAtlasLabel);
    pFileTypeRow->addWidget(Ribbon);
    pOptionsLayout->addLayout(pFileTypeRow);

    m_pWarningBox = new QWidget(m_pOptionsBox);
    m_pWarningBox->setObjectName(QStringLiteral("m_pWarningBox"));
    auto* pWarningBoxLayout = new QHBoxLayout(m_pWarningBox);
    pWarningBoxLayout->setContentsMargins(0, 8, 0, 16);
    m_pWarning = new QWidget(m_pWarningBox);
    m_pWarning->setObjectName(QStringLiteral("m_pWarning"));
    m_pWarning->setMinimumHeight(20);
    auto* pWarningLayout = new QHBoxLayout(m_pWarning);
    pWarningLayout->setContentsMargins(0, 0, 0, 0);
    m_pWarningIcon = new QPushButton(m_pWarning);
    m_pWarningIcon->setObjectName(QStringLiteral("m_pWarningIcon"));
    m_pWarningIcon->setFlat(true);
    m_pWarningText = new QLabel(QStringLiteral("Warning"), m_pWarning);
    m_pWarningText->setObjectName(QStringLiteral("m_pWarningText"));
    m_pWarningText->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_pWarningText->setWordWrap(true);
    pWarningLayout->addWidget(m_pWarningIcon);
    pWarningLayout->addWidget(m_pWarningText, 1);
    pWarningBoxLayout->addStretch(0);
    pWarningBoxLayout->addWidget(m_pWarning, 1);
    pWarningBoxLayout->addStretch(0);
    pOptionsLayout->addWidget(m_pWarningBox);

    m_pToolbox = new CScrollableToolbox(m_pOptionsBox);
    m_pToolbox->setObjectName(QStringLiteral("m_pToolbox"));
    pOptionsLayout->addWidget(m_pToolbox, 1);
    pLeftLayout->addWidget(m_pOptionsBox, 1);

    m_pAtlas = new QGroupBox(QStringLiteral("Atlas preview"), m_pSplitter);
    m_pAtlas->setObjectName(QStringLiteral("m_pAtlas"));
    auto* pAtlasLayout = new QVBoxLayout(m_pAtlas);
    auto* pAtlasRow = new QHBoxLayout;
    m_pAtlasChoice = new CNoWheelComboBox(m_pAtlas);
    m_pAtlasChoice->setObjectName(QStringLiteral("m_pAtlasChoice"));
    Ribbon_2 = new QWidget(m_pAtlas);
    Ribbon_2->setObjectName(QStringLiteral("Ribbon_2"));
    Ribbon_2->setMinimumWidth(50);
    auto* pToolLayout = new QHBoxLayout(Ribbon_2);
    pToolLayout->setContentsMargins(0, 0, 0, 0);
    m_pTranslate = MakeAtlasToolButton(Ribbon_2, "m_pTranslate", "", true);
    m_pTranslate->setToolTip(AtlasToolTip("Translate tool", "W"));
    m_pRotate = MakeAtlasToolButton(Ribbon_2, "m_pRotate", "", true);
    m_pRotate->setToolTip(AtlasToolTip("Rotate tool", "E"));
    m_pScaleUniform = MakeAtlasToolButton(Ribbon_2, "m_pScaleUniform", "", true);
    m_pScaleUniform->setToolTip(AtlasToolTip("Scale uniform tool", "R"));
    m_pScale = MakeAtlasToolButton(Ribbon_2, "m_pScale", "", true);
    m_pScale->setToolTip(AtlasToolTip("Scale tool", "R"));
    for (QToolButton* pButton : {m_pTranslate, m_pRotate, m_pScaleUniform, m_pScale})
        pToolLayout->addWidget(pButton);
    m_pReset = MakeAtlasToolButton(m_pAtlas, "m_pReset", "Reset manual edits", false);
    pAtlasRow->addWidget(m_pAtlasChoice, 1);
    pAtlasRow->addWidget(Ribbon_2);
    pAtlasRow->addWidget(m_pReset);
    pAtlasLayout->addLayout(pAtlasRow);
    m_pAtlasPreview = new CAtlasPreview(m_pAtlas);
    pAtlasLayout->addWidget(m_pAtlasPreview, 1);
    // The order matters: the options column has index 0 and the atlas pane index 1, and ShowAtlas
    // takes the first size as the width of the options and sets both sizes in this order.
    m_pSplitter->addWidget(pLeft);
    m_pSplitter->addWidget(m_pAtlas);
    pLayout->addWidget(m_pSplitter, 1);

    m_pButtonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, pDialog);
    m_pButtonBox->setObjectName(QStringLiteral("m_pButtonBox"));
    pLayout->addWidget(m_pButtonBox);
}

// ---- Preset list delegate

void CPresetListDelegate::paint(QPainter* pPainter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // A row whose text is exactly "-" is a separator and is drawn as a grey line through its
    // middle; other rows get the standard painting.
    if (index.data(Qt::DisplayRole).toString() != QStringLiteral("-"))
    {
        QStyledItemDelegate::paint(pPainter, option, index);
        return;
    }
    // The view uses the same painter for the rows that follow, so the pen is put back afterwards.
    pPainter->save();
    pPainter->setPen(QColor(0x47, 0x47, 0x47));
    const QRect& rc = option.rect;
    const int y = (rc.top() + rc.bottom()) / 2;
    pPainter->drawLine(rc.left(), y, rc.right(), y);
    pPainter->restore();
}

bool CPresetListDelegate::editorEvent(QEvent* pEvent, QAbstractItemModel* pModel, const QStyleOptionViewItem& option,
                                      const QModelIndex& index)
{
    // Mouse presses and releases on a separator are reported as handled and do not reach the
    // standard delegate. Should a separator become the current row all the same, PresetChosen
    // finds no path in it and changes nothing.
    if (index.data(Qt::DisplayRole).toString() == QStringLiteral("-") &&
        (pEvent->type() == QEvent::MouseButtonPress || pEvent->type() == QEvent::MouseButtonRelease))
        return true;
    return QStyledItemDelegate::editorEvent(pEvent, pModel, option, index);
}

// ---- Construction and teardown

CCombinedExportDialog::CCombinedExportDialog(QWidget* pParent, const std::vector<CTreeModel*>& vecTrees)
    : CClickAwayDialog(pParent), m_vecTrees(vecTrees)
{
    // In batch work the dialog follows the option file alone: the interactive settings group is not read.
    const bool bBatch = g_pSysApp != nullptr && g_pSysApp->IsBatchMode();
    // Everything below works on these widgets, so the form has to exist first.
    setupUi(this);
    // An explicit hide keeps the pane hidden when the dialog itself is shown; ShowAtlas or the
    // restored state below has to open it.
    m_pAtlas->hide();

    m_pToolbox->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pToolbox->SetHoverActions(false);
    m_pToolbox->SetShowMenuButtons(false);
    m_pToolbox->SetCompact(true);
    m_pToolbox->SetGroupStacking(!bBatch && QSettings().value("preferences/m_bUseGroupStacking", false).toBool());
    m_pToolbox->SetTwoColumnWidth(250);

    m_pGame->setIcon(MakeSvgIcon(QStringLiteral("game-controller")));
    m_pVFX->setIcon(MakeSvgIcon(QStringLiteral("film-slate")));
    m_pSavePreset->setIcon(MakeSvgIcon(QStringLiteral("dots-three-vertical")));
    m_pTranslate->setIcon(MakeSvgIcon(QStringLiteral("arrows-out-cardinal")));
    m_pRotate->setIcon(MakeSvgIcon(QStringLiteral("arrows-clockwise")));
    m_pScaleUniform->setIcon(MakeSvgIcon(QStringLiteral("frame-corners-square")));
    m_pScale->setIcon(MakeSvgIcon(QStringLiteral("frame-corners-tall")));
    m_pReset->setIcon(MakeSvgIcon(QStringLiteral("clock-counter-clockwise")));
    m_pWarningIcon->setIcon(MakeSvgIcon(QStringLiteral("warning-fill"), QColor(QStringLiteral("#da9747"))));
    // The list does not take ownership of its delegate; the parent given here is what deletes it.
    m_pPresetList->setItemDelegate(new CPresetListDelegate(m_pPresetList));

    // The options must exist before GameVFX, which fetches two of them and renames or refills them
    // for the mode.
    CreateOptions();

    QSettings settings;
    settings.beginGroup(c_szExportSettingsGroup);
    // Without a stored value the dialog opens in VFX mode, although the form starts with Games
    // checked. Setting a button from code emits no clicked signal, so GameVFX is called by hand
    // after it.
    const bool bGames = !bBatch && settings.value("Game", false).toBool();
    (bGames ? m_pGame : m_pVFX)->setChecked(true);
    GameVFX();
    RunChangePass();

    // GameVFX has already selected and applied the first preset of the mode. The selection goes
    // back to "Custom" here, so that a stored preset that is no longer in the list leaves "Custom"
    // current; PresetChosen then finds no path and the options stay as they are.
    m_pPresetList->setCurrentRow(0);
    const QString strPreset = bBatch ? QString() : settings.value("Preset").toString();
    if (!strPreset.isEmpty())
    {
        // Rows are matched by shown text and the first match wins, so of a built-in and a user
        // preset with the same name the built-in one is taken, as it is listed earlier.
        for (int nRow = 0; nRow < m_pPresetList->count(); ++nRow)
            if (m_pPresetList->item(nRow)->text() == strPreset)
            {
                m_pPresetList->setCurrentRow(nRow);
                break;
            }
        PresetChosen();
    }
    else if (!bBatch)
        ReadOptions(settings, true);
    VertexColorChanged();
    RunChangePass();

    if (!bBatch && settings.contains("Geometry"))
        restoreGeometry(settings.value("Geometry").toByteArray());
    else
        resize(400, 600);
    // The atlas pane exists for Games only, so its state and the splitter's are restored in that
    // mode alone. The pane is shown before the splitter state is applied, so that the stored sizes
    // meet two visible columns.
    if (!bBatch && IsGameMode() && settings.contains("ShowAtlas"))
    {
        const bool bShowAtlas = settings.value("ShowAtlas", false).toBool();
        (bShowAtlas ? m_pShowAtlas : m_pHideAtlas)->setChecked(true);
        if (bShowAtlas)
        {
            m_pAtlas->show();
            // This only starts the timer. It needs the event loop to fire, so the atlas is
            // computed after construction has ended.
            AtlasNeedsRecompute();
        }
        m_pSplitter->restoreState(settings.value("SplitterGeometry").toByteArray());
    }

    QPushButton* pExport = m_pButtonBox->button(QDialogButtonBox::Ok);
    pExport->setText(QStringLiteral("Export"));
    pExport->setDefault(true);
    // The Export button leads to OnAccept and not straight to accept, because the dialog may close
    // as accepted only with an output path chosen.
    connect(m_pButtonBox, SIGNAL(accepted()), this, SLOT(OnAccept()));
    connect(m_pButtonBox, SIGNAL(rejected()), this, SLOT(reject()));
    connect(m_pShowAtlas, SIGNAL(clicked()), this, SLOT(ShowAtlas()));
    connect(m_pHideAtlas, SIGNAL(clicked()), this, SLOT(ShowAtlas()));
    connect(m_pReset, SIGNAL(clicked()), m_pAtlasPreview, SLOT(ResetAtlasAdjustments()));
    connect(m_pAtlasPreview, SIGNAL(ToolChanged()), this, SLOT(AtlasToolChanged()));
    // The tools use toggled rather than clicked, so a change made from code by AtlasToolChanged is
    // reported as well as a click by the user.
    for (QToolButton* pButton : {m_pTranslate, m_pRotate, m_pScaleUniform, m_pScale})
        connect(pButton, SIGNAL(toggled(bool)), this, SLOT(AtlasToolButton(bool)));
    connect(m_pAtlasChoice, SIGNAL(currentIndexChanged(int)), this, SLOT(AtlasNameChanged(int)));

    ConnectSignals();
    AtlasToolChanged();
    UpdateWarnings();
    pExport->setFocus();
}

CCombinedExportDialog::~CCombinedExportDialog()
{
    // Nothing may reach the dialog's slots while its widgets and options go.
    for (QObject* pSender :
         std::initializer_list<QObject*>{m_pButtonBox, m_pShowAtlas, m_pHideAtlas, m_pReset, m_pAtlasPreview,
                                         m_pTranslate, m_pRotate, m_pScaleUniform, m_pScale, m_pAtlasChoice, m_pGame,
                                         m_pVFX, m_pFileType, m_pSavePreset, m_pPresetList, m_pAtlasTimer})
        if (pSender != nullptr)
            disconnect(pSender, nullptr, this, nullptr);
    // The preview borrows the geometries, which go before it.
    m_pAtlasPreview->m_mapEntries.clear();
    m_pAtlasPreview->m_pGeometry = nullptr;
    delete m_pVertexColorPacking;
    delete m_pTexturePackingDialog;
    delete m_pPresetDialog;
    m_setUsedOptions.clear();
    m_mapOptionRows.clear();
    m_pToolbox->Clear();
}

SGuid CCombinedExportDialog::GetClassGuid() const
{
    return SGuid::FromHalves(0x6d2e0f4c91a34b57ull, 0xa8c31e9d5b7f2064ull);
}

// The button state is the only record of the mode here; presets, file types and the atlas all ask
// through this method, so the button has to be set before any of them is refreshed.
bool CCombinedExportDialog::IsGameMode() const
{
    return m_pGame->isChecked();
}

// Asks about adjustments waiting from earlier work, then brings the atlas pane in line with the
// Show button. After a No, or once RecomputeAtlas has handed them to the unwrap, the map is empty
// and showing the dialog again asks nothing.
void CCombinedExportDialog::showEvent(QShowEvent* pEvent)
{
    if (!m_mapPendingAdjustments.empty())
    {
        const int nAnswer =
            CMessageBox::Question(nullptr,
                                  QStringLiteral("Manual atlas adjustments were made on this tree previously.\n\n"
                                                 "Do you wish to use these adjustments again?"),
                                  MessageBoxFlags::c_nYes | MessageBoxFlags::c_nNo, MessageBoxFlags::c_nYes);
        if (nAnswer == MessageBoxFlags::c_nYes)
        {
            // The atlas pane opens and the computation it asks for applies the adjustments.
            DisconnectSignals();
            // Checking the button from code emits no clicked signal, so the pane opens through the
            // ShowAtlas call further down, which also schedules the computation.
            m_pShowAtlas->setChecked(true);
            ConnectSignals();
        }
        else
            m_mapPendingAdjustments.clear();
    }
    ShowAtlas();
    CClickAwayDialog::showEvent(pEvent);
}

// ---- Suspendable connections

void CCombinedExportDialog::ConnectSuspendable(bool bConnect)
{
    struct SConnection
    {
            QObject* m_pSender;
            const char* m_szSignal;
            const char* m_szSlot;
    };
    std::vector<SConnection> vecConnections = {
        {m_pGame, SIGNAL(clicked()), SLOT(GameVFX())},
        {m_pVFX, SIGNAL(clicked()), SLOT(GameVFX())},
        {m_pFileType, SIGNAL(currentIndexChanged(int)), SLOT(FiletypeChange(int))},
        {m_pSavePreset, SIGNAL(clicked()), SLOT(PresetMenu())},
        {m_pPresetList, SIGNAL(currentRowChanged(int)), SLOT(PresetChosen(int))},
    };
    if (m_pVertexColorPacking != nullptr)
        for (QObject* pCombo : m_pVertexColorPacking->GetChannelCombos())
            vecConnections.push_back({pCombo, SIGNAL(currentIndexChanged(int)), SLOT(VertexColorChanged(int))});
    for (const SConnection& connection : vecConnections)
    {
        // Qt::UniqueConnection refuses a connection that already exists, so a repeated call cannot
        // make a slot run twice for one signal.
        if (bConnect)
            connect(connection.m_pSender, connection.m_szSignal, this, connection.m_szSlot, Qt::UniqueConnection);
        else
            disconnect(connection.m_pSender, connection.m_szSignal, this, connection.m_szSlot);
    }
}

// Suspensions nest, and only the step from 0 to 1 disconnects. Each call needs its ConnectSignals
// on every way out, or the dialog stops reacting to its mode buttons, file types and presets.
void CCombinedExportDialog::DisconnectSignals()
{
    if (m_nSuspensions == 0)
        ConnectSuspendable(false);
    ++m_nSuspensions;
}

// Only the call that brings the count to 0 reconnects: after two suspensions the first call goes
// from 2 to 1 and changes nothing, the second from 1 to 0 and connects. A surplus call at 0 is
// ignored, so the count cannot turn negative.
void CCombinedExportDialog::ConnectSignals()
{
    if (m_nSuspensions <= 0)
        return;
    if (--m_nSuspensions == 0)
        ConnectSuspendable(true);
}

// ---- Mode, file types, presets, packings

void CCombinedExportDialog::GameVFX()
{
    const bool bGames = IsGameMode();
    m_pToolbox->Clear();
    OxaProperty* pSeparate = GetOption(eOptAtlasAllowSeparate);
    OxaProperty* pBlends = GetOption(eOptIncludeVertexBlends);
    if (bGames)
    {
        Ribbon->show();
        m_pShowAtlasLabel->show();
        pSeparate->SetName(g_szSeparateAtlasesNameGames);
    }
    else
    {
        // Checking Hide unchecks Show through their exclusivity but emits no clicked signal, so an
        // open pane is closed by calling ShowAtlas directly.
        m_pHideAtlas->setChecked(true);
        Ribbon->hide();
        m_pShowAtlasLabel->hide();
        if (m_pAtlas->isVisible())
            ShowAtlas();
        pSeparate->SetName(g_szSeparateAtlasesNameVfx);
    }
    pBlends->SetComboLists(VertexBlendItems(bGames), {});

    // Clearing and refilling the combo changes its index several times. With the signals off
    // FiletypeChange does not run for these passing states, but once below, when the first type of
    // the new mode is chosen.
    DisconnectSignals();
    m_pFileType->clear();
    for (const std::string& strText : CTreeGeometryExporter::GetFileTypeTexts(bGames))
        m_pFileType->addItem(QString::fromStdString(strText));
    // The least width holds the longest file type: Qt keeps the least width it measured before the combo had
    // items, and the Games row's atlas buttons squeezed the combo down to it.
    m_pFileType->setMinimumWidth(m_pFileType->sizeHint().width());
    m_pFileType->setCurrentIndex(0);
    ConnectSignals();
    FiletypeChange();
    // Batch work runs no event loop: what waits for one is for the eyes only.
    if (!g_pSysApp->IsBatchMode())
        QCoreApplication::processEvents();
    // The presets come last, because filling the list also applies the first one, and its values
    // are meant to land on options already set up for the mode and file type.
    FillPresetList();
}

// Both locations hold a subfolder for each mode, so the result follows the checked mode button and
// must be asked for again after a switch. The returned path ends in a slash.
QString CCombinedExportDialog::GetPresetFolder(EPresetFolder eFolder) const
{
    const QString strMode = IsGameMode() ? QStringLiteral("Games/") : QStringLiteral("VFX/");
    if (eFolder == ePresetsBuiltIn)
        return QString::fromStdString(g_pSysApp->GetApplicationDir()) + QStringLiteral("/../export_presets/") + strMode;
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/export_presets/") +
           strMode;
}

// Rebuilds the list as "Custom", a separator, the built-in presets and the user's, with a second
// separator only when both groups have files. It ends by applying the first preset, so calling it
// overwrites option values and is more than a refresh.
void CCombinedExportDialog::FillPresetList()
{
    DisconnectSignals();
    m_pPresetList->clear();
    m_pPresetList->addItem(QStringLiteral("Custom"));
    m_pPresetList->addItem(QStringLiteral("-"));
    const QFileInfoList lstBuiltIn = SortedPresetFiles(GetPresetFolder(ePresetsBuiltIn));
    for (const QFileInfo& file : lstBuiltIn)
        AddPresetRow(m_pPresetList, file, false);
    const QFileInfoList lstUser = SortedPresetFiles(GetPresetFolder(ePresetsUser));
    if (!lstBuiltIn.isEmpty() && !lstUser.isEmpty())
        m_pPresetList->addItem(QStringLiteral("-"));
    for (const QFileInfo& file : lstUser)
        AddPresetRow(m_pPresetList, file, true);
    // Rows 0 and 1 are always "Custom" and the separator, so a count above 2 means that row 2 is a
    // preset. With none found, no row is current and PresetChosen returns at once.
    m_pPresetList->setCurrentRow(m_pPresetList->count() > 2 ? 2 : -1);
    ConnectSignals();
    PresetChosen();
}

// Ignores its argument and reads the list's current row, so it serves both as a slot and as a
// plain call. Rows without a path leave the options untouched, which lets "Custom" keep the values
// at hand.
void CCombinedExportDialog::PresetChosen(int)
{
    const QListWidgetItem* pItem = m_pPresetList->currentItem();
    if (pItem == nullptr)
        return;
    QString strPath = pItem->data(Qt::UserRole).toString();
    if (strPath.startsWith('&'))
        strPath.remove(0, 1);
    if (strPath.isEmpty())
        return;
    // A preset file holds its options at the top level, while the stored settings hold them inside
    // a group. ReadOptions works for both, as the constructor enters the group before calling it.
    QSettings preset(strPath, QSettings::IniFormat);
    DisconnectSignals();
    ReadOptions(preset, true);
    RunChangePass();
    ConnectSignals();
}

// Offers the files of one folder that match the pattern as the items of a combo option, by name
// without the last extension and in order ignoring case. No separate values are given; a missing
// or empty folder yields an empty list.
void CCombinedExportDialog::FillPackingItems(int nOption, const QString& strFolder, const QString& strPattern)
{
    std::vector<std::string> vecItems;
    const QFileInfoList lstFiles =
        QDir(strFolder).entryInfoList({strPattern}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& file : lstFiles)
        vecItems.push_back(file.completeBaseName().toStdString());
    GetOption(nOption)->SetComboLists(vecItems, {});
}

// Lists the packings of the built-in folder, then the user's, then the entries that open further
// dialogs. A non-empty strNew is the name of a packing just written, which becomes the chosen one
// if the user's folder has it; otherwise the choice is not set here.
void CCombinedExportDialog::FillTexturePacking(const QString& strNew)
{
    const QString strBuiltIn =
        QString::fromStdString(g_pSysApp->GetApplicationDir()) + QStringLiteral("/../texture_packing");
    const QString strUser =
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/texture_packing");
    std::vector<std::string> vecItems;
    std::vector<int> vecValues;
    int nChosen = -1;
    for (const QString& strFolder : {strBuiltIn, strUser})
    {
        const QFileInfoList lstFiles =
            QDir(strFolder).entryInfoList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
        for (const QFileInfo& file : lstFiles)
        {
            // Only a packing of the user's folder can be the one just written.
            if (strFolder == strUser && !strNew.isEmpty() && nChosen < 0 && file.completeBaseName() == strNew)
                nChosen = static_cast<int>(vecItems.size());
            // A packing's value is its position counted across both folders: with three built-in
            // files, the user's first two get 3 and 4. nChosen can therefore serve as position and
            // value alike.
            vecValues.push_back(static_cast<int>(vecItems.size()));
            vecItems.push_back(file.completeBaseName().toStdString());
        }
    }
    vecItems.insert(vecItems.end(), {"-", "+ New texture packing...", "   Manage custom packing..."});
    // The closing entries carry fixed constants as values, so they are recognised whatever the
    // number of packings before them.
    vecValues.insert(vecValues.end(), {c_nPackingSeparator, c_nNewPacking, c_nManagePacking});
    OxaProperty* pPacking = GetOption(eOptTexturePacking);
    pPacking->SetComboLists(vecItems, vecValues);
    if (nChosen >= 0)
        pPacking->SetClampedInt(nChosen);
}

// ---- Atlas column and position

void CCombinedExportDialog::AtlasNeedsRecompute()
{
    // The atlas needs graphics, which batch work has none of.
    if (g_pSysApp->IsBatchMode() || !m_pShowAtlas->isChecked() || !IsGameMode())
        return;
    // Requests are gathered: a running timer is not restarted, so changes at 0, 200 and 400 ms
    // lead to one computation at about 500 ms. RecomputeAtlas reads the options when it runs, so
    // it covers the later changes too, and steady changes cannot put it off forever.
    if (m_pAtlasTimer == nullptr)
    {
        m_pAtlasTimer = new QTimer(this);
        m_pAtlasTimer->setSingleShot(true);
        m_pAtlasTimer->setTimerType(Qt::PreciseTimer);
        m_pAtlasTimer->setInterval(500);
        connect(m_pAtlasTimer, SIGNAL(timeout()), this, SLOT(RecomputeAtlas()));
    }
    if (!m_pAtlasTimer->isActive())
        m_pAtlasTimer->start();
}

// Brings the pane in line with the Show button and widens or narrows the window so that the
// options column keeps its width. When both already agree it does nothing, so it can be called at
// any time.
void CCombinedExportDialog::ShowAtlas()
{
    // Read before anything is shown or hidden, since the splitter shares out its width anew after
    // that.
    const QList<int> lstSizes = m_pSplitter->sizes();
    const int w = lstSizes.isEmpty() ? 0 : lstSizes.front();
    if (m_pShowAtlas->isChecked() && !m_pAtlas->isVisible())
    {
        m_pAtlas->show();
        // The pane gets the width of the options column but at least 400 pixels: a column of 300
        // gives a window of 300 + 400 = 700, one of 500 gives 1000.
        const int a = w >= 401 ? w : 400;
        resize(w + a, height());
        updateGeometry();
        m_pSplitter->updateGeometry();
        m_pSplitter->setSizes({w, a});
        AdjustPosition(true, false);
        AtlasNeedsRecompute();
    }
    else if (!m_pShowAtlas->isChecked() && m_pAtlas->isVisible())
    {
        m_pAtlas->hide();
        m_pSplitter->updateGeometry();
        updateGeometry();
        // Delivers the pending layout requests, so that the minimum width which included the pane
        // no longer holds the window open when it is narrowed.
        QCoreApplication::processEvents();
        resize(w, height());
        AdjustPosition(true, false);
    }
}

// Moves the visible dialog so that it lies at least 20 pixels inside the free area of the screen
// its parent window is on; each axis can be centred instead. Before the dialog is shown its frame
// has no dependable geometry, so nothing happens then.
void CCombinedExportDialog::AdjustPosition(bool bCenterX, bool bCenterY)
{
    if (!isVisible())
        return;
    QWidget* pMain = parentWidget() != nullptr ? parentWidget()->window() : this;
    QScreen* pScreen = pMain->screen();
    if (pScreen == nullptr)
        return;
    const QRect rcArea = pScreen->availableGeometry();
    const QRect rcFrame = frameGeometry();
    const QPoint pt = pos();
    // Each term is zero while its edge has enough room. With the area starting at 0 and the frame
    // at -30, the first gives 0 + 30 + 20 = 50 and the left edge lands at 20; a frame ending 31
    // pixels past the right edge moves left by 51.
    int x =
        pt.x() + std::max(0, rcArea.left() - rcFrame.left() + 20) - std::max(0, rcFrame.right() - rcArea.right() + 20);
    int y =
        pt.y() + std::max(0, rcArea.top() - rcFrame.top() + 20) - std::max(0, rcFrame.bottom() - rcArea.bottom() + 20);
    // Centred on the screen's available area, 20 pixels inside its edges; the area's origin is added so that a
    // screen that does not start at the origin centres as well.
    if (bCenterX)
        x = rcArea.left() + (rcArea.width() - rcFrame.width() - 40) / 2;
    if (bCenterY)
        y = rcArea.top() + (rcArea.height() - rcFrame.height() - 40) / 2;
    move(x, y);
}

// Shows the preview's tool on the buttons, for instance after a key press in the view. The newly
// checked button reports back to AtlasToolButton, which sets the tool the preview already has; as
// SetTool announces only changes, the exchange ends there.
void CCombinedExportDialog::AtlasToolChanged()
{
    const int nTool = m_pAtlasPreview->GetTool();
    m_pTranslate->setChecked(nTool == 0);
    m_pRotate->setChecked(nTool == 1);
    m_pScaleUniform->setChecked(nTool == 2);
    m_pScale->setChecked(nTool == 3);
}

void CCombinedExportDialog::AtlasToolButton(bool bChecked)
{
    // Switching tools gives two signals, one from the button released and one from the button
    // checked; only the second is acted on.
    if (!bChecked)
        return; // the button taking over reports itself
    int nTool = 0;
    if (m_pRotate->isChecked())
        nTool = 1;
    else if (m_pScale->isChecked())
        nTool = 3;
    else if (m_pScaleUniform->isChecked())
        nTool = 2;
    m_pAtlasPreview->SetTool(nTool);
    m_pAtlasPreview->update();
}

void CCombinedExportDialog::AtlasNameChanged(int)
{
    const QString strName = m_pAtlasChoice->currentText();
    // The combo shows "Default" where the preview expects an empty name. While the combo is being
    // cleared its text is empty too, which also means the default atlas.
    m_pAtlasPreview->m_strAtlasName = strName == QStringLiteral("Default") ? QString() : strName;
    // A selection in one atlas would be moved by tools the user cannot see it under in another.
    for (auto& [key, entry] : m_pAtlasPreview->m_mapEntries)
        entry.Selected = false;
    m_pAtlasPreview->update();
}

// Proposes a file name without folder or extension: "trees/Oak.v2.tree" gives "Oak.v2". The folder
// goes first, so that a dot in a folder name is not taken for the start of an extension. A
// document without a file takes the model's name.
std::string CCombinedExportDialog::TreeExportName(CTreeDocument& document)
{
    std::string strName = document.GetFilePath();
    if (const size_t nSeparator = strName.find_last_of("/\\"); nSeparator != std::string::npos)
        strName.erase(0, nSeparator + 1);
    if (const size_t nDot = strName.find_last_of('.'); nDot != std::string::npos)
        strName.erase(nDot);
    if (strName.empty())
        strName = document.GetModel().GetName();
    return strName;
}

void CCombinedExportDialog::OnAccept()
{
    CTreeDocument* pDocument = g_pSysApp->GetActiveTreeDocument();
    if (pDocument == nullptr)
        return;
    const std::string strName = TreeExportName(*pDocument);
    // Every file-type item ends in its pattern, "(*.<extension>)".
    const QString strFilter = m_pFileType->currentText();
    const qsizetype nPattern = strFilter.indexOf(QStringLiteral("(*."));
    // Three characters are skipped at the front and the closing bracket at the end: "Mesh (*.obj)"
    // has 12 characters with the pattern at 5, so 12 - 5 - 4 = 3 characters from position 8 give
    // "obj". The item must end right after the bracket for this to hold.
    const QString strExtension =
        nPattern >= 0 ? strFilter.mid(nPattern + 3, strFilter.size() - nPattern - 4) : QString();
    // The file dialog starts in the folder the last export of this file type went to; before there is one, beside
    // the tree's own file (the file dialogs keep that folder per filter, under this key).
    std::string strProposed = strName + "." + strExtension.toStdString();
    const std::string strTreeFile = pDocument->GetFilePath();
    if (!QSettings().contains(QStringLiteral("FilterDirectories/") + strFilter) && !strTreeFile.empty())
        strProposed = QFileInfo(QString::fromStdString(strTreeFile)).absolutePath().toStdString() + "/" + strProposed;
    const std::string strChosen = g_pSysApp->GetSaveFileName("Export Mesh", strFilter.toStdString(), strProposed);
    m_strOutputPath = QString::fromStdString(strChosen);
    // No chosen file means that the user cancelled; the dialog stays open and the stored settings
    // are still untouched.
    if (m_strOutputPath.isEmpty())
        return;

    QSettings settings;
    // Dropping the group first keeps keys of earlier exports, such as options that are no longer
    // written, from being read back next time.
    settings.remove(c_szExportSettingsGroup);
    settings.beginGroup(c_szExportSettingsGroup);
    settings.setValue("Game", m_pGame->isChecked());
    const QListWidgetItem* pPreset = m_pPresetList->currentItem();
    // Row 0 is "Custom" and is not stored as a preset. The missing key is what makes the
    // constructor read the single options from this group.
    if (pPreset != nullptr && m_pPresetList->currentRow() > 0)
        settings.setValue("Preset", pPreset->text());
    else
        settings.remove("Preset");
    WriteOptions(settings);
    settings.setValue("ShowAtlas", m_pGame->isChecked() && m_pShowAtlas->isChecked());
    settings.setValue("Geometry", saveGeometry());
    settings.setValue("SplitterGeometry", m_pSplitter->saveState());
    settings.endGroup();
    accept();
}

// Builds fresh geometry from the current options, lays the atlas out and hands the result to the
// preview. It needs at least one tree; without a combined export of two or more, only the first is
// shown.
void CCombinedExportDialog::RecomputeAtlas()
{
    SExportSettings settings;
    GetExportSettings(settings);

    // The preview borrows the items of the geometries about to go.
    m_pAtlasPreview->m_mapEntries.clear();
    m_pAtlasPreview->m_pGeometry = nullptr;
    m_vecTreeGeometries.clear();
    CTreeModel* pFirst = m_vecTrees.front();
    m_pPreviewGeometry = std::make_unique<CTreeGeometry>(pFirst, settings);

    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (settings.GroupingLod != 3 && settings.AtlasInclude != 0)
    {
        if (m_vecTrees.size() >= 2 && settings.CombinedExport)
        {
            // The merge the combined export runs, so that the preview shows the atlas the export writes.
            std::vector<CTreeGeometry*> vecGeometries;
            for (CTreeModel* pTree : m_vecTrees)
            {
                // The geometries are held by pointer, so the raw pointers gathered alongside stay
                // valid while this vector grows. They are members because they have to outlive
                // this call for the preview's sake.
                m_vecTreeGeometries.push_back(std::make_unique<CTreeGeometry>(pTree, settings));
                pTree->BuildGeometry(*m_vecTreeGeometries.back());
                vecGeometries.push_back(m_vecTreeGeometries.back().get());
            }
            g_pSysApp->GetExportManager();
            m_pPreviewGeometry->Materials = MergeTreeMaterials(vecGeometries, settings.TextureVariations);
            m_pPreviewGeometry->UnwrapGeometry(std::string(), vecGeometries, 0, true, &m_mapPendingAdjustments);
        }
        else
        {
            pFirst->BuildGeometry(*m_pPreviewGeometry);
            // The single tree's geometry is built straight into the preview geometry, and its
            // material table has to be there before the unwrap, just as the merged materials are
            // in the other branch.
            m_pPreviewGeometry->BuildMaterialTable(nullptr);
            m_pPreviewGeometry->UnwrapGeometry(std::string(), {}, 0, true, &m_mapPendingAdjustments);
        }
    }
    QApplication::restoreOverrideCursor();
    // The layout-only unwrap gave every laid-out item its preview and raw coordinates.
    m_mapPendingAdjustments.clear();

    // The preview edits its own copy of the entries, but model and geometry are lent as plain
    // pointers. They stay valid until the next computation or the destructor, both of which detach
    // the view first.
    m_pAtlasPreview->m_mapEntries = m_pPreviewGeometry->UnwrapEntries;
    m_pAtlasPreview->m_pModel = pFirst;
    m_pAtlasPreview->m_pGeometry = m_pPreviewGeometry.get();

    // Refilled with its signal on, so that the preview shows the default atlas the combo now shows.
    m_pAtlasChoice->clear();
    // Adding the first item makes it current, and that signal runs AtlasNameChanged, which clears
    // the selection of the entries. The new entries therefore have to be in place before the combo
    // is refilled.
    m_pAtlasChoice->addItem(QStringLiteral("Default"));
    // An empty name stands for the default atlas, which already has its row.
    for (const std::string& strName : m_pPreviewGeometry->AtlasNames)
        if (!strName.empty())
            m_pAtlasChoice->addItem(QString::fromStdString(strName));
    m_pAtlasPreview->update();
}

/*
 * Shows one displacement map in a form and writes what the user changes there into the current
 * SRoughness record of the library. The overrides give the inherited pane code access to the map
 * list by index, and ShowCurrent or ShowNone fills the form from it. The edit slots keep one
 * order: leave when m_bUpdating is set or no map is current, save the undo step, write the field,
 * call LoadRoughness, then refresh the display and the generators' references. New pictures go
 * through AddMapFromFile one by one, and FinishNewMaps must follow the last of them.
 */
#include "asset_panes/AssetDisplacementPane.h"

#include "asset_panes/AssetImageFiles.h"
#include "mesh_tools/OpenGLPreview.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaSysApp.h"
#include "property_pane/Sliders.h"
#include "property_pane/SmallInputWidgets.h"
#include "widgets/SvgIconEngine.h"

#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

namespace
{
// The values fill SAssetPaneTable by position, so they must stay in the order of its fields. The
// leading 3 is the asset kind, the one for which AssetFormatForKind gives the GV_Roughness format.
const SAssetPaneTable c_sDisplacementTable = {
    3,
    "Displacements",
    275,
    200,
    "No displacements",
    "Displacement",
    "Displacements",
    "displacements change",
    "paste displacement",
    "duplicate displacement",
    "Drag this displacement and drop it on the model or a generator to use it.",
    "Select a displacement map to edit.\nDisplacement maps can be applied to branch geometry.",
    "Manage the displacement maps.",
    "Browse to image and add it as a displacement map.",
    "Copy/Paste menu.",
};

QLabel* MakeLabel(const char* szName, const char* szText, QWidget* pParent)
{
    auto* pLabel = new QLabel(QString::fromUtf8(szText), pParent);
    pLabel->setObjectName(szName);
    pLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return pLabel;
}

CClickSlider* MakeSlider(const char* szName, int nMinimum, QWidget* pParent)
{
    auto* pSlider = new CClickSlider(Qt::Horizontal, pParent);
    pSlider->setObjectName(szName);
    pSlider->setRange(nMinimum, 10000);
    pSlider->setSingleStep(1);
    pSlider->setPageStep(100);
    return pSlider;
}

float SliderToField(int nValue, float fMinimum)
{
    // One slider step is a ten-thousandth: 2500 gives 0.25, and -5000 gives -0.5 with a minimum of
    // -1 but 0 with a minimum of 0.
    return std::clamp(static_cast<float>(nValue) / 10000.0f, fMinimum, 1.0f);
}
} // namespace

CAssetDisplacementPane::CAssetDisplacementPane(QWidget* pParent) : CAssetPane(pParent, c_sDisplacementTable)
{
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(4, 4, 4, 4);
    m_pHeaderLayout->setObjectName("horizontalLayout_5");
    pLayout->addLayout(m_pHeaderLayout);
    m_pwSettings = new QGroupBox("Settings", this);
    m_pwSettings->setObjectName("groupBox");
    pLayout->addWidget(m_pwSettings);
    auto* pGrid = new QGridLayout(m_pwSettings);
    pGrid->setObjectName("gridLayout_3");
    pGrid->setContentsMargins(4, 4, 4, 4);

    QLabel* pFileLabel = MakeLabel("label", "Filename", m_pwSettings);
    auto* pFileRow = new QHBoxLayout;
    pFileRow->setObjectName("horizontalLayout_2");
    m_pwFilename = new QLineEdit(m_pwSettings);
    m_pwFilename->setObjectName("m_pwFilename");
    m_pwFilename->setMaximumHeight(21);
    m_pwBrowse = new QPushButton("...", m_pwSettings);
    m_pwBrowse->setObjectName("m_pwBrowse");
    m_pwBrowse->setMinimumSize(21, 23);
    m_pwBrowse->setMaximumSize(25, 23);
    m_pwReload = new QPushButton(m_pwSettings);
    m_pwReload->setObjectName("m_pwReload");
    m_pwReload->setFixedSize(25, 23);
    m_pwReload->setIcon(MakeSvgIcon("arrow-clockwise"));
    pFileRow->addWidget(m_pwFilename);
    pFileRow->addWidget(m_pwBrowse);
    pFileRow->addWidget(m_pwReload);
    QLabel* pChannelLabel = MakeLabel("label_7", "Channel", m_pwSettings);
    m_pwChannel = new CNoWheelComboBox(m_pwSettings);
    m_pwChannel->setObjectName("m_pwChannel");
    // The position in this list is the stored value: Channel() writes the index into the record
    // and ShowCurrent selects by it, so "Red" is 1. Reordering the items would change the meaning
    // of existing records.
    m_pwChannel->addItems({"Gray", "Red", "Green", "Blue", "Alpha"});
    m_pwChannel->setMinimumWidth(75);
    m_pwChannel->setStyleSheet("margin-top: 0;");
    QLabel* pSmoothingLabel = MakeLabel("label_8", "Smoothing", m_pwSettings);
    m_pSmoothing = MakeSlider("m_pSmoothing", 0, m_pwSettings);
    QLabel* pBrightnessLabel = MakeLabel("label_2", "     Brightness", m_pwSettings);
    m_pBrightness = MakeSlider("m_pBrightness", -10000, m_pwSettings);
    QLabel* pContrastLabel = MakeLabel("label_3", "Contrast", m_pwSettings);
    m_pContrast = MakeSlider("m_pContrast", -10000, m_pwSettings);
    QLabel* pNormalizeLabel = MakeLabel("label_4", "Normalize", m_pwSettings);
    m_pNormalize = new QCheckBox(m_pwSettings);
    m_pNormalize->setObjectName("m_pNormalize");
    pGrid->addWidget(pFileLabel, 0, 0);
    pGrid->addLayout(pFileRow, 0, 1, 1, 3);
    pGrid->addWidget(pChannelLabel, 1, 0);
    pGrid->addWidget(m_pwChannel, 1, 1);
    pGrid->addWidget(pSmoothingLabel, 1, 2);
    pGrid->addWidget(m_pSmoothing, 1, 3);
    pGrid->addWidget(pBrightnessLabel, 2, 0);
    pGrid->addWidget(m_pBrightness, 2, 1);
    pGrid->addWidget(pContrastLabel, 2, 2);
    pGrid->addWidget(m_pContrast, 2, 3);
    pGrid->addWidget(pNormalizeLabel, 3, 0);
    pGrid->addWidget(m_pNormalize, 3, 1);

    m_pwPreview = new COpenGLPreview(this);
    m_pwPreview->setObjectName("m_pwPreview");
    // Its height follows the map's proportions.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    policy.setHeightForWidth(true);
    m_pwPreview->setSizePolicy(policy);
    auto* pPreviewGrid = new QGridLayout(m_pwPreview);
    pPreviewGrid->setObjectName("gridLayout_2");
    m_pwPreview->SetRoughness(nullptr);
    pLayout->addWidget(m_pwPreview, 1);

    const char* szChannelTip = "Select which channel of the image to use.";
    const char* szFileTip = "Select the filename for the image.";
    pChannelLabel->setToolTip(szChannelTip);
    m_pwChannel->setToolTip(szChannelTip);
    pFileLabel->setToolTip(szFileTip);
    m_pwFilename->setToolTip(szFileTip);
    pSmoothingLabel->setToolTip(
        "Amount of smoothing applied to the displacement map before it is applied to the geometry.");
    m_pwBrowse->setToolTip("Browse to a file.");

    connect(m_pwBrowse, SIGNAL(clicked()), this, SLOT(Browse()));
    connect(m_pwReload, SIGNAL(clicked()), this, SLOT(Reload()));
    // editingFinished comes on Return and also when the field loses the focus, so Filename() has
    // to cope with a text that has not changed.
    connect(m_pwFilename, SIGNAL(editingFinished()), this, SLOT(Filename()));
    connect(m_pwChannel, SIGNAL(currentIndexChanged(int)), this, SLOT(Channel(int)));
    connect(m_pSmoothing, SIGNAL(valueChanged(int)), this, SLOT(SmoothChange(int)));
    connect(m_pBrightness, SIGNAL(valueChanged(int)), this, SLOT(BrightnessChange(int)));
    connect(m_pContrast, SIGNAL(valueChanged(int)), this, SLOT(ContrastChange(int)));
    // clicked() reports user clicks but not setChecked(), so ShowCurrent can set the box without
    // starting an edit. The sliders and the channel list do signal when set from code, which is
    // why their slots test m_bUpdating.
    connect(m_pNormalize, SIGNAL(clicked()), this, SLOT(NormalizeChange()));
    setAcceptDrops(true);
    // This comes last because ShowCurrent and ShowNone use the widgets created above.
    UpdateGUI();
}

// The pointer leads into the library's list, so fetch it again after maps were added, removed or
// swapped. A missing library and an index outside the list both give null.
CAssets::SRoughness* CAssetDisplacementPane::GetCurrentMap() const
{
    if (m_pAssets == nullptr || m_nCurrentIndex < 0 || m_nCurrentIndex >= GetAssetCount())
        return nullptr;
    return &m_pAssets->m_asRoughness[static_cast<size_t>(m_nCurrentIndex)];
}

int CAssetDisplacementPane::GetAssetCount() const
{
    return m_pAssets != nullptr ? static_cast<int>(m_pAssets->m_asRoughness.size()) : 0;
}

// The accessors by index do no checks: m_pAssets must be set and the index must lie between 0 and
// GetAssetCount() - 1. A negative index would turn into a huge size_t.
std::string CAssetDisplacementPane::GetAssetName(int nIndex) const
{
    return m_pAssets->m_asRoughness[static_cast<size_t>(nIndex)].Name;
}

int CAssetDisplacementPane::GetAssetId(int nIndex) const
{
    return m_pAssets->m_asRoughness[static_cast<size_t>(nIndex)].ID;
}

void CAssetDisplacementPane::SetAssetName(int nIndex, const std::string& strName)
{
    m_pAssets->m_asRoughness[static_cast<size_t>(nIndex)].Name = strName;
}

int CAssetDisplacementPane::AddAsset(const std::string& strName)
{
    // The library call gets a local copy, so the caller's name stays as it is. AddMapFromFile uses
    // the result as an index into the list.
    std::string strUsed = strName;
    return m_pAssets->AddRoughness(strUsed, -1);
}

void CAssetDisplacementPane::RemoveAsset(int nIndex)
{
    // Frees the map's grid, erases the record and rebuilds the ID maps.
    m_pAssets->RemoveRoughness(static_cast<size_t>(nIndex));
}

// The whole records change places, IDs included: after swapping 0 and 2, GetAssetId(0) returns the
// ID that was at 2.
void CAssetDisplacementPane::SwapAssets(int nFirst, int nSecond)
{
    std::swap(m_pAssets->m_asRoughness[static_cast<size_t>(nFirst)],
              m_pAssets->m_asRoughness[static_cast<size_t>(nSecond)]);
}

// A negative source index means the clipboard. Name and ID are saved before the assignment
// overwrites them, so the map keeps its identity: pasting "bark" (ID 7) onto "moss" (ID 3) leaves
// "moss" with ID 3 and the file, channel and adjustments of "bark".
void CAssetDisplacementPane::TakeSettings(int nIndex, int nSourceIndex)
{
    CAssets::SRoughness& sMap = m_pAssets->m_asRoughness[static_cast<size_t>(nIndex)];
    const CAssets::SRoughness& sSource =
        nSourceIndex < 0 ? m_sClipboard : m_pAssets->m_asRoughness[static_cast<size_t>(nSourceIndex)];
    const std::string strName = sMap.Name;
    const int32_t nId = sMap.ID;
    // The copy never takes the grid (it starts empty): the map reads its own from its file.
    sMap = sSource;
    sMap.Name = strName;
    sMap.ID = nId;
    CAssets::LoadRoughness(sMap);
}

void CAssetDisplacementPane::CopyToClipboard(int nIndex)
{
    m_sClipboard = m_pAssets->m_asRoughness[static_cast<size_t>(nIndex)];
    // The clipboard holds settings without pixels, and the size is zeroed to match the empty
    // buffer. TakeSettings loads the picture again from the file name.
    m_sClipboard.ImageData.Reset();
    m_sClipboard.ImageWidth = 0;
    m_sClipboard.ImageHeight = 0;
}

void CAssetDisplacementPane::FillEntries(std::vector<SAssetEntry>& vecEntries) const
{
    m_pAssets->GetRoughnessNames(vecEntries);
}

void CAssetDisplacementPane::RefreshReferences()
{
    if (m_pAssets != nullptr && m_pAssets->m_pTreeModel != nullptr)
        m_pAssets->m_pTreeModel->RefreshRoughnessReferences(true);
}

void CAssetDisplacementPane::ShowCurrent()
{
    const CAssets::SRoughness* pMap = GetCurrentMap();
    if (pMap == nullptr)
        return;
    m_pwFilename->setText(QString::fromUtf8(pMap->Filename.c_str()));
    m_pwChannel->setCurrentIndex(pMap->Channel);
    // Smooth runs from 0 to 10 while its slider runs to 10000, so the factor is 1000: a Smooth of
    // 2.5 puts the slider at 2500, and SmoothChange turns 2500 back into 2.5. Brightness and
    // contrast use the factor 10000.
    m_pSmoothing->setValue(static_cast<int>(pMap->Smooth * 10000.0f / 10.0f));
    m_pBrightness->setValue(static_cast<int>(pMap->Brightness * 10000.0f));
    m_pContrast->setValue(static_cast<int>(pMap->Contrast * 10000.0f));
    m_pNormalize->setChecked(pMap->Normalize);
    m_pwPreview->SetRoughness(pMap);
}

void CAssetDisplacementPane::ShowNone()
{
    m_pwPreview->SetRoughness(nullptr);
}

// The undo step is saved before fnChange runs, while the record still has its old value. The
// preview gets the map directly instead of through UpdateGUI, so the slider under the user's hand
// is not set again from the rounded field. LoadRoughness must come before the preview and the
// references, which would otherwise work from the old picture data.
void CAssetDisplacementPane::EditMap(const std::function<void(CAssets::SRoughness&)>& fnChange)
{
    CAssets::SRoughness* pMap = GetCurrentMap();
    if (m_bUpdating || pMap == nullptr)
        return;
    SaveUndo("displacement change");
    fnChange(*pMap);
    CAssets::LoadRoughness(*pMap);
    m_pwPreview->SetRoughness(pMap);
    RefreshReferences();
    if (g_pSysApp != nullptr)
        g_pSysApp->RequestRedrawAll();
}

void CAssetDisplacementPane::SmoothChange(int nValue)
{
    EditMap([nValue](CAssets::SRoughness& sMap) { sMap.Smooth = SliderToField(nValue, 0.0f) * 10.0f; });
}

void CAssetDisplacementPane::BrightnessChange(int nValue)
{
    EditMap([nValue](CAssets::SRoughness& sMap) { sMap.Brightness = SliderToField(nValue, -1.0f); });
}

void CAssetDisplacementPane::ContrastChange(int nValue)
{
    EditMap([nValue](CAssets::SRoughness& sMap) { sMap.Contrast = SliderToField(nValue, -1.0f); });
}

void CAssetDisplacementPane::NormalizeChange()
{
    const bool bChecked = m_pNormalize->isChecked();
    EditMap([bChecked](CAssets::SRoughness& sMap) { sMap.Normalize = bChecked; });
}

// Follows the order of EditMap with its own undo label, but refreshes the whole pane through
// UpdateGUI instead of the preview alone.
void CAssetDisplacementPane::Channel(int nIndex)
{
    CAssets::SRoughness* pMap = GetCurrentMap();
    if (m_bUpdating || pMap == nullptr)
        return;
    SaveUndo("channel change");
    pMap->Channel = nIndex;
    CAssets::LoadRoughness(*pMap);
    UpdateGUI();
    RefreshReferences();
    if (g_pSysApp != nullptr)
        g_pSysApp->RequestRedrawAll();
}

// Reads the picture again after the file changed on disk. No field of the record is edited, so
// there is no undo step.
void CAssetDisplacementPane::Reload()
{
    CAssets::SRoughness* pMap = GetCurrentMap();
    if (m_bUpdating || pMap == nullptr)
        return;
    CAssets::LoadRoughness(*pMap);
    UpdateGUI();
    RefreshReferences();
}

void CAssetDisplacementPane::Browse()
{
    const CAssets::SRoughness* pMap = GetCurrentMap();
    if (m_bUpdating || pMap == nullptr)
        return;
    // The dialog opens in the folder of the current file, with either slash accepted:
    // "maps/bark.png" has its last slash at 4 and gives "maps/". A bare file name gives an empty
    // folder.
    const size_t nSlash = pMap->Filename.find_last_of("/\\");
    const std::string strFolder = nSlash == std::string::npos ? std::string() : pMap->Filename.substr(0, nSlash + 1);
    const QStringList listFiles =
        ChooseFiles(this, "Open Displacement", c_szAssetImageFilter, QString::fromUtf8(strFolder.c_str()), false);
    if (listFiles.isEmpty() || listFiles.front().isEmpty())
        return;
    // setText() does not emit editingFinished, so the slot is called by hand. It looks up the
    // current map again and compares the new text with the record.
    m_pwFilename->setText(listFiles.front());
    Filename();
}

void CAssetDisplacementPane::Filename()
{
    CAssets::SRoughness* pMap = GetCurrentMap();
    if (m_bUpdating || pMap == nullptr)
        return;
    const std::string strText = m_pwFilename->text().toUtf8().toStdString();
    // An unchanged name still reloads the picture but adds no undo step, so leaving the field
    // without typing does not fill the undo list.
    if (strText == pMap->Filename)
    {
        CAssets::LoadRoughness(*pMap);
        UpdateGUI();
        RefreshReferences();
        return;
    }
    SaveUndo("load displacement");
    pMap->Filename = strText;
    CAssets::LoadRoughness(*pMap);
    RefreshReferences();
    UpdateGUI();
}

// Needs a library. The ID maps are left alone here, so a batch of files must end with
// FinishNewMaps.
int CAssetDisplacementPane::AddMapFromFile(const std::string& strPath)
{
    const int nIndex = AddAsset(AssetNameFromPath(strPath));
    CAssets::SRoughness& sMap = m_pAssets->m_asRoughness[static_cast<size_t>(nIndex)];
    sMap.Filename = strPath;
    CAssets::LoadRoughness(sMap);
    return nIndex;
}

// Rebuilds the ID maps before the pane and the generators look at the longer list. The second
// UpdateGUI is needed because SelectIndex changes which map is current after the first one.
void CAssetDisplacementPane::FinishNewMaps(int nLastIndex)
{
    m_pAssets->RebuildIdMaps();
    UpdateGUI();
    SelectIndex(nLastIndex);
    UpdateGUI();
    RefreshReferences();
    UpdateAssetPanes();
}

void CAssetDisplacementPane::AddSpecial()
{
    // Releases the button before the modal dialog opens, so that it does not look pressed
    // meanwhile.
    m_pwAddSpecial->setDown(false);
    if (m_pAssets == nullptr)
        return;
    AddImageFiles(ChooseFiles(this, "Open Displacement", c_szAssetImageFilter, QString(), true), true);
}

/*
 * Edits the masks of the library through a form whose stacked page follows the mask's type:
 * terrain limits, texture coordinate limits or a picture. ShowCurrent fills the form from the
 * current SMask record, and the slots write back after testing m_bUpdating and the current mask.
 * The numeric fields share one table, c_asValueFields, and three handlers that take a row number;
 * m_bSpinning joins the many changes of one spin into a single undo step. Changes to a picture's
 * file or channel must be followed by ReloadPixels, and edits end by passing the masks on through
 * RefreshReferences.
 */
#include "asset_panes/AssetMaskPane.h"

#include "asset_panes/AssetImageFiles.h"
#include "mesh_tools/OpenGLPreview.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaSysApp.h"
#include "property_pane/SmallInputWidgets.h"
#include "widgets/DoubleSpinBox.h"
#include "widgets/SvgIconEngine.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <cfloat>

namespace
{
// Filled by position like any aggregate, so the order must match the fields of SAssetPaneTable.
// The leading 4 is the mask kind, for which AssetFormatForKind gives GV_Mask.
const SAssetPaneTable c_sMaskTable = {
    4,
    "Masks",
    275,
    250,
    "No masks",
    "Mask",
    "Masks",
    "masks change",
    "paste mask",
    "duplicate mask",
    "Drag this mask and drop it on the model or a generator to use it.",
    "Select a mask to edit.\nMasks are applied in the 'Generation' group to control where children can grow.",
    "Manage the masks.",
    "Browse to an image and add it as a mask.",
    "Copy/Paste menu.",
};

// One numeric field of the form: the member pointers tie a spin box of the pane to the float of
// the record it edits, so the same handler code serves the whole table.
struct SMaskValueField
{
        // Start of the field's slot names: the constructor appends "Changed(double)", "Done()" and
        // "StartScroll()" to it, so it must match the slots letter for letter.
        const char* m_szPrefix;
        CDoubleSpinBox* CAssetMaskPane::*m_pWidget;
        float CAssets::SMask::*m_pField;
        const char* m_szUndoLabel;
};

// A row's position is the nField number that ValueStartScroll, ValueChanged and ValueDone take.
// Inserting or moving a row shifts the numbers, and callers that are not adapted would then edit
// another field.
const SMaskValueField c_asValueFields[] = {
    {"Fuzziness", &CAssetMaskPane::m_pwFuzziness, &CAssets::SMask::Fuzziness, "fuzziness change"},
    {"Min1", &CAssetMaskPane::m_pwMin1, &CAssets::SMask::MinSlope, "min slope change"},
    {"Min2", &CAssetMaskPane::m_pwMin2, &CAssets::SMask::MinElevation, "min elevation change"},
    {"Max1", &CAssetMaskPane::m_pwMax1, &CAssets::SMask::MaxSlope, "max slope change"},
    {"Max2", &CAssetMaskPane::m_pwMax2, &CAssets::SMask::MaxElevation, "max elevation change"},
    {"AbsMin", &CAssetMaskPane::m_pwAbsMin, &CAssets::SMask::AbsMinElevation, "abs min elevation change"},
    {"AbsMax", &CAssetMaskPane::m_pwAbsMax, &CAssets::SMask::AbsMaxElevation, "abs max elevation change"},
    {"MinU", &CAssetMaskPane::m_pwMinU, &CAssets::SMask::MinU, "min U change"},
    {"MinV", &CAssetMaskPane::m_pwMinV, &CAssets::SMask::MinV, "min V change"},
    {"MaxU", &CAssetMaskPane::m_pwMaxU, &CAssets::SMask::MaxU, "max U change"},
    {"MaxV", &CAssetMaskPane::m_pwMaxV, &CAssets::SMask::MaxV, "max V change"},
};
constexpr int c_nValueFields = static_cast<int>(sizeof(c_asValueFields) / sizeof(c_asValueFields[0]));

QLabel* MakeLabel(const char* szName, const char* szText, QWidget* pParent)
{
    auto* pLabel = new QLabel(QString::fromUtf8(szText), pParent);
    pLabel->setObjectName(szName);
    pLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return pLabel;
}

// Sets no range. The constructor gives one to the fuzziness and the absolute elevations, and
// ShowCurrent gives the others theirs before it sets their values.
CDoubleSpinBox* MakeValueField(const char* szName, QWidget* pParent)
{
    auto* pField = new CDoubleSpinBox(pParent);
    pField->setObjectName(szName);
    pField->setDecimals(3);
    pField->setSingleStep(0.001);
    return pField;
}
} // namespace

CAssetMaskPane::CAssetMaskPane(QWidget* pParent) : CAssetPane(pParent, c_sMaskTable)
{
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setSpacing(4);
    pLayout->setContentsMargins(4, 4, 4, 4);
    pLayout->addLayout(m_pHeaderLayout);

    m_pwSettings = new QGroupBox("Settings", this);
    m_pwSettings->setObjectName("groupBox");
    pLayout->addWidget(m_pwSettings);
    auto* pSettings = new QVBoxLayout(m_pwSettings);
    auto* pGrid = new QGridLayout;
    pSettings->addLayout(pGrid);
    // The label columns 0 and 2 get stretch 1 and the field columns 1 and 3 get 5, so extra width
    // goes mainly to the fields.
    for (int i = 0; i < 4; ++i)
        pGrid->setColumnStretch(i, i % 2 == 0 ? 1 : 5);
    QLabel* pBehaviorLabel = MakeLabel("label_6", "Behavior", m_pwSettings);
    m_pwBehavior = new CNoWheelComboBox(m_pwSettings);
    m_pwBehavior->setObjectName("m_pwBehavior");
    // Index 1 stands for SMask::Exclusive being true; Behavior() and ShowCurrent both rely on this
    // order.
    m_pwBehavior->addItems({"Inclusive", "Exclusive"});
    QLabel* pFuzzinessLabel = MakeLabel("label_7", "Fuzziness", m_pwSettings);
    m_pwFuzziness = MakeValueField("m_pwFuzziness", m_pwSettings);
    m_pwFuzziness->setRange(0.0, 1.0);
    QLabel* pTypeLabel = MakeLabel("label_5", "Type", m_pwSettings);
    m_pwType = new CNoWheelComboBox(m_pwSettings);
    m_pwType->setObjectName("m_pwType");
    // The index is stored as SMask::Type: 0 terrain, 1 texcoord, 2 image. The stack below has
    // another order (image 0, terrain 1, texcoord 2), so a type must not be used as a page number;
    // ShowCurrent translates between them.
    m_pwType->addItems({"Terrain", "Texcoord", "Image"});
    pGrid->addWidget(pBehaviorLabel, 0, 0);
    pGrid->addWidget(m_pwBehavior, 0, 1);
    pGrid->addWidget(pFuzzinessLabel, 0, 2);
    pGrid->addWidget(m_pwFuzziness, 0, 3);
    pGrid->addWidget(pTypeLabel, 1, 0);
    pGrid->addWidget(m_pwType, 1, 1);

    m_pwStack = new QStackedWidget(m_pwSettings);
    m_pwStack->setObjectName("m_pwStack");
    pSettings->addWidget(m_pwStack);

    // Page 0: the image mask.
    auto* pImagePage = new QWidget;
    pImagePage->setObjectName("page");
    auto* pImageGrid = new QGridLayout(pImagePage);
    pImageGrid->setHorizontalSpacing(4);
    pImageGrid->setVerticalSpacing(3);
    QLabel* pFileLabel = MakeLabel("label_8", "Filename", pImagePage);
    auto* pFileRow = new QHBoxLayout;
    m_pwFilename = new QLineEdit(pImagePage);
    m_pwFilename->setObjectName("m_pwFilename");
    m_pwFilename->setMaximumHeight(21);
    m_pwBrowse = new QPushButton("...", pImagePage);
    m_pwBrowse->setObjectName("m_pwBrowse");
    m_pwBrowse->setMinimumSize(21, 23);
    m_pwBrowse->setMaximumSize(25, 23);
    m_pwReload = new QPushButton(pImagePage);
    m_pwReload->setObjectName("m_pwReload");
    m_pwReload->setFixedSize(25, 23);
    m_pwReload->setIcon(MakeSvgIcon("arrow-clockwise"));
    pFileRow->addWidget(m_pwFilename);
    pFileRow->addWidget(m_pwBrowse);
    pFileRow->addWidget(m_pwReload);
    QLabel* pChannelLabel = MakeLabel("label_9", "Channel   ", pImagePage);
    m_pwChannel = new CNoWheelComboBox(pImagePage);
    m_pwChannel->setObjectName("m_pwChannel");
    // The index is stored as SMask::Channel and handed to the image loader, so the order of the
    // items must stay.
    m_pwChannel->addItems({"Greyscale", "Red", "Green", "Blue", "Alpha"});
    m_pwPreview = new COpenGLPreview(pImagePage);
    m_pwPreview->setObjectName("m_pwPreview");
    m_pwPreview->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_pwPreview->SetMask(nullptr);
    pImageGrid->addWidget(pFileLabel, 0, 0);
    pImageGrid->addLayout(pFileRow, 0, 1);
    pImageGrid->addWidget(pChannelLabel, 1, 0);
    pImageGrid->addWidget(m_pwChannel, 1, 1);
    pImageGrid->addWidget(m_pwPreview, 2, 0, 1, 2);
    pImageGrid->setRowStretch(2, 1);
    m_pwStack->addWidget(pImagePage);

    // Page 1: the terrain mask.
    auto* pTerrainPage = new QWidget;
    pTerrainPage->setObjectName("page_2");
    auto* pTerrainGrid = new QGridLayout(pTerrainPage);
    pTerrainGrid->addWidget(MakeLabel("label_3", "Min", pTerrainPage), 0, 1, Qt::AlignCenter);
    pTerrainGrid->addWidget(MakeLabel("label_4", "Max", pTerrainPage), 0, 2, Qt::AlignCenter);
    QLabel* pSlopeLabel = MakeLabel("m_pwLabel1", "Slope", pTerrainPage);
    m_pwRelative = new QRadioButton(" Relative elevation", pTerrainPage);
    m_pwRelative->setObjectName("m_pwRelative");
    // Radio buttons with the same parent exclude each other in Qt, so checking one of the two
    // elevation modes unchecks the other without a button group.
    m_pwRelative->setChecked(true);
    m_pwAbsolute = new QRadioButton("Absolute elevation", pTerrainPage);
    m_pwAbsolute->setObjectName("m_pwAbsolute");
    m_pwMin1 = MakeValueField("m_pwMin1", pTerrainPage);
    m_pwMax1 = MakeValueField("m_pwMax1", pTerrainPage);
    m_pwMin2 = MakeValueField("m_pwMin2", pTerrainPage);
    m_pwMax2 = MakeValueField("m_pwMax2", pTerrainPage);
    m_pwAbsMin = MakeValueField("m_pwAbsMin", pTerrainPage);
    m_pwAbsMax = MakeValueField("m_pwAbsMax", pTerrainPage);
    // The range is set once here because ShowCurrent does not set one for the absolute elevations,
    // which are in mesh units and not in the 0 to 1 span of the relative ones.
    m_pwAbsMin->setRange(-1000000.0, 1000000.0);
    m_pwAbsMax->setRange(-1000000.0, 1000000.0);
    pTerrainGrid->addWidget(pSlopeLabel, 1, 0);
    pTerrainGrid->addWidget(m_pwMin1, 1, 1);
    pTerrainGrid->addWidget(m_pwMax1, 1, 2);
    pTerrainGrid->addWidget(m_pwRelative, 2, 0);
    pTerrainGrid->addWidget(m_pwMin2, 2, 1);
    pTerrainGrid->addWidget(m_pwMax2, 2, 2);
    pTerrainGrid->addWidget(m_pwAbsolute, 3, 0);
    pTerrainGrid->addWidget(m_pwAbsMin, 3, 1);
    pTerrainGrid->addWidget(m_pwAbsMax, 3, 2);
    pTerrainGrid->setRowStretch(4, 1);
    m_pwStack->addWidget(pTerrainPage);

    // Page 2: the texcoord mask.
    auto* pTexcoordPage = new QWidget;
    pTexcoordPage->setObjectName("page_3");
    auto* pTexcoordGrid = new QGridLayout(pTexcoordPage);
    pTexcoordGrid->addWidget(MakeLabel("label_11", "Min", pTexcoordPage), 0, 1, Qt::AlignCenter);
    pTexcoordGrid->addWidget(MakeLabel("label_10", "Max", pTexcoordPage), 0, 2, Qt::AlignCenter);
    QLabel* pULabel = MakeLabel("m_pwLabel1_2", "U", pTexcoordPage);
    pULabel->setFixedSize(110, 20);
    QLabel* pVLabel = MakeLabel("m_pwLabel2_2", "V ", pTexcoordPage);
    pVLabel->setFixedSize(112, 20);
    m_pwMinU = MakeValueField("m_pwMinU", pTexcoordPage);
    m_pwMaxU = MakeValueField("m_pwMaxU", pTexcoordPage);
    m_pwMinV = MakeValueField("m_pwMinV", pTexcoordPage);
    m_pwMaxV = MakeValueField("m_pwMaxV", pTexcoordPage);
    for (CDoubleSpinBox* pField : {m_pwMinU, m_pwMaxU, m_pwMinV, m_pwMaxV})
        pField->setMinimumWidth(100);
    pTexcoordGrid->addWidget(pULabel, 1, 0);
    pTexcoordGrid->addWidget(m_pwMinU, 1, 1);
    pTexcoordGrid->addWidget(m_pwMaxU, 1, 2);
    pTexcoordGrid->addWidget(pVLabel, 2, 0);
    pTexcoordGrid->addWidget(m_pwMinV, 2, 1);
    pTexcoordGrid->addWidget(m_pwMaxV, 2, 2);
    pTexcoordGrid->setRowStretch(3, 1);
    m_pwStack->addWidget(pTexcoordPage);
    // Starts on the terrain page, the same one ShowNone selects when there is no mask.
    m_pwStack->setCurrentIndex(1);

    const char* szBehaviorTip = "Control whether this mask controls what passes or what fails.";
    const char* szTypeTip = "Select the mask type (objects must pass all applied masks).";
    const char* szFuzzinessTip = "Adds noise to the result to make mask edges more organic.";
    const char* szFileTip = "Select the filename for the image.";
    const char* szChannelTip = "Select which channel of the image to use.";
    pBehaviorLabel->setToolTip(szBehaviorTip);
    m_pwBehavior->setToolTip(szBehaviorTip);
    pTypeLabel->setToolTip(szTypeTip);
    m_pwType->setToolTip(szTypeTip);
    pFuzzinessLabel->setToolTip(szFuzzinessTip);
    m_pwFuzziness->setToolTip(szFuzzinessTip);
    pFileLabel->setToolTip(szFileTip);
    m_pwFilename->setToolTip(szFileTip);
    pChannelLabel->setToolTip(szChannelTip);
    m_pwChannel->setToolTip(szChannelTip);
    m_pwBrowse->setToolTip("Browse to a file.");
    m_pwReload->setToolTip("Reload this file.");
    pSlopeLabel->setToolTip("Restrict growth based on the slope.");
    m_pwRelative->setToolTip("Restrict growth based on relative elevation (0.0 = bottom, 1.0 = top).");
    m_pwAbsolute->setToolTip("Restrict growth based on the height of the parent mesh in the mesh's units.");
    pULabel->setToolTip("Restrict growth based on the U tex coord.");
    pVLabel->setToolTip("Restrict growth based on the V tex coord.");

    connect(m_pwType, SIGNAL(currentIndexChanged(int)), this, SLOT(TypeChanged(int)));
    connect(m_pwBehavior, SIGNAL(currentIndexChanged(int)), this, SLOT(Behavior(int)));
    connect(m_pwChannel, SIGNAL(currentIndexChanged(int)), this, SLOT(Channel(int)));
    connect(m_pwBrowse, SIGNAL(clicked()), this, SLOT(Browse()));
    connect(m_pwFilename, SIGNAL(editingFinished()), this, SLOT(Filename()));
    connect(m_pwReload, SIGNAL(clicked()), this, SLOT(Reload()));
    // clicked(bool) comes from the user and not from setChecked(), so ShowCurrent can set both
    // radio buttons without recording an edit.
    connect(m_pwRelative, SIGNAL(clicked(bool)), this, SLOT(TerrainRelative(bool)));
    connect(m_pwAbsolute, SIGNAL(clicked(bool)), this, SLOT(TerrainAbsolute(bool)));
    for (const SMaskValueField& field : c_asValueFields)
    {
        CDoubleSpinBox* pField = this->*field.m_pWidget;
        const QByteArray strPrefix(field.m_szPrefix);
        // The slot name is put together at run time, so the "1" that Qt's SLOT() macro puts in
        // front has to be added by hand: "MinU" gives "1MinUChanged(double)". A name that matches
        // no slot compiles, and then the connection fails with a warning when the pane is built.
        connect(pField, SIGNAL(valueChanged(double)), this, QByteArray("1" + strPrefix + "Changed(double)").constData());
        connect(pField, SIGNAL(editingFinished()), this, QByteArray("1" + strPrefix + "Done()").constData());
        connect(pField, SIGNAL(StartSpin()), this, QByteArray("1" + strPrefix + "StartScroll()").constData());
        // One slot serves all the fields, since ending a spin only clears the shared flag.
        connect(pField, SIGNAL(EndSpin()), this, SLOT(EndScroll()));
    }
    setAcceptDrops(true);
    // Comes after the widgets and connections, because filling the form touches members created
    // throughout this constructor.
    UpdateGUI();
}

// Null without a library or with an index outside the list, which the slots treat as nothing to
// edit. The pointer leads into the list, so do not keep it while masks are added, removed or
// swapped.
CAssets::SMask* CAssetMaskPane::GetCurrentMask() const
{
    if (m_pAssets == nullptr || m_nCurrentIndex < 0 || m_nCurrentIndex >= GetAssetCount())
        return nullptr;
    return &m_pAssets->m_asMasks[static_cast<size_t>(m_nCurrentIndex)];
}

int CAssetMaskPane::GetAssetCount() const
{
    return m_pAssets != nullptr ? static_cast<int>(m_pAssets->m_asMasks.size()) : 0;
}

// No checks here or in the other accessors by index: the library must be set and the index must be
// below GetAssetCount() and not negative.
std::string CAssetMaskPane::GetAssetName(int nIndex) const
{
    return m_pAssets->m_asMasks[static_cast<size_t>(nIndex)].Name;
}

int CAssetMaskPane::GetAssetId(int nIndex) const
{
    return m_pAssets->m_asMasks[static_cast<size_t>(nIndex)].ID;
}

void CAssetMaskPane::SetAssetName(int nIndex, const std::string& strName)
{
    m_pAssets->m_asMasks[static_cast<size_t>(nIndex)].Name = strName;
}

int CAssetMaskPane::AddAsset(const std::string& strName)
{
    // A local copy keeps the caller's string unchanged whatever the library call does with its
    // argument.
    std::string strUsed = strName;
    return m_pAssets->AddMask(strUsed, -1);
}

void CAssetMaskPane::RemoveAsset(int nIndex)
{
    m_pAssets->RemoveMask(static_cast<size_t>(nIndex));
}

// Name, ID and settings move together, so an ID goes with its mask to the new position.
void CAssetMaskPane::SwapAssets(int nFirst, int nSecond)
{
    std::swap(m_pAssets->m_asMasks[static_cast<size_t>(nFirst)], m_pAssets->m_asMasks[static_cast<size_t>(nSecond)]);
}

// Copies the settings of another mask, or of the clipboard when the source index is negative. The
// target's name and ID are saved before the assignment and put back after it, so references by ID
// still lead to the same mask.
void CAssetMaskPane::TakeSettings(int nIndex, int nSourceIndex)
{
    CAssets::SMask& sMask = m_pAssets->m_asMasks[static_cast<size_t>(nIndex)];
    const CAssets::SMask& sSource =
        nSourceIndex < 0 ? m_sClipboard : m_pAssets->m_asMasks[static_cast<size_t>(nSourceIndex)];
    const std::string strName = sMask.Name;
    const int32_t nId = sMask.ID;
    // The record's copy never takes the pixel buffer (it starts empty); the mask reads its own from its file.
    sMask = sSource;
    sMask.Name = strName;
    sMask.ID = nId;
    ReloadPixels(sMask);
}

void CAssetMaskPane::CopyToClipboard(int nIndex)
{
    // Keeps the settings, the file name among them, and drops the pixels with their size. A later
    // TakeSettings reads the picture again, so it shows the file as it is at that moment.
    m_sClipboard = m_pAssets->m_asMasks[static_cast<size_t>(nIndex)];
    m_sClipboard.ImageData.Reset();
    m_sClipboard.ImageWidth = 0;
    m_sClipboard.ImageHeight = 0;
}

void CAssetMaskPane::FillEntries(std::vector<SAssetEntry>& vecEntries) const
{
    m_pAssets->GetMaskNames(vecEntries);
}

void CAssetMaskPane::RefreshReferences()
{
    if (m_pAssets != nullptr && m_pAssets->m_pTreeModel != nullptr)
        m_pAssets->m_pTreeModel->RefreshMaskReferences();
}

// Fills the record's buffer and size from its Filename and Channel, so call it after changing
// either. It does not look at the type; callers decide whether pixels are wanted.
void CAssetMaskPane::ReloadPixels(CAssets::SMask& sMask)
{
    LoadImageIntoData(sMask.ImageData, sMask.ImageWidth, sMask.ImageHeight, sMask.Filename, sMask.Channel, nullptr,
                      0.0f);
}

// Fills the shared widgets and then just the page of the mask's type, so widgets on the other
// pages may still show older values until the type changes. Setting the boxes and lists emits
// their change signals, and the slots drop these while m_bUpdating is set.
void CAssetMaskPane::ShowCurrent()
{
    const CAssets::SMask* pMask = GetCurrentMask();
    if (pMask == nullptr)
        return;
    m_pwBehavior->setCurrentIndex(pMask->Exclusive ? 1 : 0);
    m_pwFuzziness->setValue(pMask->Fuzziness);
    m_pwType->setCurrentIndex(pMask->Type);
    if (pMask->Type == 0)
    {
        // The range comes before the value because a spin box forces its value into the current
        // range: a slope of -0.5 would be cut off by a range starting at 0.
        m_pwMin1->setRange(-1.0, 1.0);
        m_pwMax1->setRange(-1.0, 1.0);
        m_pwMin2->setRange(0.0, 1.0);
        m_pwMax2->setRange(0.0, 1.0);
        m_pwMin1->setValue(pMask->MinSlope);
        m_pwMin2->setValue(pMask->MinElevation);
        m_pwMax1->setValue(pMask->MaxSlope);
        m_pwMax2->setValue(pMask->MaxElevation);
        m_pwAbsMin->setValue(pMask->AbsMinElevation);
        m_pwAbsMax->setValue(pMask->AbsMaxElevation);
        // Both buttons are set because Qt refuses to uncheck the checked button of an exclusive
        // pair. With UseRelative false the first call has no effect, and checking the absolute
        // button then unchecks the relative one.
        m_pwRelative->setChecked(pMask->UseRelative);
        m_pwAbsolute->setChecked(!pMask->UseRelative);
        m_pwStack->setCurrentIndex(1);
        // Just the pair of the chosen mode can be edited. The other pair stays visible with its
        // values, which remain in the record for a switch back.
        m_pwMin2->setEnabled(pMask->UseRelative);
        m_pwMax2->setEnabled(pMask->UseRelative);
        m_pwAbsMin->setEnabled(!pMask->UseRelative);
        m_pwAbsMax->setEnabled(!pMask->UseRelative);
    }
    else if (pMask->Type == 2)
    {
        // Page 0 is the picture page although the type is 2.
        m_pwStack->setCurrentIndex(0);
        m_pwFilename->setText(QString::fromUtf8(pMask->Filename.c_str()));
        m_pwChannel->setCurrentIndex(pMask->Channel);
        m_pwPreview->SetMask(pMask);
    }
    else
    {
        // Texture coordinates may lie outside 0 to 1, so the range is that of a float. This branch
        // also takes type values other than 0, 1 and 2.
        for (CDoubleSpinBox* pField : {m_pwMinU, m_pwMinV, m_pwMaxU, m_pwMaxV})
            pField->setRange(-FLT_MAX, FLT_MAX);
        m_pwMinU->setValue(pMask->MinU);
        m_pwMinV->setValue(pMask->MinV);
        m_pwMaxU->setValue(pMask->MaxU);
        m_pwMaxV->setValue(pMask->MaxV);
        m_pwStack->setCurrentIndex(2);
        for (CDoubleSpinBox* pField : {m_pwMin2, m_pwMax2, m_pwAbsMin, m_pwAbsMax})
            pField->setEnabled(true);
    }
}

void CAssetMaskPane::ShowNone()
{
    m_pwStack->setCurrentIndex(1);
    // ShowCurrent gave the preview a pointer into the library's list; null takes it back when no
    // mask is current.
    m_pwPreview->SetMask(nullptr);
}

// Saves the undo step at the start of a spin, while the record still has the old value. Spinning
// from 0.1 to 0.5 then runs ValueDone for the values in between without further steps, so one undo
// returns to 0.1.
void CAssetMaskPane::ValueStartScroll(int nField)
{
    if (m_bUpdating || GetCurrentMask() == nullptr)
        return;
    SaveUndo(c_asValueFields[nField].m_szUndoLabel);
    m_bSpinning = true;
}

// Passes values on during a spin, so the model follows live. While the user types, changes are
// ignored here, and the value is taken when editingFinished calls ValueDone.
void CAssetMaskPane::ValueChanged(int nField)
{
    if (m_bUpdating)
        return;
    if (m_bSpinning)
        ValueDone(nField);
}

// Writes the spin box's value into the record, for a typed value as well as within a spin.
// UpdateGUI is not called, so the field being edited is not set again under the user.
void CAssetMaskPane::ValueDone(int nField)
{
    CAssets::SMask* pMask = GetCurrentMask();
    if (m_bUpdating || pMask == nullptr)
        return;
    const SMaskValueField& field = c_asValueFields[nField];
    // The row's member pointers pick the widget here and the float below. The box works in double,
    // and the record keeps a float.
    const float fValue = static_cast<float>((this->*field.m_pWidget)->value());
    // Within a spin ValueStartScroll has already saved the step.
    if (!m_bSpinning)
        SaveUndo(field.m_szUndoLabel);
    pMask->*field.m_pField = fValue;
    RefreshReferences();
}

// Has no guard, so the flag is cleared in any case. If it stayed set, the next typed value would
// be stored without an undo step.
void CAssetMaskPane::EndScroll()
{
    m_bSpinning = false;
}

void CAssetMaskPane::Behavior(int nIndex)
{
    CAssets::SMask* pMask = GetCurrentMask();
    if (m_bUpdating || pMask == nullptr)
        return;
    SaveUndo("behavior change");
    // Index 1 is "Exclusive", index 0 "Inclusive".
    pMask->Exclusive = nIndex == 1;
    ReloadPixels(*pMask);
    UpdateGUI();
    RefreshReferences();
}

void CAssetMaskPane::Channel(int nIndex)
{
    CAssets::SMask* pMask = GetCurrentMask();
    if (m_bUpdating || pMask == nullptr)
        return;
    SaveUndo("channel change");
    pMask->Channel = nIndex;
    // The buffer holds what was loaded for the previous channel, so it must be read again before
    // the preview and the generators use it.
    ReloadPixels(*pMask);
    UpdateGUI();
    RefreshReferences();
}

void CAssetMaskPane::Layer(int nIndex)
{
    CAssets::SMask* pMask = GetCurrentMask();
    if (m_bUpdating || pMask == nullptr)
        return;
    SaveUndo("layer change");
    pMask->Layer = nIndex;
    // Pixels are read just for the image type, the one whose page shows them.
    if (pMask->Type == 2)
        ReloadPixels(*pMask);
    UpdateGUI();
    RefreshReferences();
}

void CAssetMaskPane::TypeChanged(int nIndex)
{
    CAssets::SMask* pMask = GetCurrentMask();
    if (m_bUpdating || pMask == nullptr)
        return;
    // A saved field changes: one undo step, and the generators take the new type at once.
    SaveUndo("type change");
    // Only the type changes, and the settings of the other types stay in the record: going from
    // image to terrain and back finds the same file name and channel. UpdateGUI then switches the
    // page.
    pMask->Type = nIndex;
    UpdateGUI();
    RefreshReferences();
}

void CAssetMaskPane::TerrainRelative(bool bState)
{
    CAssets::SMask* pMask = GetCurrentMask();
    if (m_bUpdating || pMask == nullptr)
        return;
    SaveUndo("elevation mode change");
    pMask->UseRelative = bState;
    RefreshReferences();
    // Needed to enable the pair of elevation fields that belongs to the new mode and disable the
    // other.
    UpdateGUI();
}

void CAssetMaskPane::TerrainAbsolute(bool bState)
{
    CAssets::SMask* pMask = GetCurrentMask();
    if (m_bUpdating || pMask == nullptr)
        return;
    SaveUndo("elevation mode change");
    // The absolute button reports its own state, so the flag is the inverse: a click gives true
    // and stores UseRelative as false.
    pMask->UseRelative = !bState;
    RefreshReferences();
    UpdateGUI();
}

void CAssetMaskPane::Browse()
{
    const CAssets::SMask* pMask = GetCurrentMask();
    if (m_bUpdating || pMask == nullptr)
        return;
    // Starts the dialog in the current picture's folder: "art/leaf.png" has its slash at 3, and
    // the first 4 characters give "art/". Without a slash the folder is empty.
    const size_t nSlash = pMask->Filename.find_last_of("/\\");
    const std::string strFolder = nSlash == std::string::npos ? std::string() : pMask->Filename.substr(0, nSlash + 1);
    const QStringList listFiles =
        ChooseFiles(this, "Open Mask", c_szAssetImageFilter, QString::fromUtf8(strFolder.c_str()), false);
    if (listFiles.isEmpty() || listFiles.front().isEmpty())
        return;
    // Setting the text from code does not emit editingFinished, so Filename() is called directly.
    // It fetches the mask anew, so nothing looked up before the dialog is used after it.
    m_pwFilename->setText(listFiles.front());
    Filename();
}

void CAssetMaskPane::Filename()
{
    CAssets::SMask* pMask = GetCurrentMask();
    if (m_bUpdating || pMask == nullptr)
        return;
    const std::string strText = m_pwFilename->text().toUtf8().toStdString();
    // The field also reports when it merely loses the focus. The same name reads the file again
    // but records no undo step, as no setting changed.
    if (strText == pMask->Filename)
    {
        ReloadPixels(*pMask);
        UpdateGUI();
        RefreshReferences();
        return;
    }
    SaveUndo("load mask");
    pMask->Filename = strText;
    ReloadPixels(*pMask);
    RefreshReferences();
    UpdateGUI();
}

// Picks up a picture that was edited on disk. The record's settings stay the same, so no undo step
// is saved.
void CAssetMaskPane::Reload()
{
    CAssets::SMask* pMask = GetCurrentMask();
    if (m_bUpdating || pMask == nullptr)
        return;
    ReloadPixels(*pMask);
    UpdateGUI();
    RefreshReferences();
}

int CAssetMaskPane::AddImageMask(const std::string& strPath)
{
    const int nIndex = AddAsset(AssetNameFromPath(strPath));
    CAssets::SMask& sMask = m_pAssets->m_asMasks[static_cast<size_t>(nIndex)];
    sMask.Filename = strPath;
    // Without this the file would be stored, but the mask would keep the type it was created with.
    // Type 2 makes ShowCurrent open the picture page.
    sMask.Type = 2;
    ReloadPixels(sMask);
    return nIndex;
}

// Ends a batch of AddImageMask calls, which leave the ID maps as they were. The maps are rebuilt
// first, before the panes and generators refresh, and the last new mask becomes the current one.
void CAssetMaskPane::FinishImageMasks(int nLastIndex)
{
    m_pAssets->RebuildIdMaps();
    UpdateGUI();
    SelectIndex(nLastIndex);
    UpdateGUI();
    RefreshReferences();
    UpdateAssetPanes();
}

void CAssetMaskPane::AddSpecial()
{
    // Lets the button up before the file dialog blocks, so it is not drawn pressed while the
    // dialog is open.
    m_pwAddSpecial->setDown(false);
    if (m_pAssets == nullptr)
        return;
    AddImageFiles(ChooseFiles(this, "Open Mask", c_szAssetImageFilter, QString(), true), true);
}

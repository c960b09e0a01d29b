#include "asset_panes/AssetMaterialPane.h"

#include "mesh_tools/OpenGLPreview.h"
#include "mesh_tools/OpenGLPushButton.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/SplineProperty.h"
#include "property_pane/MiniColorDialog.h"
#include "property_pane/Sliders.h"
#include "property_pane/SmallInputWidgets.h"
#include "property_pane/SplineButton.h"
#include "property_pane/SplineEditorDialog.h"
#include "shell/mainwindow.h"
#include "widgets/ColorButton.h"
#include "widgets/DoubleSpinBox.h"
#include "widgets/MenuButton.h"
#include "widgets/SvgIconEngine.h"

#include <QAbstractItemView>
#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QOpenGLFramebufferObject>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace
{
const SAssetPaneTable c_sMaterialTable = {
    1,
    "Materials",
    275,
    600,
    "No materials",
    "Material",
    "Materials",
    "materials change",
    "paste material",
    "duplicate material",
    "Drag this material and drop it on the model or a generator to use it",
    "Select a material to edit.\nMaterials are applied to geometry by dragging/dropping\nor selecting them from "
    "material properties.",
    "Manage the materials.",
    "Browse for a material and add it to the list automatically.",
    "Copy/Paste menu.",
};

const char* const c_szMaterialImageFilter =
    "Images (*.bmp *.exr *.gif *.hdr *.jpg *.jpeg *.png *.tga *.tif *.tiff);;Bitmap (*.bmp);;Direct Draw Surface "
    "(*.dds);;OpenEXR (*.exr);;Compuserve GIF (*.gif);;Radiance RGBE (*.hdr);;JPEG (*.jpg *.jpeg);;PNG (*.png);;Targa "
    "(*.tga);;TIFF (*.tif *.tiff);;All (*.*);;";

// Which maps hold a colour (the others a value).
constexpr bool c_abMaterialColorMap[CAssetMaterialPane::c_nMaps] = {true, false, false, false, true, false,
                                                                    true, false, false, false, true, true};
constexpr int c_nHeightMap = 9;
constexpr int c_nNormalMap = 2;

struct SMaterialSibling
{
        const char* m_szSuffix;
        int m_nMap;
};
// Tried in this order; a later find replaces an earlier one of the same map.
const SMaterialSibling c_asMaterialSiblings[] = {
    {"_Opacity", 1},          {"_NRM", 2},          {"_Normal", 2},          {"_AO", 8},
    {"_AmbientOcclusion", 8}, {"_Subsurface", 6},   {"_SubsurfaceColor", 6}, {"_SubsurfaceAmount", 7},
    {"_Height", 9},           {"_Displacement", 9},
};

CAssetMaterialPane::OtherMapsQuestion& OtherMapsQuestionHook()
{
    static CAssetMaterialPane::OtherMapsQuestion s_question;
    return s_question;
}
int& OtherMapsPreferenceOverride()
{
    static int s_nPreference = -1;
    return s_nPreference;
}

QLabel* MaterialPaneLabel(const char* szText, QWidget* pParent, const char* szTip = nullptr)
{
    auto* pLabel = new QLabel(QString::fromUtf8(szText), pParent);
    pLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (szTip != nullptr)
        pLabel->setToolTip(szTip);
    return pLabel;
}

QFormLayout* MaterialPaneForm(QGroupBox* pGroup)
{
    auto* pForm = new QFormLayout(pGroup);
    pForm->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    pForm->setSpacing(4);
    pForm->setContentsMargins(4, 2, 4, 4);
    return pForm;
}

QColor MapColorOf(float r, float g, float b)
{
    return QColor::fromRgbF(std::clamp(r, 0.0f, 1.0f), std::clamp(g, 0.0f, 1.0f), std::clamp(b, 0.0f, 1.0f), 1.0f);
}

// The part of the path after its last '.' and the part before it (the whole path without one).
void SplitMapExtension(const std::string& strPath, std::string& strBase, std::string& strExtension)
{
    const size_t nDot = strPath.find_last_of('.');
    strBase = nDot == std::string::npos ? strPath : strPath.substr(0, nDot);
    strExtension = nDot == std::string::npos ? std::string() : strPath.substr(nDot + 1);
}

bool MapBaseEndsWith(const std::string& strText, const std::string& strEnd)
{
    return strText.size() >= strEnd.size() &&
           strText.compare(strText.size() - strEnd.size(), strEnd.size(), strEnd) == 0;
}

void RemoveLastPart(std::string& strText, const std::string& strPart)
{
    const size_t nAt = strText.rfind(strPart);
    if (nAt != std::string::npos)
        strText.erase(nAt, strPart.size());
}
} // namespace

const char* const CAssetMaterialPane::c_aszMapNames[c_nMaps] = {
    "Color",           "Opacity",          "Normal", "Gloss",  "Specular", "Metallic",
    "SubsurfaceColor", "SubsurfaceAmount", "AO",     "Height", "Custom",   "Custom2"};
const char* const CAssetMaterialPane::c_aszMapTitles[c_nMaps] = {"Color",    "Opacity",  "Normal",     "Gloss",
                                                                 "Specular", "Metallic", "Subsurface", "Subsurface%",
                                                                 "AO",       "Height",   "Custom",     "Custom2"};

// ---- CNoAdjustComboBox

QSize CNoAdjustComboBox::minimumSizeHint() const
{
    QSize size = QComboBox::minimumSizeHint();
    size.setWidth(50);
    return size;
}

void CNoAdjustComboBox::showPopup()
{
    QComboBox::showPopup();
    QAbstractItemView* pList = view();
    int nWidest = 100;
    const QFontMetrics metrics(pList->font());
    for (int i = 0; i < count(); ++i)
        nWidest = std::max(nWidest, metrics.horizontalAdvance(itemText(i)));
    pList->setMinimumWidth(nWidest + 10);
    pList->setSizePolicy(QSizePolicy::MinimumExpanding, pList->sizePolicy().verticalPolicy());
}

void CNoAdjustComboBox::wheelEvent(QWheelEvent* pEvent)
{
    if (hasFocus())
        QComboBox::wheelEvent(pEvent);
    else
        pEvent->ignore();
}

// ---- Pure helpers

CAssetMaterialPane::SMapLayout CAssetMaterialPane::ComputeMapLayout(int nWidth, int nHeight)
{
    SMapLayout layout;
    // How far the cells of c columns are from the 3:4 shape (height over width). Columns narrower than a pixel
    // divide by zero: their deviation is infinite or not a number and never the smallest, so the first count
    // with the smallest deviation wins.
    std::array<float, 11> afDeviations{};
    for (int c = 1; c <= 11; ++c)
    {
        const int nRows = c_nMaps / c + (c_nMaps % c != 0 ? 1 : 0);
        const float fShape = static_cast<float>(nHeight / nRows) / static_cast<float>(nWidth / c);
        afDeviations[static_cast<size_t>(c - 1)] = std::fabs(1.3333334f - fShape);
    }
    const int nBestColumns =
        1 + static_cast<int>(std::min_element(afDeviations.begin(), afDeviations.end()) - afDeviations.begin());
    const int nRows = c_nMaps / nBestColumns + (c_nMaps % nBestColumns != 0 ? 1 : 0);
    const int nCellWidth = std::max(nWidth / nBestColumns, 53);
    const int h = std::max(nHeight / nRows, 77);
    // Below the narrowest cell there is still one column, as wide as the area.
    layout.m_nColumns = std::max(1, nWidth / nCellWidth);
    const int w = nWidth / layout.m_nColumns;
    layout.m_nCellWidth = w;
    layout.m_nCellHeight = h;
    int nLastRow = 0;
    for (int i = 0; i < c_nMaps; ++i)
    {
        const int nColumn = i % layout.m_nColumns;
        const int nRow = i / layout.m_nColumns;
        const int x = nColumn == 0 ? 0 : nColumn * w + 2;
        const int nRight = nColumn == layout.m_nColumns - 1 ? nWidth : nColumn * w + w - 2;
        layout.m_aRows[static_cast<size_t>(i)] = QRect(x, nRow * h, nRight - x, h - 4);
        nLastRow = nRow;
    }
    layout.m_nMinimumHeight = (nLastRow + 1) * h;
    layout.m_bShortSubsurface = w < 70;
    layout.m_bShortSubsurfaceAmount = w < 77;
    return layout;
}

int CAssetMaterialPane::AdjustmentToSlider(float fAdjustment)
{
    const float fRoot = std::sqrt(std::fabs(fAdjustment));
    return static_cast<int>((fAdjustment < 0.0f ? -fRoot : fRoot) * 10000.0f);
}

float CAssetMaterialPane::SliderToAdjustment(int nSlider)
{
    const float s = static_cast<float>(nSlider) / 10000.0f;
    return s * std::fabs(s);
}

QString CAssetMaterialPane::MapSizeTitle(float fFileWidth, float fFileHeight, int nLoadedWidth, int nLoadedHeight)
{
    QString strTitle = QStringLiteral("Map");
    if (std::max(fFileWidth, fFileHeight) <= 16.0f)
        return strTitle;
    const int nFileWidth = static_cast<int>(fFileWidth);
    const int nFileHeight = static_cast<int>(fFileHeight);
    if (nFileWidth == nLoadedWidth && nFileHeight == nLoadedHeight)
        return strTitle + QStringLiteral("  ( %1 x %2 )").arg(nFileWidth).arg(nFileHeight);
    return strTitle + QStringLiteral("  ( %1 x %2 ) (Orig: %3 x %4 )")
                          .arg(nLoadedWidth)
                          .arg(nLoadedHeight)
                          .arg(nFileWidth)
                          .arg(nFileHeight);
}

const char* CAssetMaterialPane::MapUndoLabel(int nMap)
{
    static const char* const s_aszLabels[c_nMaps] = {
        "color change",    "opacity change",  "normal change",          "gloss change",
        "specular change", "metallic change", "subsurfacecolor change", "subsurfaceamount change",
        "ao change",       "height change",   "custom change",          "custom2 change"};
    return nMap >= 0 && nMap < c_nMaps ? s_aszLabels[nMap] : "material change";
}

void CAssetMaterialPane::SetOtherMapsQuestion(OtherMapsQuestion question)
{
    OtherMapsQuestionHook() = std::move(question);
}

void CAssetMaterialPane::SetLoadOtherMapsPreference(int nPreference)
{
    OtherMapsPreferenceOverride() = nPreference;
}

// ---- Construction

CAssetMaterialPane::CAssetMaterialPane(QWidget* pParent) : CAssetPane(pParent, c_sMaterialTable)
{
    QWidget* pForm = this;
    auto* pLayout = new QVBoxLayout(pForm);
    pLayout->setSpacing(4);
    pLayout->setContentsMargins(4, 4, 4, 4);
    pLayout->addLayout(m_pHeaderLayout);
    m_pHeaderLayout->setSpacing(4);

    m_pwPreview = new COpenGLPreview(pForm);
    m_pwPreview->setObjectName("m_pwPreview");
    m_pwPreview->setMinimumWidth(10);
    m_pwPreview->m_eMode = COpenGLPreview::eMaterial;
    pLayout->addWidget(m_pwPreview, 2);

    m_pSettingsTabs = new QTabWidget(pForm);
    m_pSettingsTabs->setObjectName("m_pSettingsTabs");
    pLayout->addWidget(m_pSettingsTabs);

    // Tab "Settings": two columns.
    auto* pSettings = new QWidget;
    pSettings->setObjectName("Settings");
    auto* pColumns = new QHBoxLayout(pSettings);
    pColumns->setSpacing(4);
    pColumns->setContentsMargins(4, 2, 4, 0);
    auto* pColumn1 = new QVBoxLayout;
    auto* pColumn2 = new QVBoxLayout;
    pColumns->addLayout(pColumn1, 1);
    pColumns->addLayout(pColumn2, 1);

    auto* pMain = new QGroupBox("Main", pSettings);
    pMain->setObjectName("groupBox");
    QFormLayout* pMainForm = MaterialPaneForm(pMain);
    m_pwTwoSided = new QCheckBox(pMain);
    m_pwTwoSided->setObjectName("m_pwTwoSided");
    pMainForm->addRow(MaterialPaneLabel("Two-sided", pMain, "Face culling."), m_pwTwoSided);
    m_pwSeason = new CSplineButton(pMain);
    m_pwSeason->setObjectName("CurveButton");
    pMainForm->addRow(MaterialPaneLabel("Season", pMain), m_pwSeason);
    pColumn1->addWidget(pMain, 1);

    auto* pVariations = new QGroupBox("Variations", pSettings);
    pVariations->setObjectName("groupBox_4");
    QFormLayout* pVariationForm = MaterialPaneForm(pVariations);
    auto* pVariationRow = new QHBoxLayout;
    m_pVariation1 = new CColorButton(QColor(), pVariations);
    m_pVariation1->setObjectName("m_pVariation1");
    m_pVariation2 = new CColorButton(QColor(), pVariations);
    m_pVariation2->setObjectName("m_pVariation2");
    m_pVariation3 = new CColorButton(QColor(), pVariations);
    m_pVariation3->setObjectName("m_pVariation3");
    for (CColorButton* pButton : {m_pVariation1, m_pVariation2, m_pVariation3})
        pVariationRow->addWidget(pButton);
    pVariationForm->addRow(pVariationRow);
    m_pVariationAmount = new CClickSlider(Qt::Horizontal, pVariations);
    m_pVariationAmount->setObjectName("m_pVariationAmount");
    m_pVariationAmount->setRange(0, 10000);
    pVariationForm->addRow(MaterialPaneLabel("Amount", pVariations), m_pVariationAmount);
    pColumn1->addWidget(pVariations);

    m_pBackGroup = new QGroupBox("Back", pSettings);
    m_pBackGroup->setObjectName("m_pBackGroup");
    QFormLayout* pBackForm = MaterialPaneForm(m_pBackGroup);
    m_pBackMaterial = new CNoWheelComboBox(m_pBackGroup);
    m_pBackMaterial->setObjectName("m_pBackMaterial");
    QLabel* pBackLabel = MaterialPaneLabel("Material", m_pBackGroup);
    pBackLabel->setObjectName("m_pBackColorLabel");
    pBackForm->addRow(pBackLabel, m_pBackMaterial);
    m_pBackSpacing = new CDoubleSpinBox(m_pBackGroup);
    m_pBackSpacing->setObjectName("m_pBackSpacing");
    m_pBackSpacing->setDecimals(3);
    m_pBackSpacing->setSingleStep(0.001);
    m_pBackSpacing->setValue(1.0);
    QLabel* pSpacingLabel = MaterialPaneLabel("Spacing", m_pBackGroup);
    pSpacingLabel->setObjectName("m_pBackGlossLabel");
    pBackForm->addRow(pSpacingLabel, m_pBackSpacing);
    pColumn1->addWidget(m_pBackGroup);

    const char* szScaleTip = "Scale the size of this material in unwrapped maps.";
    auto* pAtlasGroup = new QGroupBox("Atlas", pSettings);
    pAtlasGroup->setObjectName("groupBox_5");
    QFormLayout* pAtlasForm = MaterialPaneForm(pAtlasGroup);
    m_pwUnwrapScale = new CDoubleSpinBox(pAtlasGroup);
    m_pwUnwrapScale->setObjectName("m_pwUnwrapScale");
    m_pwUnwrapScale->setDecimals(3);
    m_pwUnwrapScale->setRange(0.0, 99.99);
    m_pwUnwrapScale->setSingleStep(0.001);
    m_pwUnwrapScale->setToolTip(szScaleTip);
    pAtlasForm->addRow(MaterialPaneLabel("Scale", pAtlasGroup, szScaleTip), m_pwUnwrapScale);
    m_pAtlas = new CNoWheelComboBox(pAtlasGroup);
    m_pAtlas->setObjectName("m_pAtlas");
    m_pAtlas->addItems({"Default", "Force in", "Force out"});
    QLabel* pAtlasLabel = MaterialPaneLabel("Handling", pAtlasGroup);
    pAtlasLabel->setObjectName("m_pAtlasLabel");
    pAtlasForm->addRow(pAtlasLabel, m_pAtlas);
    m_pAtlasName = new QLineEdit(pAtlasGroup);
    m_pAtlasName->setObjectName("m_pAtlasName");
    pAtlasForm->addRow(MaterialPaneLabel("Name", pAtlasGroup), m_pAtlasName);
    pColumn2->addWidget(pAtlasGroup, 1);

    const char* szUserDataTip = "String associated with this material that can be retrieved via the SDK.";
    auto* pOther = new QGroupBox("Other", pSettings);
    pOther->setObjectName("groupBox_2");
    QFormLayout* pOtherForm = MaterialPaneForm(pOther);
    m_pwResolutionCombo = new CNoWheelComboBox(pOther);
    m_pwResolutionCombo->setObjectName("m_pwResolutionCombo");
    m_pwResolutionCombo->addItems({"Default", "Original", "4096", "2048", "1024", "512", "256"});
    m_pwResolutionCombo->setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
    pOtherForm->addRow(MaterialPaneLabel("Max resolution", pOther), m_pwResolutionCombo);
    m_pwUserData = new QLineEdit(pOther);
    m_pwUserData->setObjectName("m_pwUserData");
    m_pwUserData->setToolTip(szUserDataTip);
    QLabel* pUserDataLabel = MaterialPaneLabel("User data", pOther, szUserDataTip);
    pUserDataLabel->setObjectName("m_pwUserDataLabel");
    pOtherForm->addRow(pUserDataLabel, m_pwUserData);
    m_pMakeNewGroup = new QPushButton("Make New Set...", pOther);
    m_pMakeNewGroup->setObjectName("m_pMakeNewGroup");
    pOtherForm->addRow(m_pMakeNewGroup);
    m_pReloadMaps = new QPushButton("Reload Maps", pOther);
    m_pReloadMaps->setObjectName("m_pReloadMaps");
    pOtherForm->addRow(m_pReloadMaps);
    pColumn2->addWidget(pOther);
    m_pSettingsTabs->addTab(pSettings, "Settings");

    // Tab "Cutouts/Meshes".
    auto* pMeshes = new QWidget;
    pMeshes->setObjectName("Meshes");
    auto* pMeshLayout = new QVBoxLayout(pMeshes);
    pMeshLayout->setContentsMargins(4, 2, 4, 0);
    auto* pMeshHeader = new QHBoxLayout;
    m_pAddMeshButton = new QPushButton(MakeSvgIcon("plus-square"), "Add", pMeshes);
    m_pAddMeshButton->setObjectName("m_pAddMeshButton");
    m_pUnwrapAction = new QComboBox(pMeshes);
    m_pUnwrapAction->setObjectName("m_pUnwrapAction");
    m_pUnwrapAction->addItems({"Share", "Separate"});
    pMeshHeader->addWidget(m_pAddMeshButton);
    pMeshHeader->addStretch(1);
    pMeshHeader->addWidget(new QLabel("Unwrap", pMeshes));
    pMeshHeader->addWidget(m_pUnwrapAction);
    pMeshLayout->addLayout(pMeshHeader);
    m_pMeshScroll = new QScrollArea(pMeshes);
    m_pMeshScroll->setObjectName("m_pMeshScroll");
    m_pMeshScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pMeshScroll->setWidgetResizable(true);
    m_pMeshScroll->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_pMeshScrollContents = new QWidget;
    m_pMeshScrollContents->setObjectName("m_pMeshScrollContents");
    auto* pMeshRows = new QVBoxLayout(m_pMeshScrollContents);
    pMeshRows->setSpacing(4);
    pMeshRows->setContentsMargins(4, 2, 4, 4);
    pMeshRows->setAlignment(Qt::AlignTop);
    m_pMeshScroll->setWidget(m_pMeshScrollContents);
    pMeshLayout->addWidget(m_pMeshScroll);
    m_pSettingsTabs->addTab(pMeshes, "Cutouts/Meshes");

    // Tab "UV Areas".
    auto* pUVs = new QWidget;
    pUVs->setObjectName("UVs");
    auto* pUVLayout = new QVBoxLayout(pUVs);
    pUVLayout->setContentsMargins(4, 2, 4, 0);
    auto* pUVHeader = new QHBoxLayout;
    m_pAddUVButton = new QPushButton(MakeSvgIcon("plus-square"), "Add", pUVs);
    m_pAddUVButton->setObjectName("m_pAddUVButton");
    m_pLoadUVs = new QPushButton(MakeSvgIcon("arrow-square-in"), "Import...", pUVs);
    m_pLoadUVs->setObjectName("m_pLoadUVs");
    m_pSaveUVs = new QPushButton(MakeSvgIcon("arrow-square-out"), "Export...", pUVs);
    m_pSaveUVs->setObjectName("m_pSaveUVs");
    pUVHeader->addWidget(m_pAddUVButton);
    pUVHeader->addStretch(1);
    pUVHeader->addWidget(m_pLoadUVs);
    pUVHeader->addWidget(m_pSaveUVs);
    pUVLayout->addLayout(pUVHeader);
    m_pUVScroll = new QScrollArea(pUVs);
    m_pUVScroll->setObjectName("m_pUVScroll");
    m_pUVScroll->setWidgetResizable(true);
    m_pUVScrollContents = new QWidget;
    m_pUVScrollContents->setObjectName("m_pUVScrollContents");
    auto* pUVRows = new QVBoxLayout(m_pUVScrollContents);
    pUVRows->setSpacing(4);
    pUVRows->setContentsMargins(4, 2, 4, 4);
    pUVRows->setAlignment(Qt::AlignTop);
    m_pUVScroll->setWidget(m_pUVScrollContents);
    pUVLayout->addWidget(m_pUVScroll);
    m_pSettingsTabs->addTab(pUVs, "UV Areas");
    m_pSettingsTabs->setCurrentIndex(0);

    // The map area: the rows are placed by LayoutMapRows, not by a layout.
    m_pMapsScroll = new QScrollArea(pForm);
    m_pMapsScroll->setObjectName("m_pMapsScroll");
    m_pMapsScroll->setWidgetResizable(true);
    auto* pMapsContents = new QWidget;
    auto* pMapsLayout = new QVBoxLayout(pMapsContents);
    pMapsLayout->setSpacing(0);
    pMapsLayout->setContentsMargins(0, 0, 0, 0);
    m_pMaps = new QWidget(pMapsContents);
    m_pMaps->setObjectName("m_pMaps");
    m_pMaps->setMinimumSize(10, 10);
    pMapsLayout->addWidget(m_pMaps);
    m_pMapsScroll->setWidget(pMapsContents);
    // The vertical scroll bar comes and goes with the rows' height, after the pane's own resize: the rows follow
    // the viewport so that the last column does not end under the bar.
    m_pMapsScroll->viewport()->installEventFilter(this);
    pLayout->addWidget(m_pMapsScroll, 5);

    for (int i = 0; i < c_nMaps; ++i)
    {
        auto* pGroup = new QGroupBox(c_aszMapTitles[i], m_pMaps);
        pGroup->setObjectName("MapGroup");
        // A group box's contents margins are the room the style gives its title and frame: zero margins would put
        // the value field over the title, so only the inner layout's margins are set.
        auto* pRow = new QVBoxLayout(pGroup);
        pRow->setContentsMargins(1, 1, 1, 1);
        pRow->setSpacing(2);
        if (c_abMaterialColorMap[i])
        {
            auto* pColor = new CColorButton(QColor(), pGroup);
            pColor->setObjectName("MapColor");
            pColor->setFixedHeight(18);
            pColor->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
            pColor->setAcceptDrops(true);
            connect(pColor, SIGNAL(clicked()), this, SLOT(MapColorButton()));
            connect(pColor, SIGNAL(pasteColor(QColor)), this, SLOT(ColorChanged(QColor)));
            m_apMapValues[static_cast<size_t>(i)] = pColor;
        }
        else
        {
            auto* pNumber = new CDoubleSpinBox(pGroup);
            pNumber->setObjectName("MapNumber");
            pNumber->setDecimals(3);
            pNumber->setSingleStep(0.001);
            pNumber->setRange(-1000.0, 1000.0);
            pNumber->setFixedHeight(20);
            // A cell can be as narrow as 53 pixels: arrows and the field's own frame inside the group's would
            // take half of it and cut the value's last digits off. The value still steps by dragging, the wheel
            // and the arrow keys.
            pNumber->setButtonSymbols(QAbstractSpinBox::NoButtons);
            pNumber->setFrame(false);
            connect(pNumber, SIGNAL(valueChanged(double)), this, SLOT(MapValueChanged(double)));
            connect(pNumber, SIGNAL(editingFinished()), this, SLOT(MapValueDone()));
            connect(pNumber, SIGNAL(StartSpin()), this, SLOT(MapValueStartScroll()));
            connect(pNumber, SIGNAL(EndSpin()), this, SLOT(EndScroll()));
            m_apMapValues[static_cast<size_t>(i)] = pNumber;
        }
        pRow->addWidget(m_apMapValues[static_cast<size_t>(i)]);
        auto* pTexture = new COpenGLPushButton(pGroup);
        pTexture->setObjectName("MapTexture");
        pTexture->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        pTexture->m_bAcceptFiles = true;
        connect(pTexture, SIGNAL(clicked()), this, SLOT(MapImageButton()));
        connect(pTexture, SIGNAL(FileDropped(QString)), this, SLOT(TextureFileDropped(QString)));
        pRow->addWidget(pTexture, 1);
        auto* pEnabled = new QToolButton(pGroup);
        pEnabled->setObjectName("MapEnabled");
        pEnabled->setCheckable(true);
        // Outside any layout a widget keeps Qt's default 100 x 30 and would hide most of the map's picture.
        pEnabled->setFixedSize(16, 16);
        connect(pEnabled, SIGNAL(clicked()), this, SLOT(MapEnabledButton()));
        pEnabled->raise();
        m_apMapGroups[static_cast<size_t>(i)] = pGroup;
        m_apMapTextures[static_cast<size_t>(i)] = pTexture;
        m_apMapEnabled[static_cast<size_t>(i)] = pEnabled;
    }

    // "Paste map adjustments" comes before "Duplicate" in the menu.
    m_pPasteAdjustments = new QAction("Paste map adjustments", this);
    m_pPasteAdjustments->setData(c_nPasteAdjustments);
    m_pwCopyPaste->insertAction(GetAction(eDuplicate), m_pPasteAdjustments);
    connect(m_pPasteAdjustments, SIGNAL(triggered(bool)), this, SLOT(slotCopyPaste(bool)));

    connect(m_pwUserData, SIGNAL(editingFinished()), this, SLOT(UserData()));
    connect(m_pwTwoSided, SIGNAL(toggled(bool)), this, SLOT(TwoSidedToggled(bool)));
    connect(m_pwUnwrapScale, SIGNAL(valueChanged(double)), this, SLOT(UnwrapScaleChanged(double)));
    connect(m_pwUnwrapScale, SIGNAL(editingFinished()), this, SLOT(UnwrapScaleDone()));
    connect(m_pwUnwrapScale, SIGNAL(StartSpin()), this, SLOT(UnwrapScaleStartScroll()));
    connect(m_pwUnwrapScale, SIGNAL(EndSpin()), this, SLOT(EndScroll()));
    connect(m_pwResolutionCombo, SIGNAL(currentIndexChanged(int)), this, SLOT(ResolutionComboChanged(int)));
    connect(m_pMakeNewGroup, SIGNAL(clicked()), this, SLOT(MakeGroup()));
    connect(m_pVariationAmount, SIGNAL(valueChanged(int)), this, SLOT(VariationAmountChange()));
    for (CColorButton* pButton : {m_pVariation1, m_pVariation2, m_pVariation3})
    {
        connect(pButton, SIGNAL(clicked()), this, SLOT(VariationColorClicked()));
        connect(pButton, SIGNAL(pasteColor(QColor)), this, SLOT(VariationColorChanged(QColor)));
    }
    connect(m_pAddMeshButton, SIGNAL(clicked()), this, SLOT(AddMesh()));
    connect(m_pAddUVButton, SIGNAL(clicked()), this, SLOT(AddUV()));
    connect(m_pSaveUVs, SIGNAL(clicked()), this, SLOT(SaveUVs()));
    connect(m_pLoadUVs, SIGNAL(clicked()), this, SLOT(LoadUVs()));
    connect(m_pUnwrapAction, SIGNAL(currentIndexChanged(int)), this, SLOT(UnwrapActionChanged()));
    connect(m_pAtlas, SIGNAL(currentIndexChanged(int)), this, SLOT(AtlasChanged()));
    connect(m_pAtlasName, SIGNAL(editingFinished()), this, SLOT(AtlasNameChanged()));
    connect(m_pBackSpacing, SIGNAL(valueChanged(double)), this, SLOT(BackSpacingChanged(double)));
    connect(m_pBackSpacing, SIGNAL(editingFinished()), this, SLOT(BackSpacingDone()));
    connect(m_pBackSpacing, SIGNAL(StartSpin()), this, SLOT(BackSpacingStartScroll()));
    connect(m_pBackSpacing, SIGNAL(EndSpin()), this, SLOT(EndScroll()));
    connect(m_pBackMaterial, SIGNAL(currentIndexChanged(int)), this, SLOT(BackMaterialChanged()));
    connect(m_pReloadMaps, SIGNAL(clicked()), this, SLOT(ReloadAllMaps()));
    connect(m_pwSeason, SIGNAL(clicked()), this, SLOT(SlotSeasonCurve()));

    SetName("Material");
    m_pSeasonProperty = CSplineProperty::CreateInContainer(*this, "SeasonCurve", false);
    UpdateGUI();
    LayoutMapRows();
}

CAssetMaterialPane::~CAssetMaterialPane()
{
    // The curve editor may still name the season property, which the container frees.
    if (CSplineEditorDialog* pEditor = GetSharedSplineEditorDialog(); pEditor != nullptr)
        pEditor->Forget();
}

SGuid CAssetMaterialPane::GetClassGuid() const
{
    return SGuid::FromHalves(0x6B1E4C0A9D2F4E37ull, 0x8C51A3E2F07D6B94ull);
}

// ---- Rows and the current material

int CAssetMaterialPane::LibraryIndexOfRow(int nRow) const
{
    if (m_pAssets == nullptr || nRow < 0)
        return -1;
    int nSeen = 0;
    for (size_t i = 0; i < m_pAssets->m_asMaterials.size(); ++i)
        if (!m_pAssets->m_asMaterials[i].IsGroup && nSeen++ == nRow)
            return static_cast<int>(i);
    return -1;
}

int CAssetMaterialPane::RowOfLibraryIndex(int nLibraryIndex) const
{
    if (m_pAssets == nullptr || nLibraryIndex < 0 ||
        nLibraryIndex >= static_cast<int>(m_pAssets->m_asMaterials.size()) ||
        m_pAssets->m_asMaterials[static_cast<size_t>(nLibraryIndex)].IsGroup)
        return -1;
    int nRow = 0;
    for (int i = 0; i < nLibraryIndex; ++i)
        if (!m_pAssets->m_asMaterials[static_cast<size_t>(i)].IsGroup)
            ++nRow;
    return nRow;
}

CAssets::SMaterial& CAssetMaterialPane::MaterialOfRow(int nRow) const
{
    return m_pAssets->m_asMaterials[static_cast<size_t>(LibraryIndexOfRow(nRow))];
}

int CAssetMaterialPane::GetCurrentMaterialIndex() const
{
    if (m_pAssets == nullptr || m_nCurrentIndex < 0)
        return -1;
    const QVariant data = m_pwNameCombo->itemData(m_pwNameCombo->currentIndex());
    return data.isValid() ? data.toInt() : -1;
}

CAssets::SMaterial* CAssetMaterialPane::GetCurrentMaterial() const
{
    const int nIndex = GetCurrentMaterialIndex();
    if (nIndex < 0 || nIndex >= static_cast<int>(m_pAssets->m_asMaterials.size()))
        return nullptr;
    return &m_pAssets->m_asMaterials[static_cast<size_t>(nIndex)];
}

void CAssetMaterialPane::SelectMaterialIndex(int nLibraryIndex)
{
    const int nRow = RowOfLibraryIndex(nLibraryIndex);
    if (nRow < 0)
        return;
    // A material added since the last refresh has no row yet.
    if (nRow >= m_pwNameCombo->count() || m_pwNameCombo->itemData(nRow).toInt() != nLibraryIndex)
        UpdateGUI();
    SelectIndex(nRow);
}

void CAssetMaterialPane::SelectMaterial(int nMaterialId)
{
    if (m_pAssets == nullptr || nMaterialId < 0)
        return;
    for (size_t i = 0; i < m_pAssets->m_asMaterials.size(); ++i)
        if (m_pAssets->m_asMaterials[i].ID == nMaterialId)
        {
            SelectMaterialIndex(static_cast<int>(i));
            return;
        }
}

int CAssetMaterialPane::GetSelectedMaterialId() const
{
    const CAssets::SMaterial* pMaterial = GetCurrentMaterial();
    return pMaterial != nullptr ? pMaterial->ID : -1;
}

int CAssetMaterialPane::GetAssetCount() const
{
    if (m_pAssets == nullptr)
        return 0;
    return static_cast<int>(std::count_if(m_pAssets->m_asMaterials.begin(), m_pAssets->m_asMaterials.end(),
                                          [](const CAssets::SMaterial& sMaterial) { return !sMaterial.IsGroup; }));
}

std::string CAssetMaterialPane::GetAssetName(int nIndex) const
{
    return MaterialOfRow(nIndex).Name;
}

int CAssetMaterialPane::GetAssetId(int nIndex) const
{
    return MaterialOfRow(nIndex).ID;
}

void CAssetMaterialPane::SetAssetName(int nIndex, const std::string& strName)
{
    MaterialOfRow(nIndex).Name = strName;
}

int CAssetMaterialPane::AddAsset(const std::string& strName)
{
    ForgetRecords();
    std::string strUsed = strName;
    return RowOfLibraryIndex(m_pAssets->AddMaterial(strUsed, -1));
}

void CAssetMaterialPane::RemoveAsset(int nIndex)
{
    ForgetRecords();
    m_pAssets->RemoveMaterial(static_cast<size_t>(LibraryIndexOfRow(nIndex)));
}

void CAssetMaterialPane::SwapAssets(int nFirst, int nSecond)
{
    // Whole records change places (IDs, maps, GL texture names and height grid with them), so that nothing a
    // record holds is ever copied or freed twice; the sets between them keep their places.
    std::swap(MaterialOfRow(nFirst), MaterialOfRow(nSecond));
}

void CAssetMaterialPane::TakeSettings(int nIndex, int nSourceIndex)
{
    CAssets::SMaterial& sMaterial = MaterialOfRow(nIndex);
    const CAssets::SMaterial& sSource = nSourceIndex < 0 ? m_sClipboard : MaterialOfRow(nSourceIndex);
    if (&sMaterial == &sSource)
    {
        for (SMaterialMap& sMap : sMaterial.Maps)
            sMap.TextureDirty = true;
        return;
    }
    const std::string strName = sMaterial.Name;
    const int32_t nId = sMaterial.ID;
    sMaterial.CopySettings(sSource);
    sMaterial.Name = strName;
    sMaterial.ID = nId;
}

void CAssetMaterialPane::CopyToClipboard(int nIndex)
{
    m_sClipboard.CopySettings(MaterialOfRow(nIndex));
}

void CAssetMaterialPane::FillEntries(std::vector<SAssetEntry>& vecEntries) const
{
    vecEntries.clear();
    for (const CAssets::SMaterial& sMaterial : m_pAssets->m_asMaterials)
        if (!sMaterial.IsGroup)
        {
            SAssetEntry entry;
            entry.Name = sMaterial.Name;
            entry.ID = sMaterial.ID;
            entry.SourceID = -1;
            vecEntries.push_back(entry);
        }
}

void CAssetMaterialPane::RefreshReferences()
{
    if (m_pAssets == nullptr || m_pAssets->m_pTreeModel == nullptr)
        return;
    m_pAssets->m_pTreeModel->RefreshRoughnessReferences(true);
    m_pAssets->m_pTreeModel->RefreshMeshReferences(true, true);
    m_pAssets->m_pTreeModel->RefreshMaterialReferences(true, true);
}

void CAssetMaterialPane::AfterPasteNew(int nIndex)
{
    // The clipboard may come from another tree: mesh IDs this library does not hold become "none".
    CAssets::SMaterial& sMaterial = MaterialOfRow(nIndex);
    auto valid = [this](int32_t nId) { return m_pAssets->m_mapMeshIds.count(nId) != 0 ? nId : -1; };
    m_pAssets->RebuildIdMaps();
    sMaterial.CutoutMeshID = valid(sMaterial.CutoutMeshID);
    for (int32_t& nId : sMaterial.SupplementalCutoutMeshIDs)
        nId = valid(nId);
}

void CAssetMaterialPane::RunExtraAction(int nCode)
{
    CAssets::SMaterial* pMaterial = GetCurrentMaterial();
    if (nCode != c_nPasteAdjustments || pMaterial == nullptr || !m_bClipboardValid)
        return;
    SaveUndo("paste map adjustments");
    for (int i = 0; i < c_nMaps; ++i)
    {
        SMaterialMap& sMap = pMaterial->Maps[i];
        const SMaterialMap& sFrom = m_sClipboard.Maps[i];
        sMap.TexSource = sFrom.TexSource;
        sMap.TexBrightness = sFrom.TexBrightness;
        sMap.TexContrast = sFrom.TexContrast;
        sMap.TexSaturation = sFrom.TexSaturation;
        sMap.TexRed = sFrom.TexRed;
        sMap.TexGreen = sFrom.TexGreen;
        sMap.TexBlue = sFrom.TexBlue;
        sMap.TexMin = sFrom.TexMin;
        sMap.TexMax = sFrom.TexMax;
        sMap.TexToLinear = sFrom.TexToLinear;
        sMap.Normalize = sFrom.Normalize;
        sMap.TexInvert = sFrom.TexInvert;
        sMap.TexInvertRed = sFrom.TexInvertRed;
        sMap.TexInvertGreen = sFrom.TexInvertGreen;
        sMap.TexInvertBlue = sFrom.TexInvertBlue;
    }
    RefreshReferences();
    UpdateAssetPanes();
}

// ---- Refresh

void CAssetMaterialPane::ForgetRecords()
{
    // Adding or removing may move every record; the previews show nothing until the refresh names them again
    // (a question box in between lets them paint).
    m_pwPreview->m_pData = nullptr;
    for (COpenGLPushButton* pTexture : m_apMapTextures)
        pTexture->SetMaterial(nullptr, pTexture->GetMapIndex());
}

void CAssetMaterialPane::UpdateGUI()
{
    m_bUpdating = true;
    // The library may be another one by now (its tree window closed): laying the rows out paints the map
    // pictures at once, so they must not point into the records of the one before.
    ForgetRecords();
    setEnabled(m_pAssets != nullptr);
    LayoutMapRows();
    const int nCount = GetAssetCount();
    if (m_pAssets != nullptr)
    {
        for (QWidget* pChild : findChildren<QWidget*>())
            pChild->setEnabled(nCount > 0);
        m_pwAddRemove->setEnabled(true);
        m_pwAddSpecial->setEnabled(true);
        m_pwCopyPaste->setEnabled(true);
    }
    GetAction(eCopy)->setEnabled(nCount > 0);
    GetAction(eDuplicate)->setEnabled(nCount > 0);
    GetAction(ePaste)->setEnabled(nCount > 0 && m_bClipboardValid);
    m_pPasteAdjustments->setEnabled(nCount > 0 && m_bClipboardValid);
    GetAction(ePasteNew)->setEnabled(m_bClipboardValid);

    if (nCount > 0)
    {
        const int nRow = m_pwNameCombo->currentIndex();
        m_pwNameCombo->clear();
        for (size_t i = 0; i < m_pAssets->m_asMaterials.size(); ++i)
            if (!m_pAssets->m_asMaterials[i].IsGroup)
                m_pwNameCombo->addItem(QString::fromUtf8(m_pAssets->m_asMaterials[i].Name.c_str()),
                                       static_cast<int>(i));
        m_pwNameCombo->setCurrentIndex(nRow != -1 && nRow < nCount ? nRow : 0);
        m_nCurrentIndex = m_pwNameCombo->currentIndex();
        FillMaterialWidgets(*GetCurrentMaterial());
        LayoutMapRows();
    }
    else
    {
        m_pwNameCombo->clear();
        m_pwNameCombo->addItem(m_table.m_szPlaceholder);
        m_pwNameCombo->setCurrentIndex(0);
        m_pwPreview->m_eMode = COpenGLPreview::eMaterial;
        m_pwPreview->m_pData = nullptr;
        m_pwPreview->update();
        // The texture buttons are disabled already: with the whole pane, or with every child above.
        for (COpenGLPushButton* pTexture : m_apMapTextures)
            pTexture->SetMaterial(nullptr, 0);
        m_nCurrentIndex = -1;
    }
    RetargetUVDialog();
    m_bUpdating = false;
}

void CAssetMaterialPane::FillMaterialWidgets(CAssets::SMaterial& sMaterial)
{
    for (int i = 0; i < c_nMaps; ++i)
    {
        const SMaterialMap& sMap = sMaterial.Maps[i];
        QWidget* pValue = m_apMapValues[static_cast<size_t>(i)];
        if (auto* pColor = qobject_cast<CColorButton*>(pValue))
            pColor->SetColor(MapColorOf(sMap.ColorX, sMap.ColorY, sMap.ColorZ));
        else if (auto* pNumber = qobject_cast<CDoubleSpinBox*>(pValue))
            pNumber->setValue(sMap.ColorX);
        COpenGLPushButton* pTexture = m_apMapTextures[static_cast<size_t>(i)];
        pTexture->setEnabled(sMap.TexEnabled);
        pTexture->SetMaterial(&sMaterial, i);
        m_apMapEnabled[static_cast<size_t>(i)]->setChecked(sMap.TexEnabled);
    }
    m_pwTwoSided->setChecked(sMaterial.TwoSided);
    m_pVariationAmount->setValue(static_cast<int>(sMaterial.VariationAmount * sMaterial.VariationAmount * 10000.0f));
    m_pVariation1->SetColor(MapColorOf(sMaterial.R1, sMaterial.G1, sMaterial.B1));
    m_pVariation2->SetColor(MapColorOf(sMaterial.R2, sMaterial.G2, sMaterial.B2));
    m_pVariation3->SetColor(MapColorOf(sMaterial.R3, sMaterial.G3, sMaterial.B3));
    m_pwUnwrapScale->setValue(sMaterial.UnwrapScale);
    m_pwUserData->setText(QString::fromUtf8(sMaterial.UserData.c_str()));
    m_pwResolutionCombo->setCurrentIndex(sMaterial.Resolution);

    m_pwPreview->m_eMode = COpenGLPreview::eMaterial;
    m_pwPreview->m_pData = &sMaterial;
    COpenGLPreview::SetDefaultMaterialView(m_pwPreview->m_afView);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    m_pwPreview->setSizePolicy(policy);
    m_pwPreview->updateGeometry();
    m_pwPreview->update();

    m_pBackMaterial->clear();
    m_pBackMaterial->addItem("None", -1);
    m_pBackMaterial->setCurrentIndex(0);
    for (const CAssets::SMaterial& sOther : m_pAssets->m_asMaterials)
    {
        if (sOther.IsGroup || sOther.ID == sMaterial.ID)
            continue;
        m_pBackMaterial->addItem(QString::fromUtf8(sOther.Name.c_str()), sOther.ID);
        if (sOther.ID == sMaterial.BackMaterialID)
            m_pBackMaterial->setCurrentIndex(m_pBackMaterial->count() - 1);
    }
    m_pBackSpacing->setValue(sMaterial.BackSpacing);

    FillMeshRows(sMaterial);
    FillUVRows(sMaterial);

    *m_pSeasonProperty->GetProfileSpline() = sMaterial.SeasonCurve;
    m_pSeasonProperty->NotifyValuesChanged();
    m_pwSeason->SetProperties({m_pSeasonProperty}, 1, false);
    m_pwSeason->setEnabled(true);
    // The notification marked the container dirty; the change pass must not take the filled curve for an edit.
    RunChangePass();

    m_pUnwrapAction->setCurrentIndex(sMaterial.UnwrapAction);
    m_pAtlas->setCurrentIndex(sMaterial.Atlas);
    m_pAtlasName->setText(QString::fromUtf8(sMaterial.AtlasName.c_str()));
}

void CAssetMaterialPane::FillMeshRows(const CAssets::SMaterial& sMaterial)
{
    auto* pLayout = static_cast<QVBoxLayout*>(m_pMeshScrollContents->layout());
    const size_t nNeeded = sMaterial.SupplementalCutoutMeshIDs.size() + 1;
    while (m_vecMeshRows.size() > nNeeded)
    {
        QWidget* pRow = m_vecMeshRows.front();
        m_vecMeshRows.erase(m_vecMeshRows.begin());
        pLayout->removeWidget(pRow);
        delete pRow;
    }
    while (m_vecMeshRows.size() < nNeeded)
    {
        auto* pRow = new QWidget(m_pMeshScrollContents);
        pRow->setContentsMargins(0, 0, 0, 0);
        auto* pRowLayout = new QHBoxLayout(pRow);
        pRowLayout->setSpacing(4);
        pRowLayout->setContentsMargins(0, 0, 0, 0);
        auto* pCombo = new CNoAdjustComboBox(pRow);
        connect(pCombo, SIGNAL(currentIndexChanged(int)), this, SLOT(CutoutMeshChanged(int)));
        auto* pEdit = new QPushButton("Edit...", pRow);
        pEdit->setObjectName("m_pEditMeshButton");
        connect(pEdit, SIGNAL(clicked()), this, SLOT(GenerateMesh()));
        auto* pGoTo = new QToolButton(pRow);
        pGoTo->setObjectName("m_pGoToMesh");
        pGoTo->setIcon(MakeSvgIcon("arrow-fat-right"));
        pGoTo->setToolTip("Go to mesh");
        connect(pGoTo, SIGNAL(clicked()), this, SLOT(GoToMesh()));
        auto* pDelete = new QToolButton(pRow);
        pDelete->setObjectName("m_pDeleteMesh");
        pDelete->setToolTip("Delete this mesh");
        connect(pDelete, SIGNAL(clicked()), this, SLOT(DeleteSupplementalMesh()));
        pRowLayout->addWidget(pCombo, 1);
        pRowLayout->addWidget(pEdit, 0);
        pRowLayout->addWidget(pGoTo, 0);
        pRowLayout->addWidget(pDelete, 0);
        pLayout->addWidget(pRow);
        m_vecMeshRows.push_back(pRow);
    }
    for (size_t k = 0; k < m_vecMeshRows.size(); ++k)
    {
        QWidget* pRow = m_vecMeshRows[k];
        const int32_t nMeshId = k == 0 ? sMaterial.CutoutMeshID : sMaterial.SupplementalCutoutMeshIDs[k - 1];
        auto* pCombo = pRow->findChild<CNoAdjustComboBox*>();
        pCombo->clear();
        pCombo->addItem("None", -1);
        pCombo->setCurrentIndex(0);
        for (const CAssets::SMesh& sMesh : m_pAssets->m_asMeshes)
        {
            pCombo->addItem(QString::fromUtf8(sMesh.Name.c_str()), sMesh.ID);
            if (sMesh.ID == nMeshId)
                pCombo->setCurrentIndex(pCombo->count() - 1);
        }
        auto* pDelete = pRow->findChild<QToolButton*>("m_pDeleteMesh");
        pDelete->setText(QString());
        if (k == 0)
        {
            // The cut-out mesh itself has no delete button, only its place.
            pDelete->setStyleSheet("background:transparent; border:0px;");
            pDelete->setIcon(QIcon());
            pDelete->setEnabled(false);
        }
        else
        {
            pDelete->setStyleSheet(QString());
            pDelete->setEnabled(true);
            pDelete->setIcon(MakeSvgIcon("x"));
        }
    }
}

void CAssetMaterialPane::FillUVRows(const CAssets::SMaterial& sMaterial)
{
    auto* pLayout = static_cast<QVBoxLayout*>(m_pUVScrollContents->layout());
    while (m_vecUVRows.size() > sMaterial.UVAreas.size())
    {
        QWidget* pRow = m_vecUVRows.front();
        m_vecUVRows.erase(m_vecUVRows.begin());
        pLayout->removeWidget(pRow);
        delete pRow;
    }
    while (m_vecUVRows.size() < sMaterial.UVAreas.size())
    {
        auto* pRow = new QWidget(m_pUVScrollContents);
        pRow->setContentsMargins(0, 0, 0, 0);
        auto* pRowLayout = new QHBoxLayout(pRow);
        pRowLayout->setSpacing(4);
        pRowLayout->setContentsMargins(0, 0, 0, 0);
        auto* pEdit = new QPushButton(pRow);
        pEdit->setObjectName("m_pEditUVButton");
        connect(pEdit, SIGNAL(clicked()), this, SLOT(EditUV()));
        auto* pDelete = new QToolButton(pRow);
        pDelete->setObjectName("m_pDeleteMesh");
        pDelete->setIcon(MakeSvgIcon("x"));
        connect(pDelete, SIGNAL(clicked()), this, SLOT(DeleteUV()));
        pRowLayout->addWidget(pEdit, 1);
        pRowLayout->addWidget(pDelete, 0);
        pLayout->addWidget(pRow);
        m_vecUVRows.push_back(pRow);
    }
    for (size_t k = 0; k < m_vecUVRows.size(); ++k)
        m_vecUVRows[k]
            ->findChild<QPushButton*>("m_pEditUVButton")
            ->setText(QString::fromUtf8(sMaterial.UVAreas[k].Name.c_str()));
}

void CAssetMaterialPane::LayoutMapRows()
{
    if (width() <= 0)
        return;
    const QSize viewport = m_pMapsScroll->viewport()->size();
    const SMapLayout layout = ComputeMapLayout(viewport.width(), viewport.height());
    for (int i = 0; i < c_nMaps; ++i)
    {
        QGroupBox* pGroup = m_apMapGroups[static_cast<size_t>(i)];
        const QRect& rect = layout.m_aRows[static_cast<size_t>(i)];
        pGroup->setFixedSize(rect.size());
        pGroup->move(rect.topLeft());
        if (pGroup->layout() != nullptr)
            pGroup->layout()->activate();
        QToolButton* pEnabled = m_apMapEnabled[static_cast<size_t>(i)];
        pEnabled->move(m_apMapTextures[static_cast<size_t>(i)]->geometry().topLeft());
        pEnabled->raise();
    }
    m_apMapGroups[6]->setTitle(layout.m_bShortSubsurface ? "Subs." : "Subsurface");
    m_apMapGroups[7]->setTitle(layout.m_bShortSubsurfaceAmount ? "Sub%" : "Subsurface%");
    m_pMaps->setMinimumHeight(layout.m_nMinimumHeight);
}

void CAssetMaterialPane::UpdatePreviews()
{
    m_pwPreview->update();
    for (COpenGLPushButton* pTexture : m_apMapTextures)
        if (pTexture->isVisible())
            pTexture->update();
}

void CAssetMaterialPane::resizeEvent(QResizeEvent* pEvent)
{
    CAssetPane::resizeEvent(pEvent);
    m_pwPreview->setMaximumHeight(height() / 5);
    LayoutMapRows();
}

void CAssetMaterialPane::showEvent(QShowEvent* pEvent)
{
    CAssetPane::showEvent(pEvent);
    LayoutMapRows();
}

bool CAssetMaterialPane::eventFilter(QObject* pObject, QEvent* pEvent)
{
    if (pObject == m_pMapsScroll->viewport() && pEvent->type() == QEvent::Resize)
        LayoutMapRows();
    return CAssetPane::eventFilter(pObject, pEvent);
}

// ---- Edits: common steps

int CAssetMaterialPane::MapOfSender()
{
    QObject* pSender = sender();
    for (int i = 0; i < c_nMaps; ++i)
        if (pSender != nullptr &&
            (pSender == m_apMapValues[static_cast<size_t>(i)] || pSender == m_apMapTextures[static_cast<size_t>(i)] ||
             pSender == m_apMapEnabled[static_cast<size_t>(i)]))
            m_nEditedMap = i;
    return m_nEditedMap;
}

void CAssetMaterialPane::RequestRedraw()
{
    if (g_pSysApp != nullptr)
        g_pSysApp->RequestRedrawAll();
}

void CAssetMaterialPane::PreviewUpdate()
{
    m_pwPreview->update();
    RenderPreviewImage();
    RequestRedraw();
}

void CAssetMaterialPane::HeightStep(CAssets::SMaterial& sMaterial, int nMap, bool bRefresh)
{
    if (nMap != c_nHeightMap)
        return;
    sMaterial.HeightChanged = true;
    if (bRefresh && m_pAssets->m_pTreeModel != nullptr)
        m_pAssets->m_pTreeModel->RefreshRoughnessReferences(true);
}

void CAssetMaterialPane::MarkModel()
{
    if (m_pAssets != nullptr && m_pAssets->m_pTreeModel != nullptr)
        m_pAssets->m_pTreeModel->m_bResetBuffers = true;
}

// ---- Map rows

void CAssetMaterialPane::MapEnabledButton()
{
    CAssets::SMaterial* pMaterial = GetCurrentMaterial();
    if (m_bUpdating || pMaterial == nullptr)
        return;
    const int nMap = MapOfSender();
    SaveUndo(MapUndoLabel(nMap));
    SMaterialMap& sMap = pMaterial->Maps[nMap];
    sMap.LoadAtOnce = true;
    sMap.TexEnabled = m_apMapEnabled[static_cast<size_t>(nMap)]->isChecked();
    sMap.TextureDirty = true;
    COpenGLPushButton* pTexture = m_apMapTextures[static_cast<size_t>(nMap)];
    pTexture->setEnabled(sMap.TexEnabled);
    pTexture->SetMaterial(pMaterial, nMap);
    HeightStep(*pMaterial, nMap, false);
    PreviewUpdate();
}

void CAssetMaterialPane::MapColorButton()
{
    if (m_bUpdating || GetCurrentMaterial() == nullptr)
        return;
    const int nMap = MapOfSender();
    auto* pButton = qobject_cast<CColorButton*>(m_apMapValues[static_cast<size_t>(nMap)]);
    CMiniColorDialog* pDialog = GetSharedMiniColorDialog();
    if (pButton == nullptr)
        return;
    m_pOpenColorButton = pButton;
    m_bColorUndoPending = true;
    if (pDialog != nullptr)
        pDialog->Open("Map Color", pButton->GetColor(), this, SLOT(ColorChanged(QColor)),
                      pButton->mapToGlobal(QPoint(0, pButton->height() - 1)));
}

void CAssetMaterialPane::ColorChanged(QColor cColor)
{
    CAssets::SMaterial* pMaterial = GetCurrentMaterial();
    if (m_bUpdating || pMaterial == nullptr)
        return;
    // A paste names its button; the pop-up's change goes to the map being edited.
    if (qobject_cast<CColorButton*>(sender()) != nullptr)
        MapOfSender();
    const int nMap = m_nEditedMap;
    auto* pButton = qobject_cast<CColorButton*>(m_apMapValues[static_cast<size_t>(nMap)]);
    if (pButton == nullptr)
        return;
    if (m_apMapTextures[static_cast<size_t>(nMap)]->isVisible())
        m_apMapTextures[static_cast<size_t>(nMap)]->update();
    pButton->SetColor(cColor);
    if (m_bColorUndoPending)
    {
        SaveUndo(MapUndoLabel(nMap));
        m_bColorUndoPending = false;
    }
    SMaterialMap& sMap = pMaterial->Maps[nMap];
    sMap.ColorX = static_cast<float>(cColor.redF());
    sMap.ColorY = static_cast<float>(cColor.greenF());
    sMap.ColorZ = static_cast<float>(cColor.blueF());
    // Colour maps are never the height map: no height step here.
    PreviewUpdate();
}

void CAssetMaterialPane::MapValueStartScroll()
{
    if (m_bUpdating || GetCurrentMaterial() == nullptr)
        return;
    m_bSpinning = true;
    m_bColorUndoPending = true;
}

void CAssetMaterialPane::MapValueChanged(double dValue)
{
    CAssets::SMaterial* pMaterial = GetCurrentMaterial();
    if (m_bUpdating || pMaterial == nullptr)
        return;
    const int nMap = MapOfSender();
    if (m_apMapTextures[static_cast<size_t>(nMap)]->isVisible())
        m_apMapTextures[static_cast<size_t>(nMap)]->update();
    if (!m_bSpinning || m_bColorUndoPending)
    {
        SaveUndo(MapUndoLabel(nMap));
        m_bColorUndoPending = false;
    }
    pMaterial->Maps[nMap].ColorX = static_cast<float>(dValue);
    PreviewUpdate();
    HeightStep(*pMaterial, nMap, true);
}

void CAssetMaterialPane::MapValueDone()
{
    if (m_bUpdating)
        return;
    m_bSpinning = false;
    m_bColorUndoPending = false;
}

void CAssetMaterialPane::EndScroll()
{
    m_bSpinning = false;
}

void CAssetMaterialPane::TextureFileDropped(QString strFile)
{
    CAssets::SMaterial* pMaterial = GetCurrentMaterial();
    if (m_bUpdating || pMaterial == nullptr)
        return;
    const int nMap = MapOfSender();
    // A new image is a change of the library like any other: one undo step before it.
    SaveUndo(MapUndoLabel(nMap));
    SMaterialMap& sMap = pMaterial->Maps[nMap];
    sMap.TexFilename = strFile.toUtf8().toStdString();
    sMap.TextureDirty = true;
    sMap.LoadAtOnce = true;
    HeightStep(*pMaterial, nMap, true);
    m_pwPreview->update();
    RenderPreviewImage();
    UpdateGUI();
    RequestRedraw();
}

void CAssetMaterialPane::ReloadAllMaps()
{
    CAssets::SMaterial* pMaterial = GetCurrentMaterial();
    if (m_bUpdating || pMaterial == nullptr)
        return;
    for (SMaterialMap& sMap : pMaterial->Maps)
        sMap.TextureDirty = true;
    if (m_pAssets->m_pTreeModel != nullptr)
        m_pAssets->m_pTreeModel->RefreshMaterialReferences(true, true);
    PreviewUpdate();
}

void CAssetMaterialPane::ResolutionComboChanged(int nSelection)
{
    CAssets::SMaterial* pMaterial = GetCurrentMaterial();
    if (m_bUpdating || pMaterial == nullptr)
        return;
    SaveUndo("material change");
    if (nSelection == pMaterial->Resolution)
        return;
    pMaterial->Resolution = nSelection;
    for (SMaterialMap& sMap : pMaterial->Maps)
    {
        sMap.TextureDirty = true;
        sMap.LoadAtOnce = false;
    }
    pMaterial->HeightChanged = true;
    if (m_pAssets->m_pTreeModel != nullptr)
        m_pAssets->m_pTreeModel->RefreshRoughnessReferences(true);
    UpdateGUI();
    m_pwPreview->update();
    RequestRedraw();
}

// ---- Settings

void CAssetMaterialPane::UserData()
{
    CAssets::SMaterial* pMaterial = GetCurrentMaterial();
    if (m_bUpdating || pMaterial == nullptr)
        return;
    SaveUndo("user data change");
    pMaterial->UserData = m_pwUserData->text().toUtf8().toStdString();
}

void CAssetMaterialPane::TwoSidedToggled(bool bState)
{
    CAssets::SMaterial* pMaterial = GetCurrentMaterial();
    if (m_bUpdating || pMaterial == nullptr)
        return;
    SaveUndo("material change");
    pMaterial->TwoSided = bState;
    UpdateGUI();
    PreviewUpdate();
}

void CAssetMaterialPane::VariationAmountChange()
{
    CAssets::SMaterial* pMaterial = GetCurrentMaterial();
    if (m_bUpdating || pMaterial == nullptr)
        return;
    SaveUndo("material change");
    const float fFraction = std::clamp(static_cast<float>(m_pVariationAmount->value()) / 10000.0f, 0.0f, 1.0f);
    pMaterial->VariationAmount = std::sqrt(fFraction);
    RequestRedraw();
}

void CAssetMaterialPane::UnwrapActionChanged()
{
    CAssets::SMaterial* pMaterial = GetCurrentMaterial();
    if (m_bUpdating || pMaterial == nullptr)
        return;
    SaveUndo("material change");
    pMaterial->UnwrapAction = m_pUnwrapAction->currentIndex();
}

void CAssetMaterialPane::AtlasChanged()
{
    CAssets::SMaterial* pMaterial = GetCurrentMaterial();
    if (m_bUpdating || pMaterial == nullptr)
        return;
    SaveUndo("material change");
    pMaterial->Atlas = m_pAtlas->currentIndex();
}

void CAssetMaterialPane::AtlasNameChanged()
{
    CAssets::SMaterial* pMaterial = GetCurrentMaterial();
    if (m_bUpdating || pMaterial == nullptr)
        return;
    SaveUndo("material change");
    pMaterial->AtlasName = m_pAtlasName->text().toUtf8().toStdString();
}

void CAssetMaterialPane::BackMaterialChanged()
{
    CAssets::SMaterial* pMaterial = GetCurrentMaterial();
    if (m_bUpdating || pMaterial == nullptr)
        return;
    SaveUndo("material change");
    const QVariant data = m_pBackMaterial->currentData();
    pMaterial->BackMaterialID = data.isValid() ? data.toInt() : -1;
    if (m_pAssets->m_pTreeModel != nullptr)
        m_pAssets->m_pTreeModel->RefreshMeshReferences(true, true);
}

void CAssetMaterialPane::StartSpinStep(const char* szLabel)
{
    if (m_bUpdating || GetCurrentMaterial() == nullptr)
        return;
    SaveUndo(szLabel);
    m_bSpinning = true;
}

CAssets::SMaterial* CAssetMaterialPane::SpinStepTarget(const char* szLabel)
{
    CAssets::SMaterial* pMaterial = GetCurrentMaterial();
    if (m_bUpdating || pMaterial == nullptr)
        return nullptr;
    if (!m_bSpinning)
        SaveUndo(szLabel);
    return pMaterial;
}

void CAssetMaterialPane::UnwrapScaleStartScroll()
{
    StartSpinStep("unwrap scale change");
}

void CAssetMaterialPane::UnwrapScaleChanged(double)
{
    if (m_bUpdating)
        return;
    if (m_bSpinning)
        UnwrapScaleDone();
}

void CAssetMaterialPane::UnwrapScaleDone()
{
    CAssets::SMaterial* pMaterial = SpinStepTarget("unwrap scale change");
    if (pMaterial == nullptr)
        return;
    pMaterial->UnwrapScale = static_cast<float>(m_pwUnwrapScale->value());
    MarkModel();
    if (m_pAssets->m_pTreeModel != nullptr)
        m_pAssets->m_pTreeModel->m_bRecomputePending = true;
    RequestRedraw();
}

void CAssetMaterialPane::BackSpacingStartScroll()
{
    StartSpinStep("material change");
}

void CAssetMaterialPane::BackSpacingChanged(double)
{
    if (m_bUpdating)
        return;
    if (m_bSpinning)
        BackSpacingDone();
}

void CAssetMaterialPane::BackSpacingDone()
{
    CAssets::SMaterial* pMaterial = SpinStepTarget("material change");
    if (pMaterial == nullptr)
        return;
    pMaterial->BackSpacing = static_cast<float>(m_pBackSpacing->value());
    if (m_pAssets->m_pTreeModel != nullptr)
        m_pAssets->m_pTreeModel->RefreshMeshReferences(true, true);
    RequestRedraw();
}

void CAssetMaterialPane::VariationColorClicked()
{
    auto* pButton = qobject_cast<CColorButton*>(sender());
    if (m_bUpdating || pButton == nullptr || GetCurrentMaterial() == nullptr)
        return;
    m_pOpenColorButton = pButton;
    m_bColorUndoPending = true;
    if (CMiniColorDialog* pDialog = GetSharedMiniColorDialog(); pDialog != nullptr)
        pDialog->Open("Variation Color", pButton->GetColor(), this, SLOT(VariationColorChanged(QColor)),
                      pButton->mapToGlobal(QPoint(0, pButton->height() - 1)));
}

void CAssetMaterialPane::VariationColorChanged(QColor cColor)
{
    CAssets::SMaterial* pMaterial = GetCurrentMaterial();
    if (m_bUpdating || pMaterial == nullptr)
        return;
    auto* pButton = qobject_cast<CColorButton*>(sender());
    if (pButton != m_pVariation1 && pButton != m_pVariation2 && pButton != m_pVariation3)
        pButton = m_pOpenColorButton;
    if (pButton == nullptr)
        return;
    pButton->SetColor(cColor);
    if (m_bColorUndoPending)
    {
        SaveUndo("variation change");
        m_bColorUndoPending = false;
    }
    const float r = static_cast<float>(cColor.redF());
    const float g = static_cast<float>(cColor.greenF());
    const float b = static_cast<float>(cColor.blueF());
    if (pButton == m_pVariation1)
        std::tie(pMaterial->R1, pMaterial->G1, pMaterial->B1) = std::make_tuple(r, g, b);
    else if (pButton == m_pVariation2)
        std::tie(pMaterial->R2, pMaterial->G2, pMaterial->B2) = std::make_tuple(r, g, b);
    else if (pButton == m_pVariation3)
        std::tie(pMaterial->R3, pMaterial->G3, pMaterial->B3) = std::make_tuple(r, g, b);
    RequestRedraw();
}

// ---- Season curve

void CAssetMaterialPane::SlotSeasonCurve()
{
    if (m_bUpdating || GetCurrentMaterial() == nullptr)
        return;
    // The editor's own steps name this pane's container, which no document keeps; the step that Undo can take
    // back is the library's, recorded here before the editor changes anything.
    SaveUndo("season change");
    if (CSplineEditorDialog* pEditor = GetSharedSplineEditorDialog(); pEditor != nullptr)
        pEditor->Open({m_pSeasonProperty}, 2, m_pwSeason->mapToGlobal(QPoint(m_pwSeason->width() - 1, 0)), 1.0f);
}

void CAssetMaterialPane::PropertiesChanged()
{
    CAssets::SMaterial* pMaterial = GetCurrentMaterial();
    if (m_bUpdating || pMaterial == nullptr)
        return;
    const OxaBezierSpline* pCurve = m_pSeasonProperty->FindProfileSpline();
    if (pCurve != nullptr)
        pMaterial->SeasonCurve = *pCurve;
    m_pwSeason->SetProperties({m_pSeasonProperty}, 1, false);
    if (m_pSeasonProperty->IsChanged() && m_pAssets->m_pTreeModel != nullptr)
        m_pAssets->m_pTreeModel->m_bResetBuffers = true;
    if (auto* pMain = dynamic_cast<MainWindow*>(g_pSysApp); pMain != nullptr)
        pMain->RefreshMaterialSetPane();
}

// ---- Sets and thumbnails

void CAssetMaterialPane::MakeGroup()
{
    CAssets::SMaterial* pMaterial = GetCurrentMaterial();
    if (m_bUpdating || pMaterial == nullptr)
        return;
    SaveUndo("add material set");
    ForgetRecords();
    const int32_t nMemberId = pMaterial->ID;
    std::string strName = pMaterial->Name + " Set";
    const int nIndex = m_pAssets->AddMaterial(strName, -1);
    CAssets::SMaterial& sSet = m_pAssets->m_asMaterials[static_cast<size_t>(nIndex)];
    sSet.IsGroup = true;
    sSet.Members.clear();
    sSet.Members.push_back({nMemberId, 1.0f});
    m_pAssets->m_bChanged = true;
    m_pAssets->RebuildIdMaps();
    UpdateGUI();
    UpdateAssetPanes();
    if (auto* pMain = dynamic_cast<MainWindow*>(g_pSysApp); pMain != nullptr)
        pMain->ShowAsset(1, nIndex, true);
    if (m_pAssets->m_pTreeModel != nullptr)
    {
        m_pAssets->m_pTreeModel->RefreshMeshReferences(true, true);
        m_pAssets->m_pTreeModel->RefreshMaterialReferences(true, true);
    }
}

void CAssetMaterialPane::RenderPreviewImage()
{
    CAssets::SMaterial* pMaterial = GetCurrentMaterial();
    // A material without GL textures has nothing to show yet and keeps the thumbnail it has.
    if (pMaterial == nullptr || m_pwPreview->isHidden() || pMaterial->PackedTextures[0] == 0 || !m_pwPreview->isValid())
        return;
    const float fRatio = g_pSysApp != nullptr ? g_pSysApp->GetDevicePixelRatio(true) : 1.0f;
    const int nSide = static_cast<int>(50.0f * fRatio);
    if (nSide <= 0)
        return;
    m_pwPreview->makeCurrent();
    QOpenGLFramebufferObjectFormat format;
    format.setAttachment(QOpenGLFramebufferObject::Depth);
    format.setSamples(0);
    format.setMipmap(false);
    format.setTextureTarget(GL_TEXTURE_2D);
    format.setInternalTextureFormat(GL_RGBA);
    QOpenGLFramebufferObject framebuffer(nSide, nSide, format);
    QImage image(nSide, nSide, QImage::Format_ARGB32);
    framebuffer.bind();
    glPixelStorei(GL_UNPACK_LSB_FIRST, 0);
    glPixelStorei(GL_PACK_ROW_LENGTH, nSide);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glViewport(0, 0, nSide, nSide);
    m_pwPreview->RenderInto(nSide, nSide);
    glFinish();
    glReadPixels(0, 0, nSide, nSide, GL_BGRA, GL_UNSIGNED_BYTE, image.bits());
    glFinish();
    framebuffer.release();
    image = image.mirrored(false, true);
    m_pwPreview->doneCurrent();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG", 100);
    pMaterial->Preview.assign(bytes.begin(), bytes.end());
    ++m_nRenderedPreviews;
    if (auto* pMain = dynamic_cast<MainWindow*>(g_pSysApp); pMain != nullptr)
        pMain->RefreshMaterialSetPane();
}

// ---- Import of image files

bool CAssetMaterialPane::LoadMapFileIfExists(const std::string& strPath, const std::string& strSuffix,
                                             CAssets::SMaterial& sMaterial, int nMap, bool bLoad)
{
    std::string strBase;
    std::string strExtension;
    SplitMapExtension(strPath, strBase, strExtension);
    const std::string strCandidate = strBase + strSuffix + "." + strExtension;
    const bool bExists = QFile::exists(QString::fromUtf8(strCandidate.c_str()));
    if (bLoad && bExists)
    {
        SMaterialMap& sMap = sMaterial.Maps[nMap];
        sMap.TexFilename = strCandidate;
        sMap.ColorX = sMap.ColorY = sMap.ColorZ = 1.0f;
        sMap.TextureDirty = true;
        const QString strLower = QString::fromUtf8(strExtension.c_str()).toLower();
        if (strLower == "exr" || strLower == "hdr")
            sMap.TexToLinear = false;
    }
    return bExists;
}

bool CAssetMaterialPane::DetectOtherMaps(CAssets::SMaterial& sMaterial, bool bLoad)
{
    std::string strBase;
    std::string strExtension;
    SplitMapExtension(sMaterial.Maps[0].TexFilename, strBase, strExtension);
    if (strBase.size() >= 7 && MapBaseEndsWith(strBase, "_Color"))
        strBase.erase(strBase.size() - 6);
    if (strBase.size() >= 8 && MapBaseEndsWith(strBase, "_Albedo"))
        strBase.erase(strBase.size() - 7);
    const std::string strSibling = strBase + "." + strExtension;
    bool bAny = false;
    for (const SMaterialSibling& sibling : c_asMaterialSiblings)
        bAny = LoadMapFileIfExists(strSibling, sibling.m_szSuffix, sMaterial, sibling.m_nMap, bLoad) || bAny;
    if (!bLoad)
    {
        bAny = LoadMapFileIfExists(strSibling, "_Roughness", sMaterial, 3, false) || bAny;
        bAny = LoadMapFileIfExists(strSibling, "_Gloss", sMaterial, 3, false) || bAny;
        return bAny;
    }
    SMaterialMap& sGloss = sMaterial.Maps[3];
    if (LoadMapFileIfExists(strSibling, "_Roughness", sMaterial, 3, true))
    {
        sGloss.TexInvert = true;
        sGloss.TextureDirty = true;
        bAny = true;
    }
    if (LoadMapFileIfExists(strSibling, "_Gloss", sMaterial, 3, true))
    {
        sGloss.TexInvert = false;
        sGloss.TextureDirty = true;
        bAny = true;
    }
    for (int nMap : {3, 7})
        if (!sMaterial.Maps[nMap].TexFilename.empty())
        {
            sMaterial.Maps[nMap].ColorX = 1.0f;
            sMaterial.Maps[nMap].ColorY = 0.0f;
            sMaterial.Maps[nMap].ColorZ = 0.0f;
        }
    return bAny;
}

void CAssetMaterialPane::OfferOtherMaps(CAssets::SMaterial& sMaterial)
{
    int nPreference = OtherMapsPreferenceOverride();
    if (nPreference < 0)
    {
        auto* pMain = dynamic_cast<MainWindow*>(g_pSysApp);
        nPreference = pMain != nullptr ? pMain->GetMaterialLoadOtherMaps() : 0;
    }
    if (nPreference == 2)
        DetectOtherMaps(sMaterial, true);
    else if (nPreference == 0 && DetectOtherMaps(sMaterial, false))
    {
        const bool bYes = OtherMapsQuestionHook() ? OtherMapsQuestionHook()()
                                                   : AskYes("Files for other maps were detected.\n\nLoad those as well?");
        if (bYes)
            DetectOtherMaps(sMaterial, true);
    }
}

void CAssetMaterialPane::AddSpecial()
{
    m_pwAddSpecial->setDown(false);
    if (m_pAssets == nullptr)
        return;
    const QStringList listFiles = ChooseFiles(this, "Open Map", c_szMaterialImageFilter, QString(), true);
    int32_t nLastId = -1;
    for (const QString& strFile : listFiles)
    {
        std::string strSource = strFile.toUtf8().toStdString();
        RemoveLastPart(strSource, "_Color");
        RemoveLastPart(strSource, "_Albedo");
        if (strSource.empty())
            continue;
        SaveUndo("add material");
        ForgetRecords();
        const size_t nSlash = strSource.find_last_of("/\\");
        std::string strName = nSlash == std::string::npos ? strSource : strSource.substr(nSlash + 1);
        const size_t nDot = strName.find_last_of('.');
        if (nDot != std::string::npos)
            strName.erase(nDot);
        const int nIndex = m_pAssets->AddMaterial(strName, -1);
        CAssets::SMaterial& sMaterial = m_pAssets->m_asMaterials[static_cast<size_t>(nIndex)];
        nLastId = sMaterial.ID;
        LoadMapFileIfExists(strFile.toUtf8().toStdString(), std::string(), sMaterial, 0, true);
        OfferOtherMaps(sMaterial);
    }
    if (nLastId == -1)
        return;
    m_pAssets->m_bChanged = true;
    m_pAssets->RebuildIdMaps();
    UpdateGUI();
    show();
    raise();
    if (m_pAssets->m_pTreeModel != nullptr)
    {
        m_pAssets->m_pTreeModel->RefreshMeshReferences(true, true);
        m_pAssets->m_pTreeModel->RefreshMaterialReferences(true, true);
    }
    if (auto* pMain = dynamic_cast<MainWindow*>(g_pSysApp); pMain != nullptr)
        pMain->ShowAsset(1, nLastId, false);
    else
        SelectMaterial(nLastId);
    UpdateAssetPanes();
}

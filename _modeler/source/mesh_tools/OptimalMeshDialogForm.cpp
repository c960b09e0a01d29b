// The cut-out editor's form: tool bar in a wrapping flow layout, the three panes of the splitter and the bottom row,
// with the connections of every control.
#include "mesh_tools/AutoGenerationDialog.h"
#include "mesh_tools/OpenGLPreview.h"
#include "mesh_tools/OptimalMeshDialog.h"
#include "mesh_tools/OptimalMeshWidget.h"
#include "property_pane/MiniColorDialog.h"
#include "property_pane/Sliders.h"
#include "property_pane/SmallInputWidgets.h"
#include "widgets/ColorButton.h"
#include "widgets/FlowLayout.h"
#include "widgets/MenuButton.h"
#include "widgets/SvgIconEngine.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{
    // Read once in the constructor and written by UpdateToolbar; both must use the same key or the
    // choice is lost between sessions.
    constexpr const char* c_szCompressedKey = "preferences/m_bCompressedCutoutToolbar";

    // A template because the tool bar mixes plain tool buttons with CMenuButton, and both need the
    // same name, icon and label handling. The button is owned by pParent, while pLayout only
    // places it.
    template <class TButton>
    TButton* MakeToolButton(QWidget* pParent, QLayout* pLayout, const char* szName, const char* szToolTip,
                            const char* szLabel, const char* szIcon, const QColor& color, bool bCheckable)
    {
        auto* pButton = new TButton(pParent);
        pButton->setObjectName(QString::fromLatin1(szName));
        pButton->setToolTip(QString::fromUtf8(szToolTip));
        // The label is kept as a property instead of being set as text, since UpdateToolbar
        // decides whether it shows and must be able to restore it after clearing the text.
        pButton->setProperty("toolLabel", QString::fromUtf8(szLabel));
        pButton->setIcon(MakeSvgIcon(QString::fromLatin1(szIcon), color));
        pButton->setCheckable(bCheckable);
        pLayout->addWidget(pButton);
        return pButton;
    }

    QToolButton* MakeTool(QWidget* pParent, QLayout* pLayout, const char* szName, const char* szToolTip,
                          const char* szLabel, const char* szIcon, const QColor& color, bool bCheckable)
    {
        QToolButton* pButton =
            MakeToolButton<QToolButton>(pParent, pLayout, szName, szToolTip, szLabel, szIcon, color, bCheckable);
        // With an empty text the button shrinks to its icon, so this one style serves both the
        // labelled and the icon-only tool bar.
        pButton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        pButton->setAutoRaise(true);
        return pButton;
    }

    CClickSlider* MakeSlider(QWidget* pParent, const char* szName, int nDefault)
    {
        auto* pSlider = new CClickSlider(Qt::Horizontal, pParent);
        pSlider->setObjectName(QString::fromLatin1(szName));
        // The range has to be set before the value: a Qt slider starts at 0 to 99 and clamps, so a
        // default of 3000 set first would end up as 99.
        pSlider->setRange(0, 10000);
        // One page step is 100 of 10000, a hundredth of the slider's travel.
        pSlider->setPageStep(100);
        pSlider->setValue(nDefault);
        pSlider->setMinimumWidth(40);
        return pSlider;
    }

    // The label is returned for callers that keep it, as the brush rows do; the others drop the
    // pointer. It is created without a parent and gets one from the layout, either here or when a
    // still parentless layout is added to another.
    QLabel* AddRow(QFormLayout* pLayout, const char* szLabel, QWidget* pField)
    {
        auto* pLabel = new QLabel(QString::fromUtf8(szLabel));
        pLayout->addRow(pLabel, pField);
        return pLabel;
    }

    // Combos as narrow as a short entry, so that the side panes fit their starting widths.
    void MakeNarrow(QComboBox* pCombo)
    {
        // The width hint then comes from the minimum contents length of 6 characters and not from
        // the longest entry, so a long material name cannot widen the pane.
        pCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        pCombo->setMinimumContentsLength(6);
    }

    // A row whose label and field do not fit the pane's width puts its field below the label, so that the side
    // panes can start 200 pixels wide whatever the font.
    QFormLayout* MakeFormLayout(QWidget* pParent)
    {
        // A null parent is allowed: the layout then stays free to be nested in another one with
        // addLayout.
        auto* pLayout = new QFormLayout(pParent);
        pLayout->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
        pLayout->setRowWrapPolicy(QFormLayout::WrapLongRows);
        return pLayout;
    }
} // namespace

COptimalMeshDialog::COptimalMeshDialog(QWidget* pParent) : CClickAwayDialog(pParent)
{
    // The order matters: ConnectForm dereferences the controls made here as well as the buttons of
    // m_pAutoGeneration, so both must exist before it runs.
    BuildForm();
    m_pColorDialog = new CMiniColorDialog(this);
    m_pAutoGeneration = new CAutoGenerationDialog(this);
    ConnectForm();
    // Shown modally it closes through Done only; the flag matters only if it is ever shown on its own.
    m_bCloseOnDeactivate = false;

    // Called by hand because the brush sliders got their defaults in BuildForm, before any
    // connection existed, so no signal has reported those values yet.
    BrushChanged();

    m_pwThumbWheel->PutToRest();
    m_pwThumbWheel->SetPixelsPerStep(2);

    // A click and not setChecked, because only a click emits clicked, which is what leads to
    // ModeChange. It therefore has to follow ConnectForm.
    m_pAddPoints->click();
    // The dialog filters itself, so eventFilter sees the dialog's own events before their normal
    // handling.
    installEventFilter(this);
    // Tab and Space would otherwise move focus or press buttons inside the view before the dialog sees them.
    m_pwPreview->installEventFilter(this);

    // Without a stored value the member keeps its initial false, which means icons only.
    QSettings settings;
    if (settings.contains(c_szCompressedKey))
        m_bCompressedCutoutToolbar = settings.value(c_szCompressedKey).toBool();
    // Needed even when nothing was stored, as it gives the collapse button its matching icon. It
    // also writes the setting back, so the key exists after the first dialog has been made.
    UpdateToolbar();
    m_pDone->setFocus();
}

// Only creates and arranges controls; signals are connected later, so setting start values here
// triggers no slot of the dialog. Qt's parent chain owns every widget, and the members are plain
// pointers that must not be deleted. Object names repeat the member names as strings, so renaming
// a member means changing its string too.
void COptimalMeshDialog::BuildForm()
{
    setObjectName(QStringLiteral("OptimalMeshDialog"));
    setWindowTitle(QStringLiteral("Edit Mesh"));
    resize(1212, 766);
    // An explicit minimum height replaces the one the layout would impose, so the window can be
    // made lower than its contents ask for; the minimum width still follows the layout.
    setMinimumHeight(300);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(4, 4, 4, 4);

    // Tool bar: four titled groups and the collapse button, wrapping onto further rows when narrow.
    auto* pRibbon = new QWidget(this);
    pRibbon->setObjectName(QStringLiteral("Ribbon"));
    auto* pFlow = new CFlowLayout(pRibbon, 0);
    // The flow layout receives whole groups, so wrapping moves a titled group to the next row and
    // never splits one. Callers fetch the inner row again with layout() on the returned group.
    auto makeGroup = [&](const char* szTitle) {
        auto* pGroup = new QGroupBox(QString::fromUtf8(szTitle), pRibbon);
        auto* pGroupLayout = new QHBoxLayout(pGroup);
        pGroupLayout->setContentsMargins(2, 2, 2, 2);
        pGroupLayout->setSpacing(1);
        pFlow->addWidget(pGroup);
        return pGroup;
    };
    const QColor red("#d76151");
    const QColor cyan("#2bcabd");
    const QColor green("#35c541");
    const QColor orange("#cc6c0d");
    const QColor pink("#ff7f7f");
    const QColor defaultColor(Qt::transparent);

    QGroupBox* pPoints = makeGroup("Points");
    // The last argument separates tools, which stay pressed, from commands such as Reset, which do
    // not. No button group ties the tools together, so Qt does not release one when another is
    // pressed; their clicks go to ModeChange.
    m_pAddPoints = MakeTool(pPoints, pPoints->layout(), "m_pAddPoints", "Add/Edit points", "Add", "plus-circle", red, true);
    m_pSelectMove =
        MakeTool(pPoints, pPoints->layout(), "m_pSelectMove", "Select points", "Select", "selection", red, true);
    m_pRemovePoints =
        MakeTool(pPoints, pPoints->layout(), "m_pRemovePoints", "Remove points", "Remove", "eraser", red, true);
    m_pResetPoints = MakeTool(pPoints, pPoints->layout(), "m_pResetPoints", "Reset/Clear points", "Reset",
                              "clock-counter-clockwise", red, false);
    // Checkable but not a tool: it is an option that FormValues reads as m_bMirror, and its click
    // goes to Other instead of ModeChange.
    m_pMirror = MakeTool(pPoints, pPoints->layout(), "m_pMirror", "Enable/disable mirror points", "Mirror",
                         "star-half", red, true);
    // Made with the template directly because MakeTool creates plain tool buttons only; the
    // text-under-icon style and auto-raise are therefore not set here.
    m_pAutoPoints = MakeToolButton<CMenuButton>(pPoints, pPoints->layout(), "m_pAutoPoints",
                                                "Auto-generate points options", "Generate", "polygon", red, false);

    QGroupBox* pStraighten = makeGroup("Straighten");
    m_pStraighten = MakeTool(pStraighten, pStraighten->layout(), "m_pStraighten", "Edit straighten", "Edit",
                             "line-segments", cyan, true);
    m_pStraightenStraighten = MakeTool(pStraighten, pStraighten->layout(), "m_pStraightenStraighten",
                                       "Make straighten curve linear", "Linear", "line-segment", cyan, false);
    m_pResetStraighten = MakeTool(pStraighten, pStraighten->layout(), "m_pResetStraighten", "Reset straighten",
                                  "Reset", "clock-counter-clockwise", cyan, false);

    QGroupBox* pAnchors = makeGroup("Anchors");
    m_pAddAnchors =
        MakeTool(pAnchors, pAnchors->layout(), "m_pAddAnchors", "Add/Edit anchors", "Add", "plus-circle", green, true);
    m_pRemoveAnchors =
        MakeTool(pAnchors, pAnchors->layout(), "m_pRemoveAnchors", "Remove anchors", "Remove", "eraser", green, true);
    m_pResetAnchors = MakeTool(pAnchors, pAnchors->layout(), "m_pResetAnchors", "Reset/Clear anchors", "Reset",
                               "clock-counter-clockwise", green, false);

    QGroupBox* pPaint = makeGroup("Paint");
    m_pAddMask = MakeTool(pPaint, pPaint->layout(), "m_pAddMask", "Paint polygon mask", "Mask",
                          "paint-brush-household", orange, true);
    m_pPaint =
        MakeTool(pPaint, pPaint->layout(), "m_pPaint", "Paint vertex color", "Color", "paint-brush", defaultColor, true);
    // Checkable because it is also a tool: its click runs ModeChange as well as LayerChoice. Its
    // text can hold a section name, which UpdateToolbar leaves alone.
    m_pLayer = MakeToolButton<CMenuButton>(pPaint, pPaint->layout(), "m_pLayer", "Paint mesh section", "Section",
                                           "paint-brush-household", pink, true);
    m_pResetColor = MakeToolButton<CMenuButton>(pPaint, pPaint->layout(), "m_pResetColor", "Clear/Fill options",
                                                "Clear/Fill", "paint-bucket", defaultColor, false);

    // The collapse button gets a holder of its own so that it wraps like a group but has no frame
    // or title. Its label is empty, and UpdateToolbar changes only its icon.
    auto* pCompressHolder = new QWidget(pRibbon);
    auto* pCompressLayout = new QHBoxLayout(pCompressHolder);
    pCompressLayout->setContentsMargins(0, 0, 0, 0);
    m_pCompressButton = MakeTool(pCompressHolder, pCompressLayout, "m_pCompressButton", "Collapse/Expand toolbar", "",
                                 "arrows-out-simple", defaultColor, false);
    pFlow->addWidget(pCompressHolder);
    pLayout->addWidget(pRibbon);

    // Widgets created with the splitter as parent become its panes in order of creation. Left,
    // centre and right must therefore be created in that order, which the sizes set further down
    // rely on.
    m_pSplitter = new QSplitter(Qt::Horizontal, this);
    m_pSplitter->setObjectName(QStringLiteral("m_pSplitter"));
    // A pane can be dragged no narrower than its minimum width, so none can vanish by accident.
    m_pSplitter->setChildrenCollapsible(false);
    pLayout->addWidget(m_pSplitter, 1);

    // Left pane.
    auto* pLeft = new QWidget(m_pSplitter);
    auto* pLeftLayout = new QVBoxLayout(pLeft);
    pLeftLayout->setContentsMargins(0, 0, 0, 0);

    auto* pMeshGroup = new QGroupBox(QStringLiteral("Mesh options"), pLeft);
    QFormLayout* pMeshLayout = MakeFormLayout(pMeshGroup);
    auto* pAngle = new QWidget(pMeshGroup);
    auto* pAngleLayout = new QHBoxLayout(pAngle);
    pAngleLayout->setContentsMargins(0, 0, 0, 0);
    m_pwThumbWheel = new CThumbWheel(pAngle);
    m_pwThumbWheel->setObjectName(QStringLiteral("m_pwThumbWheel"));
    m_pwThumbWheel->setMinimumSize(40, 16);
    m_pResetRotate = new QToolButton(pAngle);
    m_pResetRotate->setObjectName(QStringLiteral("m_pResetRotate"));
    m_pResetRotate->setIcon(MakeSvgIcon(QStringLiteral("clock-counter-clockwise")));
    m_pResetRotate->setAutoRaise(true);
    // The stretch gives the wheel all the spare width, while the reset button keeps its natural
    // size.
    pAngleLayout->addWidget(m_pwThumbWheel, 1);
    pAngleLayout->addWidget(m_pResetRotate);
    AddRow(pMeshLayout, "Angle", pAngle);
    m_pTesselationStyle = new CNoWheelComboBox(pMeshGroup);
    m_pTesselationStyle->setObjectName(QStringLiteral("m_pTesselationStyle"));
    // The position is the value: FormValues passes the current index on as m_nTessellationStyle,
    // so Triangular is 0, Split 1 and Grid 2. Inserting or reordering entries changes what a build
    // receives.
    m_pTesselationStyle->addItems({"Triangular", "Split", "Grid"});
    MakeNarrow(m_pTesselationStyle);
    AddRow(pMeshLayout, "Tessellation", m_pTesselationStyle);
    m_pTessellation = MakeSlider(pMeshGroup, "m_pTessellation", 0);
    AddRow(pMeshLayout, "Tess. amount", m_pTessellation);
    m_pTessellationEdge = MakeSlider(pMeshGroup, "m_pTessellationEdge", 0);
    AddRow(pMeshLayout, "Refine edges", m_pTessellationEdge);
    m_pSnapThreshold = MakeSlider(pMeshGroup, "m_pSnapThreshold", 0);
    AddRow(pMeshLayout, "Snap threshold", m_pSnapThreshold);
    m_pwDoubleSided = new QCheckBox(pMeshGroup);
    m_pwDoubleSided->setObjectName(QStringLiteral("m_pwDoubleSided"));
    AddRow(pMeshLayout, "Double-sided", m_pwDoubleSided);
    pLeftLayout->addWidget(pMeshGroup);

    auto* pBrushGroup = new QGroupBox(QStringLiteral("Brush"), pLeft);
    QFormLayout* pBrushLayout = MakeFormLayout(pBrushGroup);
    auto* pBrushButtons = new QWidget(pBrushGroup);
    auto* pBrushButtonsLayout = new QHBoxLayout(pBrushButtons);
    pBrushButtonsLayout->setContentsMargins(0, 0, 0, 0);
    m_pMark = new QPushButton(QStringLiteral("Mark"), pBrushButtons);
    m_pMark->setObjectName(QStringLiteral("m_pMark"));
    m_pMark->setCheckable(true);
    // One button has to start checked: an exclusive group keeps a checked button from being
    // clicked off, but it does not choose the first one.
    m_pMark->setChecked(true);
    m_pErase = new QPushButton(QStringLiteral("Erase"), pBrushButtons);
    m_pErase->setObjectName(QStringLiteral("m_pErase"));
    m_pErase->setCheckable(true);
    auto* pMarkGroup = new QButtonGroup(pBrushButtons);
    pMarkGroup->setExclusive(true);
    pMarkGroup->addButton(m_pMark);
    pMarkGroup->addButton(m_pErase);
    m_pPaintColor = new CColorButton(QColor(255, 0, 0), pBrushButtons);
    m_pPaintColor->setObjectName(QStringLiteral("m_pPaintColor"));
    m_pPaintColor->setText(QStringLiteral("Color"));
    m_pPaintColor->setToolTip(QStringLiteral("The color to paint"));
    // The three buttons share what is left of the pane's width.
    for (QPushButton* pButton : {m_pMark, m_pErase, static_cast<QPushButton*>(m_pPaintColor)})
        pButton->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    pBrushButtonsLayout->addWidget(m_pMark);
    pBrushButtonsLayout->addWidget(m_pErase);
    pBrushButtonsLayout->addWidget(m_pPaintColor);
    // The empty label text keeps the buttons in the field column, in line with the fields below;
    // the overload without a label would span both columns.
    pBrushLayout->addRow(QString(), pBrushButtons);
    m_pPaintSizeType = new CNoWheelComboBox(pBrushGroup);
    m_pPaintSizeType->setObjectName(QStringLiteral("m_pPaintSizeType"));
    m_pPaintSizeType->addItems({"Absolute", "Screen"});
    MakeNarrow(m_pPaintSizeType);
    m_pPaintSizeTypeLabel = AddRow(pBrushLayout, "Size type", m_pPaintSizeType);
    // The defaults are shares of the 0 to 10000 range: 3000 puts the size at 30 percent, and 2000
    // puts the falloff below at 20 percent.
    m_pPaintSize = MakeSlider(pBrushGroup, "m_pPaintSize", 3000);
    m_pPaintSizeLabel = AddRow(pBrushLayout, "Size", m_pPaintSize);
    m_pPaintFalloff = MakeSlider(pBrushGroup, "m_pPaintFalloff", 2000);
    m_pPaintFalloffLabel = AddRow(pBrushLayout, "Falloff", m_pPaintFalloff);
    // The check box and its slider share one form row, so they need a holder that can be passed as
    // a single field.
    auto* pThreshold = new QWidget(pBrushGroup);
    auto* pThresholdLayout = new QHBoxLayout(pThreshold);
    pThresholdLayout->setContentsMargins(0, 0, 0, 0);
    m_pUsePaintThreshold = new QCheckBox(pThreshold);
    m_pUsePaintThreshold->setObjectName(QStringLiteral("m_pUsePaintThreshold"));
    m_pPaintThreshold = MakeSlider(pThreshold, "m_pPaintThreshold", 0);
    pThresholdLayout->addWidget(m_pUsePaintThreshold);
    pThresholdLayout->addWidget(m_pPaintThreshold);
    m_pPaintThresholdLabel = AddRow(pBrushLayout, "Opacity margin", pThreshold);
    pLeftLayout->addWidget(pBrushGroup);

    auto* pMaterialGroup = new QGroupBox(QStringLiteral("Material"), pLeft);
    auto* pMaterialLayout = new QVBoxLayout(pMaterialGroup);
    // Left empty here. Whoever fills it must store each material's index in the library as the
    // entry's data, because CurrentMaterial reads that and not the row number.
    m_pMaterial = new CNoWheelComboBox(pMaterialGroup);
    m_pMaterial->setObjectName(QStringLiteral("m_pMaterial"));
    m_pMaterial->setMaxVisibleItems(100);
    pMaterialLayout->addWidget(m_pMaterial);
    // Without a parent, since the group already has pMaterialLayout as its layout; addLayout below
    // attaches this one and gives its labels their parent.
    QFormLayout* pOptions = MakeFormLayout(nullptr);
    m_pUVWarnings = new CNoWheelComboBox(pMaterialGroup);
    m_pUVWarnings->setObjectName(QStringLiteral("m_pUVWarnings"));
    // As with the tessellation style, the index goes into the form values, so Off must stay 0 and
    // Always 3.
    m_pUVWarnings->addItems({"Off", "Low", "High", "Always"});
    MakeNarrow(m_pUVWarnings);
    MakeNarrow(m_pMaterial);
    AddRow(pOptions, "UV warnings", m_pUVWarnings);
    auto makeCheck = [&](const char* szName, const char* szLabel, bool bChecked) {
        auto* pBox = new QCheckBox(pMaterialGroup);
        pBox->setObjectName(QString::fromLatin1(szName));
        pBox->setChecked(bChecked);
        AddRow(pOptions, szLabel, pBox);
        return pBox;
    };
    // These starting checks agree with ResetView, which turns colour and opacity on and height
    // off; change both together, or the boxes and the view disagree.
    m_pShowAllMeshes = makeCheck("m_pShowAllMeshes", "Show all meshes", false);
    m_pShowColor = makeCheck("m_pShowColor", "Show color", true);
    m_pShowOpacity = makeCheck("m_pShowOpacity", "Show opacity", true);
    m_pShowHeight = makeCheck("m_pShowHeight", "Show height", false);
    pMaterialLayout->addLayout(pOptions);
    pLeftLayout->addWidget(pMaterialGroup);
    pLeftLayout->addStretch();

    // Centre pane.
    m_pwPreview = new COptimalMeshWidget(m_pSplitter);
    m_pwPreview->setObjectName(QStringLiteral("m_pwPreview"));
    // The tiny minimum lets the view give way first when the splitter or the window is narrowed.
    m_pwPreview->setMinimumSize(10, 10);
    m_pwPreview->setToolTip(QString());

    // Right pane: one group per level.
    auto* pRight = new QWidget(m_pSplitter);
    auto* pRightLayout = new QVBoxLayout(pRight);
    pRightLayout->setContentsMargins(0, 0, 0, 0);
    // The titles are what the user reads, while aszLevel builds the object names. The texts are
    // equal now, but only the titles can be changed without breaking names such as m_pLoadHigh.
    const char* aszTitles[3] = {"High", "Med", "Low"};
    const char* aszLevel[3] = {"High", "Med", "Low"};
    // The arrays hold the addresses of the members, so one loop can create the controls and store
    // them. All of them must list the levels in the same order: for i = 1 the loop fills
    // m_pLoadMed, m_pSaveMed, m_pwMeshPreviewMed and m_pLabelMed.
    QToolButton** appLoad[3] = {&m_pLoadHigh, &m_pLoadMed, &m_pLoadLow};
    QToolButton** appSave[3] = {&m_pSaveHigh, &m_pSaveMed, &m_pSaveLow};
    COpenGLPreview** appPreviews[3] = {&m_pwMeshPreviewHigh, &m_pwMeshPreviewMed, &m_pwMeshPreviewLow};
    QLabel** appLabels[3] = {&m_pLabelHigh, &m_pLabelMed, &m_pLabelLow};
    for (int i = 0; i < 3; ++i)
    {
        auto* pGroup = new QGroupBox(QString::fromLatin1(aszTitles[i]), pRight);
        auto* pGroupLayout = new QHBoxLayout(pGroup);
        pGroupLayout->setContentsMargins(4, 4, 4, 4);
        auto* pButtons = new QVBoxLayout;
        pButtons->addStretch();
        auto* pLoad = new QToolButton(pGroup);
        pLoad->setObjectName(QStringLiteral("m_pLoad") + QString::fromLatin1(aszLevel[i]));
        pLoad->setIcon(MakeSvgIcon(QStringLiteral("arrow-left")));
        auto* pSave = new QToolButton(pGroup);
        pSave->setObjectName(QStringLiteral("m_pSave") + QString::fromLatin1(aszLevel[i]));
        pSave->setIcon(MakeSvgIcon(QStringLiteral("arrow-right")));
        pButtons->addWidget(pLoad);
        pButtons->addWidget(pSave);
        pButtons->addStretch();
        pGroupLayout->addLayout(pButtons);
        auto* pPreviewColumn = new QVBoxLayout;
        auto* pPreview = new COpenGLPreview(pGroup);
        pPreview->setObjectName(QStringLiteral("m_pwMeshPreview") + QString::fromLatin1(aszLevel[i]));
        pPreview->setMinimumWidth(100);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // Makes the layout ask the preview for a height that suits its width instead of using a
        // fixed hint.
        policy.setHeightForWidth(true);
        pPreview->setSizePolicy(policy);
        // The loop index doubles as the level number: 0 is High, 1 is Med and 2 is Low.
        pPreview->m_nLod = i;
        auto* pLabel = new QLabel(QStringLiteral("v:  f:"), pGroup);
        pLabel->setObjectName(QStringLiteral("m_pLabel") + QString::fromLatin1(aszLevel[i]));
        pLabel->setAlignment(Qt::AlignCenter);
        pPreviewColumn->addWidget(pPreview, 1);
        pPreviewColumn->addWidget(pLabel);
        pGroupLayout->addLayout(pPreviewColumn, 1);
        *appLoad[i] = pLoad;
        *appSave[i] = pSave;
        *appPreviews[i] = pPreview;
        *appLabels[i] = pLabel;
        // Equal stretch shares the pane's height evenly among the three levels.
        pRightLayout->addWidget(pGroup, 1);
    }
    // The numbers act as weights: the splitter scales them to its real width, so the panes aim at
    // 20, 60 and 20 percent as far as their minimum widths allow.
    m_pSplitter->setSizes({200, 600, 200});

    // Bottom row.
    auto* pBottom = new QHBoxLayout;
    // Placeholder text until the first UpdateMesh replaces both the text and the style sheet.
    m_pMainLabel = new QLabel(QStringLiteral("v:  f:"), this);
    m_pMainLabel->setObjectName(QStringLiteral("m_pMainLabel"));
    m_pMainLabel->setWordWrap(false);
    m_pCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_pCancel->setObjectName(QStringLiteral("m_pCancel"));
    // Push buttons in a dialog are auto-default and would take the Enter key while focused; with
    // this off, Enter on a focused Cancel still goes to Done.
    m_pCancel->setAutoDefault(false);
    m_pDone = new QPushButton(QStringLiteral("Done"), this);
    m_pDone->setObjectName(QStringLiteral("m_pDone"));
    m_pDone->setDefault(true);
    pBottom->addWidget(m_pMainLabel);
    pBottom->addStretch();
    pBottom->addWidget(m_pCancel);
    pBottom->addWidget(m_pDone);
    pLayout->addLayout(pBottom);
}

// The connections are made by name and checked only at run time: a misspelt or changed slot still
// compiles, and connect merely prints a warning. Slot names must match their declarations letter
// by letter, StraghtenReset included. Controls connected through clicked stay silent when code
// sets them, whereas valueChanged, currentIndexChanged and stateChanged also fire on changes made
// by code.
void COptimalMeshDialog::ConnectForm()
{
    for (QToolButton* pButton : {m_pAddPoints, m_pSelectMove, m_pRemovePoints, m_pStraighten, m_pAddAnchors,
                                 m_pRemoveAnchors, m_pAddMask, m_pPaint})
        connect(pButton, SIGNAL(clicked()), this, SLOT(ModeChange()));
    // Slots run in the order they were connected, so the tool is switched before LayerChoice runs.
    connect(m_pLayer, SIGNAL(clicked()), this, SLOT(ModeChange()));
    connect(m_pLayer, SIGNAL(clicked()), this, SLOT(LayerChoice()));
    connect(m_pResetPoints, SIGNAL(clicked()), this, SLOT(ResetPoints()));
    connect(m_pMirror, SIGNAL(clicked()), this, SLOT(Other()));
    connect(m_pAutoPoints, SIGNAL(clicked()), this, SLOT(AutoGeneration()));
    connect(m_pStraightenStraighten, SIGNAL(clicked()), this, SLOT(StraightenLinear()));
    connect(m_pResetStraighten, SIGNAL(clicked()), this, SLOT(StraghtenReset()));
    connect(m_pResetAnchors, SIGNAL(clicked()), this, SLOT(ResetAnchors()));
    connect(m_pResetColor, SIGNAL(clicked()), this, SLOT(ResetColor()));
    connect(m_pCompressButton, SIGNAL(clicked()), this, SLOT(Compress()));

    connect(m_pwThumbWheel, SIGNAL(SignalValueChanged(int)), this, SLOT(AngleChanged(int)));
    connect(m_pResetRotate, SIGNAL(clicked()), this, SLOT(ResetRotate()));
    for (CClickSlider* pSlider : {m_pTessellation, m_pTessellationEdge, m_pSnapThreshold})
        connect(pSlider, SIGNAL(valueChanged(int)), this, SLOT(IntChanged(int)));
    connect(m_pTesselationStyle, SIGNAL(currentIndexChanged(int)), this, SLOT(IntChanged(int)));
    connect(m_pUVWarnings, SIGNAL(currentIndexChanged(int)), this, SLOT(IntChanged(int)));
    // The state arrives as an int, 0 for unchecked and 2 for checked, which is why the box can
    // share IntChanged with the sliders.
    connect(m_pwDoubleSided, SIGNAL(stateChanged(int)), this, SLOT(IntChanged(int)));

    connect(m_pMark, SIGNAL(clicked()), this, SLOT(MaskChange()));
    connect(m_pErase, SIGNAL(clicked()), this, SLOT(MaskChange()));
    connect(m_pPaintColor, SIGNAL(clicked()), this, SLOT(ColorClicked()));
    connect(m_pPaintSizeType, SIGNAL(currentIndexChanged(int)), this, SLOT(BrushChanged(int)));
    connect(m_pPaintSize, SIGNAL(valueChanged(int)), this, SLOT(BrushChanged(int)));
    connect(m_pPaintFalloff, SIGNAL(valueChanged(int)), this, SLOT(BrushChanged(int)));
    // The name has two overloads: the check box uses the one without an argument, and the slider
    // below passes its value to the other.
    connect(m_pUsePaintThreshold, SIGNAL(clicked()), this, SLOT(OpacityThresholdChanged()));
    connect(m_pPaintThreshold, SIGNAL(valueChanged(int)), this, SLOT(OpacityThresholdChanged(int)));

    // Also fires while the combo is being filled, because the first entry added to an empty combo
    // becomes the current one. Code that fills it must expect MaterialChanged or block the
    // signals.
    connect(m_pMaterial, SIGNAL(currentIndexChanged(int)), this, SLOT(MaterialChanged(int)));
    connect(m_pShowAllMeshes, SIGNAL(clicked()), this, SLOT(Other()));
    for (QCheckBox* pBox : {m_pShowColor, m_pShowOpacity, m_pShowHeight})
        connect(pBox, SIGNAL(clicked()), this, SLOT(ColorTypeChanged()));

    // The slot of the same name calls MaterialChanged without an index, so a moved handle is
    // handled like a material change.
    connect(m_pwPreview, SIGNAL(CenterMoved()), this, SLOT(CenterMoved()));
    connect(m_pwPreview, SIGNAL(PivotMoved()), this, SLOT(Other()));

    // The connection passes no level, so only the sender tells the three buttons apart; the save
    // buttons below work the same way.
    for (QToolButton* pButton : {m_pLoadHigh, m_pLoadMed, m_pLoadLow})
        connect(pButton, SIGNAL(clicked()), this, SLOT(LoadButton()));
    for (QToolButton* pButton : {m_pSaveHigh, m_pSaveMed, m_pSaveLow})
        connect(pButton, SIGNAL(clicked()), this, SLOT(SaveButton()));
    // Both buttons end in the same slot, and here too only the sender distinguishes them.
    connect(m_pCancel, SIGNAL(clicked()), this, SLOT(Done()));
    connect(m_pDone, SIGNAL(clicked()), this, SLOT(Done()));

    // These buttons belong to the generation dialog, but the work is done here. All three slots
    // lead to GeneratePoints and differ only in its flags: slices, slices with a centre line, and
    // adaptive.
    connect(m_pAutoGeneration->m_pGenerateSlices, SIGNAL(clicked()), this, SLOT(GenerateSlices()));
    connect(m_pAutoGeneration->m_pGenerateSlicesLR, SIGNAL(clicked()), this, SLOT(GenerateSlicesCenter()));
    connect(m_pAutoGeneration->m_pGenerateAdaptive, SIGNAL(clicked()), this, SLOT(GenerateAdaptive()));
}

// Applies m_bCompressedCutoutToolbar to the buttons and stores it, so call it after every change
// of that flag. The list type is spelled out because the pointers have different classes and no
// common type could be deduced. A new tool button must be added to the list, or its label never
// appears.
void COptimalMeshDialog::UpdateToolbar()
{
    for (QAbstractButton* pButton :
         std::initializer_list<QAbstractButton*>{m_pAddPoints, m_pSelectMove, m_pRemovePoints, m_pResetPoints,
                                                 m_pMirror, m_pAutoPoints, m_pStraighten, m_pStraightenStraighten,
                                                 m_pResetStraighten, m_pAddAnchors, m_pRemoveAnchors, m_pResetAnchors,
                                                 m_pAddMask, m_pPaint, m_pLayer, m_pResetColor})
    {
        // A chosen section keeps its name on the button whatever the label setting.
        if (pButton == m_pLayer && m_pLayer->text().startsWith(QStringLiteral("Section ")))
            continue;
        // With the flag set, m_pAddPoints gets "Add" from its property; otherwise the null string
        // leaves only the icon.
        pButton->setText(m_bCompressedCutoutToolbar ? pButton->property("toolLabel").toString() : QString());
    }
    // The icon shows what the next click does: arrows pointing inwards while labels are shown,
    // outwards while they are hidden.
    m_pCompressButton->setIcon(MakeSvgIcon(
        m_bCompressedCutoutToolbar ? QStringLiteral("arrows-in-simple") : QStringLiteral("arrows-out-simple")));
    QSettings().setValue(c_szCompressedKey, m_bCompressedCutoutToolbar);
}

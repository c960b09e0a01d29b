/*
 * Runs the atlas dialog: it lists the active tree's materials, packs one textured rectangle per
 * ticked material into an atlas and writes that atlas with its cut-outs and UV areas. Row changes
 * pass through a delayed timer into RecomputeAtlas, which builds a new CTreeGeometry and feeds its
 * entries to the preview. Hand edits made there return through m_mapAdjustments and go into the
 * next layout. Export runs the same recompute with a file name, then reads the resulting entries
 * to map UV areas and cut-out meshes. The rows and m_vecMaterials share one index, and the
 * geometry refers to quads the dialog owns, so the order of release matters.
 */
#include "export_dialog/AtlasMakerDialog.h"

#include "export_dialog/AtlasEntryMath.h"
#include "export_dialog/AtlasPreview.h"
#include "export_dialog/ExportOptionTable.h"
#include "geometry/TreeGeometry.h"
#include "geometry/UnwrapSettings.h"
#include "mesh_tools/UnwrappedMeshDialog.h"
#include "model/TreeModel.h"
#include "nodes/core/Skin.h"
#include "oxacommon/OxaAtomicFile.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/OxaXMLFileWriter.h"
#include "property_pane/Sliders.h"
#include "render/Light.h"
#include "shell/mainwindow.h"
#include "tree_window/TreeWindow.h"
#include "widgets/DoubleSpinBox.h"
#include "widgets/MessageBoxFlags.h"
#include "widgets/SvgIconEngine.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
// The delay between the first change in a row and the new layout; changes that arrive while the
// timer runs are served by the same recompute.
constexpr int c_nRecomputeDelayMs = 500;

// Exact comparison is enough here, because the question is whether the fields still hold the plain
// values 0 and 1, not whether they are close to them. Only a material that fails this test gets an
// entry in m_mapAdjustments when the dialog is built.
bool IsNeutral(const CAssets::SMaterial& m)
{
    return m.TranslationX == 0.0f && m.TranslationY == 0.0f && m.ScaleX == 1.0f && m.ScaleY == 1.0f &&
           m.Rotation == 0.0f;
}

// Constructing the layout with the parent installs it there at once, so the caller just adds rows;
// the parent must not have a layout yet.
QFormLayout* MakeFormLayout(QWidget* pParent)
{
    auto* pLayout = new QFormLayout(pParent);
    pLayout->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    pLayout->setHorizontalSpacing(4);
    pLayout->setVerticalSpacing(4);
    pLayout->setContentsMargins(4, 4, 4, 4);
    return pLayout;
}

QToolButton* MakeToolButton(QWidget* pParent, const char* szName, const QString& strTip)
{
    auto* pButton = new QToolButton(pParent);
    pButton->setObjectName(QString::fromLatin1(szName));
    pButton->setToolTip(strTip);
    return pButton;
}

// The two texts go in through one arg() call, which fills both places in a single pass, so a
// percent sign inside the first text is not taken for a place marker.
QString ToolTip(const char* szTool, const char* szKey)
{
    return QStringLiteral("<html><head/><body><p>%1&nbsp;&nbsp;&nbsp;&nbsp;%2</p></body></html>")
        .arg(QString::fromLatin1(szTool), QString::fromLatin1(szKey));
}

// The widest loaded map of the tree's material with the ID: the first counting above width 0, a later one only
// when strictly wider; (0, 0) without such a material.
OxaVec2 MaterialTextureSize(CAssets& assets, int nMaterialId)
{
    OxaVec2 size;
    for (const CAssets::SMaterial& material : assets.m_asMaterials)
    {
        if (material.ID != nMaterialId)
            continue;
        // Width alone decides, and the height comes along from the same map: with maps of 1024 x
        // 1024, 2048 x 512 and 2048 x 2048 the result is (2048, 512), since the third is not
        // strictly wider.
        for (const SMaterialMap& map : material.Maps)
            if (map.TexSizeX > size.x)
                size = OxaVec2(map.TexSizeX, map.TexSizeY);
        break;
    }
    return size;
}

// The text after the last dot, without the dot, or empty when there is none. A dot left of the
// last separator belongs to a folder: "out.v2/atlas" gives an empty string, "out.v2/atlas.png"
// gives "png". Both slash kinds count as separators.
std::string FileExtension(const std::string& strFile)
{
    const size_t nSlash = strFile.find_last_of("/\\");
    const size_t nDot = strFile.find_last_of('.');
    if (nDot == std::string::npos || (nSlash != std::string::npos && nDot < nSlash))
        return std::string();
    return strFile.substr(nDot + 1);
}

// Points the atlas tree's material at the images the atlas render wrote: the colour image carries the opacity in
// its alpha, and every further map the render wrote lies beside it under its suffix. A map whose image was not
// written keeps what it took over from the atlas's first material.
void UseAtlasImages(CAssets::SMaterial& sMaterial, const std::string& strAtlasImage)
{
    // The parts of the path are taken from the chosen atlas file, so "out/Oak_Atlas.png" leads to
    // "out/Oak_Atlas_Normal.png" for the normal map. completeBaseName() drops just the last
    // extension, so inner dots of a name survive.
    const QFileInfo image(QString::fromUtf8(strAtlasImage.c_str()));
    const struct
    {
            int nChannel;
            const char* szSuffix;
    } asMaps[] = {{eChannelColor, ""},          {eChannelOpacity, ""},   {eChannelNormal, "_Normal"},
                  {eChannelGloss, "_Gloss"},    {eChannelSpecular, "_Specular"},
                  {eChannelSubsurfaceColor, "_SubsurfaceColor"}};
    for (const auto& sEntry : asMaps)
    {
        const QString strPath = image.dir().filePath(image.completeBaseName() + sEntry.szSuffix +
                                                     (image.suffix().isEmpty() ? QString() : "." + image.suffix()));
        if (!QFileInfo::exists(strPath))
            continue;
        // The channel value is the index into Maps, so the table above may stand in any order.
        // Colour and opacity both have the empty suffix and therefore share one image.
        SMaterialMap& sMap = sMaterial.Maps[static_cast<size_t>(sEntry.nChannel)];
        sMap.TexFilename = strPath.toUtf8().toStdString();
        sMap.TexEnabled = true;
        sMap.TextureDirty = true;
        if (sEntry.nChannel == eChannelOpacity)
            sMap.TexSource = 4;
    }
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
CAtlasMaterialChildWidget::CAtlasMaterialChildWidget(QWidget* pParent) : QWidget(pParent)
{
    setObjectName(QStringLiteral("AtlasMaterialChild"));
    setWindowTitle(QStringLiteral("Form"));
    resize(459, 126);
    auto* pOuter = new QVBoxLayout(this);
    pOuter->setContentsMargins(0, 0, 0, 0);
    m_pBox = new QGroupBox(QStringLiteral("GroupBox"), this);
    m_pBox->setObjectName(QStringLiteral("m_pBox"));
    m_pBox->setCheckable(true);
    m_pBox->setFocusPolicy(Qt::NoFocus);
    pOuter->addWidget(m_pBox);
    QFormLayout* pForm = MakeFormLayout(m_pBox);
    m_pWeight = new CClickSlider(Qt::Horizontal, m_pBox);
    m_pWeight->setObjectName(QStringLiteral("m_pWeight"));
    // The slider counts thousandths of a weight, since it holds whole numbers: a weight of 0.5
    // stands at 500. The dialog multiplies by 1000 when it fills a row and divides by 1000 when it
    // reads one.
    m_pWeight->setRange(0, 1000);
    m_pWeight->setFocusPolicy(Qt::NoFocus);
    // The slider's wheel events have to pass through eventFilter below, as the rows sit in a
    // scroll area.
    m_pWeight->installEventFilter(this);
    pForm->addRow(QStringLiteral("Weight"), m_pWeight);
    auto check = [&](const char* szName, const char* szLabel) {
        auto* pBox = new QCheckBox(m_pBox);
        pBox->setObjectName(QString::fromLatin1(szName));
        pBox->setFocusPolicy(Qt::NoFocus);
        pForm->addRow(QString::fromLatin1(szLabel), pBox);
        return pBox;
    };
    m_pFullHeight = check("m_pFullHeight", "Full height");
    m_pUpdateCutouts = check("m_pUpdateCutouts", "Update cutouts");
    m_pUpdateCutouts->setChecked(true);
    m_pUVArea = check("m_pUVArea", "Make UV area");
}

// Keeps the wheel from changing a weight while the user scrolls the list. Returning true withholds
// the event from the slider, and ignore() marks it as not accepted so that Qt hands it on to the
// parent widgets, where the scroll area can use it. Without ignore() the list would stop scrolling
// whenever the pointer is over a slider.
bool CAtlasMaterialChildWidget::eventFilter(QObject* pObject, QEvent* pEvent)
{
    if (pObject == m_pWeight && pEvent->type() == QEvent::Wheel)
    {
        pEvent->ignore();
        return true;
    }
    return QWidget::eventFilter(pObject, pEvent);
}

// ---------------------------------------------------------------------------------------------------------------
CAtlasMakerDialog::CAtlasMakerDialog() : CClickAwayDialog(nullptr)
{
    // It ends through Ok or Cancel only: neither losing activation nor Return closes it.
    m_bCloseOnDeactivate = false;
    m_bCloseOnReturn = false;
    // Has to come before everything below, which uses the widgets it creates. The cast in the next
    // statement relies on BuildForm giving m_pMaterials a QVBoxLayout.
    BuildForm();

    auto* pRowsLayout = static_cast<QVBoxLayout*>(m_pMaterials->layout());
    CTreeWindow* pWindow = FindTreeWindow();
    if (pWindow != nullptr)
    {
        // The materials are copied, so the dialog works on a snapshot and the tree stays untouched
        // until StoreSettingsInTree finds each one again by its ID. Groups are left out here, and
        // the loop below makes one row per copy in the same order; every later loop relies on
        // m_vecRows[i] belonging to m_vecMaterials[i].
        for (const CAssets::SMaterial& material : pWindow->GetTreeModel().GetAssets().m_asMaterials)
            if (!material.IsGroup)
                m_vecMaterials.push_back(material);
        for (const CAssets::SMaterial& material : m_vecMaterials)
        {
            auto* pRow = new CAtlasMaterialChildWidget(m_pMaterials);
            pRowsLayout->addWidget(pRow);
            pRow->m_pBox->setTitle(QString::fromStdString(material.Name));
            pRow->m_pBox->setChecked(true);
            pRow->m_pWeight->setValue(static_cast<int>(material.Weight * 1000.0f));
            pRow->m_pFullHeight->setChecked(material.FullHeight);
            pRow->m_pUpdateCutouts->setChecked(material.UpdateMeshes);
            pRow->m_pUVArea->setChecked(material.MakeUvArea);
            // The connections follow the setters above on purpose: filling in the stored values
            // would otherwise already ask for a recompute. These string-based connections are
            // checked at run time, so renaming a slot leaves a dead control and a warning instead
            // of a compile error.
            connect(pRow->m_pBox, SIGNAL(clicked()), this, SLOT(AtlasNeedsRecompute()));
            connect(pRow->m_pWeight, SIGNAL(valueChanged(int)), this, SLOT(ValueChanged(int)));
            connect(pRow->m_pFullHeight, SIGNAL(clicked()), this, SLOT(AtlasNeedsRecompute()));
            connect(pRow->m_pUpdateCutouts, SIGNAL(clicked()), this, SLOT(AtlasNeedsRecompute()));
            connect(pRow->m_pUVArea, SIGNAL(clicked()), this, SLOT(AtlasNeedsRecompute()));
            m_vecRows.push_back(pRow);
            // Carries an adjustment stored in the tree over to the first layout. The key has to be
            // spelled as SUnwrapKey::AdjustmentKey() spells it, because StoreSettingsInTree
            // searches the same map with that text; for ID 7 it is "7_0_0_0_0". Materials with
            // neutral values get no entry.
            if (!IsNeutral(material))
            {
                char szKey[64];
                std::snprintf(szKey, sizeof(szKey), "%d_0_0_0_0", material.ID);
                SAtlasAdjustment& adjustment = m_mapAdjustments[szKey];
                adjustment.m_fX = material.TranslationX;
                adjustment.m_fY = material.TranslationY;
                adjustment.m_fScaleX = material.ScaleX;
                adjustment.m_fScaleY = material.ScaleY;
                adjustment.m_fRotation = material.Rotation;
                adjustment.m_bFlag = false;
            }
        }
        // Tells the first RecomputeAtlas to skip reading adjustments from the view, which has no
        // entries yet, so that the ones collected above are used.
        m_bFirstCompute = true;
        pRowsLayout->addStretch(10); // the rows stay at the top
    }

    m_pSplitter->setSizes({275, 700});
    // Checked before the toggled signals are connected, so this does not yet call AtlasToolButton.
    m_pTranslate->setChecked(true);
    m_pTranslate->setIcon(MakeSvgIcon(QStringLiteral("arrows-out-cardinal")));
    m_pRotate->setIcon(MakeSvgIcon(QStringLiteral("arrows-clockwise")));
    m_pScaleUniform->setIcon(MakeSvgIcon(QStringLiteral("frame-corners-square")));
    m_pScale->setIcon(MakeSvgIcon(QStringLiteral("frame-corners-tall")));
    m_pReset->setIcon(MakeSvgIcon(QStringLiteral("clock-counter-clockwise")));
    // They stay disabled until PreviewSelected finds exactly one selected entry.
    for (CDoubleSpinBox* pField : {m_pManualX, m_pManualY, m_pManualW, m_pManualH, m_pManualRot})
        pField->setEnabled(false);

    connect(m_pReset, SIGNAL(clicked()), m_pAtlasPreview, SLOT(ResetAtlasAdjustments()));
    connect(m_pAtlasPreview, SIGNAL(ToolChanged()), this, SLOT(AtlasToolChanged()));
    // toggled also fires when code checks a button, so a tool change that starts in the view
    // passes through AtlasToolChanged and then AtlasToolButton.
    for (QToolButton* pButton : {m_pTranslate, m_pRotate, m_pScale, m_pScaleUniform})
        connect(pButton, SIGNAL(toggled(bool)), this, SLOT(AtlasToolButton(bool)));
    connect(buttonBox, SIGNAL(accepted()), this, SLOT(Export()));
    connect(buttonBox, SIGNAL(rejected()), this, SLOT(Cancel()));
    // One signal drives two slots, which Qt calls in the order they were connected: the fields are
    // first enabled or disabled for the new selection and then filled with its values.
    connect(m_pAtlasPreview, SIGNAL(SelectionChanged()), this, SLOT(PreviewSelected()));
    connect(m_pAtlasPreview, SIGNAL(SelectionChanged()), this, SLOT(ItemTransformed()));
    connect(m_pReserWeights, SIGNAL(clicked()), this, SLOT(ResetWeights()));
    connect(m_pAtlasPreview, SIGNAL(ItemTransformed()), this, SLOT(ItemTransformed()));
    // editingFinished comes on Return or when the field loses focus, so a half-typed number does
    // not move the entry.
    for (CDoubleSpinBox* pField : {m_pManualX, m_pManualY, m_pManualW, m_pManualH, m_pManualRot})
        connect(pField, SIGNAL(editingFinished()), this, SLOT(ManualTransform()));
}

CAtlasMakerDialog::~CAtlasMakerDialog()
{
    // The view borrows the geometry's items: it lets go of them first.
    m_pAtlasPreview->m_mapEntries.clear();
    m_pAtlasPreview->m_pGeometry = nullptr;
    // Released here rather than with the other members: the items in the geometry hold raw
    // pointers to the quads in m_vecQuads, which are still alive at this point. The preview is a
    // child widget and outlives this body, which is why its pointer had to be cleared.
    m_pGeometry.reset();
}

// Builds the widgets and their layouts without connecting any signals; the constructor does that
// afterwards. The left half holds the settings and the scrolling material list, the right half the
// tools, the preview and the number fields.
void CAtlasMakerDialog::BuildForm()
{
    setObjectName(QStringLiteral("CAtlasMakerDialog"));
    setWindowTitle(QStringLiteral("Atlas Creator"));
    resize(987, 587);
    setContentsMargins(4, 4, 4, 4);
    auto* verticalLayout_4 = new QVBoxLayout(this);
    verticalLayout_4->setObjectName(QStringLiteral("verticalLayout_4"));
    verticalLayout_4->setSpacing(4);

    m_pSplitter = new QSplitter(Qt::Horizontal, this);
    m_pSplitter->setObjectName(QStringLiteral("m_pSplitter"));
    m_pSplitter->setChildrenCollapsible(false);
    verticalLayout_4->addWidget(m_pSplitter);

    // A widget created with the splitter as its parent becomes a pane of it without a further
    // call, so the order of creation sets left and right: this one first, the atlas box second.
    auto* layoutWidget = new QWidget(m_pSplitter);
    layoutWidget->setObjectName(QStringLiteral("layoutWidget"));
    auto* pLeft = new QVBoxLayout(layoutWidget);
    pLeft->setContentsMargins(0, 0, 0, 0);
    auto* groupBox_2 = new QGroupBox(QStringLiteral("Settings"), layoutWidget);
    groupBox_2->setObjectName(QStringLiteral("groupBox_2"));
    QFormLayout* pSettings = MakeFormLayout(groupBox_2);
    m_pResolution = new QComboBox(groupBox_2);
    m_pResolution->setObjectName(QStringLiteral("m_pResolution"));
    // RecomputeAtlas turns the text of the chosen item into the export resolution, so the items
    // must remain plain numbers. Index 4 below selects "512".
    m_pResolution->addItems({"8192", "4096", "2048", "1024", "512", "256"});
    m_pResolution->setCurrentIndex(4);
    pSettings->addRow(QStringLiteral("Resolution"), m_pResolution);
    m_pMeshOutput = new QComboBox(groupBox_2);
    m_pMeshOutput->setObjectName(QStringLiteral("m_pMeshOutput"));
    // Export looks at the index, not the text: 1 means separate meshes, so a new item belongs
    // after these two.
    m_pMeshOutput->addItems({"GVM file", "Separate meshes"});
    pSettings->addRow(QStringLiteral("Mesh output"), m_pMeshOutput);
    pLeft->addWidget(groupBox_2);

    auto* groupBox = new QGroupBox(QStringLiteral("Materials"), layoutWidget);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    auto* pMaterialsLayout = new QVBoxLayout(groupBox);
    scrollArea = new QScrollArea(groupBox);
    scrollArea->setObjectName(QStringLiteral("scrollArea"));
    scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    scrollArea->setWidgetResizable(true);
    // Created without a parent because setWidget below hands it over to the scroll area, which
    // then owns it.
    m_pMaterials = new QWidget();
    m_pMaterials->setObjectName(QStringLiteral("m_pMaterials"));
    auto* pRows = new QVBoxLayout(m_pMaterials);
    pRows->setContentsMargins(0, 0, 8, 0); // room for the scroll bar
    pRows->setSpacing(4);
    scrollArea->setWidget(m_pMaterials);
    pMaterialsLayout->addWidget(scrollArea);
    auto* pResetRow = new QHBoxLayout();
    m_pReserWeights = new QPushButton(QStringLiteral("Reset weights"), groupBox);
    m_pReserWeights->setObjectName(QStringLiteral("m_pReserWeights"));
    pResetRow->addStretch();
    pResetRow->addWidget(m_pReserWeights);
    pResetRow->addStretch();
    pMaterialsLayout->addLayout(pResetRow);
    pLeft->addWidget(groupBox, 1);

    m_pAtlas = new QGroupBox(QStringLiteral("Atlas"), m_pSplitter);
    m_pAtlas->setObjectName(QStringLiteral("m_pAtlas"));
    auto* pAtlasLayout = new QVBoxLayout(m_pAtlas);
    pAtlasLayout->setContentsMargins(4, 4, 4, 4);
    pAtlasLayout->setSpacing(8);
    auto* pToolRow = new QHBoxLayout();
    auto* Ribbon_2 = new QWidget(m_pAtlas);
    Ribbon_2->setObjectName(QStringLiteral("Ribbon_2"));
    Ribbon_2->setMinimumWidth(50);
    auto* pRibbon = new QHBoxLayout(Ribbon_2);
    pRibbon->setContentsMargins(0, 0, 0, 0);
    m_pTranslate = MakeToolButton(Ribbon_2, "m_pTranslate", ToolTip("Translate tool", "W"));
    m_pRotate = MakeToolButton(Ribbon_2, "m_pRotate", ToolTip("Rotate tool", "E"));
    m_pScaleUniform = MakeToolButton(Ribbon_2, "m_pScaleUniform", ToolTip("Scale uniform tool", "R"));
    m_pScale = MakeToolButton(Ribbon_2, "m_pScale", ToolTip("Scale tool", "R"));
    for (QToolButton* pButton : {m_pTranslate, m_pRotate, m_pScaleUniform, m_pScale})
    {
        pButton->setCheckable(true);
        // Auto-exclusive buttons exclude each other among siblings with the same parent, so all
        // four tools must live in Ribbon_2. The reset button is outside that group.
        pButton->setAutoExclusive(true);
        pRibbon->addWidget(pButton);
    }
    m_pReset = MakeToolButton(m_pAtlas, "m_pReset", QStringLiteral("Reset manual edits"));
    pToolRow->addStretch();
    pToolRow->addWidget(Ribbon_2);
    pToolRow->addStretch();
    pToolRow->addWidget(m_pReset);
    pAtlasLayout->addLayout(pToolRow);

    m_pAtlasPreview = new CAtlasPreview(m_pAtlas);
    pAtlasLayout->addWidget(m_pAtlasPreview, 1);

    auto* pFieldRow = new QHBoxLayout();
    // Makes one labelled number field and appends it to the row, so the order of the calls below
    // is the order on screen. The step of 0.001 is the smallest change that three decimals can
    // show.
    auto field = [&](const char* szName, const char* szLabel) {
        auto* pLabel = new QLabel(QString::fromLatin1(szLabel), m_pAtlas);
        auto* pField = new CDoubleSpinBox(m_pAtlas);
        pField->setObjectName(QString::fromLatin1(szName));
        pField->setDecimals(3);
        pField->setRange(-1.0, 1.0);
        pField->setSingleStep(0.001);
        pFieldRow->addWidget(pLabel);
        pFieldRow->addWidget(pField, 1);
        pFieldRow->addSpacing(4);
        return pField;
    };
    m_pManualX = field("m_pManualX", "X ");
    m_pManualY = field("m_pManualY", "Y ");
    m_pManualW = field("m_pManualW", "W ");
    m_pManualH = field("m_pManualH", "H ");
    m_pManualRot = field("m_pManualRot", "Rot");
    pAtlasLayout->addLayout(pFieldRow);

    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    verticalLayout_4->addWidget(buttonBox);

    // The chain is built link by link, each call starting from the widget the previous call
    // placed. A new control has to be inserted by splitting a link into two; the last call leads
    // back to the translate button.
    setTabOrder(m_pManualX, m_pManualY);
    setTabOrder(m_pManualY, m_pManualW);
    setTabOrder(m_pManualW, m_pManualH);
    setTabOrder(m_pManualH, m_pManualRot);
    setTabOrder(m_pManualRot, m_pRotate);
    setTabOrder(m_pRotate, m_pScaleUniform);
    setTabOrder(m_pScaleUniform, m_pScale);
    setTabOrder(m_pScale, m_pReset);
    setTabOrder(m_pReset, m_pResolution);
    setTabOrder(m_pResolution, m_pMeshOutput);
    setTabOrder(m_pMeshOutput, scrollArea);
    setTabOrder(scrollArea, m_pReserWeights);
    setTabOrder(m_pReserWeights, m_pTranslate);
}

// Looked up afresh for each use instead of being kept. It gives null when the application object
// is not the main window or when no tree window is active, so every caller tests the result.
CTreeWindow* CAtlasMakerDialog::FindTreeWindow()
{
    auto* pMainWindow = dynamic_cast<MainWindow*>(g_pSysApp);
    return pMainWindow != nullptr ? pMainWindow->FindActiveTreeWindow(false) : nullptr;
}

// The first layout is made here, at once and without the timer, rather than in the constructor.
// Clearing m_bUpdating first lets the change slots work from now on.
void CAtlasMakerDialog::showEvent(QShowEvent* pEvent)
{
    CClickAwayDialog::showEvent(pEvent);
    m_bUpdating = false;
    RecomputeAtlas();
}

// Asks for a new layout without making it right away. A running timer is not restarted, so
// dragging a slider refreshes the atlas about every half second instead of waiting until the drag
// ends. While m_bUpdating is set, requests are dropped.
void CAtlasMakerDialog::AtlasNeedsRecompute()
{
    if (m_bUpdating)
        return;
    // sender() is set while a signal drives one of this dialog's slots, also when ValueChanged or
    // ResetWeights calls on from there. Such a change came from a control, and m_bChanged makes
    // Cancel ask whether to keep it.
    if (sender() != nullptr)
        m_bChanged = true;
    if (m_pRecomputeTimer == nullptr)
    {
        m_pRecomputeTimer = new QTimer(this);
        m_pRecomputeTimer->setSingleShot(true);
        m_pRecomputeTimer->setInterval(c_nRecomputeDelayMs);
        connect(m_pRecomputeTimer, &QTimer::timeout, this, [this]() { RecomputeAtlas(); });
    }
    if (!m_pRecomputeTimer->isActive())
        m_pRecomputeTimer->start();
}

void CAtlasMakerDialog::ValueChanged(int)
{
    AtlasNeedsRecompute();
}

// Lays out the atlas anew from the rows. An empty name makes just the preview; with a name the
// atlas is also written there in the format its extension names. m_bRenderFailed tells Export how
// it went. Every call replaces m_pGeometry, so pointers got from FindEntry before it are no longer
// valid.
void CAtlasMakerDialog::RecomputeAtlas(const QString& strFilename)
{
    CTreeWindow* pWindow = FindTreeWindow();
    if (pWindow == nullptr)
        return;
    CTreeModel& model = pWindow->GetTreeModel();
    CAssets& assets = model.GetAssets();
    ++m_nRecomputeCount;
    // Override cursors are stacked, so each one set needs one restore. The early return stands
    // above this line, and a new return placed before the restore below would leave the wait
    // cursor on.
    QApplication::setOverrideCursor(Qt::WaitCursor);

    const std::string strFile = strFilename.toStdString();
    SExportSettings settings = DefaultExportSettings(false);
    settings.TextureSaveFormat = strFile.empty() ? std::string("PNG") : FileExtension(strFile);
    bool bNumber = false;
    const int nChosen = m_pResolution->currentText().toInt(&bNumber);
    // The preview is laid out at 8192 whatever the user chose; the chosen resolution counts for a
    // written atlas. Text that is not a number gives 0.
    const int nResolution = strFile.empty() ? 8192 : (bNumber ? nChosen : 0);
    settings.TextureAtlasResolution = nResolution;
    settings.TextureMaxResolution = -1;
    settings.TextureUnwrapUVs = false;
    settings.TextureVariations = false;
    settings.AtlasInclude = 2;
    settings.AtlasAllowSeparate = false;
    settings.AtlasAllowVWrapping = true;
    settings.AtlasMaterialSeparate = false;
    settings.AtlasMaterialIgnoreSmoothLOD = false;

    if (g_pUnwrappedMeshDialog == nullptr)
        g_pUnwrappedMeshDialog = new CUnwrappedMeshDialog(dynamic_cast<QWidget*>(g_pSysApp));
    g_pUnwrappedMeshDialog->SetTreeModel(&model);
    g_pUnwrappedMeshDialog->ResetForAtlas(nResolution, true);

    // The hand edits are read back before the old layout goes (the first layout uses the materials' own); the
    // view borrows the old geometry's items until it is fed the new layout.
    if (!m_bFirstCompute)
        m_pAtlasPreview->GetAdjustments(m_mapAdjustments);
    m_bFirstCompute = false;
    m_pAtlasPreview->m_mapEntries.clear();
    m_pAtlasPreview->m_pGeometry = nullptr;
    m_pGeometry = std::make_unique<CTreeGeometry>(&model, settings);
    m_pGeometry->AtlasMaker = true;

    // One slot per row, so a quad made for a row is reused by later layouts. An unticked row is
    // skipped below and adds no item, which is why FindEntry can return null for a material that
    // has a row.
    m_vecQuads.resize(m_vecRows.size());
    SUnwrapSettings& unwrap = GetUnwrapSettings();
    for (size_t i = 0; i < m_vecRows.size(); ++i)
    {
        const CAtlasMaterialChildWidget* pRow = m_vecRows[i];
        if (!pRow->m_pBox->isChecked())
            continue;
        const int nMaterialId = m_vecMaterials[i].ID;
        // The slider's thousandths become a weight and, for a material the tree knows, go back
        // into the unwrap row as thousandths between 0 and 1000: 500 gives 0.5 and is stored as
        // 500. The bounds check below guards against a settings table with fewer rows than the ID
        // map expects.
        float fWeight = static_cast<float>(pRow->m_pWeight->value()) / 1000.0f;
        if (auto it = assets.m_mapMaterialIds.find(nMaterialId); it != assets.m_mapMaterialIds.end())
        {
            fWeight = std::min(fWeight, 1.0f);
            // The unwrap reads a material's weight from its row of the unwrap settings.
            const size_t nRow = static_cast<size_t>(it->second);
            if (nRow < unwrap.m_vecRows.size())
                unwrap.m_vecRows[nRow].m_nScale = static_cast<int>(std::max(fWeight, 0.0f) * 1000.0f);
        }
        // The rectangle takes the pixel size of the widest map, so it has the texture's
        // proportions: a 2048 x 1024 map gives corners from (0, 0) to (2048, 1024). Without a
        // loaded map the rectangle has no area.
        const OxaVec2 size = MaterialTextureSize(assets, nMaterialId);
        // For a full-height material V runs from 0 to 2 while the positions stay the same, so the
        // rectangle shows the texture twice above itself.
        const float K = pRow->m_pFullHeight->isChecked() ? 2.0f : 1.0f;
        if (!m_vecQuads[i])
            m_vecQuads[i] = std::make_unique<CSkin>();
        CSkin& quad = *m_vecQuads[i];
        quad.SetVertexCount(4);
        quad.SetTriangleIndexCount(6);
        const float afPositions[4][2] = {{0.0f, 0.0f}, {size.x, 0.0f}, {size.x, size.y}, {0.0f, size.y}};
        const float afUvs[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, K}, {0.0f, K}};
        for (int v = 0; v < 4; ++v)
        {
            quad.m_pVertices[v] = SSkinVertex();
            quad.m_pVertices[v].in_vPosition = OxaVec4(afPositions[v][0], afPositions[v][1], 0.0f, 1.0f);
            quad.m_pVertices[v].in_vTexCoords = OxaVec4(afUvs[v][0], afUvs[v][1], 0.0f, 0.0f);
        }
        // Two triangles sharing the diagonal from corner 0 to corner 2; the item below covers all
        // six indices, its end being exclusive.
        const uint32_t auiIndices[6] = {0, 1, 2, 0, 2, 3};
        std::copy(std::begin(auiIndices), std::end(auiIndices), quad.m_pIndices);

        STreeGeometryItem item;
        item.MaterialID = nMaterialId;
        item.InstanceIndex = static_cast<int32_t>(i);
        // The item keeps a raw pointer to the quad, so the quads in m_vecQuads have to live as
        // long as m_pGeometry.
        item.Skin = &quad;
        item.IndexStart = 0;
        item.IndexEnd = 6;
        m_pGeometry->AddSkinItem(item);
    }
    m_pGeometry->BuildMaterialTable();
    // Without a GL context the layout is still made; only the images are missing.
    m_bRenderFailed = !m_pGeometry->UnwrapGeometry(strFile, {}, 0, strFile.empty(), &m_mapAdjustments);
    if (m_bRenderFailed)
        g_pSysApp->Print("<error> Could not save file [%s]\n", strFile.c_str());

    // The view draws each item's triangles with the coordinates of its skin.
    for (auto& [key, entry] : m_pGeometry->UnwrapEntries)
        for (STreeGeometryItem* pItem : entry.Items)
        {
            if (pItem == nullptr || pItem->Skin == nullptr)
                continue;
            pItem->PreviewCoords.clear();
            pItem->RawCoords.clear();
            const CSkin& skin = *pItem->Skin;
            // A negative IndexEnd stands for the end of the skin's index list, and a negative
            // start is raised to 0 below.
            const uint32_t uiEnd = pItem->IndexEnd < 0 ? skin.m_uiNumIndices : static_cast<uint32_t>(pItem->IndexEnd);
            for (uint32_t j = static_cast<uint32_t>(std::max(pItem->IndexStart, 0)); j < uiEnd; ++j)
            {
                const uint32_t uiVertex = skin.m_pIndices[j];
                // An index beyond the vertices yields a default coordinate instead of a read past
                // the array, so the list still gets one coordinate per index and its triangles
                // stay in step.
                const OxaVec4 uv = uiVertex < skin.m_uiNumVertices ? skin.m_pVertices[uiVertex].in_vTexCoords
                                                                   : OxaVec4();
                pItem->PreviewCoords.emplace_back(uv.x, uv.y);
                pItem->RawCoords.emplace_back(uv.x, uv.y);
            }
        }
    QApplication::restoreOverrideCursor();

    // The view gets its own copy of the entries, but the items inside are pointers into
    // m_pGeometry. An edit in the view therefore does not change the entries FindEntry returns; it
    // gets there through m_mapAdjustments and the next layout.
    m_pAtlasPreview->m_mapEntries = m_pGeometry->UnwrapEntries;
    m_pAtlasPreview->GetAdjustments(m_mapAdjustments);
    m_pAtlasPreview->m_pModel = &model;
    m_pAtlasPreview->m_pGeometry = m_pGeometry.get();
    m_pAtlasPreview->update();
}

// Shows the view's tool on the buttons: 0 translate, 1 rotate, 2 uniform scale, 3 free scale. Qt
// ignores unchecking the checked button of an exclusive group, so going from 0 to 1 the first call
// has no effect and checking m_pRotate then clears m_pTranslate.
void CAtlasMakerDialog::AtlasToolChanged()
{
    const int nTool = m_pAtlasPreview->GetTool();
    m_pTranslate->setChecked(nTool == 0);
    m_pRotate->setChecked(nTool == 1);
    m_pScaleUniform->setChecked(nTool == 2);
    m_pScale->setChecked(nTool == 3);
}

void CAtlasMakerDialog::AtlasToolButton(bool bChecked)
{
    if (!bChecked)
        return; // the button taking over reports itself
    // The numbers must match those in AtlasToolChanged. Translate needs no test, being what
    // remains when none of the other three is checked.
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

// Marks the material of the selection in the list and scrolls to it. With several entries
// selected, the first in map order decides which material is marked, and the number fields are
// disabled, since they describe a single entry.
void CAtlasMakerDialog::PreviewSelected()
{
    int nMaterialId = 0;
    int nSelected = 0;
    for (const auto& [key, entry] : m_pAtlasPreview->m_mapEntries)
        if (entry.Selected)
        {
            if (nSelected == 0)
                nMaterialId = key.MaterialID;
            ++nSelected;
        }
    for (size_t i = 0; i < m_vecRows.size(); ++i)
    {
        const bool bShown = nSelected > 0 && m_vecMaterials[i].ID == nMaterialId;
        // The empty style sheet removes the mark from rows that had it before, so each call sets
        // all rows.
        m_vecRows[i]->m_pBox->setStyleSheet(bShown ? QStringLiteral("QGroupBox { border:1px solid rgb(128,128,0); }")
                                                   : QString());
        if (bShown)
            scrollArea->ensureWidgetVisible(m_vecRows[i], 50, 50);
    }
    for (CDoubleSpinBox* pField : {m_pManualX, m_pManualY, m_pManualW, m_pManualH, m_pManualRot})
        pField->setEnabled(nSelected == 1);
}

// Sets every weight to 0.5. A slider already at 500 sends no valueChanged, so the explicit request
// below covers the case where none of them moves; all the requests end in one recompute.
void CAtlasMakerDialog::ResetWeights()
{
    for (CAtlasMaterialChildWidget* pRow : m_vecRows)
        pRow->m_pWeight->setValue(500);
    AtlasNeedsRecompute();
}

void CAtlasMakerDialog::ItemTransformed()
{
    // The former value is restored at the end instead of false, so a call made while an update is
    // already running does not end that update early.
    const bool bUpdating = m_bUpdating;
    m_bUpdating = true;
    float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f, fRot = 0.0f;
    if (const SUnwrapEntry* pEntry = m_pAtlasPreview->GetFirstSelected())
    {
        // A full-height entry spans the atlas from 0 to 1 and takes no rotation, so y and the
        // rotation stay 0 and only x and the width follow the adjustment.
        if (pEntry->FullHeight)
        {
            x = pEntry->Position[0] + pEntry->Translation[0];
            w = pEntry->Size[0] * pEntry->Scale[0];
            h = 1.0f;
        }
        else
        {
            OxaVec2 a, b, c;
            AtlasEntryCorners(*pEntry, a, b, c);
            x = a.x;
            y = a.y;
            // Width and height are measured along the entry's own edges, so rotating it does not
            // change them: with a = (0.2, 0.1) and b = (0.5, 0.5) the width is hypot(0.3, 0.4) =
            // 0.5. Position is the corner a, not the centre.
            w = std::hypot(b.x - a.x, b.y - a.y);
            h = std::hypot(c.x - a.x, c.y - a.y);
            fRot = pEntry->Rotation;
        }
    }
    // The fields send no signals until the function returns, so showing the view's values cannot
    // be taken for an edit by the user.
    const QSignalBlocker blockers[] = {QSignalBlocker(m_pManualX), QSignalBlocker(m_pManualY),
                                       QSignalBlocker(m_pManualW), QSignalBlocker(m_pManualH),
                                       QSignalBlocker(m_pManualRot)};
    m_pManualX->setValue(x);
    m_pManualY->setValue(y);
    m_pManualW->setValue(w);
    m_pManualH->setValue(h);
    m_pManualRot->setValue(fRot);
    m_bUpdating = bUpdating;
}

// Passes a typed value to the selected entry. The sender tells which group was edited, and both
// fields of a pair go along because the view takes position and size as pairs. The final
// ItemTransformed fills the fields again from the entry as the view now has it.
void CAtlasMakerDialog::ManualTransform()
{
    if (m_bUpdating)
        return;
    QObject* pSender = sender();
    if (pSender == m_pManualRot)
    {
        m_pAtlasPreview->SetSelectedRotate(static_cast<float>(m_pManualRot->value()));
    }
    else if (pSender == m_pManualX || pSender == m_pManualY)
        m_pAtlasPreview->SetSelectedPos(static_cast<float>(m_pManualX->value()),
                                        static_cast<float>(m_pManualY->value()));
    else if (pSender == m_pManualW || pSender == m_pManualH)
        m_pAtlasPreview->SetSelectedScale(static_cast<float>(m_pManualW->value()),
                                          static_cast<float>(m_pManualH->value()));
    ItemTransformed();
}

// Runs in a fixed order: choose a name, ask about replacements, render, build the atlas tree, then
// write UV areas, cut-outs and model, and store the settings in the source tree. Returns before
// the render leave the dialog open with nothing written, and a failed render keeps it open too.
void CAtlasMakerDialog::Export()
{
    CTreeWindow* pWindow = FindTreeWindow();
    auto* pMainWindow = dynamic_cast<MainWindow*>(g_pSysApp);
    if (pWindow == nullptr || pMainWindow == nullptr)
        return;
    const QString strProposed =
        QFileInfo(QString::fromStdString(pWindow->GetFilePath())).completeBaseName() + QStringLiteral("_Atlas.png");
    QString strFilter = QStringLiteral("Portable Network Graphics (*.png)");
    const QString strChosen = pMainWindow->GetSaveFileName(
        this, QStringLiteral("Save Atlas"),
        QStringLiteral("Bitmap (*.bmp);;OpenEXR (*.exr);;JPEG (*.jpg *.jpeg);;Portable Network Graphics (*.png);;"
                       "Targa (*.tga);;TIFF (*.tif *.tiff);;"),
        strProposed, &strFilter);
    if (strChosen.isEmpty())
        return;

    // The names that follow from the chosen path: the atlas material's (blanks made "_"), the folder the cut-outs
    // go to and the base of the model and UV-areas files (blanks kept).
    const std::string strFile = strChosen.toUtf8().toStdString();
    // For "out/My Oak.png" the folder is "out/", the base "out/My Oak" and the material name
    // "My_Oak"; the model then goes to "out/My Oak.gvm" and the areas to "out/My Oak_UvAreas.xml".
    const size_t nSlash = strFile.find_last_of("/\\");
    const std::string strFolder = nSlash == std::string::npos ? std::string() : strFile.substr(0, nSlash + 1);
    const size_t nDot = strFile.find_last_of('.');
    const std::string strBase = nDot == std::string::npos ? strFile : strFile.substr(0, nDot);
    std::string strAtlasName =
        nSlash == std::string::npos ? strBase : strBase.substr(std::min(nSlash + 1, strBase.size()));
    std::replace(strAtlasName.begin(), strAtlasName.end(), ' ', '_');
    const bool bSeparate = m_pMeshOutput->currentIndex() == 1;
    const std::string strModelPath = strBase + ".gvm";
    const std::string strUvAreasPath = strBase + "_UvAreas.xml";

    // Nothing is written before every file that would be replaced was agreed to; a refusal keeps the dialog.
    if (!bSeparate)
    {
        // The paths are compared as QFileInfo rather than as text, so that different spellings of
        // one file are recognised.
        for (const CTreeWindow* pOpen : pMainWindow->OpenTreeWindows())
            if (!pOpen->GetFilePath().empty() && QFileInfo(QString::fromStdString(pOpen->GetFilePath())) ==
                                                     QFileInfo(QString::fromStdString(strModelPath)))
            {
                g_pSysApp->MessageBoxWarning(
                    QStringLiteral("The model file [%1] is open in a tree window and cannot be replaced by the "
                                   "atlas model.\nClose it or choose another atlas name.")
                        .arg(QString::fromStdString(strModelPath)),
                    MessageBoxFlags::c_nOk, MessageBoxFlags::c_nOk);
                return;
            }
        if (!MayReplace(strModelPath))
            return;
    }
    else
    {
        bool bUvAreas = false;
        // Asks about the areas file only if one will be written, that is if a row with Make UV
        // area has an entry. The entries are those of the current preview layout, since the
        // question must come before the render.
        for (size_t i = 0; i < m_vecRows.size(); ++i)
            bUvAreas = bUvAreas || (m_vecRows[i]->m_pUVArea->isChecked() && FindEntry(m_vecMaterials[i].ID));
        if (bUvAreas && !MayReplace(strUvAreasPath))
            return;
    }

    RecomputeAtlas(strChosen);
    if (m_bRenderFailed)
    {
        // Nothing is stored and the dialog stays, so that another file can be chosen.
        g_pSysApp->MessageBoxError(QStringLiteral("Could not save file [%1]").arg(strChosen), MessageBoxFlags::c_nOk,
                                   MessageBoxFlags::c_nOk);
        return;
    }

    // The tree written beside the atlas: the default scene lit by the first preset, holding one material that
    // takes the settings of the atlas's first material under its own ID and the atlas's name.
    auto pAtlasWindow = std::make_unique<CTreeWindow>();
    pAtlasWindow->AddDisplayObject(&pAtlasWindow->GetModel());
    CTreeModel& atlasModel = pAtlasWindow->GetTreeModel();
    if (atlasModel.m_pLight != nullptr)
        atlasModel.m_pLight->ApplyLightPreset(0);
    CAssets& atlasAssets = atlasModel.GetAssets();
    std::string strMaterialName = strAtlasName;
    const size_t nAtlasIndex = static_cast<size_t>(atlasAssets.AddMaterial(strMaterialName, -1));
    // Fetches the material by index at each use. A reference kept across calls that add to the
    // library could dangle once the vector grows.
    auto atlasMaterial = [&]() -> CAssets::SMaterial& { return atlasAssets.m_asMaterials[nAtlasIndex]; };
    const int nAtlasId = atlasMaterial().ID;
    if (!m_pGeometry->Materials.empty())
        atlasMaterial().CopySettings(m_pGeometry->Materials.begin()->second);
    // The ID and name are set again after CopySettings, so that the material keeps its identity in
    // the new library whatever was copied. The images follow next and override just the maps that
    // were written.
    atlasMaterial().ID = nAtlasId;
    atlasMaterial().Name = strAtlasName;
    UseAtlasImages(atlasMaterial(), strFile);
    // Areas and cut-out IDs taken over from the source material refer to the source tree. They are
    // emptied here and filled below with what this export makes; -1 stands for no cut-out.
    atlasMaterial().UVAreas.clear();
    atlasMaterial().CutoutMeshID = -1;
    atlasMaterial().SupplementalCutoutMeshIDs.clear();
    // IDs were changed directly in the material, so the lookup maps have to be rebuilt before
    // anything searches by ID.
    atlasAssets.RebuildIdMaps();

    // Where each material's texture lies in the atlas: a file of its own with separate meshes, else areas of the
    // atlas material.
    OxaXMLFileWriter uvAreas;
    // The areas file is opened at the first row that needs it, so no empty file is made. The flag
    // limits this to one attempt: after a failure the error is printed once and the remaining rows
    // are skipped.
    bool bUvAreasTried = false;
    for (size_t i = 0; i < m_vecRows.size(); ++i)
    {
        const SUnwrapEntry* pEntry = FindEntry(m_vecMaterials[i].ID);
        if (!m_vecRows[i]->m_pUVArea->isChecked() || pEntry == nullptr)
            continue;
        float afCorners[8];
        UvAreaCorners(*pEntry, afCorners);
        if (bSeparate)
        {
            if (!bUvAreasTried)
            {
                bUvAreasTried = true;
                if (uvAreas.Open(strUvAreasPath.c_str(), "Grovanith UV Areas", false))
                    uvAreas.BeginElement("UVAreas");
                else
                    g_pSysApp->Print("<error> Could not save file [%s]\n", strUvAreasPath.c_str());
            }
            if (!uvAreas.IsOpen())
                continue;
            uvAreas.BeginElement("UVArea");
            uvAreas.AddAttribute("Name", m_vecMaterials[i].Name);
            static const char* const c_aszCorners[8] = {"X0", "Y0", "X1", "Y1", "X2", "Y2", "X3", "Y3"};
            for (int k = 0; k < 8; ++k)
                uvAreas.AddAttribute(c_aszCorners[k], static_cast<double>(afCorners[k]));
            uvAreas.EndElement();
        }
        else
        {
            SUVArea area;
            area.Name = m_vecMaterials[i].Name;
            area.Corner0X = afCorners[0];
            area.Corner0Y = afCorners[1];
            area.Corner1X = afCorners[2];
            area.Corner1Y = afCorners[3];
            area.Corner2X = afCorners[4];
            area.Corner2Y = afCorners[5];
            area.Corner3X = afCorners[6];
            area.Corner3Y = afCorners[7];
            atlasMaterial().UVAreas.push_back(area);
        }
    }
    if (uvAreas.IsOpen() && !uvAreas.Close())
        g_pSysApp->Print("<error> Could not save file [%s]\n", strUvAreasPath.c_str());

    // The cut-outs, mapped into the atlas: the first as the atlas material's cut-out, the further ones as its
    // supplemental cut-outs.
    const int nMeshOutput = bSeparate ? 1 : 0;
    for (size_t i = 0; i < m_vecRows.size(); ++i)
    {
        const CAssets::SMaterial& material = m_vecMaterials[i];
        const SUnwrapEntry* pEntry = FindEntry(material.ID);
        if (!m_vecRows[i]->m_pUpdateCutouts->isChecked() || pEntry == nullptr)
            continue;
        std::string strMaterial = material.Name;
        std::replace(strMaterial.begin(), strMaterial.end(), ' ', '_');
        // The material's name is cleaned by itself, because the folder in front must keep its
        // separators. A material "Oak Bark" in "out/" gives "out/Oak_Bark_Cutout", its main
        // cut-out gets the ending "1" and the supplemental ones count on from "2".
        const std::string strName = strFolder + CleanNameComponent(strMaterial) + "_Cutout";
        // A cut-out that was not made (0) would name a mesh the atlas material does not have.
        if (const int nId =
                ExportCutoutMesh(nMeshOutput, material.CutoutMeshID, *pEntry, strName + "1", atlasAssets, nAtlasId);
            nId != 0)
            atlasMaterial().CutoutMeshID = nId;
        for (size_t k = 0; k < material.SupplementalCutoutMeshIDs.size(); ++k)
        {
            char szSuffix[16];
            std::snprintf(szSuffix, sizeof(szSuffix), "%d", static_cast<int>(k + 2));
            const int nId = ExportCutoutMesh(nMeshOutput, material.SupplementalCutoutMeshIDs[k], *pEntry,
                                             strName + szSuffix, atlasAssets, nAtlasId);
            if (nId != 0)
                atlasMaterial().SupplementalCutoutMeshIDs.push_back(nId);
        }
    }

    bool bOpen = false;
    if (!bSeparate)
    {
        // The thumbnail and the save's own lookups see the atlas tree; afterwards the current tab is active again.
        pMainWindow->SetStandInTreeWindow(pAtlasWindow.get());
        const bool bSaved = pAtlasWindow->SaveModelFile(strModelPath);
        pMainWindow->SetStandInTreeWindow(nullptr);
        // A file that was not written is not offered for opening; the save has reported why.
        if (bSaved)
            bOpen = g_pSysApp->MessageBoxQuestion(QStringLiteral("Do you wish to open the exported GVM now?"),
                                                  MessageBoxFlags::c_nYes | MessageBoxFlags::c_nNo,
                                                  MessageBoxFlags::c_nYes) == MessageBoxFlags::c_nYes;
    }
    StoreSettingsInTree();
    accept();
    if (bOpen)
    {
        pMainWindow->LoadTreeFile(QString::fromUtf8(strModelPath.c_str()), false, false);
        pMainWindow->ActivateTreeWindow(nullptr);
    }
    // The thumbnail gave the atlas tree graphics of its own: they go with the context current.
    g_pSysApp->MakeOpenGLCurrent();
    pAtlasWindow.reset();
}

// True when the path is free, without asking, or when the user agrees to replace the file. Nothing
// is deleted here; the later write does the replacing.
bool CAtlasMakerDialog::MayReplace(const std::string& strPath)
{
    if (!QFileInfo::exists(QString::fromUtf8(strPath.c_str())))
        return true;
    return g_pSysApp->MessageBoxQuestion(QStringLiteral("The file [%1] exists already.\nDo you wish to replace it?")
                                             .arg(QString::fromUtf8(strPath.c_str())),
                                         MessageBoxFlags::c_nYes | MessageBoxFlags::c_nNo,
                                         MessageBoxFlags::c_nYes) == MessageBoxFlags::c_nYes;
}

// Makes a text usable as one part of a path: "Oak/Leaf:1" becomes "Oak_Leaf_1". An empty name
// becomes "Atlas", and the two folder names "." and ".." become "_".
std::string CAtlasMakerDialog::CleanNameComponent(const std::string& strName)
{
    if (strName.empty())
        return "Atlas";
    if (strName == "." || strName == "..")
        return "_";
    std::string strClean = strName;
    // The cast to unsigned matters where char is signed: the bytes of a UTF-8 letter are 0x80 or
    // above and would otherwise count as below 0x20 and be replaced.
    for (char& c : strClean)
        if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '_';
    return strClean;
}

// Gives x and y of the four texture corners in the order lower left, lower right, upper right,
// upper left; Export stores them in this order. An unadjusted entry at (0.25, 0.5) with size (0.5,
// 0.25) gives (0.25, 0.5), (0.75, 0.5), (0.75, 0.75), (0.25, 0.75).
void CAtlasMakerDialog::UvAreaCorners(const SUnwrapEntry& entry, float (&afCorners)[8])
{
    if (!entry.IsAdjusted())
    {
        const float x = entry.Position[0], y = entry.Position[1], w = entry.Size[0], h = entry.Size[1];
        const float afCell[8] = {x, y, x + w, y, x + w, y + h, x, y + h};
        std::copy(std::begin(afCell), std::end(afCell), afCorners);
        return;
    }
    // The texture's corners where the render put them under the adjustment.
    const SUnwrapPlacement placement = AtlasEntryPlacement(entry);
    const OxaVec2 aCorners[4] = {OxaVec2(0.0f, 0.0f), OxaVec2(1.0f, 0.0f), OxaVec2(1.0f, 1.0f), OxaVec2(0.0f, 1.0f)};
    for (int k = 0; k < 4; ++k)
    {
        const OxaVec2 p = ApplyUnwrapPlacement(&placement, aCorners[k]);
        afCorners[2 * k] = p.x;
        afCorners[2 * k + 1] = p.y;
    }
}

// Both answers close the dialog as rejected; Yes first writes the settings into the tree. Without
// a change made through the dialog's controls nothing is asked.
void CAtlasMakerDialog::Cancel()
{
    if (m_bChanged)
    {
        const int nAnswer = g_pSysApp->MessageBoxQuestion(
            QStringLiteral("Changes were made to this atlas that are about to be lost.\nDo you wish to save these "
                           "settings in the tree?"),
            MessageBoxFlags::c_nYes | MessageBoxFlags::c_nNo, MessageBoxFlags::c_nYes);
        if (nAnswer == MessageBoxFlags::c_nYes)
        {
            StoreSettingsInTree();
            m_bChanged = false;
        }
    }
    reject();
}

// Gives the first entry of the material in map order, or null before the first layout and for a
// material that was not laid out; pKey is written only on success. The pointer leads into
// m_pGeometry, so it must not be kept past the next RecomputeAtlas.
const SUnwrapEntry* CAtlasMakerDialog::FindEntry(int nMaterialId, SUnwrapKey* pKey) const
{
    if (!m_pGeometry)
        return nullptr;
    for (const auto& [key, entry] : m_pGeometry->UnwrapEntries)
        if (key.MaterialID == nMaterialId)
        {
            if (pKey != nullptr)
                *pKey = key;
            return &entry;
        }
    return nullptr;
}

void CAtlasMakerDialog::StoreSettingsInTree()
{
    CTreeWindow* pWindow = FindTreeWindow();
    if (pWindow == nullptr)
        return;
    CAssets& assets = pWindow->GetTreeModel().GetAssets();
    // The undo state is taken before the first write, so that undoing brings back the former
    // settings of all materials together.
    g_pSysApp->SaveUndoState(&assets, "atlas settings", false);
    for (size_t i = 0; i < m_vecRows.size(); ++i)
    {
        // A material without an entry in the layout, such as an unticked one, keeps the settings
        // it has in the tree.
        SUnwrapKey key;
        if (FindEntry(m_vecMaterials[i].ID, &key) == nullptr)
            continue;
        const std::string strKey = key.AdjustmentKey();
        // Searched by ID rather than by index, since the snapshot leaves out groups and the tree's
        // list therefore has other positions. A material no longer in the tree is skipped.
        auto itMaterial = std::find_if(assets.m_asMaterials.begin(), assets.m_asMaterials.end(),
                                       [&](const CAssets::SMaterial& m) { return m.ID == m_vecMaterials[i].ID; });
        if (itMaterial == assets.m_asMaterials.end())
            continue;
        const CAtlasMaterialChildWidget* pRow = m_vecRows[i];
        itMaterial->Weight = static_cast<float>(pRow->m_pWeight->value()) / 1000.0f;
        itMaterial->FullHeight = pRow->m_pFullHeight->isChecked();
        itMaterial->UpdateMeshes = pRow->m_pUpdateCutouts->isChecked();
        itMaterial->MakeUvArea = pRow->m_pUVArea->isChecked();
        const auto itAdjustment = m_mapAdjustments.find(strKey);
        const SAtlasAdjustment adjustment =
            itAdjustment != m_mapAdjustments.end() ? itAdjustment->second : SAtlasAdjustment();
        itMaterial->TranslationX = adjustment.m_fX;
        itMaterial->TranslationY = adjustment.m_fY;
        itMaterial->ScaleX = adjustment.m_fScaleX;
        itMaterial->ScaleY = adjustment.m_fScaleY;
        itMaterial->Rotation = adjustment.m_fRotation;
    }
}

// Maps a texture coordinate into the entry's cell: scaled and rotated about the cell centre, then
// moved. The angle is in radians. With position (0.5, 0), size (0.5, 0.5), scale 1, no translation
// and a quarter turn, uv (1, 0) gives ax = 0.25 and ay = -0.25 and lands at (1, 0.5): the lower
// right corner moves to the upper right.
OxaVec2 CAtlasMakerDialog::CutoutCoord(const SUnwrapEntry& e, const OxaVec2& uv)
{
    const float ax = (uv.x * e.Size[0] - e.Size[0] / 2.0f) * e.Scale[0];
    const float ay = (uv.y * e.Size[1] - e.Size[1] / 2.0f) * e.Scale[1];
    const float c = std::cos(e.Rotation);
    const float s = std::sin(e.Rotation);
    return OxaVec2(c * ax - s * ay + e.Size[0] / 2.0f + e.Translation[0] + e.Position[0],
                   s * ax + c * ay + e.Size[1] / 2.0f + e.Translation[1] + e.Position[1]);
}

// Builds the whole OBJ text in memory and writes it with one call at the end, whose success is the
// result. Positions are multiplied by fScale, normals are kept, and texture coordinates are mapped
// into the atlas on the way out, so the LOD passed in stays unchanged.
bool CAtlasMakerDialog::WriteCutoutObj(const std::string& strPath, const SMeshLod& lod, float fScale,
                                       const SUnwrapEntry& entry)
{
    std::string strText;
    char szLine[256];
    for (const SMeshVertex& vertex : lod.Vertices)
    {
        const OxaVec2 uv = CutoutCoord(entry, vertex.TexCoord);
        std::snprintf(szLine, sizeof(szLine), "v %g %g %g\nvn %g %g %g\nvt %g %g\n",
                      static_cast<double>(vertex.Position.x * fScale), static_cast<double>(vertex.Position.y * fScale),
                      static_cast<double>(vertex.Position.z * fScale), static_cast<double>(vertex.Normal.x),
                      static_cast<double>(vertex.Normal.y), static_cast<double>(vertex.Normal.z),
                      static_cast<double>(uv.x), static_cast<double>(uv.y));
        strText += szLine;
    }
    if (lod.Indices.size() >= 3)
        for (size_t t = 0; t + 2 < lod.Indices.size(); t += 3)
        {
            // OBJ counts from 1. Each vertex wrote its own v, vn and vt line, so one number serves
            // for all three: indices 0, 1, 2 become "f 1/1/1 2/2/2 3/3/3". Indices left over after
            // the last full triangle are dropped by the loop's condition.
            const int a = lod.Indices[t] + 1;
            const int b = lod.Indices[t + 1] + 1;
            const int c = lod.Indices[t + 2] + 1;
            std::snprintf(szLine, sizeof(szLine), "f %d/%d/%d %d/%d/%d %d/%d/%d\n", a, a, a, b, b, b, c, c, c);
            strText += szLine;
        }
    return WriteBlocksAtomically(strPath, {OxaFileBlock{strText.data(), strText.size()}});
}

// Adds a copy of a source mesh to the target library and returns its new ID, or 0 when there is no
// source mesh to copy. With output 0 the copy's coordinates are mapped into the atlas; otherwise
// each LOD with indices goes to an OBJ file and the copy keeps the source's coordinates. strName
// is a path without extension, whose last part names the mesh.
int CAtlasMakerDialog::ExportCutoutMesh(int nMeshOutput, int nSourceMeshId, const SUnwrapEntry& entry,
                                        const std::string& strName, CAssets& target, int nAtlasMaterialId)
{
    if (nSourceMeshId == -1)
        return 0;
    CTreeWindow* pWindow = FindTreeWindow();
    if (pWindow == nullptr)
        return 0;
    CAssets& source = pWindow->GetTreeModel().GetAssets();
    const auto itSource = std::find_if(source.m_asMeshes.begin(), source.m_asMeshes.end(),
                                       [&](const CAssets::SMesh& mesh) { return mesh.ID == nSourceMeshId; });
    if (itSource == source.m_asMeshes.end())
        return 0;
    // AddMesh below may grow the vector itSource points into, so the mesh is copied before and the
    // iterator is not used afterwards.
    const CAssets::SMesh sourceMesh = *itSource; // the target may be the source's library

    const size_t nSlash = strName.find_last_of("/\\");
    std::string strAssetName = nSlash == std::string::npos ? strName : strName.substr(nSlash + 1);
    const int nIndex = target.AddMesh(strAssetName, -1);
    CAssets::SMesh& copy = target.m_asMeshes[static_cast<size_t>(nIndex)];
    copy.Embedded = true;
    copy.Lods = sourceMesh.Lods;
    // The atlas material's ID as the caller made it: a new library starts with default materials of its own.
    copy.MaterialID = nAtlasMaterialId;

    for (size_t k = 0; k < sourceMesh.Lods.size(); ++k)
    {
        const SMeshLod& lod = sourceMesh.Lods[k];
        if (lod.Indices.empty())
            continue;
        if (nMeshOutput == 0)
        {
            SMeshLod& target_lod = copy.Lods[k];
            for (SMeshVertex& vertex : target_lod.Vertices)
                vertex.TexCoord = CutoutCoord(entry, vertex.TexCoord);
            // The straighten points go through the same mapping as the vertices, so that they keep
            // their place relative to the moved texture.
            for (OxaVec2& point : target_lod.Straighten.Points)
                point = CutoutCoord(entry, point);
        }
        else
        {
            std::string strPath = strName;
            // The first LOD has no suffix and the next ones count from 2: "Oak_Cutout1.obj", then
            // "Oak_Cutout1_lod2.obj". A LOD without indices is skipped but still uses up its
            // number.
            if (k != 0)
                strPath += "_lod" + std::to_string(k + 1);
            strPath += ".obj";
            // A unitized mesh is scaled back by each LOD's own factor, any other by the factor of
            // the first LOD for all of them. Lods[0] exists, since this loop runs only when there
            // is at least one LOD.
            const float fScale = sourceMesh.Unitized ? lod.OrigScale : sourceMesh.Lods[0].OrigScale;
            if (!WriteCutoutObj(strPath, lod, fScale, entry))
                g_pSysApp->Print("<error> Could not save file [%s]\n", strPath.c_str());
        }
    }
    return copy.ID;
}

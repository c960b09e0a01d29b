/*
 * Builds the mesh pane and shows the library's current mesh in it. The base class CAssetPane works
 * on the list through the overrides here, which read and change m_asMeshes by index, and
 * m_nCurrentIndex picks the record that ShowCurrent copies into the widgets. While m_bUpdating is
 * set, LodIndexChanged ignores its calls, so filling widgets doesn't count as user input. The
 * preview is given a pointer to the shown record and has to let go of it before that record is
 * removed or overwritten. The level numbers 0, 1 and 2 tie the file rows, the level combo and the
 * preview together.
 */
#include "asset_panes/AssetMeshPane.h"

#include "asset_panes/AssetMeshSettings.h"
#include "mesh_tools/OpenGLPreview.h"
#include "mesh_tools/OptimalMeshDialog.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaSysApp.h"
#include "widgets/DoubleSpinBox.h"
#include "widgets/SvgIconEngine.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QSettings>
#include <QVBoxLayout>

namespace
{
// The texts that turn the general asset pane into the mesh pane. The entries are matched by
// position, so a new one must go where SAssetPaneTable expects it.
const SAssetPaneTable c_sMeshTable = {
    2,
    "Meshes",
    325,
    600,
    "No meshes",
    "Mesh",
    "Meshes",
    "meshes change",
    "paste mesh",
    "duplicate mesh",
    "Drag this mesh and drop it on a generator or the model to use it.",
    "Select a mesh to edit.",
    "Manage the meshes.",
    "Browse to a mesh file and add it as a mesh.",
    "Copy/Paste menu.",
};

const char* const c_szAlignmentKey = "preferences/meshpane/showalignmenthelp";

// One flag for the whole program, not one per pane: building a pane or calling
// SetAlignmentHelpShown changes it for all of them. It is created as true on the first call.
bool& AlignmentHelpFlag()
{
    static bool s_bShown = true;
    return s_bShown;
}

QLabel* MakeLabel(const char* szName, const char* szText, QWidget* pParent)
{
    auto* pLabel = new QLabel(QString::fromUtf8(szText), pParent);
    pLabel->setObjectName(szName);
    pLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return pLabel;
}

QPushButton* MakeIconButton(const char* szName, const char* szIcon, const char* szTip, QWidget* pParent)
{
    auto* pButton = new QPushButton(pParent);
    pButton->setObjectName(szName);
    pButton->setIcon(MakeSvgIcon(szIcon));
    pButton->setToolTip(szTip);
    pButton->setFixedSize(25, 23);
    return pButton;
}

// szTip may be null, as for m_pMoreLods: it becomes a null QString and the combo has no tooltip.
CNoWheelComboBox* MakeCombo(const char* szName, const char* szTip, QWidget* pParent)
{
    auto* pCombo = new CNoWheelComboBox(pParent);
    pCombo->setObjectName(szName);
    pCombo->setToolTip(szTip);
    return pCombo;
}
} // namespace

// Widgets are made first, then the fixed combo entries, then the connections, and UpdateGUI comes
// last. Adding the first entry to a combo changes its current index, so connecting earlier would
// run the change slots on a half-built pane.
CAssetMeshPane::CAssetMeshPane(QWidget* pParent) : CAssetPane(pParent, c_sMeshTable)
{
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setSpacing(4);
    pLayout->setContentsMargins(4, 4, 4, 4);
    pLayout->addLayout(m_pHeaderLayout);

    m_pwGeometryGroupBox = new QGroupBox("Geometry", this);
    m_pwGeometryGroupBox->setObjectName("m_pwGeometryGroupBox");
    m_pwGeometryGroupBox->setToolTip("Specify the mesh file and what processing should be applied to it.");
    pLayout->addWidget(m_pwGeometryGroupBox);
    auto* pGrid = new QGridLayout(m_pwGeometryGroupBox);
    pGrid->setSpacing(4);
    pGrid->setContentsMargins(4, 4, 4, 4);
    m_pMakeCutout = new QPushButton("Edit Mesh...", m_pwGeometryGroupBox);
    m_pMakeCutout->setObjectName("m_pMakeCutout");
    pGrid->addWidget(m_pMakeCutout, 0, 1);

    // Describes one level's widgets. The double pointers are the addresses of the pane's members,
    // through which the loop below stores what it creates.
    struct SLevelRow
    {
            QLabel** m_ppLabel;
            const char* m_szLabelName;
            const char* m_szLabel;
            CMyLineEdit** m_ppField;
            const char* m_szField;
            QPushButton** m_ppBrowse;
            const char* m_szBrowse;
            QPushButton** m_ppReload;
            const char* m_szReload;
            QPushButton** m_ppExport;
            const char* m_szExport;
            const char* m_szTip;
    };
    // The array index is the level number; ShowCurrent and FileField list the same fields in the
    // same order.
    const SLevelRow asRows[3] = {
        {&m_pwMainLabel, "m_pwMainLabel", "   High", &m_pwFilename, "m_pwFilename", &m_pwBrowse, "m_pwBrowse",
         &m_pwReload, "m_pwReload", &m_pwExport, "m_pwExport", "Highest LOD mesh file."},
        {&m_pwLOD1Label, "m_pwLOD1Label", "Med", &m_pwFilenameLevel1, "m_pwFilenameLevel1", &m_pwBrowseLevel1,
         "m_pwBrowseLevel1", &m_pwReloadLevel1, "m_pwReloadLevel1", &m_pwExportLevel1, "m_pwExportLevel1",
         "Middle LOD mesh file."},
        {&m_pwLOD2Label, "m_pwLOD2Label", "Low", &m_pwFilenameLevel2, "m_pwFilenameLevel2", &m_pwBrowseLevel2,
         "m_pwBrowseLevel2", &m_pwReloadLevel2, "m_pwReloadLevel2", &m_pwExportLevel2, "m_pwExportLevel2",
         "Lowest LOD mesh file."},
    };
    for (int i = 0; i < 3; ++i)
    {
        const SLevelRow& row = asRows[i];
        *row.m_ppLabel = MakeLabel(row.m_szLabelName, row.m_szLabel, m_pwGeometryGroupBox);
        if (i > 0)
            (*row.m_ppLabel)->setToolTip(row.m_szTip);
        auto* pField = new CMyLineEdit(m_pwGeometryGroupBox);
        pField->setObjectName(row.m_szField);
        pField->setToolTip(row.m_szTip);
        pField->setMaximumHeight(21);
        pField->m_pBuddy = this;
        *row.m_ppField = pField;
        *row.m_ppBrowse = MakeIconButton(row.m_szBrowse, "folder-open", "Browse...", m_pwGeometryGroupBox);
        (*row.m_ppBrowse)->setMinimumSize(21, 23);
        (*row.m_ppBrowse)->setMaximumSize(25, 23);
        *row.m_ppReload = MakeIconButton(row.m_szReload, "arrow-clockwise", "Reload this mesh.", m_pwGeometryGroupBox);
        *row.m_ppExport = MakeIconButton(row.m_szExport, "export", "Export this mesh...", m_pwGeometryGroupBox);
        // Row 0 belongs to the Edit Mesh button, so the levels take rows 1 to 3, which leaves 4
        // and 5 for More and Draft.
        pGrid->addWidget(*row.m_ppLabel, i + 1, 0);
        pGrid->addWidget(pField, i + 1, 1);
        pGrid->addWidget(*row.m_ppBrowse, i + 1, 2);
        pGrid->addWidget(*row.m_ppReload, i + 1, 3);
        pGrid->addWidget(*row.m_ppExport, i + 1, 4);
    }
    m_pMoreLodsLabel = MakeLabel("m_pMoreLodsLabel", "More", m_pwGeometryGroupBox);
    m_pMoreLods = MakeCombo("m_pMoreLods", nullptr, m_pwGeometryGroupBox);
    pGrid->addWidget(m_pMoreLodsLabel, 4, 0);
    pGrid->addWidget(m_pMoreLods, 4, 1);
    m_pDraftLabel = MakeLabel("m_pDraftLabel", "Draft", m_pwGeometryGroupBox);
    m_pDraft = new QWidget(m_pwGeometryGroupBox);
    m_pDraft->setObjectName("m_pDraft");
    auto* pDraftLayout = new QHBoxLayout(m_pDraft);
    pDraftLayout->setContentsMargins(0, 0, 0, 0);
    m_pSimpleAtDraft = new QCheckBox("Switch to simple mesh", m_pDraft);
    m_pSimpleAtDraft->setObjectName("m_pSimpleAtDraft");
    pDraftLayout->addWidget(m_pSimpleAtDraft);
    pDraftLayout->addStretch(1);
    pGrid->addWidget(m_pDraftLabel, 5, 0);
    pGrid->addWidget(m_pDraft, 5, 1);

    m_pwPreview = new COpenGLPreview(this);
    m_pwPreview->setObjectName("m_pwPreview");
    m_pwPreview->setMinimumSize(20, 20);
    m_pwPreview->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    pLayout->addWidget(m_pwPreview, 1);

    auto* pShowRow = new QHBoxLayout;
    pShowRow->setSpacing(4);
    auto* pShowLabel = new QLabel("Show", this);
    pShowLabel->setObjectName("label_8");
    m_pwLodCombo = MakeCombo("m_pwLodCombo", "Choose which LOD mesh is displayed.", this);
    // The positions are the level numbers that LodIndexChanged receives, so the order must stay
    // High, Med, Low.
    m_pwLodCombo->addItems({"High", "Med", "Low"});
    m_pwShowAlignmentHelp = new QCheckBox("Alignment", this);
    m_pwShowAlignmentHelp->setObjectName("m_pwShowAlignmentHelp");
    m_pwShowAlignmentHelp->setChecked(true);
    m_pwShowAlignmentHelp->setToolTip("For best results, use the \"Orientation\" and \"Flip\" options to orient\nthe "
                                      "mesh based on its intended use as indicated by the figure.");
    m_pwStats = new QLabel("V:0 F:0", this);
    m_pwStats->setObjectName("m_pwStats");
    m_pwStats->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_pwStats->setToolTip("Reports the number of vertices in the mesh.");
    pShowRow->addWidget(pShowLabel);
    pShowRow->addWidget(m_pwLodCombo);
    pShowRow->addWidget(m_pwShowAlignmentHelp);
    pShowRow->addStretch(10);
    pShowRow->addWidget(m_pwStats);
    pLayout->addLayout(pShowRow);

    auto* pSettingsRow = new QHBoxLayout;
    auto* pTransform = new QGroupBox("Transform", this);
    pTransform->setObjectName("groupBox_2");
    auto* pTransformForm = new QFormLayout(pTransform);
    pTransformForm->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    pTransformForm->setSpacing(4);
    pTransformForm->setContentsMargins(4, 4, 4, 4);
    m_pwOrient = MakeCombo("m_pwOrient",
                           "Reorient the mesh, if necessary.  Often used to convert coordinate systems and align the "
                           "mesh for use as a frond or leaf.",
                           pTransform);
    m_pwFlip = MakeCombo("m_pwFlip",
                         "Flip the model around the specified axis.  Often used to convert coordinate systems and "
                         "align the mesh for use as a frond or leaf.",
                         pTransform);
    // ShowCurrent uses the stored Flip directly as the row, so reordering these items would change
    // what existing meshes show.
    for (const char* szItem : c_aszMeshFlipItems)
        m_pwFlip->addItem(szItem);
    m_pwFlipNormals = new QCheckBox(pTransform);
    m_pwFlipNormals->setObjectName("m_pwFlipNormals");
    m_pwFlipNormals->setToolTip("Make the models normals point in the opposite direction.");
    m_pwFixWinding = new QCheckBox(pTransform);
    m_pwFixWinding->setObjectName("m_pwFixWinding");
    m_pwFixWinding->setToolTip("Ensure that the winding of each face matches the surface normals (ensures proper "
                               "face culling in real-time rendering).");
    pTransformForm->addRow("Orient", m_pwOrient);
    pTransformForm->addRow("Flip", m_pwFlip);
    pTransformForm->addRow("Flip normals", m_pwFlipNormals);
    pTransformForm->addRow("Fix winding", m_pwFixWinding);
    pSettingsRow->addWidget(pTransform, 1);

    auto* pRightColumn = new QVBoxLayout;
    m_pwWindGroupBox = new QGroupBox("Wind direction", this);
    m_pwWindGroupBox->setObjectName("m_pwWindGroupBox");
    m_pwWindGroupBox->setToolTip("These options provide data about this mesh to the wind system.");
    auto* pWindForm = new QFormLayout(m_pwWindGroupBox);
    pWindForm->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    pWindForm->setSpacing(4);
    pWindForm->setContentsMargins(4, 4, 4, 4);
    const char* szGrowthTip = "Specifies the axis that will align with the wind direction.";
    const char* szRippleTip = "Specifies the vector along which rippling will occur.";
    m_pwWind = MakeCombo("m_pwWind", szGrowthTip, m_pwWindGroupBox);
    // Here the row isn't the stored value: MeshWindRow finds it from WindX, WindY and WindZ, so
    // the items and that function must agree on the order.
    for (const char* szItem : c_aszMeshWindItems)
        m_pwWind->addItem(szItem);
    m_pwRipple = MakeCombo("m_pwRipple", szRippleTip, m_pwWindGroupBox);
    for (const char* szItem : c_aszMeshRippleItems)
        m_pwRipple->addItem(szItem);
    auto* pGrowthLabel = new QLabel("Growth", m_pwWindGroupBox);
    pGrowthLabel->setToolTip(szGrowthTip);
    auto* pRippleLabel = new QLabel("Ripple", m_pwWindGroupBox);
    pRippleLabel->setToolTip(szRippleTip);
    pWindForm->addRow(pGrowthLabel, m_pwWind);
    pWindForm->addRow(pRippleLabel, m_pwRipple);
    auto* pScaleGroup = new QGroupBox("Scale", this);
    pScaleGroup->setObjectName("groupBox");
    auto* pScaleGrid = new QGridLayout(pScaleGroup);
    pScaleGrid->setSpacing(4);
    pScaleGrid->setContentsMargins(4, 4, 4, 4);
    m_pwScale = new CDoubleSpinBox(pScaleGroup);
    m_pwScale->setObjectName("m_pwScale");
    m_pwScale->setDecimals(3);
    m_pwScale->setSingleStep(0.01);
    m_pwScale->setToolTip("Each instance of this mesh is scaled by this amount");
    m_pwComputeScale = new QPushButton("Compute", pScaleGroup);
    m_pwComputeScale->setObjectName("m_pwComputeScale");
    m_pwComputeScale->setToolTip("Computes a scale based on UV area");
    pScaleGrid->addWidget(MakeLabel("label_9", "Value", pScaleGroup), 0, 0);
    pScaleGrid->addWidget(m_pwScale, 0, 1);
    pScaleGrid->addWidget(m_pwComputeScale, 1, 0, 1, 2);
    pRightColumn->addWidget(m_pwWindGroupBox, 1);
    pRightColumn->addWidget(pScaleGroup, 1);
    pSettingsRow->addLayout(pRightColumn, 1);
    pLayout->addLayout(pSettingsRow);

    // The orientation rows carry their stored value as item data.
    m_pwOrient->clear();
    // The row and the stored Orient can differ, which is why ShowCurrent asks MeshOrientRow for
    // the row instead of using the value itself.
    for (const SMeshOrientRow& row : c_asMeshOrientRows)
        m_pwOrient->addItem(row.m_szText, row.m_nOrient);

    setAcceptDrops(true);
    m_pwPreview->show();

    // The three levels share one slot for each action, so a slot has to learn the level from its
    // sender; LevelOf turns such a widget into 0, 1 or 2.
    for (QPushButton* pButton : {m_pwBrowse, m_pwBrowseLevel1, m_pwBrowseLevel2})
        connect(pButton, SIGNAL(clicked()), this, SLOT(Browse()));
    for (QPushButton* pButton : {m_pwReload, m_pwReloadLevel1, m_pwReloadLevel2})
        connect(pButton, SIGNAL(clicked()), this, SLOT(Reload()));
    for (QPushButton* pButton : {m_pwExport, m_pwExportLevel1, m_pwExportLevel2})
        connect(pButton, SIGNAL(clicked()), this, SLOT(Export()));
    for (CMyLineEdit* pField : {m_pwFilename, m_pwFilenameLevel1, m_pwFilenameLevel2})
        connect(pField, SIGNAL(editingFinished()), this, SLOT(Filename()));
    connect(m_pMakeCutout, SIGNAL(clicked()), this, SLOT(EditCutout()));
    connect(m_pwFixWinding, SIGNAL(toggled(bool)), this, SLOT(FixWinding(bool)));
    connect(m_pwFlipNormals, SIGNAL(toggled(bool)), this, SLOT(FlipNormals(bool)));
    connect(m_pSimpleAtDraft, SIGNAL(toggled(bool)), this, SLOT(DraftIsSimple(bool)));
    connect(m_pwFlip, SIGNAL(currentIndexChanged(int)), this, SLOT(FlipChange(int)));
    connect(m_pwOrient, SIGNAL(currentIndexChanged(int)), this, SLOT(OrientChange(int)));
    connect(m_pwWind, SIGNAL(currentIndexChanged(int)), this, SLOT(WindChange(int)));
    connect(m_pwRipple, SIGNAL(currentIndexChanged(int)), this, SLOT(RippleChange(int)));
    connect(m_pMoreLods, SIGNAL(currentIndexChanged(int)), this, SLOT(MoreChanged(int)));
    connect(m_pwScale, SIGNAL(valueChanged(double)), this, SLOT(ScaleChanged(double)));
    connect(m_pwScale, SIGNAL(editingFinished()), this, SLOT(ScaleDone()));
    connect(m_pwScale, SIGNAL(StartSpin()), this, SLOT(ScaleStartScroll()));
    connect(m_pwScale, SIGNAL(EndSpin()), this, SLOT(EndScroll()));
    connect(m_pwLodCombo, SIGNAL(currentIndexChanged(int)), this, SLOT(LodIndexChanged(int)));
    // After the frame's change of the current mesh (connected before this), the preview starts on High again.
    connect(m_pwNameCombo, &QComboBox::currentIndexChanged, this, [this](int) {
        // A refill of the name combo also changes its index. Without this test, one made while
        // m_bUpdating is set would throw the user back to High.
        if (!m_bUpdating)
            m_pwLodCombo->setCurrentIndex(0);
    });

    // The alignment switch as the user left it, when it was ever stored.
    const QSettings settings;
    // Without the contains test a first run would read an invalid value, which toBool turns into
    // false, and the help would start switched off.
    if (settings.contains(c_szAlignmentKey))
        m_pwShowAlignmentHelp->setChecked(settings.value(c_szAlignmentKey).toBool());
    AlignmentHelpFlag() = m_pwShowAlignmentHelp->isChecked();
    m_pwPreview->update();
    connect(m_pwShowAlignmentHelp, SIGNAL(toggled(bool)), this, SLOT(SlotAlignmentHelp(bool)));
    connect(m_pwComputeScale, SIGNAL(clicked()), this, SLOT(ComputeScale()));

    // The draft row is built and ShowCurrent fills it, but it is hidden here; hidden widgets take
    // no room in the grid.
    m_pDraft->hide();
    m_pDraftLabel->hide();
    // Needs the widgets made above. In a constructor a virtual call ends at this class, so a
    // subclass's override wouldn't run.
    UpdateGUI();
}

CAssetMeshPane::~CAssetMeshPane() = default;

bool CAssetMeshPane::IsAlignmentHelpShown()
{
    return AlignmentHelpFlag();
}

void CAssetMeshPane::SetAlignmentHelpShown(bool bShown)
{
    AlignmentHelpFlag() = bShown;
}

bool CAssetMeshPane::event(QEvent* pEvent)
{
    return CAssetPane::event(pEvent);
}

// Null without a library or with an index outside the list. The pointer refers to the list's own
// record, so fetch it again after meshes are added, removed or swapped.
CAssets::SMesh* CAssetMeshPane::GetCurrentMesh() const
{
    if (m_pAssets == nullptr || m_nCurrentIndex < 0 || m_nCurrentIndex >= GetAssetCount())
        return nullptr;
    return &m_pAssets->m_asMeshes[static_cast<size_t>(m_nCurrentIndex)];
}

// Counts 0 without a library. The name, ID and edit methods below don't check again: they need an
// attached library and, for the mesh they work on, an index below this count.
int CAssetMeshPane::GetAssetCount() const
{
    return m_pAssets != nullptr ? static_cast<int>(m_pAssets->m_asMeshes.size()) : 0;
}

std::string CAssetMeshPane::GetAssetName(int nIndex) const
{
    return m_pAssets->m_asMeshes[static_cast<size_t>(nIndex)].Name;
}

int CAssetMeshPane::GetAssetId(int nIndex) const
{
    return m_pAssets->m_asMeshes[static_cast<size_t>(nIndex)].ID;
}

void CAssetMeshPane::SetAssetName(int nIndex, const std::string& strName)
{
    m_pAssets->m_asMeshes[static_cast<size_t>(nIndex)].Name = strName;
}

int CAssetMeshPane::AddAsset(const std::string& strName)
{
    std::string strUsed = strName;
    return m_pAssets->AddMesh(strUsed, -1);
}

void CAssetMeshPane::RemoveAsset(int nIndex)
{
    // The preview must not keep a record the removal frees.
    m_pwPreview->SetMesh(nullptr, false);
    m_pAssets->RemoveMesh(static_cast<size_t>(nIndex));
}

void CAssetMeshPane::SwapAssets(int nFirst, int nSecond)
{
    // Whole records trade places, ID included, so a MoreLodsMeshID that names one of them still
    // finds it.
    std::swap(m_pAssets->m_asMeshes[static_cast<size_t>(nFirst)], m_pAssets->m_asMeshes[static_cast<size_t>(nSecond)]);
}

// Gives the target the source's data but keeps its own name and ID; a negative nSourceIndex means
// the clipboard. Pasting "Pine" with ID 3 onto "Oak" with ID 7 leaves a mesh "Oak" with ID 7 that
// has Pine's files and settings.
void CAssetMeshPane::TakeSettings(int nIndex, int nSourceIndex)
{
    CAssets::SMesh& sMesh = m_pAssets->m_asMeshes[static_cast<size_t>(nIndex)];
    // A copy of the source first: the list may be the source's own.
    CAssets::SMesh sSource = nSourceIndex < 0 ? m_sClipboard : m_pAssets->m_asMeshes[static_cast<size_t>(nSourceIndex)];
    const std::string strName = sMesh.Name;
    // Other meshes refer to this one by ID through MoreLodsMeshID, so taking over the source's ID
    // would break those links and could give two meshes the same one.
    const int32_t nId = sMesh.ID;
    // The geometry travels with the record; the combined levels the model derives are never copied.
    sSource.CombinedInfo.Reset();
    // Done before the move, as the preview may still point at the record whose geometry is about
    // to be replaced.
    m_pwPreview->SetMesh(nullptr, false);
    sMesh = std::move(sSource);
    sMesh.Name = strName;
    sMesh.ID = nId;
}

void CAssetMeshPane::CopyToClipboard(int nIndex)
{
    m_sClipboard = m_pAssets->m_asMeshes[static_cast<size_t>(nIndex)];
    m_sClipboard.CombinedInfo.Reset();
}

void CAssetMeshPane::FillEntries(std::vector<SAssetEntry>& vecEntries) const
{
    m_pAssets->GetMeshNames(vecEntries);
}

void CAssetMeshPane::RefreshReferences()
{
    if (m_pAssets != nullptr && m_pAssets->m_pTreeModel != nullptr)
        m_pAssets->m_pTreeModel->RefreshMeshReferences(true, true);
}

// Copies the current record into the widgets. The caller must have set m_bUpdating, or the changes
// made here would reach the slots as if the user had made them; once a mesh is shown, the flag is
// left set.
void CAssetMeshPane::ShowCurrent()
{
    CAssets::SMesh* pMesh = GetCurrentMesh();
    if (pMesh == nullptr)
        return;
    // Only a mesh read from files has file names, orientation and normal settings to edit; for
    // embedded meshes and collections the transform widgets show neutral values and are disabled.
    const bool bFileBased = !pMesh->Embedded && !pMesh->Collection;
    CMyLineEdit* apFields[3] = {m_pwFilename, m_pwFilenameLevel1, m_pwFilenameLevel2};
    QPushButton* apReload[3] = {m_pwReload, m_pwReloadLevel1, m_pwReloadLevel2};
    QPushButton* apBrowse[3] = {m_pwBrowse, m_pwBrowseLevel1, m_pwBrowseLevel2};
    QPushButton* apExport[3] = {m_pwExport, m_pwExportLevel1, m_pwExportLevel2};
    for (int i = 0; i < 3; ++i)
    {
        const SMeshLod& lod = pMesh->Lods[static_cast<size_t>(i)];
        if (bFileBased)
            apFields[i]->setText(QString::fromUtf8(lod.Filename.c_str()));
        else
            apFields[i]->setText(lod.Indices.empty() ? QString() : QStringLiteral("<Embedded>"));
        apFields[i]->setEnabled(bFileBased);
        apReload[i]->setEnabled(bFileBased);
        // Browsing stays possible for an embedded mesh, only collections refuse it; export depends
        // solely on the level having triangles.
        apBrowse[i]->setEnabled(!pMesh->Collection);
        apExport[i]->setEnabled(!lod.Indices.empty());
    }
    m_pwFixWinding->setChecked(bFileBased && pMesh->FixWinding);
    m_pwFlipNormals->setChecked(bFileBased && pMesh->FlipNormals);
    m_pwFlip->setCurrentIndex(bFileBased ? pMesh->Flip : 0);
    m_pwOrient->setCurrentIndex(bFileBased ? MeshOrientRow(pMesh->Orient) : 0);
    for (QWidget* pWidget : std::initializer_list<QWidget*>{m_pwFixWinding, m_pwFlipNormals, m_pwFlip, m_pwOrient})
        pWidget->setEnabled(bFileBased);
    m_pMakeCutout->setEnabled(!pMesh->Collection);

    // Remembered before SetMesh, so the level in view is the same afterwards, whatever SetMesh
    // does to m_nLod.
    const int nShown = m_pwPreview->m_nLod;
    m_pwPreview->SetMesh(pMesh, false);
    // LodIndexChanged returns at once while the flag is set, which would leave the old statistics
    // on show. It is lowered for this one call and raised again for the widgets that follow.
    m_bUpdating = false;
    LodIndexChanged(nShown);
    m_bUpdating = true;

    m_pwWind->setCurrentIndex(MeshWindRow(pMesh->WindX, pMesh->WindY, pMesh->WindZ));
    m_pwRipple->setCurrentIndex(MeshRippleRow(*pMesh));
    m_pSimpleAtDraft->setChecked(pMesh->DraftIsSimple);
    // Overwrites the texts from the loop above, for empty levels too, so "<Embedded>" stays
    // visible only for a collection that isn't embedded.
    if (pMesh->Embedded)
        for (CMyLineEdit* pField : apFields)
            pField->setText(QStringLiteral("Embedded"));

    m_pMoreLods->clear();
    // The first entry of an empty combo becomes current by itself, so None is chosen when no other
    // mesh has the stored ID.
    m_pMoreLods->addItem("None", -1);
    // The mesh itself is left out, so it can't be picked as its own source of further levels. With
    // meshes of ID 1, 2 and 3, the current one 2 and MoreLodsMeshID 3, the entries are None, 1 and
    // 3; at the last the count is 3, so row 2 is selected.
    for (const CAssets::SMesh& sOther : m_pAssets->m_asMeshes)
        if (&sOther != pMesh)
        {
            m_pMoreLods->addItem(QString::fromUtf8(sOther.Name.c_str()), sOther.ID);
            if (sOther.ID == pMesh->MoreLodsMeshID)
                m_pMoreLods->setCurrentIndex(m_pMoreLods->count() - 1);
        }
    m_pwScale->setValue(pMesh->Scale);
}

void CAssetMeshPane::ShowNone()
{
    m_pwPreview->SetMesh(nullptr, false);
    for (CMyLineEdit* pField : {m_pwFilename, m_pwFilenameLevel1, m_pwFilenameLevel2})
        pField->setStyleSheet(" ");
}

void CAssetMeshPane::UpdateGUI()
{
    CAssetPane::UpdateGUI();
}

// Updates the statistics and then the preview. ShowCurrent calls it directly, because a combo
// whose index doesn't change sends no signal.
void CAssetMeshPane::LodIndexChanged(int nIndex)
{
    if (m_bUpdating)
        return;
    const CAssets::SMesh* pMesh = GetCurrentMesh();
    if (GetAssetCount() > 0 && pMesh != nullptr && nIndex >= 0 && nIndex < 3)
    {
        const SMeshLod& lod = pMesh->Lods[static_cast<size_t>(nIndex)];
        const bool bQuads = m_pAssets->m_pTreeModel != nullptr && m_pAssets->m_pTreeModel->m_bQuadLeaves;
        // A quad entry takes four indices even when it holds a triangle, so 12 quad indices are 3
        // faces, while 12 triangle indices are 4. Without a model triangles are counted.
        const size_t nFaces = bQuads ? lod.QuadIndices.size() / 4 : lod.Indices.size() / 3;
        QString strStats = QStringLiteral("V:%1  F:%2").arg(lod.Vertices.size()).arg(nFaces);
        // Leaf references count as anchors, and a level with neither has no A part: 24 vertices,
        // 36 triangle indices and 2 anchors read "V:24  F:12  A:2".
        const size_t nAnchors = lod.Anchors.size() + lod.LeafReferences.size();
        if (nAnchors != 0)
            strStats += QStringLiteral("  A:%1").arg(nAnchors);
        m_pwStats->setText(strStats);
    }
    ShowPreviewLevel(nIndex);
}

void CAssetMeshPane::ShowPreviewLevel(int nLevel)
{
    // Compared before m_nLod is assigned: only a real change marks the preview dirty, while the
    // repaint is asked for in either case.
    if (m_pwPreview->m_nLod != nLevel)
        m_pwPreview->m_bDirty = true;
    m_pwPreview->m_nLod = nLevel;
    m_pwPreview->update();
}

void CAssetMeshPane::OnLineEditFocusIn(QLineEdit* pEdit)
{
    const int nLevel = LevelOf(pEdit, m_pwFilename, m_pwFilenameLevel1, m_pwFilenameLevel2);
    const CAssets::SMesh* pMesh = GetCurrentMesh();
    if (nLevel < 0 || pMesh == nullptr)
        return;
    // A level with neither geometry nor a file name has nothing to show, so focusing its field
    // leaves the preview on the level it had.
    if (!pMesh->Lods[static_cast<size_t>(nLevel)].Vertices.empty() || !pEdit->text().isEmpty())
        m_pwLodCombo->setCurrentIndex(nLevel);
}

void CAssetMeshPane::resizeEvent(QResizeEvent* pEvent)
{
    CAssetPane::resizeEvent(pEvent);
    // Replaces the constructor's minimum height of 20: a pane 600 high keeps at least 120 for the
    // preview, one 50 high only 10.
    m_pwPreview->setMinimumHeight(pEvent->size().height() / 5);
}

void CAssetMeshPane::RefreshPreview(bool bPreviewDirty)
{
    if (bPreviewDirty)
    {
        m_pwPreview->m_bDirty = true;
        m_pwPreview->update();
    }
    m_pwPreview->update();
    UpdateGUI();
}

int CAssetMeshPane::LevelOf(QObject* pSender, QWidget* pHigh, QWidget* pMed, QWidget* pLow)
{
    // In Qt, sender() is null when a slot is called directly; testing this first keeps it from
    // matching a widget that is null too.
    if (pSender == nullptr)
        return -1;
    if (pSender == pHigh)
        return 0;
    if (pSender == pMed)
        return 1;
    return pSender == pLow ? 2 : -1;
}

// The reverse of LevelOf for the file fields: null for a number outside 0 to 2, so LevelOf's -1
// can be passed on.
CMyLineEdit* CAssetMeshPane::FileField(int nLevel) const
{
    CMyLineEdit* const apFields[3] = {m_pwFilename, m_pwFilenameLevel1, m_pwFilenameLevel2};
    return nLevel >= 0 && nLevel < 3 ? apFields[nLevel] : nullptr;
}

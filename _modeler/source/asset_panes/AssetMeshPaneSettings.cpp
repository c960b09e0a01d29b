// The mesh pane's settings that are not file names: the reader's transform (read again at once), the wind
// system's directions, the further-levels mesh, the scale with its drag protocol and its computation, the draft
// switch and the alignment figure.
#include "asset_panes/AssetMeshPane.h"
#include "asset_panes/AssetMeshSettings.h"
#include "mesh_tools/OpenGLPreview.h"
#include "widgets/DoubleSpinBox.h"

#include <QSettings>

// Needs a current mesh: the pointer is not tested here, so a slot must check it before the call.
// All levels are read because the transform settings belong to the mesh, not to a level.
void CAssetMeshPane::ReadAgain()
{
    CAssets::SMesh* pMesh = GetCurrentMesh();
    LoadMeshFile(*pMesh, -1);
    m_pwPreview->SetMesh(nullptr, false);
    UpdateGUI();
    RefreshReferences();
}

// The index can be -1, which Qt emits when a combo box is emptied, so negative rows are ignored.
void CAssetMeshPane::OrientChange(int iCurrentIndex)
{
    CAssets::SMesh* pMesh = GetCurrentMesh();
    if (m_bUpdating || pMesh == nullptr || iCurrentIndex < 0)
        return;
    SaveUndo("orient change");
    // The stored value is the row's item data, since the rows are not in value order: the
    // orientation table begins with value 6, and value 0 sits in row 4.
    pMesh->Orient = m_pwOrient->itemData(iCurrentIndex).toInt();
    ReadAgain();
}

void CAssetMeshPane::FlipChange(int iCurrentIndex)
{
    CAssets::SMesh* pMesh = GetCurrentMesh();
    if (m_bUpdating || pMesh == nullptr || iCurrentIndex < 0)
        return;
    SaveUndo("flip change");
    // Here the row number itself is the stored value, so the order of the flip rows must not
    // change.
    pMesh->Flip = iCurrentIndex;
    ReadAgain();
}

void CAssetMeshPane::FlipNormals(bool bState)
{
    CAssets::SMesh* pMesh = GetCurrentMesh();
    if (m_bUpdating || pMesh == nullptr)
        return;
    SaveUndo("flip normals change");
    pMesh->FlipNormals = bState;
    ReadAgain();
}

void CAssetMeshPane::FixWinding(bool bState)
{
    CAssets::SMesh* pMesh = GetCurrentMesh();
    if (m_bUpdating || pMesh == nullptr)
        return;
    SaveUndo("winding fix change");
    pMesh->FixWinding = bState;
    ReadAgain();
}

// Changes no geometry, so unlike the transform slots it reads no file. Row 3, "-X", stores (-1, 0,
// 0).
void CAssetMeshPane::WindChange(int iCurrentIndex)
{
    CAssets::SMesh* pMesh = GetCurrentMesh();
    if (m_bUpdating || pMesh == nullptr || iCurrentIndex < 0)
        return;
    SaveUndo("wind direction change");
    const OxaVec3 vecAxis = MeshWindVector(iCurrentIndex);
    pMesh->WindX = vecAxis.x;
    pMesh->WindY = vecAxis.y;
    pMesh->WindZ = vecAxis.z;
    RefreshReferences();
}

void CAssetMeshPane::RippleChange(int iCurrentIndex)
{
    CAssets::SMesh* pMesh = GetCurrentMesh();
    if (m_bUpdating || pMesh == nullptr || iCurrentIndex < 0)
        return;
    SaveUndo("ripple direction change");
    SetMeshRipple(*pMesh, iCurrentIndex);
    RefreshReferences();
}

void CAssetMeshPane::MoreChanged(int iCurrentIndex)
{
    CAssets::SMesh* pMesh = GetCurrentMesh();
    if (m_bUpdating || pMesh == nullptr || iCurrentIndex < 0)
        return;
    SaveUndo("mesh lod change");
    // The item data holds a mesh ID, not a list position.
    pMesh->MoreLodsMeshID = m_pMoreLods->itemData(iCurrentIndex).toInt();
    RefreshReferences();
}

void CAssetMeshPane::DraftIsSimple(bool bState)
{
    CAssets::SMesh* pMesh = GetCurrentMesh();
    if (m_bUpdating || pMesh == nullptr)
        return;
    SaveUndo("draft mesh change");
    pMesh->DraftIsSimple = bState;
    UpdateGUI();
    RefreshReferences();
}

// Opens a drag of the scale. The undo step is recorded here once and m_bScrolling keeps ScaleDone
// from adding more, so a drag from 1.0 to 1.5 through many values is undone in one step.
void CAssetMeshPane::ScaleStartScroll()
{
    if (m_bUpdating || GetCurrentMesh() == nullptr)
        return;
    SaveUndo("scale change");
    m_bScrolling = true;
}

// Values count here just during a drag. Outside one, a change waits for ScaleDone, which then
// records its own step.
void CAssetMeshPane::ScaleChanged(double)
{
    if (m_bUpdating || !m_bScrolling)
        return;
    ScaleDone();
}

void CAssetMeshPane::ScaleDone()
{
    CAssets::SMesh* pMesh = GetCurrentMesh();
    if (m_bUpdating || pMesh == nullptr)
        return;
    if (!m_bScrolling)
        SaveUndo("scale change");
    // Read from the spin box, so the slot serves a finished edit and the steps of a drag alike.
    pMesh->Scale = static_cast<float>(m_pwScale->value());
    RefreshReferences();
}

// Has no guard, so the flag is cleared even if the mesh went away during the drag; left set, it
// would make later edits skip their undo step.
void CAssetMeshPane::EndScroll()
{
    m_bScrolling = false;
}

void CAssetMeshPane::ComputeScale()
{
    CAssets::SMesh* pMesh = GetCurrentMesh();
    if (m_bUpdating || pMesh == nullptr)
        return;
    SaveUndo("scale change");
    // Starts from the current scale, which stays when no level has triangles to measure.
    float fScale = pMesh->Scale;
    if (ComputeMeshScale(*pMesh, fScale))
        pMesh->Scale = fScale;
    UpdateGUI();
    RefreshReferences();
}

// A display preference, not a model edit: it records no undo step, applies to the whole process at
// once and is stored in the settings.
void CAssetMeshPane::SlotAlignmentHelp(bool bState)
{
    if (m_bUpdating)
        return;
    SetAlignmentHelpShown(bState);
    m_pwPreview->update();
    QSettings().setValue("preferences/meshpane/showalignmenthelp", bState);
}

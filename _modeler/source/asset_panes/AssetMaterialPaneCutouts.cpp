// The material pane's "Cutouts/Meshes" and "UV Areas" tabs: choosing, creating, showing and removing the cut-out
// meshes of the current material, and adding, editing, removing, exporting and importing its UV areas.
#include <GL/glew.h>

#include "asset_panes/AssetMaterialPane.h"

#include "asset_panes/AssetMeshPane.h"
#include "mesh_tools/UVMeshDialog.h"
#include "mesh_tools/UVMeshWidget.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/OxaXMLFileWriter.h"
#include "oxacommon/OxaXMLInterface.h"
#include "shell/mainwindow.h"
#include "widgets/MessageBoxFlags.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <algorithm>
#include <pugixml.hpp>

namespace
{
// Passed to the writer's Open for an export. ReadUVAreaFile does not look for it, so an import
// doesn't depend on this text.
constexpr const char* c_szUVAreaComment = "Grovanith UV Areas";
// Root element of an exported file. ReadUVAreaFile compares the root's name with this same
// constant and refuses the file when it differs, so changing it would make earlier exports
// unreadable.
constexpr const char* c_szUVAreasElement = "UVAreas";
constexpr const char* c_szUVAreaElement = "UVArea";
constexpr const char* c_szUVFilter = "XML Files (*.xml)";
// The import dialog also lists other extensions: the root element's name decides whether a file is
// accepted, not its suffix.
constexpr const char* c_szUVImportFilter = "XML Files (*.xml);All Files (*.*)";
// Positions of the widgets in a row's layout.
constexpr int c_nMeshRowCombo = 0;
constexpr int c_nMeshRowEdit = 1;
constexpr int c_nMeshRowGoTo = 2;
constexpr int c_nMeshRowDelete = 3;
constexpr int c_nUVRowEdit = 0;
constexpr int c_nUVRowDelete = 1;
constexpr int c_nCutoutMeshKind = 2;

// One chooser shared by all material panes, created empty on first use. While one is set, SaveUVs
// asks it for the path instead of opening the main window's file dialog.
CAssetMaterialPane::SaveFileChooser& UVSaveChooser()
{
    static CAssetMaterialPane::SaveFileChooser s_chooser;
    return s_chooser;
}

// The cast gives null when there is no application object or it is not a MainWindow, so each
// caller tests the result before using it.
MainWindow* MaterialPaneMainWindow()
{
    return dynamic_cast<MainWindow*>(g_pSysApp);
}

// The row handlers call this before they open or show another window, so the clicked button does
// not stay drawn as pressed. A sender that is not a button, or a null one, is ignored.
void ReleaseRowButton(QObject* pSender)
{
    if (auto* pButton = qobject_cast<QAbstractButton*>(pSender))
        pButton->setDown(false);
}
} // namespace

void CAssetMaterialPane::SetSaveFileChooser(SaveFileChooser chooser)
{
    UVSaveChooser() = std::move(chooser);
}

// Finds a row by comparing the sending widget with the one at nPosition in each row's layout, so
// the slots need no index of their own. A missing layout or a position past its end counts as no
// match. The result is -1 when nothing matches, and callers must check it before indexing. For
// example, a click on the delete button of the third mesh row gives 2.
int CAssetMaterialPane::RowOfSender(const std::vector<QWidget*>& vecRows, int nPosition, const QObject* pSender)
{
    if (pSender == nullptr)
        return -1;
    for (size_t i = 0; i < vecRows.size(); ++i)
    {
        QLayout* pLayout = vecRows[i]->layout();
        QLayoutItem* pItem = pLayout != nullptr ? pLayout->itemAt(nPosition) : nullptr;
        if (pItem != nullptr && pItem->widget() == pSender)
            return static_cast<int>(i);
    }
    return -1;
}

// Maps a pane row to its mesh link: row 0 is the main cut-out, and row n is supplemental entry n -
// 1, so row 3 is SupplementalCutoutMeshIDs[2]. There is no range check here: callers first make
// sure that nRow lies between 0 and the number of supplemental entries, that number included. The
// reference points into the material and must not be kept across a change of the list or of the
// library.
int32_t& CAssetMaterialPane::RowMeshId(CAssets::SMaterial& sMaterial, int nRow)
{
    return nRow == 0 ? sMaterial.CutoutMeshID : sMaterial.SupplementalCutoutMeshIDs[static_cast<size_t>(nRow - 1)];
}

void CAssetMaterialPane::RefreshMeshReferences()
{
    if (m_pAssets != nullptr && m_pAssets->m_pTreeModel != nullptr)
        m_pAssets->m_pTreeModel->RefreshMeshReferences(true, true);
}

// ---- Cut-out meshes

void CAssetMaterialPane::CutoutMeshChanged(int)
{
    // While m_bUpdating is set the pane itself is changing its widgets, so the signal is not a
    // user's choice and must not be written back or recorded for undo. The other slots for rows
    // start with the same test.
    CAssets::SMaterial* pMaterial = m_bUpdating ? nullptr : GetCurrentMaterial();
    if (pMaterial == nullptr)
        return;
    const int nRow = RowOfSender(m_vecMeshRows, c_nMeshRowCombo, sender());
    // The upper bound is inclusive because row 0 stands before the supplemental list: with two
    // supplemental meshes, rows 0, 1 and 2 are valid.
    if (nRow >= 0 && nRow <= static_cast<int>(pMaterial->SupplementalCutoutMeshIDs.size()))
    {
        auto* pCombo = static_cast<QComboBox*>(sender());
        SaveUndo("material change");
        // An entry without data, or no current entry at all, gives an invalid QVariant. It is
        // stored as -1, the value that GenerateMesh takes to mean that the row has no mesh yet.
        const QVariant data = pCombo->itemData(pCombo->currentIndex());
        RowMeshId(*pMaterial, nRow) = data.isValid() ? data.toInt() : -1;
    }
    RefreshMeshReferences();
}

void CAssetMaterialPane::GoToMesh()
{
    CAssets::SMaterial* pMaterial = m_bUpdating ? nullptr : GetCurrentMaterial();
    if (pMaterial == nullptr)
        return;
    const int nRow = RowOfSender(m_vecMeshRows, c_nMeshRowGoTo, sender());
    if (nRow < 0 || nRow > static_cast<int>(pMaterial->SupplementalCutoutMeshIDs.size()))
        return;
    // A row without a mesh holds a negative ID, and then there is nothing to show.
    const int32_t nMeshId = RowMeshId(*pMaterial, nRow);
    if (nMeshId >= 0 && MaterialPaneMainWindow() != nullptr)
        MaterialPaneMainWindow()->ShowAsset(c_nCutoutMeshKind, nMeshId, false);
}

// Opens the row's mesh for cut-out editing, creating and linking it first when the row holds -1. A
// row that already has a mesh skips the creation and goes straight to the editor, without an undo
// step from this method.
void CAssetMaterialPane::GenerateMesh()
{
    CAssets::SMaterial* pMaterial = m_bUpdating ? nullptr : GetCurrentMaterial();
    if (pMaterial == nullptr)
        return;
    QObject* pSender = sender();
    const int nRow = RowOfSender(m_vecMeshRows, c_nMeshRowEdit, pSender);
    if (nRow < 0 || nRow > static_cast<int>(pMaterial->SupplementalCutoutMeshIDs.size()))
        return;
    ReleaseRowButton(pSender);
    // Kept by value because the refreshes below may leave pMaterial pointing at a moved record;
    // the ID still finds it.
    const int32_t nMaterialId = pMaterial->ID;
    if (RowMeshId(*pMaterial, nRow) == -1)
    {
        // The new mesh is a change of the library like any other: one step undoes it together with the link.
        SaveUndo("add mesh");
        std::string strName = pMaterial->Name + " Cutout";
        const int nIndex = m_pAssets->AddMesh(strName, -1);
        CAssets::SMesh& sMesh = m_pAssets->m_asMeshes[static_cast<size_t>(nIndex)];
        sMesh.Embedded = true;
        sMesh.MaterialID = nMaterialId;
        // The link is set in both directions, mesh to material and row to mesh, before any refresh
        // runs, so the panes and the tree never see only half of it.
        RowMeshId(*pMaterial, nRow) = sMesh.ID;
        // The maps must know the new mesh before the panes refresh, and the lookup of the material
        // below goes through them too.
        m_pAssets->RebuildIdMaps();
        UpdateAssetPanes();
        RefreshMeshReferences();
        UpdateGUI();
    }
    // The refreshes may have moved the records: the material is found again by its ID.
    const auto it = m_pAssets->m_mapMaterialIds.find(nMaterialId);
    if (it == m_pAssets->m_mapMaterialIds.end())
        return;
    CAssets::SMaterial& sMaterial = m_pAssets->m_asMaterials[static_cast<size_t>(it->second)];
    // The row is checked again because the material was fetched anew: its supplemental list must
    // still reach this row before RowMeshId may index it.
    if (nRow > static_cast<int>(sMaterial.SupplementalCutoutMeshIDs.size()))
        return;
    const int32_t nMeshId = RowMeshId(sMaterial, nRow);
    MainWindow* pMainWindow = MaterialPaneMainWindow();
    if (pMainWindow == nullptr)
        return;
    // The mesh is shown first, and then the mesh pane is told which material's cut-out to edit.
    // EditCutout gets the material's ID, not the mesh's.
    pMainWindow->ShowAsset(c_nCutoutMeshKind, nMeshId, false);
    if (CAssetMeshPane* pMeshPane = pMainWindow->GetMeshPane())
        pMeshPane->EditCutout(nMaterialId);
}

// Removes the row's link only: the mesh itself stays in the library. The main cut-out in row 0
// cannot be removed here, though its combo box can clear it.
void CAssetMaterialPane::DeleteSupplementalMesh()
{
    CAssets::SMaterial* pMaterial = m_bUpdating ? nullptr : GetCurrentMaterial();
    if (pMaterial == nullptr)
        return;
    const int nRow = RowOfSender(m_vecMeshRows, c_nMeshRowDelete, sender());
    // The first row's button only keeps the column's place.
    if (nRow < 1 || nRow > static_cast<int>(pMaterial->SupplementalCutoutMeshIDs.size()))
        return;
    SaveUndo("material change");
    // Row n is entry n - 1: with the IDs 11 and 12 in the list, the button of row 2 erases 12.
    // Later entries move up by one, so the rows are brought up to date afterwards.
    pMaterial->SupplementalCutoutMeshIDs.erase(pMaterial->SupplementalCutoutMeshIDs.begin() + (nRow - 1));
    UpdateAssetPanes();
    RefreshMeshReferences();
    UpdateGUI();
}

void CAssetMaterialPane::AddMesh()
{
    CAssets::SMaterial* pMaterial = m_bUpdating ? nullptr : GetCurrentMaterial();
    if (pMaterial == nullptr)
        return;
    SaveUndo("material change");
    // Only an empty supplemental row is added. It gets a mesh later, when the user picks one in
    // its combo box or GenerateMesh creates one.
    pMaterial->SupplementalCutoutMeshIDs.push_back(-1);
    UpdateGUI();
    RequestRedraw();
}

// ---- UV areas

std::string CAssetMaterialPane::NewUVAreaName(const std::vector<SUVArea>& vecAreas)
{
    auto taken = [&vecAreas](const std::string& strName) {
        return std::any_of(vecAreas.begin(), vecAreas.end(),
                           [&strName](const SUVArea& sArea) { return sArea.Name == strName; });
    };
    std::string strName = "Area";
    for (int nCounter = 2; taken(strName); ++nCounter)
        strName = "Area_" + std::to_string(nCounter);
    return strName;
}

void CAssetMaterialPane::AddUV()
{
    CAssets::SMaterial* pMaterial = m_bUpdating ? nullptr : GetCurrentMaterial();
    if (pMaterial == nullptr)
        return;
    SaveUndo("material change");
    SUVArea sArea;
    sArea.Name = NewUVAreaName(pMaterial->UVAreas);
    pMaterial->UVAreas.push_back(sArea);
    // Must run before m_vecUVRows is read below: the new area was added at the end of the list,
    // and its row is expected to be the last one.
    UpdateGUI();
    // The editor opens on the new area once control is back in the event loop: the addition's undo step is
    // closed by then, so the opening's step ("uv area change") is one of its own and Undo takes back the edits
    // before it takes back the area.
    if (!m_vecUVRows.empty())
        if (auto* pEdit = qobject_cast<QPushButton*>(m_vecUVRows.back()->layout()->itemAt(c_nUVRowEdit)->widget()))
            QTimer::singleShot(0, pEdit, [pButton = QPointer<QPushButton>(pEdit)]() {
                // A click is sent rather than calling EditUV directly, because EditUV finds its
                // area through sender(). The button is both the timer's context and guarded by the
                // QPointer, so if a refresh deletes the row before the timer fires, nothing opens.
                if (pButton != nullptr)
                    pButton->click();
            });
    RequestRedraw();
}

// Opens the editor for the area of the clicked row. A single dialog is created on first use and
// then reused for other areas and materials, with its signal connected just once.
void CAssetMaterialPane::EditUV()
{
    CAssets::SMaterial* pMaterial = m_bUpdating ? nullptr : GetCurrentMaterial();
    if (pMaterial == nullptr)
        return;
    QObject* pSender = sender();
    const int nArea = RowOfSender(m_vecUVRows, c_nUVRowEdit, pSender);
    if (nArea < 0 || nArea >= static_cast<int>(pMaterial->UVAreas.size()))
        return;
    ReleaseRowButton(pSender);
    if (m_pUVDialog == nullptr)
    {
        QWidget* pParent = MaterialPaneMainWindow() != nullptr ? static_cast<QWidget*>(MaterialPaneMainWindow()) : this;
        m_pUVDialog = new CUVMeshDialog(pParent);
        m_pUVDialog->setObjectName("UVEditor");
        connect(m_pUVDialog, SIGNAL(UVAreaChanged(bool)), this, SLOT(UVEdited(bool)));
    }
    CUVMeshDialog& dialog = *m_pUVDialog;
    // A notice still pending belongs to the area opened before: it goes out before the editor changes areas.
    if (dialog.IsNotifyPending())
        dialog.EmitTimer();
    // Taken before the editor can change anything, so the first edit needs no step of its own; the
    // flag on the next line tells UVEdited so.
    SaveUndo("uv area change");
    m_bUVOpeningStepRecorded = true;
    // The library and the material's ID are remembered so that RetargetUVDialog can find the
    // record again after the material pointer handed to the dialog has gone stale.
    m_pUVDialogAssets = m_pAssets;
    m_nUVDialogMaterialId = pMaterial->ID;
    dialog.OpenForArea(m_pAssets, pMaterial, nArea);
}

// Renews the dialog's and its preview's pointer to the material after the library's records may
// have moved. If the library is a different one or the ID is gone, both get null, and later calls
// return at once until EditUV opens an area again.
void CAssetMaterialPane::RetargetUVDialog()
{
    if (m_pUVDialog == nullptr || m_pUVDialog->m_pMaterial == nullptr)
        return;
    CAssets::SMaterial* pMaterial = nullptr;
    // By a search, not the ID map: the refresh may run before the map is rebuilt.
    if (m_pAssets != nullptr && m_pAssets == m_pUVDialogAssets)
        for (CAssets::SMaterial& sMaterial : m_pAssets->m_asMaterials)
            if (sMaterial.ID == m_nUVDialogMaterialId)
            {
                pMaterial = &sMaterial;
                break;
            }
    m_pUVDialog->m_pMaterial = pMaterial;
    m_pUVDialog->m_pwPreview->SetMaterial(pMaterial);
}

// Takes the editor's change notices. The first one after opening that asks for an undo step uses
// the step EditUV recorded and clears the flag; the following ones record their own. A notice with
// bSaveForUndo false records nothing and leaves the flag as it is.
void CAssetMaterialPane::UVEdited(bool bSaveForUndo)
{
    if (m_bUpdating || m_pAssets == nullptr)
        return;
    if (bSaveForUndo && !m_bUVOpeningStepRecorded)
        SaveUndo("uv area change");
    if (bSaveForUndo)
        m_bUVOpeningStepRecorded = false;
    UpdateGUI();
    RequestRedraw();
    RefreshMeshReferences();
}

void CAssetMaterialPane::DeleteUV()
{
    CAssets::SMaterial* pMaterial = m_bUpdating ? nullptr : GetCurrentMaterial();
    if (pMaterial == nullptr)
        return;
    const int nArea = RowOfSender(m_vecUVRows, c_nUVRowDelete, sender());
    if (nArea < 0 || nArea >= static_cast<int>(pMaterial->UVAreas.size()))
        return;
    SaveUndo("material change");
    // A row's number is the area's index here, with no offset as in the mesh rows, so the bound
    // above excludes the list's size.
    pMaterial->UVAreas.erase(pMaterial->UVAreas.begin() + nArea);
    UpdateAssetPanes();
    RefreshMeshReferences();
    UpdateGUI();
}

// ---- UV-area files

bool CAssetMaterialPane::WriteUVAreaFile(const std::string& strPath, const std::vector<SUVArea>& vecAreas)
{
    OxaXMLFileWriter writer;
    if (!writer.Open(strPath.c_str(), c_szUVAreaComment, false))
        return false;
    writer.BeginElement(c_szUVAreasElement);
    for (const SUVArea& sArea : vecAreas)
    {
        writer.BeginElement(c_szUVAreaElement);
        writer.AddAttribute("Name", sArea.Name);
        // Widening a float to double is exact, so the writer receives the stored coordinate
        // unchanged.
        writer.AddAttribute("X0", static_cast<double>(sArea.Corner0X));
        writer.AddAttribute("Y0", static_cast<double>(sArea.Corner0Y));
        writer.AddAttribute("X1", static_cast<double>(sArea.Corner1X));
        writer.AddAttribute("Y1", static_cast<double>(sArea.Corner1Y));
        writer.AddAttribute("X2", static_cast<double>(sArea.Corner2X));
        writer.AddAttribute("Y2", static_cast<double>(sArea.Corner2Y));
        writer.AddAttribute("X3", static_cast<double>(sArea.Corner3X));
        writer.AddAttribute("Y3", static_cast<double>(sArea.Corner3Y));
        writer.EndElement();
    }
    writer.EndElement();
    // Closing can fail as well, so its result decides whether the export succeeded.
    return writer.Close();
}

// Appends the file's areas to vecAreas without clearing it. On false nothing was added. True only
// means that the root was the right one, so the list may still be empty.
bool CAssetMaterialPane::ReadUVAreaFile(const std::string& strPath, std::vector<SUVArea>& vecAreas)
{
    OxaMasterXMLInterface xml;
    if (!xml.LoadFile(strPath) || !xml.IsUsable() || xml.GetRootName() != c_szUVAreasElement)
        return false;
    pugi::xml_node root = xml.GetCurrentElement();
    // Climbs from wherever the reader stands to the topmost element. The parent of that element is
    // the document node, which is not an element, so the loop stops there.
    while (root.parent() && root.parent().type() == pugi::node_element)
        root = root.parent();
    for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling())
    {
        // Comments, text and elements with other names are skipped, not treated as errors.
        if (child.type() != pugi::node_element || std::string(child.name()) != c_szUVAreaElement)
            continue;
        // The attribute reads below work on the reader's current element, so the reader has to be
        // moved to this child first.
        if (!xml.GoToElement(child))
            continue;
        SUVArea sArea;
        // A missing name becomes "Area" and a missing coordinate becomes 0, so an incomplete
        // element still gives an area.
        sArea.Name = xml.ReadAttributeString("Name", "Area");
        sArea.Corner0X = xml.ReadAttributeFloat("X0", 0.0f);
        sArea.Corner0Y = xml.ReadAttributeFloat("Y0", 0.0f);
        sArea.Corner1X = xml.ReadAttributeFloat("X1", 0.0f);
        sArea.Corner1Y = xml.ReadAttributeFloat("Y1", 0.0f);
        sArea.Corner2X = xml.ReadAttributeFloat("X2", 0.0f);
        sArea.Corner2Y = xml.ReadAttributeFloat("Y2", 0.0f);
        sArea.Corner3X = xml.ReadAttributeFloat("X3", 0.0f);
        sArea.Corner3Y = xml.ReadAttributeFloat("Y3", 0.0f);
        vecAreas.push_back(sArea);
    }
    return true;
}

void CAssetMaterialPane::SaveUVs()
{
    CAssets::SMaterial* pMaterial = m_bUpdating ? nullptr : GetCurrentMaterial();
    if (pMaterial == nullptr)
        return;
    QString strFile;
    if (UVSaveChooser())
        strFile = UVSaveChooser()("Export UV Areas", c_szUVFilter);
    else if (MainWindow* pMainWindow = MaterialPaneMainWindow())
        strFile = pMainWindow->GetSaveFileName(this, "Export UV Areas", c_szUVFilter, QString());
    // No name means that the user cancelled, which is not reported as an error.
    if (strFile.isEmpty())
        return;
    const std::string strPath = strFile.toUtf8().toStdString();
    // The chooser ran the event loop: the material is looked up again.
    pMaterial = GetCurrentMaterial();
    if (pMaterial == nullptr)
        return;
    // An unwritten file must not pass for an exported one; the writer left any earlier file as it was.
    if (!WriteUVAreaFile(strPath, pMaterial->UVAreas) && g_pSysApp != nullptr)
    {
        g_pSysApp->Print("<error> Could not save file [%s]\n", strPath.c_str());
        g_pSysApp->MessageBoxError(QStringLiteral("Could not save file [%1]").arg(strFile), MessageBoxFlags::c_nOk,
                                   MessageBoxFlags::c_nOk);
    }
}

void CAssetMaterialPane::LoadUVs()
{
    if (m_bUpdating || GetCurrentMaterial() == nullptr)
        return;
    const QStringList listFiles = ChooseFiles(this, "Import UV Areas", c_szUVImportFilter, QString(), false);
    // Only the first chosen file is read.
    if (listFiles.isEmpty() || listFiles.front().isEmpty())
        return;
    std::vector<SUVArea> vecAreas;
    // The file is read before the undo step is taken, so a refused or empty file leaves neither a
    // change nor an empty step.
    if (!ReadUVAreaFile(listFiles.front().toUtf8().toStdString(), vecAreas) || vecAreas.empty())
        return;
    // Looked up only now, because the current material may have changed while the file dialog was
    // open.
    CAssets::SMaterial* pMaterial = GetCurrentMaterial();
    if (pMaterial == nullptr)
        return;
    SaveUndo("uv area change");
    // Imported areas go after the existing ones and replace none. They keep the names they have in
    // the file.
    pMaterial->UVAreas.insert(pMaterial->UVAreas.end(), vecAreas.begin(), vecAreas.end());
    UpdateGUI();
    RequestRedraw();
    RefreshMeshReferences();
}

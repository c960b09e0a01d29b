// Node textures: nodes that bake their own maps (a stitch's band, a branch mesh with its stitches, the
// conversion tools) render them through a temporary export geometry of their own.
#include "export_dialog/ExportManager.h"

#include "assets/Assets.h"
#include "generators/Generator.h"
#include "geometry/ExportSettings.h"
#include "geometry/TreeGeometry.h"
#include "model/TreeModel.h"
#include "nodes/core/Node.h"
#include "oxacommon/OxaSysApp.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <algorithm>
#include <cctype>
#include <memory>

const char* const CExportManager::c_szNodeTextureFilter =
    "Bitmap (*.bmp);;JPEG (*.jpg *.jpeg);;Portable Network Graphics (*.png);;Targa (*.tga);;TIFF (*.tif *.tiff);;";

namespace
{
CTreeModel* ModelOfNode(const CNode* pNode)
{
    CGenerator* pGenerator = pNode != nullptr ? pNode->GetGenerator() : nullptr;
    return pGenerator != nullptr ? pGenerator->GetTreeModel() : nullptr;
}

// The wait cursor while the textures render, in the window only.
class CNodeTextureCursor
{
    public:
        CNodeTextureCursor()
            : m_bPushed(qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr &&
                        (g_pSysApp == nullptr || !g_pSysApp->IsBatchMode()))
        {
            if (m_bPushed)
                QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        }
        ~CNodeTextureCursor()
        {
            if (m_bPushed)
                QApplication::restoreOverrideCursor();
        }
        Q_DISABLE_COPY(CNodeTextureCursor)

    private:
        const bool m_bPushed;
};
} // namespace

SExportSettings CExportManager::NodeTextureSettings(const std::string& strPath)
{
    SExportSettings sSettings;
    sSettings.TextureUnwrapUVs = true;
    // Only the file name's own "." counts: a dotted folder gives no format.
    const size_t nSlash = strPath.find_last_of("/\\");
    const size_t nDot = strPath.find_last_of('.');
    std::string strFormat;
    if (nDot != std::string::npos && (nSlash == std::string::npos || nDot > nSlash))
        strFormat = strPath.substr(nDot + 1);
    std::transform(strFormat.begin(), strFormat.end(), strFormat.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    sSettings.TextureSaveFormat = strFormat;
    return sSettings;
}

std::string CExportManager::ProposedNodeTextureName(const CNode* pNode)
{
    const CGenerator* pGenerator = pNode != nullptr ? pNode->GetGenerator() : nullptr;
    return (pGenerator != nullptr ? pGenerator->GetName() : std::string()) + ".png";
}

std::string CExportManager::AskForNodeTextureFile(const CNode* pNode)
{
    if (g_pSysApp == nullptr)
        return {};
    return g_pSysApp->GetSaveFileName(tr("Save Image").toStdString(), c_szNodeTextureFilter,
                                      ProposedNodeTextureName(pNode));
}

std::string CExportManager::SaveNodeTextures(CNode* pNode, float fWidth, float fHeight)
{
    if (pNode == nullptr)
        return {};
    const std::string strPath = AskForNodeTextureFile(pNode);
    if (strPath.empty())
        return {};
    return BakeNodeTextures({pNode}, strPath, fWidth, fHeight, ENodeTextureForm::eSingle);
}

std::string CExportManager::SaveNodeListTextures(const std::vector<CNode*>& vecNodes, float fWidth, float fHeight)
{
    if (vecNodes.empty() || vecNodes.front() == nullptr)
        return {};
    const std::string strPath = AskForNodeTextureFile(vecNodes.front());
    if (strPath.empty())
        return {};
    return BakeNodeTextures(vecNodes, strPath, fWidth, fHeight, ENodeTextureForm::eList);
}

std::string CExportManager::SaveNodeTexturesAs(CNode* pNode, const std::string& strFileName, float fWidth,
                                               float fHeight)
{
    if (pNode == nullptr)
        return {};
    const std::string strPath = strFileName.empty() ? AskForNodeTextureFile(pNode) : strFileName;
    if (strPath.empty())
        return {};
    return BakeNodeTextures({pNode}, strPath, fWidth, fHeight, ENodeTextureForm::eGivenPath);
}

std::string CExportManager::BakeNodeTextures(const std::vector<CNode*>& vecNodes, const std::string& strPath,
                                             float fWidth, float fHeight, ENodeTextureForm eForm)
{
    if (m_fnBusyChanged)
        m_fnBusyChanged(true);
    // The cursor is popped before the views redraw.
    auto pCursor = std::make_unique<CNodeTextureCursor>();
    CTreeModel* pModel = ModelOfNode(vecNodes.front());
    const bool bList = eForm == ENodeTextureForm::eList;
    auto pGeometry = std::make_unique<CTreeGeometry>(pModel, NodeTextureSettings(strPath));
    pGeometry->NodeTextures[0] = true;
    pGeometry->NodeTextures[1] = bList;
    pGeometry->RenderSize[0] = fWidth;
    pGeometry->RenderSize[1] = fHeight;
    SetCurrentExport(pModel, std::move(pGeometry), QString::fromStdString(strPath));
    CTreeGeometry& geometry = *m_pGeometry;

    for (CNode* pNode : vecNodes)
        if (pNode != nullptr)
            pNode->AddToGeometry(&geometry);
    if (eForm == ENodeTextureForm::eGivenPath && g_pSysApp != nullptr && g_pSysApp->GetActiveDisplaySystem() != nullptr)
        g_pSysApp->MakeViewContextCurrent();
    geometry.BuildMaterialTable(nullptr);

    if (bList)
        LayOutNodeListEntries(geometry);
    const bool bWritten = bList ? RenderNodeListTextures(geometry, strPath)
                                : UnwrapNodeTextures(geometry, strPath, eForm == ENodeTextureForm::eGivenPath ? 1 : 0);

    // A failed render leaves the materials as they were: their resolution would name maps never written.
    if (bWritten)
        WriteBackResolutions(geometry, pModel);
    else if (g_pSysApp != nullptr)
    {
        const std::string strText = "The node textures could not be rendered into [" + strPath + "].";
        g_pSysApp->Print("<error>%s\n", strText.c_str());
        if (!g_pSysApp->IsBatchMode())
            g_pSysApp->MessageBoxError(QString::fromStdString(strText), 1, 1);
    }

    m_pGeometry.reset();
    m_strFilename.clear();
    pCursor.reset();
    if (g_pSysApp != nullptr)
        g_pSysApp->RequestRedrawAll();
    if (m_fnBusyChanged)
        m_fnBusyChanged(false);
    return bWritten ? strPath : std::string();
}

void CExportManager::LayOutNodeListEntries(CTreeGeometry& geometry)
{
    geometry.UnwrapEntries.clear();
    geometry.UnwrapPlacements.clear();
    geometry.AtlasNames.clear();
    geometry.AtlasNames.insert(std::string());
    const bool bGame = geometry.ExportSettings.GameExport;
    for (size_t i = 0; i < geometry.Items.size(); ++i)
    {
        STreeGeometryItem& item = *geometry.Items[i];
        SUnwrapItemEntry sItemEntry;
        geometry.GetUnwrapEntry(sItemEntry, item, true, bGame, i == 0 ? 1 : 2);
        geometry.UnwrapEntries[sItemEntry.Key].Items.push_back(&item);
    }
    // Every entry covers the whole image with its items' own coordinates: the nodes' skins were made to share
    // one texture. The entries are new, so they already lie at the origin, unturned, not full height, in no tile.
    for (auto& [key, entry] : geometry.UnwrapEntries)
    {
        entry.Size[0] = entry.Size[1] = 1.0f;
        entry.BoxMax[0] = entry.BoxMax[1] = 1.0f;
        // The identity: the unit box onto the whole image.
        SUnwrapPlacement placement;
        placement.Max[0] = placement.Max[1] = 1.0f;
        geometry.UnwrapPlacements[key] = placement;
    }
}

bool CExportManager::UnwrapNodeTextures(CTreeGeometry& geometry, const std::string& strPath, int nFlag)
{
    return geometry.UnwrapGeometry(strPath, {}, nFlag, false, nullptr);
}

bool CExportManager::RenderNodeListTextures(CTreeGeometry& geometry, const std::string& strPath)
{
    return geometry.RenderUnwrapped(1, strPath, false, true,
                                    geometry.NodeTextureEdge(geometry.ExportSettings.TextureAtlasResolution));
}

void CExportManager::WriteBackResolutions(const CTreeGeometry& geometry, CTreeModel* pModel)
{
    if (pModel == nullptr)
        return;
    CAssets& assets = pModel->GetAssets();
    for (const auto& [nMaterialId, nResolution] : geometry.MaterialResolutions)
    {
        if (nMaterialId <= 0)
            continue;
        CAssets::SMaterial* pMaterial = assets.FindMaterial(nMaterialId);
        if (pMaterial == nullptr)
            continue;
        pMaterial->Resolution = nResolution;
        pMaterial->Maps[0].TextureDirty = true;
    }
}

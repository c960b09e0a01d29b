#include "fbx/FbxSceneContext.h"
#include "fbx/FbxImporter.h"
#include "fbx/FbxScene.h"

FbxSceneContext::FbxSceneContext(const std::string& strPath) : m_strFileName(strPath)
{
}

FbxSceneContext::~FbxSceneContext()
{
    if (m_pManager)
        m_pManager->Destroy(); // with the scene and the importer
}

std::unique_ptr<FbxSceneContext> FbxSceneContext::Create(const std::string& strPath)
{
    std::unique_ptr<FbxSceneContext> pContext(new FbxSceneContext(strPath));
    pContext->m_pManager = FbxManager::Create();
    pContext->m_pScene = FbxScene::Create(pContext->m_pManager, "My Scene");
    pContext->m_pImporter = FbxImporter::Create(pContext->m_pManager, "");
    // The format comes from the file's content, so neither IO settings nor a reader chosen by description.
    if (pContext->m_pImporter->Initialize(strPath.c_str(), -1, nullptr))
        pContext->m_nStatus = STATUS_IMPORTER_READY;
    else
        pContext->m_strStatusText = pContext->m_pImporter->GetStatus().GetErrorString();
    return pContext;
}

void FbxSceneContext::LoadFile()
{
    if (m_nStatus != STATUS_IMPORTER_READY)
        return;
    // Loading the scene is not built yet: the import does not succeed, and a failed import leaves nothing to
    // extract. The importer goes away in both outcomes.
    m_nStatus = STATUS_NOTHING_TO_IMPORT;
    m_strStatusText = "The file could not be imported.";
    if (m_pImporter)
    {
        m_pImporter->Destroy();
        m_pImporter = nullptr;
    }
}

void FbxSceneContext::ExtractMesh(SMeshLod& lod)
{
    if (m_nStatus < STATUS_IMPORTED)
        return;
    static_cast<void>(lod); // an imported scene holds no geometry yet
}

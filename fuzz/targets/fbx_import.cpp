// Fuzz target: FBX files, binary or ASCII by their content, through FbxImporter::Initialize and Import into a
// fresh scene, as a mesh asset or a scene is imported.
#include "fbx/FbxImporter.h"
#include "fbx/FbxNode.h"
#include "fbx/FbxScene.h"
#include "fuzz/FuzzChecks.h"
#include "fuzz/FuzzHost.h"

#include <functional>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    CFuzzHost::Install();
    grovanith_fuzz::SilenceQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    const std::string strPath = grovanith_fuzz::WriteScratchFile("scene.fbx", pData, nSize);
    return grovanith_fuzz::CheckReader(pData, nSize, [&] {
        FbxManager* pManager = FbxManager::Create();
        FbxScene* pScene = FbxScene::Create(pManager, "Scene");
        FbxImporter* pImporter = FbxImporter::Create(pManager, "");
        const bool bInitialized = pImporter->Initialize(strPath.c_str(), -1, nullptr);
        const bool bImported = bInitialized && pImporter->Import(pScene);
        std::string strResult = "initialized " + std::to_string(bInitialized) + " imported " +
                                std::to_string(bImported) + " ascii " + std::to_string(pImporter->IsAscii()) +
                                " error " + pImporter->GetStatus().GetErrorString();
        if (bInitialized && !bImported && std::string(pImporter->GetStatus().GetErrorString()).empty())
            grovanith_fuzz::FailCheck("failure without an error text", "Import answered false");
        for (const std::string& strWarning : pImporter->GetWarnings())
            strResult += "\nwarning " + strWarning;
        if (bImported)
        {
            std::function<void(FbxNode*)> walk = [&](FbxNode* pNode) {
                strResult += std::string(" ") + pNode->GetName();
                for (int n = 0; n < pNode->GetChildCount(); ++n)
                    walk(pNode->GetChild(n));
            };
            walk(pScene->GetRootNode());
            strResult += " objects " + std::to_string(pScene->GetSrcObjectCount());
        }
        pImporter->Destroy();
        pManager->Destroy();
        return strResult;
    });
}

// Fuzz target: FBX files, binary or ASCII by their content, through FbxImporter::Initialize and Import into a
// fresh scene, as a mesh asset or a scene is imported; then through the scene context as a scene camera reads
// them: LoadFile, SetCurrentAnimStack and EvaluateCamera of every camera (and the switcher and a producer) at the
// span's start, middle and stop, whose every value must be finite; then ExtractMesh of the whole scene and of
// its part "Leaf", as a mesh asset takes them, whose indices must be whole triangles of its own vertices.
#include "fbx/FbxImporter.h"
#include "fbx/FbxNode.h"
#include "fbx/FbxScene.h"
#include "fbx/FbxSceneContext.h"
#include "assets/MeshRecords.h"
#include "fuzz/FuzzChecks.h"
#include "fuzz/FuzzHost.h"

#include <cmath>
#include <functional>
#include <string>

// Reads one scratch file by two separate routes and joins both outcomes into a single result
// string. The first route imports into a scene and lists node names, and its objects are destroyed
// before the second begins. The second route opens the file again through a scene context,
// evaluates cameras over the time span and extracts meshes from that same context. The context
// route runs even when the import was refused, so it has to cope with whatever the file holds.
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
        // An error text is demanded only when Initialize succeeded and Import then failed; a
        // failed Initialize is recorded in the result but not checked here.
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
        // The names, counts and error text wanted from the importer and the scene are already
        // copied into strResult, so nothing below uses these objects.
        pImporter->Destroy();
        pManager->Destroy();

        std::unique_ptr<FbxSceneContext> pContext = FbxSceneContext::Create(strPath);
        pContext->LoadFile();
        pContext->SetCurrentAnimStack();
        strResult += "\ncontext " + std::to_string(pContext->GetStatus()) + " cameras";
        // These two names are tried whatever the file holds, so a file without cameras still gets
        // two names at three times, six evaluations.
        std::vector<std::string> aNames = {"Camera Switcher", "Producer Top"};
        for (const FbxNode* pNode : pContext->GetCameraNodes())
        {
            aNames.emplace_back(pNode->GetName());
            strResult += std::string(" ") + pNode->GetName();
        }
        // The middle time below halves each end before adding, because the sum of two large int64
        // values could overflow. Each half rounds toward zero: 3 and 8 give 1 + 4 = 5.
        const int64_t nStart = pContext->GetStartTime().Get(), nStop = pContext->GetStopTime().Get();
        for (const std::string& strName : aNames)
            for (const int64_t nTime : {nStart, nStart / 2 + nStop / 2, nStop})
            {
                // EvaluateCamera takes neither a time nor a camera name, so both are set on the
                // context and its scene before each call.
                pContext->SetCurrentTime(FbxTime(nTime));
                pContext->GetScene()->GetGlobalSettings().SetDefaultCamera(strName.c_str());
                SFbxCameraEvaluation sEvaluation;
                if (!pContext->EvaluateCamera(sEvaluation, 0.5f))
                    grovanith_fuzz::FailCheck("no camera evaluated", strName);
                const float afOutputs[] = {sEvaluation.m_fFieldOfView, sEvaluation.m_fAspect, sEvaluation.m_fNear,
                                           sEvaluation.m_fFar, sEvaluation.m_fOrthographicWidth,
                                           sEvaluation.m_fOrthographicHeight};
                for (const float f : afOutputs)
                    if (!std::isfinite(f))
                        grovanith_fuzz::FailCheck("a camera value that is not finite", strName);
                if (!FbxCameraMatrix::IsFinite(sEvaluation.m_sMatrices.m_adProjection) ||
                    !FbxCameraMatrix::IsFinite(sEvaluation.m_sMatrices.m_adModelView))
                    grovanith_fuzz::FailCheck("a camera matrix that is not finite", strName);
            }
        // The empty suffix leaves the plain path, which asks for the whole scene. Each pass fills
        // a new SMeshLod, so the counts of one never mix with the other's.
        for (const char* szPart : {"", "#Leaf"})
        {
            SMeshLod lod;
            lod.Filename = strPath + szPart;
            pContext->ExtractMesh(lod);
            // An empty list passes, as 0 % 3 is 0; seven indices leave 1 and fail.
            if (lod.Indices.size() % 3 != 0)
                grovanith_fuzz::FailCheck("an index list of broken triangles", szPart);
            // With three vertices only 0, 1 and 2 pass. The sign is tested before the cast, since
            // size_t would turn -1 into a huge number.
            for (const int32_t nIndex : lod.Indices)
                if (nIndex < 0 || size_t(nIndex) >= lod.Vertices.size())
                    grovanith_fuzz::FailCheck("an index outside the vertices", szPart);
            strResult += std::string("\nmesh") + szPart + " " + std::to_string(lod.Vertices.size()) + " " +
                         std::to_string(lod.Indices.size()) + " " + std::to_string(lod.LeafReferences.size());
        }
        return strResult;
    });
}

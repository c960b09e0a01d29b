// The FBX kind of the scene camera without GL: reading the file, listing and choosing its cameras, sampling the
// chosen one at every frame of the file, and the sample of the model's current frame.
#include "forces/SceneCamera.h"

#include "fbx/FbxNode.h"
#include "fbx/FbxSceneContext.h"
#include "fbx/FbxScene.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace
{
bool IsFiniteMatrix(const OxaMatrix4& mat)
{
    return std::all_of(mat.m, mat.m + 16, [](float f) { return std::isfinite(f); });
}

// The view, camera and orientation matrices and the position of a sample from the evaluated model-view matrix.
void SetSamplePose(SCameraSample& sSample, const SFbxCameraMatrices& sMatrices)
{
    // The matrix is inverted in float after narrowing from double, so view and camera matrix are a
    // pair at the precision the sample stores.
    OxaMatrix4 matView;
    for (int i = 0; i < 16; ++i)
        matView.m[i] = static_cast<float>(sMatrices.m_adModelView[i]);
    OxaMatrix4 matCamera = matView;
    matCamera.Invert();
    // Both matrices are tested before anything is written, so a sample gets either the whole pose
    // or none of it: view, camera, orientation and position never mix old and new values.
    if (!IsFiniteMatrix(matView) || !IsFiniteMatrix(matCamera))
        return; // the default pose: a view with no inverse has no place to stand
    sSample.m_matView = matView;
    sSample.m_matCamera = matCamera;
    // Columns -X, Y, Z of the camera matrix: (X, Y, -Z) turned half a turn about Y.
    OxaMatrix4 matOrientation;
    // Each column takes four consecutive floats: entries 0, 4 and 8 start the three axes and 12 to
    // 14 hold the position. Only the first column changes sign.
    for (int r = 0; r < 3; ++r)
    {
        matOrientation.m[0 + r] = -matCamera.m[0 + r];
        matOrientation.m[4 + r] = matCamera.m[4 + r];
        matOrientation.m[8 + r] = matCamera.m[8 + r];
    }
    sSample.m_matOrientation = matOrientation;
    sSample.m_vecPosition = OxaVec3(matCamera.m[12], matCamera.m[13], matCamera.m[14]);
}
} // namespace

// Looks the frame up in the table filled by SelectFbxCamera, holding the end samples outside its
// range. With samples for frames 10 to 12, frame 5 gives the first, frame 11 gives index 1 and
// frame 40 gives the last. An empty table gives a default sample.
SCameraSample CSceneCamera::GetCurrentSample() const
{
    if (m_vecSamples.empty())
        return {};
    const int64_t nFrame = m_pModel != nullptr ? static_cast<int64_t>(m_pModel->m_sTimelineData.m_uiCurrentFrame) : 0;
    if (nFrame < m_nFirstFrame)
        return m_vecSamples.front();
    const int64_t nIndex = nFrame - m_nFirstFrame;
    // The size is tested besides the last frame, so the index stays inside the vector even if
    // range and table disagree.
    if (nFrame > m_nLastFrame || nIndex >= static_cast<int64_t>(m_vecSamples.size()))
        return m_vecSamples.back();
    return m_vecSamples[static_cast<size_t>(nIndex)];
}

// Evaluates the camera afresh at the model's current frame instead of reading the samples. Near,
// far and aspect go in as starting values and come back as the evaluation leaves them; on false,
// these and the matrices keep the caller's values. Without a loaded file a fixed perspective is
// answered and the three floats stay as they were.
bool CSceneCamera::EvaluateFbxProjection(float& fNear, float& fFar, float& fAspect, SFbxCameraMatrices& sMatrices)
{
    if (m_pFbxContext == nullptr)
    {
        FbxCameraMatrix::Identity(sMatrices.m_adProjection);
        FbxCameraMatrix::MultiplyPerspective(sMatrices.m_adProjection, 45.0, 1.0, 0.01, 10.0);
        FbxCameraMatrix::Identity(sMatrices.m_adModelView);
        return true;
    }
    const int64_t nFrame = m_pModel != nullptr ? static_cast<int64_t>(m_pModel->m_sTimelineData.m_uiCurrentFrame) : 0;
    // The context holds one current time, which SelectFbxCamera also steps through while sampling,
    // so it has to be set again before each evaluation.
    m_pFbxContext->SetCurrentTime(m_pFbxContext->FrameToTime(nFrame));
    SFbxCameraEvaluation sEvaluation;
    sEvaluation.m_fAspect = fAspect;
    sEvaluation.m_fNear = fNear;
    sEvaluation.m_fFar = fFar;
    // The user's scale enters only here; the stored samples are evaluated at scale 1.
    if (!m_pFbxContext->EvaluateCamera(sEvaluation, static_cast<float>(m_pFbxScale->GetFloat())))
        return false;
    fAspect = sEvaluation.m_fAspect;
    fNear = sEvaluation.m_fNear;
    fFar = sEvaluation.m_fFar;
    sMatrices = sEvaluation.m_sMatrices;
    return true;
}

// Drops the old file's context and samples before trying the new one, so a failed load cannot
// leave the previous camera showing. On success the camera list is filled and the chosen camera
// sampled.
void CSceneCamera::ReloadFbxFile()
{
    m_pFbxContext.reset();
    // Without a file the camera has nothing to stand for: it goes back to the default sample.
    m_vecSamples.clear();
    m_nFirstFrame = m_nLastFrame = 0;
    const std::string strFile = m_pFbxFilename->GetString();
    if (!strFile.empty())
    {
        // The name comes from a model file: only a regular file is read (no folder, device or pipe).
        if (QFileInfo(QString::fromStdString(strFile)).isFile())
            m_pFbxContext = FbxSceneContext::Create(strFile);
        // A null context also covers a path that is not a regular file, because Create is then
        // never called.
        if (m_pFbxContext == nullptr || m_pFbxContext->GetStatus() != FbxSceneContext::STATUS_IMPORTER_READY)
        {
            g_pSysApp->Print("<error>Failed to load camera from file '%s'.\n", strFile.c_str());
            // A context that is not ready is dropped, so the null tests in the other methods treat
            // it as no file at all.
            m_pFbxContext.reset();
        }
        else
        {
            m_pFbxContext->LoadFile();
            // A file that opens but does not import lists no cameras; it is reported all the same.
            if (m_pFbxContext->GetStatus() != FbxSceneContext::STATUS_IMPORTED)
                g_pSysApp->Print("<error>Failed to load camera from file '%s'.\n", strFile.c_str());
            std::vector<std::string> vecNames;
            for (const FbxNode* pNode : m_pFbxContext->GetCameraNodes())
                vecNames.emplace_back(pNode->GetName());
            // The names keep the order of GetCameraNodes, since SelectFbxCamera uses the combo's
            // number as an index into those nodes. The list must be set before that call reads the
            // choice.
            m_pFbxCameras->SetComboLists(vecNames, {});
            SelectFbxCamera();
        }
    }
    g_pSysApp->RefreshPropertyBar(true, false);
}

void CSceneCamera::SelectFbxCamera()
{
    if (m_pFbxContext == nullptr)
        return;
    m_nFbxCameraIndex = m_pFbxCameras->GetInt();
    m_pFbxContext->LoadFile();
    const std::vector<FbxNode*>& vecCameraNodes = m_pFbxContext->GetCameraNodes();
    // The negative test comes first, as the cast would turn -1 into a huge index. A file without
    // cameras also ends here, with no samples and an empty name.
    if (m_nFbxCameraIndex < 0 || static_cast<size_t>(m_nFbxCameraIndex) >= vecCameraNodes.size())
    {
        m_nFbxCameraIndex = -1;
        m_strFbxCameraName.clear();
        m_vecSamples.clear();
        m_nFirstFrame = m_nLastFrame = 0;
        UpdateFrustum();
        return;
    }
    FbxScene* pScene = m_pFbxContext->GetScene();
    m_strFbxCameraName = vecCameraNodes[static_cast<size_t>(m_nFbxCameraIndex)]->GetName();
    pScene->GetGlobalSettings().SetDefaultCamera(m_strFbxCameraName.c_str());

    // The camera whose projection type each sample reads.
    const FbxString strDefault = pScene->GetGlobalSettings().GetDefaultCamera();
    // Producer cameras are the built-in views and not nodes of the scene, so they are asked first
    // and the node search follows. If neither finds a camera, the samples count as perspective.
    const FbxCamera* pResolved = pScene->GlobalCameraSettings().GetProducerCamera(strDefault);
    if (pResolved == nullptr)
    {
        const FbxNode* pNode = pScene->FindNodeByName(strDefault);
        pResolved = pNode != nullptr ? pNode->GetCamera() : nullptr;
    }
    const bool bOrthographic = pResolved != nullptr && pResolved->GetProjectionType() == FbxCamera::eOrthogonal;

    // The animation stack is made current before the start and stop times are read and before the
    // sampling below.
    if (!m_pFbxContext->GetAnimStackNames().empty())
        m_pFbxContext->SetCurrentAnimStack();
    const int64_t nFirst = m_pFbxContext->TimeToFrame(m_pFbxContext->GetStartTime());
    // A stop before the start still leaves one frame: start 5 and stop 3 give last frame 5 and a
    // count of 1.
    const int64_t nLast = std::max(nFirst, m_pFbxContext->TimeToFrame(m_pFbxContext->GetStopTime()));
    int64_t nCount = nLast - nFirst + 1;
    if (nCount > c_nMaxFbxSamples)
    {
        g_pSysApp->Print("<warning>FBX camera '%s' in '%s' spans %lld frames; only frames %lld to %lld are sampled.\n",
                         m_strFbxCameraName.c_str(), m_pFbxContext->GetFileName().c_str(),
                         static_cast<long long>(nCount), static_cast<long long>(nFirst),
                         static_cast<long long>(nFirst + c_nMaxFbxSamples - 1));
        nCount = c_nMaxFbxSamples;
    }
    // The last frame follows from the capped count, so range and table agree: first frame 10 and
    // count 3 give 12. Frames beyond the cap get the last sample from GetCurrentSample.
    m_nFirstFrame = nFirst;
    m_nLastFrame = nFirst + nCount - 1;
    m_vecSamples.assign(static_cast<size_t>(nCount), SCameraSample());
    for (int64_t n = 0; n < nCount; ++n)
    {
        SCameraSample& sSample = m_vecSamples[static_cast<size_t>(n)];
        m_pFbxContext->SetCurrentTime(m_pFbxContext->FrameToTime(nFirst + n));
        SFbxCameraEvaluation sEvaluation;
        // The evaluation starts from the sample's defaults, so a value it does not set comes back
        // unchanged.
        sEvaluation.m_fFieldOfView = sSample.m_fFieldOfView;
        sEvaluation.m_fAspect = sSample.m_fAspect;
        sEvaluation.m_fNear = sSample.m_fNear;
        sEvaluation.m_fFar = sSample.m_fFar;
        sEvaluation.m_fOrthographicWidth = sSample.m_fOrthographicWidth;
        sEvaluation.m_fOrthographicHeight = sSample.m_fOrthographicHeight;
        if (m_pFbxContext->EvaluateCamera(sEvaluation, 1.0f))
        {
            sSample.m_fFieldOfView = sEvaluation.m_fFieldOfView;
            sSample.m_fAspect = sEvaluation.m_fAspect;
            sSample.m_fNear = sEvaluation.m_fNear;
            sSample.m_fFar = sEvaluation.m_fFar;
            sSample.m_fOrthographicWidth = sEvaluation.m_fOrthographicWidth;
            sSample.m_fOrthographicHeight = sEvaluation.m_fOrthographicHeight;
            SetSamplePose(sSample, sEvaluation.m_sMatrices);
        }
        // The projection type is read once for the whole file and set even on a sample whose
        // evaluation failed.
        sSample.m_bOrthographic = bOrthographic;
    }
    m_bFbxOrthographic = bOrthographic;
    // Called last, once the samples, their range and the projection flag are all in place.
    UpdateFrustum();
}

/*
 * Opens a scene file, loads it into a Z-up world and computes the projection and view matrices of
 * its chosen camera at the current time. Create opens the importer, LoadFile imports once and
 * gathers camera nodes, stack names and the vertex caches' time range, and SetCurrentAnimStack
 * turns these into the playable span, so they run in that order. SetCurrentTime moves m_tCurrent
 * within the span. EvaluateCamera then has ChooseCamera pick a camera, RefreshCameraFromNode write
 * the animated values into its properties, and builds the matrices from those properties. The
 * context owns one manager, whose destruction ends the scene and its cameras too.
 */
#include "fbx/FbxSceneContext.h"
#include "fbx/FbxAnimation.h"
#include "fbx/FbxDeformer.h"
#include "fbx/FbxGeometry.h"
#include "fbx/FbxGeometryConverter.h"
#include "fbx/FbxImporter.h"
#include "fbx/FbxNode.h"
#include "fbx/FbxScene.h"

#include <algorithm>
#include <cmath>

namespace FbxSceneContextDetail
{
// Camera angles and roll are kept in degrees, while the standard trigonometric functions take
// radians.
constexpr double DEGREES_TO_RADIANS = 0.017453292519943295;
constexpr double RADIANS_TO_DEGREES = 57.29577951308232;
// Frames further out than this have no exact double (and no use): times map into this range.
constexpr double FRAME_LIMIT = 9.0e15;

// One bad component rejects the whole vector, so a position is not stored half updated.
bool IsFinite(const FbxDouble3& v)
{
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

// A property's curve value on the layer at the time, when it has a curve and the value is a number.
bool CurveValue(const FbxProperty& property, FbxAnimLayer* pLayer, FbxTime time, double& dValue)
{
    const FbxAnimCurve* pCurve = property.GetCurve(pLayer);
    if (!pCurve)
        return false;
    const double d = pCurve->Evaluate(time);
    if (!std::isfinite(d))
        return false;
    // Written on success alone, so a caller may preload dValue with the property's present value
    // and ignore the answer, as RefreshCameraFromNode does for the two angles of eHorizAndVert.
    dValue = d;
    return true;
}

// Depth first, a node before its children and children in index order. The walk keeps its own stack: a file may
// chain its nodes deeper than the thread's stack would allow.
void CollectCameraNodes(FbxNode* pRoot, std::vector<FbxNode*>& aNodes)
{
    std::vector<FbxNode*> aStack;
    if (pRoot)
        aStack.push_back(pRoot);
    while (!aStack.empty())
    {
        FbxNode* pNode = aStack.back();
        aStack.pop_back();
        // The order of this list matters to ChooseCamera, which counts the switcher's index in it
        // and takes the first node of a matching name.
        if (pNode->GetCamera())
            aNodes.push_back(pNode);
        // Pushed last to first, so that child 0 is popped next. A root with children A and B,
        // where A has a child A1, is visited as root, A, A1, B.
        for (int n = pNode->GetChildCount() - 1; n >= 0; --n)
            aStack.push_back(pNode->GetChild(n));
    }
}

FbxDouble3 Translation(const FbxAMatrix& m)
{
    const FbxVector4 t = m.GetT();
    return FbxDouble3(t[0], t[1], t[2]);
}

// Vertex caches: a cache that cannot be opened is switched off and adds nothing; one that opens widens the span
// by its channel's range. Maya caches are read as they are: the conversion to PC2 is attempted (it writes nothing
// and answers false), and its answer is not needed.
void WidenByVertexCaches(FbxScene* pScene, FbxTime& cacheStart, FbxTime& cacheStop)
{
    for (int n = 0; n < pScene->GetSrcObjectCount(); ++n)
    {
        const auto* pNode = dynamic_cast<const FbxNode*>(pScene->GetSrcObject(n));
        const auto* pGeometry = pNode ? dynamic_cast<const FbxGeometry*>(pNode->GetNodeAttribute()) : nullptr;
        if (!pGeometry || pGeometry->GetDeformerCount(FbxDeformer::eVertexCache) < 1)
            continue;
        // The cast relies on the eVertexCache filter. Further vertex caches of the same geometry
        // are not looked at.
        auto* pDeformer = static_cast<FbxVertexCacheDeformer*>(pGeometry->GetDeformer(0, FbxDeformer::eVertexCache));
        FbxCache* pCache = pDeformer ? pDeformer->GetCache() : nullptr;
        if (!pCache || !pDeformer->Active.Get())
            continue;
        if (pCache->GetCacheFileFormat() == FbxCache::eMayaCache)
            pCache->ConvertFromMCToPC2(pScene->GetGlobalSettings().GetFrameRate(), 0);
        if (!pCache->OpenFileForRead())
        {
            // The change stays in the scene: a later walk skips this deformer at the Active test
            // above.
            pDeformer->Active.Set(false);
            continue;
        }
        const int nChannel = pCache->GetChannelIndex(pDeformer->Channel.Get().c_str());
        FbxTime start, stop;
        // Widening takes a minimum and a maximum, so a geometry shared by several nodes can be
        // visited more than once without changing the result.
        if (pCache->GetAnimationRange(nChannel, start, stop))
        {
            if (start < cacheStart)
                cacheStart = start;
            if (cacheStop < stop)
                cacheStop = stop;
        }
        // Reached whether or not the channel gave a range, so each cache opened here is closed
        // again.
        pCache->CloseFile();
    }
}

// Narrows to float without leaving its range: the limit lies just under the largest float (about
// 3.4e38), and a NaN, an infinity or a larger value leaves fOut as the caller had it.
void Store(float& fOut, double d)
{
    if (std::isfinite(d) && std::fabs(d) <= 3.0e38)
        fOut = float(d);
}
} // namespace FbxSceneContextDetail
using namespace FbxSceneContextDetail;

FbxSceneContext::FbxSceneContext(const std::string& strPath) : m_strFileName(strPath)
{
}

FbxSceneContext::~FbxSceneContext()
{
    // The manager is missing if Create did not get as far as making it.
    if (m_pManager)
        m_pManager->Destroy(); // with the scene, the importer and the producer cameras
}

// Returns a context even when the file cannot be opened. The caller has to look at the status: it
// is STATUS_IMPORTER_READY on success, otherwise the status text holds the importer's error.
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
    // Import moves the status on, whether it succeeds or fails, so a second call stops here and
    // does not touch the importer destroyed below.
    if (m_nStatus != STATUS_IMPORTER_READY)
        return;
    if (m_pImporter->Import(m_pScene))
    {
        m_nStatus = STATUS_IMPORTED;
        // The conversion adds a root matrix and leaves local transforms and control points alone.
        // Positions from here on must come from EvaluateGlobalTransform to be Z up.
        m_strStatusText.clear();
        // The system's world is Z up; units are left as the file has them.
        if (m_pScene->GetGlobalSettings().GetAxisSystem() != FbxAxisSystem::MayaZUp)
            FbxAxisSystem::MayaZUp.ConvertScene(m_pScene);
        m_pScene->FillAnimStackNameArray(m_arrAnimStackNames);
        m_arrCameraNodes.clear();
        CollectCameraNodes(m_pScene->GetRootNode(), m_arrCameraNodes);
        FbxGeometryConverter(m_pManager).Triangulate(m_pScene, true, false);
        WidenByVertexCaches(m_pScene, m_tCacheStart, m_tCacheStop);
    }
    else
    {
        m_nStatus = STATUS_NOTHING_TO_IMPORT;
        // The error text belongs to the importer, so it is fetched before the importer is
        // destroyed.
        m_strStatusText = m_pImporter->GetStatus().GetErrorString();
    }
    m_pImporter->Destroy();
    m_pImporter = nullptr;
}

// Takes the first stack in file order. With no stack names, or no stack object of that name, it
// returns early and leaves the layer, span and current time as they were.
void FbxSceneContext::SetCurrentAnimStack()
{
    if (m_arrAnimStackNames.empty())
        return;
    const FbxString& strName = m_arrAnimStackNames.front();
    FbxAnimStack* pStack = nullptr;
    for (int n = 0; n < m_pScene->GetSrcObjectCount<FbxAnimStack>() && !pStack; ++n)
        if (FbxAnimStack* p = m_pScene->GetSrcObject<FbxAnimStack>(n); strName == p->GetName())
            pStack = p;
    if (!pStack)
        return;
    // The layer is the one GetCurrentAnimationLayer picks for the current stack, its first. Camera
    // property curves and global transforms are therefore read from the same animation.
    m_pAnimLayer = pStack->GetSrcObject<FbxAnimLayer>(0);
    m_pScene->SetCurrentAnimationStack(pStack);
    FbxTimeSpan span;
    if (const FbxTakeInfo* pTake = m_pScene->GetTakeInfo(strName))
        span = pTake->mLocalTimeSpan;
    else
        m_pScene->GetGlobalSettings().GetTimelineDefaultTimeSpan(span);
    // The union of the take and the vertex caches: a take of 0 to 2 s with caches of 1 to 5 s
    // plays from 0 to 5 s. LoadFile must have measured the caches before this.
    m_tStart = std::min(span.GetStart(), m_tCacheStart);
    m_tStop = std::max(span.GetStop(), m_tCacheStop);
    m_tCurrent = m_tStart;
    m_nStatus = STATUS_IMPORTED;
}

void FbxSceneContext::SetCurrentTime(FbxTime time)
{
    // A file may give a stop before its start. std::clamp needs its low bound not above its high
    // one, so the two are sorted first.
    const int64_t nLow = std::min(m_tStart.Get(), m_tStop.Get());
    m_tCurrent = FbxTime(std::clamp(time.Get(), nLow, std::max(m_tStart.Get(), m_tStop.Get())));
}

double FbxSceneContext::GetFrameRate() const
{
    const double dRate = m_pScene ? m_pScene->GetGlobalSettings().GetFrameRate() : 30.0;
    // The fallback keeps the rate finite and above zero, which FrameToTime relies on when it
    // divides by it.
    return std::isfinite(dRate) && dRate > 0.0 ? dRate : 30.0;
}

// Rounds down, also below zero: at 30 frames per second 0.05 s is 1.5 frames and gives 1, and
// -0.05 s gives -2. The clamp comes before the cast, as an out-of-range cast to int64_t is
// undefined.
int64_t FbxSceneContext::TimeToFrame(FbxTime time) const
{
    // A time a hair before its frame (written by rounding) still counts as that frame.
    const long double dFrames =
        (long double)time.Get() * (long double)GetFrameRate() / (long double)FbxTime::TICKS_PER_SECOND;
    return int64_t(std::clamp(std::floor(dFrames + 1e-6L), (long double)-FRAME_LIMIT, (long double)FRAME_LIMIT));
}

// Rounds to the nearest tick, which may fall slightly before the exact frame time; the small
// allowance in TimeToFrame is what takes such a time back to its frame. At 30 frames per second,
// frame 45 becomes 1.5 s.
FbxTime FbxSceneContext::FrameToTime(int64_t nFrame) const
{
    const long double dTicks = (long double)nFrame * (long double)FbxTime::TICKS_PER_SECOND / (long double)GetFrameRate();
    const long double dLimit = (long double)FbxTime::INFINITE_TICKS;
    return FbxTime(int64_t(std::clamp(std::round(dTicks), -dLimit, dLimit)));
}

// Although const for the context, this writes into the camera's own properties. EvaluateCamera
// reads those, so it must run again after each change of time. A property without a usable curve
// value keeps what it had.
void FbxSceneContext::RefreshCameraFromNode(FbxNode* pNode, FbxTime time) const
{
    FbxCamera* pCamera = pNode ? pNode->GetCamera() : nullptr;
    if (!pCamera)
        return;
    FbxAnimLayer* pLayer = m_pAnimLayer;
    // The global transform already includes the root conversion, so the stored position is in the
    // Z-up world.
    if (const FbxDouble3 position = Translation(pNode->EvaluateGlobalTransform(time)); IsFinite(position))
        pCamera->Position.Set(position);
    double d = 0.0;
    if (CurveValue(pCamera->Roll, pLayer, time, d))
        pCamera->Roll.Set(d);
    // The aperture mode tells which quantity leads. An angle or a focal length is read from its
    // curve and the other is computed from it, so that the pair agrees.
    switch (pCamera->GetApertureMode())
    {
        case FbxCamera::eHorizontal:
        case FbxCamera::eVertical:
            if (CurveValue(pCamera->FieldOfView, pLayer, time, d))
                pCamera->FieldOfView.Set(d);
            pCamera->FocalLength.Set(pCamera->ComputeFocalLength(pCamera->FieldOfView.Get()));
            break;
        case FbxCamera::eFocalLength:
            // A focal length of zero is passed over and the last one kept, since the angle below
            // is computed from it.
            if (CurveValue(pCamera->FocalLength, pLayer, time, d) && d != 0.0)
                pCamera->FocalLength.Set(d);
            pCamera->FieldOfView.Set(pCamera->ComputeFieldOfView(pCamera->FocalLength.Get()));
            break;
        case FbxCamera::eHorizAndVert:
        {
            // The angles stored by the previous call are the baseline for scaling the film, so
            // they are read before being overwritten.
            const double x0 = pCamera->FieldOfViewX.Get(), y0 = pCamera->FieldOfViewY.Get();
            double x1 = x0, y1 = y0;
            CurveValue(pCamera->FieldOfViewX, pLayer, time, x1);
            CurveValue(pCamera->FieldOfViewY, pLayer, time, y1);
            pCamera->FieldOfViewX.Set(x1);
            pCamera->FieldOfViewY.Set(y1);
            // A zero or endless angle has no film size to scale: the film stays as it was.
            const double dWidth = std::tan(x1 * 0.5 * DEGREES_TO_RADIANS) / std::tan(x0 * 0.5 * DEGREES_TO_RADIANS) *
                                  pCamera->GetApertureWidth();
            const double dHeight = std::tan(y1 * 0.5 * DEGREES_TO_RADIANS) / std::tan(y0 * 0.5 * DEGREES_TO_RADIANS) *
                                   pCamera->GetApertureHeight();
            if (std::isfinite(dWidth))
                pCamera->FilmWidth.Set(dWidth);
            if (std::isfinite(dHeight))
                pCamera->FilmHeight.Set(dHeight);
            const double dAspect = pCamera->FilmWidth.Get() / pCamera->FilmHeight.Get();
            if (std::isfinite(dAspect))
                pCamera->FilmAspectRatio.Set(dAspect);
            break;
        }
        default:
            break;
    }
}

// Tries the default camera's name as a producer camera, then as the switcher, then as a camera
// node. When nothing matches it falls back to the perspective producer camera, which is null if
// the producer cameras could not be made.
FbxCamera* FbxSceneContext::ChooseCamera()
{
    FbxGlobalCameraSettings& producers = m_pScene->GlobalCameraSettings();
    if (!producers.HasProducerCameras())
        producers.CreateProducerCameras();
    const FbxString strName = m_pScene->GetGlobalSettings().GetDefaultCamera();
    // Producer cameras belong to no node, so there is nothing to refresh from and they are
    // returned as they stand.
    if (FbxCamera* pProducer = producers.GetProducerCamera(strName))
        return pProducer;
    FbxNode* pCameraNode = nullptr;
    if (strName == "Camera Switcher")
    {
        const FbxCameraSwitcher* pSwitcher = m_pScene->GetSrcObject<FbxCameraSwitcher>(0);
        // A switcher whose index has no usable curve value keeps k at 0, the first camera node.
        // Without a switcher the perspective producer camera is used.
        size_t k = 0;
        bool bProducer = pSwitcher == nullptr;
        double dIndex = 0.0;
        if (pSwitcher && CurveValue(pSwitcher->CameraIndex, m_pAnimLayer, m_tCurrent, dIndex))
        {
            // The index counts from 1 and its fraction is dropped: 2.7 becomes 2 and picks entry
            // 1. Zero and below mean the producer camera.
            const double v = std::trunc(dIndex);
            if (v <= 0.0)
                bProducer = true;
            else
                k = v - 1.0 < double(m_arrCameraNodes.size()) ? size_t(v - 1.0) : m_arrCameraNodes.size();
        }
        if (!bProducer && k < m_arrCameraNodes.size())
            pCameraNode = m_arrCameraNodes[k];
    }
    else
    {
        for (FbxNode* pNode : m_arrCameraNodes)
            if (strName == pNode->GetName())
            {
                pCameraNode = pNode;
                break;
            }
    }
    if (!pCameraNode)
        return producers.GetCameraProducerPerspective();
    RefreshCameraFromNode(pCameraNode, m_tCurrent);
    return pCameraNode->GetCamera();
}

// Fills sResult for the current time. The orthographic and perspective branches each store their
// own fields, so those of the other kind keep their earlier values.
bool FbxSceneContext::EvaluateCamera(SFbxCameraEvaluation& sResult, float fScale)
{
    if (!m_pScene)
        return false;
    FbxCamera* pCamera = ChooseCamera();
    if (!pCamera)
        return false;
    // Null for a producer camera, which then looks at its InterestPosition with the world's Z as
    // up and unscaled clip planes.
    const FbxNode* pNode = pCamera->GetNode(0);
    const FbxTime t = m_tCurrent;

    // The view: eye, centre and up.
    FbxDouble3 eye = pCamera->Position.Get();
    FbxDouble3 centre = pCamera->InterestPosition.Get();
    FbxDouble3 up(0.0, 0.0, 1.0);
    double dDepthScale = 1.0;
    if (pNode)
    {
        const FbxAMatrix global = pNode->EvaluateGlobalTransform(t);
        // The node's Z scale stretches the clip planes: near 10 and far 4000 under a scale of 2
        // become 20 and 8000.
        dDepthScale = global.GetS()[2];
        if (const FbxNode* pTarget = pNode->GetTarget())
            centre = Translation(pTarget->EvaluateGlobalTransform(t));
        else if (!m_pScene->GlobalCameraSettings().IsProducerCamera(pCamera))
        {
            // Along the node's rotated +X, as far as the interest lies, with up along its rotated +Y. A camera
            // standing on its interest still needs a direction: it looks one unit ahead.
            const FbxAMatrix rotation(FbxVector4(0.0, 0.0, 0.0), global.GetR(), FbxVector4(1.0, 1.0, 1.0));
            const FbxDouble3 position = Translation(global);
            double d = std::sqrt((position[0] - centre[0]) * (position[0] - centre[0]) +
                                 (position[1] - centre[1]) * (position[1] - centre[1]) +
                                 (position[2] - centre[2]) * (position[2] - centre[2]));
            if (!(d > 0.0) || !std::isfinite(d))
                d = 1.0;
            for (int c = 0; c < 3; ++c)
            {
                // With row vectors, row 0 is where the node's X axis points and row 1 its Y axis.
                // Turned 90 degrees about Z, a camera at (10, 0, 0) with its interest 50 away
                // looks at (10, 50, 0).
                centre[c] = eye[c] + d * rotation.Get(0, c);
                up[c] = rotation.Get(1, c);
            }
        }
    }
    for (int c = 0; c < 3; ++c)
    {
        eye[c] *= fScale;
        centre[c] *= fScale;
    }
    double f[3] = {centre[0] - eye[0], centre[1] - eye[1], centre[2] - eye[2]};
    auto normalise = [](double* v) {
        const double d = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        // A zero vector is left as it is instead of being divided into NaNs. That happens to r
        // when the view runs along up, as for the top producer camera.
        if (d > 0.0)
            for (int c = 0; c < 3; ++c)
                v[c] /= d;
    };
    normalise(f);
    // Forward cross up gives the right vector: looking along +X with up +Z yields (0, -1, 0).
    double r[3] = {f[1] * up[2] - f[2] * up[1], f[2] * up[0] - f[0] * up[2], f[0] * up[1] - f[1] * up[0]};
    normalise(r);
    const double dRoll = pCamera->Roll.Get() * DEGREES_TO_RADIANS;
    // Roll turns up towards the right vector, and 90 degrees makes up equal to it. r must be
    // computed from the unrolled up, so this comes after it.
    if (std::isfinite(dRoll))
        for (int c = 0; c < 3; ++c)
            up[c] = up[c] * std::cos(dRoll) + r[c] * std::sin(dRoll);
    const double dNear = pCamera->GetNearPlane() * dDepthScale;
    const double dFar = pCamera->GetFarPlane() * dDepthScale;

    // Built apart from sResult, which takes a matrix once it is complete and found finite.
    SFbxCameraMatrices sMatrices;
    double* pProjection = sMatrices.m_adProjection;
    if (pCamera->GetProjectionType() != FbxCamera::ePerspective)
    {
        double p = std::trunc(pCamera->GetPixelRatio());
        if (!std::isfinite(p) || std::fabs(p) > 1.0e6)
            p = 1.0;
        const double w = FRAME_WIDTH * p;
        // The height is fixed at 356 units and the width follows the frame's shape, so the stored
        // aspect equals w / FRAME_HEIGHT.
        const double dLeft = -178.0 * w / FRAME_HEIGHT, dRight = 178.0 * w / FRAME_HEIGHT;
        const double dBottom = -178.0, dTop = 178.0;
        FbxCameraMatrix::MultiplyOrtho(pProjection, dLeft, dRight, dBottom, dTop, dNear, dFar);
        const double dWidth = dRight - dLeft, dHeight = dTop - dBottom;
        Store(sResult.m_fOrthographicWidth, dWidth);
        Store(sResult.m_fOrthographicHeight, dHeight);
        Store(sResult.m_fAspect, dHeight > 0.0 ? dWidth / dHeight : 1.0);
    }
    else
    {
        const double aw = pCamera->GetAspectWidth(), ah = pCamera->GetAspectHeight(), p = pCamera->GetPixelRatio();
        double a = 1.333333;
        switch (pCamera->GetAspectRatioMode())
        {
            case FbxCamera::eWindowSize: a = aw / ah; break;
            case FbxCamera::eFixedRatio: a = aw; break;
            case FbxCamera::eFixedResolution: a = aw / ah * p; break;
            case FbxCamera::eFixedWidth: a = p / ah; break;
            case FbxCamera::eFixedHeight: a = p * aw; break;
            default: break;
        }
        // Catches a zero or damaged aspect height, whose division gives an infinity or NaN.
        if (!std::isfinite(a))
            a = 1.333333;
        double H = pCamera->GetApertureHeight();
        double W = pCamera->GetApertureWidth() * pCamera->GetSqueezeRatio();
        // A zero or endless aperture, or a zero aspect, has no gate to fit: it stays as it is, the film's ratio
        // is taken as the picture's, and the film offset is 0.
        const bool bGate = std::isfinite(H) && std::isfinite(W) && H != 0.0 && W != 0.0 && a != 0.0;
        // From here ratios are height over width: i for the picture, g for the film. A picture
        // aspect of 1.6 gives i = 0.625, and a film 1 wide and 0.75 high gives g = 0.75.
        double i = a != 0.0 ? 1.0 / a : 1.0;
        double g = bGate ? H / W : i;
        if (bGate)
        {
            // Keeps the film's height and refits its width. With H = 0.75 and i = 0.625, W becomes
            // 1.2 and g becomes 0.625. With bStore the new size is kept in the camera and is what
            // the next evaluation starts from.
            auto fitVertical = [&](bool bStore) {
                W = H / i;
                if (bStore)
                    pCamera->SetApertureWidth(W);
                g = H / W;
            };
            // The counterpart keeps the width: with W = 1 and i = 0.625, H becomes 0.625.
            auto fitHorizontal = [&](bool bStore) {
                H = i * W;
                if (bStore)
                    pCamera->SetApertureHeight(H);
                g = H / W;
            };
            switch (pCamera->GateFit.Get())
            {
                case FbxCamera::eFitVertical: fitVertical(true); break;
                case FbxCamera::eFitHorizontal: fitHorizontal(true); break;
                case FbxCamera::eFitFill:
                    // Both cases shrink or grow one side until g equals i; when they are equal
                    // already the film is left alone.
                    if (g > i)
                        fitHorizontal(true);
                    else if (i > g)
                        fitVertical(true);
                    break;
                case FbxCamera::eFitOverscan:
                    if (W > H)
                        fitHorizontal(false);
                    else
                        fitVertical(false);
                    break;
                // Goes the other way: the picture takes the film's ratio, so a g of 0.75 ends in
                // an aspect of 1.3333.
                case FbxCamera::eFitStretch: i = g; break;
                default: break;
            }
        }
        // Converts a horizontal angle through g, so it must be called after the gate fit has
        // settled g. 90 degrees with g = 0.625 gives 2 * atan(0.625), about 64 degrees.
        auto verticalAngle = [&](double dHorizontal) {
            return 2.0 * std::atan(std::tan(dHorizontal * DEGREES_TO_RADIANS * 0.5) * g) * RADIANS_TO_DEGREES;
        };
        double v = 0.0;
        switch (pCamera->GetApertureMode())
        {
            case FbxCamera::eVertical: v = pCamera->FieldOfView.Get(); break;
            case FbxCamera::eHorizontal: v = verticalAngle(pCamera->FieldOfView.Get()); break;
            case FbxCamera::eFocalLength: v = verticalAngle(pCamera->ComputeFieldOfView(pCamera->FocalLength.Get())); break;
            case FbxCamera::eHorizAndVert: v = pCamera->FieldOfViewY.Get(); break;
            default: break;
        }
        // Tested again because the fit above may have changed W or H to a value that cannot be
        // divided by.
        const bool bOffset = bGate && std::isfinite(W) && std::isfinite(H) && W != 0.0 && H != 0.0;
        // Relative to the fitted film size: an offset of 0.1 on a film 1 wide gives -0.2.
        const double dOffsetX = bOffset ? -2.0 * pCamera->FilmOffsetX.Get() / W : 0.0;
        const double dOffsetY = bOffset ? -2.0 * pCamera->FilmOffsetY.Get() / H : 0.0;
        FbxCameraMatrix::MultiplyTranslation(pProjection, std::isfinite(dOffsetX) ? dOffsetX : 0.0,
                                             std::isfinite(dOffsetY) ? dOffsetY : 0.0, 0.0);
        // Taken from i instead of a, since eFitStretch may have replaced i.
        const double dAspect = i != 0.0 && std::isfinite(1.0 / i) ? 1.0 / i : 1.333333;
        FbxCameraMatrix::MultiplyPerspective(pProjection, v, dAspect, dNear, dFar);
        Store(sResult.m_fFieldOfView, v);
        Store(sResult.m_fAspect, dAspect);
    }
    Store(sResult.m_fNear, dNear);
    Store(sResult.m_fFar, dFar);
    FbxCameraMatrix::MultiplyLookAt(sMatrices.m_adModelView, &eye[0], &centre[0], &up[0]);
    // Values a damaged file gives no finite picture for leave that matrix as it was.
    if (FbxCameraMatrix::IsFinite(sMatrices.m_adProjection))
        std::copy(sMatrices.m_adProjection, sMatrices.m_adProjection + 16, sResult.m_sMatrices.m_adProjection);
    // Tested apart from the projection, so one matrix can be updated while the other keeps its
    // last value.
    if (FbxCameraMatrix::IsFinite(sMatrices.m_adModelView))
        std::copy(sMatrices.m_adModelView, sMatrices.m_adModelView + 16, sResult.m_sMatrices.m_adModelView);
    // True says that a camera was found, even if neither matrix was finite enough to be copied.
    return true;
}

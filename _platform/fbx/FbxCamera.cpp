// The camera attributes of the FBX layer: the typed camera properties with their defaults, the lens relation,
// the switcher, the producer cameras and the scene's look-ups of nodes and cameras.
#include "fbx/FbxNode.h"
#include "fbx/FbxScene.h"

#include <cmath>
#include <functional>

namespace FbxCameraDetail
{
constexpr double DEGREES_TO_RADIANS = 0.017453292519943295;
constexpr double RADIANS_TO_DEGREES = 57.29577951308232;
constexpr double MILLIMETRES_PER_INCH = 25.4;

// A value that is a finite number, else 0.
double Finite(double d)
{
    return std::isfinite(d) ? d : 0.0;
}
} // namespace FbxCameraDetail
using namespace FbxCameraDetail;

FbxCamera::FbxCamera(FbxManager* pManager, const char* szName) : FbxNodeAttribute(pManager, szName)
{
    auto add = [this](const char* szProperty, const char* szType, const char* szLabel, const char* szFlags,
                      EFbxValueKind eKind) { return AddProperty(szProperty, szType, szLabel, szFlags, eKind); };
    Position = add("Position", "Vector", "", "A", EFbxValueKind::Double3);
    UpVector = add("UpVector", "Vector", "", "A", EFbxValueKind::Double3);
    UpVector.Set(FbxDouble3(0.0, 1.0, 0.0));
    InterestPosition = add("InterestPosition", "Vector", "", "A", EFbxValueKind::Double3);
    Roll = add("Roll", "Roll", "", "A", EFbxValueKind::Double);
    ApertureMode = add("ApertureMode", "enum", "", "", EFbxValueKind::Enum);
    ApertureMode.Set(int(eVertical));
    FieldOfView = add("FieldOfView", "FieldOfView", "", "A", EFbxValueKind::Double);
    FieldOfView.Set(40.0);
    FieldOfViewX = add("FieldOfViewX", "FieldOfViewX", "", "A", EFbxValueKind::Double);
    FieldOfViewX.Set(40.0);
    FieldOfViewY = add("FieldOfViewY", "FieldOfViewY", "", "A", EFbxValueKind::Double);
    FieldOfViewY.Set(40.0);
    FocalLength = add("FocalLength", "Number", "", "A", EFbxValueKind::Double);
    FocalLength.Set(34.89327621);
    FilmWidth = add("FilmWidth", "double", "Number", "", EFbxValueKind::Double);
    FilmWidth.Set(0.816);
    FilmHeight = add("FilmHeight", "double", "Number", "", EFbxValueKind::Double);
    FilmHeight.Set(0.612);
    FilmAspectRatio = add("FilmAspectRatio", "double", "Number", "", EFbxValueKind::Double);
    FilmAspectRatio.Set(0.816 / 0.612);
    FilmSqueezeRatio = add("FilmSqueezeRatio", "double", "Number", "", EFbxValueKind::Double);
    FilmSqueezeRatio.Set(1.0);
    AspectWidth = add("AspectWidth", "double", "Number", "", EFbxValueKind::Double);
    AspectWidth.Set(320.0);
    AspectHeight = add("AspectHeight", "double", "Number", "", EFbxValueKind::Double);
    AspectHeight.Set(200.0);
    AspectRatioMode = add("AspectRatioMode", "enum", "", "", EFbxValueKind::Enum);
    PixelAspectRatio = add("PixelAspectRatio", "double", "Number", "", EFbxValueKind::Double);
    PixelAspectRatio.Set(1.0);
    NearPlane = add("NearPlane", "double", "Number", "", EFbxValueKind::Double);
    NearPlane.Set(10.0);
    FarPlane = add("FarPlane", "double", "Number", "", EFbxValueKind::Double);
    FarPlane.Set(4000.0);
    ProjectionType = add("CameraProjectionType", "enum", "", "", EFbxValueKind::Enum);
    GateFit = add("GateFit", "enum", "", "", EFbxValueKind::Enum);
    FilmOffsetX = add("FilmOffsetX", "Number", "", "A", EFbxValueKind::Double);
    FilmOffsetY = add("FilmOffsetY", "Number", "", "A", EFbxValueKind::Double);
    // The defaults are the layer's, not the file's: a scene written again writes only what was set after this.
    for (SFbxPropertySlot& slot : PropertySlots())
        slot.bSet = false;
}

void FbxCamera::SetAspect(EAspectRatioMode eMode, double dWidth, double dHeight)
{
    AspectRatioMode.Set(int(eMode));
    AspectWidth.Set(dWidth);
    AspectHeight.Set(dHeight);
}

double FbxCamera::ComputeFocalLength(double dAngleOfViewDegrees) const
{
    const double dAperture = GetApertureMode() == eVertical ? GetApertureHeight() : GetApertureWidth();
    const double dTangent = std::tan(dAngleOfViewDegrees * 0.5 * DEGREES_TO_RADIANS);
    return dTangent != 0.0 ? Finite(dAperture * MILLIMETRES_PER_INCH / (2.0 * dTangent)) : 0.0;
}

double FbxCamera::ComputeFieldOfView(double dFocalLength) const
{
    if (dFocalLength == 0.0)
        return 0.0;
    return Finite(2.0 * std::atan(GetApertureWidth() * MILLIMETRES_PER_INCH / (2.0 * dFocalLength)) * RADIANS_TO_DEGREES);
}

FbxCameraSwitcher::FbxCameraSwitcher(FbxManager* pManager, const char* szName) : FbxNodeAttribute(pManager, szName)
{
    CameraIndex = AddProperty("CameraIndex", "int", "Integer", "A", EFbxValueKind::Int);
    CameraIndex.Set(1);
    CameraIndex.Slot()->bSet = false;
}

FbxCamera* FbxNode::GetCamera() const
{
    return m_pAttribute && m_pAttribute->GetAttributeType() == FbxNodeAttribute::eCamera ? static_cast<FbxCamera*>(m_pAttribute) : nullptr;
}

FbxNode* FbxScene::FindNodeByName(const FbxString& strName) const
{
    // The node tree refuses cycles (FbxNode::AddChild), so the walk ends.
    std::function<FbxNode*(FbxNode*)> find = [&](FbxNode* pNode) -> FbxNode* {
        if (!pNode)
            return nullptr;
        if (strName == pNode->GetName())
            return pNode;
        for (int n = 0; n < pNode->GetChildCount(); ++n)
            if (FbxNode* pFound = find(pNode->GetChild(n)))
                return pFound;
        return nullptr;
    };
    return find(m_pRoot);
}

namespace FbxCameraDetail
{
struct SProducerPose
{
        const char* szName;
        double adPosition[3];
        bool bOrthographic;
};
// In the order of FbxGlobalCameraSettings::EProducer.
constexpr SProducerPose PRODUCERS[] = {
    {"Producer Perspective", {4000.0, -4000.0, 4000.0}, false}, {"Producer Top", {0.0, 0.0, 4000.0}, true},
    {"Producer Bottom", {0.0, 0.0, -4000.0}, true},             {"Producer Front", {0.0, -4000.0, 0.0}, true},
    {"Producer Back", {0.0, 4000.0, 0.0}, true},                {"Producer Right", {4000.0, 0.0, 0.0}, true},
    {"Producer Left", {-4000.0, 0.0, 0.0}, true}};
} // namespace FbxCameraDetail

bool FbxGlobalCameraSettings::CreateProducerCameras()
{
    FbxManager* pManager = m_pScene ? m_pScene->GetFbxManager() : nullptr;
    if (!pManager)
        return false;
    for (int n = 0; n < eProducerCount; ++n)
    {
        if (m_apCameras[n])
            continue;
        const SProducerPose& sPose = PRODUCERS[n];
        FbxCamera* pCamera = FbxCamera::Create(pManager, sPose.szName);
        pCamera->Position.Set(FbxDouble3(sPose.adPosition[0], sPose.adPosition[1], sPose.adPosition[2]));
        pCamera->UpVector.Set(FbxDouble3(0.0, 0.0, 1.0));
        pCamera->SetFarPlane(40000.0);
        pCamera->SetProjectionType(sPose.bOrthographic ? FbxCamera::eOrthogonal : FbxCamera::ePerspective);
        m_apCameras[n] = pCamera;
    }
    return true;
}

bool FbxGlobalCameraSettings::HasProducerCameras() const
{
    for (const FbxCamera* pCamera : m_apCameras)
        if (pCamera)
            return true;
    return false;
}

FbxCamera* FbxGlobalCameraSettings::GetProducerCamera(const FbxString& strName) const
{
    for (int n = 0; n < eProducerCount; ++n)
        if (strName == PRODUCERS[n].szName)
            return m_apCameras[n];
    return nullptr;
}

bool FbxGlobalCameraSettings::IsProducerCamera(const FbxCamera* pCamera) const
{
    if (!pCamera)
        return false;
    for (const FbxCamera* p : m_apCameras)
        if (p == pCamera)
            return true;
    return false;
}

// The scene camera as an object of the property pane and the model file: its rows, what an edit sets off, its
// buttons, and the sizes and frustum it answers.
#include "forces/SceneCamera.h"

#include "fbx/FbxSceneContext.h"
#include "forces/SceneCameraSizes.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaDisplaySystem.h"
#include "oxacommon/OxaGrid.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"

#include <algorithm>
#include <cfloat>
#include <initializer_list>

namespace
{
constexpr float c_fDegreesToRadians = 0.017453292f;

// The value is the item's position in the list, so the order of the texts is fixed by the numbers
// compared elsewhere. "Custom" stands fifth among the export resolutions and sixth among the
// render ones, and IsPropertyVisible tests for 4 and 5.
OxaProperty* AddCameraCombo(CSceneCamera& camera, const char* szName, const std::vector<std::string>& vecTexts,
                            int nValue)
{
    OxaProperty* pProperty = camera.AddProperty(szName, OxaProperty::eTypeInteger, true);
    pProperty->SetComboLists(vecTexts, {});
    pProperty->SetInt(nValue);
    return pProperty;
}

OxaProperty* AddCameraReal(CSceneCamera& camera, const char* szName, float fMinimum, float fMaximum, double dValue)
{
    OxaProperty* pProperty = camera.AddProperty(szName, OxaProperty::eTypeReal, true);
    pProperty->SetClamp(fMinimum, fMaximum);
    pProperty->SetAsFloat(dValue);
    return pProperty;
}

// Zero stands for "give no value": it lies below the range's lower end of 1, so it cannot be meant
// as a size, and the property then keeps what it holds after SetClamp. The render width and height
// are added this way.
OxaProperty* AddCameraInteger(CSceneCamera& camera, const char* szName, int nValue)
{
    OxaProperty* pProperty = camera.AddProperty(szName, OxaProperty::eTypeInteger, true);
    pProperty->SetClamp(1, c_nSceneCameraMaxPixels);
    if (nValue != 0)
        pProperty->SetInt(nValue);
    return pProperty;
}

// True as soon as one property of the group has a pending change; null entries are passed over.
bool IsAnyCameraPropertyChanged(std::initializer_list<const OxaProperty*> listProperties)
{
    return std::any_of(listProperties.begin(), listProperties.end(),
                       [](const OxaProperty* pProperty) { return pProperty != nullptr && pProperty->IsChanged(); });
}
} // namespace

CSceneCamera::CSceneCamera(CTreeModel* pModel) : m_pModel(pModel)
{
    SetName("Capture Object");
    m_pType = AddCameraCombo(*this, "Settings:Type", {"Perspective", "Orthographic", "FBX camera"}, eKindPerspective);
    m_pWidth = AddCameraReal(*this, "Settings:Width", 0.0f, FLT_MAX, 5.0);
    m_pHeight = AddCameraReal(*this, "Settings:Height", 0.0f, FLT_MAX, 5.0);
    m_pDepth = AddCameraReal(*this, "Settings:Depth", 0.0f, FLT_MAX, 2.0);
    m_pFieldOfView = AddCameraReal(*this, "Settings:FOV", 0.1f, FLT_MAX, 45.0);
    m_pNear = AddCameraReal(*this, "Settings:Near", 0.0f, FLT_MAX, 0.01);
    m_pFar = AddCameraReal(*this, "Settings:Far", 0.0f, FLT_MAX, 100.0);
    m_pIconScale = AddCameraReal(*this, "Visualization:Icon scale", 0.0f, FLT_MAX, 1.0);
    m_pOverlayShow = AddCameraCombo(*this, "Overlay:Show", {"When selected", "Always", "Never"}, eOverlayWhenSelected);
    m_pOverlayShow->SetDisplayName("Visualization:Overlay:Style");
    m_pOverlaySize = AddCameraReal(*this, "Overlay:Size", 0.0f, 1.0f, 0.2);
    m_pOverlaySize->SetDisplayName("Visualization:Overlay:Size");
    m_pExportResolution = AddCameraCombo(*this, "Export:Resolution", {"1024", "2048", "4096", "8192", "Custom"}, 0);
    m_pExportCustomResolution = AddCameraInteger(*this, "Export:Custom resolution", 512);
    // A button is a boolean row. IsActionProperty recognises it by its pointer, and
    // OnPropertyAction runs it, so a new button has to be added to both.
    m_pExportMaterial = AddProperty("Export:Export material...", OxaProperty::eTypeBoolean, false);
    m_pRenderResolution = AddCameraCombo(*this, "Render:Resolution",
                                         {"480p (640x480)", "720p (1280x720)", "1080p (1920x1080)", "4K (3840x2160)",
                                          "8K (7680x4320)", "Custom"},
                                         2);
    m_pRenderWidth = AddCameraInteger(*this, "Render:Width", 0);
    m_pRenderHeight = AddCameraInteger(*this, "Render:Height", 0);
    m_pRenderPhoto = AddProperty("Render:Render photo...", OxaProperty::eTypeBoolean, false);
    m_pExportImage = AddProperty("Render:Export image...", OxaProperty::eTypeBoolean, false);
    m_pFbxFilename = AddProperty("Settings:FBX filename", OxaProperty::eTypeFilename, true);
    m_pFbxCameras = AddCameraCombo(*this, "Settings:Cameras", {"None"}, 0);
    m_pFbxScale = AddProperty("Settings:FBX scale", OxaProperty::eTypeReal, true);
    m_pFbxScale->SetAsFloat(1.0);
    CreateTransformProperties(true, false);

    // Both grids exist before a preview can be drawn, because DrawOverlay hands a grid and its
    // view record by pointer to the projection it creates. Only the first record is marked
    // orthographic.
    m_pOrthographicGrid = std::make_unique<OxaGrid>();
    m_pPerspectiveGrid = std::make_unique<OxaGrid>();
    m_sOrthographicView.m_bOrthographic = true;
    SetBoundingBox(OxaBox(OxaVec3(1.0f, 1.0f, 1.0f), OxaVec3(-1.0f, -1.0f, -1.0f)));
}

// The projections go before the grids and records they point at.
CSceneCamera::~CSceneCamera()
{
    m_pOrthographicPreview.reset();
    m_pPerspectivePreview.reset();
}

SGuid CSceneCamera::GetClassGuid() const
{
    return SGuid::FromWords(0x47fed7147c15ec51ull, 0x65897381c3c41096ull);
}

// While the kind is still the constructor's Orthographic this leaves both rectangles alone. They
// are then computed in PropertiesChanged, once it has taken a changed "Settings:Type".
void CSceneCamera::LoadXml(OxaXMLInterface& /*xml*/)
{
    UpdateFrustum();
}

// The type is taken first because the frustum update and the FBX reload below both branch on
// m_nKind. If the type and the filename change together, the file is therefore read in this same
// pass.
void CSceneCamera::PropertiesChanged()
{
    bool bRebuildPane = false;
    if (m_pType->IsChanged())
    {
        m_nKind = m_pType->GetClampedInt();
        UpdateFrustum();
        bRebuildPane = true;
    }
    m_fWidth = static_cast<float>(m_pWidth->GetFloat());
    m_fHeight = static_cast<float>(m_pHeight->GetFloat());
    m_fDepth = static_cast<float>(m_pDepth->GetFloat());
    // A resolution choice can show or hide the custom size rows, for example the render width and
    // height when "Custom" (5) is picked, so it needs a new pane just as a new kind does.
    bRebuildPane |= IsAnyCameraPropertyChanged({m_pExportResolution, m_pRenderResolution});
    if (IsAnyCameraPropertyChanged({m_pFieldOfView, m_pNear, m_pFar}))
        UpdateFrustum();
    // Remembered before the reload or selection below, which can flip the flag; comparing
    // afterwards tells whether the rows have to be swapped.
    const bool bWasOrthographic = m_bFbxOrthographic;
    if (m_pFbxFilename->IsChanged() && m_nKind == eKindFbx)
        ReloadFbxFile();
    else if (m_pFbxCameras->IsChanged()) // a reload selects and samples already
        SelectFbxCamera();
    // Another camera of the file may project the other way: the pane swaps the render and export rows.
    bRebuildPane |= m_bFbxOrthographic != bWasOrthographic;
    OxaDisplayObject::PropertiesChanged();
    // The pane is rebuilt last, so that IsPropertyVisible answers from the new kind and the new
    // projection flag.
    if (bRebuildPane)
        g_pSysApp->RefreshPropertyBar(true, false);
    g_pSysApp->RequestRedrawAll();
}

bool CSceneCamera::IsActionProperty(OxaProperty* pProperty)
{
    return pProperty == m_pExportMaterial || pProperty == m_pRenderPhoto || pProperty == m_pExportImage ||
           OxaDisplayObject::IsActionProperty(pProperty);
}

void CSceneCamera::OnPropertyAction(OxaProperty* pProperty)
{
    if (pProperty != m_pExportMaterial && pProperty != m_pRenderPhoto && pProperty != m_pExportImage)
    {
        OxaDisplayObject::OnPropertyAction(pProperty);
        return;
    }
    OxaDisplaySystem* pDisplay = g_pSysApp->GetActiveDisplaySystem();
    if (pDisplay == nullptr)
        return;
    // Each of the three actions runs between this call and EndSceneCameraView, while the view
    // looks through the camera. A return placed between them would leave the view in that state.
    pDisplay->BeginSceneCameraView(this);
    if (pProperty == m_pExportMaterial)
        g_pSysApp->ExportMaterialFromCamera(this);
    else if (pProperty == m_pExportImage)
        g_pSysApp->ExportImageFromCamera(this);
    else
        g_pSysApp->RenderPhotoFromCamera(this);
    pDisplay->EndSceneCameraView();
    SetSelected(true);
    g_pSysApp->ActivateTreeWindow(nullptr);
}

// The answer combines the kind with the projection of the FBX camera. An FBX camera that projects
// orthographically shows the export resolution and button, one in perspective the render rows.
// Rows not named here, such as the icon scale and the overlay rows, show for every kind.
bool CSceneCamera::IsPropertyVisible(OxaProperty* pProperty)
{
    // Has to come before the read of m_bFbxOrthographic: applying a pending edit may load a file
    // or select another camera and so change that flag.
    const int k = GetKind(); // pending edits first: a new camera shows its perspective rows
    const bool o = m_bFbxOrthographic;
    const bool bExport = k == eKindOrthographic || (k == eKindFbx && o);
    const bool bRender = k == eKindPerspective || (k == eKindFbx && !o);
    if (pProperty == m_pWidth || pProperty == m_pHeight || pProperty == m_pDepth)
        return k == eKindOrthographic;
    if (pProperty == m_pFieldOfView || pProperty == m_pNear || pProperty == m_pFar)
        return k == eKindPerspective;
    if (pProperty == m_pExportResolution || pProperty == m_pExportMaterial)
        return bExport;
    // Only the Orthographic kind gets the custom side; an FBX camera does not show this row even
    // when its export rows are visible. Item 4 is "Custom".
    if (pProperty == m_pExportCustomResolution)
        return k == eKindOrthographic && m_pExportResolution->GetClampedInt() == 4;
    if (pProperty == m_pRenderResolution || pProperty == m_pRenderPhoto || pProperty == m_pExportImage)
        return bRender;
    if (pProperty == m_pRenderWidth || pProperty == m_pRenderHeight)
        return bRender && m_pRenderResolution->GetClampedInt() == 5;
    if (pProperty == m_pFbxFilename || pProperty == m_pFbxCameras || pProperty == m_pFbxScale)
        return k == eKindFbx;
    return true;
}

void CSceneCamera::UpdateChildren(bool /*bFromParent*/)
{
    for (OxaDisplayObject* pChild : GetChildren())
        pChild->UpdateChildren(true);
}

// Code that has just read a property uses m_nKind directly, since that read has applied the edits
// already; other code should come through here.
int CSceneCamera::GetKind()
{
    m_pType->PrepareForRead(); // a pending edit of the type sets the kind
    return m_nKind;
}

bool CSceneCamera::UsesOrthographicPreview()
{
    if (GetKind() == eKindOrthographic)
        return true;
    // Asks the sample of the model's current frame, so the answer can differ from one frame to
    // another.
    return m_nKind == eKindFbx && GetCurrentSample().m_bOrthographic;
}

float CSceneCamera::GetAspectRatio()
{
    // Any read applies pending edits, and with them the kind.
    const double dWidth = m_pWidth->GetFloat();
    // Both sizes are read before the kind is tested, though only the Orthographic kind uses them.
    const double dHeight = m_pHeight->GetFloat();
    if (m_nKind == eKindOrthographic)
        return SceneCameraAspect(dWidth, dHeight);
    if (m_nKind == eKindFbx)
    {
        return m_vecSamples.empty() ? 1.0f : SceneCameraAspect(GetCurrentSample().m_fAspect, 1.0);
    }
    // This call cannot recurse without end. Only the Perspective kind gets here, and for it
    // GetOutputResolution takes the render size without asking for the aspect. At 1920x1080 the
    // result is about 1.78. The two 100s are overwritten.
    int nWidth = 100;
    int nHeight = 100;
    GetOutputResolution(nWidth, nHeight);
    return SceneCameraAspect(nWidth, nHeight);
}

void CSceneCamera::GetOutputResolution(int& nWidth, int& nHeight)
{
    const int nSide = SceneCameraExportSide(m_pExportResolution->GetClampedInt(),
                                            m_pExportCustomResolution->GetClampedInt());
    SScenePictureSize sSize;
    // An FBX camera whose sample is orthographic is sized by the export rows, the ones its pane shows.
    if (UsesOrthographicPreview())
        sSize = SceneCameraOrthographicSize(nSide, GetAspectRatio());
    else
        sSize = SceneCameraRenderSize(m_pRenderResolution->GetClampedInt(), m_pRenderWidth->GetClampedInt(),
                                      m_pRenderHeight->GetClampedInt());
    nWidth = sSize.m_nWidth;
    nHeight = sSize.m_nHeight;
}

void CSceneCamera::UpdateFrustum()
{
    float fAspect = 1.0f;
    float fNear = 0.1f;
    float fFar = 10.0f;
    // Half of 45 degrees in radians: 45 * 0.5 * 0.017453292. Together with the aspect, near and
    // far above it repeats the default SCameraSample, and is what an FBX camera without samples
    // gets.
    float fHalfAngle = 0.3926991f;
    if (m_nKind == eKindPerspective)
    {
        fAspect = GetAspectRatio();
        fNear = static_cast<float>(m_pNear->GetFloat());
        fFar = static_cast<float>(m_pFar->GetFloat());
        fHalfAngle = static_cast<float>(m_pFieldOfView->GetFloat()) * 0.5f * c_fDegreesToRadians;
    }
    else if (m_nKind == eKindFbx)
    {
        const SCameraSample sSample = GetCurrentSample();
        // As with the Orthographic kind below, the rectangles keep their last values; callers draw
        // a box from the sample's own sizes instead.
        if (sSample.m_bOrthographic)
            return;
        if (!m_vecSamples.empty())
        {
            fHalfAngle = sSample.m_fFieldOfView * 0.5f * c_fDegreesToRadians;
            fAspect = SceneCameraAspect(sSample.m_fAspect, 1.0);
            fNear = sSample.m_fNear;
            fFar = sSample.m_fFar;
        }
    }
    else
        return;
    SceneCameraFrustum(fAspect, fNear, fFar, fHalfAngle, m_boxNear, m_boxFar);
}

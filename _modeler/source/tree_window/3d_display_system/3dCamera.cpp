/*
 * Provides the scene's camera object, whose pose is worked out by an exchangeable navigation
 * object. Settings live in properties; a change pass runs Calculate, which passes on the
 * projection mode, replaces the navigation when its type changes or hands it new scales. Mouse
 * input goes to the navigation, except when zooming is set to alter the field of view. Framing and
 * look-at calls set a pivot, taken from the parent object if there is one. The camera owns exactly
 * one navigation from construction to destruction, and the code that replaces it creates the new
 * one before deleting the old.
 */
#include "tree_window/3d_display_system/3dCamera.h"

#include "oxacommon/OxaFocalPoint.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/OxaXMLInterface.h"
#include "tree_window/3d_display_system/StandardNavigation.h"
#include "tree_window/3d_display_system/TrackballNavigation.h"
#include "tree_window/3d_display_system/TravelerNavigation.h"
#include "tree_window/TreeViewStatics.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

namespace
{
// A navigation of the type in its construction state for the camera; null for another type.
CNavigation* CreateCameraNavigation(int nType, OxaTransform* pCamera)
{
    // The numbers follow the order of the "Navigation type" list in the constructor, so a new type
    // needs an entry in both places. The caller owns the result.
    switch (nType)
    {
    case 0:
        return new CStandardNavigation(pCamera);
    case 1:
        return new CTrackballNavigation(pCamera);
    case 2:
        return new CTravelerNavigation(pCamera);
    default:
        return nullptr;
    }
}

// The box is valid and its centre is the answer; the origin otherwise.
OxaVec3 CameraBoxCentre(const OxaBox& box)
{
    return box.IsValid() ? (box.m_vecMin + box.m_vecMax) * 0.5f : OxaVec3();
}
} // namespace

// The navigation is created first and matches the first entry of the type list. It must never be
// null afterwards, since most methods use it without a check.
C3dCamera::C3dCamera()
{
    SetName("Camera");
    m_pNavigation = new CStandardNavigation(this);

    m_pProjectionType = AddProperty("Projection type", OxaProperty::eTypeInteger, false);
    m_pProjectionType->SetComboLists({"Perspective", "Orthographic"}, {});
    m_pNavigationType = AddProperty("Navigation type", OxaProperty::eTypeInteger, false);
    m_pNavigationType->SetComboLists({"Standard", "Trackball", "Traveler"}, {});
    m_pTranslationScale = AddProperty("Translation scale", OxaProperty::eTypeReal, false);
    m_pRotationScale = AddProperty("Rotation scale", OxaProperty::eTypeReal, false);
    m_pGridSize = AddProperty("Grid size", OxaProperty::eTypeReal, false);
    m_pMovementLock = AddProperty("Frozen", OxaProperty::eTypeInteger, false);
    m_pMovementLock->SetComboLists({"Normal", "Frozen", "Locked"}, {});
    m_pColor = AddProperty("Color", OxaProperty::eTypeColor, false);
    m_pFieldOfView = AddProperty("Field of view", OxaProperty::eTypeReal, false);
    m_pIconScale = AddProperty("Icon size scale", OxaProperty::eTypeReal, false);
    m_pTarget = AddProperty("Target", OxaProperty::eTypeDisplayObject, false);
    m_pLookAtButton = AddProperty("Look at focal point", OxaProperty::eTypeBoolean, false);
    m_pZoomHandling = AddProperty("Handle zooming by", OxaProperty::eTypeInteger, false);
    // Index 1, "Changing the field of view", is the value that the mouse handlers test for.
    m_pZoomHandling->SetComboLists({"Moving the camera", "Changing the field of view"}, {});
    CreateTransformProperties(true, true);

    m_pTranslationScale->SetAsFloat(1.0);
    m_pRotationScale->SetAsFloat(1.0);
    m_pGridSize->SetAsFloat(60.0);
    m_pMovementLock->SetInt(0);
    m_pColor->SetInt(128 | 128 << 8 | 128 << 16 | 255 << 24);
    m_pFieldOfView->SetAsFloat(45.0);
    m_pIconScale->SetAsFloat(1.0);
    m_pGridSize->SetClamp(0.0f, FLT_MAX);
    // The wheel and drag code adds its steps without checking a range of its own; the limits for
    // the angle are set here.
    m_pFieldOfView->SetClamp(0.001f, FLT_MAX);
    m_pIconScale->SetClamp(0.001f, FLT_MAX);

    // A point at the origin: the camera takes no part in the scene's extents (it is no model object).
    SetBoundingBox(OxaBox(OxaVec3(), OxaVec3()));
}

C3dCamera::~C3dCamera()
{
    delete m_pNavigation;
}

OxaTexture* C3dCamera::GetIcon()
{
    return GetCameraIcon(m_pNavigationType->GetClampedInt(), 0, 2);
}

// Points to a global, so the caller must not free it, and it stays valid after the camera is gone.
const OxaVec4* C3dCamera::GetDisplayColor()
{
    return &g_vecCameraColor;
}

SGuid C3dCamera::GetClassGuid() const
{
    return SGuid::FromHalves(0x407A9231176F12DEull, 0x9C9BCA86A46BCDAEull);
}

bool C3dCamera::IsAnimating()
{
    return m_pNavigation != nullptr && m_pNavigation->IsAnimating();
}

// Stores the navigation's own state. SaveCameraXml is a separate format that holds the type, the
// two scales and the matrix.
void C3dCamera::SaveXml(OxaXMLInterface& xml)
{
    m_pNavigation->SaveXml(xml);
}

void C3dCamera::LoadXml(OxaXMLInterface& xml)
{
    m_pNavigation->LoadXml(xml);
}

void C3dCamera::OnPropertyAction(OxaProperty* pProperty)
{
    // The navigation owns the pose: the transform's reset buttons leave the camera alone.
    if (pProperty == m_pLookAtButton)
        LookAtTarget();
}

// A property that is not listed, such as the zoom handling, gets an empty text.
std::string C3dCamera::GetPropertyTooltip(OxaProperty* pProperty)
{
    if (pProperty == m_pProjectionType)
        return "Sets the type of projection used by the camera (perspective or orthographic)";
    if (pProperty == m_pNavigationType)
        return "Determines the type of mouse-based navigation";
    if (pProperty == m_pTranslationScale)
        return "Scales movement of the camera (panning, zooming)";
    if (pProperty == m_pRotationScale)
        return "Scales rotation of the camera";
    if (pProperty == m_pGridSize)
        return "Sets the outer limit of the grid in 3D projections";
    if (pProperty == m_pMovementLock)
        return "Controls when and how the camera can be moved";
    if (pProperty == m_pColor)
        return "The color of the 3D icon";
    if (pProperty == m_pFieldOfView)
        return "Controls the projection's field of view";
    if (pProperty == m_pIconScale)
        return "Scales the icon";
    if (pProperty == m_pTarget)
        return "When linked, the camera will 'look' at this object";
    return {};
}

bool C3dCamera::IsActionProperty(OxaProperty* pProperty)
{
    // The button must be named here as well as in OnPropertyAction: this method marks it as an
    // action, the other one carries it out.
    return pProperty == m_pLookAtButton || Oxa3dCamera::IsActionProperty(pProperty);
}

void C3dCamera::Calculate()
{
    // The base class handles its own properties first; the checks below then look at which of the
    // camera's properties changed in this pass.
    OxaDisplayObject::PropertiesChanged();
    if (m_pProjectionType->IsChanged())
        SetProjectionMode(m_pProjectionType->GetClampedInt());
    // A change of type takes precedence, and the scales are then not passed on in this pass. The
    // mouse handlers and FrameBox call RefreshNavigationScales themselves before they use the
    // navigation.
    if (m_pNavigationType->IsChanged())
        SwitchNavigation(m_pNavigationType->GetClampedInt());
    else if (m_pTranslationScale->IsChanged() || m_pRotationScale->IsChanged())
        RefreshNavigationScales();
}

void C3dCamera::SwitchNavigation(int nType)
{
    // Keeps the existing navigation, and with it any movement in progress, when the type is set to
    // the value it already has.
    if (nType == m_nCurrentNavigationType)
        return;
    // Recorded before the navigation is created, so an unknown type is reported once and not again
    // on later calls with the same number. The old navigation stays in use in that case.
    m_nCurrentNavigationType = nType;
    CNavigation* pNew = CreateCameraNavigation(nType, this);
    if (pNew == nullptr)
    {
        PrintError("Default reached in C3dCamera::Calculate( ) [%d]\n", nType);
        return;
    }
    // The old navigation must still exist here, because its state is carried over so that the view
    // does not start afresh. Apply then runs on the new one, after the pointer has been switched.
    pNew->CopyStateFrom(*m_pNavigation);
    delete m_pNavigation;
    m_pNavigation = pNew;
    m_pNavigation->Apply();
}

// The properties hold the scales and the navigation works with copies, so this has to run before
// input or framing that depends on them.
void C3dCamera::RefreshNavigationScales()
{
    m_pNavigation->m_fCameraTranslationScale = float(m_pTranslationScale->GetFloat());
    m_pNavigation->m_fCameraRotationScale = float(m_pRotationScale->GetFloat());
}

void C3dCamera::ApplyView(SViewportCamera* pViewport)
{
    FillViewRecord(pViewport, float(m_pFieldOfView->GetFloat()));
    OxaDisplayObject* pParent = GetParent();
    // The navigation receives the parent's world matrix for each view, so a camera linked to a
    // moving object uses its current place; without a parent a default matrix is passed.
    m_pNavigation->SetMatrix(pParent != nullptr ? pParent->GetWorldMatrix() : OxaMatrix4());
}

// Returns 0 for "Normal", 1 for "Frozen" and 2 for "Locked". The mouse handlers in this class do
// not consult it.
int C3dCamera::GetMovementMode()
{
    return m_pMovementLock->GetClampedInt();
}

void C3dCamera::CopyFrom(const OxaDisplayObject* pOther)
{
    const auto* pCamera = dynamic_cast<const C3dCamera*>(pOther);
    // Another kind of object has no navigation to copy, and copying a camera onto itself would
    // only reset its lock; both leave the camera unchanged.
    if (pCamera == nullptr || pCamera == this)
        return;
    CNavigation* pClone = pCamera->m_pNavigation->Clone();
    // The clone comes from the other camera's navigation, so it has to be pointed at this camera
    // before it is used.
    pClone->m_pCamera = this;
    delete m_pNavigation;
    m_pNavigation = pClone;
    // A type other than the current one rebuilds the navigation at the next change pass, keeping the clone's state.
    m_pNavigationType->SetClampedInt(pClone->GetType());
    m_pTranslationScale->SetAsFloat(pClone->m_fCameraTranslationScale);
    m_pRotationScale->SetAsFloat(pClone->m_fCameraRotationScale);
    // The lock is not copied: the copy starts as "Normal" even when its source is frozen or
    // locked.
    m_pMovementLock->SetInt(0);
}

void C3dCamera::OnMouseUp(OxaMouseState* pState)
{
    m_pNavigation->MouseUp(pState);
}

// Alt alone makes the steps four times larger and Control alone four times smaller; holding both,
// or neither, gives the plain step of 1.
float C3dCamera::FieldOfViewStep()
{
    const bool bAlt = g_pSysApp->IsAltDown();
    const bool bControl = g_pSysApp->IsControlDown();
    if (bAlt && !bControl)
        return 4.0f;
    if (bControl && !bAlt)
        return 0.25f;
    return 1.0f;
}

// Compares as float, the precision of the new value, so that an unchanged angle is not written to
// the property again.
void C3dCamera::ChangeFieldOfView(float fNewValue)
{
    if (fNewValue != float(m_pFieldOfView->GetFloat()))
        m_pFieldOfView->SetAsFloat(fNewValue);
}

void C3dCamera::OnMouseWheel(OxaMouseState* pState, int16_t nDelta)
{
    if (m_pZoomHandling->GetClampedInt() == 1)
    {
        const float fSpeed = 40.0f * float(m_pTranslationScale->GetFloat()) * (g_bReverseZooming ? -1.0f : 1.0f);
        // With a translation scale of 1 and no keys held, a wheel delta of 120 gives 120 * 1 * 40
        // * 0.001 = 4.8, so a field of view of 45 becomes 49.8. Alt makes the step 19.2 and
        // Control 1.2; reversed zooming flips the sign.
        ChangeFieldOfView(float(m_pFieldOfView->GetFloat()) + float(nDelta) * FieldOfViewStep() * fSpeed * 0.001f);
        return;
    }
    RefreshNavigationScales();
    m_pNavigation->MouseWheel(pState, nDelta);
}

void C3dCamera::OnMouseMove(OxaMouseState* pState, bool* pRebase, float fDx, float fDy)
{
    // Only a drag with mouse actions 0 and 1 both active changes the angle; other drags still go
    // to the navigation, even in this zoom mode.
    if (m_pZoomHandling->GetClampedInt() == 1 && g_pSysApp->MouseAction(0) && g_pSysApp->MouseAction(1))
    {
        const float fSpeed = float(m_pTranslationScale->GetFloat()) * (g_bReverseZooming ? -1.0f : 1.0f);
        // Only the vertical movement counts. The factors 40 and 0.001 of the wheel do not apply,
        // so with scale 1 a movement of 10 changes the angle by 10.
        ChangeFieldOfView(float(m_pFieldOfView->GetFloat()) + fDy * FieldOfViewStep() * fSpeed);
        return;
    }
    RefreshNavigationScales();
    m_pNavigation->MouseMove(pState, pRebase, fDx, fDy);
}

OxaVec3 C3dCamera::GetLinkedPivot() const
{
    // Needs a parent: the pointer is not checked here, and the callers in this class make sure of
    // it first. A parent without a valid box gives the origin.
    return CameraBoxCentre(GetParent()->GetBoundingBox());
}

// Chooses the pivot and the box to frame in three ways: for a free focal point, for a camera
// linked to another object and for one without a parent. The margin scales the box about its
// centre, so 1.1 makes each side 10 percent longer. An invalid box shrinks to a point at the
// origin.
void C3dCamera::FrameBox(const OxaBox& box, const OxaVec3& vecDirection, const OxaVec3& vecUp, float fMargin)
{
    const OxaVec3 vecCentre = CameraBoxCentre(box);
    const OxaVec3 vecHalf = box.IsValid() ? (box.m_vecMax - box.m_vecMin) * 0.5f : OxaVec3();
    const OxaBox boxScaled(vecCentre - vecHalf * fMargin, vecCentre + vecHalf * fMargin);
    OxaBox boxFramed = boxScaled;
    OxaVec3 vecPivot = (boxScaled.m_vecMin + boxScaled.m_vecMax) * 0.5f;
    OxaDisplayObject* pParent = GetParent();
    OxaFocalPoint* pFocalPoint = dynamic_cast<OxaFocalPoint*>(pParent);
    // A focal point that has a parent itself is not moved, since it belongs to that object; it is
    // treated like any other linked object below.
    if (pFocalPoint != nullptr && pFocalPoint->GetParent() == nullptr)
    {
        // A free focal point goes to the box, so that the camera frames the box around it.
        pFocalPoint->SetTranslation(CameraBoxCentre(box));
        vecPivot = GetLinkedPivot();
    }
    else if (pParent != nullptr)
    {
        // A linked camera looks at its object from a distance that holds the box around the object's origin.
        const OxaMatrix4 matParent = pParent->GetWorldMatrix();
        const OxaVec3 vecOrigin(matParent[12], matParent[13], matParent[14]);
        // When the object's origin already is the box centre, the scaled box is framed as it
        // stands.
        if (vecOrigin != vecPivot)
        {
            float fRadius = 0.0f;
            for (int nCorner = 0; nCorner < 8; ++nCorner)
                fRadius = std::max(fRadius, (boxScaled.GetCorner(nCorner) - vecOrigin).Length());
            // The two factors multiply to 0.5, so r is half the distance from the object's origin
            // to the farthest corner. For a box from -1 to 1 on each axis and an origin at (0, 0,
            // 5), that distance is sqrt(1 + 1 + 36), about 6.16, and r is about 3.08. The cube is
            // centred on zero; the pivot is passed on separately.
            const float r = fRadius * 0.70710677f * 0.70710677f;
            boxFramed = OxaBox(OxaVec3(-r, -r, -r), OxaVec3(r, r, r));
        }
        vecPivot = GetLinkedPivot();
    }
    RefreshNavigationScales();
    // The pivot and the scales have to be in place before the navigation frames the box.
    m_pNavigation->SetPivot(vecPivot);
    m_pNavigation->FrameBox(boxFramed, vecDirection, vecUp);
}

// Appends to the list and leaves the entries it already holds.
void C3dCamera::GetViewProperties(std::vector<OxaProperty*>& vecProperties)
{
    vecProperties.insert(vecProperties.end(),
                         {m_pNavigationType, m_pTranslationScale, m_pRotationScale, m_pGridSize, m_pFieldOfView});
}

void C3dCamera::SelectFocalPoint()
{
    // Does nothing when the camera has no parent or is linked to something other than a focal
    // point.
    if (OxaFocalPoint* pFocalPoint = dynamic_cast<OxaFocalPoint*>(GetParent()); pFocalPoint != nullptr)
        pFocalPoint->SetSelected(true);
}

void C3dCamera::LookAtTarget()
{
    // Without a parent there is no point to look at, and GetLinkedPivot below relies on one.
    if (GetParent() == nullptr)
        return;
    m_pNavigation->SetPivot(GetLinkedPivot());
    m_pNavigation->Apply();
}

float C3dCamera::GetGridExtent()
{
    // The property is the full width of the grid and the result is measured from its middle: the
    // initial 60 gives 30.
    return 0.5f * float(m_pGridSize->GetFloat());
}

void C3dCamera::ScaleNavigation(float fFactor)
{
    m_pNavigation->Scale(fFactor);
}

bool C3dCamera::SaveCameraXml(OxaXMLInterface& xml)
{
    if (!xml.IsUsable())
        return false;
    xml.AppendChild("Special_Camera_Attributes");
    xml.WriteChildInt("Navigation_type", m_pNavigationType->GetClampedInt());
    xml.WriteChildFloat("Translation_scale", float(m_pTranslationScale->GetFloat()));
    xml.WriteChildFloat("Rotation_scale", float(m_pRotationScale->GetFloat()));
    OxaMatrix4 mat;
    GetMatrix(mat);
    char szName[48];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
        {
            // Row and column give the index i * 4 + j, so "transform_3_1" is element 13.
            // LoadCameraXml builds the same names, so both must change together.
            std::snprintf(szName, sizeof(szName), "transform_%d_%d", i, j);
            xml.WriteChildFloat(szName, mat[i * 4 + j]);
        }
    // Goes back up so that the caller can continue writing at the level where it called.
    xml.GoToParent();
    return true;
}

bool C3dCamera::LoadCameraXml(OxaXMLInterface& xml)
{
    if (!xml.GoToChild("Special_Camera_Attributes"))
    {
        PrintError("Failed to find child node 'Special_Camera_Attributes'\n");
        return false;
    }
    // A missing entry is read as 0, the "Standard" navigation.
    const int nType = xml.ReadChildInt("Navigation_type", 0);
    if (nType != m_pNavigationType->GetInt())
        m_pNavigationType->SetClampedInt(nType);
    // The navigation class follows the stored type before the scales and the matrix apply.
    RunChangePass();
    // Replaces a missing, infinite or not-a-number value by the default, so that a damaged file
    // cannot put such values into the scales or the pose.
    auto readFinite = [&xml](const char* szName, float fDefault) {
        const float fValue = xml.ReadChildFloat(szName, fDefault);
        return std::isfinite(fValue) ? fValue : fDefault;
    };
    const float fTranslationScale = readFinite("Translation_scale", 1.0f);
    if (fTranslationScale != float(m_pTranslationScale->GetFloat()))
        m_pTranslationScale->SetAsFloat(fTranslationScale);
    const float fRotationScale = readFinite("Rotation_scale", 1.0f);
    if (fRotationScale != float(m_pRotationScale->GetFloat()))
        m_pRotationScale->SetAsFloat(fRotationScale);
    const OxaMatrix4 matIdentity;
    OxaMatrix4 mat;
    char szName[48];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
        {
            std::snprintf(szName, sizeof(szName), "transform_%d_%d", i, j);
            // Each element falls back on its own to the matching one of the default matrix, so a
            // single bad entry does not discard the rest.
            mat[i * 4 + j] = readFinite(szName, matIdentity[i * 4 + j]);
        }
    // Comes last, after the change pass has settled the navigation, so that the loaded pose is not
    // applied to an object about to be replaced.
    SetMatrix(mat);
    xml.GoToParent();
    return true;
}

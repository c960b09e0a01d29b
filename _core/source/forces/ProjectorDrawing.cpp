// The projector in the 3D view: its icon, and when selected the outline of its emitter shape with the rays of
// its latest cast.
#include <GL/glew.h>

#include "forces/Projector.h"

#include "assets/MeshFileLoading.h"
#include "assets/MeshRecords.h"
#include "oxacommon/Oxa3dCamera.h"
#include "oxacommon/OxaMathConstants.h"
#include "oxacommon/OxaMatrix.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/OxaTexture.h"
#include "oxacommon/RandomTable.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <utility>

namespace
{
// The icon's display lists and texture, made once for every projector with the first current context.
struct SProjectorGraphics
{
        // Zero means the lists are not made yet. It is also the first of three consecutive list
        // names, from which the other two are derived.
        unsigned int m_uiMeshList = 0;
        unsigned int m_uiUnselectedList = 0;
        unsigned int m_uiSelectedList = 0;
        std::unique_ptr<OxaTexture> m_pTexture;
        // Stays false until a load succeeds, so each draw that is not skipped looks for the file
        // again.
        bool m_bTextureLoaded = false;
};

// The static inside is constructed on the first call, and every projector then gets the same
// instance by reference.
SProjectorGraphics& ProjectorGraphics()
{
    static SProjectorGraphics s_sGraphics;
    return s_sGraphics;
}

std::string ProjectorAppDataPath(const char* szFile)
{
    return g_pSysApp->GetApplicationDir() + "/../app_data/Scene Objects/" + szFile;
}

// The icon mesh into display lists; while its file is missing nothing is made and the next draw looks again
// (without a message: it would repeat at every frame).
void MakeProjectorLists(SProjectorGraphics& sGraphics)
{
    if (sGraphics.m_uiMeshList != 0)
        return;
    const std::string strPath = ProjectorAppDataPath("Projector.obj");
    std::error_code error;
    // The overload with an error code answers false for a missing or unreadable path instead of
    // throwing in the middle of a draw.
    if (!std::filesystem::is_regular_file(strPath, error))
        return;
    SMeshLod lod;
    lod.Filename = strPath;
    lod.Extents.SetEmpty();
    if (!LoadMeshFromFile(lod))
        return;
    // The inverse diagonal brings the icon to a unit diagonal whatever units its file uses: a
    // diagonal of 4 gives a factor of 0.25. Empty or degenerate extents keep the factor 1, which
    // avoids a division by zero.
    const float fDiagonal = lod.Extents.IsValid() ? (lod.Extents.m_vecMax - lod.Extents.m_vecMin).Length() : 0.0f;
    const float s = fDiagonal > 0.0f ? 1.0f / fDiagonal : 1.0f;
    // One call reserves three consecutive names. It returns 0 on failure, which leaves the guard
    // at the top open for another try at the next draw.
    sGraphics.m_uiMeshList = glGenLists(3);
    if (sGraphics.m_uiMeshList == 0)
        return;
    CompileLitMeshList(sGraphics.m_uiMeshList, lod, s);
    sGraphics.m_uiUnselectedList = sGraphics.m_uiMeshList + 1;
    sGraphics.m_uiSelectedList = sGraphics.m_uiMeshList + 2;
    CompileIconMaterialLists(sGraphics.m_uiUnselectedList, sGraphics.m_uiSelectedList);
}

// A circle of the radius about the centre in the plane of the two unit axes, as n points of which the first
// and the last coincide (a strip) or as n distinct points (a loop).
void DrawProjectorCircle(const OxaVec3& vecCentre, const OxaVec3& vecAxisA, const OxaVec3& vecAxisB, float fRadius,
                         int nPoints, bool bLoop)
{
    glBegin(bLoop ? GL_LINE_LOOP : GL_LINE_STRIP);
    // A strip must reach the full turn with its last point, so 16 points span 15 steps of 24
    // degrees; a loop is closed by GL itself, so 32 points span 32 steps of 11.25 degrees.
    const int nSteps = bLoop ? nPoints : nPoints - 1;
    for (int i = 0; i < nPoints; ++i)
    {
        // The lower limit of 1 keeps a strip of a single point from dividing by zero.
        const float a = c_fTwoPi * static_cast<float>(i) / static_cast<float>(std::max(nSteps, 1));
        const OxaVec3 v = vecCentre + (vecAxisA * std::cos(a) + vecAxisB * std::sin(a)) * fRadius;
        glVertex3f(v.x, v.y, v.z);
    }
    glEnd();
}

// The points of a disk's outline: more for larger disks.
int DiskOutlinePoints(float fRadius)
{
    // The count grows linearly between radius 1 and 11 and is constant outside: radius 1 or less
    // gives 16 points, 6 gives 40, 11 or more gives 64.
    return static_cast<int>(16.0f + 48.0f * std::clamp((fRadius - 1.0f) / 10.0f, 0.0f, 1.0f));
}

void DrawProjectorLine(const OxaVec3& a, const OxaVec3& b)
{
    glBegin(GL_LINES);
    glVertex3f(a.x, a.y, a.z);
    glVertex3f(b.x, b.y, b.z);
    glEnd();
}

// Any unit vector perpendicular to the axis, and a second one perpendicular to both.
void ProjectorCircleAxes(const OxaVec3& vecAxis, OxaVec3& vecA, OxaVec3& vecB)
{
    // The helper must not be nearly parallel to the axis, or the cross product would be too short
    // to normalize reliably. A unit axis close to Z therefore switches to X.
    const OxaVec3 vecHelper = std::abs(vecAxis.z) < 0.9f ? OxaVec3(0.0f, 0.0f, 1.0f) : OxaVec3(1.0f, 0.0f, 0.0f);
    vecA = Cross(vecAxis, vecHelper);
    vecA.Normalize();
    vecB = Cross(vecAxis, vecA);
    vecB.Normalize();
}

// The unit vector perpendicular to the axis and the viewing direction, scaled by d; seen along the axis the
// cross product is zero and stays so (the silhouette collapses onto the axis), never divided by its length.
OxaVec3 ProjectorSilhouetteSide(const OxaVec3& vecAxis, const OxaVec3& vecView, float d)
{
    OxaVec3 vecSide = Cross(vecAxis, vecView);
    if (vecSide.Length() != 0.0f)
        vecSide.Normalize();
    return vecSide * d;
}

// While an instance lives, the camera matrix alone replaces the current one, so vertices are taken
// as world coordinates instead of the projector's local ones. The destructor restores the matrix
// at the end of the scope, on every way out of it.
struct SProjectorWorldDrawing
{
        explicit SProjectorWorldDrawing(const SViewportCamera& sView)
        {
            glPushMatrix();
            glLoadMatrixf(sView.m_matCamera.m);
        }
        ~SProjectorWorldDrawing() { glPopMatrix(); }
        // A copy would pop the matrix stack a second time.
        SProjectorWorldDrawing(const SProjectorWorldDrawing&) = delete;
        SProjectorWorldDrawing& operator=(const SProjectorWorldDrawing&) = delete;
};
} // namespace

void CProjector::Draw(int /*nFlags*/, int nPass, SViewState* pViewState, bool bSkip)
{
    if (nPass != 0 || pViewState == nullptr)
        return;
    // These exits come before the bounds update, so a hidden icon keeps the bounding box of its
    // last visible draw.
    if (pViewState->m_bSuppressIcons || pViewState->m_bSquareRender || g_pSysApp->IsOverlayHidden() ||
        g_pSysApp->IsBeautyRender())
        return;
    // Half the side of the icon's bounding cube. It includes the scale of the view, so the bounds
    // follow the view drawn last.
    const float B = ReadIconScale() * pViewState->m_fIconScale;
    const OxaBox boxIcon(OxaVec3(-B, -B, -B), OxaVec3(B, B, B));
    const OxaBox& boxNow = GetBoundingBox();
    if (boxNow.m_vecMin != boxIcon.m_vecMin || boxNow.m_vecMax != boxIcon.m_vecMax)
        SetBoundingBox(boxIcon);

    SProjectorGraphics& sGraphics = ProjectorGraphics();
    MakeProjectorLists(sGraphics);
    glLineWidth(g_pSysApp->GetDevicePixelRatio(true));
    // The icon and outline use the fixed-function pipeline, so a shader left active has to be
    // unbound. The entry point is null where the driver offers no shaders.
    if (glUseProgram != nullptr)
        glUseProgram(0);
    if (bSkip)
        return;

    // Saves the enable flags and the polygon, line and current colour state for the pop at the
    // end. Texture bindings are not in this mask, which is why the icon's texture is unbound by
    // hand below.
    glPushAttrib(GL_ENABLE_BIT | GL_POLYGON_BIT | GL_LINE_BIT | GL_CURRENT_BIT);
    glDisable(GL_ALPHA_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (!sGraphics.m_bTextureLoaded)
    {
        if (sGraphics.m_pTexture == nullptr)
            sGraphics.m_pTexture = std::make_unique<OxaTexture>();
        std::error_code error;
        const std::string strTexture = ProjectorAppDataPath("Projector_AO.png");
        if (std::filesystem::is_regular_file(strTexture, error))
            sGraphics.m_bTextureLoaded = sGraphics.m_pTexture->LoadFromFile(strTexture);
    }
    if (sGraphics.m_uiMeshList != 0)
    {
        glCallList(IsSelected() ? sGraphics.m_uiSelectedList : sGraphics.m_uiUnselectedList);
        glBindTexture(GL_TEXTURE_2D, sGraphics.m_bTextureLoaded ? sGraphics.m_pTexture->GetTextureId() : 0);
        glPushMatrix();
        glScalef(B, B, B);
        glCallList(sGraphics.m_uiMeshList);
        glPopMatrix();
        glBindTexture(GL_TEXTURE_2D, 0);
        glDisable(GL_TEXTURE_2D);
    }
    if (IsSelected())
    {
        // With lighting or texturing on, the lines would not show the plain colours set by
        // glColor4f.
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_LINE_SMOOTH);
        DrawOutline(*pViewState);
    }
    glPopAttrib();
}

float CProjector::ReadIconScale()
{
    return m_pIconScale != nullptr ? static_cast<float>(m_pIconScale->GetFloat()) : 1.0f;
}

// Works in two frames: flat outlines are drawn in the local frame under the matrix in force at the
// call, while silhouettes that depend on the view are computed in world space and drawn under
// SProjectorWorldDrawing.
void CProjector::DrawOutline(const SViewportCamera& sView)
{
    // Has to precede the switch: a pending edit of the shape refreshes m_nShapeType here.
    if (m_pShape != nullptr)
        m_pShape->PrepareForRead();
    const auto readFloat = [](OxaProperty* pProperty) {
        return pProperty != nullptr ? static_cast<float>(pProperty->GetFloat()) : 0.0f;
    };
    const float d = readFloat(m_pDistance);
    glColor4f(1.0f, 1.0f, IsSelected() ? 0.0f : 1.0f, 1.0f);
    OxaMatrix4 matWorld;
    GetMatrix(matWorld);
    const OxaVec3 vecOrigin = TransformPointByMatrix4(OxaVec3(0.0f, 0.0f, 0.0f), matWorld);
    const OxaVec3 vecView = sView.m_vecViewDirection;
    const OxaVec3 vecX(1.0f, 0.0f, 0.0f);
    const OxaVec3 vecY(0.0f, 1.0f, 0.0f);
    switch (m_nShapeType)
    {
    case 0:
    {
        const float r = readFloat(m_pRadius);
        DrawProjectorCircle(OxaVec3(0.0f, 0.0f, 0.0f), vecX, vecY, r, DiskOutlinePoints(r), false);
        break;
    }
    case 1:
    {
        const float w = readFloat(m_pWidth) / 2.0f;
        const float h = readFloat(m_pHeight) / 2.0f;
        glBegin(GL_LINE_LOOP);
        glVertex3f(w, h, 0.0f);
        glVertex3f(-w, h, 0.0f);
        glVertex3f(-w, -h, 0.0f);
        glVertex3f(w, -h, 0.0f);
        glEnd();
        break;
    }
    case 2:
    {
        // The rays end at the distance from the centre, so a circle of that radius facing the
        // camera serves as the sphere's outline. The guard ends with this block, before the
        // local-frame rays are drawn.
        SProjectorWorldDrawing world(sView);
        DrawProjectorCircle(vecOrigin, sView.m_vecCameraRight, sView.m_vecCameraUp, d, 32, true);
        break;
    }
    case 3:
    case 4:
    {
        const float L = readFloat(m_pLength);
        // The body is centred on the local origin: a length of 10 puts the ends at z = -5 and z =
        // 5.
        const OxaVec3 a = TransformPointByMatrix4(OxaVec3(0.0f, 0.0f, -L / 2.0f), matWorld);
        const OxaVec3 b = TransformPointByMatrix4(OxaVec3(0.0f, 0.0f, L / 2.0f), matWorld);
        // Subtracting the transformed origin removes the translation and leaves only the direction
        // of local Z.
        OxaVec3 vecAxis = TransformPointByMatrix4(OxaVec3(0.0f, 0.0f, 1.0f), matWorld) - vecOrigin;
        vecAxis.Normalize();
        const OxaVec3 s = ProjectorSilhouetteSide(vecAxis, vecView, d);
        SProjectorWorldDrawing world(sView);
        DrawProjectorLine(a + s, b + s);
        DrawProjectorLine(a - s, b - s);
        OxaVec3 vecA;
        OxaVec3 vecB;
        ProjectorCircleAxes(vecAxis, vecA, vecB);
        DrawProjectorCircle(a, vecA, vecB, d, 32, true);
        DrawProjectorCircle(b, vecA, vecB, d, 32, true);
        // The sign turns the axis outward at each end, so that both caps bulge away from the body.
        const std::pair<OxaVec3, float> aEnds[2] = {{a, -1.0f}, {b, 1.0f}};
        if (m_nShapeType == 4)
            for (const auto& [vecEnd, fSign] : aEnds)
            {
                // Half a circle from +s over the outward axis to -s, 16 points 12 degrees apart.
                glBegin(GL_LINE_STRIP);
                // The last point, i = 15, lies at 180 degrees, so the arc meets the second side
                // line exactly.
                for (int i = 0; i < 16; ++i)
                {
                    const float fAngle = static_cast<float>(i) * 12.0f * c_fDegToRad;
                    const OxaVec3 v = vecEnd + s * std::cos(fAngle) + vecAxis * (fSign * d * std::sin(fAngle));
                    glVertex3f(v.x, v.y, v.z);
                }
                glEnd();
            }
        break;
    }
    case 5:
    {
        // The setting is a fraction of a 180 degree opening: 0.5 gives a half-angle of 45 degrees,
        // and with a distance of 10 the rim has a radius and a depth of about 7.07.
        const float fHalfAngle = readFloat(m_pAngle) * c_fPi / 2.0f;
        const float fSin = std::sin(fHalfAngle);
        const float fCos = std::cos(fHalfAngle);
        const float fRho = fSin > 0.0f ? d * fSin : 0.0f;
        // At a setting of 1 the cosine of the half-angle may round to slightly below zero; the
        // limit then leaves a flat disk at depth 0. The centre coincides with the origin in that
        // case, hence the length check before normalizing the axis.
        const float fDepth = fCos > 0.0f ? d * fCos : 0.0f;
        // Must come before the world guard below, since its points are in the local frame.
        DrawProjectorCircle(OxaVec3(0.0f, 0.0f, -fDepth), vecX, vecY, fRho, DiskOutlinePoints(fRho), false);
        const OxaVec3 vecCentre = TransformPointByMatrix4(OxaVec3(0.0f, 0.0f, -fDepth), matWorld);
        OxaVec3 vecAxis = vecCentre - vecOrigin;
        if (vecAxis.Length() != 0.0f)
            vecAxis.Normalize();
        const OxaVec3 s = ProjectorSilhouetteSide(vecAxis, vecView, fRho);
        SProjectorWorldDrawing world(sView);
        DrawProjectorLine(vecOrigin, vecCentre + s);
        DrawProjectorLine(vecOrigin, vecCentre - s);
        break;
    }
    default:
        // An unknown shape builds no rays either, so the preview is skipped as well.
        return;
    }
    if (m_nLastCastSeed != 0)
    {
        std::vector<SProjectorRay> vecRays;
        // No rays are kept from the cast: they are rebuilt from the current settings, starting at
        // the table position that belongs to the last cast's seed.
        BuildPreviewRays(vecRays, RandomTableStart(static_cast<uint32_t>(m_nLastCastSeed)));
        // The list is already thinned, so a step of 1 draws each of its rays.
        DrawRayLines(vecRays, 1);
    }
}

// For a full list, which is thinned here: 250 rays give a step of 2 and 125 lines.
void CProjector::DrawRays(const std::vector<SProjectorRay>& vecRays)
{
    DrawRayLines(vecRays, GetPreviewStep(vecRays.size()));
}

void CProjector::DrawRayLines(const std::vector<SProjectorRay>& vecRays, int nStep)
{
    glBegin(GL_LINES);
    // A step of zero would never end the loop, so it is raised to 1.
    for (size_t i = 0; i < vecRays.size(); i += static_cast<size_t>(std::max(nStep, 1)))
    {
        const SProjectorRay& sRay = vecRays[i];
        // Relies on the direction still carrying the reach as its length; one made unit length by
        // a hit would give a line of length 1.
        const OxaVec3 vecEnd = sRay.m_vecOrigin + sRay.m_vecDirection;
        // The alpha falls from 0.75 at the origin to 0.1 at the end, which shows which way a ray
        // runs. This needs the blending that Draw enables.
        glColor4f(1.0f, 1.0f, 1.0f, 0.75f);
        glVertex3f(sRay.m_vecOrigin.x, sRay.m_vecOrigin.y, sRay.m_vecOrigin.z);
        glColor4f(1.0f, 1.0f, 1.0f, 0.1f);
        glVertex3f(vecEnd.x, vecEnd.y, vecEnd.z);
    }
    glEnd();
}

// The scene camera in the view: its icon, its frustum or capture box while selected, and the preview inset of
// what it sees in the lower left corner of the view.
#include <GL/glew.h>

#include <GL/glu.h>

#include "forces/SceneCamera.h"

#include "assets/MeshFileLoading.h"
#include "fbx/FbxCameraMatrices.h"
#include "fbx/FbxSceneContext.h"
#include "model/TreeModel.h"
#include "assets/MeshFileReaders.h"
#include "assets/MeshRecords.h"
#include "forces/SceneCameraSizes.h"
#include "oxacommon/OxaDisplaySystem.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/OxaTextScanner.h"
#include "oxacommon/OxaTexture.h"

#include <cmath>
#include <memory>

namespace
{
// One icon model: its display list (generated at the first try, empty when the file could not be read), whether
// that try was made, and its texture, loaded at the first draw.
struct SCameraIcon
{
        // Zero until the first try, and also when GL had no list name to give. After a model
        // failed to load, the name is non-zero but its list is empty, so calling it draws nothing.
        unsigned int m_uiList = 0;
        bool m_bTried = false;
        std::unique_ptr<OxaTexture> m_pTexture;
        // Kept apart from m_bTried because the texture is loaded later, by DrawCameraIcon. It is
        // set together with m_pTexture, so a true flag means that the pointer is not null.
        bool m_bTextureTried = false;
};

// The icons and material lists that every scene camera shares, made with the first current context.
struct SCameraIconGraphics
{
        SCameraIcon m_sOrthographic;
        SCameraIcon m_sPerspective;
        // The two material lists come from one glGenLists(2): the selected one is this name plus
        // 1, and both are deleted in a single call.
        unsigned int m_uiUnselectedMaterial = 0;
        unsigned int m_uiSelectedMaterial = 0;
};

// One set for the whole process, created at the first call. Its list names and textures belong to
// a GL context, so ReleaseIconGraphics has to run while that context is still current.
SCameraIconGraphics& CameraIconGraphics()
{
    static SCameraIconGraphics s_sGraphics;
    return s_sGraphics;
}

std::string CameraAppDataPath(const char* szFile)
{
    return g_pSysApp->GetApplicationDir() + "/../app_data/Scene Objects/" + szFile;
}

// Builds the icon's list at its first use; a failure is reported once per process with the text given.
void BuildCameraIcon(SCameraIcon& sIcon, const char* szModel, const char* szFailure)
{
    if (sIcon.m_bTried)
        return;
    // Set before the load, so that a missing model is not searched for and reported again at every
    // redraw. ReleaseIconGraphics clears the flag and thereby allows another try.
    sIcon.m_bTried = true;
    sIcon.m_uiList = glGenLists(1);
    if (!CSceneCamera::LoadIconModelList(sIcon.m_uiList, CameraAppDataPath(szModel)))
        g_pSysApp->Print("%s", szFailure);
}

// Prepares the state for an icon but does not draw its model: it calls the material list and binds
// the texture, loading that at first use. The caller then places and calls the model's list.
void DrawCameraIcon(SCameraIcon& sIcon, const char* szTexture, bool bSelected, bool bCubeMap = false)
{
    if (sIcon.m_uiList == 0)
        return;
    if (!sIcon.m_bTextureTried)
    {
        sIcon.m_bTextureTried = true;
        sIcon.m_pTexture = std::make_unique<OxaTexture>();
        sIcon.m_pTexture->LoadFromFile(CameraAppDataPath(szTexture));
    }
    const SCameraIconGraphics& sGraphics = CameraIconGraphics();
    const unsigned int uiMaterial = bSelected ? sGraphics.m_uiSelectedMaterial : sGraphics.m_uiUnselectedMaterial;
    // The material lists are made only after a model file could be opened; until then the name is
    // 0 and the current material stays.
    if (uiMaterial != 0)
        glCallList(uiMaterial);
    glBindTexture(bCubeMap ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D, sIcon.m_pTexture->GetTextureId());
}

// Outlines a box that is flat in y, as the near and far rectangles are, so the lower y serves all
// four corners. The corners follow the perimeter, and GL_LINE_LOOP adds the closing edge.
void DrawCameraLineLoop(const OxaBox& box)
{
    const float y = box.m_vecMin.y;
    glBegin(GL_LINE_LOOP);
    glVertex3f(box.m_vecMax.x, y, box.m_vecMax.z);
    glVertex3f(box.m_vecMin.x, y, box.m_vecMax.z);
    glVertex3f(box.m_vecMin.x, y, box.m_vecMin.z);
    glVertex3f(box.m_vecMax.x, y, box.m_vecMin.z);
    glEnd();
}

// The inset's black frame and, for the orthographic preview, the tick at the bottom centre, in view pixels.
void DrawPreviewFrame(int w, int h, const SSceneCameraInset& sInset, bool bOrthographicTick)
{
    // Viewport and projection now cover the whole view, one unit per pixel with the origin at the
    // lower left, so the inset's numbers can be used as coordinates. The current matrices are
    // overwritten here; DrawOverlay has pushed both stacks beforehand.
    glViewport(0, 0, w, h);
    glScissor(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(0.0, w, 0.0, h);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    // The scissor box of the inset would cut the right and top lines. An inset at x 10 with width
    // 200 covers pixels 10 to 209, while its right line lies at 210.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
    const auto x0 = static_cast<float>(sInset.m_nX);
    const auto y0 = static_cast<float>(sInset.m_nY);
    const auto x1 = static_cast<float>(sInset.m_nX + sInset.m_nWidth);
    const auto y1 = static_cast<float>(sInset.m_nY + sInset.m_nHeight);
    glBegin(GL_LINES);
    glVertex2f(x0, y0);
    glVertex2f(x1, y0);
    glVertex2f(x1, y0);
    glVertex2f(x1, y1);
    glVertex2f(x1, y1);
    glVertex2f(x0, y1);
    glVertex2f(x0, y1);
    glVertex2f(x0, y0);
    if (bOrthographicTick)
    {
        // Integer halving: a width of 201 at x 10 puts the tick at 110. It marks the bottom centre
        // of the picture, where the capture box has its origin.
        const auto xTick = static_cast<float>(sInset.m_nWidth / 2 + sInset.m_nX);
        glVertex2f(xTick, y0);
        glVertex2f(xTick, y0 + 12.0f);
    }
    glEnd();
}
} // namespace

// Leaves the set as it was before the first draw. Assigning a fresh SCameraIcon frees the texture
// and clears both "tried" flags, so the next draw loads everything anew.
void CSceneCamera::ReleaseIconGraphics()
{
    SCameraIconGraphics& sGraphics = CameraIconGraphics();
    for (SCameraIcon* pIcon : {&sGraphics.m_sOrthographic, &sGraphics.m_sPerspective})
    {
        if (pIcon->m_uiList != 0)
            glDeleteLists(pIcon->m_uiList, 1);
        *pIcon = SCameraIcon();
    }
    if (sGraphics.m_uiUnselectedMaterial != 0)
        glDeleteLists(sGraphics.m_uiUnselectedMaterial, 2);
    sGraphics.m_uiUnselectedMaterial = 0;
    sGraphics.m_uiSelectedMaterial = 0;
}

// Two loops of four edges, one at each z, and four edges joining them give the twelve lines. The
// corners a and b may come in either order, as the same edges result.
void CSceneCamera::DrawWireBox(const OxaVec3& a, const OxaVec3& b)
{
    glBegin(GL_LINES);
    for (const float z : {a.z, b.z})
    {
        const float afLoop[4][2] = {{a.x, a.y}, {b.x, a.y}, {b.x, b.y}, {a.x, b.y}};
        for (int i = 0; i < 4; ++i)
        {
            glVertex3f(afLoop[i][0], afLoop[i][1], z);
            // The remainder closes the loop: for i = 3 the edge runs from corner 3 back to corner
            // 0.
            glVertex3f(afLoop[(i + 1) % 4][0], afLoop[(i + 1) % 4][1], z);
        }
    }
    const float afCorners[4][2] = {{a.x, a.y}, {b.x, a.y}, {b.x, b.y}, {a.x, b.y}};
    for (const auto& afCorner : afCorners)
    {
        glVertex3f(afCorner[0], afCorner[1], a.z);
        glVertex3f(afCorner[0], afCorner[1], b.z);
    }
    glEnd();
}

bool CSceneCamera::LoadIconModelList(unsigned int uiList, const std::string& strFileName)
{
    OxaTextScanner scanner;
    if (uiList == 0 || !scanner.Open(strFileName.c_str()))
        return false;
    SMeshLod lod;
    lod.Filename = strFileName;
    ReadObjMesh(scanner, lod);
    scanner.Close();
    OxaBox box;
    for (const SMeshVertex& sVertex : lod.Vertices)
        box.ExpandToInclude(sVertex.Position);
    const float fDiagonal = box.IsValid() ? (box.m_vecMax - box.m_vecMin).Length() : 0.0f;
    // Scales the model to a diagonal of 1, so that the glScalef of the icon drawing sets its size
    // directly. A model measuring 3 x 4 x 12 has a diagonal of 13 and gets 1/13. A diagonal of
    // zero keeps scale 1, which avoids the division.
    const float s = fDiagonal > 0.0f ? 1.0f / fDiagonal : 1.0f;
    CompileLitMeshList(uiList, lod, s);

    SCameraIconGraphics& sGraphics = CameraIconGraphics();
    // Both icon models use the same pair of material lists. The names are made by the first model
    // that loads; the second one compiles into them again.
    if (sGraphics.m_uiUnselectedMaterial == 0)
    {
        sGraphics.m_uiUnselectedMaterial = glGenLists(2);
        sGraphics.m_uiSelectedMaterial = sGraphics.m_uiUnselectedMaterial + 1;
    }
    if (sGraphics.m_uiUnselectedMaterial != 0)
    {
        CompileIconMaterialLists(sGraphics.m_uiUnselectedMaterial, sGraphics.m_uiSelectedMaterial);
    }
    return true;
}

void CSceneCamera::SetIconBounds(float d)
{
    SetBoundingBox(OxaBox(OxaVec3(-d, -d, -d), OxaVec3(d, d, d)));
}

void CSceneCamera::Draw(int /*nFlags*/, int nPass, SViewState* pViewState, bool /*bFlag*/)
{
    if (pViewState == nullptr || pViewState->m_bSuppressIcons || g_pSysApp->IsOverlayHidden() ||
        g_pSysApp->IsBeautyRender())
        return;
    // Line width and program are set before the pass is tested and outside the attribute push
    // below, so they stay in force after Draw returns, in other passes too.
    glLineWidth(g_pSysApp->GetDevicePixelRatio(true));
    // GLEW leaves this pointer null when the context has no shader support, and calling it would
    // crash. Program 0 selects the fixed-function pipeline that the drawing below relies on.
    if (glUseProgram != nullptr)
        glUseProgram(0);
    // In the view that looks through this camera, its own icon and frustum would stand right at
    // the eye.
    if (nPass != 0 || pViewState->m_pSceneCamera == this)
        return;
    // Paired with the glPopAttrib at the end. The three drawing methods may return early, but they
    // come back to this function, so the pair stays balanced; a return between the two would not.
    glPushAttrib(GL_ENABLE_BIT | GL_POLYGON_BIT | GL_LINE_BIT | GL_CURRENT_BIT);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_LINE_SMOOTH);
    glColor4f(0.0f, 0.0f, 0.0f, 0.5f);
    const float fIconSize = pViewState->m_fIconScale;
    const int nKind = GetKind();
    if (nKind == eKindPerspective)
        DrawPerspectiveCamera(fIconSize);
    else if (nKind == eKindOrthographic)
        DrawOrthographicCamera(fIconSize);
    else
        DrawFbxCamera(*pViewState);
    glPopAttrib();
}

void CSceneCamera::DrawPerspectiveIcon(float fSize)
{
    SCameraIcon& sIcon = CameraIconGraphics().m_sPerspective;
    if (sIcon.m_uiList == 0)
        return;
    DrawCameraIcon(sIcon, "Perspective_AO.png", IsSelected());
    glPushMatrix();
    glScalef(fSize, fSize, fSize);
    glCallList(sIcon.m_uiList);
    glPopMatrix();
}

// With bPlaced the caller has already set position and direction, and the height and depth are
// ignored. Otherwise the icon is set onto the capture box here.
void CSceneCamera::DrawOrthographicIcon(bool bPlaced, float fSize, float fHeight, float fDepth)
{
    SCameraIcon& sIcon = CameraIconGraphics().m_sOrthographic;
    if (sIcon.m_uiList == 0)
        return;
    DrawCameraIcon(sIcon, "Orthographic_AO.png", IsSelected());
    glPushMatrix();
    if (!bPlaced)
    {
        // Puts the icon in the middle of the box's upper z face and turns its view from +Y to -Z,
        // into the box. With height 5 and depth 2 it stands at (0, 2.5, 1). GL applies these calls
        // to the model in reverse: scale, turn, move.
        glTranslatef(0.0f, fHeight * 0.5f, fDepth * 0.5f);
        glRotatef(-90.0f, 1.0f, 0.0f, 0.0f);
    }
    glScalef(fSize, fSize, fSize);
    glCallList(sIcon.m_uiList);
    glPopMatrix();
}

void CSceneCamera::DrawPerspectiveCamera(float fIconSize)
{
    const float d = static_cast<float>(m_pIconScale->GetFloat()) * fIconSize;
    SetIconBounds(d);
    BuildCameraIcon(CameraIconGraphics().m_sPerspective, "Perspective.obj",
                    "<error>INTERNAL ERRROR: Failed to load perspective camera model.\n");
    DrawPerspectiveIcon(d);
    if (!IsSelected())
        return;
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glColor4f(1.0f, 1.0f, 0.0f, 1.0f);
    // Two short lines from the eye along X and Z, a thousandth of the clip range long: near 0.01
    // and far 100 give about 0.1.
    const float fTick = std::fabs(static_cast<float>(m_pFar->GetFloat() - m_pNear->GetFloat())) * 0.001f;
    glBegin(GL_LINES);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glVertex3f(fTick, 0.0f, 0.0f);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glVertex3f(0.0f, 0.0f, fTick);
    glEnd();
    // Both rectangles come from the last UpdateFrustum; nothing is recomputed here, so a change to
    // the lens shows only after that method has run.
    DrawCameraLineLoop(m_boxNear);
    DrawCameraLineLoop(m_boxFar);
    glBegin(GL_LINES);
    for (int nCorner : {0, 1, 4, 5}) // the far rectangle's corners (its y is the same for all)
    {
        const OxaVec3 v = m_boxFar.GetCorner(nCorner);
        glVertex3f(0.0f, 0.0f, 0.0f);
        glVertex3f(v.x, v.y, v.z);
    }
    glEnd();
}

void CSceneCamera::DrawOrthographicCamera(float fIconSize)
{
    const float d = static_cast<float>(m_pIconScale->GetFloat()) * fIconSize;
    SetIconBounds(d);
    const float fWidth = static_cast<float>(m_pWidth->GetFloat());
    const float fHeight = static_cast<float>(m_pHeight->GetFloat());
    const float fDepth = static_cast<float>(m_pDepth->GetFloat());
    // With the default sizes of 5, 5 and 2 the box runs from (-2.5, 0, -1) to (2.5, 5, 1).
    const OxaVec3 p0(-fWidth * 0.5f, 0.0f, -fDepth * 0.5f);
    const OxaVec3 p1(fWidth * 0.5f, fHeight, fDepth * 0.5f);
    BuildCameraIcon(CameraIconGraphics().m_sOrthographic, "Orthographic.obj",
                    "<error>INTERNAL ERRROR: Failed to load orthographic camera model.\n");
    DrawOrthographicIcon(false, d, fHeight, fDepth);
    if (!IsSelected())
        return;
    const OxaBox box(p0, p1);
    // While selected, the bounds cover the capture box instead of the icon, widened by 2% of its
    // longest side. For the default sizes that is 0.1, giving (-2.6, -0.1, -1.1) to (2.6, 5.1,
    // 1.1).
    const float m = 0.02f * GetBoxLongestExtent(box);
    SetBoundingBox(OxaBox(p0 - OxaVec3(m, m, m), p1 + OxaVec3(m, m, m)));
    glColor4f(1.0f, 1.0f, 0.0f, 1.0f);
    DrawWireBox(p0, p1);
}

// With a file's samples the icon stands at the current sample's pose and, while selected, the path through every
// sample and the current frustum or capture box show; without them the camera stands at its own origin as a
// perspective camera would (or as the orthographic icon, for a sample kept from an earlier file).
void CSceneCamera::DrawFbxCamera(SViewportCamera& sView)
{
    const float H = sView.m_fIconScale;
    SCameraIconGraphics& sGraphics = CameraIconGraphics();
    BuildCameraIcon(sGraphics.m_sOrthographic, "Orthographic.obj",
                    "<error>INTERNAL ERRROR: Failed to load orthographic camera model.\n");
    BuildCameraIcon(sGraphics.m_sPerspective, "Perspective.obj",
                    "<error>INTERNAL ERRROR: Failed to load perspective camera model.\n");
    const SCameraSample sSample = GetCurrentSample();
    const float k = static_cast<float>(m_pFbxScale->GetFloat());
    // The FBX scale applies to positions only; the icon, the frustum and the capture box keep
    // their own sizes.
    const OxaVec3 p = sSample.m_vecPosition * k;
    const float fSize = static_cast<float>(m_pIconScale->GetFloat()) * H;
    // The cube the other kinds use, about the sample's position.
    SetBoundingBox(OxaBox(p - OxaVec3(fSize, fSize, fSize), p + OxaVec3(fSize, fSize, fSize)));
    if (m_pFbxContext == nullptr || m_vecSamples.empty())
    {
        // Zero height and depth cancel the move inside DrawOrthographicIcon and leave only its
        // turn, so the icon stands at the camera's origin.
        if (sSample.m_bOrthographic)
            DrawOrthographicIcon(false, 1.0f, 0.0f, 0.0f);
        else
            DrawPerspectiveIcon(H);
        return;
    }
    // The icons' and the frustum's own frame (view along +Y, up +Z) onto the sample's (view along -Z, up +Y).
    auto placeAtSample = [&]() {
        // Changes the current matrix, so each call needs its own glPushMatrix and glPopMatrix
        // around it. The turn by -90 degrees about X takes +Y to -Z and +Z to +Y.
        glTranslatef(p.x, p.y, p.z);
        glMultMatrixf(sSample.m_matOrientation.m);
        glRotatef(-90.0f, 1.0f, 0.0f, 0.0f);
    };
    glPushMatrix();
    placeAtSample();
    if (sSample.m_bOrthographic)
        DrawOrthographicIcon(true, fSize, 0.0f, 0.0f);
    else
        DrawPerspectiveIcon(fSize);
    glPopMatrix();
    if (!IsSelected())
        return;
    glPushMatrix();
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glColor4f(0.0f, 0.0f, 0.0f, 0.5f);
    glLineWidth(2.0f);
    glBegin(GL_LINE_STRIP);
    for (const SCameraSample& s : m_vecSamples)
    {
        // Scaled like p, so the path passes through the icon. It is drawn before placeAtSample, as
        // the positions are relative to the camera object and not to one sample.
        const OxaVec3 v = s.m_vecPosition * k;
        glVertex3f(v.x, v.y, v.z);
    }
    glEnd();
    glPopMatrix();
    // Without this the rectangles of an earlier frame would be drawn. For an orthographic sample
    // it returns without a change, and the box below is built from the sample itself.
    UpdateFrustum(); // the lens of the current frame
    glPushMatrix();
    placeAtSample();
    glColor4f(1.0f, 1.0f, 0.0f, 1.0f);
    if (sSample.m_bOrthographic)
    {
        const float w = sSample.m_fOrthographicWidth;
        const float h = sSample.m_fOrthographicHeight;
        // The box reaches from near to far along +Y, centred on the view axis. Width 4, height 2,
        // near 1 and far 10 give (-2, 1, -1) to (2, 10, 1).
        DrawWireBox(OxaVec3(-w * 0.5f, sSample.m_fNear, -h * 0.5f), OxaVec3(w * 0.5f, sSample.m_fFar, h * 0.5f));
    }
    else
    {
        const float fTick = std::fabs(sSample.m_fFar - sSample.m_fNear) * 0.001f;
        glBegin(GL_LINES);
        glVertex3f(0.0f, 0.0f, 0.0f);
        glVertex3f(fTick, 0.0f, 0.0f);
        glVertex3f(0.0f, 0.0f, 0.0f);
        glVertex3f(0.0f, 0.0f, fTick);
        glEnd();
        DrawCameraLineLoop(m_boxNear);
        DrawCameraLineLoop(m_boxFar);
        glBegin(GL_LINES);
        for (int nCorner : {0, 1, 4, 5})
        {
            const OxaVec3 v = m_boxFar.GetCorner(nCorner);
            glVertex3f(0.0f, 0.0f, 0.0f);
            glVertex3f(v.x, v.y, v.z);
        }
        glEnd();
    }
    glPopMatrix();
}

void CSceneCamera::ApplyFbxProjection(float& fNear, float& fFar, float& fAspect)
{
    SFbxCameraMatrices sMatrices;
    // With a file loaded but no camera to evaluate, nothing is sent to GL: the current matrices
    // and the three outputs stay as the caller left them.
    if (!EvaluateFbxProjection(fNear, fFar, fAspect, sMatrices))
    {
        if (m_pFbxContext == nullptr)
            gluPerspective(45.0, 1.0, 0.01, 10.0);
        return;
    }
    LoadFbxCameraMatrices(sMatrices);
}

void CSceneCamera::DrawOverlay(SViewportCamera* /*pViewport*/)
{
    if (g_pSysApp->IsOverlayHidden())
        return;
    const int nShow = m_pOverlayShow->GetClampedInt();
    if (nShow == eOverlayNever || (nShow == eOverlayWhenSelected && !IsSelected()))
        return;
    const bool bOrthographic = UsesOrthographicPreview();
    OxaDisplaySystem* pDisplay = g_pSysApp->GetActiveDisplaySystem();
    if (pDisplay == nullptr)
        return;
    // A reference to the member, so that the projection made below is kept for later draws. Each
    // projection style has its own projection, grid and view record, and they are not mixed.
    std::shared_ptr<CProjection>& pPreview = bOrthographic ? m_pOrthographicPreview : m_pPerspectivePreview;
    OxaGrid* pGrid = bOrthographic ? m_pOrthographicGrid.get() : m_pPerspectiveGrid.get();
    SViewportCamera& sPreviewView = bOrthographic ? m_sOrthographicView : m_sPerspectiveView;
    if (pPreview == nullptr)
        pPreview = pDisplay->CreateSceneCameraProjection(this, pGrid, &sPreviewView, !bOrthographic);
    int w = 0;
    int h = 0;
    pDisplay->GetSize(w, h);
    // Copied at every draw, so an edited lens shows in the existing projection without a new one
    // being made.
    if (!bOrthographic)
    {
        sPreviewView.m_fFieldOfView = static_cast<float>(m_pFieldOfView->GetFloat());
        sPreviewView.m_fClipNear = static_cast<float>(m_pNear->GetFloat());
        sPreviewView.m_fClipFar = static_cast<float>(m_pFar->GetFloat());
    }
    const SSceneCameraInset sInset =
        SceneCameraInset(w, h, static_cast<float>(m_pOverlaySize->GetFloat()), GetAspectRatio());
    // The view's matrices and states come back after the preview.
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_VIEWPORT_BIT | GL_SCISSOR_BIT | GL_COLOR_BUFFER_BIT |
                 GL_DEPTH_BUFFER_BIT | GL_TRANSFORM_BIT);
    // The matrix stacks are not part of glPushAttrib, so each is saved on its own; the attribute
    // push covers only the matrix mode.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glViewport(sInset.m_nX, sInset.m_nY, sInset.m_nWidth, sInset.m_nHeight);
    glScissor(sInset.m_nX, sInset.m_nY, sInset.m_nWidth, sInset.m_nHeight);
    // The viewport does not limit glClear, the scissor does. Without it the clear below would wipe
    // the whole view and not just the inset.
    glEnable(GL_SCISSOR_TEST);
    glClearColor(0.3f, 0.3f, 0.3f, 1.0f);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // If no projection could be made, the inset still appears as a grey field with its frame, and
    // the next draw tries again.
    if (pPreview != nullptr)
        pDisplay->RenderViewport(this, pPreview.get(), sInset.m_nWidth, sInset.m_nHeight);
    // The frame is drawn by fixed function, whatever program the preview may have left bound.
    if (glUseProgram != nullptr)
        glUseProgram(0);
    DrawPreviewFrame(w, h, sInset, bOrthographic);
    // glPopMatrix works on the stack of the current mode, so each stack is selected before its
    // pop. The attributes come last and bring back the matrix mode that was set on entry.
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
}

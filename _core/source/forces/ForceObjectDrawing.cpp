// A force in the 3D view: its display and indicator models, a Geometry force's mesh and outline, its attenuation
// circles and its selection point.
#include <GL/glew.h>

#include "forces/ForceObject.h"

#include "assets/MeshFileLoading.h"
#include "forces/ForceMeshLod.h"
#include "generators/Generator.h"
#include "assets/MeshRecords.h"
#include "model/TreeBuffer.h"
#include "nodes/core/Node.h"
#include "nodes/core/Skin.h"
#include "model/TreeModel.h"
#include "nodes/core/ViewUnprojection.h"

#include "oxacommon/Oxa3dCamera.h"
#include "oxacommon/OxaMathConstants.h"
#include "oxacommon/OxaMatrix.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "tables/CoreTables.h"

#include <GL/glu.h>

#include <cmath>
#include <string>

namespace
{
// Values of the attenuation indicator row as Draw reads it: 0 draws the bands while the force is
// selected, 1 always, 2 never. Draw reports any other stored value in the log.
constexpr int c_nIndicatorSelected = 0;
constexpr int c_nIndicatorAlways = 1;
constexpr int c_nIndicatorNever = 2;
constexpr int c_nBandHard = 3; // a band type without a fading part: only its far circle is drawn
// The constant block's floats of the flat colour and of the second colour the generators' flat pass reads.
constexpr int c_nShaderColorFloat = 386;
constexpr int c_nShaderSecondColorFloat = 402;

// Strokes one circle in the plane spanned by the camera's right and up vectors, so it faces the
// viewer from any angle. The points are in world space: the caller must have loaded the view's own
// matrix and set colour and line width.
void DrawViewCircle(const SViewState& sView, const OxaVec3& vecCentre, float fRadius)
{
    const int n = CForceObject::GetCircleSegments(fRadius);
    glBegin(GL_LINE_LOOP);
    for (int i = 0; i < n; ++i)
    {
        // The angle stops one step short of a full turn because the line loop closes the last
        // segment itself. With 24 points, i = 6 gives a quarter turn, which is the centre plus one
        // radius along the camera's up vector.
        const float a = c_fTwoPi * static_cast<float>(i) / static_cast<float>(n);
        const OxaVec3 p =
            vecCentre + sView.m_vecCameraRight * (fRadius * std::cos(a)) + sView.m_vecCameraUp * (fRadius * std::sin(a));
        glVertex3f(p.x, p.y, p.z);
    }
    glEnd();
}

// A missing property counts as type 0, which the drawing code takes as "no band", so callers need
// no null check of their own.
int BandType(OxaProperty* pType)
{
    return pType != nullptr ? pType->GetClampedInt() : 0;
}

// The half size of the box the display models lie in.
constexpr float c_fModelHalfSize = 18.0f;

// A colour property's packed bytes as four floats; afColor stays as it is without the property.
void UnpackForceColor(OxaProperty* pColor, float afColor[4])
{
    if (pColor == nullptr)
        return;
    // Red sits in the lowest byte and alpha in the highest. 0xFF0080FF unpacks to red 1.0, green
    // 0.502, blue 0.0 and alpha 1.0. The cast to unsigned keeps the shift of a negative value free
    // of sign bits.
    const auto uiPacked = static_cast<uint32_t>(pColor->GetInt());
    for (int i = 0; i < 4; ++i)
        afColor[i] = static_cast<float>((uiPacked >> (8 * i)) & 0xFFu) / 255.0f;
}
} // namespace

bool CForceObject::IsGeometryInModel()
{
    // Asks GetKind for the property's present value instead of the cached m_nType, so a changed
    // type counts at once, before the derived members are refreshed.
    return GetKind() == eForceGeometry && m_pIncludeInModel != nullptr && m_pIncludeInModel->GetClampedBool();
}

int CForceObject::GetCircleSegments(float fRadius)
{
    // A radius of 1 gives 20 points and is raised to 24, a radius of 5 gives 100, and anything
    // from 20 upwards stays at 400.
    const float fPoints = 20.0f * fRadius;
    // The comparison is negated so that a NaN radius also ends up here. Together with the upper
    // limit tested before the cast, it keeps NaN, infinite and huge values from being converted to
    // int, which would be undefined.
    if (!(fPoints >= 25.0f))
        return 24;
    return fPoints >= 400.0f ? 400 : static_cast<int>(fPoints);
}

void CForceObject::GetDisplayModelFiles(int nKind, std::string& strModel, std::string& strIndicator)
{
    // A Season wind force looks like a Direction force; the kinds without an indicator of their own carry the
    // Magnet's.
    static const char* const c_aszModels[] = {"DirectionForce",    "MagnetForce", "GnarlForce",      "TwistForce",
                                              "CurlForce",         "PlanarForce", "",                "ReturnForce",
                                              "SeasonLightForce",  "DirectionForce", "knockout_force"};
    // Both tables are indexed directly by EForceType and hold eleven entries each. A new kind
    // needs an entry in both at its enum position, and the range check below has to follow the
    // last kind.
    static const char* const c_aszIndicators[] = {"DirectionForce", "MagnetForce", "GnarlForce",     "TwistForce",
                                                  "CurlForce",      "PlanarForce", "MagnetForce",    "MagnetForce",
                                                  "MagnetForce",    "DirectionForce", "MagnetForce"};
    // Cleared before the range check, so a kind outside the enum returns two empty names and not
    // what the caller's strings held before.
    strModel.clear();
    strIndicator.clear();
    if (nKind < 0 || nKind > eForceKnockout)
        return;
    const std::string strFolder = "/../app_data/Force Models/";
    if (*c_aszModels[nKind] != '\0')
        strModel = strFolder + c_aszModels[nKind] + ".gvh";
    // For kind 9 this yields "DirectionForce.gvh" and "DirectionForceIndicator.gvh" in the models
    // folder. The Geometry kind has an empty model name but still gets the Magnet's indicator.
    strIndicator = strFolder + c_aszIndicators[nKind] + "Indicator.gvh";
}

float CForceObject::GetHandleSize(const SViewState& sView)
{
    OxaMatrix4 matLocal;
    GetMatrix(matLocal);
    float fPerPixel = 0.0f;
    float fPixels = 0.0f;
    // Elements 12 to 14 of the matrix are its translation, so the scale is measured at the force's
    // origin. In a perspective view a distant force therefore gets a larger world size and keeps
    // about the same size on screen.
    GetWorldPerPixel(OxaVec3(matLocal.m[12], matLocal.m[13], matLocal.m[14]), sView, fPerPixel, fPixels);
    return sView.m_fHandleSize * fPerPixel;
}

void CForceObject::ApplyDrawColor(int nMode)
{
    if (nMode == 0)
    {
        if (IsSelected())
        {
            glColor4f(1.0f, 1.0f, 0.0f, 1.0f);
            return;
        }
        // Without the property the value is -1, whose four bytes are all 255: opaque white.
        const auto uiPacked = static_cast<uint32_t>(m_pColor != nullptr ? m_pColor->GetInt() : -1);
        glColor4f(static_cast<float>(uiPacked & 0xFFu) / 255.0f, static_cast<float>((uiPacked >> 8) & 0xFFu) / 255.0f,
                  static_cast<float>((uiPacked >> 16) & 0xFFu) / 255.0f, static_cast<float>(uiPacked >> 24) / 255.0f);
        return;
    }
    float afColor[4] = {0.416f, 0.5333f, 0.631f, 1.0f};
    const auto setColor = [&afColor](float r, float g, float b, float a) {
        afColor[0] = r;
        afColor[1] = g;
        afColor[2] = b;
        afColor[3] = a;
        glColor4fv(afColor);
    };
    // The order of the tests is the priority: a disabled force stays grey even while selected, and
    // a selected one stays yellow even while highlighted. When none applies, the blue-grey set
    // above is used.
    if (!IsEnabled())
        setColor(0.6f, 0.6f, 0.6f, 1.0f);
    else if (IsSelected())
        setColor(1.0f, 1.0f, 0.0f, 1.0f);
    else if (m_bHighlighted)
        setColor(1.104902f, 1.2078432f, 1.3176471f, 1.75f);
    float afAmbient[4];
    float afDiffuse[4];
    for (int i = 0; i < 4; ++i)
    {
        // Ambient takes half and diffuse six tenths of the colour, so selection yellow becomes
        // (0.5, 0.5, 0) ambient and (0.6, 0.6, 0) diffuse. Under a white light a lit face can
        // exceed 1 and saturate, while an unlit one stays at the ambient part.
        afAmbient[i] = afColor[i] * 0.5f;
        afDiffuse[i] = afColor[i] * 0.6f;
    }
    // Material values persist in the GL context, so emission and specular are zeroed explicitly;
    // otherwise an earlier object's glow or highlights would show on this model.
    const float afNone[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, afAmbient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, afDiffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, afNone);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, afNone);
}

// Rejects the renders the force has no place in, then splits by pass. The second pass draws the
// translucent mesh and returns. The first brings the lazily kept state up to date, draws the icon
// or mesh under a matrix scaled by the handle size, and adds bands and selection point last, after
// that matrix is popped.
void CForceObject::Draw(int /*nFlags*/, int nPass, SViewState* pViewState, bool /*bFlag*/)
{
    if (pViewState == nullptr)
        return;
    const SViewState& sView = *pViewState;
    const int nKind = GetKind();
    const bool bGeometry = nKind == eForceGeometry;
    const bool bShadow = sView.m_bShadowRender;
    // A shadow holds only Geometry meshes; the final picture only the Geometry meshes of the tree.
    if (bShadow && !bGeometry)
        return;
    const bool bPicture = sView.m_bImageRender || g_pSysApp->IsBeautyRender();
    if (bPicture && !IsGeometryInModel())
        return;
    if (IsHiddenOrConcealed() || sView.m_bSuppressIcons || sView.m_bLightmapLayout)
        return;
    const bool bAssetMesh = bGeometry && m_nSource == eMeshSourceAsset;
    // Zero stands for "not solid" in both passes, and a force outside the model gets 0 whatever
    // its material row says. DrawMesh derives the same value, and the two must agree or the mesh
    // would be drawn twice or not at all.
    const int nMaterial = IsGeometryInModel() && m_pMeshMaterial != nullptr ? m_pMeshMaterial->GetClampedInt() : 0;
    if (nPass != 0)
    {
        // The mesh that is not drawn solid shows through in the second pass.
        if (!bAssetMesh || nMaterial > 0 || m_pModel == nullptr)
            return;
        glPushAttrib(GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT | GL_POLYGON_BIT | GL_LINE_BIT | GL_CURRENT_BIT |
                     GL_COLOR_BUFFER_BIT);
        glDisable(GL_LIGHTING);
        glDisable(GL_ALPHA_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_CULL_FACE);
        if (GLEW_VERSION_1_3)
            glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
        // The translucent surface is still depth-tested but leaves no depth behind, so it cannot
        // hide what is drawn after it.
        glDepthMask(GL_FALSE);
        float afColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        UnpackForceColor(m_pMeshColor, afColor);
        // Replaces the alpha from the colour property: the mesh is a quarter opaque whatever the
        // user's colour says.
        afColor[3] = 0.25f;
        DrawMeshLod(m_pModel->m_nCurrentLod, OxaMatrix4(), afColor);
        glDepthMask(GL_TRUE);
        glPopAttrib();
        // The entry point is null when the driver offers no shader programs, so it is tested
        // before each use here.
        if (glUseProgram != nullptr)
            glUseProgram(0);
        return;
    }
    if (glUseProgram != nullptr)
        glUseProgram(0);
    if (m_bMeshBindingDirty)
    {
        // The mesh has to be bound first, because the ray-tracing scene is built around the bound
        // mesh and its transform.
        BindMeshAsset();
        BuildRayTracingScene();
    }
    // A selected force made of generators shows them again in its highlight colour.
    if (IsSelected() && bGeometry && m_nSource == eMeshSourceGenerators && m_pModel != nullptr && !bShadow)
    {
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        // Generator geometry is already in world space, so the view's matrix replaces the current
        // one; a force matrix left on the stack would displace it.
        glLoadMatrixd(sView.m_adModelView);
        m_pModel->SetShaderTransform(sView);
        // The flat pass takes its colours from the constant block: the highlight and black as the second one.
        float afKept[8];
        const float afColors[8] = {1.0f, 1.0f, 0.5f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};
        for (int i = 0; i < 4; ++i)
        {
            // The constant block is shared with other drawing, so the old floats are kept and put
            // back after the loop. Leaving out the restore would carry the highlight colour into
            // later draws.
            afKept[i] = ShaderBlockFloat(c_nShaderColorFloat + i);
            afKept[4 + i] = ShaderBlockFloat(c_nShaderSecondColorFloat + i);
            ShaderBlockFloat(c_nShaderColorFloat + i) = afColors[i];
            ShaderBlockFloat(c_nShaderSecondColorFloat + i) = afColors[4 + i];
        }
        glColor4fv(afColors);
        for (CGenerator* pGenerator : m_setSourceGenerators)
            if (pGenerator != nullptr)
                pGenerator->DrawVertexBuffers(7, m_pModel->m_nCurrentLod, 0, nullptr, false);
        for (int i = 0; i < 4; ++i)
        {
            ShaderBlockFloat(c_nShaderColorFloat + i) = afKept[i];
            ShaderBlockFloat(c_nShaderSecondColorFloat + i) = afKept[4 + i];
        }
        glPopMatrix();
        if (glUseProgram != nullptr)
            glUseProgram(0);
    }
    if (m_bReloadDisplayModels)
    {
        // The old lists are freed before the names are reused. An id of 0 means "no list" and is
        // what the drawing code below tests, so a kind without a model file simply draws none.
        for (uint32_t* pList : {&m_nDisplayModel, &m_nIndicatorModel})
            if (*pList != 0)
            {
                glDeleteLists(*pList, 1);
                *pList = 0;
            }
        std::string strModel;
        std::string strIndicator;
        GetDisplayModelFiles(nKind, strModel, strIndicator);
        const std::string strDir = g_pSysApp->GetApplicationDir();
        // A Geometry force has no model file; its mesh records are flagged here and built by the
        // test right after this block, within the same draw. Moving that test above the block
        // would delay the mesh by a frame.
        if (bGeometry)
            m_bRebuildMeshLods = true;
        else if (!strModel.empty())
            m_nDisplayModel = LoadModelDisplayList(strDir + strModel);
        if (!strIndicator.empty())
            m_nIndicatorModel = LoadModelDisplayList(strDir + strIndicator);
        // The box is a fixed cube and is not measured from the loaded file, so it also holds when
        // the load fails.
        m_boxModel = OxaBox(OxaVec3(-c_fModelHalfSize, -c_fModelHalfSize, -c_fModelHalfSize),
                            OxaVec3(c_fModelHalfSize, c_fModelHalfSize, c_fModelHalfSize));
        m_bReloadDisplayModels = false;
    }
    if (m_bRebuildMeshLods && bGeometry)
        BuildMeshLods();

    // This attribute push, the matrix push and the inner enable push must each be matched on the
    // way down; there is no early return between here and the final pop, and adding one would
    // unbalance the GL stacks.
    glPushAttrib(GL_ENABLE_BIT | GL_POLYGON_BIT | GL_LINE_BIT | GL_POINT_BIT | GL_LIGHTING_BIT | GL_CURRENT_BIT |
                 GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_TEXTURE_BIT | GL_VIEWPORT_BIT);
    glEnable(GL_LINE_SMOOTH);
    if (sView.m_bVisibilityRender)
        glDisable(GL_BLEND);
    else if (m_pModel != nullptr)
        m_pModel->ApplyTransparencyStyle();
    if (m_pQuadric == nullptr)
        m_pQuadric = gluNewQuadric();
    const float fHandle = GetHandleSize(sView);
    const float fIndicatorScale = m_pIndicatorScale != nullptr ? static_cast<float>(m_pIndicatorScale->GetFloat()) : 1.0f;
    m_fDrawScale = fHandle * fIndicatorScale;
    // Scales model units to world units. With the model box at 18 units each way and an indicator
    // scale of 1, the half size becomes 18 * 0.015 = 0.27 of the handle size, so the icon spans
    // about half a handle.
    const float E = fHandle * 0.015f * fIndicatorScale;

    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    if (!bGeometry)
    {
        glScalef(E, E, E);
        // The bounding box follows the icon's present world size and changes with the zoom at each
        // draw. A Geometry force skips this and keeps the box of its mesh.
        SetBoundingBox(OxaBox(m_boxModel.m_vecMin * E, m_boxModel.m_vecMax * E));
        glEnable(GL_CULL_FACE);
    }
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_LIGHTING);
    if (IsSelected() || m_bHighlighted)
        glDisable(GL_TEXTURE_2D);
    if (!bShadow && m_nIndicatorModel != 0)
    {
        if (!bGeometry)
        {
            glPushMatrix();
            // Turns the model's +Y axis onto the force's +Z. The display model below needs the
            // same turn to stay aligned with its indicator.
            glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
            ApplyDrawColor(0);
            glDisable(GL_TEXTURE_2D);
            glCallList(m_nIndicatorModel);
            glPopMatrix();
            glDepthRange(0.0, 1.0);
        }
        else if (bAssetMesh && !IsGeometryInModel())
        {
            // The indicator keeps its screen size whatever the force's own scale.
            glPushMatrix();
            glDisable(GL_TEXTURE_2D);
            const OxaVec3 vecScale = GetScale();
            // Divides the force's own scale out of E. With E = 0.03 and a scale of 2 the result is
            // 0.015, which the force's matrix doubles back to 0.03. A zero scale cannot be
            // inverted and falls back to E.
            const auto inverse = [E](float f) { return f != 0.0f ? E / f : E; };
            glScalef(inverse(vecScale.x), inverse(vecScale.y), inverse(vecScale.z));
            ApplyDrawColor(0);
            glCallList(m_nIndicatorModel);
            glPopMatrix();
            glDepthRange(0.0, 1.0);
        }
    }
    if (!bGeometry && m_nDisplayModel != 0)
    {
        const float afWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        // LIGHT1 is set to plain white and LIGHT0 switched off, so the material from
        // ApplyDrawColor alone decides the tint. The outer push includes the lighting bit, which
        // restores the scene's lights afterwards.
        glLightfv(GL_LIGHT1, GL_DIFFUSE, afWhite);
        glLightfv(GL_LIGHT1, GL_AMBIENT, afWhite);
        glLightfv(GL_LIGHT1, GL_SPECULAR, afWhite);
        glDisable(GL_ALPHA_TEST);
        if (glBlendFuncSeparate != nullptr)
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);
        glPushMatrix();
        glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
        ApplyDrawColor(1);
        glDisable(GL_BLEND);
        glDisable(GL_ALPHA_TEST);
        if (GLEW_VERSION_1_3)
            glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
        glDisable(GL_TEXTURE_2D);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT1);
        glDisable(GL_LIGHT0);
        glEnable(GL_CULL_FACE);
        // The handle scale is in the matrix: the normals are made unit again.
        glEnable(GL_NORMALIZE);
        glCallList(m_nDisplayModel);
        glPopMatrix();
        glDepthRange(0.0, 1.0);
    }
    else if (bAssetMesh)
        DrawMesh(*pViewState);
    glFlush();
    glPopAttrib();
    // Drops the handle scale before the bands and the selection point, whose distances and
    // positions are in world units.
    glPopMatrix();

    if (!bShadow && !bPicture && (BandType(m_pAttenuationType) != 0 || BandType(m_pAlignType) != 0))
    {
        // The stored value as it is: a value no item has (from a file) is reported at every draw, until a read of
        // the row snaps it to the last item.
        const int nIndicator =
            m_pAttenuationIndicator != nullptr ? m_pAttenuationIndicator->GetStoredClampedInt() : 0;
        if (nIndicator == c_nIndicatorAlways || (nIndicator == c_nIndicatorSelected && IsSelected()))
            DrawAttenuationIndicator(sView);
        else if (nIndicator != c_nIndicatorNever && nIndicator != c_nIndicatorSelected)
            g_pSysApp->Print("<error>Unknown force indicator type [%d].\n", nIndicator);
    }
    // Drawn after the mesh and the bands, and kept out of shadows and final pictures just as the
    // bands are.
    if (IsSelected() && !bShadow && !bPicture)
        DrawSelectionPoint(sView);
    glDepthRange(0.0, 1.0);
    glPopAttrib();
    if (glUseProgram != nullptr)
        glUseProgram(0);
}

void CForceObject::DrawMeshLod(int nLod, const OxaMatrix4& matObject, const float* pafColor)
{
    // Checks the index before the record and the record before its buffer, so callers may pass the
    // model's current level even when this force has fewer levels or has not uploaded that one.
    if (nLod < 0 || static_cast<size_t>(nLod) >= m_vecMeshLods.size() || m_vecMeshLods[static_cast<size_t>(nLod)] == nullptr ||
        m_vecMeshLods[static_cast<size_t>(nLod)]->m_pBuffer == nullptr || m_pModel == nullptr)
        return;
    glPushAttrib(GL_ENABLE_BIT | GL_POLYGON_BIT | GL_CURRENT_BIT);
    // Pushes the filled surface slightly away from the viewer. DrawMeshLodEdges uses no offset, so
    // edges at the same place win the depth test instead of flickering against the fill.
    glPolygonOffset(1.0f, 2.0f);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glColor4fv(pafColor);
    m_pModel->SetupMeshShader(0, matObject, 1, pafColor);
    m_vecMeshLods[static_cast<size_t>(nLod)]->m_pBuffer->Draw(false);
    // The bound program is not part of the attribute stack, so glPopAttrib would not undo it;
    // without this, fixed-function drawing that follows would run through the mesh shader.
    if (glUseProgram != nullptr)
        glUseProgram(0);
    glPopAttrib();
}

void CForceObject::DrawMeshLodEdges(int nLod, const OxaMatrix4& matObject, const float* pafColor)
{
    if (nLod < 0 || static_cast<size_t>(nLod) >= m_vecMeshLods.size() || m_vecMeshLods[static_cast<size_t>(nLod)] == nullptr ||
        m_vecMeshLods[static_cast<size_t>(nLod)]->m_pBuffer == nullptr || m_pModel == nullptr)
        return;
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glColor4fv(pafColor);
    m_pModel->SetupMeshShader(0, matObject, 1, pafColor);
    m_vecMeshLods[static_cast<size_t>(nLod)]->m_pBuffer->DrawAsLines();
    if (glUseProgram != nullptr)
        glUseProgram(0);
    glPopAttrib();
}

void CForceObject::DrawMesh(SViewState& sView)
{
    if (m_pModel == nullptr)
        return;
    int nLod = m_pModel->m_nCurrentLod;
    // When the current level has no record, level 0 stands in, so the force stays visible at
    // levels it has no mesh for.
    if (nLod < 0 || static_cast<size_t>(nLod) >= m_vecMeshLods.size() || m_vecMeshLods[static_cast<size_t>(nLod)] == nullptr)
        nLod = 0;
    const bool bShadow = sView.m_bShadowRender;
    const int nMaterial = IsGeometryInModel() && m_pMeshMaterial != nullptr ? m_pMeshMaterial->GetClampedInt() : 0;
    OxaMatrix4 matObject;
    GetMatrix(matObject);
    const OxaMatrix4 matIdentity;
    const float afWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // This matrix push is popped at three exits: after the outline, in the branch without an
    // outline, and at the end. A new return needs its own pop.
    glPushMatrix();
    glPushAttrib(GL_ENABLE_BIT | GL_POLYGON_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_COLOR_BUFFER_BIT |
                 GL_LINE_BIT | GL_CURRENT_BIT);
    const bool bImageRender = sView.m_bImageRender;
    if (nMaterial > 0)
    {
        // Solid in the model, with its material; an image render shows it grey with black edges.
        glEnable(GL_LIGHTING);
        glDisable(GL_BLEND);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        if (bImageRender)
        {
            const float afGrey[4] = {0.65f, 0.65f, 0.65f, 1.0f};
            const float afBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
            DrawMeshLod(nLod, matIdentity, afGrey);
            glLineWidth(1.5f);
            // Accepts equal depth too, so black edges lying exactly on the surface are not
            // rejected.
            glDepthFunc(GL_LEQUAL);
            DrawMeshLodEdges(nLod, matIdentity, afBlack);
        }
        else if (nLod < static_cast<int>(m_vecMeshLods.size()) && m_vecMeshLods[static_cast<size_t>(nLod)]->m_pBuffer != nullptr)
        {
            glPolygonOffset(1.0f, 2.0f);
            glEnable(GL_POLYGON_OFFSET_FILL);
            m_pModel->SetupMeshShader(nMaterial, matIdentity, 0, afWhite);
            m_vecMeshLods[static_cast<size_t>(nLod)]->m_pBuffer->Draw(false);
            if (glUseProgram != nullptr)
                glUseProgram(0);
        }
        if (sView.m_bCursorDepthProbe)
        {
            // The solid mesh is what lies under the cursor when it changed the depth there.
            float fDepth = 1.0f;
            glReadPixels(sView.m_nCursorX, sView.m_nCursorY, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &fDepth);
            // The depth at the cursor changes only if this mesh came out in front of what was
            // drawn so far. The new depth then becomes the mark for later objects, so the nearest
            // one is the last to record itself.
            if (fDepth != sView.m_fCursorDepth)
            {
                sView.m_pCursorObject = this;
                sView.m_fCursorDepth = fDepth;
                m_pModel->m_nMaterialUnderCursor = nMaterial;
            }
        }
    }
    else if (!bShadow && sView.m_bCursorDepthProbe)
        DrawMeshLod(nLod, matIdentity, afWhite);
    // Ends the state of the solid drawing, such as line width and depth function, before the
    // outline sets up its own.
    glPopAttrib();

    const int nStyle = g_pSysApp->GetSelectionStyle();
    const bool bHovered = m_pModel->m_pHoverObject == static_cast<OxaDisplayObject*>(this);
    // Hovering outlines the mesh under any selection style, whereas a selected mesh is outlined
    // only for styles 0 and 1. Style 1 draws plain wireframe lines; any other style takes the
    // stencil path.
    const bool bOutline =
        !bShadow && !sView.m_bVisibilityRender && (bHovered || (IsSelected() && nStyle < 2));
    if (bOutline)
    {
        glPushAttrib(GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_COLOR_BUFFER_BIT | GL_LINE_BIT |
                     GL_CURRENT_BIT);
        glEnable(GL_BLEND);
        glDisable(GL_ALPHA_TEST);
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        if (GLEW_VERSION_1_3)
            glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
        glDepthMask(GL_FALSE);
        glDepthFunc(GL_LEQUAL);
        if (glBlendFuncSeparate != nullptr)
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);
        const bool bWireframe = nStyle == 1;
        if (bWireframe)
        {
            glLineWidth(2.0f);
            glDisable(GL_STENCIL_TEST);
        }
        else
        {
            // Mark the mesh's pixels, then draw thick edges only outside them.
            glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
            // With the depth test off, parts hidden behind other objects are marked as well, so
            // the mark covers the whole silhouette.
            glDisable(GL_DEPTH_TEST);
            glEnable(GL_STENCIL_TEST);
            glClearStencil(0);
            // Wipes marks left by a mesh drawn earlier; they would cut holes into this outline.
            glClear(GL_STENCIL_BUFFER_BIT);
            glStencilFunc(GL_ALWAYS, 1, 0xFFu);
            glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
            DrawMeshLod(nLod, matIdentity, afWhite);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            glLineWidth(3.0f);
            // Edges inside the silhouette fall on marked pixels and vanish. Of a 3-pixel line
            // along the border only the outer part, about 1.5 pixels, remains as a rim.
            glStencilFunc(GL_NOTEQUAL, 1, 0xFFu);
            glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        }
        glDepthMask(GL_TRUE);
        glEnable(GL_DEPTH_TEST);
        const float afYellow[4] = {1.0f, 1.0f, 0.0f, 1.0f};
        // White for a hovered mesh takes precedence over the yellow of a selected one.
        DrawMeshLodEdges(nLod, matIdentity, bHovered ? afWhite : afYellow);
        glDisable(GL_STENCIL_TEST);
        glPopAttrib();
        // Stops here when nothing is left to add: the wireframe has already shown the edges, and a
        // solid mesh or an image render wants none in the mesh colour. Only a stencil rim around a
        // mesh that is not solid goes on to the coloured edges.
        if (bWireframe || bImageRender || nMaterial > 0)
        {
            glPopMatrix();
            return;
        }
    }
    else if (nMaterial > 0 || bShadow)
    {
        glPopMatrix();
        return;
    }
    if (!sView.m_bVisibilityRender)
    {
        float afEdge[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        UnpackForceColor(m_pMeshColor, afEdge);
        // Lifts the edges above the translucent fill of the same colour: a component of 0.6
        // becomes 0.75. Alpha is scaled too.
        for (float& f : afEdge)
            f *= 1.25f;
        DrawMeshLodEdges(nLod, matIdentity, afEdge);
    }
    glPopMatrix();
}

void CForceObject::DrawAttenuationIndicator(const SViewState& sView)
{
    if (g_pSysApp->IsBeautyRender())
        return;
    if (GetKind() == eForceGeometry)
    {
        // The normals of the force's triangles, kept in a list until the mesh, the source or a band changes.
        if (m_bIndicatorDirty)
        {
            if (m_nIndicatorList == 0)
                m_nIndicatorList = glGenLists(1);
            // Reuses the same list name, and compiling into it replaces the old contents.
            // GL_COMPILE only records, so the call after this block is what draws, also on the
            // frame that rebuilds the list.
            glNewList(m_nIndicatorList, GL_COMPILE);
            CompileGeometryIndicator();
            glEndList();
            m_bIndicatorDirty = false;
        }
        glCallList(m_nIndicatorList);
        return;
    }
    OxaMatrix4 matLocal;
    GetMatrix(matLocal);
    const OxaVec3 vecCentre(matLocal.m[12], matLocal.m[13], matLocal.m[14]);
    glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_ALPHA_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glLineWidth(1.5f);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // The centre already contains the force's translation, so the circles are drawn under the
    // plain view matrix; on top of the force's own matrix the offset would count twice.
    glLoadMatrixd(sView.m_adModelView);
    const int nType = BandType(m_pAttenuationType);
    if (nType != 0)
    {
        glColor4f(1.0f, 1.0f, 1.0f, 0.5f);
        DrawViewCircle(sView, vecCentre, m_fFar);
        if (nType != c_nBandHard)
            DrawViewCircle(sView, vecCentre, m_fNear);
    }
    const int nAlignType = BandType(m_pAlignType);
    if (nAlignType != 0)
    {
        glColor4f(1.0f, 0.5f, 0.0f, 0.5f);
        DrawViewCircle(sView, vecCentre, m_fAlignFar);
        if (nAlignType != c_nBandHard)
            DrawViewCircle(sView, vecCentre, m_fAlignNear);
    }
    glPopMatrix();
    glPopAttrib();
}

void CForceObject::CompileGeometryIndicator()
{
    // The state calls are recorded into the list along with the lines, so the push and pop must
    // stay inside it to keep each replay from changing the caller's state.
    glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_ALPHA_TEST);
    if (GLEW_VERSION_1_3)
        glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const bool bBand = BandType(m_pAttenuationType) != 0;
    const bool bAlign = BandType(m_pAlignType) != 0;
    // Until glEnd only vertex data calls such as glVertex and glColor are legal, so state changes
    // belong above this line or after the loops.
    glBegin(GL_LINES);
    const auto triangle = [&](const OxaVec3& v0, const OxaVec3& v1, const OxaVec3& v2) {
        // The normal follows the winding order v0, v1, v2. A triangle without area has a zero
        // cross product; it is not normalised, to avoid dividing by zero, and its lines shrink to
        // a point.
        OxaVec3 n = Cross(v1 - v0, v2 - v0);
        if (n.Length() != 0.0f)
            n.Normalize();
        const auto line = [&n](const OxaVec3& p, float fNear, float fFar, float r, float g, float b) {
            const OxaVec3 vecNear = p + n * fNear;
            const OxaVec3 vecFar = p + n * fFar;
            glColor4f(r, g, b, 1.0f);
            glVertex3f(p.x, p.y, p.z);
            glVertex3f(vecNear.x, vecNear.y, vecNear.z);
            // GL_LINES takes vertices in pairs, so the near point is sent twice: it ends the
            // opaque stretch and starts the one whose alpha runs from 1 to 0 at the far point.
            glVertex3f(vecNear.x, vecNear.y, vecNear.z);
            glColor4f(r, g, b, 0.0f);
            glVertex3f(vecFar.x, vecFar.y, vecFar.z);
        };
        if (bBand)
            line((v0 + v1 + v2) * 0.33333f, m_fNear, m_fFar, 1.0f, 1.0f, 1.0f);
        // The weights still add up to 1 but lean towards the third corner, so the orange line
        // starts a little beside the white one and both stay visible when both bands are on.
        if (bAlign)
            line(v0 * 0.3f + v1 * 0.3f + v2 * 0.4f, m_fAlignNear, m_fAlignFar, 1.0f, 0.5f, 0.0f);
    };
    if (m_nSource == eMeshSourceGenerators)
    {
        // World space: the skins of the visible nodes of the source generators.
        for (CGenerator* pGenerator : m_setSourceGenerators)
            for (CNode* pNode : pGenerator != nullptr ? pGenerator->m_vecNodes : std::vector<CNode*>())
            {
                if (pNode == nullptr || !pNode->IsDisplayable(true))
                    continue;
                std::vector<CSkin*> vecSkins;
                pNode->CollectVertexBufferSkins(0, vecSkins, false);
                for (const CSkin* pSkin : vecSkins)
                {
                    // A skin may be listed without its arrays; there is nothing to draw for it
                    // yet.
                    if (pSkin == nullptr || pSkin->m_pIndices == nullptr || pSkin->m_pVertices == nullptr)
                        continue;
                    const auto at = [pSkin](uint32_t i) {
                        const OxaVec4& p = pSkin->m_pVertices[i].in_vPosition;
                        return OxaVec3(p.x, p.y, p.z);
                    };
                    // Testing t + 2 drops an incomplete triple at the end: 8 indices give the
                    // triangles at 0 and 3 and ignore the last two.
                    for (uint32_t t = 0; t + 2 < pSkin->m_uiNumIndices; t += 3)
                    {
                        const uint32_t a = pSkin->m_pIndices[t], b = pSkin->m_pIndices[t + 1], c = pSkin->m_pIndices[t + 2];
                        // An index beyond the vertex count skips its triangle instead of reading
                        // outside the array.
                        if (a < pSkin->m_uiNumVertices && b < pSkin->m_uiNumVertices && c < pSkin->m_uiNumVertices)
                            triangle(at(a), at(b), at(c));
                    }
                }
            }
    }
    else if (m_pBoundMesh != nullptr && !m_pBoundMesh->Lods.empty())
    {
        // Mesh space: level 0 of the bound asset at its size.
        const SMeshLod& sLevel = m_pBoundMesh->Lods[0];
        // Both factors apply: an original scale of 0.01 with an asset scale of 2 multiplies
        // positions by 0.02. The band distances are added after scaling, so they are not shrunk
        // with the mesh.
        const float fScale = sLevel.OrigScale * m_pBoundMesh->Scale;
        const size_t nVertices = sLevel.Vertices.size();
        for (size_t t = 0; t + 2 < sLevel.Indices.size(); t += 3)
        {
            const auto a = static_cast<size_t>(sLevel.Indices[t]), b = static_cast<size_t>(sLevel.Indices[t + 1]),
                       c = static_cast<size_t>(sLevel.Indices[t + 2]);
            if (a < nVertices && b < nVertices && c < nVertices)
                triangle(sLevel.Vertices[a].Position * fScale, sLevel.Vertices[b].Position * fScale,
                         sLevel.Vertices[c].Position * fScale);
        }
    }
    glEnd();
    glPopAttrib();
}

void CForceObject::DrawSelectionPoint(const SViewState& sView)
{
    OxaMatrix4 matLocal;
    GetMatrix(matLocal);
    glPushAttrib(GL_ENABLE_BIT | GL_POINT_BIT | GL_CURRENT_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glColor4f(1.0f, 1.0f, 0.0f, 1.0f);
    // Point size is in pixels, so the marker looks the same at any zoom, unlike the icon, whose
    // world size is recomputed for that purpose.
    glPointSize(3.0f);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // The vertex below is the force's origin in world space, so it needs the view's matrix alone.
    glLoadMatrixd(sView.m_adModelView);
    glBegin(GL_POINTS);
    glVertex3f(matLocal.m[12], matLocal.m[13], matLocal.m[14]);
    glEnd();
    glPopMatrix();
    glPopAttrib();
}

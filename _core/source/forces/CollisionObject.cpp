/*
 * Keeps a sphere or capsule as property rows plus a local matrix, and draws it with GLU quadrics.
 * The matrix places the first cap centre at the origin of local space and the capsule's axis along
 * +Z; SetPrimitive writes that layout, while GetPrimitive, the bounding box and DrawShape rely on
 * it. Draw runs in two passes: pass 0 creates the quadric and draws the wire, pass 1 reuses the
 * quadric for the blended skin. Both save the GL state that DrawShape changes.
 */
#include <GL/glew.h>

#include <GL/glu.h>

#include "forces/CollisionObject.h"

#include "oxacommon/Oxa3dCamera.h"
#include "oxacommon/OxaMatrix.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int c_nShapeDivisions = 12; // slices of the sphere and the cylinder, stacks of the sphere
constexpr int c_nMaxCapsuleStacks = 1000;
constexpr float c_fMinimumHeight = 0.1f; // the height row's lower bound

// A missing row reads as 0, which DrawShape takes as nothing to draw.
float RowFloat(OxaProperty* pRow)
{
    return pRow != nullptr ? static_cast<float>(pRow->GetFloat()) : 0.0f;
}

void SetTransparentMaterial(bool bSelected)
{
    const GLfloat afAmbient[4] = {0.0f, 0.0f, 0.0f, 0.4f};
    const GLfloat afDiffuse[4] = {bSelected ? 1.0f : 0.86f, bSelected ? 1.0f : 0.49f, bSelected ? 0.0f : 0.86f,
                                  0.4f};
    const GLfloat afSpecular[4] = {0.9f, 0.9f, 0.9f, 0.4f};
    // Emission at half the diffuse colour keeps the skin visible where no light falls: unselected
    // it is (0.43, 0.245, 0.43).
    const GLfloat afEmission[4] = {0.5f * afDiffuse[0], 0.5f * afDiffuse[1], 0.5f * afDiffuse[2], 0.4f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, afAmbient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, afDiffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, afSpecular);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, afEmission);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 30.0f);
}
} // namespace

SGuid CCollisionObject::GetClassGuid() const
{
    // {46fd4ed5-642f-4fb3-8444-390f96bed466}
    return SGuid::FromHalves(0x46fd4ed5642f4fb3ull, 0x8444390f96bed466ull);
}

CCollisionObject::~CCollisionObject()
{
    ReleaseGraphics();
}

void CCollisionObject::ReleaseGraphics()
{
    if (m_pQuadric != nullptr)
        gluDeleteQuadric(m_pQuadric);
    // Clearing the pointer makes a repeated release harmless and tells the next pass 0 to create a
    // new quadric.
    m_pQuadric = nullptr;
}

void CCollisionObject::SetSelected(bool bSelected)
{
    OxaDisplayObject::SetSelected(bSelected);
    if (bSelected)
        SetHidden(false);
}

void CCollisionObject::PropertiesChanged()
{
    OxaDisplayObject::PropertiesChanged();
    const bool bCapsule = m_pType != nullptr && m_pType->GetClampedInt() == 1;
    const auto changed = [](OxaProperty* pRow) { return pRow != nullptr && pRow->IsChanged(); };
    // The box spans both caps. Radius 2 and height 5 give (-2, -2, -2) to (2, 2, 7) for a capsule,
    // and a top of 2 for a sphere. It is set only when it differs from the current one.
    if (changed(m_pType) || changed(m_pRadius) || changed(m_pHeight))
    {
        const float r = RowFloat(m_pRadius);
        const float fTop = bCapsule ? RowFloat(m_pHeight) + r : r;
        const OxaBox box(OxaVec3(-r, -r, -r), OxaVec3(r, r, fTop));
        const OxaBox& current = GetBoundingBox();
        if (box.m_vecMin != current.m_vecMin || box.m_vecMax != current.m_vecMax)
            SetBoundingBox(box);
    }
    if (m_pHeight != nullptr)
        m_pHeight->SetEnabled(bCapsule);
    g_pSysApp->RequestRedrawAll();
}

void CCollisionObject::SetPrimitive(bool bCapsule, float fRadius, const OxaVec3& vecP0, const OxaVec3& vecP1)
{
    if (m_pRadius != nullptr)
        m_pRadius->SetAsFloat(fRadius);
    if (m_pType != nullptr)
        m_pType->SetClampedInt(bCapsule ? 1 : 0);
    OxaMatrix4 mat; // the identity
    if (bCapsule)
    {
        const OxaVec3 vecAxis = vecP1 - vecP0;
        const float fLength = std::sqrt(vecAxis.x * vecAxis.x + vecAxis.y * vecAxis.y + vecAxis.z * vecAxis.z);
        // Points closer than 0.1 still get a height of 0.1, so the end that GetPrimitive returns
        // then lies beyond vecP1.
        if (m_pHeight != nullptr)
            m_pHeight->SetAsFloat(std::max(fLength, c_fMinimumHeight));
        // Coinciding points have no axis: the capsule keeps local +Z up.
        if (fLength > 0.0f && std::isfinite(fLength))
        {
            const OxaVec3 z = vecAxis * (1.0f / fLength);
            // The frame is completed from the world X axis, or from Y when the axis runs along X.
            OxaVec3 vecReference(1.0f, 0.0f, 0.0f);
            // The cross product with a nearly parallel reference would shrink towards 0. With this
            // limit its length stays above about 0.044, so the normalisation below is well
            // defined.
            if (std::fabs(z.x) > 0.999f)
                vecReference = OxaVec3(0.0f, 1.0f, 0.0f);
            OxaVec3 y(z.y * vecReference.z - z.z * vecReference.y, z.z * vecReference.x - z.x * vecReference.z,
                      z.x * vecReference.y - z.y * vecReference.x);
            y = y * (1.0f / std::sqrt(y.x * y.x + y.y * y.y + y.z * y.z));
            // x = y × z completes a right-handed frame. An axis along +Z gives y = (0, 1, 0) and x
            // = (1, 0, 0), the identity; one along +X gives y = (0, 0, 1) and x = (0, 1, 0).
            const OxaVec3 x(y.y * z.z - y.z * z.y, y.z * z.x - y.x * z.z, y.x * z.y - y.y * z.x);
            for (int i = 0; i < 3; ++i)
            {
                mat.m[i] = (&x.x)[i];
                mat.m[4 + i] = (&y.x)[i];
                mat.m[8 + i] = (&z.x)[i];
            }
        }
    }
    // The position is written for spheres and for capsules without an axis too; their rotation
    // part stays the identity.
    mat.m[12] = vecP0.x;
    mat.m[13] = vecP0.y;
    mat.m[14] = vecP0.z;
    SetMatrix(mat);
}

void CCollisionObject::GetPrimitive(OxaVec3& vecCentre, float& fRadius, bool& bCapsule, OxaVec3& vecEnd,
                                    std::string& strUserData)
{
    // An object without the factory's rows reads as a point sphere.
    fRadius = RowFloat(m_pRadius);
    strUserData = m_pUserData != nullptr ? m_pUserData->GetString() : std::string();
    bCapsule = m_pType != nullptr && m_pType->GetClampedInt() == 1;
    OxaMatrix4 matLocal; // stays the identity for an object without a local matrix
    GetMatrix(matLocal);
    vecCentre = OxaVec3(matLocal.m[12], matLocal.m[13], matLocal.m[14]);
    if (!bCapsule)
        return;
    // Elements 8 to 10 hold the local Z axis as SetPrimitive stored it. A centre of (1, 0, 0), an
    // axis of (0, 0, 1) and a height of 5 give the end (1, 0, 5).
    vecEnd = vecCentre + OxaVec3(matLocal.m[8], matLocal.m[9], matLocal.m[10]) * RowFloat(m_pHeight);
}

void CCollisionObject::Scale(float fFactor)
{
    // The height is scaled for a sphere as well, so it still fits if the type later changes to
    // capsule.
    for (OxaProperty* pRow : {m_pRadius, m_pHeight})
        if (pRow != nullptr)
            pRow->SetAsFloat(pRow->GetFloat() * static_cast<double>(fFactor));
    SetTranslation(GetTranslation() * fFactor);
}

int CCollisionObject::GetCapsuleStacks(float fHeight, float fRadius)
{
    // Written as a negated comparison so that NaN also ends here.
    if (!(fRadius > 0.0f))
        return 1;
    // This makes each stack about a third of the radius high. Height 5 and radius 1 give 15
    // stacks; height 0.5 and radius 1 give 1.5, which ends as 1.
    const double dStacks = (12.0 * static_cast<double>(fHeight) / static_cast<double>(fRadius)) * 0.25;
    // The limit is tested before the cast, because converting an infinite, NaN or oversized double
    // to int is undefined.
    if (!(dStacks < static_cast<double>(c_nMaxCapsuleStacks)))
        return c_nMaxCapsuleStacks;
    const int nStacks = static_cast<int>(dStacks);
    return nStacks < 2 ? 1 : nStacks;
}

void CCollisionObject::DrawShape()
{
    const float r = RowFloat(m_pRadius);
    if (!(r > 0.0f) || m_pQuadric == nullptr)
        return;
    if (glUseProgram != nullptr)
        glUseProgram(0);
    if (GLEW_VERSION_1_3)
        glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
    const bool bCapsule = m_pType != nullptr && m_pType->GetClampedInt() == 1;
    if (!bCapsule)
    {
        gluSphere(m_pQuadric, r, c_nShapeDivisions, c_nShapeDivisions);
        return;
    }
    const float h = RowFloat(m_pHeight);
    // The cylinder is drawn before the clip plane is enabled; the lower plane would otherwise cut
    // it away.
    gluCylinder(m_pQuadric, r, r, h, c_nShapeDivisions, GetCapsuleStacks(h, r));
    // Two half spheres close the ends: the lower half at the origin, the upper half at the second cap centre.
    glPushMatrix();
    // This plane keeps local z <= 0, the half of the sphere that points away from the cylinder.
    const GLdouble adLower[4] = {0.0, 0.0, -1.0, 0.0};
    glClipPlane(GL_CLIP_PLANE0, adLower);
    glEnable(GL_CLIP_PLANE0);
    gluSphere(m_pQuadric, r, c_nShapeDivisions, c_nShapeDivisions);
    glTranslatef(0.0f, 0.0f, h);
    const GLdouble adUpper[4] = {0.0, 0.0, 1.0, 0.0};
    // OpenGL transforms a clip plane by the model-view matrix current at this call. Set after the
    // translation, it therefore cuts at z = h and keeps the half above.
    glClipPlane(GL_CLIP_PLANE0, adUpper);
    gluSphere(m_pQuadric, r, c_nShapeDivisions, c_nShapeDivisions);
    glPopMatrix();
}

void CCollisionObject::Draw(int /*nFlags*/, int nPass, SViewState* pViewState, bool /*bFlag*/)
{
    // Scene objects leave the final picture.
    const bool bImageRender = pViewState != nullptr ? pViewState->m_bImageRender : g_pSysApp->IsOverlayHidden();
    if (IsHiddenOrConcealed() || bImageRender || g_pSysApp->IsBeautyRender())
        return;
    const bool bSelected = IsSelected();
    if (nPass == 0)
    {
        if (m_pQuadric == nullptr)
            m_pQuadric = gluNewQuadric();
        // GL_TRANSFORM_BIT and GL_ENABLE_BIT cover the clip plane that DrawShape leaves enabled,
        // so the pop switches it off again for later objects.
        glPushAttrib(GL_ENABLE_BIT | GL_POLYGON_BIT | GL_LINE_BIT | GL_CURRENT_BIT | GL_TRANSFORM_BIT);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_CULL_FACE);
        glDisable(GL_LIGHTING);
        glDisable(GL_ALPHA_TEST);
        glLineWidth(1.0f);
        if (GLEW_VERSION_1_3)
        {
            glEnable(GL_MULTISAMPLE);
            glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
        }
        if (pViewState != nullptr && pViewState->m_bCursorDepthProbe)
        {
            glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
            DrawShape();
            g_pSysApp->RequestRedraw();
        }
        else
        {
            glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
            if (bSelected)
                glColor4f(1.0f, 1.0f, 0.0f, 1.0f);
            else
                glColor4f(0.86f, 0.49f, 0.86f, 1.0f);
            DrawShape();
        }
        glPopAttrib();
        return;
    }
    // Pass 1 never creates the quadric, so the skin needs an earlier pass 0 since the last
    // release.
    if (nPass != 1 || m_pQuadric == nullptr)
        return;
    glPushAttrib(GL_ENABLE_BIT | GL_POLYGON_BIT | GL_LIGHTING_BIT | GL_COLOR_BUFFER_BIT | GL_TRANSFORM_BIT);
    if (glUseProgram != nullptr)
        glUseProgram(0);
    glDisable(GL_TEXTURE_2D);
    // Without culling, the far side of the shape would blend into the near side.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_ALPHA_TEST);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_BLEND);
    if (glBlendFuncSeparate != nullptr)
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);
    else
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The negative offset pulls the skin slightly towards the viewer, so it does not compete in
    // depth with the wire on the same surface.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.0f, -2.0f);
    SetTransparentMaterial(bSelected);
    DrawShape();
    glPopAttrib();
}

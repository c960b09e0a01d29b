// The drawing of the transform manipulator's translate and scale handles and of its boxed labels, in immediate
// mode with a context current; everything is drawn from the state placing and dragging left.
#include <GL/glew.h>

#include "tree_window/3d_display_system/TransformManipulator.h"

#include "oxacommon/OxaSysApp.h"
#include "oxacommon/OxaTextureText.h"
#include "tree_window/TreeViewStatics.h"

namespace
{
// The handles that select each axis for the highlight.
bool SelectsAxis(int nHandle, int nAxis)
{
    using M = CTransformManipulator;
    // A combined handle answers true for each axis it works on: eTranslateXY selects X and Y but
    // not Z, and eScaleXYZ selects all three. The default branch serves axis 2, and any other
    // index would land there too.
    switch (nAxis)
    {
    case 0:
        return nHandle == M::eTranslateX || nHandle == M::eTranslateXY || nHandle == M::eTranslateXZ ||
               nHandle == M::eScaleX || nHandle == M::eScaleXY || nHandle == M::eScaleXZ || nHandle == M::eScaleXYZ;
    case 1:
        return nHandle == M::eTranslateY || nHandle == M::eTranslateXY || nHandle == M::eTranslateYZ ||
               nHandle == M::eScaleY || nHandle == M::eScaleXY || nHandle == M::eScaleYZ || nHandle == M::eScaleXYZ;
    default:
        return nHandle == M::eTranslateZ || nHandle == M::eTranslateYZ || nHandle == M::eTranslateXZ ||
               nHandle == M::eScaleZ || nHandle == M::eScaleYZ || nHandle == M::eScaleXZ || nHandle == M::eScaleXYZ;
    }
}

const OxaVec3& AxisColor(int nAxis)
{
    // Filled on the first call and kept from then on, so a later change to the g_vecViewAxis
    // colours does not reach the handles.
    static const OxaVec3 s_avecColors[3] = {g_vecViewAxisX, g_vecViewAxisY, g_vecViewAxisZ};
    return s_avecColors[nAxis];
}

void Color(const OxaVec3& c, float fAlpha)
{
    glColor4f(c.x, c.y, c.z, fAlpha);
}

// The point at distance fAlong on the axis, displaced by (u, v) across it in the axis's own order of the others.
OxaVec3 OnAxis(int nAxis, float fAlong, float u, float v)
{
    // The order is cyclic (x y z, y z x, z x y), so (along, u, v) is right-handed for each axis
    // and one winding serves all three. OnAxis(1, 5, 1, 2) gives (2, 5, 1). Swapping u and v in a
    // single case would turn that axis's cone inside out.
    switch (nAxis)
    {
    case 0:
        return OxaVec3(fAlong, u, v);
    case 1:
        return OxaVec3(v, fAlong, u);
    default:
        return OxaVec3(u, v, fAlong);
    }
}

void Vertex(const OxaVec3& p)
{
    glVertex3f(p.x, p.y, p.z);
}
} // namespace

bool CTransformManipulator::IsAxisHighlighted(int nAxis) const
{
    // The active handle wins over the hovered one, so the highlight stays put while the pointer
    // passes over other handles. Zero means that no handle is active.
    const int nHandle = m_nActiveHandle != 0 ? m_nActiveHandle : m_nHoverHandle;
    return SelectsAxis(nHandle, nAxis);
}

void CTransformManipulator::DrawHandles(float fAlpha)
{
    const float s = m_fSize;
    const float t = m_fTipLength;
    const float r = m_fTipRadius;
    const float A = m_fManipulatorAlpha;
    static const uint32_t s_auiAxisBits[3] = {c_uiAxisX, c_uiAxisY, c_uiAxisZ};
    bool abPresent[3];
    // An axis missing from the gizmo mode loses its tip, its shaft and each bracket that touches
    // it.
    for (int nAxis = 0; nAxis < 3; ++nAxis)
        abPresent[nAxis] = (m_uiGizmoMode & s_auiAxisBits[nAxis]) != 0;
    const bool bScale = (m_uiGizmoMode & c_uiScale) != 0;

    for (int nAxis = 0; nAxis < 3; ++nAxis)
    {
        if (!abPresent[nAxis])
            continue;
        const OxaVec3 c = IsAxisHighlighted(nAxis) ? g_vecViewHighlight : AxisColor(nAxis);
        const OxaVec3 cDark = c * 0.6f;
        if (bScale)
        {
            // A box from s - t to s, its inner face darker. Each face is wound so that its front faces out of the
            // box (face culling is on).
            const float h = 0.2f * t;
            // With s = 1 and t = 0.2 the centre is at 0.9 and the half length is 0.1, so the box
            // runs from 0.8 to 1.0; h = 0.04 makes it 0.08 thick.
            const float fMiddle = s - 0.5f * t;
            const OxaVec3 vecCentre = OnAxis(nAxis, fMiddle, 0.0f, 0.0f);
            const float afHalf[3] = {0.5f * t, h, h};
            glBegin(GL_QUADS);
            // nDim is the box direction the face is perpendicular to and nSide the end it sits on,
            // which gives six quads of four corners.
            for (int nDim = 0; nDim < 3; ++nDim)
                for (int nSide = -1; nSide <= 1; nSide += 2)
                {
                    // Corners in the face's own (along, u, v) box coordinates, going round the face.
                    static const float s_afRound[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
                    OxaVec3 avecCorners[4];
                    for (int i = 0; i < 4; ++i)
                    {
                        float afBox[3];
                        afBox[nDim] = static_cast<float>(nSide);
                        // The two free coordinates follow nDim cyclically: for nDim = 2 they are 0
                        // and 1. This makes the corner order turn the same way about +nDim for
                        // each face.
                        afBox[(nDim + 1) % 3] = s_afRound[i][0];
                        afBox[(nDim + 2) % 3] = s_afRound[i][1];
                        avecCorners[i] =
                            OnAxis(nAxis, fMiddle + afBox[0] * afHalf[0], afBox[1] * afHalf[1], afBox[2] * afHalf[2]);
                    }
                    const OxaVec3 vecFaceCentre = (avecCorners[0] + avecCorners[2]) * 0.5f;
                    const OxaVec3 vecNormal = Cross(avecCorners[1] - avecCorners[0], avecCorners[2] - avecCorners[0]);
                    // The corner order ignores nSide, so the computed normal points towards +nDim
                    // on both ends. Where nSide is -1 that is into the box, the dot product is
                    // negative and the corners are sent in reverse.
                    const bool bReverse = Dot(vecNormal, vecFaceCentre - vecCentre) < 0.0f;
                    if (nDim == 0 && nSide < 0)
                        Color(cDark, 0.6f * A);
                    else
                        Color(c, A);
                    for (int i = 0; i < 4; ++i)
                        Vertex(avecCorners[bReverse ? 3 - i : i]);
                }
            glEnd();
        }
        else
        {
            // A cone: the mantle from the apex, and the base with the opposite winding.
            glBegin(GL_TRIANGLE_FAN);
            Color(c, A * fAlpha);
            // The apex is the hub of the fan. A fan does not close itself, so the mantle is
            // complete only if m_vecCirclePoints ends on the point it starts with.
            Vertex(OnAxis(nAxis, s, 0.0f, 0.0f));
            for (const OxaVec2& p : m_vecCirclePoints)
                Vertex(OnAxis(nAxis, s - t, r * p.x, r * p.y));
            glEnd();
            glBegin(GL_TRIANGLE_FAN);
            Color(cDark, 0.6f * A);
            Vertex(OnAxis(nAxis, s - t, 0.0f, 0.0f));
            // Exchanging p.x and p.y mirrors the circle and so reverses its direction of travel,
            // which turns the base's front away from the apex.
            for (const OxaVec2& p : m_vecCirclePoints)
                Vertex(OnAxis(nAxis, s - t, r * p.y, r * p.x));
            glEnd();
        }
    }

    for (int nAxis = 0; nAxis < 3; ++nAxis)
    {
        if (!abPresent[nAxis])
            continue;
        const bool bHighlighted = IsAxisHighlighted(nAxis);
        // The width has to be set outside glBegin and glEnd, which is why each shaft has a pair of
        // its own.
        glLineWidth(bHighlighted ? 4.0f : 2.0f);
        Color(bHighlighted ? g_vecViewHighlight : AxisColor(nAxis), A * fAlpha);
        glBegin(GL_LINES);
        // The shaft leaves the centre free and stops where the tip begins: for s = 1 and t = 0.2
        // it runs from 0.175 to 0.8.
        Vertex(OnAxis(nAxis, 0.175f * s, 0.0f, 0.0f));
        Vertex(OnAxis(nAxis, s - t, 0.0f, 0.0f));
        glEnd();
    }

    // The brackets keep the axis colours: they are the plane and corner handles' shapes, not an axis.
    glLineWidth(2.0f);
    // Each bracket leg covers the last quarter of the handle length, from 0.75 s to s.
    const float q = 0.75f * s;
    // Only emits a colour and two vertices, so it must be called between glBegin(GL_LINES) and
    // glEnd. The colour is that of the axis the leg runs along.
    const auto line = [&](int nAxis, const OxaVec3& a, const OxaVec3& b) {
        Color(AxisColor(nAxis), A * fAlpha);
        Vertex(a);
        Vertex(b);
    };
    glBegin(GL_LINES);
    // A plane's bracket needs both of its axes; the two legs meet at the corner (s, s, 0).
    if (abPresent[0] && abPresent[1])
    {
        line(0, {q, s, 0}, {s, s, 0});
        line(1, {s, q, 0}, {s, s, 0});
    }
    if (abPresent[1] && abPresent[2])
    {
        line(1, {0, q, s}, {0, s, s});
        line(2, {0, s, q}, {0, s, s});
    }
    if (abPresent[0] && abPresent[2])
    {
        line(0, {q, 0, s}, {s, 0, s});
        line(2, {s, 0, q}, {s, 0, s});
    }
    // The corner away from all three planes belongs to uniform scaling, so it appears only in
    // scale mode with every axis present.
    if (bScale && abPresent[0] && abPresent[1] && abPresent[2])
    {
        line(0, {q, s, s}, {s, s, s});
        line(1, {s, q, s}, {s, s, s});
        line(2, {s, s, q}, {s, s, s});
    }
    glEnd();
}

// The width of the text as DrawManipulatorLabel shows it, including that method's scale of 2; the
// two factors must change together. Advances adding up to 30 in a font of line height 20, at a
// text height of 10, give 30 * 10 / 20 * 2 = 30.
float ManipulatorLabelWidth(OxaTextureText& text, const std::string& strText)
{
    // Also keeps the division below from a zero line height. The label's box is then only its
    // margins wide.
    if (!g_sTextureTextFont.m_bInitialized || g_sTextureTextFont.m_fLineHeight <= 0.0f)
    {
        if (g_pSysApp != nullptr)
            g_pSysApp->Print("<error> OxaTextureText is not initialized.\n");
        return 0.0f;
    }
    float fAdvance = 0.0f;
    for (const char ch : strText)
        if (static_cast<unsigned char>(ch) > 31)
            fAdvance += g_sTextureTextFont.m_afAdvance[static_cast<unsigned char>(ch)];
    return fAdvance * text.GetHeight() / g_sTextureTextFont.m_fLineHeight * 2.0f;
}

// Centres the box and its text on (x, y) in the units of the current modelview matrix. The matrix
// and the enable flags are restored, but the line width, the colour and the matrix mode are not,
// so a caller must set those again.
void DrawManipulatorLabel(OxaTextureText& text, float x, float y, const std::string& strText)
{
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    const float w = ManipulatorLabelWidth(text, strText);
    const float h = 2.0f * text.GetHeight();
    glTranslatef(x, y, 0.0f);
    // Three units of margin on each side: w = 30 and h = 20 give a box from -18 to 18 by -13 to
    // 13.
    const float fLeft = -w * 0.5f - 3.0f;
    const float fRight = w * 0.5f + 3.0f;
    const float fBottom = -h * 0.5f - 3.0f;
    const float fTop = h * 0.5f + 3.0f;
    glColor4f(1.0f, 1.0f, 1.0f, 0.5f);
    glBegin(GL_QUADS);
    glVertex2f(fLeft, fBottom);
    glVertex2f(fRight, fBottom);
    glVertex2f(fRight, fTop);
    glVertex2f(fLeft, fTop);
    glEnd();
    glDisable(GL_LINE_SMOOTH);
    glLineWidth(1.0f);
    glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
    glBegin(GL_LINE_LOOP);
    glVertex2f(fLeft, fBottom);
    glVertex2f(fRight, fBottom);
    glVertex2f(fRight, fTop);
    glVertex2f(fLeft, fTop);
    glEnd();
    // Popped before the text is drawn, so that text.Draw meets the caller's texture and blend
    // flags and not those of the box.
    glPopAttrib();
    glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
    // w and h already contain the factor 2, so the shift must come before the scale; after it the
    // offset would be doubled.
    glTranslatef(-w * 0.5f, -h * 0.5f, 0.0f);
    glScalef(2.0f, 2.0f, 1.0f);
    text.Draw(strText, 0.0f);
    glPopMatrix();
}

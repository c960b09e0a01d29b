/*
 * Draws round markers from two display lists holding a unit circle, one filled and one as an
 * outline. DrawCutoutMarker builds the lists on demand, then moves and scales the unit shape into
 * place. The list ids are shared by all callers, and 0 means not built.
 */
#include "mesh_tools/CutoutMarker.h"

#include "oxacommon/OxaSysApp.h"

#include <GL/glew.h>

#include <cmath>

namespace
{
    GLuint g_uiDiscList = 0;
    GLuint g_uiRingList = 0;
    constexpr int c_nMarkerSegments = 32;

    void EmitCirclePoints()
    {
        // The last step repeats the first point, which closes the triangle fan.
        for (int i = 0; i <= c_nMarkerSegments; ++i)
        {
            const double dAngle = 2.0 * M_PI * double(i) / double(c_nMarkerSegments);
            glVertex3f(float(std::cos(dAngle)), float(std::sin(dAngle)), 0.0f);
        }
    }

    void BuildMarkerLists()
    {
        if (g_uiDiscList != 0)
            return;
        // glGenLists returns the first of two consecutive ids, or 0 on failure; then nothing is
        // drawn and the next draw tries again.
        g_uiDiscList = glGenLists(2);
        if (g_uiDiscList == 0)
            return;
        g_uiRingList = g_uiDiscList + 1;
        glNewList(g_uiDiscList, GL_COMPILE);
        glBegin(GL_TRIANGLE_FAN);
        glVertex3f(0.0f, 0.0f, 0.0f);
        EmitCirclePoints();
        glEnd();
        glEndList();
        glNewList(g_uiRingList, GL_COMPILE);
        glBegin(GL_LINE_LOOP);
        EmitCirclePoints();
        glEnd();
        glEndList();
    }
}

void DrawCutoutMarker(bool bOutline, float fX, float fY, float fRadius, const float afColor[4])
{
    BuildMarkerLists();
    if (g_uiDiscList == 0)
        return;
    const float fRatio = g_pSysApp ? g_pSysApp->GetDevicePixelRatio(true) : 1.0f;
    glPushMatrix();
    // The lists contain no colour, so the current colour set before each call decides how they
    // look.
    glColor4f(afColor[0], afColor[1], afColor[2], afColor[3]);
    glTranslatef(fX, fY, 0.0f);
    glScalef(fRadius * fRatio, fRadius * fRatio, 1.0f);
    glCallList(g_uiDiscList);
    if (bOutline)
    {
        glEnable(GL_BLEND);
        // glScalef does not affect line width, so the pixel ratio is applied to it separately.
        glLineWidth(1.5f * fRatio);
        glColor4f(0.1f, 0.1f, 0.1f, 0.6f);
        glCallList(g_uiRingList);
    }
    glPopMatrix();
}

void ReleaseCutoutMarkerLists()
{
    if (g_uiDiscList != 0)
        glDeleteLists(g_uiDiscList, 2);
    g_uiDiscList = 0;
    g_uiRingList = 0;
}

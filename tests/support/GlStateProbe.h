#pragma once
// SGlStateProbe: the GL state an overlay draw must put back (enables, program, depth range and function, polygon
// mode, line and point sizes, polygon offset, current colour), taken before and compared after the draw.
#include <GL/glew.h>

#include <array>

struct SGlStateProbe
{
        GLboolean bDepthTest, bStipple, bOffsetLine, bOffsetFill, bScissor, bBlend, bCullFace, bTexture2D, bLighting;
        GLint nProgram;
        std::array<GLfloat, 2> afDepthRange;
        GLint nDepthFunc;
        std::array<GLint, 2> anPolygonMode;
        GLfloat fLineWidth, fPointSize, fOffsetFactor, fOffsetUnits;
        std::array<GLfloat, 4> afColor;

        static SGlStateProbe Take()
        {
            SGlStateProbe s{};
            s.bDepthTest = glIsEnabled(GL_DEPTH_TEST);
            s.bStipple = glIsEnabled(GL_LINE_STIPPLE);
            s.bOffsetLine = glIsEnabled(GL_POLYGON_OFFSET_LINE);
            s.bOffsetFill = glIsEnabled(GL_POLYGON_OFFSET_FILL);
            s.bScissor = glIsEnabled(GL_SCISSOR_TEST);
            s.bBlend = glIsEnabled(GL_BLEND);
            s.bCullFace = glIsEnabled(GL_CULL_FACE);
            s.bTexture2D = glIsEnabled(GL_TEXTURE_2D);
            s.bLighting = glIsEnabled(GL_LIGHTING);
            glGetIntegerv(GL_CURRENT_PROGRAM, &s.nProgram);
            glGetFloatv(GL_DEPTH_RANGE, s.afDepthRange.data());
            glGetIntegerv(GL_DEPTH_FUNC, &s.nDepthFunc);
            glGetIntegerv(GL_POLYGON_MODE, s.anPolygonMode.data());
            glGetFloatv(GL_LINE_WIDTH, &s.fLineWidth);
            glGetFloatv(GL_POINT_SIZE, &s.fPointSize);
            glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &s.fOffsetFactor);
            glGetFloatv(GL_POLYGON_OFFSET_UNITS, &s.fOffsetUnits);
            glGetFloatv(GL_CURRENT_COLOR, s.afColor.data());
            return s;
        }
        bool operator==(const SGlStateProbe& o) const
        {
            return bDepthTest == o.bDepthTest && bStipple == o.bStipple && bOffsetLine == o.bOffsetLine &&
                   bOffsetFill == o.bOffsetFill && bScissor == o.bScissor && bBlend == o.bBlend &&
                   bCullFace == o.bCullFace && bTexture2D == o.bTexture2D && bLighting == o.bLighting &&
                   nProgram == o.nProgram && afDepthRange == o.afDepthRange &&
                   nDepthFunc == o.nDepthFunc && anPolygonMode == o.anPolygonMode && fLineWidth == o.fLineWidth &&
                   fPointSize == o.fPointSize && fOffsetFactor == o.fOffsetFactor && fOffsetUnits == o.fOffsetUnits &&
                   afColor == o.afColor;
        }
};

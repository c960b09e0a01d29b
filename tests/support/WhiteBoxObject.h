#pragma once
// CWhiteBoxObject: a solid, unlit white axis-aligned box between two corners, drawn in the view's pass 0 with
// plain fixed-function state, so that picture tests can tell it from the background by colour alone. A box of
// zero thickness draws a flat wall.
#include <GL/glew.h>

#include "TestDisplayObject.h"
#include "oxacommon/OxaVector.h"

#include <utility>

class CWhiteBoxObject : public CTestDisplayObject
{
    public:
        CWhiteBoxObject(const OxaVec3& vecMin, const OxaVec3& vecMax) : CTestDisplayObject("solid box"), m_vecMin(vecMin), m_vecMax(vecMax) {}

        void Draw(int /*nFlags*/, int nPass, SViewState* /*pViewState*/, bool /*bFlag*/) override
        {
            if (nPass != 0)
                return;
            glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
            glUseProgram(0);
            glDisable(GL_LIGHTING);
            glDisable(GL_TEXTURE_2D);
            glDisable(GL_CULL_FACE);
            glDisable(GL_BLEND);
            glDisable(GL_ALPHA_TEST);
            glColor3f(1.0f, 1.0f, 1.0f);
            const float* afLow = &m_vecMin.x;
            const float* afHigh = &m_vecMax.x;
            // Each face as its fixed axis, its side and the two axes across it.
            glBegin(GL_QUADS);
            for (int nAxis = 0; nAxis < 3; ++nAxis)
                for (const float* afSide : {afLow, afHigh})
                {
                    const int nU = (nAxis + 1) % 3;
                    const int nV = (nAxis + 2) % 3;
                    for (const auto& [bU, bV] : {std::pair{false, false}, std::pair{true, false}, std::pair{true, true},
                                                 std::pair{false, true}})
                    {
                        float afCorner[3];
                        afCorner[nAxis] = afSide[nAxis];
                        afCorner[nU] = (bU ? afHigh : afLow)[nU];
                        afCorner[nV] = (bV ? afHigh : afLow)[nV];
                        glVertex3fv(afCorner);
                    }
                }
            glEnd();
            glPopAttrib();
        }

    private:
        OxaVec3 m_vecMin;
        OxaVec3 m_vecMax;
};

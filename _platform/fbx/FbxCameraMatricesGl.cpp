// The one place where an FBX camera's matrices reach GL.
#include <GL/glew.h>

#include "fbx/FbxCameraMatrices.h"
#include "oxacommon/OxaGlContext.h"

bool LoadFbxCameraMatrices(const SFbxCameraMatrices& sMatrices)
{
    if (!IsGlContextCurrent())
        return false;
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(sMatrices.m_adProjection);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(sMatrices.m_adModelView);
    return true;
}

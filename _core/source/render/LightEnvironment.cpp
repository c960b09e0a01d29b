// The light's environment on the GPU: the prefiltered HDRI texture and the binding of the ambient image with its
// four shader values.
#include <GL/glew.h>

#include "render/Light.h"

#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "render/LightHdri.h"
#include "tables/CoreTables.h"

#include <bit>
#include <climits>

void OxaLight::LoadHDRI()
{
    // Batch work may open models with no OpenGL at all: the image waits for the first InitGraphics.
    if (!g_pSysApp->IsGpuWorkAllowed())
    {
        m_bHdriPending = true;
        return;
    }
    m_bHdriPending = false;
    if (m_uiHdriTexture != 0)
    {
        g_pSysApp->MakeOpenGLCurrent();
        glDeleteTextures(1, &m_uiHdriTexture);
        m_uiHdriTexture = 0;
    }
    const std::string strFile = GetHdriFileName();
    if (strFile.empty())
        return;
    // The largest side is checked against the graphics system's limit below, once its context is current.
    SHdriImage image = LoadHdriImage(strFile, INT_MAX);
    // A preset names its image by its bare name, beside the presets file.
    std::string strRead = strFile;
    if (image.m_vecRgb.empty())
    {
        strRead = g_pSysApp->GetApplicationDir() + "/../app_data/light_presets/" + strFile;
        image = LoadHdriImage(strRead, INT_MAX);
    }
    if (image.m_vecRgb.empty())
        return;
    g_pSysApp->MakeOpenGLCurrent();
    GLint nMaxSide = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &nMaxSide);
    if (nMaxSide > 0 && (image.m_nWidth > nMaxSide || image.m_nHeight > nMaxSide))
    {
        g_pSysApp->Print("<warning>The image %s (%d x %d) is larger than the largest texture (%d) of this graphics "
                         "system.\n",
                         strRead.c_str(), image.m_nWidth, image.m_nHeight, static_cast<int>(nMaxSide));
        return;
    }
    const std::vector<float> vecStack = ComputeHdriStack(image, c_nHdriSize);
    if (vecStack.empty())
        return;
    glGenTextures(1, &m_uiHdriTexture);
    glBindTexture(GL_TEXTURE_2D, m_uiHdriTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB16F, c_nHdriSize, c_nHdriSize * c_nHdriLevels, 0, GL_RGB, GL_FLOAT,
                 vecStack.data());
    glBindTexture(GL_TEXTURE_2D, 0);
}

void OxaLight::BindAmbientImage()
{
    // Read as stored: binding for a draw is no change of the light and must not run its change pass.
    auto stored = [this](ELightProperty eProperty) {
        return m_apProperties[eProperty] != nullptr ? std::bit_cast<float>(m_apProperties[eProperty]->GetValueWord())
                                                    : 0.0f;
    };
    const bool bHdri = m_apProperties[eAmbientType] != nullptr &&
                       m_apProperties[eAmbientType]->GetStoredClampedInt() != 0 && m_uiHdriTexture != 0;
    ShaderBlockFloat(135) = bHdri ? 1.0f : 0.0f;
    ShaderBlockFloat(136) = stored(eAmbientDirectionalTint);
    ShaderBlockFloat(137) = stored(eAmbientSpecularScale);
    ShaderBlockFloat(138) = stored(eAmbientSubsurfaceScale);
    // The constants serve the model's CPU-side work too; the image needs OpenGL.
    if (glActiveTexture == nullptr)
        return;
    unsigned int uiImage = m_uiHdriTexture;
    if (!bHdri)
    {
        // A host without an application folder has no data to load the image from.
        if (!m_bDefaultAmbientTried && !g_pSysApp->GetApplicationDir().empty())
        {
            m_bDefaultAmbientTried = true;
            m_texDefaultAmbient.LoadFromFile(g_pSysApp->GetApplicationDir() + "/../app_data/ambient3color.exr");
        }
        uiImage = m_texDefaultAmbient.GetTextureId();
    }
    glActiveTexture(GL_TEXTURE8);
    glBindTexture(GL_TEXTURE_2D, uiImage);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GLEW_VERSION_1_2 ? GL_CLAMP_TO_EDGE : GL_CLAMP);
    glActiveTexture(GL_TEXTURE0);
}

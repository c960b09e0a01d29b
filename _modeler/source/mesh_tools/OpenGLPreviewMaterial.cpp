// COpenGLPreview's Material mode: the material on the sample mesh of the application data, one tree buffer shared
// by every preview of the process, read from disk and uploaded once.
#include <GL/glew.h>

#include "mesh_tools/OpenGLPreview.h"

#include "assets/Assets.h"
#include "geometry/TexturePackingGl.h"
#include "model/TreeBuffer.h"
#include "model/TreeModel.h"
#include "nodes/core/Skin.h"
#include "oxacommon/OxaSysApp.h"
#include "render/ShaderProgram.h"

#include <GL/glu.h>
#include <QMouseEvent>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
// The one sample-mesh buffer and the program that draws the material on it; made on the GUI thread at the first
// Material paint and given back by ReleaseSharedGLObjects while a context is current (never by a static
// destructor: at process exit no context is left).
CTreeBuffer* g_pSampleMesh = nullptr;
uint32_t g_uiMaterialProgram = 0;
bool g_bMaterialProgramFailed = false;
int g_nSampleMeshReads = 0;

constexpr uint32_t c_uiSampleVertexBytes = 164;

// The material's colour through the views' shared sampling with its adjustments, its opacity as alpha, lit by the
// fixed light from both sides (a leaf card is seen from either).
const char* const c_szMaterialVertexSource = R"(#version 120
attribute vec4 in_vPosition;
attribute vec4 in_vNormal;
attribute vec4 in_vTexCoords;
varying vec2 v_vTexCoords;
varying vec3 v_vNormal;
void main()
{
    v_vTexCoords = in_vTexCoords.xy;
    v_vNormal = in_vNormal.xyz;
    gl_Position = gl_ModelViewProjectionMatrix * vec4(in_vPosition.xyz, 1.0);
}
)";

const char* const c_szMaterialFragmentSource = R"(#version 120
[[MATERIAL_SAMPLING]]
varying vec2 v_vTexCoords;
varying vec3 v_vNormal;
void main()
{
    vec4 vColorOpacity = texture2D(g_samPacked0, v_vTexCoords);
    vec3 vColor = MapColor(0, vColorOpacity.rgb);
    float fOpacity = clamp(MapValue(1, vColorOpacity.a), 0.0, 1.0);
    vec3 vLight = vec3(0.57735, -0.57735, -0.57735);
    float fDiffuse = abs(dot(normalize(v_vNormal), vLight));
    gl_FragColor = vec4(vColor * (0.55 + 0.6 * fDiffuse), fOpacity);
}
)";

// Reads the sample mesh into the skin: the vertex count N, N render vertices, the index count M and M indices.
// Nothing is taken from a file shorter than that or with an index at or past N.
bool ReadSampleMesh(const std::string& strPath, CSkin& skin)
{
    FILE* pFile = std::fopen(strPath.c_str(), "rb");
    if (pFile == nullptr)
        return false;
    std::vector<uint8_t> vecBytes;
    uint8_t auiChunk[65536];
    for (size_t n = 0; (n = std::fread(auiChunk, 1, sizeof(auiChunk), pFile)) > 0;)
        vecBytes.insert(vecBytes.end(), auiChunk, auiChunk + n);
    std::fclose(pFile);
    auto ReadCount = [&](uint64_t uiOffset, uint32_t& uiCount) {
        if (uiOffset + 4 > vecBytes.size())
            return false;
        std::memcpy(&uiCount, vecBytes.data() + uiOffset, 4);
        return true;
    };
    uint32_t uiVertices = 0;
    uint32_t uiIndices = 0;
    const uint64_t uiIndexCountAt =
        4 + static_cast<uint64_t>(c_uiSampleVertexBytes) * (ReadCount(0, uiVertices) ? uiVertices : 0);
    if (uiVertices == 0 || !ReadCount(uiIndexCountAt, uiIndices) || uiIndices < 3 ||
        uiIndexCountAt + 4 + 4ull * uiIndices > vecBytes.size())
        return false;
    std::vector<uint32_t> vecIndices(uiIndices);
    std::memcpy(vecIndices.data(), vecBytes.data() + uiIndexCountAt + 4, 4ull * uiIndices);
    if (std::any_of(vecIndices.begin(), vecIndices.end(), [&](uint32_t i) { return i >= uiVertices; }))
        return false;
    skin.SetVertexCount(uiVertices);
    std::memcpy(static_cast<void*>(skin.m_pVertices), vecBytes.data() + 4,
                static_cast<size_t>(uiVertices) * c_uiSampleVertexBytes);
    skin.SetTriangleIndexCount(uiIndices - uiIndices % 3);
    std::memcpy(skin.m_pIndices, vecIndices.data(), 4ull * (uiIndices - uiIndices % 3));
    return true;
}

// The sample mesh placed for the camera: moved by (0, -0.125, -1), then turned by -27 degrees about X.
void PlaceSampleMesh(CSkin& skin)
{
    for (uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
    {
        OxaVec4& p = skin.m_pVertices[i].in_vPosition;
        const float y = p.y - 0.125f;
        const float z = p.z - 1.0f;
        p.y = 0.8910065f * y + 0.4539905f * z;
        p.z = -0.4539905f * y + 0.8910065f * z;
    }
}

// The shared buffer holding the sample mesh; while it is empty each call reads the file again.
CTreeBuffer* SampleMesh()
{
    if (g_pSampleMesh == nullptr)
        g_pSampleMesh = new CTreeBuffer();
    if (!g_pSampleMesh->m_vecVertices.empty() && !g_pSampleMesh->m_vecIndices.empty())
        return g_pSampleMesh;
    ++g_nSampleMeshReads;
    const std::string strPath = (g_pSysApp != nullptr ? g_pSysApp->GetApplicationDir() : std::string()) +
                                "/../app_data/Asset Bars/material_tex.skd";
    CSkin skin;
    if (!ReadSampleMesh(strPath, skin))
        return g_pSampleMesh;
    PlaceSampleMesh(skin);
    g_pSampleMesh->Clear();
    g_pSampleMesh->AddSkin(skin, 0, false);
    g_pSampleMesh->FinishVBOs();
    // The buffer draws from its own copy: the skin goes, its ranges in the buffer stay.
    return g_pSampleMesh;
}

uint32_t MaterialProgram()
{
    if (g_uiMaterialProgram != 0 || g_bMaterialProgramFailed || glCreateProgram == nullptr)
        return g_uiMaterialProgram;
    const uint32_t uiProgram = TexturePackingGl::LinkProgram(c_szMaterialVertexSource, c_szMaterialFragmentSource);
    GLint nLinked = GL_FALSE;
    if (uiProgram != 0)
    {
        // The tree vertex's attribute locations hold only after a link that follows their binding.
        BindVertexAttributeNames(uiProgram);
        glLinkProgram(uiProgram);
        glGetProgramiv(uiProgram, GL_LINK_STATUS, &nLinked);
    }
    g_bMaterialProgramFailed = nLinked == GL_FALSE;
    if (g_bMaterialProgramFailed)
        glDeleteProgram(uiProgram); // GL ignores the name 0
    else
        g_uiMaterialProgram = uiProgram;
    return g_uiMaterialProgram;
}
} // namespace

void COpenGLPreview::ReleaseSharedGLObjects()
{
    delete g_pSampleMesh;
    g_pSampleMesh = nullptr;
    if (g_uiMaterialProgram != 0)
        glDeleteProgram(g_uiMaterialProgram);
    g_uiMaterialProgram = 0;
    g_bMaterialProgramFailed = false;
}

int COpenGLPreview::GetSampleMeshReadCount()
{
    return g_nSampleMeshReads;
}

bool COpenGLPreview::HasSampleMesh()
{
    return g_pSampleMesh != nullptr && !g_pSampleMesh->m_vecIndices.empty();
}

void COpenGLPreview::SetDefaultMaterialView(float afView[9])
{
    afView[0] = -1.5707964f;
    afView[1] = -1.7278761f;
}

void COpenGLPreview::TurnMaterialView(float dx, float dy)
{
    m_afView[0] -= 0.01f * dx;
    m_afView[1] = std::clamp(m_afView[1] + 0.01f * dy, -2.3561945f, -0.31415927f);
}

void COpenGLPreview::DrawMaterial()
{
    const auto* pMaterial = static_cast<const CAssets::SMaterial*>(m_pData);
    SetSquareViewport();
    const float a = m_afView[0];
    const float b = m_afView[1];
    const float afEye[3] = {2.15f * std::cos(a) * std::sin(b), 2.15f * std::sin(a) * std::sin(b), 2.15f * std::cos(b)};
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, 1.0, 0.001, 10.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(afEye[0], afEye[1], afEye[2], 0, 0, 0, 0, 0, 1);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);

    CTreeModel* pModel = g_pSysApp != nullptr ? g_pSysApp->GetActiveTreeModel(true) : nullptr;
    if (pModel != nullptr && pMaterial != nullptr)
    {
        CTreeBuffer* pMesh = SampleMesh();
        const uint32_t uiProgram = MaterialProgram();
        if (!pMesh->m_vecIndices.empty() && uiProgram != 0)
        {
            pModel->GetAssets().BindMaterial(pMaterial->ID);
            // Either side of the card shows, whatever the material's own two-sided setting.
            glDisable(GL_CULL_FACE);
            glUseProgram(uiProgram);
            TexturePackingGl::SetMaterialUniforms(uiProgram, *pMaterial, true);
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);
            glBlendEquation(GL_FUNC_ADD);
            pMesh->Draw(false);
            glUseProgram(0);
            glDisable(GL_BLEND);
            for (int nUnit = c_nPackedTextureCount - 1; nUnit >= 0; --nUnit)
            {
                glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(nUnit));
                glBindTexture(GL_TEXTURE_2D, 0);
            }
        }
    }
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

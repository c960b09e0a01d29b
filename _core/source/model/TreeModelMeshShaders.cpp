// Shader set-up for drawing meshes that are not tree geometry (force meshes) and for the texture and mesh
// previews, with the model's mesh programs and the shared constant block.
#include <GL/glew.h>

#include "model/TreeModel.h"
#include "render/ShaderProgram.h"
#include "tables/CoreTables.h"

#include <cmath>

namespace
{
// Registers of the block written here: the first transform, the object matrix, the normal matrix, the colour.
constexpr int c_nMeshShaderTransformFloat = 0;
constexpr int c_nMeshShaderObjectFloat = 32;
constexpr int c_nMeshShaderNormalFloat = 48;
constexpr int c_nMeshShaderColorRegister = 35;

// X x Y on stored rows: row i of the product is the sum over k of X[i][k] times row k of Y.
OxaMatrix4 MeshShaderMultiply(const OxaMatrix4& x, const OxaMatrix4& y)
{
    OxaMatrix4 product;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
        {
            float fSum = 0.0f;
            for (int k = 0; k < 4; ++k)
                fSum += x.m[i * 4 + k] * y.m[k * 4 + j];
            product.m[i * 4 + j] = fSum;
        }
    return product;
}

void MeshShaderWriteMatrix(int nFirstFloat, const OxaMatrix4& matrix)
{
    for (int i = 0; i < 16; ++i)
        ShaderBlockFloat(nFirstFloat + i) = matrix.m[i];
}

// The current fixed-function projection and model-view.
void MeshShaderReadMatrices(OxaMatrix4& matProjection, OxaMatrix4& matModelView)
{
    glGetFloatv(GL_PROJECTION_MATRIX, matProjection.m);
    glGetFloatv(GL_MODELVIEW_MATRIX, matModelView.m);
}
} // namespace

void CTreeModel::OrthonormalizeRows3(OxaMatrix4& matrix)
{
    float* r[3] = {&matrix.m[0], &matrix.m[4], &matrix.m[8]};
    auto dot = [](const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
    auto normalize = [&](float* a) {
        const float fLength = std::sqrt(dot(a, a));
        for (int k = 0; k < 3; ++k)
            a[k] = fLength == 0.0f ? 0.0f : a[k] / fLength;
    };
    auto subtractProjection = [&](float* a, const float* b) {
        const float fDot = dot(a, b);
        for (int k = 0; k < 3; ++k)
            a[k] -= fDot * b[k];
    };
    normalize(r[0]);
    subtractProjection(r[1], r[0]);
    normalize(r[1]);
    subtractProjection(r[2], r[0]);
    subtractProjection(r[2], r[1]);
    normalize(r[2]);
}

void CTreeModel::SetupMeshShader(int nMaterialId, const OxaMatrix4& matObject, int nHasColour, const float* pafColor)
{
    m_cAssets.BindMaterial(nMaterialId);
    const float afWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const float* pafUsed = nHasColour != 0 && pafColor != nullptr ? pafColor : afWhite;
    glColor4fv(pafUsed);
    g_aShaderConstantBlock[c_nMeshShaderColorRegister] = OxaVec4(pafUsed[0], pafUsed[1], pafUsed[2], pafUsed[3]);

    OxaMatrix4 matProjection;
    OxaMatrix4 matModelView;
    MeshShaderReadMatrices(matProjection, matModelView);
    MeshShaderWriteMatrix(c_nMeshShaderTransformFloat, m_bAxisConversion
                                                           ? MeshShaderMultiply(matObject, m_matAxisConversion)
                                                           : MeshShaderMultiply(matModelView, matProjection));
    MeshShaderWriteMatrix(c_nMeshShaderObjectFloat, matObject);

    OxaMatrix4 matInverse = matObject;
    matInverse.Invert();
    OxaMatrix4 matNormal = MeshShaderMultiply(matInverse, matModelView);
    OrthonormalizeRows3(matNormal);
    matNormal.Invert();
    MeshShaderWriteMatrix(c_nMeshShaderNormalFloat, matNormal);

    BindShaderProgram(m_aMeshPrograms[nHasColour != 0 ? 1 : 0]);
}

void CTreeModel::UsePreviewShader()
{
    // Without the program (shaders not loaded) the block keeps what the caller wrote.
    if (m_aMeshPrograms[3].m_uiProgram == 0)
        return;
    OxaMatrix4 matProjection;
    OxaMatrix4 matModelView;
    MeshShaderReadMatrices(matProjection, matModelView);
    MeshShaderWriteMatrix(c_nMeshShaderTransformFloat, MeshShaderMultiply(matModelView, matProjection));
    MeshShaderWriteMatrix(c_nMeshShaderObjectFloat, OxaMatrix4());
    BindShaderProgram(m_aMeshPrograms[3]);
}

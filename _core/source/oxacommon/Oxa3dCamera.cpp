#include <GL/glew.h>
#include <GL/glu.h>

#include "oxacommon/Oxa3dCamera.h"

#include <cmath>

class Oxa3dCameraDef
{
    public:
        explicit Oxa3dCameraDef(Oxa3dCamera* pOwner) : m_pOwner(pOwner) {}
        virtual ~Oxa3dCameraDef() = default;

        Oxa3dCamera* m_pOwner;
        int m_nProjectionMode = Oxa3dCamera::eProjectionPerspective;
};

Oxa3dCamera::Oxa3dCamera() : m_pCameraDef(new Oxa3dCameraDef(this)) {}

Oxa3dCamera::~Oxa3dCamera()
{
    delete m_pCameraDef;
}

OxaVec4 Oxa3dCamera::GetDrawColor() const
{
    return IsSelected() ? OxaVec4(1.0f, 1.0f, 0.0f, 1.0f) : OxaVec4(0.9f, 0.8f, 1.0f, 1.0f);
}

void Oxa3dCamera::ApplyDrawColor()
{
    const OxaVec4 vecColor = GetDrawColor();
    glColor4f(vecColor.x, vecColor.y, vecColor.z, vecColor.w);
}

int Oxa3dCamera::GetProjectionMode()
{
    return m_pCameraDef->m_nProjectionMode;
}

void Oxa3dCamera::SetProjectionMode(int nMode)
{
    m_pCameraDef->m_nProjectionMode = nMode;
}

void Oxa3dCamera::FillViewRecord(SViewportCamera* pViewport, float fFieldOfView)
{
    const OxaMatrix4 matCamera = GetWorldMatrix();
    pViewport->m_matCamera = matCamera;
    pViewport->m_matView = matCamera;
    pViewport->m_matView.Invert();
    pViewport->m_fFieldOfView = fFieldOfView;
    pViewport->m_bSetUp = true;
}

float WorldPerPixelAt(const SViewportCamera& view, const OxaVec3& P)
{
    const GLint anViewport[4] = {view.m_nViewportX, view.m_nViewportY, view.m_nViewportWidth, view.m_nViewportHeight};
    const OxaVec3 Q = P + view.m_vecCameraRight;
    GLdouble ax = 0.0, ay = 0.0, az = 0.0, bx = 0.0, by = 0.0, bz = 0.0;
    const bool bProjected =
        gluProject(P.x, P.y, P.z, view.m_adModelView, view.m_adProjection, anViewport, &ax, &ay, &az) == GL_TRUE &&
        gluProject(Q.x, Q.y, Q.z, view.m_adModelView, view.m_adProjection, anViewport, &bx, &by, &bz) == GL_TRUE;
    const double dPixels = std::hypot(bx - ax, by - ay);
    return bProjected && dPixels != 0.0 ? static_cast<float>(1.0 / dPixels) : view.m_fWorldPerPixel;
}

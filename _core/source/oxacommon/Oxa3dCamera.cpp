#include <GL/glew.h>

#include "oxacommon/Oxa3dCamera.h"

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

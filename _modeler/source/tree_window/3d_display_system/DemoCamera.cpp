#include "tree_window/3d_display_system/DemoCamera.h"

#include "oxacommon/RandomTable.h"

#include <algorithm>
#include <cmath>

CDemoCamera::CDemoCamera()
{
    SetName("Demo camera");
    CreateTransformProperties(true, true);
}

SGuid CDemoCamera::GetClassGuid() const
{
    // The perspective camera's identifier: both are cameras to the model file.
    return SGuid::FromHalves(0x407A9231176F12DEull, 0x9C9BCA86A46BCDAEull);
}

void CDemoCamera::DrawShot(float fTime, const OxaBox& box)
{
    unsigned uiCursor = m_nRandomIndex;
    auto r = [&uiCursor]() { return RandomTableDraw(uiCursor); };
    const OxaVec3 vecCentre = (box.m_vecMin + box.m_vecMax) * 0.5f;
    const OxaVec3 vecSize = box.m_vecMax - box.m_vecMin;
    const float L = std::max({std::fabs(vecSize.x), std::fabs(vecSize.y), std::fabs(vecSize.z)});

    m_fLastTime = fTime;
    const float fAngle = r() * 6.2831855f;
    const float fRadius = (r() - 0.5f + 1.35f) * L;
    const float fHeight = box.m_vecMin.z + r() * (box.m_vecMax.z - box.m_vecMin.z);
    m_vecEyeBase = OxaVec3(vecCentre.x + fRadius * std::cos(fAngle), vecCentre.y + fRadius * std::sin(fAngle), fHeight);
    const float q = 0.05f * L;
    const float fDriftX = r();
    const float fDriftY = r();
    const float fDriftZ = r();
    m_vecEyeDrift = OxaVec3(2.0f * q * fDriftX - q, 2.0f * q * fDriftY - q, 2.0f * q * fDriftZ - q);
    auto cube = [](float f) { return f * f * f; };
    const float fFrequencyX = r();
    const float fFrequencyY = r();
    const float fFrequencyZ = r();
    m_vecEyeFrequency =
        OxaVec3(cube(0.4f * fFrequencyX - 0.2f), cube(0.4f * fFrequencyY - 0.2f), cube(0.1f * fFrequencyZ - 0.05f));
    m_fEyeAmplitude = 0.1f * L + r() * (0.25f * L - 0.1f * L);
    const float fTargetX = r();
    const float fTargetY = r();
    const float fTargetZ = r();
    m_vecTargetBase = OxaVec3(vecCentre.x - 0.05f * vecSize.x + fTargetX * 0.1f * vecSize.x,
                              vecCentre.y - 0.05f * vecSize.y + fTargetY * 0.1f * vecSize.y,
                              vecCentre.z - 0.05f * vecSize.z + fTargetZ * 0.075f * vecSize.z - 0.1f * vecSize.z);
    const float fTargetDriftX = r();
    const float fTargetDriftY = r();
    const float fTargetDriftZ = r();
    m_vecTargetDrift = OxaVec3(0.02f * L * fTargetDriftX - 0.01f * L, 0.02f * L * fTargetDriftY - 0.01f * L,
                               0.005f * L * fTargetDriftZ - 0.0025f * L);
    const float fTargetFrequencyX = r();
    const float fTargetFrequencyY = r();
    const float fTargetFrequencyZ = r();
    m_vecTargetFrequency =
        OxaVec3(0.1f * fTargetFrequencyX - 0.05f, 0.1f * fTargetFrequencyY - 0.05f, 0.1f * fTargetFrequencyZ - 0.05f);
    m_fTargetAmplitude = r() * 0.05f * L;
    r(); // the twenty-first value does not change the shot's length
    m_nRandomIndex = uiCursor;
    m_fNextShotTime = fTime + 4.0f;
}

bool CDemoCamera::Animate(float fTime, OxaBox box)
{
    box.m_vecMin.z = std::max(box.m_vecMin.z, 0.0f);
    // An empty box (or one under the ground) has no centre and no height: its shot would not be finite.
    if (!box.IsValid())
        return true;
    if (fTime > m_fNextShotTime)
        DrawShot(fTime, box);

    const float dt = fTime - m_fLastTime;
    m_vecEyeBase += m_vecEyeDrift * dt;
    const float A = m_fEyeAmplitude;
    m_vecEye =
        m_vecEyeBase + OxaVec3(A * std::cos(m_vecEyeFrequency.x * fTime), A * std::sin(m_vecEyeFrequency.y * fTime),
                               0.5f * A * std::sin(m_vecEyeFrequency.z * fTime));
    m_vecTargetBase += m_vecTargetDrift * dt;
    const float B = m_fTargetAmplitude;
    m_vecTarget = m_vecTargetBase + OxaVec3(B * std::cos(m_vecTargetFrequency.x * fTime),
                                            B * std::sin(m_vecTargetFrequency.y * fTime),
                                            0.5f * B * std::sin(m_vecTargetFrequency.z * fTime));
    m_fLastTime = fTime;

    const OxaVec3 vecUp(0.0f, 0.0f, 1.0f);
    if (Cross(m_vecTarget - m_vecEye, vecUp) == OxaVec3())
        return true; // no viewing frame: the camera stays as it was
    OxaMatrix4 mat;
    mat.LookAt(m_vecEye, m_vecTarget, vecUp);
    mat.Invert();
    SetMatrix(mat);
    SetWorldMatrix(mat);
    return true;
}

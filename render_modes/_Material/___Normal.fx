// Material normal as a normal map stores it: a surface facing out is (0.5, 0.5, 1).
vec4 RenderMode(SRenderModeInput sInput)
{
    return vec4(sInput.m_vNormal, 1.0);
}

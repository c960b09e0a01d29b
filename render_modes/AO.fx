// Ambient occlusion: how open the surface is to the sky, as grey.
vec4 RenderMode(SRenderModeInput sInput)
{
    return vec4(vec3(sInput.m_fAmbientOcclusion), 1.0);
}

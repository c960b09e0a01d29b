// Material opacity as grey: white is opaque.
vec4 RenderMode(SRenderModeInput sInput)
{
    return vec4(vec3(sInput.m_fOpacity), 1.0);
}

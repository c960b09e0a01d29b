// Subsurface amount as grey: how much light passes through the surface.
vec4 RenderMode(SRenderModeInput sInput)
{
    return vec4(vec3(sInput.m_fSubsurfaceAmount), 1.0);
}

// Subsurface colour: the colour light takes on when it passes through the surface.
vec4 RenderMode(SRenderModeInput sInput)
{
    return vec4(sInput.m_vSubsurfaceColor, 1.0);
}

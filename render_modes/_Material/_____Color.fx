// Material colour: the base colour of the surface, unlit.
vec4 RenderMode(SRenderModeInput sInput)
{
    return vec4(sInput.m_vColor, 1.0);
}

// Material gloss as grey: white is mirror-like.
vec4 RenderMode(SRenderModeInput sInput)
{
    return vec4(vec3(sInput.m_fGloss), 1.0);
}

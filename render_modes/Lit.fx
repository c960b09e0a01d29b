// Lit: the surface's textured colour under the scene light and the sky, horizon and ground ambient.
vec4 RenderMode(SRenderModeInput sInput)
{
    vec3 vLight = AmbientLight(sInput.m_vSurfaceNormal) + DirectLight(sInput.m_vSurfaceNormal) * ShadowLight();
    return vec4(sInput.m_vColor * vLight, sInput.m_fOpacity);
}

// Standard fragment shader; the render-mode file supplies RenderMode.
#include "variables.h"
#include "math.h"

uniform sampler2D g_samColorOpacity;
uniform sampler2DShadow g_samShadow;

// How much of the scene light reaches the point: 0 in the tree's shadow, 1 in the light or without depth shadows.
float ShadowLight()
{
    if (DEPTH_SHADOWS_ON < 0.5 || v_vShadowPosition.w <= 0.0)
        return 1.0;
    vec3 vMap = v_vShadowPosition.xyz / v_vShadowPosition.w * 0.5 + 0.5;
    if (any(lessThan(vMap, vec3(0.0))) || any(greaterThan(vMap, vec3(1.0))))
        return 1.0;
    vMap.z -= SHADOW_BIAS * 0.01;
    return shadow2D(g_samShadow, vMap).r;
}

struct SRenderModeInput
{
    vec3 m_vColor;
    float m_fOpacity;
    // The normal as a normal map stores it (each component mapped from [-1, 1] to [0, 1]).
    vec3 m_vNormal;
    // The unit normal that lights the side facing the viewer, world space.
    vec3 m_vSurfaceNormal;
    float m_fGloss;
    vec3 m_vSubsurfaceColor;
    float m_fSubsurfaceAmount;
    float m_fAmbientOcclusion;
};

[[RENDER_MODE]]

void main()
{
#if defined(SHADER_DEPTH)
    // Picking: the generator pass writes the buffer's identifier, the node pass each vertex's node index.
    gl_FragColor = NODE_PICK_WEIGHT > 0.5 ? v_vPickIndex : PICK_COLOR;
#elif defined(SHADER_GROUND)
    // Texture coordinate x runs from 1 at the centre of the disc to 0 at its rim.
    // The tree's shadow from the light darkens it further by the ground shadow weight.
    float fDisc = GROUND_SHADOW_OPACITY * clamp(v_vTexCoords.x, 0.0, 1.0);
    float fShadow = GROUND_SHADOW_WEIGHT * (1.0 - ShadowLight());
    gl_FragColor = vec4(GROUND_SHADOW_COLOR, 1.0 - (1.0 - fDisc) * (1.0 - fShadow));
#elif defined(SHADER_ENVIRONMENT)
    gl_FragColor = vec4(AMBIENT_SKY_COLOR, 1.0);
#elif defined(SHADER_SOLID) && defined(MESH_GEOM)
    gl_FragColor = MATERIAL_COLOR;
#elif defined(SHADER_SOLID)
    gl_FragColor = SOLID_COLOR;
#elif defined(SHADER_TEXTURE_PREVIEW)
    gl_FragColor = texture2D(g_samColorOpacity, v_vTexCoords.xy);
#else
    SRenderModeInput sInput;
    vec4 vTexel = texture2D(g_samColorOpacity, v_vTexCoords.xy);
    vec3 vNormal = length(v_vNormal) > 1e-6 ? normalize(v_vNormal) : vec3(0.0, 0.0, 1.0);
    sInput.m_vColor = vTexel.rgb * MATERIAL_COLOR.rgb;
#ifndef MESH_GEOM
    // While vertex colours are painted the tree shows them, lit as the render mode lights its colour.
    sInput.m_vColor = mix(sInput.m_vColor, v_vColor.rgb, VERTEX_COLOR_WEIGHT);
#endif
    sInput.m_fOpacity = vTexel.a * MATERIAL_COLOR.a;
    sInput.m_vNormal = vNormal * 0.5 + 0.5;
    // A two-sided surface (a leaf, a card, a frond) seen from behind is lit as its own side: the back face turns
    // its normal towards the viewer while the scene light flips backside normals (its default); with the flip
    // off both sides take the front's normal. A one-sided surface shows its front only.
    bool bTurned = !gl_FrontFacing && MATERIAL_TWO_SIDED > 0.5 && FLIP_BACKSIDE_NORMALS > 0.5;
    sInput.m_vSurfaceNormal = bTurned ? -vNormal : vNormal;
    sInput.m_fGloss = 0.0;
    sInput.m_vSubsurfaceColor = vec3(0.0);
    sInput.m_fSubsurfaceAmount = 0.0;
    sInput.m_fAmbientOcclusion = 1.0;
    gl_FragColor = RenderMode(sInput);
#endif
}

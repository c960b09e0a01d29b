// Standard fragment shader; the render-mode file supplies RenderMode.
#include "variables.h"
#include "math.h"

uniform sampler2D g_samColorOpacity;

struct SRenderModeInput
{
    vec3 m_vColor;
    float m_fOpacity;
    // The normal as a normal map stores it (each component mapped from [-1, 1] to [0, 1]).
    vec3 m_vNormal;
    // The unit normal of the side facing the viewer, world space.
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
    gl_FragColor = vec4(GROUND_SHADOW_COLOR, GROUND_SHADOW_OPACITY * clamp(v_vTexCoords.x, 0.0, 1.0));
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
    sInput.m_fOpacity = vTexel.a * MATERIAL_COLOR.a;
    sInput.m_vNormal = vNormal * 0.5 + 0.5;
    sInput.m_vSurfaceNormal = gl_FrontFacing ? vNormal : -vNormal;
    sInput.m_fGloss = 0.0;
    sInput.m_vSubsurfaceColor = vec3(0.0);
    sInput.m_fSubsurfaceAmount = 0.0;
    sInput.m_fAmbientOcclusion = 1.0;
    gl_FragColor = RenderMode(sInput);
#endif
}

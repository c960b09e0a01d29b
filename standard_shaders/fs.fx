// Standard fragment shader; the render-mode file supplies RenderMode.
#include "variables.h"
#include "math.h"

uniform sampler2D g_samColorOpacity;

struct SRenderModeInput
{
    vec3 m_vColor;
    float m_fOpacity;
    vec3 m_vNormal;
    float m_fGloss;
    vec3 m_vSubsurfaceColor;
    float m_fSubsurfaceAmount;
    float m_fAmbientOcclusion;
};

[[RENDER_MODE]]

void main()
{
#if defined(SHADER_DEPTH)
    // Picking: the generator pass writes the buffer's identifier (floats 442-445 of the block, after the two
    // view values), the node pass each vertex's node index.
    gl_FragColor = CB[112].x > 0.5 ? v_vPickIndex : vec4(CB[110].zw, CB[111].xy);
#elif defined(SHADER_SOLID) || defined(SHADER_GROUND) || defined(SHADER_ENVIRONMENT)
    gl_FragColor = CB[35];
#elif defined(SHADER_TEXTURE_PREVIEW)
    gl_FragColor = texture2D(g_samColorOpacity, v_vTexCoords);
#else
    SRenderModeInput sInput;
    vec4 vTexel = texture2D(g_samColorOpacity, v_vTexCoords);
    sInput.m_vColor = vTexel.rgb * v_vColor.rgb;
    sInput.m_fOpacity = vTexel.a;
    sInput.m_vNormal = normalize(v_vNormal) * 0.5 + 0.5;
    sInput.m_fGloss = 0.0;
    sInput.m_vSubsurfaceColor = vec3(0.0);
    sInput.m_fSubsurfaceAmount = 0.0;
    sInput.m_fAmbientOcclusion = 1.0;
    gl_FragColor = RenderMode(sInput);
#endif
}

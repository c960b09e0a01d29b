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

#ifdef SHADER_ENVIRONMENT
// The background behind the scene (floats of the block as the display system writes them): 416 is 1 for a solid
// colour, 426-428 the linear clear colour, 174 the panorama's turn, 175-176 the picture's scale (x below 0 for a
// spherical panorama), 183 and 187 its gain and brightness. Without a picture the blank texture (alpha 0) is bound
// and the ambient sky, horizon and ground colours (floats 110-120) show by direction.
#define BACKGROUND_SOLID CB[104].x
#define BACKGROUND_COLOR vec3(CB[106].zw, CB[107].x)
#define BACKGROUND_TURN CB[43].z
#define BACKGROUND_SCALE vec2(CB[43].w, CB[44].x)
#define BACKGROUND_GAIN CB[45].w
#define BACKGROUND_BRIGHTNESS CB[46].w

vec3 LinearToDisplay(vec3 c)
{
    c = max(c, vec3(0.0));
    // Linear pictures take the background as linear colour too.
    if (LINEAR_OUTPUT > 0.5)
        return c;
    return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), c));
}

vec3 EnvironmentColor()
{
    if (BACKGROUND_SOLID > 0.5)
        return LinearToDisplay(BACKGROUND_COLOR);
    vec3 vDirection = length(v_vNormal) > 1e-6 ? normalize(v_vNormal) : vec3(0.0, 1.0, 0.0);
    vec2 vScale = BACKGROUND_SCALE;
    vec2 vUv;
    bool bInside = true;
    if (vScale.x < 0.0)
    {
        float fLongitude = atan(vDirection.x, vDirection.y) / 6.2831855 + 0.5;
        vUv = vec2(fLongitude * vScale.x + BACKGROUND_TURN, asin(clamp(vDirection.z, -1.0, 1.0)) / 3.1415927 + 0.5);
    }
    else
    {
        vec2 vScreen = v_vColor.w != 0.0 ? v_vColor.xy / v_vColor.w * 0.5 + 0.5 : vec2(0.5);
        vUv = (vScreen - 0.5) * vScale + 0.5;
        bInside = all(greaterThanEqual(vUv, vec2(0.0))) && all(lessThanEqual(vUv, vec2(1.0)));
    }
    vec4 vTexel = texture2D(g_samColorOpacity, vUv);
    if (vTexel.a > 0.5)
        return LinearToDisplay(bInside ? vTexel.rgb * BACKGROUND_GAIN + BACKGROUND_BRIGHTNESS : BACKGROUND_COLOR);
    float z = vDirection.z;
    vec3 vAmbient = z >= 0.0 ? mix(AMBIENT_HORIZON_COLOR, AMBIENT_SKY_COLOR, smoothstep(0.0, 0.5, z))
                             : mix(AMBIENT_HORIZON_COLOR, AMBIENT_GROUND_COLOR, smoothstep(0.0, 0.5, -z));
    return LinearToDisplay(vAmbient);
}
#endif

// Float n of the block "CB".
float BlockFloat(int n)
{
    int nRegister = n / 4;
    int nComponent = n - 4 * nRegister;
    vec4 v = CB[nRegister];
    return nComponent == 0 ? v.x : (nComponent == 1 ? v.y : (nComponent == 2 ? v.z : v.w));
}

[[MAP_ADJUSTMENT]]

// A map's colour adjustment: the 16 floats from nFirst as SMaterialMap::GetAdjustmentMatrix lays them out. The
// identity matrix gives the texel back within a float's rounding, far below one 8-bit step, so a map without
// adjustments draws as its texture.
vec3 AdjustMapColor(int nFirst, vec3 v)
{
    mat4 m;
    for (int i = 0; i < 16; ++i)
        m[i / 4][i - 4 * (i / 4)] = BlockFloat(nFirst + i);
    // Conversion to linear colour (bit 3) applies to baked textures only.
    return AdjustMapMatrix(m, v, false);
}

// A packed texel through the adjustments of its colour part (floats nFirst to nFirst + 15) and of its alpha part
// (the next 16 floats).
vec4 AdjustPackedTexel(int nFirst, vec4 vTexel)
{
    return vec4(AdjustMapColor(nFirst, vTexel.rgb), AdjustMapColor(nFirst + 16, vec3(vTexel.a)).r);
}

#ifdef SHADER_TEXTURE_PREVIEW
// The texture previews (asset panes, map editor, cut-out editor, unwrap preview) write into the block: floats
// 140-142 a colour multiplier, 178-193 the colour and 194-209 the alpha adjustment of the texture (each as
// SMaterialMap::GetAdjustmentMatrix lays it out; identity leaves the texel as it is) and 407-410 the texture
// rectangle (u from, u to, v from, v to; 0, 1, 0, 1 for the whole texture). Attribute 4 is the texture
// coordinate, attribute 5 a colour added to the result with an alpha that scales it.
vec4 PreviewColor()
{
    vec2 vUv = vec2(mix(BlockFloat(407), BlockFloat(408), v_vTexCoords.x),
                    mix(BlockFloat(409), BlockFloat(410), v_vTexCoords.y));
    vec4 vAdjusted = AdjustPackedTexel(178, texture2D(g_samColorOpacity, vUv));
    vec3 vColor = vAdjusted.rgb;
    float fAlpha = vAdjusted.a;
    // A matrix asking to show the alpha part turns the adjusted alpha into an opaque grey.
    if (BlockFloat(178 + 8) > 0.5 || BlockFloat(194 + 8) > 0.5)
    {
        vColor = vec3(fAlpha);
        fAlpha = 1.0;
    }
    vec3 vMultiplier = vec3(BlockFloat(140), BlockFloat(141), BlockFloat(142));
    return vec4(vColor * vMultiplier + v_vColor.rgb, fAlpha * v_vColor.a);
}
#endif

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
    gl_FragColor = vec4(EnvironmentColor(), 1.0);
#elif defined(SHADER_SOLID) && defined(MESH_GEOM)
    gl_FragColor = MATERIAL_COLOR;
#elif defined(SHADER_SOLID)
    gl_FragColor = SOLID_COLOR;
#elif defined(SHADER_TEXTURE_PREVIEW)
    gl_FragColor = PreviewColor();
#else
    SRenderModeInput sInput;
    // The colour and opacity texture (packed texture 0) through its two maps' adjustments, which the bound material
    // wrote to floats 178-209.
    vec4 vTexel = AdjustPackedTexel(178, texture2D(g_samColorOpacity, v_vTexCoords.xy));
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

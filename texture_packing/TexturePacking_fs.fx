// Texture packing: the material's maps at one texel become STexturePackingInput; the packing function of the
// description's shader (spliced in at the marker) fills the sixteen outputs, and the slot being drawn is
// written. The packing shaders are written in the shading language of the game engines; the macros below give
// its names their GLSL meaning.
#define float2 vec2
#define float3 vec3
#define float4 vec4
#define half float
#define half2 vec2
#define half3 vec3
#define half4 vec4
#define saturate(x) clamp((x), 0.0, 1.0)
#define lerp mix
#define frac fract

// Texture t packs the colour of map c_aanPackedTextureChannels[t][0] in rgb and map [t][1] in alpha; the
// program puts the material samplers, uniforms and MapColor, MapValue, MapNormal at this marker.
[[MATERIAL_SAMPLING]]

// The slot drawn: 0 to 15.
uniform float g_fSlot;

varying vec2 v_vTexCoords;

struct STexturePackingInput
{
    float3 m_vColor;
    float m_fOpacity;
    float3 m_vNormal;
    float m_fGloss;
    float3 m_vSpecularColor;
    float m_fMetallic;
    float3 m_vSubsurfaceColor;
    float m_fSubsurfaceAmount;
    float m_fAmbientOcclusion;
    float m_fHeight;
    float3 m_vCustom;
    float3 m_vCustom2;
    float m_fNoise;
};

struct STexturePackingOutput
{
    float4 m_vTexture0;
    float4 m_vTexture1;
    float4 m_vTexture2;
    float4 m_vTexture3;
    float4 m_vTexture4;
    float4 m_vTexture5;
    float4 m_vTexture6;
    float4 m_vTexture7;
    float4 m_vTexture8;
    float4 m_vTexture9;
    float4 m_vTexture10;
    float4 m_vTexture11;
    float4 m_vTexture12;
    float4 m_vTexture13;
    float4 m_vTexture14;
    float4 m_vTexture15;
};

float Luminance(float3 vColor)
{
    return dot(vColor, float3(0.2126, 0.7152, 0.0722));
}

float3 LinearTosRgb(float3 vLinear)
{
    float3 vLow = vLinear * 12.92;
    float3 vHigh = 1.055 * pow(max(vLinear, float3(0.0)), float3(1.0 / 2.4)) - 0.055;
    return mix(vHigh, vLow, vec3(lessThanEqual(vLinear, float3(0.0031308))));
}

[[TEXTURE_PACKING]]

float4 PackedSlot(STexturePackingOutput sOutput)
{
    if (g_fSlot < 0.5)
        return sOutput.m_vTexture0;
    if (g_fSlot < 1.5)
        return sOutput.m_vTexture1;
    if (g_fSlot < 2.5)
        return sOutput.m_vTexture2;
    if (g_fSlot < 3.5)
        return sOutput.m_vTexture3;
    if (g_fSlot < 4.5)
        return sOutput.m_vTexture4;
    if (g_fSlot < 5.5)
        return sOutput.m_vTexture5;
    if (g_fSlot < 6.5)
        return sOutput.m_vTexture6;
    if (g_fSlot < 7.5)
        return sOutput.m_vTexture7;
    if (g_fSlot < 8.5)
        return sOutput.m_vTexture8;
    if (g_fSlot < 9.5)
        return sOutput.m_vTexture9;
    if (g_fSlot < 10.5)
        return sOutput.m_vTexture10;
    if (g_fSlot < 11.5)
        return sOutput.m_vTexture11;
    if (g_fSlot < 12.5)
        return sOutput.m_vTexture12;
    if (g_fSlot < 13.5)
        return sOutput.m_vTexture13;
    if (g_fSlot < 14.5)
        return sOutput.m_vTexture14;
    return sOutput.m_vTexture15;
}


void main()
{
    float4 v0 = texture2D(g_samPacked0, v_vTexCoords);
    float4 v1 = texture2D(g_samPacked1, v_vTexCoords);
    float4 v2 = texture2D(g_samPacked2, v_vTexCoords);
    float4 v3 = texture2D(g_samPacked3, v_vTexCoords);
    float4 v4 = texture2D(g_samPacked4, v_vTexCoords);
    float4 v5 = texture2D(g_samPacked5, v_vTexCoords);
    STexturePackingInput sInput;
    sInput.m_vColor = MapColor(0, v0.rgb);
    sInput.m_fOpacity = MapValue(1, v0.a);
    sInput.m_vNormal = MapNormal(v1.rgb);
    sInput.m_fGloss = MapValue(3, v1.a);
    sInput.m_vSpecularColor = MapColor(4, v2.rgb);
    sInput.m_fMetallic = MapValue(5, v2.a);
    sInput.m_vSubsurfaceColor = MapColor(6, v3.rgb);
    sInput.m_fSubsurfaceAmount = MapValue(7, v3.a);
    sInput.m_vCustom = MapColor(10, v4.rgb);
    sInput.m_fAmbientOcclusion = MapValue(8, v4.a);
    sInput.m_vCustom2 = MapColor(11, v5.rgb);
    sInput.m_fHeight = MapValue(9, v5.a);
    // A fixed noise per texel: the same material packs to the same bytes every time.
    sInput.m_fNoise = fract(sin(dot(gl_FragCoord.xy, vec2(12.9898, 78.233))) * 43758.5453);
    STexturePackingOutput sOutput;
    sOutput.m_vTexture0 = float4(0.0);
    sOutput.m_vTexture1 = float4(0.0);
    sOutput.m_vTexture2 = float4(0.0);
    sOutput.m_vTexture3 = float4(0.0);
    sOutput.m_vTexture4 = float4(0.0);
    sOutput.m_vTexture5 = float4(0.0);
    sOutput.m_vTexture6 = float4(0.0);
    sOutput.m_vTexture7 = float4(0.0);
    sOutput.m_vTexture8 = float4(0.0);
    sOutput.m_vTexture9 = float4(0.0);
    sOutput.m_vTexture10 = float4(0.0);
    sOutput.m_vTexture11 = float4(0.0);
    sOutput.m_vTexture12 = float4(0.0);
    sOutput.m_vTexture13 = float4(0.0);
    sOutput.m_vTexture14 = float4(0.0);
    sOutput.m_vTexture15 = float4(0.0);
    TexturePacking(sInput, sOutput);
    gl_FragColor = PackedSlot(sOutput);
}

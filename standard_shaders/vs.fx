// Standard vertex shader of every render-mode program.
#include "variables.h"
#include "math.h"

attribute vec4 in_vPosition;
attribute vec4 in_vNormal;
attribute vec4 in_vTexCoords;
attribute vec4 in_vBranchWindAlpha;
attribute vec4 in_vBranchWindBeta;
attribute vec4 in_vBranchWindGamma;
attribute vec4 in_vAnchor;
attribute vec4 in_vPickIndex;
attribute vec4 in_vColor;
#ifdef SHADER_TEXTURE_PREVIEW
// The previews' per-vertex colour (attribute 5).
attribute vec4 in_vLodData;
#endif
#ifdef SHADER_VTF_CHECK
uniform sampler2D g_samNoiseKernel;
#endif

// The wind family of the model's wind shader mode: 0 none, 1 legacy, 2 games, 3 visual effects, 4 Lumberyard.
// Programs built without the mode defines (previews, tools) move nothing.
#ifdef GV_WIND_SHADER_MODE_OFF
#if GV_WIND_SHADER_MODE_SDK
#define GV_WIND_FAMILY 2
#elif GV_WIND_SHADER_MODE_VFX
#define GV_WIND_FAMILY 3
#elif GV_WIND_SHADER_MODE_LUMBERYARD
#define GV_WIND_FAMILY 4
#elif GV_WIND_SHADER_MODE_LEGACY_CUSTOM || GV_WIND_SHADER_MODE_LEGACY_BEST || GV_WIND_SHADER_MODE_LEGACY_BETTER
#define GV_WIND_FAMILY 1
#elif GV_WIND_SHADER_MODE_LEGACY_FAST || GV_WIND_SHADER_MODE_LEGACY_FASTEST || GV_WIND_SHADER_MODE_LEGACY_PALM
#define GV_WIND_FAMILY 1
#endif
#endif
#ifndef GV_WIND_FAMILY
#define GV_WIND_FAMILY 0
#endif
// Only the tree's own geometry moves in the wind; asset meshes, the ground and the environment stay.
#if defined(TREE_GEOM_BRANCH) || defined(TREE_GEOM_FROND) || defined(TREE_GEOM_ZONE)
#define GV_WIND_TREE
#endif
#if defined(TREE_GEOM_LEAF1) || defined(TREE_GEOM_LEAF2) || defined(TREE_GEOM_FACINGLEAF1) || defined(TREE_GEOM_FACINGLEAF2)
#define GV_WIND_TREE
#define GV_WIND_LEAF
#endif
#if defined(TREE_GEOM_LEAF2) || defined(TREE_GEOM_FACINGLEAF2)
#define GV_WIND_LEAF_GROUP 1
#else
#define GV_WIND_LEAF_GROUP 0
#endif

#if GV_WIND_FAMILY > 0 && defined(GV_WIND_TREE)
// The wind deformation of the tree: the twin of DeformTreeWindPoint (geometry/TreeWindDeformation.h), which
// moves the exported wind frames. The steps carry the same names in both; a change to one is a change to both.
// Its input: the stepped wind block's outputs, which the model publishes into floats 578 to 661 of the block,
// and the vertex's sixteen wind words (the wind attributes, the wind-extra values in z and w of the texture
// coordinates and w of the anchor).
#if GV_WIND_FAMILY <= 2
#define GV_WIND_LEVELS 2
#else
#define GV_WIND_LEVELS 4
#endif
const float c_fWindPi = 3.1415927;
const float c_fWindTwoPi = 6.28318531;
const float c_fWindPackedTwoPi = 6.2831855;
const float c_fTreeWindMaxTurn = 0.35;
const float c_fTreeWindMaxRipple = 0.25;

// Float n of the published outputs (output vector k is floats 4k to 4k + 3).
float WindOutput(int n)
{
    int nFloat = 578 + n;
    int nRegister = nFloat / 4;
    int nComponent = nFloat - 4 * nRegister;
    vec4 v = CB[nRegister];
    return nComponent == 0 ? v.x : (nComponent == 1 ? v.y : (nComponent == 2 ? v.z : v.w));
}

vec4 WindOutputVector(int k)
{
    return vec4(WindOutput(4 * k), WindOutput(4 * k + 1), WindOutput(4 * k + 2), WindOutput(4 * k + 3));
}

float WindSumXyz(vec4 v)
{
    return v.x + v.y + v.z;
}

// A NaN fails the comparison too.
bool WindIsFinite(float f)
{
    return abs(f) <= 3.4028235e38;
}

bool WindIsFiniteVec(vec3 v)
{
    return WindIsFinite(v.x) && WindIsFinite(v.y) && WindIsFinite(v.z);
}

float WindTrunc(float f)
{
    return f < 0.0 ? -floor(-f) : floor(f);
}

// DecodePackedWindVector: tenths of the length in the integer part, azimuth and elevation in the fraction.
vec3 WindDecodePackedVector(float fPacked)
{
    float fFraction = fPacked - floor(fPacked);
    float fAzimuth = fFraction * c_fWindPackedTwoPi - c_fWindPi;
    float fElevation = fract(fFraction * 100.0) * c_fWindPackedTwoPi - c_fWindPi;
    vec3 vec = vec3(cos(fAzimuth) * cos(fElevation), sin(fAzimuth) * cos(fElevation), sin(fElevation));
    float fLength = length(vec);
    if (fLength != 0.0)
        vec = vec / fLength;
    return vec * (WindTrunc(fPacked) / 10.0);
}

// GetTreeWindMotion: what the deformation reads of the block's outputs.
struct SWindMotion
{
    vec3 Direction;
    float Strength;
    vec4 Bend;
    vec4 Oscillation;
    vec4 Phase;
    vec4 LevelScale;
    vec2 RippleAmplitude;
    vec2 RipplePhase;
};

SWindMotion GetTreeWindMotion()
{
    SWindMotion m;
    m.Bend = vec4(0.0);
    m.Oscillation = vec4(0.0);
    m.Phase = vec4(0.0);
    m.LevelScale = vec4(1.0);
    m.RippleAmplitude = vec2(0.0);
    m.RipplePhase = vec2(0.0);
    vec4 v0 = WindOutputVector(0);
    m.Direction = v0.xyz;
    m.Strength = v0.w;
#if GV_WIND_FAMILY == 1
    // Each level bends by its branch distance and swings by as much again at its oscillation's phase.
    for (int b = 0; b < 2; ++b)
    {
        vec4 vLevel = WindOutputVector(4 + 2 * b);
        m.Bend[b] = vLevel.y;
        m.Oscillation[b] = vLevel.y;
        m.Phase[b] = vLevel.x;
    }
    for (int g = 0; g < 2; ++g)
    {
        vec4 vGroup = WindOutputVector(8 + 3 * g);
        m.RippleAmplitude[g] = vGroup.y;
        m.RipplePhase[g] = vGroup.x;
    }
#elif GV_WIND_FAMILY == 2
    // The travelling offsets of the groups are their phases.
    vec4 v6 = WindOutputVector(6);
    vec4 v8 = WindOutputVector(8);
    m.Bend.xy = vec2(v6.x, v8.x);
    m.Oscillation.xy = vec2(v6.y, v8.y);
    m.Phase.xy = vec2(WindSumXyz(WindOutputVector(5)), WindSumXyz(WindOutputVector(7)));
    m.RippleAmplitude = vec2(WindOutput(40));
    m.RipplePhase = vec2(WindSumXyz(WindOutputVector(9)));
#elif GV_WIND_FAMILY == 3
    vec4 v2 = WindOutputVector(2);
    for (int k = 0; k < 4; ++k)
    {
        vec4 vLevel = WindOutputVector(6 + 2 * k);
        m.Bend[k] = vLevel.x;
        m.Oscillation[k] = vLevel.y;
        m.Phase[k] = WindSumXyz(WindOutputVector(5 + 2 * k));
        m.LevelScale[k] = v2[k] > 0.0 ? v2[k] : 1.0;
    }
    for (int g = 0; g < 2; ++g)
    {
        m.RippleAmplitude[g] = WindOutputVector(17 + 3 * g).y;
        m.RipplePhase[g] = WindSumXyz(WindOutputVector(16 + 3 * g));
    }
#elif GV_WIND_FAMILY == 4
    float fPhase = WindOutput(4) * WindOutput(8); // time times the detail frequency
    float fHeight = WindOutput(9) > 0.0 ? 1.0 / WindOutput(9) : 1.0;
    m.Bend = vec4(WindOutput(5));
    m.Oscillation = vec4(WindOutput(6));
    m.Phase = vec4(fPhase);
    m.LevelScale = vec4(fHeight);
    m.RippleAmplitude = vec2(WindOutput(7));
    m.RipplePhase = vec2(fPhase);
#endif
    // A strength that is no number is a wind at rest.
    if (!WindIsFinite(m.Strength))
        m.Strength = 0.0;
    return m;
}

// TurnAbout: turns p about the anchor, about the unit axis, by the angle (Rodrigues).
vec3 WindTurnAbout(vec3 p, vec3 vecAnchor, vec3 k, float fAngle)
{
    vec3 v = p - vecAnchor;
    float c = cos(fAngle);
    float s = sin(fAngle);
    float fDot = k.x * v.x + k.y * v.y + k.z * v.z;
    vec3 vecCross = vec3(k.y * v.z - k.z * v.y, k.z * v.x - k.x * v.z, k.x * v.y - k.y * v.x);
    return vecAnchor + v * c + vecCross * s + k * (fDot * (1.0 - c));
}

// DeformTreeWindPoint: the wind-moved position of a point at rest.
vec3 DeformTreeWindPoint(SWindMotion m, vec3 vecRest, float afWords[15], vec3 vecNormal, vec3 vecLeafAnchor)
{
    if (m.Strength == 0.0 || !WindIsFiniteVec(vecRest))
        return vecRest;
    float s = m.Strength;
    vec3 p = vecRest;

    // Step 3 first: leaves ripple along their normal before the levels turn them.
#ifdef GV_WIND_LEAF
    {
        int g = GV_WIND_LEAF_GROUP;
        float fWave = sin(c_fWindTwoPi * m.RipplePhase[g] + vecLeafAnchor.x + vecLeafAnchor.y);
        float fRipple = s * m.RippleAmplitude[g] * fWave * afWords[12];
        if (fRipple != 0.0 && WindIsFinite(fRipple))
        {
            float fReach = length(vecRest - vecLeafAnchor);
            vec3 vecMoved = p + vecNormal * (clamp(fRipple, -c_fTreeWindMaxRipple, c_fTreeWindMaxRipple) * fReach);
            if (WindIsFiniteVec(vecMoved))
                p = vecMoved;
        }
    }
#endif

    // The turning axis: horizontal, across the wind; a wind straight up or down turns nothing.
    float d0 = m.Direction.x;
    float d1 = m.Direction.y;
    float fAcross = sqrt(d0 * d0 + d1 * d1);
    if (!(fAcross > 1e-6))
        return p;
    vec3 k = vec3(-d1 / fAcross, d0 / fAcross, 0.0);

    // Step 1 (DecodeWindLevels): the branch levels the words pack, anchors and weights.
    vec3 avecAnchors[4];
    float afWeights[4];
    for (int l = 0; l < 4; ++l)
    {
        avecAnchors[l] = vec3(0.0);
        afWeights[l] = 0.0;
    }
#if GV_WIND_FAMILY == 1
    // The weight counts thousandths in its whole part; the fraction is the branch's rotation.
    afWeights[0] = WindTrunc(afWords[0]) * 0.001;
    afWeights[1] = WindTrunc(afWords[2]) * 0.001;
#elif GV_WIND_FAMILY == 2
    afWeights[0] = afWords[3];
    afWeights[1] = afWords[7];
#else
    for (int l = 0; l < 4; ++l)
    {
        avecAnchors[l] = WindDecodePackedVector(afWords[3 * l]);
        afWeights[l] = afWords[3 * l + 2];
    }
#endif
    for (int l = 0; l < GV_WIND_LEVELS; ++l)
    {
        float fScale = m.LevelScale[l];
        float fWeight = fScale > 0.0 ? afWeights[l] / fScale : afWeights[l];
        afWeights[l] = WindIsFinite(fWeight) ? clamp(fWeight, 0.0, 1.0) : 0.0;
    }

    // Step 2: the deepest level turns first, then each level above it turns the result.
    for (int nLevel = GV_WIND_LEVELS - 1; nLevel >= 0; --nLevel)
    {
        float W = afWeights[nLevel];
        if (W == 0.0)
            continue;
        vec3 A = avecAnchors[nLevel];
        float fSwing = sin(c_fWindTwoPi * m.Phase[nLevel] + A.x + A.y);
        float fAngle = s * W * (m.Bend[nLevel] + m.Oscillation[nLevel] * fSwing);
        if (fAngle == 0.0 || !WindIsFinite(fAngle) || !WindIsFiniteVec(A))
            continue;
        vec3 vecTurned = WindTurnAbout(p, A, k, clamp(fAngle, -c_fTreeWindMaxTurn, c_fTreeWindMaxTurn));
        if (WindIsFiniteVec(vecTurned))
            p = vecTurned;
    }
    return p;
}

vec3 TreeWindPosition(vec3 vecRest)
{
    float afWords[15];
    for (int i = 0; i < 4; ++i)
    {
        afWords[i] = in_vBranchWindAlpha[i];
        afWords[4 + i] = in_vBranchWindBeta[i];
        afWords[8 + i] = in_vBranchWindGamma[i];
    }
    afWords[12] = in_vTexCoords.z;
    afWords[13] = in_vTexCoords.w;
    afWords[14] = in_vAnchor.w;
    return DeformTreeWindPoint(GetTreeWindMotion(), vecRest, afWords, in_vNormal.xyz, in_vAnchor.xyz);
}
#endif

#if defined(TREE_GEOM_FACINGLEAF1) || defined(TREE_GEOM_FACINGLEAF2)
// The facing rotation of floats 64-79 takes its yaw from atan2(d.y, -d.x), angles measured with the y axis
// mirrored; mirrored in y before and after, it turns a card's +z toward the viewer, its +x to the view's right
// and its +y up (CLeafNode's overlay turns the vertex frames the same way).
vec3 FacingTurn(vec3 vecOffset)
{
    vec3 v = TransformByRegisters(vec4(vecOffset.x, -vecOffset.y, vecOffset.z, 0.0), 16).xyz;
    return vec3(v.x, -v.y, v.z);
}
#endif

void main()
{
    vec4 vPosition = vec4(in_vPosition.xyz, 1.0);
#if defined(TREE_GEOM_FACINGLEAF1) || defined(TREE_GEOM_FACINGLEAF2)
    // Flat cards lie in their own plane around the anchor; the camera-facing rotation stands them up toward
    // the viewer (or toward the light in the shadow pass) before the wind moves them.
    if (FACING_CARDS > 0.5)
        vPosition.xyz = in_vAnchor.xyz + FacingTurn(vPosition.xyz - in_vAnchor.xyz);
#endif
#if GV_WIND_FAMILY > 0 && defined(GV_WIND_TREE)
    vPosition.xyz = TreeWindPosition(vPosition.xyz);
#endif
#ifdef SHADER_VTF_CHECK
    // Probes whether the driver samples textures in the vertex stage (the rolling wind needs it).
    vPosition += texture2DLod(g_samNoiseKernel, vec2(0.5, 0.5), 0.0) * 0.0;
#endif
    gl_Position = TransformByRegisters(vPosition, 0);
    // A photo sample sees the scene from a point of the aperture: the plane at the focus distance stays put.
    if (PHOTO_FOCUS_DISTANCE > 0.0 && any(notEqual(CB[3].xyz, vec3(0.0))))
        gl_Position.xy += PHOTO_APERTURE * PHOTO_MAX_BLUR * (gl_Position.w - PHOTO_FOCUS_DISTANCE);
#ifdef MESH_GEOM
    // Asset meshes are drawn in their own frame; tree geometry lies in the world already.
    v_vNormal = TransformByRegisters(vec4(in_vNormal.xyz, 0.0), 8).xyz;
#ifdef SHADER_GROUND
    // The ground disc is given in world coordinates.
    v_vShadowPosition = TransformByRegisters(vPosition, 12);
#else
    v_vShadowPosition = TransformByRegisters(TransformByRegisters(vPosition, 8), 12);
#endif
#else
    v_vNormal = in_vNormal.xyz;
    v_vShadowPosition = TransformByRegisters(vPosition, 12);
#endif
    v_vTexCoords = in_vTexCoords;
    v_vColor = in_vColor;
#ifdef SHADER_TEXTURE_PREVIEW
    v_vColor = in_vLodData;
#endif
    v_vPickIndex = in_vPickIndex;
#ifdef SHADER_ENVIRONMENT
    // The background's direction from the centre of its cube and its place on the screen.
    v_vNormal = vPosition.xyz;
    v_vColor = gl_Position;
#endif
}

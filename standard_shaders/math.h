// Small helpers shared by the standard shaders and the render modes.
vec4 TransformByRegisters(vec4 vPoint, int nFirst)
{
    return vPoint * mat4(CB[nFirst], CB[nFirst + 1], CB[nFirst + 2], CB[nFirst + 3]);
}

float Luminance(vec3 vColor)
{
    return dot(vColor, vec3(0.2126, 0.7152, 0.0722));
}

// The sky, horizon and ground ambient for a unit normal (z up), scaled by the ambient intensity.
vec3 AmbientLight(vec3 vNormal)
{
    float fUp = clamp(vNormal.z, -1.0, 1.0);
    vec3 vAmbient = fUp >= 0.0 ? mix(AMBIENT_HORIZON_COLOR, AMBIENT_SKY_COLOR, fUp)
                               : mix(AMBIENT_HORIZON_COLOR, AMBIENT_GROUND_COLOR, -fUp);
    return vAmbient * AMBIENT_INTENSITY;
}

// The scene light on a unit normal; none while no light direction is set.
vec3 DirectLight(vec3 vNormal)
{
    vec3 vDirection = LIGHT_DIRECTION;
    float fLength = length(vDirection);
    if (fLength < 1e-6)
        return vec3(0.0);
    return LIGHT_COLOR * max(dot(vNormal, -vDirection / fLength), 0.0);
}

// Small helpers shared by the standard shaders.
vec4 TransformByRegisters(vec4 vPoint, int nFirst)
{
    return vPoint * mat4(CB[nFirst], CB[nFirst + 1], CB[nFirst + 2], CB[nFirst + 3]);
}

float Luminance(vec3 vColor)
{
    return dot(vColor, vec3(0.2126, 0.7152, 0.0722));
}

// Standard vertex shader of every render-mode program.
#include "variables.h"
#include "math.h"

attribute vec4 in_vPosition;
attribute vec3 in_vNormal;
attribute vec4 in_vTexCoords;
attribute vec4 in_vPickIndex;
attribute vec4 in_vColor;
#ifdef SHADER_VTF_CHECK
uniform sampler2D g_samNoiseKernel;
#endif

void main()
{
#ifdef SHADER_VTF_CHECK
    // Probes whether the driver samples textures in the vertex stage (the rolling wind needs it).
    vec4 vProbe = texture2DLod(g_samNoiseKernel, vec2(0.5, 0.5), 0.0);
    gl_Position = TransformByRegisters(vec4(in_vPosition.xyz, 1.0), 0) + vProbe * 0.0;
#else
    gl_Position = TransformByRegisters(vec4(in_vPosition.xyz, 1.0), 0);
#endif
    v_vNormal = in_vNormal;
    v_vTexCoords = in_vTexCoords.xy;
    v_vColor = in_vColor;
    v_vPickIndex = in_vPickIndex;
}

// Standard vertex shader of every render-mode program.
#include "variables.h"
#include "math.h"

attribute vec4 in_vPosition;
attribute vec4 in_vNormal;
attribute vec4 in_vTexCoords;
attribute vec4 in_vPickIndex;
attribute vec4 in_vColor;
#ifdef SHADER_VTF_CHECK
uniform sampler2D g_samNoiseKernel;
#endif

void main()
{
    vec4 vPosition = vec4(in_vPosition.xyz, 1.0);
#ifdef SHADER_VTF_CHECK
    // Probes whether the driver samples textures in the vertex stage (the rolling wind needs it).
    vPosition += texture2DLod(g_samNoiseKernel, vec2(0.5, 0.5), 0.0) * 0.0;
#endif
    gl_Position = TransformByRegisters(vPosition, 0);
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
    v_vPickIndex = in_vPickIndex;
}

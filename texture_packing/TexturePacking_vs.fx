// Texture packing: one quad over the whole target; the texture coordinates run over the material's textures.
varying vec2 v_vTexCoords;

void main()
{
    v_vTexCoords = gl_MultiTexCoord0.xy;
    gl_Position = gl_Vertex;
}

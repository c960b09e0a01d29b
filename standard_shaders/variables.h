// The constant block and the values passed from the vertex to the fragment stage.
// Registers: 0-3 object to clip transform, 8-11 object matrix, 12-15 normal matrix (each uploaded transposed),
// 35 the material colour, 110.zw-111.xy the pick colour, 112.x the node-identifier pick weight.
uniform vec4 CB[170];

varying vec3 v_vNormal;
varying vec2 v_vTexCoords;
varying vec4 v_vColor;
varying vec4 v_vPickIndex;

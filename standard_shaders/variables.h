// The constant block and the values passed from the vertex to the fragment stage.
// The block "CB" holds 170 vectors; float n of the block is component n % 4 of CB[n / 4]. What the standard
// shaders and the render modes read of it:
//   floats 0-15     object to clip transform (uploaded transposed)
//   floats 32-47    the mesh's object matrix, for the normals of asset meshes (uploaded transposed)
//   floats 48-63    shadow matrix: world to the light's clip space of the depth map (uploaded transposed)
//   floats 106-108  direction the scene light travels, world space
//   floats 110-112  ambient sky colour, linear RGB
//   floats 114-116  ambient horizon colour, linear RGB
//   floats 118-120  ambient ground colour, linear RGB
//   float  122      ambient intensity
//   floats 123-125  scene light colour, linear RGB
//   float  139      1 when the material is two-sided
//   floats 140-143  material colour, linear RGB, and opacity
//   floats 374-377  shadow bias, 1 / depth-map size, 1 while the depth map renders, 1 while depth shadows are on
//   float  397      ground shadow weight: how dark the tree's shadow makes the ground disc
//   floats 386-389  colour of the solid passes (selection and hover outlines), RGBA
//   float  415      1 while a picture is rendered as linear colour (floating-point images, the photo samples):
//                   the render modes then write linear colour without their tone mapping or display encoding
//   float  416      the photo's second output flag, reserved: the shaders ignore it (the background binding
//                   uses this float for its own switch while it draws)
//   floats 420-425  the photo sample: focus distance (above 0 only while a photo sample is drawn), focus range
//                   factor, maximum-blur factor, aperture offset x and y, light-jitter angle. While the focus
//                   distance is above 0 the vertex shader shears clip space after the wind deformation:
//                   clip xy += aperture offset x maximum-blur factor x (view depth - focus distance), the view
//                   depth being the clip w of a perspective view; points at the focus distance keep their pixel
//                   and the rest spread with their distance from it. An orthographic view is not sheared.
//   float  418      1 while the scene light's "Rendering:Flip backside normals" is on
//   floats 442-445  pick colour of the generator pick pass
//   float  468      1 while a buffer of flat cards draws (the facing-leaf programs): the vertex shader turns each
//                   card about its anchor by the camera-facing rotation of floats 64-79 (rows 0-2, row-major)
//   float  472      1 while the node pick pass writes each vertex's pick index instead of the pick colour
//   float  473      1 while the view shows the tree's vertex colours in place of its material colour (the
//                   freehand paint tool on vertex colours), 0 otherwise
//   floats 474-475  the two unwrap-rendering switches of the unwrap preview (the conversion map export turns
//                   both on for its bake, the second off after it)
//   floats 578-661  the stepped wind block's outputs of the active wind type, for the tree's wind (vs.fx)
uniform vec4 CB[170];

#define LINEAR_OUTPUT CB[103].w
#define PHOTO_FOCUS_DISTANCE CB[105].x
#define PHOTO_MAX_BLUR CB[105].z
#define PHOTO_APERTURE vec2(CB[105].w, CB[106].x)

#define LIGHT_DIRECTION vec3(CB[26].zw, CB[27].x)
#define AMBIENT_SKY_COLOR vec3(CB[27].zw, CB[28].x)
#define AMBIENT_HORIZON_COLOR vec3(CB[28].zw, CB[29].x)
#define AMBIENT_GROUND_COLOR vec3(CB[29].zw, CB[30].x)
#define AMBIENT_INTENSITY CB[30].z
#define LIGHT_COLOR vec3(CB[30].w, CB[31].xy)
#define MATERIAL_TWO_SIDED CB[34].w
#define MATERIAL_COLOR CB[35]
#define FLIP_BACKSIDE_NORMALS CB[104].z
#define SOLID_COLOR vec4(CB[96].zw, CB[97].xy)
#define PICK_COLOR vec4(CB[110].zw, CB[111].xy)
#define NODE_PICK_WEIGHT CB[118].x
#define VERTEX_COLOR_WEIGHT CB[118].y
#define SHADOW_BIAS CB[93].z
#define DEPTH_SHADOWS_ON CB[94].y
#define GROUND_SHADOW_WEIGHT CB[99].y
#define FACING_CARDS CB[117].x

// The ground disc under the tree: a dark shadow, most opaque at the centre.
#define GROUND_SHADOW_COLOR vec3(0.0, 0.0, 0.0)
#define GROUND_SHADOW_OPACITY 0.6

varying vec3 v_vNormal;
varying vec4 v_vTexCoords;
varying vec4 v_vColor;
varying vec4 v_vPickIndex;
// The surface point in the light's clip space, for the depth-shadow look-up.
varying vec4 v_vShadowPosition;

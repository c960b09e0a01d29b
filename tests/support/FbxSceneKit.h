#pragma once
// Scenes built with the calls the exporters make, shared by the writer's tests and the reader's.
class FbxManager;
class FbxNode;
class FbxScene;

// The textured cube of the exporters' calls: 8 control points, 24 corner vertices, 6 quads on "Bark" (its texture
// "Bark_Color" on the diffuse colour); normals "normal", UVs "uv0", colours "color" by polygon vertex with index
// arrays on layer 0, the UVs "blend_ao" on layer 1, materials by polygon. Put under the scene's root.
FbxNode* BuildFbxTexturedCube(FbxManager* pManager, FbxScene* pScene, const char* szName = "Cube", double dHalf = 1.0);
// As the exporters build a skeleton: a "Root" node, under it a chain of two limb bones "Bone_1_Start" and
// "Bone_2_Start", and a strip "Strip" of two quads skinned to the two bones (points 0 and 1 to the first, the
// others to the second), with a bind pose.
void BuildFbxSkinnedStrip(FbxManager* pManager, FbxScene* pScene);

# Blender part of make_fixtures.py: builds the fixture scenes, exports them as binary FBX and prints one JSON line
# ("GV_JSON {...}") of what Blender reports about each: world positions, shape-key positions, weights, frames.
# Run by make_fixtures.py as: blender -b --factory-startup --python blender_scenes.py -- <output folder>
import bpy, bmesh, json, math, os, sys
from mathutils import Matrix, Vector

out = sys.argv[sys.argv.index("--") + 1]
report = {}


def fresh():
    bpy.ops.wm.read_factory_settings(use_empty=True)
    bpy.context.scene.render.fps = 30
    bpy.context.scene.frame_start = 1
    bpy.context.scene.frame_end = 11


def mesh_object(name, verts, faces, material=None, parent=None, location=(0, 0, 0), rotation=(0, 0, 0)):
    me = bpy.data.meshes.new(name)
    me.from_pydata(verts, [], faces)
    me.update()
    ob = bpy.data.objects.new(name, me)
    bpy.context.scene.collection.objects.link(ob)
    if material:
        mat = bpy.data.materials.get(material) or bpy.data.materials.new(material)
        me.materials.append(mat)
    ob.location = location
    ob.rotation_euler = [math.radians(a) for a in rotation]
    if parent:
        ob.parent = parent
    return ob


def world_points(ob, evaluated=False):
    bpy.context.view_layer.update()
    if evaluated:
        dg = bpy.context.evaluated_depsgraph_get()
        eob = ob.evaluated_get(dg)
        me = eob.to_mesh()
        pts = [list(eob.matrix_world @ v.co) for v in me.vertices]
        eob.to_mesh_clear()
        return pts
    return [list(ob.matrix_world @ v.co) for v in ob.data.vertices]


def describe(ob):
    d = {"type": ob.type, "parent": ob.parent.name if ob.parent else "", "children": sorted(c.name for c in ob.children)}
    if ob.type == 'MESH':
        d.update(points=len(ob.data.vertices), polygons=len(ob.data.polygons),
                 corners=sum(len(p.vertices) for p in ob.data.polygons),
                 materials=[m.name for m in ob.data.materials if m], world=world_points(ob))
    return d


def export(name, **options):
    path = os.path.join(out, name)
    # Units: one Blender unit is written as one file unit with UnitScaleFactor 100 (metres), so positions in the
    # file equal Blender's and the unit factor is only recorded.
    bpy.ops.export_scene.fbx(filepath=path, apply_scale_options='FBX_SCALE_UNITS', use_custom_props=False, **options)
    return path


# Scene: a trunk, a leaf on it and a childless leaf instance, on the materials "Bark" and "Leaf".
def build_scene():
    fresh()
    box = [(x, y, z) for z in (0.0, 3.0) for y in (-0.2, 0.3) for x in (-0.25, 0.25)]
    trunk = mesh_object("Trunk", box, [(0, 1, 3, 2), (4, 6, 7, 5), (0, 4, 5, 1), (2, 3, 7, 6), (0, 2, 6, 4), (1, 5, 7, 3)],
                        "Bark", location=(0.5, -1.0, 0.25), rotation=(0, 0, 30))
    mesh_object("Leaf", [(0, 0, 0), (0.6, 0, 0.1), (0.7, 0.3, 0.2), (0.1, 0.35, 0.05), (0.3, 0.5, 0.3)],
                [(0, 1, 2, 3), (3, 2, 4)], "Leaf", parent=trunk, location=(0.25, 0.1, 2.0), rotation=(20, -10, 45))
    mesh_object("LeafInstance_3", [(0, 0, 0), (0.2, 0, 0), (0.1, 0.3, 0)], [(0, 1, 2)], "Bark", parent=trunk,
                location=(-0.25, 0.2, 2.5), rotation=(0, 35, 0))


build_scene()
scene = {ob.name: describe(ob) for ob in bpy.data.objects}
report["scene_yup.fbx"] = {"objects": scene}
export("scene_yup.fbx")  # Blender's default: Y up, forward -Z
report["scene_zup.fbx"] = {"objects": scene}
export("scene_zup.fbx", axis_up='Z', axis_forward='Y')

# A strip of three rows skinned to two bones; the upper bone posed, so the deformed positions differ from the rest.
fresh()
arm_data = bpy.data.armatures.new("Rig")
rig = bpy.data.objects.new("Rig", arm_data)
bpy.context.scene.collection.objects.link(rig)
bpy.context.view_layer.objects.active = rig
bpy.ops.object.mode_set(mode='EDIT')
lower = arm_data.edit_bones.new("Bone_Lower")
lower.head, lower.tail = (0, 0, 0), (0, 0, 1)
upper = arm_data.edit_bones.new("Bone_Upper")
upper.head, upper.tail = (0, 0, 1), (0, 0, 2)
upper.parent = lower
bpy.ops.object.mode_set(mode='OBJECT')
strip = mesh_object("Strip", [(x, 0, z) for z in (0.0, 1.0, 2.0) for x in (-0.2, 0.2)], [(0, 1, 3, 2), (2, 3, 5, 4)], "Skin")
strip.parent = rig
weights = {"Bone_Lower": [1.0, 1.0, 0.5, 0.6, 0.0, 0.25], "Bone_Upper": [0.0, 0.0, 0.5, 0.4, 1.0, 0.75]}
for bone, values in weights.items():
    group = strip.vertex_groups.new(name=bone)
    for i, w in enumerate(values):
        if w > 0:
            group.add([i], w, 'REPLACE')
modifier = strip.modifiers.new("Armature", 'ARMATURE')
modifier.object = rig
rig.pose.bones["Bone_Upper"].rotation_mode = 'XYZ'
rig.pose.bones["Bone_Upper"].rotation_euler = (math.radians(30), 0, 0)
bpy.context.view_layer.update()
report["skinned.fbx"] = {"objects": {ob.name: describe(ob) for ob in bpy.data.objects}, "weights": weights,
                         "deformed": world_points(strip, evaluated=True),
                         "bones": {b.name: [list(r) for r in (rig.matrix_world @ b.matrix_local)] for b in arm_data.bones}}
export("skinned.fbx", axis_up='Z', axis_forward='Y', add_leaf_bones=False, bake_anim=False)

# Shape keys "Half" and "Full" on a grid of nine points; some points stay where they are in both.
fresh()
grid = [(x, y, 0.0) for y in (0.0, 1.0, 2.0) for x in (0.0, 1.0, 2.0)]
blob = mesh_object("Blob", grid, [(0, 1, 4, 3), (1, 2, 5, 4), (3, 4, 7, 6), (4, 5, 8, 7)], "Skin", location=(1, 2, 3))
blob.shape_key_add(name="Basis")
half = blob.shape_key_add(name="Half")
full = blob.shape_key_add(name="Full")
for i in (4, 5, 8):
    half.data[i].co = Vector(grid[i]) + Vector((0.0, 0.1 * i, 0.5))
for i in (1, 4, 5):
    full.data[i].co = Vector(grid[i]) + Vector((0.2, 0.0, 1.0 + 0.1 * i))
report["blendshape.fbx"] = {"objects": {ob.name: describe(ob) for ob in bpy.data.objects},
                            "keys": {k.name: [list(p.co) for p in k.data] for k in blob.data.shape_keys.key_blocks}}
export("blendshape.fbx", axis_up='Z', axis_forward='Y', bake_anim=False)

# A node moving and turning along ten frames at 30 frames per second, linear keys.
fresh()
mover = mesh_object("Mover", [(0, 0, 0), (0.1, 0, 0), (0, 0.1, 0)], [(0, 1, 2)], "Skin")
mover.location, mover.rotation_euler = (0, 0, 0), (0, 0, 0)
mover.keyframe_insert("location", frame=1)
mover.keyframe_insert("rotation_euler", frame=1)
mover.location, mover.rotation_euler = (2, -1, 1), (0, 0, math.radians(90))
mover.keyframe_insert("location", frame=11)
mover.keyframe_insert("rotation_euler", frame=11)
for fcurve in mover.animation_data.action.fcurves:
    for key in fcurve.keyframe_points:
        key.interpolation = 'LINEAR'
frames = []
for frame in range(1, 12):
    bpy.context.scene.frame_set(frame)
    frames.append({"frame": frame, "world": [list(r) for r in mover.matrix_world]})
bpy.context.scene.frame_set(1)
report["animated.fbx"] = {"fps": 30, "frames": frames}
export("animated.fbx", axis_up='Z', axis_forward='Y', bake_anim_simplify_factor=0.0, bake_anim_use_nla_strips=False,
       bake_anim_use_all_actions=False)

print("GV_JSON " + json.dumps(report))

# Blender part of make_fixtures.py for the camera: an animated camera over frames 1 .. 24 at 24 frames per second,
# exported as binary FBX, with one JSON line ("GV_JSON {...}") of its world position and view direction (the
# camera's -Z) at every frame, in Blender's (and the file's) units.
# Run by make_fixtures.py as: blender -b --factory-startup --python blender_camera.py -- <output file>
import bpy, json, math, sys
from mathutils import Vector

out = sys.argv[sys.argv.index("--") + 1]
bpy.ops.wm.read_factory_settings(use_empty=True)
scene = bpy.context.scene
scene.render.fps = 24
scene.frame_start, scene.frame_end = 1, 24
camera = bpy.data.objects.new("Shot", bpy.data.cameras.new("Shot"))
scene.collection.objects.link(camera)
scene.camera = camera
for frame, location, rotation in ((1, (0.0, -10.0, 2.0), (80.0, 0.0, 0.0)), (24, (5.0, -8.0, 3.0), (70.0, 0.0, 30.0))):
    camera.location = location
    camera.rotation_euler = [math.radians(a) for a in rotation]
    camera.keyframe_insert("location", frame=frame)
    camera.keyframe_insert("rotation_euler", frame=frame)
for fcurve in camera.animation_data.action.fcurves:
    for key in fcurve.keyframe_points:
        key.interpolation = 'LINEAR'
frames = []
for frame in range(1, 25):
    scene.frame_set(frame)
    world = camera.matrix_world
    frames.append({"frame": frame, "position": list(world.translation), "direction": list(world.to_3x3() @ Vector((0.0, 0.0, -1.0)))})
scene.frame_set(1)
bpy.ops.export_scene.fbx(filepath=out, apply_scale_options='FBX_SCALE_UNITS', use_custom_props=False, object_types={'CAMERA'},
                         axis_up='Z', axis_forward='Y', bake_anim_simplify_factor=0.0, bake_anim_use_nla_strips=False,
                         bake_anim_use_all_actions=False)
print("GV_JSON " + json.dumps({"fps": 24, "frames": frames}))

#!/usr/bin/env python3
# Makes the FBX reader's test files in this folder (run by hand; the tests read only the files it leaves here):
#   scene_yup.fbx, scene_zup.fbx      Blender binary 7400: meshes "Trunk", "Leaf" and the childless "LeafInstance_3"
#                                     on the materials "Bark" and "Leaf", Y-up and Z-up
#   scene_zup_7500.fbx                the Z-up scene re-encoded with 64-bit records (version 7500)
#   scene_ascii.fbx                   the Z-up scene as ASCII FBX 7.5 by "assimp export ... -ffbxa"
#   skinned.fbx                       a strip skinned to two bones, the upper one posed
#   blendshape.fbx                    shape keys "Half" and "Full", merged here into one channel "Morph" with the
#                                     in-between target "Half" at 50 and "Full" at 100
#   animated.fbx                      a node moving and turning over ten frames at 30 frames per second
#   transforms.fbx                    hand-written ASCII 7.4: one node per rotation order, pivots, offsets,
#                                     geometric offsets and a three-deep chain, each with a probe triangle
#   animation.fbx                     hand-written ASCII 7.4: two stacks, linear, constant and cubic curves, takes
#   camera_*.fbx                      hand-made camera scenes, each as ASCII FBX 7.4 and as binary 7400 from the
#                                     same records ("_binary" in the name): a static perspective camera, one
#                                     animated over 24 frames, an orthographic one, one with a target, one with
#                                     "Roll" 90, two cameras, and a switcher over two cameras
#   blender_camera.fbx                an animated camera exported by Blender, with its per-frame world position and
#                                     view direction in expected.json ("blender_camera")
#   expected.json                     what Blender reported (positions, weights, shape keys, frames) and the world
#                                     positions of the probe triangles by assimp's "-fassjson" export
#   mesh_parts.fbx, blend_inbetween.fbx, skin_*.fbx, cache_*.fbx (with their .pc2 and .xml cache files)
#                                     hand-written ASCII 7.4 for the mesh extraction: part and leaf filters,
#                                     welding, an in-between blend target, each skinning type and link mode, and
#                                     vertex caches past a take or with impossible counts (see write_mesh_fixtures)
# Needs Blender 3.4 (Debian's "blender") and assimp (package assimp-utils). "make_fixtures.py cameras" makes only
# the camera files (and the Blender camera when Blender is installed), "make_fixtures.py meshes" only the mesh
# extraction files.
import json, os, re, shutil, struct, subprocess, sys, tempfile, zlib

HERE = os.path.dirname(os.path.abspath(__file__))
MAGIC = b"Kaydara FBX Binary  \x00\x1a\x00"


# A small binary FBX codec: records as (name, [(type code, value)], [children]).
class Record:
    def __init__(self, name, props=None, children=None):
        self.name, self.props, self.children = name, props or [], children or []


def read_binary(data):
    assert data[:23] == MAGIC
    version = struct.unpack_from("<I", data, 23)[0]
    wide = version >= 7500
    head = 25 if wide else 13
    scalar = {"Y": "<h", "C": "<B", "I": "<i", "L": "<q", "F": "<f", "D": "<d"}
    element = {"f": "f", "d": "d", "i": "i", "l": "q", "b": "B"}

    def read_list(pos):
        out = []
        while True:
            end, count, _ = struct.unpack_from("<QQQ" if wide else "<III", data, pos)
            name_length = data[pos + head - 1]
            if end == 0 and count == 0 and name_length == 0:
                return out, pos + head
            record = Record(data[pos + head:pos + head + name_length].decode())
            p = pos + head + name_length
            for _ in range(count):
                code = chr(data[p])
                p += 1
                if code in scalar:
                    value = struct.unpack_from(scalar[code], data, p)[0]
                    p += struct.calcsize(scalar[code])
                elif code in "SR":
                    length = struct.unpack_from("<I", data, p)[0]
                    value = data[p + 4:p + 4 + length]
                    p += 4 + length
                else:
                    n, encoding, size = struct.unpack_from("<III", data, p)
                    raw = data[p + 12:p + 12 + size]
                    p += 12 + size
                    value = list(struct.unpack("<%d%s" % (n, element[code]), zlib.decompress(raw) if encoding else raw))
                record.props.append((code, value))
            if p < end:
                record.children, _ = read_list(p)
            out.append(record)
            pos = end

    return version, read_list(27)[0]


def write_binary(version, records):
    wide = version >= 7500
    head = 25 if wide else 13
    out = bytearray(MAGIC + struct.pack("<I", version))
    scalar = {"Y": "<h", "C": "<B", "I": "<i", "L": "<q", "F": "<f", "D": "<d"}
    element = {"f": "f", "d": "d", "i": "i", "l": "q", "b": "B"}

    def write_record(record):
        start = len(out)
        out.extend(bytes(head - 1) + bytes([len(record.name)]) + record.name.encode())
        props_start = len(out)
        for code, value in record.props:
            out.extend(code.encode())
            if code in scalar:
                out.extend(struct.pack(scalar[code], value))
            elif code in "SR":
                out.extend(struct.pack("<I", len(value)) + value)
            else:
                raw = struct.pack("<%d%s" % (len(value), element[code]), *value)
                encoding = 1 if len(raw) > 128 else 0
                if encoding:
                    raw = zlib.compress(raw)
                out.extend(struct.pack("<III", len(value), encoding, len(raw)) + raw)
        props_length = len(out) - props_start
        if record.children or not record.props:
            for child in record.children:
                write_record(child)
            out.extend(bytes(head))
        struct.pack_into("<QQQ" if wide else "<III", out, start, len(out), len(record.props), props_length)

    for record in records:
        write_record(record)
    out.extend(bytes(head))
    out.extend(bytes(range(16)))
    out.extend(bytes(16 - len(out) % 16))
    out.extend(struct.pack("<I", version) + bytes(120) + bytes.fromhex("f85a8c6adef5d97eece90ce3758f290b"))
    return bytes(out)


def find(records, name):
    return next(r for r in records if r.name == name)


def object_name(record):
    return record.props[1][1].split(b"\x00\x01")[0].decode()


# The time of writing and the file id are fixed, so that making the files again changes only what changed.
def fix_identity(records):
    stamp = find(find(records, "FBXHeaderExtension").children, "CreationTimeStamp")
    for child in stamp.children:
        if child.name in ("Year", "Month", "Day", "Hour", "Minute", "Second", "Millisecond"):
            child.props[0] = ("I", {"Year": 2000, "Month": 1, "Day": 1}.get(child.name, 0))
    find(records, "FileId").props[0] = ("R", bytes(range(16)))
    find(records, "CreationTime").props[0] = ("S", b"2000-01-01 00:00:00:000")
    # Blender's object ids change from run to run: they become 1000, 1001, ... in object order.
    ids = {r.props[0][1]: 1000 + n for n, r in enumerate(find(records, "Objects").children)}
    places = [r for r in find(records, "Objects").children] + find(records, "Connections").children
    places += [d for d in find(records, "Documents").children if d.name == "Document"]
    for pose in find(records, "Objects").children:
        places += [node for entry in pose.children if entry.name == "PoseNode" for node in entry.children if node.name == "Node"]
    for record in places:
        record.props = [(code, ids.get(value, value)) if code == "L" else (code, value) for code, value in record.props]
    for document in find(records, "Documents").children:
        if document.name == "Document":
            document.props[0] = ("L", 999)


def rewrite(path, edit, version=None, target=None):
    with open(path, "rb") as f:
        file_version, records = read_binary(f.read())
    fix_identity(records)
    edit(records)
    with open(target or path, "wb") as f:
        f.write(write_binary(version or file_version, records))


# The blend shape's two channels become one channel "Morph" whose targets are "Half" (full weight 50) and "Full" (100).
def merge_channels(records):
    objects = find(records, "Objects").children
    connections = find(records, "Connections").children
    channels = {object_name(r): r for r in objects if r.name == "Deformer" and r.props[2][1] == b"BlendShapeChannel"}
    shapes = {object_name(r): r for r in objects if r.name == "Geometry" and r.props[2][1] == b"Shape"}
    keep, drop = channels["Half"], channels["Full"]
    keep.props[1] = ("S", b"Morph\x00\x01SubDeformer")
    for child in keep.children:
        if child.name == "FullWeights":
            child.props[0] = ("d", [50.0, 100.0])
    objects.remove(drop)
    drop_id, keep_id, full_id = drop.props[0][1], keep.props[0][1], shapes["Full"].props[0][1]
    connections[:] = [c for c in connections if drop_id not in (c.props[1][1], c.props[2][1])]
    connections.append(Record("C", [("S", b"OO"), ("L", full_id), ("L", keep_id)]))


def run_blender(folder):
    output = subprocess.run(["blender", "-b", "--factory-startup", "--python", os.path.join(HERE, "blender_scenes.py"), "--", folder],
                            check=True, capture_output=True, text=True).stdout
    return json.loads(next(line for line in output.splitlines() if line.startswith("GV_JSON "))[8:])


# ASCII writing for the hand-made files.
def ascii_file(objects, connections, extra=""):
    return ("; FBX 7.4.0 project file\n"
            "FBXHeaderExtension:  {\n\tFBXHeaderVersion: 1003\n\tFBXVersion: 7400\n}\n"
            "GlobalSettings:  {\n\tVersion: 1000\n\tProperties70:  {\n"
            '\t\tP: "UpAxis", "int", "Integer", "",1\n\t\tP: "UpAxisSign", "int", "Integer", "",1\n'
            '\t\tP: "FrontAxis", "int", "Integer", "",2\n\t\tP: "FrontAxisSign", "int", "Integer", "",1\n'
            '\t\tP: "CoordAxis", "int", "Integer", "",0\n\t\tP: "CoordAxisSign", "int", "Integer", "",1\n'
            '\t\tP: "UnitScaleFactor", "double", "Number", "",1\n'
            '\t\tP: "TimeMode", "enum", "", "",6\n\t}\n}\n'
            "Objects:  {\n" + objects + "}\n"
            "Connections:  {\n" + "".join('\tC: "%s",%s\n' % (c[0], ",".join('"%s"' % v if isinstance(v, str) else str(v) for v in c[1:]))
                                   for c in connections) + "}\n"
            + extra)


def vector(name, value, kind='"Vector3D", "Vector", ""'):
    return '\t\t\tP: "%s", %s,%s\n' % (name, kind, ",".join(repr(v) for v in value))


LCL = {"Lcl Translation": '"Lcl Translation", "", "A"', "Lcl Rotation": '"Lcl Rotation", "", "A"', "Lcl Scaling": '"Lcl Scaling", "", "A"'}


def model(model_id, name, properties, kind="Null"):
    lines = "".join(vector(k, v, LCL.get(k, '"Vector3D", "Vector", ""')) if isinstance(v, tuple) else '\t\t\tP: "%s", "enum", "", "",%d\n' % (k, v)
                    for k, v in properties.items())
    return '\tModel: %d, "Model::%s", "%s" {\n\t\tVersion: 232\n\t\tProperties70:  {\n%s\t\t\tP: "InheritType", "enum", "", "",1\n\t\t}\n\t}\n' % (
        model_id, name, kind, lines)


PROBE = [0.3, 0.7, -0.2, 1.0, 0.0, 0.0, 0.0, 1.0, 0.5]


def probe_geometry(geometry_id, name):
    return ('\tGeometry: %d, "Geometry::%s", "Mesh" {\n\t\tVertices: *9 {\n\t\t\ta: %s\n\t\t}\n'
            '\t\tPolygonVertexIndex: *3 {\n\t\t\ta: 0,1,-3\n\t\t}\n\t}\n') % (geometry_id, name, ",".join(repr(v) for v in PROBE))


# One probed node per case: (name, properties); the chain is three nodes deep with the probe on the last.
TRANSFORM_CASES = [("Order%d" % k, {"RotationOrder": k, "Lcl Translation": (1.0, 2.0, 3.0), "Lcl Rotation": (15.0, -25.0, 40.0),
                                    "Lcl Scaling": (1.0, 2.0, 0.5)}) for k in range(6)] + [
    ("PrePost", {"RotationOrder": 4, "PreRotation": (10.0, 20.0, 30.0), "PostRotation": (-15.0, 5.0, 25.0),
                 "Lcl Rotation": (30.0, 10.0, -20.0), "Lcl Translation": (0.5, 0.0, -1.0)}),
    ("RotationPivot", {"RotationOffset": (0.5, 0.0, -1.0), "RotationPivot": (1.0, -2.0, 0.5), "Lcl Rotation": (0.0, 45.0, 30.0),
                       "Lcl Translation": (-1.0, 0.0, 2.0), "Lcl Scaling": (1.5, 1.5, 1.5)}),
    ("ScalingPivot", {"ScalingOffset": (0.25, 0.5, 0.0), "ScalingPivot": (-1.0, 1.0, 2.0), "Lcl Scaling": (2.0, 0.5, 3.0),
                      "Lcl Rotation": (20.0, 0.0, 0.0), "Lcl Translation": (0.0, 0.0, 1.0)}),
    ("Geometric", {"GeometricTranslation": (0.5, -0.25, 1.0), "GeometricRotation": (0.0, 30.0, 60.0),
                   "GeometricScaling": (2.0, 1.0, 0.5), "Lcl Translation": (0.0, 1.0, 0.0), "Lcl Rotation": (10.0, 0.0, 0.0)}),
]
CHAIN = [("Chain1", {"Lcl Translation": (1.0, 0.0, 0.0), "Lcl Rotation": (0.0, 0.0, 90.0), "Lcl Scaling": (2.0, 2.0, 2.0)}),
         ("Chain2", {"Lcl Translation": (0.0, 1.0, 0.0), "Lcl Rotation": (45.0, 0.0, 0.0), "Lcl Scaling": (1.0, 0.5, 1.0),
                     "RotationPivot": (0.0, 0.5, 0.0)}),
         ("Chain3", {"Lcl Translation": (0.0, 0.0, 1.0), "Lcl Rotation": (0.0, 30.0, 0.0), "PreRotation": (0.0, 0.0, 15.0)})]


def transforms_file():
    objects, connections = "", []
    next_id = 1000
    for name, properties in TRANSFORM_CASES:
        objects += model(next_id, name, properties, "Mesh") + probe_geometry(next_id + 1, name)
        connections += [("OO", next_id, 0), ("OO", next_id + 1, next_id)]
        next_id += 2
    parent = 0
    for depth, (name, properties) in enumerate(CHAIN):
        objects += model(next_id, name, properties, "Mesh" if depth == len(CHAIN) - 1 else "Null")
        connections.append(("OO", next_id, parent))
        parent = next_id
        next_id += 1
    objects += probe_geometry(next_id, "Chain3")
    connections.append(("OO", next_id, parent))
    return ascii_file(objects, connections)


def matmul(a, b):
    return [sum(a[r * 4 + k] * b[k * 4 + c] for k in range(4)) for r in range(4) for c in range(4)]


# World positions of each probe triangle: assimp's node matrices (row-major, column vectors) down the chain.
def assimp_world(path):
    with tempfile.TemporaryDirectory() as folder:
        target = os.path.join(folder, "out.json")
        subprocess.run(["assimp", "export", path, target, "-fassjson"], check=True, capture_output=True)
        with open(target) as f:
            scene = json.load(f)
    worlds = {}

    def walk(node, parent):
        matrix = matmul(parent, node["transformation"])
        for index in node.get("meshes", []):
            v = scene["meshes"][index]["vertices"]
            worlds[node["name"]] = [[sum(matrix[r * 4 + k] * p for k, p in enumerate(v[i:i + 3] + [1.0])) for r in range(3)]
                                    for i in range(0, len(v), 3)]
        for child in node.get("children", []):
            walk(child, matrix)

    walk(scene["rootnode"], [1.0 if r == c else 0.0 for r in range(4) for c in range(4)])
    return worlds


KEY_FLAGS = {"constant": 0x2, "linear": 0x4, "cubic": 0x8 | 0x400}  # cubic with user tangents
SECOND = 46186158000


def curve(curve_id, keys, kind, slopes=(0.0, 0.0)):
    times = ",".join(str(int(t * SECOND)) for t, _ in keys)
    values = ",".join(repr(v) for _, v in keys)
    return ('\tAnimationCurve: %d, "AnimCurve::", "" {\n\t\tDefault: 0\n\t\tKeyVer: 4008\n'
            '\t\tKeyTime: *%d {\n\t\t\ta: %s\n\t\t}\n\t\tKeyValueFloat: *%d {\n\t\t\ta: %s\n\t\t}\n'
            '\t\tKeyAttrFlags: *1 {\n\t\t\ta: %d\n\t\t}\n\t\tKeyAttrDataFloat: *4 {\n\t\t\ta: %r,%r,0,0\n\t\t}\n'
            '\t\tKeyAttrRefCount: *1 {\n\t\t\ta: %d\n\t\t}\n\t}\n') % (
        curve_id, len(keys), times, len(keys), values, KEY_FLAGS[kind], slopes[0], slopes[1], len(keys))


# Stacks "Walk" then "Idle" (file order, not alphabetical). On "Walk": Lcl Translation X linear (0 s, 0) (1 s, 10),
# Y constant (0 s, 1) (1 s, 3), Z cubic (0 s, 0) (1 s, 1) with slopes 2 and 0 per second. "Idle" moves nothing.
def animation_file():
    objects = model(10, "Mover", {"Lcl Translation": (0.0, 0.0, 0.0)})
    objects += ('\tAnimationStack: 20, "AnimStack::Walk", "" {\n\t\tProperties70:  {\n'
                '\t\t\tP: "LocalStart", "KTime", "Time", "",0\n\t\t\tP: "LocalStop", "KTime", "Time", "",%d\n\t\t}\n\t}\n'
                '\tAnimationStack: 21, "AnimStack::Idle", "" {\n\t}\n'
                '\tAnimationLayer: 30, "AnimLayer::WalkBase", "" {\n\t}\n'
                '\tAnimationLayer: 31, "AnimLayer::IdleBase", "" {\n\t}\n'
                '\tAnimationCurveNode: 40, "AnimCurveNode::T", "" {\n\t\tProperties70:  {\n'
                '\t\t\tP: "d|X", "Number", "", "A",0\n\t\t\tP: "d|Y", "Number", "", "A",0\n\t\t\tP: "d|Z", "Number", "", "A",0\n'
                '\t\t}\n\t}\n') % SECOND
    objects += curve(50, [(0.0, 0.0), (1.0, 10.0)], "linear")
    objects += curve(51, [(0.0, 1.0), (1.0, 3.0)], "constant")
    objects += curve(52, [(0.0, 0.0), (1.0, 1.0)], "cubic", (2.0, 0.0))
    connections = [("OO", 10, 0), ("OO", 30, 20), ("OO", 31, 21), ("OO", 40, 30), ("OP", 40, 10, "Lcl Translation"),
                   ("OP", 50, 40, "d|X"), ("OP", 51, 40, "d|Y"), ("OP", 52, 40, "d|Z")]
    takes = ('Takes:  {\n\tCurrent: "Walk"\n\tTake: "Walk" {\n\t\tFileName: "Walk.tak"\n\t\tLocalTime: 0,%d\n'
             '\t\tReferenceTime: 0,%d\n\t}\n\tTake: "Idle" {\n\t\tFileName: "Idle.tak"\n\t\tLocalTime: %d,%d\n'
             '\t\tReferenceTime: %d,%d\n\t}\n}\n') % (SECOND, SECOND, SECOND // 2, 2 * SECOND, SECOND // 2, 2 * SECOND)
    return ascii_file(objects, connections, takes)


# Camera scenes: records written once as ASCII and once as binary, so that both readings can be compared.
def text_value(code, value):
    if code in "SR":
        if b"\x00\x01" in value:
            name, kind = value.split(b"\x00\x01")
            value = kind + b"::" + name
        return '"%s"' % value.decode()
    if code in "FD":
        return repr(float(value))
    return str(value)


def write_ascii(records):
    lines = ["; FBX 7.4.0 project file\n"]

    def emit(record, depth):
        tab = "\t" * depth
        array = [p for p in record.props if p[0] in "fdilb"]
        if array:
            code, values = array[0]
            lines.append("%s%s: *%d {\n%s\ta: %s\n%s}\n" % (tab, record.name, len(values), tab, ",".join(text_value(code.upper(), v) for v in values), tab))
            return
        head = "%s%s: %s" % (tab, record.name, ", ".join(text_value(c, v) for c, v in record.props))
        if record.children or not record.props:
            lines.append(head.rstrip() + " {\n")
            for child in record.children:
                emit(child, depth + 1)
            lines.append(tab + "}\n")
        else:
            lines.append(head + "\n")

    for record in records:
        emit(record, 0)
    return "".join(lines)


def prop(name, kind, label, flags, *values):
    typed = []
    for v in values:
        if isinstance(v, str):
            typed.append(("S", v.encode()))
        elif isinstance(v, float):
            typed.append(("D", v))
        elif kind == "KTime":
            typed.append(("L", v))
        else:
            typed.append(("I", v))
    return Record("P", [("S", name.encode()), ("S", kind.encode()), ("S", label.encode()), ("S", flags.encode())] + typed)


def props70(entries):
    return Record("Properties70", [], entries)


FRAME_24 = SECOND // 24


def camera_scene(objects, connections, time_mode=11, span=(0, 0), takes=None):
    settings = [prop("UpAxis", "int", "Integer", "", 2), prop("UpAxisSign", "int", "Integer", "", 1),
                prop("FrontAxis", "int", "Integer", "", 1), prop("FrontAxisSign", "int", "Integer", "", -1),
                prop("CoordAxis", "int", "Integer", "", 0), prop("CoordAxisSign", "int", "Integer", "", 1),
                prop("UnitScaleFactor", "double", "Number", "", 1.0), prop("TimeMode", "enum", "", "", time_mode),
                prop("TimeSpanStart", "KTime", "Time", "", span[0]), prop("TimeSpanStop", "KTime", "Time", "", span[1])]
    records = [Record("FBXHeaderExtension", [], [Record("FBXHeaderVersion", [("I", 1003)]), Record("FBXVersion", [("I", 7400)])]),
               Record("GlobalSettings", [], [Record("Version", [("I", 1000)]), props70(settings)]),
               Record("Objects", [], objects),
               Record("Connections", [], [Record("C", [("S", c[0].encode())] + [("L", v) if isinstance(v, int) else ("S", v.encode()) for v in c[1:]])
                                          for c in connections])]
    if takes:
        records.append(Record("Takes", [], [Record("Current", [("S", takes[0][0].encode())])] + [
            Record("Take", [("S", name.encode())], [Record("FileName", [("S", (name + ".tak").encode())]),
                                                      Record("LocalTime", [("L", start), ("L", stop)]),
                                                      Record("ReferenceTime", [("L", start), ("L", stop)])])
            for name, start, stop in takes]))
    return records


def camera_model(model_id, name, translation=(0.0, 0.0, 0.0), rotation=(0.0, 0.0, 0.0), kind="Camera"):
    return Record("Model", [("L", model_id), ("S", name.encode() + b"\x00\x01Model"), ("S", kind.encode())], [
        Record("Version", [("I", 232)]),
        props70([prop("Lcl Translation", "Lcl Translation", "", "A", *map(float, translation)),
                 prop("Lcl Rotation", "Lcl Rotation", "", "A", *map(float, rotation)),
                 prop("InheritType", "enum", "", "", 1)])])


# A camera attribute; the defaults are a 40-degree vertical angle on a 0.816 x 0.612 inch film, 4:3 window.
def camera_attribute(attribute_id, name, **values):
    entries = {"InterestPosition": (0.0, 0.0, 0.0), "ApertureMode": 2, "FieldOfView": 40.0, "FilmWidth": 0.816,
               "FilmHeight": 0.612, "AspectWidth": 640.0, "AspectHeight": 480.0, "AspectRatioMode": 0,
               "NearPlane": 1.0, "FarPlane": 1000.0, "CameraProjectionType": 0}
    entries.update(values)
    kinds = {"ApertureMode": "enum", "AspectRatioMode": "enum", "CameraProjectionType": "enum", "GateFit": "enum"}
    records = []
    for key, value in entries.items():
        if isinstance(value, tuple):
            records.append(prop(key, "Vector", "", "A", *value))
        elif key in kinds:
            records.append(prop(key, "enum", "", "", value))
        else:
            records.append(prop(key, "Number", "", "A", float(value)))
    return Record("NodeAttribute", [("L", attribute_id), ("S", name.encode() + b"\x00\x01NodeAttribute"), ("S", b"Camera")],
                  [props70(records), Record("TypeFlags", [("S", b"Camera")])])


def anim_curve(curve_id, keys, flags=0x4):
    return Record("AnimationCurve", [("L", curve_id), ("S", b"\x00\x01AnimCurve"), ("S", b"")], [
        Record("Default", [("D", 0.0)]), Record("KeyVer", [("I", 4008)]),
        Record("KeyTime", [("l", [t for t, _ in keys])]), Record("KeyValueFloat", [("f", [float(v) for _, v in keys])]),
        Record("KeyAttrFlags", [("i", [flags])]), Record("KeyAttrDataFloat", [("f", [0.0, 0.0, 0.0, 0.0])]),
        Record("KeyAttrRefCount", [("i", [len(keys)])])])


def anim_stack(stack_id, layer_id, name, stop):
    return [Record("AnimationStack", [("L", stack_id), ("S", name.encode() + b"\x00\x01AnimStack"), ("S", b"")], [
                props70([prop("LocalStart", "KTime", "Time", "", 0), prop("LocalStop", "KTime", "Time", "", stop)])]),
            Record("AnimationLayer", [("L", layer_id), ("S", b"BaseLayer\x00\x01AnimLayer"), ("S", b"")], [])]


def curve_node(node_id, channels, name="T"):
    return Record("AnimationCurveNode", [("L", node_id), ("S", name.encode() + b"\x00\x01AnimCurveNode"), ("S", b"")], [
        props70([prop("d|" + c, "Number", "", "A", 0.0) for c in channels])])


# The animated camera moves along X by 10 per frame and rises by 2 per frame over frames 0 .. 23 at 24 per second.
ANIMATED_FRAMES = 24


def camera_scenes():
    scenes = {}
    scenes["camera_static"] = camera_scene(
        [camera_model(10, "Static", (100.0, -200.0, 50.0), (0.0, 0.0, 90.0)), camera_attribute(11, "Static")],
        [("OO", 10, 0), ("OO", 11, 10)])
    last = (ANIMATED_FRAMES - 1) * FRAME_24
    scenes["camera_animated"] = camera_scene(
        [camera_model(10, "Mover", (0.0, -300.0, 0.0)), camera_attribute(11, "Mover")] + anim_stack(20, 21, "Fly", last) +
        [curve_node(30, "XYZ"), anim_curve(31, [(0, 0.0), (last, 10.0 * (ANIMATED_FRAMES - 1))]),
         anim_curve(32, [(0, -300.0), (last, -300.0)]), anim_curve(33, [(0, 0.0), (last, 2.0 * (ANIMATED_FRAMES - 1))])],
        [("OO", 10, 0), ("OO", 11, 10), ("OO", 21, 20), ("OO", 30, 21), ("OP", 30, 10, "Lcl Translation"),
         ("OP", 31, 30, "d|X"), ("OP", 32, 30, "d|Y"), ("OP", 33, 30, "d|Z")],
        takes=[("Fly", 0, last)])
    scenes["camera_ortho"] = camera_scene(
        [camera_model(10, "Plan", (0.0, 0.0, 500.0), (0.0, 90.0, 0.0)),
         camera_attribute(11, "Plan", CameraProjectionType=1, PixelAspectRatio=1.0)],
        [("OO", 10, 0), ("OO", 11, 10)])
    scenes["camera_target"] = camera_scene(
        [camera_model(10, "Watcher", (300.0, 0.0, 100.0)), camera_attribute(11, "Watcher"),
         camera_model(12, "Goal", (0.0, 50.0, 20.0), kind="Null")],
        [("OO", 10, 0), ("OO", 11, 10), ("OO", 12, 0), ("OP", 12, 10, "LookAtProperty")])
    scenes["camera_roll"] = camera_scene(
        [camera_model(10, "Tilted", (0.0, -400.0, 0.0), (0.0, 0.0, 90.0)), camera_attribute(11, "Tilted", Roll=90.0)],
        [("OO", 10, 0), ("OO", 11, 10)])
    # The objects list the second camera first; the node tree puts "Main" first: the list follows the tree.
    scenes["camera_two"] = camera_scene(
        [camera_model(12, "Side", (0.0, 0.0, 0.0), (0.0, 0.0, 180.0)), camera_attribute(13, "Side", CameraProjectionType=1),
         camera_model(14, "Rig", (500.0, 0.0, 100.0), kind="Null"),
         camera_model(10, "Main", (0.0, -500.0, 100.0), (0.0, 0.0, 90.0)), camera_attribute(11, "Main")],
        [("OO", 10, 0), ("OO", 11, 10), ("OO", 14, 0), ("OO", 12, 14), ("OO", 13, 12)])
    # The switcher's index is 1 on frames 0 .. 9, 2 on 10 .. 19, 0 on 20 .. 29 and 7 from 30 (held, not blended).
    stop = 40 * FRAME_24
    switcher = Record("NodeAttribute", [("L", 41), ("S", b"Switcher\x00\x01NodeAttribute"), ("S", b"CameraSwitcher")], [
        props70([prop("CameraIndex", "int", "Integer", "A", 1)])])
    scenes["camera_switcher"] = camera_scene(
        [camera_model(10, "First", (0.0, -500.0, 0.0), (0.0, 0.0, 90.0)), camera_attribute(11, "First"),
         camera_model(12, "Second", (500.0, 0.0, 0.0), (0.0, 0.0, 180.0)), camera_attribute(13, "Second"),
         camera_model(40, "Camera Switcher", kind="CameraSwitcher"), switcher] + anim_stack(20, 21, "Cut", stop) +
        [curve_node(50, ["Index"], "CameraIndex"),
         anim_curve(51, [(0, 1.0), (10 * FRAME_24, 2.0), (20 * FRAME_24, 0.0), (30 * FRAME_24, 7.0)], flags=0x2)],
        [("OO", 10, 0), ("OO", 11, 10), ("OO", 12, 0), ("OO", 13, 12), ("OO", 40, 0), ("OO", 41, 40), ("OO", 21, 20),
         ("OO", 50, 21), ("OP", 50, 41, "CameraIndex"), ("OP", 51, 50, "d|Index")],
        takes=[("Cut", 0, stop)])
    return scenes


def write_camera_fixtures():
    for name, records in camera_scenes().items():
        with open(os.path.join(HERE, name + ".fbx"), "w") as f:
            f.write(write_ascii(records))
        with open(os.path.join(HERE, name + "_binary.fbx"), "wb") as f:
            f.write(write_binary(7400, records))


# The Blender camera and what Blender reported of it, merged into expected.json; skipped without Blender.
def write_blender_camera():
    if not shutil.which("blender"):
        return
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "blender_camera.fbx")
        output = subprocess.run(["blender", "-b", "--factory-startup", "--python", os.path.join(HERE, "blender_camera.py"), "--", path],
                                check=True, capture_output=True, text=True).stdout
        report = json.loads(next(line for line in output.splitlines() if line.startswith("GV_JSON "))[8:])
        rewrite(path, lambda records: None, target=os.path.join(HERE, "blender_camera.fbx"))
    expected_path = os.path.join(HERE, "expected.json")
    with open(expected_path) as f:
        expected = json.load(f)
    expected["blender_camera"] = report
    with open(expected_path, "w") as f:
        json.dump(expected, f, indent=1, sort_keys=True)
        f.write("\n")


# Mesh extraction scenes, hand-written ASCII 7.4 in the Z-up axes (no conversion on reading), 30 frames per second.
def zup_file(objects, connections, extra=""):
    return ascii_file(objects, connections, extra).replace(
        '"UpAxis", "int", "Integer", "",1\n\t\tP: "UpAxisSign", "int", "Integer", "",1\n'
        '\t\tP: "FrontAxis", "int", "Integer", "",2\n\t\tP: "FrontAxisSign", "int", "Integer", "",1\n',
        '"UpAxis", "int", "Integer", "",2\n\t\tP: "UpAxisSign", "int", "Integer", "",1\n'
        '\t\tP: "FrontAxis", "int", "Integer", "",1\n\t\tP: "FrontAxisSign", "int", "Integer", "",-1\n')


def numbers(values):
    return ",".join(repr(float(v)) if isinstance(v, float) else str(v) for v in values)


def array(name, values):
    return "\t\t%s: *%d {\n\t\t\ta: %s\n\t\t}\n" % (name, len(values), numbers(values))


def mesh_geometry(geometry_id, name, points, polygons, elements=""):
    corners = []
    for polygon in polygons:
        corners += list(polygon[:-1]) + [-polygon[-1] - 1]
    return ('\tGeometry: %d, "Geometry::%s", "Mesh" {\n' % (geometry_id, name) + array("Vertices", [c for p in points for c in p])
            + array("PolygonVertexIndex", corners) + elements + "\t}\n")


def element(record, values_name, values, mapping="ByPolygonVertex", typed=0, name="", index_name=None, indices=None):
    text = '\t\t%s: %d {\n\t\t\tName: "%s"\n\t\t\tMappingInformationType: "%s"\n\t\t\tReferenceInformationType: "%s"\n' % (
        record, typed, name, mapping, "IndexToDirect" if indices is not None else "Direct")
    text += array(values_name, values).replace("\n\t\t", "\n\t\t\t").replace("\t\t" + values_name, "\t\t\t" + values_name, 1)
    if indices is not None:
        text += array(index_name, indices).replace("\n\t\t", "\n\t\t\t").replace("\t\t" + index_name, "\t\t\t" + index_name, 1)
    return text + "\t\t}\n"


def material(material_id, name):
    return '\tMaterial: %d, "Material::%s", "" {\n\t\tShadingModel: "phong"\n\t}\n' % (material_id, name)


TRIANGLE = [(0.0, 0.0, 0.0), (1.0, 0.0, 0.0), (0.0, 1.0, 0.0)]


# mesh_parts.fbx, under the root in this order:
#   "TRUNK"   a unit quad (two triangles after the triangulation, sharing an edge), normals +Z by polygon vertex,
#             UV sets "uvA" and "uvB"; its child "Twig" a triangle at (0, 0, 2), no normals
#   "Crown"   two triangles on four points at (5, 0, 0): the shared corner 2 has normal +Z in the first and +X in
#             the second; colours by polygon vertex through an index array, corners 0 and 5 (the same point)
#             differing only in alpha
#   "Instance" a triangle with the child node "Stem" (a null)
#   childless leaf meshes "LeafInstance_3" at (1, 2, 3) turned 90 degrees about Z and scaled 2 (first material
#   "Bark"), "Anchor01" ("Leaf"), "leaf_instance_b" (no material), "ANCHOR_7" ("Bark", then "Leaf")
def mesh_parts_file():
    quad = mesh_geometry(101, "TRUNK", [(0.0, 0.0, 0.0), (1.0, 0.0, 0.0), (1.0, 1.0, 0.0), (0.0, 1.0, 0.0)], [(0, 1, 2, 3)],
                         element("LayerElementNormal", "Normals", [0.0, 0.0, 1.0] * 4)
                         + element("LayerElementUV", "UV", [0.0, 0.0, 1.0, 0.0, 1.0, 1.0, 0.0, 1.0], name="uvA", index_name="UVIndex",
                                   indices=[0, 1, 2, 3])
                         + element("LayerElementUV", "UV", [0.5, 0.5], typed=1, name="uvB", mapping="AllSame"))
    twig = mesh_geometry(102, "Twig", TRIANGLE, [(0, 1, 2)])
    crown = mesh_geometry(103, "Crown", [(0.0, 0.0, 0.0), (1.0, 0.0, 0.0), (1.0, 1.0, 0.0), (0.0, 1.0, 0.0)], [(0, 1, 2), (2, 3, 0)],
                          element("LayerElementNormal", "Normals", [0.0, 0.0, 1.0] * 3 + [1.0, 0.0, 0.0] + [0.0, 0.0, 1.0] * 2)
                          + element("LayerElementColor", "Colors", [0.2, 0.4, 0.6, 1.0, 0.2, 0.4, 0.6, 0.5, 0.9, 0.8, 0.7, 1.0],
                                    index_name="ColorIndex", indices=[0, 2, 2, 2, 2, 1]))
    objects = quad + twig + crown + mesh_geometry(104, "Instance", TRIANGLE, [(0, 1, 2)])
    objects += model(1, "TRUNK", {}, "Mesh") + model(2, "Twig", {"Lcl Translation": (0.0, 0.0, 2.0)}, "Mesh")
    objects += model(3, "Crown", {"Lcl Translation": (5.0, 0.0, 0.0)}, "Mesh") + model(4, "Instance", {}, "Mesh")
    objects += model(5, "Stem", {})
    leaves = [("LeafInstance_3", {"Lcl Translation": (1.0, 2.0, 3.0), "Lcl Rotation": (0.0, 0.0, 90.0), "Lcl Scaling": (2.0, 2.0, 2.0)}, ["Bark"]),
              ("Anchor01", {}, ["Leaf"]), ("leaf_instance_b", {}, []), ("ANCHOR_7", {}, ["Bark", "Leaf"])]
    connections = [("OO", 1, 0), ("OO", 101, 1), ("OO", 2, 1), ("OO", 102, 2), ("OO", 3, 0), ("OO", 103, 3), ("OO", 4, 0),
                   ("OO", 104, 4), ("OO", 5, 4)]
    objects += material(300, "Bark") + material(301, "Leaf")
    for n, (name, properties, materials) in enumerate(leaves):
        objects += model(10 + n, name, properties, "Mesh") + mesh_geometry(110 + n, name, TRIANGLE, [(0, 1, 2)])
        connections += [("OO", 10 + n, 0), ("OO", 110 + n, 10 + n)]
        connections += [("OO", 300 if m == "Bark" else 301, 10 + n) for m in materials]
    return zup_file(objects, connections)


def take(name, start, stop):
    return ('Takes:  {\n\tCurrent: "%s"\n\tTake: "%s" {\n\t\tFileName: "%s.tak"\n\t\tLocalTime: %d,%d\n'
            '\t\tReferenceTime: %d,%d\n\t}\n}\n') % (name, name, name, start, stop, start, stop)


def stack_and_layer(stack_id, layer_id, name, stop):
    return ('\tAnimationStack: %d, "AnimStack::%s", "" {\n\t\tProperties70:  {\n'
            '\t\t\tP: "LocalStart", "KTime", "Time", "",0\n\t\t\tP: "LocalStop", "KTime", "Time", "",%d\n\t\t}\n\t}\n'
            '\tAnimationLayer: %d, "AnimLayer::Base", "" {\n\t}\n') % (stack_id, name, stop, layer_id)


# blend_inbetween.fbx: the triangle "Blob" with one channel "Morph" of the targets "Half" (full at 50, moves point 1
# by (0, 0, 1)) and "Full" (full at 100, moves point 2 by (0, 0, 2)); its weight is keyed constant: 50 at 0 s,
# 100 at 1 s, 75 at 2 s, 0 at 3 s; a second channel "Hollow" without targets is keyed at 50 and adds nothing.
def blend_inbetween_file():
    objects = model(1, "Blob", {}, "Mesh") + mesh_geometry(2, "Blob", TRIANGLE, [(0, 1, 2)])
    objects += ('\tGeometry: 3, "Geometry::Half", "Shape" {\n' + array("Indexes", [1]) + array("Vertices", [0.0, 0.0, 1.0]) + "\t}\n")
    objects += ('\tGeometry: 4, "Geometry::Full", "Shape" {\n' + array("Indexes", [2]) + array("Vertices", [0.0, 0.0, 2.0]) + "\t}\n")
    objects += '\tDeformer: 5, "Deformer::Blob", "BlendShape" {\n\t\tVersion: 100\n\t}\n'
    objects += ('\tDeformer: 6, "SubDeformer::Morph", "BlendShapeChannel" {\n\t\tVersion: 100\n\t\tDeformPercent: 0\n'
                + array("FullWeights", [50.0, 100.0]) + "\t}\n")
    objects += stack_and_layer(20, 21, "Morphing", 3 * SECOND)
    objects += ('\tAnimationCurveNode: 22, "AnimCurveNode::DeformPercent", "" {\n\t\tProperties70:  {\n'
                '\t\t\tP: "d|DeformPercent", "Number", "", "A",0\n\t\t}\n\t}\n')
    objects += curve(23, [(0.0, 50.0), (1.0, 100.0), (2.0, 75.0), (3.0, 0.0)], "constant")
    objects += '\tDeformer: 7, "SubDeformer::Hollow", "BlendShapeChannel" {\n\t\tVersion: 100\n\t\tDeformPercent: 0\n\t}\n'
    objects += ('\tAnimationCurveNode: 24, "AnimCurveNode::DeformPercent", "" {\n\t\tProperties70:  {\n'
                '\t\t\tP: "d|DeformPercent", "Number", "", "A",0\n\t\t}\n\t}\n')
    objects += curve(25, [(0.0, 50.0)], "constant")
    connections = [("OO", 1, 0), ("OO", 2, 1), ("OO", 5, 2), ("OO", 6, 5), ("OO", 3, 6), ("OO", 4, 6), ("OO", 21, 20),
                   ("OO", 22, 21), ("OP", 22, 6, "DeformPercent"), ("OP", 23, 22, "d|DeformPercent"), ("OO", 7, 5),
                   ("OO", 24, 21), ("OP", 24, 7, "DeformPercent"), ("OP", 25, 24, "d|DeformPercent")]
    return zup_file(objects, connections, take("Morphing", 0, 3 * SECOND))


# skin_<type>_<mode>.fbx: the points (0, 0, 0), (1, 0, 0), (0, 1, 0), (1, 1, 0) of "Strip" (two triangles) bound at
# the identity to "BoneA", posed 2 along X, and "BoneB", posed 1 up and turned 90 degrees about Z. BoneA weighs the
# points 0, 1, 2 (and 3 with weight 0) by 1, 0.5, 0.25; BoneB the points 1, 2, 3 by 0.5, 0.25, 1. Blend weights
# 0, 0.5, 1, 0 by point.
SKIN_CASES = [("Linear", "Normalize"), ("Linear", "Total1"), ("Linear", "Additive"), ("DualQuaternion", "Normalize"),
              ("Blend", "Normalize")]


def skin_file(skinning, mode):
    points = [(0.0, 0.0, 0.0), (1.0, 0.0, 0.0), (0.0, 1.0, 0.0), (1.0, 1.0, 0.0)]
    objects = model(1, "Strip", {}, "Mesh") + mesh_geometry(2, "Strip", points, [(0, 1, 3), (0, 3, 2)])
    objects += model(3, "BoneA", {"Lcl Translation": (2.0, 0.0, 0.0)}, "LimbNode")
    objects += model(4, "BoneB", {"Lcl Translation": (0.0, 0.0, 1.0), "Lcl Rotation": (0.0, 0.0, 90.0)}, "LimbNode")
    identity = [1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0]
    objects += ('\tDeformer: 5, "Deformer::Strip", "Skin" {\n\t\tVersion: 101\n\t\tSkinningType: "%s"\n' % skinning
                + array("BlendIndexes", [0, 1, 2, 3]) + array("BlendWeights", [0.0, 0.5, 1.0, 0.0]) + "\t}\n")
    for cluster_id, name, indexes, weights in ((6, "BoneA", [0, 1, 2, 3], [1.0, 0.5, 0.25, 0.0]), (7, "BoneB", [1, 2, 3], [0.5, 0.25, 1.0])):
        objects += ('\tDeformer: %d, "SubDeformer::%s", "Cluster" {\n\t\tVersion: 100\n\t\tMode: "%s"\n' % (cluster_id, name, mode)
                    + array("Indexes", indexes) + array("Weights", weights) + array("Transform", identity)
                    + array("TransformLink", identity) + "\t}\n")
    connections = [("OO", 1, 0), ("OO", 2, 1), ("OO", 3, 0), ("OO", 4, 0), ("OO", 5, 2), ("OO", 6, 5), ("OO", 7, 5),
                   ("OO", 3, 6), ("OO", 4, 7)]
    return zup_file(objects, connections)


# Vertex caches beside a take "Sway" of 0 .. 1 s, each on its own triangle with its cache files in this folder:
#   cache_past_take.fbx   "Early": a PC2 cache of 40 samples from frame -5 (so -5/30 .. 34/30 s); "Maya": a Maya
#                         cache description of -0.2 .. 0.5 s (6000 ticks per second)
#   cache_impossible.fbx  "Counted": a PC2 header counting 1000000 samples of 3 points in a file of one sample;
#                         "Outside": a Maya channel whose range lies outside the cache's; "Missing": a PC2 cache whose
#                         file does not exist; "Kept": a PC2 cache of 10 samples from frame 0, inside the take
def pc2(start_frame, samples, stored_samples, points=3):
    return b"POINTCACHE2\x00" + struct.pack("<iiffi", 1, points, float(start_frame), 1.0, samples) + b"\x00" * (12 * points * stored_samples)


def maya_description(cache_range, channel_range):
    return ('<?xml version="1.0"?>\n<Autodesk_Cache_File>\n  <cacheType Type="OneFile" Format="mcx"/>\n'
            '  <time Range="%d-%d"/>\n  <cacheTimePerFrame TimePerFrame="200"/>\n  <cacheVersion Version="2.0"/>\n'
            '  <Channels>\n    <channel0 ChannelName="Wobble" ChannelType="FloatVectorArray" ChannelInterpretation="positions"'
            ' SamplingType="Regular" SamplingRate="200" StartTime="%d" EndTime="%d"/>\n  </Channels>\n</Autodesk_Cache_File>\n') % (
        cache_range + channel_range)


def cache_file(caches):
    objects, connections = stack_and_layer(900, 901, "Sway", SECOND), [("OO", 901, 900)]
    for n, (name, file_name, file_type) in enumerate(caches):
        base = 10 * (n + 1)
        objects += model(base, name, {"Lcl Translation": (float(n), 0.0, 0.0)}, "Mesh") + mesh_geometry(base + 1, name, TRIANGLE, [(0, 1, 2)])
        objects += ('\tDeformer: %d, "Deformer::%s", "VertexCacheDeformer" {\n\t\tVersion: 100\n\t\tProperties70:  {\n'
                    '\t\t\tP: "Channel", "KString", "", "", "Wobble"\n\t\t\tP: "CacheSet", "KString", "", "", ""\n'
                    '\t\t\tP: "Type", "enum", "", "",0\n\t\t\tP: "Active", "bool", "", "",1\n\t\t}\n\t}\n') % (base + 2, name)
        objects += ('\tCache: %d, "Cache::%s", "" {\n\t\tVersion: 100\n\t\tProperties70:  {\n'
                    '\t\t\tP: "CacheFile", "KString", "XRefUrl", "", "%s"\n'
                    '\t\t\tP: "CacheFileAbsolutePath", "KString", "XRefUrl", "", "/nonexistent/%s"\n'
                    '\t\t\tP: "CacheFileType", "enum", "", "",%d\n\t\t}\n\t}\n') % (base + 3, name, file_name, file_name, file_type)
        connections += [("OO", base, 0), ("OO", base + 1, base), ("OO", base + 2, base + 1), ("OO", base + 3, base + 2)]
    return zup_file(objects, connections, take("Sway", 0, SECOND))


def write_mesh_fixtures():
    files = {"mesh_parts.fbx": mesh_parts_file(), "blend_inbetween.fbx": blend_inbetween_file(),
             "cache_past_take.fbx": cache_file([("Early", "cache_past_take_early.pc2", 1), ("Maya", "cache_past_take_maya.xml", 2)]),
             "cache_impossible.fbx": cache_file([("Counted", "cache_impossible_counted.pc2", 1), ("Outside", "cache_impossible_outside.xml", 2),
                                                 ("Missing", "cache_impossible_missing.pc2", 1), ("Kept", "cache_impossible_kept.pc2", 1)])}
    for skinning, mode in SKIN_CASES:
        files["skin_%s_%s.fbx" % (skinning.lower(), mode.lower())] = skin_file(skinning, mode)
    for name, text in files.items():
        with open(os.path.join(HERE, name), "w") as f:
            f.write(text)
    binaries = {"cache_past_take_early.pc2": pc2(-5, 40, 40), "cache_impossible_counted.pc2": pc2(0, 1000000, 1),
                "cache_impossible_kept.pc2": pc2(0, 10, 10)}
    texts = {"cache_past_take_maya.xml": maya_description((-1200, 3000), (-1200, 3000)),
             "cache_impossible_outside.xml": maya_description((0, 6000), (-600000, 6000))}
    for name, data in binaries.items():
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(data)
    for name, text in texts.items():
        with open(os.path.join(HERE, name), "w") as f:
            f.write(text)


def main():
    if sys.argv[1:] == ["meshes"]:
        write_mesh_fixtures()
        return 0
    if sys.argv[1:] == ["cameras"]:
        write_camera_fixtures()
        write_blender_camera()
        return 0
    write_camera_fixtures()
    write_mesh_fixtures()
    expected = {}
    with tempfile.TemporaryDirectory() as folder:
        expected["blender"] = run_blender(folder)
        for name in ("scene_yup.fbx", "scene_zup.fbx", "skinned.fbx", "animated.fbx"):
            rewrite(os.path.join(folder, name), lambda records: None, target=os.path.join(HERE, name))
        rewrite(os.path.join(folder, "scene_zup.fbx"), lambda records: None, version=7500, target=os.path.join(HERE, "scene_zup_7500.fbx"))
        rewrite(os.path.join(folder, "blendshape.fbx"), merge_channels, target=os.path.join(HERE, "blendshape.fbx"))
    ascii_path = os.path.join(HERE, "scene_ascii.fbx")
    subprocess.run(["assimp", "export", os.path.join(HERE, "scene_zup.fbx"), ascii_path, "-ffbxa"], check=True, capture_output=True)
    with open(ascii_path) as f:
        text = f.read()
    for field, value in (("Year", 2000), ("Month", 1), ("Day", 1), ("Hour", 0), ("Minute", 0), ("Second", 0)):
        text = re.sub(r"(\n\t\t%s: )\d+" % field, r"\g<1>%d" % value, text, count=1)
    with open(ascii_path, "w") as f:
        f.write(text)
    for name, text in (("transforms.fbx", transforms_file()), ("animation.fbx", animation_file())):
        with open(os.path.join(HERE, name), "w") as f:
            f.write(text)
    expected["transforms"] = {"probe": PROBE, "world": assimp_world(os.path.join(HERE, "transforms.fbx"))}
    with open(os.path.join(HERE, "expected.json"), "w") as f:
        json.dump(expected, f, indent=1, sort_keys=True)
        f.write("\n")
    write_blender_camera()


if __name__ == "__main__":
    sys.exit(main())

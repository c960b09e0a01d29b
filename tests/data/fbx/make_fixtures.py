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
#   expected.json                     what Blender reported (positions, weights, shape keys, frames) and the world
#                                     positions of the probe triangles by assimp's "-fassjson" export
# Needs Blender 3.4 (Debian's "blender") and assimp (package assimp-utils).
import json, os, re, struct, subprocess, sys, tempfile, zlib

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


def main():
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


if __name__ == "__main__":
    sys.exit(main())

import json, os, re
A = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'assets') + '/ResAB'

def box(size, pos, color, rot=None):
    d = {"shape": "box", "size": size, "position": pos, "color": color}
    if rot: d["rotation"] = rot
    return d
def cyl(r, h, pos, color, seg=8, shape="cylinder", rot=None):
    d = {"shape": shape, "radius": r, "height": h, "position": pos, "color": color, "segments": seg}
    if rot: d["rotation"] = rot
    return d
def cone(r, h, pos, color, seg=8): return cyl(r, h, pos, color, seg, "cone")
def sph(r, pos, color, scale=None, sub=1):
    d = {"shape": "sphere", "radius": r, "subdivisions": sub, "position": pos, "color": color}
    if scale: d["scale"] = scale
    return d
def octa(size, pos, color, rot=None):
    d = {"shape": "octahedron", "size": size, "position": pos, "color": color}
    if rot: d["rotation"] = rot
    return d
def group(parts): return {"shape": "group", "parts": parts}
def renderer(parts, material="Standard"): return {"type": "MeshRenderer", "mesh": group(parts), "material": material}

def write(path, obj):
    full = os.path.join(A, path + '.prefab.json')
    os.makedirs(os.path.dirname(full), exist_ok=True)
    txt = json.dumps(obj, indent=2)
    txt = re.sub(r'\[\s+([-0-9.e]+),\s+([-0-9.e]+),\s+([-0-9.e]+)(,\s+([-0-9.e]+))?\s+\]',
                 lambda m: '[' + ', '.join(g for g in [m.group(1), m.group(2), m.group(3), m.group(5)] if g) + ']', txt)
    txt = re.sub(r'\[\s+([-0-9.e]+),\s+([-0-9.e]+)\s+\]', r'[\1, \2]', txt)
    # one shape per line
    txt = re.sub(r'\{\s*\n\s*"shape": "(box|cylinder|cone|sphere|octahedron|plane)"[^{}]*\}',
                 lambda m: json.dumps(json.loads(m.group(0))), txt)
    open(full, 'w').write(txt + '\n')
    print(full)

def deco(name, parts):
    write('Decorations/' + name, {"name": name, "components": [renderer(parts)]})

# ---------- props ----------
CONCRETE = '#c9c4ba'; DARK = '#5b5e63'; RED = '#d8352a'; WHITE = '#f4f4f4'; YELLOW = '#f1c232'
write('Props/PillarRight', {
    "name": "PillarRight",
    "components": [
        renderer([
            box([1.6, 0.4, 1.6], [0, 0.2, 0], DARK),
            box([1.1, 7.0, 1.1], [0, 3.9, 0], CONCRETE),
            box([1.5, 0.5, 1.5], [0, 7.5, 0], DARK),
            # chevron board facing the road (local +x)
            box([0.15, 1.6, 2.6], [0.65, 5.6, 0], WHITE),
            box([0.2, 1.2, 0.5], [0.7, 5.6, -0.8], RED, [35, 0, 0]),
            box([0.2, 1.2, 0.5], [0.7, 5.6, 0.0], RED, [35, 0, 0]),
            box([0.2, 1.2, 0.5], [0.7, 5.6, 0.8], RED, [35, 0, 0]),
            box([0.2, 0.5, 1.15], [0.7, 2.0, 0], YELLOW),
        ]),
        {"type": "BoxCollider", "center": [0, 3.9, 0], "size": [1.2, 7.8, 1.2]},
    ],
})

GEM = '#35d7ff'
write('Props/Gem', {
    "name": "Gem",
    "tag": "Coin",
    "components": [
        {"type": "SphereCollider", "isTrigger": True, "center": [0, 1.3, 0], "radius": 1.6},
        {"type": "Coin"},
    ],
    "children": [{
        "name": "Visual",
        "transform": {"position": [0, 1.3, 0]},
        "components": [{"type": "Rotator", "rotationVector": [0, 1, 0], "rotationSpeed": 140}, renderer([
            octa([1.3, 1.9, 1.3], [0, 0, 0], GEM),
            octa([0.7, 1.0, 0.7], [0, 0, 0], '#bff3ff', [0, 45, 0]),
        ])],
    }],
})

cubes = []
CUBE = 1.45
for row in range(2):
    for col in range(4):
        c = '#f08a24' if (row + col) % 2 == 0 else WHITE
        name = f"Cube{row}{col}"
        cubes.append({
            "name": name,
            "tag": "Obstacle",
            "transform": {"position": [round(-2.25 + col * 1.5, 3), round(CUBE / 2 + row * 1.5, 3), 0]},
            "components": [
                {"type": "MeshRenderer", "mesh": {"shape": "box", "size": [CUBE, CUBE, CUBE], "color": c},
                 "material": "Standard"},
                # A volume until hit; the hit makes the cubes solid bodies that tumble away.
                {"type": "BoxCollider", "isTrigger": True, "size": [CUBE, CUBE, CUBE]},
                {"type": "Rigidbody", "isKinematic": True, "useGravity": False, "mass": 40},
                {"type": "HittableObstacle", "parent": "@:HittableObstacle", "rigidbodies": [f"@{name}:Rigidbody"],
                 "colliders": [f"@{name}:BoxCollider"], "hitType": 0, "fxOnHitPrefab": "res:ResAB/FX/HitDust",
                 "HPCost": 1},
            ],
        })
write('Obstacles/CubesWall', {"name": "CubesWall", "components": [
    {"type": "HittableObstacle", "children": [f"@{c['name']}:HittableObstacle" for c in cubes], "hitType": 0, "HPCost": 1}],
    "children": cubes})

posts = []
for x in (-10.2, 10.2):
    posts += [box([1.2, 9, 1.2], [x, 4.5, 0], '#e6e6e6'), box([1.6, 0.5, 1.6], [x, 0.25, 0], DARK)]
write('Props/FinishLine', {
    "name": "FinishLine",
    "tag": "Finish",
    "components": [
        {"type": "BoxCollider", "isTrigger": True, "center": [0, 3, 0], "size": [18.4, 6, 2]},
    ],
    "children": [
        {"name": "Arch", "components": [renderer(posts + [
            box([21.6, 2.2, 0.6], [0, 9.6, 0], '#202020'),
        ])]},
        {"name": "Band", "components": [{"type": "MeshRenderer", "material": "Standard", "mesh": group([
            {"shape": "plane", "size": [18.4, 3], "columns": 16, "rows": 2, "checker": '#111111', "color": WHITE,
             "position": [0, 0.04, 0]},
            {"shape": "plane", "size": [20.8, 1.6], "columns": 20, "rows": 2, "checker": '#111111', "color": WHITE,
             "position": [0, 9.6, -0.32], "rotation": [-90, 0, 0]},
            {"shape": "plane", "size": [20.8, 1.6], "columns": 20, "rows": 2, "checker": '#111111', "color": WHITE,
             "position": [0, 9.6, 0.32], "rotation": [90, 0, 0]},
        ])}]},
    ],
})

# ---------- decorations ----------
TRUNK = '#7a5230'; LEAF = '#3f8f3a'; LEAF2 = '#2f6e37'; PINE = '#2a5e3b'; ROCK = '#8a8a86'; SAND = '#c98f55'
deco('TreeRound', [cyl(0.35, 3, [0, 1.5, 0], TRUNK, 6), sph(2.2, [0, 4.4, 0], LEAF, [1, 0.9, 1]),
                   sph(1.3, [0.9, 5.3, 0.4], '#4fa446')])
deco('TreePine', [cyl(0.3, 2, [0, 1, 0], TRUNK, 6), cone(2.0, 3.2, [0, 3.4, 0], PINE, 7),
                  cone(1.5, 2.8, [0, 5.0, 0], PINE, 7), cone(0.9, 2.2, [0, 6.5, 0], '#33704a', 7)])
deco('Bush', [sph(1.1, [0, 0.6, 0], LEAF2, [1.1, 0.7, 1]), sph(0.7, [0.7, 0.6, 0.3], LEAF, [1, 0.8, 1])])
deco('Rock', [octa([2.4, 1.6, 2.0], [0, 0.5, 0], ROCK, [8, 20, 5]), octa([1.2, 0.9, 1.1], [0.9, 0.3, 0.4], '#9c9b95', [0, 50, 10])])
deco('Barn', [box([10, 5, 7], [0, 2.5, 0], '#a8322b'), box([10.4, 0.6, 5.2], [0, 6.3, -1.8], '#4b4b4b', [-38, 0, 0]),
              box([10.4, 0.6, 5.2], [0, 6.3, 1.8], '#4b4b4b', [38, 0, 0]), box([3, 3.6, 0.2], [0, 1.8, 3.55], WHITE),
              box([2.6, 3.2, 0.22], [0, 1.8, 3.56], '#8e2a24')])
deco('Cactus', [cyl(0.45, 4, [0, 2, 0], '#4c8b3f', 7), cyl(0.3, 1.2, [0.8, 2.2, 0], '#4c8b3f', 6, rot=[0, 0, 90]),
                cyl(0.28, 1.4, [1.3, 2.9, 0], '#4c8b3f', 6), cyl(0.26, 1.0, [-0.7, 1.8, 0], '#4c8b3f', 6, rot=[0, 0, 90]),
                cyl(0.24, 1.2, [-1.1, 2.4, 0], '#4c8b3f', 6)])
deco('RockLarge', [octa([8, 5, 7], [0, 1.8, 0], '#b0764a', [5, 30, 0]), octa([4, 3, 4], [2.6, 1.0, 1.5], '#c2875a', [0, 10, 8])])
deco('Mesa', [cyl(14, 12, [0, 6, 0], '#b5653b', 9), cyl(13.5, 1.2, [0, 12.6, 0], '#c97b4b', 9),
              cyl(6, 5, [5, 2.5, 5], '#a95a34', 7)])
deco('StreetLamp', [cyl(0.18, 7, [0, 3.5, 0], '#55595e', 6), box([0.2, 0.2, 2.2], [0, 7.0, 1.0], '#55595e'),
                    box([0.6, 0.25, 1.0], [0, 6.85, 1.9], '#ffe9a8'), box([0.6, 0.4, 0.6], [0, 0.2, 0], '#3c3f43')])
def building(w, h, d, wall, win):
    parts = [box([w, h, d], [0, h / 2, 0], wall), box([w + 0.4, 0.4, d + 0.4], [0, h + 0.2, 0], '#4a4a4a')]
    floors = int(h // 3.2)
    for f in range(floors):
        y = 1.8 + f * 3.2
        parts.append(box([w + 0.06, 1.1, d * 0.8], [0, y, 0], win))
        parts.append(box([w * 0.8, 1.1, d + 0.06], [0, y, 0], win))
    return parts
deco('BuildingLow', building(9, 7, 8, '#d9c7a3', '#4f6f8f'))
deco('BuildingTall', building(12, 26, 11, '#9aa3ad', '#2f4f6f'))
deco('Billboard', [cyl(0.2, 5, [-2.2, 2.5, 0], '#55595e', 6), cyl(0.2, 5, [2.2, 2.5, 0], '#55595e', 6),
                   box([6.4, 3.2, 0.3], [0, 6.2, 0], '#f4f4f4'), box([6.0, 1.3, 0.34], [0, 6.7, 0], '#e14b3a'),
                   box([6.0, 1.1, 0.34], [0, 5.5, 0], '#2f7ad8')])
deco('TreeDead', [cyl(0.3, 5, [0, 2.5, 0], '#5e4a3a', 5), cyl(0.15, 2.2, [0.7, 3.6, 0], '#5e4a3a', 5, rot=[0, 0, -45]),
                  cyl(0.12, 1.8, [-0.6, 4.2, 0.2], '#5e4a3a', 5, rot=[10, 0, 50])])
# extra kinds so every set can carry five
deco('DryBush', [sph(0.9, [0, 0.45, 0], '#a89257', [1.2, 0.6, 1]), sph(0.5, [0.6, 0.4, 0.4], '#bfa56a', [1, 0.8, 1])])
deco('Kiosk', [box([3, 2.6, 2.2], [0, 1.3, 0], '#3a8fb7'), box([3.6, 0.3, 2.8], [0, 2.75, 0], '#f2c531'),
               box([3.02, 0.9, 1.2], [0, 1.5, 0.6], '#e8f3f8')])
deco('Stump', [cyl(0.6, 0.8, [0, 0.4, 0], '#6b4a2e', 7), cyl(0.5, 0.05, [0, 0.82, 0], '#c9a26b', 7)])

import json, math, os, re
D = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'assets') + '/ResAB/Roads/Completed'

def load(n): return json.load(open(os.path.join(D, n + '.prefab.json')))
def save(n, d):
    txt = json.dumps(d, indent=2)
    txt = re.sub(r'\[\s+([-0-9.e]+),\s+([-0-9.e]+),\s+([-0-9.e]+)\s+\]', r'[\1, \2, \3]', txt)
    txt = re.sub(r'\[\s+([-0-9.e]+),\s+([-0-9.e]+)\s+\]', r'[\1, \2]', txt)
    txt = re.sub(r'"triangles": \[[^\]]*\]', lambda m: '"triangles": ' + json.dumps(json.loads(m.group(0)[13:])), txt)
    txt = re.sub(r'"vertices": \[(\s*\[[^\]]*\],?)+\s*\]', lambda m: '"vertices": ' + json.dumps(json.loads(m.group(0)[12:])), txt)
    txt = re.sub(r'\{\s*\n\s*"shape": "(box|cylinder|cone|sphere|octahedron|plane)"[^{}]*\}',
                 lambda m: json.dumps(json.loads(m.group(0))), txt)
    open(os.path.join(D, n + '.prefab.json'), 'w').write(txt + '\n')

def bez(p, t):
    u = 1 - t
    return [u*u*u*p[0][i] + 3*u*u*t*p[1][i] + 3*u*t*t*p[2][i] + t*t*t*p[3][i] for i in range(3)]

def set_content(d, kids):
    d['children'] = [c for c in d['children'] if c.get('name') != 'Content'] + [{"name": "Content", "children": kids}]

# Drift zone: trigger boxes along the bend (overlaps only count the car in and out once each box).
d = load('sweep-drift')
pts = next(c for c in d['components'] if c['type'] == 'BezierSpline')['points']
zones = []
for c in range((len(pts) - 1) // 3):
    cp = pts[3*c:3*c+4]
    for k in range(4):
        t0, t1 = k / 4, (k + 1) / 4
        a, b = bez(cp, t0), bez(cp, t1)
        mid = [(a[0]+b[0])/2, 0, (a[2]+b[2])/2]
        yaw = math.degrees(math.atan2(b[0]-a[0], b[2]-a[2]))
        ln = math.hypot(b[0]-a[0], b[2]-a[2])
        zones.append({"name": f"DriftZone{len(zones)}", "tag": "DriftStatusChanger",
                      "transform": {"position": [round(mid[0], 3), 1.5, round(mid[2], 3)], "rotation": [0, round(yaw, 3), 0]},
                      "components": [{"type": "BoxCollider", "isTrigger": True, "size": [16, 3, round(ln + 2, 3)]}]})
set_content(d, zones)
save('sweep-drift', d)

def hittable(name, tag, pos, parts, size, center):
    return {"name": name, "tag": tag, "transform": {"position": pos},
            "components": [
                {"type": "MeshRenderer", "material": "Standard", "mesh": {"shape": "group", "parts": parts}},
                {"type": "BoxCollider", "isTrigger": True, "center": center, "size": size},
                {"type": "Rigidbody", "isKinematic": True, "useGravity": False, "mass": 30},
                {"type": "HittableObstacle", "rigidbodies": [f"@Content/{name}:Rigidbody"],
                 "colliders": [f"@Content/{name}:BoxCollider"], "hitType": 0,
                 "fxOnHitPrefab": "res:ResAB/FX/HitSparks", "HPCost": 1}]}

# Obstacles: striped road barriers blocking one lane at a time.
barrier = [{"shape": "box", "size": [3.2, 0.5, 0.3], "position": [0, 1.0, 0], "color": "#f4f4f4"},
           {"shape": "box", "size": [0.8, 0.52, 0.32], "position": [-1.0, 1.0, 0], "color": "#d8352a"},
           {"shape": "box", "size": [0.8, 0.52, 0.32], "position": [1.0, 1.0, 0], "color": "#d8352a"},
           {"shape": "box", "size": [0.2, 1.0, 0.2], "position": [-1.3, 0.5, 0], "color": "#55595e"},
           {"shape": "box", "size": [0.2, 1.0, 0.2], "position": [1.3, 0.5, 0], "color": "#55595e"},
           {"shape": "box", "size": [0.8, 0.1, 0.8], "position": [-1.3, 0.05, 0], "color": "#55595e"},
           {"shape": "box", "size": [0.8, 0.1, 0.8], "position": [1.3, 0.05, 0], "color": "#55595e"}]
d = load('obstacles-straight')
set_content(d, [hittable(f"Obstacle{i}", "Obstacle", p, barrier, [3.2, 1.4, 0.8], [0, 0.7, 0])
                for i, p in enumerate([[5, 0, 25], [-5, 0, 50], [5, 0, 68]])])
save('obstacles-straight', d)

# Zombies: slow figures in the lanes, worth gems when run over.
zombie = [{"shape": "box", "size": [0.5, 0.9, 0.35], "position": [-0.15, 0.45, 0], "color": "#3b4a6b"},
          {"shape": "box", "size": [0.5, 0.9, 0.35], "position": [0.15, 0.45, 0], "color": "#3b4a6b", "rotation": [-15, 0, 0]},
          {"shape": "box", "size": [0.8, 0.9, 0.45], "position": [0, 1.35, 0], "color": "#6b7f3a"},
          {"shape": "box", "size": [0.22, 0.22, 0.8], "position": [-0.45, 1.55, -0.35], "color": "#7fae6a"},
          {"shape": "box", "size": [0.22, 0.22, 0.8], "position": [0.45, 1.55, -0.35], "color": "#7fae6a"},
          {"shape": "box", "size": [0.5, 0.5, 0.5], "position": [0, 2.05, -0.05], "color": "#8fbf74"},
          {"shape": "box", "size": [0.1, 0.08, 0.05], "position": [-0.12, 2.1, -0.31], "color": "#e03020"},
          {"shape": "box", "size": [0.1, 0.08, 0.05], "position": [0.12, 2.1, -0.31], "color": "#e03020"}]
d = load('zombies-straight')
zs = []
for i, p in enumerate([[-5, 0, 18], [4, 0, 30], [6, 0, 42], [-4, 0, 54], [-6, 0, 62], [5, 0, 72]]):
    z = hittable(f"Zombie{i}", "Zombie", p, zombie, [1.0, 2.3, 0.8], [0, 1.15, 0])
    z["transform"]["rotation"] = [0, 180, 0]
    z["components"][3]["fxOnHitPrefab"] = "res:ResAB/FX/HitDust"
    z["components"][3]["HPCost"] = 0
    zs.append(z)
set_content(d, zs)
save('zombies-straight', d)

# Balls: big beach balls the car bats away.
d = load('balls-straight')
balls = []
cols = ['#f05a3c', '#3c8df0', '#f0c93c', '#4cc764', '#c45cf0']
for i, p in enumerate([[-5, 0, 16], [5, 0, 28], [-4, 0, 40], [5, 0, 52], [-5, 0, 64], [3, 0, 74]]):
    balls.append({"name": f"Ball{i}", "tag": "Ball", "transform": {"position": [p[0], 1.2, p[2]]},
                  "components": [
                      {"type": "MeshRenderer", "material": "Standard", "mesh": {"shape": "group", "parts": [
                          {"shape": "sphere", "radius": 1.2, "subdivisions": 1, "color": cols[i % 5]},
                          {"shape": "sphere", "radius": 1.21, "subdivisions": 1, "color": "#f4f4f4", "scale": [0.35, 1, 1]}]}},
                      {"type": "SphereCollider", "isTrigger": True, "radius": 1.2},
                      {"type": "Rigidbody", "isKinematic": True, "useGravity": False, "mass": 2}]})
set_content(d, balls)
save('balls-straight', d)
print('ok')

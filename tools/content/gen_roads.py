import json, math, os, sys
D = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'assets') + '/ResAB/Roads/Completed'
ASPHALT = '#3b3f45'
SHOULDER = '#8c8f93'
KERB_R = '#d83a2e'
KERB_W = '#f2f2f2'
LINE = '#f4f4f0'
CENTRE = '#f2c531'
HALF = 8.0
EDGE = 9.2

def bez(p, t):
    u = 1 - t
    return [u*u*u*p[0][i] + 3*u*u*t*p[1][i] + 3*u*t*t*p[2][i] + t*t*t*p[3][i] for i in range(3)]

def sample(points, n):
    out = []
    curves = (len(points) - 1) // 3
    for c in range(curves):
        cp = points[3*c:3*c+4]
        for s in range(n + (1 if c == curves - 1 else 0)):
            out.append(bez(cp, s / n))
    return out

def is_straight(points):
    return all(abs(p[0]) < 1e-6 for p in points)

def collision(points, n):
    path = sample(points, n)
    verts, tris = [], []
    for i, p in enumerate(path):
        a = path[max(i - 1, 0)]; b = path[min(i + 1, len(path) - 1)]
        dx, dz = b[0] - a[0], b[2] - a[2]
        l = math.hypot(dx, dz)
        rx, rz = dz / l, -dx / l  # right of travel (left-handed, y up)
        verts.append([round(p[0] - rx*EDGE, 4), 0, round(p[2] - rz*EDGE, 4)])
        verts.append([round(p[0] + rx*EDGE, 4), 0, round(p[2] + rz*EDGE, 4)])
    for i in range(len(path) - 1):
        l0, r0, l1, r1 = 2*i, 2*i+1, 2*i+2, 2*i+3
        tris += [l0, l1, r0, r0, l1, r1]
    return {"vertices": verts, "triangles": tris}

for f in sorted(os.listdir(D)):
    path = os.path.join(D, f)
    d = json.load(open(path))
    spline = next(c for c in d['components'] if c['type'] == 'BezierSpline')
    pts = spline['points']
    straight = is_straight(pts)
    side = [SHOULDER] if straight else [KERB_R]
    profile = {
        "points": [[-EDGE, 0.0], [-HALF, 0.0], [HALF, 0.0], [EDGE, 0.0]],
        "colors": [side[0], ASPHALT, side[0]],
    }
    if not straight:
        profile["altColors"] = [KERB_W, ASPHALT, KERB_W]
        profile["altLength"] = 2.0
    markings = [
        {"offset": -7.4, "width": 0.3, "color": LINE},
        {"offset": 7.4, "width": 0.3, "color": LINE},
        {"offset": 0.0, "width": 0.25, "dash": 4.0, "gap": 5.0, "start": 1.0, "color": CENTRE},
    ]
    mesh = {"shape": "strip", "bezier": pts, "samples": 4 if straight else 16,
            "profile": profile, "markings": markings}
    road = {
        "name": "Road",
        "layer": "Road",
        "components": [
            {"type": "MeshRenderer", "mesh": mesh, "material": "Standard"},
        ],
    }
    if straight:
        length = pts[-1][2]
        road["components"].append({"type": "BoxCollider", "center": [0, -0.25, round(length / 2, 4)],
                                   "size": [2 * EDGE, 0.5, length]})
    else:
        road["components"].append({"type": "MeshCollider", "mesh": collision(pts, 16)})
    kids = [c for c in d.get('children', []) if c.get('name') != 'Road']
    kids.append(road)
    d['children'] = kids
    txt = json.dumps(d, indent=2)
    # Keep number arrays on one line, as the hand-written templates do.
    import re
    txt = re.sub(r'\[\s+([-0-9.e]+),\s+([-0-9.e]+),\s+([-0-9.e]+)\s+\]', r'[\1, \2, \3]', txt)
    txt = re.sub(r'\[\s+([-0-9.e]+),\s+([-0-9.e]+)\s+\]', r'[\1, \2]', txt)
    txt = re.sub(r'"triangles": \[[^\]]*\]', lambda m: '"triangles": ' + json.dumps(json.loads(m.group(0)[13:])), txt)
    txt = re.sub(r'"vertices": \[(\s*\[[^\]]*\],?)+\s*\]', lambda m: '"vertices": ' + json.dumps(json.loads(m.group(0)[12:])), txt)
    open(path, 'w').write(txt + '\n')
    print(f, 'straight' if straight else 'bend')

"""Synthesizes every sound of the game into assets/ResAB/Sounds/ (16-bit mono WAV, 22050 Hz).

Nothing is recorded: each sound is a small recipe of oscillators, noise and filters, so it can be
retuned here and re-run. Levels are set per sound (peak in dBFS) so that the game's own volumes give
a balanced mix; loops are made seamless (periodic content, or tails wrapped around to the start).
"""
import math, os, random, struct, wave

RATE = 22050
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'assets', 'ResAB', 'Sounds')
rng = random.Random(20261224)
TAU = 2 * math.pi


# ---- building blocks -------------------------------------------------------------------------

def zeros(seconds):
    return [0.0] * int(round(seconds * RATE))

def add(dst, src, at=0, gain=1.0, wrap=False):
    """Mixes src into dst starting at sample `at`; with wrap the part past the end goes to the start."""
    n = len(dst)
    for i, s in enumerate(src):
        j = at + i
        if j >= n:
            if not wrap:
                break
            j %= n
        dst[j] += s * gain
    return dst

def env_adsr(n, a, d, s, r, hold=None):
    """Attack, decay (to level s), sustain until `hold` samples, release; all in seconds except s."""
    a, d, r = int(a * RATE), int(d * RATE), int(r * RATE)
    hold = n - r if hold is None else hold
    out = []
    for i in range(n):
        if i < a:
            v = i / max(a, 1)
        elif i < a + d:
            v = 1 - (1 - s) * (i - a) / max(d, 1)
        elif i < hold:
            v = s
        else:
            v = s * max(0.0, 1 - (i - hold) / max(r, 1))
        out.append(v)
    return out

def env_exp(n, decay, attack=0.002):
    a = max(1, int(attack * RATE))
    return [(i / a if i < a else 1.0) * math.exp(-(i / RATE) / decay) for i in range(n)]

def tone(freq, seconds, shape='sine', phase=0.0, freq_end=None, vibrato=(0, 0)):
    """An oscillator with an optional linear glide and vibrato (rate Hz, depth in semitones)."""
    n = int(round(seconds * RATE))
    out, ph = [], phase
    for i in range(n):
        t = i / n
        f = freq if freq_end is None else freq + (freq_end - freq) * t
        if vibrato[0]:
            f *= 2 ** (vibrato[1] * math.sin(TAU * vibrato[0] * i / RATE) / 12)
        ph += f / RATE
        x = ph % 1.0
        if shape == 'sine':
            v = math.sin(TAU * x)
        elif shape == 'tri':
            v = 4 * abs(x - 0.5) - 1
        elif shape == 'saw':
            v = soft_saw(x, f)
        else:  # square with softened edges
            v = math.tanh(4 * math.sin(TAU * x)) * 0.8
        out.append(v)
    return out

def soft_saw(x, f):
    # A few harmonics instead of a naive ramp: no aliasing hiss at high notes.
    k = max(1, min(12, int(RATE / 2 / max(f, 1)) - 1))
    return sum(math.sin(TAU * x * h) / h for h in range(1, k + 1)) * 0.6

def noise(seconds):
    return [rng.uniform(-1, 1) for _ in range(int(round(seconds * RATE)))]

def mul(a, b):
    return [x * y for x, y in zip(a, b)]

def scale(a, g):
    return [x * g for x in a]

def lowpass(a, cutoff):
    out, y = [], 0.0
    k = 1 - math.exp(-TAU * cutoff / RATE)
    for x in a:
        y += k * (x - y)
        out.append(y)
    return out

def highpass(a, cutoff):
    lp = lowpass(a, cutoff)
    return [x - y for x, y in zip(a, lp)]

def bandpass(a, center, q=2.0, center_end=None):
    """State-variable band-pass, optionally sweeping its centre."""
    out, low, band = [], 0.0, 0.0
    n = len(a)
    for i, x in enumerate(a):
        c = center if center_end is None else center * (center_end / center) ** (i / n)
        f = 2 * math.sin(math.pi * min(c, RATE / 6) / RATE)
        high = x - low - band / q
        band += f * high
        low += f * band
        out.append(band)
    return out

def crossfade_loop(a, loop_len):
    """a is longer than loop_len: its overhang is faded into the start, so the loop point is seamless."""
    x = len(a) - loop_len
    out = a[:loop_len]
    for i in range(x):
        w = i / x
        out[i] = out[i] * math.sin(w * math.pi / 2) + a[loop_len + i] * math.cos(w * math.pi / 2)
    return out

def normalize(a, peak_db):
    peak = max(1e-9, max(abs(x) for x in a))
    return scale(a, 10 ** (peak_db / 20) / peak)

def remove_dc(a):
    # Only for loops: a constant offset is inaudible but eats headroom in the mix.
    mean = sum(a) / len(a)
    return [x - mean for x in a]

def normalize_rms(a, rms_db):
    """Loops are balanced by loudness, not by their peaks: a dense hum is louder than its peak says."""
    a = remove_dc(a)
    rms = math.sqrt(sum(x * x for x in a) / len(a))
    return scale(a, 10 ** (rms_db / 20) / max(rms, 1e-9))

def fade_edges(a, fade_in=0.002, fade_out=0.01):
    n = len(a)
    fi, fo = int(fade_in * RATE), int(fade_out * RATE)
    for i in range(min(fi, n)):
        a[i] *= i / fi
    for i in range(min(fo, n)):
        a[n - 1 - i] *= i / fo
    return a

def write(name, samples):
    os.makedirs(OUT, exist_ok=True)
    path = os.path.join(OUT, name + '.wav')
    with wave.open(path, 'wb') as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b''.join(struct.pack('<h', max(-32767, min(32767, int(round(s * 32767))))) for s in samples))
    print(f'{name:14s} {len(samples) / RATE:5.2f} s  peak {20 * math.log10(max(abs(s) for s in samples)):6.1f} dBFS')

def note(n):
    """MIDI note number to Hz."""
    return 440.0 * 2 ** ((n - 69) / 12)


# ---- the car ---------------------------------------------------------------------------------

def engine_loop():
    # One second of a four-cylinder hum at 80 Hz: every partial and the firing pulse are whole
    # hertz, so the second repeats exactly; the noise part is cross-faded.
    n = RATE
    f0 = 80
    out = [0.0] * n
    for h, amp in [(1, 1.0), (2, 0.55), (3, 0.42), (4, 0.3), (5, 0.2), (6, 0.16), (8, 0.1), (10, 0.06), (12, 0.04)]:
        ph = rng.random()
        for i in range(n):
            out[i] += amp * math.sin(TAU * (f0 * h * i / RATE + ph))
    # Firing pulses: a gentle 40 Hz throb on top.
    for i in range(n):
        out[i] *= 0.85 + 0.15 * math.sin(TAU * 40 * i / RATE)
    rumble = crossfade_loop(lowpass(noise(1.1), 400), n)
    out = [math.tanh(1.2 * (x + 0.25 * r)) for x, r in zip(out, rumble)]
    return normalize_rms(out, -14)

def tyre_squeal():
    n = RATE
    out = [0.0] * n
    # Whole-hertz partials wobbling at whole-hertz rates: periodic over the second.
    for f, amp, wob in [(1250, 1.0, 3), (1875, 0.5, 5), (2500, 0.3, 4), (1500, 0.4, 7)]:
        ph = 0.0
        for i in range(n):
            ff = f + 25 * math.sin(TAU * wob * i / RATE)
            ph += ff / RATE
            out[i] += amp * math.sin(TAU * ph)
    # The phase walk above is not whole cycles; the cross-fade below makes the seam inaudible anyway.
    ext = out + out[:int(0.15 * RATE)]
    hiss = bandpass(noise(1.15), 1800, 1.5)
    ext = [x * 0.6 + h * 1.2 for x, h in zip(ext, hiss)]
    return normalize_rms(crossfade_loop(ext, n), -18)

def swish():
    s = 0.38
    x = bandpass(noise(s), 500, 2.5, center_end=3000)
    e = env_adsr(len(x), 0.12, 0.05, 0.8, 0.2)
    return normalize(fade_edges(mul(x, e)), -7)


# ---- pickups and hits ------------------------------------------------------------------------

def gem():
    # A small bell: C6 with inharmonic partials, then a fifth above it a moment later.
    out = zeros(0.5)
    for start, f in [(0.0, note(84)), (0.06, note(91))]:
        n = int((0.5 - start) * RATE)
        partials = [(1, 1.0, 0.22), (2.0, 0.35, 0.12), (2.76, 0.25, 0.08), (5.4, 0.1, 0.04)]
        b = [0.0] * n
        for ratio, amp, dec in partials:
            for i, v in enumerate(env_exp(n, dec, 0.001)):
                b[i] += amp * v * math.sin(TAU * f * ratio * i / RATE)
        add(out, b, int(start * RATE), 0.8 if start else 1.0)
    return normalize(fade_edges(out), -5)

def hit():
    s = 0.42
    thump = mul(tone(130, s, freq_end=40), env_exp(int(s * RATE), 0.09))
    crunch = mul(lowpass(noise(s), 2500), env_exp(int(s * RATE), 0.06))
    return normalize(fade_edges([math.tanh(1.5 * (a + 0.7 * b)) for a, b in zip(thump, crunch)]), -3)

def wall_crash():
    s = 1.2
    n = int(s * RATE)
    thump = mul(tone(90, s, freq_end=30), env_exp(n, 0.15))
    crunch = mul(lowpass(noise(s), 3500), env_exp(n, 0.25))
    metal = [0.0] * n
    for f, amp, dec in [(523, 0.5, 0.5), (811, 0.4, 0.35), (1247, 0.3, 0.3), (1931, 0.2, 0.2)]:
        for i, v in enumerate(env_exp(n, dec)):
            metal[i] += amp * v * math.sin(TAU * f * i / RATE)
    debris = mul(highpass(noise(s), 3000), [0.3 * v for v in env_exp(n, 0.4, 0.08)])
    out = [math.tanh(1.3 * (a + 0.8 * b + 0.35 * c + d)) for a, b, c, d in zip(thump, crunch, metal, debris)]
    return normalize(fade_edges(out, fade_out=0.05), -2)

def stinger(notes, whoosh_up):
    s = 0.7
    out = zeros(s)
    w = bandpass(noise(0.35), 400 if whoosh_up else 3000, 2.0, center_end=3000 if whoosh_up else 500)
    add(out, mul(w, env_adsr(len(w), 0.2, 0.05, 0.6, 0.1)), 0, 0.5)
    for k, m in enumerate(notes):
        t = tone(note(m), 0.3, 'square')
        add(out, mul(t, env_exp(len(t), 0.12)), int((0.12 + 0.09 * k) * RATE), 0.5)
    return normalize(fade_edges(lowpass(out, 6000)), -6)

def ball_hit():
    s = 0.4
    n = int(s * RATE)
    boing = mul(tone(420, s, freq_end=250, vibrato=(18, 0.6)), env_exp(n, 0.12))
    knock = mul(lowpass(noise(s), 1500), env_exp(n, 0.015))
    return normalize(fade_edges([a + 1.5 * b for a, b in zip(boing, knock)]), -5)

def zombie_hit():
    s = 0.5
    n = int(s * RATE)
    groan = mul(tone(190, s, 'saw', freq_end=85, vibrato=(9, 0.8)), env_adsr(n, 0.02, 0.1, 0.6, 0.25))
    splat = mul(lowpass(noise(s), 900), env_exp(n, 0.07))
    return normalize(fade_edges([0.6 * a + b for a, b in zip(lowpass(groan, 1500), splat)]), -4)

def finish():
    out = zeros(1.8)
    for k, m in enumerate([72, 76, 79, 84]):
        t = tone(note(m), 0.35, 'square')
        add(out, mul(t, env_exp(len(t), 0.15)), int(k * 0.11 * RATE), 0.4)
    for m in [72, 76, 79, 84, 88]:
        t = tone(note(m), 1.3, 'saw', vibrato=(5, 0.08))
        add(out, mul(t, env_adsr(len(t), 0.02, 0.2, 0.6, 0.7)), int(0.46 * RATE), 0.22)
    return normalize(fade_edges(lowpass(out, 5000), fade_out=0.05), -4)

def star_pop():
    s = 0.32
    n = int(s * RATE)
    pop = mul(tone(300, 0.06, freq_end=900), env_exp(int(0.06 * RATE), 0.02))
    out = [0.0] * n
    add(out, pop)
    for k, m in enumerate([88, 95]):
        t = tone(note(m), 0.22, 'tri')
        add(out, mul(t, env_exp(len(t), 0.07)), int((0.03 + 0.05 * k) * RATE), 0.5)
    return normalize(fade_edges(out), -6)

def gem_tick():
    t = tone(note(96), 0.05, 'tri')
    return normalize(fade_edges(mul(t, env_exp(len(t), 0.012))), -10)

def click():
    s = 0.045
    t = tone(1800, s, freq_end=900)
    k = mul(highpass(noise(s), 2000), env_exp(int(s * RATE), 0.004))
    return normalize(fade_edges([0.7 * a * e + b for a, e, b in zip(t, env_exp(len(t), 0.01), k)]), -9)


# ---- music -----------------------------------------------------------------------------------

def kick(seconds=0.3):
    n = int(seconds * RATE)
    return mul(tone(140, seconds, freq_end=45), env_exp(n, 0.08))

def snare(seconds=0.22):
    n = int(seconds * RATE)
    body = mul(tone(190, seconds), env_exp(n, 0.04))
    rattle = mul(highpass(noise(seconds), 1500), env_exp(n, 0.07))
    return [0.5 * a + 0.7 * b for a, b in zip(body, rattle)]

def hat(seconds=0.05):
    return mul(highpass(noise(seconds), 6000), env_exp(int(seconds * RATE), 0.015))

def pad(freqs, seconds):
    n = int(seconds * RATE)
    e = env_adsr(n, 0.3, 0.3, 0.8, 0.6)
    out = [0.0] * n
    for f in freqs:
        for detune in (0.997, 1.003):
            t = tone(f * detune, seconds, 'tri', phase=rng.random())
            for i in range(n):
                out[i] += t[i] * e[i]
    return lowpass(out, 2200)

def music_garage():
    # 4 bars at 120 bpm = 8 s. A relaxed loop for browsing cars: soft pads, a round bass, light hats.
    beat = 0.5
    length = int(16 * beat * RATE)
    out = [0.0] * length
    chords = [[57, 60, 64], [53, 57, 60], [48, 52, 55], [55, 59, 62]]  # Am F C G
    roots = [45, 41, 36, 43]
    for bar, (chord, root) in enumerate(zip(chords, roots)):
        t0 = int(bar * 4 * beat * RATE)
        add(out, pad([note(m) for m in chord], 4 * beat + 0.3), t0, 0.16, wrap=True)
        for b, m in enumerate([root, root + 12, root + 7, root + 12]):
            bass = tone(note(m), beat * 0.9, 'sine')
            add(out, mul(bass, env_adsr(len(bass), 0.01, 0.1, 0.7, 0.15)), t0 + int(b * beat * RATE), 0.35, wrap=True)
        for b in range(8):
            add(out, hat(), t0 + int((b + 0.5) * beat / 2 * RATE * 2 / 2), 0.08 if b % 2 else 0.05, wrap=True)
        if bar % 2 == 0:
            add(out, kick(), t0, 0.4, wrap=True)
    # Bell melody, sparse.
    melody = [(0, 76), (1.5, 74), (2, 72), (4, 72), (5.5, 71), (6, 69), (8, 67), (9.5, 69), (10, 72), (12, 71), (13, 67), (14, 74)]
    for at, m in melody:
        t = tone(note(m), 1.0, 'sine')
        t2 = tone(note(m) * 2, 1.0, 'sine')
        b = [x + 0.25 * y for x, y in zip(t, t2)]
        add(out, mul(b, env_exp(len(b), 0.35)), int(at * beat * RATE), 0.14, wrap=True)
    return normalize(remove_dc(out), -4)

def music_race():
    # 4 bars at 135 bpm (7.11 s, a whole number of samples): driving bass, four-on-the-floor, an arp.
    beat = 60 / 135
    length = int(round(16 * beat * RATE))
    out = [0.0] * length
    roots = [40, 36, 43, 38]  # Em C G D
    arps = [[64, 67, 71, 76], [60, 64, 67, 72], [67, 71, 74, 79], [62, 66, 69, 74]]
    for bar in range(4):
        t0 = int(round(bar * 4 * beat * RATE))
        for b in range(4):
            add(out, kick(), t0 + int(round(b * beat * RATE)), 0.5, wrap=True)
            if b % 2 == 1:
                add(out, snare(), t0 + int(round(b * beat * RATE)), 0.3, wrap=True)
        for e in range(8):
            m = roots[bar] + (12 if e % 2 else 0)
            bass = lowpass(tone(note(m), beat / 2 * 0.85, 'saw'), 700)
            add(out, mul(bass, env_adsr(len(bass), 0.005, 0.05, 0.7, 0.05)),
                t0 + int(round(e * beat / 2 * RATE)), 0.28, wrap=True)
        for s in range(16):
            add(out, hat(), t0 + int(round(s * beat / 4 * RATE)), 0.07 if s % 2 else 0.11, wrap=True)
            m = arps[bar][s % 4]
            a = tone(note(m), beat / 4 * 0.9, 'square')
            add(out, mul(lowpass(a, 3000), env_exp(len(a), 0.06)), t0 + int(round(s * beat / 4 * RATE)), 0.07,
                wrap=True)
    return normalize(remove_dc(out), -3)


SOUNDS = {
    'EngineLoop': engine_loop, 'TyreSqueal': tyre_squeal, 'Swish': swish,
    'Gem': gem, 'Hit': hit, 'WallCrash': wall_crash,
    'CloseCall': lambda: stinger([76, 83], True), 'NearMiss': lambda: stinger([83, 88, 95], False),
    'BallHit': ball_hit, 'ZombieHit': zombie_hit, 'Finish': finish,
    'StarPop': star_pop, 'GemTick': gem_tick, 'Click': click,
    'MusicGarage': music_garage, 'MusicRace': music_race,
}

if __name__ == '__main__':
    total = 0
    for name, make in SOUNDS.items():
        samples = make()
        write(name, samples)
        total += 44 + 2 * len(samples)
    print(f'total {total / 1024:.0f} KiB')

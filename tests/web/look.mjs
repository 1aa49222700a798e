// Reading the game's screenshots the way a person glances at them.

// Runs `read(px, c, ...args)` on the screenshot's decoded pixels inside `tab` (RGBA bytes; `c` has
// the width and height): the pixels stay in the browser, only the answer comes back.
export async function readPixels(tab, png, read, ...args) {
  return tab.evaluate(async (data, source, ...rest) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + data;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.width;
    c.height = img.height;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const px = g.getImageData(0, 0, c.width, c.height).data;
    return (0, eval)('(' + source + ')')(px, c, ...rest);
  }, png.toString('base64'), read.toString(), ...args);
}

// What a screenshot shows of the ride: the red car's centre, and where the road's yellow centre line
// passes the car's row (the camera follows the car, so which side of the line the car is on tells the
// sides apart). The loading screen has no centre line.
// `tab` is a page of its own, opened before the game's: opening one later would hide the game's
// page, and a hidden page gets no animation frames.
export async function look(tab, png) {
  return readPixels(tab, png, (px, c) => {
    const at = (x, y) => (y * c.width + x) * 4;
    let n = 0, sx = 0, sy = 0;
    for (let y = Math.floor(c.height * 0.45); y < c.height; y += 2)
      for (let x = 0; x < c.width; x += 2) {
        const i = at(x, y);
        if (px[i] > 170 && px[i + 1] < 70 && px[i + 2] < 70) { n++; sx += x; sy += y; }
      }
    const car = n < 50 ? null : { x: sx / n, y: sy / n };
    // The line is straight on screen along a straight piece: fit x = a + b*y and read it at the car.
    let ln = 0, my = 0, mx = 0, myy = 0, mxy = 0;
    for (let y = Math.floor(c.height * 0.4); y < c.height; y += 2)
      for (let x = 0; x < c.width; x += 2) {
        const i = at(x, y);
        if (px[i] > 180 && px[i + 1] > 120 && px[i + 2] < 90 && px[i] - px[i + 2] > 120) {
          ln++; mx += x; my += y; myy += y * y; mxy += x * y;
        }
      }
    let line = null;
    if (ln >= 20) {
      const vy = myy / ln - (my / ln) ** 2, cxy = mxy / ln - (mx / ln) * (my / ln);
      const b = vy > 1e-6 ? cxy / vy : 0, a = mx / ln - b * (my / ln);
      line = a + b * (car ? car.y : c.height);
    }
    return { car, line, side: car && line !== null ? Math.sign(car.x - line) : 0, offset: car && line !== null ? car.x - line : 0 };
  });
}

// Where the result screen's claim button is, as a share of the screenshot's width and height, or
// null: it is the only wide yellow bar on that screen (stars and confetti are small).
export async function claimButton(tab, png) {
  return readPixels(tab, png, (px, c) => {
    let rows = 0, sy = 0, sx = 0, n = 0;
    for (let y = Math.floor(c.height * 0.3); y < c.height; y++) {
      let count = 0, rx = 0;
      for (let x = 0; x < c.width; x++) {
        const i = (y * c.width + x) * 4;
        const r = px[i], gr = px[i + 1], b = px[i + 2];
        if (r > 150 && gr > 0.65 * r && gr < 0.88 * r && b < 0.45 * r) { count++; rx += x; }
      }
      if (count > c.width * 0.3) { rows++; sy += y; sx += rx; n += count; }
    }
    return rows < c.height * 0.03 ? null : { x: sx / n / c.width, y: sy / rows / c.height };
  });
}

// The middle row of the result screen's share buttons (COPY, PASTE: blue, under the claim button),
// read down the column x, or null. The result window's height follows the race's outcome.
export async function shareRow(tab, png, x) {
  return readPixels(tab, png, (px, c, x) => {
    let first = -1, last = -1;
    for (let y = Math.floor(c.height * 0.5); y < c.height; y++) {
      const i = (y * c.width + x) * 4;
      const blue = Math.abs(px[i] - 59) < 24 && Math.abs(px[i + 1] - 130) < 24 && Math.abs(px[i + 2] - 246) < 24;
      if (!blue) continue;
      if (first < 0) first = y;
      last = y;
    }
    return first < 0 ? null : (first + last) / 2;
  }, x);
}

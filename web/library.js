// The game's own answers to questions the runtime asks the browser.
mergeInto(LibraryManager.library, {
  // The drawing resolution SDL sizes the canvas by. Capped at 2: on a ratio-3 phone 2 draws 4/9 of
  // the pixels (a 780x1688 frame for a 1170x2532 screen) with text and edges still crisp at arm's
  // length, where 3 would cost 2.25 times the fill of a scene with per-pixel fog and drop mid-range
  // phones below 60 frames a second. The page may lower it (Module.driftMaxPixelRatio).
  emscripten_get_device_pixel_ratio: function () {
    var ratio = (typeof devicePixelRatio == 'number' && devicePixelRatio) || 1;
    var cap = (typeof Module.driftMaxPixelRatio == 'number' && Module.driftMaxPixelRatio) || 2;
    return Math.max(1, Math.min(ratio, cap));
  },
});

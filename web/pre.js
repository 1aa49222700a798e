// Runs inside the game's module before main: the saves folder lives in the browser's storage, and
// every committed save is copied there before the player can lose it by closing the tab.
Module.preRun = [].concat(Module.preRun || []);
Module.preRun.push(function () {
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('drift-saves');
  FS.syncfs(true, function (err) {
    if (err) console.error('Saved progress could not be read from the browser storage: ' + err);
    removeRunDependency('drift-saves');
  });
});

// One copy at a time; commits made during a copy are taken by the next one.
Module.driftSaves = { synced: 0, failed: 0, pending: false };
(function () {
  var busy = false, again = false;
  Module.driftPersist = function () {
    Module.driftSaves.pending = true;
    if (busy) { again = true; return; }
    busy = true;
    FS.syncfs(false, function (err) {
      busy = false;
      if (err) {
        Module.driftSaves.failed++;
        console.error('Progress could not be written to the browser storage: ' + err);
      } else {
        Module.driftSaves.synced++;
      }
      if (again) { again = false; Module.driftPersist(); } else Module.driftSaves.pending = false;
    });
  };
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden' && typeof FS !== 'undefined') Module.driftPersist();
  });
})();

// The notch and the rounded corners, in canvas pixels: top, bottom, left, right.
Module.driftSafeArea = (function () {
  var probe = null;
  return function () {
    var canvas = Module.canvas;
    if (!canvas || !canvas.clientWidth) return [0, 0, 0, 0];
    if (!probe) {
      probe = document.createElement('div');
      probe.style.cssText = 'position:fixed;visibility:hidden;pointer-events:none;' +
        'padding:env(safe-area-inset-top) env(safe-area-inset-right) env(safe-area-inset-bottom) env(safe-area-inset-left)';
      document.body.appendChild(probe);
    }
    var s = getComputedStyle(probe), scale = canvas.width / canvas.clientWidth;
    return [s.paddingTop, s.paddingBottom, s.paddingLeft, s.paddingRight].map(function (v) {
      return (parseFloat(v) || 0) * scale;
    });
  };
})();

// The browser's back button is the phone's back key: the page keeps one entry of its own to come
// back to (one per tab, not one per load: a reload finds it already there). Once the game has quit,
// back leaves the page.
if (window.history && history.pushState) {
  if (!(history.state && history.state.drift)) history.pushState({ drift: true }, '');
  window.addEventListener('popstate', function () {
    if (Module.driftQuit) {
      history.back();
      return;
    }
    history.pushState({ drift: true }, '');
    if (Module._drift_web_back) Module._drift_web_back();
  });
}

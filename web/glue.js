// The page's side of the app: where it draws, where its log goes, the browser storage that keeps
// its settings between visits, and the service worker that lets it start offline.
'use strict';
(function () {
  const status = document.getElementById('status');
  const canvas = document.getElementById('canvas');
  // Where the engine keeps its stored settings ($HOME/.config/cribbage), and the app its records
  // ($HOME/.local/share/cribbage): both are kept in the browser's storage.
  const settingsRoot = '/home/web_user/.config';
  const dataRoot = '/home/web_user/.local/share';
  let syncing = false;
  let syncAgain = false;

  // The files whose changes are written to the browser's storage: the settings, and the records'
  // database with its write-ahead log.
  const keptFiles = [settingsRoot + '/cribbage/settings.txt', dataRoot + '/cribbage/records.sqlite',
    dataRoot + '/cribbage/records.sqlite-wal'];
  let savedStamp = null;

  // When each kept file was last written (or that it is not there), in one text.
  function settingsStamp() {
    return keptFiles.map(function (file) {
      try {
        return String(Module.FS.stat(file).mtime.getTime());
      } catch (e) {
        return '-';
      }
    }).join(' ');
  }

  // Writes the kept folders to the browser's storage when a kept file changed; one write at a
  // time, the last one wins.
  function saveSettings() {
    const stamp = settingsStamp();
    if (stamp === savedStamp) return;
    if (syncing) {
      syncAgain = true;
      return;
    }
    syncing = true;
    Module.FS.syncfs(false, function (err) {
      syncing = false;
      if (err) console.warn('cribbage: settings not saved: ' + err);
      else savedStamp = stamp;
      if (syncAgain) {
        syncAgain = false;
        saveSettings();
      }
    });
  }

  window.Module = {
    canvas: canvas,
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    setStatus: function (text) { status.textContent = text; status.hidden = text === ''; },
    preRun: [function () {
      const FS = Module.FS;
      FS.mkdirTree(settingsRoot);
      FS.mount(Module.IDBFS, {}, settingsRoot);
      FS.mkdirTree(dataRoot);
      FS.mount(Module.IDBFS, {}, dataRoot);
      Module.addRunDependency('settings');
      FS.syncfs(true, function (err) {
        if (err) console.warn('cribbage: stored settings not read: ' + err);
        savedStamp = settingsStamp();
        Module.removeRunDependency('settings');
      });
    }],
    onRuntimeInitialized: function () {
      // The engine writes its settings file whole on every flush; they reach the browser's
      // storage a moment later, and whenever the page is hidden or left.
      setInterval(saveSettings, 2000);
      document.addEventListener('visibilitychange', function () {
        if (document.visibilityState === 'hidden') saveSettings();
      });
      window.addEventListener('pagehide', saveSettings);
    },
  };
  // The phone shows its keyboard for a focused text field: the hidden one takes the focus while
  // an edit box is edited and hands what is typed to it. Keys still reach the app (backspace,
  // return); typed characters come through the field alone, not twice.
  const keys = document.getElementById('keys');
  Module.onTextInput = function (active) {
    if (active) {
      keys.value = '';
      keys.focus({ preventScroll: true });
    } else if (document.activeElement === keys) {
      keys.blur();
    }
  };
  keys.addEventListener('keypress', function (e) { e.stopPropagation(); });
  keys.addEventListener('input', function (e) {
    if (e.inputType === 'deleteContentBackward') {
      Module.ccall('crib_text_delete', null, [], []);
    } else if (e.inputType === 'insertLineBreak') {
      Module.ccall('crib_text_return', null, [], []);
    } else if (!e.isComposing && keys.value !== '') {
      Module.ccall('crib_text_insert', null, ['string'], [keys.value]);
    }
    if (!e.isComposing) keys.value = '';
  });
  keys.addEventListener('compositionend', function () {
    if (keys.value !== '') Module.ccall('crib_text_insert', null, ['string'], [keys.value]);
    keys.value = '';
  });
  // While nothing moves the app ticks seldom; any input brings its frames back at once.
  ['pointerdown', 'pointermove', 'touchstart', 'touchmove', 'touchend', 'mousedown', 'mousemove', 'mouseup',
   'keydown', 'keyup', 'wheel', 'resize', 'focus'].forEach(function (type) {
    window.addEventListener(type, function () {
      if (Module.calledRun) Module._crib_wake();
    }, { capture: true, passive: true });
  });
  window.addEventListener('error', function (e) { status.hidden = false; status.textContent = 'Error: ' + e.message; });

  if ('serviceWorker' in navigator && window.isSecureContext) {
    window.addEventListener('load', function () {
      navigator.serviceWorker.register('sw.js').catch(function (err) {
        console.warn('cribbage: no offline start: ' + err);
      });
    });
  }
})();

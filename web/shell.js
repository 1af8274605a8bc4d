// Column Hop's page: downloads the game with a loading bar, mounts the saves on IndexedDB,
// starts the game on the canvas, and lends it the browser's pieces it needs (audio unlock, the
// text field for the user name, the sync of the saves when the page is hidden).
'use strict';

(function () {
  const bar = document.getElementById('bar');
  const status = document.getElementById('status');
  const loading = document.getElementById('loading');
  const canvas = document.getElementById('canvas');
  const entry = document.getElementById('entry');
  const started = performance.now();

  function fail(text) {
    loading.classList.add('failed');
    status.textContent = text;
  }

  // The address's query is the command line: ?autoplay&seed=7 -> --autoplay --seed 7.
  function argumentsFromQuery() {
    const args = [];
    for (const [name, value] of new URLSearchParams(location.search)) {
      args.push('--' + name);
      if (value !== '') args.push(value);
    }
    return args;
  }

  // Sound may only start after the player touched the page: SDL hands its audio context here,
  // and the first touch, click or key resumes it.
  window.autoResumeAudioContext = function (context) {
    const resume = () => {
      if (context.state === 'suspended') context.resume();
      if (context.state !== 'suspended') {
        for (const kind of ['pointerdown', 'touchend', 'keydown']) {
          document.removeEventListener(kind, resume, true);
        }
      }
    };
    for (const kind of ['pointerdown', 'touchend', 'keydown']) {
      document.addEventListener(kind, resume, true);
    }
  };

  // Downloads one file with progress; `sizes` holds the files' sizes as they arrive (after the
  // server's compression is undone), which the page's manifest lists.
  async function download(name, sizes, progress) {
    const response = await fetch(name);
    if (!response.ok) throw new Error(name + ': HTTP ' + response.status);
    const reader = response.body.getReader();
    const chunks = [];
    let got = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      chunks.push(value);
      got += value.length;
      progress(name, got);
    }
    const out = new Uint8Array(got);
    let at = 0;
    for (const c of chunks) {
      out.set(c, at);
      at += c.length;
    }
    return out.buffer;
  }

  async function start() {
    const manifest = await (await fetch('manifest.json', { cache: 'no-cache' })).json();
    const total = Object.values(manifest.sizes).reduce((a, b) => a + b, 0);
    const got = {};
    const progress = (name, bytes) => {
      got[name] = bytes;
      const sum = Object.values(got).reduce((a, b) => a + b, 0);
      bar.style.width = Math.min(100, (100 * sum) / total).toFixed(1) + '%';
    };
    const [wasm, data] = await Promise.all([
      download('columnhop.wasm', manifest.sizes, progress),
      download('columnhop.data', manifest.sizes, progress),
    ]);
    status.textContent = 'Starting…';

    window.Module = {
      canvas,
      arguments: argumentsFromQuery(),
      wasmBinary: wasm,
      getPreloadedPackage: () => data,
      print: (line) => console.log(line),
      printErr: (line) => console.warn(line),
      // The saves live in IndexedDB; they are read back before the game starts.
      preRun: [() => {
        FS.mkdir('/saves');
        FS.mount(IDBFS, {}, '/saves');
        addRunDependency('saves');
        FS.syncfs(true, (err) => {
          if (err) console.warn('Store: the browser gave no saves back (' + (err.name || err) + ')');
          removeRunDependency('saves');
        });
      }],
      onFirstFrame: () => {
        loading.remove();
        // Milliseconds since the navigation started.
        window.columnhop.firstFrameMs = performance.now();
      },
      onGameFinished: (code) => {
        window.columnhop.exitCode = code;
      },
      onAbort: (what) => fail('The game stopped: ' + what),
      // The most device pixels a CSS pixel gets (library.js), lowered by the game's measure of
      // the first seconds and kept for the next visits.
      chPixelCap: Number(localStorage.getItem('columnhop.pixelCap')) || 0,
      chSetPixelCap: (cap) => {
        Module.chPixelCap = cap;
        try { localStorage.setItem('columnhop.pixelCap', String(cap)); } catch (e) { /* private mode */ }
        window.dispatchEvent(new Event('resize'));
      },
      // The game's text field: shown over the canvas while an entry has the focus, holding the
      // entry's text, so that the phone's own keyboard and its corrections work.
      chTextEntry: (on, text) => {
        if (!on) {
          entry.hidden = true;
          entry.blur();
          canvas.focus();
          return;
        }
        entry.value = text;
        entry.hidden = false;
        entry.focus();
        entry.setSelectionRange(text.length, text.length);
      },
    };
    const script = document.createElement('script');
    script.src = 'columnhop.js';
    script.onerror = () => fail('The game could not be loaded.');
    document.body.appendChild(script);
  }

  window.columnhop = { startedAt: started };

  // What the player types goes to the game as the difference to what the field held, so
  // corrections and deletions of the phone's keyboard arrive as backspaces and text.
  let shown = '';
  entry.addEventListener('focus', () => { shown = entry.value; });
  entry.addEventListener('input', () => {
    const now = entry.value;
    let same = 0;
    while (same < shown.length && same < now.length && shown[same] === now[same]) same++;
    const codepoints = (s) => Array.from(s).length;
    for (let i = codepoints(shown.slice(same)); i > 0; i--) Module._ch_web_key(1);
    const added = now.slice(same);
    if (added) {
      const size = lengthBytesUTF8(added) + 1;
      const text = Module._malloc(size);
      stringToUTF8(added, text, size);
      Module._ch_web_text(text);
      Module._free(text);
    }
    shown = now;
  });
  // Keys in the field are the field's: the game hears only what the field makes of them.
  for (const kind of ['keydown', 'keypress', 'keyup']) {
    entry.addEventListener(kind, (e) => {
      e.stopPropagation();
      if (kind === 'keydown' && (e.key === 'Enter' || e.key === 'Escape')) {
        e.preventDefault();
        Module._ch_web_key(e.key === 'Enter' ? 2 : 3);
      }
    });
  }

  // A hidden page may be closed without another word: the saves go to IndexedDB now.
  const syncSaves = () => { if (window.Module && Module.chSyncSaves) Module.chSyncSaves(); };
  document.addEventListener('visibilitychange', () => { if (document.hidden) syncSaves(); });
  window.addEventListener('pagehide', syncSaves);

  start().catch((e) => fail('The game could not be loaded (' + e.message + ').'));
})();

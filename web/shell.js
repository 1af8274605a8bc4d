// Column Hop's page: downloads the game with a loading bar (the WebAssembly compiled while it
// arrives), mounts the saves on IndexedDB, starts the game on the canvas, and lends it the
// browser's pieces it needs: audio unlock, the text field for the user name, the sync of the
// saves when the page is hidden, the screen kept awake during a run, full screen, the card that
// asks for the phone upright, and the offline copy kept by the service worker (sw.js) with its
// "update ready" note. The build writes this file into index.html beside the list of the
// page's files (their content-hashed names and sizes).
'use strict';

(function () {
  const page = JSON.parse(document.getElementById('page-files').textContent);
  const bar = document.getElementById('bar');
  const status = document.getElementById('status');
  const bytesShown = document.getElementById('bytes');
  const loading = document.getElementById('loading');
  const canvas = document.getElementById('canvas');
  const entry = document.getElementById('entry');
  const fullscreenButton = document.getElementById('fullscreen');
  const updateNote = document.getElementById('update');
  const started = performance.now();
  const state = { runActive: false, failed: false, turned: false, firstFrame: false };
  window.columnhop = { startedAt: started, version: page.version };

  // env(safe-area-inset-*) can only be read through a style: a probe that is nothing but its
  // padding, measured again whenever the page changes size or turns.
  const safeProbe = document.createElement('div');
  safeProbe.style.cssText = 'position:fixed;left:0;top:0;width:0;height:0;visibility:hidden;' +
    'pointer-events:none;padding:env(safe-area-inset-top,0px) env(safe-area-inset-right,0px) ' +
    'env(safe-area-inset-bottom,0px) env(safe-area-inset-left,0px)';
  document.body.appendChild(safeProbe);
  function measureSafeArea() {
    const s = getComputedStyle(safeProbe);
    return [s.paddingTop, s.paddingRight, s.paddingBottom, s.paddingLeft].map((v) => parseFloat(v) || 0);
  }
  for (const kind of ['resize', 'orientationchange']) {
    window.addEventListener(kind, () => { if (window.Module) Module.chSafeArea = measureSafeArea(); });
  }

  // The page's words in the game's two languages: the address's ?lang= or the browser's own
  // until the game says which it shows.
  const texts = {
    en: {
      loading: 'Loading…', starting: 'Starting…', of: 'of',
      failed: 'The game could not be loaded', stopped: 'The game stopped',
      update: 'Update ready – tap to restart', fullscreen: 'Full screen',
      turn: 'Turn your phone upright', turnWhy: 'Column Hop plays in portrait.',
    },
    tr: {
      loading: 'Yükleniyor…', starting: 'Başlıyor…', of: '/',
      failed: 'Oyun yüklenemedi', stopped: 'Oyun durdu',
      update: 'Güncelleme hazır – yeniden başlatmak için dokun', fullscreen: 'Tam ekran',
      turn: 'Telefonunu dik tut', turnWhy: 'Column Hop dikey ekranda oynanır.',
    },
  };
  let language = 'en';
  function setLanguage(code) {
    language = String(code || '').toLowerCase().startsWith('tr') ? 'tr' : 'en';
    document.documentElement.lang = language;
    for (const e of document.querySelectorAll('[data-text]')) e.textContent = texts[language][e.dataset.text];
    for (const e of document.querySelectorAll('[data-label]')) e.setAttribute('aria-label', texts[language][e.dataset.label]);
  }
  const query = new URLSearchParams(location.search);
  setLanguage(query.get('lang') || navigator.language);

  function fail(what, detail) {
    state.failed = true;
    loading.classList.add('failed');
    status.textContent = texts[language][what] + (detail ? ' (' + detail + ')' : '') + '.';
  }

  // The address's query is the command line: ?autoplay&seed=7 -> --autoplay --seed 7.
  function argumentsFromQuery() {
    const args = [];
    for (const [name, value] of query) {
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

  // The loading bar counts the bytes of the three game files as they arrive (as the browser
  // hands them over, after the server's compression is undone).
  const arrived = { script: 0, wasm: 0, data: 0 };
  const total = page.script.size + page.wasm.size + page.data.size;
  const megabytes = (n) => (n / 1e6).toFixed(1);
  function showProgress() {
    const sum = arrived.script + arrived.wasm + arrived.data;
    bar.style.width = Math.min(100, (100 * sum) / total).toFixed(1) + '%';
    bytesShown.textContent = megabytes(sum) + ' ' + texts[language].of + ' ' + megabytes(total) + ' MB';
  }

  // The first visit keeps what it downloads for the service worker, which would otherwise fetch
  // the same files again when it installs, and counts the bytes on the loading bar. A page the
  // worker already serves has nothing to keep and little to wait for: its files go to the game
  // as they come, so that the browser can also reuse the machine code it made of the
  // WebAssembly on an earlier visit.
  const firstVisit = !(navigator.serviceWorker && navigator.serviceWorker.controller);
  const keep = 'caches' in window && firstVisit ? caches.open(page.cache).catch(() => null) : Promise.resolve(null);

  async function download(kind) {
    const file = page[kind];
    const response = await fetch(file.name);
    if (!response.ok) throw new Error(file.name + ': HTTP ' + response.status);
    // Streaming compilation takes only what is served as application/wasm.
    const type = kind === 'wasm' ? 'application/wasm' : response.headers.get('Content-Type') || '';
    if (!firstVisit && response.headers.get('Content-Type') === type) return response;
    const copy = response.clone();
    keep.then((cache) => cache && cache.put(file.name, copy)).catch(() => {});
    const reader = response.body.getReader();
    const counted = new ReadableStream({
      async pull(controller) {
        const { done, value } = await reader.read();
        if (done) {
          controller.close();
          return;
        }
        arrived[kind] += value.byteLength;
        showProgress();
        controller.enqueue(value);
      },
      cancel(reason) { return reader.cancel(reason); },
    });
    return new Response(counted, { headers: { 'Content-Type': type } });
  }

  // All three at once: the WebAssembly compiles while it streams in; the game's script runs
  // once the fonts' package is there (its loader asks for it as it starts).
  const wasmModule = download('wasm').then((response) => WebAssembly.compileStreaming
    ? WebAssembly.compileStreaming(response)
    : response.arrayBuffer().then((bytes) => WebAssembly.compile(bytes)));
  const scriptText = download('script').then((response) => response.text());
  const dataBytes = download('data').then((response) => response.arrayBuffer());

  // The game starts on the characters of its own texts and takes the whole fonts once its
  // first frame is shown, for whatever else a name holds (cmake/WebPage.cmake).
  async function takeFonts() {
    const folder = '/page-fonts';
    FS.mkdir(folder);
    await Promise.all(Object.entries(page.fonts).map(async ([file, name]) => {
      const response = await fetch(name);
      if (!response.ok) throw new Error(name + ': HTTP ' + response.status);
      const copy = response.clone();
      const [bytes] = await Promise.all([response.arrayBuffer(),
        keep.then((cache) => cache && cache.put(name, copy)).catch(() => {})]);
      FS.writeFile(folder + '/' + file, new Uint8Array(bytes));
    }));
    Module.ccall('ch_web_fonts', null, ['string'], [folder]);
  }

  async function start() {
    const [script, data] = await Promise.all([scriptText, dataBytes]);
    status.textContent = texts[language].starting;
    window.Module = {
      canvas,
      arguments: argumentsFromQuery(),
      instantiateWasm(imports, receive) {
        wasmModule
          .then((module) => WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module)))
          .catch((e) => fail('failed', e.message));
        return {};
      },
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
        state.firstFrame = true;
        // Milliseconds since the navigation started.
        window.columnhop.firstFrameMs = performance.now();
        if (state.turned) Module._ch_web_hold(1);
        showChrome();
        // The manifest and the icon, now that the game's files are in (see index.html).
        for (const [rel, href] of [['manifest', 'manifest.webmanifest'], ['icon', page.icon]]) {
          const link = document.createElement('link');
          link.rel = rel;
          link.href = href;
          document.head.appendChild(link);
        }
        // What can wait for the first frame: the whole fonts, then the offline copy (which
        // finds them kept).
        setTimeout(() => takeFonts().catch((e) => console.warn('Fonts: ' + e.message)).finally(registerWorker), 0);
      },
      onGameFinished: (code) => {
        window.columnhop.exitCode = code;
        state.runActive = false;
        keepAwake();
      },
      onAbort: (what) => fail('stopped', what),
      // The most device pixels a CSS pixel gets (library.js), lowered by the game's measure of
      // the first seconds and kept for the next visits.
      chPixelCap: Number(localStorage.getItem('columnhop.pixelCap')) || 0,
      // The safe area's insets (top, right, bottom, left; CSS pixels): the game keeps its
      // interface inside them and lets the scene fill the rest.
      chSafeArea: measureSafeArea(),
      chSetPixelCap: (cap) => {
        Module.chPixelCap = cap;
        try { localStorage.setItem('columnhop.pixelCap', String(cap)); } catch (e) { /* private mode */ }
        window.dispatchEvent(new Event('resize'));
      },
      // The game's text field: shown exactly over the entry's box while the entry has the focus
      // (`box`: x, y, width and height in CSS pixels of the canvas, the entry's text height and
      // its limit), holding the entry's text, so that the phone's own keyboard and its
      // corrections work.
      chTextEntry: (on, text, box) => {
        const place = box && { x: box[0], y: box[1], width: box[2], height: box[3], font: box[4], max: box[5] };
        if (!on) {
          entry.hidden = true;
          entry.blur();
          canvas.focus();
          return;
        }
        if (place) {
          entry.style.left = place.x + 'px';
          entry.style.top = place.y + 'px';
          entry.style.width = place.width + 'px';
          entry.style.height = place.height + 'px';
          entry.style.padding = '0 ' + Math.round(place.height * 0.2) + 'px';
          // Below 16 px a phone's browser zooms into the field when it takes the focus.
          entry.style.fontSize = Math.max(16, place.font) + 'px';
          entry.maxLength = place.max > 0 ? place.max : 524288;
        }
        // Shown already, the field only moved (the window changed size): what is typed stays.
        if (!entry.hidden) return;
        entry.value = text;
        entry.hidden = false;
        entry.focus();
        entry.setSelectionRange(text.length, text.length);
      },
      // The language the game shows ("en", "tr").
      chLanguage: (code) => setLanguage(code),
      // A run began or ended (a run on the screen, not paused).
      chRunActive: (on) => {
        state.runActive = on;
        keepAwake();
        showChrome();
      },
    };
    const element = document.createElement('script');
    element.textContent = script + '\n//# sourceURL=' + new URL(page.script.name, location.href).href;
    document.body.appendChild(element);
  }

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
        // Done with the field: the phone's keyboard goes now, the field with the game's frame.
        entry.blur();
      }
    });
  }

  // A hidden page may be closed without another word: the saves go to IndexedDB now.
  const syncSaves = () => { if (window.Module && Module.chSyncSaves) Module.chSyncSaves(); };
  document.addEventListener('visibilitychange', () => { if (document.hidden) syncSaves(); });
  window.addEventListener('pagehide', syncSaves);

  // The screen stays on during a run. The browser lets the lock go whenever the page is hidden;
  // it is asked for again when the page comes back.
  let wakeLock = null;
  let asking = false;
  async function keepAwake() {
    const wanted = () => state.runActive && !document.hidden;
    if (asking) return;  // the pending answer is checked against what is wanted then
    if (wanted() && !wakeLock && navigator.wakeLock) {
      asking = true;
      try {
        const lock = await navigator.wakeLock.request('screen');
        lock.addEventListener('release', () => { if (wakeLock === lock) wakeLock = null; });
        wakeLock = lock;
      } catch (e) {
        /* refused (battery saver, no permission): the game goes on */
      }
      asking = false;
    }
    if (!wanted() && wakeLock) {
      const lock = wakeLock;
      wakeLock = null;
      lock.release().catch(() => {});
    }
  }
  document.addEventListener('visibilitychange', keepAwake);

  // Full screen (and the portrait lock where the browser allows it, mostly in full screen on
  // phones). The button shows in the menus, where a tap on it cannot cost a run.
  const canFullscreen = document.fullscreenEnabled && !!document.documentElement.requestFullscreen;
  const standalone = () => matchMedia('(display-mode: fullscreen)').matches;
  function showChrome() {
    fullscreenButton.hidden = !canFullscreen || !state.firstFrame || state.runActive ||
                              !!document.fullscreenElement || standalone();
    updateNote.hidden = !updateWaiting || state.runActive;
  }
  fullscreenButton.addEventListener('click', async () => {
    try {
      await document.documentElement.requestFullscreen({ navigationUI: 'hide' });
      if (screen.orientation && screen.orientation.lock) await screen.orientation.lock('portrait');
    } catch (e) {
      /* refused, or no orientation lock here: full screen alone is fine */
    }
    canvas.focus();
  });
  document.addEventListener('fullscreenchange', showChrome);

  // A phone held sideways gets a card asking for it upright, and the game is held beneath it as
  // when the page loses the focus (a run counts 3-2-1 when it comes back). A desktop's wide
  // window is not a turned phone: only a touch screen gets the card.
  const touchScreen = matchMedia('(pointer: coarse)');
  function checkTurned() {
    const turned = touchScreen.matches && innerWidth > innerHeight && document.activeElement !== entry;
    if (turned === state.turned) return;
    state.turned = turned;
    document.documentElement.classList.toggle('turned', turned);
    if (window.Module && Module._ch_web_hold) Module._ch_web_hold(turned ? 1 : 0);
  }
  window.addEventListener('resize', checkTurned);
  touchScreen.addEventListener('change', checkTurned);
  checkTurned();

  // The service worker keeps the page's files for the next visits, online or not. A new build
  // found on a later visit installs beside the running one; the note offers to restart into it.
  let updateWaiting = null;
  function offerUpdate(worker) {
    updateWaiting = worker;
    showChrome();
  }
  updateNote.addEventListener('click', () => {
    if (!updateWaiting) return;
    navigator.serviceWorker.addEventListener('controllerchange', () => location.reload());
    updateWaiting.postMessage('activate');
  });
  let lastUpdateCheck = 0;
  function registerWorker() {
    if (!('serviceWorker' in navigator)) return;
    navigator.serviceWorker.register('sw.js').then((registration) => {
      window.columnhop.worker = registration;
      if (registration.waiting && navigator.serviceWorker.controller) offerUpdate(registration.waiting);
      registration.addEventListener('updatefound', () => {
        const worker = registration.installing;
        worker.addEventListener('statechange', () => {
          if (worker.state === 'installed' && navigator.serviceWorker.controller) offerUpdate(worker);
        });
      });
      // A page left open for long asks for a new build when it comes back to the front.
      document.addEventListener('visibilitychange', () => {
        if (!document.hidden && Date.now() - lastUpdateCheck > 3600e3) {
          lastUpdateCheck = Date.now();
          registration.update().catch(() => {});
        }
      });
      lastUpdateCheck = Date.now();
    }).catch((e) => console.warn('Offline copy: the browser refused the service worker (' + e.message + ')'));
  }

  start().catch((e) => fail('failed', e.message));
})();

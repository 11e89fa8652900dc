// The page's side of the reader's browser backend (src/platform/backend_web.cpp): the
// canvas, the input queue, Web Audio, and the files. Linked with --pre-js, so it shares the
// program's scope (FS, IDBFS, HEAP*).
//
// Files: the issue is packed at /pack and copied into /issue, an IndexedDB file system, so
// that notes and settings the reader writes there survive a reload; every write there is
// followed by a sync. What the printer and the screenshot key write is offered as a download.
Module.arguments = ['--issue=/issue', '--printer=/print/PRN.txt'];
// "?seed=N" fixes the random numbers, as --seed does (the browser test compares with headless runs).
const readerSeed = new URLSearchParams(location.search).get('seed');
if (readerSeed !== null && /^[0-9]{1,10}$/.test(readerSeed)) Module.arguments.push('--seed=' + readerSeed);

Module.readerPage = (function () {
  const events = [];
  let canvas = null;
  let context = null;
  let image = null;
  let audio = null;
  let audioNode = null;
  const page = {
    pictures: 0,      // pictures shown that differ from the one before
    lastPicture: 0,   // performance.now() when the last such picture was drawn
    lastKey: 0,       // performance.now() of the last key event
    syncs: 0,         // finished saves of /issue into IndexedDB
    loudest: 0,       // the largest sample the audio stream has played
    ended: false,
  };

  const namedKeys = {
    Escape: 'Esc', Enter: 'Enter', Backspace: 'Backspace', Tab: 'Tab', ArrowUp: 'Up',
    ArrowDown: 'Down', ArrowLeft: 'Left', ArrowRight: 'Right', PageUp: 'PgUp', PageDown: 'PgDn',
    Home: 'Home', End: 'End', Insert: 'Ins', Delete: 'Del',
  };
  for (let i = 1; i <= 11; ++i) namedKeys['F' + i] = 'F' + i;

  function soundPrompt(shown) {
    const prompt = document.getElementById('sound');
    if (prompt) prompt.hidden = !shown;
  }

  // Browsers start audio only after a gesture on the page.
  function startSound() {
    soundPrompt(false);
    if (audio && audio.state === 'suspended') audio.resume();
  }

  function onKey(e) {
    startSound();
    page.lastKey = performance.now();
    if (e.key === 'F12') {
      events.push({ kind: 6 });
      e.preventDefault();
      return;
    }
    const altGraph = e.getModifierState && e.getModifierState('AltGraph');
    const alt = e.altKey && !altGraph, ctrl = e.ctrlKey && !altGraph, shift = e.shiftKey;
    // Alt+Enter is the host's, as in the window: full screen on and off.
    if (alt && e.key === 'Enter') {
      if (document.fullscreenElement) document.exitFullscreen();
      else if (document.documentElement.requestFullscreen) document.documentElement.requestFullscreen();
      e.preventDefault();
      return;
    }
    const prefix = alt && !ctrl ? 'Alt+' : ctrl && !alt ? 'Ctrl+' : shift ? 'Shift+' : '';
    const named = namedKeys[e.key];
    if (named) {
      events.push({ kind: 1, text: prefix + named });
    } else if (alt !== ctrl && /^(Key[A-Z]|Digit[0-9]|Space)$/.test(e.code)) {
      // Ctrl and Alt with a letter, digit or space give no text; the BIOS codes come from the key.
      events.push({ kind: 1, text: prefix + (e.code === 'Space' ? 'Space' : e.code.slice(-1).toLowerCase()) });
    } else if ([...e.key].length === 1 && !alt && !ctrl) {
      events.push({ kind: 2, text: e.key });
    } else {
      return;
    }
    e.preventDefault();
  }

  function pointerEvent(kind, e, extra) {
    const r = canvas.getBoundingClientRect();
    events.push(Object.assign({
      kind: kind, x: Math.round(e.clientX - r.left), y: Math.round(e.clientY - r.top),
      width: Math.round(r.width), height: Math.round(r.height),
    }, extra));
  }

  function onButton(e, down) {
    const button = e.button === 0 ? 1 : e.button === 2 ? 2 : 0;
    if (button === 0) return;
    if (down) startSound();
    pointerEvent(4, e, { button: button, down: down ? 1 : 0 });
    e.preventDefault();
  }

  // The program's end unwinds its stack by throwing emscripten's ExitStatus: not an error.
  window.addEventListener('error', (e) => {
    if (page.ended && e.error && e.error.name === 'ExitStatus') e.preventDefault();
  });

  // The reader has ended (its exit chain ran and its files are written).
  page.close = function () {
    page.ended = true;
    page.closeAudio();
    const ended = document.getElementById('ended');
    if (ended) ended.hidden = false;
  };

  page.open = function () {
    canvas = document.getElementById('screen');
    if (!canvas) return false;
    context = canvas.getContext('2d');
    window.addEventListener('keydown', onKey);
    canvas.addEventListener('mousemove', (e) => pointerEvent(3, e, {}));
    canvas.addEventListener('mousedown', (e) => onButton(e, true));
    window.addEventListener('mouseup', (e) => onButton(e, false));
    canvas.addEventListener('contextmenu', (e) => e.preventDefault());
    canvas.addEventListener('wheel', (e) => {
      if (e.deltaY !== 0) events.push({ kind: 5, steps: e.deltaY < 0 ? 1 : -1 });
      e.preventDefault();
    }, { passive: false });
    const prompt = document.getElementById('sound');
    if (prompt) prompt.addEventListener('click', startSound);
    return true;
  };

  // Writes the next event into the WebEvent record at ptr; 0 when there is none, or when
  // it is a key and the keyboard has no room for one.
  page.nextEvent = function (ptr, keyRoom) {
    if (events.length === 0) return 0;
    if (events[0].kind <= 2 && keyRoom <= 0) return 0;
    const e = events.shift();
    const at = ptr >> 2;
    HEAP32[at] = e.kind;
    HEAP32[at + 1] = e.x | 0;
    HEAP32[at + 2] = e.y | 0;
    HEAP32[at + 3] = e.width | 0;
    HEAP32[at + 4] = e.height | 0;
    HEAP32[at + 5] = e.button | 0;
    HEAP32[at + 6] = e.down | 0;
    HEAP32[at + 7] = e.steps | 0;
    stringToUTF8(e.text || '', ptr + 32, 64);
    return 1;
  };

  // The canvas holds the picture pixel for pixel; the page's style scales it to the 4:3
  // area, and the page's background is the border.
  page.show = function (pixels, width, height, border, changed) {
    document.body.style.background = '#' + (border & 0xFFFFFF).toString(16).padStart(6, '0');
    if (!changed) return;
    if (canvas.width !== width || canvas.height !== height || !image) {
      canvas.width = width;
      canvas.height = height;
      image = context.createImageData(width, height);
    }
    const from = HEAPU32.subarray(pixels >> 2, (pixels >> 2) + width * height);
    const to = new Uint32Array(image.data.buffer);
    for (let i = 0; i < from.length; ++i) {
      const p = from[i];   // 0x00RRGGBB; ImageData holds R, G, B, A in memory order
      to[i] = 0xFF000000 | ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >>> 16) & 0xFF);
    }
    context.putImageData(image, 0, 0);
    page.pictures++;
    page.lastPicture = performance.now();
  };

  page.audioState = () => (audio ? audio.state : 'none');

  page.closeAudio = function () {
    if (audioNode) audioNode.disconnect();
    if (audio) audio.close();
    audio = null;
    audioNode = null;
  };

  page.openAudio = function (rate, bufferFrames) {
    page.closeAudio();
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return false;
    try {
      audio = new Context({ sampleRate: rate });
    } catch (e) {
      audio = null;
      return false;
    }
    // The node runs on the page's thread, so only while the program waits: a large
    // buffer carries the music over the time a page takes to draw.
    let size = 4096;
    while (size < bufferFrames && size < 16384) size *= 2;
    audioNode = audio.createScriptProcessor(size, 0, 2);
    audioNode.onaudioprocess = (e) => {
      const out = e.outputBuffer;
      const left = out.getChannelData(0), right = out.getChannelData(1);
      if (page.ended) {
        left.fill(0);
        right.fill(0);
        return;
      }
      const at = Module._WebFillAudio(out.length) >> 1;
      const samples = HEAP16;
      let loudest = page.loudest;
      for (let i = 0; i < out.length; ++i) {
        const l = samples[at + 2 * i], r = samples[at + 2 * i + 1];
        left[i] = l / 32768;
        right[i] = r / 32768;
        loudest = Math.max(loudest, Math.abs(l), Math.abs(r));
      }
      page.loudest = loudest;
    };
    audioNode.connect(audio.destination);
    // The prompt stays while the browser keeps the audio from starting.
    const context = audio;
    context.onstatechange = () => {
      if (context === audio) soundPrompt(context.state === 'suspended');
    };
    soundPrompt(context.state === 'suspended');
    if (context.state === 'suspended' && navigator.userActivation && navigator.userActivation.hasBeenActive)
      context.resume();
    return true;
  };

  // ---- Files ------------------------------------------------------------------------

  let syncing = false, syncAgain = false, syncQueued = 0;
  // Whether written files are still on their way into IndexedDB.
  page.saving = () => syncing || syncAgain || syncQueued > 0;
  function queuePersist() {
    ++syncQueued;
    setTimeout(() => {
      --syncQueued;
      persist();
    }, 0);
  }
  function persist() {
    if (syncing) {
      syncAgain = true;
      return;
    }
    syncing = true;
    FS.syncfs(false, (error) => {
      if (error) console.warn('reader: saving notes and settings failed', error);
      syncing = false;
      page.syncs++;
      if (syncAgain) {
        syncAgain = false;
        persist();
      }
    });
  }

  function offerDownload(path, type, keep) {
    const data = FS.readFile(path);
    if (!keep) FS.unlink(path);
    if (data.length === 0) return;
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([data], { type: type }));
    link.download = path.slice(path.lastIndexOf('/') + 1);
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  }

  // The reader's own files in the issue directory: settings, the note index, notes, and the
  // temporary names of its safe writes. Any other file it writes there is a page printed to a
  // text file, which is also offered as a download.
  function readersOwn(name) {
    return /\.(cfg|idx|\$\$\$)$/i.test(name) || /^n\w*-\d+\.txt$/i.test(name);
  }

  function written(path) {
    if (path.startsWith('/issue/')) {
      queuePersist();
      if (!readersOwn(path.slice(7))) setTimeout(() => offerDownload(path, 'text/plain', true), 0);
    } else if (path.startsWith('/print/')) setTimeout(() => offerDownload(path, 'text/plain'), 0);
    else if (/\/screenshot-\d+\.png$/.test(path)) setTimeout(() => offerDownload(path, 'image/png'), 0);
  }

  // Every change to the files goes through these; the program's own writes are seen here.
  function watchFiles() {
    const writtenStreams = new WeakSet();
    const write = FS.write, close = FS.close, rename = FS.rename, unlink = FS.unlink, mkdir = FS.mkdir;
    FS.write = function (stream) {
      writtenStreams.add(stream);
      return write.apply(this, arguments);
    };
    FS.close = function (stream) {
      const result = close.apply(this, arguments);
      if (writtenStreams.has(stream) && stream.path) written(stream.path);
      return result;
    };
    FS.rename = function (from, to) {
      const result = rename.apply(this, arguments);
      written(to);
      return result;
    };
    FS.unlink = function (path) {
      const result = unlink.apply(this, arguments);
      if (path.startsWith('/issue/')) queuePersist();
      return result;
    };
    FS.mkdir = function (path) {
      const result = mkdir.apply(this, arguments);
      if (String(path).startsWith('/issue/')) queuePersist();
      return result;
    };
  }

  // The issue's own files replace older copies; the reader's notes and settings stay.
  function copyIssue() {
    for (const name of FS.readdir('/pack')) {
      if (name === '.' || name === '..') continue;
      const data = FS.readFile('/pack/' + name);
      const target = '/issue/' + name;
      let same = false;
      try {
        const old = FS.readFile(target);
        same = old.length === data.length && old.every((b, i) => b === data[i]);
      } catch (e) {
        same = false;
      }
      if (!same) FS.writeFile(target, data);
    }
    persist();
  }

  page.prepareFiles = function () {
    FS.mkdir('/issue');
    FS.mount(IDBFS, {}, '/issue');
    FS.mkdir('/print');
    addRunDependency('reader-files');
    FS.syncfs(true, (error) => {
      if (error) console.warn('reader: reading saved notes and settings failed', error);
      removeRunDependency('reader-files');
    });
  };
  page.startFiles = function () {
    copyIssue();
    watchFiles();
  };
  return page;
})();

Module.preRun = (Module.preRun || []).concat([Module.readerPage.prepareFiles]);
Module.onRuntimeInitialized = Module.readerPage.startFiles;

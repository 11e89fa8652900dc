// The page's side of the reader's browser backend (src/platform/backend_web.cpp): the
// canvas, the input queue, Web Audio, and the files. Linked with --pre-js, so it shares the
// program's scope (FS, IDBFS, HEAP*).
//
// Files: the sample issue is packed at /pack and copied into /issue, an IndexedDB file system,
// so that notes and settings the reader writes there survive a reload; every write there is
// followed by a sync. Each issue the user stored in the browser (web/library.js) is number N,
// with its own IndexedDB file system at /own/N, where its notes and settings stay too. The
// reader gets one issue when the address names it ("?issue=N", or the sample's "#page=N"), else
// the sample and every stored issue, and shows them on its shelf first when there are several
// (prepareFiles). What the printer and the screenshot key write is offered as a download.
// The second sample issue ("?sample=21") is fetched into /issue21, an IndexedDB file system
// too, only when it is opened; once there, it is on the shelf as well.
const readerStored = new URLSearchParams(location.search).get('issue');
const readerSecond = new URLSearchParams(location.search).get('sample') === '21';
const readerIssueDir = /^[1-9][0-9]{0,8}$/.test(readerStored || '') ? '/own/' + readerStored : readerSecond ? '/issue21' : '/issue';
const readerIssueDirs = [readerIssueDir];   // the issues given to the reader
Module.arguments = ['--printer=/print/PRN.txt'];
// "?seed=N" fixes the random numbers, as --seed does (the browser test compares with headless runs).
const readerSeed = new URLSearchParams(location.search).get('seed');
if (readerSeed !== null && /^[0-9]{1,10}$/.test(readerSeed)) Module.arguments.push('--seed=' + readerSeed);
// "#page=N" opens that page once the sound is chosen; "&adapter=ega" (cga, hercules, pc3270,
// vga) picks the graphics adapter.
const readerAddress = new URLSearchParams(location.hash.slice(1));
if (/^(-1|[0-9]{1,5})$/.test(readerAddress.get('page') || '')) Module.arguments.push('--page=' + readerAddress.get('page'));
if (/^(vga|ega|cga|hercules|pc3270)$/.test(readerAddress.get('adapter') || ''))
  Module.arguments.push('--adapter=' + readerAddress.get('adapter'));

Module.readerPage = (function () {
  const events = [];
  let wake = null;   // ends the program's current wait early
  function queue(e) {
    events.push(e);
    if (wake) wake();
  }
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
    // The page's own dialogs (the stored issues) keep their keys.
    if (document.querySelector('dialog[open]')) return;
    // A copy of words selected in the text layer is the browser's.
    const selection = window.getSelection();
    if ((e.ctrlKey || e.metaKey) && e.code === 'KeyC' && selection && !selection.isCollapsed) return;
    startSound();
    page.lastKey = performance.now();
    if (e.key === 'F12') {
      queue({ kind: 6 });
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
      queue({ kind: 1, text: prefix + named });
    } else if (alt !== ctrl && /^(Key[A-Z]|Digit[0-9]|Space)$/.test(e.code)) {
      // Ctrl and Alt with a letter, digit or space give no text; the BIOS codes come from the key.
      queue({ kind: 1, text: prefix + (e.code === 'Space' ? 'Space' : e.code.slice(-1).toLowerCase()) });
    } else if ([...e.key].length === 1 && !alt && !ctrl) {
      queue({ kind: 2, text: e.key });
    } else {
      return;
    }
    e.preventDefault();
  }

  function pointerEvent(kind, e, extra) {
    const r = canvas.getBoundingClientRect();
    queue(Object.assign({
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
    // The mouse here; fingers and pens in controls.js.
    // The mouse here; fingers and pens in controls.js. Over the page's words (the text layer
    // above the picture) a press starts a selection: a press and release without a drag and
    // without a selection is a click for the reader, in the same place.
    const stage = document.getElementById('stage') || canvas;
    const onPicture = (e) => e.target === canvas || (e.target.closest && e.target.closest('#words'));
    let wordPress = null;
    stage.addEventListener('pointermove', (e) => { if (e.pointerType === 'mouse' && onPicture(e)) pointerEvent(3, e, {}); });
    stage.addEventListener('pointerdown', (e) => {
      if (e.pointerType !== 'mouse' || !onPicture(e)) return;
      if (e.target === canvas || e.button !== 0) onButton(e, true);
      else wordPress = { x: e.clientX, y: e.clientY };
    });
    window.addEventListener('pointerup', (e) => {
      if (e.pointerType !== 'mouse') return;
      if (!wordPress) {
        onButton(e, false);
        return;
      }
      const press = wordPress;
      wordPress = null;
      const selection = window.getSelection();
      if (Math.hypot(e.clientX - press.x, e.clientY - press.y) > 4 || (selection && !selection.isCollapsed)) return;
      startSound();
      pointerEvent(4, e, { button: 1, down: 1 });
      setTimeout(() => pointerEvent(4, e, { button: 1, down: 0 }), 80);
    });
    stage.addEventListener('contextmenu', (e) => { if (onPicture(e)) e.preventDefault(); });
    canvas.addEventListener('wheel', (e) => {
      if (e.deltaY !== 0) queue({ kind: 5, steps: e.deltaY < 0 ? 1 : -1 });
      e.preventDefault();
    }, { passive: false });
    const prompt = document.getElementById('sound');
    if (prompt) prompt.addEventListener('click', startSound);
    if (Module.readerControls) Module.readerControls.open();
    return true;
  };

  // The page's own controls give the reader keys, text and pointer events through these.
  page.activate = startSound;
  page.pushKey = function (name) {
    page.lastKey = performance.now();
    queue({ kind: 1, text: name });
  };
  page.pushText = function (text) {
    page.lastKey = performance.now();
    for (const c of text) queue({ kind: 2, text: c });
  };
  page.pointer = function (kind, clientX, clientY, extra) {
    pointerEvent(kind, { clientX: clientX, clientY: clientY }, extra);
  };
  // What a tap at framebuffer pixel (x, y) is for: 0 a click there (a link, the key bar, a
  // dialog), 1 a page turn, 2 a key (the title screen).
  page.tapMeaning = function (x, y) {
    return Module._WebTapMeaning ? Module._WebTapMeaning(x, y) : 0;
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
    if (Module.readerControls) Module.readerControls.pictureShown();
  };

  page.audioState = () => (audio ? audio.state : 'none');

  // The program's waits (Asyncify): a timer, ended early by the next input event.
  page.sleep = function (ms) {
    return new Promise((resolve) => {
      const timer = setTimeout(done, ms);
      function done() {
        clearTimeout(timer);
        wake = null;
        resolve();
      }
      wake = done;
    });
  };

  // The music plays in an AudioWorklet, on the browser's audio thread, from blocks of samples
  // that the page makes ahead (only while the program waits, which it does at least once a
  // frame) and posts to it: no SharedArrayBuffer, so the page needs no special headers.
  const WorkletCode = `
    class ReaderStream extends AudioWorkletProcessor {
      constructor() {
        super();
        this.blocks = [];
        this.at = 0;
        this.port.onmessage = (e) => { if (e.data === 'clear') this.blocks = []; else this.blocks.push(e.data); };
      }
      process(inputs, outputs) {
        const left = outputs[0][0], right = outputs[0][1] || outputs[0][0];
        let i = 0;
        while (i < left.length && this.blocks.length) {
          const block = this.blocks[0];
          const n = Math.min(left.length - i, block.length / 2 - this.at);
          for (let k = 0; k < n; ++k, ++i) {
            left[i] = block[2 * (this.at + k)];
            right[i] = block[2 * (this.at + k) + 1];
          }
          this.at += n;
          if (this.at * 2 >= block.length) { this.blocks.shift(); this.at = 0; }
        }
        for (; i < left.length; ++i) { left[i] = 0; right[i] = 0; }
        return true;
      }
    }
    registerProcessor('reader-stream', ReaderStream);`;
  const AheadSeconds = 0.25;   // what the worklet holds: more than the longest page drawing
  let sentFrames = 0, feeding = 0;

  function feedAudio() {
    if (!audio || !audioNode || audio.state !== 'running') return;
    const rate = audio.sampleRate;
    // Frames played so far are the context's time; keep AheadSeconds more in the worklet.
    if (sentFrames < audio.currentTime * rate) sentFrames = Math.floor(audio.currentTime * rate);
    let wanted = Math.floor((audio.currentTime + AheadSeconds) * rate) - sentFrames;
    let loudest = page.loudest;
    while (wanted > 0) {
      const frames = Math.min(wanted, 4096);
      const at = Module._WebFillAudio(frames) >> 1;
      const block = new Float32Array(frames * 2);
      for (let i = 0; i < frames * 2; ++i) {
        const v = page.ended ? 0 : HEAP16[at + i];
        block[i] = v / 32768;
        loudest = Math.max(loudest, Math.abs(v));
      }
      audioNode.port.postMessage(block, [block.buffer]);
      sentFrames += frames;
      wanted -= frames;
    }
    page.loudest = loudest;
  }

  page.closeAudio = function () {
    if (feeding) clearInterval(feeding);
    feeding = 0;
    if (audioNode) audioNode.disconnect();
    if (audio) audio.close();
    audio = null;
    audioNode = null;
  };

  page.openAudio = function (rate) {
    page.closeAudio();
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return false;
    let context;
    try {
      context = new Context({ sampleRate: rate });
    } catch (e) {
      return false;
    }
    if (!context.audioWorklet) {
      context.close();
      return false;
    }
    audio = context;
    sentFrames = 0;
    const url = URL.createObjectURL(new Blob([WorkletCode], { type: 'text/javascript' }));
    context.audioWorklet.addModule(url).then(() => {
      URL.revokeObjectURL(url);
      if (context !== audio) return;
      audioNode = new AudioWorkletNode(context, 'reader-stream', { numberOfInputs: 0, outputChannelCount: [2] });
      audioNode.connect(context.destination);
      feeding = setInterval(feedAudio, 10);
    }).catch((e) => console.warn('reader: no music', e));
    // The prompt stays while the browser keeps the audio from starting.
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

  // The reader's own files in the issue directory: settings, the note index, notes, the page
  // left, and the temporary names of its safe writes. Any other file it writes there is a page
  // printed to a text file, which is also offered as a download.
  function readersOwn(name) {
    return /\.(cfg|idx|pag|\$\$\$)$/i.test(name) || /^n\w*-\d+\.txt$/i.test(name);
  }

  // The issue directory a path lies in, if any.
  function issueOf(path) {
    return readerIssueDirs.find((dir) => String(path).startsWith(dir + '/'));
  }

  function written(path) {
    const dir = issueOf(path);
    if (dir) {
      queuePersist();
      if (!readersOwn(path.slice(dir.length + 1))) setTimeout(() => offerDownload(path, 'text/plain', true), 0);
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
      if (issueOf(path)) queuePersist();
      return result;
    };
    FS.mkdir = function (path) {
      const result = mkdir.apply(this, arguments);
      if (issueOf(path)) queuePersist();
      return result;
    };
  }

  // A file of an issue written only when it differs from the copy there.
  function replaceFile(target, data) {
    let same = false;
    try {
      const old = FS.readFile(target);
      same = old.length === data.length && old.every((b, i) => b === data[i]);
    } catch (e) {
      same = false;
    }
    if (!same) FS.writeFile(target, data);
  }

  // The issue's own files replace older copies; the reader's notes and settings stay.
  function copyIssue() {
    for (const name of FS.readdir('/pack')) {
      if (name === '.' || name === '..') continue;
      replaceFile('/issue/' + name, FS.readFile('/pack/' + name));
    }
    persist();
  }

  page.issueDirs = readerIssueDirs;
  // The directory of the issue the reader shows (the last one opened, on its shelf).
  page.shownIssueDir = () => (Module._WebShownIssueDir ? UTF8ToString(Module._WebShownIssueDir()).replace(/\/+$/, '') : readerIssueDir);
  // The second sample's files from the site, over older copies (its notes and settings stay);
  // false when they cannot be had (offline before it was ever opened).
  async function fetchSecondSample() {
    try {
      const names = await (await fetch('issue21/files.json')).json();
      const files = {};
      for (const stored of new Set(Object.values(names))) {
        const answer = await fetch('issue21/' + stored);
        if (!answer.ok) return false;
        files[stored] = new Uint8Array(await answer.arrayBuffer());
      }
      for (const name of Object.keys(names)) replaceFile('/issue21/' + name, files[names[name]]);
      return true;
    } catch (e) {
      console.warn('reader: the second sample issue cannot be had', e);
      return false;
    }
  }

  page.prepareFiles = function () {
    FS.mkdir('/print');
    addRunDependency('reader-files');
    const single = readerIssueDir !== '/issue' || readerAddress.has('page');
    const stored = single || !Module.readerLibrary ? Promise.resolve([]) : Module.readerLibrary.storedIssues().catch(() => []);
    stored.then((ids) => {
      if (!single) readerIssueDirs.push('/issue21');
      for (const id of ids) readerIssueDirs.push('/own/' + id);
      for (const dir of readerIssueDirs) {
        FS.mkdirTree(dir);
        FS.mount(IDBFS, {}, dir);
      }
      FS.syncfs(true, async (error) => {
        if (error) console.warn('reader: reading saved notes and settings failed', error);
        if (readerSecond && await fetchSecondSample()) persist();
        // A stored issue that is no longer in this browser (removed in another tab), or the second
        // sample out of reach: the sample.
        if (readerIssueDir !== '/issue' && !FS.analyzePath(readerIssueDir + '/20.cpz').exists) {
          const address = new URLSearchParams(location.search);
          address.delete('issue');
          address.delete('sample');
          location.replace(location.pathname + (String(address) ? '?' + address : '') + location.hash);
          return;
        }
        const given = readerIssueDirs.filter((dir) => dir === '/issue' || FS.analyzePath(dir + '/20.cpz').exists);
        if (given.length > 1) Module.arguments.push(...given);
        else Module.arguments.push('--issue=' + readerIssueDir);
        removeRunDependency('reader-files');
      });
    });
  };
  page.startFiles = function () {
    if (readerIssueDirs.includes('/issue')) copyIssue();
    watchFiles();
  };
  return page;
})();

Module.preRun = (Module.preRun || []).concat([Module.readerPage.prepareFiles]);
Module.onRuntimeInitialized = Module.readerPage.startFiles;

// The page's own controls around the reader's picture: touch (taps, swipes, long presses),
// the key bar of buttons for touch screens and narrow windows, the typing field that brings
// up a phone's keyboard, and the page's address (#page=N). Linked with --pre-js after
// page.js, whose input queue (Module.readerPage) it feeds.
'use strict';

Module.readerControls = (function () {
  const page = Module.readerPage;
  // The buttons: caption, the key the reader gets (as scripts name keys), what a screen reader
  // says. The first row mirrors the reader's own key bar; "Más" opens the rest.
  const MainKeys = [
    ['« Pág', 'PgUp', 'Página anterior'], ['Pág »', 'PgDn', 'Página siguiente'], ['Índice', 'U', 'Índice del número'],
    ['Volver', 'Backspace', 'Volver a la página anterior'], ['Ir a', 'P', 'Ir a una página'],
    ['Buscar', 'F2', 'Buscar un texto'], ['⌨', 'keyboard', 'Teclado para escribir'], ['Más', 'more', 'Más teclas'],
    ['Números', 'library', 'Sus números: abrir uno de su disco'],
  ];
  const MoreKeys = [
    ['Esc', 'Esc', 'Escape: cerrar o salir'], ['Intro', 'Enter', 'Intro'], ['←', 'Left', 'Flecha izquierda'],
    ['↑', 'Up', 'Flecha arriba'], ['↓', 'Down', 'Flecha abajo'], ['→', 'Right', 'Flecha derecha'], ['Tab', 'Tab', 'Tabulador: el enlace siguiente'],
    ['Borrar', 'Backspace', 'Borrar'], ['Ayuda', 'A', 'Ayuda'], ['Tipos', 'T', 'Tipos de letra'], ['Fondo', 'F', 'Colores'],
    ['Zoom', 'Z', 'Vista ampliada'], ['Imp.', 'F1', 'Imprimir'], ['Nota', 'F5', 'Nota personal de la página'],
    ['Salto', 'D', 'Salto al artículo siguiente'], ['Señal', 'S', 'Poner la señal'], ['Ver señal', 'V', 'Ir a la señal'],
    ['Info', 'I', 'Información del número'], ['Música', 'M', 'Menú del sonido'], ['Siguiente', 'Shift+F2', 'Siguiente hallazgo'],
    ['Espacio', 'Space', 'Espacio'],
  ];
  const TapMove = 12;        // CSS pixels a finger may move and still tap
  const SwipeDistance = 40;  // CSS pixels of a horizontal swipe
  const LongPress = 550;     // milliseconds
  const PressTime = 80;      // how long a tap holds the button down: the reader polls the mouse

  function Button(parent, [caption, key, label]) {
    const b = document.createElement('button');
    b.type = 'button';
    b.textContent = caption;
    b.setAttribute('aria-label', label);
    b.dataset.key = key;
    b.addEventListener('click', (e) => {
      e.preventDefault();
      Act(key, b);
    });
    parent.appendChild(b);
    return b;
  }

  function Act(key, button) {
    page.activate();
    if (key === 'keyboard') {
      const typing = document.getElementById('typing');
      typing.value = '';
      typing.focus();
    } else if (key === 'library') {
      Module.readerLibrary.open();
    } else if (key === 'more') {
      const more = document.getElementById('more');
      more.hidden = !more.hidden;
      button.setAttribute('aria-pressed', String(!more.hidden));
    } else {
      page.pushKey(key);
    }
  }

  // A press and, a moment later, its release, so that the reader's mouse polls see the press.
  function Click(x, y, button) {
    page.pointer(4, x, y, { button: button, down: 1 });
    setTimeout(() => page.pointer(4, x, y, { button: button, down: 0 }), PressTime);
  }

  // What a finger does on the picture: a tap on a link, the key bar or a dialog is a click
  // there; elsewhere a tap on the left or right third turns the page, and on the title screen
  // any tap opens the issue; a horizontal swipe turns the page; a long press is a right click.
  function WatchTouch(canvas, stage) {
    let start = null;
    const onPicture = (e) => e.target === canvas || (e.target.closest && e.target.closest('#words'));
    stage.addEventListener('pointerdown', (e) => {
      if (e.pointerType === 'mouse' || !onPicture(e)) return;
      e.preventDefault();
      page.activate();
      stage.setPointerCapture(e.pointerId);
      start = { x: e.clientX, y: e.clientY, id: e.pointerId, done: false };
      start.timer = setTimeout(() => {
        if (!start) return;
        start.done = true;
        Click(start.x, start.y, 2);
      }, LongPress);
    });
    stage.addEventListener('pointermove', (e) => {
      if (!start || e.pointerId !== start.id) return;
      if (Math.hypot(e.clientX - start.x, e.clientY - start.y) > TapMove) clearTimeout(start.timer);
    });
    const end = (e, cancelled) => {
      if (!start || e.pointerId !== start.id) return;
      clearTimeout(start.timer);
      const s = start;
      start = null;
      if (s.done || cancelled) return;
      const dx = e.clientX - s.x, dy = e.clientY - s.y;
      if (Math.abs(dx) >= SwipeDistance && Math.abs(dx) > 1.5 * Math.abs(dy)) {
        page.pushKey(dx < 0 ? 'PgDn' : 'PgUp');
        return;
      }
      if (Math.hypot(dx, dy) > TapMove) return;
      const r = canvas.getBoundingClientRect();
      const fx = Math.floor((s.x - r.left) * canvas.width / r.width), fy = Math.floor((s.y - r.top) * canvas.height / r.height);
      const third = (s.x - r.left) / r.width, meaning = page.tapMeaning(fx, fy);
      if (meaning === 2) {
        page.pushKey('Enter');
        return;
      }
      if (meaning === 1 && (third < 1 / 3 || third > 2 / 3)) {
        page.pushKey(third < 1 / 3 ? 'PgUp' : 'PgDn');
        return;
      }
      Click(s.x, s.y, 1);
    };
    stage.addEventListener('pointerup', (e) => end(e, false));
    stage.addEventListener('pointercancel', (e) => end(e, true));
  }

  // The phone's keyboard types into a hidden field; what arrives goes to the reader as text,
  // and Enter and the delete key as keys.
  function WatchTyping(typing) {
    typing.addEventListener('input', (e) => {
      if (e.inputType === 'deleteContentBackward') page.pushKey('Backspace');
      else if (e.data) page.pushText(e.data);
      typing.value = '';
    });
    typing.addEventListener('keydown', (e) => {
      // Keys with names reach the reader through the page's own key handler.
      e.stopPropagation();
      if (e.key === 'Enter') page.pushKey('Enter');
      else if (e.key === 'Backspace') page.pushKey('Backspace');
      else if (e.key === 'Escape') page.pushKey('Esc');
      else return;
      e.preventDefault();
    });
  }

  // ---- The address: #page=N follows the page shown; Back and Forward go to the page in it.
  // The address names the issue too (the reader may open another from its shelf): "issue=N"
  // for one stored in the browser, "sample=21" for the second sample, nothing for the first.
  let shownPage = null;   // the page in the address
  let askedPage = null;   // a page asked for by Back or Forward, not yet shown
  function PageInAddress() {
    const p = new URLSearchParams(location.hash.slice(1)).get('page');
    return /^(-1|[0-9]{1,5})$/.test(p || '') ? Number(p) : null;
  }
  function IssueInAddress() {
    const search = new URLSearchParams(location.search), n = search.get('issue');
    if (/^[1-9][0-9]{0,8}$/.test(n || '')) return 'issue=' + n;
    return search.get('sample') === '21' ? 'sample=21' : '';
  }
  function ShownIssue() {
    const dir = page.shownIssueDir(), stored = /^\/own\/(\d+)$/.exec(dir);
    return stored ? 'issue=' + stored[1] : dir === '/issue21' ? 'sample=21' : '';
  }
  function AddressOf(p) {
    const params = new URLSearchParams(location.hash.slice(1));
    params.set('page', String(p));
    const search = new URLSearchParams(location.search), issue = ShownIssue();
    search.delete('issue');
    search.delete('sample');
    if (issue) search.set(...issue.split('='));
    return location.pathname + (String(search) ? '?' + search : '') + '#' + params.toString();
  }
  function Announce(p) {
    const announce = document.getElementById('announce');
    if (!announce) return;
    let title = '';
    try {
      title = JSON.parse(Module.UTF8ToString(Module._WebPageText())).Title || '';
    } catch (e) {
      title = '';
    }
    const name = p === -1 ? 'Portada' : p === 0 ? 'Índice del número' : p === 1000 ? 'Páginas leídas' : 'Página ' + p;
    announce.textContent = title ? name + ': ' + title : name;
  }
  function FollowPage() {
    const p = Module._WebPageOnScreen ? Module._WebPageOnScreen() : -32768;
    if (p === -32768) return;
    const issue = ShownIssue(), shown = issue + ':' + p;
    if (shown === shownPage) return;
    const first = shownPage === null;
    shownPage = shown;
    Announce(p);
    if (askedPage === p) {
      askedPage = null;
      return;
    }
    if (first || (PageInAddress() === p && IssueInAddress() === issue)) history.replaceState({ page: p }, '', AddressOf(p));
    else history.pushState({ page: p }, '', AddressOf(p));
  }
  window.addEventListener('popstate', () => {
    // A page of another issue: the reader starts again with that one.
    if (IssueInAddress() !== ShownIssue()) {
      location.reload();
      return;
    }
    const p = PageInAddress();
    if (p === null || ShownIssue() + ':' + p === shownPage || !Module._WebGoToPage) return;
    askedPage = p;
    Module._WebGoToPage(p);
  });

  // ---- The page's words over the picture: transparent, selectable, found by the browser's
  // find-in-page and read by screen readers; each word stands where the reader drew it.
  let lastText = '';
  const measure = document.createElement('canvas').getContext('2d');
  function LayWords(json) {
    const layer = document.getElementById('words'), canvas = document.getElementById('screen');
    if (!layer || !canvas) return;
    let text = {};
    try {
      text = JSON.parse(json || '{}');
    } catch (e) {
      text = {};
    }
    const stage = layer.parentElement.getBoundingClientRect(), box = canvas.getBoundingClientRect();
    Object.assign(layer.style, { left: box.left - stage.left + 'px', top: box.top - stage.top + 'px',
                                 width: box.width + 'px', height: box.height + 'px' });
    const sx = box.width / canvas.width, sy = box.height / canvas.height;
    const words = document.createDocumentFragment();
    let lastY = null;
    for (const w of text.Words || []) {
      if (lastY !== null) words.appendChild(document.createTextNode(w.Y === lastY ? ' ' : '\n'));
      lastY = w.Y;
      const span = document.createElement('span');
      span.textContent = w.T;
      const size = Math.max(1, w.H * sy);
      measure.font = size + 'px sans-serif';
      const natural = measure.measureText(w.T).width || 1;
      span.style.cssText = `left:${w.X * sx}px;top:${w.Y * sy}px;font:${size}px sans-serif;transform:scaleX(${(w.W * sx) / natural})`;
      words.appendChild(span);
    }
    layer.replaceChildren(words);
    layer.setAttribute('aria-label', text.Title ? 'Página ' + text.Page + ': ' + text.Title : 'El texto de la página');
  }
  function FollowWords() {
    if (!Module._WebPageText || !Module._WebPageOnScreen || Module._WebPageOnScreen() === -32768) return;
    const json = Module.UTF8ToString(Module._WebPageText());
    if (json === lastText) return;
    lastText = json;
    LayWords(json);
  }

  const controls = {};
  controls.pictureShown = () => {
    FollowPage();
    FollowWords();
  };
  controls.open = function () {
    const canvas = document.getElementById('screen');
    const keys = document.getElementById('keys');
    const more = document.getElementById('more');
    for (const k of MainKeys) Button(keys, k);
    for (const k of MoreKeys) Button(more, k);
    WatchTouch(canvas, document.getElementById('stage'));
    new ResizeObserver(() => LayWords(lastText)).observe(canvas);
    WatchTyping(document.getElementById('typing'));
    // A page can be shown again without a new picture (Back to an equal page): look now and then.
    setInterval(controls.pictureShown, 250);
  };
  return controls;
})();

// The user's own issues in the browser: an issue archive with its loose files, or an issue's
// folder, opened from the disk (buttons, or dropped on the page), checked by the reader's own
// opening of an issue (the program's WebCheckIssue) and kept in the browser's storage, listed
// with the sample issue, read, and removed. Linked with --pre-js after page.js and controls.js.
//
// Storage: each stored issue is number N of the list, its files in the IndexedDB file system
// that page.js mounts at /own/N when the address says "?issue=N" (the reader's notes and
// settings for it are written there too); the list itself is the "issues" store of the
// IndexedDB database "reader-library". A file that is not a readable issue is refused with the
// reason and nothing is kept: the files are checked in memory (/incoming) first.
'use strict';

Module.readerLibrary = (function () {
  const page = Module.readerPage;
  const Database = 'reader-library';
  const Staging = '/incoming';
  const MostBytes = 100 * 1024 * 1024;   // an issue is well under 1 MB; this keeps a mistake small
  const MostFiles = 500;
  const SecondSample = 'sample21';   // the list's name for the second sample issue
  const library = { stored: 0, refused: 0 };   // counters the page's tests wait on

  // ---- The list of stored issues ------------------------------------------------------

  function OpenList() {
    return new Promise((resolve, reject) => {
      const request = indexedDB.open(Database, 1);
      request.onupgradeneeded = () => request.result.createObjectStore('issues', { keyPath: 'id', autoIncrement: true });
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
  }
  // One request on the list's store; its result.
  async function OnList(mode, act) {
    const db = await OpenList();
    try {
      return await new Promise((resolve, reject) => {
        const transaction = db.transaction('issues', mode);
        const request = act(transaction.objectStore('issues'));
        let result;
        request.onsuccess = () => { result = request.result; };
        transaction.oncomplete = () => resolve(result);
        transaction.onerror = () => reject(transaction.error);
        transaction.onabort = () => reject(transaction.error);
      });
    } finally {
      db.close();
    }
  }
  const ListAll = () => OnList('readonly', (s) => s.getAll());
  // The numbers of the issues kept (page.js gives them to the reader, for its shelf).
  library.storedIssues = async () => (await ListAll()).filter((r) => !r.pending).map((r) => r.id).sort((a, b) => a - b);
  const Put = (record) => OnList('readwrite', (s) => s.put(record));
  const Forget = (id) => OnList('readwrite', (s) => s.delete(id));

  // The IndexedDB database of an issue's file system: IDBFS names it by its mount point.
  function DropFiles(id) {
    const name = '/own/' + id;
    if (IDBFS.dbs && IDBFS.dbs[name]) {
      IDBFS.dbs[name].close();
      delete IDBFS.dbs[name];
    }
    return new Promise((resolve) => {
      const request = indexedDB.deleteDatabase(name);
      request.onsuccess = request.onerror = request.onblocked = () => resolve();
    });
  }

  // ---- Checking and keeping an issue ------------------------------------------------------

  function RemoveTree(path) {
    if (!FS.analyzePath(path).exists) return;
    for (const name of FS.readdir(path)) {
      if (name === '.' || name === '..') continue;
      const child = path + '/' + name;
      if (FS.isDir(FS.stat(child).mode)) RemoveTree(child);
      else FS.unlink(child);
    }
    FS.rmdir(path);
  }

  // An issue's file system off the program's tree (its files stay in IndexedDB).
  function Unmount(dir) {
    if (!FS.analyzePath(dir).exists) return;
    if (FS.isMountpoint(FS.lookupPath(dir, { follow_mount: false }).node)) FS.unmount(dir);
    FS.rmdir(dir);
  }

  // The reader's own check of a folder of the program's file system.
  function CheckFolder(dir) {
    const size = dir.length * 4 + 1;
    const text = Module._malloc(size);
    stringToUTF8(dir, text, size);
    try {
      return JSON.parse(UTF8ToString(Module._WebCheckIssue(text)));
    } finally {
      Module._free(text);
    }
  }

  // Why an issue was refused, in the reader's words (the details the reader gives stay as it
  // gives them, after "Detalle").
  function RefusalText(check, archive) {
    const file = check.File || '20.cpz';
    const named = file.toLowerCase() === '20.cpz' ? '«' + archive.name + '»' : '«' + file + '»';
    let why;
    if (check.Fault === 'open')
      why = `Falta el archivo ${named}, que este número necesita. Abra la carpeta del número entera, o elija también ese archivo.`;
    else if (check.Where === 'directory block' && archive.size < 2000)
      why = `${named} tiene solo ${archive.size} bytes: no es un número de la revista (su directorio ocupa los 2000 últimos bytes).`;
    else if (check.Where === 'directory block')
      why = `${named} no es un número de la revista: su directorio, al final del archivo, no tiene la forma del de un número.`;
    else if (check.Where === 'message chunk')
      why = `${named} está dañado: sus mensajes no se pueden leer.`;
    else if (/^chunk \d+$/.test(check.Where || ''))
      why = `${named} está dañado: la parte ${check.Where.slice(6)} del número no se puede leer.`;
    else
      why = `${named} está dañado: no se puede leer.`;
    return { text: why, detail: check.Reason || '' };
  }

  // Of the files given, the archive: the one named 20.cpz, else the only .cpz, else the only
  // file. The others are its loose files. Null with the reason when none can be told.
  function ChooseArchive(files) {
    const lower = (f) => f.name.toLowerCase();
    const archives = files.filter((f) => lower(f).endsWith('.cpz'));
    const archive = files.find((f) => lower(f) === '20.cpz') || (archives.length === 1 ? archives[0] : null) ||
                    (files.length === 1 ? files[0] : null);
    if (archive) return { archive };
    if (archives.length > 1)
      return { why: 'Hay varios archivos .cpz y ninguno se llama 20.cpz: no se sabe cuál es el número. Elija uno solo, con sus archivos sueltos.' };
    return { why: 'Entre lo elegido no hay ningún archivo .cpz: no es un número de la revista.' };
  }

  function Syncfs() {
    return new Promise((resolve, reject) => FS.syncfs(false, (error) => (error ? reject(error) : resolve())));
  }

  // files: [{ name, file }] of one issue; source: the folder's name when a folder was given
  // (the issue is then listed by it), else the archive's.
  async function Keep(files, source) {
    files = files.filter((f) => /^[^/\\:\0]+$/.test(f.name) && !f.name.startsWith('.'));
    if (files.length === 0) return Refuse({ text: 'No hay ningún archivo que abrir en lo elegido.' });
    if (files.length > MostFiles) return Refuse({ text: `Son ${files.length} archivos: un número de la revista tiene muchos menos.` });
    const chosen = ChooseArchive(files);
    if (!chosen.archive) return Refuse({ text: chosen.why });
    const archive = chosen.archive.file;
    source = source || chosen.archive.name;
    const bytes = files.reduce((sum, f) => sum + f.file.size, 0);
    if (bytes > MostBytes) return Refuse({ text: `Lo elegido ocupa ${Megabytes(bytes)}: es demasiado para un número de la revista.` });
    Say('Comprobando «' + source + '»…', false);
    // The files in memory, the archive under its own name, and the reader's check of them.
    const contents = [];
    for (const f of files) {
      const name = f === chosen.archive ? '20.cpz' : f.name;
      if (f !== chosen.archive && name.toLowerCase() === '20.cpz') continue;
      contents.push({ name, data: new Uint8Array(await f.file.arrayBuffer()) });
    }
    RemoveTree(Staging);
    FS.mkdir(Staging);
    let check;
    try {
      for (const c of contents) FS.writeFile(Staging + '/' + c.name, c.data);
      check = CheckFolder(Staging);
    } finally {
      RemoveTree(Staging);
    }
    if (!check.Readable) return Refuse(RefusalText(check, { name: chosen.archive.name, size: archive.size }));

    // Its number first, marked as not yet kept: a store that breaks off leaves a mark that
    // the next visit clears, never a half issue on the list.
    const record = { name: source, title: check.Title || '', code: check.Code || '', lastPage: check.LastPage, files: contents.length,
                     bytes, added: Date.now(), pending: true };
    record.id = await Put(record);
    const dir = '/own/' + record.id;
    try {
      FS.mkdirTree(dir);
      FS.mount(IDBFS, {}, dir);
      for (const c of contents) FS.writeFile(dir + '/' + c.name, c.data);
      await Syncfs();
      Unmount(dir);
      delete record.pending;
      await Put(record);
    } catch (e) {
      console.warn('reader: storing an issue failed', e);
      Unmount(dir);
      await Forget(record.id).catch(() => {});
      await DropFiles(record.id);
      return Refuse({ text: 'El navegador no ha podido guardar el número (¿falta espacio?).', detail: String(e && e.message || e) });
    }
    await Show();
    Say(`«${source}» se ha guardado en este navegador.`, false);
    const read = document.querySelector(`#library-list [data-id="${record.id}"] .read`);
    if (read) read.focus();
    library.stored++;
    return true;
  }

  function Refuse(reason) {
    library.refused++;
    Say(reason.text, true, reason.detail);
    return false;
  }

  async function Remove(record) {
    if (!confirm(`¿Quitar «${record.name}» de este navegador? Se pierden también sus notas y su configuración.`)) return;
    const dir = '/own/' + record.id;
    await Forget(record.id);
    // An issue the reader was given (on its shelf, or the one read) goes from its tree first, so
    // that no later save brings its database back; the reader then starts again without it.
    const given = page.issueDirs.includes(dir);
    if (given) Unmount(dir);
    await DropFiles(record.id);
    if (given) {
      const shown = /^\/own\/(\d+)$/.exec(page.shownIssueDir());
      Open(shown && shown[0] !== dir ? Number(shown[1]) : null);
      return;
    }
    await Show();
    Say(`«${record.name}» se ha quitado de este navegador.`, false);
    const first = document.querySelector('#library-list .read');
    if (first) first.focus();
  }

  // Reading an issue is a new start of the reader with it ("?issue=N", the second sample's
  // "?sample=21"; the sample without).
  function Open(id) {
    const address = new URLSearchParams(location.search);
    address.delete('issue');
    address.delete('sample');
    if (id === SecondSample) address.set('sample', '21');
    else if (id !== null) address.set('issue', String(id));
    const keep = new URLSearchParams(location.hash.slice(1));
    const hash = keep.get('adapter') ? '#adapter=' + keep.get('adapter') : '';
    location.assign(location.pathname + (String(address) ? '?' + address : '') + hash);
  }

  // ---- What the user gives: the file inputs and what is dropped on the page ------------------

  // A folder's files at its top level (an issue's folder holds no folders of its own).
  function FromFolderInput(list) {
    const files = [];
    let folder = '';
    for (const file of list) {
      const parts = (file.webkitRelativePath || file.name).split('/');
      folder = folder || (parts.length > 1 ? parts[0] : '');
      if (parts.length <= 2) files.push({ name: parts[parts.length - 1], file });
    }
    return { files, source: folder || 'la carpeta' };
  }

  function ReadFolderEntry(entry) {
    return new Promise((resolve, reject) => {
      const reader = entry.createReader();
      const all = [];
      const next = () => reader.readEntries((batch) => {
        if (batch.length === 0) return resolve(all);
        all.push(...batch);
        next();
      }, reject);
      next();
    });
  }
  const FileOfEntry = (entry) => new Promise((resolve, reject) => entry.file(resolve, reject));

  // A dropped folder (its top-level files), or the dropped files together.
  async function FromDrop(transfer) {
    // The entries are taken while the drop event lasts; reading them may come later.
    const entries = [...transfer.items].map((i) => (i.webkitGetAsEntry ? i.webkitGetAsEntry() : null)).filter(Boolean);
    const folder = entries.find((e) => e.isDirectory);
    if (folder) {
      const inside = (await ReadFolderEntry(folder)).filter((e) => e.isFile);
      const files = [];
      for (const e of inside) files.push({ name: e.name, file: await FileOfEntry(e) });
      return { files, source: folder.name };
    }
    return { files: [...transfer.files].map((file) => ({ name: file.name, file })) };
  }

  // The program checks the issues: what is given before it has started waits for it.
  let started;
  const ready = new Promise((resolve) => { started = resolve; });
  const startFiles = Module.onRuntimeInitialized;
  Module.onRuntimeInitialized = function () {
    if (startFiles) startFiles();
    started();
  };

  let busy = false;
  async function Take(given) {
    if (busy) return;
    busy = true;
    OpenPanel();
    try {
      const { files, source } = await given;
      await ready;
      await Keep(files, source);
    } catch (e) {
      console.warn('reader: opening an issue failed', e);
      Refuse({ text: 'Lo elegido no se ha podido leer.', detail: String(e && e.message || e) });
    } finally {
      busy = false;
    }
  }

  // ---- The panel ------------------------------------------------------------------------

  const $ = (id) => document.getElementById(id);

  function Megabytes(bytes) {
    return bytes < 1024 * 1024 ? Math.max(1, Math.round(bytes / 1024)) + ' KB' : (bytes / 1024 / 1024).toFixed(1).replace('.', ',') + ' MB';
  }

  function Say(text, error, detail) {
    const message = $('library-message');
    message.replaceChildren(document.createTextNode(text));
    if (detail) {
      const small = document.createElement('small');
      small.textContent = 'Detalle: ' + detail;
      message.append(document.createElement('br'), small);
    }
    message.className = error ? 'error' : '';
  }

  function Entry(list, { id, name, about, record }) {
    const item = document.createElement('li');
    item.dataset.id = id === null ? 'sample' : String(id);
    const read = document.createElement('button');
    read.type = 'button';
    read.className = 'read';
    const here = page.shownIssueDir() === (id === null ? '/issue' : id === SecondSample ? '/issue21' : '/own/' + id);
    read.setAttribute('aria-label', (here ? 'Seguir leyendo ' : 'Leer ') + '«' + name + '»');
    if (here) read.setAttribute('aria-current', 'true');
    const title = document.createElement('span');
    title.textContent = name + (here ? ' (abierto)' : '');
    const small = document.createElement('small');
    small.textContent = about;
    read.append(title, small);
    read.addEventListener('click', () => (here ? ClosePanel() : Open(id)));
    item.appendChild(read);
    if (record) {
      const remove = document.createElement('button');
      remove.type = 'button';
      remove.className = 'remove';
      remove.textContent = 'Quitar';
      remove.setAttribute('aria-label', 'Quitar «' + name + '» de este navegador');
      remove.addEventListener('click', () => Remove(record));
      item.appendChild(remove);
    }
    list.appendChild(item);
  }

  async function Show() {
    const list = $('library-list');
    let records = [];
    try {
      records = (await ListAll()).filter((r) => !r.pending);
    } catch (e) {
      console.warn('reader: the stored issues cannot be listed', e);
    }
    // The second sample, when the site has it (it is fetched when it is first opened).
    let second = false;
    try {
      second = (await fetch('issue21/files.json')).ok;
    } catch (e) {
      second = false;
    }
    list.replaceChildren();
    Entry(list, { id: null, name: 'El número de muestra', about: 'Viene con el lector' });
    if (second) Entry(list, { id: SecondSample, name: 'El segundo número de muestra', about: 'Viene con el lector; se descarga al abrirlo' });
    for (const r of records) {
      const about = [r.title, r.code ? 'código ' + r.code : '', r.lastPage ? r.lastPage + ' páginas' : '',
                     r.files > 1 ? r.files + ' archivos' : '', Megabytes(r.bytes)].filter(Boolean).join(' · ');
      Entry(list, { id: r.id, name: r.name, about, record: r });
    }
  }

  function OpenPanel() {
    const panel = $('library');
    if (!panel.open) {
      Say('', false);
      panel.showModal();
    }
    Show();
  }
  function ClosePanel() {
    const panel = $('library');
    if (panel.open) panel.close();
  }
  library.open = OpenPanel;

  // Issues marked as being stored when a visit ended: neither kept nor listed.
  async function ClearBrokenOff() {
    for (const r of await ListAll()) {
      if (!r.pending || page.issueDirs.includes('/own/' + r.id)) continue;
      await Forget(r.id);
      await DropFiles(r.id);
    }
  }

  function WatchDrops() {
    const drop = $('drop');
    const carriesFiles = (e) => e.dataTransfer && [...e.dataTransfer.types].includes('Files');
    let depth = 0;
    window.addEventListener('dragenter', (e) => {
      if (!carriesFiles(e)) return;
      depth++;
      drop.hidden = false;
    });
    window.addEventListener('dragleave', () => {
      if (depth > 0 && --depth === 0) drop.hidden = true;
    });
    window.addEventListener('dragover', (e) => {
      if (!carriesFiles(e)) return;
      e.preventDefault();
      e.dataTransfer.dropEffect = 'copy';
    });
    window.addEventListener('drop', (e) => {
      if (!carriesFiles(e)) return;
      e.preventDefault();
      depth = 0;
      drop.hidden = true;
      Take(FromDrop(e.dataTransfer));
    });
  }

  library.start = function () {
    const files = $('library-files'), folder = $('library-folder-input');
    $('library-file').addEventListener('click', () => files.click());
    $('library-folder').addEventListener('click', () => folder.click());
    files.addEventListener('change', () => {
      const list = [...files.files].map((file) => ({ name: file.name, file }));
      files.value = '';
      if (list.length) Take({ files: list });
    });
    folder.addEventListener('change', () => {
      const given = FromFolderInput(folder.files);
      folder.value = '';
      if (given.files.length) Take(given);
    });
    $('library-close').addEventListener('click', ClosePanel);
    $('library-button').addEventListener('click', OpenPanel);
    WatchDrops();
    ClearBrokenOff().catch((e) => console.warn('reader: the stored issues cannot be listed', e));
  };
  return library;
})();

Module.readerLibrary.start();

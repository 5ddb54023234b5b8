// The web page of KALVEN. Two programs run in the page, each compiled to WebAssembly with its
// files in an in-memory file system:
//   KalvenBatch    the batch converter (kalven /d, kalven /r), one instance for the page with a
//                  function for each direction, its standard output and error shown as it
//                  prints them
//   KalvenPalmtop  the interactive program on the simulated palmtop, drawn on the canvas, in a
//                  folder that holds the files the user opened into the page
// Nothing is fetched or uploaded: both programs carry their WebAssembly inside, so the page
// works from the file system as from any static host.
'use strict';

(function () {
  const page = {};
  window.kalvenPage = page;

  // The palmtop's two colours, as in the pictures of kalven-headless.
  const COLOR_BACKGROUND = [0xc8, 0xd0, 0xb8];
  const COLOR_DARK = [0x20, 0x24, 0x28];
  const WIDTH = 640;
  const HEIGHT = 200;

  const $ = (id) => document.getElementById(id);

  function readFile(file) {
    return file.arrayBuffer().then((buffer) => new Uint8Array(buffer));
  }

  function download(link, name, bytes) {
    if (link.href) URL.revokeObjectURL(link.href);
    link.href = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
    link.download = name;
  }

  // A folder name safe in the in-memory file system: the file's own name without slashes.
  function plainName(name) {
    const base = name.replace(/^.*[\\/]/, '');
    return base === '' || base === '.' || base === '..' ? 'file' : base;
  }

  // --- Batch conversion ---------------------------------------------------------------------

  // The direction a file asks for: an RTF file begins with "{\rtf" (after blanks); otherwise
  // the name's extension decides, and anything else is taken for a Memo document.
  function guessDirection(name, bytes) {
    let at = 0;
    while (at < bytes.length && at < 64 && (bytes[at] === 0x20 || bytes[at] === 0x09 ||
                                            bytes[at] === 0x0d || bytes[at] === 0x0a)) {
      ++at;
    }
    const head = String.fromCharCode(...bytes.subarray(at, at + 5));
    if (head === '{\\rtf') return 'r';
    if (/\.rtf$/i.test(name)) return 'r';
    return 'd';
  }

  // The converted file's name: the input's, with the other extension (in the same case).
  function outputName(name, direction) {
    const extension = direction === 'd' ? 'rtf' : 'doc';
    const dot = name.lastIndexOf('.');
    const stem = dot > 0 ? name.slice(0, dot) : name;
    const upper = dot > 0 && name.slice(dot + 1) === name.slice(dot + 1).toUpperCase() &&
                  /[A-Z]/.test(name.slice(dot + 1));
    return stem + '.' + (upper ? extension.toUpperCase() : extension);
  }

  // A file name as typed on a command line: plain names as they are, others in quotes (double
  // quotes, as both a shell and the Windows console take them, unless the name holds a
  // character a shell reads inside them); a name that begins with "-" gets "./" before it.
  function commandWord(name) {
    const word = name.startsWith('-') ? './' + name : name;
    if (/^[\p{L}\p{N}._+,@%=:\/-]+$/u.test(word)) return word;
    if (!/["$`\\!]/.test(word)) return '"' + word + '"';
    return "'" + word.replace(/'/g, "'\\''") + "'";
  }

  // The command that converts the file on a desktop, with the user's names for the files.
  function commandLine(direction, input, output) {
    return 'kalven /' + direction + ' ' + commandWord(input) + ' ' + commandWord(output);
  }

  // Converts the bytes as kalven /d or /r converts a file of that name, in the page's one
  // instance of the batch converter. Resolves to {status, lines: [{stream, text}], output:
  // {name, bytes} or null, command}.
  const converter = {module: null, lines: null};

  async function convert(name, bytes, direction) {
    if (!converter.module) {
      converter.module = await KalvenBatch({
        print: (text) => converter.lines.push({stream: 'stdout', text}),
        printErr: (text) => converter.lines.push({stream: 'stderr', text}),
      });
    }
    const module = converter.module;
    const lines = [];
    converter.lines = lines;
    const input = plainName(name);
    const output = outputName(input, direction);
    const at = module._malloc(Math.max(bytes.length, 1));
    module.HEAPU8.set(bytes, at);
    const status = module.ccall(direction === 'd' ? 'kalvenMemoToRtf' : 'kalvenRtfToMemo',
                                'number', ['number', 'number', 'string', 'string'],
                                [at, bytes.length, input, output]);
    module._free(at);
    // Nothing is written when the conversion was refused or its output not written completely.
    let result = null;
    if (status !== 2 && status !== 4) {
      const from = module._kalvenOutput();
      result = {name: output, bytes: module.HEAPU8.slice(from, from + module._kalvenOutputSize())};
    }
    return {status, lines, output: result, command: commandLine(direction, input, output)};
  }

  const batch = {name: null, bytes: null, result: null, runs: 0};

  function showResult(result) {
    const messages = $('messages');
    messages.textContent = '';
    for (const line of result.lines) {
      const span = document.createElement('span');
      span.className = line.stream;
      span.textContent = line.text + '\n';
      messages.appendChild(span);
    }
    messages.hidden = result.lines.length === 0;
    $('command').textContent = result.command;
    $('command').hidden = result.command === '';
    const status = $('status');
    status.textContent = 'Exit status ' + result.status + ': ' + statusMeaning(result.status);
    status.className = result.status === 0 ? '' : 'bad';
    const save = $('save');
    if (result.output) {
      download(save, result.output.name, result.output.bytes);
      save.textContent = 'Save ' + result.output.name + ' (' + result.output.bytes.length +
                         ' bytes)';
      save.hidden = false;
    } else {
      save.hidden = true;
    }
  }

  function statusMeaning(status) {
    switch (status) {
      case 0: return 'converted cleanly.';
      case 2: return 'the file could not be opened; nothing was converted.';
      case 3: return 'converted, but the file holds bad content (see above).';
      case 4: return 'the output could not be written completely.';
      default: return 'the converter ended unexpectedly.';
    }
  }

  async function convertChosen() {
    if (!batch.bytes) return;
    const chosen = $('direction').value;
    const direction = chosen === 'auto' ? guessDirection(batch.name, batch.bytes) : chosen;
    $('status').textContent = 'Converting...';
    let result;
    try {
      result = await convert(batch.name, batch.bytes, direction);
    } catch (error) {
      result = {status: -1, lines: [{stream: 'stderr', text: String(error)}], output: null,
                command: ''};
    }
    batch.result = result;
    batch.runs += 1;
    showResult(result);
  }

  async function takeFile(file) {
    if (!file) return;
    batch.name = file.name;
    batch.bytes = await readFile(file);
    $('again').disabled = false;
    await convertChosen();
  }

  function dropZone(zone, onFiles) {
    zone.addEventListener('dragover', (event) => {
      event.preventDefault();
      zone.classList.add('over');
    });
    zone.addEventListener('dragleave', () => zone.classList.remove('over'));
    zone.addEventListener('drop', (event) => {
      event.preventDefault();
      zone.classList.remove('over');
      if (event.dataTransfer && event.dataTransfer.files.length > 0) {
        onFiles(Array.from(event.dataTransfer.files));
      }
    });
  }

  // --- The palmtop --------------------------------------------------------------------------

  const FOLDER = '/palmtop';
  const palm = {
    module: null,
    running: false,
    exitStatus: null,
    keys: [],             // key events the program has not taken yet
    keyWaiter: null,      // resolves the program's wait for a key
    waiting: false,       // the program waits for a key with none queued
    idleWaiters: [],
    files: new Map(),     // name -> {bytes, mtime}: the folder, kept across restarts
    image: null,
    starts: 0,
  };

  function canvasContext() {
    return $('palmtop').getContext('2d');
  }

  // Draws the screen: 640x200 bytes of 0 and 1.
  function show(pixels) {
    const context = canvasContext();
    if (!palm.image) palm.image = context.createImageData(WIDTH, HEIGHT);
    const data = palm.image.data;
    for (let i = 0, o = 0; i < WIDTH * HEIGHT; ++i, o += 4) {
      const color = pixels[i] ? COLOR_DARK : COLOR_BACKGROUND;
      data[o] = color[0];
      data[o + 1] = color[1];
      data[o + 2] = color[2];
      data[o + 3] = 255;
    }
    context.putImageData(palm.image, 0, 0);
  }

  function queueKey(event) {
    palm.keys.push(event);
    palm.waiting = false;
    if (palm.keyWaiter) {
      const resolve = palm.keyWaiter;
      palm.keyWaiter = null;
      resolve();
    }
  }

  // The folder as the program left it: new and changed files into the page's list.
  function readFolder() {
    const FS = palm.module && palm.module.FS;
    if (!FS) return;
    const seen = new Set();
    for (const name of FS.readdir(FOLDER)) {
      if (name === '.' || name === '..') continue;
      const path = FOLDER + '/' + name;
      const stat = FS.stat(path);
      if (!FS.isFile(stat.mode)) continue;
      seen.add(name);
      const mtime = stat.mtime.getTime();
      const known = palm.files.get(name);
      if (known && known.mtime === mtime && known.bytes.length === stat.size) continue;
      palm.files.set(name, {bytes: FS.readFile(path), mtime});
    }
    for (const name of Array.from(palm.files.keys())) {
      if (!seen.has(name)) palm.files.delete(name);
    }
    showFiles();
  }

  function showFiles() {
    const body = document.querySelector('#files tbody');
    body.textContent = '';
    $('files').hidden = palm.files.size === 0;
    for (const name of Array.from(palm.files.keys()).sort()) {
      const file = palm.files.get(name);
      const row = document.createElement('tr');
      const cells = [document.createElement('td'), document.createElement('td'),
                     document.createElement('td'), document.createElement('td')];
      cells[0].textContent = name;
      cells[1].textContent = String(file.bytes.length);
      const save = document.createElement('a');
      save.className = 'save';
      save.textContent = 'Save';
      download(save, name, file.bytes);
      cells[2].appendChild(save);
      const remove = document.createElement('button');
      remove.textContent = 'Remove';
      remove.addEventListener('click', () => removeFile(name));
      cells[3].appendChild(remove);
      for (const cell of cells) row.appendChild(cell);
      body.appendChild(row);
    }
  }

  function addFile(name, bytes) {
    name = plainName(name);
    palm.files.set(name, {bytes, mtime: -1});
    if (palm.running) palm.module.FS.writeFile(FOLDER + '/' + name, bytes);
    if (palm.running) readFolder();
    showFiles();
  }

  function removeFile(name) {
    palm.files.delete(name);
    if (palm.running) {
      try {
        palm.module.FS.unlink(FOLDER + '/' + name);
      } catch (error) {
        // already gone
      }
    }
    showFiles();
  }

  function setState(text) {
    $('palmtop-state').textContent = text;
  }

  function ended(status) {
    if (palm.running) readFolder();
    palm.running = false;
    palm.exitStatus = status;
    palm.waiting = false;
    setState('The program ended with exit status ' + status + '.');
    $('restart').hidden = false;
    for (const resolve of palm.idleWaiters.splice(0)) resolve();
  }

  async function startPalmtop() {
    $('restart').hidden = true;
    palm.keys = [];
    palm.keyWaiter = null;
    palm.waiting = false;
    palm.exitStatus = null;
    setState('Starting...');
    const module = {
      print: (text) => console.log('palmtop: ' + text),
      printErr: (text) => console.warn('palmtop: ' + text),
      preRun: [() => {
        const FS = module.FS;
        FS.mkdir(FOLDER);
        for (const [name, file] of palm.files) FS.writeFile(FOLDER + '/' + name, file.bytes);
        FS.chdir(FOLDER);
      }],
      onExit: ended,
      quit: (status, toThrow) => {
        throw toThrow;
      },
      // The program's side of the canvas (web/platform_canvas.cc).
      kalvenShow: show,
      kalvenTakeKey: () => palm.keys.shift(),
      kalvenWaitForKey: () => new Promise((resolve) => {
        if (palm.keys.length > 0) {
          resolve();
        } else {
          palm.keyWaiter = resolve;
        }
      }),
      kalvenIdle: () => {
        if (palm.keys.length > 0) return;
        palm.waiting = true;
        readFolder();
        for (const resolve of palm.idleWaiters.splice(0)) resolve();
      },
    };
    palm.module = module;
    palm.running = true;
    palm.starts += 1;
    setState('Running. Click the screen to type.');
    try {
      await KalvenPalmtop(module);
    } catch (error) {
      palm.running = false;
      setState('The palmtop could not start: ' + error);
    }
  }

  // Keys of the desktop keyboard that the palmtop has; others stay with the browser.
  const PALMTOP_CODES = new Set([
    'F1', 'F2', 'F3', 'F4', 'F5', 'F6', 'F7', 'F8', 'F9', 'F10', 'F11', 'ContextMenu', 'AltLeft',
    'Escape', 'Enter', 'NumpadEnter', 'Tab', 'Backspace', 'ArrowUp', 'ArrowDown', 'ArrowLeft',
    'ArrowRight', 'Insert', 'Delete', 'Home', 'End', 'PageUp', 'PageDown',
  ]);

  function keyEvent(kind, event) {
    return {
      kind,
      code: event.code || '',
      key: event.key || '',
      shift: event.shiftKey,
      // AltGr comes as Ctrl and Alt together: it types a character, not a control character.
      ctrl: event.ctrlKey && !event.altKey,
      repeat: event.repeat,
    };
  }

  function wantsKey(event) {
    if (PALMTOP_CODES.has(event.code)) return true;
    if (event.metaKey) return false;
    return event.key !== undefined && [...event.key].length === 1;
  }

  // The screen's size: the largest whole multiple of its 640x200 pixels that fits the card, so
  // that every pixel is a square of whole pixels; where even one does not fit (a phone held
  // upright), the card's width. Drawn pixelated, unless it is shrunk below the display's own
  // pixels, where whole rows and columns would be left out: then smoothed.
  function fitPalmtop() {
    const canvas = $('palmtop');
    const card = $('palmtop-section');
    const cardStyle = getComputedStyle(card);
    const canvasStyle = getComputedStyle(canvas);
    const room = card.clientWidth - parseFloat(cardStyle.paddingLeft) -
                 parseFloat(cardStyle.paddingRight) -
                 parseFloat(canvasStyle.borderLeftWidth) - parseFloat(canvasStyle.borderRightWidth);
    const whole = Math.floor(room / WIDTH);
    const width = whole >= 1 ? WIDTH * whole : Math.max(room, 1);
    canvas.style.width = width + 'px';
    canvas.style.height = width * HEIGHT / WIDTH + 'px';
    canvas.classList.toggle('smooth', width * (window.devicePixelRatio || 1) < WIDTH);
    const keys = $('palmtop-keys');
    keys.style.width = canvas.offsetWidth + 'px';
    keys.classList.toggle('narrow', canvas.offsetWidth < 560);
  }

  // The keys of a touch screen: each button gives the palmtop the key the keyboard gives, a
  // press and a release.
  const TOUCH_KEYS = [
    ...Array.from({length: 10}, (_, i) => ({code: 'F' + (i + 1), label: 'F' + (i + 1)})),
    {code: 'Escape', label: 'Esc', place: 'left'},
    {code: 'Enter', label: 'Enter', place: 'right'},
  ];

  function setUpTouchKeys() {
    const keys = $('palmtop-keys');
    for (const key of TOUCH_KEYS) {
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = key.label;
      button.dataset.code = key.code;
      if (key.place) button.className = key.place;
      button.addEventListener('click', () => {
        if (!palm.running) return;
        const event = {code: key.code, key: key.code, shiftKey: false, ctrlKey: false,
                       altKey: false, repeat: false};
        queueKey(keyEvent(1, event));
        queueKey(keyEvent(2, event));
      });
      keys.appendChild(button);
    }
    // Shown on a touch screen, and as soon as the screen is touched where none was announced.
    const touch = () => {
      keys.hidden = false;
      fitPalmtop();
    };
    if (navigator.maxTouchPoints > 0 || matchMedia('(any-pointer: coarse)').matches) touch();
    window.addEventListener('touchstart', touch, {once: true, passive: true});
  }

  function setUpPalmtop() {
    const canvas = $('palmtop');
    canvas.addEventListener('keydown', (event) => {
      if (!wantsKey(event)) return;
      event.preventDefault();
      if (palm.running) queueKey(keyEvent(1, event));
    });
    canvas.addEventListener('keyup', (event) => {
      if (!wantsKey(event) && event.key !== 'Dead') return;
      event.preventDefault();
      if (palm.running) queueKey(keyEvent(2, event));
    });
    canvas.addEventListener('blur', () => {
      if (palm.running) queueKey({kind: 3, code: '', key: ''});
    });
    canvas.addEventListener('mousedown', () => canvas.focus());
    setUpTouchKeys();
    fitPalmtop();
    // Fitted again whenever the card's width changes: watched on its heading, which is as wide
    // as the card and does not grow with the screen (the card itself does, and would be told
    // again of its own change).
    new ResizeObserver(fitPalmtop).observe($('palmtop-section').querySelector('h2'));
    show(new Uint8Array(WIDTH * HEIGHT));
    $('restart').addEventListener('click', () => {
      startPalmtop();
      canvas.focus();
    });
    const addAll = async (files) => {
      for (const file of files) addFile(file.name, await readFile(file));
    };
    $('palmtop-files').addEventListener('change', (event) => {
      addAll(Array.from(event.target.files));
      event.target.value = '';
    });
    dropZone($('palmtop-section'), addAll);
  }

  // --- Set-up -------------------------------------------------------------------------------

  $('file').addEventListener('change', (event) => takeFile(event.target.files[0]));
  $('direction').addEventListener('change', convertChosen);
  $('again').addEventListener('click', convertChosen);
  dropZone($('convert'), (files) => takeFile(files[0]));
  setUpPalmtop();
  startPalmtop();

  // For the page's tests and for scripts: the state above, and a way to wait for the palmtop.
  page.batch = batch;
  page.palm = palm;
  page.guessDirection = guessDirection;
  // Resolves when the palmtop waits for a key with none queued, or has ended.
  page.whenPalmtopIdle = () => new Promise((resolve) => {
    if (!palm.running || (palm.waiting && palm.keys.length === 0)) {
      resolve();
    } else {
      palm.idleWaiters.push(resolve);
    }
  });
})();

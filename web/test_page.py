#!/usr/bin/env python3
"""The web page's tests, in headless Chromium driven through its DevTools protocol.

  test_page.py --page DIR --kalven KALVEN --headless KALVEN_HEADLESS [--chromium CHROMIUM]

DIR holds the built page (web/build.sh); it is opened from the file system. The checks:
  - files chosen on the page and dropped on it convert byte for byte as the batch program
    converts them, both directions, with the batch program's messages and exit status shown,
    and the command that converts them on a desktop, with the files' own names;
  - a bad Memo document and a bad RTF file show the batch program's messages and status;
  - keys typed on the canvas give, pixel for pixel, the screens kalven-headless shows for the
    same key script, and the palmtop converts a file opened into the page as the batch
    program does;
  - in windows from a phone's 360 pixels to 1920, with one and three device pixels to a CSS
    pixel: no console before a file is chosen, nothing wider than the window, the palmtop
    within its card at the largest whole scale that fits (or as wide as the card), its pixels
    on the display as whole squares of the canvas's; on a touch screen the buttons under it
    give the keys the keyboard gives, and tapped they work the palmtop as kalven-headless
    shows it for the same keys (web/testdata/touch.keys); and at every width from 360 to 1920
    (in steps of 5), with a file of a long name converted, nothing wider than the window;
  - docs/web/page.png is the page as it is: taken anew as picture.py takes it, pixel for pixel.
Ends with status 0 when every check passed, 1 otherwise. Only the standard library is used: the
protocol runs over the pipe of --remote-debugging-pipe.
"""
import argparse
import base64
import fcntl
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import functools
import http.server
import time
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
TIMEOUT = 60


class Chromium:
    """A headless Chromium with one page, spoken to over the DevTools pipe."""

    def __init__(self, binary, url, profile, extra_args=(), env=None):
        to_browser = os.pipe()
        from_browser = os.pipe()
        # The browser reads commands on descriptor 3 and writes answers on 4.
        child_in = fcntl.fcntl(to_browser[0], fcntl.F_DUPFD, 10)
        child_out = fcntl.fcntl(from_browser[1], fcntl.F_DUPFD, 10)

        def connect():
            os.dup2(child_in, 3)
            os.dup2(child_out, 4)

        args = [binary, '--headless=new', '--remote-debugging-pipe', '--no-sandbox',
                '--disable-gpu', '--no-first-run', '--no-default-browser-check',
                '--user-data-dir=' + profile, '--window-size=1400,1000',
                '--allow-file-access-from-files', *extra_args, url]
        # What the browser says goes to a file, shown when it fails.
        self.log_path = os.path.join(profile + '.log')
        with open(self.log_path, 'wb') as log:
            self.process = subprocess.Popen(args, preexec_fn=connect, close_fds=False,
                                            stdout=log, stderr=log, env=env)
        for fd in (to_browser[0], from_browser[1], child_in, child_out):
            os.close(fd)
        self.send_fd = to_browser[1]
        self.receive_fd = from_browser[0]
        self.next_id = 0
        self.answers = {}
        self.events = []
        self.lock = threading.Condition()
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()
        self.session = None
        deadline = time.time() + TIMEOUT
        while self.session is None:
            targets = self.call('Target.getTargets')['targetInfos']
            pages = [t for t in targets if t['type'] == 'page']
            if pages:
                attached = self.call('Target.attachToTarget',
                                     {'targetId': pages[0]['targetId'], 'flatten': True})
                self.session = attached['sessionId']
            elif time.time() > deadline:
                raise RuntimeError('Chromium opened no page')
            else:
                time.sleep(0.1)
        self.call('Runtime.enable', session=True)
        self.call('Page.enable', session=True)

    def _read(self):
        buffer = b''
        while True:
            chunk = os.read(self.receive_fd, 1 << 16)
            if not chunk:
                break
            buffer += chunk
            while b'\0' in buffer:
                message, buffer = buffer.split(b'\0', 1)
                data = json.loads(message)
                with self.lock:
                    if 'id' in data:
                        self.answers[data['id']] = data
                    else:
                        self.events.append(data)
                    self.lock.notify_all()
        with self.lock:
            self.answers[None] = 'closed'
            self.lock.notify_all()

    def call(self, method, params=None, session=False):
        self.next_id += 1
        message = {'id': self.next_id, 'method': method, 'params': params or {}}
        if session:
            message['sessionId'] = self.session
        data = json.dumps(message).encode() + b'\0'
        while data:
            data = data[os.write(self.send_fd, data):]
        deadline = time.time() + TIMEOUT
        with self.lock:
            while self.next_id not in self.answers:
                if None in self.answers:
                    raise RuntimeError('Chromium closed the pipe')
                left = deadline - time.time()
                if left <= 0:
                    raise RuntimeError('no answer to ' + method)
                self.lock.wait(left)
            answer = self.answers.pop(self.next_id)
        if 'error' in answer:
            raise RuntimeError('%s: %s' % (method, answer['error']))
        return answer['result']

    def evaluate(self, expression):
        """The value of a JavaScript expression in the page, promises awaited."""
        result = self.call('Runtime.evaluate', {
            'expression': expression, 'awaitPromise': True, 'returnByValue': True,
            'timeout': TIMEOUT * 1000}, session=True)
        if 'exceptionDetails' in result:
            details = result['exceptionDetails']
            text = details.get('exception', {}).get('description') or details.get('text')
            raise RuntimeError('in the page: %s\n  %s' % (text, expression[:200]))
        return result['result'].get('value')

    def wait_for(self, expression, what):
        deadline = time.time() + TIMEOUT
        while not self.evaluate(expression):
            if time.time() > deadline:
                raise RuntimeError('timed out waiting for ' + what)
            time.sleep(0.05)

    def node(self, selector):
        root = self.call('DOM.getDocument', session=True)['root']['nodeId']
        found = self.call('DOM.querySelector', {'nodeId': root, 'selector': selector},
                          session=True)['nodeId']
        if not found:
            raise RuntimeError('no element ' + selector)
        return found

    def log_tail(self, lines=20):
        try:
            with open(self.log_path, 'rb') as f:
                return b''.join(f.readlines()[-lines:]).decode('utf-8', 'replace')
        except OSError:
            return ''

    def close(self):
        try:
            self.call('Browser.close')
        except RuntimeError:
            pass
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


# --- What the batch program does -------------------------------------------------------------

def run_batch(kalven, switch, data, workdir, name):
    """Runs the desktop batch program: (status, stdout, stderr, output bytes or None)."""
    folder = tempfile.mkdtemp(dir=workdir)
    source = os.path.join(folder, name)
    target = os.path.join(folder, 'converted')
    with open(source, 'wb') as f:
        f.write(data)
    done = subprocess.run([kalven, switch, source, target], capture_output=True, timeout=TIMEOUT)
    output = None
    if os.path.exists(target):
        with open(target, 'rb') as f:
            output = f.read()
    # The messages name the input as it was given, without the folder it was given in.
    errors = done.stderr.decode('latin-1').replace(folder + os.sep, '')
    return done.returncode, done.stdout.decode('latin-1'), errors, output


def page_lines(result, stream):
    """What the page showed of one stream, as the console would have it, the input named
    without the page's folder for it."""
    return ''.join(line['text'].replace('"/in/', '"') + '\n' for line in result['lines']
                   if line['stream'] == stream)


def console_text(text):
    """The console's text as the page shows it: a last line without an end gets one."""
    return text if text == '' or text.endswith('\n') else text + '\n'


# --- The key scripts of kalven-headless, typed as a person would ----------------------------

# Script key name -> (KeyboardEvent.key, .code, Windows key code, text typed)
SPECIAL = {
    'esc': ('Escape', 'Escape', 27, ''), 'enter': ('Enter', 'Enter', 13, '\r'),
    'tab': ('Tab', 'Tab', 9, ''), 'backspace': ('Backspace', 'Backspace', 8, ''),
    'space': (' ', 'Space', 32, ' '), 'up': ('ArrowUp', 'ArrowUp', 38, ''),
    'down': ('ArrowDown', 'ArrowDown', 40, ''), 'left': ('ArrowLeft', 'ArrowLeft', 37, ''),
    'right': ('ArrowRight', 'ArrowRight', 39, ''), 'ins': ('Insert', 'Insert', 45, ''),
    'del': ('Delete', 'Delete', 46, ''), 'home': ('Home', 'Home', 36, ''),
    'end': ('End', 'End', 35, ''), 'pgup': ('PageUp', 'PageUp', 33, ''),
    'pgdn': ('PageDown', 'PageDown', 34, ''), 'alt': ('Alt', 'AltLeft', 18, ''),
    'menu': ('ContextMenu', 'ContextMenu', 93, ''),
}
for number in range(1, 11):
    SPECIAL['f%d' % number] = ('F%d' % number, 'F%d' % number, 111 + number, '')
PUNCTUATION = {
    '.': ('Period', 190, False), ',': ('Comma', 188, False), '-': ('Minus', 189, False),
    '_': ('Minus', 189, True), '/': ('Slash', 191, False), ';': ('Semicolon', 186, False),
    ':': ('Semicolon', 186, True), '=': ('Equal', 187, False), ' ': ('Space', 32, False),
    '*': ('Digit8', 56, True),
}
SHIFT = 8


def key_strokes(name):
    """The DevTools key events (down, up) of one script key name."""
    modifiers = 0
    if name.lower() == 'shifttab':
        name, modifiers = 'tab', SHIFT
    if len(name) > 1:
        key, code, vk, text = SPECIAL[name.lower()]
    else:
        char = name
        if char.isascii() and char.isalpha():
            key, code, vk, text = char, 'Key' + char.upper(), ord(char.upper()), char
            modifiers = SHIFT if char.isupper() else 0
        elif char.isdigit():
            key, code, vk, text = char, 'Digit' + char, ord(char), char
        elif char in PUNCTUATION:
            code, vk, shifted = PUNCTUATION[char]
            key, text, modifiers = char, char, SHIFT if shifted else 0
        else:
            raise ValueError('the test types no %r' % char)
    down = {'type': 'keyDown' if text else 'rawKeyDown', 'key': key, 'code': code,
            'windowsVirtualKeyCode': vk, 'nativeVirtualKeyCode': vk, 'modifiers': modifiers}
    if text:
        down['text'] = text
        down['unmodifiedText'] = text.lower()
    up = {'type': 'keyUp', 'key': key, 'code': code, 'windowsVirtualKeyCode': vk,
          'nativeVirtualKeyCode': vk, 'modifiers': modifiers}
    return [down, up]


def script_steps(text):
    """The script as ('keys', [names]) and ('shot', file) steps."""
    steps = []
    for line in text.splitlines():
        if not line.strip() or line.lstrip().startswith('#'):
            continue
        command, _, rest = line.partition(' ')
        if command == 'key':
            steps.append(('keys', [rest.strip()]))
        elif command == 'type':
            steps.append(('keys', list(rest)))
        elif command == 'shot':
            steps.append(('shot', rest.strip()))
        else:
            raise ValueError('the page test does not type %r' % line)
    return steps


def png_indices(path):
    """The palette indices of a one-bit palette PNG of 640x200, one byte a pixel."""
    with open(path, 'rb') as f:
        data = f.read()
    assert data[:8] == b'\x89PNG\r\n\x1a\n', path
    at, idat, width, height, depth = 8, b'', 0, 0, 0
    while at < len(data):
        length = int.from_bytes(data[at:at + 4], 'big')
        kind = data[at + 4:at + 8]
        body = data[at + 8:at + 8 + length]
        if kind == b'IHDR':
            width = int.from_bytes(body[0:4], 'big')
            height = int.from_bytes(body[4:8], 'big')
            depth = body[8]
            assert body[9] == 3 and body[12] == 0, 'a palette PNG without interlace'
        elif kind == b'IDAT':
            idat += body
        at += 12 + length
    assert depth == 1, 'one bit a pixel'
    raw = zlib.decompress(idat)
    stride = (width + 7) // 8
    rows, previous, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            left = line[i - 1] if i else 0
            up = previous[i]
            corner = previous[i - 1] if i else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                pred = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                line[i] = (line[i] + pred) & 0xFF
        rows.append(line)
        previous = line
    pixels = bytearray(width * height)
    for y, line in enumerate(rows):
        for x in range(width):
            pixels[y * width + x] = (line[x // 8] >> (7 - x % 8)) & 1
    return width, height, bytes(pixels)


# The canvas's pixels: 1 where it shows the dark colour, 0 for the background, 2 for any other.
CANVAS_PIXELS = r'''(() => {
  const canvas = document.getElementById('palmtop');
  const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
  const out = new Uint8Array(canvas.width * canvas.height);
  for (let i = 0; i < out.length; ++i) {
    const r = data[4 * i], g = data[4 * i + 1], b = data[4 * i + 2];
    out[i] = r === 0x20 && g === 0x24 && b === 0x28 ? 1 : r === 0xc8 && g === 0xd0 && b === 0xb8 ? 0 : 2;
  }
  let text = '';
  for (let i = 0; i < out.length; i += 0x8000) text += String.fromCharCode(...out.subarray(i, i + 0x8000));
  return [canvas.width, canvas.height, btoa(text)];
})()'''


def fetch_link(browser, selector):
    """The bytes behind a download link of the page (a blob: URL)."""
    encoded = browser.evaluate(r'''(async () => {
      const link = document.querySelector(%s);
      const bytes = new Uint8Array(await (await fetch(link.href)).arrayBuffer());
      let text = '';
      for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
      return [link.download, btoa(text)];
    })()''' % json.dumps(selector))
    return encoded[0], base64.b64decode(encoded[1])


class Checks:
    def __init__(self):
        self.failures = 0
        self.count = 0

    def check(self, ok, what, detail=''):
        self.count += 1
        if ok:
            print('ok      ' + what)
        else:
            self.failures += 1
            print('FAILED  ' + what + ('\n        ' + detail if detail else ''))
        return ok


# --- The tests -------------------------------------------------------------------------------

def give_files(browser, paths, how, chooser, zone):
    """Files for the page: chosen with the file input chooser, or dropped on the element zone."""
    if how == 'chosen':
        browser.call('DOM.setFileInputFiles', {'files': paths, 'nodeId': browser.node(chooser)},
                     session=True)
        return
    box = browser.evaluate('''(() => { const zone = document.querySelector(%s);
        zone.scrollIntoView({block: 'center'}); const r = zone.getBoundingClientRect();
        return [r.x + r.width / 2, r.y + r.height / 2]; })()''' % json.dumps(zone))
    data = {'items': [], 'files': paths, 'dragOperationsMask': 1}
    for kind in ('dragEnter', 'dragOver', 'drop'):
        browser.call('Input.dispatchDragEvent', {'type': kind, 'x': box[0], 'y': box[1],
                                                 'data': data}, session=True)


def convert_on_page(browser, path, how, direction):
    """Gives the page a file (chosen with the file input, or dropped on it) and waits for the
    conversion. Returns the page's result."""
    runs = browser.evaluate('kalvenPage.batch.runs')
    browser.evaluate('document.getElementById("direction").value = %s' % json.dumps(direction))
    give_files(browser, [path], how, '#file', '#drop')
    browser.wait_for('kalvenPage.batch.runs > %d' % runs, 'the conversion of ' + path)
    return browser.evaluate('''(() => { const r = kalvenPage.batch.result; return {
        status: r.status, lines: r.lines, command: r.command,
        shown: document.getElementById("messages").textContent,
        consoleShown: !document.getElementById("messages").hidden,
        commandShown: document.getElementById("command").hidden ? null :
                      document.getElementById("command").textContent,
        statusText: document.getElementById("status").textContent,
        saveShown: !document.getElementById("save").hidden }; })()''')


def test_batch(browser, args, work, checks):
    with open(os.path.join(HERE, '..', 'examples', 'example.doc'), 'rb') as f:
        example = f.read()
    status, _, _, example_rtf = run_batch(args.kalven, '/d', example, work, 'example.doc')
    assert status == 0 and example_rtf
    # Name, contents, how the page gets it, direction chosen, batch switch, the command shown.
    cases = [
        ('example.doc', example, 'chosen', 'auto', '/d', 'kalven /d example.doc example.rtf'),
        ('example.rtf', example_rtf, 'dropped', 'auto', '/r', 'kalven /r example.rtf example.doc'),
        # RTF content under a Memo document's name: the content decides.
        ('LETTER.DOC', example_rtf, 'chosen', 'auto', '/r', 'kalven /r LETTER.DOC LETTER.DOC'),
        # The direction chosen by hand wins over the content: the batch program refuses a file
        # that is no RTF.
        ('plain.txt', b'Text\r\nwith \x7b\\b bold\x7d\r\n', 'chosen', 'r', '/r',
         'kalven /r plain.txt plain.doc'),
        # An object of unknown type 0x55 between two words; a name a shell would split.
        ('my letter.doc', bytes.fromhex('41 42 ff 05 55 00 04 ff 43 44 0d 0a'), 'chosen', 'auto',
         '/d', 'kalven /d "my letter.doc" "my letter.rtf"'),
        # A document that ends inside its first object; a name like a switch.
        ('-cut.doc', bytes.fromhex('ff 33 00'), 'dropped', 'auto', '/d',
         'kalven /d ./-cut.doc ./-cut.rtf'),
        # RTF that ends inside its group; a name a shell reads inside double quotes.
        ('$open.rtf', b'{\\rtf1 open group \\b bold', 'chosen', 'auto', '/r',
         "kalven /r '$open.rtf' '$open.doc'"),
        # A closing brace with no group open.
        ('brace.rtf', b'{\\rtf1 x}}y', 'dropped', 'auto', '/r', 'kalven /r brace.rtf brace.doc'),
    ]
    for name, data, how, direction, switch, command in cases:
        folder = tempfile.mkdtemp(dir=work)
        path = os.path.join(folder, name)
        with open(path, 'wb') as f:
            f.write(data)
        want_status, want_out, want_err, want_bytes = run_batch(args.kalven, switch, data, work,
                                                                name)
        result = convert_on_page(browser, path, how, direction)
        what = '%s %s (%s): ' % (how, name, 'kalven ' + switch)
        checks.check(result['command'] == command and result['commandShown'] == command,
                     what + 'command shown: ' + command, repr(result['commandShown']))
        checks.check(result['status'] == want_status and
                     result['statusText'].startswith('Exit status %d:' % want_status),
                     what + 'exit status %d' % want_status,
                     'page: %r, %r' % (result['status'], result['statusText']))
        checks.check(page_lines(result, 'stdout') == console_text(want_out) and
                     page_lines(result, 'stderr') == console_text(want_err),
                     what + 'messages',
                     'page: %r\n        batch: %r %r' % (result['lines'], want_out, want_err))
        checks.check(result['consoleShown'] and
                     result['shown'] == ''.join(l['text'] + '\n' for l in result['lines']),
                     what + 'messages shown')
        if want_bytes is None:
            checks.check(not result['saveShown'], what + 'nothing to save')
        else:
            saved_name, saved = fetch_link(browser, '#save')
            checks.check(result['saveShown'] and saved == want_bytes,
                         what + 'saved file byte-identical (%d bytes)' % len(want_bytes),
                         'page gave %d bytes' % len(saved))
            stem = name.rsplit('.', 1)[0]
            checks.check(saved_name.rsplit('.', 1)[0] == stem, what + 'saved as ' + saved_name)


def compare_canvas(browser, png, what, checks):
    width, height, encoded = browser.evaluate(CANVAS_PIXELS)
    canvas = base64.b64decode(encoded)
    want_width, want_height, want = png_indices(png)
    differ = [i for i in range(len(want)) if i >= len(canvas) or canvas[i] != want[i]]
    detail = ''
    if differ:
        detail = '%d pixels differ, the first at (%d, %d)' % (
            len(differ), differ[0] % want_width, differ[0] // want_width)
    checks.check((width, height) == (want_width, want_height) and not differ, what, detail)


def test_palmtop(browser, args, work, checks, how):
    with open(os.path.join(HERE, 'testdata', 'palmtop.keys')) as f:
        script = f.read()
    with open(os.path.join(HERE, '..', 'examples', 'example.doc'), 'rb') as f:
        example = f.read()
    # kalven-headless on the same script in a folder that holds the same file.
    folder = tempfile.mkdtemp(dir=work)
    with open(os.path.join(folder, 'example.doc'), 'wb') as f:
        f.write(example)
    shutil.copy(os.path.join(HERE, 'testdata', 'palmtop.keys'), folder)
    # No picker on its search path, as on the page, where no command can be run.
    nowhere = tempfile.mkdtemp(dir=work)
    done = subprocess.run([args.headless, 'palmtop.keys'], cwd=folder, capture_output=True,
                          timeout=TIMEOUT, env=dict(os.environ, PATH=nowhere))
    checks.check(done.returncode == 0, 'kalven-headless ran the script',
                 done.stderr.decode('latin-1'))
    _, _, _, want_rtf = run_batch(args.kalven, '/d', example, work, 'example.doc')

    # The same file opened into the page's palmtop, then the same keys on the canvas.
    path = os.path.join(tempfile.mkdtemp(dir=work), 'example.doc')
    with open(path, 'wb') as f:
        f.write(example)
    browser.evaluate('kalvenPage.whenPalmtopIdle()')
    give_files(browser, [path], how, '#palmtop-files', '#palmtop-drop')
    browser.wait_for('kalvenPage.palm.files.has("example.doc")', 'the file in the palmtop')
    browser.evaluate('document.getElementById("palmtop").focus()')
    for kind, value in script_steps(script):
        if kind == 'keys':
            for name in value:
                for event in key_strokes(name):
                    browser.call('Input.dispatchKeyEvent', event, session=True)
            continue
        browser.evaluate('kalvenPage.whenPalmtopIdle()')
        compare_canvas(browser, os.path.join(folder, value), 'canvas as kalven-headless: ' + value,
                       checks)
    browser.evaluate('kalvenPage.whenPalmtopIdle()')
    state = browser.evaluate('[kalvenPage.palm.running, kalvenPage.palm.exitStatus, '
                             'document.getElementById("palmtop-state").textContent]')
    checks.check(state[0] is False and state[1] == 0, 'the palmtop quit with status 0', repr(state))
    names = browser.evaluate('Array.from(kalvenPage.palm.files.keys()).sort()')
    checks.check('example.rtf' in names, 'the converted file is listed', repr(names))
    if 'example.rtf' in names:
        rows = browser.evaluate('Array.from(document.querySelectorAll("#files tbody tr"))'
                                '.map(r => r.cells[0].textContent)')
        index = rows.index('example.rtf') + 1
        saved_name, saved = fetch_link(browser, '#files tbody tr:nth-child(%d) a' % index)
        checks.check(saved_name == 'example.rtf' and saved == want_rtf,
                     'the palmtop converted as the batch program does (%d bytes)' % len(want_rtf),
                     'page gave %d bytes as %s' % (len(saved), saved_name))
        with open(os.path.join(folder, 'example.rtf'), 'rb') as f:
            checks.check(f.read() == want_rtf, 'kalven-headless converted the same')
    # Started again, the program shows its main screen, in a folder that kept its files.
    browser.evaluate('document.getElementById("restart").click()')
    browser.evaluate('kalvenPage.whenPalmtopIdle()')
    compare_canvas(browser, os.path.join(folder, 'main.png'), 'started again: the main screen',
                   checks)
    kept = browser.evaluate('kalvenPage.palm.running && kalvenPage.palm.module.FS.readdir('
                            '"/palmtop").filter(n => !n.startsWith(".")).sort()')
    checks.check(kept == ['example.doc', 'example.rtf'], 'started again with the same files',
                 repr(kept))


# --- The page in windows of every size, on a touch screen, and its picture ------------------

# The window's width and height in CSS pixels, the device's pixels to a CSS pixel, and whether
# it is a touch screen.
LAYOUTS = [
    (360, 740, 1, True),     # a small phone
    (360, 740, 3, True),     # a phone of three device pixels to a CSS pixel
    (1024, 768, 1, False),   # a small desktop window
    (1380, 800, 1, False),   # where twice the size fits only while the page has no scroll bar
    (1920, 1080, 1, True),   # a large touch screen
]

# Where the palmtop's card, its screen and its keys lie on the page, in CSS pixels (left, top,
# right, bottom), and what else the test looks at.
GEOMETRY = r'''(() => {
  const box = (element) => { const r = element.getBoundingClientRect();
    return [r.left + scrollX, r.top + scrollY, r.right + scrollX, r.bottom + scrollY]; };
  const inset = (element, [left, top, right, bottom]) => {
    const s = getComputedStyle(element);
    const side = (name) => parseFloat(s['border' + name + 'Width']) +
                           parseFloat(s['padding' + name]);
    return [left + side('Left'), top + side('Top'), right - side('Right'), bottom - side('Bottom')];
  };
  const card = document.getElementById('palmtop-section');
  const canvas = document.getElementById('palmtop');
  const keys = document.getElementById('palmtop-keys');
  const shown = (id) => !!document.getElementById(id) &&
                        document.getElementById(id).getClientRects().length > 0;
  return {
    card: inset(card, box(card)), frame: box(canvas), screen: inset(canvas, box(canvas)),
    keys: shown('palmtop-keys') ? box(keys) : null,
    buttons: keys ? Array.from(keys.querySelectorAll('button')).map(
                        (b) => [b.dataset.code, ...box(b)]) : [],
    scrollWidth: document.documentElement.scrollWidth,
    windowWidth: document.documentElement.clientWidth,
    console: shown('messages'), command: shown('command'),
  };
})()'''

# Decodes PNG pictures (base64) in the page: {width, height, data} of their RGBA bytes.
DECODE_PNG = r'''async (encoded) => {
  const bytes = Uint8Array.from(atob(encoded), (c) => c.charCodeAt(0));
  const bitmap = await createImageBitmap(new Blob([bytes], {type: 'image/png'}),
                                         {colorSpaceConversion: 'none', premultiplyAlpha: 'none'});
  const surface = new OffscreenCanvas(bitmap.width, bitmap.height);
  const context = surface.getContext('2d');
  context.drawImage(bitmap, 0, 0);
  return {width: bitmap.width, height: bitmap.height,
          data: context.getImageData(0, 0, bitmap.width, bitmap.height).data};
}'''

# A picture of the screen as the window shows it, against the canvas's own pixels. The screen
# is the box of the picture's pixels in the palmtop's two colours (its frame is of others);
# each of them is compared with the canvas's pixel under it. Gives the box's size, how many of
# its pixels are of neither colour (blended), and how many differ from the canvas.
SHOT_AGAINST_CANVAS = r'''async (encoded) => {
  const shot = await (DECODE_PNG)(encoded);
  const canvas = document.getElementById('palmtop');
  const screen = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
  const kind = (d, i) => d[i] === 0x20 && d[i + 1] === 0x24 && d[i + 2] === 0x28 ? 1 :
                         d[i] === 0xc8 && d[i + 1] === 0xd0 && d[i + 2] === 0xb8 ? 0 : 2;
  let left = shot.width, top = shot.height, right = -1, bottom = -1;
  for (let y = 0; y < shot.height; ++y) {
    for (let x = 0; x < shot.width; ++x) {
      if (kind(shot.data, 4 * (y * shot.width + x)) === 2) continue;
      left = Math.min(left, x); right = Math.max(right, x);
      top = Math.min(top, y); bottom = Math.max(bottom, y);
    }
  }
  const width = right - left + 1, height = bottom - top + 1;
  let blended = 0, differ = 0;
  for (let y = top; y <= bottom; ++y) {
    for (let x = left; x <= right; ++x) {
      const seen = kind(shot.data, 4 * (y * shot.width + x));
      const sx = Math.floor((x - left) * canvas.width / width);
      const sy = Math.floor((y - top) * canvas.height / height);
      if (seen === 2) ++blended;
      if (seen !== kind(screen, 4 * (sy * canvas.width + sx))) ++differ;
    }
  }
  return {width, height, blended, differ};
}'''.replace('DECODE_PNG', DECODE_PNG)

# Two PNG pictures compared pixel by pixel: their sizes, how many pixels differ, and the box
# that holds them.
PICTURES_DIFFER = r'''async (one, other) => {
  const decode = DECODE_PNG;
  const [a, b] = [await decode(one), await decode(other)];
  if (a.width !== b.width || a.height !== b.height) {
    return {sizes: [a.width, a.height, b.width, b.height]};
  }
  let differ = 0, box = null;
  for (let i = 0; i < a.data.length; i += 4) {
    if (a.data[i] === b.data[i] && a.data[i + 1] === b.data[i + 1] &&
        a.data[i + 2] === b.data[i + 2]) {
      continue;
    }
    const x = (i / 4) % a.width, y = Math.floor(i / 4 / a.width);
    ++differ;
    box = box ? [Math.min(box[0], x), Math.min(box[1], y), Math.max(box[2], x),
                 Math.max(box[3], y)] : [x, y, x, y];
  }
  return {differ, box};
}'''.replace('DECODE_PNG', DECODE_PNG)

# The palmtop's key buttons and the key script's names of their keys.
BUTTON_KEYS = [('F%d' % n, 'F%d' % n) for n in range(1, 11)] + [('Escape', 'Esc'),
                                                                 ('Enter', 'Enter')]

# From now on the palmtop's key events are written down in kalvenTaken and not given to the
# program; undone by RESTORE_KEYS.
RECORD_KEYS = r'''(() => {
  const module = kalvenPage.palm.module;
  window.kalvenTake = module.kalvenTakeKey;
  window.kalvenTaken = [];
  module.kalvenTakeKey = () => {
    const event = kalvenTake();
    if (event && event.kind !== 3) kalvenTaken.push(event);  // not the keyboard's loss
    return undefined;
  };
})()'''
RESTORE_KEYS = 'kalvenPage.palm.module.kalvenTakeKey = kalvenTake'


def open_page(browser, url):
    """Loads the page anew and waits until the palmtop waits for a key."""
    browser.evaluate('window.kalvenStale = true')
    browser.call('Page.navigate', {'url': url}, session=True)
    browser.wait_for('!window.kalvenStale && document.readyState === "complete" && '
                     '!!window.kalvenPage', 'the page to load')
    browser.evaluate('kalvenPage.whenPalmtopIdle()')
    # Two frames drawn, so that the page is laid out and painted as it stands.
    browser.evaluate('new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))')


def tap(browser, selector):
    """A finger's tap on the element."""
    x, y = browser.evaluate('''(() => { const element = document.querySelector(%s);
        element.scrollIntoView({block: 'center'}); const r = element.getBoundingClientRect();
        return [r.x + r.width / 2, r.y + r.height / 2]; })()''' % json.dumps(selector))
    browser.call('Input.dispatchTouchEvent', {'type': 'touchStart',
                                              'touchPoints': [{'x': x, 'y': y}]}, session=True)
    browser.call('Input.dispatchTouchEvent', {'type': 'touchEnd', 'touchPoints': []},
                 session=True)


def inside(inner, outer, slack=0.5):
    return (inner[0] >= outer[0] - slack and inner[1] >= outer[1] - slack and
            inner[2] <= outer[2] + slack and inner[3] <= outer[3] + slack)


def screen_scale(at):
    """The screen's scale, and whether it is the one it should be: a whole multiple of the
    screen's pixels where one fits, the largest that fits; else as wide as the card."""
    shown = at['screen'][2] - at['screen'][0]
    room = shown + at['card'][2] - at['card'][0] - (at['frame'][2] - at['frame'][0])
    scale = shown / 640
    if room >= 640:
        return scale, (scale == int(scale) and at['screen'][3] - at['screen'][1] == 200 * scale
                       and 640 * (scale + 1) > room)
    return scale, abs(shown - room) < 1


def lies_within(at):
    """Whether nothing is wider than the window, and the palmtop and its keys lie within the
    card and the window."""
    window = [0, -1e9, at['windowWidth'], 1e9]
    return (at['scrollWidth'] <= at['windowWidth'] and inside(at['frame'], at['card']) and
            inside(at['frame'], window) and
            (at['keys'] is None or inside(at['keys'], at['card'])))


def check_layout(browser, ratio, touch, what, checks):
    """The page as loaded in the window: True when it shows the key buttons."""
    browser.evaluate('document.getElementById("palmtop").scrollIntoView({block: "center"})')
    at = browser.evaluate(GEOMETRY)
    # The page has settled: a few frames later it lies where it lay.
    browser.evaluate('new Promise((r) => { let n = 5; const next = () => --n ? '
                     'requestAnimationFrame(next) : r(); requestAnimationFrame(next); })')
    checks.check(browser.evaluate(GEOMETRY) == at, what + 'the palmtop stays at its size')
    checks.check(not at['console'] and not at['command'], what + 'no console before a file')
    checks.check(lies_within(at), what + 'no horizontal scroll, the palmtop within its card',
                 repr(at))
    scale, ok = screen_scale(at)
    checks.check(ok, what + 'the screen at %sx' % round(scale, 3), repr(at))
    # Its pixels on the display: squares of whole device pixels where the scale is whole, and
    # never blended where it is larger than the display's pixels.
    device = scale * ratio
    if device >= 1:
        clip = [at['screen'][0] - 2, at['screen'][1] - 2, at['screen'][2] + 2,
                at['screen'][3] + 2]
        shot = browser.call('Page.captureScreenshot', {
            'format': 'png',
            'clip': {'x': clip[0], 'y': clip[1], 'width': clip[2] - clip[0],
                     'height': clip[3] - clip[1], 'scale': 1}}, session=True)
        seen = browser.evaluate('(%s)(%s)' % (SHOT_AGAINST_CANVAS, json.dumps(shot['data'])))
        if device == int(device):
            ok = (seen['width'], seen['height'], seen['blended'], seen['differ']) == (
                640 * device, 200 * device, 0, 0)
        else:
            ok = seen['blended'] == 0
        checks.check(ok, what + 'the screen sharp at %s device pixels a pixel' % round(device, 3),
                     repr(seen))
    checks.check((at['keys'] is not None) == touch,
                 what + ('the key buttons under the screen' if touch else 'no key buttons'))
    if touch and at['keys']:
        codes = [button[0] for button in at['buttons']]
        checks.check(codes == [code for code, _ in BUTTON_KEYS] and
                     all(inside(button[1:], at['keys']) for button in at['buttons']) and
                     inside(at['keys'], at['card']) and at['keys'][1] >= at['frame'][3] and
                     abs((at['keys'][2] - at['keys'][0]) - (at['frame'][2] - at['frame'][0])) < 1,
                     what + 'the key buttons as wide as the palmtop, under it', repr(at))
    return at['keys'] is not None


def check_buttons(browser, args, work, what, checks):
    """The buttons give the keys the keyboard gives, and work the palmtop as kalven-headless
    shows it for the same keys."""
    differ = []
    for code, name in BUTTON_KEYS:
        taken = []
        for by_button in (False, True):
            browser.evaluate('kalvenPage.whenPalmtopIdle()')
            browser.evaluate(RECORD_KEYS)
            if by_button:
                tap(browser, '#palmtop-keys button[data-code="%s"]' % code)
            else:
                browser.evaluate('document.getElementById("palmtop").focus()')
                for event in key_strokes(name):
                    browser.call('Input.dispatchKeyEvent', event, session=True)
            browser.evaluate('kalvenPage.whenPalmtopIdle()')
            taken.append(browser.evaluate('kalvenTaken'))
            browser.evaluate(RESTORE_KEYS)
        if len(taken[0]) != 2 or taken[0] != taken[1]:
            differ.append('%s: keyboard %r, button %r' % (code, taken[0], taken[1]))
    checks.check(not differ, what + 'each button gives the key the keyboard gives',
                 '\n        '.join(differ))

    folder = tempfile.mkdtemp(dir=work)
    shutil.copy(os.path.join(HERE, 'testdata', 'touch.keys'), folder)
    done = subprocess.run([args.headless, 'touch.keys'], cwd=folder, capture_output=True,
                          timeout=TIMEOUT)
    checks.check(done.returncode == 0, what + 'kalven-headless ran the touch script',
                 done.stderr.decode('latin-1'))
    with open(os.path.join(folder, 'touch.keys')) as f:
        steps = script_steps(f.read())
    codes = {name.lower(): code for code, name in BUTTON_KEYS}
    for kind, value in steps:
        if kind == 'keys':
            for name in value:
                tap(browser, '#palmtop-keys button[data-code="%s"]' % codes[name.lower()])
            continue
        browser.evaluate('kalvenPage.whenPalmtopIdle()')
        compare_canvas(browser, os.path.join(folder, value),
                       what + 'tapped, as kalven-headless: ' + value, checks)
    browser.evaluate('kalvenPage.whenPalmtopIdle()')
    state = browser.evaluate('[kalvenPage.palm.running, kalvenPage.palm.exitStatus]')
    checks.check(state == [False, 0], what + 'F8 tapped: the palmtop quit with status 0',
                 repr(state))


def test_layouts(args, url, work, checks):
    browser = Chromium(args.chromium, url, os.path.join(work, 'profile-layouts'),
                       extra_args=['--force-color-profile=srgb'])
    try:
        for width, height, ratio, touch in LAYOUTS:
            what = '%d px wide%s%s: ' % (width, ', %d device pixels a pixel' % ratio
                                         if ratio != 1 else '', ', touch' if touch else '')
            browser.call('Emulation.setDeviceMetricsOverride', {
                'width': width, 'height': height, 'deviceScaleFactor': ratio,
                'mobile': width < 800}, session=True)
            browser.call('Emulation.setTouchEmulationEnabled',
                         {'enabled': touch, 'maxTouchPoints': 5} if touch else
                         {'enabled': False}, session=True)
            open_page(browser, url)
            if check_layout(browser, ratio, touch, what, checks) and touch:
                check_buttons(browser, args, work, what, checks)
        sweep_widths(browser, url, work, checks)
    finally:
        browser.close()


def sweep_widths(browser, url, work, checks):
    """Every window width from 360 to 1920 pixels (in steps of 5), on a touch screen with a
    scroll bar, with a file of a long name converted and opened into the palmtop: nothing wider
    than the window, the palmtop and its keys within the card, the screen at its scale."""
    browser.call('Emulation.setDeviceMetricsOverride', {
        'width': 1024, 'height': 700, 'deviceScaleFactor': 1, 'mobile': False}, session=True)
    browser.call('Emulation.setTouchEmulationEnabled', {'enabled': True, 'maxTouchPoints': 5},
                 session=True)
    open_page(browser, url)
    path = os.path.join(tempfile.mkdtemp(dir=work),
                        'AMemoDocumentWhoseNameHasNoPlaceToBreakTheLineAnywhere.doc')
    shutil.copy(os.path.join(HERE, '..', 'examples', 'example.doc'), path)
    give_files(browser, [path], 'chosen', '#file', '#drop')
    browser.wait_for('kalvenPage.batch.runs > 0', 'the conversion')
    give_files(browser, [path], 'chosen', '#palmtop-files', '#palmtop-drop')
    browser.wait_for('kalvenPage.palm.files.size > 0', 'the file in the palmtop')
    wrong = []
    for width in range(360, 1921, 5):
        browser.call('Emulation.setDeviceMetricsOverride', {
            'width': width, 'height': 700, 'deviceScaleFactor': 1, 'mobile': False},
            session=True)
        browser.evaluate('new Promise((r) => requestAnimationFrame(() => '
                         'requestAnimationFrame(r)))')
        at = browser.evaluate(GEOMETRY)
        if not lies_within(at) or not screen_scale(at)[1] or at['keys'] is None:
            wrong.append('%d: the page %s wide, the card %r, the palmtop %r, its keys %r' % (
                width, at['scrollWidth'], at['card'], at['frame'], at['keys']))
    checks.check(not wrong, 'every width from 360 to 1920: the page within the window, the '
                 'palmtop within its card at its scale', '\n        '.join(wrong[:5]))


# The picture's window, and the fonts it is drawn with: DejaVu Sans and DejaVu Sans Mono of
# Debian's fonts-dejavu-core, the only ones Chromium is given, drawn without hinting, so that
# the same page gives the same picture wherever the test runs.
PICTURE_WIDTH = 1440
PICTURE_HEIGHT = 900
FONT_FOLDER = '/usr/share/fonts/truetype/dejavu'
FONT_FILES = ['DejaVuSans.ttf', 'DejaVuSans-Bold.ttf', 'DejaVuSansMono.ttf',
              'DejaVuSansMono-Bold.ttf']
FONTS_CONF = '''<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <dir>%(folder)s</dir>
  <cachedir>%(folder)s/cache</cachedir>
  <alias binding="same"><family>sans-serif</family>
    <prefer><family>DejaVu Sans</family></prefer></alias>
  <alias binding="same"><family>serif</family>
    <prefer><family>DejaVu Sans</family></prefer></alias>
  <alias binding="same"><family>system-ui</family>
    <prefer><family>DejaVu Sans</family></prefer></alias>
  <alias binding="same"><family>monospace</family>
    <prefer><family>DejaVu Sans Mono</family></prefer></alias>
  <match target="font">
    <edit name="antialias" mode="assign"><bool>true</bool></edit>
    <edit name="hinting" mode="assign"><bool>false</bool></edit>
    <edit name="autohint" mode="assign"><bool>false</bool></edit>
    <edit name="rgba" mode="assign"><const>none</const></edit>
    <edit name="embeddedbitmap" mode="assign"><bool>false</bool></edit>
  </match>
</fontconfig>
'''
PICTURE_ARGS = ['--force-color-profile=srgb', '--font-render-hinting=none', '--disable-lcd-text',
                '--hide-scrollbars', '--lang=en-US']


def picture_browser(binary, url, work):
    """A Chromium that draws the page as for its picture."""
    folder = os.path.join(work, 'fonts')
    os.makedirs(folder, exist_ok=True)
    for name in FONT_FILES:
        source = os.path.join(FONT_FOLDER, name)
        if not os.path.exists(source):
            raise RuntimeError('the picture needs %s: install Debian\'s fonts-dejavu-core' % source)
        shutil.copy(source, folder)
    conf = os.path.join(folder, 'fonts.conf')
    with open(conf, 'w') as f:
        f.write(FONTS_CONF % {'folder': folder})
    # The browser's own words (the file choosers' buttons) in English whatever the user's.
    env = dict(os.environ, FONTCONFIG_FILE=conf, LANGUAGE='en_US')
    return Chromium(binary, url, os.path.join(work, 'profile-picture'), extra_args=PICTURE_ARGS,
                    env=env)


def picture_of_page(browser):
    """The README's picture of the page, as PNG: the bundled example document converted, the
    example opened into the palmtop and its names typed into the "DOC to RTF" dialog."""
    example = os.path.abspath(os.path.join(HERE, '..', 'examples', 'example.doc'))
    browser.call('Emulation.setDeviceMetricsOverride', {
        'width': PICTURE_WIDTH, 'height': PICTURE_HEIGHT, 'deviceScaleFactor': 1,
        'mobile': False}, session=True)
    browser.wait_for('document.readyState === "complete" && !!window.kalvenPage',
                     'the page to load')
    browser.call('DOM.setFileInputFiles', {'files': [example], 'nodeId': browser.node('#file')},
                 session=True)
    browser.wait_for('kalvenPage.batch.runs > 0', 'the conversion')
    browser.evaluate('kalvenPage.whenPalmtopIdle()')
    browser.call('DOM.setFileInputFiles', {'files': [example],
                                           'nodeId': browser.node('#palmtop-files')},
                 session=True)
    browser.wait_for('kalvenPage.palm.files.has("example.doc")', 'the palmtop file')
    browser.evaluate('document.getElementById("palmtop").focus()')
    for name in ['F2'] + list('example.doc') + ['Tab'] + list('example.rtf'):
        for event in key_strokes(name):
            browser.call('Input.dispatchKeyEvent', event, session=True)
    browser.evaluate('kalvenPage.whenPalmtopIdle()')
    # The whole page in the window, drawn as it stands.
    height = browser.evaluate('Math.ceil(document.documentElement.scrollHeight)')
    browser.call('Emulation.setDeviceMetricsOverride', {
        'width': PICTURE_WIDTH, 'height': height, 'deviceScaleFactor': 1, 'mobile': False},
        session=True)
    browser.evaluate('new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))')
    shot = browser.call('Page.captureScreenshot', {
        'format': 'png', 'clip': {'x': 0, 'y': 0, 'width': PICTURE_WIDTH, 'height': height,
                                  'scale': 1}}, session=True)
    return base64.b64decode(shot['data'])


PICTURE = os.path.join(HERE, '..', 'docs', 'web', 'page.png')


def test_picture(args, url, work, checks):
    """docs/web/page.png is the page as it is: taken again, pixel for pixel the same."""
    browser = picture_browser(args.chromium, url, work)
    try:
        fresh = picture_of_page(browser)
        with open(PICTURE, 'rb') as f:
            committed = f.read()
        if fresh == committed:
            checks.check(True, 'docs/web/page.png is the page as it is')
            return
        seen = browser.evaluate('(%s)(%s, %s)' % (
            PICTURES_DIFFER, json.dumps(base64.b64encode(fresh).decode()),
            json.dumps(base64.b64encode(committed).decode())))
    finally:
        browser.close()
    now = os.path.join(os.path.dirname(os.path.abspath(args.page)), 'page-now.png')
    with open(now, 'wb') as f:
        f.write(fresh)
    if seen.get('differ') == 0:
        checks.check(True, 'docs/web/page.png is the page as it is (in other PNG bytes)')
        return
    checks.check(False, 'docs/web/page.png is the page as it is',
                 '%r; the page now is in %s; if the change is meant, take the picture anew: '
                 'python3 web/picture.py --page %s --out docs/web/page.png'
                 % (seen, now, args.page))


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *_):
        pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--page', required=True)
    parser.add_argument('--kalven', required=True)
    parser.add_argument('--headless', required=True)
    parser.add_argument('--chromium', default=shutil.which('chromium') or 'chromium')
    args = parser.parse_args()
    args.kalven = os.path.abspath(args.kalven)
    args.headless = os.path.abspath(args.headless)
    if not os.path.exists(os.path.join(args.page, 'index.html')):
        print('test_page.py: no page in %s (web/build.sh makes it)' % args.page)
        return 1
    work = tempfile.mkdtemp(prefix='kalven-web-test.')
    checks = Checks()
    # The page from the file system, and from a static HTTP server of the same folder; the
    # palmtop gets its file chosen in the one, dropped in the other.
    handler = functools.partial(QuietHandler, directory=os.path.abspath(args.page))
    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    origins = [('file://' + os.path.abspath(os.path.join(args.page, 'index.html')), 'chosen'),
               ('http://127.0.0.1:%d/' % server.server_address[1], 'dropped')]
    try:
        for number, (url, how) in enumerate(origins):
            print('--- ' + url)
            browser = None
            try:
                browser = Chromium(args.chromium, url, os.path.join(work, 'profile%d' % number))
                browser.wait_for('document.readyState === "complete" && !!window.kalvenPage',
                                 'the page to load')
                test_batch(browser, args, work, checks)
                test_palmtop(browser, args, work, checks, how)
            except Exception as error:  # a broken page or browser fails the run with its reason
                checks.check(False, 'the test ran to its end',
                             '%s: %s' % (type(error).__name__, error))
                if browser:
                    print('the browser said:\n' + browser.log_tail())
                    for event in browser.events:
                        if event.get('method') == 'Runtime.exceptionThrown':
                            details = event['params']['exceptionDetails']
                            print('the page threw: ' + details.get('exception', {}).get(
                                'description', details.get('text', '')))
            finally:
                if browser:
                    browser.close()
        # The page at window sizes from a phone's to a large screen's, and its picture.
        for name, test in (('the layouts', test_layouts), ('the picture', test_picture)):
            print('--- ' + name)
            try:
                test(args, origins[0][0], work, checks)
            except Exception as error:  # a broken page or browser fails the run with its reason
                checks.check(False, name + ': the test ran to its end',
                             '%s: %s' % (type(error).__name__, error))
    finally:
        server.shutdown()
        shutil.rmtree(work, ignore_errors=True)
    print("all checks passed" if not checks.failures else "%d checks failed" % checks.failures)
    return 1 if checks.failures else 0


if __name__ == '__main__':
    sys.exit(main())

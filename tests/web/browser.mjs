// Headless Chromium from Debian, driven over the DevTools protocol on a pipe
// (--remote-debugging-pipe: JSON messages ended by NUL on descriptors 3 and 4), so the tests
// need no WebSocket client and no npm package.
import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

// The browser's path, or why there is none. In CI (CI=true) a missing browser is a failure.
export function findChromium() {
  for (const name of ['chromium', 'chromium-browser']) {
    const found = spawnSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' });
    if (found.status === 0 && found.stdout.trim()) return { path: found.stdout.trim() };
  }
  return { reason: 'chromium is not installed (./run.sh test installs it)' };
}

export function skipReason() {
  const chromium = findChromium();
  if (chromium.path) return false;
  if (process.env.CI === 'true') throw new Error(chromium.reason);
  return chromium.reason;
}

export class Browser {
  static async launch(extraArgs = []) {
    const chromium = findChromium();
    if (!chromium.path) throw new Error(chromium.reason);
    const profile = mkdtempSync(join(tmpdir(), 'tiltaim-chromium-'));
    const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                  '--disable-background-networking', '--disable-component-update',
                  '--disable-sync', '--ignore-certificate-errors', '--remote-debugging-pipe',
                  // A page in a background tab still runs its frames in the tests.
                  '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
                  `--user-data-dir=${profile}`, ...extraArgs];
    if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
    const child = spawn(chromium.path, args, { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] });
    child.stderr.on('data', () => {});
    return new Browser(child, profile);
  }

  constructor(child, profile) {
    this.child = child;
    this.profile = profile;
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = [];
    this.exited = new Promise((resolve) => child.on('exit', resolve));
    let buffered = '';
    child.stdio[4].on('data', (chunk) => {
      buffered += chunk.toString('utf8');
      let end;
      while ((end = buffered.indexOf('\0')) >= 0) {
        const message = JSON.parse(buffered.slice(0, end));
        buffered = buffered.slice(end + 1);
        this.receive(message);
      }
    });
  }

  receive(message) {
    if (message.id && this.pending.has(message.id)) {
      const { resolve, reject } = this.pending.get(message.id);
      this.pending.delete(message.id);
      if (message.error) reject(new Error(`${message.error.message} (${message.error.code})`));
      else resolve(message.result);
      return;
    }
    for (const listener of this.listeners) listener(message);
  }

  send(method, params = {}, sessionId = undefined) {
    const id = this.nextId++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject });
      this.child.stdio[3].write(JSON.stringify(message) + '\0');
    });
  }

  // A new tab, attached; its protocol calls go through the returned page.
  async newPage() {
    const { targetId } = await this.send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true });
    const page = new Page(this, sessionId);
    await page.send('Runtime.enable');
    await page.send('Page.enable');
    return page;
  }

  // Downloads go to `dir` under the names the pages give; `wait(name)` resolves with the file's
  // path once the browser finished writing it.
  async allowDownloads(dir) {
    const done = new Map();  // guid -> state
    const names = new Map();  // guid -> suggested name
    this.listeners.push((message) => {
      if (message.method === 'Browser.downloadWillBegin')
        names.set(message.params.guid, message.params.suggestedFilename);
      if (message.method === 'Browser.downloadProgress')
        done.set(message.params.guid, message.params.state);
    });
    await this.send('Browser.setDownloadBehavior',
                    { behavior: 'allow', downloadPath: dir, eventsEnabled: true });
    return {
      wait: async (name, timeout_ms = 20000) => {
        const deadline = Date.now() + timeout_ms;
        for (;;) {
          for (const [guid, suggested] of names)
            if (suggested === name && done.get(guid) === 'completed') return join(dir, name);
            else if (suggested === name && done.get(guid) === 'canceled')
              throw new Error(`the download of ${name} was cancelled`);
          if (Date.now() > deadline)
            throw new Error(`no finished download of ${name} within ${timeout_ms} ms; began: ` +
                            JSON.stringify([...names.values()]));
          await new Promise((r) => setTimeout(r, 50));
        }
      },
    };
  }

  async close() {
    if (this.closing) return this.closing;
    this.closing = this.shutDown();
    return this.closing;
  }

  async shutDown() {
    let timer;
    const late = new Promise((r) => (timer = setTimeout(r, 5000)));
    this.send('Browser.close').catch(() => {});
    await Promise.race([this.exited, late]);
    clearTimeout(timer);
    if (this.child.exitCode === null) this.child.kill('SIGKILL');
    await this.exited;
    rmSync(this.profile, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
  }
}

export class Page {
  constructor(browser, sessionId) {
    this.browser = browser;
    this.sessionId = sessionId;
    this.console = [];
    this.navigations = [];  // the tab's documents, by address, as they load
    browser.listeners.push((message) => {
      if (message.sessionId !== sessionId) return;
      if (message.method === 'Page.frameNavigated' && !message.params.frame.parentId)
        this.navigations.push(message.params.frame.url);
      if (message.method === 'Runtime.consoleAPICalled') {
        const text = message.params.args.map((a) => a.value ?? a.description ?? '').join(' ');
        this.console.push(text);
        if (process.env.TILTAIM_WEB_TEST_VERBOSE) console.log('page:', text);
      }
    });
  }

  send(method, params = {}) {
    return this.browser.send(method, params, this.sessionId);
  }

  async evaluate(expression) {
    const { result, exceptionDetails } = await this.send('Runtime.evaluate', {
      expression, awaitPromise: true, returnByValue: true });
    if (exceptionDetails) throw new Error(`page: ${exceptionDetails.text} ${expression}`);
    return result.value;
  }

  // Waits until a console line contains `text` (or one of several texts) after the first
  // `from` lines, for at most `timeout_ms`; gives its index.
  async waitForConsole(text, timeout_ms = 20000, from = 0) {
    const texts = Array.isArray(text) ? text : [text];
    const deadline = Date.now() + timeout_ms;
    for (;;) {
      const index = this.console.findIndex(
        (line, i) => i >= from && texts.some((t) => line.includes(t)));
      if (index >= 0) return index;
      if (Date.now() > deadline)
        throw new Error(`no console line with "${text}" within ${timeout_ms} ms; the page said:\n` +
                        this.console.join('\n'));
      await new Promise((r) => setTimeout(r, 50));
    }
  }

  // Runs a script of the --script form in the page and waits for it to finish.
  async runScript(text, timeout_ms = 30000) {
    // A page just navigated to may not have run its glue yet.
    const deadline = Date.now() + timeout_ms;
    while (!(await this.evaluate('typeof window.tiltaimScript === "function"'))) {
      if (Date.now() > deadline) throw new Error('the page never offered window.tiltaimScript');
      await new Promise((r) => setTimeout(r, 50));
    }
    const from = this.console.length;
    await this.evaluate(`window.tiltaimScript(${JSON.stringify(text)})`);
    // One wait for either end, so that nothing keeps polling once the script is done.
    const end = await this.waitForConsole(['page script done', 'waited '], timeout_ms, from);
    if (!this.console[end].includes('page script done'))
      throw new Error(`the page's script failed: ${this.console[end]}`);
    return end;
  }

  // Taps the page's Start button when it shows one (a real input event: the browser asks for
  // the orientation only from one).
  async tapStartButton(timeout_ms = 20000) {
    const deadline = Date.now() + timeout_ms;
    for (;;) {
      const state = await this.evaluate(`(() => {
        const b = document.getElementById('start');
        if (!b) return null;
        if (b.hidden) return window.Module && window.Module.arguments.length > 1 ? 'started' : null;
        const r = b.getBoundingClientRect();
        return [r.left + r.width / 2, r.top + r.height / 2];
      })()`);
      if (state === 'started') return false;
      if (Array.isArray(state)) {
        const [x, y] = state;
        for (const type of ['mousePressed', 'mouseReleased'])
          await this.send('Input.dispatchMouseEvent', { type, x, y, button: 'left', clickCount: 1 });
        return true;
      }
      if (Date.now() > deadline) throw new Error('the page showed no Start button and did not start');
      await new Promise((r) => setTimeout(r, 50));
    }
  }

  // Resolves once the page has shown `count` more animation frames: the program's frame loop
  // runs on them, so input sent before has been read by then.
  frames(count = 2) {
    return this.evaluate(`new Promise((resolve) => {
      let left = ${count};
      const next = () => (--left <= 0 ? resolve(true) : requestAnimationFrame(next));
      requestAnimationFrame(next);
    })`);
  }

  // A finger on the page at CSS pixels (x, y) until `lift` is called; `id` tells fingers apart.
  async touchDown(x, y, id = 1) {
    this.fingers = (this.fingers || new Map()).set(id, { x, y, id });
    await this.send('Input.dispatchTouchEvent',
                    { type: 'touchStart', touchPoints: [...this.fingers.values()] });
  }

  // Lifts finger `id`: a touchEnd names the fingers that go up.
  async touchUp(id = 1) {
    const finger = this.fingers.get(id);
    this.fingers.delete(id);
    await this.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [finger] });
  }

  // The browser's back button: one step back in the tab's history.
  async back() {
    const { currentIndex, entries } = await this.send('Page.getNavigationHistory');
    if (currentIndex < 1) throw new Error('the tab has no page to go back to');
    await this.send('Page.navigateToHistoryEntry', { entryId: entries[currentIndex - 1].id });
  }

  // Waits until the tab loads a document at `url` (after its first `from` loads).
  async waitForNavigation(url, timeout_ms = 20000, from = 0) {
    const deadline = Date.now() + timeout_ms;
    while (!this.navigations.slice(from).includes(url)) {
      if (Date.now() > deadline)
        throw new Error(`the tab did not go to ${url} within ${timeout_ms} ms; it loaded ` +
                        JSON.stringify(this.navigations));
      await new Promise((r) => setTimeout(r, 50));
    }
  }

  async screenshot(path) {
    const { data } = await this.send('Page.captureScreenshot', { format: 'png' });
    const { writeFileSync } = await import('node:fs');
    writeFileSync(path, Buffer.from(data, 'base64'));
  }
}

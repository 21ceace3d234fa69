// A private X server (Xvfb) for the desktop under test, and a watcher beside it: xev on the root
// window reports where the X pointer goes and which buttons go down and up there, as a user's
// desktop would see them.
import { spawn, spawnSync } from 'node:child_process';

function installed(program) {
  return spawnSync('sh', ['-c', `command -v ${program}`]).status === 0;
}

// Why the X tools are missing, or false. In CI a missing tool is a failure.
export function xSkipReason() {
  const missing = ['Xvfb', 'xev', 'xdotool'].filter((p) => !installed(p));
  if (!missing.length) return false;
  const reason = `${missing.join(', ')} not installed (./run.sh test installs xvfb, x11-utils, xdotool)`;
  if (process.env.CI === 'true') throw new Error(reason);
  return reason;
}

export class XDisplay {
  // Starts Xvfb on a free display of `width` x `height` pixels and its watcher. Two servers
  // starting at once may pick the same free display, and the later one ends: it is started
  // again, and picks another.
  static async start(width, height, timeout_ms = 20000) {
    for (let attempt = 1; ; ++attempt) {
      try {
        return await XDisplay.startOnce(width, height, timeout_ms);
      } catch (error) {
        if (!error.serverEnded || attempt >= 5) throw error;
      }
    }
  }

  static async startOnce(width, height, timeout_ms) {
    const server = spawn('Xvfb', ['-displayfd', '3', '-noreset', '-nolisten', 'tcp', '-screen', '0',
                                  `${width}x${height}x24`],
                         { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
    const exited = new Promise((resolve) => server.on('exit', resolve));
    // Xvfb writes its display number and a newline once it accepts connections.
    const number = await new Promise((resolve, reject) => {
      let text = '';
      const timer = setTimeout(() => {
        server.kill('SIGTERM');
        reject(new Error('Xvfb reported no display'));
      }, timeout_ms);
      server.stdio[3].on('data', (d) => {
        text += d;
        if (text.includes('\n')) {
          clearTimeout(timer);
          resolve(text.trim());
        }
      });
      server.on('exit', (code) => {
        clearTimeout(timer);
        reject(Object.assign(new Error(`Xvfb ended (${code}) before it started`),
                             { serverEnded: true }));
      });
    });
    const display = new XDisplay(server, exited, `:${number}`);
    try {
      await display.watch(timeout_ms);
    } catch (error) {
      await display.stop();
      throw error;
    }
    return display;
  }

  constructor(server, exited, name) {
    this.server = server;
    this.exited = exited;
    this.name = name;
    // Every pointer event on the root window: { type, x, y, button }.
    this.events = [];
    // What a failed wait adds to its message.
    this.explain = () => '';
  }

  get env() {
    return { ...process.env, DISPLAY: this.name };
  }

  async watch(timeout_ms) {
    this.xev = spawn('xev', ['-root', '-event', 'mouse', '-display', this.name],
                     { stdio: ['ignore', 'pipe', 'ignore'] });
    let text = '';
    this.xev.stdout.on('data', (d) => {
      text += d;
      // xev starts each event with an empty line and its name; a pointer or button event's last
      // line ends with "same_screen YES" (the empty line comes only with the next event).
      const blocks = text.split(/\n(?=\w+ event, serial)/);
      text = blocks.pop();
      for (const block of blocks) this.parse(block);
      if (/same_screen \w+\n$/.test(text)) {
        this.parse(text);
        text = '';
      }
    });
    // xev says nothing until an event comes: the watcher is ready once it sees a move of ours.
    const deadline = Date.now() + timeout_ms;
    for (let step = 1; ; ++step) {
      spawnSync('xdotool', ['mousemove', String(step % 50), '0'], { env: this.env });
      const seen = await this.waitFor('the watcher\'s first event', (e) => e.type === 'MotionNotify',
                                      Math.min(500, Math.max(1, deadline - Date.now())))
        .catch(() => null);
      if (seen) break;
      if (Date.now() > deadline) throw new Error('xev never reported the pointer');
    }
  }

  parse(block) {
    const type = block.trim().split(' ')[0];
    if (!type) return;
    const at = block.match(/root:\((-?\d+),(-?\d+)\)/);
    const button = block.match(/button (\d+)/);
    if (!at) return;
    this.events.push({ type, x: Number(at[1]), y: Number(at[2]),
                       button: button ? Number(button[1]) : 0 });
  }

  // Presses of X button `button` (1 left, 2 middle, 3 right) seen so far.
  presses(button) {
    return this.events.filter((e) => e.type === 'ButtonPress' && e.button === button);
  }

  pointer() {
    const last = this.events[this.events.length - 1];
    return last ? { x: last.x, y: last.y } : null;
  }

  // The first event from index `from` on that `check` accepts, within `timeout_ms`. A failure
  // says what `explain` gives (the desktop's log, say).
  async waitFor(what, check, timeout_ms = 20000, from = 0) {
    const deadline = Date.now() + timeout_ms;
    for (;;) {
      const found = this.events.find((e, i) => i >= from && check(e));
      if (found) return found;
      if (Date.now() > deadline)
        throw new Error(`X: no ${what} within ${timeout_ms} ms; the last events:\n` +
                        JSON.stringify(this.events.slice(-10)) + '\n' + this.explain());
      await new Promise((r) => setTimeout(r, 20));
    }
  }

  async stop() {
    if (this.xev && this.xev.exitCode === null) this.xev.kill('SIGTERM');
    if (this.server.exitCode === null) this.server.kill('SIGTERM');
    await this.exited;
  }
}

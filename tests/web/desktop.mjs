// The real desktop program for the page's tests: headless, on loopback ports of its own, its
// web listener serving the built page, its injector XTEST on the test's own X server (an
// XDisplay, x_display.mjs).
import { spawn, spawnSync } from 'node:child_process';
import { createServer } from 'node:net';
import { createSocket } from 'node:dgram';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

async function freeTcpPort() {
  const server = createServer();
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  await new Promise((resolve) => server.close(resolve));
  return port;
}

async function freeUdpPort() {
  const socket = createSocket('udp4');
  await new Promise((resolve) => socket.bind(0, '127.0.0.1', resolve));
  const { port } = socket.address();
  await new Promise((resolve) => socket.close(resolve));
  return port;
}

export function desktopBinary() {
  const binary = process.env.TILTAIM_BINARY;
  if (!binary || !existsSync(binary))
    return { reason: 'TILTAIM_BINARY does not name the built program' };
  const help = spawnSync(binary, ['--help'], { encoding: 'utf8' });
  if (!`${help.stdout}`.includes('--web-port'))
    return { reason: 'this build of the desktop has no web listener (--web-port)', optional: true };
  return { path: binary };
}

export class Desktop {
  // `script`: the desktop's --script text; `x`: the XDisplay whose pointer it moves.
  static async start({ script, pageDir, x, extraArgs = [] }) {
    const dir = mkdtempSync(join(tmpdir(), 'tiltaim-web-desktop-'));
    const ports = { game: await freeUdpPort(), discovery: await freeUdpPort(),
                    web: await freeTcpPort() };
    const files = { log: join(dir, 'desktop.log'), script: join(dir, 'desktop.script') };
    writeFileSync(files.script, script);
    const args = ['desktop', '--headless', '--verbose', '--log-file', files.log,
                  '--prefs', join(dir, 'desktop.prefs'), '--port', String(ports.game),
                  '--discovery-port', String(ports.discovery),
                  '--broadcast-address', '127.255.255.255', '--web-port', String(ports.web),
                  '--web-root', pageDir, '--injector', 'xtest',
                  '--display', '1920x1080', '--run-for', '280', '--script', files.script,
                  ...extraArgs];
    const child = spawn(process.env.TILTAIM_BINARY, args,
                        { stdio: ['pipe', 'pipe', 'pipe'], env: x.env });
    let output = '';
    child.stdout.on('data', (d) => (output += d));
    child.stderr.on('data', (d) => (output += d));
    const desktop = new Desktop(child, dir, ports, files, () => output);
    await desktop.waitForLog('server started', 20000);
    return desktop;
  }

  constructor(child, dir, ports, files, output) {
    this.child = child;
    this.dir = dir;
    this.ports = ports;
    this.files = files;
    this.output = output;
    this.exited = new Promise((resolve) => child.on('exit', resolve));
  }

  // A line typed on the desktop's terminal (its pairing prompt reads it).
  type(line) {
    this.child.stdin.write(`${line}\n`);
  }

  // Waits until the desktop's terminal output contains `text` after its first `from` characters.
  waitForOutput(text, timeout_ms = 20000, from = 0) {
    return this.waitFor(`terminal output with "${text}"`,
                        () => this.output().indexOf(text, from) >= 0, timeout_ms);
  }

  get url() {
    return `https://127.0.0.1:${this.ports.web}/`;
  }

  log() {
    return existsSync(this.files.log) ? readFileSync(this.files.log, 'utf8') : '';
  }

  async waitFor(what, check, timeout_ms) {
    const deadline = Date.now() + timeout_ms;
    for (;;) {
      const found = check();
      if (found) return found;
      if (Date.now() > deadline || this.child.exitCode !== null)
        throw new Error(`the desktop: no ${what} within ${timeout_ms} ms; its log:\n` +
                        this.log().slice(-4000) + '\n' + this.output().slice(-2000));
      await new Promise((r) => setTimeout(r, 50));
    }
  }

  // The first log line containing `text` after the first `from` lines (lineCount() tells where
  // the log is now).
  waitForLog(text, timeout_ms = 20000, from = 0) {
    return this.waitFor(`log line with "${text}"`, () => {
      const line = this.log().split('\n').slice(from).find((l) => l.includes(text));
      return line || null;
    }, timeout_ms);
  }

  lineCount() {
    return this.log().split('\n').length - 1;
  }

  async stop() {
    if (this.child.exitCode === null) {
      this.child.kill('SIGTERM');
      const timer = setTimeout(() => this.child.kill('SIGKILL'), 10000);
      await this.exited;
      clearTimeout(timer);
    }
    rmSync(this.dir, { recursive: true, force: true });
  }
}

// The native phone beside the browser one: the same program run as `phone --headless`, its
// orientation replayed from a file, its actions from a script, its own log file; the desktop
// trusts it by fingerprint (--trust), as the native pointer tests do, so no one pairs it.
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

export class NativePhone {
  // A phone's files and fingerprint, before any desktop starts (it must name it in --trust).
  static prepare() {
    const dir = mkdtempSync(join(tmpdir(), 'tiltaim-native-phone-'));
    const prefs = join(dir, 'phone.prefs');
    const printed = spawnSync(process.env.TILTAIM_BINARY,
                              ['phone', '--prefs', prefs, '--print-fingerprint'],
                              { encoding: 'utf8', timeout: 20000 });
    if (printed.status !== 0) throw new Error(`--print-fingerprint failed: ${printed.stderr}`);
    return new NativePhone(dir, prefs, printed.stdout.trim());
  }

  constructor(dir, prefs, fingerprint) {
    this.dir = dir;
    this.prefs = prefs;
    this.fingerprint = fingerprint;
    this.files = { log: join(dir, 'phone.log'), replay: join(dir, 'phone.replay'),
                   script: join(dir, 'phone.script') };
    this.output = '';
  }

  // Runs the phone against `desktop`: `replay` is the orientation file's text (seconds, then
  // yaw, pitch and roll in degrees), `script` the actions after its connect line.
  start(desktop, { replay, script }) {
    writeFileSync(this.files.replay, replay);
    writeFileSync(this.files.script,
                  `call PersonalNetworkManager.Connect 127.0.0.1:${desktop.ports.game}\n${script}`);
    const args = ['phone', '--headless', '--verbose', '--log-file', this.files.log,
                  '--prefs', this.prefs, '--port', String(desktop.ports.game),
                  '--discovery-port', String(desktop.ports.discovery),
                  '--broadcast-address', '127.255.255.255', '--web-port', '0',
                  '--orientation', `replay:${this.files.replay}`, '--run-for', '200',
                  '--script', this.files.script];
    this.child = spawn(process.env.TILTAIM_BINARY, args, { stdio: ['ignore', 'pipe', 'pipe'] });
    this.child.stdout.on('data', (d) => (this.output += d));
    this.child.stderr.on('data', (d) => (this.output += d));
    this.exited = new Promise((resolve) => this.child.on('exit', (code) => resolve(code)));
  }

  log() {
    return existsSync(this.files.log) ? readFileSync(this.files.log, 'utf8') : '';
  }

  // The first log line containing `text` after the first `from` lines.
  async waitForLog(text, timeout_ms = 30000, from = 0) {
    const deadline = Date.now() + timeout_ms;
    for (;;) {
      const line = this.log().split('\n').slice(from).find((l) => l.includes(text));
      if (line) return line;
      if (Date.now() > deadline || (this.child && this.child.exitCode !== null))
        throw new Error(`the native phone: no log line with "${text}" within ${timeout_ms} ms; ` +
                        `its log:\n${this.log().slice(-3000)}\n${this.output.slice(-1000)}`);
      await new Promise((r) => setTimeout(r, 50));
    }
  }

  // Ends the phone as its user would (SIGTERM: it leaves as after a `quit`); its files stay,
  // so it can start again as the same phone.
  async quit() {
    if (this.child && this.child.exitCode === null) {
      this.child.kill('SIGTERM');
      const timer = setTimeout(() => this.child.kill('SIGKILL'), 10000);
      await this.exited;
      clearTimeout(timer);
    }
  }

  async stop() {
    await this.quit();
    rmSync(this.dir, { recursive: true, force: true });
  }
}

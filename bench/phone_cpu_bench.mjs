// The phone's CPU while it drives a desktop, the native program beside the page in Chromium,
// both counted the same way: the kernel's utime + stime of every process that does the phone's
// work (/proc/PID/stat), over the same 20 s of driving, after the phone calibrated, its pointer
// moved the desktop's and 2 s more went by. Both calibrate held at the same pose, then turn the
// same way: yaw 10° and pitch 5° around it, a circle every 1.26 s, a new angle every 20 ms (the
// native phone from a replay file, --orientation replay:FILE, that holds still for its first
// 20 s; the page from DevTools' orientation override, as the page's tests do). The phone's
// screen shows where it points, so both redraw while turning.
//
// Rows:
//   native phone, window   build/tiltaim phone in its default 540x960 window on DISPLAY or a
//                          private Xvfb (SDL's software renderer where there is no GPU)
//   native phone, headless the same with --headless: the phone's work without drawing
//   page in Chromium       headless Chromium (Debian's, as tests/web/browser.mjs starts it,
//                          GPU off) showing the page from the desktop at 360x640 CSS pixels,
//                          device pixel ratio 1.5 (the same 540x960 pixels); each of Chromium's
//                          processes apart (the renderer runs the page and draws its canvas; the
//                          GPU process composites; the network service carries the WebSocket and
//                          its TLS; the browser process also serves DevTools, which a phone's own
//                          sensors would not need) and their sum; and the page's main thread by
//                          Chromium's own accounting (Performance.getMetrics' TaskDuration), the
//                          figure the page's test prints
//   Chromium, a blank page the same browser showing a blank page that only listens to the
//                          orientation and runs an empty requestAnimationFrame loop, turned the
//                          same way: what Chromium itself costs in that state
// Each desktop is the real program, headless, its injector writing to a file; the times it
// moved its pointer a second show that the phone drove it.
//
//   node bench/phone_cpu_bench.mjs [--runs N] [--seconds S] [--only ROW] [--shots DIR]
// --only measures the rows whose name contains ROW; --shots saves the page's pictures at the
// start and the end of its measurement into DIR.
// Needs build/tiltaim (TILTAIM_BINARY), the page in build-web/page (TILTAIM_PAGE_DIR), Chromium,
// and Xvfb without DISPLAY. Exits 77 (skipped) when one is missing, 1 when a row got no figures.
import { spawn, spawnSync } from 'node:child_process';
import { createSocket } from 'node:dgram';
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
process.env.TILTAIM_BINARY ??= join(root, 'build', 'tiltaim');
const pageDir = process.env.TILTAIM_PAGE_DIR ?? join(root, 'build-web', 'page');
const { Browser, findChromium } = await import('../tests/web/browser.mjs');

let runs = 1;
let measureSeconds = 20;
let only = '';  // the rows whose name contains this
let shots = '';  // a folder for the page's pictures at the start and the end of its measurement
for (let i = 2; i < process.argv.length; ++i) {
  const [arg, value] = [process.argv[i], process.argv[i + 1]];
  if (arg === '--runs' && value) runs = Math.max(1, Number(process.argv[++i]));
  else if (arg === '--seconds' && value) measureSeconds = Math.max(2, Number(process.argv[++i]));
  else if (arg === '--only' && value) only = process.argv[++i];
  else if (arg === '--shots' && value) shots = process.argv[++i];
  else {
    console.error('usage: node bench/phone_cpu_bench.mjs [--runs N] [--seconds S] [--only ROW] ' +
                  '[--shots DIR]');
    process.exit(2);
  }
}
const settleSeconds = 2;
// The native phone holds still this long from its start, long enough to connect and calibrate.
const nativeHoldSeconds = 20;
const ticksPerSecond = Number(spawnSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }).stdout) || 100;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function skip(why) {
  console.log(`skipped: ${why}`);
  process.exit(77);
}
if (!existsSync(process.env.TILTAIM_BINARY))
  skip(`no program at ${process.env.TILTAIM_BINARY} (build it: ./run.sh build)`);
if (!existsSync(join(pageDir, 'index.html')))
  skip(`no page in ${pageDir} (build it: emcmake cmake -B build-web, as tools/run_tests.sh does)`);
const chromium = findChromium();
if (!chromium.path) skip(chromium.reason);

// The turning phone, in both forms.
const turnPeriodS = 2 * Math.PI * 10 * 0.02;
const yawAt = (t) => 10 * Math.sin((2 * Math.PI * t) / turnPeriodS);
const pitchAt = (t) => 5 * Math.cos((2 * Math.PI * t) / turnPeriodS);

// --- the desktop: the real program, headless, on loopback ports of its own ---

async function freePort(kind) {
  const server = kind === 'tcp' ? createServer() : createSocket('udp4');
  await new Promise((r) => (kind === 'tcp' ? server.listen(0, '127.0.0.1', r) : server.bind(0, '127.0.0.1', r)));
  const { port } = server.address();
  await new Promise((r) => server.close(r));
  return port;
}

class Desktop {
  // `script`: its --script text. Its injector writes every pointer move to a file.
  static async start({ script, extraArgs = [] }) {
    const dir = mkdtempSync(join(tmpdir(), 'tiltaim-cpu-desktop-'));
    const ports = { game: await freePort('udp'), discovery: await freePort('udp'), web: await freePort('tcp') };
    const files = { log: join(dir, 'desktop.log'), injector: join(dir, 'injector.log'),
                    script: join(dir, 'desktop.script') };
    writeFileSync(files.script, script);
    const args = ['desktop', '--headless', '--verbose', '--log-file', files.log,
                  '--prefs', join(dir, 'desktop.prefs'), '--port', String(ports.game),
                  '--discovery-port', String(ports.discovery),
                  '--broadcast-address', '127.255.255.255', '--web-port', String(ports.web),
                  '--web-root', pageDir, '--injector', `log:${files.injector}`,
                  '--display', '1920x1080', '--run-for', '280', '--script', files.script,
                  ...extraArgs];
    const desktop = new Desktop(spawn(process.env.TILTAIM_BINARY, args, { stdio: 'ignore' }), dir, ports, files);
    await waitUntil('desktop serving', () => desktop.read('log').includes('server started'), 20000);
    return desktop;
  }

  constructor(child, dir, ports, files) {
    Object.assign(this, { child, dir, ports, files });
    this.exited = new Promise((r) => child.on('exit', r));
  }

  get url() {
    return `https://127.0.0.1:${this.ports.web}/`;
  }

  read(file) {
    return existsSync(this.files[file]) ? readFileSync(this.files[file], 'utf8') : '';
  }

  injected() {
    return this.read('injector');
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

// --- the kernel's account ---

function stat(pid) {
  try {
    const text = readFileSync(`/proc/${pid}/stat`, 'utf8');
    const fields = text.slice(text.lastIndexOf(')') + 2).split(' ');
    // Fields 4 (ppid), 14 (utime) and 15 (stime) of proc(5), counted from 1 with pid and comm.
    return { ppid: Number(fields[1]), cpuS: (Number(fields[11]) + Number(fields[12])) / ticksPerSecond };
  } catch {
    return null;
  }
}

// The processes under `pid` (itself included), each with its CPU seconds so far and its kind.
function tree(pid) {
  const children = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    const s = stat(name);
    if (!s) continue;
    if (!children.has(s.ppid)) children.set(s.ppid, []);
    children.get(s.ppid).push(Number(name));
  }
  const found = new Map();
  const walk = (p) => {
    const s = stat(p);
    if (!s) return;
    found.set(p, { cpuS: s.cpuS, kind: kindOf(p) });
    for (const c of children.get(p) ?? []) walk(c);
  };
  walk(pid);
  return found;
}

// Chromium sets its children's command lines to one string, so the switches are searched in it.
function kindOf(pid) {
  let line = '';
  try {
    line = readFileSync(`/proc/${pid}/cmdline`, 'utf8').replaceAll('\0', ' ');
  } catch {}
  const type = line.match(/--type=(\S+)/)?.[1];
  if (!type) return line.includes('chromium') ? 'browser' : 'tiltaim';
  if (type === 'utility') {
    const sub = line.match(/--utility-sub-type=(\S+)/)?.[1] ?? '';
    return sub.includes('NetworkService') ? 'network service' : `utility ${sub}`;
  }
  if (type === 'gpu-process') return 'GPU process';
  return type;
}

// Percent of one core per kind of process under `pid` over `seconds`, while `during` runs.
async function cpuOfTree(pid, seconds, during = async () => sleep(seconds * 1000)) {
  const before = tree(pid);
  const t0 = performance.now();
  await during();
  const after = tree(pid);
  const wallS = (performance.now() - t0) / 1000;
  const byKind = new Map();
  for (const [p, { cpuS, kind }] of after) {
    const used = cpuS - (before.get(p)?.cpuS ?? 0);
    byKind.set(kind, (byKind.get(kind) ?? 0) + used);
  }
  const percent = new Map([...byKind].map(([k, s]) => [k, (100 * s) / wallS]));
  percent.set('all', [...byKind.values()].reduce((a, b) => a + b, 0) * 100 / wallS);
  return { percent, wallS };
}

const injectedMoves = (desktop) =>
  desktop.injected().split('\n').filter((l) => l.startsWith('SetCursorPos'));
const injectedPositions = (desktop) => injectedMoves(desktop).length;

// What the desktop's pointer did after its `from`th move until now, per second of `wallS`: its
// moves, and the moves to another pixel than the one before.
function pointerRate(desktop, from, wallS) {
  const moves = injectedMoves(desktop);
  let changed = 0;
  for (let i = Math.max(1, from); i < moves.length; ++i) if (moves[i] !== moves[i - 1]) ++changed;
  return { rate: (moves.length - from) / wallS, changedRate: changed / wallS };
}

async function waitUntil(what, check, timeoutMs) {
  const deadline = Date.now() + timeoutMs;
  while (!(await check())) {
    if (Date.now() > deadline) throw new Error(`no ${what} within ${timeoutMs} ms`);
    await sleep(50);
  }
}

const phoneScript = 'pref TutorialGameDone int 1\n' +
                    'wait 30 guide ServerFound\n' +
                    'call UINetworkScrollView.ButtonConnectToSelected\n' +
                    'wait 30 scene Game\n' +
                    // The calibration closes the menu onto the game view only once the phone's
                    // own cursor has spawned; before, it calibrates and leaves the menu open.
                    'wait 30 players 1\n' +
                    'call UICalibration.ButtonCalibrate\n';

// --- an X display for the native phone's window ---

async function xDisplay() {
  if (process.env.DISPLAY) return { display: process.env.DISPLAY, stop: () => {} };
  const child = spawn('Xvfb', ['-displayfd', '1', '-screen', '0', '1920x1080x24', '-nolisten', 'tcp'],
                      { stdio: ['ignore', 'pipe', 'ignore'] });
  let out = '';
  child.stdout.on('data', (d) => (out += d));
  child.on('error', () => {});
  await waitUntil('Xvfb display', () => out.includes('\n') || child.exitCode !== null, 30000);
  if (child.exitCode !== null) throw new Error('Xvfb did not start (apt-get install xvfb)');
  return { display: `:${out.trim()}`, stop: () => child.kill() };
}

// --- the rows ---

async function nativeRow(windowed, display) {
  const dir = mkdtempSync(join(tmpdir(), 'tiltaim-phone-cpu-'));
  const prefs = join(dir, 'phone.prefs');
  const printed = spawnSync(process.env.TILTAIM_BINARY, ['phone', '--prefs', prefs, '--print-fingerprint'],
                            { encoding: 'utf8' });
  if (printed.status !== 0) throw new Error(`--print-fingerprint failed: ${printed.stderr}`);
  const desktop = await Desktop.start({ script: '',
                                        extraArgs: ['--trust', printed.stdout.trim()] });
  let phone;
  try {
    const keys = [];
    // Held at the circle's first pose until it has calibrated there (as the page does), then
    // turning; the replay's clock starts with the process.
    keys.push(`0 ${yawAt(0)} ${pitchAt(0)} 0`);
    for (let t = 0; t < 200; t += 0.02) {
      const turnedS = t - nativeHoldSeconds;
      if (turnedS >= 0)
        keys.push(`${t.toFixed(2)} ${yawAt(turnedS).toFixed(3)} ${pitchAt(turnedS).toFixed(3)} 0`);
    }
    writeFileSync(join(dir, 'turn.replay'), keys.join('\n') + '\n');
    writeFileSync(join(dir, 'phone.script'), phoneScript);
    const args = ['phone', '--verbose', '--log-file', join(dir, 'phone.log'), '--prefs', prefs,
                  '--port', String(desktop.ports.game), '--discovery-port', String(desktop.ports.discovery),
                  '--broadcast-address', '127.255.255.255', '--web-port', '0',
                  '--orientation', `replay:${join(dir, 'turn.replay')}`,
                  '--script', join(dir, 'phone.script'), '--run-for', '180'];
    if (!windowed) args.push('--headless');
    let output = '';
    const startedMs = performance.now();
    phone = spawn(process.env.TILTAIM_BINARY, args, { stdio: ['ignore', 'pipe', 'pipe'],
                  env: { ...process.env, DISPLAY: display ?? process.env.DISPLAY ?? '' } });
    phone.stdout.on('data', (d) => (output += d));
    phone.stderr.on('data', (d) => (output += d));
    await waitUntil('pointer moves from the native phone', () => injectedPositions(desktop) > 30, 60000)
      .catch((e) => {
        const log = join(dir, 'phone.log');
        const tail = existsSync(log) ? readFileSync(log, 'utf8').trim().split('\n').slice(-4) : [];
        throw new Error(`${e.message}; the phone (exit ${phone.exitCode}) said: ` +
                        `${output.trim().split('\n').slice(-3).join(' | ')}; its log ends: ${tail.join(' | ')}`);
      });
    if (performance.now() - startedMs > nativeHoldSeconds * 1000)
      throw new Error(`the native phone calibrated after ${nativeHoldSeconds} s, when it was turning already`);
    await waitUntil('the native phone turning', () => performance.now() - startedMs > nativeHoldSeconds * 1000,
                    nativeHoldSeconds * 1000 + 1000);
    await sleep(settleSeconds * 1000);
    const injected0 = injectedPositions(desktop);
    const { percent, wallS } = await cpuOfTree(phone.pid, measureSeconds);
    // The window logs the renderer it took ("drawing with SDL's software renderer ...").
    const drawing = readFileSync(join(dir, 'phone.log'), 'utf8').match(/drawing with SDL's (\S+)/);
    if (windowed) percent.set(`drawing: ${drawing ? drawing[1] : 'renderer unsaid'}`, NaN);
    return { percent, ...pointerRate(desktop, injected0, wallS) };
  } finally {
    phone?.kill();
    await desktop.stop();
    rmSync(dir, { recursive: true, force: true });
  }
}

// A private X server of its own for each run (unless DISPLAY is set): with one kept for every
// run, a later phone was seen hanging before its first log line on this shared machine.
async function windowRow() {
  const x = await xDisplay();
  try {
    return await nativeRow(true, x.display);
  } finally {
    x.stop();
  }
}

async function pageRow() {
  const desktop = await Desktop.start({
    script: 'wait 60 log pairing request from\ncall Pairing.Accept\n',
    extraArgs: ['--pairing-window', '300'],
  });
  const browser = await Browser.launch();
  try {
    const page = await browser.newPage();
    await page.send('Emulation.setDeviceMetricsOverride',
                    { width: 360, height: 640, deviceScaleFactor: 1.5, mobile: true });
    await page.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
    const turnTo = (t) => page.send('DeviceOrientation.setDeviceOrientationOverride',
                                    { alpha: (360 + yawAt(t)) % 360, beta: pitchAt(t), gamma: 0 });
    await turnTo(0);
    await browser.send('Browser.grantPermissions', { permissions: ['sensors'] });
    await page.send('Page.navigate', { url: desktop.url });
    await page.tapStartButton();
    await page.runScript(phoneScript, 90000);
    // Turning from here on, a new angle every 20 ms, until the measurement ends.
    const start = performance.now();
    let turning = true;
    const turner = (async () => {
      while (turning) {
        await turnTo((performance.now() - start) / 1000);
        await sleep(20);
      }
    })();
    await waitUntil('pointer moves from the page', () => injectedPositions(desktop) > 30, 60000);
    await sleep(settleSeconds * 1000);
    await page.send('Performance.enable');
    const taskSeconds = async () =>
      (await page.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
    const injected0 = injectedPositions(desktop);
    const task0 = await taskSeconds();
    const t0 = performance.now();
    if (shots) await page.screenshot(join(shots, `page_cpu_${Date.now()}_start.png`));
    const { percent, wallS } = await cpuOfTree(browser.child.pid, measureSeconds);
    if (shots) await page.screenshot(join(shots, `page_cpu_${Date.now()}_end.png`));
    const mainThread = (100 * (await taskSeconds() - task0)) / ((performance.now() - t0) / 1000);
    const rates = pointerRate(desktop, injected0, wallS);
    turning = false;
    await turner;
    percent.set("main thread (Chromium's TaskDuration)", mainThread);
    return { percent, ...rates };
  } finally {
    await browser.close();
    await desktop.stop();
  }
}

// Chromium's own floor in the same state: a blank page that listens to the orientation and
// runs an empty requestAnimationFrame loop, turned the same way, no desktop.
async function floorRow() {
  const browser = await Browser.launch();
  try {
    const page = await browser.newPage();
    await page.send('Emulation.setDeviceMetricsOverride',
                    { width: 360, height: 640, deviceScaleFactor: 1.5, mobile: true });
    await browser.send('Browser.grantPermissions', { permissions: ['sensors'] });
    await page.evaluate(`addEventListener('deviceorientation', (e) => (window.alpha = e.alpha));
                         (function frame() { requestAnimationFrame(frame); })(); true`);
    const start = performance.now();
    let turning = true;
    const turner = (async () => {
      while (turning) {
        const t = (performance.now() - start) / 1000;
        await page.send('DeviceOrientation.setDeviceOrientationOverride',
                        { alpha: (360 + yawAt(t)) % 360, beta: pitchAt(t), gamma: 0 });
        await sleep(20);
      }
    })();
    await sleep(settleSeconds * 1000);
    const { percent } = await cpuOfTree(browser.child.pid, measureSeconds);
    turning = false;
    await turner;
    return { percent, rate: 0 };
  } finally {
    await browser.close();
  }
}

// --- the table ---

const results = new Map();
function record(row, result) {
  if (!results.has(row)) results.set(row, []);
  results.get(row).push(result);
  const parts = [...result.percent].filter(([k, v]) => k !== 'all' && !(v < 0.05))
    .map(([k, v]) => (Number.isNaN(v) ? k : `${k} ${v.toFixed(1)}`)).join(', ');
  const driving = result.rate
    ? `; the desktop moved its pointer ${result.rate.toFixed(0)} times a second, ` +
      `${result.changedRate.toFixed(0)} of them to another pixel`
    : '';
  console.log(`  ${row.padEnd(24)} ${result.percent.get('all').toFixed(1).padStart(5)} % of one core` +
              `  (${parts})${driving}`);
}

console.log(`The phone driving a desktop, CPU by the kernel's account over ${measureSeconds} s ` +
            `(${runs} run${runs === 1 ? '' : 's'}):`);
let failed = 0;
for (let r = 0; r < runs; ++r) {
  const rows = [['native phone, window', windowRow],
                ['native phone, headless', () => nativeRow(false)],
                ['page in Chromium', pageRow],
                ['Chromium, a blank page', floorRow]];
  for (const [row, measure] of rows) {
    if (!row.includes(only)) continue;
    try {
      record(row, await measure());
    } catch (e) {
      ++failed;
      console.log(`  ${row.padEnd(24)} FAILED: ${e.message.split('\n').slice(0, 6).join(' | ')}`);
    }
  }
}
if (runs > 1) {
  console.log('Ranges over the runs (% of one core):');
  for (const [row, list] of results) {
    const kinds = [...list[0].percent.keys()].filter((k) => !Number.isNaN(list[0].percent.get(k)));
    const text = kinds.map((k) => {
      const v = list.map((l) => l.percent.get(k) ?? 0);
      return `${k === 'all' ? 'in all' : k} ${Math.min(...v).toFixed(1)}-${Math.max(...v).toFixed(1)}`;
    }).join(', ');
    console.log(`  ${row.padEnd(24)} ${text}`);
  }
}
if (failed) {
  console.error(`FAIL phone_cpu_bench: ${failed} rows without figures`);
  process.exit(1);
}

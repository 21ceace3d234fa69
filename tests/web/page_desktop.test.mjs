// The phone's page served by the real desktop, in headless Chromium, the desktop moving the
// pointer of an X server of the test's own through XTEST: the page loads from the desktop's web
// listener over TLS (its self-signed certificate accepted), its lobby shows the desktop, it
// pairs (the codes on both sides equal), the orientation set through DevTools puts the X pointer
// where a native phone's would be, a tap on the fire area clicks, B right-clicks (also while
// another finger holds the fire area), aiming past an edge reloads, and the browser's back twice
// leaves the game and then the page. Beside a native phone, the newest phone drives and the
// other takes over when it leaves.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Browser, skipReason } from './browser.mjs';
import { Desktop, desktopBinary } from './desktop.mjs';
import { NativePhone } from './native_phone.mjs';
import { XDisplay, xSkipReason } from './x_display.mjs';

const pageDir = process.env.TILTAIM_PAGE_DIR;
const shots = process.env.TILTAIM_WEB_SHOTS;

function missing() {
  const browser = skipReason() || xSkipReason();
  if (browser) return browser;
  const binary = desktopBinary();
  if (!binary.path) {
    if (process.env.CI === 'true' && !binary.optional) throw new Error(binary.reason);
    return binary.reason;
  }
  return false;
}

// The X screen the desktop aims at, and where a native phone calibrated straight ahead points
// when turned 5 degrees right on the default 47.5-degree-wide screen (the native pointer
// tests' figure): 0.60526 of the width, the height's middle.
const kWidth = 1920;
const kHeight = 1080;
const kCentre = { x: kWidth / 2, y: kHeight / 2 };
const kFiveRight = { x: Math.trunc(kWidth * 0.60526), y: kHeight / 2 };

// Touch points in the page's CSS pixels (360 x 640): the fire area, and the arcade pad's B
// (at 330, 885 of the 540 x 960 canvas).
const kFireArea = { x: 180, y: 330 };
const kButtonB = { x: 220, y: 590 };

const near = (at, want, by = 2) => Math.abs(at.x - want.x) <= by && Math.abs(at.y - want.y) <= by;

// What a test started, stopped in the reverse order once it ends.
function stopsAtEnd(t) {
  const started = [];
  t.after(async () => {
    for (const stop of started.reverse()) await stop();
  });
  return (stop) => started.push(stop);
}

// A phone-sized tab whose orientation DevTools sets: held like a remote control, flat, top edge
// forward.
async function phoneTab(browser) {
  const page = await browser.newPage();
  await page.send('Emulation.setDeviceMetricsOverride',
                  { width: 360, height: 640, deviceScaleFactor: 1.5, mobile: true });
  await page.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
  await page.send('DeviceOrientation.setDeviceOrientationOverride', { alpha: 0, beta: 0, gamma: 0 });
  await browser.send('Browser.grantPermissions', { permissions: ['sensors'] });
  return page;
}

// Turns the browser phone: `alpha` is its heading in degrees (a turn to the right lowers it).
function turn(page, alpha, beta = 0, gamma = 0.1) {
  return page.send('DeviceOrientation.setDeviceOrientationOverride',
                   { alpha: (alpha + 360) % 360, beta, gamma });
}

// Opens the page from the desktop and waits until its lobby lists the desktop.
async function openPage(page, desktop) {
  await page.send('Page.navigate', { url: `${desktop.url}?verbose` });
  // Where the browser asks for the orientation from a tap (iOS, and Chromium now), the page
  // shows its Start button first.
  await page.tapStartButton();
  await turn(page, 0);
  await page.runScript('wait 30 guide ServerFound\n', 40000);
}

// The phone's code from its "waiting for the desktop" line, digits only.
function phoneCode(page) {
  const waiting = page.console.find((l) => l.includes('pairing: waiting'));
  return waiting.match(/code (\d{3} ?\d{3})/)[1].replace(' ', '');
}

// Presses the browser's back and waits until the program took it (its banner asks again).
async function backOnce(page, banner) {
  const from = page.console.length;
  await page.back();
  await page.waitForConsole(`banner: ${banner}`, 20000, from);
}

test('a browser phone pairs with the real desktop, aims, clicks, right-clicks, reloads and leaves', { skip: missing(), timeout: 240000 }, async (t) => {
  const atEnd = stopsAtEnd(t);
  const x = await XDisplay.start(kWidth, kHeight);
  atEnd(() => x.stop());
  const desktop = await Desktop.start({
    pageDir, x,
    script: 'wait 60 log pairing request from\ncall Pairing.Accept\n',
    extraArgs: ['--pairing-window', '300'],
  });
  atEnd(() => desktop.stop());
  x.explain = () => `the desktop's log:\n${desktop.log().slice(-3000)}`;
  const browser = await Browser.launch();
  atEnd(() => browser.close());
  const page = await phoneTab(browser);
  const loadStart = Date.now();
  await openPage(page, desktop);
  const loadToLobbyMs = Date.now() - loadStart;
  if (shots) await page.screenshot(`${shots}/web_lobby_desktop.png`);
  // DevTools' orientation counts as the browser's: the page is not the emulated phone.
  assert.ok(page.console.includes('page: orientation from the browser'), page.console.join('\n'));

  // Pairing: both sides show the same six digits; the desktop's script accepts.
  await page.runScript('pref TutorialGameDone int 1\n' +
                       'call UINetworkScrollView.ButtonConnectToSelected\n' +
                       'wait 30 log pairing: waiting for the desktop\n', 40000);
  const desktopCode = await desktop.waitFor('the pairing code', () => {
    const found = desktop.log().match(/the pairing code of .* is (\d{3} ?\d{3})/);
    return found && found[1].replace(' ', '');
  }, 20000);
  assert.equal(desktopCode, phoneCode(page));
  // The browser's own address, as an ENet phone's is given (per-address limits key on it), even
  // though Chromium carries the WebSocket inside its HTTP/2 connection to the page.
  assert.match(desktop.log(), /connection \d+ from 127\.0\.0\.1:\d+/);
  // A connection opens on the calibration: held straight at the screen's centre, calibrate.
  // (Calibrate closes the menu once this phone's player is there; before, it stays open.)
  await page.runScript('wait 30 scene Game\nwait 30 players 1\n', 40000);
  if (shots) await page.screenshot(`${shots}/web_calibration.png`);
  await page.runScript('call UICalibration.ButtonCalibrate\n');
  await x.waitFor('the pointer at the centre', (e) => near(e, kCentre), 20000);

  // Turned 5 degrees right, the X pointer goes where a native phone's goes.
  await turn(page, -5);
  await x.waitFor(`the pointer at ${JSON.stringify(kFiveRight)}`, (e) => near(e, kFiveRight, 1),
                  20000);
  if (shots) await page.screenshot(`${shots}/web_game_view.png`);

  // A tap on the fire area clicks (X button 1) where the phone aims.
  let from = x.events.length;
  await page.touchDown(kFireArea.x, kFireArea.y);
  await page.frames();
  await page.touchUp();
  const click = await x.waitFor('a left press', (e) => e.type === 'ButtonPress' && e.button === 1,
                                20000, from);
  assert.ok(near(click, kFiveRight, 1), JSON.stringify(click));
  await x.waitFor('a left release', (e) => e.type === 'ButtonRelease' && e.button === 1, 20000, from);

  // B is the right button (X button 3), held as long as the finger is.
  from = x.events.length;
  await page.touchDown(kButtonB.x, kButtonB.y);
  const right = await x.waitFor('a right press', (e) => e.type === 'ButtonPress' && e.button === 3,
                                20000, from);
  assert.ok(near(right, kFiveRight, 1), JSON.stringify(right));
  assert.ok(!x.events.slice(from).some((e) => e.type === 'ButtonRelease'),
            'B released the button while the finger still held it');
  await page.touchUp();
  await x.waitFor('a right release', (e) => e.type === 'ButtonRelease' && e.button === 3, 20000,
                  from);
  assert.equal(x.events.slice(from).filter((e) => e.type === 'ButtonPress').length, 1,
               'one press for one B');

  // Two fingers: one holds the fire area (the precise aim) while another presses B; B's right
  // button goes down and up under the held one, whose lift then clicks the left.
  from = x.events.length;
  await page.touchDown(kFireArea.x, kFireArea.y, 1);
  await page.frames();
  await page.touchDown(kButtonB.x, kButtonB.y, 2);
  await x.waitFor('a right press under the held finger',
                  (e) => e.type === 'ButtonPress' && e.button === 3, 20000, from);
  await page.touchUp(2);
  await x.waitFor('its release', (e) => e.type === 'ButtonRelease' && e.button === 3, 20000, from);
  assert.ok(!x.events.slice(from).some((e) => e.button === 1), 'the held finger clicked early');
  await page.touchUp(1);
  await x.waitFor('the held finger\'s click', (e) => e.type === 'ButtonRelease' && e.button === 1,
                  20000, from);

  // Aimed 40 degrees right, well past the screen's right edge: the reload clicks the right
  // button (a first use's special action) at the edge, once, until the aim comes back.
  from = x.events.length;
  await turn(page, -40);
  const reload = await x.waitFor('the reload\'s right press',
                                 (e) => e.type === 'ButtonPress' && e.button === 3, 20000, from);
  assert.equal(reload.x, kWidth - 1, JSON.stringify(reload));
  await x.waitFor('the reload\'s release', (e) => e.type === 'ButtonRelease' && e.button === 3,
                  20000, from);
  await turn(page, -5);
  await x.waitFor('the pointer back on the screen', (e) => near(e, kFiveRight, 1), 20000, from);
  assert.equal(x.events.slice(from).filter((e) => e.type === 'ButtonPress').length, 1,
               'one reload for one aim past the edge');

  // Figures for the notes, not goals: the page's main-thread time while driving (Chromium's
  // own accounting), the orientation changing every 20 ms for 3 s.
  await page.send('Performance.enable');
  const taskSeconds = async () => {
    const { metrics } = await page.send('Performance.getMetrics');
    return metrics.find((m) => m.name === 'TaskDuration').value;
  };
  const cpuStart = await taskSeconds();
  const wallStart = Date.now();
  for (let i = 0; Date.now() - wallStart < 3000; ++i) {
    await turn(page, 10 * Math.sin(i / 10), 5 * Math.cos(i / 10));
    await new Promise((r) => setTimeout(r, 20));
  }
  const cpu = (await taskSeconds() - cpuStart) / ((Date.now() - wallStart) / 1000);

  // The browser's back, twice, leaves the game for the lobby, and the desktop sees it go.
  await backOnce(page, 'Press back again to disconnect');
  if (shots) {
    // Once the banner has faded in; the second back still comes within its 2 s.
    await page.frames(20);
    await page.screenshot(`${shots}/web_leave_banner.png`);
  }
  await page.back();
  await page.runScript('wait 20 scene Lobby\n');
  await desktop.waitForLog(' left; no phone connected');
  // In the lobby the back twice leaves the page, to where the tab was before it.
  await page.runScript('wait 20 guide ServerFound\n');
  await backOnce(page, 'Press back again to quit');
  const loads = page.navigations.length;
  await page.back();
  await page.waitForNavigation('about:blank', 20000, loads);
  console.log(`# load to lobby: ${loadToLobbyMs} ms; page main thread while driving: ` +
              `${(100 * cpu).toFixed(1)} % of one core`);
});

// A browser phone of its own profile (a new identity) that pairs on the desktop's terminal, by
// typing the code the page shows, as its user would, and calibrates straight ahead on its first
// connection; `players` is how many phones are connected then.
async function pairedBrowserPhone(desktop, atEnd, players) {
  const browser = await Browser.launch();
  atEnd(() => browser.close());
  const page = await phoneTab(browser);
  await openPage(page, desktop);
  const typedFrom = desktop.output().length;
  // Pairing closes once a phone paired; typed here, it opens again.
  desktop.type('pair');
  await page.runScript('pref TutorialGameDone int 1\n' +
                       'call UINetworkScrollView.ButtonConnectToSelected\n' +
                       'wait 30 log pairing: waiting for the desktop\n', 40000);
  await desktop.waitForOutput('asks to pair with this desktop', 20000, typedFrom);
  if (shots) await page.screenshot(`${shots}/web_pairing.png`);
  desktop.type(phoneCode(page));
  await desktop.waitForOutput('Accepted.', 20000, typedFrom);
  await page.runScript(`wait 30 scene Game\nwait 30 players ${players}\n` +
                       'call UICalibration.ButtonCalibrate\n', 40000);
  return { browser, page };
}

test('beside a native phone the newest drives, and the other takes over when it leaves', { skip: missing(), timeout: 240000 }, async (t) => {
  const atEnd = stopsAtEnd(t);
  const native = NativePhone.prepare();
  atEnd(() => native.stop());
  const x = await XDisplay.start(kWidth, kHeight);
  atEnd(() => x.stop());
  // The native phone is trusted by fingerprint.
  const desktop = await Desktop.start({
    pageDir, x, script: '', extraArgs: ['--trust', native.fingerprint],
  });
  atEnd(() => desktop.stop());
  let page = null;
  x.explain = () => `the desktop's log:\n${desktop.log().slice(-3000)}` +
                    (page ? `\nthe page's:\n${page.console.slice(-30).join('\n')}` : '');
  const nativeLines = () => native.log().split('\n').length - 1;
  // The native phone on its first connection's calibration screen, straight ahead: the pointer
  // at the centre.
  const startNative = (players) => native.start(desktop, {
    replay: '0 0 0 0\n',
    script: `wait 30 scene Game\nwait 30 players ${players}\ncall UICalibration.ButtonCalibrate\n`,
  });

  // The native phone alone drives.
  startNative(1);
  await desktop.waitForLog('connected and drives the pointer', 30000);
  await native.waitForLog('this phone drives the pointer');
  await x.waitFor('the native phone\'s pointer at the centre', (e) => near(e, kCentre), 20000);

  // A browser phone joins: the newest drives, and its aim puts the pointer 5 degrees right.
  let lines = desktop.lineCount();
  let nativeFrom = nativeLines();
  page = (await pairedBrowserPhone(desktop, atEnd, 2)).page;
  assert.match(await desktop.waitForLog('connected and drives the pointer', 20000, lines), /Chrome/);
  await native.waitForLog('another phone drives the pointer', 20000, nativeFrom);
  await page.waitForConsole('this phone drives the pointer');
  await turn(page, -5);
  await x.waitFor('the browser phone\'s pointer', (e) => near(e, kFiveRight, 1), 20000);
  if (shots) {
    // The menu's carousel, at its controls page (the stick steps through the pages).
    await page.runScript('call UIGameToggleMenu.ToggleMenu true\n' +
                         'call UIGameClientScreen.ButtonStickPress\n' +
                         'call UIGameClientScreen.ButtonStickPress\n');
    await page.frames(30);
    await page.screenshot(`${shots}/web_carousel.png`);
    await page.runScript('call UIGameToggleMenu.ToggleMenu false\n');
  }

  // It leaves (back twice): the native phone drives again, from the centre.
  lines = desktop.lineCount();
  nativeFrom = nativeLines();
  let from = x.events.length;
  await backOnce(page, 'Press back again to disconnect');
  await page.back();
  await page.runScript('wait 20 scene Lobby\n');
  assert.match(await desktop.waitForLog(' drives the pointer now', 20000, lines), /^(?!.*Chrome)/);
  await native.waitForLog('this phone drives the pointer', 20000, nativeFrom);
  await x.waitFor('the native phone\'s pointer again', (e) => near(e, kCentre), 20000, from);

  // It connects again, paired (no one is asked), on the calibration page as every connection
  // opens: calibrated straight ahead and turned, it drives as the newest.
  lines = desktop.lineCount();
  nativeFrom = nativeLines();
  let consoleFrom = page.console.length;
  await turn(page, 0);
  await page.runScript('wait 30 guide ServerFound\n' +
                       'call UINetworkScrollView.ButtonConnectToSelected\nwait 30 scene Game\n' +
                       'wait 30 players 2\ncall UICalibration.ButtonCalibrate\n', 40000);
  assert.match(await desktop.waitForLog('connected and drives the pointer', 20000, lines), /Chrome/);
  assert.ok(!desktop.log().split('\n').slice(lines).some((l) => l.includes('pairing request')));
  await native.waitForLog('another phone drives the pointer', 20000, nativeFrom);
  await page.waitForConsole('this phone drives the pointer', 20000, consoleFrom);
  from = x.events.length;
  await turn(page, -5);
  await x.waitFor('the browser phone\'s pointer again', (e) => near(e, kFiveRight, 1), 20000, from);

  // The native phone goes and comes back: the newest again, it drives.
  lines = desktop.lineCount();
  await native.quit();
  await desktop.waitForLog(' left', 20000, lines);
  lines = desktop.lineCount();
  consoleFrom = page.console.length;
  from = x.events.length;
  startNative(2);
  assert.match(await desktop.waitForLog('connected and drives the pointer', 30000, lines),
               /^(?!.*Chrome)/);
  await page.waitForConsole('another phone drives the pointer', 20000, consoleFrom);
  await x.waitFor('the native phone\'s pointer once more', (e) => near(e, kCentre), 20000, from);

  // It leaves: the browser phone takes over where it aims.
  lines = desktop.lineCount();
  consoleFrom = page.console.length;
  from = x.events.length;
  await native.quit();
  assert.match(await desktop.waitForLog(' drives the pointer now', 20000, lines), /Chrome/);
  await page.waitForConsole('this phone drives the pointer', 20000, consoleFrom);
  await x.waitFor('the browser phone\'s pointer after the native one left',
                  (e) => near(e, kFiveRight, 1), 20000, from);
});

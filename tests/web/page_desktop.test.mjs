// The phone's page served by the real desktop, in headless Chromium: the page loads from the
// desktop's web listener over TLS (its self-signed certificate accepted), its lobby shows the
// desktop, it pairs (the codes on both sides equal, accepted by the desktop's script), the
// orientation set through DevTools moves the desktop's pointer, and a tap on the fire area
// clicks.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Browser, skipReason } from './browser.mjs';
import { Desktop, desktopBinary } from './desktop.mjs';

const pageDir = process.env.TILTAIM_PAGE_DIR;
const shots = process.env.TILTAIM_WEB_SHOTS;

function missing() {
  const browser = skipReason();
  if (browser) return browser;
  const binary = desktopBinary();
  if (!binary.path) {
    if (process.env.CI === 'true' && !binary.optional) throw new Error(binary.reason);
    return binary.reason;
  }
  return false;
}

const positions = (text) => text.split('\n').filter((l) => l.startsWith('SetCursorPos')).length;

test('a browser phone pairs with the real desktop, aims and clicks', { skip: missing(), timeout: 240000 }, async (t) => {
  const desktop = await Desktop.start({
    pageDir,
    script: 'wait 60 log pairing request from\ncall Pairing.Accept\n',
    extraArgs: ['--pairing-window', '300'],
  });
  const browser = await Browser.launch();
  t.after(async () => {
    await browser.close();
    await desktop.stop();
  });
  const page = await browser.newPage();
  await page.send('Emulation.setDeviceMetricsOverride',
                  { width: 360, height: 640, deviceScaleFactor: 1.5, mobile: true });
  await page.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
  // Held like a remote control, flat, top edge forward.
  await page.send('DeviceOrientation.setDeviceOrientationOverride', { alpha: 0, beta: 0, gamma: 0 });
  const loadStart = Date.now();
  await browser.send('Browser.grantPermissions', { permissions: ['sensors'] });
  await page.send('Page.navigate', { url: `${desktop.url}?verbose` });
  // Where the browser asks for the orientation from a tap (iOS, and Chromium now), the page
  // shows its Start button first.
  await page.tapStartButton();
  await page.send('DeviceOrientation.setDeviceOrientationOverride', { alpha: 0, beta: 0, gamma: 0.1 });
  await page.runScript('wait 30 guide ServerFound\n', 40000);
  const loadToLobbyMs = Date.now() - loadStart;
  if (shots) await page.screenshot(`${shots}/web_lobby_desktop.png`);
  // DevTools' orientation counts as the browser's: the page is not the emulated phone.
  assert.ok(page.console.includes('page: orientation from the browser'), page.console.join('\n'));

  // Pairing: both sides show the same six digits; the desktop's script accepts.
  await page.runScript('pref TutorialGameDone int 1\n' +
                       'call UINetworkScrollView.ButtonConnectToSelected\n' +
                       'wait 30 log pairing: waiting for the desktop\n', 40000);
  const waiting = page.console.find((l) => l.includes('pairing: waiting'));
  const phoneCode = waiting.match(/code (\d{3} ?\d{3})/)[1].replace(' ', '');
  const desktopCode = await desktop.waitFor('the pairing code', () => {
    const found = desktop.log().match(/the pairing code of .* is (\d{3} ?\d{3})/);
    return found && found[1].replace(' ', '');
  }, 20000);
  assert.equal(desktopCode, phoneCode);
  // A first connection shows the calibration: held straight at the screen's centre, calibrate.
  await page.runScript('wait 30 scene Game\n', 40000);
  if (shots) await page.screenshot(`${shots}/web_calibration.png`);
  await page.runScript('call UICalibration.ButtonCalibrate\n');

  // Turning the phone moves the pointer.
  const before = positions(desktop.injected());
  for (let i = 0; i < 10; ++i) {
    await page.send('DeviceOrientation.setDeviceOrientationOverride',
                    { alpha: i % 2 ? 355 : 5, beta: 2 * i, gamma: 0 });
    await new Promise((r) => setTimeout(r, 100));
  }
  await desktop.waitFor('pointer moves', () => positions(desktop.injected()) > before + 3, 20000);
  if (shots) await page.screenshot(`${shots}/web_game_view.png`);

  // A tap on the fire area clicks.
  const clicksBefore = desktop.injected().split('\n').filter((l) => l.startsWith('mouse_event')).length;
  const point = [{ x: 180, y: 330 }];
  await page.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: point });
  await new Promise((r) => setTimeout(r, 100));
  await page.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await desktop.waitFor('a click', () => {
    const lines = desktop.injected().split('\n').filter((l) => l.startsWith('mouse_event'));
    return lines.length >= clicksBefore + 2;
  }, 20000);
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
    await page.send('DeviceOrientation.setDeviceOrientationOverride',
                    { alpha: (360 + 10 * Math.sin(i / 10)) % 360, beta: 5 * Math.cos(i / 10), gamma: 0 });
    await new Promise((r) => setTimeout(r, 20));
  }
  const cpu = (await taskSeconds() - cpuStart) / ((Date.now() - wallStart) / 1000);
  console.log(`# load to lobby: ${loadToLobbyMs} ms; page main thread while driving: ` +
              `${(100 * cpu).toFixed(1)} % of one core`);
});

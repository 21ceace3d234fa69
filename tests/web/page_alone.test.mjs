// The phone's page in a real browser against a stand-in server: it starts, lays out its lobby
// in the browser's font, lists the desktop that served it from its announcement, keeps its
// preferences in localStorage, takes scripts from the address and from window.tiltaimScript, and
// offers a script's screenshot as a download.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { Browser, skipReason } from './browser.mjs';
import { announcement, servePage } from './page_server.mjs';

const pageDir = process.env.TILTAIM_PAGE_DIR;
const shots = process.env.TILTAIM_WEB_SHOTS;

test('the page lists the desktop that served it and runs scripts', { skip: skipReason(), timeout: 180000 }, async (t) => {
  assert.ok(pageDir, 'TILTAIM_PAGE_DIR names the built page folder');
  const server = await servePage(pageDir, {
    announcement: announcement('Desk in the lab'),
    files: { '/wait_found.txt': 'wait 20 guide ServerFound\n' },
  });
  const browser = await Browser.launch(['--window-size=540,960']);
  t.after(async () => {
    await browser.close();
    await server.close();
  });
  const page = await browser.newPage();
  await page.send('Emulation.setDeviceMetricsOverride',
                  { width: 360, height: 640, deviceScaleFactor: 1.5, mobile: true });
  await page.send('Page.navigate', { url: `${server.url}?orientation=emulated&script=/wait_found.txt` });
  // The script from the address waits for the lobby to have found the desktop.
  await page.waitForConsole('page script done', 30000);
  // The canvas is in device pixels.
  const size = await page.evaluate(
    '[document.getElementById("screen").width, document.getElementById("screen").height]');
  assert.deepEqual(size, [540, 960]);
  if (shots) await page.screenshot(`${shots}/web_lobby.png`);

  // A script's screenshot is the canvas, offered as a download of that file's name.
  const downloads = mkdtempSync(join(tmpdir(), 'tiltaim-downloads-'));
  t.after(() => rmSync(downloads, { recursive: true, force: true }));
  const saved = await browser.allowDownloads(downloads);
  await page.runScript('screenshot /folders/are/dropped/lobby_shot.png\n');
  const png = readFileSync(await saved.wait('lobby_shot.png'));
  assert.equal(png.subarray(1, 4).toString('latin1'), 'PNG');
  assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [540, 960]);
  // Not an empty canvas of that size: the lobby is in it.
  const blank = await page.evaluate(`(() => {
    const c = document.createElement('canvas');
    c.width = 540;
    c.height = 960;
    return atob(c.toDataURL('image/png').split(',')[1]).length;
  })()`);
  assert.ok(png.length > 2 * blank, `${png.length} bytes, an empty canvas ${blank}`);

  // A preference written by a script lands in localStorage in the native file's text form.
  await page.runScript('pref webTest text from the page\n');
  const deadline = Date.now() + 10000;
  let stored = null;
  while (Date.now() < deadline) {
    stored = await page.evaluate('localStorage.getItem("tiltaim.phone")');
    if (stored && stored.includes('webTest')) break;
    await new Promise((r) => setTimeout(r, 50));
  }
  assert.match(stored, /^# tiltaim preferences 1\n/);
  assert.match(stored, /text "webTest" "from the page"/);
  assert.match(await page.evaluate('localStorage.getItem("tiltaim.phone.identity")'),
               /^# tiltaim identity key 1\n[^]*secret [0-9a-f]{64}\n$/);

  // The desktop stops answering: it leaves the lobby's list a few seconds later.
  server.setAnnouncement(null);
  await page.runScript('wait 20 guide LookingForServer\n');
});

test('bad stored preferences are kept aside and defaults are used', { skip: skipReason(), timeout: 180000 }, async (t) => {
  const server = await servePage(pageDir, { announcement: announcement('Desk') });
  const browser = await Browser.launch();
  t.after(async () => {
    await browser.close();
    await server.close();
  });
  const page = await browser.newPage();
  await page.send('Page.navigate', { url: `${server.url}?orientation=emulated` });
  await page.runScript('wait 20 guide ServerFound\n');
  await page.evaluate('localStorage.setItem("tiltaim.phone", "not preferences"), true');
  const from = page.console.length;
  await page.send('Page.reload');
  await page.waitForConsole('corrupt', 20000, from);
  assert.equal(await page.evaluate('localStorage.getItem("tiltaim.phone.corrupt")'), 'not preferences');
  await page.runScript('wait 20 guide ServerFound\n');
});

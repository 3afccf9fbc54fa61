// Plays the browser build in headless Chromium and checks what a player would see.
//
//   node web/browser_test.mjs BUILD_DIR SHOTS_DIR [CHROMIUM]
//
// Drives Chromium over its DevTools protocol on a pipe (no npm packages) and serves BUILD_DIR itself.
// Checks: the menu's first frame and a picture of it, the autopilot winning Moon1, touches on the two
// halves firing the thrusters (both held: the craft rises), and progress surviving a reload.
// Prints the measured start-up time, frame rate and simulation figures. Exits 1 on any failure.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

const [buildDir, shotsDir, chromium = 'chromium'] = process.argv.slice(2);
if (!buildDir || !shotsDir) {
  console.error('usage: node web/browser_test.mjs BUILD_DIR SHOTS_DIR [CHROMIUM]');
  process.exit(2);
}
fs.mkdirSync(shotsDir, { recursive: true });
const W = 1280, H = 720;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// --- a static server for the build ---
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.data': 'application/octet-stream' };
const root = path.resolve(buildDir);
const server = http.createServer((req, res) => {
  const name = path.normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname)).replace(/^(\.\.[/\\])+/, '');
  const file = path.join(root, name);
  if (!file.startsWith(root) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
    res.writeHead(404).end();
    return;
  }
  res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
  fs.createReadStream(file).pipe(res);
});
await new Promise((r) => server.listen(0, '127.0.0.1', r));
const base = `http://127.0.0.1:${server.address().port}/thrustfall.html`;

// --- Chromium on a DevTools pipe ---
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'thrustfall-chromium-'));
const browser = spawn(chromium, [
  '--headless=new', '--no-sandbox', '--remote-debugging-pipe', `--user-data-dir=${profile}`,
  '--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--autoplay-policy=no-user-gesture-required',
  '--no-first-run', '--no-default-browser-check', '--disable-background-timer-throttling',
  '--disable-renderer-backgrounding', '--disable-backgrounding-occluded-windows', `--window-size=${W},${H}`,
  'about:blank',
], { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] });
let browserErr = '';
browser.stderr.on('data', (d) => { browserErr = (browserErr + d).slice(-4000); });
const toBrowser = browser.stdio[3], fromBrowser = browser.stdio[4];
let nextId = 1, pending = new Map(), listeners = [], buffered = '';
fromBrowser.on('data', (chunk) => {
  buffered += chunk.toString('utf8');
  let end;
  while ((end = buffered.indexOf('\0')) >= 0) {
    const msg = JSON.parse(buffered.slice(0, end));
    buffered = buffered.slice(end + 1);
    if (msg.id && pending.has(msg.id)) {
      const { resolve, reject } = pending.get(msg.id);
      pending.delete(msg.id);
      if (msg.error) reject(new Error(JSON.stringify(msg.error)));
      else resolve(msg.result);
    } else if (msg.method) {
      for (const l of listeners) l(msg);
    }
  }
});
function send(method, params = {}, sessionId) {
  const id = nextId++;
  toBrowser.write(JSON.stringify({ id, method, params, sessionId }) + '\0');
  return new Promise((resolve, reject) => pending.set(id, { resolve, reject }));
}

const failures = [];
const figures = {};
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures.push(what);
  return ok;
}

// --- one page ---
let session, consoleLines = [];
listeners.push((m) => {
  if (m.sessionId !== session) return;
  if (m.method === 'Runtime.consoleAPICalled')
    consoleLines.push(m.params.args.map((a) => a.value ?? a.description ?? '').join(' '));
  if (m.method === 'Runtime.exceptionThrown') consoleLines.push('[exception] ' + m.params.exceptionDetails.text +
    ' ' + (m.params.exceptionDetails.exception?.description ?? ''));
});
const page = (method, params) => send(method, params, session);
async function evaluate(expr) {
  const r = await page('Runtime.evaluate', { expression: expr, returnByValue: true, awaitPromise: true });
  if (r.exceptionDetails) throw new Error(`${expr}: ${r.exceptionDetails.text} ${r.exceptionDetails.exception?.description ?? ''}`);
  return r.result.value;
}
let lastError = '';
async function waitFor(what, expr, ms) {
  const end = Date.now() + ms;
  for (;;) {
    let v;
    try { v = await evaluate(expr); } catch (e) { v = undefined; lastError = e.message; }
    if (v) return v;
    if (Date.now() > end) {
      const where = await evaluate('location.href + " " + document.readyState').catch((e) => e.message);
      throw new Error(`timed out after ${ms} ms waiting for ${what} at ${where} ${lastError}`);
    }
    await sleep(50);
  }
}
async function open(query) {
  consoleLines = [];
  await page('Page.navigate', { url: base + query });
  await waitFor('the page', 'document.readyState !== "loading" && !!window.tfLog', 10000);
}
const logHas = (text) => `window.tfLog.some(l => l.includes(${JSON.stringify(text)}))`;
const report = () => evaluate(`JSON.parse(Module.ccall('tf_report', 'string'))`);
const pose = (name) => evaluate(`JSON.parse(Module.ccall('tf_object_pose', 'string', ['string'], [${JSON.stringify(name)}]))`);

async function shot(name) {
  const r = await page('Page.captureScreenshot', { format: 'png' });
  const file = path.join(shotsDir, name);
  fs.writeFileSync(file, Buffer.from(r.data, 'base64'));
  return file;
}

// The colours of a PNG screenshot (8-bit RGB or RGBA, as Chromium writes them).
function pngColours(file) {
  const buf = fs.readFileSync(file);
  let pos = 8, width = 0, height = 0, channels = 0, idat = [];
  while (pos < buf.length) {
    const len = buf.readUInt32BE(pos), type = buf.toString('latin1', pos + 4, pos + 8);
    const data = buf.subarray(pos + 8, pos + 8 + len);
    if (type === 'IHDR') { width = data.readUInt32BE(0); height = data.readUInt32BE(4); channels = data[9] === 6 ? 4 : 3; }
    if (type === 'IDAT') idat.push(data);
    pos += 12 + len;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels, px = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const f = raw[y * (stride + 1)], src = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const out = px.subarray(y * stride, (y + 1) * stride), prev = y ? px.subarray((y - 1) * stride, y * stride) : null;
    for (let i = 0; i < stride; i++) {
      const a = i >= channels ? out[i - channels] : 0, b = prev ? prev[i] : 0, c = prev && i >= channels ? prev[i - channels] : 0;
      let v = src[i];
      if (f === 1) v += a;
      else if (f === 2) v += b;
      else if (f === 3) v += (a + b) >> 1;
      else if (f === 4) { const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c); v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c; }
      out[i] = v & 255;
    }
  }
  const counts = new Map();
  for (let i = 0; i < px.length; i += channels) {
    const key = (px[i] >> 3) << 10 | (px[i + 1] >> 3) << 5 | (px[i + 2] >> 3);
    counts.set(key, (counts.get(key) || 0) + 1);
  }
  const top = Math.max(...counts.values());
  return { width, height, colours: counts.size, topShare: top / (width * height) };
}

async function touch(type, points) {
  await page('Input.dispatchTouchEvent', { type, touchPoints: points.map(([x, y], i) => ({ x, y, id: i + 1 })) });
}
async function tap(x, y) {
  await touch('touchStart', [[x, y]]);
  await sleep(80);
  await touch('touchEnd', []);
}
async function hold(points, ms) {
  await touch('touchStart', points);
  const end = Date.now() + ms;
  while (Date.now() < end) { await sleep(100); await touch('touchMove', points); }
  await touch('touchEnd', []);
}

// CPU seconds of Chromium's processes (read before they end: their parents do not all wait for them,
// so time(1) misses them) and of this driver. Linux only; a figure, not a check.
function cpuSeconds() {
  const tick = 100, parent = new Map(), used = new Map();
  try {
    for (const pid of fs.readdirSync('/proc').filter((n) => /^\d+$/.test(n))) {
      try {
        const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
        const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');  // from the state on
        parent.set(+pid, +f[1]);
        used.set(+pid, (+f[11] + +f[12] + +f[13] + +f[14]) / tick);
      } catch { /* ended meanwhile */ }
    }
  } catch { return null; }
  let chromium = 0;
  for (const [pid, t] of used) {
    for (let p = pid; p > 1; p = parent.get(p) ?? 0) if (p === browser.pid) { chromium += t; break; }
  }
  const self = process.cpuUsage();
  return { chromium: +chromium.toFixed(1), driver: +((self.user + self.system) / 1e6).toFixed(1) };
}

let exitCode = 0;
try {
  const t = await send('Target.createTarget', { url: 'about:blank' });
  session = (await send('Target.attachToTarget', { targetId: t.targetId, flatten: true })).sessionId;
  await page('Page.enable');
  await page('Runtime.enable');
  await page('Emulation.setDeviceMetricsOverride', { width: W, height: H, deviceScaleFactor: 1, mobile: false });
  await page('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });

  // 1. The menu: its first frame, and a picture with something on it.
  await open('');
  await waitFor('the menu\'s first frame', logHas('First frame of MainScene presented'), 20000);
  figures.firstFrameMs = Math.round(await evaluate('window.tfFirstFrameAt'));
  await sleep(1000);
  const menu = pngColours(await shot('menu.png'));
  check(menu.width === W && menu.height === H, `menu screenshot is ${W}x${H} (${menu.width}x${menu.height})`);
  check(menu.colours > 50 && menu.topShare < 0.95,
    `the menu is drawn (${menu.colours} colours, the commonest covers ${(menu.topShare * 100).toFixed(1)} %)`);
  figures.canvas = await evaluate('[Module.canvas.width, Module.canvas.height].join("x")');
  check(figures.canvas === `${W}x${H}`, `the canvas follows the page (${figures.canvas})`);
  check(await evaluate('!!Module.storageLoaded'), 'the saves folder was loaded from IndexedDB before the first frame');

  // 2. The first flight opens with the flight school: its pages are tapped through, and the game
  // remembers that in its preferences.
  const prefs = `(() => { try { return FS.readFile('/home/web_user/.local/share/thrustfall/preferences.json',
    { encoding: 'utf8' }); } catch { return ''; } })()`;
  await open('?scene=Moon1');
  await waitFor('Moon1', logHas('First frame of Moon1 presented'), 20000);
  await sleep(1000);
  await shot('flight-school.png');
  for (let i = 0; i < 4 && !(await evaluate(prefs)).includes('tutorial_complete'); i++) {
    await tap(640, 646);  // Next
    await sleep(800);
  }
  check((await evaluate(prefs)).includes('tutorial_complete'), 'tapping Next finishes the flight school');

  // 3. The autopilot wins Moon1 in real time, with `step=frame` (one game frame per browser frame) and
  // on a slow CPU. The page runs game frames of the headless frame time whatever its own frame rate,
  // so each must be the headless flight (checked after the reload, below).
  const flightKeys = ['outcome', 'stars', 'health', 'distance', 'duration'];
  const flightOf = (r) => JSON.stringify(Object.fromEntries(flightKeys.map((k) => [k, r?.[k]])));
  const flights = [];
  const outcome = `(() => { const r = JSON.parse(Module.ccall('tf_report', 'string'));
      return r.outcome !== 'none' ? r : null; })()`;
  let r = null;
  // The third flight runs with the page's CPU slowed eightfold (about 16 browser frames a second here).
  for (const [query, label, slower] of [['?scene=Moon1&autopilot=1', 'real time', 1],
    ['?scene=Moon1&autopilot=1&step=frame', 'step=frame', 1], ['?scene=Moon1&autopilot=1', 'real time, CPU 8x slower', 8]]) {
    await page('Emulation.setCPUThrottlingRate', { rate: slower });
    await open(query);
    await waitFor('Moon1', logHas('First frame of Moon1 presented'), 20000);
    const f0 = await report(), n0 = await evaluate('Browser.mainLoop.currentFrameNumber'), w0 = Date.now();
    let flight = null;
    try { flight = await waitFor('the outcome', outcome, 60000); } catch (e) { console.log(e.message); }
    const f1 = await report(), n1 = await evaluate('Browser.mainLoop.currentFrameNumber'), w1 = Date.now();
    const per = (n) => +((n * 1000) / (w1 - w0)).toFixed(1);
    figures[`moon1 ${label}`] = { browserFps: per(n1 - n0), gameFps: per(f1.frames - f0.frames), wallMs: w1 - w0 };
    check(flight?.outcome === 'won', `${label}: the autopilot's outcome on Moon1 is "won" (${flight?.outcome ?? 'none'}, stars ${flight?.stars ?? '-'})`);
    flights.push([label, flight]);
    await page('Emulation.setCPUThrottlingRate', { rate: 1 });
    if (!r) {
      r = flight;
      await sleep(2500);
      await shot('moon1-autopilot.png');
    }
  }
  figures.moon1 = r;

  // Figures only (WEB_TEST_FIGURES=1): frames per second over 20 s of a long autopilot flight.
  if (process.env.WEB_TEST_FIGURES === '1') {
    await open('?scene=Umbra3&autopilot=1');
    await waitFor('Umbra3', logHas('First frame of Umbra3 presented'), 20000);
    const f0 = await report(), n0 = await evaluate('Browser.mainLoop.currentFrameNumber'), w0 = Date.now();
    await sleep(20000);
    const f1 = await report(), n1 = await evaluate('Browser.mainLoop.currentFrameNumber'), w1 = Date.now();
    figures.umbra3Flight20s = { browserFps: +(((n1 - n0) * 1000) / (w1 - w0)).toFixed(1),
      gameFps: +(((f1.frames - f0.frames) * 1000) / (w1 - w0)).toFixed(1), outcomeAfter20s: f1.outcome };
    await shot('umbra3-autopilot-20s.png');
  }

  // 4. Persistence: after a reload the menu opens on the Moon's levels, with the stars won.
  await open('');
  await waitFor('the menu\'s first frame after the reload', logHas('First frame of MainScene presented'), 20000);
  await sleep(1000);
  await shot('menu-after-reload.png');
  const saved = await evaluate(`(() => { const d = '/home/web_user/.local/share/thrustfall';
    const out = {}; const walk = (p) => { for (const n of FS.readdir(p)) { if (n === '.' || n === '..') continue;
      const f = p + '/' + n; if (FS.isDir(FS.stat(f).mode)) walk(f); else out[f.slice(d.length + 1)] = FS.readFile(f, { encoding: 'utf8' }); } };
    walk(d); return out; })()`);
  const names = Object.keys(saved);
  console.log(`     stored after the reload: ${names.join(', ')}`);
  const moonSave = saved['Saves/Planets/moon.planet'] || '';
  console.log('     moon.planet: ' + moonSave.slice(0, 400).replace(/\s+/g, ' '));
  let stars = -1;
  try { stars = JSON.parse(moonSave).LevelsResults.find((l) => l.LevelId === 'moon_1')?.StarsCount ?? -1; } catch {}
  check(stars === r?.stars, `after the reload the Moon's save holds Moon1's ${r?.stars} stars (${stars})`);
  await tap(640, 367);  // Play
  await sleep(1500);
  const planets = await shot('planets-after-reload.png');
  check(pngColours(planets).colours > 50, 'the planet list is drawn after the reload');
  await tap(453, 300);  // the Moon
  await sleep(1500);
  await shot('levels-after-reload.png');

  // The headless flight inside the page (same saves and preferences) is the reference.
  await open('?args=--headless%20--size%201280x720%20--scene%20Moon1%20--autopilot%20--report%20/dev/stdout');
  const headlessText = await waitFor('the headless report', `(() => { const i = window.tfLog.indexOf('{');
    const j = window.tfLog.indexOf('}', i);
    return i >= 0 && j > i ? window.tfLog.slice(i, j + 1).join('\\n') : null; })()`, 30000).catch(() => '');
  let headless = null;
  try { headless = JSON.parse(headlessText); } catch {}
  check(headless?.outcome === 'won', `the headless autopilot inside the page wins Moon1 (${headless?.outcome})`);
  figures.headlessMoon1 = headless && { frames: headless.frames, fixed_steps: headless.fixed_steps, wall_seconds: headless.wall_seconds };
  for (const [label, flight] of flights)
    check(flightOf(flight) === flightOf(headless), `${label}: the flight is the headless flight (${flightOf(flight)} vs ${flightOf(headless)})`);

  // 5. Touch: both halves lift the craft, then the up key; each half alone turns it its own way.
  const craft = 'Lander';
  async function fresh() {
    await open('?scene=Moon1');
    await waitFor('Moon1', logHas('First frame of Moon1 presented'), 20000);
    await sleep(1000);
    return pose(craft);
  }
  const p0 = await fresh();
  check(!!p0, `the craft "${craft}" is found`);
  if (p0) {
    await hold([[W * 0.25, H * 0.6], [W * 0.75, H * 0.6]], 1200);
    const p1 = await pose(craft);
    await shot('touch-both-halves.png');
    check(p1.y - p0.y > 0.5, `both halves held: the craft rises (${p0.y.toFixed(2)} -> ${p1.y.toFixed(2)})`);
    await page('Input.dispatchKeyEvent', { type: 'rawKeyDown', key: 'ArrowUp', code: 'ArrowUp', windowsVirtualKeyCode: 38 });
    await sleep(800);
    await page('Input.dispatchKeyEvent', { type: 'keyUp', key: 'ArrowUp', code: 'ArrowUp', windowsVirtualKeyCode: 38 });
    const p2 = await pose(craft);
    check(p2.y - p1.y > 0.3, `the up key fires the main engine (${p1.y.toFixed(2)} -> ${p2.y.toFixed(2)})`);
    const turn = async (x) => {
      const a = (await fresh()).angle;
      await hold([[x, H * 0.6]], 300);
      return (((await pose(craft)).angle - a + 540) % 360) - 180;
    };
    const left = await turn(W * 0.25), right = await turn(W * 0.75);
    await shot('touch-right-half.png');
    check(Math.abs(left) > 1 && Math.abs(right) > 1 && Math.sign(left) !== Math.sign(right),
      `the left half and the right half turn the craft opposite ways (${left.toFixed(1)}°, ${right.toFixed(1)}°)`);
  }

  // 6. Audio, and a clean console.
  figures.audio = await evaluate('Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state + " " + Module.SDL2.audioContext.sampleRate : "none"');
  check(figures.audio.startsWith('running'), `audio is running (${figures.audio})`);
  // 7. A browser that refuses storage: said once on screen, and the game still plays.
  await page('Page.addScriptToEvaluateOnNewDocument', { source:
    "Object.defineProperty(window, 'indexedDB', { get() { throw new DOMException('refused', 'SecurityError'); } });" });
  await open('');
  await waitFor('the menu\'s first frame without storage', logHas('First frame of MainScene presented'), 20000);
  const shown = await evaluate(`getComputedStyle(document.getElementById('notice')).display !== 'none' &&
    document.getElementById('notice').textContent`);
  await shot('storage-refused.png');
  check(!!shown && /not saved/.test(shown), `refused storage is named on screen (${shown})`);
  const errors = consoleLines.filter((l) => /exception|Aborted|error/i.test(l));
  check(errors.length === 0, `no errors in the console${errors.length ? ': ' + errors.slice(0, 3).join(' | ') : ''}`);
} catch (e) {
  check(false, e.message);
  console.log(consoleLines.slice(-20).join('\n'));
} finally {
  figures.cpuSeconds = cpuSeconds();
  console.log('figures ' + JSON.stringify(figures));
  exitCode = failures.length ? 1 : 0;
  browser.kill();
  await new Promise((r) => (browser.exitCode !== null ? r() : browser.once('exit', r)));
  server.close();
  // Chromium's helpers may still be writing there for a moment after it ends; a leftover is harmless.
  try { fs.rmSync(profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 }); } catch {}
}
console.log(failures.length ? `${failures.length} check(s) failed` : 'all checks passed');
process.exit(exitCode);

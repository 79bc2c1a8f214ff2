// The browser build in each engine a player's browser may have: Chromium,
// Firefox (Debian's firefox-esr) and WebKit (Debian's WebKitGTK MiniBrowser:
// on an iPad or iPhone every browser is WebKit). The same steps in each, one
// browser an engine: the first screen (the start-up jingle) with sound waiting
// for a gesture, the page's icons decoded, a click that skips the jingle and
// starts the sound, the home screen's Play into level 1, the garden's lamp
// that makes the flower grow, the garden's picture compared with Chromium's,
// and a second visit with the site's server cut, which the service worker
// serves whole. One line an engine:
//   browser ENGINE: first frame N ms, home, garden tap, offline: ok
//
//   node engines_test.js SITE_DIR [PICTURES_DIR]   (under xvfb-run when there is no display)
"use strict";

const { spawnSync } = require("node:child_process");
const fs = require("node:fs");
const path = require("node:path");

// Firefox and WebKit open windows: without a display, run on a virtual one.
if (!process.env.DISPLAY) {
  const again = spawnSync("xvfb-run", ["-a", "-s", "-screen 0 1280x1024x24", process.execPath, __filename, ...process.argv.slice(2)],
    { stdio: "inherit" });
  if (again.error) throw new Error(`no display, and xvfb-run could not give one: ${again.error.message}`);
  process.exit(again.status === null ? 1 : again.status);
}

const test = require("node:test");
const assert = require("node:assert");
const { PNG } = require("pngjs");
const { engines, serve, until } = require("./engines");

const site = path.resolve(process.argv[2] || path.join(__dirname, "../../build-web/site"));
const pictures = path.resolve(process.argv[3] || path.join(site, ".."));
// 16:9, so that the design frame fills the canvas and the canvas the viewport;
// small, since Firefox and WebKit draw with software GL here.
const WIDTH = 640;
const HEIGHT = 360;

// ---- Steps in the page (each a self-contained function run there) ----

function firstScreenShown() {
  return ["0 Startup", "1 Home"].includes(document.body.dataset.scene) && document.body.dataset.firstFrame === "shown";
}
const sceneOf = (page) => page.run(() => document.body.dataset.scene);
const frames = (page, count) => page.run((count) => new Promise((done) => {
  let n = 0;
  const step = () => (++n < count ? requestAnimationFrame(step) : done(n));
  requestAnimationFrame(step);
}), count);
const waitFor = (page, fn, timeout, label, ...args) => until(() => page.run(fn, ...args), timeout, label);

// World units of the 16 x 9 design frame to viewport pixels.
async function designFrame(page) {
  const box = await page.run(() => {
    const r = document.getElementById("canvas").getBoundingClientRect();
    return { x: r.x, y: r.y, width: r.width, height: r.height };
  });
  const width = Math.min(box.width, (box.height * 16) / 9);
  const frame = { x: box.x + (box.width - width) / 2, y: box.y + (box.height - (width * 9) / 16) / 2, width, height: (width * 9) / 16 };
  const at = (x, y) => ({ x: frame.x + (x / 16 + 0.5) * frame.width, y: frame.y + (0.5 - y / 9) * frame.height });
  at.frame = frame;
  at.box = box;
  return at;
}

// Clicks a point of the design frame until the game leaves the scene `from`.
async function clickToLeave(page, from, x, y) {
  const at = (await designFrame(page))(x, y);
  for (const end = Date.now() + 20000; (await sceneOf(page)) === from;) {
    assert.ok(Date.now() < end, `a click at (${x}, ${y}) leaves ${from}`);
    await page.click(at.x, at.y);
    await frames(page, 10);
  }
}

// The screen is still: no frame drawn over a few animation frames.
async function settle(page) {
  const drawn = () => page.run(() => window.adventure.framesDrawn || 0);
  let before = await drawn();
  for (const end = Date.now() + 15000; ;) {
    await frames(page, 12);
    const now = await drawn();
    if (now === before) return;
    assert.ok(Date.now() < end, "the screen comes to rest");
    before = now;
  }
}

// ---- Pictures ----

const decode = (png) => PNG.sync.read(png);
// A rectangle of a decoded picture, as bytes (for equality).
function crop(picture, { x, y, width, height }) {
  const [x0, y0] = [Math.round(x), Math.round(y)];
  const [w, h] = [Math.round(width), Math.round(height)];
  const out = Buffer.alloc(w * h * 4);
  for (let row = 0; row < h; ++row)
    picture.data.copy(out, row * w * 4, ((y0 + row) * picture.width + x0) * 4, ((y0 + row) * picture.width + x0 + w) * 4);
  return out;
}

// How far two pictures of the same size differ, as the eye sees it: each
// colour channel averaged over blocks of BLOCK x BLOCK pixels (the engines'
// filtering and blending differ by a shade at an edge, and their scalers by a
// pixel's phase), then the largest difference of a block, and the mean over
// all (0-255).
const BLOCK = 8;
function difference(a, b) {
  if (a.width !== b.width || a.height !== b.height) return { largest: 255, mean: 255, size: `${a.width}x${a.height} vs ${b.width}x${b.height}` };
  let largest = 0;
  let sum = 0;
  let count = 0;
  let where = null;
  for (let by = 0; by + BLOCK <= a.height; by += BLOCK)
    for (let bx = 0; bx + BLOCK <= a.width; bx += BLOCK)
      for (let c = 0; c < 3; ++c) {
        let sa = 0;
        let sb = 0;
        for (let y = by; y < by + BLOCK; ++y)
          for (let x = bx; x < bx + BLOCK; ++x) {
            const i = (y * a.width + x) * 4 + c;
            sa += a.data[i];
            sb += b.data[i];
          }
        const d = Math.abs(sa - sb) / (BLOCK * BLOCK);
        sum += d;
        ++count;
        if (d > largest) [largest, where] = [d, { x: bx, y: by }];
      }
  return { largest: Math.round(largest), mean: +(sum / count).toFixed(2), where };
}
// The same picture in another engine: no block off by more than LARGEST, and
// a mean of at most MEAN. The three engines' gardens differ by 1 at most; the
// garden moved by one pixel is off by 27 (mean 1.25), the flower not grown by
// more still.
const LARGEST = 16;
const MEAN = 0.5;

// ---- The steps in one engine ----

// The start files the worker keeps (scripts/web writes them into sw.js).
const startFiles = () => JSON.parse(/const FILES = (\[.*\]);/.exec(fs.readFileSync(path.join(site, "sw.js"), "utf8"))[1]);

async function playsInto(engine) {
  const server = await serve(site);
  const base = `http://127.0.0.1:${server.address().port}/`;
  const page = await engines[engine]({ width: WIDTH, height: HEIGHT });
  try {
    // The first visit: the first screen, and sound waiting for a gesture.
    await page.goto(base);
    await waitFor(page, firstScreenShown, 60000, `${engine}: the first screen`);
    const firstFrame = await page.run(() => performance.getEntriesByName("adventure: first frame shown")[0].startTime);
    const at = await designFrame(page);
    assert.deepStrictEqual([at.box.width, at.box.height], [WIDTH, HEIGHT], `${engine}: the canvas fills the viewport`);
    await waitFor(page, () => window.adventure.audioContexts.length > 0, 10000, `${engine}: an audio context`);
    const before = await page.run(() => ({
      states: window.adventure.audioContexts.map((c) => c.state),
      active: navigator.userActivation ? navigator.userActivation.hasBeenActive : false,
    }));
    assert.strictEqual(before.active, false, `${engine}: no gesture before the check`);
    assert.ok(before.states.every((s) => s === "suspended"), `${engine}: sound waits for the first click: ${before.states}`);

    // The pictures the page hands the browser itself (the game decodes its
    // own PNG and Ogg in the wasm): its icons, and the manifest's.
    const icons = await page.run(async () => {
      const links = [...document.querySelectorAll('link[rel~="icon"], link[rel="apple-touch-icon"]')].map((l) => l.href);
      const manifest = await (await fetch(document.querySelector('link[rel="manifest"]').href)).json();
      const hrefs = [...new Set([...links, ...manifest.icons.map((icon) => new URL(icon.src, location.href).href)])];
      return Promise.all(hrefs.map(async (href) => {
        const image = new Image();
        image.src = href;
        const name = href.replace(/^.*\//, "");
        return image.decode().then(() => `${name} ${image.naturalWidth}x${image.naturalHeight}`, (e) => `${name}: ${e}`);
      }));
    });
    assert.ok(icons.includes("apple-touch-icon.png 180x180") && icons.every((i) => / \d+x\d+$/.test(i)),
      `${engine}: the icons decode: ${icons}`);

    // A click skips the jingle (and starts the sound); Play starts level 1.
    await clickToLeave(page, "0 Startup", 0, 0);
    await waitFor(page, () => document.body.dataset.scene === "1 Home", 10000, `${engine}: the home screen`);
    await waitFor(page, () => window.adventure.audioContexts.every((c) => c.state === "running"), 5000,
      `${engine}: sound runs after the first click`);
    await clickToLeave(page, "1 Home", 0, -2.7);
    await waitFor(page, () => document.body.dataset.scene === "L1 Garden", 20000, `${engine}: level 1's garden`);

    // The garden's lamp makes the flower beside it grow.
    await settle(page);
    const flower = at(-1.5, -1.5);
    const area = { x: flower.x - at.frame.width / 16, y: flower.y - at.frame.height / 9, width: at.frame.width / 8, height: at.frame.height / 4.5 };
    const bud = decode(await page.screenshot());
    const lamp = at(-4.5, 1);
    await page.click(lamp.x, lamp.y);
    await settle(page);
    const garden = decode(await page.screenshot());
    assert.ok(!crop(garden, area).equals(crop(bud, area)), `${engine}: clicking the lamp made the flower grow`);
    fs.writeFileSync(path.join(pictures, `engines-${engine}-garden.png`), PNG.sync.write(garden));

    // The worker has taken the page over and keeps every start file.
    const files = startFiles();
    await waitFor(page, async (count) => {
      if (!navigator.serviceWorker.controller) return false;
      const names = await caches.keys();
      return names.length === 1 && (await (await caches.open(names[0])).keys()).length === count;
    }, 30000, `${engine}: the worker controls the page and keeps the ${files.length} start files`, files.length);
    const errors = await page.run(() => window.adventure.errors);

    // The second visit with the server cut: the worker serves the page and the game.
    server.offline = true;
    await page.goto(base);
    await waitFor(page, firstScreenShown, 30000, `${engine}: the first screen offline`);
    assert.ok(await page.run(() => !!navigator.serviceWorker.controller), `${engine}: the worker serves the page offline`);
    // Only the browser's own check for a newer worker goes out; nothing of the game.
    assert.deepStrictEqual(server.askedOffline.filter((url) => !url.startsWith("/sw.js")), [],
      `${engine}: nothing of the game went to the network`);
    errors.push(...(await page.run(() => window.adventure.errors)));
    assert.deepStrictEqual([...errors.map((e) => `game: ${e}`), ...page.console.map((e) => `console: ${e}`)], [],
      `${engine}: the page logged no errors`);
    console.log(`browser ${engine}: first frame ${Math.round(firstFrame)} ms, home, garden tap, offline: ok`);
    return garden;
  } finally {
    await page.close();
    server.close();
  }
}

test("the game in Chromium, Firefox and WebKit: first screen, sound at the first click, level 1, the same garden, offline", { timeout: 300000 }, async (t) => {
  assert.ok(fs.existsSync(path.join(site, "index.html")), `no site at ${site}: run scripts/web first`);
  const gardens = {};
  for (const engine of ["chromium", "firefox", "webkit"])
    await t.test(engine, async () => {
      gardens[engine] = await playsInto(engine);
    });
  assert.ok(gardens.chromium, "Chromium's garden to compare with");
  for (const engine of ["firefox", "webkit"]) {
    if (!gardens[engine]) continue;
    const d = difference(gardens.chromium, gardens[engine]);
    console.log(`browser ${engine}: the garden as in chromium (block difference: largest ${d.largest}, mean ${d.mean})`);
    assert.ok(d.largest <= LARGEST && d.mean <= MEAN, `${engine} draws the garden as chromium does: ${JSON.stringify(d)}`);
  }
});

// The browser build as an app, in Debian's chromium: on an emulated phone held
// sideways (the first screen, a long press that opens nothing, full screen at
// the first tap, the drawing buffer's cap, a tap that reaches the game) and
// upright (the game holds behind its picture of a phone to turn, in full
// screen too, and goes on when turned back); on a 4:3 tablet (nothing drawn
// over the strips around the fitted frame, level 1 plays); on an iPhone
// held sideways (no Fullscreen API, the canvas inside the safe area, sound at
// the first finger's tap, also after an interruption); and offline (a second visit starts with no
// network and level 1 plays, the level packs are there (a level 2 screen
// opens offline), content once fetched is there, a cut download is
// not kept, and a new build replaces the cached one); and in a frame of a
// hosting page of another site (which gets neither the worker nor full screen).
//
//   node app_test.js SITE_DIR
"use strict";

const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const http = require("node:http");
const os = require("node:os");
const path = require("node:path");
const { chromium, devices } = require("playwright-core");
const { PNG } = require("pngjs");
const { types, serve: serveSite } = require("./engines");

// ---- The way through the game's first screens: change it here only. ----

// The first screen is up: the start-up jingle (or the home screen, should the
// jingle have ended by itself meanwhile) has loaded and a frame was drawn.
const FIRST_SCENES = ["0 Startup", "1 Home"];
function firstScreenShown(scenes) {
  return scenes.includes(document.body.dataset.scene) && document.body.dataset.firstFrame === "shown";
}
async function waitForFirstScreen(target) {
  await target.waitForFunction(firstScreenShown, FIRST_SCENES, { timeout: 60000 });
}

const sceneOf = (page) => page.evaluate(() => document.body.dataset.scene);

// Taps a point of the design frame until the game leaves the scene `from`.
async function tapToLeave(page, from, x, y, tap) {
  for (const end = Date.now() + 20000; (await sceneOf(page)) === from;) {
    assert.ok(Date.now() < end, `a tap at (${x}, ${y}) leaves ${from}`);
    const at = (await designFrame(page))(x, y);
    if (tap === "touch") await page.touchscreen.tap(at.x, at.y);
    else await page.mouse.click(at.x, at.y);
    await frames(page, 10);
  }
}

// A tap works: it skips the jingle to the home screen, where Play (once the
// intro has brought it in) starts level 1. `tap` is "touch" or "mouse".
async function tapWorks(page, tap = "touch") {
  await tapToLeave(page, "0 Startup", 0, 0, tap);
  await page.waitForFunction(() => document.body.dataset.scene !== "0 Startup", null, { timeout: 10000 });
  await tapToLeave(page, "1 Home", 0, -2.7, tap);
  await page.waitForFunction(() => document.body.dataset.scene === "L1 Garden", null, { timeout: 20000 });
}

// Level 1 plays: from the first screen into level 1, where a tap on the
// garden's lamp makes the flower beside it grow.
async function levelOnePlays(page) {
  if ((await sceneOf(page)) !== "L1 Garden") await tapWorks(page);
  const at = await designFrame(page);
  const flower = at(-1.5, -1.5);
  const unit = at.frame.width / 16;
  const flowerArea = () => page.screenshot({ clip: { x: flower.x - unit, y: flower.y - unit, width: 2 * unit, height: 2 * unit } });
  let bud = await flowerArea();
  for (let tries = 0; tries < 40; ++tries) {  // the screen settles first
    await frames(page, 5);
    const now = await flowerArea();
    if (now.equals(bud)) break;
    bud = now;
  }
  const lamp = at(-4.5, 1);
  await page.touchscreen.tap(lamp.x, lamp.y);
  await frames(page, 10);
  assert.notDeepStrictEqual(await flowerArea(), bud, "a tap on the lamp made the flower grow");
}

// ---- Helpers ----

const site = path.resolve(process.argv[2] || path.join(__dirname, "../../build-web/site"));
const chromiumPath = process.env.CHROMIUM || "/usr/bin/chromium";

// The 16 x 9 design frame in the canvas: world units to page pixels.
async function designFrame(page) {
  const box = await page.locator("#canvas").boundingBox();
  const width = Math.min(box.width, (box.height * 16) / 9);
  const frame = { x: box.x + (box.width - width) / 2, y: box.y + (box.height - (width * 9) / 16) / 2, width, height: (width * 9) / 16 };
  const at = (x, y) => ({ x: frame.x + (x / 16 + 0.5) * frame.width, y: frame.y + (0.5 - y / 9) * frame.height });
  at.frame = frame;
  return at;
}

function frames(page, count) {
  return page.evaluate((count) => new Promise((done) => {
    let n = 0;
    const step = () => (++n < count ? requestAnimationFrame(step) : done(n));
    requestAnimationFrame(step);
  }), count);
}

// Serves one site folder at a time (`server.root` switches builds); while
// `server.offline` it answers nothing, and counts what it was asked. One more
// file, levels/extra.data, stands for a level's pack fetched on demand;
// `server.cutNext` cuts its next download halfway.
const extra = Buffer.alloc(200000, 7);
async function serve(root) {
  const server = await serveSite(root, (url, req, res, site) => {
    if (url.pathname !== "/levels/extra.data") return false;
    res.writeHead(200, { "Content-Type": types[".data"], "Content-Length": extra.length });
    if (site.cutNext) {
      site.cutNext = false;
      res.write(extra.subarray(0, extra.length / 2), () => setTimeout(() => req.socket.destroy(), 50));
    } else res.end(extra);
    return true;
  });
  server.cutNext = false;
  return server;
}

function launch() {
  return chromium.launch({
    executablePath: chromiumPath,
    // Software WebGL: CI machines have no GPU.
    args: ["--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist"],
  });
}

// Errors the page reports: console errors, page errors, the game's error lines.
function watch(page, problems, expected = () => false) {
  page.on("console", (m) => {
    if (m.type() === "error" && !expected(m.text())) problems.push(`console: ${m.text()}`);
  });
  page.on("pageerror", (e) => problems.push(`page: ${e.message}`));
}
async function gameErrors(page) {
  return (await page.evaluate(() => window.adventure.errors)).map((e) => `game: ${e}`);
}

// An emulated phone: a touch screen at three device pixels per CSS pixel.
const phone = (width, height) => ({
  userAgent: devices["Pixel 7"].userAgent, viewport: { width, height }, deviceScaleFactor: 3,
  isMobile: true, hasTouch: true,
});

const canvasSize = (page) => page.evaluate(() => {
  const c = document.getElementById("canvas");
  const r = c.getBoundingClientRect();
  return { width: c.width, height: c.height, cssWidth: r.width, cssHeight: r.height };
});

// The canvas as the page shows it, one pixel a CSS pixel, decoded by the
// page's own 2D canvas and kept there (window.testPicture) for the looks below.
async function takePicture(page) {
  const png = await page.locator("#canvas").screenshot({ scale: "css" });
  return page.evaluate(async (base64) => {
    // From the bytes, not a fetch of a data: address, which the page's policy refuses.
    const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], { type: "image/png" }));
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = canvas.getContext("2d");
    context.drawImage(bitmap, 0, 0);
    window.testPicture = { width: bitmap.width, height: bitmap.height, data: context.getImageData(0, 0, bitmap.width, bitmap.height).data };
    return { width: bitmap.width, height: bitmap.height };
  }, png.toString("base64"));
}

// The game's held picture fills the canvas: its navy backdrop at the corners
// and at the middle of the top, and the picture's light shapes (white and
// yellow) in the square at the centre where it is drawn.
const NAVY = [29, 43, 83];  // content/build.json's upright backdrop, 0.114 0.169 0.325
async function heldPictureShows(page) {
  await takePicture(page);
  const seen = await page.evaluate(() => {
    const { width, height, data } = window.testPicture;
    const at = (x, y) => Array.from(data.subarray(4 * (y * width + x), 4 * (y * width + x) + 3));
    const backdrop = [[2, 2], [width - 3, 2], [2, height - 3], [width - 3, height - 3], [width >> 1, Math.round(height * 0.08)]]
      .map(([x, y]) => at(x, y));
    const side = Math.round(Math.min(width, height) * 0.7);
    let light = 0;
    for (let y = (height - side) >> 1; y < (height + side) >> 1; ++y)
      for (let x = (width - side) >> 1; x < (width + side) >> 1; ++x) {
        const [r, g] = at(x, y);
        if (r > 200 && g > 180) ++light;
      }
    return { width, height, backdrop, light: light / (side * side) };
  });
  const navy = seen.backdrop.every((c) => c.every((v, i) => Math.abs(v - NAVY[i]) <= 6));
  assert.ok(navy && seen.light > 0.05, `the held picture on its navy backdrop: ${JSON.stringify(seen)}`);
}

// The 16 x 9 frame fits the canvas and nothing is drawn beyond it: the strips
// around it (above and below on a screen narrower than 16:9, left and right on
// a wider one) are pure black on every row and column; the frame's edge rows or
// columns themselves may blend.
async function nothingOverTheStrips(page) {
  await takePicture(page);
  const seen = await page.evaluate(() => {
    const { width, height, data } = window.testPicture;
    const frameWidth = Math.min(width, (height * 16) / 9);
    const frameHeight = (frameWidth * 9) / 16;
    const across = (width - frameWidth) / 2;
    const down = (height - frameHeight) / 2;
    const inStrip = (x, y) => y < Math.floor(down) - 1 || y >= Math.ceil(height - down) + 1 ||
      x < Math.floor(across) - 1 || x >= Math.ceil(width - across) + 1;
    let checked = 0;
    let drawn = 0;
    let first = null;
    for (let y = 0; y < height; ++y)
      for (let x = 0; x < width; ++x) {
        if (!inStrip(x, y)) continue;
        ++checked;
        const i = 4 * (y * width + x);
        if (data[i] || data[i + 1] || data[i + 2]) {
          if (!first) first = { x, y, colour: [data[i], data[i + 1], data[i + 2]] };
          ++drawn;
        }
      }
    return { width, height, strip: Math.max(across, down), checked, drawn, first };
  });
  assert.ok(seen.strip >= 8 && seen.checked > 0, `strips around the fitted frame: ${JSON.stringify(seen)}`);
  assert.strictEqual(seen.drawn, 0, `nothing is drawn over the strips: ${JSON.stringify(seen)}`);
}

const gameFrame = (page) => page.evaluate(() => window.adventure.frames);
const holdLine = (w, h) => `[info] The display is taller than wide (${w} x ${h}): the game holds until it is turned`;
const wideLine = (w, h) => `[info] The display is wide again (${w} x ${h}): the game goes on`;
// The game has seen the canvas's size and said so: `kind` is "taller than
// wide" or "wide again".
async function waitForLine(page, kind) {
  await page.waitForFunction((kind) => {
    const c = document.getElementById("canvas");
    return window.adventure.lines.some((l) => l.includes(kind) && l.includes(`(${c.width} x ${c.height})`));
  }, kind, { timeout: 10000 });
}
async function saidOnce(page, line) {
  await page.waitForFunction((text) => window.adventure.lines.includes(text), line, { timeout: 10000 })
    .catch(() => {});
  const lines = await page.evaluate(() => window.adventure.lines);
  assert.strictEqual(lines.filter((l) => l === line).length, 1, `the game said once: ${line}\n${lines.slice(-10).join("\n")}`);
}
// Held upright: no game frame passes (no time, no scene comes or goes).
async function holds(page, scene) {
  const at = await gameFrame(page);
  await frames(page, 10);
  assert.strictEqual(await gameFrame(page), at, "no game frame passes while held upright");
  assert.strictEqual(await sceneOf(page), scene, "the scene stays while held upright");
}

test("the shapes of a screen: a phone sideways and upright (the game holds) and turned back, a 4:3 tablet, an iPhone's safe area", { timeout: 180000 }, async () => {
  assert.ok(fs.existsSync(path.join(site, "index.html")), `no site at ${site}: run scripts/web first`);
  const server = await serve(site);
  const base = `http://127.0.0.1:${server.address().port}/`;
  const browser = await launch();
  const problems = [];
  try {
    // Held sideways.
    const context = await browser.newContext(phone(844, 390));
    const page = await context.newPage();
    watch(page, problems);
    await page.goto(base);
    await waitForFirstScreen(page);
    assert.ok(!(await page.evaluate(() => window.adventure.lines.some((l) => l.includes("taller than wide")))),
      "a phone held sideways does not hold the game");

    // Three device pixels per CSS pixel are drawn at two.
    let size = await canvasSize(page);
    assert.deepStrictEqual([size.width, size.height], [Math.round(size.cssWidth * 2), Math.round(size.cssHeight * 2)],
      `the drawing buffer at two pixels per CSS pixel: ${JSON.stringify(size)}`);

    // A long press on the game: no context menu, no selection, no callout.
    await page.evaluate(() => {
      window.menus = [];
      window.addEventListener("contextmenu", (e) => window.menus.push(e.defaultPrevented));
    });
    const cdp = await context.newCDPSession(page);
    const centre = (await designFrame(page))(0, 3);
    await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x: centre.x, y: centre.y }] });
    await page.waitForTimeout(800);
    await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
    await frames(page, 5);
    const menus = await page.evaluate(() => window.menus);
    assert.ok(menus.every((prevented) => prevented), `every context menu of the long press was kept: ${menus}`);
    assert.strictEqual(await page.evaluate(() => String(getSelection())), "", "the long press selected nothing");
    assert.strictEqual(await page.evaluate(() => document.getElementById("canvas").dispatchEvent(
      new MouseEvent("contextmenu", { bubbles: true, cancelable: true }))), false, "the page keeps the context menu");
    assert.strictEqual(await page.evaluate(() => getComputedStyle(document.body).userSelect), "none");

    // That first touch asked for full screen, which this browser allows.
    await page.waitForFunction(() => document.fullscreenElement && document.fullscreenElement.id === "stage", null, { timeout: 5000 });
    await waitForFirstScreen(page);
    await frames(page, 5);
    await tapWorks(page);
    console.log("shape phone sideways: first screen, long press, full screen, taps: ok");

    // Turned upright in the garden: the game holds behind its picture, and
    // turned back it goes on.
    await page.setViewportSize({ width: 390, height: 844 });
    await waitForLine(page, "taller than wide");
    size = await canvasSize(page);
    assert.ok(size.height > size.width, `the canvas is upright too: ${JSON.stringify(size)}`);
    await saidOnce(page, holdLine(size.width, size.height));
    await heldPictureShows(page);
    await holds(page, "L1 Garden");

    // A big screen: no more than about 1920 x 1080 pixels are drawn.
    await page.setViewportSize({ width: 1366, height: 1024 });
    // The game follows the new size within a frame or two: wait until it has.
    await page.waitForFunction(() => {
      const canvas = document.getElementById("canvas");
      const box = canvas.getBoundingClientRect();
      return box.width > 1000 && Math.abs(canvas.width / canvas.height - box.width / box.height) < 0.01;
    });
    size = await canvasSize(page);
    assert.ok(size.width * size.height <= 1920 * 1080 + size.width + size.height + 1 && size.width * size.height > 1900 * 1070,
      `the drawing buffer capped at about 1920 x 1080 pixels: ${JSON.stringify(size)}`);
    assert.ok(Math.abs(size.width / size.height - size.cssWidth / size.cssHeight) < 0.01, "in the canvas's proportions");
    await saidOnce(page, wideLine(size.width, size.height));
    const resumed = await gameFrame(page);
    await frames(page, 10);
    assert.ok((await gameFrame(page)) > resumed, "the game goes on, turned back");

    // Upright from the start: the first screen is the held picture (the
    // jingle's scene waits to load), also in full screen after the first tap,
    // which the game does not take; turned sideways the jingle comes, and a
    // tap skips it.
    const upright = await browser.newContext(phone(390, 844));
    const page2 = await upright.newPage();
    watch(page2, problems);
    await page2.goto(base);
    await page2.waitForFunction(() => document.body.dataset.firstFrame === "shown", null, { timeout: 60000 });
    assert.strictEqual(await sceneOf(page2), undefined, "held from the first frame, no scene loads");
    const first = await canvasSize(page2);
    assert.ok(first.height > first.width, `the canvas is upright: ${JSON.stringify(first)}`);
    await saidOnce(page2, holdLine(first.width, first.height));
    await heldPictureShows(page2);
    await page2.screenshot({ path: path.join(site, "..", "app-test-upright.png") });
    await holds(page2, undefined);
    const middle = (await designFrame(page2))(0, 0);
    await page2.touchscreen.tap(middle.x, middle.y);
    await page2.waitForFunction(() => document.fullscreenElement && document.fullscreenElement.id === "stage", null, { timeout: 5000 });
    size = await canvasSize(page2);
    assert.ok(size.height > size.width, `the canvas is upright in full screen: ${JSON.stringify(size)}`);
    await heldPictureShows(page2);
    await page2.touchscreen.tap(middle.x, middle.y);
    await holds(page2, undefined);
    await saidOnce(page2, holdLine(first.width, first.height));
    await page2.setViewportSize({ width: 844, height: 390 });
    await waitForLine(page2, "wide again");
    size = await canvasSize(page2);
    await saidOnce(page2, wideLine(size.width, size.height));
    assert.ok(await page2.evaluate(() => document.fullscreenElement && document.fullscreenElement.id === "stage"), "still in full screen");
    const goesOn = await gameFrame(page2);
    await frames(page2, 10);
    assert.ok((await gameFrame(page2)) > goesOn, "the game goes on, turned sideways");
    await waitForFirstScreen(page2);
    await tapToLeave(page2, "0 Startup", 0, 0, "touch");
    console.log("shape phone upright: held picture, full screen, turned back: ok");
    problems.push(...(await gameErrors(page)), ...(await gameErrors(page2)));
    await context.close();
    await upright.close();

    // A 4:3 tablet: the frame fits with strips above and below, nothing of the
    // game (its dashboard included) is drawn over them, and level 1 plays.
    const tablet = await browser.newContext({ viewport: { width: 1024, height: 768 }, hasTouch: true });
    const page3 = await tablet.newPage();
    watch(page3, problems);
    await page3.goto(base);
    await waitForFirstScreen(page3);
    await tapWorks(page3);
    await frames(page3, 30);
    await nothingOverTheStrips(page3);
    await levelOnePlays(page3);
    await nothingOverTheStrips(page3);
    console.log("shape tablet 4:3: frame fits, garden tap: ok");
    problems.push(...(await gameErrors(page3)));
    await tablet.close();

    // An iPhone held sideways, as Safari has it: no Fullscreen API, the notch
    // on one side and the home bar below (the safe-area insets). The canvas
    // fills the safe area, black beneath the notch and the bar; the first
    // finger's tap starts the sound; the game plays.
    const iphone = await browser.newContext({ ...phone(844, 390), userAgent: devices["iPhone 13"].userAgent });
    await iphone.addInitScript(() => {
      for (const name of ["requestFullscreen", "webkitRequestFullscreen"]) delete Element.prototype[name];
      for (const name of ["fullscreenEnabled", "webkitFullscreenEnabled", "fullscreenElement", "webkitFullscreenElement",
        "exitFullscreen", "webkitExitFullscreen"]) delete Document.prototype[name];
    });
    const page4 = await iphone.newPage();
    watch(page4, problems);
    const cdp4 = await iphone.newCDPSession(page4);
    const insets = { top: 0, right: 47, bottom: 21, left: 47 };
    await cdp4.send("Emulation.setSafeAreaInsetsOverride", { insets });
    await page4.goto(base);
    // Playwright's evaluations are user gestures (a context made after one
    // runs at once): until the first tap, plain DevTools-protocol looks.
    const look = async (expression) => (await cdp4.send("Runtime.evaluate", { expression, returnByValue: true })).result.value;
    for (const end = Date.now() + 60000; !(await look("window.adventure.audioContexts.length > 0"));) {
      assert.ok(Date.now() < end, "the first screen and its audio context, on the iPhone");
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
    assert.strictEqual(await look("typeof document.documentElement.requestFullscreen + typeof document.fullscreenEnabled"),
      "undefinedundefined", "no Fullscreen API");
    assert.deepStrictEqual(await look("window.adventure.audioContexts.map((c) => c.state)"), ["suspended"], "sound waits for a tap");
    const first4 = (await designFrame(page4))(0, 0);
    await page4.touchscreen.tap(first4.x, first4.y);
    await page4.waitForFunction(() => window.adventure.audioContexts.every((c) => c.state === "running"), null, { timeout: 5000 });
    const safe = await page4.locator("#canvas").boundingBox();
    assert.deepStrictEqual(safe, { x: insets.left, y: insets.top, width: 844 - insets.left - insets.right, height: 390 - insets.top - insets.bottom },
      "the canvas fills the safe area");
    size = await canvasSize(page4);
    assert.deepStrictEqual([size.width, size.height], [2 * safe.width, 2 * safe.height], "the drawing buffer follows the canvas");
    const head = await page4.evaluate(() => Object.fromEntries([...document.querySelectorAll("meta[name]")].map((m) => [m.name, m.content])));
    assert.match(head.viewport, /(^|, )viewport-fit=cover(,|$)/, "the page reaches under the notch, and the stage keeps out of it");
    assert.strictEqual(head["apple-mobile-web-app-capable"], "yes");
    assert.strictEqual(head["apple-mobile-web-app-title"], "Adventure");
    await levelOnePlays(page4);
    assert.strictEqual(await page4.evaluate(() => document.fullscreenElement), undefined, "nothing asked for full screen");
    const shot = PNG.sync.read(await page4.screenshot({ scale: "css" }));
    let lit = 0;
    for (let y = 0; y < shot.height; ++y)
      for (let x = 0; x < shot.width; ++x) {
        const under = x < insets.left || x >= shot.width - insets.right || y >= shot.height - insets.bottom;
        const i = 4 * (y * shot.width + x);
        if (under && (shot.data[i] || shot.data[i + 1] || shot.data[i + 2])) ++lit;
      }
    assert.strictEqual(lit, 0, "nothing is drawn beneath the notch and the home bar");

    // Interrupted (Safari's state after a call, say): the next tap resumes the sound.
    await page4.evaluate(() => {
      const context = window.adventure.audioContexts[0];
      const resume = context.resume.bind(context);
      window.resumedAfterInterruption = 0;
      Object.defineProperty(context, "state", { configurable: true, get: () => "interrupted" });
      context.resume = () => {
        ++window.resumedAfterInterruption;
        delete context.state;
        return resume();
      };
    });
    await page4.touchscreen.tap(first4.x, first4.y);
    assert.strictEqual(await page4.evaluate(() => window.resumedAfterInterruption), 1, "a tap resumes an interrupted context");
    console.log("shape iPhone sideways: no Fullscreen API, the safe area, sound at the first tap, garden tap: ok");
    problems.push(...(await gameErrors(page4)));
  } finally {
    await browser.close();
    server.close();
  }
  assert.deepStrictEqual(problems, [], "the page logged no errors");
});

test("offline: the second visit starts with no network, level 1 plays, a new build replaces the old", { timeout: 120000 }, async () => {
  // Two builds: this one, and one after it with a changed page and worker version.
  const temp = fs.mkdtempSync(path.join(os.tmpdir(), "adventure-app-test-"));
  const first = path.join(temp, "first");
  const next = path.join(temp, "next");
  fs.cpSync(site, first, { recursive: true });
  fs.cpSync(site, next, { recursive: true });
  const worker = fs.readFileSync(path.join(first, "sw.js"), "utf8");
  const version = /const VERSION = "([^"]+)"/.exec(worker)[1];
  // The nine files of the start, and the level packs.
  const startFiles = JSON.parse(/const FILES = (\[.*\]);/.exec(worker)[1]);
  assert.ok(startFiles.length >= 11 && startFiles.filter((f) => f.endsWith(".pack")).length >= 2,
    `the start files list the level packs: ${startFiles}`);
  fs.writeFileSync(path.join(next, "sw.js"), worker.replace(`"${version}"`, `"${version}-next"`));
  fs.appendFileSync(path.join(next, "page.js"), '\nwindow.adventure.build = "next";\n');

  const server = await serve(first);
  const base = `http://127.0.0.1:${server.address().port}/`;
  const browser = await launch();
  const problems = [];
  try {
    const context = await browser.newContext({ viewport: { width: 960, height: 540 }, hasTouch: true });
    const page = await context.newPage();
    // The cut download is meant to fail.
    watch(page, problems, (text) => text.includes("extra.data") || text.includes("ERR_CONTENT_LENGTH_MISMATCH"));
    const cacheNames = () => page.evaluate(() => caches.keys());
    const keptPack = () => page.evaluate(async () => {
      for (const name of await caches.keys()) {
        const r = await (await caches.open(name)).match("levels/extra.data");
        if (r) return (await r.arrayBuffer()).byteLength;
      }
      return 0;
    });
    const fetchPack = () => page.evaluate(() => fetch("levels/extra.data").then((r) => r.arrayBuffer())
      .then((b) => b.byteLength, (e) => `failed: ${e}`));

    const shownAt = () => page.evaluate(() => performance.getEntriesByName("adventure: first frame shown")[0].startTime);
    // The first visit installs the worker, which takes the page over.
    await page.goto(base);
    await waitForFirstScreen(page);
    const online = await shownAt();
    await page.waitForFunction(async () => (await navigator.serviceWorker.ready) && navigator.serviceWorker.controller, null, { timeout: 30000 });
    assert.deepStrictEqual(await cacheNames(), [`adventure-/${version}`]);
    assert.strictEqual(await page.evaluate(async () => (await (await caches.open((await caches.keys())[0])).keys()).length),
      startFiles.length, "the start's files and the level packs are all kept");

    // A level's pack fetched on demand: a cut download is not kept, a whole one is.
    server.cutNext = true;
    assert.match(String(await fetchPack()), /^failed/, "the cut download failed");
    await page.waitForTimeout(200);
    assert.strictEqual(await keptPack(), 0, "a cut download is not kept");
    assert.strictEqual(await fetchPack(), extra.length);
    await page.waitForFunction(async () => {
      const cache = await caches.open((await caches.keys())[0]);
      return !!(await cache.match("levels/extra.data"));
    });
    assert.strictEqual(await keptPack(), extra.length, "the whole pack is kept");

    // No network: the page, the game and its content come from the cache.
    await context.setOffline(true);
    server.offline = true;
    await page.reload();
    await waitForFirstScreen(page);
    // Printed, not judged: the second start comes from the cache.
    console.log(`first frame shown, ms since navigation: first visit ${online.toFixed(1)}, offline from the cache ${(await shownAt()).toFixed(1)}`);
    await levelOnePlays(page);
    assert.strictEqual(await fetchPack(), extra.length, "a pack fetched once is there offline");
    // Every level's pack too: the page fetches them after the first frame, and
    // a level 2 screen opens offline.
    await page.waitForFunction(() => window.adventure.packs.names.every((n) => (window.adventure.packs.state[n] || {}).state === 1),
      null, { timeout: 20000 });
    problems.push(...(await gameErrors(page)));
    await page.goto(base + "?scene=" + encodeURIComponent("L2 Workshop"));
    await page.waitForFunction(() => document.body.dataset.scene === "L2 Workshop" && document.body.dataset.firstFrame === "shown",
      null, { timeout: 30000 });
    await page.goto(base);
    await waitForFirstScreen(page);
    // Only the browser's own checks for a newer worker script pass the page's
    // offline emulation (they are made outside the page); nothing of the game does.
    assert.deepStrictEqual(server.askedOffline.filter((url) => !url.startsWith("/sw.js")), [],
      "nothing of the game went to the network");
    problems.push(...(await gameErrors(page)));

    // Back online with a new build: a reload finds the new worker, which
    // takes over and deletes the old build's cache; the next visit is the new build.
    await context.setOffline(false);
    server.offline = false;
    server.root = next;
    await page.reload();
    const until = Date.now() + 30000;
    for (;;) {
      const names = await cacheNames().catch(() => []);  // the page may load itself again meanwhile
      if (names.length === 1 && names[0] === `adventure-/${version}-next`) break;
      assert.ok(Date.now() < until, `the new build's cache replaces the old one: ${names}`);
      await page.waitForTimeout(100);
    }
    await page.reload();
    await waitForFirstScreen(page);
    assert.strictEqual(await page.evaluate(() => window.adventure.build), "next", "the page is the new build's");
    assert.ok((await page.evaluate(() => navigator.serviceWorker.controller.scriptURL)).endsWith("/sw.js"));
    problems.push(...(await gameErrors(page)));
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(temp, { recursive: true, force: true });
  }
  assert.deepStrictEqual(problems, [], "the page logged no errors");
});

test("in a frame of another site's page: the game starts, with no worker and no full screen forced", { timeout: 60000 }, async () => {
  const server = await serve(site);
  const game = `http://127.0.0.1:${server.address().port}/`;
  // The hosting page: another origin (another port) with the game in a frame that may go full screen.
  const host = http.createServer((req, res) => {
    res.writeHead(200, { "Content-Type": "text/html" }).end(
      `<!doctype html><body style="margin:0"><iframe src="${game}" allow="fullscreen" style="border:0;width:800px;height:450px"></iframe>`);
  });
  await new Promise((resolve) => host.listen(0, "127.0.0.1", resolve));
  const browser = await launch();
  const problems = [];
  try {
    const context = await browser.newContext({ ...phone(844, 390) });
    const page = await context.newPage();
    watch(page, problems);
    await page.goto(`http://127.0.0.1:${host.address().port}/`);
    const frame = page.frames().find((f) => f !== page.mainFrame());
    await waitForFirstScreen(frame);
    await page.touchscreen.tap(400, 225);
    await frames(page, 10);
    assert.strictEqual(await frame.evaluate(() => document.fullscreenEnabled), true, "the frame may go full screen");
    assert.strictEqual(await frame.evaluate(() => !!document.fullscreenElement), false, "but the game does not ask");
    assert.strictEqual(await page.evaluate(() => !!document.fullscreenElement), false);
    assert.strictEqual(await frame.evaluate(async () => !!(await navigator.serviceWorker.getRegistration())), false,
      "no worker in another site's frame");
    assert.strictEqual(await frame.evaluate(() => typeof window.KibooBridge), "object", "the bridge is there");
    problems.push(...(await frame.evaluate(() => window.adventure.errors)).map((e) => `game: ${e}`));
  } finally {
    await browser.close();
    server.close();
    host.close();
  }
  assert.deepStrictEqual(problems, [], "the page logged no errors");
});

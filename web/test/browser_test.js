// The browser build in Debian's chromium: serves the built site from
// localhost, waits for the first screen (the start-up jingle), checks that
// sound waits for a gesture (looking without making one), clicks through the
// jingle and the home screen's Play into level 1, taps a target (the garden's lamp),
// survives a lost WebGL context, keeps its picture on a still screen without
// drawing it again, checks that the level packs were fetched after the first
// frame, checks that the page logged no errors and broke no rule of its
// Content-Security-Policy (and that the policy is in force), and takes a
// screenshot; then opens the page on a level 2 screen (?scene=NAME), which
// loads from its pack, also when the pack's first fetch fails.
//
//   node browser_test.js SITE_DIR [SCREENSHOT.png]
"use strict";

const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const { chromium } = require("playwright-core");
const { serve } = require("./engines");

const site = path.resolve(process.argv[2] || path.join(__dirname, "../../build-web/site"));
const screenshot = path.resolve(process.argv[3] || path.join(site, "..", "browser-test.png"));
const chromiumPath = process.env.CHROMIUM || "/usr/bin/chromium";

// Every breach of the page's Content-Security-Policy, as the page is told of
// it, in window.cspViolations (installed before any script of the page runs).
async function watchPolicy(context) {
  await context.addInitScript(() => {
    window.cspViolations = [];
    document.addEventListener("securitypolicyviolation", (e) => {
      window.cspViolations.push(`${e.effectiveDirective} refused ${e.blockedURI || "(inline)"} at ${e.sourceFile || "?"}:${e.lineNumber}`);
    });
  });
}
const policyViolations = async (page, what) =>
  (await page.evaluate(() => window.cspViolations)).map((v) => `content security policy, ${what}: ${v}`);

// The largest difference of one colour channel between two PNG pictures of
// the same size, measured by the page's own 2D canvas.
function largestDifference(page, a, b) {
  return page.evaluate(async ([a, b]) => {
    const pixels = async (base64) => {
      // From the bytes, not a fetch of a data: address, which the page's policy refuses.
      const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      const bitmap = await createImageBitmap(new Blob([bytes], { type: "image/png" }));
      const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
      const context = canvas.getContext("2d");
      context.drawImage(bitmap, 0, 0);
      return context.getImageData(0, 0, bitmap.width, bitmap.height).data;
    };
    const [pa, pb] = [await pixels(a), await pixels(b)];
    if (pa.length !== pb.length) return 255;
    let largest = 0;
    for (let i = 0; i < pa.length; ++i) largest = Math.max(largest, Math.abs(pa[i] - pb[i]));
    return largest;
  }, [a.toString("base64"), b.toString("base64")]);
}

test("the web build shows its first screen, takes a tap and logs no errors", { timeout: 120000 }, async () => {
  assert.ok(fs.existsSync(path.join(site, "index.html")), `no site at ${site}: run scripts/web first`);
  const server = await serve(site);
  const base = `http://127.0.0.1:${server.address().port}/`;
  const browser = await chromium.launch({
    executablePath: chromiumPath,
    // Software WebGL: CI machines have no GPU.
    args: ["--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist"],
  });
  const problems = [];
  try {
    const context = await browser.newContext({ viewport: { width: 1000, height: 700 }, hasTouch: true });
    await watchPolicy(context);
    const page = await context.newPage();
    let probes = 0;  // the test's own inline scripts, which the browser refuses aloud
    page.on("console", (m) => {
      if (m.type() !== "error") return;
      if (probes > 0 && /inline script/i.test(m.text()) && m.text().includes("Content Security Policy")) --probes;
      else problems.push(`console: ${m.text()}`);
    });
    page.on("pageerror", (e) => problems.push(`page: ${e.message}`));
    page.on("requestfailed", (r) => problems.push(`request failed: ${r.url()}`));
    page.on("response", (r) => {
      if (r.status() >= 400) problems.push(`HTTP ${r.status()}: ${r.url()}`);
    });

    // Playwright runs every evaluation (page.evaluate, waitForFunction, locators)
    // as a user gesture, and a page that had one may start sound at once. Until
    // the game's audio context exists the test looks only through plain script
    // evaluations of the DevTools protocol, which are no gesture.
    const cdp = await context.newCDPSession(page);
    const look = async (expression) => {
      const { result, exceptionDetails } = await cdp.send("Runtime.evaluate", { expression, returnByValue: true });
      if (exceptionDetails) throw new Error(`${expression}: ${exceptionDetails.text}`);
      return result.value;
    };
    const waitToSee = async (expression, timeout) => {
      for (const end = Date.now() + timeout; !(await look(expression).catch(() => false));) {
        if (Date.now() > end) throw new Error(`timed out waiting for ${expression}`);
        await new Promise((resolve) => setTimeout(resolve, 10));
      }
    };

    // A browser just launched starts its GPU side for a while (here some
    // 600 ms, software GL included), and a WebGL context asked for meanwhile
    // waits for it: the page's start is timed in a browser that is up, as
    // players' browsers are, by asking for a context on a page of its own first.
    const probe = await context.newPage();
    const gpuReady = await probe.evaluate(() => {
      const t = performance.now();
      document.createElement("canvas").getContext("webgl");
      return performance.now() - t;
    });
    await probe.close();
    console.log(`the browser's GPU side was ready after a wait of ${gpuReady.toFixed(1)} ms (the first context in a new browser)`);

    await page.goto(base);
    // The first screen: the start-up jingle has loaded and a frame was drawn
    // (or the home screen, should the jingle have ended by itself meanwhile).
    await waitToSee('["0 Startup", "1 Home"].includes(document.body.dataset.scene) && document.body.dataset.firstFrame === "shown"', 60000);
    // The game makes its audio context once the first frame is up; as in
    // browsers people use, sound waits for a gesture (and there was none yet).
    await waitToSee("window.adventure.audioContexts.length > 0", 10000);
    const before = await look("window.adventure.audioContexts.map((c) => c.state)");
    assert.strictEqual(await look("navigator.userActivation.hasBeenActive"), false, "no gesture before the check");
    assert.ok(before.every((s) => s === "suspended"), `sound waits for the first tap: ${before}`);
    assert.strictEqual(await page.locator("#loading").isHidden(), true, "the loading bar is gone");

    // The stages of the start, from the page's and the game's marks (milliseconds
    // since navigation): printed, not judged; CI's log keeps them.
    const marks = await page.evaluate(() => performance.getEntriesByType("mark")
      .filter((m) => m.name.startsWith("adventure: "))
      .map((m) => ({ name: m.name.slice("adventure: ".length), at: m.startTime })));
    const at = Object.fromEntries(marks.map((m) => [m.name, m.at]));
    console.log("start of the page, ms since navigation: " + marks.map((m) => `${m.name} ${m.at.toFixed(1)}`).join(", "));
    const stage = (from, to) => (at[from] !== undefined && at[to] !== undefined ? (at[to] - at[from]).toFixed(1) : "-");
    console.log(`start stages, ms: to first frame ${(at["first frame shown"] || 0).toFixed(1)}; ` +
      `download and compile ${stage("page", "runtime ready")}, types ${stage("main", "types")}, content ${stage("types", "content")}, ` +
      `first screen loaded and its pictures decoded ${stage("content", "world and scene")}, ` +
      `webgl context ${stage("world and scene", "webgl context")}, renderer ${stage("webgl context", "renderer")}, ` +
      `the rest ${stage("renderer", "started")}, the first frame drawn ${stage("started", "first frame")}; ` +
      `wasm main to first frame ${stage("main", "first frame")}`);

    // The level packs come after the first frame, in the background.
    await page.waitForFunction(() => {
      const packs = window.adventure.packs;
      return packs.names.every((n) => packs.state[n] && packs.state[n].state === 1);
    }, null, { timeout: 30000 });
    const packs = await page.evaluate(() => ({
      names: window.adventure.packs.names,
      firstFrame: performance.getEntriesByName("adventure: first frame")[0].startTime,
      fetched: performance.getEntriesByType("resource").filter((e) => /\.pack$/.test(e.name))
        .map((e) => ({ name: e.name.replace(/^.*\//, ""), start: e.startTime, end: e.responseEnd, bytes: e.transferSize })),
    }));
    console.log(`level packs, ms since navigation (first frame ${packs.firstFrame.toFixed(1)}): ` +
      packs.fetched.map((f) => `${f.name} ${f.start.toFixed(1)}-${f.end.toFixed(1)}`).join(", "));
    assert.ok(packs.names.length >= 2, `a pack for each level after the first: ${packs.names}`);
    assert.strictEqual(packs.fetched.length, packs.names.length, "each pack fetched once");
    for (const f of packs.fetched) assert.ok(f.start >= packs.firstFrame, `${f.name} was fetched after the first frame`);

    // The canvas fills the 10:7 page; the game fits the 16:9 design frame into
    // it, as wide as the page, and its safe frame's strips cover above and below.
    const box = await page.locator("#canvas").boundingBox();
    const viewport = page.viewportSize();
    assert.ok(Math.abs(box.width - viewport.width) < 1 && Math.abs(box.height - viewport.height) < 1,
      `canvas is ${box.width} x ${box.height} on a page of ${viewport.width} x ${viewport.height}`);
    const frameWidth = Math.min(box.width, (box.height * 16) / 9);
    const frame = {
      x: box.x + (box.width - frameWidth) / 2, y: box.y + (box.height - (frameWidth * 9) / 16) / 2,
      width: frameWidth, height: (frameWidth * 9) / 16,
    };
    assert.ok(frame.y > box.y, "strips above and below the design frame");

    const audioStates = () => page.evaluate(() => window.adventure.audioContexts.map((c) => c.state));

    // World units of the 16 x 9 design frame to page pixels.
    const onPage = (x, y) => ({ x: frame.x + (x / 16 + 0.5) * frame.width, y: frame.y + (0.5 - y / 9) * frame.height });
    const frames = (count) => page.evaluate((count) => new Promise((done) => {
      let n = 0;
      const step = () => (++n < count ? requestAnimationFrame(step) : done(n));
      requestAnimationFrame(step);
    }), count);
    const scene = () => page.evaluate(() => document.body.dataset.scene);
    // Clicks at a point of the design frame until the game leaves `from`.
    const clickToLeave = async (from, x, y) => {
      const at = onPage(x, y);
      for (const end = Date.now() + 20000; (await scene()) === from;) {
        assert.ok(Date.now() < end, `a click at (${x}, ${y}) leaves ${from}`);
        await page.mouse.click(at.x, at.y);
        await frames(10);
      }
    };
    // A click skips the jingle to the home screen, where Play comes in after
    // the intro (a click before that finds nothing) and starts level 1.
    await clickToLeave("0 Startup", 0, 0);
    await page.waitForFunction(() => document.body.dataset.scene === "1 Home");
    await clickToLeave("1 Home", 0, -2.7);
    await page.waitForFunction(() => document.body.dataset.scene === "L1 Garden", null, { timeout: 20000 });

    // The garden's lamp: each switch makes the flower beside it grow.
    const flower = onPage(-1.5, -1.5);
    const flowerArea = () => page.screenshot({
      clip: { x: flower.x - frame.width / 16, y: flower.y - frame.height / 9, width: frame.width / 8, height: frame.height / 4.5 },
    });
    let bud = await flowerArea();
    for (let tries = 0; tries < 40; ++tries) {  // the transition's cover fades out first
      await frames(5);
      const now = await flowerArea();
      if (now.equals(bud)) break;
      bud = now;
    }
    const lamp = onPage(-4.5, 1);
    await page.mouse.click(lamp.x, lamp.y);
    await frames(10);
    assert.notDeepStrictEqual(await flowerArea(), bud, "tapping the lamp made the flower grow");

    const centre = onPage(0, 0);
    const framesAtTap = await page.evaluate(() => window.adventure.frames || 0);
    await page.touchscreen.tap(centre.x, centre.y);
    await frames(10);
    assert.ok((await page.evaluate(() => window.adventure.frames || 0)) > framesAtTap,
      "the game keeps running after the taps");
    assert.deepStrictEqual(await audioStates(), before.map(() => "running"), "sound started at the tap");

    // The browser takes the GPU away and gives it back: drawing pauses, the
    // game runs on, and the screen returns as it was.
    await frames(30);
    const drawn = await flowerArea();
    await page.evaluate(() => {
      const gl = document.querySelector("#canvas").getContext("webgl");
      window.loseContext = gl.getExtension("WEBGL_lose_context");
      window.loseContext.loseContext();
    });
    await page.waitForFunction(() => window.adventure.lines.some((l) => l.includes("WebGL context was lost")));
    await frames(5);
    await page.evaluate(() => window.loseContext.restoreContext());
    await page.waitForFunction(() => window.adventure.lines.some((l) => l.includes("WebGL context was restored")));
    await frames(5);
    const difference = await largestDifference(page, drawn, await flowerArea());
    // Pictures land elsewhere on the new texture pages, so filtering may differ by a shade.
    assert.ok(difference <= 8, `the screen is drawn again after the context came back (off by ${difference})`);

    // A still screen is not drawn again, and the canvas keeps its picture.
    const framesDrawn = () => page.evaluate(() => window.adventure.framesDrawn || 0);
    let drawnBefore = await framesDrawn();
    for (let tries = 0; tries < 20; ++tries) {  // the tap's tweens settle first
      await page.waitForTimeout(500);
      const now = await framesDrawn();
      if (now === drawnBefore) break;
      drawnBefore = now;
    }
    const canvasShot = () => page.locator("#canvas").screenshot();
    const stillBefore = await canvasShot();
    const drawnAtStill = await framesDrawn();
    const gameFrames = () => page.evaluate(() => window.adventure.frames || 0);
    const framesAtStill = await gameFrames();
    await frames(60);  // about a second of the page's animation callbacks
    const stillAfter = await canvasShot();
    const ran = (await gameFrames()) - framesAtStill;
    // The game's frames run in the same callbacks: about 60, give or take the ends.
    assert.ok(ran >= 50, `the game runs on while the screen is still (${ran} game frames in 60 callbacks)`);
    assert.strictEqual(await framesDrawn(), drawnAtStill, "nothing was drawn over a still second");
    assert.ok(drawnAtStill > 0, "frames were drawn before");
    assert.strictEqual(await largestDifference(page, stillBefore, stillAfter), 0,
      "the canvas kept its picture over the still second");
    assert.ok(await largestDifference(page, drawn, await flowerArea()) <= 8,
      "what stays is the screen, not a blank canvas");

    const errors = await page.evaluate(() => window.adventure.errors);
    problems.push(...errors.map((e) => `game: ${e}`));
    problems.push(...(await policyViolations(page, "the first screens and level 1")));
    // The policy is in force: an inline script, which it does not allow, is
    // refused and reported (so that no report above means none was made).
    probes = 1;
    const refused = await page.evaluate(() => {
      const before = window.cspViolations.length;
      const script = document.createElement("script");
      script.textContent = "window.inlineScriptRan = true;";
      document.body.appendChild(script);
      return new Promise((done) => setTimeout(() => done({ ran: !!window.inlineScriptRan, reported: window.cspViolations.slice(before) }), 100));
    });
    assert.strictEqual(refused.ran, false, "the page's policy refuses an inline script");
    assert.strictEqual(refused.reported.length, 1, `the refusal was reported: ${refused.reported}`);
    assert.match(refused.reported[0], /^script-src-elem refused inline at /);
    await page.screenshot({ path: screenshot });
    console.log(`screenshot: ${screenshot}`);
    const lines = await page.evaluate(() => window.adventure.lines);
    console.log(lines.map((l) => `  ${l}`).join("\n"));

    // A level 2 screen as the first (the page's ?scene=NAME): it waits for its
    // pack, which the game asks for at once, and then shows.
    await page.goto(base + "?scene=" + encodeURIComponent("L2 Workshop"));
    await page.waitForFunction(() => document.body.dataset.scene === "L2 Workshop" &&
      document.body.dataset.firstFrame === "shown", null, { timeout: 60000 });
    const levelTwo = await page.evaluate(() => ({ lines: window.adventure.lines, errors: window.adventure.errors }));
    assert.ok(levelTwo.lines.includes("[info] Level pack 'level2' arrived"), "level 2 came from its pack");
    problems.push(...levelTwo.errors.map((e) => `game, level 2: ${e}`));
    problems.push(...(await policyViolations(page, "level 2")));
    console.log(levelTwo.lines.filter((l) => /pack|Scene/.test(l)).map((l) => `  ${l}`).join("\n"));

    // The pack's first fetch fails (no worker in between, so the test's route
    // sees it): the page logs it and tries again, the game reports it once and
    // its screen waits, and then loads.
    const retrying = await browser.newContext({ viewport: { width: 640, height: 360 }, serviceWorkers: "block" });
    await watchPolicy(retrying);
    const other = await retrying.newPage();
    let failed = 0;
    await other.route(/level2-[0-9a-f]+\.pack$/, (route) => (failed++ === 0 ? route.fulfill({ status: 503, body: "busy" }) : route.continue()));
    await other.goto(base + "?scene=" + encodeURIComponent("L2 Workshop"));
    await other.waitForFunction(() => document.body.dataset.scene === "L2 Workshop" && document.body.dataset.firstFrame === "shown",
      null, { timeout: 60000 });
    const retried = await other.evaluate(() => ({ lines: window.adventure.lines, errors: window.adventure.errors }));
    assert.strictEqual(failed, 2, "fetched again after the failure");
    const told = retried.lines.filter((l) => l.includes("could not be fetched"));
    assert.strictEqual(told.length, 1, `the failure is told once: ${told}`);
    assert.match(told[0], /^\[warning\] Level pack 'level2' could not be fetched \(level2-[0-9a-f]+\.pack: HTTP 503\); trying again$/);
    problems.push(...retried.errors.map((e) => `game, level 2 after a failed fetch: ${e}`));
    problems.push(...(await policyViolations(other, "level 2 after a failed fetch")));
    await retrying.close();
  } finally {
    await browser.close();
    server.close();
  }
  assert.deepStrictEqual(problems, [], "the page logged no errors");
});

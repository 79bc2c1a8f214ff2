// One page in each browser engine, behind the same few calls, so that the
// browser tests take the same steps in all three:
//   Chromium  Debian's chromium, driven by playwright-core (DevTools protocol)
//   Firefox   Debian's firefox-esr, over WebDriver BiDi (a WebSocket, `ws`)
//   WebKit    Debian's WebKitGTK MiniBrowser, over classic WebDriver (HTTP,
//             WebKitWebDriver from webkit2gtk-driver)
// Firefox and WebKit open real windows: they need a display (xvfb-run).
//
// A page has:
//   goto(url)                 navigates and waits for the load event
//   run(fn, ...args)          calls fn (a self-contained function, async or not)
//                             in the page with JSON arguments, returns its
//                             JSON result; never a user gesture, so that what
//                             waits for the player's first tap still waits
//   click(x, y)               a real mouse click at a point of the viewport
//   screenshot()              the viewport as PNG bytes
//   console                   console errors and uncaught exceptions, where
//                             the driver reads them (not classic WebDriver:
//                             the page's own window.adventure.errors serves)
//   close()                   ends the browser
// The site server: serve(root, route) answers from one folder; `server.offline`
// cuts it (every connection dropped and counted in `askedOffline`).
"use strict";

const { spawn } = require("node:child_process");
const fs = require("node:fs");
const http = require("node:http");
const os = require("node:os");
const path = require("node:path");

const types = {
  ".html": "text/html", ".js": "text/javascript", ".css": "text/css",
  ".wasm": "application/wasm", ".data": "application/octet-stream", ".png": "image/png",
  ".svg": "image/svg+xml", ".webmanifest": "application/manifest+json",
};

// Serves the site's files only (from `server.root`, which a test may switch):
// no directory listings, nothing outside it. `route(url, req, res, server)`,
// when given, answers first where it returns true.
function serve(root, route) {
  const server = http.createServer((req, res) => {
    if (server.offline) {
      server.askedOffline.push(req.url);
      req.socket.destroy();
      return;
    }
    const url = new URL(req.url, "http://localhost");
    if (route && route(url, req, res, server)) return;
    const rel = decodeURIComponent(url.pathname === "/" ? "/index.html" : url.pathname);
    const file = path.resolve(server.root, "." + rel);
    if (!file.startsWith(server.root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404).end("not found");
      return;
    }
    res.writeHead(200, { "Content-Type": types[path.extname(file)] || "application/octet-stream" });
    fs.createReadStream(file).pipe(res);
  });
  Object.assign(server, { root, offline: false, askedOffline: [] });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

// The call of `fn` that every driver sends: its result comes back as JSON text.
const callText = (fn, args) => `(async () => JSON.stringify(await (${fn})(...${JSON.stringify(args)})))()`;
const fromText = (text) => (text === undefined || text === null ? undefined : JSON.parse(text));

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Asks `what` (a function of nothing, async or not) every 50 ms until its
// answer is true (and returns it), for at most `timeout` ms; an answer that
// throws counts as not yet, and the last one is told at the end.
async function until(what, timeout, label) {
  for (const end = Date.now() + timeout; ;) {
    try {
      const value = await what();
      if (value) return value;
    } catch (e) {
      if (Date.now() > end) throw new Error(`${label}: ${e.message}`);
    }
    if (Date.now() > end) throw new Error(`timed out: ${label}`);
    await sleep(50);
  }
}

// Waits for a browser or driver of ours to end, and ends it after `ms`.
function ended(child, ms) {
  if (child.exitCode !== null || child.signalCode !== null) return Promise.resolve();
  const timer = setTimeout(() => child.kill("SIGKILL"), ms);
  return new Promise((resolve) => child.once("exit", () => {
    clearTimeout(timer);
    resolve();
  }));
}

// A free port of the loopback interface, for a driver that must be told one.
function freePort() {
  return new Promise((resolve, reject) => {
    const probe = http.createServer().listen(0, "127.0.0.1", () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
    probe.on("error", reject);
  });
}

// ---- Chromium: playwright-core ----

async function chromium({ width, height, executable = process.env.CHROMIUM || "/usr/bin/chromium" }) {
  const { chromium } = require("playwright-core");
  const browser = await chromium.launch({
    executablePath: executable,
    // Software WebGL: CI machines have no GPU.
    args: ["--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist"],
  });
  const context = await browser.newContext({ viewport: { width, height } });
  const page = await context.newPage();
  const consoleErrors = [];
  page.on("console", (m) => m.type() === "error" && consoleErrors.push(m.text()));
  page.on("pageerror", (e) => consoleErrors.push(e.message));
  // Playwright's own evaluations count as user gestures: these plain ones of
  // the DevTools protocol do not.
  const cdp = await context.newCDPSession(page);
  return {
    engine: "chromium",
    console: consoleErrors,
    goto: (url) => page.goto(url),
    async run(fn, ...args) {
      const { result, exceptionDetails } = await cdp.send("Runtime.evaluate",
        { expression: callText(fn, args), awaitPromise: true, returnByValue: true });
      if (exceptionDetails)
        throw new Error(`chromium: ${(exceptionDetails.exception && exceptionDetails.exception.description) || exceptionDetails.text}`);
      return fromText(result.value);
    },
    click: (x, y) => page.mouse.click(x, y),
    screenshot: () => page.screenshot(),
    close: () => browser.close(),
  };
}

// ---- Firefox: WebDriver BiDi ----

// A fresh profile's settings: no first-run pages, no calls home. (The remote
// agent adds its own recommended ones for automation.)
const FIREFOX_PREFS = {
  "browser.shell.checkDefaultBrowser": false,
  "browser.startup.homepage_override.mstone": "ignore",
  "browser.aboutwelcome.enabled": false,
  "browser.sessionstore.resume_from_crash": false,
  "datareporting.policy.dataSubmissionEnabled": false,
  "toolkit.telemetry.reportingpolicy.firstRun": false,
  "browser.safebrowsing.malware.enabled": false,
  "browser.safebrowsing.phishing.enabled": false,
  "network.captive-portal-service.enabled": false,
  "network.connectivity-service.enabled": false,
  "app.update.auto": false,
  // A WebGL context on the software renderer (llvmpipe) of a virtual display.
  "webgl.force-enabled": true,
  // No sound device here: a mock one lets an audio context run (once the
  // player's gesture allows it: autoplay stays blocked).
  "media.cubeb.force_mock_context": true,
};

async function firefox({ width, height, executable = process.env.FIREFOX || "/usr/bin/firefox-esr" }) {
  const WebSocket = require("ws");
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "adventure-firefox-"));
  fs.writeFileSync(path.join(profile, "user.js"),
    Object.entries(FIREFOX_PREFS).map(([k, v]) => `user_pref(${JSON.stringify(k)}, ${JSON.stringify(v)});\n`).join(""));
  const child = spawn(executable, ["--remote-debugging-port=0", "--profile", profile, "--no-remote", "--new-instance", "about:blank"],
    { env: { ...process.env, MOZ_CRASHREPORTER_DISABLE: "1" }, stdio: ["ignore", "ignore", "pipe"] });
  let log = "";
  const address = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`firefox did not offer WebDriver BiDi:\n${log}`)), 30000);
    child.stderr.on("data", (chunk) => {
      log += chunk;
      const m = /WebDriver BiDi listening on (ws:\/\/\S+)/.exec(log);
      if (m) {
        clearTimeout(timer);
        resolve(m[1]);
      }
    });
    child.on("exit", (code) => reject(new Error(`firefox ended (${code}):\n${log}`)));
  });
  const socket = new WebSocket(address.replace(/\/?$/, "/session"));
  await new Promise((resolve, reject) => socket.once("open", resolve).once("error", reject));
  let next = 0;
  const waiting = new Map();
  const consoleErrors = [];
  socket.on("message", (data) => {
    const message = JSON.parse(data);
    if (message.id !== undefined && waiting.has(message.id)) {
      const { resolve, reject, method } = waiting.get(message.id);
      waiting.delete(message.id);
      if (message.type === "error") reject(new Error(`firefox ${method}: ${message.error}: ${message.message}`));
      else resolve(message.result);
    } else if (message.method === "log.entryAdded" && message.params.level === "error") {
      consoleErrors.push(message.params.text);
    }
  });
  const send = (method, params = {}) => new Promise((resolve, reject) => {
    const id = ++next;
    waiting.set(id, { resolve, reject, method });
    socket.send(JSON.stringify({ id, method, params }));
  });
  await send("session.new", { capabilities: {} });
  await send("session.subscribe", { events: ["log.entryAdded"] });
  const context = (await send("browsingContext.getTree", {})).contexts[0].context;
  await send("browsingContext.setViewport", { context, viewport: { width, height }, devicePixelRatio: 1 });
  return {
    engine: "firefox",
    console: consoleErrors,
    goto: (url) => send("browsingContext.navigate", { context, url, wait: "complete" }),
    async run(fn, ...args) {
      const answer = await send("script.evaluate", {
        expression: callText(fn, args), target: { context }, awaitPromise: true, resultOwnership: "none", userActivation: false,
      });
      if (answer.type === "exception") throw new Error(`firefox: ${answer.exceptionDetails.text}`);
      return fromText(answer.result.value);
    },
    click: (x, y) => send("input.performActions", {
      context,
      actions: [{
        type: "pointer", id: "mouse", parameters: { pointerType: "mouse" },
        actions: [{ type: "pointerMove", x: Math.round(x), y: Math.round(y) }, { type: "pointerDown", button: 0 }, { type: "pointerUp", button: 0 }],
      }],
    }),
    screenshot: async () => Buffer.from((await send("browsingContext.captureScreenshot", { context, origin: "viewport" })).data, "base64"),
    async close() {
      await Promise.race([send("browser.close").catch(() => {}), sleep(5000)]);
      socket.terminate();
      await ended(child, 5000);
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

// ---- WebKit: classic WebDriver over HTTP ----

// WebKitGTK's MiniBrowser, in its library's folder: /usr/lib/ARCH/webkit2gtk-4.1/.
function miniBrowser() {
  const lib = "/usr/lib";
  for (const dir of fs.readdirSync(lib)) {
    const file = path.join(lib, dir, "webkit2gtk-4.1", "MiniBrowser");
    if (fs.existsSync(file)) return file;
  }
  throw new Error("no MiniBrowser under /usr/lib/*/webkit2gtk-4.1/: install webkit2gtk-driver");
}

async function webkit({ width, height, driver = process.env.WEBKIT_DRIVER || "/usr/bin/WebKitWebDriver",
  executable = process.env.MINIBROWSER || miniBrowser() }) {
  const port = await freePort();
  const child = spawn(driver, [`--port=${port}`, "--host=127.0.0.1"], { stdio: ["ignore", "ignore", "pipe"] });
  let log = "";
  child.stderr.on("data", (chunk) => (log += chunk));
  const base = `http://127.0.0.1:${port}`;
  const call = async (method, where, body) => {
    const response = await fetch(base + where, {
      method, headers: { "Content-Type": "application/json" }, body: body === undefined ? undefined : JSON.stringify(body),
    });
    const answer = await response.json();
    if (!response.ok) throw new Error(`webkit ${method} ${where}: ${answer.value && answer.value.error}: ${answer.value && answer.value.message}`);
    return answer.value;
  };
  await until(() => call("GET", "/status").then((s) => s.ready), 15000, `WebKitWebDriver at ${base}\n${log}`);
  const { sessionId } = await call("POST", "/session", {
    capabilities: {
      alwaysMatch: {
        browserName: "MiniBrowser",
        // As Safari on a phone or tablet: sound waits for a gesture.
        "webkitgtk:browserOptions": { binary: executable, args: ["--automation", "--media-playback-requires-user-gesture=true"] },
      },
    },
  });
  const session = `/session/${sessionId}`;
  await call("POST", `${session}/timeouts`, { script: 60000, pageLoad: 60000 });
  // The window's size gives the viewport less the window's own frame.
  await call("POST", `${session}/window/rect`, { width, height });
  const inner = await call("POST", `${session}/execute/sync`, { script: "return [innerWidth, innerHeight];", args: [] });
  if (inner[0] !== width || inner[1] !== height)
    await call("POST", `${session}/window/rect`, { width: 2 * width - inner[0], height: 2 * height - inner[1] });
  return {
    engine: "webkit",
    console: [],
    goto: (url) => call("POST", `${session}/url`, { url }),
    async run(fn, ...args) {
      const answer = await call("POST", `${session}/execute/async`, {
        script: `const done = arguments[arguments.length - 1];
          ${callText(fn, args)}.then((text) => done({ text }), (e) => done({ error: String((e && e.stack) || e) }));`,
        args: [],
      });
      if (answer.error) throw new Error(`webkit: ${answer.error}`);
      return fromText(answer.text);
    },
    click: (x, y) => call("POST", `${session}/actions`, {
      actions: [{
        type: "pointer", id: "mouse", parameters: { pointerType: "mouse" },
        actions: [{ type: "pointerMove", x: Math.round(x), y: Math.round(y), origin: "viewport" },
          { type: "pointerDown", button: 0 }, { type: "pointerUp", button: 0 }],
      }],
    }),
    screenshot: async () => Buffer.from(await call("GET", `${session}/screenshot`), "base64"),
    async close() {
      await call("DELETE", session).catch(() => {});
      child.kill();
      await ended(child, 5000);
    },
  };
}

module.exports = { engines: { chromium, firefox, webkit }, serve, types, until, sleep };

// The hosting page's bridge (web/host-bridge.js) in Node, with a stand-in for
// the game's module: the page-facing names, and that page calls reach the game
// only from a task of their own, never inside one of the game's calls.
//
//   node tests/platform/host_bridge_test.js
"use strict";

const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const vm = require("node:vm");

const source = fs.readFileSync(path.join(__dirname, "../../web/host-bridge.js"), "utf8");

// A fresh page with the bridge loaded, and a game module that records what reaches it.
function page() {
  const window = { setTimeout, console };
  window.window = window;
  vm.createContext(window);
  vm.runInContext(source, window);
  const calls = [];
  let inGame = 0;  // depth of the game's own code on the stack
  const module = {
    SoundMute: (text) => calls.push(`SoundMute(${JSON.stringify(text)})${inGame ? " nested" : ""}`),
    ContestFormClosed: () => calls.push(`ContestFormClosed()${inGame ? " nested" : ""}`),
  };
  // The game calling the page, as the module does.
  const gameCalls = (f) => {
    ++inGame;
    try { return f(); } finally { --inGame; }
  };
  return { window, bridge: window.KibooBridge, module, calls, gameCalls };
}

const nextTask = () => new Promise((done) => setTimeout(done, 0));

test("the page's calls carry the names and texts the game expects", async () => {
  const p = page();
  p.window.KibooBridgeReady(p.module);
  const cases = [
    [() => p.bridge.SoundMute("true"), 'SoundMute("true")'],
    [() => p.bridge.SoundMute("False"), 'SoundMute("False")'],
    [() => p.bridge.SoundMute(true), 'SoundMute("true")'],
    [() => p.bridge.soundMute(false), 'SoundMute("false")'],  // the older spelling
    [() => p.bridge.soundMute(1), 'SoundMute("true")'],
    [() => p.bridge.ContestFormClosed(), "ContestFormClosed()"],
    [() => p.bridge.contestFormClosed(), "ContestFormClosed()"],
  ];
  for (const [call, expected] of cases) {
    p.calls.length = 0;
    call();
    await nextTask();
    assert.deepStrictEqual(p.calls, [expected]);
  }
});

test("calls made before the game is ready wait for it, in order, and arrive after its set-up", async () => {
  const p = page();
  p.bridge.SoundMute("true");
  p.bridge.ContestFormClosed();
  await nextTask();
  assert.deepStrictEqual(p.calls, []);
  p.gameCalls(() => p.window.KibooBridgeReady(p.module));
  assert.deepStrictEqual(p.calls, [], "nothing runs inside the game's set-up");
  await nextTask();
  assert.deepStrictEqual(p.calls, ['SoundMute("true")', "ContestFormClosed()"]);
});

test("the contest form closes after the game's call to show it has returned", async () => {
  // Each page's form, made for its bridge.
  const forms = [
    ["a page without a form", null],
    ["a form that closes at once", () => (score, close) => close()],
    ["a form that calls the bridge itself", (bridge) => () => bridge.ContestFormClosed()],
  ];
  for (const [name, form] of forms) {
    const p = page();
    if (form) p.bridge.configure({ onContestForm: form(p.bridge) });
    p.window.KibooBridgeReady(p.module);
    await nextTask();
    p.gameCalls(() => p.window.ShowContestForm(0));
    assert.deepStrictEqual(p.calls, [], `${name}: not inside ShowContestForm`);
    await nextTask();
    assert.deepStrictEqual(p.calls, ["ContestFormClosed()"], name);
  }
});

test("a call the game causes while a page call is delivered waits for a later task", async () => {
  const p = page();
  // The game answers the first closed form by asking for the form again.
  const closed = p.module.ContestFormClosed;
  let again = 1;
  p.module.ContestFormClosed = () => {
    closed();
    if (again-- > 0) p.gameCalls(() => p.window.ShowContestForm(0));
  };
  p.window.KibooBridgeReady(p.module);
  p.bridge.ContestFormClosed();
  await nextTask();
  assert.deepStrictEqual(p.calls, ["ContestFormClosed()"]);
  await nextTask();
  assert.deepStrictEqual(p.calls, ["ContestFormClosed()", "ContestFormClosed()"]);
});

test("the getters answer the page's settings as text", () => {
  const p = page();
  assert.strictEqual(p.window.GetToken(), "");
  assert.strictEqual(p.window.GetTargetServer(), "PRODUCTION");
  assert.strictEqual(p.window.GetAppConfig(), "");
  p.bridge.configure({ token: "t1", targetServer: "TEST", appConfig: { player: { nick: "Ann" } } });
  assert.strictEqual(p.window.GetToken(), "t1");
  assert.strictEqual(p.window.GetTargetServer(), "TEST");
  assert.strictEqual(p.window.GetAppConfig(), '{"player":{"nick":"Ann"}}');
});

// The hosting page's side of the kit's bridge.
//
// The game calls these page functions by name: UnityAppReady(), GetToken(),
// GetTargetServer() ("TEST" or "PRODUCTION"), GetAppConfig() (JSON text in the
// layout of the AppConfig answer data) and ShowContestForm(score).
//
// The page calls the game through
//   KibooBridge.SoundMute(value)      value: the text "true" or "false" (any letter
//                                     case; a boolean is taken as its text)
//   KibooBridge.ContestFormClosed()
// (KibooBridge.soundMute(bool) and contestFormClosed() are older spellings.)
// These calls are queued and reach the game from a task of their own, never
// inside one of the game's calls to the page, and never before the game has
// started: a page may make them at any time.
//
// A page sets what it knows before the game starts:
//   KibooBridge.configure({token: "...", targetServer: "TEST", appConfig: {...},
//                          onContestForm: function (score, close) { ...; close(); }});
(function (global) {
  "use strict";

  var settings = { token: "", targetServer: "PRODUCTION", appConfig: null, onContestForm: null };
  var game = null;        // the game's Module, once its side of the bridge is installed
  var queue = [];         // page calls not yet delivered, in order
  var scheduled = false;

  function schedule() {
    if (!game || scheduled || queue.length === 0) return;
    scheduled = true;
    setTimeout(deliver, 0);
  }

  function deliver() {
    scheduled = false;
    var calls = queue;
    queue = [];
    calls.forEach(function (c) { c(game); });
    schedule();  // calls made meanwhile wait for a task of their own
  }

  function callGame(call) {
    queue.push(call);
    schedule();
  }

  var bridge = {
    configure: function (options) {
      for (var k in options) if (Object.prototype.hasOwnProperty.call(options, k)) settings[k] = options[k];
    },
    // Page -> game.
    SoundMute: function (value) {
      var text = String(value);
      callGame(function (m) { m.SoundMute(text); });
    },
    ContestFormClosed: function () {
      callGame(function (m) { m.ContestFormClosed(); });
    },
    soundMute: function (muted) { bridge.SoundMute(muted ? "true" : "false"); },
    contestFormClosed: function () { bridge.ContestFormClosed(); },
    ready: false,
  };

  // Called by the game when its side of the bridge is installed.
  global.KibooBridgeReady = function (module) {
    game = module;
    schedule();
  };

  // Game -> page.
  global.UnityAppReady = function () {
    bridge.ready = true;
    if (typeof global.dispatchEvent === "function" && typeof CustomEvent === "function")
      global.dispatchEvent(new CustomEvent("kiboo-app-ready"));
  };
  global.GetToken = function () { return String(settings.token || ""); };
  global.GetTargetServer = function () { return String(settings.targetServer || ""); };
  global.GetAppConfig = function () {
    var c = settings.appConfig;
    if (c === null || c === undefined) return "";
    return typeof c === "string" ? c : JSON.stringify(c);
  };
  global.ShowContestForm = function (score) {
    var close = function () { bridge.ContestFormClosed(); };
    if (typeof settings.onContestForm === "function") settings.onContestForm(score, close);
    else close();  // a page without a form closes it at once (delivered after this call returns)
  };

  global.KibooBridge = bridge;
})(typeof window !== "undefined" ? window : globalThis);

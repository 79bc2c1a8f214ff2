// The hosting page's side of the kit's bridge.
//
// The game calls these page functions by name: UnityAppReady(), GetToken(),
// GetTargetServer() ("TEST" or "PRODUCTION"), GetAppConfig() (JSON text in the
// layout of the AppConfig answer data) and ShowContestForm(score). The page calls
// the game through KibooBridge.soundMute(true|false) and
// KibooBridge.contestFormClosed(), which reach Module.kibooSoundMute and
// Module.kibooContestFormClosed once the game has started.
//
// A page sets what it knows before the game starts:
//   KibooBridge.configure({token: "...", targetServer: "TEST", appConfig: {...},
//                          onContestForm: function (score, close) { ...; close(); }});
(function (global) {
  "use strict";

  var settings = { token: "", targetServer: "PRODUCTION", appConfig: null, onContestForm: null };
  var game = null;      // the game's Module, once its bridge is installed
  var pending = [];     // page calls made before the game was ready

  function callGame(call) {
    if (game) call(game); else pending.push(call);
  }

  var bridge = {
    configure: function (options) {
      for (var k in options) if (Object.prototype.hasOwnProperty.call(options, k)) settings[k] = options[k];
    },
    // Page -> game. The value travels as the text "true" or "false".
    soundMute: function (muted) {
      callGame(function (m) { m.kibooSoundMute(muted ? "true" : "false"); });
    },
    contestFormClosed: function () {
      callGame(function (m) { m.kibooContestFormClosed(); });
    },
    ready: false,
  };

  // Called by the game when its side of the bridge is installed.
  global.KibooBridgeReady = function (module) {
    game = module;
    var calls = pending;
    pending = [];
    calls.forEach(function (c) { c(game); });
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
    var close = function () { bridge.contestFormClosed(); };
    if (typeof settings.onContestForm === "function") settings.onContestForm(score, close);
    else close();  // a page without a form closes it at once
  };

  global.KibooBridge = bridge;
})(typeof window !== "undefined" ? window : globalThis);

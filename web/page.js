// The hosting page's side of the game: the loading bar, the log, sound that
// starts at the first tap, and hooks for the page's tests.
//   window.adventure.lines   every log line of the game
//   window.adventure.errors  errors: the game's error lines, aborts, page errors
//   window.adventure.audioContexts  the game's audio contexts
//   body[data-scene]         the scene loaded last; body[data-first-frame] once drawn
(function () {
  "use strict";

  var adventure = (window.adventure = { lines: [], errors: [], scene: "", audioContexts: [] });
  // The start on the page's timeline: "adventure: NAME" marks from here and
  // from the game (main, types, content, webgl context, renderer, started, first frame, audio).
  function mark(name) {
    if (window.performance && performance.mark) performance.mark("adventure: " + name);
  }
  mark("page");

  // Browsers keep audio suspended until the player touches the page: remember
  // every audio context the game makes, and resume them at each tap until they run.
  var contexts = adventure.audioContexts;
  ["AudioContext", "webkitAudioContext"].forEach(function (name) {
    var Original = window[name];
    if (typeof Original !== "function") return;
    var Tracked = function (options) {
      var context = new Original(options);
      contexts.push(context);
      mark("audio context");
      return context;
    };
    Tracked.prototype = Original.prototype;
    window[name] = Tracked;
  });
  function resumeAudio() {
    contexts.forEach(function (c) {
      if (c.state === "suspended") c.resume();
    });
  }
  ["pointerdown", "touchend", "mousedown", "keydown"].forEach(function (type) {
    document.addEventListener(type, resumeAudio, true);
  });

  function fail(text) {
    adventure.errors.push(text);
    console.error(text);
  }

  function print(text) {
    adventure.lines.push(text);
    var scene = /^\[info\] Scene '(.*)' loaded$/.exec(text);
    if (scene) {
      adventure.scene = scene[1];
      document.body.dataset.scene = scene[1];
    }
    if (text.indexOf("[error]") === 0) fail(text);
    else if (text.indexOf("[warning]") === 0) console.warn(text);
    else console.log(text);
  }

  // The first drawn frame as the page sees it (the game sets the attribute).
  if (window.MutationObserver)
    new MutationObserver(function (changes, observer) {
      if (document.body.dataset.firstFrame !== "shown") return;
      mark("first frame shown");
      observer.disconnect();
    }).observe(document.body, { attributes: true, attributeFilter: ["data-first-frame"] });

  var loading = document.getElementById("loading");
  var progress = document.getElementById("progress");
  var status = document.getElementById("status");

  window.addEventListener("error", function (e) {
    fail("page error: " + (e.message || e));
  });

  window.Module = {
    canvas: document.getElementById("canvas"),
    print: print,
    printErr: function (text) {
      // The runtime's own notes come here too; only our error lines count as errors.
      if (text.indexOf("[error]") === 0) fail(text);
      else console.warn(text);
    },
    // "Downloading data... (loaded/total)" while the content pack arrives.
    setStatus: function (text) {
      var m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text);
      if (m && Number(m[2]) > 0) progress.style.width = ((100 * Number(m[1])) / Number(m[2])).toFixed(1) + "%";
      if (text) status.textContent = text.replace(/\s*\(.*\)$/, "");
    },
    onRuntimeInitialized: function () {
      mark("runtime ready");
      progress.style.width = "100%";
      loading.hidden = true;
    },
    onAbort: function (what) {
      fail("the game stopped: " + what);
      loading.hidden = false;
      status.textContent = "The game stopped. Please reload the page.";
    },
  };
})();

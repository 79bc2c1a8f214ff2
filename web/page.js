// The hosting page's side of the game: the loading bar, the log, sound that
// starts at the first tap, offline play (the service worker), full screen at
// the first tap on a touch screen, and hooks for the page's tests.
//   window.adventure.lines   every log line of the game
//   window.adventure.errors  errors: the game's error lines, aborts, page errors
//   window.adventure.audioContexts  the game's audio contexts
//   window.adventure.packs   the level packs: fetched after the first frame,
//                            or at once when the game asks for one it needs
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
  // A finger's tap counts as the gesture at its end (touchend, pointerup), not
  // at touchstart or its pointerdown. Safari on iOS also "interrupts" a running
  // context (a call, another app's sound), which a tap resumes too.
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
      if (c.state !== "running" && c.state !== "closed") c.resume();
    });
  }
  ["pointerdown", "pointerup", "touchend", "mousedown", "keydown"].forEach(function (type) {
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

  // Offline play, offered where the page may have it: over http(s), in its own
  // window or a frame of its own site (a hosting page of another site decides
  // for itself). Any failure leaves the game as it is, online.
  var started = false;  // the game's code and content are all loaded
  // A new build's worker that takes over while this page still loads the old
  // build's files (the browser checks for one at every visit) would mix the
  // two: load the page again, all new. Watched from the page's start.
  try {
    if ("serviceWorker" in navigator) {
      var controlled = !!navigator.serviceWorker.controller;
      navigator.serviceWorker.addEventListener("controllerchange", function () {
        if (controlled && !started) location.reload();
      });
    }
  } catch (e) {
    // a sandboxed frame: no worker, nothing to watch
  }
  function offerOffline() {
    try {
      var own = window.top === window || window.top.location.origin === location.origin;
      if (!own || !window.isSecureContext || !("serviceWorker" in navigator)) return;
      navigator.serviceWorker.register("sw.js").catch(function (e) {
        console.warn("Offline play is not available: " + e);
      });
    } catch (e) {
      console.warn("Offline play is not available: " + e);  // a cross-origin top, a sandboxed frame
    }
  }

  // The level packs: every content file of levels 2 and up, one pack a level,
  // named by scripts/web with a hash of its bytes (an old page never gets a
  // new build's level). A pack is a line of JSON, [[path, bytes], ...], then
  // the files' bytes in that order; its files go into /content before the
  // game is told it is here. A failed fetch is logged and tried again after a
  // pause that grows to 16 s; the game hears of it once (it logs it too).
  var levelPacks = /* level packs */ {};
  var packs = {};
  function fetchPack(name) {
    var pack = packs[name] || (packs[name] = { state: 0, tries: 0, fetching: false, waiting: false, told: true });
    if (pack.state === 1 || pack.fetching || pack.waiting) return pack;
    pack.fetching = true;
    pack.state = 0;
    var url = levelPacks[name];
    (url ? fetch(url) : Promise.reject(new Error("no such pack in this build")))
      .then(function (response) {
        if (!response.ok) throw new Error("HTTP " + response.status);
        return response.arrayBuffer();
      })
      .then(function (buffer) {
        var bytes = new Uint8Array(buffer);
        var end = bytes.indexOf(10);
        var files = JSON.parse(new TextDecoder().decode(bytes.subarray(0, end)));
        var at = end + 1;
        // Whole before any file is written, so that a retry finds none there.
        var total = files.reduce(function (sum, file) { return sum + file[1]; }, at);
        if (total !== bytes.length) throw new Error(bytes.length + " bytes where the pack lists " + total);
        files.forEach(function (file) {
          var slash = file[0].lastIndexOf("/");
          var dir = "content/" + file[0].slice(0, slash);
          Module.FS_createPath("/", dir, true, true);
          Module.FS_createDataFile("/" + dir, file[0].slice(slash + 1), bytes.subarray(at, at + file[1]), true, true, true);
          at += file[1];
        });
        pack.fetching = false;
        pack.state = 1;
        mark("pack " + name);
      })
      .catch(function (e) {
        pack.fetching = false;
        pack.state = 2;
        pack.told = false;
        pack.problem = (url || name) + ": " + (e && e.message ? e.message : e);
        var wait = Math.min(16000, 1000 * Math.pow(2, pack.tries++));
        console.warn("Level pack '" + name + "' could not be fetched (" + pack.problem + "); trying again in " + wait / 1000 + " s");
        pack.waiting = true;
        setTimeout(function () {
          pack.waiting = false;
          fetchPack(name);
        }, wait);
      });
    return pack;
  }
  adventure.packs = {
    names: Object.keys(levelPacks),
    state: packs,
    // The game's question: { state: 0 coming, 1 here, 2 failed (once), problem }.
    ask: function (name) {
      var pack = fetchPack(name);
      if (pack.state === 2 && !pack.told) {
        pack.told = true;
        return { state: 2, problem: pack.problem };
      }
      return { state: pack.state === 1 ? 1 : 0 };
    },
  };

  // The first drawn frame as the page sees it (the game sets the attribute).
  // The worker's install and the level packs wait for it, so as not to slow
  // the start.
  function firstFrameShown() {
    mark("first frame shown");
    offerOffline();
    Object.keys(levelPacks).forEach(fetchPack);
  }
  if (window.MutationObserver)
    new MutationObserver(function (changes, observer) {
      if (document.body.dataset.firstFrame !== "shown") return;
      observer.disconnect();
      firstFrameShown();
    }).observe(document.body, { attributes: true, attributeFilter: ["data-first-frame"] });
  else window.addEventListener("load", offerOffline);

  // Full screen at the first tap on a touch screen, where the browser allows it
  // and only in the page's own window (a hosting page's frame stays as it is).
  var fullscreenAsked = false;
  function goFullScreen(e) {
    if (fullscreenAsked || e.pointerType === "mouse") return;
    fullscreenAsked = true;
    var stage = document.getElementById("stage");
    var request = stage.requestFullscreen || stage.webkitRequestFullscreen;
    var allowed = document.fullscreenEnabled || document.webkitFullscreenEnabled;
    if (window.top !== window || !allowed || !request || document.fullscreenElement || document.webkitFullscreenElement)
      return;
    try {
      var asked = request.call(stage, { navigationUI: "hide" });
      if (asked && asked.then) asked.then(lockLandscape, function () {});  // refused: the game goes on
    } catch (error) {}
  }
  function lockLandscape() {
    try {
      if (screen.orientation && screen.orientation.lock) screen.orientation.lock("landscape").catch(function () {});
    } catch (error) {}
  }
  // pointerup and touchend are the ones that count as a gesture for a finger.
  document.addEventListener("pointerup", goFullScreen, true);
  document.addEventListener("touchend", goFullScreen, true);

  // No long-press menu, callout or selection over the game.
  document.addEventListener("contextmenu", function (e) {
    e.preventDefault();
  });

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
      started = true;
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

// The page's glue: loads the font, finds out whether the browser gives the phone's orientation
// (asking for it from a tap on the Start screen where the browser wants that: iOS), turns the
// page's pointer, key and back events into the program's input, then starts the program.
//
// The address may carry: ?script=URL (a script of the --script form, fetched and run),
// ?orientation=emulated|motion (instead of finding out), ?verbose.
// window.tiltaimScript(text) runs a script in a running page; window.tiltaimLog holds every
// line the program logged (also written to the console).
(function () {
  'use strict';
  var params = new URLSearchParams(location.search);
  var canvas = document.getElementById('screen');
  var notice = document.getElementById('notice');
  var start = document.getElementById('start');
  var log = (window.tiltaimLog = []);
  var pendingScripts = [];
  var running = false;

  function say(text) {
    log.push(text);
    console.log(text);
  }

  // core/input.h's Key, in its order.
  var keys = {Escape: 0, ' ': 1, Enter: 2, ArrowLeft: 3, ArrowRight: 4, ArrowUp: 5,
              ArrowDown: 6, r: 7, R: 7, f: 8, F: 8, Shift: 9, Home: 10};

  var Module = (window.Module = {
    canvas: canvas,
    arguments: ['phone'],
    print: say,
    printErr: function (text) {
      log.push(text);
      console.warn(text);
    },
    onRuntimeInitialized: function () {
      running = true;
      if (lastOrientation && web()) web().orientation = lastOrientation;
      pendingScripts.forEach(runScript);
      pendingScripts = [];
    },
    onAbort: function (what) {
      showNotice('The page stopped: ' + what + '. Reload the page.');
    },
  });

  function web() {
    return Module.tiltaim && Module.tiltaim.web;
  }
  function post(event) {
    var w = web();
    if (w) w.post(event);
  }

  function runScript(text) {
    if (!running) {
      pendingScripts.push(text);
      return;
    }
    Module.ccall('tiltaim_run_script', null, ['string'], [text]);
  }
  window.tiltaimScript = runScript;

  // A notice stays a few seconds, or until the first touch, so it never covers a button.
  var noticeTimer = 0;
  function showNotice(text) {
    notice.textContent = text;
    notice.hidden = !text;
    clearTimeout(noticeTimer);
    if (text) noticeTimer = setTimeout(function () {
      notice.hidden = true;
    }, 8000);
  }
  canvas.addEventListener('pointerdown', function () {
    notice.hidden = true;
  });

  // --- input ---
  var ratio = function () {
    return window.devicePixelRatio || 1;
  };
  var mousePointer = -1;  // core/input.h's kMousePointer
  function pointerOf(e) {
    return e.pointerType === 'mouse' ? mousePointer : e.pointerId & 0x7fffffff;
  }
  function at(e) {
    var r = canvas.getBoundingClientRect();
    return [(e.clientX - r.left) * ratio(), (e.clientY - r.top) * ratio()];
  }
  canvas.addEventListener('pointerdown', function (e) {
    var p = at(e);
    if (canvas.setPointerCapture) canvas.setPointerCapture(e.pointerId);
    post([1, pointerOf(e), p[0], p[1]]);
    e.preventDefault();
  });
  canvas.addEventListener('pointermove', function (e) {
    var p = at(e);
    var down = e.pointerType !== 'mouse' || e.buttons & 1;
    post([down ? 2 : 6, pointerOf(e), p[0], p[1]]);
  });
  function up(e) {
    post([3, pointerOf(e), 0, 0]);
  }
  canvas.addEventListener('pointerup', up);
  canvas.addEventListener('pointercancel', up);
  canvas.addEventListener('pointerleave', function (e) {
    if (e.pointerType === 'mouse') post([7, mousePointer, 0, 0]);
  });
  canvas.addEventListener('contextmenu', function (e) {
    e.preventDefault();
  });
  window.addEventListener('keydown', function (e) {
    if (e.key in keys) {
      post([4, keys[e.key], 0, 0]);
      e.preventDefault();
    }
  });
  window.addEventListener('keyup', function (e) {
    if (e.key in keys) post([5, keys[e.key], 0, 0]);
  });
  // The back gesture or button is the phone's back key: the page keeps one entry of its own in
  // the history, so going back stays in the page and is handed to the program.
  history.replaceState({tiltaim: 'base'}, '');
  history.pushState({tiltaim: 'screen'}, '');
  window.addEventListener('popstate', function () {
    post([4, keys.Escape, 0, 0]);
    post([5, keys.Escape, 0, 0]);
    history.pushState({tiltaim: 'screen'}, '');
  });
  // Portrait where the browser allows it (most do only in full screen).
  document.addEventListener('fullscreenchange', function () {
    if (document.fullscreenElement && screen.orientation && screen.orientation.lock)
      screen.orientation.lock('portrait').catch(function () {});
  });
  // The newest angles, kept from the start: a browser may send one event only until they change.
  var lastOrientation = null;
  window.addEventListener('deviceorientation', function (e) {
    if (e.alpha === null || e.beta === null || e.gamma === null) return;
    lastOrientation = [e.alpha, e.beta, e.gamma];
    var w = web();
    if (w) w.orientation = lastOrientation;
  });

  // --- orientation: whether the browser gives one ---
  function probeOrientation(done) {
    var finished = false;
    function finish(found) {
      if (finished) return;
      finished = true;
      window.removeEventListener('deviceorientation', listen);
      done(found);
    }
    function listen(e) {
      if (e.alpha !== null && e.beta !== null && e.gamma !== null) finish(true);
    }
    if (!('DeviceOrientationEvent' in window) || !window.isSecureContext) return finish(false);
    if (lastOrientation) return finish(true);
    window.addEventListener('deviceorientation', listen);
    setTimeout(function () {
      finish(false);
    }, 1000);
  }

  function startProgram(orientation) {
    Module.arguments.push('--orientation', orientation);
    say(orientation === 'motion' ? 'page: orientation from the browser'
                                 : 'page: no orientation from the browser: the emulated phone');
    if (params.has('verbose')) Module.arguments.push('--verbose');
    if (orientation === 'emulated')
      showNotice('This browser gives no orientation, so this page is the emulated phone: drag ' +
                 'with the mouse or use the arrow keys to aim, Home to recentre.');
    var script = document.createElement('script');
    script.src = 'tiltaim_phone.js';
    document.body.appendChild(script);
  }

  function chooseOrientation() {
    var given = params.get('orientation');
    if (given === 'motion' || given === 'emulated') return startProgram(given);
    probeOrientation(function (found) {
      startProgram(found ? 'motion' : 'emulated');
    });
  }

  if (params.has('script')) {
    fetch(params.get('script'), {cache: 'no-store'}).then(function (r) {
      if (!r.ok) throw new Error('HTTP ' + r.status);
      return r.text();
    }).then(runScript).catch(function (e) {
      say('tiltaim: cannot fetch the script ' + params.get('script') + ': ' + e.message);
    });
  }

  var fontReady = document.fonts ? document.fonts.load('16px "DejaVu Sans"') : Promise.resolve();
  fontReady.catch(function () {}).then(function () {
    // iOS gives orientation only after the user allowed it, from a tap.
    var ask = window.DeviceOrientationEvent && DeviceOrientationEvent.requestPermission;
    if (typeof ask !== 'function' || params.has('orientation')) return chooseOrientation();
    start.hidden = false;
    start.addEventListener('click', function () {
      start.hidden = true;
      DeviceOrientationEvent.requestPermission().then(function (answer) {
        // A desktop browser may allow it and still have no sensor to give.
        if (answer !== 'granted') return startProgram('emulated');
        probeOrientation(function (found) {
          startProgram(found ? 'motion' : 'emulated');
        });
      }).catch(function () {
        startProgram('emulated');
      });
    }, {once: true});
  });
})();

// The browser's side of the page's platform backends, linked in with --js-library: the canvas,
// the input events, the WebSocket, the announcement fetch, the orientation, localStorage and the
// frame pacing. C++ reaches each function by its name (platform/web/web_imports.h); the page's
// glue (page.js) sets up what they read (Module.tiltaim).
mergeInto(LibraryManager.library, {
  $tiltaimWeb__postset: 'tiltaimWeb.init();',
  $tiltaimWeb__deps: ['malloc'],
  $tiltaimWeb: {
    events: [],  // input events for the next frame: [kind, id, x, y]
    net: [],     // WebSocket events: [kind, bytes]
    socket: null,
    wake: null,  // resolves the pending sleep
    ctx: null,
    announcement: null,  // the served desktop's announcement bytes, newest
    orientation: null,   // [alpha, beta, gamma] degrees, newest
    init: function () {
      var page = (Module.tiltaim = Module.tiltaim || {});
      page.web = tiltaimWeb;
    },
    // A malloc'ed UTF-8 copy of `text`, for C++ to free.
    newString: function (text) {
      var size = lengthBytesUTF8(text) + 1;
      var out = _malloc(size);
      stringToUTF8(text, out, size);
      return out;
    },
    post: function (event) {
      tiltaimWeb.events.push(event);
    },
    wakeUp: function (why) {
      var wake = tiltaimWeb.wake;
      if (wake) {
        tiltaimWeb.wake = null;
        wake(why);
      }
    },
    canvas: function () {
      return document.getElementById('screen');
    },
    colour: function (r, g, b, a) {
      function c(v) {
        return Math.round(Math.min(1, Math.max(0, v)) * 255);
      }
      return 'rgba(' + c(r) + ',' + c(g) + ',' + c(b) + ',' + Math.min(1, Math.max(0, a)) + ')';
    },
    font: function (size) {
      return size + 'px "DejaVu Sans", sans-serif';
    },
    // The font's ascent over its size. The native text backend puts a line's top that far above
    // its baseline (DejaVu Sans: 0.928), where the canvas' 'top' baseline is the em box's top,
    // about 0.13 of the size lower; so the page draws from the baseline as natively.
    ascent: function () {
      if (!tiltaimWeb.ascentRatio) {
        var ctx = tiltaimWeb.measureContext();
        ctx.font = tiltaimWeb.font(100);
        var box = ctx.measureText('Hg').fontBoundingBoxAscent;
        tiltaimWeb.ascentRatio = box > 0 ? box / 100 : 0.928;
      }
      return tiltaimWeb.ascentRatio;
    },
    measureContext: function () {
      var canvas = tiltaimWeb.measure || (tiltaimWeb.measure = document.createElement('canvas'));
      return canvas.getContext('2d');
    },
  },

  // --- the canvas ---
  tiltaim_canvas_size__deps: ['$tiltaimWeb'],
  tiltaim_canvas_size: function (width, height) {
    var canvas = tiltaimWeb.canvas();
    var ratio = window.devicePixelRatio || 1;
    var w = Math.max(1, Math.round(canvas.clientWidth * ratio));
    var h = Math.max(1, Math.round(canvas.clientHeight * ratio));
    HEAP32[width >> 2] = w;
    HEAP32[height >> 2] = h;
  },
  tiltaim_device_pixel_ratio: function () {
    return window.devicePixelRatio || 1;
  },
  tiltaim_canvas_begin__deps: ['$tiltaimWeb'],
  tiltaim_canvas_begin: function (w, h) {
    var canvas = tiltaimWeb.canvas();
    if (canvas.width !== w || canvas.height !== h) {
      canvas.width = w;
      canvas.height = h;
    }
    var ctx = (tiltaimWeb.ctx = canvas.getContext('2d'));
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.clearRect(0, 0, w, h);
    ctx.textBaseline = 'alphabetic';
  },
  tiltaim_canvas_rect__deps: ['$tiltaimWeb'],
  tiltaim_canvas_rect: function (x, y, w, h, r, g, b, a) {
    var ctx = tiltaimWeb.ctx;
    ctx.fillStyle = tiltaimWeb.colour(r, g, b, a);
    ctx.fillRect(x, y, w, h);
  },
  // The built-in pictures of core/ui/pictures.h: 1 disc, 2 ring, 3 rounded (corner in window
  // pixels), 4 triangle pointing right, 5 pause. `fill` 1 horizontal, 2 vertical, 3 radial cut
  // the shape to `amount` of it.
  tiltaim_canvas_shape__deps: ['$tiltaimWeb'],
  tiltaim_canvas_shape: function (kind, x, y, w, h, r, g, b, a, fill, amount, corner) {
    var ctx = tiltaimWeb.ctx;
    ctx.save();
    if (fill === 1 || fill === 2 || fill === 3) {
      ctx.beginPath();
      if (fill === 1) ctx.rect(x, y, w * amount, h);
      else if (fill === 2) ctx.rect(x, y + h * (1 - amount), w, h * amount);
      else {
        ctx.moveTo(x + w / 2, y + h / 2);
        ctx.arc(x + w / 2, y + h / 2, Math.max(w, h), -Math.PI / 2,
                -Math.PI / 2 + 2 * Math.PI * amount);
        ctx.closePath();
      }
      ctx.clip();
    }
    ctx.fillStyle = tiltaimWeb.colour(r, g, b, a);
    ctx.beginPath();
    if (kind === 1) {
      ctx.ellipse(x + w / 2, y + h / 2, w / 2, h / 2, 0, 0, 2 * Math.PI);
      ctx.fill();
    } else if (kind === 2) {
      // 12 of 128 picture pixels wide.
      var t = Math.min(w, h) * 12 / 128;
      ctx.ellipse(x + w / 2, y + h / 2, w / 2, h / 2, 0, 0, 2 * Math.PI);
      ctx.ellipse(x + w / 2, y + h / 2, Math.max(0, w / 2 - t), Math.max(0, h / 2 - t), 0, 0,
                  2 * Math.PI, true);
      ctx.fill();
    } else if (kind === 3) {
      var c = Math.max(0, Math.min(corner, w / 2, h / 2));
      ctx.moveTo(x + c, y);
      ctx.arcTo(x + w, y, x + w, y + h, c);
      ctx.arcTo(x + w, y + h, x, y + h, c);
      ctx.arcTo(x, y + h, x, y, c);
      ctx.arcTo(x, y, x + w, y, c);
      ctx.closePath();
      ctx.fill();
    } else if (kind === 4) {
      ctx.moveTo(x + w * 0.25, y + h * 0.15);
      ctx.lineTo(x + w * 0.85, y + h * 0.5);
      ctx.lineTo(x + w * 0.25, y + h * 0.85);
      ctx.closePath();
      ctx.fill();
    } else if (kind === 5) {
      ctx.rect(x + w * 0.25, y + h * 0.2, w * 0.17, h * 0.6);
      ctx.rect(x + w * 0.58, y + h * 0.2, w * 0.17, h * 0.6);
      ctx.fill();
    } else {
      ctx.fillRect(x, y, w, h);
    }
    ctx.restore();
  },
  tiltaim_canvas_text__deps: ['$tiltaimWeb'],
  tiltaim_canvas_text: function (text, x, y, size, r, g, b, a) {
    var ctx = tiltaimWeb.ctx;
    ctx.font = tiltaimWeb.font(size);
    ctx.fillStyle = tiltaimWeb.colour(r, g, b, a);
    ctx.fillText(UTF8ToString(text), x, y + size * tiltaimWeb.ascent());
  },
  tiltaim_canvas_triangle__deps: ['$tiltaimWeb'],
  tiltaim_canvas_triangle: function (x0, y0, x1, y1, x2, y2, r, g, b, a) {
    var ctx = tiltaimWeb.ctx;
    ctx.fillStyle = tiltaimWeb.colour(r, g, b, a);
    ctx.beginPath();
    ctx.moveTo(x0, y0);
    ctx.lineTo(x1, y1);
    ctx.lineTo(x2, y2);
    ctx.closePath();
    ctx.fill();
  },
  tiltaim_canvas_clip_push__deps: ['$tiltaimWeb'],
  tiltaim_canvas_clip_push: function (x, y, w, h) {
    var ctx = tiltaimWeb.ctx;
    ctx.save();
    ctx.beginPath();
    ctx.rect(x, y, w, h);
    ctx.clip();
  },
  tiltaim_canvas_clip_pop__deps: ['$tiltaimWeb'],
  tiltaim_canvas_clip_pop: function () {
    tiltaimWeb.ctx.restore();
  },
  tiltaim_text_width__deps: ['$tiltaimWeb'],
  tiltaim_text_width: function (text, size) {
    var ctx = tiltaimWeb.measureContext();
    ctx.font = tiltaimWeb.font(size);
    return ctx.measureText(UTF8ToString(text)).width;
  },

  // --- the window ---
  tiltaim_full_screen: function () {
    return document.fullscreenElement ? 1 : 0;
  },
  tiltaim_set_full_screen: function (on) {
    if (on && !document.fullscreenElement && document.documentElement.requestFullscreen)
      document.documentElement.requestFullscreen().catch(function () {});
    else if (!on && document.fullscreenElement) document.exitFullscreen().catch(function () {});
  },
  tiltaim_has_focus: function () {
    return document.hasFocus() ? 1 : 0;
  },
  tiltaim_set_title: function (text) {
    document.title = UTF8ToString(text);
  },
  // Keeps the screen on while a desktop is connected (Screen Wake Lock; the browser drops the
  // lock when the page is hidden, so it is asked for again when it shows).
  tiltaim_keep_awake__deps: ['$tiltaimWeb'],
  tiltaim_keep_awake: function (on) {
    var web = tiltaimWeb;
    web.awake = !!on;
    if (on && !web.lock && navigator.wakeLock) {
      navigator.wakeLock.request('screen').then(function (lock) {
        if (!web.awake) return lock.release();
        web.lock = lock;
        lock.addEventListener('release', function () {
          web.lock = null;
        });
      }).catch(function () {});
    } else if (!on && web.lock) {
      web.lock.release().catch(function () {});
      web.lock = null;
    }
  },
  // The last frame drawn, as a PNG the browser downloads under the name `name` (its folders
  // dropped: a page can only suggest a file name).
  tiltaim_canvas_download__deps: ['$tiltaimWeb'],
  tiltaim_canvas_download: function (name) {
    var file = UTF8ToString(name).split(/[\\/]/).pop() || 'tiltaim.png';
    tiltaimWeb.canvas().toBlob(function (blob) {
      if (!blob) return;
      var url = URL.createObjectURL(blob);
      var link = document.createElement('a');
      link.href = url;
      link.download = file;
      document.body.appendChild(link);
      link.click();
      link.remove();
      // The download has its own copy once it started.
      setTimeout(function () {
        URL.revokeObjectURL(url);
      }, 60000);
    }, 'image/png');
  },
  // The page was asked to quit (the back key on the first screen): leave it, as a native app
  // closes.
  tiltaim_leave_page: function () {
    if (history.length > 1) history.go(-2);
  },

  // --- input: kinds 1 down, 2 move, 3 up, 4 key down, 5 key up, 6 hover, 7 leave ---
  tiltaim_next_input__deps: ['$tiltaimWeb'],
  tiltaim_next_input: function (kind, id, x, y) {
    var e = tiltaimWeb.events.shift();
    if (!e) return 0;
    HEAP32[kind >> 2] = e[0];
    HEAP32[id >> 2] = e[1];
    HEAPF32[x >> 2] = e[2];
    HEAPF32[y >> 2] = e[3];
    return 1;
  },

  // --- orientation: the newest DeviceOrientationEvent and the screen's angle ---
  tiltaim_orientation__deps: ['$tiltaimWeb'],
  tiltaim_orientation: function (out) {
    var o = tiltaimWeb.orientation;
    if (!o) return 0;
    HEAPF64[out >> 3] = o[0];
    HEAPF64[(out >> 3) + 1] = o[1];
    HEAPF64[(out >> 3) + 2] = o[2];
    var angle = screen.orientation ? screen.orientation.angle : window.orientation || 0;
    HEAPF64[(out >> 3) + 3] = angle || 0;
    return 1;
  },

  // --- the WebSocket to the desktop that served the page; kinds 1 open, 2 message, 3 closed,
  // 4 never opened ---
  tiltaim_ws_open__deps: ['$tiltaimWeb'],
  tiltaim_ws_open: function () {
    var web = tiltaimWeb;
    var scheme = location.protocol === 'https:' ? 'wss://' : 'ws://';
    var socket;
    try {
      socket = new WebSocket(scheme + location.host + '/', 'tiltaim');
    } catch (e) {
      return 0;
    }
    socket.binaryType = 'arraybuffer';
    var opened = false;
    socket.onopen = function () {
      if (web.socket !== socket) return;
      opened = true;
      web.net.push([1, null]);
      web.wakeUp(1);
    };
    socket.onmessage = function (event) {
      if (web.socket !== socket || !(event.data instanceof ArrayBuffer)) return;
      web.net.push([2, new Uint8Array(event.data)]);
      web.wakeUp(1);
    };
    socket.onclose = function () {
      if (web.socket !== socket) return;
      web.socket = null;
      web.net.push([opened ? 3 : 4, null]);
      web.wakeUp(1);
    };
    web.socket = socket;
    web.net = [];
    return 1;
  },
  tiltaim_ws_close__deps: ['$tiltaimWeb'],
  tiltaim_ws_close: function () {
    var socket = tiltaimWeb.socket;
    tiltaimWeb.socket = null;
    tiltaimWeb.net = [];
    if (socket) socket.close();
  },
  tiltaim_ws_send__deps: ['$tiltaimWeb'],
  tiltaim_ws_send: function (bytes, length) {
    var socket = tiltaimWeb.socket;
    if (!socket || socket.readyState !== 1) return 0;
    socket.send(HEAPU8.slice(bytes, bytes + length));
    return 1;
  },
  tiltaim_ws_pending__deps: ['$tiltaimWeb'],
  tiltaim_ws_pending: function () {
    return tiltaimWeb.net.length;
  },
  // Copies the next event's bytes (at most `capacity`) to `out`; returns its kind, 0 for none.
  // `length` gets the bytes' full length, so a caller can grow its buffer and ask again.
  tiltaim_ws_next__deps: ['$tiltaimWeb'],
  tiltaim_ws_next: function (out, capacity, length) {
    var e = tiltaimWeb.net[0];
    if (!e) return 0;
    var n = e[1] ? e[1].length : 0;
    HEAP32[length >> 2] = n;
    if (n > capacity) return -1;
    tiltaimWeb.net.shift();
    if (n) HEAPU8.set(e[1], out);
    return e[0];
  },

  // --- the served desktop's announcement (GET /announcement), fetched every `interval_ms` ---
  tiltaim_announcement_start__deps: ['$tiltaimWeb'],
  tiltaim_announcement_start: function (interval_ms) {
    var web = tiltaimWeb;
    if (web.announcing) return;
    web.announcing = true;
    function fetchOnce() {
      if (!web.announcing) return;
      fetch('/announcement', {cache: 'no-store'}).then(function (response) {
        return response.ok ? response.arrayBuffer() : null;
      }).then(function (body) {
        if (body) web.announcement = new Uint8Array(body);
      }).catch(function () {}).finally(function () {
        web.announceTimer = setTimeout(fetchOnce, interval_ms);
      });
    }
    fetchOnce();
  },
  tiltaim_announcement_stop__deps: ['$tiltaimWeb'],
  tiltaim_announcement_stop: function () {
    tiltaimWeb.announcing = false;
    clearTimeout(tiltaimWeb.announceTimer);
  },
  tiltaim_announcement_take__deps: ['$tiltaimWeb'],
  tiltaim_announcement_take: function (out, capacity) {
    var a = tiltaimWeb.announcement;
    if (!a) return -1;
    tiltaimWeb.announcement = null;
    var n = Math.min(a.length, capacity);
    HEAPU8.set(a.subarray(0, n), out);
    return a.length;
  },
  tiltaim_device_name__deps: ['$tiltaimWeb'],
  tiltaim_device_name: function () {
    var ua = navigator.userAgent;
    var browser = /Firefox\//.test(ua) ? 'Firefox' : /Edg\//.test(ua) ? 'Edge'
                : /Chrom(e|ium)\//.test(ua) ? 'Chrome' : /Safari\//.test(ua) ? 'Safari' : 'Browser';
    var system = /Android/.test(ua) ? 'Android' : /iPhone|iPad|iPod/.test(ua) ? 'iOS'
               : /Mac OS X/.test(ua) ? 'macOS' : /Windows/.test(ua) ? 'Windows'
               : /Linux/.test(ua) ? 'Linux' : '';
    return tiltaimWeb.newString(system ? browser + ' on ' + system : browser);
  },
  tiltaim_open_url: function (url) {
    window.open(UTF8ToString(url), '_blank', 'noopener');
  },
  tiltaim_page_host__deps: ['$tiltaimWeb'],
  tiltaim_page_host: function () {
    return tiltaimWeb.newString(location.hostname);
  },

  // --- localStorage; a missing key reads as null (0) ---
  tiltaim_storage_get__deps: ['$tiltaimWeb'],
  tiltaim_storage_get: function (key) {
    var value = null;
    try {
      value = window.localStorage.getItem(UTF8ToString(key));
    } catch (e) {}
    return value === null ? 0 : tiltaimWeb.newString(value);
  },
  tiltaim_storage_set: function (key, value) {
    try {
      window.localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
      return 1;
    } catch (e) {
      return 0;
    }
  },

  // --- frame pacing: sleeps until the next animation frame (returns 0), or until network news
  // arrive first (1). A hidden page gets no animation frames; its frames then come every
  // `hidden_ms`, so the connection keeps its timers. ---
  tiltaim_sleep_until_frame__deps: ['$tiltaimWeb'],
  tiltaim_sleep_until_frame: function (hidden_ms) {
    return Asyncify.handleSleep(function (wakeUp) {
      var web = tiltaimWeb;
      if (web.net.length) return wakeUp(1);
      var done = false;
      var frame = 0, timer = 0;
      function finish(why) {
        if (done) return;
        done = true;
        web.wake = null;
        cancelAnimationFrame(frame);
        clearTimeout(timer);
        wakeUp(why);
      }
      web.wake = finish;
      frame = requestAnimationFrame(function () {
        finish(0);
      });
      timer = setTimeout(function () {
        finish(0);
      }, hidden_ms);
    });
  },
  tiltaim_sleep_ms__deps: ['$tiltaimWeb'],
  tiltaim_sleep_ms: function (ms) {
    return Asyncify.handleSleep(function (wakeUp) {
      var web = tiltaimWeb;
      if (web.net.length) return wakeUp(1);
      var timer = 0;
      web.wake = function (why) {
        clearTimeout(timer);
        wakeUp(why);
      };
      timer = setTimeout(function () {
        web.wake = null;
        wakeUp(0);
      }, ms);
    });
  },
});

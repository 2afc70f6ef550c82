// Where the page puts the picture and its panel (the buttons and the lines): the picture as
// large as the viewport lets it, at 4:3, or at the largest whole scale when the player chose
// so; the panel beside it, below it, or folded behind the menu button over the picture's
// corner when neither leaves it room. window.korvalidyLayout is what the page's script uses.
(function () {
  'use strict';

  var WIDTH = 640;
  var HEIGHT = 480;
  // A whole scale this little below the largest scale is taken instead: every game pixel
  // then the same square of screen pixels, for a picture a few per cent smaller.
  var WHOLE_WITHIN = 0.04;
  // Below 1:1 the picture shrinks down to this fraction; a viewport smaller still scrolls
  // rather than show a picture too small to play.
  var SMALLEST_SHRINK = 0.25;
  // Narrower than this, the panel's lines would break every word or two.
  var SIDE_PANEL_LEAST = 190;
  // Wider than this, the lines grow too long to read.
  var SIDE_PANEL_MOST = 380;
  var GAP = 8;
  // The player's choice of scales, kept for this address in the browser's storage.
  var SCALING_KEY = 'korvalidy.scaling';
  var WHOLE = 'whole';
  var FILL = 'fill';

  var canvas = document.getElementById('screen');
  var stage = document.getElementById('stage');
  var panel = document.getElementById('panel');
  var menu = document.getElementById('menu');
  var wholeBox = document.getElementById('whole-scales');
  var body = document.body;

  // A stored value that is neither choice (damaged, or from elsewhere) gives the default.
  function storedScaling() {
    try {
      return window.localStorage.getItem(SCALING_KEY) === WHOLE ? WHOLE : FILL;
    } catch (e) {
      return FILL;  // a browser that keeps no storage for the page
    }
  }

  function storeScaling(scaling) {
    try {
      window.localStorage.setItem(SCALING_KEY, scaling);
    } catch (e) {
      // Kept for this page only, then.
    }
  }

  // The picture's size in device pixels for a room of width x height CSS pixels: 4n x 3n, so
  // that it is exactly 4:3 and a whole number of device pixels (the browser then has no
  // fraction of a pixel to smooth).
  function pictureSize(width, height, ratio, wholeOnly) {
    var quarters = Math.min(Math.floor(width * ratio) / 4, Math.floor(height * ratio) / 3);
    var most = quarters / (WIDTH / 4);
    var whole = Math.floor(most);
    var n;
    if (most < 1) {
      n = Math.max(quarters, SMALLEST_SHRINK * WIDTH / 4);
    } else if (wholeOnly || whole >= most * (1 - WHOLE_WITHIN)) {
      n = whole * WIDTH / 4;
    } else {
      n = quarters;
    }
    n = Math.floor(n);
    return { width: 4 * n, height: 3 * n };
  }

  // A CSS length that falls on a device pixel's edge.
  function snap(length, ratio) {
    return Math.round(length * ratio) / ratio;
  }

  function place(element, left, top, width) {
    element.style.left = left + 'px';
    element.style.top = top + 'px';
    element.style.width = width === undefined ? '' : width + 'px';
  }

  function setMode(mode) {
    ['side', 'below', 'folded'].forEach(function (m) {
      body.classList.toggle(m, m === mode);
    });
  }

  function panelHeight() {
    return panel.getBoundingClientRect().height;
  }

  // The panel in the room the picture leaves at its right: the two side by side, centred.
  function trySide(room, picture, ratio) {
    var spare = room.width - picture.width - GAP;
    if (spare < SIDE_PANEL_LEAST) return false;
    var width = Math.min(spare, SIDE_PANEL_MOST);
    setMode('side');
    place(panel, 0, 0, width);
    if (panelHeight() > room.height) return false;
    var left = snap(Math.max(0, (room.width - picture.width - GAP - width) / 2), ratio);
    var top = snap((room.height - picture.height) / 2, ratio);
    place(stage, left, top);
    place(panel, left + picture.width + GAP, top, width);
    return true;
  }

  // The panel under the picture, as wide as the viewport lets a bar be read.
  function tryBelow(room, picture, ratio) {
    var width = Math.min(room.width, Math.max(picture.width, WIDTH));
    setMode('below');
    place(panel, 0, 0, width);
    var height = panelHeight();
    if (picture.height + height > room.height) return false;
    var top = snap((room.height - picture.height - height) / 2, ratio);
    place(stage, snap((room.width - picture.width) / 2, ratio), top);
    place(panel, snap((room.width - width) / 2, ratio), top + picture.height);
    return true;
  }

  // The picture alone in the room, the menu button over its top right corner and the panel,
  // when open, below the button.
  function fold(room, picture, ratio) {
    setMode('folded');
    var left = snap(Math.max(0, (room.width - picture.width) / 2), ratio);
    var top = snap(Math.max(0, (room.height - picture.height) / 2), ratio);
    place(stage, left, top);
    var width = Math.min(room.width, SIDE_PANEL_MOST);
    var right = Math.min(left + picture.width, room.width);
    place(panel, Math.max(0, right - width), top, width);
  }

  // Kept open while the page has something to say that the player must see: its loading,
  // the end of the run.
  var held = false;
  var opened = false;
  function setOpen(open) {
    opened = open;
    body.classList.toggle('open', open || held);
    menu.setAttribute('aria-expanded', String(open || held));
  }

  function fit() {
    var full = document.fullscreenElement === stage;
    // In fullscreen the stage is alone, the canvas centred in it by the style sheet. Out of
    // it the room is the whole viewport: a scroll bar that the panel's trials bring shows
    // only while they last.
    var room = full ? { width: stage.clientWidth, height: stage.clientHeight }
        : { width: window.innerWidth, height: window.innerHeight };
    var ratio = window.devicePixelRatio || 1;
    var size = pictureSize(room.width, room.height, ratio, wholeBox.checked);
    var picture = { width: size.width / ratio, height: size.height / ratio };
    canvas.style.width = picture.width + 'px';
    canvas.style.height = picture.height + 'px';
    canvas.classList.toggle('shrunk', size.width < WIDTH);
    if (full) return;
    stage.style.width = picture.width + 'px';
    stage.style.height = picture.height + 'px';
    if (!trySide(room, picture, ratio) && !tryBelow(room, picture, ratio)) {
      fold(room, picture, ratio);
    }
  }

  function hold(open) {
    held = open;
    setOpen(opened);
    fit();
  }

  // The canvas takes the keys again: the game's keys never go to the page's controls.
  function backToGame() {
    if (opened) setOpen(false);
    canvas.focus();
  }

  menu.addEventListener('click', function () {
    setOpen(!opened);
  });

  // A control used with the pointer gives the focus back to the canvas once it has done its
  // part; one used with the keyboard keeps it, so that Tab goes on to the next. Escape on
  // any control goes back to the game.
  var byPointer = false;
  panel.addEventListener('pointerdown', function () { byPointer = true; }, true);
  panel.addEventListener('keydown', function (event) {
    byPointer = false;
    if (event.key === 'Escape') {
      event.preventDefault();
      backToGame();
    }
  }, true);
  // A button has the focus from its press on; the choice's box takes it after its label's
  // click, and is done at its change.
  panel.addEventListener('click', function (event) {
    var target = event.target;
    // The online form wants its typing; the menu button opens the panel to use.
    if (byPointer && target.closest('button') && !target.closest('#online, #menu')) {
      backToGame();
    }
  });

  wholeBox.checked = storedScaling() === WHOLE;
  wholeBox.addEventListener('change', function () {
    storeScaling(wholeBox.checked ? WHOLE : FILL);
    fit();
    if (byPointer) backToGame();
  });
  stage.addEventListener('mousedown', backToGame);
  window.addEventListener('resize', fit);
  document.addEventListener('fullscreenchange', fit);

  window.korvalidyLayout = {
    fit: fit,
    // Whether the folded panel stays open whatever the menu button says.
    hold: hold,
    backToGame: backToGame
  };
})();

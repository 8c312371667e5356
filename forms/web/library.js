// The backend's side in the page: each function does one thing that web_desktop.cpp asks
// for, on the elements of the page's desktop (desktop.js, handed to the program as
// Module.desktop), and each element's events go back to the backend's exported functions.
mergeInto(LibraryManager.library, {
  $FormsPage: {
    windows: {},  // id -> ClassicWindow
    buttons: {},  // id -> [window, <button>]
    timers: {},   // id -> interval
    wake: null,   // resumes the sleeping loop
  },

  forms_page_window_new__deps: ['$FormsPage'],
  forms_page_window_new: function (id, caption, sizeable, icons, left, top, clientWidth, clientHeight, frameSide,
                                   frameTop, face, minWidth, minHeight) {
    FormsPage.windows[id] = Module['desktop'].createWindow({
      caption: UTF8ToString(caption), sizeable: !!sizeable, icons: icons, left: left, top: top,
      clientWidth: clientWidth, clientHeight: clientHeight, frameSide: frameSide, frameTop: frameTop, face: face,
      minWidth: minWidth, minHeight: minHeight,
    }, {
      pointer: function (x, y, shift) { Module['_forms_web_pointer'](id, x, y, shift); },
      pointerLeft: function () { Module['_forms_web_pointer_left'](id); },
      key: function (key, down, shift) { return Module['_forms_web_key'](id, key, down ? 1 : 0, shift) !== 0; },
      moved: function (l, t) { Module['_forms_web_moved'](id, l, t); },
      resized: function (w, h) { Module['_forms_web_resized'](id, w, h); },
      close: function () { Module['_forms_web_close'](id); },
      dragged: function (l, t) { Module['_forms_web_dragged'](id, l, t); },
      workAreaChanged: function () { Module['_forms_web_work_area_changed'](id); },
    });
  },
  forms_page_window_font__deps: ['$FormsPage'],
  forms_page_window_font: function (id, pixels, rgb) {
    FormsPage.windows[id].setFont(pixels, rgb);
  },
  forms_page_window_caption__deps: ['$FormsPage'],
  forms_page_window_caption: function (id, caption) { FormsPage.windows[id].setCaption(UTF8ToString(caption)); },
  forms_page_window_place__deps: ['$FormsPage'],
  forms_page_window_place: function (id, left, top) { FormsPage.windows[id].place(left, top); },
  forms_page_window_size__deps: ['$FormsPage'],
  forms_page_window_size: function (id, w, h) { FormsPage.windows[id].setClientSize(w, h); },
  // Where the window stands: the backend asks the layer's placement rule (core/placement.h).
  forms_page_window_place_on_area__deps: ['$FormsPage'],
  forms_page_window_place_on_area: function (id, left, top, w, h) {
    FormsPage.windows[id].placeOnArea(left, top, w, h);
  },
  forms_page_window_bounds__deps: ['$FormsPage'],
  forms_page_window_bounds: function (id, left, top, w, h) { FormsPage.windows[id].setBounds(left, top, w, h); },
  forms_page_work_area: function (width, height) {
    var area = Module['desktop'].workArea();
    HEAP32[width >> 2] = area.width;
    HEAP32[height >> 2] = area.height;
  },
  forms_page_window_visible__deps: ['$FormsPage'],
  forms_page_window_visible: function (id, visible) { FormsPage.windows[id].setVisible(!!visible); },
  forms_page_window_free__deps: ['$FormsPage', '$FormsCheckSleep'],
  forms_page_window_free: function (id) {
    FormsCheckSleep();
    Module['desktop'].removeWindow(FormsPage.windows[id]);
    delete FormsPage.windows[id];
  },
  forms_page_shape__deps: ['$FormsPage'],
  forms_page_shape: function (id, name, left, top, width, height, penRgb, brushRgb, visible) {
    FormsPage.windows[id].shape(UTF8ToString(name), left, top, width, height, penRgb, brushRgb, !!visible);
  },

  forms_page_button_new__deps: ['$FormsPage'],
  forms_page_button_new: function (window, id, caption, left, top, width, height, visible, enabled, isDefault, rgb) {
    var w = FormsPage.windows[window];
    FormsPage.buttons[id] = [w, w.addButton(UTF8ToString(caption), left, top, width, height, !!visible, !!enabled,
                                            !!isDefault, rgb, {
      click: function () { Module['_forms_web_click'](id); },
      focus: function () { Module['_forms_web_focus'](id); },
    })];
  },
  forms_page_button_bounds__deps: ['$FormsPage'],
  forms_page_button_bounds: function (id, left, top, width, height) {
    var b = FormsPage.buttons[id];
    b[0].placeButton(b[1], left, top, width, height);
  },
  forms_page_button_caption__deps: ['$FormsPage'],
  forms_page_button_caption: function (id, caption) {
    var b = FormsPage.buttons[id];
    b[0].setButtonCaption(b[1], UTF8ToString(caption));
  },
  forms_page_button_visible__deps: ['$FormsPage'],
  forms_page_button_visible: function (id, visible) {
    var b = FormsPage.buttons[id];
    b[0].setButtonVisible(b[1], !!visible);
  },
  forms_page_button_enabled__deps: ['$FormsPage'],
  forms_page_button_enabled: function (id, enabled) { FormsPage.buttons[id][1].disabled = !enabled; },
  forms_page_button_default__deps: ['$FormsPage'],
  forms_page_button_default: function (id, isDefault) {
    FormsPage.buttons[id][1].classList.toggle('default', !!isDefault);
  },
  forms_page_button_pressed__deps: ['$FormsPage'],
  forms_page_button_pressed: function (id, pressed) {
    FormsPage.buttons[id][1].classList.toggle('pushed', !!pressed);
  },
  forms_page_button_focus__deps: ['$FormsPage'],
  forms_page_button_focus: function (id) {
    var b = FormsPage.buttons[id];
    b[0].focusButton(b[1]);
  },
  // A caption's size is the layer's to choose (forms/core/caption.h); the page measures.
  forms_page_focus_inset: function () { return Module['desktop'].focusInset(); },
  forms_page_caption_width__deps: ['$FormsPage'],
  forms_page_caption_width: function (id, pixels) {
    var b = FormsPage.buttons[id];
    return b[0].captionWidth(b[1], pixels);
  },
  forms_page_least_caption_size__deps: ['$FormsPage'],
  forms_page_least_caption_size: function (id) {
    var b = FormsPage.buttons[id];
    return b[0].leastCaptionSize(b[1]);
  },
  forms_page_button_caption_size__deps: ['$FormsPage'],
  forms_page_button_caption_size: function (id, pixels) {
    var b = FormsPage.buttons[id];
    b[0].setCaptionSize(b[1], pixels);
  },
  forms_page_button_free__deps: ['$FormsPage'],
  forms_page_button_free: function (id) {
    FormsPage.buttons[id][1].remove();
    delete FormsPage.buttons[id];
  },

  forms_page_timer_start__deps: ['$FormsPage'],
  forms_page_timer_start: function (id, ms) {
    FormsPage.timers[id] = setInterval(function () { Module['_forms_web_tick'](id); }, ms);
  },
  forms_page_timer_stop__deps: ['$FormsPage'],
  forms_page_timer_stop: function (id) {
    clearInterval(FormsPage.timers[id]);
    delete FormsPage.timers[id];
  },

  forms_page_error: function (title, message) {
    Module['desktop'].messageBox(UTF8ToString(title), UTF8ToString(message));
  },

  // The loop sleeps here, its stack set aside, until forms_page_wake.
  forms_page_wait__deps: ['$FormsPage', '$Asyncify', '$FormsCheckSleep'],
  forms_page_wait: function () {
    FormsCheckSleep();
    return Asyncify.handleSleep(function (wakeUp) { FormsPage.wake = wakeUp; });
  },
  // Called from inside a handler: the loop resumes once that handler has returned.
  forms_page_wake__deps: ['$FormsPage'],
  forms_page_wake: function () {
    var wake = FormsPage.wake;
    FormsPage.wake = null;
    if (wake) Promise.resolve().then(function () { wake(); });
  },

  // While the loop sets its stack aside for a sleep, the program does nothing else. A window
  // freed, another sleep or the program ending meanwhile means that a function between main and the sleep was
  // not rewritten to set its stack aside and ran on past it: the Asyncify list misses it.
  $FormsCheckSleep__deps: ['$Asyncify'],
  $FormsCheckSleep: function () {
    if (Asyncify.state === Asyncify.State.Unwinding) {
      abort('the program ran on past its sleep: forms/web/asyncify_only.json misses a function between main and ' +
            'forms_page_wait');
    }
  },
  forms_page_ended__deps: ['$FormsCheckSleep'],
  forms_page_ended: function (status) {
    FormsCheckSleep();
    if (Module['onProgramEnd']) Module['onProgramEnd'](status);
  },
});

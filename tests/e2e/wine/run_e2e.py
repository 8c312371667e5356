#!/usr/bin/env python3
"""End-to-end tests of the Windows programs under Wine on a virtual display.

    run_e2e.py BIN_DIR [WORK_DIR] [-k NAME] [--wine32 scripts/wine32.sh] [--programs DIR]

BIN_DIR holds Tumbrik.exe and Lorvane_1.exe (a build's bin, or the unpacked release archive),
and DIR (default BIN_DIR/../tests/e2e/wine) the test programs.
With --wine32 they run under the 32-bit Wine that script makes (the i686 build, the one shipped),
else under the host's wine64 (the x86_64 build). The user is simulated with xdotool; what the programs show is read from screenshots. Prints one
line per test and closes with "N passed, N failed"; exits non-zero on any failure. WORK_DIR
(default BIN_DIR/../wine-e2e) holds the fresh Wine prefix, removed after a clean run unless
KEEP_WINE_PREFIX is set.
"""

import argparse
import os
import shutil
import sys
import time
import traceback

from conformance import conformance_tests
from desktop import (VIRTUAL_DESKTOP_TITLE, Desktop, Program, TestFailure, click_close_box, luminance,
                     message_box, wait_for)

# What the frame lets the user do, as Wine tells the window manager (Motif hints).
MWM_RESIZE, MWM_MOVE, MWM_MINIMIZE, MWM_MAXIMIZE, MWM_CLOSE = 2, 4, 8, 16, 32


def check_frame(desk, window, expected):
    fields = desk.prop(window, "_MOTIF_WM_HINTS").split("=")[-1].split(",")
    functions = int(fields[1], 0) if len(fields) > 1 else None
    if functions != expected:
        raise TestFailure("frame functions %s, expected %#x" % (functions if functions is None else hex(functions),
                                                                   expected))


# --- Tumbrik ---

CELLS = [((cell % 3) * 100 + 10, (cell // 3) * 50 + 10) for cell in range(9)]
JUMPER_SIZE = (80, 30)
# Every cell lies above this line; the exit button lies below it.
JUMPER_REGION = (0, 0, 300, 150)
EXIT_BUTTON = (110, 160, 80, 30)


def jumper(desk, window):
    """(left, top, image) of the jumping button if it is fully drawn, else None."""
    img = desk.shot(window)
    box = img.bounds(JUMPER_REGION)
    if not box:
        return None
    left, top, right, bottom = box
    if (right - left, bottom - top) != JUMPER_SIZE:
        return None  # caught mid-repaint
    return left, top, img


def dark_pixels(img, left, top):
    """Pixels of text drawn in the enabled colour inside a button."""
    inner = (left + 3, top + 3, left + JUMPER_SIZE[0] - 3, top + JUMPER_SIZE[1] - 3)
    return img.count(inner, lambda p: luminance(p) < 60)


def text_width(img, left, top):
    inner = (left + 3, top + 3, left + JUMPER_SIZE[0] - 3, top + JUMPER_SIZE[1] - 3)
    face = img.at(left + JUMPER_SIZE[0] // 2, top + 4)
    box = img.bounds(inner, background=face, tolerance=40)
    return box[2] - box[0] if box else 0


def start(desk, exe, caption, timeout=30):
    """Starts a program and waits for its window; stops the program if the window never comes."""
    prog = Program(desk, exe)
    try:
        return prog, prog.window(caption, timeout)
    except BaseException:
        prog.stop()
        raise


def start_tumbrik(desk, bin_dir):
    return start(desk, os.path.join(bin_dir, "Tumbrik.exe"), "Form1")


def test_tumbrik_window_and_taskbar(desk, bin_dir):
    prog, window = start_tumbrik(desk, bin_dir)
    try:
        x, y, w, h = desk.geometry(window)
        if (w, h) != (300, 200):
            raise TestFailure("Form1's client area is %dx%d, expected 300x200" % (w, h))
        # A fixed frame with minimise and maximise boxes.
        check_frame(desk, window, MWM_MOVE | MWM_MINIMIZE | MWM_MAXIMIZE | MWM_CLOSE)
        # The task bar shows the application's title: its hidden owner window has it, and
        # Form1 itself stays off the task bar.
        owner = desk.prop(window, "WM_TRANSIENT_FOR").split()[-1]
        if '"Tumbrik"' not in desk.prop(owner, "WM_NAME"):
            raise TestFailure("Form1's owner is not titled Tumbrik: " + desk.prop(owner, "WM_NAME"))
        if "SKIP_TASKBAR" in desk.prop(owner, "_NET_WM_STATE"):
            raise TestFailure("the application window is kept off the task bar")
        if "SKIP_TASKBAR" not in desk.prop(window, "_NET_WM_STATE"):
            raise TestFailure("Form1 has a task-bar button of its own")
        # The exit button is drawn where the layout puts it, and the jumper appears later.
        img = desk.shot(window)
        ex, ey, ew, eh = EXIT_BUTTON
        if img.bounds((0, 152, 300, 200)) != (ex, ey, ex + ew, ey + eh):
            raise TestFailure("exit button at %s, expected %s" % (img.bounds((0, 152, 300, 200)), EXIT_BUTTON))
    finally:
        prog.stop()


def test_tumbrik_button_jumps_between_cells(desk, bin_dir):
    prog, window = start_tumbrik(desk, bin_dir)
    try:
        shown_at = time.monotonic()
        first = wait_for("the jumping button", lambda: jumper(desk, window), timeout=10)
        delay = time.monotonic() - shown_at
        # Its timer ticks every 500 ms; a loaded machine may draw it late, but not this late.
        if delay > 5:
            raise TestFailure("the jumping button appeared %.1f s after the window" % delay)
        seen = []
        deadline = time.monotonic() + 15
        while time.monotonic() < deadline and len(set(seen)) < 3:
            found = jumper(desk, window)
            if found:
                seen.append(found[:2])
            time.sleep(0.1)
        for pos in [first[:2]] + seen:
            if pos not in CELLS:
                raise TestFailure("jumping button at %s, not at a grid cell" % (pos,))
        if len(set(seen)) < 2:
            raise TestFailure("the button stayed at %s" % (seen[:1],))
        return "appeared %.1f s after the window, seen at %d cells" % (delay, len(set(seen)))
    finally:
        prog.stop()


def test_tumbrik_timer_ticks_every_half_second(desk, bin_dir):
    """Over 8 s the button jumps as a 500 ms timer makes it: never more often, and on average
    every 0.5 s but for the ticks that draw the same cell again (one in nine). A timer of 250 ms
    or of 1 s fails this by far; the screenshots' own delay stays well inside its bounds."""
    prog, window = start_tumbrik(desk, bin_dir)
    try:
        wait_for("the jumping button", lambda: jumper(desk, window), timeout=10)
        changes = []
        last = None
        deadline = time.monotonic() + 8
        while time.monotonic() < deadline:
            found = jumper(desk, window)
            now = time.monotonic()
            if found and found[:2] != last:
                if last is not None:
                    changes.append(now)
                last = found[:2]
        if len(changes) < 2:
            raise TestFailure("the button moved %d times in 8 s" % len(changes))
        span = changes[-1] - changes[0]
        moves = len(changes) - 1
        ticks = span / 0.5
        if moves > ticks + 1.5:
            raise TestFailure("%d moves in %.2f s: faster than a tick every 500 ms" % (moves, span))
        mean = span / moves
        if not 0.4 <= mean <= 0.8:
            raise TestFailure("a move every %.2f s on average, expected 0.5 s and a few same-cell ticks" % mean)
        return "%d moves in %.2f s, one every %.2f s" % (moves, span, mean)
    finally:
        prog.stop()


def test_tumbrik_click_then_enter(desk, bin_dir):
    prog, window = start_tumbrik(desk, bin_dir)
    try:
        wx, wy, _, _ = desk.geometry(window)
        first = wait_for("the jumping button", lambda: jumper(desk, window), timeout=10)
        enabled_text = text_width(first[2], first[0], first[1])
        if dark_pixels(first[2], first[0], first[1]) == 0:
            raise TestFailure("the jumping button's caption is not drawn in the text colour")
        # The button may move between the screenshot and the click: aim again until it is hit.
        after = None
        misses = 0
        for attempt in range(10):
            left, top, _ = wait_for("the jumping button", lambda: jumper(desk, window), timeout=10)
            desk.click(wx + left + 40, wy + top + 15)

            def outcome():
                found = jumper(desk, window)
                if not found:
                    return None
                if found[:2] != (left, top):
                    return "missed"
                return found if dark_pixels(found[2], left, top) == 0 else None
            try:
                after = wait_for("the click to take effect", outcome, timeout=1.5)
            except TestFailure:
                after = None
            if after and after != "missed":
                break
            misses += 1
        else:
            raise TestFailure("no click landed on the jumping button")
        left, top, img = after
        if text_width(img, left, top) >= enabled_text:
            raise TestFailure("the caption did not change to the shorter 'Готово!'")
        # Greyed and still: the timer has stopped.
        stop_deadline = time.monotonic() + 1.6
        while time.monotonic() < stop_deadline:
            again = jumper(desk, window)
            if again and again[:2] != (left, top):
                raise TestFailure("the button moved on after the click: %s -> %s" % ((left, top), again[:2]))
            time.sleep(0.1)
        # The clicked button lost the focus when it was disabled: Enter goes to the default one.
        desk.key(window, "Return")
        code = prog.exit_code()
        if code != 0:
            raise TestFailure("exit code %d" % code)
        return "%d missed clicks before the hit" % misses
    finally:
        prog.stop()


def test_tumbrik_keys_close(desk, bin_dir):
    """Each way of closing the program from the keyboard or the frame, in a run of its own."""
    cases = [
        ("Enter on the focused default button", ["Return"]),
        ("Space on the focused button", ["space"]),
        ("Tab skips the jumper, then Space", ["Tab", "space"]),
        ("Alt+F4", ["alt+F4"]),
        ("the close box", None),
    ]
    for label, keys in cases:
        prog, window = start_tumbrik(desk, bin_dir)
        try:
            # Once the jumper is visible a Tab could wrongly land on it.
            wait_for("the jumping button", lambda: jumper(desk, window), timeout=10)
            if keys:
                desk.key(window, *keys)
            else:
                click_close_box(desk, window)
            code = prog.exit_code()
            if code != 0:
                raise TestFailure("%s: exit code %d" % (label, code))
        except TestFailure as e:
            raise TestFailure("%s: %s" % (label, e))
        finally:
            prog.stop()
    return "%d ways" % len(cases)


# --- Lorvane_1 ---

RUNAWAY_SIZE = (60, 20)


def directions():
    """The generator's draws of Random(4) from its unseeded state: 0 right, 1 left, 2 down, 3 up."""
    state = 0
    while True:
        state = (state * 134775813 + 1) % 2**32
        yield (state * 4) >> 32


def step(pos, direction, outer):
    left, top = pos
    w, h = RUNAWAY_SIZE
    left += {0: w, 1: -w}.get(direction, 0)
    top += {2: h, 3: -h}.get(direction, 0)
    left = max(left, 0)
    if outer[0] is not None and left + w > outer[0]:
        left = outer[0] - w
    top = max(top, 0)
    if outer[1] is not None and top + h > outer[1]:
        top = outer[1] - h
    return left, top


def runaway(desk, window, size=RUNAWAY_SIZE):
    """(left, top) of the runaway button; a button cut off at the right or bottom still shows
    its top-left corner."""
    img = desk.shot(window)
    box = img.bounds()
    if not box:
        return None
    left, top, right, bottom = box
    cut = right == img.width or bottom == img.height
    if (right - left, bottom - top) != size and not cut:
        return None  # caught mid-repaint
    return left, top


def start_lorvane(desk, bin_dir):
    return start(desk, os.path.join(bin_dir, "Lorvane_1.exe"), "MainForm")


def poke(desk, window, pos, i):
    """Puts the pointer on the button at pos: one movement over it."""
    wx, wy, cw, ch = desk.geometry(window)
    # A different point each time: a pointer that does not move is no movement.
    nudge = i % 3 - 1
    desk.move_pointer(wx + pos[0] + min(RUNAWAY_SIZE[0], cw - pos[0]) // 2 + nudge,
                      wy + pos[1] + min(RUNAWAY_SIZE[1], ch - pos[1]) // 2 + nudge)


def leave(desk, window, pos):
    """Takes the pointer to a corner of the window away from the button."""
    wx, wy, cw, ch = desk.geometry(window)
    for x, y in ((2, 2), (cw - 3, ch - 3), (cw - 3, 2), (2, ch - 3)):
        if not (pos[0] <= x < pos[0] + RUNAWAY_SIZE[0] and pos[1] <= y < pos[1] + RUNAWAY_SIZE[1]):
            desk.move_pointer(wx + x, wy + y)
            return


def chase(desk, window, pos, count, outer, draws):
    """Puts the pointer on the button count times; each time the button must make the next move
    of the fixed sequence. Returns the last position."""
    for i in range(count):
        d = next(draws)
        expected = step(pos, d, outer)
        poke(desk, window, pos, i)
        if expected != pos:
            wait_for("move %d (%s) from %s to %s" % (i + 1, "RLDU"[d], pos, expected),
                     lambda: runaway(desk, window) == expected, timeout=10)
        # A move that the clamp cancels shows nothing; the next one, in order after it, does.
        leave(desk, window, expected)
        pos = expected
    return pos


def test_lorvane_moves_in_fixed_sequence(desk, bin_dir):
    prog, window = start_lorvane(desk, bin_dir)
    try:
        _, _, w, h = desk.geometry(window)
        if (w, h) != (550, 352):
            raise TestFailure("client area %dx%d, expected 550x352 (688x440 at 120 dpi on 96 dpi)" % (w, h))
        check_frame(desk, window, MWM_RESIZE | MWM_MOVE | MWM_MINIMIZE | MWM_MAXIMIZE | MWM_CLOSE)
        start = wait_for("the button", lambda: runaway(desk, window), timeout=10)
        if start != (198, 115):
            raise TestFailure("button at %s, expected (198, 115)" % (start,))
        # Far from every edge: no clamping in these moves.
        pos = chase(desk, window, start, 10, (None, None), directions())
        # Pointer movement over the window itself moves nothing.
        wx, wy, _, _ = desk.geometry(window)
        for x, y in ((500, 300), (510, 320), (20, 330)):
            desk.move_pointer(wx + x, wy + y)
        if runaway(desk, window) != pos:
            raise TestFailure("the button moved without the pointer on it")
        return "10 moves R,R,U,R,L,D,L,R,L,L"
    finally:
        prog.stop()


def test_lorvane_clamps_to_new_outer_size(desk, bin_dir):
    prog, window = start_lorvane(desk, bin_dir)
    try:
        start = wait_for("the button", lambda: runaway(desk, window), timeout=10)
        draws = directions()

        def resize(client_w, client_h):
            desk.xdotool("windowsize", window, client_w, client_h)
            wait_for("the window at %dx%d" % (client_w, client_h),
                     lambda: desk.geometry(window)[2:] == (client_w, client_h))

        # Narrower than the button's first step to the right (198 + 60 + 60 > 300): the move
        # stops at the window's outer right edge, the client width plus a frame the test cannot
        # see and so measures.
        resize(300, 200)
        if next(draws) != 0:
            raise TestFailure("the sequence does not start to the right")
        poke(desk, window, start, 0)
        pos = wait_for("the first move", lambda: (lambda p: p if p and p != start else None)(runaway(desk, window)),
                       timeout=10)
        leave(desk, window, pos)
        fw = pos[0] + RUNAWAY_SIZE[0] - 300
        if pos[1] != start[1] or not 0 < fw <= 20:
            raise TestFailure("the first move ended at %s: a frame width of %d, expected the window's outer "
                              "width (client 300 plus a frame of 1 to 20 pixels)" % (pos, fw))
        # Wider by 20: the next move, right again, ends 20 pixels further on.
        resize(320, 200)
        pos = chase(desk, window, pos, 1, (320 + fw, None), draws)
        return "frame width %d; the right edge followed the resize to %d" % (fw, pos[0] + RUNAWAY_SIZE[0])
    finally:
        prog.stop()


def test_lorvane_opens_wholly_in_view_on_a_small_desktop(desk, bin_dir):
    """On a 640 x 480 desktop the window, which runs off it at its layout's place (192, 132),
    opens moved into the work area, frame and all."""
    width, height = 640, 480
    prog = Program(desk, os.path.join(bin_dir, "Lorvane_1.exe"), virtual_desktop=(width, height))
    try:
        screen = prog.window(VIRTUAL_DESKTOP_TITLE)
        window = prog.window("MainForm")

        def placed():
            # On a desktop of its own Wine draws the frame itself: the X window is the whole window.
            sx, sy, _, _ = desk.geometry(screen)
            x, y, w, h = desk.geometry(window)
            return x - sx, y - sy, w, h

        def in_view():
            left, top, w, h = placed()
            return left >= 0 and top >= 0 and left + w <= width and top + h <= height

        try:
            wait_for("the window wholly on the desktop", in_view, timeout=10)
        except TestFailure:
            raise TestFailure("MainForm stands at %d,%d, %dx%d on a %dx%d desktop" % (placed() + (width, height)))
        left, top, w, h = placed()
        # Space clicks the focused button, which closes the program and with it the desktop.
        desk.key(screen, "space")
        wait_for("the program to close", lambda: desk.window_gone(window), timeout=30)
        return "at %d,%d, %dx%d" % (left, top, w, h)
    finally:
        prog.stop()
        desk.restart_wine()


def test_lorvane_keys_close(desk, bin_dir):
    for key in ("space", "Return"):
        prog, window = start_lorvane(desk, bin_dir)
        try:
            wait_for("the button", lambda: runaway(desk, window), timeout=10)
            desk.key(window, key)
            code = prog.exit_code()
            if code != 0:
                raise TestFailure("%s: exit code %d" % (key, code))
        finally:
            prog.stop()
    return "Space and Enter"


def test_windows_scale_with_density(desk, bin_dir):
    """Each window scaled from its layout's density (Lorvane_1's 120 dpi, Tumbrik's 96) to the
    screen's, every size rounded as MulDiv rounds: at 120 dpi the runaway window keeps its
    layout's pixels and the 96-dpi one grows by a quarter; at 144 and 192 dpi both grow on.
    (Lorvane_1 at 192 dpi is larger than the test's screen: it is sized to the work area.)"""
    cases = [
        # dpi, program, window, client size, region to search, a button's bounds
        (120, "Lorvane_1.exe", "MainForm", (688, 440), None, (248, 144, 75, 25)),
        (120, "Tumbrik.exe", "Form1", (375, 250), (0, 190, 375, 250), (138, 200, 100, 38)),
        (144, "Lorvane_1.exe", "MainForm", (826, 528), None, (298, 173, 90, 30)),
        (144, "Tumbrik.exe", "Form1", (450, 300), (0, 228, 450, 300), (165, 240, 120, 45)),
        (192, "Tumbrik.exe", "Form1", (600, 400), (0, 304, 600, 400), (220, 320, 160, 60)),
    ]
    try:
        for dpi, exe, name, client, region, button in cases:
            desk.set_dpi(dpi)
            prog, window = start(desk, os.path.join(bin_dir, exe), name)
            try:
                size = desk.geometry(window)[2:]
                if size != client:
                    raise TestFailure("%s at %d dpi: client area %s, expected %s" % (name, dpi, size, client))
                x, y, w, h = button
                wait_for("%s's button at %s at %d dpi" % (name, button, dpi),
                         lambda: desk.shot(window).bounds(region) == (x, y, x + w, y + h), timeout=10)
            finally:
                prog.stop()
    finally:
        desk.set_dpi(96)
    return "%d windows at 120, 144 and 192 dpi" % len(cases)


def test_runaway_caption_fits_its_button(desk, bin_dir):
    """The runaway button's caption is drawn whole, clear of the focus rectangle and the button's
    edges, at every density: the layout's face is narrow, and the one standing in for it is drawn
    smaller where the caption would not fit."""
    notes = []
    try:
        for dpi in (96, 120, 144, 192):
            desk.set_dpi(dpi)
            prog, window = start_lorvane(desk, bin_dir)
            try:
                seen = []

                def captioned():
                    img = desk.shot(window)
                    b = img.bounds()
                    if not b or b[2] - b[0] < 40 or b[3] - b[1] < 15:
                        return False
                    left, top, right, bottom = b
                    # Inside the focus rectangle, which lies three or four pixels in.
                    inner = (left + 5, top + 5, right - 5, bottom - 5)
                    face = img.at(left + (right - left) // 2, top + 2)
                    ink = img.bounds(inner, background=face, tolerance=60)
                    seen[:] = [b, inner, ink]
                    return ink is not None

                wait_for("the runaway button's caption at %d dpi" % dpi, captioned, timeout=30)
                (left, top, right, bottom), inner, ink = seen
                if ink[0] <= inner[0] or ink[2] >= inner[2]:
                    raise TestFailure("the caption at %d dpi runs from %d to %d in a button from %d to %d: cut"
                                      % (dpi, ink[0], ink[2], left, right))
                notes.append("%d dpi %d of %d px" % (dpi, ink[2] - ink[0], right - left))
            finally:
                prog.stop()
    finally:
        desk.set_dpi(96)
    return ", ".join(notes)


# --- A change of screen density ---

# (left, top, width, height) of each button at 96 and at 144 dpi, and where to look for it.
DENSITY_BUTTONS = {
    96: {"Sample": (10, 10, 110, 30), "Grow": (140, 10, 110, 30), "Close": (140, 60, 110, 30)},
    144: {"Sample": (15, 15, 165, 45), "Grow": (210, 15, 165, 45), "Close": (210, 90, 165, 45)},
}


def caption_box(img, button):
    """(width, height) of the caption drawn inside a button."""
    x, y, w, h = button
    face = img.at(x + w // 2, y + 4)
    box = img.bounds((x + 4, y + 4, x + w - 4, y + h - 4), background=face, tolerance=40)
    return (box[2] - box[0], box[3] - box[1]) if box else None


def test_density_change_scales_the_window(desk, bin_dir):
    """A window told that its screen is now at 144 dpi goes where the message suggests (40
    pixels right, 30 down) and grows by half: client area, buttons and the buttons' captions."""
    exe = desk.test_program("DensityChange.exe")
    prog, window = start(desk, exe, "Density")
    try:
        def drawn(dpi):
            img = desk.shot(window)
            for x, y, w, h in DENSITY_BUTTONS[dpi].values():
                # Each button alone in a region around it.
                if img.bounds((x - 5, y - 5, x + w + 5, y + h + 5)) != (x, y, x + w, y + h):
                    return None
            return img

        wx, wy, w, h = desk.geometry(window)
        if (w, h) != (260, 100):
            raise TestFailure("client area %dx%d, expected 260x100" % (w, h))
        img = wait_for("the buttons at 96 dpi", lambda: drawn(96), timeout=10)
        before = caption_box(img, DENSITY_BUTTONS[96]["Sample"])
        if not before:
            raise TestFailure("no caption drawn on the sample button")

        x, y, bw, bh = DENSITY_BUTTONS[96]["Grow"]
        desk.click(wx + x + bw // 2, wy + y + bh // 2)
        wait_for("the client area at 390x150", lambda: desk.geometry(window)[2:] == (390, 150), timeout=10)
        wait_for("the window moved from %s by 40, 30" % ((wx, wy),),
                 lambda: desk.geometry(window)[:2] == (wx + 40, wy + 30), timeout=10)
        wx, wy = wx + 40, wy + 30
        img = wait_for("the buttons at 144 dpi", lambda: drawn(144), timeout=10)
        after = caption_box(img, DENSITY_BUTTONS[144]["Sample"])
        if not after or after[0] * 4 < before[0] * 5 or after[1] * 4 < before[1] * 5:
            raise TestFailure("the caption was %s and is %s: the font did not grow" % (before, after))

        # The close button is where the layer put it: a click outside where it was lands on it.
        x, y, bw, bh = DENSITY_BUTTONS[144]["Close"]
        desk.click(wx + x + bw * 3 // 4, wy + y + bh // 2)
        code = prog.exit_code()
        if code != 0:
            raise TestFailure("close button: exit code %d" % code)
        return "caption %dx%d -> %dx%d" % (before + after)
    finally:
        prog.stop()


# --- Shapes: the traffic-light window ---

LAMPS = [  # left, top, side and the colour the lamp lights with
    (25, 8, 61, (255, 0, 0)),
    (25, 88, 61, (255, 255, 0)),
    (25, 168, 61, (0, 255, 0)),
]


def lamp_colours(desk, window):
    """The colour at the centre of each lamp and on the top of its outline."""
    img = desk.shot(window)
    return ([img.at(x + side // 2, y + side // 2) for x, y, side, _ in LAMPS],
            [img.at(x + side // 2, y) for x, y, side, _ in LAMPS], img.background())


def test_traffic_light_shapes_follow_pointer(desk, bin_dir):
    exe = desk.test_program("TrafficLight.exe")
    prog, window = start(desk, exe, "Светофор")
    try:
        wx, wy, w, h = desk.geometry(window)
        if (w, h) != (112, 273):
            raise TestFailure("client area %dx%d, expected 112x273" % (w, h))
        check_frame(desk, window, MWM_MOVE | MWM_CLOSE)  # fixed, only a close box
        centres, outlines, face = lamp_colours(desk, window)
        if outlines != [colour for *_, colour in LAMPS]:
            raise TestFailure("lamp outlines %s, expected the pen colours" % outlines)
        if centres != [face] * 3:
            raise TestFailure("lamps filled %s before the pointer came: expected clear" % centres)
        # The pointer strictly inside a lamp lights that lamp only; elsewhere all are clear.
        cases = [(i, (x + side // 2, y + side // 2)) for i, (x, y, side, _) in enumerate(LAMPS)]
        cases += [(None, (3, 3)), (None, (LAMPS[0][0] + 4, LAMPS[0][1] + 4))]
        for lit, (px, py) in cases:
            desk.move_pointer(wx + px, wy + py)
            want = [LAMPS[i][3] if i == lit else face for i in range(3)]
            wait_for("lamps %s with the pointer at %s" % (want, (px, py)),
                     lambda: lamp_colours(desk, window)[0] == want, timeout=10)
        click_close_box(desk, window)
        code = prog.exit_code()
        if code != 0:
            raise TestFailure("close box: exit code %d" % code)
        return "%d pointer positions" % len(cases)
    finally:
        prog.stop()


# --- Exceptions ---

THROW_BUTTON = (10, 10, 110, 30)
CLOSE_BUTTON = (140, 10, 110, 30)
ERROR_LINE = "Errorreport: The handler failed on purpose: nothing was changed."


def test_exception_in_a_handler_is_shown_and_the_program_runs_on(desk, bin_dir):
    exe = desk.test_program("ErrorReport.exe")
    prog, window = start(desk, exe, "Errors")
    try:
        wx, wy, _, _ = desk.geometry(window)
        for shown in (1, 2):
            x, y, w, h = THROW_BUTTON
            desk.click(wx + x + w // 2, wy + y + h // 2)
            box = message_box(desk, prog, "Errorreport")
            wait_for("the error written to stderr", lambda: prog.printed().count(ERROR_LINE) == shown)
            desk.key(box, "Return")
            wait_for("the message box to close", lambda: desk.window_gone(box))
            if not prog.running():
                raise TestFailure("the program ended once the message box closed%s" % prog.output())
        x, y, w, h = CLOSE_BUTTON
        desk.click(wx + x + w // 2, wy + y + h // 2)
        code = prog.exit_code()
        if code != 0:
            raise TestFailure("close button: exit code %d" % code)
        return "reported twice, closed with 0"
    finally:
        prog.stop()


def test_broken_layout_is_reported_and_ends_the_program(desk, bin_dir):
    """A window that cannot be built is said in a message box, since a program started from the
    desktop has no standard error to read, and on standard error too; once the box is closed,
    the program ends with 1."""
    prog = Program(desk, desk.test_program("BadLayout.exe"))
    try:
        want = ("Badlayout: cannot create a window: layout TERRORFORM, line 9: unknown field Lamp: "
                "TErrorForm publishes no field of that name")
        box = message_box(desk, prog, "Badlayout")
        # Not the window that failed: the box stands alone, with the OK button and the text.
        if desk.geometry(box)[2] < 200:
            raise TestFailure("the message box is only %d pixels wide" % desk.geometry(box)[2])
        if not prog.running():
            raise TestFailure("the program ended while its message box was up")
        desk.key(box, "Return")
        code = prog.exit_code()
        if code != 1:
            raise TestFailure("exit code %d, expected 1%s" % (code, prog.output()))
        if want not in prog.printed().splitlines():
            raise TestFailure("no line %r%s" % (want, prog.output()))
        return "shown, then ended with 1"
    finally:
        prog.stop()


def test_tab_follows_tab_stops_changed_at_run_time(desk, bin_dir):
    """Once Shuffle has taken First out of the tab stops and put Third after itself, Tab goes from
    Shuffle to Third, then round to Second: the order of the moment, not the one the window was
    made with."""
    prog = Program(desk, desk.test_program("TabOrder.exe"), errors_apart=True)
    try:
        window = prog.window("Tab order")
        wx, wy, _, _ = desk.geometry(window)
        desk.click(wx + 310 + 45, wy + 10 + 15)  # Shuffle, which takes the focus
        want = ["Shuffle", "Third", "Second"]
        wait_for("Shuffle's click", lambda: prog.printed().split() == want[:1])
        desk.key(window, "Tab", "Return")
        wait_for("Third's click", lambda: len(prog.printed().split()) >= 2)
        desk.key(window, "Tab", "Return")
        wait_for("a third click", lambda: len(prog.printed().split()) >= 3)
        if prog.printed().split() != want:
            raise TestFailure("clicked %s, expected %s" % (prog.printed().split(), want))
        return " -> ".join(want)
    finally:
        prog.stop()


def test_programs_run_from_a_folder_named_with_spaces_and_cyrillic(desk, bin_dir):
    """Unpacked anywhere, as from the release archive, the programs start and end as usual: here
    from a folder whose path has spaces and Cyrillic letters."""
    folder = os.path.join(desk.work_dir, "Мои игры", "press-me-toys win32")
    os.makedirs(folder, exist_ok=True)
    cases = [("Tumbrik.exe", "Form1", "Tumbrik", "Return"), ("Lorvane_1.exe", "MainForm", "Lorvane_1", "space")]
    for exe, caption, title, key in cases:
        shutil.copy(os.path.join(bin_dir, exe), folder)
        prog, window = start(desk, os.path.join(folder, exe), caption)
        try:
            # The task bar's title comes from the program's file name, not from its folder.
            owner = desk.prop(window, "WM_TRANSIENT_FOR").split()[-1]
            if '"%s"' % title not in desk.prop(owner, "WM_NAME"):
                raise TestFailure("%s's task-bar title is %s" % (exe, desk.prop(owner, "WM_NAME").strip()))
            desk.key(window, key)
            code = prog.exit_code()
            if code != 0:
                raise TestFailure("%s: exit code %d%s" % (exe, code, prog.output()))
        finally:
            prog.stop()
    return "from " + folder[len(desk.work_dir) + 1:]


def project_version():
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "CMakeLists.txt")) as f:
        for line in f:
            words = line.replace("(", " ").replace(")", " ").split()
            if "VERSION" in words and words[0] == "project":
                return words[words.index("VERSION") + 1]
    raise TestFailure("no VERSION in the top CMakeLists.txt")


def test_resources_as_windows_reads_them(desk, bin_dir):
    """Each program's version information, icon and manifest, read through the system's own calls
    (ResourceProbe): what Explorer shows in the file's properties, the icon at both sizes, and an
    activation context made from the manifest with its density and code-page settings."""
    version = project_version()
    for name in ("Tumbrik", "Lorvane_1"):
        prog = Program(desk, desk.test_program("ResourceProbe.exe"), errors_apart=True,
                       args=[os.path.join(bin_dir, name + ".exe")])
        try:
            code = prog.exit_code()
            seen = set(line.strip() for line in prog.printed().splitlines())
            want = {
                "version FileDescription " + name, "version FileVersion " + version, "version InternalName " + name,
                "version OriginalFilename %s.exe" % name, "version ProductName " + name,
                "version ProductVersion " + version, "icon 16 16", "icon 32 32",
                "manifest dpiAware true/pm", "manifest dpiAwareness PerMonitorV2, PerMonitor",
                "manifest activeCodePage UTF-8",
            }
            if code != 0 or want - seen:
                raise TestFailure("%s.exe: missing %s; the probe printed %s, exit code %d%s"
                                  % (name, sorted(want - seen), sorted(seen), code, prog.errors()[-500:]))
        finally:
            prog.stop()
    return "version %s, icons 16 and 32, per-monitor density and UTF-8 from the manifest" % version


def test_terminate_says_what_ended_the_program(desk, bin_dir):
    """std::terminate with an exception in flight writes what ended the program, through the
    handler the backend puts in place of libstdc++'s (which would name the exception's type, and
    bring the demangler with it)."""
    prog = Program(desk, desk.test_program("Terminate.exe"), errors_apart=True)
    try:
        want = "terminate called after throwing an exception\n  what():  thrown where nothing may catch it\n"
        try:
            wait_for("the terminate handler's lines", lambda: want in prog.errors().replace("\r\n", "\n"), timeout=30)
        except TestFailure:
            raise TestFailure("standard error has %r, expected %r" % (prog.errors()[-500:], want)) from None
        # Then abort(), whose "Runtime error!" box a GUI program shows: not this test's business.
        return "its lines written"
    finally:
        prog.stop()


TESTS = [
    test_tumbrik_window_and_taskbar,
    test_tumbrik_button_jumps_between_cells,
    test_tumbrik_timer_ticks_every_half_second,
    test_tumbrik_click_then_enter,
    test_tumbrik_keys_close,
    test_lorvane_moves_in_fixed_sequence,
    test_lorvane_clamps_to_new_outer_size,
    test_lorvane_keys_close,
    test_traffic_light_shapes_follow_pointer,
    test_windows_scale_with_density,
    test_runaway_caption_fits_its_button,
    test_density_change_scales_the_window,
    test_exception_in_a_handler_is_shown_and_the_program_runs_on,
    test_broken_layout_is_reported_and_ends_the_program,
    test_terminate_says_what_ended_the_program,
    test_tab_follows_tab_stops_changed_at_run_time,
    test_resources_as_windows_reads_them,
    test_programs_run_from_a_folder_named_with_spaces_and_cyrillic,
] + conformance_tests() + [
    # Last: Wine starts afresh after it (Desktop.restart_wine).
    test_lorvane_opens_wholly_in_view_on_a_small_desktop,
]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("bin_dir")
    parser.add_argument("work_dir", nargs="?")
    parser.add_argument("-k", dest="only", help="run only tests whose name contains this")
    parser.add_argument("--wine32", help="scripts/wine32.sh: run under its 32-bit Wine")
    parser.add_argument("--programs", help="the test programs' folder")
    args = parser.parse_args()
    bin_dir = os.path.abspath(args.bin_dir)
    work_dir = os.path.abspath(args.work_dir or os.path.join(bin_dir, "..", "wine-e2e"))
    tests = [t for t in TESTS if not args.only or args.only in t.__name__]

    passed = failed = 0
    programs = os.path.abspath(args.programs or os.path.join(bin_dir, "..", "tests", "e2e", "wine"))
    with Desktop(work_dir, programs, wine32=args.wine32 and os.path.abspath(args.wine32)) as desk:
        print("wine prefix ready in %.1f s" % desk.prefix_seconds, flush=True)
        # The first program in a new prefix also starts Wine's own services and desktop, which
        # can take far longer than any later start on a busy machine: wait for that once here.
        started = time.monotonic()
        try:
            prog, _ = start(desk, os.path.join(bin_dir, "Tumbrik.exe"), "Form1", timeout=180)
            prog.stop()
        except TestFailure as e:
            print("FAIL the first program start (%.1f s): %s" % (time.monotonic() - started, e), flush=True)
            return 1
        print("first program start in %.1f s" % (time.monotonic() - started), flush=True)
        for test in tests:
            started = time.monotonic()
            try:
                note = test(desk, bin_dir)
                passed += 1
                print("PASS %s (%.1f s)%s" % (test.__name__, time.monotonic() - started,
                                              ": " + note if note else ""), flush=True)
            except Exception as e:  # a failing test must not stop the others
                failed += 1
                print("FAIL %s (%.1f s): %s" % (test.__name__, time.monotonic() - started, e), flush=True)
                if not isinstance(e, TestFailure):
                    traceback.print_exc()
    if not failed and not os.environ.get("KEEP_WINE_PREFIX"):
        shutil.rmtree(work_dir, ignore_errors=True)  # hundreds of megabytes; kept after a failure
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed or not tests else 0


if __name__ == "__main__":
    sys.exit(main())

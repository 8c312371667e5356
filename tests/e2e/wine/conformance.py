"""The layer's conformance table (tests/conformance/cases.txt) under Wine: each case a fresh run
of the conformance program (tests/programs/conformance.cpp), the user simulated with xdotool,
the handlers' lines read from its standard output."""

import os
import time

from desktop import Program, TestFailure, click_close_box, message_box, wait_for  # puts support/ on the path
from conformance_table import read_cases, read_key, split_output  # noqa: E402

BACKEND = "win32"
# The program's title, which its message box carries, and its window's caption.
TITLE = CAPTION = "Conformance"
XKEYS = {"Tab": "Tab", "Enter": "Return", "Space": "space", "F4": "F4"}
# A held key repeats after this long, then at this interval (X's defaults, as the table says).
REPEAT_DELAY, REPEAT_INTERVAL = 0.66, 0.04
# How long a run may take to print what a step asks for; and, for a step that should print
# nothing (or nothing more), how long the driver watches before it believes so.
PRINT_TIMEOUT, QUIET = 15, 0.6


def xkey(name):
    key, shift, alt = read_key(name)
    return "+".join((["shift"] if shift else []) + (["alt"] if alt else []) + [XKEYS[key]])


class Run:
    def __init__(self, desk, exe):
        self.desk = desk
        self.prog = Program(desk, exe, errors_apart=True)
        # The hidden application window has the same title: the form is the one with a size.
        self.window = message_box(desk, self.prog, CAPTION)
        # The controls are reported as the window is built, before it shows.
        self.controls, rest = split_output(self.prog.printed().splitlines())
        if not self.controls:
            raise TestFailure("the program reported no controls%s" % self.prog.output())
        self.seen = len(rest)
        self.held = []
        self.place = desk.geometry(self.window)[:2]

    def lines(self):
        return split_output(self.prog.printed().splitlines())[1]

    def at(self, name, x=None, y=None):
        # Once the window has closed, where it was.
        if not self.desk.window_gone(self.window):
            self.place = self.desk.geometry(self.window)[:2]
        wx, wy = self.place
        if name is not None:
            if name not in self.controls:
                raise TestFailure("no control %s in the program" % name)
            left, top, width, height = self.controls[name]
            x, y = left + width // 2, top + height // 2
        return wx + x, wy + y

    def focus(self):
        # Once the window has closed, keys go wherever the desktop sends them.
        if not self.desk.window_gone(self.window):
            self.desk.activate(self.window)

    def expect(self, want):
        if want:
            wait_for("the lines %s" % want, lambda: len(self.lines()) >= self.seen + len(want), timeout=PRINT_TIMEOUT)
        time.sleep(QUIET)
        got = self.lines()[self.seen:]
        if got != want:
            raise TestFailure("printed %s, expected %s" % (got, want))
        self.seen += len(got)

    def hold(self, seconds):
        """Time passes; a held key repeats meanwhile (a second press of a key down is a repeat)."""
        end = time.monotonic() + seconds
        if not self.held:
            time.sleep(seconds)
            return
        time.sleep(min(REPEAT_DELAY, seconds))
        while time.monotonic() < end:
            self.desk.xdotool("keydown", self.held[-1])
            time.sleep(REPEAT_INTERVAL)

    def step(self, op, args):
        desk, xdo = self.desk, self.desk.xdotool
        if op == "click":
            desk.click(*self.at(args[0]))
        elif op == "press":
            desk.move_pointer(*self.at(args[0]))
            xdo("mousedown", 1)
        elif op == "release":
            xdo("mouseup", 1)
        elif op == "move":
            desk.move_pointer(*self.at(args[0]))
        elif op == "moveto":
            desk.move_pointer(*self.at(None, int(args[0]), int(args[1])))
        elif op == "key":
            self.focus()
            xdo("key", "--clearmodifiers", xkey(args[0]))
        elif op == "down":
            self.focus()
            xdo("keydown", xkey(args[0]))
            self.held.append(xkey(args[0]))
        elif op == "up":
            xdo("keyup", xkey(args[0]))
            self.held.remove(xkey(args[0]))
        elif op == "wait":
            self.hold(int(args[0]) / 1000)
        elif op == "closebox":
            click_close_box(desk, self.window)
        elif op == "box":
            box = message_box(desk, self.prog, TITLE, besides=(self.window,))
            desk.key(box, "Return")  # its OK button has the focus
            wait_for("the message box to close", lambda: desk.window_gone(box))
        elif op == "expect":
            self.expect(list(args))
        elif op == "exit":
            code = self.prog.exit_code()
            if code != int(args[0]):
                raise TestFailure("exit code %d, expected %s%s" % (code, args[0], self.prog.output()))
            self.expect([])
        else:
            raise TestFailure("the driver knows no operation %s" % op)

    def stop(self):
        for key in self.held:
            self.desk.xdotool("keyup", key)
        self.prog.stop()


def run_case(desk, exe, case):
    run = Run(desk, exe)
    try:
        for op, args, line in case.steps:
            try:
                run.step(op, args)
            except TestFailure as e:
                raise TestFailure("cases.txt:%d %s %s: %s" % (line, op, " ".join(args), e)) from None
    finally:
        run.stop()
    return "%d steps" % len(case.steps)


def conformance_tests():
    """One test per case of the table that runs on Windows."""
    tests = []
    for case in read_cases():
        if not case.runs_on(BACKEND):
            continue

        def test(desk, bin_dir, case=case):
            return run_case(desk, desk.test_program("Conformance.exe"), case)
        test.__name__ = "test_conformance_" + case.name.replace("-", "_")
        tests.append(test)
    return tests

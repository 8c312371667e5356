"""The conformance table (tests/conformance/cases.txt, format at its top) for the drivers written
in Python: the same reading as tests/conformance/cases.cpp gives the C++ ones."""

import os

TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "conformance", "cases.txt")

# How many arguments each operation takes; None: any number.
ARITY = {"click": 1, "press": 1, "release": 0, "move": 1, "moveto": 2, "key": 1, "down": 1, "up": 1, "wait": 1,
         "closebox": 0, "box": 0, "expect": None, "exit": 1}
KEYS = ("Tab", "Enter", "Space", "F4")


class Case:
    def __init__(self, name, except_, line):
        self.name, self.except_, self.line, self.steps = name, except_, line, []

    def runs_on(self, backend):
        return backend not in self.except_


def read_cases(path=TABLE):
    """The cases in order, each with its steps as (op, args, line); raises ValueError naming the
    line of an operation it does not know or one with the wrong number of arguments."""
    cases = []
    with open(path, encoding="utf-8") as f:
        for number, text in enumerate(f, 1):
            words = text.split("#", 1)[0].split()
            if not words:
                continue
            op, args = words[0], words[1:]
            where = "%s:%d: " % (path, number)
            if op == "case":
                if not args or (len(args) > 1 and args[1] != "except"):
                    raise ValueError(where + "expected: case NAME [except BACKEND...]")
                cases.append(Case(args[0], args[2:], number))
                continue
            if op not in ARITY:
                raise ValueError(where + "unknown operation " + op)
            if ARITY[op] is not None and len(args) != ARITY[op]:
                raise ValueError(where + "%s takes %d argument(s)" % (op, ARITY[op]))
            if not cases:
                raise ValueError(where + op + " before the first case")
            cases[-1].steps.append((op, args, number))
    return cases


def split_output(lines):
    """({name: (left, top, width, height)} from the "control" lines, the other lines in order)."""
    controls, rest = {}, []
    for line in lines:
        words = line.split()
        if len(words) == 6 and words[0] == "control":
            try:
                controls[words[1]] = tuple(int(w) for w in words[2:])
                continue
            except ValueError:
                pass
        rest.append(line)
    return controls, rest


def read_key(name):
    """(key, shift, alt) of a key as the table names it."""
    shift = alt = False
    while True:
        if name.startswith("Shift+"):
            shift, name = True, name[6:]
        elif name.startswith("Alt+"):
            alt, name = True, name[4:]
        else:
            break
    if name not in KEYS:
        raise ValueError("unknown key " + name)
    return name, shift, alt

"""What the screen-reader tests on either Linux desktop ask of the accessibility bus (pyatspi)."""

from xdesktop import TestFailure


def application(pyatspi, wait_for, name):
    """The application named `name` on the bus, once it is there; wait_for(what, condition) polls,
    letting the bus's messages in between."""
    def found():
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == name:
                return app
        return None
    return wait_for("the application %r on the bus" % name, found)


def children(node):
    return [node.getChildAtIndex(i) for i in range(node.childCount)]


def by_name(nodes, name):
    """The one node of `nodes` named `name`; a failure when there are none or several."""
    found = [n for n in nodes if n.name == name]
    if len(found) != 1:
        raise TestFailure("one node named %r among %r" % (name, [n.name for n in nodes]))
    return found[0]

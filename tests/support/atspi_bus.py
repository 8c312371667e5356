"""What the screen-reader tests on either Linux desktop ask of the accessibility bus (pyatspi)."""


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

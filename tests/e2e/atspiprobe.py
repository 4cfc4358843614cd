#!/usr/bin/python3
"""Reads a program's accessible objects through the AT-SPI bus, as a screen reader does.

    atspiprobe.py tree APP              one JSON object a line for each accessible object of the
                                        application named APP (path, role, name, description)
    atspiprobe.py listen APP SECONDS    "ready" once listening, then one JSON object a line for
                                        each change of name and each focus of APP's objects

Both wait up to 30 seconds for APP to appear on the bus. The bus is the one that
DBUS_SESSION_BUS_ADDRESS names.
"""
import json
import sys
import time

import pyatspi
from gi.repository import GLib


def find_application(name, timeout=30.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.name == name:
                return app
        time.sleep(0.2)
    sys.exit("no application named %r on the accessibility bus" % name)


def describe(acc, path):
    return {"path": path, "role": acc.getRoleName(), "name": acc.name or "",
            "description": acc.description or ""}


def walk(acc, path, out):
    out.append(describe(acc, path))
    for i in range(acc.childCount):
        child = acc.getChildAtIndex(i)
        if child is not None:
            walk(child, "%s/%d" % (path, i), out)


def tree(app_name):
    nodes = []
    walk(find_application(app_name), "0", nodes)
    for node in nodes:
        print(json.dumps(node), flush=True)


def listen(app_name, seconds):
    find_application(app_name)

    def on_event(event):
        try:
            source = event.source
            if source is None or source.getApplication().name != app_name:
                return
            print(json.dumps({"type": event.type, "role": source.getRoleName(),
                              "name": source.name or "", "detail": event.detail1}), flush=True)
        except Exception as error:  # an object gone before it could be read
            print(json.dumps({"type": "error", "name": str(error)}), flush=True)

    pyatspi.Registry.registerEventListener(on_event, "object:property-change:accessible-name",
                                           "object:state-changed:focused")
    GLib.timeout_add(int(seconds * 1000), pyatspi.Registry.stop)
    GLib.idle_add(lambda: print("ready", flush=True) and False)
    pyatspi.Registry.start()


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "tree":
        tree(sys.argv[2])
    elif len(sys.argv) == 4 and sys.argv[1] == "listen":
        listen(sys.argv[2], float(sys.argv[3]))
    else:
        sys.exit(__doc__)

#!/usr/bin/python3
"""Reads the program through the desktop's accessibility bus (AT-SPI), as a screen reader does.

  atspi.py controls WINDOW NAME=ROLE...   every NAME is found in WINDOW with that role
  atspi.py role WINDOW                    the role of the window
  atspi.py description WINDOW NAME        the description of a control
  atspi.py value WINDOW NAME              the value of a combo box (its chosen entry)
  atspi.py text WINDOW NAME               the text of a text box
  atspi.py focused WINDOW                 the name of the control that has the focus
  atspi.py labels TITLE                   the text of every label in the window of exactly
                                          that title (a message box's text)
  atspi.py announced WINDOW CMD...        runs CMD, then prints what the program had said
                                          meanwhile: each notification that appeared, and the
                                          text any name or description change carried

WINDOW is the start of a window title. Exits non-zero with a message when something is missing.
"""
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

APP = "vornik"


def app():
    for _ in range(100):
        for a in pyatspi.Registry.getDesktop(0):
            if a is not None and a.name == APP:
                return a
        time.sleep(0.1)
    sys.exit("the program is not on the accessibility bus")


def window(prefix):
    for _ in range(100):
        for w in app():
            if w is not None and w.name.startswith(prefix):
                return w
        time.sleep(0.1)
    sys.exit("no window '%s' on the accessibility bus" % prefix)


def control(win, name, role=None):
    # A frame may carry the name of the field it holds: the role tells them apart.
    found = pyatspi.findDescendant(
        win, lambda o: o is not None and o.name == name and o.getRoleName() != "panel"
        and (role is None or o.getRoleName() == role))
    if found is None:
        sys.exit("no %s named '%s' in '%s'" % (role or "control", name, win.name))
    return found


def value(obj):
    # A combo box shows its chosen entry as the selected item of its list.
    for child in obj:
        try:
            table = child.queryTable()
        except NotImplementedError:
            continue
        rows = table.getSelectedRows()
        if rows:
            return table.getAccessibleAt(rows[0], 0).name
    return ""


def exact_window(title):
    for _ in range(100):
        for w in app():
            if w is not None and w.name == title:
                return w
        time.sleep(0.1)
    sys.exit("no window '%s' on the accessibility bus" % title)


def main(argv):
    if argv[1] == "labels":
        win = exact_window(argv[2])
        found = []
        pyatspi.findAllDescendants(
            win, lambda o: o is not None and o.getRoleName() == "label" and found.append(o.name))
        print("\n".join(n for n in found if n))
        return
    cmd, win = argv[1], window(argv[2])
    if cmd == "controls":
        for spec in argv[3:]:
            name, role = spec.split("=")
            control(win, name, role)
        print("found %d controls" % (len(argv) - 3))
    elif cmd == "role":
        print(win.getRoleName())
    elif cmd == "description":
        print(control(win, argv[3]).description)
    elif cmd == "value":
        print(value(control(win, argv[3])))
    elif cmd == "text":
        t = control(win, argv[3]).queryText()
        print(t.getText(0, -1), end="")
    elif cmd == "focused":
        found = pyatspi.findDescendant(
            win, lambda o: o is not None and o.getState().contains(pyatspi.STATE_FOCUSED))
        print(found.name if found is not None else "")
    elif cmd == "announced":
        command = argv[3:]
        heard = []

        def on_event(event):
            source = event.source
            try:
                if source is None or source.getApplication().name != APP:
                    return
            except Exception:  # gone before it was asked
                return
            if event.type.startswith("object:state-changed:showing"):
                # A screen reader reads a notification that appears as it is.
                if event.detail1 and source.getRole() == pyatspi.ROLE_NOTIFICATION:
                    heard.append(source.name)
            elif isinstance(event.any_data, str):
                # A reader speaks what a change event carries, and only text.
                heard.append(event.any_data)

        def act():
            subprocess.run(command, check=True)
            GLib.timeout_add(3000, stop)
            return False

        def stop():
            pyatspi.Registry.stop()
            return False

        pyatspi.Registry.registerEventListener(
            on_event, "object:state-changed:showing",
            "object:property-change:accessible-description",
            "object:property-change:accessible-name")
        GLib.timeout_add(500, act)
        pyatspi.Registry.start()
        for h in heard:
            print(h)
    else:
        sys.exit("unknown command " + cmd)


if __name__ == "__main__":
    main(sys.argv)

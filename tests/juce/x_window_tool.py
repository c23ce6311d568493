#!/usr/bin/env python3
"""What a desktop does to a program's windows, for tests on a bare X server (no window manager).

  x_window_tool.py atoms          interns WM_PROTOCOLS, WM_DELETE_WINDOW and WM_TAKE_FOCUS, as a
                                  desktop has them before any program starts (a program may ask
                                  for the close message only when they exist)
  x_window_tool.py find TITLE     prints "id x y width height" of the shown top-level window with
                                  that title; status 1 when there is none
  x_window_tool.py list           prints "id x y width height title" of every shown top-level
                                  window, one a line
  x_window_tool.py close ID       sends the window the close message that a title bar's close
                                  button or Alt+F4 sends (WM_PROTOCOLS / WM_DELETE_WINDOW)
  x_window_tool.py pixels ID [X Y WIDTH HEIGHT]
                                  prints a digest of the window's pixels as they are on screen
                                  (of the given part of the window)
"""
import hashlib
import sys

from Xlib import X, Xatom, display, error
from Xlib.protocol import event


def atoms(d):
    for name in ("WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS"):
        d.intern_atom(name)
    d.sync()
    return 0


def shown_windows(d):
    """(id, x, y, width, height, title) of the shown top-level windows, bottom to top."""
    found = []
    for w in d.screen().root.query_tree().children:
        try:
            if w.get_attributes().map_state != X.IsViewable:
                continue
            # the title as the framework writes it (UTF8_STRING), or as a STRING
            title = w.get_full_property(Xatom.WM_NAME, X.AnyPropertyType)
            name = title.value if title is not None else b""
            if isinstance(name, bytes):
                name = name.decode("utf-8", "replace")
            g = w.get_geometry()
            # a top-level window without a window manager: its position is relative to the root
            found.append((w.id, g.x, g.y, g.width, g.height, name))
        except error.XError:
            continue   # gone meanwhile
    return found


def find(d, title):
    for w in shown_windows(d):
        if w[5] == title:
            print(*w[:5])
            return 0
    return 1


def list_windows(d):
    for w in shown_windows(d):
        print(*w)
    return 0


def close(d, window_id):
    protocols = d.intern_atom("WM_PROTOCOLS", only_if_exists=True)
    delete = d.intern_atom("WM_DELETE_WINDOW", only_if_exists=True)
    if protocols == X.NONE or delete == X.NONE:
        print("the close message's atoms do not exist on this display", file=sys.stderr)
        return 2
    w = d.create_resource_object("window", window_id)
    message = event.ClientMessage(window=w, client_type=protocols,
                                  data=(32, [delete, X.CurrentTime, 0, 0, 0]))
    # with no event mask the message goes to the client that made the window
    w.send_event(message, event_mask=0)
    d.sync()
    return 0


def pixels(d, window_id, part):
    w = d.create_resource_object("window", window_id)
    if part is None:
        g = w.get_geometry()
        part = (0, 0, g.width, g.height)
    image = w.get_image(part[0], part[1], part[2], part[3], X.ZPixmap, 0xFFFFFFFF)
    print(hashlib.sha1(image.data).hexdigest())
    return 0


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    d = display.Display()
    command = argv[1]
    if command == "atoms" and len(argv) == 2:
        return atoms(d)
    if command == "find" and len(argv) == 3:
        return find(d, argv[2])
    if command == "list" and len(argv) == 2:
        return list_windows(d)
    if command == "close" and len(argv) == 3:
        return close(d, int(argv[2], 0))
    if command == "pixels" and len(argv) in (3, 7):
        return pixels(d, int(argv[2], 0), tuple(int(v) for v in argv[3:]) if len(argv) == 7 else None)
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv))
    except error.XError as e:
        print("X error: %s" % e, file=sys.stderr)
        sys.exit(1)

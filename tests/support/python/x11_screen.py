"""The test display as a listener's hands and eyes meet it, through the X server alone: real
pointer clicks (XTest), the program's top-level windows with their names, their mapping and
their titles as they change, and the close message a window manager's close button sends (the
test display has no window manager). Shared by the end-to-end tests and the benchmark."""
import select
import time

from Xlib import X, XK, display, protocol
from Xlib.ext import xtest


class Screen:
    def __init__(self):
        self.d = display.Display()
        self.root = self.d.screen().root
        # Map and unmap of every top-level window, for wait_map() and wait_gone().
        self.root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self.name_atom = self.d.intern_atom("_NET_WM_NAME")
        self.pid_atom = self.d.intern_atom("_NET_WM_PID")
        self.d.sync()

    def window(self, window):
        """A window object for a window or its id."""
        if isinstance(window, int):
            return self.d.create_resource_object("window", window)
        return window

    # ------------------------------------------------------------ what is on the screen

    def name(self, window):
        """The window's name, or None if it went away while we looked."""
        try:
            p = self.window(window).get_full_property(self.name_atom, 0)
            return p.value.decode() if p else ""
        except Exception:
            return None

    def pid_of(self, window):
        try:
            p = self.window(window).get_full_property(self.pid_atom, X.AnyPropertyType)
            return p.value[0] if p else None
        except Exception:
            return None

    def windows(self, pid):
        """The mapped top-level windows of process `pid`, as {id: name}."""
        found = {}
        for w in self.root.query_tree().children:
            try:
                if self.pid_of(w) != pid or w.get_attributes().map_state != X.IsViewable:
                    continue
            except Exception:  # a window that went away while we looked
                continue
            name = self.name(w)
            if name is not None:
                found[w.id] = name
        return found

    def origin(self, window):
        """The window's client area on the screen: x, y, width, height."""
        w = self.window(window)
        g = w.get_geometry()
        t = w.translate_coords(self.root, 0, 0)
        return -t.x, -t.y, g.width, g.height

    # ------------------------------------------------------------ waiting for the screen

    def drain(self):
        while self.d.pending_events():
            self.d.next_event()

    def events(self, seconds):
        """X events as they come, for at most `seconds`."""
        deadline = time.monotonic() + seconds
        while True:
            while self.d.pending_events():
                yield self.d.next_event()
            left = deadline - time.monotonic()
            if left <= 0:
                return
            select.select([self.d], [], [], min(left, 0.05))
            if not self.d.pending_events():
                self.d.display.pending_events()  # reads what arrived on the socket

    def wait_map(self, seconds, pid=None, title=None):
        """The next top-level window mapped (of `pid`, named `title`) and when it was seen."""
        for e in self.events(seconds):
            if e.type != X.MapNotify:
                continue
            w = e.window
            if pid is not None and self.pid_of(w) != pid:
                continue
            if title is not None and self.name(w) != title:
                continue
            return w, time.monotonic()
        return None, None

    def wait_title(self, window, prefix, seconds):
        """When `window`'s name first starts with `prefix`."""
        window = self.window(window)
        window.change_attributes(event_mask=X.PropertyChangeMask | X.StructureNotifyMask)
        self.d.sync()
        if (self.name(window) or "").startswith(prefix):
            return time.monotonic()
        for e in self.events(seconds):
            if e.type == X.PropertyNotify and e.window == window and e.atom == self.name_atom:
                if (self.name(window) or "").startswith(prefix):
                    return time.monotonic()
        return None

    def wait_gone(self, window, seconds):
        window = self.window(window)
        for e in self.events(seconds):
            if e.type in (X.UnmapNotify, X.DestroyNotify) and e.window == window:
                return True
        return False

    # ------------------------------------------------------------ the listener's hands

    def click(self, x, y):
        xtest.fake_input(self.d, X.MotionNotify, x=x, y=y)
        xtest.fake_input(self.d, X.ButtonPress, 1)
        xtest.fake_input(self.d, X.ButtonRelease, 1)
        self.d.sync()

    def key(self, *names):
        """Keys pressed together and let go, as a keyboard does it (XTest), modifiers first:
        key("Shift_L", "Tab"). They go to the window with the input focus."""
        codes = [self.d.keysym_to_keycode(XK.string_to_keysym(n)) for n in names]
        if not all(codes):
            raise ValueError(f"no key for {names} on this display")
        for code in codes:
            xtest.fake_input(self.d, X.KeyPress, code)
        for code in reversed(codes):
            xtest.fake_input(self.d, X.KeyRelease, code)
        self.d.sync()

    def focus(self, window):
        """Gives the window the keyboard, as a window manager would on a click (the test display
        has none)."""
        self.window(window).set_input_focus(X.RevertToParent, X.CurrentTime)
        self.d.sync()

    def move(self, window, x, y):
        self.window(window).configure(x=x, y=y)
        self.d.sync()

    def close(self, window):
        """What a window manager's close button sends: WM_DELETE_WINDOW."""
        w = self.window(window)
        message = protocol.event.ClientMessage(
            window=w, client_type=self.d.intern_atom("WM_PROTOCOLS"),
            data=(32, [self.d.intern_atom("WM_DELETE_WINDOW"), X.CurrentTime, 0, 0, 0]))
        w.send_event(message, event_mask=X.NoEventMask)
        self.d.sync()

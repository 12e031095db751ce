"""Reads the running reader through the AT-SPI bus as a screen reader does.

Started inside a D-Bus session on an X display (see run_atspi.sh). Turns the bus's screen reader
flag on, as a screen reader does when it starts, opens the demo publication and checks what a
screen reader can find: the toolbar buttons by name, the shown page's heading and paragraphs,
the labelled fields of the database search form, the status line's change after Next and the
record range announced after the form is submitted from the keyboard.
Exit 0 on success, 1 on a failure (each named), 77 when the accessibility bus is not there.
"""

import os
import subprocess
import sys
import tempfile
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

import pyatspi  # noqa: E402

READER, PROJECT = sys.argv[1], sys.argv[2]
# The buttons of the demo's toolbar, by the names a screen reader reads.
TOOLBAR = ["Print", "Exit", "Copy", "Find", "Home", "Back", "Forward", "Previous", "Next",
           "Search", "Full text", "Note", "Highlight", "Bookmark", "About"]
failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    if not ok:
        failures.append(what)
    return ok


def screen_reader_on():
    """Sets the flag that a screen reader sets on the accessibility bus when it starts."""
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    for flag in ("IsEnabled", "ScreenReaderEnabled"):
        bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                      GLib.Variant("(ssv)", ("org.a11y.Status", flag, GLib.Variant("b", True))),
                      None, Gio.DBusCallFlags.NONE, 5000, None)


def walk(node, depth=0):
    if node is None or depth > 60:
        return
    yield node
    try:
        count = node.childCount
    except Exception:
        return
    for i in range(count):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        yield from walk(child, depth + 1)


def role(node):
    try:
        return node.getRoleName()
    except Exception:
        return ""


def name(node):
    try:
        return node.name or ""
    except Exception:
        return ""


def text(node):
    """The node's text as a screen reader reads it: its text, else its name."""
    try:
        t = node.queryText()
        value = t.getText(0, t.characterCount)
        # Embedded objects stand as U+FFFC in a container's text.
        value = value.replace("\ufffc", "").strip()
        if value:
            return value
    except Exception:
        pass
    return "".join(text(c) for c in walk_children(node)) or name(node)


def walk_children(node):
    try:
        return [node.getChildAtIndex(i) for i in range(node.childCount)]
    except Exception:
        return []


def find(root, pred):
    return [n for n in walk(root) if pred(n)]


def dump(node, depth=0):
    """Prints the tree under node, one line a node (set FOLIA_ATSPI_DUMP to see it on failure)."""
    if node is None:
        return
    print("  " * depth + "[%s] %r" % (role(node), name(node)))
    for child in walk_children(node):
        dump(child, depth + 1)


def reader_app():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and name(app) == "Folia Reader":
            return app
    return None


def wait_for(what, probe, seconds=90):
    end = time.time() + seconds
    while time.time() < end:
        found = probe()
        if found:
            return found
        time.sleep(0.5)
    check(False, what + " (not found in %d s)" % seconds)
    return None


def document(app, title):
    docs = find(app, lambda n: role(n) == "document web" and name(n) == title)
    return docs[0] if docs and find(docs[0], lambda n: role(n) == "heading") else None


def main():
    try:
        screen_reader_on()
    except GLib.Error as e:
        print("SKIP: the accessibility bus does not answer: %s" % e.message)
        return 77
    env = dict(os.environ)
    # The reader turns the page engine's accessibility on by itself, and the toolkit follows the
    # bus's flag: nothing forces either here.
    for forced in ("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY"):
        env.pop(forced, None)
    env["QT_QPA_PLATFORM"] = "xcb"
    # The window tests' engine settings: no GPU, and no sandbox when run as root.
    env.setdefault("QTWEBENGINE_DISABLE_SANDBOX", "1")
    env.setdefault("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu")
    home = tempfile.mkdtemp(prefix="folia-atspi-")
    env["FOLIA_HOME"] = home
    log = open(os.path.join(home, "reader.log"), "w")
    reader = subprocess.Popen([READER, PROJECT], env=env, stdout=log, stderr=subprocess.STDOUT)
    try:
        run_checks()
    finally:
        reader.terminate()
        try:
            reader.wait(20)
        except subprocess.TimeoutExpired:
            reader.kill()
    if failures and os.environ.get("FOLIA_ATSPI_DUMP"):
        dump(reader_app())
    if failures:
        print("%d check(s) failed; the reader's output is in %s" % (len(failures), log.name))
        return 1
    print("every check passed")
    return 0


def run_checks():
    app = wait_for("the reader on the accessibility bus", reader_app)
    if not app:
        return
    welcome = wait_for("the shown page's content in the tree",
                       lambda: document(app, "Welcome to the marsh"))

    # Toolbar: every button named, and the demo's buttons found by their names.
    bars = find(app, lambda n: role(n) == "tool bar" and name(n) == "Toolbar")
    if check(len(bars) == 1, "the toolbar is named"):
        buttons = [c for c in walk_children(bars[0]) if role(c) in ("push button", "toggle button")]
        unnamed = [role(b) for b in buttons if not name(b)]
        check(not unnamed, "every toolbar button has a name (unnamed: %s)" % unnamed)
        names = [name(b) for b in buttons]
        for wanted in TOOLBAR:
            check(wanted in names, "toolbar button %r" % wanted)
    tree = find(app, lambda n: role(n) == "tree" and name(n) == "Contents")
    check(len(tree) == 1, "the contents tree is named")

    # The page: its first heading and a paragraph, read from the page engine's tree.
    if welcome:
        headings = find(welcome, lambda n: role(n) == "heading")
        check(bool(headings) and text(headings[0]) == "Salt Marsh Birds",
              "first heading reads 'Salt Marsh Birds' (read: %r)"
              % (text(headings[0]) if headings else None))
        paragraphs = [text(p) for p in find(welcome, lambda n: role(n) == "paragraph")]
        check(any(p.startswith("Where the land gives up and the sea has not quite taken over")
                  for p in paragraphs), "a paragraph of the page is read")
        links = [name(n) for n in find(welcome, lambda n: role(n) == "link")]
        check("The birds" in links, "the page's links are named (found %s)" % links[:5])

    # The database search form of the other pane: its fields by their labels.
    form = wait_for("the database search page in the tree", lambda: document(app, "Find a bird"))
    if form:
        fields = {name(n): role(n) for n in find(
            form, lambda n: role(n) in ("entry", "text", "combo box", "password text",
                                        "check box", "radio button"))}
        for label, kinds in [("Name contains", ("entry", "text")), ("Family", ("combo box",)),
                             ("Habitat contains", ("entry", "text")),
                             ("Resident all year", ("check box",)),
                             ("Ring code (ringers only)", ("password text",))]:
            check(fields.get(label) in kinds,
                  "form field %r found as %s (found %s)" % (label, kinds, fields.get(label)))

    # The status line: Next on the toolbar, and the change is announced.
    status = find(app, lambda n: role(n) == "status bar" and name(n) == "Status")
    if not check(len(status) == 1, "the status bar is named") or not bars:
        return
    before = [name(n) for n in find(status[0], lambda n: role(n) == "label")]
    check(any("1 of" in b for b in before), "the status line names the place (%s)" % before)
    nexts = [b for b in walk_children(bars[0]) if name(b) == "Next"
             and b.getState().contains(pyatspi.STATE_SENSITIVE)]
    if check(bool(nexts), "an enabled Next button"):
        heard = hear_status(lambda: nexts[0].queryAction().doAction(0), "2 of")
        check(any("2 of" in h for h in heard), "the status change after Next is heard (%s)" % heard)

    # The database form submitted as a screen reader user does it: F6 to the search pane (the
    # reading pane has the focus), the focus on the form's Search button, Enter. The records
    # shown are announced.
    submit = [n for n in find(form, lambda n: role(n) == "push button" and name(n) == "Search")] \
        if form else []
    if check(len(submit) == 1, "the search form's Search button"):
        def press():
            key(0xffc3)  # F6
            submit[0].queryAction().doAction(0)  # the engine's one action: SetFocus
            time.sleep(0.5)
            check(submit[0].getState().contains(pyatspi.STATE_FOCUSED), "the Search button has the focus")
            key(0xff0d)  # Return

        heard = hear_status(press, "Records 1-5 of ")
        check(any(h.startswith("Records 1-5 of ") for h in heard),
              "the database result range is heard (%s)" % heard)


def key(keysym):
    """Types a key through the accessibility bus, as a screen reader does."""
    pyatspi.Registry.generateKeyboardEvent(keysym, None, pyatspi.KEY_SYM)
    time.sleep(0.5)


def hear_status(act, wanted, seconds=30):
    """Does act() and gathers the status line's announcements until one holds wanted."""
    heard = []

    def on_name(event):
        if role(event.source) == "label" and role(event.source.parent) == "status bar":
            heard.append(name(event.source))

    pyatspi.Registry.registerEventListener(on_name, "object:property-change:accessible-name")
    act()
    loop = GLib.MainLoop()
    end = time.time() + seconds

    def tick():
        if any(wanted in h for h in heard) or time.time() > end:
            loop.quit()
            return False
        return True

    GLib.timeout_add(100, tick)
    loop.run()
    pyatspi.Registry.deregisterEventListener(on_name, "object:property-change:accessible-name")
    return heard


if __name__ == "__main__":
    sys.exit(main())

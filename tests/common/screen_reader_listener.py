#!/usr/bin/python3
"""Listens to the accessibility bus (AT-SPI 2) as a screen reader does, for one process.

    screen_reader_listener.py PID [EVENT...]

Finds the application of process PID on the bus, registers for the events a
screen reader acts on (or the EVENTs given) from that application only, and
writes one JSON object a line to stdout, flushed:
  {"ready": true, "app": NAME}  once registered and the application answers;
  {"type", "detail1", "detail2", "any_data", "source": NODE, "ancestors": [NODE, ...]}
                                for each event, where NODE is {"id", "name", "role",
                                "states", "description"}; a focus gained and a notification
                                shown also have their ancestors (from the parent up to the
                                application), each {"id", "name", "role"} only, the rest an
                                empty list; a focus gained also has "caret_line", the line
                                at the caret of a source with text (what a screen reader
                                reads as a field takes the focus);
  {"error": TEXT}               when the application is not found in time (then exits 1);
  {"tree": [NODE + "depth", ...]}
                                for a line "tree" on stdin: the application's nodes,
                                depth first (its children at depth 1).
Exits when stdin closes (the test that started it ended).
"""

import faulthandler
import json
import os
import sys
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

EVENTS = [
    "object:state-changed:focused",
    "object:state-changed:showing",
    "object:state-changed:checked",
    "object:state-changed:selected",
    "object:state-changed:expanded",
    "object:state-changed:collapsed",
    "object:state-changed:busy",
    "object:text-changed:insert",
    "object:text-changed:delete",
    "object:property-change:accessible-name",
    "object:property-change:accessible-description",
    "object:property-change:accessible-value",
    "object:value-changed",
    "window:activate",
]
FIND_APP_SECONDS = 10
# Orca 43 reads a line by the calls libatspi now calls deprecated.
warnings.filterwarnings("ignore", category=DeprecationWarning)
MAX_ANCESTORS = 64
MAX_TREE = 5000


def emit(line):
    sys.stdout.write(json.dumps(line, ensure_ascii=False) + "\n")
    sys.stdout.flush()


def safe(call, fallback):
    try:
        return call()
    except GLib.Error:
        return fallback


def states_of(node):
    states = safe(node.get_state_set, None)
    if states is None:
        return ["defunct"]
    return sorted(s.value_nick for s in states.get_states())


# Name and role per object path, for the ancestors of a focus: a screen
# reader keeps them too, and asking the application for a dozen containers'
# names on every focus would make the listener lag behind the test. An entry
# goes when its object's name changes or it is shown or hidden (Qt gives the
# path of an object that went to the next one made, which is shown as it
# comes; the removal events themselves are not listened to: libatspi 2.46's
# handling of Qt's children-changed events crashes the listener). The role of
# an object already gone stays known (an event from it still has it, as a
# screen reader that cached the object knows it).
KNOWN = {}
KNOWN_ROLES = {}


def describe(node):
    """The node as the application says it now (every field asked for)."""
    name = safe(node.get_name, "") or ""
    role = safe(node.get_role_name, "") or ""
    if role:
        KNOWN_ROLES[node.path] = role
        KNOWN[node.path] = (name, role)
    return {
        # The object's path, the same for one object while it lives.
        "id": node.path,
        "name": name,
        "role": role or KNOWN_ROLES.get(node.path, ""),
        "states": states_of(node),
        "description": safe(node.get_description, "") or "",
    }


def named(node):
    """The node's id, name and role, from the cache when known."""
    path = node.path
    if path not in KNOWN:
        name = safe(node.get_name, "") or ""
        role = safe(node.get_role_name, "") or ""
        if not role:
            return {"id": path, "name": name, "role": KNOWN_ROLES.get(path, "")}
        KNOWN_ROLES[path] = role
        KNOWN[path] = (name, role)
    name, role = KNOWN[path]
    return {"id": path, "name": name, "role": role}


def ancestors_of(node):
    chain = []
    parent = safe(node.get_parent, None)
    while parent is not None and len(chain) < MAX_ANCESTORS:
        entry = named(parent)
        if entry["role"] == "desktop frame":
            break
        chain.append(entry)
        if entry["role"] == "application":
            break
        parent = safe(parent.get_parent, None)
    return chain


def caret_line(node):
    """The line at the caret as Orca reads it as a field takes the focus, or None without text.

    Orca asks for the line at the caret (at the end of the text, at its last
    character; with one character, that one), then takes the text of each run
    of text attributes over it: a run that covers nothing leaves that text
    unread, and a failed attribute call the rest of the line.
    """
    text = safe(node.get_text_iface, None)
    if text is None:
        return None
    count = safe(lambda: Atspi.Text.get_character_count(text), -1)
    if count < 0:
        return None
    if count == 0:
        return ""
    at = max(0, safe(lambda: Atspi.Text.get_caret_offset(text), -1))
    if at == count:
        at = count - 1
    if count == 1:
        line, start = safe(lambda: Atspi.Text.get_text(text, at, at + 1), None), at
    else:
        found = safe(lambda: Atspi.Text.get_text_at_offset(text, at, Atspi.TextBoundaryType.LINE_START), None)
        line, start = (found.content, found.start_offset) if found is not None else (None, 0)
    if line is None:
        return None
    end = start + len(line.rstrip("\n").rstrip("\r"))
    # The runs from the line's start, those of one language joined, each cut to the line.
    runs = []
    offset = start
    while offset < end:
        run = safe(lambda: Atspi.Text.get_attribute_run(text, offset, True), None)
        if run is None:
            break
        attributes, run_start, run_end = run
        language = (attributes or {}).get("language", "")
        if runs and runs[-1][2] == language:
            runs[-1] = (runs[-1][0], run_end, language)
        else:
            runs.append((max(run_start, offset), run_end, language))
        offset = max(run_end, offset + 1)
    said = []
    for run_start, run_end, _ in runs:
        if start >= run_end:
            continue
        if end <= run_start:
            break
        said.append(safe(lambda: Atspi.Text.get_text(text, max(start, run_start), min(end, run_end)), "") or "")
    return "".join(said)


# Events after which the source's cached name and role are asked anew.
FORGETTING = ("object:property-change:accessible-name", "object:state-changed:showing")


def on_event(event):
    source = event.source
    data = event.any_data
    if event.type in FORGETTING:
        KNOWN.pop(source.path, None)
    if isinstance(data, Atspi.Accessible):
        data = describe(data)
    elif not isinstance(data, (str, int, float, bool, type(None))):
        data = None
    focused = event.type == "object:state-changed:focused" and event.detail1
    described = describe(source)
    # A screen reader reads a notification in the context of its top level.
    shown_notice = (event.type == "object:state-changed:showing" and event.detail1
                    and described["role"] == "notification")
    line = {
        "type": event.type,
        "detail1": event.detail1,
        "detail2": event.detail2,
        "any_data": data,
        "source": described,
        "ancestors": ancestors_of(source) if focused or shown_notice else [],
    }
    if focused:
        line["caret_line"] = caret_line(source)
    emit(line)


def tree_of(app):
    """The application's nodes, depth first, each with its depth (the application's children 1)."""
    nodes = []

    def walk(node, depth):
        if len(nodes) >= MAX_TREE:
            return
        if depth:
            entry = describe(node)
            entry["depth"] = depth
            nodes.append(entry)
        for i in range(safe(node.get_child_count, 0)):
            child = safe(lambda: node.get_child_at_index(i), None)
            if child is not None:
                walk(child, depth + 1)

    walk(app, 0)
    return nodes


def find_app(pid):
    desktop = Atspi.get_desktop(0)
    for i in range(safe(desktop.get_child_count, 0)):
        app = safe(lambda: desktop.get_child_at_index(i), None)
        if app is not None and safe(app.get_process_id, -1) == pid:
            return app
    return None


def main():
    # A crash in the bindings says where it happened.
    faulthandler.enable()
    if len(sys.argv) < 2:
        sys.stderr.write(__doc__)
        return 2
    pid = int(sys.argv[1])
    events = sys.argv[2:] or EVENTS
    Atspi.init()
    loop = GLib.MainLoop()
    status = [0]
    # Kept alive for the process's life: a collected listener stops listening.
    listener = Atspi.EventListener.new(on_event)
    started = GLib.get_monotonic_time()
    app_of = [None]

    def try_register():
        app = find_app(pid)
        if app is None:
            if GLib.get_monotonic_time() - started > FIND_APP_SECONDS * 1000000:
                emit({"error": "no application of process %d on the accessibility bus" % pid})
                status[0] = 1
                loop.quit()
                return False
            return True
        # Every question goes to the application: a cached state could be stale.
        app.set_cache_mask(Atspi.Cache.NONE)
        app_of[0] = app
        for event in events:
            listener.register_with_app(event, None, app)
        # A question the application answers after it took in the registrations
        # (the registry told it before it answered us), so no event is missed.
        name = safe(app.get_name, "")
        safe(app.get_child_count, 0)
        emit({"ready": True, "app": name})
        return False

    if try_register():
        GLib.timeout_add(20, try_register)

    pending = [b""]

    def on_stdin(_fd, _condition):
        chunk = os.read(0, 4096)
        if not chunk:
            loop.quit()
            return False
        pending[0] += chunk
        while b"\n" in pending[0]:
            command, pending[0] = pending[0].split(b"\n", 1)
            if command.strip() == b"tree" and app_of[0] is not None:
                emit({"tree": tree_of(app_of[0])})
        return True

    GLib.io_add_watch(0, GLib.PRIORITY_DEFAULT, GLib.IO_IN | GLib.IO_HUP | GLib.IO_ERR, on_stdin)
    loop.run()
    return status[0]


if __name__ == "__main__":
    sys.exit(main())

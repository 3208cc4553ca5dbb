"""What scripts/orca-transcript needs inside the test harness: Orca with its
debug log, the application against the local test backend, the keys and
what Orca says after each.

Orca runs with its speech server left out (no sound device here, and
speech-dispatcher can block it): every utterance still goes to its debug log as
a "SPEECH OUTPUT: '...'" line, which is what it would have said.
"""
import json
import os
import re
import shutil
import signal
import subprocess
import time
from pathlib import Path

SPEECH = "SPEECH OUTPUT: '"
# The text, then the voice Orca logs after it: "'text'{'established': False}",
# "'text' voice=system{...}", "'tab ' {...}" (a key echo).
SPOKEN = re.compile(r"SPEECH OUTPUT: '(.*)'(?: voice=\S+)?\s*(?:\{.*\})?\s*$", re.S)
TIMESTAMP = re.compile(r"^\d\d:\d\d:\d\d\.\d+ - ")


class StepFailed(Exception):
    """A step could not do what it is for (a control never reached, an
    announcement never heard); the scenario stops there."""


class OrcaLog:
    """The SPEECH OUTPUT lines of Orca's debug log, read as they are appended."""

    def __init__(self, path):
        self.path = Path(path)
        self.offset = 0
        self.partial = ""  # an utterance spanning lines
        self.heard = []  # (monotonic time read, text)
        # When the log last grew, and the events Orca queued and took from
        # its queue: it is idle when the log stands still and both are equal.
        self.grew = time.monotonic()
        self.queued = self.dequeued = 0

    def idle_for(self):
        return time.monotonic() - self.grew if self.queued == self.dequeued else 0.0

    def poll(self):
        """Reads what was appended; returns the new utterances."""
        try:
            with open(self.path, "rb") as fh:
                fh.seek(self.offset)
                data = fh.read()
        except FileNotFoundError:
            return []
        end = data.rfind(b"\n")
        if end < 0:
            return []
        self.grew = time.monotonic()
        self.offset += end + 1
        text = self.partial + data[: end + 1].decode("utf-8", "replace")
        self.partial = ""
        self.queued += text.count("EVENT MANAGER: Queueing ")
        self.dequeued += text.count("EVENT MANAGER: Dequeued ")
        new = []
        pending = None
        for line in text.split("\n")[:-1]:
            if pending is not None:
                if TIMESTAMP.match(line):  # the utterance ended without its voice part
                    new.append(pending.split(SPEECH, 1)[1].rstrip("'"))
                    pending = None
                else:
                    pending += "\n" + line
                    m = SPOKEN.search(pending)
                    if m:
                        new.append(m.group(1))
                        pending = None
                    continue
            if SPEECH not in line:
                continue
            m = SPOKEN.search(line)
            if m:
                new.append(m.group(1))
            else:
                pending = line
        if pending is not None:
            self.partial = pending + "\n"
        now = time.monotonic()
        self.heard += [(now, t) for t in new]
        return new


class Settle:
    """How long to wait for Orca after a key: at least `least` seconds, then
    until Orca is idle (its log has not grown for `quiet` seconds and its event
    queue is empty), at most `limit` seconds."""

    def __init__(self, quiet=0.8, least=0.3, limit=8.0):
        self.quiet, self.least, self.limit = quiet, least, limit


# How long a run waits for Orca to start beside the other runs of a shared machine.
ORCA_START_LIMIT = 600

KEY = Settle()
ACT = Settle(quiet=1.2, least=1.5)
TYPED = Settle(quiet=0.5, limit=4.0)


class Session:
    """One run: Orca, the backend, the application, and the rows of the transcript."""

    def __init__(self, root, build, work, lang, ports, answers, settings=None, chat_reply=""):
        self.root, self.build, self.work, self.lang = Path(root), Path(build), Path(work), lang
        # (the backend's, the chat's)
        self.port, self.chat_port = ports
        self.answers, self.settings, self.chat_reply = answers, settings or {}, chat_reply
        self.rows = []
        self.procs = []
        self.window = None
        self.app_pid = None
        self.orca_log = None

    # ---- start and stop ----

    def start_orca(self):
        prefs = self.work / "orca-prefs"
        prefs.mkdir(parents=True, exist_ok=True)
        # An empty speech server factory: Orca speaks to no server, and still
        # logs every utterance. Echo by character on; key echo as by default.
        general = {
            "speechServerFactory": "",
            "enableSpeech": True,
            "enableEchoByCharacter": True,
            "enableKeyEcho": True,
        }
        (prefs / "user-settings.conf").write_text(
            json.dumps(
                {
                    "general": general,
                    "profiles": {"default": {"profile": ["Default", "default"], "pronunciations": {}, "keybindings": {}}},
                    "pronunciations": {},
                    "keybindings": {},
                },
                indent=1,
            )
        )
        # Orca opens its debug file block-buffered; its customisations module
        # (run when its settings load) makes it write each line at once.
        (prefs / "orca-customizations.py").write_text(
            "import orca.debug\n"
            "if orca.debug.debugFile:\n"
            "    orca.debug.debugFile.reconfigure(line_buffering=True)\n"
        )
        log = self.work / "orca-debug.log"
        self.orca_log = OrcaLog(log)
        # Orca ends at once while another Orca of this user runs (pgrep -x orca), a run beside this one on a
        # shared machine: it is started again once none is left, within ORCA_START_LIMIT seconds.
        deadline = time.monotonic() + ORCA_START_LIMIT
        while True:
            while subprocess.run(["pgrep", "-x", "orca"], capture_output=True).returncode == 0:
                if time.monotonic() > deadline:
                    raise StepFailed("Orca did not start: another Orca of this user kept running")
                time.sleep(0.5)
            out = open(self.work / "orca.out", "w")
            orca = subprocess.Popen(["orca", "-u", str(prefs), "--debug-file", str(log)], stdout=out, stderr=out)
            started = time.monotonic()
            while orca.poll() is None and not self.orca_log.heard and time.monotonic() - started < 30:
                self.orca_log.poll()
                time.sleep(0.05)
            if orca.poll() is None or time.monotonic() > deadline:
                break
        self.procs.append(orca)
        if not any(text.startswith("Screen reader on") for _, text in self.orca_log.heard):
            self.wait_heard(lambda t: t.startswith("Screen reader on"), 30, "Orca did not start")

    # Keyboard layouts beside "us" that hold the letters a language's steps type:
    # xdotool types a letter the keymap lacks by remapping a spare key, which
    # loses letters in a fast run.
    LAYOUTS = {"ru": "us,ru", "ar": "us,ara"}

    def start_app(self):
        if self.lang in self.LAYOUTS:
            subprocess.run(["setxkbmap", "-layout", self.LAYOUTS[self.lang]], check=False)
        config = Path(os.environ["XDG_CONFIG_HOME"]) / "tavin-vpn"
        config.mkdir(parents=True, exist_ok=True)
        values = dict(self.settings)
        values.setdefault("locale", self.lang)
        with open(config / "settings.ini", "w") as fh:
            fh.write("[General]\n")
            for key, value in values.items():
                fh.write(f"{key}={value}\n")
        os.chmod(config / "settings.ini", 0o600)
        (self.work / "answers.json").write_text(json.dumps(self.answers, indent=1, ensure_ascii=False))
        backend = self.build / "tests/fixtures/backend/tavin_test_backend_server"
        app = self.build / "app/tavin-app"
        env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        # A network namespace of its own with loopback up: the backend and the
        # chat's peer listen on the ports the build was configured with, and
        # nothing else is reached.
        wrapper = r"""
ip link set lo up
"$1" --port "$4" --script "$3/answers.json" --log-calls >"$3/backend.log" 2>&1 &
/usr/bin/python3 "$5" "$6" "$7" >"$3/chat.log" 2>&1 &
for _ in $(seq 500); do grep -q "listening on localhost:" "$3/backend.log" && break; sleep 0.02; done
grep -q "listening on localhost:$4" "$3/backend.log" || { echo "orca-transcript: the backend did not start" >&2; cat "$3/backend.log" >&2; exit 1; }
export GRPC_DEFAULT_SSL_ROOTS_FILE_PATH=$(sed -n "s/.*GRPC_DEFAULT_SSL_ROOTS_FILE_PATH=//p" "$3/backend.log")
exec "$2" >"$3/app.log" 2>&1
"""
        proc = subprocess.Popen(
            [
                "unshare", "-n", "--", "/bin/sh", "-c", wrapper, "sh", str(backend), str(app), str(self.work),
                str(self.port), str(Path(__file__).with_name("orca_chat_peer.py")), str(self.chat_port),
                self.chat_reply,
            ],
            env=env,
            start_new_session=True,
        )
        self.procs.append(proc)
        self.app_pid = proc.pid
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            if proc.poll() is not None:
                raise StepFailed("the application ended at start; see app.log")
            found = subprocess.run(
                ["xdotool", "search", "--onlyvisible", "--pid", str(proc.pid), "--name", "^Tavin VPN$"],
                capture_output=True,
                text=True,
            ).stdout.split()
            if found:
                self.window = found[0]
                break
            time.sleep(0.1)
        else:
            raise StepFailed("no application window within 60 s")

    def stop(self):
        for proc in reversed(self.procs):
            if proc.poll() is None:
                try:
                    # The application's group holds the backend beside it.
                    if proc.pid == self.app_pid:
                        os.killpg(proc.pid, signal.SIGTERM)
                    else:
                        proc.terminate()
                except ProcessLookupError:
                    pass
        for proc in self.procs:
            try:
                proc.wait(10)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()

    # ---- listening ----

    def wait_heard(self, test, limit, failure):
        deadline = time.monotonic() + limit
        while time.monotonic() < deadline:
            for text in self.orca_log.poll():
                if test(text):
                    return text
            time.sleep(0.05)
        raise StepFailed(failure)

    def listen(self, settle, until=None):
        """What Orca says from now until it settles; with `until` (a test on
        the texts so far) also until that holds, within the settle's limit."""
        start = time.monotonic()
        said = []
        while True:
            said += self.orca_log.poll()
            waited = time.monotonic() - start
            if waited >= settle.limit:
                break
            if (
                waited >= settle.least
                and self.orca_log.idle_for() >= settle.quiet
                and (until is None or until(said))
            ):
                break
            time.sleep(0.05)
        return said

    # ---- acting ----

    def focus_window(self):
        subprocess.run(["xdotool", "windowactivate", "--sync", self.window], check=False, capture_output=True)

    def key(self, name, settle=KEY, until=None):
        subprocess.run(["xdotool", "key", "--clearmodifiers", name], check=True)
        return self.listen(settle, until)

    def type_char(self, char):
        subprocess.run(["xdotool", "type", "--clearmodifiers", "--", char], check=True)
        return self.listen(TYPED)

    def record(self, key, said, note=""):
        self.rows.append({"key": key, "said": said, "note": note})

    def focus_heard(self):
        """What the last key made Orca say, its announcements left out: the
        control the focus went to, if it moved."""
        for row in reversed(self.rows):
            if "said" in row:
                return [s for s in row["said"] if not s.strip().lower().startswith("notification")]
        return []

    def section(self, title):
        self.rows.append({"section": title})

    def calls(self):
        """The backend calls so far, by method path."""
        try:
            lines = (self.work / "backend.log").read_text().splitlines()
        except FileNotFoundError:
            return []
        return [line.split(" ", 2)[1] for line in lines if line.startswith("call ")]

    def keep_logs(self, dest):
        dest = Path(dest)
        dest.mkdir(parents=True, exist_ok=True)
        for name in ("orca-debug.log", "orca.out", "app.log", "backend.log", "chat.log", "answers.json"):
            if (self.work / name).exists():
                shutil.copy(self.work / name, dest / name)

#!/usr/bin/env python3
"""scripts/lib/harness refuses a host whose null or zero device is damaged. The devices it checks are
nodes, files and FIFOs made in the test's own folder (TAVIN_HARNESS_DEV_NULL/_ZERO): never /dev."""
import os
import stat
import subprocess
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
HARNESS = os.path.join(ROOT, "scripts", "lib", "harness")
STARTED = "the session would start here"


class HarnessDeviceCheckTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)
        # Past its checks the harness starts a D-Bus session: a stand-in says it got that far.
        bin_dir = self.path("bin")
        os.mkdir(bin_dir)
        with open(os.path.join(bin_dir, "dbus-run-session"), "w") as fh:
            fh.write(f"#!/bin/sh\necho '{STARTED}'\n")
        os.chmod(os.path.join(bin_dir, "dbus-run-session"), 0o755)
        self.env = {k: v for k, v in os.environ.items() if not k.startswith("TAVIN_HARNESS")}
        self.env["PATH"] = bin_dir + os.pathsep + os.environ["PATH"]

    def path(self, name):
        return os.path.join(self.folder.name, name)

    def make(self, name, form):
        path = self.path(name)
        if form == "regular file":
            with open(path, "wb") as fh:
                fh.write(b"bytes a test wrote over the device\n")
        elif form == "FIFO":
            os.mkfifo(path)
        elif form.startswith("character device "):
            major, minor = (int(n) for n in form.rsplit(" ", 1)[1].split(":"))
            try:
                os.mknod(path, 0o600 | stat.S_IFCHR, os.makedev(major, minor))
            except PermissionError:
                self.skipTest("making a device node needs root (the suite runs as root)")
        elif form != "missing":
            raise ValueError(form)
        return path

    def run_harness(self, null_form, zero_form):
        env = dict(self.env, TAVIN_HARNESS_DEV_NULL=self.make("null", null_form),
                   TAVIN_HARNESS_DEV_ZERO=self.make("zero", zero_form))
        return subprocess.run([HARNESS, "true"], env=env, capture_output=True, text=True, timeout=60)

    def test_the_right_devices_pass(self):
        run = self.run_harness("character device 1:3", "character device 1:5")
        self.assertEqual((run.returncode, run.stdout.strip(), run.stderr), (0, STARTED, ""))

    def test_a_damaged_device_stops_the_harness_before_the_session(self):
        good = {"null": "character device 1:3", "zero": "character device 1:5"}
        cases = [
            ("null", "regular file", "regular file"),
            ("null", "FIFO", "fifo"),
            ("null", "character device 1:5", "character special file 1:5"),
            ("null", "missing", "missing"),
            ("zero", "regular file", "regular file"),
            ("zero", "FIFO", "fifo"),
            ("zero", "character device 1:3", "character special file 1:3"),
            ("zero", "missing", "missing"),
        ]
        for device, form, seen in cases:
            with self.subTest(device=device, form=form):
                forms = dict(good, **{device: form})
                for name in ("null", "zero"):
                    if os.path.lexists(self.path(name)):
                        os.unlink(self.path(name))
                run = self.run_harness(forms["null"], forms["zero"])
                self.assertEqual(run.returncode, 1)
                self.assertNotIn(STARTED, run.stdout)
                self.assertIn(f"harness: {self.path(device)} is not the character device", run.stderr)
                self.assertIn(f"(it is: {seen}", run.stderr)


if __name__ == "__main__":
    unittest.main()

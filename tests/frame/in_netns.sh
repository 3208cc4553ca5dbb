#!/bin/sh
# Runs a test inside a fresh network namespace (see CMakeLists) with loopback up.
ip link set lo up
exec "$@"

#!/usr/bin/env bash
# Runs a test written in Python, or skips it when there is no python3.
command -v python3 >/dev/null || { echo "skipped: python3 is not installed"; exit 77; }
exec python3 "$@"

#!/bin/sh
# Starts one test process in folders of its own: settings, data and runtime folders are made
# fresh for every run, so test cases of one binary that ctest runs side by side never share
# a settings file, a medium or a single-instance socket. Usage: run-test.sh BASE PROGRAM ARGS...
set -e
base=$1
shift
mkdir -p "$base"
home=$(mktemp -d "$base/run.XXXXXX")
mkdir -p "$home/config" "$home/data" "$home/run"
chmod 700 "$home/run"
export DWRIGHT_CONFIG_DIR="$home/config" XDG_CONFIG_HOME="$home/config" \
       XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/run"
status=0
"$@" || status=$?
rm -rf "$home"
exit $status

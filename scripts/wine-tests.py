#!/usr/bin/env python3
"""Runs every QtTest program of a Windows build under wine64, as ctest would run it on Linux.

    scripts/wine-tests.py BUILD_DIR QT_PREFIX OUT_DIR

Wine passes no QT_* variable to a Windows program, but turns WINEQT_X into QT_X: the tests'
environment goes in under that name. QtTest output piped out of Wine is lost, so each program
writes its log to a file (-o FILE,txt). A QSKIP is a pass; the logs stay in OUT_DIR.
"""
import json
import os
import re
import subprocess
import sys
import time


def main():
    build, qt_prefix, out = (os.path.abspath(a) for a in sys.argv[1:4])
    os.makedirs(out, exist_ok=True)
    listing = subprocess.run(["ctest", "--test-dir", build, "--show-only=json-v1"],
                             check=True, capture_output=True, text=True).stdout
    # The QtTest programs only: the shell scripts among the tests drive the Linux program.
    tests = [t for t in json.loads(listing)["tests"]
             if t.get("command") and t["command"][0].endswith(".exe")]
    # The offscreen plugin on Windows reads fonts only from the one folder it is given: the
    # faces with the metrics of Windows' own (Liberation for Arial, Times New Roman, Courier
    # New) and DejaVu for the rest.
    fonts = os.path.join(out, "fonts")
    os.makedirs(fonts, exist_ok=True)
    for folder in ("/usr/share/fonts/truetype/liberation2", "/usr/share/fonts/truetype/dejavu"):
        for name in sorted(os.listdir(folder)) if os.path.isdir(folder) else []:
            link = os.path.join(fonts, name)
            if name.endswith(".ttf") and not os.path.lexists(link):
                os.symlink(os.path.join(folder, name), link)
    failed = []
    skipped = []
    start = time.monotonic()
    for t in tests:
        name = t["name"]
        command = t["command"]
        env = dict(os.environ)
        env["WINEQT_PLUGIN_PATH"] = "Z:" + qt_prefix + "/plugins"
        env["WINEQT_QPA_FONTDIR"] = "Z:" + fonts
        timeout = 300
        cwd = build
        for prop in t.get("properties", []):
            if prop["name"] == "ENVIRONMENT":
                for item in prop["value"]:
                    key, _, value = item.partition("=")
                    env[("WINE" + key) if key.startswith("QT") else key] = value
            elif prop["name"] == "TIMEOUT":
                timeout = int(float(prop["value"]))
            elif prop["name"] == "WORKING_DIRECTORY":
                cwd = prop["value"]
        log = os.path.join(out, name + ".txt")
        if os.path.exists(log):
            os.remove(log)
        began = time.monotonic()
        try:
            rc = subprocess.run(["wine64", command[0], *command[1:], "-o", log + ",txt"],
                                env=env, cwd=cwd,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                timeout=timeout).returncode
        except subprocess.TimeoutExpired:
            rc = "timeout"
        text = open(log, encoding="utf-8", errors="replace").read() if os.path.exists(log) else ""
        totals = re.search(r"^Totals: (\d+) passed, (\d+) failed, (\d+) skipped", text, re.M)
        took = time.monotonic() - began
        if rc == 0 and totals and totals.group(2) == "0":
            print(f"  pass  {name:28} {totals.group(0)[8:]} ({took:.0f} s)")
            skipped += [f"{name}: {m}" for m in re.findall(r"^SKIP   : (.*)$", text, re.M)]
        else:
            print(f"  FAIL  {name:28} exit {rc} ({took:.0f} s), log {log}")
            for line in re.findall(r"^(?:FAIL!|   Loc|QFATAL).*$", text, re.M)[:12]:
                print("        " + line)
            failed.append(name)
    print(f"{len(tests) - len(failed)}/{len(tests)} test programs passed under Wine "
          f"in {time.monotonic() - start:.0f} s")
    if skipped:
        print("Skipped on Windows:")
        for s in skipped:
            print("  " + s)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

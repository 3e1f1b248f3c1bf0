#!@Python3_EXECUTABLE@
"""A run from Python against `tallowmere-cli run` on the same case: the
default case, alternately, three times each; the engine's own stopwatch of
each (the computing time both report) and the wall time of the call, as
medians. Measured, not asserted: the module should be within 2 % of the
command line. Configured by CMake into the bench build as bench_python."""
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

BUILD = "@CMAKE_CURRENT_BINARY_DIR@"
sys.path.insert(0, BUILD)
import tallowmere  # noqa: E402

CLI = os.path.join(BUILD, "tallowmere-cli")
REPEATS = int(os.environ.get("BENCH_PYTHON_REPEATS", "3"))


def seconds_of(text):
    """0' 5.043" as seconds."""
    m = re.search(r"(\d+)' ([\d.]+)\"", text)
    return int(m.group(1)) * 60 + float(m.group(2))


def cli_run(folder):
    start = time.perf_counter()
    done = subprocess.run([CLI, "run", "--out", os.path.join(folder, "cli.tmcase")],
                          capture_output=True, text=True, check=True)
    wall = time.perf_counter() - start
    return seconds_of(done.stdout), wall


def python_run():
    start = time.perf_counter()
    result = tallowmere.Case().run(progress=False)
    wall = time.perf_counter() - start
    return result.seconds, wall


def main():
    cli, py = [], []
    with tempfile.TemporaryDirectory() as folder:
        for _ in range(REPEATS):
            cli.append(cli_run(folder))
            py.append(python_run())
    cli_engine = statistics.median(c for c, _ in cli)
    py_engine = statistics.median(p for p, _ in py)
    print(f"run of the default case, medians of {REPEATS} (engine stopwatch / wall time of the call):")
    print(f"  tallowmere-cli run    {cli_engine:8.3f} s / {statistics.median(w for _, w in cli):8.3f} s (with the save)")
    print(f"  Case().run() (Python) {py_engine:8.3f} s / {statistics.median(w for _, w in py):8.3f} s")
    print(f"  Python against the command line: {100.0 * (py_engine / cli_engine - 1):+.1f} % (aim: within 2 %)")


if __name__ == "__main__":
    main()

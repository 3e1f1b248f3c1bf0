"""Shared pieces of the module's tests: the small case of the C++ tests
(tests/support/small_case.h: 41 x 41 x 21 cells, quick to compute), the
command line built beside the module, and one run of the small case per
test file."""
import os
import subprocess

import pytest

import tallowmere

# The small case's inputs, by their --set names.
SMALL = {
    "xCells": 41,
    "zCells": 21,
    "cellSizeCm": 10,
    "Soil.depth": 50,
    "Snow0.depth": 30,
    "Snow1.depth": 10,
    "Snow2.depth": 40,
    "burialDepth": 50,
    "searchElevation": 30,
}


def set_arguments(inputs):
    """The command line's --set arguments for `inputs`."""
    args = []
    for name, value in inputs.items():
        args += ["--set", f"{name}={value}"]
    return args


@pytest.fixture(scope="session")
def cli():
    """Runs tallowmere-cli with `args`; returns the finished process."""
    program = os.environ.get("TALLOWMERE_CLI")
    if not program:
        pytest.fail("TALLOWMERE_CLI names no program (ctest sets it)")

    def run(*args, check=True, cwd=None):
        done = subprocess.run([program, *map(str, args)], capture_output=True, text=True, cwd=cwd)
        if check and done.returncode != 0:
            raise AssertionError(f"tallowmere-cli {' '.join(map(str, args))}: exit {done.returncode}\n{done.stderr}")
        return done

    return run


@pytest.fixture(scope="session")
def small_inputs():
    return dict(SMALL, inclination=30)


@pytest.fixture(scope="session")
def small_result(small_inputs):
    """The small case at 30 degrees, computed once from Python."""
    return tallowmere.Case(**small_inputs).run(progress=False)


@pytest.fixture(scope="session")
def small_case_file(small_inputs, cli, tmp_path_factory):
    """The same case computed by `tallowmere-cli run`."""
    path = tmp_path_factory.mktemp("cli") / "small.tmcase"
    cli("run", *set_arguments(small_inputs), "--out", path)
    return path

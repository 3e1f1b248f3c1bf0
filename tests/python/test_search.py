"""Result.search and search_from: the numbers of `tallowmere-cli search
--json` on the same case file."""
import json

import numpy as np
import pytest

import tallowmere

PLANES = ["xy", "xz", "yz"]


@pytest.fixture(scope="module")
def stored(small_case_file):
    return tallowmere.load(small_case_file)


@pytest.fixture(scope="module")
def cli_json(cli, small_case_file):
    def search(*args):
        return json.loads(cli("search", small_case_file, "--json", *args).stdout)

    return search


def half_json(half):
    return {
        "direction": half.direction,
        "endStatus": half.end_status,
        "turnIndex": half.turn_index,
        "count": half.count,
        "points": half.pixels.tolist(),
    }


@pytest.mark.parametrize("index, plane", list(enumerate(PLANES)))
def test_families_are_the_command_lines(stored, cli_json, index, plane):
    expected = cli_json("--plane", plane)["planes"][0]
    paths = stored.search(plane)
    assert [p.slot for p in paths] == [p["slot"] for p in expected["paths"]]
    for got, want in zip(paths, expected["paths"]):
        assert got.plane == index
        assert [half_json(h) for h in got.halves] == want["halves"]
    assert stored.no_paths(plane) == expected["noPaths"]


@pytest.mark.parametrize("x, y", [(200, 250), (350, 200), (450, 350)])
def test_the_chosen_search_is_the_command_lines(stored, cli_json, x, y):
    want = cli_json("--plane", "xy", "--from", f"{x},{y}")["chosen"]
    got = stored.search_from(x, y)
    assert got.shown == want["shown"]
    assert [half_json(h) for h in got.halves] == want["halves"]
    assert got.length == want["pathLength"]
    assert got.distance.tolist() == want["distance"]["values"]
    assert got.offsets.tolist() == want["distance"]["offsets"]
    if got.shown:
        kept = got.halves[0 if got.sense == "forward" else 1]
        assert np.array_equal(got.pixels, kept.pixels)
        assert got.reached == (kept.end == "reached the dipole")


def test_points_in_metres_are_the_grids_coordinates(stored):
    # The transmitter's pixel, where every x-y path that reaches it ends,
    # is at the dipole's node.
    i, j, _ = stored.dipole
    ends = [h.metres[-1] for p in stored.search("xy") for h in p.halves if h.end == "reached the dipole"]
    assert ends
    for x, y in ends:
        assert abs(x - stored.x[i]) < 0.3 and abs(y - stored.y[j]) < 0.3


def test_a_pixel_outside_the_map_is_refused(stored):
    with pytest.raises(ValueError, match="not inside the x-y map"):
        stored.search_from(5, 5)
    with pytest.raises(ValueError, match="plane"):
        stored.search("xx")


def test_the_search_matches_its_run(small_result, stored):
    got = small_result.search_from(200, 250)
    assert got.length == stored.search_from(200, 250).length

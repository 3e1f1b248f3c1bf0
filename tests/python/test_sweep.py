"""tallowmere.sweep: the rows of `tallowmere-cli sweep` on the same sweep,
and its resumption."""
import csv
import sys

import pytest

import tallowmere
from conftest import SMALL, set_arguments

VARY = {"inclination": range(0, 91, 45)}
FROM = [(200, 250), (5, 5)]


def summary(path):
    with open(path, newline="") as f:
        return list(csv.DictReader(f))


def without_time(rows):
    return [{k: v for k, v in r.items() if k != "computing_time_s"} for r in rows]


@pytest.fixture(scope="module")
def swept(tmp_path_factory):
    out = tmp_path_factory.mktemp("py") / "sweep"
    rows = tallowmere.sweep(vary=VARY, set=SMALL, from_points=FROM, out=out, jobs=2, progress=False)
    return out, rows


def test_the_summary_is_the_command_lines(swept, cli, tmp_path):
    out, _ = swept
    cli("sweep", *set_arguments(SMALL), "--vary", "inclination=0:90:45", "--from", "200,250", "--from", "5,5",
        "--out", tmp_path / "cli")
    ours, theirs = summary(out / "summary.csv"), summary(tmp_path / "cli" / "summary.csv")
    assert without_time(ours) == without_time(theirs)
    assert [r["status"] for r in ours] == ["done"] * 3
    assert (out / "inclination=45.tmcase").exists()


def test_rows_come_back_as_numbers(swept):
    out, rows = swept
    records = rows.to_dict("records") if hasattr(rows, "to_dict") else rows
    assert [r["inclination"] for r in records] == [0, 45, 90]
    assert records[0]["case"] == "inclination=0" and records[0]["status"] == "done"
    assert isinstance(records[0]["from_200_250_length_m"], float)
    for r, line in zip(records, summary(out / "summary.csv")):
        assert r["steps"] == int(line["steps"])


def test_a_second_call_skips_complete_cases(swept):
    out, _ = swept
    before = (out / "inclination=0.tmcase").stat().st_mtime_ns
    seen = []
    tallowmere.sweep(vary=VARY, set=SMALL, from_points=FROM, out=out, progress=lambda d, n: seen.append((d, n)))
    assert (out / "inclination=0.tmcase").stat().st_mtime_ns == before
    assert seen[-1] == (3, 3)


def test_without_pandas_a_list_of_dicts(tmp_path, monkeypatch):
    monkeypatch.setitem(sys.modules, "pandas", None)
    rows = tallowmere.sweep(vary={"inclination": [0, 200]}, set=SMALL, out=tmp_path, progress=False)
    assert isinstance(rows, list)
    assert [r["status"] for r in rows] == ["done", "invalid"]
    assert "Dipole Inclination" in rows[1]["message"]


def test_a_case_name_too_long_for_a_file_is_an_invalid_row(tmp_path, monkeypatch):
    monkeypatch.setitem(sys.modules, "pandas", None)
    long_zero = "0" * 250 + "90"  # 90 with leading zeros
    for _ in range(2):  # the second call finds both complete
        rows = tallowmere.sweep(vary={"inclination": "90," + long_zero}, set=SMALL, out=tmp_path, progress=False)
        assert [r["status"] for r in rows] == ["done", "invalid"]
        assert rows[1]["message"] == ("its file name would be 271 bytes long, more than the 255 a file name may "
                                      "have; vary fewer inputs or use shorter values")
    assert sorted(p.name for p in tmp_path.iterdir()) == ["inclination=90.tmcase", "summary.csv"]


@pytest.mark.parametrize(
    "kwargs, error",
    [
        ({"vary": {"inclinaton": [0]}}, KeyError),
        ({"vary": {"fileName": ["a"]}}, ValueError),
        ({"vary": {"inclination": [0.5]}}, ValueError),
        ({"vary": {"inclination": "0:90"}}, ValueError),
        ({"vary": {"inclination": [0]}, "out": None}, ValueError),
    ],
)
def test_refusals(tmp_path, kwargs, error):
    kwargs.setdefault("out", tmp_path)
    with pytest.raises(error):
        tallowmere.sweep(progress=False, **kwargs)

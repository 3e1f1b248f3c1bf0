"""Case.run and the field: the same cells as the command line's run, the
progress hooks, cancelling, and arrays that outlive their result."""
import gc
import os
import signal

import numpy as np
import pytest

import tallowmere

COMPONENTS = ["ex", "ey", "ez", "hx", "hy", "hz"]


@pytest.mark.parametrize("name", COMPONENTS)
def test_the_field_is_bit_for_bit_the_command_lines(small_result, small_case_file, name):
    stored = tallowmere.load(small_case_file)
    a, b = getattr(small_result, name), getattr(stored, name)
    assert a.shape == (42, 42, 22) and a.dtype == np.float32
    assert np.array_equal(a.view(np.uint32), b.view(np.uint32))
    assert np.any(a != 0)


def test_result_tells_the_run(small_result, small_case_file):
    stored = tallowmere.load(small_case_file)
    assert small_result.steps == stored.steps > 0
    assert small_result.computed and small_result.seconds > 0
    assert small_result.shape == (42, 42, 22)
    assert small_result.case.inclination == 30
    assert np.allclose(small_result.x, np.arange(42) * 0.1)
    assert small_result.z.shape == (22,)
    assert np.array_equal(small_result.htot, stored.htot)
    k = small_result.search_plane_k
    assert small_result.htot[:, :, k].max() > 0


def test_arrays_are_views_on_the_store_and_read_only(small_result):
    hz = small_result.hz
    assert not hz.flags.writeable and not hz.flags.owndata
    with pytest.raises(ValueError):
        hz[0, 0, 0] = 1
    with pytest.raises(ValueError):
        hz.flags.writeable = True
    assert hz.strides == (42 * 22 * 24, 22 * 24, 24)  # over the interleaved cell records


def test_an_array_outlives_its_result(small_inputs):
    result = tallowmere.Case(**small_inputs).run(progress=False)
    hx = result.hx
    expected = hx.copy()
    del result
    gc.collect()
    filler = [np.ones(42 * 42 * 22 * 6, np.float32) for _ in range(4)]  # would reuse freed memory
    assert np.array_equal(hx, expected)
    del filler


def test_a_writeable_view_changes_what_is_saved(small_inputs, tmp_path):
    result = tallowmere.Case(**small_inputs).run(progress=False)
    ez = result.field("ez", writeable=True)
    ez[3, 4, 5] = 1.5
    assert result.ez[3, 4, 5] == 1.5
    result.save(tmp_path / "changed.tmcase")
    assert tallowmere.load(tmp_path / "changed.tmcase").ez[3, 4, 5] == 1.5


def test_progress_calls_back_every_step(small_inputs):
    seen = []
    result = tallowmere.Case(**small_inputs).run(threads=2, progress=lambda step, steps: seen.append((step, steps)))
    assert seen[-1] == (result.steps, result.steps)
    assert [s for s, _ in seen] == sorted(s for s, _ in seen)


def test_progress_line_without_a_bar(small_inputs, capsys, monkeypatch):
    import sys

    monkeypatch.setitem(sys.modules, "tqdm.auto", None)  # as without tqdm
    result = tallowmere.Case(**small_inputs).run(progress=True)
    err = capsys.readouterr().err
    assert f"run: {result.steps} of {result.steps} (100 %)" in err


def test_ctrl_c_cancels_the_run_and_keeps_nothing(small_inputs):
    # Progress calls may skip steps when the run is quicker than the
    # callback: the interrupt goes at the first one from step 3 on.
    sent = []
    total = []

    def interrupt(step, steps):
        total.append(steps)
        if step >= 3 and not sent:
            sent.append(step)
            os.kill(os.getpid(), signal.SIGINT)  # as Ctrl-C in the terminal

    steps = []
    with pytest.raises(KeyboardInterrupt):
        tallowmere.Case(**small_inputs).run(progress=lambda s, n: (steps.append(s), interrupt(s, n)))
    assert sent and steps[-1] < total[-1]  # stopped before the end


def test_an_exception_of_the_callback_stops_the_run(small_inputs):
    def fail(step, steps):
        if step >= 2:  # progress calls may skip steps
            raise RuntimeError("enough")

    with pytest.raises(RuntimeError, match="enough"):
        tallowmere.Case(**small_inputs).run(progress=fail)


def test_an_invalid_case_does_not_run():
    with pytest.raises(tallowmere.ValidationError, match="Dipole Inclination"):
        tallowmere.Case(inclination=-1).run(progress=False)


def test_save_follows_the_output_rule(small_result, small_inputs, tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    named = tmp_path / "named.tmcase"
    small_result.save(named)
    small_result.save(named)  # a file named so is replaced
    assert tallowmere.load(named).steps == small_result.steps
    # Without a name: the case's stored name here, replaced only with force.
    result = tallowmere.Case(fileName="stored.tmcase", **small_inputs).run(progress=False)
    result.save()
    assert (tmp_path / "stored.tmcase").exists()
    with pytest.raises(OSError, match="force"):
        result.save()
    result.save(force=True)
    os.chmod(named, 0o444)
    if os.geteuid() != 0:
        with pytest.raises(OSError):
            small_result.save(named)
    (tmp_path / "folder.tmcase").mkdir()
    with pytest.raises(OSError):
        small_result.save(tmp_path / "folder.tmcase")
    assert not [p for p in os.listdir(tmp_path) if "tmcase-tmp" in p]  # no temporaries left


def test_load_refuses_what_is_not_a_case_file(tmp_path):
    junk = tmp_path / "junk.tmcase"
    junk.write_bytes(b"not a case")
    with pytest.raises(ValueError, match="not a readable case file"):
        tallowmere.load(junk)
    with pytest.raises(OSError):
        tallowmere.load(tmp_path / "none.tmcase")

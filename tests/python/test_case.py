"""Case: inputs by their --set names, layers, validation and the docs made
from the table of inputs."""
import pathlib
import re
import warnings

import pytest

import tallowmere


def test_default_case_has_the_table_defaults():
    c = tallowmere.Case()
    d = c.dict()
    assert d["xCells"] == 201 and d["zCells"] == 101 and d["cellSizeCm"] == 10
    assert d["burialDepth"] == 100 and d["inclination"] == 0
    assert d["fileName"] == "Tallowmere 000.tmcase"
    assert list(d)[:3] == ["fileName", "cellSizeCm", "xCells"]
    assert "Snow0.muR" in d and "Air.sigmaText" in d


@pytest.mark.parametrize(
    "given, name, expected",
    [
        ({"inclination": 45}, "inclination", 45),
        ({"burialDepth": 150}, "burialDepth", 150),
        ({"Snow0_muR": 1.25}, "Snow0.muR", 1.25),
        ({"Snow0.muR": 1.25}, "Snow0_muR", 1.25),
        ({"Soil_depth": 60.0}, "Soil.depth", 60),
        ({"inclination": "30"}, "inclination", 30),
        ({"Snow1_sigma": 2e-6}, "Snow1.sigma", 2e-6),
        ({"fileName": "x.tmcase"}, "fileName", "x.tmcase"),
    ],
)
def test_inputs_by_set_names(given, name, expected):
    c = tallowmere.Case(**given)
    assert c[name] == expected
    assert getattr(c, name.replace(".", "_")) == expected


def test_setting_a_layer_number_shows_its_text_and_a_text_is_taken_as_typed():
    c = tallowmere.Case()
    c.layers["Snow0"].muR = 1.5
    assert c.Snow0_muR == 1.5 and c.Snow0_muText == "1.500"
    c.Snow1_epsText = "2.25 as typed"
    assert c["Snow1.epsText"] == "2.25 as typed" and c.Snow1_epsR == 2.25


def test_layers_read_and_write_the_case():
    c = tallowmere.Case()
    assert c.layers.keys() == ["Soil", "Snow0", "Snow1", "Snow2", "Air"]
    assert [layer.key for layer in c.layers] == c.layers.keys()
    assert c.layers[1].name == "Snow 0"
    c.layers["Snow2"].depth = 70
    assert c["Snow2.depth"] == 70
    with pytest.raises(KeyError, match="Snow3"):
        c.layers["Snow3"]


@pytest.mark.parametrize(
    "action, error, words",
    [
        (lambda: tallowmere.Case(inclinaton=4), TypeError, "inclination"),
        (lambda: tallowmere.Case(inclination=4.5), ValueError, "not a whole number"),
        (lambda: tallowmere.Case(inclination="steep"), ValueError, "not a whole number"),
        (lambda: tallowmere.Case(Snow0_muR="much"), ValueError, "not a number"),
        (lambda: tallowmere.Case(fileName=3), TypeError, "a text"),
        (lambda: tallowmere.Case(inclination=True), TypeError, "whole number"),
        (lambda: tallowmere.Case()["nothing"], KeyError, "nothing"),
        (lambda: tallowmere.Case().burialDept, AttributeError, "burialDept"),
    ],
)
def test_wrong_inputs_are_refused(action, error, words):
    with pytest.raises(error, match=words):
        action()


def test_a_refused_value_leaves_the_case_as_it_was():
    c = tallowmere.Case(inclination=20)
    with pytest.raises(ValueError):
        c.inclination = 7.5
    assert c.inclination == 20


@pytest.mark.parametrize(
    "inputs, rule, names",
    [
        ({"inclination": 100}, "0° <= Dipole Inclination <= 90°", ["inclination"]),
        ({"Snow1_muR": 50.0}, "Snow 1 μr", ["Snow1.muR"]),
    ],
)
def test_a_failed_rule_raises_with_its_text_and_input(inputs, rule, names, cli):
    with pytest.raises(tallowmere.ValidationError) as caught:
        tallowmere.Case(**inputs).validate()
    assert isinstance(caught.value, ValueError)
    assert rule in str(caught.value)
    assert caught.value.inputs == names and caught.value.input == names[0]
    # The same words as the command line's, which adds the input to change.
    args = []
    for name, value in inputs.items():
        args += ["--set", f"{name.replace('_', '.')}={value}"]
    done = cli("info", *args, check=False)
    assert done.returncode == 1
    assert str(caught.value) + " (--set " + names[0] + ")" in done.stderr


def test_moved_inputs_warn_as_the_command_line_notes(cli):
    c = tallowmere.Case(burialDepth=5)
    with warnings.catch_warnings(record=True) as seen:
        warnings.simplefilter("always")
        v = c.validate()
    notes = [str(w.message) for w in seen if issubclass(w.category, tallowmere.MovedInputWarning)]
    assert notes == ["burialDepth 5 → 10 cm: depths are whole cells"]
    assert notes[0] in cli("info", "--set", "burialDepth=5").stderr
    assert v.burialDepth == 10 and c.burialDepth == 5  # the case itself stays as entered


def test_load_reads_a_case_file(small_case_file, small_inputs):
    c = tallowmere.Case.load(small_case_file)
    for name, value in small_inputs.items():
        assert c[name] == value
    with pytest.raises(OSError, match="Cannot open file"):
        tallowmere.Case.load(small_case_file.parent / "missing.tmcase")


def test_copies_are_independent_and_equal():
    a = tallowmere.Case(inclination=10)
    b = a.copy()
    assert a == b and tallowmere.Case(**a.dict()) == a
    b.inclination = 11
    assert a != b and a.inclination == 10
    assert "inclination=10" in repr(a)


def test_help_gives_units_ranges_and_meanings_from_the_table():
    doc = tallowmere.Case.__doc__
    assert "inclination: dipole inclination, degrees; 0 to 90; default 0" in doc
    assert "viewPlane" in doc and "0 x-y" in doc
    assert "cm" in tallowmere.Case.burialDepth.__doc__
    assert "Snow0:" in tallowmere.Layer.muR.__doc__


def test_every_input_is_in_the_type_stubs():
    stubs = pathlib.Path(tallowmere.__file__).with_name("tallowmere.pyi").read_text()
    declared = set(re.findall(r"^    (\w+): ", stubs, re.M))
    for name in tallowmere.Case().dict():
        assert name.replace(".", "_") in declared, name

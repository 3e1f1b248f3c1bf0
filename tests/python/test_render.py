"""Result.render and image: the pictures of `tallowmere-cli render`."""
import numpy as np
import pytest

import tallowmere


@pytest.fixture(scope="module")
def stored(small_case_file):
    return tallowmere.load(small_case_file)


@pytest.mark.parametrize(
    "name, options, args",
    [
        ("xy.png", {}, []),
        ("xz.png", {"plane": "xz", "presentation": True}, ["--plane", "xz", "--presentation"]),
        ("from.png", {"from_point": (200, 250)}, ["--from", "200,250"]),
        ("yz.svg", {"plane": "yz"}, ["--plane", "yz"]),
    ],
)
def test_pictures_are_the_command_lines(stored, small_case_file, cli, tmp_path, name, options, args):
    ours = tmp_path / ("py-" + name)
    assert stored.render(ours, **options) == str(ours)
    theirs = tmp_path / ("cli-" + name)
    cli("render", small_case_file, "--out", theirs, *args)
    assert ours.read_bytes() == theirs.read_bytes()


def test_a_pdf_is_the_printed_page(stored, tmp_path):
    page = tmp_path / "page.pdf"
    stored.render(page, from_point=(200, 250))
    assert page.read_bytes().startswith(b"%PDF")


def test_image_is_rgba_for_imshow(stored, tmp_path):
    image = stored.image(plane="xy", from_point=(200, 250))
    assert image.shape == (748, 700, 4) and image.dtype == np.uint8
    assert (image[..., 3] == 255).all()  # on white, opaque
    assert (image[0, 0, :3] == 255).all()
    assert len(np.unique(image.reshape(-1, 4), axis=0)) > 4  # something is drawn


@pytest.mark.parametrize(
    "call, error",
    [
        (lambda r, d: r.render(d / "x.bmp"), ValueError),
        (lambda r, d: r.render(d / "x.png", plane="zz"), ValueError),
        (lambda r, d: r.render(d / "x.png", from_point=(1, 1)), ValueError),
        (lambda r, d: (d / "folder.png").mkdir() or r.render(d / "folder.png"), OSError),
    ],
)
def test_refusals(stored, tmp_path, call, error):
    with pytest.raises(error):
        call(stored, tmp_path)

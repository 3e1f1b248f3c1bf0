"""Type stubs of the tallowmere module (the Python face of Tallowmere)."""
from os import PathLike
from typing import Any, Callable, Iterable, Iterator, Mapping, Optional, Sequence, Tuple, Union, overload

import numpy as np
import numpy.typing as npt

__version__: str

_Path = Union[str, PathLike[str]]
_Progress = Union[bool, None, Callable[[int, int], Any]]
_Plane = Union[str, int]

class ValidationError(ValueError):
    input: Optional[str]
    inputs: list[str]
    def __init__(self, message: str, inputs: Sequence[str] = ...) -> None: ...

class MovedInputWarning(UserWarning): ...

class Layer:
    @property
    def key(self) -> str: ...
    @property
    def name(self) -> str: ...
    depth: int
    muR: float
    epsR: float
    sigma: float
    muText: str
    epsText: str
    sigmaText: str

class Layers:
    @overload
    def __getitem__(self, key: str) -> Layer: ...
    @overload
    def __getitem__(self, key: int) -> Layer: ...
    def __len__(self) -> int: ...
    def __iter__(self) -> Iterator[Layer]: ...
    def keys(self) -> list[str]: ...

class Case:
    def __init__(self, **inputs: Any) -> None: ...
    @staticmethod
    def load(path: _Path) -> Case: ...
    def dict(self) -> dict[str, Union[int, float, str]]: ...
    def __getitem__(self, name: str) -> Union[int, float, str]: ...
    def __setitem__(self, name: str, value: Union[int, float, str]) -> None: ...
    def __contains__(self, name: str) -> bool: ...
    def copy(self) -> Case: ...
    def validate(self) -> Case: ...
    def run(self, threads: Optional[int] = None, progress: _Progress = True) -> Result: ...
    @property
    def layers(self) -> Layers: ...
    # Every input by its --set name, a layer's as Snow0_muR.
    fileName: str
    cellSizeCm: int
    xCells: int
    yCells: int
    zCells: int
    burialDepth: int
    inclination: int
    searchElevation: int
    viewPlane: int
    profileMode: int
    antennaChoice: int
    fieldAccuracy: int
    fieldMap: int
    Soil_depth: int
    Soil_muR: float
    Soil_epsR: float
    Soil_sigma: float
    Soil_muText: str
    Soil_epsText: str
    Soil_sigmaText: str
    Snow0_depth: int
    Snow0_muR: float
    Snow0_epsR: float
    Snow0_sigma: float
    Snow0_muText: str
    Snow0_epsText: str
    Snow0_sigmaText: str
    Snow1_depth: int
    Snow1_muR: float
    Snow1_epsR: float
    Snow1_sigma: float
    Snow1_muText: str
    Snow1_epsText: str
    Snow1_sigmaText: str
    Snow2_depth: int
    Snow2_muR: float
    Snow2_epsR: float
    Snow2_sigma: float
    Snow2_muText: str
    Snow2_epsText: str
    Snow2_sigmaText: str
    Air_depth: int
    Air_muR: float
    Air_epsR: float
    Air_sigma: float
    Air_muText: str
    Air_epsText: str
    Air_sigmaText: str

class HalfPath:
    direction: int
    end: str
    end_status: int
    turn_index: int
    count: int
    pixels: npt.NDArray[np.int32]
    metres: npt.NDArray[np.float64]
    def __len__(self) -> int: ...

class SearchPath:
    plane: int
    slot: int
    halves: Tuple[HalfPath, HalfPath]
    @property
    def forward(self) -> HalfPath: ...
    @property
    def backward(self) -> HalfPath: ...

class ChosenSearch:
    shown: bool
    start: Tuple[int, int]
    sense: Optional[str]
    halves: Tuple[HalfPath, HalfPath]
    pixels: npt.NDArray[np.int32]
    metres: npt.NDArray[np.float64]
    length: float
    reached: bool
    distance: npt.NDArray[np.float64]
    offsets: npt.NDArray[np.int32]

class Result:
    @property
    def case(self) -> Case: ...
    @property
    def computed(self) -> bool: ...
    @property
    def steps(self) -> int: ...
    @property
    def computing_time(self) -> str: ...
    @property
    def seconds(self) -> float: ...
    @property
    def shape(self) -> Tuple[int, int, int]: ...
    @property
    def cell_size(self) -> float: ...
    @property
    def dipole(self) -> Tuple[int, int, int]: ...
    @property
    def search_plane_k(self) -> int: ...
    @property
    def ex(self) -> npt.NDArray[np.float32]: ...
    @property
    def ey(self) -> npt.NDArray[np.float32]: ...
    @property
    def ez(self) -> npt.NDArray[np.float32]: ...
    @property
    def hx(self) -> npt.NDArray[np.float32]: ...
    @property
    def hy(self) -> npt.NDArray[np.float32]: ...
    @property
    def hz(self) -> npt.NDArray[np.float32]: ...
    @property
    def htot(self) -> npt.NDArray[np.float32]: ...
    @property
    def x(self) -> npt.NDArray[np.float64]: ...
    @property
    def y(self) -> npt.NDArray[np.float64]: ...
    @property
    def z(self) -> npt.NDArray[np.float64]: ...
    def field(self, name: str, writeable: bool = False) -> npt.NDArray[np.float32]: ...
    def save(self, path: Optional[_Path] = None, force: bool = False) -> None: ...
    def search(self, plane: _Plane = "xy") -> list[SearchPath]: ...
    def no_paths(self, plane: _Plane = "xy") -> bool: ...
    def search_from(self, x: int, y: int) -> ChosenSearch: ...
    def render(self, path: _Path, plane: Optional[_Plane] = None, presentation: bool = False,
               from_point: Optional[Tuple[int, int]] = None, force: bool = False) -> str: ...
    def image(self, plane: Optional[_Plane] = None, presentation: bool = False,
              from_point: Optional[Tuple[int, int]] = None) -> npt.NDArray[np.uint8]: ...

def load(path: _Path) -> Result: ...

def sweep(vary: Mapping[str, Union[str, Iterable[Union[int, float, str]]]], case: Optional[Case] = None,
          set: Optional[Mapping[str, Union[int, float, str]]] = None,
          from_points: Iterable[Tuple[int, int]] = (), out: Optional[_Path] = None, jobs: int = 1,
          threads: Optional[int] = None, progress: _Progress = True) -> Any: ...

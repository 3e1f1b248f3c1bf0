#include "python/py_bind.h"
void BindSweep(pybind11::module_&) {}

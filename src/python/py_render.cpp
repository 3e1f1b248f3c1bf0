#include "python/py_bind.h"
void BindRender(pybind11::module_&) {}

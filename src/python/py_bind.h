#pragma once
// The parts of the module, each bound by its own file, and what they share.
#include <optional>
#include <string>

#include <pybind11/pybind11.h>

#include "python/py_state.h"

void BindCase(pybind11::module_& m);    // Case, its layers (py_case.cpp)
void BindRun(pybind11::module_& m);     // Case.run (py_run.cpp)
void BindResult(pybind11::module_& m);  // Result, its arrays, save and load (py_result.cpp)
void BindSearch(pybind11::module_& m);  // Result.search, search_from (py_search.cpp)
void BindRender(pybind11::module_& m);  // Result.render, image (py_render.cpp)
void BindSweep(pybind11::module_& m);   // sweep (py_sweep.cpp)

// A path given as str or os.PathLike.
std::string PathText(const pybind11::handle& path);

// Reads a case file into param and data with the command line's words for
// each failure: OSError (cannot open), ValueError (not a case file),
// MemoryError.
void LoadCaseInto(const std::string& path, CAParam& param, CAData& data);

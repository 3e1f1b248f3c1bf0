// The Python module `tallowmere`: cases, runs, the field as NumPy arrays,
// searches, pictures and sweeps over the same libraries as the programs.
#include <pybind11/pybind11.h>

#include "python/py_bind.h"
#include "python/py_inputs.h"

namespace py = pybind11;

// Runs when Python first imports the module. The name here must match the extension's file name,
// or the import finds no init function.
PYBIND11_MODULE(tallowmere, m)
{
    m.doc() = "Tallowmere from Python: the 457 kHz field of a buried dipole transmitter in a\n"
              "layered snow pack, computed by FDTD, with the searches and pictures of its view.\n"
              "\n"
              "    import tallowmere\n"
              "    result = tallowmere.Case(inclination=45).run()\n"
              "    hz = result.hz                       # float32 view, (nx+1, ny+1, nz+1)\n"
              "    chosen = result.search_from(200, 250)\n"
              "    result.render(\"xy.png\", from_point=(200, 250))\n"
              "\n"
              "Case holds the inputs (help(tallowmere.Case) lists them with units and ranges),\n"
              "Result the computed field; load, sweep and the search results are below.";
    m.attr("__version__") = TALLOWMERE_VERSION;
    BindInputErrors(m);
    // Registers the Case class, which has to exist before a later step can add to it, as BindRun
    // does with Case.run.
    BindCase(m);
    BindRun(m);
    BindResult(m);
    BindSearch(m);
#ifdef TALLOWMERE_HAVE_RENDER
    // Without the macro the module still builds and loads, only without what BindRender adds.
    BindRender(m);
#endif
    BindSweep(m);
}

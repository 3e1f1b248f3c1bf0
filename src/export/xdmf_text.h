#pragma once
// The XDMF sidecar that lets a viewer read the HDF5 export without a
// plug-in: a structured grid whose node positions are the file's points
// dataset, so that x, y and z are where they are in the model whatever the
// viewer takes as its fastest axis.
#include <string>

struct Lattice;

std::string XdmfText(const std::string& h5Name, const Lattice& lattice);

#pragma once
// What the module's objects hold: the case as entered (a Case) and a case
// with its grid store (a Result). The arrays handed to NumPy keep the store
// they view alive through a shared pointer.
#include <memory>
#include <string>

#include "case/aparam.h"
#include "fdtd/store/adata.h"

// A case as entered, not yet validated.
struct CPyCase {
    CAParam m_param;
};

// A validated case with its grid store. The store's m_param points at this
// object's own case, which is why it is never copied or moved.
struct CComputedCase {
    CComputedCase() { m_data.m_param = &m_param; }
    CComputedCase(const CComputedCase&) = delete;
    CComputedCase& operator=(const CComputedCase&) = delete;

    CAParam m_param;
    CAData m_data;
    double m_seconds = 0; // the run's computing time, or 0 for a loaded case
};

using ComputedPtr = std::shared_ptr<CComputedCase>;

// A Result: the computed (or loaded) case.
struct CPyResult {
    ComputedPtr m_state;
};

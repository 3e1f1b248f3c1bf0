// Placeholder until the fast path lands: refuses to start.
#include "fdtd/fast_stepper.h"

struct FastStepper::Impl {};

FastStepper::FastStepper(const CAParam&, CAData&) : m_impl(std::make_unique<Impl>()) {}
FastStepper::~FastStepper() = default;
bool FastStepper::Start(int, const std::vector<int>&) { return false; }
void FastStepper::StepE(int, float, float) {}
void FastStepper::StepH(int) {}
void FastStepper::Stop() {}
void FastStepper::StoreCells() {}
int FastStepper::SliceCount() const { return 0; }

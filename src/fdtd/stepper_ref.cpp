// The reference kernels behind the stepper interface: on the run thread
// alone, or with the four workers splitting each update.
#include "case/aparam.h"
#include "fdtd/fdtd.h"
#include "fdtd/near_field_table.h"
#include "fdtd/stepper.h"

// The run thread computes every operation itself.
class ReferenceStepper : public IStepper {
public:
    explicit ReferenceStepper(CFDTD& engine) : m_engine(engine) {}

    bool StepE(int n, float S, float C) override
    {
        if (Mur(n))
            m_engine.SaveFaceHistory();
        m_engine.UpdateE();
        m_engine.ApplySource(S, C);
        BoundaryE(n);
        return true;
    }
    bool StepH(int n) override
    {
        m_engine.UpdateH();
        BoundaryH(n);
        return true;
    }
    void Finish() override {}
    std::string Describe() const override { return "reference"; }

protected:
    // Past the boundary start step: first-order Mur, or for an accurate run
    // from the table's start step on the near-field boundary.
    bool Boundary(int n) const { return n > m_engine.m_data->m_abcStart; }
    bool NearField(int n) const
    {
        return NearFieldStep(m_engine.m_data->m_nearField.get(), m_engine.m_data->m_abcStart, n);
    }
    bool Mur(int n) const { return Boundary(n) && !NearField(n); }
    void BoundaryE(int n)
    {
        if (NearField(n))
            m_engine.ApplyNearFieldE();
        else if (Mur(n))
            m_engine.ApplyBoundaryE();
    }
    void BoundaryH(int n)
    {
        if (NearField(n))
            m_engine.ApplyNearFieldH();
        else if (Mur(n))
            m_engine.ApplyBoundaryH();
    }
    CFDTD& m_engine;
};

// The updates split over the E pair and the H pair of workers; a stop
// request is looked at after each pair's pass.
class ReferenceWorkersStepper : public ReferenceStepper {
public:
    using ReferenceStepper::ReferenceStepper;

    bool StepE(int n, float S, float C) override
    {
        if (Mur(n))
            m_engine.SaveFaceHistory();
        m_engine.WorkerPass(0);
        if (m_engine.m_stopRequest)
            return false;
        m_engine.ApplySource(S, C);
        BoundaryE(n);
        return true;
    }
    bool StepH(int n) override
    {
        m_engine.WorkerPass(2);
        if (m_engine.m_stopRequest)
            return false;
        BoundaryH(n);
        return true;
    }
    void Finish() override { m_engine.StopWorkers(); }
    std::string Describe() const override { return "reference, 4 workers"; }
};

std::unique_ptr<IStepper> CFDTD::ChooseStepper()
{
    // Setup left the grid zero; whatever runs now writes into it.
    const FastStart start = m_gridZero ? FastStart::ZeroCells : FastStart::CopyCells;
    m_gridZero = false;
    if (m_kernelPath == KernelPath::Fast)
        return StartFastStepper(*m_param, *m_data, start, m_threadLimit, m_stopRequest, PreferredFastKernels(),
                                m_fastPasses.value_or(FastPasses::Measured));
    if (m_param->m_useWorkers) {
        if (!StartWorkers())
            return nullptr;
        return std::make_unique<ReferenceWorkersStepper>(*this);
    }
    return std::make_unique<ReferenceStepper>(*this);
}

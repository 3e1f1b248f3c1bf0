/*
 * Sets up the field view, lays it out for a validated case and recomputes its curves and paths
 * from the grid. Validation keeps a copy of the layout's part of the case, and HasData compares
 * the grid with both that copy and the live case. Recompute and DiscardResults keep the two result
 * flags that ShowsResults reads.
 */
#include "view/curve_wnd.h"

#include "case/aparam.h"
#include "fdtd/store/adata.h"
#include "platform/user_message.h"
#include "view/resources.h"
#include "view/view_host.h"

CCurveWnd::CCurveWnd()
{
    // Superseded on creation, once the resources exist.
    InitCurves();
}

CCurveWnd::~CCurveWnd() = default;

void CCurveWnd::OnCreate(const Rect& clientRect)
{
    m_clientRect = clientRect;
    InitCurves();
    InitPathRecords();
}

void CCurveWnd::ComputeLayout()
{
    m_search.ComputeLayout(m_clientRect, m_par, m_layoutCase);
}

void CCurveWnd::OnCaseValidated()
{
    if (!m_param)
        return;
    m_layoutCase = LayoutCaseOf(*m_param);
    // The side height goes into m_par, which ComputeLayout reads, so it has to be set first.
    m_par.SetSideHeight(m_layoutCase.nx, m_layoutCase.nz);
    ComputeLayout();
}

void CCurveWnd::CreateDetached(CResources& res, CAParam& param, CAData& data, IUserMessage* messages, int dpiX)
{
    // The pointers come first: OnCreate takes the pens from m_res, and OnCaseValidated does
    // nothing without m_param.
    m_res = &res;
    m_param = &param;
    m_data = &data;
    m_messages = messages;
    OnCreate(ClientRectOf(m_par.WindowRect(dpiX)));
    OnCaseValidated();
}

void CCurveWnd::SelectPlane(int plane)
{
    m_search.SelectPlane(plane);
}

bool CCurveWnd::HasData() const
{
    return m_param && m_data && CellsMatch(*m_param, *m_data) &&
           m_layoutCase.nx == m_data->m_nx && m_layoutCase.ny == m_data->m_ny &&
           m_layoutCase.nz == m_data->m_nz;
}

// Also true before the first Recompute, when neither flag is set.
bool CCurveWnd::ShowsResults() const
{
    // A field that went without the view being told counts as gone too.
    return !m_resultsDiscarded && !(m_resultsShown && !HasData());
}

void CCurveWnd::DiscardResults()
{
    // Counted even when no results are shown, so that a field map picture kept from the earlier
    // field no longer matches.
    ++m_fieldGeneration;
    if (!m_resultsShown) return;
    // Both flags change before the host updates, so a paint made during the update already sees
    // the results as gone.
    m_resultsShown = false;
    m_resultsDiscarded = true;
    if (m_host) {
        m_host->Invalidate(true);
        m_host->UpdateNow();
    }
}

bool CCurveWnd::Recompute()
{
    ++m_fieldGeneration; // the field may be another one now
    // This also ensures that m_param and m_data are set, which Inputs() below relies on.
    if (!HasData()) {
        // The picture is cleared before the message is shown.
        DiscardResults();
        if (m_messages)
            m_messages->Show(kNoValidData);
        return false;
    }
    ComputeLayout();
    ResetProfiles();
    ComputeProfile(kPlaneXZ);
    ComputeProfile(kPlaneYZ);
    m_search.Recompute(Inputs());
    m_resultsShown = true;
    m_resultsDiscarded = false;
    if (m_host) {
        m_host->Invalidate(true);
        m_host->UpdateNow();
    }
    return true;
}

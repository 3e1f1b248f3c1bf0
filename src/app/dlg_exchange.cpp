// Parameter entry: the data exchange between the controls and the case, the
// display refresh after a successful validation, and the handlers of the
// display selectors, "Redraw" and "  Presentation Mode".
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "app/brackenholt_dlg.h"
#include "app/dlg_template.h"
#include "case/layer_text.h"
#include "case/number_text.h"
#include "case/validate.h"

namespace {
struct LayerRow {
    int layer;
    int depth, mu, eps, sigma;
};
// Exchange order: layers in index order, columns left to right.
constexpr LayerRow kLayerRows[] = {
    {kSoil, kIdSoilDepth, kIdSoilMu, kIdSoilEps, kIdSoilSigma},
    {kSnow0, kIdSnow0Depth, kIdSnow0Mu, kIdSnow0Eps, kIdSnow0Sigma},
    {kSnow1, kIdSnow1Depth, kIdSnow1Mu, kIdSnow1Eps, kIdSnow1Sigma},
    {kSnow2, kIdSnow2Depth, kIdSnow2Mu, kIdSnow2Eps, kIdSnow2Sigma},
    {kAir, kIdAirDepth, kIdAirMu, kIdAirEps, kIdAirSigma},
};
} // namespace

bool CBrackenholtDlg::ReadInt(int id, int32_t& field)
{
    QLineEdit* e = Entry(id);
    const std::optional<int32_t> v = ParseInt32(e->text().toStdString());
    if (!v) {
        m_messages->Warn("Enter an integer.");
        e->setFocus(Qt::OtherFocusReason);
        e->selectAll();
        return false;
    }
    field = *v;
    return true;
}

void CBrackenholtDlg::WriteInt(int id, int32_t value)
{
    Entry(id)->setText(QString::number(value));
}

bool CBrackenholtDlg::UpdateData(bool fromControls)
{
    CAParam& p = m_param;
    auto text = [this](int id) { return Entry(id)->text().toStdString(); };
    auto setText = [this](int id, const std::string& s) { Entry(id)->setText(QString::fromStdString(s)); };
    auto* presentation = qobject_cast<QCheckBox*>(Control(kIdPresentation));
    auto* fieldMap = qobject_cast<QCheckBox*>(Control(kIdFieldMap));

    if (!fromControls) {
        FormatLayerTexts(p);
        WriteInt(kIdCellSize, p.m_cellSizeCm);
        WriteInt(kIdXCells, p.m_xCells);
        WriteInt(kIdYCells, p.m_yCells);
        WriteInt(kIdZCells, p.m_zCells);
        for (const LayerRow& r : kLayerRows) {
            const CLayer& l = p.m_layers[r.layer];
            WriteInt(r.depth, l.m_depth);
            setText(r.mu, l.m_muText);
            setText(r.eps, l.m_epsText);
            setText(r.sigma, l.m_sigmaText);
        }
        WriteInt(kIdBurialDepth, p.m_burialDepth);
        WriteInt(kIdInclination, p.m_inclination);
        Selector(kIdViewPlane)->setCurrentIndex(p.m_viewPlane);
        WriteInt(kIdElevation, p.m_searchElevation);
        Selector(kIdProfileMode)->setCurrentIndex(p.m_profileMode);
        Selector(kIdAntennas)->setCurrentIndex(p.m_antennaChoice);
        Selector(kIdFieldAccuracy)->setCurrentIndex(p.m_fieldAccuracy);
        setText(kIdComputingTime, p.m_computingTime);
        WriteInt(kIdStep, m_engine.m_step);
        WriteInt(kIdStepCount, p.m_stepCount);
        presentation->setChecked(m_view.Presentation() != 0);
        fieldMap->setChecked(p.m_fieldMap != 0);
        return true;
    }

    // Bindings 1 to 30: the first integer that cannot be read ends the exchange.
    if (!ReadInt(kIdCellSize, p.m_cellSizeCm) || !ReadInt(kIdXCells, p.m_xCells)
        || !ReadInt(kIdYCells, p.m_yCells) || !ReadInt(kIdZCells, p.m_zCells))
        return false;
    for (const LayerRow& r : kLayerRows) {
        CLayer& l = p.m_layers[r.layer];
        if (!ReadInt(r.depth, l.m_depth))
            return false;
        l.m_muText = text(r.mu);
        l.m_epsText = text(r.eps);
        l.m_sigmaText = text(r.sigma);
    }
    if (!ReadInt(kIdBurialDepth, p.m_burialDepth) || !ReadInt(kIdInclination, p.m_inclination))
        return false;
    // Non-editable lists give one of their items' indexes; a list left
    // without a selection keeps the case's value.
    auto index = [this](int id, int32_t previous) {
        const int i = Selector(id)->currentIndex();
        return i >= 0 ? i : previous;
    };
    p.m_viewPlane = index(kIdViewPlane, p.m_viewPlane);
    if (!ReadInt(kIdElevation, p.m_searchElevation))
        return false;
    p.m_profileMode = index(kIdProfileMode, p.m_profileMode);
    p.m_antennaChoice = index(kIdAntennas, p.m_antennaChoice);
    p.m_fieldAccuracy = index(kIdFieldAccuracy, p.m_fieldAccuracy);
    p.m_fieldMap = fieldMap->isChecked() ? 1 : 0;
    ParseLayerTexts(p);
    // Bindings 31 to 35: the read-only displays and the check box. The step
    // display stands for the engine's counter, which only the run writes.
    p.m_computingTime = text(kIdComputingTime);
    int32_t steps = 0;
    if (!ReadInt(kIdStep, steps))
        return false;
    if (!ReadInt(kIdStepCount, p.m_stepCount))
        return false;
    m_view.SetPresentationFlag(presentation->isChecked() ? 1 : 0);
    return true;
}

bool CBrackenholtDlg::ValidateCase()
{
    if (!Validate(m_param, *m_messages))
        return false;
    m_view.AfterValidation();
    UpdateData(false);
    RedrawEntries();
    return true;
}

void CBrackenholtDlg::RedrawEntries()
{
    for (int id : {kIdBurialDepth, kIdElevation, kIdSoilDepth, kIdSnow0Depth, kIdSnow1Depth, kIdSnow2Depth,
                   kIdAirDepth})
        Control(id)->repaint();
}

void CBrackenholtDlg::OnDisplayChanged()
{
    if (m_engine.m_running) {
        // A run reads the case: take only the display choices, which it
        // does not read, and validate nothing.
        m_param.m_viewPlane = Selector(kIdViewPlane)->currentIndex();
        m_param.m_profileMode = Selector(kIdProfileMode)->currentIndex();
        m_view.Repaint();
        return;
    }
    UpdateData(true);
    if (ValidateCase())
        m_view.Repaint();
}

void CBrackenholtDlg::OnAntennasChanged()
{
    if (m_engine.m_running)
        m_param.m_antennaChoice = Selector(kIdAntennas)->currentIndex();
    else
        UpdateData(true);
    m_view.Recompute();
}

void CBrackenholtDlg::OnRedraw()
{
    if (RefuseWhileRunning())
        return;
    UpdateData(true);
    if (ValidateCase())
        m_view.Recompute();
}

void CBrackenholtDlg::OnPresentation()
{
    if (m_engine.m_running)
        m_view.SetPresentationFlag(qobject_cast<QCheckBox*>(Control(kIdPresentation))->isChecked() ? 1 : 0);
    else
        UpdateData(true);
    m_view.RecreateResources();
}

void CBrackenholtDlg::OnFieldMap()
{
    // A display choice the run does not read: taken at once, run or not,
    // and shown without validating the entries again.
    m_param.m_fieldMap = qobject_cast<QCheckBox*>(Control(kIdFieldMap))->isChecked() ? 1 : 0;
    m_view.Repaint();
}

bool CBrackenholtDlg::RefuseWhileRunning()
{
    if (!m_engine.m_running)
        return false;
    m_messages->Show("Please wait for the calculation to complete.");
    return true;
}

/*
 * Walks a case in a fixed order and hands each value with its name to a sink, which decides the
 * form. Inputs pass through the Input overloads, which find the table row by the pointer to member
 * and take the name from it, while the other values carry a literal name here. The layers form a
 * nested group between the plain members of the case.
 */
#include "case/case_fields.h"

#include <cstdint>

#include "case/aparam.h"
#include "case/input_table.h"

namespace {
// The inputs, named by their rows.
void Input(ICaseFieldSink& sink, const CAParam& p, int32_t CAParam::*member)
{
    // InputAt throws when the table has no row for the member, so the row must exist before a
    // member is written this way.
    sink.Int(InputAt(member).member, p.*member);
}

void Input(ICaseFieldSink& sink, const CAParam& p, std::string CAParam::*member)
{
    sink.Text(InputAt(member).member, p.*member);
}

void Input(ICaseFieldSink& sink, const CAParam& p, int n, int32_t CLayer::*member)
{
    // The layer index is part of the lookup, because the five layers share one member pointer. The
    // sink gets the short name "depth", not "Snow0.depth".
    sink.Int(InputAt(member, n).member, p.m_layers[n].*member);
}

void Input(ICaseFieldSink& sink, const CAParam& p, int n, float CLayer::*member)
{
    sink.Float(InputAt(member, n).member, p.m_layers[n].*member);
}

void Input(ICaseFieldSink& sink, const CAParam& p, int n, std::string CLayer::*member)
{
    sink.Text(InputAt(member, n).member, p.m_layers[n].*member);
}
} // namespace

void WriteCaseFields(const CAParam& p, ICaseFieldSink& w)
{
    Input(w, p, &CAParam::m_fileName);
    w.Int("stepCount", p.m_stepCount);
    w.Text("computingTime", p.m_computingTime);
    Input(w, p, &CAParam::m_cellSizeCm);
    w.Float("cellSize", p.m_cellSize);
    Input(w, p, &CAParam::m_xCells);
    Input(w, p, &CAParam::m_yCells);
    Input(w, p, &CAParam::m_zCells);
    w.BeginLayers();
    for (int n = 0; n < kLayerCount; ++n) {
        const CLayer& l = p.m_layers[n];
        w.BeginLayer(n);
        // The layer's name has no row in the table, so its name is a literal.
        w.Text("name", l.m_name);
        Input(w, p, n, &CLayer::m_depth);
        w.Int("cells", l.m_cells);
        w.Int("topCell", l.m_topCell);
        w.Int("topHeight", l.m_topHeight);
        Input(w, p, n, &CLayer::m_muText);
        Input(w, p, n, &CLayer::m_muR);
        w.Float("mu", l.m_mu);
        Input(w, p, n, &CLayer::m_epsText);
        Input(w, p, n, &CLayer::m_epsR);
        w.Float("eps", l.m_eps);
        Input(w, p, n, &CLayer::m_sigmaText);
        Input(w, p, n, &CLayer::m_sigma);
        w.Float("sigmaM", l.m_sigmaM);
        w.EndLayer();
    }
    w.EndLayers();
    Input(w, p, &CAParam::m_burialDepth);
    Input(w, p, &CAParam::m_inclination);
    w.Double("inclinationRad", p.m_inclinationRad);
    w.Int("dipoleX", p.m_dipoleX);
    w.Int("dipoleY", p.m_dipoleY);
    w.Int("dipoleZ", p.m_dipoleZ);
    Input(w, p, &CAParam::m_viewPlane);
    Input(w, p, &CAParam::m_searchElevation);
    w.Int("searchPlaneZ", p.m_searchPlaneZ);
    Input(w, p, &CAParam::m_profileMode);
    Input(w, p, &CAParam::m_antennaChoice);
    Input(w, p, &CAParam::m_fieldAccuracy);
    Input(w, p, &CAParam::m_fieldMap);
    w.Int("snowDepth", p.m_snowDepth);
    w.Int("surfaceHeight", p.m_surfaceHeight);
    w.Int("searchPlaneHeight", p.m_searchPlaneHeight);
    w.Int("modelHeight", p.m_modelHeight);
    w.Bool("noSearchXY", p.m_noSearchXY);
    w.Bool("noSearchYZ", p.m_noSearchYZ);
    // Going through uint32_t keeps the mask from turning negative: with only bit 31 set it is
    // written as 2147483648, not -2147483648.
    w.Int("affinityMask", static_cast<long long>(static_cast<uint32_t>(p.m_affinityMask)));
    w.Int("processorCount", p.m_processorCount);
    w.Bool("useWorkers", p.m_useWorkers);
}

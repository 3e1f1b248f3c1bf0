#include "cli/case_printer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "case/aparam.h"
#include "case/number_text.h"
#include "cli/options.h"
#include "cli/terminal_text.h"

namespace {
// One sink for both forms; the field list below is written once.
class FieldWriter {
public:
    virtual ~FieldWriter() = default;
    virtual void Int(const char* name, long long v) = 0;
    virtual void Bool(const char* name, bool v) = 0;
    virtual void Float(const char* name, float v) = 0;
    virtual void Double(const char* name, double v) = 0;
    virtual void Text(const char* name, const std::string& v) = 0;
    virtual void BeginLayers() = 0;
    virtual void BeginLayer(int n) = 0;
    virtual void EndLayer() = 0;
    virtual void EndLayers() = 0;
};

void WriteFields(FieldWriter& w, const CAParam& p, bool gridValid)
{
    w.Text("fileName", p.m_fileName);
    w.Int("stepCount", p.m_stepCount);
    w.Text("computingTime", p.m_computingTime);
    w.Int("cellSizeCm", p.m_cellSizeCm);
    w.Float("cellSize", p.m_cellSize);
    w.Int("xCells", p.m_xCells);
    w.Int("yCells", p.m_yCells);
    w.Int("zCells", p.m_zCells);
    w.BeginLayers();
    for (int n = 0; n < kLayerCount; ++n) {
        const CLayer& l = p.m_layers[n];
        w.BeginLayer(n);
        w.Text("name", l.m_name);
        w.Int("depth", l.m_depth);
        w.Int("cells", l.m_cells);
        w.Int("topCell", l.m_topCell);
        w.Int("topHeight", l.m_topHeight);
        w.Text("muText", l.m_muText);
        w.Float("muR", l.m_muR);
        w.Float("mu", l.m_mu);
        w.Text("epsText", l.m_epsText);
        w.Float("epsR", l.m_epsR);
        w.Float("eps", l.m_eps);
        w.Text("sigmaText", l.m_sigmaText);
        w.Float("sigma", l.m_sigma);
        w.Float("sigmaM", l.m_sigmaM);
        w.EndLayer();
    }
    w.EndLayers();
    w.Int("burialDepth", p.m_burialDepth);
    w.Int("inclination", p.m_inclination);
    w.Double("inclinationRad", p.m_inclinationRad);
    w.Int("dipoleX", p.m_dipoleX);
    w.Int("dipoleY", p.m_dipoleY);
    w.Int("dipoleZ", p.m_dipoleZ);
    w.Int("viewPlane", p.m_viewPlane);
    w.Int("searchElevation", p.m_searchElevation);
    w.Int("searchPlaneZ", p.m_searchPlaneZ);
    w.Int("profileMode", p.m_profileMode);
    w.Int("antennaChoice", p.m_antennaChoice);
    w.Int("snowDepth", p.m_snowDepth);
    w.Int("surfaceHeight", p.m_surfaceHeight);
    w.Int("searchPlaneHeight", p.m_searchPlaneHeight);
    w.Int("modelHeight", p.m_modelHeight);
    w.Bool("noSearchXY", p.m_noSearchXY);
    w.Bool("noSearchYZ", p.m_noSearchYZ);
    w.Int("affinityMask", static_cast<long long>(static_cast<uint32_t>(p.m_affinityMask)));
    w.Int("processorCount", p.m_processorCount);
    w.Bool("useWorkers", p.m_useWorkers);
    w.Bool("gridValid", gridValid);
}

class TextWriter : public FieldWriter {
public:
    std::string out;
    void Int(const char* n, long long v) override { Line(n, std::to_string(v)); }
    void Bool(const char* n, bool v) override { Line(n, v ? "true" : "false"); }
    void Float(const char* n, float v) override { Line(n, FormatShortest(v)); }
    void Double(const char* n, double v) override { Line(n, FormatShortest(v)); }
    void Text(const char* n, const std::string& v) override { Line(n, Printable(v)); }
    void BeginLayers() override {}
    void BeginLayer(int n) override { m_prefix = std::string(LayerKey(n)) + "."; }
    void EndLayer() override { m_prefix.clear(); }
    void EndLayers() override {}

private:
    void Line(const char* n, const std::string& v) { out += m_prefix + n + " = " + v + "\n"; }
    std::string m_prefix;
};

// The JSON object is built by the JSON library, which escapes every control
// character and replaces bytes that are not UTF-8, so the output always parses.
class JsonWriter : public FieldWriter {
public:
    nlohmann::ordered_json root = nlohmann::ordered_json::object();
    void Int(const char* n, long long v) override { Current()[n] = v; }
    void Bool(const char* n, bool v) override { Current()[n] = v; }
    // A float goes out as the double of its shortest text, so that the JSON
    // shows 0.099999994 and reads back to the same float; JSON has no NaN
    // or infinity.
    void Float(const char* n, float v) override
    {
        if (std::isfinite(v))
            Current()[n] = std::strtod(FormatShortest(v).c_str(), nullptr);
        else
            Current()[n] = nullptr;
    }
    void Double(const char* n, double v) override
    {
        if (std::isfinite(v))
            Current()[n] = v;
        else
            Current()[n] = nullptr;
    }
    void Text(const char* n, const std::string& v) override { Current()[n] = v; }
    void BeginLayers() override { root["layers"] = nlohmann::ordered_json::array(); }
    void BeginLayer(int) override { m_layer = nlohmann::ordered_json::object(); m_inLayer = true; }
    void EndLayer() override
    {
        root["layers"].push_back(std::move(m_layer));
        m_inLayer = false;
    }
    void EndLayers() override {}

private:
    nlohmann::ordered_json& Current() { return m_inLayer ? m_layer : root; }
    nlohmann::ordered_json m_layer;
    bool m_inLayer = false;
};
} // namespace

std::string CaseAsText(const CAParam& param, bool gridValid)
{
    TextWriter w;
    WriteFields(w, param, gridValid);
    return w.out;
}

std::string CaseAsJson(const CAParam& param, bool gridValid)
{
    JsonWriter w;
    WriteFields(w, param, gridValid);
    return JsonText(w.root);
}

std::string JsonText(const nlohmann::ordered_json& value)
{
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

#include "cli/case_printer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "case/aparam.h"
#include "case/case_fields.h"
#include "case/input_table.h"
#include "case/number_text.h"
#include "cli/terminal_text.h"

namespace {
class TextWriter : public ICaseFieldSink {
public:
    std::string out;
    void Int(const std::string& n, long long v) override { Line(n, std::to_string(v)); }
    void Bool(const std::string& n, bool v) override { Line(n, v ? "true" : "false"); }
    void Float(const std::string& n, float v) override { Line(n, FormatShortest(v)); }
    void Double(const std::string& n, double v) override { Line(n, FormatShortest(v)); }
    void Text(const std::string& n, const std::string& v) override { Line(n, Printable(v)); }
    void BeginLayers() override {}
    void BeginLayer(int n) override { m_prefix = std::string(LayerKey(n)) + "."; }
    void EndLayer() override { m_prefix.clear(); }
    void EndLayers() override {}

private:
    void Line(const std::string& n, const std::string& v) { out += m_prefix + n + " = " + v + "\n"; }
    std::string m_prefix;
};

// The JSON object is built by the JSON library, which escapes every control
// character and replaces bytes that are not UTF-8, so the output always parses.
class JsonWriter : public ICaseFieldSink {
public:
    nlohmann::ordered_json root = nlohmann::ordered_json::object();
    void Int(const std::string& n, long long v) override { Current()[n] = v; }
    void Bool(const std::string& n, bool v) override { Current()[n] = v; }
    // A float goes out as the double of its shortest text, so that the JSON
    // shows 0.099999994 and reads back to the same float; JSON has no NaN
    // or infinity.
    void Float(const std::string& n, float v) override
    {
        if (std::isfinite(v))
            Current()[n] = std::strtod(FormatShortest(v).c_str(), nullptr);
        else
            Current()[n] = nullptr;
    }
    void Double(const std::string& n, double v) override
    {
        if (std::isfinite(v))
            Current()[n] = v;
        else
            Current()[n] = nullptr;
    }
    void Text(const std::string& n, const std::string& v) override { Current()[n] = v; }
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
    WriteCaseFields(param, w);
    w.Bool("gridValid", gridValid);
    return w.out;
}

std::string CaseAsJson(const CAParam& param, bool gridValid)
{
    JsonWriter w;
    WriteCaseFields(param, w);
    w.Bool("gridValid", gridValid);
    return JsonText(w.root);
}

std::string JsonText(const nlohmann::ordered_json& value)
{
    const std::string dumped = value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    // The library escapes only U+0000 to U+001F. DEL and the C1 controls
    // (U+0080 to U+009F) act on terminals too: they go out as \u escapes.
    // In valid UTF-8 they are the byte 7F and C2 followed by 80 to 9F, and
    // outside strings JSON holds none of them.
    std::string out;
    out.reserve(dumped.size() + 1);
    char escape[8];
    for (size_t i = 0; i < dumped.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(dumped[i]);
        const unsigned char next = i + 1 < dumped.size() ? static_cast<unsigned char>(dumped[i + 1]) : 0;
        if (c == 0x7F) {
            out += "\\u007f";
        } else if (c == 0xC2 && next >= 0x80 && next <= 0x9F) {
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(next));
            out += escape;
            ++i;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\n";
}

#pragma once
// The read-out of a case: every member of the case and of its layers, in
// the order they are declared, written to a sink that gives them their form
// (lines of text, a JSON object). An input is written under the name its
// row of the table of inputs gives it.
#include <string>

class CAParam;

class ICaseFieldSink {
public:
    virtual ~ICaseFieldSink() = default;
    virtual void Int(const std::string& name, long long value) = 0;
    virtual void Bool(const std::string& name, bool value) = 0;
    virtual void Float(const std::string& name, float value) = 0;
    virtual void Double(const std::string& name, double value) = 0;
    virtual void Text(const std::string& name, const std::string& value) = 0;
    // The five layers come as one group, each layer between BeginLayer and
    // EndLayer with its members named without the layer.
    virtual void BeginLayers() = 0;
    virtual void BeginLayer(int n) = 0;
    virtual void EndLayer() = 0;
    virtual void EndLayers() = 0;
};

void WriteCaseFields(const CAParam& param, ICaseFieldSink& sink);

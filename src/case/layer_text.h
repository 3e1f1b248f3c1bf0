#pragma once
// The three texts of each layer (μr, εr, σ) and their numbers, converted the
// way the dialog shows and reads them.
class CAParam;

// Toward the controls: m_muText = "%1.3f" of m_muR, m_epsText = "%1.3f" of
// m_epsR, m_sigmaText = "%1.3e" of m_sigma, for all five layers.
void FormatLayerTexts(CAParam& param);

// From the controls: each text read like atof and stored in single precision
// into m_muR, m_epsR, m_sigma, layers in index order.
void ParseLayerTexts(CAParam& param);

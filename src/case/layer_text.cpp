/*
 * Converts each layer's three material values between number and display text in place, so the
 * side edited last must be converted before the other is read.
 */
#include "case/layer_text.h"

#include "case/aparam.h"
#include "case/number_text.h"

void FormatLayerTexts(CAParam& param)
{
    for (CLayer& layer : param.m_layers) {
        // Rounds: 1.23456 becomes "1.235", and parsing that text back gives 1.235.
        layer.m_muText = FormatFixed(layer.m_muR, 3);
        layer.m_epsText = FormatFixed(layer.m_epsR, 3);
        layer.m_sigmaText = FormatExp(layer.m_sigma, 3);
    }
}

void ParseLayerTexts(CAParam& param)
{
    for (CLayer& layer : param.m_layers) {
        layer.m_muR = static_cast<float>(ParseLeadingNumber(layer.m_muText));
        layer.m_epsR = static_cast<float>(ParseLeadingNumber(layer.m_epsText));
        layer.m_sigma = static_cast<float>(ParseLeadingNumber(layer.m_sigmaText));
    }
}

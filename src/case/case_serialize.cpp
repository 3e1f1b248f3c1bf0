// The case and layer records of the case file. Loading reads into a copy and
// keeps it only when the whole record was read, so that a damaged file never
// leaves a half-read case behind. Colours and the derived heights are not
// part of the records.
#include <utility>

#include "case/aparam.h"
#include "platform/archive.h"

void CLayer::Serialize(Archive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteInt32(0); // revision of the record as this program writes it
        ar.WriteString(m_name);
        ar.WriteInt32(m_depth);
        ar.WriteInt32(m_cells);
        ar.WriteString(m_muText);
        ar.WriteFloat(m_muR);
        ar.WriteFloat(m_mu);
        ar.WriteString(m_epsText);
        ar.WriteFloat(m_epsR);
        ar.WriteFloat(m_eps);
        ar.WriteString(m_sigmaText);
        ar.WriteFloat(m_sigma);
        ar.WriteFloat(m_sigmaM);
        return;
    }
    CLayer layer(*this);
    layer.m_revision = ar.ReadInt32();
    layer.m_name = ar.ReadString();
    layer.m_depth = ar.ReadInt32();
    layer.m_cells = ar.ReadInt32();
    layer.m_muText = ar.ReadString();
    layer.m_muR = ar.ReadFloat();
    layer.m_mu = ar.ReadFloat();
    layer.m_epsText = ar.ReadString();
    layer.m_epsR = ar.ReadFloat();
    layer.m_eps = ar.ReadFloat();
    layer.m_sigmaText = ar.ReadString();
    layer.m_sigma = ar.ReadFloat();
    layer.m_sigmaM = ar.ReadFloat();
    *this = std::move(layer);
}

void CAParam::Serialize(Archive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteInt32(0); // revision of the record as this program writes it
        ar.WriteString(m_fileName);
        ar.WriteInt32(m_stepCount);
        ar.WriteString(m_computingTime);
        ar.WriteInt32(m_cellSizeCm);
        ar.WriteFloat(m_cellSize);
        ar.WriteInt32(m_xCells);
        ar.WriteInt32(m_yCells);
        ar.WriteInt32(m_zCells);
        for (CLayer& layer : m_layers)
            layer.Serialize(ar);
        ar.WriteInt32(m_burialDepth);
        ar.WriteInt32(m_inclination);
        ar.WriteDouble(m_inclinationRad);
        ar.WriteInt32(m_dipoleX);
        ar.WriteInt32(m_dipoleY);
        ar.WriteInt32(m_dipoleZ);
        ar.WriteInt32(m_viewPlane);
        ar.WriteInt32(m_searchElevation);
        ar.WriteInt32(m_profileMode);
        ar.WriteInt32(m_antennaChoice);
        ar.WriteInt32(m_snowDepth);
        ar.WriteInt32(m_surfaceHeight);
        return;
    }
    CAParam param(*this);
    param.m_revision = ar.ReadInt32();
    param.m_fileName = ar.ReadString();
    param.m_stepCount = ar.ReadInt32();
    param.m_computingTime = ar.ReadString();
    param.m_cellSizeCm = ar.ReadInt32();
    param.m_cellSize = ar.ReadFloat();
    param.m_xCells = ar.ReadInt32();
    param.m_yCells = ar.ReadInt32();
    param.m_zCells = ar.ReadInt32();
    for (CLayer& layer : param.m_layers)
        layer.Serialize(ar);
    param.m_burialDepth = ar.ReadInt32();
    param.m_inclination = ar.ReadInt32();
    param.m_inclinationRad = ar.ReadDouble();
    param.m_dipoleX = ar.ReadInt32();
    param.m_dipoleY = ar.ReadInt32();
    param.m_dipoleZ = ar.ReadInt32();
    param.m_viewPlane = ar.ReadInt32();
    param.m_searchElevation = ar.ReadInt32();
    param.m_profileMode = ar.ReadInt32();
    param.m_antennaChoice = ar.ReadInt32();
    param.m_snowDepth = ar.ReadInt32();
    param.m_surfaceHeight = ar.ReadInt32();
    *this = std::move(param);
}

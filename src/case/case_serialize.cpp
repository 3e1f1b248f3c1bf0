// The case and layer records of the case file. Loading reads into a copy and
// keeps it only when the whole record was read, so that a damaged file never
// leaves a half-read case behind. Colours and the derived heights are not
// part of the records.
//
// The case record has two revisions. Revision 0 is the record of a standard
// case, as it has always been written. Revision 1 is written only for a case
// whose field accuracy is not the standard one, and adds that choice after
// the last member of revision 0. Revision 2 is written only for a case that
// shows the field map: revision 1's record and the field-map choice after
// it. A record of any other revision word is read as revision 0, as it
// always was.
#include <cstdint>
#include <utility>

#include "case/aparam.h"
#include "platform/archive.h"

namespace {
constexpr int32_t kStandardCaseRevision = 0;
constexpr int32_t kFieldAccuracyCaseRevision = 1;
constexpr int32_t kFieldMapCaseRevision = 2;

// The oldest revision that holds every choice of the case.
int32_t RevisionFor(const CAParam& p)
{
    if (p.m_fieldMap != 0)
        return kFieldMapCaseRevision;
    return p.m_fieldAccuracy != 0 ? kFieldAccuracyCaseRevision : kStandardCaseRevision;
}
} // namespace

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
        // A standard case keeps the record it always had, byte for byte.
        const int32_t revision = RevisionFor(*this);
        ar.WriteInt32(revision);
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
        if (revision >= kFieldAccuracyCaseRevision)
            ar.WriteInt32(m_fieldAccuracy);
        if (revision == kFieldMapCaseRevision)
            ar.WriteInt32(m_fieldMap);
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
    // Read as it stands; validation refuses a value that is no choice.
    const bool hasAccuracy =
        param.m_revision == kFieldAccuracyCaseRevision || param.m_revision == kFieldMapCaseRevision;
    param.m_fieldAccuracy = hasAccuracy ? ar.ReadInt32() : 0;
    param.m_fieldMap = param.m_revision == kFieldMapCaseRevision ? ar.ReadInt32() : 0;
    *this = std::move(param);
}

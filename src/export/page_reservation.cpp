/*
 * Reserves the space of the added parts piece by piece, in the order they were added. Through,
 * UpTo and Ahead differ in when they stop; all three move the same position, m_next and m_done,
 * through Step.
 */
#include "export/page_reservation.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "export/field_export.h"
#include "export/slab_workers.h"
#include "platform/mapped_file.h"

int OpenPages(MappedFile& file, const std::string& path, uint64_t bytes, const ExportSlabs& slabs)
{
    // WriteFieldVti takes this value as the sign to stream the file instead.
    if (slabs.inPages == ExportSlabs::InPages::Never)
        return ENOTSUP;
    return file.Open(path, bytes, slabs.inPages == ExportSlabs::InPages::InMemory);
}

void PageReservation::Through(size_t parts, SlabWorkers& workers)
{
    while (m_next < std::min(parts, m_order.size()))
        Step(workers);
}

void PageReservation::UpTo(uint64_t end, SlabWorkers& workers)
{
    while (m_next < m_order.size() && m_order[m_next].offset + m_done < end)
        Step(workers);
}

void PageReservation::Ahead(SlabWorkers& workers)
{
    while (m_next < m_order.size() && !workers.Idle())
        Step(workers);
}

void PageReservation::Step(SlabWorkers& workers)
{
    const FileRange& r = m_order[m_next];
    // A part of 5 MiB takes three steps: 2, 2 and 1 MiB.
    const uint64_t n = std::min(kPieceBytes, r.bytes - m_done);
    if (const int error = m_file.Reserve(r.offset + m_done, n)) {
        // The throw unwinds the caller, whose jobs the workers may still be running.
        workers.Wait();
        throw FieldExportError("Cannot write to file " + m_target + ": " + std::strerror(error));
    }
    m_done += n;
    if (m_done == r.bytes) {
        ++m_next;
        m_done = 0;
    }
}

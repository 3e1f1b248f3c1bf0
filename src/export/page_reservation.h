#pragma once
// The space of the parts of a file filled in its own pages, reserved in the
// order they are filled, by the caller's thread while the workers fill those
// before: a part is filled only once reserved, since a store into a page the
// disk has no room for would end the process instead of failing a write.
#include <cstdint>
#include <string>
#include <vector>

#include "export/field_export.h"

class MappedFile;
class SlabWorkers;

// Opens the file at `path` to be filled in its pages, `bytes` long, as
// `slabs` asks: MappedFile::Open's result, ENOTSUP where it is not to be.
int OpenPages(MappedFile& file, const std::string& path, uint64_t bytes, const ExportSlabs& slabs);

// A part of a file.
struct FileRange {
    uint64_t offset = 0, bytes = 0;
};

class PageReservation {
public:
    // Failures are reported as those of writing `target`.
    PageReservation(MappedFile& file, const std::string& target) : m_file(file), m_target(target) {}

    // Parts to reserve after those given before.
    void Add(const FileRange& part) { m_order.push_back(part); }
    // Reserves every part up to `parts` of those added. A failure waits for
    // the workers, then throws FieldExportError.
    void Through(size_t parts, SlabWorkers& workers);
    // Reserves every part, or piece of one, that begins before `end`: for
    // parts added in the order of the file.
    void UpTo(uint64_t end, SlabWorkers& workers);
    // Reserves further while the workers are busy.
    void Ahead(SlabWorkers& workers);

private:
    void Step(SlabWorkers& workers); // a piece of the next part

    // The workers' end is seen after a piece at most this long.
    static constexpr uint64_t kPieceBytes = uint64_t{2} << 20;
    MappedFile& m_file;
    const std::string& m_target;
    std::vector<FileRange> m_order;
    size_t m_next = 0;
    uint64_t m_done = 0; // of part m_next
};

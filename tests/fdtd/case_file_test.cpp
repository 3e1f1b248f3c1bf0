/*
 * Checks that a case and its field grid survive saving and loading bit for bit, and that a refused
 * or broken save or load leaves the old file, case and grid as they were. Helpers build a case and
 * a grid with awkward float values, turn them into reference bytes through a memory sink, and
 * compare the stored fields separately from the unstored ones. The archive bytes from the plain
 * writer are the yardstick: the saves and the chunked writer must produce the same bytes under
 * each option set. The disk tests work in a temporary folder of their own, and some lower the
 * process's file size limit to make writes fail part way, so the limit and signal handling must be
 * put back in the same test.
 */
#include "fdtd/store/case_file.h"

#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include "case/aparam.h"
#include "case/layer_text.h"
#include "case/validate.h"
#include "fdtd/store/adata.h"
#include "platform/archive.h"
#include "support/recording_messages.h"
#include "support/small_case.h"

namespace fs = std::filesystem;

namespace {
// Comparing bit patterns is stricter than comparing floats: 0.0f == -0.0f holds although the
// stored bytes differ, and a NaN is unequal even to itself. The two overloads follow the field's
// type, so a call can't silently narrow a double. memcpy is used because reading a float through
// an integer pointer breaks the aliasing rules.
uint32_t Bits(float v)
{
    uint32_t b;
    std::memcpy(&b, &v, 4);
    return b;
}

uint64_t Bits(double v)
{
    uint64_t b;
    std::memcpy(&b, &v, 8);
    return b;
}

// The tests' small case with an inclination, the layer texts as the dialog
// shows them, and a run's step count, time and a file name not in ASCII set
// after validation, so that the stored fields are not all defaults.
CAParam SmallCase()
{
    CAParam p = small_case::Inputs();
    p.m_inclination = 30;
    FormatLayerTexts(p);
    p = small_case::Validated(p);
    p.m_stepCount = 1234;
    p.m_computingTime = "0 min 1.234 s";
    // The two escapes are one character in UTF-8. The space after them also matters: a hex escape
    // takes in as many hex digits as follow it, so a 1 directly after \xB5 would become part of
    // the escape.
    p.m_fileName = "Schnee \xC2\xB5 1.tmcase";
    return p;
}

// A field with values that only a bit-exact store keeps: NaN payloads,
// negative zero, subnormals, infinities.
void FillField(CAData& data, float scale)
{
    // These are bit patterns, not float literals, because a literal can't express a NaN payload.
    // They are copied in with memcpy for the same reason: passing a NaN through a float conversion
    // or calculation could change its bits.
    const uint32_t specials[] = {0x7FC00001u, 0xFFA00002u, 0x80000000u, 0x00000001u, 0x7F800000u};
    for (int32_t n = 0; n < data.m_cellCount; ++n) {
        FieldCell& c = data.m_grid[n];
        // The values depend on the cell number and on scale, so a shifted or swapped block of
        // cells shows up, and two grids filled with different scales can be told apart. The
        // divisor starts at 1, for n = 0.
        c = {n * scale, -n * scale, n * 1e-3f, n * 7.0f, 1.0f / (n + 1), scale};
        // Each 97th cell gets the next special value, and the five repeat after 485 cells: n = 0
        // takes the first, n = 97 the second, n = 485 the first again. Because of the NaNs, whole
        // grids have to be compared with memcmp and not with float equality.
        if (n % 97 == 0)
            std::memcpy(&c.hy, &specials[(n / 97) % 5], 4);
    }
}

// Leaves out the colour, top cell, top height and revision of the layer, which the case record
// does not carry; ExpectSameCase adds them. A new stored layer field belongs here, a new unstored
// one there.
void ExpectSameStoredLayer(const CLayer& a, const CLayer& b)
{
    EXPECT_EQ(a.m_name, b.m_name);
    EXPECT_EQ(a.m_depth, b.m_depth);
    EXPECT_EQ(a.m_cells, b.m_cells);
    EXPECT_EQ(a.m_muText, b.m_muText);
    EXPECT_EQ(Bits(a.m_muR), Bits(b.m_muR));
    EXPECT_EQ(Bits(a.m_mu), Bits(b.m_mu));
    EXPECT_EQ(a.m_epsText, b.m_epsText);
    EXPECT_EQ(Bits(a.m_epsR), Bits(b.m_epsR));
    EXPECT_EQ(Bits(a.m_eps), Bits(b.m_eps));
    EXPECT_EQ(a.m_sigmaText, b.m_sigmaText);
    EXPECT_EQ(Bits(a.m_sigma), Bits(b.m_sigma));
    EXPECT_EQ(Bits(a.m_sigmaM), Bits(b.m_sigmaM));
}

// Used after a successful load, where unstored fields may rightly differ between the two cases.
// Numbers compared through Bits must match exactly, with no rounding tolerance.
void ExpectSameStoredFields(const CAParam& a, const CAParam& b)
{
    EXPECT_EQ(a.m_fileName, b.m_fileName);
    EXPECT_EQ(a.m_stepCount, b.m_stepCount);
    EXPECT_EQ(a.m_computingTime, b.m_computingTime);
    EXPECT_EQ(a.m_cellSizeCm, b.m_cellSizeCm);
    EXPECT_EQ(Bits(a.m_cellSize), Bits(b.m_cellSize));
    EXPECT_EQ(a.m_xCells, b.m_xCells);
    EXPECT_EQ(a.m_yCells, b.m_yCells);
    EXPECT_EQ(a.m_zCells, b.m_zCells);
    for (int n = 0; n < kLayerCount; ++n) {
        // Puts the layer index into a failure message, since the comparison lines are the same for
        // each layer.
        SCOPED_TRACE(n);
        ExpectSameStoredLayer(a.m_layers[n], b.m_layers[n]);
    }
    EXPECT_EQ(a.m_burialDepth, b.m_burialDepth);
    EXPECT_EQ(a.m_inclination, b.m_inclination);
    EXPECT_EQ(Bits(a.m_inclinationRad), Bits(b.m_inclinationRad));
    EXPECT_EQ(a.m_dipoleX, b.m_dipoleX);
    EXPECT_EQ(a.m_dipoleY, b.m_dipoleY);
    EXPECT_EQ(a.m_dipoleZ, b.m_dipoleZ);
    EXPECT_EQ(a.m_viewPlane, b.m_viewPlane);
    EXPECT_EQ(a.m_searchElevation, b.m_searchElevation);
    EXPECT_EQ(a.m_profileMode, b.m_profileMode);
    EXPECT_EQ(a.m_antennaChoice, b.m_antennaChoice);
    EXPECT_EQ(a.m_snowDepth, b.m_snowDepth);
    EXPECT_EQ(a.m_surfaceHeight, b.m_surfaceHeight);
}

// Every field, stored or not: a failed load must leave the case as it was.
void ExpectSameCase(const CAParam& a, const CAParam& b)
{
    ExpectSameStoredFields(a, b);
    EXPECT_EQ(a.m_revision, b.m_revision);
    EXPECT_EQ(a.m_searchPlaneZ, b.m_searchPlaneZ);
    EXPECT_EQ(a.m_searchPlaneHeight, b.m_searchPlaneHeight);
    EXPECT_EQ(a.m_modelHeight, b.m_modelHeight);
    EXPECT_EQ(a.m_noSearchXY, b.m_noSearchXY);
    EXPECT_EQ(a.m_noSearchYZ, b.m_noSearchYZ);
    EXPECT_EQ(a.m_affinityMask, b.m_affinityMask);
    EXPECT_EQ(a.m_processorCount, b.m_processorCount);
    EXPECT_EQ(a.m_useWorkers, b.m_useWorkers);
    for (int n = 0; n < kLayerCount; ++n) {
        EXPECT_EQ(a.m_layers[n].m_topCell, b.m_layers[n].m_topCell);
        EXPECT_EQ(a.m_layers[n].m_topHeight, b.m_layers[n].m_topHeight);
        EXPECT_EQ(a.m_layers[n].m_colour, b.m_layers[n].m_colour);
        EXPECT_EQ(a.m_layers[n].m_revision, b.m_layers[n].m_revision);
    }
}

// Gives the case record alone, without the grid part that follows it in a file, so its size tells
// the tests where the grid part starts. The parameter is not const because Serialize works in both
// directions and fills the case when its archive reads.
std::string CaseRecord(CAParam& param)
{
    MemorySink sink;
    Archive ar(sink);
    param.Serialize(ar);
    // The archive is closed before the sink's bytes are taken, so nothing it might still hold back
    // is missing from them.
    ar.Close();
    return sink.m_bytes;
}

// The reference for byte comparisons: the same content as a save, but written to memory by the
// plain writer, with no chunks, threads or temporary file involved.
std::string FileBytes(CAParam& param, CAData& data)
{
    MemorySink sink;
    WriteCaseFile(sink, param, data);
    return sink.m_bytes;
}

// A case file written without the writer's checks: the case record as it
// stands and a grid record with the given header and some cell bytes.
std::string RawFile(CAParam& param, bool valid, int32_t count, int32_t strideX, int32_t strideY,
                    size_t cellBytes)
{
    MemorySink sink;
    Archive ar(sink);
    param.Serialize(ar);
    // The grid part is four zero bytes and a flag byte, 5 in all. With a field, three 32-bit
    // numbers follow, which makes 17 bytes before the first cell. The count and strides are
    // ignored when valid is false.
    ar.WriteInt32(0);
    ar.WriteByte(valid ? 1 : 0);
    if (valid) {
        ar.WriteInt32(count);
        ar.WriteInt32(strideX);
        ar.WriteInt32(strideY);
        // The filler gives finite floats. There may be far fewer bytes than the header announces,
        // which is fine for headers that must be refused.
        const std::string cells(cellBytes, '\x3F');
        ar.WriteBytes(cells.data(), cells.size());
    }
    ar.Close();
    return sink.m_bytes;
}

// A file that can't be opened gives an empty string, so a missing file appears as a failed
// comparison and not as an exception.
std::string ReadWhole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteWhole(const fs::path& path, const std::string& bytes)
{
    // Opening for output empties an existing file first, and the stream's destructor closes the
    // file before the function returns, so callers can read it at once.
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Each way a save can write its file, small chunks so that a small case
// spans several; `own`: the writer the save chooses itself.
struct SaveWriter {
    const char* name;
    bool own;
    ChunkedWriteOptions options;
};

std::vector<SaveWriter> SaveWriters()
{
    // A chunk of 64 kB splits the small case's field of 42 * 42 * 22 cells of 24 bytes, 931392
    // bytes, into more than 14 chunks, enough for three threads to work side by side.
    ChunkedWriteOptions cached;
    cached.chunkBytes = 64 * 1024;
    cached.threads = 3;
    cached.direct = false;
    // Starts from the options the save itself would use and changes just the chunk size and the
    // lag, so other settings keep following the real save.
    ChunkedWriteOptions streamed = CaseFileWriteOptions();
    streamed.chunkBytes = 64 * 1024;
    streamed.writeBackLag = 2;
    ChunkedWriteOptions direct;
    direct.chunkBytes = 64 * 1024;
    direct.threads = 3;
    direct.direct = true;
    direct.directFrom = 0;
    // The first entry's options are empty and stay unused: its own flag makes ForcedSaveWriter
    // pass a null pointer instead.
    return {{"the save's own", true, {}},
            {"cached, 3 threads", false, cached},
            {"streamed, write-back 2 chunks behind", false, streamed},
            {"past the cache, 3 threads", false, direct}};
}

// Forces a writer on the saves for the guard's life.
class ForcedSaveWriter {
public:
    // Takes the address of the options inside the given writer, so keep that writer alive at least
    // as long as the guard. The loops do so by declaring the guard inside the body.
    explicit ForcedSaveWriter(const SaveWriter& writer)
    {
        SetSaveWriteOptionsForTesting(writer.own ? nullptr : &writer.options);
    }
    ~ForcedSaveWriter() { SetSaveWriteOptionsForTesting(nullptr); }
    // A copy's destructor would reset the writer while the first guard is still meant to hold it.
    ForcedSaveWriter(const ForcedSaveWriter&) = delete;
    ForcedSaveWriter& operator=(const ForcedSaveWriter&) = delete;
};

// A loaded case and grid, with a field and non-stored values of its own, to
// show what a failed load must not touch.
struct Target {
    CAParam param;
    CAData data;
    CAParam before;
    std::vector<FieldCell> cells;
    FieldCell* grid = nullptr;

    Target()
    {
        // The stored values set here differ from those in the files the tests read, for example
        // inclination 60 against 45. The unstored ones, such as 999 for the search plane, are
        // unlikely to arise by themselves, so even a partly applied load is noticed.
        param = SmallCase();
        param.m_fileName = "old.tmcase";
        param.m_inclination = 60;
        param.m_searchPlaneZ = 999;
        param.m_affinityMask = 5;
        param.m_useWorkers = true;
        param.m_noSearchXY = true;
        param.m_layers[kSnow1].m_colour = {1, 2, 3};
        param.m_revision = 3;
        data.m_param = &param;
        data.AllocateGrid(param.m_xCells, param.m_yCells, param.m_zCells);
        FillField(data, 0.25f);
        data.m_valid = true;
        data.m_dt = 3.0e-10f;
        data.m_abcStart = 12;
        data.m_revision = 4;
        // Must come after the last change to param and data, since these copies define what
        // unchanged means.
        before = param;
        cells.assign(data.m_grid, data.m_grid + data.m_cellCount);
        // The address is kept as well as the contents, so a load that frees the grid and rebuilds
        // an equal one before failing is also caught.
        grid = data.m_grid;
    }

    void ExpectUnchanged()
    {
        ExpectSameCase(param, before);
        EXPECT_EQ(data.m_param, &param);
        // These two are assertions because the memcmp below is meaningful only for the same block
        // and the same number of cells; with a smaller grid it would read past the end.
        ASSERT_EQ(data.m_grid, grid);
        ASSERT_EQ(data.m_cellCount, static_cast<int32_t>(cells.size()));
        EXPECT_TRUE(data.m_valid);
        EXPECT_EQ(data.m_revision, 4);
        EXPECT_EQ(data.m_dt, 3.0e-10f);
        EXPECT_EQ(std::memcmp(data.m_grid, cells.data(), cells.size() * sizeof(FieldCell)), 0);
    }

    // Reads from memory, so a damaged file needs no disk. Exceptions from the load pass through to
    // the test.
    void Read(const std::string& bytes)
    {
        MemorySource source(bytes.data(), bytes.size());
        ReadCaseFile(source, param, data);
    }
};

class CaseFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and test name keep tests that run at the same time out of each other's
        // folders. The folder is removed first because process ids are reused, and an aborted run
        // may have left one behind under the same name.
        m_folder = fs::temp_directory_path() /
                   ("tm_case_file_" + std::to_string(::getpid()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    // Counts whatever is in the folder, so a temporary file left by a save shows up without the
    // test knowing its name.
    size_t EntriesInFolder() const
    {
        return static_cast<size_t>(std::distance(fs::directory_iterator(m_folder), {}));
    }

    fs::path m_folder;
};
} // namespace

TEST(CaseRecord, SoilLayerOfTheValidatedDefaultCase)
{
    CAParam param;
    FormatLayerTexts(param);
    RecordingMessages messages;
    ASSERT_TRUE(Validate(param, messages));
    MemorySink sink;
    Archive ar(sink);
    param.m_layers[kSoil].Serialize(ar);
    ar.Close();

    // Builds a stored text: the three marker bytes FF FE FF, one byte with the number of
    // characters, then two bytes per character, low byte first. "Soil" becomes 4 + 4 * 2 = 12
    // bytes. The zero high byte limits this helper to ASCII.
    auto text = [](const char* s, uint8_t n) {
        std::string out = std::string("\xFF\xFE\xFF", 3) + static_cast<char>(n);
        for (uint8_t k = 0; k < n; ++k)
            out += std::string(1, s[k]) + '\0';
        return out;
    };
    // Explicit lengths are needed because the pieces contain zero bytes, which would otherwise end
    // the literal early. Numbers are little-endian: C8 is 200, 14 is 20, 00 00 80 3F is 1.0f and
    // 00 00 00 41 is 8.0f. The sizes add up as 4 + 12 + 8 + 14 + 8 + 14 + 8 + 22 + 8 = 98.
    const std::string expected = std::string(4, '\0') + text("Soil", 4) +
                                 std::string("\xC8\0\0\0\x14\0\0\0", 8) + text("1.000", 5) +
                                 std::string("\0\0\x80\x3F\xB9\xA9\xA8\x35", 8) +
                                 text("8.000", 5) +
                                 std::string("\0\0\0\x41\xB8\xC3\x9B\x2E", 8) +
                                 text("1.000e-04", 9) +
                                 std::string("\x17\xB7\xD1\x38\0\0\x80\x3F", 8);
    // Checks the hand-made reference first, so a wrong length in a literal isn't mistaken for a
    // fault in Serialize.
    ASSERT_EQ(expected.size(), 98u);
    EXPECT_EQ(sink.m_bytes, expected);
}

TEST(CaseRecord, ColoursAndDerivedHeightsAreNotStored)
{
    CAParam source = SmallCase();
    source.m_layers[kSoil].m_colour = {9, 9, 9};
    const std::string record = CaseRecord(source);

    CAParam target;
    // The copy is taken before reading. The source is validated and recoloured while the target
    // has its defaults, so a value that wrongly came from the record would show as a difference.
    const CAParam before = target;
    MemorySource in(record.data(), record.size());
    Archive ar(in);
    target.Serialize(ar);
    ExpectSameStoredFields(target, source);
    for (int n = 0; n < kLayerCount; ++n) {
        EXPECT_EQ(target.m_layers[n].m_colour, before.m_layers[n].m_colour);
        EXPECT_EQ(target.m_layers[n].m_topCell, before.m_layers[n].m_topCell);
        EXPECT_EQ(target.m_layers[n].m_topHeight, before.m_layers[n].m_topHeight);
    }
    EXPECT_EQ(target.m_modelHeight, before.m_modelHeight);
    EXPECT_EQ(target.m_searchPlaneZ, before.m_searchPlaneZ);
}

TEST_F(CaseFileTest, RoundTripWithFieldIsBitExact)
{
    CAParam param = SmallCase();
    CAData data;
    data.m_param = &param;
    data.AllocateGrid(param.m_xCells, param.m_yCells, param.m_zCells);
    FillField(data, 1.5f);
    data.m_valid = true;
    const fs::path path = m_folder / "run1.tmcase";
    SaveCaseFile(path.string(), param, data);
    // 17 is the grid part's header: 4 zero bytes, 1 flag byte and three 4-byte numbers. The cells
    // follow without padding, 42 * 42 * 22 of them, one more in each direction than the 41, 41 and
    // 21 cells of the case.
    EXPECT_EQ(fs::file_size(path),
              CaseRecord(param).size() + 17 + size_t(42 * 42 * 22) * sizeof(FieldCell));
    EXPECT_EQ(EntriesInFolder(), 1u);

    CAParam loaded;
    // The mask, the colour and the time step below are not in the file. They are given unusual
    // values before the load to show that it keeps them and doesn't reset them to defaults.
    loaded.m_affinityMask = 77;
    loaded.m_layers[kAir].m_colour = {4, 5, 6};
    CAData grid;
    grid.m_param = &loaded;
    grid.m_dt = 4.0e-10f;
    LoadCaseFile(path.string(), loaded, grid);
    ExpectSameStoredFields(loaded, param);
    EXPECT_EQ(loaded.m_revision, 0);
    EXPECT_EQ(loaded.m_affinityMask, 77);
    EXPECT_EQ(loaded.m_layers[kAir].m_colour, (LayerColour{4, 5, 6}));
    // The grid must still refer to the caller's case, not to some intermediate object used while
    // loading.
    EXPECT_EQ(grid.m_param, &loaded);
    EXPECT_EQ(grid.m_dt, 4.0e-10f);
    EXPECT_TRUE(grid.m_valid);
    EXPECT_TRUE(CellsMatch(loaded, grid)); // allocated for the loaded counts
    ASSERT_EQ(grid.m_cellCount, data.m_cellCount);
    EXPECT_EQ(grid.m_strideX, data.m_strideX);
    EXPECT_EQ(grid.m_strideY, data.m_strideY);
    EXPECT_EQ(std::memcmp(grid.m_grid, data.m_grid, data.m_cellCount * sizeof(FieldCell)), 0);
    // The load has to allocate the other arrays of the grid too, not just the cells it reads.
    EXPECT_NE(grid.m_farZ.data, nullptr);

    // Validation recomputes the same derived values.
    RecordingMessages messages;
    ASSERT_TRUE(Validate(loaded, messages));
    for (int n = 0; n < kLayerCount; ++n) {
        EXPECT_EQ(loaded.m_layers[n].m_topCell, param.m_layers[n].m_topCell);
        EXPECT_EQ(loaded.m_layers[n].m_topHeight, param.m_layers[n].m_topHeight);
    }
    EXPECT_EQ(loaded.m_searchPlaneZ, param.m_searchPlaneZ);
    EXPECT_EQ(loaded.m_modelHeight, param.m_modelHeight);
}

TEST_F(CaseFileTest, RoundTripWithoutFieldEndsWithFiveBytes)
{
    CAParam param = SmallCase();
    CAData data; // never calculated: no arrays, not valid
    const fs::path path = m_folder / "empty.tmcase";
    SaveCaseFile(path.string(), param, data);
    const std::string bytes = ReadWhole(path);
    const std::string record = CaseRecord(param);
    ASSERT_EQ(bytes.size(), record.size() + 5);
    EXPECT_EQ(bytes.substr(0, record.size()), record);
    EXPECT_EQ(bytes.substr(record.size()), std::string(5, '\0'));

    // Loads over a grid that already holds a valid field, so a load that just skipped the missing
    // field would leave the old one marked as valid.
    Target target;
    LoadCaseFile(path.string(), target.param, target.data);
    ExpectSameStoredFields(target.param, param);
    // The grid is allocated for the loaded case and holds no field.
    EXPECT_FALSE(target.data.m_valid);
    ASSERT_NE(target.data.m_grid, nullptr);
    EXPECT_EQ(target.data.m_cellCount, 42 * 42 * 22);
    EXPECT_EQ(target.data.m_dt, 3.0e-10f);
    EXPECT_EQ(target.data.m_abcStart, 12);
    // The old cells must be cleared, not merely marked invalid. The byte comparison would also
    // reject a negative zero, which compares equal to 0.
    const std::vector<FieldCell> zero(target.data.m_cellCount, FieldCell{});
    EXPECT_EQ(std::memcmp(target.data.m_grid, zero.data(), zero.size() * sizeof(FieldCell)), 0);
    EXPECT_EQ(target.param.m_searchPlaneZ, 999); // not stored, so not loaded
}

TEST(CaseFileRead, CutFileLeavesCaseAndGridUnchanged)
{
    CAParam param = SmallCase();
    param.m_inclination = 45;
    CAData data;
    data.AllocateGrid(param.m_xCells, param.m_yCells, param.m_zCells);
    FillField(data, 2.0f);
    data.m_valid = true;
    const std::string bytes = FileBytes(param, data);
    const size_t record = CaseRecord(param).size();
    // The cuts fall inside the case record, at its end, before the flag (+4), after it (+5), one
    // byte short of the full header (+16), right after it (+17), 7 bytes into the cell after the
    // first 100 cells of 24 bytes, and close to the end. At the last one a single byte is missing,
    // so a reader filling the live grid as it goes would have overwritten nearly all of it.
    const size_t cuts[] = {0,          3,          10,          record / 2,  record - 1,
                           record,     record + 4, record + 5,  record + 16, record + 17,
                           record + 17 + 24 * 100 + 7, bytes.size() - 4097, bytes.size() - 1};
    for (size_t cut : cuts) {
        SCOPED_TRACE(cut);
        // A new target for each cut, so damage from one failed load can't spoil or hide the result
        // of the next.
        Target target;
        EXPECT_THROW(target.Read(bytes.substr(0, cut)), ArchiveError);
        target.ExpectUnchanged();
    }
    // The whole file loads.
    Target target;
    target.Read(bytes);
    EXPECT_EQ(target.param.m_inclination, 45);
}

TEST(CaseFileRead, HostileHeadersAreRefusedCleanly)
{
    // The deltas are added to the values the dimensions would give, so a row can break one header
    // number and leave the rest consistent. A count of 0 means computed, so a row can't ask for a
    // stored count of 0 this way.
    struct Case {
        const char* what;
        int32_t x, y, z;
        int32_t countDelta = 0, strideXDelta = 0, strideYDelta = 0;
        bool valid = true;
        int32_t count = 0; // replaces the count when not 0
    };
    const Case cases[] = {
        {"x 0", 0, 0, 21},
        {"x -1", -1, -1, 21},
        {"x 20", 20, 20, 21},
        {"x even", 42, 42, 21},
        {"x 403", 403, 403, 21},
        {"x huge", 100001, 100001, 50001},
        {"x INT_MAX", INT_MAX, INT_MAX, 201},
        {"x INT_MIN", INT_MIN, INT_MIN, 21},
        {"y differs", 41, 43, 21},
        {"y negative", 41, -41, 21},
        {"y differs without field", 41, 43, 21, 0, 0, 0, false},
        {"z 19", 41, 41, 19},
        {"z even", 41, 41, 20},
        {"z 203", 401, 401, 203},
        {"z above x/2+1", 41, 41, 23},
        {"z above x/2+1 without field", 41, 41, 23, 0, 0, 0, false},
        {"z negative", 41, 41, -21},
        {"count +1", 41, 41, 21, 1},
        {"count -1", 41, 41, 21, -1},
        {"count doubled", 41, 41, 21, 42 * 42 * 22},
        {"count INT_MAX", 41, 41, 21, 0, 0, 0, true, INT_MAX},
        {"count negative", 41, 41, 21, 0, 0, 0, true, -5},
        {"stride x", 41, 41, 21, 0, 1},
        {"stride y", 41, 41, 21, 0, 0, -1},
        {"largest case, stride y", 401, 401, 201, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CAParam param = SmallCase();
        param.m_xCells = c.x;
        param.m_yCells = c.y;
        param.m_zCells = c.z;
        // The sizes the dimensions give, in the stored 32 bits (wrapping).
        const uint32_t nb = static_cast<uint32_t>(c.y) + 1, nc = static_cast<uint32_t>(c.z) + 1;
        const uint32_t product = (static_cast<uint32_t>(c.x) + 1) * nb * nc;
        const int32_t count =
            c.count != 0 ? c.count : static_cast<int32_t>(product + static_cast<uint32_t>(c.countDelta));
        // RawFile is used because WriteCaseFile would refuse such a case. There are 4096 cell
        // bytes whatever the header says; the largest case would need 402 * 402 * 202 * 24, about
        // 783 MB.
        const std::string bytes =
            RawFile(param, c.valid, count, static_cast<int32_t>(nb * nc + c.strideXDelta),
                    static_cast<int32_t>(nc + c.strideYDelta), 4096);
        Target target;
        try {
            target.Read(bytes);
            ADD_FAILURE() << "loaded";
        } catch (const ArchiveError& e) {
            // The error type alone isn't enough. The text must say that the file is invalid, so an
            // ArchiveError with a different message does not pass.
            EXPECT_NE(std::string(e.what()).find("Not a valid case file"), std::string::npos)
                << e.what();
        }
        target.ExpectUnchanged();
    }
}

TEST(CaseFileWrite, RefusesACaseItCouldNotReadBack)
{
    CAParam param = SmallCase();
    CAData data;
    data.AllocateGrid(param.m_xCells, param.m_yCells, param.m_zCells);
    data.m_valid = true;

    // The entries changed after the run: the grid no longer fits the case.
    CAParam changed = param;
    // 43 by 43 cells would need 44 * 44 * 22 grid cells, while the grid has 42 * 42 * 22.
    changed.m_xCells = changed.m_yCells = 43;
    MemorySink sink;
    EXPECT_THROW(WriteCaseFile(sink, changed, data), ArchiveError);

    CAParam invalid = param;
    // An even z count is refused even though there is no field to write, so the dimension check
    // doesn't depend on the flag.
    invalid.m_zCells = 22;
    CAData none;
    EXPECT_THROW(WriteCaseFile(sink, invalid, none), ArchiveError);

    CAData lost; // marked valid, but without cells
    lost.m_valid = true;
    EXPECT_THROW(WriteCaseFile(sink, param, lost), ArchiveError);
    // The three attempts share one sink, so this shows that each check came before the first byte
    // was written.
    EXPECT_TRUE(sink.m_bytes.empty());
}

TEST_F(CaseFileTest, SaveReplacesAnExistingFile)
{
    const fs::path path = m_folder / "case.tmcase";
    WriteWhole(path, "an older file");
    CAParam param = SmallCase();
    CAData data;
    SaveCaseFile(path.string(), param, data);
    EXPECT_EQ(EntriesInFolder(), 1u);
    CAParam loaded;
    CAData grid;
    LoadCaseFile(path.string(), loaded, grid);
    ExpectSameStoredFields(loaded, param);

    // Through a symbolic link the file it names is replaced, the link stays.
    const fs::path link = m_folder / "link.tmcase";
    fs::create_symlink(path, link);
    param.m_inclination = 10;
    SaveCaseFile(link.string(), param, data);
    EXPECT_TRUE(fs::is_symlink(link));
    LoadCaseFile(path.string(), loaded, grid);
    EXPECT_EQ(loaded.m_inclination, 10);
    EXPECT_EQ(EntriesInFolder(), 2u);
}

TEST_F(CaseFileTest, FailedSaveLeavesTheOldFileAndNoTemporary)
{
    const fs::path path = m_folder / "case.tmcase";
    const std::string old = "an older file that must survive";
    WriteWhole(path, old);
    CAParam param = SmallCase();
    CAData data;
    data.AllocateGrid(param.m_xCells, param.m_yCells, param.m_zCells);
    FillField(data, 1.0f);
    data.m_valid = true;

    // A disk that fills up after 64 kB of the ~930 kB file.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Writing past the file size limit raises SIGXFSZ, which ends the process by default. When it
    // is ignored, the write fails with an error instead, so this has to happen before the limit is
    // lowered and be undone after it is raised.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Lowers just the soft limit; an unprivileged process could not raise the hard limit again.
    // The limit holds for the whole process, so it is restored before the results are checked.
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    EXPECT_THROW(SaveCaseFile(path.string(), param, data), FileError);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(ReadWhole(path), old);
    EXPECT_EQ(EntriesInFolder(), 1u);

    // A case the writer refuses leaves nothing behind either.
    CAParam invalid = param;
    invalid.m_xCells = 40;
    // A refused case gives ArchiveError and a failed file operation FileError, so the expected
    // type also shows which stage stopped the save.
    EXPECT_THROW(SaveCaseFile(path.string(), invalid, data), ArchiveError);
    EXPECT_EQ(ReadWhole(path), old);
    EXPECT_EQ(EntriesInFolder(), 1u);

    // A folder that does not exist; a target that is a folder.
    EXPECT_THROW(SaveCaseFile((m_folder / "missing" / "x.tmcase").string(), param, data),
                 FileError);
    fs::create_directory(m_folder / "sub.tmcase");
    EXPECT_THROW(SaveCaseFile((m_folder / "sub.tmcase").string(), param, data), FileError);
    EXPECT_TRUE(fs::is_directory(m_folder / "sub.tmcase"));
    // The two entries are the old file and the folder just created; a temporary file from either
    // failed save would make it three.
    EXPECT_EQ(EntriesInFolder(), 2u);
}

TEST_F(CaseFileTest, SaveGivesTheArchiveBytesWithEveryWriter)
{
    // The smallest valid grid and one with rows of another length; each
    // saved with and without its field over what the save before left.
    CAParam small = SmallCase();
    CAParam other = SmallCase();
    other.m_xCells = 45;
    other.m_yCells = 45;
    other.m_zCells = 23;
    const fs::path path = m_folder / "case.tmcase";
    for (const SaveWriter& writer : SaveWriters()) {
        // Declared inside the loop, so the setting is reset before the next writer is installed.
        const ForcedSaveWriter forced(writer);
        for (CAParam* param : {&small, &other}) {
            CAData data;
            data.AllocateGrid(param->m_xCells, param->m_yCells, param->m_zCells);
            FillField(data, 0.5f);
            // Goes from a short file to one longer by 12 header bytes and the cells, then back to
            // the short one. The last step would expose old bytes left behind the new end.
            // Changing the flag leaves the cells in memory alone, so one fill serves the three
            // saves.
            for (bool valid : {false, true, false}) {
                SCOPED_TRACE(testing::Message() << writer.name << ", " << param->m_xCells
                                                << " cells, field " << valid);
                data.m_valid = valid;
                SaveCaseFile(path.string(), *param, data);
                EXPECT_EQ(ReadWhole(path), FileBytes(*param, data));
                EXPECT_EQ(EntriesInFolder(), 1u);
            }
        }
    }
}

TEST_F(CaseFileTest, FailedSaveWithEveryWriterNamesTheTargetAndKeepsTheOldFile)
{
    const fs::path path = m_folder / "case.tmcase";
    const std::string old = "an older file that must survive";
    WriteWhole(path, old);
    CAParam param = SmallCase();
    CAData data;
    data.AllocateGrid(param.m_xCells, param.m_yCells, param.m_zCells);
    FillField(data, 1.0f);
    data.m_valid = true;

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    for (const SaveWriter& writer : SaveWriters()) {
        SCOPED_TRACE(writer.name);
        const ForcedSaveWriter forced(writer);
        // A disk that fills up after 128 kB of the ~930 kB file.
        rlimit small = saved;
        // Room for two of the 64 kB chunks the forced writers use, so the failure comes after part
        // of the data has been written, and for the threaded writers possibly on a worker thread.
        small.rlim_cur = 128 * 1024;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        // Stays empty if the save doesn't throw, so the comparison below also catches a save that
        // wrongly succeeds.
        std::string message;
        try {
            SaveCaseFile(path.string(), param, data);
        } catch (const FileError& e) {
            message = e.what();
        }
        ::setrlimit(RLIMIT_FSIZE, &saved);
        // The message must name the file the caller asked for, not a temporary one the save was
        // writing to.
        EXPECT_EQ(message, "Cannot write to file " + path.string() + ": File too large");
        EXPECT_EQ(ReadWhole(path), old);
        EXPECT_EQ(EntriesInFolder(), 1u);
    }
    std::signal(SIGXFSZ, previous);
}

TEST_F(CaseFileTest, ChunkedWriteGivesTheArchiveBytes)
{
    // The smallest valid grid and one with rows of another length.
    CAParam small = SmallCase();
    CAParam other = SmallCase();
    other.m_xCells = 45;
    other.m_yCells = 45;
    other.m_zCells = 23;
    int n = 0;
    for (CAParam* param : {&small, &other})
        for (bool valid : {false, true}) {
            CAData data;
            data.AllocateGrid(param->m_xCells, param->m_yCells, param->m_zCells);
            FillField(data, 0.75f);
            data.m_valid = valid;
            const std::string expected = FileBytes(*param, data);
            // Chunks of 4096 and 20480 bytes are not multiples of the 24-byte cell, so boundaries
            // fall inside cells. 4 MB exceeds even the larger file of about 1.2 MB, which leaves
            // one chunk for up to 8 threads. Whatever order the threads finish in, the bytes must
            // land in the same places.
            for (size_t chunk : {size_t{4096}, size_t{5 * 4096}, size_t{4} << 20})
                for (int threads : {1, 3, 8})
                    for (bool direct : {false, true}) {
                        SCOPED_TRACE(testing::Message()
                                     << param->m_xCells << " cells, field " << valid << ", chunk "
                                     << chunk << ", " << threads << " threads, direct " << direct);
                        ChunkedWriteOptions options;
                        options.chunkBytes = chunk;
                        options.threads = threads;
                        options.direct = direct;
                        options.directFrom = 0;
                        const fs::path path = m_folder / ("c" + std::to_string(n++));
                        File file;
                        // The chunked writer gets an open file and doesn't replace anything, so
                        // each combination creates its own, under a number that isn't used twice.
                        ASSERT_TRUE(file.CreateNew(path.string()));
                        WriteCaseFileChunked(file, *param, data, options);
                        file.Close();
                        // An assertion, so the first mismatch ends the test and the remaining
                        // combinations don't each print a large difference.
                        ASSERT_EQ(ReadWhole(path), expected);
                        // Keeps at most one of the 72 files on disk at a time.
                        fs::remove(path);
                    }
        }
}

TEST_F(CaseFileTest, ChunkedWriteReportsAChunkBeyondTheDisksRoom)
{
    CAParam param = SmallCase();
    CAData data;
    data.AllocateGrid(param.m_xCells, param.m_yCells, param.m_zCells);
    FillField(data, 1.0f);
    data.m_valid = true;
    ChunkedWriteOptions options;
    options.chunkBytes = 16 * 1024;
    options.threads = 4;
    options.directFrom = 0;
    const fs::path path = m_folder / "part.tmcase";

    // Room for a quarter of the file: chunks at the start succeed, a later
    // one fails.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // 256 kB is room for 16 chunks of 16 kB. With four threads the failing chunk need not be on
    // the calling thread, yet its error has to reach the caller as a FileError.
    small.rlim_cur = 256 * 1024;
    File file;
    ASSERT_TRUE(file.CreateNew(path.string()));
    // The file is created before the limit is lowered, so what fails is the writing and not the
    // creation.
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string message;
    try {
        WriteCaseFileChunked(file, param, data, options);
    } catch (const FileError& e) {
        message = e.what();
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    // Here the path is that of the file being written, since no temporary file stands between the
    // writer and the target.
    EXPECT_EQ(message, "Cannot write to file " + path.string() + ": File too large");
}

TEST_F(CaseFileTest, OpenFailuresNameThePathAndTheReason)
{
    CAParam param;
    CAData data;
    const std::string missing = (m_folder / "nothing.tmcase").string();
    try {
        LoadCaseFile(missing, param, data);
        // Records a failure without throwing, so the handler below doesn't catch it.
        ADD_FAILURE() << "opened";
    } catch (const FileError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot open file " + missing + ": No such file or directory");
    }
    // Opening must fail before a grid is allocated, so the caller's empty grid stays empty.
    EXPECT_EQ(data.m_grid, nullptr);
}

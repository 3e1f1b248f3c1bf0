/*
 * Builds the seeds in memory from one small validated case. One helper serialises the bare case
 * record, another the complete file, and the refused seeds are spliced from those bytes: a file
 * cut short, a record with a wrong grid header behind it, or an altered record before the
 * unchanged tail. The splicing relies on the complete file starting with the same bytes as the
 * record.
 */
#include "seed_corpus.h"

#include <cstdint>
#include <string>

#include "case/aparam.h"
#include "case/layer_text.h"
#include "case/validate.h"
#include "fdtd/store/adata.h"
#include "fdtd/store/case_file.h"
#include "platform/archive.h"
#include "platform/user_message.h"

namespace {
class SilentMessages : public IUserMessage {
public:
    void Show(const std::string&) override {}
    // Nobody is there to answer, so each question gets No.
    bool AskYesNo(const std::string&) override { return false; }
};

// 41 x 41 x 21 cells of 10 cm, the smallest grid a valid case has.
CAParam SmallCase()
{
    CAParam p;
    p.m_xCells = 41;
    p.m_zCells = 21;
    p.m_layers[kSoil].m_depth = 40;
    p.m_layers[kSnow0].m_depth = 30;
    p.m_layers[kSnow1].m_depth = 10;
    p.m_layers[kSnow2].m_depth = 20;
    p.m_burialDepth = 50;
    p.m_searchElevation = 50;
    p.m_inclination = 30;
    FormatLayerTexts(p);
    SilentMessages messages;
    Validate(p, messages);
    // Set after Validate, so the seeds carry exactly these values whatever validation does to the
    // case.
    p.m_stepCount = 140;
    p.m_computingTime = "0 min 0.250 s";
    p.m_fileName = "seed.tmcase";
    return p;
}

std::string CaseRecord(CAParam& param)
{
    MemorySink sink;
    Archive ar(sink);
    param.Serialize(ar);
    ar.Close();
    return sink.m_bytes;
}

std::string Whole(CAParam& param, CAData& data)
{
    MemorySink sink;
    WriteCaseFile(sink, param, data);
    return sink.m_bytes;
}

// The grid record's header without the cells that should follow it.
std::string GridHeader(int32_t count, int32_t strideX, int32_t strideY)
{
    MemorySink sink;
    Archive ar(sink);
    ar.WriteInt32(0);
    ar.WriteByte(1);
    ar.WriteInt32(count);
    ar.WriteInt32(strideX);
    ar.WriteInt32(strideY);
    ar.Close();
    return sink.m_bytes;
}

// A field that is not all zeros, so that the reload checks compare values.
void FillField(CAData& data)
{
    for (int32_t n = 0; n < data.m_cellCount; ++n) {
        // Repeats after 251 cells and runs from 0 to 31.25. Cell 8 has v = 1 and holds {1, -1,
        // 0.5, 0.5, 1, -0}. As v is never negative, the quotient below never divides by zero.
        const float v = static_cast<float>(n % 251) * 0.125f;
        data.m_grid[n] = {v, -v, 0.5f * v, 1.0f / (v + 1.0f), v * v, -0.0f};
    }
}
} // namespace

std::vector<Seed> SeedCorpus()
{
    std::vector<Seed> seeds;
    CAParam param = SmallCase();
    CAData none;
    const std::string noGrid = Whole(param, none);
    seeds.push_back({"valid-no-grid.tmcase", noGrid, true});

    CAParam named = param;
    named.m_fileName = std::string(255, 'n') + ".tmcase"; // the 16-bit length form
    named.m_layers[kSnow1].m_name = "Schnee \xC2\xB5";
    seeds.push_back({"valid-long-name.tmcase", Whole(named, none), true});

    const std::string record = CaseRecord(param);
    const int32_t nb = param.m_yCells + 1, nc = param.m_zCells + 1;
    // Nodes, one more than the cells along each axis: 42 * 42 * 22 = 38808, with strides 924 and
    // 22. The wrong headers below miss by one: stride 925, count 38807.
    const int32_t count = (param.m_xCells + 1) * nb * nc;
    seeds.push_back({"bad-cut-in-case.tmcase", noGrid.substr(0, record.size() / 2), false});
    seeds.push_back({"bad-cut-in-grid-flag.tmcase", noGrid.substr(0, noGrid.size() - 1), false});
    seeds.push_back({"bad-strides.tmcase", record + GridHeader(count, nb * nc + 1, nc), false});
    seeds.push_back({"bad-count.tmcase", record + GridHeader(count - 1, nb * nc, nc), false});
    // 38808 cells need more than 4000 bytes even at one byte each, so the data runs out.
    seeds.push_back({"bad-cut-in-cells.tmcase",
                     record + GridHeader(count, nb * nc, nc) + std::string(4000, '\0'), false});

    // The changed copies are not validated again, so the impossible size reaches the record.
    CAParam even = param;
    even.m_zCells = 22;
    seeds.push_back({"bad-even-z.tmcase", CaseRecord(even) + noGrid.substr(record.size()), false});
    CAParam skew = param;
    skew.m_yCells = 43;
    seeds.push_back({"bad-y-not-x.tmcase", CaseRecord(skew) + noGrid.substr(record.size()), false});

    CAData grid;
    grid.m_param = &param;
    grid.AllocateGrid(param.m_xCells, param.m_yCells, param.m_zCells);
    FillField(grid);
    grid.m_valid = true;
    seeds.push_back({"valid-grid-41x41x21.tmcase", Whole(param, grid), true});
    return seeds;
}

// tallowmere-cli search on a small computed case: the JSON object against
// the view computed in this process from the same file, the summary, the
// chosen-point search and the refusals.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "case/aparam.h"
#include "case/validate.h"
#include "cli_runner.h"
#include "fdtd/store/adata.h"
#include "fdtd/store/case_file.h"
#include "geometry/wnd_par.h"
#include "support/recording_messages.h"
#include "view/curve_wnd.h"
#include "view/resources.h"

namespace {

using nlohmann::json;

// Runs the search command as a child process and compares what it prints with a CCurveWnd computed
// here from the same case file. The suite's set-up computes that case once into a shared folder,
// and the tests only read it. LoadView builds the expected window in the order its parts need, and
// ExpectHalves compares one path of the JSON with its PathRecord. The last two tests look only at
// the summary text and the refusals, so they build no view.
class CliSearch : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = new TempDir;
        // The output name is relative, so the program has to be started in the shared folder for
        // CaseFile() to find the result.
        const CliResult r =
            RunCliProcess(With({"run", "--out", "small.tmcase", "--threads", "1"}, kSmallCase), s_dir->Path());
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }
    static std::string CaseFile() { return s_dir->File("small.tmcase"); }

    // The view of the desktop program at 96 dpi over the same file.
    struct View {
        CAParam param;
        CAData data;
        CResources res;
        RecordingMessages messages;
        // Declared last and so destroyed first, while the objects its pointers refer to still
        // exist.
        CCurveWnd wnd;
    };
    // The View lives on the heap because the window keeps pointers to its siblings, which must
    // stay at their addresses when the result is returned. The file is loaded and validated and
    // the four pointers set before OnCreate. The checks are EXPECT, as the ASSERT macros cannot be
    // used in a function that returns a value.
    static std::unique_ptr<View> LoadView(std::optional<Point> from)
    {
        auto v = std::make_unique<View>();
        LoadCaseFile(CaseFile(), v->param, v->data);
        EXPECT_TRUE(Validate(v->param, v->messages));
        v->res.InitialiseForDialog();
        v->wnd.m_res = &v->res;
        v->wnd.m_param = &v->param;
        v->wnd.m_data = &v->data;
        v->wnd.m_messages = &v->messages;
        v->wnd.OnCreate(ClientRectOf(v->wnd.m_par.WindowRect(96)));
        v->wnd.OnCaseValidated();
        // The start point has to be in place before Recompute, which is the call that fills the
        // chosen path the tests read.
        if (from) {
            v->wnd.m_startSet = true;
            v->wnd.m_startPoint = *from;
        }
        EXPECT_TRUE(v->wnd.Recompute());
        return v;
    }

    // Sizes are asserted before the elements are indexed. A failed ASSERT leaves only this helper,
    // so the calling test still goes on to its next check.
    static void ExpectHalves(const json& halves, const PathRecord& r)
    {
        ASSERT_EQ(halves.size(), 2u);
        for (int d = 0; d < 2; ++d) {
            const HalfPath& h = r.half[d];
            EXPECT_EQ(halves[d]["direction"], d);
            EXPECT_EQ(halves[d]["endStatus"], static_cast<int>(h.endStatus));
            EXPECT_EQ(halves[d]["turnIndex"], h.turnIndex);
            EXPECT_EQ(halves[d]["count"], h.count);
            ASSERT_EQ(halves[d]["points"].size(), static_cast<size_t>(h.count));
            for (int q = 0; q < h.count; ++q)
                EXPECT_EQ(halves[d]["points"][q], json::array({h.points[q].x, h.points[q].y}));
        }
    }

    static TempDir* s_dir;
};

TempDir* CliSearch::s_dir = nullptr;

TEST_F(CliSearch, JsonHoldsEveryShownPathOfEveryPlane)
{
    const CliResult r = RunCliProcess({"search", CaseFile(), "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const json out = json::parse(r.out);
    EXPECT_FALSE(out.contains("chosen"));
    const auto view = LoadView(std::nullopt);
    const CCurveWnd& wnd = view->wnd;
    ASSERT_EQ(out["planes"].size(), 3u);
    for (int plane = 0; plane < kPlaneCount; ++plane) {
        SCOPED_TRACE(plane);
        const json& p = out["planes"][plane];
        EXPECT_EQ(p["plane"], plane);
        // Only x-y and y-z have a switch that turns their paths off; for x-z the expected value is
        // a constant false.
        const bool noPaths = plane == 0 ? view->param.m_noSearchXY
                             : plane == 2 ? view->param.m_noSearchYZ
                                          : false;
        EXPECT_EQ(p["noPaths"], noPaths);
        size_t n = 0;
        for (int slot = 0; slot < kPathSlots; ++slot) {
            // The JSON leaves out slots that are not shown, so n counts entries apart from slot.
            // With slots 0 and 2 shown, paths[0] must carry slot 0 and paths[1] slot 2. The bound
            // is asserted first because indexing a const json array past its end is undefined.
            const PathRecord& rec = wnd.Path(plane, slot);
            if (!rec.shown)
                continue;
            ASSERT_LT(n, p["paths"].size());
            EXPECT_EQ(p["paths"][n]["slot"], slot);
            ExpectHalves(p["paths"][n]["halves"], rec);
            ++n;
        }
        // Catches extra paths in the output, which the loop over the slots would not notice.
        EXPECT_EQ(p["paths"].size(), n);
    }
    // A horizontal dipole: paths in x-y and x-z, none in y-z.
    EXPECT_FALSE(out["planes"][0]["paths"].empty());
    EXPECT_EQ(out["planes"][2]["noPaths"], true);
}

TEST_F(CliSearch, ChosenPointGivesItsPathLengthAndDistanceCurve)
{
    const Point from{400, 350}; // up and right of the source at (350, 398)
    const CliResult r = RunCliProcess({"search", CaseFile(), "--json", "--plane", "xy", "--from", "400,350"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const json out = json::parse(r.out);
    // With --plane xy the array holds that plane alone, so its index is no longer the plane number
    // in general; the number is read from "plane".
    ASSERT_EQ(out["planes"].size(), 1u);
    EXPECT_EQ(out["planes"][0]["plane"], 0);

    const auto view = LoadView(from);
    const CCurveWnd& wnd = view->wnd;
    ASSERT_TRUE(wnd.m_chosenPath.shown);
    const json& chosen = out["chosen"];
    EXPECT_EQ(chosen["shown"], true);
    ExpectHalves(chosen["halves"], wnd.m_chosenPath);
    // The numbers read back to the same doubles.
    EXPECT_EQ(chosen["pathLength"].get<double>(), wnd.m_pathLength);
    const json& d = chosen["distance"];
    // The curve has one value for each point of both halves together, so a path that keeps 7 and 5
    // points has 12 values and a length of 1.2 m.
    const int kept = wnd.m_chosenPath.half[0].count + wnd.m_chosenPath.half[1].count;
    EXPECT_EQ(d["count"], kept);
    // w cell edges of 10 cm.
    EXPECT_NEAR(wnd.m_pathLength, 0.1 * kept, 1e-12);
    ASSERT_EQ(d["values"].size(), static_cast<size_t>(kept));
    ASSERT_EQ(d["offsets"].size(), static_cast<size_t>(kept));
    int top = 0;
    for (int q = 0; q < kept; ++q) {
        EXPECT_EQ(d["values"][q].get<double>(), wnd.m_distanceCurve.value[q]);
        EXPECT_EQ(d["offsets"][q], wnd.m_distanceCurve.offset[q]);
        top = std::max(top, d["offsets"][q].get<int>());
    }
    EXPECT_EQ(top, 232); // the largest value reaches the x-z graph's height
}

TEST_F(CliSearch, ChosenPointThatKeepsNoSenseShowsNoCurve)
{
    // At the source both senses end at once with no points.
    const CliResult r = RunCliProcess({"search", CaseFile(), "--json", "--plane", "xz", "--from", "350,398"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const json chosen = json::parse(r.out)["chosen"];
    // The object is still written when no path is kept, with zeros and empty arrays. That differs
    // from a search without --from, where the key "chosen" is absent.
    EXPECT_EQ(chosen["shown"], false);
    EXPECT_EQ(chosen["pathLength"], 0.0);
    EXPECT_EQ(chosen["distance"]["count"], 0);
    EXPECT_TRUE(chosen["distance"]["values"].empty());
}

TEST_F(CliSearch, SummaryNamesThePlanesAndTheChosenPath)
{
    // Without --json the text summary is printed, and without --plane it covers all three planes.
    const CliResult r = RunCliProcess({"search", CaseFile(), "--from", "400,350"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("x-y plane: "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("x-z plane: "), std::string::npos);
    EXPECT_NE(r.out.find("y-z plane: no search paths"), std::string::npos);
    EXPECT_NE(r.out.find("chosen point (400, 350): "), std::string::npos);
    EXPECT_NE(r.out.find(" m; "), std::string::npos);
    EXPECT_TRUE(r.err.empty()) << r.err;
}

TEST_F(CliSearch, RefusalsAreOneLineWithExitTwo)
{
    // A case file whose grid holds no field.
    TempDir dir;
    {
        CAParam param;
        RecordingMessages m;
        ASSERT_TRUE(Validate(param, m));
        // No grid is allocated or loaded into this object, which is what makes the saved file one
        // without a field.
        CAData none;
        SaveCaseFile(dir.File("empty.tmcase"), param, none);
    }
    struct Row {
        const char* what;
        std::vector<std::string> args;
        const char* says;
    };
    // Each row breaks one thing. The xCells row works because 43 differs from the 41 cells the
    // small case was computed with, and "12.5,3" fails as a pixel because its first part is not a
    // whole number.
    const Row rows[] = {
        {"no file", {"search"}, "needs a case file"},
        {"no computed field", {"search", dir.File("empty.tmcase")}, "holds no computed field"},
        {"other cell counts", {"search", CaseFile(), "--set", "xCells=43"}, "are not those of its computed field"},
        {"point outside the map", {"search", CaseFile(), "--from", "39,300"}, "is not inside the x-y map"},
        {"point not a pixel", {"search", CaseFile(), "--from", "12.5,3"}, "--from takes a view pixel"},
        {"unknown plane", {"search", CaseFile(), "--plane", "zx"}, "--plane takes xy, xz, yz or all"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const CliResult r = RunCliProcess(row.args);
        EXPECT_EQ(r.exitCode, 2);
        // Standard output must stay empty on a refusal, so that a reader of the JSON never gets
        // part of an object.
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_NE(r.err.find(row.says), std::string::npos) << r.err;
        // Exactly one newline means one line of message, ended.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

} // namespace

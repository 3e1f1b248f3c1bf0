// tallowmere.sweep: the sweep of the study library run from Python, as
// `tallowmere-cli sweep` runs it here: every combination validated, run into
// OUT/<NAME=VALUE_...>.tmcase, searched, and its row written to
// OUT/summary.csv; a case complete already is skipped. The rows come back as
// a list of dicts (a pandas DataFrame when pandas is installed).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include <pybind11/stl.h>

#include "case/input_table.h"
#include "cli/options.h"
#include "cli/sweep_case_input.h"
#include "platform/threads.h"
#include "python/py_bind.h"
#include "python/py_inputs.h"
#include "python/py_progress.h"
#include "study/slurm_script.h"
#include "study/study_error.h"
#include "study/summary_table.h"
#include "study/sweep_case.h"
#include "study/sweep_plan.h"
#include "study/text_file.h"

namespace fs = std::filesystem;
namespace py = pybind11;

namespace {
// All that the sweep needs from its Python arguments, turned into plain C++ values. Sweep holds it
// as const, so the workers read it together without a lock.
struct CSweepSetup {
    CAParam base;
    std::vector<std::string> sets; // NAME=VALUE
    std::vector<SweepAxis> axes;
    std::vector<SweepCase> plan;
    std::vector<ViewPixel> from;
    std::string folder;
};

// Both the test for a finished case and the saving of a new one take the path from here; if they
// differed, a repeated sweep would not find its own files. Folder "/tmp/a" and case "X=1" give
// "/tmp/a/X=1.tmcase".
std::string CaseFileOf(const CSweepSetup& s, const SweepCase& c)
{
    return (fs::path(s.folder) / (c.name + ".tmcase")).string();
}

// The case of one combination as the command line makes it: the base, the
// fixed inputs, the varied values, the layer texts, its file name, then
// validation; the notes of inputs moved onto whole cells become its message.
// Runs on a worker thread: no Python here.
bool PrepareCase(const CSweepSetup& s, const SweepCase& c, CAParam& param, std::string& message)
{
    // A value that cannot be used is the verdict of this one case: its text goes into the message
    // and the sweep goes on. An exception that left the worker thread would end the process.
    try {
        return MakeSweepCase(s.base, s.sets, s.axes, c, param, message);
    } catch (const UsageError& e) {
        message = e.text;
        return false;
    }
}

// The value texts of one varied input: a str is a list as --vary takes it
// ("0:90:15", "a,b,c"), anything else an iterable of values.
std::vector<std::string> ValueTexts(const InputSpec& input, const py::handle& values)
{
    // A str is iterable itself, so it has to be tested first; otherwise "0:90:15" would be taken
    // as seven values of one character each.
    if (py::isinstance<py::str>(values)) {
        try {
            return ParseValueList(values.cast<std::string>());
        } catch (const StudyError& e) {
            throw py::value_error(e.what());
        }
    }
    std::vector<std::string> texts;
    for (const py::handle v : values)
        texts.push_back(InputText(input, v));
    return texts;
}

// Everything that touches Python objects or can refuse an argument is done here, with the GIL held
// and before a folder is made or a thread started.
CSweepSetup SetupOf(const py::dict& vary, const py::object& baseCase, const py::object& fixed,
                    const py::object& fromPoints, const py::object& out)
{
    CSweepSetup s;
    if (out.is_none())
        throw py::value_error("sweep needs out=DIR, the folder for its case files and summary.csv");
    // Made absolute at once, so the files keep their place even if the working directory changes
    // during the run. The folder need not exist yet.
    s.folder = fs::absolute(PathText(out)).lexically_normal().string();
    const std::string& fileNameInput = InputAt(&CAParam::m_fileName).name;
    for (const auto& [key, values] : vary) {
        const InputSpec& in = InputNamed(py::str(key).cast<std::string>(), true);
        // The case file is named after the varied values, so a varied file name would contradict
        // it.
        if (in.name == fileNameInput)
            throw py::value_error("vary " + fileNameInput + ": the sweep names its case files itself");
        s.axes.push_back({in.name, ValueTexts(in, values)});
    }
    try {
        s.plan = PlanSweep(s.axes);
    } catch (const StudyError& e) {
        throw py::value_error(e.what());
    }
    // The pixels are only converted here; whether they lie inside the x-y map is not tested at
    // this point.
    for (const py::handle p : fromPoints) {
        const auto xy = p.cast<std::pair<int, int>>();
        s.from.push_back({xy.first, xy.second});
    }
    if (baseCase.is_none()) {
        DetectProcessors(s.base);
    } else {
        // A copy, so neither the processor detection nor the fixed inputs alter the caller's Case.
        s.base = baseCase.cast<const CPyCase&>().m_param;
        DetectProcessors(s.base);
    }
    if (!fixed.is_none())
        for (const auto& [key, value] : fixed.cast<py::dict>()) {
            const InputSpec& in = InputNamed(py::str(key).cast<std::string>(), true);
            s.sets.push_back(in.name + "=" + InputText(in, value));
        }
    // Every value must read before anything runs; whether a case is valid is
    // each case's own verdict.
    CAParam probe = s.base;
    // One scratch case takes all values in turn, each overwriting the last: for "0" and "15" it
    // ends at 15 and is then dropped. This tests each text by itself and not the combinations.
    try {
        for (const std::string& set : s.sets)
            ApplySet(probe, set);
        for (const SweepAxis& a : s.axes)
            for (const std::string& v : a.values)
                ApplySet(probe, a.name + "=" + v);
    } catch (const UsageError& e) {
        throw py::value_error(e.text);
    }
    return s;
}

// A field of the summary as Python reads it: the case, status and message
// as texts, the rest as numbers (None where empty).
py::object FieldValue(const std::string& column, const std::string& text)
{
    // Tested before the numbers, so a message that happens to read "12" stays a text.
    if (column == "case" || column == "status" || column == "message")
        return py::str(text);
    if (text.empty())
        return py::none();
    // stoll and stod stop at the first character they cannot use, hence the check that the whole
    // text was read. "12" gives the int 12; "12.5" stops after two characters and becomes a float;
    // "12 m" fails both and stays a text. An integer too large for long long throws and is tried
    // as a float.
    try {
        size_t used = 0;
        const long long v = std::stoll(text, &used);
        if (used == text.size())
            return py::int_(v);
    } catch (const std::exception&) {
    }
    try {
        size_t used = 0;
        const double v = std::stod(text, &used);
        if (used == text.size())
            return py::float_(v);
    } catch (const std::exception&) {
    }
    return py::str(text);
}

// The first record holds the column names. A record shorter than it gives a dict without the last
// keys, and fields beyond it are dropped.
py::object RowsOf(const std::string& summary)
{
    const std::vector<std::vector<std::string>> records = ParseCsv(summary);
    py::list rows;
    for (size_t r = 1; r < records.size(); ++r) {
        py::dict row;
        for (size_t c = 0; c < records[0].size() && c < records[r].size(); ++c)
            row[py::str(records[0][c])] = FieldValue(records[0][c], records[r][c]);
        rows.append(row);
    }
    // Only a failed import falls back to the plain list; any other error from pandas is passed on.
    // The columns are named explicitly so that a table without rows still has them, in the file's
    // order.
    try {
        py::object pandas = py::module_::import("pandas");
        py::list columns;
        for (const std::string& c : records.empty() ? std::vector<std::string>{} : records[0])
            columns.append(c);
        return pandas.attr("DataFrame")(rows, py::arg("columns") = columns);
    } catch (const py::error_already_set& e) {
        if (!e.matches(PyExc_ImportError))
            throw;
    }
    return rows;
}

// Sets the Python error and throws the exception that picks it up, so the GIL must be held: Sweep
// calls it only outside the block that releases it.
void Fail(PyObject* type, const std::string& text)
{
    PyErr_SetString(type, text.c_str());
    throw py::error_already_set();
}

// Sets up with the GIL held, then lets worker threads compute while this thread reports progress
// and watches for Ctrl-C. Errors met meanwhile are kept and raised after the workers have been
// joined.
py::object Sweep(const py::dict& vary, const py::object& baseCase, const py::object& fixed,
                 const py::object& fromPoints, const py::object& out, int jobsWanted, std::optional<int> threadsWanted,
                 const py::object& progress)
{
    if (jobsWanted < 1)
        throw py::value_error("jobs must be 1 or more");
    if (threadsWanted && *threadsWanted < 1)
        throw py::value_error("threads must be 1 or more (None: every usable processor)");
    const CSweepSetup s = SetupOf(vary, baseCase, fixed, fromPoints, out);
    std::error_code ec;
    fs::create_directories(s.folder, ec);
    // The folder's presence decides, not the error code: a folder that existed already is fine,
    // while a plain file of that name is refused. The code only adds the reason.
    if (!fs::is_directory(s.folder))
        Fail(PyExc_OSError, "cannot make the sweep's folder \"" + s.folder + "\"" +
                                (ec ? ": " + ec.message() : ": it is not a folder"));

    const std::string summaryPath = (fs::path(s.folder) / kSummaryFile).string();
    // The rows of an earlier run are loaded before the cases are sorted into done and to do, since
    // their status is half of that test; the case file is the other half.
    SummaryTable table(SummaryColumns(s.axes, s.from), s.plan);
    try {
        if (const auto text = ReadTextFile(summaryPath))
            table.Load(*text, summaryPath);
    } catch (const StudyError& e) {
        throw py::value_error(e.what());
    }
    // Pointers into s.plan, which is const and outlives the workers.
    std::vector<const SweepCase*> todo;
    int complete = 0;
    for (const SweepCase& c : s.plan) {
        if (CaseComplete(table.Status(c.name), CaseFileThere(CaseFileOf(s, c))))
            ++complete;
        else
            todo.push_back(&c);
    }
    // With 16 usable processors, threads=12, jobs=5 and 3 cases to do, 3 jobs run with 4 threads
    // each. The lower bounds of 1 keep the division valid when there is nothing to do, and give
    // each job a thread when jobs outnumber threads.
    const int usable = std::max(1, static_cast<int>(UsableProcessors().size()));
    const int allThreads = threadsWanted ? std::min(*threadsWanted, usable) : usable;
    const int jobs = std::max(1, std::min(jobsWanted, static_cast<int>(todo.size())));
    const int threads = std::max(1, allThreads / jobs);

    CProgressSink sink(progress, static_cast<int>(s.plan.size()), "sweep", "case");
    sink.Update(complete);
    // Guards the table, the summary file, `finished`, `running` and `writeError` while workers
    // run. `cancel` and `next` are atomic and read without it.
    std::mutex lock;
    std::condition_variable changed;
    std::atomic<bool> cancel{false};
    std::atomic<size_t> next{0};
    int finished = complete;
    int running = jobs;
    std::string writeError;
    // Runs without the GIL, so nothing in it may touch a Python object. The atomic increment gives
    // each case to one worker only.
    auto worker = [&]() {
        for (;;) {
            const size_t n = next++;
            if (n >= todo.size() || cancel)
                break;
            SweepCaseWork w;
            w.c = todo[n];
            const SweepCase& c = *w.c;
            ComputeSweepCase(
                w, [&s, &c](CAParam& param, std::string& message) { return PrepareCase(s, c, param, message); },
                threads, cancel);
            // A case cut short sets no row, so a later call can take it up again.
            if (w.cancelled)
                break;
            FinishSweepCase(w, CaseFileOf(s, c), s.from);
            // Taken only after the computing and saving, so that the cases really run side by
            // side. The whole summary is rewritten after each case, which leaves the finished rows
            // on disk if the sweep is stopped.
            std::lock_guard<std::mutex> hold(lock);
            table.Set(c.name, SummaryFields(c, w.result, s.from.size()));
            try {
                WriteTextFile(summaryPath, table.Text());
            } catch (const StudyError& e) {
                // A summary that cannot be written stops the other workers too; the text is raised
                // after the join.
                writeError = e.what();
                cancel = true;
            }
            ++finished;
            changed.notify_all();
        }
        // Every way out of the loop leads here. The main thread waits for `running` to reach 0, so
        // a worker that skipped this would hang the call.
        std::lock_guard<std::mutex> hold(lock);
        --running;
        changed.notify_all();
    };
    std::vector<std::thread> pool;
    // Declared outside the released block because the exception holds Python objects: it must be
    // destroyed or thrown with the GIL held.
    std::optional<py::error_already_set> raised;
    {
        py::gil_scoped_release released;
        for (int j = 0; j < jobs && !todo.empty(); ++j)
            pool.emplace_back(worker);
        std::unique_lock<std::mutex> hold(lock);
        // `jobs` is at least 1 even with no case to do, so without this the loop would wait for a
        // worker that was never started.
        if (todo.empty())
            running = 0;
        while (running > 0) {
            // Wakes when a case ends, or after 100 ms so that a Ctrl-C is noticed during a long
            // case. A wake without cause only costs one more round.
            changed.wait_for(hold, std::chrono::milliseconds(100));
            const int done = finished;
            // The lock is given up before the GIL is taken, so workers can store their rows while
            // Python's progress code runs.
            hold.unlock();
            {
                py::gil_scoped_acquire gil;
                // A nonzero return means a Python error is set, such as KeyboardInterrupt; the
                // empty emplace picks it up. After the first error neither signals nor progress
                // are tried again.
                if (!raised && PyErr_CheckSignals() != 0)
                    raised.emplace();
                if (!raised) {
                    try {
                        sink.Update(done);
                    } catch (py::error_already_set& e) {
                        raised.emplace(std::move(e));
                    }
                }
                if (raised)
                    cancel = true;
            }
            hold.lock();
        }
        hold.unlock();
        // A worker counts itself out just before it returns, so the join is still needed:
        // destroying a joinable std::thread ends the process.
        for (std::thread& t : pool)
            t.join();
    }
    sink.Update(finished);
    sink.Finish();
    if (raised)
        throw std::move(*raised); // the cases finished stay; the same call carries on from there
    if (!writeError.empty())
        Fail(PyExc_OSError, writeError);
    try {
        WriteTextFile(summaryPath, table.Text()); // a summary even when nothing ran
    } catch (const StudyError& e) {
        Fail(PyExc_OSError, e.what());
    }
    return RowsOf(table.Text());
}
} // namespace

// `out` has a default only because it follows optional arguments; SetupOf refuses None.
// `from_points` defaults to an empty tuple, which can be looped over where None could not.
void BindSweep(py::module_& m)
{
    m.def("sweep", &Sweep, py::arg("vary"), py::arg("case") = py::none(), py::arg("set") = py::none(),
          py::arg("from_points") = py::tuple(), py::arg("out") = py::none(), py::arg("jobs") = 1,
          py::arg("threads") = py::none(), py::arg("progress") = true,
          "Runs a sweep as `tallowmere-cli sweep` does and returns its summary rows.\n"
          "\n"
          "vary: {input: values}, every combination of them (the first input varying slowest);\n"
          "values an iterable (range(0, 91, 15)) or a list as --vary takes it (\"0:90:15\").\n"
          "case: the Case to start from (default: the default case); set: {input: value} fixed\n"
          "for every case; from_points: view pixels (x, y) of the x-y map to search from in\n"
          "each case; out: the folder of the case files and summary.csv; jobs: cases at once,\n"
          "each on its share of the threads (None: every usable processor); progress as for\n"
          "Case.run, counting cases.\n"
          "\n"
          "Each case is validated, run into out/<NAME=VALUE_...>.tmcase, searched, and its row\n"
          "written to out/summary.csv; an invalid case gets a row saying why. A case whose file\n"
          "and row are complete is skipped, so the same call after a Ctrl-C carries on. Returns\n"
          "a list of dicts, one per row with the columns of summary.csv (numbers as numbers),\n"
          "or a pandas DataFrame when pandas is installed.");
}

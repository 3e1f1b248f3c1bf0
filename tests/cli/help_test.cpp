// The help is generated from the table of inputs and the list of commands:
// every command's help names every input with its default and range, the
// selectors say what their values mean, and the completion offers them all.
#include <gtest/gtest.h>

#include "case/aparam.h"
#include "cli/command.h"
#include "cli/commands.h"
#include "case/input_table.h"
#include "cli/options.h"
#include "cli_runner.h"

// Looks each input up in the finished help text of each command, so an input added to the table
// without reaching the help of even one command fails here with both names.
TEST(CliHelp, EveryCommandListsEveryInputOfTheTable)
{
    for (const CommandSpec& command : Commands()) {
        const std::string help = HelpText(command.name);
        ASSERT_FALSE(help.empty()) << command.name;
        for (const InputSpec& input : Inputs()) {
            // The newline and two spaces tie the match to the start of a help line, and the space
            // after the name stops an input from matching a longer name that begins with it.
            const auto at = help.find("\n  " + input.name + " ");
            ASSERT_NE(at, std::string::npos) << command.name << " lacks " << input.name;
            // Starts one past the newline that was matched and runs to the next one. On a last
            // line without a newline the count becomes huge and substr takes the rest.
            const std::string line = help.substr(at + 1, help.find('\n', at + 1) - at - 1);
            EXPECT_NE(line.find(input.range), std::string::npos) << line;
            EXPECT_NE(line.find("(default "), std::string::npos) << line;
            if (!input.unit.empty()) {
                EXPECT_NE(line.find(", " + input.unit + ":"), std::string::npos) << line;
            }
            for (const std::string& value : input.values)
                EXPECT_NE(line.find(value), std::string::npos) << line;
        }
    }
}

TEST(CliHelp, EveryInputOfTheTableCanBeSetAndReadBack)
{
    // Each setter writes what its getter reads, so the table cannot pair a
    // name with the wrong member.
    for (const InputSpec& input : Inputs()) {
        // A fresh CAParam for each input, so a value left by an earlier setter cannot make a wrong
        // getter look right.
        CAParam p;
        // Text is decided first because a name such as Snow2.sigmaText also contains "sigma" and
        // would otherwise be given the number.
        const bool text = input.name.find("Text") != std::string::npos || input.name == "fileName";
        // The comparison is between strings, so the values are spelled as the getters print them:
        // 2e-06 rather than 2e-6, and 3.250 with its last zero kept for a text.
        const std::string value = text ? "3.250" : input.name.find("sigma") != std::string::npos ? "2e-06" : "3";
        ApplySet(p, input.name + "=" + value);
        EXPECT_EQ(input.get(p), text ? "\"" + value + "\"" : value) << input.name;
    }
}

TEST(CliHelp, SelectorMeaningsAndDefaultsAsTheDefaultCaseHasThem)
{
    // One command is enough here, since the first test already looks for the inputs in the help of
    // each command.
    const std::string help = HelpText("info");
    for (const char* part : {"0 x-y, 1 x-z, 2 y-z (default 0)", "0 three antennas, 1 two antennas",
                             "0 absolute, 1 signed", "Air.depth", "(default 530)", "(default \"1.000e-04\")",
                             "dipole inclination, degrees: 0 to 90", "S/m", "yCells", "Snow2.sigmaText"})
        EXPECT_NE(help.find(part), std::string::npos) << part;
    // The output section belongs to a command that writes a file, so run has it and info does not.
    EXPECT_NE(HelpText("run").find("Output file:"), std::string::npos);
    EXPECT_EQ(HelpText("info").find("Output file:"), std::string::npos);
}

TEST(CliHelp, HelpVersionAndCompletionFromTheCommandLine)
{
    struct Case {
        std::vector<std::string> args;
        const char* part;
    } cases[] = {
        {{"run", "--help"}, "Usage: tallowmere-cli run [OPTIONS] [FILE]"},
        {{"help", "run"}, "--threads N"},
        {{"help"}, "info"},
        {{"--help"}, "Exit codes:"},
        {{"--version"}, "tallowmere-cli 1."},
        {{"completion"}, "Snow0.muR="},
        {{"completion"}, "complete -F _tallowmere_cli tallowmere-cli"},
    };
    // Each row starts the real program, which covers the exit code and the choice of stdout as
    // well as the text.
    for (const Case& c : cases) {
        CliResult r = RunCliProcess(c.args);
        EXPECT_EQ(r.exitCode, 0) << c.part << r.err;
        EXPECT_NE(r.out.find(c.part), std::string::npos) << c.part << "\n" << r.out;
    }
    EXPECT_EQ(RunCliProcess({"run", "--help"}).out, RunCliProcess({"help", "run"}).out);
}

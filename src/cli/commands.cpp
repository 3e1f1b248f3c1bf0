/*
 * Turns the command line into a call of one command's work function and an exit code, and builds
 * the help, man page and bash completion from the same command list. RunCli screens the first
 * word, builds a Parser from Commands(), lets CLI11 fill the Parser's CliOptions and hands over to
 * Dispatch. Failures travel up as exceptions, which RunCli turns into a message on stderr and a
 * code. HelpText, ManSections and BashCompletion use a Parser that has parsed nothing, so they do
 * not depend on RunCli having run.
 */
#include "cli/commands.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>
#include <new>

#include "case/input_table.h"
#include "cli/cli_case.h"
#include "cli/command.h"
#include "cli/input_help.h"
#include "cli/int_option.h"
#include "cli/nearest_name.h"
#include "cli/terminal_text.h"

#ifndef TALLOWMERE_VERSION
#define TALLOWMERE_VERSION "0"
#endif

const char kOutputRuleHelp[] =
    "Output file: --out FILE names it; an existing regular file named so is\n"
    "replaced. Without --out the result goes to the file name stored in the\n"
    "case (its last part only) in the current folder, and an existing file\n"
    "there is never replaced without --force. A read-only file is replaced\n"
    "only with --force. The output must be a regular file or not exist; a name\n"
    "stored in a case file never follows a symbolic link. The folder is checked\n"
    "for writing before the first step; the last line names the file written.\n"
    "Ctrl-C or SIGTERM while the file is being saved lets the save finish, says\n"
    "so, and exits 130.\n";

namespace {
const char kProgram[] = "tallowmere-cli";

const char kExitCodes[] =
    "Exit codes: 0 success, 1 invalid case or refused set-up, 2 bad usage or\n"
    "unreadable input, 3 the run failed or the output could not be written,\n"
    "130 cancelled.\n";

const char kSetHelp[] =
    "--set NAME=VALUE changes one input before anything else is done. Setting\n"
    "a layer number (Snow0.muR) re-formats the layer's text as the dialog shows\n"
    "it; setting a text (Snow0.muText) takes it as typed and reads its number\n"
    "as the dialog does. Depths and heights are moved onto whole cells; a note\n"
    "on stderr says so.\n";

// The text below the option list. The output rule goes in only for commands that can write a file,
// and for the program's own help.
std::string Footer(bool withOutputRule)
{
    std::string f = "\n";
    f += kSetHelp;
    f += "\n" + InputsHelp();
    if (withOutputRule)
        f += std::string("\n") + kOutputRuleHelp;
    f += std::string("\n") + kExitCodes;
    return f;
}

// Asks the parser itself, so the answer is right only after the command's addOptions has run. The
// no_throw lookup gives null for a missing option, where get_option would throw.
bool TakesOutput(const CLI::App& command)
{
    return command.get_option_no_throw("--out") != nullptr;
}

// The names offered in suggestions and completion. "help" is added by hand because it is not a
// CommandSpec; the hidden commands are left out, so they are never suggested.
std::vector<std::string> CommandNames()
{
    std::vector<std::string> names;
    for (const CommandSpec& c : Commands())
        names.push_back(c.name);
    names.push_back("help");
    return names;
}

// The parser of the whole command line. `topic` receives the argument of
// `help`; `completion` is set by the hidden completion command.
struct Parser {
    CLI::App app{"Computes the 457 kHz magnetic field of a buried dipole transmitter in a layered\n"
                 "snow pack and saves it as a case file.",
                 kProgram};
    // The option callbacks registered in the constructor hold references to this member, so a
    // Parser must stay where it was built until parsing is over.
    CliOptions opts;
    std::string topic;
    CLI::App* help = nullptr;
    CLI::App* completion = nullptr;
    CLI::App* manual = nullptr;
    // Pairs each spec with its subparser. The specs are owned by the static list in Commands(),
    // the subparsers by app.
    std::vector<std::pair<const CommandSpec*, CLI::App*>> commands;

    Parser()
    {
        app.set_version_flag("--version", std::string(kProgram) + " " + TALLOWMERE_VERSION);
        // Zero commands is accepted here so that Dispatch can answer with the program's own
        // message.
        app.require_subcommand(0, 1);
        app.footer(Footer(true));
        for (const CommandSpec& command : Commands()) {
            CLI::App* sub = app.add_subcommand(command.name, command.summary);
            command.addOptions(*sub, opts);
            // Unknown arguments are kept instead of rejected by CLI11, so that RefuseExtras can
            // report them with a suggestion.
            sub->allow_extras();
            // Must follow addOptions: TakesOutput looks for --out among the options already added.
            sub->footer((command.details.empty() ? "" : "\n" + command.details) + Footer(TakesOutput(*sub)));
            commands.emplace_back(&command, sub);
        }
        help = app.add_subcommand("help", "Show the help of a command (help COMMAND) or of the program.");
        help->add_option("COMMAND", topic, "the command to describe");
        completion = app.add_subcommand("completion", "Print the bash completion script.");
        // An empty group name hides the command from the help listing, though it still parses.
        completion->group("");
        manual = app.add_subcommand("man-sections", "Print the commands' help for the man page.");
        manual->group("");
    }

    // Searches the listed commands only: "help" and the two hidden commands give null, like an
    // unknown name.
    CLI::App* Find(const std::string& name)
    {
        for (auto& [command, sub] : commands)
            if (command->name == name)
                return sub;
        return nullptr;
    }
};

std::string ProgramHelp(const CLI::App& app)
{
    // Calls the formatter directly because App::help passes the request on to a parsed subcommand;
    // after `help` that would print the help of `help` instead of the program's.
    return app.get_formatter()->make_help(&app, kProgram, CLI::AppFormatMode::Normal);
}

std::string CommandHelp(const CLI::App& command)
{
    return command.help(kProgram);
}

int Fail(int code, const std::string& text)
{
    // An empty text prints nothing, so a failure can set the exit code without adding a message.
    if (!text.empty())
        PrintLine(stderr, std::string(kProgram) + ": " + text);
    return code;
}

// Extras the parser left: an unknown option or one positional too many.
void RefuseExtras(const CLI::App& command)
{
    const std::vector<std::string> extras = command.remaining();
    if (extras.empty())
        return;
    // Only the first leftover is reported. A lone "-" counts as a positional argument, not as an
    // option.
    const std::string& first = extras.front();
    if (first.size() > 1 && first[0] == '-') {
        std::vector<std::string> known;
        for (const CLI::Option* o : command.get_options())
            for (const std::string& n : o->get_lnames())
                known.push_back("--" + n);
        // Drops an attached value before the comparison: "--thread=4" is looked up as "--thread".
        // Without '=', find returns npos and the whole word is kept.
        const std::string name = first.substr(0, first.find('='));
        throw UsageError{"unknown option " + name + DidYouMean(name, known) + " (try '" + kProgram + " help " +
                         command.get_name() + "')"};
    }
    throw UsageError{"unexpected argument \"" + first + "\""};
}

int Dispatch(Parser& p)
{
    if (p.completion->parsed()) {
        std::fputs(BashCompletion().c_str(), stdout);
        return kExitOk;
    }
    if (p.manual->parsed()) {
        std::fputs(ManSections().c_str(), stdout);
        return kExitOk;
    }
    if (p.help->parsed()) {
        // `help` alone and `help help` both show the program's help, since Find does not know
        // "help".
        if (p.topic.empty() || p.topic == "help") {
            std::fputs(ProgramHelp(p.app).c_str(), stdout);
            return kExitOk;
        }
        CLI::App* sub = p.Find(p.topic);
        if (!sub)
            throw UsageError{"no command \"" + p.topic + "\"" + DidYouMean(p.topic, CommandNames())};
        std::fputs(CommandHelp(*sub).c_str(), stdout);
        return kExitOk;
    }
    for (auto& [command, sub] : p.commands) {
        if (sub->parsed()) {
            // Has to come before run, so that a mistyped option stops the command before any work
            // starts.
            RefuseExtras(*sub);
            p.opts.command = command->name;
            return command->run(p.opts);
        }
    }
    // Reached when the arguments parsed but selected no command; a bare call with no arguments is
    // already answered in RunCli.
    return Fail(kExitUsage, std::string("no command given (try '") + kProgram + " help')");
}
} // namespace

void AddCaseArguments(CLI::App& command, CliOptions& o)
{
    command.add_option("FILE", "case file to start from (default: the default case)")
        ->type_name("FILE")
        ->each([&o](const std::string& v) { o.caseFile = v; });
    // Each --set takes exactly one value. A vector option would otherwise go on taking words, so
    // in `--set Snow0.muR=2 my.tmcase` the file name would be taken as a second setting instead of
    // FILE. TakeAll keeps the values of repeated --set options, in the order given.
    command.add_option("--set", o.sets, "change one input (see Inputs below); repeatable")
        ->type_name("NAME=VALUE")
        ->expected(1)
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
}

void AddJsonFlag(CLI::App& command, CliOptions& o)
{
    command.add_flag("--json", o.json, "print one JSON object instead of name = value lines");
}

void AddOutputOptions(CLI::App& command, CliOptions& o)
{
    command.add_option("--out", "file to write the result to (see Output file below)")
        ->type_name("FILE")
        ->each([&o](const std::string& v) {
            // ValidationError is a CLI11 ParseError, so an empty name, as in --out "", ends in
            // RunCli's usage message and exit code.
            if (v.empty())
                throw CLI::ValidationError("needs a file name");
            o.out = v;
        });
    command.add_flag("--force", o.force, "replace an existing file that --out did not name, or a read-only one");
}

void AddThreadsOption(CLI::App& command, CliOptions& o)
{
    command.add_option("--threads", "worker threads (default: every usable processor; more are capped)")
        ->type_name("N")
        ->each([&o](const std::string& v) { o.threads = WholeNumberOption(v, 1, "a whole number of at least 1"); });
}

const std::vector<CommandSpec>& Commands()
{
    // Built once, on the first call, and never changed afterwards; each Parser keeps pointers to
    // its elements. The order here is also the order of the man page and the completion. A build
    // without the render layer lacks that command in all of them.
    static const std::vector<CommandSpec> list = {
        InfoCommand(),
        RunCommand(),
        SearchCommand(),
        AccuracyCommand(),
#ifdef TALLOWMERE_HAVE_RENDER
        RenderCommand(),
#endif
        ExportCommand(),
        SweepCommand(),
    };
    return list;
}

std::string HelpText(const std::string& command)
{
    // A fresh Parser is enough, because help needs the registered options but no parsed arguments.
    // An unknown name gives an empty string, and so does "help".
    Parser p;
    if (command.empty())
        return ProgramHelp(p.app);
    CLI::App* sub = p.Find(command);
    return sub ? CommandHelp(*sub) : std::string();
}

std::string ManSections()
{
    std::string s = "[COMMANDS]\n";
    for (const CommandSpec& c : Commands()) {
        std::string help = HelpText(c.name);
        std::string escaped;
        // Backslash starts an escape in roff, so it is written as \e: the text a\b becomes a\eb
        // and prints as a\b again.
        for (char ch : help)
            escaped += ch == '\\' ? std::string("\\e") : std::string(1, ch);
        // The .nf and .fi pair turns line filling off and on again, which keeps the columns of the
        // option list as they are.
        s += ".SS " + c.name + "\n.nf\n" + escaped + ".fi\n";
    }
    return s;
}

std::string BashCompletion()
{
    Parser p;
    std::string commands;
    for (const std::string& n : CommandNames())
        commands += (commands.empty() ? "" : " ") + n;
    std::string sets;
    // Each name ends in '=', as in "Snow0.muR=". Together with compopt -o nospace in the script,
    // this leaves the cursor right where the value is typed.
    for (const std::string& n : InputNames())
        sets += (sets.empty() ? "" : " ") + n + "=";
    // The script checks the position first, then the previous word: word 1 completes to a command,
    // the word after --set to an input name and the word after --out to any file. Only then does
    // the command decide the options.
    std::string s = "# bash completion for tallowmere-cli, generated by tallowmere-cli completion\n"
                    "_tallowmere_cli()\n{\n"
                    "    local cur prev cmd opts\n"
                    "    cur=\"${COMP_WORDS[COMP_CWORD]}\"\n"
                    "    prev=\"${COMP_WORDS[COMP_CWORD-1]}\"\n"
                    "    cmd=\"${COMP_WORDS[1]}\"\n"
                    "    if [ \"$COMP_CWORD\" -eq 1 ]; then\n"
                    "        COMPREPLY=($(compgen -W \"" + commands + " --help --version\" -- \"$cur\"))\n"
                    "        return\n"
                    "    fi\n"
                    "    if [ \"$prev\" = --set ]; then\n"
                    "        compopt -o nospace 2>/dev/null\n"
                    "        COMPREPLY=($(compgen -W \"" + sets + "\" -- \"$cur\"))\n"
                    "        return\n"
                    "    fi\n"
                    "    if [ \"$prev\" = --out ]; then\n"
                    "        COMPREPLY=($(compgen -f -- \"$cur\"))\n"
                    "        return\n"
                    "    fi\n"
                    "    case \"$cmd\" in\n";
    for (auto& [command, sub] : p.commands) {
        std::string opts;
        // The options are read from the live subparsers, so one added in a command's addOptions
        // shows up here without further change. Short names are not offered.
        for (const CLI::Option* o : sub->get_options())
            for (const std::string& n : o->get_lnames())
                opts += (opts.empty() ? "" : " ") + std::string("--") + n;
        s += "    " + command->name + ") opts=\"" + opts + "\" ;;\n";
    }
    // `help` completes to command names and returns early. For the other commands a word starting
    // with '-' completes to options; anything else completes to .tmcase files, with directories
    // listed separately so that the user can descend into them.
    s += "    help) COMPREPLY=($(compgen -W \"" + commands + "\" -- \"$cur\")); return ;;\n"
         "    *) opts=\"\" ;;\n"
         "    esac\n"
         "    if [[ \"$cur\" == -* ]]; then\n"
         "        COMPREPLY=($(compgen -W \"$opts\" -- \"$cur\"))\n"
         "    else\n"
         "        COMPREPLY=($(compgen -f -X '!*.tmcase' -- \"$cur\") $(compgen -d -- \"$cur\"))\n"
         "    fi\n"
         "}\n"
         "complete -F _tallowmere_cli tallowmere-cli\n";
    return s;
}

namespace {
// Borrows the array passed to RunCli and does not copy it, so it is valid only as long as that
// array is.
char** g_commandLine = nullptr;
}

char** CommandLine()
{
    return g_commandLine;
}

int RunCli(int argc, char** argv)
{
    g_commandLine = argv;
    if (argc < 2)
        return Fail(kExitUsage, std::string("no command given (try '") + kProgram + " help')");
    const std::string first = argv[1];
    // The command must come first unless an option does. Checking it before the Parser is built
    // gives a nearest-name hint for a typo. The two hidden commands are let through by name
    // because CommandNames leaves them out.
    if (first.empty() || first[0] != '-') {
        const std::vector<std::string> names = CommandNames();
        if (std::find(names.begin(), names.end(), first) == names.end() && first != "completion" &&
            first != "man-sections")
            return Fail(kExitUsage, "unknown command \"" + first + "\"" + DidYouMean(first, names) + " (try '" +
                                        kProgram + " help')");
    }
    try {
        // Built inside the outer try, so an exception while the commands register their options
        // also ends as an exit code.
        Parser p;
        try {
            p.app.parse(argc, argv);
        } catch (const CLI::CallForHelp&) {
            // --help: of the command it follows, or of the program.
            for (auto& [command, sub] : p.commands)
                if (sub->parsed()) {
                    // The help and version requests derive from ParseError, so their handlers must
                    // stand before the general one, or --help would be reported as a usage error.
                    std::fputs(CommandHelp(*sub).c_str(), stdout);
                    return kExitOk;
                }
            std::fputs(ProgramHelp(p.app).c_str(), stdout);
            return kExitOk;
        } catch (const CLI::CallForVersion&) {
            std::printf("%s %s\n", kProgram, TALLOWMERE_VERSION);
            return kExitOk;
        } catch (const CLI::ParseError& e) {
            // Points to the command's own help if the first word is a listed command, otherwise to
            // the program's help.
            const std::string topic = p.Find(first) ? " " + first : "";
            return Fail(kExitUsage, std::string(e.what()) + " (try '" + kProgram + " help" + topic + "')");
        }
        // Outside the inner try: what a command throws is handled by the outer handlers below, not
        // as a parse error.
        return Dispatch(p);
    } catch (const UsageError& e) {
        return Fail(kExitUsage, e.text);
    } catch (const CliFailure& e) {
        return Fail(e.code, e.text);
    } catch (const std::bad_alloc&) {
        // Has to precede the std::exception handler, which would also match bad_alloc and print
        // its less helpful what() text.
        return Fail(kExitRunFailed, "not enough memory");
    } catch (const std::exception& e) {
        return Fail(kExitRunFailed, e.what());
    }
}

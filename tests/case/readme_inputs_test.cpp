// README's paragraph on --set lists the names of the table of inputs: every
// name of the table and no other, so that a new input cannot go undocumented
// and a removed one cannot linger there.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "case/input_table.h"

namespace {
// The paragraph that starts with `start`, up to the next blank line, its
// lines joined by blanks.
std::string Paragraph(const std::string& text, const std::string& start)
{
    const size_t begin = text.find(start);
    if (begin == std::string::npos)
        return "";
    const size_t end = text.find("\n\n", begin);
    std::string paragraph = text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    for (char& c : paragraph)
        if (c == '\n')
            c = ' ';
    return paragraph;
}

// Every code span of the paragraph that has the form of an input name:
// "xCells", "Snow0.muR". Spans with blanks, quotes or signs are examples.
std::set<std::string> NamesIn(const std::string& paragraph)
{
    static const std::regex span("`([^`]*)`");
    static const std::regex name("[A-Za-z][A-Za-z0-9]*(\\.[A-Za-z][A-Za-z0-9]*)?");
    std::set<std::string> names;
    const std::sregex_iterator end;
    for (auto it = std::sregex_iterator(paragraph.begin(), paragraph.end(), span); it != end; ++it) {
        const std::string inner = (*it)[1];
        if (std::regex_match(inner, name))
            names.insert(inner);
    }
    return names;
}
} // namespace

TEST(ReadmeInputs, SetParagraphNamesEveryInputOfTheTableAndNoOther)
{
    std::ifstream in(std::string(TALLOWMERE_SOURCE_DIR) + "/README.md");
    ASSERT_TRUE(in) << "README.md not found in " << TALLOWMERE_SOURCE_DIR;
    std::stringstream text;
    text << in.rdbuf();
    const std::string paragraph = Paragraph(text.str(), "`--set NAME=VALUE` changes one input");
    ASSERT_FALSE(paragraph.empty()) << "README.md has no paragraph on --set";

    const std::set<std::string> listed = NamesIn(paragraph);
    std::set<std::string> table;
    for (const InputSpec& input : Inputs())
        table.insert(input.name);
    for (const std::string& name : table)
        EXPECT_TRUE(listed.count(name)) << "README.md does not list " << name;
    for (const std::string& name : listed)
        EXPECT_TRUE(table.count(name)) << "README.md lists " << name << ", which is no input";
}

TEST(ReadmeInputs, NamesAreFoundInCodeSpansOnly)
{
    // The check above is only as good as its reading of the paragraph.
    const std::string paragraph = Paragraph("x\n\n`--set NAME=VALUE` a `xCells`, `Snow0.muR`, xCells2,\n"
                                            "`help COMMAND`, `\"input\"` `0 <= a`\n`Air.depth`\n\n`zCells`",
                                            "`--set NAME=VALUE`");
    EXPECT_EQ(NamesIn(paragraph), (std::set<std::string>{"xCells", "Snow0.muR", "Air.depth"}));
}

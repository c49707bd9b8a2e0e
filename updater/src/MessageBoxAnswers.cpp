// The scripted answers of the message box's test seam.
#include "CodePage.h"
#include "MessageBoxAnswers_p.h"
#include "ShowMessageBox.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <sstream>

namespace hopvane {
namespace {
struct Script
{
    std::mutex lock;
    bool loaded = false;
    bool scripted = false;
    std::deque<int> answers;
    std::vector<AskedBox> asked;

    void loadEnvironment()
    {
        if (loaded)
            return;
        loaded = true;
        const char *text = std::getenv("HOPVANE_MESSAGEBOX_ANSWERS");
        if (!text)
            return;
        scripted = true;
        std::istringstream in(text);
        std::string item;
        while (std::getline(in, item, ','))
            answers.push_back(std::atoi(item.c_str()));
    }
};

// A scripted process (HOPVANE_MESSAGEBOX_RECORD names a file) leaves each box it was asked as
// one line for its test: the style in decimal, a tab, the text in UTF-8 with each line break as a
// backslash and "n".
void recordAsked(const std::wstring &text, UINT style)
{
    const char *path = std::getenv("HOPVANE_MESSAGEBOX_RECORD");
    if (!path || !*path)
        return;
    std::string line = std::to_string(style) + '\t';
    for (const char c : platform::wideToUtf8(text)) {
        if (c == '\n')
            line += "\\n";
        else
            line += c;
    }
    line += '\n';
    if (std::FILE *file = std::fopen(path, "ae")) {
        std::fwrite(line.data(), 1, line.size(), file);
        std::fclose(file);
    }
}

Script &script()
{
    static Script instance;
    return instance;
}
} // namespace

void setScriptedAnswers(const std::vector<int> &answers, bool scripted)
{
    Script &s = script();
    std::lock_guard<std::mutex> guard(s.lock);
    s.loaded = true;
    s.scripted = scripted;
    s.answers.assign(answers.begin(), answers.end());
    s.asked.clear();
}

std::vector<AskedBox> askedBoxes()
{
    Script &s = script();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.asked;
}

bool scriptedAnswer(const std::wstring &text, const std::wstring &caption, UINT style, int *answer)
{
    Script &s = script();
    std::lock_guard<std::mutex> guard(s.lock);
    s.loadEnvironment();
    if (!s.scripted)
        return false;
    s.asked.push_back(AskedBox {text, caption, style});
    recordAsked(text, style);
    *answer = 0;
    if (!s.answers.empty()) {
        *answer = s.answers.front();
        s.answers.pop_front();
    }
    return true;
}

} // namespace hopvane

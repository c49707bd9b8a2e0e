// The scripted answers of the message box's test seam.
#include "MessageBoxAnswers_p.h"
#include "ShowMessageBox.h"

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
    *answer = 0;
    if (!s.answers.empty()) {
        *answer = s.answers.front();
        s.answers.pop_front();
    }
    return true;
}

} // namespace hopvane

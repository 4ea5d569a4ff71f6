// The headless screen's record of balloons, kept as UTF-8 so that the
// record holds no engine value past the engine's shutdown.

#include "QVHeadlessBalloons.h"

#include "QVMemory.h"
#include "QVStringEncoding.h"

#include <utility>
#include <vector>

namespace {

struct Balloon {
    std::string title;
    std::string text;
};
std::vector<Balloon> s_balloons;

bool Utf8(QVStringRef string, std::string& r_text)
{
    r_text.clear();
    if (string == nullptr) return true;
    char* bytes = nullptr;
    uint32_t count = 0;
    if (!QVStringConvertToUTF8(string, &bytes, &count)) return false;
    r_text.assign(bytes, count);
    QVMemoryDeallocate(bytes);
    return true;
}

} // namespace

bool QVHeadlessBalloonRecord(QVStringRef title, QVStringRef text)
{
    Balloon balloon;
    if (!Utf8(title, balloon.title) || !Utf8(text, balloon.text)) return false;
    s_balloons.push_back(std::move(balloon));
    return true;
}

uint32_t QVHeadlessBalloonCount()
{
    return uint32_t(s_balloons.size());
}

bool QVHeadlessBalloonAt(uint32_t index, std::string& r_title, std::string& r_text)
{
    if (index >= s_balloons.size()) return false;
    r_title = s_balloons[index].title;
    r_text = s_balloons[index].text;
    return true;
}

void QVHeadlessBalloonsClear()
{
    s_balloons.clear();
}

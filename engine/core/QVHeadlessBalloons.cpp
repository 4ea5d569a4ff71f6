// The headless screen's record of balloons.

#include "QVHeadlessBalloons.h"

#include "QVAutoValue.h"

#include "QVString.h"
#include "QVValue.h"

#include <utility>
#include <vector>

namespace {

struct Balloon {
    QVAutoString title;
    QVAutoString text;
};
std::vector<Balloon> s_balloons;

QVAutoString Kept(QVStringRef string)
{
    return QVAutoString::Retained(string != nullptr ? string : kQVEmptyString);
}

} // namespace

bool QVHeadlessBalloonRecord(QVStringRef title, QVStringRef text)
{
    s_balloons.push_back({ Kept(title), Kept(text) });
    return true;
}

uint32_t QVHeadlessBalloonCount()
{
    return uint32_t(s_balloons.size());
}

bool QVHeadlessBalloonAt(uint32_t index, QVStringRef& r_title, QVStringRef& r_text)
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

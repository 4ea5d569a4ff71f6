// Feeds arbitrary text to the "visual effect" statement twice: as the
// statement's own words, and as the text of a quoted effect name that each
// run reads again for modifiers. A statement that parses and runs queues at
// most one effect, with a speed from very slow to very fast and a direction
// of none or one of the eleven; nothing may crash, read past the text or
// leak.
//
// Input: the text, as native bytes.

#include "FuzzEngineSetup.h"
#include "QVVisualStatement.h"

#include "QVVisualEffect.h"

#include "QVExecContext.h"
#include "QVScriptErrorList.h"
#include "QVScriptPoint.h"

#include "QVString.h"
#include "QVValue.h"

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <string>

namespace {

void Check(bool condition)
{
    if (!condition) abort();
}

void ParseAndRun(const std::string& text)
{
    QVStringRef source = nullptr;
    if (!QVStringCreateWithNativeChars(
            reinterpret_cast<const QVNativeChar*>(text.data()), uint32_t(text.size()), &source))
        abort();
    {
        QVScriptPoint point(source);
        QVVisualStatement statement;
        if (statement.Parse(point) == kQVParseNormal) {
            QVExecContext context;
            uint32_t before = QVVisualEffectQueueCount();
            statement.Exec(context);
            uint32_t after = QVVisualEffectQueueCount();
            Check(after == before || after == before + 1);
            for (const QVVisualEffect* effect = QVVisualEffectQueueHead(); effect != nullptr;
                 effect = effect->next) {
                Check(effect->speed >= 30 && effect->speed <= 34);
                Check(
                    effect->direction == 0 || (effect->direction >= 3 && effect->direction <= 13));
            }
        }
    }
    QVValueRelease(source);
    QVVisualEffectQueueClear();
    QVParseErrors().Clear();
    QVExecutionErrors().Clear();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return QVFuzzEngineStart() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    std::string text(reinterpret_cast<const char*>(input), size);
    ParseAndRun(text);
    // The same words inside a quoted name, read at each run.
    std::string quoted = text;
    for (char& character : quoted)
        if (character == '"' || character == '\n' || character == '\r') character = ' ';
    ParseAndRun("effect \"" + quoted + "\"");
    return 0;
}

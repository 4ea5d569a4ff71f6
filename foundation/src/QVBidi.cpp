// Resolved embedding levels of one paragraph by the Unicode Bidirectional
// Algorithm (explicit rules X1-X9, weak W1-W7, neutral N1-N2, implicit I1-I2),
// and the first-strong-character test of P2 and P3. Fields cut paragraphs into
// runs by these levels; the window layer asks for the first strong character.

#include "QVBidi.h"

#include "QVMemory.h"
#include "QVString.h"
#include "QVUnicode.h"

#include <array>

namespace {

// Bidi_Class values in the Unicode layer's (ICU's) numbering.
enum BidiClass : uint8_t {
    L = 0,
    R = 1,
    EN = 2,
    ES = 3,
    ET = 4,
    AN = 5,
    CS = 6,
    B = 7,
    S = 8,
    WS = 9,
    ON = 10,
    LRE = 11,
    LRO = 12,
    AL = 13,
    RLE = 14,
    RLO = 15,
    PDF = 16,
    NSM = 17,
    BN = 18,
    FSI = 19,
    LRI = 20,
    RLI = 21,
    PDI = 22,
};

// The directional status stack never grows beyond this many entries pushed
// above the initial one; the limit is on depth, not on the level reached.
constexpr uint32_t kMaxPushed = 125;

enum Override : uint8_t {
    kOverrideNeutral = 0,
    kOverrideLeftToRight = 1,
    kOverrideRightToLeft = 2,
};

struct StatusEntry {
    uint8_t level;
    uint8_t override_status;
    uint8_t isolate;
};

struct LevelRun {
    uint32_t start;
    uint32_t length;
    uint8_t sos;
    uint8_t eos;
};

bool IsIsolateInitiator(uint8_t type)
{
    return type == FSI || type == LRI || type == RLI;
}

bool IsNeutralOrIsolate(uint8_t type)
{
    return type == B || type == S || type == WS || type == ON || IsIsolateInitiator(type)
        || type == PDI;
}

uint8_t DirectionOfLevel(uint32_t level)
{
    return (level & 1) != 0 ? R : L;
}

uint8_t LeastGreaterOdd(uint8_t level)
{
    return uint8_t((level + 1) | 1);
}

uint8_t LeastGreaterEven(uint8_t level)
{
    return uint8_t((level + 2) & ~1u);
}

// P2 and P3 over units [start, end): the first strong class outside isolates.
bool FirstStrongIsRightToLeft(const QVChar* units, uint32_t start, uint32_t end)
{
    uint32_t depth = 0;
    uint32_t index = start;
    while (index < end) {
        QVCodepoint codepoint = units[index++];
        if (codepoint >= 0xD800 && codepoint <= 0xDBFF && index < end && units[index] >= 0xDC00
            && units[index] <= 0xDFFF)
            codepoint = 0x10000 + ((codepoint - 0xD800) << 10) + (units[index++] - 0xDC00);
        int32_t type = QVUnicodeGetIntegerProperty(codepoint, kQVUnicodePropertyBidiClass);
        if (IsIsolateInitiator(uint8_t(type))) {
            depth += 1;
        } else if (type == PDI) {
            if (depth > 0) depth -= 1;
        } else if (depth == 0) {
            if (type == L) return false;
            if (type == R || type == AL) return true;
        }
    }
    return false;
}

// The end of the isolate that the initiator at index opens: the index of its
// matching PDI, or the end of the text.
uint32_t MatchingIsolateEnd(const uint8_t* classes, uint32_t index, uint32_t count)
{
    uint32_t depth = 1;
    for (uint32_t i = index + 1; i < count; ++i) {
        if (IsIsolateInitiator(classes[i])) {
            depth += 1;
        } else if (classes[i] == PDI && --depth == 0) {
            return i;
        }
    }
    return count;
}

// X1-X9: explicit levels. Embedding and override controls stay in place as BN.
void ResolveExplicit(
    const QVChar* units, uint8_t* classes, uint8_t* levels, uint32_t count, uint8_t paragraph_level)
{
    std::array<StatusEntry, 256> stack;
    uint32_t depth = 1;
    stack[0] = { paragraph_level, kOverrideNeutral, 0 };
    uint32_t overflow_isolates = 0;
    uint32_t overflow_embeddings = 0;
    uint32_t valid_isolates = 0;

    for (uint32_t i = 0; i < count; ++i) {
        const StatusEntry& top = stack[depth - 1];
        uint8_t type = classes[i];
        switch (type) {
        case RLE:
        case LRE:
        case RLO:
        case LRO: {
            bool odd = type == RLE || type == RLO;
            uint8_t level = odd ? LeastGreaterOdd(top.level) : LeastGreaterEven(top.level);
            if (depth - 1 < kMaxPushed && overflow_isolates == 0 && overflow_embeddings == 0) {
                uint8_t override_status = type == RLO ? kOverrideRightToLeft
                    : type == LRO                     ? kOverrideLeftToRight
                                                      : kOverrideNeutral;
                stack[depth++] = { level, override_status, 0 };
            } else if (overflow_isolates == 0) {
                overflow_embeddings += 1;
            }
            classes[i] = BN;
            levels[i] = stack[depth - 1].level;
            break;
        }
        case RLI:
        case LRI:
        case FSI: {
            levels[i] = top.level;
            bool odd = type == RLI
                || (type == FSI
                    && FirstStrongIsRightToLeft(
                        units, i + 1, MatchingIsolateEnd(classes, i, count)));
            if (depth - 1 < kMaxPushed && overflow_isolates == 0 && overflow_embeddings == 0) {
                uint8_t level = odd ? LeastGreaterOdd(top.level) : LeastGreaterEven(top.level);
                stack[depth++] = { level, kOverrideNeutral, 1 };
                valid_isolates += 1;
            } else {
                overflow_isolates += 1;
            }
            break;
        }
        case PDI:
            if (overflow_isolates > 0) {
                overflow_isolates -= 1;
            } else if (valid_isolates > 0) {
                overflow_embeddings = 0;
                while (stack[depth - 1].isolate == 0)
                    depth -= 1;
                depth -= 1;
                valid_isolates -= 1;
            }
            levels[i] = stack[depth - 1].level;
            break;
        case PDF:
            if (overflow_isolates > 0) {
                // An overflowing isolate swallows the PDF.
            } else if (overflow_embeddings > 0) {
                overflow_embeddings -= 1;
            } else if (top.isolate == 0 && depth > 1) {
                depth -= 1;
            }
            classes[i] = BN;
            levels[i] = stack[depth - 1].level;
            break;
        case BN:
            levels[i] = top.level;
            break;
        case B:
            levels[i] = 0;
            break;
        default:
            levels[i] = top.level;
            if (top.override_status == kOverrideLeftToRight)
                classes[i] = L;
            else if (top.override_status == kOverrideRightToLeft)
                classes[i] = R;
            break;
        }
    }
}

// A growable array of level runs.
class RunList {
public:
    RunList() = default;
    RunList(const RunList&) = delete;
    RunList& operator=(const RunList&) = delete;
    ~RunList() { QVMemoryDeleteArray(m_runs); }

    bool Append(const LevelRun& run)
    {
        if (m_count == m_capacity) {
            size_t capacity = m_capacity == 0 ? 16 : m_capacity * 2;
            void* block = m_runs;
            size_t resized = m_capacity;
            if (!QVMemoryResizeArray(capacity, sizeof(LevelRun), &block, &resized)) return false;
            m_runs = static_cast<LevelRun*>(block);
            m_capacity = resized;
        }
        m_runs[m_count++] = run;
        return true;
    }

    LevelRun* begin() { return m_runs; }
    LevelRun* end() { return m_runs + m_count; }

private:
    LevelRun* m_runs = nullptr;
    size_t m_count = 0;
    size_t m_capacity = 0;
};

// Splits the levels into maximal runs and gives each its sos and eos: the
// direction of the higher of its level and that of the nearest non-BN
// character outside it (the paragraph level at the ends of the text).
bool CollectRuns(const uint8_t* classes, const uint8_t* levels, uint32_t count,
    uint8_t paragraph_level, RunList& runs)
{
    uint8_t before = paragraph_level;
    uint32_t start = 0;
    while (start < count) {
        uint32_t end = start + 1;
        uint8_t last_non_bn = classes[start] != BN ? levels[start] : before;
        while (end < count && levels[end] == levels[start]) {
            if (classes[end] != BN) last_non_bn = levels[end];
            end += 1;
        }
        uint8_t level = levels[start];
        if (!runs.Append(
                { start, end - start, DirectionOfLevel(level > before ? level : before), 0 }))
            return false;
        before = last_non_bn;
        start = end;
    }
    // The eos of each run from the first non-BN character after it.
    uint8_t after = paragraph_level;
    for (LevelRun* run = runs.end(); run != runs.begin();) {
        --run;
        uint8_t level = levels[run->start];
        run->eos = DirectionOfLevel(level > after ? level : after);
        for (uint32_t i = run->start + run->length; i > run->start; --i) {
            if (classes[i - 1] != BN) {
                after = levels[i - 1];
                break;
            }
        }
    }
    return true;
}

// The non-BN positions of one run, walked forwards.
struct RunCursor {
    const uint8_t* classes;
    uint32_t start;
    uint32_t end;

    // The first non-BN index at or after i, or end.
    uint32_t Next(uint32_t i) const
    {
        while (i < end && classes[i] == BN)
            i += 1;
        return i;
    }
};

// W1-W7 on one run.
void ResolveWeak(uint8_t* classes, const LevelRun& run)
{
    RunCursor cursor { classes, run.start, run.start + run.length };
    const uint32_t end = cursor.end;

    // W1: NSM takes the previous class; after an isolate initiator or PDI, ON.
    uint8_t previous = run.sos;
    for (uint32_t i = cursor.Next(run.start); i < end; i = cursor.Next(i + 1)) {
        if (classes[i] == NSM)
            classes[i] = (IsIsolateInitiator(previous) || previous == PDI) ? uint8_t(ON) : previous;
        previous = classes[i];
    }
    // W2 and W3: EN after AL is AN; AL becomes R.
    uint8_t strong = run.sos;
    for (uint32_t i = cursor.Next(run.start); i < end; i = cursor.Next(i + 1)) {
        uint8_t type = classes[i];
        if (type == L || type == R || type == AL) strong = type;
        if (type == EN && strong == AL) classes[i] = AN;
        if (type == AL) classes[i] = R;
    }
    // W4: a single separator between two numbers of the same kind joins them.
    previous = run.sos;
    for (uint32_t i = cursor.Next(run.start); i < end;) {
        uint32_t next_index = cursor.Next(i + 1);
        uint8_t next = next_index < end ? classes[next_index] : run.eos;
        uint8_t type = classes[i];
        if (type == ES && previous == EN && next == EN)
            classes[i] = EN;
        else if (type == CS && previous == EN && next == EN)
            classes[i] = EN;
        else if (type == CS && previous == AN && next == AN)
            classes[i] = AN;
        previous = classes[i];
        i = next_index;
    }
    // W5: a sequence of ET immediately followed by EN becomes EN.
    for (uint32_t i = cursor.Next(run.start); i < end;) {
        if (classes[i] != ET) {
            i = cursor.Next(i + 1);
            continue;
        }
        uint32_t sequence_end = i;
        while (sequence_end < end && classes[sequence_end] == ET)
            sequence_end = cursor.Next(sequence_end + 1);
        if (sequence_end < end && classes[sequence_end] == EN) {
            for (uint32_t j = i; j < sequence_end; j = cursor.Next(j + 1))
                classes[j] = EN;
        }
        i = sequence_end;
    }
    // W6 and W7: leftover separators and terminators are neutral; EN after L
    // is L.
    strong = run.sos;
    for (uint32_t i = cursor.Next(run.start); i < end; i = cursor.Next(i + 1)) {
        uint8_t type = classes[i];
        if (type == ES || type == ET || type == CS)
            classes[i] = ON;
        else if (type == L || type == R)
            strong = type;
        else if (type == EN && strong == L)
            classes[i] = L;
    }
}

// The direction a resolved class gives its neutral neighbours: numbers count
// as R; anything else is not strong.
bool StrongDirection(uint8_t type, uint8_t* r_direction)
{
    if (type == L) {
        *r_direction = L;
        return true;
    }
    if (type == R || type == EN || type == AN) {
        *r_direction = R;
        return true;
    }
    return false;
}

// N1 and N2 on one run.
void ResolveNeutral(uint8_t* classes, const LevelRun& run, uint8_t run_level)
{
    RunCursor cursor { classes, run.start, run.start + run.length };
    const uint32_t end = cursor.end;
    uint8_t embedding = DirectionOfLevel(run_level);
    uint8_t before = run.sos;
    for (uint32_t i = cursor.Next(run.start); i < end;) {
        if (!IsNeutralOrIsolate(classes[i])) {
            StrongDirection(classes[i], &before);
            i = cursor.Next(i + 1);
            continue;
        }
        uint32_t sequence_end = i;
        while (sequence_end < end && IsNeutralOrIsolate(classes[sequence_end]))
            sequence_end = cursor.Next(sequence_end + 1);
        uint8_t after = run.eos;
        if (sequence_end < end) StrongDirection(classes[sequence_end], &after);
        uint8_t direction = before == after ? before : embedding;
        for (uint32_t j = i; j < sequence_end; j = cursor.Next(j + 1))
            classes[j] = direction;
        i = sequence_end;
    }
}

// I1 and I2 on one run; BN keeps its explicit level.
void ResolveImplicit(const uint8_t* classes, uint8_t* levels, const LevelRun& run)
{
    for (uint32_t i = run.start; i < run.start + run.length; ++i) {
        uint8_t type = classes[i];
        if (type == BN) continue;
        if ((levels[i] & 1) == 0) {
            if (type == R)
                levels[i] += 1;
            else if (type == AN || type == EN)
                levels[i] += 2;
        } else if (type == L || type == EN || type == AN) {
            levels[i] += 1;
        }
    }
}

} // namespace

bool QVBidiFirstStrongIsRightToLeft(QVStringRef string, uint32_t start)
{
    // No character of the native code page is right to left.
    if (QVStringIsNative(string)) return false;
    uint32_t length = QVStringGetLength(string);
    if (start >= length) return false;
    const QVChar* units = QVStringGetCharPtr(string);
    if (units == nullptr) return false;
    return FirstStrongIsRightToLeft(units, start, length);
}

bool QVBidiComputeLevels(
    QVStringRef string, int32_t paragraph_level, uint8_t** r_levels, uint32_t* r_count)
{
    uint32_t count = QVStringGetLength(string);
    if (count == 0) {
        *r_levels = nullptr;
        *r_count = 0;
        return true;
    }
    const QVChar* units = QVStringGetCharPtr(string);
    if (units == nullptr) return false;
    uint8_t base_level;
    if (paragraph_level < 0)
        base_level = FirstStrongIsRightToLeft(units, 0, count) ? 1 : 0;
    else
        base_level = paragraph_level == 0 ? 0 : 1;

    void* class_block;
    if (!QVMemoryNewArray(count, sizeof(uint8_t), &class_block)) return false;
    uint8_t* classes = static_cast<uint8_t*>(class_block);
    void* level_block;
    if (!QVMemoryNewArray(count, sizeof(uint8_t), &level_block)) {
        QVMemoryDeleteArray(classes);
        return false;
    }
    uint8_t* levels = static_cast<uint8_t*>(level_block);

    bool ok = QVUnicodeGetPropertyForChars(
        units, count, kQVUnicodePropertyBidiClass, kQVUnicodePropertyElementUInt8, classes);
    RunList runs;
    if (ok) {
        ResolveExplicit(units, classes, levels, count, base_level);
        ok = CollectRuns(classes, levels, count, base_level, runs);
    }
    if (ok) {
        for (const LevelRun& run : runs) {
            uint8_t run_level = levels[run.start];
            ResolveWeak(classes, run);
            ResolveNeutral(classes, run, run_level);
            ResolveImplicit(classes, levels, run);
        }
    }
    QVMemoryDeleteArray(classes);
    if (!ok) {
        QVMemoryDeleteArray(levels);
        return false;
    }
    *r_levels = levels;
    *r_count = count;
    return true;
}

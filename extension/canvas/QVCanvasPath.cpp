// Path values of the canvas: shapes, point lists and path-data instruction
// strings made into immutable graphics paths, their changes and reading,
// and the instructions' parser and text form.

#include "QVCanvasInternal.h"
#include "QVCanvasTypes.h"

#include "QVError.h"
#include "QVMemory.h"
#include "QVNumber.h"
#include "QVProperList.h"
#include "QVString.h"
#include "QVValue.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// Wraps a graphics-layer path, held by pointer in a custom value's payload, and gives it makers,
// readers and changers. Makers draw into a fresh mutable path that FinishPath turns into a value;
// changers draw into a mutable copy through ChangePath and swap in a new value. Instruction text
// runs through a parser that reports commands to a callback, with BuildCommand as the one that
// draws, and WriteElement produces text again from a path's elements. Drawing calls are not tested
// one by one: the path's validity is tested afterwards. A failed make ends in an error, while a
// drawing failure in a change keeps the old value and still returns true.
QVGPath*& PathOf(QVValueRef value)
{
    return *static_cast<QVGPath**>(QVCustomValueGetPayload(value));
}

// Releases the graphics path that QVCanvasPathCreateWithQVGPath stored. The payload is the pointer
// itself, not the path, hence the double indirection in PathOf.
void DestroyPath(QVValueRef value)
{
    QVGPathRelease(PathOf(value));
}

bool PathsEqual(QVValueRef value, QVValueRef other)
{
    return QVGPathIsEqualTo(PathOf(value), PathOf(other));
}

bool HashElement(void* context, QVGPathCommand command, const QVGPoint* points, uint32_t count)
{
    uint32_t& hash = *static_cast<uint32_t*>(context);
    // Exclusive or does not depend on order, so paths with the same elements in another sequence
    // share a hash, and PathsEqual has to separate them.
    hash ^= QVHashInteger(int32_t(command));
    for (uint32_t index = 0; index < count; index++) {
        hash ^= QVHashDouble(points[index].x);
        hash ^= QVHashDouble(points[index].y);
    }
    return true;
}

uint32_t HashPath(QVValueRef value)
{
    uint32_t hash = 0;
    QVGPathIterate(PathOf(value), HashElement, &hash);
    return hash;
}

bool DescribeNothing(QVValueRef, QVStringRef*)
{
    return false;
}

// A mutable copy of the value's graphics path, or null.
QVGPath* MutableCopyOf(QVCanvasPathRef path)
{
    QVGPath* copy = nullptr;
    QVGPathMutableCopy(QVCanvasPathGetQVGPath(path), copy);
    // A copy that exists but is not valid is released here, so callers have a single failure to
    // test for: null.
    if (copy != nullptr && !QVGPathIsValid(copy)) {
        QVGPathRelease(copy);
        return nullptr;
    }
    return copy;
}

// False, with the out-of-memory error pending unless an error is already.
bool FailWithError()
{
    return QVErrorIsPending() ? false : QVErrorThrowOutOfMemory();
}

// Makes the built graphics path into the out value and releases it; a path
// the layer could not build fails with the out-of-memory error, the one
// failure its calls have.
bool FinishPath(QVGPath* path, QVCanvasPathRef* r_path)
{
    if (path == nullptr) return QVErrorThrowOutOfMemory();
    // Validity is tested first, so a broken path is not wrapped. In that case FailWithError
    // supplies an error if none is pending; when creating the value failed, the error already
    // thrown stays.
    bool made = QVGPathIsValid(path) && QVCanvasPathCreateWithQVGPath(path, r_path);
    // Released on success too, because QVCanvasPathCreateWithQVGPath stores a copy of its own.
    QVGPathRelease(path);
    return made || FailWithError();
}

template<typename Build> bool MakePath(QVCanvasPathRef* r_path, Build build)
{
    QVGPath* path = nullptr;
    if (!QVGPathCreateMutable(path)) return QVErrorThrowOutOfMemory();
    // The build step returns nothing; a drawing failure inside it is noticed in FinishPath through
    // QVGPathIsValid.
    build(path);
    return FinishPath(path, r_path);
}

// Changes a copy of the caller's path; a graphics path that fails leaves
// the caller's value as it was, with no error.
template<typename Change> bool ChangePath(QVCanvasPathRef* x_path, Change change)
{
    QVGPath* path = MutableCopyOf(*x_path);
    // True means here that there is no error to raise, not that the path has changed.
    if (path == nullptr) return true;
    change(path);
    QVCanvasPathRef replacement = nullptr;
    // The new value is swapped in just when drawing and wrapping have both worked; otherwise
    // x_path still refers to the old value.
    if (QVGPathIsValid(path) && QVCanvasPathCreateWithQVGPath(path, &replacement))
        QVCanvasValueReplace(x_path, replacement);
    QVGPathRelease(path);
    // Clears what a failed creation may have thrown, so that returning true does not leave an
    // error pending. Callers therefore have to check their arguments, and fail on them, before
    // they come here.
    QVErrorReset();
    return true;
}

// The two floats become width and height in that order. A list that does not convert gives the
// radii format error and leaves r_radii as it was.
bool ReadRadii(QVProperListRef list, QVGSize& r_radii)
{
    float radii[2];
    if (!QVCanvasProperListToFloats(list, 2, radii))
        return QVCanvasThrowError(kQVCanvasRadiiListFormatErrorTypeInfo);
    r_radii = { radii[0], radii[1] };
    return true;
}

enum class ArcShape { Arc, Sector, Segment };

// One body for the three arc shapes, which differ just in the graphics call they make; circular
// arcs come here with two equal radii.
bool MakeArc(ArcShape shape, QVCanvasPointRef centre, QVGSize radii, float start, float end,
    QVCanvasPathRef* r_path)
{
    QVGPoint point = QVCanvasPointGetQVGPoint(centre);
    return MakePath(r_path, [&](QVGPath* path) {
        switch (shape) {
        case ArcShape::Arc: QVGPathAddArc(path, point, radii, 0, start, end); break;
        case ArcShape::Sector: QVGPathAddSector(path, point, radii, 0, start, end); break;
        case ArcShape::Segment: QVGPathAddSegment(path, point, radii, 0, start, end); break;
        }
    });
}

// Reads the radii and goes on to MakeArc; a bad list stops before a path is made.
bool MakeArcWithList(ArcShape shape, QVCanvasPointRef centre, QVProperListRef list, float start,
    float end, QVCanvasPathRef* r_path)
{
    QVGSize radii {};
    return ReadRadii(list, radii) && MakeArc(shape, centre, radii, start, end, r_path);
}

// ---- the instruction parser -------------------------------------------------

enum : uint32_t {
    // Codes come in pairs, the even one absolute and the next odd one relative, and they index
    // kNumberCounts. BuildCommand relies on the pairing: it reads bit 0 as relative and masks it
    // off to pick the case, so a new command with two forms has to start on an even number.
    kCommandMove = 0,
    kCommandMoveRelative = 1,
    kCommandLine = 2,
    kCommandLineRelative = 3,
    kCommandHorizontal = 4,
    kCommandVertical = 6,
    kCommandCubic = 8,
    kCommandSmoothCubic = 10,
    kCommandQuadratic = 12,
    kCommandSmoothQuadratic = 14,
    kCommandArc = 16,
    kCommandClose = 18,
    // Takes the odd place after close, which has no relative form. It marks the lack of a command
    // and must not be used as an index, since kNumberCounts ends at 18.
    kCommandNone = 19,
};

// The letters in code order; "Z" and "z" share the close code.
constexpr char kLetters[] = "MmLlHhVvCcSsQqTtAaZz";
// How many numbers follow the command of that code: 2 for a move, 6 for a cubic, 7 for an arc, 0
// for close. The largest count sets the size of the number buffer in
// QVCanvasPathParseInstructions, so the two have to grow together.
constexpr uint32_t kNumberCounts[] = { 2, 2, 2, 2, 1, 1, 1, 1, 6, 6, 4, 4, 4, 4, 2, 2, 7, 7, 0 };

uint32_t CodeOfLetter(char letter)
{
    // The bound of 20 leaves out the string's terminating null, so a null character in the text is
    // not taken for a letter. The letter c is found at 9, the relative cubic; z is found at 19 and
    // becomes 18.
    for (uint32_t index = 0; index < 20; index++)
        if (kLetters[index] == letter) return index < 18 ? index : kCommandClose;
    return kCommandNone;
}

// The blanks skipped around commands and commas. Vertical tab and form feed are not among them;
// those pass just in front of a number, through IsNumberSpace.
bool IsPathSpace(char c)
{
    return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

// The conversion's own leading blanks, as the C library reads them.
bool IsNumberSpace(char c)
{
    return IsPathSpace(c) || c == '\v' || c == '\f';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A cursor over borrowed characters with no terminating null, so a bounds test has to come before
// a character is read; Peek itself makes none.
struct Scanner {
    const char* chars;
    size_t length;
    size_t offset;

    bool AtEnd() const { return offset >= length; }
    char Peek() const { return chars[offset]; }
    void SkipSpace()
    {
        while (!AtEnd() && IsPathSpace(Peek()))
            offset++;
    }

    // A decimal number: blanks, a sign, digits with at most one point (at
    // least one digit), an exponent when digits follow its letter. Read in
    // the C locale whatever the process's; infinities, not-a-numbers and
    // hexadecimal forms are not numbers here, nor is a value a float cannot
    // hold, so no point of a path is ever non-finite.
    bool ReadNumber(float& r_number)
    {
        // Works on a local position and moves offset just on success, so after a failure offset
        // still marks where the number was expected and can go into the error.
        size_t at = offset;
        while (at < length && IsNumberSpace(chars[at]))
            at++;
        size_t start = at;
        if (at < length && (chars[at] == '+' || chars[at] == '-')) at++;
        size_t digits = 0;
        while (at < length && IsDigit(chars[at])) {
            at++;
            digits++;
        }
        // One point at most: in 1.5.5 the second point ends the number, giving 1.5, and the next
        // read begins at .5.
        if (at < length && chars[at] == '.') {
            at++;
            while (at < length && IsDigit(chars[at])) {
                at++;
                digits++;
            }
        }
        // Turns down a bare sign or point. It also keeps the later look at chars[start] in bounds,
        // since a digit found means that start lies inside the text.
        if (digits == 0) return false;
        if (at < length && (chars[at] == 'e' || chars[at] == 'E')) {
            size_t exponent = at + 1;
            if (exponent < length && (chars[exponent] == '+' || chars[exponent] == '-')) exponent++;
            // Without a digit the letter does not belong to the number: 2e3 is read whole as 2000,
            // while 2ex is read as 2 with the position left on the e.
            if (exponent < length && IsDigit(chars[exponent])) {
                while (exponent < length && IsDigit(chars[exponent]))
                    exponent++;
                at = exponent;
            }
        }
        // from_chars takes no plus sign.
        const char* first = chars + start + (chars[start] == '+' ? 1 : 0);
        double value = 0;
        std::from_chars_result result = std::from_chars(first, chars + at, value);
        // The conversion has to end exactly where the scan did. 1e999 is refused here through the
        // error code, being too large for a double.
        if (result.ec != std::errc() || result.ptr != chars + at) return false;
        // 1e39 fits a double but lies above the largest float, about 3.4e38, and is refused before
        // the narrowing below.
        if (!(std::fabs(value) <= double(std::numeric_limits<float>::max()))) return false;
        r_number = float(value);
        offset = at;
        return true;
    }

    // After a number: blanks, at most one comma, blanks.
    void SkipSeparator()
    {
        SkipSpace();
        // A single comma is taken, so in 1,,2 the second one stays and makes the next ReadNumber
        // fail.
        if (!AtEnd() && Peek() == ',') offset++;
        SkipSpace();
    }
};

// Reports the position counting from 1, so offset 0 becomes 1. It returns false whether or not the
// error's parts could be made, which lets the parser throw and leave in one statement.
bool ThrowParseError(const char* reason, size_t offset)
{
    QVStringRef reason_string = nullptr;
    QVNumberRef position = nullptr;
    bool made = QVStringCreateWithCString(reason, &reason_string)
        && QVNumberCreateWithUnsignedInteger(uint32_t(offset + 1), &position);
    // If the reason or the position could not be made, the parse error is not thrown, and an error
    // raised by the failed creation stands in its place.
    if (made)
        QVErrorCreateAndThrow(kQVCanvasSVGPathParseErrorTypeInfo, "position", position, "reason",
            reason_string, nullptr);
    QVValueRelease(reason_string);
    QVValueRelease(position);
    return false;
}

// ---- the builder -------------------------------------------------------------

struct Builder {
    // Not released by the builder's own code; QVCanvasPathMakeWithInstructionsAsString does that,
    // in its failure branch or through FinishPath.
    QVGPath* path;
    // Where the latest move went; a close returns here.
    QVGPoint start;
    QVGPoint current;
    // The final control point of the last curve, of use just when last names a curve of the
    // matching kind.
    QVGPoint control;
    // The code of the command before, relative bit included; the smooth curves test it.
    uint32_t last;
};

// Mirrors one point through another: control (1,2) about (3,3) gives (2 * 3 - 1, 2 * 3 - 2) =
// (5,4).
QVGPoint Reflect(const QVGPoint& control, const QVGPoint& about)
{
    return { 2 * about.x - control.x, 2 * about.y - control.y };
}

bool BuildCommand(void* context, uint32_t command, const float* n, uint32_t)
{
    Builder& b = *static_cast<Builder*>(context);
    bool relative = command != kCommandClose && (command & 1) != 0;
    // Taken before the switch moves current, so the control points and the end of a relative curve
    // are measured from the same starting point.
    float ox = relative ? b.current.x : 0;
    float oy = relative ? b.current.y : 0;
    // Dropping bit 0 joins the two forms of a command: 9, the relative cubic, becomes 8, and the
    // difference is already in ox and oy.
    switch (command & ~1u) {
    case kCommandMove:
        b.current = { n[0] + ox, n[1] + oy };
        b.start = b.current;
        QVGPathMoveTo(b.path, b.current);
        break;
    case kCommandLine:
        b.current = { n[0] + ox, n[1] + oy };
        QVGPathLineTo(b.path, b.current);
        break;
    case kCommandHorizontal:
        // Just x moves; y stays at the current point's in both the absolute and the relative form.
        b.current.x = n[0] + ox;
        QVGPathLineTo(b.path, b.current);
        break;
    case kCommandVertical:
        b.current.y = n[0] + oy;
        QVGPathLineTo(b.path, b.current);
        break;
    case kCommandCubic: {
        QVGPoint first = { n[0] + ox, n[1] + oy };
        b.control = { n[2] + ox, n[3] + oy };
        b.current = { n[4] + ox, n[5] + oy };
        QVGPathCubicTo(b.path, first, b.control, b.current);
        break;
    }
    case kCommandSmoothCubic: {
        // True for codes 8 to 11, the cubic and the smooth cubic in both forms. After another
        // command there is no control point to mirror, and the first control falls on the current
        // point.
        bool follows = b.last >= kCommandCubic && b.last <= kCommandSmoothCubic + 1;
        // Has to run before control and current are overwritten below, as it needs the old values
        // of both.
        QVGPoint first = follows ? Reflect(b.control, b.current) : b.current;
        b.control = { n[0] + ox, n[1] + oy };
        b.current = { n[2] + ox, n[3] + oy };
        QVGPathCubicTo(b.path, first, b.control, b.current);
        break;
    }
    case kCommandQuadratic:
        b.control = { n[0] + ox, n[1] + oy };
        b.current = { n[2] + ox, n[3] + oy };
        QVGPathQuadraticTo(b.path, b.control, b.current);
        break;
    case kCommandSmoothQuadratic: {
        // Codes 12 to 15, the quadratic family; a cubic before this command does not count.
        bool follows = b.last >= kCommandQuadratic && b.last <= kCommandSmoothQuadratic + 1;
        // The mirrored point is stored as the new control, so in a run of smooth quadratics each
        // one reflects the control of the one before.
        b.control = follows ? Reflect(b.control, b.current) : b.current;
        b.current = { n[0] + ox, n[1] + oy };
        QVGPathQuadraticTo(b.path, b.control, b.current);
        break;
    }
    case kCommandArc:
        b.current = { n[5] + ox, n[6] + oy };
        // The numbers are two radii, the rotation, two flags and the end point, in that order. The
        // flags arrive as floats and a nonzero one counts as set; the end point alone is shifted
        // in the relative form.
        QVGPathArcTo(b.path, { n[0], n[1] }, n[2], n[3] != 0, n[4] != 0, b.current);
        break;
    case kCommandClose:
        QVGPathCloseSubpath(b.path);
        // A relative command after a close is measured from the subpath's start: in M10 10 L20 10
        // z l5 0 the last line ends at (15,10), not (25,10).
        b.current = b.start;
        break;
    }
    // Set after the switch, because the smooth cases read the previous code.
    b.last = command;
    // False stops the parser once a drawing call has spoiled the path. Nothing is thrown here; the
    // caller adds an error with FailWithError.
    return QVGPathIsValid(b.path);
}

// ---- the text form -------------------------------------------------------------

struct Writer {
    QVStringRef text;
    // The command whose letter was written last. It starts at -1 so that the first element gets
    // its letter.
    int32_t last;
    bool ok;
};

bool WriteElement(void* context, QVGPathCommand command, const QVGPoint* points, uint32_t count)
{
    Writer& w = *static_cast<Writer*>(context);
    // The end marker has no text; leaving here also keeps it away from the letter table and from
    // last.
    if (command == kQVGPathCommandEnd) return true;
    bool lettered = int32_t(command) != w.last;
    if (lettered) {
        static const char kCommandLetters[] = { 0, 'M', 'L', 'C', 'Q', 'Z' };
        // The table is indexed by the graphics layer's command value, so its order has to follow
        // that enumeration.
        QVNativeChar letter = kCommandLetters[command];
        w.ok = w.ok && QVStringAppendNativeChars(w.text, &letter, 1);
        w.last = int32_t(command);
    }
    // A letter needs no blank after it, and a command equal to the one before goes without its
    // letter. A move to (1,2), a line to (3,-4) and a line to (5,6) give M1 2L3-4 5 6, apart from
    // the decimals that %f adds.
    for (uint32_t index = 0; index < count && w.ok; index++) {
        const QVGPoint& p = points[index];
        // Negative numbers are separated by their own minus sign.
        const char* x_format = (lettered && index == 0) || p.x < 0 ? "%f" : " %f";
        const char* y_format = p.y < 0 ? "%f" : " %f";
        w.ok = QVStringAppendFormat(w.text, x_format, double(p.x))
            && QVStringAppendFormat(w.text, y_format, double(p.y));
    }
    return w.ok;
}

} // namespace

const QVCustomValueCallbacks kQVCanvasPathCallbacks = { 0, DestroyPath, QVCanvasCopyShared,
    PathsEqual, HashPath, DescribeNothing, nullptr, nullptr };

// Stores a copy, so the caller still owns the path it passed in and has to release it.
bool QVCanvasPathCreateWithQVGPath(QVGPath* path, QVCanvasPathRef* r_path)
{
    QVGPath* copy = nullptr;
    QVGPathCopy(path, copy);
    if (copy == nullptr) return QVErrorThrowOutOfMemory();
    QVValueRef value = nullptr;
    if (!QVValueCreateCustom(QVCanvasPathTypeInfo(), sizeof(QVGPath*), &value)) {
        QVGPathRelease(copy);
        return false;
    }
    // From here the value owns the copy and DestroyPath releases it; in the failure branch above
    // there is no value yet, so the copy is released by hand.
    PathOf(value) = copy;
    return QVCanvasValueInter(value, r_path);
}

// Borrowed from the value, neither copied nor retained. Code that wants to draw has to take a copy
// through MutableCopyOf, since the value may have other holders.
QVGPath* QVCanvasPathGetQVGPath(QVCanvasPathRef path)
{
    return PathOf(path);
}

// Makes one call per command, with letters resolved to codes and implied commands filled in. An
// empty string makes no call and succeeds; a string of blanks fails, because the loop runs once
// and finds no move. When the callback returns false the parse ends with no error added here.
bool QVCanvasPathParseInstructions(
    QVStringRef instructions, QVCanvasPathInstructionCallback callback, void* context)
{
    // The characters are copied out so that the scanner can index them directly; the buffer is
    // then cut to the count the string call returned.
    std::vector<char> copy(QVStringGetLength(instructions));
    if (!copy.empty())
        copy.resize(QVStringGetNativeChars(instructions, 0, uint32_t(copy.size()), copy.data()));

    Scanner scanner { copy.data(), copy.size(), 0 };
    uint32_t previous = kCommandNone;
    bool first = true;
    while (!scanner.AtEnd()) {
        scanner.SkipSpace();
        uint32_t code = scanner.AtEnd() ? kCommandNone : CodeOfLetter(scanner.Peek());
        // Just a letter is consumed; a digit, sign or point stays in place for ReadNumber.
        if (code != kCommandNone) scanner.offset++;
        if (first) {
            // A relative move is accepted as well; BuildCommand measures it from (0,0), where the
            // builder's current point starts.
            if (code != kCommandMove && code != kCommandMoveRelative)
                return ThrowParseError("Path must begin with moveto command", scanner.offset);
            first = false;
        } else if (code == kCommandNone) {
            // A command without its letter repeats the one before; the
            // numbers after a move are lines.
            if (previous == kCommandClose)
                return ThrowParseError("Path command character expected", scanner.offset);
            // M0 0 10 10 20 0 is a move followed by two lines, and m gives relative lines.
            // previous holds a real code at this point, since the first command had to be a move.
            code = previous == kCommandMove ? kCommandLine
                : previous == kCommandMoveRelative ? kCommandLineRelative
                                                   : previous;
        }
        float numbers[7];
        for (uint32_t index = 0; index < kNumberCounts[code]; index++) {
            if (!scanner.ReadNumber(numbers[index]))
                return ThrowParseError("Expected number value", scanner.offset);
            scanner.SkipSeparator();
        }
        if (!callback(context, code, numbers, kNumberCounts[code])) return false;
        // Stores the resolved code, so after an implied line the next bare pair of numbers repeats
        // the line.
        previous = code;
        // Needed after a close, which reads no numbers and so skips no separators: blanks at the
        // end of the text would otherwise start another round and fail for want of a command.
        scanner.SkipSpace();
    }
    return true;
}

bool QVCanvasPathToInstructions(const QVGPath* path, QVStringRef* r_string)
{
    Writer writer { nullptr, -1, true };
    if (!QVStringCreateMutable(0, &writer.text)) return false;
    // An empty path is not iterated and gives an empty text.
    if (!QVGPathIsEmpty(path)) QVGPathIterate(path, WriteElement, &writer);
    // A failed append leaves a partial text behind, which is released and not returned.
    if (!writer.ok) {
        QVValueRelease(writer.text);
        return false;
    }
    return QVStringCopyAndRelease(writer.text, r_string);
}

// ---- making paths -------------------------------------------------------------

bool QVCanvasPathMakeEmpty(QVCanvasPathRef* r_path)
{
    *r_path = QVValueRetain(QVCanvasEmptyPath());
    return true;
}

bool QVCanvasPathMakeWithInstructionsAsString(QVStringRef instructions, QVCanvasPathRef* r_path)
{
    // last starts at 0, the move code, so the zeroed control point is not taken for that of a real
    // curve.
    Builder builder { nullptr, {}, {}, {}, 0 };
    if (!QVGPathCreateMutable(builder.path)) return QVErrorThrowOutOfMemory();
    // A parse error is already pending and survives FailWithError; a drawing failure in
    // BuildCommand has thrown nothing itself and gets the out-of-memory error there.
    if (!QVCanvasPathParseInstructions(instructions, BuildCommand, &builder)) {
        QVGPathRelease(builder.path);
        return FailWithError();
    }
    return FinishPath(builder.path, r_path);
}

bool QVCanvasPathMakeWithRectangle(QVCanvasRectangleRef rect, QVCanvasPathRef* r_path)
{
    QVGRectangle r = QVCanvasRectangleGetQVGRectangle(rect);
    return MakePath(r_path, [&](QVGPath* path) { QVGPathAddRectangle(path, r); });
}

bool QVCanvasPathMakeWithRoundedRectangleWithRadii(
    QVCanvasRectangleRef rect, float rx, float ry, QVCanvasPathRef* r_path)
{
    QVGRectangle r = QVCanvasRectangleGetQVGRectangle(rect);
    return MakePath(r_path, [&](QVGPath* path) { QVGPathAddRoundedRectangle(path, r, rx, ry); });
}

bool QVCanvasPathMakeWithRoundedRectangle(
    QVCanvasRectangleRef rect, float radius, QVCanvasPathRef* r_path)
{
    return QVCanvasPathMakeWithRoundedRectangleWithRadii(rect, radius, radius, r_path);
}

bool QVCanvasPathMakeWithRoundedRectangleWithRadiiAsList(
    QVCanvasRectangleRef rect, QVProperListRef radii, QVCanvasPathRef* r_path)
{
    QVGSize size {};
    return ReadRadii(radii, size)
        && QVCanvasPathMakeWithRoundedRectangleWithRadii(rect, size.width, size.height, r_path);
}

bool QVCanvasPathMakeWithEllipse(
    QVCanvasPointRef centre, float rx, float ry, QVCanvasPathRef* r_path)
{
    QVGPoint c = QVCanvasPointGetQVGPoint(centre);
    return MakePath(r_path, [&](QVGPath* path) { QVGPathAddEllipse(path, c, { rx, ry }, 0); });
}

bool QVCanvasPathMakeWithEllipseWithRadiiAsList(
    QVCanvasPointRef centre, QVProperListRef radii, QVCanvasPathRef* r_path)
{
    QVGSize size {};
    return ReadRadii(radii, size)
        && QVCanvasPathMakeWithEllipse(centre, size.width, size.height, r_path);
}

// A circle is drawn as an ellipse with two equal radii, so both share one graphics call.
bool QVCanvasPathMakeWithCircle(QVCanvasPointRef centre, float radius, QVCanvasPathRef* r_path)
{
    return QVCanvasPathMakeWithEllipse(centre, radius, radius, r_path);
}

bool QVCanvasPathMakeWithLine(QVCanvasPointRef from, QVCanvasPointRef to, QVCanvasPathRef* r_path)
{
    QVGPoint a = QVCanvasPointGetQVGPoint(from), b = QVCanvasPointGetQVGPoint(to);
    return MakePath(r_path, [&](QVGPath* path) { QVGPathAddLine(path, a, b); });
}

// Reads the whole list before a path is created, so a wrong element fails with no graphics path to
// release.
bool QVCanvasPathMakeWithPoints(bool closed, QVProperListRef points, QVCanvasPathRef* r_path)
{
    std::vector<QVGPoint> read;
    uint32_t count = QVProperListGetLength(points);
    read.reserve(count);
    for (uint32_t index = 0; index < count; index++) {
        QVValueRef element = QVProperListFetchElementAtIndex(points, index);
        // The type is tested before the point is read, and one element of another kind refuses the
        // whole list.
        if (QVValueGetTypeCode(element) != kQVValueTypeCodeCustom
            || QVValueGetTypeInfo(element) != QVCanvasPointTypeInfo())
            return QVCanvasThrowError(kQVCanvasPathPointListFormatErrorTypeInfo);
        read.push_back(QVCanvasPointGetQVGPoint(element));
    }
    return MakePath(r_path, [&](QVGPath* path) {
        if (closed)
            QVGPathAddPolygon(path, read.data(), count);
        else
            QVGPathAddPolyline(path, read.data(), count);
    });
}

bool QVCanvasPathMakeWithArcWithRadius(QVCanvasPointRef centre, float radius, float start_angle,
    float end_angle, QVCanvasPathRef* r_path)
{
    return MakeArc(ArcShape::Arc, centre, { radius, radius }, start_angle, end_angle, r_path);
}

bool QVCanvasPathMakeWithArcWithRadiiAsList(QVCanvasPointRef centre, QVProperListRef radii,
    float start_angle, float end_angle, QVCanvasPathRef* r_path)
{
    return MakeArcWithList(ArcShape::Arc, centre, radii, start_angle, end_angle, r_path);
}

bool QVCanvasPathMakeWithSectorWithRadius(QVCanvasPointRef centre, float radius,
    float start_angle, float end_angle, QVCanvasPathRef* r_path)
{
    return MakeArc(ArcShape::Sector, centre, { radius, radius }, start_angle, end_angle, r_path);
}

bool QVCanvasPathMakeWithSectorWithRadiiAsList(QVCanvasPointRef centre, QVProperListRef radii,
    float start_angle, float end_angle, QVCanvasPathRef* r_path)
{
    return MakeArcWithList(ArcShape::Sector, centre, radii, start_angle, end_angle, r_path);
}

bool QVCanvasPathMakeWithSegmentWithRadius(QVCanvasPointRef centre, float radius,
    float start_angle, float end_angle, QVCanvasPathRef* r_path)
{
    return MakeArc(ArcShape::Segment, centre, { radius, radius }, start_angle, end_angle, r_path);
}

bool QVCanvasPathMakeWithSegmentWithRadiiAsList(QVCanvasPointRef centre, QVProperListRef radii,
    float start_angle, float end_angle, QVCanvasPathRef* r_path)
{
    return MakeArcWithList(ArcShape::Segment, centre, radii, start_angle, end_angle, r_path);
}

// ---- reading paths ---------------------------------------------------------------

bool QVCanvasPathGetSubpaths(
    int32_t start, int32_t end, QVCanvasPathRef path, QVCanvasPathRef* r_subpaths)
{
    QVGPath* copy = nullptr;
    // Settled before the casts, since -1 as an unsigned number would be 4294967295. A negative
    // start, or an end before the start such as 3 and 2, gives an empty path and not an error.
    if (start < 0 || end < start) {
        if (!QVGPathCreateMutable(copy)) return QVErrorThrowOutOfMemory();
    } else if (!QVGPathCopySubpaths(QVCanvasPathGetQVGPath(path), uint32_t(start), uint32_t(end), copy)) {
        return false;
    }
    // Takes over the path from either branch: it is released there, and a null copy turns into the
    // out-of-memory error.
    return FinishPath(copy, r_subpaths);
}

// A range that starts and ends at the same index selects one subpath; a negative index gives an
// empty path.
bool QVCanvasPathGetSubpath(int32_t index, QVCanvasPathRef path, QVCanvasPathRef* r_subpath)
{
    return QVCanvasPathGetSubpaths(index, index, path, r_subpath);
}

bool QVCanvasPathGetBoundingBox(QVCanvasPathRef path, QVCanvasRectangleRef* r_bounds)
{
    QVGRectangle bounds { 0, 0, 0, 0 };
    const QVGPath* graphics = QVCanvasPathGetQVGPath(path);
    // The bounds are asked for just when there is something to measure; an empty path reports the
    // zero rectangle set above.
    if (!QVGPathIsEmpty(graphics)) QVGPathGetBounds(graphics, bounds);
    return QVCanvasRectangleCreateWithQVGRectangle(bounds, r_bounds);
}

bool QVCanvasPathGetInstructionsAsString(QVCanvasPathRef path, QVStringRef* r_string)
{
    return QVCanvasPathToInstructions(QVCanvasPathGetQVGPath(path), r_string);
}

// ---- changing paths ---------------------------------------------------------------

bool QVCanvasPathTransform(QVCanvasPathRef* x_path, QVCanvasTransformRef transform)
{
    QVGAffineTransform t = QVCanvasTransformGetQVGAffineTransform(transform);
    return ChangePath(x_path, [&](QVGPath* path) { QVGPathTransform(path, t); });
}

bool QVCanvasPathScale(QVCanvasPathRef* x_path, float sx, float sy)
{
    return ChangePath(
        x_path, [&](QVGPath* path) { QVGPathTransform(path, QVCanvasScaleTransform(sx, sy)); });
}

bool QVCanvasPathScaleWithList(QVCanvasPathRef* x_path, QVProperListRef list)
{
    float sx = 1, sy = 1;
    // A malformed list fails before ChangePath is reached, so its error is not cleared there.
    return QVCanvasScaleListParse(list, sx, sy) && QVCanvasPathScale(x_path, sx, sy);
}

bool QVCanvasPathRotate(QVCanvasPathRef* x_path, float degrees)
{
    return ChangePath(x_path,
        [&](QVGPath* path) { QVGPathTransform(path, QVCanvasRotationTransform(degrees)); });
}

bool QVCanvasPathTranslate(QVCanvasPathRef* x_path, float dx, float dy)
{
    return ChangePath(x_path,
        [&](QVGPath* path) { QVGPathTransform(path, QVCanvasTranslationTransform(dx, dy)); });
}

bool QVCanvasPathTranslateWithList(QVCanvasPathRef* x_path, QVProperListRef list)
{
    float d[2];
    // Checked outside ChangePath, which would clear this error and return true.
    if (!QVCanvasProperListToFloats(list, 2, d))
        return QVCanvasThrowError(kQVCanvasTranslationListFormatErrorTypeInfo);
    return QVCanvasPathTranslate(x_path, d[0], d[1]);
}

bool QVCanvasPathAddPath(QVCanvasPathRef source, QVCanvasPathRef* x_path)
{
    // Borrowed from the source. Adding a path to itself reads an unchanged source, because the
    // drawing goes into a copy and x_path is replaced afterwards.
    const QVGPath* other = QVCanvasPathGetQVGPath(source);
    return ChangePath(x_path, [&](QVGPath* path) { QVGPathAddPath(path, other); });
}

// Other holders of the same path value do not see the added move, as the change ends up in a new
// value.
bool QVCanvasPathMoveTo(QVCanvasPointRef point, QVCanvasPathRef* x_path)
{
    QVGPoint p = QVCanvasPointGetQVGPoint(point);
    return ChangePath(x_path, [&](QVGPath* path) { QVGPathMoveTo(path, p); });
}

bool QVCanvasPathLineTo(QVCanvasPointRef point, QVCanvasPathRef* x_path)
{
    QVGPoint p = QVCanvasPointGetQVGPoint(point);
    return ChangePath(x_path, [&](QVGPath* path) { QVGPathLineTo(path, p); });
}

// One control point makes this a quadratic curve; the version with two control points below draws
// a cubic.
bool QVCanvasPathCurveThroughPoint(
    QVCanvasPointRef control, QVCanvasPointRef end, QVCanvasPathRef* x_path)
{
    QVGPoint c = QVCanvasPointGetQVGPoint(control), e = QVCanvasPointGetQVGPoint(end);
    return ChangePath(x_path, [&](QVGPath* path) { QVGPathQuadraticTo(path, c, e); });
}

bool QVCanvasPathCurveThroughPoints(QVCanvasPointRef control1, QVCanvasPointRef control2,
    QVCanvasPointRef end, QVCanvasPathRef* x_path)
{
    QVGPoint c1 = QVCanvasPointGetQVGPoint(control1), c2 = QVCanvasPointGetQVGPoint(control2);
    QVGPoint e = QVCanvasPointGetQVGPoint(end);
    return ChangePath(x_path, [&](QVGPath* path) { QVGPathCubicTo(path, c1, c2, e); });
}

bool QVCanvasPathClosePath(QVCanvasPathRef* x_path)
{
    return ChangePath(x_path, [](QVGPath* path) { QVGPathCloseSubpath(path); });
}

bool QVCanvasPathArcTo(
    QVCanvasPointRef tangent, QVCanvasPointRef end, float radius, QVCanvasPathRef* x_path)
{
    QVGPoint t = QVCanvasPointGetQVGPoint(tangent), e = QVCanvasPointGetQVGPoint(end);
    return ChangePath(x_path, [&](QVGPath* path) { QVGPathTangentArcTo(path, t, e, radius); });
}

bool QVCanvasPathEllipticArcToWithFlagsWithRadiiAsList(QVCanvasPointRef end,
    QVProperListRef radii, float rotation, bool large_arc, bool sweep, QVCanvasPathRef* x_path)
{
    QVGSize size {};
    // Has to fail before ChangePath, since that ends by resetting errors and returning true.
    if (!ReadRadii(radii, size)) return false;
    QVGPoint e = QVCanvasPointGetQVGPoint(end);
    return ChangePath(x_path,
        [&](QVGPath* path) { QVGPathArcTo(path, size, rotation, large_arc, sweep, e); });
}

// Has no flags to pass and uses a graphics call of its own, not QVGPathArcTo with fixed flags.
bool QVCanvasPathEllipticArcToWithRadiiAsList(
    QVCanvasPointRef end, QVProperListRef radii, float rotation, QVCanvasPathRef* x_path)
{
    QVGSize size {};
    if (!ReadRadii(radii, size)) return false;
    QVGPoint e = QVCanvasPointGetQVGPoint(end);
    return ChangePath(
        x_path, [&](QVGPath* path) { QVGPathEllipticArcTo(path, size, rotation, e); });
}

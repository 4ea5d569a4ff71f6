// Script-only stacks: a text whose first line is
//   script "<name>" [with behavior|parentscript "<stack name>"]
// and whose rest is the stack's script. The text may start with a byte-order
// mark; the line-end style found is kept in the stack's style bits and
// restored when the stack is written back as UTF-8.
#include "QVStackFile.h"

#include "QVStackFileInternal.h"

#include "QVAutoValue.h"
#include "QVDispatcher.h"
#include "QVModeHooks.h"
#include "QVParentScript.h"
#include "QVSystemServices.h"

#include "QVStack.h"

#include "QVExecContext.h"
#include "QVScriptPoint.h"

#include "QVError.h"
#include "QVMemory.h"
#include "QVName.h"
#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVValue.h"

#include <string>

namespace {

// Line-end styles kept in the stack's style bits.
enum : uint32_t {
    // These values go straight into the stack's flags under kQVStackFlagStyleMask and are compared
    // with GetStyle when writing, so they must fit that mask. LF is 0, so clearing the masked bits
    // is enough to select it.
    kLineEndLF = 0,
    kLineEndCR = 1,
    kLineEndCRLF = 2,
};

constexpr char16_t kLineSeparator = 0x2028;
constexpr char16_t kParagraphSeparator = 0x2029;

std::u16string CharsOf(QVStringRef string)
{
    const QVChar* chars = QVStringGetCharPtr(string);
    return std::u16string(chars, chars + QVStringGetLength(string));
}

// The first carriage return decides. "a\r\nb" gives CRLF. A lone one gives CR when no line feed
// comes before it, so "a\rb\nc" is CR and "a\nb\rc" is LF. Text without a carriage return, empty
// text included, is LF.
uint32_t DetectLineEnds(const std::u16string& text)
{
    size_t carriage_return = text.find(u'\r');
    if (carriage_return == std::u16string::npos) return kLineEndLF;
    if (carriage_return + 1 < text.size() && text[carriage_return + 1] == u'\n') return kLineEndCRLF;
    size_t line_feed = text.find(u'\n');
    return line_feed == std::u16string::npos || carriage_return < line_feed ? kLineEndCR : kLineEndLF;
}

// Every line end becomes LF; the paragraph separator ends a line too and the
// line separator becomes the vertical tab.
std::u16string NormaliseLineEnds(const std::u16string& text)
{
    std::u16string out;
    out.reserve(text.size());
    for (size_t index = 0; index < text.size(); ++index) {
        char16_t unit = text[index];
        if (unit == u'\r') {
            // Skipping the line feed of a pair keeps CRLF from turning into two line ends, which
            // would put an empty line after each line of the script.
            if (index + 1 < text.size() && text[index + 1] == u'\n') ++index;
            out += u'\n';
        } else if (unit == kParagraphSeparator) {
            out += u'\n';
        } else if (unit == kLineSeparator) {
            // A vertical tab is no line end to the parser below, so a line separator does not end
            // the header line, while a paragraph separator does.
            out += u'\v';
        } else {
            out += unit;
        }
    }
    return out;
}

// Expects text whose line ends are all LF. For CR each LF is replaced, for CRLF "a\nb" becomes
// "a\r\nb", and any other style value returns the text as it is.
std::u16string RestoreLineEnds(const std::u16string& text, uint32_t style)
{
    if (style != kLineEndCR && style != kLineEndCRLF) return text;
    std::u16string out;
    // The extra sixteenth is room for the added line feeds of CRLF text. It is an estimate, and
    // the string grows by itself when lines are short.
    out.reserve(text.size() + text.size() / 16);
    for (char16_t unit : text) {
        if (unit != u'\n') {
            out += unit;
            continue;
        }
        out += u'\r';
        if (style == kLineEndCRLF) out += u'\n';
    }
    return out;
}

// The behavior name stays null when the header names just the stack, and the parser below tests
// for that before setting a reference.
struct ScriptOnlyHeader {
    QVAutoName name;
    QVAutoName behavior;
};

// Consumes a token even when it answers false, as do the two helpers after it, so a caller that
// must look ahead has to work on a copy of the script point.
bool NextIsQuoted(QVScriptPoint& point, QVNameRef& r_name)
{
    QVTokenType type = kQVTokenTypeNone;
    if (point.NextToken(type) != kQVParseNormal || type != kQVTokenTypeQuote) return false;
    // The retain gives the caller's QVAutoName a reference of its own, so the name outlives the
    // script point that read it.
    r_name = static_cast<QVNameRef>(QVValueRetain(point.GetTokenName()));
    return true;
}

bool NextIsWord(QVScriptPoint& point, const char* word)
{
    QVTokenType type = kQVTokenTypeNone;
    return point.NextToken(type) == kQVParseNormal && type == kQVTokenTypeWord && point.TokenIs(word);
}

bool AtLineEnd(QVScriptPoint& point)
{
    QVTokenType type = kQVTokenTypeNone;
    QVParseResult result = point.NextToken(type);
    return result == kQVParseEndOfLine || result == kQVParseEndOfScript;
}

// script "<name>" [with] behavior|parentscript "<stack name>"
bool ParseHeaderLine(QVStringRef line, ScriptOnlyHeader& r_header)
{
    QVScriptPoint point(line);
    if (!NextIsWord(point, "script") || !NextIsQuoted(point, r_header.name.Out())) return false;
    // The look-ahead runs on a copy because testing for the line end consumes a token. Done on the
    // point itself, it would swallow the "with" or "behavior" that the next step has to read.
    QVScriptPoint after(point);
    after.CopyState(point);
    if (AtLineEnd(after)) return true;
    QVTokenType type = kQVTokenTypeNone;
    if (point.NextToken(type) != kQVParseNormal || type != kQVTokenTypeWord) return false;
    // The second token is read only after "with", so the next line tests either the word after
    // "with" or the first word itself. Both `script "A" with behavior "B"` and `script "A"
    // behavior "B"` pass.
    if (point.TokenIs("with") && point.NextToken(type) != kQVParseNormal) return false;
    if (!point.TokenIs("behavior") && !point.TokenIs("parentscript")) return false;
    // Text after the behavior name makes the whole line no header, so an ordinary script that
    // happens to begin alike is not taken for a stack.
    return NextIsQuoted(point, r_header.behavior.Out()) && AtLineEnd(point);
}

// The stack named as the stack's behaviour, or null.
QVNameRef BehaviorStackName(QVStack* stack)
{
    QVParentScript* parent = stack->GetBehaviorParentScript();
    if (parent == nullptr) return nullptr;
    QVObject* object = parent->GetObject();
    // A behavior found to be an object other than a stack gives null, as the header has no way to
    // name it, and the stack is then written without the behavior clause. The name is not retained
    // here.
    if (object != nullptr) return object->GetType() == kQVObjectTypeStack ? object->GetName() : nullptr;
    return parent->GetObjectId() == 0 ? parent->GetStackName() : nullptr;
}

bool WriteBytes(QVStringRef path, const char* bytes, uint32_t count)
{
    QVByteStream* stream
        = QVByteStreamOpenFile(path, kQVOpenModeWrite, QVFileMapping::Off, QVOpenTarget::File, 0);
    if (stream == nullptr) {
        QVExecSetResultToCString("can't open stack script file");
        return false;
    }
    // ReadScriptOnly takes text without a mark as native, so this mark is what makes the file read
    // back as UTF-8.
    static const uint8_t kByteOrderMark[3] = { 0xEF, 0xBB, 0xBF };
    bool written = QVByteStreamWriteBytes(kByteOrderMark, 3, stream) == kQVStreamStatusNormal
        && QVByteStreamWriteBytes(bytes, count, stream) == kQVStreamStatusNormal;
    // The stream is closed on both outcomes, before the result is reported.
    QVByteStreamClose(&stream);
    if (!written) QVExecSetResultToCString("error writing stack script file");
    return written;
}

} // namespace

bool QVStackFileReadExactly(QVByteStream* stream, uint32_t length, std::string& r_bytes)
{
    constexpr uint32_t kPiece = 65536;
    r_bytes.clear();
    while (r_bytes.size() < length) {
        // A length of 150000 is read as 65536, 65536 and 18928 bytes. A length of 0 reads nothing
        // and succeeds. After a failure the buffer's contents are not to be used.
        uint32_t want = length - uint32_t(r_bytes.size());
        if (want > kPiece) want = kPiece;
        size_t start = r_bytes.size();
        r_bytes.resize(start + want);
        if (QVByteStreamRead(r_bytes.data() + start, want, stream) != kQVStreamStatusNormal)
            return false;
    }
    return true;
}

QVStack* QVStackFileParseScriptOnlyHeader(const uint8_t* bytes, uint32_t length, uint32_t encoding)
{
    QVStringRef text = nullptr;
    if (!QVStringCreateWithBytes(bytes, length, encoding, false, &text)) {
        // Text that cannot be decoded counts as no script-only stack, not as an error, so the
        // pending error is cleared.
        QVErrorReset();
        return nullptr;
    }
    std::u16string chars = CharsOf(text);
    QVValueRelease(text);
    // The style has to be detected before normalising, which removes the carriage returns it is
    // judged by.
    uint32_t style = DetectLineEnds(chars);
    chars = NormaliseLineEnds(chars);
    size_t line_end = chars.find(u'\n');
    // For `script "A"` followed by CRLF, the line end is at 10 and the script starts at 11. With
    // no line end both become the text's length and the script is empty. This test needs the npos
    // value that the next line replaces.
    size_t script_start = line_end == std::u16string::npos ? chars.size() : line_end + 1;
    if (line_end == std::u16string::npos) line_end = chars.size();

    QVAutoString line;
    if (!QVStringCreateWithChars(chars.data(), uint32_t(line_end), line.Out())) return nullptr;
    ScriptOnlyHeader header;
    if (!ParseHeaderLine(line, header)) return nullptr;

    QVAutoString script;
    if (!QVStringCreateWithChars(
            chars.data() + script_start, uint32_t(chars.size() - script_start), script.Out()))
        return nullptr;
    QVStack* stack = nullptr;
    // The stack is created after the other steps that can fail, so no early return has a stack to
    // destroy.
    if (!QVModeCreateStack(stack)) return nullptr;
    stack->InitScriptOnly(script);
    stack->SetNameValue(header.name);
    // Turning a style on just adds bits, so the old ones go first; CR left under CRLF would give
    // 3, which is neither style.
    stack->SetFlagOff(kQVStackFlagStyleMask);
    stack->SetFlagOn(style);
    if (header.behavior != nullptr) stack->SetBehaviorReference(0, header.behavior);
    return stack;
}

QVStreamStatus QVStackFileReadScriptOnly(QVStringRef path, QVByteStream* stream, uint32_t length,
    QVObject* owner, QVStack*& r_stack, const char*& r_error)
{
    r_stack = nullptr;
    // No path here sets an error text, so a failed read answers status 2 with a null r_error.
    r_error = nullptr;
    std::string bytes;
    if (!QVStackFileReadExactly(stream, length, bytes)) return kQVStreamStatusError;

    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    uint32_t mark = 0;
    uint32_t encoding = kQVStringEncodingNative;
    switch (QVDetectByteOrderMark(data, length, mark)) {
    case kQVFileEncodingUTF8:
        encoding = kQVStringEncodingUTF8;
        break;
    case kQVFileEncodingUTF16LE:
        encoding = kQVStringEncodingUTF16LE;
        break;
    case kQVFileEncodingUTF16BE:
        encoding = kQVStringEncodingUTF16BE;
        break;
    default:
        break; // UTF-32 marks are skipped and the rest read as native text
    }
    // The byte-order mark is left out of the decoded text, since the header must begin with the
    // word "script". Parent, file name and the script-only mark are set below, not by the parser.
    QVStack* stack = QVStackFileParseScriptOnlyHeader(data + mark, length - mark, encoding);
    if (stack == nullptr) return kQVStreamStatusNormal;

    QVObject* parent = owner;
    if (parent == nullptr) {
        QVDispatcher* dispatcher = QVDispatcherGet();
        parent = dispatcher != nullptr && dispatcher->GetFirstStack() != nullptr
            ? static_cast<QVObject*>(dispatcher->GetFirstStack())
            : dispatcher;
    }
    stack->SetParent(parent);
    if (path != nullptr) stack->SetFileName(path);
    stack->SetScriptOnly(true);
    r_stack = stack;
    return kQVStreamStatusNormal;
}

QVStreamStatus QVStackFileWriteScriptOnly(QVStack* stack, QVStringRef path)
{
    QVAutoString target;
    if (!QVStackFileCheckSaveTarget(
            stack, path, "can't open stack script file, no permission", target.Out()))
        return kQVStreamStatusError;

    QVStringRef script = stack->GetScript() != nullptr ? stack->GetScript() : kQVEmptyString;
    QVStringRef name = QVNameGetString(stack->GetName());
    QVNameRef behavior = BehaviorStackName(stack);
    QVAutoString text;
    bool made = behavior != nullptr
        ? QVStringFormat(text.Out(), "script \"%@\" with behavior \"%@\"\n%@", name,
            QVNameGetString(behavior), script)
        : QVStringFormat(text.Out(), "script \"%@\"\n%@", name, script);
    char* bytes = nullptr;
    uint32_t count = 0;
    if (made) {
        // The style is restored over the whole text, header line included, and on a copy of the
        // characters, so the text variable can be filled again.
        std::u16string chars = RestoreLineEnds(CharsOf(text), stack->GetStyle());
        made = QVStringCreateWithChars(chars.data(), uint32_t(chars.size()), text.Out())
            && QVStringConvertToUTF8(text, &bytes, &count);
    }
    bool written = false;
    if (!made) {
        // WriteBytes stores its own message when it fails, so one is stored here just for text
        // that could not be built or converted.
        QVErrorReset();
        QVExecSetResultToCString("error writing stack script file");
    } else {
        written = WriteBytes(target, bytes, count);
    }
    if (bytes != nullptr) QVMemoryDeallocate(bytes);
    // The stack takes the new file name after a successful write, so a failed save leaves its old
    // one in place.
    if (written) stack->SetFileName(target);
    return written ? kQVStreamStatusNormal : kQVStreamStatusError;
}

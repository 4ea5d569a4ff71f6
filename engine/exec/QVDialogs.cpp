// The dialog stacks' requests and replies. A dialog stack reads the request
// from the dialog data and leaves its reply there; without the stack the
// request itself comes back, so a script sees what it would have asked.

#include "QVDialogs.h"

#include "QVDialogReplies.h"
#include "QVSystemDialogs.h"

#include "QVStack.h"

#include "QVErrorNumbers.h"
#include "QVExecContext.h"
#include "QVGlobals.h"
#include "QVLayerServices.h"
#include "QVNativeText.h"
#include "QVPredefinedNames.h"
#include "QVScreen.h"
#include "QVSecurity.h"

#include "QVAutoValue.h"
#include "QVMemory.h"
#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <cstdio>
#include <string>

namespace {

// Indexed by the QVDialogType value, so the order must follow that enum: entry 4 is "error" and
// entry 14 is "warning".
constexpr const char* kKindNames[kQVDialogKindCount] = { "plain", "clear", "color", "effect", "error", "file",
    "folder", "information", "password", "printer", "program", "question", "record", "titled", "warning" };

enum : uint32_t {
    kModeModal = 5,
    kModeSheet = 6,
};

// The names under which the dialog stacks are looked up. The file selector serves opening, saving
// and folders alike, told apart by the kind in the request.
constexpr const char* kAnswerDialog = "Answer Dialog";
constexpr const char* kAskDialog = "Ask Dialog";
constexpr const char* kFileSelector = "File Selector";
constexpr const char* kColorChooser = "Color Chooser";

// Releases the strings it made when it goes.
struct OwnedStrings {
    // The slots start null so that the destructor can run after a string could not be made.
    QVStringRef values[4] { nullptr, nullptr, nullptr, nullptr };
    ~OwnedStrings()
    {
        for (QVStringRef value : values)
            if (value != nullptr) QVValueRelease(value);
    }
};

// Tells the dialog stack whether the prompt runs right to left: "true" if so, "false" for left to
// right or no prompt.
QVStringRef Direction(QVStringRef prompt)
{
    return QVSTR(prompt == nullptr || QVStringResolvesLeftToRight(prompt) ? "false" : "true");
}

void SetDialogData(QVValueRef value)
{
    QVValueRef old = g_properties.dialog_data;
    // The new value is retained before the old one is released. In the other order, setting the
    // value that is already stored could free it.
    g_properties.dialog_data = QVValueRetain(value);
    if (old != nullptr) QVValueRelease(old);
}

// "it" gets the reply, or, for a cancel, empty with "Cancel" in the result.
void Deliver(QVExecContext& context, QVStringRef reply, bool cancelled)
{
    // A null reply counts as a cancel even when the flag is not set.
    if (cancelled || reply == nullptr) {
        context.SetItToEmpty();
        context.SetResult(kQVNameCancel);
        return;
    }
    context.SetItToValue(reply);
    // Cleared so that "Cancel" from an earlier dialog does not stay in the result after this one
    // was answered.
    context.ClearResult();
}

// Runs the dialog stack and puts its reply where the script finds it. The "answer" callers pass
// true for empty_cancels, since an empty choice means no choice; the "ask" callers pass false,
// since empty text is a valid answer.
void RunAndDeliver(QVExecContext& context, QVDialogVerb verb, const char* stack, const char* kind, bool sheet,
    const QVStringRef* values, uint32_t count, bool empty_cancels)
{
    QVStringRef reply = nullptr;
    bool cancelled = false;
    QV_TRY_EXEC(QVDialogRun(context, verb, stack, kind, sheet, values, count, reply, cancelled));
    if (empty_cancels && QVStringGetLength(reply) == 0) cancelled = true;
    Deliver(context, reply, cancelled);
    QVValueRelease(reply);
}

// Joins the texts with line feeds.
bool JoinLines(const QVStringRef* texts, uint32_t count, QVStringRef& r_joined)
{
    // No texts give an empty string. A null text still gets its line, so the later ones keep their
    // numbers: "OK", null, "Cancel" become three lines with the second empty. After a failure the
    // partial string is left for the caller to release.
    if (!QVStringCreateMutable(0, &r_joined)) return false;
    for (uint32_t index = 0; index < count; ++index) {
        if ((index != 0 && !QVStringAppendNativeChar(r_joined, '\n'))
            || (texts[index] != nullptr && !QVStringAppend(r_joined, texts[index])))
            return false;
    }
    return true;
}

// The platform's file or folder dialog, when the script allows it and the
// screen has one: true when it ran, its answer delivered ("it" the paths,
// "the result" the chosen type or cleared; a cancel as for the stacks).
bool RanSystemFileDialog(QVExecContext& context, const QVSystemFileDialogRequest& request)
{
    const QVSystemDialogServices& services = QVSystemDialogServicesGet();
    QVScreen* screen = QVScreenGet();
    // False means that nothing was shown or delivered, and the caller goes on to the dialog stack.
    if (!g_properties.system_file_selector || services.show_file == nullptr || screen == nullptr
        || !screen->HasFeature(1))
        return false;
    QVAutoString paths;
    QVAutoString type;
    if (!services.show_file(request, paths.Out(), type.Out())) {
        context.ThrowOutOfMemory();
        // True although it failed: the error is recorded, and false would make the caller open the
        // stack dialog as well.
        return true;
    }
    // No path at all is how a cancel shows here, since show_file has no separate flag for it.
    if (paths.Get() == nullptr || QVStringIsEmpty(paths.Get())) {
        Deliver(context, nullptr, true);
        return true;
    }
    context.SetItToValue(paths.Get());
    // The result is written on both branches, so a chosen type or "Cancel" from an earlier dialog
    // cannot be mistaken for this one's.
    if (type.Get() != nullptr && !QVStringIsEmpty(type.Get()))
        context.SetResult(type.Get());
    else
        context.ClearResult();
    return true;
}

QVSystemFileDialogRequest FileRequest(QVSystemFileDialogRequest::Kind kind, bool plural, QVStringRef title,
    QVStringRef prompt, QVStringRef filter, QVStringRef types, QVStringRef initial, bool sheet)
{
    QVSystemFileDialogRequest request;
    request.kind = kind;
    request.plural = plural;
    request.sheet = sheet;
    request.title = title;
    request.prompt = prompt;
    request.filter = filter;
    request.types = types;
    request.initial = initial;
    return request;
}

} // namespace

const char* QVDialogKindName(uint32_t type)
{
    // A type outside the table falls back to "plain" instead of reading past its end.
    return type < kQVDialogKindCount ? kKindNames[type] : kKindNames[0];
}

// Builds the request as "answer" or "ask" with the kind, then each value after a null character. A
// file question thus begins "ask file", null, title, null, prompt. The dialog stack finds the
// fields by position, so the order in the callers' arrays matters.
bool QVDialogBuildRequest(QVDialogVerb verb, const char* kind, const QVStringRef* values, uint32_t count,
    QVStringRef& r_request)
{
    if (!QVStringFormat(&r_request, verb == QVDialogVerb::Answer ? "answer %s" : "ask %s", kind)) return false;
    QVStringRef request = nullptr;
    if (!QVStringMutableCopyAndRelease(r_request, &request)) {
        r_request = nullptr;
        return false;
    }
    // Both names now stand for the same mutable string, so the appends below show in the out
    // argument, and after a failure it holds the part built so far.
    r_request = request;
    for (uint32_t index = 0; index < count; ++index) {
        if (!QVStringAppendNativeChar(request, 0)) return false;
        QVStringRef value = values[index];
        // The separator is already in place, so an absent value is an empty field and the ones
        // after it do not move up.
        if (value == nullptr) continue;
        uint32_t length = QVStringGetLength(value);
        if (verb == QVDialogVerb::Ask) {
            // For "ask", a value is cut at its first null character, which would otherwise read as
            // the start of another field: "ab", null, "cd" goes in as "ab".
            for (uint32_t at = 0; at < length; ++at)
                if (QVStringGetCharAtIndex(value, at) == 0) {
                    length = at;
                    break;
                }
        }
        QVStringRef part = nullptr;
        if (!QVStringCopySubstring(value, QVRangeMake(0, length), &part)) return false;
        bool appended = QVStringAppend(request, part);
        QVValueRelease(part);
        if (!appended) return false;
    }
    return true;
}

// Leaves the request in the dialog data, opens the stack if there is one, and reads the reply from
// the same place. The steps must keep this order, as the stack reads the data while it opens. On
// success the caller owns r_reply; on failure the status is set to error.
bool QVDialogRun(QVExecContext& context, QVDialogVerb verb, const char* stack_name, const char* kind,
    bool sheet, const QVStringRef* values, uint32_t count, QVStringRef& r_reply, bool& r_cancelled)
{
    r_reply = nullptr;
    r_cancelled = false;
    QVAutoString request;
    if (!QVDialogBuildRequest(verb, kind, values, count, request.Out())) {
        context.SetStatus(kQVExecStatusError);
        return false;
    }
    SetDialogData(request);
    request.Reset();

    auto find = QVRuntimeServicesGet().find_stack_by_name;
    QVNameRef key = QVNAME(stack_name);
    // With no lookup service or no such stack this is null, and the code below then reads the
    // request itself back as the reply.
    QVObject* found = find != nullptr && key != nullptr ? find(key) : nullptr;
    // The cast also gives null for a found object that is not a stack.
    if (auto* stack = dynamic_cast<QVStack*>(found)) {
        auto* parent = dynamic_cast<QVStack*>(g_defaultStack.GetObject());
        // The dialog is placed by the default stack's rectangle, or by its own when there is no
        // default stack.
        QVRectangle rect = parent != nullptr ? parent->GetRect() : stack->GetRect();
        // Held, so that the data still being this value means it is unchanged.
        QVAutoValueRef written = QVAutoValueRef::Retained(g_properties.dialog_data);
        // Taken before the stack opens and compared afterwards. Just the change matters, so what
        // earlier dialogs added to the count has no effect.
        uint32_t unanswered = QVDialogRepliesUnansweredCount();
        // A sheet is given the parent it belongs to; a modal dialog is given none, though its
        // place still comes from the parent.
        uint32_t opened = stack->OpenInMode(rect, sheet ? kModeSheet : kModeModal, sheet ? parent : nullptr, 0, 0);
        bool unchanged = g_properties.dialog_data == written;
        written.Reset();
        if (opened == 0) {
            context.SetStatus(kQVExecStatusError);
            return false;
        }
        // A stack that closed with no reply and its data still the request
        // was answered by no one: that is a cancel, not the request as a reply.
        if (unanswered != QVDialogRepliesUnansweredCount() && unchanged) {
            r_cancelled = true;
            // The reply is an empty string and not null, because RunAndDeliver measures and
            // releases it. If it cannot be made, the comma expression sets the error and yields
            // false.
            return QVStringCreateWithCString("", &r_reply)
                || (context.SetStatus(kQVExecStatusError), false);
        }
    }
    // Read afresh, as the stack may have replaced the data while it was open. Missing data is read
    // as empty.
    QVValueRef data = g_properties.dialog_data != nullptr ? g_properties.dialog_data : kQVEmptyString;
    if (!context.ConvertToString(data, r_reply)) {
        context.SetStatus(kQVExecStatusError);
        return false;
    }
    // "ask" needs a mark of its own for a cancel, since an empty reply is a valid answer: a reply
    // of exactly one null character.
    if (verb == QVDialogVerb::Ask && QVStringGetLength(r_reply) == 1 && QVStringGetCharAtIndex(r_reply, 0) == 0)
        r_cancelled = true;
    return true;
}

void QVDialogAnswerMessage(QVExecContext& context, uint32_t type, QVStringRef prompt,
    const QVStringRef* buttons, uint32_t button_count, QVStringRef title, bool sheet)
{
    OwnedStrings owned;
    if (!JoinLines(buttons, button_count, owned.values[0])) return context.ThrowOutOfMemory();
    // The buttons travel as one field of lines, so a warning with two buttons ends in "OK", a line
    // feed, "Cancel", and then the direction field. The joined string belongs to owned and lasts
    // until the dialog is over.
    QVStringRef values[] = { title, prompt, owned.values[0], Direction(prompt) };
    RunAndDeliver(context, QVDialogVerb::Answer, kAnswerDialog, QVDialogKindName(type), sheet, values, 4, true);
}

void QVDialogAskQuestion(
    QVExecContext& context, uint32_t type, QVStringRef prompt, QVStringRef answer, QVStringRef title, bool sheet)
{
    // The same four places as for a message, with the initial answer where the buttons would be.
    QVStringRef values[] = { title, prompt, answer, Direction(prompt) };
    RunAndDeliver(context, QVDialogVerb::Ask, kAskDialog, QVDialogKindName(type), sheet, values, 4, false);
}

void QVDialogAskPassword(
    QVExecContext& context, bool clear, QVStringRef prompt, QVStringRef answer, QVStringRef title, bool sheet)
{
    QVStringRef values[] = { title, prompt, answer };
    // This returns here even when the run failed, so the dialog data is cleared in that case too.
    RunAndDeliver(context, QVDialogVerb::Ask, kAskDialog, clear ? "clear" : "password", sheet, values, 3, false);
    // The password stays only in "it": the dialog data forgets it.
    SetDialogData(kQVEmptyString);
}

void QVDialogAnswerFile(QVExecContext& context, bool plural, QVStringRef prompt, QVStringRef initial,
    QVStringRef filter, QVStringRef types, QVStringRef title, bool sheet)
{
    // Checked before either kind of dialog, so a script without disk access cannot open the
    // platform's dialog or the stack.
    if ((QVSecurityRestrictions & (1u << kQVSecurityDisk)) != 0)
        return context.Throw(kQVExecErrorDiskRestricted);
    if (RanSystemFileDialog(context,
            FileRequest(QVSystemFileDialogRequest::kOpen, plural, title, prompt, filter, types, initial, sheet)))
        return;
    // The stack expects the filter before the initial path, the reverse of this function's
    // parameters.
    QVStringRef values[] = { title, prompt, filter, initial, types };
    RunAndDeliver(context, QVDialogVerb::Answer, kFileSelector, plural ? "files" : "file", sheet, values, 5, true);
}

void QVDialogAnswerFolder(
    QVExecContext& context, bool plural, QVStringRef prompt, QVStringRef initial, QVStringRef title, bool sheet)
{
    if ((QVSecurityRestrictions & (1u << kQVSecurityDisk)) != 0)
        return context.Throw(kQVExecErrorDiskRestricted);
    if (RanSystemFileDialog(context,
            FileRequest(QVSystemFileDialogRequest::kFolder, plural, title, prompt, nullptr, nullptr, initial, sheet)))
        return;
    // The null keeps the filter's place, so the initial path is the fourth field here as it is for
    // files.
    QVStringRef values[] = { title, prompt, nullptr, initial };
    RunAndDeliver(
        context, QVDialogVerb::Answer, kFileSelector, plural ? "folders" : "folder", sheet, values, 4, true);
}

void QVDialogAskFile(QVExecContext& context, QVStringRef prompt, QVStringRef initial, QVStringRef filter,
    QVStringRef types, QVStringRef title, bool sheet)
{
    if ((QVSecurityRestrictions & (1u << kQVSecurityDisk)) != 0)
        return context.Throw(kQVExecErrorDiskRestricted);
    if (RanSystemFileDialog(context,
            FileRequest(QVSystemFileDialogRequest::kSave, false, title, prompt, filter, types, initial, sheet)))
        return;
    QVStringRef values[] = { title, prompt, filter, initial, types };
    // Unlike the open form, an empty reply is not a cancel here; the single null character stands
    // for that.
    RunAndDeliver(context, QVDialogVerb::Ask, kFileSelector, "file", sheet, values, 5, false);
}

void QVDialogAnswerColor(QVExecContext& context, QVStringRef initial, QVStringRef title, bool sheet)
{
    // The platform's chooser, when it has one and the script allows it,
    // starts from the given colour or else the pen colour.
    const QVSystemDialogServices& services = QVSystemDialogServicesGet();
    QVScreen* screen = QVScreenGet();
    if (g_properties.system_color_selector && services.show_color != nullptr && screen != nullptr
        && screen->HasFeature(2)) {
        // Kept as the start colour unless the given text has three numbers. "255,128" yields two
        // and a colour name none, so both leave the pen colour.
        QVColor start = g_properties.pen_color;
        std::string text;
        unsigned red = 0, green = 0, blue = 0;
        if (initial != nullptr && QVUtilNativeText(initial, text)
            && sscanf(text.c_str(), "%u,%u,%u", &red, &green, &blue) == 3) {
            // Each part is cut to eight bits and widened to sixteen: 255 becomes 65535, 128
            // becomes 32896, and 256 wraps to 0.
            start.red = uint16_t((red & 0xFF) * 257);
            start.green = uint16_t((green & 0xFF) * 257);
            start.blue = uint16_t((blue & 0xFF) * 257);
        }
        bool chosen = false;
        QVColor color = start;
        services.show_color(start, chosen, color);
        QVAutoString reply;
        // The shift undoes the widening, 32896 back to 128, so a colour accepted unchanged reads
        // the same as it was given. Without a choice no text is made.
        if (chosen
            && !QVStringFormat(
                reply.Out(), "%d,%d,%d", color.red >> 8, color.green >> 8, color.blue >> 8)) {
            context.ThrowOutOfMemory();
            return;
        }
        Deliver(context, chosen ? reply.Get() : nullptr, !chosen);
        return;
    }
    // An absent initial colour leaves its field empty, and an empty reply from the stack is a
    // cancel.
    QVStringRef values[] = { title, initial };
    RunAndDeliver(context, QVDialogVerb::Answer, kColorChooser, "color", sheet, values, 2, true);
}

void QVDialogGetColorDialogColors(
    QVExecContext& context, const QVPropertyTarget&, uint32_t& r_count, QVStringRef*& r_lines)
{
    QVColor colors[16];
    QVSystemDialogServicesGet().get_custom_colors(colors);
    QVStringRef* lines = nullptr;
    if (!QVMemoryNewArray(16, sizeof(QVStringRef), reinterpret_cast<void**>(&lines))) {
        context.ThrowOutOfMemory();
        return;
    }
    for (uint32_t index = 0; index < 16; index++) {
        const QVColor& color = colors[index];
        // A colour with all parts zero is given as an empty line, matching the setter, which
        // stores zeros for an empty line. Other colours are printed as the service gives them,
        // without the shift used for a chosen colour.
        bool made = color.red == 0 && color.green == 0 && color.blue == 0
            ? (lines[index] = static_cast<QVStringRef>(QVValueRetain(kQVEmptyString))) != nullptr
            : QVStringFormat(&lines[index], "%d,%d,%d", int(color.red), int(color.green), int(color.blue));
        if (!made) {
            // Entries before this one are complete and are released one by one; this one was not
            // made and is left alone.
            for (uint32_t each = 0; each < index; each++) QVValueRelease(lines[each]);
            QVMemoryDeleteArray(lines);
            context.ThrowOutOfMemory();
            return;
        }
    }
    // Set once all lines exist, so a failure leaves the out arguments as they were. The array and
    // its strings pass to the caller.
    r_count = 16;
    r_lines = lines;
}

void QVDialogSetColorDialogColors(
    QVExecContext&, const QVPropertyTarget&, uint32_t count, const QVStringRef* lines)
{
    // The colours as they stand, widened back, so that entries not taken
    // keep theirs.
    QVColor colors[16];
    QVSystemDialogServicesGet().get_custom_colors(colors);
    for (QVColor& color : colors) {
        // The service hands back narrow parts and takes wide ones, so 128 goes back as 32896.
        // Without this, the colours that are kept would turn almost black when stored again.
        color.red = uint16_t(color.red * 257);
        color.green = uint16_t(color.green * 257);
        color.blue = uint16_t(color.blue * 257);
    }
    QVScreen* screen = QVScreenGet();
    for (uint32_t index = 0; index < 16; index++) {
        // An empty line clears its entry, and so does a list that is too short: three lines clear
        // entries four to sixteen. Lines past the sixteenth are not read.
        if (index >= count || QVStringIsEmpty(lines[index])) {
            colors[index] = {};
            continue;
        }
        QVColor parsed = {};
        // A line that is not a colour ends the reading. If the third is bad, the first two are
        // stored and the third to sixteenth keep their old colours. No error is raised.
        if (screen == nullptr || !screen->ParseColorNoName(lines[index], parsed)) break;
        colors[index] = parsed;
    }
    // Runs after an early stop as well, so the entries read before it still take effect.
    QVSystemDialogServicesGet().set_custom_colors(colors);
}

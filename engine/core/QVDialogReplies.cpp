// The queue of the headless screen's dialog replies and its file.

#include "QVDialogReplies.h"

#include "QVGlobals.h"

#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVValue.h"

#include <stdio.h>
#include <stdlib.h>

#include <deque>
#include <string>

namespace {

std::deque<QVStringRef> s_replies;
bool s_fileLoaded = false;
uint32_t s_unanswered = 0;

// The replies of the file named by the environment, once per process.
void LoadFileOnce()
{
    if (s_fileLoaded) return;
    s_fileLoaded = true;
    const char* path = getenv("QV_HEADLESS_REPLIES");
    if (path == nullptr || *path == '\0') return;
    FILE* file = fopen(path, "rb");
    if (file == nullptr) return;
    std::string text;
    char buffer[4096];
    size_t count;
    while ((count = fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, count);
    fclose(file);
    QVDialogRepliesLoadText(text.data(), uint32_t(text.size()));
}

bool PushUtf8(const std::string& line)
{
    QVStringRef reply = nullptr;
    if (!QVStringCreateWithBytes(reinterpret_cast<const uint8_t*>(line.data()), uint32_t(line.size()),
            kQVStringEncodingUTF8, false, &reply))
        return false;
    bool pushed = QVDialogRepliesPush(reply);
    QVValueRelease(reply);
    return pushed;
}

} // namespace

bool QVDialogRepliesPush(QVStringRef reply)
{
    s_replies.push_back(QVValueRetain(reply));
    return true;
}

bool QVDialogRepliesPending()
{
    LoadFileOnce();
    return !s_replies.empty();
}

bool QVDialogRepliesTake(QVStringRef& r_reply)
{
    LoadFileOnce();
    if (s_replies.empty()) return false;
    r_reply = s_replies.front();
    s_replies.pop_front();
    return true;
}

void QVDialogRepliesClear()
{
    for (QVStringRef reply : s_replies) QVValueRelease(reply);
    s_replies.clear();
    // A test that clears the queue decides what is in it: the file is not read.
    s_fileLoaded = true;
}

bool QVDialogRepliesLoadText(const char* text, uint32_t length)
{
    std::string line;
    for (uint32_t index = 0; index < length; ++index) {
        char byte = text[index];
        if (byte == '\n') {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!PushUtf8(line)) return false;
            line.clear();
        } else if (byte == '\\' && index + 1 < length) {
            char escaped = text[++index];
            if (escaped == 'n') line.push_back('\n');
            else if (escaped == '0') line.push_back('\0');
            else if (escaped == '\\') line.push_back('\\');
            else {
                line.push_back('\\');
                line.push_back(escaped);
            }
        } else {
            line.push_back(byte);
        }
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line.empty() || PushUtf8(line);
}

void QVDialogRepliesAnswerStack(QVStringRef stack_name)
{
    QVStringRef reply = nullptr;
    if (QVDialogRepliesTake(reply)) {
        QVValueRef old = g_properties.dialog_data;
        g_properties.dialog_data = reply;
        if (old != nullptr) QVValueRelease(old);
        return;
    }
    s_unanswered++;
    const char* chars = stack_name != nullptr ? QVStringGetCString(stack_name) : nullptr;
    fprintf(stderr, "no reply queued for the dialog stack \"%s\": it closes unanswered\n",
        chars != nullptr ? chars : "");
}

uint32_t QVDialogRepliesUnansweredCount()
{
    return s_unanswered;
}

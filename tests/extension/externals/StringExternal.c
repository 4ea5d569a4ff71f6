/* An external of the older C-string interface for the tests: a handler
 * listed twice (the UTF-8 form wins), arguments joined, pass and error
 * flags, globals through the engine's callbacks. */
#include "QVExternalInterface.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static void** s_engine = NULL;
static QVExternalFreeFunction s_engine_free = NULL;
static int s_version = 0;

static char* Copy(const char* text)
{
    char* copy = malloc(strlen(text) + 1);
    if (copy != NULL) strcpy(copy, text);
    return copy;
}

/* xJoin(a, b, ...): the arguments joined by "+", with the form (native or
 * UTF-8) they arrived in. */
static void JoinNative(char** arguments, int count, char** r_result, int* r_pass, int* r_error)
{
    (void)r_pass;
    (void)r_error;
    char text[512] = "native:";
    for (int i = 0; i < count; ++i) {
        if (i != 0) strncat(text, "+", sizeof text - strlen(text) - 1);
        strncat(text, arguments[i], sizeof text - strlen(text) - 1);
    }
    *r_result = Copy(text);
}

static void JoinUTF8(char** arguments, int count, char** r_result, int* r_pass, int* r_error)
{
    (void)r_pass;
    (void)r_error;
    char text[512] = "utf8:";
    for (int i = 0; i < count; ++i) {
        if (i != 0) strncat(text, "+", sizeof text - strlen(text) - 1);
        strncat(text, arguments[i], sizeof text - strlen(text) - 1);
    }
    *r_result = Copy(text);
}

/* xPassing: sets the result and passes the message on. */
static void Passing(char** arguments, int count, char** r_result, int* r_pass, int* r_error)
{
    (void)arguments;
    (void)count;
    (void)r_error;
    *r_result = Copy("passed on");
    *r_pass = 1;
}

/* xBroken: fails with "broken" as the error's hint. */
static void Broken(char** arguments, int count, char** r_result, int* r_pass, int* r_error)
{
    (void)arguments;
    (void)count;
    (void)r_pass;
    *r_result = Copy("broken");
    *r_error = 1;
}

/* xGlobal name, value: sets the global through slot 7, then reads it back
 * through slot 6 and evaluates "the number of words of" it through slot 5;
 * the interface version and what failed, if anything. */
static void Global(char** arguments, int count, char** r_result, int* r_pass, int* r_error)
{
    (void)r_pass;
    if (count != 2) {
        *r_error = 1;
        return;
    }
    int code = 0;
    QVExternalV0Callback set = (QVExternalV0Callback)s_engine[7];
    QVExternalV0Callback get = (QVExternalV0Callback)s_engine[6];
    QVExternalV0Callback eval = (QVExternalV0Callback)s_engine[5];
    set(arguments[0], arguments[1], NULL, &code);
    char* value = get(arguments[0], NULL, NULL, &code);
    char expression[256];
    snprintf(expression, sizeof expression, "the number of words of %s", arguments[0]);
    int eval_code = 0;
    char* words = eval(expression, NULL, NULL, &eval_code);
    char text[512];
    snprintf(text, sizeof text, "v%d %s/%s", s_version, value != NULL ? value : "(none)",
        eval_code == 0 && words != NULL ? words : "failed");
    s_engine_free(value);
    s_engine_free(words);
    *r_result = Copy(text);
}

/* xArrays source, target: counts the source array through slot 21, reads two
 * of its elements, sets the target variable to three values under "1" to
 * "3" through slot 22, then reads the target's "2" through slot 19 and sets
 * its "4" through slot 20. */
static void Arrays(char** arguments, int count, char** r_result, int* r_pass, int* r_error)
{
    (void)r_pass;
    if (count != 2) {
        *r_error = 1;
        return;
    }
    int code = 0;
    QVExternalV0Callback get_array = (QVExternalV0Callback)s_engine[21];
    QVExternalV0Callback set_array = (QVExternalV0Callback)s_engine[22];
    QVExternalV0Callback get_element = (QVExternalV0Callback)s_engine[19];
    QVExternalV0Callback set_element = (QVExternalV0Callback)s_engine[20];
    QVExternalV0Array sizing = { 0, NULL, NULL };
    get_array(arguments[0], NULL, &sizing, &code);
    int total = sizing.count;
    char* keys[2] = { NULL, NULL };
    QVExternalV0String values[2] = { { NULL, 0 }, { NULL, 0 } };
    QVExternalV0Array two = { 2, values, keys };
    get_array(arguments[0], NULL, &two, &code);
    char text[512];
    int used = snprintf(text, sizeof text, "count %d, read %d:", total, two.count);
    for (int i = 0; i < two.count; ++i)
        used += snprintf(text + used, sizeof text - (size_t)used, " %s=%.*s", keys[i],
            (int)values[i].length, values[i].buffer);
    QVExternalV0String written[3] = { { "x", 1 }, { "yy", 2 }, { "zzz", 3 } };
    QVExternalV0Array three = { 3, written, NULL };
    set_array(arguments[1], NULL, &three, &code);
    QVExternalV0String element = { NULL, 0 };
    get_element(arguments[1], "2", &element, &code);
    used += snprintf(text + used, sizeof text - (size_t)used, "; element 2 %.*s (%d)",
        (int)element.length, element.buffer, code);
    s_engine_free(element.buffer);
    QVExternalV0String fourth = { "four", 4 };
    set_element(arguments[1], "4", &fourth, &code);
    int missing_code = 0;
    get_array("noSuchVariable", NULL, &sizing, &missing_code);
    snprintf(text + used, sizeof text - (size_t)used, "; missing %d", missing_code);
    *r_result = Copy(text);
}

/* xField name, id: the field's text by name (slot 8, either layer), then
 * set by id (slot 13) and read back by id (slot 10); a missing field's
 * code. */
static void Field(char** arguments, int count, char** r_result, int* r_pass, int* r_error)
{
    (void)r_pass;
    if (count != 2) {
        *r_error = 1;
        return;
    }
    int code = 0;
    QVExternalV0Callback by_name = (QVExternalV0Callback)s_engine[8];
    QVExternalV0Callback set_by_id = (QVExternalV0Callback)s_engine[13];
    QVExternalV0Callback by_id = (QVExternalV0Callback)s_engine[10];
    char* before = by_name(arguments[0], "either", NULL, &code);
    set_by_id(arguments[1], "either", "set by id", &code);
    char* after = by_id(arguments[1], "either", NULL, &code);
    int missing = 0;
    char* none = by_name("No such field", "either", NULL, &missing);
    char text[512];
    snprintf(text, sizeof text, "[%s] [%s] missing %d%s", before != NULL ? before : "(none)",
        after != NULL ? after : "(none)", missing, none == NULL ? "" : " (text!)");
    s_engine_free(before);
    s_engine_free(after);
    *r_result = Copy(text);
}

/* xImage name, id: redraws the image by name (slot 14), by chunk and by id
 * (slot 16), and a missing one; the four codes. */
static void Image(char** arguments, int count, char** r_result, int* r_pass, int* r_error)
{
    (void)r_pass;
    if (count != 2) {
        *r_error = 1;
        return;
    }
    int codes[4] = { 0, 0, 0, 0 };
    QVExternalV0Callback by_name = (QVExternalV0Callback)s_engine[14];
    QVExternalV0Callback by_chunk = (QVExternalV0Callback)s_engine[16];
    char chunk[128];
    snprintf(chunk, sizeof chunk, "image \"%s\"", arguments[0]);
    by_name(arguments[0], "either", NULL, &codes[0]);
    by_chunk(chunk, "either", NULL, &codes[1]);
    by_chunk(arguments[1], "either", NULL, &codes[2]);
    by_name("No such image", "either", NULL, &codes[3]);
    char text[64];
    snprintf(text, sizeof text, "%d %d %d %d", codes[0], codes[1], codes[2], codes[3]);
    *r_result = Copy(text);
}

static int s_action_calls = 0;

static void CountCall(void* context)
{
    (void)context;
    s_action_calls += 1;
}

/* xActions(): adds a run-loop action twice (counted once more, the same
 * handle), waits for one event (slot 25), drops both uses; whether the
 * handles matched and the action ran. */
static void Actions(char** arguments, int count, char** r_result, int* r_pass, int* r_error)
{
    (void)arguments;
    (void)count;
    (void)r_pass;
    (void)r_error;
    int code = 0;
    QVExternalV0Callback add = (QVExternalV0Callback)s_engine[23];
    QVExternalV0Callback drop = (QVExternalV0Callback)s_engine[24];
    QVExternalV0Callback wait = (QVExternalV0Callback)s_engine[25];
    void* first = NULL;
    void* second = NULL;
    add((const void*)CountCall, NULL, &first, &code);
    add((const void*)CountCall, NULL, &second, &code);
    s_action_calls = 0;
    wait(NULL, NULL, NULL, &code);
    int calls = s_action_calls;
    drop(first, NULL, NULL, &code);
    drop(second, NULL, NULL, &code);
    s_action_calls = 0;
    wait(NULL, NULL, NULL, &code);
    char text[96];
    snprintf(text, sizeof text, "same %d, ran %s, after drop %d", first == second,
        calls > 0 ? "yes" : "no", s_action_calls);
    *r_result = Copy(text);
}

/* xWindowRect window, x, y, width, height, direction: the rectangle mapped
 * from card coordinates to the screen (slot 26) or back (slot 27, when the
 * direction is "back"); the four numbers, or the code. */
static void WindowRect(char** arguments, int count, char** r_result, int* r_pass, int* r_error)
{
    (void)r_pass;
    if (count != 6) {
        *r_error = 1;
        return;
    }
    int32_t rect[4] = { atoi(arguments[1]), atoi(arguments[2]), atoi(arguments[3]), atoi(arguments[4]) };
    int code = 0;
    int slot = strcmp(arguments[5], "back") == 0 ? 27 : 26;
    void* window = (void*)(uintptr_t)strtoull(arguments[0], NULL, 10);
    ((QVExternalV0Callback)s_engine[slot])(window, rect, NULL, &code);
    char text[96];
    if (code != 0)
        snprintf(text, sizeof text, "code %d", code);
    else
        snprintf(text, sizeof text, "%d,%d,%d,%d", rect[0], rect[1], rect[2], rect[3]);
    *r_result = Copy(text);
}

/* xIdleRate milliseconds: sets the engine's idle interval (slot 2). */
static void IdleRate(char** arguments, int count, char** r_result, int* r_pass, int* r_error)
{
    (void)r_result;
    (void)r_pass;
    if (count != 1) {
        *r_error = 1;
        return;
    }
    ((QVExternalV0IntervalCallback)s_engine[2])(atoi(arguments[0]));
}

/* xWho(): which library answered. */
static void Who(char** arguments, int count, char** r_result, int* r_pass, int* r_error)
{
    (void)arguments;
    (void)count;
    (void)r_pass;
    (void)r_error;
    *r_result = Copy("strings");
}

static QVExternalV0Entry s_table[] = {
    { "xJoin", "F", JoinNative, { 0, 0 } },
    { "xJoin", "f", JoinUTF8, { 0, 0 } },
    { "xPassing", "C", Passing, { 0, 0 } },
    { "xBroken", "c", Broken, { 0, 0 } },
    { "xGlobal", "F", Global, { 0, 0 } },
    { "xWho", "F", Who, { 0, 0 } },
    { "xArrays", "F", Arrays, { 0, 0 } },
    { "xField", "F", Field, { 0, 0 } },
    { "xImage", "F", Image, { 0, 0 } },
    { "xActions", "F", Actions, { 0, 0 } },
    { "xIdleRate", "C", IdleRate, { 0, 0 } },
    { "xWindowRect", "F", WindowRect, { 0, 0 } },
    { "xCommandOnly", "c", Who, { 0, 0 } },
    { "", "", NULL, { 0, 0 } },
};

void setExternalInterfaceVersion(int version)
{
    s_version = version;
}

void getXtable(void** callbacks, QVExternalFreeFunction engine_free, const char** r_name,
    QVExternalV0Entry** r_table, QVExternalFreeFunction* r_free)
{
    s_engine = callbacks;
    s_engine_free = engine_free;
    *r_name = "strings";
    *r_table = s_table;
    *r_free = free;
}

/* A value-based external for the tests: arithmetic on fetched integers,
 * fetches by the options a script names, writes through arguments passed by
 * reference, a failing handler, evaluation in the caller's context, and a
 * second external that shares a handler name with it; callbacks it asks the
 * main thread to run, from that thread or from one of its own. */
#include "QVExternalInterface.h"

#include <pthread.h>
#include <stdatomic.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static const QVExternalInterface* s_engine = NULL;
static int s_initialised = 0;
static int s_finalised = 0;

static bool StoreText(QVExternalVariableRef variable, const char* text)
{
    return s_engine->variable_store(variable, kQVExternalValueUTF8CString, text) == 0;
}

/* xAdd(a, b): the sum of the two integers. */
static bool Add(QVExternalVariableRef* arguments, uint32_t count, QVExternalVariableRef result)
{
    int32_t a = 0;
    int32_t b = 0;
    if (count != 2 || s_engine->variable_fetch(arguments[0], kQVExternalValueInteger, &a) != 0
        || s_engine->variable_fetch(arguments[1], kQVExternalValueInteger, &b) != 0) {
        StoreText(result, "not two integers");
        return false;
    }
    int32_t sum = a + b;
    return s_engine->variable_store(result, kQVExternalValueInteger, &sum) == 0;
}

/* xFetch(value, type, octal): the value fetched as an integer ("integer"),
 * a cardinal ("cardinal") or a real ("real"), octal conversion on when the
 * third argument is true; "code N" when the fetch fails. */
static bool Fetch(QVExternalVariableRef* arguments, uint32_t count, QVExternalVariableRef result)
{
    char* type = NULL;
    bool octal = false;
    if (count != 3
        || s_engine->variable_fetch(arguments[1], kQVExternalValueUTF8CString, &type) != 0
        || s_engine->variable_fetch(arguments[2], kQVExternalValueBoolean, &octal) != 0)
        return false;
    uint32_t options
        = octal ? (1u << QV_EXTERNAL_OPTION_OCTAL_SHIFT) : (2u << QV_EXTERNAL_OPTION_OCTAL_SHIFT);
    char text[64];
    uint32_t code = 0;
    if (strcmp(type, "cardinal") == 0) {
        uint32_t value = 0;
        code = s_engine->variable_fetch(arguments[0], options | kQVExternalValueCardinal, &value);
        snprintf(text, sizeof text, "%u", value);
    } else if (strcmp(type, "real") == 0) {
        double value = 0;
        code = s_engine->variable_fetch(arguments[0], options | kQVExternalValueReal, &value);
        snprintf(text, sizeof text, "%g", value);
    } else {
        int32_t value = 0;
        code = s_engine->variable_fetch(arguments[0], options | kQVExternalValueInteger, &value);
        snprintf(text, sizeof text, "%d", value);
    }
    free(type);
    if (code != 0) snprintf(text, sizeof text, "code %u", code);
    return StoreText(result, text);
}

/* xChange var: appends "!" to the argument and says whether the engine
 * handed it over as a variable of its own (passed by reference). */
static bool Change(QVExternalVariableRef* arguments, uint32_t count, QVExternalVariableRef result)
{
    if (count != 1) return false;
    bool transient = true;
    s_engine->variable_query(arguments[0], 2, &transient);
    s_engine->variable_append(arguments[0], kQVExternalValueUTF8CString, "!");
    return StoreText(result, transient ? "by value" : "by reference");
}

/* xFail: puts "oops" into the result and fails. */
static bool Fail(QVExternalVariableRef* arguments, uint32_t count, QVExternalVariableRef result)
{
    (void)arguments;
    (void)count;
    StoreText(result, "oops");
    return false;
}

/* xEval(expression): the expression's value in the caller's context, or
 * "code N". */
static bool Eval(QVExternalVariableRef* arguments, uint32_t count, QVExternalVariableRef result)
{
    char* expression = NULL;
    if (count != 1
        || s_engine->variable_fetch(arguments[0], kQVExternalValueUTF8CString, &expression) != 0)
        return false;
    uint32_t code = s_engine->context_evaluate(expression, 0, NULL, NULL, result);
    free(expression);
    if (code != 0) {
        char text[32];
        snprintf(text, sizeof text, "code %u", code);
        return StoreText(result, text);
    }
    return true;
}

/* xKeys(array): the keys in the array's order, joined by commas, and the
 * count. */
static bool Keys(QVExternalVariableRef* arguments, uint32_t count, QVExternalVariableRef result)
{
    if (count != 1) return false;
    uint32_t total = 0;
    if (s_engine->variable_count_keys(arguments[0], &total) != 0)
        return StoreText(result, "no array");
    char text[256];
    int used = snprintf(text, sizeof text, "%u:", total);
    uintptr_t iterator = 0;
    for (;;) {
        char* key = NULL;
        QVExternalVariableRef element = NULL;
        if (s_engine->variable_iterate_keys(
                arguments[0], &iterator, kQVExternalValueUTF8CString, &key, &element)
            != 0)
            return false;
        if (element == NULL) break;
        used += snprintf(text + used, sizeof text - (size_t)used, " %s", key);
        free(key);
        s_engine->variable_release(element);
    }
    return StoreText(result, text);
}

/* xSend(chunk, message, type): resolves the chunk, sends it the message (a
 * command for type 0, else a function) with the argument "hello", and gives
 * the status with what "the result" holds then; "code N" when a step
 * fails. */
static bool Send(QVExternalVariableRef* arguments, uint32_t count, QVExternalVariableRef result)
{
    char* chunk = NULL;
    char* message = NULL;
    uint32_t type = 0;
    if (count != 3
        || s_engine->variable_fetch(arguments[0], kQVExternalValueUTF8CString, &chunk) != 0
        || s_engine->variable_fetch(arguments[1], kQVExternalValueUTF8CString, &message) != 0
        || s_engine->variable_fetch(arguments[2], kQVExternalValueCardinal, &type) != 0)
        return false;
    char text[256];
    QVExternalObjectRef object = NULL;
    uint32_t code = s_engine->object_resolve(chunk, &object);
    if (code == 0) {
        bool exists = false;
        s_engine->object_exists(object, &exists);
        QVExternalVariableRef argument = NULL;
        s_engine->variable_create(&argument);
        s_engine->variable_store(argument, kQVExternalValueUTF8CString, "hello");
        uint32_t status = 99;
        code = s_engine->object_dispatch(object, type, message, &argument, 1, &status);
        s_engine->variable_release(argument);
        s_engine->object_release(object);
        QVExternalVariableRef the_result = NULL;
        char* answer = NULL;
        s_engine->context_query(3, 0, &the_result);
        s_engine->variable_fetch(the_result, kQVExternalValueUTF8CString, &answer);
        snprintf(text, sizeof text, "exists %d, code %u, status %u, result %s", exists, code,
            status, answer != NULL ? answer : "(none)");
        free(answer);
    } else {
        snprintf(text, sizeof text, "code %u", code);
    }
    free(chunk);
    free(message);
    return StoreText(result, text);
}

/* xProp(chunk, name, key, value): the property before and after setting it
 * to the value through the object's handle, or the codes. */
static bool Prop(QVExternalVariableRef* arguments, uint32_t count, QVExternalVariableRef result)
{
    char* texts[3] = { NULL, NULL, NULL };
    if (count != 4) return false;
    for (uint32_t i = 0; i < 3; ++i)
        if (s_engine->variable_fetch(arguments[i], kQVExternalValueUTF8CString, &texts[i]) != 0)
            return false;
    QVExternalObjectRef object = NULL;
    char text[256];
    if (s_engine->object_resolve(texts[0], &object) != 0) {
        snprintf(text, sizeof text, "no object");
    } else {
        const char* key = texts[2][0] != '\0' ? texts[2] : NULL;
        QVExternalVariableRef before = NULL;
        s_engine->variable_create(&before);
        uint32_t get_code = s_engine->object_get(object, 0, texts[1], key, before);
        uint32_t set_code = s_engine->object_set(object, 0, texts[1], key, arguments[3]);
        QVExternalVariableRef after = NULL;
        s_engine->variable_create(&after);
        s_engine->object_get(object, 0, texts[1], key, after);
        char* one = NULL;
        char* two = NULL;
        s_engine->variable_fetch(before, kQVExternalValueUTF8CString, &one);
        s_engine->variable_fetch(after, kQVExternalValueUTF8CString, &two);
        snprintf(text, sizeof text, "[%s] -> [%s] (get %u, set %u)", one != NULL ? one : "",
            two != NULL ? two : "", get_code, set_code);
        free(one);
        free(two);
        s_engine->variable_release(before);
        s_engine->variable_release(after);
        s_engine->object_release(object);
    }
    for (uint32_t i = 0; i < 3; ++i)
        free(texts[i]);
    return StoreText(result, text);
}

/* xUpdate(chunk): redraws the object whole and over a rectangle; the two
 * codes. */
static bool Update(QVExternalVariableRef* arguments, uint32_t count, QVExternalVariableRef result)
{
    char* chunk = NULL;
    if (count != 1
        || s_engine->variable_fetch(arguments[0], kQVExternalValueUTF8CString, &chunk) != 0)
        return false;
    QVExternalObjectRef object = NULL;
    uint32_t resolved = s_engine->object_resolve(chunk, &object);
    free(chunk);
    if (resolved != 0) return StoreText(result, "no object");
    int32_t rect[4] = { 2, 2, 10, 8 };
    char text[64];
    snprintf(text, sizeof text, "%u %u", s_engine->object_update(object, 0, NULL),
        s_engine->object_update(object, 1, rect));
    s_engine->object_release(object);
    return StoreText(result, text);
}

/* xCounts(): how often the library was initialised and finalised. */
static bool Counts(QVExternalVariableRef* arguments, uint32_t count, QVExternalVariableRef result)
{
    (void)arguments;
    (void)count;
    char text[32];
    snprintf(text, sizeof text, "%d,%d", s_initialised, s_finalised);
    return StoreText(result, text);
}

/* xWho(): which library answered. */
static bool Who(QVExternalVariableRef* arguments, uint32_t count, QVExternalVariableRef result)
{
    (void)arguments;
    (void)count;
    return StoreText(result, "values");
}

/* The main-thread queue: how often the noted callback ran (cancelled runs
 * counted apart) and the code the last thread's request got. */
static atomic_int s_ran = 0;
static atomic_int s_cancelled = 0;
static atomic_int s_threadCode = -1;

static void Note(void* context, bool cancelled)
{
    (void)context;
    if (cancelled)
        atomic_fetch_add(&s_cancelled, 1);
    else
        atomic_fetch_add(&s_ran, 1);
}

static void* RequestFromThread(void* options)
{
    uint32_t code = s_engine->run_on_main_thread((void*)Note, NULL, (uint32_t)(uintptr_t)options);
    atomic_store(&s_threadCode, (int)code);
    return NULL;
}

/* xRun(options [, "thread"]): asks for the callback on the main thread with
 * the options, from this thread ("code N") or from a new one ("started");
 * xRun() answers "ran R cancelled C thread code T". The callback always
 * takes the cancel flag (option 2 is added). */
static bool Run(QVExternalVariableRef* arguments, uint32_t count, QVExternalVariableRef result)
{
    char text[64];
    if (count == 0) {
        snprintf(text, sizeof text, "ran %d cancelled %d thread code %d", atomic_load(&s_ran),
            atomic_load(&s_cancelled), atomic_load(&s_threadCode));
        return StoreText(result, text);
    }
    uint32_t options = 0;
    if (s_engine->variable_fetch(arguments[0], kQVExternalValueCardinal, &options) != 0) return false;
    options |= 2;
    if (count > 1) {
        pthread_t thread;
        atomic_store(&s_threadCode, -1);
        if (pthread_create(&thread, NULL, RequestFromThread, (void*)(uintptr_t)options) != 0)
            return false;
        pthread_detach(thread);
        return StoreText(result, "started");
    }
    snprintf(text, sizeof text, "code %u", s_engine->run_on_main_thread((void*)Note, NULL, options));
    return StoreText(result, text);
}

static QVExternalV1Entry s_handlers[] = {
    { kQVExternalHandlerTypeFunction, "xRun", Run },
    { kQVExternalHandlerTypeFunction, "xAdd", Add },
    { kQVExternalHandlerTypeFunction, "xFetch", Fetch },
    { kQVExternalHandlerTypeCommand, "xChange", Change },
    { kQVExternalHandlerTypeCommand, "xFail", Fail },
    { kQVExternalHandlerTypeFunction, "xEval", Eval },
    { kQVExternalHandlerTypeFunction, "xKeys", Keys },
    { kQVExternalHandlerTypeFunction, "xCounts", Counts },
    { kQVExternalHandlerTypeFunction, "xWho", Who },
    { kQVExternalHandlerTypeFunction, "xSend", Send },
    { kQVExternalHandlerTypeFunction, "xProp", Prop },
    { kQVExternalHandlerTypeFunction, "xUpdate", Update },
    { kQVExternalHandlerTypeNone, NULL, NULL },
};

static QVExternalDescription s_description = { { 0, 0 }, "values", s_handlers };

QVExternalDescription* QVExternalDescribe(void)
{
    return &s_description;
}

#ifndef QV_WITHOUT_INITIALIZE
bool QVExternalInitialize(const QVExternalInterface* engine)
{
    if (engine->version != QV_EXTERNAL_V1_VERSION) return false;
    s_engine = engine;
    s_initialised += 1;
    return true;
}
#endif

void QVExternalFinalize(void)
{
    s_finalised += 1;
}

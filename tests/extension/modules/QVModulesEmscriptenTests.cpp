// The JavaScript host module: JavaScript object values are equal by their
// host id, tell their host once when they go and pass through pointers as
// themselves; with no JavaScript host here, evaluation gives nothing and
// wrapping a handler fails.

#include "ModulesTestSupport.h"

#include "QVEmscripten.h"

#include "QVError.h"
#include "QVName.h"
#include "QVScript.h"
#include "QVString.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<int32_t> g_released;
void NoteRelease(int32_t id)
{
    g_released.push_back(id);
}
void Ignore(int32_t) { }

TEST(EmscriptenObjects, AreEqualByIdAndTellTheirHostOnceWhenTheyGo)
{
    g_released.clear();
    QVValueRef first = nullptr, second = nullptr, other = nullptr;
    ASSERT_TRUE(QVJSObjectCreate(7, NoteRelease, &first));
    ASSERT_TRUE(QVJSObjectCreate(7, Ignore, &second));
    ASSERT_TRUE(QVJSObjectCreate(8, nullptr, &other));
    EXPECT_EQ(QVValueGetTypeInfo(first), QVJSObjectTypeInfo());
    EXPECT_EQ(QVJSObjectGetID(first), 7);
    EXPECT_TRUE(QVValueIsEqualTo(first, second));
    EXPECT_EQ(QVValueHash(first), QVValueHash(second));
    EXPECT_FALSE(QVValueIsEqualTo(first, other));
    QVStringRef description = nullptr;
    ASSERT_TRUE(QVValueCopyDescription(first, &description));
    EXPECT_EQ(ModulesTestDescribe(description), "\"<javascript object 7>\"");
    QVValueRelease(description);

    // Through a pointer and back: the same value, one more reference.
    void* pointer = nullptr;
    QVEmscriptenPointerFromJSObject(first, &pointer);
    EXPECT_EQ(pointer, static_cast<void*>(first));
    QVValueRef back = nullptr;
    QVEmscriptenPointerToJSObject(pointer, &back);
    EXPECT_EQ(back, first);
    QVValueRelease(back);
    EXPECT_TRUE(g_released.empty());

    QVValueRelease(first);
    QVValueRelease(second);
    QVValueRelease(other);
    EXPECT_EQ(g_released, std::vector<int32_t> { 7 });
}

TEST(EmscriptenModule, EvaluationGivesNothingWithoutAJavaScriptHost)
{
    QVScriptModuleRef module = nullptr;
    ASSERT_TRUE(QVScriptLookupModule(QVNAME("com.tarnwick.emscripten"), &module));
    ASSERT_TRUE(QVScriptIsModuleUsable(module));
    QVScriptInstanceRef instance = nullptr;
    ASSERT_TRUE(QVScriptInstantiateModule(module, &instance));
    QVValueRef script = QVValueRetain(QVSTR("1 + 1"));
    QVValueRef result = nullptr;
    const bool called = QVScriptCallHandlerOfInstanceByName(
        instance, QVNAME("EvalJavaScript"), &script, 1, &result);
    QVErrorRef error = nullptr;
    if (!called && QVErrorCatch(&error)) {
        ADD_FAILURE() << ModulesTestDescribe(QVErrorGetMessage(error));
        QVValueRelease(error);
    }
    EXPECT_TRUE(called);
    EXPECT_EQ(ModulesTestDescribe(result), "nothing");
    QVValueRelease(result);
    QVValueRelease(script);
    QVErrorReset();
    QVScriptReleaseInstance(instance);
}

} // namespace

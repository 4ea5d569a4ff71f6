// The browser module run by the extension language's machine: library lists
// and dictionaries become lists and arrays, properties are found by name,
// and failures come back as false with a log line or as thrown errors.
#include "QVBrowser.h"

#include "QVError.h"
#include "QVForeign.h"
#include "QVName.h"
#include "QVScript.h"
#include "QVString.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Describe(QVValueRef value)
{
    QVStringRef description = nullptr;
    if (value == nullptr || !QVValueCopyDescription(value, &description))
        return "<none>";
    const char* text = QVStringGetCString(description);
    std::string result = text != nullptr ? text : "<?>";
    QVValueRelease(description);
    return result;
}

class BrowserModule : public ::testing::Test {
protected:
    void SetUp() override
    {
        QVScriptModuleRef module = nullptr;
        ASSERT_TRUE(QVScriptLookupModule(QVNAME("com.tarnwick.extensions.libbrowser"), &module));
        ASSERT_TRUE(QVScriptIsModuleUsable(module));
        ASSERT_TRUE(QVScriptInstantiateModule(module, &m_instance));
    }
    void TearDown() override
    {
        QVErrorReset();
        QVScriptReleaseInstance(m_instance);
    }

    static QVValueRef Pointer(void* pointer)
    {
        QVForeignValueRef value = nullptr;
        EXPECT_TRUE(QVForeignValueCreate(QVForeignPointerTypeInfo(), &pointer, &value));
        return value;
    }

    // Calls a handler: its result and its out argument, or "error: " and
    // the message it threw.
    std::string Call(const char* handler, std::vector<QVValueRef> arguments, std::string* r_out = nullptr)
    {
        QVValueRef result = nullptr;
        bool called = QVScriptCallHandlerOfInstanceByName(
            m_instance, QVNAME(handler), arguments.data(), uint32_t(arguments.size()), &result);
        std::string text;
        QVErrorRef error = nullptr;
        if (!called && QVErrorCatch(&error)) {
            text = "error: " + Describe(QVErrorGetMessage(error));
            QVValueRelease(error);
        } else {
            text = Describe(result);
        }
        if (r_out != nullptr)
            *r_out = Describe(arguments.back());
        for (QVValueRef argument : arguments)
            QVValueRelease(argument);
        QVValueRelease(result);
        return text;
    }

    QVScriptInstanceRef m_instance { nullptr };
};

TEST_F(BrowserModule, ListsAndDictionariesBecomeListsAndArrays)
{
    QVBrowserListRef list = nullptr, inner = nullptr;
    QVBrowserDictionaryRef dictionary = nullptr;
    ASSERT_TRUE(QVBrowserListCreate(&list, 6));
    ASSERT_TRUE(QVBrowserListCreate(&inner, 1));
    ASSERT_TRUE(QVBrowserDictionaryCreate(&dictionary, 1));
    QVBrowserListSetInteger(inner, 0, 1);
    QVBrowserDictionarySetInteger(dictionary, "k", 1);
    QVBrowserListSetBoolean(list, 0, true);
    QVBrowserListSetInteger(list, 1, 2);
    QVBrowserListSetDouble(list, 2, 2.5);
    QVBrowserListSetUTF8String(list, 3, "a");
    QVBrowserListSetList(list, 4, inner);
    QVBrowserListSetDictionary(list, 5, dictionary);
    std::string converted;
    EXPECT_EQ(Call("browserListToTWBList", { Pointer(list), QVValueRetain(kQVNull) }, &converted),
        "true");
    EXPECT_EQ(converted, "[true, 2, 2.500000, \"a\", [1], {k: 1}]");
    // A cell never set has no type a list can hold: false, and nothing out.
    QVBrowserListRef holed = nullptr;
    ASSERT_TRUE(QVBrowserListCreate(&holed, 2));
    QVBrowserListSetInteger(holed, 0, 5);
    EXPECT_EQ(Call("browserListToTWBList", { Pointer(holed), QVValueRetain(kQVNull) }, &converted),
        "false");
    EXPECT_EQ(converted, "<null>");
    QVBrowserListRelease(holed);
    QVBrowserListRelease(inner);
    QVBrowserDictionaryRelease(dictionary);
    QVBrowserListRelease(list);
}

TEST_F(BrowserModule, PropertiesAreFoundByNameAndFailuresThrow)
{
    const struct {
        const char* handler;
        const char* property;
        const char* answer;
    } cases[] = {
        { "browserGetProperty", "nope", "error: \"Unknown property: nope\"" },
        { "browserGetProperty", "url", "error: \"Error retrieving browser property: url\"" },
        { "browserGetProperty", "verticalScrollbarEnabled",
            "error: \"Error retrieving browser property: verticalScrollbarEnabled\"" },
        { "browserSetProperty", "userAgent", "error: \"Error setting browser property: userAgent\"" },
        { "browserSetProperty", "Url", "error: \"Unknown property: Url\"" },
    };
    for (auto& c : cases) {
        std::vector<QVValueRef> arguments = { Pointer(nullptr), QVValueRetain(QVSTR(c.property)) };
        if (std::string(c.handler) == "browserSetProperty")
            arguments.push_back(QVValueRetain(QVSTR("x")));
        EXPECT_EQ(Call(c.handler, arguments), c.answer) << c.handler << " " << c.property;
    }
}

} // namespace

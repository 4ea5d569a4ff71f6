// Binding strings: each field, the defaults, and every parse error.

#include "QVForeignBinding.h"

#include "ForeignTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Feeds binding strings to QVForeignBindingParse and compares the parsed fields, or the message of
// the pending error, with rows of expected values. One table covers C bindings and one Java
// bindings, each walked by its own test, while a third test checks table indexes and the objc
// prefix. A row whose error is not empty is done once the message matches, so it leaves its
// remaining fields at their defaults. A row that parses has its fields compared and its binding
// cleared before the next one.
struct BindingCase {
    const char* binding;
    bool has_table;
    // The error, or "" when the binding parses.
    const char* error;
    QVForeignBindingLanguage language = 0;
    const char* library = "";
    const char* function = "";
    QVCallingConvention convention = 0;
    QVForeignThreadAffinity affinity = 0;
};

constexpr QVForeignBindingLanguage kC = kQVForeignBindingLanguageC;
constexpr QVCallingConvention kCdecl = kQVCallingConventionMSCdecl;
constexpr QVForeignThreadAffinity kNone = kQVForeignThreadAffinityNone;
constexpr QVForeignThreadAffinity kUI = kQVForeignThreadAffinityUI;

// The rows follow the shape language:library>function!convention?affinity, in which all but the
// function can be left out; the defaults are C, an empty library, cdecl and no affinity. So
// c:lib>f!DEFAULT?UI splits into c, lib, f, DEFAULT and UI, and DEFAULT also ends up as cdecl.
// Convention and affinity words are accepted in either case, as ui and UI show.
const BindingCase kCCases[] = {
    { "user32>MessageBeep!stdcall", false, "", kC, "user32", "MessageBeep",
        kQVCallingConventionStdCall, kNone },
    // No library part: a function of the program itself.
    { "MessageBeep", false, "", kC, "", "MessageBeep", kCdecl, kNone },
    // A trailing ">" keeps the library empty and names the function.
    { "lib>", false, "", kC, "", "lib", kCdecl, kNone },
    // With the function field empty the convention text is the function.
    { "lib>!cdecl", false, "", kC, "lib", "cdecl", kCdecl, kNone },
    { "c:lib>f!DEFAULT?UI", false, "", kC, "lib", "f", kCdecl, kUI },
    { "lib>f!Pascal", false, "", kC, "lib", "f", kQVCallingConventionPascal, kNone },
    { "lib>f!sysv?ui", false, "", kC, "lib", "f", kQVCallingConventionSysV, kUI },
    { "f?ui", false, "", kC, "", "f", kCdecl, kUI },
    { "./folder/lib.so>f", false, "", kC, "./folder/lib.so", "f", kCdecl, kNone },
    // A number names a table entry only for a module with a table.
    { "19", false, "", kC, "", "19", kCdecl, kNone },
    { "lib>f!vectorcall", false, "unknown calling convention" },
    { "lib>f?main", false, "unknown thread affinity specified in binding string" },
    { "lib>?ui", false, "no function specified in binding string" },
    { "python:f", false, "unknown language" },
    // Language names compare exactly.
    { "C:f", false, "unknown language" },
};

TEST(QVForeignBinding, CBindingsParseByField)
{
    for (const BindingCase& row : kCCases) {
        SCOPED_TRACE(row.binding);
        QVForeignBinding binding;
        // The temporary string is released at the end of this statement, yet the fields are read
        // later, so the binding has to hold its own references to its texts.
        bool parsed = QVForeignBindingParse(TestString(row.binding), row.has_table, &binding);
        if (*row.error != 0) {
            EXPECT_FALSE(parsed);
            // Catching the message also clears the pending error, so the next row starts without
            // one.
            EXPECT_EQ(CatchMessage(), row.error);
            continue;
        }
        ASSERT_TRUE(parsed) << CatchMessage();
        EXPECT_EQ(binding.language, row.language);
        EXPECT_EQ(TextOf(binding.library), row.library);
        EXPECT_EQ(TextOf(binding.function), row.function);
        EXPECT_EQ(binding.convention, row.convention);
        EXPECT_EQ(binding.affinity, row.affinity);
        QVForeignBindingClear(&binding);
    }
}

TEST(QVForeignBinding, TableIndexAndObjcParseToTheirLanguage)
{
    QVForeignBinding binding;
    // The same text parses as a C function name in the table above; passing true for the module's
    // table is what turns it into index 19.
    ASSERT_TRUE(QVForeignBindingParse(TestString("19"), true, &binding));
    EXPECT_EQ(binding.language, kQVForeignBindingLanguageBuiltin);
    EXPECT_EQ(binding.index, 19);

    ASSERT_TRUE(QVForeignBindingParse(TestString("objc:NSObject>alloc"), false, &binding));
    EXPECT_EQ(binding.language, kQVForeignBindingLanguageObjc);
    QVForeignBindingClear(&binding);
}

// The defaults serve two kinds of row: those that expect an error, and those whose arguments or
// signature really are empty.
struct JavaCase {
    const char* binding;
    const char* error;
    const char* class_name = "";
    const char* name = "";
    const char* arguments = "";
    const char* return_signature = "";
    QVJavaCallType call_type = 0;
    QVForeignThreadAffinity affinity = 0;
};

// Java rows read as java:class>method(arguments)result!kind?affinity. A get. or set. in front of
// the method is cut off and selects a getter or setter, which !static turns into the static form.
// So java:Foo>set.count(I)V?ui gives class Foo, name count, arguments I, result V, a setter, on
// the UI thread. The names new and interface select a constructor and an interface proxy but stay
// in the name field.
const JavaCase kJavaCases[] = {
    { "java:java.lang.Math>abs(I)I!static", "", "java.lang.Math", "abs", "I", "I",
        kQVJavaCallTypeStatic, kNone },
    { "java:Foo>get.count()I!STATIC", "", "Foo", "count", "", "I", kQVJavaCallTypeStaticGetter,
        kNone },
    { "java:Foo>set.count(I)V!static", "", "Foo", "count", "I", "V", kQVJavaCallTypeStaticSetter,
        kNone },
    { "java:Foo>get.count()I", "", "Foo", "count", "", "I", kQVJavaCallTypeGetter, kNone },
    { "java:Foo>set.count(I)V?ui", "", "Foo", "count", "I", "V", kQVJavaCallTypeSetter, kUI },
    { "java:Foo>new()V", "", "Foo", "new", "", "V", kQVJavaCallTypeConstructor, kNone },
    { "java:Foo>interface", "", "Foo", "interface", "", "", kQVJavaCallTypeInterfaceProxy, kNone },
    { "java:Foo>run()V!nonvirtual", "", "Foo", "run", "", "V", kQVJavaCallTypeNonVirtual, kNone },
    { "java:Foo>run()V!instance?UI", "", "Foo", "run", "", "V", kQVJavaCallTypeInstance, kUI },
    { "java:Foo>run()V!virtual", "unknown calling convention" },
    { "java:Foo>run()V?main", "unknown thread affinity specified in binding string" },
};

TEST(QVForeignBinding, JavaBindingsParseByField)
{
    for (const JavaCase& row : kJavaCases) {
        SCOPED_TRACE(row.binding);
        QVForeignBinding binding;
        bool parsed = QVForeignBindingParse(TestString(row.binding), false, &binding);
        if (*row.error != 0) {
            EXPECT_FALSE(parsed);
            EXPECT_EQ(CatchMessage(), row.error);
            continue;
        }
        ASSERT_TRUE(parsed) << CatchMessage();
        EXPECT_EQ(binding.language, kQVForeignBindingLanguageJava);
        EXPECT_EQ(TextOf(binding.library), row.class_name);
        EXPECT_EQ(TextOf(binding.function), row.name);
        EXPECT_EQ(TextOf(binding.arguments), row.arguments);
        EXPECT_EQ(TextOf(binding.return_signature), row.return_signature);
        EXPECT_EQ(binding.call_type, row.call_type);
        EXPECT_EQ(binding.affinity, row.affinity);
        QVForeignBindingClear(&binding);
    }
}

} // namespace

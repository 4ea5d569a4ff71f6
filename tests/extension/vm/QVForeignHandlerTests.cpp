// Foreign handlers: binding against libraries, the program's exports and a
// built-in table, and calls into the fixture library that marshal integers,
// doubles, out and inout pointers, variadic arguments and callbacks.

#include "QVForeignHandler.h"

#include "QVForeignLibraries.h"

#include "ForeignTestSupport.h"
#include "QVForeign.h"
#include "QVName.h"
#include "QVNumber.h"
#include "QVRecord.h"
#include "QVTypeInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Binds foreign handlers to functions of a native fixture library, to a function this program
// exports and to entries of a table, then calls them and checks results, outputs and error
// messages. HandlerType, Held and Bound release what they hold at the end of their scope, so a
// test that stops at a failed assertion still cleans up. A call takes an array of argument values,
// a place for the result and, for out and inout parameters, an outputs array with one slot per
// parameter. The test class registers the exports before each test and removes them and the hooks
// afterwards.
constexpr QVHandlerTypeFieldMode kIn = kQVHandlerTypeFieldModeIn;
constexpr QVHandlerTypeFieldMode kOut = kQVHandlerTypeFieldModeOut;
constexpr QVHandlerTypeFieldMode kInOut = kQVHandlerTypeFieldModeInOut;
constexpr QVHandlerTypeFieldMode kVariadic = kQVHandlerTypeFieldModeVariadic;

// A foreign handler type, released with the holder.
class HandlerType {
public:
    // ASSERT macros cannot be used in a constructor, so a failed creation is only recorded and the
    // test runs on.
    HandlerType(std::vector<QVHandlerTypeInfoParameter> parameters, QVTypeInfoRef result)
    {
        EXPECT_TRUE(QVForeignHandlerTypeInfoCreate(
            parameters.data(), int32_t(parameters.size()), result, &m_type));
    }
    ~HandlerType() { QVValueRelease(m_type); }
    HandlerType(const HandlerType&) = delete;
    HandlerType& operator=(const HandlerType&) = delete;
    operator QVTypeInfoRef() const { return m_type; }

private:
    QVTypeInfoRef m_type = nullptr;
};

// A held value.
class Held {
public:
    Held() = default;
    // Takes over the caller's reference instead of adding one. A borrowed value has to be retained
    // first, as the tests do with kQVEmptyString.
    explicit Held(QVValueRef value)
        : m_value(value)
    {
    }
    ~Held() { QVValueRelease(m_value); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    // Gives a place for a call to write a new value. The old value is released first, so one Held
    // can receive several results in turn, and the null left behind shows when a failing call
    // wrote nothing. This runs before the call itself, so the same Held must not be both argument
    // and result.
    QVValueRef* Out()
    {
        QVValueRelease(m_value);
        m_value = nullptr;
        return &m_value;
    }
    operator QVValueRef() const { return m_value; }

private:
    // Has to stay the only data member, in a class without virtual methods: the tests cast the
    // address of a Held to QVValueRef* and pass it as an array of one argument.
    QVValueRef m_value = nullptr;
};

// Returns a new reference, which the tests hand straight to a Held or, in MultiplyInvoke, to the
// caller through r_result.
QVValueRef Number(double real)
{
    QVNumberRef number = nullptr;
    EXPECT_TRUE(QVNumberCreateWithReal(real, &number));
    return number;
}

// The contents go in by address, so T must have the size and layout of the type: int8_t for
// kQVSInt8TypeInfo, float for kQVFloatTypeInfo.
template<typename T> QVValueRef Foreign(QVTypeInfoRef type, T contents)
{
    QVForeignValueRef value = nullptr;
    EXPECT_TRUE(QVForeignValueCreate(type, &contents, &value));
    return value;
}

// Checks that the value is a foreign one but not which type it has, so T must match the type the
// handler declares: uint8_t for a bool result, void* for a pointer.
template<typename T> T ContentsOf(QVValueRef value)
{
    EXPECT_EQ(QVValueGetTypeCode(value), kQVValueTypeCodeForeignValue);
    return *static_cast<T*>(QVForeignValueGetContentsPtr(static_cast<QVForeignValueRef>(value)));
}

std::string FixtureBinding(const char* function)
{
    return std::string(QV_FOREIGN_FIXTURE) + ">" + function;
}

// The module name fixture and handler name h are what the expected messages print as fixture.h.
// Without a table, a binding that is just a number finds no function.
QVForeignHandlerSite Site(
    const QVForeignTableEntry* table = nullptr, const QVNameRef* parameter_names = nullptr)
{
    return QVForeignHandlerSite { nullptr, QVNAME("fixture"), QVNAME("h"), table, parameter_names };
}

// A bound handler, released with the holder.
class Bound {
public:
    // Binds without an out flag, so a function that is not found raises an error. The message is
    // caught at once, which lets tests compare it later and leaves nothing pending for TearDown to
    // complain about.
    Bound(QVTypeInfoRef type, const std::string& binding,
        const QVForeignTableEntry* table = nullptr, const QVNameRef* parameter_names = nullptr)
    {
        // The site ends with this constructor while the handler is called later, so a handler
        // cannot rely on the address of its site.
        QVForeignHandlerSite site = Site(table, parameter_names);
        m_bound
            = QVForeignHandlerBind(&site, type, TestString(binding.c_str()), nullptr, &m_handler);
        m_error = m_bound ? "" : CatchMessage();
    }
    ~Bound() { QVForeignHandlerRelease(m_handler); }
    Bound(const Bound&) = delete;
    Bound& operator=(const Bound&) = delete;
    operator QVForeignHandlerRef() const { return m_handler; }
    bool bound() const { return m_bound; }
    const std::string& error() const { return m_error; }

private:
    QVForeignHandlerRef m_handler = nullptr;
    bool m_bound = false;
    std::string m_error;
};

int32_t ProgramTriple(int32_t value)
{
    return value * 3;
}

// The pair of nulls ends the list; new exports go before it.
QVForeignProgramExport kTestExports[] = {
    { "test_triple", reinterpret_cast<void*>(&ProgramTriple) },
    { nullptr, nullptr },
};
// Registered by address, so it needs static storage to stay valid until TearDown unregisters it.
QVForeignProgramExportTable s_testTable = { kTestExports, nullptr };

class QVForeignHandlerTest : public testing::Test {
protected:
    void SetUp() override { QVForeignRegisterProgramExports(&s_testTable); }
    // Exports and callbacks are global to the process, so each test has to put them back or the
    // next would run with its hooks.
    void TearDown() override
    {
        QVForeignUnregisterProgramExports(&s_testTable);
        QVForeignSetCanAccessExternalCallback(nullptr);
        QVForeignSetLoadLibraryCallback(nullptr);
        // An error that a test forgot fails that test here. The message is evaluated only on
        // failure, and catching it keeps the error from reaching the next test.
        EXPECT_FALSE(QVErrorIsPending()) << CatchMessage();
    }

    // Takes one 32-bit integer and returns one. Binding cannot see the signature of a C function,
    // so tests that only bind also use this type for fixture_add, which takes two; a test that
    // calls fixture_add needs a type with both parameters.
    HandlerType m_intToInt { { { kQVSInt32TypeInfo, kIn } }, kQVSInt32TypeInfo };
};

// Where a binding leads, with and without the out flag.
struct BindCase {
    const char* name;
    // A std::string rather than a C string, because the fixture's path is joined with the function
    // name at run time.
    std::string binding;
    // Bound with the out flag; otherwise the flag is false and this is the
    // error raised without it.
    bool bound;
    const char* error;
};

bool DenyExternal()
{
    return false;
}

TEST_F(QVForeignHandlerTest, BindingsFindTheirFunctionOrSayWhyNot)
{
    const BindCase cases[] = {
        { "library by path", FixtureBinding("fixture_add"), true, "" },
        { "library from the program's folder",
            std::string("./") + QV_FOREIGN_FIXTURE_NAME + ">fixture_add!CDECL?ui", true, "" },
        { "the program's exports", "test_triple", true, "" },
        // The program library holds its exports, not whatever the process
        // has loaded.
        { "not among the exports", "puts", false, "Unable to bind foreign handler fixture.h" },
        { "missing function", FixtureBinding("fixture_missing"), false,
            "Unable to bind foreign handler fixture.h" },
        { "missing library", "/nonexistent/libnothing.so>f", false,
            "unable to load foreign library" },
        { "objc", "objc:NSObject>alloc", false, "objc binding not supported on this platform" },
        // Java methods are never found here.
        { "java", "java:java.lang.Math>abs(I)I!static", false,
            "Unable to bind foreign handler fixture.h" },
    };
    // Each row is bound twice: first with the out flag, where a function that cannot be bound is
    // no error, then through Bound without it, where the same binding must raise the row's
    // message.
    for (const BindCase& row : cases) {
        SCOPED_TRACE(row.name);
        QVForeignHandlerSite site = Site();
        // Starts as the opposite of the expected value, so a bind that never writes the flag fails
        // the check below.
        bool bound = !row.bound;
        QVForeignHandlerRef handler = nullptr;
        // Succeeds for every row, even those that find nothing: with the flag given, the outcome
        // is told by the flag and by a null handler, and no error may be left pending.
        ASSERT_TRUE(QVForeignHandlerBind(
            &site, m_intToInt, TestString(row.binding.c_str()), &bound, &handler))
            << CatchMessage();
        EXPECT_EQ(bound, row.bound);
        EXPECT_EQ(handler != nullptr, row.bound);
        EXPECT_FALSE(QVErrorIsPending());
        if (handler != nullptr) {
            EXPECT_EQ(QVForeignHandlerGetState(handler), kQVForeignHandlerStateNative);
            EXPECT_NE(QVForeignHandlerGetFunctionPtr(handler), nullptr);
        }
        QVForeignHandlerRelease(handler);

        Bound strict(m_intToInt, row.binding);
        EXPECT_EQ(strict.bound(), row.bound);
        EXPECT_EQ(strict.error(), row.error);
    }
}

TEST_F(QVForeignHandlerTest, ExternalCodeDeniedLoadsNothing)
{
    QVForeignSetCanAccessExternalCallback(DenyExternal);
    // The second binding names no library, so the refusal is shown to cover the program's own
    // exports as well as libraries loaded from disk.
    for (std::string binding : { FixtureBinding("fixture_add"), std::string("test_triple") }) {
        SCOPED_TRACE(binding);
        Bound strict(m_intToInt, binding);
        EXPECT_FALSE(strict.bound());
        EXPECT_EQ(strict.error(), "unable to load foreign library");
    }
}

// The name last passed to RecordingLoader, with a reference of its own; null means the hook has
// not run since the last reset.
QVStringRef s_hookName = nullptr;

// Opens the fixture library whatever name is asked for, so a binding can succeed under a name that
// stands for no real file.
bool RecordingLoader(QVScriptModule*, QVStringRef name, QVSLibraryRef* r_library)
{
    // Retained because the test reads the name after the bind has returned. The reference is
    // overwritten, not released, if the hook runs again, so the test releases it between binds.
    s_hookName = static_cast<QVStringRef>(QVValueRetain(name));
    return QVSLibraryCreateWithPath(TestString(QV_FOREIGN_FIXTURE), r_library);
}

TEST_F(QVForeignHandlerTest, TheLoaderHookLoadsNamedLibrariesButNotTheProgram)
{
    QVForeignSetLoadLibraryCallback(RecordingLoader);
    Bound named(m_intToInt, "kesfixture>fixture_add");
    EXPECT_TRUE(named.bound()) << named.error();
    EXPECT_EQ(TextOf(s_hookName), "kesfixture");
    QVValueRelease(s_hookName);
    // Back to null, so that the check after the second bind proves the hook was not called for a
    // binding without a library.
    s_hookName = nullptr;

    Bound program(m_intToInt, "test_triple");
    EXPECT_TRUE(program.bound()) << program.error();
    EXPECT_EQ(s_hookName, nullptr);
}

// A table entry gets the place for its result and an array of argument addresses. For an in
// parameter the address leads straight to the value, so a single cast and dereference reads the
// integer.
void EntryNegate(void* result, void** arguments)
{
    *static_cast<int32_t*>(result) = -*static_cast<int32_t*>(arguments[0]);
}

// Counts down, whatever its name says. The result tells whether the counter was above zero before
// the step: 2 gives 1 as the result and leaves 1, while 0 gives 0 and stays, since an unsigned
// counter would otherwise wrap. The extra dereference is there because the parameter is inout.
void EntryIncrement(void* result, void** arguments)
{
    uint32_t* counter = *static_cast<uint32_t**>(arguments[0]);
    *static_cast<uint8_t*>(result) = *counter != 0;
    if (*counter != 0) *counter -= 1;
}

// The position is the index used in a binding: "0" is EntryNegate and "1" is EntryIncrement. The
// null marks the end, which is how index 2 is known to be out of range.
const QVForeignTableEntry kTable[] = { EntryNegate, EntryIncrement, nullptr };

TEST_F(QVForeignHandlerTest, TableIndexesBindEntriesOfTheModulesTable)
{
    Bound negate(m_intToInt, "0", kTable);
    ASSERT_TRUE(negate.bound()) << negate.error();
    // A table entry is bound in the builtin state, whereas library functions and exports are in
    // the native one.
    EXPECT_EQ(QVForeignHandlerGetState(negate), kQVForeignHandlerStateBuiltin);
    Held argument(Number(5));
    Held result;
    ASSERT_TRUE(QVForeignHandlerCall(negate, (QVValueRef*)&argument, 1, result.Out(), nullptr))
        << CatchMessage();
    EXPECT_EQ(ContentsOf<int32_t>(result), -5);

    // An inout argument reaches the entry as the address of its storage.
    HandlerType counted({ { kQVUIntTypeInfo, kInOut } }, kQVBoolTypeInfo);
    Bound repeat(counted, "1", kTable);
    ASSERT_TRUE(repeat.bound()) << repeat.error();
    Held count(Foreign<uint32_t>(kQVUIntTypeInfo, 2));
    QVValueRef outputs[1];
    ASSERT_TRUE(QVForeignHandlerCall(repeat, (QVValueRef*)&count, 1, result.Out(), outputs));
    EXPECT_EQ(ContentsOf<uint8_t>(result), 1);
    EXPECT_EQ(ContentsOf<uint32_t>(outputs[0]), 1u);
    // Output values belong to the caller, so each one that is not null has to be released or taken
    // over by a Held.
    QVValueRelease(outputs[0]);

    // Past the table's end, and a number in a module without a table.
    Bound beyond(m_intToInt, "2", kTable);
    EXPECT_EQ(beyond.error(), "Unable to bind foreign handler fixture.h");
    Bound negative(m_intToInt, "-1", kTable);
    EXPECT_EQ(negative.error(), "Unable to bind foreign handler fixture.h");
    Bound plain(m_intToInt, "0");
    EXPECT_EQ(plain.error(), "Unable to bind foreign handler fixture.h");
}

TEST_F(QVForeignHandlerTest, CallsPassIntegersAndDoublesByValue)
{
    HandlerType add({ { kQVSInt32TypeInfo, kIn }, { kQVSInt32TypeInfo, kIn } }, kQVSInt32TypeInfo);
    Bound bound_add(add, FixtureBinding("fixture_add"));
    ASSERT_TRUE(bound_add.bound()) << bound_add.error();
    // A number and a foreign value of the parameter's own type.
    Held a(Number(-40));
    Held b(Foreign<int32_t>(kQVSInt32TypeInfo, 82));
    QVValueRef arguments[] = { a, b };
    Held result;
    ASSERT_TRUE(QVForeignHandlerCall(bound_add, arguments, 2, result.Out(), nullptr))
        << CatchMessage();
    EXPECT_EQ(ContentsOf<int32_t>(result), 42);

    HandlerType scale(
        { { kQVDoubleTypeInfo, kIn }, { kQVDoubleTypeInfo, kIn } }, kQVDoubleTypeInfo);
    Bound bound_scale(scale, FixtureBinding("fixture_scale"));
    Held x(Number(1.25));
    // A float value is accepted for a double parameter and widened. 1.25 and 4 are exact in
    // binary, so the product can be compared with 5.0 exactly.
    Held factor(Foreign<float>(kQVFloatTypeInfo, 4.0f));
    QVValueRef scaled[] = { x, factor };
    ASSERT_TRUE(QVForeignHandlerCall(bound_scale, scaled, 2, result.Out(), nullptr))
        << CatchMessage();
    EXPECT_EQ(ContentsOf<double>(result), 5.0);

    Bound program(m_intToInt, "test_triple");
    Held seven(Number(7));
    ASSERT_TRUE(QVForeignHandlerCall(program, (QVValueRef*)&seven, 1, result.Out(), nullptr));
    EXPECT_EQ(ContentsOf<int32_t>(result), 21);
}

TEST_F(QVForeignHandlerTest, OutAndInOutArgumentsComeBackAsNewValues)
{
    HandlerType divide({ { kQVSInt32TypeInfo, kIn }, { kQVSInt32TypeInfo, kIn },
                           { kQVSInt32TypeInfo, kOut }, { kQVSInt32TypeInfo, kOut } },
        kQVNullTypeInfo);
    Bound bound_divide(divide, FixtureBinding("fixture_divide"));
    ASSERT_TRUE(bound_divide.bound()) << bound_divide.error();
    Held dividend(Number(23));
    Held divisor(Number(5));
    // Out arguments are not read: an unassigned one is fine.
    QVValueRef arguments[] = { dividend, divisor, nullptr, nullptr };
    // Left uninitialised on purpose of the checks below: the nulls found in slots 0 and 1 can only
    // have been written by the call, which fills the slots of in parameters too.
    QVValueRef outputs[4];
    Held result;
    ASSERT_TRUE(QVForeignHandlerCall(bound_divide, arguments, 4, result.Out(), outputs))
        << CatchMessage();
    // A function without a result gives the value kQVNull, not a null pointer; a null pointer is
    // what a failed call leaves.
    EXPECT_EQ(QVValueRef(result), kQVNull);
    EXPECT_EQ(outputs[0], nullptr);
    EXPECT_EQ(outputs[1], nullptr);
    // 23 divided by 5 is 4 with remainder 3, so swapped out slots would show up here.
    EXPECT_EQ(ContentsOf<int32_t>(outputs[2]), 4);
    EXPECT_EQ(ContentsOf<int32_t>(outputs[3]), 3);
    QVValueRelease(outputs[2]);
    QVValueRelease(outputs[3]);

    HandlerType increment({ { kQVUInt32TypeInfo, kInOut } }, kQVNullTypeInfo);
    Bound bound_increment(increment, FixtureBinding("fixture_increment"));
    // Goes in as a plain number and comes back in outputs[0] as a foreign value of the parameter's
    // type, with 7 raised to 8.
    Held counter(Number(7));
    ASSERT_TRUE(
        QVForeignHandlerCall(bound_increment, (QVValueRef*)&counter, 1, result.Out(), outputs));
    EXPECT_EQ(ContentsOf<uint32_t>(outputs[0]), 8u);
    QVValueRelease(outputs[0]);
}

TEST_F(QVForeignHandlerTest, AnOutPointerStartsNullAndAnUnsetOneComesBackNull)
{
    HandlerType find({ { kQVSInt32TypeInfo, kIn }, { kQVPointerTypeInfo, kOut } }, kQVNullTypeInfo);
    Bound bound_find(find, FixtureBinding("fixture_find"));
    ASSERT_TRUE(bound_find.bound()) << bound_find.error();
    HandlerType read({ { kQVPointerTypeInfo, kIn } }, kQVSInt32TypeInfo);
    Bound bound_read(read, FixtureBinding("fixture_read"));

    Held found_key(Number(1));
    QVValueRef arguments[] = { found_key, nullptr };
    QVValueRef outputs[2];
    Held result;
    ASSERT_TRUE(QVForeignHandlerCall(bound_find, arguments, 2, result.Out(), outputs));
    // Takes over the reference in outputs[1], so it is not released by hand, unlike the one at the
    // end of this test.
    Held pointer(outputs[1]);
    ASSERT_NE(ContentsOf<void*>(pointer), nullptr);
    // Passes the pointer back as an in argument; reading 99 through it shows that the address
    // survived the trip through a value.
    ASSERT_TRUE(QVForeignHandlerCall(bound_read, (QVValueRef*)&pointer, 1, result.Out(), nullptr));
    EXPECT_EQ(ContentsOf<int32_t>(result), 99);

    // For key 0 the function does not touch its out pointer, so the kQVNull checked below can only
    // come from storage that the call itself cleared, not from the pointer found before.
    Held missing_key(Number(0));
    arguments[0] = missing_key;
    ASSERT_TRUE(QVForeignHandlerCall(bound_find, arguments, 2, result.Out(), outputs));
    EXPECT_EQ(outputs[1], kQVNull);
    QVValueRelease(outputs[1]);
}

TEST_F(QVForeignHandlerTest, VariadicArgumentsArePromotedPerCall)
{
    HandlerType sum_ints(
        { { kQVSInt32TypeInfo, kIn }, { kQVAnyTypeInfo, kVariadic } }, kQVSInt32TypeInfo);
    Bound ints(sum_ints, FixtureBinding("fixture_sum_ints"));
    ASSERT_TRUE(ints.bound()) << ints.error();
    Held count(Number(3));
    // Negative and narrow, to check that promotion keeps the sign: -3 + 500 + 7 is 504, while an
    // int8 widened without its sign would count as 253 and give 760.
    Held small(Foreign<int8_t>(kQVSInt8TypeInfo, -3));
    Held wide(Foreign<uint16_t>(kQVUInt16TypeInfo, 500));
    Held plain(Foreign<int32_t>(kQVSInt32TypeInfo, 7));
    QVValueRef arguments[] = { count, small, wide, plain };
    Held result;
    ASSERT_TRUE(QVForeignHandlerCall(ints, arguments, 4, result.Out(), nullptr)) << CatchMessage();
    EXPECT_EQ(ContentsOf<int32_t>(result), 504);
    // The same handler with fewer extra arguments prepares its own interface.
    Held one(Number(1));
    QVValueRef fewer[] = { one, wide };
    ASSERT_TRUE(QVForeignHandlerCall(ints, fewer, 2, result.Out(), nullptr));
    EXPECT_EQ(ContentsOf<int32_t>(result), 500);

    HandlerType sum_doubles(
        { { kQVSInt32TypeInfo, kIn }, { kQVAnyTypeInfo, kVariadic } }, kQVDoubleTypeInfo);
    Bound doubles(sum_doubles, FixtureBinding("fixture_sum_doubles"));
    Held two(Number(2));
    // A C variadic call passes a float as a double, and the fixture reads doubles, so an
    // unpromoted 1.5 would be misread. 1.5 + 2.25 is exactly 3.75.
    Held single(Foreign<float>(kQVFloatTypeInfo, 1.5f));
    Held full(Foreign<double>(kQVDoubleTypeInfo, 2.25));
    QVValueRef reals[] = { two, single, full };
    ASSERT_TRUE(QVForeignHandlerCall(doubles, reals, 3, result.Out(), nullptr)) << CatchMessage();
    EXPECT_EQ(ContentsOf<double>(result), 3.75);
}

// A handler value that multiplies its two arguments, or, while s_recurse is
// set, calls back into the native function that called it, without end.
struct CallbackState {
    // This and self are borrowed, not retained: the test that sets them keeps both alive for as
    // long as the callback can run.
    QVForeignHandlerRef apply;
    QVValueRef self;
    bool recurse;
    // Counts the nested calls made while recurse is set, so the test can tell how deep they went.
    uint32_t depth;
};
// MultiplyInvoke makes no use of its first argument, so the state reaches it through this global,
// which must be set before the native function is called.
CallbackState s_callback;

// Runs when native code calls the function pointer made from the handler value. The C integers
// arrive as number values, which the casts below depend on, and the real result is converted back
// to the 32-bit integer the callback type declares: 6 and 7 give 42.
bool MultiplyInvoke(void*, QVValueRef* arguments, uint32_t count, QVValueRef* r_result)
{
    if (count != 2) return false;
    double a = QVNumberFetchAsReal(static_cast<QVNumberRef>(arguments[0]));
    double b = QVNumberFetchAsReal(static_cast<QVNumberRef>(arguments[1]));
    if (!s_callback.recurse) {
        *r_result = Number(a * b);
        return true;
    }
    ++s_callback.depth;
    // The same three arguments the test passed at first, so each level calls fixture_apply, which
    // calls this function again.
    QVValueRef again[] = { s_callback.self, arguments[0], arguments[1] };
    return QVForeignHandlerCall(s_callback.apply, again, 3, r_result, nullptr);
}

const QVHandlerCallbacks kMultiplyCallbacks = { 0, nullptr, MultiplyInvoke, nullptr, nullptr };

TEST_F(QVForeignHandlerTest, HandlerValuesBecomeFunctionsNativeCodeCallsBack)
{
    HandlerType callback(
        { { kQVSInt32TypeInfo, kIn }, { kQVSInt32TypeInfo, kIn } }, kQVSInt32TypeInfo);
    // Using a handler type as a parameter type is what makes the call turn the handler value into
    // a C function pointer.
    HandlerType apply({ { callback, kIn }, { kQVSInt32TypeInfo, kIn }, { kQVSInt32TypeInfo, kIn } },
        kQVSInt32TypeInfo);
    Bound bound_apply(apply, FixtureBinding("fixture_apply"));
    ASSERT_TRUE(bound_apply.bound()) << bound_apply.error();

    QVHandlerRef multiply = nullptr;
    ASSERT_TRUE(QVHandlerCreate(callback, &kMultiplyCallbacks, nullptr, &multiply));
    Held held_multiply(reinterpret_cast<QVValueRef>(multiply));
    Held six(Number(6));
    Held seven(Number(7));
    QVValueRef arguments[] = { held_multiply, six, seven };
    Held result;
    // Both references are borrowed from locals of this test, which is why the state is emptied
    // again at the end.
    s_callback = CallbackState { bound_apply, held_multiply, false, 0 };
    ASSERT_TRUE(QVForeignHandlerCall(bound_apply, arguments, 3, result.Out(), nullptr))
        << CatchMessage();
    EXPECT_EQ(ContentsOf<int32_t>(result), 42);

    // Native code that calls back into a handler that calls native code
    // again stops at the stack guard, and every level fails.
    s_callback.recurse = true;
    EXPECT_FALSE(QVForeignHandlerCall(bound_apply, arguments, 3, result.Out(), nullptr));
    EXPECT_EQ(CatchMessage(), "native stack exhausted");
    // Guards against a pass for the wrong reason: a call refused at the first level would give a
    // depth of 0 or 1.
    EXPECT_GT(s_callback.depth, 10u);
    // The handler and the value it points at are released when this test returns, so no later test
    // may find them here.
    s_callback = CallbackState {};
}

TEST_F(QVForeignHandlerTest, ReferencesPassTheValueAndKeepCountsBalanced)
{
    // Two different reference types, string and any, both have to hand the bare value reference to
    // C; if either were wrapped or copied, fixture_same would see two addresses.
    HandlerType same({ { kQVStringTypeInfo, kIn }, { kQVAnyTypeInfo, kIn } }, kQVCBoolTypeInfo);
    Bound bound_same(same, FixtureBinding("fixture_same"));
    ASSERT_TRUE(bound_same.bound()) << bound_same.error();
    QVStringRef text = nullptr;
    ASSERT_TRUE(QVStringFormat(&text, "%s-%d", "text", 5));
    Held held_text(text);
    // Taken after held_text took over its reference and before the call, so any retain the call
    // does not undo shows as a difference.
    uint32_t before = QVValueGetRetainCount(text);
    QVValueRef arguments[] = { text, text };
    Held result;
    ASSERT_TRUE(QVForeignHandlerCall(bound_same, arguments, 2, result.Out(), nullptr));
    EXPECT_EQ(ContentsOf<uint8_t>(result), 1);
    EXPECT_EQ(QVValueGetRetainCount(text), before);
}

TEST_F(QVForeignHandlerTest, CallErrorsNameTheHandler)
{
    HandlerType add({ { kQVSInt32TypeInfo, kIn }, { kQVSInt8TypeInfo, kIn } }, kQVSInt32TypeInfo);
    // One entry per parameter. The null second name is printed as nothing, which is why the
    // unassigned message below has two spaces after the word variable.
    const QVNameRef names[] = { QVNAME("left"), nullptr };
    Bound bound_add(add, FixtureBinding("fixture_add"), nullptr, names);
    ASSERT_TRUE(bound_add.bound()) << bound_add.error();
    HandlerType sum_ints(
        { { kQVSInt32TypeInfo, kIn }, { kQVAnyTypeInfo, kVariadic } }, kQVSInt32TypeInfo);
    Bound ints(sum_ints, FixtureBinding("fixture_sum_ints"));

    // An aggregate of 520 64-bit integers needs more storage than one call has.
    QVTypeInfoRef large_type = nullptr;
    // Each g describes one 64-bit integer, so the value takes 520 times 8, or 4160 bytes.
    ASSERT_TRUE(QVAggregateTypeInfo(std::string(520, 'g').c_str(), &large_type));
    Held held_large_type(large_type);
    HandlerType takes_large({ { large_type, kIn } }, kQVNullTypeInfo);
    // The function does not fit this type, but it is never entered: binding succeeds and the call
    // fails while its storage is being set aside.
    Bound bound_large(takes_large, FixtureBinding("fixture_add"));
    ASSERT_TRUE(bound_large.bound()) << bound_large.error();
    std::vector<uint64_t> integers(520, 5);
    QVForeignValueRef large_value = nullptr;
    ASSERT_TRUE(QVForeignValueCreate(large_type, integers.data(), &large_value));
    Held large(large_value);

    Held one(Number(1));
    // Compared again after all the failing calls, to show that a call which stops halfway gives
    // back every reference it took.
    uint32_t one_count = QVValueGetRetainCount(one);
    Held big(Number(300));
    Held text(QVValueRetain(kQVEmptyString));
    // Borrowed copies of one reference, neither retained nor released. 33 arguments are more than
    // a single call accepts, even to a variadic handler.
    QVValueRef many[33];
    for (QVValueRef& argument : many)
        argument = one;

    // The handlers and arguments are borrowed from the holders above, which must therefore outlive
    // the table.
    struct CallCase {
        const char* name;
        QVForeignHandlerRef handler;
        std::vector<QVValueRef> arguments;
        const char* message;
    };
    // The rows reach different stages of a call: the argument count, then an in argument that is
    // null, then its type, then its range, where 300 does not fit a signed 8-bit integer, and last
    // the limits on argument count and storage.
    const CallCase cases[] = {
        { "too few", bound_add, { one }, "Wrong number of arguments passed to handler fixture.h" },
        { "too many", bound_add, { one, one, one },
            "Wrong number of arguments passed to handler fixture.h" },
        { "unassigned", bound_add, { one, nullptr },
            "Variables must be assigned before being used - variable  in fixture.h" },
        { "wrong type", bound_add, { text, one },
            "Value is not of correct type for passing as argument - expected type "
            "<type: __builtin__.sint32> for passing to parameter left of fixture.h" },
        { "out of range", bound_add, { one, big },
            "error exporting foreign '<type: __builtin__.sint8>' value: numeric overflow" },
        { "33 arguments", ints, std::vector<QVValueRef>(many, many + 33), "out of memory" },
        { "storage past the area", bound_large, { large }, "out of memory" },
    };
    for (const CallCase& row : cases) {
        SCOPED_TRACE(row.name);
        Held result;
        EXPECT_FALSE(QVForeignHandlerCall(row.handler, row.arguments.data(),
            uint32_t(row.arguments.size()), result.Out(), nullptr));
        // A failed call must leave the result alone, so the null set by Out is still there.
        EXPECT_EQ(QVValueRef(result), nullptr);
        EXPECT_EQ(CatchMessage(), row.message);
    }
    EXPECT_EQ(QVValueGetRetainCount(one), one_count);
}

TEST_F(QVForeignHandlerTest, ErrorsTakeTheMachinesErrorTypeOnceRegistered)
{
    QVTypeInfoRef type = nullptr;
    // Creating the type under this name is enough for later binding errors to use it; nothing
    // passes it to the bind below. The placeholders are filled from the site, with fixture and h.
    ASSERT_TRUE(QVNamedErrorTypeInfoCreate(QVNAME("tarnwick.lang.ForeignHandlerBindingError"),
        QVNAME("fixture-domain"), TestString("Unable to bind foreign handler %{module}.%{handler}"),
        &type));
    QVForeignHandlerSite site = Site();
    QVForeignHandlerRef handler = nullptr;
    EXPECT_FALSE(QVForeignHandlerBind(&site, m_intToInt,
        TestString(FixtureBinding("fixture_missing").c_str()), nullptr, &handler));
    QVErrorRef error = nullptr;
    // Caught by hand instead of through CatchMessage because the domain is needed too.
    ASSERT_TRUE(QVErrorCatch(&error));
    // The text equals the one used when no such type exists, so the domain is what proves that the
    // registered type was used.
    EXPECT_EQ(TextOf(QVNameGetString(QVErrorGetDomain(error))), "fixture-domain");
    EXPECT_EQ(TextOf(QVErrorGetMessage(error)), "Unable to bind foreign handler fixture.h");
    QVValueRelease(error);
    QVValueRelease(type);
}

TEST_F(QVForeignHandlerTest, AnUnboundTypeStopsTheBindingOfAFunctionThatIsFound)
{
    QVTypeInfoRef unbound = nullptr;
    // Only names a type without giving it a meaning. A handler type can still be built from it,
    // and the gap is noticed when a bind has found its function and needs the real parameter
    // types.
    ASSERT_TRUE(QVNamedTypeInfoCreate(QVNAME("fixture.Unbound"), &unbound));
    Held held_unbound(unbound);
    HandlerType uses_unbound({ { unbound, kIn } }, kQVSInt32TypeInfo);

    Bound found(uses_unbound, FixtureBinding("fixture_add"));
    EXPECT_FALSE(found.bound());
    EXPECT_EQ(found.error(), "attempt to use unbound named type fixture.Unbound");

    // A function that is missing leaves the handler unbound first.
    QVForeignHandlerSite site = Site();
    // Starts as true so that the false checked below must have been written by the bind.
    bool bound = true;
    QVForeignHandlerRef handler = nullptr;
    EXPECT_TRUE(QVForeignHandlerBind(&site, uses_unbound,
        TestString(FixtureBinding("fixture_missing").c_str()), &bound, &handler));
    EXPECT_FALSE(bound);
}

} // namespace

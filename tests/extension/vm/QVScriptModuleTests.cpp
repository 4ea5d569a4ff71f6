// Making modules usable: the index checks, dependencies and imports, type
// resolution across modules, the queries and the interface text.

#include "VMTestSupport.h"

#include "QVForeignLibraries.h"

#include "QVForeign.h"
#include "QVMemory.h"
#include "QVProperList.h"
#include "QVTypeInfo.h"

#include <functional>

#include <gtest/gtest.h>

using namespace vmtest;

namespace {

// The cast is unchecked, so the caller must know from the fixture that the definition at this
// index is of kind T. A wrong T would write through the wrong struct layout.
template<typename T> T* As(QVScriptModuleRef module, uint32_t index)
{
    return reinterpret_cast<T*>(module->definitions[index]);
}

// Renames a dependency or an import inside a module that has already been read. The slot owns one
// reference to its name.
void SetName(QVNameRef& slot, const char* name)
{
    // The old name's reference is given up before the slot is overwritten, and the new name is
    // retained for the slot, so the reference counts stay balanced when the module is destroyed.
    QVValueRelease(slot);
    slot = QVValueRetain(QVNAME(name));
}

TEST(ModuleUsable, EveryIndexOfTheImageIsChecked)
{
    // Definition indices of the validator's fixture (see its test).
    struct Row {
        const char* what;
        // Breaks a single index in the freshly read module. The value written is usually one that
        // lies outside the table it indexes.
        std::function<void(QVScriptModuleRef)> spoil;
    } rows[] = {
        { "export",
            [](QVScriptModuleRef m) { m->exported_definitions[0].index = m->definition_count; } },
        { "import's module", [](QVScriptModuleRef m) { m->imported_definitions[0].module = 5; } },
        { "external's import",
            [](QVScriptModuleRef m) { As<QVScriptExternalDefinition>(m, 0)->index = 9; } },
        { "defined type",
            [](QVScriptModuleRef m) {
                // Valid indices run from 0 to definition_count - 1, so the count itself is the
                // smallest index that must be refused.
                reinterpret_cast<QVScriptDefinedType*>(m->types[0])->index = m->definition_count;
            } },
        { "handler type's return, a later entry",
            [](QVScriptModuleRef m) {
                // Entry 1 now returns type 1, which is itself. The index lies inside the table,
                // yet it is refused, because an entry may refer only to entries before it.
                reinterpret_cast<QVScriptHandlerType*>(m->types[1])->return_type = 1;
            } },
        { "handler's type",
            [](QVScriptModuleRef m) { As<QVScriptHandlerDefinition>(m, 4)->type = 40; } },
        { "handler's type not a handler type",
            [](QVScriptModuleRef m) { As<QVScriptHandlerDefinition>(m, 4)->type = 0; } },
        { "local type",
            [](QVScriptModuleRef m) { As<QVScriptHandlerDefinition>(m, 7)->local_types[1] = 99; } },
        { "constant's value",
            [](QVScriptModuleRef m) { As<QVScriptConstantDefinition>(m, 2)->value = 2; } },
        { "variable's type",
            [](QVScriptModuleRef m) { As<QVScriptVariableDefinition>(m, 3)->type = 12; } },
        { "foreign handler's type",
            [](QVScriptModuleRef m) { As<QVScriptForeignHandlerDefinition>(m, 5)->type = 12; } },
        { "property getter",
            [](QVScriptModuleRef m) { As<QVScriptPropertyDefinition>(m, 9)->getter = 11; } },
        { "group member",
            [](QVScriptModuleRef m) { As<QVScriptGroupDefinition>(m, 6)->handlers[0] = 10; } },
        { "position's file", [](QVScriptModuleRef m) { m->positions[0].file = 1; } },
        { "one name a definition", [](QVScriptModuleRef m) { m->definition_name_count--; } },
    };
    // All rows expect the same message, so only the trace tells which index check let a spoiled
    // module through.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // The module is read anew for each row, because spoil edits it in place and the damage
        // must not carry over to the next row.
        ModuleHolder module(Read(FixtureBytes("validate")));
        ASSERT_NE(module.get(), nullptr);
        // The last row lowers this count, so the true value is kept here and put back before the
        // holder lets the module go.
        uint32_t names = module->definition_name_count;
        row.spoil(module.get());
        EXPECT_FALSE(QVScriptEnsureModuleIsUsable(module.get()));
        EXPECT_EQ(CatchMessage(), "test.validate is not valid - malformed bytecode");
        // A refused module must not be left marked as usable by the part of the work done before
        // the failure.
        EXPECT_FALSE(QVScriptIsModuleUsable(module.get()));
        module->definition_name_count = names;
    }
}

// Reads both modules but makes neither usable, which leaves room to spoil them first. Members are
// built in the order declared and destroyed in reverse, so shapes goes away before the geometry it
// depends on.
struct TwoModules {
    ModuleHolder geometry { Read(FixtureBytes("geometry")) };
    ModuleHolder shapes { Read(FixtureBytes("shapes")) };
};

// Each row damages the pair in one way and then asks only for shapes, so these failures are met
// while its dependency and imports are being resolved.
TEST(ModuleUsable, DependencyFailures)
{
    struct Row {
        const char* what;
        std::function<void(TwoModules&)> spoil;
        // The exact text expected. It names the module that could not be used, except for the
        // cycle, whose message names none.
        const char* message;
    } rows[] = {
        { "no dependency", [](TwoModules& m) { m.geometry.reset(nullptr); },
            "shapes not usable - dependent module not found geometry" },
        { "widget dependency",
            [](TwoModules& m) { m.geometry->module_kind = kQVScriptModuleKindWidget; },
            "shapes not usable - depends on widget module geometry" },
        { "cycle", [](TwoModules& m) { SetName(m.geometry->dependencies[0].name, "shapes"); },
            "cyclic module dependency" },
        { "missing export",
            [](TwoModules& m) { SetName(m.shapes->imported_definitions[2].name, "question"); },
            "shapes not usable - geometry.question not found" },
        { "kind mismatch", [](TwoModules& m) { m.shapes->imported_definitions[2].kind = 4; },
            "shapes not usable - geometry.answer expected to be variable, but is constant" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // A new pair for each row, since a spoiled name, kind or missing module would otherwise
        // affect the rows after it.
        TwoModules modules;
        row.spoil(modules);
        EXPECT_FALSE(QVScriptEnsureModuleIsUsable(modules.shapes.get()));
        EXPECT_EQ(CatchMessage(), row.message);
        EXPECT_FALSE(QVScriptIsModuleUsable(modules.shapes.get()));
        // In the cycle, shapes needs geometry and geometry now needs shapes, so neither may end up
        // usable. The null test comes first because the first row has already dropped geometry.
        if (modules.geometry.get() != nullptr && std::string(row.what) == "cycle") {
            EXPECT_FALSE(QVScriptIsModuleUsable(modules.geometry.get()));
        }
    }
}

TEST(ModuleUsable, ImportedTypesAreTheExportersNamedTypes)
{
    TwoModules modules;
    // Only shapes is asked for. Its imported types can be examined below because this call also
    // resolves what it takes from geometry.
    ASSERT_TRUE(QVScriptEnsureModuleIsUsable(modules.shapes.get())) << CatchMessage();
    // The shapes module's first type entry names the imported Point.
    QVTypeInfoRef imported = modules.shapes->types[0]->typeinfo;
    // The import keeps the exporter's qualified name, geometry.Point, and is bound to the record
    // behind it, instead of becoming an anonymous record.
    ASSERT_TRUE(QVTypeInfoIsNamed(imported));
    EXPECT_EQ(Text(QVNameGetString(QVNamedTypeInfoGetName(imported))), "geometry.Point");
    EXPECT_TRUE(QVTypeInfoIsRecord(QVNamedTypeInfoGetBoundTypeInfo(imported)));
    // An import of a handler is accepted; the dependency is held by an instance.
    EXPECT_NE(modules.shapes->dependencies[0].instance, nullptr);
    // Compares addresses: the import must resolve to the very module object read above, not to
    // another of the same name.
    EXPECT_EQ(modules.shapes->imported_definitions[1].resolved_module, modules.geometry.get());
}

// Asks geometry about itself. Each list, value or signature handed back carries a reference that
// the test must release.
TEST(ModuleQueries, NamesSignaturesAndConstants)
{
    ModuleHolder geometry(Read(FixtureBytes("geometry")));
    ASSERT_TRUE(QVScriptEnsureModuleIsUsable(geometry.get())) << CatchMessage();
    EXPECT_TRUE(QVScriptIsModuleALibrary(geometry.get()));
    QVProperListRef names;
    ASSERT_TRUE(QVScriptListHandlerNamesOfModule(geometry.get(), &names));
    // The two handlers are describe and quiet. The event is counted separately below and is not
    // among them.
    EXPECT_EQ(QVProperListGetLength(names), 2u);
    // Released before names is reused, since the next query overwrites the variable and the
    // reference would be lost.
    QVValueRelease(names);
    ASSERT_TRUE(QVScriptListEventNamesOfModule(geometry.get(), &names));
    EXPECT_EQ(QVProperListGetLength(names), 1u);
    QVValueRelease(names);
    // The handler is exported as describe, so finding it as DESCRIBE shows that the lookup ignores
    // case. The constant answer is looked up as Answer below for the same reason.
    ASSERT_TRUE(
        QVScriptListHandlerParameterNamesOfModule(geometry.get(), QVNAME("DESCRIBE"), &names));
    ASSERT_EQ(QVProperListGetLength(names), 3u);
    // Elements count from 0, so index 2 is the third parameter, note. The comparison is of
    // references, which works because equal names share one object.
    EXPECT_EQ(QVProperListFetchElementAtIndex(names, 2), QVNAME("note"));
    QVValueRelease(names);
    QVValueRef answer;
    ASSERT_TRUE(QVScriptLookupConstantInModule(geometry.get(), QVNAME("Answer"), &answer));
    EXPECT_EQ(Describe(answer), "42");
    QVValueRelease(answer);
    QVTypeInfoRef signature;
    ASSERT_TRUE(
        QVScriptQueryHandlerSignatureOfModule(geometry.get(), QVNAME("describe"), &signature));
    EXPECT_TRUE(QVTypeInfoIsHandler(signature));
    // Parameter 1 is the second one, size, which is declared out.
    EXPECT_EQ(QVHandlerTypeInfoGetParameterMode(signature, 1), kQVHandlerTypeFieldModeOut);
    QVValueRelease(signature);
}

std::string InterfaceOf(QVScriptModuleRef module)
{
    // WrittenBy supplies the stream and returns the bytes written to it, so the whole text can be
    // compared as a string.
    std::vector<uint8_t> bytes = WrittenBy(
        [&](QVStreamRef stream) { return QVScriptWriteModuleInterface(module, stream); });
    return std::string(bytes.begin(), bytes.end());
}

TEST(ModuleInterface, TextOfTheExports)
{
    TwoModules modules;
    // Neither module has been made usable here, so the writer must manage with what reading alone
    // provides. Type names such as Point are printed without their module.
    EXPECT_EQ(InterfaceOf(modules.shapes.get()),
        "import module shapes\n"
        "  use geometry\n"
        "  handler first(in p as Point) returns any\n"
        "end module\n");
    // The constant is listed by name without its value, and the event that geometry defines does
    // not appear.
    EXPECT_EQ(InterfaceOf(modules.geometry.get()),
        "import module geometry\n"
        "  record type Point\n"
        "    x as number\n"
        "    y as number\n"
        "  end type\n"
        "  type Scale is number\n"
        "  variable origin as optional Point\n"
        "  handler describe(in p as Point, out size as number, inout note as string) returns "
        "string\n"
        "  constant answer\n"
        "  handler quiet() returns nothing\n"
        "end module\n");
}

} // namespace

namespace {

TEST(ModuleInterface, TheBuiltinModulesForeignTypesAndHandlers)
{
    QVScriptModuleRef builtin;
    // The lookup finds the module by name. No holder owns the result and the test does not release
    // it.
    ASSERT_TRUE(QVScriptLookupModule(QVNAME("__builtin__"), &builtin));
    std::string text = InterfaceOf(builtin);
    const std::string head = "import module __builtin__\n"
                             "  foreign type any\n"
                             "  foreign type undefined\n";
    // Only the head and two handlers are compared, so handlers may be added in between without
    // breaking the test. If the text is shorter than head, substr returns what there is and the
    // comparison fails.
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_NE(text.find("  foreign handler RepeatCounted(inout count as uint) returns bool\n"),
        std::string::npos);
    // The searched text runs on into the end line, so Throw must also be the last entry.
    EXPECT_NE(
        text.find("  foreign handler Throw(in reason as string) returns nothing\nend module\n"),
        std::string::npos);
}

} // namespace

namespace {

TEST(ModuleUsable, ForeignTypesResolveInTheProgramsSymbols)
{
    ModuleHolder module(Read(FixtureBytes("foreign-types")));
    ASSERT_TRUE(QVScriptEnsureModuleIsUsable(module.get())) << CatchMessage();
    QVTypeInfoRef counter = module->types[0]->typeinfo;
    // The type must be the same object that the program's own function returns, not merely an
    // equal one.
    EXPECT_EQ(counter, QVForeignUInt32TypeInfo());
    ModuleHolder missing(Read(FixtureBytes("missing-type")));
    EXPECT_FALSE(QVScriptEnsureModuleIsUsable(missing.get()));
    EXPECT_EQ(CatchMessage(),
        "test.missing_type not usable - unable to resolve foreign type 'NoSuchTypeConstructor'");
    // With the first fixed, the second names its constructor.
    static const QVForeignProgramExport exports[]
        = { { "NoSuchTypeConstructor", reinterpret_cast<void*>(QVForeignDoubleTypeInfo) },
              { nullptr, nullptr } };
    // The export list ends with a pair of nulls. Both it and the table are static, so they stay
    // alive for as long as they are registered.
    static QVForeignProgramExportTable table = { exports, nullptr };
    QVForeignRegisterProgramExports(&table);
    // The same module is tried again after its earlier failure, so a failed attempt must not be
    // remembered as final.
    EXPECT_FALSE(QVScriptEnsureModuleIsUsable(missing.get()));
    EXPECT_EQ(CatchMessage(),
        "test.missing_type not usable - unable to resolve foreign type constructor "
        "'NoSuchConstructor'");
    // The registration is global to the process. Left in place, it would let later tests resolve
    // NoSuchTypeConstructor.
    QVForeignUnregisterProgramExports(&table);
}

} // namespace

namespace {

// The context must point to an int that the caller has set to a starting value. The module itself
// is not looked at.
bool CountModule(void* context, QVScriptModuleRef)
{
    ++*static_cast<int*>(context);
    return true;
}

// The built-in modules are read when first wanted, again after the machine
// is finalized and started once more; listing the built-in libraries and
// widgets finds none when no image is one.
TEST(BuiltinModules, AreReadWhenFirstWanted)
{
    // Earlier tests may already have caused the built-in modules to be read, so the machine is
    // restarted to begin from nothing.
    QVScriptFinalize();
    ASSERT_TRUE(QVScriptInitialize());
    int libraries = 0;
    EXPECT_TRUE(QVScriptForEachBuiltinLibraryOrWidget(CountModule, &libraries));
    EXPECT_EQ(libraries, 0);
    QVScriptModuleRef builtin = nullptr;
    ASSERT_TRUE(QVScriptLookupModule(QVNAME("__builtin__"), &builtin));
    // No call here makes the module usable, so the lookup must hand it over in that state.
    EXPECT_TRUE(QVScriptIsModuleUsable(builtin));
    int modules = 0;
    EXPECT_TRUE(QVScriptForEachBuiltinModule(CountModule, &modules));
    EXPECT_EQ(modules, 1);
}

} // namespace

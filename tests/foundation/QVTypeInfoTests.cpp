// Tests of type information: creation and uniquing of every kind, named
// types and binding, resolution, conformance, defaults, descriptions and the
// libffi call interfaces of handler types.

#include "QVTypeTestSupport.h"

#include "QVAllocationFailureCheck.h"

#include "QVArray.h"
#include "QVData.h"
#include "QVForeign.h"
#include "QVList.h"
#include "QVNumber.h"
#include "QVProperList.h"
#include "QVTypeInfo.h"

#include <ffi.h>
#include <gtest/gtest.h>

#include <cstdio>

using namespace typetest;

namespace {

QVAutoValue<QVTypeInfoRef> Optional(QVTypeInfoRef base)
{
    QVAutoValue<QVTypeInfoRef> type;
    EXPECT_TRUE(QVOptionalTypeInfoCreate(base, type.Out()));
    return type;
}

QVAutoValue<QVTypeInfoRef> NamedCustom(const char* name, QVTypeInfoRef base)
{
    QVCustomValueCallbacks callbacks = {};
    QVAutoValue<QVTypeInfoRef> type;
    EXPECT_TRUE(QVNamedCustomTypeInfoCreate(Name(name), base, &callbacks, type.Out()));
    return type;
}

} // namespace

TEST(QVTypeInfo, BuiltinConstantsAreBoundNamedTypes)
{
    struct Case {
        QVTypeInfoRef type;
        const char* name;
        QVTypeInfoKind kind;
    };
    const Case cases[] = {
        { kQVNullTypeInfo, "tarnwick.lang.undefined", kQVTypeInfoKindNull },
        { kQVBooleanTypeInfo, "tarnwick.lang.boolean", kQVTypeInfoKindBoolean },
        { kQVNumberTypeInfo, "tarnwick.lang.number", kQVTypeInfoKindNumber },
        { kQVStringTypeInfo, "tarnwick.lang.string", kQVTypeInfoKindString },
        { kQVNameTypeInfo, "tarnwick.lang.name", kQVTypeInfoKindName },
        { kQVDataTypeInfo, "tarnwick.lang.data", kQVTypeInfoKindData },
        { kQVArrayTypeInfo, "tarnwick.lang.array", kQVTypeInfoKindArray },
        { kQVListTypeInfo, "tarnwick.lang.stringlist", kQVTypeInfoKindList },
        { kQVSetTypeInfo, "tarnwick.lang.set", kQVTypeInfoKindSet },
        { kQVProperListTypeInfo, "tarnwick.lang.list", kQVTypeInfoKindProperList },
        { kQVAnyTypeInfo, "tarnwick.lang.any", kQVTypeInfoKindAny },
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.type, nullptr) << c.name;
        EXPECT_TRUE(QVTypeInfoIsNamed(c.type)) << c.name;
        EXPECT_TRUE(QVNamedTypeInfoIsBound(c.type)) << c.name;
        EXPECT_EQ(Text(QVNameGetString(QVNamedTypeInfoGetName(c.type))), c.name);
        // The named type of the same name is the constant itself, and the
        // bound type is the one built-in type of its kind.
        EXPECT_EQ(Named(c.name).Get(), c.type) << c.name;
        QVAutoValue<QVTypeInfoRef> builtin;
        ASSERT_TRUE(QVBuiltinTypeInfoCreate(c.kind, builtin.Out()));
        EXPECT_EQ(QVNamedTypeInfoGetBoundTypeInfo(c.type), builtin.Get()) << c.name;
        EXPECT_EQ(Describe(c.type), std::string("<type: ") + c.name + ">");
    }
    EXPECT_EQ(QVAnyTypeInfo(), kQVAnyTypeInfo);
    EXPECT_EQ(QVProperListTypeInfo(), kQVProperListTypeInfo);
    EXPECT_EQ(QVListTypeInfo(), kQVListTypeInfo);
}

TEST(QVTypeInfo, ValuesReportTheirTypeInformation)
{
    EXPECT_EQ(QVValueGetTypeInfo(kQVNull), kQVNullTypeInfo);
    EXPECT_EQ(QVValueGetTypeInfo(kQVTrue), kQVBooleanTypeInfo);
    EXPECT_EQ(QVValueGetTypeInfo(kQVZero), kQVNumberTypeInfo);
    EXPECT_EQ(QVValueGetTypeInfo(kQVEmptyString), kQVStringTypeInfo);
    EXPECT_EQ(QVValueGetTypeInfo(kQVEmptyName), kQVNameTypeInfo);
    EXPECT_EQ(QVValueGetTypeInfo(kQVEmptyProperList), kQVProperListTypeInfo);
    // Type information values themselves report the null type.
    EXPECT_EQ(QVValueGetTypeInfo(kQVNumberTypeInfo), kQVNullTypeInfo);
}

TEST(QVTypeInfo, OptionalTypesAreUniqued)
{
    QVAutoValue<QVTypeInfoRef> first = Optional(kQVNumberTypeInfo);
    QVAutoValue<QVTypeInfoRef> second = Optional(kQVNumberTypeInfo);
    EXPECT_EQ(first.Get(), second.Get());
    EXPECT_TRUE(QVTypeInfoIsOptional(first));
    EXPECT_EQ(QVOptionalTypeInfoGetBaseTypeInfo(first), kQVNumberTypeInfo);
    // The optional of an optional is the same optional.
    EXPECT_EQ(Optional(first).Get(), first.Get());
    EXPECT_EQ(Describe(first), "<type: optional tarnwick.lang.number>");
}

TEST(QVTypeInfo, RecordTypesAreDistinctAndHandlerTypesShared)
{
    QVAutoValue<QVNameRef> x = Name("x");
    QVRecordTypeInfoField fields[] = { { x, kQVNumberTypeInfo }, { nullptr, nullptr } };
    QVAutoValue<QVTypeInfoRef> first;
    QVAutoValue<QVTypeInfoRef> second;
    ASSERT_TRUE(QVRecordTypeInfoCreate(fields, -1, first.Out()));
    ASSERT_TRUE(QVRecordTypeInfoCreate(fields, 1, second.Out()));
    EXPECT_NE(first.Get(), second.Get());
    EXPECT_FALSE(QVValueIsEqualTo(first, second));
    EXPECT_EQ(QVRecordTypeInfoGetFieldCount(first), 1u);
    EXPECT_EQ(QVRecordTypeInfoGetFieldType(first, 0), kQVNumberTypeInfo);

    QVAutoValue<QVTypeInfoRef> handler
        = HandlerType({ { kQVStringTypeInfo, kQVHandlerTypeFieldModeIn } }, kQVNumberTypeInfo);
    QVAutoValue<QVTypeInfoRef> same
        = HandlerType({ { kQVStringTypeInfo, kQVHandlerTypeFieldModeIn } }, kQVNumberTypeInfo);
    QVAutoValue<QVTypeInfoRef> other_mode
        = HandlerType({ { kQVStringTypeInfo, kQVHandlerTypeFieldModeInOut } }, kQVNumberTypeInfo);
    EXPECT_EQ(handler.Get(), same.Get());
    EXPECT_NE(handler.Get(), other_mode.Get());
    QVAutoValue<QVTypeInfoRef> foreign;
    QVHandlerTypeInfoParameter parameter = { kQVStringTypeInfo, kQVHandlerTypeFieldModeIn };
    ASSERT_TRUE(QVForeignHandlerTypeInfoCreate(&parameter, 1, kQVNumberTypeInfo, foreign.Out()));
    EXPECT_NE(handler.Get(), foreign.Get());
    EXPECT_TRUE(QVHandlerTypeInfoIsForeign(foreign));
    EXPECT_FALSE(QVHandlerTypeInfoIsForeign(handler));
}

TEST(QVTypeInfo, VariadicParameterOnlyLast)
{
    QVHandlerTypeInfoParameter variadic[] = { { kQVStringTypeInfo, kQVHandlerTypeFieldModeIn },
        { kQVAnyTypeInfo, kQVHandlerTypeFieldModeVariadic }, { nullptr, 0 } };
    QVAutoValue<QVTypeInfoRef> type;
    ASSERT_TRUE(QVHandlerTypeInfoCreate(variadic, -1, kQVNullTypeInfo, type.Out()));
    EXPECT_EQ(QVHandlerTypeInfoGetParameterCount(type), 1u);
    EXPECT_TRUE(QVHandlerTypeInfoIsVariadic(type));
    QVAutoValue<QVTypeInfoRef> fixed
        = HandlerType({ { kQVStringTypeInfo, kQVHandlerTypeFieldModeIn } }, kQVNullTypeInfo);
    EXPECT_FALSE(QVHandlerTypeInfoIsVariadic(fixed));
    EXPECT_NE(type.Get(), fixed.Get());

    QVHandlerTypeInfoParameter first[] = { { kQVAnyTypeInfo, kQVHandlerTypeFieldModeVariadic } };
    QVHandlerTypeInfoParameter middle[] = { { kQVStringTypeInfo, kQVHandlerTypeFieldModeIn },
        { kQVAnyTypeInfo, kQVHandlerTypeFieldModeVariadic },
        { kQVStringTypeInfo, kQVHandlerTypeFieldModeIn } };
    QVAutoValue<QVTypeInfoRef> refused;
    EXPECT_FALSE(QVHandlerTypeInfoCreate(first, 1, kQVNullTypeInfo, refused.Out()));
    EXPECT_EQ(CatchMessage(), "Variadic parameter cannot be first, and must be last");
    EXPECT_FALSE(QVHandlerTypeInfoCreate(middle, 3, kQVNullTypeInfo, refused.Out()));
    EXPECT_EQ(CatchMessage(), "Variadic parameter cannot be first, and must be last");
    EXPECT_EQ(refused.Get(), nullptr);
}

TEST(QVTypeInfo, NamedTypesMeetCaselesslyWithAgreeingHashes)
{
    QVAutoValue<QVTypeInfoRef> lower = Named("com.example.widget");
    QVAutoValue<QVTypeInfoRef> upper = Named("COM.Example.Widget");
    EXPECT_EQ(lower.Get(), upper.Get());
    EXPECT_FALSE(QVNamedTypeInfoIsBound(lower));
    EXPECT_EQ(QVNamedTypeInfoGetBoundTypeInfo(lower), nullptr);

    // Two separately built named types of caselessly equal names are equal
    // and hash alike, so the uniquing table can never hold both.
    QVAutoValue<QVTypeInfoRef> alias_a;
    QVAutoValue<QVTypeInfoRef> alias_b;
    ASSERT_TRUE(QVAliasTypeInfoCreate(Name("Count"), kQVNumberTypeInfo, alias_a.Out()));
    ASSERT_TRUE(QVAliasTypeInfoCreate(Name("COUNT"), kQVNumberTypeInfo, alias_b.Out()));
    EXPECT_EQ(alias_a.Get(), alias_b.Get());
    EXPECT_EQ(QVValueHash(alias_a), QVValueHash(alias_b));
    EXPECT_EQ(QVAliasTypeInfoGetTarget(alias_a), kQVNumberTypeInfo);

    // Aliases without a name are each their own type.
    QVAutoValue<QVTypeInfoRef> anonymous_a;
    QVAutoValue<QVTypeInfoRef> anonymous_b;
    ASSERT_TRUE(QVAliasTypeInfoCreate(kQVEmptyName, kQVNumberTypeInfo, anonymous_a.Out()));
    ASSERT_TRUE(QVAliasTypeInfoCreate(kQVEmptyName, kQVNumberTypeInfo, anonymous_b.Out()));
    EXPECT_NE(anonymous_a.Get(), anonymous_b.Get());
}

TEST(QVTypeInfo, BindUnbindAndResolve)
{
    QVAutoValue<QVTypeInfoRef> named = Named("com.example.Bound");
    QVTypeInfoRef target;
    EXPECT_FALSE(QVNamedTypeInfoResolve(named, &target));
    EXPECT_EQ(CatchMessage(), "Can't resolve typeinfo: not bound");
    EXPECT_FALSE(QVNamedTypeInfoUnbind(named));
    EXPECT_EQ(CatchMessage(), "Can't unbind typeinfo: not bound");

    ASSERT_TRUE(QVNamedTypeInfoBind(named, kQVStringTypeInfo));
    ASSERT_TRUE(QVNamedTypeInfoResolve(named, &target));
    EXPECT_EQ(target, kQVStringTypeInfo);
    EXPECT_FALSE(QVNamedTypeInfoBind(named, kQVNumberTypeInfo));
    EXPECT_EQ(CatchMessage(),
        "Can't bind typeinfo com.example.Bound: already bound to tarnwick.lang.string");
    EXPECT_EQ(QVNamedTypeInfoGetBoundTypeInfo(named), kQVStringTypeInfo);

    ASSERT_TRUE(QVNamedTypeInfoUnbind(named));
    ASSERT_TRUE(QVNamedTypeInfoBind(named, kQVNumberTypeInfo));
    EXPECT_EQ(QVNamedTypeInfoGetBoundTypeInfo(named), kQVNumberTypeInfo);
    ASSERT_TRUE(QVNamedTypeInfoUnbind(named));
}

TEST(QVTypeInfo, RebindingABuiltinNameFailsAndKeepsTheFirstBinding)
{
    QVAutoValue<QVTypeInfoRef> builtin;
    ASSERT_TRUE(QVBuiltinTypeInfoCreate(kQVTypeInfoKindString, builtin.Out()));
    QVTypeInfoRef before = QVNamedTypeInfoGetBoundTypeInfo(kQVNumberTypeInfo);
    EXPECT_FALSE(QVNamedTypeInfoBind(kQVNumberTypeInfo, builtin));
    QVErrorReset();
    EXPECT_EQ(QVNamedTypeInfoGetBoundTypeInfo(kQVNumberTypeInfo), before);
}

TEST(QVTypeInfo, ResolveFollowsAliasesAndNotesOptional)
{
    QVAutoValue<QVTypeInfoRef> alias;
    ASSERT_TRUE(QVAliasTypeInfoCreate(Name("Amount"), kQVNumberTypeInfo, alias.Out()));
    QVAutoValue<QVTypeInfoRef> optional = Optional(alias);
    QVResolvedTypeInfo resolved;
    ASSERT_TRUE(QVTypeInfoResolve(optional, &resolved));
    EXPECT_TRUE(resolved.flags & kQVResolvedTypeInfoFlagOptional);
    EXPECT_EQ(resolved.named_type, kQVNumberTypeInfo);
    EXPECT_EQ(resolved.type, QVNamedTypeInfoGetBoundTypeInfo(kQVNumberTypeInfo));

    QVAutoValue<QVTypeInfoRef> builtin;
    ASSERT_TRUE(QVBuiltinTypeInfoCreate(kQVTypeInfoKindData, builtin.Out()));
    ASSERT_TRUE(QVTypeInfoResolve(builtin, &resolved));
    EXPECT_EQ(resolved.flags, 0u);
    EXPECT_EQ(resolved.named_type, nullptr);
    EXPECT_EQ(resolved.type, builtin.Get());

    QVAutoValue<QVTypeInfoRef> unbound = Named("com.example.Nowhere");
    EXPECT_FALSE(QVTypeInfoResolve(unbound, &resolved));
    EXPECT_EQ(CatchMessage(), "Can't resolve typeinfo: not bound");
}

TEST(QVTypeInfo, ConformanceOfBuiltinTypes)
{
    QVAutoValue<QVTypeInfoRef> optional_string = Optional(kQVStringTypeInfo);
    QVAutoValue<QVTypeInfoRef> optional_number = Optional(kQVNumberTypeInfo);
    struct Case {
        QVTypeInfoRef source;
        QVTypeInfoRef target;
        bool conforms;
    };
    const Case cases[] = {
        { kQVNullTypeInfo, optional_string, true },
        { kQVNullTypeInfo, kQVStringTypeInfo, false },
        { kQVNullTypeInfo, kQVNullTypeInfo, true },
        { kQVStringTypeInfo, kQVAnyTypeInfo, true },
        { kQVNullTypeInfo, kQVAnyTypeInfo, false }, // null conforms only to optional targets
        { optional_number, kQVNumberTypeInfo, true },
        { kQVNumberTypeInfo, optional_number, true },
        { kQVNumberTypeInfo, kQVStringTypeInfo, false },
        { kQVAnyTypeInfo, kQVNumberTypeInfo, false },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QVTypeInfoConforms(c.source, c.target), c.conforms)
            << Describe(c.source) << " to " << Describe(c.target);
    }
    EXPECT_FALSE(QVErrorIsPending());
}

TEST(QVTypeInfo, ConformanceFollowsCustomBases)
{
    QVAutoValue<QVTypeInfoRef> base = NamedCustom("com.example.Shape", kQVNullTypeInfo);
    QVAutoValue<QVTypeInfoRef> derived = NamedCustom("com.example.Circle", base);
    EXPECT_TRUE(QVTypeInfoConforms(derived, base));
    EXPECT_FALSE(QVTypeInfoConforms(base, derived));
    EXPECT_TRUE(QVTypeInfoConforms(derived, derived));
    EXPECT_FALSE(QVTypeInfoConforms(derived, kQVNumberTypeInfo));

    QVAutoValue<QVTypeInfoRef> unbound = Named("com.example.Missing");
    EXPECT_FALSE(QVTypeInfoConforms(derived, unbound));
    EXPECT_EQ(CatchMessage(), "Can't resolve typeinfo: not bound");
}

TEST(QVTypeInfo, ConformanceOfHandlerTypes)
{
    QVAutoValue<QVTypeInfoRef> optional_number = Optional(kQVNumberTypeInfo);
    QVAutoValue<QVTypeInfoRef> takes_number
        = HandlerType({ { kQVNumberTypeInfo, kQVHandlerTypeFieldModeIn } }, kQVNumberTypeInfo);
    QVAutoValue<QVTypeInfoRef> takes_optional
        = HandlerType({ { optional_number, kQVHandlerTypeFieldModeIn } }, kQVNumberTypeInfo);
    QVAutoValue<QVTypeInfoRef> gives_any
        = HandlerType({ { kQVNumberTypeInfo, kQVHandlerTypeFieldModeIn } }, kQVAnyTypeInfo);
    QVAutoValue<QVTypeInfoRef> out_optional
        = HandlerType({ { optional_number, kQVHandlerTypeFieldModeOut } }, kQVNumberTypeInfo);
    QVAutoValue<QVTypeInfoRef> out_number
        = HandlerType({ { kQVNumberTypeInfo, kQVHandlerTypeFieldModeOut } }, kQVNumberTypeInfo);
    QVAutoValue<QVTypeInfoRef> two = HandlerType({ { kQVNumberTypeInfo, kQVHandlerTypeFieldModeIn },
                                              { kQVNumberTypeInfo, kQVHandlerTypeFieldModeIn } },
        kQVNumberTypeInfo);

    // In parameters: the source's type must conform to the target's.
    EXPECT_TRUE(QVTypeInfoConforms(takes_optional, takes_number));
    EXPECT_TRUE(QVTypeInfoConforms(takes_number, takes_optional));
    // The return type conforms forwards only.
    EXPECT_TRUE(QVTypeInfoConforms(takes_number, gives_any));
    EXPECT_FALSE(QVTypeInfoConforms(gives_any, takes_number));
    // Out parameters: the target's type must conform to the source's.
    EXPECT_TRUE(QVTypeInfoConforms(out_number, out_optional));
    EXPECT_FALSE(QVTypeInfoConforms(takes_number, out_number));
    EXPECT_FALSE(QVTypeInfoConforms(two, takes_number));
}

TEST(QVTypeInfo, Defaults)
{
    QVAutoValue<QVTypeInfoRef> alias;
    ASSERT_TRUE(QVAliasTypeInfoCreate(Name("Total"), kQVNumberTypeInfo, alias.Out()));
    QVAutoValue<QVNameRef> x = Name("x");
    QVRecordTypeInfoField field = { x, kQVNumberTypeInfo };
    QVAutoValue<QVTypeInfoRef> record;
    ASSERT_TRUE(QVRecordTypeInfoCreate(&field, 1, record.Out()));
    QVAutoValue<QVTypeInfoRef> unbound = Named("com.example.NoDefault");
    QVAutoValue<QVTypeInfoRef> optional = Optional(kQVStringTypeInfo);

    struct Case {
        QVTypeInfoRef type;
        QVValueRef value;
    };
    const Case cases[] = {
        { kQVNullTypeInfo, kQVNull },
        { kQVBooleanTypeInfo, kQVFalse },
        { alias, kQVZero },
        { kQVNameTypeInfo, kQVEmptyName },
        { kQVStringTypeInfo, kQVEmptyString },
        { kQVDataTypeInfo, kQVEmptyData },
        { kQVArrayTypeInfo, kQVEmptyArray },
        { kQVListTypeInfo, kQVEmptyList },
        { kQVSetTypeInfo, kQVEmptySet },
        { kQVProperListTypeInfo, kQVEmptyProperList },
        { optional, kQVNull },
        { kQVAnyTypeInfo, nullptr },
        { record, nullptr },
        { unbound, nullptr },
    };
    for (const Case& c : cases)
        EXPECT_EQ(QVTypeInfoGetDefault(c.type), c.value) << Describe(c.type);
}

TEST(QVTypeInfo, DescriptionOfUnnamedTypes)
{
    QVAutoValue<QVTypeInfoRef> builtin;
    ASSERT_TRUE(QVBuiltinTypeInfoCreate(kQVTypeInfoKindArray, builtin.Out()));
    char expected[64];
    std::snprintf(
        expected, sizeof(expected), "<type: unnamed[%p]>", static_cast<void*>(builtin.Get()));
    EXPECT_EQ(Describe(builtin), expected);
}

TEST(QVTypeInfo, NamedErrorTypes)
{
    QVAutoValue<QVTypeInfoRef> type;
    ASSERT_TRUE(QVNamedErrorTypeInfoCreate(
        Name("com.example.OopsError"), Name("example"), String("oops: %{what}"), type.Out()));
    EXPECT_TRUE(QVTypeInfoIsNamed(type));
    EXPECT_TRUE(QVTypeInfoIsError(QVNamedTypeInfoGetBoundTypeInfo(type)));
    EXPECT_EQ(Text(QVNameGetString(QVErrorTypeInfoGetDomain(type))), "example");
    EXPECT_EQ(Text(QVErrorTypeInfoGetMessage(type)), "oops: %{what}");

    QVAutoValue<QVTypeInfoRef> again;
    EXPECT_FALSE(QVNamedErrorTypeInfoCreate(
        Name("com.example.OopsError"), Name("example"), String("other"), again.Out()));
    QVErrorReset();
    EXPECT_EQ(again.Get(), nullptr);
    ASSERT_TRUE(QVNamedTypeInfoUnbind(type));
}

TEST(QVTypeInfo, CustomCallbacksAreCopiedAndFoundThroughTheName)
{
    QVCustomValueCallbacks callbacks = {};
    callbacks.flags = kQVCustomValueFlagUnique;
    QVAutoValue<QVTypeInfoRef> type;
    ASSERT_TRUE(QVNamedCustomTypeInfoCreate(
        Name("com.example.Token"), kQVNullTypeInfo, &callbacks, type.Out()));
    callbacks.flags = 0;
    EXPECT_EQ(QVCustomTypeInfoGetCallbacks(type)->flags, kQVCustomValueFlagUnique);
    QVAutoValue<QVValueRef> value;
    ASSERT_TRUE(QVValueCreateCustom(type, 4, value.Out()));
    EXPECT_TRUE(QVValueIsUnique(value));
    EXPECT_EQ(QVValueGetTypeInfo(value), type.Get());
    ASSERT_TRUE(QVNamedTypeInfoUnbind(type));
}

TEST(QVTypeInfo, CallInterfacesAreCachedPerConvention)
{
    QVAutoValue<QVTypeInfoRef> type = HandlerType({ { kQVSInt32TypeInfo, kQVHandlerTypeFieldModeIn },
                                               { kQVDoubleTypeInfo, kQVHandlerTypeFieldModeIn },
                                               { kQVStringTypeInfo, kQVHandlerTypeFieldModeIn },
                                               { kQVSInt32TypeInfo, kQVHandlerTypeFieldModeOut } },
        kQVUInt8TypeInfo);
    void* first;
    void* again;
    void* other;
    ASSERT_TRUE(QVHandlerTypeInfoGetLayoutType(type, kQVCallingConventionMSCdecl, &first));
    ASSERT_TRUE(QVHandlerTypeInfoGetLayoutType(type, kQVCallingConventionMSCdecl, &again));
    ASSERT_TRUE(QVHandlerTypeInfoGetLayoutType(type, kQVCallingConventionStdCall, &other));
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);

    // Foreign in parameters pass by value, everything else by pointer.
    ffi_cif* cif = static_cast<ffi_cif*>(first);
    ASSERT_EQ(cif->nargs, 4u);
    EXPECT_EQ(cif->rtype, &ffi_type_uint8);
    EXPECT_EQ(cif->arg_types[0], &ffi_type_sint32);
    EXPECT_EQ(cif->arg_types[1], &ffi_type_double);
    EXPECT_EQ(cif->arg_types[2], &ffi_type_pointer);
    EXPECT_EQ(cif->arg_types[3], &ffi_type_pointer);

    QVAutoValue<QVTypeInfoRef> returns_nothing = HandlerType({}, kQVNullTypeInfo);
    ASSERT_TRUE(
        QVHandlerTypeInfoGetLayoutType(returns_nothing, kQVCallingConventionMSCdecl, &first));
    EXPECT_EQ(static_cast<ffi_cif*>(first)->rtype, &ffi_type_void);
}

TEST(QVTypeInfo, CallInterfaceFailures)
{
    QVAutoValue<QVTypeInfoRef> unbound = Named("com.example.Later");
    QVAutoValue<QVTypeInfoRef> optional = Optional(unbound);
    QVAutoValue<QVTypeInfoRef> type
        = HandlerType({ { optional, kQVHandlerTypeFieldModeIn } }, kQVNullTypeInfo);
    void* cif;
    EXPECT_FALSE(QVHandlerTypeInfoGetLayoutType(type, kQVCallingConventionMSCdecl, &cif));
    EXPECT_EQ(CatchMessage(), "attempt to use unbound named type com.example.Later");

    // Once the name is bound the interface can be built.
    ASSERT_TRUE(QVNamedTypeInfoBind(unbound, kQVStringTypeInfo));
    EXPECT_TRUE(QVHandlerTypeInfoGetLayoutType(type, kQVCallingConventionMSCdecl, &cif));
    ASSERT_TRUE(QVNamedTypeInfoUnbind(unbound));

    QVAutoValue<QVTypeInfoRef> simple = HandlerType({}, kQVNumberTypeInfo);
    EXPECT_FALSE(QVHandlerTypeInfoGetLayoutType(simple, 99, &cif));
    EXPECT_EQ(CatchMessage(), "unexpected libffi failure");
    EXPECT_TRUE(QVHandlerTypeInfoGetLayoutType(simple, kQVCallingConventionMSCdecl, &cif));
}

TEST(QVTypeInfo, CreationFailsCleanlyWithoutMemory)
{
    ExpectCleanFailureAtEveryAllocation([] {
        QVHandlerTypeInfoParameter parameters[] = {
            { kQVStringTypeInfo, kQVHandlerTypeFieldModeIn },
            { kQVNumberTypeInfo, kQVHandlerTypeFieldModeInOut },
        };
        QVTypeInfoRef type;
        if (!QVHandlerTypeInfoCreate(parameters, 2, kQVDataTypeInfo, &type)) return false;
        QVValueRelease(type);
        return true;
    });
    ExpectCleanFailureAtEveryAllocation([] {
        QVRecordTypeInfoField fields[] = { { kQVEmptyName, kQVNumberTypeInfo } };
        QVTypeInfoRef type;
        if (!QVRecordTypeInfoCreate(fields, 1, &type)) return false;
        QVValueRelease(type);
        return true;
    });
    ExpectCleanFailureAtEveryAllocation([] {
        QVTypeInfoRef type;
        QVHandlerTypeInfoParameter parameter = { kQVDoubleTypeInfo, kQVHandlerTypeFieldModeIn };
        if (!QVHandlerTypeInfoCreate(&parameter, 1, kQVBoolTypeInfo, &type)) return false;
        void* cif;
        bool built = QVHandlerTypeInfoGetLayoutType(type, kQVCallingConventionFastCall, &cif);
        QVValueRelease(type);
        return built;
    });
}

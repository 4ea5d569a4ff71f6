/* The native halves of the library modules of the extension language:
 * arithmetic, logic, bitwise, math, strings, characters, code units, lists,
 * arrays, sorts, system, files, dates, streams and types. The built-in
 * foreign table (QVModulesTable.h) calls them from the modules' bytecode.
 *
 * Conventions: integers are 32-bit, reals doubles, numbers QVNumberRef. An
 * "Exec" function changes its target, passed by reference (the old value is
 * released when a new one replaces it); an "Eval" function writes its result
 * to its last parameter, whose slot starts empty. A failure leaves one
 * foundation error pending and the target or out-parameter unchanged. */
#pragma once

#include "QVBase.h"

/* C linkage leaves no room for overloads, so the operand type is spelled out in the name: the
   Integer, Real and Number forms of one operation are separate symbols. Renaming one, or changing
   its parameters, also has to be matched in the foreign table that calls it. */
QV_EXTERN_C_BEGIN

/* Module set-up: the math module's domain error type, and the text state
 * made on first use. */
QV_API bool QVMathModuleInitialize(void);
QV_API void QVMathModuleFinalize(void);
/* Has no matching initialise call, because the text state comes into being when it is first
   needed. There may be nothing to release if no text function has run. */
QV_API void QVModulesReleaseTextState(void);
/* Must succeed before the string type accessors below are used, since the types they hand out are
   made here. */
QV_API bool QVForeignModuleInitialize(void);
QV_API void QVForeignModuleFinalize(void);
QV_API bool QVJavaModuleInitialize(void);
QV_API void QVJavaModuleFinalize(void);

/* The foreign module's zero-terminated string types (native, UTF-16 and
 * UTF-8 text, one pointer of storage each) and the error of exporting a
 * string that holds U+0000; made by its initialise function, not retained. */
QV_API QVTypeInfoRef QVNativeCStringTypeInfo(void);
/* All three accessors have the same return type, so the compiler cannot catch a mix-up. The types
   differ in the encoding of the text behind the pointer, not in the size of the storage, which is
   one pointer for each. */
QV_API QVTypeInfoRef QVWStringTypeInfo(void);
QV_API QVTypeInfoRef QVUTF8StringTypeInfo(void);

/* The Java module: its six error types, and conversions that raise "could
 * not initialize java" because no Java virtual machine runs here. */
QV_API extern QVTypeInfoRef kQVJavaCouldNotConvertStringToJStringErrorTypeInfo;
QV_API extern QVTypeInfoRef kQVJavaCouldNotConvertJStringToStringErrorTypeInfo;
QV_API extern QVTypeInfoRef kQVJavaCouldNotConvertDataToJByteArrayErrorTypeInfo;
QV_API extern QVTypeInfoRef kQVJavaCouldNotConvertJByteArrayToDataErrorTypeInfo;
QV_API extern QVTypeInfoRef kQVJavaCouldNotGetObjectClassNameErrorTypeInfo;
QV_API extern QVTypeInfoRef kQVJavaCouldNotCreateJObjectErrorTypeInfo;
QV_API QVTypeInfoRef QVJavaObjectTypeInfo(void);
/* The conversions return void, so a caller learns of the failure from the pending error. The
   out-parameter keeps the value it had before the call and must not be read as a result. */
QV_API void QVJavaStringFromJString(QVValueRef jstring, QVStringRef* r_output);
QV_API void QVJavaStringToJString(QVStringRef string, QVValueRef* r_output);
QV_API void QVJavaDataFromJByteArray(QVValueRef byte_array, QVDataRef* r_output);
QV_API void QVJavaDataToJByteArray(QVDataRef data, QVValueRef* r_output);
QV_API void QVJavaGetClassName(QVValueRef object, QVStringRef* r_output);
/* The raw pointer comes back through a void** and carries no type, so the caller has to know what
   it points at. QVJavaWrapJObject is the opposite direction. */
QV_API void QVJavaUnwrapJObject(QVValueRef object, void** r_pointer);
QV_API void QVJavaWrapJObject(void* pointer, QVValueRef* r_object);

/* Strict 1-based positions over a sequence of the given length: false with
 * "chunk index out of range" pending. A range that ends one before its first
 * index fails; one that ends further before it is empty. */
QV_API bool QVModulesResolveRange(
    int32_t first, int32_t last, uint32_t total, uint32_t* r_start, uint32_t* r_count);
/* Reports a count as well as a start, so a single index can feed the same code as a range from
   QVModulesResolveRange. Check the returned bool before using either output. */
QV_API bool QVModulesResolveIndex(
    int32_t index, uint32_t total, uint32_t options, uint32_t* r_start, uint32_t* r_count);

/* Reads and rewrites the target in place: with 40 in the target and a number of 2 it ends as 42.
   The result has to fit an int32_t, and 2147483647 plus 1 does not. There is no return value, so a
   caller detects failure by the pending error. */
QV_API void QVArithmeticExecAddIntegerToInteger(int32_t number, int32_t* x_target);
QV_API void QVArithmeticExecAddRealToReal(double number, double* x_target);
/* The target slot must hold a reference the caller owns, because the old number is released once
   the sum replaces it. A borrowed copy of the old reference may not outlive the call. */
QV_API void QVArithmeticExecAddNumberToNumber(QVNumberRef number, QVNumberRef* x_target);
/* The amount to take away comes first and the target second: a number of 3 and a target of 10
   leave 7. */
QV_API void QVArithmeticExecSubtractIntegerFromInteger(int32_t number, int32_t* x_target);
QV_API void QVArithmeticExecSubtractRealFromReal(double number, double* x_target);
QV_API void QVArithmeticExecSubtractNumberFromNumber(QVNumberRef number, QVNumberRef* x_target);
/* The target comes first here and in the divisions, the reverse of the add and subtract functions.
   The order follows the wording, multiply the target by the factor. */
QV_API void QVArithmeticExecMultiplyIntegerByInteger(int32_t* x_target, int32_t factor);
QV_API void QVArithmeticExecMultiplyRealByReal(double* x_target, double factor);
QV_API void QVArithmeticExecMultiplyNumberByNumber(QVNumberRef* x_target, QVNumberRef factor);
/* Two cases have no int32_t quotient: a divisor of zero, and -2147483648 divided by -1, since
   2147483648 is one past the largest value. A quotient with a fraction, such as 7 by 2, cannot be
   held exactly either; the real form can hold 3.5. */
QV_API void QVArithmeticExecDivideIntegerByInteger(int32_t* x_target, int32_t divisor);
QV_API void QVArithmeticExecDivideRealByReal(double* x_target, double divisor);
QV_API void QVArithmeticExecDivideNumberByNumber(QVNumberRef* x_target, QVNumberRef divisor);
QV_API void QVArithmeticEvalPlusInteger(int32_t operand, int32_t* r_output);
QV_API void QVArithmeticEvalPlusReal(double operand, double* r_output);
/* The out slot is expected to be empty on entry, unlike an Exec target. A reference still sitting
   in it would not be released by the call, so clear a reused slot first. */
QV_API void QVArithmeticEvalPlusNumber(QVNumberRef operand, QVNumberRef* r_output);
/* Negation has one input without an answer in range: -2147483648, because 2147483648 does not fit
   an int32_t. */
QV_API void QVArithmeticEvalMinusInteger(int32_t operand, int32_t* r_output);
QV_API void QVArithmeticEvalMinusReal(double operand, double* r_output);
QV_API void QVArithmeticEvalMinusNumber(QVNumberRef operand, QVNumberRef* r_output);
/* The Eval forms take both operands by value and leave them alone, so the result may be stored
   anywhere, while the Exec forms above overwrite one operand. */
QV_API void QVArithmeticEvalIntegerPlusInteger(int32_t left, int32_t right, int32_t* r_output);
QV_API void QVArithmeticEvalRealPlusReal(double left, double right, double* r_output);
QV_API void QVArithmeticEvalNumberPlusNumber(
    QVNumberRef left, QVNumberRef right, QVNumberRef* r_output);
/* Operand order matters and both have the same type, so a swap compiles: left 10 and right 3 give
   7, while the reverse gives -7. */
QV_API void QVArithmeticEvalIntegerMinusInteger(int32_t left, int32_t right, int32_t* r_output);
QV_API void QVArithmeticEvalRealMinusReal(double left, double right, double* r_output);
QV_API void QVArithmeticEvalNumberMinusNumber(
    QVNumberRef left, QVNumberRef right, QVNumberRef* r_output);
QV_API void QVArithmeticEvalIntegerTimesInteger(int32_t left, int32_t right, int32_t* r_output);
QV_API void QVArithmeticEvalRealTimesReal(double left, double right, double* r_output);
QV_API void QVArithmeticEvalNumberTimesNumber(
    QVNumberRef left, QVNumberRef right, QVNumberRef* r_output);
/* The divisor is the right operand. The limits of QVArithmeticExecDivideIntegerByInteger apply
   here too: zero on the right, and -2147483648 over -1. */
QV_API void QVArithmeticEvalIntegerOverInteger(int32_t left, int32_t right, int32_t* r_output);
QV_API void QVArithmeticEvalRealOverReal(double left, double right, double* r_output);
QV_API void QVArithmeticEvalNumberOverNumber(
    QVNumberRef left, QVNumberRef right, QVNumberRef* r_output);
QV_API void QVArithmeticEvalIntegerModInteger(int32_t left, int32_t right, int32_t* r_output);
QV_API void QVArithmeticEvalRealModReal(double left, double right, double* r_output);
QV_API void QVArithmeticEvalNumberModNumber(
    QVNumberRef left, QVNumberRef right, QVNumberRef* r_output);
/* Has exactly the signature of the mod function above, so the compiler accepts one in place of the
   other. Keep the pairing with the operator right by name when editing the table. */
QV_API void QVArithmeticEvalIntegerWrapInteger(int32_t left, int32_t right, int32_t* r_output);
QV_API void QVArithmeticEvalRealWrapReal(double left, double right, double* r_output);
QV_API void QVArithmeticEvalNumberWrapNumber(
    QVNumberRef left, QVNumberRef right, QVNumberRef* r_output);
/* Departs from the other Exec functions by having no target to change: the result is the return
   value. The Eval form below delivers its result through an out slot. */
QV_API QVStringRef QVArithmeticExecFormatNumberAsString(QVNumberRef number);
QV_API void QVArithmeticEvalNumberFormattedAsString(QVNumberRef number, QVStringRef* r_output);
QV_API QVNumberRef QVArithmeticExecParseStringAsNumber(QVStringRef string);
QV_API void QVArithmeticEvalStringParsedAsNumber(QVStringRef string, QVNumberRef* r_output);
/* Input and output share the type QVProperListRef, so the signature does not say that one holds
   strings and the other numbers. The element types are a matter for run time. */
QV_API QVProperListRef QVArithmeticExecParseListOfStringAsListOfNumber(QVProperListRef list);
QV_API void QVArithmeticEvalListOfStringParsedAsListOfNumber(
    QVProperListRef list, QVProperListRef* r_output);
QV_API void QVLogicEvalNot(bool operand, bool* r_output);
QV_API void QVLogicEvalIsEqualTo(bool left, bool right, bool* r_output);
QV_API void QVLogicEvalIsNotEqualTo(bool left, bool right, bool* r_output);
QV_API QVStringRef QVLogicExecFormatBoolAsString(bool value);
QV_API void QVLogicEvalBoolFormattedAsString(bool value, QVStringRef* r_output);
/* Gives a QVBooleanRef, where the formatting direction takes a plain bool. The two are therefore
   not directly reversible: unwrap the reference to its value before formatting it again. */
QV_API QVBooleanRef QVLogicExecParseStringAsBool(QVStringRef string);
QV_API void QVLogicEvalStringParsedAsBool(QVStringRef string, QVBooleanRef* r_output);
/* Works on each bit separately: 12 (1100) and 10 (1010) give 8 (1000). The same operands give 14
   with or, and 6 with exclusive or. */
QV_API void QVBitwiseEvalBitwiseAnd(int32_t left, int32_t right, int32_t* r_output);
QV_API void QVBitwiseEvalBitwiseOr(int32_t left, int32_t right, int32_t* r_output);
QV_API void QVBitwiseEvalBitwiseXor(int32_t left, int32_t right, int32_t* r_output);
/* In two's complement the inverse of n equals -n - 1, so 5 becomes -6 and 0 becomes -1. */
QV_API void QVBitwiseEvalBitwiseNot(int32_t operand, int32_t* r_output);
/* The count is unsigned, so a negative count converted on the way in arrives as a huge one: -1
   becomes 4294967295. C and C++ define no result for shifting a 32-bit value by 32 or more, so
   such counts cannot go straight to the shift operator. */
QV_API void QVBitwiseEvalBitwiseShiftRight(int32_t operand, uint32_t count, int32_t* r_output);
/* Shifting left by one doubles the value while it fits: 3 by 2 places gives 12. Bits pushed past
   the top of the 32 are not representable in the result. */
QV_API void QVBitwiseEvalBitwiseShiftLeft(int32_t operand, uint32_t count, int32_t* r_output);
/* Some pairs have no real answer, for instance a negative base with a fractional exponent such as
   -8 to the power 0.5. The module's domain error type exists for inputs outside a function's
   domain, so QVMathModuleInitialize has to come first. */
QV_API void QVMathEvalRealToPowerOfReal(double base, double exponent, double* r_output);
QV_API void QVMathEvalNumberToPowerOfNumber(
    QVNumberRef base, QVNumberRef exponent, QVNumberRef* r_output);
/* Takes y before x, as the C library's atan2 does. Both are doubles, so a swap compiles: y 0 with
   x 1 is an angle of zero, while y 1 with x 0 is a quarter turn. */
QV_API void QVMathEvalAtan2Real(double y, double x, double* r_output);
QV_API void QVMathEvalAtan2Number(QVNumberRef y, QVNumberRef x, QVNumberRef* r_output);
/* The magnitude of -2147483648 is 2147483648, which is one more than an int32_t can hold; every
   other input has a representable answer. */
QV_API void QVMathEvalAbsInteger(int32_t x, int32_t* r_output);
QV_API void QVMathEvalAbsReal(double x, double* r_output);
QV_API void QVMathEvalAbsNumber(QVNumberRef x, QVNumberRef* r_output);
/* An integer has no fraction to drop, so the answer equals the input. The form completes the set
   of three operand types. */
QV_API void QVMathEvalTruncInteger(int32_t x, int32_t* r_output);
/* Truncation goes toward zero, so -2.7 becomes -2. QVMathFoundationEvalFloorReal goes down instead
   and gives -3; for positive values the two agree. */
QV_API void QVMathEvalTruncReal(double x, double* r_output);
QV_API void QVMathEvalTruncNumber(QVNumberRef x, QVNumberRef* r_output);
QV_API void QVMathEvalMinInteger(int32_t a, int32_t b, int32_t* r_output);
QV_API void QVMathEvalMinReal(double a, double b, double* r_output);
QV_API void QVMathEvalMinNumber(QVNumberRef a, QVNumberRef b, QVNumberRef* r_output);
QV_API void QVMathEvalMaxInteger(int32_t a, int32_t b, int32_t* r_output);
QV_API void QVMathEvalMaxReal(double a, double b, double* r_output);
QV_API void QVMathEvalMaxNumber(QVNumberRef a, QVNumberRef b, QVNumberRef* r_output);
/* The list type does not promise numeric elements, yet the result is a QVNumberRef, so the
   elements have to be usable as numbers. An empty list has no smallest element to report. */
QV_API void QVMathEvalMinList(QVProperListRef list, QVNumberRef* r_output);
QV_API void QVMathEvalMaxList(QVProperListRef list, QVNumberRef* r_output);
/* Takes no input and its answer is meant to vary, so a call must not be folded into a constant or
   shared between two uses. */
QV_API void QVMathEvalRandomReal(double* r_output);
/* Reads digits in the given base: "101" in base 2 gives 5. The result is an int32_t, so "ffffffff"
   in base 16, which is 4294967295, is out of range even though its digits are valid. */
QV_API void QVMathEvalConvertToBase10(QVStringRef source, int32_t source_base, int32_t* r_output);
/* The inverse of the function above: 5 in base 2 gives "101". The number comes before the base and
   both are int32_t, so a swap compiles. */
QV_API void QVMathEvalConvertFromBase10(
    int32_t value, int32_t destination_base, QVStringRef* r_output);
/* Both ends are text, with the source base before the destination base: "101" from base 2 to base
   10 gives "5". */
QV_API void QVMathEvalConvertBase(
    QVStringRef source, int32_t source_base, int32_t destination_base, QVStringRef* r_output);
/* Rounds the caller's own variable, so 2.6 turns into 3 in place. Use the Eval form when the
   unrounded value is still needed. */
QV_API void QVMathFoundationExecRoundRealToNearest(double* x_target);
QV_API void QVMathFoundationExecRoundNumberToNearest(QVNumberRef* x_target);
QV_API void QVMathFoundationEvalRoundedRealToNearest(double x, double* r_output);
QV_API void QVMathFoundationEvalRoundedNumberToNearest(QVNumberRef x, QVNumberRef* r_output);
/* Goes to the next whole number down, also below zero: -2.5 gives -3, where the ceiling gives -2.
   A whole number is its own floor and ceiling. */
QV_API void QVMathFoundationEvalFloorReal(double x, double* r_output);
QV_API void QVMathFoundationEvalFloorNumber(QVNumberRef x, QVNumberRef* r_output);
QV_API void QVMathFoundationEvalCeilingReal(double x, double* r_output);
QV_API void QVMathFoundationEvalCeilingNumber(QVNumberRef x, QVNumberRef* r_output);
QV_API void QVMathFoundationEvalPi(double* r_output);
QV_API void QVStringEvalConcatenate(QVStringRef left, QVStringRef right, QVStringRef* r_output);
/* Puts one space between the operands, so "a" and "b" give "a b", where plain concatenation gives
   "ab". */
QV_API void QVStringEvalConcatenateWithSpace(
    QVStringRef left, QVStringRef right, QVStringRef* r_output);
/* The source goes in front of what the target holds: source "ab" and target "cd" leave "abcd".
   QVStringExecPutStringAfter takes the same arguments and leaves "cdab". */
QV_API void QVStringExecPutStringBefore(QVStringRef source, QVStringRef* x_target);
QV_API void QVStringExecPutStringAfter(QVStringRef source, QVStringRef* x_target);
/* Pattern and replacement have the same type and stand side by side, so a swap compiles and
   replaces the wrong text. */
QV_API void QVStringExecReplace(
    QVStringRef pattern, QVStringRef replacement, QVStringRef* x_target);
QV_API void QVStringEvalLowercaseOf(QVStringRef string, QVStringRef* r_output);
QV_API void QVStringEvalUppercaseOf(QVStringRef string, QVStringRef* r_output);
QV_API void QVStringEvalIsEqualTo(QVStringRef left, QVStringRef right, bool* r_output);
QV_API void QVStringEvalIsNotEqualTo(QVStringRef left, QVStringRef right, bool* r_output);
/* Strings have just the two strict orderings here. For "at most", negate
   QVStringEvalIsGreaterThan; for "at least", negate this one. */
QV_API void QVStringEvalIsLessThan(QVStringRef left, QVStringRef right, bool* r_output);
QV_API void QVStringEvalIsGreaterThan(QVStringRef left, QVStringRef right, bool* r_output);
QV_API void QVStringEvalEmpty(QVStringRef* r_output);
QV_API void QVStringExecReverseCharsOf(QVStringRef* x_target);
/* The result is 32 bits wide because a Unicode code point can exceed 16 bits: U+1F600 is 128512. A
   string holding one char is the natural input. */
QV_API void QVStringEvalCodeOfChar(QVStringRef string, uint32_t* r_output);
/* The parameter can hold values that are not code points, since Unicode ends at U+10FFFF, which is
   1114111. For ordinary input, 65 gives "A". */
QV_API void QVStringEvalCharWithCode(uint32_t code, QVStringRef* r_output);
/* The needle comes before the target, the opposite of QVCharEvalContains. Both are strings, so
   copying the argument order from one call to the other compiles and asks the reverse question. */
QV_API void QVCharEvalIsAmongTheCharsOf(QVStringRef needle, QVStringRef target, bool* r_output);
QV_API void QVCharEvalNewlineCharacter(QVStringRef* r_output);
/* The caller's iterator slot carries the loop's state from one step to the next, so pass the same
   slot each time and give nested loops a slot each. It is a void*, not the uintptr_t used by the
   other repeat functions. */
QV_API bool QVCharRepeatForEachChar(void** x_iterator, QVStringRef* r_chunk, QVStringRef string);
QV_API bool QVCodeunitRepeatForEachCodeunit(
    uintptr_t* x_index, QVStringRef* r_chunk, QVStringRef string);
/* Head and tail both come back as QVValueRef, the type used for an element, while functions that
   yield part of a list return a QVProperListRef. */
QV_API void QVListEvalHeadOf(QVProperListRef list, QVValueRef* r_output);
QV_API void QVListEvalTailOf(QVProperListRef list, QVValueRef* r_output);
/* Adds the value as one element even when it is itself a list: pushing [3, 4] at the back of [1,
   2] gives [1, 2, [3, 4]]. The splice functions insert the elements separately. */
QV_API void QVListExecPushSingleElementOnto(
    QVValueRef value, bool is_front, QVProperListRef* x_target);
/* Has two results, the shortened list and the removed element. On failure neither changes, so the
   list cannot lose an element that was not delivered. An empty list has nothing to remove. */
QV_API void QVListExecPopElement(bool is_front, QVProperListRef* x_target, QVValueRef* r_output);
/* Counts are unsigned while indexes are int32_t. In a direct comparison a negative index converts
   to a huge unsigned value, so check the sign first. */
QV_API void QVListEvalNumberOfElementsIn(QVProperListRef list, uint32_t* r_output);
/* Looks for the value as a single element: [1, 2] is among the elements of [[1, 2], 3] but not of
   [1, 2, 3]. QVListEvalContainsElements takes a list of elements to look for instead. */
QV_API void QVListEvalIsAmongTheElementsOf(QVValueRef value, QVProperListRef list, bool* r_output);
QV_API void QVListEvalContainsElements(
    QVProperListRef list, QVProperListRef sublist, bool* r_output);
QV_API void QVListEvalBeginsWith(QVProperListRef list, QVProperListRef sublist, bool* r_output);
QV_API void QVListEvalEndsWith(QVProperListRef list, QVProperListRef sublist, bool* r_output);
QV_API void QVListEvalIsEqualTo(QVProperListRef left, QVProperListRef right, bool* r_output);
QV_API void QVListEvalIsNotEqualTo(QVProperListRef left, QVProperListRef right, bool* r_output);
QV_API void QVListFetchElementOf(int32_t index, QVProperListRef list, QVValueRef* r_output);
/* Does not search, whatever the name suggests: it takes an index and yields the value there, as
   QVListFetchElementOf does with its arguments the other way round. The searches are the
   QVListEvalIndexOfElement family. */
QV_API void QVListFetchIndexOf(QVProperListRef list, int32_t index, QVValueRef* r_output);
QV_API void QVListStoreElementOf(QVValueRef value, int32_t index, QVProperListRef* x_target);
QV_API void QVListStoreIndexOf(QVValueRef value, QVProperListRef* x_target, int32_t index);
/* Positions count from 1 and both ends are included: 2 to 3 of [a, b, c, d] gives [b, c]. The
   source list is passed by value and the result goes to a slot of its own. */
QV_API void QVListFetchElementRangeOf(
    int32_t first, int32_t last, QVProperListRef list, QVProperListRef* r_output);
/* Accepts a QVValueRef, so a value of another kind than a list gets past the compiler.
   QVListSpliceIntoElementRangeOf is the form that requires a list. */
QV_API void QVListStoreElementRangeOf(
    QVValueRef value, int32_t first, int32_t last, QVProperListRef* x_target);
/* Inserts without overwriting, so the element at the index and those after it move up one: storing
   x before element 1 of [a, b] gives [x, a, b]. The After form with index 2 reaches the far end,
   [a, b, x]. */
QV_API void QVListStoreBeforeElementOf(QVValueRef value, int32_t index, QVProperListRef* x_target);
QV_API void QVListStoreAfterElementOf(QVValueRef value, int32_t index, QVProperListRef* x_target);
QV_API void QVListFetchFirstElementOf(QVProperListRef list, QVValueRef* r_output);
QV_API void QVListFetchLastElementOf(QVProperListRef list, QVValueRef* r_output);
QV_API void QVListStoreFirstElementOf(QVValueRef value, QVProperListRef* x_target);
QV_API void QVListStoreLastElementOf(QVValueRef value, QVProperListRef* x_target);
/* The source's elements take the place of the range, so the length can change: [x, y, z] into 2 to
   3 of [a, b, c, d] gives [a, x, y, z, d]. An empty source leaves [a, d], the same as deleting the
   range. */
QV_API void QVListSpliceIntoElementRangeOf(
    QVProperListRef source, int32_t first, int32_t last, QVProperListRef* x_target);
QV_API void QVListSpliceIntoElementOf(
    QVProperListRef source, int32_t index, QVProperListRef* x_target);
QV_API void QVListSpliceBeforeElementOf(
    QVProperListRef source, int32_t index, QVProperListRef* x_target);
QV_API void QVListSpliceAfterElementOf(
    QVProperListRef source, int32_t index, QVProperListRef* x_target);
/* Needs no index, because it joins at the front of the whole list. It also has a meaning for an
   empty target, which has no element for the indexed forms to refer to. */
QV_API void QVListSpliceBefore(QVProperListRef source, QVProperListRef* x_target);
QV_API void QVListSpliceAfter(QVProperListRef source, QVProperListRef* x_target);
/* Later elements move down by one. A loop that deletes several positions should run from the
   highest index to the lowest, or its remaining indexes point at the wrong elements. */
QV_API void QVListExecDeleteElementOf(int32_t index, QVProperListRef* x_target);
QV_API void QVListExecDeleteElementRangeOf(int32_t first, int32_t last, QVProperListRef* x_target);
QV_API void QVListExecDeleteFirstElementOf(QVProperListRef* x_target);
QV_API void QVListExecDeleteLastElementOf(QVProperListRef* x_target);
/* With several matches is_last picks which one is reported: for 7 in [7, 8, 7] the match is the
   first element when false and the third when true. */
QV_API void QVListEvalIndexOfElement(
    bool is_last, QVValueRef value, QVProperListRef list, uint32_t* r_output);
QV_API void QVListEvalIndexOfElementAfter(
    bool is_last, QVValueRef value, int32_t after, QVProperListRef list, uint32_t* r_output);
QV_API void QVListEvalIndexOfElementBefore(
    bool is_last, QVValueRef value, int32_t before, QVProperListRef list, uint32_t* r_output);
/* The needle is a list matched against a run of elements: [2, 3] in [1, 2, 3] starts at the second
   element. To find a list stored as one element, use QVListEvalIndexOfElement. */
QV_API void QVListEvalOffsetOfList(
    bool is_last, QVProperListRef needle, QVProperListRef list, uint32_t* r_output);
QV_API void QVListEvalOffsetOfListAfter(
    bool is_last, QVProperListRef needle, int32_t after, QVProperListRef list, uint32_t* r_output);
QV_API void QVListEvalOffsetOfListBefore(
    bool is_last, QVProperListRef needle, int32_t before, QVProperListRef list, uint32_t* r_output);
QV_API void QVListEvalConcatenate(
    QVProperListRef left, QVProperListRef right, QVProperListRef* r_output);
QV_API void QVListExecReverseElementsOf(QVProperListRef* x_target);
QV_API void QVListEvalEmpty(QVProperListRef* r_output);
QV_API bool QVListRepeatForEachElement(
    uintptr_t* x_index, QVValueRef* r_element, QVProperListRef list);
QV_API void QVSortExecSortListAscending(QVProperListRef* x_target);
QV_API void QVSortExecSortListDescending(QVProperListRef* x_target);
QV_API void QVSortExecSortListAscendingDateTime(QVProperListRef* x_target);
QV_API void QVSortExecSortListDescendingDateTime(QVProperListRef* x_target);
/* The order comes from calling the handler, which must answer consistently for the same pair. The
   handler can itself fail in the middle of the sort; the target then keeps its old order and the
   error stays pending. */
QV_API void QVSortExecSortListUsingHandler(QVProperListRef* x_target, QVHandlerRef handler);
QV_API void QVArrayEvalKeysOf(QVArrayRef array, QVProperListRef* r_output);
QV_API void QVArrayEvalElementsOf(QVArrayRef array, QVProperListRef* r_output);
QV_API void QVArrayEvalNumberOfElementsIn(QVArrayRef array, uint32_t* r_output);
/* Key case is ignored, so "Name" finds an entry stored as "name". The is_not flag turns the answer
   round, which lets one function serve both the positive and the negative operator. */
QV_API void QVArrayEvalIsAmongTheKeysOfCaseless(
    QVStringRef key, bool is_not, QVArrayRef array, bool* r_output);
QV_API void QVArrayEvalIsAmongTheElementsOf(
    QVValueRef value, bool is_not, QVArrayRef array, bool* r_output);
QV_API void QVArrayFetchElementOfCaseless(QVArrayRef array, QVStringRef key, QVValueRef* r_output);
/* The value comes first, then the target and then the key, whereas the fetch starts with the
   array. As case does not distinguish keys, storing under "NAME" addresses the same entry as
   "name". */
QV_API void QVArrayStoreElementOfCaseless(QVValueRef value, QVArrayRef* x_target, QVStringRef key);
QV_API void QVArrayDeleteElementOfCaseless(QVArrayRef* x_target, QVStringRef key);
QV_API void QVArrayEvalEmpty(QVArrayRef* r_output);
/* The iterator slot belongs to one walk over one array. The key walk below uses a slot of the same
   type, but do not share one between them. */
QV_API bool QVArrayRepeatForEachElement(
    uintptr_t* x_iterator, QVValueRef* r_element, QVArrayRef array);
QV_API bool QVArrayRepeatForEachKey(uintptr_t* x_iterator, QVStringRef* r_key, QVArrayRef array);
QV_API void QVSystemExecGetOperatingSystem(QVStringRef* r_output);
QV_API void QVSystemExecGetArchitecture(QVStringRef* r_output);
QV_API void QVSystemExecGetCommandName(QVStringRef* r_output);
QV_API void QVSystemExecGetCommandArguments(QVProperListRef* r_output);
/* Takes no argument, so the answer depends on state left by earlier calls. Read the code and its
   description together, before other work can alter that state. */
QV_API void QVSystemEvalErrorCode(int32_t* r_output);
QV_API void QVSystemEvalErrorDescription(QVStringRef* r_output);
/* Yields raw bytes, not text: a caller that wants a string has to decode them in an encoding it
   chooses. */
QV_API void QVFileExecGetContents(QVStringRef path, QVDataRef* r_output);
/* The data comes before the path, following the wording of storing something into a file. */
QV_API void QVFileExecSetContents(QVDataRef data, QVStringRef path);
QV_API void QVFileExecDeleteFile(QVStringRef path);
QV_API void QVFileExecCreateDirectory(QVStringRef path);
QV_API void QVFileExecDeleteDirectory(QVStringRef path);
QV_API void QVFileExecGetDirectoryEntries(QVStringRef path, QVProperListRef* r_output);
/* The two date functions return lists with several parts, while QVDateExecGetUniversalTime below
   returns one double, so they are not interchangeable. */
QV_API void QVDateExecGetLocalDate(QVProperListRef* r_output);
QV_API void QVDateExecGetUniversalDate(QVProperListRef* r_output);
QV_API void QVDateExecGetUniversalTime(double* r_output);
QV_API void QVStreamExecGetStandardOutput(QVStreamRef* r_output);
QV_API void QVStreamExecGetStandardError(QVStreamRef* r_output);
/* The stream takes bytes, so a string has to be encoded to data first. */
QV_API void QVStreamExecWriteToStream(QVDataRef data, QVStreamRef stream);
QV_API void QVTypeEvalIsEmpty(QVValueRef value, bool* r_output);
QV_API void QVTypeEvalIsNotEmpty(QVValueRef value, bool* r_output);
QV_API void QVTypeEvalIsDefined(QVValueRef value, bool* r_output);
QV_API void QVTypeEvalIsNotDefined(QVValueRef value, bool* r_output);
QV_API void QVTypeEvalIsABoolean(QVValueRef value, bool* r_output);
QV_API void QVTypeEvalIsANumber(QVValueRef value, bool* r_output);
QV_API void QVTypeEvalIsAString(QVValueRef value, bool* r_output);
QV_API void QVTypeEvalIsAData(QVValueRef value, bool* r_output);
QV_API void QVTypeEvalIsAnArray(QVValueRef value, bool* r_output);
QV_API void QVTypeEvalIsAList(QVValueRef value, bool* r_output);
QV_API void QVNothingEvalIsEqualToNothing(QVValueRef value, bool* r_output);
/* Equality is symmetric, so this gives the same answer as QVNothingEvalIsEqualToNothing. The
   separate form covers nothing standing on the left of the operator. */
QV_API void QVNothingEvalIsNothingEqualTo(QVValueRef value, bool* r_output);
QV_API void QVNothingEvalIsNotEqualToNothing(QVValueRef value, bool* r_output);
QV_API void QVNothingEvalIsNothingNotEqualTo(QVValueRef value, bool* r_output);
/* With nothing on both sides there is no operand to pass, so the answer is constant: true here,
   and false for the not-equal form below. */
QV_API void QVNothingEvalIsNothingEqualToNothing(bool* r_output);
QV_API void QVNothingEvalIsNothingNotEqualToNothing(bool* r_output);
/* The text is cut at the delimiter and the pieces keep their order: "a,b,c" split by "," gives
   three elements. QVTypeConvertExecCombineListWithDelimiter with the same delimiter joins them
   back to "a,b,c". */
QV_API QVProperListRef QVTypeConvertExecSplitStringByDelimiter(
    QVStringRef string, QVStringRef delimiter);
QV_API QVStringRef QVTypeConvertExecCombineListWithDelimiter(
    QVProperListRef list, QVStringRef delimiter);
QV_API void QVArithmeticEvalIntegerIsGreaterThanInteger(
    int32_t left, int32_t right, bool* r_output);
/* In IEEE arithmetic an ordered comparison with NaN is false, so "not greater" does not imply
   "less or equal". Do not replace one real comparison with the negation of another. */
QV_API void QVArithmeticEvalRealIsGreaterThanReal(double left, double right, bool* r_output);
QV_API void QVArithmeticEvalNumberIsGreaterThanNumber(
    QVNumberRef left, QVNumberRef right, bool* r_output);
QV_API void QVArithmeticEvalIntegerIsGreaterThanOrEqualToInteger(
    int32_t left, int32_t right, bool* r_output);
QV_API void QVArithmeticEvalRealIsGreaterThanOrEqualToReal(
    double left, double right, bool* r_output);
QV_API void QVArithmeticEvalNumberIsGreaterThanOrEqualToNumber(
    QVNumberRef left, QVNumberRef right, bool* r_output);
QV_API void QVArithmeticEvalIntegerIsLessThanInteger(int32_t left, int32_t right, bool* r_output);
QV_API void QVArithmeticEvalRealIsLessThanReal(double left, double right, bool* r_output);
QV_API void QVArithmeticEvalNumberIsLessThanNumber(
    QVNumberRef left, QVNumberRef right, bool* r_output);
QV_API void QVArithmeticEvalIntegerIsLessThanOrEqualToInteger(
    int32_t left, int32_t right, bool* r_output);
QV_API void QVArithmeticEvalRealIsLessThanOrEqualToReal(double left, double right, bool* r_output);
QV_API void QVArithmeticEvalNumberIsLessThanOrEqualToNumber(
    QVNumberRef left, QVNumberRef right, bool* r_output);
QV_API void QVArithmeticEvalEqualToInteger(int32_t left, int32_t right, bool* r_output);
QV_API void QVArithmeticEvalEqualToReal(double left, double right, bool* r_output);
QV_API void QVArithmeticEvalEqualToNumber(QVNumberRef left, QVNumberRef right, bool* r_output);
QV_API void QVArithmeticEvalNotEqualToInteger(int32_t left, int32_t right, bool* r_output);
QV_API void QVArithmeticEvalNotEqualToReal(double left, double right, bool* r_output);
QV_API void QVArithmeticEvalNotEqualToNumber(QVNumberRef left, QVNumberRef right, bool* r_output);
/* Logarithms are real for positive input alone: 100 gives 2 and 1 gives 0, while zero and negative
   numbers have no real answer. The same limit holds for the natural logarithm. */
QV_API void QVMathEvalBase10LogReal(double x, double* r_output);
QV_API void QVMathEvalBase10LogNumber(QVNumberRef x, QVNumberRef* r_output);
QV_API void QVMathEvalNaturalLogReal(double x, double* r_output);
QV_API void QVMathEvalNaturalLogNumber(QVNumberRef x, QVNumberRef* r_output);
/* Arcsine and arccosine have real answers just from -1 to 1. Rounding in an earlier step can push
   a value slightly past 1 and so out of the domain. */
QV_API void QVMathEvalAsinReal(double x, double* r_output);
QV_API void QVMathEvalAsinNumber(QVNumberRef x, QVNumberRef* r_output);
QV_API void QVMathEvalAcosReal(double x, double* r_output);
QV_API void QVMathEvalAcosNumber(QVNumberRef x, QVNumberRef* r_output);
/* Grows quickly: above an input of about 709.78 the result exceeds the largest finite double. */
QV_API void QVMathEvalExpReal(double x, double* r_output);
QV_API void QVMathEvalExpNumber(QVNumberRef x, QVNumberRef* r_output);
QV_API void QVMathEvalSinReal(double x, double* r_output);
QV_API void QVMathEvalSinNumber(QVNumberRef x, QVNumberRef* r_output);
QV_API void QVMathEvalCosReal(double x, double* r_output);
QV_API void QVMathEvalCosNumber(QVNumberRef x, QVNumberRef* r_output);
QV_API void QVMathEvalTanReal(double x, double* r_output);
QV_API void QVMathEvalTanNumber(QVNumberRef x, QVNumberRef* r_output);
/* Sees just a ratio, so the points (1, 1) and (-1, -1), both with ratio 1, give the same angle.
   Use QVMathEvalAtan2Real when the quadrant matters. */
QV_API void QVMathEvalAtanReal(double x, double* r_output);
QV_API void QVMathEvalAtanNumber(QVNumberRef x, QVNumberRef* r_output);
/* A negative input has no real square root; zero is within the domain and gives zero. */
QV_API void QVMathEvalSqrtReal(double x, double* r_output);
QV_API void QVMathEvalSqrtNumber(QVNumberRef x, QVNumberRef* r_output);
/* Chars and code units are different measures: in UTF-16, U+1F600 takes two code units. An index
   or length from a QVChar function must not be passed to a QVCodeunit function, although the types
   match. */
QV_API void QVCharEvalNumberOfCharsIn(QVStringRef string, uint32_t* r_output);
QV_API void QVCharFetchCharOf(int32_t index, QVStringRef string, QVStringRef* r_output);
QV_API void QVCharFetchCharRangeOf(
    int32_t first, int32_t last, QVStringRef string, QVStringRef* r_output);
QV_API void QVCharFetchFirstCharOf(QVStringRef string, QVStringRef* r_output);
QV_API void QVCharFetchLastCharOf(QVStringRef string, QVStringRef* r_output);
/* The new value is a string, which may be longer or shorter than the char it replaces, so
   positions found before the call may no longer fit the text. */
QV_API void QVCharStoreCharOf(QVStringRef value, int32_t index, QVStringRef* x_target);
QV_API void QVCharStoreCharRangeOf(
    QVStringRef value, int32_t first, int32_t last, QVStringRef* x_target);
QV_API void QVCharStoreFirstCharOf(QVStringRef value, QVStringRef* x_target);
QV_API void QVCharStoreLastCharOf(QVStringRef value, QVStringRef* x_target);
QV_API void QVCharExecDeleteCharOf(int32_t index, QVStringRef* x_target);
QV_API void QVCharExecDeleteCharRangeOf(int32_t first, int32_t last, QVStringRef* x_target);
QV_API void QVCharExecDeleteFirstCharOf(QVStringRef* x_target);
QV_API void QVCharExecDeleteLastCharOf(QVStringRef* x_target);
/* The needle precedes the target in the offset functions, whereas Contains, BeginsWith and
   EndsWith below take the target first. */
QV_API void QVCharEvalOffsetOfChars(
    bool is_last, QVStringRef needle, QVStringRef target, uint32_t* r_output);
QV_API void QVCharEvalOffsetOfCharsAfter(
    bool is_last, QVStringRef needle, int32_t after, QVStringRef target, uint32_t* r_output);
QV_API void QVCharEvalOffsetOfCharsBefore(
    bool is_last, QVStringRef needle, int32_t before, QVStringRef target, uint32_t* r_output);
QV_API void QVCharEvalContains(QVStringRef target, QVStringRef needle, bool* r_output);
QV_API void QVCharEvalBeginsWith(QVStringRef target, QVStringRef needle, bool* r_output);
QV_API void QVCharEvalEndsWith(QVStringRef target, QVStringRef needle, bool* r_output);
QV_API void QVCodeunitEvalNumberOfCodeunitsIn(QVStringRef string, uint32_t* r_output);
/* A position can fall inside a surrogate pair, so the fetched unit may be half of a code point.
   Use QVCharFetchCharOf for text shown to a user. */
QV_API void QVCodeunitFetchCodeunitOf(int32_t index, QVStringRef string, QVStringRef* r_output);
QV_API void QVCodeunitFetchCodeunitRangeOf(
    int32_t first, int32_t last, QVStringRef string, QVStringRef* r_output);
QV_API void QVCodeunitFetchFirstCodeunitOf(QVStringRef string, QVStringRef* r_output);
QV_API void QVCodeunitFetchLastCodeunitOf(QVStringRef string, QVStringRef* r_output);
QV_API void QVCodeunitStoreCodeunitOf(QVStringRef value, int32_t index, QVStringRef* x_target);
QV_API void QVCodeunitStoreCodeunitRangeOf(
    QVStringRef value, int32_t first, int32_t last, QVStringRef* x_target);
QV_API void QVCodeunitStoreFirstCodeunitOf(QVStringRef value, QVStringRef* x_target);
QV_API void QVCodeunitStoreLastCodeunitOf(QVStringRef value, QVStringRef* x_target);
/* Removing one unit of a surrogate pair leaves the other half behind in the string; deleting by
   char avoids splitting it. */
QV_API void QVCodeunitExecDeleteCodeunitOf(int32_t index, QVStringRef* x_target);
QV_API void QVCodeunitExecDeleteCodeunitRangeOf(int32_t first, int32_t last, QVStringRef* x_target);
QV_API void QVCodeunitExecDeleteFirstCodeunitOf(QVStringRef* x_target);
QV_API void QVCodeunitExecDeleteLastCodeunitOf(QVStringRef* x_target);
QV_API void QVCodeunitEvalOffsetOfCodeunits(
    bool is_last, QVStringRef needle, QVStringRef target, uint32_t* r_output);
QV_API void QVCodeunitEvalOffsetOfCodeunitsAfter(
    bool is_last, QVStringRef needle, int32_t after, QVStringRef target, uint32_t* r_output);
QV_API void QVCodeunitEvalOffsetOfCodeunitsBefore(
    bool is_last, QVStringRef needle, int32_t before, QVStringRef target, uint32_t* r_output);
QV_API void QVCodeunitEvalContains(QVStringRef target, QVStringRef needle, bool* r_output);
QV_API void QVCodeunitEvalBeginsWith(QVStringRef target, QVStringRef needle, bool* r_output);
QV_API void QVCodeunitEvalEndsWith(QVStringRef target, QVStringRef needle, bool* r_output);
/* The sort kind decides the order, not just the speed: by character order the text "10" comes
   before "9", while the numeric sort puts 9 before 10. */
QV_API void QVSortExecSortListAscendingText(QVProperListRef* x_target);
QV_API void QVSortExecSortListDescendingText(QVProperListRef* x_target);
QV_API void QVSortExecSortListAscendingBinary(QVProperListRef* x_target);
QV_API void QVSortExecSortListDescendingBinary(QVProperListRef* x_target);
QV_API void QVSortExecSortListAscendingNumeric(QVProperListRef* x_target);
QV_API void QVSortExecSortListDescendingNumeric(QVProperListRef* x_target);

/* The data functions follow the string ones, with bytes in place of chars: source first, then the
   target that is replaced and whose old value is released. */
QV_API void QVBinaryExecPutBytesBefore(QVDataRef source, QVDataRef* x_target);
QV_API void QVBinaryExecPutBytesAfter(QVDataRef source, QVDataRef* x_target);
QV_API void QVBinaryEvalConcatenateBytes(QVDataRef left, QVDataRef right, QVDataRef* r_output);
QV_API void QVBinaryEvalIsEqualTo(QVDataRef left, QVDataRef right, bool* r_output);
QV_API void QVBinaryEvalIsNotEqualTo(QVDataRef left, QVDataRef right, bool* r_output);
QV_API void QVBinaryEvalIsLessThan(QVDataRef left, QVDataRef right, bool* r_output);
QV_API void QVBinaryEvalIsGreaterThan(QVDataRef left, QVDataRef right, bool* r_output);
QV_API void QVDataEvalEmpty(QVDataRef* r_output);
QV_API void QVByteEvalNumberOfBytesIn(QVDataRef data, uint32_t* r_output);
/* Returns a QVDataRef, not a number. Pass it on to QVByteEvalCodeOfByte to get the numeric value. */
QV_API void QVByteFetchByteOf(int32_t index, QVDataRef data, QVDataRef* r_output);
QV_API void QVByteFetchByteRangeOf(
    int32_t first, int32_t last, QVDataRef data, QVDataRef* r_output);
QV_API void QVByteFetchFirstByteOf(QVDataRef data, QVDataRef* r_output);
QV_API void QVByteFetchLastByteOf(QVDataRef data, QVDataRef* r_output);
QV_API void QVByteStoreByteOf(QVDataRef value, int32_t index, QVDataRef* x_target);
QV_API void QVByteStoreByteRangeOf(
    QVDataRef value, int32_t first, int32_t last, QVDataRef* x_target);
QV_API void QVByteStoreFirstByteOf(QVDataRef value, QVDataRef* x_target);
QV_API void QVByteStoreLastByteOf(QVDataRef value, QVDataRef* x_target);
QV_API void QVByteExecDeleteByteOf(int32_t index, QVDataRef* x_target);
QV_API void QVByteExecDeleteByteRangeOf(int32_t first, int32_t last, QVDataRef* x_target);
QV_API void QVByteExecDeleteFirstByteOf(QVDataRef* x_target);
QV_API void QVByteExecDeleteLastByteOf(QVDataRef* x_target);
QV_API void QVByteEvalOffsetOfBytes(
    bool is_last, QVDataRef needle, QVDataRef target, uint32_t* r_output);
QV_API void QVByteEvalOffsetOfBytesAfter(
    bool is_last, QVDataRef needle, int32_t after, QVDataRef target, uint32_t* r_output);
QV_API void QVByteEvalOffsetOfBytesBefore(
    bool is_last, QVDataRef needle, int32_t before, QVDataRef target, uint32_t* r_output);
/* The argument order differs from the char and code unit range searches: needle and target come
   first and is_last third, where those begin with is_last. */
QV_API void QVByteEvalOffsetOfBytesInRange(QVDataRef needle, QVDataRef target, bool is_last,
    uint32_t start, int32_t count, uint32_t* r_output);
QV_API void QVByteEvalContainsBytes(QVDataRef target, QVDataRef needle, bool* r_output);
QV_API void QVByteEvalBeginsWithBytes(QVDataRef target, QVDataRef needle, bool* r_output);
QV_API void QVByteEvalEndsWithBytes(QVDataRef target, QVDataRef needle, bool* r_output);
/* The is_not flag stands last before the output, while the array functions place it between the
   operands. The char counterpart has no such flag, so its caller negates the answer. */
QV_API void QVByteEvalIsAmongTheBytesOf(
    QVDataRef needle, QVDataRef target, bool is_not, bool* r_output);
QV_API bool QVByteRepeatForEachByte(uintptr_t* x_index, QVDataRef* r_byte, QVDataRef data);
QV_API void QVDataExecRandomBytes(uint32_t count, QVDataRef* r_output);
QV_API void QVDataExecReverseBytesOf(QVDataRef* x_target);
/* A byte holds 0 to 255, but the parameter can carry far larger codes. QVByteEvalCodeOfByte goes
   the other way and returns an int32_t, so a round trip also changes signedness. */
QV_API void QVByteEvalByteWithCode(uint32_t code, QVDataRef* r_output);
QV_API void QVByteEvalCodeOfByte(QVDataRef data, int32_t* r_output);

/* Exported beside the table's forms: searches of a range given as a
 * zero-based start and a count (-1 to the end), splices into the first or
 * last element, and the sorts with the direction as a flag. */
QV_API void QVCharEvalOffsetOfCharsInRange(bool is_last, QVStringRef needle, QVStringRef target,
    uint32_t start, int32_t count, uint32_t* r_output);
/* The start counts from 0, unlike the 1-based indexes elsewhere: start 2 with count 3 covers the
   third to fifth code units. The count is signed so that -1 can stand for the rest of the string. */
QV_API void QVCodeunitEvalOffsetOfCodeunitsInRange(bool is_last, QVStringRef needle,
    QVStringRef target, uint32_t start, int32_t count, uint32_t* r_output);
/* The first element is replaced by the source's elements: [x, y] into [a, b] gives [x, y, b]. The
   Last form gives [a, x, y]. */
QV_API void QVListSpliceIntoFirstElementOf(QVProperListRef source, QVProperListRef* x_target);
QV_API void QVListSpliceIntoLastElementOf(QVProperListRef source, QVProperListRef* x_target);
/* Passing false gives ascending order and true descending, the choice that the table's forms carry
   in their names. */
QV_API void QVSortExecSortList(QVProperListRef* x_target, bool descending);
QV_API void QVSortExecSortListText(QVProperListRef* x_target, bool descending);
QV_API void QVSortExecSortListBinary(QVProperListRef* x_target, bool descending);
QV_API void QVSortExecSortListNumeric(QVProperListRef* x_target, bool descending);

QV_EXTERN_C_END

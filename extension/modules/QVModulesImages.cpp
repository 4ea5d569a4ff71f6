// The library modules' images and their descriptors, registered before the
// program's entry point runs; start-up reads them and makes them usable.

#include "QVModules.h"
#include "QVModulesTable.h"

#include "QVForeignLibraries.h"
#include "QVScript.h"

#include <cstdlib>

// Each image is an array and its length, made at build time from its line form.
#define QV_MODULE_IMAGE(name)                                                                      \
    extern "C" const uint8_t kQVModuleImage_##name[];                                              \
    extern "C" const uint32_t kQVModuleImage_##name##_length;
// Each use declares two symbols by pasting the name: foreign gives kQVModuleImage_foreign and
// kQVModuleImage_foreign_length. Written directly before a single declaration, extern "C" also
// makes it extern, so these const objects are declared here and defined elsewhere.
QV_MODULE_IMAGE(foreign)
QV_MODULE_IMAGE(arithmetic)
QV_MODULE_IMAGE(logic)
QV_MODULE_IMAGE(bitwise)
QV_MODULE_IMAGE(math)
QV_MODULE_IMAGE(mathfoundation)
QV_MODULE_IMAGE(string)
QV_MODULE_IMAGE(char)
QV_MODULE_IMAGE(codeunit)
QV_MODULE_IMAGE(byte)
QV_MODULE_IMAGE(binary)
QV_MODULE_IMAGE(java)
QV_MODULE_IMAGE(list)
QV_MODULE_IMAGE(array)
QV_MODULE_IMAGE(sort)
QV_MODULE_IMAGE(system)
QV_MODULE_IMAGE(file)
QV_MODULE_IMAGE(date)
QV_MODULE_IMAGE(stream)
QV_MODULE_IMAGE(type)
QV_MODULE_IMAGE(typeconvert)
QV_MODULE_IMAGE(objc)
QV_MODULE_IMAGE(assert)
QV_MODULE_IMAGE(unittestimpl)
QV_MODULE_IMAGE(unittest)
#undef QV_MODULE_IMAGE

namespace {

// The length is held by address because its value is defined in another object file and cannot be
// read at compile time. A null initialize or finalize means that the module supplies no such
// function.
struct Image {
    const uint8_t* bytes;
    const uint32_t* length;
    bool (*initialize)(void);
    void (*finalize)(void);
};

// A new module needs a QV_MODULE_IMAGE line above and a row here; the count, the descriptors and
// the registration follow from this table. The rows are registered in the order in which they
// stand. The string module has a finaliser but no initialiser, so the two are not always paired.
const Image kImages[] = {
    { kQVModuleImage_foreign, &kQVModuleImage_foreign_length, QVForeignModuleInitialize,
        QVForeignModuleFinalize },
    { kQVModuleImage_arithmetic, &kQVModuleImage_arithmetic_length, nullptr, nullptr },
    { kQVModuleImage_logic, &kQVModuleImage_logic_length, nullptr, nullptr },
    { kQVModuleImage_bitwise, &kQVModuleImage_bitwise_length, nullptr, nullptr },
    { kQVModuleImage_math, &kQVModuleImage_math_length, QVMathModuleInitialize,
        QVMathModuleFinalize },
    { kQVModuleImage_mathfoundation, &kQVModuleImage_mathfoundation_length, nullptr, nullptr },
    { kQVModuleImage_string, &kQVModuleImage_string_length, nullptr, QVModulesReleaseTextState },
    { kQVModuleImage_char, &kQVModuleImage_char_length, nullptr, nullptr },
    { kQVModuleImage_codeunit, &kQVModuleImage_codeunit_length, nullptr, nullptr },
    { kQVModuleImage_byte, &kQVModuleImage_byte_length, nullptr, nullptr },
    { kQVModuleImage_binary, &kQVModuleImage_binary_length, nullptr, nullptr },
    { kQVModuleImage_java, &kQVModuleImage_java_length, QVJavaModuleInitialize,
        QVJavaModuleFinalize },
    { kQVModuleImage_list, &kQVModuleImage_list_length, nullptr, nullptr },
    { kQVModuleImage_array, &kQVModuleImage_array_length, nullptr, nullptr },
    { kQVModuleImage_sort, &kQVModuleImage_sort_length, nullptr, nullptr },
    { kQVModuleImage_system, &kQVModuleImage_system_length, nullptr, nullptr },
    { kQVModuleImage_file, &kQVModuleImage_file_length, nullptr, nullptr },
    { kQVModuleImage_date, &kQVModuleImage_date_length, nullptr, nullptr },
    { kQVModuleImage_stream, &kQVModuleImage_stream_length, nullptr, nullptr },
    { kQVModuleImage_type, &kQVModuleImage_type_length, nullptr, nullptr },
    { kQVModuleImage_typeconvert, &kQVModuleImage_typeconvert_length, nullptr, nullptr },
    { kQVModuleImage_objc, &kQVModuleImage_objc_length, nullptr, nullptr },
    { kQVModuleImage_assert, &kQVModuleImage_assert_length, nullptr, nullptr },
    { kQVModuleImage_unittestimpl, &kQVModuleImage_unittestimpl_length, nullptr, nullptr },
    { kQVModuleImage_unittest, &kQVModuleImage_unittest_length, nullptr, nullptr },
};

constexpr size_t kImageCount = sizeof kImages / sizeof kImages[0];

// The functions of the program that the images bind by name: the system
// module quits through the C run time's exit.
const QVForeignProgramExport kProgramExports[] = {
    { "exit", reinterpret_cast<void*>(&std::exit) },
    { nullptr, nullptr },
};
// This table and the descriptors below are registered by address, so they have static storage and
// outlive the constructor that registers them.
QVForeignProgramExportTable s_programExports = { kProgramExports, nullptr };
QVScriptBuiltinModuleDescriptor s_descriptors[kImageCount] = {};

// The constructor of s_registration does the work while static objects are initialised. Objects of
// one source file are initialised in the order of their definition, so s_registration must stay
// below the tables it reads.
struct Registration {
    Registration()
    {
        QVForeignRegisterProgramExports(&s_programExports);
        for (size_t index = 0; index < kImageCount; index++) {
            // A reference to the static array element, not a local copy, because its address is
            // what gets registered.
            QVScriptBuiltinModuleDescriptor& descriptor = s_descriptors[index];
            descriptor.image = kImages[index].bytes;
            // The length is read through its pointer here, at start-up, and stored by value in the
            // descriptor.
            descriptor.image_length = *kImages[index].length;
            descriptor.initialize = kImages[index].initialize;
            descriptor.finalize = kImages[index].finalize;
            // Every descriptor gets its foreign table from the same call, whichever module it
            // describes.
            descriptor.foreign_table = QVModulesGetForeignTable();
            QVScriptRegisterBuiltinModule(&descriptor);
        }
    }
} s_registration;

} // namespace

// The library modules' images and their descriptors, registered before the
// program's entry point runs; start-up reads them and makes them usable.

#include "QVModules.h"
#include "QVModulesTable.h"

#include "QVScript.h"

extern "C" const uint8_t kQVModuleImage_foreign[];
extern "C" const uint32_t kQVModuleImage_foreign_length;
extern "C" const uint8_t kQVModuleImage_arithmetic[];
extern "C" const uint32_t kQVModuleImage_arithmetic_length;
extern "C" const uint8_t kQVModuleImage_logic[];
extern "C" const uint32_t kQVModuleImage_logic_length;
extern "C" const uint8_t kQVModuleImage_bitwise[];
extern "C" const uint32_t kQVModuleImage_bitwise_length;
extern "C" const uint8_t kQVModuleImage_math[];
extern "C" const uint32_t kQVModuleImage_math_length;
extern "C" const uint8_t kQVModuleImage_mathfoundation[];
extern "C" const uint32_t kQVModuleImage_mathfoundation_length;
extern "C" const uint8_t kQVModuleImage_string[];
extern "C" const uint32_t kQVModuleImage_string_length;
extern "C" const uint8_t kQVModuleImage_char[];
extern "C" const uint32_t kQVModuleImage_char_length;
extern "C" const uint8_t kQVModuleImage_codeunit[];
extern "C" const uint32_t kQVModuleImage_codeunit_length;
extern "C" const uint8_t kQVModuleImage_byte[];
extern "C" const uint32_t kQVModuleImage_byte_length;
extern "C" const uint8_t kQVModuleImage_binary[];
extern "C" const uint32_t kQVModuleImage_binary_length;
extern "C" const uint8_t kQVModuleImage_java[];
extern "C" const uint32_t kQVModuleImage_java_length;
extern "C" const uint8_t kQVModuleImage_list[];
extern "C" const uint32_t kQVModuleImage_list_length;
extern "C" const uint8_t kQVModuleImage_array[];
extern "C" const uint32_t kQVModuleImage_array_length;
extern "C" const uint8_t kQVModuleImage_sort[];
extern "C" const uint32_t kQVModuleImage_sort_length;
extern "C" const uint8_t kQVModuleImage_system[];
extern "C" const uint32_t kQVModuleImage_system_length;
extern "C" const uint8_t kQVModuleImage_file[];
extern "C" const uint32_t kQVModuleImage_file_length;
extern "C" const uint8_t kQVModuleImage_date[];
extern "C" const uint32_t kQVModuleImage_date_length;
extern "C" const uint8_t kQVModuleImage_stream[];
extern "C" const uint32_t kQVModuleImage_stream_length;
extern "C" const uint8_t kQVModuleImage_type[];
extern "C" const uint32_t kQVModuleImage_type_length;
extern "C" const uint8_t kQVModuleImage_typeconvert[];
extern "C" const uint32_t kQVModuleImage_typeconvert_length;

namespace {

struct Image {
    const uint8_t* bytes;
    const uint32_t* length;
    bool (*initialize)(void);
    void (*finalize)(void);
};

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
};

constexpr size_t kImageCount = sizeof kImages / sizeof kImages[0];
QVScriptBuiltinModuleDescriptor s_descriptors[kImageCount] = {};

struct Registration {
    Registration()
    {
        for (size_t index = 0; index < kImageCount; index++) {
            QVScriptBuiltinModuleDescriptor& descriptor = s_descriptors[index];
            descriptor.image = kImages[index].bytes;
            descriptor.image_length = *kImages[index].length;
            descriptor.initialize = kImages[index].initialize;
            descriptor.finalize = kImages[index].finalize;
            descriptor.foreign_table = QVModulesGetForeignTable();
            QVScriptRegisterBuiltinModule(&descriptor);
        }
    }
} s_registration;

} // namespace

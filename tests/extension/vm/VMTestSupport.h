// What the machine's tests share: fixture images, loading them, and reading
// the pending error.
#pragma once

#include "QVArray.h"
#include "QVData.h"
#include "QVError.h"
#include "QVMemory.h"
#include "QVName.h"
#include "QVScriptInternal.h"
#include "QVStream.h"
#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace vmtest {

// A fixture that cannot be opened gives an empty vector, because the stream iterators meet their
// end at once. A misspelt name therefore shows up only where the bytes are used.
inline std::vector<uint8_t> FixtureBytes(const std::string& name)
{
    std::ifstream file(std::string(QV_VM_FIXTURE_DIR) + "/" + name + ".kmod", std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

// The string stays the caller's. Null and a failed conversion both read as "(none)", so a failed
// comparison prints something legible instead of crashing.
inline std::string Text(QVStringRef string)
{
    char* bytes;
    uint32_t length;
    if (string == nullptr || !QVStringConvertToUTF8(string, &bytes, &length)) return "(none)";
    // The length is passed because the text may hold a zero byte, where a plain C string would
    // stop.
    std::string text(bytes, length);
    QVMemoryDeallocate(bytes);
    return text;
}

// A string gives its bare text, because its description would put quotes around it; other values
// give their description.
inline std::string Describe(QVValueRef value)
{
    if (value != nullptr && QVValueGetTypeCode(value) == kQVValueTypeCodeString)
        return Text(static_cast<QVStringRef>(value));
    QVStringRef description;
    if (value == nullptr || !QVValueCopyDescription(value, &description)) return "(none)";
    std::string text = Text(description);
    QVValueRelease(description);
    return text;
}

// The bytes a writer writes to a memory stream.
inline std::vector<uint8_t> WrittenBy(const std::function<bool(QVStreamRef)>& write)
{
    QVStreamRef stream;
    EXPECT_TRUE(QVMemoryOutputStreamCreate(&stream));
    EXPECT_TRUE(write(stream));
    void* bytes = nullptr;
    size_t length = 0;
    EXPECT_TRUE(QVMemoryOutputStreamFinish(stream, &bytes, &length));
    // The bytes are copied out before the buffer is deallocated, so the caller has nothing of the
    // stream's to free.
    std::vector<uint8_t> out(static_cast<uint8_t*>(bytes), static_cast<uint8_t*>(bytes) + length);
    QVMemoryDeallocate(bytes);
    QVValueRelease(stream);
    return out;
}

// Takes the pending error and gives its message ("" when none is pending).
inline std::string CatchMessage()
{
    QVErrorRef error;
    if (!QVErrorCatch(&error)) return "";
    // The message belongs to the error, so it is copied into a std::string before the error is
    // released.
    std::string message = Text(QVErrorGetMessage(error));
    QVValueRelease(error);
    return message;
}

// Reads an image; null with the error pending on failure.
inline QVScriptModuleRef Read(const std::vector<uint8_t>& bytes)
{
    QVStreamRef stream;
    if (!QVMemoryInputStreamCreate(bytes.data(), bytes.size(), &stream)) return nullptr;
    QVScriptModuleRef module = nullptr;
    // Whatever a failed read may have stored is dropped, so callers need only test for null.
    if (!QVScriptCreateModuleFromStream(stream, &module)) module = nullptr;
    QVValueRelease(stream);
    return module;
}

// A module held for a test and released after it.
class ModuleHolder {
public:
    // The holder takes over the caller's reference without retaining it, so the caller must not
    // release the module as well.
    explicit ModuleHolder(QVScriptModuleRef module = nullptr)
        : m_module(module)
    {
    }
    ~ModuleHolder() { QVScriptReleaseModule(m_module); }
    // A copy would release the same reference a second time.
    ModuleHolder(const ModuleHolder&) = delete;
    ModuleHolder& operator=(const ModuleHolder&) = delete;
    QVScriptModuleRef get() const { return m_module; }
    QVScriptModuleRef operator->() const { return m_module; }
    // The new module must come with a reference of its own, since the old one is released first.
    void reset(QVScriptModuleRef module)
    {
        QVScriptReleaseModule(m_module);
        m_module = module;
    }

private:
    QVScriptModuleRef m_module;
};

} // namespace vmtest

// The registry of loaded extension modules and the loads and unloads the
// scripts ask for.

#include "QVExtensionModules.h"

#include "QVExecContext.h"
#include "QVSystemServices.h"

#include "QVData.h"
#include "QVName.h"
#include "QVString.h"

#include <algorithm>
#include <utility>

namespace {

constexpr const char* kFailedToLoad = "failed to load module";
constexpr const char* kNotLoaded = "module not loaded";

QVExtensionModuleReader s_reader = nullptr;

// The loaded modules, in load order.
std::vector<QVAutoName> s_modules;

auto FindModule(QVNameRef name)
{
    return std::find_if(s_modules.begin(), s_modules.end(),
        [name](const QVAutoName& module) { return QVNameIsEqualToCaseless(module, name); });
}

bool Failed(QVExecContext& context, const char* words)
{
    context.SetResultToCString(words);
    return false;
}

} // namespace

void QVExtensionSetModuleReader(QVExtensionModuleReader reader)
{
    s_reader = reader;
}

bool QVExtensionLoadFromData(QVExecContext& context, QVDataRef data, QVStringRef resource_path)
{
    std::vector<QVAutoName> read;
    if (data == nullptr || s_reader == nullptr || !s_reader(data, resource_path, read) || read.empty())
        return Failed(context, kFailedToLoad);
    // The bytes load whole or not at all: a module loaded already, or named
    // twice in the bytes, refuses them all.
    for (size_t index = 0; index < read.size(); index++) {
        if (read[index] == nullptr || FindModule(read[index]) != s_modules.end())
            return Failed(context, kFailedToLoad);
        for (size_t earlier = 0; earlier < index; earlier++)
            if (QVNameIsEqualToCaseless(read[earlier], read[index])) return Failed(context, kFailedToLoad);
    }
    for (QVAutoName& module : read) s_modules.push_back(std::move(module));
    context.ClearResult();
    return true;
}

bool QVExtensionLoadFromFile(QVExecContext& context, QVStringRef path, QVStringRef resource_path)
{
    QVAutoData bytes;
    bool loaded = path != nullptr && QVServicesLoadBinaryFile(path, bytes.Out());
    // The file services' own words are not the load's.
    QVServicesClearResult();
    if (!loaded) return Failed(context, kFailedToLoad);
    return QVExtensionLoadFromData(context, bytes, resource_path);
}

bool QVExtensionUnload(QVExecContext& context, QVStringRef name)
{
    QVAutoName key;
    if (name == nullptr || !QVNameCreate(name, key.Out())) return Failed(context, kNotLoaded);
    auto found = FindModule(key);
    if (found == s_modules.end()) return Failed(context, kNotLoaded);
    s_modules.erase(found);
    context.ClearResult();
    return true;
}

bool QVExtensionIsLoaded(QVStringRef name)
{
    QVAutoName key;
    return name != nullptr && QVNameCreate(name, key.Out()) && FindModule(key) != s_modules.end();
}

bool QVExtensionInitialize()
{
    s_modules.clear();
    return true;
}

void QVExtensionFinalize()
{
    s_modules.clear();
}

void QVExtensionUnloadAll()
{
    s_modules.clear();
}

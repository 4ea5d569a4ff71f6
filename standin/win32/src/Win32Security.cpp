// Owners and access lists of processes. A SID is the user id it names; a
// process's list is kept for this process alone and read back as set.

#include "Win32Internal.h"
#include "aclapi.h"
#include "windows.h"

#include <fcntl.h>
#include <mutex>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

struct _ACL {
    ULONG count;
    EXPLICIT_ACCESS_A entries[1]; // count of them
};

namespace {

constexpr uint32_t kSidMagic = 0x53494455;

struct UserSid {
    uint32_t magic;
    uint32_t uid;
};

struct Descriptor {
    UserSid owner;
    PACL dacl; // inside the descriptor's block, after it, or null
    uint64_t align; // keeps the list that follows aligned
};

std::mutex s_lock;
PACL s_own_dacl = nullptr; // this process's list, as last set

size_t AclSize(ULONG count)
{
    return sizeof(_ACL) + (count > 0 ? count - 1 : 0) * sizeof(EXPLICIT_ACCESS_A);
}

PACL CopyAcl(const _ACL* source, ULONG extra)
{
    ULONG count = (source != nullptr ? source->count : 0) + extra;
    auto* copy = static_cast<PACL>(LocalAlloc(LMEM_ZEROINIT, AclSize(count)));
    if (copy == nullptr) return nullptr;
    copy->count = source != nullptr ? source->count : 0;
    if (source != nullptr)
        memcpy(copy->entries, source->entries, source->count * sizeof(EXPLICIT_ACCESS_A));
    return copy;
}

// The user a process runs as, from the system's process table.
bool OwnerOf(int pid, uid_t& r_uid)
{
    struct stat status;
    std::string path = "/proc/" + std::to_string(pid);
    if (stat(path.c_str(), &status) != 0) return false;
    r_uid = status.st_uid;
    return true;
}

} // namespace

extern "C" {

DWORD WINAPI GetSecurityInfo(HANDLE handle, SE_OBJECT_TYPE type, SECURITY_INFORMATION which,
    PSID* r_owner, PSID* r_group, PACL* r_dacl, PACL* r_sacl, PSECURITY_DESCRIPTOR* r_descriptor)
{
    if (type != SE_KERNEL_OBJECT || r_descriptor == nullptr) return ERROR_INVALID_PARAMETER;
    bool own = handle == GetCurrentProcess();
    win32::ProcessObject* process = own ? nullptr : win32::AsProcessObject(handle);
    if (!own && process == nullptr) return ERROR_INVALID_HANDLE;
    uid_t uid = getuid();
    if (!own && !OwnerOf(process->pid, uid)) return ERROR_INVALID_HANDLE;
    // One block, as on the platform: the owner and the list point into the
    // descriptor, and one LocalFree of it frees them all.
    std::lock_guard<std::mutex> hold(s_lock);
    // Another process's list is not known here: it reads as empty.
    const _ACL* source = own ? s_own_dacl : nullptr;
    ULONG count = source != nullptr ? source->count : 0;
    bool with_dacl = (which & DACL_SECURITY_INFORMATION) != 0;
    size_t size = sizeof(Descriptor) + (with_dacl ? AclSize(count) : 0);
    auto* descriptor = static_cast<Descriptor*>(LocalAlloc(LMEM_ZEROINIT, size));
    if (descriptor == nullptr) return ERROR_NOT_ENOUGH_MEMORY;
    descriptor->owner = { kSidMagic, uint32_t(uid) };
    if (with_dacl) {
        descriptor->dacl = reinterpret_cast<PACL>(descriptor + 1);
        descriptor->dacl->count = count;
        if (count > 0) memcpy(descriptor->dacl->entries, source->entries, count * sizeof(EXPLICIT_ACCESS_A));
    }
    if (r_owner != nullptr) *r_owner = (which & OWNER_SECURITY_INFORMATION) != 0 ? &descriptor->owner : nullptr;
    if (r_group != nullptr) *r_group = nullptr;
    if (r_dacl != nullptr) *r_dacl = descriptor->dacl;
    if (r_sacl != nullptr) *r_sacl = nullptr;
    *r_descriptor = descriptor;
    return ERROR_SUCCESS;
}

DWORD WINAPI SetEntriesInAclA(ULONG count, PEXPLICIT_ACCESS_A entries, PACL old_acl, PACL* r_new_acl)
{
    if (r_new_acl == nullptr || (count > 0 && entries == nullptr)) return ERROR_INVALID_PARAMETER;
    for (ULONG index = 0; index < count; index++) {
        const TRUSTEE_A& trustee = entries[index].Trustee;
        auto* sid = reinterpret_cast<const UserSid*>(trustee.ptstrName);
        if (trustee.TrusteeForm != TRUSTEE_IS_SID || sid == nullptr || sid->magic != kSidMagic)
            return ERROR_INVALID_PARAMETER;
    }
    PACL result = CopyAcl(old_acl, count);
    if (result == nullptr) return ERROR_NOT_ENOUGH_MEMORY;
    memcpy(result->entries + result->count, entries, count * sizeof(EXPLICIT_ACCESS_A));
    result->count += count;
    *r_new_acl = result;
    return ERROR_SUCCESS;
}

DWORD WINAPI SetSecurityInfo(HANDLE handle, SE_OBJECT_TYPE type, SECURITY_INFORMATION which, PSID,
    PSID, PACL dacl, PACL)
{
    if (type != SE_KERNEL_OBJECT) return ERROR_INVALID_PARAMETER;
    if (handle != GetCurrentProcess()) return ERROR_ACCESS_DENIED;
    if ((which & DACL_SECURITY_INFORMATION) == 0) return ERROR_SUCCESS;
    PACL copy = CopyAcl(dacl, 0);
    if (copy == nullptr) return ERROR_NOT_ENOUGH_MEMORY;
    std::lock_guard<std::mutex> hold(s_lock);
    LocalFree(s_own_dacl);
    s_own_dacl = copy;
    return ERROR_SUCCESS;
}

} // extern "C"

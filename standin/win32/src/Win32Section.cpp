// The running program's section table from its ELF section headers, with
// views into one read-only mapping of the program file.
#include "QVWin32Sections.h"

#include <elf.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <new>
#include <string.h>

namespace {

struct SectionTable {
    QV_IMAGE_SECTION* sections = nullptr;
    DWORD count = 0;
    bool loaded = false;
    // Why the table could not be read: ERROR_NOT_ENOUGH_MEMORY when the
    // program file could not be mapped or the table allocated.
    DWORD error = ERROR_BAD_FORMAT;
};

SectionTable s_table;
std::once_flag s_once;

bool InRange(uint64_t offset, uint64_t length, uint64_t size)
{
    return offset <= size && length <= size - offset;
}

void LoadSectionTable()
{
    int descriptor = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return;
    struct stat status {};
    if (fstat(descriptor, &status) != 0 || status.st_size < static_cast<off_t>(sizeof(Elf64_Ehdr))) {
        close(descriptor);
        return;
    }
    uint64_t size = static_cast<uint64_t>(status.st_size);
    void* mapping = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, descriptor, 0);
    close(descriptor);
    if (mapping == MAP_FAILED) {
        if (errno == ENOMEM) s_table.error = ERROR_NOT_ENOUGH_MEMORY;
        return;
    }
    const BYTE* file = static_cast<const BYTE*>(mapping);

    const auto* header = reinterpret_cast<const Elf64_Ehdr*>(file);
    if (memcmp(header->e_ident, ELFMAG, SELFMAG) != 0 || header->e_ident[EI_CLASS] != ELFCLASS64
        || header->e_shentsize != sizeof(Elf64_Shdr) || header->e_shnum == 0
        || !InRange(header->e_shoff, uint64_t(header->e_shnum) * sizeof(Elf64_Shdr), size)
        || header->e_shstrndx >= header->e_shnum) {
        munmap(mapping, size);
        return;
    }
    const auto* headers = reinterpret_cast<const Elf64_Shdr*>(file + header->e_shoff);
    const Elf64_Shdr& names = headers[header->e_shstrndx];
    if (!InRange(names.sh_offset, names.sh_size, size)) {
        munmap(mapping, size);
        return;
    }

    auto* sections = new (std::nothrow) QV_IMAGE_SECTION[header->e_shnum] {};
    if (sections == nullptr) {
        munmap(mapping, size);
        s_table.error = ERROR_NOT_ENOUGH_MEMORY;
        return;
    }
    DWORD count = 0;
    for (uint16_t index = 1; index < header->e_shnum; ++index) {
        const Elf64_Shdr& section = headers[index];
        if (section.sh_name >= names.sh_size) continue;
        const char* name = reinterpret_cast<const char*>(file + names.sh_offset + section.sh_name);
        size_t name_length = strnlen(name, names.sh_size - section.sh_name);
        QV_IMAGE_SECTION& entry = sections[count++];
        memcpy(entry.Name, name, name_length < 8 ? name_length : 8);
        if (section.sh_type != SHT_NOBITS && InRange(section.sh_offset, section.sh_size, size)
            && section.sh_size <= 0xFFFFFFFFu) {
            entry.SizeOfRawData = static_cast<DWORD>(section.sh_size);
            entry.PointerToRawData = file + section.sh_offset;
        }
    }
    s_table.sections = sections;
    s_table.count = count;
    s_table.loaded = true;
}

} // namespace

extern "C" BOOL QVWin32GetModuleSections(
    HMODULE module, const QV_IMAGE_SECTION** r_sections, DWORD* r_count)
{
    if (module != nullptr) return FALSE;
    std::call_once(s_once, LoadSectionTable);
    if (!s_table.loaded) {
        SetLastError(s_table.error);
        return FALSE;
    }
    *r_sections = s_table.sections;
    *r_count = s_table.count;
    return TRUE;
}

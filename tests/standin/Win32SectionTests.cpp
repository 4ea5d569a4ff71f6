// The running program's section table: the sections of this test program
// with their names cut to 8 bytes and views of their bytes.

#include "QVWin32Sections.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>

namespace {

const QV_IMAGE_SECTION* FindSection(const char* name)
{
    const QV_IMAGE_SECTION* sections = nullptr;
    DWORD count = 0;
    if (!QVWin32GetModuleSections(nullptr, &sections, &count)) return nullptr;
    for (DWORD index = 0; index < count; ++index)
        if (strncmp(reinterpret_cast<const char*>(sections[index].Name), name, 8) == 0)
            return &sections[index];
    return nullptr;
}

// A constant the program's read-only data holds.
const char kMarker[] = "section table marker 7d1f";

TEST(Win32Sections, RunningProgramListsItsSections)
{
    const QV_IMAGE_SECTION* text = FindSection(".text");
    ASSERT_NE(text, nullptr);
    EXPECT_GT(text->SizeOfRawData, 0u);
    ASSERT_NE(text->PointerToRawData, nullptr);

    // The read-only data section's view holds the program's constants.
    const QV_IMAGE_SECTION* rodata = FindSection(".rodata");
    ASSERT_NE(rodata, nullptr);
    std::string bytes(reinterpret_cast<const char*>(rodata->PointerToRawData), rodata->SizeOfRawData);
    EXPECT_NE(bytes.find(kMarker), std::string::npos);

    // Long names are cut to 8 bytes; sections without file bytes have no view.
    EXPECT_NE(FindSection(".eh_fram"), nullptr); // .eh_frame and .eh_frame_hdr
    const QV_IMAGE_SECTION* bss = FindSection(".bss");
    if (bss != nullptr) {
        EXPECT_EQ(bss->PointerToRawData, nullptr);
    }
    EXPECT_EQ(FindSection(".project"), nullptr);
}

TEST(Win32Sections, OnlyTheRunningProgramIsKnown)
{
    const QV_IMAGE_SECTION* sections = nullptr;
    DWORD count = 0;
    int other_module = 0;
    EXPECT_FALSE(QVWin32GetModuleSections(reinterpret_cast<HMODULE>(&other_module), &sections, &count));
}

} // namespace

// win32_package_test.cpp: what Windows reads from cragfield.exe itself, read back under Wine
// with the Win32 resource and version APIs: the icon group, the version resource with
// CMake's project version, and the manifest. This test program embeds the same manifest, so
// its own DPI awareness shows what that manifest makes of a process.
#include <windows.h>

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "tests/windows/dpi_awareness.h"

// The resource types as numbers: the RT_ names are narrow strings in a build without UNICODE.
static const LPCWSTR iconImage = MAKEINTRESOURCEW(3), iconGroup = MAKEINTRESOURCEW(14),
                     manifest = MAKEINTRESOURCEW(24);

static std::wstring wide(const char* text) {
    return std::wstring(text, text + strlen(text));
}

// The resource's bytes, or empty when the module does not hold it.
static std::string resourceBytes(HMODULE module, LPCWSTR type, LPCWSTR name) {
    HRSRC found = FindResourceW(module, name, type);
    if (!found) return {};
    HGLOBAL loaded = LoadResource(module, found);
    const char* data = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
    return data ? std::string(data, SizeofResource(module, found)) : std::string();
}

class CragfieldExe : public testing::Test {
  protected:
    void SetUp() override {
        exe = LoadLibraryExW(wide(CRAGFIELD_EXE).c_str(), nullptr,
                             LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(exe, nullptr) << CRAGFIELD_EXE << ": error " << GetLastError();
    }
    void TearDown() override {
        if (exe) FreeLibrary(exe);
    }
    HMODULE exe = nullptr;
};

TEST_F(CragfieldExe, ManifestIsTheOneInTheSourcesAndTheOneThisTestRunsWith) {
    std::string carried = resourceBytes(exe, manifest, MAKEINTRESOURCEW(1));
    std::ifstream file(CRAGFIELD_SOURCE_DIR "/platform/win32/cragfield.manifest", std::ios::binary);
    std::string source((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(source.empty());
    EXPECT_EQ(carried, source);
    EXPECT_EQ(resourceBytes(GetModuleHandleW(nullptr), manifest, MAKEINTRESOURCEW(1)), source)
        << "the awareness test below speaks for cragfield.exe only with the same manifest";
}

// The icon group lists the images that scripts/make_icons.sh put into cragfield.ico; each
// must load as an icon of its listed size. The group's records are 14 bytes after a 6-byte
// header; a width of 0 means 256.
TEST_F(CragfieldExe, IconGroupHoldsEverySizeAsALoadableIcon) {
    std::string group = resourceBytes(exe, iconGroup, MAKEINTRESOURCEW(1));
    ASSERT_GE(group.size(), 6u) << "no icon group 1";
    const auto* bytes = reinterpret_cast<const unsigned char*>(group.data());
    int count = bytes[4] | bytes[5] << 8;
    ASSERT_EQ(group.size(), 6u + 14u * count);
    std::set<int> sizes;
    for (int i = 0; i < count; i++) {
        const unsigned char* entry = bytes + 6 + 14 * i;
        int width = entry[0] ? entry[0] : 256, height = entry[1] ? entry[1] : 256;
        int id = entry[12] | entry[13] << 8;
        EXPECT_EQ(width, height);
        sizes.insert(width);

        std::string image = resourceBytes(exe, iconImage, MAKEINTRESOURCEW(id));
        ASSERT_FALSE(image.empty()) << "icon image " << id;
        HICON icon =
            CreateIconFromResourceEx(reinterpret_cast<BYTE*>(image.data()), DWORD(image.size()),
                                     TRUE, 0x00030000, width, height, LR_DEFAULTCOLOR);
        ASSERT_NE(icon, nullptr) << "icon image " << id << " of " << width;
        ICONINFO info = {};
        ASSERT_TRUE(GetIconInfo(icon, &info));
        BITMAP colour = {};
        GetObjectW(info.hbmColor, sizeof colour, &colour);
        EXPECT_EQ(colour.bmWidth, width);
        EXPECT_EQ(colour.bmHeight, height);
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        DestroyIcon(icon);
    }
    EXPECT_EQ(sizes, (std::set<int>{16, 24, 32, 48, 256}));
}

TEST_F(CragfieldExe, VersionResourceShowsCMakesProjectVersion) {
    std::wstring path = wide(CRAGFIELD_EXE);
    DWORD handle = 0, size = GetFileVersionInfoSizeW(path.c_str(), &handle);
    ASSERT_GT(size, 0u) << "no version resource";
    std::vector<char> block(size);
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, block.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    ASSERT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    int major = 0, minor = 0, patch = 0;
    ASSERT_EQ(sscanf(CRAGFIELD_EXPECTED_VERSION, "%d.%d.%d", &major, &minor, &patch), 3);
    EXPECT_EQ(fixed->dwFileVersionMS, DWORD(major << 16 | minor));
    EXPECT_EQ(fixed->dwFileVersionLS, DWORD(patch << 16));
    EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
    EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);
    EXPECT_EQ(fixed->dwFileType, DWORD(VFT_APP));

    // The texts Explorer shows, in the language and code page the translation table names.
    WORD* translation = nullptr;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&translation), &length));
    ASSERT_GE(length, 4u);
    auto text = [&](const wchar_t* name) {
        wchar_t query[96];
        swprintf(query, 96, L"\\StringFileInfo\\%04x%04x\\%ls", translation[0], translation[1],
                 name);
        wchar_t* value = nullptr;
        UINT chars = 0;
        if (!VerQueryValueW(block.data(), query, reinterpret_cast<void**>(&value), &chars))
            return std::wstring(L"(missing)");
        return std::wstring(value);
    };
    EXPECT_EQ(text(L"ProductName"), L"Cragfield");
    EXPECT_EQ(text(L"ProductVersion"), wide(CRAGFIELD_EXPECTED_VERSION));
    EXPECT_EQ(text(L"FileVersion"), wide(CRAGFIELD_EXPECTED_VERSION));
    EXPECT_EQ(text(L"OriginalFilename"), L"cragfield.exe");
}

// The loader reads the embedded manifest into the process's activation context, where user32
// looks for the awareness at start-up; win32_backend_tests shows a process without it has no
// such settings. The awareness user32 then reports is what Windows acts on; Wine 8 reports
// per-monitor for every process (measured: with no manifest, and with ones that ask for
// unaware or system awareness), so there only the settings tell the manifest's work apart.
TEST(DpiAwareness, TheManifestMakesTheProcessPerMonitorAware) {
    EXPECT_EQ(manifestDpiAwareness(), L"PerMonitorV2,PerMonitor");
    EXPECT_EQ(manifestDpiAware(), L"true/pm");
    EXPECT_EQ(threadDpiAwareness(), DPI_AWARENESS_PER_MONITOR_AWARE);
}

// A program made only for the Wine tests: reads another executable's resources through the
// system's own calls, as Windows itself reads them (Explorer's properties, the loader), and prints
// one line for each, in UTF-8:
//   version KEY VALUE      each string of the version information's first translation
//   icon WIDTH HEIGHT      MAINICON as the system loads it for a small and a large icon
//   manifest dpiAwareness VALUE / dpiAware VALUE / activeCodePage VALUE
//                          the activation context made from the manifest, and its settings
//   manifest error CODE    the system refused the manifest
//   probe: ...             on standard error, when a resource cannot be read at all (exit 1)
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

void Print(const std::wstring& line) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, line.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, line.c_str(), -1, utf8.data(), n, nullptr, nullptr);
  std::printf("%s\n", utf8.c_str());
}

int Fail(const char* what) {
  std::fprintf(stderr, "probe: %s (error %lu)\n", what, GetLastError());
  return 1;
}

int Version(const std::wstring& path) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  if (!size) return Fail("no version information");
  std::vector<char> data(size);
  if (!GetFileVersionInfoW(path.c_str(), 0, size, data.data())) return Fail("version information unreadable");
  struct Translation {
    WORD language, codePage;
  }* t = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&t), &length) ||
      length < sizeof *t)
    return Fail("no translation in the version information");
  for (const wchar_t* key : {L"FileDescription", L"FileVersion", L"InternalName", L"OriginalFilename", L"ProductName",
                             L"ProductVersion"}) {
    wchar_t query[80];
    swprintf(query, 80, L"\\StringFileInfo\\%04x%04x\\%ls", t->language, t->codePage, key);
    wchar_t* value = nullptr;
    if (VerQueryValueW(data.data(), query, reinterpret_cast<void**>(&value), &length) && value)
      Print(std::wstring(L"version ") + key + L" " + value);
  }
  return 0;
}

int Icons(HMODULE module) {
  for (const int size : {16, 32}) {
    const auto icon = static_cast<HICON>(LoadImageW(module, L"MAINICON", IMAGE_ICON, size, size, 0));
    if (!icon) return Fail("MAINICON does not load");
    ICONINFO info{};
    BITMAP bitmap{};
    if (!GetIconInfo(icon, &info) || !GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap))
      return Fail("MAINICON unreadable");
    // A mask alone holds the AND and XOR halves one above the other.
    const LONG height = info.hbmColor ? bitmap.bmHeight : bitmap.bmHeight / 2;
    Print(L"icon " + std::to_wstring(bitmap.bmWidth) + L" " + std::to_wstring(height));
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    DestroyIcon(icon);
  }
  return 0;
}

void Manifest(const std::wstring& path) {
  ACTCTXW actctx{};
  actctx.cbSize = sizeof actctx;
  actctx.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
  actctx.lpSource = path.c_str();
  actctx.lpResourceName = MAKEINTRESOURCEW(1);
  const HANDLE context = CreateActCtxW(&actctx);
  if (context == INVALID_HANDLE_VALUE) {
    Print(L"manifest error " + std::to_wstring(GetLastError()));
    return;
  }
  for (const auto& [ns, name] : {std::pair{L"http://schemas.microsoft.com/SMI/2005/WindowsSettings", L"dpiAware"},
                                 std::pair{L"http://schemas.microsoft.com/SMI/2016/WindowsSettings", L"dpiAwareness"},
                                 std::pair{L"http://schemas.microsoft.com/SMI/2019/WindowsSettings", L"activeCodePage"}}) {
    wchar_t value[128] = L"";
    SIZE_T written = 0;
    if (QueryActCtxSettingsW(0, context, ns, name, value, 128, &written))
      Print(std::wstring(L"manifest ") + name + L" " + value);
  }
  ReleaseActCtx(context);
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argc != 2) {
    std::fprintf(stderr, "usage: ResourceProbe PROGRAM.exe\n");
    return 2;
  }
  const std::wstring path = argv[1];
  if (const int failed = Version(path)) return failed;
  const HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (!module) return Fail("the program does not load as a data file");
  if (const int failed = Icons(module)) return failed;
  FreeLibrary(module);
  Manifest(path);
  std::fflush(stdout);
  return 0;
}

#include "fonts.h"

#include <fontconfig/fontconfig.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace forms::linux_desktop {

namespace {

bool HasCacheFolder(FcConfig* config) {
  FcStrList* folders = FcConfigGetCacheDirs(config);
  const bool any = folders && FcStrListNext(folders);
  if (folders) FcStrListDone(folders);
  return any;
}

// Reads fontconfig's configuration and its font lists and makes them current, as FcInit does,
// but without FcInit's extra pass over every configuration file that is available without being
// enabled (fontconfig keeps their descriptions for listing them; matching and drawing never use
// them): a third of the reading. Where the configuration is missing, broken or names no cache
// folder, FcInit's own way is taken, with its fallbacks and warnings.
bool ReadFontConfiguration() {
  if (FcConfig* config = FcConfigCreate()) {
    const bool read = FcConfigParseAndLoad(config, nullptr, FcTrue) && HasCacheFolder(config) &&
                      FcConfigBuildFonts(config) && FcConfigSetCurrent(config);
    FcConfigDestroy(config);  // once current, fontconfig holds a reference of its own
    if (read) return true;
  }
  return FcInit();
}

// Whether the process has reached its limit of open files: fontconfig then reads no configuration
// and no font, and says only that the configuration file cannot be opened.
bool OutOfDescriptors(rlim_t& limit) {
  const int probe = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
  if (probe >= 0) {
    close(probe);
    return false;
  }
  if (errno != EMFILE) return false;
  rlimit r{};
  limit = getrlimit(RLIMIT_NOFILE, &r) == 0 ? r.rlim_cur : 0;
  return true;
}

// Whether some font has the Cyrillic letters every caption of the programs is written in
// (fontconfig lists the fonts whose characters include the pattern's).
bool CyrillicFontInstalled() {
  FcCharSet* letters = FcCharSetCreate();
  for (FcChar32 c = 0x410; c <= 0x44F; ++c) FcCharSetAddChar(letters, c);  // А to я
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddCharSet(pattern, FC_CHARSET, letters);
  FcObjectSet* file = FcObjectSetBuild(FC_FILE, nullptr);
  FcFontSet* found = FcFontList(nullptr, pattern, file);
  const bool any = found && found->nfont > 0;
  if (found) FcFontSetDestroy(found);
  FcObjectSetDestroy(file);
  FcPatternDestroy(pattern);
  FcCharSetDestroy(letters);
  return any;
}

}  // namespace

bool FontsInstalled(const std::string& title) {
  // Xft or cairo would start fontconfig when the first font is opened: the configuration and the
  // font lists are read once, here, and they find them current.
  bool any = false;
  if (ReadFontConfiguration()) {
    const FcFontSet* fonts = FcConfigGetFonts(FcConfigGetCurrent(), FcSetSystem);
    any = fonts && fonts->nfont > 0;
  }
  rlim_t limit = 0;
  if (!any && OutOfDescriptors(limit)) {
    const std::string line = title + ": cannot read the fonts: the process may open no more files (its limit, "
                             "ulimit -n, is " + std::to_string(limit) + "); raise the limit\n";
    std::fputs(line.c_str(), stderr);
  } else if (!any) {
    const std::string line = title +
                             ": no fonts to draw with: fontconfig's configuration lists none; install a font "
                             "package (fonts-dejavu-core) or set FONTCONFIG_FILE to a configuration that lists "
                             "font folders\n";
    std::fputs(line.c_str(), stderr);
  } else if (!CyrillicFontInstalled()) {
    // The program runs on, its captions blank: the user is told why.
    const std::string line = title +
                             ": no installed font has Cyrillic letters: the captions cannot be drawn; install a "
                             "font package that has them (fonts-dejavu-core)\n";
    std::fputs(line.c_str(), stderr);
  }
  return any;
}

}  // namespace forms::linux_desktop

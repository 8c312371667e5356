/*
 * Filters a strace log line by line: a regular expression picks out the calls that change files,
 * opens that only read are dropped, then targets under /dev/. The call names in kStraceWriteCalls
 * and in the expression must stay in step, since a call missing from either goes unreported.
 */
#include "strace_writes.h"

#include <regex>
#include <sstream>

namespace e2e {

const char* const kStraceWriteCalls =
    "trace=open,openat,openat2,creat,truncate,mkdir,mkdirat,rename,renameat,renameat2,unlink,unlinkat,"
    "link,linkat,symlink,symlinkat";

std::vector<std::string> Writes(const std::string& log) {
  // The word boundary keeps ftruncate( from matching as truncate(.
  static const std::regex call(R"(\b(open|openat|openat2|creat|truncate|mkdir|mkdirat|rename|renameat2?|)"
                               R"(unlink|unlinkat|link|linkat|symlink|symlinkat)\()");
  static const std::regex path(R"re("([^"]*)")re");
  std::vector<std::string> out;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    std::smatch name;
    if (!std::regex_search(line, name, call)) continue;
    const std::string fn = name[1];
    const bool opening = fn == "open" || fn == "openat" || fn == "openat2";
    if (opening && line.find("O_WRONLY") == std::string::npos && line.find("O_RDWR") == std::string::npos &&
        line.find("O_CREAT") == std::string::npos && line.find("O_TRUNC") == std::string::npos) {
      continue;
    }
    std::smatch p;
    // The first quoted string decides, so a rename is judged by its old path. A line without one
    // gives an empty target and is kept.
    const std::string target = std::regex_search(line, p, path) ? std::string(p[1]) : std::string();
    if (target.rfind("/dev/", 0) == 0) continue;
    out.push_back(line);
  }
  return out;
}

}  // namespace e2e

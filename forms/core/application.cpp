#include "application.h"

#include <cstdio>
#include <optional>

#include "layout.h"
#include "lower_case.h"
#include "utf8.h"

namespace forms {

TApplication* Application = nullptr;

namespace {

// Writes "title: message" and a line end to stderr. fputs rather than fprintf: on Windows
// the C++ library makes the printf family mingw's own implementation, whose formatting and
// floating-point conversion these plain lines do not need (its size: docs/performance.md).
void WriteError(const std::string& title, const std::string& message) {
  std::fputs(title.c_str(), stderr);
  std::fputs(": ", stderr);
  std::fputs(message.c_str(), stderr);
  std::fputs("\n", stderr);
}

}  // namespace

std::string TitleFromProgramPath(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  const std::string_view name = path.substr(0, path.find('.'));
  // Every letter after the first lower-cased, whatever its alphabet; a byte that starts no UTF-8
  // character, and a character with no small letter, is kept as it is.
  std::string title;
  for (std::size_t i = 0; i < name.size();) {
    const std::optional<Decoded> d = DecodeUtf8(name.substr(i));
    const std::size_t length = d ? d->length : 1;
    const char32_t c = d && i > 0 ? LowerCase(d->c) : 0;
    if (!d || i == 0 || c == d->c) {
      title.append(name.substr(i, length));
    } else {
      AppendUtf8(title, c);  // the small letters of the mapped capitals are all below U+10000
    }
    i += length;
  }
  return title;
}

TApplication::TApplication(Backend& backend, std::string title) : backend_(backend), title_(std::move(title)) {}

TApplication::~TApplication() { DestroyForms(); }

void TApplication::Adopt(std::unique_ptr<TForm> form) {
  TForm* raw = form.get();
  forms_.push_back(std::move(form));
  try {
    raw->Build();
  } catch (...) {
    forms_.pop_back();
    throw;
  }
  if (!mainForm_) mainForm_ = raw;
}

std::vector<TForm*> TApplication::Forms() const {
  std::vector<TForm*> forms;
  for (const auto& form : forms_) forms.push_back(form.get());
  return forms;
}

void TApplication::Run() {
  if (mainForm_ && !terminated_) {
    mainForm_->Show();
    backend_.Run(*this);
  }
  DestroyForms();
}

void TApplication::Terminate() {
  if (terminated_) return;
  terminated_ = true;
  backend_.Quit();
}

void TApplication::DestroyForms() {
  mainForm_ = nullptr;
  // Newest first, like components; each leaves the list before it is destroyed.
  while (!forms_.empty()) {
    std::unique_ptr<TForm> last = std::move(forms_.back());
    forms_.pop_back();
  }
}

void TApplication::HandleException(const std::exception& e) { ReportError(e.what()); }

void TApplication::ReportError(const std::string& message) {
  WriteError(title_, message);
  try {
    backend_.ShowError(title_, message);
  } catch (...) {
    // Reporting must not end the program; stderr already has the message.
  }
}

int Start(Backend& backend, std::string_view programPath, const std::function<int()>& programMain) {
  struct Reset {
    ~Reset() { Application = nullptr; }
  } reset;  // declared before app, so it runs once every window is gone
  TApplication app(backend, TitleFromProgramPath(programPath));
  Application = &app;
  try {
    return programMain();
  } catch (const ELayoutError& e) {
    app.ReportError(std::string("cannot create a window: ") + e.what());
  } catch (const std::exception& e) {
    app.ReportError(e.what());
  }
  return 1;
}

}  // namespace forms

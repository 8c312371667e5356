// The application object: owns the windows, runs the loop, reports escaped exceptions.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "form.h"
#include "platform.h"

namespace forms {

// The program's title from its file name: the name without directories up to the first dot,
// every letter after the first lower-cased ("C:\\Games\\TUMBRIK.EXE" gives "Tumbrik").
std::string TitleFromProgramPath(std::string_view path);

class TApplication {
 public:
  TApplication(Backend& backend, std::string title);
  ~TApplication();
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  void Initialize() {}

  // Creates a window of class T from its layout and stores it in ref before its OnCreate runs;
  // the first window created becomes the main window. ref stays valid until the application
  // object destroys its windows, and is never written again after this call returns (the
  // reference may not outlive it: a local of the caller's, say). A window that cannot be built
  // leaves ref empty.
  template <class T>
  void CreateForm(T*& ref) {
    auto form = std::make_unique<T>();
    ref = form.get();
    try {
      Adopt(std::move(form));
    } catch (...) {
      ref = nullptr;
      throw;
    }
  }

  // Shows the main window and dispatches events until it closes; then destroys every window.
  void Run();
  void Terminate();
  bool Terminated() const { return terminated_; }

  TForm* MainForm() const { return mainForm_; }
  // Every window, in the order they were created.
  std::vector<TForm*> Forms() const;
  const std::string& Title() const { return title_; }
  Backend& Platform() const { return backend_; }

  // Runs a handler; an exception escaping it is reported and the program runs on.
  template <class Handler>
  void Guard(Handler&& handler) {
    try {
      handler();
    } catch (const std::exception& e) {
      HandleException(e);
    } catch (...) {
      HandleException(std::runtime_error("unknown exception"));
    }
  }
  void HandleException(const std::exception& e);
  // Tells the user: a line on stderr and a message box, since a program started from a menu
  // (and any Windows GUI program) has nobody reading its stderr.
  void ReportError(const std::string& message);

 private:
  void Adopt(std::unique_ptr<TForm> form);
  void DestroyForms();

  Backend& backend_;
  std::string title_;
  std::vector<std::unique_ptr<TForm>> forms_;
  TForm* mainForm_ = nullptr;
  bool terminated_ = false;
};

// The one application object of the process, while the layer runs a program.
extern TApplication* Application;

// Whether events still reach handlers: once the application has terminated (the main window
// closed), input already queued, timer ticks and a screen reader's presses are dropped, on
// every desktop alike, however the backend's loop winds down.
inline bool Dispatching() { return Application && !Application->Terminated(); }

// Raises an event through the application's exception handler, while events are dispatched.
template <class Event, class... Args>
void Fire(const Event& event, Args&&... args) {
  if (!event || !Dispatching()) return;
  Application->Guard([&] { event(std::forward<Args>(args)...); });
}

// Runs a program's main routine on a backend: creates the application object, reports a window
// that cannot be built and returns the exit code. Each backend's entry point calls it.
int Start(Backend& backend, std::string_view programPath, const std::function<int()>& programMain);

}  // namespace forms

// Each program defines its main routine; the backend's entry point runs it through Start.
int ProgramMain();

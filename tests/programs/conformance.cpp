/*
 * Turns clicks, a timer tick and pointer movement on one window into lines of text that a driver
 * can compare. The handlers report through Say, which remembers the line and passes it to
 * ConformanceOutput. Publish ties names to the form's fields and methods, and ProgramMain creates
 * the form and runs the application.
 */
#include "conformance.h"

#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <thread>

using namespace forms;

TConformance* Conformance = nullptr;

namespace {

void PrintLine(const std::string& line) {
  std::fputs(line.c_str(), stdout);
  std::fputs("\n", stdout);
  // Output to a pipe is normally buffered in blocks; flushing lets a waiting reader see the line
  // at once.
  std::fflush(stdout);
}

std::string lastLine;

void Say(const std::string& line, bool collapse = false) {
  // Pointer movement comes in bursts whose length each desktop chooses: one line per burst.
  if (collapse && line == lastLine) return;
  // Lines said without collapse are remembered too, so movement, movement, OneClick, movement
  // gives three lines.
  lastLine = line;
  ConformanceOutput(line);
}

}  // namespace

// Say calls this without a check, so a replacement must never be null.
void (*ConformanceOutput)(const std::string& line) = PrintLine;

void TConformance::Publish(Publisher& publish) {
  publish.Class("TConformance");
  publish.Field("One", One);
  publish.Field("Two", Two);
  publish.Field("Off", Off);
  publish.Field("Toggle", Toggle);
  publish.Field("Grey", Grey);
  publish.Field("Timer", Timer);
  publish.Field("Throw", Throw);
  publish.Field("Quit", Quit);
  publish.Field("Move", Move);
  publish.Field("Stops", Stops);
  publish.Field("Timer1", Timer1);
  publish.Handler("FormCreate", &TConformance::FormCreate);
  publish.Handler("OneClick", &TConformance::OneClick);
  publish.Handler("TwoClick", &TConformance::TwoClick);
  publish.Handler("OffClick", &TConformance::OffClick);
  publish.Handler("ToggleClick", &TConformance::ToggleClick);
  publish.Handler("GreyClick", &TConformance::GreyClick);
  publish.Handler("TimerClick", &TConformance::TimerClick);
  publish.Handler("ThrowClick", &TConformance::ThrowClick);
  publish.Handler("QuitClick", &TConformance::QuitClick);
  publish.Handler("StopsClick", &TConformance::StopsClick);
  publish.Handler("MoveMouseMove", &TConformance::MoveMouseMove);
}

// The drivers learn where each button is (client coordinates, as scaled to the screen).
void TConformance::FormCreate(TObject*) {
  // lastLine outlives the form; clearing it keeps a former run in the same process from swallowing
  // this one's first movement.
  lastLine.clear();
  for (TControl* c : Controls()) {
    const TRect& b = c->BoundsRect();
    Say("control " + c->Name + " " + std::to_string(b.Left) + " " + std::to_string(b.Top) + " " +
        std::to_string(b.Width) + " " + std::to_string(b.Height));
  }
}

void TConformance::OneClick(TObject*) { Say("OneClick"); }
void TConformance::TwoClick(TObject*) { Say("TwoClick"); }
void TConformance::OffClick(TObject*) { Say("OffClick"); }

void TConformance::ToggleClick(TObject*) {
  One->SetEnabled(!One->Enabled());
  // Read back from the button, so the line tells the state it now reports rather than the one
  // requested.
  Say(One->Enabled() ? "One.Enabled=True" : "One.Enabled=False");
}

void TConformance::StopsClick(TObject*) {
  Two->SetTabStop(!Two->TabStop());
  Say(Two->TabStop() ? "Two.TabStop=True" : "Two.TabStop=False");
}

void TConformance::GreyClick(TObject*) {
  Say("GreyClick");
  Grey->SetEnabled(false);
}

void TConformance::TimerClick(TObject*) {
  Say("TimerClick");
  // Timer1Timer is not among the published handlers; this assignment is what connects it.
  Timer1->SetOnTimer([this](TObject* sender) { Timer1Timer(sender); });
}

void TConformance::Timer1Timer(TObject*) {
  Say("Timer1Timer");
  Timer1->SetEnabled(false);  // one tick
}

void TConformance::ThrowClick(TObject*) {
  // Said before the throw, as nothing after it would run.
  Say("ThrowClick");
  throw std::runtime_error(kConformanceError);
}

// Slow on purpose: what the user does meanwhile is queued behind it, as behind any slow handler,
// and reaches the window only after the application has terminated.
void TConformance::QuitClick(TObject*) {
  Say("QuitClick");
  Close();
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
}

// Leaves the position out: collapsing needs successive lines to be equal.
void TConformance::MoveMouseMove(TObject*, TShiftState, Integer, Integer) { Say("MoveMouseMove", true); }

int ProgramMain() {
  Application->Initialize();
  Application->CreateForm(Conformance);
  Application->Run();
  return 0;
}

// In-process figures of the layer on the headless backend: what a window costs to build from
// its layout, what one runaway move and one timer tick cost to dispatch. The desktop adds its
// own drawing to these; they show what the layer itself spends.
#include <benchmark/benchmark.h>

#include "Lorvane.h"
#include "Unit1.h"
#include "Unit2.h"
#include "core/random.h"
#include "headless/headless.h"

using namespace forms;

namespace {

headless::Options Quiet() {
  headless::Options o;
  o.log = false;  // the log would grow with every iteration
  return o;
}

// The application object the layer expects while windows live.
struct App {
  headless::Desktop desk{Quiet()};
  TApplication app{desk, "Bench"};
  App() { Application = &app; }
  ~App() { Application = nullptr; }
};

void BuildPressMeWindows(benchmark::State& state) {
  for (auto _ : state) {
    App a;
    a.app.CreateForm(Form1);
    a.app.CreateForm(Form2);
    benchmark::DoNotOptimize(Form1->Button2);
  }
}
BENCHMARK(BuildPressMeWindows);

void BuildRunawayWindow(benchmark::State& state) {
  for (auto _ : state) {
    App a;
    a.app.CreateForm(MainForm);
    benchmark::DoNotOptimize(MainForm->MyFirstButton);
  }
}
BENCHMARK(BuildRunawayWindow);

// The pointer lands on the button's middle; the button runs; the next move chases it.
void RunawayMove(benchmark::State& state) {
  App a;
  RandSeed = 0;
  a.app.CreateForm(MainForm);
  MainForm->Show();
  TButton& b = *MainForm->MyFirstButton;
  const TRect start = b.BoundsRect();
  Integer jitter = 0;
  long moves = 0;
  for (auto _ : state) {
    jitter ^= 1;  // a button held by an edge is still moved onto
    const Integer x = b.Left() + b.Width() / 2 + jitter, y = b.Top() + b.Height() / 2;
    // The walk ends up under the frame's lower edge, out of the pointer's reach: start again.
    if (y >= MainForm->ClientHeight() || x >= MainForm->ClientWidth()) b.SetBounds(start);
    const TRect before = b.BoundsRect();
    a.desk.MoveMouse(*MainForm, b.Left() + b.Width() / 2 + jitter, b.Top() + b.Height() / 2);
    moves += b.BoundsRect() == before ? 0 : 1;
  }
  state.counters["moved"] = benchmark::Counter(static_cast<double>(moves), benchmark::Counter::kAvgIterations);
}
BENCHMARK(RunawayMove);

void PressMeTick(benchmark::State& state) {
  App a;
  a.app.CreateForm(Form1);
  a.app.CreateForm(Form2);
  Form1->Show();
  for (auto _ : state) a.desk.Advance(500);
  benchmark::DoNotOptimize(Form1->Button1->Left());
}
BENCHMARK(PressMeTick);

}  // namespace

BENCHMARK_MAIN();

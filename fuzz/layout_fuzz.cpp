// Feeds arbitrary text to the layout reader and, when it reads, builds a window from it on the
// headless backend: neither may crash, hang or leak, whatever the text.
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <string>

#include "core/layout.h"
#include "forms.h"
#include "headless/headless.h"

namespace {

class TFuzzForm : public forms::TForm {
 public:
  forms::TButton* Button1 = nullptr;
  forms::TShape* Shape1 = nullptr;
  forms::TTimer* Timer1 = nullptr;
  void Notify(forms::TObject*) {}
  void Move(forms::TObject*, forms::TShiftState, forms::Integer, forms::Integer) {}

 protected:
  void Publish(forms::Publisher& p) override {
    p.Class("TFuzzForm");
    p.Field("Button1", Button1);
    p.Field("Shape1", Shape1);
    p.Field("Timer1", Timer1);
    p.Handler("Notify", &TFuzzForm::Notify);
    p.Handler("Move", &TFuzzForm::Move);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    forms::ReadLayout(text, "TFUZZFORM");
  } catch (const forms::ELayoutError&) {
    return 0;
  }
  forms::headless::Options options;
  options.pixelsPerInch = 144;  // exercise scaling too
  options.resources["TFUZZFORM"] = text;
  forms::headless::Desktop desk(options);
  desk.SetUser([](forms::headless::Desktop& d) {
    d.Advance(1000);
    if (auto* form = forms::Application->MainForm()) {
      d.MoveMouse(*form, 10, 10);
      d.PressKey(*form, forms::Key::Tab);
      d.PressKey(*form, forms::Key::Enter);
      d.CloseBox(*form);
    }
  });
  std::streambuf* saved = std::cerr.rdbuf(nullptr);  // errors are expected: keep the log readable
  forms::Start(desk, "fuzz", [] {
    TFuzzForm* form = nullptr;
    forms::Application->CreateForm(form);
    forms::Application->Run();
    return 0;
  });
  std::cerr.rdbuf(saved);
  return 0;
}

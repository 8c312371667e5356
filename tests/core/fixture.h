// A small window class and layout for the layer's own tests.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "forms.h"
#include "headless/headless.h"

class TFixtureForm : public forms::TForm {
 public:
  forms::TButton* First = nullptr;
  forms::TButton* Second = nullptr;
  forms::TShape* Lamp = nullptr;
  forms::TTimer* Clock = nullptr;

  int clicks = 0, ticks = 0, creates = 0;
  bool throwOnClick = false;
  std::string lastClicked;
  std::vector<std::string> moves;  // "Name x,y" for each pointer move received

  void FormCreate(forms::TObject*) { ++creates; }
  void ButtonClick(forms::TObject* sender) {
    if (throwOnClick) throw std::runtime_error("click went wrong");
    ++clicks;
    lastClicked = static_cast<forms::TComponent*>(sender)->Name;
  }
  void ClockTimer(forms::TObject*) { ++ticks; }
  void AnyMouseMove(forms::TObject* sender, forms::TShiftState, forms::Integer x, forms::Integer y) {
    moves.push_back(static_cast<forms::TComponent*>(sender)->Name + " " + std::to_string(x) + "," +
                    std::to_string(y));
  }

 protected:
  void Publish(forms::Publisher& p) override {
    p.Class("TFixtureForm");
    p.Field("First", First);
    p.Field("Second", Second);
    p.Field("Lamp", Lamp);
    p.Field("Clock", Clock);
    p.Handler("FormCreate", &TFixtureForm::FormCreate);
    p.Handler("ButtonClick", &TFixtureForm::ButtonClick);
    p.Handler("ClockTimer", &TFixtureForm::ClockTimer);
    p.Handler("AnyMouseMove", &TFixtureForm::AnyMouseMove);
  }
};

// The fixture's layout at 96 pixels per inch.
inline const char* kFixtureLayout = R"(# fixture
Fixture: TFixtureForm {
  Left = 20
  Top = 30
  ClientWidth = 200
  ClientHeight = 100
  Caption = "Проба"
  Font.Height = -11
  OnCreate = FormCreate
  OnMouseMove = AnyMouseMove
  PixelsPerInch = 96
  TextHeight = 13
  First: TButton {
    Left = 10
    Top = 10
    Width = 50
    Height = 20
    Caption = "One"
    TabOrder = 1
    OnClick = ButtonClick
    OnMouseMove = AnyMouseMove
  }
  Second: TButton {
    Left = 70
    Top = 10
    Width = 50
    Height = 20
    Caption = "Two"
    TabOrder = 0
    Default = True
    OnClick = ButtonClick
  }
  Lamp: TShape {
    Left = 130
    Top = 10
    Width = 40
    Height = 40
    Shape = stCircle
    Enabled = False
  }
  Clock: TTimer {
    Interval = 100
    OnTimer = ClockTimer
  }
}
)";

// The fixture with the first occurrence of one text replaced by another.
inline std::string FixtureWith(const std::string& from, const std::string& to) {
  std::string text = kFixtureLayout;
  const auto at = text.find(from);
  if (at == std::string::npos) throw std::logic_error("fixture has no " + from);
  return text.replace(at, from.size(), to);
}

// A headless desktop whose program carries the fixture layout (or another text under its name).
inline forms::headless::Options FixtureOptions(const std::string& layout = kFixtureLayout, int dpi = 96) {
  forms::headless::Options o;
  o.pixelsPerInch = dpi;
  o.resources["TFIXTUREFORM"] = layout;
  return o;
}

// Runs an application with one fixture window as its main window; `user` acts while the loop
// runs. Returns the exit code.
inline int RunFixture(forms::headless::Desktop& desk,
                      const std::function<void(forms::headless::Desktop&, TFixtureForm&)>& user) {
  TFixtureForm* form = nullptr;
  desk.SetUser([&](forms::headless::Desktop& d) { user(d, *form); });
  return forms::Start(desk, "fixture", [&] {
    forms::Application->CreateForm(form);
    forms::Application->Run();
    return 0;
  });
}

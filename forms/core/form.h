// A top-level window built from its stored layout.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "components.h"
#include "platform.h"

namespace forms {

// A window's font: the layouts' one face, "MS Sans Serif", plain, in the height they give. Each
// backend stands in for that face with its own (font.cpp).
class TFont {
 public:
  // Negative: the character height in pixels; positive: the cell height.
  Integer Height = -11;
  // The characters' height in pixels, as toolkits size fonts: a negative Height is it; a
  // positive one counts the cell with its leading, about a fifth more.
  Integer CharacterHeight() const { return Height < 0 ? -Height : MulDiv(Height, 5, 6); }
};

// What a window class publishes so that its layout can be bound to it: its class name, a field
// for each component and the handler methods, all by name. Filled by TForm::Publish.
class Publisher {
 public:
  void Class(std::string name) { className_ = std::move(name); }

  template <class T>
  void Field(const std::string& name, T*& field) {
    fields_[name] = [&field](TComponent* c) {
      field = dynamic_cast<T*>(c);
      return field != nullptr;
    };
  }

  template <class Form>
  void Handler(const std::string& name, void (Form::*method)(TObject*)) {
    Form* self = static_cast<Form*>(form_);
    notify_[name] = [self, method](TObject* sender) { (self->*method)(sender); };
  }
  template <class Form>
  void Handler(const std::string& name,
               void (Form::*method)(TObject*, TShiftState, Integer, Integer)) {
    Form* self = static_cast<Form*>(form_);
    mouseMove_[name] = [self, method](TObject* sender, TShiftState shift, Integer x, Integer y) {
      (self->*method)(sender, shift, x, y);
    };
  }

 private:
  friend class TForm;
  friend class LayoutBuilder;
  explicit Publisher(TForm* form) : form_(form) {}
  TForm* form_;
  std::string className_;
  std::map<std::string, std::function<bool(TComponent*)>> fields_;
  std::map<std::string, TNotifyEvent> notify_;
  std::map<std::string, TMouseMoveEvent> mouseMove_;
};

class TForm : public TComponent {
 public:
  TForm();
  ~TForm() override;
  std::string ClassName() const override { return className_; }

  // Screen position of the frame's top-left corner.
  Integer Left() const { return left_; }
  Integer Top() const { return top_; }
  void SetLeft(Integer v);
  void SetTop(Integer v);
  // Outer size: client area plus the frame and caption that the desktop reports.
  Integer Width() const;
  Integer Height() const;
  void SetWidth(Integer v);
  void SetHeight(Integer v);
  Integer ClientWidth() const { return clientWidth_; }
  Integer ClientHeight() const { return clientHeight_; }
  void SetClientWidth(Integer v);
  void SetClientHeight(Integer v);

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& utf8);
  bool Visible() const { return visible_; }
  void SetVisible(bool v);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }

  // Set by the layout; fixed once the native window exists.
  TFormBorderStyle BorderStyle = bsSizeable;
  TBorderIcons BorderIcons = biSystemMenu | biMinimize | biMaximize;
  TColor Color = clBtnFace;
  TFont Font;
  // The density the layout was designed at and a line of text's height at it.
  Integer PixelsPerInch = 96;
  Integer TextHeight = 13;
  // The density the window is drawn at: the screen's when the layout was built, then the one
  // each ChangeScale brought.
  Integer CurrentPixelsPerInch() const { return currentPixelsPerInch_; }

  TNotifyEvent OnCreate;
  TMouseMoveEvent OnMouseMove;

  // On the main window ends the application; on any other window hides it.
  void Close();

  // Makes a component of class T owned by this window (a control is placed in it too).
  template <class T>
  T& Create() {
    auto component = std::make_unique<T>(Ownership{}, this);
    T& made = *component;
    Adopt(std::move(component));
    return made;
  }

  // Controls in creation order (later ones lie on top).
  std::vector<TControl*> Controls() const;
  std::vector<const TShape*> Shapes() const;

  // The keyboard focus; null when no control has it.
  TButton* ActiveControl() const { return active_; }
  void SetActiveControl(TButton* control);

  // --- Backend side: input from the desktop, in client coordinates. ---
  // Pointer movement over the client area: goes to the topmost visible control under the
  // pointer that takes pointer input, else to the window's OnMouseMove. Returns the control
  // that took it, or null.
  TControl* MouseMove(TShiftState shift, Integer x, Integer y);
  // The control a pointer press at (x, y) lands on, if it takes pointer input.
  TControl* ControlAt(Integer x, Integer y) const;
  // Keyboard rules of the classic desktop: Tab and Shift+Tab move through tab stops in
  // TabOrder; Enter clicks the focused button, else the default one; Alt+F4 closes. Space
  // pushes the focused button down (its repeats change nothing) and KeyUp clicks it once, on
  // release, unless the focus moved away meanwhile. Returns whether the key was used. After
  // the application has terminated, keys do nothing.
  bool KeyDown(Key key, TShiftState shift = 0);
  bool KeyUp(Key key, TShiftState shift = 0);
  // The button that Space holds down, if any.
  TButton* PressedControl() const { return pressed_; }
  // The next focusable tab stop after (or, backwards, before) the given one, wrapping.
  TButton* NextTabStop(TButton* from, bool forward) const;
  // The button that Enter clicks now, if any.
  TButton* EnterTarget() const;
  // The desktop moved the focus onto a control itself (a click).
  void FocusTaken(TButton* control);
  // The user moved or resized the window (client size), or asked to close it.
  void NativeMoved(Integer left, Integer top);
  void NativeResized(Integer clientWidth, Integer clientHeight);
  void CloseRequested();
  // Rescales the window by M / D, rounding as the layout builder does (MulDiv): the client
  // size, every control's bounds and the font height; the density it is drawn at becomes
  // CurrentPixelsPerInch() * M / D. The screen position stays: where the window goes is the
  // desktop's business. A density change from P to Q is ChangeScale(Q, P). A ratio that is not
  // positive changes nothing.
  void ChangeScale(Integer M, Integer D);
  // The screen the window is on now has pixelsPerInch: rescaled to it, never below 96
  // (LayoutDensity), as at creation.
  void ScreenDensityChanged(Integer pixelsPerInch);

  WindowPeer* Peer() const { return peer_.get(); }

  // --- Layer side. ---
  // Builds the window from the resource named after its class, binds fields and handlers,
  // creates the native window and starts its timers. Throws ELayoutError.
  void Build();
  // A control's bounds, visibility or enabled state changed.
  void ControlChanged(TControl& control);
  void ShapeChanged(const TShape& shape, const TRect& box);

 protected:
  // Each window class names itself, its component fields and its handlers here.
  virtual void Publish(Publisher& publish) = 0;

 private:
  void Focus(TButton* control);
  // Lets go of the button Space holds down, without a click.
  void ReleasePressed();
  std::string className_;
  Integer left_ = 0, top_ = 0;
  Integer clientWidth_ = 0, clientHeight_ = 0;
  Integer currentPixelsPerInch_ = 96;
  std::string caption_;
  bool visible_ = false;
  TButton* active_ = nullptr;
  TButton* pressed_ = nullptr;  // held down by Space: always the focused button, or none
  std::unique_ptr<WindowPeer> peer_;
};

}  // namespace forms

// Components and controls: ownership, bounds, visibility, captions, events.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "types.h"

namespace forms {

class ButtonPeer;
class TForm;
class TimerPeer;

// Proof that a window is creating the component (TForm::Create): only TForm can make one. A
// component with an owner is destroyed by that owner, so it must be made on the heap by it;
// with this key in every such constructor, a component on the stack or inside another object
// cannot be written.
class Ownership {
  friend class TForm;
  Ownership() = default;
};

class TObject {
 public:
  virtual ~TObject() = default;
  // The class name as a layout spells it ("TButton").
  virtual std::string ClassName() const = 0;
};

// Owns the components created with it as owner and destroys them, newest first, with itself.
class TComponent : public TObject {
 public:
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  std::string Name;
  TComponent* Owner() const { return owner_; }
  const std::vector<std::unique_ptr<TComponent>>& Components() const { return components_; }

  // While a layout sets a component's properties it is loading; EndLoad calls Loaded.
  bool Loading() const { return loading_; }
  void BeginLoad() { loading_ = true; }
  void EndLoad();

 protected:
  // A component with no owner (a window: the application owns it).
  TComponent() = default;
  TComponent(const Ownership&, TComponent* owner) : owner_(owner) {}
  // Takes a component made with this one as its owner.
  void Adopt(std::unique_ptr<TComponent> component) { components_.push_back(std::move(component)); }
  virtual void Loaded() {}
  void DestroyComponents();

 private:
  TComponent* owner_ = nullptr;
  bool loading_ = false;
  std::vector<std::unique_ptr<TComponent>> components_;
};

// A visible control inside a window. Left and Top are in the window's client coordinates.
class TControl : public TComponent {
 public:
  // A control is owned by its window and placed in it.
  TControl(const Ownership& key, TForm* parent);

  TForm* Parent() const { return parent_; }

  Integer Left() const { return bounds_.Left; }
  Integer Top() const { return bounds_.Top; }
  Integer Width() const { return bounds_.Width; }
  Integer Height() const { return bounds_.Height; }
  const TRect& BoundsRect() const { return bounds_; }
  void SetLeft(Integer v) { SetBounds({v, bounds_.Top, bounds_.Width, bounds_.Height}); }
  void SetTop(Integer v) { SetBounds({bounds_.Left, v, bounds_.Width, bounds_.Height}); }
  void SetWidth(Integer v) { SetBounds({bounds_.Left, bounds_.Top, v, bounds_.Height}); }
  void SetHeight(Integer v) { SetBounds({bounds_.Left, bounds_.Top, bounds_.Width, v}); }
  void SetBounds(const TRect& bounds);

  bool Visible() const { return visible_; }
  void SetVisible(bool v);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v);

  TMouseMoveEvent OnMouseMove;

  // Pointer movement in this control's client coordinates, from the backend or the window's
  // routing; raises OnMouseMove.
  void MouseMove(TShiftState shift, Integer x, Integer y);

  // Whether the control takes pointer input itself (else its window does).
  bool TakesPointer() const { return visible_ && enabled_; }

 protected:
  virtual void BoundsChanged(const TRect& /*old*/) {}
  virtual void VisibleChanged() {}
  virtual void EnabledChanged() {}

 private:
  TForm* parent_;
  TRect bounds_;
  bool visible_ = true;
  bool enabled_ = true;
};

// A push button. A disabled button is drawn greyed and raises no clicks.
class TButton : public TControl {
 public:
  TButton(const Ownership& key, TForm* parent);
  ~TButton() override;
  std::string ClassName() const override { return "TButton"; }

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& utf8);
  bool Default() const { return default_; }
  void SetDefault(bool v);
  Integer TabOrder() const { return tabOrder_; }
  void SetTabOrder(Integer v) { tabOrder_ = v; }
  bool TabStop() const { return tabStop_; }
  void SetTabStop(bool v) { tabStop_ = v; }

  TNotifyEvent OnClick;

  // A click from the pointer or the keyboard; does nothing while hidden or disabled.
  void Click();

  bool Focused() const;
  bool CanFocus() const { return Visible() && Enabled(); }

  // Backend use: the native button, created with the window's peer.
  void AttachPeer(std::unique_ptr<ButtonPeer> peer);
  void DetachPeer();
  ButtonPeer* Peer() const { return peer_.get(); }

 protected:
  void BoundsChanged(const TRect& old) override;
  void VisibleChanged() override;
  void EnabledChanged() override;

 private:
  std::string caption_;
  bool default_ = false;
  Integer tabOrder_ = 0;
  bool tabStop_ = true;
  std::unique_ptr<ButtonPeer> peer_;
};

// A shape's outline: one pixel wide and solid, as the classic pen is by default and as the
// traffic light draws its lamps; only its colour changes.
class TPen {
 public:
  TColor Color() const { return color_; }
  void SetColor(TColor c);
  std::function<void()> OnChange;

 private:
  void Changed();
  TColor color_ = clBlack;
};

// A shape's fill. Setting the colour of a clear brush makes it solid.
class TBrush {
 public:
  TColor Color() const { return color_; }
  void SetColor(TColor c);
  TBrushStyle Style() const { return style_; }
  void SetStyle(TBrushStyle s);
  std::function<void()> OnChange;

 private:
  void Changed();
  TColor color_ = clWhite;
  TBrushStyle style_ = bsSolid;
};

// A drawn circle (the one figure the programs draw, a lamp of the traffic light) with no native
// widget of its own: its window paints it and repaints it when its pen or brush changes.
class TShape : public TControl {
 public:
  TShape(const Ownership& key, TForm* parent);
  std::string ClassName() const override { return "TShape"; }

  TPen* Pen() { return &pen_; }
  TBrush* Brush() { return &brush_; }
  const TPen* Pen() const { return &pen_; }
  const TBrush* Brush() const { return &brush_; }

  // The circle's box inside the control: the centred largest square.
  TRect CircleBox() const;

 protected:
  void BoundsChanged(const TRect& old) override;
  void VisibleChanged() override { Repaint(BoundsRect()); }

 private:
  void Repaint(const TRect& box);
  TPen pen_;
  TBrush brush_;
};

// An interval timer. It runs while Enabled with a positive Interval and an OnTimer handler;
// ticks arrive from the loop on the main thread.
class TTimer : public TComponent {
 public:
  TTimer(const Ownership& key, TComponent* owner);
  ~TTimer() override;
  std::string ClassName() const override { return "TTimer"; }

  Integer Interval() const { return interval_; }
  void SetInterval(Integer ms);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v);
  // Assigning a handler starts an enabled timer; clearing it stops the timer.
  const TNotifyEvent& OnTimer() const { return onTimer_; }
  void SetOnTimer(TNotifyEvent handler);

  bool Running() const { return peer_ != nullptr; }

 protected:
  // A timer from a layout starts counting once all its properties are set.
  void Loaded() override { Update(); }

 private:
  void Update();
  Integer interval_ = 1000;
  bool enabled_ = true;
  TNotifyEvent onTimer_;
  std::unique_ptr<TimerPeer> peer_;
};

}  // namespace forms

#include "button.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include "colours.h"
#include "font.h"
#include "input.h"

namespace forms::fltk {

namespace {

// FLTK draws "@..." in labels as symbols; doubled, the '@' shows as itself ('&' already does:
// ClassicButton reads no access key out of its caption).
std::string LabelText(const std::string& caption) {
  std::string out;
  for (char c : caption) {
    out += c;
    if (c == '@') out += '@';
  }
  return out;
}

}  // namespace

Desktop::Button::Button(Desktop& desk, Fl_Group& window, TButton& button)
    : ClassicButton(button.Left(), button.Top(), button.Width(), button.Height(), ButtonColorsOf(desk)),
      button_(button) {
  const TFont& font = button.Parent()->Font;
  labelfont(FL_HELVETICA);  // the layouts' face, as UseInterfaceFaces stands in for it
  labelsize(FontSize(font));
  align(FL_ALIGN_CENTER | FL_ALIGN_CLIP);  // a caption too long for the button is cut at its edge
  callback([](Fl_Widget*, void* b) { static_cast<TButton*>(b)->Click(); }, &button_);
  SetCaption(button.Caption());
  if (!button.Visible()) hide();
  if (!button.Enabled()) deactivate();
  SetDefaultFrame(button.Default());
  window.add(this);
}

Desktop::Button::~Button() {
  if (parent()) parent()->remove(this);
}

void Desktop::Button::SetBounds(const TRect& b) {
  // Only the place the button leaves and the place it takes are painted again, not the
  // whole window: a runaway move or a tick costs two small rectangles.
  Fl_Window* w = window();
  if (w && visible()) w->damage(FL_DAMAGE_ALL, x(), y(), this->w(), h());
  resize(b.Left, b.Top, b.Width, b.Height);
  if (w && visible()) w->damage(FL_DAMAGE_ALL, x(), y(), this->w(), h());
}

void Desktop::Button::SetCaption(const std::string& utf8) { copy_label(LabelText(utf8).c_str()); }

void Desktop::Button::SetPressed(bool v) {
  value(v ? 1 : 0);  // drawn pushed in; the click is the layer's, on the key's release
  redraw();
}

int Desktop::Button::handle(int event) {
  if (event == FL_DRAG) {
    // A pressed button keeps the pointer: it sees the movement even outside itself (see the
    // pointer's way in window.cpp).
    button_.MouseMove(ShiftState(), Fl::event_x() - x(), Fl::event_y() - y());
  }
  return ClassicButton::handle(event);
}

}  // namespace forms::fltk

// A program made only for the Wine end-to-end tests (Windows only): a click on "Grow" tells its
// own window that it is now on a screen of 144 pixels per inch, as the system does when the
// window is dragged onto such a monitor, with a rectangle such as the system suggests then (the
// frame grown by half, here also moved 40 pixels right and 30 down). The tests see the window
// go there and its buttons grow.
#include "forms.h"
#include "win32/desktop.h"

using namespace forms;

class TDensityForm : public TForm {
 public:
  TButton* Sample = nullptr;  // never focused: its caption is measured
  TButton* GrowButton = nullptr;
  TButton* CloseButton = nullptr;

  void GrowButtonClick(TObject*) {
    const HWND window = FindWindowW(win32::kFormClass, L"Density");
    RECT r;
    GetWindowRect(window, &r);
    const int left = r.left + 40, top = r.top + 30;
    RECT suggested{left, top, left + ::MulDiv(r.right - r.left, 3, 2), top + ::MulDiv(r.bottom - r.top, 3, 2)};
    SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
  }
  void CloseButtonClick(TObject*) { Close(); }

 protected:
  void Publish(Publisher& publish) override {
    publish.Class("TDensityForm");
    publish.Field("Sample", Sample);
    publish.Field("GrowButton", GrowButton);
    publish.Field("CloseButton", CloseButton);
    publish.Handler("GrowButtonClick", &TDensityForm::GrowButtonClick);
    publish.Handler("CloseButtonClick", &TDensityForm::CloseButtonClick);
  }
};

TDensityForm* DensityForm = nullptr;

int ProgramMain() {
  Application->Initialize();
  Application->CreateForm(DensityForm);
  Application->Run();
  return 0;
}
